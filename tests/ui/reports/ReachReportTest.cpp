// The reach report as a user opens it from the main window on a project with a reach of every
// geometry: the rating against Manning's formula worked by hand, the rating's rows and their cap,
// the summary page of each geometry with its sketch, and the discharge-multiplier sentences.
#include <QTabWidget>

#include <algorithm>
#include <cmath>
#include <string>

#include "MainReportSupport.h"
#include "project/Hydro.h"
#include "project/Table.h"
#include "project/Uunits.h"
#include "reports/Chart.h"
#include "reports/ReachReport.h"
#include "routing/Reach.h"

namespace {

const char* const EveryReach = "routing/EveryReach.pxp";

class ReachReportTest : public MainReportTest {
protected:
  TReachReportForm& Open(const std::string& number) {
    TProject& project = OpenFixture({EveryReach});
    return OpenReport<TReachReportForm>(project, number);
  }

  static double At(const THydro& rating, double depth) {
    return rating.GetValue(static_cast<int>(std::lround(depth / rating.Dt())));
  }
};

// Manning's formula in US units: Q = 1.486/n A R^(2/3) S^(1/2).
double Manning(double area, double perimeter, double n, double slope) {
  return 1.486 / n * area * std::pow(area / perimeter, 2.0 / 3) * std::sqrt(slope);
}

}  // namespace

TEST_F(ReachReportTest, TheDitchRatingFollowsManningsFormula) {
  TReachReportForm& report = Open("3R");
  // Ditch 3R: bottom 4 ft, side slopes 3:1, 2 ft deep, n 0.035, 1000 ft falling 4 ft.
  const double b = 4, z = 3, n = 0.035, slope = 4.0 / 1000;
  const auto trapezoid = [&](double y) {
    return Manning(b * y + z * y * y, b + 2 * y * std::sqrt(1 + z * z), n, slope);
  };
  const THydro* discharge = report.Rating("Discharge");
  const THydro* area = report.Rating("End-Area");
  ASSERT_NE(discharge, nullptr);
  ASSERT_NE(area, nullptr);
  const double step = report.Unit("Elev").Resolution();
  EXPECT_DOUBLE_EQ(discharge->Dt(), step);
  EXPECT_DOUBLE_EQ(discharge->T0(), 141);  // the inlet invert
  EXPECT_NEAR(At(*area, 1), 7, 1e-9);
  EXPECT_NEAR(At(*discharge, 1), trapezoid(1), trapezoid(1) * 1e-6);
  // Bank full: the summary's capacity is the formula's at 2 ft.
  TReach& reach = report.Reach();
  EXPECT_NEAR(reach.CapacityRow.Flow, trapezoid(2), trapezoid(2) * 1e-6);
  const std::string text = SummaryText(report);
  EXPECT_NE(text.find("Bank-Full Depth= " + report.Unit("FlowDepth").FormatValue(2, true) +
                      "  Flow Area= " + report.Unit("EndArea").FormatValue(20, true) +
                      ",  Capacity= " + report.Unit("Flow1").FormatValue(trapezoid(2), true)),
            std::string::npos)
      << text;
  // One row a depth step from 0 to the full 2 ft.
  EXPECT_EQ(discharge->Count(), std::lround(2 / step) + 1);
  // Muskingum-Cunge routing shows the m-value and celerity; a constant n stays hidden.
  EXPECT_TRUE(report.DischTable->FindColumn("m-Value")->Visible);
  EXPECT_TRUE(report.DischTable->FindColumn("Celerity")->Visible);
  EXPECT_FALSE(report.DischTable->FindColumn("Composite-n")->Visible);
  EXPECT_TRUE(report.StoreTable->FindColumn("Storage")->Visible);
  EXPECT_FALSE(report.StoreTable->FindColumn("Discharge")->Visible);
  // The rating curve is the reach's stage table; the other discharge series are off.
  EXPECT_EQ(report.Disch1->Count(), static_cast<int>(reach.StageTable.size()));
  EXPECT_FALSE(report.Disch->Active);
  EXPECT_GT(report.WaveVel->Count(), 0);
  EXPECT_EQ(report.StoreChart->Title.front(), "Stage-Storage");
  EXPECT_GT(Dark(GrabTab(report, report.TabDischChart, report.DischChart, "reach-rating.png")), 500);
  report.ShowTable->click();
  EXPECT_GT(Dark(GrabTab(report, report.TabDischTable, report.DischTableBox, "reach-table.png")),
            2000);
}

TEST_F(ReachReportTest, ADeepChannelsRatingKeepsToTheRowCap) {
  TReachReportForm& report = Open("3R");
  // 500 ft deep at 0.01 ft steps would be 50,001 rows: the step grows tenfold instead.
  report.Reach().SetTrapezoid(4, 500, 3, 3);
  ASSERT_TRUE(report.MyProject->AutoCalculate()) << Messages.Texts();
  QApplication::processEvents();
  const THydro* discharge = report.Rating("Discharge");
  EXPECT_LT(discharge->Count(), TReachReportForm::MaxRatingRows);
  EXPECT_NEAR(discharge->Dt(), 10 * report.Unit("Elev").Resolution(), 1e-12);
  EXPECT_EQ(discharge->Count(), std::lround(500 / discharge->Dt()) + 1);
}

TEST_F(ReachReportTest, EachGeometryWritesItsSummaryAndSketch) {
  struct TCase {
    const char* Number;
    std::vector<std::string> Lines;
  };
  const TCase cases[] = {
      {"2R", {"Routing by Muskingum-Cunge method", " Pipe", "n= 0.0130  Concrete pipe",
              "Defined Flood Depth= ", "Inlet Invert= 150.00',  Outlet Invert= 144.00'"}},
      {"3R", {"  deep channel,  n= 0.0350  Short grass", "Side Slope Z-value= ",
              "Preset Reference Flow= ", "Length= 1,000.0'   Slope= 0.0040"}},
      {"4R", {"  deep Parabolic Channel,  n= 0.0400"}},
      {"5R", {"Custom stage-discharge table", "Intermediate values determined by ",
              "Multi-point interpolation", "Preset m= ", "Depth | End Area | Storage | Discharge"}},
      {"6R", {"Custom stage-perimeter table,  n= 0.0300", "Perim."}},
      {"7R", {"Custom cross-section,  Length= ", "Composite Manning's value by ",
              "Composite Manning's value at bank full= ", "Offset | Elevation | Chan.Depth | n",
              "Brush"}},
  };
  TProject& project = OpenFixture({EveryReach});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Number);
    auto& report = OpenReport<TReachReportForm>(project, c.Number);
    TRecordingCanvas canvas(1000, 3000, 96);
    const std::string text = SummaryText(report, canvas);
    for (const std::string& line : c.Lines) EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    EXPECT_NE(text.find("Bank-Full Depth= "), std::string::npos);
    // The sketch: water painted in aqua.
    int water = 0;
    for (const TCanvasRecord& record : canvas.Records)
      if (record.Operation != "TextOut" && record.Brush.Color == clAqua &&
          record.Brush.Style == bsSolid)
        ++water;
    EXPECT_GT(water, 0) << [&] {
      std::string all;
      for (const TCanvasRecord& record : canvas.Records)
        if (record.Operation != "TextOut") all += record.ToString() + "\n";
      return all;
    }();
  }
  EXPECT_GT(Dark(GrabSummary(OpenReport<TReachReportForm>(project, "7R"), "reach-summary.png")),
            2000);
}

// The profile page of a report from the main window: the side view with the elevations it
// stands on written beside it, each at its own row.
TEST_F(ReachReportTest, TheProfileShowsItsElevations) {
  TReachReportForm& report = Open("2R");
  report.PageControl->setCurrentWidget(report.TabProfile);
  QApplication::processEvents();
  TRecordingCanvas canvas(900, 500, 96);
  report.ProfileSize = {900, 500};
  report.DrawProfile(TReportDestination::Picture(canvas));
  std::vector<std::string> texts;
  for (const TCanvasRecord& record : canvas.RecordsOf("TextOut")) texts.push_back(record.Text);
  for (const char* level : {"Inlet 150.00'", "Outlet 144.00'"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), level), texts.end()) << level;
  EXPECT_GT(Dark(GrabTab(report, report.TabProfile, report.ProfilePaintBox, "reach-profile.png")), 0);
}

TEST_F(ReachReportTest, NoSketchLinesNoSketch) {
  Settings().XSlines = 0;
  TReachReportForm& report = Open("3R");
  TRecordingCanvas canvas(1000, 3000, 96);
  const std::string text = SummaryText(report, canvas);
  EXPECT_TRUE(canvas.RecordsOf("Polygon").empty());
  EXPECT_TRUE(canvas.RecordsOf("Polyline").empty());
  // The invert line is the page's last.
  EXPECT_EQ(text.substr(text.rfind('\n') + 1).rfind("Inlet Invert= ", 0), 0u) << text;
}

TEST_F(ReachReportTest, TheMultiplierSentenceFollowsTheFactor) {
  struct TCase {
    double Factor;
    const char* Sentence;  // empty: none
  };
  const TCase cases[] = {
      {2, "A factor of 2.000 has been applied to the storage and discharge capacity"},
      {0.5, "has been applied to the discharge capacity and velocity"},
      {1, ""},
  };
  TReachReportForm& report = Open("3R");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Factor);
    report.Reach().SetDischMult(c.Factor);
    ASSERT_TRUE(report.MyProject->AutoCalculate()) << Messages.Texts();
    const std::string text = SummaryText(report);
    if (*c.Sentence) {
      EXPECT_NE(text.find(c.Sentence), std::string::npos) << text;
    } else {
      EXPECT_EQ(text.find("A factor of"), std::string::npos) << text;
    }
  }
}

TEST_F(ReachReportTest, AReachWithoutDataStopsAfterTheRoutingLine) {
  TReachReportForm& report = Open("3R");
  report.Reach().ClearGeometry();
  ASSERT_TRUE(report.MyProject->AutoCalculate()) << Messages.Texts();
  QApplication::processEvents();
  const std::string text = SummaryText(report);
  EXPECT_NE(text.find("Routing by "), std::string::npos) << text;
  EXPECT_EQ(text.find("Bank-Full"), std::string::npos) << text;
  EXPECT_EQ(report.Rating("Discharge")->Count(), 0);
  EXPECT_EQ(report.Disch1->Count(), 0);
  EXPECT_TRUE(report.DischTable->Columns.empty());
}

TEST_F(ReachReportTest, APipeWithFillGivesDepthsAboveInvertAndFill) {
  TReachReportForm& report = Open("2R");
  TReach& reach = report.Reach();
  TPipeShape shape = reach.Shape;
  shape.Fill = 0.2;
  reach.SetPipeShape(shape);
  ASSERT_TRUE(report.MyProject->AutoCalculate()) << Messages.Texts();
  QApplication::processEvents();
  const TUnit& depth = report.Unit("FlowDepth");
  const double peak = reach.PeakDepth();
  ASSERT_GT(peak, 0.2);
  const std::string text = SummaryText(report);
  EXPECT_NE(text.find("Average Depth at Peak Storage= " + depth.FormatValue(peak, true) +
                      " above invert  (" + depth.FormatValue(peak - 0.2, true) + " above fill)"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Defined Flood Depth= " + depth.FormatValue(1.5, true) + " above invert  (" +
                      depth.FormatValue(1.3, true) + " above fill)"),
            std::string::npos)
      << text;
  // The rating chart marks the flood depth of 1.5 ft.
  TRecordingCanvas canvas(900, 600, 96);
  report.DischChart->Draw(canvas, {0, 0, 900, 600});
  int marks = 0;
  for (const TCanvasRecord& record : canvas.RecordsOf("TextOut"))
    if (record.Text == " Flood Depth ") ++marks;
  EXPECT_EQ(marks, 1);
}
