// Tests of the pump: the flow on its curve at the lift, the discharge pipe's loss, on/off
// hysteresis under dynamic routing, the maximum elevation, the priority group, the lift warnings
// after a run, validation and keys.
#include "routing/DevPump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "project/Settings.h"
#include "routing/Chambers.h"
#include "routing/DeviceTestHelpers.h"
#include "routing/RoutingTestHelpers.h"

namespace {

class DevPumpTest : public PondDeviceTest {
protected:
  DevPumpTest() {
    // Storage from 0 to 30 ft, which dynamic routing requires of a pump.
    auto& storage =
        static_cast<TChamberCustom&>(Pond->AppendStorage(static_cast<int>(TChamberType::Custom)));
    storage.SetStages(TStageType::Area, TPondShape::Prismatic, {0, 30}, {}, {}, {100, 100}, {}, {},
                      false);
    Pond->Changed(false, true, true);
  }

  // A pump of the pond, on at 10 ft and off at 8 ft, lifting to 40 ft along a curve of
  // (flow, head) points (0, 40), (2, 30), (4, 10).
  TDevPump& AddPump(double on = 10) {
    auto& pump = static_cast<TDevPump&>(Pond->AppendDevice(static_cast<int>(TDeviceType::Pump)));
    pump.SetInvert(on);
    pump.OffElev = 8;
    pump.DischElev = 40;
    pump.SetStages({0, 2, 4}, {40, 30, 10});
    return pump;
  }
};

TEST_F(DevPumpTest, FlowOnTheCurveAtTheLift) {
  TDevPump& pump = AddPump();
  struct Case {
    double headwater;
    double tailwater;
    double flow;
  };
  const std::vector<Case> cases = {
      {20, NoElevation, 3},  // lift 20: half way from (2, 30) to (4, 10)
      {15, NoElevation, 2.5},  // lift 25
      {12, NoElevation, 2.2},  // lift 28
      {20, 55, 1},             // lift 35 to a tailwater above the discharge elevation
      {35, NoElevation, 4},    // lift 5 below the last point: its flow
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.headwater);
    const TDeviceFlowData result = Flow(pump, c.headwater, c.tailwater);
    EXPECT_NEAR(result.Flow, c.flow, 1e-12);
    EXPECT_EQ(result.Control, fcPump);
    EXPECT_EQ(result.Area, 0);
  }
  EXPECT_EQ(Flow(pump, 9).Flow, 0) << "below its on elevation";
  EXPECT_EQ(Flow(pump, 9).Control, fcNone);
  pump.DischMult = 2;
  EXPECT_NEAR(Flow(pump, 20).Flow, 6, 1e-12);
}

TEST_F(DevPumpTest, DischargePipeLossComesOffTheHead) {
  TDevPump& pump = AddPump();
  pump.Validate();
  for (int i = 0; i < pump.StageCount(); ++i) EXPECT_EQ(pump.GetStage(i).NetHead, pump.GetStage(i).Head);
  pump.DischLen = 500;
  pump.DischDiam = 0.5;
  pump.Validated = false;
  pump.Validate();
  for (int i = 0; i < pump.StageCount(); ++i) {
    SCOPED_TRACE(i);
    const TPumpStage& row = pump.GetStage(i);
    EXPECT_DOUBLE_EQ(row.Loss, HazenWilliamsLossCircular(TUnitsSystem::English, row.Flow, 500, 0.5, 130));
    EXPECT_DOUBLE_EQ(row.NetHead, row.Head - row.Loss);
  }
  EXPECT_GT(pump.GetStage(2).Loss, 0);
}

TEST_F(DevPumpTest, StaticRoutingIgnoresTheOffElevation) {
  TDevPump& pump = AddPump();
  for (double headwater : {10.5, 9.0, 10.5, 9.0}) {
    SCOPED_TRACE(headwater);
    Flow(pump, headwater, NoElevation, 1);
    EXPECT_EQ(pump.Running, headwater > 10);
  }
  EXPECT_EQ(pump.LowestFlowElevation(), 10);
  EXPECT_EQ(Pond->SwitchCount, 0);
}

TEST_F(DevPumpTest, DynamicRoutingRunsDownToTheOffElevation) {
  Project.PondMethod = TPondMethod::DynStorInd;
  TDevPump& pump = AddPump();
  struct Step {
    double headwater;
    bool running;
  };
  for (const Step& step : std::vector<Step>{{9, false}, {10.5, true}, {9, true}, {7.9, false}}) {
    SCOPED_TRACE(step.headwater);
    Flow(pump, step.headwater, NoElevation, 1);
    EXPECT_EQ(pump.Running, step.running);
  }
  EXPECT_EQ(Pond->SwitchCount, 1);
  EXPECT_EQ(pump.LowestFlowElevation(), 8);
  Flow(pump, 10.5, NoElevation, 0);
  EXPECT_EQ(Pond->SwitchCount, 1) << "a start at the first step is not a switch";
}

TEST_F(DevPumpTest, MaximumElevation) {
  Project.PondMethod = TPondMethod::DynStorInd;
  TDevPump& pump = AddPump();
  pump.MaxElev = 20;
  EXPECT_EQ(pump.TopElevation(), 40);
  pump.Running = false;
  EXPECT_FALSE(pump.WantsToRun(19.9995)) << "a stopped pump within 0.001 ft of it";
  pump.Running = true;
  EXPECT_TRUE(pump.WantsToRun(19.9995));
  for (bool running : {false, true}) {
    pump.Running = running;
    EXPECT_FALSE(pump.WantsToRun(20.1));
  }
  Project.PondMethod = TPondMethod::StorInd;
  pump.Running = false;
  EXPECT_TRUE(pump.WantsToRun(19.9995)) << "static routing has no band";
}

TEST_F(DevPumpTest, PriorityGroupRunsTheHighestPumpThatWantsTo) {
  TDevPump& a = AddPump(10);
  TDevPump& b = AddPump(12);
  a.PriGroup = b.PriGroup = true;
  EXPECT_EQ(Flow(a, 13).Flow, 0);
  EXPECT_FALSE(a.Running);
  EXPECT_GT(Flow(b, 13).Flow, 0);
  b.Running = false;
  EXPECT_GT(Flow(a, 11).Flow, 0);
  EXPECT_TRUE(a.Running);
  b.PriGroup = false;
  EXPECT_GT(Flow(a, 13).Flow, 0) << "a pump outside the group does not hold back";
}

TEST_F(DevPumpTest, LiftsOffTheCurveAreReported) {
  Settings().DataFolder = std::string(PLUVEXIS_DATA) + "/";
  Project.SetReportUnits("English");
  TDevPump& pump = AddPump(0.5);
  pump.DischElev = 40;
  pump.SetStages({0, 2}, {35, 30});
  EXPECT_EQ(Flow(pump, 0.8).Flow, 0) << "lift 39.2 above the curve";
  EXPECT_EQ(Flow(pump, 1).Flow, 0);
  EXPECT_DOUBLE_EQ(pump.MaxLift, 39.2);
  EXPECT_EQ(Flow(pump, 12).Flow, 2) << "lift 28 below the curve";
  EXPECT_EQ(pump.MinLift, 28);
  pump.AddRunMessages(Project.GetUnit("Elev"));
  ASSERT_EQ(Pond->MessageCount(), 2);
  EXPECT_EQ(Pond->GetMessage(0), "[98] Warning: Max. Lift of 39.20' exceeds pump rating");
  EXPECT_EQ(Pond->GetMessage(1), "[99] Warning: Min. Lift of 28.00' is below pump rating");

  pump.ClearResults();
  EXPECT_EQ(pump.MaxLift, 0);
  EXPECT_EQ(pump.MinLift, 0);
  EXPECT_EQ(Flow(pump, 45).Flow, 2) << "discharge below the water: a negative lift";
  EXPECT_EQ(pump.MinLift, -5);
  const int before = Pond->MessageCount();
  pump.AddRunMessages(Project.GetUnit("Elev"));
  EXPECT_EQ(Pond->MessageCount(), before) << "a negative lift is not reported";
}

TEST_F(DevPumpTest, ValidationInOrder) {
  struct Case {
    const char* name;
    TPondMethod method;
    double on, off, max;
    TDynamicRealArray heads;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"valid", TPondMethod::DynStorInd, 10, 8, 20, {40, 30, 10}, "(no error)"},
      {"maximum at the on elevation", TPondMethod::StorInd, 10, 8, 10, {40, 30, 10},
       "Pump Maximum Elevation must exceed On Elevation"},
      {"off above on, dynamic", TPondMethod::DynStorInd, 10, 11, 0, {40, 30, 10},
       "Pump Off Elevation cannot exceed On Elevation"},
      {"off above on, static", TPondMethod::StorInd, 10, 11, 0, {40, 30, 10}, "(no error)"},
      {"off at the storage bottom", TPondMethod::SimRoute, 10, 0, 0, {40, 30, 10},
       "Pump Off Elevation must be above bottom of storage"},
      {"equal net heads", TPondMethod::StorInd, 10, 8, 0, {40, 30, 30},
       "Pump net head in row 3 must be less than the net head in row 2"},
      {"rising net heads", TPondMethod::StorInd, 10, 8, 0, {30, 40, 10},
       "Pump net head in row 2 must be less than the net head in row 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Project.PondMethod = c.method;
    auto pump = New<TDevPump>();
    pump->SetInvert(c.on);
    pump->OffElev = c.off;
    pump->MaxElev = c.max;
    pump->SetStages({0, 2, 4}, c.heads);
    EXPECT_EQ(MessageOf([&] { pump->Validate(); }), c.message);
  }
  Pond->ClearStorages();
  Project.PondMethod = TPondMethod::DynStorInd;
  auto pump = New<TDevPump>();
  pump->SetInvert(10);
  EXPECT_EQ(MessageOf([&] { pump->Validate(); }), "Pump requires storage definition");
}

TEST_F(DevPumpTest, ElevationsMoveAndKeysWriteWhatIsSet) {
  TDevPump& pump = AddPump();
  pump.MaxElev = 20;
  pump.AdjustElevations(2);
  EXPECT_EQ(pump.Invert(), 12);
  EXPECT_EQ(pump.OffElev, 10);
  EXPECT_EQ(pump.DischElev, 42);
  EXPECT_EQ(pump.MaxElev, 22);
  EXPECT_FALSE(pump.AllowsReverseFlow());
  EXPECT_EQ(Written(pump), (TStringList{"Invert=12", "Routing=Primary", "OffElev=10", "MaxElev=22",
                                        "DischElev=42", "Stage=0 40", "Stage=2 30", "Stage=4 10"}));
  pump.DischDiam = 0.5;
  EXPECT_EQ(Written(pump).size(), 8u) << "no pipe keys without a pipe length";
  pump.PriGroup = true;
  ExpectAssignSignalsOnlyChanges(pump, *New<TDevPump>());
}

}  // namespace
