// The delayed weir/valve: its schedule on the project's time line (trigger, delay, continuous or
// stepped opening), the gate's crest and angle, and its flow against the orifice closed forms.
#include "routing/DevDelayed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "project/Project.h"
#include "routing/DeviceTestHelpers.h"
#include "routing/RoutingTestHelpers.h"

namespace {

constexpr double Tight = 1e-9;  // closed forms: rounding only
constexpr double G = 32.2;      // ft/s2

class DevDelayedTest : public PondDeviceTest {
protected:
  DevDelayedTest() {
    Project.TimeSpanStart = 0;
    Project.TimeSpanEnd = 10;
    Project.TimeInc = 0.1;  // a step every tenth of a second: step 10 is time 1
  }

  TDevDelayed& Add() {
    auto& gate = static_cast<TDevDelayed&>(Pond->AppendDevice(static_cast<int>(TDeviceType::Delayed)));
    gate.SetInvert(100);
    gate.GateOpening.Width = 2;
    gate.GateOpening.Height = 1;
    return gate;
  }

  // The gate after a normal evaluation at a time (s), water at 104.
  static double FractionAt(TDevDelayed& gate, double time, uint8_t mode = fmNormal) {
    Flow(gate, 104, NoElevation, time / 0.1, mode);
    return gate.OpenFraction;
  }
};

// Free flow through a vertical rectangle of width w and height h under head H over its bottom:
// Q = 2/3 Cd w sqrt(2g) (H^1.5 - (H - h)^1.5).
double VerticalRectangle(double cd, double w, double h, double head) {
  return 2.0 / 3.0 * cd * w * std::sqrt(2 * G) * (std::pow(head, 1.5) - std::pow(head - h, 1.5));
}

TEST_F(DevDelayedTest, ContinuousOpeningAfterTheDelay) {
  TDevDelayed& gate = Add();
  gate.Delay = 1;
  gate.Opening = 2;
  const std::vector<std::pair<double, double>> schedule = {
      {0, 0}, {0.5, 0}, {1, 0}, {2, 0.5}, {3, 1}, {4, 1}};
  for (auto [time, fraction] : schedule) {
    SCOPED_TRACE(time);
    EXPECT_NEAR(FractionAt(gate, time), fraction, Tight);
  }
  EXPECT_EQ(gate.TriggerTime, 0);
  EXPECT_NEAR(gate.OpenStart, 1, Tight);
  EXPECT_EQ(gate.OpenWSE, 104);
}

// Stepped by 0.5 s the gate moves a step ahead at each step's start; the pond's switch count
// follows the number of whole steps.
TEST_F(DevDelayedTest, SteppedOpeningMovesAStepAhead) {
  TDevDelayed& gate = Add();
  gate.Delay = 1;
  gate.Opening = 2;
  gate.TimeStep = 0.5;
  EXPECT_NEAR(FractionAt(gate, 0), 0, Tight) << "triggered at once";
  EXPECT_NEAR(FractionAt(gate, 0.5), 0, Tight);
  EXPECT_NEAR(FractionAt(gate, 1), 0.25, Tight) << "a quarter open at the start";
  EXPECT_NEAR(FractionAt(gate, 1.6), 0.5, Tight);
  EXPECT_EQ(Pond->SwitchCount, 1);
  EXPECT_NEAR(FractionAt(gate, 2.1), 0.75, Tight);
  EXPECT_EQ(Pond->SwitchCount, 2);
  EXPECT_NEAR(FractionAt(gate, 2.5), 1, Tight);
}

TEST_F(DevDelayedTest, TriggerElevationStartsTheClock) {
  TDevDelayed& gate = Add();
  gate.Trigger = 103;
  gate.Delay = 1;
  Flow(gate, 102, NoElevation, 10);
  EXPECT_EQ(gate.TriggerTime, -1) << "below the trigger";
  Flow(gate, 103, NoElevation, 20);
  EXPECT_NEAR(gate.TriggerTime, 2, Tight);
  Flow(gate, 103.5, NoElevation, 30);
  EXPECT_NEAR(gate.OpenStart, 3, Tight);
  EXPECT_EQ(gate.OpenFraction, 1) << "no opening time: fully open at once";
  EXPECT_EQ(gate.OpenWSE, 103.5);
}

// Trial evaluations read the state but never move it; a later normal one catches up.
TEST_F(DevDelayedTest, TrialEvaluationsNeverMoveTheGate) {
  TDevDelayed& gate = Add();
  gate.Opening = 2;
  EXPECT_EQ(FractionAt(gate, 1, fmTrial), 0);
  EXPECT_EQ(gate.OpenStart, -1);
  EXPECT_EQ(FractionAt(gate, 0), 0);
  EXPECT_EQ(FractionAt(gate, 1, fmTrial), 0);
  EXPECT_NEAR(FractionAt(gate, 1), 0.5, Tight);
  EXPECT_EQ(FractionAt(gate, 5, fmResetOff), 0) << "reset closed first, then opens again from 5";
  EXPECT_EQ(FractionAt(gate, -1), 0) << "outside the time line nothing advances";
  EXPECT_EQ(FractionAt(gate, 0, fmResetOn), 1);
}

// A valve 2 wide and 1 high at fraction 0.4 passes what a 0.4-high rectangle passes.
TEST_F(DevDelayedTest, ValveOpeningGrowsWithTheFraction) {
  TDevDelayed& gate = Add();
  gate.OpenFraction = 0.4;
  const TDeviceFlowData r = Flow(gate, 104, NoElevation, -1);
  EXPECT_NEAR(r.Flow, VerticalRectangle(0.6, 2, 0.4, 4), 1e-9);
  EXPECT_EQ(r.Control, fcOrifice);
  gate.DischMult = 2;
  EXPECT_NEAR(Flow(gate, 104, NoElevation, -1).Flow, r.Flow, Tight) << "DischMult is not applied";
  gate.OpenFraction = 0;
  EXPECT_EQ(Flow(gate, 104, NoElevation, -1).Flow, 0);

  // A round valve scales the full circle's flow by the fraction.
  gate.GateOpening = {1, 0, 0};
  gate.OpenFraction = 1;
  const double full = Flow(gate, 104, NoElevation, -1).Flow;
  EXPECT_NEAR(full, 0.6 * std::acos(-1.0) / 4 * std::sqrt(2 * G * 3.5), 1e-9)  // head to centre
      << "Cd A sqrt(2 g h)";
  gate.OpenFraction = 0.5;
  EXPECT_NEAR(Flow(gate, 104, NoElevation, -1).Flow, full / 2, 1e-9);
}

TEST_F(DevDelayedTest, VerticalGateLowersItsCrest) {
  TDevDelayed& gate = Add();
  gate.Range = 2;
  EXPECT_NEAR(gate.GateAt(0.25).Crest, 1.5, Tight);
  EXPECT_EQ(gate.GateAt(0).Crest, 2);
  EXPECT_EQ(gate.GateAt(1).Crest, 0);
  gate.StartAtWSE = true;
  gate.OpenWSE = 101;  // started with the water 1 above the invert
  EXPECT_NEAR(gate.GateAt(0.25).Crest, 0.5, Tight);
  gate.OpenWSE = 99.5;
  EXPECT_EQ(gate.GateAt(0.25).Crest, 0) << "started below the invert";
  gate.OpenWSE = 103;
  EXPECT_NEAR(gate.GateAt(0.25).Crest, 1.5, Tight) << "started above the range";
  EXPECT_EQ(gate.TopElevation(), 102);

  // The opening under a crest 1.5 up: the 2 x 1 rectangle with its bottom at 101.5.
  gate.StartAtWSE = false;
  gate.OpenFraction = 0.25;
  EXPECT_NEAR(Flow(gate, 104, NoElevation, -1).Flow, VerticalRectangle(0.6, 2, 1, 2.5), 1e-9);
}

// A rotary gate 2 high over a range of 2: pivot 1 above the invert, arm sqrt(2) at 45 degrees.
TEST_F(DevDelayedTest, RotaryGateGeometry) {
  TDevDelayed& gate = Add();
  gate.GateOpening.Height = 2;
  gate.Range = 2;
  gate.Rotary = true;
  EXPECT_NEAR(gate.CrestAt(0), 2, Tight);
  EXPECT_NEAR(gate.CrestAt(90), 0, Tight);
  EXPECT_NEAR(gate.AngleAt(1), 45, Tight);
  EXPECT_NEAR(gate.AngleAt(2), 0, Tight);
  EXPECT_NEAR(gate.AngleAt(5), 0, Tight) << "limited to 0..90";
  // Linear speed: the crest as a vertical gate's, the angle from it.
  const TDevDelayed::TGatePosition linear = gate.GateAt(0.5);
  EXPECT_NEAR(linear.Crest, 1, Tight);
  EXPECT_NEAR(linear.Angle, 45, Tight);
  // Angular speed: the angle grows evenly.
  gate.Angular = true;
  const TDevDelayed::TGatePosition angular = gate.GateAt(0.25);
  EXPECT_NEAR(angular.Angle, 22.5, Tight);
  EXPECT_NEAR(angular.Crest, gate.CrestAt(22.5), Tight);
  gate.StartAtWSE = true;
  gate.OpenWSE = 101;  // angle 45 at the start
  EXPECT_NEAR(gate.GateAt(0.25).Angle, 67.5, Tight);
  EXPECT_NEAR(gate.GateAt(0.75).Angle, 90, Tight) << "at most 90";
  gate.OpenFraction = 0.25;
  EXPECT_GT(Flow(gate, 104, NoElevation, -1).Flow, 0);
}

TEST_F(DevDelayedTest, ValidationFirstFailureWins) {
  struct Case {
    const char* name;
    double delay, opening, timeStep, range, diam;
    bool rotary;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"delay", -1, -1, 0, -1, 0, false, "Time Delay cannot be negative"},
      {"opening", 0, -1, 0, -1, 0, false, "Opening Time cannot be negative"},
      {"step", 0, 1, 2, -1, 0, false, "Opening step must be less than opening time"},
      {"range", 0, 2, 1, -1, 0, false, "Vertical range cannot be negative"},
      {"round rotary", 0, 2, 1, 1, 1, true, "Rotary weir must be rectangular"},
      {"round valve turns", 0, 2, 1, 0, 1, true, "(no error)"},
      {"rectangular rotary", 0, 2, 1, 1, 0, true, "(no error)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDevDelayed gate(Pond);
    gate.Delay = c.delay;
    gate.Opening = c.opening;
    gate.TimeStep = c.timeStep;
    gate.Range = c.range;
    gate.GateOpening.Diam = c.diam;
    gate.Rotary = c.rotary;
    EXPECT_EQ(MessageOf([&] { gate.Validate(); }), c.message);
  }
}

TEST_F(DevDelayedTest, StateIsTimeDependentOnlyUnderDynamicRouting) {
  TDevDelayed& gate = Add();
  Project.PondMethod = TPondMethod::StorInd;
  EXPECT_FALSE(gate.IsTimeDependent());
  Project.PondMethod = TPondMethod::DynStorInd;
  EXPECT_TRUE(gate.IsTimeDependent());
  EXPECT_TRUE(gate.NeedsDynamicRouting());
  gate.Trigger = 103;
  gate.AdjustElevations(1);
  EXPECT_EQ(gate.Invert(), 101);
  EXPECT_EQ(gate.Trigger, 104);
}

}  // namespace
