// The grid input: columns and units, cells, rows, row objects, editing and the row menu.
#include "forms/Input3.h"

#include <QAction>
#include <QMenu>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/qt/QtServices.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Uunits.h"
#include "project/forms/FormUtils.h"
#include "forms/AppException.h"
#include "forms/FrameProject.h"
#include "forms/InputUtils.h"
#include "forms/StringGrid.h"

namespace {

// Runs an editable table on a TStringGrid, with a unit for each column, an optional owner's object
// for each data row and a row menu. Prepare binds the columns once, on first use or when the frame
// is shown. Data rows count from 0 below the headings while the grid counts its headings too, so
// FixedRows() is added or subtracted where the two meet. FRowObjects runs parallel to the data
// rows and has to follow insertions, moves and deletions. ReformatCell tidies an edited cell, and
// DoChange refreshes the menu and tells the owner.
QAction* NewMenuItem(QMenu* menu, const char* caption, const QKeySequence& shortcut = {}) {
  QAction* action = menu->addAction(QString::fromUtf8(caption));
  if (!shortcut.isEmpty()) {
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  }
  return action;
}

}  // namespace

TInput3Frame::TInput3Frame(QWidget* parent, std::vector<std::string> gridSettings)
    : QWidget(parent), GridSettings(std::move(gridSettings)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Grid = new TStringGrid(this);
  // A column for every setting, so that each is bound to its unit and titled when the frame is
  // prepared; an owner that wants fewer cuts the grid afterwards.
  Grid->SetColCount(static_cast<int>(GridSettings.size()));
  layout->addWidget(Grid);
  setFocusProxy(Grid);
  // Needs the grid, because it adds the actions to it and reads its current row.
  CreateMenu();
  // The row passed here is a grid row, headings included, as ReformatCell expects.
  Grid->OnCellEdited = [this](int column, int row) {
    ReformatCell(column, row);
    DoChange();
  };
  Grid->OnClick = [this] { GridClick(); };
  Grid->OnExit = [this] { CommitEdit(); };
  // Entering also commits, which makes the present cell the one to tidy next.
  Grid->OnEnter = [this] { CommitEdit(); };
  Grid->OnRowMoved = [this](int from, int to) { GridRowMoved(from, to); };
  Grid->OnRightClick = [this](int column, int row, const QPoint& at) { GridMouseDown(column, row, at); };
}

TInput3Frame::~TInput3Frame() = default;

void TInput3Frame::CreateMenu() {
  PopupMenu = new QMenu(this);
  MenuInsertRow = NewMenuItem(PopupMenu, "&Insert Blank Row", QKeySequence(Qt::CTRL | Qt::Key_Insert));
  MenuDupeRow = NewMenuItem(PopupMenu, "Insert Duplicate &Row");
  MenuDeleteRow = NewMenuItem(PopupMenu, "&Delete Row", QKeySequence(Qt::CTRL | Qt::Key_Delete));
  MenuDeleteToEnd = NewMenuItem(PopupMenu, "Delete Rows to &End");
  MenuClearTable = NewMenuItem(PopupMenu, "&Clear Table");
  PopupMenu->addSeparator();
  MenuClearColumn = NewMenuItem(PopupMenu, "Cle&ar Column");
  MenuCopyColumn = NewMenuItem(PopupMenu, "Co&py Column", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C));
  MenuPasteColumn = NewMenuItem(PopupMenu, "Pa&ste Column", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_V));
  PopupMenu->addSeparator();
  MenuLoadFromFile = NewMenuItem(PopupMenu, "&Load From File...");
  MenuSaveToFile = NewMenuItem(PopupMenu, "&Save To File...");
  // The shortcuts work inside the grid and its cell editor, ahead of the editor's own keys.
  Grid->addActions(PopupMenu->actions());
  PopupMenuPopup();

  // Each item acts only while the rules allow it: a shortcut may come before any pop-up.
  const struct {
    QAction* item;
    bool TRowMenuState::*allowed;
    void (TInput3Frame::*act)(int row);
  } rowItems[] = {
      {MenuInsertRow, &TRowMenuState::InsertRow, &TInput3Frame::InsertBlankRow},
      {MenuDupeRow, &TRowMenuState::DupeRow, &TInput3Frame::InsertDuplicateRow},
      {MenuDeleteRow, &TRowMenuState::DeleteRow, &TInput3Frame::DeleteRow},
      {MenuDeleteToEnd, &TRowMenuState::DeleteToEnd, &TInput3Frame::TruncateRows},
  };
  // The method gets the current data row as its argument. For TruncateRows that is the count of
  // rows to keep: on row 3 it keeps rows 0 to 2 and drops row 3 and those below.
  for (const auto& row : rowItems) {
    // The entry is captured by value, since the table is local and gone by the time an action
    // fires.
    connect(row.item, &QAction::triggered, this, [this, row] {
      RunHandler([&] {
        if (MenuState().*row.allowed) (this->*row.act)(CurrentDataRow());
      });
    });
  }
  connect(MenuClearTable, &QAction::triggered, this, [this] {
    RunHandler([this] {
      if (MenuState().ClearTable) ClearTable();
    });
  });
  connect(MenuLoadFromFile, &QAction::triggered, this, [this] {
    RunHandler([this] {
      if (LoadOffered) LoadFromFile();
    });
  });
  connect(MenuSaveToFile, &QAction::triggered, this, [this] {
    RunHandler([this] {
      if (MenuState().SaveToFile) SaveToFile();
    });
  });
}

// ---- Set-up and columns -------------------------------------------------------------------

int TInput3Frame::FixedRows() const { return Grid->FixedRows(); }

void TInput3Frame::Prepare() {
  if (FPrepared) return;
  // Set before the work starts, because SetColumnUnitName calls Prepare again and would otherwise
  // recurse without end.
  FPrepared = true;
  EnsureRowObjectSlots(DataRowCount());
  FProject = GetFrameProject(this);
  FColumnUnits.resize(Grid->ColCount(), nullptr);
  const std::vector<std::string> items = std::exchange(GridSettings, {});
  // Settings beyond the present columns are dropped, as the owner may have cut the grid since
  // construction.
  for (int column = 0; column < static_cast<int>(items.size()) && column < Grid->ColCount(); ++column)
    SetColumnUnitName(column, items[column]);
  // Columns without a setting of their own get the blank unit.
  for (const TUnit*& unit : FColumnUnits)
    if (unit == nullptr) unit = &BlankUnit();
  // A folder the owner has already chosen is kept.
  if (FileFolder.empty() && FProject != nullptr) FileFolder = FProject->Path;
  if (!FScaled) {
    FScaled = true;
    ScaleGridToScreen(Grid);
  }
}

void TInput3Frame::SetColumnUnitName(int column, const std::string& item) {
  Prepare();
  const std::string title = FirstWord(item);
  const std::string words = Trim(item);
  // The unit key is what follows the first blank: "Size K" has the key "K". An item of one word
  // has no key, so its column gets the blank unit.
  const std::size_t blank = words.find(' ');
  const std::string key = blank == std::string::npos ? std::string() : Trim(words.substr(blank));
  const TUnit* unit = &BlankUnit();
  if (!key.empty()) unit = FProject != nullptr ? &FProject->GetIOUnit(key) : &NoProjectUnit();
  SetColumnHeader(column, title, unit);
}

void TInput3Frame::SetColumnHeader(int column, const std::string& title, const TUnit* unit) {
  if (column < 0 || column >= Grid->ColCount()) return;
  const std::string label = unit != nullptr ? unit->LongLabelInParens() : std::string();
  // With two heading rows the label stands under the title; with one they share a cell, as in
  // "Size (K)".
  if (FixedRows() >= 2) {
    Grid->SetCell(column, 0, title);
    Grid->SetCell(column, 1, label);
  } else {
    Grid->SetCell(column, 0, label.empty() ? title : title + " " + label);
  }
  if (const int width = Grid->ColWidth(column); width > 0) SetColumnWidth(column, width);
  // The grid may have gained columns since Prepare sized this list.
  if (static_cast<int>(FColumnUnits.size()) < Grid->ColCount())
    FColumnUnits.resize(Grid->ColCount(), nullptr);
  FColumnUnits[column] = unit;
}

std::string TInput3Frame::GetColumnTitle(int column) {
  Prepare();
  const std::string& heading = Grid->Cell(column, 0);
  // In a single heading row the unit label follows the title, so only the first word is the title.
  return FixedRows() >= 2 ? Trim(heading) : FirstWord(heading);
}

void TInput3Frame::SetColumnUnit(int column, const std::string& item, bool convert) {
  Prepare();
  const TUnit* old = GetColumnUnit(column);
  // Values are collected with the old unit before it is replaced, then written back with the new
  // one. Reading and writing in a single pass would parse old text by the new unit.
  std::vector<std::pair<int, double>> readable;
  if (convert && FProject != nullptr && old != nullptr) {
    for (int row = 0; row < DataRowCount(); ++row) {
      try {
        // A value the cell keeps converts unrounded.
        const std::optional<double> kept = Grid->KeptValue(column, row + FixedRows());
        readable.emplace_back(row, kept ? *kept : old->ParseInput(GetCellText(column, row)));
      } catch (const Exception&) {
        // An unreadable cell keeps its text.
      }
    }
  }
  SetColumnUnitName(column, item);
  // Only rows that could be read are rewritten, each from its value in internal units.
  for (const auto& [row, value] : readable) SetCellValue(column, row, value);
}

const TUnit* TInput3Frame::GetColumnUnit(int column) {
  Prepare();
  // A column out of range gives the blank unit, so callers can use the result without a null
  // check.
  if (column < 0 || column >= static_cast<int>(FColumnUnits.size())) return &BlankUnit();
  return FColumnUnits[column] != nullptr ? FColumnUnits[column] : &BlankUnit();
}

void TInput3Frame::DeleteColumn(int column) {
  Prepare();
  const int count = Grid->ColCount();
  // Column 0 cannot be deleted, nor can the last remaining data column.
  if (column < 1 || column >= count || count <= 2) return;
  for (int c = column; c + 1 < count; ++c) {
    // Starts at grid row 0 so that the headings move along with the cells. Deleting column 1 of
    // four moves columns 2 and 3 to 1 and 2, and the spare last column is then cut off.
    for (int row = 0; row < Grid->RowCount(); ++row) {
      Grid->SetCell(c, row, Grid->Cell(c + 1, row));
      Grid->SetMarked(c, row, Grid->Marked(c + 1, row));
    }
    Grid->SetColWidth(c, Grid->ColWidth(c + 1));
    FColumnUnits[c] = FColumnUnits[c + 1];
  }
  Grid->SetColCount(count - 1);
  FColumnUnits.resize(count - 1);
}

// A width of 0 is what marks a column as hidden.
bool TInput3Frame::IsColumnVisible(int column) const { return Grid->ColWidth(column) > 0; }

void TInput3Frame::SetColumnWidth(int column, int width) { Grid->SetColWidth(column, width); }

std::vector<int> TInput3Frame::VisibleDataColumns() const {
  std::vector<int> columns;
  // Column 0 is left out, as it holds no data.
  for (int column = 1; column < Grid->ColCount(); ++column)
    if (IsColumnVisible(column)) columns.push_back(column);
  return columns;
}

// ---- Cells --------------------------------------------------------------------------------

bool TInput3Frame::IsDataCell(int column, int gridRow) const {
  return column >= 1 && column < Grid->ColCount() && gridRow >= FixedRows() &&
         gridRow < Grid->RowCount();
}

void TInput3Frame::SetCellText(int column, int row, const std::string& text) {
  Prepare();
  if (row < 0 || column < 0 || column >= Grid->ColCount()) return;
  // Writing below the last row makes the table longer: row 7 in a table of five data rows makes it
  // eight. The owner is told of the new rows before the text is stored.
  if (row >= DataRowCount()) {
    Grid->SetRowCount(row + 1 + FixedRows());
    EnsureRowObjectSlots(DataRowCount());
    NotifyRowsChanged();
  }
  const int gridRow = row + FixedRows();
  // A blank cell and column 0 are not marked as invalid.
  Grid->SetMarked(column, gridRow,
                  column >= 1 && !text.empty() && !GetColumnUnit(column)->IsValidInput(text));
  Grid->SetCell(column, gridRow, text);
}

std::string TInput3Frame::GetCellText(int column, int row) {
  Prepare();
  return Grid->Cell(column, row + FixedRows());
}

bool TInput3Frame::IsCellBlank(int column, int row) { return GetCellText(column, row).empty(); }

bool TInput3Frame::IsCellValid(int column, int row) {
  Prepare();
  return !Grid->Marked(column, row + FixedRows());
}

void TInput3Frame::SetCellValue(int column, int row, double x) {
  SetCellText(column, row, GetColumnUnit(column)->FormatValue(x, false));
  // The full value is kept beside its formatted text, so that GetCellValue can return x and not
  // the rounded figure. A negative row is skipped, as in SetCellText.
  if (row >= 0) Grid->SetKeptValue(column, row + FixedRows(), x);
}

void TInput3Frame::SetCellValueOrBlank(int column, int row, double x) {
  if (x != 0)
    SetCellValue(column, row, x);
  else
    SetCellText(column, row, {});
}

double TInput3Frame::GetCellValue(int column, int row) {
  // The kept value wins; the text is parsed only when there is none.
  if (const std::optional<double> kept = Grid->KeptValue(column, row + FixedRows())) return *kept;
  const std::string text = GetCellText(column, row);
  try {
    return GetColumnUnit(column)->ParseInput(text);
  } catch (const Exception& e) {
    // The error carries the frame, the data row and the column, and so names the cell at fault.
    throw EInputError(GetColumnTitle(column) + " " + e.Message, this, row, column, e.HelpContext);
  }
}

double TInput3Frame::GetCellValueOrZero(int column, int row) {
  // A cell of blanks only counts as 0, but text that cannot be read still raises the error.
  return Trim(GetCellText(column, row)).empty() ? 0 : GetCellValue(column, row);
}

void TInput3Frame::GetColumnValues(int column, TDynamicRealArray& values, bool blankIsZero) {
  values.clear();
  try {
    // Covers the rows down to the last one with data, so blank cells between them are read too.
    // They give 0 only when blankIsZero is set.
    const int used = UsedRowCount();
    for (int row = 0; row < used; ++row)
      values.push_back(blankIsZero ? GetCellValueOrZero(column, row) : GetCellValue(column, row));
  } catch (...) {
    // The caller gets no partial list when a cell cannot be read.
    values.clear();
    throw;
  }
}

void TInput3Frame::GetColumnStrings(int column, TDynamicStringArray& texts) {
  texts.clear();
  const int used = UsedRowCount();
  // Blank cells are added as empty texts, which keeps an index in the list equal to its row.
  for (int row = 0; row < used; ++row) texts.push_back(GetCellText(column, row));
}

// ---- Rows ---------------------------------------------------------------------------------

int TInput3Frame::DataRowCount() const { return Grid->RowCount() - FixedRows(); }

bool TInput3Frame::RowHasData(int row) const {
  const int gridRow = row + FixedRows();
  // Column 0 and hidden columns do not count, so a row with text only there is taken as empty.
  for (int column = 1; column < Grid->ColCount(); ++column)
    if (IsColumnVisible(column) && !Grid->Cell(column, gridRow).empty()) return true;
  return false;
}

int TInput3Frame::UsedRowCount() {
  Prepare();
  // Searches from the end, so blank rows above the last filled one are counted: with only rows 0
  // and 3 filled the result is 4.
  for (int row = DataRowCount() - 1; row >= 0; --row)
    if (RowHasData(row)) return row + 1;
  return 0;
}

int TInput3Frame::CurrentDataRow() const { return Grid->Row() - FixedRows(); }

void TInput3Frame::SetCurrentDataRow(int row) { Grid->SetCursor(Grid->Col(), row + FixedRows()); }

int TInput3Frame::GetCol() const { return Grid->Col(); }

void TInput3Frame::SetCol(int column) { Grid->SetCursor(column, Grid->Row()); }

void TInput3Frame::GoHome() {
  Grid->SetTopRow(FixedRows());
  Grid->SetCursor(1, FixedRows());
}

void TInput3Frame::EnsureRowObjectSlots(int count) {
  // Only grows the list; DeleteRow and TruncateRows shorten it along with the grid.
  if (static_cast<int>(FRowObjects.size()) < count) FRowObjects.resize(count);
}

std::shared_ptr<void> TInput3Frame::GetRowObject(int row) const {
  // A row without a slot gives null, the same as a row without an object.
  return row >= 0 && row < static_cast<int>(FRowObjects.size()) ? FRowObjects[row] : nullptr;
}

void TInput3Frame::SetRowObject(int row, std::shared_ptr<void> object) {
  Prepare();
  if (row < 0) return;
  if (row >= DataRowCount()) {
    Grid->SetRowCount(row + 1 + FixedRows());
    // The owner is told of the new rows before the object is in place.
    NotifyRowsChanged();
  }
  EnsureRowObjectSlots(row + 1);
  FRowObjects[row] = std::move(object);  // the old object goes now
}

void TInput3Frame::GetRowObjects(std::vector<std::shared_ptr<void>>& objects) const {
  objects.clear();
  // UsedRowCount may have to prepare the frame and so is not const. The list gets one entry for
  // each used row, null where there is no object.
  const int used = const_cast<TInput3Frame*>(this)->UsedRowCount();
  for (int row = 0; row < used; ++row) objects.push_back(GetRowObject(row));
}

void TInput3Frame::InsertBlankRow(int row) {
  Prepare();
  // The last edited cell is tidied first, while its remembered row number still points at it.
  CommitEdit();
  if (row < 0 || row >= DataRowCount()) return;
  EnsureRowObjectSlots(DataRowCount());
  // Opens the slot at the same place as the row: inserting at 1 turns the objects a, b, c into a,
  // null, b, c.
  FRowObjects.insert(FRowObjects.begin() + row, nullptr);
  const int last = Grid->RowCount();
  Grid->SetRowCount(last + 1);
  // The new last row, blank, moves up to the row; everything from there moves down one.
  Grid->MoveRow(last, row + FixedRows());
  ClearRow(row + FixedRows());
  NotifyRowsChanged();
}

void TInput3Frame::InsertDuplicateRow(int row) {
  InsertBlankRow(row);
  // After a real insertion the original row stands at row + 1. An insertion that was refused ends
  // here too.
  if (row < 0 || row + 1 >= DataRowCount()) return;
  // Copies the cells only. The new row has no object until OnRowDuplicated supplies one.
  CopyRow(row + 1, row);
  if (OnRowDuplicated) OnRowDuplicated(row + 1, row);
  // The insertion reported its change while the row was still blank, so the copied cells need a
  // report of their own.
  DoChange();
}

void TInput3Frame::DeleteRow(int row) {
  Prepare();
  CommitEdit();
  // The only data row left cannot be deleted.
  if (row < 0 || row >= DataRowCount() || DataRowCount() < 2) return;
  // The cursor leaves the last grid row before that row is cut off.
  if (Grid->Row() == Grid->RowCount() - 1) Grid->SetCursor(Grid->Col(), Grid->Row() - 1);
  if (row < static_cast<int>(FRowObjects.size())) FRowObjects.erase(FRowObjects.begin() + row);
  // The row is moved to the end and then cut off: deleting row 1 of A, B, C gives A, C, B and then
  // A, C.
  Grid->MoveRow(row + FixedRows(), Grid->RowCount() - 1);
  Grid->SetRowCount(Grid->RowCount() - 1);
  NotifyRowsChanged();
  DoChange();
}

void TInput3Frame::TruncateRows(int count) {
  Prepare();
  CommitEdit();
  if (count <= 0) {
    // Keeping no rows means emptying the table; its row count stays.
    ClearTable();
    return;
  }
  if (count >= DataRowCount()) return;
  // Moves the cursor to the last row that stays before the rows under it are removed.
  if (CurrentDataRow() >= count) SetCurrentDataRow(count - 1);
  if (static_cast<int>(FRowObjects.size()) > count) FRowObjects.resize(count);
  Grid->SetRowCount(count + FixedRows());
  NotifyRowsChanged();
  DoChange();
}

void TInput3Frame::DeleteEmptyRows() {
  // Goes upwards, so a deletion shifts only rows that were already looked at. Blank rows below the
  // last used one stay.
  for (int row = UsedRowCount() - 1; row >= 0; --row)
    if (!RowHasData(row)) DeleteRow(row);
}

void TInput3Frame::ClearTable() {
  Prepare();
  // Only the contents go: the rows, their headings and column 0 remain, while hidden columns are
  // cleared too.
  for (int gridRow = FixedRows(); gridRow < Grid->RowCount(); ++gridRow) {
    for (int column = 1; column < Grid->ColCount(); ++column) {
      Grid->SetCell(column, gridRow, {});
      Grid->SetMarked(column, gridRow, false);
    }
  }
  // The objects are released but their slots stay, in step with the rows that stay.
  for (auto& object : FRowObjects) object.reset();
  DoChange();
}

void TInput3Frame::CopyRow(int from, int to) {
  for (int column = 1; column < Grid->ColCount(); ++column) {
    Grid->SetCell(column, to + FixedRows(), Grid->Cell(column, from + FixedRows()));
    Grid->SetMarked(column, to + FixedRows(), Grid->Marked(column, from + FixedRows()));
  }
}

// Copies the cells with column 0 included, unlike CopyRow, and leaves the source row as it was.
// Both arguments are grid rows.
void TInput3Frame::MoveRowCells(int fromGridRow, int toGridRow) {
  for (int column = 0; column < Grid->ColCount(); ++column) {
    Grid->SetCell(column, toGridRow, Grid->Cell(column, fromGridRow));
    Grid->SetMarked(column, toGridRow, Grid->Marked(column, fromGridRow));
  }
}

void TInput3Frame::ClearRow(int gridRow) {
  for (int column = 0; column < Grid->ColCount(); ++column) {
    Grid->SetCell(column, gridRow, {});
    Grid->SetMarked(column, gridRow, false);
  }
}

void TInput3Frame::SetReadOnly(bool on) {
  // A second call with true would save the switched-off settings over the owner's, and these could
  // then not be restored.
  if (on == FReadOnly) return;
  if (on) {
    FSavedEditing = Grid->Editing();
    FSavedRowMoving = Grid->RowMoving();
    Grid->SetEditing(false);
    Grid->SetRowMoving(false);
  } else {
    Grid->SetEditing(FSavedEditing);
    Grid->SetRowMoving(FSavedRowMoving);
  }
  FReadOnly = on;
  PopupMenuPopup();
}

void TInput3Frame::AutoSizeColumns(int column, int row) {
  Grid->AutoSizeColumns(column, row < 0 ? -1 : row + FixedRows());
}

void TInput3Frame::FitColumnTo(int column, const std::string& text) {
  // Only widens: a column already wide enough for the text keeps its width.
  if (Grid->ColWidth(column) < Grid->CellWidthFor(text)) Grid->SetColWidth(column, Grid->CellWidthFor(text));
}

// ---- Editing ------------------------------------------------------------------------------

void TInput3Frame::ReformatCell(int column, int gridRow) {
  if (!IsDataCell(column, gridRow)) return;
  // The mark is removed first and set again only if the text cannot be parsed.
  Grid->SetMarked(column, gridRow, false);
  const std::string text = Trim(Grid->Cell(column, gridRow));
  const TUnit* unit = GetColumnUnit(column);
  if (!text.empty() && unit->IsNumeric()) {
    try {
      Grid->SetCell(column, gridRow, unit->FormatValue(unit->ParseInput(text), false));
      return;
    } catch (const Exception&) {
      Grid->SetMarked(column, gridRow, true);
    }
  }
  // Reached by blank text, by units that are not numeric and by unreadable text, which are stored
  // trimmed.
  Grid->SetCell(column, gridRow, text);
}

void TInput3Frame::CommitEdit() {
  if (FReadOnly) return;
  Prepare();
  // A negative row stands for the first data row.
  const int row = FCommitRow < 0 ? FixedRows() : FCommitRow;
  // Tidies the cell remembered from the last commit and not the one under the cursor. After a move
  // from column 1 to column 3 it is column 1 that is reformatted, and column 3 is remembered for
  // next time. The check skips a cell that has since been cut off.
  if (IsDataCell(FCommitColumn, row)) ReformatCell(FCommitColumn, row);
  FCommitColumn = Grid->Col();
  FCommitRow = Grid->Row();
  DoChange();
}

void TInput3Frame::GridClick() {
  CommitEdit();
  // Only a click in the last row of an editable table adds a row.
  if (FReadOnly || Grid->Row() != Grid->RowCount() - 1) return;
  // The table grows one row at a time as the user works down it.
  Grid->SetRowCount(Grid->RowCount() + 1);
  EnsureRowObjectSlots(DataRowCount());
  NotifyRowsChanged();
}

// The pair -1, -1 stands for a change in the number of rows: no object moves, but OnChange and
// OnRowMoved still run.
void TInput3Frame::NotifyRowsChanged() { GridRowMoved(-1, -1); }

void TInput3Frame::GridRowMoved(int from, int to) {
  const int fromRow = from - FixedRows();
  const int toRow = to - FixedRows();
  if (from >= 0 && to >= 0 && fromRow >= 0 && toRow >= 0 && fromRow != toRow) {
    // Both slots must exist before one object is taken out and put back.
    EnsureRowObjectSlots(std::max(fromRow, toRow) + 1);
    auto object = std::move(FRowObjects[fromRow]);
    FRowObjects.erase(FRowObjects.begin() + fromRow);
    // The target is an index in the list after the removal: moving row 0 to 2 turns a, b, c, d
    // into b, c, a, d.
    FRowObjects.insert(FRowObjects.begin() + toRow, std::move(object));
  }
  DoChange();
  // The owner gets grid rows, headings included, or -1 twice.
  if (OnRowMoved) OnRowMoved(from, to);
}

void TInput3Frame::DoChange() {
  // The menu is refreshed even when the owner is not told.
  PopupMenuPopup();
  // An OnChange handler that edits the table leads back here; the flag stops it from being run
  // inside itself.
  if (FInChange || !OnChange) return;
  const TFlagScope changing(FInChange);
  OnChange();
}

// ---- Row menu -----------------------------------------------------------------------------

TRowMenuState TInput3Frame::MenuState() {
  // Built anew from the grid on each call, so a menu action is checked against the row that is
  // current at that moment.
  TRowMenuContext context;
  context.Row = CurrentDataRow();
  context.DataRowCount = DataRowCount();
  context.ReadOnly = FReadOnly;
  context.DuplicateHandled = static_cast<bool>(OnRowDuplicated);
  context.RowHasObject = GetRowObject(context.Row) != nullptr;
  context.LoadEnabled = LoadOffered;
  return RowMenuState(context);
}

void TInput3Frame::PopupMenuPopup() {
  const TRowMenuState state = MenuState();
  MenuInsertRow->setEnabled(state.InsertRow);
  MenuDupeRow->setEnabled(state.DupeRow);
  MenuDeleteRow->setEnabled(state.DeleteRow);
  MenuDeleteToEnd->setEnabled(state.DeleteToEnd);
  MenuClearTable->setEnabled(state.ClearTable);
  MenuLoadFromFile->setEnabled(LoadOffered);
  MenuSaveToFile->setEnabled(state.SaveToFile);
  // The column items show only while they apply (an action must be visible to be enabled).
  const std::pair<QAction*, bool> columnItems[] = {
      {MenuClearColumn, ClearColumnOffered && state.ColumnEdits},
      {MenuCopyColumn, CopyColumnOffered},
      {MenuPasteColumn, PasteColumnOffered && state.ColumnEdits}};
  for (const auto& [item, applies] : columnItems) {
    item->setVisible(applies);
    item->setEnabled(applies);
  }
}

void TInput3Frame::GridMouseDown(int column, int row, const QPoint& globalPos) {
  Prepare();
  // Moves the cursor to the clicked cell, so the row items act on the row under the mouse. A click
  // on a heading or on column 0 is pulled to the nearest data cell.
  Grid->SetCursor(std::max(column, 1), std::max(row, FixedRows()));
  PopupMenuPopup();
  // With AutoPopup off the cursor and the items are still brought up to date, but no menu opens.
  if (AutoPopup) PopupMenu->popup(globalPos);
}

// ---- Focus --------------------------------------------------------------------------------

bool TInput3Frame::CanFocus() const { return Grid->isEnabled() && Grid->isVisible(); }

void TInput3Frame::SetFocus() {
  if (CanFocus()) Grid->setFocus(Qt::OtherFocusReason);
}

void TInput3Frame::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Binds the columns at first showing if no earlier call has done so; later showings change
  // nothing.
  RunHandler([this] { Prepare(); });
}
