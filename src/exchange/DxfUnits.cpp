// The header's length units ($INSUNITS codes 1 to 24) in metres: the international inch, foot,
// yard and mile, the metric units, and the US survey units (a foot of 1200/3937 m).
#include "exchange/DxfUnits.h"

#include <charconv>

#include "platform/Exception.h"
#include "project/Sutils.h"

namespace {

constexpr double Inch = 0.0254, Foot = 0.3048, SurveyFoot = 1200.0 / 3937.0;

const TDxfLengthUnit Units[] = {
    {1, "inches", Inch},
    {2, "feet", Foot},
    {3, "miles", 5280 * Foot},
    {4, "millimetres", 1e-3},
    {5, "centimetres", 1e-2},
    {6, "metres", 1},
    {7, "kilometres", 1e3},
    {8, "microinches", 1e-6 * Inch},
    {9, "mils", 1e-3 * Inch},
    {10, "yards", 3 * Foot},
    {11, "angstroms", 1e-10},
    {12, "nanometres", 1e-9},
    {13, "microns", 1e-6},
    {14, "decimetres", 1e-1},
    {15, "decametres", 1e1},
    {16, "hectometres", 1e2},
    {17, "gigametres", 1e9},
    {18, "astronomical units", 149597870700.0},
    {19, "light years", 9460730472580800.0},
    {20, "parsecs", 3.0856775814913673e16},
    {21, "US survey feet", SurveyFoot},
    {22, "US survey inches", SurveyFoot / 12},
    {23, "US survey yards", 3 * SurveyFoot},
    {24, "US survey miles", 5280 * SurveyFoot},
};

constexpr const char* ChooseUnits =
    "Choose Feet or Meters as the drawing units in the import settings (Watershed Setup), or set "
    "the drawing's units in the drawing program.";

// The code as a whole number; false for text that is none.
bool ReadCode(const std::string& text, int& code) {
  const char* end = text.data() + text.size();
  return std::from_chars(text.data(), end, code).ptr == end;
}

// Whether a drawing in the unit is drawn in the unit chosen: a survey foot is a foot here (2 parts
// in a million apart).
bool Agrees(const TDxfLengthUnit& unit, TDrawingUnitChoice choice) {
  if (choice == TDrawingUnitChoice::Feet) return unit.Code == 2 || unit.Code == 21;
  return unit.Code == 6;
}

}  // namespace

const TDxfLengthUnit* DxfLengthUnit(int code) {
  for (const TDxfLengthUnit& unit : Units)
    if (unit.Code == code) return &unit;
  return nullptr;
}

TDrawingAreaFactor DrawingAreaFactor(const std::string& insunits, TDrawingUnitChoice choice,
                                     const std::string& measurement) {
  const std::string text = Trim(insunits);
  int code = 0;
  const bool written = !text.empty();
  const bool number = written && ReadCode(text, code);
  const TDxfLengthUnit* unit = number ? DxfLengthUnit(code) : nullptr;
  const std::string named = "$INSUNITS " + text;
  TDrawingAreaFactor factor;
  if (choice == TDrawingUnitChoice::Automatic) {
    if (!written) throw Exception("The drawing names no units (its header has no $INSUNITS). " + std::string(ChooseUnits));
    if (number && code == 0)
      throw Exception("The drawing names no units ($INSUNITS 0, unitless). " + std::string(ChooseUnits));
    if (unit == nullptr)
      throw Exception("The drawing's units (" + named + ") are none that the import can convert. " +
                      std::string(ChooseUnits));
    const double feet = unit->Metres / Foot;
    factor.SquareFeet = feet * feet;
    factor.MetresPerUnit = unit->Metres;
    return factor;
  }
  const bool feet = choice == TDrawingUnitChoice::Feet;
  factor.SquareFeet = feet ? 1 : 1 / (Foot * Foot);
  factor.MetresPerUnit = feet ? Foot : 1;
  const std::string chosen = feet ? "feet" : "metres";
  if (!written || (number && code == 0)) {
    // A drawing naming no length unit may still say which system it is drawn in: a metric one
    // taken as feet gives areas 10.76 times too small.
    int system = -1;
    if (!ReadCode(Trim(measurement), system) || (system != 0 && system != 1) || (system == 1) != feet) return factor;
    factor.Warning = "Warning: the drawing says it is " + std::string(system == 1 ? "metric" : "imperial") +
                     " ($MEASUREMENT " + std::to_string(system) + ") and names no length unit (" +
                     (written ? named : std::string("no $INSUNITS")) + "), but the import settings say " + chosen +
                     ": its lengths are taken as " + chosen;
    return factor;
  }
  if (unit != nullptr && Agrees(*unit, choice)) return factor;
  factor.Warning = "Warning: the drawing says its units are " +
                   (unit != nullptr ? std::string(unit->Name) + " (" + named + ")" : "unknown (" + named + ")") +
                   ", but the import settings say " + chosen + ": its lengths are taken as " + chosen;
  return factor;
}
