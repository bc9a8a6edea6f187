// What a routed pond reports: detention times against the linear reservoir's closed form, the
// device flows at an outflow's peak with feeding devices limited downstream, the checks against
// the stage of the node downstream, listings, table columns, profile extents and the outlet
// diagram as drawn on a recording canvas.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/RecordingCanvas.h"
#include "project/Hydro.h"
#include "project/Sutils.h"
#include "project/Uunits.h"
#include "routing/DevCulvert.h"
#include "routing/PondTestHelpers.h"
#include "routing/RoutingTestHelpers.h"

namespace {

using ::testing::HasSubstr;

class PondResultsTest : public PondProjectTest {
protected:
  // A linear reservoir (K = 1,000 s) fed by a triangular storm: 0 to 50 cfs in 30 min and back
  // in another 30, then dry long enough (30 K) for the pond to empty; every 30 s.
  TPond* DrainedLinearReservoir() {
    Project.TimeInc = 30;
    Project.TimeSpanEnd = 30000;
    std::vector<double> inflow;
    for (double t = 0; t <= Project.TimeSpanEnd; t += 30)
      inflow.push_back(t <= 1800 ? 50 * t / 1800 : std::max(0.0, 50 * (3600 - t) / 1800));
    return LinearReservoirFedBy(inflow);
  }

  // A special device of the rating 0 at its invert to maxFlow 10 ft above it.
  static TDevSpecial& AddLinearDevice(TPond& pond, double invert, double maxFlow, int32_t routing) {
    return AddRating(pond, invert, {0, 10}, {0, maxFlow}, routing);
  }
};

// For a linear reservoir the outflow is the inflow convolved with an exponential of mean K, so
// the centroid of the outflow follows the inflow's by K = S / O = 10,000 h / (10 h) = 1,000 s.
// First-in-first-out plugs average the same lag. Storage indication keeps the mean delay of
// the continuous reservoir; 1 % covers the plugs' and the centroids' discretisation.
TEST_F(PondResultsTest, DetentionOfALinearReservoirIsItsTimeConstant) {
  TPond* pond = DrainedLinearReservoir();
  ASSERT_TRUE(pond->EnsureCalculated()) << LastError();
  const TDetentionTimes& times = pond->DetentionTimes();
  EXPECT_EQ(times.CenterMassStatus, "");
  EXPECT_NEAR(times.CenterMassTime, 1000, 10);
  EXPECT_EQ(times.PlugFlowStatus, "");
  EXPECT_NEAR(times.PlugFlowTime, 1000, 10);
  const double inflowVolume = pond->Inflow->GetVolume().Value;
  EXPECT_NEAR(times.PlugFraction, times.PlugVolume / inflowVolume, 1e-12);
  EXPECT_GT(times.PlugFraction, 0.99) << "nearly all the water leaves within the span";
  EXPECT_LE(times.PlugFraction, 1 + 1e-9);
}

TEST_F(PondResultsTest, DetentionStatusSaysWhyThereIsNoValue) {
  TPond* pond = NewPond("1P");
  MakeLinearReservoir(*pond);
  const TDetentionTimes& times = pond->DetentionTimes();
  EXPECT_EQ(times.PlugFlowStatus, "") << "nothing before the first run";
  pond->ComputePlugFlow();
  pond->ComputeCenterMass();
  EXPECT_EQ(times.PlugFlowStatus, "not calculated: no outflow hydrograph");
  EXPECT_EQ(times.CenterMassStatus, "not calculated: no inflow");

  // Outflow that comes before the inflow cannot have passed through the pond.
  for (THydro* hydro : {pond->Inflow.get(), pond->OutflowTotal.get(), pond->Storage.get()}) {
    hydro->SetDt(300);
    hydro->SetLength(6);
  }
  pond->Inflow->SetValue(4, 10);
  pond->OutflowTotal->SetValue(1, 10);
  pond->ComputePlugFlow();
  pond->ComputeCenterMass();
  EXPECT_EQ(times.PlugFlowStatus, "not calculated: outflow precedes inflow");
  EXPECT_EQ(times.PlugFlowTime, 0);
  EXPECT_EQ(times.CenterMassStatus, "not calculated: outflow precedes inflow");
  EXPECT_EQ(times.CenterMassTime, 0);
  pond->Inflow->SetValue(4, 0);
  pond->Inflow->Invalidate();
  pond->ComputeCenterMass();
  EXPECT_EQ(times.CenterMassStatus, "not calculated: no inflow");
}

// A pond starting 10 ft up holds 100,000 cu ft; in 25 minutes it releases far less.
TEST_F(PondResultsTest, InitialStorageBeyondTheOutflowGivesNoPlugs) {
  TPond* pond = LinearReservoirFedBy({0});
  pond->SetStartElev(110);
  ASSERT_TRUE(pond->EnsureCalculated()) << LastError();
  EXPECT_EQ(pond->DetentionTimes().PlugFlowStatus, "not calculated: initial storage exceeds outflow");
  EXPECT_EQ(pond->DetentionTimes().PlugFlowTime, 0);
}

// The times are worked out when first asked for after a run, from that run's series: a
// recalculation with an outlet twice as large (K = 500 s) gives the new reservoir's, and a run that ends
// without routing (no inflow left) leaves none of the earlier run's behind.
TEST_F(PondResultsTest, DetentionTimesFollowEachRun) {
  TPond* pond = DrainedLinearReservoir();
  ASSERT_TRUE(pond->EnsureCalculated()) << LastError();
  EXPECT_NEAR(pond->DetentionTimes().PlugFlowTime, 1000, 10);

  static_cast<TDevSpecial*>(pond->GetDevice(0))->SetStages({0, 20}, {0, 400});
  pond->Changed(false, true, true);
  ASSERT_TRUE(pond->EnsureCalculated()) << LastError();
  const TDetentionTimes& times = pond->DetentionTimes();
  EXPECT_EQ(times.PlugFlowStatus, "");
  // 2 %: the 30 s steps are twice as coarse against K as in the test above.
  EXPECT_NEAR(times.PlugFlowTime, 500, 10);
  EXPECT_NEAR(times.CenterMassTime, 500, 10);

  Project.FindNode("1S")->SetOutflow(1, "");
  ASSERT_TRUE(pond->EnsureCalculated()) << LastError();
  ASSERT_TRUE(HasMessage(*pond, "[43] Hint: Has no inflow (Outflow=Zero)"));
  EXPECT_EQ(times.PlugFlowStatus, "not calculated");
  EXPECT_EQ(times.CenterMassStatus, "not calculated");
  EXPECT_EQ(times.PlugFlowTime, 0);
  EXPECT_EQ(times.PlugVolume, 0);
  EXPECT_EQ(times.PlugFraction, 0);
  EXPECT_EQ(times.CenterMassTime, 0);
}

// Under Sim-Route with net flows, a node calculated later nets its flows against the pond's and
// so changes the pond's series after its run: the pond's times stay those its run ended with.
TEST_F(PondResultsTest, DetentionTimesUnderNetFlowsAreThoseTheRunEndedWith) {
  UseRouting(TPondMethod::SimRoute, TReachMethod::SimRoute);
  Project.NetFlows = true;
  TPond* upper = DrainedLinearReservoir();
  TPond* lower = NewPond("2P");
  MakeLinearReservoir(*lower);
  AddLinearDevice(*lower, 100, 100, 2);
  upper->SetOutflow(1, "2P");
  lower->SetOutflow(2, "1P");
  ASSERT_TRUE(lower->EnsureCalculated()) << LastError();

  const TDetentionTimes times = upper->DetentionTimes();
  EXPECT_EQ(times.PlugFlowStatus, "");
  // Worked out again from the series as they stand now, after the lower pond's net flows.
  upper->ComputePlugFlow();
  upper->ComputeCenterMass();
  EXPECT_NE(upper->DetentionTimes().CenterMassTime, times.CenterMassTime)
      << "the net flows changed the upper pond's series";
}

// ---- Peaks and device flows ----

TEST_F(PondResultsTest, PeakRecordsOfUsedOutflowsOnly) {
  TPond* pond = DrainedLinearReservoir();
  ASSERT_TRUE(pond->EnsureCalculated()) << LastError();
  for (int i : {0, 2, 3}) {
    SCOPED_TRACE(i);
    TOutflowPeak peak;
    pond->GetOutflowPeak(i, peak);
    EXPECT_EQ(peak.Flow, 0);
    EXPECT_EQ(peak.Time, 0);
    EXPECT_EQ(peak.Elevation, 0);
    EXPECT_EQ(peak.Tailwater, 0);
  }
  TOutflowPeak primary;
  pond->GetOutflowPeak(1, primary);
  const THydroStat smooth = pond->GetOutflow(1).GetSmoothPeak();
  EXPECT_EQ(primary.Time, smooth.Time);
  // A linear rating turns the stage's parabola into the outflow's: one vertex.
  EXPECT_NEAR(primary.Elevation, pond->PeakElevation(), 1e-9);
  EXPECT_EQ(primary.Tailwater, NoElevation);
  // The rating at the peak elevation gives back the routed peak: 10 cfs a foot.
  EXPECT_NEAR(primary.Flow, 10 * (primary.Elevation - 100), 1e-9);
  EXPECT_NEAR(primary.Flow, smooth.Value, 1e-3 * smooth.Value);
  EXPECT_NEAR(pond->GetDevice(0)->Result.Flow, primary.Flow, 1e-12);
}

// The example's detention pond at a 0.05 h step in its 100-year storm: a 6-inch orifice (C 0.6,
// centre 100.25) and a 10 ft sharp-crested weir at 104 (Rehbock C = 3.27 + 0.40 H / P, P = 4 ft)
// discharge, at the peak stage, by hand, 0.6 x 0.19635 x (2 g (h - 100.25))^0.5 plus
// C x 10 x (h - 104)^1.5. The outlet diagram's peak is the outflow's own peak, the one its
// hydrograph line prints, which is that to 0.1 %, not the rating at a stage cut off between
// ordinates (22.82 cfs); its devices are read at the stage where their rating passes it, the
// peak stage to a hair.
TEST_F(PondFileTest, TheOutletPeakIsTheRatingAtThePeakStage) {
  TProject project;
  Open(project, std::string(PLUVEXIS_DATA) + "/../examples/Example.pxp", "Example");
  project.TimeInc = 180;
  project.SelectEvent("100-yr", true);
  project.Changed(false, true, true);
  auto& pond = static_cast<TPond&>(*project.FindNode("4P"));
  ASSERT_TRUE(pond.EnsureCalculated()) << LastError();
  const double stage = pond.PeakElevation();
  EXPECT_NEAR(stage, 104.7456, 5e-4);
  const double head = stage - 104;
  const double byHand = 0.6 * 0.19635 * std::sqrt(2 * 32.174 * (stage - 100.25)) +
                        (3.27 + 0.40 * head / 4) * 10 * std::pow(head, 1.5);
  TOutflowPeak primary;
  pond.GetOutflowPeak(1, primary);
  const double peak = pond.GetOutflow(1).GetSmoothPeak().Value;
  EXPECT_NEAR(primary.Flow, peak, 1e-9 * peak);
  double devices = 0;
  for (int i = 0; i < pond.DeviceCount(); ++i) devices += pond.GetDevice(i)->Result.Flow;
  EXPECT_NEAR(devices, peak, 1e-9 * peak) << "the devices let out the peak between them";
  // The hydrograph's own refined peak is a parabola through flows, not stages: within 0.1 %.
  EXPECT_NEAR(primary.Flow, byHand, 1e-3 * byHand);
  EXPECT_NEAR(primary.Elevation, stage, 5e-4);
}

// Device 1 (up to 100 cfs) discharges into device 2 (up to 10 cfs): at 5 ft device 2 passes 5 of
// the 50 offered, and device 1 shows that limit with no velocity or area of its own.
TEST_F(PondResultsTest, AFeederLimitedDownstreamShowsTheLimit) {
  TPond* pond = NewPond("1P");
  AddCustomStorage(*pond, {100, 120}, {10000, 10000});
  AddLinearDevice(*pond, 100, 100, -2);
  AddLinearDevice(*pond, 100, 10, 1);
  EXPECT_NEAR(pond->PeakDeviceFlows(1, -1, NoElevation, 105), 5, 1e-12);
  const TDevice& feeder = *pond->GetDevice(0);
  EXPECT_NEAR(feeder.RawResult.Flow, 50, 1e-12);
  EXPECT_NEAR(feeder.Result.Flow, 5, 1e-12);
  EXPECT_EQ(feeder.Result.Velocity, -1);
  EXPECT_EQ(feeder.Result.Area, -1);
  EXPECT_EQ(feeder.Result.Control, fcNone);
  EXPECT_NEAR(pond->GetDevice(1)->Result.Flow, 5, 1e-12);

  // Two flowing feeders: neither can be given the shared limit.
  AddLinearDevice(*pond, 100, 100, -2);
  pond->PeakDeviceFlows(1, -1, NoElevation, 105);
  EXPECT_EQ(pond->GetDevice(0)->Result.Flow, -1);
  EXPECT_EQ(pond->GetDevice(2)->Result.Flow, -1);

  // A feeder that delivers less than the device could pass sets its flow.
  pond->ClearDevices();
  AddLinearDevice(*pond, 100, 4, -2);
  AddLinearDevice(*pond, 100, 10, 1);
  EXPECT_NEAR(pond->PeakDeviceFlows(1, -1, NoElevation, 105), 2, 1e-12);
  EXPECT_NEAR(pond->GetDevice(1)->Result.Flow, 2, 1e-12);
  EXPECT_EQ(pond->GetDevice(1)->Result.Area, -1);
  EXPECT_NEAR(pond->GetDevice(1)->RawResult.Flow, 5, 1e-12);

  // Dry: nothing flows, though each device's own answer is kept.
  EXPECT_EQ(pond->PeakDeviceFlows(1, -1, NoElevation, 100), 0);
  EXPECT_EQ(pond->GetDevice(0)->Result.Flow, 0);
}

// ---- The stage downstream ----

class PondDownstreamTest : public PondResultsTest {
protected:
  PondDownstreamTest() {
    Pond = NewPond("1P");
    AddCustomStorage(*Pond, {100, 110}, {10000, 10000});
    Down = Pass("2L");
    Down->StageNode = true;
    Pond->SetOutflow(1, "2L");
    for (THydro* hydro : {Pond->Elevation.get(), Down->Elevation.get()}) {
      hydro->SetDt(300);
      hydro->SetLength(6);
    }
  }

  void SetLevels(const std::vector<double>& own, const std::vector<double>& down) {
    for (int k = 0; k < 6; ++k) {
      Pond->Elevation->SetValue(k, own[k]);
      Down->Elevation->SetValue(k, down[k]);
    }
    Pond->Elevation->Invalidate();
    Down->Elevation->Invalidate();
  }

  TStringList Check() {
    TStringList messages;
    Pond->CheckDownstream(messages, 1, *Down);
    return messages;
  }

  std::string Elev(double value) const { return Project.GetUnit("Elev").FormatValue(value, true); }
  std::string Time(double value) const { return Project.GetUnit("RealTime").FormatValue(value, true); }

  TPond* Pond = nullptr;
  TPassNode* Down = nullptr;
};

// The downstream stage rises 0.5 ft above the pond's at 600 s; the last ordinate is not looked at.
TEST_F(PondDownstreamTest, ReverseFlowAndSubmergedDevicesAreReported) {
  AddLinearDevice(*Pond, 100, 10, 1);  // a rating: it ignores the tailwater
  SetLevels({100.5, 101, 101.5, 101, 100.5, 100.2}, {100.4, 101.2, 102, 101.004, 100.6, 109});
  EXPECT_EQ(Check(), (TStringList{
                         "[78] Warning: Submerged Pond 1P Primary device # 1 by " + Elev(9),
                         "[81] Warning: Exceeded Pond 1P by " + Elev(0.5) + " @ " + Time(600),
                     }));
}

// A downstream series that ends early reads as 0 past its end: only its own steps can exceed.
TEST_F(PondDownstreamTest, AShorterDownstreamSeriesExceedsOnlyWithinItsSteps) {
  AddLinearDevice(*Pond, 100, 10, 1);
  SetLevels({100.5, 101, 101.5, 101, 100.5, 100.2}, {100.4, 101.5, 101.2, 109, 109, 109});
  Down->Elevation->Resize(3);
  EXPECT_EQ(Check(), (TStringList{
                         "[78] Warning: Submerged Pond 1P Primary device # 1 by " + Elev(1.5),
                         "[81] Warning: Exceeded Pond 1P by " + Elev(0.5) + " @ " + Time(300),
                     }));
  Down->Elevation->Resize(0);
  EXPECT_EQ(Check(), TStringList{});
}

// Of equal largest excesses the first is the one reported, wherever it stands in a long series.
TEST_F(PondDownstreamTest, TheFirstOfEqualLargestExcessesIsReported) {
  AddLinearDevice(*Pond, 100, 10, 1);
  for (const int32_t first : {1, 5, 6, 7, 8, 13, 17}) {
    SCOPED_TRACE(first);
    for (THydro* hydro : {Pond->Elevation.get(), Down->Elevation.get()}) hydro->SetLength(20);
    for (int32_t k = 0; k < 20; ++k) {
      Pond->Elevation->SetValue(k, 100.5);
      Down->Elevation->SetValue(k, k % 3 == 0 ? 100.7 : 100.4);
    }
    Down->Elevation->SetValue(first, 101);
    Down->Elevation->SetValue(18, 101);  // as large again, later
    Pond->Elevation->Invalidate();
    Down->Elevation->Invalidate();
    EXPECT_EQ(Check(), (TStringList{
                           "[78] Warning: Submerged Pond 1P Primary device # 1 by " + Elev(1),
                           "[81] Warning: Exceeded Pond 1P by " + Elev(0.5) + " @ " +
                               Time(300.0 * first),
                       }));
  }
}

TEST_F(PondDownstreamTest, AnExcessWithinHalfTheResolutionIsNoWarning) {
  AddLinearDevice(*Pond, 102, 10, 1);
  SetLevels({100.5, 101, 101.5, 101, 100.5, 100.2}, {100.4, 101.004, 101.504, 100.9, 100.4, 100.1});
  EXPECT_EQ(Check(), TStringList{});
}

// Under dynamic routing the pond reads the downstream stage, so the reverse flow is reported
// with its size, unless the node downstream routes back into the pond.
TEST_F(PondDownstreamTest, DynamicRoutingReportsTheReverseFlow) {
  UseRouting(TPondMethod::DynStorInd, TReachMethod::DynStorInd);
  AddLinearDevice(*Pond, 100, 10, 1);
  SetLevels({100.5, 101, 101.5, 101, 100.5, 100.2}, {100.4, 101.2, 102, 101.004, 100.6, 100.1});
  // Reverse flows by the rating (1 cfs a foot above 100 ft) at the downstream levels: 1.2, 2,
  // 1.004 and 0.6 cfs from 300 s on, each for 300 s. A rating ignores the tailwater, so its
  // submergence is reported whatever the routing.
  const double volume = (1.2 + 2 + 1.004 + 0.6) * 300;
  const std::string submerged = "[78] Warning: Submerged Pond 1P Primary device # 1 by " + Elev(2);
  EXPECT_EQ(Check(), (TStringList{submerged, "[80] Warning: Exceeded Pond 1P by " + Elev(0.5) + " @ " +
                                                 Time(600) + " (" +
                                                 Project.GetUnit("Flow1").FormatValue(2, true) + " " +
                                                 Project.VolumeUnit().FormatValue(volume, true) + ") "}));
  Down->SetOutflow(1, "1P");
  EXPECT_EQ(Check(), TStringList{submerged});
}

// Under dynamic routing the reverse flow is the outflow's as its devices pass it: devices side by
// side add up, and a device fed by another passes at most what that one delivers.
TEST_F(PondDownstreamTest, TheReverseFlowIsWhatTheOutletPasses) {
  UseRouting(TPondMethod::DynStorInd, TReachMethod::DynStorInd);
  const struct {
    const char* Name;
    std::vector<std::pair<double, int32_t>> Devices;  // {flow 10 ft above the invert, routing}
    double PerFoot;  // the outflow's reverse flow a foot above 100 ft, cfs
  } cases[] = {
      {"one rating", {{10, 1}}, 1},
      {"two ratings side by side", {{10, 1}, {20, 1}}, 3},
      {"a rating through a larger one", {{5, -2}, {10, 1}}, 0.5},
      {"a rating through a smaller one", {{30, -2}, {10, 1}}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Pond->ClearDevices();
    for (const auto& [flow, routing] : c.Devices) AddLinearDevice(*Pond, 100, flow, routing);
    // The downstream levels stand higher from 300 s on, 1.2, 2, 1.004 and 0.6 ft above the
    // devices' invert; the largest difference (0.5 ft) at 600 s.
    SetLevels({100.5, 101, 101.5, 101, 100.5, 100.2}, {100.4, 101.2, 102, 101.004, 100.6, 100.1});
    const double volume = c.PerFoot * (1.2 + 2 + 1.004 + 0.6) * 300;
    const TStringList messages = Check();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "[80] Warning: Exceeded Pond 1P by " + Elev(0.5) + " @ " + Time(600) +
                                   " (" + Project.GetUnit("Flow1").FormatValue(2 * c.PerFoot, true) +
                                   " " + Project.VolumeUnit().FormatValue(volume, true) + ") ");
  }
}

// The pond above keeps its levels compacted by the time the node below checks them, and a series
// may be compacted on either side: a run kept as a count reads as its value at every step.
TEST_F(PondDownstreamTest, CompactedLevelsAreCheckedAsStored) {
  AddLinearDevice(*Pond, 100, 10, 1);
  // Both stand still for 100 steps and again over the last 100, the pond below higher at the
  // start and at the end, and higher still, at step 150, in between.
  const auto fill = [this] {
    const int32_t count = 300;
    for (THydro* hydro : {Pond->Elevation.get(), Down->Elevation.get()}) hydro->SetLength(count);
    for (int32_t k = 0; k < count; ++k) {
      const double wave = k < 100 || k >= 200 ? 0 : std::sin((k - 100) * 3.14159265358979 / 100);
      Pond->Elevation->SetValue(k, 100.5 + wave);
      Down->Elevation->SetValue(k, (k < 200 ? 100.7 : 100.6) + 1.2 * wave);
    }
    Pond->Elevation->Invalidate();
    Down->Elevation->Invalidate();
  };
  for (const auto& [method, name] : {std::pair{TPondMethod::StorInd, "Stor-Ind"},
                                     std::pair{TPondMethod::DynStorInd, "Dyn-Stor-Ind"},
                                     std::pair{TPondMethod::SimRoute, "Sim-Route"}}) {
    SCOPED_TRACE(name);
    UseRouting(method, TReachMethod::StorInd);
    fill();
    const TStringList stored = Check();
    ASSERT_FALSE(stored.empty());
    EXPECT_THAT(stored.back(), HasSubstr(method == TPondMethod::StorInd ? "[81]" : "[80]"));
    for (THydro* compacted : {Pond->Elevation.get(), Down->Elevation.get()}) {
      compacted->Compact();
      ASSERT_EQ(compacted->StoredValues(), nullptr) << "the runs are kept as counts";
      EXPECT_EQ(Check(), stored);
    }
  }
}

// A culvert sloping down: the downstream peak above its inlet names the inlet, between its two
// inverts the outlet. A device that uses the tailwater is warned only when no excess was found.
TEST_F(PondDownstreamTest, SubmergedInletOrOutlet) {
  auto& culvert = static_cast<TDevCulvert&>(Pond->AppendDevice(static_cast<int>(TDeviceType::Culvert)));
  culvert.Barrel.SetShape(Round(1));
  culvert.Barrel.SetLength(50);
  culvert.Barrel.SetInvert(103);
  culvert.Barrel.SetOutletInvert(101);
  Pond->Changed(false, true, true);
  SetLevels({105, 105, 105, 105, 105, 105}, {100, 102.5, 102, 101, 100, 100});
  EXPECT_EQ(Check(), TStringList{"[79] Warning: Submerged Pond 1P Primary device # 1 OUTLET by " + Elev(1.5)});
  SetLevels({105, 105, 105, 105, 105, 105}, {100, 104, 102, 101, 100, 100});
  EXPECT_EQ(Check(), TStringList{"[79] Warning: Submerged Pond 1P Primary device # 1 INLET by " + Elev(1)});
  Pond->SetTailwater(1, {TTailwaterMode::FixedElevation, 104});
  EXPECT_EQ(Check(), TStringList{}) << "a fixed tailwater at or above the peak covers it";
}

// ---- Listings, table columns, profile ----

TEST_F(PondResultsTest, ListingTexts) {
  TPond* pond = DrainedLinearReservoir();
  ASSERT_TRUE(pond->EnsureCalculated()) << LastError();
  EXPECT_EQ(pond->GetListingResults(),
            "Peak Elev=" + Project.GetUnit("Elev").FormatValue(pond->PeakElevation(), true) +
                "  Storage=" + pond->VolumeUnit().FormatValue(pond->PeakStorage(), true));
  EXPECT_EQ(pond->GetListingDescription(), "") << "no culvert";
  EXPECT_EQ(NewPond("9P")->GetListingResults(), "");

  TPond* basin = NewPond("2P");
  auto& culvert = static_cast<TDevCulvert&>(basin->AppendDevice(static_cast<int>(TDeviceType::Culvert)));
  culvert.Barrel.SetShape(Round(1.5));
  EXPECT_EQ(MessageOf([&] { basin->GetListingDescription(); }), "Invalid length")
      << "a barrel without a length has no slope to list";
  culvert.Barrel.SetLength(40);
  culvert.Barrel.SetInvert(100);
  culvert.Barrel.SetOutletInvert(99.6);
  culvert.Barrel.SetMannings({0.013, "Concrete"});
  culvert.DischMult = 2;
  const TPipeShapeText shape = culvert.Barrel.ShapeText();
  EXPECT_EQ(basin->GetListingDescription(),
            shape.Size + shape.ShapeName + " Culvert" + shape.FillText + " x " +
                Project.GetUnit("DischMult").FormatValue(2, false) + "  n=" +
                Project.GetUnit("n").FormatValue(0.013, true) + "  L=" +
                Project.GetUnit("ReachLen").FormatValue(40, true) + "  S=" +
                Project.GetUnit("SlopeA").FormatValue(0.01, true));
  basin->AppendDevice(static_cast<int>(TDeviceType::Culvert));
  EXPECT_EQ(basin->GetListingDescription(), "") << "two culverts";
}

TEST_F(PondResultsTest, TableColumnsFollowTheCommonOnes) {
  TPond* pond = DrainedLinearReservoir();
  pond->SetStartElev(101);
  ASSERT_TRUE(pond->EnsureCalculated()) << LastError();
  std::string headings, values, common;
  pond->ExportRow(headings, true, false, false);
  pond->ExportRow(values, false, false, false);
  pond->ExportRow(common, true, false, true);
  ASSERT_EQ(headings.compare(0, common.size(), common), 0);
  const std::string own = headings.substr(common.size());
  std::vector<std::string> names;
  for (const char* name : {"Peak\nArea", "Plug\nFlow\nDetention\nTime", "Center\nMass\nDetention\nTime",
                           "Storage\nDefinitions", "Storage\nMultiplier", "Bottom\nElevation",
                           "Bottom\nStorage", "Bottom\nArea", "Starting\nElevation", "Starting\nStorage",
                           "Starting\nArea", "Top\nElevation", "Top\nStorage", "Top\nArea"})
    names.push_back(name);
  std::size_t at = 0;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::size_t found = own.find(name, at);
    ASSERT_NE(found, std::string::npos);
    at = found + name.size();
  }
  EXPECT_THAT(values, HasSubstr("," + Project.GetUnit("TravTime").FormatValue(pond->DetentionTimes().CenterMassTime, false) + ","));
  EXPECT_THAT(values, HasSubstr(",1,"));  // one storage definition
}

// Prismatoid 10 x 20 ft with sides 1:1 from 100 to 105 ft, a culvert 40 ft long from 100 down
// to 99: the profile runs 20 + 2 x 5 ft of storage and 40 ft of barrel, from 99 to the flood
// level.
TEST_F(PondResultsTest, ProfileExtentsCoverStorageAndOutlet) {
  TPond* pond = NewPond("1P");
  auto& prism = static_cast<TChamberPrism&>(pond->AppendStorage(static_cast<int>(TChamberType::Prism)));
  prism.SetInvert(100);
  prism.Height = 5;
  prism.BotWidth = 10;
  prism.BotLength = 20;
  prism.SideZ = 1;
  auto& culvert = static_cast<TDevCulvert&>(pond->AppendDevice(static_cast<int>(TDeviceType::Culvert)));
  culvert.Barrel.SetShape(Round(1));
  culvert.Barrel.SetLength(40);
  culvert.Barrel.SetInvert(100);
  culvert.Barrel.SetOutletInvert(99);
  pond->SetFloodElev(106);
  TProfileExtents e;
  pond->GetProfileExtents(e);
  EXPECT_NEAR(e[0], 30 + 40, 1e-12);
  EXPECT_NEAR(e[1], 20, 1e-12);
  EXPECT_EQ(e[3], 99);
  EXPECT_EQ(e[4], 106);
  EXPECT_EQ(e[2], 7);
  EXPECT_EQ(e[6], e[0]);
  TProfileExtents none;
  NewPond("2P")->GetProfileExtents(none);
  EXPECT_EQ(none, TProfileExtents{});
}

TEST_F(PondResultsTest, OutletDiagramMarksEachDevice) {
  TPond* pond = DrainedLinearReservoir();
  pond->GetDevice(0)->Desc = "Outlet rating";
  pond->SetOverflow(2);
  ASSERT_TRUE(pond->EnsureCalculated()) << LastError();
  TProfileExtents e;
  pond->GetProfileExtents(e);
  TRecordingCanvas canvas(600, 400);
  const TRect rect{0, 0, 600, 400};
  pond->DrawProfile(canvas, rect, 1, 1, e);
  const auto rectangles = canvas.RecordsOf("Rectangle");
  ASSERT_FALSE(rectangles.empty());
  EXPECT_EQ(rectangles[0].Brush.Color, TColor(0xFFF0D0)) << "the framed pond colour";
  EXPECT_EQ(rectangles[0].Pen.Color, clBlue);
  EXPECT_EQ(rectangles[0].Pen.Width, 2);
  std::vector<std::string> texts;
  for (const TCanvasRecord& record : canvas.RecordsOf("TextOut")) texts.push_back(record.Text);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Outlet rating "), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Automatic Overflow "), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), pond->GetLabelWithName()), texts.end());
  // The elevations inside the storage's left side: the peak, the bottom and top, the device.
  const TUnit& elevation = Project.GetUnit("Elev");
  for (const std::string& level : {"Peak " + elevation.FormatValue(pond->PeakElevation(), true),
                                   std::string("Bottom 100.00'"), std::string("Top 120.00'")})
    EXPECT_NE(std::find(texts.begin(), texts.end(), level), texts.end()) << level;
  const auto lines = canvas.RecordsOf("Line");
  const bool redMark = std::any_of(lines.begin(), lines.end(), [](const TCanvasRecord& line) {
    return line.Pen.Color == clRed && line.Args.size() == 4 && line.Args[0] - line.Args[2] == 15;
  });
  EXPECT_TRUE(redMark) << "a 15-pixel red tick";

  TRecordingCanvas tiny(600, 400);
  pond->DrawProfile(tiny, {0, 0, 8, 8}, 1, 1, e);
  EXPECT_TRUE(tiny.RecordsOf("TextOut").empty()) << "no room for the diagram";
}

}  // namespace
