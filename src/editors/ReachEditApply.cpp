// The reach editor's tables and its Apply: each visible tab checked and written into the reach in
// order.
#include <QCheckBox>

#include <algorithm>

#include "editors/FieldValues.h"
#include "editors/Mannings.h"
#include "editors/PipeShape.h"
#include "editors/ReachEdit.h"
#include "platform/MessageDialog.h"
#include "project/Utils.h"
#include "routing/Reach.h"
#include "forms/Input2.h"
#include "forms/Input3.h"
#include "forms/Input6.h"
#include "forms/InputError.h"

namespace {

constexpr int FinerRoutingHelpContext = 8025;
constexpr int FinerRoutingSuppressBit = 11;

[[noreturn]] void RaiseCellError(const std::string& message, TInput3Frame* table, int row, int column) {
  throw EInputError(message, table, row, column, 0);
}

// A stage column: at least two rows, the first 0, then strictly rising.
void CheckStageColumn(TInput3Frame* table, int column, const TDynamicRealArray& values) {
  const std::string title = table->GetColumnTitle(column);
  const int count = static_cast<int>(values.size());
  if (count < 2) RaiseCellError("At least two " + title + " rows required", table, count, column);
  if (values[0] != 0) RaiseCellError("First " + title + " must be zero", table, 0, column);
  for (int row = 1; row < count; ++row)
    if (!(values[row] > values[row - 1]))
      RaiseCellError(title + " must increase in line " + std::to_string(row + 1), table, row, column);
}

}  // namespace

void TReachEditForm::ReadStages(bool validate, TDynamicRealArray& depths, TDynamicRealArray& areas,
                                TDynamicRealArray& third) {
  if (validate) StageTable->DeleteEmptyRows();
  StageTable->GetColumnValues(1, depths, false);
  StageTable->GetColumnValues(2, areas, false);
  StageTable->GetColumnValues(3, third, false);
  if (!validate) return;
  CheckStageColumn(StageTable, 1, depths);
  CheckStageColumn(StageTable, 2, areas);
  CheckStageColumn(StageTable, 3, third);
}

void TReachEditForm::ReadSegments(bool validate, TDynamicRealArray& stations,
                                  TDynamicRealArray& elevations, TDynamicStringArray& descriptions,
                                  TDynamicRealArray& nValues) {
  constexpr int offsetColumn = 1, elevColumn = 2, nColumn = 3, descColumn = 4;
  if (validate) SegTable->DeleteEmptyRows();
  SegTable->GetColumnValues(offsetColumn, stations, false);
  SegTable->GetColumnValues(elevColumn, elevations, false);
  // The n and description columns are read even while "Constant Manning's" hides them: a hidden
  // column still holds the roughness the reach has stored for the day the mode changes back.
  SegTable->GetColumnValues(nColumn, nValues, true);
  SegTable->GetColumnStrings(descColumn, descriptions);
  nValues.resize(stations.size());
  descriptions.resize(stations.size());
  // The first row shows a placeholder, never used by the calculation: the stored record stays.
  if (!stations.empty()) {
    const TMannings first = MyReach->SegmentCount() > 0 ? MyReach->GetSegment(0).Mannings : TMannings{};
    nValues[0] = first.N;
    descriptions[0] = first.Desc;
  }
  if (!validate) return;
  const int count = static_cast<int>(stations.size());
  if (count < 3) RaiseCellError("At least three rows required", SegTable, count, offsetColumn);
  const double bank = elevations[0];
  if (elevations[count - 1] != bank)
    RaiseCellError("First and last elevations must match", SegTable, count - 1, elevColumn);
  for (int row = 1; row < count - 1; ++row)
    if (!(elevations[row] < bank))
      RaiseCellError("Bottom elevation cannot exceed banks", SegTable, row, elevColumn);
  for (int row = 1; row < count; ++row)
    if (!(stations[row] > stations[row - 1]))
      RaiseCellError("Distance must increase in each row", SegTable, row, offsetColumn);
}

void TReachEditForm::ApplyTabs() {
  if (ReachKind() == rkNone) MyReach->ClearGeometry();
  ApplySection();
  if (SetErrorTab(Profile)) ApplyProfile();
  if (SetErrorTab(Advanced)) ApplyAdvanced();
  if (SetErrorTab(Routing)) ApplyRouting();
}

void TReachEditForm::ApplySection() {
  TReach& reach = *MyReach;
  if (SetErrorTab(PipeSect)) {
    const TPipeShape shape = Pipe->GetPipe();
    // The frame shows lengths rounded: a record left as loaded keeps the stored one.
    reach.SetPipeShape(reach.IsPipe() && shape == FLoadedPipe ? reach.Shape : shape);
  }
  if (SetErrorTab(TrapSect))
    reach.SetTrapezoid(KeptValue(*BotWidth, reach.BotWidth), KeptValue(*ChanDepth, reach.Depth),
                       KeptValue(*ZLeft, reach.SideZLeft), KeptValue(*ZRight, reach.SideZRight));
  if (SetErrorTab(ParabSect))
    reach.SetParabolic(KeptValue(*ParabWidth, reach.TopWidth), KeptValue(*ParabDepth, reach.Depth));
  if (SetErrorTab(StageData)) {
    TDynamicRealArray depths, areas, third;
    ReadStages(true, depths, areas, third);
    if (ReachKind() == rkStageDischarge)
      reach.SetStageDischTable(depths, areas, third);
    else
      reach.SetStageAreaPerimTable(depths, areas, third);
    reach.SetInterpMode(static_cast<TInterpMode>(std::max(0, InterpMode->GetIndex())));
  }
  if (SetErrorTab(SegData)) {
    TDynamicRealArray stations, elevations, nValues;
    TDynamicStringArray descriptions;
    ReadSegments(true, stations, elevations, descriptions, nValues);
    reach.SetCrossSection(stations, elevations, descriptions, nValues);
    reach.SetManMode(static_cast<TManningMode>(std::max(0, cbManMode->GetIndex())));
  }
}

void TReachEditForm::ApplyProfile() {
  TReach& reach = *MyReach;
  const double length = KeptValue(*Length, reach.Length);
  // A disabled roughness belongs to the table (or to no roughness at all): the stored record
  // stays for the day the reach uses it again.
  if (Mannings->isEnabled())
    reach.SetMannings({KeptValue(*Mannings, reach.Mannings.N), Mannings->Desc()});
  const double inlet = KeptValue(*InletInvert, reach.InletInvert);
  const double outlet = KeptValue(*OutletInvert, reach.OutletInvert);
  if (ReachKind() != rkStageDischarge && !(outlet < inlet))
    RaiseInputError("Inlet must be higher than outlet", InletInvert);
  reach.SetLength(length);
  reach.SetInletInvert(inlet);
  reach.SetOutletInvert(outlet);
}

void TReachEditForm::ApplyAdvanced() {
  TReach& reach = *MyReach;
  const double stored = reach.BaseFlow;
  const double base = KeptValueOrZero(*BaseFlow, stored > 0 ? stored : 0);
  const double loss = KeptValueOrZero(*InflowLoss, stored < 0 ? -stored : 0);
  reach.SetBaseFlow(base - loss);
  if (SubIntervals->isEnabled()) {
    const int32_t subIntervals = SubIntervals->GetRoundedValue();
    reach.SetSubIntervals(subIntervals);
    if (subIntervals > 3)
      ShowMessageDlg("Finer Routing >3 is often less effective than lower values", mtInformation, mbOK, {},
                     mrOk, FinerRoutingSuppressBit, FinerRoutingHelpContext);
  }
  reach.SetDischMult(KeptValue(*DischMult, reach.DischMult));
  reach.SetFloodDepth(KeptValueOrZero(*FloodDepth, reach.FloodDepth));
  if (ElevIntervals->isEnabled()) reach.SetElevIntervals(ElevIntervals->GetRoundedValue());
  reach.SetOverflow(cbDivertOverflow->isChecked());
}

void TReachEditForm::ApplyRouting() {
  TReach& reach = *MyReach;
  if (RefFlow->isEnabled()) reach.SetRefFlow(KeptValueOrZero(*RefFlow, reach.RefFlow));
  if (FixedM->isEnabled()) reach.SetMFactor(KeptValueOrZero(*FixedM, reach.mFactor));
  if (FixedC->isEnabled()) reach.SetCValue(KeptValueOrZero(*FixedC, reach.Cvalue));
  if (SubReaches->isEnabled())
    reach.SetSubReaches(SubReaches->GetText().empty() ? 0 : SubReaches->GetRoundedValue());
}
