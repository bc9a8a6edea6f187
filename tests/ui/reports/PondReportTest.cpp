// The pond report as a user opens it from the main window: its stage tables against the prism
// and orifice formulas, its charts, the summary page and the report-item menu.
#include <QAction>
#include <QImage>
#include <QMenu>
#include <QScrollArea>
#include <QTabWidget>

#include <cmath>
#include <filesystem>
#include <string>

#include "platform/RecordingCanvas.h"
#include "project/Hydro.h"
#include "project/Table.h"
#include "reports/BaseReport.h"
#include "reports/Chart.h"
#include "reports/PondReport.h"
#include "reports/ReportBox.h"
#include "reports/ReportItems.h"
#include "routing/Pond.h"
#include "ui/shell/MainTestSupport.h"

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

  // Opens the report fixture in the main window and the pond's report by Node Report.
  TPondReportForm& OpenPondReport(const std::string& number = "2P") {
    const std::string file = Folder + "Report.pxp";
    std::filesystem::copy_file(std::string(PLUVEXIS_FIXTURES) + "/reports/Report.pxp", file,
                               std::filesystem::copy_options::overwrite_existing);
    TProject* project = Form().OpenProject(file, true);
    EXPECT_NE(project, nullptr);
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

TEST_F(PondReportTest, TheSummaryShowsTheElevationsStorageAndDevices) {
  TPondReportForm& report = OpenPondReport();
  report.PageControl->setCurrentWidget(report.TabSummary);
  QApplication::processEvents();
  const QImage page = report.SummaryTableBox->grab().toImage();
  page.save(QString::fromStdString(Folder + "pond-summary.png"));
  EXPECT_GT(page.height(), 200);
  EXPECT_GT(DarkPixels(page), 2000);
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
