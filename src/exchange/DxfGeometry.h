// Areas of a DXF drawing as polygons, and the polygon operations of the drawing link (areas,
// overlay, cutting, point-in-polygon, a point on the surface, validity), done by GEOS.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "exchange/DxfModel.h"

struct TDxfPoint {
  double X = 0, Y = 0;
};
using TDxfRing = std::vector<TDxfPoint>;

// A polygon in world coordinates: its outline and its holes, each ring without the closing repeat
// of its first point.
struct TDxfArea {
  TDxfRing Outer;
  std::vector<TDxfRing> Holes;
};

// The largest gap, in drawing units, between an arc (a bulge or a circle) and the chords that
// stand for it, on every arc whose whole circle has a radius up to DxfChordBoundRadius (arcs of
// less than a whole turn hold it to larger radii still; beyond, an arc takes 65,536 chords); and
// the distance within which a polyline's ends count as meeting.
inline constexpr double DxfChordTolerance = 0.005;
inline constexpr double DxfChordBoundRadius = 4.0e6;
// Pieces smaller than this (square drawing units) are slivers of nearly coincident boundaries
// and are dropped from overlays and cuts.
inline constexpr double DxfSliverArea = 1e-4;
// Coordinates are snapped to this grid (drawing units, about the origin of the operation) in
// overlays, so that shared boundaries meet exactly.
inline constexpr double DxfGridSize = 1e-7;

// A box about points, in world coordinates.
struct TDxfBox {
  double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
};
// The box of a ring grown by the margin on every side (drawing units).
TDxfBox DxfRingBox(const TDxfRing& ring, double margin = 0);

// A spatial index of boxes (a packed R-tree), so that each area meets only the areas and
// texts near it: the numbers (in the order added) of the boxes that meet a box asked about,
// ascending. The tree is built at the first question; nothing may be added after it.
class TDxfBoxIndex {
public:
  TDxfBoxIndex();
  ~TDxfBoxIndex();
  TDxfBoxIndex(const TDxfBoxIndex&) = delete;
  TDxfBoxIndex& operator=(const TDxfBoxIndex&) = delete;
  void Add(const TDxfBox& box);
  const TDxfBox& Box(std::size_t number) const;  // as added
  std::vector<std::size_t> Meeting(const TDxfBox& box) const;

private:
  struct TTree;
  std::unique_ptr<TTree> Tree;
};

// The outline of a polyline or circle in world coordinates, arcs as chords. closed: the
// polyline is flagged closed or its ends meet. False for an entity that has no outline.
bool DxfOutline(const TDxfDrawing& drawing, const TDxfRecord& entity, TDxfRing& points,
                bool& closed);

// Why a polyline is not a usable closed area ("" when it is): not closed, fewer than three
// distinct points, or crossing itself.
std::string DxfAreaFault(const TDxfDrawing& drawing, const TDxfRecord& entity);

// Polygon operations, in coordinates taken about an origin near the drawing's data so that
// state-plane coordinates keep their precision.
class TDxfGeometry {
public:
  explicit TDxfGeometry(TDxfPoint origin = {});
  ~TDxfGeometry();
  TDxfGeometry(const TDxfGeometry&) = delete;
  TDxfGeometry& operator=(const TDxfGeometry&) = delete;

  class TShape;  // a GEOS geometry owned through this engine
  using TShapePtr = std::shared_ptr<TShape>;

  TShapePtr Polygon(const TDxfArea& area) const;
  TShapePtr Empty() const;
  TShapePtr Union(const TShapePtr& a, const TShapePtr& b) const;
  // The union of all the shapes at once (a cascade of pairs that stay small), on the same grid.
  TShapePtr UnionAll(const std::vector<TShapePtr>& shapes) const;
  TShapePtr Difference(const TShapePtr& a, const TShapePtr& b) const;
  TShapePtr Intersection(const TShapePtr& a, const TShapePtr& b) const;
  double Area(const TShapePtr& shape) const;  // square drawing units
  bool IsEmpty(const TShapePtr& shape) const;
  bool Contains(const TShapePtr& shape, TDxfPoint point) const;
  // Whether b lies wholly in a (its boundary may touch a's); whether b lies in a's interior,
  // touching none of its rings. a is prepared once for all the questions asked of it.
  bool Covers(const TShapePtr& a, const TShapePtr& b) const;
  bool ContainsProperly(const TShapePtr& a, const TShapePtr& b) const;
  // Lets go of what preparing the shape made (its indexes, a kilobyte or more even for a lot's
  // four corners); a later question prepares it again.
  void Unprepare(const TShapePtr& shape) const;
  // Whether the two share ground, not only edges or points.
  bool InteriorsMeet(const TShapePtr& a, const TShapePtr& b) const;
  // The polygon with the outline of the hole (a polygon without holes, lying in the polygon's
  // interior: ContainsProperly) as one hole more: their difference without an overlay. Null
  // when either is not a single polygon or the hole has holes.
  TShapePtr WithHole(const TShapePtr& polygon, const TShapePtr& hole) const;
  // A point inside the shape (its label position).
  TDxfPoint PointOnSurface(const TShapePtr& shape) const;
  // The polygons of the shape, slivers left out.
  std::vector<TDxfArea> Areas(const TShapePtr& shape) const;
  // "" when the ring is a valid simple polygon, else why not.
  std::string Fault(const TDxfArea& area) const;

private:
  TShapePtr Overlay(const TShapePtr& a, const TShapePtr& b, int operation) const;
  struct TContext;
  std::unique_ptr<TContext> Context;
  TDxfPoint Origin;
};

// The signed area of a ring by the shoelace formula (positive counter-clockwise).
double DxfRingArea(const TDxfRing& ring);
