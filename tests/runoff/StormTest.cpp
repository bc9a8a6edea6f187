// Rainfall distribution files: the NRCS 24-hour distributions against the agency's table, every
// curve kind on a small fixture, duration modes, back-to-back storms, and refused files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CommaLocale.h"
#include "RunoffTestHelpers.h"
#include "project/Project.h"
#include "runoff/Storm.h"
#include "runoff/StormCurve.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Storm times here are seconds, so 24 * Hour is the 86400 that the header-duration test writes
// out.
constexpr double Hour = 3600;
constexpr double Inch = 1.0 / 12;  // internal length of an English project: feet

// Members are built in declaration order, so the data folder already points at the fixtures when
// Project is constructed, and it stays there until after Project is destroyed. Keep Data first.
class StormTest : public ::testing::Test {
protected:
  TDataFolderAt Data{RunoffFixtures};
  TProject Project;

  // Builds a storm from lines in memory instead of a file. The name "Test" is what refusal
  // messages quote, so the expected texts of the refused files depend on it. Settings of Project
  // that a test wants to count are put in place before the call.
  TStorm FromLines(const TStringList& lines) { return TStorm("Test", lines, Project); }
};

// ---- The NRCS 24-hour distributions shipped in the data folder ----

class NrcsStormTest : public StormTest {
protected:
  // With smoothing off the curve runs in straight lines between its points, so a time that falls
  // on a table point returns the table's own value. The base class is complete by then, so Project
  // can be changed here.
  NrcsStormTest() { Project.RainSmoothing = TSmoothing::Off; }
  // Built after the base class's Data, so the shipped folder takes over from the fixtures;
  // destroyed before it, so the two scopes end in reverse order.
  TDataFolderAt ShippedData{ProgramData};
};

// Follows one shipped curve from file to depth. The file gives the shape and the 24 h span, the
// event gives the depth, and CumulativeDepth is the mass fraction times that depth.
TEST_F(NrcsStormTest, TypeIIMatchesTheAgencyTable) {
  TStorm storm("Type II 24-hr", Project);
  // 3 inches is 0.25 ft, the internal length. The curve has no depth of its own, so without this
  // line the cumulative depths below would have nothing to scale.
  storm.Depth = 3 * Inch;  // the event's depth
  EXPECT_DOUBLE_EQ(storm.CurveDuration(), 24 * Hour);
  EXPECT_EQ(storm.CurveDescription(), "241 Point Mass Curve");
  EXPECT_EQ(storm.CurveDepth(), 0);  // the depth comes from the event
  // NRCS Type II table: 0.663 at 12.0 h, 0.147 at 9 h, 0.8535 at 15 h; straight lines keep the
  // table's points exactly (to rounding).
  EXPECT_NEAR(storm.MassFractionAt(12 * Hour), 0.663, 1e-12);
  EXPECT_NEAR(storm.MassFractionAt(9 * Hour), 0.147, 1e-12);
  EXPECT_NEAR(storm.MassFractionAt(15 * Hour), 0.8535, 1e-12);
  EXPECT_NEAR(storm.CumulativeDepth(24 * Hour), 3 * Inch, 1e-12);
  // Past the end of the storm the total holds: 30 h returns the same 3 inches as 24 h.
  EXPECT_NEAR(storm.CumulativeDepth(30 * Hour), 3 * Inch, 1e-12);
  // Before the start nothing has fallen. The comparison is exact because the result is a plain
  // zero, not a computed one.
  EXPECT_EQ(storm.CumulativeDepth(-1), 0);
  // NaN compares false with everything, so a simple "before the start" test would let it through
  // to the interpolation. The rule is that it counts as no rain.
  EXPECT_EQ(storm.CumulativeDepth(std::numeric_limits<double>::quiet_NaN()), 0);
}

// Checks the shape rules of a mass curve for the four shipped types, both as straight lines and
// smoothed: 0 at the start, 1 at the end and no fall between. Smoothing rebuilds the curve from
// intensities, so its end value has to be normalised to 1 again.
TEST_F(NrcsStormTest, EveryTypeRisesFromZeroToOneOverADay) {
  for (TSmoothing smoothing : {TSmoothing::Off, TSmoothing::On}) {
    // Set before the storm is built in the inner loop, and it replaces the Off that the fixture's
    // constructor chose.
    Project.RainSmoothing = smoothing;
    for (const char* name : {"Type I 24-hr", "Type IA 24-hr", "Type II 24-hr", "Type III 24-hr"}) {
      SCOPED_TRACE(std::string(name) + (smoothing == TSmoothing::On ? " smoothed" : ""));
      TStorm storm(name, Project);
      EXPECT_EQ(storm.CurveDescription(), "241 Point Mass Curve");
      EXPECT_DOUBLE_EQ(storm.CurveDuration(), 24 * Hour);
      EXPECT_EQ(storm.MassFractionAt(0), 0);
      EXPECT_NEAR(storm.MassFractionAt(24 * Hour), 1, 1e-12);
      double previous = 0;
      // 360 s is a 240th of a day, the spacing of 241 even points. The steps are whole numbers
      // that a double holds exactly, so the loop does reach 86400 and includes the end point.
      for (double t = 0; t <= 24 * Hour; t += 360) {
        const double fraction = storm.MassFractionAt(t);
        // The small allowance lets a flat stretch differ by rounding without counting as a fall.
        EXPECT_GE(fraction, previous - 1e-12) << "at " << t << " s";
        previous = fraction;
      }
    }
  }
}

// ---- Each curve kind ----

struct TKindCase {
  // Name handed to SelectCurve, which has to match a curve of the fixture file.
  const char* Curve;
  const char* Description;
  // Zero where the curve reports no duration of its own; the test then supplies a working
  // duration.
  double Duration;  // s
  // Zero where the curve gives only a shape, so that the depth has to come from the event.
  double Depth;     // internal length
  double X[2];      // fractions of the curve's time span
  // Share of the total rainfall fallen at the matching entry of X, not a depth.
  double Expected[2];
};

// Runs the curve kinds through one storm object. Each case selects a curve, checks what the file
// said about it, then stretches it to a common 24 h so that the fractions in X can be turned into
// times.
TEST_F(StormTest, EveryCurveKindOnTheFixture) {
  TStorm storm("Kinds", Project);  // the file turns smoothing off
  // Chicago storm a = 10, b = 0.25, c = 0.8 over 2 h, peak at 1 h: S = 2 x 1 / (2 x 1 + b)^c,
  // depth a S inches; a quarter of the way in the rain still to come before the peak is
  // 0.5 / (1 + b)^c of S.
  const double total = 2 / std::pow(2.25, 0.8);
  // Half of the rain falls before a peak at mid-storm. What is still to come before it is 0.5 /
  // 1.195 = 0.418, or 0.400 of S, which leaves about 0.0999 fallen after a quarter of the time.
  const double chicagoQuarter = 0.5 - 0.5 / std::pow(1.25, 0.8) / total;
  // The fractions can be checked by hand. For "Incr", 1/6 is halfway through the first of three
  // equal steps: 0.125 of 4 inches is 0.5 inch, so that step holds 1 inch. At 5/6, halfway through
  // the last step, 3 inches have fallen, so the last step holds 2.
  const TKindCase cases[] = {
      {"Inten", "3 Point Intensity Curve", 0, 0, {0.25, 0.75}, {0.125, 0.875}},
      {"Depth", "3 Point Mass Curve", 0, 0, {0.25, 0.5}, {0.25, 0.5}},
      {"Incr", "3 Point Incremental Depth Curve", 0, 4 * Inch, {1.0 / 6, 5.0 / 6}, {0.125, 0.75}},
      {"TimeIncr",
       "3 Point Incremental Depth Curve",
       3 * Hour,
       2 * Inch,
       {1.0 / 3, 2.0 / 3},
       {0.5, 0.75}},
      {"TimeDepth",
       "3 Point Mass Curve",
       6 * Hour,
       3 * Inch,
       {1.0 / 3, 2.0 / 3},
       {2.0 / 3, 2.5 / 3}},
      {"Coef", "2 Polynomial Coefficients", 2 * Hour, 0, {0.25, 0.75}, {0.125, 0.875}},
      {"Coef1",
       "IDF-type Coefficients (\"Chicago\" storm)",
       2 * Hour,
       10 * total * Inch,
       {0.25, 0.5},
       {chicagoQuarter, 0.5}},
  };
  // An assertion that ends the test, because with a curve missing the selections below would raise
  // instead of reporting a clear count.
  ASSERT_EQ(storm.CurveCount(), 7);
  EXPECT_EQ(storm.CommentText(), "Every curve kind");
  for (const TKindCase& c : cases) {
    SCOPED_TRACE(c.Curve);
    storm.SelectCurve(c.Curve);
    EXPECT_EQ(storm.CurveDescription(), c.Description);
    EXPECT_NEAR(storm.CurveDuration(), c.Duration, 1e-9);
    EXPECT_NEAR(storm.CurveDepth(), c.Depth, 1e-12);
    // Set after the curve is selected and its own duration checked. In Scale mode a time is read
    // as its share of this value, so X = 0.25 is asked for at 6 h whatever span the curve has.
    storm.Duration = 24 * Hour;  // any working duration: fractions scale with it
    storm.SetDurationMode(TDurationMode::Scale);
    for (int i = 0; i < 2; ++i)
      EXPECT_NEAR(storm.MassFractionAt(c.X[i] * storm.Duration), c.Expected[i], 1e-12);
    EXPECT_EQ(storm.MassFractionAt(0), 0);
    EXPECT_NEAR(storm.MassFractionAt(storm.Duration), 1, 1e-12);
    // Beyond the end the fraction is exactly 1, without the rounding allowance of the line before.
    EXPECT_EQ(storm.MassFractionAt(2 * storm.Duration), 1);
  }
}

// The mass points 0, 0.5, 1 have slope 1 in both halves, but smoothing lets the intensity climb
// from 0. The area below it is 0.25 + 0.5 = 0.75, which is the divisor. At a quarter of the time
// this gives 0.0833 where straight lines would give 0.25.
TEST_F(StormTest, SmoothingTurnsMassPointsIntoLinearIntensities) {
  // Intensities 0, 1, 1 at x = 0, 0.5, 1: x^2 / 0.75 up to 0.5, then (x - 0.25) / 0.75.
  TStorm storm = FromLines({"duration=1", "depth=0 0.5 1"});
  // Default mode makes the curve's own 1 h the working duration, so the times below are also the
  // fractions x.
  storm.SetDurationMode(TDurationMode::Default);
  EXPECT_NEAR(storm.MassFractionAt(0.25 * Hour), 0.0625 / 0.75, 1e-12);
  EXPECT_NEAR(storm.MassFractionAt(0.75 * Hour), 0.5 / 0.75, 1e-12);
}

// Off and On in the project win over the file's "smoothing" key; Auto leaves the choice to the
// file. The two possible results, 0.25 for straight lines and 0.0833 smoothed, are far enough
// apart to show which one was used.
TEST_F(StormTest, ProjectSmoothingSettingOverridesTheFile) {
  struct {
    TSmoothing Setting;
    const char* FileValue;
    double Expected;  // at x = 0.25 of "depth=0 0.5 1"
  } cases[] = {
      {TSmoothing::Off, "True", 0.25},
      {TSmoothing::On, "False", 0.0625 / 0.75},
      {TSmoothing::Auto, "False", 0.25},
      {TSmoothing::Auto, "True", 0.0625 / 0.75},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(SmoothingToStr(c.Setting)) + " / " + c.FileValue);
    Project.RainSmoothing = c.Setting;
    TStorm storm =
        FromLines({"duration=4", std::string("smoothing=") + c.FileValue, "depth=0 0.5 1"});
    // 1 h of the 4 h duration is x = 0.25.
    EXPECT_NEAR(storm.MassFractionAt(1 * Hour), c.Expected, 1e-12);
  }
}

// Keys before the first "curve=" line are defaults for the curves that follow. The 6 h of B stays
// with B: C starts again from the header's 24 h and does not inherit from the curve before it.
TEST_F(StormTest, HeaderDurationReachesEveryCurveWithoutItsOwn) {
  TStorm storm = FromLines({"timeunits=hours", "duration=24", "curve=A", "depth=0 1", "curve=B",
                            "duration=6", "depth=0 1", "curve=C", "depth=0 1"});
  EXPECT_DOUBLE_EQ(storm.CurveDuration(0), 86400);
  EXPECT_DOUBLE_EQ(storm.CurveDuration(1), 6 * Hour);
  EXPECT_DOUBLE_EQ(storm.CurveDuration(2), 86400);
  EXPECT_EQ(storm.CurveName(1), "B");
}

// Units convert on reading: 25.4 mm is 1 inch, or 1/12 ft, and 90 min is 5400 s. The header's
// "Name" has no effect, and "hidden" shows up only as a suffix of the comment text.
TEST_F(StormTest, UnitsStormDepthAndHeaderKeys) {
  TStorm storm = FromLines({"// generated", "comment=Metric storm", "hidden=True", "depthunits=mm",
                            "timeunits=min", "duration=90", "Name=ignored", "curve=Only",
                            "stormdepth=25.4", "depth=0 1"});
  EXPECT_EQ(storm.CommentText(), "Metric storm [Hidden]");
  EXPECT_NEAR(storm.CurveDepth(), 1 * Inch, 1e-12);
  EXPECT_NEAR(storm.CurveDuration(), 90 * 60, 1e-9);
  // A curve that states its depth also hands it to the storm as the working depth, so no event
  // depth is needed here.
  EXPECT_NEAR(storm.Depth, 1 * Inch, 1e-12);
  // A new storm counts as one event; zero would be refused on evaluation.
  EXPECT_EQ(storm.BackToBack, 1);
}

// Data without a section still makes a curve, with an empty name. Selecting by the empty name must
// find it instead of raising the undefined-curve error.
TEST_F(StormTest, FileWithoutCurveLinesIsOneUnnamedCurve) {
  TStorm storm = FromLines({"comment=plain", "duration=2", "depth=0 1"});
  EXPECT_EQ(storm.CurveCount(), 1);
  EXPECT_EQ(storm.CurveName(), "");
  storm.SelectCurve("");  // an event that names no curve
  EXPECT_EQ(storm.CurveIndex(), 0);
}

// The name is matched without regard to case, but CurveName returns the file's spelling, not the
// caller's.
TEST_F(StormTest, SelectCurveIgnoresCaseAndRefusesUnknownNames) {
  TStorm storm("Kinds", Project);
  storm.SelectCurve("tImEdEpTh");
  EXPECT_EQ(storm.CurveName(), "TimeDepth");
  const TRaised raised = RaisedBy([&] { storm.SelectCurve("Nope"); });
  EXPECT_EQ(raised.Message, "Undefined rainfall curve: Nope");
  EXPECT_EQ(raised.HelpContext, 9600);
}

// Without PeakTime the peak sits at mid-duration. The bound is strict: a peak at 2 h in a 2 h
// storm is refused, since no time would be left for the falling limb.
TEST_F(StormTest, ChicagoPeakTimeMustFallInsideTheDuration) {
  TStorm storm = FromLines({"duration=2", "coef1=10 0.25 0.8"});
  EXPECT_NEAR(storm.MassFractionAt(1 * Hour), 0.5, 1e-12);  // peak halfway, symmetric storm
  TStorm late = FromLines({"duration=2", "PeakTime=1.5", "coef1=10 0.25 0.8"});
  EXPECT_LT(late.MassFractionAt(1 * Hour), 0.5);  // more of the rain is still to come
  const TRaised raised = RaisedBy([&] {
    FromLines({"duration=2", "PeakTime=2", "coef1=10 0.25 0.8"});
  });
  EXPECT_THAT(raised.Message, HasSubstr("PeakTime must be < Duration"));
}

// ---- Working duration, trimming and back-to-back storms ----

class NrcsTypeIITest : public NrcsStormTest {
protected:
  // Built after the NrcsStormTest constructor has run, so the file comes from the shipped folder
  // and smoothing is already off.
  TStorm Storm{"Type II 24-hr", Project};
};

// At a 12 h working duration the clock runs twice as fast, so 6 h reads the curve at 6 x 24 / 12 =
// 12 h. Returning to Default also overwrites Duration with the curve's own 24 h.
TEST_F(NrcsTypeIITest, ScaleStretchesAndDefaultRestores) {
  Storm.Duration = 12 * Hour;
  Storm.SetDurationMode(TDurationMode::Scale);
  EXPECT_NEAR(Storm.MassFractionAt(6 * Hour), 0.663, 1e-12);  // the curve's 12 h point
  Storm.SetDurationMode(TDurationMode::Default);
  EXPECT_DOUBLE_EQ(Storm.Duration, 24 * Hour);
  EXPECT_NEAR(Storm.MassFractionAt(12 * Hour), 0.663, 1e-12);
}

// Trimming centres the kept window: (24 - 6) / 2 = 9 h is cut from each end. Storm time 3 h is
// therefore table time 12 h, and its fraction is 0.516 / 0.7065, about 0.730.
TEST_F(NrcsTypeIITest, TrimKeepsTheMiddlePart) {
  Storm.Duration = 6 * Hour;
  Storm.SetDurationMode(TDurationMode::Trim);
  // Kept: 9 h to 15 h of the table (0.147 to 0.8535), re-scaled to run from 0 to 1.
  EXPECT_EQ(Storm.MassFractionAt(0), 0);
  EXPECT_NEAR(Storm.MassFractionAt(3 * Hour), (0.663 - 0.147) / (0.8535 - 0.147), 1e-12);
  EXPECT_NEAR(Storm.MassFractionAt(6 * Hour), 1, 1e-12);
  EXPECT_EQ(Storm.MassFractionAt(7 * Hour), 1);
  // Asking again after a new working duration rebuilds the kept part.
  Storm.Duration = 24 * Hour;
  EXPECT_NEAR(Storm.MassFractionAt(12 * Hour), 0.663, 1e-12);  // the whole curve untrimmed
  // The assignment itself raises nothing. The length is checked when the storm is next evaluated,
  // so the refusal has to be looked for around MassFractionAt.
  Storm.Duration = 25 * Hour;
  const TRaised raised = RaisedBy([&] { Storm.MassFractionAt(1); });
  EXPECT_EQ(raised.Message, "Trimmed storm cannot be longer than default");
  EXPECT_EQ(raised.HelpContext, 9575);
}

// Whole storms already over count in full and the current one by its curve: 30 h is one storm plus
// 6 h of the next. At 80 h the three storms, 72 h long, are over and the total stays at 6 inches.
TEST_F(NrcsTypeIITest, BackToBackStormsFollowEachOther) {
  Storm.Depth = 2 * Inch;
  Storm.BackToBack = 3;
  EXPECT_NEAR(Storm.CumulativeDepth(30 * Hour), (1 + 0.08) * 2 * Inch, 1e-12);  // 6 h: 0.080
  EXPECT_NEAR(Storm.CumulativeDepth(48 * Hour), 2 * 2 * Inch, 1e-12);
  EXPECT_NEAR(Storm.CumulativeDepth(80 * Hour), 3 * 2 * Inch, 1e-12);
  // A count far beyond the time asked about costs nothing and stays exact.
  Storm.BackToBack = std::numeric_limits<int32_t>::max();
  // 240 h is exactly ten storms of 24 h, which is far below the count, so the count sets no limit
  // here.
  EXPECT_NEAR(Storm.CumulativeDepth(240 * Hour), 10 * 2 * Inch, 1e-12);
}

// Each case spoils one value and keeps the other valid, so the message can have only one cause. A
// negative duration gives the same error as zero.
TEST_F(NrcsTypeIITest, EvaluationErrors) {
  struct {
    const char* Name;
    double Duration;
    int32_t BackToBack;
    const char* Message;
    int HelpContext;
  } cases[] = {
      {"no storms", 24 * Hour, 0, "Back-to-Back storms = zero", 9580},
      {"zero duration", 0, 1, "Storm duration is zero", 9570},
      {"negative duration", -1, 2, "Storm duration is zero", 9570},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Both fields are set on each pass because the cases share one storm and would otherwise
    // inherit the previous case's value.
    Storm.Duration = c.Duration;
    Storm.BackToBack = c.BackToBack;
    const TRaised raised = RaisedBy([&] { Storm.CumulativeDepth(3600); });
    EXPECT_EQ(raised.Message, c.Message);
    EXPECT_EQ(raised.HelpContext, c.HelpContext);
  }
}

// The five points lie 6 h apart, and a 12 h trim keeps 6 h to 18 h, where the mass is 0.5 at both
// ends. Re-scaling would divide by 0.5 - 0.5 = 0, hence the refusal.
TEST_F(StormTest, TrimOfADryMiddlePartIsRefused) {
  // Straight lines through 0, 0.5, 0.5, 0.5, 1: no rain from 6 h to 18 h.
  Project.RainSmoothing = TSmoothing::Off;
  TStorm storm = FromLines({"duration=24", "depth=0 0.5 0.5 0.5 1"});
  storm.Duration = 12 * Hour;
  storm.SetDurationMode(TDurationMode::Trim);
  const TRaised raised = RaisedBy([&] { storm.MassFractionAt(6 * Hour); });
  EXPECT_EQ(raised.Message, "Trimmed storm holds no rainfall");
  EXPECT_EQ(raised.HelpContext, 9575);
}

// ---- Finding files ----

TEST_F(StormTest, ProjectFolderComesBeforeTheRainfallFolder) {
  EXPECT_EQ(TStorm("Dup", Project).Comment, "library copy");
  // Each storm below is a new object, so the file is searched for again with the project folder
  // now set.
  Project.Path = RunoffFixtures + "project/";
  EXPECT_EQ(TStorm("Dup", Project).Comment, "project copy");
  EXPECT_EQ(TStorm("kinds", Project).CurveCount(), 7);  // names differ in case on Windows
}

// An empty name and a file that can't be found are separate errors with their own help contexts.
// The second names the storm as given, then after the line break the file looked for, with its
// extension added.
TEST_F(StormTest, LoadingErrors) {
  TRaised raised = RaisedBy([&] { TStorm("", Project); });
  EXPECT_EQ(raised.Message, "Rainfall file not specified");
  EXPECT_EQ(raised.HelpContext, 9595);
  raised = RaisedBy([&] { TStorm("Nowhere", Project); });
  EXPECT_THAT(raised.Message, StartsWith("Unable to open rainfall file: Nowhere\r"));
  EXPECT_THAT(raised.Message, HasSubstr("Nowhere.pxr"));
  EXPECT_EQ(raised.HelpContext, 9600);
}

// ---- Refused files ----

struct TBadFile {
  // Shown by SCOPED_TRACE to tell which case failed.
  const char* Name;
  TStringList Lines;
  const char* Message;  // after "Invalid rainfall file: Test\r"
};

// Line numbers in the messages start at 1 and count comment and "curve=" lines too, so a user can
// find them in an editor. Faults that belong to the curve as a whole, such as missing data or zero
// total rainfall, carry no line number.
TEST_F(StormTest, BadFilesAreRefusedWithTheReasonAndLine) {
  // In a "coef" group the first number is the end time and the next are the powers of t from the
  // constant up. For the fall between pieces, the first ends at 0.8 while the second gives 0.3 +
  // 0.35 = 0.65 at the same 1 h. The overflowing product exceeds the largest double, about
  // 1.8e308, and is refused as a number.
  const TBadFile cases[] = {
      {"no data", {"comment=empty"}, "Data missing"},
      {"one point", {"depth=0"}, "Data missing"},
      {"empty coefficients", {"coef="}, "Data missing"},
      {"two kinds", {"inten=0 1 0", "depth=0 1"}, "Conflicting data (line 2)"},
      {"mass not from zero", {"depth=0.1 1"}, "Mass curve must start at zero (line 1)"},
      {"mass decreasing", {"depth=0 0.5", "depth=0.4 1"}, "Mass curve can't decrease (line 2)"},
      {"negative increment", {"incr=1 -1"}, "Depth cannot be negative (line 1)"},
      {"negative timed increment",
       {"timeincr=0 0", "timeincr=1 -1"},
       "Depth cannot be negative (line 2)"},
      {"timed first depth",
       {"timeincr=0 0.5", "timeincr=1 1"},
       "First depth must be zero (line 1)"},
      {"time not increasing",
       {"timedepth=1 0", "timedepth=1 1"},
       "Time must increase on each line (line 2)"},
      {"depth decreasing",
       {"timedepth=0 0", "timedepth=1 2", "timedepth=2 1"},
       "Depth cannot decrease (line 3)"},
      {"chicago without duration", {"coef1=10 0.25 0.8"}, "Duration Required (line 1)"},
      {"chicago zero coefficient",
       {"duration=2", "coef1=0 0.25 0.8"},
       "Coefficients cannot be zero (line 2)"},
      {"chicago negative b",
       {"duration=2", "coef1=10 -0.25 0.8"},
       "Coefficient b cannot be negative (line 2)"},
      {"incomplete coefficient group",
       {"coef=1 0 0 0.5"},
       "'' is not a valid floating point value (line 1)"},
      {"bad number",
       {"// values", "depth=0 0,5x 1"},
       "'0,5x' is not a valid floating point value (line 2)"},
      {"not a number", {"inten=0 nan 1"}, "'nan' is not a valid floating point value (line 1)"},
      {"overflowing product",
       {"duration=1e300*1e300", "depth=0 1"},
       "'1e300*1e300' is not a valid floating point value (line 1)"},
      {"unknown units",
       {"depthunits=furlongs", "depth=0 1"},
       "Unknown data units: furlongs (line 1)"},
      {"bad hidden", {"hidden=maybe", "depth=0 1"}, "Invalid True/False value: maybe (line 1)"},
      {"negative intensity", {"inten=0 1", "inten=-1 0"}, "Intensity cannot be negative (line 2)"},
      {"chicago mass falling after its turn",  // c > 1 turns at b / (2 (c - 1)) = 0.25 h
       {"duration=2", "coef1=10 0.25 1.5"},
       "Mass curve can't decrease (line 2)"},
      {"chicago negative depth",
       {"duration=2", "coef1=-10 0.25 0.8"},
       "Depth cannot be negative (line 2)"},
      {"polynomial above one", {"coef=1 0 2 0 0"}, "Mass must lie between 0 and 1 (line 1)"},
      {"polynomial below zero", {"coef=1 -0.5 1.5 0 0"}, "Mass must lie between 0 and 1 (line 1)"},
      {"polynomial falling within a piece",  // t - t^2/2 turns at t = 1 h
       {"coef=2 0 1 -0.5 0"},
       "Mass curve can't decrease (line 1)"},
      {"polynomial falling between pieces",
       {"coef=1 0 0.8 0 0", "coef=2 0.3 0.35 0 0"},
       "Mass curve can't decrease (line 2)"},
      {"no rain at all", {"depth=0 0 0"}, "Total rainfall is zero"},
      {"no intensity at all", {"inten=0 0 0"}, "Total rainfall is zero"},
      {"bad curve in second section",
       {"curve=A", "depth=0 1", "curve=B", "depth=1 0"},
       "Mass curve must start at zero (line 4)"},
  };
  for (const TBadFile& c : cases) {
    SCOPED_TRACE(c.Name);
    const TRaised raised = RaisedBy([&] { FromLines(c.Lines); });
    // Compares the whole text, so a wrong or superfluous line number fails as well.
    EXPECT_EQ(raised.Message, std::string("Invalid rainfall file: Test\r") + c.Message);
    EXPECT_EQ(raised.HelpContext, 9590);
  }
}

// For keys that hold one value the first occurrence wins, so the depth stays 2 and not 5. Unknown
// keys, section marks, blank lines and lines without "=" are passed over instead of refusing the
// file.
TEST_F(StormTest, UnknownLinesAreDroppedAndOnlyTheFirstSingleKeyCounts) {
  TStorm storm = FromLines({"comment=first", "comment=second", "whatever=1", "[odd]", "", "curve=A",
                            "stormdepth=2", "stormdepth=5", "junk line", "depth=0 1"});
  EXPECT_EQ(storm.Comment, "first");
  EXPECT_NEAR(storm.CurveDepth(), 2 * Inch, 1e-12);
}

TEST_F(StormTest, TooManyValuesAreRefusedWithoutReadingThemAll) {
  std::string line = "inten=";
  // The loop includes the limit itself, which makes the line exactly one value too long.
  for (std::size_t i = 0; i <= MaxRainfallValues; ++i) line += "1 ";
  const TRaised raised = RaisedBy([&] { FromLines({line}); });
  EXPECT_THAT(raised.Message, HasSubstr("Too many values"));
  EXPECT_EQ(raised.HelpContext, 9590);
}

// The file's limit holds for the values of all lines of a curve, not for each line alone (a
// small limit stands for the file's, which only a very large file would reach).
TEST_F(StormTest, TheLimitOnValuesCountsEveryLineOfACurve) {
  // Six is small enough to count by hand. Five increments plus the leading zero just fit, and the
  // sixth increment is the seventh value.
  constexpr std::size_t Limit = 6;
  // Default settings, because ReadStormCurve is called directly here without a storm to read a
  // header.
  const TStormFileSettings settings;
  struct Case {
    const char* name;
    TStringList lines;
    bool refused;
  };
  const Case cases[] = {
      {"intensities at the limit", {"inten=0 1 2", "inten=2 1 0"}, false},
      {"intensities past it", {"inten=0 1 2", "inten=2 1 0", "inten=0"}, true},
      {"masses past it", {"depth=0 1 2", "depth=3 4 5", "depth=6"}, true},
      // The masses start with a zero of their own before the increments.
      {"increments at the limit", {"incr=1 1 1", "incr=1 1"}, false},
      {"increments past it", {"incr=1 1 1", "incr=1 1", "incr=1"}, true},
      {"timed points past it",
       {"timedepth=0 0", "timedepth=1 1", "timedepth=2 2", "timedepth=3 3", "timedepth=4 4",
        "timedepth=5 5", "timedepth=6 6"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The reader takes what it uses from this variable, so each case needs a fresh one.
    std::size_t budget = Limit;
    const TRaised raised = RaisedBy([&] { ReadStormCurve("A", SplitKeyLines(c.lines), settings, budget); });
    if (c.refused)
      EXPECT_THAT(raised.Message, StartsWith("Too many values (more than 6)"));
    else
      EXPECT_EQ(raised.Message, "");
  }
  // Curves of one file share it.
  std::size_t budget = Limit;
  // Uses four of the six values. Curve B then asks for three with two left, and its message quotes
  // the remaining two, not the original limit.
  ReadStormCurve("A", SplitKeyLines({"inten=0 1 2", "inten=0"}), settings, budget);
  EXPECT_EQ(budget, 2u);
  EXPECT_THAT(RaisedBy([&] { ReadStormCurve("B", SplitKeyLines({"inten=0 1", "inten=0"}), settings, budget); })
                  .Message,
              StartsWith("Too many values (more than 2)"));
}

// The locale is switched before the lines are read. A reader that followed it would stop at the
// point in "0.25" and return 0. The duration also shows that a quotient is accepted: 1/2 h is 1800
// s, and 900 s is the middle point.
TEST_F(StormTest, NumbersReadTheSameUnderACommaLocale) {
  TCommaLocale comma;
  if (!comma.Active()) GTEST_SKIP() << "no comma-decimal locale on this machine";
  Project.RainSmoothing = TSmoothing::Off;
  TStorm storm = FromLines({"duration=1/2", "depth=0 0.25 1"});
  EXPECT_DOUBLE_EQ(storm.CurveDuration(), 1800);
  EXPECT_NEAR(storm.MassFractionAt(900), 0.25, 1e-12);
}

}  // namespace
