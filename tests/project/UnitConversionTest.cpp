// Tests of English/Metric conversion, file values, data-unit labels and unit lookup by name.
#include "project/UnitConversion.h"

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "CommaLocale.h"
#include "FakeUnitsProject.h"
#include "RaisedText.h"
#include "project/Futils.h"

namespace {

constexpr TUnitsSystem English = TUnitsSystem::English;
constexpr TUnitsSystem Metric = TUnitsSystem::Metric;
constexpr TUnitsSystem NoSystem = TUnitsSystem::None;

}  // namespace

// Exact definitions: 1 ft = 0.3048 m, 1 lb = 0.45359237 kg (international yard and pound, 1959);
// the weir coefficient factor is sqrt(0.3048) rounded to 8 places.
TEST(UnitConversion, FactorsFollowExactDefinitions) {
  struct Case {
    TUnitType type;
    double expected;
    double tolerance;  // relative; products of the exact foot are exact to rounding
  };
  const Case cases[] = {
      {TUnitType::Length, 0.3048, 0},
      {TUnitType::Velocity, 0.3048, 0},
      {TUnitType::Area, 0.09290304, 1e-15},
      {TUnitType::Volume, 0.028316846592, 1e-15},
      {TUnitType::Flow, 0.028316846592, 1e-15},
      {TUnitType::WeirCoef, 0.55208695, 0},
      {TUnitType::Weight, 0.45359237, 0},
      {TUnitType::Density, 16.018463373960138, 1e-15},
      {TUnitType::None, 1, 0},
      {TUnitType::Slope, 1, 0},
      {TUnitType::Time, 1, 0},
      {TUnitType::Position, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(UnitTypeToStr(c.type));
    EXPECT_NEAR(EnglishToMetricFactor(c.type), c.expected, c.expected * c.tolerance);
  }
  EXPECT_NEAR(EnglishToMetricFactor(TUnitType::WeirCoef), std::sqrt(0.3048), 5e-9);
  // One acre is 43,560 square feet, that is 4,046.8564224 square metres exactly.
  EXPECT_NEAR(43560 * EnglishToMetricFactor(TUnitType::Area), 4046.8564224, 1e-9);
}

TEST(UnitConversion, ConversionFactorDirectionAndCosts) {
  struct Case {
    const char* name;
    TUnitsSystem calc;
    TUnitsSystem system;
    TUnitType type;
    bool cost;
    double expected;
  };
  const double c = 0.3048;
  const Case cases[] = {
      {"English to Metric", English, Metric, TUnitType::Length, false, c},
      {"Metric to English", Metric, English, TUnitType::Length, false, 1 / c},
      {"cost English to Metric", English, Metric, TUnitType::Length, true, 1 / c},
      {"cost Metric to English", Metric, English, TUnitType::Length, true, c},
      {"same system", Metric, Metric, TUnitType::Length, false, 1},
      {"no system", English, NoSystem, TUnitType::Length, false, 1},
      {"position never converts", English, Metric, TUnitType::Position, false, 1},
      {"time never converts", Metric, English, TUnitType::Time, true, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_DOUBLE_EQ(ConversionFactor(k.calc, k.system, k.type, k.cost), k.expected);
  }
}

TEST(UnitConversion, FileValues) {
  struct Case {
    const char* name;
    TUnitsSystem file;
    TUnitsSystem calc;
    TUnitType type;
    bool cost;
    double value;
    const char* text;
  };
  const Case cases[] = {
      {"10 ft as metres", Metric, English, TUnitType::Length, false, 10, "3.048"},
      {"1 cfs as cubic metres per second", Metric, English, TUnitType::Flow, false, 1,
       "0.028316846592"},
      {"100 per ft as per metre", Metric, English, TUnitType::Length, true, 100,
       "328.083989501312"},
      {"1 acre as square metres", Metric, English, TUnitType::Area, false, 43560, "4046.8564224"},
      {"same system unchanged", English, English, TUnitType::Flow, false, 1.25, "1.25"},
      {"position unchanged", Metric, English, TUnitType::Position, false, 12.5, "12.5"},
      {"time unchanged", English, Metric, TUnitType::Time, false, 3600, "3600"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatFileValue(c.file, c.calc, c.type, c.cost, c.value), c.text);
  }
  // Metric calculation, English file: a weir coefficient of 1.84 is written as 1.84 / 0.55208695.
  // 1.84 / 0.55208695 = 3.33280835564035...7, written to 15 significant digits.
  EXPECT_EQ(FormatFileValue(English, Metric, TUnitType::WeirCoef, false, 1.84), "3.33280835564036");
}

TEST(UnitConversion, FileValuesRoundTripForEveryTypeAndDirection) {
  TCommaLocale locale;
  for (int t = 0; t < UnitTypeCount; ++t) {
    const auto type = static_cast<TUnitType>(t);
    for (bool cost : {false, true}) {
      for (auto [file, calc] : {std::pair{Metric, English}, std::pair{English, Metric}}) {
        SCOPED_TRACE(UnitTypeToStr(type, cost));
        const double value = 1234.56789;
        std::string text = FormatFileValue(file, calc, type, cost, value) + " next";
        EXPECT_EQ(text.find(','), std::string::npos);
        EXPECT_NEAR(TakeFileValue(text, file, calc, type, cost), value, value * 1e-14);
        EXPECT_EQ(text, " next");
        // Read as a whole value, the word after it is refused, not dropped.
        EXPECT_THROW(ParseFileValue(FormatFileValue(file, calc, type, cost, value) + " next", file, calc, type, cost),
                     Exception);
      }
    }
  }
  std::string grouped = "1,000.5";
  EXPECT_DOUBLE_EQ(ParseFileValue(grouped, Metric, English, TUnitType::Length, false),
                   1000.5 / 0.3048);
  std::string bad = "1.2.3";
  EXPECT_THROW(ParseFileValue(bad, English, English, TUnitType::Length, false), Exception);
}

TEST(UnitConversion, DataUnitLabels) {
  struct Case {
    const char* label;
    TUnitsSystem calc;
    TUnitType type;
    double multiplier;  // data units per calculation unit
  };
  const double ft3 = 0.028316846592;
  const double ft2 = 0.09290304;
  const Case cases[] = {
      {"", English, TUnitType::None, 1},
      {"None", Metric, TUnitType::None, 1},
      {"run/rise", Metric, TUnitType::Slope, 1},
      {"ft/ft", Metric, TUnitType::Slope, 1},
      {"  GPM  ", English, TUnitType::Flow, 448.86},
      {"gpm", Metric, TUnitType::Flow, 448.86 / ft3},
      {"in", English, TUnitType::Length, 12},
      {"inches", Metric, TUnitType::Length, 12 / 0.3048},
      {"mm", Metric, TUnitType::Length, 1000},
      {"mm", English, TUnitType::Length, 304.8},  // millimetres per foot
      {"hr", English, TUnitType::Time, 1.0 / 3600},
      {"day", Metric, TUnitType::Time, 1.0 / 86400},
      {"m\xB3/s", Metric, TUnitType::Flow, 1},
      {"M\xB3/S", English, TUnitType::Flow, ft3},
      {"cms", English, TUnitType::Flow, ft3},
      {"l/s", Metric, TUnitType::Flow, 1000},
      {"lpm", Metric, TUnitType::Flow, 60000},
      {"mgd", English, TUnitType::Flow, 0.6463584},
      {"acres", English, TUnitType::Area, 1.0 / 43560},
      {"acres", Metric, TUnitType::Area, 1 / 4046.8564224},
      {"hectares", English, TUnitType::Area, ft2 * 0.0001},
      {"sm", Metric, TUnitType::Area, 1},
      {"kg", English, TUnitType::Weight, 0.45359237},
      {"pounds", English, TUnitType::Weight, 1},
      {"m/sec", English, TUnitType::Velocity, 0.3048},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.label) + (c.calc == English ? " English" : " Metric"));
    const TDataUnits units = ParseDataUnits(c.calc, c.label);
    EXPECT_EQ(units.UnitType, c.type);
    EXPECT_NEAR(units.Multiplier, c.multiplier, c.multiplier * 1e-14);
  }
  // One acre read in acres is 43,560 sq ft, and 0.40468564224 ha exactly.
  EXPECT_NEAR(1 / ParseDataUnits(English, "acres").Multiplier, 43560, 1e-9);
  EXPECT_NEAR(43560 * ParseDataUnits(English, "hectares").Multiplier, 0.40468564224, 1e-14);

  EXPECT_EQ(RaisedMessage([] { ParseDataUnits(English, " Yards "); }),
            "Unknown data units: yards");
  // The label is Windows-1252: the UTF-8 spelling of the superscript three is not it.
  EXPECT_EQ(RaisedMessage([] { ParseDataUnits(Metric, "m\xC2\xB3/s"); }),
            "Unknown data units: m\xC2\xB3/s");
}

// A unit is written with or without its abbreviation's period and with a superscript as its digit:
// each spelling reads as the label, in a data file's units line and in a table's heading alike.
TEST(UnitConversion, AbbreviationsAndSuperscriptsReadAsTheirLabels) {
  struct TCase {
    const char* Written;
    const char* Label;
    TUnitKind Kind;  // of the heading's column
  };
  const TCase cases[] = {
      {"ft.", "ft", {TUnitType::Length}},        {"Ft.", "ft", {TUnitType::Length}},
      {"in.", "in", {TUnitType::Length}},        {"hr.", "hr", {TUnitType::Time}},
      {"min.", "min", {TUnitType::Time}},        {"sec.", "sec", {TUnitType::Time}},
      {"ac.", "ac", {TUnitType::Area}},          {"sq. ft.", "sq ft", {TUnitType::Area}},
      {"sq ft.", "sq ft", {TUnitType::Area}},    {"m3/s", "m\xB3/s", {TUnitType::Flow}},
      {"M3/S", "m\xB3/s", {TUnitType::Flow}},    {"ft\xB2", "ft2", {TUnitType::Area}},
      {"m\xB2", "m2", {TUnitType::Area}},        {"ft./s", "ft/s", {TUnitType::Velocity}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Written);
    for (const TUnitsSystem calc : {English, Metric}) {
      EXPECT_EQ(ParseDataUnits(calc, c.Written).Multiplier, ParseDataUnits(calc, c.Label).Multiplier);
      EXPECT_EQ(ParseDataUnitsOf(calc, c.Written, c.Kind, "Column").Multiplier, ParseDataUnits(calc, c.Label).Multiplier);
    }
  }
  // A period alone is a unitless column's; one that ends no abbreviation is no unit.
  EXPECT_EQ(ParseDataUnits(English, ".").Multiplier, 1);
  EXPECT_EQ(RaisedMessage([] { ParseDataUnits(English, "3."); }), "Unknown data units: 3.");
}

// Our CSV tables label their columns with the long labels of the shipped unit sets; each must
// read back as a data unit to the factor it was written with, or a table cannot be imported.
TEST(UnitConversion, EveryHeadingLabelOfTheShippedUnitSetsReadsBack) {
  for (const TUnitsSystem calc : {English, Metric}) {
    TFakeUnitsProject project(calc);
    for (const std::string setName : {"English", "Metric"}) {
      TStringList lines;
      LoadLinesFromFile(std::string(PLUVEXIS_DATA) + "/" + setName + ".pxu", lines);
      TUnits units(&project, TUnitsUse::All);
      units.LoadDefinitions(lines, setName);
      ASSERT_GT(units.Count(), 50) << setName;
      for (int i = 0; i < units.Count(); ++i) {
        const TUnit& unit = units.Item(i);
        if (unit.HeadingSuffix().empty() || unit.IsCost()) continue;
        SCOPED_TRACE(setName + " " + unit.Name() + " (" + unit.LongLabel() + ")" +
                     (calc == English ? " in English" : " in Metric"));
        const TDataUnits read = ParseDataUnits(calc, unit.LongLabel());
        EXPECT_NEAR(read.Multiplier, unit.Factor(), unit.Factor() * 1e-14);
      }
    }
  }
  // Independent values: an acre-foot is 1,233.48183754752 m3 exactly, an inch an hour is
  // 1/43,200 ft/s, a hectare-metre 10,000 m3; a unitless column reads as written.
  EXPECT_NEAR(1 / ParseDataUnits(Metric, "Acre-Feet").Multiplier, 1233.48183754752, 1e-9);
  EXPECT_EQ(ParseDataUnits(Metric, "acre-feet").UnitType, TUnitType::Volume);
  EXPECT_EQ(ParseDataUnits(English, "inches/hour").Multiplier, 43200);
  EXPECT_NEAR(ParseDataUnits(Metric, "hectare-meters").Multiplier * 10000, 1, 1e-15);
  EXPECT_EQ(ParseDataUnits(English, " . ").Multiplier, 1);
  EXPECT_EQ(ParseDataUnits(English, "percent").Multiplier, 100);
}

TEST(UnitConversion, ConstantsInCalculationUnits) {
  EXPECT_EQ(LengthUnitInFeet(English), 1);
  EXPECT_EQ(LengthUnitInFeet(Metric), 0.3048);
  EXPECT_DOUBLE_EQ(InchInLengthUnits(English), 1.0 / 12);
  EXPECT_EQ(InchInLengthUnits(Metric), 0.0254);
  EXPECT_EQ(Gravity(English), 32.2);
  EXPECT_EQ(Gravity(Metric), 9.81);
  EXPECT_DOUBLE_EQ(MakeDataUnits(Metric, English, TUnitType::Length, 12).Multiplier, 12 / 0.3048);
}

TEST(UnitConversion, InputAndReportSetsByName) {
  TFakeUnitsProject project;
  project.CustomLines = {"UseFor=Input", "RainDepth=  99.00  0  in  inches  12  Length  Input",
                         "UseFor=Reports", "RainDepth=  99.000  0  \"  inches  12  Length  Report",
                         "UseFor=All", "AreaSmall=  999999  0  sf  square-feet  1  Area",
                         "AreaLarge=  9999.000  0  ac  acres  1/43560  Area",
                         "VolSmall=  999999  0  cf  cubic-feet  1  Volume",
                         "VolLarge=  9999.000  0  af  acre-feet  1/43560  Volume",
                         std::string(99, 'L') + "=  9  0  .  .  1  None  Long name"};
  TUnits input(&project, TUnitsUse::Input);
  TUnits report(&project, TUnitsUse::Reports);
  EXPECT_EQ(GetIOUnit(input, report, "*RainDepth").Description(), "Report");
  EXPECT_EQ(GetIOUnit(input, report, "RainDepth").Description(), "Input");
  EXPECT_EQ(GetUnit(report, "RainDepth").Description(), "Report");
  EXPECT_EQ(&GetIOUnit(input, report, ""), &BlankUnit());
  // After the star, only 99 characters of the name count.
  EXPECT_EQ(GetIOUnit(input, report, "*" + std::string(99, 'L') + "XYZ").Description(),
            "Long name");
  EXPECT_EQ(AreaUnit(report, true).Name(), "AreaLarge");
  EXPECT_EQ(AreaUnit(report, false).Name(), "AreaSmall");
  EXPECT_EQ(VolumeUnit(report, true).Name(), "VolLarge");
  EXPECT_EQ(VolumeUnit(report, false).Name(), "VolSmall");
  EXPECT_EQ(AreaUnit(report, true).FormatValue(87120, true), "2.000 ac");
}
