// Reach routing: the linear reach against the closed-form recurrence of each method, mass balance
// over a storm for all eight methods, Muskingum-Cunge and Convex coefficients against the
// textbook formulas, a cascade of sub-reaches against reaches in series, translation, surcharged
// pipes, overflow, automatic pipe sizing and the errors a run reports.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>

#include "project/Hydro.h"
#include "project/Uunits.h"
#include "routing/ReachTestHelpers.h"

namespace {

class ReachRoutingTest : public ReachProjectTest {
protected:
  void Use(const TMethodCase& method) { UseRouting(method.Pond, method.Reach); }

  TReach* LinearReachFedBy(const std::vector<double>& inflow) {
    TReach* reach = NewReach("1R");
    MakeLinearReach(*reach);
    Feed(*reach, inflow);
    return reach;
  }

  static std::vector<double> Ordinates(const THydro& hydro) {
    return hydro.Values();
  }

  // Inflow volume less outflow volume and final storage, as a share of the inflow volume.
  static double MassError(TReach& reach) {
    const double in = reach.Inflow->GetVolume().Value;
    double out = 0;
    for (int i = 1; i <= 2; ++i) out += reach.GetOutflow(i).GetVolume().Value;
    const double stored = reach.Storage->GetValue(reach.Storage->Count() - 1);
    return (in - out - stored) / in;
  }
};

// Storage indication on the linear reach (S = K O, K = 1,000 s, dt = 300 s) is the trapezoidal
// rule O(n) = (a (I(n-1) + I(n)) + (1 - a) O(n-1)) / (1 + a), a = dt / 2K = 0.15. Both storage
// indication methods start from an empty reach and an inflow of 0 half a step before the first
// ordinate, and take the first ordinate's inflow in over that half step. Sim-Route is the explicit
// step lagged once: O(n) = O(n-1) + (I(n-1) - O(n-1)) dt / K.
TEST_F(ReachRoutingTest, LinearReachFollowsEachMethodsRecurrence) {
  const std::vector<double> fromZero{1.30435, 3.57278, 5.24945, 6.48872, 7.40471, 8.08174};
  struct TCase {
    const char* Name;
    TMethodCase Method;
    int32_t SubIntervals;
    std::vector<double> Inflow;
    std::vector<double> Outflow;
  };
  const TCase cases[] = {
      {"Dyn-Stor-Ind", AllMethods[2], 1, {10}, fromZero},
      {"Dyn-Stor-Ind, 3 sub-intervals", AllMethods[2], 3, {10}, fromZero},
      {"Stor-Ind", AllMethods[0], 1, {10}, fromZero},
      {"Stor-Ind from a dry first ordinate", AllMethods[0], 1, {0, 10},
       {0, 1.30435, 3.57278, 5.24945, 6.48872, 7.40471}},
      {"Sim-Route", AllMethods[3], 1, {10}, {0, 3.0, 5.1, 6.57, 7.599, 8.3193}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Project.Nodes.Clear();
    Use(c.Method);
    Project.SubIntervals = c.SubIntervals;
    TReach* reach = LinearReachFedBy(c.Inflow);
    ASSERT_TRUE(reach->EnsureCalculated()) << LastError();
    ASSERT_EQ(reach->GetOutflow(1).Count(), 6);
    for (int k = 0; k < 6; ++k) {
      SCOPED_TRACE(k);
      const double out = c.Outflow[k];
      // The expected values are given to five or six significant digits.
      EXPECT_NEAR(reach->GetOutflow(1).GetValue(k), out, 5e-6);
      EXPECT_NEAR(reach->Storage->GetValue(k), 1000 * out, 5e-3);
      EXPECT_NEAR(reach->Elevation->GetValue(k), 100 + out / 10, 1e-6);
    }
  }
}

// A base flow has been flowing before the run: storage indication starts the reach carrying it
// steadily, holding S = K O (1,000 s x 5 cfs = 5,000 cu ft at 0.5 ft), while runoff that steps
// up at the first ordinate enters a reach empty of it, as in the step response above. The
// linear reach adds the two: 5 cfs and the step response to 10 cfs. The reach below carries
// from the start what the one above lets out there, and routes the rest from empty by the same
// recurrence. Translated, the reach lets out before the run what it carried then.
TEST_F(ReachRoutingTest, StorageIndicationStartsCarryingTheFlowAlreadyFlowing) {
  // The step response takes the first ordinate in over the half step before it; the reach below
  // carries from the start what the one above lets out at the first ordinate.
  std::vector<double> step{0.15 * 10 / 1.15}, below{0};
  for (int n = 1; n < 6; ++n) {
    step.push_back((0.15 * 20 + 0.85 * step.back()) / 1.15);
    below.push_back((0.15 * (step[n - 1] + step[n] - 2 * step[0]) + 0.85 * below.back()) / 1.15);
  }
  for (const TMethodCase& method : {AllMethods[0], AllMethods[1]}) {
    SCOPED_TRACE(ReachMethodToStr(method.Reach));
    Project.Nodes.Clear();
    Use(method);
    TSourceNode* runoff = Source("1S");
    runoff->Values = {10};
    TReach* upper = NewReach("1R");
    TReach* lower = NewReach("2R");
    MakeLinearReach(*upper);
    MakeLinearReach(*lower);
    upper->SetBaseFlow(5);
    Chain({runoff, upper, lower});
    ASSERT_TRUE(Project.CalculateAll()) << LastError();
    if (method.Reach == TReachMethod::StorIndTrans) {
      EXPECT_NEAR(upper->GetOutflow(1).GetValue(0), 5, 1e-9);
      continue;
    }
    for (int k = 0; k < 6; ++k) {
      SCOPED_TRACE(k);
      EXPECT_NEAR(upper->GetOutflow(1).GetValue(k), 5 + step[k], 5e-9);
      EXPECT_NEAR(upper->Storage->GetValue(k), 1000 * (5 + step[k]), 5e-6);
      EXPECT_NEAR(upper->Elevation->GetValue(k), 100 + (5 + step[k]) / 10, 1e-9);
      EXPECT_NEAR(lower->GetOutflow(1).GetValue(k), 5 + step[0] + below[k], 5e-9);
    }
  }
}

// A span that starts while runoff flows: the books start half a step before the first ordinate,
// and the reach with them, holding only what carries the flow it carried before the run (S = K q
// on the linear reach, K = 1,000 s; a travel time of it too, translated). Over that half step it
// takes in the first ordinate's inflow I and lets out its outflow O, so by hand
// O = (K q + I dt / 2) / (K + dt / 2), and it prints that start, never below empty, whatever
// the step.
TEST_F(ReachRoutingTest, AReachStartedWhileRunoffFlowsStartsWithWhatItHeld) {
  constexpr double K = 1000, Runoff = 10;
  for (const TMethodCase& method : {AllMethods[0], AllMethods[1]})
    for (const double dt : {60.0, 300.0, 3600.0})
      for (const double base : {0.0, 5.0}) {
        SCOPED_TRACE(std::string(ReachMethodToStr(method.Reach)) + " at " + std::to_string(dt) +
                     " s, base flow " + std::to_string(base));
        Project.Nodes.Clear();
        Use(method);
        Project.TimeInc = dt;
        Project.TimeSpanEnd = 5 * dt;
        TReach* reach = LinearReachFedBy({Runoff});
        reach->SetBaseFlow(base);
        ASSERT_TRUE(Project.CalculateAll()) << LastError();
        const double inflow = Runoff + base;
        const double first = (K * base + inflow * dt / 2) / (K + dt / 2);
        if (method.Reach == TReachMethod::StorInd) {
          EXPECT_NEAR(reach->GetOutflow(1).GetValue(0), first, 1e-9);
          EXPECT_NEAR(reach->Storage->GetValue(0), K * first, 1e-6);
        }
        // Translated by 1,000 s at 1 ft/s, the reach also held what it carried over that time.
        const double inTransit = method.Reach == TReachMethod::StorIndTrans ? base * 1000 : 0;
        EXPECT_NEAR(reach->StartStorage(), K * base + inTransit, 1e-6);
        double out = 0;
        for (int i = 0; i < OutflowCount; ++i)
          if (reach->HasOutflow(i)) out += reach->GetOutflow(i).GetVolume().Value;
        EXPECT_NEAR(reach->Inflow->GetVolume().Value - out,
                    reach->EndStorage() - reach->StartStorage(), 1e-6);
      }
}

// Two sub-steps a step: the same recurrence with dt = 150 s (a = 0.075), the inflow interpolated
// between ordinates and every other value recorded.
TEST_F(ReachRoutingTest, StorIndSubStepsHalveTheStep) {
  const std::vector<double> inflow{0, 10, 20, 20, 5, 0};
  TReach* reach = LinearReachFedBy(inflow);
  reach->SetSubIntervals(2);
  ASSERT_TRUE(reach->EnsureCalculated()) << LastError();
  const double a = 0.075;
  double previousInflow = -inflow[0], out = 0;
  for (int r = 0; r < 6; ++r) {
    for (int j = 1; j <= 2; ++j) {
      const double in = j == 1 || r == 5 ? inflow[r] : (inflow[r] + inflow[r + 1]) / 2;
      out = (a * (previousInflow + in) + (1 - a) * out) / (1 + a);
      previousInflow = in;
      if (j == 1) { EXPECT_NEAR(reach->GetOutflow(1).GetValue(r), out, 1e-9) << r; }
    }
  }
}

TEST_F(ReachRoutingTest, EveryMethodKeepsTheMassOfAStorm) {
  for (const TMethodCase& method : AllMethods) {
    SCOPED_TRACE(ReachMethodToStr(method.Reach));
    Project.Nodes.Clear();
    Use(method);
    TReach* reach = NewReach("1R");
    MakeTrapezoid(*reach, 4, 2, 3, 2000, 4, 0.035);
    Feed(*reach, Storm(60, 12));
    ASSERT_TRUE(reach->EnsureCalculated()) << LastError();
    // The storm is routed out well before the end of the span; the sums of the rectangle rule
    // and of the methods' trapezoidal continuity differ by far less than this.
    EXPECT_NEAR(MassError(*reach), 0, 0.005);
    EXPECT_GT(reach->GetOutflow(1).GetPeak().Value, 30);
    EXPECT_LE(reach->GetOutflow(1).GetPeak().Value, 60 * 1.001) << "no gain";
    EXPECT_GT(reach->MaxVelocity, 0);
    EXPECT_GT(reach->AvgVelocity, 0);
    EXPECT_LE(reach->AvgVelocity, reach->MaxVelocity);
  }
}

// Storage indication interpolates every step between two stage rows, so a reach routed by it keeps
// its elevation, storage and outflow as those rows and fractions once its run ends, and the series
// read afterwards (reports, tables, exports) are still the routed ones: on the linear reach the
// depth is the outflow over 10 cfs/ft and the storage 1,000 s x the outflow at every ordinate,
// the elevations standing on the inlet's 100 ft. The other methods keep theirs stored.
TEST_F(ReachRoutingTest, StorageIndicationKeepsItsSeriesAsStageRowsAndReadsThemAsRouted) {
  for (const TMethodCase& method : AllMethods) {
    SCOPED_TRACE(ReachMethodToStr(method.Reach));
    Project.Nodes.Clear();
    Use(method);
    TReach* reach = LinearReachFedBy(Storm(60, 12));
    ASSERT_TRUE(reach->EnsureCalculated()) << LastError();
    const bool kept =
        method.Reach == TReachMethod::StorInd || method.Reach == TReachMethod::DynStorInd;
    const THydro& outflow = reach->GetOutflow(1);
    for (const THydro* series : {&std::as_const(*reach->Elevation),
                                 &std::as_const(*reach->Storage), &outflow})
      EXPECT_EQ(series->Source() != nullptr, kept) << series->Name.str();
    if (!kept) continue;
    ASSERT_EQ(reach->Elevation->Count(), outflow.Count());
    ASSERT_EQ(reach->Storage->Count(), outflow.Count());
    for (int32_t k = 0; k < outflow.Count(); ++k) {
      const double flow = outflow.GetValue(k);
      EXPECT_NEAR(reach->Elevation->GetValue(k), 100 + flow / 10, 1e-9) << k;
      EXPECT_NEAR(reach->Storage->GetValue(k), 1000 * flow, 1e-6) << k;
    }
    EXPECT_GT(outflow.GetPeak().Value, 30);
    EXPECT_NEAR(reach->Elevation->GetPeak().Value, 100 + outflow.GetPeak().Value / 10, 1e-9);
    EXPECT_NEAR(MassError(*reach), 0, 0.005);
  }
}

// The linear reach's table rows at 5 and 10 ft carry 1 ft/s and m = 1. A reference flow of 75
// cfs lies halfway: depth 7.5 ft, c = 1 ft/s, so N = round(1,000 / (1 x 300)) = 3 sub-reaches of
// 333.33 ft. With S = 0.05: X = (1 - 7.5 / (0.05 x 1 x 333.33)) / 2 = 0.275, K = 333.33 s,
// r = dt / K = 0.9, D = r + 2 - 2X = 2.35, C0 = (r + 2X) / D, C1 = (r - 2X) / D,
// C2 = (2 - r - 2X) / D (Ponce's form of Cunge's coefficients).
TEST_F(ReachRoutingTest, MuskingumCungeCoefficientsFollowTheirFormulas) {
  UseRouting(TPondMethod::StorInd, TReachMethod::MuskingumCunge);
  TReach* reach = LinearReachFedBy(Storm(80, 6));
  reach->SetOutletInvert(50);
  reach->SetRefFlow(75);
  ASSERT_TRUE(reach->EnsureCalculated()) << LastError();
  const TMuskingumState& st = reach->MuskingumState;
  EXPECT_EQ(st.N, 3);
  EXPECT_NEAR(st.Dx, 1000.0 / 3, 1e-9);
  EXPECT_NEAR(st.Reference.Depth, 7.5, 1e-12);
  EXPECT_NEAR(st.M, 1, 1e-12);
  EXPECT_NEAR(st.Celerity, 1, 1e-12);
  EXPECT_NEAR(st.X, 0.275, 1e-12);
  EXPECT_NEAR(st.K, 1000.0 / 3, 1e-9);
  EXPECT_NEAR(st.C0, 1.45 / 2.35, 1e-12);
  EXPECT_NEAR(st.C1, 0.35 / 2.35, 1e-12);
  EXPECT_NEAR(st.C2, 0.55 / 2.35, 1e-12);
  EXPECT_NEAR(st.C0 + st.C1 + st.C2, 1, 1e-12);
  EXPECT_EQ(MessageStartingWith(*reach, "[97]"), "");
  EXPECT_NEAR(MassError(*reach), 0, 0.005);
}

// One reach of three sub-reaches routes as three reaches of one third of the length in series,
// and the first of those follows O2 = C0 I1 + C1 I2 + C2 O1 with the coefficients above.
TEST_F(ReachRoutingTest, SubReachesCascadeLikeReachesInSeries) {
  UseRouting(TPondMethod::StorInd, TReachMethod::MuskingumCunge);
  const std::vector<double> inflow = Storm(80, 6);
  TReach* whole = LinearReachFedBy(inflow);
  whole->SetOutletInvert(50);
  whole->SetRefFlow(75);

  TSourceNode* source = Source("2S");
  source->Values = inflow;
  std::vector<TNode*> chain{source};
  for (const char* number : {"2R", "3R", "4R"}) {
    TReach* third = NewReach(number);
    MakeLinearReach(*third);
    third->SetLength(1000.0 / 3);
    third->SetOutletInvert(100 - 50.0 / 3);
    third->SetRefFlow(75);
    chain.push_back(third);
  }
  Chain(chain);
  ASSERT_TRUE(Project.CalculateAll()) << LastError();
  auto* first = static_cast<TReach*>(chain[1]);
  auto* last = static_cast<TReach*>(chain[3]);
  EXPECT_EQ(first->MuskingumState.N, 1);
  EXPECT_EQ(whole->MuskingumState.N, 3);
  for (int k = 0; k < whole->GetOutflow(1).Count(); ++k)
    EXPECT_NEAR(whole->GetOutflow(1).GetValue(k), last->GetOutflow(1).GetValue(k), 1e-9) << k;

  const double c0 = 1.45 / 2.35, c1 = 0.35 / 2.35, c2 = 0.55 / 2.35;
  double i1 = 0, o1 = 0;
  for (int k = 0; k < first->GetOutflow(1).Count(); ++k) {
    const double o2 = c0 * i1 + c1 * inflow[k] + c2 * o1;
    EXPECT_NEAR(first->GetOutflow(1).GetValue(k), o2, 1e-9) << k;
    i1 = inflow[k];
    o1 = o2;
  }
}

TEST_F(ReachRoutingTest, AShallowSlopeGivesANegativeXWhichIsClippedWithAWarning) {
  UseRouting(TPondMethod::StorInd, TReachMethod::MuskingumCunge);
  TReach* reach = LinearReachFedBy(Storm(80, 6));
  reach->SetRefFlow(75);  // S = 0.001: X' = (1 - 7.5 / (0.001 x 333.33)) / 2 = -10.75
  ASSERT_TRUE(reach->EnsureCalculated()) << LastError();
  EXPECT_EQ(reach->MuskingumState.X, 0);
  EXPECT_TRUE(HasMessage(*reach, "[97] Warning: Factor X out of range"));
  EXPECT_NEAR(MassError(*reach), 0, 0.005);
}

TEST_F(ReachRoutingTest, DynamicTrialsLeaveTheCascadeAlone) {
  std::vector<double> single;
  for (int32_t subIntervals : {1, 3}) {
    SCOPED_TRACE(subIntervals);
    Project.Nodes.Clear();
    UseRouting(TPondMethod::DynStorInd, TReachMethod::DynMuskingumCunge);
    Project.SubIntervals = subIntervals;
    TReach* reach = LinearReachFedBy(Storm(80, 6));
    reach->SetOutletInvert(50);
    reach->SetRefFlow(75);
    ASSERT_TRUE(reach->EnsureCalculated()) << LastError();
    EXPECT_EQ(reach->MuskingumState.N, 3);
    if (single.empty())
      single = Ordinates(reach->GetOutflow(1));
    else
      EXPECT_EQ(Ordinates(reach->GetOutflow(1)), single);
  }
}

// A reach whose velocity is 1.7 ft/s at every depth: C = v / (v + 1.7) = 0.5 with v in ft/s,
// one sub-reach (C L / V / dt is about 1), r = (dt / (C dx / V) + 0.5) / 1.5 and
// C0 = 1 - (1 - C)^r. In metric units the same velocity is 0.51816 m/s.
TEST_F(ReachRoutingTest, ConvexCoefficientIsOneHalfAt1Point7FeetPerSecond) {
  struct TCase {
    TReachMethod Method;
    TUnitsSystem Units;
    double Velocity;  // calculation units
  };
  const TCase cases[] = {
      {TReachMethod::Convex, TUnitsSystem::English, 1.7},
      {TReachMethod::DynConvex, TUnitsSystem::English, 1.7},
      {TReachMethod::Convex, TUnitsSystem::Metric, 1.7 * 0.3048},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(ReachMethodToStr(c.Method) + " " + UnitsSystemToStr(c.Units));
    Project.Nodes.Clear();
    Project.InitCalcUnits(c.Units);
    UseRouting(c.Method == TReachMethod::Convex ? TPondMethod::StorInd : TPondMethod::DynStorInd,
               c.Method);
    TReach* reach = NewReach("1R");
    const double v = c.Velocity;
    const double length = 1000 * v / 1.7;  // 1,000 ft
    reach->SetStageDischTable({0, 5, 10}, {0, 50, 100}, {0, 50 * v, 100 * v});
    reach->SetRefFlow(75 * v);  // between the rows at 5 and 10
    reach->SetLength(length);
    reach->SetInletInvert(100);
    reach->SetOutletInvert(99);
    Feed(*reach, Storm(100 * v, 6));
    ASSERT_TRUE(reach->EnsureCalculated()) << LastError();
    const TMuskingumState& st = reach->MuskingumState;
    EXPECT_NEAR(st.Reference.Velocity, v, 1e-12);
    EXPECT_NEAR(st.C, 0.5, 1e-12);
    EXPECT_EQ(st.N, 1);
    const double r = (300 / (0.5 * length / v) + 0.5) / 1.5;
    EXPECT_NEAR(st.C0, 1 - std::pow(0.5, r), 1e-12);
    EXPECT_EQ(st.C1, 0);
    EXPECT_NEAR(st.C2, std::pow(0.5, r), 1e-12);
    EXPECT_NEAR(MassError(*reach), 0, 0.005);
  }
}

// The linear reach carries 10 cfs for each foot of depth. Translated, it lets out on the falling
// limb what it routed 1,000 s before, more than it carries at the depth it then holds: there it
// reports the depth its outflow runs at, and elsewhere the depth storage indication gives.
TEST_F(ReachRoutingTest, TranslationDelaysOnlyThePrimaryOutflowByTheTravelTime) {
  THydro routed("Stor-Ind");
  std::vector<double> elevation;
  for (TReachMethod method : {TReachMethod::StorInd, TReachMethod::StorIndTrans}) {
    Project.Nodes.Clear();
    UseRouting(TPondMethod::StorInd, method);
    TReach* reach = LinearReachFedBy(Storm(60, 6));
    ASSERT_TRUE(reach->EnsureCalculated()) << LastError();
    EXPECT_NEAR(reach->MaxVelocity, 1, 1e-9) << "every depth flows at 1 ft/s";
    if (method == TReachMethod::StorInd) {
      routed = reach->GetOutflow(1);
      elevation = Ordinates(*reach->Elevation);
      continue;
    }
    const THydro& shifted = reach->GetOutflow(1);
    ASSERT_EQ(shifted.Count(), routed.Count());
    // 1,000 ft at 1 ft/s: 1,000 s later, between the ordinates of the untranslated outflow.
    int deeper = 0;
    for (int k = 0; k < shifted.Count(); ++k) {
      EXPECT_NEAR(shifted.GetValue(k), routed.ValueAt(shifted.TimeAt(k) - 1000), 1e-9) << k;
      const double outletDepth = shifted.GetValue(k) / 10;
      if (shifted.GetValue(k) > routed.GetValue(k)) {
        ++deeper;
        EXPECT_NEAR(reach->Elevation->GetValue(k), 100 + outletDepth, 1e-9) << k;
      } else {
        EXPECT_EQ(reach->Elevation->GetValue(k), elevation[static_cast<std::size_t>(k)]) << k;
      }
    }
    EXPECT_GT(deeper, 10) << "the falling limb";
    EXPECT_EQ(shifted.GetValue(3), 0) << "nothing arrives before 1,000 s";
  }
}

// A 1 ft pipe at 1 % carries about 3.6 cfs full; a 10 cfs storm surcharges it. Every method
// warns of the detained volume. Storage indication passes at most the capacity and holds the
// rest back for later; Muskingum-Cunge and Convex route the outflow by their coefficients and
// hold back only what would overfill the pipe. Sim-Route's explicit step would drain this small
// pipe many times over within one step: it lets out only what the pipe held and took in.
TEST_F(ReachRoutingTest, ASurchargedPipeHoldsBackTheExcessAndWarns) {
  for (const TMethodCase& method : AllMethods) {
    SCOPED_TRACE(ReachMethodToStr(method.Reach));
    Project.Nodes.Clear();
    Use(method);
    TReach* reach = NewReach("1R");
    reach->SetPipeShape(RoundPipe(1));
    reach->SetLength(100);
    reach->SetInletInvert(100);
    reach->SetOutletInvert(99);
    reach->SetMannings({0.013, {}});
    Feed(*reach, Storm(10, 12));
    ASSERT_TRUE(reach->EnsureCalculated()) << LastError();
    EXPECT_GT(reach->MaxDetained, 0);
    EXPECT_EQ(MessageStartingWith(*reach, "[76]"),
              "[76] Warning: Detained " + Project.VolumeUnit().FormatValue(reach->MaxDetained, true) +
                  " (Pond w/culvert advised)");
    EXPECT_NEAR(reach->PeakDepth(), 1, 1e-9) << "full, and never above the crown";
    EXPECT_EQ(MessageStartingWith(*reach, "[91]"), "") << "a pipe's storage is never exceeded";
    EXPECT_TRUE(HasMessage(*reach, "[52] Hint: Inlet/Outlet conditions not evaluated"));
    const bool storageIndication = method.Reach == TReachMethod::StorInd ||
                                   method.Reach == TReachMethod::StorIndTrans ||
                                   method.Reach == TReachMethod::DynStorInd;
    if (storageIndication) {
      EXPECT_LE(reach->GetOutflow(1).GetPeak().Value, reach->CapacityRow.Flow * (1 + 1e-12));
    }
    EXPECT_NEAR(MassError(*reach), 0, 0.005) << "what is held back comes out later";
  }
}

// A reach of S = 100 s x O (the linear reach 100 ft long) routed by Sim-Route every 300 s: the
// explicit step would fill it to 3,000 cu ft with 10 cfs and let out 30 cfs, three times what
// comes in, then swing below (0, 20, 0, 20 under a steady 10 cfs). Such a step is taken again in
// sub-steps, so that the outflow follows its inflow, as the linear reservoir's own: over step k
// of a steady inflow I from empty it lets out on average I (1 - K / dt e^(-k dt / K)
// (1 - e^(-dt / K))), 6.833 cfs over the first step and 9.842 over the second; a pulse of one
// step lets out the first of those and then what is left. The last ordinate, which no later
// step takes back, is settled over the step after it as any other, against the inflow that has
// arrived (not only what the reach then holds, K I / dt = 3.333 cfs). A 1 ft pipe, 100 ft at 1 %, passes
// about 3.6 cfs full and holds 78.5 cu ft: the explicit step overfilled it with 2 cfs, which
// it passes without ever filling.
TEST_F(ReachRoutingTest, AnExplicitStepThatWouldPassItsInflowIsTakenInSubSteps) {
  const auto fastLinear = [](TReach& reach) {
    MakeLinearReach(reach);
    reach.SetLength(100);
  };
  const auto smallPipe = [](TReach& reach) {
    reach.SetPipeShape(RoundPipe(1));
    reach.SetLength(100);
    reach.SetInletInvert(100);
    reach.SetOutletInvert(99);
    reach.SetMannings({0.013, {}});
  };
  constexpr double K = 100, dt = 300;
  const auto meanOverStep = [&](int k) {
    return 10 * (1 - K / dt * std::exp(-k * dt / K) * (1 - std::exp(-dt / K)));
  };
  struct TCase {
    const char* Name;
    std::function<void(TReach&)> Make;
    std::vector<double> Inflow;
    std::vector<double> Outflow;  // empty: not the linear reservoir
  };
  const TCase cases[] = {
      {"linear reach, pulse", fastLinear, {10, 0}, {meanOverStep(0), 10 - meanOverStep(0), 0, 0, 0, 0}},
      {"linear reach, steady", fastLinear, {10},
       {meanOverStep(0), meanOverStep(1), meanOverStep(2), meanOverStep(3), meanOverStep(4),
        meanOverStep(5)}},
      {"pipe under its capacity, pulse", smallPipe, {2, 0}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Project.Nodes.Clear();
    Use(AllMethods[3]);
    TReach* reach = NewReach("1R");
    c.Make(*reach);
    Feed(*reach, c.Inflow);
    ASSERT_TRUE(reach->EnsureCalculated()) << LastError();
    const THydro& outflow = reach->GetOutflow(1);
    ASSERT_EQ(outflow.Count(), 6);
    double inflowSoFar = 0;
    for (int k = 0; k < 6; ++k) {
      SCOPED_TRACE(k);
      inflowSoFar = std::max(inflowSoFar, reach->Inflow->GetValue(k));
      EXPECT_LE(outflow.GetValue(k), inflowSoFar + 1e-9) << "the outflow never passes its inflow";
      EXPECT_GE(reach->Storage->GetValue(k), 0);
      EXPECT_LE(reach->Storage->GetValue(k), reach->CapacityRow.Storage);
      // Sub-steps as long as keep the outflow from passing its inflow, each explicit, err by a
      // few per cent of the flow against the closed form.
      if (!c.Outflow.empty()) {
        EXPECT_NEAR(outflow.GetValue(k), c.Outflow[k], 0.03 * 10);
      }
    }
    EXPECT_EQ(reach->MaxDetained, 0) << "nothing held back above a full pipe";
    if (c.Inflow.back() == 0) {
      EXPECT_NEAR(outflow.GetVolume().Value, reach->Inflow->GetVolume().Value, 1e-9) << "all let out";
    }
  }
}

TEST_F(ReachRoutingTest, OverflowTakesWhatTheChannelCannotCarry) {
  TReach* reach = NewReach("1R");
  MakeTrapezoid(*reach, 2, 1, 1, 500, 1, 0.035);
  reach->SetOverflow(true);
  Feed(*reach, Storm(40, 12));
  ASSERT_TRUE(reach->EnsureCalculated()) << LastError();
  const double capacity = reach->CapacityRow.Flow;
  EXPECT_LT(capacity, 20);
  EXPECT_LE(reach->GetOutflow(1).GetPeak().Value, capacity * 1.0001);
  EXPECT_NEAR(reach->GetOutflow(2).GetPeak().Value, 40 - capacity, 1e-9);
  EXPECT_NEAR(MassError(*reach), 0, 0.005);
  EXPECT_EQ(MessageStartingWith(*reach, "[55]"), "") << "the overflow takes the excess";
}

// A ditch of 1 ft bottom, 1:1 sides, 0.5 ft deep, 1,000 ft falling 1 ft, n 0.035, is full at
// A = 0.75 sq ft, P = 1 + 2 x 0.5 x sqrt 2 = 2.414 ft: 1.486 / 0.035 x 0.75 x (0.75 / 2.414)^(2/3)
// x sqrt 0.001 = 0.4619 cfs. Fed 10 cfs to the end of the span, it runs full to the end under
// Sim-Route, whose last step is settled against the last inflow: at steps long enough for that
// inflow to fill it far past its banks, the last ordinate let out several times what it carries.
TEST_F(ReachRoutingTest, ASimRouteOverflowTakesTheExcessAtTheLastOrdinateToo) {
  constexpr double Full = 1.486 / 0.035 * 0.75 * 0.0316227766;
  const double capacity = Full * std::pow(0.75 / (1 + std::sqrt(2.0)), 2.0 / 3);
  for (const double dt : {300.0, 600.0, 900.0, 1800.0}) {
    SCOPED_TRACE(dt);
    Project.Nodes.Clear();
    Use(AllMethods[3]);
    Project.TimeInc = dt;
    Project.TimeSpanEnd = 7200;
    TReach* reach = NewReach("1R");
    MakeTrapezoid(*reach, 1, 1, 0.5, 1000, 1, 0.035);
    reach->SetOverflow(true);
    Feed(*reach, std::vector<double>(static_cast<std::size_t>(7200 / dt) + 1, 10.0));
    ASSERT_TRUE(reach->EnsureCalculated()) << LastError();
    EXPECT_NEAR(reach->CapacityRow.Flow, capacity, 1e-3 * capacity);
    const THydro& primary = reach->GetOutflow(1);
    const int last = primary.Count() - 1;
    ASSERT_EQ(last, static_cast<int>(7200 / dt));
    for (int k = 0; k <= last; ++k) {
      SCOPED_TRACE(k);
      const double depth = reach->Elevation->GetValue(k) - 100;
      EXPECT_LE(primary.GetValue(k), reach->ComputeAtDepth(depth).Flow * 1.001)
          << "no more than the section carries at the depth it reports";
    }
    EXPECT_NEAR(primary.GetValue(last), capacity, 0.01 * capacity) << "full to the end";
    EXPECT_NEAR(reach->GetOutflow(2).GetValue(last), 10 - reach->CapacityRow.Flow, 1e-9);
    const double in = reach->Inflow->GetVolume().Value;
    const double out = primary.GetVolume().Value + reach->GetOutflow(2).GetVolume().Value;
    EXPECT_NEAR(in - out, reach->EndStorage(), 1e-9 * in) << "the books close";
  }
}

TEST_F(ReachRoutingTest, AReachWithoutGeometryPassesItsInflowOn) {
  TReach* reach = NewReach("1R");
  Feed(*reach, {0, 4, 9, 3});
  ASSERT_TRUE(reach->EnsureCalculated()) << LastError();
  EXPECT_EQ(Ordinates(reach->GetOutflow(1)), Ordinates(*reach->Inflow));
  EXPECT_TRUE(HasMessage(*reach, "[40] Hint: Not Described (Outflow=Inflow)"));
}

TEST_F(ReachRoutingTest, AReachWithoutInflowOrBaseFlowCarriesNothing) {
  TReach* reach = NewReach("1R");
  MakeLinearReach(*reach);
  ASSERT_TRUE(reach->EnsureCalculated()) << LastError();
  EXPECT_TRUE(HasMessage(*reach, "[43] Hint: Has no inflow (Outflow=Zero)"));
  EXPECT_EQ(reach->GetOutflow(1).GetPeak().Value, 0);

  reach->SetBaseFlow(5);
  reach->SetInletInvert(0);
  Project.TimeSpanEnd = 6 * 3600;
  ASSERT_TRUE(reach->EnsureCalculated()) << LastError();
  EXPECT_FALSE(HasMessage(*reach, "[43] Hint: Has no inflow (Outflow=Zero)"));
  EXPECT_TRUE(HasMessage(*reach, "[65] Warning: Inlet elevation not specified"));
  const THydro& out = reach->GetOutflow(1);
  EXPECT_NEAR(out.GetValue(out.Count() - 1), 5, 1e-4) << "the base flow, once the reach is full";
  EXPECT_NEAR(reach->InitialElevation(), 0.5, 1e-12) << "5 cfs at 0.5 ft";
}

TEST_F(ReachRoutingTest, RowsThatDoNotRiseStopTheRun) {
  TReach* reach = LinearReachFedBy({0, 5, 5});
  reach->SetDischMult(0);  // nothing flows and nothing is stored at any depth
  EXPECT_FALSE(reach->EnsureCalculated());
  EXPECT_EQ(LastError(), "Error 690:  Reach 1R Discharge extrapolation failed");
  EXPECT_EQ(Dialogs.Requests.back().HelpContext, 9690);
}

struct TRunError {
  const char* Name;
  TReachMethod Method;
  std::function<void(TReach&)> Make;
  const char* Error;
};

TEST_F(ReachRoutingTest, MuskingumCungeAndConvexRefuseParametersTheyCannotDivideBy) {
  const TRunError cases[] = {
      {"Muskingum-Cunge on a level reach", TReachMethod::MuskingumCunge,
       [](TReach& r) { r.SetOutletInvert(100); },
       "Error 760:  Reach 1R Slope required for Muskingum-Cunge routing"},
      {"Muskingum-Cunge on a reach that carries nothing", TReachMethod::MuskingumCunge,
       [](TReach& r) { r.SetStageDischTable({0, 5, 10}, {0, 50, 100}, {0, 0, 0}); },
       "Error 760:  Reach 1R No wave celerity for Muskingum-Cunge routing (no flow at the reference depth)"},
      {"Muskingum-Cunge on a level channel, where Manning's flows need the slope too",
       TReachMethod::MuskingumCunge,
       [](TReach& r) {
         r.SetTrapezoid(4, 2, 2, 2);
         r.SetMannings({0.03, {}});
         r.SetOutletInvert(100);
       },
       "Error 760:  Reach 1R Slope required for Muskingum-Cunge routing"},
      {"Convex on a level channel", TReachMethod::Convex,
       [](TReach& r) {
         r.SetTrapezoid(4, 2, 2, 2);
         r.SetMannings({0.03, {}});
         r.SetOutletInvert(100);
       },
       "Error 760:  Reach 1R No velocity for Convex routing (no flow at the reference depth)"},
      {"Convex with a coefficient above 1", TReachMethod::Convex,
       [](TReach& r) { r.SetCValue(1.5); }, "Error 760:  Reach 1R Invalid Convex C value: 1.5 (at most 1)"},
      {"Muskingum-Cunge needing too many sub-reaches", TReachMethod::MuskingumCunge,
       // 1,000,000 miles at the 0.3 ft/s of 15 cfs.
       [](TReach& r) { r.SetLength(1e9); }, "Error 760:  Reach 1R Too many sub-reaches: 1.10919E7 (at most 10000)"},
  };
  for (const TRunError& c : cases) {
    SCOPED_TRACE(c.Name);
    Project.Nodes.Clear();
    UseRouting(TPondMethod::StorInd, c.Method);
    TReach* reach = LinearReachFedBy(Storm(20, 6));
    c.Make(*reach);
    EXPECT_FALSE(reach->EnsureCalculated());
    EXPECT_EQ(LastError(), c.Error);
    EXPECT_EQ(Dialogs.Requests.back().HelpContext, 9760);
  }
}

class ReachSizingTest : public ReachRoutingTest {
protected:
  ReachSizingTest() {
    Project.Sizing.PipeReaches = true;
    Project.SizeStep = 0.5;  // 6 in
    Project.SizeMin = 1;
    Project.SizeMax = 4;
  }
  // A pipe at 1 %, 100 ft long, fed a 10 cfs storm: 1.5 ft (about 10.5 cfs full) is the
  // smallest standard size that carries it below the crown.
  TReach* SizedPipe(double diam) {
    TReach* reach = NewReach("1R");
    reach->SetPipeShape(RoundPipe(diam));
    reach->SetLength(100);
    reach->SetInletInvert(100);
    reach->SetOutletInvert(99);
    reach->SetMannings({0.013, {}});
    Feed(*reach, Storm(10, 6));
    return reach;
  }
};

TEST_F(ReachSizingTest, AFullPipeGrowsUntilItCarriesThePeak) {
  Project.Sizing.Decrease = false;
  TReach* reach = SizedPipe(1);
  ASSERT_TRUE(reach->EnsureCalculated()) << LastError();
  EXPECT_EQ(reach->Shape.Diam, 1.5);
  EXPECT_TRUE(HasMessage(*reach, "[59] Hint: Resized to 18.0\""));
  EXPECT_LT(reach->PeakDepth(), 0.999 * 1.5);
  EXPECT_EQ(reach->MaxDetained, 0) << "the results are those of the last size";
}

TEST_F(ReachSizingTest, ALargePipeShrinksToTheSmallestThatCarriesThePeak) {
  TReach* reach = SizedPipe(3);
  ASSERT_TRUE(reach->EnsureCalculated()) << LastError();
  EXPECT_EQ(reach->Shape.Diam, 1.5);
  EXPECT_TRUE(HasMessage(*reach, "[59] Hint: Resized to 18.0\""));
}

TEST_F(ReachSizingTest, ThePipeStopsAtTheLargestSize) {
  Project.SizeMax = 1.5;
  TReach* reach = SizedPipe(1);
  reach->Inflow->SetLength(0);
  static_cast<TSourceNode*>(Project.FindNode("1S"))->Values = Storm(30, 6);
  ASSERT_TRUE(reach->EnsureCalculated()) << LastError();
  EXPECT_EQ(reach->Shape.Diam, 1.5);
  EXPECT_TRUE(HasMessage(*reach, "[59] Hint: Resized to 18.0\" LIMIT"));
}

TEST_F(ReachSizingTest, ALockedPipeKeepsItsSize) {
  TReach* reach = SizedPipe(1);
  reach->SetLocked(true);
  ASSERT_TRUE(reach->EnsureCalculated()) << LastError();
  EXPECT_EQ(reach->Shape.Diam, 1);
  EXPECT_EQ(MessageStartingWith(*reach, "[59]"), "");
}

}  // namespace
