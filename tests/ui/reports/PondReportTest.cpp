// The pond report as a user opens it from the main window: its stage tables against the prism
// and orifice formulas, its charts, the summary page and the report-item menu.
#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QMenu>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <map>
#include <regex>
#include <vector>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>

#include "platform/RecordingCanvas.h"
#include "project/Hydro.h"
#include "project/Table.h"
#include "reports/BaseReport.h"
#include "reports/Chart.h"
#include "reports/PondReport.h"
#include "reports/ReportBox.h"
#include "reports/ReportItems.h"
#include "routing/ChamberPrefab.h"
#include "routing/DevOrifice.h"
#include "routing/Pond.h"
#include "forms/AppException.h"
#include "platform/TestFiles.h"
#include "project/Csv.h"
#include "project/Settings.h"
#include "project/Sutils.h"
#include "project/TextLines.h"
#include "ui/reports/ScriptedSaveDialog.h"
#include "ui/reports/RecordingPrinter.h"
#include "ui/shell/MainTestSupport.h"
#include "ui/shell/ShellTestSupport.h"
#include "ui/TestPictures.h"

namespace {

constexpr double G = 32.174;  // ft/s2

class PondReportTest : public MainFormTest {
protected:
  PondReportTest() : Previous(SetReportWindowFactory(&CreateReportWindow)) {}
  ~PondReportTest() override {
    form.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetReportWindowFactory(Previous);
  }

  // Opens a copy of a fixture project (a path under tests/fixtures) in the main window and the
  // pond's report by Node Report.
  TPondReportForm& OpenPondReport(const std::string& number = "2P",
                                  const std::string& fixture = "reports/Report.pxp") {
    const std::string file = Folder + std::filesystem::path(fixture).filename().string();
    const std::string source =
        fixture.front() == '/' ? fixture : std::string(PLUVEXIS_FIXTURES) + "/" + fixture;
    if (source != file)
      std::filesystem::copy_file(source, file, std::filesystem::copy_options::overwrite_existing);
    TProject* project = Form().OpenProject(file, true);
    EXPECT_NE(project, nullptr) << Messages.Texts();
    project->SelectAll(false);
    project->FindNode(number)->SetSelected(true);
    Form().UpdateEnabling();
    Form().ActionViewReport->trigger();
    QApplication::processEvents();
    TNode* node = project->FindNode(number);
    EXPECT_EQ(node->ReportCount(), 1);
    auto* report = dynamic_cast<TPondReportForm*>(node->ReportWindows.back());
    EXPECT_NE(report, nullptr);
    report->resize(900, 640);
    QApplication::processEvents();
    return *report;
  }

  // The summary page's lines as drawn on a picture: the texts of each line joined by blanks.
  static std::vector<std::string> SummaryLines(TPondReportForm& report) {
    TRecordingCanvas canvas(1000, 4000, 96);
    report.DrawSummary(TReportDestination::Picture(canvas));
    std::map<int, std::vector<std::pair<int, std::string>>> rows;
    for (const TCanvasRecord& record : canvas.RecordsOf("TextOut"))
      if (!record.Text.empty()) rows[record.Args.at(1)].emplace_back(record.Args.at(0), record.Text);
    std::vector<std::string> lines;
    for (auto& [y, pieces] : rows) {
      std::sort(pieces.begin(), pieces.end());
      // Pieces in columns get a blank between them; wrapped words carry their own.
      std::string line;
      for (const auto& [x, piece] : pieces) {
        if (!line.empty() && line.back() != ' ' && piece.front() != ' ') line += ' ';
        line += piece;
      }
      lines.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
    }
    return lines;
  }

  static std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
  }

  static double At(const THydro& table, double elevation) {
    return table.GetValue(static_cast<int>(std::lround((elevation - table.T0()) / table.Dt())));
  }

  // Dark pixels of a grab, the text and lines drawn on a white page.
  static int DarkPixels(const QImage& image) {
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 100) ++dark;
    return dark;
  }

  TReportWindowFactory Previous;
};

}  // namespace

TEST_F(PondReportTest, StageTablesFollowThePrismAndTheOrifice) {
  TPondReportForm& report = OpenPondReport();
  // Basin 2P: 80 x 40 ft bottom, side slopes 3:1, invert 100; a 6-in vertical orifice, C 0.6.
  const THydro* storage = report.StageTable("Storage");
  const THydro* primary = report.StageTable("Primary");
  ASSERT_NE(storage, nullptr);
  ASSERT_NE(primary, nullptr);
  ASSERT_GT(storage->Count(), 100);
  EXPECT_LT(storage->Count(), TPondReportForm::MaxStageRows);
  const double L = 80, W = 40, z = 3;
  for (const double h : {2.0, 4.0}) {
    SCOPED_TRACE(h);
    const double prism = L * W * h + (L + W) * z * h * h + 4.0 / 3 * z * z * h * h * h;
    EXPECT_NEAR(At(*storage, 100 + h), prism, prism * 1e-6);
    const double area = M_PI * 0.25 * 0.25;
    const double orifice = 0.6 * area * std::sqrt(2 * G * (h - 0.25));
    EXPECT_NEAR(At(*primary, 100 + h), orifice, orifice * 0.005);
  }
  // One outflow only: the total is hidden in the chart and in the table.
  EXPECT_FALSE(report.Disch->Active);
  EXPECT_TRUE(report.Disch1->Active);
  EXPECT_FALSE(report.DischTable->Columns.front()->Visible);
  // Storage chart and table from the same elevations; the storage column is shown.
  EXPECT_GT(report.StorageVolume->Count(), 10);
  EXPECT_TRUE(report.StoreTable->FindColumn("Storage")->Visible);
  // The sizing estimate starts at the peak inflow with no storage.
  ASSERT_GT(report.SizeEst->Count(), 2);
  EXPECT_EQ(report.SizeEst->Point(0).X, 0);
  EXPECT_NEAR(report.SizeEst->Point(0).Y, report.Node->Inflow->GetSmoothPeak().Value * report.FlowFactor, 1e-9);
}

// A table of sizes: the less peak outflow is wanted, the more storage it takes, never less, for
// every shape of inflow a network gives (one peak, a later subcatchment's peak on the recession,
// a flat shoulder, a sum of two hydrographs). It runs from the inflow's peak with no storage to no
// outflow with the whole inflow volume.
TEST(PondSizingEstimate, PeaksNeverRiseWhileTheStorageGrows) {
  const auto triangle = [](int step, double peak, int rise, int fall) {
    if (step < 0) return 0.0;
    return step <= rise ? peak * step / rise : std::max(0.0, peak * (rise + fall - step) / fall);
  };
  // A unit-hydrograph-like shape: q = peak (t/tp)^3.7 e^(3.7 (1 - t/tp)), the NRCS gamma form.
  const auto gamma = [](int step, double peak, int lag) {
    if (step <= 0) return 0.0;
    const double t = double(step) / lag;
    return peak * std::pow(t, 3.7) * std::exp(3.7 * (1 - t));
  };
  struct Case {
    const char* name;
    std::function<double(int)> flow;  // cfs at each 6-minute step
  };
  const Case cases[] = {
      {"one peak", [&](int i) { return triangle(i, 100, 10, 50); }},
      {"a second peak on the recession",
       [&](int i) { return triangle(i, 100, 10, 20) + triangle(i - 18, 40, 2, 40); }},
      {"a flat shoulder", [&](int i) { return i < 10 ? 10.0 * i : i < 16 ? 100.0 - (i - 10) : i < 22 ? 94.0 : triangle(i - 21, 94, 1, 30); }},
      {"two subcatchments summed", [&](int i) { return gamma(i, 60, 8) + gamma(i, 41, 21); }},
      {"gamma", [&](int i) { return gamma(i, 80, 12); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THydro inflow("Inflow");
    inflow.SetT0(0);
    inflow.SetDt(360);
    TDynamicRealArray values;
    for (int i = 0; i < 200; ++i) values.push_back(c.flow(i));
    inflow.SetValues(values);
    inflow.Invalidate();
    THydro desired("Desired"), required("Required");
    TPondReportForm::ComputeSizeEstimate(inflow, 0.01, desired, required);
    ASSERT_GT(desired.Count(), 2);
    EXPECT_EQ(desired.GetValue(0), inflow.GetSmoothPeak().Value);
    EXPECT_EQ(required.GetValue(0), 0);
    EXPECT_EQ(desired.GetValue(desired.Count() - 1), 0);
    EXPECT_NEAR(required.GetValue(required.Count() - 1), inflow.GetVolume().Value, 1e-9);
    for (int i = 1, before = 0; i < desired.Count(); ++i) {
      if (desired.GetValue(i) == 0 && required.GetValue(i) == 0) continue;  // no estimate there
      EXPECT_LE(desired.GetValue(i), desired.GetValue(before)) << "row " << i;
      EXPECT_GE(required.GetValue(i), required.GetValue(before)) << "row " << i;
      before = i;
    }
  }
}

TEST_F(PondReportTest, TheSummaryShowsTheElevationsStorageAndDevices) {
  TPondReportForm& report = OpenPondReport();
  report.PageControl->setCurrentWidget(report.TabSummary);
  QApplication::processEvents();
  const QImage page = KeepPicture(*report.SummaryTableBox, "pond-summary.png");
  EXPECT_GT(page.height(), 200);
  EXPECT_GT(DarkPixels(page), 2000);
}

TEST_F(PondReportTest, APondNothingFlowsIntoStillListsItsStorageAndDevices) {
  // Dry basin 3P has no inflow, base flow or starting elevation: no routing to show, but what it
  // is built of (20 x 20 x 4 ft, 3:1 sides: 1,600 + 1,920 + 768 cf) and where it would discharge.
  TPondReportForm& report = OpenPondReport("3P");
  ASSERT_FALSE(report.Pond().ShowsRouting());
  const std::vector<std::string> lines = SummaryLines(report);
  const auto has = [&](const std::string& start) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.starts_with(start); });
  };
  EXPECT_FALSE(has("Routing by")) << Joined(lines);
  EXPECT_FALSE(has("Peak Elev="));
  EXPECT_TRUE(has("#1 100.00' 4,288 cf 20.00'W x 20.00'L x 4.00'H Prismatoid"));
  EXPECT_TRUE(has("#1 Primary 100.00' Vert. 6.0\" Orifice/Grate"));
  EXPECT_TRUE(has("Primary OutFlow"));
}

TEST_F(PondReportTest, ACustomPlaneOrificeShowsItsAngleInDegrees) {
  // Report text is Windows-1252, where the degree sign is one byte; a UTF-8 pair would show "Â°".
  TPondReportForm& report = OpenPondReport("3P");
  auto& orifice = dynamic_cast<TDevOrifice&>(*report.Pond().GetDevice(0));
  orifice.Plane = TOrientation::Custom;
  orifice.Angle = 30;
  const std::string text = Joined(SummaryLines(report));
  EXPECT_NE(text.find("#1 Primary 100.00' 30\xB0 6.0\""), std::string::npos) << text;
  EXPECT_EQ(text.find('\xC2'), std::string::npos) << text;
}

TEST_F(PondReportTest, TheSummaryNamesEveryStorageGroupByItsWholeName) {
  TPondReportForm& report = OpenPondReport();
  TPond& pond = report.Pond();
  // Two wizard groups, "A" listed after "BA": "A" lies within "BA" but is a group of its own.
  for (const char* group : {"BA", "A"}) {
    auto& chamber =
        static_cast<TChamberPrism&>(pond.AppendStorage(static_cast<int>(TChamberType::Prism)));
    chamber.SetInvert(100);
    chamber.Height = chamber.BotWidth = chamber.BotLength = 2;
    chamber.WizType = TWizardType::Prefab1;
    chamber.WizGroup = group;
    // Each group holds the chambers its stone bed was sized for.
    auto& chambers =
        static_cast<TChamberPrefab&>(pond.AppendStorage(static_cast<int>(TChamberType::Prefab)));
    chambers.Model = "Arch 30";
    chambers.SetInvert(100);
    chambers.StoreMult = 2;
    chambers.WizType = TWizardType::Prefab1;
    chambers.WizGroup = group;
  }
  pond.Changed(false, true, true);
  ASSERT_TRUE(report.MyProject->AutoCalculate());
  TRecordingCanvas canvas(1000, 2000, 96);
  report.DrawSummary(TReportDestination::Picture(canvas));
  std::string text;
  for (const TCanvasRecord& record : canvas.RecordsOf("TextOut")) text += record.Text + "\n";
  EXPECT_NE(text.find("Routing by Stor-Ind method"), std::string::npos) << text;
  EXPECT_NE(text.find("Peak Elev= "), std::string::npos);
  EXPECT_NE(text.find("Flood Elev= 106.00'"), std::string::npos);
  EXPECT_NE(text.find("Storage Group BA created with"), std::string::npos);
  EXPECT_NE(text.find("Storage Group A created with"), std::string::npos);
  EXPECT_NE(text.find("Total Available Storage"), std::string::npos);
  EXPECT_NE(text.find("Primary OutFlow"), std::string::npos);
  EXPECT_NE(text.find("1=Orifice/Grate"), std::string::npos);
}

TEST_F(PondReportTest, SwitchingDevicesDrawLoopsAndFillTheFallingBranchColumns) {
  // Routed dynamically, the siphon (on at 105, off below 103) and the pump (on at 101, off below
  // 100.5) discharge on the falling branch where they are still off on the rising one.
  TPondReportForm& report = OpenPondReport("1P", "reports/PumpAndTube.pxp");
  const THydro* primary = report.StageTable("Primary");
  const THydro* primaryFalling = report.StageTable("Primary+");
  const THydro* secondary = report.StageTable("Secondary");
  const THydro* secondaryFalling = report.StageTable("Secondary+");
  EXPECT_EQ(At(*primary, 104), 0);
  EXPECT_GT(At(*primaryFalling, 104), 0);
  EXPECT_EQ(At(*secondary, 100.8), 0);
  // The pump lifts 115 - 100.8 = 14.2 ft: its curve gives 1 + (16 - 14.2) / (16 - 8) cfs.
  EXPECT_NEAR(At(*secondaryFalling, 100.8), 1.225, 1.225 * 0.01);
  // Above both switches the branches agree.
  EXPECT_NEAR(At(*primaryFalling, 107), At(*primary, 107), 1e-9);
  for (const char* title : {"Discharge", "Discharge+", "Primary", "Primary+", "Secondary", "Secondary+"}) {
    SCOPED_TRACE(title);
    ASSERT_NE(report.DischTable->FindColumn(title), nullptr);
    EXPECT_TRUE(report.DischTable->FindColumn(title)->Visible);
  }
  // Each outflow's curve runs up the table and back down to where it started: a loop.
  for (TChartSeries* series : {report.Disch1, report.Disch2, report.Disch}) {
    SCOPED_TRACE(series->Name);
    ASSERT_GT(series->Count(), 6);
    const TChartPoint& first = series->Point(0);
    const TChartPoint& last = series->Point(series->Count() - 1);
    EXPECT_EQ(first.X, 0);
    EXPECT_EQ(last.X, 0);
    EXPECT_EQ(first.Y, last.Y);
    const auto top = std::max_element(series->Points().begin(), series->Points().end(),
                                      [](const auto& a, const auto& b) { return a.Y < b.Y; });
    const auto middle = series->Points().begin() + series->Count() / 2;
    EXPECT_LE(std::abs(top - middle), 1);
  }
  EXPECT_TRUE(report.Disch->Active);  // two outflows: the total is shown
}

TEST_F(PondReportTest, ZeroElevationIntervalsCountAsOne) {
  // A file may hold ElevIntervals=0: the charts then take every row of the elevation table.
  std::ifstream in(std::string(PLUVEXIS_FIXTURES) + "/reports/Report.pxp", std::ios::binary);
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::string key = "Number=2P\n";
  ASSERT_NE(text.find(key), std::string::npos);
  text.replace(text.find(key), key.size(), key + "ElevIntervals=0\n");
  std::ofstream(Folder + "Intervals.pxp", std::ios::binary) << text;
  TPondReportForm& report = OpenPondReport("2P", Folder + "Intervals.pxp");
  ASSERT_EQ(report.Node->ElevIntervals, 0);
  const int rows = report.Pond().TableCount();
  // Taken as one interval, the plot step is the whole table: its first row after the
  // leading point of no flow and no storage.
  ASSERT_GE(rows, 2);
  EXPECT_EQ(report.StorageVolume->Count(), 2);
  EXPECT_EQ(report.Disch1->Count(), 2);
  EXPECT_EQ(report.StorageVolume->Point(1).Y, report.Pond().TableElev(0));
}

TEST_F(PondReportTest, EveryTenthPrintedPageOffersTheQuickTip) {
  TRecordingPrinter printer;
  TPrinterScope scope(printer);
  Settings().ManPrints = 0;
  TPondReportForm& report = OpenPondReport();
  report.PageControl->setCurrentWidget(report.TabSummary);
  std::vector<int> tips;
  for (int print = 1; print <= 21; ++print) {
    const std::size_t before = Messages.Requests.size();
    report.PrintPageClick();
    for (std::size_t i = before; i < Messages.Requests.size(); ++i)
      if (Messages.Requests[i].Text.starts_with("Quick tip: Instead of printing one item at a time,"))
        tips.push_back(print);
  }
  EXPECT_EQ(tips, (std::vector<int>{10, 20})) << Messages.Texts();
  EXPECT_EQ(Settings().ManPrints, 1);
  EXPECT_EQ(printer.Documents, 21);
}

TEST_F(PondReportTest, ASummaryThatCannotBeWrittenSaysSoOnThePageOnly) {
  TPondReportForm& report = OpenPondReport("1P", "routing/ChamberField.pxp");
  // A flow-match device asks whether the routing methods agree; made to disagree behind the
  // project's back, the device table cannot be written.
  const TPondMethod saved = report.MyProject->PondMethod;
  report.MyProject->PondMethod = TPondMethod::DynStorInd;
  int raised = 0;
  const TAppExceptionHandler previous =
      SetAppExceptionHandler([&](const std::exception&) { ++raised; });
  report.PageControl->setCurrentWidget(report.TabSummary);
  QApplication::processEvents();
  for (int paint = 0; paint < 3; ++paint) report.SummaryTableBox->grab();
  const std::vector<std::string> lines = SummaryLines(report);
  SetAppExceptionHandler(previous);
  report.MyProject->PondMethod = saved;
  EXPECT_EQ(raised, 0);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Error: Incompatible routing methods"), 1)
      << Joined(lines);
  EXPECT_EQ(Messages.Texts().find("Incompatible"), std::string::npos) << Messages.Texts();
}

TEST_F(PondReportTest, ChartMarksNameTheDevicesAndStorageWhereTheyStart) {
  TPondReportForm& report = OpenPondReport("1P", "routing/EveryOutlet.pxp");
  TPond& pond = report.Pond();
  // The vee weir moved to the overflow weir's invert shares its mark.
  pond.GetDevice(2)->SetInvert(104);
  pond.Changed(false, true, true);
  ASSERT_TRUE(report.MyProject->AutoCalculate());
  QApplication::processEvents();
  const auto texts = [](TChart& chart) {
    TRecordingCanvas canvas(900, 600, 96);
    chart.Draw(canvas, {0, 0, 900, 600});
    std::vector<std::string> shown;
    for (const TCanvasRecord& record : canvas.RecordsOf("TextOut")) shown.push_back(record.Text);
    return shown;
  };
  const auto has = [](const std::vector<std::string>& shown, const std::string& text) {
    return std::find(shown.begin(), shown.end(), text) != shown.end();
  };
  const std::string vee = pond.GetDevice(2)->GetDescription();
  const std::vector<std::string> discharge = texts(*report.DischChart);
  EXPECT_TRUE(has(discharge, " Overflow weir + " + vee + " ")) << Joined(discharge);
  EXPECT_TRUE(has(discharge, " Spillway "));
  EXPECT_TRUE(has(discharge, " Embankment breach "));
  EXPECT_FALSE(has(discharge, " " + vee + " "));
  const std::vector<std::string> storage = texts(*report.StoreChart);
  EXPECT_TRUE(has(storage, " Starting Elevation ")) << Joined(storage);
  EXPECT_TRUE(has(storage, " Flood Elevation "));
  // Without exfiltration no area series is shown, and with it no top axis.
  EXPECT_FALSE(report.SurfaceArea->Active);
  for (const std::string& text : storage) EXPECT_EQ(text.find("Surface/Horizontal/Wetted"), std::string::npos);
}

TEST_F(PondReportTest, AreasHaveAnAxisOfTheirOwnAtTheTop) {
  // The chamber field loses water through its horizontal area: that area is plotted, in square
  // feet, against the top axis while the storage keeps the bottom one.
  TPondReportForm& report = OpenPondReport("1P", "routing/ChamberField.pxp");
  report.PageControl->setCurrentWidget(report.TabStoreChart);
  QApplication::processEvents();
  TChart& chart = *report.StoreChart;
  TRecordingCanvas canvas(900, 600, 96);
  chart.Draw(canvas, {0, 0, 900, 600});
  const std::vector<TChartSeries*> areas{report.SurfaceArea, report.HorizArea, report.WettedArea};
  double largestArea = 0;
  for (TChartSeries* series : areas)
    if (series->Active) largestArea = std::max(largestArea, series->MaxX());
  ASSERT_GT(largestArea, 0);
  EXPECT_GE(chart.TopAxis.RangeMaximum, largestArea);
  EXPECT_LT(chart.TopAxis.RangeMaximum, largestArea * 2);
  EXPECT_GE(chart.BottomAxis.RangeMaximum, report.StorageVolume->MaxX());
  EXPECT_LT(chart.BottomAxis.RangeMaximum, report.StorageVolume->MaxX() * 2);
  bool title = false;
  for (const TCanvasRecord& record : canvas.RecordsOf("TextOut"))
    if (record.Text == "Surface/Horizontal/Wetted Area (sf)") {
      title = true;
      EXPECT_LT(record.Args.at(1), chart.ChartArea.Top);
    }
  EXPECT_TRUE(title);
  KeepPicture(report, "pond-storage-chart.png");
}

// The summary pages of three fixtures, from the routing line down. Checked by hand: the prism's
// storage and surface area at 103 and 109 ft (V = LWh + (L+W)zh^2 + 4/3 z^2 h^3, A = (L+2zh)(W+2zh))
// and at its top (138,000 cf); the vee weir's C = 1.25 Cv; the culvert's slope 0.5/60 and full
// area pi 0.75^2 = 1.77 sf; the grate's open area 2 x 1 sf of 4 sf; the pump pipe's loss by
// Hazen-Williams, 4.73 L Q^1.852 / (C^1.852 D^4.87) = 1.95 ft at 1 cfs; the stone's voids
// (12,800 - 10,733) x 0.4 = 827 cf; 0.0001 ft/s = 4.32 in/hr; the staged pond's increments
// (1,000 + 3,000)/2 x 2 and (3,000 + 5,000)/2 x 2 x 0.5 = 4,000 cf, its rating at 0.8 ft
// 0.8 x 5 = 4 cfs, the steady outflow of a 4 cfs base flow.
TEST_F(PondReportTest, SummaryPagesListEveryStorageElementAndDevice) {
  struct Case {
    const char* fixture;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"routing/EveryOutlet.pxp",
       {
          "Routing by Stor-Ind method, Time Span= 0.00-6.00 hrs, dt= 0.083 hrs",
          "Starting Elev= 103.00'   Surf.Area= 10,764 sf   Storage= 26,784 cf",
          "Peak Elev= 104.25' @ 4.67 hrs   Surf.Area= 12,440 sf   Storage= 41,269 cf   (14,485 cf above start)",
          "Flood Elev= 109.00'   Surf.Area= 19,836 sf   Storage= 117,288 cf   (90,504 cf above start)",
          "Plug-Flow detention time= 34.4 min calculated for 9.108 af (91% of inflow)",
          "Center-of-Mass det. time= 5.8 min ( 185.8 - 180.0 )",
          "Volume Invert Avail.Storage Storage Description",
          "#1 100.00' 138,000 cf 60.00'W x 120.00'L x 10.00'H Prismatoid  Z=3.00",
          "Device Routing     Invert Outlet Devices  (Turned on 1 times)",
          "#1 Primary 104.00' 6.00' long Overflow weir   2 End Contraction(s)",
          "4.00' Crest Height",
          "#2 Secondary 106.00' 20.00' long  + 3.00 H:V SideZ  (Profile K5)  x 2.00' breadth Spillway",
          "Head (')  0.20  1.00  2.00",
          "Coef.  2.540  2.660  2.850",
          "#3 Primary 103.50' 90.0 deg Sharp-Crested Vee/Trap Weir",
          "Cv= 2.616 (C= 3.270)",
          "#4 Primary 105.00' Custom Weir/Orifice, Cv= 2.616 (C= 3.270)",
          "Head (')  0.00  1.00  2.00",
          "Width (')  0.00  2.00  2.00",
          "#5 Secondary 107.00' Asymmetrical Weir, C= 3.270",
          "Offset (')  0.00  5.00  15.00  20.00",
          "Height (')  2.00  0.00  0.50  2.50",
          "#6 Tertiary 104.00' 90.0 deg x 10.00' wide x 4.00' high Embankment breach",
          "C= 2.616",
          "Top of breach = 108.00'  Bottom of breach =",
          "104.00'",
          "Breach starts at 108.00' WSE and develops over",
          "0.500 hrs",
          "#7 Primary 100.00' Vert. 9.0\" Orifice/Grate    C= 0.600",
          "Limited to weir flow at low heads",
          "#8 Device 9 103.00' Horiz. 12.0\" x 12.0\" Grate inlet",
          "X 2 rows C= 0.600 in 24.0\" x 24.0\" Grate (50.0%",
          "open area)   Limited to weir flow at low heads",
          "#9 Primary 100.50' 18.0\"  Round Outlet pipe",
          "L= 60.0'   Square edge with headwall,  Ke= 0.50",
          "Inlet / Outlet Invert= 100.50' / 100.00'   S=",
          "0.0083 '/'   Cc= 0.900",
          "n= 0.0130  Concrete pipe,  Flow Area= 1.77 sf",
          "#10 Primary 105.00' Siphon   6.00\" Diameter,  C= 0.600",
          "40.0' Long Tube,  Hazen-Williams C= 130",
          "Inlet / Outlet Elev. = 101.00' / 98.00'",
          "Starts@105.00'",
          "#11 Secondary 102.00' Pump",
          "Discharges@115.00'",
          "6.0\" Diam. x 100.0' Long Discharge,",
          "Hazen-Williams C= 120",
          " Flow (cfs)=  0.00  1.00  2.00",
          " Head (')=  20.00  16.00  8.00",
          "-Loss (')=  0.00  1.95  7.04",
          "=Lift (')=     20.00  14.05  0.96",
          "Primary OutFlow  Max=18.75 cfs @ 4.92 hrs  HW=104.25'   (Free Discharge)",
          "1=Overflow weir  (Weir Controls 2.49 cfs @ 1.66 fps)",
          "3=Sharp-Crested Vee/Trap Weir  (Weir Controls 1.29 cfs @ 2.27 fps)",
          "4=Custom Weir/Orifice  (No flow)",
          "7=Orifice/Grate  (Orifice Controls 4.19 cfs @ 9.48 fps)",
          "9=Outlet pipe  (Passes 10.78 cfs of 14.60 cfs potential flow)",
          "8=Grate inlet  (Orifice Controls 10.78 cfs @ 5.39 fps)",
          "10=Siphon  (No flow)",
          "Secondary OutFlow  Max=1.25 cfs @ 4.83 hrs  HW=104.25'   (Free Discharge)",
          "2=Spillway  (No flow)",
          "5=Asymmetrical Weir  (No flow)",
          "11=Pump  (Pump Controls 1.25 cfs)",
          "Tertiary OutFlow  Max=0.00 cfs @ 0.00 hrs  HW=103.00'   (Free Discharge)",
          "6=Embankment breach  (No flow)",
       }},
      {"routing/ChamberField.pxp",
       {
          "Routing by Stor-Ind method, Time Span= 0.00-6.00 hrs, dt= 0.017 hrs",
          "Starting Elev= 100.50'   Surf.Area= 3,200 sf   Storage= 640 cf",
          "Peak Elev= 101.77' @ 6.00 hrs   Surf.Area= 3,200 sf   Storage= 2,850 cf   (2,210 cf above start)",
          "Plug-Flow detention time= 22.6 min calculated for 0.929 af (93% of inflow)",
          "Center-of-Mass det. time= 7.8 min ( 187.8 - 180.0 )",
          "Volume Invert Avail.Storage Storage Description",
          "#1 100.00' 827 cf 40.00'W x 80.00'L x 4.00'H Stone",
          "12,800 cf Overall - 10,733 cf Embedded = 2,067 cf  x 40.0% Voids",
          "#2 100.50' 3,435 cf Arch 30  x 80  Inside #1",
          "Inside= 36.00\"W x 30.00\"H => 6.00 sf x 7.00'L",
          "= 42 cf",
          "Outside= 60.00\"W x 42.00\"H => 17.50 sf x",
          "7.50'L = 131 cf",
          "80 Chambers in 8 Rows",
          "Cap Storage= 5 cf x 2 x 8 rows = 80 cf",
          "4,261 cf Total Available Storage",
          "Device Routing     Invert Outlet Devices  (Turned on 1 times)",
          "#1 Discarded 100.00' 4.320 in/hr Exfiltration over Surface area",
          "#2 Primary 100.50' 0.50 cfs Skimmer   Phase-In= 0.25'",
          "#3 Primary 101.00' 12.0\" Valve     C= 0.600",
          "Trigger at 103.90'  Delay 0.17 hrs",
          "Open over 0.50 hrs",
          "#4 Primary 100.50' Matched release (inactive)",
          "Inlet = 6.0\" Diam, C= 0.600",
          "#5 Secondary 103.00' 10.00' long x 6.00' breadth x 1.50' high Rock spillway",
          "Rock Diam.= 6.00\", S.D.= 1.20\", Voids= 40.0%",
          "#6 Secondary 100.50' Outlet channel   using Reach 2R: Outlet channel",
          "Discarded OutFlow  Max=0.32 cfs @ 0.00 hrs  HW=100.50'   (Free Discharge)",
          "1=Exfiltration  (Exfiltration Controls 0.32 cfs)",
          "Primary OutFlow  Max=1.46 cfs @ 6.00 hrs  HW=101.77'   (Free Discharge)",
          "2=Skimmer  (Constant Controls 0.50 cfs)",
          "3=Valve  (No flow)",
          "4=Matched release  (Orifice Controls 0.96 cfs @ 4.87 fps)",
          "Secondary OutFlow  Max=0.22 cfs @ 6.00 hrs  HW=101.77'   (Free Discharge)",
          "5=Rock spillway  (No flow)",
          "6=Outlet channel  (Channel Controls 0.22 cfs @ 0.71 fps)",
       }},
      {"reports/CustomStage.pxp",
       {
          "Routing by Stor-Ind method, Time Span= 0.00-6.00 hrs, dt= 0.083 hrs",
          "Peak Elev= 100.80' @ 3.42 hrs   Surf.Area= 1,800 sf   Storage= 1,600 cf",
          "Plug-Flow detention time= 8.4 min calculated for 1.937 af (96% of inflow)",
          "Center-of-Mass det. time= 3.3 min ( 183.3 - 180.0 )",
          "Volume Invert Avail.Storage Storage Description",
          "#1 100.00' 8,000 cf Graded basin (Prismatic) Listed below",
          "Elevation Surf.Area Voids Inc.Store Cum.Store",
          "(') (sf) (%) (cf) (cf)",
          "100.00 1,000 100.0 0 0",
          "102.00 3,000 100.0 4,000 4,000",
          "104.00 5,000 50.0 4,000 8,000",
          "Device Routing     Invert Outlet Devices",
          "#1 Primary 100.00' Rating",
          "Head  (')  0.00  1.00  2.00",
          "Disch. (cfs)  0.00  5.00  20.00",
          "Primary OutFlow  Max=4.00 cfs @ 3.75 hrs  HW=100.80'   (Free Discharge)",
          "1=Rating  (Custom Controls 4.00 cfs)",
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    TPondReportForm& report = OpenPondReport("1P", c.fixture);
    std::vector<std::string> lines = SummaryLines(report);
    const auto routing = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
      return line.starts_with("Routing by ");
    });
    lines.erase(lines.begin(), routing);
    EXPECT_EQ(lines, c.lines) << Joined(lines);
    Form().CloseAllProjects(true);
    QApplication::processEvents();
  }
}

// An outflow's peak is one figure on the summary page: the "Max=" over its devices is the peak its
// hydrograph line prints, its devices read at the level where their rating passes it; for ponds
// of every kind of outlet.
TEST_F(PondReportTest, AnOutflowsMaximumIsThePeakItsHydrographLinePrints) {
  const std::regex hydrographLine(R"(^(Outflow|Primary|Secondary|Tertiary|Discarded) *= *([0-9.,]+ cfs) @ ([0-9.]+ hrs))");
  const std::regex maximumLine(R"(^(Primary|Secondary|Tertiary|Discarded) OutFlow +Max=([0-9.,]+ cfs) @ ([0-9.]+ hrs))");
  int compared = 0;
  for (const char* fixture :
       {"routing/EveryOutlet.pxp", "routing/ChamberField.pxp", "reports/CustomStage.pxp"}) {
    SCOPED_TRACE(fixture);
    TPondReportForm& report = OpenPondReport("1P", fixture);
    const std::vector<std::string> lines = SummaryLines(report);
    std::map<std::string, std::pair<std::string, std::string>> printed;
    for (const std::string& line : lines)
      if (std::smatch found; std::regex_search(line, found, hydrographLine))
        printed[found[1]] = {found[2], found[3]};
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::smatch found;
      if (!std::regex_search(lines[i], found, maximumLine)) continue;
      SCOPED_TRACE(lines[i]);
      const std::string name = found[1];
      if (!printed.contains(name)) continue;  // a pond of one outflow prints it as the total
      EXPECT_EQ(found[2].str(), printed[name].first) << Joined(lines);
      EXPECT_EQ(found[3].str(), printed[name].second);
      ++compared;
    }
  }
  EXPECT_GT(compared, 3);
}

// Table > Export of the pond's hydrograph table, as a new user finds it: CSV is proposed, and the
// file says when the table's Shrink left rows out ("1 row in 20 shown, 1.00 hrs apart" under the
// row title, and under the title of a text file), so a peak between the rows written is never
// taken for absent; without Shrink it holds every ordinate, the outflow's peak among them.
TEST_F(PondReportTest, AnExportedTableProposesCsvAndSaysTheRowsItLeavesOut) {
  ScriptedSaveDialog saveDialog;
  SetSaveDialogHook(&saveDialog);
  struct THookBack {
    ~THookBack() { SetSaveDialogHook(nullptr); }
  } hookBack;
  Settings().TableFormat.clear();
  TPondReportForm& report = OpenPondReport();
  report.ShowTable->setChecked(true);
  report.ShowTableClick();
  report.PageControl->setCurrentWidget(report.TabHydroTable);
  QApplication::processEvents();
  TTableData& table = *report.ActiveTable();
  const TRowRange range = table.GetRowRange();
  const THydro& outflow = report.Node->GetOutflow(1);
  const std::string peak = report.Unit("Flow1").FormatValue(outflow.GetPeak().Value, false);

  struct Case {
    const char* name;
    bool shrink;
    const char* file;
    int filter;  // 3 CSV, 4 text
  };
  const Case cases[] = {{"shrunk, CSV", true, "shrunk", 3}, {"whole, CSV", false, "whole", 3},
                        {"shrunk, text", true, "shrunk", 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (report.Shrink->isChecked() != c.shrink) report.Shrink->click();
    ASSERT_EQ(table.Shrink, c.shrink);
    KeepPicture(*report.TabHydroTable, QStringLiteral("pond-table-%1.png").arg(c.shrink ? "shrunk" : "whole"));
    const int32_t step = table.RowStep(range, c.shrink, 0, 20001);
    ASSERT_EQ(step > 1, c.shrink) << "the fixture's table is long enough to be shrunk";
    saveDialog.Requests.clear();
    saveDialog.Answers.push_back(TSaveDialogChoice{Folder + c.file, c.filter});
    report.ExportPageClick();
    ASSERT_EQ(saveDialog.Requests.size(), 1u);
    if (&c == &cases[0]) {
      EXPECT_EQ(saveDialog.Requests[0].FilterIndex, 3) << "a table's own form first";
    }
    const std::string note = "1 row in " + std::to_string(step) + " shown, " +
                             report.Unit("RealTime").FormatValue(step * range.TimeStep, true) + " apart";
    if (c.filter == 4) {
      const std::vector<std::string> lines = SplitTextLines(ReadTestFile(Folder + c.file + ".txt"));
      ASSERT_GT(lines.size(), 2u);
      EXPECT_EQ(Trim(lines[1]), note);
      continue;
    }
    const std::vector<TCsvRecord> rows = JoinCsvRecords(SplitTextLines(ReadTestFile(Folder + c.file + ".csv")));
    ASSERT_FALSE(rows.empty());
    std::string heading = rows.front().Text;
    const std::string rowTitle = TakeQuotedCsvField(heading, false);
    EXPECT_EQ(rowTitle, c.shrink ? "Time\n(hours)\n" + note : std::string("Time\n(hours)"));
    EXPECT_EQ(static_cast<int32_t>(rows.size()) - 1, (range.Count + step - 1) / step);
    bool peakWritten = false;
    for (std::size_t i = 1; i < rows.size(); ++i) peakWritten |= rows[i].Text.find("," + peak) != std::string::npos;
    if (!c.shrink) {
      EXPECT_TRUE(peakWritten) << "the outflow's peak " << peak;
    }
  }
}

// With the Development setting the storage total is checked against the storage routing works
// with, at the top of the pond's routing table: agreeing, or not, with routing's value beside it.
TEST_F(PondReportTest, TheDevelopmentSettingVerifiesTheStorageTotal) {
  struct Case {
    const char* fixture;
    bool development;
    const char* totalLine;
  };
  const Case cases[] = {
      {"routing/ChamberField.pxp", false, "4,261 cf Total Available Storage"},
      {"routing/ChamberField.pxp", true, "4,261 cf Total Available Storage  *verified*"},
      // A tank rising 2 ft above its stone bed displaces more of the bed at the top of the table
      // than at the bed's own top: 400 cf listed, 320 x (1 - 100/800) + 100 = 380 cf routed.
      {"reports/EmbeddedAbove.pxp", true, "400 cf Total Available Storage <>  380 cf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.totalLine);
    Settings().Development = c.development;
    TPondReportForm& report = OpenPondReport("1P", c.fixture);
    const std::vector<std::string> lines = SummaryLines(report);
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.totalLine), lines.end()) << Joined(lines);
    Form().CloseAllProjects(true);
    QApplication::processEvents();
  }
}

// A stone bed with its prefab chambers, both of wizard group A: one item on the Wizards tab,
// whose page is the wizard's title, its printed report lines and its sketch; Copy on the tab
// copies those report lines. A pond without wizard-built storage has no Wizards tab.
// Two elements of one group give one item.
TEST_F(PondReportTest, TheWizardsTabShowsTheReportOfEachWizardGroup) {
  TRecordingClipboard clipboard;
  PlatformServices().Clipboard = &clipboard;
  TRecordingPrinter printer;
  TPrinterScope scope(printer);
  TPondReportForm& report = OpenPondReport("1P", "reports/ChamberWizard.pxp");
  const int tab = report.PageControl->indexOf(report.TabWizards);
  ASSERT_TRUE(report.PageControl->isTabVisible(tab));
  EXPECT_EQ(report.PageControl->tabText(tab), "Wizards");
  ASSERT_EQ(report.WizSelectBox->count(), 1);
  EXPECT_EQ(report.WizSelectBox->itemText(0), "Chamber Wizard A");
  report.PageControl->setCurrentIndex(tab);
  QApplication::processEvents();
  report.TabWizards->grab();  // the first paint sizes the page
  QApplication::processEvents();
  const QImage image = KeepPicture(*report.TabWizards, "pond-wizards.png");
  EXPECT_GT(DarkPixels(image), 500);

  report.WizPaintBox->SetBoxSize(3000, 3000);
  TRecordingCanvas canvas(3000, 3000, 96);
  report.WizPaintBox->OnPaint(canvas);
  std::vector<std::string> painted;
  for (const TCanvasRecord& record : canvas.RecordsOf("TextOut")) painted.push_back(record.Text);
  ASSERT_GT(painted.size(), 8u);
  EXPECT_EQ(painted[0], "Chamber Wizard");
  EXPECT_EQ(painted[1], "");
  EXPECT_EQ(painted[2].rfind("Chamber Model = Arch 30", 0), 0u) << painted[2];
  EXPECT_EQ(painted.back(), "");
  EXPECT_GT(canvas.RecordsOf("Polyline").size() + canvas.RecordsOf("Rectangle").size(), 0u) << "sketch";

  report.CopyClipboardClick();
  std::string lines;
  for (size_t i = 2; i + 1 < painted.size(); ++i) lines += painted[i] + "\r\n";
  EXPECT_EQ(clipboard.Text, lines);
  report.PrintPageClick();
  ASSERT_EQ(printer.Documents, 1);
  EXPECT_EQ(printer.Title, "Pluvexis Wizard");
  std::string printed;
  for (const std::string& text : printer.PageTexts(printer.Pages() - 1)) printed += text + "\n";
  EXPECT_NE(printed.find("Pond 1P: Chamber field - Chamber Wizard Stone\nChamber \nModel "), std::string::npos)
      << printed;

  TProject& project = *report.MyProject;
  project.SelectAll(false);
  project.FindNode("4P")->SetSelected(true);
  Form().UpdateEnabling();
  Form().ActionViewReport->trigger();
  QApplication::processEvents();
  auto& plain = dynamic_cast<TPondReportForm&>(*project.FindNode("4P")->ReportWindows.back());
  EXPECT_FALSE(plain.PageControl->isTabVisible(plain.PageControl->indexOf(plain.TabWizards)));
  EXPECT_EQ(plain.WizSelectBox->count(), 0);

  // A group without its chambers cannot be reported: the update says which element is missing.
  report.Pond().GetStorage(0)->WizGroup = "B";
  try {
    report.UpdateReport();
    ADD_FAILURE() << "no error";
  } catch (const std::exception& error) {
    EXPECT_NE(std::string(error.what()).find("Chamber not defined"), std::string::npos) << error.what();
  }
}
