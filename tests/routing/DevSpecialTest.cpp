// Tests of the special rating-table device: linear interpolation, heads and elevations, the
// multiplier, validation of the table, its keys and copying.
#include "routing/DevSpecial.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "routing/DeviceTestHelpers.h"
#include "routing/RoutingTestHelpers.h"

namespace {

class DevSpecialTest : public PondDeviceTest {
protected:
  std::unique_ptr<TDevSpecial> Special(const TDynamicRealArray& heads,
                                       const TDynamicRealArray& flows, double invert = 0) {
    auto device = std::make_unique<TDevSpecial>(Pond);
    device->SetInvert(invert);
    device->SetStages(heads, flows);
    return device;
  }
};

// A straight rating of 200 at a head of 20 passes exactly 10 per unit of head anywhere on it.
// (An invert of 0 keeps the heads free of the rounding of headwater - invert.)
TEST_F(DevSpecialTest, StraightRatingGivesTenPerUnitOfHead) {
  const auto device = Special({0, 20}, {0, 200});
  for (double head : {0.1, 1.0, 5.0, 7.5, 13.25, 19.9, 20.0}) {
    SCOPED_TRACE(head);
    const TDeviceFlowData result = Flow(*device, head);
    EXPECT_DOUBLE_EQ(result.Flow, 10 * head);
    EXPECT_EQ(result.Control, fcCustom);
    EXPECT_EQ(result.Velocity, 0);
    EXPECT_EQ(result.Area, 0);
  }
  EXPECT_EQ(Flow(*device, 25).Flow, 200) << "held at the last row";
  device->Extrapolate = true;
  EXPECT_DOUBLE_EQ(Flow(*device, 25).Flow, 250) << "the same line beyond the last row";

  const auto raised = Special({0, 20}, {0, 200}, 100);
  EXPECT_DOUBLE_EQ(Flow(*raised, 107.5).Flow, 75) << "heads above an invert";
}

TEST_F(DevSpecialTest, InterpolatesBetweenRows) {
  struct Case {
    const char* name;
    bool extrapolate;
    bool headLoss;
    double headwater;
    double tailwater;
    double flow;
  };
  // Rows (0, 0), (1, 10), (2, 30) above an invert of 100.
  const std::vector<Case> cases = {
      {"between the second and third rows", false, false, 101.5, NoElevation, 20},
      {"on a row", false, false, 101, NoElevation, 10},
      {"above the table, held", false, false, 103, NoElevation, 30},
      {"above the table, extrapolated", true, false, 103, NoElevation, 50},
      {"at the invert", false, false, 100, NoElevation, 0},
      {"below the invert", false, false, 99, NoElevation, 0},
      {"head above the tailwater", false, true, 101.5, 101.2, 3},
      {"tailwater below the invert", false, true, 101.5, 95, 20},
      {"tailwater ignored without head loss", false, false, 101.5, 101.2, 20},
      {"tailwater above the headwater", false, true, 101.5, 102, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto device = Special({0, 1, 2}, {0, 10, 30}, 100);
    device->Extrapolate = c.extrapolate;
    device->HeadLoss = c.headLoss;
    EXPECT_NEAR(Flow(*device, c.headwater, c.tailwater).Flow, c.flow, 1e-12);  // exact rows
  }
}

// Each evaluation starts its search of the rows where the last one ended. Whatever came before,
// it must give the bits a device evaluated afresh gives: levels jumping up and down the table,
// onto rows, past both ends and to NaN, with and without extrapolation, and after the table has
// lost the rows the last search ended in.
TEST_F(DevSpecialTest, AFlowDoesNotDependOnTheLevelsEvaluatedBefore) {
  const TDynamicRealArray heads = {0, 0.7, 1.3, 2, 3.1, 4.4, 6};
  const TDynamicRealArray flows = {0, 1.9, 7.3, 15.2, 33.7, 60.1, 110.9};
  const std::vector<double> headwaters = {
      100.35, 100.36, 105.9,  100.71, 100.7, 106,   107.5,  99.5, 103.1,
      103.09, 101.3,  100.01, 106.01, 100,   104.4, 102.05, NAN,  101.2};
  for (bool extrapolate : {false, true}) {
    SCOPED_TRACE(extrapolate ? "extrapolated" : "held at the last row");
    const auto device = Special(heads, flows, 100);
    device->Extrapolate = extrapolate;
    for (double headwater : headwaters) {
      SCOPED_TRACE(headwater);
      const auto fresh = Special(heads, flows, 100);
      fresh->Extrapolate = extrapolate;
      const TDeviceFlowData expected = Flow(*fresh, headwater);
      const TDeviceFlowData result = Flow(*device, headwater);
      EXPECT_EQ(std::bit_cast<uint64_t>(result.Flow), std::bit_cast<uint64_t>(expected.Flow));
      EXPECT_EQ(result.Control, expected.Control);
    }
  }

  const auto device = Special(heads, flows, 100);
  Flow(*device, 105.9);  // ends among the last rows
  device->SetStages({0, 1, 2}, {0, 10, 30});
  EXPECT_DOUBLE_EQ(Flow(*device, 101.5).Flow, 20);
  EXPECT_EQ(Flow(*device, 103).Flow, 30);
  device->SetStageCount(1);
  EXPECT_EQ(Flow(*device, 101.5).Flow, 0);
}

TEST_F(DevSpecialTest, DegenerateTablesGiveZeroFlow) {
  for (const TDynamicRealArray& heads : {TDynamicRealArray{}, TDynamicRealArray{0}}) {
    SCOPED_TRACE(heads.size());
    const auto device = Special(heads, TDynamicRealArray(heads.size(), 50), 100);
    for (double headwater : {99.0, 100.0, 101.0, 1000.0}) {
      const TDeviceFlowData result = Flow(*device, headwater);
      EXPECT_EQ(result.Flow, 0);
      EXPECT_EQ(result.Control, fcNone);
    }
  }
}

TEST_F(DevSpecialTest, TableOfElevations) {
  const auto device = Special({100, 102}, {0, 40});
  EXPECT_EQ(MessageOf([&] { device->Validate(); }), "(no error)");
  EXPECT_DOUBLE_EQ(Flow(*device, 101).Flow, 20);
  EXPECT_EQ(device->BaseElevation(), 100);
  EXPECT_EQ(device->TopElevation(), 102);

  device->AdjustElevations(2);
  EXPECT_EQ(device->Invert(), 0);
  EXPECT_EQ(device->GetStage(0).Head, 102);
  EXPECT_EQ(device->GetStage(1).Head, 104);
  EXPECT_DOUBLE_EQ(Flow(*device, 103).Flow, 20);

  device->SetInvert(5);
  device->Validated = false;
  EXPECT_EQ(MessageOf([&] { device->Validate(); }), "First Head must be zero");
}

TEST_F(DevSpecialTest, TableOfHeadsMovesItsInvert) {
  const auto device = Special({0, 2}, {0, 40}, 100);
  device->AdjustElevations(2);
  EXPECT_EQ(device->Invert(), 102);
  EXPECT_EQ(device->GetStage(1).Head, 2);
  device->HeadLoss = true;
  device->SetInvert(0);
  device->SetStages({1, 2}, {0, 40});
  EXPECT_EQ(MessageOf([&] { device->Validate(); }), "First Head must be zero")
      << "head loss needs heads";
}

// Neighbouring heads that are equal (or fall) would divide by zero, or interpolate backwards:
// validation refuses them and names the row as the editor numbers it.
TEST_F(DevSpecialTest, HeadsMustRiseFromRowToRow) {
  struct Case {
    const char* name;
    TDynamicRealArray heads;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"rising", {0, 1, 2, 3}, "(no error)"},
      {"equal in rows 2 and 3",
       {0, 1, 1, 3},
       "Head in row 3 must be greater than the head in row 2"},
      {"equal first rows", {0, 0, 1, 3}, "Head in row 2 must be greater than the head in row 1"},
      {"falling", {0, 1, 2, 1.5}, "Head in row 4 must be greater than the head in row 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto device = Special(c.heads, {0, 10, 20, 30}, 100);
    EXPECT_EQ(MessageOf([&] { device->Validate(); }), c.message);
    TDeviceFlowData result;
    EXPECT_EQ(MessageOf([&] { device->ComputeFlow(fmNormal, result, 101, NoElevation, 0); }),
              c.message);
  }
}

TEST_F(DevSpecialTest, DischargeMultiplier) {
  const auto device = Special({0, 1, 2}, {0, 10, 30}, 100);
  device->DischMult = 2;
  EXPECT_DOUBLE_EQ(Flow(*device, 101.5).Flow, 40);
  device->DischMult = 0;
  EXPECT_EQ(Flow(*device, 101.5).Flow, 0);
  device->DischMult = -1;
  device->Validated = false;
  EXPECT_EQ(MessageOf([&] { Flow(*device, 101.5); }), "Discharge multiplier can't be negative");

  const auto negative = Special({0, 1}, {0, -10}, 100);
  EXPECT_EQ(Flow(*negative, 100.5).Flow, 0) << "a rating never takes water back";
}

// A rating says it runs straight between its rows only where a routing trial can rely on it:
// validated, reading no tailwater, starting at no flow, never negative, and not falling when
// run past its last row. Its kinks are its rows' levels and its largest flow is scaled.
TEST_F(DevSpecialTest, StraightBetweenItsRowsOnlyWhereNothingElseMovesTheFlow) {
  struct TCase {
    const char* Name;
    TDynamicRealArray Heads, Flows;
    bool HeadLoss, Extrapolate;
    bool Validate;
    bool Straight;
  };
  const TCase cases[] = {
      {"a rating from no flow", {0, 1, 4}, {0, 5, 30}, false, false, true, true},
      {"the same run past its last row", {0, 1, 4}, {0, 5, 30}, false, true, true, true},
      {"not yet validated", {0, 1, 4}, {0, 5, 30}, false, false, false, false},
      {"reading its tailwater", {0, 1, 4}, {0, 5, 30}, true, false, true, false},
      {"starting at a flow", {0, 1, 4}, {2, 5, 30}, false, false, true, false},
      {"a negative flow, held at 0", {0, 1, 4}, {0, -5, 30}, false, false, true, false},
      {"falling past its last row", {0, 1, 4}, {0, 30, 5}, false, true, true, false},
      {"falling, held at its last row", {0, 1, 4}, {0, 30, 5}, false, false, true, true},
      {"one row", {0}, {0}, false, false, true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto device = Special(c.Heads, c.Flows, 100);
    device->HeadLoss = c.HeadLoss;
    device->Extrapolate = c.Extrapolate;
    device->DischMult = 2;
    if (c.Validate) device->Validate();
    std::vector<double> kinks = {50};
    double largest = -1;
    ASSERT_EQ(device->FlowStraightBetween(kinks, largest), c.Straight);
    if (!c.Straight) continue;
    EXPECT_EQ(kinks, (std::vector<double>{50, 100, 101, 104})) << "appended to what was there";
    EXPECT_EQ(largest, 60);
  }
}

TEST_F(DevSpecialTest, RiseAndTailwaterUse) {
  const auto device = Special({0, 1.5, 4}, {0, 10, 30}, 100);
  EXPECT_EQ(device->Rise(), 4);
  EXPECT_EQ(device->BaseElevation(), 100);
  EXPECT_EQ(device->TopElevation(), 104);
  EXPECT_FALSE(device->UsesTailwater());
  device->HeadLoss = true;
  EXPECT_TRUE(device->UsesTailwater());
  device->Extrapolate = true;
  EXPECT_EQ(device->Rise(), 0);
  const auto empty = Special({}, {}, 100);
  EXPECT_EQ(empty->Rise(), 0);
  EXPECT_EQ(empty->TopElevation(), 100);
}

TEST_F(DevSpecialTest, RowCountAndBulkSetter) {
  const auto device = Special({0, 1, 2}, {0, 10, 30}, 100);
  device->Validate();
  device->SetStageCount(5);
  EXPECT_FALSE(device->Validated);
  EXPECT_EQ(device->StageCount(), 5);
  EXPECT_EQ(device->GetStage(4).Head, 0);
  EXPECT_EQ(device->GetStage(4).Flow, 0);
  device->SetStageCount(2);
  EXPECT_EQ(device->GetStage(1).Flow, 10);
  EXPECT_EQ(MessageOf([&] {
              device->SetStages({0, 1}, {0});
            }),
            "Internal error: Row table columns differ in length");
}

TEST_F(DevSpecialTest, KeysRoundTrip) {
  TStringList lines = {"Routing=Tertiary", "Locked=True",    "Extrapolate=true",
                       "Stage=0 0",        "Stage=0.5 2.75", "Stage=1 10"};
  std::unique_ptr<TDevice> device = ReadDevice(TDeviceType::Special, lines);
  EXPECT_TRUE(lines.empty());
  auto& special = static_cast<TDevSpecial&>(*device);
  EXPECT_TRUE(special.Locked);
  EXPECT_TRUE(special.Extrapolate);
  EXPECT_FALSE(special.HeadLoss);
  ASSERT_EQ(special.StageCount(), 3);
  EXPECT_EQ(special.GetStage(1).Head, 0.5);
  EXPECT_EQ(special.GetStage(1).Flow, 2.75);
  EXPECT_EQ(Written(*device), (TStringList{"Routing=Tertiary", "Locked=True", "Extrapolate=True",
                                           "Stage=0 0", "Stage=0.5 2.75", "Stage=1 10"}));
}

TEST_F(DevSpecialTest, StageLinesConvertUnits) {
  Project.InitCalcUnits(TUnitsSystem::Metric);
  Project.ReadingUnits = TUnitsSystem::English;
  Project.FileUnits = TUnitsSystem::English;
  TStringList lines = {"Stage=0 0", "Stage=10 100"};
  std::unique_ptr<TDevice> device = ReadDevice(TDeviceType::Special, lines);
  const auto& special = static_cast<TDevSpecial&>(*device);
  EXPECT_NEAR(special.GetStage(1).Head, 3.048, 1e-12);                // 10 ft
  EXPECT_NEAR(special.GetStage(1).Flow, 100 * 0.028316846592, 1e-9);  // 100 cfs in m3/s
  EXPECT_EQ(Written(*device), (TStringList{"Routing=Primary", "Stage=0 0", "Stage=10 100"}));
}

TEST_F(DevSpecialTest, BadStageLinesNameTheLine) {
  for (const std::string line : {"Stage=1", "Stage=1 x", "Stage="}) {
    SCOPED_TRACE(line);
    TStringList lines = {line};
    const std::string message = MessageOf([&] { ReadDevice(TDeviceType::Special, lines); });
    EXPECT_EQ(message.rfind("Invalid Stage line: " + line.substr(6), 0), 0u) << message;
  }
}

TEST_F(DevSpecialTest, AssignCopiesFlagsAndRows) {
  const auto source = Special({0, 1, 2}, {0, 10, 30}, 100);
  source->HeadLoss = true;
  source->Locked = true;
  ExpectAssignSignalsOnlyChanges(*source, *Special({0, 1}, {0, 5}, 100));
}

}  // namespace
