// The grid input's table files (comma-separated, one heading line) and its printable table.
#include "forms/Input3.h"

#include <QWidget>

#include "platform/qt/QtServices.h"
#include "project/Csv.h"
#include "project/Futils.h"
#include "project/Hydro.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Table.h"
#include "project/Utils.h"
#include "project/Uunits.h"
#include "forms/FileDialogs.h"
#include "forms/StringGrid.h"

std::string TInput3Frame::HeadingText(int column) const {
  std::string text;
  for (int row = 0; row < FixedRows(); ++row) text = JoinWithSpace(text, Grid->Cell(column, row));
  return Trim(text);
}

void TInput3Frame::LoadFromFile() {
  Prepare();
  LastFileName.clear();
  LoadLocked = false;
  TFileDialogRequest request;
  request.Title = "Load table from file:";
  request.Folder = FileFolder;
  request.Filter = FileFilter;
  request.MustExist = true;
  std::string fileName;
  if (!FileDialogs().OpenFile(request, fileName)) return;

  // The file and its heading are checked before anything is cleared, so a file that cannot be
  // loaded leaves the table as the user had it.
  TStringList lines;
  TGridFileHeading heading;
  try {
    LoadLinesFromFile(fileName, lines);
    // A heading cell the export spread over lines is one line of the table again.
    TStringList records;
    for (TCsvRecord& record : JoinCsvRecords(lines)) records.push_back(std::move(record.Text));
    lines = std::move(records);
  } catch (const Exception& e) {
    ShowMessageDlg(e.Message, mtError, mbOK, {}, mrNone, 0, e.HelpContext);
    return;
  }
  if (!lines.empty()) {
    std::vector<TGridFileColumn> columns;
    for (int column : VisibleDataColumns())
      columns.push_back({column, GetColumnTitle(column), GetColumnUnit(column)});
    try {
      heading = ParseGridHeading(lines.front(), columns,
                                 FProject != nullptr ? FProject->CalcSystem : TUnitsSystem::English);
    } catch (const Exception& e) {
      ShowMessageDlg(e.Message, mtError, mbOK | mbHelp, {}, mrNone, 0, e.HelpContext);
      return;
    }
  }
  LoadLocked = heading.Locked;
  ClearTable();
  LoadLines(lines, heading);
  LastFileName = fileName;
  DoChange();
}

void TInput3Frame::LoadLines(const std::vector<std::string>& lines,
                             const TGridFileHeading& heading) {
  const std::vector<int> columns = VisibleDataColumns();
  for (std::size_t line = 1; line < lines.size(); ++line) {
    const int row = static_cast<int>(line) - 1;
    if (row >= MaxFileRows) {
      // A file marked locked is never questioned, so its size alone must not exhaust memory.
      ShowMessageDlg("Only the first " + IntToStr(MaxFileRows) + " rows of the file were loaded.",
                     mtWarning, mbOK);
      return;
    }
    if (AsksBeforeRow(row, LoadLocked) &&
        ShowMessageDlg(IntToStr(row) + " Rows loaded.\r\rContinue loading?", mtConfirmation,
                       mbOK | mbCancel) != mrOk)
      return;
    const std::vector<std::string> fields = SplitGridLine(lines[line]);
    for (std::size_t i = 0; i < fields.size() && i < columns.size(); ++i) {
      const int column = columns[i];
      const TGridFileField* mapped = i < heading.Fields.size() ? &heading.Fields[i] : nullptr;
      bool stored = false;
      if (mapped != nullptr && mapped->Convert) {
        try {
          SetCellValue(column, row, StrToFloatLoose(fields[i]) / mapped->Multiplier);
          stored = true;
        } catch (const Exception&) {
          // Not a number: the text is kept and shows red when the column cannot read it.
        }
      }
      if (!stored) SetCellText(column, row, fields[i]);
      ReformatCell(column, row + FixedRows());
    }
    if (fields.empty()) SetCellText(1, row, {});  // a blank line is a blank row
    SetCurrentDataRow(row);
  }
}

void TInput3Frame::SaveToFile() {
  Prepare();
  DeleteEmptyRows();
  TFileDialogRequest request;
  request.Title = "Save table to file:";
  request.Folder = FileFolder;
  request.FileName = SafeFileName(QtTextToModel(window()->windowTitle()));
  request.Filter = FileFilter;
  request.DefaultExt = "csv";
  std::string fileName;
  if (!FileDialogs().SaveFile(request, fileName)) return;

  const std::vector<int> columns = VisibleDataColumns();
  TStringList lines(1);
  for (int column : columns) AppendCsvHeading(lines.front(), HeadingText(column));
  const int used = UsedRowCount();
  for (int row = 0; row < used; ++row) {
    std::string line;
    for (int column : columns) AppendCsvField(line, GetCellText(column, row));
    lines.push_back(line);
  }
  try {
    WriteFileAtomic(fileName, JoinLinesCRLF(lines));
  } catch (const Exception& e) {
    ShowMessageDlg(e.Message, mtError, mbOK, {}, mrNone, 0, e.HelpContext);
  }
}

std::unique_ptr<TTableData> TInput3Frame::AsTableData() {
  Prepare();
  const std::string name = objectName().toStdString();
  auto table = std::make_unique<TTableData>(nullptr, "   " + Grid->Cell(0, 0), FProject, 0);
  table->JobName = name;
  table->Caption = name;
  // A table counts as empty without a hydrograph in its first column: a one-ordinate one holds
  // the place.
  auto placeholder = std::make_unique<THydro>(std::string());
  placeholder->Resize(1);
  table->AddColumn(std::make_unique<TColData>(placeholder.release(), nullptr, true, true, 0));
  const int used = UsedRowCount();
  for (int row = 0; row < used; ++row) table->RowTexts.push_back(GetCellText(0, row));
  for (int column = 1; column < Grid->ColCount(); ++column) {
    auto data = std::make_unique<TColData>(nullptr, nullptr, IsColumnVisible(column), false, 0);
    data->Title = Grid->Cell(column, 0);
    for (int row = 0; row < used; ++row) data->SetRowText(row, GetCellText(column, row));
    table->AddColumn(std::move(data));
  }
  return table;
}
