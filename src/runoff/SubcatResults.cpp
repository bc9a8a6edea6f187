// What a calculated subcatchment shows outside its calculation: the listing lines, its columns of
// the all-nodes table, the sub-area and flow-segment CSV tables, and the flow-path sketch.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "platform/Canvas.h"
#include "project/Csv.h"
#include "project/Gutils.h"
#include "project/Hydro.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Uunits.h"
#include "runoff/Subcat.h"

namespace {

// Weighted and adjusted values agree when they differ only by rounding noise.
bool SameValue(double a, double b) {
  return std::abs(a - b) <= std::max(1e-12, 1e-12 * std::min(std::abs(a), std::abs(b)));
}

std::string Labelled(const TProject& project, const char* unit, double value) {
  return project.GetUnit(unit).FormatValue(value, true);
}

// A full-precision number of a CSV table, in the unit, without label.
std::string Plain(const TProject& project, const char* unit, double value) {
  return project.GetUnit(unit).FormatValue(value, false, true);
}

// The " Area" column of a bucket and, when asked, its weighted and adjusted CN or C.
void AppendBucketColumns(std::string& line, bool heading, const TProject& project,
                         const std::string& prefix, const TSubcatAreaData& bucket,
                         bool withCoefficients) {
  AppendCsvUnitColumn(line, heading, prefix + " Area", project.AreaUnit(), bucket.Area);
  if (!withCoefficients) return;
  if (project.RunoffMethod == TRunoffMethod::Rational) {
    const TUnit& c = project.GetUnit("RatC");
    AppendCsvUnitColumn(line, heading, prefix + " Weighted C", c, bucket.WeightedC);
    AppendCsvUnitColumn(line, heading, prefix + " Adjusted C", c, bucket.AdjustedC);
  } else {
    const TUnit& cn = project.GetUnit("CN");
    AppendCsvUnitColumn(line, heading, prefix + " Weighted CN", cn, bucket.WeightedCN);
    AppendCsvUnitColumn(line, heading, prefix + " Adjusted CN", cn, bucket.AdjustedCN);
  }
}

// "   CN=", or "   AMC Adjusted CN=" and the like, by whether an adjustment changed the value.
std::string CoefficientCaption(const char* name, double weighted, double adjusted,
                               const std::string& adjustments) {
  if (SameValue(weighted, adjusted)) return std::string("   ") + name + "=";
  return "   " + adjustments + "Adjusted " + name + "=";
}

// ---- The flow-segment table ----

enum TSegmentColumn {
  scNumber, scName, scSegment, scSegmentName, scFlowType, scTc, scLength, scSlope, scVelocity,
  scSurface, scN, scKv, scP2, scCapacity, scXSect, scPerimeter, scWidth, scDepth, scZleft,
  scZright, scContLen, scContInt, scRtop, scRbot, scRcor, scInFill, SegmentColumnCount
};

struct TSegmentHeading {
  const char* Title;
  const char* Unit;  // none for a text column
};

constexpr std::array<TSegmentHeading, SegmentColumnCount> SegmentHeadings{{
    {"Node Number", nullptr}, {"Node Name", nullptr}, {"Segment Number", nullptr},
    {"Segment Name", nullptr}, {"Flow Type", nullptr}, {"Tc", "Tc"}, {"Flow Length", "SubcatLen"},
    {"Slope", "SlopeA"}, {"Velocity", "FlowVel"}, {"Surface", nullptr}, {"n", "n"}, {"Kv", "Kv"},
    {"P2", "RainDepth"}, {"Capacity", "ReachFlow"}, {"X-Sect", "EndArea"},
    {"Perimeter", "Perim"}, {"Width", "BoxDim"}, {"Depth", "BoxDim"}, {"Zleft", "SideZ"},
    {"Zright", "SideZ"}, {"ContLen", "ContLen"}, {"ContInt", "ContLen"}, {"Rtop", "BoxDim"},
    {"Rbot", "BoxDim"}, {"Rcor", "BoxDim"}, {"InFill", "BoxDim"},
}};

using TSegmentRow = std::array<std::string, SegmentColumnCount>;

// The cells that only some segment kinds fill.
void FillSegmentKindCells(const TProject& project, TTc0& segment, TSegmentRow& row) {
  const auto number = [&project, &row](TSegmentColumn column, double value) {
    row[column] = Plain(project, SegmentHeadings[column].Unit, value);
  };
  if (auto* channel = dynamic_cast<TTc2*>(&segment)) {
    row[scSurface] = channel->Mannings.Desc;
    number(scN, channel->Mannings.N);
    number(scCapacity, channel->Capacity);
    number(scXSect, channel->FlowArea);
    number(scPerimeter, channel->WettedPerimeter);
  }
  if (auto* pipe = dynamic_cast<TTcPipe*>(&segment)) {
    row[scFlowType] += "/" + PipeShapeToStr(pipe->Shape.Shape);
    number(scWidth, PipeSpan(pipe->Shape));
    number(scDepth, PipeRise(pipe->Shape));
    number(scRtop, pipe->Shape.Rtop);
    number(scRbot, pipe->Shape.Rbot);
    number(scRcor, pipe->Shape.Rcor);
    number(scInFill, pipe->Shape.Fill);
  } else if (auto* parabola = dynamic_cast<TTcParab*>(&segment)) {
    number(scWidth, parabola->Width);
    number(scDepth, parabola->Depth);
    if (auto* trapezoid = dynamic_cast<TTcTrap*>(&segment)) {
      number(scZleft, trapezoid->SideZ1);
      number(scZright, trapezoid->SideZ2);
    }
  } else if (auto* sheet = dynamic_cast<TTcSheet*>(&segment)) {
    row[scSurface] = sheet->Surface;
    number(scN, sheet->n);
    number(scP2, sheet->GetP2());
  } else if (auto* shallow = dynamic_cast<TTcShallow*>(&segment)) {
    row[scSurface] = shallow->Surface;
    number(scKv, shallow->Kv);
  } else if (auto* kerby = dynamic_cast<TTcKerby*>(&segment)) {
    row[scSurface] = kerby->Surface;
    number(scN, kerby->N);
  } else if (auto* kirpich = dynamic_cast<TTcKirpich*>(&segment)) {
    row[scSurface] = kirpich->Surface;
    number(scN, kirpich->k);
  } else if (auto* lake = dynamic_cast<TTcLake*>(&segment)) {
    number(scDepth, lake->Depth);
  } else if (auto* lag = dynamic_cast<TTcLag*>(&segment)) {
    number(scContLen, lag->Clength);
    number(scContInt, lag->Cinterval);
  }
}

std::string JoinCsv(const TSegmentRow& row) {
  std::string line;
  for (const std::string& cell : row) AppendCsvField(line, cell);
  return line;
}

}  // namespace

// ---- Flow path ----

double TSubcat::FlowLength() const {
  double length = 0;
  for (const auto& segment : TcSegments) length += segment->Length;
  return length;
}

double TSubcat::FlowSlope() const {
  double slope = 0;
  for (const auto& segment : TcSegments) {
    if (!(segment->Slope > 0)) continue;
    if (slope == 0)
      slope = segment->Slope;
    else if (segment->Slope != slope)
      slope = -1;
  }
  return slope < 0 ? 0 : slope;
}

// ---- Listing lines ----

std::string TSubcat::GetListingResults() {
  if (!IsDescribed()) return {};
  const THydro& runoff = GetOutflow(1);
  std::string text = "Runoff Area=" + AreaUnit().FormatValue(runoff.Area().Total, true);
  if (Project->ShowImp)
    text += "   " + Labelled(*Project, "AreaPercent", runoff.AreaFractions().Impervious) +
            " Impervious";
  return text + "   Runoff Depth" + runoff.CompletenessMark() +
         Labelled(*Project, "RainDepth", runoff.GetDepth());
}

std::string TSubcat::GetListingDescription() {
  if (!IsDescribed()) return {};
  const TProject& project = *Project;
  std::string text;
  if (project.RunoffMethod == TRunoffMethod::ScsTr20 && HasOwnUH()) text += "   UH=" + UHName;
  if (FlowLength() > 0) text += "   Flow Length=" + Labelled(project, "SubcatLen", FlowLength());
  if (FlowSlope() > 0) text += "   Slope=" + Labelled(project, "SlopeA", FlowSlope());
  text += "   Tc=" + Labelled(project, "Tc", ComputeTcQuiet().Tc);
  const TTotalArea& totals = AreaTotalsRef();
  const TSubcatAreaData& total = totals.Total;
  if (project.RunoffMethod == TRunoffMethod::Rational)
    return text + CoefficientCaption("C", total.WeightedC, total.AdjustedC, total.CAdjustments) +
           Labelled(project, "RatC", total.AdjustedC);
  text += CoefficientCaption("CN", total.WeightedCN, total.AdjustedCN, total.CNAdjustments);
  if (project.SplitCN)
    return text + project.GetUnit("CN").FormatValue(totals.Pervious.AdjustedCN, false) + "/" +
           Labelled(project, "CN", totals.Impervious.AdjustedCN);
  if (project.WeightedQ && SubAreaCount() > 1) return text + "WQ";
  return text + Labelled(project, "CN", total.AdjustedCN);
}

// ---- All-nodes table ----

void TSubcat::ExportRow(std::string& line, bool heading, bool allColumns, bool commonOnly) {
  const std::size_t start = line.size();
  TNode::ExportRow(line, heading, allColumns, commonOnly);
  if (line.size() == start || commonOnly) return;
  const TProject& project = *Project;
  AppendCsvUnitColumn(line, heading, "Runoff Depth", project.GetUnit("RainDepth"),
                      GetOutflow(1).GetDepth());
  const TTotalArea& totals = AreaTotalsRef();
  AppendBucketColumns(line, heading, project, "Total", totals.Total, true);
  if (project.ShowImp) {
    AppendBucketColumns(line, heading, project, "Pervious", totals.Pervious, project.SplitCN);
    AppendBucketColumns(line, heading, project, "Imperv.", totals.Impervious, project.SplitCN);
    AppendBucketColumns(line, heading, project, "Unc.Imp.", totals.Unconnected, false);
  }
  AppendCsvUnitColumn(line, heading, "Flow Length", project.GetUnit("SubcatLen"), FlowLength());
  AppendCsvUnitColumn(line, heading, "Tc", project.GetUnit("Tc"), ComputeTcQuiet().Tc);
  AppendCsvUnitColumn(line, heading, "Ia/S", project.GetUnit("Ia/S"), project.IaS);
  AppendCsvField(line, heading ? std::string("UH") : UHNameInUse());
}

// ---- Sub-area and flow-segment tables ----

namespace {

// The ground cover and soil group of the sub-area table, which the import joins again as
// cover + ", HSG " + group: the description splits at its last ", HSG " only when both parts read
// back as they are (trimmed, a group given), so a cover ending in a comma or holding "HSG" of its
// own travels whole. The whole group is kept: a dual group ("B/D") read back as its first letter
// would change the CN.
std::pair<std::string, std::string> TableCoverAndSoilGroup(const std::string& description) {
  const std::string suffix = ", HSG ";
  const std::size_t at = description.rfind(suffix);
  if (at == std::string::npos) return {description, {}};
  std::string cover = description.substr(0, at);
  std::string group = description.substr(at + suffix.size());
  if (group.empty() || Trim(group) != group || Trim(cover) != cover) return {description, {}};
  return {cover, group};
}

}  // namespace

void TSubcat::ExportSubAreas(TStringList& lines) const {
  const TProject& project = *Project;
  if (lines.empty()) {
    std::string line;
    for (const char* title : {"Node Number", "Node Name", "X-Pos", "Y-Pos", "Subarea Number",
                              "Ground Cover", "Soil Group", "Cover Index", "Land Use", "CN", "C"})
      AppendCsvHeading(line, title);
    AppendCsvHeading(line, "Area" + project.AreaUnit().HeadingSuffix());
    AppendCsvHeading(line, "AreaID");
    lines.push_back(line);
  }
  for (int i = 0; i < SubAreaCount(); ++i) {
    const TSubArea& subArea = GetSubArea(i);
    std::string line;
    const auto [cover, soilGroup] = TableCoverAndSoilGroup(subArea.Desc);
    for (const std::string& cell :
         {Number, Name, FloatToStrG(X), FloatToStrG(Y), IntToStr(i + 1), cover,
          soilGroup, subArea.CNindex, subArea.LandUse,
          Plain(project, "CN", subArea.CN), Plain(project, "RatC", subArea.C),
          project.AreaUnit().FormatValue(subArea.Area, false, true), subArea.AreaID})
      AppendCsvField(line, cell);
    lines.push_back(line);
  }
}

void TSubcat::ExportTcSegments(TStringList& lines) const {
  const TProject& project = *Project;
  if (lines.empty()) {
    std::string line;
    for (const TSegmentHeading& heading : SegmentHeadings)
      AppendCsvHeading(line, std::string(heading.Title) +
                                 (heading.Unit ? project.GetUnit(heading.Unit).HeadingSuffix() : ""));
    lines.push_back(line);
  }
  for (std::size_t k = 0; k < TcSegments.size(); ++k) {
    TTc0& segment = *TcSegments[k];
    // A segment whose time cannot be worked out (data missing, radii that form no shape) still
    // lists its data, with its time and velocity blank, rather than stopping the whole table.
    std::optional<double> travelTime;
    try {
      travelTime = segment.TravelTime();
    } catch (const Exception&) {
    }
    TSegmentRow row;
    row[scNumber] = Number;
    row[scName] = Name;
    row[scSegment] = IntToStr(static_cast<int64_t>(k + 1));
    row[scSegmentName] = segment.Desc;
    row[scFlowType] = TcMethodToStr(segment.Method);
    if (travelTime) row[scTc] = Plain(project, "Tc", *travelTime);
    row[scLength] = Plain(project, "SubcatLen", segment.Length);
    if (segment.Slope > 0) row[scSlope] = Plain(project, "SlopeA", segment.Slope);
    if (segment.Length > 0 && travelTime && *travelTime > 0)
      row[scVelocity] = Plain(project, "FlowVel", segment.Length / *travelTime);
    FillSegmentKindCells(project, segment, row);
    lines.push_back(JoinCsv(row));
  }
}

// ---- Flow-path sketch ----

namespace {

// Where the name of the segment from `from` to `to` stands: above its line, else below it, as near
// its middle and as close to the line as it may, inside the room and clear of the drawn lines and
// of the names placed before it; none where it has no such place within two text heights of the
// line and its centre over the segment.
std::optional<TRect> NameBox(TCanvas& canvas, const std::string& name, TPoint from, TPoint to, const TRect& room,
                             const std::vector<TDrawnLine>& drawn, const std::vector<TRect>& names, int w) {
  const int width = canvas.TextWidth(name), height = canvas.TextHeight(name);
  const auto lineY = [&](int x) {
    if (to.X == from.X) return static_cast<double>(std::min(from.Y, to.Y));
    return from.Y + static_cast<double>(to.Y - from.Y) * (x - from.X) / (to.X - from.X);
  };
  const auto clear = [&](const TRect& box) {
    return box.Left >= room.Left && box.Right <= room.Right && box.Top >= room.Top && box.Bottom <= room.Bottom &&
           !CrossesAnyLine(drawn, box) &&
           std::none_of(names.begin(), names.end(),
                        [&](const TRect& other) { return !IntersectRect(box, other).IsEmpty(); });
  };
  // Above the line first, then below it; the text's centre from the middle of the segment
  // outwards to either end, an eighth at a time; at each, from the line's row outwards.
  const int middle = (from.X + to.X) / 2;
  const int step = std::max(1, (to.X - from.X) / 8);
  for (const bool above : {true, false})
    for (int k = 0; k <= 16; ++k) {
      const int centre = middle + (k + 1) / 2 * step * (k % 2 == 1 ? 1 : -1);
      if (centre < std::min(from.X, to.X) || centre > std::max(from.X, to.X)) continue;
      const int left = std::max(std::min(centre - width / 2, room.Right - width), room.Left);
      const int row = static_cast<int>(std::lround(lineY(centre)));
      const int reach = 2 * height + static_cast<int>(std::ceil(std::abs(lineY(left) - lineY(left + width))));
      for (int offset = w; offset <= reach; ++offset) {
        const int top = above ? row - offset - height : row + offset;
        // Moving on only takes the box further past the room's edge, as a steep line's reach may.
        if (above ? top < room.Top : top + height > room.Bottom) break;
        if (const TRect box{left, top, left + width, top + height}; clear(box)) return box;
      }
    }
  return std::nullopt;
}

}  // namespace


void TSubcat::GetProfileExtents(TProfileExtents& extents) {
  extents.fill(0);
  if (!IsDescribed()) return;
  for (const auto& segment : TcSegments) {
    extents[0] += segment->Length;
    extents[2] += segment->Length * segment->Slope;
  }
  const double area = AreaTotalsRef().Total.Area;
  if (extents[0] > 0) {
    extents[1] = area / extents[0];
  } else {
    extents[0] = std::sqrt(area);
    extents[1] = extents[0];
  }
  extents[6] = extents[0];
}

void TSubcat::DrawProfile(TCanvas& canvas, const TRect& rect, int lineWidth, int flags,
                          const TProfileExtents& extents) {
  TNode::DrawProfile(canvas, rect, lineWidth, flags, extents);
  const int w = lineWidth;
  TRect area = rect;
  if (flags & pfFramed) {
    canvas.Pen = TPen{clGreen, 2 * w};
    canvas.Brush = TBrush{0xC0FFC0, bsSolid};
    canvas.Rectangle(area);
    area = InflateRectBy(area, -2 * w);
  }
  // The title is written over the path: the segments' names keep clear of where it will stand.
  std::optional<TChartTitle> title;
  if (!(flags & pfUntitled))
    title.emplace(canvas, TPoint{area.Right - 20 * w, area.Top + 20 * w}, area, 6, GetLongLabel());
  if (area.Width() > 4 && area.Height() > 4 && extents[0] > 0 && extents[2] > 0)
    DrawFlowPath(canvas, area, w, extents, title ? std::optional<TRect>(title->Box) : std::nullopt);
  // The title shows even without a flow path to sketch.
  if (title) title->Draw(canvas);
}

// The path between two axes, as a profile reads: at the left the height of each segment's end
// above the path's end, so that its start stands highest; at the bottom the length along it to
// each segment's end. Each segment's name stands beside the middle of its line, above it where
// there is room, else below it, clear of the line, its ticks, the axes, the title and the names
// before it.
void TSubcat::DrawFlowPath(TCanvas& canvas, const TRect& area, int w, const TProfileExtents& extents,
                           const std::optional<TRect>& title) const {
  canvas.Font.Style.reset();
  // The axes' text a size smaller, as axes are labelled: a printed profile is three lines high.
  const int fontHeight = canvas.Font.Height;
  canvas.Font.Height = fontHeight * 3 / 4 != 0 ? fontHeight * 3 / 4 : fontHeight;
  const TUnit& fallUnit = Project->GetUnit("Elev");
  const TUnit& lengthUnit = Project->GetUnit("SubcatLen");
  const int tick = 6 * w;
  const int textHeight = canvas.TextHeight("0");
  const int fallWidth = canvas.TextWidth(fallUnit.FormatValue(extents[2], true));
  // Room for the heights beside the path, the lengths below it, and half a height above its start,
  // the labels clear of the frame.
  const TRect inside = LabelRoom(area, w);
  const TRect path{area.Left + fallWidth + tick + 6 * w, inside.Top + textHeight / 2, area.Right - tick,
                   area.Bottom - DistanceMarksHeight(canvas, w) - 3 * w};
  if (path.Width() <= 4 || path.Height() <= 4) {
    canvas.Font.Height = fontHeight;
    return;
  }
  const double sx = path.Width() / extents[0];
  const double sy = path.Height() / extents[2];

  // The axes: a line down the left side and one along the bottom, in black.
  const int axisX = path.Left - 2 * w;
  const int axisY = path.Bottom + 2 * w;
  canvas.Pen = TPen{clBlack, w};
  canvas.Line(axisX, path.Top, axisX, axisY);
  canvas.Line(axisX, axisY, path.Right, axisY);
  std::vector<TDrawnLine> drawn = {{{axisX, path.Top}, {axisX, axisY}, w}, {{axisX, axisY}, {path.Right, axisY}, w}};

  // The path, a tick at each segment's end that stops at the bottom axis.
  struct TDrawnSegment {
    TPoint From, To;
    const std::string* Name;
  };
  std::vector<TDrawnSegment> segments;
  std::vector<double> fallsAtEnds;
  int x = path.Left, y = path.Top;
  double length = 0, fall = 0;
  std::vector<TAxisMark> lengths;
  for (const auto& segment : TcSegments) {
    if (!(segment->Length > 0)) continue;
    const int dx = static_cast<int>(std::lround(segment->Length * sx));
    const int dy = static_cast<int>(std::lround(segment->Length * segment->Slope * sy));
    const TPoint from{x, y}, to{x + dx, y + dy};
    canvas.Pen = TPen{clBlue, 2 * w};
    canvas.Line(from.X, from.Y, to.X, to.Y);
    drawn.push_back({from, to, 2 * w});
    const TPoint tickTop{to.X, std::max(to.Y - tick, area.Top)}, tickFoot{to.X, std::min(to.Y + tick, axisY)};
    canvas.Pen = TPen{clBlack, w};
    canvas.Line(tickTop.X, tickTop.Y, tickFoot.X, tickFoot.Y);
    drawn.push_back({tickTop, tickFoot, w});
    segments.push_back({from, to, &segment->Desc});
    length += segment->Length;
    fall += segment->Length * segment->Slope;
    fallsAtEnds.push_back(fall);
    lengths.push_back({to.X, lengthUnit.FormatValue(length, true)});
    x = to.X;
    y = to.Y;
  }

  // The heights: the start and the end first, kept where labels would crowd.
  std::vector<TLevelLabel> heights = {{path.Top, fallUnit.FormatValue(fall, true)}};
  if (!segments.empty()) heights.push_back({segments.back().To.Y, fallUnit.FormatValue(0, true)});
  for (std::size_t k = 0; k + 1 < segments.size(); ++k)
    heights.push_back({segments[k].To.Y, fallUnit.FormatValue(fall - fallsAtEnds[k], true)});
  DrawLevelLabels(canvas, area, axisX, false, heights, {}, w, true);
  // The lengths: the whole path's first.
  if (!lengths.empty()) std::rotate(lengths.begin(), lengths.end() - 1, lengths.end());
  DrawDistanceMarks(canvas, TRect{axisX, area.Top, area.Right, area.Bottom}, axisY, lengths, w);

  const TRect room{axisX + 2 * w, inside.Top, inside.Right, axisY - w};
  std::vector<TRect> names;
  if (title) names.push_back(*title);
  canvas.Brush.Style = bsClear;
  for (const TDrawnSegment& segment : segments) {
    if (segment.Name->empty()) continue;
    const int savedHeight = canvas.Font.Height;
    FitFontToWidth(canvas, *segment.Name, room.Width());
    const std::optional<TRect> box = NameBox(canvas, *segment.Name, segment.From, segment.To, room, drawn, names, w);
    if (box) {
      names.push_back(*box);
      canvas.TextOut(box->Left, box->Top, *segment.Name);
    }
    canvas.Font.Height = savedHeight;
  }
  canvas.Font.Height = fontHeight;
}
