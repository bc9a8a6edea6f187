// IDF data: log-log interpolation of point events, the three equations, 3-point smoothing, the
// keyed layout and both published-table layouts (checked against one another on the same NOAA
// Atlas 14 depths), finding files, and refused files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "CommaLocale.h"
#include "RunoffTestHelpers.h"
#include "TextMutator.h"
#include "project/Futils.h"
#include "project/Project.h"
#include "runoff/IDF.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr double Minute = 60;
constexpr double Hour = 3600;
constexpr double InchPerHour = 1.0 / 12 / 3600;  // internal intensity of an English project: ft/s

// Relative tolerance for values that went through a logarithm and back.
constexpr double Rounding = 1e-12;

class IDFTest : public ::testing::Test {
protected:
  TDataFolderAt Data{RunoffFixtures};
  TProject Project;

  TIDFdata FromLines(const TStringList& lines) { return TIDFdata("Test", lines, Project); }
  double InchesPerHour(const TIDFdata& idf, const std::string& event, double seconds) {
    return idf.Intensity(event, seconds) / InchPerHour;
  }
};

// ---- Keyed layout ----

const TStringList ThreePoints = {"Comment= Three points", "Duration= 5 10 60", "Event= 2-yr",
                                 "Inten= 6 5 2"};

TEST_F(IDFTest, PointsInterpolateInLogLogAndHoldOutsideTheData) {
  const TIDFdata idf = FromLines(ThreePoints);
  EXPECT_EQ(idf.Comment, "Three points");
  EXPECT_DOUBLE_EQ(idf.MinDuration(), 5 * Minute);
  EXPECT_DOUBLE_EQ(idf.MaxDuration(), 60 * Minute);
  // ln i is a straight line in ln t between 10 minutes (5 in/h) and 60 minutes (2 in/h).
  const double at30 = std::exp(std::log(5.0) + std::log(2.0 / 5) * std::log(3.0) / std::log(6.0));
  struct TCase {
    const char* Name;
    double Minutes;
    double Expected;  // in/h
  } cases[] = {
      {"a listed duration", 10, 5},
      {"the first duration", 5, 6},
      {"before the data: held at the first", 1, 6},
      {"after the data: held at the last", 120, 2},
      {"between 10 and 60 minutes", 30, at30},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_NEAR(InchesPerHour(idf, "2-yr", c.Minutes * Minute), c.Expected, c.Expected * Rounding);
  }
  EXPECT_NEAR(at30, 2.851, 0.0005);  // the published figure, to its three decimals
}

TEST_F(IDFTest, AnXValueMultipliesTheFirstIntensityLine) {
  const TIDFdata idf = FromLines({"Duration= 5 10 60", "Event= 2-yr", "Inten= 6 5 2",
                                  "Event= 10-yr", "Inten= 2X", "Event= 25-yr", "Inten= 1.5x"});
  for (double minutes : {5.0, 10.0, 60.0, 30.0}) {
    SCOPED_TRACE(minutes);
    const double base = InchesPerHour(idf, "2-yr", minutes * Minute);
    EXPECT_NEAR(InchesPerHour(idf, "10-yr", minutes * Minute), 2 * base, base * Rounding);
    EXPECT_NEAR(InchesPerHour(idf, "25-yr", minutes * Minute), 1.5 * base, base * Rounding);
  }
}

TEST_F(IDFTest, ADepthIsTheAverageIntensityOverItsDuration) {
  const TIDFdata idf =
      FromLines({"DuratUnits= hours", "Duration= 1 6 24", "Event= 1 in", "Depth= 1 2.4 4.8"});
  EXPECT_NEAR(InchesPerHour(idf, "1 in", Hour), 1, Rounding);
  EXPECT_NEAR(InchesPerHour(idf, "1 in", 6 * Hour), 0.4, Rounding);
  EXPECT_NEAR(InchesPerHour(idf, "1 in", 24 * Hour), 0.2, Rounding);
}

TEST_F(IDFTest, EquationsGiveTheirIntensityInFileUnitsWithinTheDurationRange) {
  // Durations 5 to 120 minutes; equations take u in minutes and give in/h.
  const TIDFdata idf =
      FromLines({"Duration= 5 120", "Event= One", "Coef1= 60 10 1", "Event= Two", "Coef2= 100 5 2",
                 "Event= Three", "Coef3= 5 0 0 0", "Event= Poly", "Coef3= 1 0.5 0.25 0.125"});
  const double lnU = std::log(20.0);
  struct TCase {
    const char* Name;
    const char* Event;
    double Minutes;
    double Expected;  // in/h
  } cases[] = {
      {"type 1: a / (u + b)^c", "One", 20, 60.0 / 30},
      {"type 1 beyond the longest duration uses the longest", "One", 600, 60.0 / 130},
      {"type 1 before the shortest duration uses the shortest", "One", 1, 60.0 / 15},
      {"type 2: a / (u^c + b)", "Two", 20, 100.0 / 405},
      {"type 3 with a alone is a at every duration", "Three", 7, 5},
      {"type 3 at the longest", "Three", 120, 5},
      {"type 3: the polynomial in ln u itself", "Poly", 20,
       1 + 0.5 * lnU + 0.25 * lnU * lnU + 0.125 * lnU * lnU * lnU},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_NEAR(InchesPerHour(idf, c.Event, c.Minutes * Minute), c.Expected, c.Expected * 1e-12);
  }
  EXPECT_EQ(idf.Description(), "4 Events Defined using Type 1 Coefficients");
}

TEST_F(IDFTest, AnEquationWithNoValueInItsRangeIsRefusedNotANaN) {
  // (u - 10)^0.5 has no value below 10 minutes.
  const TRaised raised =
      RaisedBy([&] { FromLines({"Duration= 5 120", "Event= Bad", "Coef1= 60 -10 0.5"}); });
  EXPECT_EQ(raised.Message,
            "Invalid IDF file: Test\rIntensity of Bad must be a number above zero at duration 5 (line 3)");
  EXPECT_EQ(raised.HelpContext, 9585);
}

TEST_F(IDFTest, EventsNamesFactorsAndDescriptions) {
  const TIDFdata idf = FromLines({"Duration= 5 60", "Inten= 3 1", "Event= 10-yr", "Cf= 1.1",
                                  "Inten= 6 2", "Event= 100-Yr", "Cf= 1.25 (Rational)",
                                  "Depth= 1 3", "Event= 25-yr", "Inten= 5 2", "Colour= red"});
  ASSERT_EQ(idf.EventCount(), 4);
  EXPECT_EQ(idf.EventName(0), "");  // before any "Event" line
  EXPECT_EQ(idf.EventName(2), "100-Yr");
  EXPECT_EQ(idf.EventName(4), "");
  EXPECT_EQ(idf.EventName(-1), "");
  EXPECT_EQ(idf.FindEvent("100-YR"), idf.FindEvent("100-yr"));
  EXPECT_EQ(idf.FindEvent("50-yr"), nullptr);
  EXPECT_EQ(idf.EventFactor("10-yr"), 1.1);
  EXPECT_EQ(idf.EventFactor("100-yr"), 1.25);
  EXPECT_EQ(idf.EventFactor("25-yr"), 1);  // a new event resets the factor
  EXPECT_EQ(idf.EventFactor("unknown"), 1);
  EXPECT_EQ(idf.Description(), "4 Events Defined using 2 Intensity Points");
  EXPECT_EQ(FromLines({"Comment= none", "Duration= 5 60"}).Description(), "No Events");

  const TRaised raised = RaisedBy([&] { idf.Intensity("50-yr", 600); });
  EXPECT_EQ(raised.Message, "Invalid IDF file: Test\rUndefined event: 50-yr");
  EXPECT_EQ(raised.HelpContext, 9585);
}

TEST_F(IDFTest, UnitsConvertIntoTheProjectsCalculationSystem) {
  Project.CalcSystem = TUnitsSystem::Metric;
  const TIDFdata idf = FromLines({"DepthUnits= mm", "TimeUnits= min", "DuratUnits= hours",
                                  "Duration= 1 2", "Event= E", "Inten= 1 0.5"});
  // 1 mm per minute in m/s.
  EXPECT_NEAR(idf.Intensity("E", Hour), 0.001 / 60, 1e-12 * 0.001 / 60);
  EXPECT_EQ(idf.DepthUnitName, "mm");
  EXPECT_DOUBLE_EQ(idf.MaxDuration(), 2 * Hour);
}

TEST_F(IDFTest, KeyedFilesAreRefusedWithTheirReason) {
  struct TCase {
    const char* Name;
    TStringList Lines;
    std::string Reason;
  } cases[] = {
      {"durations out of order", {"Comment= c", "Duration= 10 5 60"}, "Durations out of order"},
      {"equal durations", {"Comment= c", "Duration= 5 5"}, "Durations out of order"},
      {"no durations", {"Comment= none", "Event= 2-yr"}, "No duration values found"},
      {"one duration", {"Duration= 5", "Inten= 3"}, "Not enough duration values"},
      {"a zero duration", {"Comment= c", "Duration= 0 5"}, "Invalid duration: 0 (line 2)"},
      {"a negative duration", {"Comment= c", "Duration= -5 5"}, "Invalid duration: -5 (line 2)"},
      {"too few intensities",
       {"Duration= 5 10 60", "Event= 2-yr", "Inten= 3 2"},
       "Number of 2-yr intensity values\rmust match number of duration values (line 3)"},
      {"too few depths",
       {"Duration= 5 10 60", "Event= 2-yr", "Depth= 1"},
       "Number of 2-yr depth values\rmust match number of duration values (line 3)"},
      {"a zero intensity",
       {"Duration= 5 10", "Inten= 3 0"},
       "Intensity must be greater than zero (line 2)"},
      {"a negative depth",
       {"Duration= 5 10", "Depth= -1 2"},
       "Depth must be greater than zero (line 2)"},
      {"a multiple with nothing to multiply",
       {"Duration= 5 10", "Inten= 2X"},
       "No intensity values to multiply (line 2)"},
      {"a zero multiple",
       {"Duration= 5 10", "Inten= 3 2", "Inten= 0X"},
       "Intensity must be greater than zero (line 3)"},
      {"a bad number",
       {"Duration= 5 10", "Inten= 3 two"},
       "'two' is not a valid floating point value (line 2)"},
      {"a missing coefficient",
       {"Duration= 5 10", "Coef1= 3 2"},
       "'' is not a valid floating point value (line 2)"},
      {"an equation below zero at the shortest duration",
       {"Duration= 5 60", "Event= E", "Coef1= -3 2 1"},
       "Intensity of E must be a number above zero at duration 5 (line 3)"},
      {"a cubic in ln u that dips below zero between its ends",
       // (ln u - 2.85)^2 - 0.5: about 1.04 at 5 and 60 minutes, -0.5 at e^2.85 = 17.29
       {"Duration= 5 60", "Event= E", "Coef3= 7.6225 -5.7 1 0"},
       "Intensity of E must be a number above zero at duration 17.29 (line 3)"},
      {"a base u + b passing through zero inside the range",
       {"Duration= 5 10", "Event= E", "Coef1= 1 -7 2"},
       "Intensity of E must be a number above zero at duration 7 (line 3)"},
      {"a denominator of zero at the longest duration",
       {"Duration= 5 10", "Event= E", "Coef2= -1 -10 1"},
       "Intensity of E must be a number above zero at duration 10 (line 3)"},
      {"a time unit for depths",
       {"DepthUnits= hours", "Duration= 5 10"},
       "Invalid units: hours (line 1)"},
      {"an unknown unit",
       {"DuratUnits= fortnights", "Duration= 5 10"},
       "Unknown data units: fortnights (line 1)"},
      {"a single line", {"Duration= 5 10"}, "Empty file"},
      {"a binary first line", {"\x89PNG", "Duration= 5 10"}, "Invalid character(s) in file"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TRaised raised = RaisedBy([&] { FromLines(c.Lines); });
    EXPECT_EQ(raised.Message, "Invalid IDF file: Test\r" + c.Reason);
    EXPECT_EQ(raised.HelpContext, 9585);
  }
}

TEST_F(IDFTest, MultiplesCannotMakeAFileAllocateWithoutBound) {
  // Each "2X" line copies every duration's value: 101 of them over 1,000 durations pass the
  // budget of 100,000 values.
  std::string durations = "Duration=";
  for (int i = 1; i <= 1'000; ++i) durations += " " + std::to_string(i);
  TStringList lines = {durations, "Inten= 2X"};
  lines[1] = "Inten=" + durations.substr(9);
  for (int i = 0; i < 100; ++i) lines.push_back("Inten= 2X");
  EXPECT_THAT(RaisedBy([&] { FromLines(lines); }).Message,
              HasSubstr("Too many values (more than 100000)"));
  lines[0] += " 1001";
  EXPECT_THAT(RaisedBy([&] { FromLines(lines); }).Message,
              HasSubstr("Too many durations (more than 1000)"));
}

// ---- 3-point smoothing ----

class IDFSmoothingTest : public IDFTest {
protected:
  // A curved event: ln i is not a straight line in ln t between the anchors.
  const TIDFdata Idf = FromLines({"DuratUnits= hours", "Duration= 1/12 1 3 6 12 24 48", "Event= E",
                                  "Inten= 8 3 1.6 1 0.7 0.45 0.3"});

  double Raw(double hours) { return Idf.Intensity("E", hours * Hour); }
  double Smoothed(double hours, double stormHours) {
    return Idf.SmoothedIntensity("E", 1, hours * Hour, stormHours * Hour);
  }
  // The straight log-log line through the event at two anchors, at t.
  double Between(double t, double t0, double t1) {
    const double share = std::log(t / t0) / std::log(t1 / t0);
    return std::exp(std::log(Raw(t0)) + share * std::log(Raw(t1) / Raw(t0)));
  }
};

TEST_F(IDFSmoothingTest, AnchorsFollowTheStormDuration) {
  struct TCase {
    const char* Name;
    double StormHours, AtHours, Expected;
  } cases[] = {
      {"6 h storm: 5 min, 1 h and 6 h; between 1 h and 6 h", 6, 3, Between(3, 1, 6)},
      {"6 h storm: held at 6 h beyond it", 6, 12, Raw(6)},
      {"6 h storm: between 5 min and 1 h", 6, 0.5, Between(0.5, 1.0 / 12, 1)},
      {"48 h storm: 5 min, 1 h, 24 h and 48 h", 48, 36, Between(36, 24, 48)},
      {"48 h storm: between 1 h and 24 h", 48, 12, Between(12, 1, 24)},
      {"no storm duration: 5 min, 1 h and 24 h", 0, 12, Between(12, 1, 24)},
      {"1 h storm: 5 min and 1 h only", 1, 12, Raw(1)},
      {"30 min storm replaces the hour", 0.5, 0.25, Between(0.25, 1.0 / 12, 0.5)},
      {"at an anchor the event itself", 6, 1, Raw(1)},
      {"before the first anchor held there", 6, 1.0 / 60, Raw(1.0 / 12)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_NEAR(Smoothed(c.AtHours, c.StormHours), c.Expected, c.Expected * 1e-12);
  }
  EXPECT_EQ(Idf.SmoothedIntensity("E", 0, 3 * Hour, 6 * Hour), Raw(3));
  // Smoothing bends the curve: at 3 h the raw and smoothed values differ.
  EXPECT_GT(std::abs(Smoothed(3, 6) - Raw(3)), 0.01 * Raw(3));
}

TEST_F(IDFSmoothingTest, AStormNoLongerThanTheFirstAnchorStillGivesAnIntensity) {
  // Anchors 5 minutes and 5 minutes once had a zero-length segment.
  for (double stormMinutes : {5.0, 3.0}) {
    SCOPED_TRACE(stormMinutes);
    const double value = Idf.SmoothedIntensity("E", 1, 4 * Minute, stormMinutes * Minute);
    EXPECT_TRUE(std::isfinite(value));
    EXPECT_GT(value, 0);
  }
}

TEST_F(IDFSmoothingTest, UnknownSmoothingAndEvents) {
  TRaised raised = RaisedBy([&] { Idf.SmoothedIntensity("E", 2, Hour, 6 * Hour); });
  EXPECT_EQ(raised.Message, "Internal error: Undefined IDF smoothing: 2");
  EXPECT_EQ(raised.HelpContext, 9900);
  raised = RaisedBy([&] { Idf.SmoothedIntensity("F", 1, Hour, 6 * Hour); });
  EXPECT_EQ(raised.Message, "Invalid IDF file: Test\rUndefined event: F");
}

// ---- Published tables: the same NOAA Atlas 14 depths for Ann Arbor in all three layouts ----

TEST_F(IDFTest, TheThreeLayoutsOfOneTableGiveTheSameIntensities) {
  TDataFolderAt shipped{ProgramData};
  const TIDFdata keyed("Ann Arbor MI", Project);
  Project.Path = RunoffFixtures + "IDF/";
  const TIDFdata noaa("AnnArborNoaa", Project);
  const TIDFdata points("AnnArborPoints", Project);
  for (const TIDFdata* idf : {&keyed, &noaa, &points}) {
    SCOPED_TRACE(idf->FileName);
    ASSERT_EQ(idf->EventCount(), 10);
    EXPECT_EQ(idf->Durations.size(), 11u);
    // Durations are kept as logarithms: back in seconds they agree to rounding.
    EXPECT_NEAR(idf->MinDuration(), 5 * Minute, 5 * Minute * Rounding);
    EXPECT_NEAR(idf->MaxDuration(), 48 * Hour, 48 * Hour * Rounding);
    EXPECT_EQ(idf->Description(), "10 Events Defined using 11 Intensity Points");
    EXPECT_EQ(idf->DepthUnitName, "inches");
    // Atlas 14: 10-year 60-minute depth 1.70 in, 24-hour 3.25 in; 100-year 5-minute 0.845 in.
    const std::string tenYear = idf->EventName(3);
    const std::string hundredYear = idf->EventName(6);
    EXPECT_NEAR(InchesPerHour(*idf, tenYear, Hour), 1.70, 1.7 * Rounding);
    EXPECT_NEAR(InchesPerHour(*idf, tenYear, 24 * Hour), 3.25 / 24, Rounding);
    EXPECT_NEAR(InchesPerHour(*idf, hundredYear, 5 * Minute), 0.845 * 12, 10.14 * Rounding);
    for (double minutes : {7.0, 45.0, 200.0, 2000.0}) {
      for (int e = 0; e < 10; ++e) {
        const double expected = keyed.Intensity(keyed.EventName(e), minutes * Minute);
        EXPECT_NEAR(idf->Intensity(idf->EventName(e), minutes * Minute), expected,
                    expected * Rounding);
      }
    }
  }
  EXPECT_EQ(keyed.EventName(3), "10-yr");
  EXPECT_EQ(noaa.EventName(3), "10-yr");  // "years" reads "yr"
  EXPECT_EQ(points.EventName(3), "10-years");
  EXPECT_EQ(noaa.Comment, "NOAA, Ann Arbor, Michigan, USA, 42.2403 Degree, -83.7486 Degree");
  EXPECT_EQ(points.Comment, "AnnArbor 42.2403 -83.7486 876 ft Michigan Ann Arbor");
  EXPECT_FALSE(noaa.Smoothed);
  EXPECT_TRUE(points.Smoothed);
  EXPECT_FALSE(keyed.Smoothed);
}

TEST_F(IDFTest, AQuotedPointEstimatesLineIsNotThatLayout) {
  // The layout test is made before quotes are stripped.
  const TRaised raised = RaisedBy([&] {
    FromLines({"\"X (inches)\"", "\"POINT ESTIMATES\"", "", "", "", "", "", "", "",
               "\"Freq (years), 5-min, 60-min\"", "\"2, 0.3, 1.1\""});
  });
  EXPECT_EQ(raised.Message, "Invalid IDF file: Test\rNo duration values found");
}

TEST_F(IDFTest, TablesAreRefusedWithTheirReason) {
  const TStringList pointsHead = {"Site (inches)", "POINT ESTIMATES", "", "", "", "", "", "", ""};
  const TStringList noaaHead = {"Estimates (inches)", "NOAA Atlas 14", "", "", "", "", "", ""};
  const auto with = [](TStringList lines, const TStringList& more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
  };
  struct TCase {
    const char* Name;
    TStringList Lines;
    std::string Reason;
  } cases[] = {
      {"no Freq heading", with(pointsHead, {"Year, 5-min"}), "Freq heading not found"},
      {"a duration without a dash", with(pointsHead, {"Freq (years), 5min, 60-min"}),
       "Invalid duration: 5min (line 10)"},
      {"a zero duration", with(pointsHead, {"Freq (years), 0-min, 60-min"}),
       "Invalid duration: 0-min (line 10)"},
      {"a duration without its unit", with(pointsHead, {"Freq (years), 5-, 60-min"}),
       "Missing duration units: 5- (line 10)"},
      {"too few depths in a row", with(pointsHead, {"Freq (years), 5-min, 60-min", "2, 0.3"}),
       "Number of 2-years depth values cannot\rbe less than number of duration values (line 11)"},
      {"durations out of order", with(pointsHead, {"Freq (years), 60-min, 5-min", "2, 0.3, 1.1"}),
       "Durations out of order"},
      {"no ARI heading", with(noaaHead, {"by duration, 1, 2"}), "ARI heading not found"},
      {"no events", with(noaaHead, {"by duration for ARI (years):"}), "No events present (line 9)"},
      {"a short duration row",
       with(noaaHead, {"by duration for ARI (years):, 1, 2", "5-min:, 0.3"}),
       "Not enough depth values (line 10)"},
      {"a depth that is no number",
       with(noaaHead, {"by duration for ARI (years):, 1, 2", "5-min:, 0.3, n/a", "60-min:, 1, 2"}),
       "'n/a' is not a valid floating point value (line 10)"},
      {"one duration row",
       with(noaaHead, {"by duration for ARI (years):, 1, 2", "5-min:, 0.3, 0.4"}),
       "Not enough duration values"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TRaised raised = RaisedBy([&] { FromLines(c.Lines); });
    EXPECT_EQ(raised.Message, "Invalid IDF file: Test\r" + c.Reason);
    EXPECT_EQ(raised.HelpContext, 9585);
  }
}

// The unit of the recurrence intervals: in brackets (blanks inside them are no part of it), or
// without them the heading's last word.
TEST_F(IDFTest, NoaaHeadingsNameTheEventsByTheirIntervalUnit) {
  const char* const headings[] = {"by duration for ARI:, 2, 10 years", "by duration for ARI (years ):, 2 , 10"};
  for (const char* heading : headings) {
    SCOPED_TRACE(heading);
    const TIDFdata idf = FromLines({"Estimates (millimeters)", "NOAA", "", "", "", "", "", "", heading,
                                    "5-min:, 10, 20", "60-min:, 30, 60"});
    ASSERT_EQ(idf.EventCount(), 2);
    EXPECT_EQ(idf.EventName(0), "2-yr");
    EXPECT_EQ(idf.EventName(1), "10-yr");
    EXPECT_EQ(idf.DepthUnitName, "millimeters");
    EXPECT_NEAR(idf.Intensity("10-yr", Hour), 0.06 / 0.3048 / Hour, Rounding);
  }
}

// ---- Finding files ----

TEST_F(IDFTest, FilesAreFoundInTheProjectFolderFirst) {
  EXPECT_EQ(TIDFdata("Dup", Project).Comment, "Library copy");  // a project never saved
  Project.Path = RunoffFixtures + "project/";
  EXPECT_EQ(TIDFdata("Dup", Project).Comment, "Project copy");
  EXPECT_EQ(TIDFdata("dup", Project).Comment, "Project copy");  // names without regard to case

  TRaised raised = RaisedBy([&] { TIDFdata("", Project); });
  EXPECT_EQ(raised.Message, "IDF file not specified - Enter intensity directly");
  EXPECT_EQ(raised.HelpContext, 9595);
  raised = RaisedBy([&] { TIDFdata("Nowhere", Project); });
  EXPECT_THAT(raised.Message, StartsWith("Unable to open IDF file: Nowhere\r"));
  EXPECT_EQ(raised.HelpContext, 9600);
}

TEST_F(IDFTest, AByteOrderMarkAndACommaLocaleChangeNothing) {
  TCommaLocale comma;
  TStringList lines = ThreePoints;
  lines[0] = "\xEF\xBB\xBF" + lines[0];
  const TIDFdata idf = FromLines(SplitTextLines(JoinLinesCRLF(lines)));
  EXPECT_EQ(idf.Comment, "Three points");
  EXPECT_NEAR(InchesPerHour(idf, "2-yr", 10 * Minute), 5, 5 * Rounding);
}

// ---- Damaged files ----

TEST_F(IDFTest, DamagedFilesReadOrRaiseAndGiveFiniteIntensities) {
  const std::vector<std::string> files = {ProgramData + "IDF/Ann Arbor MI.pxi",
                                          RunoffFixtures + "IDF/AnnArborNoaa.pxi",
                                          RunoffFixtures + "IDF/AnnArborPoints.pxi"};
  uint32_t loopSeed = 1701;
  for (const std::string& file : files) {
    ForEachMutatedText(ReadFileToString(file), file, loopSeed++, 100, [&](const std::string& text) {
      std::unique_ptr<TIDFdata> idf;
      ExpectReturnsOrRaisesException(
          [&] { idf = std::make_unique<TIDFdata>("Damaged", SplitTextLines(text), Project); });
      if (!idf) return;
      for (int e = 0; e < idf->EventCount(); ++e)
        for (double seconds : {0.0, 60.0, 3600.0, 1e6})
          for (int smoothing : {0, 1})
            ExpectReturnsOrRaisesException([&] {
              const double value =
                  idf->SmoothedIntensity(idf->EventName(e), smoothing, seconds, 6 * Hour);
              EXPECT_TRUE(std::isfinite(value)) << value;
            });
    });
  }
}

}  // namespace
