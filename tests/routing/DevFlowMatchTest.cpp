// The flow match device (another node's outflow, limited by its opening) and the rock fill device
// (seepage through rock by a laminar-turbulent friction law), the latter against the friction
// factor found independently by bisection.
#include "routing/DevFlowMatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "project/Hydro.h"
#include "routing/DevRockFill.h"
#include "routing/DeviceTestHelpers.h"
#include "routing/PondTestHelpers.h"
#include "routing/RoutingTestHelpers.h"

namespace {

constexpr double Tight = 1e-9;  // closed forms: rounding only
constexpr double G = 32.2;      // ft/s2

// ---- Flow match ----

class DevFlowMatchTest : public PondProjectTest {
protected:
  DevFlowMatchTest() {
    Matched = &Source("1S")->GetOutflow(1);
    Matched->SetT0(0);
    Matched->SetDt(Project.TimeInc);
    for (int k = 0; k < 5; ++k) Matched->SetValue(k, 2 * k);  // 0, 2, 4, 6, 8 cfs a step
    Pond = NewPond("1P");
    Match = &static_cast<TDevFlowMatch&>(Pond->AppendDevice(static_cast<int>(TDeviceType::FlowMatch)));
    Match->MatchNode = "1s";
    Match->MatchOutflow = "Primary";
    Match->SetInvert(100);
    Match->MatchOpening.Diam = 1;
  }

  TDeviceFlowData At(double headwater, double step) {
    TDeviceFlowData result;
    Match->ComputeFlow(fmNormal, result, headwater, NoElevation, step);
    return result;
  }

  THydro* Matched = nullptr;
  TPond* Pond = nullptr;
  TDevFlowMatch* Match = nullptr;
};

TEST_F(DevFlowMatchTest, PassesTheMatchedFlowUpToTheOpeningsCapacity) {
  const double capacity = At(104, -1).Flow;  // outside the time line: the capacity
  EXPECT_NEAR(capacity, 0.6 * std::acos(-1.0) / 4 * std::sqrt(2 * G * 3.5), 1e-9);
  EXPECT_EQ(At(104, -1).Control, fcOrifice);
  ASSERT_GT(capacity, 6);
  ASSERT_LT(capacity, 8);
  const TDeviceFlowData below = At(104, 3);  // 6 cfs
  EXPECT_NEAR(below.Flow, 6, Tight);
  EXPECT_EQ(below.Control, fcNone);
  const TDeviceFlowData above = At(104, 4);  // 8 cfs
  EXPECT_NEAR(above.Flow, capacity, Tight);
  EXPECT_EQ(above.Control, fcOrifice);
  EXPECT_NEAR(At(104, 2.5).Flow, 5, Tight) << "the matched flow between its ordinates";
  EXPECT_EQ(Pond->SwitchCount, 1);
  Match->DischMult = 0.5;
  EXPECT_NEAR(At(104, 3).Flow, 3, Tight);
}

TEST_F(DevFlowMatchTest, MatchedNodeAndOutflowAreFoundOnEveryEvaluation) {
  Match->MatchOutflow = "Secondary";
  EXPECT_EQ(MessageOf([&] { At(104, 1); }), "Matching outflow does not exist: Secondary");
  Match->MatchOutflow = "Primary Outflow";
  EXPECT_EQ(MessageOf([&] { At(104, 1); }), "Matching outflow does not exist: Primary Outflow")
      << "the first word only";
  Match->MatchOutflow = "Primary";
  EXPECT_NEAR(At(104, 1).Flow, 2, Tight);
  EXPECT_EQ(Match->MatchedOutflow, 1);
  Project.FindNode("1S")->SetNumber("7S");
  EXPECT_EQ(MessageOf([&] { At(104, 1); }), "Matching node does not exist: 1s");
  EXPECT_TRUE(Match->RefersToNode("1S"));
  EXPECT_FALSE(Match->RefersToNode("7S"));
  EXPECT_TRUE(Pond->RefersToNode("1s"));
}

TEST_F(DevFlowMatchTest, EachDeviceCountsAmongTheProjectsFlowPulls) {
  EXPECT_TRUE(Project.HasFlowPulls());
  {
    const std::unique_ptr<TDevice> copy = Pond->CreateDevice(static_cast<int>(TDeviceType::FlowMatch));
    EXPECT_EQ(Project.FlowPullCount(), 2);
  }
  EXPECT_EQ(Project.FlowPullCount(), 1);
  Pond->ClearDevices();
  EXPECT_FALSE(Project.HasFlowPulls());
}

TEST_F(DevFlowMatchTest, TopAndRoutingMethods) {
  EXPECT_EQ(Match->TopElevation(), 101);
  Match->MatchOpening = {0, 3, 0.5};
  EXPECT_EQ(Match->TopElevation(), 100.5);
  UseRouting(TPondMethod::DynStorInd, TReachMethod::StorIndTrans);
  const auto error = RaisedException([&] { Match->CheckRoutingMethods(); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->Message, "Incompatible routing methods");
  EXPECT_EQ(error->HelpContext, 9510);
  UseRouting(TPondMethod::DynStorInd, TReachMethod::DynStorInd);
  EXPECT_NO_THROW(Match->CheckRoutingMethods());
}

// ---- Rock fill ----

class DevRockFillTest : public PondDeviceTest {
protected:
  TDevRockFill& Add() {
    auto& fill = static_cast<TDevRockFill&>(Pond->AppendDevice(static_cast<int>(TDeviceType::RockFill)));
    fill.SetInvert(100);
    fill.Height = 4;
    fill.Breadth = 10;
    fill.Length = 20;
    fill.RockDiam = 0.5;
    fill.RockSD = 0.1;
    return fill;
  }
};

// The friction factor f solving f = 1600 / Re(f) + 3.83, where Re depends on f through the
// velocity, found by bisection: the device's averaged iteration must land on the same root.
double SeepageVelocity(const TDevRockFill& fill, double head) {
  const auto velocity = [&](double f) {
    return fill.RockPor * std::sqrt(G * fill.RockDiam * head / (f * fill.Breadth));
  };
  const auto residual = [&](double f) {
    const double reynolds = (fill.RockDiam - fill.RockSD) * velocity(f) / (fill.Viscosity * fill.RockPor);
    return f - (1600 / reynolds + 3.83);
  };
  double low = 3.83, high = 1000;
  for (int i = 0; i < 200; ++i) {
    const double mid = (low + high) / 2;
    (residual(mid) < 0 ? low : high) = mid;
  }
  return velocity(low);
}

TEST_F(DevRockFillTest, DefaultsInCalculationUnits) {
  TDevRockFill& fill = Add();
  EXPECT_EQ(fill.RockPor, 0.4);
  EXPECT_EQ(fill.ShapeFactor, 3.83);
  EXPECT_EQ(fill.LaminarConst, 1600);
  EXPECT_EQ(fill.Gravity, 32.2);
  EXPECT_NEAR(fill.Viscosity, 1e-6 / (0.3048 * 0.3048), 1e-15) << "1e-6 m2/s in ft2/s";
  EXPECT_EQ(fill.Rise(), 4);
  EXPECT_EQ(fill.TopElevation(), 104);
}

TEST_F(DevRockFillTest, SeepageMatchesTheFrictionRoot) {
  TDevRockFill& fill = Add();
  for (double headwater : {100.5, 102.0, 103.5}) {
    SCOPED_TRACE(headwater);
    const TDeviceFlowData r = Flow(fill, headwater);
    // Ten averaged evaluations converge to well within 0.1 % here.
    EXPECT_NEAR(r.Velocity, SeepageVelocity(fill, headwater - 100), 1e-3 * r.Velocity);
    EXPECT_NEAR(r.Area, 20 * (headwater - 100) / 2, Tight) << "free outfall: half the wetted face";
    EXPECT_NEAR(r.Flow, r.Velocity * r.Area, Tight);
    EXPECT_EQ(r.Control, fcRockfill);
  }
}

TEST_F(DevRockFillTest, TailwaterSetsTheHeadAndTheArea) {
  TDevRockFill& fill = Add();
  EXPECT_EQ(Flow(fill, 102, 102.5).Flow, 0) << "tailwater above the headwater";
  const TDeviceFlowData r = Flow(fill, 106, 105);
  EXPECT_NEAR(r.Area, 20 * (4 + 4) / 2, Tight) << "both sides above the fill's top";
  EXPECT_NEAR(r.Velocity, SeepageVelocity(fill, 1), 1e-3 * r.Velocity);
  fill.DischMult = 2;
  EXPECT_NEAR(Flow(fill, 106, 105).Flow, 2 * r.Flow, Tight);
}

TEST_F(DevRockFillTest, ValidationFirstFailureWins) {
  struct Case {
    const char* name;
    double length, breadth, height, diam, sd, porosity, shape;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"length", 0, 0, 0, 0, -1, 0, 0, "Length must be >0"},
      {"breadth", 1, 0, 0, 0, -1, 0, 0, "Breadth must be >0"},
      {"height", 1, 1, 0, 0, -1, 0, 0, "Height must be >0"},
      {"diameter", 1, 1, 1, 0, -1, 0, 0, "Rock diameter must be >0"},
      {"negative deviation", 1, 1, 1, 1, -1, 0, 0, "Standard Deviation cannot be <0"},
      {"deviation as large", 1, 1, 1, 1, 1, 0, 0, "Standard Deviation must be less than diameter"},
      {"no voids", 1, 1, 1, 1, 0.5, 0, 0, "Porosity must be >0"},
      {"voids above one", 1, 1, 1, 1, 0.5, 1.01, 0, "Porosity cannot be >1"},
      {"voids of one", 1, 1, 1, 1, 0.5, 1, 0.5, "Shape factor must be between 1 and 4"},
      {"shape factor", 1, 1, 1, 1, 0.5, 1, 4.5, "Shape factor must be between 1 and 4"},
      {"valid", 1, 1, 1, 1, 0.5, 1, 4, "(no error)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDevRockFill fill(Pond);
    fill.Length = c.length;
    fill.Breadth = c.breadth;
    fill.Height = c.height;
    fill.RockDiam = c.diam;
    fill.RockSD = c.sd;
    fill.RockPor = c.porosity;
    fill.ShapeFactor = c.shape;
    EXPECT_EQ(MessageOf([&] { fill.Validate(); }), c.message);
  }
  TDevRockFill fill(Pond);
  fill.Length = fill.Breadth = fill.Height = fill.RockDiam = 1;
  fill.Viscosity = 0;
  EXPECT_EQ(MessageOf([&] { fill.Validate(); }), "Viscosity must be >0");
}

}  // namespace
