// Readers of rainfall, unit-hydrograph, ground-cover and moisture-conversion files under damaged
// input: each returns or raises Exception, and the curves it accepts stay finite.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "RunoffTestHelpers.h"
#include "TextMutator.h"
#include "project/Futils.h"
#include "project/Project.h"
#include "runoff/GroundUtils.h"
#include "runoff/Storm.h"
#include "runoff/UH.h"

namespace {

constexpr double Hour = 3600;

// Enough cases to reach every mutation many times over each fixture, few enough to stay quick
// under the sanitizers.
constexpr int CasesPerFixture = 100;

// Every case of the loop: the fixture's text damaged under the case's seed, split into lines.
void ForEachMutation(const std::string& fileName, uint32_t loopSeed,
                     const std::function<void(const TStringList&)>& check) {
  ForEachMutatedText(ReadFileToString(fileName), fileName, loopSeed, CasesPerFixture,
                     [&](const std::string& text) { check(SplitTextLines(text)); });
}

// A number a reader accepted, checked where it is used.
#define EXPECT_FINITE(x) EXPECT_TRUE(std::isfinite(x)) << #x << " = " << (x)

// The storm's mass curve over its working span, as a run meets it: finite, from 0 to 1 of the
// depth, never falling (within rounding: 1e-9 of the depth for the tabled and formula curves,
// and the 1e-6 a fitted polynomial may fall by), so no accepted file rains negative or more than
// its depth.
void ExpectSoundStorm(TStorm& storm) {
  constexpr double Rounding = 1e-9;
  constexpr double PolynomialFall = 1e-6;
  constexpr int Samples = 40;
  for (int curve = 0; curve < storm.CurveCount(); ++curve) {
    SCOPED_TRACE("curve " + std::to_string(curve));
    EXPECT_FINITE(storm.CurveDepth(curve));
    EXPECT_GE(storm.CurveDepth(curve), 0);
    EXPECT_FINITE(storm.CurveDuration(curve));
    ExpectReturnsOrRaisesException([&] {
      storm.SetCurveIndex(curve);
      storm.Depth = 1;
      if (!(storm.Duration > 0)) storm.Duration = 6 * Hour;
      double previous = 0;
      for (int k = -2; k <= Samples + 8; ++k) {
        const double t = storm.Duration * k / Samples;
        const double fraction = storm.MassFractionAt(t);
        const double depth = storm.CumulativeDepth(t);
        EXPECT_FINITE(fraction);
        EXPECT_FINITE(depth);
        EXPECT_GE(fraction, -Rounding) << "at " << t << " s";
        EXPECT_LE(fraction, 1 + Rounding) << "at " << t << " s";
        EXPECT_GE(depth, previous - PolynomialFall) << "at " << t << " s";
        previous = depth;
      }
    });
  }
}

class RunoffReaderRobustnessTest : public ::testing::Test {
protected:
  TDataFolderAt Data{RunoffFixtures};
  TProject Project;
};

TEST_F(RunoffReaderRobustnessTest, RainfallFilesSurviveDamage) {
  const std::vector<std::string> files = {
      ProgramData + "Rainfall/Type II 24-hr.pxr", RunoffFixtures + "Rainfall/Kinds.pxr",
      RunoffFixtures + "Rainfall/Events.pxr", RunoffFixtures + "storms/Pulse.pxr",
      RunoffFixtures + "storms/Steady.pxr"};
  uint32_t loopSeed = 101;
  for (const std::string& file : files) {
    // Smoothed and straight curves in turn, so each fixture meets one of them.
    Project.RainSmoothing = loopSeed % 2 ? TSmoothing::On : TSmoothing::Off;
    ForEachMutation(file, loopSeed++, [&](const TStringList& lines) {
      std::unique_ptr<TStorm> storm;
      ExpectReturnsOrRaisesException(
          [&] { storm = std::make_unique<TStorm>("Damaged", lines, Project); });
      if (storm) ExpectSoundStorm(*storm);
    });
  }
}

// Lines made of the rainfall file's keywords and hostile numbers, each file a few of them.
TEST_F(RunoffReaderRobustnessTest, RainfallKeywordSoupSurvives) {
  std::mt19937 random(12345);
  const char* pieces[] = {"inten=", "depth=", "incr=",       "timeincr=", "timedepth=", "coef=",
                          "coef1=", "curve=", "duration=",   "PeakTime=", "0",          "1",
                          "-1",     " ",      "1e308",       "/",         "*",          "0.5",
                          "=",      "\t",     "stormdepth=", "2"};
  for (int file = 0; file < 300; ++file) {
    SCOPED_TRACE("file " + std::to_string(file));
    TStringList lines;
    const int lineCount = static_cast<int>(random() % 8);
    for (int i = 0; i < lineCount; ++i) {
      std::string text;
      const int pieceCount = static_cast<int>(random() % 6) + 1;
      for (int p = 0; p < pieceCount; ++p) text += pieces[random() % std::size(pieces)];
      lines.push_back(text);
    }
    Project.RainSmoothing = file % 2 ? TSmoothing::On : TSmoothing::Off;
    std::unique_ptr<TStorm> storm;
    ExpectReturnsOrRaisesException(
        [&] { storm = std::make_unique<TStorm>("Soup", lines, Project); });
    if (storm) ExpectSoundStorm(*storm);
  }
}

// Inputs that once got through, each the smallest that showed the fault: a value that overflows
// when converted to seconds or depth, accepted as an infinite duration or mass.
TEST_F(RunoffReaderRobustnessTest, RainfallRegressions) {
  struct TCase {
    const char* Name;
    TStringList Lines;
    int Line;
  };
  const std::vector<TCase> cases = {
      {"header duration of 1e308 hours", {"timeunits=hours", "duration=1e308", "depth=0 1"}, 2},
      {"curve duration of 1e308 hours", {"curve=A", "duration=1e308", "depth=0 1"}, 2},
      {"timed point at 1e308 hours", {"timedepth=0 0", "timedepth=1e308 1"}, 2},
      {"coefficient overflowing", {"duration=2", "coef=2 0 1e308 1e308 1e308"}, 2},
      {"polynomial end at 1e308 hours", {"duration=2", "coef=1e308 0 1 0 0"}, 2},
      {"peak time of 1e308 hours", {"duration=2", "peaktime=1e308", "coef1=10 0.25 0.8"}, 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TRaised raised = RaisedBy([&] { TStorm storm("Damaged", c.Lines, Project); });
    EXPECT_EQ(raised.HelpContext, 9590);
    EXPECT_NE(raised.Message.find("Invalid rainfall file: Damaged"), std::string::npos);
    EXPECT_NE(raised.Message.find("(line " + std::to_string(c.Line) + ")"), std::string::npos)
        << raised.Message;
  }
}

TEST_F(RunoffReaderRobustnessTest, UnitHydrographFilesSurviveDamage) {
  uint32_t loopSeed = 201;
  for (const std::string& file : {ProgramData + "Rainfall/SCS.puh",
                                  RunoffFixtures + "Rainfall/Triangle.puh",
                                  RunoffFixtures + "Rainfall/Dup.puh"})
    ForEachMutation(file, loopSeed++, [](const TStringList& lines) {
      std::unique_ptr<TUnitHydro> uh;
      ExpectReturnsOrRaisesException([&] { uh = std::make_unique<TUnitHydro>("Damaged", lines); });
      if (!uh) return;
      EXPECT_FINITE(uh->BaseRatio);
      EXPECT_GT(uh->BaseRatio, 0);
      for (const TUnitHydro::TPiece& piece : uh->Curve().Pieces) {
        EXPECT_FINITE(piece.C0);
        EXPECT_FINITE(piece.C1);
        EXPECT_FINITE(piece.C2);
      }
      for (double x : {-0.5, 0.0, 0.05, 0.2, 0.5, 0.75, 0.999, 1.0, 2.0}) {
        EXPECT_FINITE(uh->SCurve(x));
        EXPECT_FINITE(uh->Ordinate(x));
      }
      for (bool trueK : {false, true}) {
        double k = 0, peakFactor = 0;
        uh->PeakFactor(trueK, k, peakFactor);
        EXPECT_FINITE(k);
        EXPECT_FINITE(peakFactor);
      }
    });
}

TEST_F(RunoffReaderRobustnessTest, GroundCoverFilesSurviveDamage) {
  uint32_t loopSeed = 301;
  for (const std::string& file : {ProgramData + "CN020.txt", RunoffFixtures + "CNfixed.txt",
                                  RunoffFixtures + "COtest.txt"})
    ForEachMutation(file, loopSeed++, [](const TStringList& lines) {
      TGroundList list;
      ExpectReturnsOrRaisesException([&] {
        ParseGroundFile(lines, goBaseFile, list, "CN.txt");
        TGroundList overrides;
        ParseGroundFile(lines, goOverrideFile, overrides, "CO.txt");
        MergeGroundEntries(overrides, list);
        ApplyLayerSet(list, "P");
        for (const TGroundEntry& entry : list) FormatGroundEntry(entry);
      });
    });
}

TEST_F(RunoffReaderRobustnessTest, AmcTablesSurviveDamage) {
  ForEachMutation(ProgramData + "amc.txt", 401, [](const TStringList& lines) {
    TAmcTable table;
    bool accepted = false;
    ExpectReturnsOrRaisesException([&] { table.Load(lines, "amc.txt"); }, &accepted);
    if (!accepted) return;
    EXPECT_LE(table.Highest(), 100);
    for (int cn = 0; cn <= table.Highest(); ++cn)
      for (int amc : {1, 3}) {
        double converted = 0;
        ExpectReturnsOrRaisesException([&] { converted = table.Convert(amc, cn + 0.5); });
        EXPECT_FINITE(converted);
      }
  });
}

}  // namespace
