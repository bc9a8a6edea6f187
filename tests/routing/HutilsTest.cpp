// Hydraulic formulas against textbook values: Manning, sections, weirs, orifices, Hazen-Williams,
// tubes and storage shapes, in English units and, converted, in Metric units.
#include "routing/Hutils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "RoutingTestHelpers.h"

namespace {

constexpr double Pi = std::numbers::pi;
constexpr TUnitsSystem English = TUnitsSystem::English;
constexpr TUnitsSystem Metric = TUnitsSystem::Metric;
constexpr double FtToM = 0.3048;
constexpr double CfsToCms = 0.028316846592;

// Wetted perimeter of a parabolic channel of top width T and depth y (Chow, Open-Channel
// Hydraulics, table 2-1): T/2 [sqrt(1 + x^2) + ln(x + sqrt(1 + x^2)) / x] with x = 4y/T.
double ChowParabolaPerimeter(double T, double y) {
  const double x = 4 * y / T;
  const double root = std::sqrt(1 + x * x);
  return T / 2 * (root + std::log(x + root) / x);
}

// ---- Manning ----

TEST(Hutils, ManningFlowAgainstPublishedExamples) {
  struct Case {
    const char* name;
    TSectionData section;
    double n, slope, velocity, flow, tol;  // tol: the examples are quoted to three figures
  };
  const Case cases[] = {
      {"2 ft pipe flowing full", CircleSectionProps(2, 2, 0), 0.013, 0.01, 7.20, 22.6, 0.05},
      {"trapezoid b 10 z 2 y 2", TrapezoidSectionProps(10, 2, 2, 2), 0.03, 0.001, 2.03, 56.9, 0.05},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double v = ManningVelocity(English, c.section.Area, c.section.WetPerim, c.slope, c.n);
    EXPECT_NEAR(v, c.velocity, c.tol);
    EXPECT_NEAR(v * c.section.Area, c.flow, c.tol);
  }
}

TEST(Hutils, ManningLimits) {
  EXPECT_EQ(ManningVelocity(English, 0, 0, 0.01, 0), 0.0) << "no area: no data needed";
  EXPECT_EQ(ManningVelocity(English, 1, 2, -0.01, 0.013), 0.0) << "adverse slope";
  EXPECT_EQ(MessageOf([] { ManningVelocity(English, 1, 0, 0.01, 0.013); }), "Mannings flow data missing");
  EXPECT_EQ(MessageOf([] { ManningVelocity(English, 1, 2, 0.01, 0); }), "Mannings flow data missing");
  EXPECT_EQ(MessageOf([] { ManningVelocity(TUnitsSystem::None, 1, 2, 0.01, 0.013); }),
            "Internal error: Units system not defined: none");
}

// ---- sections ----

TEST(Hutils, SectionsAgainstGeometry) {
  const double quarterArea = 0.25 / 2 * (2 * Pi / 3 - std::sin(2 * Pi / 3));  // segment of 120 deg
  const double quarterChord = std::sqrt(3.0) / 2;
  struct Case {
    const char* name;
    TSectionData s;
    double area, perim, top, maxWidth, tol;
  };
  const double exact = 1e-12;  // closed forms evaluated the same way
  const double halfT = 10 * std::sqrt(0.5);  // top width of the parabola T10 y2 at depth 1
  const Case cases[] = {
      {"circle D1 half full", CircleSectionProps(1, 0.5, 0), Pi / 8, Pi / 2, 1, 1, exact},
      {"circle D1 quarter full", CircleSectionProps(1, 0.25, 0), quarterArea, Pi / 3, quarterChord,
       quarterChord, exact},
      {"circle D1 full has no top width", CircleSectionProps(1, 1, 0), Pi / 4, Pi, 0, 1, exact},
      {"circle above full", CircleSectionProps(1, 3, 0), Pi / 4, Pi, 0, 1, exact},
      {"circle fill 0.25 at its fill", CircleSectionProps(1, 0.25, 0.25), 0, 0, 0, 0, exact},
      {"circle fill 0.25 full: fill surface wetted", CircleSectionProps(1, 1, 0.25),
       Pi / 4 - quarterArea, Pi - Pi / 3 + quarterChord, 0, 1, exact},
      {"circle dry", CircleSectionProps(1, 0, 0), 0, 0, 0, 0, exact},
      {"box part full", BoxSectionProps(3, 2, 1, 0), 3, 5, 3, 3, exact},
      {"box surcharged wets its top", BoxSectionProps(3, 2, 3, 0), 6, 2 * (3 + 2), 3, 3, exact},
      {"box fill 0.5 at depth 0.5", BoxSectionProps(3, 2, 0.5, 0.5), 0, 0, 0, 0, exact},
      {"box fill at its height", BoxSectionProps(3, 2, 5, 2), 0, 0, 0, 0, exact},
      {"box fill 0.5 depth 1.5", BoxSectionProps(3, 2, 1.5, 0.5), 3, 5, 3, 3, exact},
      {"trapezoid b10 z2 y2", TrapezoidSectionProps(10, 2, 2, 2), 28, 10 + 4 * std::sqrt(5.0), 18, 18,
       exact},
      {"rectangle by trapezoid", TrapezoidSectionProps(4, 1, 0, 0), 4, 6, 4, 4, exact},
      {"vee by trapezoid z1 3 z2 1", TrapezoidSectionProps(0, 1, 3, 1), 2,
       std::sqrt(10.0) + std::sqrt(2.0), 4, 4, exact},
      {"parabola T10 y2", ParabolicSectionProps(10, 2, 2), 40.0 / 3, ChowParabolaPerimeter(10, 2), 10, 10,
       1e-9},
      {"parabola half depth", ParabolicSectionProps(10, 2, 1), 2.0 / 3 * halfT * 1,
       ChowParabolaPerimeter(halfT, 1), halfT, halfT, 1e-9},
      {"ellipse 2x1 half full", EllipseSectionProps(2, 1, 0.5, 0), Pi / 4,
       EllipsePerimeter(2, 1, -1) / 2, 2, 2, 1e-12},
      // Ramanujan's second approximation of the whole ellipse gives 4.84422 for axes 2 and 1.
      {"ellipse 2x1 full", EllipseSectionProps(2, 1, 1, 0), Pi / 2, 4.84422, 0, 2, 1e-4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectSection(c.s, c.area, c.perim, c.top, c.maxWidth, c.tol);
  }
}

TEST(Hutils, EllipsePerimeterAndWidths) {
  EXPECT_NEAR(EllipsePerimeter(2, 2, -1), 2 * Pi, 1e-12);
  EXPECT_EQ(EllipsePerimeter(3, 2, 0), 0.0);
  EXPECT_NEAR(EllipsePerimeter(3, 2, 1), EllipsePerimeter(3, 2, -1) / 2, 1e-12);
  EXPECT_NEAR(EllipsePerimeter(3, 2, 2), EllipsePerimeter(3, 2, -1), 1e-12);
  // A circle's wetted arc is exact: depth 0.5 of diameter 2 wets 120 degrees.
  EXPECT_NEAR(EllipsePerimeter(2, 2, 0.5), 2 * Pi / 3, 1e-12);
  EXPECT_NEAR(EllipseWidthAtDepth(4, 2, 1), 4, 1e-12);
  EXPECT_NEAR(EllipseWidthAtDepth(4, 2, 0.5), 4 * std::sqrt(0.75), 1e-12);
  EXPECT_NEAR(ChordWidth(2, 1), 2, 1e-12);
  EXPECT_NEAR(ChordWidth(2, 0.5), 2 * std::sqrt(0.75), 1e-12);
  EXPECT_EQ(ChordWidth(2, 2), 0.0);
  EXPECT_EQ(ChordWidth(2, -0.1), 0.0) << "below the circle there is no chord (was NaN)";
  EXPECT_NEAR(ChordOffset(2, std::sqrt(3.0)), 0.5, 1e-12);
  EXPECT_EQ(ChordOffset(2, 3), 1.0) << "a chord wider than the circle gives the radius";
}

TEST(Hutils, SectionArithmetic) {
  const TSectionData a{4, 6, 0, 4, 4};
  const TSectionData b{1, 2, 0, 1.5, 2};
  ExpectSection(AddSections(a, b), 5, 8, 1.5, 2, 1e-12);
  ExpectSection(SubtractSections(a, b), 3, 4, 1.5, 2, 1e-12);
  EXPECT_EQ(SubtractSections(a, a).HydRadius, 0.0) << "no perimeter gives no radius";
}

// ---- storage shapes ----

TEST(Hutils, StorageShapesAgainstSolids) {
  struct Case {
    const char* name;
    double value, expected;
  };
  // Frustums with sides (or radii) 1 and 2 scaled: square 10 -> 20 over 3, circle r 1 -> 2 over 3.
  const double cone1 = Pi, cone2 = 4 * Pi;
  const Case cases[] = {
      {"prism volume", PrismVolume(100, 400, 3), 750},
      {"prism sides are not counted", PrismWettedArea(100, 400, 3), 0},
      {"prism area at a third", PrismAreaAt(100, 400, 1.0 / 3), 200},
      {"pyramid volume = prismoidal formula", PyramidVolume(100, 400, 3), (100 + 4 * 225 + 400) / 6.0 * 3},
      {"pyramid sides: four trapezoids", PyramidWettedArea(100, 400, 3), 4 * 15 * std::sqrt(9 + 25.0)},
      {"pyramid area at half height", PyramidAreaAt(100, 400, 0.5), 225},
      {"cone volume pi h/3 (r1^2+r1 r2+r2^2)", ConeVolume(cone1, cone2, 3), Pi * 7},
      {"cone side pi (r1+r2) slant", ConeWettedArea(cone1, cone2, 3), 3 * Pi * std::sqrt(10.0)},
      {"cone area at half height", ConeAreaAt(cone1, cone2, 0.5), Pi * 1.5 * 1.5},
      {"irregular volume", IrregularVolume(cone1, cone2, 3), Pi * 7},
      {"irregular side of circular stages = cone", IrregularWettedArea(2 * Pi, 4 * Pi, 3),
       3 * Pi * std::sqrt(10.0)},
      {"irregular vertical wall", IrregularWettedArea(40, 40, 2), 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(c.value, c.expected, 1e-9 * std::max(1.0, std::abs(c.expected)));
  }
}

// ---- flow results ----

TEST(Hutils, FlowResultHelpers) {
  const TDeviceFlowData base{10, 2, 5, fcWeir};
  TDeviceFlowData f = base;
  ApplyDischargeMultiplier(f, 2);
  EXPECT_EQ(f.Flow, 20);
  EXPECT_EQ(f.Area, 10);
  EXPECT_EQ(f.Velocity, 2);
  EXPECT_EQ(f.Control, fcWeir);
  f = base;
  ApplyDischargeMultiplier(f, 0.5);
  EXPECT_EQ(f.Flow, 5);
  EXPECT_EQ(f.Velocity, 1);
  EXPECT_EQ(f.Area, 5);
  f = base;
  ApplyDischargeMultiplier(f, 0);
  EXPECT_EQ(f.Flow, 0);
  EXPECT_EQ(f.Area, 0);
  EXPECT_EQ(f.Control, fcNone);

  TDeviceFlowData sum{4, 2, 2, fcWeir};
  AddFlows(sum, TDeviceFlowData{0, 0, 3, fcOrifice});
  EXPECT_EQ(sum.Area, 2) << "a zero flow adds nothing";
  EXPECT_EQ(sum.Control, fcWeir);
  AddFlows(sum, TDeviceFlowData{6, 1, 6, fcOrifice});
  EXPECT_EQ(sum.Flow, 10);
  EXPECT_EQ(sum.Area, 8);
  EXPECT_EQ(sum.Velocity, 1.25);
  EXPECT_EQ(sum.Control, fcNone) << "mixed controls";

  const TDeviceFlowData a{3, 1, 3, fcWeir};
  const TDeviceFlowData b{3, 1, 3, fcOrifice};
  EXPECT_EQ(LesserFlow(a, b).Control, fcOrifice) << "a tie gives the second";
  EXPECT_EQ(LesserFlow(TDeviceFlowData{2, 0, 0, fcWeir}, b).Control, fcWeir);
}

// ---- weirs ----

TEST(Hutils, WeirsAgainstTextbookForms) {
  // Sharp-crested rectangular weir, Q = C (L - 0.1 n H) H^1.5 (Francis' contraction form), with
  // Rehbock's C = 3.27 + 0.40 H/P (Brater and King, Handbook of Hydraulics).
  struct Case {
    const char* name;
    TDeviceFlowData f;
    double flow, area, tol;
    TFlowControl control;
  };
  const double viliemonteHalf = std::pow(1 - std::pow(0.5, 1.5), 0.385);
  const Case cases[] = {
      {"10 ft, H 1, two contractions, no approach depth", RectangularWeirFlow(English, 0, 10, 2, 0, 0, 1, 0),
       3.27 * 9.8, 9.8, 1e-9, fcWeir},
      {"10 ft, H 1, two contractions, P 2", RectangularWeirFlow(English, 0, 10, 2, 2, 0, 1, 0),
       (3.27 + 0.40 / 2) * 9.8, 9.8, 1e-9, fcWeir},
      {"metric default coefficient", RectangularWeirFlow(Metric, 0, 1, 0, 0, 0, 1, 0), 3.27 / 1.81, 1,
       1e-12, fcWeir},
      {"length 1 with 10 contractions keeps half", RectangularWeirFlow(English, 0, 1, 10, 0, 0, 1, 0),
       3.27 * 0.5, 0.5, 1e-12, fcWeir},
      {"given coefficient", RectangularWeirFlow(English, 3.33, 4, 0, 0, 0, 2, 0), 3.33 * 4 * std::pow(2, 1.5),
       8, 1e-9, fcWeir},
      {"Villemonte submergence at t/H 0.5", RectangularWeirFlow(English, 3, 1, 0, 0, 0, 1, 0.5),
       3 * viliemonteHalf, 1, 1e-12, fcWeir},
      {"tailwater at the head", RectangularWeirFlow(English, 3, 1, 0, 0, 0, 1, 1), 0, 0, 0, fcNone},
      {"head below the rise: still a weir", RectangularWeirFlow(English, 3, 1, 0, 0, 2, 1, 0), 3, 1, 1e-12,
       fcWeir},
      // Above the top of the opening the flow is the weir flow less that over the missing top.
      {"opening 1 ft at H 3", RectangularWeirFlow(English, 3, 1, 0, 0, 1, 3, 0),
       3 * (std::pow(3, 1.5) - std::pow(2, 1.5)), 1, 1e-9, fcOrifice},
      // (8/15) Cd sqrt(2g) tan(theta/2) H^2.5 with Cd 0.611 gives 2.615; the default Cv is 2.616.
      {"90 degree vee at H 1", TrapezoidWeirFlow(2.616, 0, 1, 0, 1, 0),
       8.0 / 15 * 0.611 * std::sqrt(2 * 32.2), 1, 0.01, fcWeir},
      {"trapezoid b 4 z 0.25", TrapezoidWeirFlow(2.616, 4, 0.25, 0, 1, 0),
       2.616 * (0.25 + 1.25 * 4), 4.25, 1e-9, fcWeir},
      {"vee submerged half", TrapezoidWeirFlow(2.5, 0, 1, 0, 1, 0.5),
       2.5 * std::pow(1 - std::pow(0.5, 2.5), 0.385), 1, 1e-12, fcWeir},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(c.f.Flow, c.flow, c.tol);
    EXPECT_NEAR(c.f.Area, c.area, 1e-9);
    EXPECT_EQ(c.f.Control, c.control);
    EXPECT_NEAR(c.f.Velocity, c.area > 0 ? c.f.Flow / c.area : 0.0, 1e-9);
  }
}

TEST(Hutils, SlopedSegmentIsHalfAVee) {
  // A segment 4 wide falling 1: half of a vee notch of side slope 4, coefficient 0.8 C.
  const TDeviceFlowData f = SlopedSegmentWeirFlow(3.0, 4, 1, 0, 0.5, 0);
  const TDeviceFlowData vee = TrapezoidWeirFlow(2.4, 0, 4, 1, 0.5, 0);
  EXPECT_NEAR(f.Flow, vee.Flow / 2, 1e-12);
  EXPECT_EQ(f.Control, fcWeir);
  // A flat segment with an opening acts as a rectangular crest of its width.
  const TDeviceFlowData flat = SlopedSegmentWeirFlow(3.0, 4, 0, 2, 1, 0);
  EXPECT_NEAR(flat.Flow, 2.4 * 1.25 * 4, 1e-12);
  EXPECT_EQ(SlopedSegmentWeirFlow(3.0, 0, 1, 0, 1, 0).Flow, 0.0);
}

// ---- orifices ----

TEST(Hutils, OrificesAgainstTextbookForms) {
  const double g = 32.2;
  const double area = Pi / 4;  // 1 ft round opening
  struct Case {
    const char* name;
    TDeviceFlowData f;
    double flow, tol;
    TFlowControl control;
  };
  const TOrificeOpening round{1, 0, 0};
  const TOrificeOpening slot{0, 2, 1};
  const Case cases[] = {
      // Q = Cd A sqrt(2 g h)
      {"1 ft horizontal at 4 ft", OrificeFlow(round, English, TOrientation::Horiz, true, 0.6, 4, 0),
       0.6 * area * std::sqrt(2 * g * 4), 1e-9, fcOrifice},
      // At 0.2 ft the rim as a weir, 3.27 pi D H^1.5, passes less than the orifice would.
      {"1 ft horizontal at 0.2 ft: rim weir", OrificeFlow(round, English, TOrientation::Horiz, true, 0.6, 0.2, 0),
       3.27 * Pi * std::pow(0.2, 1.5), 1e-9, fcWeir},
      {"1 ft horizontal at 0.2 ft without weir check",
       OrificeFlow(round, English, TOrientation::Horiz, false, 0.6, 0.2, 0), 0.6 * area * std::sqrt(2 * g * 0.2),
       1e-9, fcOrifice},
      {"horizontal drowned: head difference", OrificeFlow(round, English, TOrientation::Horiz, false, 0.6, 4, 1),
       0.6 * area * std::sqrt(2 * g * 3), 1e-9, fcOrifice},
      {"vertical round 4 ft above the invert: centre head",
       OrificeFlow(round, English, TOrientation::Vert, false, 0.6, 4, 0), 0.6 * area * std::sqrt(2 * g * 3.5),
       1e-9, fcOrifice},
      {"vertical round half full: wetted half", OrificeFlow(round, English, TOrientation::Vert, false, 0.6, 0.5, 0),
       0.6 * area / 2 * std::sqrt(2 * g * 0.25), 1e-9, fcOrifice},
      // A 2 x 1 slot at 3 ft: integrated head (2/3) Cd W sqrt(2g) (H^1.5 - (H-h)^1.5) is within
      // 0.2 % of the centroid-head form Cd A sqrt(2 g (H - h/2)) at this depth.
      {"vertical slot free", OrificeFlow(slot, English, TOrientation::Vert, false, 0.6, 3, 0),
       0.6 * 2 * std::sqrt(2 * g * 2.5), 0.002 * 15.23, fcOrifice},
      {"horizontal slot", OrificeFlow(slot, English, TOrientation::Horiz, true, 0.6, 3, 0),
       0.6 * 2 * std::sqrt(2 * g * 3), 1e-9, fcOrifice},
      {"no opening", OrificeFlow(TOrificeOpening{}, English, TOrientation::Horiz, true, 0.6, 3, 0), 0, 0, fcNone},
      {"no head above tailwater", OrificeFlow(round, English, TOrientation::Horiz, true, 0.6, 3, 3), 0, 0,
       fcNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(c.f.Flow, c.flow, c.tol);
    EXPECT_EQ(c.f.Control, c.control);
  }
}

TEST(Hutils, VerticalDrownedSlotUsesTheFullHeadDifference) {
  // Fully drowned: Q = Cd A sqrt(2 g dH) whatever the depth of the slot.
  const TDeviceFlowData f = RectangularOrificeFlow(English, TOrientation::Vert, false, 0.6, 2, 1, 3, 2);
  EXPECT_NEAR(f.Flow, 0.6 * 2 * std::sqrt(2 * 32.2 * 1), 1e-9);
  EXPECT_NEAR(f.Area, 2, 1e-12);
}

TEST(Hutils, AngledOrificeMatchesItsLimits) {
  const TOrificeOpening slot{0, 2, 1};
  for (double t : {0.0, 0.4, 2.5}) {
    SCOPED_TRACE(t);
    const TDeviceFlowData vertical = RectangularOrificeFlow(English, TOrientation::Vert, false, 0.6, 2, 1, 3, t);
    const TDeviceFlowData at90 = AngledOrificeFlow(slot, English, false, 0.6, 3, t, 90);
    EXPECT_NEAR(at90.Flow, vertical.Flow, 1e-9 * vertical.Flow);
    EXPECT_NEAR(at90.Area, vertical.Area, 1e-9);
  }
  const TDeviceFlowData flat = AngledOrificeFlow(slot, English, false, 0.6, 3, 0, 0);
  EXPECT_NEAR(flat.Area, 2, 1e-12);
  EXPECT_NEAR(flat.Flow, 0.6 * 2 * std::sqrt(2 * 32.2 * 3), 1e-9);
  EXPECT_EQ(flat.Control, fcOrifice);
  // At a shallow head the edges as weirs pass less than the opening would.
  const TDeviceFlowData shallow = AngledOrificeFlow(slot, English, true, 0.6, 0.1, 0, 45);
  const TDeviceFlowData shallowOrifice = AngledOrificeFlow(slot, English, false, 0.6, 0.1, 0, 45);
  EXPECT_LT(shallow.Flow, shallowOrifice.Flow);
  EXPECT_GT(shallow.Flow, 0);
}

TEST(Hutils, OrificeErrorsAreInternal) {
  const TOrificeOpening round{1, 0, 0};
  const TOrificeOpening slot{0, 2, 1};
  struct Case {
    const char* name;
    std::string message, expected;
  };
  const Case cases[] = {
      {"angle above 90", MessageOf([&] { AngledOrificeFlow(slot, English, false, 0.6, 3, 0, 91); }),
       "Internal error: Orifice angle out of range=91"},
      {"round opening at an angle", MessageOf([&] { AngledOrificeFlow(round, English, false, 0.6, 3, 0, 45); }),
       "Internal error: Circular orifice flow not defined for arbitrary angle"},
      {"round in the custom plane",
       MessageOf([&] { CircularOrificeFlow(English, TOrientation::Custom, false, 0.6, 1, 3, 0); }),
       "Internal error: Circular orifice flow not defined for Custom plane"},
      {"slot in the custom plane",
       MessageOf([&] { RectangularOrificeFlow(English, TOrientation::Custom, false, 0.6, 2, 1, 3, 0); }),
       "Internal error: Rectangular orifice flow not defined for Custom plane"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.message, c.expected);
  }
}

TEST(Hutils, OrificeAreaAndDims) {
  EXPECT_NEAR(OrificeArea(TOrificeOpening{2, 0, 0}), Pi, 1e-12);
  EXPECT_EQ(OrificeArea(TOrificeOpening{0, 2, 3}), 6.0);
  EXPECT_EQ(OrificeArea(TOrificeOpening{0, 2, 0}), 0.0);
  const TOrificeDims dims = OrificeDimsFromRecord(TOrificeOpening{1.5, 9, 9});
  EXPECT_EQ(dims.Width, 1.5);
  EXPECT_EQ(dims.Height, 1.5);
}

// ---- Hazen-Williams and tubes ----

TEST(Hutils, HazenWilliamsAgainstClassicalForms) {
  // hf = 4.73 L Q^1.852 / (C^1.852 D^4.87) (ft, cfs) and 10.67 L Q^1.852 / (C^1.852 D^4.87) (m,
  // m3/s); the constants of both are rounded to three or four figures, hence 0.1 %.
  struct Case {
    const char* name;
    TUnitsSystem units;
    double Q, L, D, C, classicalFactor;
  };
  const Case cases[] = {
      {"1 ft, 3 cfs, C 120", English, 3, 1000, 1, 120, 4.73},
      {"8 in, 1 cfs, C 140", English, 1, 500, 8.0 / 12, 140, 4.73},
      {"0.3 m, 0.1 m3/s, C 130", Metric, 0.1, 1000, 0.3, 130, 10.67},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double classical =
        c.classicalFactor * c.L * std::pow(c.Q, 1.852) / (std::pow(c.C, 1.852) * std::pow(c.D, 4.87));
    EXPECT_NEAR(HazenWilliamsLossCircular(c.units, c.Q, c.L, c.D, c.C), classical, 0.001 * classical);
  }
  EXPECT_EQ(HazenWilliamsLoss(English, 1, 100, 0, 0.25, 120), 0.0) << "no area";
}

TEST(Hutils, TubeFlow) {
  // Without length a tube is an orifice.
  const TDeviceFlowData orifice = TubeFlowCircular(English, 4, 0, 0.5, 120, 0.6);
  EXPECT_NEAR(orifice.Flow, 0.6 * Pi / 16 * std::sqrt(2 * 32.2 * 4), 1e-9);
  EXPECT_EQ(orifice.Control, fcOrifice);
  // With length the solved flow needs exactly the head it was given.
  const TDeviceFlowData tube = TubeFlowCircular(English, 4, 200, 0.5, 120, 0.6);
  EXPECT_EQ(tube.Control, fcTube);
  EXPECT_LT(tube.Flow, orifice.Flow);
  EXPECT_NEAR(TubeHead(English, tube.Flow, 200, Pi / 16, 0.125, 120, 0.6), 4, 1e-5);
  EXPECT_NEAR(tube.Velocity, tube.Flow / (Pi / 16), 1e-12);
  // No head: no flow, but the area is reported.
  const TDeviceFlowData dry = TubeFlowCircular(English, 0, 200, 0.5, 120, 0.6);
  EXPECT_EQ(dry.Flow, 0.0);
  EXPECT_NEAR(dry.Area, Pi / 16, 1e-12);
  // A head so large that the residual cannot come within the tolerance in double precision.
  EXPECT_EQ(MessageOf([] { TubeFlowCircular(English, 1e12, 200, 0.5, 120, 0.6); }),
            "Internal error: Tube flow solution not found");
}

// ---- Metric against English ----

TEST(Hutils, MetricFormulasAgreeWithEnglishAfterConversion) {
  // The Metric constants are the English ones converted and rounded (1.486 for 1/0.3048^(1/3),
  // 32.2 for 9.81/0.3048, 3.27/1.81 for 3.27 x 0.3048^0.5, 1.318 for 0.85 / 0.3048^0.37), so the
  // two systems differ by less than 0.2 %.
  struct Case {
    const char* name;
    double english, metric, factor;
  };
  const TSectionData ft = TrapezoidSectionProps(10, 2, 2, 2);
  const TSectionData m = TrapezoidSectionProps(10 * FtToM, 2 * FtToM, 2, 2);
  const Case cases[] = {
      {"Manning velocity", ManningVelocity(English, ft.Area, ft.WetPerim, 0.001, 0.03),
       ManningVelocity(Metric, m.Area, m.WetPerim, 0.001, 0.03), FtToM},
      {"rectangular weir", RectangularWeirFlow(English, 0, 10, 2, 0, 0, 1, 0).Flow,
       RectangularWeirFlow(Metric, 0, 10 * FtToM, 2, 0, 0, FtToM, 0).Flow, CfsToCms},
      {"horizontal orifice", CircularOrificeFlow(English, TOrientation::Horiz, false, 0.6, 1, 4, 0).Flow,
       CircularOrificeFlow(Metric, TOrientation::Horiz, false, 0.6, FtToM, 4 * FtToM, 0).Flow, CfsToCms},
      {"Hazen-Williams loss", HazenWilliamsLossCircular(English, 3, 1000, 1, 120),
       HazenWilliamsLossCircular(Metric, 3 * CfsToCms, 1000 * FtToM, FtToM, 120), FtToM},
      {"tube flow", TubeFlowCircular(English, 4, 200, 0.5, 120, 0.6).Flow,
       TubeFlowCircular(Metric, 4 * FtToM, 200 * FtToM, 0.5 * FtToM, 120, 0.6).Flow, CfsToCms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(c.metric, c.english * c.factor, 0.002 * c.metric);
  }
}

}  // namespace
