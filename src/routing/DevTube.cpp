// The tube, siphon and float valve outlet device: the tube formula of Hutils (entrance as an
// orifice plus Hazen-Williams friction) with the latch of a siphon.
#include "routing/DevTube.h"

#include <algorithm>

#include "routing/Pond.h"

TDevTube::TDevTube(TPond* pond) : TDevice(pond, TDeviceType::Tube) {}

void TDevTube::ReadFromList(TStringList& lines) {
  TDevice::ReadFromList(lines);
  ReadFileValue(lines, "StartElev", TUnitType::Length, StartElev);
  ReadFileValue(lines, "BreakElev", TUnitType::Length, BreakElev);
  ReadFileValue(lines, "DischElev", TUnitType::Length, DischElev);
  ReadFileValue(lines, "Length", TUnitType::Length, Length, TQuantity::Length);
  ReadFileValue(lines, "OrifDiam", TUnitType::Length, OrifDiam, TQuantity::Length);
  ReadFileValue(lines, "TrickDiam", TUnitType::Length, TrickDiam, TQuantity::Length);
  ReadFileValue(lines, "DischCoef", TUnitType::None, DischCoef, TQuantity::Coefficient);
  ReadFileValue(lines, "OrifCoef", TUnitType::None, OrifCoef, TQuantity::Coefficient);
}

void TDevTube::WriteToList(TStringList& lines) const {
  TDevice::WriteToList(lines);
  if (StartElev != 0) lines.push_back(FileValueLine("StartElev", TUnitType::Length, StartElev));
  if (BreakElev != 0) lines.push_back(FileValueLine("BreakElev", TUnitType::Length, BreakElev));
  if (DischElev != 0) lines.push_back(FileValueLine("DischElev", TUnitType::Length, DischElev));
  lines.push_back(FileValueLine("OrifDiam", TUnitType::Length, OrifDiam));
  lines.push_back(FileValueLine("OrifCoef", TUnitType::None, OrifCoef));
  if (TrickDiam > 0) lines.push_back(FileValueLine("TrickDiam", TUnitType::Length, TrickDiam));
  if (Length > 0) {
    lines.push_back(FileValueLine("Length", TUnitType::Length, Length));
    if (DischCoef > 0) lines.push_back(FileValueLine("DischCoef", TUnitType::None, DischCoef));
  }
}

void TDevTube::Assign(const TDevice& source, bool notify) {
  TDevice::Assign(source, notify);
  const auto& tube = static_cast<const TDevTube&>(source);  // same type: checked above
  for (auto [own, from] : {std::pair{&StartElev, tube.StartElev}, {&BreakElev, tube.BreakElev},
                           {&DischElev, tube.DischElev}, {&Length, tube.Length},
                           {&OrifDiam, tube.OrifDiam}, {&TrickDiam, tube.TrickDiam},
                           {&DischCoef, tube.DischCoef}, {&OrifCoef, tube.OrifCoef}})
    Pond->SetFloatField(*own, from, notify);
}

void TDevTube::Validate() {
  if (Validated) return;
  if (IsTimeDependent() && BreakElev > StartElev)
    throw Exception("Break Elevation cannot exceed Start Elevation");
  TDevice::Validate();
}

bool TDevTube::IsTimeDependent() const { return IsDynamicRouting() && StartElev != 0; }

double TDevTube::LowestElevation() const {
  return StartElev != 0 && !HasTrickle() ? StartElev : Invert();
}

double TDevTube::InletInvert() const {
  if (StartElev != 0 && !HasTrickle()) return StartElev;
  if (DischElev != 0) return std::max(DischElev, Invert());
  return Invert();
}

double TDevTube::TopElevation() const {
  const double top = std::max(Invert(), StartElev);
  return DischElev != 0 ? std::max(top, DischElev) : top;
}

double TDevTube::LowestFlowElevation() const {
  if (HasTrickle()) return Invert();
  if (IsTimeDependent()) return BreakElev;
  return StartElev != 0 ? StartElev : Invert();
}

void TDevTube::AdjustElevations(double delta) {
  SetInvert(Invert() + delta);
  for (double* elevation : {&StartElev, &BreakElev, &DischElev})
    if (*elevation != 0) *elevation += delta;
}

void TDevTube::AddCriticalElevations(TCriticalElevations& points) const {
  TDevice::AddCriticalElevations(points);
  points.IfHigher(DischElev);
  if (StartElev != 0) points.Always(StartElev + points.ElevStep);
  if (IsTimeDependent()) points.Always(BreakElev);
}

void TDevTube::ComputeFlow(uint8_t mode, TDeviceFlowData& result, double headwater,
                           double tailwater, double /*step*/) {
  Validate();
  result = {};
  const bool wasRunning = Running;
  if (mode == fmResetOff || mode == fmResetOn) ResetState(mode == fmResetOn);

  const double outlet = DischElev != 0 ? DischElev : Invert();
  const double downstream = std::max(tailwater, outlet);
  const double start = StartElev != 0 ? StartElev : Invert();
  const bool latching = IsTimeDependent();
  const bool flowing = headwater > start || (wasRunning && latching && headwater >= BreakElev);
  if (flowing && !Running && latching) Pond->NoteSwitch(0);
  Running = flowing;

  if (flowing) {
    result = TubeFlowCircular(Units(), headwater - downstream, Length, OrifDiam, DischCoef, OrifCoef);
    // A regular tube not yet covered by one diameter of water runs partly full.
    if (StartElev == 0 && OrifDiam > 0) {
      const double covered = (headwater - Invert()) / OrifDiam;
      if (covered > 0 && covered < 1) ApplyDischargeMultiplier(result, covered);
    }
  } else if (Invert() != 0 && headwater > Invert() && HasTrickle()) {
    result = TubeFlowCircular(Units(), headwater - downstream, Length, TrickDiam, DischCoef, OrifCoef);
  }
  ApplyDischargeMultiplier(result, DischMult);
}
