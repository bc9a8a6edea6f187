// The delayed weir/valve: trigger, delay and opening of the gate on the project's time line, and
// the orifice laws of Hutils through its opening, lowered crest or turned plane.
#include "routing/DevDelayed.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "project/Hydro.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "routing/Pond.h"

namespace {

double Degrees(double radians) { return radians * 180 / std::numbers::pi; }
double Radians(double degrees) { return degrees * std::numbers::pi / 180; }
double ClampedAcos(double x) { return std::acos(std::clamp(x, -1.0, 1.0)); }

// Whole steps in a time: a time that lands on a step boundary counts that step even when the
// time line's sums leave it a rounding error short.
double WholeSteps(double time, double step) { return std::floor(time / step + 1e-9); }

}  // namespace

TDevDelayed::TDevDelayed(TPond* pond) : TDevice(pond, TDeviceType::Delayed) {}

TDeviceValues TDevDelayed::Values() {
  return {{"C", TUnitType::WeirCoef, &C},
          {"Trigger", TUnitType::Length, &Trigger, TWriteRule::NonZero},
          {"Delay", TUnitType::Time, &Delay},
          {"Opening", TUnitType::Time, &Opening},
          {"TimeStep", TUnitType::Time, &TimeStep},
          {"Range", TUnitType::Length, &Range}};
}

void TDevDelayed::ReadFromList(TStringList& lines) {
  TDevice::ReadFromList(lines);
  ReadOpening(lines, "", GateOpening);
  ReadValues(lines, Values());
  std::string value;
  for (auto [key, flag] : {std::pair{"Rotary", &Rotary}, {"StartAtWSE", &StartAtWSE},
                           {"Angular", &Angular}})
    if (TakeKeyValue(lines, key, value)) *flag = StrToBool(value);
}

void TDevDelayed::WriteToList(TStringList& lines) const {
  TDevice::WriteToList(lines);
  WriteOpening(lines, "", GateOpening);
  WriteValues(lines, const_cast<TDevDelayed*>(this)->Values());
  for (auto [key, flag] : {std::pair{"Rotary", Rotary}, {"StartAtWSE", StartAtWSE},
                           {"Angular", Angular}})
    if (flag) lines.push_back(std::string(key) + "=" + BoolToStr(true));
}

void TDevDelayed::Assign(const TDevice& source, bool notify) {
  TDevice::Assign(source, notify);
  auto& delayed = const_cast<TDevDelayed&>(static_cast<const TDevDelayed&>(source));
  AssignOpening(GateOpening, delayed.GateOpening, notify);
  AssignValues(Values(), delayed.Values(), notify);
  SetFlagField(Rotary, delayed.Rotary, notify);
  SetFlagField(StartAtWSE, delayed.StartAtWSE, notify);
  SetFlagField(Angular, delayed.Angular, notify);
}

void TDevDelayed::Validate() {
  if (Validated) return;
  if (Delay < 0) throw Exception("Time Delay cannot be negative");
  if (Opening < 0) throw Exception("Opening Time cannot be negative");
  if (Opening < TimeStep) throw Exception("Opening step must be less than opening time");
  if (Range < 0) throw Exception("Vertical range cannot be negative");
  if (Range > 0 && GateOpening.Diam > 0 && Rotary) throw Exception("Rotary weir must be rectangular");
  TDevice::Validate();
}

void TDevDelayed::ResetState(bool active) {
  OpenFraction = active ? 1 : 0;
  TriggerTime = -1;
  OpenStart = -1;
  OpenWSE = 0;
}

void TDevDelayed::AddRunMessages(const TUnit& elevationUnit) {
  if (OpenStart >= 0) AddStartedHint(OpenStart, OpenWSE, elevationUnit);
  if (IsTimeDependent()) return;
  // Static routing has no time line for the gate to move on: it stayed closed all run, and a
  // pond whose level reached the trigger holds water the gate would have let go. Until the gate
  // moves, the dynamic methods route the pond as this run did, so this run's levels say when it
  // would have started.
  const std::optional<double> start = StaticOpeningStart();
  if (!start) return;
  Pond->AddMessage("[60] Warning: " + GetDescription() +
                   " not operated: Stor-Ind holds it closed (Dyn-Stor-Ind opens it at " +
                   Project->GetUnit("RealTime").FormatValue(*start, true) + ")");
}

std::optional<double> TDevDelayed::StaticOpeningStart() const {
  const THydro& levels = *Pond->Elevation;
  const int32_t count = levels.Count();
  for (int32_t h = 0; h < count; ++h) {
    if (Trigger != 0 && !(levels.GetValue(h) >= Trigger)) continue;
    // The first ordinate at or after the delay, as the gate moves only at a step.
    const double dt = levels.Dt();
    const double triggered = h;
    const double steps = dt > 0 ? std::ceil(Delay / dt - 1e-9) : 0;
    if (triggered + steps > count - 1) return std::nullopt;
    return levels.T0() + (triggered + steps) * dt;
  }
  return std::nullopt;
}

void TDevDelayed::AdjustElevations(double delta) {
  SetInvert(Invert() + delta);
  if (Trigger != 0) Trigger += delta;
}

// ---- Rotary geometry: a gate of height 2b turning about a pivot b above Invert + Range - b ----

double TDevDelayed::HalfGateHeight() const {
  return GateOpening.Diam > 0 ? GateOpening.Diam / 2 : GateOpening.Height / 2;
}

double TDevDelayed::CrestAt(double angle) const {
  const double b = HalfGateHeight();
  const double c = std::hypot(b, Range - b);
  if (c == 0) return 0;
  const double psi = ClampedAcos((Range - b) / c);
  return b + c * std::cos(Radians(angle) + psi);
}

double TDevDelayed::AngleAt(double crest) const {
  const double b = HalfGateHeight();
  const double c = std::hypot(b, Range - b);
  if (c == 0) return 90;
  const double psi = ClampedAcos((Range - b) / c);
  return std::clamp(Degrees(ClampedAcos((crest - b) / c) - psi), 0.0, 90.0);
}

double TDevDelayed::VerticalCrest(double fraction) const {
  if (fraction >= 1) return 0;
  if (fraction <= 0) return Range;
  if (StartAtWSE && OpenWSE != 0) {
    const double level = OpenWSE - Invert();
    if (level <= 0) return 0;
    if (level < Range) return std::max(level - Range * fraction, 0.0);
  }
  return Range * (1 - fraction);
}

TDevDelayed::TGatePosition TDevDelayed::GateAt(double fraction) const {
  if (!Rotary) return {VerticalCrest(fraction), 0};
  if (fraction >= 1) return {0, 90};
  if (fraction <= 0) return {Range, 0};
  if (!Angular) {
    const double crest = VerticalCrest(fraction);
    return {crest, AngleAt(crest)};
  }
  double angle = 90 * fraction;
  if (StartAtWSE && OpenWSE != 0) {
    const double level = OpenWSE - Invert();
    if (level <= 0)
      angle = 90;
    else if (level < Range)
      angle = std::min(AngleAt(level) + 90 * fraction, 90.0);
  }
  return {CrestAt(angle), angle};
}

// ---- Flow ----

void TDevDelayed::Advance(uint8_t mode, double headwater, double step) {
  const double now = Project->TimeAtStep(step);
  const bool commits = mode != fmTrial;
  double trigger = TriggerTime;
  if (trigger < 0 && (Trigger == 0 || headwater >= Trigger)) trigger = now;
  double start = OpenStart;
  double startWSE = OpenWSE;
  double fraction = OpenFraction;
  if (start < 0 && trigger >= 0 && trigger + Delay <= now) {
    start = now;
    startWSE = headwater;
    if (commits) Pond->NoteSwitch(0);
  }
  if (start >= 0) {
    if (Opening == 0) {
      fraction = 1;
    } else {
      double elapsed = now - start;
      if (TimeStep > 0) {
        const double steps = WholeSteps(elapsed, TimeStep);
        if (commits) Pond->NoteSwitch(static_cast<int32_t>(std::min(steps, 2e9)));
        elapsed = (steps + 1) * TimeStep;  // the gate moves a step ahead at each step's start
      }
      fraction = std::min(elapsed / Opening, 1.0);
    }
  }
  if (!commits) return;
  TriggerTime = trigger;
  OpenStart = start;
  OpenWSE = startWSE;
  OpenFraction = fraction;
}

void TDevDelayed::FlowLaw(uint8_t mode, TDeviceFlowData& result, double headwater, double tailwater,
                          double step) {
  if (step >= 0 && OpenFraction < 1) Advance(mode, headwater, step);
  const double head = headwater - Invert();
  const double tail = tailwater - Invert();
  const double f = OpenFraction;
  const TUnitsSystem units = Units();
  if (Range <= 0) {
    if (f <= 0) return;
    if (GateOpening.Diam > 0) {
      result = CircularOrificeFlow(units, TOrientation::Vert, true, C, GateOpening.Diam, head, tail);
      ApplyDischargeMultiplier(result, f);
    } else {
      result = RectangularOrificeFlow(units, TOrientation::Vert, true, C, GateOpening.Width,
                                      f * GateOpening.Height, head, tail);
    }
    return;
  }
  const TGatePosition gate = GateAt(f);
  if (Rotary)
    result = AngledOrificeFlow(GateOpening, units, true, C, head - gate.Crest, tail - gate.Crest,
                               gate.Angle);
  else
    result = OrificeFlow(GateOpening, units, TOrientation::Vert, true, C, head - gate.Crest,
                         tail - gate.Crest);
}
