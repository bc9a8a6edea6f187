// Pond routing step by step by Dyn-Stor-Ind: storage indication solved by regula falsi against a
// tailwater that may change every step.
#include "routing/Pond.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "project/Hydro.h"
#include "project/Project.h"
#include "project/Utils.h"
#include "routing/OutflowLimit.h"
#include "routing/PondRoutingSupport.h"

namespace {

constexpr int RegulaFalsiTrials = 32;
constexpr double RelativeTolerance = 1e-7;
constexpr int StageHalvings = 60;

using TOutflowFlows = std::array<double, OutflowCount>;

// The level at which the pond holds a storage (volume), searched upwards from a level that holds
// no more than it along the rows of the routing table, then by halving between two levels.
double StageOfStorage(TPond& pond, double storage, double from, double fromStorage) {
  double low = from, high = from;
  for (int row = 0; row < pond.TableCount() && fromStorage < storage; ++row) {
    high = pond.TableElev(row);
    if (!(high > low)) continue;
    const double held = pond.TrialStorage(high);
    if (held >= storage) break;
    low = high;
    fromStorage = held;
  }
  if (!(fromStorage < storage) || !(high > low)) return low;
  for (int k = 0; k < StageHalvings && high > low; ++k) {
    const double middle = (low + high) / 2;
    if (!(middle > low && middle < high)) break;
    (pond.TrialStorage(middle) < storage ? low : high) = middle;
  }
  return (low + high) / 2;
}

// A step held to let out no more than total, at a level where its outflows would pass more
// (atLevel): the least of them pass what they do there, and the cut falls on those that pass
// most, whose rating the step cannot follow (a pump that empties the pond to its off level in
// part of the step, a device running at the floor). Where the level passes less than total (a
// pump off there ran for part of the step at the level the routing found), the outflows that
// passed more there (solved) let out the rest, in proportion to how much more.
TOutflowFlows ShareOut(double total, const TOutflowFlows& atLevel, const TOutflowFlows& solved) {
  TOutflowFlows flows{};
  double sum = 0, more = 0;
  for (int i = 0; i < OutflowCount; ++i) {
    sum += atLevel[i];
    more += std::max(0.0, solved[i] - atLevel[i]);
  }
  if (sum <= total) {
    const double rest = total - sum;
    for (int i = 0; i < OutflowCount; ++i)
      flows[i] = atLevel[i] + (more > 0 ? rest * std::max(0.0, solved[i] - atLevel[i]) / more : 0);
    return flows;
  }
  std::array<int, OutflowCount> order{};
  for (int i = 0; i < OutflowCount; ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](int a, int b) { return atLevel[a] < atLevel[b]; });
  double left = total;
  for (int k = 0; k < OutflowCount; ++k) {
    const int i = order[k];
    const double ceiling = left / (OutflowCount - k);
    flows[i] = std::min(atLevel[i], ceiling);
    left -= flows[i];
  }
  return flows;
}

}  // namespace

// ---- Dyn-Stor-Ind ----

namespace {

// The rest of a trial state from its elevation, storage and flows: their total and the storage
// indication over a step of dt seconds.
void CompleteTrial(TTrialState& state, const std::array<bool, OutflowCount>& used, double dt) {
  for (int i = 0; i < OutflowCount; ++i)
    if (used[i]) state.Outflow += state.Flows[i];
  state.StorageIndication = state.Outflow * dt / 2 + state.Storage;
}

// The highest of the used outflows' tailwaters; NoElevation without any.
double HighestTailwater(const std::array<bool, OutflowCount>& used,
                        const std::array<double, OutflowCount>& tailwaters) {
  double highest = NoElevation;
  bool evaluated = false;
  for (int i = 0; i < OutflowCount; ++i) {
    if (!used[i]) continue;
    highest = evaluated ? std::max(highest, tailwaters[i]) : tailwaters[i];
    evaluated = true;
  }
  return highest;
}

}  // namespace

// On the straight line through lo and hi that level holds the target exactly; the trial differs
// from it by rounding alone. Each of the few dozen operations that make it (and lo and hi) is off
// by at most half a unit in the last place of a term no larger than the sizes below, and the
// levels they subtract by a few such units of the largest level, which storage and outflow turn
// into their climb over that rise. 64 times the sum is several times what they can add up to;
// where it is below a quarter of the tolerance of the target, the trial would end the search at
// once, as it did when it was made.
bool TrialSurelyMeets(TDynState& dyn, double target, double d, double span,
                      const TTrialState& lo, const TTrialState& hi, double dt) {
  const double rise = hi.Elevation - lo.Elevation;
  const std::vector<double>& kinks = dyn.StraightKinks;
  const std::size_t count = kinks.size();
  if (count == 0 || !(d > 0 && d <= span) || !(rise > 0)) return false;
  // The first kink above lo, searched from the last step's: the level moves little.
  std::size_t& above = dyn.KinkAbove;
  above = std::min(above, count);
  while (above < count && !(kinks[above] > lo.Elevation)) ++above;
  while (above > 0 && kinks[above - 1] > lo.Elevation) --above;
  if (above < count && kinks[above] < hi.Elevation) return false;
  const double level =
      std::max({dyn.LevelScale, std::fabs(lo.Elevation), std::fabs(hi.Elevation)});
  const double sizes = target + std::fabs(lo.StorageIndication) +
                       std::fabs(hi.StorageIndication) + std::fabs(lo.Storage) +
                       std::fabs(hi.Storage) +
                       (std::fabs(lo.Outflow) + std::fabs(hi.Outflow)) * dt / 2 + dyn.TrialScale;
  // The climb over the rise, times the rise: no division on the step's way.
  const double climbTimesRise =
      std::fabs(hi.Storage - lo.Storage) + std::fabs(hi.Outflow - lo.Outflow) * dt / 2;
  const double bound =
      64 * std::numeric_limits<double>::epsilon() * (sizes * rise + climbTimesRise * level);
  return bound <= RelativeTolerance / 4 * target * rise;
}

void TPond::TakeStraightTrials(double dt) {
  TDynState& dyn = DynState;
  dyn.StraightKinks.clear();
  dyn.TrialScale = dyn.LevelScale = 0;
  if (RowTrials.empty() || dyn.RowsReadTailwater || LinearStorage.Elements.empty()) return;
  if (!SequencesValid) BuildOutletSequences();
  std::vector<double> kinks;
  double scale = 0;
  // The outflows are 0 at and below the storage's bottom: each device's must be 0 there already.
  const double bottom = StorageRange().Bottom;
  kinks.push_back(bottom);
  for (int i = 0; i < OutflowCount; ++i) {
    if (!dyn.Outflows[i]) continue;
    if (LoneDevices[i] < 0) return;
    const TDevice& device = *Devices[LoneDevices[i]];
    const std::size_t first = kinks.size();
    double largestFlow = 0;
    if (!device.FlowStraightBetween(kinks, largestFlow) || kinks.size() == first) return;
    scale += largestFlow * dt / 2;
    if (*std::min_element(kinks.begin() + static_cast<std::ptrdiff_t>(first), kinks.end()) <
        bottom)
      return;
  }
  for (const TLinearStorage::TElement& element : LinearStorage.Elements) {
    // Below its first row an element holds nothing: a first row holding something would be a
    // step in the storage there.
    if (element.Storages.empty() || element.Storages.front() != 0) return;
    kinks.insert(kinks.end(), element.Elevations.begin(), element.Elevations.end());
    double most = 0;
    for (const double storage : element.Storages) most = std::max(most, std::fabs(storage));
    scale += most * std::fabs(element.Mult * element.OpenSpace * StoreMult);
  }
  double level = 0;
  for (const double kink : kinks) {
    if (!std::isfinite(kink)) return;
    level = std::max(level, std::fabs(kink));
  }
  std::sort(kinks.begin(), kinks.end());
  dyn.StraightKinks = std::move(kinks);
  dyn.TrialScale = scale;
  dyn.LevelScale = level;
}

void TPond::TrialState(uint8_t mode, TTrialState& state, double elevation, int32_t step,
                       const std::array<bool, OutflowCount>& used,
                       const std::array<double, OutflowCount>& tailwaters) {
  state = TTrialState{};
  state.Elevation = elevation;
  state.Storage = TrialStorage(elevation);
  for (int i = 0; i < OutflowCount; ++i)
    if (used[i]) state.Flows[i] = OutflowDischarge(i, step, elevation, tailwaters[i], mode);
  CompleteTrial(state, used, Inflow->Dt());
  ++DynState.Evaluations;
}

bool TPond::RowTrialsRepeat() const {
  return !HasTimeDependent && std::none_of(Devices.begin(), Devices.end(), [](const auto& device) {
    return device->SwitchState() || device->IsTimeDependent() ||
           device->DeviceType == TDeviceType::FlowMatch;
  });
}

void TPond::StandAtStart(const TCalcStep& call, const TOutflowSetup& setup) {
  const int32_t step = call.Step;
  const double dt = Inflow->Dt();
  const double inflow = Inflow->GetValue(step);
  TTrialState at;
  TrialState(fmTrial, at, StartLevel, step, setup.Used, setup.Tailwaters);
  const double most = StartOutflowLimit(step, at.Storage, inflow, dt);
  if (at.Outflow > most) {
    for (double& flow : at.Flows) flow *= most / at.Outflow;
    at.Outflow = most;
  }
  TDynState& dyn = DynState;
  for (int i = 0; i < OutflowCount; ++i) {
    if (!(at.Flows[i] > 0)) continue;
    THydro* series = dyn.OutflowSeries[i];
    (series ? *series : GetOutflow(i)).SetValue(step, at.Flows[i]);
  }
  OutflowTotal->SetValue(step, at.Outflow);
  Elevation->SetValue(step, StartLevel);
  Storage->SetValue(step, at.Storage);
  if (HasTimeDependent) {
    TTrialState committed;
    TrialState(fmNormal, committed, StartLevel, step, setup.Used, setup.Tailwaters);
  }
  if (call.Final) {
    HeldPastEnd += HalfStepsPastEnd(step) * HalfStepPastEnd(inflow, at.Outflow);
    RowTrials = {};
    LinearStorage = {};
  }
  if (!call.LastSubInterval) return;
  // The step after takes in and lets out this ordinate's flows over the whole step, where the
  // pond's books start.
  dyn.PrevInflow = inflow + (inflow - at.Outflow);
  dyn.PrevOutflow = at.Outflow;
  dyn.PrevStorage = at.Storage;
  dyn.PrevElevation = StartLevel;
  dyn.Bracket = static_cast<int32_t>(
      std::lower_bound(ElevTable.begin(), ElevTable.end(), StartLevel) - ElevTable.begin());
}

void TPond::RouteDynStorInd(const TCalcStep& call) {
  const int rows = TableCount();
  if (rows < 2) throw InternalError("Empty DSI routing table");
  const int32_t step = call.Step;
  const double dt = Inflow->Dt();
  TDynState& dyn = DynState;
  if (call.Initial) {
    dyn = TDynState{};
    for (int i = 0; i < OutflowCount; ++i) {
      dyn.Outflows[i] = HasOutflow(i);
      dyn.TailwaterNodes[i] = TailwaterNode(i);
      dyn.OutflowSeries[i] = dyn.Outflows[i] ? &GetOutflow(i) : nullptr;
    }
    TakeLinearStorage();
    // A step's bracket and the next one's share their rows, or lie a row or two apart.
    RowTrials.clear();
    if (RowTrialsRepeat()) RowTrials.resize(8);
    dyn.RowsReadTailwater = std::any_of(Devices.begin(), Devices.end(),
                                        [](const auto& device) { return device->UsesTailwater(); });
    TakeStraightTrials(dt);
  }
  const TOutflowSetup setup(*this, call.FirstSubInterval ? step - 1 : step, dyn);
  const auto trialAt = [&](uint8_t mode, double elevation) {
    TTrialState state;
    TrialState(mode, state, elevation, step, setup.Used, setup.Tailwaters);
    return state;
  };
  const auto trialRow = [&](int row) {
    const double elevation = ElevTable[row];
    if (RowTrials.empty()) return trialAt(fmTrial, elevation);
    TRowTrial& kept = RowTrials[static_cast<std::size_t>(row) & (RowTrials.size() - 1)];
    if (kept.Elevation == elevation &&
        (!dyn.RowsReadTailwater || kept.Tailwaters == setup.Tailwaters))
      return kept.State;
    TTrialState state;
    TrialState(fmTrial, state, elevation, step, setup.Used, setup.Tailwaters);
    kept = {elevation, state, setup.Tailwaters};
    return state;
  };

  if (call.Initial) {
    const TTrialState start = trialRow(0);
    dyn.PrevElevation = start.Elevation;
    dyn.PrevOutflow = start.Outflow;
    dyn.PrevStorage = start.Storage;
  }
  if (step == 0 && StandsAtStart()) return StandAtStart(call, setup);

  const double inflow = Inflow->GetValue(step);
  const double target =
      (dyn.PrevInflow + inflow) * dt / 2 + dyn.PrevStorage - dyn.PrevOutflow * dt / 2;
  const bool autoOverflow = HasAutoOverflow();
  const double storageTop = autoOverflow ? StorageRange().Top : 0;

  // Bracket the target between two rows, starting where the last step ended.
  int b = std::min(dyn.Bracket, rows - 1);
  int& g = dyn.OverflowRow;
  TTrialState hi = trialRow(b);
  TTrialState lo = hi;
  // A row that reaches the target brackets it from above (a pond standing full at its top, the
  // rows above holding no more, is found there again by each sub-interval's trial).
  if (hi.StorageIndication >= target) {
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
          RebuildElevTableHigher();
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
      if (hi.StorageIndication == lo.StorageIndication &&
          hi.Elevation > HighestTailwater(setup.Used, setup.Tailwaters))
        RaiseTableEnd(*this, "Unable to extend routing tables above ", lo.Elevation);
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
    // Whether trial holds the states at its level, or only the level, the first trial being
    // sure to meet the target.
    bool evaluated = true;
    // A trial at a level evaluated before in this run finds again what it found there: the
    // devices keep no state, and no tailwater moves it.
    const bool statesRepeat = !RowTrials.empty() && !dyn.RowsReadTailwater;
    for (int k = 0; k < RegulaFalsiTrials; ++k) {
      double d = target - lo.StorageIndication;
      if (d < 1e-100) d = 0;
      const double span = hi.StorageIndication - lo.StorageIndication;
      f = (d == 0 || span <= 0) ? 0 : std::min(1.0, d / span);
      if (k == 0 && TrialSurelyMeets(dyn, target, d, span, lo, hi, dt)) {
        trial.Elevation = Between(lo.Elevation, hi.Elevation, f);
        evaluated = false;
        break;
      }
      if (f == 0 && statesRepeat) {
        trial = lo;  // at lo's level itself (a pond standing empty before the storm)
      } else {
        // Filled where it stands: read back whole from a copy, the fields just written one by
        // one cannot be forwarded to the wider reads a copy makes, and the step waits for them.
        TrialState(fmTrial, trial, Between(lo.Elevation, hi.Elevation, f), step, setup.Used,
                   setup.Tailwaters);
      }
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
    if (outflow > limit && Storages.empty()) {
      for (double& flow : flows) flow *= limit / outflow;
      outflow = limit;
      storage = 0;
    } else if (outflow > limit) {
      // What it holds sets its level, and its outflows run at that level, within the limit.
      storage = target - limit * dt / 2;
      if (!evaluated)
        TrialState(fmTrial, trial, trial.Elevation, step, setup.Used, setup.Tailwaters);
      elevation = StageOfStorage(*this, storage, trial.Elevation, trial.Storage);
      flows = ShareOut(limit, trialAt(fmTrial, elevation).Flows, flows);
      outflow = limit;
    }
  }
  for (int i = 0; i < OutflowCount; ++i) {
    if (!(flows[i] > 0)) continue;
    THydro* series = dyn.OutflowSeries[i];
    (series ? *series : GetOutflow(i)).SetValue(step, flows[i]);
  }
  OutflowTotal->SetValue(step, outflow + extra);
  Elevation->SetValue(step, elevation);
  Storage->SetValue(step, storage);
  if (HasTimeDependent) trialAt(fmNormal, elevation);
  if (call.Final) {
    HeldPastEnd += HalfStepPastEnd(inflow, outflow);
    RowTrials = {};
    LinearStorage = {};
  }
  if (call.LastSubInterval) {
    dyn.PrevInflow = inflow;
    dyn.PrevOutflow = outflow;
    dyn.PrevStorage = storage;
    dyn.PrevElevation = elevation;
  }
}
