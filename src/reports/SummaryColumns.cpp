// Summary-page table columns.
#include "reports/SummaryColumns.h"

#include <algorithm>

// Keeps the columns as plain widths and sums them afresh for each position, so hiding or widening
// one moves those to its right at the next write. WriteRight and WriteLeft hand that position to
// WriteAtX.
int TSummaryColumns::Add(std::initializer_list<std::string> texts, int extra, bool shown) {
  int width = 0;
  for (const std::string& text : texts) width = std::max(width, FOut.Canvas->TextWidth(text));
  return AddWidth(width + extra, shown);
}

int TSummaryColumns::AddWidth(int width, bool shown) {
  FColumns.push_back({width, shown});
  return static_cast<int>(FColumns.size()) - 1;
}

int TSummaryColumns::Right(int column) const {
  int x = 0;
  for (int i = 0; i <= column && i < static_cast<int>(FColumns.size()); ++i)
    if (FColumns[i].Shown) x += FColumns[i].Width;
  return x;
}

void TSummaryColumns::WriteRight(int column, const std::string& text, bool newLine) {
  if (Shown(column)) {
    WriteAtX(FOut, text, Right(column), TOutSum::wmRight, newLine);
  } else if (newLine) {
    // A hidden column still has to end the line when asked, or the next row would continue on this
    // one.
    FOut.WriteText({}, 0, TOutSum::wmLeft, true);
  }
}

void TSummaryColumns::WriteLeft(int column, const std::string& text, bool newLine) {
  if (Shown(column)) {
    WriteAtX(FOut, text, Left(column), TOutSum::wmLeft, newLine);
  } else if (newLine) {
    FOut.WriteText({}, 0, TOutSum::wmLeft, true);
  }
}

void WriteAtX(TOutSum& out, const std::string& text, int x, int mode, bool newLine) {
  // WriteText is given an offset from the writer's position: with out.X at 20, an x of 100 becomes
  // 80.
  out.WriteText(text, x - out.X, mode, newLine);
}

void SetSummaryBold(TOutSum& out, bool bold) {
  if (bold)
    out.Canvas->Font.Style.set(fsBold);
  else
    out.Canvas->Font.Style.reset(fsBold);
}
