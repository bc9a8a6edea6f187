// The table input of the dialogs: a string grid whose data columns are each bound to a unit of
// measure, with a row menu (insert, duplicate, delete, clear, load from and save to a
// comma-separated file) and an optional object per row. Cells show values in the project's
// display units and hand them to the dialog in internal units; a cell the unit would not accept
// is drawn red, and reading it raises EInputError pointing at the cell.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "project/PXTypes.h"
#include "forms/GridRules.h"

class QAction;
class QMenu;
class TProject;
class TStringGrid;
class TTableData;
class TUnit;

class TInput3Frame : public QWidget, public TFocusTarget {
  Q_OBJECT

public:
  // gridSettings: one item per column from column 0, "Title UnitKey" ("Elevation Elev",
  // "Voids OpenSpace", "Line" for a title only); applied at the first use. The grid starts with
  // one column per item (two at least).
  TInput3Frame(QWidget* parent, std::vector<std::string> gridSettings = {});
  ~TInput3Frame() override;

  // ---- Set-up and columns ----
  // Runs once, at the start of every operation that needs the grid: binds the columns' units
  // from the grid settings (a column left without one takes the blank unit) and sets the file
  // folder to the project's unless the owner set one.
  void Prepare();
  // "Title Key": the first word titles the column; the rest is the unit key ("*" for a report
  // unit). Without a project the unit is the "??" placeholder; without a key the blank unit.
  void SetColumnUnitName(int column, const std::string& item);
  void SetColumnHeader(int column, const std::string& title, const TUnit* unit);
  std::string GetColumnTitle(int column);
  // Rebinds a column; with convert, readable values are shown again in the new unit and
  // unreadable texts stay as they are.
  void SetColumnUnit(int column, const std::string& item, bool convert);
  const TUnit* GetColumnUnit(int column);
  void DeleteColumn(int column);  // later columns move left; the last goes
  bool IsColumnVisible(int column) const;
  // 0 hides it; a shown one is as wide as its heading and texts need, at least (the grid's rule).
  void SetColumnWidth(int column, int width);

  // ---- Cells (data rows from 0; grid columns, 1 the first data column) ----
  // Grows the grid to the row when needed; marks a text the column's unit would not accept.
  void SetCellText(int column, int row, const std::string& text);
  std::string GetCellText(int column, int row);
  bool IsCellBlank(int column, int row);
  bool IsCellValid(int column, int row);
  void SetCellValue(int column, int row, double x);  // internal units
  void SetCellValueOrBlank(int column, int row, double x);
  // The value in internal units; raises EInputError "<title> <reason>" naming the cell.
  double GetCellValue(int column, int row);
  double GetCellValueOrZero(int column, int row);
  // One value per used row (blankIsZero: an empty cell is 0, else it is an error); on a failure
  // the array is emptied and the error passes on.
  void GetColumnValues(int column, TDynamicRealArray& values, bool blankIsZero);
  void GetColumnStrings(int column, TDynamicStringArray& texts);

  // ---- Rows ----
  int DataRowCount() const;
  // 1 + the last data row holding text in a visible data column; 0 when none.
  int UsedRowCount();
  bool RowHasData(int row) const;
  int CurrentDataRow() const;
  int GetCol() const;
  void GoHome();
  // The row's object (none when it has none); the frame owns it and frees it with its row.
  std::shared_ptr<void> GetRowObject(int row) const;
  template <class T>
  T* RowObjectAs(int row) const {
    return static_cast<T*>(GetRowObject(row).get());
  }
  void SetRowObject(int row, std::shared_ptr<void> object);  // grows the grid to the row
  void GetRowObjects(std::vector<std::shared_ptr<void>>& objects) const;  // of the used rows

  void InsertBlankRow(int row);
  void InsertDuplicateRow(int row);
  void DeleteRow(int row);     // refused below row 0 and while only one data row is left
  void TruncateRows(int count);  // keeps the first count rows; 0 or less clears the table
  void DeleteEmptyRows();
  void ClearTable();  // blanks every data cell and frees every row object; the rows stay
  void CopyRow(int from, int to);  // data cells and marks of data rows
  void MoveRowCells(int fromGridRow, int toGridRow);  // all cells and marks, fixed column too
  void ClearRow(int gridRow);
  void SetReadOnly(bool on);
  bool ReadOnly() const { return FReadOnly; }
  // Widens columns (-1: every one) to their texts (row -1: of every row, else of that data row);
  // never narrows. (The texts a column holds widen it by themselves: see TStringGrid.)
  void AutoSizeColumns(int column, int row);
  // Widens the column to show the text whole, as for a typical entry yet to be typed; never
  // narrows. (The texts a column holds widen it by themselves.)
  void FitColumnTo(int column, const std::string& text);
  // A text table of the used rows, owned by the caller, for printing.
  std::unique_ptr<TTableData> AsTableData();

  // ---- Files ----
  void LoadFromFile();
  void SaveToFile();

  // ---- Editing ----
  // Reformats the cell that was current at the previous commit and fires OnChange.
  void CommitEdit();
  // Trims the cell and writes a numeric column's value back formatted, or marks it red.
  void ReformatCell(int column, int gridRow);
  // Rows were inserted or deleted: GridRowMoved (-1, -1).
  void NotifyRowsChanged();
  // A data row moved (by a drag or by the frame): its object moves along; then OnChange and
  // OnRowMoved (from, to).
  void GridRowMoved(int from, int to);
  void DoChange();
  // Right button at a grid cell: the cursor goes there (a header cell counts as the first data
  // row or column), and the row menu opens.
  void GridMouseDown(int column, int row, const QPoint& globalPos);
  // Enables the row menu's items for the cursor's row.
  void PopupMenuPopup();

  // ---- TFocusTarget ----
  bool CanFocus() const override;
  void SetFocus() override;
  bool IsGridFrame() const override { return true; }
  void SetCurrentDataRow(int row) override;
  void SetCol(int column) override;

  TProject* Project() const { return FProject; }

  TStringGrid* Grid;
  QMenu* PopupMenu;
  QAction* MenuInsertRow;
  QAction* MenuDupeRow;
  QAction* MenuDeleteRow;
  QAction* MenuDeleteToEnd;
  QAction* MenuClearTable;
  QAction* MenuClearColumn;
  QAction* MenuCopyColumn;
  QAction* MenuPasteColumn;
  QAction* MenuLoadFromFile;
  QAction* MenuSaveToFile;
  // The items an owner supports (off until it says so); it connects the column items itself.
  bool LoadOffered = false;
  bool ClearColumnOffered = false;
  bool CopyColumnOffered = false;
  bool PasteColumnOffered = false;
  bool AutoPopup = true;  // the right button opens the row menu
  int MaxFileRows = 100000;  // data rows a table file may fill; far beyond any real table

  std::vector<std::string> GridSettings;
  std::string FileFolder;
  std::string LastFileName;
  bool LoadLocked = false;
  std::function<void()> OnChange;
  std::function<void(int sourceRow, int newRow)> OnRowDuplicated;
  std::function<void(int from, int to)> OnRowMoved;  // (-1, -1): rows inserted or deleted

  static constexpr int HelpContext = 4010;
  static constexpr const char* FileFilter =
      "Comma Separated Values (*.csv)|*.csv|Text File (*.txt)|*.txt";

protected:
  void showEvent(QShowEvent* event) override;

private:
  void CreateMenu();
  void GridClick();
  int FixedRows() const;
  bool IsDataCell(int column, int gridRow) const;
  std::vector<int> VisibleDataColumns() const;
  std::string HeadingText(int column) const;
  void EnsureRowObjectSlots(int count);
  // Which row menu items the rules allow now.
  TRowMenuState MenuState();
  // Loads the data lines of a table file into the cleared grid.
  void LoadLines(const std::vector<std::string>& lines, const TGridFileHeading& heading);

  TProject* FProject = nullptr;
  std::vector<const TUnit*> FColumnUnits;
  std::vector<std::shared_ptr<void>> FRowObjects;
  bool FPrepared = false;
  bool FScaled = false;
  bool FReadOnly = false;
  bool FSavedEditing = true;
  bool FSavedRowMoving = true;
  bool FInChange = false;
  int FCommitColumn = 1;
  int FCommitRow = -1;  // grid row; -1: the first data row
};
