// Listing tables built row by row, and the commands of a page that shows one.
#include "reports/ListingTable.h"

#include <memory>

#include "project/Hydro.h"
#include "project/Project.h"
#include "project/Uunits.h"
#include "reports/BaseReport.h"
#include "reports/TablePaint.h"

namespace {

// Listing rows stand a quarter line apart, whatever the table.
constexpr double ListingLineSpacing = 1.25;
constexpr uint8_t LastRowBold = 2;

}  // namespace

TListingBuilder::TListingBuilder(TTableData& table, const std::string& jobName,
                                 const std::string& caption, int columnSpacing, bool totals)
    : Table(table), FTotals(totals) {
  Table.Columns.clear();
  Table.RowTexts.clear();
  Table.RowUnits = nullptr;
  Table.JobName = jobName;
  Table.Caption = caption;
  Table.ColumnSpacing = columnSpacing;
  Table.LineSpacing = ListingLineSpacing;
}

TListingBuilder::~TListingBuilder() {
  for (TPending& pending : FColumns)
    if (pending.Column->Hydro) pending.Column->Hydro->SetValues(std::move(pending.Values));
  Table.Invalidate();
}

int TListingBuilder::AddNumber(const std::string& title, const TUnit& unit, bool totalRow,
                               bool visible) {
  auto column = std::make_unique<TColData>(new THydro(title), &unit, visible, true,
                                           FTotals && totalRow ? LastRowBold : 0);
  column->Title = title;
  FColumns.push_back({&Table.AddColumn(std::move(column)), {}});
  return static_cast<int>(FColumns.size()) - 1;
}

int TListingBuilder::AddText(const std::string& title, const std::string& subtitle, bool totalRow,
                             int extraSpace, bool visible) {
  auto column = std::make_unique<TColData>(nullptr, nullptr, visible, false,
                                           FTotals && totalRow ? LastRowBold : 0);
  column->Title = title;
  column->UnitLabel = subtitle;
  column->ExtraSpace = extraSpace;
  FColumns.push_back({&Table.AddColumn(std::move(column)), {}});
  return static_cast<int>(FColumns.size()) - 1;
}

void TListingBuilder::SetValue(int column, int row, double value) {
  std::vector<double>& values = FColumns.at(column).Values;
  if (row >= static_cast<int>(values.size())) values.resize(row + 1, 0.0);
  values[row] = value;
}

void TListingBuilder::SetText(int column, int row, const std::string& text) {
  FColumns.at(column).Column->SetRowText(row, text);
}

void TListingBuilder::SetVisible(int column, bool visible) {
  FColumns.at(column).Column->Visible = visible;
}

void TListingBuilder::Number(int column, int rows) {
  for (int row = 0; row < rows; ++row) SetValue(column, row, row + 1);
}

bool RunListingCommand(TBaseReportForm& form, TListingCommand command, TTableData* table) {
  if (!table) return false;
  TProject& project = *form.MyProject;
  switch (command) {
    case TListingCommand::Print:
      PrintTable(*table, true, false, true, false);
      break;
    case TListingCommand::Export:
      ExportTableToFile(*table, project.Path, project.Name + " " + table->Caption + " Table",
                        project.ExportFullPrecision());
      break;
    case TListingCommand::Copy:
      ExportTableMetafile(*table, "clipboard.emf", false);
      break;
  }
  return true;
}
