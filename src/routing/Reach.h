// Reaches: a length of open channel or closed conduit that routes its inflow downstream. The
// reach's data, setters and file keys (Reach.cpp, ReachKeys.cpp), its stage table and composite
// roughness (ReachStage.cpp, ReachRoughness.cpp), its routing by eight methods (ReachRouting.cpp,
// ReachMuskingum.cpp), and its results, checks and profile (ReachResults.cpp, ReachProfile.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "project/Node.h"
#include "project/PXTypes.h"
#include "routing/PipeUtils.h"
#include "routing/StorIndSteps.h"

class TCanvas;
struct TRect;

// What describes a reach. None passes the inflow straight on.
enum class TReachGeometry : uint8_t {
  None,
  Pipe,            // a conduit (Shape)
  Trapezoid,       // BotWidth, Depth, SideZLeft, SideZRight
  Parabolic,       // TopWidth at Depth
  StageDischarge,  // user stages of depth, area and discharge
  StageAreaPerim,  // user stages of depth, area and wetted perimeter
  CrossSection,    // surveyed stations and elevations
};

// One row of a stage table the user gives (geometries 4 and 5), or one derived from a surveyed
// cross-section (geometry 6, never written to a file). Calculation units.
struct TUserReachStage {
  double Depth = 0;  // above the inlet invert
  double Area = 0;   // flow area
  double Perim = 0;  // wetted perimeter
  double Disch = 0;  // discharge
};

// One surveyed ground point; its n is that of the stretch that ends at this point.
struct TReachSegment {
  double Dist = 0;  // station, length
  double Elev = 0;  // elevation, length
  TMannings Mannings;
};

// The user stages as columns; Perims is filled only for geometry 5, Discharges only for 4.
struct TReachStageArrays {
  TDynamicRealArray Depths, Areas, Perims, Discharges;
};
// The segments as columns; N is filled only when ManMode is not Const.
struct TReachSegmentArrays {
  TDynamicRealArray Stations, Elevations, N;
};

// One hydraulic row of a reach at a depth above its inlet invert (calculation units). The zero
// record is all zero.
struct TStageData {
  double Depth = 0;
  double Area = 0;
  double Storage = 0;  // Area x Length
  double Perim = 0;    // wetted perimeter
  double Flow = 0;
  double Velocity = 0;
  double N = 0;        // the (composite) Manning's n; 0 where it does not apply
  double TopWidth = 0;
};
using TStageDataArray = std::vector<TStageData>;

// ---- Routing state kept from call to call ----

// What a full pipe holds back above its capacity, as the books count every volume: the
// trapezoid of the flow it took in and could not route, step by step (each step's held-back
// flow is the inflow less what the pipe routed, the change of the carried flow).
struct THeldBack {
  double Volume = 0;  // held back at the last step's end
  double Rate = 0;    // flow held back at the last step, flow units
  // A step of dt seconds over which the flow carried above the pipe went from before to after.
  void Step(double before, double after, double dt) {
    const double rate = after - before;
    Volume += (Rate + rate) * dt / 2;
    Rate = rate;
  }
};

struct TSimRouteState {
  double Carry = 0;  // volume held back above a full pipe
  double PrevStorage = 0;
  double PrevInflow = 0;
  double PrevOutflow = 0;
  double PrevArea = 0;  // flow area of the previous step's outflow
};

struct TDynStorIndState {
  double PrevInflow = 0;
  double PrevOutflow = 0;
  double PrevStorage = 0;
  double Carry = 0;  // inflow held back above a full pipe, flow units
  THeldBack Held;
  int32_t Row = 0;   // where the last bracket search ended
};

// Muskingum-Cunge and Convex: the coefficients of the run and the state between calls. The
// report shows the parameters, so they stay after the run.
struct TMuskingumState {
  double I1 = 0;         // previous inflow
  double O1 = 0;         // previous outflow
  double S1 = 0;         // previous storage
  double Carry = 0;      // inflow held back above a full pipe
  THeldBack Held;
  double Inflow = 0;     // current inflow (static sub-steps)
  double Increment = 0;  // inflow increment per static sub-step
  double K = 0;          // s
  double X = 0;
  double M = 0;          // kinematic wave ratio celerity / velocity
  double Celerity = 0;   // calculation velocity units
  double Dt = 0;         // routing step, s
  double Dx = 0;         // sub-reach length
  double D = 0;          // divisor of the coefficients
  double C0 = 0;         // applied to the previous inflow
  double C1 = 0;         // applied to the current inflow
  double C2 = 0;         // applied to the previous outflow
  double C = 0;          // Convex coefficient before its adjustment to the step
  double ComputedReaches = 0;
  int32_t Row = 0;
  int32_t N = 1;         // sub-reaches
  TStageData Reference;  // the row at the reference flow
  TDynamicRealArray Flows;  // N + 1 sub-reach boundary flows of the previous step
  // Volume the reach holds beyond what its flows imply by the routing's own relation (short of
  // it when negative), left by a step whose flows the reach's limits set (a full pipe, the
  // section's capacity, what it holds); the next step lets it out (or holds it back), so that
  // the reach empties as its flows stop.
  double Untied = 0;
  bool Tied = false;  // the reach's limits have set the flows this run
  // The most the reach lets out (flow units): TReach::FlowLimit.
  double FlowLimit = 0;
  // The table's depths and flows never fall (TReach::StageColumnsRise): a search for the
  // outflow's depth starts at FlowRow, where the last one ended.
  bool ColumnsRise = false;
  int32_t FlowRow = 1;
};

// The conduit of a pipe reach, all a conversion to a pond with a culvert outlet needs.
struct TReachPipe {
  TPipeShape Shape;
  double Length = 0;
  double InletInvert = 0;
  double OutletInvert = 0;
  TMannings Mannings;
  double DischMult = 1;
  double FloodDepth = 0;  // above the inlet invert; 0 none
};

// Merge mask bits of the reach's own data.
inline constexpr uint32_t MergeReachGeometry = 0x400;
inline constexpr uint32_t MergeReachLength = 0x800;

// Sub-reaches of the Muskingum-Cunge and Convex cascades, given or computed. Every step routes
// through each of them, so a count no reach needs is refused rather than left to hang a run.
inline constexpr int32_t MaxSubReaches = 10000;

class TReach : public TNode {
public:
  explicit TReach(TProject* project, TNodeType type = ntReach);
  ~TReach() override;

  // ---- TNode operations ----
  // Routes by the project's reach routing method (ReachRouting.cpp).
  void Calculate(const TCalcStep& call) override;
  // Full or not, back to an undescribed reach with multiplier 1; RefFlow keeps its value.
  void Clear(bool full) override;
  void ReadFromList(TStringList& lines) override;  // ReachKeys.cpp
  void WriteToList(TStringList& lines, bool full) const override;
  bool KeepsUnreadLines() const override { return false; }
  void Edit() override;
  // Bit 0x400 copies the geometry by the source's kind, 0x800 (from a described source) its
  // length, n and inverts.
  void MergeFrom(const TNode& source, uint32_t flags) override;
  // Raises both inverts and every segment elevation of a described reach.
  void AdjustElevations(double delta) override;
  bool IsDescribed() const override { return Geometry != TReachGeometry::None; }
  void Changed(bool redraw, bool modified, bool recalc) override;
  bool HasOutflow(int index) const override;  // 1; 2 while Overflow is on
  int OutflowSlots() const override { return 2; }
  bool TakesInflow() const override { return true; }
  bool HasStage() const override { return true; }
  bool HasStorage() const override { return true; }
  // NoElevation when not described, else the inlet invert plus InitialDepth.
  double InitialElevation() const override;
  double PeakStorage() override;  // smoothed peak of the storage series
  double StartStorage() override;
  double EndDetained() const override { return HeldAtEnd; }
  bool ShowsRouting() const override;
  // Adds its warnings about the receiving node's stage to that node's messages
  // (ReachResults.cpp).
  void CheckDownstream(TStringList& messages, int outflowIndex, TNode& downstream) override;
  void ExportRow(std::string& line, bool heading, bool allColumns, bool commonOnly) override;
  std::string GetListingResults() override;
  // Raises "Invalid length" (through Slope) and the geometry errors of FullDepth.
  std::string GetListingDescription() override;
  void GetProfileExtents(TProfileExtents& extents) override;  // ReachProfile.cpp
  // A side view from the inlet (left) to the outlet (right) between an elevation axis, which
  // names the inverts, the peak water and the top, and a distance axis; pfFramed frames it.
  void DrawProfile(TCanvas& canvas, const TRect& rect, int lineWidth, int flags,
                   const TProfileExtents& extents) override;

  // ---- Simple queries ----
  bool IsPipe() const { return Geometry == TReachGeometry::Pipe; }
  // The conduit of a pipe reach (meaningful for a pipe reach only).
  TReachPipe PipeGeometry() const;
  // (InletInvert - OutletInvert) / Length; raises "Invalid length" for a Length not above 0.
  double Slope() const;
  double InletFillElevation() const;  // InletInvert plus the pipe's inside fill
  double InitialDepth() const;        // depth of the base flow; 0 when not described
  bool UsesStageTable() const;        // geometry 4 or 5
  bool IsCrossSection() const { return Geometry == TReachGeometry::CrossSection; }
  bool UsesSubdividedN() const;       // a cross-section with Horton, Pavlovskii or Lotter n
  bool UsesMuskingumCunge() const;    // the project routes reaches by (Dyn-)Muskingum-Cunge
  bool UsesConvex() const;            // ... by (Dyn-)Convex

  // ---- Setters: store a different value and signal modified and recalc ----
  void SetDischMult(double value);
  void SetLength(double value);
  void SetInletInvert(double value);
  void SetOutletInvert(double value);
  void SetFloodDepth(double value);
  void SetRefFlow(double value);
  void SetMFactor(double value);
  void SetCValue(double value);
  void SetSubReaches(int32_t value);
  void SetMannings(const TMannings& value);
  void SetGeometryKind(TReachGeometry value);
  void SetManMode(TManningMode value);
  void SetInterpMode(TInterpMode value);
  void SetOverflow(bool value);  // also redraws

  // ---- Geometry setters: each first sets the kind ----
  void ClearGeometry();
  void SetPipeShape(const TPipeShape& shape);
  // Raises "Invalid reach geometry", changing nothing, when the bottom width and both slopes
  // are 0.
  void SetTrapezoid(double bottomWidth, double depth, double leftSlope, double rightSlope);
  void SetParabolic(double topWidth, double depth);
  // One user stage per depth; areas and discharges (perimeters) beyond their arrays are 0.
  void SetStageDischTable(const TDynamicRealArray& depths, const TDynamicRealArray& areas,
                          const TDynamicRealArray& discharges);
  void SetStageAreaPerimTable(const TDynamicRealArray& depths, const TDynamicRealArray& areas,
                              const TDynamicRealArray& perimeters);
  // As many segments as the shorter of stations and elevations; n 0 and no description beyond
  // their arrays.
  void SetCrossSection(const TDynamicRealArray& stations, const TDynamicRealArray& elevations,
                       const TDynamicStringArray& nDescriptions, const TDynamicRealArray& nValues);

  // ---- Rows ----
  int StageCount() const { return static_cast<int>(Stages.size()); }
  const TUserReachStage& GetStage(int index) const { return Stages.at(index); }
  TUserReachStage& GetStage(int index) { return Stages.at(index); }
  int SegmentCount() const { return static_cast<int>(Segments.size()); }
  const TReachSegment& GetSegment(int index) const { return Segments.at(index); }
  TReachSegment& GetSegment(int index) { return Segments.at(index); }
  // Removes rows from the end or appends empty ones; notify signals modified and recalc.
  void SetStageCount(int count, bool notify);
  void SetSegmentCount(int count);  // always signals
  void GetStageDischArrays(TDynamicRealArray& depths, TDynamicRealArray& areas,
                           TDynamicRealArray& discharges) const;
  void GetStageAreaPerimArrays(TDynamicRealArray& depths, TDynamicRealArray& areas,
                               TDynamicRealArray& perimeters) const;
  void GetCrossSectionArrays(TDynamicRealArray& stations, TDynamicRealArray& elevations,
                             TDynamicStringArray& nDescriptions, TDynamicRealArray& nValues) const;
  TReachStageArrays GetStageArrays() const;
  TReachSegmentArrays GetSegmentArrays() const;

  // ---- Stage table and hydraulics (ReachStage.cpp, ReachRoughness.cpp) ----
  // The row at a depth from the geometry, DischMult applied; the zero record at or below 0.
  // Raises "Mannings flow data missing", "Invalid length" and the cross-section errors.
  TStageData ComputeAtDepth(double depth);
  double TopWidthAtDepth(double depth) { return ComputeAtDepth(depth).TopWidth; }
  // The depth of the geometry when full; raises "Invalid geometry" (9660) and its kin,
  // "Missing stage data" and "Missing cross-section data" (9670).
  double FullDepth();
  // Rebuilds StageTable, MValues, CapacityRow and FloodRow and resets the run results. A closed
  // conduit's rows carry at most its full-flow capacity (the CapacityRow flow), so that its
  // outflow never falls as it fills.
  void BuildStageTable();
  // The most the reach lets out (flow units): a closed conduit's full-flow capacity, which its
  // section carries from where its flow first reaches it up to the crown; unbounded for an open
  // section, whose table extends above its top.
  double FlowLimit() const;
  // Linear interpolation in StageTable (the last two rows extrapolated above it); the search
  // continues from row, which it leaves at the upper row used.
  TStageData PropertiesAtDepthFrom(int32_t& row, double depth) const;
  TStageData PropertiesAtDepth(double depth) const;
  // The depth at which the table carries the flow; the pipe fill for no flow or no table.
  double DepthAtFlow(double flow) const;
  // The row a reach reports while it lets out flow and holds at's storage: at as it is, or where
  // the section carries less than the flow at at's depth, the row at the depth that carries it
  // (with at's storage). An outlet runs at least as deep as its flow needs. Where the table's
  // columns rise (StageColumnsRise) the search starts from row, which may be any row: it ends
  // where a search from the table's start ends, sooner the nearer row is, and leaves row there.
  void DeepenToCarry(double flow, TStageData& at, bool rising, int32_t& row) const;
  // Whether the table has two rows or more, none with a depth or flow below the row before's and
  // none not a number.
  bool StageColumnsRise() const;
  // The Muskingum-Cunge m at a depth; 0 without one m per table row.
  double MValueAtDepth(double depth) const;
  // Brings MinElev, MaxElev and the rows derived from the cross-section up to date.
  void PrepareCrossSection();

  // ---- Results (ReachResults.cpp) ----
  // Peak water depth above the inlet invert, at least 0; a pipe's at most its rise.
  double PeakDepth();
  double AvgTravelTime() const;  // Length / AvgVelocity, s; 0 without a velocity
  double MinTravelTime() const;  // Length / MaxVelocity, s; 0 without a velocity
  TPipeShapeText ShapeText(bool markWidthHeight) const;
  // PctCapacity as the summary shows it: "n/a" when the capacity is zero.
  std::string PctCapacityText() const;
  // The report's "Peak Storage= .. @ .." line: the smoothed peak of what the section holds.
  std::string PeakStorageLine();
  // The report's line of the most a full pipe detained beyond its section, when, and what the
  // full section holds; empty where nothing was detained.
  std::string DetainedLine();

  // ---- Fields ----
  TReachGeometry Geometry = TReachGeometry::None;
  TPipeShape Shape;
  TShapeCache ShapeCache;
  double DischMult = 1;
  double BotWidth = 0;   // trapezoid, length
  double TopWidth = 0;   // parabolic channel at Depth, length
  double Depth = 0;      // channel depth of a trapezoid or parabolic channel, length
  double SideZLeft = 0;  // horizontal per vertical
  double SideZRight = 0;
  double Length = 0;
  double InletInvert = 0;   // elevation
  double OutletInvert = 0;  // elevation
  double FloodDepth = 0;    // above the inlet invert; 0 none
  TMannings Mannings;
  std::vector<TUserReachStage> Stages;
  std::vector<TReachSegment> Segments;
  // Run results: the largest held-back flow (a volume after the final call), the largest and
  // (after the final call) mean velocity, and the peak inflow as a percentage of the capacity
  // (CapacityNotApplicable when the capacity is zero).
  double MaxDetained = 0;
  // The water a full pipe still held back above its capacity when the run ended (a volume): the
  // pipe has not let it out, and its section does not hold it (EndDetained).
  double HeldAtEnd = 0;
  // What the storage took in less let out over the half step after the last ordinate (a volume,
  // TNode::HalfStepPastEnd) by the pass that set the results; the end of the run adds it to
  // HeldPastEnd.
  double EndHalfStep = 0;
  double MaxVelocity = 0;
  double AvgVelocity = 0;
  double PctCapacity = 0;
  // Muskingum-Cunge and Convex parameters; 0 means computed.
  double RefFlow = 0;  // flow units
  double Cvalue = 0;
  double mFactor = 0;
  int32_t SubReaches = 0;
  TStageData CapacityRow;  // the full-depth row
  TStageData FloodRow;     // the row at FloodDepth, or CapacityRow
  int32_t VelocityCount = 0;
  TManningMode ManMode = TManningMode::Const;
  TInterpMode Interp = TInterpMode::Linear;
  bool StagesValid = false;  // the rows derived from the cross-section are current
  // Flow above the capacity leaves by the secondary outflow. Hides TNode::Overflow, the overflow
  // hydrograph, which reach code does not use.
  bool Overflow = false;
  double MinElev = 0;  // lowest and highest segment elevation
  double MaxElev = 0;
  TDynamicRealArray MValues;  // Muskingum-Cunge m of each stage-table row
  TStageDataArray StageTable;
  TSimRouteState SimRouteState;
  TDynStorIndState DynStorIndState;
  TMuskingumState MuskingumState;
  // Left by the last storage-indication routing until the run ends (KeepWorkedOutSeries): the
  // stage rows and, each step, the pair of rows its state lay between.
  std::unique_ptr<TStorIndKept> StorIndKept;

  static constexpr double CapacityNotApplicable = -1;

private:
  // ReachProfile.cpp: the side view and its axes inside the area, its labels clear of the title
  // where one is written over it.
  void DrawSideView(TCanvas& canvas, const TRect& area, int lineWidth, const TProfileExtents& extents,
                    const std::optional<TRect>& title);
  // Reach.cpp: the user stages with one further column (Disch or Perim).
  void SetUserStages(TReachGeometry kind, const TDynamicRealArray& depths,
                     const TDynamicRealArray& areas, const TDynamicRealArray& values,
                     double TUserReachStage::*column);
  void GetUserStageColumns(TDynamicRealArray& depths, TDynamicRealArray& areas,
                           TDynamicRealArray& values, double TUserReachStage::*column) const;
  // ReachStage.cpp / ReachRoughness.cpp
  TStageData FromSection(const TSectionData& section, double depth);
  TStageData CompositeProps(double depth);
  TStageData InterpolateUserStages(double depth);
  void BuildCrossSectionStages();
  void InsertStageDepth(std::size_t& row, double tolerance, double depth);
  // A closed conduit's rows above its full-flow capacity carry that capacity.
  void ClipToFullFlow();
  // The table's properties at a depth, interpolated between row - 1 and row (1..rows - 1).
  TStageData PropertiesInRow(int32_t row, double depth) const;
  // DepthAtFlow, its search starting at row where the columns rise; leaves row at the upper row
  // of the flow's bracket.
  double DepthAtFlowFrom(double flow, bool rising, int32_t& row) const;
  // m of every user stage (fromUserStages) or of every table row.
  TDynamicRealArray CalcMValues(bool fromUserStages);
  void CheckUserStageDepths() const;
  // ReachRouting.cpp
  void AutoSizePipe(void (TReach::*procedure)());
  // Delays an outflow by a travel time (seconds); before the first ordinate it reads the flow the
  // reach started carrying. The storage holds, at every ordinate, what the delay has on its way
  // (from what the reach carried at the start to what it carries past the run's end), and the
  // half step after the last ordinate is the delayed outflow's. Where the delayed outflow needs a
  // deeper section than the reach then holds, the reach reports that depth.
  void TranslateOutflow(THydro& outflow, double delay);
  // The flow the reach carries as the run starts: its inflow at the first ordinate less the
  // runoff of the subcatchments that drain into it, which starts with the rain there; what is
  // left (its base flow, what a node above carries from before the run, a link's hydrograph)
  // was flowing before. 0 when nothing is left.
  double StartFlow() const;
  // The row a storage-indication run starts at: where the table carries StartFlow (at most the
  // FlowLimit); the zero record, an empty reach, when that is 0.
  TStageData StorIndStartRow() const;
  // Storage indication over the whole hydrograph, from the StorIndStartRow.
  void RouteStorInd();
  void RouteDynStorInd(const TCalcStep& call);
  void RouteSimRoute(const TCalcStep& call);
  // What Sim-Route reads at a storage (volume): the depth, the flow (a pipe's capacity above its
  // full storage) and the flow area; all 0 when empty.
  struct TSimRouteRow {
    double Depth = 0, Flow = 0, Area = 0;
  };
  TSimRouteRow SimRouteRowAt(double storage);
  // The mean outflow over a Sim-Route step of dt seconds from held (volume) in storage, taking in
  // inflow and letting out outflow at its start, taken in sub-steps short enough that the
  // outflow never passes the inflow it settles towards.
  double SimRouteSubSteps(double held, double inflow, double outflow, double dt);
  void SampleVelocity(double flow, double area);
  // The Detained series at a step (a volume): made only once a step holds water back. Most
  // reaches never hold water back: they make no series and write nothing, at the cost of a test
  // a step.
  void WriteDetained(int32_t step, double volume) {
    // A later pass of the sizing, or a later trial of the step, overwrites what an earlier one
    // held back.
    const THydro* detained = Detained.IfMade();
    if (volume > 0 || (detained && detained->Count() > 0)) Detained->SetValue(step, volume);
  }
  // At a pipe's run's end, has what its books hold where they end (EndStorage and EndDetained
  // together, unchanged) split as the pipe holds it: its section between empty and full, the
  // rest detained above it.
  void KeepEndWithinSection();
  // Flow above the capacity goes to the overflow when Overflow is on: returns the excess and
  // caps the flow.
  double TakeOverflow(double& flow) const;
  void WriteStep(int32_t step, double outflow, double excess, double depth, double storage);
  // ReachMuskingum.cpp
  void RouteMuskingumConvexStatic();
  void RouteMuskingumConvex(int32_t step, int32_t subCount, bool firstSub, bool lastSub,
                            bool initial, bool final, bool dynamic);
  void SetUpMuskingumConvex(int32_t subCount, bool dynamic);
  // ReachResults.cpp
  void AddEndOfRunMessages();
  // ReachScale.cpp: the celerity over the velocity at the reference flow (Muskingum-Cunge's m;
  // for Convex from the stage rows about it), and the warnings of a reach whose outflow rises in
  // a few routing steps or that is too flat for the method's weighting.
  double KinematicRatio() const;
  void WarnRoutingScale();

  TDynamicRealArray IndicationTable;  // Dyn-Stor-Ind: storage indication of each table row

  // The elevation, storage and outflow kept as the rows and fractions of StorIndKept, where they
  // give them again.
  void KeepWorkedOutSeries() override;
  // A fresh record of steps on the stage table as it stands.
  std::unique_ptr<TStorIndKept> StartStorIndRecord(std::size_t steps) const;
};

// The inside fill of a pipe reach; 0 for every other geometry.
double ReachPipeFill(const TReach& reach);

// Every field of the row a fraction t of the way from lo to hi (beyond hi for t > 1).
TStageData InterpolateStageData(const TStageData& lo, const TStageData& hi, double t);

// Interpolations between user stages.
double LinearInterp(double lo, double hi, double t);
// lo (hi / lo)^t when both are positive, else linear.
double LogInterp(double lo, double hi, double t);
// The parabola through three points at x, not below 0; linear through the outer two when two
// x coincide.
double QuadraticThrough3(double x0, double y0, double x1, double y1, double x2, double y2,
                         double x);
