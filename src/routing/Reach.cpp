// Reaches: life cycle, simple queries, setters, the geometry setters with their row lists and
// column views, merging and raising elevations.
#include "routing/Reach.h"

#include <algorithm>

#include "project/EditorServices.h"
#include "project/Hydro.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/Utils.h"

namespace {

// The index test makes a short column read as the fallback from its end on. T is deduced from both
// the vector and the fallback, so callers must pass 0.0 or std::string() and not a plain 0.
template <class T>
T ValueOr(const std::vector<T>& values, std::size_t i, T fallback) {
  return i < values.size() ? values[i] : fallback;
}

// Copies the source's geometry through the setters by its kind; none copies nothing.
void CopyGeometry(TReach& to, const TReach& from) {
  // Each case returns, so the throw below the switch is reached only by a value outside the
  // enumeration. The interpolation mode travels only with the two stage kinds and the Manning's
  // mode only with a cross-section; for the other kinds the target keeps its own.
  switch (from.Geometry) {
    case TReachGeometry::None: return;
    case TReachGeometry::Pipe: return to.SetPipeShape(from.Shape);
    case TReachGeometry::Trapezoid:
      return to.SetTrapezoid(from.BotWidth, from.Depth, from.SideZLeft, from.SideZRight);
    case TReachGeometry::Parabolic: return to.SetParabolic(from.TopWidth, from.Depth);
    case TReachGeometry::StageDischarge: {
      TDynamicRealArray depths, areas, discharges;
      from.GetStageDischArrays(depths, areas, discharges);
      to.SetStageDischTable(depths, areas, discharges);
      return to.SetInterpMode(from.Interp);
    }
    case TReachGeometry::StageAreaPerim: {
      TDynamicRealArray depths, areas, perimeters;
      from.GetStageAreaPerimArrays(depths, areas, perimeters);
      to.SetStageAreaPerimTable(depths, areas, perimeters);
      return to.SetInterpMode(from.Interp);
    }
    case TReachGeometry::CrossSection: {
      TDynamicRealArray stations, elevations, nValues;
      TDynamicStringArray descriptions;
      from.GetCrossSectionArrays(stations, elevations, descriptions, nValues);
      to.SetCrossSection(stations, elevations, descriptions, nValues);
      return to.SetManMode(from.ManMode);
    }
  }
  throw InternalError("Undefined reach type");
}

}  // namespace

// Outflow slots count from 1, as in HasOutflow: 1 is the ordinary outflow, 2 the overflow. Both
// hydrographs are named here whether or not the overflow is switched on.
TReach::TReach(TProject* project, TNodeType type) : TNode(project, type) {
  Outflows[1].Hydro->Name = "Outflow";
  Outflows[2].Hydro->Name = "Overflow";
}

TReach::~TReach() = default;

// ---- TNode operations ----

void TReach::Clear(bool full) {
  // The multiplier, sub-reach count and kind go through their setters, which signal a change when
  // the value differs; the fields after them are assigned directly and signal nothing themselves.
  TNode::Clear(full);
  SetDischMult(1);
  SetSubReaches(0);
  SetGeometryKind(TReachGeometry::None);
  ManMode = TManningMode::Const;
  Interp = TInterpMode::Linear;
  ShapeCache.Reset();
  Stages.clear();
  Segments.clear();
  StagesValid = false;
  Shape = TPipeShape{};
  BotWidth = TopWidth = Depth = 0;
  SideZLeft = SideZRight = 0;
  Length = 0;
  InletInvert = OutletInvert = 0;
  FloodDepth = 0;
  Mannings = TMannings{};
  Cvalue = 0;
  mFactor = 0;
  Overflow = false;
}

void TReach::Edit() {
  TNode::Edit();
  EditorServices().EditNode(*this);
}

// The setters' signals end here, so this is where whatever is derived from the reach's data must
// be dropped. It happens before the base is told, so that anything the base sets off finds the
// cached shape and derived rows already marked stale. A call that only redraws keeps both.
void TReach::Changed(bool redraw, bool modified, bool recalc) {
  if (modified) {
    ShapeCache.Reset();
    // The derived rows carry flows, which n, the slope and the length change as well.
    StagesValid = false;
  }
  TNode::Changed(redraw, modified, recalc);
}

// Slot 2 exists only while the Overflow switch is on, and any other index, 0 included, has no
// outflow.
bool TReach::HasOutflow(int index) const {
  if (index == 1) return true;
  return index == 2 && Overflow;
}

double TReach::InitialElevation() const {
  if (!IsDescribed()) return NoElevation;
  return InitialDepth() + InletInvert;
}

double TReach::PeakStorage() { return Storage->GetSmoothPeak().Value; }

// Storage indication over the whole hydrograph starts, where the books start half a step before
// the first ordinate, holding what carries its start flow (and, translated, what is then on its
// way down the reach), never less than empty; over that half step it takes in and lets out the
// first ordinate's flows, and its series follows the trapezoid from there. The other methods
// start empty and take the first ordinate in.
double TReach::StartStorage() {
  const TReachMethod method = Project->ReachMethod;
  const THydro* storage = Storage.IfMade();
  // IfMade looks at the storage series without creating it. An undescribed reach, a missing or
  // empty series, an empty inflow or another routing method all mean a start of 0.
  if (!IsDescribed() || Inflow->Count() == 0 || !storage || storage->Count() == 0 ||
      (method != TReachMethod::StorInd && method != TReachMethod::StorIndTrans))
    return 0;
  // What a full pipe held back over that half step is beside its storage series, not in it: the
  // start is what the routing started from.
  const TStageData start = StorIndStartRow();
  // Length / MaxVelocity is the travel time, so flow times that is the volume under way: a start
  // flow of 10 over a length of 300 at velocity 5 adds 10 x 60 = 600. MaxVelocity is a run result,
  // so the routing must have set it first; the test above 0 also prevents a division by zero.
  const bool translated = method == TReachMethod::StorIndTrans && MaxVelocity > 0;
  return start.Storage + (translated ? start.Flow * Length / MaxVelocity : 0);
}

// The cast is there because HasInflows is not a const method. It is asked last, only when neither
// the setting nor a base flow has already decided the answer.
bool TReach::ShowsRouting() const {
  return Settings().ShowRouting || BaseFlow != 0 || const_cast<TReach*>(this)->HasInflows();
}

// The two bits are independent: geometry can be taken without length, roughness and inverts, or
// the reverse. An undescribed source changes nothing here under either bit, so the target's own
// geometry survives. The multiplier, flood depth, overflow switch and routing parameters are not
// copied by either.
void TReach::MergeFrom(const TNode& source, uint32_t flags) {
  TNode::MergeFrom(source, flags);
  const auto& from = static_cast<const TReach&>(source);  // the base checked the type
  if (flags & MergeReachGeometry) CopyGeometry(*this, from);
  if ((flags & MergeReachLength) && from.IsDescribed()) {
    SetLength(from.Length);
    SetMannings(from.Mannings);
    SetInletInvert(from.InletInvert);
    SetOutletInvert(from.OutletInvert);
  }
}

// Both inverts move by the same amount, so the slope stays as it was. User stages and FloodDepth
// are measured from the inlet invert and need no shift, while surveyed segments hold absolute
// elevations and do. The fields are changed directly so that one signal at the end covers them
// all, instead of one per value.
void TReach::AdjustElevations(double delta) {
  TNode::AdjustElevations(delta);
  if (delta == 0 || !IsDescribed()) return;
  InletInvert += delta;
  OutletInvert += delta;
  for (TReachSegment& segment : Segments) segment.Elev += delta;
  StagesValid = false;
  Changed(false, true, true);
}

// ---- Simple queries ----

TReachPipe TReach::PipeGeometry() const {
  return {Shape, Length, InletInvert, OutletInvert, Mannings, DischMult, FloodDepth};
}

double TReach::Slope() const {
  // Written as a negated comparison so that a Length that is not a number is refused along with
  // zero and negative ones. The result is signed: inverts of 101 and 100 over a length of 200 give
  // 0.005, and an outlet above the inlet gives a negative slope.
  if (!(Length > 0)) throw Exception("Invalid length");
  return (InletInvert - OutletInvert) / Length;
}

double ReachPipeFill(const TReach& reach) { return reach.IsPipe() ? reach.Shape.Fill : 0; }

double TReach::InletFillElevation() const { return InletInvert + ReachPipeFill(*this); }

// DepthAtFlow reads the stage table, and for no flow or no table it gives the pipe fill. A filled
// pipe without base flow therefore starts at its fill depth, not at 0.
double TReach::InitialDepth() const { return IsDescribed() ? DepthAtFlow(BaseFlow) : 0; }

bool TReach::UsesStageTable() const {
  return Geometry == TReachGeometry::StageDischarge || Geometry == TReachGeometry::StageAreaPerim;
}

// ManMode counts only for a cross-section; a mode left over from an earlier geometry has no effect
// here.
bool TReach::UsesSubdividedN() const {
  return IsCrossSection() && (ManMode == TManningMode::Horton ||
                              ManMode == TManningMode::Pavlovskii ||
                              ManMode == TManningMode::Lotter);
}

bool TReach::UsesMuskingumCunge() const {
  return Project->ReachMethod == TReachMethod::MuskingumCunge ||
         Project->ReachMethod == TReachMethod::DynMuskingumCunge;
}

bool TReach::UsesConvex() const {
  return Project->ReachMethod == TReachMethod::Convex ||
         Project->ReachMethod == TReachMethod::DynConvex;
}

// ---- Setters ----

void TReach::SetDischMult(double value) { SetFloatField(DischMult, value); }
void TReach::SetLength(double value) { SetFloatField(Length, value); }
void TReach::SetInletInvert(double value) { SetFloatField(InletInvert, value); }
void TReach::SetOutletInvert(double value) { SetFloatField(OutletInvert, value); }
void TReach::SetFloodDepth(double value) { SetFloatField(FloodDepth, value); }
void TReach::SetRefFlow(double value) { SetFloatField(RefFlow, value); }
void TReach::SetMFactor(double value) { SetFloatField(mFactor, value); }
void TReach::SetCValue(double value) { SetFloatField(Cvalue, value); }
void TReach::SetSubReaches(int32_t value) { SetIntField(SubReaches, value); }
void TReach::SetMannings(const TMannings& value) { SetManningsField(Mannings, value); }

// Only the kind changes. The dimensions, stages and segments of the other kinds stay stored, so
// switching back finds them again, and a reader must check Geometry before using them.
void TReach::SetGeometryKind(TReachGeometry value) {
  if (Geometry == value) return;
  Geometry = value;
  Changed(false, true, true);
}

void TReach::SetManMode(TManningMode value) {
  if (ManMode == value) return;
  ManMode = value;
  Changed(false, true, true);
}

void TReach::SetInterpMode(TInterpMode value) {
  if (Interp == value) return;
  Interp = value;
  Changed(false, true, true);
}

void TReach::SetOverflow(bool value) {
  if (Overflow == value) return;
  Overflow = value;
  // The redraw flag is set here, unlike in the other setters, because the switch decides whether
  // the reach has a second outflow.
  Changed(true, true, true);
}

// ---- Geometry setters ----

void TReach::ClearGeometry() { SetGeometryKind(TReachGeometry::None); }

void TReach::SetPipeShape(const TPipeShape& shape) {
  SetGeometryKind(TReachGeometry::Pipe);
  // The shape is flattened to seven numbers and a kind byte so that it can be compared and stored
  // as one block; Shape is rebuilt from the block only when SetFloatBlock returns true.
  std::array<double, 7> block = PipeShapeBlock(Shape);
  auto kind = static_cast<uint8_t>(Shape.Shape);
  if (SetFloatBlock(block, kind, PipeShapeBlock(shape), static_cast<uint8_t>(shape.Shape)))
    Shape = PipeShapeFromBlock(block, kind);
}

void TReach::SetTrapezoid(double bottomWidth, double depth, double leftSlope, double rightSlope) {
  // Checked first: a refused geometry leaves the reach as it was.
  if (bottomWidth == 0 && leftSlope == 0 && rightSlope == 0)
    throw Exception("Invalid reach geometry");
  SetGeometryKind(TReachGeometry::Trapezoid);
  SetFloatField(BotWidth, bottomWidth);
  SetFloatField(Depth, depth);
  SetFloatField(SideZLeft, leftSlope);
  SetFloatField(SideZRight, rightSlope);
}

void TReach::SetParabolic(double topWidth, double depth) {
  SetGeometryKind(TReachGeometry::Parabolic);
  SetFloatField(TopWidth, topWidth);
  SetFloatField(Depth, depth);
}

void TReach::SetStageDischTable(const TDynamicRealArray& depths, const TDynamicRealArray& areas,
                                const TDynamicRealArray& discharges) {
  SetUserStages(TReachGeometry::StageDischarge, depths, areas, discharges, &TUserReachStage::Disch);
}

void TReach::SetStageAreaPerimTable(const TDynamicRealArray& depths, const TDynamicRealArray& areas,
                                    const TDynamicRealArray& perimeters) {
  SetUserStages(TReachGeometry::StageAreaPerim, depths, areas, perimeters, &TUserReachStage::Perim);
}

// The depths set the row count: three depths with two areas give a third row of area 0, and
// surplus areas or values are ignored. Rows that already existed are reused, so the column not
// named by the member pointer keeps what it held, for example discharges after a switch to
// perimeters.
void TReach::SetUserStages(TReachGeometry kind, const TDynamicRealArray& depths,
                           const TDynamicRealArray& areas, const TDynamicRealArray& values,
                           double TUserReachStage::*column) {
  SetGeometryKind(kind);
  SetStageCount(static_cast<int>(depths.size()), true);
  for (std::size_t i = 0; i < depths.size(); ++i) {
    TUserReachStage& stage = Stages[i];
    SetFloatField(stage.Depth, depths[i]);
    SetFloatField(stage.Area, ValueOr(areas, i, 0.0));
    SetFloatField(stage.*column, ValueOr(values, i, 0.0));
  }
}

void TReach::SetCrossSection(const TDynamicRealArray& stations, const TDynamicRealArray& elevations,
                             const TDynamicStringArray& nDescriptions,
                             const TDynamicRealArray& nValues) {
  SetGeometryKind(TReachGeometry::CrossSection);
  StagesValid = false;
  // A point needs both a station and an elevation, so 5 stations with 4 elevations make 4 segments
  // and the fifth station is dropped.
  const std::size_t count = std::min(stations.size(), elevations.size());
  SetSegmentCount(static_cast<int>(count));
  for (std::size_t i = 0; i < count; ++i) {
    TReachSegment& segment = Segments[i];
    SetFloatField(segment.Dist, stations[i]);
    SetFloatField(segment.Elev, elevations[i]);
    SetManningsField(segment.Mannings,
                     {ValueOr(nValues, i, 0.0), ValueOr(nDescriptions, i, std::string())});
  }
}

// ---- Rows ----

void TReach::SetStageCount(int count, bool notify) {
  // A negative count is raised to 0 before the cast, which would otherwise turn it into an
  // enormous unsigned size.
  const auto size = static_cast<std::size_t>(std::max(count, 0));
  if (Stages.size() == size) return;
  Stages.resize(size);
  if (notify) Changed(false, true, true);
}

void TReach::SetSegmentCount(int count) {
  // Unlike SetStageCount there is no early return for an equal size, so the derived rows are
  // marked stale and the change is signalled on every call.
  Segments.resize(static_cast<std::size_t>(std::max(count, 0)));
  StagesValid = false;
  Changed(false, true, true);
}

void TReach::GetStageDischArrays(TDynamicRealArray& depths, TDynamicRealArray& areas,
                                 TDynamicRealArray& discharges) const {
  GetUserStageColumns(depths, areas, discharges, &TUserReachStage::Disch);
}

void TReach::GetStageAreaPerimArrays(TDynamicRealArray& depths, TDynamicRealArray& areas,
                                     TDynamicRealArray& perimeters) const {
  GetUserStageColumns(depths, areas, perimeters, &TUserReachStage::Perim);
}

// Each output is emptied first and then gets one entry per stage, so the three arrays end equally
// long and index i means the same row in each. They must be three distinct arrays, or the columns
// would run together.
void TReach::GetUserStageColumns(TDynamicRealArray& depths, TDynamicRealArray& areas,
                                 TDynamicRealArray& values,
                                 double TUserReachStage::*column) const {
  depths.clear();
  areas.clear();
  values.clear();
  for (const TUserReachStage& stage : Stages) {
    depths.push_back(stage.Depth);
    areas.push_back(stage.Area);
    values.push_back(stage.*column);
  }
}

// The exact counterpart of SetCrossSection: the four arrays come out equally long and in segment
// order, so handing them back restores the same segments. The n values are given whatever ManMode
// is, unlike in GetSegmentArrays.
void TReach::GetCrossSectionArrays(TDynamicRealArray& stations, TDynamicRealArray& elevations,
                                   TDynamicStringArray& nDescriptions,
                                   TDynamicRealArray& nValues) const {
  stations.clear();
  elevations.clear();
  nDescriptions.clear();
  nValues.clear();
  for (const TReachSegment& segment : Segments) {
    stations.push_back(segment.Dist);
    elevations.push_back(segment.Elev);
    nDescriptions.push_back(segment.Mannings.Desc);
    nValues.push_back(segment.Mannings.N);
  }
}

// The kind decides which of the last two columns is filled, so values left in the stages by the
// other kind do not show. A caller must not index Perims or Discharges without checking the kind,
// since the unused one is empty.
TReachStageArrays TReach::GetStageArrays() const {
  TReachStageArrays arrays;
  for (const TUserReachStage& stage : Stages) {
    arrays.Depths.push_back(stage.Depth);
    arrays.Areas.push_back(stage.Area);
    if (Geometry == TReachGeometry::StageAreaPerim) arrays.Perims.push_back(stage.Perim);
    if (Geometry == TReachGeometry::StageDischarge) arrays.Discharges.push_back(stage.Disch);
  }
  return arrays;
}

TReachSegmentArrays TReach::GetSegmentArrays() const {
  TReachSegmentArrays arrays;
  for (const TReachSegment& segment : Segments) {
    arrays.Stations.push_back(segment.Dist);
    arrays.Elevations.push_back(segment.Elev);
    // Under Const the column stays empty rather than holding zeros, so its length can differ from
    // that of Stations.
    if (ManMode != TManningMode::Const) arrays.N.push_back(segment.Mannings.N);
  }
  return arrays;
}
