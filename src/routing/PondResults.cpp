// What a routed pond reports beyond its hydrographs: the device flows at each outflow's peak, the
// plug-flow and centre-of-mass detention times, its checks against the stage downstream, listing
// lines, all-nodes table columns and the extents of its outlet diagram.
#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

#include "project/Csv.h"
#include "project/Hydro.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Uunits.h"
#include "routing/DevCulvert.h"
#include "routing/DevPump.h"
#include "routing/DevRockFill.h"
#include "routing/DevTube.h"
#include "routing/DevWeirs.h"
#include "routing/Pond.h"

namespace {

const std::string NotCalculated = "not calculated";

// A walk along a hydrograph by volume, each ordinate taken as constant over its interval.
class TVolumeWalk {
public:
  explicit TVolumeWalk(const THydro& hydro)
      : Ordinates(hydro.Values()), Values(Ordinates.data()), Count(hydro.Count()), Dt(hydro.Dt()) {}
  TVolumeWalk(const TVolumeWalk&) = delete;
  TVolumeWalk& operator=(const TVolumeWalk&) = delete;

  // The fractional ordinate at which the hydrograph, from the fractional ordinate start, has
  // passed a volume; 0 when its end comes first. Walks of successive plugs start where the last
  // one ended, so the ordinate of the start is guessed from there: the arithmetic then waits
  // only for the last result, not for its conversion to an index, and two walks overlap.
  double IndexAfter(double start, double volume) {
    int32_t d = Ordinate;
    double upper = Upper;
    if (!(d < Count && start >= upper - 1 && start < upper)) {
      // floor(start) for a start within the ordinates, which truncation gives at less cost.
      if (!(start >= 0 && start < Count)) return 0;
      d = static_cast<int32_t>(start);
      upper = d + 1;
    }
    double passed = Values[d] * (upper - start) * Dt;
    while (passed < volume) {
      if (++d >= Count) return 0;
      passed += Values[d] * Dt;
    }
    const double last = Values[d] * Dt;
    const double end = d + 1;
    // The next start lies in the last ordinate, or at its end when nothing is left over.
    const bool atEnd = !(last > 0) || passed == volume;
    Ordinate = atEnd ? d + 1 : d;
    Upper = atEnd ? end + 1 : end;
    return last > 0 ? end - (passed - volume) / last : end;
  }

private:
  const TDynamicRealArray Ordinates;  // written out in full, for plain reads along the walk
  const double* Values;
  int32_t Count;
  double Dt;  // s
  int32_t Ordinate = 0;  // the guess of the next start's ordinate
  double Upper = 1;      // Ordinate + 1
};

// Whether a device's flow depends on the levels alone: evaluating it leaves nothing behind that
// a later evaluation or report reads (no switching, timers or iterations carried over).
bool FlowDependsOnLevelsAlone(TDeviceType type) {
  switch (type) {
    case TDeviceType::SCRWeir:
    case TDeviceType::BCRWeir:
    case TDeviceType::SCVWeir:
    case TDeviceType::CustWeir:
    case TDeviceType::AsymWeir:
    case TDeviceType::Orifice:
    case TDeviceType::Special:
      return true;
    case TDeviceType::Channel:
    case TDeviceType::Breach:
    case TDeviceType::Delayed:
    case TDeviceType::Culvert:
    case TDeviceType::Tube:
    case TDeviceType::Pump:
    case TDeviceType::Constant:
    case TDeviceType::Exfilt:
    case TDeviceType::FlowMatch:
    case TDeviceType::RockFill:
      return false;
  }
  return false;
}

// The record of a device whose flow is set by others: no velocity or area of its own.
TDeviceFlowData PassThrough(double flow) { return {flow, -1, -1, fcNone}; }

std::string WithUnit(const TProject& project, const char* unit, double value) {
  return project.GetUnit(unit).FormatValue(value, true);
}

// The stage at a time between ordinates, on the parabola through the three ordinates nearest
// it, as the outflow's own peak is refined. About a crest a straight line between ordinates cuts
// the crest off, and a weir's rating at that lower stage falls short of the peak outflow (by 3 %
// at a 0.05 h step, where the rating at the peak stage gives the peak outflow).
double StageAt(const THydro& stage, double time) {
  const int32_t count = stage.Count();
  if (count < 3 || !(stage.Dt() > 0)) return stage.ValueAt(time);
  const double position = (time - stage.T0()) / stage.Dt();
  if (!(position >= 0 && position <= count - 1)) return stage.ValueAt(time);
  const auto centre = std::clamp(static_cast<int32_t>(std::lround(position)), 1, count - 2);
  const double u = position - centre;
  const double before = stage.GetValue(centre - 1), at = stage.GetValue(centre);
  const double after = stage.GetValue(centre + 1);
  return at + u * (after - before) / 2 + u * u * (after - 2 * at + before) / 2;
}

// How far the stage moves over a step about the ordinate: the reach of a search about the peak.
double StageStep(const THydro& stage, int32_t index) {
  const int32_t count = stage.Count();
  double step = 0;
  for (const int32_t k : {index - 1, index + 1})
    if (index >= 0 && index < count && k >= 0 && k < count)
      step = std::max(step, std::abs(stage.GetValue(k) - stage.GetValue(index)));
  return step;
}

// Leaves flowAt at the stage near stage where it gives flow (to a part in 10^10), looked for
// outward from stage by steps that double from step, then halved to it. False, with flowAt
// where it last was, where the rating does not pass that flow nearby (a device whose flow does
// not follow the stage, or a rating that jumps over it).
template <class TFlowAt>
bool StageAtFlow(TFlowAt& flowAt, double stage, double flow, double step) {
  const double tolerance = 1e-10 * std::max(1.0, std::abs(flow));
  double at = flowAt(stage) - flow;
  if (std::abs(at) <= tolerance) return true;
  if (!(step > 0)) step = 1e-3;
  const double direction = at < 0 ? 1 : -1;
  double low = stage, high = stage;
  bool bracketed = false;
  for (int doubling = 0; doubling < 30 && !bracketed; ++doubling, step *= 2) {
    high = low + direction * step;
    const double next = flowAt(high) - flow;
    if (std::abs(next) <= tolerance) return true;
    bracketed = (next < 0) != (at < 0);
    if (!bracketed) low = high;
  }
  if (!bracketed) return false;
  for (int halving = 0; halving < 100; ++halving) {
    const double middle = (low + high) / 2;
    const double there = flowAt(middle) - flow;
    if (std::abs(there) <= tolerance) return true;
    ((there < 0) == (at < 0) ? low : high) = middle;
  }
  return std::abs(flowAt((low + high) / 2) - flow) <= 1e-6 * std::max(1.0, std::abs(flow));
}

}  // namespace

// ---- Peaks ----

void TPond::ComputePeaks() {
  ResetDevices(true, {TDeviceType::Pump});
  BuildOutletSequences();
  for (int i = 0; i < OutflowCount; ++i) {
    TOutflowPeak& peak = OutflowPeaks[i];
    peak = TOutflowPeak{};
    if (!HasOutflow(i)) continue;
    const THydroStat smooth = GetOutflow(i).GetSmoothPeak();
    peak.Time = smooth.Time;
    const auto flowAt = [&](double elevation) {
      peak.Elevation = elevation;
      peak.Tailwater = TailwaterElevation(i, elevation, peak.Time);
      peak.Flow = PeakDeviceFlows(i, smooth.Position, peak.Tailwater, elevation);
      return peak.Flow;
    };
    const double stage = StageAt(*Elevation, peak.Time);
    // The outflow's peak is refined on its own ordinates and the stage on its own, so the rating
    // at that stage misses the printed peak by a hair of the curvature between them. The devices
    // are read at the stage where their rating passes the peak the outflow's line prints, so the
    // two figures of one flow agree and the devices add up to it.
    if (!StageAtFlow(flowAt, stage, smooth.Value, StageStep(*Elevation, smooth.Index)))
      flowAt(stage);
  }
}

double TPond::PeakDeviceFlows(int outflow, double step, double tailwater, double elevation) {
  BuildOutletSequences();
  if (outflow < 0 || outflow >= OutflowCount) return 0;
  const bool dry = !Storages.empty() && StorageRange().Bottom >= elevation;
  for (const TDeviceSequenceData& entry : OutletSequences[outflow]) {
    double fed = 0;
    for (int32_t feeder : entry.Feeders) fed += Devices[feeder]->Result.Flow;
    if (entry.DeviceIndex < 0) return fed;
    TDevice& device = *Devices[entry.DeviceIndex];
    device.ComputeFlow(fmTrial, device.RawResult, elevation, std::max(device.MinTailwater, tailwater),
                       step);
    device.Result = dry ? TDeviceFlowData{} : device.RawResult;
    if (entry.Feeders.empty()) continue;
    if (fed > device.Result.Flow)
      MarkControlledFeeders(entry.DeviceIndex);
    else
      device.Result = PassThrough(fed);
  }
  return 0;
}

// The feeders of a device that limits them show its control: the only flowing one its flow,
// several flowing ones no flow of their own (-1); and so on up the chain.
void TPond::MarkControlledFeeders(int deviceIndex) {
  const int32_t encoded = -(deviceIndex + 1);
  const int flowing = static_cast<int>(std::count_if(Devices.begin(), Devices.end(), [encoded](const auto& d) {
    return d->Routing == encoded && d->Result.Flow > 0;
  }));
  const double limit = Devices[deviceIndex]->Result.Flow;
  for (int k = 0; k < DeviceCount(); ++k) {
    TDevice& feeder = *Devices[k];
    if (feeder.Routing != encoded || !(feeder.Result.Flow > 0)) continue;
    feeder.Result = PassThrough(flowing == 1 ? limit : -1);
    MarkControlledFeeders(k);
  }
}

// ---- Detention times ----

void TPond::ComputePlugFlow() {
  TDetentionTimes& times = FDetention;
  times.PlugFlowTime = 0;
  times.PlugVolume = 0;
  times.PlugFraction = 0;
  std::string& status = times.PlugFlowStatus;
  status = NotCalculated;
  const THydro& outflow = *OutflowTotal;
  const int32_t count = outflow.Count();
  if (count == 0 || Storage->Count() == 0) {
    status += ": no outflow hydrograph";
    return;
  }
  const double initialStorage = Storage->GetValue(0);
  const double plug = (outflow.GetVolume().Value - initialStorage) / count;
  if (!(plug > 0)) {
    status += ": initial storage exceeds outflow";
    return;
  }
  // Water present at the start leaves first: the plugs of the inflow follow it out.
  TVolumeWalk inflowWalk(*Inflow);
  TVolumeWalk outflowWalk(outflow);
  double in = 0;
  double out = initialStorage != 0 ? outflowWalk.IndexAfter(0, initialStorage) : 0;
  double sum = 0;
  int plugs = 0;
  for (;;) {
    const double inEnd = inflowWalk.IndexAfter(in, plug);
    if (inEnd == 0) break;
    const double outEnd = outflowWalk.IndexAfter(out, plug);
    if (outEnd == 0) break;
    if (inEnd > outEnd) {
      status += ": outflow precedes inflow";
      return;
    }
    sum += (out + outEnd) - (in + inEnd);
    ++plugs;
    in = inEnd;
    out = outEnd;
  }
  if (plugs == 0 || !(sum > 0)) {
    status += ": no plugs found";
    return;
  }
  times.PlugFlowTime = sum / 2 * outflow.Dt() / plugs;
  times.PlugVolume = plug * plugs;
  const double inflowVolume = Inflow->GetVolume().Value;
  if (inflowVolume > 0) times.PlugFraction = times.PlugVolume / inflowVolume;
  status.clear();
}

void TPond::ComputeCenterMass() {
  FDetention.CenterMassTime = 0;
  std::string& status = FDetention.CenterMassStatus;
  status = NotCalculated;
  const double in = Inflow->GetCentroidTime().Value;
  if (!(in > 0)) {
    status += ": no inflow";
    return;
  }
  const double out = OutflowTotal->GetCentroidTime().Value;
  if (!(out > 0)) {
    status += ": no outflow";
    return;
  }
  if (out - in < 0) {
    status += ": outflow precedes inflow";
    return;
  }
  FDetention.CenterMassTime = out - in;
  status.clear();
}

const TDetentionTimes& TPond::DetentionTimes() {
  if (FDetentionDue.load(std::memory_order_acquire)) {
    // Ponds are worked out one at a time: a report or a table asks from one thread, and a
    // second reader meanwhile is rare.
    static std::mutex working;
    const std::lock_guard lock(working);
    if (FDetentionDue.load(std::memory_order_relaxed)) {
      ComputePlugFlow();
      ComputeCenterMass();
      FDetentionDue.store(false, std::memory_order_release);
    }
  }
  return FDetention;
}

// ---- Checks against the stage downstream ----

namespace {

// Every ordinate of a series as one array: the series' own where it keeps them so (the pond
// below is still calculating), else written out into spare (the pond above keeps its levels
// compacted, and a level read where it is kept costs more than one written out).
const double* OrdinatesOf(const THydro& hydro, TDynamicRealArray& spare) {
  if (const double* stored = hydro.StoredValues()) return stored;
  spare = hydro.Values();
  return spare.data();
}

// What the steps at which the pond below stands higher give: the largest difference (its first
// step) that flows back, that flow and its time, and the volume that flows back over them all.
struct TReverseRecord {
  double Largest = 0;  // elevation difference
  double Flow = 0;     // flow units
  double Volume = 0;   // flow units x s
  double When = 0;     // s
};

// The first step of the largest difference above those so far, from lag to end; a step past
// the downstream series reads its stage as 0. -1 when none is above 0.
std::pair<int32_t, double> FirstLargestDifference(const double* ownLevels, const double* downLevels,
                                                  int32_t lag, int32_t both, int32_t end) {
  int32_t top = -1;
  double topDifference = 0;
  // Four running maxima side by side, so that no comparison waits for the one before; then the
  // first step that reaches the largest (the same subtraction gives the same value).
  const auto scan = [&](int32_t from, int32_t to, auto downAt) {
    const auto differenceAt = [&](int32_t s) { return downAt(s) - ownLevels[s - lag]; };
    double largest[4] = {topDifference, topDifference, topDifference, topDifference};
    int32_t s = from;
    for (; s + 4 <= to; s += 4)
      for (int i = 0; i < 4; ++i) {
        const double difference = differenceAt(s + i);
        if (difference > largest[i]) largest[i] = difference;
      }
    for (; s < to; ++s) {
      const double difference = differenceAt(s);
      if (difference > largest[0]) largest[0] = difference;
    }
    double most = largest[0];
    for (int i = 1; i < 4; ++i)
      if (largest[i] > most) most = largest[i];
    if (!(most > topDifference)) return;
    for (s = from; s < to; ++s)
      if (differenceAt(s) == most) break;
    topDifference = most;
    top = s;
  };
  scan(lag, both, [downLevels](int32_t s) { return downLevels[s]; });
  scan(std::max(lag, both), end, [](int32_t) { return 0.0; });
  return {top, topDifference};
}

// The reverse flow through the outflow at every step at which the pond below (down) stands
// higher than the pond (own, lag steps earlier). With recordsOnly only the steps that exceed the
// largest difference so far are evaluated: the volume is then not wanted, and the devices keep
// no state that the others would have to see.
TReverseRecord ScanReverseFlow(TPond& pond, int outflow, const THydro& own, const THydro& down,
                               int32_t lag, bool recordsOnly) {
  TReverseRecord record;
  const auto flowAt = [&](int32_t step, double headwater, double tailwater) {
    return pond.OutflowDischarge(outflow, step, headwater, tailwater, fmResetOff);
  };
  // On the ordinates themselves: this scan reads every step of every pond that has another
  // downstream.
  TDynamicRealArray ownSpare, downSpare;
  const double* ownLevels = OrdinatesOf(own, ownSpare);
  const double* downLevels = OrdinatesOf(down, downSpare);
  const int32_t end = own.Count() - 1;
  const int32_t both = std::min(end, down.Count());
  if (recordsOnly) {
    // The largest difference of all usually flows back, and then it is the one reported: one
    // evaluation instead of one a record.
    const auto [top, topDifference] = FirstLargestDifference(ownLevels, downLevels, lag, both, end);
    if (top >= 0) {
      const double q = flowAt(top, down.GetValue(top), ownLevels[top - lag]);
      if (q > 0) {
        record.Largest = topDifference;
        record.Flow = q;
        record.When = down.TimeAt(top);
        return record;
      }
    }
  }
  const double dt = own.Dt();
  const auto visit = [&](int32_t s, double downLevel) {
    const double ownLevel = ownLevels[s - lag];
    if (downLevel <= ownLevel) return;
    if (recordsOnly && !(downLevel - ownLevel > record.Largest)) return;
    const double q = flowAt(s, downLevel, ownLevel);
    if (!(q > 0)) return;
    record.Volume += q * dt;
    if (downLevel - ownLevel > record.Largest) {
      record.Largest = downLevel - ownLevel;
      record.Flow = q;
      record.When = down.TimeAt(s);
    }
  };
  int32_t s = lag;
  for (; s < both; ++s) visit(s, downLevels[s]);
  for (; s < end; ++s) visit(s, 0);
  return record;
}

}  // namespace

void TPond::CheckDownstream(TStringList& messages, int outflowIndex, TNode& downstream) {
  TNode::CheckDownstream(messages, outflowIndex, downstream);
  const TProject& project = *Project;
  const int lag = project.PondMethod == TPondMethod::SimRoute ? 1 : 0;
  const bool usesStage = UsesDownstreamStage(false);
  const bool reversible =
      std::any_of(Devices.begin(), Devices.end(), [outflowIndex](const auto& device) {
        return device->Routing == outflowIndex && device->AllowsReverseFlow();
      });
  const bool levelsAlone = std::all_of(Devices.begin(), Devices.end(), [](const auto& device) {
    return FlowDependsOnLevelsAlone(device->DeviceType);
  });
  // Only the [80] warning, under routing that reads the downstream stage, sums the reverse
  // volume over every step; otherwise only a step that exceeds the largest difference so far
  // can change what is reported, and devices that keep no state need not see the others. Under
  // that routing nothing else reads the steps, so where [80] cannot be given such devices need
  // not be evaluated at all.
  const bool recordsOnly = !usesStage && levelsAlone;
  const bool unread = usesStage && levelsAlone && !(reversible && !downstream.HasOutflowTo(Number));
  const THydro& down = *downstream.Elevation;
  const TReverseRecord record =
      unread ? TReverseRecord{}
             : ScanReverseFlow(*this, outflowIndex, *Elevation, down, lag, recordsOnly);
  const TUnit& elevUnit = project.GetUnit("Elev");
  const double tolerance = elevUnit.HalfResolution();
  const bool exceeded = record.Largest > tolerance;
  const double downPeak = down.GetPeak().Value;
  const TTailwaterSetting tailwater = GetTailwater(outflowIndex);
  for (int n = 0; n < DeviceCount(); ++n) {
    const TDevice& device = *Devices[n];
    if (device.Routing != outflowIndex || !device.ChecksSubmergence()) continue;
    std::string code = "[78]";
    if (device.UsesTailwater()) {
      const bool fixedCovers = tailwater.Mode == TTailwaterMode::FixedElevation && tailwater.Value >= downPeak;
      const bool depthCovers = tailwater.Mode == TTailwaterMode::BelowHeadwater &&
                               PeakElevation() - tailwater.Value >= downPeak;
      if (exceeded || usesStage || fixedCovers || depthCovers) continue;
      code = "[79]";
    }
    std::string suffix;
    double excess = downPeak - device.InletInvert();
    if (excess > tolerance) {
      if (device.OutletInvert() != device.InletInvert()) suffix = " INLET";
    } else {
      excess = downPeak - device.OutletInvert();
      if (!(excess > tolerance)) continue;
      suffix = " OUTLET";
    }
    messages.push_back(code + " Warning: Submerged " + GetLabel() + " " + OutflowName(outflowIndex) +
                       " device # " + IntToStr(n + 1) + suffix + " by " + elevUnit.FormatValue(excess, true));
  }
  if (!exceeded || !reversible) return;
  const std::string head = " Warning: Exceeded " + GetLabel() + " by " +
                           elevUnit.FormatValue(record.Largest, true) + " @ " +
                           WithUnit(project, "RealTime", record.When);
  if (!usesStage)
    messages.push_back("[81]" + head);
  else if (!downstream.HasOutflowTo(Number))
    messages.push_back("[80]" + head + " (" + WithUnit(project, "Flow1", record.Flow) + " " +
                       project.VolumeUnit().FormatValue(record.Volume, true) + ") ");
}

// ---- The peak over the books ----

// The books run from the first ordinate, where a pond started at a level stands (StartStorage),
// to half a step after the last (EndStorage). One still filling as the run ends holds more at
// their end than at any ordinate, and rounding may leave its start a hair above the series' peak:
// the peak printed beside the books is never below either. It moves to the books' end only where
// that stands higher than the elevation unit prints apart: a pond standing level at its peak as
// the run ends keeps the time it first stood there.
THydroStat TPond::PrintedPeakElevation() {
  THydroStat peak = Elevation->GetSmoothPeak();
  const int32_t count = Elevation->Count();
  if (Storages.empty() || count == 0) return peak;
  const auto holds = [this](double elevation) {
    TPondStorage storage;
    StorageAt(false, storage, elevation);
    return storage.Storage;
  };
  const double tie = Project->GetUnit("Elev").HalfResolution();
  const struct {
    double Storage, Time, Position;
    int32_t Index;
  } ends[] = {{StartStorage(), Elevation->T0(), 0, 0},
              {EndStorage(), Elevation->TimeAt(count - 1) + Elevation->Dt() / 2, count - 0.5,
               count - 1}};
  const double seriesPeak = peak.Value;
  for (const auto& end : ends) {
    double low = peak.Value;
    // Only more than the rounding of the books' sums.
    const double atPeak = holds(low);
    if (!(end.Storage > atPeak + 1e-9 * std::max(atPeak, 1.0))) continue;
    // Storage rises with the stage: widen a bracket above the peak, then halve it. A volume no
    // stage holds (above the storage's top) leaves the peak where the series has it.
    double rise = 0.1;  // calculation length units
    double high = low + rise;
    for (int i = 0; i < 40 && holds(high) < end.Storage; ++i) {
      low = high;
      rise *= 2;
      high = low + rise;
    }
    if (holds(high) < end.Storage) continue;
    for (int i = 0; i < 100 && high - low > 1e-9 * std::max(1.0, std::abs(high)); ++i) {
      const double middle = (low + high) / 2;
      (holds(middle) < end.Storage ? low : high) = middle;
    }
    peak.Value = high;
    if (high - seriesPeak <= tie) continue;
    peak.Time = end.Time;
    peak.Position = end.Position;
    peak.Index = end.Index;
  }
  return peak;
}

double TPond::PeakStorage() {
  TPondStorage storage;
  StorageAt(false, storage, PrintedPeakElevation().Value);
  return storage.Storage;
}

// ---- Listings and the all-nodes table ----

std::string TPond::GetListingResults() {
  if (!IsDescribed()) return {};
  std::string text = "Peak Elev=" + WithUnit(*Project, "Elev", PrintedPeakElevation().Value);
  if (!Storages.empty()) text += "  Storage=" + VolumeUnit().FormatValue(PeakStorage(), true);
  return text;
}

std::string TPond::GetListingDescription() {
  if (DeviceCount() != 1 || Devices[0]->DeviceType != TDeviceType::Culvert) return {};
  const auto& culvert = static_cast<const TDevCulvert&>(*Devices[0]);
  const TPipe& barrel = culvert.Barrel;
  const TPipeShapeText shape = barrel.ShapeText();
  std::string text = shape.Size + shape.ShapeName + " Culvert" + shape.FillText;
  if (culvert.DischMult != 1) text += " x " + Project->GetUnit("DischMult").FormatValue(culvert.DischMult, false);
  const double slope = barrel.Slope();  // a barrel without a length has no slope to list
  return text + "  n=" + WithUnit(*Project, "n", barrel.Mannings.N) + "  L=" +
         WithUnit(*Project, "ReachLen", barrel.Length) + "  S=" + WithUnit(*Project, "SlopeA", slope);
}

void TPond::ExportRow(std::string& line, bool heading, bool allColumns, bool commonOnly) {
  const std::size_t start = line.size();
  TNode::ExportRow(line, heading, allColumns, commonOnly);
  if (line.size() == start || commonOnly) return;
  const TProject& project = *Project;
  const TUnit& area = AreaUnit();
  const TUnit& volume = VolumeUnit();
  const TUnit& elevation = project.GetUnit("Elev");
  TPondStorage at;
  StorageAt(false, at, PrintedPeakElevation().Value);
  AppendCsvUnitColumn(line, heading, "Peak Area", area, at.SurfaceArea);
  const TDetentionTimes& detention = DetentionTimes();
  AppendCsvUnitColumn(line, heading, "Plug Flow Detention Time", project.GetUnit("TravTime"),
                      detention.PlugFlowTime);
  AppendCsvUnitColumn(line, heading, "Center Mass Detention Time", project.GetUnit("TravTime"),
                      detention.CenterMassTime);
  if (heading)
    AppendCsvHeading(line, "Storage Definitions");
  else
    AppendCsvField(line, IntToStr(StorageCount()));
  AppendCsvUnitColumn(line, heading, "Storage Multiplier", project.GetUnit("StoreMult"), StoreMult);
  const TStorageRange range = StorageRange();
  const struct {
    const char* Name;
    double Elevation;
  } levels[] = {{"Bottom", range.Bottom}, {"Starting", StartElev}, {"Top", range.Top}};
  for (const auto& level : levels) {
    const std::string name = level.Name;
    StorageAt(false, at, level.Elevation);
    AppendCsvUnitColumn(line, heading, name + " Elevation", elevation, level.Elevation);
    AppendCsvUnitColumn(line, heading, name + " Storage", volume, at.Storage);
    AppendCsvUnitColumn(line, heading, name + " Area", area, at.SurfaceArea);
  }
}

// ---- Profile extents ----

TProfileExtents TPond::StorageProfileExtents() {
  TProfileExtents e{};
  if (Storages.empty()) {
    e[3] = e[4] = DeviceRange(true).Bottom;
    e[6] = Project->CatchBasinWidth();
  } else {
    Storages.front()->GetProfileExtents(e);
    for (std::size_t i = 1; i < Storages.size(); ++i) {
      TProfileExtents other{};
      Storages[i]->GetProfileExtents(other);
      e[5] = std::min(e[5], other[5]);
      e[3] = std::min(e[3], other[3]);
      e[6] = std::max(e[6], other[6]);
      e[1] = std::max(e[1], other[1]);
      e[4] = std::max(e[4], other[4]);
    }
  }
  e[0] = e[6] - e[5];
  return e;
}

void TPond::GetProfileExtents(TProfileExtents& extents) {
  extents.fill(0);
  if (!IsDescribed()) return;
  TProfileExtents e = StorageProfileExtents();
  if (!Devices.empty()) {
    TStorageRange devices = DeviceRange(true);
    if (devices.Top == devices.Bottom && devices.Bottom != 0) devices.Top = devices.Bottom + LengthUnitInFeet();
    if (devices.Top > devices.Bottom) {
      e[3] = Storages.empty() ? devices.Bottom : std::min(e[3], devices.Bottom);
      e[4] = Storages.empty() ? devices.Top : std::max(e[4], devices.Top);
    }
  }
  double outletLength = 0;
  for (const auto& device : Devices) {
    if (device->Routing < 0) continue;
    if (const auto* culvert = dynamic_cast<const TDevCulvert*>(device.get())) {
      outletLength = std::max(outletLength, culvert->Barrel.Length);
      e[3] = std::min(e[3], culvert->Barrel.LowerInvert());
    } else if (const auto* tube = dynamic_cast<const TDevTube*>(device.get())) {
      outletLength = std::max(outletLength, tube->Length);
      if (tube->DischElev != 0) e[3] = std::min(e[3], tube->DischElev);
    } else if (const auto* pump = dynamic_cast<const TDevPump*>(device.get())) {
      outletLength = std::max(outletLength, pump->DischLen);
      if (pump->DischLen > 0) e[4] = std::max(e[4], pump->DischElev + pump->DischDiam);
    } else if (const auto* weir = dynamic_cast<const TDevBCRWeir*>(device.get())) {
      outletLength = std::max(outletLength, weir->Breadth);
    } else if (const auto* fill = dynamic_cast<const TDevRockFill*>(device.get())) {
      outletLength = std::max(outletLength, fill->Breadth);
    }
  }
  if (Elevation->Count() > 0) e[4] = std::max(e[4], PeakElevation());
  if (FloodElev != 0) e[4] = std::max(e[4], FloodElev);
  e[2] = e[4] - e[3];
  e[0] += outletLength;
  e[6] = e[0];
  extents = e;
}
