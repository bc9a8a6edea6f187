// Pond routing step by step: Dyn-Stor-Ind (storage indication solved by regula falsi against a
// tailwater that may change every step) and Sim-Route (explicit mass balance with a one-step lag,
// or, without storage, outflow equal to the previous inflow at the elevation that passes it).
#include "routing/Pond.h"

#include <algorithm>
#include <cmath>

#include "project/Hydro.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/Utils.h"
#include "routing/OutflowLimit.h"
#include "routing/PondRoutingSupport.h"

namespace {

constexpr int RegulaFalsiTrials = 32;
constexpr double RelativeTolerance = 1e-7;
constexpr double FlowCeiling = 1e9;  // a device evaluated far above its range stays finite
constexpr int SimRefinements = 6;

// The outflows a pond uses and their tailwaters, looked up once per call.
struct TOutflowSetup {
  std::array<bool, OutflowCount> Used{};
  std::array<double, OutflowCount> Tailwaters{};

  TOutflowSetup(const TPond& pond, int32_t tailwaterStep) {
    for (int i = 0; i < OutflowCount; ++i) {
      Used[i] = pond.HasOutflow(i);
      Tailwaters[i] = Used[i] ? pond.TailwaterAtStep(i, tailwaterStep) : NoElevation;
    }
  }
};

}  // namespace

// ---- Dyn-Stor-Ind ----

void TPond::TrialState(uint8_t mode, TTrialState& state, double elevation, int32_t step,
                       const std::array<bool, OutflowCount>& used,
                       const std::array<double, OutflowCount>& tailwaters) {
  state = TTrialState{};
  state.Elevation = elevation;
  TPondStorage storage;
  StorageAt(true, storage, elevation);
  state.Storage = storage.Storage;
  bool evaluated = false;
  for (int i = 0; i < OutflowCount; ++i) {
    if (!used[i]) continue;
    const double tailwater = tailwaters[i];
    state.Flows[i] = OutflowDischarge(i, step, elevation, tailwater, mode);
    state.Outflow += state.Flows[i];
    state.HighTailwater = evaluated ? std::max(state.HighTailwater, tailwater) : tailwater;
    state.LowTailwater = evaluated ? std::min(state.LowTailwater, tailwater) : tailwater;
    evaluated = true;
  }
  state.StorageIndication = state.Outflow * Inflow->Dt() / 2 + state.Storage;
  ++DynState.Evaluations;
}

void TPond::RouteDynStorInd(const TCalcStep& call) {
  if (TableCount() < 2) throw InternalError("Empty DSI routing table");
  const int32_t step = call.Step;
  const double dt = Inflow->Dt();
  const TOutflowSetup setup(*this, call.FirstSubInterval ? step - 1 : step);
  const auto trialAt = [&](uint8_t mode, double elevation) {
    TTrialState state;
    TrialState(mode, state, elevation, step, setup.Used, setup.Tailwaters);
    return state;
  };
  const auto trialRow = [&](int row) { return trialAt(fmTrial, ElevTable[row]); };
  TDynState& dyn = DynState;

  if (call.Initial) {
    dyn = TDynState{};
    TTrialState start = trialRow(0);
    if (StartElev != 0 && StartElev > ElevTable[0]) {
      TTrialState below = start;
      for (int row = 1; row < TableCount() && start.Elevation < StartElev; ++row) {
        below = start;
        start = trialRow(row);
      }
      const double span = start.Elevation - below.Elevation;
      const double f = span > 0 ? (StartElev - below.Elevation) / span : 0;
      dyn.PrevElevation = StartElev;
      dyn.PrevStorage = Between(below.Storage, start.Storage, f);
      dyn.PrevOutflow = Between(below.Outflow, start.Outflow, f);
      dyn.PrevInflow = 2 * dyn.PrevOutflow;
    } else {
      dyn.PrevElevation = start.Elevation;
      dyn.PrevOutflow = start.Outflow;
      dyn.PrevStorage = start.Storage;
    }
  }

  const double inflow = Inflow->GetValue(step);
  const double target =
      (dyn.PrevInflow + inflow) * dt / 2 + dyn.PrevStorage - dyn.PrevOutflow * dt / 2;
  const bool autoOverflow = HasAutoOverflow();
  const double storageTop = StorageRange().Top;

  // Bracket the target between two rows, starting where the last step ended.
  int b = std::min(dyn.Bracket, TableCount() - 1);
  int& g = dyn.OverflowRow;
  TTrialState hi = trialRow(b);
  TTrialState lo = hi;
  if (hi.StorageIndication > target) {
    if (b > 0) {
      lo = trialRow(b - 1);
      while (lo.StorageIndication > target && b > 1) {
        hi = lo;
        --b;
        lo = trialRow(b - 1);
      }
    }
  } else {
    for (;;) {
      if (g >= 0 && g < b) break;
      lo = hi;
      ++b;
      if (b >= TableCount()) {
        if (TableCount() - ExtraPoints > 2 * ElevIntervals) {
          BuildElevTable(true, 0);
          b = 0;
          g = -1;
          hi = trialRow(0);
          lo = hi;
          if (hi.StorageIndication > target) break;
          continue;
        }
        ExtendElevTable(b + 1 - TableCount());
      }
      hi = trialRow(b);
      if (hi.StorageIndication == lo.StorageIndication && hi.Elevation > hi.HighTailwater)
        RaiseTableExtension("Unable to extend routing tables above ", *this, lo.Elevation);
      if (autoOverflow && g < 0 && hi.Elevation >= storageTop) g = b;
      if (hi.StorageIndication >= target || (g >= 0 && b > g)) break;
    }
  }
  dyn.Bracket = b;

  double elevation = 0, outflow = 0, storage = 0, extra = 0;
  std::array<double, OutflowCount> flows{};
  if (autoOverflow && g >= 0 && b > g) {
    const TTrialState top = trialRow(g);
    elevation = top.Elevation;
    outflow = top.Outflow;
    storage = top.Storage;
    extra = (((dyn.PrevInflow + inflow) - (outflow + dyn.PrevOutflow)) * dt / 2 +
             dyn.PrevStorage - storage) / dt;
    if (outflow > 0 || extra > 0) {
      flows = top.Flows;
      flows[Overflow] += extra;
    }
  } else {
    // Regula falsi; the result is interpolated between the last bracket with its fraction so
    // that storage and outflow satisfy the storage indication exactly.
    double f = 0;
    TTrialState trial;
    for (int k = 0; k < RegulaFalsiTrials; ++k) {
      double d = target - lo.StorageIndication;
      if (d < 1e-100) d = 0;
      const double span = hi.StorageIndication - lo.StorageIndication;
      f = (d == 0 || span <= 0) ? 0 : std::min(1.0, d / span);
      trial = trialAt(fmTrial, Between(lo.Elevation, hi.Elevation, f));
      double error = std::fabs(target - trial.StorageIndication);
      if (error < 1e-100) break;
      if (target + trial.StorageIndication > 0) error /= target + trial.StorageIndication;
      if (error < RelativeTolerance || k + 1 == RegulaFalsiTrials) break;
      (target > trial.StorageIndication ? lo : hi) = trial;
    }
    elevation = trial.Elevation;
    outflow = Between(lo.Outflow, hi.Outflow, f);
    storage = Between(lo.Storage, hi.Storage, f);
    if (outflow > 0)
      for (int i = 0; i < OutflowCount; ++i) flows[i] = Between(lo.Flows[i], hi.Flows[i], f);
    // A device that runs right down to the floor (or a rating steeper than the step) lets out at
    // a level barely above it more than the pond holds; the step after would then find less than
    // nothing, and its outflow has already moved on downstream. The step lets out at most what
    // leaves the next one something to stand on, and holds the rest.
    const double limit = Storages.empty() ? std::max(0.0, OutflowAboveFloor(target, 0, dt))
                                          : OutflowHeldOver(target, inflow, dt);
    if (outflow > limit) {
      for (double& flow : flows) flow *= limit / outflow;
      outflow = limit;
      storage = Storages.empty() ? 0 : target - limit * dt / 2;
    }
  }
  for (int i = 0; i < OutflowCount; ++i)
    if (flows[i] > 0) GetOutflow(i).SetValue(step, flows[i]);
  OutflowTotal->SetValue(step, outflow + extra);
  Elevation->SetValue(step, elevation);
  Storage->SetValue(step, storage);
  if (HasTimeDependent) trialAt(fmNormal, elevation);
  if (call.LastSubInterval) {
    dyn.PrevInflow = inflow;
    dyn.PrevOutflow = outflow;
    dyn.PrevStorage = storage;
    dyn.PrevElevation = elevation;
  }
}

// ---- Sim-Route ----

void TPond::RouteSimNoStorage(const TCalcStep& call) {
  const int32_t step = call.Step;
  const TOutflowSetup setup(*this, step - 1);
  // The outflows at elevation z, stored at this step; returns their sum.
  const auto evaluate = [&](uint8_t mode, double z) {
    double sum = 0;
    for (int i = 0; i < OutflowCount; ++i) {
      if (!setup.Used[i]) continue;
      const double flow =
          std::min(FlowCeiling, OutflowDischarge(i, step, z, setup.Tailwaters[i], mode));
      GetOutflow(i).SetValue(step, flow);
      sum += flow;
    }
    OutflowTotal->SetValue(step, sum);
    Elevation->SetValue(step, z);
    Storage->SetValue(step, 0);
    return sum;
  };

  const TStorageRange range = DeviceRange(false);
  double z = range.Bottom;
  double wanted = 0;
  if (!call.Initial) {
    z = Elevation->GetValue(step - 1);
    wanted = Inflow->GetValue(step - 1);
  }
  double delta = LengthUnitInFeet();
  double q = evaluate(fmTrial, z);
  for (int pass = 0; pass < SimRefinements; ++pass) {
    double zBefore = z, qBefore = q;
    if (q > wanted) {
      // The descent stops at the lowest flow elevation, whatever the target.
      while (q > wanted && z > range.Bottom) {
        zBefore = z;
        qBefore = q;
        z = std::max(range.Bottom, z - delta);
        q = evaluate(fmTrial, z);
      }
    } else {
      while (q <= wanted) {
        zBefore = z;
        qBefore = q;
        z += delta;
        q = evaluate(fmTrial, z);
        // Above the devices' top a discharge that no longer rises never reaches the target.
        if (z > range.Top && q <= qBefore)
          RaiseTableExtension("Unable to extend discharge table above ", *this, z);
      }
    }
    if (q != qBefore && (q - wanted) * (qBefore - wanted) <= 0)
      z = Between(z, zBefore, (q - wanted) / (q - qBefore));
    q = evaluate(fmTrial, z);
    delta /= 10;
  }
  if (HasTimeDependent) q = evaluate(fmNormal, z);
  // At its floor a device that runs whatever the level (a constant seepage) would pass more
  // than comes in, and a pond with no storage has nothing to give it from.
  if (z <= range.Bottom && q > wanted) LetOutOnly(step, AvailableOutflow(wanted, 0, Inflow->Dt()));
  if (call.Final) BuildElevTable(false, PeakElevation());
}

void TPond::LetOutOnly(int32_t step, double available) {
  const double total = OutflowTotal->GetValue(step);
  if (!(total > available)) return;
  const double share = available / total;
  for (int i = 0; i < OutflowCount; ++i)
    if (HasOutflow(i)) GetOutflow(i).SetValue(step, GetOutflow(i).GetValue(step) * share);
  OutflowTotal->SetValue(step, available);
}

void TPond::RouteSimStorage(const TCalcStep& call) {
  const int32_t step = call.Step;
  const double dt = Inflow->Dt();
  double before = 0, inflowBefore = 0, outflowBefore = 0;
  // The flow the automatic overflow let out at the step before: it left storage when the level
  // was held at the top, and is not taken from it again.
  double overflowBefore = 0;
  if (call.Initial) {
    const int count = TableCount();
    SimStorageTable.assign(count, 0);
    TPondStorage at;
    for (int row = 0; row < count; ++row) {
      StorageAt(true, at, ElevTable[row]);
      SimStorageTable[row] = at.Storage;
    }
    if (StartElev != 0 && StartElev > ElevTable[0]) {
      StorageAt(true, at, StartElev);
      before = at.Storage;
    }
    DynState.PrevOverflow = 0;
  } else {
    before = Storage->GetValue(step - 1);
    inflowBefore = Inflow->GetValue(step - 1);
    overflowBefore = DynState.PrevOverflow;
    outflowBefore = OutflowTotal->GetValue(step - 1) - overflowBefore;
  }

  double storage = before + (inflowBefore - outflowBefore) * dt;
  double elevation = ElevTable[0];
  bool overflowing = false;
  const int last = static_cast<int>(SimStorageTable.size()) - 1;
  if (storage <= 0) {
    // The last step let out more than the pond held and took in: it lets out only that, as its
    // outflows move on to the nodes below only once this step has run.
    if (storage < 0 && !call.Initial && outflowBefore > 0)
      LetOutOnly(step - 1, overflowBefore + AvailableOutflow(inflowBefore, before, dt));
    storage = 0;
  } else if (storage > SimStorageTable[last]) {
    if (!HasAutoOverflow())
      RaiseTableExtension("Unable to extend storage above ", *this, ElevTable[last]);
    elevation = StorageRange().Top;
    overflowing = true;
  } else if (last > 0) {
    int k = 1;
    while (k < last && SimStorageTable[k] < storage) ++k;
    const double low = SimStorageTable[k - 1], high = SimStorageTable[k];
    if (high == low)
      RaiseTableExtension("Unable to extend storage above ", *this, ElevTable[k - 1]);
    elevation = Between(ElevTable[k - 1], ElevTable[k], std::max(0.0, (storage - low) / (high - low)));
  }

  double outflow = 0;
  for (int i = 0; i < OutflowCount; ++i) {
    if (!HasOutflow(i)) continue;
    const double flow = std::min(
        FlowCeiling, OutflowDischarge(i, step, elevation, TailwaterAtStep(i, step - 1), fmNormal));
    GetOutflow(i).SetValue(step, flow);
    outflow += flow;
  }
  double extra = 0;
  if (overflowing) {
    if (!Settings().AllowBeta)
      throw Exception(
          "\r\rAutomatic overflow not currently supported with SimRoute.\r\rPlease use a "
          "different pond routing procedure or remove\rthe automatic overflow option.");
    // What rose above the top leaves over the next step, once: the level is held at the top.
    extra = (storage - SimStorageTable[last]) / dt;
    storage = SimStorageTable[last];
    THydro& target = GetOutflow(Overflow);
    target.SetValue(step, target.GetValue(step) + extra);
    outflow += extra;
  }
  Storage->SetValue(step, storage);
  Elevation->SetValue(step, elevation);
  OutflowTotal->SetValue(step, outflow);
  DynState.PrevOverflow = extra;
  // No later step takes the last one's surplus back, and its inflow is never taken in.
  if (call.Final && outflow - extra > AvailableOutflow(0, storage, dt))
    LetOutOnly(step, extra + AvailableOutflow(0, storage, dt));
  if (call.Final) SimStorageTable.clear();
}
