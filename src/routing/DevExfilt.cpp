// Exfiltration and constant-flow outlet devices. Conductivity exfiltration follows Darcy's law
// q = Ksat x i x A over horizontal slices of the pervious storage, each slice wetted at its own
// elevation with the gradient i = (h - GWelev) / (slice elevation - GWelev).
#include "routing/DevExfilt.h"

#include <algorithm>

#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Uunits.h"
#include "routing/Pond.h"

namespace {

constexpr int HelpAreaRequired = 9530;
constexpr int HelpGroundwater = 9540;
constexpr double NoPhaseInBase = -1000000;

// A fraction or count applied to a record whose velocity and area may carry the -1 mark of "not
// applicable": the marks stay as they are.
void ScaleKeepingMarks(TDeviceFlowData& result, double multiplier) {
  if (multiplier <= 0) {
    result = {};
    return;
  }
  const bool noVelocity = result.Velocity < 0;
  const bool noArea = result.Area < 0;
  ApplyDischargeMultiplier(result, multiplier);
  if (noVelocity) result.Velocity = -1;
  if (noArea) result.Area = -1;
}

double AreaOfType(const TPondStorage& storage, TAreaType type) {
  switch (type) {
    case TAreaType::Surface: return storage.SurfaceArea;
    case TAreaType::Horizontal: return storage.HorizontalArea;
    case TAreaType::Wetted: return storage.WettedArea;
  }
  return 0;
}

}  // namespace

// ---- Exfiltration ----

TDevExfilt::TDevExfilt(TPond* pond) : TDevice(pond, TDeviceType::Exfilt) { Routing = 0; }

TDeviceValues TDevExfilt::LengthValues() {
  return {{"MaxElev", TUnitType::Length, &MaxElev, TWriteRule::NonZero},
          {"GWelev", TUnitType::Length, &GWelev, TWriteRule::NonZero},
          {"PhaseIn", TUnitType::Length, &PhaseIn, TWriteRule::NonZero}};
}

void TDevExfilt::ReadFromList(TStringList& lines) {
  TDevice::ReadFromList(lines);
  ReadFileValue(lines, "Flow", TUnitType::Flow, Flow, TQuantity::Flow);
  // The first positive rate decides the mode; a later one is taken out of the file but dropped.
  double value = 0;
  if (ReadFileValue(lines, "Velocity", TUnitType::Velocity, value, TQuantity::Velocity) && Flow == 0)
    Velocity = value;
  if (ReadFileValue(lines, "Ksat", TUnitType::Velocity, value, TQuantity::Velocity) && Velocity == 0)
    Ksat = value;
  std::string text;
  if (TakeKeyValue(lines, "AreaType", text)) AreaType = StrToAreaType(text);
  ReadValues(lines, LengthValues());
}

void TDevExfilt::WriteToList(TStringList& lines) const {
  TDevice::WriteToList(lines);
  if (Flow > 0)
    lines.push_back(FileValueLine("Flow", TUnitType::Flow, Flow));
  else if (Velocity > 0)
    lines.push_back(FileValueLine("Velocity", TUnitType::Velocity, Velocity));
  else if (Ksat > 0)
    lines.push_back(FileValueLine("Ksat", TUnitType::Velocity, Ksat));
  if (AreaType != TAreaType::Surface) lines.push_back("AreaType=" + AreaTypeToStr(AreaType));
  WriteValues(lines, const_cast<TDevExfilt*>(this)->LengthValues());
}

void TDevExfilt::Assign(const TDevice& source, bool notify) {
  TDevice::Assign(source, notify);
  auto& exfilt = const_cast<TDevExfilt&>(static_cast<const TDevExfilt&>(source));
  Pond->SetFloatField(Flow, exfilt.Flow, notify);
  Pond->SetFloatField(Velocity, exfilt.Velocity, notify);
  Pond->SetFloatField(Ksat, exfilt.Ksat, notify);
  Pond->SetAreaTypeField(AreaType, exfilt.AreaType, notify);
  AssignValues(LengthValues(), exfilt.LengthValues(), notify);
}

void TDevExfilt::Validate() {
  if (Velocity > 0 || Ksat > 0) {
    const std::string areaRequired = AreaTypeToStr(AreaType) + " area required with exfiltration";
    bool any = false;
    for (int i = 0; i < Pond->StorageCount(); ++i) {
      TChamber& element = *Pond->GetStorage(i);
      if (element.IsEmbedded() || element.Impervious) continue;
      any = true;
      if (!element.SupportsAreaType(AreaType)) throw Exception(areaRequired, HelpAreaRequired);
      if (Ksat > 0 && element.Invert() <= GWelev)
        throw Exception("Groundwater elevation must be below all pervious storage", HelpGroundwater);
    }
    if (!any) throw Exception(areaRequired, HelpAreaRequired);
  }
  TDevice::Validate();
}

TDevExfilt::TRate TDevExfilt::Rate() const {
  if (Flow > 0) return TRate::Constant;
  if (Velocity > 0) return TRate::Velocity;
  if (Ksat > 0) return TRate::Conductivity;
  return TRate::None;
}

int TDevExfilt::ExfiltrationMode() const {
  switch (Rate()) {
    case TRate::Velocity: return 1;
    case TRate::Conductivity: return 2;
    case TRate::Constant:
    case TRate::None: return 0;
  }
  return 0;
}

double TDevExfilt::InletInvert() const {
  const int mode = ExfiltrationMode();
  const double bottom = mode == 0 ? Pond->StorageRange().Bottom : Pond->PerviousStorageRange().Bottom;
  return HasInvert() ? std::max(bottom, Invert()) : bottom;
}

TAreaTypes TDevExfilt::RequiredAreaTypes() const {
  TAreaTypes types;
  if (ExfiltrationMode() != 0) types.set(static_cast<std::size_t>(AreaType));
  return types;
}

void TDevExfilt::AdjustElevations(double delta) {
  if (HasInvert()) SetInvert(Invert() + delta);
  if (MaxElev != 0) MaxElev += delta;
  if (GWelev != 0) GWelev += delta;
}

double TDevExfilt::AreaAt(double elevation) const {
  TPondStorage storage;
  Pond->StorageAt(false, storage, elevation);
  return AreaOfType(storage, AreaType);
}

std::string TDevExfilt::AreaText(const TUnit& unit) const {
  const auto elevation = [&unit](double value) { return unit.FormatValue(value, true); };
  if (Flow > 0) return HasInvert() ? " when above " + elevation(Invert()) : " at all elevations";
  std::string text = AreaTypeToStr(AreaType) + " area";
  if (HasInvert() && MaxElev != 0) return text + " from " + elevation(Invert()) + " - " + elevation(MaxElev);
  if (HasInvert()) return text + " above " + elevation(Invert());
  if (MaxElev != 0) return text + " below " + elevation(MaxElev);
  return text;
}

std::string TDevExfilt::ExcludedAreaText(const TUnit& unit) const {
  if (!HasInvert()) return {};
  return "Excluded " + AreaTypeToStr(AreaType) + " area = " + unit.FormatValue(AreaAt(Invert()), false);
}

void TDevExfilt::ConductivityFlow(TDeviceFlowData& result, double headwater) const {
  const TStorageRange pervious = Pond->PerviousStorageRange();
  double e = HasInvert() ? std::max(Invert(), pervious.Bottom) : pervious.Bottom;
  double a0 = HasInvert() ? AreaAt(Invert()) : 0;
  if (headwater < e || GWelev >= pervious.Bottom) return;
  const double top = MaxElev != 0 ? std::min(MaxElev, pervious.Top) : pervious.Top;
  const double dz = (top - e) / std::max(1, Pond->ElevIntervals);
  if (dz <= 0) return;
  const double g = std::min(top, headwater);
  // Each slice adds the area that becomes wetted at its elevation; GWelev lies below the pervious
  // bottom here, so every gradient's denominator is positive.
  for (;;) {
    const double a = AreaAt(e);
    if (a - a0 > 0) {
      result.Area += a - a0;
      result.Flow += (a - a0) * Ksat * (headwater - GWelev) / (e - GWelev);
    }
    if (e >= g) break;
    // A slice too thin to move e at its magnitude (an invert a hair below the top) would never
    // reach g: the last slice then goes the whole way.
    const double next = std::min(g, e + dz);
    e = next > e ? next : g;
    a0 = a;
  }
}

void TDevExfilt::FlowLaw(uint8_t /*mode*/, TDeviceFlowData& result, double headwater,
                         double /*tailwater*/, double /*step*/) {
  if (HasInvert() && headwater <= Invert()) return;
  switch (Rate()) {
    case TRate::Constant:
      result = {Flow, -1, -1, fcExfiltration};
      break;
    case TRate::Velocity: {
      const double z = (MaxElev != 0 && MaxElev < headwater) ? MaxElev : headwater;
      const double excluded = HasInvert() ? AreaAt(Invert()) : 0;
      const double area = std::max(AreaAt(z) - excluded, 0.0);
      result = {Velocity * area, Velocity, area, fcExfiltration};
      break;
    }
    case TRate::Conductivity:
      ConductivityFlow(result, headwater);
      break;
    case TRate::None:
      return;
  }
  if (PhaseIn > 0) {
    double base = HasInvert() ? Invert() : NoPhaseInBase;
    const TStorageRange range = Pond->StorageRange();
    if (range.Top > range.Bottom && range.Bottom > base) base = range.Bottom;
    ScaleKeepingMarks(result, std::max(0.0, std::min(1.0, (headwater - base) / PhaseIn)));
  }
  ScaleKeepingMarks(result, DischMult);
}

// ---- Constant flow ----

TDevConstant::TDevConstant(TPond* pond) : TDevice(pond, TDeviceType::Constant) {}

TDeviceValues TDevConstant::Values() {
  return {{"Flow", TUnitType::Flow, &Flow}, {"PhaseIn", TUnitType::Length, &PhaseIn}};
}

void TDevConstant::ReadFromList(TStringList& lines) {
  TDevice::ReadFromList(lines);
  ReadValues(lines, Values());
}

void TDevConstant::WriteToList(TStringList& lines) const {
  TDevice::WriteToList(lines);
  WriteValues(lines, const_cast<TDevConstant*>(this)->Values());
}

void TDevConstant::Assign(const TDevice& source, bool notify) {
  TDevice::Assign(source, notify);
  auto& constant = const_cast<TDevConstant&>(static_cast<const TDevConstant&>(source));
  AssignValues(Values(), constant.Values(), notify);
}

double TDevConstant::TopElevation() const { return Invert() + PhaseIn + Project->LengthUnitInFeet(); }

void TDevConstant::AddCriticalElevations(TCriticalElevations& points) const {
  TDevice::AddCriticalElevations(points);
  if (PhaseIn > 0) points.IfHigher(Invert() + PhaseIn);
}

void TDevConstant::FlowLaw(uint8_t /*mode*/, TDeviceFlowData& result, double headwater,
                           double tailwater, double /*step*/) {
  result.Control = fcConstant;
  const double depth = headwater - std::max(tailwater, Invert());
  if (depth > PhaseIn)
    result.Flow = Flow;
  else if (depth > 0)
    result.Flow = Flow * std::min(1.0, depth / PhaseIn);
}
