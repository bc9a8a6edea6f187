// Tests of the report charts: hydrographs plotted with a bounded number of points and a labelled
// peak, the notes over the hydrograph chart, peak labels, the 2D/3D switch, axis label samples,
// a chart printed into a page, and the colours of a picture of the chart.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "RecordingPrinter.h"
#include "ReportTestSupport.h"
#include "platform/RecordingCanvas.h"
#include "platform/qt/QtCanvas.h"
#include "project/Gutils.h"
#include "project/Hydro.h"
#include "project/Uunits.h"
#include "reports/Chart.h"
#include "reports/PictureExport.h"

namespace {

constexpr double Minute = 60;
constexpr double Hour = 3600;

// count ordinates every dt seconds from 0, each ordinate(i).
THydro MakeHydro(int count, double dt, const std::function<double(int)>& ordinate) {
  THydro hydro("Test Inflow");
  hydro.SetDt(dt);
  hydro.SetLength(count);
  for (int i = 0; i < count; ++i) hydro.SetValue(i, ordinate(i));
  hydro.Invalidate();
  return hydro;
}

// A day of one-minute ordinates: zero, a steep triangle of height 100 peaking at minute peakAt
// (rising and falling by 5 a minute), then zero again.
THydro TriangleDay(int peakAt = 619) {
  return MakeHydro(1440, Minute, [peakAt](int i) {
    const int distance = std::abs(i - peakAt);
    return distance < 20 ? 100.0 - 5.0 * distance : 0.0;
  });
}

class ChartTest : public ReportWindowTest {
protected:
  ChartTest() {
    Open();
    form.reset(CreateReportForm<TBaseReportForm>(project.get(), &Node("2P")));
    form->resize(700, 400);
    chart = form->HydroChart;
    series = form->In1;
  }
  ~ChartTest() override { form.reset(); }

  const TUnit& Flow() const { return project->GetUnit("Flow1"); }

  // The x values (hours) of the series' points.
  std::vector<double> Times() const {
    std::vector<double> times;
    for (const TChartPoint& point : series->Points()) times.push_back(point.X);
    return times;
  }

  std::unique_ptr<TBaseReportForm> form;
  TChart* chart = nullptr;
  TChartSeries* series = nullptr;
};

}  // namespace

TEST(ChartSeriesTest, NewPointGoesAfterEqualXAndItsIndexIsReturned) {
  TChart chart("Chart");
  TChartSeries& series = chart.AddSeries("S", "Series", clRed);
  EXPECT_EQ(series.AddXY(1, 10), 0);
  EXPECT_EQ(series.AddXY(3, 30), 1);
  EXPECT_EQ(series.AddXY(1, 11, "peak"), 1);
  EXPECT_EQ(series.AddXY(0, 1), 0);
  ASSERT_EQ(series.Count(), 4);
  EXPECT_EQ(series.Point(2).Label, "peak");
  EXPECT_EQ(series.Point(2).Y, 11);
  EXPECT_EQ(series.Point(3).X, 3);
}

TEST(ChartSeriesTest, AxisLabelSamples) {
  struct Case {
    const char* name;
    double value;
    double sample;
  };
  const Case cases[] = {{"hundreds", 345, 110},
                        {"hundredths", 0.02, 0.011},
                        {"one", 1, 1.1},
                        {"negative", -345, 110},
                        {"zero", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Within rounding of the power of ten.
    EXPECT_NEAR(AxisLabelSample(c.value), c.sample, 1e-12);
  }
}

TEST_F(ChartTest, ADayOfMinutesIsPlottedInGroupsOfFifteenAndEveryMinuteWhereItIsSteep) {
  project->MaxGraph = 100;
  const THydro hydro = TriangleDay();
  form->PlotHydrograph(series, &hydro, Flow(), {});
  ASSERT_TRUE(series->Active);
  EXPECT_EQ(series->Title, "Test");
  const std::vector<double> times = Times();

  // The first ordinate, then one averaged point per 15 ordinates, placed at the group's middle.
  EXPECT_DOUBLE_EQ(times[0], 0);
  EXPECT_NEAR(times[1], 8 / 60.0, 1e-12);
  EXPECT_NEAR(times[2], 23 / 60.0, 1e-12);
  // Every minute of the steep limbs (600 to 639 change by 5 a minute, above 100 / 100).
  for (int minute = 601; minute <= 639; ++minute)
    EXPECT_NE(std::find_if(times.begin(), times.end(),
                           [&](double t) { return std::fabs(t - minute / 60.0) < 1e-9; }),
              times.end())
        << minute;
  // Back on the flat: groups of 15 again after the last steep minute.
  const auto after =
      std::find_if(times.begin(), times.end(), [](double t) { return t > 639 / 60.0 + 1e-9; });
  ASSERT_NE(after, times.end());
  EXPECT_NEAR(*after, 647 / 60.0, 1e-9);
  EXPECT_NEAR(*(after + 1) - *after, 0.25, 1e-9);
  // The curve ends at the last ordinate.
  EXPECT_NEAR(times.back(), 1439 / 60.0, 1e-9);
  // The peak carries the label and is the tagged point.
  ASSERT_GE(series->Tag, 0);
  EXPECT_NEAR(series->Point(series->Tag).X, 619 / 60.0, 1e-9);
  EXPECT_DOUBLE_EQ(series->Point(series->Tag).Y, 100);
  EXPECT_EQ(series->Point(series->Tag).Label, Flow().FormatValue(100, true));
  // The axis leaves room for the label above the peak.
  EXPECT_NEAR(chart->LeftAxis.Maximum, 112, 1e-9);
}

TEST_F(ChartTest, BelowTenGraphPointsEveryOrdinateIsPlotted) {
  project->MaxGraph = 9;
  const THydro hydro = TriangleDay();
  form->PlotHydrograph(series, &hydro, Flow(), {});
  // Each ordinate, and the peak's labelled point.
  EXPECT_EQ(series->Count(), 1441);
}

TEST_F(ChartTest, AGraphSpanEndingBeforeThePeakStopsTheCurveAndLabelsNothing) {
  project->GraphSpanStart = 0;
  project->GraphSpanEnd = 5 * Hour;
  const THydro hydro = TriangleDay();
  form->PlotHydrograph(series, &hydro, Flow(), {});
  EXPECT_EQ(series->Tag, -1);
  EXPECT_NEAR(Times().back(), 5, 1e-9);
  for (const TChartPoint& point : series->Points()) EXPECT_TRUE(point.Label.empty());
}

TEST_F(ChartTest, OddHydrographsPlotWithoutFault) {
  struct Case {
    const char* name;
    THydro hydro;
    double spanStart;
    double spanEnd;
    bool active;
  };
  const Case cases[] = {
      // A step of zero, as a file may carry, is never divided by: the whole series is plotted.
      {"zero step", MakeHydro(50, 0, [](int i) { return i % 7; }), 0, 10 * Hour, true},
      {"negative step", MakeHydro(50, -60, [](int i) { return i; }), Hour, 2 * Hour, true},
      {"span after the end", MakeHydro(30, Minute, [](int i) { return i; }), 5 * Hour, 6 * Hour,
       true},
      {"empty", THydro("Empty"), 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    project->GraphSpanStart = c.spanStart;
    project->GraphSpanEnd = c.spanEnd;
    form->PlotHydrograph(series, &c.hydro, Flow(), {});
    EXPECT_EQ(series->Active, c.active);
    for (const TChartPoint& point : series->Points()) {
      EXPECT_TRUE(std::isfinite(point.X));
      EXPECT_TRUE(std::isfinite(point.Y));
    }
    TRecordingCanvas canvas(700, 400);
    chart->Draw(canvas, {0, 0, 700, 400});
  }
  form->PlotHydrograph(series, nullptr, Flow(), {});
  EXPECT_EQ(series->Count(), 0);
}

TEST_F(ChartTest, ListedPeaksBecomeNotesOfFlowSeriesOnly) {
  Settings().ListPeaks = true;
  Settings().PeakTime = true;
  const THydro hydro = TriangleDay();
  form->PlotHydrograph(series, &hydro, Flow(), {});
  form->PlotHydrograph(form->Elev, &hydro, project->GetUnit("Elev"), "Stage");
  ASSERT_EQ(form->ChartNotes.size(), 1u);
  EXPECT_EQ(form->ChartNotes[0], "Test=" + Flow().FormatValue(100, true) + " @ " +
                                     project->GetUnit("RealTime").FormatValue(619 * Minute, true));
}

TEST_F(ChartTest, TenNotesOnAChart300PixelsHighAreDrawn18PixelsHighEvery23) {
  for (int i = 1; i <= 10; ++i) form->ChartNotes.push_back("Note " + std::to_string(i));
  form->SetChartView(*chart, false);
  TRecordingCanvas canvas(600, 300);
  chart->Draw(canvas, {0, 0, 600, 300});
  std::vector<TCanvasRecord> notes;
  for (const TCanvasRecord& record : canvas.RecordsOf("TextOut"))
    if (record.Text.rfind("Note ", 0) == 0) notes.push_back(record);
  ASSERT_GE(notes.size(), 3u);
  // The notes are sized by the plotting area: (h - h div 8) / (11 x 1.3), a line every 1.3 of
  // that; in a plot 300 pixels high, 18 pixels every 23.
  const int h = chart->ChartArea.Height();
  const int height = static_cast<int>((h - h / 8) / (11 * 1.3));
  EXPECT_EQ(static_cast<int>((300 - 300 / 8) / (11 * 1.3)), 18);
  EXPECT_EQ(static_cast<int>(18 * 1.3), 23);
  for (const TCanvasRecord& note : notes) EXPECT_EQ(std::abs(note.Font.Height), height);
  EXPECT_EQ(notes[1].Args[1] - notes[0].Args[1], static_cast<int>(height * 1.3));
  EXPECT_EQ(notes[0].Args[1], chart->ChartArea.Top + h / 8);
  // Nothing drawn past the chart area.
  EXPECT_LT(notes.back().Args[1], chart->ChartArea.Bottom - height);

  Settings().HydroNoteWidth = 0;
  canvas.Clear();
  chart->Draw(canvas, {0, 0, 600, 300});
  for (const TCanvasRecord& record : canvas.RecordsOf("TextOut"))
    EXPECT_NE(record.Text.rfind("Note ", 0), 0u);
}

TEST_F(ChartTest, NotesMoveLeftOfAPeakInTheRightHalf) {
  form->ChartNotes = {"A note"};
  form->SetChartView(*chart, false);
  const auto noteX = [&](int peakAt) {
    const THydro hydro = TriangleDay(peakAt);
    form->PlotHydrograph(series, &hydro, Flow(), {});
    TRecordingCanvas canvas(600, 300);
    chart->Draw(canvas, {0, 0, 600, 300});
    for (const TCanvasRecord& record : canvas.RecordsOf("TextOut"))
      if (record.Text == "A note") return record.Args[0];
    return -1;
  };
  // One note: (h - h div 8) / (6 x 1.3) pixels high for a plot h pixels high, at most the 14 of
  // the axis text; one "X" in from the plot's edge.
  const int left = noteX(1000);
  const int h = chart->ChartArea.Height();
  const int height = std::min(static_cast<int>((h - h / 8) / (6 * 1.3)), 14);
  const int letter = static_cast<int>(std::lround(0.6 * height));
  EXPECT_EQ(left, chart->ChartArea.Left + letter);
  const int right = noteX(300);
  EXPECT_EQ(right + int(std::lround(0.6 * height * 6)), chart->ChartArea.Right - letter);
}

TEST_F(ChartTest, PeakLabelBoxIsDrawnOnlyWhileTheReportIsCurrent) {
  const THydro hydro = TriangleDay();
  form->PlotHydrograph(series, &hydro, Flow(), {});
  const std::string boxText = "  " + Flow().FormatValue(100, true) + "  ";
  const auto labelled = [&] {
    TRecordingCanvas canvas(700, 400);
    chart->Draw(canvas, {0, 0, 700, 400});
    for (const TCanvasRecord& record : canvas.RecordsOf("TextOut"))
      if (record.Text == boxText) return true;
    return false;
  };
  form->UpdateReport();  // a current report: no status text
  form->PlotHydrograph(series, &hydro, Flow(), {});
  EXPECT_TRUE(labelled());
  Settings().LabelPeaks = false;
  EXPECT_FALSE(labelled());
  Settings().LabelPeaks = true;
  form->ShowUpdating();
  EXPECT_FALSE(labelled());
}

TEST_F(ChartTest, SwitchingTo2DAndBackTwiceRestoresEveryColour) {
  std::vector<std::pair<TColor, TColor>> first;
  for (const auto& s : chart->Series) first.emplace_back(s->SeriesColor, s->LineColor);
  form->SetChartView(*chart, false);
  EXPECT_EQ(series->LineColor, clGreen);  // the 2D line shows the series' own colour
  EXPECT_EQ(series->PenWidth, Settings().LineWidth2D);
  form->SetChartView(*chart, false);  // no change: nothing exchanged
  EXPECT_EQ(series->LineColor, clGreen);
  form->SetChartView(*chart, true);
  form->SetChartView(*chart, false);
  form->SetChartView(*chart, true);
  EXPECT_EQ(series->PenWidth, 1);
  for (std::size_t i = 0; i < chart->Series.size(); ++i) {
    EXPECT_EQ(chart->Series[i]->SeriesColor, first[i].first) << i;
    EXPECT_EQ(chart->Series[i]->LineColor, first[i].second) << i;
  }
}

TEST_F(ChartTest, FittedLabelsMakeRoomForTheSampleAndTheTick) {
  form->FitAxisLabels(chart->LeftAxis, 345);
  EXPECT_NEAR(chart->LeftAxis.LabelSample, 110, 1e-12);
  chart->LeftAxis.Title.clear();
  TRecordingCanvas canvas(700, 400);
  chart->Draw(canvas, {0, 0, 700, 400});
  // "110" in 11-pixel labels is 20 pixels wide, the tick 4, the margin 4.
  EXPECT_EQ(chart->ChartArea.Left, 4 + 20 + 4);
  form->FitAxisLabels(chart->LeftAxis, 0);  // the axis maximum
  EXPECT_EQ(chart->LeftAxis.LabelSample, AxisLabelSample(chart->LeftAxis.Maximum));
}

TEST_F(ChartTest, PrintedChartIs55PercentAsHighAsWideAndKeepsItsView) {
  TRecordingPrinter printer;
  TPrinterScope scope(printer);
  const THydro hydro = TriangleDay();
  form->PlotHydrograph(series, &hydro, Flow(), {});
  form->SetChartView(*chart, false);
  ASSERT_TRUE(BeginPrintJob(project.get(), chart->Name));
  form->PrintChart(*chart, true, true, true);
  const TRect printed = chart->ChartRect;
  const int lineOffset = PrintState().LineOffset;
  EndPrintJob();
  EXPECT_GT(printed.Width(), 1000);
  EXPECT_NEAR(printed.Height(), printed.Width() * 0.55, 1);
  EXPECT_EQ(lineOffset, printed.Bottom - PrintState().PageRect.Top);
  // Printed in 3D, shown again in 2D, the gradient back.
  EXPECT_FALSE(chart->View3D);
  EXPECT_TRUE(chart->GradientVisible);
  EXPECT_EQ(series->LineColor, clGreen);
  EXPECT_EQ(printer.Title, "Pluvexis HydroChart");
  // The window has not grown: the chart is laid out 75 % larger than on screen, but never scaled
  // past the printer's own ratio (600 ppi over the screen's 96): a window never shown is narrow.
  EXPECT_EQ(chart->PrintResolution, -75);
  EXPECT_NEAR(chart->Scale, std::min(printed.Width() / (1.75 * chart->width()), 600.0 / 96), 1e-9);
}

TEST_F(ChartTest, APictureShowsEachSeriesInItsColourAlongItsCurve) {
  const THydro inflow = TriangleDay(500);
  const THydro outflow = MakeHydro(1440, Minute, [](int i) { return i > 300 ? 40.0 : 0.0; });
  form->PlotHydrograph(series, &inflow, Flow(), {});
  form->PlotHydrograph(form->Out1, &outflow, Flow(), {});
  chart->Title.clear();
  for (const bool view3D : {false, true}) {
    SCOPED_TRACE(view3D ? "3D" : "2D");
    form->SetChartView(*chart, view3D);
    const QImage image = RenderPicture(700, 400, [&](TCanvas& canvas) {
      chart->Draw(canvas, {0, 0, 700, 400});
    });
    // The colour in the middle of each stretch between two points whose times lie in the span:
    // on the line in 2D, inside the series' ribbon (the middle of its slot of depth) in 3D.
    const auto colours = [&](const TChartSeries& s, double fromHour, double toHour) {
      std::vector<TColor> found;
      const int halfSlots = 2 * chart->MaxDepthOrder() + 2;
      const int dx = chart->Width3D * (2 * s.DepthOrder() + 1) / halfSlots;
      const int dy = chart->Height3D * (2 * s.DepthOrder() + 1) / halfSlots;
      for (int i = 0; i + 1 < s.Count(); ++i) {
        const TChartPoint& a = s.Point(i);
        const TChartPoint& b = s.Point(i + 1);
        if (a.X < fromHour || b.X > toHour || a.Y != b.Y) continue;
        const int x =
            (chart->BottomAxis.CalcPosValue(a.X) + chart->BottomAxis.CalcPosValue(b.X)) / 2;
        const int y = chart->LeftAxis.CalcPosValue(a.Y);
        const QRgb pixel = image.pixel(x + dx, y - dy);
        found.push_back(RGB(qRed(pixel), qGreen(pixel), qBlue(pixel)));
      }
      return found;
    };
    const std::vector<TColor> green = colours(*series, 1, 6);
    const std::vector<TColor> blue = colours(*form->Out1, 12, 20);
    ASSERT_GE(green.size(), 10u);
    ASSERT_GE(blue.size(), 10u);
    for (const TColor colour : green) EXPECT_EQ(colour, clGreen);
    for (const TColor colour : blue) EXPECT_EQ(colour, clBlue);
  }
}

TEST_F(ChartTest, ZoomShowsTheRectangleAndUndoShowsAll) {
  const THydro hydro = TriangleDay();
  form->PlotHydrograph(series, &hydro, Flow(), {});
  TRecordingCanvas canvas(700, 400);
  chart->Draw(canvas, {0, 0, 700, 400});
  const double fullEnd = chart->BottomAxis.RangeMaximum;
  const int x1 = chart->BottomAxis.CalcPosValue(8);
  const int x2 = chart->BottomAxis.CalcPosValue(12);
  chart->ZoomRect({x1, chart->ChartArea.Top, x2, chart->ChartArea.Bottom});
  chart->Draw(canvas, {0, 0, 700, 400});
  EXPECT_NEAR(chart->BottomAxis.RangeMinimum, 8, 0.1);
  EXPECT_NEAR(chart->BottomAxis.RangeMaximum, 12, 0.1);
  // Only the points in the zoomed span and one beyond each end are drawn.
  EXPECT_LE(series->Point(series->FirstVisible).X, 8);
  EXPECT_GE(series->Point(series->LastVisible).X, 12);
  EXPECT_GT(series->FirstVisible, 0);
  chart->UndoZoom();
  chart->Draw(canvas, {0, 0, 700, 400});
  EXPECT_DOUBLE_EQ(chart->BottomAxis.RangeMaximum, fullEnd);
}

TEST_F(ChartTest, ValueMarksStandBesideTheirPointOnALightenedBackground) {
  TChart& rating = *form->DischChart;
  TChartSeries& primary = *form->Disch1;
  for (int depth = 0; depth <= 5; ++depth) primary.AddXY(depth * depth, depth);
  struct Case {
    const char* name;
    double y;
    bool grey;
    bool drawn;
  };
  const Case cases[] = {
      {"black", 2, false, true}, {"grey", 3, true, true}, {"above the axis", 9, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    primary.AfterDrawValues = [&](TChartSeries& s) {
      form->DrawValueMark(s, "Crest", 4, c.y, c.grey);
    };
    TRecordingCanvas canvas(700, 400);
    rating.Draw(canvas, {0, 0, 700, 400});
    std::vector<TCanvasRecord> marks;
    for (const TCanvasRecord& record : canvas.RecordsOf("TextOut"))
      if (record.Text == " Crest ") marks.push_back(record);
    ASSERT_EQ(marks.size(), c.drawn ? 1u : 0u);
    if (!c.drawn) continue;
    // The series' 3D colour lightened by 64 on each channel, the text in the colour that reads
    // on it: a light blue is too dark for black.
    EXPECT_EQ(marks[0].Brush.Color, ShiftColour(clBlue, 64));
    EXPECT_EQ(marks[0].Font.Color, clWhite);
    const std::vector<TCanvasRecord> lines = canvas.RecordsOf("Line");
    const TCanvasRecord& line = lines.back();
    EXPECT_EQ(line.Pen.Color, c.grey ? clGray : clBlack);
    // The one shown series stands in front: its mark at the level the axis reads, 2 pixels right
    // of the point.
    EXPECT_EQ(primary.DepthOrder(), 0);
    EXPECT_EQ(line.Args[1], rating.LeftAxis.CalcPosValue(c.y));
    EXPECT_EQ(line.Args[3], line.Args[1]);
    EXPECT_EQ(line.Args[0], rating.BottomAxis.CalcPosValue(4) + 2);
    EXPECT_EQ(marks[0].Args[0], line.Args[2] + 2);
    const int textWidth = int(std::lround(0.6 * 11 * 7));
    if (c.grey)
      EXPECT_EQ(line.Args[2], rating.ChartArea.Right - textWidth - 6);
    else
      EXPECT_EQ(line.Args[2] - line.Args[0], 700 / 15 + rating.Width3D / 2);
  }
  // Behind another shown series the mark still stands at the level the axis reads, joined to its
  // ribbon's front edge along the depth.
  TChartSeries& total = *form->Disch;
  for (int depth = 0; depth <= 5; ++depth) total.AddXY(2 * depth * depth, depth);
  primary.AfterDrawValues = [&](TChartSeries& s) { form->DrawValueMark(s, "Crest", 4, 2, false); };
  TRecordingCanvas canvas(700, 400);
  rating.Draw(canvas, {0, 0, 700, 400});
  ASSERT_EQ(primary.DepthOrder(), 1);
  ASSERT_EQ(rating.MaxDepthOrder(), 1);
  const std::vector<TCanvasRecord> lines = canvas.RecordsOf("Line");
  ASSERT_GE(lines.size(), 2u);
  const TCanvasRecord& join = lines[lines.size() - 2];
  const TCanvasRecord& mark = lines.back();
  const int px = rating.BottomAxis.CalcPosValue(4) + 2, py = rating.LeftAxis.CalcPosValue(2);
  EXPECT_EQ((std::vector<int>{mark.Args[0], mark.Args[1], mark.Args[3]}), (std::vector<int>{px, py, py}));
  EXPECT_EQ(join.Args, (std::vector<int>{px + rating.Width3D / 2, py - rating.Height3D / 2, px, py}));
}
