// One drawing routine for tables on screen, metafiles and the printer, with the layout worked out
// for each drawing; printing as a job or a chapter; the column menu's effect; the exports.
#include "reports/TablePaint.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/Canvas.h"
#include "platform/Exception.h"
#include "platform/Services.h"
#include "project/Gutils.h"
#include "project/Hydro.h"
#include "project/Settings.h"
#include "project/Table.h"
#include "reports/ExportDialog.h"
#include "reports/PictureExport.h"
#include "reports/Print.h"
#include "reports/Printer.h"

namespace {

enum class TDestination { Screen, Metafile, Printer };

// Screen and metafile drawings start this far from the picture's left and top edges.
constexpr int FrameLeft = 5;
constexpr int FrameTop = 3;

// The sizes of one drawing, in the destination's pixels.
struct TTableLayout {
  int Gap = 0;
  int XHeight = 0;
  int LineHeight = 0;
  int HeadingHeight = 0;
  int RowHeaderWidth = 0;
  int TableWidth = 0;
  std::vector<int> Spacing;  // per column (visible or not)
  std::vector<int> Width;    // per column, its spacing included
  std::vector<bool> Shown;   // per column: drawn in this layout
  int FontHeight = 0;        // the text font's height when smaller than the destination's; 0 not
};

void SetTextFont(TCanvas& canvas, TDestination destination) {
  if (destination == TDestination::Printer) {
    const std::string& name = Settings().PrinterFontName;
    canvas.Font.Name = name.empty() ? std::string("Arial") : name;
    canvas.SetFontSize(StepFontSize(Settings().PrinterFontSize, -1));
  } else {
    canvas.Font.Name = "Arial";
    canvas.SetFontSize(-11);
  }
  canvas.Font.Style.reset();
  canvas.Font.Color = clBlack;
  canvas.Font.Orientation = 0;
  canvas.Brush.Style = bsClear;
  canvas.Pen = TPen{};
}

TTableLayout MeasureTable(const TTableData& table, TCanvas& canvas) {
  TTableLayout layout;
  layout.Gap = std::abs(canvas.Font.Height) / 12;
  layout.XHeight = canvas.TextHeight("X");
  layout.LineHeight = int(layout.XHeight + layout.XHeight * (table.LineSpacing - 1) + 0.5);
  layout.HeadingHeight = 2 * layout.LineHeight + layout.Gap;
  layout.RowHeaderWidth = table.RowHeaderPixelWidth(canvas);
  layout.TableWidth = layout.RowHeaderWidth;
  for (const auto& column : table.Columns) {
    const int blanks = std::max(table.ColumnSpacing + column->ExtraSpace, 0);
    layout.Spacing.push_back(canvas.TextWidth(std::string(std::size_t(blanks), 'X')));
    layout.Width.push_back(column->PixelWidth(canvas) + layout.Spacing.back());
    layout.Shown.push_back(column->Visible);
    if (column->Visible) layout.TableWidth += layout.Width.back();
  }
  return layout;
}

bool IsHighlighted(const TColData& column, int row, int step) {
  if (column.Highlight == 1 && column.Hydro)
    return std::abs(row - column.Hydro->GetPeak().Index) < step;
  if (column.Highlight == 2) {
    const int last = column.Hydro ? column.Hydro->Count() - 1 : int(column.Texts.size()) - 1;
    return row == last;
  }
  return false;
}

// One drawing of headings and rows.
struct TRowsDrawing {
  TDestination Destination;
  TRect Frame;       // left and right edges of the table; top of the drawing
  TRect Limits;      // screen: the clip rectangle; printer: the block
  int Step = 1;
  int Last = -1;
};

void TextAt(TCanvas& canvas, int x, int y, const std::string& text) {
  if (!text.empty()) canvas.TextOut(x, y, text);
}

void TextRightAligned(TCanvas& canvas, int right, int y, const std::string& text) {
  TextAt(canvas, right - canvas.TextWidth(text), y, text);
}

// The lines a text cell is drawn in, from left to the smaller of right and the frame's right
// edge: a long text runs on over lines of its own.
std::vector<std::string> CellLines(TCanvas& canvas, const std::string& cell, int left, int right,
                                   const TRect& frame) {
  return BreakTextToWidth(canvas, cell, std::min(right, frame.Right) - left);
}

// Draws the headings at offset below the frame's top, then rows from row on; returns the row to
// continue with (past Last when all are drawn).
int DrawRows(const TTableData& table, TCanvas& canvas, const TTableLayout& layout,
             const TRowsDrawing& drawing, int offset, int row) {
  SetTextFont(canvas, drawing.Destination);
  if (layout.FontHeight != 0) canvas.Font.Height = layout.FontHeight;
  const TRect& frame = drawing.Frame;
  const TRect& limits = drawing.Limits;
  const int lineHeight = layout.LineHeight;
  int y = frame.Top + offset;
  const bool onScreen = drawing.Destination == TDestination::Screen;
  const bool printing = drawing.Destination == TDestination::Printer;
  if (!onScreen || !(limits.Top > y + layout.HeadingHeight || limits.Bottom < y)) {
    int x = frame.Left + layout.RowHeaderWidth;
    TextRightAligned(canvas, x, y, table.RowTitle);
    TextRightAligned(canvas, x, y + lineHeight, table.RowUnitLabel());
    for (std::size_t i = 0; i < table.Columns.size(); ++i) {
      const TColData& column = *table.Columns[i];
      if (!layout.Shown[i]) continue;
      const int left = x + layout.Spacing[i];
      x += layout.Width[i];
      if (column.IsNumeric()) {
        TextRightAligned(canvas, x, y, column.Title);
        TextRightAligned(canvas, x, y + lineHeight, column.UnitLabel);
      } else {
        TextAt(canvas, left, y, column.Title);
        TextAt(canvas, left, y + lineHeight, column.UnitLabel);
      }
    }
    y += 2 * lineHeight;
    canvas.Line(frame.Left, y, std::min(x, frame.Right), y);
  }

  y = frame.Top + offset + layout.HeadingHeight + (lineHeight - layout.XHeight);
  const int blockTop = y;
  for (; row <= drawing.Last; row += drawing.Step) {
    // On screen every column is as wide as its widest text, so a row is one line high: the rows
    // outside the paint are passed over unmeasured.
    if (onScreen) {
      if (y + lineHeight < limits.Top) {
        y += lineHeight;
        continue;
      }
      if (y > limits.Bottom) break;
    }
    // The text cells' lines first: the row grows to hold them.
    std::vector<std::vector<std::string>> lines(table.Columns.size());
    int rowLines = 1;
    int right = frame.Left + layout.RowHeaderWidth;
    for (std::size_t i = 0; i < table.Columns.size(); ++i) {
      const TColData& column = *table.Columns[i];
      if (!layout.Shown[i]) continue;
      const int left = right + layout.Spacing[i];
      right += layout.Width[i];
      if (column.IsNumeric()) continue;
      if (IsHighlighted(column, row, drawing.Step)) canvas.Font.Style.set(fsBold);
      lines[i] = CellLines(canvas, column.CellText(row, false), left, right, frame);
      canvas.Font.Style.reset();
      rowLines = std::max(rowLines, int(lines[i].size()));
    }
    if (printing && y + rowLines * lineHeight > limits.Bottom) {
      // A row taller than the whole block gets the lines the block holds; any other goes on in
      // the next block.
      if (y != blockTop) break;
      rowLines = std::max(1, (limits.Bottom - y) / std::max(lineHeight, 1));
      for (std::vector<std::string>& cell : lines)
        if (int(cell.size()) > rowLines) cell.resize(std::size_t(rowLines));
    }
    int x = frame.Left + layout.RowHeaderWidth;
    TextRightAligned(canvas, x, y, table.RowHeaderText(row));
    for (std::size_t i = 0; i < table.Columns.size(); ++i) {
      const TColData& column = *table.Columns[i];
      if (!layout.Shown[i]) continue;
      const int left = x + layout.Spacing[i];
      x += layout.Width[i];
      if (IsHighlighted(column, row, drawing.Step)) canvas.Font.Style.set(fsBold);
      if (column.IsNumeric()) {
        TextRightAligned(canvas, x, y, column.CellText(row, false));
      } else {
        for (std::size_t line = 0; line < lines[i].size(); ++line)
          canvas.TextOut(left, y + int(line) * lineHeight, lines[i][line]);
      }
      canvas.Font.Style.reset();
    }
    y += rowLines * lineHeight;
  }
  return row;
}

int ShownRowCount(const TRowRange& range, int step) { return (range.Count + step - 1) / step; }

// What a screen or metafile drawing works out first: every row within 2,001 (51 when shrunk),
// the picture as wide as the table and a margin on each side.
struct TPictureDrawing {
  TPictureDrawing(const TTableData& table, TCanvas& canvas, TDestination destination,
                  bool shrink) {
    SetTextFont(canvas, destination);
    Layout = MeasureTable(table, canvas);
    Range = table.GetRowRange();
    Step = table.RowStep(Range, shrink, 0, 0);
    Width = Layout.TableWidth + 2 * FrameLeft;
  }
  TTableLayout Layout;
  TRowRange Range;
  int Step = 1;
  int Width = 0;
};

// ---- A printed table within the page's width ----

// A text column is narrowed, its texts running on over lines, no further than its headings or
// this many "X" wide (its widest text, when narrower).
constexpr int NarrowTextColumnChars = 16;
// A table is printed no smaller than this share of its font: smaller print is harder to read than
// the columns printed in turn.
constexpr int SmallestPrintPercent = 67;

// Narrows the shown text columns, each by its share of what they can give, so that the table is
// no wider than width (0: as narrow as they go).
void NarrowTextColumns(const TTableData& table, TCanvas& canvas, TTableLayout& layout, int width) {
  std::vector<int> slack(table.Columns.size(), 0);
  int totalSlack = 0;
  for (std::size_t i = 0; i < table.Columns.size(); ++i) {
    const TColData& column = *table.Columns[i];
    if (!layout.Shown[i] || column.IsNumeric()) continue;
    const int texts = layout.Width[i] - layout.Spacing[i];
    const int narrowest = std::max({canvas.TextWidth(column.Title), canvas.TextWidth(column.UnitLabel),
                                    std::min(texts, canvas.TextWidth(std::string(NarrowTextColumnChars, 'X')))});
    slack[i] = std::max(texts - narrowest, 0);
    totalSlack += slack[i];
  }
  const int excess = std::min(layout.TableWidth - width, totalSlack);
  if (excess <= 0) return;
  for (std::size_t i = 0; i < slack.size(); ++i) {
    if (slack[i] == 0) continue;
    // Rounded up, so that the columns give at least what is asked.
    const int given = std::min(slack[i], int((std::int64_t(slack[i]) * excess + totalSlack - 1) / totalSlack));
    layout.Width[i] -= given;
    layout.TableWidth -= given;
  }
}

// The table's columns in runs that each fit the width, every run with the row headings.
std::vector<TTableLayout> SplitColumns(const TTableLayout& layout, int width) {
  std::vector<TTableLayout> runs;
  TTableLayout run = layout;
  const auto start = [&] {
    run.Shown.assign(layout.Shown.size(), false);
    run.TableWidth = layout.RowHeaderWidth;
  };
  start();
  bool any = false;
  for (std::size_t i = 0; i < layout.Shown.size(); ++i) {
    if (!layout.Shown[i]) continue;
    if (any && run.TableWidth + layout.Width[i] > width) {
      runs.push_back(run);
      start();
    }
    run.Shown[i] = true;
    run.TableWidth += layout.Width[i];
    any = true;
  }
  runs.push_back(run);
  return runs;
}

// How the table prints within the width, in the canvas's font: at that size with its text columns
// narrowed where they must be; else smaller, down to SmallestPrintPercent; else its columns in
// runs printed in turn.
std::vector<TTableLayout> PrintLayouts(const TTableData& table, TCanvas& canvas, int width) {
  TTableLayout layout = MeasureTable(table, canvas);
  NarrowTextColumns(table, canvas, layout, width);
  if (layout.TableWidth <= width) return {layout};
  const int fullHeight = canvas.Font.Height;
  const int sign = fullHeight < 0 ? -1 : 1;
  const int smallest = std::max(std::abs(fullHeight) * SmallestPrintPercent / 100, 1);
  // Text is not drawn to scale at every size: from the size the widths suggest, a pixel less at a
  // time.
  for (int height = int(std::int64_t(std::abs(fullHeight)) * width / layout.TableWidth); height >= smallest;
       --height) {
    canvas.Font.Height = sign * height;
    TTableLayout smaller = MeasureTable(table, canvas);
    NarrowTextColumns(table, canvas, smaller, width);
    if (smaller.TableWidth <= width) {
      smaller.FontHeight = canvas.Font.Height;
      canvas.Font.Height = fullHeight;
      return {smaller};
    }
  }
  canvas.Font.Height = fullHeight;
  NarrowTextColumns(table, canvas, layout, 0);
  return SplitColumns(layout, width);
}

// A page that cannot hold the headings and one row would be followed by another like it, for ever.
[[noreturn]] void RefuseTooSmallPage(const TTableData& table) {
  throw Exception("The page is too small to print the table \"" + table.Title() +
                  "\": its headings and one row do not fit below the page header.\r\r"
                  "Please make the page margins or the printer font smaller.");
}

// Restores the printer's orientation when printing ends, also after an error.
class TOrientationScope {
public:
  TOrientationScope() : FSaved(Printer().Orientation()) {}
  ~TOrientationScope() { Printer().SetOrientation(FSaved); }

private:
  TPrinterOrientation FSaved;
};

// Restores the job's rainfall heading after a chapter.
class TRainfallHeadingScope {
public:
  TRainfallHeadingScope() : FSaved(PrintState().RainfallHeading) {}
  ~TRainfallHeadingScope() { PrintState().RainfallHeading = FSaved; }

private:
  std::string FSaved;
};

}  // namespace

void DrawTable(TTableData& table, TTableBox& box, TCanvas& canvas, bool shrink) {
  if (table.IsEmpty()) return;
  const TPictureDrawing picture(table, canvas, TDestination::Screen, shrink);
  const TTableLayout& layout = picture.Layout;
  const int width = picture.Width;
  const int height =
      ShownRowCount(picture.Range, picture.Step) * layout.LineHeight + layout.HeadingHeight +
      FrameTop;
  if (box.BoxWidth() != width || box.BoxHeight() != height) {
    box.SetBoxSize(width, height);  // the repaint that follows draws
    return;
  }
  table.PaintedWidth = width;
  table.PaintedHeight = height + 2 * layout.LineHeight;
  const TRowsDrawing drawing{TDestination::Screen,
                             {FrameLeft, FrameTop, width - FrameLeft, height},
                             canvas.ClipRect(), picture.Step, picture.Range.Last};
  DrawRows(table, canvas, layout, drawing, 0, picture.Range.First);
}

void DrawTable(TTableData& table, TCanvas& canvas, bool shrink) {
  if (table.IsEmpty()) return;
  const TPictureDrawing picture(table, canvas, TDestination::Metafile, shrink);
  const TTableLayout& layout = picture.Layout;
  const int width = picture.Width;
  const TRowRange& range = picture.Range;
  const int step = picture.Step;

  const std::string title = table.Title();
  canvas.Font.Style.set(fsBold);
  canvas.TextOut(std::max((FrameLeft + width - canvas.TextWidth(title)) / 2, 0), FrameTop, title);
  canvas.Font.Style.reset();

  const TRect bounds = canvas.DeviceRect();
  // Text columns wrap within a picture narrower than the table.
  const TRowsDrawing drawing{TDestination::Metafile,
                             {FrameLeft, FrameTop, bounds.Right - FrameLeft, bounds.Bottom},
                             bounds, step, range.Last};
  DrawRows(table, canvas, layout, drawing, 2 * layout.LineHeight, range.First);
}

void DrawTable(TTableData& table, bool shrink) {
  if (table.IsEmpty()) return;
  TCanvas& canvas = PrintCanvas();
  const TRowRange range = table.GetRowRange();
  int row = range.First;
  int step = 0;  // chosen on the first page
  std::vector<TTableLayout> runs;  // measured on the first page
  std::size_t run = 0;
  int blockGap = 0;
  bool continued = false;
  for (;;) {
    // Each page starts from the report font, as the first did.
    ResetPrinterFont();
    PrintText(table.Title() + (continued ? " (continued)" : ""), paCentre, TFontStyles().set(fsBold), 2, true);
    PrintText("", paLeft, {}, 0, true);
    TRect block;
    GetFreeRect(0, block);
    SetTextFont(canvas, TDestination::Printer);
    const int blockWidth = block.Width();
    if (runs.empty()) {
      runs = PrintLayouts(table, canvas, blockWidth);
      blockGap = canvas.TextWidth("XXX");
    }
    const TTableLayout& layout = runs[run];
    const int rowsPerBlock = (block.Height() - layout.HeadingHeight) / std::max(layout.LineHeight, 1);
    if (rowsPerBlock < 1) RefuseTooSmallPage(table);
    if (step == 0) {
      int rowsPerPage = rowsPerBlock;
      if (layout.TableWidth < blockWidth + blockGap)
        rowsPerPage = rowsPerBlock * ((blockWidth + blockGap) / (layout.TableWidth + blockGap));
      step = table.RowStep(range, shrink, rowsPerPage, 10 * rowsPerPage);
    }
    const int pageRight = PrintState().PageRect.Right;
    for (;;) {
      const TRowsDrawing drawing{TDestination::Printer, block, block, step, range.Last};
      const int firstRow = row;
      row = DrawRows(table, canvas, layout, drawing, 0, row);
      if (row == firstRow) RefuseTooSmallPage(table);
      FinishPage(false);
      continued = true;
      if (row > range.Last) {
        // The next run of columns, from the first row on a page of its own.
        if (++run == runs.size()) return;
        row = range.First;
        break;
      }
      block.Left += layout.TableWidth + blockGap;
      if (block.Left + layout.TableWidth > pageRight) break;  // the next page
      canvas.Pen = TPen{};
      canvas.Line(block.Left - blockGap / 2, block.Top, block.Left - blockGap / 2, block.Bottom);
    }
  }
}

void PrintTable(TTableData& table, bool asJob, bool shrink, bool force, bool tocEntry) {
  if (table.IsEmpty() && !force) return;
  if (!asJob) {
    TRainfallHeadingScope heading;
    if (table.Flags & TTableData::FlagNoRainHeading) PrintState().RainfallHeading.clear();
    FinishPage(true);
    if (tocEntry) AddTOCEntry(table.Caption, false);
    DrawTable(table, shrink);
    return;
  }
  TOrientationScope orientation;
  if (table.Flags & TTableData::FlagLandscape)
    Printer().SetOrientation(TPrinterOrientation::Landscape);
  try {
    if (!BeginPrintJob(table.Project, table.GetJobName())) return;
    if (table.Flags & TTableData::FlagNoRainHeading) PrintState().RainfallHeading.clear();
    PrintState().PageNumber = 0;
    DrawTable(table, shrink);
    EndPrintJob();
  } catch (...) {
    AbortPrintJob();
    throw;
  }
}

void ToggleTableColumn(TTableData& table, int column) {
  TColData& chosen = table.Column(column);
  const bool shown = !chosen.Visible;
  chosen.Visible = shown;
  if (chosen.Title.find("-Inflow") != std::string::npos) table.SetInflowColumnsVisible(shown);
  table.Invalidate();
}

void ExportTableToFile(TTableData& table, const std::string& folder,
                       const std::string& defaultName, bool fullPrecision) {
  const std::string filter = ExportFilter({{"Enhanced Metafile", ".emf"},
                                            {"Windows Metafile", ".wmf"},
                                            {"Comma Separated Values", ".csv"},
                                            {"Text File", ".txt"}});
  // A table's own form is proposed until the user chooses another: its rows as CSV, not a picture.
  std::string format = Settings().TableFormat.empty() ? std::string(".csv") : Settings().TableFormat;
  const std::optional<TExportTarget> target =
      ChooseExportFile("Export Table to File", 5604, filter, format, folder, defaultName);
  if (!target) return;
  Settings().TableFormat = format;
  WriteChosenExport([&] { ExportTableAs(table, target->FileName, target->Extension, fullPrecision); });
}

void ExportTableAs(TTableData& table, const std::string& fileName, const std::string& extension,
                   bool fullPrecision) {
  if (extension == ".csv")
    table.ExportCsv(fileName, table.Shrink, fullPrecision, false);
  else if (extension == ".txt")
    table.ExportText(fileName, table.Shrink);
  else if (extension == ".emf" || extension == ".wmf")
    ExportTableMetafile(table, fileName, table.Shrink);
  else
    throw Exception("Invalid file type: " + extension);
}

void ExportTableMetafile(TTableData& table, const std::string& fileName, bool shrink) {
  table.RefuseEmptyExport();
  TBusyCursorScope busy;
  // Never shown: the printable part of a letter page.
  const TMetafileSize size = table.PaintedWidth > 0
                                 ? MetafileSizeFromPixels(table.PaintedWidth, table.PaintedHeight)
                                 : PrintablePageMetafileSize();
  ExportPictureAsMetafile(fileName, size, "Summary",
                          [&](TCanvas& canvas) { DrawTable(table, canvas, shrink); });
}
