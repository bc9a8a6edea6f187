// World-to-pixel transform of a routing diagram view.
#include "project/DiagDisp.h"

#include <cmath>

#include "platform/Canvas.h"

namespace {

// Rounds half to even, as every other rounding of the program does.
int RoundPixel(double value) { return static_cast<int>(std::nearbyint(value)); }

}  // namespace

TPoint TDiagDisp::WorldToScreen(const TDPoint& world) const {
  return {RoundPixel((world.X - Visible.X1) * Scale) + ClientLeft,
          ClientTop - RoundPixel((world.Y - Visible.Y2) * Scale)};
}

TDPoint TDiagDisp::ScreenToWorld(const TPoint& pixel) const {
  return {(pixel.X - ClientLeft) / Scale + Visible.X1, (ClientTop - pixel.Y) / Scale + Visible.Y2};
}
