// Small drawing helpers on TCanvas: rectangles and points, the world-to-device canvas, dashed
// lines, anchored and fitted text, colour and font-size steps.
#include "project/Gutils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// a x b / c rounded to the nearest integer, halves away from zero; 0 when c is 0.
int MulDivRound(int a, int b, int c) {
  if (c == 0) return 0;
  return static_cast<int>(std::lround(static_cast<double>(a) * b / c));
}

int RoundToPixel(double x) { return static_cast<int>(std::lround(x)); }

}  // namespace

// ---- Pixel rectangles and points ----

TRect InflateRectBy(const TRect& rect, int n) {
  return {rect.Left - n, rect.Top - n, rect.Right + n, rect.Bottom + n};
}

bool RectContainsDPoint(const TRect& rect, const TDPoint& point) {
  return rect.Left <= point.X && point.X < rect.Right && rect.Top <= point.Y &&
         point.Y < rect.Bottom;
}

TPoint RectSize(const TRect& rect) { return {rect.Width(), rect.Height()}; }
TPoint RectTopRight(const TRect& rect) { return {rect.Right, rect.Top}; }
TPoint RectBottomLeft(const TRect& rect) { return {rect.Left, rect.Bottom}; }
TPoint RectBottomRight(const TRect& rect) { return {rect.Right, rect.Bottom}; }

double FitScale(TPoint size, const TDRect& world) {
  const double width = world.X2 - world.X1;
  const double height = world.Y2 - world.Y1;
  // A zero extent would give an infinite scale, and an infinite scale no pixel at all.
  if (width > 0 && height > 0) return std::min(size.X / width, size.Y / height);
  if (width > 0) return size.X / width;
  if (height > 0) return size.Y / height;
  return 1;
}

TRect FitAspectRect(const TRect& rect, int percent, bool centred) {
  TRect out = rect;
  const int width = rect.Width();
  const int height = rect.Height();
  const int wantedHeight = MulDivRound(width, percent, 100);
  const int wantedWidth = MulDivRound(height, 100, percent);
  if (wantedHeight <= 0 || wantedWidth <= 0) return out;
  if (wantedWidth < width) {
    out.Left = rect.Left + (width - wantedWidth) / 2;
    out.Right = out.Left + wantedWidth;
  } else if (wantedHeight < height) {
    if (centred) out.Top = rect.Top + (height - wantedHeight) / 2;
    out.Bottom = out.Top + wantedHeight;
  }
  return out;
}

// ---- Colours and fonts ----

TColor ShiftColour(TColor colour, int n) {
  const TColor rgb = ColorToRGB(colour);
  const auto shift = [n](int value) { return std::clamp(value + n, 0, 255); };
  return RGB(shift(GetRValue(rgb)), shift(GetGValue(rgb)), shift(GetBValue(rgb)));
}

int StepFontSize(int size, int n) { return size < 0 ? size - n : size + n; }

// ---- Text and lines ----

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

void DrawLevelLabels(TCanvas& canvas, const TRect& bounds, int x, bool rightwards,
                     const std::vector<std::pair<int, std::string>>& labels, int penWidth) {
  const int tick = 6 * penWidth;
  const int height = canvas.TextHeight("0");
  std::vector<int> written;
  for (const auto& [y, text] : labels) {
    // A row on the edge (rounded a pixel past it) keeps its label, moved inside: labels are
    // kept apart where they are written.
    if (y < bounds.Top - height || y > bounds.Bottom + height) continue;
    const int top = std::clamp(y - height / 2, bounds.Top, std::max(bounds.Top, bounds.Bottom - height));
    if (std::any_of(written.begin(), written.end(), [&](int other) { return std::abs(other - top) < height; }))
      continue;
    written.push_back(top);
    canvas.Pen = TPen{clBlack, penWidth, psSolid, pmCopy};
    canvas.Line(x, y, rightwards ? x + tick : x - tick, y);
    canvas.Brush.Style = bsClear;
    DrawAnchoredText(canvas, rightwards ? x + tick + penWidth : x - tick - penWidth, y, bounds,
                     rightwards ? 1 : 7, text);
  }
}

void DrawCentredFittedText(TCanvas& canvas, int x, int& y, int maxWidth, const std::string& text) {
  const int savedHeight = canvas.Font.Height;
  int width = canvas.TextWidth(text);
  if (maxWidth > 0 && width > maxWidth) {
    // Never down to 0: a height of 0 would mean the destination's default size.
    const int scaled = MulDivRound(savedHeight, maxWidth, width);
    canvas.Font.Height = scaled != 0 ? scaled : (savedHeight < 0 ? -1 : 1);
    width = canvas.TextWidth(text);
  }
  canvas.TextOut(x - width / 2, y, text);
  y += std::abs(canvas.Font.Height);
  canvas.Font.Height = savedHeight;
}

// ---- TUserCanvas ----

TUserCanvas::TUserCanvas(TCanvas& canvas, const TRect& rect)
    : Canvas(canvas),
      DeviceRect{rect.Left, rect.Top, std::max(rect.Left, rect.Right - 1),
                 std::max(rect.Top, rect.Bottom - 1)} {}

void TUserCanvas::SetWorld(const TDRect& world, bool centred) {
  Scale = FitScale(RectSize(DeviceRect), world);
  Origin = {world.X1, world.Y1};
  const int worldWidth = RoundToPixel((world.X2 - world.X1) * Scale);
  OffsetX = centred ? (DeviceRect.Left + DeviceRect.Right - worldWidth) / 2 : DeviceRect.Left;
  OffsetY = RoundToPixel((world.Y2 - world.Y1) * Scale) + DeviceRect.Top;
}

TPoint TUserCanvas::ToDevice(double x, double y) const {
  return {RoundToPixel((x - Origin.X) * Scale) + OffsetX,
          OffsetY - RoundToPixel((y - Origin.Y) * Scale)};
}

TRect TUserCanvas::WorldRectToDevice(const TDRect& world) const {
  const TPoint bottomLeft = ToDevice(world.X1, world.Y1);
  const TPoint topRight = ToDevice(world.X2, world.Y2);
  return {bottomLeft.X, topRight.Y, topRight.X, bottomLeft.Y};
}

void TUserCanvas::DeviceLine(TPoint p1, TPoint p2) { Canvas.Line(p1.X, p1.Y, p2.X, p2.Y); }

void TUserCanvas::Line(const TDPoint& p1, const TDPoint& p2) {
  DeviceLine(PointToDevice(p1), PointToDevice(p2));
}

void TUserCanvas::DeviceRectangle(const TRect& rect) { Canvas.Rectangle(rect); }

void TUserCanvas::Rectangle(const TDRect& world) { DeviceRectangle(WorldRectToDevice(world)); }
