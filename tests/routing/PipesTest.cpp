// Tests of culvert barrels and the culvert device, checked against the FHWA HDS-5 culvert
// equations: the full-flow outlet-control energy equation and the submerged inlet-control
// regression; the strip integration against a numeric integral of the orifice over a circle;
// automatic sizing; keys.
#include "routing/Pipes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "routing/DevCulvert.h"
#include "routing/DeviceTestHelpers.h"
#include "routing/RoutingTestHelpers.h"

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double Gravity = 32.2;  // ft/s2

class PipesTest : public PondDeviceTest {
protected:
  // A 3 ft round barrel, n 0.012, Ke 0.5, CC 0.9, inverts 100 and 99 ft.
  std::unique_ptr<TDevCulvert> Culvert(double length) {
    auto culvert = New<TDevCulvert>();
    TPipe& barrel = culvert->Barrel;
    barrel.SetShape(Round(3));
    barrel.SetMannings({0.012, ""});
    barrel.SetKe(0.5);
    barrel.SetInvert(100);
    barrel.SetOutletInvert(99);
    barrel.SetLength(length);
    return culvert;
  }
};

// HDS-5 full-flow outlet control (English): H = (1 + Ke + 29 n^2 L / R^1.33) V^2 / 2g.
double Hds5OutletFlow(double head, double D, double n, double L, double Ke) {
  const double A = Pi * D * D / 4;
  const double R = D / 4;
  const double V = std::sqrt(2 * Gravity * head / (1 + Ke + 29 * n * n * L / std::pow(R, 1.33)));
  return V * A;
}

// HDS-5 submerged inlet control, form 1, circular concrete, square edge with headwall
// (c = 0.0398, Y = 0.67): HW/D = c (Q / (A D^0.5))^2 + Y - 0.5 S.
double Hds5SubmergedInletFlow(double headwater, double D, double slope) {
  const double A = Pi * D * D / 4;
  return A * std::sqrt(D) * std::sqrt((headwater / D - 0.67 + 0.5 * slope) / 0.0398);
}

TEST_F(PipesTest, CulvertControlsAgainstHds5) {
  struct Case {
    const char* name;
    double length;
    double tailwater;
    double flow;  // to the tenth given
    TFlowControl control;
  };
  const std::vector<Case> cases = {
      {"long barrel, high tailwater", 1000, 104, 28.9, fcOutlet},
      {"short barrel, high tailwater", 200, 104, 48.1, fcInlet},
      {"long barrel, free outlet", 1000, NoElevation, 40.9, fcBarrel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto culvert = Culvert(c.length);
    const TDeviceFlowData result = Flow(*culvert, 106, c.tailwater);
    EXPECT_NEAR(result.Flow, c.flow, 0.05);
    EXPECT_EQ(result.Control, c.control);
    EXPECT_NEAR(result.Velocity * result.Area, result.Flow, 1e-9);
  }
  // The friction term n^2 L / (2.2 R^1.333) stands for HDS-5's 29 n^2 L / (2g R^1.33): they
  // differ by 1 % (1/2.2 against 29/64.4), so full-flow outlet control agrees within 1 %.
  const double hds5 = Hds5OutletFlow(106 - 104, 3, 0.012, 1000, 0.5);
  EXPECT_NEAR(hds5, 29.1, 0.05);
  EXPECT_NEAR(Flow(*Culvert(1000), 106, 104).Flow, hds5, 0.01 * hds5);
}

// The entrance as an orifice with Cd = CC / (1 + Ke) = 0.6 against the HDS-5 regression for the
// same entrance (Ke 0.5 is its square edge with headwall): an orifice model and a fit to
// laboratory data, within 3 %.
TEST_F(PipesTest, InletControlAgainstHds5) {
  const auto culvert = Culvert(50);
  const TDeviceFlowData result = Flow(*culvert, 106);
  ASSERT_EQ(result.Control, fcInlet);
  const double hds5 = Hds5SubmergedInletFlow(6, 3, 1.0 / 50);
  EXPECT_NEAR(result.Flow, hds5, 0.03 * hds5);
}

TEST_F(PipesTest, ZeroFlowAtTheEdges) {
  const auto culvert = Culvert(200);
  EXPECT_EQ(Flow(*culvert, 100).Flow, 0) << "headwater at the higher invert";
  EXPECT_EQ(Flow(*culvert, 104, 104).Flow, 0) << "tailwater at the headwater";
  EXPECT_EQ(Flow(*culvert, 104, 105).Flow, 0) << "tailwater above the headwater";
  TPipeShape filled = Round(3);
  filled.Fill = 0.5;
  culvert->Barrel.SetShape(filled);
  EXPECT_EQ(Flow(*culvert, 100.5).Flow, 0) << "headwater at the fill";
  EXPECT_GT(Flow(*culvert, 100.6).Flow, 0);

  culvert->Barrel.SetShape(TPipeShape{});
  EXPECT_EQ(Flow(*culvert, 104).Flow, 0) << "no shape";
  culvert->Barrel.SetShape(Round(3));
  culvert->Barrel.SetMannings({0, ""});
  const TDeviceFlowData frictionless = Flow(*culvert, 106, 104);
  EXPECT_GT(frictionless.Flow, 0) << "a zero n drops the friction term, not the flow";
}

TEST_F(PipesTest, OutletLevelFromTailwaterOrEstimatedDepth) {
  const auto culvert = Culvert(1000);
  // Headwater 102: estimated outlet depth 0.75 x 2 = 1.5 ft above the lower invert 99.
  EXPECT_EQ(Flow(*culvert, 102, 100.6).Control, fcOutlet);
  EXPECT_EQ(Flow(*culvert, 102, 100.4).Control, fcBarrel);
}

// Cd sqrt(2g) times the integral of sqrt(H - y) over the width w(y) of the circle.
double CircleOrificeIntegral(double D, double fill, double H, double Cd) {
  const int n = 20000;
  const double top = std::min(H, D);
  const double dy = (top - fill) / n;
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    const double y = fill + (i + 0.5) * dy;
    sum += 2 * std::sqrt(y * (D - y)) * std::sqrt(H - y) * dy;
  }
  return Cd * std::sqrt(2 * Gravity) * sum;
}

TEST_F(PipesTest, StripIntegrationAgainstTheOrificeIntegral) {
  struct Case {
    const char* name;
    double fill;
    double H;
    double tolerance;  // relative: 100 strips against a fine midpoint sum
  };
  const std::vector<Case> cases = {
      {"inlet submerged", 0.01, 4.5, 0.002},
      {"inlet half full", 0.01, 1.5, 0.005},
      {"a real fill", 0.6, 5, 0.002},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPipe barrel(Pond);
    TPipeShape shape = Round(3);
    shape.Fill = c.fill;
    barrel.SetShape(shape);
    barrel.SetCC(0.6);
    const TDeviceFlowData result = barrel.InletControl(c.H, NoElevation);
    const double expected = CircleOrificeIntegral(3, c.fill, c.H, 0.6);
    EXPECT_NEAR(result.Flow, expected, c.tolerance * expected);
    EXPECT_EQ(result.Control, fcOrifice);
    EXPECT_NEAR(result.Area, barrel.SectionAt(std::min(c.H, 3.0)).Section.Area, 1e-9);
  }
}

// Without a fill the round entrance is the vertical circular orifice (head on its centre); with
// the least fill it is the strip integration of the same orifice, which a submerged entrance
// brings within 1 % of the centre-head form.
TEST_F(PipesTest, RoundBarrelWithoutFillIsAVerticalOrifice) {
  TPipe barrel(Pond);
  barrel.SetShape(Round(3));
  barrel.SetCC(0.9);
  barrel.SetKe(0.5);
  for (double t : {1.0, NoElevation}) {
    SCOPED_TRACE(t);
    EXPECT_EQ(barrel.InletControl(4.5, t).Flow,
              CircularOrificeFlow(TUnitsSystem::English, TOrientation::Vert, true, 0.6, 3, 4.5, t).Flow);
  }
  const double orifice = barrel.InletControl(4.5, NoElevation).Flow;
  TPipeShape filled = Round(3);
  filled.Fill = 0.01;
  barrel.SetShape(filled);
  const double sliced = barrel.InletControl(4.5, NoElevation).Flow;
  EXPECT_NE(sliced, orifice) << "the strip integration";
  EXPECT_NEAR(sliced, orifice, 0.01 * orifice);
}

// Below a tailwater the strips pass at the full head difference.
TEST_F(PipesTest, StripIntegrationUnderATailwater) {
  TPipe barrel(Pond);
  barrel.SetShape(Sized(TPipeShapeType::Ellipse, 4, 2));
  barrel.SetCC(0.6);
  const double drowned = barrel.SectionAt(2).Section.Area;
  const TDeviceFlowData result = barrel.InletControl(5, 3);
  EXPECT_NEAR(result.Flow, 0.6 * std::sqrt(2 * Gravity * 2) * drowned, 1e-9);
  EXPECT_NEAR(result.Area, drowned, 1e-12);
}

TEST_F(PipesTest, BoxWithFillIsASmallerOpening) {
  TPipe filled(Pond);
  TPipeShape box = Sized(TPipeShapeType::Box, 2, 1);
  box.Fill = 0.25;
  filled.SetShape(box);
  filled.SetCC(0.6);
  TPipe open(Pond);
  open.SetShape(Sized(TPipeShapeType::Box, 2, 0.75));
  open.SetCC(0.6);
  for (double H : {0.5, 1.0, 3.0}) {
    SCOPED_TRACE(H);
    EXPECT_EQ(filled.InletControl(H, NoElevation).Flow, open.InletControl(H - 0.25, NoElevation).Flow);
  }
}

TEST_F(PipesTest, MetricBarrelPassesTheSameWater) {
  const double english = Flow(*Culvert(1000), 106, 104).Flow;
  Project.InitCalcUnits(TUnitsSystem::Metric);
  auto culvert = New<TDevCulvert>();
  TPipe& barrel = culvert->Barrel;
  const double foot = 0.3048;
  barrel.SetShape(Round(3 * foot));
  barrel.SetMannings({0.012, ""});
  barrel.SetKe(0.5);
  barrel.SetInvert(100 * foot);
  barrel.SetOutletInvert(99 * foot);
  barrel.SetLength(1000 * foot);
  const double metric = Flow(*culvert, 106 * foot, 104 * foot).Flow;
  // 2.2 against 1.486^2 and 32.2 ft/s2 against 9.81 m/s2: within 0.5 %.
  EXPECT_NEAR(metric / std::pow(foot, 3), english, 0.005 * english);
}

TEST_F(PipesTest, ResizeSteps) {
  Project.SizeStep = 6;
  Project.SizeMin = 12;
  Project.SizeMax = 24;
  struct Case {
    const char* name;
    TPipeShape shape;
    bool up, down;
    bool changed;
    double width, height;  // the diameter as width for a round barrel
  };
  const std::vector<Case> cases = {
      {"largest round cannot grow", Round(24), true, false, false, 24, 0},
      {"round grows one step", Round(12), true, false, true, 18, 0},
      {"round shrinks one step", Round(24), false, true, true, 18, 0},
      {"smallest round cannot shrink", Round(12), false, true, false, 12, 0},
      {"rounding up is the step", Round(13), true, false, true, 18, 0},
      {"rounding down is the step", Round(17), false, true, true, 12, 0},
      {"neither rounds to the nearest", Round(25), false, false, true, 24, 0},
      {"neither keeps the minimum", Round(5), false, false, true, 12, 0},
      {"box grows both", Sized(TPipeShapeType::Box, 12, 18), true, false, true, 18, 24},
      {"box grows what it can", Sized(TPipeShapeType::Box, 24, 18), true, false, true, 24, 24},
      {"arch never changes", Sized(TPipeShapeType::Arch, 12, 6, 7), true, false, false, 12, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPipe barrel(Pond);
    barrel.SetShape(c.shape);
    Pond->Modified = false;
    EXPECT_EQ(barrel.Resize(c.up, c.down), c.changed);
    EXPECT_TRUE(Pond->Modified) << "the owner is told in every case";
    const bool round = c.shape.Shape == TPipeShapeType::Round;
    EXPECT_EQ(round ? barrel.Shape.Diam : barrel.Shape.Width, c.width);
    if (!round) {
      EXPECT_EQ(barrel.Shape.Height, c.height);
    }
  }
  Project.SizeStep = 0;
  TPipe barrel(Pond);
  barrel.SetShape(Round(13));
  EXPECT_FALSE(barrel.Resize(true, false)) << "no increment, no sizes";
  EXPECT_EQ(barrel.Shape.Diam, 13);
}

TEST_F(PipesTest, NewCulvertDefaultsAndKeys) {
  auto culvert = New<TDevCulvert>();
  EXPECT_EQ(culvert->Barrel.CC, 0.9);
  EXPECT_EQ(culvert->Barrel.Ke, 0);
  EXPECT_EQ(culvert->Barrel.DepthSteps, 100);
  EXPECT_EQ(Written(*culvert), (TStringList{"Routing=Primary", "Shape=None", "CC=0.9"}));

  TStringList lines = {"Desc=Road crossing", "Invert=100", "Routing=Secondary", "DischMult=2",
                       "OutletInvert=99.5", "Length=60", "Diam=2", "Fill=0.25", "n=0.024",
                       "nDesc=CMP", "Entrance=Mitered", "Ke=0.7", "CC=0.85", "DepthSteps=40"};
  const auto read = ReadDevice(TDeviceType::Culvert, lines);
  EXPECT_TRUE(lines.empty());
  const TStringList written = {"Desc=Road crossing", "Routing=Secondary", "DischMult=2",
                               "Invert=100",          "OutletInvert=99.5",  "Length=60",
                               "Diam=2",              "Fill=0.25",          "n=0.024",
                               "nDesc=CMP",           "Entrance=Mitered",   "Ke=0.7",
                               "CC=0.85",             "DepthSteps=40"};
  EXPECT_EQ(Written(*read), written);
  auto& device = static_cast<TDevCulvert&>(*read);
  EXPECT_EQ(device.Invert(), 100);
  EXPECT_EQ(device.InletInvert(), 100.25);
  EXPECT_EQ(device.OutletInvert(), 99.75);
  EXPECT_EQ(device.TopElevation(), 102);
  EXPECT_DOUBLE_EQ(device.Barrel.Slope(), 0.5 / 60);
  device.AdjustElevations(-1);
  EXPECT_EQ(device.Barrel.Invert, 99);
  EXPECT_EQ(device.Barrel.OutletInvert, 98.5);

  ExpectAssignSignalsOnlyChanges(device, *New<TDevCulvert>());
}

TEST_F(PipesTest, BadBarrelValues) {
  struct Case {
    const char* name;
    TStringList lines;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"fractional strips", {"DepthSteps=2.5"}, "'2.5' is not a valid integer value"},
      {"no strips", {"DepthSteps=0"}, "DepthSteps must be from 1 to 100000: 0"},
      {"too many strips", {"DepthSteps=2000000000"},
       "DepthSteps must be from 1 to 100000: 2000000000"},
      {"two numbers", {"Length=60 70"}, "'60 70' is not a valid floating point value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStringList lines = c.lines;
    EXPECT_EQ(MessageOf([&] { ReadDevice(TDeviceType::Culvert, lines); }), c.message);
  }
  TPipe barrel(Pond);
  EXPECT_EQ(MessageOf([&] { barrel.Slope(); }), "Invalid length");
}

TEST_F(PipesTest, MultiplierCountsBarrels) {
  const auto culvert = Culvert(200);
  const TDeviceFlowData one = Flow(*culvert, 106, 104);
  culvert->DischMult = 2;
  const TDeviceFlowData two = Flow(*culvert, 106, 104);
  EXPECT_NEAR(two.Flow, 2 * one.Flow, 1e-12);
  EXPECT_NEAR(two.Area, 2 * one.Area, 1e-12);
}

}  // namespace
