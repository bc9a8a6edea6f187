// The length units a drawing names in its header ($INSUNITS) and the area factor the watershed
// import takes from them, or from the units the user chose instead.
#pragma once

#include <string>

// A length unit of the header's code: its name and its length in metres.
struct TDxfLengthUnit {
  int Code = 0;
  const char* Name = "";
  double Metres = 0;
};

// The unit of the code; null for 0 (no unit) and for a code no release defines.
const TDxfLengthUnit* DxfLengthUnit(int code);

// The units the user chose for the drawing in the import settings.
enum class TDrawingUnitChoice { Automatic, Feet, Meters };

// Square feet per square drawing unit, the unit in metres, and a warning when the chosen units contradict the
// drawing's ("" when they agree or the drawing names none).
struct TDrawingAreaFactor {
  double SquareFeet = 1;
  double MetresPerUnit = 0.3048;  // the length of a drawing unit as the import takes it
  std::string Warning;
};

// The area factor of a drawing whose header holds insunits (the value of $INSUNITS as written,
// "" when it has none) and measurement ($MEASUREMENT, 0 imperial or 1 metric, "" when it has
// none). Automatic takes the drawing's own unit; a choice of feet or metres holds whatever the
// drawing says, with a warning where its unit, or, naming no unit, its measurement system, says
// otherwise. Raises Exception naming the code where Automatic has no unit to go on: none written,
// 0 (unitless), or a code that names no length.
TDrawingAreaFactor DrawingAreaFactor(const std::string& insunits, TDrawingUnitChoice choice,
                                     const std::string& measurement = "");
