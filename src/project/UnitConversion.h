// Conversion between the English and Metric units systems at file boundaries, data-unit labels of
// data files, constants in calculation units, and unit lookup in a project's two units sets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "project/PXTypes.h"
#include "project/Uunits.h"

// Size of one English unit of the type in Metric units (1 ft = 0.3048 m exactly); 1 for None,
// Slope, Time and Position, which are never converted.
double EnglishToMetricFactor(TUnitType type);

// Factor that turns a value in the calculation system into the given system: 1 when system is
// None or the calculation system (or either is None), or for an unconverted type; else the table
// factor c when calculating in English, 1/c in Metric. A cost (price per unit) converts inversely.
double ConversionFactor(TUnitsSystem calcUnits, TUnitsSystem system, TUnitType type, bool cost);

// A value in calculation units as file text in fileUnits: shortest general form, at most 15
// significant digits, "." decimal point.
std::string FormatFileValue(TUnitsSystem fileUnits, TUnitsSystem calcUnits, TUnitType type,
                            bool cost, double value);
// The largest magnitude a project file's value may have in calculation units (positions aside):
// no quantity of a drainage model comes near it (the largest river basin covers 8e13 square feet,
// the deepest lake holds 8e14 cubic feet), while a value such as 1e308 turns into infinite flows
// and endless routing tables further on.
inline constexpr double MaxFileValue = 1e15;

// The whole text as one number (thousands separators allowed, blanks around it), written in
// readingUnits, returned in calculation units. A bad number, one beyond MaxFileValue (positions
// aside), or anything left after the number (a unit, a second value) raises: text after a value
// would otherwise be dropped unseen, "4.8 in" read as 4.8 in the file's own units.
double ParseFileValue(const std::string& text, TUnitsSystem readingUnits, TUnitsSystem calcUnits,
                      TUnitType type, bool cost);
// Takes the next blank-delimited number from the front of text, for a line of several values;
// the last of them is read with ParseFileValue, so that nothing after it is passed over.
double TakeFileValue(std::string& text, TUnitsSystem readingUnits, TUnitsSystem calcUnits,
                     TUnitType type, bool cost);

// What a number without a unit type of its own measures, which decides the unit labels that read
// it: a slope (rise over run: ft/ft, percent), a side slope (run over rise: horizontal/vertical),
// a share of a whole (percent), or nothing a unit scales (a curve number, Manning's n).
enum class TRatioKind : uint8_t { None, RiseOverRun, RunOverRise, Share };
// The kind of unit a column's heading may give.
struct TUnitKind {
  TUnitType Type = TUnitType::None;
  TRatioKind Ratio = TRatioKind::None;
};

// The units of the numbers of a data file: a value read is divided by Multiplier to give
// calculation units.
struct TDataUnits {
  double Multiplier = 1;  // data units per calculation unit
  TUnitType UnitType = TUnitType::None;
  // The unit is the inverse of the quantity read (a slope given as run over rise): a value x
  // gives 1 / (x / Multiplier).
  bool Inverse = false;
  // The unit names no direction and is read as the quantity's own ratio, which is not the unit's
  // usual reading (a side slope in ft/ft, read as horizontal over vertical).
  bool OwnRatio = false;
};

// multiplier (data units per unit of `system`) x ConversionFactor(calcUnits, system, type).
TDataUnits MakeDataUnits(TUnitsSystem calcUnits, TUnitsSystem system, TUnitType type,
                         double multiplier);
// A data-unit label ("cfs", "in", "acres", "m" + 0xB3 + "/s" ...), trimmed and matched in lower
// case, a superscript digit as the digit ("m3/s") and an abbreviation with or without its period
// ("ft." as "ft"); an empty label, "none" or "." means no conversion. The long labels of the shipped unit
// sets ("acre-feet", "percent" ...) are data-unit labels too, so that the headings of our own
// CSV tables read back; a cost unit's label is not. Any other label raises
// "Unknown data units: " + the trimmed, lower-cased label.
TDataUnits ParseDataUnits(TUnitsSystem calcUnits, const std::string& label);
// The same for a label that must measure a quantity of the kind: a dimensional quantity takes the
// labels of its type; a slope takes ft/ft, feet/foot, percent ... and reads run/rise and
// horizontal/vertical as the inverse (Inverse), a side slope the other way round, save that a
// length over a length (ft/ft, m/m), which names no direction, is the side slope's own ratio
// (OwnRatio); a share of a whole takes percent; a quantity without a unit takes only labels of no
// scale ("none"). A label
// of another kind, or none known, raises "The heading " + column + " gives the unit " + the label
// + ", which is not one of its kind: the column takes " + the labels of the kind
// (DataUnitLabelsOf).
TDataUnits ParseDataUnitsOf(TUnitsSystem calcUnits, const std::string& label, TUnitKind kind,
                            const std::string& column);
// The data-unit labels of the kind, as a message lists them: "inches, in, ...", then those read as
// the inverse ("; or run/rise, horizontal/vertical, read as the inverse").
std::string DataUnitLabelsOf(TUnitKind kind);
// Every data-unit label known, as the label table holds it.
struct TDataUnitLabelEntry {
  std::string Label;
  TUnitsSystem System;
  TUnitType Type;
  double Multiplier;  // data units per internal unit of System
};
std::vector<TDataUnitLabelEntry> AllDataUnitLabels();

// Constants in calculation units.
// One foot in calculation length units: 1 or 0.3048 (so 5 x it is five feet in either system).
double LengthUnitInFeet(TUnitsSystem calcUnits);
double InchInLengthUnits(TUnitsSystem calcUnits);  // 1/12 ft or 0.0254 m
double Gravity(TUnitsSystem calcUnits);            // 32.2 ft/s2 or 9.81 m/s2

// A unit by name from a project's sets: "*Name" from the report set (the name after the star, at
// most 99 characters), any other name from the input set.
const TUnit& GetIOUnit(TUnits& inputUnits, TUnits& reportUnits, const std::string& name);
// The report set's unit of that name.
const TUnit& GetUnit(TUnits& reportUnits, const std::string& name);
// Report units of areas and volumes: "AreaLarge"/"VolLarge" with large areas, else
// "AreaSmall"/"VolSmall".
const TUnit& AreaUnit(TUnits& reportUnits, bool largeAreas);
const TUnit& VolumeUnit(TUnits& reportUnits, bool largeAreas);
