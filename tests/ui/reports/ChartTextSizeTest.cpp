// Text sizes of the hydrograph chart: the notes and peak labels shrink with a small plotting area
// and never outgrow the axis text, on paper every text keeps its screen size, whatever the width
// of the window the chart comes from, and no line shows through a note or a peak label.
#include <algorithm>
#include <vector>
#include <cmath>
#include <cstdlib>
#include <string>

#include "ReportTestSupport.h"
#include "platform/RecordingCanvas.h"
#include "reports/Chart.h"

namespace {

using ChartTextSizeTest = ReportWindowTest;

struct TTextSizes {
  int Note = 0;       // "Inflow Area=..."
  int TickLabel = 0;  // a value on an axis
  int PeakLabel = 0;  // the label box of a peak
};

bool IsNumber(const std::string& text) {
  if (text.empty()) return false;
  char* end = nullptr;
  std::strtod(text.c_str(), &end);
  return end && *end == '\0';
}

TTextSizes Measure(const TRecordingCanvas& canvas) {
  TTextSizes sizes;
  for (const TCanvasRecord& record : canvas.RecordsOf("TextOut")) {
    const int height = std::abs(record.Font.Height);
    if (record.Text.rfind("Inflow Area=", 0) == 0) sizes.Note = height;
    else if (record.Text.find(" cfs ") != std::string::npos) sizes.PeakLabel = height;
    else if (IsNumber(record.Text)) sizes.TickLabel = height;
  }
  return sizes;
}

// The note height the plotting area gives: 7/8 of it shared by at least six lines of 1.3, never
// taller than the axis text (14 screen pixels a line at the chart's text scale).
int NoteHeight(const TChart& chart, int notes) {
  const int h = chart.ChartArea.Height();
  const int byArea = std::max(4, static_cast<int>((h - h / 8) / (std::max(notes + 1, 6) * 1.3)));
  return std::min(byArea, std::max(4, chart.TextScaled(14)));
}
int PeakLabelHeight(const TChart& chart) {
  return std::min(chart.ChartArea.Height() / 20, chart.TextScaled(14));
}

// The active series with a labelled peak, front first.
std::vector<TChartSeries*> LabelledSeries(const TChart& chart) {
  std::vector<TChartSeries*> labelled;
  for (const auto& series : chart.Series)
    if (series->Active && series->Tag >= 0) labelled.push_back(series.get());
  return labelled;
}

// Whether the line from (x1, y1) to (x2, y2) passes through the inside of the box.
bool LineCrosses(const std::vector<int>& args, const TRect& box) {
  const int steps = std::max({std::abs(args[2] - args[0]), std::abs(args[3] - args[1]), 1});
  for (int i = 0; i <= steps; ++i) {
    const int x = args[0] + (args[2] - args[0]) * i / steps;
    const int y = args[1] + (args[3] - args[1]) * i / steps;
    if (x > box.Left && x < box.Right - 1 && y > box.Top && y < box.Bottom - 1) return true;
  }
  return false;
}

// A solid fill that takes in the whole box.
bool Covers(const TCanvasRecord& fill, const TRect& box) {
  const bool filled = fill.Operation == "FillRect" || fill.Operation == "Rectangle";
  if (!filled || fill.Brush.Style != bsSolid) return false;
  return fill.Args[0] <= box.Left && fill.Args[1] <= box.Top && fill.Args[2] >= box.Right &&
         fill.Args[3] >= box.Bottom;
}

}  // namespace

TEST_F(ChartTextSizeTest, NotesAndLabelsFollowThePlotAndTicksStayReadableOnPaper) {
  Settings().HydroNoteWidth = 100;  // the width limit stays out of the way of the height rule
  Open();
  TBaseReportForm& report = Report("2P");
  TChart& chart = *report.HydroChart;
  const int notes = static_cast<int>(report.ChartNotes.size());

  // A small plot shrinks the notes and labels; a large one does not blow them up.
  for (const int size : {200, 400, 900}) {
    SCOPED_TRACE(size);
    chart.resize(size * 8 / 5, size);
    TRecordingCanvas screen(size * 8 / 5, size, 96);
    chart.Draw(screen, {0, 0, size * 8 / 5, size});
    const TTextSizes onScreen = Measure(screen);
    EXPECT_EQ(onScreen.Note, NoteHeight(chart, notes));
    EXPECT_EQ(onScreen.PeakLabel, PeakLabelHeight(chart));
    EXPECT_EQ(onScreen.TickLabel, 11);
    EXPECT_LE(onScreen.Note, 14) << "a note taller than the axis text covers the curves";
    EXPECT_LE(onScreen.PeakLabel, 14);
  }

  // A page 6.5 in wide at 600 ppi, from a window laid out at its usual size, and from one never
  // shown (its chart still at the width a hidden widget has).
  for (const int width : {640, 100}) {
    SCOPED_TRACE(width);
    chart.resize(width, width * 5 / 8);
    TRecordingCanvas paper(3900, 5000, 600);
    chart.PrintResolution = -75;
    chart.PrintInto(paper, {0, 0, 3900, 2145});
    const TTextSizes onPaper = Measure(paper);
    EXPECT_EQ(onPaper.Note, NoteHeight(chart, notes));
    EXPECT_EQ(onPaper.PeakLabel, PeakLabelHeight(chart));
    // Tick labels at their screen size: 11 pixels at 96 ppi is 8.25 points.
    EXPECT_NEAR(onPaper.TickLabel * 72.0 / 600, 8.25, 0.1);
    // Nothing on the chart is printed larger than the 15-pixel bold title is on screen.
    for (const TCanvasRecord& record : paper.RecordsOf("TextOut"))
      EXPECT_LE(std::abs(record.Font.Height) * 72.0 / 600, 15 * 0.75 + 0.1) << record.Text;
    // The plot takes most of the page's rectangle.
    EXPECT_GT(chart.ChartArea.Width(), 3900 * 2 / 3);
  }
}

// Two peaks at one spot, as compared nodes often have: the second label is lifted clear of the
// first, on screen and again at the next drawing (the lift does not pile up).
TEST_F(ChartTextSizeTest, PeakLabelsAtOneSpotDoNotOverlap) {
  Open();
  TBaseReportForm& report = Report("2P");
  TChart& chart = *report.HydroChart;
  chart.resize(640, 400);
  const std::vector<TChartSeries*> labelled = LabelledSeries(chart);
  ASSERT_GE(labelled.size(), 2u);
  const TChartPoint peak = labelled[0]->Point(labelled[0]->Tag);
  labelled[1]->Tag = labelled[1]->AddXY(peak.X, peak.Y, "twin peak");
  std::vector<int> firstTops;
  for (int drawing = 0; drawing < 2; ++drawing) {
    SCOPED_TRACE(drawing);
    TRecordingCanvas screen(640, 400, 96);
    chart.Draw(screen, {0, 0, 640, 400});
    std::vector<int> tops;
    int height = 0;
    for (const TCanvasRecord& record : screen.RecordsOf("TextOut"))
      if (record.Text == "  twin peak  " || record.Text == "  " + peak.Label + "  ") {
        tops.push_back(record.Args[1]);
        height = std::abs(record.Font.Height);
      }
    ASSERT_EQ(tops.size(), 2u);
    std::sort(tops.begin(), tops.end());
    EXPECT_GE(tops[1] - tops[0], height) << "the labels overlap";
    if (drawing == 0) firstTops = tops;
    else EXPECT_EQ(tops, firstTops);
  }
}

// The notes on the back wall and the peak labels of a 3D hydrograph read whole: no grid line and no
// arrow of another peak shows through them, with two peaks at one spot (one label lifted over the
// other, its arrow passing behind it) and a note on every grid line's way.
TEST_F(ChartTextSizeTest, NoLineShowsThroughANoteOrAPeakLabel) {
  Open();
  TBaseReportForm& report = Report("2P");
  TChart& chart = *report.HydroChart;
  report.SetChartView(chart, true);
  chart.resize(640, 400);
  const std::vector<TChartSeries*> labelled = LabelledSeries(chart);
  ASSERT_GE(labelled.size(), 2u);
  const TChartPoint peak = labelled[0]->Point(labelled[0]->Tag);
  ASSERT_FALSE(report.ChartNotes.empty());
  // The twin stands further back, so drawn higher by the depth between the two: lowered by as
  // much, its label takes the very place of the front one's, which is lifted over it.
  TRecordingCanvas layout(640, 400, 96);
  chart.Draw(layout, {0, 0, 640, 400});
  const int depthSlots = 2 * chart.MaxDepthOrder() + 2;
  const int depth = labelled[1]->DepthOrder() - labelled[0]->DepthOrder();
  const int lower = chart.Height3D * 2 * depth / depthSlots;
  ASSERT_GT(lower, 0);
  const double twin = chart.LeftAxis.CalcPosPoint(chart.LeftAxis.CalcPosValue(peak.Y) + lower);
  labelled[1]->Tag = labelled[1]->AddXY(peak.X, twin, "twin peak");
  TRecordingCanvas screen(640, 400, 96);
  chart.Draw(screen, {0, 0, 640, 400});
  const std::vector<TCanvasRecord>& records = screen.Records;
  int notes = 0, labels = 0, crossings = 0;
  for (std::size_t text = 0; text < records.size(); ++text) {
    const TCanvasRecord& written = records[text];
    if (written.Operation != "TextOut") continue;
    const bool note = std::find(report.ChartNotes.begin(), report.ChartNotes.end(), written.Text) !=
                      report.ChartNotes.end();
    const bool label = written.Text == "  twin peak  " || written.Text == "  " + peak.Label + "  ";
    if (!note && !label) continue;
    note ? ++notes : ++labels;
    const TRect box = written.TextBox();
    for (std::size_t line = 0; line < records.size(); ++line) {
      if (records[line].Operation != "Line" || !LineCrosses(records[line].Args, box)) continue;
      ++crossings;
      // Hidden only by a fill drawn over it before the words.
      bool hidden = false;
      for (std::size_t fill = line + 1; fill < text && !hidden; ++fill)
        hidden = Covers(records[fill], box);
      EXPECT_TRUE(hidden) << "a line through \"" << written.Text << "\": "
                          << records[line].ToString();
    }
  }
  EXPECT_EQ(notes, static_cast<int>(report.ChartNotes.size()));
  EXPECT_EQ(labels, 2);
  EXPECT_GT(crossings, 0) << "the case shows no line on a word's way";
}
