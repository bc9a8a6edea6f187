// The outlet diagram of a pond on the Profile page: its storage in section with the water up to
// the peak, each device routed to an outflow drawn beside it at its elevations, red marks with
// the devices' descriptions (none written on another, nor on the elevations), and the elevations
// written inside the storage's left side.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Canvas.h"
#include "project/Gutils.h"
#include "project/Hydro.h"
#include "project/Project.h"
#include "project/Uunits.h"
#include "routing/DevCulvert.h"
#include "routing/DevPump.h"
#include "routing/DevRockFill.h"
#include "routing/DevTube.h"
#include "routing/DevWeirs.h"
#include "routing/Pond.h"

namespace {

constexpr TColor PondColour = 0xFFF0D0;

// World (distance, elevation) to pixels inside the drawing area.
class TDiagramScale {
public:
  TDiagramScale(const TRect& area, const TProfileExtents& extents)
      : Area(area), Left(extents[5]), Top(extents[4]), X(area.Width() / extents[0]),
        Y(area.Height() / extents[2]) {}

  TPoint DiagramPoint(double elevation, double distance) const {
    return {static_cast<int>(std::lround((distance - Left) * X)) + Area.Left,
            static_cast<int>(std::lround((Top - elevation) * Y)) + Area.Top};
  }
  int Pixels(double length) const { return static_cast<int>(std::lround(length * X)); }

  const TRect Area;

private:
  double Left, Top, X, Y;
};

// A conduit drawn as a band from (start, low) to (start + length, high) of the given rise: its
// four corners, bottom first.
std::vector<TPoint> ConduitBand(const TDiagramScale& scale, double start, double length, double inlet,
                                double outlet, double rise) {
  return {scale.DiagramPoint(inlet, start), scale.DiagramPoint(outlet, start + length),
          scale.DiagramPoint(outlet + rise, start + length), scale.DiagramPoint(inlet + rise, start)};
}

class TOutletDiagram {
public:
  // title: where the diagram's title is written over it, if it is, which its levels keep clear of.
  TOutletDiagram(TPond& pond, TCanvas& canvas, const TRect& area, int k, const TProfileExtents& extents,
                 std::optional<TRect> title)
      : Pond(pond), Canvas(canvas), Scale(area, extents), K(k), Storage(pond.StorageProfileExtents()),
        Peak(pond.Elevation->Count() > 0 ? pond.PeakElevation() : Storage[3]), Title(title) {}

  void Draw() {
    DrawStorage();
    for (int i = 0; i < Pond.DeviceCount(); ++i) {
      TDevice& device = *Pond.GetDevice(i);
      if (device.Routing < 0) continue;
      DrawDevice(device, Pond.FedDeviceCount(i) > 0);
    }
    // The levels first: each device's name then stands level with its number among them.
    const std::vector<std::optional<TRect>> levels = DrawLevels();
    const std::size_t firstDevice = levels.size() - std::min<std::size_t>(levels.size(), Pond.DeviceCount());
    std::vector<TMark> marks;
    for (int i = 0; i < Pond.DeviceCount(); ++i) {
      const TDevice& device = *Pond.GetDevice(i);
      const std::size_t level = firstDevice + static_cast<std::size_t>(i);
      marks.push_back({device.GetDescription(), device.LowestElevation(),
                       level < levels.size() && levels[level] ? std::optional<int>(levels[level]->Top) : std::nullopt});
    }
    if (Pond.HasAutoOverflow()) marks.push_back({"Automatic Overflow", Storage[4], std::nullopt});
    DiagramMarks(marks);
  }

private:
  void DrawStorage();
  void DrawDevice(TDevice& device, bool fed);
  void DrawCulvert(const TDevCulvert& culvert, bool fed);
  void DrawPipe(double length, double low, double high, double diameter, bool flowing);
  // A device's mark: its text, the elevation it marks and, where its number is written among the
  // levels, the row that number stands at.
  struct TMark {
    std::string Text;
    double Elevation;
    std::optional<int> LevelTop;
  };
  void DiagramMarks(const std::vector<TMark>& marks);
  std::vector<TLevelLabel> LevelLabels() const;
  int LevelsX() const { return Scale.DiagramPoint(Storage[3], Storage[5]).X + 3 * K; }
  // Writes the levels; returns where each of LevelLabels stands (none for one left out).
  std::vector<std::optional<TRect>> DrawLevels();

  TPond& Pond;
  TCanvas& Canvas;
  const TDiagramScale Scale;
  const int K;
  const TProfileExtents Storage;
  const double Peak;
  const std::optional<TRect> Title;
};

void TOutletDiagram::DrawStorage() {
  const double left = Storage[5], right = Storage[6], bottom = Storage[3], top = Storage[4];
  if (!(Storage[0] > 0)) return;
  Canvas.Pen = TPen{clBlack, K};
  if (Pond.StorageCount() == 0) {
    // A catch basin: a dotted outline up to the highest level it reaches.
    const double highest =
        std::max({Peak, Pond.DeviceRange(true).Top, Pond.FloodElev != 0 ? Pond.FloodElev : bottom});
    Canvas.Pen.Style = psDot;
    Canvas.Brush = TBrush{clWhite, bsClear};
    const TPoint a = Scale.DiagramPoint(highest, left), b = Scale.DiagramPoint(bottom, right);
    Canvas.Rectangle({a.X, a.Y, b.X, b.Y});
    Canvas.Pen.Style = psSolid;
  } else {
    Canvas.Brush = TBrush{clWhite, bsSolid};
    const TPoint a = Scale.DiagramPoint(top, left), b = Scale.DiagramPoint(bottom, right);
    Canvas.Rectangle({a.X, a.Y, b.X, b.Y});
  }
  if (Peak > bottom) {
    Canvas.Brush = TBrush{clAqua, bsSolid};
    const TPoint a = Scale.DiagramPoint(Peak, left), b = Scale.DiagramPoint(bottom, right);
    Canvas.FillRect({a.X, a.Y, b.X, b.Y});
  }
  if (top > bottom) {
    Canvas.Pen = TPen{clBlack, 3 * K};
    for (double x : {left, right}) {
      const TPoint a = Scale.DiagramPoint(top, x), b = Scale.DiagramPoint(bottom, x);
      Canvas.Line(a.X, a.Y, b.X, b.Y);
    }
  }
}

void TOutletDiagram::DrawDevice(TDevice& device, bool fed) {
  const double start = Storage[6];
  Canvas.Pen = TPen{clBlack, 2 * K};
  if (const auto* culvert = dynamic_cast<const TDevCulvert*>(&device)) return DrawCulvert(*culvert, fed);
  if (const auto* tube = dynamic_cast<const TDevTube*>(&device))
    return DrawPipe(tube->Length, tube->LowestElevation(), tube->DischElev != 0 ? tube->DischElev : tube->LowestElevation(),
                    tube->OrifDiam, tube->Result.Flow > 0);
  if (const auto* pump = dynamic_cast<const TDevPump*>(&device))
    return DrawPipe(pump->DischLen, pump->LowestElevation(), pump->DischElev, pump->DischDiam,
                    pump->Result.Flow > 0);
  if (const auto* fill = dynamic_cast<const TDevRockFill*>(&device)) {
    Canvas.Brush = TBrush{clSilver, bsSolid};
    Canvas.Pen = TPen{clGray, K};
    const double base = fill->Invert(), crest = fill->TopElevation();
    // A trapezoid of rock: its sides slope out at one to one below the crest.
    const double slope = std::min(fill->Breadth / 2, crest - base) / 2;
    Canvas.Polygon({Scale.DiagramPoint(base, start), Scale.DiagramPoint(base, start + fill->Breadth),
                    Scale.DiagramPoint(crest, start + fill->Breadth - slope), Scale.DiagramPoint(crest, start + slope)});
    return;
  }
  if (const auto* weir = dynamic_cast<const TDevBCRWeir*>(&device)) {
    Canvas.Brush = TBrush{clGray, bsSolid};
    const TPoint a = Scale.DiagramPoint(weir->Invert(), start);
    const TPoint b = Scale.DiagramPoint(Storage[3], start + std::max(weir->Breadth, 0.0));
    Canvas.Rectangle({a.X, a.Y, std::max(b.X, a.X + 2 * K), b.Y});
    return;
  }
  // Any other opening: its height at the storage's side, thick enough to see.
  const double low = device.LowestElevation();
  const double high = std::max(device.TopElevation(), low);
  const TPoint a = Scale.DiagramPoint(high, start), b = Scale.DiagramPoint(low, start);
  Canvas.Pen = TPen{device.Result.Flow > 0 ? clBlue : clBlack, 4 * K};
  Canvas.Line(a.X, a.Y, b.X, std::max(b.Y, a.Y + K));
}

void TOutletDiagram::DrawCulvert(const TDevCulvert& culvert, bool fed) {
  const TPipe& barrel = culvert.Barrel;
  const double start = Storage[6];
  const double rise = barrel.Rise();
  Canvas.Brush = TBrush{clWhite, bsSolid};
  Canvas.Pen = TPen{clWhite, K};
  Canvas.Polygon(ConduitBand(Scale, start, barrel.Length, barrel.Invert, barrel.OutletInvert, rise));
  // The water in the barrel at the peak, as deep at the outlet as at the inlet.
  const double depth = std::clamp(Peak - barrel.Invert, 0.0, rise);
  if (depth > 0 && culvert.Result.Flow > 0) {
    Canvas.Brush = TBrush{clAqua, bsSolid};
    Canvas.Pen = TPen{clAqua, K};
    Canvas.Polygon(ConduitBand(Scale, start, barrel.Length, barrel.Invert, barrel.OutletInvert, depth));
  }
  if (barrel.Shape.Fill > 0) {
    Canvas.Brush = TBrush{clGray, bsSolid};
    Canvas.Pen = TPen{clGray, K};
    Canvas.Polygon(ConduitBand(Scale, start, barrel.Length, barrel.Invert, barrel.OutletInvert, barrel.Shape.Fill));
  }
  const std::vector<TPoint> band = ConduitBand(Scale, start, barrel.Length, barrel.Invert, barrel.OutletInvert, rise);
  Canvas.Pen = TPen{clBlack, 2 * K};
  // Open at the outlet, unless another device discharges into the culvert there.
  std::vector<TPoint> outline = {band[1], band[0], band[3], band[2]};
  if (fed) outline.push_back(band[1]);
  Canvas.Polyline(outline);
}

void TOutletDiagram::DrawPipe(double length, double low, double high, double diameter, bool flowing) {
  Canvas.Brush = TBrush{flowing ? clAqua : clWhite, bsSolid};
  Canvas.Pen = TPen{clBlack, 2 * K};
  Canvas.Polygon(ConduitBand(Scale, Storage[6], std::max(length, 0.0), low, high, std::max(diameter, 0.0)));
}

// The elevations the diagram stands on, inside the storage's left side: the peak first (it is
// what the user looks for), the storage's bottom and top, then each device's lowest opening.
std::vector<TLevelLabel> TOutletDiagram::LevelLabels() const {
  std::vector<TLevelLabel> labels;
  if (!(Storage[0] > 0)) return labels;
  const TUnit& unit = Pond.Project->GetUnit("Elev");
  const auto add = [&](const std::string& name, double elevation) {
    labels.push_back({Scale.DiagramPoint(elevation, Storage[5]).Y, name + unit.FormatValue(elevation, true), elevation});
  };
  if (Pond.Elevation->Count() > 0 && Peak > Storage[3]) add("Peak ", Peak);
  add("Bottom ", Storage[3]);
  if (Storage[4] > Storage[3]) add("Top ", Storage[4]);
  for (int i = 0; i < Pond.DeviceCount(); ++i)
    add("#" + std::to_string(i + 1) + " ", Pond.GetDevice(i)->LowestElevation());
  return labels;
}

std::vector<std::optional<TRect>> TOutletDiagram::DrawLevels() {
  if (!(Storage[0] > 0)) return {};
  const std::vector<TLevelLabel> labels = LevelLabels();
  // Clear of the storage's outline: its top and bottom edges.
  const TPoint topLeft = Scale.DiagramPoint(Storage[4], Storage[5]);
  const TPoint bottomRight = Scale.DiagramPoint(Storage[3], Storage[6]);
  const std::vector<TDrawnLine> outline = {{topLeft, {bottomRight.X, topLeft.Y}, K},
                                           {{topLeft.X, bottomRight.Y}, bottomRight, K}};
  Canvas.Font.Style.reset();
  std::vector<TRect> taken;
  if (Title) taken.push_back(*Title);
  return DrawLevelLabels(Canvas, Scale.Area, LevelsX(), true, labels, outline, K, false, taken);
}

// A red tick leftwards from the storage's right side at each elevation, its text ending at the
// tick: level with the device's number among the levels where that is written, else centred on
// the tick; below the texts above it where they leave no room, so that two devices at one
// elevation are both read, each on the line of its number.
void TOutletDiagram::DiagramMarks(const std::vector<TMark>& marks) {
  struct TPlaced {
    TPoint At;
    std::string Text;
    int Wanted;  // the top the text would stand at on its own
  };
  const TRect& area = Scale.Area;
  // Clear of the frame, as the levels are.
  const TRect inside = LabelRoom(area, K);
  const int height = Canvas.TextHeight("0");
  const int lowest = std::max(inside.Top, inside.Bottom - height);
  std::vector<TPlaced> placed;
  for (const TMark& mark : marks) {
    const TPoint at = Scale.DiagramPoint(mark.Elevation, Storage[6]);
    Canvas.Pen = TPen{clRed, 2 * K};
    Canvas.Line(at.X, at.Y, at.X - 15 * K, at.Y);
    placed.push_back({at, mark.Text + " ", std::clamp(mark.LevelTop.value_or(at.Y - height / 2), inside.Top, lowest)});
  }
  std::stable_sort(placed.begin(), placed.end(),
                   [](const TPlaced& a, const TPlaced& b) { return a.Wanted < b.Wanted; });
  // Each text below the one above it, then the last ones raised as far as the area's foot needs.
  std::vector<int> tops;
  for (const TPlaced& mark : placed) {
    int top = mark.Wanted;
    if (!tops.empty()) top = std::max(top, tops.back() + height);
    tops.push_back(top);
  }
  for (std::size_t i = tops.size(); i-- > 0;) {
    tops[i] = std::min(tops[i], i + 1 < tops.size() ? tops[i + 1] - height : lowest);
    tops[i] = std::max(tops[i], inside.Top);
  }
  // A description too long for the room between the elevations written at the left and its tick
  // is set smaller rather than written over them.
  const TFontStyles style = Canvas.Font.Style;
  Canvas.Font.Style.reset();
  int levelsRight = area.Left;
  for (const TLevelLabel& label : LevelLabels())
    levelsRight = std::max(levelsRight, LevelsX() + 8 * K + Canvas.TextWidth(label.Text));
  Canvas.Font.Style = style;
  const int leastRoom = Canvas.TextWidth("XXXX");
  Canvas.Brush.Style = bsClear;
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const int end = placed[i].At.X - 15 * K;
    const TRect room = end - levelsRight >= leastRoom ? TRect{levelsRight, area.Top, end, area.Bottom} : area;
    DrawAnchoredText(Canvas, end, tops[i], room, 6, placed[i].Text);
  }
}

}  // namespace

void TPond::DrawProfile(TCanvas& canvas, const TRect& rect, int lineWidth, int flags,
                        const TProfileExtents& extents) {
  TNode::DrawProfile(canvas, rect, lineWidth, flags, extents);
  const int k = std::max(lineWidth, 1);
  TRect area = rect;
  if (flags & pfFramed) {
    canvas.Pen = TPen{clBlue, 2 * k};
    canvas.Brush = TBrush{PondColour, bsSolid};
    canvas.Rectangle(area);
    area = InflateRectBy(area, -2 * k);
  }
  if (area.Width() <= 4 || area.Height() <= 4 || !(extents[0] > 0) || !(extents[2] > 0)) return;
  // The title is written over the diagram: its levels keep clear of where it will stand.
  std::optional<TChartTitle> title;
  if (!(flags & pfUntitled))
    title.emplace(canvas, TPoint{area.Left + 20 * k, area.Top + 20 * k}, area, 0, GetLabelWithName());
  TOutletDiagram(*this, canvas, area, k, extents, title ? std::optional<TRect>(title->Box) : std::nullopt).Draw();
  if (title) title->Draw(canvas);
}
