// Text sizes of the hydrograph chart: the notes and peak labels shrink with a small plotting area
// and never outgrow the axis text, and on paper every text keeps its screen size, whatever the
// width of the window the chart comes from.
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
  std::vector<TChartSeries*> labelled;
  for (const auto& series : chart.Series)
    if (series->Active && series->Tag >= 0) labelled.push_back(series.get());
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
