// Points and rectangles of the world plane (doubles, y up): the routing diagram's "Position"
// units, a chart's axes, a sketch's lengths. All pure functions.
#pragma once

#include <cmath>

struct TDPoint {
  double X = 0;
  double Y = 0;
};

// A world rectangle x1, y1, x2, y2; normalised when X1 <= X2 and Y1 <= Y2.
struct TDRect {
  double X1 = 0;
  double Y1 = 0;
  double X2 = 0;
  double Y2 = 0;
};

inline TDPoint DPoint(double x, double y) { return {x, y}; }
inline bool IsZeroDPoint(const TDPoint& p) { return p.X == 0 && p.Y == 0; }
inline bool SameDPoint(const TDPoint& a, const TDPoint& b) { return a.X == b.X && a.Y == b.Y; }
inline bool NearDPoint(const TDPoint& a, const TDPoint& b, double tolerance) {
  return std::fabs(a.X - b.X) < tolerance && std::fabs(a.Y - b.Y) < tolerance;
}
inline TDPoint AddDPoint(const TDPoint& a, const TDPoint& b) { return {a.X + b.X, a.Y + b.Y}; }
inline TDPoint SubDPoint(const TDPoint& a, const TDPoint& b) { return {a.X - b.X, a.Y - b.Y}; }
// p1 x w1 / (w1 + w2) + p2 x w2 / (w1 + w2): the point dividing p1-p2 in the ratio w2 : w1.
// (0, 0) when the weights do not add up to a positive total.
inline TDPoint WeightedDPoint(const TDPoint& p1, const TDPoint& p2, double w1, double w2) {
  const double total = w1 + w2;
  if (!(total > 0)) return {};
  return {(p1.X * w1 + p2.X * w2) / total, (p1.Y * w1 + p2.Y * w2) / total};
}

inline TDRect MakeDRect(double x1, double y1, double x2, double y2) { return {x1, y1, x2, y2}; }
inline bool SameDRect(const TDRect& a, const TDRect& b) {
  return a.X1 == b.X1 && a.Y1 == b.Y1 && a.X2 == b.X2 && a.Y2 == b.Y2;
}
// The rectangle with X1 <= X2 and Y1 <= Y2.
inline TDRect NormalizeDRect(const TDRect& r) {
  return {std::fmin(r.X1, r.X2), std::fmin(r.Y1, r.Y2), std::fmax(r.X1, r.X2),
          std::fmax(r.Y1, r.Y2)};
}
inline TDRect UnionDRect(const TDRect& a, const TDRect& b) {
  return {std::fmin(a.X1, b.X1), std::fmin(a.Y1, b.Y1), std::fmax(a.X2, b.X2),
          std::fmax(a.Y2, b.Y2)};
}
inline TDPoint DRectCentre(const TDRect& r) { return {(r.X1 + r.X2) / 2, (r.Y1 + r.Y2) / 2}; }
// The rectangle of that width and height centred on the point.
inline TDRect DRectAround(const TDPoint& centre, double width, double height) {
  return {centre.X - width / 2, centre.Y - height / 2, centre.X + width / 2,
          centre.Y + height / 2};
}
// Wider than high (the diagram is printed in landscape then).
inline bool IsLandscapeDRect(const TDRect& r) { return r.Y2 - r.Y1 < r.X2 - r.X1; }
