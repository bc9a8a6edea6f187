// Drawing the chart on a canvas: background, title, legend, the walls and axes of the plotting
// area in 2D or 3D, then the series back to front with their hooks. Sizes are screen pixels
// times Scale, so a page gets the screen's proportions.
#include <algorithm>
#include <cmath>
#include <vector>

#include "project/Sutils.h"
#include "reports/Chart.h"

namespace {

// Layout lengths from here on are in unscaled screen pixels and must go through Scaled before they
// reach the canvas; font heights go through SetFont instead.
constexpr int Margin = 4;
constexpr int TitleFontHeight = 15;
constexpr int LabelFontHeight = 11;
constexpr int AxisTitleFontHeight = 12;
// Between a vertical axis's title and its labels, so that the two never touch.
constexpr int AxisTitleGap = 3;
constexpr int LegendSwatch = 16;
// An upper bound on the ticks of one axis, so that the loops that collect tick values end even
// when the step is tiny compared with the range.
constexpr int MaxTicks = 100;
constexpr TColor GradientTop = clWhite;
constexpr TColor GradientBottom = RGB(222, 232, 248);
constexpr TColor SideWallColor = RGB(224, 224, 224);
constexpr TColor GridColor = clSilver;

// 1, 2 or 5 times a power of ten, at least range / ticks.
double TickStep(double range, int ticks) {
  // Asks for at most the given number of intervals. For a range of 37 and 10 ticks raw is 3.7,
  // magnitude is 1, and the first multiple that reaches 3.7 is 5, so the step is 5 and about 7
  // intervals remain.
  const double raw = range / std::max(ticks, 1);
  // Written as a negated comparison so that NaN is caught with zero and negative ranges. The
  // result must be positive, because TickValues divides by it.
  if (!(raw > 0) || !std::isfinite(raw)) return 1;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  // The small tolerance keeps rounding from pushing an exact fit up to the next multiple: a raw
  // step of 0.2 stays 0.2 and does not become 0.5. The 10 covers raw values between 5 and 10
  // magnitudes.
  for (const double multiple : {1.0, 2.0, 5.0, 10.0})
    if (multiple * magnitude >= raw * (1 - 1e-9)) return multiple * magnitude;
  // Reached only if rounding in the logarithm put the magnitude one power too low.
  return 10 * magnitude;
}

// The powers of the log base within the range of a logarithmic axis, every one while they fit
// the length, else every second, fourth ...
std::vector<double> LogTickValues(const TChartAxis& axis, int room) {
  std::vector<double> values;
  // A base of 1 or less has no usable powers, so 10 stands in for it.
  const double base = axis.LogBase > 1 ? axis.LogBase : 10;
  // Exponents, not values. The 1e-9 lets a limit that is itself a power of the base count as
  // inside the range in spite of rounding. RangeMinimum must be above 0 here; ComputeRanges sees
  // to that for logarithmic axes before it applies the zoom.
  const int first = static_cast<int>(std::ceil(std::log(axis.RangeMinimum) / std::log(base) - 1e-9));
  const int last = static_cast<int>(std::floor(std::log(axis.RangeMaximum) / std::log(base) + 1e-9));
  // Doubles the stride until the powers fit. From 0.01 to 1000 with base 10 the exponents run from
  // -2 to 3, which is six; with room for 4 the stride becomes 2 and leaves 0.01, 1 and 100.
  int every = 1;
  while ((last - first) / every + 1 > std::max(room, 2)) every *= 2;
  for (int power = first; power <= last && static_cast<int>(values.size()) < MaxTicks; power += every)
    values.push_back(std::pow(base, power));
  // Can be empty: a range from 2 to 8 with base 10 holds no power of ten. Callers must cope with
  // an axis without ticks.
  return values;
}

// The tick values of an axis within its range.
std::vector<double> TickValues(const TChartAxis& axis, double step) {
  std::vector<double> values;
  if (axis.LogScaled()) {
    // The linear step only tells how many ticks there is room for.
    const double range = axis.RangeMaximum - axis.RangeMinimum;
    // The clamp also keeps the conversion to int within bounds when the step is very small against
    // the range.
    return LogTickValues(axis, static_cast<int>(std::clamp(range / step, 2.0, double(MaxTicks))));
  }
  // The first multiple of the step at or above the minimum: 3 with a step of 5 starts at 5. The
  // tolerance keeps a minimum that is already a multiple from being skipped through rounding.
  const double first = std::ceil(axis.RangeMinimum / step - 1e-9) * step;
  for (int i = 0; i < MaxTicks; ++i) {
    // Multiplied from the index and not summed step by step, so that rounding errors do not pile
    // up towards the end of the axis.
    const double value = first + i * step;
    // The tolerance keeps the tick that falls on the maximum itself, where the product may come
    // out a hair too large.
    if (value > axis.RangeMaximum + step * 1e-9) break;
    values.push_back(value);
  }
  return values;
}

// The label of a tick: a power of the base in full on a logarithmic axis.
std::string TickLabel(const TChartAxis& axis, double value, double step) {
  return axis.LogScaled() ? FloatToStrG(value, 6) : AxisLabelText(value, step);
}

// Mixes each colour channel linearly in integers: part 0 gives a, part equal to parts gives b.
// From 255 to 222 at part 1 of 31 the change is -33 / 31, cut to -1, so 254.
TColor Blend(TColor a, TColor b, int part, int parts) {
  const auto mix = [&](int x, int y) { return x + (y - x) * part / std::max(parts, 1); };
  return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)),
             mix(GetBValue(a), GetBValue(b)));
}

bool IsHorizontal(const TChartAxis& axis) {
  return axis.Kind == TAxisKind::Bottom || axis.Kind == TAxisKind::Top;
}

// True for the two axes the series is plotted against.
bool Serves(const TChartAxis& axis, const TChartSeries& series) {
  // Each series has one horizontal and one vertical axis, chosen by two independent flags, so it
  // can for example use the top axis together with the left one.
  if (IsHorizontal(axis)) return series.OnTopAxis == (axis.Kind == TAxisKind::Top);
  return series.OnRightAxis == (axis.Kind == TAxisKind::Right);
}

}  // namespace

// Sets every font property the drawing code changes, so that nothing is left over from the
// previous text, such as the bold title or a turned axis title. Measure text only after this call,
// since the widths depend on it.
void TChart::SetFont(TCanvas& canvas, int screenHeight, bool bold, TColor color) {
  canvas.Font.Name = "Arial";
  // The height is kept at 1 or more, so that a small font scale cannot round it down to 0.
  canvas.Font.Height = -std::max(1, TextScaled(screenHeight));
  canvas.Font.Style.reset();
  if (bold) canvas.Font.Style.set(fsBold);
  canvas.Font.Color = color;
  canvas.Font.Orientation = 0;
}

// Looks at the Active flag only, not at the number of points: an active series without data still
// brings its right or top axis into view.
bool TChart::HasActiveSeries(const TChartAxis& axis) const {
  for (const auto& series : Series)
    if (series->Active && Serves(axis, *series)) return true;
  return false;
}

// Sets RangeMinimum and RangeMaximum of the four axes from the data or from the fixed limits, then
// repairs whatever could not be drawn. The layout, ticks and pixel positions are all worked out
// from these two fields, so this has to run first in a drawing.
void TChart::ComputeRanges() {
  for (TChartAxis* axis : {&LeftAxis, &RightAxis, &BottomAxis, &TopAxis}) {
    double low = 0;
    double high = 0;
    // Tells whether low and high hold a real value yet. Without it the starting zeros would pull 0
    // into a range of, say, 95 to 102.
    bool any = false;
    if (axis->Automatic) {
      for (const auto& series : Series) {
        // An empty series has no smallest or largest value to offer, so it must not take part.
        if (!series->Active || series->Count() == 0 || !Serves(*axis, *series)) continue;
        const bool horizontal = IsHorizontal(*axis);
        const double seriesLow = horizontal ? series->MinX() : series->MinY();
        const double seriesHigh = horizontal ? series->MaxX() : series->MaxY();
        low = any ? std::min(low, seriesLow) : seriesLow;
        high = any ? std::max(high, seriesHigh) : seriesHigh;
        any = true;
      }
      // A range given with the automatic axis is always taken in.
      if (axis->Maximum > axis->Minimum) {
        low = any ? std::min(low, axis->Minimum) : axis->Minimum;
        high = any ? std::max(high, axis->Maximum) : axis->Maximum;
      }
    } else {
      // A fixed axis ignores the data, but its limits still pass through the repairs below.
      low = axis->Minimum;
      high = axis->Maximum;
    }
    // One infinite or NaN limit discards both, and the axis then falls back to the default range
    // of the next two lines.
    if (!std::isfinite(low) || !std::isfinite(high)) low = high = 0;
    // With a high end of 512 the low end becomes 0.5, ten doublings down. If the high end is not
    // above 0 either, low becomes 1 and the next line makes the range 1 to 2.
    if (axis->Logarithmic && !(low > 0)) low = high > 0 ? high / 1024 : 1;  // no logarithm of 0
    // A range must have some width, because positions are worked out in proportion to it. A single
    // value of 5 gives 5 to 6, an axis without any data 0 to 1.
    if (!(high > low)) high = axis->Logarithmic ? low * 2 : low + 1;
    axis->RangeMinimum = low;
    axis->RangeMaximum = high;
  }
  // The zoom comes last, so that it acts on ranges that are already finite and in order.
  ApplyZoom(BottomAxis, FZoomBottom);
  ApplyZoom(LeftAxis, FZoomLeft);
  ApplyZoom(RightAxis, FZoomRight);
  ApplyZoom(TopAxis, FZoomTop);
}

// The width a vertical axis needs for its labels and tick marks. It leaves the label font set on
// the canvas, so a caller that goes on to draw other text must set its own font again.
int TChart::AxisLabelWidth(TCanvas& canvas, const TChartAxis& axis) {
  SetFont(canvas, LabelFontHeight, false, clBlack);
  int width = 0;
  // A sample value fixes the width whatever the data, so the plotting area does not shift when the
  // labels change.
  if (axis.LabelSample != 0) {
    width = canvas.TextWidth(FloatToStrG(axis.LabelSample, 6));
  } else {
    // Assumes 10 intervals and does not call AxisStep, because LayOut needs this width before
    // ChartArea is known.
    const double step = TickStep(axis.RangeMaximum - axis.RangeMinimum, 10);
    for (const double value : TickValues(axis, step))
      width = std::max(width, canvas.TextWidth(TickLabel(axis, value, step)));
  }
  return width + Scaled(axis.TickLength);
}

void TChart::DrawBackground(TCanvas& canvas) {
  canvas.Pen = TPen{};
  canvas.Brush = TBrush{clWhite, bsSolid};
  if (!GradientVisible) {
    canvas.FillRect(ChartRect);
    return;
  }
  constexpr int Bands = 32;
  const int height = ChartRect.Height();
  for (int band = 0; band < Bands; ++band) {
    // Dividing by one less than the number of bands makes the last band exactly the bottom colour.
    canvas.Brush.Color = Blend(GradientTop, GradientBottom, band, Bands - 1);
    // Each band starts at the very pixel where the one before ended, since both edges come from
    // the same formula. At a height of 100 the first edges are 0, 3, 6 and 9, so rounding leaves
    // neither gaps nor overlaps.
    canvas.FillRect({ChartRect.Left, ChartRect.Top + height * band / Bands, ChartRect.Right,
                     ChartRect.Top + height * (band + 1) / Bands});
  }
}

// Draws the title lines centred and moves top down by the height of each, so the caller goes on
// directly below them. Without title lines top stays as it was.
void TChart::DrawTitle(TCanvas& canvas, int& top) {
  SetFont(canvas, TitleFontHeight, true, clBlue);
  // Text is drawn without a filled background, so the gradient stays visible behind it.
  canvas.Brush.Style = bsClear;
  const int centre = (ChartRect.Left + ChartRect.Right) / 2;
  for (const std::string& line : Title) {
    const TPoint size = canvas.TextExtent(line);
    canvas.TextOut(centre - size.X / 2, top, line);
    top += size.Y;
  }
}

// Draws the legend in the upper right corner and returns the width, margin included, that the
// plotting area must leave free; 0 means that nothing was drawn.
int TChart::DrawLegend(TCanvas& canvas, int top) {
  if (!LegendVisible) return 0;
  std::vector<const TChartSeries*> shown;
  for (const auto& series : Series)
    if (series->Active && series->ShowInLegend) shown.push_back(series.get());
  if (shown.empty()) return 0;
  SetFont(canvas, LabelFontHeight, false, clBlack);
  int textWidth = 0;
  for (const TChartSeries* series : shown)
    textWidth = std::max(textWidth, canvas.TextWidth(series->Title));
  const int lineHeight = canvas.TextHeight("X") + Scaled(2);
  // The three margins stand left of the swatch, between swatch and text, and right of the text.
  const int width = Scaled(LegendSwatch + 3 * Margin) + textWidth;
  const int right = ChartRect.Right - Scaled(Margin);
  const TRect box{right - width, top, right,
                  top + static_cast<int>(shown.size()) * lineHeight + Scaled(Margin)};
  canvas.Pen = TPen{clBlack, 1, psSolid, pmCopy};
  canvas.Brush = TBrush{clWhite, bsSolid};
  canvas.Rectangle(box);
  int y = box.Top + Scaled(Margin) / 2;
  for (const TChartSeries* series : shown) {
    const int swatchLeft = box.Left + Scaled(Margin);
    const int middle = y + lineHeight / 2;
    // The swatch follows the look of the series: a filled bar with an outline for the ribbons in
    // 3D, a line of the series' pen width in 2D.
    if (View3D) {
      canvas.Pen = TPen{series->LineColor, 1, psSolid, pmCopy};
      canvas.Brush = TBrush{series->SeriesColor, bsSolid};
      canvas.Rectangle(
          {swatchLeft, middle - Scaled(3), swatchLeft + Scaled(LegendSwatch), middle + Scaled(3)});
    } else {
      canvas.Pen = TPen{series->LineColor, std::max(1, Scaled(series->PenWidth)), psSolid, pmCopy};
      canvas.Line(swatchLeft, middle, swatchLeft + Scaled(LegendSwatch), middle);
    }
    canvas.Brush.Style = bsClear;
    canvas.TextOut(swatchLeft + Scaled(LegendSwatch + Margin), y, series->Title);
    y += lineHeight;
  }
  return width + Scaled(Margin);
}

// Draws the title and the legend while it measures them, then takes the room for axis labels and
// titles off each side; what is left becomes ChartArea. DrawBackground must have run before, or it
// would paint over both.
void TChart::LayOut(TCanvas& canvas) {
  int top = ChartRect.Top + Scaled(Margin);
  DrawTitle(canvas, top);
  const int legendWidth = DrawLegend(canvas, top);
  top += Scaled(2 * Margin);

  SetFont(canvas, AxisTitleFontHeight, false, clBlack);
  const int titleHeight = canvas.TextHeight("X");
  SetFont(canvas, LabelFontHeight, false, clBlack);
  const int labelHeight = canvas.TextHeight("0");
  // The top and right axes take room only when an active series uses them, the same condition
  // under which DrawAxis draws them.
  if (TopAxis.Visible && HasActiveSeries(TopAxis))
    top += Scaled(TopAxis.TickLength) + labelHeight + (TopAxis.Title.empty() ? 0 : titleHeight);

  const int verticalTitle = titleHeight + Scaled(AxisTitleGap);
  int left = ChartRect.Left + Scaled(Margin);
  if (LeftAxis.Visible)
    left += AxisLabelWidth(canvas, LeftAxis) + (LeftAxis.Title.empty() ? 0 : verticalTitle);
  int right = ChartRect.Right - Scaled(Margin) - legendWidth;
  if (RightAxis.Visible && HasActiveSeries(RightAxis))
    right -= AxisLabelWidth(canvas, RightAxis) + (RightAxis.Title.empty() ? 0 : verticalTitle);
  int bottom = ChartRect.Bottom - Scaled(Margin);
  if (BottomAxis.Visible)
    bottom -=
        Scaled(BottomAxis.TickLength) + labelHeight + (BottomAxis.Title.empty() ? 0 : titleHeight);
  // Keeps at least one pixel each way when labels and legend use up a very small chart.
  right = std::max(right, left + 1);
  bottom = std::max(bottom, top + 1);

  const auto place = [&] {
    // The depth is taken from the shorter side: 600 by 400 pixels at 15 percent gives 400 * 15 /
    // 200 = 30. The front face gives up that much at the top and on the right, where the back wall
    // shows.
    const int depth = View3D ? std::min(right - left, bottom - top) * Chart3DPercent / 200 : 0;
    Width3D = depth;
    Height3D = depth;
    ChartArea = {left, top + depth, std::max(right - depth, left + 1), bottom};
    // Pixel rows grow downwards, so a vertical axis starts at the bottom and ends at the top.
    // CalcPosValue depends on these positions, which is why they are set along with the area.
    LeftAxis.StartPos = RightAxis.StartPos = ChartArea.Bottom;
    LeftAxis.EndPos = RightAxis.EndPos = ChartArea.Top;
    BottomAxis.StartPos = TopAxis.StartPos = ChartArea.Left;
    BottomAxis.EndPos = TopAxis.EndPos = ChartArea.Right;
  };
  // A first placement is needed before LabelOverhang can work out where the last labels fall.
  place();
  // A horizontal axis's last label stands half past its tick: where that would pass the chart's
  // edge (no legend or right axis beside it), the plotting area gives way, so that "1.0" at the
  // end of an axis reads whole.
  const int overhang = std::max(LabelOverhang(canvas, BottomAxis), LabelOverhang(canvas, TopAxis));
  if (overhang > 0) {
    right = std::max(right - overhang, left + 1);
    place();
  }
}

// How many pixels the last label reaches past the right margin of the chart; zero or less means
// that it fits. With the last tick at 590, half a label of 12 and the limit at 596 the result is
// 6.
int TChart::LabelOverhang(TCanvas& canvas, const TChartAxis& axis) {
  if (!axis.Visible || !axis.LabelsVisible) return 0;
  if (axis.Kind == TAxisKind::Top && !HasActiveSeries(axis)) return 0;
  const double step = AxisStep(axis);
  const std::vector<double> ticks = TickValues(axis, step);
  if (ticks.empty()) return 0;
  SetFont(canvas, LabelFontHeight, false, clBlack);
  // The top axis runs along the back wall, one depth to the right.
  const int shift = axis.Kind == TAxisKind::Top ? Width3D : 0;
  // Ticks are in ascending order, so the last is the one nearest the right edge.
  const int halfLabel = canvas.TextWidth(TickLabel(axis, ticks.back(), step)) / 2;
  return axis.CalcPosValue(ticks.back()) + shift + halfLabel - (ChartRect.Right - Scaled(Margin));
}

// The tick step for the axis at its present length, roughly one label per 60 pixels across or 30
// up, before scaling. A width of 480 leaves room for 8, and a range of 24 then gives a raw step of
// 3 and a final step of 5. ChartArea must be set.
double TChart::AxisStep(const TChartAxis& axis) const {
  const bool horizontal = IsHorizontal(axis);
  const int length = horizontal ? ChartArea.Width() : ChartArea.Height();
  const int spacing = horizontal ? Scaled(60) : Scaled(30);
  return TickStep(axis.RangeMaximum - axis.RangeMinimum, std::max(2, length / std::max(spacing, 1)));
}

// In 3D the back wall is the front rectangle moved right and up by the depth; the left wall and
// the floor are the slanted faces that join the two.
void TChart::DrawWalls(TCanvas& canvas) {
  const TRect& a = ChartArea;
  canvas.Pen = TPen{clGray, 1, psSolid, pmCopy};
  canvas.Brush = TBrush{ChartWallColor, bsSolid};
  if (!View3D) {
    canvas.Rectangle(a);
  } else {
    const int dx = Width3D;
    const int dy = Height3D;
    canvas.Rectangle({a.Left + dx, a.Top - dy, a.Right + dx, a.Bottom - dy});
    canvas.Brush.Color = SideWallColor;
    canvas.Polygon({{a.Left, a.Top},
                    {a.Left + dx, a.Top - dy},
                    {a.Left + dx, a.Bottom - dy},
                    {a.Left, a.Bottom}});
    canvas.Polygon({{a.Left, a.Bottom},
                    {a.Left + dx, a.Bottom - dy},
                    {a.Right + dx, a.Bottom - dy},
                    {a.Right, a.Bottom}});
  }
  // Grid lines on the back wall at the labelled values.
  canvas.Pen = TPen{GridColor, 1, psDot, pmCopy};
  // The same step and tick values as in DrawAxis, so that grid lines and labels agree. The depth
  // is 0 in 2D, so one formula serves both views.
  for (const double value : TickValues(LeftAxis, AxisStep(LeftAxis))) {
    const int y = LeftAxis.CalcPosValue(value) - Height3D;
    canvas.Line(a.Left + Width3D, y, a.Right + Width3D, y);
  }
  for (const double value : TickValues(BottomAxis, AxisStep(BottomAxis))) {
    const int x = BottomAxis.CalcPosValue(value) + Width3D;
    canvas.Line(x, a.Top - Height3D, x, a.Bottom - Height3D);
  }
}

void TChart::DrawAxis(TCanvas& canvas, TChartAxis& axis) {
  if (!axis.Visible) return;
  if ((axis.Kind == TAxisKind::Right || axis.Kind == TAxisKind::Top) && !HasActiveSeries(axis))
    return;
  const TRect& a = ChartArea;
  const bool horizontal = IsHorizontal(axis);
  const bool top = axis.Kind == TAxisKind::Top;
  // The top axis runs along the back wall's upper edge, like the right axis at the back.
  const int topY = a.Top - Height3D;
  // Tick marks point away from the plotting area, and the labels begin where they end.
  const int tick = Scaled(axis.TickLength);
  SetFont(canvas, LabelFontHeight, false, clBlack);
  canvas.Brush.Style = bsClear;
  canvas.Pen = TPen{clBlack, 1, psSolid, pmCopy};
  const int labelHeight = canvas.TextHeight("0");
  const double step = AxisStep(axis);
  // The right axis stands at the back of the box, beside the series it serves.
  const int rightX = a.Right + Width3D;
  // The right axis stands at the back of the box, so its line, ticks and title all move up by the
  // depth.
  const int shiftY = axis.Kind == TAxisKind::Right ? -Height3D : 0;
  if (top)
    canvas.Line(a.Left + Width3D, topY, a.Right + Width3D, topY);
  else if (horizontal)
    canvas.Line(a.Left, a.Bottom, a.Right, a.Bottom);
  else
    canvas.Line(axis.Kind == TAxisKind::Left ? a.Left : rightX, a.Top + shiftY,
                axis.Kind == TAxisKind::Left ? a.Left : rightX, a.Bottom + shiftY);
  // Remembers the widest label actually drawn, to place the title of a vertical axis beside it.
  int widest = 0;
  for (const double value : TickValues(axis, step)) {
    // With labels switched off the tick marks are still drawn; the empty text keeps the placing
    // below the same.
    const std::string text = axis.LabelsVisible ? TickLabel(axis, value, step) : std::string();
    const int textWidth = canvas.TextWidth(text);
    widest = std::max(widest, textWidth);
    const int pos = axis.CalcPosValue(value);
    if (top) {
      canvas.Line(pos + Width3D, topY - tick, pos + Width3D, topY);
      canvas.TextOut(pos + Width3D - textWidth / 2, topY - tick - labelHeight, text);
    } else if (horizontal) {
      canvas.Line(pos, a.Bottom, pos, a.Bottom + tick);
      canvas.TextOut(pos - textWidth / 2, a.Bottom + tick, text);
    } else if (axis.Kind == TAxisKind::Left) {
      canvas.Line(a.Left - tick, pos, a.Left, pos);
      canvas.TextOut(a.Left - tick - textWidth, pos - labelHeight / 2, text);
    } else {
      canvas.Line(rightX, pos + shiftY, rightX + tick, pos + shiftY);
      canvas.TextOut(rightX + tick, pos + shiftY - labelHeight / 2, text);
    }
  }
  if (axis.Title.empty()) return;
  SetFont(canvas, AxisTitleFontHeight, false, clBlack);
  const TPoint size = canvas.TextExtent(axis.Title);
  if (top) {
    canvas.TextOut((a.Left + a.Right) / 2 + Width3D - size.X / 2, topY - tick - labelHeight - size.Y,
                   axis.Title);
    return;
  }
  if (horizontal) {
    canvas.TextOut((a.Left + a.Right) / 2 - size.X / 2, a.Bottom + tick + labelHeight, axis.Title);
    return;
  }
  // Turned a quarter: the left title reads upwards, the right one downwards.
  const int middle = (a.Top + a.Bottom) / 2 + shiftY;
  // With a sample the title stands at the width LayOut reserved, and so keeps its place when the
  // data change; otherwise it moves up to the widest label.
  const int labelArea = axis.LabelSample != 0 ? AxisLabelWidth(canvas, axis) : widest + tick;
  // Set again because AxisLabelWidth may have switched to the label font.
  SetFont(canvas, AxisTitleFontHeight, false, clBlack);
  const int gap = Scaled(AxisTitleGap);
  if (axis.Kind == TAxisKind::Left) {
    // Orientation counts tenths of a degree anticlockwise. The text starts half its length below
    // the middle and runs up; its height now extends to the right, hence the subtraction of
    // size.Y.
    canvas.Font.Orientation = 900;
    canvas.TextOut(a.Left - labelArea - gap - size.Y, middle + size.X / 2, axis.Title);
  } else {
    // Turned clockwise, the text starts above the middle and its height extends to the left, so
    // the starting point lies one text height further out.
    canvas.Font.Orientation = -900;
    canvas.TextOut(rightX + labelArea + gap + size.Y, middle - size.X / 2, axis.Title);
  }
  canvas.Font.Orientation = 0;
}

void TChart::DrawSeries(TCanvas& canvas, TChartSeries& series) {
  const std::vector<TChartPoint>& points = series.Points();
  const TChartAxis& xAxis = XAxisOf(series);
  // Both searches are binary and need points in ascending order of x; the results are dropped
  // below for a series kept in the order it was added.
  const auto below = std::lower_bound(points.begin(), points.end(), xAxis.RangeMinimum,
                                      [](const TChartPoint& p, double x) { return p.X < x; });
  const auto above = std::upper_bound(points.begin(), points.end(), xAxis.RangeMaximum,
                                      [](double x, const TChartPoint& p) { return x < p.X; });
  // One point beyond each end keeps the line running to the edge of the zoomed range.
  series.FirstVisible = std::max(0, int(below - points.begin()) - 1);
  // Both indices are inclusive. For x values 0 to 5 and a range of 2 to 3 the points 1 to 4 are
  // drawn, one beyond the range on either side.
  series.LastVisible = std::min(int(points.size()) - 1, int(above - points.begin()));
  if (series.KeepAddedOrder) {
    series.FirstVisible = 0;  // not sorted by x: the clip keeps it inside the plotting area
    series.LastVisible = int(points.size()) - 1;
  }
  // Happens only for a series without points.
  if (series.LastVisible < series.FirstVisible) return;

  const TChartAxis& axis = AxisOf(series);
  std::vector<TPoint> pixels;
  pixels.reserve(series.LastVisible - series.FirstVisible + 1);
  for (int i = series.FirstVisible; i <= series.LastVisible; ++i)
    pixels.push_back({xAxis.CalcPosValue(points[i].X), axis.CalcPosValue(points[i].Y)});

  // Covers the box with its depth, and one pixel more so that lines along the right and bottom
  // edges are kept. It cuts off the parts of the curve that lead to points outside the range.
  canvas.SetClipRect({ChartArea.Left, ChartArea.Top - Height3D, ChartArea.Right + Width3D + 1,
                      ChartArea.Bottom + 1});
  if (!View3D) {
    canvas.Pen = TPen{series.LineColor, std::max(1, Scaled(series.PenWidth)), series.PenStyle, pmCopy};
    canvas.Polyline(pixels);
  } else {
    // A ribbon in the series' own slot of the depth.
    const int depthSlots = MaxDepthOrder() + 1;
    const int z = series.DepthOrder();
    // The depth is divided evenly among the slots. With a depth of 30 and three slots, slot 1
    // reaches from 10 to 20, so the ribbons do not run into each other.
    const int frontX = Width3D * z / depthSlots;
    const int frontY = Height3D * z / depthSlots;
    const int backX = Width3D * (z + 1) / depthSlots;
    const int backY = Height3D * (z + 1) / depthSlots;
    canvas.Pen = TPen{series.LineColor, 1, psSolid, pmCopy};
    canvas.Brush = TBrush{series.SeriesColor, bsSolid};
    // One four-sided face for each pair of neighbouring points, so a single point leaves no
    // ribbon.
    for (std::size_t i = 1; i < pixels.size(); ++i) {
      const TPoint a = pixels[i - 1];
      const TPoint b = pixels[i];
      canvas.Polygon({{a.X + frontX, a.Y - frontY},
                      {b.X + frontX, b.Y - frontY},
                      {b.X + backX, b.Y - backY},
                      {a.X + backX, a.Y - backY}});
    }
  }
  // Lifted again before the hooks run, whose labels and marks may lie outside the plotting area.
  canvas.ClearClip();
}

// Draws the whole chart into the rectangle. The order matters: ranges decide the label widths,
// these decide the layout, and the layout gives the pixel positions that walls, axes, series and
// hooks use.
void TChart::DrawScaled(TCanvas& canvas, const TRect& rect, double scale, double fontScale) {
  // The hooks receive only the chart or the series, not the canvas, so it is kept here while the
  // drawing lasts.
  FCanvas = &canvas;
  Scale = scale > 0 ? scale : 1;
  // Text may have a scale of its own; without one it follows the rest of the drawing.
  FontScale = fontScale > 0 ? fontScale : Scale;
  ChartRect = rect;
  canvas.SaveState();
  ComputeRanges();
  DrawBackground(canvas);
  LayOut(canvas);
  DrawWalls(canvas);
  DrawAxis(canvas, LeftAxis);
  DrawAxis(canvas, RightAxis);
  DrawAxis(canvas, BottomAxis);
  DrawAxis(canvas, TopAxis);
  if (OnBeforeDrawSeries) OnBeforeDrawSeries(*this);
  // Back to front, so that the series in front cover those behind; then their labels and marks,
  // in the same order, so that no series in front covers the label of one behind it.
  for (auto series = Series.rbegin(); series != Series.rend(); ++series)
    if ((*series)->Active && (*series)->Count() > 0) DrawSeries(canvas, **series);
  // Unlike the loop above, this one also calls the hook of an active series that has no points.
  for (auto series = Series.rbegin(); series != Series.rend(); ++series)
    if ((*series)->Active && (*series)->AfterDrawValues) (*series)->AfterDrawValues(**series);
  if (OnAfterDrawSeries) OnAfterDrawSeries(*this);
  canvas.RestoreState();
  FCanvas = nullptr;
}
