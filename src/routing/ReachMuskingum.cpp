// Muskingum-Cunge and Convex routing of a reach, static (the whole hydrograph, with sub-steps) or
// step by step, through a cascade of sub-reaches. Muskingum-Cunge takes K and X from the kinematic
// celerity and the hydraulic diffusion at a reference flow (Ponce and Yevjevich's form of Cunge's
// coefficients); Convex takes C from the reference velocity. Storage follows by continuity, and
// the depth from the stage table at that storage or at the outflow, whichever is deeper.
#include "routing/Reach.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "project/Hydro.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "routing/OutflowLimit.h"
#include "routing/ReachRoutingSupport.h"

namespace {

constexpr int RoutingDataHelp = 9760;
// Without a given reference flow, routing refers to this share of the peak (or capacity) flow.
constexpr double ReferenceShare = 0.75;
// The velocity (ft/s) at which the Convex coefficient is one half.
constexpr double ConvexHalfVelocity = 1.7;

int32_t SubReachCount(double computed) {
  const double rounded = std::max(1.0, std::floor(computed + 0.5));
  if (!(rounded <= MaxSubReaches))
    throw Exception("Too many sub-reaches: " + FloatToStrG(rounded, 6) + " (at most " +
                        IntToStr(MaxSubReaches) + ")",
                    RoutingDataHelp);
  return static_cast<int32_t>(rounded);
}

}  // namespace

void TReach::RouteMuskingumConvexStatic() {
  const int32_t subCount = std::max(GetSubIntervals(), 1);
  const int32_t count = Inflow->Count();
  for (int32_t i = 0; i < count; ++i)
    for (int32_t s = 1; s <= subCount; ++s)
      RouteMuskingumConvex(i, subCount, s == 1, s == subCount, i == 0 && s == 1,
                           i == count - 1 && s == subCount, false);
}

void TReach::SetUpMuskingumConvex(int32_t subCount, bool dynamic) {
  TMuskingumState& st = MuskingumState;
  st = TMuskingumState{};
  st.Dt = dynamic ? Inflow->Dt() : Inflow->Dt() / subCount;
  const bool muskingum = UsesMuskingumCunge();
  if (muskingum && MValues.size() != StageTable.size())
    throw InternalError("M-values not calculated");

  double reference = RefFlow;
  if (!(reference > 0)) {
    reference = ReferenceShare * (dynamic ? FloodRow.Flow : Inflow->GetSmoothPeak().Value);
    if (!(reference > 0)) reference = ReferenceShare * FloodRow.Flow;
  }
  const auto rows = static_cast<std::size_t>(StageTable.size());
  std::size_t i = 1;
  while (i < rows - 1 && StageTable[i].Flow < reference) ++i;
  const TStageData& lo = StageTable[i - 1];
  const TStageData& hi = StageTable[i];
  if (reference > hi.Flow || !(hi.Flow > lo.Flow)) {
    st.Reference = CapacityRow;
    if (muskingum) st.M = MValues.back();
  } else {
    const double numerator = reference - lo.Flow;
    const double t = numerator < 1e-100 ? 0 : numerator / (hi.Flow - lo.Flow);
    st.Reference = InterpolateStageData(lo, hi, t);
    st.Reference.Flow = reference;
    if (muskingum) st.M = mFactor > 0 ? mFactor : LinearInterp(MValues[i - 1], MValues[i], t);
  }

  if (muskingum) {
    const double slope = Slope();
    if (!(slope > 0))
      throw Exception("Slope required for Muskingum-Cunge routing", RoutingDataHelp);
    st.Celerity = st.M * st.Reference.Velocity;
    // The wave would never leave the reach: K = dx / c has no value.
    if (!(st.Celerity > 0))
      throw Exception("No wave celerity for Muskingum-Cunge routing (no flow at the reference depth)",
                      RoutingDataHelp);
    st.ComputedReaches = SubReaches > 0 ? SubReaches : Length / (st.Celerity * st.Dt);
    st.N = SubReachCount(st.ComputedReaches);
    st.Dx = Length / st.N;
    const double rawX = (1 - st.Reference.Depth / (slope * st.M * st.Dx)) / 2;
    st.X = std::clamp(rawX, 0.0, 0.5);
    const std::string warning = "[97] Warning: Factor X out of range";
    // A sizing pass may come here more than once in a run.
    if (st.X != rawX && std::find(Messages.begin(), Messages.end(), warning) == Messages.end())
      AddMessage(warning);
    st.K = st.Dx / st.Celerity;
    const double r = st.Dt / st.K;
    st.D = r + 2 - 2 * st.X;
    st.C0 = (r + 2 * st.X) / st.D;
    st.C1 = (r - 2 * st.X) / st.D;
    st.C2 = (2 - r - 2 * st.X) / st.D;
  } else {
    const double velocity = st.Reference.Velocity;
    if (!(velocity > 0))
      throw Exception("No velocity for Convex routing (no flow at the reference depth)",
                      RoutingDataHelp);
    const double feetPerSecond = velocity / LengthUnitInFeet();
    st.C = Cvalue > 0 ? Cvalue : feetPerSecond / (feetPerSecond + ConvexHalfVelocity);
    // (1 - C)^r below needs a base from 0 to 1.
    if (st.C > 1)
      throw Exception("Invalid Convex C value: " + FloatToStrG(st.C) + " (at most 1)",
                      RoutingDataHelp);
    st.ComputedReaches = SubReaches > 0 ? SubReaches : st.C * Length / velocity / st.Dt;
    st.N = SubReachCount(st.ComputedReaches);
    st.Dx = Length / st.N;
    const double r = (st.Dt / (st.C * st.Dx / velocity) + 0.5) / 1.5;
    st.C0 = 1 - std::pow(1 - st.C, r);
    st.C1 = 0;
    st.C2 = 1 - st.C0;
  }
  st.Flows.assign(static_cast<std::size_t>(st.N) + 1, 0.0);
  st.FlowLimit = FlowLimit();
  st.ColumnsRise = StageColumnsRise();
}

void TReach::RouteMuskingumConvex(int32_t step, int32_t subCount, bool firstSub, bool lastSub,
                                  bool initial, bool final, bool dynamic) {
  if (initial) SetUpMuskingumConvex(subCount, dynamic);
  TMuskingumState& st = MuskingumState;
  const double dt = st.Dt;
  const THydro& inflow = *Inflow;

  if (dynamic) {
    st.Inflow = inflow.GetValue(step);
  } else if (firstSub) {
    st.Inflow = inflow.GetValue(step);
    st.Increment = subCount > 1 && step < inflow.Count() - 1
                       ? (inflow.GetValue(step + 1) - st.Inflow) / subCount
                       : 0;
  } else {
    st.Inflow += st.Increment;
  }
  double i2 = st.Inflow + st.Carry;
  const double excess = TakeOverflow(i2);

  // Trials of a dynamic step leave the sub-reach flows as they were.
  const bool moves = !dynamic || lastSub;
  // With no coefficient below zero each sub-reach lets out a weighted mean of the flows it held
  // and takes in, and so the reach never more than the most of those. Steps long against its
  // travel time (C2 below zero), or short against it with X near one half (C1 below zero), carry
  // the outflow past them, swinging it about the inflow it settles towards: no reach does that.
  double highest = std::numeric_limits<double>::infinity();
  if (st.C1 < 0 || st.C2 < 0)
    highest = std::max(i2, st.N == 1 ? std::max(st.I1, st.O1)
                                     : *std::max_element(st.Flows.begin(), st.Flows.end()));
  double o2 = 0;
  if (st.N == 1) {
    o2 = st.C0 * st.I1 + st.C1 * i2 + st.C2 * st.O1;
  } else {
    TDynamicRealArray& q = st.Flows;
    double x = i2;
    for (int32_t j = 1; j <= st.N; ++j) {
      const double y = st.C0 * q[j - 1] + st.C1 * x + st.C2 * q[j];
      if (moves) q[j - 1] = x;
      x = y;
    }
    o2 = x;
  }
  // What the reach holds beyond what its flows imply leaves over this step: by the routing's
  // relation S = K (X I + (1 - X) O), the outflow that does it is that volume x (C0 + C1) / dt.
  if (st.Untied != 0) o2 += st.Untied * (st.C0 + st.C1) / dt;
  if (st.N > 1 && moves) st.Flows[st.N] = o2;
  const double routedInflow = i2;
  const double unlimited = o2;
  o2 = std::max(o2, 0.0);
  // Once the reach's limits have set the flows, an outflow kept from going below zero is paid
  // back too.
  const double routedOutflow = st.Tied ? unlimited : o2;
  // The routed outflow is bound by what the reach can let out, and what it cannot stays in its
  // storage. A pipe lets out no more than it does full, which it carries at every depth from
  // where its flow first reaches that to the crown; no reach more than the most of the flows it
  // routes (above), which is what the swing lets out beyond. And where the routing's steps are long
  // against the reach's travel time (C2 below zero), an outflow that stands for half a step
  // after it may be more than the reach will hold: it lets out only what leaves the next step
  // something to stand on, as storage indication does.
  const double target = st.S1 + ((st.I1 + i2) - st.O1) / 2 * dt;  // storage with no outflow
  const bool overdraws = Overdraws(target, i2, o2, dt, CapacityRow.Storage);
  const double most = std::min(st.FlowLimit, highest);
  const bool limited = o2 > most || overdraws;
  if (limited) o2 = std::min(most, overdraws ? OutflowHeldOver(target, i2, dt) : o2);
  double s2 = st.S1 + ((st.I1 + i2) - (st.O1 + o2)) / 2 * dt;

  const auto rows = static_cast<int32_t>(StageTable.size());
  MoveBracket(st.Row, rows, s2, [this](int32_t k) { return StageTable[k].Storage; });
  TStageData at;
  double carry = 0;
  if (IsPipe() && s2 > StageTable.back().Storage) {
    at = CapacityRow;
    s2 = at.Storage;
    const double filling = FullPipeInflow(st.I1, st.O1, st.S1, at.Flow, s2, dt);
    carry = i2 - filling;
    if (carry >= 0) {
      // More comes than the full pipe passes: it passes its capacity and holds the rest back.
      o2 = at.Flow;
      i2 = filling;
    } else {
      // The routed outflow lags behind what fills the pipe, but less comes than its capacity:
      // it lets out what would overfill it, never water that has not come.
      o2 = std::max(at.Flow + carry, 0.0);
      carry = 0;
    }
    if (moves) st.Tied = true;
  } else {
    const TStageData& lo = StageTable[st.Row - 1];
    const TStageData& hi = StageTable[st.Row];
    at = InterpolateStageData(lo, hi, FractionOrFail(lo.Storage, hi.Storage, s2));
    at.Depth = std::max(at.Depth, ReachPipeFill(*this));
    // The storage the routing's relation implies is less than the prism of the outflow's own
    // depth (by the celerity's ratio to the velocity), and falls ahead of the outflow as the
    // wave passes: the reach reports the depth its outflow runs at where that is deeper.
    DeepenToCarry(o2, at, st.ColumnsRise, st.FlowRow);
    if (limited && moves) st.Tied = true;
  }
  if (lastSub) SampleVelocity(o2, at.Area);
  THeldBack held = st.Held;
  held.Step(st.Carry, carry, dt);
  if (dynamic || firstSub) {
    WriteStep(step, o2, excess, at.Depth, s2);
    WriteDetained(step, held.Volume);
  }
  if (moves) {
    st.I1 = i2;
    st.O1 = o2;
    st.S1 = s2;
    st.Carry = carry;
    st.Held = held;
    // Once a full pipe has set the flows, the cascade goes on from those the reach took in and
    // let out.
    if (st.Tied && st.N > 1) {
      st.Flows.front() = i2;
      st.Flows.back() = o2;
    }
    // Where a full pipe set the flows, the storage they imply moved by K X for each unit of
    // inflow and K (1 - X) for each of outflow, while continuity moved it by dt / 2 for each:
    // the difference is left for the next step.
    st.Untied = ((i2 - routedInflow) * st.C1 - (o2 - routedOutflow)) * dt / (st.C0 + st.C1);
  }
  if (final) {
      HeldAtEnd = st.Carry * dt;
    EndHalfStep = HalfStepPastEnd(st.I1, st.O1);
  }
}
