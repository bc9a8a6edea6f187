// The data-unit labels' sizes from their published definitions, for the tests that hold the
// table imports' units to them.
#pragma once

#include <map>
#include <string>

#include "project/PXTypes.h"

// What each data-unit label measures and its size in SI units of that kind, from the published
// definitions (1 ft = 0.3048 m, 1 in = 2.54 cm, 1 acre = 43,560 sq ft = 4,046.8564224 m2, 1 ha =
// 10,000 m2, 1 lb = 0.45359237 kg, 1 US gallon = 231 cubic inches = 3.785411784 litres), written
// apart from the program's table: every label it holds must be here.
// A slope is a rise over a run, a side slope a run over a rise; a length over a length (ft/ft)
// names no direction and is either's own ratio.
enum class TLabelKind { Plain, Slope, RunOverRise, LengthOverLength, Length, Area, Volume, Time, Velocity, Flow, Weight, Other };
struct TLabelSize {
  TLabelKind Kind;
  double Size;  // SI units of the kind (a slope: rise over run) per unit of the label
};
inline const std::map<std::string, TLabelSize>& PublishedLabelSizes() {
  using enum TLabelKind;
  constexpr double Foot = 0.3048, Inch = 0.0254, Acre = 43560 * Foot * Foot, CubicFoot = Foot * Foot * Foot;
  constexpr double Gallon = 231 * Inch * Inch * Inch;
  static const std::map<std::string, TLabelSize> sizes = {
      {"", {Plain, 1}}, {"none", {Plain, 1}}, {".", {Plain, 1}},
      {"run/rise", {RunOverRise, 1}}, {"horizontal/vertical", {RunOverRise, 1}},
      {"ft/ft", {LengthOverLength, 1}}, {"m/m", {LengthOverLength, 1}}, {"feet/foot", {LengthOverLength, 1}},
      {"meters/meter", {LengthOverLength, 1}},
      {"percent", {Slope, 0.01}}, {"%", {Slope, 0.01}},
      {"inches", {Length, Inch}}, {"in", {Length, Inch}}, {"inch", {Length, Inch}},
      {"millimeters", {Length, 0.001}}, {"mm", {Length, 0.001}}, {"millimetres", {Length, 0.001}},
      {"feet", {Length, Foot}}, {"ft", {Length, Foot}}, {"foot", {Length, Foot}},
      {"meters", {Length, 1}}, {"m", {Length, 1}}, {"meter", {Length, 1}}, {"metre", {Length, 1}}, {"metres", {Length, 1}},
      {"day", {Time, 86400}}, {"hour", {Time, 3600}}, {"hours", {Time, 3600}}, {"hr", {Time, 3600}}, {"h", {Time, 3600}},
      {"hrs", {Time, 3600}}, {"minutes", {Time, 60}}, {"min", {Time, 60}}, {"mins", {Time, 60}}, {"minute", {Time, 60}},
      {"seconds", {Time, 1}}, {"sec", {Time, 1}}, {"s", {Time, 1}}, {"second", {Time, 1}},
      {"fps", {Velocity, Foot}}, {"ft/sec", {Velocity, Foot}}, {"feet/second", {Velocity, Foot}}, {"ft/s", {Velocity, Foot}},
      {"m/sec", {Velocity, 1}}, {"meters/second", {Velocity, 1}}, {"m/s", {Velocity, 1}},
      {"inches/hour", {Velocity, Inch / 3600}}, {"millimeters/hour", {Velocity, 0.001 / 3600}},
      {"cfs", {Flow, CubicFoot}}, {"cubic feet/second", {Flow, CubicFoot}}, {"gpm", {Flow, Gallon / 60}},
      {"mgd", {Flow, 1e6 * Gallon / 86400}}, {"m\xB3/s", {Flow, 1}}, {"cms", {Flow, 1}}, {"cubic meters/second", {Flow, 1}},
      {"l/min", {Flow, 0.001 / 60}}, {"lpm", {Flow, 0.001 / 60}}, {"l/sec", {Flow, 0.001}}, {"l/s", {Flow, 0.001}},
      {"lps", {Flow, 0.001}},
      {"pounds", {Weight, 0.45359237}}, {"kg", {Weight, 1}}, {"kilograms", {Weight, 1}},
      {"acres", {Area, Acre}}, {"ac", {Area, Acre}}, {"ac.", {Area, Acre}}, {"acre", {Area, Acre}},
      {"sq-ft", {Area, Foot * Foot}}, {"sf", {Area, Foot * Foot}}, {"square-feet", {Area, Foot * Foot}},
      {"square feet", {Area, Foot * Foot}}, {"sq ft", {Area, Foot * Foot}}, {"sq. ft.", {Area, Foot * Foot}},
      {"sqft", {Area, Foot * Foot}}, {"ft2", {Area, Foot * Foot}}, {"ft\xB2", {Area, Foot * Foot}},
      {"hectares", {Area, 10000}}, {"ha", {Area, 10000}}, {"hectare", {Area, 10000}},
      {"sq-meters", {Area, 1}}, {"sm", {Area, 1}}, {"square-meters", {Area, 1}}, {"square meters", {Area, 1}},
      {"square metres", {Area, 1}}, {"sq m", {Area, 1}}, {"m2", {Area, 1}}, {"m\xB2", {Area, 1}},
      {"cubic-feet", {Volume, CubicFoot}}, {"cubic feet", {Volume, CubicFoot}}, {"cubic-yards", {Volume, 27 * CubicFoot}},
      {"acre-feet", {Volume, Acre * Foot}}, {"cubic-meters", {Volume, 1}}, {"cubic meters", {Volume, 1}},
      {"hectare-meters", {Volume, 10000}},
      // Measures of no column of the tables: an angle, a concentration, a fraction per hour.
      {"degrees", {Other, 1}}, {"milligrams/liter", {Other, 1}}, {"1/hours", {Other, 1.0 / 3600}}};
  return sizes;
}

// The size of the calculation unit of the kind, in SI units.
inline double CalcUnitSize(TLabelKind kind, TUnitsSystem system) {
  if (system == TUnitsSystem::Metric) return 1;
  switch (kind) {
    case TLabelKind::Length: case TLabelKind::Velocity: return 0.3048;
    case TLabelKind::Area: return 0.3048 * 0.3048;
    case TLabelKind::Volume: case TLabelKind::Flow: return 0.3048 * 0.3048 * 0.3048;
    case TLabelKind::Weight: return 0.45359237;
    case TLabelKind::Plain: case TLabelKind::Slope: case TLabelKind::RunOverRise:
    case TLabelKind::LengthOverLength: case TLabelKind::Time:
    case TLabelKind::Other: return 1;
  }
  return 1;
}

