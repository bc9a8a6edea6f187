// The reach on the profile page of the node report: its extents (length and the span from the
// outlet invert to the top of the inlet) and a side view of the empty conduit or channel, the
// peak water and any inside fill, from the inlet at the left to the outlet at the right, with
// the elevations it stands on.
#include "routing/Reach.h"

#include <cmath>

#include "platform/Canvas.h"
#include "project/Gutils.h"
#include "project/Project.h"
#include "project/Uunits.h"

namespace {

constexpr TColor FrameColor = 0x004080;  // red 128, green 64, blue 0
constexpr TColor FrameFill = 0xC0E0FF;   // red 255, green 224, blue 192
constexpr int MinDrawnPixels = 4;

// The band from the bottom line up to h pixels above it, from the inlet (left) to the outlet.
void FillBand(TCanvas& canvas, const TRect& r, int inletBottom, int outletBottom, int h,
              TColor color) {
  canvas.Brush.Color = color;
  canvas.Brush.Style = bsSolid;
  canvas.Polygon({Point(r.Left, inletBottom), Point(r.Left, inletBottom - h),
                  Point(r.Right, outletBottom - h), Point(r.Right, outletBottom)});
}

int Pixels(double value, double scale) { return static_cast<int>(std::lround(value * scale)); }

}  // namespace

void TReach::GetProfileExtents(TProfileExtents& extents) {
  extents.fill(0);
  if (!IsDescribed()) return;
  extents[0] = Length;
  extents[3] = OutletInvert;
  extents[4] = InletInvert + FullDepth();
  extents[2] = extents[4] - extents[3];
  extents[6] = Length;
}

void TReach::DrawProfile(TCanvas& canvas, const TRect& rect, int lineWidth, int flags,
                         const TProfileExtents& extents) {
  TNode::DrawProfile(canvas, rect, lineWidth, flags, extents);
  TRect r = rect;
  if (flags & pfFramed) {
    canvas.Pen = TPen{FrameColor, 2 * lineWidth, psSolid, pmCopy};
    canvas.Brush = TBrush{FrameFill, bsSolid};
    canvas.Rectangle(r);
    r = InflateRectBy(r, -2 * lineWidth);
  }
  if (!(r.Width() > MinDrawnPixels && r.Height() > MinDrawnPixels && extents[0] > 0 &&
        extents[2] > 0))
    return;

  const double scale = r.Height() / extents[2];  // pixels per elevation unit
  const int drop = Pixels(InletInvert - OutletInvert, scale);
  const int full = Pixels(FullDepth(), scale);
  const int peak = Pixels(PeakDepth(), scale);
  const int fill = Pixels(ReachPipeFill(*this), scale);
  const int outletBottom = r.Bottom;
  const int inletBottom = r.Bottom - drop;

  canvas.Pen = TPen{clWhite, 0, psSolid, pmCopy};
  FillBand(canvas, r, inletBottom, outletBottom, full, clWhite);
  FillBand(canvas, r, inletBottom, outletBottom, peak, clAqua);
  if (fill > 0) FillBand(canvas, r, inletBottom, outletBottom, fill, clGray);

  // The outline: the walls at both ends, the bed between them and a pipe's crown.
  const int outlineWidth = 2 * lineWidth;
  const TPoint outletTop = Point(r.Right, outletBottom - full), outlet = Point(r.Right, outletBottom);
  const TPoint inlet = Point(r.Left, inletBottom), inletTop = Point(r.Left, inletBottom - full);
  std::vector<TDrawnLine> outline = {
      {outletTop, outlet, outlineWidth}, {outlet, inlet, outlineWidth}, {inlet, inletTop, outlineWidth}};
  if (IsPipe()) outline.push_back({inletTop, outletTop, outlineWidth});
  canvas.Pen = TPen{clBlack, outlineWidth, psSolid, pmCopy};
  canvas.Polyline({outletTop, outlet, inlet, inletTop});
  if (IsPipe()) canvas.Line(inletTop.X, inletTop.Y, outletTop.X, outletTop.Y);

  // The elevations the side view stands on, clear of its outline: the inverts first, then the
  // peak water and the top at the inlet.
  canvas.Font.Style.reset();
  const TUnit& elevation = Project->GetUnit("Elev");
  std::vector<TLevelLabel> atInlet = {{inletBottom, "Inlet " + elevation.FormatValue(InletInvert, true)}};
  if (peak > 0)
    atInlet.push_back({inletBottom - peak, "Peak " + elevation.FormatValue(InletInvert + PeakDepth(), true)});
  atInlet.push_back({inletBottom - full, "Top " + elevation.FormatValue(InletInvert + FullDepth(), true)});
  DrawLevelLabels(canvas, r, r.Right - 2 * lineWidth, false,
                  {{outletBottom, "Outlet " + elevation.FormatValue(OutletInvert, true)}}, outline, lineWidth);
  DrawLevelLabels(canvas, r, r.Left + 2 * lineWidth, true, atInlet, outline, lineWidth);

  if (flags & pfUntitled) return;
  canvas.Font.Style.reset();
  canvas.Font.Style.set(fsBold);
  canvas.Brush.Style = bsClear;
  DrawAnchoredText(canvas, r.Right - 20 * lineWidth, r.Top + 20 * lineWidth, r, 6, GetLongLabel());
}
