// The node base class: what every element of the routing diagram shares (identity, position,
// outflows and tailwater, result hydrographs, messages, change and invalidation rules), the
// virtual operations through which the project deals with every node type alike, and the
// calculation driver that orders and calculates nodes.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "project/DPoint.h"
#include "project/Hydro.h"
#include "project/PXTypes.h"
#include "project/TextLines.h"

class TProject;
class TNode;
class TCanvas;
struct TRect;
class TReportWindow;
class TUnit;
class TUndoItem;
class TDiagDisp;
class TNodeList;

// "No elevation": no tailwater, no initial water surface.
inline constexpr double NoElevation = -1e6;

// How an outflow's tailwater is set. Automatic is accepted by TNode::SetTailwater only and
// means "leave the stored setting as it is".
enum class TTailwaterMode : uint8_t { FreeDischarge, FixedElevation, BelowHeadwater, Automatic };

struct TTailwaterSetting {
  TTailwaterMode Mode = TTailwaterMode::FreeDischarge;
  double Value = 0;  // elevation (fixed) or depth below the headwater, calculation length units
};

// A hydrograph a node keeps within itself, reached as through a pointer that is never empty.
// Every node has the series it calculates for its whole life; holding them in the node rather
// than in separate allocations keeps a network of many thousands of nodes compact to build and to
// free.
class TNodeHydro {
public:
  explicit TNodeHydro(std::string name) : FHydro(std::move(name)) {}
  // Like an owning pointer, a const node still hands out its series for writing.
  THydro* operator->() const { return &FHydro; }
  THydro& operator*() const { return FHydro; }
  THydro* get() const { return &FHydro; }
  explicit operator bool() const { return true; }

private:
  mutable THydro FHydro;
};

// A series that many nodes never use (a subcatchment has no stage, most nodes one outflow), made
// when it is first reached through any of its accessors. Until then it keeps only what the
// resets of a run would have set, and the series made reads as it would have read had it been
// made at once, so that a network of many thousands of nodes holds none of the series their
// types never use. Like TNodeHydro, never empty.
class TNodeHydroOnUse {
public:
  explicit TNodeHydroOnUse(const char* name) : FName(name) {}
  ~TNodeHydroOnUse() { delete FHydro.load(std::memory_order_acquire); }
  TNodeHydroOnUse(const TNodeHydroOnUse&) = delete;
  TNodeHydroOnUse& operator=(const TNodeHydroOnUse&) = delete;

  THydro* operator->() const { return get(); }
  THydro& operator*() const { return *get(); }
  THydro* get() const {
    THydro* hydro = FHydro.load(std::memory_order_acquire);
    return hydro ? hydro : Make();
  }
  explicit operator bool() const { return true; }
  // The series when it has been made, without making it; null otherwise (it then has no
  // ordinates).
  THydro* IfMade() const { return FHydro.load(std::memory_order_acquire); }
  // THydro::ResetForRun; a series not made yet keeps the values to be made with.
  void ResetForRun(double t0, double dt, int32_t defaultLength);

private:
  THydro* Make() const;  // threads that race to make the series all get the first made

  const char* FName;  // a text of the program's, never freed
  mutable std::atomic<THydro*> FHydro{nullptr};
  double FResetT0 = 0;  // s
  double FResetDt = 0;  // s
  int32_t FResetLength = 0;
  bool FResetPending = false;
};

// One outflow of a node: 0 discarded, 1 primary, 2 secondary, 3 tertiary.
struct TOutflow {
  explicit TOutflow(const char* name) : Hydro(name) {}  // name: a text of the program's
  std::string Target;            // number of the receiving node; empty: leaves the system
  TTailwaterSetting Tailwater;   // unused for outflow 0
  // Where the drawing put the arrow head (hit tests); nowhere until the node is drawn.
  TDPoint ArrowTip{std::numeric_limits<double>::quiet_NaN(),
                   std::numeric_limits<double>::quiet_NaN()};
  TNodeHydroOnUse Hydro;
};
inline constexpr int OutflowCount = 4;

// An outflow of a node: (node, outflow index).
struct TFlowItem {
  TNode* Node = nullptr;
  int32_t Outflow = 0;
};
using TFlowItemList = std::vector<TFlowItem>;

// Manning's n with its description; N = 0 means not given.
struct TMannings {
  double N = 0;
  std::string Desc;
  friend bool operator==(const TMannings&, const TMannings&) = default;
};
// The n= and nDesc= pair of a key list: n 0 and nDesc empty when absent; n= written when n > 0,
// nDesc= when not empty (NodeKeys.cpp).
void ReadManning(TStringList& lines, TMannings& mannings);
void WriteManning(TStringList& lines, const TMannings& mannings);

// A node number and type exchanged with the node picker.
struct TPickNode {
  std::string Number;
  TNodeType Type = ntUnknown;
};

// What the node picker accepts (flags combined with "|").
enum TPickFlag : int {
  PickNew = 1,           // a number not in use, with a type chosen ("Create New Node")
  PickExisting = 2,      // the number of an existing node ("Select Existing Node")
  PickInflow = 4,        // only nodes that accept inflow: reaches, ponds and links
  PickRenumber = 8,      // any number no other node holds ("Renumber Node ")
  PickAllowEmpty = 16,   // an empty number is accepted
  PickExcludeSelf = 32   // the preset node is not offered
};

// The seven profile values of a node or storage element (combined by AddProfileExtents).
using TProfileExtents = std::array<double, 7>;
// Bits of DrawProfile's flags: a frame in the node's colours around the picture; and no title in
// it, where a printed page heads the picture with the node's name instead.
enum : int { pfFramed = 1, pfUntitled = 2 };

// Arguments of one TNode::Calculate call. A static run makes one call per node with Step -1,
// SubInterval -1 and SubIntervalCount 1, so all six flags are true.
struct TCalcStep {
  int32_t Step = -1;         // -1: the whole time span at once
  int32_t InflowStep = -1;   // step whose inflow ordinate is being formed
  // Under Sim-Route a node takes each inflow ordinate in a step late, so the run ends before it
  // takes in the last: that ordinate is still received (formed) on the final call, so that what
  // each node lets out there reaches the node it names; -1 on every other call.
  int32_t EndInflowStep = -1;
  int32_t SubInterval = -1;  // 1-based; -1 in static runs
  int32_t SubIntervalCount = 1;
  bool FirstStep = true;
  bool LastStep = true;
  bool FirstSubInterval = true;
  bool LastSubInterval = true;
  bool Initial = true;  // first step and first sub-interval
  bool Final = true;    // last step and last sub-interval
};

// An upstream outflow as the steps of a run read it (CalcDriver.cpp).
class TStepSeries;

// Text styles of node labels: TFontStyles bits fsBold, fsItalic, fsUnderline, fsLarge.
using TTextStyle = TFontStyles;

class TNode {
public:
  // First phase: fields only. The project's factory then calls AfterCreate, which may use the
  // derived class's overrides; a node is not usable before.
  TNode(TProject* project, TNodeType type);
  // A node destroyed other than by delete (on the stack, say) leaves its project only here.
  virtual ~TNode();
  // Every delete of a node: it leaves its project (Leave) before any part of it is destroyed, so
  // that nothing set off by its going finds or lists a half-destroyed node; the report windows of
  // its project then hear of it once it is wholly gone.
  static void operator delete(TNode* node, std::destroying_delete_t);
  TNode(const TNode&) = delete;
  TNode& operator=(const TNode&) = delete;

  // Second phase: Clear(true), then Changed(redraw, modified, recalc). Overrides call it first.
  virtual void AfterCreate();

  // ---- Virtual operations ----
  // 0: one calculation call; the base resets every result hydrograph on the initial call.
  virtual void Calculate(const TCalcStep& call);
  // Whether Calculate does anything on a call of a run step by step between its first and its
  // last, for a node with no inflow (a subcatchment works its whole runoff out on the first).
  virtual bool CalculatesBetweenEnds() const { return true; }
  virtual bool UsesLargeAreas() const { return LargeAreas; }  // 1
  // 2: reset to defaults; full also empties the outflow targets and puts the node at (0, 0).
  // Tailwater settings are kept.
  virtual void Clear(bool full);
  // 3: takes the base keys out of a [NODE] section's lines (NodeKeys.cpp); an override reads its
  // own keys after calling it, and the project reader reports any line left over. A second line
  // of a key the base reads once (Name, XYPos, LargeAreas, BaseFlow ... AreaID) before the first
  // sub-section raises "Repeated item:\r" + the line; AreaMult outside 0..1 raises "Invalid
  // AreaMult value: " + text. A type that keeps its own lines unread (KeepsUnreadLines) takes
  // every remaining line into UnreadLines.
  virtual void ReadFromList(TStringList& lines);
  // 4: appends the base keys (full adds XYPos= and the Outflow= lines), then UnreadLines.
  virtual void WriteToList(TStringList& lines, bool full) const;
  // True while the type has no key reader of its own: its lines then survive a load and a save
  // unchanged. A type that reads its own keys answers false.
  virtual bool KeepsUnreadLines() const { return true; }
  virtual void Edit() {}                                          // 5: opens the node's editor
  // 6: copies parts of a node of the same type by the merge mask; raises "Cannot merge data from
  // dissimilar nodes" (9750) or "Projects must use same calculation units" (9740).
  virtual void MergeFrom(const TNode& source, uint32_t flags);
  virtual void AdjustElevations(double delta);  // 7: raise (or lower) every elevation
  virtual bool IsDescribed() const { return false; }  // 8: holds data of its own
  virtual void GetAreaIDs(TDynamicStringArray& ids) const;  // 9: drawing entities of parts
  virtual void ClearAreaIDs();                               // 10
  // 11: with modified marks the node and project modified; with recalc clears the calculated
  // flag (and so downstream); otherwise, with modified, refreshes the node's report windows.
  virtual void Changed(bool redraw, bool modified, bool recalc);
  virtual void GetArea(THydroArea& area) const;  // 12: own contributing area; base none
  virtual bool HasOutflow(int index) const { return index == 1; }  // 13
  // The outflows (1 on) a node of its kind can have, whatever its settings: a subcatchment one,
  // a reach and a link two (overflow, diversion), a pond three, a text node none. A file's
  // Outflow= line past them is refused, as it would carry nothing.
  virtual int OutflowSlots() const { return 1; }
  // Whether flow routed to it is taken in: reaches, ponds and links; a subcatchment ignores an
  // inflow and a text node has none, so an outflow to either loses its flow.
  virtual bool TakesInflow() const { return false; }
  // 14: the symbol's tip: peak and volume of inflow and outflow; empty when not calculated.
  virtual std::string GetHintText();
  virtual std::string GetOutflowHintText(int index);  // 15: an outflow arrow's tip
  // 16: tailwater is read from the downstream node's stage every step.
  virtual bool UsesDownstreamStage(bool /*withChannels*/) const { return false; }
  virtual bool HasStage() const { return false; }        // 17: computes an elevation series
  virtual bool HasStorage() const { return false; }      // 18: computes a storage series
  virtual double InitialElevation() const { return NoElevation; }  // 19
  virtual double PeakStorage() { return 0; }                       // 20
  // 21: compares with the receiving node's stage and adds warnings to its messages.
  virtual void CheckDownstream(TStringList& /*messages*/, int /*outflowIndex*/,
                               TNode& /*downstream*/) {}
  // 22: one row (or the headings) of the all-nodes table.
  // The base appends the common columns (NodeResults.cpp) and ignores commonOnly; the line stays
  // empty when the node cannot be calculated.
  virtual void ExportRow(std::string& line, bool heading, bool allColumns, bool commonOnly);
  virtual std::string GetListingResults() { return {}; }      // 23
  virtual std::string GetListingDescription() { return {}; }  // 24
  virtual bool ShowsRouting() const { return true; }          // 25
  virtual bool CanAddData() const { return false; }           // 26
  // 27: checks that this node's data can be added to the target; overrides then copy them.
  virtual void AddDataTo(TNode* target);
  // 28: depends on that node other than by routing: it names it among AddReferencedNumbers, in
  // any case.
  virtual bool RefersToNode(const std::string& number) const;
  // Adds the numbers of the nodes it refers to, as written.
  virtual void AddReferencedNumbers(TStringList& /*numbers*/) const {}
  virtual void GetProfileExtents(TProfileExtents& extents);  // 29: base all zero
  virtual void DrawProfile(TCanvas& canvas, const TRect& rect, int lineWidth, int flags,
                           const TProfileExtents& extents);  // 30

  // ---- Drawing on the routing diagram (NodeDraw.cpp) ----
  // Paints the symbol, number and name and an arrow along each outflow onto the view's canvas,
  // and stores where each arrow head went (TOutflow::ArrowTip) for ArrowHitTest.
  void Draw(TDiagDisp& display);
  // True when the world point lies closer than NodeDiam x factor to the node's position.
  bool HitTest(const TDPoint& point, double factor) const;
  // The first outflow 1..3 whose drawn arrow head lies closer than 0.2 x NodeDiam to the world
  // point; 0 when none.
  int ArrowHitTest(const TDPoint& point) const;

  // ---- Change notification and invalidation ----
  void SetCalculated(bool value);
  // Marks the targets of every outflow (which = 0) or of one outflow not calculated, plus nodes
  // that refer to this one while Flow Match devices exist, plus (which = 0, with stage) the nodes
  // upstream that read this node's stage.
  void InvalidateDependants(int which);
  void InvalidateIfStageUser();  // not calculated when it reads its tailwater from downstream
  // Updates the node's report windows, or shows them updating; while its project holds report
  // refreshes, they wait for the release (TProject::HoldReportRefresh).
  void RefreshReports();
  void CloseReports();
  void AddReportWindow(TReportWindow* window);
  void RemoveReportWindow(TReportWindow* window);
  int ReportCount() const { return static_cast<int>(ReportWindows.size()); }

  // ---- Results, exports and report windows (NodeResults.cpp) ----
  // Smoothed peaks. "The outflow" is OutflowTotal, or the primary outflow when the total has no
  // ordinates.
  double PeakElevation();      // calculation length units
  double PeakElevationTime();  // s
  // The peak elevation and its time as reports print them, beside the books' start and end: the
  // elevation series' smoothed peak, unless the node's books hold more at their start or end than
  // at any ordinate (a pond still filling as the run ends).
  virtual THydroStat PrintedPeakElevation();
  // (peak inflow - peak outflow) / peak inflow; 0 without both series, without a positive peak
  // inflow, or outside 0..1.
  double PeakAttenuation();
  // Outflow peak time - inflow peak time (s); 0 without both series, a zero outflow peak, or a
  // negative difference.
  double PeakLag();
  bool HasMultipleOutflows() const;  // two or more of outflows 0..3 used, and a total to show
  // Fills Volume with the outflow's running volume (calculation volume units) and returns it.
  THydro& GetCumulativeVolume();
  // "   First-word=peak  volume"; empty for a hydrograph without ordinates.
  std::string HydroSummary(const THydro& hydro) const;
  std::string ListingInflowLine();
  std::string ListingOutflowLines();
  // The report's line of what a routing node holds where its books start and end, which its
  // volumes close on ("Storage at Start= ..,  at End= .." and what it detained at the end; a
  // link's "In Transit at End= .."); empty where every figure rounds to nothing.
  std::string BooksLine();
  // Name + " Peak", " Peak Time", " Volume" headings, or the smoothed peak, its time and volume.
  void ExportHydroColumns(std::string& line, bool heading, const THydro& hydro) const;
  // The text an export run holds for a side file, by the file's name: what the run put there so
  // far. The run writes each file whole when it ends.
  using TSideFileText = std::function<std::string&(const std::string& fileName)>;
  // Appends the hydrograph table to the node's "~<label>.csv" side file (its columns to the right
  // of the file's), replacing the file whole. Raises "Calculation error" when the node cannot be
  // calculated; file errors are raised too. The same into an export run's text of the file; there
  // a node that holds no hydrograph (a pond nothing drains to) has no table and is passed over,
  // where the user's own export of it says the table is empty.
  void ExportHydrographTable();
  void ExportHydrographTable(const TSideFileText& textOf, bool emptyRaises = false);
  // Appends [hydrograph] sections to the node's "~<label>.pxe" side file: bit 1 the inflow, bit 2
  // every used outflow 1..3, bit 4 the used outflows 1..3 whose target does not exist. The file
  // is replaced whole; file errors are raised. The same into an export run's text of the file.
  void ExportHydrographs(uint8_t what);
  void ExportHydrographs(uint8_t what, const TSideFileText& textOf);
  // A new report window, shown or not, listed with the node and updated; calculates first. None
  // when that fails or the node's type has no report.
  TReportWindow* OpenReport(bool show);
  // Opens a window when none is open or MultiWindow is on, else restores the newest one.
  void ShowReport();
  void MinimizeReports();
  void RestoreReports();
  void SetReportCalcEvents(bool on);

  // ---- Field setters: compare, store when different, then (notify) signal the change ----
  // Each returns whether the value changed. All signal modified and recalc.
  bool SetFloatField(double& field, double value, bool notify = true);
  bool SetIntField(int32_t& field, int32_t value, bool notify = true);
  bool SetByteField(uint8_t& field, uint8_t value, bool notify = true);
  bool SetOrientationField(TOrientation& field, TOrientation value, bool notify = true);
  bool SetAreaTypeField(TAreaType& field, TAreaType value, bool notify = true);
  bool SetWizardTypeField(TWizardType& field, TWizardType value, bool notify = true);
  bool SetStringField(std::string& field, const std::string& value, bool notify = true);
  bool SetManningsField(TMannings& field, const TMannings& value, bool notify = true);
  // Seven doubles and a flag byte.
  bool SetFloatBlock(std::array<double, 7>& block, uint8_t& flag,
                     const std::array<double, 7>& values, uint8_t flagValue, bool notify = true);
  bool SetNotes(const TStringList& notes, bool notify = true);

  void SetElevIntervals(int32_t value);
  void SetSubIntervals(int32_t value);
  void SetAreaMult(double value);
  void SetBaseFlow(double value);  // calculation flow units
  void SetName(const std::string& value);
  void SetPosition(double x, double y);
  void SetFlowScale(double value);
  void SetLocked(bool value);
  void SetLargeAreas(bool value);
  void SetAreaID(const std::string& value);
  void SetTextStyle(const TTextStyle& value);
  void SetNoImport(const TImportSet& value);

  // ---- Undo (Undo.cpp) ----
  // Records a step of the action (TUndoAction) before the change, or right after a renumbering
  // with the previous number. Nothing when MaxUndoSteps is 0 or less.
  void RecordUndo(uint8_t action, bool isRedo, const std::string& otherNumber = {});
  // Restores the node from the item's snapshot; a read error is shown, not raised.
  void ApplyUndo(const TUndoItem& item);

  // ---- Key lines of single aspects (undo snapshots; NodeKeys.cpp) ----
  void WriteXYPos(TStringList& lines) const;
  void ReadXYPos(TStringList& lines);
  void WriteOutflows(TStringList& lines) const;
  // The Outflow= lines to outflows 1..3 in order; with emptyRest the outflows beyond the lines
  // read become empty.
  void ReadOutflows(TStringList& lines, bool emptyRest);

  // ---- Outflows and tailwater ----
  std::string GetOutflowTarget(int index) const;  // outflow 1..3; empty otherwise
  bool HasAnyOutflow() const;
  // Outflow 0..3, or -1 for the total outflow; another index is an internal error.
  THydro& GetOutflow(int index) const;
  // Trimmed; the node's own number (any case) becomes empty. Invalidates the old and the new
  // target and signals redraw and modified.
  void SetOutflow(int index, const std::string& number);
  void CopyOutflowsFrom(const TNode& source);
  bool HasOutflowTo(const std::string& number) const;  // any case; false for empty
  // Every outflow targeting old (any case) is set to new, without notification.
  void ReplaceOutflowTarget(const std::string& oldNumber, const std::string& newNumber);
  bool TargetExists(int index) const;
  TTailwaterSetting GetTailwater(int index) const;  // outflow 1..3; free discharge otherwise
  void SetTailwater(int index, const TTailwaterSetting& setting);
  // Tailwater elevation of an outflow for a headwater at a time (s); NoElevation for none.
  double TailwaterElevation(int index, double headwater, double time) const;
  double DownstreamStageAt(int index, double time) const;
  double TailwaterAtStep(int index, int32_t step) const;
  // The node whose stage outflow index's tailwater reads at a step (TailwaterAtStep): its target
  // where that has a stage; none otherwise. A run step by step may look it up once.
  const TNode* TailwaterNode(int index) const;

  // ---- Connections ----
  // Iterates the project's outflows 1..3 that target this node: start with nodeIndex -1; false
  // (node none) at the end.
  bool FindNextInflow(int& nodeIndex, int& outflowIndex, TNode*& node) const;
  void BuildInflowList();
  bool HasInflows();
  void BuildTargetList();

  // ---- Number, labels, units ----
  // Renumbers the node and rewires the outflows of the project; ignored when another node holds
  // the number (any case).
  void SetNumber(const std::string& newNumber);
  std::string TypeName() const;
  std::string LongTypeName() const;
  std::string GetLabel() const;          // "Pond 3P"
  std::string GetLabelWithName() const;  // "Pond 3P: name"
  std::string GetLongLabel() const;      // long type name, number and name
  std::string DefaultName() const;       // "(new Pond)"
  bool HasOwnName() const;
  TUnitsSystem FileUnits() const;
  double LengthUnitInFeet() const;  // 1 for English calculation units, 0.3048 for Metric
  const TUnit& AreaUnit() const;    // report unit AreaLarge or AreaSmall by UsesLargeAreas
  const TUnit& VolumeUnit() const;  // VolLarge or VolSmall
  double NodeDiam() const;          // the project's symbol diameter
  bool ShowImpervious() const;
  int32_t GetSubIntervals() const;
  bool IsCalcNode() const;

  // ---- Drawing-import exclusions ----
  TImportSet ApplicableImportItems() const;
  bool CanAutoImport(TImportItem item) const;
  bool IsImportExcluded(TImportItem item) const;
  bool IsAutoImported(TImportItem item) const;
  void SetAutoImport(TImportItem item, bool on);

  // ---- Selection ----
  void SetSelected(bool on);
  void SelectOnly();
  TDynamicStringArray AllAreaIDs() const;

  // ---- Stored calculation messages ----
  // A non-empty text is stored and posted to the message window; an empty one clears the list.
  // The text may hold quantities (MesgQuantity): they are kept in calculation units.
  void AddMessage(const std::string& text);
  int MessageCount() const { return static_cast<int>(Messages.size()); }
  // The stored message as the user reads it: its quantities in the units the project reports in
  // now, not those of the calculation that made it.
  std::string GetMessage(int index) const;
  // The text with the node's label put after its first colon (or in front, without one).
  std::string FormatMessage(const std::string& text) const;
  void PostAllMessages();

  // ---- Calculation driver ----
  // Calculates this node and everything upstream that is not calculated. False after an error,
  // which has been shown to the user (followed by failurePlace, where the caller must say which
  // node of which project failed); the nodes of the run are then all not calculated.
  bool EnsureCalculated(const std::string& failurePlace = {});
  void BuildCalcOrder(TFlowItemList& order);
  void CalculateStep(int32_t step, int32_t stepCount, int32_t subInterval,
                     int32_t subIntervalCount);
  // One call whose flags are made once for every node of the step: a static run's, or the first
  // or the last of a run step by step. Asks for no sound: the run asks as it goes.
  void CalculateStep(const TCalcStep& call);
  // A call of a run step by step between its first and its last, with the outflow of each
  // InflowList item as the run reads it, set up once a run.
  void CalculateBetween(const TCalcStep& call, const TStepSeries* inflowSeries);
  // Empties a series for the run over the project's time span.
  void ResetHydro(THydro& hydro) const;
  void ResetHydro(TNodeHydroOnUse& hydro) const;
  bool UsesSimRoute() const;
  // Whether every node this one's outflows reach takes them in only after this node has run at
  // the step (true without any): under Sim-Route a loop takes one outflow in before the node
  // that lets it out has run.
  bool TargetsRunAfter(int32_t step);
  bool AutoCalculate();
  void WarnQoutExceedsQin(double peakOutflow);
  void WarnOscillations(double allowed, double found);
  void NetFlows();

  // ---- Fields ----
  TNodeType Type;
  TProject* Project;  // not owned
  double X = 0;       // diagram position units
  double Y = 0;
  bool Selected = false;
  double SelectTime = 0;  // date-time (days) of the last selection
  bool Calculated = false;
  int32_t VisitCount = 0;  // calculation ordering: visits, -1 once placed
  int32_t LastStep = -1;   // last step computed in the current run
  bool Locked = false;
  bool Modified = false;
  TImportSet NoImport;  // import items not to be imported automatically into this node
  std::string Number;
  std::string Name;
  std::string AreaID;  // identifier of the linked drawing entity
  int32_t ElevIntervals = 100;
  double AreaMult = 1.0;  // share of the contributing area credited to the primary outflow
  double FlowScale = 0;   // full scale of report graphs; 0 automatic
  TNodeHydro Inflow{"Inflow"};
  TNodeHydro OutflowTotal{"Outflow Total"};
  TNodeHydroOnUse Volume{"Volume"};  // made by the reports that show a running volume
  TNodeHydroOnUse Overflow{"Overflow"};
  std::array<TOutflow, OutflowCount> Outflows{
      TOutflow("Discarded Outflow"), TOutflow("Primary Outflow"), TOutflow("Secondary Outflow"),
      TOutflow("Tertiary Outflow")};
  TNodeHydroOnUse Elevation{"Elevation"};
  TNodeHydroOnUse Storage{"Storage"};
  // What the node still holds when the run ends beyond its storage's last ordinate (a volume).
  // Every volume counts each ordinate over the whole step centred on it (Dt x the ordinate), so
  // the run's books close half a step after the last ordinate: this is what Sim-Route, which
  // lets each inflow out a step late, has taken in by then and not let out, and what storage
  // indication, whose trapezoid stops at the last ordinate, takes in less lets out over that
  // half step (HalfStepPastEnd). The storage series keeps each method's own recurrence to its
  // last ordinate, so this is counted in EndStorage. (What a translation has on its way down a
  // reach is in every ordinate of the series.) Reset as a run starts.
  double HeldPastEnd = 0;
  // What a node could neither let out nor hold in its section, at every ordinate (a volume): the
  // water a full pipe holds back above its capacity. Made only by a node that held some back;
  // its storage and this are what its books hold at each ordinate.
  TNodeHydroOnUse Detained{"Detained"};
  // What the node holds when the run ends (a volume): its storage's last ordinate and
  // HeldPastEnd, so that what it took in less what it let out is what it held at the start,
  // this and EndDetained.
  double EndStorage() const;
  // What the node held back beyond its storage when its books end (a volume); base none.
  virtual double EndDetained() const { return 0; }
  // What the node holds where its books start, half a step before the first ordinate (a volume):
  // what it took in less what it let out is EndStorage() and EndDetained() less this. The report
  // prints them beside the volumes, so its figures close. Base none: a node that starts empty.
  virtual double StartStorage() { return 0; }
  // The total of what the node lets out by every outflow: OutflowTotal where the node keeps it,
  // else the sum of its outflows (named as the total).
  THydro OutflowsSummed() const;
  // Under Sim-Route a node that passes its inflow on unstored lets each ordinate out a step late:
  // on the final call, the last ordinate, received as the run ends, is still in it (HeldPastEnd).
  void KeepLastInflowPastEnd(const TCalcStep& call);
  // A node not described lets its inflow out unchanged as its primary outflow: the whole series at
  // once, or the step's ordinate (under Sim-Route a step late), and on the final call whether it
  // is piecewise linear, so that its printed peak is the inflow's.
  void PassInflowUnchanged(const TCalcStep& call);
  // What a node routed by storage indication takes in (inflow) less what its storage lets out
  // (outflow) at the last ordinate, over the half step after it (a volume; below zero while it
  // drains). Flows in calculation flow units.
  double HalfStepPastEnd(double inflow, double outflow) const;
  TStringList Notes;
  TStringList Messages;  // as made, quantities marked in calculation units: read by GetMessage
  TFlowItemList CalcOrder;  // the run's order, held only while EnsureCalculated runs
  TFlowItemList InflowList;
  TFlowItemList TargetList;
  bool InflowListValid = false;
  bool TargetListValid = false;
  bool FullVolumes = false;
  std::vector<TReportWindow*> ReportWindows;  // not owned
  double BaseFlow = 0;  // calculation flow units
  int32_t SubIntervals = 1;  // read through SubIntervalsFromText
  TTextStyle TextStyle;
  bool LargeAreas = false;
  TStringList UnreadLines;  // the type's own lines while it has no reader (KeepsUnreadLines)

protected:
  // At the end of a run, once the node's own statistics and checks have read its series: has
  // series the calculation can work out again read from what it kept instead of stored. Base
  // none; the series are then compacted and shared as every node's are.
  virtual void KeepWorkedOutSeries() {}

private:
  friend class TNodeList;
  TNodeList* FList = nullptr;   // the list that holds the node; none while it is not listed
  uint64_t FListPlace = 0;      // rises along the list: orders look-ups that find several nodes
  uint8_t FIndexedTargets = 0;  // bit i: outflow i's target is filed in the list's target index
  bool FLeft = false;           // Leave has run: the node is on its way out
  uint64_t FRunNumber = 0;      // the calculation run whose VisitCount, LastStep and flags hold

  // Closes the node's report windows, takes it out of its project (nothing finds or lists it any
  // more: TProject::DetachNode) and only then tells of the change, while the node is still whole.
  void Leave();
  // Stores outflow 1..3's target and keeps the list's target index in step.
  void StoreTarget(int index, const std::string& target);
  // The first touch of the node in a run resets its run fields, as if every node of the project
  // had been reset when the run started.
  void JoinRun();
  // Stores a value that differs and signals modified and recalc when asked to.
  template <class T>
  bool SetValueField(T& field, const T& value, bool notify);
  // The body of EnsureCalculated inside its error guard.
  void RunCalculation();
  // Sums the upstream outflows of one call into the inflow (and, on the final call, the areas).
  void SumInflows(const TCalcStep& call);
  // The same for a call between a run's first and last: the inflow's ordinate at the step only,
  // from the outflow of each InflowList item as the run reads it.
  void SumStepInflow(int32_t at, const TStepSeries* inflowSeries);
  void FinishRun();  // the end-of-run work of the final call
  void CompactSeries();  // each series made as THydro::Compact keeps it
  void CheckDownstreamOfInflows();
  void CheckFullVolumes();
  void CarryAreas();
};

// ---- Node type predicates ----
bool IsCalcType(TNodeType type);     // Subcat, Reach, Pond, Link
bool IsRoutingType(TNodeType type);  // Reach, Pond, Link
bool IsPondOrLink(TNodeType type);
bool IsPondType(TNodeType type);
// Subcat 1 only; Reach and Link 1..2; Pond 0..3; other types none.
bool IsValidOutflowIndex(TNodeType type, int index);
// The drawing-import items a node type can take automatically (Subcat: Position, Area, Tc).
TImportSet ImportItemsOfType(TNodeType type);

// A sub-interval count read from a file: 1 to MaxSubIntervals. Every routing step loops this many
// times, so a count no engineer would use is refused rather than left to hang a run; one below 1
// would be saved as the default 1.
constexpr int32_t MaxSubIntervals = 10000;
int32_t SubIntervalsFromText(const std::string& text);

// ---- Sorting (comparisons return -1, 0 or 1) ----
// Upper-cased number; a leading run of digits is padded with zeros to nine digits.
std::string NodeNumberKey(const std::string& number);
int CompareNodeNumbers(const TNode* a, const TNode* b);
int CompareNodeNumbersDesc(const TNode* a, const TNode* b);
int CompareNodeTypeAndNumber(const TNode* a, const TNode* b);
int CompareNodeProjectTypeNumber(const TNode* a, const TNode* b);
int CompareNodeSelectTime(const TNode* a, const TNode* b);
// The number with its leading run of decimal digits moved by offset, written in plain decimal
// (leading zeros vanish) before the rest: "07R" + 1 gives "8R". Raises "Numeric prefix not
// present on all nodes!" without leading digits and "Adjustment causes negative numbers!" when
// the sum is below 0 (ProjectRenumber.cpp).
std::string AdjustNumericPrefix(const std::string& number, int64_t offset);
// a, except: [0] = a0 + b0, [1] = max, [4] = max, [3] = min and [2] = [4] - [3].
TProfileExtents AddProfileExtents(const TProfileExtents& a, const TProfileExtents& b);
