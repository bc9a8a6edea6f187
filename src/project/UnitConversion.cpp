// English/Metric conversion factors, file value conversion and data-unit labels. The factors
// follow the exact international definitions: 1 ft = 0.3048 m, 1 lb = 0.45359237 kg.
#include "project/UnitConversion.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <cmath>

#include "project/Sutils.h"

namespace {

constexpr double MetersPerFoot = 0.3048;
constexpr double SquareMetersPerSquareFoot = MetersPerFoot * MetersPerFoot;
constexpr double CubicMetersPerCubicFoot = MetersPerFoot * MetersPerFoot * MetersPerFoot;
// Weir coefficients scale with the square root of gravity's length unit: sqrt(0.3048) to 8 places.
constexpr double WeirCoefFactor = 0.55208695;
constexpr double KilogramsPerPound = 0.45359237;
constexpr double DensityFactor = KilogramsPerPound / CubicMetersPerCubicFoot;

constexpr int MaxUnitNameLength = 99;
// The ratios a label of no unit type measures, as bits: a number of no scale ("none"), a slope
// (rise over run), a side slope (run over rise), a share of a whole.
constexpr uint8_t Plain = 1, Rise = 2, Run = 4, Share = 8;
// A length over a length (ft/ft, m/m) names no direction: a slope reads it as its rise over run,
// and a side slope as its own ratio, horizontal over vertical.
constexpr uint8_t EitherWay = Rise | Run;
struct TDataUnitLabel {
  const char* Label;
  TUnitsSystem System;
  TUnitType Type;
  double Multiplier;  // data units per internal unit of System
  uint8_t Ratios = 0;
};

using enum TUnitType;
constexpr TUnitsSystem None_ = TUnitsSystem::None;
constexpr TUnitsSystem English = TUnitsSystem::English;
constexpr TUnitsSystem Metric = TUnitsSystem::Metric;

const TDataUnitLabel DataUnitLabels[] = {
    {"", None_, None, 1, Plain},
    {"none", None_, None, 1, Plain},
    {"run/rise", None_, Slope, 1, Run},
    {"ft/ft", English, Slope, 1, EitherWay},
    {"m/m", Metric, Slope, 1, EitherWay},
    {"inches", English, Length, 12},
    {"in", English, Length, 12},
    {"millimeters", Metric, Length, 1000},
    {"mm", Metric, Length, 1000},
    {"feet", English, Length, 1},
    {"ft", English, Length, 1},
    {"meters", Metric, Length, 1},
    {"m", Metric, Length, 1},
    {"day", English, Time, 1.0 / 86400},
    {"hour", English, Time, 1.0 / 3600},
    {"hours", English, Time, 1.0 / 3600},
    {"hr", English, Time, 1.0 / 3600},
    {"minutes", English, Time, 1.0 / 60},
    {"min", English, Time, 1.0 / 60},
    {"seconds", English, Time, 1},
    {"sec", English, Time, 1},
    {"fps", English, Velocity, 1},
    {"ft/sec", English, Velocity, 1},
    {"m/sec", Metric, Velocity, 1},
    {"cfs", English, Flow, 1},
    {"gpm", English, Flow, 448.86},
    {"mgd", English, Flow, 0.6463584},
    {"m\xB3/s", Metric, Flow, 1},  // "m³/s" in Windows-1252
    {"cms", Metric, Flow, 1},
    {"l/min", Metric, Flow, 60000},
    {"lpm", Metric, Flow, 60000},
    {"l/sec", Metric, Flow, 1000},
    {"l/s", Metric, Flow, 1000},
    {"lps", Metric, Flow, 1000},
    {"pounds", English, Weight, 1},
    {"kg", Metric, Weight, 1},
    {"acres", English, Area, 1.0 / 43560},
    {"sq-ft", English, Area, 1},
    {"sf", English, Area, 1},
    {"hectares", Metric, Area, 0.0001},
    {"sq-meters", Metric, Area, 1},
    {"sm", Metric, Area, 1},
    // The long labels of the shipped unit sets, which the headings of our own CSV tables carry
    // ("Peak Storage (acre-feet)"), so that every table we write reads back through these labels.
    // A cost unit's label is left out: a price per unit cannot be read as a quantity.
    {".", None_, None, 1, Plain},  // a unitless column as a units definition spells it
    {"percent", None_, None, 100, Rise | Share},
    {"degrees", None_, None, 1},
    {"horizontal/vertical", None_, None, 1, Run},
    {"milligrams/liter", None_, None, 1},
    {"feet/foot", English, Slope, 1, EitherWay},
    {"meters/meter", Metric, Slope, 1, EitherWay},
    {"feet/second", English, Velocity, 1},
    {"inches/hour", English, Velocity, 43200},
    {"meters/second", Metric, Velocity, 1},
    {"millimeters/hour", Metric, Velocity, 3600000},
    {"1/hours", None_, None, 3600},  // a fraction of the storm's depth per hour
    {"square-feet", English, Area, 1},
    {"square-meters", Metric, Area, 1},
    {"cubic-feet", English, Volume, 1},
    {"cubic-yards", English, Volume, 1.0 / 27},
    {"acre-feet", English, Volume, 1.0 / 43560},
    {"cubic-meters", Metric, Volume, 1},
    {"hectare-meters", Metric, Volume, 0.0001},
    {"kilograms", Metric, Weight, 1},
    // Other common spellings, as spreadsheets and other programs write them, and the words the
    // imports say a heading without its unit is read in.
    {"%", None_, None, 100, Rise | Share},
    {"ac", English, Area, 1.0 / 43560},
    {"ac.", English, Area, 1.0 / 43560},
    {"acre", English, Area, 1.0 / 43560},
    {"square feet", English, Area, 1},
    {"sq ft", English, Area, 1},
    {"sq. ft.", English, Area, 1},
    {"sqft", English, Area, 1},
    {"ft2", English, Area, 1},
    {"ft\xB2", English, Area, 1},  // "ft²"
    {"ha", Metric, Area, 0.0001},
    {"hectare", Metric, Area, 0.0001},
    {"square meters", Metric, Area, 1},
    {"square metres", Metric, Area, 1},
    {"sq m", Metric, Area, 1},
    {"m2", Metric, Area, 1},
    {"m\xB2", Metric, Area, 1},  // "m²"
    {"foot", English, Length, 1},
    {"inch", English, Length, 12},
    {"meter", Metric, Length, 1},
    {"metre", Metric, Length, 1},
    {"metres", Metric, Length, 1},
    {"millimetres", Metric, Length, 1000},
    {"h", English, Time, 1.0 / 3600},
    {"hrs", English, Time, 1.0 / 3600},
    {"mins", English, Time, 1.0 / 60},
    {"minute", English, Time, 1.0 / 60},
    {"s", English, Time, 1},
    {"second", English, Time, 1},
    {"ft/s", English, Velocity, 1},
    {"m/s", Metric, Velocity, 1},
    {"cubic feet", English, Volume, 1},
    {"cubic meters", Metric, Volume, 1},
    {"cubic feet/second", English, Flow, 1},
    {"cubic meters/second", Metric, Flow, 1},
};

// A label as labels are compared: lower case and trimmed, a superscript two or three written as
// its digit ("m\xB3/s" as "m3/s"), and a period that ends an abbreviation dropped ("ft." as "ft",
// "sq. ft." as "sq ft"); a period alone (a unitless column) stays.
std::string ComparedLabel(const std::string& label) {
  const std::string text = LowerCase(Trim(label));
  if (text == ".") return text;
  std::string compared;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && i > 0 && std::isalpha(static_cast<unsigned char>(text[i - 1]))) continue;
    compared += c == '\xB2' ? '2' : c == '\xB3' ? '3' : c;
  }
  return compared;
}

uint8_t RatioBit(TRatioKind ratio) {
  switch (ratio) {
    case TRatioKind::None: return 0;
    case TRatioKind::RiseOverRun: return Rise;
    case TRatioKind::RunOverRise: return Run;
    case TRatioKind::Share: return Share;
  }
  return 0;
}

// How the label reads a column of the kind: not at all, as it is, or as the inverse of the
// column's ratio (a slope given as run over rise).
enum class TLabelFit : uint8_t { No, Direct, Inverse };

TLabelFit LabelFit(const TDataUnitLabel& entry, TUnitKind kind) {
  const uint8_t wanted = RatioBit(kind.Ratio);
  if (wanted == 0) {
    // A number without a unit takes no scale (a curve number in percent); a dimensional one only
    // a unit of its type.
    if (kind.Type == None) return (entry.Ratios & Plain) ? TLabelFit::Direct : TLabelFit::No;
    return entry.Type == kind.Type && entry.Ratios == 0 ? TLabelFit::Direct : TLabelFit::No;
  }
  if (entry.Ratios & (wanted | Plain)) return TLabelFit::Direct;
  const uint8_t inverse = wanted == Rise ? Run : wanted == Run ? Rise : 0;
  return (entry.Ratios & inverse) ? TLabelFit::Inverse : TLabelFit::No;
}

std::string LabelsOfFit(TUnitKind kind, TLabelFit fit) {
  std::string labels;
  for (const TDataUnitLabel& entry : DataUnitLabels)
    if (*entry.Label && LabelFit(entry, kind) == fit)
      labels += (labels.empty() ? "" : ", ") + std::string(entry.Label);
  return labels;
}

}  // namespace

double EnglishToMetricFactor(TUnitType type) {
  switch (type) {
    case Length:
    case Velocity:
      return MetersPerFoot;
    case Area:
      return SquareMetersPerSquareFoot;
    case Volume:
    case Flow:
      return CubicMetersPerCubicFoot;
    case WeirCoef:
      return WeirCoefFactor;
    case Weight:
      return KilogramsPerPound;
    case Density:
      return DensityFactor;
    case None:
    case Slope:
    case Time:
    case Position:
      return 1;
  }
  return 1;
}

double ConversionFactor(TUnitsSystem calcUnits, TUnitsSystem system, TUnitType type, bool cost) {
  if (system == TUnitsSystem::None || calcUnits == TUnitsSystem::None || system == calcUnits)
    return 1;
  const double englishToMetric = EnglishToMetricFactor(type);
  // From English to Metric multiplies by the factor; a price per unit goes the other way.
  const bool toMetric = calcUnits == TUnitsSystem::English;
  return toMetric != cost ? englishToMetric : 1 / englishToMetric;
}

std::string FormatFileValue(TUnitsSystem fileUnits, TUnitsSystem calcUnits, TUnitType type,
                            bool cost, double value) {
  return FloatToStrG(value * ConversionFactor(calcUnits, fileUnits, type, cost));
}

double TakeFileValue(std::string& text, TUnitsSystem readingUnits, TUnitsSystem calcUnits,
                     TUnitType type, bool cost) {
  const std::string word = TakeWord(text);
  const double value = StrToFloatLoose(word) / ConversionFactor(calcUnits, readingUnits, type, cost);
  // Diagram positions enter no calculation, and a drawing may lie anywhere.
  if (type != Position && !(std::fabs(value) <= MaxFileValue))
    throw Exception("Value out of range: " + word);
  return value;
}

double ParseFileValue(const std::string& text, TUnitsSystem readingUnits, TUnitsSystem calcUnits,
                      TUnitType type, bool cost) {
  std::string rest = text;
  const double value = TakeFileValue(rest, readingUnits, calcUnits, type, cost);
  if (!Trim(rest).empty())
    throw Exception("'" + Trim(text) + "' is not a valid floating point value");
  return value;
}

TDataUnits MakeDataUnits(TUnitsSystem calcUnits, TUnitsSystem system, TUnitType type,
                         double multiplier) {
  return TDataUnits{multiplier * ConversionFactor(calcUnits, system, type, false), type};
}

TDataUnits ParseDataUnits(TUnitsSystem calcUnits, const std::string& label) {
  const std::string wanted = ComparedLabel(label);
  for (const TDataUnitLabel& entry : DataUnitLabels)
    if (wanted == ComparedLabel(entry.Label))
      return MakeDataUnits(calcUnits, entry.System, entry.Type, entry.Multiplier);
  throw Exception("Unknown data units: " + LowerCase(Trim(label)));
}

std::string DataUnitLabelsOf(TUnitKind kind) {
  if (kind.Type == None && kind.Ratio == TRatioKind::None) return "no unit (or none)";
  std::string labels = LabelsOfFit(kind, TLabelFit::Direct);
  if (const std::string inverse = LabelsOfFit(kind, TLabelFit::Inverse); !inverse.empty())
    labels += "; or " + inverse + ", read as the inverse";
  return labels;
}

std::vector<TDataUnitLabelEntry> AllDataUnitLabels() {
  std::vector<TDataUnitLabelEntry> labels;
  for (const TDataUnitLabel& entry : DataUnitLabels)
    labels.push_back({entry.Label, entry.System, entry.Type, entry.Multiplier});
  return labels;
}

TDataUnits ParseDataUnitsOf(TUnitsSystem calcUnits, const std::string& label, TUnitKind kind,
                            const std::string& column) {
  const std::string wanted = ComparedLabel(label);
  const auto refuse = [&](const std::string& why) -> TDataUnits {
    throw Exception("The heading " + column + " gives the unit " + Trim(label) + ", " + why + ": the column takes " +
                    DataUnitLabelsOf(kind));
  };
  for (const TDataUnitLabel& entry : DataUnitLabels) {
    if (wanted != ComparedLabel(entry.Label)) continue;
    // A unit of another kind would convert the column as that kind (square metres read as metres,
    // minutes as feet); a unitless column takes no scale either (a curve number in percent). A
    // slope given as run over rise is the inverse of rise over run: 50 is a slope of 0.02.
    const TLabelFit fit = LabelFit(entry, kind);
    if (fit == TLabelFit::No) refuse("which is not one of its kind");
    TDataUnits units = MakeDataUnits(calcUnits, entry.System, entry.Type, entry.Multiplier);
    units.Inverse = fit == TLabelFit::Inverse;
    units.OwnRatio = entry.Ratios == EitherWay && kind.Ratio == TRatioKind::RunOverRise;
    return units;
  }
  return refuse("which is not a unit known here");
}

double LengthUnitInFeet(TUnitsSystem calcUnits) {
  return calcUnits == TUnitsSystem::Metric ? MetersPerFoot : 1;
}

double InchInLengthUnits(TUnitsSystem calcUnits) {
  return calcUnits == TUnitsSystem::Metric ? 0.0254 : 1.0 / 12;
}

double Gravity(TUnitsSystem calcUnits) { return calcUnits == TUnitsSystem::Metric ? 9.81 : 32.2; }

const TUnit& GetIOUnit(TUnits& inputUnits, TUnits& reportUnits, const std::string& name) {
  if (!name.empty() && name[0] == '*')
    return reportUnits.GetUnit(name.substr(1, MaxUnitNameLength));
  return inputUnits.GetUnit(name);
}

const TUnit& GetUnit(TUnits& reportUnits, const std::string& name) {
  return reportUnits.GetUnit(name);
}

const TUnit& AreaUnit(TUnits& reportUnits, bool largeAreas) {
  return reportUnits.GetUnit(largeAreas ? "AreaLarge" : "AreaSmall");
}

const TUnit& VolumeUnit(TUnits& reportUnits, bool largeAreas) {
  return reportUnits.GetUnit(largeAreas ? "VolLarge" : "VolSmall");
}
