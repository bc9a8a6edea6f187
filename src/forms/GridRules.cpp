// Row menu, cursor and table-file rules of the grid input.
#include "forms/GridRules.h"

#include "project/Csv.h"
#include "project/Sutils.h"
#include "project/UnitConversion.h"
#include "project/Uunits.h"

namespace {

constexpr int LoadErrorHelp = 7282;
constexpr int QuestionEvery = 50;

}  // namespace

TRowMenuState RowMenuState(const TRowMenuContext& context) {
  TRowMenuState state;
  const bool onRow = context.Row >= 0;
  const bool editable = !context.ReadOnly;
  state.InsertRow = onRow && editable;
  state.DupeRow = onRow && editable && (context.DuplicateHandled || !context.RowHasObject);
  state.DeleteRow = onRow && context.DataRowCount >= 2 && editable;
  state.DeleteToEnd = onRow && editable;
  state.ClearTable = editable;
  state.SaveToFile = context.LoadEnabled && editable;
  state.ColumnEdits = editable;
  return state;
}

bool TabTarget(int& column, int& row, bool forward, const std::vector<bool>& visible,
               int firstDataRow, int rowCount) {
  const int columnCount = static_cast<int>(visible.size());
  if (columnCount < 2) return false;
  int c = column;
  int r = row;
  // Every cell of the data area is tried at most once.
  for (int tries = columnCount * (rowCount - firstDataRow + 1); tries > 0; --tries) {
    if (forward) {
      if (++c >= columnCount) {
        c = 1;
        ++r;
      }
    } else if (--c < 1) {
      c = columnCount - 1;
      --r;
    }
    if (r < firstDataRow || r >= rowCount) return false;
    if (visible[c]) {
      column = c;
      row = r;
      return true;
    }
  }
  return false;
}

TGridFileHeading ParseGridHeading(const std::string& line,
                                  const std::vector<TGridFileColumn>& columns,
                                  TUnitsSystem calcUnits) {
  TGridFileHeading heading;
  const std::vector<std::string> fields = SplitGridLine(line);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::string field = Trim(fields[i]);
    if (i >= columns.size()) {
      heading.Locked = SameText(field, "locked");
      break;
    }
    const TGridFileColumn& column = columns[i];
    TGridFileField mapped{column.Column, false, 1};
    const std::string units = ExtractParens(field);
    const TUnit* unit = column.Unit != nullptr ? column.Unit : &BlankUnit();
    if (!units.empty() && !SameText(units, unit->LongLabel())) {
      try {
        const TDataUnits dataUnits = ParseDataUnits(calcUnits, units);
        if (dataUnits.UnitType != unit->UnitType())
          throw Exception("\"" + units + "\" is not a recognized " + UnitTypeToStr(unit->UnitType()) +
                          " unit");
        mapped.Convert = true;
        mapped.Multiplier = dataUnits.Multiplier;
      } catch (const Exception& e) {
        throw Exception("Unable to load \"" + units + "\" values into " + column.Title +
                            " column:\r\r" + e.Message,
                        LoadErrorHelp);
      }
    }
    heading.Fields.push_back(mapped);
  }
  return heading;
}

std::vector<std::string> SplitGridLine(const std::string& line) {
  TCSVValues fields;
  ParseCsvValues(line, fields);
  return fields;
}

bool AsksBeforeRow(int dataRow, bool locked) {
  return !locked && dataRow > 0 && dataRow % QuestionEvery == 0;
}
