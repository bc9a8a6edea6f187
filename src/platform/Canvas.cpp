// Colour helpers, the image holder and the state keeping shared by every canvas.
#include "platform/Canvas.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>

#include "platform/Exception.h"

namespace {

struct TNamedColor {
  TColor Color;
  const char* Name;
};

// ColorToString searches this table by the whole value, high byte included, so the special colours
// are found by name too; a colour without an entry is written as hex digits.
constexpr TNamedColor NamedColors[] = {
    {clBlack, "clBlack"},   {clMaroon, "clMaroon"},     {clGreen, "clGreen"},
    {clOlive, "clOlive"},   {clNavy, "clNavy"},         {clPurple, "clPurple"},
    {clTeal, "clTeal"},     {clGray, "clGray"},         {clSilver, "clSilver"},
    {clRed, "clRed"},       {clLime, "clLime"},         {clYellow, "clYellow"},
    {clBlue, "clBlue"},     {clFuchsia, "clFuchsia"},   {clAqua, "clAqua"},
    {clWhite, "clWhite"},   {clNone, "clNone"},         {clDefault, "clDefault"},
    {clWindowText, "clWindowText"}, {clBtnFace, "clBtnFace"}, {clWindow, "clWindow"},
};

// Rounds a x b / c to the nearest integer, halves away from zero; 0 when c is 0.
int MulDivRound(int a, int b, int c) {
  // PixelsPerInch is the divisor in FontSize, so a surface reporting 0 yields size 0. The product
  // below is formed in double, where it cannot overflow int.
  if (c == 0) return 0;
  return int(std::lround(double(a) * double(b) / double(c)));
}

}  // namespace

TColor ColorToRGB(TColor color) {
  switch (color) {
    case clWindowText:
    case clDefault:
    case clNone:
      return clBlack;
    case clBtnFace:
      return RGB(0xF0, 0xF0, 0xF0);
    case clWindow:
      return clWhite;
    default:
      return color & 0xFFFFFF;
  }
}

std::string ColorToString(TColor color) {
  for (const TNamedColor& named : NamedColors)
    if (named.Color == color) return named.Name;
  char text[16];
  std::snprintf(text, sizeof text, "$%08X", unsigned(color));
  return text;
}

TRect IntersectRect(const TRect& a, const TRect& b) {
  TRect result{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
               std::min(a.Bottom, b.Bottom)};
  // Rectangles that lie apart leave crossed edges: spans 0 to 10 and 20 to 30 give Left 20, Right
  // 10. Returning zeros gives every empty result the same value.
  if (result.IsEmpty()) return {};
  return result;
}

// ---- TImage ----

TImage::TImage(int width, int height, std::uint32_t argb) {
  // Width is widened before multiplying: 65536 x 65536 would overflow int and could slip past the
  // limit. Zero sizes pass and give an empty picture.
  if (width < 0 || height < 0 || std::int64_t(width) * height > MaxPixels)
    throw Exception("Invalid picture size " + std::to_string(width) + " x " +
                    std::to_string(height));
  FWidth = width;
  FHeight = height;
  FPixels.assign(std::size_t(width) * std::size_t(height), argb);
}

double TImage::AspectRatio() const {
  if (FWidth < 1) return 0;
  return double(FHeight) / double(FWidth);
}

std::uint32_t TImage::Pixel(int x, int y) const {
  assert(x >= 0 && x < FWidth && y >= 0 && y < FHeight && "pixel outside the picture");
  return FPixels[std::size_t(y) * std::size_t(FWidth) + std::size_t(x)];
}

void TImage::SetPixel(int x, int y, std::uint32_t argb) {
  assert(x >= 0 && x < FWidth && y >= 0 && y < FHeight && "pixel outside the picture");
  FPixels[std::size_t(y) * std::size_t(FWidth) + std::size_t(x)] = argb;
}

// ---- TCanvas ----

void TCanvas::MoveTo(int x, int y) { FPenPos = {x, y}; }

void TCanvas::LineTo(int x, int y) {
  DrawLine(FPenPos, {x, y});
  FPenPos = {x, y};
}

void TCanvas::Line(int x1, int y1, int x2, int y2) {
  MoveTo(x1, y1);
  LineTo(x2, y2);
}

void TCanvas::SetClipRect(const TRect& rect) {
  FHasClip = true;
  FClip = rect;
  ClipChanged();
}

void TCanvas::ClearClip() {
  FHasClip = false;
  // Reset so that two states without a clip compare equal in RestoreState.
  FClip = {};
  ClipChanged();
}

TRect TCanvas::ClipRect() const {
  // The clip is stored as given and cut to the surface only here, so one wholly outside it gives
  // an empty rectangle.
  if (FHasClip) return IntersectRect(FClip, DeviceRect());
  return SurfaceClipRect();
}

void TCanvas::SaveState() {
  FSaved.push_back({Pen, Brush, Font, FPenPos, FHasClip, FClip});
  StateSaved();
}

void TCanvas::RestoreState() {
  assert(!FSaved.empty() && "RestoreState without SaveState");
  if (FSaved.empty()) return;
  // A copy, since pop_back destroys the saved element.
  const TSavedState saved = FSaved.back();
  FSaved.pop_back();
  Pen = saved.Pen;
  Brush = saved.Brush;
  Font = saved.Font;
  FPenPos = saved.PenPos;
  // Compared before the clip fields are overwritten; ClipChanged is then called only for a real
  // difference, after StateRestored.
  const bool clipDiffers = saved.HasClip != FHasClip || saved.Clip != FClip;
  FHasClip = saved.HasClip;
  FClip = saved.Clip;
  StateRestored();
  if (clipDiffers) ClipChanged();
}

// At 96 pixels per inch, 10 points give 13.33, rounded to 13, so Height becomes -13.
void TCanvas::SetFontSize(int points) { Font.Height = -MulDivRound(points, PixelsPerInch(), 72); }

// Height -13 at 96 pixels per inch gives 9.75, rounded to 10 points; a positive cell height gives
// a negative size.
int TCanvas::FontSize() const { return -MulDivRound(Font.Height, 72, PixelsPerInch()); }
