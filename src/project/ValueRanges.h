// The one declared range of every quantity a project stores. The project reader checks each value
// it reads against it, the input fields of the editors check what is typed against it, and every
// import checks the values it takes from its file: what no calculation can use never enters.
#pragma once

#include <cstdint>
#include <string>

#include "project/PXTypes.h"
#include "project/TextLines.h"

class TProject;

// A stored quantity. Dimensional ones hold calculation units, whose bounds are 0 or none, so one
// range serves both unit systems; every value is also at most MaxFileValue in size.
enum class TQuantity : uint8_t {
  CurveNumber,        // 0 (none: looked up) to 100
  Amc,                // antecedent moisture condition: 1, 2 or 3
  RunoffCoefficient,  // Rational C: 0 (none) to 1
  IaRatio,            // initial abstraction over storage: 0 to 1
  Area,               // 0 (not given) or above
  AreaShare,          // share of the area passed on: 0 to 1
  Fraction,           // a part of a whole (void space, impervious share): 0 to 1
  RainDepth,          // 0 (the curve's own, or none) or above
  Duration,           // 0 (the curve's own, or none) or above
  TimeStep,           // above 0
  OptionalStep,       // 0 (automatic) or above
  BackToBack,         // repetitions of a storm: 1 to 99
  Intensity,          // rainfall intensity: 0 (none) or above
  Factor,             // a ratio the Rational method scales by: above 0
  Multiplier,         // 0 or above
  ManningN,           // 0 (none), or 0.001 to 1: below 0.001 no surface is that smooth
  Retardance,         // Kerby's N: 0 (none) to 1
  Coefficient,        // a dimensionless coefficient (Kirpich's k): 0 or above
  Velocity,           // 0 (none) or above
  Length,             // lengths, widths, depths, diameters, perimeters: 0 (none) or above
  Slope,              // rise over run: 0 (none) or above
  SideSlope,          // horizontal over vertical: 0 or above
  Flow,               // 0 or above
  Volume,             // 0 or above
  Elevation,          // any finite value
  Time,               // a moment: any finite value
  BaseFlow,           // a constant added to a node's inflow: any finite value, below 0 a loss
};

struct TValueRange {
  TQuantity Quantity;
  const char* Name;  // as messages name it: "Curve number"
  double Low;
  double High;
  bool LowIncluded;
  bool ZeroIsNone;  // 0 is accepted too: the value not given
  bool Whole;       // whole numbers only
  // Input units (names of a units set) whose values are this quantity, blank-separated.
  const char* InputUnits;
};

const TValueRange& RangeOf(TQuantity quantity);
bool IsInRange(TQuantity quantity, double value);
// The range as a message says it: "0 to 100", "1 to 3, whole numbers", "0 or above",
// "above 0", "0, or 0.001 to 1".
std::string RangeText(TQuantity quantity);
// Empty when the value is in range; else "<Name> <text> out of range (<range>)", text being the
// value as written.
std::string RangeFault(TQuantity quantity, double value, const std::string& text);
// Raises Exception(RangeFault) when the value is out of range.
void CheckRange(TQuantity quantity, double value, const std::string& text);
// The quantity an input unit enters, by the unit's name; false for a unit of none.
bool QuantityOfInputUnit(const std::string& unitName, TQuantity& quantity);
// The unit type a value of the quantity is measured in, as a data file's unit label gives it
// (a rain depth is a length, a duration a time); None for a quantity a file writes without a unit.
TUnitType UnitTypeOfQuantity(TQuantity quantity);

// A value read from a project file: raises key + "=" + text + "\rmust be " + the range text, so
// the reader's message quotes the line at fault.
void CheckFileValue(TQuantity quantity, double value, const std::string& key, const std::string& text);
// Takes the key's value out of the lines (TakeKeyValue) as exactly one number of the unit type,
// in calculation units, checked against the quantity's range. False when the key is absent.
bool TakeRangedValue(TStringList& lines, const std::string& key, const TProject& project, TUnitType type,
                     TQuantity quantity, double& field);
// The same for a value without a unit type, written plainly.
bool TakeRangedNumber(TStringList& lines, const std::string& key, TQuantity quantity, double& field);
// A "SideZ" value: "left right", or one side slope for both sides, each in the side-slope range;
// anything more raises "'<value>' is not a valid floating point value".
void ParseSideSlopes(const std::string& value, double& left, double& right);
