// The reach's stage table: the hydraulic row at a depth for each geometry (Manning flow of a
// channel or conduit section, interpolation between user stages), the full depth, the table and
// its refinement, the Muskingum-Cunge m values, and the look-ups routing and reports make in it.
#include "routing/Reach.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "routing/ReachRoutingSupport.h"

namespace {

constexpr int GeometryHelp = 9660;
constexpr int StageDataHelp = 9670;
// A bound on the rows of a table: every routing step may search and interpolate them.
constexpr int MaxElevIntervals = 100000;
// Interpolation fractions whose numerator is this small are taken as 0.
constexpr double Negligible = 1e-100;

// A fraction of the way from lo to hi; 0 when the value sits (almost) on lo or the rows do not
// rise.
double FractionBetween(double lo, double hi, double value) {
  const double numerator = value - lo;
  if (numerator < Negligible || !(hi > lo)) return 0;
  return numerator / (hi - lo);
}

bool IsWholeNumber(double x) { return std::isfinite(x) && std::floor(x) == x; }

}  // namespace

// ---- Interpolations ----

TStageData InterpolateStageData(const TStageData& lo, const TStageData& hi, double t) {
  TStageData row;
  row.Depth = LinearInterp(lo.Depth, hi.Depth, t);
  row.Area = LinearInterp(lo.Area, hi.Area, t);
  row.Storage = LinearInterp(lo.Storage, hi.Storage, t);
  row.Perim = LinearInterp(lo.Perim, hi.Perim, t);
  row.Flow = LinearInterp(lo.Flow, hi.Flow, t);
  row.Velocity = LinearInterp(lo.Velocity, hi.Velocity, t);
  row.N = LinearInterp(lo.N, hi.N, t);
  row.TopWidth = LinearInterp(lo.TopWidth, hi.TopWidth, t);
  return row;
}

double LinearInterp(double lo, double hi, double t) { return lo + (hi - lo) * t; }

double LogInterp(double lo, double hi, double t) {
  if (lo > 0 && hi > 0) return lo * std::pow(hi / lo, t);
  return LinearInterp(lo, hi, t);
}

double QuadraticThrough3(double x0, double y0, double x1, double y1, double x2, double y2,
                         double x) {
  if (x0 == x1 || x1 == x2 || x0 == x2)
    return std::max(0.0, x2 == x0 ? y0 : LinearInterp(y0, y2, (x - x0) / (x2 - x0)));
  const double y = y0 * (x - x1) * (x - x2) / ((x0 - x1) * (x0 - x2)) +
                   y1 * (x - x0) * (x - x2) / ((x1 - x0) * (x1 - x2)) +
                   y2 * (x - x0) * (x - x1) / ((x2 - x0) * (x2 - x1));
  return std::max(0.0, y);
}

// ---- The row at a depth ----

TStageData TReach::ComputeAtDepth(double depth) {
  TStageData row;
  if (depth <= 0) return row;
  switch (Geometry) {
    case TReachGeometry::None: return row;
    case TReachGeometry::Pipe:
      row = FromSection(ShapeSectionProps(Shape, ShapeCache, depth), depth);
      break;
    case TReachGeometry::Trapezoid:
      row = FromSection(TrapezoidSectionProps(BotWidth, depth, SideZLeft, SideZRight), depth);
      break;
    case TReachGeometry::Parabolic:
      row = FromSection(ParabolicSectionProps(TopWidth, Depth, depth), depth);
      break;
    case TReachGeometry::StageDischarge:
    case TReachGeometry::StageAreaPerim: row = InterpolateUserStages(depth); break;
    case TReachGeometry::CrossSection:
      PrepareCrossSection();
      row = CompositeProps(depth);
      break;
  }
  const double m = DischMult;
  if (m != 1) {
    row.Flow *= m;
    // A whole multiplier stands for identical reaches side by side; a fraction for a coefficient.
    if (IsWholeNumber(m)) {
      row.Area *= m;
      row.Perim *= m;
      row.TopWidth *= m;
    } else {
      row.Velocity *= m;
    }
  }
  row.Storage = row.Area * Length;
  return row;
}

TStageData TReach::FromSection(const TSectionData& section, double depth) {
  TStageData row;
  row.Depth = depth;
  row.Area = section.Area;
  row.Perim = section.WetPerim;
  row.TopWidth = section.TopWidth;
  row.Velocity = ManningVelocity(Project->CalcSystem, section.Area, section.WetPerim, Slope(),
                                 Mannings.N);
  row.Flow = row.Area * row.Velocity;
  row.N = Mannings.N;
  return row;
}

TStageData TReach::InterpolateUserStages(double depth) {
  TStageData row;
  const std::size_t count = Stages.size();
  if (depth <= 0 || count < 2) return row;
  row.Depth = depth;
  std::size_t i = 1;
  while (i < count - 1 && Stages[i].Depth < depth) ++i;
  const TUserReachStage& lo = Stages[i - 1];
  const TUserReachStage& hi = Stages[i];
  const double span = hi.Depth - lo.Depth;
  const double t = span != 0 ? (depth - lo.Depth) / span : 0;
  TInterpMode mode = Interp;
  if (t > 1 || (mode == TInterpMode::Parabolic && count < 3)) mode = TInterpMode::Linear;

  // The value of one column at the depth by the mode.
  const auto interpolate = [&](double TUserReachStage::*column) {
    switch (mode) {
      case TInterpMode::Linear:
      case TInterpMode::MultiPoint: return LinearInterp(lo.*column, hi.*column, t);
      case TInterpMode::Parabolic: {
        const std::size_t first = i == 1 ? 0 : i - 2;
        const TUserReachStage& a = Stages[first];
        const TUserReachStage& b = Stages[first + 1];
        const TUserReachStage& c = Stages[first + 2];
        return QuadraticThrough3(a.Depth, a.*column, b.Depth, b.*column, c.Depth, c.*column,
                                 depth);
      }
      case TInterpMode::Logarithmic: return LogInterp(lo.*column, hi.*column, t);
    }
    throw InternalError("Unknown InterpMode");
  };

  row.Area = interpolate(&TUserReachStage::Area);
  row.Storage = row.Area * Length;
  if (Geometry == TReachGeometry::StageDischarge) {
    row.Flow = interpolate(&TUserReachStage::Disch);
    row.Velocity = row.Area > 0 ? row.Flow / row.Area : 0;
  } else {
    row.Perim = LinearInterp(lo.Perim, hi.Perim, t);
    row.Velocity = ManningVelocity(Project->CalcSystem, row.Area, row.Perim, Slope(), Mannings.N);
    row.Flow = row.Area * row.Velocity;
    row.N = Mannings.N;
  }
  return row;
}

// ---- Full depth and the table ----

double TReach::FullDepth() {
  double full = 0;
  switch (Geometry) {
    case TReachGeometry::None: full = 0; break;
    case TReachGeometry::Pipe: full = PipeRise(Shape); break;
    case TReachGeometry::Trapezoid:
      if (BotWidth == 0 && SideZLeft == 0 && SideZRight == 0)
        throw Exception("Invalid geometry", GeometryHelp);
      full = Depth;
      break;
    case TReachGeometry::Parabolic:
      if (TopWidth == 0) throw Exception("Invalid geometry (width=zero)", GeometryHelp);
      full = Depth;
      break;
    case TReachGeometry::StageDischarge:
    case TReachGeometry::StageAreaPerim:
      if (Stages.size() < 2) throw Exception("Missing stage data", StageDataHelp);
      full = Stages.back().Depth;
      break;
    case TReachGeometry::CrossSection:
      PrepareCrossSection();
      full = MaxElev - MinElev;
      if (full < 0) throw Exception("Missing cross-section data", StageDataHelp);
      break;
  }
  if (!(full > 0)) throw Exception("Invalid geometry (depth=zero)", GeometryHelp);
  return full;
}

void TReach::CheckUserStageDepths() const {
  for (std::size_t i = 1; i < Stages.size(); ++i)
    if (!(Stages[i].Depth > Stages[i - 1].Depth))
      throw Exception("Invalid stage data: the depth of stage " + IntToStr(i + 1) +
                          " is not above the one before",
                      StageDataHelp);
}

void TReach::BuildStageTable() {
  MaxDetained = HeldAtEnd = EndHalfStep = MaxVelocity = AvgVelocity = PctCapacity = 0;
  VelocityCount = 0;
  MValues.clear();
  StageTable.clear();
  const bool userStages = UsesStageTable();
  if (userStages) CheckUserStageDepths();
  const bool direct = userStages && Interp == TInterpMode::Linear;

  if (direct) {
    for (const TUserReachStage& stage : Stages) StageTable.push_back(ComputeAtDepth(stage.Depth));
  } else {
    if (ElevIntervals > MaxElevIntervals)
      throw Exception("Too many elevation intervals (more than " + IntToStr(MaxElevIntervals) + ")");
    const int intervals = std::max(1, ElevIntervals);
    const double step = FullDepth() / intervals;
    StageTable.reserve(static_cast<std::size_t>(intervals) + 1 + Stages.size());
    for (int k = 0; k <= intervals; ++k) StageTable.push_back(ComputeAtDepth(k * step));
    // Breaks of the user's rows and of the surveyed section fall on rows of their own.
    const double tolerance = LengthUnitInFeet() / 200;
    if (userStages || IsCrossSection()) {
      std::size_t row = 0;
      for (std::size_t i = 0; i < Stages.size(); ++i)
        InsertStageDepth(row, tolerance, Stages[i].Depth);
    }
    const double fill = ReachPipeFill(*this);
    if (fill > 0) {
      std::size_t row = 0;
      InsertStageDepth(row, tolerance, fill);
    }
  }

  if (UsesMuskingumCunge()) {
    if (userStages && !direct) {
      const TDynamicRealArray stageM = CalcMValues(true);
      std::size_t j = 1;
      for (const TStageData& row : StageTable) {
        while (j < Stages.size() - 1 && row.Depth > Stages[j].Depth) ++j;
        const double t = (row.Depth - Stages[j - 1].Depth) / (Stages[j].Depth - Stages[j - 1].Depth);
        MValues.push_back(LinearInterp(stageM[j - 1], stageM[j], t));
      }
    } else {
      MValues = CalcMValues(false);
    }
  }
  // After the m values: the wave's celerity is the section's own.
  ClipToFullFlow();
  CapacityRow = StageTable.back();
  FloodRow = FloodDepth > 0 ? PropertiesAtDepth(FloodDepth) : CapacityRow;
}

void TReach::ClipToFullFlow() {
  if (!IsPipe() || StageTable.empty()) return;
  // A closed conduit carries more than it does full a little below its crown, where the top
  // has not yet closed the wetted perimeter (a round pipe about 7.6 % more at 0.94 of its
  // diameter), and full it lets out its full-flow capacity: were the rows above that flow kept,
  // a pipe filling further would let out less, and a bigger storm surcharge it to a lower
  // outflow. Routing reads the full-flow capacity there instead, which the section still
  // carries at those depths.
  const double capacity = StageTable.back().Flow;
  for (TStageData& row : StageTable) {
    if (!(row.Flow > capacity)) continue;
    row.Velocity *= capacity / row.Flow;
    row.Flow = capacity;
  }
}

double TReach::FlowLimit() const {
  return IsPipe() ? CapacityRow.Flow : std::numeric_limits<double>::infinity();
}

void TReach::InsertStageDepth(std::size_t& row, double tolerance, double depth) {
  while (row < StageTable.size() && StageTable[row].Depth < depth - tolerance) ++row;
  if (row < StageTable.size() && StageTable[row].Depth <= depth + tolerance) return;
  StageTable.insert(StageTable.begin() + static_cast<std::ptrdiff_t>(row), ComputeAtDepth(depth));
}

// The flow-weighted mean, up to each row, of the log-log slope dQ/dA between rows; the
// kinematic celerity is m times the velocity.
TDynamicRealArray TReach::CalcMValues(bool fromUserStages) {
  const std::size_t n = fromUserStages ? Stages.size() : StageTable.size();
  if (n < 3)
    throw Exception("Missing stage data\r\rData is required for at least three different depths",
                    StageDataHelp);
  TStageDataArray computed;
  if (fromUserStages) {
    computed.resize(n);
    for (std::size_t i = 1; i < n; ++i) computed[i] = ComputeAtDepth(Stages[i].Depth);
  }
  const TStageDataArray& rows = fromUserStages ? computed : StageTable;
  TDynamicRealArray m(n, 0.0);
  double accumulated = 0;
  for (std::size_t i = 2; i < n; ++i) {
    const TStageData& prev = rows[i - 1];
    const TStageData& cur = rows[i];
    if (!(prev.Area > 0 && cur.Area > 0 && prev.Flow > 0 && cur.Flow > 0)) {
      m[i] = 0;
      continue;
    }
    // Equal areas give no slope: the interval adds nothing to the mean.
    if (cur.Area != prev.Area) {
      const double slope = std::log10(cur.Flow / prev.Flow) / std::log10(cur.Area / prev.Area);
      accumulated = i == 2 ? slope * cur.Flow : accumulated + (cur.Flow - prev.Flow) * slope;
    }
    m[i] = accumulated / cur.Flow;
  }
  m[0] = m[1] = m[2];
  return m;
}

// ---- Look-ups ----

TStageData TReach::PropertiesAtDepthFrom(int32_t& row, double depth) const {
  TStageData result;
  result.Depth = depth;
  const auto rows = static_cast<int32_t>(StageTable.size());
  if (rows < 2) return result;
  row = std::clamp(row, 1, rows - 1);
  // Downward as well, so that a caller going back up the table still interpolates.
  while (row > 1 && depth < StageTable[row - 1].Depth) --row;
  while (row < rows - 1 && depth > StageTable[row].Depth) ++row;
  return PropertiesInRow(row, depth);
}

TStageData TReach::PropertiesInRow(int32_t row, double depth) const {
  TStageData result;
  const TStageData& lo = StageTable[row - 1];
  const TStageData& hi = StageTable[row];
  const double numerator = depth - lo.Depth;
  const double span = hi.Depth - lo.Depth;
  const double t = numerator < Negligible || span == 0 ? 0 : numerator / span;
  result = InterpolateStageData(lo, hi, t);
  result.Depth = depth;
  return result;
}

TStageData TReach::PropertiesAtDepth(double depth) const {
  int32_t row = 0;
  return PropertiesAtDepthFrom(row, depth);
}

double TReach::DepthAtFlow(double flow) const {
  int32_t row = 1;
  return DepthAtFlowFrom(flow, false, row);
}

double TReach::DepthAtFlowFrom(double flow, bool rising, int32_t& row) const {
  if (flow <= 0 || StageTable.size() <= 1) return ReachPipeFill(*this);
  row = FirstRowNotBelow(rising, row, static_cast<int32_t>(StageTable.size()) - 1, flow,
                         [this](int32_t k) { return StageTable[k].Flow; });
  const TStageData& lo = StageTable[row - 1];
  const TStageData& hi = StageTable[row];
  if (hi.Flow - lo.Flow > 0)
    return lo.Depth + (hi.Depth - lo.Depth) * (flow - lo.Flow) / (hi.Flow - lo.Flow);
  return hi.Depth;
}

void TReach::DeepenToCarry(double flow, TStageData& at, bool rising, int32_t& row) const {
  if (!(flow > at.Flow)) return;
  const double depth = DepthAtFlowFrom(flow, rising, row);
  if (!(depth > at.Depth)) return;
  const double storage = at.Storage;
  if (StageTable.size() < 2) {
    at = TStageData{};
    at.Depth = depth;
  } else {
    // The depth lies between the depths of the rows that bracket the flow.
    const int32_t below =
        FirstRowNotBelow(rising, row, static_cast<int32_t>(StageTable.size()) - 1, depth,
                         [this](int32_t k) { return StageTable[k].Depth; });
    at = PropertiesInRow(below, depth);
  }
  at.Storage = storage;
}

bool TReach::StageColumnsRise() const {
  const auto rows = static_cast<int32_t>(StageTable.size());
  return ColumnRises(rows, [this](int32_t k) { return StageTable[k].Depth; }) &&
         ColumnRises(rows, [this](int32_t k) { return StageTable[k].Flow; });
}

double TReach::MValueAtDepth(double depth) const {
  if (StageTable.size() <= 1 || MValues.size() != StageTable.size()) return 0;
  std::size_t i = 1;
  while (i < StageTable.size() && depth > StageTable[i].Depth) ++i;
  if (i == StageTable.size()) return MValues.back();
  const double lo = StageTable[i - 1].Depth;
  const double t = FractionBetween(lo, StageTable[i].Depth, depth);
  return LinearInterp(MValues[i - 1], MValues[i], t);
}
