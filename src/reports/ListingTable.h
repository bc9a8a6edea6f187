// Text-based listing tables of the project-level report windows: rows given one by one rather
// than by a time base, numeric columns over hydrographs of their own whose ordinates are the
// values, and text columns with two heading lines; and the print, export and copy commands of a
// window page that shows such a table.
#pragma once

#include <string>
#include <vector>

#include "project/Table.h"

class TBaseReportForm;
class TUnit;

class TListingBuilder {
public:
  // Empties the table and gives it its job name, caption, column spacing and the listings' line
  // spacing; no row unit, so every row is shown. With totals, the columns marked as carrying the
  // total row print their last row bold.
  TListingBuilder(TTableData& table, const std::string& jobName, const std::string& caption,
                  int columnSpacing, bool totals);
  // Hands the collected values to the columns and repaints the table.
  ~TListingBuilder();
  TListingBuilder(const TListingBuilder&) = delete;
  TListingBuilder& operator=(const TListingBuilder&) = delete;

  // A numeric column in the unit; its title is the whole name. Returns its index.
  int AddNumber(const std::string& title, const TUnit& unit, bool totalRow = true,
                bool visible = true);
  // A text column with two heading lines and blanks before it beyond the table's spacing.
  int AddText(const std::string& title, const std::string& subtitle, bool totalRow = false,
              int extraSpace = 0, bool visible = true);
  // A cell of a numeric column; rows below it that were never set hold 0.
  void SetValue(int column, int row, double value);
  void SetText(int column, int row, const std::string& text);
  void SetVisible(int column, bool visible);
  // 1, 2, 3 ... in every row of a numeric "Line#" column, up to (not including) the row.
  void Number(int column, int rows);

  TTableData& Table;

private:
  struct TPending {
    TColData* Column = nullptr;
    std::vector<double> Values;
  };
  std::vector<TPending> FColumns;
  bool FTotals;
};

// The print, export and copy commands for a page that shows a listing table (the window's
// chart/table commands do not cover it): false when the window's current page shows none.
enum class TListingCommand { Print, Export, Copy };
bool RunListingCommand(TBaseReportForm& form, TListingCommand command, TTableData* table);
