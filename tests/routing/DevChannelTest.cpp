// The channel outlet device: a pond discharging at the Manning rating of the reach it drains into,
// checked against Manning's formula for the reach's trapezoid; and a pond and reach routed
// together from a project file.
#include "routing/DevChannel.h"

#include <gtest/gtest.h>

#include <cmath>

#include "project/Hydro.h"
#include "routing/PondTestHelpers.h"
#include "routing/Reach.h"

namespace {

constexpr double Tight = 1e-9;  // closed forms: rounding only

class DevChannelTest : public PondProjectTest {
protected:
  DevChannelTest() {
    Pond = NewPond("1P");
    AddCustomStorage(*Pond, {100, 110}, {10000, 10000});
    Reach = Add<TReach>("2R");
    // A trapezoid 4 ft wide at the bottom with sides 2:1, 2 ft deep, 100 ft at 1 %, n 0.03.
    Reach->SetTrapezoid(4, 2, 2, 2);
    Reach->SetLength(100);
    Reach->SetInletInvert(101);
    Reach->SetOutletInvert(100);
    Reach->SetMannings({0.03, "Earth"});
    Pond->SetOutflow(1, "2R");
    Channel = &static_cast<TDevChannel&>(Pond->AppendDevice(static_cast<int>(TDeviceType::Channel)));
  }

  // Manning: Q = 1.486 / n A R^(2/3) S^(1/2) for the trapezoid at a depth.
  static double ManningFlow(double depth) {
    const double area = (4 + 2 * depth) * depth;
    const double perimeter = 4 + 2 * depth * std::sqrt(5.0);
    return 1.486 / 0.03 * area * std::pow(area / perimeter, 2.0 / 3.0) * std::sqrt(0.01);
  }

  TPond* Pond = nullptr;
  TReach* Reach = nullptr;
  TDevChannel* Channel = nullptr;
};

TEST_F(DevChannelTest, TakesTheRatingOfTheReceivingReach) {
  EXPECT_EQ(Channel->ReceivingReach(), Reach);
  EXPECT_EQ(Channel->Invert(), 101);
  EXPECT_EQ(Channel->Rise(), 2);
  EXPECT_EQ(Channel->TopElevation(), 103);
  TDeviceFlowData result;
  Channel->ComputeFlow(fmNormal, result, 102, NoElevation, -1);
  EXPECT_NEAR(result.Flow, ManningFlow(1), 1e-9 * ManningFlow(1));
  EXPECT_NEAR(result.Area, 6, Tight);
  EXPECT_NEAR(result.Velocity, result.Flow / 6, Tight);
  EXPECT_EQ(result.Control, fcChannel);
  // Three feet above the inlet of a reach 2 ft deep: the full-depth rating, whatever the tailwater.
  Channel->ComputeFlow(fmNormal, result, 104, 103.5, -1);
  EXPECT_NEAR(result.Flow, ManningFlow(2), 1e-9 * ManningFlow(2));
  Channel->DischMult = 2;
  Channel->ComputeFlow(fmNormal, result, 104, NoElevation, -1);
  EXPECT_NEAR(result.Flow, 2 * ManningFlow(2), 1e-9 * ManningFlow(2));
  Channel->ComputeFlow(fmNormal, result, 100.5, NoElevation, -1);
  EXPECT_EQ(result.Flow, 0) << "below the reach's inlet";
}

// Routed to the discarded outflow or into another device, or to a node that is no reach, the
// channel has nothing to discharge into.
TEST_F(DevChannelTest, WithoutAReachItGivesNothing) {
  for (int32_t routing : {0, -1, 2}) {
    SCOPED_TRACE(routing);
    Channel->Routing = routing;
    EXPECT_EQ(Channel->ReceivingReach(), nullptr);
    EXPECT_EQ(Channel->Invert(), 0);
    EXPECT_EQ(Channel->Rise(), 0);
    EXPECT_EQ(Channel->TopElevation(), 0);
    TDeviceFlowData result;
    Channel->ComputeFlow(fmNormal, result, 104, NoElevation, -1);
    EXPECT_EQ(result.Flow, 0);
  }
  Channel->Routing = 1;
  Pond->SetOutflow(1, "3P");
  NewPond("3P");
  EXPECT_EQ(Channel->ReceivingReach(), nullptr);
}

// The channel follows the pond's routing: a changed target changes its reach with no change to
// the device, which keeps no invert of its own.
TEST_F(DevChannelTest, FollowsThePondsRouting) {
  TReach* other = Add<TReach>("4R");
  other->SetTrapezoid(2, 1, 0, 0);
  other->SetLength(50);
  other->SetInletInvert(102);
  other->SetOutletInvert(101.5);
  Pond->SetOutflow(1, "4R");
  EXPECT_EQ(Channel->ReceivingReach(), other);
  EXPECT_EQ(Channel->Invert(), 102);
  EXPECT_EQ(Channel->Rise(), 1);
  Channel->SetInvert(50);
  EXPECT_EQ(Channel->Invert(), 102);
  TStringList lines;
  Channel->WriteToList(lines);
  EXPECT_EQ(lines, TStringList{"Routing=Primary"});
  EXPECT_FALSE(Channel->UsesTailwater());
  EXPECT_FALSE(Channel->AllowsReverseFlow());
  EXPECT_FALSE(Channel->ChecksSubmergence());
  EXPECT_TRUE(Pond->UsesDownstreamStage(true));
}

// Routed together, the pond's outflow enters the reach, which carries it on.
TEST_F(DevChannelTest, PondDrainsThroughItsReach) {
  TSourceNode* source = Source("1S");
  source->Values = {0, 20, 40, 20, 10, 0};
  Chain({source, Pond});
  ASSERT_TRUE(Reach->EnsureCalculated()) << LastError();
  EXPECT_GT(Pond->GetOutflow(1).GetPeak().Value, 0);
  EXPECT_NEAR(Reach->Inflow->GetPeak().Value, Pond->GetOutflow(1).GetPeak().Value, Tight);
  TOutflowPeak peak;
  Pond->GetOutflowPeak(1, peak);
  EXPECT_NEAR(peak.Flow, ManningFlow(std::min(peak.Elevation - 101, 2.0)), 1e-6 * peak.Flow)
      << "the device's flow at the peak is the reach's rating there";
}

}  // namespace
