// Tests of the orifice/grate device: the orifice equation Q = Cd A sqrt(2 g h) free and drowned,
// the large rectangular orifice, rows of openings in each plane, the grate limit, the multiplier
// and the keys.
#include "routing/DevOrifice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "routing/DeviceTestHelpers.h"
#include "routing/RoutingTestHelpers.h"

namespace {

constexpr double TwoG = 64.4;  // ft/s2, doubled
constexpr double Pi = std::numbers::pi;

class DevOrificeTest : public PondDeviceTest {
protected:
  // A round opening of the diameter with its lowest point at 100 ft.
  std::unique_ptr<TDevOrifice> Round(double diam, TOrientation plane) {
    auto orifice = New<TDevOrifice>();
    orifice->SetInvert(100);
    orifice->Opening.Diam = diam;
    orifice->Plane = plane;
    return orifice;
  }
};

TEST_F(DevOrificeTest, OrificeEquationFreeAndDrowned) {
  struct Case {
    const char* name;
    TOrientation plane;
    double headwater;
    double tailwater;
    double head;  // the head the orifice equation uses
  };
  // A 1 ft opening, C 0.6; vertical heads on the centre, horizontal on the opening.
  const std::vector<Case> cases = {
      {"horizontal, free", TOrientation::Horiz, 104, NoElevation, 4},
      {"horizontal, drowned", TOrientation::Horiz, 104, 101, 3},
      {"vertical, free", TOrientation::Vert, 105, NoElevation, 4.5},
      {"vertical, drowned above its centre", TOrientation::Vert, 105, 103, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto orifice = Round(1, c.plane);
    const TDeviceFlowData result = Flow(*orifice, c.headwater, c.tailwater);
    const double area = Pi / 4;
    EXPECT_NEAR(result.Flow, 0.6 * area * std::sqrt(TwoG * c.head), 1e-9);
    EXPECT_NEAR(result.Area, area, 1e-12);
    EXPECT_EQ(result.Control, fcOrifice);
  }
  EXPECT_NEAR(Flow(*Round(1, TOrientation::Horiz), 104).Flow, 7.5633, 0.0001)
      << "0.6 x 0.7854 sq ft x sqrt(64.4 x 4 ft)";
}

// A vertical rectangle integrates the head over its height: Q = 2/3 Cd W sqrt(2g) (H1^1.5 - H2^1.5).
TEST_F(DevOrificeTest, LargeRectangularOrifice) {
  auto orifice = New<TDevOrifice>();
  orifice->SetInvert(100);
  orifice->Opening.Width = 2;
  orifice->Opening.Height = 1;
  EXPECT_NEAR(Flow(*orifice, 103).Flow,
              2.0 / 3 * 0.6 * 2 * std::sqrt(TwoG) * (std::pow(3, 1.5) - std::pow(2, 1.5)), 1e-9);
  EXPECT_EQ(orifice->TopElevation(), 101);
}

TEST_F(DevOrificeTest, HorizontalRowsAreSideBySide) {
  const auto one = Round(0.5, TOrientation::Horiz);
  const auto three = Round(0.5, TOrientation::Horiz);
  three->RowMult = 3;
  for (double headwater : {100.1, 102.0}) {  // weir control at the rim, then orifice control
    SCOPED_TRACE(headwater);
    const TDeviceFlowData single = Flow(*one, headwater);
    const TDeviceFlowData rows = Flow(*three, headwater);
    EXPECT_NEAR(rows.Flow, 3 * single.Flow, 1e-12);
    EXPECT_NEAR(rows.Area, 3 * single.Area, 1e-12);
    EXPECT_EQ(rows.Control, single.Control);
  }
  EXPECT_EQ(three->TopElevation(), 100) << "a horizontal plane has no height";
}

TEST_F(DevOrificeTest, VerticalRowsStopAtTheFirstDryRow) {
  const auto rows = Round(0.5, TOrientation::Vert);
  rows->RowMult = 3;
  rows->RowSpace = 1;
  EXPECT_EQ(rows->TopElevation(), 102.5);
  const auto single = Round(0.5, TOrientation::Vert);
  const double first = Flow(*single, 101.5).Flow;   // head 1.5 on the first row
  const double second = Flow(*single, 100.5).Flow;  // the second row is 1 ft higher
  EXPECT_NEAR(Flow(*rows, 101.5).Flow, first + second, 1e-12);

  rows->Plane = TOrientation::Custom;
  rows->Angle = 30;
  rows->Opening = {0, 1, 0.5};  // the custom plane takes rectangles only
  EXPECT_NEAR(rows->TopElevation(), 100 + (0.5 + 2) * 0.5, 1e-12);
  auto one = New<TDevOrifice>();
  one->SetInvert(100);
  one->Plane = TOrientation::Custom;
  one->Angle = 30;
  one->Opening = {0, 1, 0.5};
  // Rows 1 ft apart along a plane at 30 degrees rise 0.5 ft each.
  EXPECT_NEAR(Flow(*rows, 101.2).Flow,
              Flow(*one, 101.2).Flow + Flow(*one, 100.7).Flow + Flow(*one, 100.2).Flow, 1e-12);
}

TEST_F(DevOrificeTest, GrateLimitsAHorizontalOpening) {
  auto orifice = New<TDevOrifice>();
  orifice->SetInvert(100);
  orifice->Plane = TOrientation::Horiz;
  orifice->Opening = {0, 1, 1};
  orifice->Grate = {0, 2, 1};
  ASSERT_TRUE(orifice->HasSecondOpening());
  double open = 0, grate = 0, ratio = 0;
  orifice->OpeningArea(open, grate, ratio);
  EXPECT_EQ(open, 1);
  EXPECT_EQ(grate, 2);
  EXPECT_EQ(ratio, 0.5) << "the grate is half open";

  orifice->Opening = {2, 0, 0};  // a 2 ft pipe under a 2 x 1 ft grate: the grate governs
  const TDeviceFlowData result = Flow(*orifice, 103);
  EXPECT_NEAR(result.Flow, 0.6 * 2 * std::sqrt(TwoG * 3), 1e-9);
  EXPECT_NEAR(result.Area, 2, 1e-12);

  orifice->Plane = TOrientation::Vert;
  EXPECT_FALSE(orifice->HasSecondOpening()) << "grates lie in the horizontal plane only";
  orifice->OpeningArea(open, grate, ratio);
  EXPECT_EQ(grate, 0);
  EXPECT_EQ(ratio, 1);
}

TEST_F(DevOrificeTest, MultiplierCountsOrScales) {
  const auto orifice = Round(1, TOrientation::Horiz);
  const TDeviceFlowData one = Flow(*orifice, 104);
  orifice->DischMult = 2.5;
  EXPECT_EQ(orifice->OrificeCount(), 1);
  TDeviceFlowData result = Flow(*orifice, 104);
  EXPECT_NEAR(result.Flow, 2.5 * one.Flow, 1e-12);
  EXPECT_NEAR(result.Area, one.Area, 1e-12) << "a coefficient on one opening";
  orifice->DischMult = 3;
  EXPECT_EQ(orifice->OrificeCount(), 3);
  result = Flow(*orifice, 104);
  EXPECT_NEAR(result.Area, 3 * one.Area, 1e-12);
  double open = 0, grate = 0, ratio = 0;
  orifice->OpeningArea(open, grate, ratio);
  EXPECT_NEAR(open, 3 * Pi / 4, 1e-12);
}

TEST_F(DevOrificeTest, FaultsAndDegenerateOpenings) {
  auto orifice = Round(1, TOrientation::Custom);
  orifice->Angle = 45;
  EXPECT_EQ(MessageOf([&] { Flow(*orifice, 104); }),
            "Internal error: Circular orifice flow not defined for arbitrary angle");
  orifice->Opening = {0, 1, 1};
  orifice->Angle = 120;
  EXPECT_EQ(MessageOf([&] { Flow(*orifice, 104); }), "Internal error: Orifice angle out of range=120");
  orifice->RowMult = 0;
  orifice->Validated = false;  // a change in memory, as the editor makes it
  EXPECT_EQ(MessageOf([&] { Flow(*orifice, 104); }), "Row multiplier must be >0");
  auto empty = New<TDevOrifice>();
  EXPECT_EQ(Flow(*empty, 10).Flow, 0) << "neither a diameter nor a width and height";
}

TEST_F(DevOrificeTest, Keys) {
  struct Case {
    const char* name;
    TStringList lines;
    TStringList written;
  };
  const std::vector<Case> cases = {
      {"new", {}, {"Routing=Primary", "C=0.6", "Plane=Vert"}},
      {"angle makes the custom plane",
       {"Width=1", "Height=0.5", "Angle=30", "Plane=Horiz"},
       {"Routing=Primary", "Width=1", "Height=0.5", "C=0.6", "Angle=30"}},
      {"a diameter drops the width",
       {"Diam=1.5", "Width=2", "C=0.61"},
       {"Routing=Primary", "Diam=1.5", "C=0.61", "Plane=Vert"}},
      {"rows up a vertical plane, weir check off",
       {"Diam=0.5", "RowMult=2.6", "RowSpace=1.25", "WeirFlow=false"},
       {"Routing=Primary", "Diam=0.5", "C=0.6", "WeirFlow=False", "Plane=Vert", "RowMult=3",
        "RowSpace=1.25"}},
      {"horizontal rows have no spacing",
       {"Diam=0.5", "RowMult=2", "RowSpace=1.25", "Plane=Horiz", "GDiam=2", "GWidth=1"},
       {"Routing=Primary", "Diam=0.5", "GDiam=2", "C=0.6", "Plane=Horiz", "RowMult=2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStringList lines = c.lines;
    const auto orifice = ReadDevice(TDeviceType::Orifice, lines);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(Written(*orifice), c.written);
  }
  TStringList lines = {"RowMult=1e12"};
  EXPECT_EQ(MessageOf([&] { ReadDevice(TDeviceType::Orifice, lines); }),
            "Row multiplier out of range: 1000000000000");
}

TEST_F(DevOrificeTest, AssignCopiesBothOpenings) {
  TStringList lines = {"Width=1", "Height=0.5", "GDiam=2", "C=0.62", "Plane=Horiz", "RowMult=2"};
  const auto source = ReadDevice(TDeviceType::Orifice, lines);
  ExpectAssignSignalsOnlyChanges(*source, *New<TDevOrifice>());
}

}  // namespace
