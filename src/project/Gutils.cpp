// Small drawing helpers on TCanvas: rectangle growth, dashed lines and anchored text.
#include "project/Gutils.h"

#include <algorithm>
#include <cmath>

TRect InflateRectBy(const TRect& rect, int n) {
  return {rect.Left - n, rect.Top - n, rect.Right + n, rect.Bottom + n};
}

bool RectContainsDPoint(const TRect& rect, const TDPoint& point) {
  return rect.Left <= point.X && point.X < rect.Right && rect.Top <= point.Y &&
         point.Y < rect.Bottom;
}

void DrawDashedLine(TPoint p1, TPoint p2, int dash, TCanvas& canvas) {
  const double dx = p2.X - p1.X;
  const double dy = p2.Y - p1.Y;
  const long length = std::lround(std::hypot(dx, dy));
  if (length <= 0) return;
  const long d = std::clamp<long>(dash, 1, length);
  // One dash-and-gap period along the line, in pixels of x and y.
  const double sx = dx * d / length;
  const double sy = dy * d / length;
  const auto at = [&](long steps) {
    return TPoint{p1.X + static_cast<int>(std::lround(steps * sx)),
                  p1.Y + static_cast<int>(std::lround(steps * sy))};
  };
  const long dashes = (length / d) / 2;
  for (long k = 0; k < dashes; ++k) {
    const TPoint from = at(2 * k);
    const TPoint to = at(2 * k + 1);
    canvas.Line(from.X, from.Y, to.X, to.Y);
  }
}

void DrawAnchoredText(TCanvas& canvas, int x, int y, const TRect& bounds, int anchor,
                      const std::string& text) {
  const TPoint extent = canvas.TextExtent(text);
  int left = x;
  int top = y;
  switch (anchor / 3) {
    case 1: left -= extent.X / 2; break;
    case 2: left -= extent.X; break;
    default: break;
  }
  switch (anchor % 3) {
    case 1: top -= extent.Y / 2; break;
    case 2: top -= extent.Y; break;
    default: break;
  }
  left = std::max(std::min(left, bounds.Right - extent.X), bounds.Left);
  top = std::max(std::min(top, bounds.Bottom - extent.Y), bounds.Top);
  canvas.TextOut(left, top, text);
}
