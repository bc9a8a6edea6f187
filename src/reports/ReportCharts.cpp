// What the report windows do with their charts: hydrographs plotted with a bounded number of
// points and a labelled peak, notes over the hydrograph chart, peak label boxes, value marks of
// the rating charts, the 2D/3D switch and a chart printed into a page.
#include <QLabel>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

#include "project/Gutils.h"
#include "project/Hydro.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/Sutils.h"
#include "project/Uunits.h"
#include "reports/BaseReport.h"
#include "reports/Chart.h"
#include "reports/Print.h"

namespace {

// Headroom above the peak for its label.
constexpr double PeakHeadroom = 1.12;
// Below this many points the plot shows every ordinate.
constexpr int MinimumMaxGraph = 10;
constexpr int MaxNotePieces = 999;
constexpr double NoteLineSpacing = 1.3;
constexpr int ChartHeightPercent = 55;
constexpr int MarkShift = 64;  // lightening of a value mark's background
// Notes and peak labels shrink with a small plot but never grow past the size of the axis text
// (cell heights in screen pixels): grown with a large plot they covered the curves they describe.
constexpr int MaxNoteHeight = 14;
constexpr int MaxPeakLabelHeight = 14;

// A real number as an index, held within the int range.
int ToIndex(double x) {
  return static_cast<int>(std::clamp(x, double(INT_MIN / 2), double(INT_MAX / 2)));
}

// The 3D offsets of a series' slot: the middle of its share of the chart's depth.
TPoint SlotOffset(const TChartSeries& series) {
  const TChart& chart = series.Chart;
  const int z = series.DepthOrder();
  const int halfSlots = 2 * chart.MaxDepthOrder() + 2;
  return {chart.Width3D * (2 * z + 1) / halfSlots, chart.Height3D * (2 * z + 1) / halfSlots};
}

// The 3D offset of the front edge of the series' ribbon: none for the series in front.
TPoint SlotFront(const TChartSeries& series) {
  const TChart& chart = series.Chart;
  const int z = series.DepthOrder();
  const int depthSlots = chart.MaxDepthOrder() + 1;
  return {chart.Width3D * z / depthSlots, chart.Height3D * z / depthSlots};
}

// A peak's label as placed, waiting to be drawn once every arrow of the chart is.
struct TPeakLabel {
  TRect Box;
  std::string Text;
  TFont Font;
  TPen Frame;
  TColor Back = clWhite;
};

// The peak labels a chart's drawing in progress has placed, so that a later label keeps clear of
// them (peaks of compared nodes often stand close together) and no later arrow is drawn over them.
std::map<const TChart*, std::vector<TPeakLabel>>& PlacedPeakLabels() {
  static std::map<const TChart*, std::vector<TPeakLabel>> placed;
  return placed;
}

// Lifts the box above every placed label it would cover.
TRect ClearOfPlaced(TRect box, const std::vector<TPeakLabel>& placed) {
  for (std::size_t pass = 0; pass <= placed.size(); ++pass) {
    const auto hit = std::find_if(placed.begin(), placed.end(), [&box](const TPeakLabel& other) {
      return RectsOverlap(box, other.Box);
    });
    if (hit == placed.end()) break;
    const int lift = box.Bottom - hit->Box.Top + 1;
    box.Top -= lift;
    box.Bottom -= lift;
  }
  return box;
}

// Puts a chart back as it was when the printing ends, however it ends.
class TChartPrintScope {
public:
  TChartPrintScope(TBaseReportForm& form, TChart& chart)
      : FForm(form), FChart(chart), FView3D(chart.View3D), FGradient(chart.GradientVisible) {}
  ~TChartPrintScope() {
    FForm.SetChartView(FChart, FView3D);
    FChart.GradientVisible = FGradient;
  }
  TChartPrintScope(const TChartPrintScope&) = delete;
  TChartPrintScope& operator=(const TChartPrintScope&) = delete;

private:
  TBaseReportForm& FForm;
  TChart& FChart;
  bool FView3D;
  bool FGradient;
};

}  // namespace

void TBaseReportForm::PlotHydrograph(TChartSeries* series, const THydro* hydro, const TUnit& unit,
                                     const std::string& title) {
  if (!series) return;
  const double k = unit.Factor();
  series->Clear();
  series->Tag = -1;
  if (!hydro) return;
  series->Active = hydro->Count() > 0;
  if (!series->Active) return;
  series->Title = title.empty() ? FirstWord(hydro->Name) : title;
  series->OnGetMarkText = [this](TChartSeries& s, int index, std::string& text) {
    GetPeakMarkText(s, index, text);
  };
  const THydroStat peak = hydro->GetSmoothPeak();
  TChartAxis& axis = series->Chart.AxisOf(*series);
  axis.Maximum = std::max(axis.Maximum, peak.Value * PeakHeadroom * k);

  // The plotted span; a hydrograph without a positive step is plotted whole.
  const TProject& project = *MyProject;
  const int count = hydro->Count();
  const double dt = hydro->Dt();
  int first = 0;
  int last = count - 1;
  if (dt > 0) {
    first = std::max(0, ToIndex(std::trunc((project.GraphSpanStart - hydro->T0()) / dt)));
    if (project.GraphSpanEnd > project.GraphSpanStart)
      last = std::min(ToIndex(std::round((project.GraphSpanEnd - hydro->T0()) / dt)), count - 1);
  }

  // Flat stretches are averaged over groups; a change of more than peak / MaxGraph from the last
  // plotted ordinate is plotted at once, so that peaks and steep limbs keep their shape.
  int group = 1;
  double threshold = 0;
  if (project.MaxGraph >= MinimumMaxGraph && last >= first) {
    group = std::max(1, (last - first + project.MaxGraph) / project.MaxGraph);
    threshold = peak.Value / project.MaxGraph;
  }
  const double timeFactor = Unit("RealTime").Factor();
  double sum = 0;
  int n = 0;
  double lastValue = 0;
  for (int i = first; i <= last; ++i) {
    const double value = hydro->GetValue(i);
    sum += value;
    ++n;
    if (i == first || n == group || std::fabs(value - lastValue) > threshold) {
      series->AddXY(hydro->TimeAtPosition(i - (n - 1) / 2.0) * timeFactor, sum / n * k);
      sum = 0;
      n = 0;
      lastValue = value;
    }
  }
  // The curve always ends at the end of its span.
  if (group > 1 && last >= first)
    series->AddXY(hydro->TimeAt(last) * timeFactor, hydro->GetValue(last) * k);

  std::string label = unit.FormatValue(peak.Value, true);
  if (Settings().PeakTime) label += " @ " + Unit("RealTime").FormatValue(peak.Time, true);
  if (peak.Index >= first && peak.Index <= last)
    series->Tag = series->AddXY(peak.Time * timeFactor, peak.Value * k, label);
  if (Settings().ListPeaks && &unit == &Unit("Flow1"))
    AddChartNote(series->Title + "=" + label, false);
}

void TBaseReportForm::GetPeakMarkText(TChartSeries& series, int index, std::string& text) {
  if (index != series.Tag) text.clear();
}

void TBaseReportForm::AddChartNote(const std::string& text, bool split) {
  if (split)
    AddCommaItems(ChartNotes, text, MaxNotePieces);
  else
    ChartNotes.push_back(text);
  HydroChart->update();
}

void TBaseReportForm::DrawHydroText(TChart& chart) {
  const int noteWidth = Settings().HydroNoteWidth;
  TCanvas* canvas = chart.Canvas();
  if (ChartNotes.empty() || noteWidth <= 0 || !canvas) return;

  // The notes keep clear of the highest labelled peak of the flows.
  const TChartSeries* highest = nullptr;
  for (const auto& series : chart.Series) {
    if (!series->Active || series->OnRightAxis || series->Tag <= 0 ||
        series->Tag >= series->Count())
      continue;
    if (!highest || series->Point(series->Tag).Y > highest->Point(highest->Tag).Y)
      highest = series.get();
  }
  const double middle = (chart.BottomAxis.RangeMinimum + chart.BottomAxis.RangeMaximum) / 2;
  const bool leftSide = highest && highest->Point(highest->Tag).X >= middle;

  canvas->Brush.Style = bsClear;
  canvas->Font.Name = "Arial";
  canvas->Font.Color = clBlack;
  canvas->Font.Style = TFontStyles().set(fsBold);
  canvas->Font.Orientation = 0;
  // Sized by the plotting area, as the labels are, up to the size of the axis text.
  const int chartWidth = chart.ChartArea.Width();
  const int chartHeight = chart.ChartArea.Height();
  const int widthLimit = chartWidth * noteWidth / 100;
  const int lines = std::max(static_cast<int>(ChartNotes.size()) + 1, 6);
  int height =
      std::max(4, static_cast<int>((chartHeight - chartHeight / 8) / (lines * NoteLineSpacing)));
  height = std::min(height, std::max(4, chart.TextScaled(MaxNoteHeight)));
  // The height is the text's cell height (leading included), as the line step assumes.
  canvas->Font.Height = height;
  int widest = 0;
  for (const std::string& note : ChartNotes) widest = std::max(widest, canvas->TextWidth(note));
  if (widest > widthLimit) {
    height = std::max(4, widthLimit * height / widest);
    canvas->Font.Height = height;
  }
  const int step = static_cast<int>(height * NoteLineSpacing);
  const int margin = canvas->TextWidth("X");
  // Each note stands on a patch of the wall's own fill, a little wider than its words, so that the
  // grid lines drawn on the wall stop short of them instead of striking them through.
  const int pad = std::max(1, margin / 3);
  // On the back wall of the 3D box.
  const int dx = chart.Width3D;
  const int dy = chart.Height3D;
  int y = chart.ChartArea.Top + chartHeight / 8;
  for (const std::string& note : ChartNotes) {
    if (y >= chart.ChartArea.Bottom - height) break;
    const TPoint size = canvas->TextExtent(note);
    const int x =
        leftSide ? chart.ChartArea.Left + margin : chart.ChartArea.Right - margin - size.X;
    canvas->Brush = TBrush{ChartWallColor, bsSolid};
    canvas->FillRect({x + dx - pad, y - dy, x + dx + size.X + pad, y - dy + size.Y});
    canvas->Brush.Style = bsClear;
    canvas->TextOut(x + dx, y - dy, note);
    y += step;
  }
}

void TBaseReportForm::HydroAfterDrawValues(TChartSeries& series) {
  TChart& chart = series.Chart;
  TCanvas* canvas = chart.Canvas();
  if (!canvas || !Settings().LabelPeaks || !StatusMessage->isHidden() || series.Count() == 0)
    return;
  const int tag = series.Tag;
  if (tag < 0 || tag < series.FirstVisible || tag > series.LastVisible) return;
  std::string label = series.MarkText(tag);
  if (label.empty()) return;
  const TChartPoint& point = series.Point(tag);
  const TChartAxis& axis = chart.AxisOf(series);
  if (!axis.InRange(point.Y)) return;

  const TPoint offset = SlotOffset(series);
  const int x = chart.BottomAxis.CalcPosValue(point.X) + offset.X;
  const int y = axis.CalcPosValue(point.Y) - offset.Y;
  if (x < chart.ChartArea.Left) return;
  const int fontHeight =
      std::min(chart.ChartArea.Height() / 20, chart.TextScaled(MaxPeakLabelHeight));
  if (fontHeight <= 0) return;
  canvas->Font = series.MarksFont;
  canvas->Font.Height = fontHeight;
  canvas->Font.Color = clBlack;
  const std::string text = "  " + label + "  ";

  const int arrow = chart.Scaled(series.ArrowLength);
  canvas->Pen = TPen{clBlack, std::max(1, chart.Scaled(series.ArrowWidth)), psSolid, pmCopy};
  canvas->Line(x, y, x, y - arrow);

  const TPoint size = canvas->TextExtent(text);
  std::vector<TPeakLabel>& placed = PlacedPeakLabels()[&chart];
  const TRect box = ClearOfPlaced(
      {x - size.X / 2, y - arrow - size.Y, x - size.X / 2 + size.X, y - arrow}, placed);
  // A label lifted clear of another keeps its arrow down to the peak.
  if (box.Bottom < y - arrow) canvas->Line(x, y - arrow, x, box.Bottom);
  placed.push_back({box, text, canvas->Font,
                    TPen{series.FrameColor, std::max(1, chart.Scaled(series.FrameWidth)), psSolid,
                         pmCopy},
                    series.MarksBackColor});
}

void TBaseReportForm::DrawPeakLabels(TChart& chart) {
  const std::vector<TPeakLabel> placed = std::move(PlacedPeakLabels()[&chart]);
  PlacedPeakLabels().erase(&chart);
  TCanvas* canvas = chart.Canvas();
  if (!canvas) return;
  for (const TPeakLabel& label : placed) {
    canvas->Pen = label.Frame;
    canvas->Brush = TBrush{label.Back, bsSolid};
    canvas->Rectangle(label.Box);
    canvas->Brush.Style = bsClear;
    canvas->Font = label.Font;
    canvas->TextOut(label.Box.Left, label.Box.Top, label.Text);
  }
}

void TBaseReportForm::DrawValueMark(TChartSeries& series, const std::string& text, double x,
                                    double y, bool grey) {
  TChart& chart = series.Chart;
  TCanvas* canvas = chart.Canvas();
  if (!canvas || !chart.LeftAxis.InRange(y)) return;
  // The mark stands on the front plane, where the axis shows its level: drawn at the depth of its
  // series' ribbon it read half the 3D depth higher than it is. A series behind the front is
  // joined to its mark along the depth.
  const TPoint front = SlotFront(series);
  const int px = chart.BottomAxis.CalcPosValue(x) + 2;
  const int py = chart.LeftAxis.CalcPosValue(y);
  if (px < chart.ChartArea.Left) return;
  canvas->Pen = TPen{grey ? clGray : clBlack, std::max(1, chart.Scaled(2)), psSolid, pmCopy};
  const TColor fill = ShiftColour(chart.View3D ? series.SeriesColor : series.LineColor, MarkShift);
  canvas->Brush = TBrush{fill, bsSolid};
  canvas->Font = series.MarksFont;
  canvas->Font.Height = -std::max(1, std::abs(chart.Scaled(series.MarksFont.Height)));
  canvas->Font.Color = LegibleTextColour(fill);
  const std::string shown = " " + text + " ";
  const int textWidth = canvas->TextWidth(shown);
  const int length = grey ? chart.ChartArea.Right - textWidth - 6 - px
                          : chart.ChartRect.Width() / 15 + chart.Width3D / 2;
  if (front.X != 0 || front.Y != 0) canvas->Line(px + front.X, py - front.Y, px, py);
  canvas->Line(px, py, px + length, py);
  canvas->TextOut(px + length + 2, py - std::abs(canvas->Font.Height), shown);
}

void TBaseReportForm::FitAxisLabels(TChartAxis& axis, double x) {
  if (x == 0) x = axis.Maximum;
  axis.LabelSample = AxisLabelSample(x);
}

void TBaseReportForm::SetChartView(TChart& chart, bool view3D) {
  for (const auto& series : chart.Series) {
    if (view3D != chart.View3D) std::swap(series->LineColor, series->SeriesColor);
    series->PenWidth = view3D ? 1 : Settings().LineWidth2D;
  }
  chart.View3D = view3D;
  chart.update();
}

bool TBaseReportForm::ChartIsEmpty(const TChart& chart) const {
  for (const auto& series : chart.Series)
    if (series->Active && series->Count() > 0) return false;
  return true;
}

void TBaseReportForm::PrintChart(TChart& chart, bool topAligned, bool view3D, bool evenIfEmpty) {
  if (!chart.isEnabled() || (ChartIsEmpty(chart) && !evenIfEmpty)) return;
  TPrintState& state = PrintState();
  TRect free;
  GetFreeRect(2, free);
  TRect place = FitAspectRect(free, ChartHeightPercent, !topAligned);
  // Low on a page and narrowed by it: the chart starts a new page at full width.
  if (!topAligned && state.LineOffset > state.PageRect.Height() / 2 &&
      place.Width() < state.PageRect.Width())
    FinishPage(false);
  if (place.Height() <= 0) FinishPage(false);
  if (state.PageUsed && !PageFull()) PrintText("", paLeft, {}, 0, true);
  PrintNodeHeading(GetNodeLongLabel());
  GetFreeRect(0, free);
  place = FitAspectRect(free, ChartHeightPercent, !topAligned);
  if (place.Height() <= 0) return;

  // Widened since the window opened: the page gets the screen's layout; else a finer one.
  chart.PrintResolution = chart.width() > InitialChartWidth ? 0 : -75;
  {
    TChartPrintScope restore(*this, chart);
    chart.GradientVisible = false;
    SetChartView(chart, view3D);
    chart.PrintInto(PrintCanvas(), place);
  }
  state.LineOffset = place.Bottom - state.PageRect.Top;
  state.PageRect = GetPageRect();
}
