// The pump outlet device: on/off switching with its hysteresis and priority group, and the flow
// interpolated on the pump curve at the lift, net of the discharge pipe's Hazen-Williams loss.
#include "routing/DevPump.h"

#include <algorithm>

#include "project/Mesg.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Uunits.h"
#include "routing/Pond.h"

TDevPump::TDevPump(TPond* pond) : TDevice(pond, TDeviceType::Pump) {}

void TDevPump::ReadFromList(TStringList& lines) {
  TDevice::ReadFromList(lines);
  std::string value;
  ReadFileValue(lines, "OffElev", TUnitType::Length, OffElev);
  ReadFileValue(lines, "MaxElev", TUnitType::Length, MaxElev);
  if (TakeKeyValue(lines, "PriGroup", value)) PriGroup = StrToBool(value);
  ReadFileValue(lines, "DischElev", TUnitType::Length, DischElev);
  ReadFileValue(lines, "DischLen", TUnitType::Length, DischLen, TQuantity::Length);
  ReadFileValue(lines, "DischDiam", TUnitType::Length, DischDiam, TQuantity::Length);
  ReadFileValue(lines, "DischCoef", TUnitType::None, DischCoef, TQuantity::Coefficient);
  if (TakeKeyValue(lines, "Locked", value)) Locked = StrToBool(value);
  Stages.Read(lines, "Stage", *Project);
}

void TDevPump::WriteToList(TStringList& lines) const {
  TDevice::WriteToList(lines);
  lines.push_back(FileValueLine("OffElev", TUnitType::Length, OffElev));
  if (MaxElev != 0) lines.push_back(FileValueLine("MaxElev", TUnitType::Length, MaxElev));
  if (PriGroup) lines.push_back("PriGroup=" + BoolToStr(true));
  lines.push_back(FileValueLine("DischElev", TUnitType::Length, DischElev));
  if (DischLen > 0) {
    lines.push_back(FileValueLine("DischLen", TUnitType::Length, DischLen));
    if (DischDiam > 0) lines.push_back(FileValueLine("DischDiam", TUnitType::Length, DischDiam));
    if (DischCoef > 0) lines.push_back(FileValueLine("DischCoef", TUnitType::None, DischCoef));
  }
  if (Locked) lines.push_back("Locked=" + BoolToStr(true));
  Stages.Write(lines, "Stage", *Project);
}

void TDevPump::Assign(const TDevice& source, bool notify) {
  TDevice::Assign(source, notify);
  const auto& pump = static_cast<const TDevPump&>(source);  // same type: checked above
  Pond->SetFloatField(OffElev, pump.OffElev, notify);
  Pond->SetFloatField(MaxElev, pump.MaxElev, notify);
  SetFlagField(PriGroup, pump.PriGroup, notify);
  Pond->SetFloatField(DischElev, pump.DischElev, notify);
  Pond->SetFloatField(DischLen, pump.DischLen, notify);
  Pond->SetFloatField(DischDiam, pump.DischDiam, notify);
  Pond->SetFloatField(DischCoef, pump.DischCoef, notify);
  SetFlagField(Locked, pump.Locked, notify);
  Stages.Assign(*Pond, pump.Stages, notify);
}

void TDevPump::Validate() {
  if (Validated) return;
  if (MaxElev != 0 && Invert() >= MaxElev)
    throw Exception("Pump Maximum Elevation must exceed On Elevation");
  if (IsTimeDependent()) {
    if (Invert() < OffElev) throw Exception("Pump Off Elevation cannot exceed On Elevation");
    const TStorageRange range = Pond->StorageRange();
    if (!(range.Top > range.Bottom)) throw Exception("Pump requires storage definition");
    if (!(OffElev > range.Bottom))
      throw Exception("Pump Off Elevation must be above bottom of storage");
  }
  for (TPumpStage& row : Stages) {
    row.Loss = DischLen > 0 ? HazenWilliamsLossCircular(Units(), row.Flow, DischLen, DischDiam,
                                                        DischCoef)
                            : 0;
    row.NetHead = row.Head - row.Loss;
  }
  // The curve is interpolated between neighbouring net heads, which must therefore differ.
  for (int i = 1; i < Stages.Count(); ++i)
    if (!(Stages[i].NetHead < Stages[i - 1].NetHead))
      throw Exception("Pump net head in row " + IntToStr(i + 1) +
                      " must be less than the net head in row " + IntToStr(i));
  TDevice::Validate();
}

void TDevPump::ClearResults() {
  TDevice::ClearResults();
  MinLift = 0;
  MaxLift = 0;
}

void TDevPump::AddRunMessages(const TUnit& elevationUnit) {
  if (MaxLift > 0)
    Pond->AddMessage("[98] Warning: Max. Lift of " + MesgQuantity(elevationUnit, MaxLift) +
                     " exceeds pump rating");
  if (MinLift > 0)
    Pond->AddMessage("[99] Warning: Min. Lift of " + MesgQuantity(elevationUnit, MinLift) +
                     " is below pump rating");
}

double TDevPump::TopElevation() const {
  const double top = std::max(DischElev, Invert());
  return MaxElev != 0 ? std::max(top, MaxElev) : top;
}

double TDevPump::LowestFlowElevation() const {
  return IsDynamicRouting() ? OffElev : Invert();
}

void TDevPump::AdjustElevations(double delta) {
  SetInvert(Invert() + delta);
  OffElev += delta;
  DischElev += delta;
  if (MaxElev != 0) MaxElev += delta;
}

void TDevPump::AddCriticalElevations(TCriticalElevations& points) const {
  TDevice::AddCriticalElevations(points);
  points.IfHigher(DischElev);
  points.Always(Invert() + points.ElevStep);
  for (const TPumpStage& row : Stages) points.IfHigher(DischElev - row.Head);
  if (IsTimeDependent()) points.Always(OffElev);
}

void TDevPump::SetStages(const TDynamicRealArray& flows, const TDynamicRealArray& heads) {
  Validated = false;
  Stages.Set(flows, heads);
}

void TDevPump::SetStageCount(int count) {
  Validated = false;
  Stages.SetCount(count);
}

bool TDevPump::WantsToRun(double headwater) const {
  const bool dynamic = IsDynamicRouting();
  bool on = headwater > Invert() || (dynamic && Running && headwater >= OffElev);
  if (MaxElev != 0) {
    // A stopped pump does not start within a thousandth of a foot of its maximum elevation.
    const double band = Project->LengthUnitInFeet() / 1000;
    if (headwater > MaxElev || (dynamic && !Running && headwater > MaxElev - band)) on = false;
  }
  return on;
}

bool TDevPump::SuppressedByGroup(double headwater) const {
  for (const auto& device : Pond->Devices) {
    const auto* other = dynamic_cast<const TDevPump*>(device.get());
    if (other && other != this && other->PriGroup && other->Invert() > Invert() &&
        other->WantsToRun(headwater))
      return true;
  }
  return false;
}

std::optional<double> TDevPump::FlowPastRating(double headwater) const {
  if (Stages.Empty() || !WantsToRun(headwater)) return std::nullopt;
  if (DischElev - headwater > Stages.back().NetHead) return std::nullopt;
  return Stages.back().Flow * DischMult;
}

void TDevPump::FlowLaw(uint8_t /*mode*/, TDeviceFlowData& result, double headwater,
                       double tailwater, double step) {
  bool on = WantsToRun(headwater);
  if (on && PriGroup && SuppressedByGroup(headwater)) on = false;
  if (on && !Running && IsDynamicRouting() && step > 0) Pond->NoteSwitch(0);
  Running = on;
  if (!on || Stages.Empty()) return;

  const double lift = std::max(tailwater, DischElev) - headwater;
  result.Control = fcPump;
  if (lift > Stages.front().NetHead) {
    MaxLift = std::max(MaxLift, lift);
    return;
  }
  const auto below = std::find_if(Stages.begin() + 1, Stages.end(),
                                  [lift](const TPumpStage& row) { return row.NetHead <= lift; });
  if (below == Stages.end()) {
    result.Flow = Stages.back().Flow;
    MinLift = MinLift == 0 ? lift : std::min(MinLift, lift);
    return;
  }
  const TPumpStage& upper = *(below - 1);
  result.Flow = std::max(0.0, upper.Flow + (below->Flow - upper.Flow) * (lift - upper.NetHead) /
                                               (below->NetHead - upper.NetHead));
}
