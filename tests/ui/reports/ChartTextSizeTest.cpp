// Text sizes of the hydrograph chart: the notes and peak labels follow the plotting area, tick
// labels keep their screen size on paper, and the page shows the same proportions as the screen.
#include <algorithm>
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

// The note height the plotting area gives: 7/8 of it shared by at least six lines of 1.3.
int NoteHeight(const TChart& chart, int notes) {
  const int h = chart.ChartArea.Height();
  return std::max(4, static_cast<int>((h - h / 8) / (std::max(notes + 1, 6) * 1.3)));
}

}  // namespace

TEST_F(ChartTextSizeTest, NotesAndLabelsFollowThePlotAndTicksStayReadableOnPaper) {
  Settings().HydroNoteWidth = 100;  // the width limit stays out of the way of the height rule
  Open();
  TBaseReportForm& report = Report("2P");
  TChart& chart = *report.HydroChart;
  chart.resize(640, 400);
  const int notes = static_cast<int>(report.ChartNotes.size());

  TRecordingCanvas screen(640, 400, 96);
  chart.Draw(screen, {0, 0, 640, 400});
  const TTextSizes onScreen = Measure(screen);
  const int screenArea = chart.ChartArea.Height();
  EXPECT_EQ(onScreen.Note, NoteHeight(chart, notes));
  EXPECT_EQ(onScreen.PeakLabel, screenArea / 20);
  EXPECT_EQ(onScreen.TickLabel, 11);
  // A note no taller than a sixth of the plot: it no longer covers the curves.
  EXPECT_LE(onScreen.Note * 6, screenArea);

  // A page 6.5 in wide at 600 ppi, the chart laid out 75 % larger than on screen.
  TRecordingCanvas paper(3900, 5000, 600);
  chart.PrintResolution = -75;
  chart.PrintInto(paper, {0, 0, 3900, 2145});
  const TTextSizes onPaper = Measure(paper);
  const int paperArea = chart.ChartArea.Height();
  EXPECT_EQ(onPaper.Note, NoteHeight(chart, notes));
  EXPECT_EQ(onPaper.PeakLabel, paperArea / 20);
  // Tick labels at their screen size: 11 pixels at 96 ppi is 8.25 points.
  EXPECT_GE(onPaper.TickLabel * 72.0 / 600, 8.0);
  // Notes and peak labels take the same share of the plot on screen and on paper.
  EXPECT_NEAR(double(onPaper.Note) / paperArea, double(onScreen.Note) / screenArea, 0.01);
  EXPECT_NEAR(double(onPaper.PeakLabel) / paperArea, double(onScreen.PeakLabel) / screenArea,
              0.01);
}
