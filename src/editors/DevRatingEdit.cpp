// The special rating table and pump dialogs.
#include "editors/DevRatingEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>

#include "editors/DevTables.h"
#include "editors/FieldValues.h"
#include "platform/qt/QtServices.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/Sutils.h"
#include "routing/DevPump.h"
#include "routing/DevSpecial.h"
#include "forms/AppException.h"
#include "forms/Input3.h"
#include "forms/Input6.h"
#include "forms/InputError.h"

// ---- Rating table base ----

TDevRatingEditForm::TDevRatingEditForm(TProject* project, const TStringList& routingChoices, TDevice* device,
                                       std::vector<std::string> columns, const char* folder)
    : TDevEditForm(project, routingChoices, device) {
  DTable = MakeDevTable(ClientArea, std::move(columns), 21);
  // The folder name is appended without a separator, so the DataFolder setting has to end in one
  // itself.
  DTable->FileFolder = Settings().DataFolder + folder + "/";
  LoadFileButton = new QPushButton(QStringLiteral("Load From File..."), ClientArea);
  connect(LoadFileButton, &QPushButton::clicked, this, [this] { RunHandler([this] { LoadFileButtonClick(); }); });
  // The table's own menu command needs only the follow-up step, while the button runs the load and
  // then that same step, so both routes end in the same state.
  connect(DTable->MenuLoadFromFile, &QAction::triggered, this, [this] { RunHandler([this] { TableLoaded(); }); });
}

void TDevRatingEditForm::LoadFileButtonClick() {
  DTable->LoadFromFile();
  TableLoaded();
}

void TDevRatingEditForm::ShowTable(const TDynamicRealArray& first, const TDynamicRealArray& second, bool locked) {
  ShowRows(DTable, first, second);
  SetLocked(locked);
}

// The lock covers the table and its description together; the form's other fields stay editable.
void TDevRatingEditForm::SetLocked(bool on) {
  FLocked = on;
  DTable->SetReadOnly(on);
  Desc->setEnabled(!on);
}

void TDevRatingEditForm::TableLoaded() {
  RenumberRows(DTable);
  // Without a file name the description and lock stay as they are. Otherwise the name loses its
  // folder and extension, so "Vortex.txt" gives the description "Vortex".
  if (!DTable->LastFileName.empty()) {
    Desc->SetText(std::filesystem::path(DTable->LastFileName).stem().string());
    SetLocked(DTable->LoadLocked);
  }
  // A read-only table with no rows could not be filled by hand, so the lock comes off and the
  // description is cleared with it.
  if (FLocked && DTable->UsedRowCount() == 0) {
    SetLocked(false);
    Desc->SetText({});
  }
}

// ---- Special & user-defined ----

TDevSpecEditForm::TDevSpecEditForm(TProject* project, const TStringList& routingChoices, TDevice* device)
    : TDevRatingEditForm(project, routingChoices, device, {"Line", "Head Head", "Q SpecFlow"}, "Outlets") {
  HelpContext = FormHelpContext;
  Invert->setToolTip(QStringLiteral("Invert elevation (use zero to enter elevations in table)"));
  FieldsLayout->addWidget(DTable);
  Extrapolate = AddCheck("&Extrapolate", "Extrapolate from table if required");
  HeadLoss = AddCheck("Set Head &Loss", "Specify head loss instead of head-only");
  FieldsLayout->addWidget(LoadFileButton);
  connect(HeadLoss, &QCheckBox::clicked, this, [this] { RunHandler([this] { SetColumnMode(); }); });
  // The meaning of column 1 depends on both the check box and the invert, so a change to either
  // one has to run SetColumnMode.
  OnTextChange(Invert, [this] { SetColumnMode(); });
}

// The cast is unchecked, so the form must be created with a TDevSpecial; any other device type
// would be undefined behaviour.
TDevSpecial& TDevSpecEditForm::Device() const { return static_cast<TDevSpecial&>(*MyDevice); }

void TDevSpecEditForm::SetColumnMode() {
  // The first word is the column title. Head loss wins without reading the invert; otherwise an
  // invert of 101.5 gives "Head Head" and an invert of 0 gives "Elev Elev".
  std::string wanted = "Loss Head";
  if (!HeadLoss->isChecked()) {
    double invert = 0;
    try {
      invert = Invert->GetValue();
    } catch (const std::exception&) {
      // While the invert does not read as a number, for instance half typed, the column keeps its
      // present heading.
      return;
    }
    wanted = invert != 0 ? "Head Head" : "Elev Elev";
  }
  // Comparing titles first avoids setting the unit again on each keystroke that leaves the mode
  // unchanged.
  if (DTable->GetColumnTitle(1) != FirstWord(wanted)) DTable->SetColumnUnit(1, wanted, true);
}

void TDevSpecEditForm::ShowFields() {
  TDevRatingEditForm::ShowFields();
  const TDevSpecial& device = Device();
  Extrapolate->setChecked(device.Extrapolate);
  HeadLoss->setChecked(device.HeadLoss);
  TDynamicRealArray heads, flows;
  for (int row = 0; row < device.StageCount(); ++row) {
    heads.push_back(device.GetStage(row).Head);
    flows.push_back(device.GetStage(row).Flow);
  }
  // Runs after the check box is set, since it reads it, and before the rows go in, so that they
  // are shown under the right heading.
  SetColumnMode();
  ShowTable(heads, flows, device.Locked);
}

void TDevSpecEditForm::WriteFields() {
  TDevRatingEditForm::WriteFields();
  TDevSpecial& device = Device();
  device.Extrapolate = Extrapolate->isChecked();
  device.HeadLoss = HeadLoss->isChecked();
  TDynamicRealArray heads, flows;
  ReadRows(DTable, true, heads, flows);
  const int count = static_cast<int>(heads.size());
  const std::string title = DTable->GetColumnTitle(1);
  // The error points at the row after the last one read: with a single row, count is 1 and the
  // cell marked is in the second line.
  if (count < 2) RaiseCellError("At least 2 " + title + " values required", DTable, count, 1);
  // Heads and losses are measured from zero, but with a zero invert and no head loss the column
  // holds elevations, which may start anywhere, such as 100.5.
  if ((device.Invert() != 0 || device.HeadLoss) && heads.front() != 0)
    RaiseCellError("First Head must be zero", DTable, 0, 1);
  for (int row = 1; row < count; ++row)
    if (!(heads[row] > heads[row - 1]))
      RaiseCellError(title + " must increase in line " + IntToStr(row + 1), DTable, row, 1);
  if (flows.front() != 0) RaiseCellError("First discharge must be zero", DTable, 0, 2);
  // The stages are replaced only after the table has passed all the checks above.
  device.SetStages(heads, flows);
  device.Locked = Locked();
}

// ---- Pump ----

TDevPumpEditForm::TDevPumpEditForm(TProject* project, const TStringList& routingChoices, TDevice* device)
    : TDevRatingEditForm(project, routingChoices, device, {"Line", "Flow PumpFlow", "Head PumpHead"}, "Pumps") {
  HelpContext = FormHelpContext;
  // The inherited Invert field doubles as the switch-on level, so the device's invert carries the
  // pump's on elevation.
  Invert->Caption->setText(QStringLiteral("O&n Elevation:"));
  Invert->setToolTip(QStringLiteral("Pump turns on above this WSE"));
  OffElev = AddSpin("O&ff Elevation:", "Elev", "Pump turns off below this WSE");
  MaxElev = AddSpin("Max. Elevation:", "Elev", "Pump turns OFF above this maximum WSE");
  PriGroup = AddCheck("Priority Group", "Run only highest pump in group");
  DischElev = AddSpin("Discharge &Elev:", "Elev", "Pump/pipe discharges to this elevation");
  DischLen = AddSpin("Disch. &Length:", "ReachLen0", "Length of discharge pipe (optional)");
  DischDiam = AddSpin("Disch. &Diam:", "Diam", "Diameter of discharge pipe");
  DischCoef = AddSpin("Hazen-Williams &Coef:", "Chw", "Friction coefficient");
  FieldsLayout->addWidget(new QLabel(QStringLiteral("Pump Rating Table"), ClientArea));
  FieldsLayout->addWidget(DTable);
  FieldsLayout->addWidget(LoadFileButton);
  AddNote("Maximum elevation and Priority Group are optional.  Leave blank for most applications!");
  OnTextChange(DischLen, [this] { DischLenFieldChange(); });
}

TDevPump& TDevPumpEditForm::Device() const { return static_cast<TDevPump&>(*MyDevice); }

void TDevPumpEditForm::ShowFields() {
  TDevRatingEditForm::ShowFields();
  const TDevPump& pump = Device();
  OffElev->SetValue(pump.OffElev);
  MaxElev->SetValueOrBlank(pump.MaxElev);
  PriGroup->setChecked(pump.PriGroup);
  // WriteFields tests this enabled state, so without a time-dependent procedure the stored off
  // elevation is neither checked nor changed.
  OffElev->SetEnabled(pump.IsTimeDependent());
  if (!OffElev->isEnabled())
    Warn("You must use a Dynamic routing\rprocedure to model pump switching.", 0, FormHelpContext);
  DischElev->SetValue(pump.DischElev);
  DischDiam->SetValueOrBlank(pump.DischDiam);
  // A coefficient that is zero or negative is shown as 130, which is then stored on writing if the
  // pipe has a length.
  DischCoef->SetValue(pump.DischCoef > 0 ? pump.DischCoef : 130);
  DischLen->SetValueOrBlank(pump.DischLen);
  // Called directly so that the diameter and coefficient match the length just shown, whether or
  // not filling the field counted as a change.
  DischLenFieldChange();
  TDynamicRealArray flows, heads;
  // Flow comes first here, the reverse of the special table, so flow is the column that must
  // increase.
  for (int row = 0; row < pump.StageCount(); ++row) {
    flows.push_back(pump.GetStage(row).Flow);
    heads.push_back(pump.GetStage(row).Head);
  }
  ShowTable(flows, heads, pump.Locked);
}

void TDevPumpEditForm::DischLenFieldChange() {
  double length = 0;
  try {
    length = DischLen->GetValueOrZero();
  } catch (const std::exception&) {
    // A length that does not read leaves both pipe fields enabled or disabled as they were.
    return;
  }
  DischDiam->SetEnabled(length > 0);
  DischCoef->SetEnabled(length > 0);
}

void TDevPumpEditForm::WriteFields() {
  TDevPump& pump = Device();
  // The on level is taken from the field because the device still holds its former invert at this
  // point; the base class writes its fields further down.
  const double on = KeptValue(*Invert, pump.Invert());
  if (OffElev->isEnabled()) {
    const double off = KeptValue(*OffElev, pump.OffElev);
    // The off level must lie strictly below the on level: 100 for both is refused.
    if (!(off < on)) RaiseInputError("On Elevation must be above Off", Invert);
    pump.OffElev = off;
  }
  const double max = KeptValueOrZero(*MaxElev, pump.MaxElev);
  // Zero, which a blank field also gives, means no maximum and skips the test. With an on level of
  // 100, a maximum of 100 is refused and 105 passes.
  if (max != 0 && !(max > on)) RaiseInputError("Maximum elevation must be above On", MaxElev);
  pump.MaxElev = max;
  TDevRatingEditForm::WriteFields();
  pump.PriGroup = PriGroup->isChecked();
  pump.DischElev = KeptValue(*DischElev, pump.DischElev);
  pump.DischLen = KeptValueOrZero(*DischLen, pump.DischLen);
  // With no pipe length the diameter and coefficient are disabled, and the device keeps its
  // previous values for them.
  if (DischDiam->isEnabled()) pump.DischDiam = KeptValue(*DischDiam, pump.DischDiam);
  if (DischCoef->isEnabled()) pump.DischCoef = KeptValue(*DischCoef, pump.DischCoef);
  TDynamicRealArray flows, heads;
  ReadRows(DTable, true, flows, heads);
  const int count = static_cast<int>(flows.size());
  // One row is enough for a pump; the loop below then has nothing to compare.
  if (count < 1) RaiseCellError("At least 1 discharge value required", DTable, 0, 1);
  for (int row = 1; row < count; ++row) {
    if (!(flows[row] > flows[row - 1]))
      RaiseCellError(DTable->GetColumnTitle(1) + " must increase in line " + IntToStr(row + 1), DTable, row, 1);
    if (!(heads[row] < heads[row - 1]))
      RaiseCellError(DTable->GetColumnTitle(2) + " must decrease in line " + IntToStr(row + 1), DTable, row, 2);
  }
  // The arguments are flows, then heads, opposite to the special device's SetStages; both arrays
  // have the same type, so the compiler would not catch a swap.
  pump.SetStages(flows, heads);
  pump.Locked = Locked();
}
