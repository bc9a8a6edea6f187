// Tests of a subcatchment's runoff kept as what it is worked out from: kept only where that gives
// every ordinate bit for bit, never read stale after an edit, readable after the project moved on
// and from several threads at once.
#include "runoff/RunoffReplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "RunoffProjectHelpers.h"
#include "runoff/UH.h"

namespace {

bool SameBits(const TDynamicRealArray& a, const TDynamicRealArray& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

class RunoffReplayTest : public RunoffProjectTest {
public:
  void UseTypeII(double inches) { UseStorm("Type II 24-hr", inches); }

protected:
  RunoffReplayTest() {
    SetSpan(0, 30, 0.01);
    UseStorm("Type II 24-hr", 5);
  }

  // The subcatchment's runoff as a series of its own, read back in full.
  TDynamicRealArray RunoffValues(TSubcat& subcat) { return Runoff(subcat).Values(); }
};

// The first flow path segment, a Direct Entry one, takes that many minutes.
void SetTc(TSubcat& subcat, double minutes) {
  static_cast<TTcDirect&>(subcat.GetTc(0)).Tc = minutes * 60;
  subcat.Changed(false, true, true);
}

// A recipe of its own: a triangular unit hydrograph over a rainfall line rising by a tenth of a
// foot a block after the first five.
TRunoffRecipe TriangleRecipe(const TUnitHydro& uh) {
  TRunoffRecipe recipe;
  recipe.Curve = uh.SharedCurve();
  recipe.Sampling = {0, 600, 6000, 0, 60, 0.5, 400};
  recipe.Buckets = {{100000, 0.2, 0.04, true}, {5000, 0, 0, true}};
  TDynamicRealArray depths;
  for (int k = 0; k < 30; ++k) depths.push_back(std::max(0, k - 5) * 0.1);
  recipe.Depths = SharedRainfallLine(depths);
  return recipe;
}

TEST_F(RunoffReplayTest, KeptOnlyWhenWorkedOutAgainBitForBit) {
  const TUnitHydro uh("Triangle", TStringList{"inten=0 1 0"});
  TDynamicRealArray worked(400, 0.0);
  TriangleRecipe(uh).WorkOut(worked.data());
  ASSERT_GT(*std::max_element(worked.begin(), worked.end()), 0);
  // The run's own working out, when given, stands for working it out again: a runoff changed
  // after it is still refused.
  const struct {
    const char* name;
    int changed;  // ordinate one unit in the last place higher, or -1
    bool given;   // the recipe's working out passed along
    bool kept;
  } cases[] = {{"as worked out", -1, false, true},
               {"one ordinate differs", 200, false, false},
               {"as worked out, the run's working out given", -1, true, true},
               {"one ordinate differs from the run's working out", 200, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TDynamicRealArray values = worked;
    if (c.changed >= 0) values[c.changed] = std::nextafter(values[c.changed], 1e300);
    THydro runoff("Runoff");
    runoff.SetValues(values);
    THydro total("Total");
    total.SetValues(values);
    EXPECT_EQ(KeepRunoffWorkedOut(TriangleRecipe(uh), runoff, &total,
                                  c.given ? worked : TDynamicRealArray{}),
              c.kept);
    EXPECT_EQ(runoff.Source() != nullptr, c.kept);
    EXPECT_EQ(total.Source(), runoff.Source());
    // Whether kept or stored, every ordinate reads as it was.
    EXPECT_TRUE(SameBits(runoff.Values(), values));
    EXPECT_TRUE(SameBits(total.Values(), values));
    for (int i : {0, 150, 200, 399}) EXPECT_EQ(runoff.GetValue(i), values[i]);
  }
}

// Series too long for a thread to keep several worked out are read in turn: each reading works
// its own out again where the thread let it go.
TEST_F(RunoffReplayTest, LongSeriesReadInTurnReadTheirOwn) {
  const TUnitHydro uh("Triangle", TStringList{"inten=0 1 0"});
  std::vector<THydro> series;
  std::vector<TDynamicRealArray> expected;
  for (double area : {1e5, 2e5, 3e5}) {
    TRunoffRecipe recipe = TriangleRecipe(uh);
    recipe.Sampling.N = 600'000;
    recipe.Buckets = {{area, 0.2, 0.04, true}};
    TDynamicRealArray values(600'000, 0.0);
    recipe.WorkOut(values.data());
    series.emplace_back("Runoff");
    series.back().SetValues(values);
    ASSERT_TRUE(KeepRunoffWorkedOut(std::move(recipe), series.back(), nullptr));
    expected.push_back(std::move(values));
  }
  for (int round = 0; round < 2; ++round)
    for (std::size_t k = 0; k < series.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(series[k].GetValue(300), expected[k][300]);
      EXPECT_TRUE(SameBits(series[k].Values(), expected[k]));
    }
}

// The ordinates the curve spreads block after block, as one thread would add them: the recipe's
// working out must give these bit for bit however many threads share the curve's kept rises.
TDynamicRealArray SpreadInTurn(const TRunoffRecipe& recipe) {
  TDynamicRealArray expected(static_cast<std::size_t>(recipe.Sampling.N), 0.0);
  TRunoffIncrements increments(recipe.Buckets, recipe.Sampling.Dt);
  const TDynamicRealArray& depths = *recipe.Depths;
  for (std::size_t k = 0; k < depths.size(); ++k) {
    const double rate = increments.Next(depths[k]);
    if (!(rate > 0)) continue;
    recipe.Curve->ForEachIncrement(recipe.Sampling, static_cast<int64_t>(k),
                                   [&](int64_t i, double rise) { expected[i] += rise * rate; });
  }
  return expected;
}

// The blocks that add nothing are skipped: every ordinate still comes out as when each block's
// rate is worked out and every block with a rate above 0 spreads by the curve, bit for bit.
TEST_F(RunoffReplayTest, WorkOutMatchesEveryBlockSpreadInTurn) {
  const TUnitHydro uh("Triangle", TStringList{"inten=0 1 0"});
  const TDynamicRealArray rising = {0, 0.01, 0.03, 0.05, 0.1, 0.2, 0.4, 0.4, 0.4, 0.6, 0.7, 0.7};
  const TDynamicRealArray dipping = {0, 0.02, 0.3, 0.5, 0.5, 0.1, 0.0, 0.2, 0.9, 0.9, 1.0, 1.0};
  const struct {
    const char* name;
    std::vector<TRunoffBucket> buckets;
    const TDynamicRealArray& depths;
  } cases[] = {
      {"one bucket", {{1e5, 0.2, 0.04, true}}, rising},
      {"two initial abstractions", {{1e5, 0.2, 0.04, true}, {3e4, 0.05, 0.01, true}}, rising},
      {"a bucket without retention", {{1e5, 0.2, 0.04, true}, {2e4, 0, 0.05, true}}, rising},
      {"an undescribed bucket", {{1e5, 0, 0, false}, {1e5, 0.2, 0.04, true}}, dipping},
      {"rainfall that falls back", {{1e5, 0.2, 0.04, true}}, dipping},
      {"nothing described", {{1e5, 0, 0, false}}, rising},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TRunoffRecipe recipe{uh.SharedCurve(), {0, 600, 6000, 0, 60, 0.5, 300}, c.buckets,
                         SharedRainfallLine(c.depths)};
    TDynamicRealArray worked(300, 0.0);
    recipe.WorkOut(worked.data());
    EXPECT_TRUE(SameBits(worked, SpreadInTurn(recipe)));
  }
}

// Threads working out runoff of several Tc on one curve at once, while its blocks are still being
// worked out, each get what one thread gets.
TEST_F(RunoffReplayTest, ThreadsSharingACurveWorkOutWhatOneThreadDoes) {
  const TUnitHydro uh("Triangle", TStringList{"inten=0 1 0.5 0"});
  TDynamicRealArray depths;
  for (int k = 0; k < 200; ++k) depths.push_back(k < 10 ? 0 : 0.02 * (k - 10) + 0.001 * (k % 7));
  std::vector<TRunoffRecipe> recipes;
  std::vector<TDynamicRealArray> expected;
  for (double block : {240.0, 300.0, 420.0, 600.0}) {
    recipes.push_back({uh.SharedCurve(), {0, block, 12 * block, 0, 60, 0.5, 2000},
                       {{1e5, 0.2, 0.04, true}}, SharedRainfallLine(depths)});
    expected.push_back(SpreadInTurn(recipes.back()));
  }
  std::vector<std::thread> threads;
  std::vector<int> differing(6, 0);
  for (int t = 0; t < 6; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 5; ++round)
        for (std::size_t k = 0; k < recipes.size(); ++k) {
          const std::size_t which = (k + static_cast<std::size_t>(t)) % recipes.size();
          TDynamicRealArray worked(2000, 0.0);
          recipes[which].WorkOut(worked.data());
          if (!SameBits(worked, expected[which])) ++differing[t];
        }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(differing, std::vector<int>(6, 0));
}

// A thread that worked out runoff on a curve since let go, and then works out the same sampling
// on a new curve (which the heap may place where the old one was), reads the new curve's rises.
TEST_F(RunoffReplayTest, ANewCurveOfTheSameSamplingIsNotReadAsTheOldOne) {
  const TDynamicRealArray depths = {0, 0.1, 0.3, 0.6, 1.0, 1.2, 1.3};
  const char* shapes[] = {"inten=0 1 0", "inten=0 0.2 1 0", "inten=0 1 0.1 0", "inten=0 1 0"};
  for (const char* shape : shapes) {
    SCOPED_TRACE(shape);
    const TUnitHydro uh("Shape", TStringList{shape});
    const TRunoffRecipe recipe{uh.SharedCurve(), {0, 600, 6000, 0, 60, 0.5, 300},
                               {{1e5, 0.2, 0.04, true}}, SharedRainfallLine(depths)};
    TDynamicRealArray worked(300, 0.0);
    recipe.WorkOut(worked.data());
    EXPECT_TRUE(SameBits(worked, SpreadInTurn(recipe)));
  }
}

// Every path of the calculation keeps the runoff where it can and reads back what its statistics
// saw: a peak and volume worked out afresh from the kept ordinates are the ones cached before.
TEST_F(RunoffReplayTest, SubcatchmentRunoffReadsBackWhatTheRunSaw) {
  const struct {
    const char* name;
    bool splitCN, weightedQ, oldRunoff;
    double startHours, tcMinutes;
    bool kept;  // false: more rainfall blocks than ordinates would not save anything
  } cases[] = {
      {"whole area", false, false, false, 0, 18, true},
      {"pervious and impervious apart", true, false, false, 0, 30, true},
      {"each sub-area", false, true, false, 0, 45, true},
      {"old runoff timing, later start", false, false, true, 6, 18, true},
      {"blocks shorter than a step", false, false, false, 0, 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Project.SplitCN = c.splitCN;
    Project.WeightedQ = c.weightedQ;
    Project.OldRunoff = c.oldRunoff;
    SetSpan(c.startHours, 30, 0.01);
    TSubcat& subcat = AddSubcat(c.name, {TSubArea{6, 61, 0, "Lawn, 20% imp"}, TSubArea{4, 98, 0}});
    static_cast<TTcDirect&>(subcat.AppendTcSegment(static_cast<int>(TTcMethod::Direct))).Tc =
        c.tcMinutes * 60;
    subcat.Changed(false, true, true);
    const THydro& runoff = Runoff(subcat);
    EXPECT_EQ(runoff.Source() != nullptr, c.kept);
    THydro again(runoff);
    again.Invalidate();
    EXPECT_EQ(again.GetSmoothPeak().Value, runoff.GetSmoothPeak().Value);
    EXPECT_EQ(again.GetSmoothPeak().Time, runoff.GetSmoothPeak().Time);
    EXPECT_EQ(again.GetVolume().Value, runoff.GetVolume().Value);
    EXPECT_GT(runoff.GetVolume().Value, 0);
  }
}

// Each edit is recalculated and read against a subcatchment made afresh with the edited data:
// a kept runoff worked out from what the run before used would differ.
TEST_F(RunoffReplayTest, EditsAndRecalculationNeverReadAStaleRunoff) {
  TSubcat& edited = AddRunoffSubcat("Edited", 10, 80, 0, 30);
  const struct {
    const char* name;
    void (*edit)(RunoffReplayTest&, TSubcat&);
    double acres, cn, tcMinutes;
    bool kept;  // false: blocks shorter than a step, stored
  } cases[] = {
      {"curve number",
       [](RunoffReplayTest&, TSubcat& s) {
         s.SetSubAreas({10 * SquareFeetPerAcre}, {70}, {0}, {""}, {""}, {""});
       },
       10, 70, 30, true},
      {"area",
       [](RunoffReplayTest&, TSubcat& s) {
         s.SetSubAreas({12 * SquareFeetPerAcre}, {70}, {0}, {""}, {""}, {""});
       },
       12, 70, 30, true},
      {"time of concentration, stored", [](RunoffReplayTest&, TSubcat& s) { SetTc(s, 3); }, 12,
       70, 3, false},
      {"time of concentration, kept again", [](RunoffReplayTest&, TSubcat& s) { SetTc(s, 40); },
       12, 70, 40, true},
      {"storm depth", [](RunoffReplayTest& t, TSubcat&) { t.UseTypeII(3); }, 12, 70, 40, true},
  };
  ASSERT_NE(Runoff(edited).Source(), nullptr);
  int made = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TDynamicRealArray before = RunoffValues(edited);
    c.edit(*this, edited);
    const TDynamicRealArray after = RunoffValues(edited);
    EXPECT_EQ(Runoff(edited).Source() != nullptr, c.kept);
    EXPECT_FALSE(SameBits(after, before));
    TSubcat& fresh =
        AddRunoffSubcat("Fresh" + std::to_string(++made), c.acres, c.cn, 0, c.tcMinutes);
    EXPECT_TRUE(SameBits(after, RunoffValues(fresh)));
    EXPECT_EQ(Runoff(edited).GetPeak().Value, Runoff(fresh).GetPeak().Value);
  }
}

// What a kept runoff is worked out from is its own: replacing the storm and the unit hydrograph
// and recalculating leaves a copy of the series reading what it read, from any thread.
TEST_F(RunoffReplayTest, KeptRunoffOutlivesTheDataItWasWorkedOutFrom) {
  std::vector<THydro> copies;
  std::vector<TDynamicRealArray> expected;
  for (int tc : {18, 18, 30, 45}) {
    TSubcat& subcat = AddRunoffSubcat("T" + std::to_string(copies.size()), 10, 75, 0, tc);
    ASSERT_NE(Runoff(subcat).Source(), nullptr);
    copies.push_back(Runoff(subcat));
    expected.push_back(copies.back().Values());
  }
  UseStorm("Steady", 2);
  Project.UH = "Triangle";
  Project.Changed(false, true, true);
  ASSERT_EQ(Project.DefaultUnitHydro().BaseRatio, 2);
  ASSERT_TRUE(Project.CalculateAll())
      << (Dialogs.Requests.empty() ? "" : Dialogs.Requests.back().Text);
  std::vector<std::thread> readers;
  std::vector<int> differing(4, 0);
  for (int t = 0; t < 4; ++t)
    readers.emplace_back([&, t] {
      for (int round = 0; round < 3; ++round)
        for (std::size_t k = 0; k < copies.size(); ++k) {
          const std::size_t which = (k + static_cast<std::size_t>(t)) % copies.size();
          const THydro& copy = copies[which];
          const TDynamicRealArray& want = expected[which];
          if (!SameBits(copy.Values(), want)) ++differing[t];
          for (int i = 0; i < copy.Count(); i += 97)
            if (copy.GetValue(i) != want[static_cast<std::size_t>(i)]) ++differing[t];
        }
    });
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(differing, std::vector<int>(4, 0));
}

}  // namespace
