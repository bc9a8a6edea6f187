// A grid of texts with the indices of a classic string grid: column 0 is the fixed column of row
// labels, the first one or two rows are fixed header rows, and data cells follow. The header rows
// show as the column headings and column 0 as the row labels, so both stay in view while the data
// scroll. A column of width 0 is hidden.
#pragma once

#include <QAbstractTableModel>
#include <QTableView>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class TStringGridModel;

class TStringGrid : public QTableView {
  Q_OBJECT

public:
  explicit TStringGrid(QWidget* parent);
  ~TStringGrid() override;

  // ---- Size (grid indices: rows include the header rows, columns the fixed column) ----
  int ColCount() const;
  void SetColCount(int count);  // at least 2
  int RowCount() const;
  void SetRowCount(int count);  // at least the header rows + 1
  int FixedRows() const;
  void SetFixedRows(int count);  // 1 or 2

  // ---- Cells (Windows-1252 texts) and their invalid marks ----
  const std::string& Cell(int column, int row) const;  // empty outside the grid
  void SetCell(int column, int row, const std::string& text);
  // A value behind a cell's text: the cell gives it back, unrounded, for as long as it shows the
  // text it had when the value was kept, so a table read back without edits keeps what it was
  // given. A row moved keeps its cells' values.
  void SetKeptValue(int column, int row, double value);
  std::optional<double> KeptValue(int column, int row) const;
  bool Marked(int column, int row) const;
  void SetMarked(int column, int row, bool marked);
  // Moves grid row from to position to (the rows between shift by one), cells and marks.
  void MoveRow(int from, int to);

  // ---- Columns ----
  // Every shown column, the fixed one included, is at least as wide as its heading and every text
  // in it need, as the view draws them: a width set narrower is widened, and a text set or typed
  // wider than its column widens it. Columns never narrow by themselves.
  int ColWidth(int column) const;  // 0 for a hidden column
  void SetColWidth(int column, int width);  // 0 hides the column
  // Widens shown columns to their texts as the view draws them, never narrowing: column -1 every
  // column (the fixed one included), row -1 the widest text of every row (headings included),
  // else the text of that grid row. Every text set or typed goes through here, so a caller asks
  // for it only after something else changed what a text needs (fonts, a style).
  void AutoSizeColumns(int column, int row);
  // Widens or narrows a shown column to its heading and widest text, but not below least pixels;
  // returns the width set, 0 for a hidden column.
  int FitColWidth(int column, int least);
  // The pixels a data column needs to show the text whole.
  int CellWidthFor(const std::string& text) const;
  // Pixels across that show every column whole: the row labels, the shown columns, the vertical
  // scroll bar and the frame. The grid asks its layout for that width.
  int WholeWidth() const;
  QSize sizeHint() const override;

  // ---- Cursor (a data cell) ----
  int Row() const;  // the header rows when there is no current cell
  int Col() const;  // 1 when there is no current cell
  void SetCursor(int column, int row);
  int TopRow() const;
  void SetTopRow(int row);

  // ---- Options ----
  void SetEditing(bool on);
  bool Editing() const { return FEditing; }
  void SetRowMoving(bool on);
  bool RowMoving() const { return FRowMoving; }

  // ---- Events ----
  std::function<void(int from, int to)> OnRowMoved;  // a drag moved a row's cells
  std::function<void(int column, int row)> OnCellEdited;  // the cell editor wrote a text
  // The cell editor wrote a text other than the one the cell held (after OnCellEdited).
  std::function<void(int column, int row)> OnCellTextChanged;
  std::function<void()> OnClick;  // a click on a data cell (after the cursor moved)
  std::function<void()> OnExit;   // the focus left the grid and its cell editor
  std::function<void()> OnEnter;  // Enter with no cell editor open
  // Right button at a grid cell (header cells included) and a screen point.
  std::function<void(int column, int row, const QPoint& globalPos)> OnRightClick;

protected:
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // The pixels the text of a grid cell needs in its column: a heading's or row label's inside the
  // header's margins, a data cell's inside the view's; and the widest of a column's.
  int TextWidth(int column, int row, const std::string& text) const;
  int NeededWidth(int column) const;
  // Sets the width as it is (0 hides the column).
  void ApplyColWidth(int column, int width);
  // Widens the shown column to width when it is narrower.
  void WidenTo(int column, int width);
  void HeaderRowDragged(int oldVisual, int newVisual);
  void FocusChanged(QWidget* old, QWidget* now);
  bool Owns(const QWidget* widget) const;
  bool PaintCorner(QWidget* corner);
  bool IsOwnShortcut(const QKeyEvent* event) const;

  TStringGridModel* FModel;
  bool FEditing = true;
  bool FRowMoving = true;
  bool FRestoringDrag = false;
  QMetaObject::Connection FFocusWatch;

  friend class TGridEditorDelegate;
  friend class TStringGridModel;
};
