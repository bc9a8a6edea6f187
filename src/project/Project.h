// The project: the root object of one open model. It owns the nodes, the price list, land uses
// and pollutants, the notes and every project-wide calculation and drawing setting; behaviour
// beyond storing, notifying and finding nodes lives in its collaborators.
#pragma once

#include <atomic>
#include <bitset>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "platform/FileLock.h"
#include "platform/FileStamp.h"
#include "project/DPoint.h"
#include "project/ImportFiles.h"
#include "project/Lookup.h"
#include "project/Node.h"
#include "project/NodeList.h"
#include "project/PXTypes.h"
#include "project/ProjectBackup.h"
#include "project/TextLines.h"
#include "project/Undo.h"
#include "project/UnitConversion.h"
#include "project/Uunits.h"
#include "runoff/GroundUtils.h"
#include "runoff/LandUse.h"
#include "runoff/RainEvent.h"

class TDiagDisp;
class TPaintBox;
class TCanvas;
class TReportWindow;
class TStorm;
class TUnitHydro;
class TIDFdata;
class TRainEvent;
class TAnyImage;
struct TPoint;
struct TRect;

// What the renumber dialog asks for: move the numeric prefix of every selected number by an
// offset, or put a prefix in front of it or take one away.
enum class TRenumberAction : uint8_t { Increase, Decrease, InsertPrefix, RemovePrefix };

// One item of the price list. Costs convert between unit systems with the inverted factor.
struct TPrice {
  std::string Name;
  double Cost = 0;
  std::string UnitLabel = "CostEach";
  TUnitType UnitType = TUnitType::None;
};

// The time span and step of a new project (seconds), which a file without them keeps.
inline constexpr double DefaultTimeSpanStart = 18000;
inline constexpr double DefaultTimeSpanEnd = 72000;
inline constexpr double DefaultTimeInc = 180;
// The most points a run's series may have (NumSteps).
inline constexpr int32_t MaxTimeSteps = 100000;
// Points of a run from start to end (s) every dt (s); raises as TProject::NumSteps does.
int32_t CountTimeSteps(double start, double end, double dt);

// How a run steps through time, from the pond routing method.
enum class TRoutingMode : uint8_t { Simultaneous, Dynamic, Static };
TRoutingMode RoutingModeOf(TPondMethod method);

// A set of node types: bit i stands for TNodeType i.
using TNodeTypeSet = std::bitset<16>;

// What one calculation run needs, worked out by TProject::PrepareCalculationRun.
struct TCalcRunSetup {
  int32_t Steps = 0;         // ordinates of every result series
  bool Dynamic = false;      // all nodes advance together step by step
  int32_t SubIntervals = 1;  // per step, Dyn-Stor-Ind only
};

// The seven automatic-sizing options of the calculation settings.
struct TSizingOptions {
  bool Increase = true;
  bool Decrease = true;
  bool UserFloodElev = false;
  bool CatchBasinCulverts = false;  // the four sizing targets
  bool PondCulverts = false;
  bool PipeReaches = false;
  bool SelectedOnly = false;
};

// What a sub-area import does beyond reading its file: the main window's import takes the
// defaults, the drawing import sets its own.
struct TSubAreaImportOptions {
  bool TakePositions = true;   // a line's X-Pos and Y-Pos move the subcatchment
  std::string DefaultHSG;      // for lines without soil group and cover index
  std::string DefaultCover;    // for lines without ground cover and cover index
  double AreaFactor = 0;       // above 0: data units per calculation unit of the Area column
  bool VerifyOnly = false;     // only compare areas; nothing else changes
  bool NumberRequired = true;  // a line without node number is skipped with a message
  // The drawing whose pieces the table's lines are (the drawing import writes the table): a
  // message names a line by its piece, the table being the import's own.
  std::string Drawing;
  // Subcatchments kept exactly as they are, whatever the lines say, each with why (the drawing's
  // area of it could not be read): none of their lines is applied, none is made or deleted, and
  // each that exists is said to be kept.
  std::vector<std::pair<std::string, std::string>> Held;
  // Why no subcatchment the table leaves out can be taken as gone (areas of the drawing the import
  // could not read, nor tie to one): each is kept as it was, and said to be; empty: each is deleted.
  std::string KeepUnnamed;
};

class TProject : public TUnitsProject {
public:
  // Without a paint box the project has no diagram view (a project read for merging or for
  // importing settings).
  explicit TProject(TPaintBox* paintBox = nullptr, TCanvas* canvas = nullptr);
  ~TProject() override;
  TProject(const TProject&) = delete;
  TProject& operator=(const TProject&) = delete;

  // Every setting back to its default; nodes, notes, prices, land uses emptied.
  void SetDefaults();

  // ---- Change notification ----
  // modified: marks the project modified (and the time of the first change) and drops the
  // cached rainfall, unit hydrograph and IDF data; redraw: repaints the diagram; uncalc: every
  // node becomes not calculated.
  void Changed(bool redraw, bool modified, bool uncalc);
  void ClearModified() { Modified = false; }
  void SetNodesModified(bool value);
  void AddNote(const std::string& text);

  // ---- Setters (each stores only a different value, then signals) ----
  void SetReadOnly(bool value);
  void SetNotes(const TStringList& value);
  void SetExportSet(const TExportSet& value);
  void SetGridSize(double value);
  void SetGridSnap(bool value);
  void SetGridShow(bool value);
  void SetCatchBasinWidth(double value);  // kept when within 0.01 of the effective width
  void SetNodeDiam(double value);
  void SetNameHeight(int32_t value);
  void SetHatchScale(int32_t value);
  void SetBGFile(const std::string& value);  // compared without case
  void SetBGOle(bool value);
  void SetBGArea(const TDRect& value);
  void SetBGPrint(bool value);
  void SetBGShow(bool value);
  void SetBGFrame(bool value);
  void SetInitialTW(bool value);
  void SetDefaultCover(const std::string& value);
  void SetDefaultHSG(const std::string& value);
  void SetImportTc(const std::string& value);
  void SetImportAreas(const std::string& value);  // clears every node's area IDs on change
  void SetImportItems(const TImportSet& value);
  void SetLayerSet(const std::string& value);
  void SetShowCosts(bool value);
  void SetP2(double value);
  void SetIaSRatio(double value);
  void SetRainSmoothing(TSmoothing value);
  void SetMinTc(double value);
  void SetNetFlows(bool value);
  void SetWeightedQ(bool value);  // on: SplitCN off
  void SetSplitCN(bool value);    // on: WeightedQ off, ShowImp on; off: UIasPer off
  void SetUIasPer(bool value);
  void SetRoundCN(bool value);
  void SetRoundTc(bool value);
  void SetShowImp(bool value);     // off: ShowImpCN off
  void SetShowImpCN(bool value);   // on: ShowImp on
  // Routing sub-intervals of Dyn-Stor-Ind: at least 1 (below is stored as 1), at most
  // MaxSubIntervals.
  void SetSubIntervals(int32_t value);
  void SetCalcUnits(TUnitsSystem value);
  void SetFileUnits(TUnitsSystem value);
  void InitCalcUnits(TUnitsSystem value);  // no notification
  void SetLargeAreas(bool value);
  void SetLoadingFactor(double value);
  void SetLoadingRain(double value);
  void SetLoadingMode(TPollutantMode value);
  void SetLandUse(bool value);  // off: Loading off
  void SetLoading(bool value);  // on: LandUse on
  void SetRevDate(const std::string& value);
  void SetCurrency(const std::string& value);  // an empty symbol is ignored
  void SetGroundCoversFile(const std::string& value);  // the GroundCoverKeys selection

  // ---- Plain accessors ----
  int NodeCount(bool calculableOnly) const;
  int CalculatedCount() const;
  int SelectedCount(bool calculableOnly) const;
  TNode* FirstSelected(bool calculableOnly) const;
  void SelectAll(bool value);
  double MaxFlowScale() const;
  void SetAllFlowScales(double value);
  double CatchBasinWidth() const;  // CBwidth when positive, else 5 ft in calculation units
  double LengthUnitInFeet() const;
  // A Flow Match device of node's comes (one entry a device) or goes. Nodes outside the list
  // (a pond's copy in its editor) count too, as their devices are the project's.
  void AddFlowPull(TNode* node) { FlowPullers.push_back(node); }
  void RemoveFlowPull(TNode* node);
  bool HasFlowPulls() const { return !FlowPullers.empty(); }
  int FlowPullCount() const { return static_cast<int>(FlowPullers.size()); }
  // The listed nodes with a Flow Match device, in list order, each once: the only nodes that can
  // refer to another (RefersToNode), found without a pass over every node.
  std::vector<TNode*> ListedFlowPullers() const;
  bool ExportFullPrecision() const { return Export.test(exFullPrec); }
  void ClearSizingOptions();
  // The name alone when its folder is the project's (any case), else unchanged.
  std::string RelativeFileName(const std::string& fileName) const;
  // Path in front of a name without folder; the extension added when it has none.
  std::string ResolveFileName(const std::string& fileName, const std::string& extension) const;
  // The file a stored name stands for, resolved as above: the name as the file system has it when
  // a file stands there; else, for a name holding "\", as Windows reads it ("\" a separator),
  // how projects written there name files. On this system "\" is a character of a name.
  std::string LocateFile(const std::string& fileName, const std::string& extension) const;

  // ---- Price list ----
  TPrice* FindPrice(const std::string& name) const;
  double GetPrice(const std::string& name) const;
  void SetPrice(const std::string& name, const std::string& unitLabel, bool force,
                TUnitType unitType, double cost);
  void RenamePrice(const std::string& oldName, const std::string& newName);

  // ---- Pollutants and land uses ----
  int AddPollutant(const std::string& name);
  void ClearPollutants();
  int PollutantCount() const { return static_cast<int>(Pollutants.size()); }
  TPollutant GetPollutant(int index) const { return Pollutants.at(index); }
  void ClearLandUses();
  // Clears the land use of every sub-area of every subcatchment, then the project's land uses.
  void ClearAllLandUses();
  // Empties a non-empty land-use summary (rebuilt on demand); with Loading on, every node then
  // needs recalculating.
  void ClearLandUseSummary();

  // ---- Nodes ----
  // A new node of type 2..6 numbered as given, or with the next free number when empty;
  // another type raises "Invalid node type".
  TNode* CreateNode(TNodeType type, const std::string& number = {});
  // First node with that number in any case (none for an empty number).
  TNode* FindNode(const std::string& number, bool skipSelected = false) const;
  std::string NextNodeNumber(TNodeType type) const;
  void SetLastNumber(const std::string& number);
  // Called by a node on its way out, before any part of it is destroyed: the shell, the undo
  // list and the project's report windows forget the node, and it leaves the list unfreed.
  void DetachNode(TNode* node);
  // Highlights or unhighlights drawing entities when the drawing link is active.
  void HighlightDrawingEntities(const TDynamicStringArray& ids, bool on);

  // ---- Report windows and refreshing ----
  void RequestReportRefresh() { ReportRefreshRequested = true; }
  // Updates the project's report windows when every node is calculated, else shows them
  // updating; while refreshes are held, that waits for the release.
  void RefreshProjectReports();
  // Holds back the refreshes of the project's and its nodes' report windows (nestable); the last
  // release runs each that was asked for meanwhile, once. A node being freed holds them, so that
  // windows rebuild only once it has gone; a failure of a window's rebuild is shown then.
  void HoldReportRefresh() { ++FReportHolds; }
  void ReleaseReportRefresh();
  bool ReportRefreshHeld() const { return FReportHolds > 0; }
  // The node's windows wait for the release (TNode::RefreshReports while held).
  void DeferNodeReports(TNode* node);
  void RefreshResults(bool force);
  void AddReportWindow(TReportWindow* window) { ReportWindows.push_back(window); }
  void RemoveReportWindow(TReportWindow* window);

  // ---- File lifecycle (ProjectLife.cpp) ----
  // Opens the file (folder: the default projects folder when it names none; extension ".pxp" in
  // any case, else ".pxp" added),
  // offering a backup left by an earlier session and creating a missing file from the template.
  // With lock the file stays locked while open. False when the user cancels or it fails (shown).
  bool OpenProject(const std::string& fileName, bool lock);
  // Locks the project file (created when missing); raises "Cannot lock file ..." (help 9420),
  // or "Cannot write file ..." for a name that is not a regular file of ours.
  void LockFile();
  void UnlockFile();  // errors ignored
  // Writes the project file atomically and keeps it locked; quiet: a failure gives false at once,
  // else it is shown with Abort, Retry and Cancel (only Retry tries again). False when unnamed.
  bool Save(bool quiet);
  // Saves the project as the file (Save As): it takes that name when the save succeeds, and keeps
  // its own, and the hold on its own file, when it fails. While the save is under way (its failure
  // shown), a backup (a halt, a signal, the backup timer) is kept for the project's own file,
  // whose next opening offers it: the new file does not stand yet. False when not saved.
  bool SaveAs(const std::string& file);
  // Writes the backup file when the first unsaved change is at or before threshold (days), then
  // waits for the next change. False when that backup fails or the project has no name.
  bool AutoBackup(double threshold);
  // Closes reports, saves or asks to, runs the automatic exports, removes the backup and unlocks.
  // False when the project stays open (the user cancels, or changes could not be kept).
  bool CloseProject(bool forced);
  std::string ProjectFileName() const;  // Path + Name + Extension
  // The name of the project whose changes these are: Name, or, while a Save As is under way (the
  // project already bears the new name, its file not yet there), the name of its own file, under
  // which its backups are kept.
  const std::string& OwnName() const;
  std::string BackupFileName() const;   // the project file name + ".bku"
  // Writes the project's text as this copy's backup (TBackupKeeper::Write): to its backup file,
  // or, where that holds another copy's changes or what is not the user's, beside it under a name
  // of its own, or, where the project's folder takes none, in the fallback place; with no wider
  // permissions than the project file's and its group, marked with the project file its changes
  // were made to (MarkedBackupText). Returns the file written, which the next opening of the
  // project offers; raises Exception naming both places when neither took it.
  std::string WriteBackup();
  // Removes the backups this copy wrote, and one that holds just the project file as this copy
  // last read or saved it: a backup that another copy of the program wrote holds that copy's
  // unsaved changes, which the next opening must offer.
  void RemoveOwnBackups();
  // The user's work was left in a backup only, not in the project file: the last opening stopped
  // because the backup and the file each held changes the other lacked (both were left as they
  // were), or opened the file as it stands because the backup's reload was refused, or a forced
  // close kept the changes it could not save in the backup. Set too while the opening asks
  // whether to reload such a backup, so that a halt then ends the run as one with unsaved work.
  bool WorkLeftInBackup = false;
  // Loads both units sets now, so a missing or bad units file is reported; raises.
  void LoadUnitSets();
  // Closes every report window of the project and of its nodes.
  void CloseReports();

  // ---- Calculation services (ProjectCalc.cpp) ----
  // Ordinates of a run: round((end - start) / dt) + 1; raises "Invalid dt", "Invalid time
  // span or dt" or, above MaxTimeSteps, "Too many time steps: ..." (help 9500).
  int32_t NumSteps() const;
  // Whether routing is dynamic; raises "Incompatible routing methods" (help 9510) unless the
  // pond and reach methods agree on being dynamic and on being sequential.
  bool CheckRoutingMethods() const;
  TRoutingMode RoutingMode() const { return RoutingModeOf(PondMethod); }
  int32_t GetSubIntervals() const;
  bool IsDynamicPondRouting() const;   // Dyn-Stor-Ind or Sim-Route
  bool IsDynamicReachRouting() const;  // Dyn-Stor-Ind, Sim-Route, Dyn-Muskingum-Cunge, Dyn-Convex
  bool IsPondRoutingSequential() const { return PondMethod != TPondMethod::SimRoute; }
  bool IsReachRoutingSequential() const { return ReachMethod != TReachMethod::SimRoute; }
  // Nodes take upstream outflows of the same step unless ponds route by Sim-Route.
  bool IsSequentialRouting() const { return IsPondRoutingSequential(); }
  double TimeAtStep(double step) const;  // s: start + step x dt; 0 for a negative step
  // The project-level checks and preparations before a run; raises what they find.
  TCalcRunSetup PrepareCalculationRun();

  // The events a run can choose from: the rain events, or with Rational the IDF file's events
  // (none until IDF data load). Names are empty outside 0..EventCount-1.
  int EventCount() const;
  int RainEventCount() const;  // 0 with Rational
  std::string EventName(int index) const;
  int EventIndex(const std::string& name) const;  // first of that name in any case, else -1
  // Every event name, for the event selector (which selects EventIndex(CurrentEventName())).
  TStringList EventNames() const;
  TRainEvent* AddRainEvent();  // a new cleared event at the end; marks the project modified
  // Makes the named event current (unless it already is, and not forced): true. A name that is
  // no event leaves an unnamed custom event with the current settings: false. Refreshes the
  // event selector and, with Auto Calc on, the results.
  bool SelectEvent(const std::string& name, bool force = false, bool reload = false);
  void DeselectEvent(const std::string& name);  // when it is the current event
  void SetRainEventName(const std::string& name);

  // The project's own current rain event (a copy of a listed event, or an unnamed custom one);
  // its values are in calculation units.
  TRainEvent& CurrentEvent() { return FCurrentEvent; }
  const TRainEvent& CurrentEvent() const { return FCurrentEvent; }
  std::string CurrentEventName() const;  // IDFevent with Rational, else the rain event's name
  std::string RainEventName() const;
  std::string StormType() const;  // rainfall file name
  std::string StormCurve() const;
  std::string StormDescription() const;  // storm type and curve
  double StormDepth() const;             // length; 0: the curve's depth
  TDurationMode StormDurationMode() const;
  int32_t BackToBackStorms() const;
  int32_t EventAMC() const;
  // s: the event's duration; when 0 and useStorm, the built storm's (0 when none is built).
  double StormDuration(bool useStorm) const;
  bool HasEventP2() const;      // not Rational and the event carries a P2 depth
  double EventP2Depth() const;  // length; 0 with Rational
  double RainfallDepth() const;  // length: RatDurat x RatInten with Rational, else StormDepth
  // The rest of a name that starts with the project's Name (trimmed, 99 characters at most).
  std::string StripProjectPrefix(const std::string& name) const;
  // Names for the rainfall and IDF file pickers: the data folder's files, then the project
  // folder's, then current when given. Hidden rainfall files only with the AllStorms option.
  TStringList RainfallFileChoices(const std::string& current = {}) const;
  TStringList IdfFileChoices(const std::string& current = {}) const;

  // Cached data, built on first use and dropped by a modifying change.
  // Cumulative rainfall depth (length) t seconds into the current event; raises the rainfall
  // file's errors and "Storm depth is zero" (help 9560).
  double CumulativeRainfall(double t);
  // CumulativeRainfall at each of these times. The values of the last few time lines asked for
  // are kept with the storm, so the subcatchments of a run that sample it at the same times (to
  // the bit) share them. The answer holds until the next call or the next modifying change.
  const TDynamicRealArray& CumulativeRainfallAt(const TDynamicRealArray& times);
  const TStorm* BuiltStorm() const { return StormCache.get(); }  // none until built
  double DefaultUHSCurve(double x);  // S-curve of the project's unit hydrograph UH
  double DefaultUHBaseRatio();       // its time base over time to peak
  TUnitHydro& DefaultUnitHydro();    // the project's unit hydrograph UH; raises its file's errors
  // Loads the IDF data of IDFfile unless loaded: true when they are. A load error is raised
  // when raise is set, else the result is false.
  bool LoadIdfData(bool raise) const;
  const TIDFdata* IdfData() const { return IdfCache.get(); }  // none until loaded
  double IdfMaxDuration() const;  // s: the IDF data's longest duration; 0 when they cannot load
  // The Rational intensity (and, with RatFreqLookup, the frequency factor) of the IDF event
  // IDFevent for a storm of that many seconds; raises the IDF file's errors.
  void ApplyIdfDuration(double duration);

  // The calculation notes; without tag the number and kind in front are dropped.
  std::string TimeSpanNote(bool tag) const;                              // [13]
  // [71] when the step is so large a part of the span that no hydrograph can be drawn by it;
  // empty otherwise.
  std::string StepSpanWarning() const;
  std::string RunoffMethodNote(bool tag, const std::string& uhName = {}) const;  // [16]
  std::string RainfallNote(bool tag);       // [18] Rational, else [19]; builds the storm
  std::string StormRescaleHint(bool tag) const;  // [35]; empty when it does not apply
  std::string ReachRoutingNote(bool tag) const;  // [22]
  std::string PondRoutingNote(bool tag) const;   // [25]
  // Posts the calculation notes that open a round of recalculation.
  void PostCalcNotes();

  // A project report window: a new one (every node calculated first; none after a failure, or
  // when the shell makes none) while none is open or the MultiWindow option is on, else the last
  // one restored and brought to the front.
  TReportWindow* OpenProjectReport();
  // Calculates every node whose type is in the set (bits of TNodeType; none: all types) in list
  // order; false as soon as one fails (the failure has been shown).
  bool CalculateAll(TNodeTypeSet types = {});
  // With Auto Calc on, recalculates what open report windows show; false after a failure.
  bool AutoCalculate();
  int ReportWindowCount() const;  // the project's and every node's
  void MinimizeReports();
  void RestoreReports();
  // The state of the report windows' all-events Update button; switching on clears the sizing
  // targets.
  void SetCalcEvents(bool on);
  // Runs the newest undo (or redo) item, of the selected nodes when some are selected; raises
  // EUndoWarning "Nothing to undo for any node" and the like (help 3161).
  void UndoRedo(bool redo);

  // ---- Ground covers and lookup tables (ProjectLookups.cpp) ----
  // The merged ground-cover table (row 0 the headings): built on first use from the project
  // folder, CNlookup, GroundOverride, LayerSet and the project's own GroundCoverEntries, then
  // kept until one of them changes. A file that cannot be found is reported and leaves the table
  // empty (or unmerged).
  const TGroundList& GroundCovers();
  // The table built anew for an import, which takes every row its tables say or none: a file
  // that cannot be read, or a row with a fault, raises naming it (ReadGroundCovers) and leaves
  // the project as it was.
  const TGroundList& CheckedGroundCovers();
  // Stores the base file (empty: "CN020.txt"), the override file and the project's own rows
  // when a file name differs or either list of rows is not empty (a row with a fault raises
  // naming it, and nothing is stored); then drops the table and the
  // GroundCoverKeys selection, adds the table's land uses with land-use reporting on, and, when a
  // file name changed and calculable nodes exist, asks "Lookup new CN values?" (help 6179) and on
  // Yes fills every curve number anew.
  void SetGroundCoverSettings(const std::string& cnFile, const std::string& overrideFile,
                              const TGroundList& entries);
  // Fills the sub-areas of every subcatchment from the table (curve numbers, descriptions and,
  // withLandUse, land uses), where missing or with overwrite; nothing with the Rational method or
  // an empty table.
  void AssignGroundCovers(bool withLandUse, bool overwrite);
  int MissingCNCount() const;  // sub-areas of all subcatchments whose CN is not above 1
  // The row of a CNindex (a code and a soil-group letter), or an empty entry.
  TGroundEntry FindGroundCoverByKey(const std::string& cnIndex);
  // The row whose description equals the text (any case, trailing blanks and commas cut), or an
  // empty entry.
  TGroundEntry FindGroundCoverByDesc(const std::string& description);
  // The drawing layer of the row of that description; raises "Layer not specified: " +
  // description (help 9186) when it has none.
  std::string GroundCoverLayer(const std::string& description);
  // Writes "1, 1, 1, 1, " + description for every described row to the file; raises on failure.
  void ExportGroundCoverNames(const std::string& fileName);
  // Values of the program data folder's "Kv.txt" and "SFRC.txt" (read on first use) for a
  // description in any case, 0 when it is not listed; a file error raises its message +
  // "\rwhile loading lookup file " + the file.
  double LookupKv(const std::string& description);
  double LookupSFRC(const std::string& description);
  void DropGroundCoverTable() { GroundCoverTable.clear(); }

  // ---- Diagram pictures and printing (ProjectDiagramExport.cpp) ----
  // The diagram as a picture by the file's extension: ".bmp" and ".jpg" (any case) raster
  // pictures, any other (none included) a metafile. An empty name means the side file beside
  // the project; a name beginning with "clipboard." goes to the clipboard. A failure is shown and
  // gives false.
  bool ExportDiagram(const std::string& fileName);
  // Enhanced (".emf") or Windows metafile of 3000 pixels along its longer side; empty name:
  // folder + name + "~Diagram.emf".
  bool ExportDiagramMetafile(const std::string& fileName);
  // JPEG (".jpg", 1000 pixels, quality 90) or bitmap (500 pixels); empty name:
  // folder + name + "~Diagram.bmp".
  bool ExportDiagramRaster(const std::string& fileName);
  // The picture size for base pixels along the longer side of all nodes' extents.
  TPoint DiagramPictureSize(int base) const;
  // The diagram page inside the printable rectangle: frame, the diagram of all (or only the
  // selected) nodes fitted to them, a title block and a legend of the four node kinds. The
  // caller opens and closes the print job; nothing is drawn when the rectangle is empty. Raises
  // what drawing raises.
  void PrintDiagram(TCanvas& canvas, const TRect& printable, bool all, const std::string& date);
  // ---- Subcatchment CSV tables and automatic exports (src/exchange) ----
  // The default side files: folder, name, infix ("-" for the default imports and exports) and
  // "SubAreas.csv", "FlowSegs.csv" or "Subcats.csv".
  std::string SubAreasFileName(const std::string& infix = "-") const;
  std::string FlowSegsFileName(const std::string& infix = "-") const;
  std::string SubcatsFileName(const std::string& infix = "-") const;
  // Both tables to their default files.
  void ExportSubcatchments();
  // Every subcatchment's rows (node list sorted by type and number) to the file an export of the
  // name writes (TableExportFile; empty: the default one), which is replaced atomically. File
  // errors and segment errors are raised; a folder is refused as such.
  void ExportSubAreas(const std::string& fileName);
  void ExportFlowSegments(const std::string& fileName);
  // Both default files in turn: subcatchments named by neither are deleted (with undo steps).
  void ImportSubcatchments();
  // Creates or updates subcatchments from the tables; a bad line is skipped and reported in the
  // message window, anything else raised. Untouched subcatchments that hold data of the table's
  // kind are deleted, each with an undo step, when the file touched any.
  // Whether any subcatchment took a line of the table (or, verifying, was compared).
  bool ImportSubAreas(const std::string& fileName, const TSubAreaImportOptions& options = {});
  void ImportFlowSegments(const std::string& fileName);
  // The exports the export set asks for when the project closes; diagramExport writes the
  // diagram picture (false: failed, shown). The tables and hydrograph files gather every event
  // and are then each written whole, or not at all. False after a failure, which has been shown.
  bool AutoExport(const std::function<bool(TProject&)>& diagramExport);

  // ---- Diagram (ProjectDiagram.cpp) ----
  // Draws the diagram. Without a display: on the project's own one, with its background (when
  // BGShow) and grid (when GridShow). With a display (printing, pictures): its background when
  // BGPrint, never the grid. Text and picture nodes go first, then the calculable nodes, so the
  // hydrologic symbols lie on top; all: every node, else only the selected ones.
  void DrawDiagram(TDiagDisp* display, bool all);
  // The background picture (BGFile, resolved against the project folder) stretched over BGArea;
  // a failure is shown once ("Background image failure", help 9470) until BGFile is set again.
  void DrawBackground(TDiagDisp& display);
  // Light grey lines every GridSize over the visible world rectangle; none while GridSize is not
  // above 0 or the lines would stand closer than two pixels.
  void DrawGrid(TDiagDisp& display);
  // The rectangle (diagram units) round nodes first..last of the list (last -1: the last node),
  // every one with all, else only selected ones, with room for the symbol and its label; with
  // the background frame shown it takes in BGArea when the whole list is asked for.
  // (0, 0, 10, 10) when nothing is included.
  TDRect GetExtents(bool all, int first = 0, int last = -1) const;
  // False without nodes or while every node stands where the first one does.
  bool NodesSpread() const;
  // The node under a pixel of the project's view (none without a view); see NodeAtPosition.
  TNode* NodeAtPoint(const TPoint& pixel, bool skipSelected, double factor) const;
  // The last node in list order (the one drawn on top) whose centre lies closer than
  // NodeDiam x factor to the world point; selected nodes are passed over with skipSelected.
  TNode* NodeAtPosition(const TDPoint& point, bool skipSelected, double factor) const;
  // The first node in list order with an arrow head (outflow 1, 2, then 3) closer than
  // 0.2 x NodeDiam to the world point, with that outflow; none and 0 when no head is hit.
  TFlowItem ArrowAtPosition(const TDPoint& point) const;
  // The node picker in "Select Existing Node" mode, preset to the first selected node; the node
  // of the chosen number, or none (cancelled or unknown number).
  TNode* ChooseExistingNode();
  // Sorts the node list by number, then shows the node picker with the pick's number and type,
  // the mode flags and the caption (empty: the picker's own); true on OK, with the chosen number
  // and type in the pick.
  bool PickNode(TPickNode& pick, int mode, const std::string& caption);
  // After opening or importing: refits NodeDiam when it is far from the spacing the nodes allow,
  // then lays out the nodes still at (0, 0) in a row below the others (from (1, 0) when every
  // node is unplaced), selects them and posts note [04].
  void RepositionUnplacedNodes();
  // The largest symbol size the node spacing allows, in steps of the "SymbolSize" unit's minimum
  // (its resolution when the minimum is 0), never below that step.
  double SuggestedNodeDiam() const;
  // The smallest distance between two nodes at different positions, at most limit.
  double ClosestNodeDistance(double limit) const;
  // Selects the nodes of every pair no further apart than the distance (with selectBoth both,
  // else the one further right, or the later one at equal X), the others deselected; returns
  // the number of such pairs.
  int SelectCloseNodes(bool selectBoth, double distance);
  // Moves the node by (+step, -step) until no other node lies within 0.99 x step of it in both
  // directions. A paste of many nodes keeps one TNodeSeparator for all of them instead.
  void SeparateNode(TNode& node, double step);
  // Renumbers the selected nodes as the renumber dialog chose (input: the offset or the
  // prefix). Every new number is checked before any changes; a failure raises the dialog's
  // message ("Adjustment causes duplicate numbers!" ...) and leaves every number as it was.
  void RenumberSelected(TRenumberAction action, const std::string& input);
  // Raises or lowers every elevation of the selected nodes by delta (calculation length units),
  // then recalculates what the open reports show. Nothing for a delta of 0.
  void AdjustSelectedElevations(double delta);
  // Whether the node is a pipe reach of this project; with convert it becomes a pond of the same
  // number, position and name that drains through one culvert of the reach's conduit, so every
  // outflow that reached the reach reaches the pond, and node is then the pond. Anything else:
  // false, and nothing changes.
  bool ConvertReachToPond(TNode*& node, bool convert);
  // The same for every selected node, from the last node to the first; with convert each new
  // pond is selected. Returns how many selected nodes are (or were) pipe reaches.
  int ConvertReachesToPonds(bool convert);

  // ---- Adding and merging project files (ProjectMerge.cpp) ----
  // Adds the nodes of another project file below the existing diagram, selected; numbers in use
  // are skipped with note [01]. Unless quiet, asks before keeping them and says so when there is
  // nothing to add. Errors are shown and undo the addition. Nothing for an unnamed project.
  void AddProject(const std::string& fileName, bool quiet);
  // Updates the project from another version of it under the program's merge mask (MergeItems):
  // nodes of the same number merge part by part (locked ones never), new nodes are added and
  // selected, disused unlocked nodes can be removed, rain events can be taken over. The file is
  // only read. Unless quiet, asks first. A failure is shown and leaves the project as it was.
  void MergeProject(const std::string& fileName, bool quiet);

  // ---- Units (ProjectUnits.cpp; conversion rules in UnitConversion) ----
  // A value in calculation units as file text in FileUnits.
  std::string FormatFileValue(TUnitType type, bool cost, double value) const;
  // The whole text as one number written in ReadingUnits, in calculation units; a bad number or
  // text after it raises. TakeFileValue takes the next number from the front of a line of several.
  double ParseFileValue(const std::string& text, TUnitType type, bool cost) const;
  double TakeFileValue(std::string& text, TUnitType type, bool cost) const;
  const TUnit& GetUnit(const std::string& name) const;  // the report set's unit
  // "*Name" from the report set, any other name from the input set.
  const TUnit& GetIOUnit(const std::string& name) const;
  // The value formatted with the report unit of that name (and its label).
  std::string FormatWithUnit(const std::string& name, bool withLabel, double value) const;
  double UnitResolution(const std::string& name) const;  // of GetIOUnit(name), calculation units
  // Data units of a data file: a multiplier per unit of the system, or a label ("cfs", "in" ...;
  // another raises "Unknown data units: " + label), as data units per calculation unit.
  TDataUnits MakeDataUnits(TUnitsSystem system, TUnitType type, double multiplier) const;
  TDataUnits ParseDataUnits(const std::string& label) const;
  double InchInLengthUnits() const;  // 1/12 ft or 0.0254 m
  double Gravity() const;            // 32.2 ft/s2 or 9.81 m/s2
  // The project's own unit lines: unless append the old ones go; every line not blank is added,
  // trimmed. The units sets read them again on their next lookup.
  void SetCustomUnits(const TStringList& lines, bool append);
  const TUnit& AreaUnit() const;    // AreaLarge or AreaSmall by LargeAreas
  const TUnit& VolumeUnit() const;  // VolLarge or VolSmall
  std::string InputUnitsName() const { return InputUnits->Name(); }
  std::string ReportUnitsName() const { return ReportUnits->Name(); }
  void SetInputUnits(const std::string& setName);
  void SetReportUnits(const std::string& setName);

  // TUnitsProject
  double ConversionFactor(TUnitsSystem system, TUnitType type, bool cost) const override;
  std::string CurrencySymbol() const override { return Currency; }
  const TStringList& CustomUnitLines() const override { return UnitLines; }
  bool TakeMissingUnitsWarning() override { return !UnitsWarned.exchange(true); }
  void UnitsSetRenamed() override { Changed(false, true, false); }

  // ---- Fields ----
  bool Modified = false;
  bool ReadOnly = false;
  bool LargeAreas = true;  // areas and volumes in AreaLarge / VolLarge
  bool GridSnap = false;
  bool GridShow = false;
  std::string ImportAreas;
  std::string ImportTc;
  std::string DefaultCover;
  std::string DefaultHSG;
  std::string ImportEngine;
  std::string LayerSet;
  TImportSet ImportItems;
  bool DrawingLinkActive = false;
  bool DrawingLayersShown = false;
  double FirstChangeTime = 0;  // when the first unsaved change was made (ElapsedDays); 0 none
  double NodeDiam = 1;         // diagram units
  double GridSize = 1;         // diagram units
  double P2 = 0;               // 2-year 24-hour rainfall, calculation length units
  double CBwidth = 0;          // catch-basin width, length; 0: the default width
  double IaS = 0.2;
  double DefaultIaS = 0.2;
  TSmoothing RainSmoothing = TSmoothing::Auto;
  double MinTc = 0;         // seconds
  double LoadingRain = 0;   // length
  double LoadingFactor = 1.0;
  TPollutantMode LoadingMode = TPollutantMode::Project;
  int32_t NameHeight = 25;  // below 1 hides node labels for extent purposes
  int32_t HatchScale = 100;
  std::string BGFile;
  std::unique_ptr<TAnyImage> BackgroundImage;  // the picture of BGFile once loaded
  std::string RevDate;
  bool BGShow = false;
  bool BGPrint = false;
  bool BGFrame = false;
  bool NetFlows = false;
  bool LandUse = false;
  bool Loading = false;
  bool LookupCN = false;
  bool WeightedQ = false;
  bool SplitCN = false;
  bool ShowImp = true;
  bool ShowImpCN = false;
  bool UIasPer = false;
  bool RoundCN = true;
  bool RoundTc = true;
  bool InitialTW = false;
  bool BGole = false;
  bool BackgroundFailed = false;
  TDRect BGArea{0, 0, 10, 10};
  std::string Currency = "$";
  int32_t SubIntervals = 1;
  std::string LastNumber;
  TUnitsSystem CalcSystem = TUnitsSystem::English;  // system of every stored value
  TUnitsSystem CalcUnits = TUnitsSystem::English;   // the setting, effective on reading
  TUnitsSystem FileUnits = TUnitsSystem::English;
  TUnitsSystem ReadingUnits = TUnitsSystem::English;
  TExportSet Export;
  TStringList Notes;
  bool CalcEventsRunning = false;
  bool CalcEvents = false;  // report windows update every event
  std::vector<std::unique_ptr<TPrice>> Prices;
  bool ShowCosts = false;
  TLandUses LandUses;
  TLandUses LandUseSummary;
  std::string CNlookup = "CN020.txt";
  std::string GroundOverride;
  std::string GroundCoverKeys;  // key GroundCovers: the selected ground-cover codes; empty all
  TGroundList GroundCoverEntries;  // the project's own override rows (GroundCover lines)
  std::vector<TPollutant> Pollutants;
  bool ReportRefreshRequested = false;
  std::vector<TReportWindow*> ReportWindows;  // not owned
  std::vector<TNode*> FlowPullers;  // a node a Flow Match device in the project, not owned
  std::string Name;  // file name without folder and extension; empty: no file yet
  std::string Path;  // folder with a trailing separator
  std::string Extension = ".pxp";  // the project file's, as its name has it (".PXP" for Site.PXP)
  std::atomic<bool> UnitsWarned{false};  // the missing-unit warning was shown for this project
  std::unique_ptr<TDiagDisp> Display;  // none without a paint box
  TDRect View{0, 0, 10, 10};
  double TimeSpanStart = DefaultTimeSpanStart;  // seconds
  double TimeSpanEnd = DefaultTimeSpanEnd;
  double TimeInc = DefaultTimeInc;  // dt, seconds
  double GraphSpanStart = 0, GraphSpanEnd = 0, GraphInc = 0;
  double TableSpanStart = 0, TableSpanEnd = 0, TableInc = 0;
  double ElevSpanStart = 0, ElevSpanEnd = 0, ElevInc = 0;  // length
  TRunoffMethod RunoffMethod = TRunoffMethod::ScsTr20;
  TReachMethod ReachMethod = TReachMethod::StorIndTrans;
  TPondMethod PondMethod = TPondMethod::StorInd;
  std::string UH = "SCS";
  double RatDurat = 0;  // seconds
  double RatInten = 0;  // length per second
  double RatRise = 1.0;
  double RatFall = 1.0;
  double RatFreq = 1.0;
  bool RatExtend = false;
  bool RatFreqLookup = false;
  int32_t MaxGraph = 100;
  std::string IDFfile;
  std::string IDFevent;
  TStringList Sources;
  TStringList UnitLines;  // the project's own "[UNITS]" lines
  std::unique_ptr<TUnits> InputUnits;
  std::unique_ptr<TUnits> ReportUnits;
  std::unique_ptr<TStorm> StormCache;         // of the current event; none until built
  std::unique_ptr<TUnitHydro> DefaultUHCache;  // of UH; none until built
  mutable std::unique_ptr<TIDFdata> IdfCache;  // of IDFfile; none until loaded
  TUndoList UndoList{this};  // must outlive the nodes, which leave it as they are freed
  TNodeList Nodes;
  TRainEvents RainEvents{this};  // the listed rain events ([EVENT] sections), in list order
  bool MessagesPending = false;  // clear the message window and post the notes on next run
  // Counts calculation runs: a node's run fields (VisitCount, LastStep, the list flags) count as
  // reset until the node joins the run of this number.
  uint64_t CalcRunNumber = 0;
  bool OldRunoff = false;
  bool CalcWarningsShown = false;
  bool LocalUH = false;
  TSizingOptions Sizing;
  TFileLock FileLock;  // the open project file's lock; none when not locked
  TFileStamp DiskStamp;  // the project file as this copy last read or saved it
  // The side files the drawing import wrote for the changes not saved yet: a close that drops the
  // changes removes those still as written; a save keeps them.
  TImportFiles ImportFiles;
  double SizingMargin = 0;  // length
  double SizeStep = 0;
  double SizeMin = 0;
  double SizeMax = 0;

private:
  struct TRainfallSamples {
    TDynamicRealArray Times;  // s
    TDynamicRealArray Depths;  // length
  };

  TRainEvent FCurrentEvent{this};
  std::list<TRainfallSamples> FRainfallSamples;  // of StormCache, most recently used first
  TGroundList GroundCoverTable;  // cache of GroundCovers(); empty until built
  TDataLookup KvLookup{KvLookupFile};
  TDataLookup SFRCLookup{SFRCLookupFile};

  TBackupKeeper FBackups;  // the backups this copy wrote
  int FReportHolds = 0;  // HoldReportRefresh calls not yet released
  bool FProjectReportsWaiting = false;  // the project's windows asked for a refresh while held
  std::vector<TNode*> FNodeReportsWaiting;  // nodes whose windows did, each once; few
  bool FSaveRefused = false;  // a save was refused since the last save, its changes backed up
  std::string FSaveFailure;  // why the last save failed (its message), said when its work is kept
  // The project's own file while SaveAs writes another (empty Name: none is under way).
  struct TOwnFile {
    std::string Path, Name, Extension;
  } FSavingAsFrom;
  // After a save's write: whether its folder could not be flushed to disk, which it then says.
  bool SaidUnsyncedSave();
  // Under the lock, atomically; the file is compared once more just before the new content takes
  // its name: changed meanwhile, it is kept and changedMeanwhile set (and Exception raised).
  void WriteProjectFile(const std::string& bytes, bool& changedMeanwhile);
  // The project file changed on disk since this copy read or saved it: asks whether to overwrite
  // it, save under another name, or not save (the default, and all that quiet allows); not saving
  // keeps the changes in the backup. Whether to go on and overwrite (the file as it stood when
  // asked is then the one a save may replace); savedAs: the project was saved under another name
  // instead.
  bool MayOverwriteChangedFile(bool quiet, bool& savedAs);
  // After a failed save on closing: keeps the changes in the backup when forced and says so.
  bool KeepUnsavedChanges(bool forced);
  // Stores a value that differs and signals; returns whether it changed.
  template <class T>
  bool Store(T& field, const T& value, bool redraw, bool modified, bool uncalc);
  void DropCaches();
};

// Holds the project's report refreshes while it lives (TProject::HoldReportRefresh); none for no
// project. Freeing many nodes under one hold rebuilds each window once, when they have all gone.
class TReportRefreshHold {
public:
  explicit TReportRefreshHold(TProject* project) : FProject(project) {
    if (FProject) FProject->HoldReportRefresh();
  }
  ~TReportRefreshHold() {
    if (FProject) FProject->ReleaseReportRefresh();
  }
  TReportRefreshHold(const TReportRefreshHold&) = delete;
  TReportRefreshHold& operator=(const TReportRefreshHold&) = delete;

private:
  TProject* FProject;
};
