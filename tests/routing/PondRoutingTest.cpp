// Tests of pond routing: the linear reservoir against the closed-form recurrences of each method,
// mass balance over a storm, automatic start, base flow and overflow, the end-of-run messages,
// and the faults a run reports instead of hanging or silently dropping flow.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>

#include "platform/TempStoreFolder.h"
#include "platform/TestFiles.h"
#include "project/Hydro.h"
#include "project/ProjectFile.h"
#include "project/Settings.h"
#include "project/Uunits.h"
#include "routing/DevPump.h"
#include "routing/DevWeirs.h"
#include "routing/PondRoutingSupport.h"
#include "routing/PondTestHelpers.h"

namespace {

using ::testing::HasSubstr;

struct TMethodCase {
  const char* Name;
  TPondMethod Pond;
  TReachMethod Reach;
  int32_t SubIntervals;
};

const TMethodCase Methods[] = {
    {"Stor-Ind", TPondMethod::StorInd, TReachMethod::StorIndTrans, 1},
    {"Dyn-Stor-Ind", TPondMethod::DynStorInd, TReachMethod::DynStorInd, 1},
    {"Dyn-Stor-Ind with 3 sub-intervals", TPondMethod::DynStorInd, TReachMethod::DynStorInd, 3},
    {"Sim-Route", TPondMethod::SimRoute, TReachMethod::SimRoute, 1},
};

class PondRoutingTest : public PondProjectTest {
protected:
  void Use(const TMethodCase& method) {
    UseRouting(method.Pond, method.Reach);
    Project.SubIntervals = method.SubIntervals;
  }

  // The project file of the routing fixtures, opened and calculated by every method: each refuses
  // it with the text.
  void ExpectEveryMethodRefuses(const std::string& file, const std::string& text) {
    for (const TMethodCase& method : Methods) {
      SCOPED_TRACE(method.Name);
      TProject project;
      LoadProjectFromFile(project, std::string(PLUVEXIS_FIXTURES) + "/routing/" + file,
                          lmSkipDuplicates, lsAllSections);
      project.PondMethod = method.Pond;
      project.ReachMethod = method.Reach;
      project.SubIntervals = method.SubIntervals;
      Dialogs.Requests.clear();
      EXPECT_FALSE(project.CalculateAll())
          << "peaked at " << project.FindNode("1P")->PeakElevation();
      EXPECT_THAT(LastError(), HasSubstr(text));
    }
  }

  // A vault of 3,000 sq ft and 4 ft, which holds nothing above its top, behind a weir of C L = 10
  // (Q = 10 H^1.5, 80 cfs at the top), fed a storm rising to peak (cfs) at 1 h and dry from 3 h,
  // at a step of dt (s) over six hours.
  TPond* RouteVault(TPondMethod method, double dt, double peak) {
    Project.Nodes.Clear();
    Dialogs.Requests.clear();
    UseRouting(method, method == TPondMethod::StorInd ? TReachMethod::StorIndTrans
                                                      : TReachMethod::SimRoute);
    Project.TimeInc = dt;
    Project.TimeSpanEnd = 21600;
    TSourceNode* source = Source("1S");
    for (double t = 0; t <= 21600; t += dt)
      source->Values.push_back(t <= 3600 ? peak * t / 3600
                                         : std::max(0.0, peak * (10800 - t) / 7200));
    TPond* pond = NewPond("1P");
    auto& vault = static_cast<TChamberPrism&>(
        pond->AppendStorage(static_cast<int>(TChamberType::Prism)));
    vault.SetInvert(100);
    vault.Height = 4;
    vault.BotWidth = 50;
    vault.BotLength = 60;
    TDynamicRealArray heads, flows;
    for (double head : {0.0, 0.5, 1.0, 2.0, 3.0, 4.0}) {
      heads.push_back(head);
      flows.push_back(10 * std::pow(head, 1.5));
    }
    AddRating(*pond, 100, heads, flows);
    Chain({source, pond});
    return pond;
  }

  // The step (s) a Sim-Route refusal says serves, shown in hours: it keeps the inflow of the run
  // under the top as far as the run knows it (a source node routed step by step: so far).
  static double AdvisedStep(const std::string& said) {
    const std::size_t at = said.find(", where dt=");
    EXPECT_NE(at, std::string::npos) << said;
    EXPECT_THAT(said, ::testing::EndsWith(" hrs keeps this run's inflow so far under it"));
    return at == std::string::npos ? 0 : std::stod(said.substr(at + 11)) * 3600;
  }

  // A triangular storm: 0 to 60 cfs in an hour, back to 0 in two, then dry; six hours in all, at
  // ordinates dt (s) apart.
  void UseStorm(TSourceNode& source, double dt = 300) {
    Project.TimeSpanEnd = 21600;
    source.Values.clear();
    for (int k = 0; k * dt <= 21600; ++k) {
      const double t = k * dt;
      source.Values.push_back(t <= 3600 ? 60 * t / 3600 : std::max(0.0, 60 * (10800 - t) / 7200));
    }
  }
};

// A linear reservoir S = K x O with K = 1,000 s under a constant 10 cfs from time 0, dt = 300 s.
// Storage indication is the trapezoidal rule: O(n) = (2 x 10 x a + (1 - a) x O(n-1)) / (1 + a)
// with a = dt / 2K, starting from O = 0 and an inflow of 0 before the first ordinate. Sim-Route
// is the explicit Euler step lagged one step: O(n) = O(n-1) + (10 - O(n-1)) x dt / K.
TEST_F(PondRoutingTest, LinearReservoirFollowsEachMethodsRecurrence) {
  const std::vector<double> storageIndication{1.30435, 3.57278, 5.24945, 6.48872, 7.40471, 8.08174};
  const std::vector<double> simRoute{0, 3.0, 5.1, 6.57, 7.599, 8.3193};
  for (const TMethodCase& method : Methods) {
    SCOPED_TRACE(method.Name);
    Project.Nodes.Clear();
    Use(method);
    TPond* pond = LinearReservoirFedBy({10});
    ASSERT_TRUE(pond->EnsureCalculated()) << LastError();
    const std::vector<double>& expected =
        method.Pond == TPondMethod::SimRoute ? simRoute : storageIndication;
    ASSERT_EQ(pond->OutflowTotal->Count(), 6);
    for (int k = 0; k < 6; ++k) {
      // The expected values are given to five or six significant digits.
      EXPECT_NEAR(pond->OutflowTotal->GetValue(k), expected[k], 5e-6) << "ordinate " << k;
      EXPECT_NEAR(pond->GetOutflow(1).GetValue(k), expected[k], 5e-6) << "ordinate " << k;
      EXPECT_NEAR(pond->Storage->GetValue(k), 1000 * expected[k], 5e-3) << "ordinate " << k;
      EXPECT_NEAR(pond->Elevation->GetValue(k), 100 + expected[k] / 10, 1e-6) << "ordinate " << k;
    }
  }
}

TEST_F(PondRoutingTest, MassBalancesOverAStormForEveryMethod) {
  for (const TMethodCase& method : Methods) {
    SCOPED_TRACE(method.Name);
    Project.Nodes.Clear();
    Use(method);
    TPond* pond = LinearReservoirFedBy({});
    UseStorm(*static_cast<TSourceNode*>(Project.FindNode("1S")));
    ASSERT_TRUE(pond->EnsureCalculated()) << LastError();
    const double inflow = pond->Inflow->GetVolume().Value;
    const double outflow = pond->OutflowTotal->GetVolume().Value;
    const double stored = pond->Storage->GetValue(pond->Storage->Count() - 1);
    EXPECT_GT(inflow, 300000);
    EXPECT_LT(std::fabs(inflow - outflow - stored), 0.001 * inflow);
    EXPECT_GT(pond->OutflowTotal->GetPeak().Value, 10) << "the storm went through";
  }
}

// A pond of 1,000 sq ft with two outlets of 5 cfs per foot (S = 100 s x O) routed by Sim-Route
// every 300 s: a single explicit step would let out three times what the step before left, and
// swing between none and twice the inflow. The outflow instead settles towards the inflow without
// passing it: never more than the 10 cfs that comes in, each outlet half of it, nothing stored
// below empty, and under a steady 10 cfs the level where the outlets pass it.
TEST_F(PondRoutingTest, AnExplicitStepLetsOutNoMoreThanComesIn) {
  struct TCase {
    const char* Name;
    std::vector<double> Inflow;
    double Settled;  // cfs, the outflow once it has settled
  };
  const TCase cases[] = {{"pulse", {10, 0}, 0}, {"steady", {10}, 10}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Project.Nodes.Clear();
    Use(Methods[3]);
    TSourceNode* source = Source("1S");
    source->Values = c.Inflow;
    TPond* pond = NewPond("1P");
    AddCustomStorage(*pond, {100, 120}, {1000, 1000});
    AddRating(*pond, 100, {0, 20}, {0, 100}, 1);
    AddRating(*pond, 100, {0, 20}, {0, 100}, 2);
    Chain({source, pond});
    ASSERT_TRUE(pond->EnsureCalculated()) << LastError();
    const int last = pond->OutflowTotal->Count() - 1;
    ASSERT_EQ(last, 5);
    for (int k = 0; k <= last; ++k) {
      SCOPED_TRACE(k);
      const double total = pond->OutflowTotal->GetValue(k);
      // Rounding apart: a sub-step lands on the level that passes the inflow.
      EXPECT_LE(total, 10 * (1 + 1e-12));
      EXPECT_NEAR(pond->GetOutflow(1).GetValue(k), total / 2, 1e-9);
      EXPECT_NEAR(pond->GetOutflow(2).GetValue(k), total / 2, 1e-9);
      EXPECT_GE(pond->Storage->GetValue(k), 0);
    }
    EXPECT_NEAR(pond->OutflowTotal->GetValue(last - 1), c.Settled, 1e-6);
    EXPECT_NEAR(pond->Storage->GetValue(last), 100 * c.Settled, 1e-4);
    // The storage each step leaves is what the step before it held, took in and let out.
    double held = 0;
    for (int k = 0; k < last; ++k)
      held += (pond->Inflow->GetValue(k) - pond->OutflowTotal->GetValue(k)) * 300;
    EXPECT_NEAR(pond->Storage->GetValue(last), held, 1e-9 * 3000);
  }
}

// Two ponds that feed each other, legal under Sim-Route, each fed by a source as well and each
// letting out in a step three times what the step before left (S = 100 s x O every 300 s): the
// loop takes one pond's outflow in before that pond has run, so that pond cannot take a step
// again once its outflow has moved on. Over the ordinates a run counts (each inflow comes a step
// late, so not the last), each pond has taken in what the other let out to it, and what came in
// has left or is stored, to rounding.
TEST_F(PondRoutingTest, SimRoutePondsFeedingEachOtherKeepEveryDrop) {
  Use(Methods[3]);
  Project.TimeSpanEnd = 21600;
  std::vector<TSourceNode*> sources;
  std::vector<TPond*> ponds;
  for (const char* number : {"1", "2"}) {
    sources.push_back(Source(std::string(number) + "S"));
    sources.back()->Values = {10, 10, 10, 10, 0};
    ponds.push_back(NewPond(std::string(number) + "P"));
    AddCustomStorage(*ponds.back(), {100, 120}, {1000, 1000});
    AddRating(*ponds.back(), 100, {0, 20}, {0, 100}, 1);
    AddRating(*ponds.back(), 100, {0, 20}, {0, 100}, 2);
    sources.back()->SetOutflow(1, ponds.back()->Number);
  }
  ponds[0]->SetOutflow(2, "2P");
  ponds[1]->SetOutflow(2, "1P");
  ASSERT_TRUE(ponds[1]->EnsureCalculated() && ponds[0]->EnsureCalculated()) << LastError();
  const int32_t counted = ponds[0]->OutflowTotal->Count() - 1;
  double in = 0, out = 0, stored = 0;
  for (int n = 0; n < 2; ++n) {
    for (int32_t k = 0; k < counted; ++k) {
      in += sources[n]->GetOutflow(1).GetValue(k) * 300;
      out += ponds[n]->GetOutflow(1).GetValue(k) * 300;
    }
    stored += ponds[n]->Storage->GetValue(counted);
    for (int32_t k = 0; k <= counted; ++k) EXPECT_GE(ponds[n]->Storage->GetValue(k), 0) << k;
    // What each pond took in is what was let out to it.
    const TPond& other = *ponds[1 - n];
    for (int32_t k = 0; k < counted; ++k)
      EXPECT_NEAR(ponds[n]->Inflow->GetValue(k),
                  sources[n]->GetOutflow(1).GetValue(k) + other.GetOutflow(2).GetValue(k), 1e-9)
          << ponds[n]->Number << " at " << k;
  }
  ASSERT_GT(in, 20000);
  EXPECT_NEAR(in, out + stored, 1e-9 * in);
}

// A wet well of 100 sq ft under a steady 6 cfs, its 10 cfs pump starting at 105 ft and stopping
// at 101 ft: each cycle fills the 400 cu ft between them in 66.7 s and empties it in 100 s, the
// first start coming after 83.3 s of filling from the floor. Sim-Route takes its 300 s steps in
// sub-steps that follow the pump on and off; a trial of a level the well does not reach switches
// nothing. Over six hours the pump starts 130 times; the two within the first step are its
// state at the start rather than switches, and the sub-steps' shortest length (0.3 s) may shift
// the later ones by a start.
TEST_F(PondRoutingTest, SimRouteStartsAPumpAsOftenAsTheLevelReachesIt) {
  Use(Methods[3]);
  Project.TimeSpanEnd = 21600;
  TSourceNode* source = Source("1S");
  source->Values = {6};
  TPond* well = NewPond("1P");
  AddCustomStorage(*well, {100, 110}, {100, 100});
  auto& pump = static_cast<TDevPump&>(well->AppendDevice(static_cast<int>(TDeviceType::Pump)));
  pump.SetInvert(105);
  pump.OffElev = 101;
  pump.DischElev = 110;
  pump.SetStages({10, 10}, {100, 0});
  well->Changed(false, true, true);
  Chain({source, well});
  ASSERT_TRUE(well->EnsureCalculated()) << LastError();
  EXPECT_NEAR(well->SwitchCountAtEnd, 128, 2);
  for (int32_t k = 0; k < well->OutflowTotal->Count(); ++k)
    EXPECT_LE(well->OutflowTotal->GetValue(k), 10 * (1 + 1e-12)) << k;
}

TEST_F(PondRoutingTest, FinerRoutingStoresOnlyTheInflowOrdinates) {
  Use(Methods[0]);
  TPond* pond = LinearReservoirFedBy({10});
  pond->SubIntervals = 3;
  ASSERT_TRUE(pond->EnsureCalculated()) << LastError();
  // Three sub-steps of 100 s: a = 0.05 each, from O = 0 with the inflow rising from 0 to 10 in
  // the first sub-step only.
  double o = (10 * 0.05) / 1.05;
  EXPECT_NEAR(pond->OutflowTotal->GetValue(0), o, 1e-9);
  for (int s = 0; s < 3; ++s) o = (2 * 10 * 0.05 + 0.95 * o) / 1.05;
  EXPECT_NEAR(pond->OutflowTotal->GetValue(1), o, 1e-9);
  EXPECT_EQ(pond->OutflowTotal->Count(), 6);
}

TEST_F(PondRoutingTest, AutomaticStartTakesTheLevelWhereOutletsBeginToFlow) {
  struct TCase {
    const char* Name;
    double Crest;
    double ExpectedStart;
  };
  const TCase cases[] = {{"crest within the storage", 101, 101},
                         {"crest above the storage top", 106, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Project.Nodes.Clear();
    TPond* pond = NewPond("1P");
    AddCustomStorage(*pond, {100, 105}, {1000, 1000});
    AddRating(*pond, c.Crest, {0, 4}, {0, 40});
    pond->SetAutoStart(true);
    TSourceNode* source = Source("1S");
    Chain({source, pond});
    ASSERT_TRUE(pond->EnsureCalculated()) << LastError();
    EXPECT_NEAR(pond->StartElev, c.ExpectedStart, 1e-9);
  }
}

TEST_F(PondRoutingTest, AutomaticBaseFlowIsTheDischargeAtTheStart) {
  TPond* pond = LinearReservoirFedBy({10});
  pond->SetStartElev(102);
  pond->SetAutoBase(true);
  ASSERT_TRUE(pond->EnsureCalculated()) << LastError();
  EXPECT_NEAR(pond->BaseFlow, 20, 1e-9);
  EXPECT_NEAR(pond->Inflow->GetValue(3), 30, 1e-9);
}

// A linear reservoir of K = 10,000 s (100,000 sq ft, 10 cfs a foot) started at 105 ft with
// nothing coming in stands there at the first ordinate, letting out the 50 cfs its rating gives
// there, where its books start holding what it holds there, and drains by each method's rule at
// any step. Storage indication's first step lets out the first ordinate's flow over the whole
// step, O(1) = O(0) (1 - 2a) / (1 + a), a = dt / 2K, and its trapezoid after,
// O(n) = O(n-1) (1 - a) / (1 + a); Sim-Route's explicit step O(n) = O(n-1) (1 - dt / K). Started
// above the storage's top of 120 ft, it says so and starts at the top (200 cfs).
TEST_F(PondRoutingTest, StartElevationDrainsAPondWithoutInflow) {
  constexpr double K = 10000;
  const struct {
    double Given, Level;
    const char* Message;
  } starts[] = {
      {105, 105, nullptr},
      {125, 120,
       "[84] Warning: Starting elevation 125.00' is above the storage's top of 120.00': the run "
       "starts at the top"},
  };
  for (const TMethodCase& method : Methods)
    for (const double dt : {60.0, 300.0, 3600.0})
      for (const auto& start : starts) {
        const bool simRoute = method.Pond == TPondMethod::SimRoute;
        SCOPED_TRACE(std::string(method.Name) + " at " + std::to_string(dt) + " s from " +
                     std::to_string(start.Given));
        Project.Nodes.Clear();
        Use(method);
        Project.TimeInc = dt;
        Project.TimeSpanEnd = 5 * dt;
        TSourceNode* source = Source("1S");
        source->Values = {0};
        TPond* pond = NewPond("1P");
        AddCustomStorage(*pond, {100, 120}, {100000, 100000});
        AddRating(*pond, 100, {0, 20}, {0, 200});
        Chain({source, pond});
        pond->SetStartElev(start.Given);
        ASSERT_TRUE(Project.CalculateAll()) << LastError();
        const double a = dt / (2 * K);
        const double drain = simRoute ? 1 - dt / K : (1 - a) / (1 + a);
        const double firstDrain = simRoute ? drain : (1 - 2 * a) / (1 + a);
        const double released = (start.Level - 100) * 10;  // cfs
        double expected = released;
        for (int k = 0; k < 6; ++k, expected *= k == 1 ? firstDrain : drain) {
          SCOPED_TRACE(k);
          EXPECT_NEAR(pond->OutflowTotal->GetValue(k), expected, 1e-6);
          EXPECT_NEAR(pond->Elevation->GetValue(k), 100 + expected / 10, 1e-7);
        }
        EXPECT_NEAR(pond->StartStorage(), K * released, 1e-3);
        EXPECT_NEAR(-pond->OutflowTotal->GetVolume().Value,
                    pond->EndStorage() - pond->StartStorage(), 1e-3);
        EXPECT_EQ(HasMessage(*pond, start.Message ? start.Message : ""), start.Message != nullptr);
      }
}

TEST_F(PondRoutingTest, AutomaticOverflowHoldsTheLevelAtTheStorageTop) {
  for (const TMethodCase& method : {Methods[0], Methods[1]}) {
    SCOPED_TRACE(method.Name);
    Project.Nodes.Clear();
    Use(method);
    TPond* pond = NewPond("1P");
    AddCustomStorage(*pond, {100, 101}, {10000, 10000});
    AddRating(*pond, 100, {0, 20}, {0, 20});
    pond->SetOverflow(2);
    TSourceNode* source = Source("1S");
    source->Values = {50};
    Chain({source, pond});
    ASSERT_TRUE(pond->EnsureCalculated()) << LastError();
    const int last = pond->OutflowTotal->Count() - 1;
    EXPECT_NEAR(pond->Elevation->GetValue(last), 101, 1e-9);
    EXPECT_GT(pond->GetOutflow(2).GetValue(last), 0);
    EXPECT_NEAR(pond->GetOutflow(1).GetValue(last) + pond->GetOutflow(2).GetValue(last),
                pond->OutflowTotal->GetValue(last), 1e-9);
    // Once full, everything that comes in leaves: 1 cfs through the rating, 49 overflowing.
    EXPECT_NEAR(pond->OutflowTotal->GetValue(last), 50, 1e-6);
  }
}

// A spillway above the storage flows only in rows the routing adds above its table: it must
// still take its share, and the outflows still add up to the total at every step.
TEST_F(PondRoutingTest, AnOutletReachedOnlyAboveTheTableTakesItsShare) {
  Use(Methods[0]);
  TPond* pond = NewPond("1P");
  AddCustomStorage(*pond, {100, 100.5}, {1000, 1000});
  AddRating(*pond, 100, {0, 0.5}, {0, 0.5});
  // A weir without a rise: the table ends at its crest, where it passes nothing.
  auto& weir =
      static_cast<TDevSCRWeir&>(pond->AppendDevice(static_cast<int>(TDeviceType::SCRWeir)));
  weir.SetInvert(101);
  weir.Length = 10;
  weir.Routing = 2;
  TSourceNode* source = Source("1S");
  source->Values = {20};
  Chain({source, pond});
  ASSERT_TRUE(pond->EnsureCalculated()) << LastError();
  ASSERT_GT(pond->Elevation->GetPeak().Value, 101);
  EXPECT_GT(pond->GetOutflow(2).GetPeak().Value, 0);
  for (int32_t h = 0; h < pond->OutflowTotal->Count(); ++h) {
    SCOPED_TRACE(h);
    const double total = pond->OutflowTotal->GetValue(h);
    EXPECT_NEAR(pond->GetOutflow(1).GetValue(h) + pond->GetOutflow(2).GetValue(h), total,
                1e-9 * std::max(total, 1.0));
  }
}

TEST_F(PondRoutingTest, SimRouteWithStorageRefusesAutomaticOverflowUnlessAllowed) {
  Use(Methods[3]);
  TPond* pond = NewPond("1P");
  AddCustomStorage(*pond, {100, 101}, {1000, 1000});
  AddRating(*pond, 100, {0, 20}, {0, 2});
  pond->SetOverflow(2);
  TSourceNode* source = Source("1S");
  source->Values = {50};
  Chain({source, pond});
  EXPECT_FALSE(pond->EnsureCalculated());
  EXPECT_THAT(LastError(), HasSubstr("Automatic overflow not currently supported with SimRoute."));

  Settings().AllowBeta = true;
  pond->Changed(false, false, true);
  EXPECT_TRUE(pond->EnsureCalculated()) << LastError();
  EXPECT_GT(pond->GetOutflow(2).GetPeak().Value, 0);
}

TEST_F(PondRoutingTest, SimRouteWithoutStoragePassesThePreviousInflow) {
  Use(Methods[3]);
  TSourceNode* source = Source("1S");
  source->Values = {5, 5, 8, 2};
  TPond* pond = NewPond("1P");
  AddRating(*pond, 100, {0, 2}, {0, 10});
  Chain({source, pond});
  ASSERT_TRUE(pond->EnsureCalculated()) << LastError();
  const double expected[] = {0, 5, 5, 8, 2, 2};
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    // Six decimal refinements from one foot end well below a millionth of the rating's range.
    EXPECT_NEAR(pond->OutflowTotal->GetValue(k), expected[k], 1e-6);
    EXPECT_NEAR(pond->Elevation->GetValue(k), 100 + expected[k] / 5, 1e-6);
  }
  EXPECT_EQ(pond->Storage->GetPeak().Value, 0);
}

// ---- End-of-run messages ----

TEST_F(PondRoutingTest, UndescribedPondPassesItsInflow) {
  TSourceNode* source = Source("1S");
  source->Values = {3, 4, 5};
  TPond* pond = NewPond("1P");
  Chain({source, pond});
  ASSERT_TRUE(pond->EnsureCalculated()) << LastError();
  EXPECT_TRUE(HasMessage(*pond, "[40] Hint: Not Described (Outflow=Inflow)"));
  EXPECT_EQ(pond->GetOutflow(1).Values(), pond->Inflow->Values());
}

TEST_F(PondRoutingTest, PondWithoutInflowLeavesItsOutflowsZero) {
  TPond* pond = NewPond("1P");
  MakeLinearReservoir(*pond);
  ASSERT_TRUE(pond->EnsureCalculated()) << LastError();
  EXPECT_TRUE(HasMessage(*pond, "[43] Hint: Has no inflow (Outflow=Zero)"));
  EXPECT_EQ(pond->OutflowTotal->GetPeak().Value, 0);
}

TEST_F(PondRoutingTest, StorageLimitsAndGapsAreReported) {
  struct TCase {
    const char* Name;
    std::function<void(TPond&)> Build;
    std::string Expected;
  };
  const TCase cases[] = {
      {"catch basin without flood elevation",
       [](TPond& pond) { AddRating(pond, 100, {0, 10}, {0, 100}); },
       "[57] Hint: Peaked at 101.00' (Flood elevation advised)"},
      {"gap between storage volumes",
       [](TPond& pond) {
         AddCustomStorage(pond, {100, 102}, {5000, 5000});
         AddCustomStorage(pond, {104, 110}, {5000, 5000});
         AddRating(pond, 100, {0, 10}, {0, 100});
       },
       "[42] Hint: Gap in defined storage above volume #1 at 102.00'"},
      {"device below the storage",
       [](TPond& pond) {
         AddCustomStorage(pond, {100, 110}, {5000, 5000});
         AddRating(pond, 100, {0, 10}, {0, 100});
         AddRating(pond, 99.5, {0, 10}, {0, 1});
       },
       "[44] Hint: Outlet device #2 is below defined storage"},
      {"device above the storage",
       [](TPond& pond) {
         AddCustomStorage(pond, {100, 110}, {5000, 5000});
         AddRating(pond, 100, {0, 10}, {0, 100});
         AddRating(pond, 111, {0, 1}, {0, 1});
       },
       "[92] Warning: Device #2 is above defined storage"},
      {"storage range exceeded",
       [](TPond& pond) {
         AddCustomStorage(pond, {100, 100.5}, {1, 1});  // too small to make Stor-Ind swing
         AddRating(pond, 100, {0, 10}, {0, 100});
       },
       "[93] Warning: Storage range exceeded by 0.50'"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Project.Nodes.Clear();
    TSourceNode* source = Source("1S");
    source->Values = {10};
    TPond* pond = NewPond("1P");
    c.Build(*pond);
    Chain({source, pond});
    ASSERT_TRUE(pond->EnsureCalculated()) << LastError();
    EXPECT_TRUE(HasMessage(*pond, c.Expected)) << (pond->MessageCount() > 0 ? pond->GetMessage(0) : "");
  }
}

// A pond fed far past the top of its storage holds no more above it, and its level is the one at
// which its devices pass what comes in: behind a 6 in orifice, some 200,000 ft of head, which
// storage indication reported as the pond's peak. No method reports such a level: each refuses
// the pond as overtopped, storage indication once its tables have been extended above their top
// by as much as they reach below it, Sim-Route as soon as the storage passes its top.
TEST_F(PondRoutingTest, APondFedFarPastTheTopOfItsStorageIsRefusedAsOvertopped) {
  // Its storage's top, whichever method reached past it.
  ExpectEveryMethodRefuses("OvertoppedPond.pxp",
                           "Pond 1P Overtopped: unable to extend storage above 108.00'");
}

// An overtopped pond is named by its storage's top, whatever level its table reaches past it: a
// pump's discharge elevation of 110 ft sets the table's top over a storage to 106 ft. A pump whose
// lift falls below its curve passes the curve's last flow however high the water stands, which
// no table can rise past: it is named too.
TEST_F(PondRoutingTest, AnOvertoppedPumpedPondIsNamedByItsStoragesTopAndItsPump) {
  for (const TMethodCase& method : Methods) {
    SCOPED_TRACE(method.Name);
    Project.Nodes.Clear();
    Dialogs.Requests.clear();
    Use(method);
    Project.TimeSpanEnd = 21600;
    TSourceNode* source = Source("1S");
    source->Values.assign(73, 20);  // 432,000 cu ft over 6 h into 60,000 cu ft of storage
    TPond* pond = NewPond("1P");
    AddCustomStorage(*pond, {100, 106}, {10000, 10000});
    auto& pump = static_cast<TDevPump&>(pond->AppendDevice(static_cast<int>(TDeviceType::Pump)));
    pump.SetInvert(101);
    pump.OffElev = 100.5;
    pump.DischElev = 110;
    pump.SetStages({0, 2}, {12, 4});  // 2 cfs from 106 ft up, where the lift falls below 4 ft
    pond->Changed(false, true, true);
    Chain({source, pond});
    EXPECT_FALSE(pond->EnsureCalculated()) << "peaked at " << pond->PeakElevation();
    EXPECT_THAT(LastError(), HasSubstr("Pond 1P Overtopped: unable to extend storage above "
                                       "106.00'; Device 1 (Pump) passes at most 2.00 cfs"));
  }
}

// The same for a metric pump well opened from its file: a top of 101.0 m, a pump that lifts its
// last 10 L/s to 101.5 m.
TEST_F(PondRoutingTest, AnOverflowingMetricPumpWellIsNamedByItsTopAndItsPump) {
  ExpectEveryMethodRefuses("PumpWell.pxp", "Pond 1P Overtopped: unable to extend storage above "
                                           "101.000 m; Device 1 (Pump) passes at most ");
}

// Sim-Route lets out what the level at a step's start passes: near its peak a pond lets out too
// little, and under a long step rises past a top that storage indication and shorter steps keep
// it under (here 103.95 ft under Stor-Ind, 103.97 ft at 60 s, against a top of 104). The step,
// not the storage, is then the cause, and the refusal names a step that serves, which does.
TEST_F(PondRoutingTest, ASimRouteStepThatOvertopsThePondIsNamedWithAStepThatServes) {
  TPond* pond = RouteVault(TPondMethod::StorInd, 300, 80);
  ASSERT_TRUE(pond->EnsureCalculated()) << LastError();
  EXPECT_LT(pond->PeakElevation(), 104);

  pond = RouteVault(TPondMethod::SimRoute, 300, 80);
  EXPECT_FALSE(pond->EnsureCalculated()) << "peaked at " << pond->PeakElevation();
  const std::string said = LastError();
  // Steps are shown in hours.
  ASSERT_THAT(said, HasSubstr("Pond 1P Time step too long for Sim-Route: at dt=0.083 hrs the "
                              "pond rises past its storage's top of 104.00' by "));
  const double serves = AdvisedStep(said);
  EXPECT_LT(serves, 300);
  EXPECT_GE(serves, 60) << "no shorter than it need be";

  pond = RouteVault(TPondMethod::SimRoute, serves, 80);
  ASSERT_TRUE(pond->EnsureCalculated()) << LastError();
  EXPECT_LT(pond->PeakElevation(), 104);
}

// A peak inflow a little above what the weir passes at the top, briefly: the storage takes the
// difference, and a short enough step keeps the pond under its top (at 60 s here). A step too
// long to do so is named with one that serves, not refused as overtopped.
TEST_F(PondRoutingTest, ASimRoutePondWhoseStorageTakesAPeakAboveItsTopsOutflowIsNotOvertopped) {
  constexpr double Peak = 80.2;  // cfs, against 80 through the weir at the top
  struct TCase {
    const char* Name;
    double Dt;       // s
    bool Calculates; // else refused naming a shorter step
  };
  const TCase cases[] = {{"60 s", 60, true}, {"180 s", 180, false}, {"300 s", 300, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TPond* pond = RouteVault(TPondMethod::SimRoute, c.Dt, Peak);
    if (c.Calculates) {
      ASSERT_TRUE(pond->EnsureCalculated()) << LastError();
      EXPECT_LT(pond->PeakElevation(), 104);
      continue;
    }
    EXPECT_FALSE(pond->EnsureCalculated()) << "peaked at " << pond->PeakElevation();
    const std::string said = LastError();
    ASSERT_THAT(said, HasSubstr("Time step too long for Sim-Route: at "));
    const double serves = AdvisedStep(said);
    EXPECT_LT(serves, c.Dt);
    pond = RouteVault(TPondMethod::SimRoute, serves, Peak);
    ASSERT_TRUE(pond->EnsureCalculated()) << LastError();
    EXPECT_LT(pond->PeakElevation(), 104);
  }
}

// A paved lot's runoff into a vault that holds nothing above its top, from its file: where the
// inflow of the run, routed to its end at a shorter step, rises past the top anyway (3.2 in at
// 300 s; 3 in at 72 s), the refusal names no shorter step but the pond as overtopped, as a run
// at a much shorter step finds it. Where the whole inflow routed at a shorter step stays under
// (3 in at 300 s), that step is named, with what it was found for: this run's inflow.
TEST_F(PondRoutingTest, ASimRouteRefusalNamesAStepOnlyWhereItKeepsTheRunsWholeInflowUnder) {
  const struct {
    double Depth;  // in
    double Dt;     // s
    bool NamesAStep;
  } cases[] = {{3.2, 300, false}, {3.0, 72, false}, {3.0, 300, true}};
  TempStoreFolder folder;
  const std::string file = folder.Path + "VaultNearItsTop.pxp";
  WriteTestFile(file, ReadTestFile(std::string(PLUVEXIS_FIXTURES) +
                                   "/routing/simroute/VaultNearItsTop.pxp"));
  const auto route = [&](double depth, double dt) {
    TProject project;
    EXPECT_TRUE(project.OpenProject(file, false)) << LastError();
    project.CurrentEvent().StormDepth = depth / 12;
    project.TimeInc = dt;
    Dialogs.Requests.clear();
    const bool calculated = project.CalculateAll();
    project.UnlockFile();
    return calculated ? std::string() : LastError();
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(FloatToStrG(c.Depth) + " in every " + FloatToStrG(c.Dt) + " s");
    const std::string said = route(c.Depth, c.Dt);
    if (c.NamesAStep) {
      EXPECT_THAT(said, HasSubstr(" keeps this run's inflow under it"));
      continue;
    }
    EXPECT_THAT(said, HasSubstr("Pond 1P Overtopped: unable to extend storage above 104.00'"));
    EXPECT_THAT(route(c.Depth, 10), HasSubstr("Overtopped")) << "at a step of 10 s too";
  }
}

// A Dyn-Stor-Ind step brackets its target between two rows of the routing table near where the
// step before ended. Where the devices pass the same at a level each time, a row's storage and
// flows are found again instead of evaluated anew, under the tailwaters they were found at where
// a device reads its tailwater (here the level of the pond below, which moves every step). The
// rating that reads none runs straight between its rows, so most steps make no trial either.
TEST_F(PondRoutingTest, ADynStorIndStepEvaluatesItsBracketsRowsAgainOnlyWhereTheyMayDiffer) {
  struct TCase {
    const char* Name;
    bool HeadLoss;         // the rating reads its tailwater
    double FewestPerStep;  // trial states evaluated a step, on average over the run
    double MostPerStep;
  };
  const TCase cases[] = {{"a rating that reads no tailwater", false, 0, 0.6},
                         {"a rating that reads the level below", true, 2.2, 32}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Project.Nodes.Clear();
    Dialogs.Requests.clear();
    Use(Methods[1]);
    TSourceNode* source = Source("1S");
    Project.TimeInc = 60;
    UseStorm(*source, 60);
    TPond* pond = NewPond("1P");
    AddCustomStorage(*pond, {100, 110}, {10000, 10000});
    AddRating(*pond, 100, {0, 1, 2, 6}, {0, 5, 15, 60}).HeadLoss = c.HeadLoss;
    TPond* below = NewPond("2P");
    AddCustomStorage(*below, {99, 106}, {2000, 2000});
    AddRating(*below, 99, {0, 7}, {0, 100});
    Chain({source, pond, below});
    ASSERT_TRUE(below->EnsureCalculated()) << LastError();
    ASSERT_GT(below->PeakElevation(), 100) << "the level below reaches the rating's invert";
    const double perStep =
        static_cast<double>(pond->DynState.Evaluations) / pond->Elevation->Count();
    EXPECT_GE(perStep, c.FewestPerStep);
    EXPECT_LE(perStep, c.MostPerStep);
  }
}

// A Dyn-Stor-Ind step whose first trial could only meet its target (storage and rating running
// straight between the levels that bracket it, the target far above what rounding moves) takes
// the level without making the trial, and finds what the trial would have, to the bit. The same
// pond whose rating reads a tailwater that never reaches its invert makes every trial and is the
// reference: a storm rising out of nothing, whose first targets are too small to be sure of,
// past rows of the storage and of the rating, to the pond draining away; a rating run past its
// last row; a pond standing on a storage row from the start; a step held to what the pond can
// let out.
TEST_F(PondRoutingTest, ADynStorIndStepSureOfItsTrialFindsWhatTheTrialWould) {
  struct TCase {
    const char* Name;
    TDynamicRealArray Elevations, Areas, Heads, Flows;
    bool Extrapolate;
    double Dt;
    double Start;
    double Rise;  // the storm's first hour grows as the time to this power
  };
  const TCase cases[] = {
      {"rows of storage and rating between", {100, 102, 105, 110}, {2000, 5000, 8000, 12000},
       {0, 0.5, 1, 2, 4, 8}, {0, 1, 4, 12, 40, 150}, false, 60, 0, 1},
      {"a storm rising out of almost nothing", {100, 102, 105, 110}, {2000, 5000, 8000, 12000},
       {0, 0.5, 1, 2, 4, 8}, {0, 1, 4, 12, 40, 150}, false, 60, 0, 6},
      {"a rating run past its last row", {100, 110}, {3000, 3000}, {0, 1, 2}, {0, 3, 10}, true,
       300, 0, 1},
      {"started on a storage row", {99, 100, 108}, {2000, 6000, 20000}, {0, 0.25, 3, 8},
       {0, 2, 45, 200}, false, 30, 100, 1},
      {"a rating steeper than the step", {100, 106}, {300, 300}, {0, 0.1, 6}, {0, 20, 400},
       false, 300, 0, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::vector<double>> found[2];
    int32_t evaluations[2] = {};
    for (const bool readsTailwater : {false, true}) {
      Project.Nodes.Clear();
      Dialogs.Requests.clear();
      Use(Methods[1]);
      Project.TimeInc = c.Dt;
      TSourceNode* source = Source("1S");
      UseStorm(*source, c.Dt);
      for (std::size_t k = 0; k * c.Dt < 3600; ++k)
        source->Values[k] = 60 * std::pow(k * c.Dt / 3600, c.Rise);
      TPond* pond = NewPond("1P");
      AddCustomStorage(*pond, c.Elevations, c.Areas);
      TDevSpecial& rating = AddRating(*pond, 100, c.Heads, c.Flows);
      rating.Extrapolate = c.Extrapolate;
      rating.HeadLoss = readsTailwater;
      pond->StartLevel = c.Start;
      Chain({source, pond});
      ASSERT_TRUE(pond->EnsureCalculated()) << LastError();
      for (const THydro* series : {pond->Elevation.get(), pond->Storage.get(),
                                   pond->OutflowTotal.get(), &pond->GetOutflow(1)})
        found[readsTailwater].push_back(series->Values());
      evaluations[readsTailwater] = pond->DynState.Evaluations;
    }
    for (std::size_t k = 0; k < found[0].size(); ++k) {
      ASSERT_EQ(found[0][k].size(), found[1][k].size());
      for (std::size_t i = 0; i < found[0][k].size(); ++i)
        ASSERT_EQ(std::bit_cast<uint64_t>(found[0][k][i]), std::bit_cast<uint64_t>(found[1][k][i]))
            << "series " << k << " at ordinate " << i << ": " << found[0][k][i] << " against "
            << found[1][k][i];
    }
    // Each step makes its trial where it is not sure of it, beside the rows it finds anew.
    const auto steps = static_cast<int32_t>(found[0][0].size());
    EXPECT_GT(evaluations[1] - evaluations[0], steps / 2) << "most steps made no trial";
  }

  // A subcatchment's runoff, which starts from millionths of a cubic foot, into a pond whose
  // first trials then miss their targets by more than the tolerance: 1P, and beside it 2P, the
  // same with the rating reading its (absent) tailwater.
  TProject project;
  LoadProjectFromFile(project,
                      std::string(PLUVEXIS_FIXTURES) + "/routing/DynStraightTrials.pxp",
                      lmSkipDuplicates, lsAllSections);
  ASSERT_TRUE(project.CalculateAll()) << LastError();
  const auto* sure = static_cast<const TPond*>(project.FindNode("1P"));
  const auto* made = static_cast<const TPond*>(project.FindNode("2P"));
  ASSERT_TRUE(sure && made);
  const auto bits = [](const THydro& series) {
    std::vector<uint64_t> all;
    for (const double value : series.Values()) all.push_back(std::bit_cast<uint64_t>(value));
    return all;
  };
  EXPECT_EQ(bits(*sure->Elevation), bits(*made->Elevation));
  EXPECT_EQ(bits(*sure->Storage), bits(*made->Storage));
  EXPECT_EQ(bits(*sure->OutflowTotal), bits(*made->OutflowTotal));
  EXPECT_LT(sure->DynState.Evaluations * 4, made->DynState.Evaluations);
}

// A Dyn-Stor-Ind step that finds a row of the routing table again takes the trial made there only
// under the tailwaters it was made at: StorIndCases' chain, each pond reading the level of the one
// below through an orifice, weirs, a culvert or a rating table, routed step by step, gives to the
// bit what it gives where no row's trial is ever found again. There, each pond also has a flow
// match on its discarded outflow, matching a link that carries nothing: it passes nothing, but
// keeps a time of its own, so that every trial is made anew.
TEST_F(PondRoutingTest, ADynStorIndRowTrialStandsOnlyUnderTheTailwatersItWasMadeAt) {
  const std::string text =
      ReadTestFile(std::string(PLUVEXIS_FIXTURES) + "/routing/StorIndCases.pxp");
  std::string anew;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t next = text.find("\n[NODE]", at + 1);
    if (next == std::string::npos) next = text.size();
    std::string block = text.substr(at, next - at);
    if (block.find("\nType=Pond") != std::string::npos)
      block += "\n[DEVICE]\nType=FlowMatch\nInvert=90\nRouting=Discarded\nMatchNode=0L\n"
               "MatchOutflow=Primary\nDiam=1\nC=0.6";
    anew += block;
    at = next;
  }
  anew += "\n\n[NODE]\nNumber=0L\nType=Link\nXYPos=0 0\n";
  TempStoreFolder folder;
  const std::string file = folder.Path + "EveryTrialAnew.pxp";
  WriteTestFile(file, anew);
  std::map<std::string, std::vector<std::vector<uint64_t>>> series[2];
  int32_t evaluations[2] = {};
  for (const bool everyTrialAnew : {false, true}) {
    TProject project;
    LoadProjectFromFile(project,
                        everyTrialAnew ? file
                                       : std::string(PLUVEXIS_FIXTURES) + "/routing/StorIndCases.pxp",
                        lmSkipDuplicates, lsAllSections);
    project.PondMethod = TPondMethod::DynStorInd;
    project.ReachMethod = TReachMethod::DynStorInd;
    ASSERT_TRUE(project.CalculateAll()) << LastError();
    for (TNode* node : project.Nodes) {
      auto* pond = dynamic_cast<TPond*>(node);
      if (!pond) continue;
      evaluations[everyTrialAnew] += pond->DynState.Evaluations;
      for (const THydro* hydro : {pond->Elevation.get(), pond->Storage.get(),
                                  pond->OutflowTotal.get(), &pond->GetOutflow(1),
                                  &pond->GetOutflow(2)}) {
        std::vector<uint64_t> bits;
        for (const double value : hydro->Values()) bits.push_back(std::bit_cast<uint64_t>(value));
        series[everyTrialAnew][pond->Number].push_back(std::move(bits));
      }
    }
  }
  ASSERT_EQ(series[0].size(), 7u);
  for (const auto& [number, kept] : series[0]) {
    SCOPED_TRACE(number);
    const auto& made = series[1][number];
    ASSERT_EQ(kept.size(), made.size());
    for (std::size_t k = 0; k < kept.size(); ++k) {
      const auto differs = std::mismatch(kept[k].begin(), kept[k].end(), made[k].begin(), made[k].end());
      EXPECT_TRUE(differs.first == kept[k].end() && differs.second == made[k].end())
          << "series " << k << " from ordinate " << differs.first - kept[k].begin();
    }
  }
  // Rows' trials were found again where the devices read no moving tailwater.
  EXPECT_LT(evaluations[0], evaluations[1]);
}

// Where the straight trial is sure of a step's level: only with a target between the rows that
// bracket it, no knee of the storage or the rating between them, and a target far above what
// rounding moves.
TEST(DynStorIndSureTrial, OnlyWhereNoKneeLiesBetweenItsRows) {
  constexpr double Dt = 60;  // s
  // A pond of 1,000 sq ft over a rating of 2 cfs a foot, straight between its knees at 100, 101
  // and 103 ft.
  const auto row = [](double elevation) {
    TTrialState state;
    state.Elevation = elevation;
    state.Storage = 1000 * (elevation - 100);
    state.Outflow = 2 * (elevation - 100);
    state.StorageIndication = state.Storage + state.Outflow * Dt / 2;
    return state;
  };
  struct TCase {
    const char* Name;
    std::vector<double> Kinks;
    double Low, High;  // ft
    double Share;      // of the way from the low row's indication to the high one's
    bool Sure;
  };
  const TCase cases[] = {
      {"between two knees", {100, 101, 103}, 101.5, 102, 0.5, true},
      {"on a knee below", {100, 101, 103}, 101, 101.5, 0.5, true},
      {"up to a knee above", {100, 101, 103}, 102.5, 103, 0.5, true},
      {"across a knee", {100, 101, 103}, 102.5, 103.5, 0.5, false},
      {"with no knees known", {}, 101.5, 102, 0.5, false},
      {"outside the rows", {100, 101, 103}, 101.5, 102, 1.5, false},
      {"at the low row", {100, 101, 103}, 101.5, 102, 0, false},
      {"a target rounding could miss", {100, 101, 103}, 100, 100 + 1e-9, 0.5, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDynState dyn;
    dyn.StraightKinks = c.Kinks;
    dyn.LevelScale = 103;
    dyn.TrialScale = 1000 * 3 + 2 * 3 * Dt / 2;
    const TTrialState lo = row(c.Low), hi = row(c.High);
    const double span = hi.StorageIndication - lo.StorageIndication;
    const double d = c.Share * span;
    EXPECT_EQ(TrialSurelyMeets(dyn, lo.StorageIndication + d, d, span, lo, hi, Dt), c.Sure);
  }
}

// A routing trial reads a pond's storage from rows taken as the run starts: it is StorageAt's,
// to the bit, at every level (below the lowest row, on and between rows, over the top) in any
// order, for every storage a pond may have, and again once the rows were edited.
TEST_F(PondRoutingTest, ATrialReadsTheStorageStorageAtGivesToTheBit) {
  struct TCase {
    const char* Name;
    std::function<void(TPond&)> Build;
  };
  const auto cumulative = [](TPond& pond, const TDynamicRealArray& elevations,
                             const TDynamicRealArray& storages) -> TChamberCustom& {
    TChamberCustom& element = AddCustomStorage(pond, elevations, {});
    element.SetStages(TStageType::CumStore, TPondShape::Prismatic, elevations, {1, 0.4, 0.35, 1},
                      {}, {}, storages, {}, false);
    return element;
  };
  const TCase cases[] = {
      {"areas between rows", [](TPond& pond) {
         AddCustomStorage(pond, {100, 101.5, 104, 107.25}, {5000, 7100, 9000, 15000});
       }},
      {"stored volumes with voids and multipliers", [&](TPond& pond) {
         TChamberCustom& element = cumulative(pond, {98.2, 99, 103.7, 110}, {0, 900, 31000, 90000});
         element.StoreMult = 3;
         element.OpenSpace = 0.3;
         pond.StoreMult = 1.7;
       }},
      {"two tables side by side", [&](TPond& pond) {
         AddCustomStorage(pond, {100, 102, 106}, {3000, 3300, 4100});
         cumulative(pond, {101, 101.1, 105, 109}, {0, 10, 20000, 45000});
       }},
      {"areas by the conic law", [](TPond& pond) {
         TChamberCustom& element = AddCustomStorage(pond, {100, 103, 108}, {2000, 6000, 15000});
         element.Shape = TPondShape::Conic;
         element.Recalc = true;
       }},
      {"a table embedded in another", [](TPond& pond) {
         AddCustomStorage(pond, {100, 110}, {20000, 20000});
         AddCustomStorage(pond, {101, 104}, {500, 500}).Imbed = 0;
       }},
  };
  // Up and down past every row, straight onto rows, and far outside the tables.
  std::vector<double> levels;
  for (double z = 96; z < 112; z += 0.3) levels.push_back(z);
  for (double z = 112; z > 96; z -= 0.7) levels.push_back(z);
  for (double z : {100.0, 107.25, 98.2, 110.0, 115.0, 90.0, 101.5, 101.1, 104.0, 99.0})
    levels.push_back(z);
  const auto expectStorageAtEveryLevel = [&](TPond& pond) {
    pond.TakeLinearStorage();
    for (const double z : levels) {
      TPondStorage expected;
      pond.StorageAt(true, expected, z);
      const double trial = pond.TrialStorage(z);
      ASSERT_EQ(std::memcmp(&trial, &expected.Storage, sizeof trial), 0)
          << "at " << z << ": " << trial << " against " << expected.Storage;
    }
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Project.Nodes.Clear();
    TPond* pond = NewPond("1P");
    c.Build(*pond);
    expectStorageAtEveryLevel(*pond);
    // The rows edited: the next take reads them as they now stand.
    auto& first = static_cast<TChamberCustom&>(*pond->GetStorage(0));
    first.SetStages(TStageType::Area, TPondShape::Prismatic, {99.5, 100.5, 106}, {}, {},
                    {1000, 8000, 8500}, {}, {}, false);
    expectStorageAtEveryLevel(*pond);
  }
}

// A run reads the pond's storage as it stands when the run starts: rows edited since the run
// before route as they would in a project that always had them.
TEST_F(PondRoutingTest, ADynamicRunRoutesRowsEditedSinceTheRunBefore) {
  for (const TMethodCase& method : {Methods[1], Methods[3]}) {
    SCOPED_TRACE(method.Name);
    const auto route = [&](bool edited, bool routedBefore) {
      Project.Nodes.Clear();
      Dialogs.Requests.clear();
      Use(method);
      TSourceNode* source = Source("1S");
      Project.TimeInc = 60;
      UseStorm(*source, 60);
      TPond* pond = NewPond("1P");
      TChamberCustom& rows = AddCustomStorage(*pond, {100, 102, 110}, {6000, 8000, 12000});
      AddRating(*pond, 100, {0, 1, 2, 6}, {0, 5, 15, 60});
      TPond* below = NewPond("2P");
      AddCustomStorage(*below, {99, 106}, {2000, 2000});
      AddRating(*below, 99, {0, 7}, {0, 100});
      Chain({source, pond, below});
      if (routedBefore) {
        EXPECT_TRUE(below->EnsureCalculated()) << LastError();
      }
      if (edited) {
        rows.SetStages(TStageType::Area, TPondShape::Prismatic, {100, 101, 110}, {}, {},
                       {1500, 2500, 5000}, {}, {}, false);
        pond->Changed(false, true, true);
      }
      EXPECT_TRUE(below->EnsureCalculated()) << LastError();
      return std::make_pair(pond->Elevation->Values(), below->Elevation->Values());
    };
    const auto fresh = route(true, false);
    const auto before = route(false, false);
    const auto again = route(true, true);
    EXPECT_NE(before.first, fresh.first) << "the edit changes the levels";
    EXPECT_EQ(again.first, fresh.first);
    EXPECT_EQ(again.second, fresh.second);
  }
}

// ---- Faults reported instead of hanging or dropping flow ----

TEST_F(PondRoutingTest, SimRouteWithoutStorageStopsWhenDischargeStopsRising) {
  struct TCase {
    const char* Name;
    double Multiplier;
    TDynamicRealArray Flows;
  };
  const TCase cases[] = {{"zero multiplier", 0, {0, 10}}, {"all-zero rating", 1, {0, 0}},
                         {"rating capped below the inflow", 1, {0, 4}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Project.Nodes.Clear();
    Dialogs.Requests.clear();
    Use(Methods[3]);
    TSourceNode* source = Source("1S");
    source->Values = {5};
    TPond* pond = NewPond("1P");
    AddRating(*pond, 100, {0, 2}, c.Flows).DischMult = c.Multiplier;
    Chain({source, pond});
    EXPECT_FALSE(pond->EnsureCalculated());
    EXPECT_THAT(LastError(), HasSubstr("Unable to extend discharge table above "));
  }
}

TEST_F(PondRoutingTest, SimRouteWithoutStorageStepsDownNoLowerThanItsDevices) {
  Use(Methods[3]);
  TSourceNode* source = Source("1S");
  source->Values = {-5};  // a negative inflow can never be matched by a discharge
  TPond* pond = NewPond("1P");
  AddRating(*pond, 100, {0, 2}, {0, 10});
  Chain({source, pond});
  ASSERT_TRUE(pond->EnsureCalculated()) << LastError();
  EXPECT_EQ(pond->Elevation->GetValue(3), 100);
  EXPECT_EQ(pond->OutflowTotal->GetValue(3), 0);
}

TEST_F(PondRoutingTest, BadRoutingsAndEmbeddingsAreReportedAtTheStart) {
  struct TCase {
    const char* Name;
    std::function<void(TPond&)> Break;
    std::string Expected;
  };
  const TCase cases[] = {
      {"devices in a loop",
       [](TPond& pond) {
         AddRating(pond, 100, {0, 1}, {0, 1}, -3);
         AddRating(pond, 100, {0, 1}, {0, 1}, -2);
       },
       "Outlet devices cannot form a loop!"},
      {"device into a device that does not exist",
       [](TPond& pond) { AddRating(pond, 100, {0, 1}, {0, 1}, -7); }, "Device 7"},
      {"device to an outflow a pond does not have",
       [](TPond& pond) { AddRating(pond, 100, {0, 1}, {0, 1}, 5); }, "Outflow 5"},
      {"storage embedded in itself", [](TPond& pond) { pond.GetStorage(0)->Imbed = 0; },
       "is embedded in itself"},
      {"storage embedded in a missing volume", [](TPond& pond) { pond.GetStorage(0)->Imbed = 4; },
       "which does not exist"},
      {"storage embedded in an embedded volume",
       [](TPond& pond) {
         for (int32_t outer : {0, 1}) {
           auto& inner = static_cast<TChamberPrism&>(pond.AppendStorage(0));
           inner.SetInvert(100);
           inner.Height = inner.BotWidth = inner.BotLength = 1;
           inner.Imbed = outer;
         }
       },
       "Storage volume #3 (Prismatoid) is embedded in volume #2, which is itself embedded"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Project.Nodes.Clear();
    Dialogs.Requests.clear();
    TPond* pond = LinearReservoirFedBy({10});
    c.Break(*pond);
    pond->Changed(false, true, true);
    EXPECT_FALSE(pond->EnsureCalculated());
    EXPECT_THAT(LastError(), HasSubstr(c.Expected));
  }
}

// A switching device that latches on once the water reaches 105 during a run, and stays on
// until it is reset: left on, every table built afterwards would flow from the bottom.
class TLatchDevice : public TDevice {
public:
  explicit TLatchDevice(TPond* pond) : TDevice(pond, TDeviceType::Special) {}
  bool IsTimeDependent() const override { return true; }
  void ResetState(bool active) override { On = active; }
  double InletInvert() const override { return 105; }
  bool On = false;

protected:
  void FlowLaw(uint8_t mode, TDeviceFlowData& result, double headwater, double /*tailwater*/,
               double step) override {
    if (step >= 0 && mode == fmNormal && headwater > 105) On = true;
    result.Flow = (On || headwater > 105) ? 5 : 0;
  }
};

TEST_F(PondRoutingTest, SwitchingDevicesAreResetBeforeEveryTable) {
  TPond* pond = LinearReservoirFedBy({10});
  pond->Devices.push_back(std::make_unique<TLatchDevice>(pond));
  pond->Changed(false, true, true);
  auto& latch = static_cast<TLatchDevice&>(*pond->Devices.back());

  ASSERT_TRUE(pond->EnsureCalculated()) << LastError();
  const TDynamicRealArray first = pond->OutflowTotal->Values();
  latch.On = true;  // as a previous run or evaluation may leave it
  EXPECT_NEAR(pond->LowestFlowElevOfOutflow(1), 100, 1e-9) << "the rating flows from 100";
  pond->Devices.erase(pond->Devices.begin());  // the latch alone
  pond->SequencesValid = false;
  pond->Changed(false, true, true);
  latch.On = true;
  EXPECT_NEAR(pond->LowestFlowElevOfOutflow(1), 105, 1e-6);

  // Routing again after the latch was left on gives the same result as the first run.
  pond->Devices.insert(pond->Devices.begin(), std::make_unique<TDevSpecial>(pond));
  static_cast<TDevSpecial&>(*pond->Devices.front()).SetInvert(100);
  static_cast<TDevSpecial&>(*pond->Devices.front()).SetStages({0, 20}, {0, 200});
  pond->SequencesValid = false;
  pond->Changed(false, true, true);
  latch.On = true;
  ASSERT_TRUE(pond->EnsureCalculated()) << LastError();
  EXPECT_EQ(pond->OutflowTotal->Values(), first);
}

}  // namespace

namespace {

// FNV-1a over the bits of every ordinate of a node's ten series, its detention times and the text
// of its messages: any change in any of them changes it.
uint64_t ResultDigest(TNode& node) {
  uint64_t digest = 14695981039346656037ULL;
  const auto add = [&digest](const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) digest = (digest ^ bytes[i]) * 1099511628211ULL;
  };
  const auto addNumber = [&add](double value) { add(&value, sizeof value); };
  std::vector<const THydro*> series = {node.Inflow.get(), node.OutflowTotal.get(),
                                       node.Volume.get(),  node.Overflow.get(),
                                       node.Elevation.get(), node.Storage.get()};
  for (const TOutflow& outflow : node.Outflows) series.push_back(outflow.Hydro.get());
  for (const THydro* hydro : series) {
    addNumber(hydro->Count());
    for (double value : hydro->Values()) addNumber(value);
  }
  if (auto* pond = dynamic_cast<TPond*>(&node)) {
    addNumber(pond->DetentionTimes().PlugFlowTime);
    addNumber(pond->DetentionTimes().CenterMassTime);
  }
  // The messages as read: the stored text keeps its quantities' values in a form of its own.
  for (int i = 0; i < node.MessageCount(); ++i) {
    const std::string message = node.GetMessage(i);
    add(message.data(), message.size() + 1);
  }
  return digest;
}

}  // namespace

// A pond can let out no more than comes in and its start can release. A pond that does says by
// how much, and why: 2P fills past the top of its storage, where none is left to hold the
// inflow back and a shorter step only follows that closer (its ratio is 1.06 at 300 s, 1.04 at
// 60 s and 1.09 at 15 s), so the overtopping is named; the wet well of PumpAndTube stays within
// its storage, and a shorter step is what it needs. 1P, which overflows automatically, and 3P,
// which drains from its start level, stay within theirs.
TEST_F(PondRoutingTest, AnOvershootIsWarnedWithItsRatioAndItsCause) {
  const struct {
    const char* File;
    const char* Pond;
    const char* Cause;
  } cases[] = {
      {"/routing/StorIndCases.pxp", "2P", " (storage range exceeded)"},
      {"/reports/PumpAndTube.pxp", "1P", " (smaller dt advised)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    TProject project;
    LoadProjectFromFile(project, std::string(PLUVEXIS_FIXTURES) + c.File, lmSkipDuplicates,
                        lsAllSections);
    ASSERT_TRUE(project.CalculateAll()) << LastError();
    const auto& overshooting = dynamic_cast<const TPond&>(*project.FindNode(c.Pond));
    const double release = overshooting.Inflow->GetPeak().Value + overshooting.StartRelease;
    const double ratio = overshooting.OutflowTotal->GetPeak().Value / release;
    ASSERT_GT(ratio, 1.01);
    const std::string start = overshooting.StartRelease > 0 ? " and start release" : "";
    EXPECT_TRUE(HasMessage(overshooting, "[94] Warning: Peak outflow " + FloatToStrF(ratio, 2) +
                                             " x peak inflow" + start + c.Cause));
  }
  TProject project;
  LoadProjectFromFile(project, std::string(PLUVEXIS_FIXTURES) + "/routing/StorIndCases.pxp",
                      lmSkipDuplicates, lsAllSections);
  ASSERT_TRUE(project.CalculateAll()) << LastError();
  for (const char* number : {"1P", "3P"}) {
    const TNode& node = *project.FindNode(number);
    for (int i = 0; i < node.MessageCount(); ++i)
      EXPECT_FALSE(node.GetMessage(i).starts_with("[94]")) << number << ": " << node.GetMessage(i);
  }
}

// Ponds that take every path of the Stor-Ind table search, opened from their file: automatic
// overflow at the storage top, rows added above a coarse table, a pond
// draining from its start level, a rating whose flow falls with the level (so the table cannot be
// searched from the last row), and chained ponds checked against the stage below through devices
// with and without state. Each node's results are stored as the digest the calculation gave
// before its searches started from the row the last one ended on; they must stay to the bit.
// 3P's is the one given since a step that drains the pond below its outlets gives back what the
// step before let out beyond what was there, and since a pond started at a level stands there at
// the first ordinate, where its books start, the step after letting out that ordinate's flow over
// the whole step (as the linear reservoir's drawdown checks by hand).
// 2P's and 7P's add the warning that their outflow peaks above their inflow's, as they do, and
// that it does as they fill past the top of their storage. 7P's is the one given since its
// orifice was widened from 6 to 7.8 in: it rose 47 ft above its 8 ft of storage, where no pond is
// routed any more, and now rises 6.7 ft above; a pond with storage is no longer taken by a table
// rebuilt above one extended as far again as it reached.
TEST_F(PondRoutingTest, StorIndPathsKeepTheirResultsToTheBit) {
  const struct {
    const char* Number;
    uint64_t Digest;
  } nodes[] = {
      {"1S", 3667494176346110117ULL},  {"1P", 1311997428965609638ULL},
      {"2P", 5726509573485872819ULL},  {"3P", 11865756412031094111ULL},
      {"4P", 16017279609541896740ULL}, {"5P", 1541325168884533303ULL},
      {"6P", 12342697205890713808ULL}, {"7P", 18192916791018717786ULL},
  };
  TProject project;
  LoadProjectFromFile(project, std::string(PLUVEXIS_FIXTURES) + "/routing/StorIndCases.pxp",
                      lmSkipDuplicates, lsAllSections);
  ASSERT_TRUE(project.CalculateAll()) << LastError();
  for (const auto& expected : nodes) {
    SCOPED_TRACE(expected.Number);
    TNode* node = project.FindNode(expected.Number);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(ResultDigest(*node), expected.Digest);
  }
}


// A storage's row searched from the one found before is the first from 1 holding at least as
// much, as the search from the first row finds it: over flat rows, with the storage rising,
// falling and jumping, on the rows and off them.
TEST(PondRowHolding, FromTheLastRowAsFromTheFirst) {
  const std::vector<TDynamicRealArray> tables = {
      {0, 1, 2, 3, 4, 5}, {0, 0, 1, 1, 1, 2, 5, 5}, {0, 2}, {3, 3, 3, 3}, {-0.0, 0, 0.5, 0.5}};
  for (const TDynamicRealArray& table : tables) {
    std::vector<double> grid;
    for (double storage = table.front() - 1; storage <= table.back() + 1; storage += 0.25)
      grid.push_back(storage);
    std::vector<double> storages = grid;
    storages.insert(storages.end(), grid.rbegin(), grid.rend());
    for (std::size_t i = 0; i < grid.size(); ++i) {
      storages.push_back(grid[i]);
      storages.push_back(grid[grid.size() - 1 - i]);
    }
    storages.push_back(std::nan(""));
    storages.push_back(table.back());
    int32_t row = 1;
    for (const double storage : storages) {
      int32_t unused = 1;
      ASSERT_EQ(RowHolding(table, storage, true, row), RowHolding(table, storage, false, unused))
          << "storage " << storage << " in a table of " << table.size() << " rows";
    }
  }
}
