// The rules of the grid input that need no widget: which row-menu items apply, where the cursor
// goes when it would land in a hidden column, and how a table file's heading line maps onto the
// grid's columns and units.
#pragma once

#include <string>
#include <vector>

#include "project/PXTypes.h"

class TUnit;

// ---- Row menu ----
struct TRowMenuContext {
  int Row = -1;               // the cursor's data row; negative in a header row
  int DataRowCount = 0;
  bool ReadOnly = false;
  bool DuplicateHandled = false;  // the owner gives a duplicated row its own object
  bool RowHasObject = false;      // the cursor's row holds an object
  bool LoadEnabled = false;       // the owner offers Load From File
};
struct TRowMenuState {
  bool InsertRow = false;
  bool DupeRow = false;
  bool DeleteRow = false;
  bool DeleteToEnd = false;
  bool ClearTable = false;
  bool SaveToFile = false;
  bool ColumnEdits = false;  // Clear Column and Paste Column may change the grid
};
// A read-only grid offers nothing that changes it; a row's object is copied only by an owner
// that handles duplicates; a grid keeps at least one data row.
TRowMenuState RowMenuState(const TRowMenuContext& context);

// ---- Cursor ----
// The cell a Tab (forward) or Shift+Tab moves to from (column, row), skipping hidden columns:
// forward runs right and wraps to the first data column of the next row, backward runs left and
// wraps to the last column of the previous row. visible[c] tells whether grid column c shows;
// column 0 is the fixed column. False, with the cell unchanged, when the walk passes the first
// or last data row.
bool TabTarget(int& column, int& row, bool forward, const std::vector<bool>& visible,
               int firstDataRow, int rowCount);

// ---- Table files ----
// A visible data column as the loader sees it.
struct TGridFileColumn {
  int Column = 0;            // grid column
  std::string Title;         // GetColumnTitle
  const TUnit* Unit = nullptr;
};
// How one visible data column takes the file's values.
struct TGridFileField {
  int Column = 0;
  bool Convert = false;    // numbers are divided by Multiplier; otherwise texts load as written
  double Multiplier = 1;   // data units per calculation unit
};
struct TGridFileHeading {
  std::vector<TGridFileField> Fields;  // one per heading field matched to a column
  bool Locked = false;                 // the first field beyond the columns reads "locked"
};
// Matches the heading line's comma-separated fields, in order, to the columns. A field's units
// are the text between its first "(" and the next ")": none, or the column unit's long label
// (any case), loads texts; any other data-unit label converts, and must be of the column unit's
// type. A failure raises Exception (help 7282): "Unable to load \"<units>\" values into <title>
// column:" + two line breaks + the reason.
TGridFileHeading ParseGridHeading(const std::string& line,
                                  const std::vector<TGridFileColumn>& columns,
                                  TUnitsSystem calcUnits);
// The fields of a data line: quotes honoured (a doubled quote inside stands for one), leading
// blanks skipped; in time linear in the line.
std::vector<std::string> SplitGridLine(const std::string& line);

// The question asked before data row n when it is a positive multiple of 50.
bool AsksBeforeRow(int dataRow, bool locked);
