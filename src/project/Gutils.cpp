// Small drawing helpers on TCanvas: rectangles and points, the world-to-device canvas, dashed
// lines, anchored and fitted text, colour and font-size steps.
#include "project/Gutils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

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

bool RectsOverlap(const TRect& a, const TRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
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

namespace {

// Relative luminance of an sRGB colour, 0 (black) to 1 (white).
double Luminance(TColor colour) {
  const TColor rgb = ColorToRGB(colour);
  const auto linear = [](int value) {
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(GetRValue(rgb)) + 0.7152 * linear(GetGValue(rgb)) + 0.0722 * linear(GetBValue(rgb));
}

}  // namespace

TColor LegibleTextColour(TColor fill) {
  const double luminance = Luminance(fill);
  // Contrast ratios (lighter + 0.05) / (darker + 0.05) of black and of white on the fill.
  const double onBlack = (luminance + 0.05) / 0.05;
  const double onWhite = 1.05 / (luminance + 0.05);
  return onBlack >= onWhite ? clBlack : clWhite;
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
  const TRect box = AnchoredTextBox(canvas, x, y, bounds, anchor, text);
  const int savedHeight = canvas.Font.Height;
  FitFontToWidth(canvas, text, bounds.Right - bounds.Left);
  canvas.TextOut(box.Left, box.Top, text);
  canvas.Font.Height = savedHeight;
}

TRect AnchoredTextBox(TCanvas& canvas, int x, int y, const TRect& bounds, int anchor, const std::string& text) {
  const int savedHeight = canvas.Font.Height;
  FitFontToWidth(canvas, text, bounds.Right - bounds.Left);
  const TPoint extent = canvas.TextExtent(text);
  canvas.Font.Height = savedHeight;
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
  return {left, top, left + extent.X, top + extent.Y};
}

TChartTitle::TChartTitle(TCanvas& canvas, TPoint at, const TRect& bounds, int anchor, std::string text)
    : Box(BoldBox(canvas, at, bounds, anchor, text)), At(at), Bounds(bounds), Anchor(anchor), Text(std::move(text)) {}

TRect TChartTitle::BoldBox(TCanvas& canvas, TPoint at, const TRect& bounds, int anchor, const std::string& text) {
  const TFontStyles style = canvas.Font.Style;
  canvas.Font.Style.reset();
  canvas.Font.Style.set(fsBold);
  const TRect box = AnchoredTextBox(canvas, at.X, at.Y, bounds, anchor, text);
  canvas.Font.Style = style;
  return box;
}

void TChartTitle::Draw(TCanvas& canvas) const {
  canvas.Font.Style.reset();
  canvas.Font.Style.set(fsBold);
  canvas.Brush.Style = bsClear;
  DrawAnchoredText(canvas, At.X, At.Y, Bounds, Anchor, Text);
}

int LabelGap(int penWidth) { return std::max(2, 2 * penWidth); }

TRect LabelRoom(const TRect& bounds, int penWidth) {
  const int gap = LabelGap(penWidth);
  // Never turned inside out: a frame too small for the gaps keeps its middle.
  const int across = std::min(gap, std::max(0, bounds.Width() / 2));
  const int down = std::min(gap, std::max(0, bounds.Height() / 2));
  return {bounds.Left + across, bounds.Top + down, bounds.Right - across, bounds.Bottom - down};
}

namespace {

// Whether the line passes through the box (its pen's width counted in).
bool Crosses(const TDrawnLine& line, const TRect& box) {
  const int half = (line.Width + 1) / 2;
  const TRect near = InflateRectBy(box, half);
  const int left = std::max(near.Left, std::min(line.A.X, line.B.X));
  const int right = std::min(near.Right, std::max(line.A.X, line.B.X));
  if (left > right) return false;
  const auto yAt = [&](int x) {
    if (line.A.X == line.B.X) return static_cast<double>(line.A.Y);
    return line.A.Y + static_cast<double>(line.B.Y - line.A.Y) * (x - line.A.X) / (line.B.X - line.A.X);
  };
  double top = yAt(left), bottom = yAt(right);
  if (line.A.X == line.B.X) {
    top = std::min(line.A.Y, line.B.Y);
    bottom = std::max(line.A.Y, line.B.Y);
  }
  if (top > bottom) std::swap(top, bottom);
  return bottom >= near.Top && top <= near.Bottom;
}

// Whether the two segments meet.
bool SegmentsMeet(TPoint a, TPoint b, TPoint c, TPoint d) {
  const auto side = [](TPoint p, TPoint q, TPoint r) {
    const long long cross =
        static_cast<long long>(q.X - p.X) * (r.Y - p.Y) - static_cast<long long>(q.Y - p.Y) * (r.X - p.X);
    return (cross > 0) - (cross < 0);
  };
  const auto within = [](TPoint p, TPoint q, TPoint r) {
    return std::min(p.X, q.X) <= r.X && r.X <= std::max(p.X, q.X) && std::min(p.Y, q.Y) <= r.Y &&
           r.Y <= std::max(p.Y, q.Y);
  };
  const int d1 = side(c, d, a), d2 = side(c, d, b), d3 = side(a, b, c), d4 = side(a, b, d);
  if (d1 != d2 && d3 != d4) return true;
  return (d1 == 0 && within(c, d, a)) || (d2 == 0 && within(c, d, b)) || (d3 == 0 && within(a, b, c)) ||
         (d4 == 0 && within(a, b, d));
}

// The distance from the point to the segment, in pixels.
double Distance(TPoint p, const TDrawnLine& line) {
  const double dx = line.B.X - line.A.X, dy = line.B.Y - line.A.Y;
  const double length2 = dx * dx + dy * dy;
  const double along = (p.X - line.A.X) * dx + (p.Y - line.A.Y) * dy;
  const double t = length2 > 0 ? std::clamp(along / length2, 0.0, 1.0) : 0;
  return std::hypot(p.X - (line.A.X + t * dx), p.Y - (line.A.Y + t * dy));
}

}  // namespace

namespace {

// A level label's row and the tops it may stand at (ascending), with the top centred on its row.
struct TLabelPlaces {
  std::size_t Given;  // its place in the labels given: the first given weigh most
  int Row;
  double Level;
  int Centred;
  std::vector<int> Tops;
};

// The tops for the labels, read down in the order of their rows (each at least a text height
// below the one above it), each at one of its places, that move the labels least from their rows,
// a label weighing the more the earlier it was given; none when there are no such tops.
std::optional<std::vector<int>> OrderedTops(const std::vector<const TLabelPlaces*>& labels, int height,
                                            std::size_t count) {
  constexpr long long None = -1;
  std::vector<std::vector<long long>> cost(labels.size());
  std::vector<std::vector<std::size_t>> from(labels.size());
  for (std::size_t j = 0; j < labels.size(); ++j) {
    const TLabelPlaces& label = *labels[j];
    const long long weight = static_cast<long long>(count - label.Given);
    cost[j].assign(label.Tops.size(), None);
    from[j].assign(label.Tops.size(), 0);
    // The least cost of the labels above over the tops of the one above that leave room.
    std::size_t above = 0;
    long long best = None;
    std::size_t bestAt = 0;
    for (std::size_t t = 0; t < label.Tops.size(); ++t) {
      const int top = label.Tops[t];
      if (j > 0) {
        const std::vector<int>& tops = labels[j - 1]->Tops;
        for (; above < tops.size() && tops[above] + height <= top; ++above)
          if (cost[j - 1][above] != None && (best == None || cost[j - 1][above] < best)) {
            best = cost[j - 1][above];
            bestAt = above;
          }
        if (best == None) continue;
      }
      cost[j][t] = (j > 0 ? best : 0) + weight * std::abs(top - label.Centred);
      from[j][t] = bestAt;
    }
  }
  if (labels.empty()) return std::vector<int>{};
  std::optional<std::size_t> at;
  for (std::size_t t = 0; t < cost.back().size(); ++t)
    if (cost.back()[t] != None && (!at || cost.back()[t] < cost.back()[*at])) at = t;
  if (!at) return std::nullopt;
  std::vector<int> tops(labels.size());
  for (std::size_t j = labels.size(); j-- > 0;) {
    tops[j] = labels[j]->Tops[*at];
    at = from[j][*at];
  }
  return tops;
}

}  // namespace

std::vector<std::optional<TRect>> DrawLevelLabels(TCanvas& canvas, const TRect& bounds, int x, bool rightwards,
                                                  const std::vector<TLevelLabel>& labels,
                                                  const std::vector<TDrawnLine>& lines, int penWidth,
                                                  bool onAxis, const std::vector<TRect>& taken) {
  const int tick = 6 * penWidth;
  const int height = canvas.TextHeight("0");
  const int reach = onAxis ? 0 : 6 * height;
  const TRect room = LabelRoom(bounds, penWidth);
  std::vector<int> lefts(labels.size()), widths(labels.size());
  // Each label's places on its own: near its row, inside the room, clear of the lines and of the
  // boxes taken.
  std::vector<TLabelPlaces> places;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const int y = labels[i].Y;
    // A row on the edge (rounded a pixel past it) keeps its label, moved inside.
    if (y < bounds.Top - height || y > bounds.Bottom + height) continue;
    const int width = canvas.TextWidth(labels[i].Text);
    const int textLeft = rightwards ? x + tick + penWidth : x - tick - penWidth - width;
    widths[i] = width;
    lefts[i] = textLeft;
    TLabelPlaces& label = places.emplace_back();
    label.Given = i;
    label.Row = y;
    label.Level = labels[i].Level;
    label.Centred = std::clamp(y - height / 2, room.Top, std::max(room.Top, room.Bottom - height));
    const int lowest = std::min(label.Centred + reach, room.Bottom - height);
    for (int top = std::max(label.Centred - reach, room.Top); top <= lowest; ++top) {
      const TRect candidate{textLeft, top, textLeft + width, top + height};
      // Nor may a line run between the level and the label, other than the level's own line:
      // the label would stand on the other side of the bed or wall from the level it names.
      const TPoint level{x, y};
      const TPoint end{rightwards ? textLeft : textLeft + width, top + height / 2};
      const auto blocks = [&](const TDrawnLine& line) {
        return Crosses(line, candidate) ||
               (Distance(level, line) > line.Width + penWidth && SegmentsMeet(level, end, line.A, line.B));
      };
      if (std::none_of(lines.begin(), lines.end(), blocks) &&
          std::none_of(taken.begin(), taken.end(), [&](const TRect& box) { return RectsOverlap(candidate, box); }))
        label.Tops.push_back(top);
    }
  }
  // The labels kept, in the order of their rows: each in turn joins them where they still fit
  // together, the ones before it moving for it if they must.
  std::vector<const TLabelPlaces*> kept;
  std::vector<int> tops;
  for (const TLabelPlaces& label : places) {
    if (label.Tops.empty()) continue;
    std::vector<const TLabelPlaces*> trial = kept;
    trial.insert(std::upper_bound(trial.begin(), trial.end(), &label,
                                  [](const TLabelPlaces* a, const TLabelPlaces* b) {
                                    if (a->Row != b->Row) return a->Row < b->Row;
                                    return a->Level != b->Level ? a->Level > b->Level : a->Given < b->Given;
                                  }),
                 &label);
    if (std::optional<std::vector<int>> fitted = OrderedTops(trial, height, labels.size())) {
      kept = std::move(trial);
      tops = std::move(*fitted);
    }
  }
  std::vector<std::optional<TRect>> placed(labels.size());
  for (std::size_t j = 0; j < kept.size(); ++j) {
    const std::size_t i = kept[j]->Given;
    placed[i] = TRect{lefts[i], tops[j], lefts[i] + widths[i], tops[j] + height};
  }
  // Drawn in the order given, as they were placed before they moved for one another.
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (!placed[i]) continue;
    const int y = labels[i].Y;
    canvas.Pen = TPen{clBlack, penWidth, psSolid, pmCopy};
    canvas.Line(x, y, rightwards ? x + tick : x - tick, y);
    canvas.Brush.Style = bsClear;
    canvas.TextOut(placed[i]->Left, placed[i]->Top, labels[i].Text);
  }
  return placed;
}

bool CrossesAnyLine(const std::vector<TDrawnLine>& lines, const TRect& box) {
  return std::any_of(lines.begin(), lines.end(), [&](const TDrawnLine& line) { return Crosses(line, box); });
}

namespace {

// The tick below a distance axis, and the gap between its end and the text under it.
int DistanceTick(int penWidth) { return 3 * penWidth; }

}  // namespace

void DrawDistanceMarks(TCanvas& canvas, const TRect& bounds, int axisY, const std::vector<TAxisMark>& marks,
                       int penWidth) {
  const int tick = DistanceTick(penWidth);
  // The pen's square end reaches half its width past the tick: the text starts a width beyond.
  const int top = axisY + tick + penWidth;
  const int height = canvas.TextHeight("0");
  const TRect room = LabelRoom(bounds, penWidth);
  std::vector<TRect> written;
  for (const TAxisMark& mark : marks) {
    const int width = canvas.TextWidth(mark.Text);
    const int left = std::max(std::min(mark.X - width / 2, room.Right - width), room.Left);
    const TRect box{left, top, left + width, top + height};
    const bool crowded = std::any_of(written.begin(), written.end(), [&](const TRect& other) {
      return box.Left <= other.Right + penWidth && other.Left <= box.Right + penWidth;
    });
    if (crowded) continue;
    written.push_back(box);
    canvas.Pen = TPen{clBlack, penWidth, psSolid, pmCopy};
    canvas.Line(mark.X, axisY, mark.X, axisY + tick);
    canvas.Brush.Style = bsClear;
    canvas.TextOut(box.Left, box.Top, mark.Text);
  }
}

int DistanceMarksHeight(TCanvas& canvas, int penWidth) {
  return DistanceTick(penWidth) + penWidth + canvas.TextHeight("0") + LabelGap(penWidth);
}

void DrawCentredFittedText(TCanvas& canvas, int x, int& y, int maxWidth, const std::string& text) {
  const int savedHeight = canvas.Font.Height;
  FitFontToWidth(canvas, text, maxWidth);
  canvas.TextOut(x - canvas.TextWidth(text) / 2, y, text);
  y += std::abs(canvas.Font.Height);
  canvas.Font.Height = savedHeight;
}

void FitFontToWidth(TCanvas& canvas, const std::string& text, int maxWidth) {
  if (maxWidth <= 0) return;
  int width = canvas.TextWidth(text);
  if (width <= maxWidth) return;
  // Never down to 0: a height of 0 would mean the destination's default size.
  const int sign = canvas.Font.Height < 0 ? -1 : 1;
  const int scaled = std::abs(MulDivRound(canvas.Font.Height, maxWidth, width));
  canvas.Font.Height = sign * std::max(scaled, 1);
  // Glyphs are not drawn to scale at every size: a pixel less at a time until the text fits.
  for (width = canvas.TextWidth(text); width > maxWidth && std::abs(canvas.Font.Height) > 1;
       width = canvas.TextWidth(text))
    canvas.Font.Height -= sign;
}

std::vector<std::string> BreakTextToWidth(TCanvas& canvas, const std::string& text, int width,
                                          bool breakWords) {
  std::vector<std::string> lines;
  std::string rest = text;
  while (!rest.empty()) {
    // What fits whole stays whole: its last word has no blank to break after.
    if (canvas.TextWidth(rest) <= width) {
      lines.push_back(rest);
      break;
    }
    std::size_t length = 0;
    for (std::size_t blank = rest.find(' '); blank != std::string::npos; blank = rest.find(' ', blank + 1)) {
      if (canvas.TextWidth(rest.substr(0, blank + 1)) > width) break;
      length = blank + 1;
    }
    if (length == 0 && !breakWords) {
      const std::size_t blank = rest.find(' ');
      length = blank == std::string::npos ? rest.size() : blank + 1;
    }
    if (length == 0)
      while (length < rest.size() && canvas.TextWidth(rest.substr(0, length + 1)) <= width) ++length;
    if (length == 0) break;
    lines.push_back(rest.substr(0, length));
    rest.erase(0, length);
  }
  return lines;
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
