// Travel times of the Tc methods, in seconds. Sheet flow: TR-55 eq. 3-3; shallow concentrated
// and channel flow: TR-55 eqs. 3-1 and 3-4 (Manning); lag: NEH 630 eq. 15-4 with Tc = lag / 0.6;
// Kerby (1959) and Kirpich (1940) in their usual foot and metre forms.
#include "runoff/Tc.h"

#include <cmath>

#include "platform/Exception.h"
#include "project/Project.h"
#include "project/UnitConversion.h"
#include "routing/Hutils.h"

namespace {

constexpr double SecondsPerHour = 3600;
constexpr double SecondsPerMinute = 60;

// The Lag/CN and sheet-flow formulas are fixed in feet and inches.
constexpr double KirpichEnglish = 0.0078;  // L in feet, minutes
constexpr double KirpichMetric = 0.0195;   // L in metres, minutes

}  // namespace

double TTc0::TravelTime() { return 0; }

double TTcDirect::TravelTime() { return V > 0 ? Length / V : Tc; }

double TTcLag::TravelTime() {
  if (Clength > 0 && Cinterval > 0) {
    const double area = TotalArea();
    if (area <= 0) throw Exception("Area required to calculate average slope");
    Slope = Clength * Cinterval / area;
  }
  if (Slope <= 0) throw Exception("Slope required for Lag method");
  const double cn = WeightedCN();
  if (cn < 1) throw Exception("CN required");
  const double retention = 1000 / cn - 10;  // S, inches
  const double lagHours =
      std::pow(LengthInFeet(), 0.8) * std::pow(retention + 1, 0.7) / (1900 * std::sqrt(100 * Slope));
  return lagHours / 0.6 * SecondsPerHour;
}

double TTcSheet::TravelTime() {
  const double p2 = GetP2();
  if (p2 <= 0 || Slope <= 0) throw Exception("P2 and Slope required for Sheet Flow");
  // A zero roughness would give no travel time at all, a negative one a complex power.
  if (n <= 0) throw Exception("Manning's n required for Sheet Flow");
  const double p2Inches = p2 / InchInLengthUnits(Units());
  return 0.007 * std::pow(n * LengthInFeet(), 0.8) / (std::sqrt(p2Inches) * std::pow(Slope, 0.4)) *
         SecondsPerHour;
}

double TTcShallow::TravelTime() {
  if (Kv <= 0 || Slope <= 0)
    throw Exception("Slope and Kv required for Shallow Concentrated flow");
  return Length / (Kv * std::sqrt(Slope));
}

double TTcKerby::TravelTime() {
  if (N <= 0 || Slope <= 0) throw Exception("Slope and coefficient required for Kerby method");
  return std::pow(0.67 * N * LengthInFeet() / std::sqrt(Slope), 0.467) * SecondsPerMinute;
}

double TTcKirpich::TravelTime() {
  if (k <= 0 || Slope <= 0)
    throw Exception("Slope and coefficient required for Kirpich method");
  const double c = Units() == TUnitsSystem::Metric ? KirpichMetric : KirpichEnglish;
  return c * k * std::pow(Length / std::sqrt(Slope), 0.77) * SecondsPerMinute;
}

double TTcLake::TravelTime() {
  if (Depth <= 0) throw Exception("Depth required for Lake flow");
  return Length / std::sqrt(Gravity(Units()) * Depth);
}

double TTc2::TravelTime() {
  const TSectionData section = FullSection();
  const double v = ManningVelocity(Units(), section.Area, section.WetPerim, Slope, Mannings.N);
  if (v == 0) throw Exception(MissingDataMessage());
  Capacity = v * section.Area;
  FlowArea = section.Area;
  WettedPerimeter = section.WetPerim;
  if (SetsHydraulicRadius()) HydraulicRadius = section.Area / section.WetPerim;
  return Length / v;
}

TSectionData TTcChannel::FullSection() const {
  TSectionData section;
  section.Area = Area;
  section.WetPerim = Perim;
  return section;
}

TSectionData TTcPipe::FullSection() const { return FullSectionProps(Shape); }

TSectionData TTcParab::FullSection() const { return ParabolicSectionProps(Width, Depth, Depth); }

TSectionData TTcTrap::FullSection() const {
  return TrapezoidSectionProps(Width, Depth, SideZ1, SideZ2);
}
