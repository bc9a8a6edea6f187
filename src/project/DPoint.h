// Points and rectangles of the routing diagram's world plane (doubles, "Position" units, y up).
#pragma once

#include <cmath>

struct TDPoint {
  double X = 0;
  double Y = 0;
};

// A world rectangle x1, y1, x2, y2.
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

inline TDRect MakeDRect(double x1, double y1, double x2, double y2) { return {x1, y1, x2, y2}; }
inline bool SameDRect(const TDRect& a, const TDRect& b) {
  return a.X1 == b.X1 && a.Y1 == b.Y1 && a.X2 == b.X2 && a.Y2 == b.Y2;
}
inline TDRect UnionDRect(const TDRect& a, const TDRect& b) {
  return {std::fmin(a.X1, b.X1), std::fmin(a.Y1, b.Y1), std::fmax(a.X2, b.X2),
          std::fmax(a.Y2, b.Y2)};
}
