// The dialog of custom stage data: a table of elevations with surface areas, incremental or
// cumulative storages, and for surface areas the shape between rows, perimeters and voids.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

#include "editors/ChamberEdit.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "routing/Pond.h"
#include "forms/AppException.h"
#include "forms/Input2.h"
#include "forms/Input3.h"
#include "forms/Input6.h"
#include "forms/StringGrid.h"

namespace {

// Edits the stage rows of a custom storage element in one table whose data column changes its
// meaning with the stage type. Showing the dialog or picking another type retitles that column and
// then refills the table from the element. The shape and void choices set the widths of the
// perimeter and voids columns, and that visibility later decides whether those two are checked.
// Writing stores the common fields first, drops empty rows, checks the columns, and only then
// hands the stages to the element and validates it.
struct TDataColumn {
  const char* Title;
  const char* SmallUnit;
  const char* LargeUnit;
};
// Indexed by the stage type: 0 area, 1 incremental, 2 cumulative. The order has to match the radio
// button ids and the data array in RefreshTable.
constexpr TDataColumn DataColumns[3] = {{"Surface-Area", "AreaSmall", "AreaLarge"},
                                        {"Inc-Storage", "VolSmall", "VolLarge"},
                                        {"Cum-Storage", "VolSmall", "VolLarge"}};
constexpr int DataColumnWidth = 70;

}  // namespace

std::string CheckStageColumn(const std::string& title, const std::vector<double>& values,
                             TStageColumnRule rule, int& row) {
  row = 0;
  if (values.size() < 2) return "At least two " + title + " rows required";
  const bool zeroFirst = rule == scZeroFirstNoZero || rule == scZeroFirstIncreasing || rule == scZeroFirst;
  if (zeroFirst && values[0] != 0) return "First " + title + " must be zero";
  for (size_t i = 1; i < values.size(); ++i) {
    row = static_cast<int>(i);
    const std::string line = IntToStr(static_cast<int>(i) + 1);
    switch (rule) {
      case scIncreasing:
      case scZeroFirstIncreasing:
        if (values[i] <= values[i - 1]) return title + " must increase in line " + line;
        break;
      case scZeroFirstNoZero:
        if (values[i] == 0) return "Zero " + title + " not allowed in line " + line;
        break;
      case scNoDoubleZero:
        if (values[i] == 0 && values[i - 1] == 0) return "Double zero " + title + " not allowed in line " + line;
        break;
      case scZeroFirst:
        break;
    }
  }
  row = 0;
  return {};
}

TChamberCustomForm::TChamberCustomForm(TChamber* chamber, bool allowExfilt, const TEmbedChoices& choices)
    : TChamberEditForm(chamber, allowExfilt, choices) {
  HelpContext = FormHelpContext;
  Invert->hide();
  WallThickness->hide();
  StoreTable = new TInput3Frame(ClientArea, {"Line", "Elevation Elev", "Surface-Area AreaSmall",
                                             "Perimeter Perim", "Voids OpenSpace"});
  StoreTable->Grid->SetColCount(5);
  StoreTable->Grid->SetFixedRows(2);
  const int widths[] = {26, 64, DataColumnWidth, DataColumnWidth, DataColumnWidth};
  for (int column = 0; column < 5; ++column) StoreTable->SetColumnWidth(column, widths[column]);
  StoreTable->setMinimumHeight(180);
  FieldsLayout->addWidget(StoreTable, 1);
  auto* typeRow = new QHBoxLayout();
  auto* typeCaption = new QLabel(QStringLiteral("&Stage Type:"), ClientArea);
  typeRow->addWidget(typeCaption);
  StageType = new QButtonGroup(this);
  // The ids 0, 1, 2 are matched with TStageType and index DataColumns, so the buttons cannot be
  // reordered alone.
  int id = 0;
  for (const char* text : {"Surface Area", "Incremental Storage", "Cumulative Storage"}) {
    auto* button = new QRadioButton(QString::fromUtf8(text), ClientArea);
    if (id == 0) typeCaption->setBuddy(button);
    StageType->addButton(button, id++);
    typeRow->addWidget(button);
  }
  FieldsLayout->addLayout(typeRow);
  StageShape = new TInput2Frame(ClientArea, QStringLiteral("&Shape:"));
  // Unsorted, because the item index is cast to and from TPondShape.
  StageShape->Sorted = false;
  TDynamicStringArray shapes;
  for (int shape = 0; shape < PondShapeCount; ++shape) shapes.push_back(PondShapeToStr(static_cast<TPondShape>(shape)));
  StageShape->SetItems(shapes);
  StageVoids = new QCheckBox(QStringLiteral("Stage &Voids"), ClientArea);
  cbLargeUnits = new QCheckBox(QStringLiteral("Use &Large units"), ClientArea);
  InterpArea = new QCheckBox(QStringLiteral("Recalculate storage at any elevation"), ClientArea);
  for (QWidget* field : {static_cast<QWidget*>(StageShape), static_cast<QWidget*>(StageVoids),
                         static_cast<QWidget*>(cbLargeUnits), static_cast<QWidget*>(InterpArea)})
    FieldsLayout->addWidget(field);
  // The button signals used here fire on user clicks only, so code that calls setChecked has to
  // call the handler itself. currentIndexChanged also fires on changes made by code.
  const auto on = [this](auto* sender, auto signal, void (TChamberCustomForm::*handler)()) {
    connect(sender, signal, this, [this, handler] { RunHandler([this, handler] { (this->*handler)(); }); });
  };
  on(StageType, &QButtonGroup::idClicked, &TChamberCustomForm::StageTypeClick);
  on(StageShape->Field, &QComboBox::currentIndexChanged, &TChamberCustomForm::PondShapeFieldChange);
  on(StageVoids, &QCheckBox::clicked, &TChamberCustomForm::StageVoidsClick);
  on(cbLargeUnits, &QCheckBox::clicked, &TChamberCustomForm::cbLargeUnitsClick);
  StoreTable->OnRowMoved = [this](int, int) { StoreTableGridRowMoved(); };
  resize(420, 620);
}

TChamberCustom& TChamberCustomForm::Element() const { return static_cast<TChamberCustom&>(*MyChamber); }

// checkedId gives -1 while no button is checked; that reads as surface area.
int TChamberCustomForm::Type() const { return std::max(0, StageType->checkedId()); }

void TChamberCustomForm::FormShow() {
  TChamberEditForm::FormShow();
  cbLargeUnits->setChecked(MyChamber->LargeUnits);
  StageType->button(static_cast<int>(Element().StageType))->setChecked(true);
  StageTypeClick();
  Renumber();
}

// Conversion is asked for when only the unit changes and the cells stay. A change of type passes
// false, because RefreshTable refills the column right after.
void TChamberCustomForm::TitleDataColumn(bool convert) {
  const TDataColumn& column = DataColumns[Type()];
  const char* unit = cbLargeUnits->isChecked() ? column.LargeUnit : column.SmallUnit;
  StoreTable->SetColumnUnit(ColData, std::string(column.Title) + " " + unit, convert);
}

// The unit is set first so that the refill happens under it. Cells typed but not yet written to
// the element are replaced by its stored stages.
void TChamberCustomForm::StageTypeClick() {
  TitleDataColumn(false);
  RefreshTable();
}

void TChamberCustomForm::RefreshTable() {
  TChamberCustom& element = Element();
  element.Prepare();
  StoreTable->ClearTable();
  bool someVoids = false;
  for (int row = 0; row < element.StageCount(); ++row) {
    const TChamberStage& stage = element.GetStage(row);
    const double data[] = {stage.Area, stage.IncStore, stage.CumStore};
    StoreTable->SetCellValue(ColElev, row, stage.Elev);
    StoreTable->SetCellValue(ColData, row, data[Type()]);
    StoreTable->SetCellValueOrBlank(ColPerim, row, stage.Perim);
    StoreTable->SetCellValue(ColVoids, row, stage.OpenSpace);
    someVoids = someVoids || stage.OpenSpace != 1;
  }
  const bool areas = Type() == 0;
  StageVoids->setEnabled(areas);
  StageVoids->setChecked(areas && someVoids);
  // setChecked sends no click, so the column width and the common voids field are brought in line
  // here.
  StageVoidsClick();
  StageShape->SetEnabled(areas);
  {
    // Blocked so that the handler runs just once, below, even when the index did not change.
    const QSignalBlocker quiet(StageShape->Field);
    StageShape->SetIndex(areas ? static_cast<int>(element.Shape) : -1);
  }
  PondShapeFieldChange();
  InterpArea->setEnabled(areas);
  // Starts ticked for an element without stages. For the storage types it is off, so WriteFields
  // stores false.
  InterpArea->setChecked(areas && (element.Recalc || element.StageCount() == 0));
  Renumber();
}

void TChamberCustomForm::PondShapeFieldChange() {
  const bool irregular = StageShape->isEnabled() && StageShape->GetIndex() == static_cast<int>(TPondShape::Irregular);
  StoreTable->SetColumnWidth(ColPerim, irregular ? DataColumnWidth : 0);
}

// With voids per stage the common field is set to 1 and locked. Unticking brings back the
// element's stored value, not what was typed before.
void TChamberCustomForm::StageVoidsClick() {
  const bool on = StageVoids->isChecked();
  StoreTable->SetColumnWidth(ColVoids, on ? DataColumnWidth : 0);
  if (on) Voids->SetValue(1);
  Voids->SetEnabled(!on);
  if (!on) Voids->SetValue(MyChamber->OpenSpace);
}

void TChamberCustomForm::cbLargeUnitsClick() { TitleDataColumn(true); }

void TChamberCustomForm::StoreTableGridRowMoved() { Renumber(); }

// The numbers are plain cell text below two fixed rows, so they have to be rewritten after rows
// are moved, deleted or refilled.
void TChamberCustomForm::Renumber() {
  for (int row = 0; row < StoreTable->DataRowCount(); ++row) StoreTable->Grid->SetCell(0, row + 2, IntToStr(row + 1));
}

void TChamberCustomForm::CheckColumn(int column, int rule) {
  TDynamicRealArray values;
  StoreTable->GetColumnValues(column, values, true);
  int row = 0;
  const std::string fault = CheckStageColumn(StoreTable->GetColumnTitle(column), values,
                                             static_cast<TStageColumnRule>(rule), row);
  if (!fault.empty()) throw EInputError(fault, StoreTable, row, column, FormHelpContext);
}

void TChamberCustomForm::WriteFields() {
  TChamberEditForm::WriteFields();
  TChamberCustom& element = Element();
  const int type = Type();
  const int shape = std::max(0, StageShape->GetIndex());
  // Empty rows go before the checks, and the rest are renumbered, so that the line in a message is
  // the one the user sees.
  StoreTable->DeleteEmptyRows();
  Renumber();
  CheckColumn(ColElev, scIncreasing);
  // By type: an area may be zero but not twice running; increments start at zero and have no later
  // zero; cumulative values start at zero and rise.
  const int dataRules[] = {scNoDoubleZero, scZeroFirstNoZero, scZeroFirstIncreasing};
  CheckColumn(ColData, dataRules[type]);
  const bool perimeters = StoreTable->IsColumnVisible(ColPerim);
  const bool voids = StoreTable->IsColumnVisible(ColVoids);
  if (type == 0 && perimeters) CheckColumn(ColPerim, scNoDoubleZero);
  if (type == 0 && voids) CheckColumn(ColVoids, scZeroFirst);
  TDynamicRealArray elevations, data, perims, openSpaces, none;
  StoreTable->GetColumnValues(ColElev, elevations, true);
  StoreTable->GetColumnValues(ColData, data, true);
  // Perimeters typed for an irregular shape are kept while another shape is tried.
  StoreTable->GetColumnValues(ColPerim, perims, true);
  if (voids) StoreTable->GetColumnValues(ColVoids, openSpaces, true);
  // Cumulative storage goes before incremental here, the reverse of type numbers 1 and 2. The two
  // quantities not edited are passed empty.
  element.SetStages(static_cast<TStageType>(type), static_cast<TPondShape>(shape), elevations, openSpaces,
                    perims, type == 0 ? data : none, type == 2 ? data : none, type == 1 ? data : none,
                    InterpArea->isChecked());
  element.Recalc = InterpArea->isChecked();
  element.Validated = false;
  element.Validate();
  // Stored last, so a fault raised above leaves the element's unit choice as it was.
  MyChamber->LargeUnits = cbLargeUnits->isChecked();
}
