// Project calculation services: the run's time steps and routing-method checks, the current
// rainfall event with the cached storm and unit hydrograph, the calculation notes, whole-project
// calculation, report windows and undo/redo.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "project/CalcApart.h"
#include "project/ExchangeServices.h"
#include "project/Mesg.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/ShellServices.h"
#include "project/Sutils.h"
#include "project/UnitConversion.h"
#include "project/Utils.h"
#include "routing/StepScale.h"
#include "runoff/IDF.h"
#include "runoff/RainEvent.h"
#include "runoff/Storm.h"
#include "runoff/UH.h"

namespace {

constexpr int TimeSpanHelp = 9500;
constexpr int RoutingMethodsHelp = 9510;
constexpr int StormDepthHelp = 9560;
constexpr int NothingToUndoHelp = 3161;
constexpr std::size_t NoteTagLength = 11;  // "[13] Note: "
constexpr std::size_t UntaggedNoteLength = 99;

bool IsDynamic(TReachMethod method) {
  switch (method) {
    case TReachMethod::DynStorInd:
    case TReachMethod::SimRoute:
    case TReachMethod::DynMuskingumCunge:
    case TReachMethod::DynConvex: return true;
    case TReachMethod::StorInd:
    case TReachMethod::StorIndTrans:
    case TReachMethod::MuskingumCunge:
    case TReachMethod::Convex: return false;
  }
  return false;
}

// A note as posted (tag) or without its number and kind.
std::string Tagged(const std::string& note, bool tag) {
  if (tag) return note;
  return note.size() > NoteTagLength ? note.substr(NoteTagLength, UntaggedNoteLength)
                                     : std::string();
}

TStringList DataFileChoices(const TProject& project, const std::string& folder,
                            const std::string& extension, int flags, const std::string& current) {
  TObjectStringList files;
  ListDataFiles(files, folder + "*" + extension, flags);
  // A project never saved has no folder of its own; listing "" would list the working folder.
  if (!project.Path.empty()) ListDataFiles(files, project.Path + "*" + extension, flags);
  TStringList names;
  for (const TObjectString& file : files) names.push_back(file.Text);
  if (!current.empty()) names.push_back(current);
  return names;
}

// A storm of the project's own rainfall file, named as the project (as an import names it), is
// said by its curve; any other whole, though its name begin with the project's name: "Maple
// Ridge 3h storm" is no storm of the project "Maple Ridge".
std::string StormSaid(const TProject& project, const std::string& stormType, const std::string& description) {
  return stormType == project.Name ? project.StripProjectPrefix(description) : description;
}

}  // namespace

// ---- Time steps and routing methods ----

TRoutingMode RoutingModeOf(TPondMethod method) {
  switch (method) {
    case TPondMethod::SimRoute: return TRoutingMode::Simultaneous;
    case TPondMethod::DynStorInd: return TRoutingMode::Dynamic;
    case TPondMethod::StorInd: return TRoutingMode::Static;
  }
  return TRoutingMode::Static;
}

int32_t TProject::NumSteps() const { return CountTimeSteps(TimeSpanStart, TimeSpanEnd, TimeInc); }

int32_t CountTimeSteps(double start, double end, double dt) {
  if (!(dt > 0)) throw Exception("Invalid dt", TimeSpanHelp);
  // Halves round to even, as the rest of the program rounds.
  const double intervals = std::nearbyint((end - start) / dt);
  if (!(intervals >= 1)) throw Exception("Invalid time span or dt", TimeSpanHelp);
  // Every node holds several series of this many points: a typo in the span or the step must
  // not take all the memory (and the unsaved work with it).
  if (intervals > MaxTimeSteps - 1)
    throw Exception("Too many time steps (at most " + IntToStr(MaxTimeSteps) +
                        "): use a longer time increment or a shorter time span",
                    TimeSpanHelp);
  return static_cast<int32_t>(intervals) + 1;
}

bool TProject::IsDynamicPondRouting() const { return PondMethod != TPondMethod::StorInd; }
bool TProject::IsDynamicReachRouting() const { return IsDynamic(ReachMethod); }

bool TProject::CheckRoutingMethods() const {
  if (IsDynamicReachRouting() != IsDynamicPondRouting() ||
      IsReachRoutingSequential() != IsPondRoutingSequential())
    throw Exception("Incompatible routing methods", RoutingMethodsHelp);
  return IsDynamicPondRouting();
}

int32_t TProject::GetSubIntervals() const {
  return RoutingMode() == TRoutingMode::Dynamic ? SubIntervals : 1;
}

double TProject::TimeAtStep(double step) const {
  return step >= 0 ? TimeSpanStart + step * TimeInc : 0;
}

TCalcRunSetup TProject::PrepareCalculationRun() {
  TCalcRunSetup setup;
  setup.Steps = NumSteps();
  setup.Dynamic = CheckRoutingMethods();
  // The Rational intensity of an IDF event follows the storm duration.
  if (RunoffMethod == TRunoffMethod::Rational && !IDFevent.empty()) ApplyIdfDuration(RatDurat);
  setup.SubIntervals = GetSubIntervals();
  return setup;
}

// ---- Rainfall events ----
// With the Rational method the events are the IDF file's.

int TProject::EventCount() const {
  if (RunoffMethod == TRunoffMethod::Rational)
    return LoadIdfData(false) ? IdfCache->EventCount() : 0;
  return RainEvents.Count();
}

int TProject::RainEventCount() const {
  return RunoffMethod == TRunoffMethod::Rational ? 0 : RainEvents.Count();
}

std::string TProject::EventName(int index) const {
  if (index < 0 || index >= EventCount()) return {};
  if (RunoffMethod == TRunoffMethod::Rational) return IdfCache->EventName(index);
  return RainEvents.GetEvent(index)->Name;
}

int TProject::EventIndex(const std::string& name) const {
  for (int i = 0; i < EventCount(); ++i)
    if (SameText(EventName(i), name)) return i;
  return -1;
}

TStringList TProject::EventNames() const {
  TStringList names;
  for (int i = 0; i < EventCount(); ++i) names.push_back(EventName(i));
  return names;
}

TRainEvent* TProject::AddRainEvent() {
  TRainEvent* event = RainEvents.AddEvent();
  Changed(false, true, false);
  return event;
}

bool TProject::SelectEvent(const std::string& name, bool force, bool reload) {
  if (!force && SameText(name, CurrentEventName())) return true;
  const bool rational = RunoffMethod == TRunoffMethod::Rational;
  // An empty name unnames the current event even when a listed event has no name either.
  const int index = name.empty() ? -1 : EventIndex(name);
  if (index >= 0) {
    if (rational)
      IDFevent = name;
    else
      FCurrentEvent.Assign(RainEvents.GetEvent(index));
    ShellServices().MainWindow->RefreshEventSelector(this, reload);
    Changed(false, true, true);
    if (AutoCalcOn()) AutoCalculate();
    return true;
  }
  // No such event: the current one keeps its settings as an unnamed custom event.
  if (rational)
    IDFevent.clear();
  else
    FCurrentEvent.Name.clear();
  ShellServices().MainWindow->RefreshEventSelector(this, reload);
  Changed(false, true, false);
  if (AutoCalcOn()) RefreshResults(true);
  return false;
}

void TProject::DeselectEvent(const std::string& name) {
  if (SameText(RainEventName(), name)) SelectEvent({}, false, false);
}

void TProject::SetRainEventName(const std::string& name) {
  if (name == FCurrentEvent.Name) return;
  FCurrentEvent.Name = name;
  Changed(false, true, false);
}

std::string TProject::CurrentEventName() const {
  return RunoffMethod == TRunoffMethod::Rational ? IDFevent : RainEventName();
}

std::string TProject::RainEventName() const { return FCurrentEvent.Name; }
std::string TProject::StormType() const { return FCurrentEvent.StormType; }
std::string TProject::StormCurve() const { return FCurrentEvent.StormCurve; }
double TProject::StormDepth() const { return FCurrentEvent.StormDepth; }
TDurationMode TProject::StormDurationMode() const { return FCurrentEvent.DurationMode; }
int32_t TProject::BackToBackStorms() const { return FCurrentEvent.BackToBack; }
int32_t TProject::EventAMC() const { return FCurrentEvent.AMC; }

std::string TProject::StormDescription() const { return FCurrentEvent.StormDescription(); }

double TProject::StormDuration(bool useStorm) const {
  const double duration = FCurrentEvent.StormDuration;
  if (duration == 0 && useStorm) return StormCache ? StormCache->Duration : 0;
  return duration;
}

bool TProject::HasEventP2() const { return EventP2Depth() > 0; }

double TProject::EventP2Depth() const {
  return RunoffMethod == TRunoffMethod::Rational ? 0 : FCurrentEvent.P2Depth;
}

double TProject::RainfallDepth() const {
  return RunoffMethod == TRunoffMethod::Rational ? RatDurat * RatInten : StormDepth();
}

std::string TProject::StripProjectPrefix(const std::string& name) const {
  if (Name.empty() || name.compare(0, Name.size(), Name) != 0) return name;
  return Trim(name.substr(Name.size(), UntaggedNoteLength));
}

TStringList TProject::RainfallFileChoices(const std::string& current) const {
  return DataFileChoices(*this, GetRainfallFolder(), ".pxr",
                         Settings().AllStorms ? 0 : DataFileSkipHidden, current);
}

TStringList TProject::IdfFileChoices(const std::string& current) const {
  return DataFileChoices(*this, GetIDFFolder(), ".pxi", 0, current);
}

// ---- Cached data ----

double TProject::CumulativeRainfall(double t) {
  if (!StormCache) {
    const TRainEvent& event = FCurrentEvent;
    auto storm = std::make_unique<TStorm>(event.StormType, *this);
    storm->SelectCurve(event.StormCurve);
    if (event.StormDepth > 0) storm->Depth = event.StormDepth;
    if (event.StormDuration > 0) {
      storm->Duration = event.StormDuration;
      storm->SetDurationMode(event.DurationMode);
    }
    if (event.BackToBack != 1) storm->BackToBack = event.BackToBack;
    StormCache = std::move(storm);
  }
  if (!(StormCache->Depth > 0)) throw Exception("Storm depth is zero", StormDepthHelp);
  return StormCache->CumulativeDepth(t);
}

const TDynamicRealArray& TProject::CumulativeRainfallAt(const TDynamicRealArray& times) {
  // A handful of time lines: one a time of concentration in use, as the unit hydrograph keeps.
  constexpr std::size_t KeptLines = 8;
  const auto sameTimes = [&times](const TRainfallSamples& samples) {
    return samples.Times.size() == times.size() &&
           std::memcmp(samples.Times.data(), times.data(), times.size() * sizeof(double)) == 0;
  };
  const auto kept = std::find_if(FRainfallSamples.begin(), FRainfallSamples.end(), sameTimes);
  if (kept != FRainfallSamples.end()) {
    FRainfallSamples.splice(FRainfallSamples.begin(), FRainfallSamples, kept);
    return FRainfallSamples.front().Depths;
  }
  TRainfallSamples samples;
  samples.Depths.reserve(times.size());
  for (double t : times) samples.Depths.push_back(CumulativeRainfall(t));
  samples.Times = times;
  if (FRainfallSamples.size() >= KeptLines) FRainfallSamples.pop_back();
  FRainfallSamples.push_front(std::move(samples));
  return FRainfallSamples.front().Depths;
}

bool TProject::LoadIdfData(bool raise) const {
  if (IdfCache) return true;
  try {
    IdfCache = std::make_unique<TIDFdata>(IDFfile, *this);
  } catch (const Exception&) {
    if (raise) throw;
    return false;
  }
  return true;
}

double TProject::IdfMaxDuration() const {
  return LoadIdfData(false) ? IdfCache->MaxDuration() : 0;
}

void TProject::ApplyIdfDuration(double duration) {
  LoadIdfData(true);
  if (RatFreqLookup) RatFreq = IdfCache->EventFactor(IDFevent);
  RatInten = IdfCache->Intensity(IDFevent, duration);
}

TUnitHydro& TProject::DefaultUnitHydro() {
  if (!DefaultUHCache) DefaultUHCache = std::make_unique<TUnitHydro>(UH, *this);
  return *DefaultUHCache;
}

double TProject::DefaultUHSCurve(double x) { return DefaultUnitHydro().SCurve(x); }

double TProject::DefaultUHBaseRatio() { return DefaultUnitHydro().BaseRatio; }

// ---- Calculation notes ----

std::string TProject::TimeSpanNote(bool tag) const {
  std::string note = "[13] Note: Time span=" + FormatWithUnit("RealTime", false, TimeSpanStart) +
                     "-" + FormatWithUnit("RealTime", true, TimeSpanEnd) +
                     ", dt=" + FormatWithUnit("TimeInc", true, TimeInc) + ", " +
                     IntToStr(NumSteps()) + " points";
  if (GetSubIntervals() > 1) note += " x " + IntToStr(GetSubIntervals());
  return Tagged(note, tag);
}

std::string TProject::StepSpanWarning() const {
  // A storm drawn by fewer points than this has its peak and its volume set by the step: steps
  // of several hours on a day's span moved peaks by a quarter to two thirds.
  constexpr double StepsPerSpan = 20;
  const double span = TimeSpanEnd - TimeSpanStart;
  if (!(TimeInc > 0) || !(span > 0) || span >= StepsPerSpan * TimeInc) return {};
  return "[71] Warning: dt=" + FormatWithUnit("TimeInc", true, TimeInc) + " is " +
         FloatToStrF(TimeInc / span * 100, 0) + "% of the time span (" +
         AdvisedStepText(*this, AdvisedStep(*this, span, StepsPerSpan, TimeInc)) +
         " or less advised)";
}

std::string TProject::RunoffMethodNote(bool tag, const std::string& uhName) const {
  std::string note = "[16] Note: Runoff by " + RunoffMethodToStr(RunoffMethod) + " method";
  if (RunoffMethod == TRunoffMethod::Rational) {
    note += ", Rise/Fall=" + FormatWithUnit("RatRate", false, RatRise) + "/" +
            FormatWithUnit("RatRate", true, RatFall);
    return Tagged(note, tag);
  }
  if (RunoffMethod == TRunoffMethod::ScsTr20)
    note += ", UH=" + StripProjectPrefix(uhName.empty() ? UH : uhName);
  if (SplitCN)
    note += std::string(", Split Pervious/Imperv.") + (UIasPer ? " UI as Pervious" : "");
  else if (WeightedQ)
    note += ", Weighted-Q";
  else
    note += ", Weighted-CN";
  return Tagged(note, tag);
}

std::string TProject::RainfallNote(bool tag) {
  if (RunoffMethod == TRunoffMethod::Rational) {
    std::string note = "[18] Note: ";
    note += IDFevent.empty() ? std::string("Rainfall  ") : IDFfile + " " + IDFevent + "  ";
    note += "Duration=" + FormatWithUnit("RatDurat", true, RatDurat) +
            ",  Inten=" + FormatWithUnit("RatInten", true, RatInten);
    if (RatFreq != 1) note += ",  Cf=" + FormatWithUnit("RatFreq", false, RatFreq);
    return Tagged(note, tag);
  }
  try {
    CumulativeRainfall(0);  // builds the storm
    const TStorm& storm = *StormCache;
    const TRainEvent& event = FCurrentEvent;
    std::string note = "[19] Note: " + StormSaid(*this, event.StormType, event.StormDescription());
    if (event.StormDuration > 0 && event.StormDuration != storm.CurveDuration())
      note += " " + DurationModeToPhrase(event.DurationMode) + " " +
              FormatWithUnit("StormDurat", true, event.StormDuration);
    note += "  ";
    if (!event.Name.empty() && event.Name != event.StormCurve) note += event.Name + " ";
    note += "Rainfall=" + FormatWithUnit("RainDepth", true, storm.Depth);
    if (storm.BackToBack > 1) note += " x " + IntToStr(storm.BackToBack);
    if (event.AMC != 2) note += ", AMC=" + IntToStr(event.AMC);
    if (IaS != 0.2) note += ", Ia/S=" + FormatWithUnit("Ia/S", true, IaS);
    if (RainSmoothing != TSmoothing::Auto)
      note += std::string(", Smoothing=") + (RainSmoothing == TSmoothing::On ? "On" : "Off");
    if (HasEventP2()) note += ", P2=" + FormatWithUnit("RainDepth", true, event.P2Depth);
    return Tagged(note, tag);
  } catch (const std::exception& error) {
    return Tagged(std::string("[19] Note: ") + error.what(), tag);
  }
}

std::string TProject::StormRescaleHint(bool tag) const {
  if (!StormCache || StormCache->DurationMode != TDurationMode::Scale) return {};
  const double curveDuration = StormCache->CurveDuration();
  if (!(curveDuration > 0) || curveDuration == StormDuration(false)) return {};
  return Tagged("[35] Hint: " + StormSaid(*this, StormType(), StormDescription()) +
                    " storm should not be rescaled (use trim instead)",
                tag);
}

std::string TProject::ReachRoutingNote(bool tag) const {
  return Tagged("[22] Note: Reach routing by " + ReachMethodToStr(ReachMethod) + " method", tag);
}

std::string TProject::PondRoutingNote(bool tag) const {
  std::string note = "[25] Note: Pond routing by " + PondMethodToStr(PondMethod) + " method";
  if (NetFlows && PondMethod == TPondMethod::SimRoute) note += " w/Net Flows";
  return Tagged(note, tag);
}

void TProject::PostCalcNotes() {
  // The notes' quantities follow the report units as the window shows them again.
  const TMesgQuantitiesScope quantities;
  const auto post = [this](const std::string& note) {
    if (!note.empty()) ShowCalcMessage(note, this, nullptr, "Current", false);
  };
  post(TimeSpanNote(true));
  post(StepSpanWarning());
  post(RunoffMethodNote(true));
  post(RainfallNote(true));
  post(StormRescaleHint(true));
  post(ReachRoutingNote(true));
  post(PondRoutingNote(true));
}

// ---- Calculation and report windows ----

bool TProject::CalculateAll(TNodeTypeSet types) {
  // A failed calculation may close windows but never frees nodes; walk a copy all the same.
  std::vector<TNode*> nodes;
  nodes.reserve(static_cast<std::size_t>(Nodes.Count()));
  for (TNode* node : Nodes)
    if (types.none() || types.test(node->Type)) nodes.push_back(node);
  return EnsureEachCalculated(nodes);
}

bool TProject::AutoCalculate() {
  MessagesPending = true;
  if (AutoCalcOn() && !ReportWindows.empty() && !CalculateAll()) return false;
  if (!AutoCalcOn()) return true;
  // The nodes whose reports are open, each with what it needs upstream.
  std::vector<TNode*> nodes;
  for (TNode* node : Nodes)
    if (node->ReportCount() > 0) nodes.push_back(node);
  return EnsureEachCalculated(nodes);
}

TReportWindow* TProject::OpenProjectReport() {
  if (!ReportWindows.empty() && !Settings().MultiWindow) {
    ReportWindows.back()->Restore();
    return ReportWindows.back();
  }
  if (!CalculateAll()) return nullptr;
  TReportWindow* window = ShellServices().MainWindow->CreateReport(this, nullptr);
  if (!window) return nullptr;
  AddReportWindow(window);
  window->UpdateReport();
  window->Show();
  return window;
}

int TProject::ReportWindowCount() const {
  int count = static_cast<int>(ReportWindows.size());
  for (const TNode* node : Nodes) count += node->ReportCount();
  return count;
}

void TProject::MinimizeReports() {
  ForEachReportNewestFirst(ReportWindows, &TReportWindow::Minimize);
  for (TNode* node : Nodes) node->MinimizeReports();
}

void TProject::RestoreReports() {
  ForEachReportNewestFirst(ReportWindows, &TReportWindow::Restore);
  for (TNode* node : Nodes) node->RestoreReports();
  if (DrawingLinkActive && ImportItems.test(imHotTrack) &&
      !CadActivateDrawing(ResolveFileName(ImportAreas, {})))
    DrawingLinkActive = false;
}

void TProject::SetCalcEvents(bool on) {
  if (CalcEvents == on) return;
  if (on) ClearSizingOptions();
  for (TNode* node : Nodes) node->SetReportCalcEvents(on);
  CalcEvents = on;
  // A scan starts its own list, which every event it calculates then adds to.
  if (on) ShowCalcMessage({}, this, nullptr, "Current", false);
}

// ---- Undo and redo ----

void TProject::UndoRedo(bool redo) {
  const bool someSelected = SelectedCount(false) > 0;
  for (int i = 0; i < UndoList.Count(); ++i) {
    TUndoItem* item = UndoList.GetItem(i);
    if (item->IsRedo != redo) continue;
    if (someSelected) {
      const TNode* node = FindNode(item->NodeNumber);
      if (!node || !node->Selected) continue;
    }
    item->Execute();
    AutoCalculate();
    return;
  }
  throw EUndoWarning(std::string("Nothing to ") + (redo ? "redo" : "undo") +
                         (someSelected ? " for selected node(s)" : " for any node"),
                     NothingToUndoHelp);
}
