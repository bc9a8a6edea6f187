// Reach routing: the calculation call (base flow, the choice of procedure, automatic pipe sizing,
// the end of the run) and the storage procedures on the stage table: storage indication over the
// whole hydrograph (Stor-Ind, with an optional translation), storage indication step by step
// (Dyn-Stor-Ind) and the explicit mass balance of Sim-Route.
#include "routing/Reach.h"

#include <algorithm>
#include <cmath>

#include "project/Hydro.h"
#include "project/Project.h"
#include "project/Utils.h"
#include "routing/OutflowLimit.h"
#include "routing/Pipes.h"
#include "routing/ReachRoutingSupport.h"

namespace {

constexpr int MethodHelp = 9680;
constexpr double MinSampleArea = 0.0001;  // a flow area that small gives no velocity sample
constexpr double FlowCeiling = 1e9;      // Sim-Route's explicit step stays finite
constexpr double SizingLimitShare = 0.999;
// Sim-Route's shortest sub-step is the step over 2 to this power.
constexpr int SubStepHalvings = 10;

// Whether an outflow that was before and is after has passed the inflow it settles towards.
bool PassesInflow(double before, double after, double inflow) {
  return (before - inflow) * (after - inflow) < 0;
}

// Storage indication S + O dt / 2 of every row.
TDynamicRealArray StorageIndication(const TStageDataArray& table, double dt) {
  TDynamicRealArray values;
  values.reserve(table.size());
  for (const TStageData& row : table) values.push_back(row.Storage + row.Flow * dt / 2);
  return values;
}

}  // namespace

// ---- The calculation call ----

void TReach::Calculate(const TCalcStep& call) {
  TNode::Calculate(call);
  THydro& primary = GetOutflow(1);
  const bool isStatic = call.Step < 0;
  if (!IsDescribed()) {
    PassInflowUnchanged(call);
    if (call.Initial) AddMessage("[40] Hint: Not Described (Outflow=Inflow)");
    return;
  }
  if (call.Initial) {
    StorIndKept.reset();
    FullDepth();  // geometry errors before any other
    BuildStageTable();
  }
  if (Inflow->Count() == 0 && BaseFlow == 0) {
    if (call.Initial) AddMessage("[43] Hint: Has no inflow (Outflow=Zero)");
    return;
  }
  if (call.Initial) {
    if (Inflow->Count() == 0) Inflow->SetLength(Inflow->DefaultLength);
    if (IsPipe()) AddMessage("[52] Hint: Inlet/Outlet conditions not evaluated");
    if (InletInvert == 0) AddMessage("[65] Warning: Inlet elevation not specified");
  }
  if (BaseFlow != 0) {
    if (isStatic)
      Inflow->AddConstant(-1, BaseFlow);
    else if (call.InflowStep >= 0)
      Inflow->AddConstant(call.InflowStep, BaseFlow);
    if (call.EndInflowStep >= 0) Inflow->AddConstant(call.EndInflowStep, BaseFlow);
  }

  // A method number outside the table (a damaged setting) is refused.
  const auto route = [&]() {
    switch (Project->ReachMethod) {
      case TReachMethod::StorInd: return AutoSizePipe(&TReach::RouteStorInd);
      case TReachMethod::StorIndTrans:
        AutoSizePipe(&TReach::RouteStorInd);
        // The wave moves at the fastest velocity of the run: translation without attenuation.
        if (MaxVelocity > 0) TranslateOutflow(primary, Length / MaxVelocity);
        return;
      case TReachMethod::DynStorInd: return RouteDynStorInd(call);
      case TReachMethod::SimRoute: return RouteSimRoute(call);
      case TReachMethod::MuskingumCunge:
      case TReachMethod::Convex: return AutoSizePipe(&TReach::RouteMuskingumConvexStatic);
      case TReachMethod::DynMuskingumCunge:
      case TReachMethod::DynConvex:
        return RouteMuskingumConvex(call.Step, call.SubIntervalCount, call.FirstSubInterval,
                                    call.LastSubInterval, call.Initial, call.Final, true);
    }
    throw Exception("Reach routing method not implemented", MethodHelp);
  };
  route();

  if (call.Final) {
    HeldPastEnd += EndHalfStep;
    KeepEndWithinSection();
    // The most it held back: at an ordinate, or where its books end.
    MaxDetained = HeldAtEnd;
    if (const THydro* detained = Detained.IfMade())
      for (int32_t k = 0; k < detained->Count(); ++k)
        MaxDetained = std::max(MaxDetained, detained->GetValue(k));
    if (VelocityCount > 0) AvgVelocity /= VelocityCount;
    AddEndOfRunMessages();
  }
}

// ---- Shared steps ----

double TReach::StartFlow() const {
  if (Inflow->Count() == 0) return 0;
  double runoff = 0;
  for (const TFlowItem& item : InflowList)
    if (item.Node->Type == ntSubcat) runoff += item.Node->GetOutflow(item.Outflow).GetValue(0);
  return std::max(0.0, Inflow->GetValue(0) - runoff);
}

TStageData TReach::StorIndStartRow() const {
  const double start = std::min(StartFlow(), FlowLimit());
  return start > 0 ? PropertiesAtDepth(DepthAtFlow(start)) : TStageData{};
}

void TReach::TranslateOutflow(THydro& outflow, double delay) {
  const int32_t last = outflow.Count() - 1;
  const double dt = outflow.Dt();
  const double steps = dt > 0 ? delay / dt : 0;
  if (last < 0 || !(steps > 0) || !std::isfinite(steps)) return;
  const TDynamicRealArray routed = outflow.Values();
  outflow.ShiftLater(delay);
  // A reach that started carrying a flow let it out before the run as well: for a travel time
  // the outlet lets out that, not nothing, and it was on its way down the reach at the start.
  const double before = StorIndStartRow().Flow;
  if (before > 0)
    for (int32_t k = 0; k <= last && k < steps; ++k) {
      const double x = k - steps;  // the position the ordinate reads, before the first
      outflow.SetValue(k, x <= -1 ? before : before + (1 + x) * (routed.front() - before));
    }
  // What the storage has let out and the outlet not yet is on its way down the reach: the reach
  // holds it, from what it carried at the start to what the delay carries past the run's end.
  // Kept step by step by the trapezoid the storage follows, the series changes by what comes in
  // less what the outlet lets out, so the books close on the printed outflow at every ordinate,
  // whether the run ends while the wave is still in the reach or not.
  // At the books' start, half a step before the first ordinate, a reach that carried a flow
  // steadily has a travel time's worth of it on its way; over that half step the storage let out
  // its first routed ordinate and the outlet its first printed one.
  // The series are read and written as arrays: through the series, each ordinate's reads and
  // writes cost more in checks than the sum itself.
  const double* out = outflow.StoredValues();
  TDynamicRealArray outCopy;
  if (!out) {
    outCopy = outflow.Values();
    out = outCopy.data();
  }
  THydro& storage = *Storage;
  const int32_t held = std::min(last + 1, storage.Count());
  double* stored = held > 0 ? storage.ValuesForWriting(held) : nullptr;
  const double halfDt = dt / 2;
  double inTransit = before * delay + (routed.front() - out[0]) * halfDt;  // volume
  for (int32_t k = 0; k < held; ++k) {
    if (k > 0) inTransit += (routed[k - 1] + routed[k] - out[k - 1] - out[k]) * halfDt;
    stored[k] += inTransit;
  }
  // A pipe's section holds no more than it does full: what is on its way beyond that waits above
  // the pipe, detained with what the full pipe held back. (A channel's banks are its own limit.)
  if (IsPipe()) {
    const double full = CapacityRow.Storage;
    double beyond = 0;  // at the last ordinate
    for (int32_t k = 0; k < held; ++k) {
      beyond = std::max(stored[k] - full, 0.0);
      if (!(beyond > 0)) continue;
      stored[k] = full;
      const THydro* detained = Detained.IfMade();
      WriteDetained(k, beyond + (detained && k < detained->Count() ? detained->GetValue(k) : 0));
    }
    HeldAtEnd += beyond;
  }
  // The half step after the last ordinate lets out what the outlet lets out there.
  EndHalfStep += HalfStepPastEnd(routed[static_cast<std::size_t>(last)], out[last]);
  // The outlet lets out what the reach routed a travel time before, which on a falling limb is
  // more than the section carries at the depth the reach holds now: there it runs at the depth
  // its outflow needs.
  THydro& elevation = *Elevation;
  for (int32_t k = 0; k <= last; ++k) {
    const double flow = out[k];
    if (!(flow > routed[static_cast<std::size_t>(k)])) continue;
    const double depth = DepthAtFlow(flow);
    if (depth > elevation.GetValue(k) - InletInvert) elevation.SetValue(k, InletInvert + depth);
  }
}

void TReach::KeepEndWithinSection() {
  if (!IsPipe()) return;
  const THydro* storage = Storage.IfMade();
  const double last = storage && storage->Count() > 0 ? storage->GetValue(storage->Count() - 1) : 0;
  // What the books hold at their end, past the last ordinate: a full pipe takes in or lets out
  // the water above it first (what it detains), and its section holds no more than it does full.
  const double held = last + HeldPastEnd + HeldAtEnd;
  const double inSection = std::clamp(held, 0.0, CapacityRow.Storage);
  HeldAtEnd = held - inSection;
  HeldPastEnd = inSection - last;
}

void TReach::SampleVelocity(double flow, double area) {
  if (!(area > MinSampleArea)) return;
  const double velocity = flow / area;
  MaxVelocity = std::max(MaxVelocity, velocity);
  AvgVelocity += velocity;
  ++VelocityCount;
}

double TReach::TakeOverflow(double& flow) const {
  if (!Overflow || !(flow > CapacityRow.Flow)) return 0;
  const double excess = flow - CapacityRow.Flow;
  flow = CapacityRow.Flow;
  return excess;
}

void TReach::WriteStep(int32_t step, double outflow, double excess, double depth, double storage) {
  GetOutflow(1).SetValue(step, outflow);
  if (Overflow) GetOutflow(2).SetValue(step, excess);
  Elevation->SetValue(step, InletInvert + depth);
  Storage->SetValue(step, storage);
}

// ---- Automatic pipe sizing ----

void TReach::AutoSizePipe(void (TReach::*procedure)()) {
  const TSizingOptions& options = Project->Sizing;
  const bool sizes = IsPipe() && !Locked &&
                     (options.PipeReaches || (options.SelectedOnly && Selected));
  if (!sizes) {
    (this->*procedure)();
    return;
  }
  TPipe barrel(this);
  barrel.SetShape(Shape);
  const TSizingOutcome outcome =
      SizeBarrelByPasses(barrel, options, Project->SizingMargin, [&]() -> TSizingPass {
        Shape = barrel.Shape;
        ShapeCache.Reset();
        Elevation->Invalidate();
        BuildStageTable();
        (this->*procedure)();
        const double rise = barrel.Rise();
        const bool userFlood = options.UserFloodElev && FloodDepth > 0;
        return {PeakDepth(), SizingLimitShare * (userFlood ? std::min(rise, FloodDepth) : rise)};
      });
  if (outcome.SizeAfter != outcome.SizeBefore)
    AddMessage("[59] Hint: Resized to " + outcome.SizeAfter + (outcome.LimitReached ? " LIMIT" : ""));
}

// ---- Stor-Ind ----

void TReach::RouteStorInd() {
  const int32_t subs = std::max(GetSubIntervals(), 1);
  const double dt = Inflow->Dt() / subs;
  const TDynamicRealArray indication = StorageIndication(StageTable, dt);
  const auto rows = static_cast<int32_t>(StageTable.size());
  const double fill = ReachPipeFill(*this);
  const THydro& inflow = *Inflow;
  const int32_t count = inflow.Count();
  const auto indicationAt = [&indication](int32_t k) { return indication[k]; };
  const bool rising = ColumnRises(rows, indicationAt);
  int32_t i = 1;  // the row the last step's search ended at

  // The books start half a step before the first ordinate, and so does the reach: it holds
  // then the storage that carries what it carried steadily before the run (nothing but that,
  // runoff starting at the first ordinate), and over that half step it takes in the first
  // ordinate's inflow and lets out its outflow, as the volumes count them. With i1 = o1 the
  // first step's target is s1 + inflow[0] x the half step, which leaves s1 at the books' start.
  double i1 = 0, o1 = 0, s1 = 0, carry = 0;
  THeldBack held;
  if (const TStageData at = StorIndStartRow(); at.Flow > 0) {
    o1 = at.Flow;
    s1 = at.Storage;
    i1 = o1;
  }
  // Sub-intervals route between ordinates; the half step before the first is half a whole one.
  const double wholeDt = inflow.Dt();
  const TDynamicRealArray firstIndication =
      subs > 1 ? StorageIndication(StageTable, wholeDt) : TDynamicRealArray{};
  // A translation moves the outflow and storage off the rows afterwards: nothing to keep then.
  std::unique_ptr<TStorIndKept> kept = Project->ReachMethod == TReachMethod::StorInd
                                           ? StartStorIndRecord(static_cast<std::size_t>(count))
                                           : nullptr;
  for (int32_t r = 0; r < count; ++r) {
    const double ir = inflow.GetValue(r);
    for (int32_t j = 1; j <= subs; ++j) {
      double i2 = ir + carry;
      if (j > 1 && r < count - 1) i2 += (inflow.GetValue(r + 1) - ir) / subs * (j - 1);
      const double excess = TakeOverflow(i2);
      const bool first = r == 0 && j == 1 && subs > 1;
      const double stepDt = first ? wholeDt : dt;
      const TDynamicRealArray& column = first ? firstIndication : indication;
      const auto columnAt = [&column](int32_t k) { return column[k]; };
      const double target = (i1 + i2) * stepDt / 2 + s1 - o1 * stepDt / 2;
      i = first ? FirstRowNotBelow(false, i, rows, target, columnAt)
                : FirstRowNotBelow(rising, i, rows, target, indicationAt);

      TStageData at;
      const double carried = carry;
      std::size_t lowerRow = TStorIndRecord::NoRow;
      double fraction = 0;
      if (i == rows && IsPipe()) {
        // Full and surcharged: the pipe passes its capacity and holds the rest back.
        at = CapacityRow;
        const double filling = FullPipeInflow(i1, o1, s1, at.Flow, at.Storage, stepDt);
        carry = i2 - filling;
        i2 = filling;
      } else {
        i = std::min(i, rows - 1);
        lowerRow = static_cast<std::size_t>(i - 1);
        fraction = FractionOrFail(column[i - 1], column[i], target);
        at = InterpolateStageData(StageTable[i - 1], StageTable[i], fraction);
        at.Depth = std::max(at.Depth, fill);
        carry = 0;
        // A reach that drains within less than half a step falls short of empty here: the step
        // before let out, over its second half, more than there was. It gives that back; the
        // ordinate it is written on stands for the whole of its interval. What it no longer lets
        // out over the half step after that ordinate is still in it there, so its storage keeps
        // the trapezoid of the flows it prints, into this step's empty reach.
        if (target < indication[0] && (r > 0 || j > 1)) {
          const int32_t before = j > 1 ? r : r - 1;
          THydro& outflow = GetOutflow(1);
          const double deficit = indication[0] - target;  // volume
          const double was = outflow.GetValue(before);
          outflow.SetValue(before, std::max(0.0, was - deficit / inflow.Dt()));
          Storage->SetValue(before, Storage->GetValue(before) +
                                        (was - outflow.GetValue(before)) * inflow.Dt() / 2);
        }
      }
      held.Step(carried, carry, stepDt);
      if (j == 1) {
        SampleVelocity(at.Flow, at.Area);
        WriteStep(r, std::max(at.Flow, 0.0), excess, at.Depth, at.Storage);
        WriteDetained(r, held.Volume);
        if (kept) kept->Record.Set(static_cast<std::size_t>(r), lowerRow, fraction);
        if (r == count - 1) EndHalfStep = HalfStepPastEnd(i2, at.Flow);
      }
      i1 = i2;
      o1 = at.Flow;
      s1 = at.Storage;
    }
  }
  HeldAtEnd = carry * dt;
  StorIndKept = std::move(kept);
}

std::unique_ptr<TStorIndKept> TReach::StartStorIndRecord(std::size_t steps) const {
  auto kept = std::make_unique<TStorIndKept>();
  kept->Rows.reserve(StageTable.size());
  for (const TStageData& row : StageTable) kept->Rows.push_back({row.Depth, row.Storage, row.Flow});
  kept->Record.Start(steps);
  return kept;
}

void TReach::KeepWorkedOutSeries() {
  const std::unique_ptr<TStorIndKept> kept = std::move(StorIndKept);
  if (!kept) return;
  // The routing wrote the primary outflow; a reach of one outflow makes no total, and one whose
  // secondary took nothing has a total of the same ordinates, which reads the primary's.
  THydro& primary = GetOutflow(1);
  THydro& total = *OutflowTotal;
  const bool hasTotal = total.Count() > 0;
  THydro* copy = hasTotal && primary.HoldsSameOrdinates(total) ? &total : nullptr;
  // The elevations are the inlet's plus the depths the rows give (WriteStep).
  KeepStorIndSeries(kept->Rows, kept->Record, {Elevation.get(), Storage.get(), &primary}, copy,
                    InletInvert);
}

// ---- Dyn-Stor-Ind ----

void TReach::RouteDynStorInd(const TCalcStep& call) {
  const double dt = Inflow->Dt();
  TDynStorIndState& state = DynStorIndState;
  if (call.Initial) {
    state = TDynStorIndState{};
    IndicationTable = StorageIndication(StageTable, dt);
    StorIndKept = StartStorIndRecord(static_cast<std::size_t>(Inflow->DefaultLength));
  }
  const TDynamicRealArray& indication = IndicationTable;
  const auto rows = static_cast<int32_t>(StageTable.size());
  double i2 = Inflow->GetValue(call.Step) + state.Carry;
  const double excess = TakeOverflow(i2);
  const double target = (state.PrevInflow + i2) * dt / 2 + state.PrevStorage -
                        state.PrevOutflow * dt / 2;
  MoveBracket(state.Row, rows, target, [&](int32_t k) { return indication[k]; });
  const int32_t b = state.Row;

  TStageData at;
  double carry = 0;
  std::size_t lowerRow = TStorIndRecord::NoRow;
  double fraction = 0;
  if (target > indication[rows - 1] && IsPipe()) {
    at = CapacityRow;
    const double filling =
        FullPipeInflow(state.PrevInflow, state.PrevOutflow, state.PrevStorage, at.Flow, at.Storage, dt);
    carry = i2 - filling;
    i2 = filling;
  } else {
    lowerRow = static_cast<std::size_t>(b - 1);
    fraction = FractionOrFail(indication[b - 1], indication[b], target);
    at = InterpolateStageData(StageTable[b - 1], StageTable[b], fraction);
    at.Depth = std::max(at.Depth, ReachPipeFill(*this));
    // The step before has moved on downstream and cannot give back what the next would find
    // missing: a reach that drains within less than half a step lets out only what leaves the
    // next step something to stand on, and holds the rest.
    if (Overdraws(target, i2, at.Flow, dt, CapacityRow.Storage)) {
      const double limit = OutflowHeldOver(target, i2, dt);
      at.Flow = limit;
      at.Storage = target - limit * dt / 2;
    }
  }
  const double outflow = std::max(at.Flow, 0.0);
  if (call.LastSubInterval) SampleVelocity(at.Flow, at.Area);
  WriteStep(call.Step, outflow, excess, at.Depth, at.Storage);
  // A later sub-interval of the step overwrites what an earlier one found, as WriteStep does.
  if (TStorIndKept* kept = StorIndKept.get();
      kept && static_cast<std::size_t>(call.Step) < kept->Record.Steps())
    kept->Record.Set(static_cast<std::size_t>(call.Step), lowerRow, fraction);
  THeldBack held = state.Held;
  held.Step(state.Carry, carry, dt);
  WriteDetained(call.Step, held.Volume);
  // Earlier sub-intervals are trials against upstream values of the same step.
  if (call.LastSubInterval) {
    state.PrevInflow = i2;
    state.PrevOutflow = outflow;
    state.PrevStorage = at.Storage;
    state.Carry = carry;
    state.Held = held;
  }
  if (call.Final) {
    HeldAtEnd = state.Carry * dt;
    EndHalfStep = HalfStepPastEnd(i2, outflow);
  }
}

// ---- Sim-Route ----

TReach::TSimRouteRow TReach::SimRouteRowAt(double storage) {
  TSimRouteRow row;
  if (storage <= 0) return row;
  if (IsPipe() && storage > CapacityRow.Storage) {
    row.Depth = CapacityRow.Depth;
    row.Flow = CapacityRow.Flow;
    row.Area = CapacityRow.Area;
    return row;
  }
  const auto rows = static_cast<int32_t>(StageTable.size());
  int32_t i = 1;
  while (i < rows - 1 && StageTable[i].Storage < storage) ++i;
  const TStageData& lo = StageTable[i - 1];
  const TStageData& hi = StageTable[i];
  row.Depth = LinearInterp(lo.Depth, hi.Depth, FractionOrFail(lo.Storage, hi.Storage, storage));
  const TStageData at = ComputeAtDepth(row.Depth);
  // As the table's rows: a pipe near its crown lets out no more than it does full.
  row.Flow = std::min(std::min(at.Flow, FlowLimit()), FlowCeiling);
  row.Area = at.Area;
  return row;
}

double TReach::SimRouteSubSteps(double held, double inflow, double outflow, double dt) {
  const double shortest = std::ldexp(dt, -SubStepHalvings);
  double storage = held, flow = outflow, volume = 0, elapsed = 0;
  double length = dt / 2;  // the whole step is known to pass the inflow
  while (dt - elapsed > shortest / 2) {
    length = std::min(length, dt - elapsed);
    // A sub-step lets out no more than it holds and takes in.
    const double out = std::min(flow, AvailableOutflow(inflow, storage, length));
    const double after = std::max(0.0, storage + (inflow - out) * length);
    const double next = SimRouteRowAt(after).Flow;
    if (PassesInflow(flow, next, inflow) && length / 2 >= shortest) {
      length /= 2;
      continue;
    }
    volume += out * length;
    storage = after;
    flow = next;
    elapsed += length;
    length *= 2;
  }
  return volume / dt;
}

void TReach::RouteSimRoute(const TCalcStep& call) {
  const double fill = ReachPipeFill(*this);
  const int32_t step = call.Step;
  TSimRouteState& state = SimRouteState;
  if (call.Initial) {
    state = TSimRouteState{};
    if (fill > 0) {
      const TStageData atFill = PropertiesAtDepth(fill);
      state.PrevStorage = atFill.Storage;
      state.PrevInflow = atFill.Flow;
      state.PrevOutflow = atFill.Flow;
    }
  } else if (step >= 1) {
    state.PrevInflow = Inflow->GetValue(step - 1);
    state.PrevStorage = Storage->GetValue(step - 1);
    state.PrevOutflow = GetOutflow(1).GetValue(step - 1);
  }
  const double dt = Inflow->Dt();
  const double excess = TakeOverflow(state.PrevInflow);
  const double held = state.PrevStorage + state.Carry;
  double storage =
      (state.PrevInflow - state.PrevOutflow) * dt + state.PrevStorage + state.Carry;
  // The explicit step lets out through the step what the level before it let out. Where that
  // carries the outflow past the inflow it settles towards, which no reach does, the step before
  // lets out what it does in sub-steps short enough to follow the inflow; its outflow moves on
  // to the nodes below only once this step has run.
  if (!call.Initial && step >= 1 && storage > 0 &&
      PassesInflow(state.PrevOutflow, SimRouteRowAt(storage).Flow, state.PrevInflow)) {
    const double outflow = SimRouteSubSteps(held, state.PrevInflow, state.PrevOutflow, dt);
    GetOutflow(1).SetValue(step - 1, outflow);
    storage = (state.PrevInflow - outflow) * dt + held;
    // Filling through the step, the reach lets out more than the level it started at passes:
    // its outlet runs as deep as that flow needs.
    const double outletElevation = InletInvert + DepthAtFlow(outflow);
    if (outletElevation > Elevation->GetValue(step - 1)) Elevation->SetValue(step - 1, outletElevation);
  }

  TSimRouteRow at;
  if (storage <= 0) {
    // The last step let out more than the reach held and took in: it lets out only that, as its
    // outflow moves on to the nodes below only once this step has run.
    if (storage < 0 && step >= 1)
      GetOutflow(1).SetValue(step - 1, AvailableOutflow(state.PrevInflow, held, dt));
    storage = 0;
    state.Carry = 0;
  } else {
    at = SimRouteRowAt(storage);
    if (IsPipe() && storage > CapacityRow.Storage) {
      state.Carry = storage - CapacityRow.Storage;  // a volume
      storage = CapacityRow.Storage;
    } else {
      state.Carry = 0;
    }
  }
  double flow = at.Flow;
  if (call.Final) {
    // No later step settles what the last one lets out: it is settled here, over the step after
    // the last ordinate, as that step would, against the last inflow, which has arrived. That
    // step would send what the section cannot carry to the overflow first, as every other step
    // does; filled by all of it, the reach would let out far more than its section carries.
    double inflow = Inflow->GetValue(step);
    TakeOverflow(inflow);
    const double held = storage + state.Carry;
    const double after = held + (inflow - flow) * dt;
    if (after > 0 && PassesInflow(flow, SimRouteRowAt(after).Flow, inflow))
      flow = SimRouteSubSteps(held, inflow, flow, dt);
    flow = std::min(flow, AvailableOutflow(inflow, held, dt));
  }
  // A step's velocity is sampled once the step after it has settled what it let out.
  if (!call.Initial && step >= 1)
    SampleVelocity(GetOutflow(1).GetValue(step - 1), state.PrevArea);
  state.PrevArea = at.Area;
  if (call.Final) {
    SampleVelocity(flow, at.Area);
    HeldAtEnd = state.Carry;
    // The last inflow is taken in, and the last outflow let out, over the step after the last
    // ordinate: the reach holds what that step would leave it when the run ends, what it would
    // send to the overflow as well (the held-back water is EndDetained's).
    HeldPastEnd += (Inflow->GetValue(step) - flow) * dt;
  }
  WriteStep(step, flow, excess, std::max(fill, at.Depth), storage);
  WriteDetained(step, state.Carry);
}
