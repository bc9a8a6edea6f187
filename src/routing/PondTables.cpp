// Pond storage and discharge: storage summed over the elements with embedding, the storage and
// device ranges, discharge of an outflow through its outlet sequence, and the routing elevation
// table of regular steps plus the elevations at which an element changes behaviour.
#include "routing/Pond.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "project/Utils.h"
#include "routing/ChamberPrefab.h"
#include "routing/DevPump.h"
#include "routing/PondRoutingSupport.h"

namespace {

constexpr int EmbeddedExcessHelp = 9730;
// Stands for "no flow found": LowestFlowElevOfOutflow returns it when no table row discharges, and
// caps its other results at it.
constexpr double NoFlowElevation = 1e6;
constexpr int MaxElevIntervals = 100000;

// "; Device 2 (Pump) passes at most 0.50 cfs, its curve's last flow" for each pump whose lift at
// the elevation lies below its curve.
std::string PumpsPastRating(TPond& pond, double elevation) {
  // Each clause starts with "; ", so the callers append the result straight to a finished message.
  // With no pump past its curve the text stays empty and the message is unchanged.
  std::string text;
  for (std::size_t i = 0; i < pond.Devices.size(); ++i) {
    const auto* pump = dynamic_cast<const TDevPump*>(pond.Devices[i].get());
    if (!pump) continue;
    if (const std::optional<double> flow = pump->FlowPastRating(elevation))
      text += "; " + DeviceLabel(pond.Devices, i) + " passes at most " +
              pond.Project->GetUnit("Flow1").FormatValue(*flow, true) + ", its curve's last flow";
  }
  return text;
}

}  // namespace

// Always throws. The elevation named is the top of the storage, or the level asked for when the
// pond has no storage; the pump clauses are worked out at the level asked for in either case.
void RaiseOvertopped(TPond& pond, double elevation) {
  const double top = pond.Storages.empty() ? elevation : pond.StorageRange().Top;
  throw EPondOvertopped("Overtopped: unable to extend storage above " +
                            pond.Project->GetUnit("Elev").FormatValue(top, true) +
                            PumpsPastRating(pond, elevation),
                        TableExtensionHelp);
}

// Always throws, but the type depends on the level: at or above the top of the storage it becomes
// EPondOvertopped through RaiseOvertopped, otherwise a plain Exception that starts with the
// caller's text.
void RaiseTableEnd(TPond& pond, const std::string& text, double elevation) {
  if (!pond.Storages.empty() && elevation >= pond.StorageRange().Top)
    RaiseOvertopped(pond, elevation);
  throw Exception(text + pond.Project->GetUnit("Elev").FormatValue(elevation, true) +
                      PumpsPastRating(pond, elevation),
                  TableExtensionHelp);
}

// ---- Storage ----

void TPond::ChamberStageAt(int index, TEmbeddedStage& result, double elevation) {
  // Works out one element's stage together with the elements embedded directly in it. The
  // element's own stage seeds the result, each element whose Imbed is this index is added, and
  // Combine must come last, once all of them are in.
  if (index < 0 || index >= StorageCount())
    throw InternalError("Storage element index " + IntToStr(index) + " out of range");
  TStorageData own;
  Storages[index]->StageAt(own, elevation);
  result = TEmbeddedStage(own);
  for (int j = 0; j < StorageCount(); ++j) {
    if (j == index || Storages[j]->Imbed != index) continue;
    TStorageData inner;
    Storages[j]->StageAt(inner, elevation);
    result.AddEmbedded(inner);
  }
  result.Combine();
}

void TPond::StorageAt(bool raiseOnExcess, TPondStorage& result, double elevation) {
  result = TPondStorage{};
  TEmbeddedStage stage{TStorageData{}};
  for (int i = 0; i < StorageCount(); ++i) {
    // An embedded element is already taken into its host by ChamberStageAt, so summing it here as
    // well would count it twice.
    if (Storages[i]->IsEmbedded()) continue;
    ChamberStageAt(i, stage, elevation);
    if (stage.Exceeded) {
      if (raiseOnExcess)
        throw Exception("Embedded storage exceeds outer storage!", EmbeddedExcessHelp);
      // Without raiseOnExcess the excess is only flagged, and the sums still run over all outer
      // elements.
      result.Exceeded = true;
    }
    result.Storage += stage.Own.Storage * StoreMult;
    result.WettedArea += stage.Own.WettedArea * StoreMult;
    result.SurfaceArea += stage.Own.SurfaceArea * StoreMult;
    result.HorizontalArea += stage.Own.HorizontalArea * StoreMult;
  }
}

// Fills the shortcut that TrialStorage reads. It holds only if every element is a TChamberCustom,
// none is embedded and each yields its rows; the list is built aside and moved in at the end, so
// an early return leaves Elements empty and TrialStorage falls back to StorageAt.
void TPond::TakeLinearStorage() {
  LinearStorage.Elements.clear();
  std::vector<TLinearStorage::TElement> elements;
  for (const auto& element : Storages) {
    auto* custom = dynamic_cast<TChamberCustom*>(element.get());
    if (!custom || element->IsEmbedded()) return;
    TLinearStorage::TElement& taken = elements.emplace_back();
    if (!custom->LinearStorageRows(taken.Elevations, taken.Storages)) return;
    taken.Mult = custom->StoreMult;
    taken.OpenSpace = custom->OpenSpace;
  }
  LinearStorage.Elements = std::move(elements);
}

double TPond::TrialStorage(double elevation) {
  if (LinearStorage.Elements.empty()) {
    TPondStorage storage;
    StorageAt(true, storage, elevation);
    return storage.Storage;
  }
  // TChamberCustom::StageAt, ScaleStage and StorageAt's sum, step for step: the first row above
  // the level (none: the top row's storage; the first: nothing), the storage interpolated
  // linearly, times the element's multiplier and voids, then the pond's.
  double total = 0;
  for (TLinearStorage::TElement& element : LinearStorage.Elements) {
    const double* rows = element.Elevations.data();
    const int count = static_cast<int>(element.Elevations.size());
    // The search resumes from the row found last time, so trial levels that lie close together
    // cost few steps. The first loop climbs and the second descends, which makes any starting row
    // within 0 to count valid.
    int upper = element.Upper;
    while (upper < count && !(rows[upper] > elevation)) ++upper;
    while (upper > 0 && rows[upper - 1] > elevation) --upper;
    element.Upper = upper;
    double raw = 0;
    if (upper == count) {
      raw = element.Storages[count - 1];
    } else if (upper > 0) {
      const double low = element.Storages[upper - 1], high = element.Storages[upper];
      // The row above is strictly higher than the level and the row below is not, so the divisor
      // is positive. With rows at 101 and 103 storing 10 and 40, level 102 gives f = 0.5 and raw =
      // 25.
      const double f = (elevation - rows[upper - 1]) / (rows[upper] - rows[upper - 1]);
      raw = low + (high - low) * f;
    }
    total += raw * element.Mult * element.OpenSpace * StoreMult;
  }
  return total;
}

// Every element is validated, even those that all = false then leaves out of the range (impervious
// or embedded ones). The first element counted seeds the range, so the default values never enter
// the minimum or maximum: 100 to 104 and 98 to 102 give 98 to 104.
TStorageRange TPond::ComputeStorageRange(bool all) {
  TStorageRange range;
  bool first = true;
  const std::vector<const TChamber*> elements = BorrowedStorages();
  for (int i = 0; i < StorageCount(); ++i) {
    TChamber& element = *Storages[i];
    element.Validate();
    ValidateEmbedding(elements, i);
    if (!all && (element.Impervious || element.IsEmbedded())) continue;
    if (first) {
      range = {element.Bottom(), element.Top()};
      first = false;
    } else {
      range.Bottom = std::min(range.Bottom, element.Bottom());
      range.Top = std::max(range.Top, element.Top());
    }
  }
  return range;
}

TStorageRange TPond::CacheStorageRange() {
  FStorageRange = ComputeStorageRange(true);
  FStorageRangeValid = true;
  return FStorageRange;
}

// Computed on first use and then kept until FPerviousRangeValid is cleared, so a change to the
// storages has to clear that flag.
TStorageRange TPond::PerviousStorageRange() {
  if (!FPerviousRangeValid) {
    FPerviousRange = ComputeStorageRange(false);
    FPerviousRangeValid = true;
  }
  return FPerviousRange;
}

double TPond::LowestInvert() const {
  // A pond without storage gives 0, which a caller can't tell from a real invert at 0.
  if (Storages.empty()) return 0;
  double lowest = Storages.front()->Invert();
  for (const auto& element : Storages) lowest = std::min(lowest, element->Invert());
  return lowest;
}

TStorageRange TPond::DeviceRange(bool lowest) const {
  TStorageRange range;
  for (std::size_t i = 0; i < Devices.size(); ++i) {
    const TDevice& device = *Devices[i];
    // The flag chooses only how the bottom is measured, by the device's lowest elevation or by its
    // lowest flow elevation; the top is the same either way.
    const double bottom = lowest ? device.LowestElevation() : device.LowestFlowElevation();
    if (i == 0) {
      range = {bottom, device.TopElevation()};
    } else {
      range.Bottom = std::min(range.Bottom, bottom);
      range.Top = std::max(range.Top, device.TopElevation());
    }
  }
  return range;
}

// ---- Discharge ----

double TPond::OutflowDischarge(int outflow, int32_t step, double headwater, double tailwater,
                               uint8_t mode) {
  // Routing asks at every trial level: the checks that hold until the pond is edited are read
  // from their flags rather than made again.
  if (!SequencesValid) BuildOutletSequences();
  if (outflow < 0 || outflow >= OutflowCount) return 0;
  // Nothing leaves while the water is at or below the bottom of the storage. A pond without
  // storage skips this test and its devices decide.
  if (!Storages.empty() && StorageRange().Bottom >= headwater) return 0;
  TDeviceFlowData result;
  // An outflow with a lone device needs no walk through the sequence, which saves work as routing
  // calls this so often.
  if (const int32_t lone = LoneDevices[outflow]; lone >= 0) {
    TDevice& device = *Devices[lone];
    device.ComputeFlow(mode, result, headwater, std::max(device.MinTailwater, tailwater), step);
    device.LastFlow = result.Flow;
    // Adding to 0.0 also turns a flow of -0.0 into 0.0, so both paths give the same value.
    return 0.0 + device.LastFlow;  // as the closing entry sums its one feeder
  }
  // Entries must be ordered with feeders ahead of the devices they feed, because each entry reads
  // the LastFlow its feeders stored earlier in this walk. The entry with a negative DeviceIndex
  // closes the sequence and returns the sum.
  for (const TDeviceSequenceData& entry : OutletSequences[outflow]) {
    double fed = 0;
    // Feeders that passed 2 and 1 give fed = 3; a device that computes 5 from the levels is then
    // held to 3.
    for (int32_t feeder : entry.Feeders) fed += Devices[feeder]->LastFlow;
    if (entry.DeviceIndex < 0) return fed;
    TDevice& device = *Devices[entry.DeviceIndex];
    device.ComputeFlow(mode, result, headwater, std::max(device.MinTailwater, tailwater), step);
    device.LastFlow = result.Flow;
    // A device fed by others passes at most what they deliver.
    if (!entry.Feeders.empty()) device.LastFlow = std::min(device.LastFlow, fed);
  }
  return 0;
}

double TPond::OutflowAtElev(int outflow, int32_t step, uint8_t mode, double elevation) {
  return OutflowDischarge(outflow, step, elevation, TailwaterElevation(outflow, elevation, -1),
                          mode);
}

double TPond::LowestFlowElevOfOutflow(int outflow) {
  // Climbs the table and returns the row below the first one that discharges, so the answer is
  // only as fine as the row spacing. If 101.0 is dry and 101.5 flows, the result is 101.0.
  const int count = TableCount();
  PrepareDeviceTable();
  for (int i = 1; i < count; ++i)
    if (OutflowAtElev(outflow, -1000000, fmNormal, ElevTable[i]) > 0)
      return std::min(ElevTable[i - 1], NoFlowElevation);
  return NoFlowElevation;
}

void TPond::PrepareDeviceTable() {
  for (const auto& device : Devices) device->Validate();
  ValidateDeviceRouting(Devices);
  ResetDevicesForTable(Devices);
}

// ---- The routing elevation table ----

void TPond::BuildElevTable(bool keepRange, double leastTop) {
  // The count comes from the file; too many would allocate without bound.
  if (ElevIntervals > MaxElevIntervals)
    throw Exception("Too many elevation intervals (more than " + IntToStr(MaxElevIntervals) + ")");
  SwitchCount = 0;
  double bottom = 0;
  double top = 0;
  const bool staticTailwater = !UsesDownstreamStage(false);
  // Keeps the ends of the present table, including rows added by ExtendElevTable, and only refills
  // what lies between. A table of fewer than two rows has no range to keep and is built afresh.
  if (keepRange && TablesValid && ElevTable.size() > 1) {
    bottom = ElevTable.front();
    top = ElevTable.back();
  } else {
    ElevTable.clear();
    // Set before the return below, so a pond that isn't described ends with an empty table that
    // counts as valid.
    TablesValid = true;
    ElevStep = 0;
    ExtraPoints = 0;
    if (!IsDescribed()) return;
    TStorageRange range;
    if (Storages.empty()) {
      range = DeviceRange(false);
    } else {
      range = StorageRange();
      if (!Devices.empty()) range.Top = std::max(range.Top, DeviceRange(false).Top);
    }
    bottom = range.Bottom;
    top = range.Top;
    for (int i = 1; i < OutflowCount && staticTailwater; ++i) {
      const TTailwaterSetting tailwater = GetTailwater(i);
      if (tailwater.Mode == TTailwaterMode::FixedElevation) top = std::max(top, tailwater.Value);
    }
    // An elevation of 0 counts as not set, here as for StartElev and leastTop.
    if (FloodElev != 0) top = std::max(top, FloodElev);
    // A range without height would give a step of 0, so the top is lifted by one length unit.
    if (top <= bottom) top = bottom + LengthUnitInFeet();
  }
  if (leastTop != 0) top = std::max(top, leastTop);

  // A node read from a file may carry no intervals; one keeps the table usable.
  const int intervals = std::max(1, ElevIntervals);
  // From 100 to 104 with 8 intervals the step is 0.5 and the table starts with 9 regular rows.
  ElevStep = (top - bottom) / intervals;
  ElevTable.assign(intervals + 1, 0);
  for (int i = 0; i < intervals; ++i) ElevTable[i] = bottom + i * ElevStep;
  ElevTable[intervals] = top;  // exactly, so that a top inserted again is no near-duplicate

  // For points that matter only inside the table: one at or below its lowest row is dropped,
  // whereas the inserter below takes any elevation.
  const auto ifHigher = [this](double elevation) {
    if (elevation > ElevTable.front()) InsertSortedUnique(ElevTable, elevation);
  };
  const auto always = [this](double elevation) { InsertSortedUnique(ElevTable, elevation); };
  if (StartElev != 0) ifHigher(StartElev);
  for (const auto& element : Storages) {
    always(element->Bottom());
    always(element->Top());
    if (const auto* custom = dynamic_cast<const TChamberCustom*>(element.get()))
      for (int k = 1; k + 1 < custom->StageCount(); ++k) always(custom->GetStage(k).Elev);
    // Prefab stages are depths, so the invert is added: invert 100 and depth 1.5 give a row at
    // 101.5. As with the custom stages, the first and last are skipped.
    if (auto* prefab = dynamic_cast<TChamberPrefab*>(element.get()))
      for (int k = 1; k + 1 < prefab->StageCount(); ++k)
        always(prefab->Invert() + prefab->GetStage(k).Depth);
  }
  TCriticalElevations devicePoints{ifHigher, always, ElevStep};
  for (const auto& device : Devices) device->AddCriticalElevations(devicePoints);
  for (int i = 1; i < OutflowCount && staticTailwater; ++i) {
    const TTailwaterSetting tailwater = GetTailwater(i);
    if (tailwater.Mode == TTailwaterMode::FixedElevation) ifHigher(tailwater.Value);
  }
  // Rows beyond the regular ones: 8 intervals and 12 rows leave 3.
  ExtraPoints = std::max(0, static_cast<int>(ElevTable.size()) - intervals - 1);
}

double TPond::TableElev(int index) {
  if (index < 0 || index >= TableCount())
    throw InternalError("Elevation table index " + IntToStr(index) + " out of range");
  return ElevTable[index];
}

int TPond::BuildTableCount() {
  BuildElevTable(false, 0);
  return static_cast<int>(ElevTable.size());
}

void TPond::RebuildElevTableHigher() {
  // Named by the top of the storage, as Sim-Route names it: the table reached above it is no
  // level the user gave.
  if (!Storages.empty()) RaiseOvertopped(*this, ElevTable.back());
  // Reached only by a pond without storage, since the call above always throws.
  BuildElevTable(true, 0);
}

void TPond::ExtendElevTable(int count) {
  if (count <= 0 || ElevTable.empty()) return;
  // New rows follow at the regular step: a last row of 104 with step 0.5 and count 2 adds 104.5
  // and 105. ExtraPoints stays as it was.
  for (int i = 0; i < count; ++i) ElevTable.push_back(ElevTable.back() + ElevStep);
}
