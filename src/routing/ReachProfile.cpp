// The reach on the profile page of the node report: its extents (length and the span from the
// outlet invert to the top of the inlet) and a side view of the empty conduit or channel, the
// peak water and any inside fill, from the inlet at the left to the outlet at the right, between
// an axis of the elevations it stands on and one of the distance along it.
#include "routing/Reach.h"

#include <algorithm>
#include <cmath>
#include <vector>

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
  // A reach not yet described has nothing to draw, nor a title to give it.
  if (!(r.Width() > MinDrawnPixels && r.Height() > MinDrawnPixels && extents[0] > 0 && extents[2] > 0)) return;
  // The title is written over the side view: its levels keep clear of where it will stand.
  std::optional<TChartTitle> title;
  if (!(flags & pfUntitled))
    title.emplace(canvas, TPoint{r.Right - 20 * lineWidth, r.Top + 20 * lineWidth}, r, 6, GetLongLabel());
  DrawSideView(canvas, r, lineWidth, extents, title ? std::optional<TRect>(title->Box) : std::nullopt);
  if (title) title->Draw(canvas);
}

// The side view between two axes, as a profile reads: at the left the elevations it stands on
// (the inverts, the peak water and the top), along the bottom the distance from the inlet.
void TReach::DrawSideView(TCanvas& canvas, const TRect& area, int lineWidth, const TProfileExtents& extents,
                          const std::optional<TRect>& title) {
  canvas.Font.Style.reset();
  // The axes' text a size smaller, as axes are labelled.
  const int fontHeight = canvas.Font.Height;
  canvas.Font.Height = fontHeight * 3 / 4 != 0 ? fontHeight * 3 / 4 : fontHeight;
  const TUnit& elevation = Project->GetUnit("Elev");
  const TUnit& distance = Project->GetUnit("ReachLen");
  const int w = lineWidth;
  const int tick = 6 * w;
  struct TLevel {
    const char* Name;
    double Elevation;
  };
  std::vector<TLevel> levels = {{"Inlet ", InletInvert}, {"Outlet ", OutletInvert}};
  if (PeakDepth() > 0) levels.push_back({"Peak ", InletInvert + PeakDepth()});
  levels.push_back({"Top ", InletInvert + FullDepth()});
  int labelWidth = 0;
  for (const TLevel& level : levels)
    labelWidth = std::max(labelWidth, canvas.TextWidth(level.Name + elevation.FormatValue(level.Elevation, true)));
  const int textHeight = canvas.TextHeight("0");
  // Room for the levels' labels left of the elevation axis, for the distances below the other,
  // and for half a label above the top, the labels clear of the frame.
  const int gap = LabelGap(w);
  const TRect r{area.Left + gap + labelWidth + tick + 4 * w, area.Top + gap + textHeight / 2, area.Right - tick,
                area.Bottom - DistanceMarksHeight(canvas, w) - 2 * w};
  if (r.Width() <= MinDrawnPixels || r.Height() <= MinDrawnPixels) {
    canvas.Font.Height = fontHeight;
    return;
  }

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
  const int outlineWidth = 2 * w;
  const TPoint outletTop = Point(r.Right, outletBottom - full), outlet = Point(r.Right, outletBottom);
  const TPoint inlet = Point(r.Left, inletBottom), inletTop = Point(r.Left, inletBottom - full);
  canvas.Pen = TPen{clBlack, outlineWidth, psSolid, pmCopy};
  canvas.Polyline({outletTop, outlet, inlet, inletTop});
  if (IsPipe()) canvas.Line(inletTop.X, inletTop.Y, outletTop.X, outletTop.Y);

  // The axes, clear of the outline: the elevations down the left, the distance along the bottom.
  const int axisX = r.Left - 2 * w;
  const int axisY = r.Bottom + 2 * w;
  canvas.Pen = TPen{clBlack, w, psSolid, pmCopy};
  canvas.Line(axisX, r.Top, axisX, axisY);
  canvas.Line(axisX, axisY, r.Right, axisY);
  // The distances start at the axis, clear of the levels written left of it.
  DrawDistanceMarks(canvas, TRect{axisX, area.Top, area.Right, area.Bottom}, axisY,
                    {{r.Left, distance.FormatValue(0, true)}, {r.Right, distance.FormatValue(Length, true)}}, w);
  std::vector<TLevelLabel> labels;
  for (const TLevel& level : levels)
    labels.push_back({r.Bottom - Pixels(level.Elevation - OutletInvert, scale),
                      level.Name + elevation.FormatValue(level.Elevation, true), level.Elevation});
  std::vector<TRect> taken;
  if (title) taken.push_back(*title);
  DrawLevelLabels(canvas, area, axisX, false, labels, {}, w, false, taken);
  canvas.Font.Height = fontHeight;
}
