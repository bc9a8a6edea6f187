// Conduit shapes: sections of every kind against geometry, the three-radius construction against a
// numeric integration of its outline, the corner-radius solver, file keys and report texts.
#include "routing/PipeUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "../CommaLocale.h"
#include "RoutingTestHelpers.h"
#include "project/Project.h"

namespace {

constexpr double Pi = std::numbers::pi;

// A pipe arch about 5 ft by 3.6 ft with its corner radius solved, so its arcs meet tangentially.
TPipeShape SolvedPipeArch() {
  TPipeShape s = Sized(TPipeShapeType::PipeArch, 5, 3.6, 2.6, 7);
  s.Rcor = SolveCornerRadius(s);
  return s;
}

bool IsZero(const TSectionData& s) {
  return s.Area == 0 && s.WetPerim == 0 && s.HydRadius == 0 && s.TopWidth == 0 && s.MaxWidth == 0;
}

bool IsFinite(const TSectionData& s) {
  return std::isfinite(s.Area) && std::isfinite(s.WetPerim) && std::isfinite(s.HydRadius) &&
         std::isfinite(s.TopWidth) && std::isfinite(s.MaxWidth);
}

// ---- the record ----

TEST(PipeUtils, InferPipeShape) {
  struct Case {
    const char* name;
    TPipeShape shape;
    TPipeShapeType expected;
  };
  const Case cases[] = {
      {"diameter", Round(2), TPipeShapeType::Round},
      {"diameter wins over width", [] { TPipeShape s = Round(2); s.Width = 3; s.Height = 3; return s; }(),
       TPipeShapeType::Round},
      {"width and height", Sized(TPipeShapeType::None, 3, 2), TPipeShapeType::Box},
      {"no height", Sized(TPipeShapeType::None, 3, 0, 2), TPipeShapeType::None},
      {"top radius only", Sized(TPipeShapeType::None, 3, 2, 2), TPipeShapeType::Arch},
      {"equal radii", Sized(TPipeShapeType::None, 3, 2, 2, 2, 0.5), TPipeShapeType::Elliptical},
      {"differing radii", Sized(TPipeShapeType::None, 3, 2, 2, 5, 0.5), TPipeShapeType::PipeArch},
      {"nothing", TPipeShape{}, TPipeShapeType::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(InferPipeShape(c.shape), c.expected);
  }
  EXPECT_EQ(PipeRise(Round(2)), 2);
  EXPECT_EQ(PipeSpan(Round(2)), 2);
  EXPECT_EQ(PipeRise(Sized(TPipeShapeType::Box, 3, 2)), 2);
  EXPECT_EQ(PipeSpan(Sized(TPipeShapeType::Box, 3, 2)), 3);
}

// ---- sections ----

TEST(PipeUtils, SimpleShapeSections) {
  TShapeCache cache;
  struct Case {
    const char* name;
    TSectionData s;
    double area, perim, top, maxWidth;
  };
  const TPipeShape box = Sized(TPipeShapeType::Box, 3, 2);
  const TPipeShape ellipse = Sized(TPipeShapeType::Ellipse, 2, 1);
  const Case cases[] = {
      {"round half full", ShapeSectionProps(Round(1), cache, 0.5), Pi / 8, Pi / 2, 1, 1},
      {"round full", ShapeSectionProps(Round(2), cache, 2), Pi, 2 * Pi, 0, 2},
      {"round surcharged", ShapeSectionProps(Round(2), cache, 5), Pi, 2 * Pi, 0, 2},
      {"round full by FullSectionProps", FullSectionProps(Round(2)), Pi, 2 * Pi, 0, 2},
      {"box", ShapeSectionProps(box, cache, 1), 3, 5, 3, 3},
      {"box full keeps its top width", FullSectionProps(box), 6, 10, 3, 3},
      {"ellipse half full", ShapeSectionProps(ellipse, cache, 0.5), Pi / 4, EllipsePerimeter(2, 1, 0.5), 2, 2},
      {"none", ShapeSectionProps(TPipeShape{}, cache, 1), 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectSection(c.s, c.area, c.perim, c.top, c.maxWidth, 1e-12);
  }
}

TEST(PipeUtils, FillGivesZeroAtOrBelowIt) {
  TShapeCache cache;
  const TPipeShape boxFullOfFill = Sized(TPipeShapeType::Box, 3, 2, 0, 0, 0, 2);
  for (double depth : {0.5, 1.9, 2.0, 3.0}) EXPECT_TRUE(IsZero(ShapeSectionProps(boxFullOfFill, cache, depth)));
  const TPipeShape box = Sized(TPipeShapeType::Box, 3, 2, 0, 0, 0, 0.5);
  EXPECT_TRUE(IsZero(ShapeSectionProps(box, cache, 0.5)));
  EXPECT_TRUE(IsZero(ShapeSectionProps(box, cache, 0.5 + 1e-13))) << "within 1e-12 of the fill";
  ExpectSection(ShapeSectionProps(box, cache, 1.5), 3, 5, 3, 3, 1e-12);
}

TEST(PipeUtils, SemicircularArch) {
  // Width 2 Rtop and height Rtop: no walls, a half disc standing on its floor. Independent forms
  // for radius 1 at height y: area y sqrt(1 - y^2) + asin(y), perimeter 2 + 2 asin(y).
  const TPipeShape arch = Sized(TPipeShapeType::Arch, 2, 1, 1);
  TShapeCache cache;
  for (double y : {0.1, 0.5, 0.9}) {
    SCOPED_TRACE(y);
    const TSectionData s = ShapeSectionProps(arch, cache, y);
    ExpectSection(s, y * std::sqrt(1 - y * y) + std::asin(y), 2 + 2 * std::asin(y), 2 * std::sqrt(1 - y * y),
                  2, 1e-12);
  }
  EXPECT_EQ(cache.WallHeight, 0.0);
  ExpectSection(ShapeSectionProps(arch, cache, 1), Pi / 2, Pi + 2, 0, 2, 1e-12);
  ExpectSection(FullSectionProps(arch), Pi / 2, Pi + 2, 0, 2, 1e-12);
}

TEST(PipeUtils, ArchWithWallsAndFill) {
  // Width 3 wider than 2 Rtop: the arc rises Rtop, so the walls stand Height - Rtop.
  const TPipeShape wide = Sized(TPipeShapeType::Arch, 3, 2, 1);
  TShapeCache cache;
  ExpectSection(ShapeSectionProps(wide, cache, 0.5), 1.5, 4, 3, 3, 1e-12);
  EXPECT_NEAR(cache.WallHeight, 1, 1e-12);
  EXPECT_NEAR(FullSectionProps(wide).Area, 3 + Pi / 2, 1e-12);
  // An arch on walls of 1 with 0.25 of fill, at depth 0.75: the rectangle above the fill, whose
  // perimeter counts the fill's surface.
  const TPipeShape filled = Sized(TPipeShapeType::Arch, 2, 2, 1, 0, 0, 0.25);
  ExpectSection(ShapeSectionProps(filled, cache, 0.75), 1, 2 + 1, 2, 2, 1e-12);
  // The sketches ask for the section without the fill.
  ExpectSection(ArchSectionProps(filled, cache, false, 0.75), 1.5, 3.5, 2, 2, 1e-12);
  EXPECT_EQ(MessageOf([] {
              TShapeCache c;
              ShapeSectionProps(Sized(TPipeShapeType::Arch, 2, 0.5, 1), c, 0.2);
            }),
            "Invalid arch geometry");
}

// Half width of the solved pipe arch at a height, from its three circles alone: the corner centre
// is where circles about the top and bottom centres (radii Rtop - Rcor and Rbot - Rcor) cross, and
// the tangent points lie on the lines through the centres.
struct TPipeArchOutline {
  explicit TPipeArchOutline(const TPipeShape& s) : shape(s) {
    const double topY = s.Height - s.Rtop, botY = s.Rbot;
    const double d = botY - topY, r0 = s.Rtop - s.Rcor, r1 = s.Rbot - s.Rcor;
    const double a = (d * d + r0 * r0 - r1 * r1) / (2 * d);  // from the top centre towards the bottom
    cornerX = std::sqrt(r0 * r0 - a * a);
    cornerY = topY + a;
    upperY = topY + (cornerY - topY) * s.Rtop / r0;
    lowerY = botY + (cornerY - botY) * s.Rbot / r1;
  }
  double HalfWidth(double y) const {
    const auto arc = [](double radius, double dy) { return std::sqrt(std::max(0.0, radius * radius - dy * dy)); };
    if (y <= lowerY) return arc(shape.Rbot, y - shape.Rbot);
    if (y <= upperY) return cornerX + arc(shape.Rcor, y - cornerY);
    return arc(shape.Rtop, y - (shape.Height - shape.Rtop));
  }
  TPipeShape shape;
  double cornerX, cornerY, upperY, lowerY;
};

TEST(PipeUtils, PipeArchAreaAgreesWithIntegratedOutline) {
  const TPipeShape shape = SolvedPipeArch();
  const TPipeArchOutline outline(shape);
  // Simpson's rule over 20,000 strips of the outline's width.
  const int strips = 20000;
  const double h = shape.Height / strips;
  double sum = 0;
  for (int i = 0; i <= strips; ++i) {
    const double weight = (i == 0 || i == strips) ? 1 : (i % 2 ? 4 : 2);
    sum += weight * 2 * outline.HalfWidth(i * h);
  }
  const double integrated = sum * h / 3;
  const TSectionData full = FullSectionProps(shape);
  EXPECT_NEAR(full.Area, integrated, 0.001 * integrated) << "the corner radius is solved to 1e-4 ft";
  EXPECT_EQ(full.TopWidth, 0.0);
  EXPECT_EQ(full.MaxWidth, 5.0);
  // Part full too: at the corner centre the width is the full span.
  TShapeCache cache;
  const TSectionData atCorner = ShapeSectionProps(shape, cache, outline.cornerY);
  EXPECT_NEAR(atCorner.TopWidth, 5.0, 0.002);
  EXPECT_NEAR(cache.Yc, outline.cornerY, 0.002);
}

TEST(PipeUtils, PipeArchSectionsRiseSmoothly) {
  const TPipeShape shape = SolvedPipeArch();
  TShapeCache cache;
  TSectionData previous;
  const int steps = 360;
  for (int i = 1; i <= steps; ++i) {
    const double y = shape.Height * i / steps;
    SCOPED_TRACE(y);
    const TSectionData s = ShapeSectionProps(shape, cache, y);
    ASSERT_TRUE(IsFinite(s));
    EXPECT_GT(s.Area, previous.Area);
    EXPECT_GE(s.WetPerim, previous.WetPerim - 1e-9);
    // No step in area at the tangent levels: the area grows by about top width x step.
    EXPECT_NEAR(s.Area - previous.Area, (s.TopWidth + previous.TopWidth) / 2 * shape.Height / steps, 0.002);
    previous = s;
  }
  EXPECT_NEAR(previous.Area, cache.Full.Area, 1e-12);
}

TEST(PipeUtils, EllipticalIsAPipeArchWithEqualRadii) {
  TPipeShape shape = Sized(TPipeShapeType::None, 4, 3, 2.3, 2.3);
  shape.Rcor = SolveCornerRadius(shape);
  EXPECT_EQ(InferPipeShape(shape), TPipeShapeType::Elliptical);
  shape.Shape = TPipeShapeType::Elliptical;
  TShapeCache cache;
  const TSectionData half = ShapeSectionProps(shape, cache, 1.5);
  EXPECT_NEAR(cache.Yc, 1.5, 1e-3) << "symmetric: the corner centres sit at mid-height";
  EXPECT_NEAR(half.TopWidth, 4, 2e-3);
  EXPECT_NEAR(half.Area, FullSectionProps(shape).Area / 2, 1e-3);
}

// Radii that cannot form a three-radius section raise a geometry error naming the fault, at every
// depth, instead of returning NaN sections.
TEST(PipeUtils, InconsistentThreeRadiusGeometryRaises) {
  struct Case {
    const char* name;
    TPipeShape shape;
    std::string expected;
  };
  const Case cases[] = {
      {"bottom radius below half the width", Sized(TPipeShapeType::PipeArch, 5, 3.6, 2.6, 2, 0.8),
       "Invalid pipe arch geometry: bottom radius 2 is less than half the width 2.5"},
      {"corner radius at the top radius", Sized(TPipeShapeType::PipeArch, 5, 3.6, 2.6, 7, 2.6),
       "Invalid pipe arch geometry: corner radius 2.6 is not less than half the width 2.5"},
      {"corner radius above the top radius", Sized(TPipeShapeType::PipeArch, 8, 3.6, 2.6, 7, 3),
       "Invalid pipe arch geometry: corner radius 3 is not less than the top radius 2.6"},
      {"no corner radius", Sized(TPipeShapeType::PipeArch, 5, 3.6, 2.6, 7, 0),
       "Invalid pipe arch geometry: corner radius 0 is not positive"},
      {"top radius below half the width", Sized(TPipeShapeType::PipeArch, 5, 3.6, 2, 7, 0.8),
       "Invalid pipe arch geometry: top radius 2 is less than half the width 2.5"},
      {"elliptical radii below half the width", Sized(TPipeShapeType::Elliptical, 5, 3, 2, 2, 0.8),
       "Invalid elliptical geometry: bottom radius 2 is less than half the width 2.5"},
      {"corner too small to reach the top arc", Sized(TPipeShapeType::PipeArch, 5, 3.6, 2.6, 7, 0.05),
       "Invalid pipe arch geometry: corner radius 0.05 is too small to join the top and bottom arcs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (double depth : {0.1, 1.8, 3.6}) {
      TShapeCache cache;
      EXPECT_EQ(MessageOf([&] { ShapeSectionProps(c.shape, cache, depth); }), c.expected);
      EXPECT_FALSE(cache.Built);
    }
    EXPECT_EQ(MessageOf([&] { FullSectionProps(c.shape); }), c.expected);
  }
}

// ---- corner radius ----

TEST(PipeUtils, CornerRadiusReproducesTheWidth) {
  struct Case {
    const char* name;
    TPipeShape shape;
  };
  const Case cases[] = {
      {"pipe arch 5 x 3.6", Sized(TPipeShapeType::PipeArch, 5, 3.6, 2.6, 7)},
      {"pipe arch 71 x 47 in", Sized(TPipeShapeType::PipeArch, 71.0 / 12, 47.0 / 12, 36.0 / 12, 100.0 / 12)},
      {"elliptical 4 x 3", Sized(TPipeShapeType::Elliptical, 4, 3, 2.3, 2.3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPipeShape shape = c.shape;
    shape.Rcor = SolveCornerRadius(shape);
    const TPipeArchOutline outline(shape);
    // 14 halvings of 0.499 Height leave the radius within 1.1e-4 Height; the width moves by a
    // few times that.
    EXPECT_NEAR(2 * (outline.cornerX + shape.Rcor), shape.Width, 1e-3 * shape.Height);
    // The span crosses the width within 0.499 Height / 2^15 of the result.
    const double bracket = 0.499 * shape.Height / 32768;
    const auto spanAt = [&](double r) {
      TPipeShape trial = shape;
      trial.Rcor = r;
      return 2 * (TPipeArchOutline(trial).cornerX + r) - shape.Width;
    };
    EXPECT_LE(spanAt(shape.Rcor - bracket) * spanAt(shape.Rcor + bracket), 0.0);
  }
}

TEST(PipeUtils, CornerRadiusFailures) {
  // A width the radii cannot reach: same residual sign at both ends.
  const TPipeShape tooWide = Sized(TPipeShapeType::PipeArch, 9, 3.6, 2.6, 7);
  EXPECT_THROW(SolveCornerRadius(tooWide), EInvalidShapeArgument);
  EXPECT_EQ(MessageOf([&] { SolveCornerRadius(tooWide); }), "No Corner Solution");
  // Arc centres that coincide or cross (top and bottom radii not above the height).
  const TPipeShape flat = Sized(TPipeShapeType::PipeArch, 5, 3.6, 1, 2);
  EXPECT_THROW(SolveCornerRadius(flat), EInvalidShapeArgument);
  EXPECT_EQ(MessageOf([&] { SolveCornerRadius(flat); }), "Invalid Geometry");
}

// ---- file keys ----

TEST(PipeUtils, KeysRoundTripThroughLines) {
  struct Case {
    const char* name;
    TPipeShape shape;
    bool writesShapeKey;
  };
  TPipeShape roundWithFill = Round(2);
  roundWithFill.Fill = 0.25;
  const Case cases[] = {
      {"round", Round(1.5), false},
      {"round with fill", roundWithFill, false},
      {"box", Sized(TPipeShapeType::Box, 3, 2), false},
      {"arch", Sized(TPipeShapeType::Arch, 3, 2, 1.6), true},
      {"pipe arch", SolvedPipeArch(), false},
      {"elliptical", Sized(TPipeShapeType::Elliptical, 4, 3, 2.3, 2.3, 0.7), false},
      {"ellipse", Sized(TPipeShapeType::Ellipse, 4, 3), true},
      {"ellipse with fill", Sized(TPipeShapeType::Ellipse, 4, 3, 0, 0, 0, 1.0 / 3), true},
      // A box that kept a top radius from an earlier shape would read back as an arch.
      {"box with a stale top radius", Sized(TPipeShapeType::Box, 3, 2, 1.6), true},
  };
  const TIdentityFileValues identity;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStringList lines;
    WritePipeShape(lines, c.shape, identity);
    EXPECT_EQ(!lines.empty() && lines[0].rfind("Shape=", 0) == 0, c.writesShapeKey);
    const TStringList written = lines;
    TPipeShape read;
    EXPECT_TRUE(ReadPipeShape(lines, read, identity));
    EXPECT_TRUE(lines.empty()) << "every key is taken";
    // Files carry 15 significant digits: the values come back to that precision, and writing
    // them again gives the same lines.
    EXPECT_EQ(read.Shape, c.shape.Shape);
    const double fields[][2] = {{read.Diam, c.shape.Diam},     {read.Width, c.shape.Width},
                                {read.Height, c.shape.Height}, {read.Fill, c.shape.Fill},
                                {read.Rtop, c.shape.Rtop},     {read.Rbot, c.shape.Rbot},
                                {read.Rcor, c.shape.Rcor}};
    for (const auto& field : fields) EXPECT_NEAR(field[0], field[1], 1e-14 * std::abs(field[1]));
    WritePipeShape(lines, read, identity);
    EXPECT_EQ(lines, written);
  }
}

TEST(PipeUtils, KeyTexts) {
  const TIdentityFileValues identity;
  TStringList lines;
  WritePipeShape(lines, Sized(TPipeShapeType::Arch, 3, 2, 1.5, 0, 0, 0.25), identity);
  EXPECT_EQ(lines, (TStringList{"Shape=Arch", "Width=3", "Height=2", "Fill=0.25", "Rtop=1.5"}));
  lines.clear();
  // A round pipe that kept radii from a table row: the reader takes none beside a diameter, so
  // none is written (the file would not open again).
  TPipeShape roundWithRadii = Round(1.5);
  roundWithRadii.Rbot = 0.125;
  roundWithRadii.Rcor = 0.1;
  roundWithRadii.Width = 2;
  WritePipeShape(lines, roundWithRadii, identity);
  EXPECT_EQ(lines, (TStringList{"Diam=1.5"}));
  lines.clear();
  WritePipeShape(lines, TPipeShape{}, identity);
  EXPECT_EQ(lines, (TStringList{"Shape=None"}));
  TPipeShape read;
  EXPECT_FALSE(ReadPipeShape(lines, read, identity));
  EXPECT_EQ(read, TPipeShape{});
}

TEST(PipeUtils, ReadingKeys) {
  const TIdentityFileValues identity;
  TPipeShape shape;
  // A diameter leaves the other dimensions unread (they stay for the caller's end check).
  TStringList lines{"diam=2", "Width=3", "[NEXT]"};
  EXPECT_TRUE(ReadPipeShape(lines, shape, identity));
  EXPECT_EQ(shape.Diam, 2);
  EXPECT_EQ(shape.Width, 0);
  EXPECT_EQ(lines, (TStringList{"Width=3", "[NEXT]"}));
  // Fractions and products; the shape inferred.
  lines = {"Width=7/2", "Height=1.5*2", "Rtop=2"};
  EXPECT_TRUE(ReadPipeShape(lines, shape, identity));
  EXPECT_EQ(shape.Width, 3.5);
  EXPECT_EQ(shape.Height, 3);
  EXPECT_EQ(shape.Shape, TPipeShapeType::Arch);
  // An explicit word in any case.
  lines = {"SHAPE=ellipse", "Width=4", "Height=2"};
  EXPECT_TRUE(ReadPipeShape(lines, shape, identity));
  EXPECT_EQ(shape.Shape, TPipeShapeType::Ellipse);
  // Definition files with their own units divide every dimension.
  lines = {"Diam=24", "Fill=6"};
  EXPECT_TRUE(ReadPipeShapeScaled(lines, shape, 12));
  EXPECT_EQ(shape.Diam, 2);
  EXPECT_EQ(shape.Fill, 0.5);
  lines = {"Shape=Oval", "Diam=2"};
  EXPECT_EQ(MessageOf([&] { ReadPipeShape(lines, shape, identity); }), "Unknown pipe shape: Oval");
  lines = {"Diam=two"};
  EXPECT_THROW(ReadPipeShape(lines, shape, identity), Exception);
}

// A project in Metric calculation units writing English files.
class TFeetFiles : public TFileValueConverter {
public:
  double ReadFactor(TUnitType unitType) const override {
    return unitType == TUnitType::Length ? 1 / 0.3048 : 1;
  }
  std::string Format(TUnitType unitType, double value) const override {
    return FloatToStrG(value * ReadFactor(unitType));
  }
};

TEST(PipeUtils, KeysConvertLengthsAtTheFileBoundary) {
  TCommaLocale comma;  // file numbers never follow the locale
  const TFeetFiles feet;
  TPipeShape shape = Round(0.6096);  // 2 ft in metres
  shape.Fill = 0.1524;
  TStringList lines;
  WritePipeShape(lines, shape, feet);
  EXPECT_EQ(lines, (TStringList{"Diam=2", "Fill=0.5"}));
  TPipeShape read;
  EXPECT_TRUE(ReadPipeShape(lines, read, feet));
  EXPECT_NEAR(read.Diam, 0.6096, 1e-15);
  EXPECT_NEAR(read.Fill, 0.1524, 1e-15);
}

TEST(PipeUtils, KeysInAProjectsFileUnits) {
  TProject project;
  project.CalcSystem = TUnitsSystem::English;
  project.FileUnits = TUnitsSystem::Metric;
  project.ReadingUnits = TUnitsSystem::Metric;
  TStringList lines;
  WritePipeShape(lines, Round(2), project);
  EXPECT_EQ(lines, (TStringList{"Diam=0.6096"}));
  TPipeShape read;
  EXPECT_TRUE(ReadPipeShape(lines, read, project));
  EXPECT_NEAR(read.Diam, 2, 1e-14);
}

// ---- texts ----

TEST(PipeUtils, ShapeTexts) {
  const TLengthFormatter inches = [](double feet) { return FloatToStrG(feet * 12) + " in"; };
  struct Case {
    const char* name;
    TPipeShape shape;
    bool marks;
    const char *size, *shapeName, *fill;
  };
  TPipeShape filled = Round(2);
  filled.Fill = 0.5;
  const Case cases[] = {
      {"round", Round(2), true, "24 in", "  Round", ""},
      {"round with fill", filled, false, "24 in", "  Round", "  w/ 6 in inside fill"},
      {"box marked", Sized(TPipeShapeType::Box, 3, 2), true, "36 in W x 24 in H", "  Box", ""},
      {"box plain", Sized(TPipeShapeType::Box, 3, 2), false, "36 in x 24 in", "  Box", ""},
      {"arch", Sized(TPipeShapeType::Arch, 3, 2, 1.5), false, "36 in x 24 in, R=18 in", "  Arch", ""},
      {"pipe arch", Sized(TPipeShapeType::PipeArch, 3, 2, 1.5, 6, 0.5), false, "36 in x 24 in, R=18 in/72 in",
       "  Pipe Arch", ""},
      {"elliptical", Sized(TPipeShapeType::Elliptical, 3, 2, 1.5, 1.5, 0.5), true,
       "36 in W x 24 in H, R=18 in", "  Elliptical", ""},
      {"ellipse", Sized(TPipeShapeType::Ellipse, 3, 2), false, "36 in x 24 in", "  Ellipse", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TPipeShapeText texts = PipeShapeText(c.shape, inches, c.marks);
    EXPECT_EQ(texts.Size, c.size);
    EXPECT_EQ(texts.ShapeName, c.shapeName);
    EXPECT_EQ(texts.FillText, c.fill);
  }
}

}  // namespace
