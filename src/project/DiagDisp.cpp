// World-to-pixel transform of a routing diagram view.
#include "project/DiagDisp.h"

#include <cmath>

#include "platform/Canvas.h"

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

TPoint TDiagDisp::WorldToScreen(const TDPoint& world) const {
  return {RoundPixel((world.X - Visible.X1) * Scale) + ClientLeft,
          ClientTop - RoundPixel((world.Y - Visible.Y2) * Scale)};
}

TDPoint TDiagDisp::ScreenToWorld(const TPoint& pixel) const {
  return {(pixel.X - ClientLeft) / Scale + Visible.X1, (ClientTop - pixel.Y) / Scale + Visible.Y2};
}
