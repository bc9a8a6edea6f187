// Outlines of drawing entities: arcs become chords within the one tolerance, mirrored entities
// land in world coordinates, and areas agree with the formulas.
#include "exchange/DxfGeometry.h"
#include "exchange/DxfPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

const TDxfDrawing Empty = TDxfDrawing::Parse("  0\nEOF\n", "empty");
// The chord tolerance of a drawing in feet: 0.005 ft.
constexpr double Chord = 0.005;
const TDxfReading Feet{Chord};

std::unique_ptr<TDxfRecord> Polyline(std::vector<std::array<double, 3>> vertices, bool mirrored) {
  std::vector<TDxfPair> pairs{{0, "LWPOLYLINE"}, {8, "A"}, {70, "1"}};
  for (auto [x, y, bulge] : vertices) {
    pairs.insert(pairs.end(), {{10, DxfNumber(x)}, {20, DxfNumber(y)}});
    if (bulge != 0) pairs.push_back({42, DxfNumber(bulge)});
  }
  if (mirrored) pairs.insert(pairs.end(), {{210, "0"}, {220, "0"}, {230, "-1"}});
  return NewDxfRecord("ENTITIES", std::move(pairs));
}

double OutlineArea(const TDxfRecord& entity, TDxfRing* ring = nullptr) {
  TDxfRing points;
  bool closed = false;
  EXPECT_TRUE(DxfOutline(Empty, entity, Feet, points, closed));
  EXPECT_TRUE(closed);
  if (ring) *ring = points;
  return DxfRingArea(points);
}

TEST(DxfGeometry, ArcsAreChordsWithinTheTolerance) {
  const double pi = std::numbers::pi;
  // A chord set inside a circle of radius r misses at most its perimeter times the tolerance.
  struct TCase {
    const char* Name;
    std::unique_ptr<TDxfRecord> Entity;
    double Expected;    // square units, by formula
    double Perimeter;   // of the curved part
  };
  TCase cases[] = {
      {"circle r 10", NewDxfRecord("ENTITIES", {{0, "CIRCLE"}, {10, "5"}, {20, "5"}, {40, "10"}}),
       pi * 100, 2 * pi * 10},
      {"half disc r 5 on a 10 ft chord", Polyline({{0, 0, 1}, {10, 0, 0}}, false), pi * 25 / 2, pi * 5},
      {"square 100 ft", Polyline({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}}, false), 10000, 0},
  };
  for (TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const double area = OutlineArea(*c.Entity);
    EXPECT_NEAR(area, c.Expected, c.Perimeter * Chord + 1e-9);
    EXPECT_LE(std::abs(area), std::abs(c.Expected) + 1e-9);  // chords cut inside the arc
    EXPECT_NEAR(DxfExactArea(Empty, *c.Entity), c.Expected, 1e-9);  // the arcs' own ground
  }
}

TEST(DxfGeometry, AMirroredPolylineLandsInWorldCoordinates) {
  // Drawn in a view looking from below: its own x runs west.
  TDxfRing ring;
  const double area = OutlineArea(*Polyline({{-40, 40, 0}, {-60, 40, 0}, {-60, 60, 0}, {-40, 60, 0}}, true), &ring);
  EXPECT_EQ(ring[0].X, 40.0);
  EXPECT_EQ(ring[1].X, 60.0);
  EXPECT_EQ(ring[2].Y, 60.0);
  EXPECT_EQ(area, 400.0);  // counter-clockwise in the world
  // Arcs are turned in the entity's own plane: counter-clockwise from (0, 0) to (-10, 0) runs
  // above the chord there, and so in the world, where the mirror makes it run clockwise.
  EXPECT_LT(OutlineArea(*Polyline({{0, 0, 1}, {-10, 0, 0}}, true), &ring), 0);
  for (const TDxfPoint& p : ring) EXPECT_GE(p.Y, -1e-9);
}

TEST(DxfGeometry, TheChordBoundHoldsForLargeRadii) {
  // The gap between an arc and a chord is the radius less the centre's distance to the chord's
  // middle; a whole circle and a half disc on its diameter, up to the documented radius.
  for (double radius : {10.0, 1030.0, 1100.0, 2000.0, 1e5, 4.0e6}) {
    SCOPED_TRACE(radius);
    const auto circle = NewDxfRecord("ENTITIES", {{0, "CIRCLE"}, {10, "0"}, {20, "0"},
                                                  {40, DxfNumber(radius)}});
    const auto half = Polyline({{-radius, 0, 1}, {radius, 0, 0}}, false);
    for (const TDxfRecord* entity : {circle.get(), half.get()}) {
      TDxfRing ring;
      bool closed = false;
      ASSERT_TRUE(DxfOutline(Empty, *entity, Feet, ring, closed));
      // The half disc's last side is its diameter, no chord of the arc.
      const std::size_t chords = entity->Type() == "CIRCLE" ? ring.size() : ring.size() - 1;
      double largestGap = 0;
      for (std::size_t i = 0; i < chords; ++i) {
        const TDxfPoint a = ring[i], b = ring[(i + 1) % ring.size()];
        largestGap = std::max(largestGap, radius - std::hypot((a.X + b.X) / 2, (a.Y + b.Y) / 2));
      }
      // Rounding of the points at this radius is far below the tolerance.
      EXPECT_LE(largestGap, Chord + radius * 1e-12) << entity->Type();
      EXPECT_GT(largestGap, Chord / 4) << entity->Type();  // no more chords than needed
    }
  }
}

TEST(DxfGeometry, OverlayAreasAndPointsInside) {
  TDxfGeometry geometry({6000000, 2000000});
  const auto square = geometry.Polygon({{{6000000, 2000000}, {6000100, 2000000}, {6000100, 2000100}, {6000000, 2000100}}, {}});
  const auto pavement = geometry.Polygon({{{6000040, 2000040}, {6000060, 2000040}, {6000060, 2000060}, {6000040, 2000060}}, {}});
  const auto grass = geometry.Difference(square, pavement);
  EXPECT_NEAR(geometry.Area(grass), 9600, 1e-9);
  const auto pieces = geometry.Areas(grass);
  ASSERT_EQ(pieces.size(), 1u);
  ASSERT_EQ(pieces[0].Holes.size(), 1u);
  EXPECT_NEAR(std::abs(DxfRingArea(pieces[0].Holes[0])), 400, 1e-9);
  const TDxfPoint inside = geometry.PointOnSurface(grass);
  EXPECT_TRUE(geometry.Contains(grass, inside));
  EXPECT_FALSE(geometry.Contains(grass, {6000050, 2000050}));
  EXPECT_EQ(geometry.Fault({{{0, 0}, {10, 10}, {10, 0}, {0, 10}}, {}}), "crossing itself");
  // Slivers thinner than the threshold drop out of the pieces.
  const auto sliver = geometry.Polygon({{{6000000, 2000000}, {6000100, 2000000}, {6000100, 2000000.0000005}, {6000000, 2000000.0000005}}, {}});
  EXPECT_TRUE(geometry.Areas(sliver).empty());
}

// The cut's shortcuts: a piece wholly in a boundary (edges shared or not) is covered by it; a
// boundary inside a piece touching none of its edges is the piece's new hole, the same ground as
// the overlay's difference; one that touches an edge or a hole takes the overlay.
TEST(DxfGeometry, CoveringAndHolesWithoutAnOverlay) {
  TDxfGeometry geometry({6000000, 2000000});
  auto square = [&](double x, double y, double side, std::vector<TDxfRing> holes = {}) {
    return geometry.Polygon({{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}, std::move(holes)});
  };
  const TDxfRing pondHole{{6000010, 2000010}, {6000020, 2000010}, {6000020, 2000020}, {6000010, 2000020}};
  const auto lot = square(6000000, 2000000, 100, {pondHole});
  struct TCase {
    const char* Name;
    TDxfGeometry::TShapePtr Boundary;
    bool CoversLot, InsideLot, MeetsLot;
  };
  const TCase cases[] = {
      {"the lot's own outline", square(6000000, 2000000, 100), true, false, true},
      {"a strip holding the lot", square(6000000, 2000000, 200), true, false, true},
      {"an island apart from the pond", square(6000040, 2000040, 20), false, true, true},
      {"an island on the lot's edge", square(6000000, 2000040, 20), false, false, true},
      {"an island around the pond", square(6000005, 2000005, 20), false, false, true},
      {"an island beside the pond, touching it", square(6000020, 2000010, 10), false, false, true},
      {"an island in the pond", square(6000012, 2000012, 5), false, false, false},
      {"the neighbour sharing an edge", square(6000100, 2000000, 100), false, false, false},
      {"the neighbour at a corner", square(6000100, 2000100, 100), false, false, false},
      {"a lot drawn over half of it", square(6000050, 2000050, 100), false, false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The second time after both shapes let go of their preparations, as the cut lets a
    // boundary's go once the boundaries near it have been cut.
    for (int pass = 0; pass < 2; ++pass) {
      EXPECT_EQ(geometry.InteriorsMeet(c.Boundary, lot), c.MeetsLot);
      EXPECT_EQ(geometry.Covers(c.Boundary, lot), c.CoversLot);
      EXPECT_EQ(geometry.ContainsProperly(lot, c.Boundary), c.InsideLot);
      geometry.Unprepare(c.Boundary);
      geometry.Unprepare(lot);
    }
    if (!c.InsideLot) continue;
    const auto holed = geometry.WithHole(lot, c.Boundary);
    ASSERT_TRUE(holed);
    EXPECT_TRUE(geometry.IsEmpty(geometry.Difference(holed, geometry.Difference(lot, c.Boundary))));
    EXPECT_NEAR(geometry.Area(holed), 10000 - 100 - 400, 1e-6);
    const auto pieces = geometry.Areas(holed);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].Holes.size(), 2u);
  }
  EXPECT_FALSE(geometry.Covers(square(0, 0, 10), geometry.Empty()));
}

// The union of many shapes unites those that meet and takes those apart as they stand: the
// ground is the same either way.
TEST(DxfGeometry, AUnionOfShapesApartAndMeeting) {
  TDxfGeometry geometry({6000000, 2000000});
  auto square = [&](double x, double y, double side) {
    return geometry.Polygon({{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}, {}});
  };
  const auto all = geometry.UnionAll({square(6000000, 2000000, 10), square(6000010, 2000000, 10),
                                      square(6000005, 2000005, 10), square(6000100, 2000100, 10),
                                      geometry.Empty(), square(6000200, 2000000, 10)});
  // The three that meet: 200 + 100 - 2 x 25 of overlap counted twice.
  EXPECT_NEAR(geometry.Area(all), 250 + 100 + 100, 1e-9);
  EXPECT_EQ(geometry.Areas(all).size(), 3u);
  EXPECT_TRUE(geometry.IsEmpty(geometry.UnionAll({})));
  EXPECT_NEAR(geometry.Area(geometry.UnionAll({square(6000100, 2000100, 10)})), 100, 1e-9);
}

}  // namespace

namespace {

// The index finds every box that meets the one asked about, touching ones included (neighbouring
// lots share their edges), in the order the boxes were added, and nothing apart from it.
TEST(DxfGeometry, TheBoxIndexFindsTheBoxesThatMeet) {
  TDxfBoxIndex index;
  for (int row = 0; row < 30; ++row)
    for (int column = 0; column < 30; ++column)
      index.Add({column * 100.0, row * 100.0, column * 100.0 + 100, row * 100.0 + 100});
  index.Add({250, 250, 250, 250});  // a text's point, added last
  struct TCase {
    const char* Name;
    TDxfBox Asked;
    std::vector<std::size_t> Expected;
  };
  const TCase cases[] = {
      {"inside one lot", {10, 10, 20, 20}, {0}},
      {"a lot and its eight neighbours", {100, 100, 200, 200}, {0, 1, 2, 30, 31, 32, 60, 61, 62}},
      {"the point", {249, 249, 251, 251}, {62, 900}},
      {"apart from every lot", {-50, -50, -1e-6, 3000}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(index.Meeting(c.Asked), c.Expected);
  }
  EXPECT_TRUE(TDxfBoxIndex().Meeting({0, 0, 1, 1}).empty());
}

// Boxes of every size, overlapping, nested, touching and apart, in a count that takes several
// levels of the tree: each question finds exactly the boxes a walk of them all finds.
TEST(DxfGeometry, TheBoxIndexFindsWhatAWalkOfEveryBoxFinds) {
  std::vector<TDxfBox> boxes;
  unsigned seed = 12345;
  auto next = [&seed](double range) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<double>((seed >> 8) % 10000) / 10000 * range;
  };
  for (int i = 0; i < 5000; ++i) {
    const double x = std::round(next(1000)), y = std::round(next(1000));
    const double size = i % 100 == 0 ? 400 : std::round(next(i % 3 == 0 ? 0 : 20));  // some points
    boxes.push_back({x, y, x + size, y + size});
  }
  TDxfBoxIndex index;
  for (const TDxfBox& box : boxes) index.Add(box);
  for (int q = 0; q < 300; ++q) {
    const double x = std::round(next(1100)) - 50, y = std::round(next(1100)) - 50, size = std::round(next(60));
    const TDxfBox asked{x, y, x + size, y + size};
    std::vector<std::size_t> expected;
    for (std::size_t i = 0; i < boxes.size(); ++i)
      if (boxes[i].MinX <= asked.MaxX && asked.MinX <= boxes[i].MaxX && boxes[i].MinY <= asked.MaxY &&
          asked.MinY <= boxes[i].MaxY)
        expected.push_back(i);
    ASSERT_EQ(index.Meeting(asked), expected) << "asked " << x << " " << y << " " << size;
  }
  EXPECT_EQ(index.Box(7).MinX, boxes[7].MinX);
}

}  // namespace

namespace {

// Angles a drawing writes many turns apart (an ellipse's end parameter, an arc's end angle, a
// hatch's arc edge) are read in one step, not a turn at a time.
TEST(DxfGeometry, AnglesManyTurnsApartAreReadAtOnce) {
  TDxfRing points;
  bool closed = false;
  const auto ellipse = NewDxfRecord("ENTITIES", {{0, "ELLIPSE"}, {8, "A"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "0"},
                                                 {40, "0.5"}, {41, "0"}, {42, "-1e20"}});
  EXPECT_TRUE(DxfOutline(Empty, *ellipse, Feet, points, closed));
  EXPECT_GE(points.size(), 2u);

  const auto arc = NewDxfRecord("ENTITIES", {{0, "ARC"}, {8, "A"}, {10, "0"}, {20, "0"}, {40, "10"}, {50, "0"}, {51, "-1e20"}});
  std::vector<TDxfChain> chains;
  std::vector<TDxfLoose> loose;
  DxfChains({TDxfPlaced{arc.get()}}, Chord, chains, loose);
  EXPECT_EQ(chains.size() + loose.size(), 1u);

  const auto hatch = NewDxfRecord("ENTITIES", {{0, "HATCH"}, {8, "A"}, {2, "SOLID"}, {70, "1"}, {71, "0"}, {91, "1"},
                                               {92, "1"}, {93, "1"}, {72, "2"}, {10, "0"}, {20, "0"}, {40, "10"},
                                               {50, "0"}, {51, "1e20"}, {73, "1"}, {97, "0"}, {75, "0"}, {76, "1"}});
  std::vector<TDxfArea> areas;
  std::string why;
  EXPECT_TRUE(DxfHatchAreas(*hatch, Feet, areas, why) || !why.empty());
}

// Each point of a spline costs the square of its degree: one of a degree no drawing program
// writes is refused before any is drawn.
TEST(DxfGeometry, ASplineOfAnOutlandishDegreeIsRefusedAtOnce) {
  const int degree = 100000;
  std::vector<TDxfPoint> control;
  for (int k = 0; k <= degree; ++k) control.push_back({static_cast<double>(k), k % 2 == 0 ? 0.0 : 100.0});
  std::vector<double> knots(static_cast<std::size_t>(degree) + 1, 0.0);
  knots.resize(2 * static_cast<std::size_t>(degree) + 2, 1.0);
  TDxfRing points;
  std::string why;
  EXPECT_FALSE(DxfSplineChords(degree, knots, control, {}, Chord, points, why));
  EXPECT_EQ(why, "a spline of degree 100000, above the 25 a curve is drawn to");
}

// Lines drawn far beyond any whole number of tolerances: each end is its own node, found without
// a walk of every other end, and each line is loose.
TEST(DxfGeometry, LinesFarOutAreEachLooseWithoutAWalkOfTheOthers) {
  std::vector<std::unique_ptr<TDxfRecord>> lines;
  std::vector<TDxfPlaced> pieces;
  for (int k = 0; k < 2000; ++k) {
    const double x = 1e20 + 1e6 * k;
    lines.push_back(NewDxfRecord("ENTITIES", {{0, "LINE"}, {8, "A"}, {10, DxfNumber(x)}, {20, "1e20"},
                                              {11, DxfNumber(x + 1e5)}, {21, "1e20"}}));
    pieces.push_back({lines.back().get()});
  }
  std::vector<TDxfChain> chains;
  std::vector<TDxfLoose> loose;
  DxfChains(pieces, Chord, chains, loose);
  EXPECT_TRUE(chains.empty());
  EXPECT_EQ(loose.size(), pieces.size());
}

// A hatch's polyline path with bulges is drawn as a polyline of those vertices is.
TEST(DxfGeometry, AHatchPathWithBulgesIsDrawnAsItsPolylineIs) {
  const auto hatch = NewDxfRecord("ENTITIES", {{0, "HATCH"}, {8, "A"}, {2, "SOLID"}, {70, "1"}, {71, "0"}, {91, "1"},
                                               {92, "3"}, {72, "1"}, {73, "1"}, {93, "3"}, {10, "0"}, {20, "0"},
                                               {42, "0.5"}, {10, "10"}, {20, "0"}, {42, "0"}, {10, "10"}, {20, "10"},
                                               {42, "-0.25"}, {97, "0"}, {75, "0"}, {76, "1"}});
  std::vector<TDxfArea> areas;
  std::string why;
  ASSERT_TRUE(DxfHatchAreas(*hatch, Feet, areas, why)) << why;
  ASSERT_EQ(areas.size(), 1u);
  TDxfRing ring;
  OutlineArea(*Polyline({{0, 0, 0.5}, {10, 0, 0}, {10, 10, -0.25}}, false), &ring);
  ASSERT_EQ(areas[0].Outer.size(), ring.size());
  for (std::size_t k = 0; k < ring.size(); ++k) {
    EXPECT_EQ(areas[0].Outer[k].X, ring[k].X) << k;
    EXPECT_EQ(areas[0].Outer[k].Y, ring[k].Y) << k;
  }
}

// Counts of paths, vertices, knots and control points that the hatch's groups do not bear out ask
// for no memory: the hatch is refused where its groups run out.
TEST(DxfGeometry, AHatchCountingMoreThanItHoldsIsRefused) {
  const std::vector<TDxfPair> head{{0, "HATCH"}, {8, "A"}, {2, "SOLID"}, {70, "1"}, {71, "0"}};
  const std::vector<std::vector<TDxfPair>> bodies{
      {{91, "2000000000"}, {92, "2"}, {72, "0"}, {73, "1"}, {93, "3"}, {10, "0"}, {20, "0"}, {10, "1"}, {20, "0"}, {10, "0"}, {20, "1"}},
      {{91, "1"}, {92, "2"}, {72, "0"}, {73, "1"}, {93, "16777215"}, {10, "0"}, {20, "0"}},
      {{91, "1"}, {92, "1"}, {93, "1"}, {72, "4"}, {94, "3"}, {73, "0"}, {74, "0"}, {95, "1048576"}, {96, "1048576"}, {40, "0"}},
  };
  for (const auto& body : bodies) {
    std::vector<TDxfPair> pairs = head;
    pairs.insert(pairs.end(), body.begin(), body.end());
    const auto hatch = NewDxfRecord("ENTITIES", pairs);
    std::vector<TDxfArea> areas;
    std::string why;
    EXPECT_FALSE(DxfHatchAreas(*hatch, Feet, areas, why));
    EXPECT_NE(why.find("cannot be read as a closed outline"), std::string::npos) << why;
  }
}

// Paths nested four deep, and an island apart: by odd parity the rings alternate ground and hole;
// by the outermost, only the outer ring is ground, its first hole cut.
TEST(DxfGeometry, AHatchsNestedPathsTakeGroundByItsStyle) {
  std::vector<TDxfPair> pairs{{0, "HATCH"}, {8, "A"}, {2, "SOLID"}, {70, "1"}, {71, "0"}, {91, "5"}};
  for (const auto& [low, high] : {std::pair{30.0, 70.0}, {0.0, 100.0}, {200.0, 210.0}, {20.0, 80.0}, {10.0, 90.0}}) {
    pairs.insert(pairs.end(), {{92, "2"}, {72, "0"}, {73, "1"}, {93, "4"}});
    for (const auto& [x, y] : {std::pair{low, low}, {high, low}, {high, high}, {low, high}})
      pairs.insert(pairs.end(), {{10, DxfNumber(x)}, {20, DxfNumber(y)}});
    pairs.push_back({97, "0"});
  }
  pairs.push_back({75, "0"});
  const std::size_t style = pairs.size() - 1;
  for (const auto& [code, expected] : {std::pair{"0", std::vector<double>{10000 - 6400, 3600 - 1600, 100}},
                                      {"1", std::vector<double>{10000 - 6400, 100}}}) {
    SCOPED_TRACE(code);
    pairs[style] = {75, code};
    std::vector<TDxfArea> areas;
    std::string why;
    ASSERT_TRUE(DxfHatchAreas(*NewDxfRecord("ENTITIES", pairs), Feet, areas, why)) << why;
    std::vector<double> ground;
    for (const TDxfArea& area : areas) {
      double size = std::abs(DxfRingArea(area.Outer));
      for (const TDxfRing& hole : area.Holes) size -= std::abs(DxfRingArea(hole));
      ground.push_back(size);
    }
    EXPECT_EQ(ground, expected);
  }
}

// Arc edges are drawn far finer than the groups that write them: a path of two hundred whole turns
// of radius 1e6 (a few kilobytes) would take six million points, and is refused instead.
TEST(DxfGeometry, AHatchWhosePathsTakeMillionsOfPointsIsRefused) {
  std::vector<TDxfPair> pairs{{0, "HATCH"}, {8, "A"}, {2, "SOLID"}, {70, "1"}, {71, "0"}, {91, "1"}, {92, "1"}, {93, "200"}};
  for (int k = 0; k < 200; ++k)
    pairs.insert(pairs.end(), {{72, "2"}, {10, "0"}, {20, "0"}, {40, "1e6"}, {50, "0"}, {51, "360"}, {73, "1"}});
  pairs.insert(pairs.end(), {{97, "0"}, {75, "0"}, {76, "1"}});
  std::vector<TDxfArea> areas;
  std::string why;
  EXPECT_FALSE(DxfHatchAreas(*NewDxfRecord("ENTITIES", pairs), Feet, areas, why));
  EXPECT_EQ(why, "a hatch whose boundary paths take more than 4194304 points to draw within 0.005 drawing units");
}

}  // namespace

namespace {

// A spline given by fit points alone is the cubic through them: it passes through each point;
// through points on a line it is that line; closed through 24 points of a circle of radius 50, or
// open through 7 points of a quarter of it with its end tangents, it strays from the circle by
// under 5/384 h^4 / r^3 (h its spans' chords, 13 ft), 0.004 ft, besides the chords' 0.005 ft.
TEST(DxfGeometry, AFitSplineIsTheCubicThroughItsPoints) {
  const double pi = std::numbers::pi;
  const auto arc = [&](int points, double sweep) {
    std::vector<TDxfPoint> fit;
    for (int k = 0; k < points; ++k) fit.push_back({50 * std::cos(sweep * k / (points - 1)), 50 * std::sin(sweep * k / (points - 1))});
    return fit;
  };
  const TDxfPoint up{0, 1}, left{-1, 0};
  struct TCase {
    const char* Name;
    std::vector<TDxfPoint> Fit;
    bool Closed;
    const TDxfPoint *Start, *End;
    double Radius;  // of the circle it keeps to; 0: along y = 0
  };
  std::vector<TDxfPoint> circle = arc(25, 2 * pi);
  circle.pop_back();  // the last point back on the first
  const TCase cases[] = {
      {"points on a line", {{0, 0}, {1, 0}, {3, 0}, {6, 0}}, false, nullptr, nullptr, 0},
      {"closed through a circle", circle, true, nullptr, nullptr, 50},
      {"open through a quarter circle with its end tangents", arc(7, pi / 2), false, &up, &left, 50},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDxfRing points;
    std::string why;
    ASSERT_TRUE(DxfFitSplineChords(c.Fit, c.Closed, c.Start, c.End, Chord, points, why)) << why;
    for (const TDxfPoint& p : points)
      if (c.Radius == 0)
        EXPECT_NEAR(p.Y, 0, 1e-12);
      else
        EXPECT_NEAR(std::hypot(p.X, p.Y), c.Radius, 0.004 + Chord);
    for (const TDxfPoint& fit : c.Fit)
      EXPECT_TRUE(std::any_of(points.begin(), points.end(), [&](const TDxfPoint& p) { return std::hypot(p.X - fit.X, p.Y - fit.Y) < 1e-9; }));
  }
}

}  // namespace
