// Exfiltration by a constant rate, a velocity over an area of the pond's storage, or Darcy
// conductivity towards a groundwater table, checked against hand-computed areas and the closed
// form of the conductivity integral; and the constant-flow device with its phase-in.
#include "routing/DevExfilt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "DataFolderScope.h"
#include "RaisedText.h"
#include "project/Project.h"
#include "project/Uunits.h"
#include "routing/Chambers.h"
#include "routing/DeviceTestHelpers.h"
#include "routing/RoutingTestHelpers.h"

namespace {

constexpr double Tight = 1e-9;  // closed forms: rounding only

class DevExfiltTest : public PondDeviceTest {
protected:
  DevExfiltTest() {
    Project.SetInputUnits("English");
    Project.SetReportUnits("English");
  }

  TShippedDataScope ShippedData;  // the units files of the report texts

  // A prismatoid 10 x 20 ft at the bottom with sides 2:1, from 100 to 105 ft: its surface area at
  // depth d is (10 + 4d)(20 + 4d).
  TChamberPrism& AddPrism(double invert = 100) {
    auto& prism = static_cast<TChamberPrism&>(Pond->AppendStorage(static_cast<int>(TChamberType::Prism)));
    prism.SetInvert(invert);
    prism.Height = 5;
    prism.BotWidth = 10;
    prism.BotLength = 20;
    prism.SideZ = 2;
    Pond->Changed(false, true, true);
    return prism;
  }
  static double PrismSurface(double depth) { return (10 + 4 * depth) * (20 + 4 * depth); }

  // A vertical cylinder of diameter D from the invert up 10 ft: its wetted area at depth d is the
  // floor plus pi D d.
  TChamberCone& AddCylinder(double invert, double diameter) {
    auto& cone = static_cast<TChamberCone&>(Pond->AppendStorage(static_cast<int>(TChamberType::Cone)));
    cone.SetInvert(invert);
    cone.Height = 10;
    cone.BotDiam = diameter;
    Pond->Changed(false, true, true);
    return cone;
  }

  TDevExfilt& AddExfilt() {
    return static_cast<TDevExfilt&>(Pond->AppendDevice(static_cast<int>(TDeviceType::Exfilt)));
  }
};

TEST_F(DevExfiltTest, NewDeviceIsDiscardedOverTheSurface) {
  TDevExfilt& device = AddExfilt();
  EXPECT_EQ(device.Routing, 0);
  EXPECT_EQ(device.AreaType, TAreaType::Surface);
  EXPECT_FALSE(device.UsesTailwater());
  EXPECT_EQ(device.ExfiltrationMode(), 0);
}

// The first positive rate decides the mode; the file keeps only that rate.
TEST_F(DevExfiltTest, KeysKeepTheRateThatDecidesTheMode) {
  struct Case {
    const char* name;
    TStringList lines;
    int mode;
    TStringList written;
  };
  const std::vector<Case> cases = {
      {"flow wins over velocity", {"Flow=2", "Velocity=0.001"}, 0, {"Flow=2"}},
      {"velocity wins over conductivity", {"Velocity=0.001", "Ksat=0.0002"}, 1, {"Velocity=0.001"}},
      {"conductivity alone", {"Ksat=0.0002", "GWelev=95"}, 2, {"Ksat=0.0002", "GWelev=95"}},
      {"the rest", {"Velocity=0.001", "AreaType=Horizontal", "MaxElev=104", "PhaseIn=0.5"}, 1,
       {"Velocity=0.001", "AreaType=Horizontal", "MaxElev=104", "PhaseIn=0.5"}},
      {"no rate", {"AreaType=Wetted"}, 0, {"AreaType=Wetted"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStringList lines = c.lines;
    auto device = ReadDevice(TDeviceType::Exfilt, lines);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(device->ExfiltrationMode(), c.mode);
    TStringList expected = {"Routing=Discarded"};  // read without Routing=: the default stays
    expected.insert(expected.end(), c.written.begin(), c.written.end());
    EXPECT_EQ(Written(*device), expected);
  }
}

TEST_F(DevExfiltTest, ConstantRateAtEveryHeadwaterKeepsItsMarks) {
  AddPrism();
  TDevExfilt& device = AddExfilt();
  device.Flow = 0.5;
  for (double headwater : {90.0, 100.0, 104.0}) {
    SCOPED_TRACE(headwater);
    const TDeviceFlowData r = Flow(device, headwater);
    EXPECT_EQ(r.Flow, 0.5);
    EXPECT_EQ(r.Velocity, -1) << "no velocity applies to a constant rate";
    EXPECT_EQ(r.Area, -1);
    EXPECT_EQ(r.Control, fcExfiltration);
  }
  device.DischMult = 2;
  const TDeviceFlowData doubled = Flow(device, 101);
  EXPECT_EQ(doubled.Flow, 1);
  EXPECT_EQ(doubled.Area, -1) << "a multiplier does not turn the mark into an area";
  device.SetInvert(101);
  EXPECT_EQ(Flow(device, 101).Flow, 0) << "nothing at or below the invert";
  EXPECT_EQ(Flow(device, 101.5).Flow, 1);
}

// Velocity x (area at min(h, MaxElev) - area at Invert), by hand from the prism's sides.
TEST_F(DevExfiltTest, VelocityOverTheAreaBetweenInvertAndMaxElev) {
  AddPrism();
  TDevExfilt& device = AddExfilt();
  device.Velocity = 0.001;
  device.MaxElev = 102;
  device.SetInvert(100.5);
  const TDeviceFlowData r = Flow(device, 103);
  const double area = PrismSurface(2) - PrismSurface(0.5);  // 504 - 264
  EXPECT_NEAR(r.Area, area, Tight);
  EXPECT_NEAR(r.Flow, 0.001 * area, Tight);
  EXPECT_EQ(r.Velocity, 0.001);
  EXPECT_EQ(r.Control, fcExfiltration);
  EXPECT_NEAR(Flow(device, 101.5).Area, PrismSurface(1.5) - PrismSurface(0.5), Tight);
  EXPECT_EQ(Flow(device, 100.5).Flow, 0);
}

// Darcy flow summed over slices tends to the integral of Ksat (h - G) dA / (e - G): for a
// cylinder's wetted area, floor A0 at the bottom b and sides pi D de,
//   Q = Ksat (h - G) [A0 / (b - G) + pi D ln((h - G) / (b - G))].
// With 2,000 slices the sum of right-end gradients stays within 0.1 % of it.
TEST_F(DevExfiltTest, ConductivityApproachesTheDarcyIntegral) {
  constexpr double D = 4, bottom = 100, G = 95, ksat = 0.0001;
  AddCylinder(bottom, D);
  Pond->ElevIntervals = 2000;
  TDevExfilt& device = AddExfilt();
  device.Ksat = ksat;
  device.GWelev = G;
  device.AreaType = TAreaType::Wetted;
  const double floor = std::numbers::pi * D * D / 4;
  for (double h : {101.0, 104.0, 110.0}) {
    SCOPED_TRACE(h);
    const double exact =
        ksat * (h - G) * (floor / (bottom - G) + std::numbers::pi * D * std::log((h - G) / (bottom - G)));
    const TDeviceFlowData r = Flow(device, h);
    EXPECT_NEAR(r.Flow, exact, 1e-3 * exact);
    EXPECT_NEAR(r.Area, floor + std::numbers::pi * D * (h - bottom), 1e-9);
    EXPECT_EQ(r.Control, fcNone);
  }
  // At the bottom only the floor wets, at the gradient (h - G) / (e - G) = 1.
  EXPECT_NEAR(Flow(device, bottom).Flow, floor * ksat, Tight);
  EXPECT_EQ(Flow(device, bottom - 0.1).Flow, 0);
}

// An invert a few rounding steps below the storage's top leaves slices thinner than the
// elevations can resolve: the sum still ends, with next to nothing wetted above the invert.
TEST_F(DevExfiltTest, ConductivitySlicesBelowTheElevationsResolutionEnd) {
  AddCylinder(100, 4);  // top 110
  Pond->ElevIntervals = 2000;
  TDevExfilt& device = AddExfilt();
  device.Ksat = 0.0001;
  device.GWelev = 95;
  device.AreaType = TAreaType::Wetted;
  device.SetInvert(110 - 1e-13);
  const TDeviceFlowData r = Flow(device, 111);
  EXPECT_GE(r.Flow, 0);
  EXPECT_LT(r.Flow, 1e-9);
}

// The pervious range starts at a pipe's outside bottom, below its invert: the groundwater may
// stand there without failing validation, and then nothing exfiltrates.
TEST_F(DevExfiltTest, GroundwaterAboveThePerviousBottomGivesNothing) {
  auto& pipe = static_cast<TChamberPipe&>(Pond->AppendStorage(static_cast<int>(TChamberType::Hcyl)));
  pipe.Shape = Round(2);
  pipe.Length = 50;
  pipe.WallThick = 0.5;
  pipe.SetInvert(100);  // outside bottom 99.5
  Pond->Changed(false, true, true);
  TDevExfilt& device = AddExfilt();
  device.Ksat = 0.0001;
  device.AreaType = TAreaType::Wetted;
  device.GWelev = 99.8;
  EXPECT_EQ(Flow(device, 101).Flow, 0);
  device.GWelev = 100;
  EXPECT_EQ(MessageOf([&] { Flow(device, 101); }),
            "Groundwater elevation must be below all pervious storage");
}

TEST_F(DevExfiltTest, AreaRatesNeedPerviousStorageThatGivesTheArea) {
  TDevExfilt& device = AddExfilt();
  device.Velocity = 0.001;
  const auto raised = [&] { return RaisedException([&] { Flow(device, 101); }); };
  ASSERT_TRUE(raised());
  EXPECT_EQ(raised()->Message, "Surface area required with exfiltration");
  EXPECT_EQ(raised()->HelpContext, 9530);

  TChamberPrism& prism = AddPrism();
  prism.Impervious = true;
  EXPECT_EQ(raised()->Message, "Surface area required with exfiltration") << "impervious only";
  prism.Impervious = false;
  EXPECT_FALSE(raised());

  // Cumulative storage stages give no areas at all.
  auto& custom = static_cast<TChamberCustom&>(Pond->AppendStorage(static_cast<int>(TChamberType::Custom)));
  custom.SetStages(TStageType::CumStore, TPondShape::Prismatic, {100, 101}, {}, {}, {}, {0, 10}, {}, false);
  device.AreaType = TAreaType::Horizontal;
  EXPECT_EQ(raised()->Message, "Horizontal area required with exfiltration");
  custom.Imbed = 0;  // embedded elements lie inside another and are not asked
  EXPECT_FALSE(raised());

  device.Velocity = 0;
  device.Ksat = 0.0001;
  device.GWelev = 100;
  EXPECT_EQ(raised()->Message, "Groundwater elevation must be below all pervious storage");
  EXPECT_EQ(raised()->HelpContext, 9540);
  device.Flow = 1;
  EXPECT_TRUE(raised()) << "the checks hold whatever Flow holds";
}

// PhaseIn 0.5 above Invert 100, the storage starting lower at 99: half the rate at 100.25.
TEST_F(DevExfiltTest, PhaseInHalvesTheRateAtAQuarterFoot) {
  AddPrism(99);
  TDevExfilt& device = AddExfilt();
  device.Flow = 2;
  device.SetInvert(100);
  device.PhaseIn = 0.5;
  EXPECT_NEAR(Flow(device, 100.25).Flow, 1, Tight);
  EXPECT_EQ(Flow(device, 100.25).Velocity, -1);
  EXPECT_NEAR(Flow(device, 100.5).Flow, 2, Tight);
  EXPECT_NEAR(Flow(device, 103).Flow, 2, Tight);
  // Without an invert the phase-in starts at the storage bottom.
  device.SetInvert(0);
  EXPECT_NEAR(Flow(device, 99.125).Flow, 0.5, Tight);
}

TEST_F(DevExfiltTest, InletFollowsThePerviousStorageAndTheInvert) {
  TChamberPrism& low = AddPrism(98);
  low.Impervious = true;
  AddPrism(100);
  TDevExfilt& device = AddExfilt();
  device.Flow = 1;
  EXPECT_EQ(device.InletInvert(), 98) << "a constant rate counts all storage";
  device.Flow = 0;
  device.Velocity = 0.001;
  EXPECT_EQ(device.InletInvert(), 100) << "area rates count only pervious storage";
  EXPECT_EQ(device.LowestElevation(), 100);
  EXPECT_EQ(device.TopElevation(), 100);
  device.SetInvert(101);
  EXPECT_EQ(device.InletInvert(), 101);
  device.SetInvert(99);
  EXPECT_EQ(device.InletInvert(), 100);
  EXPECT_TRUE(device.RequiredAreaTypes().test(static_cast<std::size_t>(TAreaType::Surface)));
  device.Velocity = 0;
  device.Flow = 1;
  EXPECT_TRUE(device.RequiredAreaTypes().none());
}

TEST_F(DevExfiltTest, ElevationsMoveOnlyWhenSet) {
  TDevExfilt& device = AddExfilt();
  device.MaxElev = 104;
  device.AdjustElevations(2);
  EXPECT_EQ(device.Invert(), 0);
  EXPECT_EQ(device.MaxElev, 106);
  EXPECT_EQ(device.GWelev, 0);
  device.SetInvert(100);
  device.GWelev = 95;
  device.AdjustElevations(-1);
  EXPECT_EQ(device.Invert(), 99);
  EXPECT_EQ(device.GWelev, 94);
}

TEST_F(DevExfiltTest, ReportTextsSayWhereTheDeviceActs) {
  AddPrism();
  TDevExfilt& device = AddExfilt();
  const TUnit& unit = Project.GetUnit("Elev");
  const std::string at100 = unit.FormatValue(100.5, true);
  const std::string at104 = unit.FormatValue(104, true);
  struct Case {
    const char* name;
    double flow, invert, maxElev;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"flow everywhere", 1, 0, 0, " at all elevations"},
      {"flow above invert", 1, 100.5, 0, " when above " + at100},
      {"area between", 0, 100.5, 104, "Surface area from " + at100 + " - " + at104},
      {"area above", 0, 100.5, 0, "Surface area above " + at100},
      {"area below", 0, 0, 104, "Surface area below " + at104},
      {"area anywhere", 0, 0, 0, "Surface area"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device.Flow = c.flow;
    device.SetInvert(c.invert);
    device.MaxElev = c.maxElev;
    EXPECT_EQ(device.AreaText(unit), c.text);
  }
  const TUnit& area = Project.GetUnit("AreaSmall");
  device.SetInvert(0);
  EXPECT_EQ(device.ExcludedAreaText(area), "");
  device.SetInvert(100.5);
  EXPECT_EQ(device.ExcludedAreaText(area), "Excluded Surface area = " + area.FormatValue(264, false));
}

// ---- Constant flow ----

class DevConstantTest : public PondDeviceTest {
protected:
  TDevConstant& Add(double flow, double phaseIn) {
    auto& device = static_cast<TDevConstant&>(Pond->AppendDevice(static_cast<int>(TDeviceType::Constant)));
    device.Flow = flow;
    device.PhaseIn = phaseIn;
    device.SetInvert(100);
    return device;
  }
};

TEST_F(DevConstantTest, FullFlowAboveTheInvertAndTheTailwater) {
  TDevConstant& device = Add(3, 0);
  EXPECT_EQ(Flow(device, 100).Flow, 0);
  EXPECT_EQ(Flow(device, 100.01).Flow, 3);
  EXPECT_EQ(Flow(device, 102, 101.99).Flow, 3);
  EXPECT_EQ(Flow(device, 102, 102).Flow, 0) << "no head over the tailwater";
  const TDeviceFlowData dry = Flow(device, 99);
  EXPECT_EQ(dry.Control, fcConstant) << "control Constant even with zero flow";
  EXPECT_EQ(dry.Velocity, 0);
  EXPECT_EQ(dry.Area, 0);
}

TEST_F(DevConstantTest, PhaseInScalesTheFlowLinearly) {
  TDevConstant& device = Add(4, 1);
  EXPECT_NEAR(Flow(device, 100.25).Flow, 1, Tight) << "a quarter at a quarter of the phase-in";
  EXPECT_NEAR(Flow(device, 101).Flow, 4, Tight);
  EXPECT_NEAR(Flow(device, 103, 102.5).Flow, 2, Tight) << "depth over the tailwater";
  device.DischMult = 2;
  EXPECT_NEAR(Flow(device, 101).Flow, 8, Tight);
  EXPECT_EQ(device.TopElevation(), 102) << "invert + phase-in + one foot";
}

}  // namespace
