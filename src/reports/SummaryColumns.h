// Columns of a table written on a summary page: each as wide as the widest of its texts, laid out
// left to right (hidden columns take no room), with text written at a column's right edge or
// start, measured from the page's left edge rather than the writer's current position.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "reports/OutSum.h"

class TSummaryColumns {
public:
  explicit TSummaryColumns(TOutSum& out) : FOut(out) {}

  // A column as wide as the widest of the texts plus extra pixels; its index.
  int Add(std::initializer_list<std::string> texts, int extra, bool shown = true);
  // A column of a fixed width in pixels; its index.
  int AddWidth(int width, bool shown = true);
  void SetShown(int column, bool shown) { FColumns.at(column).Shown = shown; }
  bool Shown(int column) const { return FColumns.at(column).Shown; }
  void Widen(int column, int pixels) { FColumns.at(column).Width += pixels; }
  int Width(int column) const { return FColumns.at(column).Width; }
  // Right edge of the column: the widths of the shown columns up to and including it.
  int Right(int column) const;
  int Left(int column) const { return Right(column) - (Shown(column) ? Width(column) : 0); }
  int End() const { return FColumns.empty() ? 0 : Right(static_cast<int>(FColumns.size()) - 1); }

  // Text ending at the column's right edge / starting at its left edge; nothing for a hidden
  // column. newLine then starts the next line.
  void WriteRight(int column, const std::string& text, bool newLine = false);
  void WriteLeft(int column, const std::string& text, bool newLine = false);

private:
  struct TColumn {
    int Width = 0;
    bool Shown = true;
  };
  TOutSum& FOut;
  std::vector<TColumn> FColumns;
};

// Writes at x measured from the page's left edge.
void WriteAtX(TOutSum& out, const std::string& text, int x, int mode, bool newLine);
// Switches the page font's bold style.
void SetSummaryBold(TOutSum& out, bool bold);
