// The link editor's Apply: each visible tab read, checked and written into the link in order.
#include <QCheckBox>
#include <QRadioButton>

#include "editors/FieldValues.h"
#include "editors/HydroFrame.h"
#include "editors/LinkEdit.h"
#include "project/Sutils.h"
#include "runoff/ExtData.h"
#include "runoff/Link.h"
#include "forms/Input2.h"
#include "forms/Input6.h"
#include "forms/InputError.h"

void TLinkEditForm::ApplyTabs() {
  TLink& link = *MyLink;
  if (SetErrorTab(General) && LinkTypeIndex() == 0) link.SetInternalType();
  if (SetErrorTab(ManualTab)) {
    THydros tables;
    ManFlow->ReadTables(tables);
    link.SetManualHydrographs(tables);
  }
  if (SetErrorTab(FileTab)) {
    if (!LoadedFile) RaiseInputError("Invalid import file", ImportFile);
    const std::string file = ImportFile->GetText();
    std::string hydro = ImportHydro->GetText();
    // The choice the tab made for the link's own file keeps the stored name (an empty one means
    // the file's first hydrograph).
    if (SameText(file, link.File) && hydro == FShownHydro) hydro = link.FileHydro;
    link.SetFileSource(file, hydro);
    // The same name may stand for a file rewritten since: the results are worked out again.
    if (FFileChosen) link.Changed(false, true, true);
    FFileChosen = false;
    FShownHydro = ImportHydro->GetText();
  }
  if (SetErrorTab(AdvancedTab)) ApplyAdvanced();
  if (SetErrorTab(ElevTab1)) ApplyElevation();
  if (SetErrorTab(ElevTab2)) {
    THydros tables;
    ManElev->ReadTables(tables);
    link.SetElevationTables(tables);
  }
}

void TLinkEditForm::ApplyAdvanced() {
  TLink& link = *MyLink;
  // Every value read and checked before any is set: a refusal leaves the link as it was.
  const double threshold = KeptValueOrZero(*Threshold, link.Threshold);
  const double limit = KeptValueOrZero(*FlowLimit, link.FlowLimit);
  const double discharge = KeptValue(*DischMult, link.DischMult);
  const double area = AreaShareValue(*AreaMult, link.AreaMult);
  const double time = TimeMult->isEnabled() ? KeptValue(*TimeMult, link.TimeMult) : 1;
  const double lag = KeptValueOrZero(*TimeLag, link.TimeLag);
  const double start = KeptValueOrZero(*TimeStart, link.TimeStart);
  const double end = KeptValueOrZero(*TimeEnd, link.TimeEnd);
  if (end != 0 && !(end > start)) RaiseInputError("End time cannot be less than start time", TimeEnd);
  const double slice = KeptValueOrZero(*SliceVolume, link.SliceVol);
  link.SetThreshold(threshold);
  link.SetFlowLimit(limit);
  link.SetDischargeMultiplier(discharge);
  link.SetAreaMult(area);
  link.SetTimeMultiplier(time);
  link.SetTimeLag(lag);
  link.SetTimeStart(start);
  link.SetTimeEnd(end);
  link.SetSliceVolume(slice);
  // A link with nothing of its own keeps its flag while the box shows what it was offered, so
  // confirming an untouched link adds nothing to the file.
  if (link.IsDescribed() || cbLargeUnits->isChecked() != FShownLargeUnits)
    link.SetLargeAreas(cbLargeUnits->isChecked());
}

void TLinkEditForm::ApplyElevation() {
  TLink& link = *MyLink;
  // TLink::SetTide takes the cycle first and the high tide last.
  if (NoElev->isChecked()) {
    link.SetTide(0, 0, 0, 0);
  } else if (FixedElev->isChecked()) {
    link.SetTide(0, 0, 0, KeptValue(*TideMax, link.TideMax));
  } else if (TidalElev->isChecked()) {
    const double high = KeptValue(*TideMax, link.TideMax);
    const double low = KeptValue(*TideMin, link.TideMin);
    if (!(low < high)) RaiseInputError("High tide must be greater than low tide", TideMax);
    const double start = KeptValueOrZero(*TideStart, link.TideStart);
    const double cycle = KeptValueOrZero(*TideCycle, link.TideCycle);
    if (!(cycle > 0)) RaiseInputError("Tide cycle must be greater than zero", TideCycle);
    link.SetTide(cycle, start, low, high);
  }
}
