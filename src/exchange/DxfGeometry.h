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

// The lengths within which the drawing operations take a curve as its chords, two ends as one
// point and a piece as nothing, in the drawing's own unit. Each is a real length (the figures
// below in feet, converted to the drawing's unit), so that the same ground drawn in any unit gives
// the same areas; the grid and the bounds tied to it are the power of ten nearest theirs, so that
// a drawing's decimal coordinates stay on the grid.
struct TDxfTolerance {
  // The largest gap between an arc (a bulge, a circle, an ellipse, a spline) and the chords that
  // stand for it, and the distance within which the ends of an outline not flagged closed meet:
  // 0.005 ft (1.5 mm). An arc that would need more than 65,536 chords is too large to draw.
  double Chord = 0.005;
  // Pieces smaller than this are slivers of nearly coincident boundaries, dropped from overlays
  // and cuts; an outline enclosing less is no area: 1e-4 sq ft (9.3 square millimetres).
  double Sliver = 1e-4;
  // Overlays snap coordinates to this grid, about the origin of the operation, so that shared
  // boundaries meet exactly: 1e-7 ft.
  double Grid = 1e-7;
  // How far an area may reach from the origin of an operation: 10^15 steps of the grid, which a
  // double still counts exactly. An area reaching farther (a vertex at 1e300, a lot at 1e12 among
  // lots near 0) cannot be overlaid at the drawing's precision.
  double Reach = 1e8;
  // Boxes are grown by this before they are compared: ten steps of the grid, far more than the
  // overlay can move a point, far less than any area.
  double Margin = 1e-6;
  // Within 10^14 steps of the grid from 0 an operation takes its coordinates as they stand (its
  // grid still falls on doubles exactly); farther off its origin is rounded to 10^10 steps.
  double NearZero = 1e7;
  double OriginStep = 1000;

  // The tolerances of a drawing whose unit is that many metres; 0 (no unit known) takes feet.
  static TDxfTolerance ForUnit(double metresPerUnit);
};
// The tolerances of the drawing in metresPerUnit when given (the unit the import takes it in),
// else in the unit its header names ($INSUNITS), else in feet.
TDxfTolerance DxfDrawingTolerance(const TDxfDrawing& drawing, double metresPerUnit = 0);

// An affine map of space, from an entity's own coordinates (those of the block it stands in) to
// the world's, seen from above: x' = XX x + XY y + XZ z + X0, y' = YX x + YY y + YZ z + Y0, and the
// height it lands at, z' = ZX x + ZY y + ZZ z + Z0. The block references that place an entity make
// one, their insertion points, scales, rotations, extrusions and arrays composed; an entity's own
// plane makes one too. A height moves a point seen from above once a plane is tilted.
struct TDxfTransform {
  double XX = 1, XY = 0, X0 = 0, YX = 0, YY = 1, Y0 = 0;
  double XZ = 0, YZ = 0, ZX = 0, ZY = 0, ZZ = 1, Z0 = 0;
  // The point (p, z) seen from above.
  TDxfPoint operator()(TDxfPoint p, double z = 0) const {
    return {XX * p.X + XY * p.Y + XZ * z + X0, YX * p.X + YY * p.Y + YZ * z + Y0};
  }
  // This map applied first, then the outer one.
  TDxfTransform Then(const TDxfTransform& outer) const;
  // How areas of a plane of constant height are scaled seen from above.
  double Determinant() const { return XX * YY - XY * YX; }
  // The most a length in a plane of constant height is stretched by seen from above (the larger
  // singular value): chords drawn within a tolerance divided by it stay within the tolerance once
  // placed. SpaceStretch: the same for a length in any direction, heights too.
  double Stretch() const;
  double SpaceStretch() const;
};

// The map from an entity's own coordinates to those of the block it stands in: its plane's axes
// (DxfOwnAxes) for an entity written in its own plane (DxfInOwnPlane), none for one written in
// world coordinates. A point of its plane is (x, y) at its elevation (DxfElevation).
TDxfTransform DxfOwnPlane(const TDxfRecord& entity);

// How an entity's outline is read: chords within a tolerance in the drawing's unit, and the
// placement that carries the entity from its block to the world (null: it stands in model space).
struct TDxfReading {
  double Chord = TDxfTolerance{}.Chord;
  const TDxfTransform* Placement = nullptr;
  // The map from the entity's own coordinates to the world's, seen from above: its own plane,
  // then its placement.
  TDxfTransform Ground(const TDxfRecord& entity) const;
};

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

// The outline of a polyline, circle, ellipse, spline (by its control points, or a cubic through its
// fit points), solid, trace or 3D face in world coordinates seen from above, arcs and curves as
// chords within the reading's tolerance: each point in its own plane at its height, or in space,
// carried by its plane and placement (TDxfReading::Ground). closed: the entity is flagged closed
// or its ends meet within the tolerance, the last point then snapped onto the first (snapped: an
// entity not flagged closed whose ends were apart by less than the tolerance). False for an entity
// that has no outline; for one that cannot give one (a circle of radius 0 or less, an arc too
// large to draw, a mesh, a spline whose knots give no curve, an outline no wider than the
// tolerance), fault gets why.
bool DxfOutline(const TDxfDrawing& drawing, const TDxfRecord& entity, const TDxfReading& reading, TDxfRing& points,
                bool& closed, std::string* fault = nullptr, bool* snapped = nullptr);

// The chords that keep an arc of the radius and sweep (radians) within the chord tolerance; 0 when
// it would take more than 65,536 (too large to draw).
int DxfChordCount(double radius, double sweep, double chord);
// Appends a polyline side from a to b with the bulge (tan of a quarter of the included angle,
// positive counter-clockwise) as chords within the tolerance: a, then the arc's inner points, b
// left to the next side; false (why) when the arc is too large to draw.
bool DxfAppendBulge(TDxfRing& points, TDxfPoint a, TDxfPoint b, double bulge, double chord, std::string& why);
// The sweep (radians) of an arc drawn counter-clockwise from its start angle to its end, given as
// end less start: a turn added to one of 0 or less (a whole turn for angles alike), in one step
// however many turns apart the drawing writes them.
double DxfSweepUp(double sweep);
// The points of a (rational) B-spline of the degree, knots and control points (weights: one a
// point, or empty for all 1) as chords within the tolerance, its last point included, appended to
// points; false (why) when they give no curve, one too long to draw, or one of a degree above 25.
bool DxfSplineChords(int degree, const std::vector<double>& knots, const std::vector<TDxfPoint>& control,
                     const std::vector<double>& weights, double chord, TDxfRing& points, std::string& why);
// The cubic a drawing program draws through a spline's fit points (given without control points),
// as chords within the tolerance, appended to points: parameters by the chords between the points;
// closed, a periodic cubic (the first point not repeated at the end); open, with the end tangents
// given (directions; null: none), or else with no bend at an end. False (why) for fewer than two
// distinct points or one too long to draw.
bool DxfFitSplineChords(std::vector<TDxfPoint> fit, bool closed, const TDxfPoint* startTangent,
                        const TDxfPoint* endTangent, double chord, TDxfRing& points, std::string& why);

// The outline of a circle in its own plane: the chords DxfOutline draws it with, from angle 0
// counter-clockwise; empty for a radius of 0 or less or one too large to draw.
TDxfRing DxfCircleRing(TDxfPoint centre, double radius, double chord);

// Why the entity's plane shows no area seen from above ("" when it does): an extrusion direction
// of 0, 0, 0, or one lying flat, which stands the entity upright.
std::string DxfPlaneFault(const TDxfRecord& entity);

// Why a polyline is not a usable closed area ("" when it is): not closed, fewer than three
// distinct points, crossing itself, or a fault of its outline or plane.
std::string DxfAreaFault(const TDxfDrawing& drawing, const TDxfRecord& entity, const TDxfReading& reading,
                         const TDxfTolerance& tolerance);

// Polygon operations, in coordinates taken about an origin near the drawing's data so that
// state-plane coordinates keep their precision.
class TDxfGeometry {
public:
  explicit TDxfGeometry(TDxfPoint origin = {});
  // Takes coordinates about another origin from now on: only before any shape is made, as
  // shapes keep theirs about the origin they were made with.
  void SetOrigin(TDxfPoint origin) { Origin = origin; }
  TDxfPoint GetOrigin() const { return Origin; }
  // Takes the drawing's slivers and grid from now on, as SetOrigin.
  void SetTolerance(const TDxfTolerance& tolerance) { Tolerance = tolerance; }
  const TDxfTolerance& GetTolerance() const { return Tolerance; }
  ~TDxfGeometry();
  TDxfGeometry(const TDxfGeometry&) = delete;
  TDxfGeometry& operator=(const TDxfGeometry&) = delete;

  class TShape;  // a GEOS geometry owned through this engine
  using TShapePtr = std::shared_ptr<TShape>;

  TShapePtr Polygon(const TDxfArea& area) const;
  TShapePtr Empty() const;
  TShapePtr Union(const TShapePtr& a, const TShapePtr& b) const;
  // The union of all the shapes at once (a cascade of pairs that stay small), to be taken away
  // from another shape: off the grid, as the difference that follows snaps it. A cascade of
  // thousands of lots on the grid would pay the grid's setting up in each of its overlays.
  TShapePtr UnionAll(const std::vector<TShapePtr>& shapes) const;
  // The union as its polygons, each a shape of its own, on the grid unless told: a shape that
  // meets no other is one as it stands, let go by the caller's list meanwhile. Slivers are left
  // out.
  std::vector<TShapePtr> UnionParts(std::vector<TShapePtr> shapes, bool onGrid = true) const;
  // Off the grid, the difference keeps the shapes' own coordinates where their edges coincide
  // (what is left of a piece whose parts were taken without an overlay), and spares the grid's
  // index of every point, which grows slower than the points on a piece of thousands of lots.
  TShapePtr Difference(const TShapePtr& a, const TShapePtr& b, bool onGrid = true) const;
  TShapePtr Intersection(const TShapePtr& a, const TShapePtr& b) const;
  double Area(const TShapePtr& shape) const;  // square drawing units
  double Length(const TShapePtr& shape) const;  // drawing units: the length of every ring
  bool IsEmpty(const TShapePtr& shape) const;
  bool Contains(const TShapePtr& shape, TDxfPoint point) const;
  // Whether the point lies in the shape or on its rings, the shape prepared once for all the
  // points asked of it.
  bool CoversPoint(const TShapePtr& shape, TDxfPoint point) const;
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
  // The same polygons, each a shape of its own.
  std::vector<TShapePtr> Parts(const TShapePtr& shape) const;
  // The box about the shape in world coordinates, grown by the margin on every side.
  TDxfBox Box(const TShapePtr& shape, double margin = 0) const;
  // "" when the ring is a valid simple polygon, else why not.
  std::string Fault(const TDxfArea& area) const;
  // The polygons of a ring that touches itself without crossing (two squares sharing a corner, a
  // notch whose tip touches a side, a spike doubling back), as it encloses them; empty for a ring
  // that crosses itself.
  std::vector<TDxfArea> TouchingParts(const TDxfRing& ring) const;
  // The ground a ring that is no valid polygon encloses, made valid (a bow tie's two loops);
  // square drawing units.
  double RepairedArea(const TDxfRing& ring) const;

private:
  TShapePtr Overlay(const TShapePtr& a, const TShapePtr& b, int operation) const;
  struct TContext;
  std::unique_ptr<TContext> Context;
  TDxfPoint Origin;
  TDxfTolerance Tolerance;
};

// The signed area of a ring by the shoelace formula (positive counter-clockwise).
double DxfRingArea(const TDxfRing& ring);
// The ground the outline of a polyline or circle encloses by formula, whatever chords would
// draw it: its vertices' ring with each arc's circular segment, or pi r squared; square units of
// its own plane (its plane and placement scale it by their determinant seen from above), 0 for an
// entity without an outline. Tells the area of an outline too large to draw.
double DxfExactArea(const TDxfDrawing& drawing, const TDxfRecord& entity);
