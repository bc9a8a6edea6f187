// The rock fill outlet device: a laminar-turbulent friction law for flow through rock fill,
// f = LaminarConst / Re + ShapeFactor with Re = (d - sd) V / (nu n), solved by averaging.
#include "routing/DevRockFill.h"

#include <algorithm>
#include <cmath>

#include "project/Project.h"
#include "project/UnitConversion.h"
#include "routing/Pond.h"

namespace {

constexpr double WaterViscosity = 0.000001;  // m2/s
constexpr int MaxFrictionEvaluations = 10;
constexpr double FrictionTolerance = 0.000001;

}  // namespace

TDevRockFill::TDevRockFill(TPond* pond)
    : TDevice(pond, TDeviceType::RockFill),
      Viscosity(WaterViscosity / Project->ConversionFactor(TUnitsSystem::Metric, TUnitType::Area, false)),
      Gravity(::Gravity(Project->CalcSystem)) {}

TDeviceValues TDevRockFill::Values() {
  return {{"Breadth", TUnitType::Length, &Breadth},   {"Length", TUnitType::Length, &Length},
          {"Height", TUnitType::Length, &Height},     {"RockDiam", TUnitType::Length, &RockDiam},
          {"RockSD", TUnitType::Length, &RockSD},     {"RockPor", TUnitType::None, &RockPor}};
}

void TDevRockFill::ReadFromList(TStringList& lines) {
  TDevice::ReadFromList(lines);
  ReadValues(lines, Values());
}

void TDevRockFill::WriteToList(TStringList& lines) const {
  TDevice::WriteToList(lines);
  WriteValues(lines, const_cast<TDevRockFill*>(this)->Values());
}

void TDevRockFill::Assign(const TDevice& source, bool notify) {
  TDevice::Assign(source, notify);
  auto& rockFill = const_cast<TDevRockFill&>(static_cast<const TDevRockFill&>(source));
  AssignValues(Values(), rockFill.Values(), notify);
  Pond->SetFloatField(ShapeFactor, rockFill.ShapeFactor, notify);
}

void TDevRockFill::Validate() {
  if (Validated) return;
  const struct {
    bool Fails;
    const char* Message;
  } checks[] = {
      {!(Length > 0), "Length must be >0"},
      {!(Breadth > 0), "Breadth must be >0"},
      {!(Height > 0), "Height must be >0"},
      {!(RockDiam > 0), "Rock diameter must be >0"},
      {RockSD < 0, "Standard Deviation cannot be <0"},
      {RockSD >= RockDiam, "Standard Deviation must be less than diameter"},
      {!(RockPor > 0), "Porosity must be >0"},
      {RockPor > 1, "Porosity cannot be >1"},
      {!(ShapeFactor >= 1 && ShapeFactor <= 4), "Shape factor must be between 1 and 4"},
      {!(Viscosity > 0), "Viscosity must be >0"},
  };
  for (const auto& check : checks)
    if (check.Fails) throw Exception(check.Message);
  TDevice::Validate();
}

void TDevRockFill::FlowLaw(uint8_t /*mode*/, TDeviceFlowData& result, double headwater,
                           double tailwater, double /*step*/) {
  const double head = headwater - std::max(Invert(), tailwater);
  if (head <= 0) return;
  double friction = ShapeFactor;
  double velocity = 0;
  for (int evaluation = 1;; ++evaluation) {
    velocity = RockPor * std::sqrt(Gravity * RockDiam * head / (friction * Breadth));
    const double reynolds = (RockDiam - RockSD) * velocity / (Viscosity * RockPor);
    const double next = LaminarConst / reynolds + ShapeFactor;
    if (std::fabs(next - friction) < FrictionTolerance || evaluation == MaxFrictionEvaluations) break;
    friction = (friction + next) / 2;
  }
  const double upstream = std::min(Height, headwater - Invert());
  const double downstream = std::min(Height, std::max(0.0, tailwater - Invert()));
  result.Velocity = velocity;
  result.Area = Length * (upstream + downstream) / 2;
  result.Flow = velocity * result.Area;
  result.Control = fcRockfill;
}
