// Unit hydrograph files: the S-curve, base ratio and peak factor against hand values and the
// NRCS dimensionless unit hydrograph's published mass curve, finding files, and refused files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CommaLocale.h"
#include "RunoffTestHelpers.h"
#include "project/Project.h"
#include "runoff/UH.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

class UHTest : public ::testing::Test {
protected:
  TDataFolderAt Data{RunoffFixtures};
  TProject Project;
};

TEST_F(UHTest, TriangleHasBaseRatioTwoAndTheUnitPeakFactor) {
  TUnitHydro uh("Triangle", Project);
  EXPECT_EQ(uh.Name, "Triangle");
  EXPECT_EQ(uh.Comment, "Triangle");
  EXPECT_EQ(uh.Description(), "3 Intensity Points");
  EXPECT_EQ(uh.BaseRatio, 2);
  EXPECT_NEAR(uh.SCurve(0.5), 0.5, 1e-12);
  EXPECT_NEAR(uh.SCurve(0.25), 0.125, 1e-12);  // x^2 / 0.5 under the rising side
  EXPECT_EQ(uh.SCurve(1), 1);
  EXPECT_EQ(uh.SCurve(-0.1), 0);
  EXPECT_LT(uh.SCurve(0.999), 1);
  // The peak rate per unit of time to peak is 1 for a triangle of unit volume.
  EXPECT_NEAR(uh.Ordinate(0.5), 1, 1e-12);
  EXPECT_EQ(uh.Ordinate(1.5), 0);
  for (bool trueK : {false, true}) {
    SCOPED_TRACE(trueK ? "true K" : "volume K");
    double k = 0, peakFactor = 0;
    uh.PeakFactor(trueK, k, peakFactor);
    EXPECT_NEAR(k, 1, 1e-12);
    // 27,878,400 sq ft per sq mi / (12 in per ft x 3,600 s per h) = 645.333...
    EXPECT_NEAR(peakFactor, 645.333, 0.001);
  }
}

TEST_F(UHTest, NrcsUnitHydrographMatchesTheHandbook) {
  TDataFolderAt shipped(ProgramData);
  TUnitHydro uh("SCS", Project);
  EXPECT_EQ(uh.Description(), "51 Intensity Points");
  EXPECT_EQ(uh.BaseRatio, 5);  // 5 Tp time base, peak at Tp
  double k = 0, peakFactor = 0;
  uh.PeakFactor(false, k, peakFactor);
  EXPECT_NEAR(peakFactor, 484, 484 * 0.01);  // the handbook's peak rate factor, within 1 %
  // NEH 630 chapter 16 table 16-1, mass curve Qa/Q at t/Tp (x = t / 5 Tp); the table rounds to
  // three decimals and the file's straight lines differ from the handbook's curve by up to 0.0015.
  const struct {
    double TimeOverTp, Mass;
  } table[] = {{0.5, 0.065}, {1.0, 0.375}, {1.5, 0.705}, {2.0, 0.871}, {3.0, 0.977}, {4.0, 0.997}};
  for (const auto& row : table) {
    SCOPED_TRACE(row.TimeOverTp);
    EXPECT_NEAR(uh.SCurve(row.TimeOverTp / 5), row.Mass, 0.002);
  }
}

TEST_F(UHTest, ValuesOverSeveralLinesReadAsOne) {
  TUnitHydro oneLine("A", TStringList{"inten=0 0.5 1 0.5 0.25 0"});
  TUnitHydro split("B",
                   TStringList{"Name=B", "inten=0 0.5", "other=3", "inten=1 0.5 0.25", "inten=0"});
  ASSERT_EQ(split.Curve().Pieces.size(), oneLine.Curve().Pieces.size());
  for (double x = 0; x <= 1; x += 0.05) EXPECT_DOUBLE_EQ(split.SCurve(x), oneLine.SCurve(x));
  EXPECT_EQ(split.BaseRatio, 2.5);
}

TEST_F(UHTest, FlatTopTakesTheFirstHighestValueAsThePeak) {
  TUnitHydro uh("Flat", TStringList{"inten=0 1 1 0"});
  EXPECT_EQ(uh.BaseRatio, 3);
}

TEST_F(UHTest, ProjectFolderComesBeforeTheLibraryFolder) {
  EXPECT_EQ(TUnitHydro("Dup", Project).Comment, "library copy");
  Project.Path = RunoffFixtures + "project/";
  EXPECT_EQ(TUnitHydro("Dup", Project).Comment, "project copy");
  EXPECT_EQ(TUnitHydro("triangle", Project).BaseRatio, 2);  // names differ in case on Windows
}

// Files that cannot be used, by name: each raises its own text and help context.
TEST_F(UHTest, FilesThatCannotBeUsedAreRefusedByName) {
  const struct {
    const char* Name;
    const char* Starts;   // the message begins with it
    const char* Holds;    // and holds this
    int Help;
  } cases[] = {
      {"", "Unit Hydrograph not specified", "", 9615},
      {"Nowhere", "Unable to open unit hydrograph file: Nowhere\r", "Nowhere.puh", 9620},
      // An all-zero file would otherwise turn into NaN ordinates.
      {"Zero", "Invalid unit hydrograph: Zero\rUnit hydrograph volume is zero or negative", "",
       9610},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TRaised raised = RaisedBy([&] { TUnitHydro(c.Name, Project); });
    EXPECT_THAT(raised.Message, StartsWith(c.Starts));
    EXPECT_THAT(raised.Message, HasSubstr(c.Holds));
    EXPECT_EQ(raised.HelpContext, c.Help);
  }
}

TEST_F(UHTest, BadValuesAreRefusedWithTheReasonAndLine) {
  const struct {
    const char* Name;
    TStringList Lines;
    const char* Message;  // after "Invalid unit hydrograph: Bad\r"
  } cases[] = {
      {"no values", {"comment=none"}, "Data missing"},
      {"one value", {"inten=1"}, "Data missing"},
      {"bad number",
       {"comment=x", "inten=0 1", "inten=0.5 x 0"},
       "'x' is not a valid floating point value (line 3)"},
      {"infinite", {"inten=0 1e999 0"}, "'1e999' is not a valid floating point value (line 1)"},
      {"negative volume", {"inten=0 -1 0"}, "Unit hydrograph volume is zero or negative"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TRaised raised = RaisedBy([&] { TUnitHydro("Bad", c.Lines); });
    EXPECT_EQ(raised.Message, std::string("Invalid unit hydrograph: Bad\r") + c.Message);
    EXPECT_EQ(raised.HelpContext, 9610);
  }
}

TEST_F(UHTest, TooManyValuesAreRefused) {
  std::string line = "inten=";
  for (std::size_t i = 0; i <= MaxUnitHydroValues; ++i) line += "1 ";
  const TRaised raised = RaisedBy([&] { TUnitHydro("Big", TStringList{line}); });
  EXPECT_THAT(raised.Message, HasSubstr("Too many values"));
  EXPECT_EQ(raised.HelpContext, 9610);
}

TEST_F(UHTest, NumbersReadTheSameUnderACommaLocale) {
  TCommaLocale comma;
  if (!comma.Active()) GTEST_SKIP() << "no comma-decimal locale on this machine";
  TUnitHydro uh("Comma", TStringList{"inten=0 0.5 1.0 0.5 0"});
  EXPECT_EQ(uh.BaseRatio, 2);
  EXPECT_NEAR(uh.SCurve(0.5), 0.5, 1e-12);
}

}  // namespace
