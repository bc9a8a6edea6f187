// The project container: construction and defaults, change notification, the setters with their
// interlocks, the price list, pollutants and land uses, and the report-window list.
#include "project/Project.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "project/DiagDisp.h"
#include "project/Futils.h"
#include "project/ImageUtils.h"
#include "project/Mesg.h"
#include "project/Settings.h"
#include "project/ShellServices.h"
#include "project/ShowFailure.h"
#include "project/Sutils.h"
#include "runoff/IDF.h"
#include "runoff/Storm.h"
#include "runoff/Subcat.h"
#include "runoff/UH.h"

// ---- Construction ----

TProject::TProject(TPaintBox* paintBox, TCanvas* canvas)
    : InputUnits(std::make_unique<TUnits>(this, TUnitsUse::Input)),
      ReportUnits(std::make_unique<TUnits>(this, TUnitsUse::Reports)) {
  // Without a paint box Display stays null, which is why SetDefaults and Changed test it before
  // use.
  if (paintBox) Display = std::make_unique<TDiagDisp>(canvas, paintBox);
  SetDefaults();
  Name.clear();
}

TProject::~TProject() {
  // A project freed without closing (a temporary one of an import, or at exit) must not stay the
  // message list's project. Its lines go before the nodes: left among the nodes' freed room, they
  // would split it into thousands of pieces, each handed back to the system on its own.
  ClearProjectMessages(this);
  // Windows of the whole project would otherwise outlive it and paint from a freed project; they
  // go before the nodes, or each node leaving would rebuild them from the ones still left.
  CloseReports();
  // Nodes detach themselves through this project while they are freed, so they go before the
  // rest of it.
  Nodes.Clear();
  ForgetMesgIdentity(this);
}

// Puts the project back to an empty, unmodified state. Fields are assigned directly instead of
// through the setters, so no interlock or change notification runs while the state is half reset.
// A new field with a setting of its own needs a line here, or it keeps the previous project's
// value.
void TProject::SetDefaults() {
  UndoList.Clear();
  Nodes.Clear();
  const std::string unitsFile = Settings().UnitsFile;
  // Any units file name containing "metric" in any case selects Metric; every other name, an empty
  // one included, selects English. The calculation and reading units start out the same as the
  // file units.
  FileUnits = LowerCase(unitsFile).find("metric") != std::string::npos ? TUnitsSystem::Metric
                                                                        : TUnitsSystem::English;
  CalcSystem = FileUnits;
  CalcUnits = FileUnits;
  ReadingUnits = FileUnits;
  InputUnits->SetName(unitsFile);
  ReportUnits->SetName(unitsFile);

  ReadOnly = false;
  LargeAreas = true;
  GridSnap = GridShow = false;
  ImportAreas.clear();
  ImportTc.clear();
  DefaultCover.clear();
  DefaultHSG.clear();
  ImportEngine.clear();
  LayerSet.clear();
  ImportItems.reset();
  DrawingLinkActive = DrawingLayersShown = false;
  NodeDiam = 1;
  GridSize = 1;
  P2 = 0;
  CBwidth = 0;
  IaS = DefaultIaS = 0.2;
  RainSmoothing = TSmoothing::Auto;
  MinTc = 0;
  LoadingRain = 0;
  LoadingFactor = 1.0;
  LoadingMode = TPollutantMode::Project;
  NameHeight = 25;
  HatchScale = 100;
  BGFile.clear();
  RevDate.clear();
  BGShow = BGPrint = BGFrame = false;
  NetFlows = LandUse = Loading = LookupCN = WeightedQ = SplitCN = false;
  ShowImp = true;
  ShowImpCN = UIasPer = false;
  RoundCN = RoundTc = true;
  InitialTW = BGole = BackgroundFailed = false;
  BackgroundImage.reset();
  BGArea = {0, 0, 10, 10};
  Currency = "$";
  SubIntervals = 1;
  LastNumber.clear();
  Export.reset();
  Notes.clear();
  CalcEventsRunning = false;
  Prices.clear();
  ShowCosts = false;
  LandUses.Clear();
  LandUseSummary.Clear();
  CNlookup = "CN020.txt";
  GroundOverride.clear();
  GroundCoverKeys.clear();
  GroundCoverEntries.clear();
  GroundCoverTable.clear();
  KvLookup.Clear();
  SFRCLookup.Clear();
  Pollutants.clear();
  ReportRefreshRequested = false;
  FlowPullers.clear();
  UnitsWarned = false;
  View = {0, 0, 10, 10};
  TimeSpanStart = DefaultTimeSpanStart;
  TimeSpanEnd = DefaultTimeSpanEnd;
  TimeInc = DefaultTimeInc;
  GraphSpanStart = GraphSpanEnd = GraphInc = 0;
  TableSpanStart = TableSpanEnd = TableInc = 0;
  ElevSpanStart = ElevSpanEnd = ElevInc = 0;
  RunoffMethod = TRunoffMethod::ScsTr20;
  ReachMethod = TReachMethod::StorIndTrans;
  PondMethod = TPondMethod::StorInd;
  UH = "SCS";
  RatDurat = RatInten = 0;
  RatRise = RatFall = RatFreq = 1.0;
  RatExtend = RatFreqLookup = false;
  MaxGraph = 100;
  IDFfile.clear();
  IDFevent.clear();
  Sources.clear();
  UnitLines.clear();
  FCurrentEvent.Clear();
  RainEvents.Clear(false);
  RainEvents.SetSorting(TEventSort::Name);
  RainEvents.Modified = false;
  MessagesPending = false;
  OldRunoff = CalcWarningsShown = LocalUH = false;
  Sizing = TSizingOptions{};
  SizingMargin = SizeStep = SizeMin = SizeMax = 0;
  DropCaches();
  if (Display) Display->Invalidate();
  // Cleared at the end together with FirstChangeTime, so that the next modifying call to Changed
  // records a new time of first change.
  Modified = false;
  FirstChangeTime = 0;
}

// ---- Change notification ----

void TProject::DropCaches() {
  // The rainfall, unit hydrograph and IDF caches are rebuilt from the settings on next use.
  StormCache.reset();
  FRainfallSamples.clear();
  DefaultUHCache.reset();
  IdfCache.reset();
}

// The three flags act independently. SetP2, for example, passes (false, true, true): the project
// is marked modified, its caches are dropped and every node is told to uncalculate, but no repaint
// is asked for here. The nodes get false for redraw and modified, so the request passed on to them
// is for uncalculation alone.
void TProject::Changed(bool redraw, bool modified, bool uncalc) {
  if (modified) {
    // Zero means no change has been recorded yet; later changes keep the time of the first one.
    if (FirstChangeTime == 0) FirstChangeTime = ElapsedDays();
    Modified = true;
    DropCaches();
  }
  if (redraw && Display) Display->Invalidate();
  if (uncalc)
    for (TNode* node : Nodes) node->Changed(false, false, true);
}

void TProject::SetNodesModified(bool value) {
  for (TNode* node : Nodes) node->Modified = value;
}

void TProject::AddNote(const std::string& text) {
  Notes.push_back(text);
  Modified = true;
}

// ---- Setters ----

template <class T>
bool TProject::Store(T& field, const T& value, bool redraw, bool modified, bool uncalc) {
  // Common path of the simple setters: an equal value changes nothing and notifies nobody. The
  // field is assigned before Changed runs, so whatever that triggers sees the new value. The
  // result tells the caller whether follow-up work is needed, as in SetLayerSet and SetLargeAreas.
  if (field == value) return false;
  field = value;
  Changed(redraw, modified, uncalc);
  return true;
}

void TProject::SetReadOnly(bool value) {
  if (ReadOnly == value) return;
  ReadOnly = value;
  // Switching to read-only also turns the automatic sizing switches off; leaving it does not turn
  // them on again. The notification below only repaints, because being read-only is not an edit of
  // the project.
  if (value) ClearSizingOptions();
  Changed(true, false, false);
}

void TProject::SetNotes(const TStringList& value) { Store(Notes, value, false, true, false); }
void TProject::SetExportSet(const TExportSet& value) { Store(Export, value, false, true, false); }
void TProject::SetGridSize(double value) { Store(GridSize, value, true, true, false); }
void TProject::SetGridSnap(bool value) { Store(GridSnap, value, true, true, false); }
void TProject::SetGridShow(bool value) { Store(GridShow, value, true, true, false); }

void TProject::SetCatchBasinWidth(double value) {
  // Compares with the width in effect, not with the stored field. While CBwidth is 0 and the
  // default comes to 5, entering 5 or 5.005 stores nothing and the project goes on following the
  // default. Entering 0 over a stored 4 does get stored, which brings the default back.
  if (std::fabs(value - CatchBasinWidth()) < 0.01) return;
  Store(CBwidth, value, true, true, false);
}

void TProject::SetNodeDiam(double value) { Store(NodeDiam, value, true, true, false); }
void TProject::SetNameHeight(int32_t value) { Store(NameHeight, value, true, true, false); }
void TProject::SetHatchScale(int32_t value) { Store(HatchScale, value, false, true, false); }

void TProject::SetBGFile(const std::string& value) {
  // The failure mark and the held image are dropped before the name is compared, so setting the
  // same file again discards both without marking the project modified.
  BackgroundFailed = false;
  BackgroundImage.reset();
  if (SameText(BGFile, value)) return;
  BGFile = value;
  Changed(true, true, false);
}

void TProject::SetBGOle(bool value) {
  if (Store(BGole, value, true, true, false)) BackgroundImage.reset();
}

void TProject::SetBGArea(const TDRect& value) {
  if (SameDRect(BGArea, value)) return;
  BGArea = value;
  Changed(true, true, false);
}

void TProject::SetBGPrint(bool value) { Store(BGPrint, value, false, true, false); }
void TProject::SetBGShow(bool value) { Store(BGShow, value, true, true, false); }
void TProject::SetBGFrame(bool value) { Store(BGFrame, value, true, true, false); }
void TProject::SetInitialTW(bool value) { Store(InitialTW, value, false, true, true); }
void TProject::SetDefaultCover(const std::string& value) {
  Store(DefaultCover, value, false, true, false);
}
void TProject::SetDefaultHSG(const std::string& value) {
  Store(DefaultHSG, value, false, true, false);
}
void TProject::SetImportTc(const std::string& value) { Store(ImportTc, value, false, true, false); }

void TProject::SetImportAreas(const std::string& value) {
  if (ImportAreas == value) return;
  // Entity identifiers belong to the drawing they came from.
  for (TNode* node : Nodes) node->ClearAreaIDs();
  ImportAreas = value;
  Changed(false, true, false);
}

void TProject::SetImportItems(const TImportSet& value) {
  Store(ImportItems, value, true, true, false);
}
void TProject::SetLayerSet(const std::string& value) {
  // The layers of the ground-cover table are named after the layer set.
  if (Store(LayerSet, value, true, true, false)) DropGroundCoverTable();
}

void TProject::SetShowCosts(bool value) {
  if (Store(ShowCosts, value, false, true, false)) RequestReportRefresh();
}

void TProject::SetP2(double value) { Store(P2, value, false, true, true); }
void TProject::SetIaSRatio(double value) { Store(IaS, value, false, true, true); }
void TProject::SetRainSmoothing(TSmoothing value) {
  Store(RainSmoothing, value, false, true, true);
}
void TProject::SetMinTc(double value) { Store(MinTc, value, false, true, true); }
void TProject::SetSubIntervals(int32_t value) {
  // No sub-interval at all would step no node: every routed flow would be 0 without a word.
  Store(SubIntervals, std::clamp(value, int32_t{1}, MaxSubIntervals), false, true, true);
}
void TProject::SetNetFlows(bool value) { Store(NetFlows, value, false, true, true); }

// WeightedQ and SplitCN exclude each other: switching one on first switches the other off. The
// calls cannot go round in circles, because switching either off never calls the other's setter.
void TProject::SetWeightedQ(bool value) {
  if (WeightedQ == value) return;
  if (value) SetSplitCN(false);
  Store(WeightedQ, value, false, true, true);
}

// Switching on clears WeightedQ and makes sure ShowImp is on; switching off also takes UIasPer
// with it. These run before SplitCN itself is stored, and each one that really changes sends its
// own notification.
void TProject::SetSplitCN(bool value) {
  if (SplitCN == value) return;
  if (value) {
    SetWeightedQ(false);
    SetShowImp(true);
  } else {
    SetUIasPer(false);
  }
  Store(SplitCN, value, false, true, true);
}

void TProject::SetUIasPer(bool value) { Store(UIasPer, value, false, true, true); }
void TProject::SetRoundCN(bool value) { Store(RoundCN, value, false, true, true); }
void TProject::SetRoundTc(bool value) { Store(RoundTc, value, false, true, true); }

// ShowImpCN requires ShowImp. Hiding ShowImp therefore clears ShowImpCN first, and
// SetShowImpCN(true) turns ShowImp on first, so the pair is never left with only ShowImpCN set.
// The equality tests at the top end the mutual calls.
void TProject::SetShowImp(bool value) {
  if (ShowImp == value) return;
  if (!value) SetShowImpCN(false);
  Store(ShowImp, value, false, true, true);
}

void TProject::SetShowImpCN(bool value) {
  if (ShowImpCN == value) return;
  if (value) SetShowImp(true);
  Store(ShowImpCN, value, false, true, true);
}

void TProject::SetCalcUnits(TUnitsSystem value) { Store(CalcUnits, value, false, true, false); }
void TProject::SetFileUnits(TUnitsSystem value) { Store(FileUnits, value, false, true, false); }

// Sets the starting units without a notification, so the project is not marked modified and the
// nodes keep their results. SetCalcUnits differs in both respects that matter here: it marks the
// project modified and leaves CalcSystem alone.
void TProject::InitCalcUnits(TUnitsSystem value) {
  CalcSystem = value;
  CalcUnits = value;
}

void TProject::SetLargeAreas(bool value) {
  // The nodes are not uncalculated, as the last argument is false; instead the open reports are
  // rebuilt at once from the results they have.
  if (Store(LargeAreas, value, false, true, false)) {
    RefreshResults(true);
    MessageLog().ShowAgain(this);
  }
}

void TProject::SetLoadingFactor(double value) { Store(LoadingFactor, value, false, true, true); }
void TProject::SetLoadingRain(double value) { Store(LoadingRain, value, false, true, true); }
void TProject::SetLoadingMode(TPollutantMode value) {
  Store(LoadingMode, value, false, true, true);
}

// Loading depends on LandUse: clearing LandUse clears Loading first, and SetLoading(true) sets
// LandUse first. SetLoading(false) never calls back, so the recursion ends after one step.
void TProject::SetLandUse(bool value) {
  if (LandUse == value) return;
  if (!value) SetLoading(false);
  Store(LandUse, value, false, true, false);
}

void TProject::SetLoading(bool value) {
  if (Loading == value) return;
  if (value) SetLandUse(true);
  Store(Loading, value, false, true, false);
}

void TProject::SetRevDate(const std::string& value) { Store(RevDate, value, false, true, false); }

void TProject::SetCurrency(const std::string& value) {
  // An empty text is ignored and the current currency stays.
  if (!value.empty()) Store(Currency, value, false, true, false);
}

void TProject::SetGroundCoversFile(const std::string& value) {
  Store(GroundCoverKeys, value, false, true, false);
}

// ---- Plain accessors ----

int TProject::NodeCount(bool calculableOnly) const {
  return calculableOnly ? Nodes.CalculableCount() : Nodes.Count();
}

int TProject::CalculatedCount() const { return Nodes.CalculatedCount(); }

int TProject::SelectedCount(bool calculableOnly) const {
  return static_cast<int>(std::count_if(Nodes.begin(), Nodes.end(), [&](const TNode* node) {
    return node->Selected && (!calculableOnly || node->IsCalcNode());
  }));
}

// Returns the first match in the order of the node list, or null when nothing suitable is
// selected; callers have to test for that.
TNode* TProject::FirstSelected(bool calculableOnly) const {
  for (TNode* node : Nodes)
    if (node->Selected && (!calculableOnly || node->IsCalcNode())) return node;
  return nullptr;
}

void TProject::SelectAll(bool value) {
  for (TNode* node : Nodes) node->SetSelected(value);
}

double TProject::MaxFlowScale() const {
  // Starting from 0 means a project without nodes gives 0.
  double largest = 0;
  for (const TNode* node : Nodes) largest = std::max(largest, node->FlowScale);
  return largest;
}

void TProject::SetAllFlowScales(double value) {
  for (TNode* node : Nodes) node->SetFlowScale(value);
}

// A stored width of 0 or less stands for the default of five length units, so callers should use
// this method and not read CBwidth.
double TProject::CatchBasinWidth() const { return CBwidth > 0 ? CBwidth : 5 * LengthUnitInFeet(); }

// Clears only these four switches; SizingMargin, SizeStep, SizeMin and SizeMax keep their values.
// It sends no notification, which is left to the caller, as in SetReadOnly.
void TProject::ClearSizingOptions() {
  Sizing.CatchBasinCulverts = false;
  Sizing.PondCulverts = false;
  Sizing.PipeReaches = false;
  Sizing.SelectedOnly = false;
}

namespace {

// Index at which the bare file name begins, counting both kinds of slash as separators: 5 for
// "data\Rain.txt", 0 for "Rain.txt". The part before it keeps its final separator.
std::size_t FolderEnd(const std::string& fileName) {
  const std::size_t separator = fileName.find_last_of("/\\");
  return separator == std::string::npos ? 0 : separator + 1;
}

// Rooted ("/data", "\data", "\\server\share") or on a drive ("C:\data", "C:data\x"): not
// under the project's folder.
bool StandsAlone(const std::string& fileName) {
  if (fileName.empty()) return false;
  if (fileName[0] == '/' || fileName[0] == '\\') return true;
  // The cast is needed because isalpha is undefined for negative values, which a char above 127
  // can have.
  return fileName.size() >= 2 && fileName[1] == ':' &&
         std::isalpha(static_cast<unsigned char>(fileName[0]));
}

}  // namespace

std::string TProject::RelativeFileName(const std::string& fileName) const {
  // The folder part is compared with its final separator, so Path has to end in one too. With Path
  // "/jobs/", "/jobs/Rain.txt" becomes "Rain.txt", while "/jobs/data/Rain.txt" lies in another
  // folder and is returned whole.
  const std::size_t folderEnd = FolderEnd(fileName);
  if (folderEnd > 0 && SameText(fileName.substr(0, folderEnd), Path))
    return fileName.substr(folderEnd);
  return fileName;
}

std::string TProject::ResolveFileName(const std::string& fileName,
                                      const std::string& extension) const {
  const std::size_t folderEnd = FolderEnd(fileName);
  // A name with a folder of its own ("data\Inflow.pxe") lies under the project's folder too,
  // wherever the program was started from.
  std::string resolved = folderEnd > 0 && StandsAlone(fileName) ? fileName : Path + fileName;
  // The search for a dot starts after the folder, so a dotted folder does not pass for an
  // extension. With Path "/jobs/" and extension ".txt", "v1.2/Rain" becomes "/jobs/v1.2/Rain.txt".
  if (fileName.find('.', folderEnd) == std::string::npos) resolved += extension;
  return resolved;
}

std::string TProject::LocateFile(const std::string& fileName, const std::string& extension) const {
  const std::string given = ResolveFileName(fileName, extension);
  // The name as given wins if that file exists; only a name with a backslash gets a second try in
  // its native form. The result is not checked for existence, so the caller must still expect a
  // missing file.
  if (fileName.find('\\') == std::string::npos || FileExists(given)) return given;
  return ResolveFileName(NativeFileName(fileName), extension);
}

// ---- Price list ----

TPrice* TProject::FindPrice(const std::string& name) const {
  // The entries are held by pointer, so the returned address stays valid when Prices grows. It is
  // null when no name matches.
  for (const auto& price : Prices)
    if (SameText(price->Name, name)) return price.get();
  return nullptr;
}

double TProject::GetPrice(const std::string& name) const {
  const TPrice* price = FindPrice(name);
  // An unknown name and an entry that costs 0 both give 0; FindPrice tells them apart.
  return price ? price->Cost : 0;
}

void TProject::SetPrice(const std::string& name, const std::string& unitLabel, bool force,
                        TUnitType unitType, double cost) {
  if (name.empty()) return;
  const std::string label = unitLabel.empty() ? "CostEach" : unitLabel;
  TPrice* price = FindPrice(name);
  if (price) {
    // Nothing is marked modified when cost, label and unit type all stay the same.
    if (price->Cost == cost && price->UnitLabel == label && price->UnitType == unitType) return;
  } else {
    // A new entry with no cost is created only on request. For an unknown name, cost 0 without
    // force leaves the list as it was, but an existing entry can be set to 0 and remains in the
    // list.
    if (cost == 0 && !force) return;
    Prices.push_back(std::make_unique<TPrice>());
    price = Prices.back().get();
    price->Name = name;
  }
  price->Cost = cost;
  price->UnitLabel = label;
  price->UnitType = unitType;
  Changed(false, true, false);
  RequestReportRefresh();
}

void TProject::RenamePrice(const std::string& oldName, const std::string& newName) {
  // Renames every matching entry and sends no notification; marking the project modified is up to
  // the caller.
  for (auto& price : Prices)
    if (SameText(price->Name, oldName)) price->Name = newName;
}

// ---- Pollutants and land uses ----

int TProject::AddPollutant(const std::string& name) {
  // Names are not checked for duplicates. The returned index is the position of the new entry and
  // holds until the list is cleared.
  Pollutants.push_back(TPollutant{name});
  Changed(false, true, false);
  return static_cast<int>(Pollutants.size()) - 1;
}

void TProject::ClearPollutants() {
  Pollutants.clear();
  // The land uses themselves stay, but their loads go with the pollutants, and the nodes are
  // uncalculated.
  LandUses.ClearLoads();
  Changed(false, true, true);
}

void TProject::ClearLandUses() {
  LandUses.Clear();
  Changed(false, true, false);
}

void TProject::ClearAllLandUses() {
  // The subcatchments' own land uses are cleared before the project's table; ClearLandUses alone
  // leaves the subcatchments untouched.
  for (TNode* node : Nodes)
    if (auto* subcat = dynamic_cast<TSubcat*>(node)) subcat->ClearLandUses();
  ClearLandUses();
}

void TProject::ClearLandUseSummary() {
  // An empty summary returns early, so repeated calls do not throw away results calculated since.
  // The nodes lose their results only while Loading is on.
  if (LandUseSummary.IsEmpty()) return;
  LandUseSummary.Clear();
  if (Loading)
    for (TNode* node : Nodes) node->SetCalculated(false);
}

// ---- Drawing link and report windows ----

void TProject::HighlightDrawingEntities(const TDynamicStringArray& ids, bool on) {
  // The shell service is looked up only when a link is active and there is something to highlight.
  if (DrawingLinkActive && !ids.empty())
    ShellServices().DrawingLink->HighlightEntities(this, ids, on);
}

void TProject::RefreshProjectReports() {
  if (ReportWindows.empty()) return;
  // While refreshes are held, any number of requests just set one flag, and ReleaseReportRefresh
  // turns them into a single rebuild. Otherwise the windows are told whether every calculable node
  // is calculated: 12 of 12 gives true, 11 of 12 false, and a project without such nodes true.
  if (ReportRefreshHeld())
    FProjectReportsWaiting = true;
  else
    RefreshReportWindows(ReportWindows, CalculatedCount() >= NodeCount(true));
}

void TProject::DeferNodeReports(TNode* node) {
  // Each node is queued once, in order of its first request, however often it asks.
  if (std::find(FNodeReportsWaiting.begin(), FNodeReportsWaiting.end(), node) ==
      FNodeReportsWaiting.end())
    FNodeReportsWaiting.push_back(node);
}

void TProject::ReleaseReportRefresh() {
  // Holds are counted, so only the last release goes on: with two holds the first call leaves 1
  // and returns. A call without a hold does nothing. The waiting flag is cleared before the
  // rebuild starts, so the same request is not served twice.
  if (FReportHolds == 0 || --FReportHolds > 0) return;
  // The release may come from freeing a node, which cannot pass an error on: a window that
  // fails to rebuild says so itself.
  if (std::exchange(FProjectReportsWaiting, false))
    RunShowingFailure([this] { RefreshProjectReports(); });
  // A node freed by a refresh leaves this list (DetachNode), so it is taken one at a time.
  while (!FNodeReportsWaiting.empty()) {
    TNode* node = FNodeReportsWaiting.front();
    // The node leaves the queue before its refresh, so the loop moves on even if the refresh
    // fails, and the node can be queued again meanwhile.
    FNodeReportsWaiting.erase(FNodeReportsWaiting.begin());
    RunShowingFailure([node] { node->RefreshReports(); });
  }
}

void TProject::RefreshResults(bool force) {
  if (force || ReportRefreshRequested) {
    RefreshProjectReports();
    for (TNode* node : Nodes) node->RefreshReports();
  }
  // Cleared after a forced refresh as well, since that has served any pending request.
  ReportRefreshRequested = false;
}

// Takes the window off the list without freeing it; a window not in the list is ignored.
void TProject::RemoveReportWindow(TReportWindow* window) { std::erase(ReportWindows, window); }
