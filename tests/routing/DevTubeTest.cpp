// Tests of the tube, siphon and float valve: the tube formula against Torricelli's orifice and
// the classical Hazen-Williams friction formula, a tube running partly full, the siphon's latch
// under dynamic and static routing, the trickle of a closed float valve, and the keys.
#include "routing/DevTube.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "routing/DeviceTestHelpers.h"
#include "routing/RoutingTestHelpers.h"

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double TwoG = 64.4;

class DevTubeTest : public PondDeviceTest {
protected:
  std::unique_ptr<TDevTube> Tube(double invert, double diameter) {
    auto tube = New<TDevTube>();
    tube->SetInvert(invert);
    tube->OrifDiam = diameter;
    return tube;
  }

  // A siphon from 5 ft that starts above 10 ft and breaks below 8 ft.
  std::unique_ptr<TDevTube> Siphon() {
    auto siphon = Tube(5, 0.5);
    siphon->StartElev = 10;
    siphon->BreakElev = 8;
    return siphon;
  }
};

TEST_F(DevTubeTest, ShortTubeIsAnOrifice) {
  const auto tube = Tube(100, 1);
  const TDeviceFlowData result = Flow(*tube, 104);
  EXPECT_NEAR(result.Flow, 0.6 * Pi / 4 * std::sqrt(TwoG * 4), 1e-9);
  EXPECT_EQ(result.Control, fcOrifice);
}

// The head the found flow needs: the exit velocity head through the orifice coefficient plus the
// classical Hazen-Williams loss hf = 4.73 L Q^1.852 / (C^1.852 D^4.87) (ft, cfs); that form's
// rounded constants and exponents agree with the tube formula's within 0.5 %.
TEST_F(DevTubeTest, LongTubeLosesItsHeadToFriction) {
  const auto tube = Tube(100, 0.5);
  tube->Length = 200;
  tube->DischCoef = 120;
  tube->DischElev = 95;
  const TDeviceFlowData result = Flow(*tube, 104);  // 9 ft above the outlet
  EXPECT_EQ(result.Control, fcTube);
  const double Q = result.Flow;
  const double A = Pi / 4 * 0.25;
  const double velocityHead = std::pow(Q / (A * 0.6), 2) / TwoG;
  const double friction = 4.73 * 200 * std::pow(Q, 1.852) / (std::pow(120, 1.852) * std::pow(0.5, 4.87));
  EXPECT_NEAR(velocityHead + friction, 9, 0.005 * 9);
}

TEST_F(DevTubeTest, RegularTubeRunsPartlyFullBelowOneDiameter) {
  const auto tube = Tube(100, 1);
  const TDeviceFlowData half = Flow(*tube, 100.5);
  const TDeviceFlowData formula =
      TubeFlowCircular(TUnitsSystem::English, 0.5, 0, 1, 130, 0.6);
  EXPECT_NEAR(half.Flow, 0.5 * formula.Flow, 1e-12);
  EXPECT_NEAR(half.Area, formula.Area, 1e-12) << "the area is that of the tube";
  EXPECT_NEAR(Flow(*tube, 101.5).Flow,
              TubeFlowCircular(TUnitsSystem::English, 1.5, 0, 1, 130, 0.6).Flow, 1e-12);
  tube->DischElev = 105;
  EXPECT_EQ(Flow(*tube, 104).Flow, 0) << "the outlet above the water";
}

TEST_F(DevTubeTest, SiphonLatchesUnderDynamicRoutingOnly) {
  struct Step {
    double headwater;
    bool flowing;
  };
  struct Case {
    const char* name;
    TPondMethod method;
    std::vector<Step> steps;
    int switches;
  };
  const std::vector<Case> cases = {
      {"dynamic", TPondMethod::DynStorInd, {{9, false}, {10.5, true}, {9, true}, {7.9, false}, {9, false}}, 1},
      {"static", TPondMethod::StorInd, {{9, false}, {10.5, true}, {9, false}, {7.9, false}, {9, false}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Project.PondMethod = c.method;
    Pond->SwitchCount = 0;
    const auto siphon = Siphon();
    EXPECT_EQ(siphon->IsTimeDependent(), c.method != TPondMethod::StorInd);
    for (const Step& step : c.steps) {
      SCOPED_TRACE(step.headwater);
      const TDeviceFlowData result = Flow(*siphon, step.headwater, NoElevation, 1);
      EXPECT_EQ(siphon->Running, step.flowing);
      EXPECT_EQ(result.Flow > 0, step.flowing);
    }
    EXPECT_EQ(Pond->SwitchCount, c.switches);
  }
}

// The latch decides from the state on entry: a reset of mode 1 cannot stop a running siphon.
TEST_F(DevTubeTest, ResetModeKeepsTheEntryState) {
  Project.PondMethod = TPondMethod::SimRoute;
  const auto siphon = Siphon();
  siphon->Running = true;
  EXPECT_GT(Flow(*siphon, 9, NoElevation, 1, fmResetOff).Flow, 0);
  EXPECT_TRUE(siphon->Running);
  EXPECT_EQ(Pond->SwitchCount, 1) << "it was put off, so it switched on";
  siphon->Running = false;
  EXPECT_EQ(Flow(*siphon, 9, NoElevation, 1, fmResetOn).Flow, 0);
  EXPECT_FALSE(siphon->Running);
}

TEST_F(DevTubeTest, ClosedFloatValvePassesATrickle) {
  const auto valve = Siphon();
  valve->TrickDiam = 0.1;
  const TDeviceFlowData trickle = Flow(*valve, 9);
  EXPECT_NEAR(trickle.Flow, TubeFlowCircular(TUnitsSystem::English, 4, 0, 0.1, 130, 0.6).Flow, 1e-12);
  EXPECT_EQ(valve->LowestFlowElevation(), 5);
  EXPECT_EQ(valve->LowestElevation(), 5);
  valve->SetInvert(0);
  EXPECT_EQ(Flow(*valve, 9).Flow, 0) << "no invert, no trickle";
}

TEST_F(DevTubeTest, ElevationsOfEachUse) {
  const auto tube = Tube(100, 1);
  EXPECT_EQ(tube->InletInvert(), 100);
  EXPECT_EQ(tube->TopElevation(), 100);
  EXPECT_EQ(tube->LowestFlowElevation(), 100);
  tube->DischElev = 101;
  EXPECT_EQ(tube->InletInvert(), 101);
  EXPECT_EQ(tube->TopElevation(), 101);

  const auto siphon = Siphon();
  EXPECT_EQ(siphon->LowestElevation(), 10);
  EXPECT_EQ(siphon->InletInvert(), 10);
  EXPECT_EQ(siphon->TopElevation(), 10);
  EXPECT_EQ(siphon->LowestFlowElevation(), 10) << "static: not latching";
  Project.PondMethod = TPondMethod::DynStorInd;
  EXPECT_EQ(siphon->LowestFlowElevation(), 8);
  siphon->AdjustElevations(1);
  EXPECT_EQ(siphon->Invert(), 6);
  EXPECT_EQ(siphon->StartElev, 11);
  EXPECT_EQ(siphon->BreakElev, 9);
  EXPECT_EQ(siphon->DischElev, 0) << "not set, not moved";
}

TEST_F(DevTubeTest, BreakAboveStartIsRefusedWhenLatching) {
  const auto siphon = Siphon();
  siphon->BreakElev = 11;
  EXPECT_EQ(MessageOf([&] { Flow(*siphon, 9); }), "(no error)") << "static routing";
  Project.PondMethod = TPondMethod::DynStorInd;
  siphon->Validated = false;
  EXPECT_EQ(MessageOf([&] { Flow(*siphon, 9); }), "Break Elevation cannot exceed Start Elevation");
}

TEST_F(DevTubeTest, Keys) {
  TStringList lines = {"OrifDiam=0.5", "DischCoef=120"};
  const auto tube = ReadDevice(TDeviceType::Tube, lines);
  EXPECT_EQ(Written(*tube), (TStringList{"Routing=Primary", "OrifDiam=0.5", "OrifCoef=0.6"}))
      << "no coefficient without a length";
  EXPECT_EQ(static_cast<TDevTube&>(*tube).DischCoef, 120);
  ExpectAssignSignalsOnlyChanges(*tube, *New<TDevTube>());
}

}  // namespace
