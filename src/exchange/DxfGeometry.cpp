// Outlines of drawing entities and the polygon operations on them, through GEOS's C interface.
#include "exchange/DxfGeometry.h"

#define GEOS_USE_ONLY_R_API
#include <geos_c.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <numbers>
#include <unordered_map>

#include "exchange/DxfHolesApart.h"
#include "exchange/DxfUnits.h"
#include "platform/Exception.h"

namespace {

// Enough for the chord tolerance on a whole circle of radius 4e6 ft; an arc that would need more is
// too large to draw (a bulge of 1e15 on a lot's side), and asks for no memory.
constexpr int MaxChordsPerArc = 1 << 16;
// The highest degree of a spline drawn (an order of 26).
constexpr int MaxSplineDegree = 25;

// The number of chords that keep an arc of that radius and sweep within the chord tolerance; 0
// when that takes more than MaxChordsPerArc.
int ChordCount(double radius, double sweep, double chord) {
  if (radius <= chord) return 1;
  const double step = 2 * std::acos(1 - chord / radius);
  const double count = std::ceil(std::abs(sweep) / step);
  if (!(count <= MaxChordsPerArc)) return 0;  // also an infinite or undefined count
  return std::max(1, static_cast<int>(count));
}

std::string TooLarge(double radius, double chord) {
  return "an arc of radius " + DxfNumber(radius) + ", too large to draw within " + DxfNumber(chord) +
         " drawing units";
}

// Appends the points of the arc from a to b with the bulge (tan of a quarter of the included
// angle, positive counter-clockwise), b itself excluded; false (with why) when the arc is too
// large to draw.
bool AppendArc(TDxfRing& points, TDxfPoint a, TDxfPoint b, double bulge, double chordTolerance, std::string& why) {
  points.push_back(a);
  const double dx = b.X - a.X, dy = b.Y - a.Y, chord = std::hypot(dx, dy);
  if (bulge == 0 || chord == 0) return true;
  const double offset = chord * (1 - bulge * bulge) / (4 * bulge);
  const TDxfPoint centre{(a.X + b.X) / 2 - dy / chord * offset, (a.Y + b.Y) / 2 + dx / chord * offset};
  const double radius = std::hypot(a.X - centre.X, a.Y - centre.Y);
  const double sweep = 4 * std::atan(bulge), start = std::atan2(a.Y - centre.Y, a.X - centre.X);
  const int count = ChordCount(radius, sweep, chordTolerance);
  if (count == 0) {
    why = TooLarge(radius, chordTolerance);
    return false;
  }
  for (int k = 1; k < count; ++k) {
    const double angle = start + sweep * k / count;
    points.push_back({centre.X + radius * std::cos(angle), centre.Y + radius * std::sin(angle)});
  }
  return true;
}

struct TVertex {
  TDxfPoint Point;
  double Bulge = 0;
  double Height = 0;  // a 3D polyline's: its vertices stand in space, each at its own height
};

// Vertices in the entity's own coordinates.
bool ReadVertices(const TDxfDrawing& drawing, const TDxfRecord& entity, std::vector<TVertex>& vertices,
                  bool& closedFlag) {
  const std::string type = entity.Type();
  if (type == "LWPOLYLINE") {
    closedFlag = (entity.GetInt(70) & 1) != 0;
    for (const TDxfPair& pair : entity.Pairs) {
      if (pair.Code == 10) vertices.push_back({{DxfReal(pair.Value()), 0}, 0});
      if (vertices.empty()) continue;
      if (pair.Code == 20) vertices.back().Point.Y = DxfReal(pair.Value());
      if (pair.Code == 42) vertices.back().Bulge = DxfReal(pair.Value());
    }
    return true;
  }
  if (type == "POLYLINE") {
    const int flags = entity.GetInt(70);
    if (flags & (16 | 64)) return false;  // meshes and polyface meshes hold no outline
    closedFlag = (flags & 1) != 0;
    const bool inSpace = (flags & 8) != 0;  // a 3D polyline's sides are straight
    for (const TDxfRecord* vertex : drawing.Vertices(entity))
      if ((vertex->GetInt(70) & 16) == 0)  // spline frame points are not on the curve
        vertices.push_back({{vertex->GetDouble(10), vertex->GetDouble(20)}, inSpace ? 0 : vertex->GetDouble(42),
                            inSpace ? vertex->GetDouble(30) : 0});
    return true;
  }
  return false;
}

bool Near(TDxfPoint a, TDxfPoint b, double tolerance) {
  return std::hypot(a.X - b.X, a.Y - b.Y) <= tolerance;
}

// A length as messages write it: six figures at most.
std::string Figure(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

}  // namespace

TDxfTolerance TDxfTolerance::ForUnit(double metresPerUnit) {
  constexpr double Foot = 0.3048;
  // Drawing units a foot.
  const double unitsPerFoot = metresPerUnit > 0 ? Foot / metresPerUnit : 1;
  TDxfTolerance tolerance;
  if (!(unitsPerFoot > 0) || !std::isfinite(unitsPerFoot)) return tolerance;
  tolerance.Chord *= unitsPerFoot;
  tolerance.Sliver *= unitsPerFoot * unitsPerFoot;
  const double grid = std::pow(10.0, std::round(std::log10(tolerance.Grid * unitsPerFoot)));
  tolerance.Grid = grid;
  tolerance.Reach = 1e15 * grid;
  tolerance.Margin = 10 * grid;
  tolerance.NearZero = 1e14 * grid;
  tolerance.OriginStep = 1e10 * grid;
  return tolerance;
}

TDxfTolerance DxfDrawingTolerance(const TDxfDrawing& drawing, double metresPerUnit) {
  if (!(metresPerUnit > 0)) {
    const TDxfLengthUnit* unit = DxfLengthUnit(static_cast<int>(DxfReal(drawing.HeaderValue("$INSUNITS", 70), 0)));
    metresPerUnit = unit == nullptr ? 0 : unit->Metres;
  }
  return TDxfTolerance::ForUnit(metresPerUnit);
}

TDxfTransform TDxfTransform::Then(const TDxfTransform& outer) const {
  const double a[3][4] = {{XX, XY, XZ, X0}, {YX, YY, YZ, Y0}, {ZX, ZY, ZZ, Z0}};
  const double b[3][4] = {{outer.XX, outer.XY, outer.XZ, outer.X0},
                          {outer.YX, outer.YY, outer.YZ, outer.Y0},
                          {outer.ZX, outer.ZY, outer.ZZ, outer.Z0}};
  double c[3][4];
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 4; ++column)
      c[row][column] = b[row][0] * a[0][column] + b[row][1] * a[1][column] + b[row][2] * a[2][column] +
                       (column == 3 ? b[row][3] : 0);
  return {c[0][0], c[0][1], c[0][3], c[1][0], c[1][1], c[1][3], c[0][2], c[1][2], c[2][0], c[2][1], c[2][2], c[2][3]};
}

double TDxfTransform::Stretch() const {
  // The larger singular value of the 2 x 2 matrix, from its squared Frobenius norm and determinant.
  const double frobenius = XX * XX + XY * XY + YX * YX + YY * YY, det = Determinant();
  const double root = std::sqrt(std::max(0.0, frobenius * frobenius / 4 - det * det));
  return std::sqrt(frobenius / 2 + root);
}

double TDxfTransform::SpaceStretch() const {
  // The larger singular value of the 2 x 3 matrix: the root of the larger eigenvalue of its
  // product with its transpose.
  const double a = XX * XX + XY * XY + XZ * XZ, c = YX * YX + YY * YY + YZ * YZ, b = XX * YX + XY * YY + XZ * YZ;
  return std::sqrt((a + c) / 2 + std::hypot((a - c) / 2, b));
}

TDxfTransform DxfOwnPlane(const TDxfRecord& entity) {
  if (!DxfInOwnPlane(entity)) return {};
  const TDxfAxes axes = DxfOwnAxes(DxfExtrusion(entity));
  return {axes.X[0], axes.Y[0], 0, axes.X[1], axes.Y[1], 0, axes.Z[0], axes.Z[1], axes.X[2], axes.Y[2], axes.Z[2], 0};
}

TDxfTransform TDxfReading::Ground(const TDxfRecord& entity) const {
  const TDxfTransform own = DxfOwnPlane(entity);
  return Placement == nullptr ? own : own.Then(*Placement);
}

TDxfRing DxfCircleRing(TDxfPoint centre, double radius, double chord) {
  TDxfRing points;
  const int chords = radius > 0 ? ChordCount(radius, 2 * std::numbers::pi, chord) : 0;
  if (chords == 0) return points;
  const int count = std::max(8, chords);
  points.reserve(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) {
    const double angle = 2 * std::numbers::pi * k / count;
    points.push_back({centre.X + radius * std::cos(angle), centre.Y + radius * std::sin(angle)});
  }
  return points;
}

namespace {

using TVector = std::array<double, 3>;

TVector Cross(const TVector& a, const TVector& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// An ellipse (or its arc) from its start parameter to its end, seen from above through the map.
// Its centre and major axis are written in world coordinates; the minor axis lies in the plane of
// its extrusion. A whole turn comes back closed, without repeating its first point. Chords are as
// many as a circle of the major radius takes, whose sag bounds the ellipse's; chord is the
// tolerance in the ellipse's own coordinates.
bool EllipsePoints(const TDxfRecord& entity, const TDxfTransform& map, double chord, TDxfRing& points, bool& closed,
                   std::string& why) {
  const TDxfRecord axes = DxfExtrusion(entity);
  TVector normal{axes.GetDouble(210), axes.GetDouble(220), axes.GetDouble(230, 1)};
  const double length = std::hypot(normal[0], normal[1], normal[2]);
  if (length > 0)
    for (double& component : normal) component /= length;
  const TVector major{entity.GetDouble(11), entity.GetDouble(21), entity.GetDouble(31)};
  const double ratio = entity.GetDouble(40, 1), radius = std::hypot(major[0], major[1], major[2]);
  if (!(radius > 0) || !(ratio > 0) || !(ratio <= 1)) {
    why = "an ellipse of major axis " + DxfNumber(radius) + " and axis ratio " + DxfNumber(ratio);
    return false;
  }
  TVector minor = Cross(normal, major);
  for (double& component : minor) component *= ratio;
  const double start = entity.GetDouble(41, 0);
  const double sweep = DxfSweepUp(entity.GetDouble(42, 2 * std::numbers::pi) - start);
  closed = std::abs(sweep - 2 * std::numbers::pi) < 1e-9;
  const int chords = ChordCount(radius, sweep, chord);
  if (chords == 0) {
    why = TooLarge(radius, chord);
    return false;
  }
  const int count = closed ? std::max(8, chords) : chords;
  const TVector centre{entity.GetDouble(10), entity.GetDouble(20), entity.GetDouble(30)};
  for (int k = 0; k <= count - (closed ? 1 : 0); ++k) {
    const double t = start + sweep * k / count, c = std::cos(t), s = std::sin(t);
    points.push_back(map({centre[0] + major[0] * c + minor[0] * s, centre[1] + major[1] * c + minor[1] * s},
                         centre[2] + major[2] * c + minor[2] * s));
  }
  return true;
}

// A point of a (rational) B-spline by de Boor's algorithm: control points in homogeneous form
// (x w, y w, w), the knots, the degree; t within the knots' domain.
TDxfPoint SplineAt(double t, int degree, const std::vector<double>& knots, const std::vector<TVector>& weighted) {
  const auto count = static_cast<std::ptrdiff_t>(weighted.size());
  auto span = std::upper_bound(knots.begin() + degree, knots.begin() + count, t) - knots.begin() - 1;
  span = std::clamp<std::ptrdiff_t>(span, degree, count - 1);
  std::vector<TVector> d(weighted.begin() + span - degree, weighted.begin() + span + 1);
  for (int r = 1; r <= degree; ++r)
    for (int j = degree; j >= r; --j) {
      const std::size_t i = static_cast<std::size_t>(j + span - degree);
      const double denominator = knots[i + static_cast<std::size_t>(degree - r + 1)] - knots[i];
      const double alpha = denominator == 0 ? 0 : (t - knots[i]) / denominator;
      for (int c = 0; c < 3; ++c) d[j][c] = (1 - alpha) * d[j - 1][c] + alpha * d[j][c];
    }
  return {d[degree][0] / d[degree][2], d[degree][1] / d[degree][2]};
}

double DistanceToChord(TDxfPoint p, TDxfPoint a, TDxfPoint b) {
  const double dx = b.X - a.X, dy = b.Y - a.Y, chord = std::hypot(dx, dy);
  if (chord == 0) return std::hypot(p.X - a.X, p.Y - a.Y);
  return std::abs((p.X - a.X) * dy - (p.Y - a.Y) * dx) / chord;
}

// Draws a curve as chords: each of its spans is cut in four, then each piece halved until the
// middle of each lies within the tolerance of its chord (four a span, so that a wave within a span
// is not missed). Points go from the first span's start to the last span's end, included; false
// when that takes more than MaxChordsPerArc of them.
class TCurveChords {
public:
  TCurveChords(std::function<TDxfPoint(double)> at, double chord, TDxfRing& points)
      : At(std::move(at)), Chord(chord), Points(points) {}
  void Span(double a, double b) {
    for (int q = 0; q < 4; ++q) {
      const double t0 = a + (b - a) * q / 4, t1 = q == 3 ? b : a + (b - a) * (q + 1) / 4;
      Piece(t0, At(t0), t1, At(t1), 0);
    }
    End = b;
  }
  bool Finish() {
    if (Budget == 0) return false;
    Points.push_back(At(End));
    return true;
  }

private:
  void Piece(double t0, TDxfPoint p0, double t1, TDxfPoint p1, int depth) {
    const double middle = (t0 + t1) / 2;
    const TDxfPoint pm = At(middle);
    if (depth < 30 && Budget > 0 && DistanceToChord(pm, p0, p1) > Chord) {
      Piece(t0, p0, middle, pm, depth + 1);
      Piece(middle, pm, t1, p1, depth + 1);
      return;
    }
    Points.push_back(p0);
    if (Budget > 0) --Budget;
  }
  std::function<TDxfPoint(double)> At;
  double Chord;
  TDxfRing& Points;
  std::size_t Budget = MaxChordsPerArc;
  double End = 0;
};

std::string TooLong(double chord) {
  return "a spline too long to draw within " + DxfNumber(chord) + " drawing units";
}

// The cubic through fit points in space (DxfFitSplineChords), seen from above through the map.
bool FitSplineChords(std::vector<TVector> fit, bool closed, const TVector* startTangent, const TVector* endTangent,
                     const TDxfTransform& map, double chord, TDxfRing& points, std::string& why);

// A spline read from its groups, world coordinates, seen from above through the map: its control
// points (10, 20, 30), knots (40) and weights (41), drawn where the map carries them (a B-spline's
// points are weighted means of its control points, which an affine map keeps); or, given by fit
// points (11, 21, 31) alone, the cubic through them in space with the end tangents (12, 22, 32 and
// 13, 23, 33) when written. chord: the tolerance seen from above.
bool SplinePoints(const TDxfRecord& entity, const TDxfTransform& map, double chord, TDxfRing& points, bool& closed,
                  std::string& why) {
  std::vector<double> knots, weights;
  std::vector<TVector> control, fit;
  TVector tangents[2] = {};
  bool tangent[2] = {false, false};
  for (const TDxfPair& pair : entity.Pairs) {
    const int code = pair.Code;
    if (code == 40) knots.push_back(DxfReal(pair.Value()));
    if (code == 41) weights.push_back(DxfReal(pair.Value()));
    // Each coordinate of a point follows its x.
    for (auto* list : {&control, &fit}) {
      const int x = list == &control ? 10 : 11;
      if (code == x) list->push_back({DxfReal(pair.Value()), 0, 0});
      if ((code == x + 10 || code == x + 20) && !list->empty()) list->back()[(code - x) / 10] = DxfReal(pair.Value());
    }
    for (int end = 0; end < 2; ++end)
      if (code == 12 + end || code == 22 + end || code == 32 + end) {
        tangents[end][(code - 12 - end) / 10] = DxfReal(pair.Value());
        tangent[end] = true;
      }
  }
  closed = (entity.GetInt(70) & 1) != 0;
  if (control.empty() && !fit.empty())
    return FitSplineChords(std::move(fit), closed, tangent[0] ? &tangents[0] : nullptr,
                           tangent[1] ? &tangents[1] : nullptr, map, chord, points, why);
  std::vector<TDxfPoint> seen;
  seen.reserve(control.size());
  for (const TVector& point : control) seen.push_back(map({point[0], point[1]}, point[2]));
  return DxfSplineChords(entity.GetInt(71), knots, seen, weights, chord, points, why);
}

// The corners of a solid or a trace (in its own plane, drawn 1, 2, 4, 3: the third and fourth
// corners are written crosswise) or of a 3D face (in world coordinates, drawn in order), each at its
// own height, seen from above through the map; each corner once; a fourth corner not written is
// the third.
TDxfRing FaceCorners(const TDxfRecord& entity, const TDxfTransform& map, bool face) {
  TDxfPoint corners[4];
  for (int k = 0; k < 4; ++k) {
    const int code = 10 + (k == 3 && !entity.Has(13) ? 2 : k);
    corners[k] = map({entity.GetDouble(code), entity.GetDouble(code + 10)}, entity.GetDouble(code + 20));
  }
  if (!face) std::swap(corners[2], corners[3]);
  TDxfRing ring;
  for (const TDxfPoint& corner : corners)
    if (ring.empty() || !Near(ring.back(), corner, 0)) ring.push_back(corner);
  if (ring.size() > 1 && Near(ring.front(), ring.back(), 0)) ring.pop_back();
  return ring;
}

}  // namespace

int DxfChordCount(double radius, double sweep, double chord) { return ChordCount(radius, sweep, chord); }

bool DxfAppendBulge(TDxfRing& points, TDxfPoint a, TDxfPoint b, double bulge, double chord, std::string& why) {
  return AppendArc(points, a, b, bulge, chord, why);
}

double DxfSweepUp(double sweep) {
  constexpr double Turn = 2 * std::numbers::pi;
  return sweep > 0 ? sweep : std::fmod(sweep, Turn) + Turn;
}

bool DxfSplineChords(int degree, const std::vector<double>& knots, const std::vector<TDxfPoint>& control,
                     const std::vector<double>& weights, double chord, TDxfRing& points, std::string& why) {
  // Each point costs the square of the degree: drawing programs stop far below this.
  if (degree > MaxSplineDegree) {
    why = "a spline of degree " + std::to_string(degree) + ", above the " + std::to_string(MaxSplineDegree) +
          " a curve is drawn to";
    return false;
  }
  const std::size_t count = control.size();
  if (degree < 1 || count <= static_cast<std::size_t>(degree) || knots.size() != count + static_cast<std::size_t>(degree) + 1 ||
      !std::is_sorted(knots.begin(), knots.end()) || !(knots[count] > knots[static_cast<std::size_t>(degree)])) {
    why = "a spline of degree " + std::to_string(degree) + " with " + std::to_string(count) + " control points and " +
          std::to_string(knots.size()) + " knots, which give no curve";
    return false;
  }
  std::vector<TVector> weighted;
  for (std::size_t i = 0; i < count; ++i) {
    const double weight = weights.size() == count ? weights[i] : 1;
    if (!(weight > 0)) {
      why = "a spline with a weight of " + DxfNumber(weight);
      return false;
    }
    weighted.push_back({control[i].X * weight, control[i].Y * weight, weight});
  }
  TCurveChords chords([&](double t) { return SplineAt(t, degree, knots, weighted); }, chord, points);
  for (std::size_t k = static_cast<std::size_t>(degree); k < count; ++k)
    if (knots[k + 1] > knots[k]) chords.Span(knots[k], knots[k + 1]);
  if (!chords.Finish()) {
    why = TooLong(chord);
    return false;
  }
  return true;
}

namespace {

// Solves the tridiagonal system a[i] m[i-1] + b[i] m[i] + c[i] m[i+1] = d[i], with a[0] and c[n-1]
// the corners of a cyclic one (0 for a plain one), by elimination with the cyclic corner carried
// as a second right-hand side (Sherman and Morrison). The diagonal dominates: no pivoting.
std::vector<double> SolveCyclic(std::vector<double> a, std::vector<double> b, std::vector<double> c, std::vector<double> d) {
  const std::size_t n = b.size();
  const bool cyclic = n > 2 && (a[0] != 0 || c[n - 1] != 0);
  auto plain = [&](std::vector<double> lower, std::vector<double> diagonal, std::vector<double> upper,
                   std::vector<double> right) {
    for (std::size_t i = 1; i < n; ++i) {
      const double factor = lower[i] / diagonal[i - 1];
      diagonal[i] -= factor * upper[i - 1];
      right[i] -= factor * right[i - 1];
    }
    std::vector<double> x(n);
    x[n - 1] = right[n - 1] / diagonal[n - 1];
    for (std::size_t i = n - 1; i-- > 0;) x[i] = (right[i] - upper[i] * x[i + 1]) / diagonal[i];
    return x;
  };
  if (!cyclic) {
    a[0] = 0, c[n - 1] = 0;
    return plain(a, b, c, d);
  }
  const double gamma = -b[0], alpha = c[n - 1], beta = a[0];
  std::vector<double> diagonal = b;
  diagonal[0] -= gamma;
  diagonal[n - 1] -= alpha * beta / gamma;
  std::vector<double> u(n, 0.0);
  u[0] = gamma, u[n - 1] = alpha;
  const std::vector<double> x = plain(a, diagonal, c, d), z = plain(a, diagonal, c, u);
  const double factor = (x[0] + beta * x[n - 1] / gamma) / (1 + z[0] + beta * z[n - 1] / gamma);
  std::vector<double> result(n);
  for (std::size_t i = 0; i < n; ++i) result[i] = x[i] - factor * z[i];
  return result;
}

bool FitSplineChords(std::vector<TVector> fit, bool closed, const TVector* startTangent, const TVector* endTangent,
                     const TDxfTransform& map, double chord, TDxfRing& points, std::string& why) {
  // A point written twice in a row makes no span; a closed curve's last point back on its first is
  // its closing span.
  fit.erase(std::unique(fit.begin(), fit.end()), fit.end());
  if (closed && fit.size() > 1 && fit.front() == fit.back()) fit.pop_back();
  const std::size_t count = fit.size();
  if (count < 2 || (closed && count < 3)) {
    why = "a spline of " + std::to_string(count) + " distinct fit points, which give no curve";
    return false;
  }
  // Spans: from each point to the next (closed: the last back to the first), parameters by their
  // chords in space. The second derivatives m at the points make the cubic of each span; their
  // equations join the spans with a continuous bend.
  const std::size_t spans = closed ? count : count - 1, unknowns = count;
  std::vector<double> h(spans);
  for (std::size_t i = 0; i < spans; ++i) {
    const TVector& a = fit[i];
    const TVector& b = fit[(i + 1) % count];
    h[i] = std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
  }
  std::vector<TVector> m(unknowns);
  for (int axis = 0; axis < 3; ++axis) {
    const auto value = [&](std::size_t i) { return fit[i % count][axis]; };
    std::vector<double> a(unknowns, 0.0), b(unknowns, 0.0), c(unknowns, 0.0), d(unknowns, 0.0);
    for (std::size_t i = 0; i < unknowns; ++i) {
      const bool first = i == 0, last = i + 1 == unknowns;
      if (!closed && (first || last)) {
        const TVector* tangent = first ? startTangent : endTangent;
        const double length = tangent == nullptr ? 0 : std::hypot((*tangent)[0], (*tangent)[1], (*tangent)[2]);
        if (length == 0) {
          b[i] = 1;  // no bend at a free end
          continue;
        }
        // The slope at the end is the tangent's direction, the parameter running at the pace of the chords.
        const double slope = (*tangent)[axis] / length;
        const double span = first ? h[0] : h[spans - 1];
        const double secant = first ? (value(1) - value(0)) / span : (value(count - 1) - value(count - 2)) / span;
        b[i] = 2 * span;
        (first ? c[i] : a[i]) = span;
        d[i] = 6 * (first ? secant - slope : slope - secant);
        continue;
      }
      const double before = h[(i + spans - 1) % spans], after = h[i % spans];
      a[i] = before, b[i] = 2 * (before + after), c[i] = after;
      d[i] = 6 * ((value(i + 1) - value(i)) / after - (value(i) - value(i + count - 1)) / before);
    }
    const std::vector<double> solved = SolveCyclic(a, b, c, d);
    for (std::size_t i = 0; i < unknowns; ++i) m[i][axis] = solved[i];
  }
  // The curve at a parameter t, seen from above: span k = floor(t), at u = (t - k) h[k] along it.
  const auto at = [&](double t) {
    const auto k = std::min(static_cast<std::size_t>(std::max(t, 0.0)), spans - 1);
    const double length = h[k], u = (t - static_cast<double>(k)) * length, v = length - u;
    const TVector &p0 = fit[k], &p1 = fit[(k + 1) % count], &m0 = m[k], &m1 = m[(k + 1) % unknowns];
    TVector point;
    for (int axis = 0; axis < 3; ++axis)
      point[axis] = (m0[axis] * v * v * v + m1[axis] * u * u * u) / (6 * length) +
                    (p0[axis] / length - m0[axis] * length / 6) * v + (p1[axis] / length - m1[axis] * length / 6) * u;
    return map({point[0], point[1]}, point[2]);
  };
  TCurveChords chords(at, chord, points);
  for (std::size_t k = 0; k < spans; ++k) chords.Span(static_cast<double>(k), static_cast<double>(k + 1));
  if (!chords.Finish()) {
    why = TooLong(chord);
    return false;
  }
  return true;
}

}  // namespace

bool DxfFitSplineChords(std::vector<TDxfPoint> fit, bool closed, const TDxfPoint* startTangent,
                        const TDxfPoint* endTangent, double chord, TDxfRing& points, std::string& why) {
  std::vector<TVector> inSpace;
  inSpace.reserve(fit.size());
  for (const TDxfPoint& point : fit) inSpace.push_back({point.X, point.Y, 0});
  TVector tangents[2];
  const TDxfPoint* given[2] = {startTangent, endTangent};
  for (int end = 0; end < 2; ++end)
    if (given[end] != nullptr) tangents[end] = {given[end]->X, given[end]->Y, 0};
  return FitSplineChords(std::move(inSpace), closed, startTangent ? &tangents[0] : nullptr,
                         endTangent ? &tangents[1] : nullptr, {}, chord, points, why);
}

bool DxfOutline(const TDxfDrawing& drawing, const TDxfRecord& entity, const TDxfReading& reading, TDxfRing& points,
                bool& closed, std::string* fault, bool* snapped) {
  points.clear();
  closed = false;
  if (snapped != nullptr) *snapped = false;
  const auto refuse = [&](const std::string& why) {
    points.clear();
    if (fault != nullptr) *fault = why;
    return false;
  };
  const std::string type = entity.Type();
  const bool world = type == "ELLIPSE" || type == "SPLINE" || type == "3DFACE";  // written in world coordinates
  const bool face = type == "SOLID" || type == "TRACE" || type == "3DFACE";
  if (type != "CIRCLE" && type != "LWPOLYLINE" && type != "POLYLINE" && !world && !face) return false;
  // Each point in its own plane at its height, or in space, carried to the world and seen from
  // above. Arcs are made into chords in the entity's own plane, then the points carried, so that
  // a mirrored entity's arcs keep their sense.
  const TDxfTransform map = reading.Ground(entity);
  const bool own = DxfInOwnPlane(entity);
  const double chord = reading.Chord / (own ? map.Stretch() : map.SpaceStretch());
  bool carried = false;  // the points are seen from above already
  // A circle and a whole ellipse are drawn closed, each chord once: no end of theirs is snapped.
  bool drawnClosed = false;
  std::string why;
  if (type == "CIRCLE") {
    const TDxfPoint centre{entity.GetDouble(10), entity.GetDouble(20)};
    const double radius = entity.GetDouble(40);
    if (!(radius > 0)) return refuse("a circle of radius " + DxfNumber(radius));
    points = DxfCircleRing(centre, radius, chord);
    if (points.empty()) return refuse(TooLarge(radius, chord));
    closed = drawnClosed = true;
  } else if (face) {
    points = FaceCorners(entity, map, type == "3DFACE");
    closed = carried = true;
  } else if (world) {
    if (!(type == "ELLIPSE" ? EllipsePoints(entity, map, chord, points, closed, why)
                            : SplinePoints(entity, map, reading.Chord, points, closed, why)))
      return refuse(why);
    drawnClosed = closed && type == "ELLIPSE";
    carried = true;
  } else {
    std::vector<TVertex> vertices;
    bool closedFlag = false;
    if (!ReadVertices(drawing, entity, vertices, closedFlag)) return refuse("a mesh, which has no outline");
    if (!own) {
      // A 3D polyline: its vertices, each at its own height.
      for (TVertex& vertex : vertices) vertex.Point = map(vertex.Point, vertex.Height);
      carried = true;
    }
    for (std::size_t i = 0; i < vertices.size(); ++i) {
      const bool last = i + 1 == vertices.size();
      if (last && !closedFlag) {
        points.push_back(vertices[i].Point);
        break;
      }
      if (!AppendArc(points, vertices[i].Point, vertices[last ? 0 : i + 1].Point, vertices[i].Bulge, chord, why))
        return refuse(why);
    }
    closed = closedFlag;
  }
  if (!carried) {
    const double elevation = DxfElevation(entity);
    for (TDxfPoint& point : points) point = map(point, elevation);
  }
  // An outline no wider than the tolerance is a point as the import reads points: its ends would
  // be snapped together until nothing of it is left.
  const TDxfBox box = DxfRingBox(points);
  const double across = std::hypot(box.MaxX - box.MinX, box.MaxY - box.MinY);
  if (points.size() > 1 && across <= reading.Chord)
    return refuse("an outline " + Figure(across) + " drawing units across, within the " + Figure(reading.Chord) +
                  " drawing units in which points are taken as one");
  // Ends that meet within the tolerance meet: the last point is snapped onto the first, so that a
  // closing side shorter than the tolerance (a snap's float noise) cannot cross the first side.
  while (!drawnClosed && points.size() > 1 && Near(points.front(), points.back(), reading.Chord)) {
    if (!closed && snapped != nullptr && !Near(points.front(), points.back(), 0)) *snapped = true;
    points.pop_back();
    closed = true;
  }
  return true;
}

std::string DxfPlaneFault(const TDxfRecord& entity) {
  const TDxfRecord axes = DxfExtrusion(entity);
  const double nx = axes.GetDouble(210), ny = axes.GetDouble(220), nz = axes.GetDouble(230, 1);
  if (nz != 0) return {};
  if (nx == 0 && ny == 0) return "an extrusion direction of 0, 0, 0, which gives it no plane";
  return "drawn in an upright plane, its extrusion direction " + DxfNumber(nx) + ", " + DxfNumber(ny) + ", 0";
}

std::string DxfAreaFault(const TDxfDrawing& drawing, const TDxfRecord& entity, const TDxfReading& reading,
                         const TDxfTolerance& tolerance) {
  TDxfRing points;
  bool closed = false;
  std::string fault = "not a polyline";
  if (!DxfOutline(drawing, entity, reading, points, closed, &fault)) return fault;
  if (fault = DxfPlaneFault(entity); !fault.empty()) return fault;
  // Three distinct points are all the check needs: each point is compared with at most two.
  TDxfRing distinct;
  for (const TDxfPoint& point : points) {
    if (distinct.size() == 3) break;
    if (std::none_of(distinct.begin(), distinct.end(),
                     [&](const TDxfPoint& p) { return Near(p, point, 0); }))
      distinct.push_back(point);
  }
  if (distinct.size() < 3) return "fewer than three distinct points";
  if (!closed) return "not closed";
  if (entity.ValidArea && reading.Placement == nullptr) return {};
  TDxfGeometry geometry(points.front());
  geometry.SetTolerance(tolerance);
  fault = geometry.Fault({points, {}});
  // A ring that only touches itself encloses its ground all the same, as parts.
  if (fault == "crossing itself" && !geometry.TouchingParts(points).empty()) return {};
  if (reading.Placement == nullptr) entity.ValidArea = fault.empty();
  return fault;
}

double DxfRingArea(const TDxfRing& ring) {
  double twice = 0;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const TDxfPoint& a = ring[i];
    const TDxfPoint& b = ring[(i + 1) % ring.size()];
    // About the first point, so that large coordinates do not swamp the products.
    twice += (a.X - ring[0].X) * (b.Y - ring[0].Y) - (b.X - ring[0].X) * (a.Y - ring[0].Y);
  }
  return twice / 2;
}

double DxfExactArea(const TDxfDrawing& drawing, const TDxfRecord& entity) {
  if (entity.Type() == "CIRCLE") {
    const double radius = entity.GetDouble(40);
    return radius > 0 ? std::numbers::pi * radius * radius : 0;
  }
  std::vector<TVertex> vertices;
  bool closed = false;
  if (!ReadVertices(drawing, entity, vertices, closed) || vertices.empty()) return 0;
  TDxfRing ring;
  for (const TVertex& vertex : vertices) ring.push_back(vertex.Point);
  double area = DxfRingArea(ring);
  const std::size_t sides = closed ? vertices.size() : vertices.size() - 1;
  for (std::size_t i = 0; i < sides; ++i) {
    const double bulge = vertices[i].Bulge;
    const TDxfPoint a = vertices[i].Point, b = vertices[(i + 1) % vertices.size()].Point;
    const double chord = std::hypot(b.X - a.X, b.Y - a.Y);
    if (bulge == 0 || chord == 0) continue;
    // The segment between the chord and its arc: r^2 / 2 (theta - sin theta), on the side the
    // bulge's sign gives.
    const double theta = 4 * std::atan(std::abs(bulge));
    const double radius = chord * (1 + bulge * bulge) / (4 * std::abs(bulge));
    area += std::copysign(radius * radius / 2 * (theta - std::sin(theta)), bulge);
  }
  return std::abs(area);
}

// ---- The engine ----

struct TDxfGeometry::TContext {
  GEOSContextHandle_t Handle = nullptr;
  std::string LastError;
};

class TDxfGeometry::TShape {
public:
  TShape(GEOSContextHandle_t handle, GEOSGeometry* geometry) : Handle(handle), Geometry(geometry) {}
  ~TShape() {
    if (Prepared != nullptr) GEOSPreparedGeom_destroy_r(Handle, Prepared);
    GEOSGeom_destroy_r(Handle, Geometry);
  }
  TShape(const TShape&) = delete;
  TShape& operator=(const TShape&) = delete;
  // The geometry with its indexes, made at the first question asked of it.
  const GEOSPreparedGeometry* Prepare() {
    if (Prepared == nullptr) Prepared = GEOSPrepare_r(Handle, Geometry);
    return Prepared;
  }
  GEOSContextHandle_t Handle;
  GEOSGeometry* Geometry;
  const GEOSPreparedGeometry* Prepared = nullptr;
};

namespace {

void KeepError(const char* message, void* userData) { *static_cast<std::string*>(userData) = message; }

}  // namespace

TDxfGeometry::TDxfGeometry(TDxfPoint origin) : Context(std::make_unique<TContext>()), Origin(origin) {
  Context->Handle = GEOS_init_r();
  GEOSContext_setErrorMessageHandler_r(Context->Handle, KeepError, &Context->LastError);
}

TDxfGeometry::~TDxfGeometry() { GEOS_finish_r(Context->Handle); }

namespace {

GEOSGeometry* MakeRing(GEOSContextHandle_t handle, const TDxfRing& ring, TDxfPoint origin) {
  std::vector<double> buffer;
  buffer.reserve(ring.size() * 2 + 2);
  for (const TDxfPoint& p : ring) buffer.insert(buffer.end(), {p.X - origin.X, p.Y - origin.Y});
  if (!ring.empty()) buffer.insert(buffer.end(), {buffer[0], buffer[1]});
  GEOSCoordSequence* sequence = GEOSCoordSeq_copyFromBuffer_r(
      handle, buffer.data(), static_cast<unsigned>(buffer.size() / 2), 0, 0);
  return sequence ? GEOSGeom_createLinearRing_r(handle, sequence) : nullptr;
}

TDxfRing ReadRing(GEOSContextHandle_t handle, const GEOSGeometry* ring, TDxfPoint origin) {
  const GEOSCoordSequence* sequence = GEOSGeom_getCoordSeq_r(handle, ring);
  unsigned size = 0;
  GEOSCoordSeq_getSize_r(handle, sequence, &size);
  std::vector<double> buffer(size * 2);
  if (size > 0) GEOSCoordSeq_copyToBuffer_r(handle, sequence, buffer.data(), 0, 0);
  TDxfRing points;
  for (unsigned i = 0; i + 1 < size; ++i)  // the closing repeat left out
    points.push_back({buffer[2 * i] + origin.X, buffer[2 * i + 1] + origin.Y});
  return points;
}

}  // namespace

TDxfGeometry::TShapePtr TDxfGeometry::Polygon(const TDxfArea& area) const {
  GEOSContextHandle_t handle = Context->Handle;
  if (area.Outer.size() < 3) return Empty();
  GEOSGeometry* shell = MakeRing(handle, area.Outer, Origin);
  std::vector<GEOSGeometry*> holes;
  for (const TDxfRing& hole : area.Holes)
    if (hole.size() >= 3)
      if (GEOSGeometry* ring = MakeRing(handle, hole, Origin)) holes.push_back(ring);
  if (shell == nullptr) throw Exception("Unable to make an area: " + Context->LastError);
  GEOSGeometry* polygon = GEOSGeom_createPolygon_r(handle, shell, holes.data(),
                                                   static_cast<unsigned>(holes.size()));
  return std::make_shared<TShape>(handle, polygon);
}

TDxfGeometry::TShapePtr TDxfGeometry::Empty() const {
  return std::make_shared<TShape>(Context->Handle, GEOSGeom_createEmptyPolygon_r(Context->Handle));
}

namespace {

using TOperation = GEOSGeometry* (*)(GEOSContextHandle_t, const GEOSGeometry*, const GEOSGeometry*,
                                     double);
// Union, difference and intersection, on the fixed grid.
constexpr TOperation Operations[] = {GEOSUnionPrec_r, GEOSDifferencePrec_r, GEOSIntersectionPrec_r};

// The areas of an overlay's result. On the fixed grid a part of an area thinner than the grid
// collapses into a line or a point, and GEOS refuses such a mix as the input of the next overlay:
// what has no area is dropped here, once, for every operation.
void CollectPolygons(GEOSContextHandle_t handle, const GEOSGeometry* geometry,
                     std::vector<GEOSGeometry*>& polygons) {
  const int type = GEOSGeomTypeId_r(handle, geometry);
  if (type == GEOS_POLYGON) {
    if (GEOSisEmpty_r(handle, geometry) == 0) polygons.push_back(GEOSGeom_clone_r(handle, geometry));
  } else if (type == GEOS_MULTIPOLYGON || type == GEOS_GEOMETRYCOLLECTION) {
    const int count = GEOSGetNumGeometries_r(handle, geometry);
    for (int i = 0; i < count; ++i)
      CollectPolygons(handle, GEOSGetGeometryN_r(handle, geometry, i), polygons);
  }
}

GEOSGeometry* PolygonalPart(GEOSContextHandle_t handle, GEOSGeometry* result) {
  const int type = GEOSGeomTypeId_r(handle, result);
  if (type == GEOS_POLYGON || type == GEOS_MULTIPOLYGON) return result;
  std::vector<GEOSGeometry*> polygons;
  CollectPolygons(handle, result, polygons);
  GEOSGeom_destroy_r(handle, result);
  if (polygons.empty()) return GEOSGeom_createEmptyPolygon_r(handle);
  if (polygons.size() == 1) return polygons.front();
  return GEOSGeom_createCollection_r(handle, GEOS_MULTIPOLYGON, polygons.data(),
                                     static_cast<unsigned>(polygons.size()));
}

}  // namespace

namespace {

// Snap rounding puts each point of an overlay's result at the middle of its cell of the grid. A
// point whose cell holds one point of the inputs goes back to that point, so that what the
// overlay did not change keeps its coordinates bit for bit: a lot's side drawn on a road's edge
// stays on the edge of the grass the road left, and whether the grass covers the lot is then
// answered without an overlay. A cell holding several distinct input points keeps its middle,
// where snapping made them one.
class TGridOrigins {
public:
  explicit TGridOrigins(double grid) : Scale(1 / grid) {}
  void Add(GEOSContextHandle_t handle, const GEOSGeometry* geometry) {
    const int type = GEOSGeomTypeId_r(handle, geometry);
    if (type == GEOS_POLYGON) {
      AddRing(handle, GEOSGetExteriorRing_r(handle, geometry));
      for (int h = 0; h < GEOSGetNumInteriorRings_r(handle, geometry); ++h)
        AddRing(handle, GEOSGetInteriorRingN_r(handle, geometry, h));
    } else if (type == GEOS_MULTIPOLYGON || type == GEOS_GEOMETRYCOLLECTION) {
      for (int i = 0; i < GEOSGetNumGeometries_r(handle, geometry); ++i) Add(handle, GEOSGetGeometryN_r(handle, geometry, i));
    }
  }
  // The result with its points put back; the result itself is let go.
  GEOSGeometry* Restore(GEOSContextHandle_t handle, GEOSGeometry* result) {
    if (Cells.empty()) return result;
    GEOSGeometry* restored = GEOSGeom_transformXY_r(handle, result, &TGridOrigins::Back, this);
    if (restored == nullptr) return result;
    GEOSGeom_destroy_r(handle, result);
    return restored;
  }

private:
  struct TOrigin {
    double X, Y;
    bool Shared;
  };
  struct TCellHash {
    std::size_t operator()(const std::pair<long long, long long>& cell) const {
      return std::hash<long long>()(cell.first) * 31 ^ std::hash<long long>()(cell.second);
    }
  };
  // The cell the overlay's precision rounds a coordinate into (half up, as it rounds).
  long long Cell(double value) const { return static_cast<long long>(std::floor(value * Scale + 0.5)); }
  void AddRing(GEOSContextHandle_t handle, const GEOSGeometry* ring) {
    const GEOSCoordSequence* sequence = GEOSGeom_getCoordSeq_r(handle, ring);
    unsigned size = 0;
    if (sequence == nullptr || GEOSCoordSeq_getSize_r(handle, sequence, &size) == 0 || size == 0) return;
    std::vector<double> buffer(size * 2);
    GEOSCoordSeq_copyToBuffer_r(handle, sequence, buffer.data(), 0, 0);
    for (unsigned i = 0; i < size; ++i) {
      const double x = buffer[2 * i], y = buffer[2 * i + 1];
      const auto [at, added] = Cells.try_emplace({Cell(x), Cell(y)}, TOrigin{x, y, false});
      if (!added && (at->second.X != x || at->second.Y != y)) at->second.Shared = true;
    }
  }
  static int Back(double* x, double* y, void* self) {
    const auto& origins = *static_cast<TGridOrigins*>(self);
    const auto& cells = origins.Cells;
    const auto found = cells.find({origins.Cell(*x), origins.Cell(*y)});
    if (found != cells.end() && !found->second.Shared) *x = found->second.X, *y = found->second.Y;
    return 1;
  }
  double Scale;  // cells a drawing unit
  std::unordered_map<std::pair<long long, long long>, TOrigin, TCellHash> Cells;
};

}  // namespace

TDxfGeometry::TShapePtr TDxfGeometry::Overlay(const TShapePtr& a, const TShapePtr& b,
                                              int operation) const {
  GEOSContextHandle_t handle = Context->Handle;
  auto overlay = [&](const GEOSGeometry* first) {
    GEOSGeometry* result = Operations[operation](handle, first, b->Geometry, Tolerance.Grid);
    if (result == nullptr) throw Exception("Unable to overlay areas: " + Context->LastError);
    TGridOrigins origins(Tolerance.Grid);
    origins.Add(handle, first);
    origins.Add(handle, b->Geometry);
    return PolygonalPart(handle, origins.Restore(handle, result));
  };
  // The holes of a piece that lie apart from every other ring (a roof in the lawn about it) are
  // only kept or dropped: overlaid without them, the piece costs what the rings the cut meets
  // cost, not the snap rounding of thousands of holes, whose index of every point grows faster
  // than the points. The result is the same to the bit, its holes in the same turn.
  if (operation != 0) {
    const TDxfHolesApart apart(handle, a->Geometry, b->Geometry, Tolerance.Margin, operation == 2);
    if (apart.Any()) {
      GEOSGeometry* rest = overlay(apart.Without());
      GEOSGeometry* whole = apart.PutBack(rest);
      GEOSGeom_destroy_r(handle, rest);
      if (whole != nullptr) return std::make_shared<TShape>(handle, whole);
    }
  }
  return std::make_shared<TShape>(handle, overlay(a->Geometry));
}

TDxfGeometry::TShapePtr TDxfGeometry::Union(const TShapePtr& a, const TShapePtr& b) const {
  return Overlay(a, b, 0);
}

std::vector<TDxfGeometry::TShapePtr> TDxfGeometry::UnionParts(std::vector<TShapePtr> shapes, bool onGrid) const {
  GEOSContextHandle_t handle = Context->Handle;
  // A shape whose box meets no other's (a pond in each lot) is a part of the union as it stands:
  // only those that may meet are united, each pair of them an overlay.
  std::vector<TDxfBox> boxes;
  TDxfBoxIndex near;
  for (const TShapePtr& shape : shapes) {
    boxes.push_back(Box(shape, Tolerance.Margin));
    near.Add(boxes.back());
  }
  std::vector<TShapePtr> parts;
  std::vector<GEOSGeometry*> meeting;
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    if (IsEmpty(shapes[i])) continue;
    if (near.Meeting(boxes[i]).size() > 1) {
      meeting.push_back(GEOSGeom_clone_r(handle, shapes[i]->Geometry));
    } else if (GEOSGeomTypeId_r(handle, shapes[i]->Geometry) == GEOS_POLYGON && Area(shapes[i]) >= Tolerance.Sliver) {
      parts.push_back(std::move(shapes[i]));
    } else {
      for (TShapePtr& part : Parts(shapes[i])) parts.push_back(std::move(part));
    }
    shapes[i].reset();  // a shape is let go once it is a part or in the union
  }
  if (!meeting.empty()) {
    GEOSGeometry* all = GEOSGeom_createCollection_r(handle, GEOS_GEOMETRYCOLLECTION, meeting.data(),
                                                    static_cast<unsigned>(meeting.size()));
    GEOSGeometry* result = all == nullptr ? nullptr
                           : onGrid        ? GEOSUnaryUnionPrec_r(handle, all, Tolerance.Grid)
                                           : GEOSUnaryUnion_r(handle, all);
    if (result != nullptr && onGrid) {
      TGridOrigins origins(Tolerance.Grid);
      origins.Add(handle, all);
      result = origins.Restore(handle, result);
    }
    if (all != nullptr) GEOSGeom_destroy_r(handle, all);
    if (result == nullptr) throw Exception("Unable to overlay areas: " + Context->LastError);
    for (TShapePtr& part : Parts(std::make_shared<TShape>(handle, PolygonalPart(handle, result))))
      parts.push_back(std::move(part));
  }
  return parts;
}

TDxfGeometry::TShapePtr TDxfGeometry::UnionAll(const std::vector<TShapePtr>& shapes) const {
  GEOSContextHandle_t handle = Context->Handle;
  const std::vector<TShapePtr> parts = UnionParts(shapes, false);
  if (parts.empty()) return Empty();
  if (parts.size() == 1) return parts.front();
  std::vector<GEOSGeometry*> polygons;
  for (const TShapePtr& part : parts) polygons.push_back(GEOSGeom_clone_r(handle, part->Geometry));
  return std::make_shared<TShape>(handle, GEOSGeom_createCollection_r(handle, GEOS_MULTIPOLYGON, polygons.data(),
                                                                      static_cast<unsigned>(polygons.size())));
}

TDxfGeometry::TShapePtr TDxfGeometry::Difference(const TShapePtr& a, const TShapePtr& b, bool onGrid) const {
  if (onGrid) return Overlay(a, b, 1);
  GEOSGeometry* result = GEOSDifference_r(Context->Handle, a->Geometry, b->Geometry);
  if (result == nullptr) throw Exception("Unable to overlay areas: " + Context->LastError);
  return std::make_shared<TShape>(Context->Handle, PolygonalPart(Context->Handle, result));
}

TDxfGeometry::TShapePtr TDxfGeometry::Intersection(const TShapePtr& a, const TShapePtr& b) const {
  return Overlay(a, b, 2);
}

double TDxfGeometry::Area(const TShapePtr& shape) const {
  double area = 0;
  GEOSArea_r(Context->Handle, shape->Geometry, &area);
  return area;
}

double TDxfGeometry::Length(const TShapePtr& shape) const {
  double length = 0;
  GEOSLength_r(Context->Handle, shape->Geometry, &length);
  return length;
}

bool TDxfGeometry::IsEmpty(const TShapePtr& shape) const {
  return GEOSisEmpty_r(Context->Handle, shape->Geometry) == 1;
}

bool TDxfGeometry::Contains(const TShapePtr& shape, TDxfPoint point) const {
  GEOSGeometry* p =
      GEOSGeom_createPointFromXY_r(Context->Handle, point.X - Origin.X, point.Y - Origin.Y);
  const bool inside = GEOSContains_r(Context->Handle, shape->Geometry, p) == 1;
  GEOSGeom_destroy_r(Context->Handle, p);
  return inside;
}

bool TDxfGeometry::CoversPoint(const TShapePtr& shape, TDxfPoint point) const {
  if (IsEmpty(shape)) return false;
  const GEOSPreparedGeometry* prepared = shape->Prepare();
  GEOSGeometry* p = GEOSGeom_createPointFromXY_r(Context->Handle, point.X - Origin.X, point.Y - Origin.Y);
  const bool inside = prepared != nullptr && GEOSPreparedCovers_r(Context->Handle, prepared, p) == 1;
  GEOSGeom_destroy_r(Context->Handle, p);
  return inside;
}

bool TDxfGeometry::Covers(const TShapePtr& a, const TShapePtr& b) const {
  if (IsEmpty(a) || IsEmpty(b)) return false;
  const GEOSPreparedGeometry* prepared = a->Prepare();
  return prepared != nullptr && GEOSPreparedCovers_r(Context->Handle, prepared, b->Geometry) == 1;
}

void TDxfGeometry::Unprepare(const TShapePtr& shape) const {
  if (shape->Prepared == nullptr) return;
  GEOSPreparedGeom_destroy_r(shape->Handle, shape->Prepared);
  shape->Prepared = nullptr;
}

bool TDxfGeometry::ContainsProperly(const TShapePtr& a, const TShapePtr& b) const {
  if (IsEmpty(a) || IsEmpty(b)) return false;
  const GEOSPreparedGeometry* prepared = a->Prepare();
  return prepared != nullptr &&
         GEOSPreparedContainsProperly_r(Context->Handle, prepared, b->Geometry) == 1;
}

bool TDxfGeometry::InteriorsMeet(const TShapePtr& a, const TShapePtr& b) const {
  if (IsEmpty(a) || IsEmpty(b)) return false;
  const GEOSPreparedGeometry* prepared = a->Prepare();
  if (prepared == nullptr) return true;  // unknown: the caller's overlay decides
  return GEOSPreparedIntersects_r(Context->Handle, prepared, b->Geometry) == 1 &&
         GEOSPreparedTouches_r(Context->Handle, prepared, b->Geometry) != 1;
}

TDxfGeometry::TShapePtr TDxfGeometry::WithHole(const TShapePtr& polygon, const TShapePtr& hole) const {
  GEOSContextHandle_t handle = Context->Handle;
  if (GEOSGeomTypeId_r(handle, polygon->Geometry) != GEOS_POLYGON ||
      GEOSGeomTypeId_r(handle, hole->Geometry) != GEOS_POLYGON ||
      GEOSGetNumInteriorRings_r(handle, hole->Geometry) != 0)
    return nullptr;
  const int count = GEOSGetNumInteriorRings_r(handle, polygon->Geometry);
  std::vector<GEOSGeometry*> holes;
  for (int h = 0; h < count; ++h)
    holes.push_back(GEOSGeom_clone_r(handle, GEOSGetInteriorRingN_r(handle, polygon->Geometry, h)));
  holes.push_back(GEOSGeom_clone_r(handle, GEOSGetExteriorRing_r(handle, hole->Geometry)));
  GEOSGeometry* shell = GEOSGeom_clone_r(handle, GEOSGetExteriorRing_r(handle, polygon->Geometry));
  GEOSGeometry* made =
      GEOSGeom_createPolygon_r(handle, shell, holes.data(), static_cast<unsigned>(holes.size()));
  if (made == nullptr) throw Exception("Unable to make an area: " + Context->LastError);
  return std::make_shared<TShape>(handle, made);
}

TDxfPoint TDxfGeometry::PointOnSurface(const TShapePtr& shape) const {
  GEOSGeometry* point = GEOSPointOnSurface_r(Context->Handle, shape->Geometry);
  TDxfPoint result = Origin;
  if (point != nullptr && GEOSisEmpty_r(Context->Handle, point) == 0) {
    double x = 0, y = 0;
    GEOSGeomGetX_r(Context->Handle, point, &x);
    GEOSGeomGetY_r(Context->Handle, point, &y);
    result = {x + Origin.X, y + Origin.Y};
  }
  if (point != nullptr) GEOSGeom_destroy_r(Context->Handle, point);
  return result;
}

namespace {

// Visits the polygons of the geometry that are no slivers.
void ForEachPolygon(GEOSContextHandle_t handle, const GEOSGeometry* geometry, double sliver,
                    const std::function<void(const GEOSGeometry*)>& visit) {
  const int count = GEOSGetNumGeometries_r(handle, geometry);
  for (int i = 0; i < count; ++i) {
    const GEOSGeometry* part = GEOSGetGeometryN_r(handle, geometry, i);
    if (GEOSGeomTypeId_r(handle, part) != GEOS_POLYGON || GEOSisEmpty_r(handle, part)) continue;
    double area = 0;
    GEOSArea_r(handle, part, &area);
    if (area >= sliver) visit(part);
  }
}

}  // namespace

std::vector<TDxfArea> TDxfGeometry::Areas(const TShapePtr& shape) const {
  GEOSContextHandle_t handle = Context->Handle;
  std::vector<TDxfArea> areas;
  ForEachPolygon(handle, shape->Geometry, Tolerance.Sliver, [&](const GEOSGeometry* part) {
    TDxfArea piece;
    piece.Outer = ReadRing(handle, GEOSGetExteriorRing_r(handle, part), Origin);
    const int holes = GEOSGetNumInteriorRings_r(handle, part);
    for (int h = 0; h < holes; ++h) {
      TDxfRing ring = ReadRing(handle, GEOSGetInteriorRingN_r(handle, part, h), Origin);
      if (std::abs(DxfRingArea(ring)) >= Tolerance.Sliver) piece.Holes.push_back(std::move(ring));
    }
    areas.push_back(std::move(piece));
  });
  return areas;
}

std::vector<TDxfGeometry::TShapePtr> TDxfGeometry::Parts(const TShapePtr& shape) const {
  GEOSContextHandle_t handle = Context->Handle;
  std::vector<TShapePtr> parts;
  ForEachPolygon(handle, shape->Geometry, Tolerance.Sliver, [&](const GEOSGeometry* part) {
    parts.push_back(std::make_shared<TShape>(handle, GEOSGeom_clone_r(handle, part)));
  });
  return parts;
}

TDxfBox TDxfGeometry::Box(const TShapePtr& shape, double margin) const {
  TDxfBox box;
  if (IsEmpty(shape)) return box;
  GEOSContextHandle_t handle = Context->Handle;
  GEOSGeom_getXMin_r(handle, shape->Geometry, &box.MinX);
  GEOSGeom_getYMin_r(handle, shape->Geometry, &box.MinY);
  GEOSGeom_getXMax_r(handle, shape->Geometry, &box.MaxX);
  GEOSGeom_getYMax_r(handle, shape->Geometry, &box.MaxY);
  return {box.MinX + Origin.X - margin, box.MinY + Origin.Y - margin, box.MaxX + Origin.X + margin,
          box.MaxY + Origin.Y + margin};
}

namespace {

// Whether every point of the ring lies within the distance of the line through its first point and
// the point farthest from it: an outline doubling back on itself, enclosing nothing.
bool OnOneLine(const TDxfRing& ring, double distance) {
  if (ring.empty()) return false;
  const TDxfPoint& first = ring.front();
  TDxfPoint far = first;
  double farthest = 0;
  for (const TDxfPoint& point : ring)
    if (const double d = std::hypot(point.X - first.X, point.Y - first.Y); d > farthest) {
      farthest = d;
      far = point;
    }
  if (!(farthest > 0)) return true;
  return std::all_of(ring.begin(), ring.end(), [&](const TDxfPoint& point) {
    const double cross = (far.X - first.X) * (point.Y - first.Y) - (far.Y - first.Y) * (point.X - first.X);
    return std::abs(cross) / farthest <= distance;
  });
}

}  // namespace

std::string TDxfGeometry::Fault(const TDxfArea& area) const {
  const TShapePtr polygon = Polygon(area);
  char* reason = GEOSisValidReason_r(Context->Handle, polygon->Geometry);
  std::string text = reason ? reason : "not checked";
  if (reason) GEOSFree_r(Context->Handle, reason);
  if (text == "Valid Geometry") return {};
  if (OnOneLine(area.Outer, Tolerance.Chord)) return "its points lie on one line";
  if (text.find("Self-intersection") != std::string::npos) return "crossing itself";
  return text;
}

std::vector<TDxfArea> TDxfGeometry::TouchingParts(const TDxfRing& ring) const {
  if (ring.size() < 3) return {};
  GEOSContextHandle_t handle = Context->Handle;
  const TShapePtr polygon = Polygon({ring, {}});
  GEOSGeometry* valid = GEOSMakeValid_r(handle, polygon->Geometry);
  if (valid == nullptr) return {};
  const TShapePtr made = std::make_shared<TShape>(handle, PolygonalPart(handle, valid));
  // The ring's signed sum counts each region by how often the ring winds about it: it equals the
  // ground made valid only when every region is wound once, the same way, which a crossing never
  // leaves (the loops of a bow tie wind opposite ways).
  const double ground = Area(made), drawn = std::abs(DxfRingArea(ring));
  if (!(ground >= Tolerance.Sliver) || !(std::abs(ground - drawn) <= 1e-6 * ground)) return {};
  return Areas(made);
}

double TDxfGeometry::RepairedArea(const TDxfRing& ring) const {
  if (ring.size() < 3) return 0;
  const TShapePtr polygon = Polygon({ring, {}});
  GEOSGeometry* valid = GEOSMakeValid_r(Context->Handle, polygon->Geometry);
  double area = 0;
  if (valid == nullptr) return std::abs(DxfRingArea(ring));
  GEOSArea_r(Context->Handle, valid, &area);
  GEOSGeom_destroy_r(Context->Handle, valid);
  return area;
}

// ---- The index of boxes ----

TDxfBox DxfRingBox(const TDxfRing& ring, double margin) {
  TDxfBox box;
  if (ring.empty()) return box;
  box = {ring[0].X, ring[0].Y, ring[0].X, ring[0].Y};
  for (const TDxfPoint& p : ring) {
    box.MinX = std::min(box.MinX, p.X), box.MinY = std::min(box.MinY, p.Y);
    box.MaxX = std::max(box.MaxX, p.X), box.MaxY = std::max(box.MaxY, p.Y);
  }
  return {box.MinX - margin, box.MinY - margin, box.MaxX + margin, box.MaxY + margin};
}

// A packed R-tree (sort-tile-recursive) of the boxes themselves: an index of GEOS's wants a
// geometry kept alive for every box, some 300 bytes each, and a drawing indexes tens of thousands
// of lots and texts. Leaves hold Fan boxes each, near one another; each level above holds the
// boxes about Fan nodes of the level below.
struct TDxfBoxIndex::TTree {
  static constexpr std::size_t Fan = 16;
  std::vector<TDxfBox> Boxes;          // as added
  std::vector<std::uint32_t> Order;    // the boxes' numbers, leaf by leaf
  std::vector<std::vector<TDxfBox>> Levels;  // Levels[0] the leaves', the last the top's
  bool Built = false;

  void Build();
  void Visit(std::size_t level, std::size_t node, const TDxfBox& asked, std::vector<std::size_t>& found) const;
};

namespace {

bool BoxesMeet(const TDxfBox& a, const TDxfBox& b) {
  return a.MinX <= b.MaxX && b.MinX <= a.MaxX && a.MinY <= b.MaxY && b.MinY <= a.MaxY;
}

// The box about the boxes [first, last) of the list, or of the boxes the numbers name.
TDxfBox BoxAbout(const std::vector<TDxfBox>& boxes, std::size_t first, std::size_t last,
                 const std::vector<std::uint32_t>* numbers) {
  TDxfBox about = boxes[numbers ? (*numbers)[first] : first];
  for (std::size_t i = first + 1; i < last; ++i) {
    const TDxfBox& box = boxes[numbers ? (*numbers)[i] : i];
    about.MinX = std::min(about.MinX, box.MinX), about.MinY = std::min(about.MinY, box.MinY);
    about.MaxX = std::max(about.MaxX, box.MaxX), about.MaxY = std::max(about.MaxY, box.MaxY);
  }
  return about;
}

}  // namespace

void TDxfBoxIndex::TTree::Build() {
  Built = true;
  const std::size_t count = Boxes.size();
  Order.resize(count);
  for (std::size_t i = 0; i < count; ++i) Order[i] = static_cast<std::uint32_t>(i);
  // Slices of about the square root of the leaves' count across x, each cut into leaves along y.
  auto centreX = [&](std::uint32_t i) { return Boxes[i].MinX + Boxes[i].MaxX; };
  auto centreY = [&](std::uint32_t i) { return Boxes[i].MinY + Boxes[i].MaxY; };
  std::sort(Order.begin(), Order.end(), [&](std::uint32_t a, std::uint32_t b) { return centreX(a) < centreX(b); });
  const std::size_t leaves = (count + Fan - 1) / Fan;
  const auto slices = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(leaves))));
  const std::size_t slice = std::max<std::size_t>(1, slices) * Fan;
  for (std::size_t first = 0; first < count; first += slice)
    std::sort(Order.begin() + static_cast<std::ptrdiff_t>(first),
              Order.begin() + static_cast<std::ptrdiff_t>(std::min(count, first + slice)),
              [&](std::uint32_t a, std::uint32_t b) { return centreY(a) < centreY(b); });
  std::vector<TDxfBox> level;
  for (std::size_t first = 0; first < count; first += Fan)
    level.push_back(BoxAbout(Boxes, first, std::min(count, first + Fan), &Order));
  Levels.push_back(std::move(level));
  while (Levels.back().size() > Fan) {
    const std::vector<TDxfBox>& below = Levels.back();
    std::vector<TDxfBox> above;
    for (std::size_t first = 0; first < below.size(); first += Fan)
      above.push_back(BoxAbout(below, first, std::min(below.size(), first + Fan), nullptr));
    Levels.push_back(std::move(above));
  }
}

void TDxfBoxIndex::TTree::Visit(std::size_t level, std::size_t node, const TDxfBox& asked,
                                std::vector<std::size_t>& found) const {
  const std::size_t first = node * Fan;
  if (level == 0) {
    for (std::size_t i = first; i < std::min(Order.size(), first + Fan); ++i)
      if (BoxesMeet(Boxes[Order[i]], asked)) found.push_back(Order[i]);
    return;
  }
  const std::vector<TDxfBox>& below = Levels[level - 1];
  for (std::size_t child = first; child < std::min(below.size(), first + Fan); ++child)
    if (BoxesMeet(below[child], asked)) Visit(level - 1, child, asked, found);
}

TDxfBoxIndex::TDxfBoxIndex() : Tree(std::make_unique<TTree>()) {}

TDxfBoxIndex::~TDxfBoxIndex() = default;

void TDxfBoxIndex::Add(const TDxfBox& box) {
  if (Tree->Built) throw Exception("Unable to index an area");
  if (Tree->Boxes.size() >= std::numeric_limits<std::uint32_t>::max()) throw Exception("Too many areas to index");
  Tree->Boxes.push_back(box);
}

const TDxfBox& TDxfBoxIndex::Box(std::size_t number) const { return Tree->Boxes.at(number); }

std::vector<std::size_t> TDxfBoxIndex::Meeting(const TDxfBox& box) const {
  std::vector<std::size_t> found;
  if (Tree->Boxes.empty()) return found;
  if (!Tree->Built) Tree->Build();
  const std::vector<TDxfBox>& top = Tree->Levels.back();
  for (std::size_t node = 0; node < top.size(); ++node)
    if (BoxesMeet(top[node], box)) Tree->Visit(Tree->Levels.size() - 1, node, box, found);
  std::sort(found.begin(), found.end());
  return found;
}
