// Ponds: storage elements with outlet devices that route flow downstream. The pond's data, file
// keys and element lists (Pond.cpp, PondKeys.cpp), its storage and discharge tables
// (PondTables.cpp) and its routing by Stor-Ind, Dyn-Stor-Ind and Sim-Route (PondRouting*.cpp).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "project/Node.h"
#include "project/PXTypes.h"
#include "routing/Chambers.h"
#include "routing/Devices.h"
#include "routing/StorIndSteps.h"

class TDevCulvert;
class TUnit;

// What the pond holds at one elevation (calculation units), summed over the elements that are
// not embedded, each times the pond's StoreMult.
struct TPondStorage {
  double Storage = 0;
  double WettedArea = 0;
  double SurfaceArea = 0;
  double HorizontalArea = 0;
  bool Exceeded = false;  // some embedded elements displace more than their host holds
};

// {lowest bottom, highest top}, calculation length units.
struct TStorageRange {
  double Bottom = 0;
  double Top = 0;
};

// One entry of an outlet sequence: a device, or (DeviceIndex < 0) the outflow's closing entry,
// with the indexes of the devices whose Routing leads into it.
struct TDeviceSequenceData {
  int32_t DeviceIndex = -1;
  std::vector<int32_t> Feeders;
};
using TOutletSequence = std::vector<TDeviceSequenceData>;
// Index = outflow 0..3.
using TOutletSequenceArray = std::array<TOutletSequence, OutflowCount>;

// The peak of one outflow in the last run.
struct TOutflowPeak {
  double Flow = 0;
  double Time = 0;  // s
  double Elevation = 0;
  double Tailwater = 0;
};

// The state Dyn-Stor-Ind keeps from call to call.
struct TDynState {
  double PrevInflow = 0;  // flow units
  double PrevOutflow = 0;
  double PrevStorage = 0;    // volume units
  double PrevElevation = 0;  // length units
  int32_t Bracket = 0;       // row of the elevation table where the last search ended
  int32_t Evaluations = 0;   // trial states evaluated in this run
  int32_t OverflowRow = -1;  // first row at or above the storage top; -1 not found yet
  // Sim-Route: flow units let out at the last step by automatic overflow, which had already
  // left storage when the level was held at the top.
  double PrevOverflow = 0;
  // Sim-Route: a step may still change what the step before let out, as no node below has
  // taken it in yet.
  bool RevisesStep = false;
  // Sim-Route: the devices pass the same at a level on trial as in earnest and read no node's
  // flow, so a level is evaluated once for the check and the step that stands at it.
  bool EvaluatesOnce = false;
  // The outflows the pond uses (TPond::HasOutflow), looked up once a run.
  std::array<bool, OutflowCount> Outflows{};
  // The nodes whose stage each used outflow's tailwater reads (TNode::TailwaterNode), looked up
  // with Outflows.
  std::array<const TNode*, OutflowCount> TailwaterNodes{};
  // Dyn-Stor-Ind: whether a device's flow depends on its tailwater, so that a row's trial is
  // found again only under the same tailwaters.
  bool RowsReadTailwater = true;
  // Sim-Route: the tailwaters the last step's outflows were worked out under (length units).
  std::array<double, OutflowCount> Tailwaters{};
  // The series of each used outflow, looked up with Outflows; null for the others.
  std::array<THydro*, OutflowCount> OutflowSeries{};
  // Sim-Route: no row of the storage table holds less than the row below it.
  bool StorageNeverFalls = false;
  // Sim-Route: what the pond holds where its outlets stop (TPond::OutletFloorStorage), volume
  // units: a step lets out no more than it holds above that and takes in.
  double FloorStorage = 0;
  // Dyn-Stor-Ind, where every trial's storage and flows run straight between known levels
  // (TPond::TakeStraightTrials): those levels, rising, and the largest storage and flow a trial
  // scales its terms by (volume units) and the largest level it subtracts (length units); no
  // levels otherwise.
  std::vector<double> StraightKinks;
  double TrialScale = 0;
  double LevelScale = 0;
  std::size_t KinkAbove = 0;  // the first of them above the last bracket's low end
  int32_t SimRow = 1;  // Sim-Route: the row SimPlace found last
  int32_t SimLevelRow = 1;  // Sim-Route: the row SimLevel found last
};

// One flow of each outflow 0..3, flow units.
using TSimFlows = std::array<double, OutflowCount>;
struct TOutflowSetup;

// Detention times of a run (TPond::DetentionTimes).
struct TDetentionTimes {
  double PlugFlowTime = 0;  // s
  double PlugVolume = 0;    // volume units
  double PlugFraction = 0;  // of the inflow volume
  std::string PlugFlowStatus;
  double CenterMassTime = 0;  // s
  std::string CenterMassStatus;
};

// A pond evaluated at one elevation during Dyn-Stor-Ind.
struct TTrialState {
  double Elevation = 0;
  double Outflow = 0;  // total
  double Storage = 0;
  double StorageIndication = 0;  // Outflow x dt / 2 + Storage
  std::array<double, OutflowCount> Flows{};
};

// Dyn-Stor-Ind: what a trial at a row of the routing table found, kept while a run lasts where
// the devices pass the same at a level whatever the time and their past (no gate, pump, siphon,
// breach or flow match): each step brackets its target between rows near where the last one
// ended, and finds them again here instead of evaluating the storage and the devices anew.
struct TRowTrial {
  double Elevation = std::numeric_limits<double>::quiet_NaN();  // the row's; NaN none kept
  // The trial whole: a step that finds the row again takes it as it stands.
  TTrialState State;
  std::array<double, OutflowCount> Tailwaters{};  // the flows' tailwaters (length units)
};

// The storage of a pond whose elements are all custom stage tables read linearly, none embedded:
// each element's rows and scale, taken as a routing run starts, so that a trial finds its storage
// in a few operations, by the same arithmetic as TPond::StorageAt and so to the same bits.
struct TLinearStorage {
  struct TElement {
    std::vector<double> Elevations;  // rising strictly, calculation length units
    std::vector<double> Storages;    // raw cumulative storage at each row, volume units
    double Mult = 1;                 // the element's StoreMult
    double OpenSpace = 1;
    int Upper = 0;  // the first row above the level last read, where the next search starts
  };
  std::vector<TElement> Elements;  // empty: the pond reads StorageAt
};

class TPond : public TNode {
public:
  explicit TPond(TProject* project, TNodeType type = ntPond);
  ~TPond() override;

  // ---- TNode operations ----
  // Validates every element, its embedding and the device routings on the initial call, then
  // routes by the project's pond routing method (PondRouting.cpp, PondDynamic.cpp,
  // PondSimRoute.cpp).
  void Calculate(const TCalcStep& call) override;
  bool UsesLargeAreas() const override;
  void Clear(bool full) override;
  // Base keys, then StoreMult, StartElev, FloodElev, AutoBase, AutoStart, Overflow (and the old
  // Shape), then the [STORAGE], [DEVICE] and old [STAGE] sections (PondKeys.cpp).
  void ReadFromList(TStringList& lines) override;
  void WriteToList(TStringList& lines, bool full) const override;
  bool KeepsUnreadLines() const override { return false; }
  // Opens the pond editor, which applies its changes through the pond's setters and the
  // Assign/Clear operations of its element lists.
  void Edit() override;
  // Merge bit 0x100 copies the storage elements, 0x200 the devices.
  void MergeFrom(const TNode& source, uint32_t flags) override;
  void AdjustElevations(double delta) override;
  bool IsDescribed() const override { return !Storages.empty() || !Devices.empty(); }
  void Changed(bool redraw, bool modified, bool recalc) override;
  bool HasOutflow(int index) const override;
  int OutflowSlots() const override { return 3; }  // primary, secondary, tertiary
  bool TakesInflow() const override { return true; }
  bool UsesDownstreamStage(bool withChannels) const override;
  bool HasStage() const override { return true; }
  bool HasStorage() const override { return true; }
  double InitialElevation() const override;
  // What it holds at the printed peak elevation (PondResults.cpp).
  double PeakStorage() override;
  // What it holds where its books start: a pond standing at its start level, at the first
  // ordinate, at that level; otherwise half a step before it (nothing, as it starts empty).
  double StartStorage() override;
  // The elevation series' smoothed peak, or where the books hold more at their start or end than
  // at any ordinate, the stage that holds that, at the first ordinate's time or the books' end
  // (PondResults.cpp).
  THydroStat PrintedPeakElevation() override;
  bool ShowsRouting() const override;
  bool CanAddData() const override { return true; }
  void AddDataTo(TNode* target) override;
  void AddReferencedNumbers(TStringList& numbers) const override;
  // After the inherited check: reverse flow while the downstream stage stood above the pond's,
  // and devices submerged by the downstream peak ([78] to [81] warnings, PondResults.cpp).
  void CheckDownstream(TStringList& messages, int outflowIndex, TNode& downstream) override;
  // The all-nodes table: the inherited columns, then peak area, detention times and the storage
  // at its bottom, start and top.
  void ExportRow(std::string& line, bool heading, bool allColumns, bool commonOnly) override;
  // "Peak Elev=..." and, with storage, "  Storage=..."; empty for an undescribed pond.
  std::string GetListingResults() override;
  // The barrel of a pond whose only device is a culvert; empty otherwise.
  std::string GetListingDescription() override;
  // The storage and the outlet lengths, from the lowest invert to the highest of the storage,
  // the devices, the peak and FloodElev; all zero for an undescribed pond.
  void GetProfileExtents(TProfileExtents& extents) override;
  // The outlet diagram: storage, water up to the peak, each routed device and its marks
  // (PondDiagram.cpp).
  void DrawProfile(TCanvas& canvas, const TRect& rect, int lineWidth, int flags,
                   const TProfileExtents& extents) override;

  // ---- Simple queries ----
  bool IsCatchBasin() const { return !Devices.empty() && Storages.empty(); }
  bool HasAutoOverflow() const { return Overflow >= 0 && !Storages.empty(); }

  // ---- Setters (signal a change only when the value differs) ----
  void SetStoreMult(double value);
  void SetFloodElev(double value);
  // A value equal to LowestInvert is stored as 0 (no starting elevation).
  void SetStartElev(double value);
  void SetAutoBase(bool value);
  void SetAutoStart(bool value);
  void SetOverflow(int32_t value);

  // ---- Element lists ----
  int StorageCount() const { return static_cast<int>(Storages.size()); }
  TChamber* GetStorage(int index) const { return Storages.at(index).get(); }
  int DeviceCount() const { return static_cast<int>(Devices.size()); }
  TDevice* GetDevice(int index) const { return Devices.at(index).get(); }
  // A new element of the type number owned by the caller (the editors' working copies); a number
  // outside the types raises "Invalid chamber type #" (internal) or "Invalid outlet device type #".
  std::unique_ptr<TChamber> CreateStorage(int type);
  std::unique_ptr<TDevice> CreateDevice(int type);
  // The same, appended to the pond's list, which owns it. The pond's caches are dropped but no
  // change is signalled: callers that edit signal once they are done.
  TChamber& AppendStorage(int type);
  TDevice& AppendDevice(int type);
  TChamber* FindStorage(TChamberType type, TWizardType wizType, const std::string& group) const;
  // Make the pond's list equal to the editors' working copies (null entries are skipped).
  void AssignStorages(const std::vector<const TChamber*>& source);
  void AssignDevices(const std::vector<const TDevice*>& source);
  void ClearStorages();
  void ClearDevices();
  // The storage elements in order, as the embedding check takes them.
  std::vector<const TChamber*> BorrowedStorages() const;
  TAreaTypes NeededAreaTypes() const;
  bool HasCustomAreaStorage() const;

  // ---- Outlet sequences ----
  // Builds the four sequences when they are not valid; "Outlet devices cannot form a loop!"
  // guards the recursion.
  void BuildOutletSequences();
  // i < 0: any device; 0..3: a device feeding sequence i; above 3: false.
  bool HasTimeDependentDevice(int index);
  // ResetState(active) on every device, or on those whose type is in the set when not empty.
  void ResetDevices(bool active, const std::vector<TDeviceType>& types = {});
  void ClearDeviceResults();
  // The culvert that Stor-Ind may resize under the project's automatic sizing options: the
  // pond's only culvert with a positive multiplier, neither fed by nor routed into another
  // device; none for a locked pond or one the options do not cover.
  TDevCulvert* AutoSizeCulvert();
  void NoteSwitch(int32_t n);  // 0 counts one switching, else sets the count
  int FedDeviceCount(int deviceIndex) const;  // devices whose Routing names it (0-based)

  // ---- Storage and discharge (PondTables.cpp) ----
  // With raiseOnExcess, embedded elements displacing more than their host raise "Embedded
  // storage exceeds outer storage!" (9730); otherwise Exceeded is set.
  void StorageAt(bool raiseOnExcess, TPondStorage& result, double elevation);
  // The storage alone at an elevation, as StorageAt gives it with raiseOnExcess, for routing
  // trials: read from the table TakeLinearStorage took where the pond has one.
  double TrialStorage(double elevation);
  // Takes the pond's storage as TLinearStorage where it can be, else leaves it empty; called as
  // a routing run starts, after the elements were validated, so that edits between runs count.
  void TakeLinearStorage();
  // Dyn-Stor-Ind, as a run starts, after TakeLinearStorage and with the rows' trials kept: where
  // the storage is taken linearly and each used outflow is one device whose flow runs straight
  // between levels (TDevice::FlowStraightBetween), with no step reading a tailwater, fills the
  // run's StraightKinks, TrialScale and LevelScale for steps of dt seconds; else leaves them
  // empty.
  void TakeStraightTrials(double dt);
  // One element (0-based) with the elements embedded in it, one level deep.
  void ChamberStageAt(int index, TEmbeddedStage& result, double elevation);
  // Over every element; cached until modified.
  TStorageRange StorageRange() { return FStorageRangeValid ? FStorageRange : CacheStorageRange(); }
  TStorageRange PerviousStorageRange();  // over elements neither impervious nor embedded
  // Validates every element (and its embedding) and spans those considered; {0, 0} without.
  TStorageRange ComputeStorageRange(bool all);
  double LowestInvert() const;  // lowest Invert of the storage elements; 0 without any
  // Over every device: least LowestElevation (lowest) or LowestFlowElevation, greatest top.
  TStorageRange DeviceRange(bool lowest) const;
  // Flow of an outflow 0..3 at a headwater, through its outlet sequence; 0 at or below the
  // storage bottom, for another outflow, or without devices.
  double OutflowDischarge(int outflow, int32_t step, double headwater, double tailwater,
                          uint8_t mode);
  double OutflowAtElev(int outflow, int32_t step, uint8_t mode, double elevation);
  // The table elevation just below the first one with flow; 1e6 when none flows. Switching
  // devices are put off first, so the answer never depends on what an earlier run left.
  double LowestFlowElevOfOutflow(int outflow);
  // Before any table of discharge against elevation (routing, reports): validates every device
  // and the device routings, then puts every switching device off.
  void PrepareDeviceTable();
  // keepRange keeps the first and last elevation of a valid table; leastTop raises the top.
  void BuildElevTable(bool keepRange, double leastTop);
  double TableElev(int index);
  int TableCount() { return TablesValid ? static_cast<int>(ElevTable.size()) : BuildTableCount(); }
  void ExtendElevTable(int count);
  // Called once the table has been extended above its top by as much as it reaches below it: a
  // pond without storage, whose devices alone set its level, has the table built again over its
  // whole reach with longer intervals; a pond with storage is overtopped far past its top, and
  // refused (RaiseOvertopped), as Sim-Route refuses a level above its table.
  void RebuildElevTableHigher();

  // ---- Results of a run (PondResults.cpp) ----
  // Each used outflow's peak: its time, the elevation and tailwater then, and the device flows
  // at that moment (PeakDeviceFlows). Pumps are put into their running state first.
  void ComputePeaks();
  void GetOutflowPeak(int index, TOutflowPeak& peak) const { peak = OutflowPeaks.at(index); }
  // Walks the outflow's sequence like OutflowDischarge with trial evaluations at a fractional
  // step, storing each device's Result (zero while dry; a device fed by others passes at most
  // what they deliver, or, when it limits them, they show its control) and RawResult.
  double PeakDeviceFlows(int outflow, double step, double tailwater, double elevation);
  // Detention times from the total outflow and the inflow: plug flow (first in, first out, in
  // plugs of (outflow volume - initial storage) / ordinates) and centre of mass. A status text
  // says why a value could not be calculated; it is empty for a valid value.
  void ComputePlugFlow();
  void ComputeCenterMass();
  // The detention times of the last run, worked out on the first request after the run ended
  // (both statuses "not calculated", times 0, while no run has reached its end since the last
  // one started; everything empty before the first run).
  const TDetentionTimes& DetentionTimes();
  // The storage elements' extents combined, or for a catch basin the devices' lowest elevation
  // over the project's catch-basin width.
  TProfileExtents StorageProfileExtents();

  // ---- Fields ----
  TDeviceList Devices;
  std::vector<std::unique_ptr<TChamber>> Storages;
  double StoreMult = 1;
  double StartElev = 0;  // 0 none
  // What the outflows pass at the start elevation of the last run, flow units; 0 without one.
  double StartRelease = 0;
  // The level the last run started at (elevation): StartElev, held to the storage's top; 0 none.
  double StartLevel = 0;
  // Whether the last run started the pond standing at StartLevel, above the routing table's
  // first elevation. Every method then stands it there at the first ordinate, where its books
  // start: the step after takes in and lets out that ordinate's flows over a whole step, so that
  // what it let out is what it held above where it stands at the end, and no half step before the
  // span is counted.
  bool StandsAtStart() const {
    return StartLevel != 0 && !ElevTable.empty() && StartLevel > ElevTable[0];
  }
  // The half steps a storage-indication run's books run past its last ordinate: one, or two
  // where that ordinate is the first of a pond standing at its start level, which counts its
  // flows over the whole step after it.
  int HalfStepsPastEnd(int32_t last) const { return last == 0 && StandsAtStart() ? 2 : 1; }
  double FloodElev = 0;  // 0 none
  double ElevStep = 0;
  int32_t ExtraPoints = 0;
  int32_t SwitchCount = 0;
  int32_t SwitchCountAtEnd = 0;
  bool AutoBase = false;
  bool AutoStart = false;
  bool SequencesValid = false;
  bool TablesValid = false;
  bool HasTimeDependent = false;
  TOutletSequenceArray OutletSequences;
  // Each outflow's only device where its sequence holds no other (-1 otherwise), built with the
  // sequences.
  std::array<int32_t, OutflowCount> LoneDevices{-1, -1, -1, -1};
  std::array<TOutflowPeak, OutflowCount> OutflowPeaks{};
  TDynamicRealArray ElevTable;
  TDynamicRealArray SimStorageTable;
  TDynState DynState;
  // Dyn-Stor-Ind: the rows' trials kept while a run lasts, a row in slot row % size (a power of
  // two); empty where the devices do not pass the same at a level each time.
  std::vector<TRowTrial> RowTrials;
  // The storage elements' rows for routing trials, taken as a run starts (TakeLinearStorage).
  TLinearStorage LinearStorage;
  // Left by the last storage-indication routing until the run ends (KeepWorkedOutSeries).
  std::unique_ptr<TStorIndKept> StorIndKept;
  // Outflow 0..3 taking automatic overflow; -1 none. It hides TNode::Overflow, the overflow
  // hydrograph, which pond code reaches as TNode::Overflow.
  int32_t Overflow = -1;

protected:
  void KeepWorkedOutSeries() override;  // the rows and fractions of StorIndKept

private:
  void SetFlag(bool& field, bool value, bool redraw);  // signals modified and recalc on a change
  // PondKeys.cpp
  void ReadSections(TStringList& lines, TPondShape shape);
  void WriteSections(TStringList& lines) const;
  // Pond.cpp
  void VisitOutlet(int outflow, int target, int& depth);
  // PondRouting.cpp
  void ValidateElements();
  void PrepareStart(int32_t step);
  // What the pond holds where its outlets stop (volume units): at the row of the routing table
  // below the first from the bottom at which its outflows pass anything, discharging freely (no
  // tailwater raises that level); nothing where the first row above the bottom passes something,
  // or where a device keeps a time of its own (a pump, a gate), whose state sets where it stops.
  double OutletFloorStorage(int32_t step);
  // The most a pond standing at its start level lets out at the first ordinate (flow units): over
  // the whole step after it, no more than it holds above where its outlets stop (storage, volume
  // units) and what comes in (inflow, flow units).
  double StartOutflowLimit(int32_t step, double storage, double inflow, double dt);
  void Route(const TCalcStep& call);  // by the project's pond routing method
  void RouteStorInd();
  void RouteDynStorInd(const TCalcStep& call);
  // PondSimRoute.cpp
  void RouteSimNoStorage(const TCalcStep& call);
  void RouteSimStorage(const TCalcStep& call);
  // Scales the outflows at a step down to let out no more than available (flow units) in all.
  void LetOutOnly(int32_t step, double available);
  // The level at which the Sim-Route table holds a storage (volume units), within the table.
  double SimLevel(double storage);
  // Where a Sim-Route step finds a storage (volume units, above 0 and at most the table's top)
  // in a table of two rows or more: the row above it (the first from 1 holding at least as
  // much, or the last), the level interpolated there, and whether that row holds no more than
  // the one below (Flat: the level is that row's, where the step cannot go on).
  struct TSimPlace {
    int Row = 0;
    double Level = 0;  // elevation
    bool Flat = false;
  };
  TSimPlace SimPlace(double storage);
  // Each outflow's discharge at an elevation as Sim-Route evaluates it at a step; the total.
  double SimFlows(int32_t step, double elevation, const TOutflowSetup& setup, uint8_t mode,
                  TSimFlows& flows);
  // Each outflow's discharge at an elevation as the Sim-Route step to ordinate step evaluates
  // it, in earnest, stored at the step; the total.
  double SimStepFlows(int32_t step, double elevation);
  // Whether the explicit step to ordinate step, from held (volume units) with inflow and the
  // devices' outflow (flow units) held over dt seconds, ends with an outflow on the other side
  // of the inflow than it began, or with less than nothing stored.
  bool SimStepOvershoots(int32_t step, double held, double inflow, double outflow, double dt);
  // Takes the step to ordinate step again in sub-steps, each short enough that the outflow
  // settles towards the inflow without passing it and lets out no more than is held; the
  // outflows at ordinate step - 1 become their means over the step, with the automatic overflow
  // (flow units) let out there kept. Returns the devices' mean outflow in all.
  double SubStepSimStep(int32_t step, double held, double inflow, double overflow, double dt);
  // Refuses a pond whose Sim-Route step to ordinate step rose past the top of its table: where
  // routing its inflow (SimInflowAhead) at a whole part of the step dt (s) keeps it under, the
  // step is named as the cause with the longest such step that does; otherwise as overtopped.
  [[noreturn]] void RaiseSimOvertopped(int32_t step, double dt);
  // The pond's inflow at every ordinate of the run known as a step runs, as far as the nodes it
  // comes from know their outflows (those calculated before the run or working their whole
  // outflow out as it starts, a subcatchment, to the run's end); true when that is to the run's
  // end.
  bool SimInflowAhead(std::vector<double>& inflow) const;
  // Whether Sim-Route's explicit rule, taking each step of dt seconds in parts (the inflow
  // interpolated), routes the inflow (an ordinate each) from the start without the storage
  // passing the table's top, reading the levels below as they stood at the step before or, past
  // ordinate step, as the run last knew them. Evaluates the devices on trial and leaves their
  // switches as found.
  bool SimStaysUnderTop(const std::vector<double>& inflow, int32_t step, double dt, int parts);
  // TailwaterAtStep of a used outflow during a run step by step, through the node looked up as
  // the run started (DynState.TailwaterNodes).
  double RunTailwater(int index, int32_t step) const {
    const TNode* node = DynState.TailwaterNodes[index];
    return step >= 0 ? (node ? node->Elevation->GetValue(step) : NoElevation)
                     : TailwaterAtStep(index, step);
  }
  // PondDynamic.cpp
  void TrialState(uint8_t mode, TTrialState& state, double elevation, int32_t step,
                  const std::array<bool, OutflowCount>& used,
                  const std::array<double, OutflowCount>& tailwaters);
  // Whether the devices pass the same at a level on every trial, whatever the step.
  bool RowTrialsRepeat() const;
  // Dyn-Stor-Ind's first ordinate of a pond standing at its start level: there, letting out what
  // its outlets pass there, within what it holds above them (StartOutflowLimit).
  void StandAtStart(const TCalcStep& call, const TOutflowSetup& setup);
  // PondMessages.cpp
  void AddEndOfRunMessages();
  // PondResults.cpp
  void MarkControlledFeeders(int deviceIndex);

  // Detention times are read only by listings and tables, so a run leaves them to the first
  // request (DetentionTimes) unless net flows may still change the series they come from. Readers
  // on several threads may ask at once: the first works them out, the others wait for it.
  TDetentionTimes FDetention;
  // A run has ended whose detention times are not worked out yet; cleared once they are.
  std::atomic<bool> FDetentionDue{false};
  TStorageRange CacheStorageRange();  // StorageRange when its cache is not valid
  int BuildTableCount();              // TableCount when the table is not valid
  TStorageRange FStorageRange;
  TStorageRange FPerviousRange;
  bool FStorageRangeValid = false;
  bool FPerviousRangeValid = false;
};
