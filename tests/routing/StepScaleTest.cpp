// Routing steps against the scales of what they route: a node whose outflow rises in a few
// routing steps, a reach too flat for the Muskingum-Cunge or Convex weighting, and a step that is
// a large part of the span.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "project/Hydro.h"
#include "routing/PondTestHelpers.h"
#include "routing/ReachTestHelpers.h"
#include "routing/StepScale.h"

namespace {

bool HasMessageStarting(const TNode& node, const std::string& start) {
  for (int i = 0; i < node.MessageCount(); ++i)
    if (node.GetMessage(i).rfind(start, 0) == 0) return true;
  return false;
}

TEST(StepScale, HalfRiseTimeRunsFromHalfThePeakToThePeak) {
  struct TCase {
    const char* Name;
    std::vector<double> Flows;
    double Rise;  // s, every 300 s
  };
  const TCase cases[] = {
      {"half the peak on an ordinate", {0, 10, 20, 30, 40, 0}, 2 * 300.0},
      {"half the peak between ordinates", {0, 30, 40, 10}, (2 - 2.0 / 3) * 300},
      {"peak at the first ordinate", {40, 20, 0}, 0},
      {"no flow", {0, 0, 0}, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    THydro hydro("test");
    hydro.SetDt(300);
    hydro.SetLength(static_cast<int32_t>(c.Flows.size()));
    for (std::size_t i = 0; i < c.Flows.size(); ++i)
      hydro.SetValue(static_cast<int32_t>(i), c.Flows[i]);
    EXPECT_NEAR(HalfRiseTime(hydro), c.Rise, 1e-9);
  }
}

class ReachStepScaleTest : public ReachProjectTest {};

// The linear reach carries 1 ft/s at every depth and its flow grows with its area (m = 1); at
// the reference flow of 75 cfs it runs 7.5 ft deep. Cunge's X is (1 - 7.5 / (S x dx)) / 2, dx the
// length the routing steps over: Muskingum-Cunge takes L / (c dt) sub-reaches, Convex
// C L / V / dt with C = 1 / (1 + 1.7).
TEST_F(ReachStepScaleTest, FlatReachesWarnUnderMuskingumCungeAndConvex) {
  struct TCase {
    const char* Name;
    double Length;  // ft
    double Drop;    // ft
    bool Flat;
  };
  const TCase cases[] = {
      // S = 0.001: 7.5 / (0.001 x 333) (Muskingum-Cunge), 7.5 / (0.001 x 1,000) (Convex)
      {"flat", 1000, 1, true},
      // S = 0.2: 7.5 / (0.2 x 333) = 0.11, 7.5 / (0.2 x 1,000) = 0.04
      {"steep", 1000, 200, false},
      // S = 0.2 over 6,000 ft: 7.5 / (0.2 x 300) = 0.13, 7.5 / (0.2 x 857) = 0.04
      {"long and steep", 6000, 1200, false},
  };
  const TReachMethod methods[] = {TReachMethod::MuskingumCunge, TReachMethod::DynMuskingumCunge,
                                  TReachMethod::Convex, TReachMethod::DynConvex};
  for (const TReachMethod method : methods) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(ReachMethodToStr(method) + ", " + c.Name);
      Project.Nodes.Clear();
      const bool dynamic =
          method == TReachMethod::DynMuskingumCunge || method == TReachMethod::DynConvex;
      UseRouting(dynamic ? TPondMethod::DynStorInd : TPondMethod::StorInd, method);
      TReach* reach = NewReach("1R");
      // The linear reach's table, its storage growing with the length.
      reach->SetStageDischTable({0, 5, 10}, {0, 50, 100}, {0, 50, 100});
      reach->SetLength(c.Length);
      reach->SetInletInvert(100 + c.Drop);
      reach->SetOutletInvert(100);
      reach->SetRefFlow(75);
      Feed(*reach, Storm(80, 6));
      ASSERT_TRUE(reach->EnsureCalculated()) << LastError();

      const std::string name = method == TReachMethod::MuskingumCunge ||
                                       method == TReachMethod::DynMuskingumCunge
                                   ? "Muskingum-Cunge"
                                   : "Convex";
      EXPECT_EQ(HasMessage(*reach, "[83] Warning: Too flat for " + name +
                                       " routing: attenuation underestimated, use Stor-Ind"),
                c.Flat);
    }
  }
}

// A burst of inflow through the linear reach (K = 1,000 s) lets its outflow rise within a few
// 300-s steps; a storm rising over five hours lets it rise over hours.
TEST_F(ReachStepScaleTest, AnOutflowRisingInAFewStepsIsWarnedOfWhereTheStepMovesItsPeak) {
  std::vector<double> slow;
  for (int k = 0; k <= 120; ++k) slow.push_back(k <= 60 ? k : 120 - k);
  std::vector<double> burst(121, 0.0);
  burst[1] = 100;
  struct TCase {
    TMethodCase Method;
    bool Warned;  // of a burst
  };
  const TCase cases[] = {
      {{TReachMethod::MuskingumCunge, TPondMethod::StorInd}, true},
      {{TReachMethod::DynMuskingumCunge, TPondMethod::DynStorInd}, true},
      {{TReachMethod::Convex, TPondMethod::StorInd}, true},
      {{TReachMethod::DynConvex, TPondMethod::DynStorInd}, true},
      {{TReachMethod::SimRoute, TPondMethod::SimRoute}, true},
      // Storage indication follows a fast rise at long steps.
      {{TReachMethod::StorInd, TPondMethod::StorInd}, false},
      {{TReachMethod::DynStorInd, TPondMethod::DynStorInd}, false},
  };
  for (const TCase& c : cases) {
    for (const bool fast : {true, false}) {
      SCOPED_TRACE(ReachMethodToStr(c.Method.Reach) + (fast ? ", burst" : ", slow"));
      Project.Nodes.Clear();
      UseRouting(c.Method.Pond, c.Method.Reach);
      TReach* reach = NewReach("1R");
      MakeLinearReach(*reach);
      Feed(*reach, fast ? burst : slow);
      Project.TimeSpanEnd = 120 * 300;
      ASSERT_TRUE(reach->EnsureCalculated()) << LastError();
      EXPECT_EQ(HasMessageStarting(*reach, "[69] Warning: Outflow rises in "), fast && c.Warned);
    }
  }
}

TEST_F(ReachStepScaleTest, StorageIndicationReachesAreNeverTooFlat) {
  UseRouting(TPondMethod::StorInd, TReachMethod::StorInd);
  TReach* reach = NewReach("1R");
  MakeLinearReach(*reach);
  Feed(*reach, Storm(80, 6));
  ASSERT_TRUE(reach->EnsureCalculated()) << LastError();
  EXPECT_FALSE(HasMessageStarting(*reach, "[83]"));
}

class PondStepScaleTest : public PondProjectTest {};

// The linear reservoir (K = 1,000 s) under Sim-Route: a burst of inflow lets its outflow rise
// within a step or two, which no 300-s step follows; a storm rising over five hours lets it rise
// over hours, which 300-s steps follow.
TEST_F(PondStepScaleTest, SimRouteWarnsOfAnOutflowRisingInAFewSteps) {
  struct TCase {
    const char* Name;
    std::vector<double> Inflow;
    bool Warned;
  };
  std::vector<double> slow;
  for (int k = 0; k <= 120; ++k) slow.push_back(k <= 60 ? k : 120 - k);
  std::vector<double> burst(121, 0.0);
  burst[1] = 100;
  const TCase cases[] = {{"burst", burst, true}, {"five-hour rise", slow, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Project.Nodes.Clear();
    UseRouting(TPondMethod::SimRoute, TReachMethod::SimRoute);
    Project.TimeSpanEnd = 120 * 300;
    TPond* pond = LinearReservoirFedBy(c.Inflow);
    ASSERT_TRUE(pond->EnsureCalculated()) << LastError();
    EXPECT_EQ(HasMessageStarting(*pond, "[69] Warning: Outflow rises in "), c.Warned);
  }
}

TEST_F(PondStepScaleTest, StorageIndicationPondsAreNotToldOfTheirRise) {
  UseRouting(TPondMethod::StorInd, TReachMethod::StorInd);
  std::vector<double> burst(21, 0.0);
  burst[1] = 100;
  Project.TimeSpanEnd = 20 * 300;
  TPond* pond = LinearReservoirFedBy(burst);
  ASSERT_TRUE(pond->EnsureCalculated()) << LastError();
  EXPECT_FALSE(HasMessageStarting(*pond, "[69]"));
}

TEST_F(ReachStepScaleTest, AStepThatIsALargePartOfTheSpanIsWarnedOf) {
  struct TCase {
    double Span;     // h
    double Step;     // h
    double Percent;  // of the span, as shown
    double Advised;  // h: the span in twenty steps
  };
  const TCase cases[] = {
      {24, 6, 25, 1.2},
      {24, 24, 100, 1.2},
      {48, 3, 6, 2.4},
      {24, 1.2, 0, 0},  // twenty steps: drawn well enough
      {24, 0.05, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Step) + " h of " + std::to_string(c.Span));
    Project.TimeSpanStart = 0;
    Project.TimeSpanEnd = c.Span * 3600;
    Project.TimeInc = c.Step * 3600;
    if (c.Percent == 0) {
      EXPECT_EQ(Project.StepSpanWarning(), "");
      continue;
    }
    EXPECT_EQ(Project.StepSpanWarning(),
              "[71] Warning: dt=" + Project.FormatWithUnit("TimeInc", true, c.Step * 3600) +
                  " is " + std::to_string(static_cast<int>(c.Percent)) + "% of the time span (dt=" +
                  Project.FormatWithUnit("TimeInc", true, c.Advised * 3600) + " or less advised)");
  }
}

}  // namespace
