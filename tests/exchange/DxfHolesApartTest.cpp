// A cut of a piece of many holes overlays it without the holes that lie apart from every other
// ring and puts them back: the result must be what GEOS's overlay of the whole piece gives, point
// for point and hole for hole in the same turn, whichever holes stand apart and whichever do not.
#include "exchange/DxfGeometry.h"

#define GEOS_USE_ONLY_R_API
#include <geos_c.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TDxfRing Square(double x, double y, double side, int start = 0, bool clockwise = false) {
  TDxfRing corners{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
  if (clockwise) corners = {{x, y}, {x, y + side}, {x + side, y + side}, {x + side, y}};
  TDxfRing ring;
  for (int k = 0; k < 4; ++k) ring.push_back(corners[static_cast<std::size_t>((k + start) % 4)]);
  return ring;
}

// A lawn of side 200 with a 10 by 10 grid of holes 10 wide at a pitch of 20, drawn from different
// corners and either way round: squares; every seventh a pentagon with a point on one of its
// sides, every eleventh an octagon, every thirteenth a square with a point every 2.5 along its
// sides.
TDxfArea Lawn(double x0 = 0, double y0 = 0) {
  TDxfArea lawn{Square(x0, y0, 200), {}};
  for (int i = 0; i < 100; ++i) {
    const double x = x0 + (i % 10) * 20 + 5, y = y0 + (i / 10) * 20 + 5;
    TDxfRing hole;
    if (i % 7 == 3) {
      hole = {{x, y}, {x + 5, y}, {x + 10, y}, {x + 10, y + 10}, {x, y + 10}};
    } else if (i % 11 == 5) {
      hole = {{x + 3, y},      {x + 7, y},      {x + 10, y + 3}, {x + 10, y + 7},
              {x + 7, y + 10}, {x + 3, y + 10}, {x, y + 7},      {x, y + 3}};
    } else if (i % 13 == 6) {
      for (int side = 0; side < 4; ++side)
        for (int step = 0; step < 4; ++step) {
          const double along = 2.5 * step;
          const TDxfPoint corners[] = {{x + along, y}, {x + 10, y + along}, {x + 10 - along, y + 10}, {x, y + 10 - along}};
          hole.push_back(corners[side]);
        }
    } else {
      hole = Square(x, y, 10, i % 4, i % 3 == 0);
    }
    if (i % 5 == 2 && i % 4 != 0) std::reverse(hole.begin(), hole.end());
    std::rotate(hole.begin(), hole.begin() + (i % static_cast<int>(hole.size())), hole.end());
    lawn.Holes.push_back(std::move(hole));
  }
  return lawn;
}

// GEOS's overlay of the whole, on the same grid, as polygons.
class TWholeOverlay {
public:
  TWholeOverlay() : Handle(GEOS_init_r()) {}
  ~TWholeOverlay() { GEOS_finish_r(Handle); }
  std::vector<TDxfArea> Run(const std::vector<TDxfArea>& a, const std::vector<TDxfArea>& b, bool intersection) {
    GEOSGeometry* first = Shape(a);
    GEOSGeometry* second = Shape(b);
    GEOSGeometry* result = intersection ? GEOSIntersectionPrec_r(Handle, first, second, 1e-7)
                                        : GEOSDifferencePrec_r(Handle, first, second, 1e-7);
    std::vector<TDxfArea> areas;
    for (int i = 0; result != nullptr && i < GEOSGetNumGeometries_r(Handle, result); ++i) {
      const GEOSGeometry* polygon = GEOSGetGeometryN_r(Handle, result, i);
      if (GEOSGeomTypeId_r(Handle, polygon) != GEOS_POLYGON || GEOSisEmpty_r(Handle, polygon)) continue;
      TDxfArea area{Ring(GEOSGetExteriorRing_r(Handle, polygon)), {}};
      for (int h = 0; h < GEOSGetNumInteriorRings_r(Handle, polygon); ++h)
        area.Holes.push_back(Ring(GEOSGetInteriorRingN_r(Handle, polygon, h)));
      areas.push_back(std::move(area));
    }
    for (GEOSGeometry* g : {first, second, result})
      if (g != nullptr) GEOSGeom_destroy_r(Handle, g);
    return areas;
  }

private:
  GEOSGeometry* MakeRing(const TDxfRing& ring) {
    std::vector<double> buffer;
    for (const TDxfPoint& p : ring) buffer.insert(buffer.end(), {p.X, p.Y});
    buffer.insert(buffer.end(), {ring[0].X, ring[0].Y});
    return GEOSGeom_createLinearRing_r(
        Handle, GEOSCoordSeq_copyFromBuffer_r(Handle, buffer.data(), static_cast<unsigned>(buffer.size() / 2), 0, 0));
  }
  GEOSGeometry* Shape(const std::vector<TDxfArea>& areas) {
    std::vector<GEOSGeometry*> polygons;
    for (const TDxfArea& area : areas) {
      std::vector<GEOSGeometry*> holes;
      for (const TDxfRing& hole : area.Holes) holes.push_back(MakeRing(hole));
      polygons.push_back(GEOSGeom_createPolygon_r(Handle, MakeRing(area.Outer), holes.data(),
                                                  static_cast<unsigned>(holes.size())));
    }
    if (polygons.size() == 1) return polygons[0];
    return GEOSGeom_createCollection_r(Handle, GEOS_MULTIPOLYGON, polygons.data(), static_cast<unsigned>(polygons.size()));
  }
  TDxfRing Ring(const GEOSGeometry* ring) {
    const GEOSCoordSequence* sequence = GEOSGeom_getCoordSeq_r(Handle, ring);
    unsigned size = 0;
    GEOSCoordSeq_getSize_r(Handle, sequence, &size);
    TDxfRing points;
    for (unsigned i = 0; i + 1 < size; ++i) {
      double x = 0, y = 0;
      GEOSCoordSeq_getXY_r(Handle, sequence, i, &x, &y);
      points.push_back({x, y});
    }
    return points;
  }
  GEOSContextHandle_t Handle;
};

std::string Text(const TDxfRing& ring) {
  std::string text;
  for (const TDxfPoint& p : ring) text += "(" + std::to_string(p.X) + " " + std::to_string(p.Y) + ")";
  return text;
}

void ExpectSame(const std::vector<TDxfArea>& got, const std::vector<TDxfArea>& whole) {
  ASSERT_EQ(got.size(), whole.size());
  for (std::size_t p = 0; p < got.size(); ++p) {
    EXPECT_EQ(Text(got[p].Outer), Text(whole[p].Outer)) << "polygon " << p;
    ASSERT_EQ(got[p].Holes.size(), whole[p].Holes.size()) << "polygon " << p;
    for (std::size_t h = 0; h < got[p].Holes.size(); ++h)
      EXPECT_EQ(Text(got[p].Holes[h]), Text(whole[p].Holes[h])) << "polygon " << p << ", hole " << h;
  }
}

TEST(DxfHolesApart, ACutOfManyHolesIsTheOverlayOfTheWhole) {
  // Coordinates on the grid, so that what the overlay snaps it gives back as drawn.
  TDxfArea ringed{Square(-10, -10, 120), {Square(30, 30, 30), Square(72, 72, 6, 2, true)}};
  struct TCase {
    const char* Name;
    std::vector<TDxfArea> Piece, Cutter;
  };
  const TCase cases[] = {
      {"a quarter, between the holes", {Lawn()}, {{Square(0, 0, 100), {}}}},
      {"through a column of holes", {Lawn()}, {{Square(-1, -1, 110), {}}}},
      {"along the sides of holes", {Lawn()}, {{{{0, 0}, {105, 0}, {105, 100}, {0, 100}}, {}}}},
      {"a cutter with holes, one about holes, one between them", {Lawn()}, {ringed}},
      {"a cutter inside one hole", {Lawn()}, {{Square(6, 6, 2), {}}}},
      {"a cutter holding the whole", {Lawn()}, {{Square(-5, -5, 300), {}}}},
      {"a cutter meeting none of it", {Lawn()}, {{Square(500, 500, 10), {}}}},
      {"holes touching each other and the shell",
       {{Square(0, 0, 200), [] {
           std::vector<TDxfRing> holes = Lawn().Holes;
           holes.push_back(Square(0, 100, 5));    // on the shell
           holes.push_back(Square(15, 25, 5));    // at a corner of another
           holes.push_back(Square(15.5, 5, 2));   // near one, apart by less than the grid's reach
           holes.push_back({{0, 150}, {4, 148}, {4, 152}});  // a point on the shell
           holes.push_back(Square(35, 55, 3));    // a corner on another's
           return holes;
         }()}},
       {{Square(0, 0, 110), {}}}},
      {"two lawns, cut across both", {Lawn(), Lawn(300, 0)}, {{{{50, 50}, {450, 50}, {450, 150}, {50, 150}}, {}}}},
  };
  TWholeOverlay whole;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDxfGeometry geometry;
    TDxfGeometry::TShapePtr piece = geometry.Polygon(c.Piece[0]);
    for (std::size_t i = 1; i < c.Piece.size(); ++i) piece = geometry.Union(piece, geometry.Polygon(c.Piece[i]));
    TDxfGeometry::TShapePtr cutter = geometry.Polygon(c.Cutter[0]);
    // The shapes as the geometry holds them (a union lists its polygons and rings its own way).
    const std::vector<TDxfArea> pieceAreas = geometry.Areas(piece), cutterAreas = geometry.Areas(cutter);
    ExpectSame(geometry.Areas(geometry.Intersection(piece, cutter)), whole.Run(pieceAreas, cutterAreas, true));
    ExpectSame(geometry.Areas(geometry.Difference(piece, cutter)), whole.Run(pieceAreas, cutterAreas, false));
  }
}

}  // namespace
