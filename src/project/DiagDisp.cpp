// World-to-pixel transform of a routing diagram view.
#include "project/DiagDisp.h"

#include <algorithm>
#include <cmath>

namespace {

// Far beyond any surface, yet with room to add a client offset and to take differences of two
// pixels without overflowing an int.
constexpr double PixelLimit = 1e9;

// Rounds half to even, as every other rounding of the program does. A point far off a zoomed-in
// view is held at the limit (and NaN put at 0) instead of overflowing the conversion.
int RoundPixel(double value) {
  if (!(value > -PixelLimit)) return value != value ? 0 : static_cast<int>(-PixelLimit);
  if (value > PixelLimit) return static_cast<int>(PixelLimit);
  return static_cast<int>(std::nearbyint(value));
}

}  // namespace

TDiagDisp::TDiagDisp(TCanvas* canvas, TPaintBox* paintBox) : PaintBox(paintBox) {
  SetCanvas(canvas);
}

void TDiagDisp::SetCanvas(TCanvas* canvas) {
  Canvas = canvas;
  if (!canvas) return;
  canvas->Pen.Color = clBlack;
  canvas->Brush.Style = bsClear;
  canvas->Font = TFont{};
  canvas->Font.Name = "Arial";
  canvas->Font.Color = clBlack;
}

TPoint TDiagDisp::WorldToScreen(const TDPoint& world) const {
  return {RoundPixel((world.X - Visible.X1) * Scale) + ClientLeft,
          ClientTop - RoundPixel((world.Y - Visible.Y2) * Scale)};
}

TDPoint TDiagDisp::ScreenToWorld(const TPoint& pixel) const {
  return {(pixel.X - ClientLeft) / Scale + Visible.X1, (ClientTop - pixel.Y) / Scale + Visible.Y2};
}

TRect TDiagDisp::GetClientRect() const { return PaintBox ? PaintBox->ClientRect() : PageRect; }

void TDiagDisp::SetVisibleAroundCentre() {
  const TRect client = GetClientRect();
  ClientLeft = client.Left;
  ClientTop = client.Top;
  Visible = DRectAround(Centre, client.Width() / Scale, client.Height() / Scale);
}

void TDiagDisp::FitWorldRect(const TDRect& rect) {
  const double width = rect.X2 - rect.X1;
  const double height = rect.Y2 - rect.Y1;
  double scale = HUGE_VAL;
  if (width > 0) scale = std::min(scale, ClientWidth() / width);
  if (height > 0) scale = std::min(scale, ClientHeight() / height);
  if (std::isfinite(scale) && scale > 0) Scale = scale;
  Centre = DRectCentre(rect);
  SetVisibleAroundCentre();
}
