// Conduit and channel cross-section sketches on a TCanvas.
#include "reports/Dutils.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "project/Settings.h"
#include "project/Sutils.h"
#include "routing/Hutils.h"
#include "routing/PipeUtils.h"

namespace {

int Round(double x) { return static_cast<int>(std::lround(x)); }

bool Stretching() { return Settings().XSstretch; }

// Depth of water to draw: below 0 or above the height means full.
double WaterDepth(double depth, double height) {
  return depth < 0 || depth > height ? height : depth;
}

// Paints closed shapes with the brush only; restores the pen when it goes.
class TClearPen {
public:
  explicit TClearPen(TCanvas& canvas) : FCanvas(canvas), FPen(canvas.Pen) { canvas.Pen.Style = psClear; }
  ~TClearPen() { FCanvas.Pen = FPen; }
  TClearPen(const TClearPen&) = delete;
  TClearPen& operator=(const TClearPen&) = delete;

private:
  TCanvas& FCanvas;
  TPen FPen;
};

// Runs draw with a temporary brush colour.
template <typename TDraw>
void WithBrushColor(TCanvas& canvas, TColor color, TDraw draw) {
  const TBrush brush = canvas.Brush;
  canvas.Brush.Color = color;
  canvas.Brush.Style = bsSolid;
  draw();
  canvas.Brush = brush;
}

// Outlines with a solid pen and a clear brush, then restores both.
template <typename TDraw>
void Outline(TCanvas& canvas, TDraw draw) {
  const TBrush brush = canvas.Brush;
  const TPenStyle style = canvas.Pen.Style;
  canvas.Brush.Style = bsClear;
  canvas.Pen.Style = psSolid;
  draw();
  canvas.Brush = brush;
  canvas.Pen.Style = style;
}

void DrawStretchMark(TCanvas& canvas, const TRect& rect) {
  const TBrush brush = canvas.Brush;
  canvas.Brush.Style = bsClear;
  // At the sketch's lower right, where a channel's sloping sides leave room: at its lower left it
  // stood right over the key line's own mark below the sketch, a lone mark above the same mark.
  canvas.TextOut(rect.Right - canvas.TextWidth(StretchMark), rect.Bottom - canvas.TextHeight(StretchMark),
                 StretchMark);
  canvas.Brush = brush;
}

// The sketch box of a conduit: scaled to fit inside the rectangle, the pen's width kept inside.
struct TConduitBox {
  int PenWidth = 1;
  int Left = 0, Top = 0;
  double Scale = 0;
  double Width = 0, Height = 0;  // of the section

  TConduitBox(const TCanvas& canvas, const TRect& rect, double width, double height)
      : PenWidth(std::max(canvas.Pen.Width, 1)), Width(width), Height(height) {
    const int half = PenWidth / 2;
    Left = rect.Left + half;
    Top = rect.Top + half;
    Scale = std::min((rect.Height() - PenWidth) / height, (rect.Width() - PenWidth) / width);
  }
  bool Usable() const { return Scale > 0 && std::isfinite(Scale); }
  int Right() const { return Left + Round(Width * Scale); }
  int Bottom() const { return Top + Round(Height * Scale); }
  int CentreX() const { return Left + Round(Width / 2 * Scale); }
  // A point at a height above the invert and an offset from the centre line.
  TPoint At(double height, double offset) const {
    return {CentreX() + Round(offset * Scale), Bottom() - Round(height * Scale)};
  }
  // The box of a circle through its top-left (height, offset) and bottom-right corners.
  TRect CircleBox(double topHeight, double leftOffset, double bottomHeight, double rightOffset) const {
    const TPoint a = At(topHeight, leftOffset);
    const TPoint b = At(bottomHeight, rightOffset);
    return {a.X, a.Y, b.X, b.Y};
  }
};

// The part of an ellipse's box below a horizontal line through two of its points.
void ChordBelow(TCanvas& canvas, const TRect& box, int y, int leftX, int rightX) {
  canvas.Chord(box, {leftX, y}, {rightX, y});
}

void DrawRoundPipe(TCanvas& canvas, TRect& rect, const TPipeShape& shape, double depth) {
  const double diameter = shape.Diam;
  const int penWidth = std::max(canvas.Pen.Width, 1);
  const int half = penWidth / 2;
  const int side = std::min(rect.Width(), rect.Height());
  const int radius = (side - penWidth) / 2;
  if (radius <= 0) return;
  const int pixels = 2 * radius;
  const TRect box{rect.Left + half, rect.Top + half, rect.Left + half + pixels, rect.Top + half + pixels};
  const double water = WaterDepth(depth, diameter);
  const double fill = std::min(shape.Fill, diameter);
  if (water >= diameter && fill <= 0) {
    canvas.Ellipse(box);  // a full pipe: water and outline at once
    rect.Bottom = box.Bottom + penWidth;
    return;
  }
  {
    // A chord below the level: inset from the box sides where the level meets the circle.
    const auto chord = [&](double level) {
      const int a = std::clamp(Round(level / diameter * pixels), 0, pixels);
      const int inset = radius - Round(std::sqrt(double(radius) * radius - double(radius - a) * (radius - a)));
      if (inset < radius || a == pixels) ChordBelow(canvas, box, box.Bottom - a, box.Left + inset, box.Right - inset);
    };
    TClearPen clear(canvas);
    chord(water);
    if (fill > 0) WithBrushColor(canvas, clGray, [&] { chord(fill); });
  }
  Outline(canvas, [&] { canvas.Ellipse(box); });
  rect.Bottom = box.Bottom + penWidth;
}

void DrawBox(TCanvas& canvas, TRect& rect, const TPipeShape& shape, double depth) {
  const TConduitBox box(canvas, rect, shape.Width, shape.Height);
  if (!box.Usable()) return;
  const int bottom = box.Bottom();
  const int right = box.Right();
  const double water = WaterDepth(depth, shape.Height);
  const int waterTop = water >= shape.Height ? box.Top : bottom - Round(water * box.Scale);
  const int fillTop = shape.Fill >= shape.Height ? box.Top
                      : shape.Fill > 0           ? bottom - Round(shape.Fill * box.Scale)
                                                 : bottom;
  {
    TClearPen clear(canvas);
    if (fillTop < bottom) WithBrushColor(canvas, clGray, [&] { canvas.Rectangle({box.Left, fillTop, right, bottom}); });
    if (waterTop < fillTop) canvas.Rectangle({box.Left, waterTop, right, fillTop});
  }
  Outline(canvas, [&] { canvas.Rectangle({box.Left, box.Top, right, bottom}); });
  rect.Bottom = bottom + box.PenWidth;
}

void DrawEllipse(TCanvas& canvas, TRect& rect, const TPipeShape& shape, double depth) {
  const TConduitBox box(canvas, rect, shape.Width, shape.Height);
  if (!box.Usable()) return;
  const TRect oval{box.Left, box.Top, box.Right(), box.Bottom()};
  const double water = WaterDepth(depth, shape.Height);
  if (water < shape.Height || shape.Fill > 0) {
    const auto chord = [&](double level) {
      const int a = Round(level * box.Scale);
      if (a >= oval.Height()) {
        canvas.Ellipse(oval);
      } else if (a > 0) {
        const double width = EllipseWidthAtDepth(shape.Width, shape.Height, level);
        const int inset = Round((shape.Width - width) / 2 * box.Scale);
        ChordBelow(canvas, oval, oval.Bottom - a, oval.Left + inset, oval.Right - inset);
      }
    };
    TClearPen clear(canvas);
    chord(water);
    if (shape.Fill > 0) WithBrushColor(canvas, clGray, [&] { chord(std::min(shape.Fill, shape.Height)); });
    Outline(canvas, [&] { canvas.Ellipse(oval); });
  } else {
    canvas.Ellipse(oval);  // full: water and outline at once
  }
  rect.Bottom = oval.Bottom + box.PenWidth;
}

// The water and fill of an arched shape, whose filled outline the caller paints: water fills the
// whole shape, then white covers it above the water line and grey paints the fill.
template <typename TFillShape>
void PaintArchedWater(TCanvas& canvas, const TRect& rect, const TConduitBox& box, double water, double fill,
                      TFillShape fillShape) {
  TClearPen clear(canvas);
  const int sketchRight = rect.Left + Round(box.Width * box.Scale) + box.PenWidth;
  if (water > 0) {
    fillShape();
    if (water < box.Height) {
      const int line = rect.Top + Round((box.Height - water) * box.Scale) + Round(box.PenWidth / 2.0);
      WithBrushColor(canvas, clWhite, [&] { canvas.Rectangle({rect.Left, rect.Top, sketchRight, line}); });
    }
  }
  if (fill > 0) {
    const int top = rect.Top + Round((box.Height - std::min(fill, box.Height)) * box.Scale + box.PenWidth / 2.0);
    const int bottom = rect.Top + Round(box.Height * box.Scale + box.PenWidth);
    WithBrushColor(canvas, clGray, [&] { canvas.Rectangle({rect.Left, top, sketchRight, bottom}); });
  }
}

void DrawArch(TCanvas& canvas, TRect& rect, const TPipeShape& shape, double depth) {
  TShapeCache cache;
  ArchSectionProps(shape, cache, false, shape.Height);
  const TConduitBox box(canvas, rect, shape.Width, shape.Height);
  if (!box.Usable()) return;
  const double span = cache.HalfWidth;
  const double spring = cache.WallHeight;
  const double radius = shape.Rtop;
  const TRect top = box.CircleBox(shape.Height, -radius, shape.Height - 2 * radius, radius);
  const std::vector<TPoint> lower = {box.At(spring, -span), box.At(0, -span), box.At(0, span), box.At(spring, span)};
  PaintArchedWater(canvas, rect, box, WaterDepth(depth, shape.Height), shape.Fill, [&] {
    canvas.Chord(top, lower[3], lower[0]);
    canvas.Polygon(lower);
  });
  Outline(canvas, [&] {
    canvas.Arc(top, lower[3], lower[0]);
    canvas.Polyline(lower);
  });
  rect.Bottom = rect.Top + static_cast<int>(std::floor(shape.Height * box.Scale)) + box.PenWidth;
}

void DrawThreeRadius(TCanvas& canvas, TRect& rect, const TPipeShape& shape, double depth) {
  TShapeCache cache;
  PipeArchSectionProps(shape, cache, false, shape.Height);
  const TConduitBox box(canvas, rect, shape.Width, shape.Height);
  if (!box.Usable()) return;
  const double rt = shape.Rtop, rb = shape.Rbot, rc = shape.Rcor;
  const TPoint leftUpper = box.At(cache.Yt, -cache.Xt), rightUpper = box.At(cache.Yt, cache.Xt);
  const TPoint leftLower = box.At(cache.Yb, -cache.Xb), rightLower = box.At(cache.Yb, cache.Xb);
  struct TArc {
    TRect Box;
    TPoint From, To;
  };
  const TArc arcs[] = {
      {box.CircleBox(shape.Height, -rt, shape.Height - 2 * rt, rt), rightUpper, leftUpper},
      {box.CircleBox(cache.Yc + rc, -cache.Xc - rc, cache.Yc - rc, -cache.Xc + rc), leftUpper, leftLower},
      {box.CircleBox(2 * rb, -rb, 0, rb), leftLower, rightLower},
      {box.CircleBox(cache.Yc + rc, cache.Xc - rc, cache.Yc - rc, cache.Xc + rc), rightLower, rightUpper},
  };
  PaintArchedWater(canvas, rect, box, WaterDepth(depth, shape.Height), shape.Fill, [&] {
    for (const TArc& arc : arcs) canvas.Chord(arc.Box, arc.From, arc.To);
    canvas.Polygon({leftUpper, leftLower, rightLower, rightUpper});
  });
  Outline(canvas, [&] {
    for (const TArc& arc : arcs) canvas.Arc(arc.Box, arc.From, arc.To);
  });
  rect.Bottom = rect.Top + static_cast<int>(std::floor(shape.Height * box.Scale)) + box.PenWidth;
}

// Where the segment from a to b meets the horizontal line y; a level segment gives b.
TPoint CrossingAt(TPoint a, TPoint b, int y) {
  if (a.Y == b.Y) return b;
  return {a.X + Round(double(y - a.Y) * (b.X - a.X) / (b.Y - a.Y)), y};
}

}  // namespace

void DrawCrossSection(TCanvas& canvas, TRect& rect, const TPipeShape& shape, double depth) {
  const bool round = shape.Shape == TPipeShapeType::Round;
  if (round ? !(shape.Diam > 0) : !(shape.Width > 0 && shape.Height > 0)) return;
  try {
    switch (shape.Shape) {
      case TPipeShapeType::None:
        return;
      case TPipeShapeType::Round:
        return DrawRoundPipe(canvas, rect, shape, depth);
      case TPipeShapeType::Box:
        return DrawBox(canvas, rect, shape, depth);
      case TPipeShapeType::Arch:
        return DrawArch(canvas, rect, shape, depth);
      case TPipeShapeType::PipeArch:
      case TPipeShapeType::Elliptical:
        return DrawThreeRadius(canvas, rect, shape, depth);
      case TPipeShapeType::Ellipse:
        return DrawEllipse(canvas, rect, shape, depth);
    }
  } catch (const std::exception&) {
    // Radii that cannot form the shape: the editor's readout names the fault; nothing to sketch.
  }
}

bool DrawTrapezoidSection(TCanvas& canvas, TRect& rect, double bottomWidth, double channelDepth,
                          double leftSlope, double rightSlope, double depth) {
  const double topWidth = channelDepth * leftSlope + bottomWidth + channelDepth * rightSlope;
  if (!(channelDepth > 0) || !(topWidth > 0)) return false;
  const double across = (rect.Width() - 1) / topWidth;
  const double down = (rect.Height() - 1) / channelDepth;
  const double scale = std::min(across, down);
  if (!(scale > 0)) return false;
  const double vertical = Stretching() ? down : scale;
  const int left = rect.Left, top = rect.Top;
  const int xl = left + Round(channelDepth * leftSlope * scale);
  const int yb = top + Round(channelDepth * vertical);
  const int xr = xl + Round(bottomWidth * scale);
  const std::vector<TPoint> channel = {{left, top}, {xl, yb}, {xr, yb}, {xr + Round(channelDepth * rightSlope * scale), top}};
  const double water = WaterDepth(depth, channelDepth);
  if (water > 0) {
    TClearPen clear(canvas);
    if (water >= channelDepth) {
      canvas.Polygon(channel);
    } else {
      const int y = yb - Round(water * vertical);
      canvas.Polygon({{xl - Round(leftSlope * water * scale), y}, {xl, yb}, {xr, yb}, {xr + Round(rightSlope * water * scale), y}});
    }
  }
  Outline(canvas, [&] { canvas.Polyline(channel); });
  const bool stretched = vertical > scale;
  if (stretched) DrawStretchMark(canvas, rect);
  rect.Bottom = yb + 1;
  return stretched;
}

bool DrawRoundSection(TCanvas& canvas, TRect& rect, double topWidth, double channelDepth, double depth) {
  if (!(channelDepth > 0) || !(topWidth > 0)) return false;
  double down = (rect.Height() - 1) / channelDepth;
  const double scale = std::min(down, (rect.Width() - 1) / topWidth);
  if (!(scale > 0)) return false;
  if (!Stretching()) down = scale;
  const int left = rect.Left, top = rect.Top;
  const int width = std::max(2, Round(topWidth * scale));
  const int sag = std::max(2, Round(channelDepth * down));
  // The channel is the lower third of an ellipse; its rim meets the line y = top just inside the
  // ellipse's sides.
  const TRect oval{left, top - 2 * sag, left + width, top + sag};
  const double water = WaterDepth(depth, channelDepth);
  const int a = std::min(sag, Round(water / channelDepth * sag));
  if (a > 1) {
    const int g = (3 * sag) / 2;
    const double ratio = double(g - a) / g;
    const int inset = Round((1 - std::sqrt(1 - ratio * ratio)) * (width / 2));
    TClearPen clear(canvas);
    ChordBelow(canvas, oval, top + sag - a, left + inset, left + width - inset);
  }
  Outline(canvas, [&] { canvas.Arc(oval, {left + width / 35, top}, {left + width - width / 35, top}); });
  const bool stretched = scale < down;
  if (stretched) DrawStretchMark(canvas, rect);
  rect.Bottom = top + sag + 1;
  return stretched;
}

bool DrawCustomSection(TCanvas& canvas, TRect& rect, const TSectionOutline& outline, double depth) {
  const size_t n = std::min(outline.Station.size(), outline.Elevation.size());
  if (n < 2) return false;
  const auto [minStation, maxStation] = std::minmax_element(outline.Station.begin(), outline.Station.begin() + n);
  const auto [minElevation, maxElevation] = std::minmax_element(outline.Elevation.begin(), outline.Elevation.begin() + n);
  const double width = *maxStation - *minStation;
  const double range = *maxElevation - *minElevation;
  if (!(width > 0) || !(range > 0)) return false;
  // Pixels per unit of each axis.
  double sx = (rect.Width() - 1) / width;
  double sy = (rect.Height() - 1) / range;
  const double scale = std::min(sx, sy);
  if (!(scale > 0)) return false;
  sx = scale;
  if (!Stretching()) sy = scale;

  std::vector<TPoint> points(n);
  int lowest = rect.Top;
  for (size_t i = 0; i < n; ++i) {
    points[i] = {rect.Left + Round((outline.Station[i] - *minStation) * sx),
                 rect.Top + Round((*maxElevation - outline.Elevation[i]) * sy)};
    lowest = std::max(lowest, points[i].Y);
  }

  // Water: one polygon a run of points below the water line, closed along the line.
  const int waterLine = depth < 0 || depth >= range ? rect.Top : rect.Top + Round((range - depth) * sy);
  {
    TClearPen clear(canvas);
    size_t i = 0;
    while (i < n) {
      if (points[i].Y <= waterLine) {
        ++i;
        continue;
      }
      std::vector<TPoint> water;
      water.push_back(i == 0 ? TPoint{points[0].X, waterLine} : CrossingAt(points[i - 1], points[i], waterLine));
      while (i < n && points[i].Y > waterLine) water.push_back(points[i++]);
      water.push_back(i < n ? CrossingAt(points[i - 1], points[i], waterLine) : TPoint{points[n - 1].X, waterLine});
      canvas.Polygon(water);
    }
  }

  const bool labelled = outline.Labels.size() > 1;
  canvas.Pen.Style = psSolid;
  canvas.Pen.Color = labelled ? clGray : clBlack;
  canvas.Polyline(points);
  canvas.Pen.Color = clBlack;

  if (labelled) {
    const TFont font = canvas.Font;
    const TBrush brush = canvas.Brush;
    if (!Stretching()) canvas.Font.Height = canvas.Font.Height * 3 / 4;
    canvas.Brush.Style = bsClear;
    const size_t count = std::min(n, outline.Labels.size());
    for (size_t j = 1; j < count; ++j) {
      const std::string text = FloatToStrG(outline.Labels[j]);
      const TPoint size = canvas.TextExtent(text);
      const int x = std::clamp((points[j - 1].X + points[j].X) / 2 - size.X / 2, rect.Left + 1,
                               std::max(rect.Left + 1, rect.Right - size.X - 2));
      const int y = std::clamp((points[j - 1].Y + points[j].Y) / 2 - size.Y / 2, rect.Top,
                               std::max(rect.Top, rect.Bottom - size.Y - 1));
      canvas.TextOut(x, y, text);
      lowest = std::max(lowest, y + size.Y);
    }
    canvas.Font = font;
    canvas.Brush = brush;
  }
  const bool stretched = sy > scale;
  if (stretched) DrawStretchMark(canvas, rect);
  rect.Bottom = lowest + 1;
  return stretched;
}

bool DrawCustomSectionArrays(TCanvas& canvas, TRect& rect, const TDynamicRealArray& station,
                             const TDynamicRealArray& elevation, double depth) {
  return DrawCustomSection(canvas, rect, {station, elevation, {}}, depth);
}

void BuildSectionOutline(const TDynamicRealArray& depths, const TDynamicRealArray& areas,
                         TSectionOutline& outline) {
  const size_t rows = std::min(depths.size(), areas.size());
  const size_t bands = rows > 0 ? rows - 1 : 0;
  outline.Station.assign(4 * bands, 0);
  outline.Elevation.assign(4 * bands, 0);
  outline.Labels.clear();
  for (size_t i = 0; i < bands; ++i) {
    const double half = (areas[i + 1] - areas[i]) / (depths[i + 1] - depths[i]) / 2;
    // The left side from the top down, then the right side from the bottom up.
    const size_t left = 2 * bands - 2 * i;
    outline.Station[left - 1] = -half;
    outline.Elevation[left - 1] = depths[i];
    outline.Station[left - 2] = -half;
    outline.Elevation[left - 2] = depths[i + 1];
    const size_t right = 2 * (bands + i);
    outline.Station[right] = half;
    outline.Elevation[right] = depths[i];
    outline.Station[right + 1] = half;
    outline.Elevation[right + 1] = depths[i + 1];
  }
}
