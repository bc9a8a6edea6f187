// Pond routing by Sim-Route: an explicit mass balance lagged one step (a step's outflow is set by
// the level the step before left), or, without storage, outflow equal to the previous inflow at
// the elevation that passes it. Where the explicit step would carry the outflow past the inflow it
// settles towards, which no pond does, that step is taken again in sub-steps.
#include "routing/Pond.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "project/Hydro.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "routing/OutflowLimit.h"
#include "routing/PondRoutingSupport.h"
#include "routing/StepScale.h"

namespace {

constexpr double FlowCeiling = 1e9;  // a device evaluated far above its range stays finite
constexpr int SimRefinements = 6;
// The shortest sub-step is the step over 2 to this power. A rating that jumps (a pump switching
// on) passes the inflow however short the sub-step; it is let pass it at the shortest.
constexpr int SubStepHalvings = 10;

double Total(const TSimFlows& flows) {
  double total = 0;
  for (const double flow : flows) total += flow;
  return total;
}

// Whether an outflow that was before and is after has passed the inflow it settles towards.
bool Passes(double before, double after, double inflow) {
  return (before - inflow) * (after - inflow) < 0;
}

// The pumps and siphons switch as each evaluation finds the level: what they were and how often
// the pond switched, to take back an evaluation of a level the pond does not reach. Taken at
// every sub-step, it keeps the states of a pond's first 64 devices without the heap.
class TSwitches {
public:
  explicit TSwitches(TPond& pond) : FPond(pond), FCount(pond.SwitchCount) {
    const std::size_t count = pond.Devices.size();
    if (count > InlineDevices) FMore.reserve(count - InlineDevices);
    for (std::size_t i = 0; i < count; ++i) {
      const std::optional<bool> state = pond.Devices[i]->SwitchState();
      if (i >= InlineDevices) {
        FMore.push_back(state);
      } else if (state) {
        FHeld |= Bit(i);
        if (*state) FOn |= Bit(i);
      }
    }
  }
  void Restore() const {
    for (std::size_t i = 0; i < FPond.Devices.size(); ++i) {
      if (i >= InlineDevices) {
        if (const std::optional<bool>& state = FMore[i - InlineDevices])
          FPond.Devices[i]->ResetState(*state);
      } else if (FHeld & Bit(i)) {
        FPond.Devices[i]->ResetState((FOn & Bit(i)) != 0);
      }
    }
    FPond.SwitchCount = FCount;
  }

private:
  static constexpr std::size_t InlineDevices = 64;
  static uint64_t Bit(std::size_t i) { return uint64_t{1} << i; }

  TPond& FPond;
  int32_t FCount;
  uint64_t FHeld = 0, FOn = 0;  // of devices below InlineDevices: has a state; that state is on
  std::vector<std::optional<bool>> FMore;
};

// Whether a table holds two rows or more, none holding less than the row below it (nor a value
// that is not a number).
bool StorageRises(const TDynamicRealArray& table) {
  for (std::size_t i = 1; i < table.size(); ++i)
    if (!(table[i - 1] <= table[i])) return false;
  return table.size() >= 2;
}

}  // namespace

// ---- Without storage ----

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
  KeepLastInflowPastEnd(call);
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

// ---- With storage ----

double TPond::SimLevel(double storage) {
  const int last = static_cast<int>(SimStorageTable.size()) - 1;
  if (last < 1 || storage <= 0) return ElevTable[0];
  if (storage >= SimStorageTable[last]) return ElevTable[last];
  // Where the table never falls, the row the last search found is near: the walk from it ends
  // on the row the search from the first finds.
  const int k =
      DynState.StorageNeverFalls
          ? RowHolding(SimStorageTable, storage, true, DynState.SimLevelRow)
          : static_cast<int>(std::lower_bound(SimStorageTable.begin() + 1,
                                              SimStorageTable.begin() + last, storage) -
                             SimStorageTable.begin());
  const double low = SimStorageTable[k - 1], high = SimStorageTable[k];
  if (!(high > low)) return ElevTable[k - 1];
  return Between(ElevTable[k - 1], ElevTable[k], std::max(0.0, (storage - low) / (high - low)));
}

TPond::TSimPlace TPond::SimPlace(double storage) {
  const int k = RowHolding(SimStorageTable, storage, DynState.StorageNeverFalls, DynState.SimRow);
  const double low = SimStorageTable[k - 1], high = SimStorageTable[k];
  if (high == low) return {k, ElevTable[k - 1], true};
  return {k, Between(ElevTable[k - 1], ElevTable[k], std::max(0.0, (storage - low) / (high - low))),
          false};
}

double TPond::SimFlows(int32_t step, double elevation, const TOutflowSetup& setup, uint8_t mode,
                       TSimFlows& flows) {
  flows = {};
  for (int i = 0; i < OutflowCount; ++i)
    if (setup.Used[i])
      flows[i] =
          std::min(FlowCeiling, OutflowDischarge(i, step, elevation, setup.Tailwaters[i], mode));
  return Total(flows);
}

double TPond::SimStepFlows(int32_t step, double elevation) {
  double total = 0;
  for (int i = 0; i < OutflowCount; ++i) {
    if (!DynState.Outflows[i]) continue;
    const double flow = std::min(
        FlowCeiling, OutflowDischarge(i, step, elevation, RunTailwater(i, step - 1), fmNormal));
    THydro* series = DynState.OutflowSeries[i];
    (series ? *series : GetOutflow(i)).SetValue(step, flow);
    total += flow;
  }
  return total;
}

bool TPond::SimStepOvershoots(int32_t step, double held, double inflow, double outflow,
                              double dt) {
  const double storage = held + (inflow - outflow) * dt;
  if (storage < 0) return true;
  const TSwitches switches(*this);
  TSimFlows flows;
  const double after =
      SimFlows(step, SimLevel(storage), TOutflowSetup(*this, step - 1), fmTrial, flows);
  switches.Restore();
  return Passes(outflow, after, inflow);
}

double TPond::SubStepSimStep(int32_t step, double held, double inflow, double overflow,
                             double dt) {
  const int32_t previous = step - 1;
  // The conditions the step's first outflow was worked out under, the tailwaters as they stood
  // then: a node below may have revised its level since, and the last step, which no step after
  // takes again, sees no such revision.
  TOutflowSetup setup(*this, previous - 1);
  setup.Tailwaters = DynState.Tailwaters;
  TSimFlows flows{};
  for (int i = 0; i < OutflowCount; ++i)
    if (setup.Used[i]) flows[i] = GetOutflow(i).GetValue(previous);
  if (Overflow >= 0) flows[Overflow] = std::max(0.0, flows[Overflow] - overflow);

  const double shortest = std::ldexp(dt, -SubStepHalvings);
  TSimFlows volumes{};
  double storage = held, elapsed = 0;
  double length = dt / 2;  // the whole step is known to pass the inflow
  while (dt - elapsed > shortest / 2) {
    length = std::min(length, dt - elapsed);
    const double total = Total(flows);
    // A sub-step lets out no more than it holds and takes in.
    const double share =
        total > 0 ? std::min(1.0, AvailableOutflow(inflow, storage, length) / total) : 1.0;
    const double after = std::max(0.0, storage + (inflow - total * share) * length);
    const TSwitches switches(*this);
    TSimFlows next;
    const double nextTotal = SimFlows(previous, SimLevel(after), setup, fmTrial, next);
    if (Passes(total, nextTotal, inflow)) {
      if (length / 2 >= shortest) {
        switches.Restore();
        length /= 2;
        continue;
      }
      if (storage <= 0 && nextTotal > inflow) {
        // Empty, with devices that pass more than comes in as soon as any water stands (a
        // seepage from the floor up): they pass what comes in, and the pond stays empty.
        for (int i = 0; i < OutflowCount; ++i)
          volumes[i] += next[i] / nextTotal * inflow * (dt - elapsed);
        break;
      }
    }
    for (int i = 0; i < OutflowCount; ++i) volumes[i] += flows[i] * share * length;
    storage = after;
    flows = next;
    elapsed += length;
    length *= 2;
  }

  double letOut = 0;
  for (int i = 0; i < OutflowCount; ++i) {
    if (!setup.Used[i]) continue;
    const double mean = volumes[i] / dt;
    GetOutflow(i).SetValue(previous, mean + (i == Overflow ? overflow : 0));
    letOut += mean;
  }
  OutflowTotal->SetValue(previous, letOut + overflow);
  return letOut;
}

bool TPond::SimInflowAhead(std::vector<double>& inflow) const {
  // An ordinate is known once every node the inflow comes from has its outflow there: calculated
  // before the run, working its whole outflow out as the run starts (a subcatchment), or past it
  // in this run. Each is summed as the run sums it: the upstream outflows in order, then the base
  // flow.
  const int32_t count = Inflow->Count();
  inflow.clear();
  for (int32_t k = 0; k < count; ++k) {
    double sum = 0;
    for (const TFlowItem& item : InflowList) {
      const TNode& node = *item.Node;
      if (!(node.Calculated || !node.CalculatesBetweenEnds() || node.LastStep >= k) ||
          node.GetOutflow(item.Outflow).Count() <= k)
        return false;
      sum += node.GetOutflow(item.Outflow).GetValue(k);
    }
    inflow.push_back(BaseFlow != 0 ? std::max(0.0, sum + BaseFlow) : sum);
  }
  return true;
}

bool TPond::SimStaysUnderTop(const std::vector<double>& inflow, int32_t step, double dt,
                             int parts) {
  const double top = SimStorageTable.back();
  const double length = dt / parts;
  double storage = 0;
  if (StandsAtStart()) {
    TPondStorage at;
    StorageAt(true, at, StartLevel);
    storage = at.Storage;
  }
  const TSwitches switches(*this);
  bool under = true;
  const auto last = static_cast<int32_t>(inflow.size()) - 1;
  for (int32_t k = 1; k <= last && under; ++k) {
    // The levels below as they stood at the step before, or as the run last knew them.
    const TOutflowSetup setup(*this, std::min(k, step) - 1);
    const double from = inflow[k - 1], to = inflow[k];
    for (int part = 0; part < parts; ++part) {
      TSimFlows flows;
      const double outflow = SimFlows(k, SimLevel(storage), setup, fmTrial, flows);
      storage = std::max(0.0, storage + (Between(from, to, double(part) / parts) - outflow) * length);
      if (storage > top) {
        under = false;
        break;
      }
    }
  }
  switches.Restore();
  return under;
}

void TPond::RaiseSimOvertopped(int32_t step, double dt) {
  // Sim-Route lets out what the level at a step's start passes: under a long step a pond lets out
  // too little as it nears its peak, and rises past a top whose outlets pass what comes in and
  // a shorter step keeps it under. The step is then the cause, and the longest shorter step
  // that keeps the pond under its top through the whole run, where what comes in is known ahead,
  // says so; otherwise the pond is overtopped at any step.
  if (step < 1) RaiseOvertopped(*this, ElevTable.back());
  const TProject& project = *Project;
  // A pond whose outlets at the top pass less than comes in is overtopped at any step, unless
  // the room its storage had left as the step began takes what comes in beyond them over the
  // step: a peak a little above the top's outflows, briefly, is held below the top.
  const double inflow = std::max(Inflow->GetValue(step - 1), Inflow->GetValue(step));
  const TSwitches switches(*this);
  TSimFlows flows;
  const double top = StorageRange().Top;
  const double atTop = SimFlows(step, top, TOutflowSetup(*this, step - 1), fmTrial, flows);
  switches.Restore();
  const double room = SimStorageTable.back() - Storage->GetValue(step - 1);
  const bool heldUnder = atTop >= inflow || (inflow - atTop) * dt <= room;
  std::vector<double> ahead;
  const bool knownAhead = heldUnder && SimInflowAhead(ahead);
  const double resolution = project.GetUnit("TimeInc").Resolution();
  for (int parts : {2, 3, 4, 5, 6, 8, 10, 12, 15, 20, 30, 60}) {
    double shorter = dt / parts;
    if (resolution > 0) shorter = std::floor(shorter / resolution) * resolution;
    if (!heldUnder || !(shorter > 0)) break;
    if (!SimStaysUnderTop(ahead, step, dt, parts)) continue;
    // What it says is what it routed: this run's inflow, whose ordinates a run at the shorter
    // step works out again (a storm's peak sampled closer may come out higher), and where what
    // comes in later is not known yet (a node above routed in the same run), only so far.
    throw Exception("Time step too long for Sim-Route: at " + AdvisedStepText(project, dt) +
                        " the pond rises past its storage's top of " +
                        project.GetUnit("Elev").FormatValue(top, true) + " by " +
                        project.FormatWithUnit("RealTime", true, project.TimeAtStep(step)) +
                        ", where " + AdvisedStepText(project, shorter) + " keeps this run's inflow" +
                        (knownAhead ? "" : " so far") + " under it",
                    TableExtensionHelp);
  }
  RaiseOvertopped(*this, ElevTable.back());
}

void TPond::RouteSimStorage(const TCalcStep& call) {
  const int32_t step = call.Step;
  const double dt = Inflow->Dt();
  double before = 0, inflowBefore = 0, outflowBefore = 0;
  // The flow the automatic overflow let out at the step before: it left storage when the level
  // was held at the top, and is not taken from it again.
  double overflowBefore = 0;
  // The level this step reaches and the devices' total there, evaluated and stored at the step
  // by the check: the step stands at that level unless taken again in sub-steps.
  struct TEvaluated {
    double Level = 0;  // elevation
    double Total = 0;  // flow units
  };
  std::optional<TEvaluated> evaluated;
  if (call.Initial) {
    const int count = TableCount();
    SimStorageTable.assign(count, 0);
    TPondStorage at;
    for (int row = 0; row < count; ++row) {
      StorageAt(true, at, ElevTable[row]);
      SimStorageTable[row] = at.Storage;
    }
    if (StandsAtStart()) {
      StorageAt(true, at, StartLevel);
      before = at.Storage;
    }
    DynState.PrevOverflow = 0;
    // In a loop a node below takes this one's outflow in before this one has run: what a step
    // let out has moved on by the step after.
    DynState.RevisesStep = TargetsRunAfter(step);
    // Devices that keep no time of their own pass the same at a level on trial as in earnest; a
    // flow match could read the flows stored at the step before the step sets them. The check
    // searches the table as the step does, which finds the same row where the storage rises.
    DynState.StorageNeverFalls = StorageRises(SimStorageTable);
    DynState.FloorStorage = OutletFloorStorage(step);
    DynState.SimRow = DynState.SimLevelRow = 1;
    DynState.EvaluatesOnce =
        !HasTimeDependent && DynState.StorageNeverFalls &&
        std::none_of(Devices.begin(), Devices.end(), [](const auto& device) {
          return device->DeviceType == TDeviceType::FlowMatch;
        });
    for (int i = 0; i < OutflowCount; ++i) {
      DynState.Outflows[i] = HasOutflow(i);
      DynState.TailwaterNodes[i] = TailwaterNode(i);
      DynState.OutflowSeries[i] = DynState.Outflows[i] ? &GetOutflow(i) : nullptr;
    }
  } else {
    before = Storage->GetValue(step - 1);
    inflowBefore = Inflow->GetValue(step - 1);
    overflowBefore = DynState.PrevOverflow;
    outflowBefore = OutflowTotal->GetValue(step - 1) - overflowBefore;
    // The outflow of the step before moves on to the nodes below only once this step has run:
    // where it would pass the inflow it settles towards, the step is taken again in sub-steps.
    if (DynState.RevisesStep) {
      const double reached = before + (inflowBefore - outflowBefore) * dt;
      // Within a table whose storage rises the step finds the level the check reads (SimLevel).
      std::optional<double> level;
      if (DynState.EvaluatesOnce && reached >= 0 && reached < SimStorageTable.back()) {
        if (reached == 0)
          level = ElevTable[0];
        else if (const TSimPlace place = SimPlace(reached); !place.Flat)
          level = place.Level;
      }
      if (level) {
        // The level the step reaches is evaluated once, as the step evaluates it, and taken
        // back where the step is taken again.
        const TSwitches switches(*this);
        const double total = SimStepFlows(step, *level);
        if (Passes(outflowBefore, total, inflowBefore)) {
          switches.Restore();
          outflowBefore = SubStepSimStep(step, before, inflowBefore, overflowBefore, dt);
        } else {
          evaluated = {*level, total};
        }
      } else if (SimStepOvershoots(step, before, inflowBefore, outflowBefore, dt)) {
        outflowBefore = SubStepSimStep(step, before, inflowBefore, overflowBefore, dt);
      }
    }
  }

  double storage = before + (inflowBefore - outflowBefore) * dt;
  // A step that let out more than the pond held above where its outlets stop, and took in, lets
  // out only that, as its outflows move on to the nodes below only once this step has run: the
  // outlets pass nothing below there. The level is then found anew.
  const double floor = DynState.FloorStorage;
  const bool heldToFloor = floor > 0 && storage < floor && before >= floor && outflowBefore > 0 &&
                           DynState.RevisesStep;
  if (heldToFloor) {
    LetOutOnly(step - 1, overflowBefore + AvailableOutflow(inflowBefore, before - floor, dt));
    outflowBefore = OutflowTotal->GetValue(step - 1) - overflowBefore;
    storage = before + (inflowBefore - outflowBefore) * dt;
  }
  double elevation = ElevTable[0];
  bool overflowing = false;
  const int last = static_cast<int>(SimStorageTable.size()) - 1;
  if (storage <= 0) {
    // The last step let out more than the pond held and took in: it lets out only that, as its
    // outflows move on to the nodes below only once this step has run.
    if (storage < 0 && !call.Initial && outflowBefore > 0 && DynState.RevisesStep)
      LetOutOnly(step - 1, overflowBefore + AvailableOutflow(inflowBefore, before, dt));
    storage = 0;
  } else if (storage > SimStorageTable[last]) {
    // No storage above the table holds what rose past it, and no level can be read for it.
    if (!HasAutoOverflow()) RaiseSimOvertopped(step, dt);
    elevation = StorageRange().Top;
    overflowing = true;
  } else if (evaluated && !heldToFloor) {
    // The storage is the one the check reached: the step lets out as it was left.
    elevation = evaluated->Level;
  } else if (last > 0) {
    const TSimPlace place = SimPlace(storage);
    if (place.Flat)
      RaiseTableExtension("Unable to extend storage above ", *this, ElevTable[place.Row - 1]);
    elevation = place.Level;
  }

  double outflow = evaluated && !heldToFloor ? evaluated->Total : SimStepFlows(step, elevation);
  for (int i = 0; i < OutflowCount; ++i)
    DynState.Tailwaters[i] = DynState.Outflows[i] ? RunTailwater(i, step - 1) : NoElevation;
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
  if (call.Initial && StandsAtStart()) {
    // Standing at its start level, the pond lets out over the first step no more than it holds
    // above where its outlets stop; what comes in then is known only at the run's end.
    const double inflowThen = call.Final ? Inflow->GetValue(step) : 0;
    LetOutOnly(step, extra + AvailableOutflow(inflowThen,
                                              storage - std::min(storage, DynState.FloorStorage), dt));
    outflow = OutflowTotal->GetValue(step);
  }
  // No later step settles what the last step, or one whose outflow moves on at once, lets out:
  // where it would pass the inflow it settles towards it is taken in sub-steps now, over the
  // step to come, as that step would take it. The last step's inflow has arrived with the run's
  // end and counts; before that the inflow last known stands for the one to come, and no more
  // than is held is let out beyond it.
  if (call.Final || !DynState.RevisesStep) {
    const double inflowAfter = call.Final ? Inflow->GetValue(step) : inflowBefore;
    if (SimStepOvershoots(step, storage, inflowAfter, outflow - extra, dt))
      outflow = extra + SubStepSimStep(step + 1, storage, inflowAfter, extra, dt);
    // What it holds above where its outlets stop, which pass nothing below there.
    const double above = storage - std::min(storage, DynState.FloorStorage);
    const double available = AvailableOutflow(call.Final ? inflowAfter : 0, above, dt);
    if (outflow - extra > available) LetOutOnly(step, extra + available);
  }
  if (call.Final) {
    SimStorageTable.clear();
    // The last inflow is taken in, and the last outflow let out, over the step after the last
    // ordinate: the pond holds what that step would leave it when the run ends. What the
    // automatic overflow lets out there has left the storage already.
    HeldPastEnd += (Inflow->GetValue(step) - (OutflowTotal->GetValue(step) - extra)) * dt;
  }
}
