// Stage geometry of the storage shapes against closed-form volumes and areas worked out by hand
// (prism, frusta by the frustum formula, circle segments, parabolic segments), and the sharing
// of a host's volume with the elements embedded in it.
#include "routing/ChamberCalcs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double Tight = 1e-9;  // closed forms computed two ways: rounding only

TPipeShape RoundPipe(double diameter) {
  TPipeShape shape;
  shape.Shape = TPipeShapeType::Round;
  shape.Diam = diameter;
  return shape;
}

TPipeShape BoxPipe(double width, double height) {
  TPipeShape shape;
  shape.Shape = TPipeShapeType::Box;
  shape.Width = width;
  shape.Height = height;
  return shape;
}

// Area of the segment of a unit-radius circle below a depth y (0..2), from the geometry of a
// chord, not from the conduit code.
double UnitCircleSegment(double y) {
  const double c = 1 - y;
  return std::acos(c) - c * std::sqrt(1 - c * c);
}

TEST(ChamberCalcs, RectangularPrismHoldsLengthTimesWidthTimesDepth) {
  const TStorageData r = PrismatoidStage(0, 20, 10, 5, 2);
  EXPECT_NEAR(r.OuterVolume, 400, Tight);
  EXPECT_NEAR(r.SurfaceArea, 200, Tight);
  EXPECT_NEAR(r.HorizontalArea, 200, Tight);
  EXPECT_NEAR(r.WettedArea, 60 * 2 + 200, Tight);  // four walls 2 high plus the floor
  EXPECT_FALSE(r.BelowBottom);
  EXPECT_FALSE(r.AboveTop);
  EXPECT_EQ(r.WallVolume, 0);
  EXPECT_EQ(r.Storage, 0) << "raw records leave the storage to the element";
}

TEST(ChamberCalcs, VerticalCylinderHoldsPiRSquaredTimesDepth) {
  const TStorageData r = ConeStage(0, 4, 5, 3);
  EXPECT_NEAR(r.OuterVolume, 12 * Pi, Tight);
  EXPECT_NEAR(r.SurfaceArea, 4 * Pi, Tight);
  EXPECT_NEAR(r.HorizontalArea, 4 * Pi, Tight);
  EXPECT_NEAR(r.WettedArea, 12 * Pi + 4 * Pi, Tight);  // side pi D h plus the floor
}

TEST(ChamberCalcs, SlopedSidesAgreeWithTheFrustumFormulas) {
  // Cone: bottom radius 1, sides 0.5 out per unit rise, 2 deep: top radius 2.
  const TStorageData cone = ConeStage(0.5, 2, 5, 2);
  EXPECT_NEAR(cone.OuterVolume, Pi * 2 / 3 * (1 + 2 + 4), Tight);
  EXPECT_NEAR(cone.SurfaceArea, 4 * Pi, Tight);
  EXPECT_NEAR(cone.WettedArea, Pi * (1 + 2) * std::sqrt(4 + 1) + Pi, Tight);  // slant side + floor

  // Square pyramid frustum: 2 x 2 bottom, z 1, 1 deep: 4 x 4 top; V = h/3 (A1 + A2 + sqrt(A1 A2)).
  const TStorageData pyramid = PrismatoidStage(1, 2, 2, 5, 1);
  EXPECT_NEAR(pyramid.OuterVolume, (4 + 16 + 8) / 3.0, Tight);
  EXPECT_NEAR(pyramid.SurfaceArea, 16, Tight);

  // Rectangular bottom b x c, z: V = b c h + (b + c) z h^2 + 4 z^2 h^3 / 3 by integration.
  const double b = 20, c = 10, z = 0.5, h = 2;
  const TStorageData prism = PrismatoidStage(z, b, c, 5, h);
  EXPECT_NEAR(prism.OuterVolume, b * c * h + (b + c) * z * h * h + 4 * z * z * h * h * h / 3, Tight);
  EXPECT_NEAR(prism.SurfaceArea, (b + 2 * z * h) * (c + 2 * z * h), Tight);
  EXPECT_NEAR(prism.HorizontalArea, prism.SurfaceArea, Tight);
}

TEST(ChamberCalcs, LevelsAtTheLimitsOfAShape) {
  struct Case {
    const char* name;
    TStorageData r;
    double volume, surface;
    bool below, above;
  };
  const Case cases[] = {
      {"prism above its height keeps the full height", PrismatoidStage(0, 20, 10, 2, 3), 400, 200,
       false, true},
      {"prism at its bottom shows the floor", PrismatoidStage(0, 20, 10, 2, 0), 0, 200, true, false},
      {"prism below its bottom has no areas", PrismatoidStage(0, 20, 10, 2, -1), 0, 0, true, false},
      {"cylinder above its height", ConeStage(0, 2, 1, 4), Pi, Pi, false, true},
      {"cone at its bottom", ConeStage(1, 2, 1, 0), 0, Pi, true, false},
      {"arch above its height has no surface", ArchStage(0, 10, 3, 4, 3.5), 80, 0, false, true},
      {"arch at its bottom shows its footprint", ArchStage(0, 10, 3, 4, 0), 0, 40, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(c.r.OuterVolume, c.volume, Tight);
    EXPECT_NEAR(c.r.SurfaceArea, c.surface, Tight);
    EXPECT_EQ(c.r.BelowBottom, c.below);
    EXPECT_EQ(c.r.AboveTop, c.above);
  }
}

TEST(ChamberCalcs, HorizontalPipeAtHalfDepthHoldsHalfItsVolume) {
  TShapeCache cache;
  const TPipeShape pipe = RoundPipe(2);
  const TStorageData half = PipeStage(cache, pipe, 0, 100, 0, 100, 1);
  const TStorageData full = PipeStage(cache, pipe, 0, 100, 0, 100, 2);
  EXPECT_NEAR(full.OuterVolume, 100 * Pi, 1e-9);
  EXPECT_NEAR(half.OuterVolume, full.OuterVolume / 2, 1e-9);
  EXPECT_NEAR(half.SurfaceArea, 100 * 2, 1e-9);  // the surface spans the diameter
  EXPECT_NEAR(half.WettedArea, 100 * Pi, 1e-9);   // half the circumference along its length
  const TStorageData above = PipeStage(cache, pipe, 0, 100, 0, 100, 3);
  EXPECT_TRUE(above.AboveTop);
  EXPECT_NEAR(above.OuterVolume, 100 * Pi, 1e-9);
  EXPECT_NEAR(above.SurfaceArea, 0, 1e-9) << "a closed conduit flowing full has no free surface";
}

TEST(ChamberCalcs, WettedEndsOfAFlatPipeAddTheirSections) {
  TShapeCache cache;
  const TStorageData none = PipeStage(cache, RoundPipe(2), 0, 100, 0, 100, 1);
  const TStorageData two = PipeStage(cache, RoundPipe(2), 2, 100, 0, 100, 1);
  EXPECT_NEAR(two.WettedArea - none.WettedArea, 2 * Pi / 2, 1e-9);
}

TEST(ChamberCalcs, SlopedRoundPipeFollowsTheIntegralOfItsSegments) {
  // Diameter 2, 100 long on 1 %, 1.5 deep at the low end: the water thins out to 0.5 at the
  // high end, so V = 100 x the mean of the segment area between depths 0.5 and 1.5.
  TShapeCache cache;
  const TStorageData r = PipeStage(cache, RoundPipe(2), 0, 100, 0.01, 100, 1.5);
  double integral = 0;  // Simpson's rule, 2000 panels: far finer than the element's 100 slices
  const int panels = 2000;
  for (int i = 0; i <= panels; ++i) {
    const double weight = (i == 0 || i == panels) ? 1 : (i % 2 ? 4 : 2);
    integral += weight * UnitCircleSegment(0.5 + i * 1.0 / panels);
  }
  integral *= 1.0 / panels / 3;
  // Midpoint slices of 0.01 in depth: error below 1e-5 of the volume.
  EXPECT_NEAR(r.OuterVolume, 100 * integral, 1e-4 * 100 * integral);
  EXPECT_FALSE(r.AboveTop);
}

TEST(ChamberCalcs, SlopedBoxPipeInClosedForm) {
  // 3 wide, 2 high, 50 long on 2 %: the crown at the high end lies 3 above the low invert.
  TShapeCache cache;
  struct Case {
    const char* name;
    double depth, volume;
  };
  const Case cases[] = {
      {"a wedge 1.5 deep to 0.5 deep", 1.5, 3 * 50 * (1.5 + 0.5) / 2},
      {"a wedge thinning out before the high end", 0.5, 3 * 25 * 0.5 / 2},
      {"full for 25, then 2 deep to 1.5 deep", 2.5, 25 * 6 + 25 * 3 * (2 + 1.5) / 2},
      {"full throughout", 3, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(PipeStage(cache, BoxPipe(3, 2), 0, 100, 0.02, 50, c.depth).OuterVolume, c.volume, Tight);
  }
}

TEST(ChamberCalcs, ArchFollowsTheParabolicSegment) {
  // Base 4, height 3, length 10: the full section is 2/3 W H = 8. Above a level d the dry crown
  // is a parabolic segment of width W sqrt(1 - d / H) and height H - d.
  const double d = 1.5;
  const double crownWidth = 4 * std::sqrt(1 - d / 3);
  const double crownArea = 2.0 / 3 * crownWidth * (3 - d);
  const TStorageData r = ArchStage(0, 10, 3, 4, d);
  EXPECT_NEAR(r.OuterVolume, 10 * (8 - crownArea), 1e-9);
  EXPECT_NEAR(r.SurfaceArea, 10 * crownWidth, 1e-9);
  EXPECT_NEAR(r.HorizontalArea, 40, 1e-9);
  const TStorageData full = ArchStage(0, 10, 3, 4, 3);
  EXPECT_NEAR(full.OuterVolume, 80, 1e-9);
  EXPECT_NEAR(full.SurfaceArea, 0, 1e-12);
  EXPECT_NEAR(ArchStage(2, 10, 3, 4, 3).WettedArea - full.WettedArea, 2 * 8, 1e-9);
}

TEST(EmbeddedStage, ChamberTakesItsShareOfAStoneBed) {
  // Stone bed: outer 400, 40 % voids, storage 160. The chamber displaces 160 (0.4 of the bed)
  // and stores 150 of it: the bed keeps 0.6 of its storage and the chamber's is added.
  TStorageData bed;
  bed.OuterVolume = 400;
  bed.Storage = 160;
  bed.WallVolume = 10;
  TStorageData chamber;
  chamber.OuterVolume = 160;
  chamber.WallVolume = 10;
  chamber.Storage = 150;
  TEmbeddedStage stage(bed);
  stage.AddEmbedded(chamber);
  stage.Combine();
  EXPECT_NEAR(stage.NetStorage, 0.6 * 160, Tight);
  EXPECT_NEAR(stage.NetOuterVolume, 0.6 * 400, Tight);
  EXPECT_NEAR(stage.NetWallVolume, 0.6 * 10, Tight);
  EXPECT_NEAR(stage.Own.Storage, 0.6 * 160 + 150, Tight);
  EXPECT_FALSE(stage.Exceeded);
}

TEST(EmbeddedStage, MoreThanTheHostHoldsIsScaledDownAndFlagged) {
  TStorageData bed;
  bed.OuterVolume = 100;
  bed.Storage = 40;
  TStorageData chamber;
  chamber.OuterVolume = 200;
  chamber.Storage = 180;
  TEmbeddedStage stage(bed);
  stage.AddEmbedded(chamber);
  stage.Combine();
  EXPECT_TRUE(stage.Exceeded);
  EXPECT_EQ(stage.NetStorage, 0);
  EXPECT_NEAR(stage.EmbeddedStorage, 90, Tight);
  EXPECT_NEAR(stage.Own.Storage, 90, Tight);
}

}  // namespace
