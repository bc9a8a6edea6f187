// Apply of the calculation settings dialog: each visible tab read, checked and stored in page
// order, then the project marked changed and recalculated; and Cancel's way back from an Apply
// refused half way.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <cmath>
#include <memory>

#include "editors/FieldValues.h"
#include "editors/UHPick.h"
#include "project/Project.h"
#include "project/ShellServices.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "shell/CalcSet.h"
#include "forms/Input2.h"
#include "forms/Input6.h"
#include "platform/qt/Attendance.h"

namespace {

constexpr int FinerRoutingHelp = 8025;
constexpr int FinerRoutingSuppressBit = 11;
constexpr int MostEffectiveSubIntervals = 3;
// Largest gap between a typed table increment and the multiple worked out for it that still counts
// as a match. ApplyReports then stores the typed value, not the multiple.
constexpr double TableIncTolerance = 0.1;  // s

// Throws with the field to blame. As no path returns, the code after a call can rely on the
// condition that was tested.
[[noreturn]] void Refuse(const std::string& text, TFocusTarget* field) {
  throw EInputError(text, field, -1, -1, 0);
}

}  // namespace

// The tabs store one after another, so a refusal part way leaves the values of earlier tabs in the
// project; AfterApply and reject deal with that. The order matters: ApplyReports checks the report
// span against the calculation span that ApplyTimeSpan has stored by then. A tab for which
// SetErrorTab gives false is passed over here; ApplyResize makes that test itself.
void TCalcSetForm::ApplyTabs() {
  TProject& project = *MyProject;
  if (SetErrorTab(General)) {
    project.RunoffMethod = static_cast<TRunoffMethod>(RunoffMethod->GetIndex());
    project.ReachMethod = static_cast<TReachMethod>(ReachMethod->GetIndex());
    project.PondMethod = static_cast<TPondMethod>(PondMethod->GetIndex());
  }
  if (SetErrorTab(SCSRain)) ApplyRainTab();
  if (SetErrorTab(TimeSpan)) ApplyTimeSpan();
  if (SetErrorTab(ReportSpan)) ApplyReports();
  if (SetErrorTab(UnitHydro)) {
    // Checked before the three stores, so a refusal leaves the stored unit hydrograph settings
    // untouched.
    if (UHPickFrame->UnitHydro() == nullptr) Refuse("Invalid Unit Hydrograph", UHPickFrame->UHframe);
    project.UH = UHPickFrame->GetUHName();
    project.LocalUH = LocalUH->isChecked();
    project.OldRunoff = OldRunoff->isChecked();
  }
  if (SetErrorTab(Advanced1)) ApplyAdvanced();
  if (SetErrorTab(RatRain)) ApplyRational();
  if (SetErrorTab(RiseFall)) {
    project.RatRise = KeptValue(*Rise, project.RatRise);
    project.RatFall = KeptValue(*Fall, project.RatFall);
    project.RatExtend = RatExtend->isChecked();
  }
  ApplyResize();
}

// Values are read and checked in locals and stored at the end, so a refusal leaves the project's
// span, step and sub-intervals as they were.
void TCalcSetForm::ApplyTimeSpan() {
  TProject& project = *MyProject;
  const double start = KeptValue(*SpanStart, project.TimeSpanStart);
  const double end = KeptValue(*SpanEnd, project.TimeSpanEnd);
  // The negated comparison also refuses a value that is not a number, besides an empty span such
  // as 5 to 5.
  if (!(start < end)) Refuse("Invalid Time Span", SpanStart);
  const double inc = KeptValue(*SpanInc, project.TimeInc);
  // A step of 0 gives no run at all, and a tiny one more points than memory holds.
  if (!(inc > 0)) Refuse("Time Increment must be greater than zero", SpanInc);
  try {
    // Called for its exception: the count is dropped, and the error text is thrown again with the
    // increment field attached to it.
    CountTimeSteps(start, end, inc);
  } catch (const Exception& error) {
    Refuse(error.Message, SpanInc);
  }
  // 0 stands for a disabled field and leaves project.SubIntervals alone; an enabled field gives at
  // least 1 or is refused.
  int32_t subIntervals = 0;
  if (SubIntervals->isEnabled()) {
    subIntervals = SubIntervals->GetRoundedValue();
    // With Dyn-Stor-Ind no node would ever be stepped: every routed flow would be 0.
    if (subIntervals < 1) Refuse("Finer Routing must be at least 1", SubIntervals);
  }
  project.TimeSpanStart = start;
  project.TimeSpanEnd = end;
  project.TimeInc = inc;
  if (subIntervals > 0) {
    project.SetSubIntervals(subIntervals);
    // This is advice after the value is stored: 3 passes silently, while 4 is stored and brings up
    // the message.
    if (subIntervals > MostEffectiveSubIntervals)
      ShowMessageDlg("Finer Routing >3 is often less effective than lower values", mtInformation, mbOK,
                     {}, mrOk, FinerRoutingSuppressBit, FinerRoutingHelp);
  }
}

void TCalcSetForm::ApplyReports() {
  TProject& project = *MyProject;
  // Both stay 0 while the graph span box is clear. The table span below copies them, so it is
  // other than 0 only when both boxes are ticked.
  double start = 0, end = 0;
  if (UseGraphSpan->isChecked()) {
    start = KeptValue(*ReportStart, project.GraphSpanStart);
    end = KeptValue(*ReportEnd, project.GraphSpanEnd);
    if (!(start < end)) Refuse("Invalid Report Span", ReportStart);
    if (start < project.TimeSpanStart) Refuse("Report Span cannot start before calculation span", ReportStart);
    if (end > project.TimeSpanEnd) Refuse("Report Span cannot end after calculation span", ReportEnd);
  }
  project.GraphSpanStart = start;
  project.GraphSpanEnd = end;
  project.GraphInc = 0;
  const bool tables = UseTableSpan->isEnabled() && UseTableSpan->isChecked();
  project.TableSpanStart = tables ? start : 0;
  project.TableSpanEnd = tables ? end : 0;
  double tableInc = 0;
  if (HydroTableInc->isEnabled()) {
    const double typed = KeptValue(*HydroTableInc, project.TableInc);
    // If the multiple comes out as 360 for a typed 400, the gap of 40 is over the tolerance and
    // the value is refused; a typed 360 gives no gap and is stored.
    const double multiple = RoundToMultiple(project.TimeInc, typed);
    if (std::fabs(multiple - typed) > TableIncTolerance) {
      // The field gets the multiple before the refusal, so the user can accept it by applying
      // again.
      HydroTableInc->SetValue(multiple);
      Refuse("Table Increment adjusted to multiple of main time increment", HydroTableInc);
    }
    tableInc = typed;
  }
  project.TableInc = tableInc;
  project.ElevSpanStart = 0;
  project.ElevSpanEnd = 0;
  project.ElevInc = ElevTableInc->isEnabled() ? KeptValue(*ElevTableInc, project.ElevInc) : 0;
  project.MaxGraph = FastPlots->isChecked() ? GraphPoints->GetRoundedValue() : 0;
  project.SetCatchBasinWidth(CBwidth->GetValueOrZero());
}

void TCalcSetForm::ApplyAdvanced() {
  TProject& project = *MyProject;
  project.SetMinTc(KeptValueOrZero(*MinTc, project.MinTc));
  if (IaSratio->isEnabled()) project.SetIaSRatio(KeptValue(*IaSratio, project.IaS));
  if (RainSmoothing->isEnabled()) project.SetRainSmoothing(static_cast<TSmoothing>(RainSmoothing->GetIndex()));
  // A disabled box stores false here, whatever its tick shows. The IaS, smoothing and net flow
  // settings differ: while their controls are disabled, the project keeps its old values.
  const auto checked = [](QAbstractButton* box) { return box->isEnabled() && box->isChecked(); };
  project.SetWeightedQ(checked(WeightedQ));
  project.SetSplitCN(checked(CalcImp));
  project.SetUIasPer(checked(UncImpAsPerv));
  project.SetShowImp(checked(ShowImp));
  project.SetShowImpCN(checked(ShowImpCN));
  project.SetRoundCN(RoundCN->isChecked());
  project.SetRoundTc(RoundTc->isChecked());
  if (CalcNetFlows->isEnabled()) project.SetNetFlows(CalcNetFlows->isChecked());
  project.SetInitialTW(InitialTW->isChecked());
}

void TCalcSetForm::ApplyRational() {
  TProject& project = *MyProject;
  const double duration = KeptValue(*Durat, project.RatDurat);
  const double intensity = KeptValue(*Inten, project.RatInten);
  const double factor = KeptValue(*FreqFactor, project.RatFreq);
  const std::string file = FIdf ? IDFfile->GetText() : std::string();
  const std::string event = FIdf ? IDFevent->GetText() : std::string();
  // The intensity of the same IDF event follows the duration at every run: what the field shows
  // was worked out from it, and storing it would change nothing but the file.
  const bool sameIdfEvent = !event.empty() && SameText(event, project.IDFevent) &&
                            SameText(file, project.IDFfile) && duration == project.RatDurat;
  // From this store on, project.RatDurat can no longer show whether the duration was changed, so
  // sameIdfEvent has to be worked out above. For the same event and file, a change from 600 to 900
  // makes it false and the shown intensity is stored. With FIdf null the event name is empty,
  // which makes it false too.
  project.RatDurat = duration;
  if (!sameIdfEvent) project.RatInten = intensity;
  // The stored factor is left alone only for the same event with the automatic box ticked; with
  // the box clear, the field's factor is stored even for the same event.
  if (!(sameIdfEvent && AutoFreqFactor->isChecked())) project.RatFreq = factor;
  project.RatFreqLookup = AutoFreqFactor->isChecked();
  project.IDFfile = file;
  project.IDFevent = event;
  ShellServices().MainWindow->RefreshEventSelector(&project, true);
}

void TCalcSetForm::ApplyResize() {
  TProject& project = *MyProject;
  if (!SetErrorTab(Resize)) {
    // A tab that is passed over still clears both directions, or flags from an earlier Apply would
    // stay set. The other sizing choices are kept.
    project.Sizing.Increase = false;
    project.Sizing.Decrease = false;
    return;
  }
  project.Sizing.PipeReaches = SizeReach->isChecked();
  project.Sizing.CatchBasinCulverts = SizeCB->isChecked();
  project.Sizing.PondCulverts = SizePond->isChecked();
  project.Sizing.SelectedOnly = SizeSelected->isChecked();
  project.Sizing.Increase = SizeUp->isChecked();
  project.Sizing.Decrease = SizeDown->isChecked();
  project.Sizing.UserFloodElev = SizeFlood->isChecked();
  project.SizeStep = SizeStep->GetValue();
  project.SizeMin = SizeMin->GetValue();
  // The limit follows the project's length unit: 10 where the factor is 1, and 3.048 where it is
  // 0.3048.
  project.SizeMax = 10 * project.LengthUnitInFeet();
  project.SizingMargin = 0;
}

// Runs the same first steps for both outcomes, because a refused Apply may already have stored
// some tabs and the project has to count as changed.
void TCalcSetForm::AfterApply(bool succeeded) {
  TProject& project = *MyProject;
  project.MessagesPending = true;
  project.Changed(false, true, true);
  if (succeeded) {
    if (AutoCalcOn()) project.AutoCalculate();
    else ShellServices().MainWindow->SetAutoCalc(true);
    if (FResize) project.CalculateAll(TNodeTypeSet().set(ntReach).set(ntPond));
    // The applied values become the new state to return to, so Cancel after a later refusal goes
    // back to this Apply and not to an earlier one.
    KeepProjectValues();
  } else {
    FRefusedApply = true;
  }
  RaiseWindow(this);
}

// A project value that an Apply method writes has to be kept here as well, or Cancel after a
// refusal would leave the new value in place. The old snapshot is cleared first, so that one set
// is held at a time.
void TCalcSetForm::KeepProjectValues() {
  TProject& p = *MyProject;
  FKept.Clear();
  FRefusedApply = false;
  FKept.Keep(p.RunoffMethod).Keep(p.ReachMethod).Keep(p.PondMethod);
  // The rain tab: the current event, P2, the event list and the note an import left.
  auto events = std::make_shared<TRainEvents>(&p);
  // The copy is shared with the lambda, which keeps it alive after this method returns. The lambda
  // holds the project by reference, so the project has to outlive its use.
  events->Assign(p.RainEvents);
  FKept.Keep([&p, events] { p.RainEvents.Assign(*events); })
      .Keep(p.RainEvents.Modified)
      .Keep(p.RainEvents.Note)
      .Keep(p.CurrentEvent())
      .Keep(p.P2)
      .Keep(p.Notes);
  FKept.Keep(p.TimeSpanStart).Keep(p.TimeSpanEnd).Keep(p.TimeInc).Keep(p.SubIntervals);
  FKept.Keep(p.GraphSpanStart).Keep(p.GraphSpanEnd).Keep(p.GraphInc);
  FKept.Keep(p.TableSpanStart).Keep(p.TableSpanEnd).Keep(p.TableInc);
  FKept.Keep(p.ElevSpanStart).Keep(p.ElevSpanEnd).Keep(p.ElevInc).Keep(p.MaxGraph).Keep(p.CBwidth);
  FKept.Keep(p.UH).Keep(p.LocalUH).Keep(p.OldRunoff);
  FKept.Keep(p.MinTc).Keep(p.IaS).Keep(p.RainSmoothing).Keep(p.WeightedQ).Keep(p.SplitCN);
  FKept.Keep(p.UIasPer).Keep(p.ShowImp).Keep(p.ShowImpCN).Keep(p.RoundCN).Keep(p.RoundTc);
  FKept.Keep(p.NetFlows).Keep(p.InitialTW);
  FKept.Keep(p.RatDurat).Keep(p.RatInten).Keep(p.RatFreq).Keep(p.RatFreqLookup);
  FKept.Keep(p.IDFfile).Keep(p.IDFevent).Keep(p.RatRise).Keep(p.RatFall).Keep(p.RatExtend);
  FKept.Keep(p.Sizing).Keep(p.SizeStep).Keep(p.SizeMin).Keep(p.SizeMax).Keep(p.SizingMargin);
}

// Puts the snapshot back only after a refused Apply. Cancel after a successful one undoes nothing,
// since KeepProjectValues has cleared the flag.
void TCalcSetForm::reject() {
  if (FRefusedApply) {
    TProject& project = *MyProject;
    FKept.Restore();
    FRefusedApply = false;
    // The project stays marked changed: a change of its own made elsewhere meanwhile (the land-use
    // settings this dialog opens) must not be taken for none.
    project.Changed(true, true, true);
    // ApplyRainTab and ApplyRational may have refreshed the selector from values that Restore has
    // just undone.
    ShellServices().MainWindow->RefreshEventSelector(&project, true);
    project.AutoCalculate();
  }
  TDialog2Form::reject();
}
