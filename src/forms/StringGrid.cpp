// The string grid: a table model of texts and marks in grid indices, and the view around it.
#include "forms/StringGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QSignalBlocker>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include <algorithm>

#include "platform/qt/QtServices.h"
#include "forms/AppException.h"
#include "forms/GridRules.h"
#include "forms/InputUtils.h"

namespace {

constexpr int DefaultColumnWidth = 64;
constexpr int DefaultRowHeight = 15;

struct TGridCell {
  std::string Text;
  bool Marked = false;
  // The value the cell was given, while it still shows KeptText (see TStringGrid::KeptValue).
  std::optional<double> Kept;
  std::string KeptText;
};

// Cell returns a reference, so an index outside the grid needs an empty text that outlives the
// call.
const std::string NoText;

}  // namespace

// The cells of the grid, all rows (header rows included) by all columns (the fixed one
// included); the view sees the data cells, and the header rows and column 0 as its headings.
class TStringGridModel : public QAbstractTableModel {
public:
  TStringGridModel(TStringGrid* grid) : QAbstractTableModel(grid), FGrid(grid) {
    // Starts with 11 rows by 2 columns: one header row over ten data rows, and the fixed column
    // beside one data column.
    FRows.assign(11, std::vector<TGridCell>(2));
  }

  int rowCount(const QModelIndex& parent = {}) const override {
    // The table is flat, so a valid parent has no children. Data row r is grid row r + Fixed, and
    // data column c is grid column c + 1; every index passed to or from the view is shifted this
    // way.
    return parent.isValid() ? 0 : RowCount() - Fixed;
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : ColCount() - 1;
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    const TGridCell& cell = FRows[index.row() + Fixed][index.column() + 1];
    switch (role) {
      case Qt::DisplayRole:
      case Qt::EditRole:
        return ModelTextToQt(cell.Text);
      case Qt::ForegroundRole:
        if (cell.Marked) return QColor(Qt::red);
        return {};
      case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
      default:
        return {};
    }
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) {
      const int row = section + Fixed;
      // Row labels are the texts of grid column 0.
      return row < RowCount() ? ModelTextToQt(FRows[row][0].Text) : QVariant();
    }
    const int column = section + 1;
    if (column >= ColCount()) return {};
    // With two header rows a column's title is drawn as two lines; empty texts are left out, so a
    // title in one row only takes a single line.
    QStringList lines;
    for (int row = 0; row < Fixed; ++row)
      if (!FRows[row][column].Text.empty()) lines.append(ModelTextToQt(FRows[row][column].Text));
    return lines.join(QLatin1Char('\n'));
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (Editable) flags |= Qt::ItemIsEditable;
    return flags;
  }

  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (!index.isValid() || role != Qt::EditRole) return false;
    const int column = index.column() + 1;
    const int row = index.row() + Fixed;
    // A copy, because the cell is overwritten next and the old text is needed to tell a real
    // change from an edit that left the text as it was.
    const std::string before = FRows[row][column].Text;
    FRows[row][column].Text = FieldTextToModel(value.toString());
    FGrid->AutoSizeColumns(column, row);
    emit dataChanged(index, index);
    // The text is stored and the column widened before the handlers are called, so they read the
    // new state. OnCellEdited follows every accepted edit, OnCellTextChanged only one that altered
    // the text.
    if (FGrid->OnCellEdited) RunHandler([&] { FGrid->OnCellEdited(column, row); });
    if (FGrid->OnCellTextChanged && FRows[row][column].Text != before)
      RunHandler([&] { FGrid->OnCellTextChanged(column, row); });
    return true;
  }

  int RowCount() const { return static_cast<int>(FRows.size()); }
  // Reads the first row only, which holds for the whole grid because every resize gives all rows
  // the same length.
  int ColCount() const { return FRows.empty() ? 0 : static_cast<int>(FRows.front().size()); }

  bool Valid(int column, int row) const {
    return row >= 0 && row < RowCount() && column >= 0 && column < ColCount();
  }
  // Does no range check; callers test Valid first.
  TGridCell& At(int column, int row) { return FRows[row][column]; }
  const TGridCell& At(int column, int row) const { return FRows[row][column]; }

  // Tells the view that a grid cell changed, as a data cell or as part of a heading.
  void CellChanged(int column, int row) {
    // A text in a header row is part of a column title and one in column 0 is a row label, so
    // those need a header signal; the view would not redraw them for dataChanged.
    if (row < Fixed) {
      if (column >= 1) emit headerDataChanged(Qt::Horizontal, column - 1, column - 1);
    } else if (column == 0) {
      emit headerDataChanged(Qt::Vertical, row - Fixed, row - Fixed);
    } else {
      const QModelIndex cell = index(row - Fixed, column - 1);
      emit dataChanged(cell, cell);
    }
  }

  void SetRowCount(int count) {
    // At least one data row always remains, which SetCursor relies on for its clamp.
    count = std::max(count, Fixed + 1);
    const int now = RowCount();
    if (count > now) {
      // The range is in data rows: growing from 11 to 13 with one header row announces rows 10 to
      // 11. Rows are added at the end with blank cells.
      beginInsertRows({}, now - Fixed, count - Fixed - 1);
      FRows.resize(count, std::vector<TGridCell>(ColCount()));
      endInsertRows();
    } else if (count < now) {
      // Shrinking from 13 to 11 with one header row announces data rows 10 to 11 as removed; their
      // texts, marks and kept values are lost.
      beginRemoveRows({}, count - Fixed, now - Fixed - 1);
      FRows.resize(count);
      endRemoveRows();
    }
  }

  void SetColCount(int count) {
    // The fixed column and one data column are the least the grid can have.
    count = std::max(count, 2);
    const int now = ColCount();
    if (count > now) {
      // In data columns: growing from 2 to 5 announces columns 1 to 3.
      beginInsertColumns({}, now - 1, count - 2);
      for (auto& row : FRows) row.resize(count);
      endInsertColumns();
    } else if (count < now) {
      beginRemoveColumns({}, count - 1, now - 2);
      for (auto& row : FRows) row.resize(count);
      endRemoveColumns();
    }
  }

  void SetFixedRows(int count) {
    count = std::clamp(count, 1, 2);
    if (count == Fixed) return;
    // Changing Fixed shifts the data index of every cell, so the model is reset instead of
    // announcing inserted or removed rows. Cells keep their grid rows: going from 1 to 2 turns
    // grid row 1 from data into a heading.
    beginResetModel();
    Fixed = count;
    if (RowCount() < Fixed + 1) FRows.resize(Fixed + 1, std::vector<TGridCell>(ColCount()));
    endResetModel();
  }

  void MoveRow(int from, int to) {
    if (from == to || !Valid(0, from) || !Valid(0, to)) return;
    // The rows between shift by one to close the gap. Moving 2 to 5 brings rows 3, 4 and 5 up to
    // 2, 3 and 4; moving 5 to 2 pushes rows 2, 3 and 4 down. Marks and kept values travel with
    // their row.
    if (from < to)
      std::rotate(FRows.begin() + from, FRows.begin() + from + 1, FRows.begin() + to + 1);
    else
      std::rotate(FRows.begin() + to, FRows.begin() + from, FRows.begin() + from + 1);
    const int first = std::max(std::min(from, to) - Fixed, 0);
    const int last = std::max(from, to) - Fixed;
    // Every row between the two ends has changed, not just the moved one, so the whole span is
    // announced.
    emit dataChanged(index(first, 0), index(last, ColCount() - 2));
    emit headerDataChanged(Qt::Vertical, first, last);
    if (std::min(from, to) < Fixed) emit headerDataChanged(Qt::Horizontal, 0, ColCount() - 2);
  }

  // Number of header rows, 1 or 2; the offset between grid rows and data rows.
  int Fixed = 1;
  bool Editable = true;

private:
  TStringGrid* FGrid;
  // Indexed row first, then column, the reverse of the argument order in the methods. All rows
  // have equal length.
  std::vector<std::vector<TGridCell>> FRows;
};

// Lets the grid see the keys its cell editor is about to take: the grid's own shortcuts win.
class TGridEditorDelegate : public QStyledItemDelegate {
public:
  explicit TGridEditorDelegate(TStringGrid* grid) : QStyledItemDelegate(grid), FGrid(grid) {}
  // The page keys pass the open cell editor by, to the grid and on to the page control, ahead
  // of the delegate's own Tab, which would move to the next cell.
  bool eventFilter(QObject* editor, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && IsPageKey(*static_cast<QKeyEvent*>(event))) {
      event->ignore();
      return true;
    }
    return QStyledItemDelegate::eventFilter(editor, event);
  }
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // The grid then sees the editor's events in its own eventFilter, where its shortcuts are given
    // precedence.
    if (editor != nullptr) editor->installEventFilter(FGrid);
    return editor;
  }

private:
  TStringGrid* FGrid;
};

TStringGrid::TStringGrid(QWidget* parent) : QTableView(parent) {
  // The model must exist before SetEditing below, which writes to it, and before any call that
  // asks for rows or columns.
  FModel = new TStringGridModel(this);
  setModel(FModel);
  setItemDelegate(new TGridEditorDelegate(this));
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  setTabKeyNavigation(true);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  horizontalHeader()->setDefaultSectionSize(DefaultColumnWidth);
  horizontalHeader()->setSectionsClickable(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  verticalHeader()->setDefaultSectionSize(DefaultRowHeight);
  verticalHeader()->setMinimumSectionSize(DefaultRowHeight);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setSectionsClickable(false);
  verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  verticalHeader()->setFixedWidth(DefaultColumnWidth);
  SetEditing(true);
  SetRowMoving(true);
  // The logical index is ignored: HeaderRowDragged puts the header's order back after each drag,
  // so visual and logical positions agree.
  connect(verticalHeader(), &QHeaderView::sectionMoved, this,
          [this](int, int oldVisual, int newVisual) {
            RunHandler([&] { HeaderRowDragged(oldVisual, newVisual); });
          });
  // The connection is kept so that the destructor can cut it.
  FFocusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    RunHandler([&] { FocusChanged(old, now); });
  });

  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    const QModelIndex index = indexAt(pos);
    // A click outside the cells, or a menu request there, is reported for the cursor's cell.
    const int column = index.isValid() ? index.column() + 1 : Col();
    const int row = index.isValid() ? index.row() + FixedRows() : Row();
    if (OnRightClick) RunHandler([&] { OnRightClick(column, row, viewport()->mapToGlobal(pos)); });
  });
  for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this, [this, header](const QPoint& pos) {
      const int section = header->logicalIndexAt(pos);
      // Negative past the last section, where there is no column or row to report.
      if (section < 0 || !OnRightClick) return;
      const bool titles = header->orientation() == Qt::Horizontal;
      const int column = titles ? section + 1 : 0;
      // A click on a column title reports row 0 even when there are two header rows, as both are
      // drawn in one section.
      const int row = titles ? 0 : section + FixedRows();
      RunHandler([&] { OnRightClick(column, row, header->mapToGlobal(pos)); });
    });
  }
  // QTableView's corner button is the only button at this point. It shows no text of its own, so
  // the event filter paints cell (0, 0) over it.
  if (auto* corner = findChild<QAbstractButton*>()) {
    corner->installEventFilter(this);
    corner->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(corner, &QWidget::customContextMenuRequested, this, [this, corner](const QPoint& pos) {
      if (OnRightClick) RunHandler([&] { OnRightClick(0, 0, corner->mapToGlobal(pos)); });
    });
  }
}

// The application-wide focus signal would otherwise still reach the grid while the QWidget part
// of its destruction clears the focus, after its own members (the handlers) are gone.
TStringGrid::~TStringGrid() { disconnect(FFocusWatch); }

int TStringGrid::ColCount() const { return FModel->ColCount(); }
void TStringGrid::SetColCount(int count) { FModel->SetColCount(count); }
int TStringGrid::RowCount() const { return FModel->RowCount(); }
void TStringGrid::SetRowCount(int count) { FModel->SetRowCount(count); }
int TStringGrid::FixedRows() const { return FModel->Fixed; }
void TStringGrid::SetFixedRows(int count) {
  FModel->SetFixedRows(count);
  // Texts that change between heading and data are measured with other margins and perhaps another
  // font, so all columns are checked again.
  AutoSizeColumns(-1, -1);
}

// The reference points into the model; copy the text before changing the cell or the grid's size.
const std::string& TStringGrid::Cell(int column, int row) const {
  return FModel->Valid(column, row) ? FModel->At(column, row).Text : NoText;
}

void TStringGrid::SetCell(int column, int row, const std::string& text) {
  if (!FModel->Valid(column, row)) return;
  // The mark stays as it was, and a kept value stops counting once the text differs from the one
  // it was kept with.
  FModel->At(column, row).Text = text;
  FModel->CellChanged(column, row);
  AutoSizeColumns(column, row);
}

void TStringGrid::SetKeptValue(int column, int row, double value) {
  if (!FModel->Valid(column, row)) return;
  TGridCell& cell = FModel->At(column, row);
  cell.Kept = value;
  // Remembers the text now in the cell, so call this after SetCell, not before.
  cell.KeptText = cell.Text;
}

std::optional<double> TStringGrid::KeptValue(int column, int row) const {
  if (!FModel->Valid(column, row)) return std::nullopt;
  const TGridCell& cell = FModel->At(column, row);
  // With 1.2345 kept while the cell shows "1.23", an edit to "1.24" yields nothing, and typing
  // "1.23" again yields 1.2345. This keeps the full precision of a value the user has not altered.
  if (cell.Kept && cell.Text == cell.KeptText) return cell.Kept;
  return std::nullopt;
}

bool TStringGrid::Marked(int column, int row) const {
  return FModel->Valid(column, row) && FModel->At(column, row).Marked;
}

void TStringGrid::SetMarked(int column, int row, bool marked) {
  // An unchanged mark returns early, which spares the view a redraw.
  if (!FModel->Valid(column, row) || FModel->At(column, row).Marked == marked) return;
  FModel->At(column, row).Marked = marked;
  FModel->CellChanged(column, row);
}

void TStringGrid::MoveRow(int from, int to) { FModel->MoveRow(from, to); }

int TStringGrid::ColWidth(int column) const {
  // Column 0 is the vertical header, not a table column, so its width is read there. A hidden
  // column counts as 0 wide.
  if (column == 0) return verticalHeader()->isHidden() ? 0 : verticalHeader()->width();
  if (column < 1 || column >= ColCount() || isColumnHidden(column - 1)) return 0;
  return columnWidth(column - 1);
}

void TStringGrid::SetColWidth(int column, int width) {
  // A width of 0 or less hides the column; any other is raised to what its widest text needs.
  ApplyColWidth(column, width > 0 ? std::max(width, NeededWidth(column)) : 0);
}

void TStringGrid::ApplyColWidth(int column, int width) {
  if (column == 0) {
    verticalHeader()->setHidden(width == 0);
    // The row header's width is a fixed widget width, so it is set differently from a table
    // column's.
    if (width > 0) verticalHeader()->setFixedWidth(width);
    updateGeometry();
    return;
  }
  if (column < 1 || column >= ColCount()) return;
  setColumnHidden(column - 1, width == 0);
  if (width > 0) setColumnWidth(column - 1, width);
  updateGeometry();  // the layout learns the whole width anew
}

int TStringGrid::FitColWidth(int column, int least) {
  if (column < 1 || column >= ColCount() || isColumnHidden(column - 1)) return 0;
  // Unlike AutoSizeColumns this can also narrow the column, down to its widest text or least,
  // whichever is greater.
  const int width = std::max(least, NeededWidth(column));
  ApplyColWidth(column, width);
  return width;
}

// Column 1 in the first data row makes TextWidth use the margins and font of a data cell.
int TStringGrid::CellWidthFor(const std::string& text) const { return TextWidth(1, FixedRows(), text); }

int TStringGrid::TextWidth(int column, int row, const std::string& text) const {
  // An empty text needs no room, not even margins, so blank cells do not widen a column.
  if (text.empty()) return 0;
  // Headings and row labels are drawn as header sections, inside the header's label margins;
  // data cells inside the view's text margin on either side, past the grid line.
  const bool heading = column == 0 || row < FixedRows();
  const QHeaderView* header = column == 0 ? verticalHeader() : horizontalHeader();
  int margins = 0;
  if (heading) {
    QStyleOptionHeader option;
    option.initFrom(header);
    // The style is asked how much of a trial section 1000 wide it leaves for the label, and the
    // rest is margin: a label 992 wide means margins of 8.
    option.rect = QRect(0, 0, 1000, header->height());
    margins = option.rect.width() - style()->subElementRect(QStyle::SE_HeaderLabel, &option, header).width();
  } else {
    // With a style margin of 2 and the grid shown this is 2 * (2 + 1) + 1 = 7.
    margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + (showGrid() ? 1 : 0);
  }
  const QFontMetrics metrics = heading ? header->fontMetrics() : fontMetrics();
  int widest = 0;
  // Titles may hold line breaks, so the longest line decides, not the whole text.
  for (const QString& line : ModelTextToQt(text).split(QLatin1Char('\n')))
    widest = std::max(widest, metrics.horizontalAdvance(line));
  return widest + margins;
}

int TStringGrid::NeededWidth(int column) const {
  int width = 0;
  // Measures every row, header rows included; when one cell changed, AutoSizeColumns measures that
  // cell alone.
  for (int row = 0; row < RowCount(); ++row) width = std::max(width, TextWidth(column, row, Cell(column, row)));
  return width;
}

void TStringGrid::WidenTo(int column, int width) {
  const int now = ColWidth(column);
  // A width of 0 means hidden, and such a column must not reappear because its text grew. Columns
  // only get wider here, so a width chosen by the user or owner is not reduced.
  if (now > 0 && now < width) ApplyColWidth(column, width);
}

// A negative column means all columns, a negative row all rows: (-1, -1) measures the whole grid,
// (3, 5) just one cell.
void TStringGrid::AutoSizeColumns(int column, int row) {
  const int first = column < 0 ? 0 : column;
  const int last = column < 0 ? ColCount() - 1 : column;
  for (int c = first; c <= last; ++c) WidenTo(c, row < 0 ? NeededWidth(c) : TextWidth(c, row, Cell(c, row)));
}

void TStringGrid::showEvent(QShowEvent* event) {
  QTableView::showEvent(event);
  // Widths found earlier may rest on another font or style than the one the grid is shown with.
  AutoSizeColumns(-1, -1);
}

void TStringGrid::changeEvent(QEvent* event) {
  QTableView::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) AutoSizeColumns(-1, -1);
}

QSize TStringGrid::sizeHint() const {
  QSize hint = QTableView::sizeHint();
  // Asks for room for all columns, so a layout that grants the hint needs no horizontal scrolling.
  hint.setWidth(std::max(hint.width(), WholeWidth()));
  return hint;
}

int TStringGrid::WholeWidth() const {
  // The vertical scroll bar is always shown, so its width counts at all times, along with the
  // frame on both sides.
  int width = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
  for (int column = 0; column < ColCount(); ++column) width += ColWidth(column);
  return width;
}

int TStringGrid::Row() const {
  const QModelIndex index = currentIndex();
  // Without a current cell the first data row is reported, so callers get a data row, not a
  // heading.
  return index.isValid() ? index.row() + FixedRows() : FixedRows();
}

int TStringGrid::Col() const {
  const QModelIndex index = currentIndex();
  return index.isValid() ? index.column() + 1 : 1;
}

void TStringGrid::SetCursor(int column, int row) {
  // The cursor stays off the fixed column and the header rows; both clamps need the data row and
  // column that the model guarantees.
  column = std::clamp(column, 1, ColCount() - 1);
  row = std::clamp(row, FixedRows(), RowCount() - 1);
  setCurrentIndex(FModel->index(row - FixedRows(), column - 1));
}

// rowAt gives -1 when no row lies at the top edge; that is read as the first data row.
int TStringGrid::TopRow() const { return std::max(rowAt(0), 0) + FixedRows(); }

void TStringGrid::SetTopRow(int row) {
  // A header row scrolls to the first data row; a row past the end gives an invalid index and no
  // scrolling.
  const QModelIndex index = FModel->index(std::max(row - FixedRows(), 0), 0);
  if (index.isValid()) scrollTo(index, QAbstractItemView::PositionAtTop);
}

void TStringGrid::SetEditing(bool on) {
  FEditing = on;
  // Both are needed: the triggers stop the user from opening an editor, the model's flag also
  // refuses one opened from code.
  FModel->Editable = on;
  setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                     : QAbstractItemView::NoEditTriggers);
}

void TStringGrid::SetRowMoving(bool on) {
  FRowMoving = on;
  verticalHeader()->setSectionsMovable(on);
}

QModelIndex TStringGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  // Only Tab and Shift+Tab take the grid's own path; arrows, Home, End and paging stay with Qt.
  if (action != MoveNext && action != MovePrevious)
    return QTableView::moveCursor(action, modifiers);
  // Entry 0 stays false, so the fixed column is not a stop for Tab; hidden columns are skipped as
  // well.
  std::vector<bool> visible(ColCount());
  for (int column = 1; column < ColCount(); ++column) visible[column] = ColWidth(column) > 0;
  int column = Col();
  int row = Row();
  // At either end the cursor stays and the key moves the focus on to the next control.
  if (!TabTarget(column, row, action == MoveNext, visible, FixedRows(), RowCount())) return {};
  return FModel->index(row - FixedRows(), column - 1);
}

void TStringGrid::keyPressEvent(QKeyEvent* event) {
  if (IsPageKey(*event)) {
    event->ignore();  // the page control's, not a move to the next cell
    return;
  }
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      event->modifiers() == Qt::NoModifier) {
    // Enter finishes the cell and never reaches the dialog.
    if (state() != EditingState && OnEnter) RunHandler([this] { OnEnter(); });
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

void TStringGrid::mouseReleaseEvent(QMouseEvent* event) {
  QTableView::mouseReleaseEvent(event);
  // The base class has handled the release by now. Clicks on the empty area beside or below the
  // cells do not count.
  if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid() &&
      OnClick)
    RunHandler([this] { OnClick(); });
}

bool TStringGrid::IsOwnShortcut(const QKeyEvent* event) const {
  // Compares the whole combination, modifiers included, with the main shortcut of each enabled
  // action added to the grid; a disabled action leaves the key to the editor.
  const QKeySequence pressed(event->keyCombination());
  for (const QAction* action : actions())
    if (action->isEnabled() && action->shortcut() == pressed) return true;
  return false;
}

bool TStringGrid::eventFilter(QObject* watched, QEvent* event) {
  // Qt sends ShortcutOverride to the focus widget before it looks up shortcuts; a widget that
  // accepts it gets the key as typing instead.
  if (event->type() == QEvent::ShortcutOverride &&
      IsOwnShortcut(static_cast<QKeyEvent*>(event))) {
    event->ignore();  // the cell editor does not claim the key, so the grid's shortcut runs
    return true;
  }
  if (event->type() == QEvent::Paint && qobject_cast<QAbstractButton*>(watched) != nullptr &&
      watched->parent() == this)
    return PaintCorner(static_cast<QWidget*>(watched));
  return QTableView::eventFilter(watched, event);
}

bool TStringGrid::PaintCorner(QWidget* corner) {
  QStyleOptionHeader option;
  option.initFrom(corner);
  // The corner is drawn as a lone header section, so it matches the headings beside it.
  option.rect = corner->rect();
  option.position = QStyleOptionHeader::OnlyOneSection;
  option.text = ModelTextToQt(Cell(0, 0));
  option.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
  QStylePainter painter(corner);
  painter.drawControl(QStyle::CE_Header, option);
  // Reports the paint event as handled, which keeps the button from drawing over the text.
  return true;
}

void TStringGrid::HeaderRowDragged(int oldVisual, int newVisual) {
  // Putting the section back is itself a section move; the flag and the signal blocker keep it
  // from being taken for another drag.
  if (FRestoringDrag) return;
  {
    // The header keeps its order; the cells move instead, as a string grid's rows do.
    FRestoringDrag = true;
    const QSignalBlocker blocker(verticalHeader());
    verticalHeader()->moveSection(newVisual, oldVisual);
    FRestoringDrag = false;
  }
  // Visual positions count data rows: with one header row, a drag from 2 to 4 moves grid row 3 to
  // 5. The handler is called once the cells stand in their new order.
  const int from = oldVisual + FixedRows();
  const int to = newVisual + FixedRows();
  MoveRow(from, to);
  if (OnRowMoved) OnRowMoved(from, to);
}

bool TStringGrid::Owns(const QWidget* widget) const {
  // An open cell editor is a descendant of the grid, so focus passing between the two does not
  // count as leaving it.
  return widget != nullptr && (widget == this || isAncestorOf(widget));
}

void TStringGrid::FocusChanged(QWidget* old, QWidget* now) {
  // No new focus widget means the window went inactive (or away): the grid was not left.
  if (now != nullptr && Owns(old) && !Owns(now) && OnExit) OnExit();
}
