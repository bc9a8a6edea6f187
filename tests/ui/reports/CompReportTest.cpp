// The comparison report as View > Compare opens it on project files from disk: the command's
// checks in order, two ponds of one project, the same pond in two projects, a project of another
// time step, the series colours, the titles and the profiles side by side.
#include <QAction>
#include <QComboBox>
#include <QTabWidget>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/RecordingCanvas.h"
#include "project/Gutils.h"
#include "project/Table.h"
#include "reports/Chart.h"
#include "reports/CompReport.h"
#include "reports/TablePaintBox.h"
#include "ui/ModalDriver.h"
#include "ui/reports/MainReportSupport.h"

namespace {

class CompReportTest : public MainReportTest {
protected:
  ~CompReportTest() override {
    form.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // A copy of a fixture under another name, with its text changed by the edit.
  TProject& OpenCopy(const std::string& fixture, const std::string& name,
                     const std::function<std::string(std::string)>& edit = {}) {
    std::ifstream in(std::string(PLUVEXIS_FIXTURES) + "/" + fixture, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string file = Folder + name;
    std::ofstream(file, std::ios::binary) << (edit ? edit(text.str()) : text.str());
    TProject* project = Form().OpenProject(file, true);
    EXPECT_NE(project, nullptr) << Messages.Texts();
    return *project;
  }

  static void Select(TProject& project, std::initializer_list<const char*> numbers) {
    project.SelectAll(false);
    for (const char* number : numbers) project.FindNode(number)->SetSelected(true);
  }

  // Runs View > Compare; the check runs on the modal window while it shows.
  void Compare(const std::function<void(TCompReportForm&)>& check) {
    Form().UpdateEnabling();
    EXPECT_TRUE(Form().ActionViewCompare->isEnabled());
    // Shared, not borrowed: a window that fails to show leaves the driver waiting after return.
    auto shown = std::make_shared<bool>(false);
    WhenModal<TCompReportForm>([shown, check](TCompReportForm& report) {
      *shown = true;
      report.resize(900, 600);
      QApplication::processEvents();
      check(report);
    });
    Form().ActionViewCompare->trigger();
    EXPECT_TRUE(*shown) << Messages.Texts();
  }

  static std::vector<std::string> SeriesTitles(const TCompReportForm& report) {
    std::vector<std::string> titles;
    for (const TNodeCompData& data : report.Compared()) titles.push_back(data.Series->Title);
    return titles;
  }
};

TEST_F(CompReportTest, CommandChecksTheSelectionFirst) {
  TProject& report = OpenFixture({"reports/Report.pxp"});
  struct TCase {
    const char* Name;
    std::vector<const char*> Current;  // selected in the current project
    std::vector<const char*> Other;    // selected in the other project
    bool OtherMetric;
    const char* Message;
  };
  const TCase cases[] = {
      {"one node", {"2P"}, {}, false, "Please select at least 2 nodes\rbefore running comparison report"},
      {"none current", {}, {"2P", "3P"}, false, "Current project has no nodes selected"},
      {"other units", {"2P"}, {"2P"}, true,
       "Compared projects must use same INTERNAL units\r\rPond 2P in project Otherother units.pxp"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TProject& other = OpenCopy("reports/Report.pxp", std::string("Other") + c.Name + ".pxp",
                               [&](std::string text) {
                                 return c.OtherMetric ? std::regex_replace(text, std::regex("CalcUnits=English"), "CalcUnits=Metric") : text;
                               });
    Select(other, {});
    for (const char* number : c.Other) other.FindNode(number)->SetSelected(true);
    Form().ActivateProject(&report);
    Select(report, {});
    for (const char* number : c.Current) report.FindNode(number)->SetSelected(true);
    Messages.Requests.clear();
    Form().ViewCompareExecute();
    ASSERT_EQ(Messages.Requests.size(), 1u) << Messages.Texts();
    EXPECT_EQ(Messages.Requests[0].Text, c.Message);
    EXPECT_EQ(Messages.Requests[0].HelpContext, c.OtherMetric ? 5500 : 5050);
    EXPECT_TRUE(report.ReportWindows.empty());
    Form().CloseProject(&other, true);
  }
}

// A node still selected in another open project that fails to calculate brings that project
// forward; the error names the project's file and the node, as nothing else on screen says why.
TEST_F(CompReportTest, AFailureInAnotherProjectNamesItAndItsNode) {
  TProject& report = OpenFixture({"reports/Report.pxp"});
  // The other copy's two ponds discharge into each other.
  TProject& other = OpenCopy("reports/Report.pxp", "Upstream.pxp", [](std::string text) {
    text = std::regex_replace(text, std::regex("Number=2P(\r?\n)"), "Number=2P$1Outflow=3P$1");
    return std::regex_replace(text, std::regex("Number=3P(\r?\n)"), "Number=3P$1Outflow=2P$1");
  });
  Select(other, {"2P"});
  Form().ActivateProject(&report);
  Select(report, {"2P"});
  Messages.Requests.clear();
  Form().ViewCompareExecute();
  ASSERT_EQ(Messages.Requests.size(), 1u) << Messages.Texts();
  EXPECT_EQ(Messages.Requests[0].Text,
            "Error 520:  Illegal loop involving Pond 2P\r\rPond 2P in project Upstream.pxp");
  EXPECT_EQ(Form().CurrentProject(), &other) << "the project at fault comes forward";
  EXPECT_TRUE(report.ReportWindows.empty());
  EXPECT_TRUE(other.ReportWindows.empty());
}

TEST_F(CompReportTest, TwoPondsOfOneProject) {
  TProject& project = OpenFixture({"reports/Report.pxp"});
  Select(project, {"2P", "3P"});
  Compare([&](TCompReportForm& report) {
    EXPECT_EQ(report.windowTitle().toStdString(), "Compare Report");
    EXPECT_EQ(SeriesTitles(report), (std::vector<std::string>{"Pond 2P", "Pond 3P"}));
    EXPECT_EQ(report.Compared()[0].LabelWithName, "Pond 2P: Basin");
    EXPECT_EQ(report.CurveSelect->currentText().toStdString(), "Primary");
    EXPECT_EQ(report.HydroChart->Title.front(), "Primary Comparison");

    const TTableData& table = *report.CompTable;
    EXPECT_EQ(table.RowTexts, (std::vector<std::string>{"Pond 2P", "Pond 3P"}));
    EXPECT_FALSE(table.FindColumn("Dummy")->Visible);
    EXPECT_FALSE(table.FindColumn("Discarded")->Visible);  // nothing is discarded
    const TColData* primary = table.FindColumn("Primary");
    ASSERT_TRUE(primary && primary->Visible);
    EXPECT_DOUBLE_EQ(primary->Hydro->GetValue(0),
                     project.FindNode("2P")->GetOutflow(1).GetSmoothPeak().Value);
    EXPECT_TRUE(table.FindColumn("Elevation")->Visible);
    // Both ponds tabulated beside each other on one time base.
    EXPECT_EQ(report.HydroTable->ColumnCount(), 2);
    EXPECT_EQ(report.HydroTable->Column(1).Title, "Pond 3P");

    // Another curve: the inflows.
    report.CurveSelect->setCurrentIndex(TCompReportForm::cvInflow);
    report.CurveSelectChange();
    EXPECT_EQ(report.HydroChart->Title.front(), "Inflow Comparison");
    EXPECT_GT(report.Compared()[0].Series->Count(), 0);

    const QImage summary = GrabTab(report, report.TabSummary, report.CompTableBox, "CompTable.png");
    EXPECT_GT(Dark(summary), 200);
    const QImage chart = GrabTab(report, report.TabHydroChart, report.HydroChart, "CompChart.png");
    EXPECT_GT(Dark(chart), 200);
    EXPECT_TRUE(report.PageControl->isTabVisible(report.PageControl->indexOf(report.TabProfile)));
    GrabTab(report, report.TabProfile, report.ProfilePaintBox, "CompProfile.png");
  });
  EXPECT_TRUE(project.ReportWindows.empty());  // the closed window left its list
  EXPECT_FALSE(Shown("will not be tabulated")) << Messages.Texts();
}

TEST_F(CompReportTest, SamePondInTwoProjectsAndAnotherTimeStep) {
  TProject& pre = OpenCopy("reports/Report.pxp", "Site-Pre.pxp");
  TProject& post = OpenCopy("reports/Report.pxp", "Site-Post.pxp");
  Select(pre, {"2P"});
  Select(post, {"2P"});
  Compare([&](TCompReportForm& report) {
    EXPECT_EQ(report.windowTitle().toStdString(), "Compare Site-...");
    // Sorted by the time of selection; the same time falls back to project, type and number.
    EXPECT_EQ(SeriesTitles(report), (std::vector<std::string>{"Post Pond 2P", "Pre Pond 2P"}));
    EXPECT_EQ(report.HydroTable->ColumnCount(), 2);
  });
  EXPECT_FALSE(Shown("will not be tabulated")) << Messages.Texts();

  // Two copies with a 10-minute step: plotted, not tabulated, and one message for both.
  const auto coarse = [](std::string text) {
    return std::regex_replace(text, std::regex("TimeInc=300"), "TimeInc=600");
  };
  TProject& coarse1 = OpenCopy("reports/Report.pxp", "Site-Coarse1.pxp", coarse);
  TProject& coarse2 = OpenCopy("reports/Report.pxp", "Site-Coarse2.pxp", coarse);
  Select(coarse1, {"2P"});
  Select(coarse2, {"2P"});
  Form().ActivateProject(&pre);
  Messages.Requests.clear();
  Compare([&](TCompReportForm& report) {
    ASSERT_EQ(report.Compared().size(), 4u);
    for (const TNodeCompData& data : report.Compared()) EXPECT_GT(data.Series->Count(), 0);
    EXPECT_EQ(report.CompTable->RowTexts.size(), 4u);
    EXPECT_EQ(report.HydroTable->ColumnCount(), 2);  // the two of the first time base
  });
  std::vector<TMessageDialogRequest> timeBase;
  for (const TMessageDialogRequest& request : Messages.Requests)
    if (request.Text.find("tabulated") != std::string::npos) timeBase.push_back(request);
  ASSERT_EQ(timeBase.size(), 1u) << Messages.Texts();
  EXPECT_EQ(timeBase[0].Text, "Projects with different\r to or dt will not be tabulated.");
  EXPECT_EQ(timeBase[0].Kind, mtInformation);
  EXPECT_EQ(timeBase[0].HelpContext, 5525);
}

TEST_F(CompReportTest, EighthSeriesWrapsToTheFirstColour) {
  TProject& project = OpenFixture({"routing/EveryReach.pxp"});
  project.SelectAll(true);
  Compare([&](TCompReportForm& report) {
    ASSERT_EQ(report.Compared().size(), 8u);
    const std::vector<TColor> expected = {clRed,    clGreen,   clBlue, clGray,
                                          clPurple, clFuchsia, clAqua, clRed};
    // The 2D view shows the line colour; the two colours change places with the view.
    for (int i = 0; i < 8; ++i) {
      const TChartSeries& series = *report.Compared()[i].Series;
      const std::set<TColor> colours = {series.SeriesColor, series.LineColor};
      EXPECT_EQ(colours, (std::set<TColor>{expected[i], ShiftColour(expected[i], -80)})) << i;
    }
    GrabTab(report, report.TabHydroChart, report.HydroChart, "CompEight.png");
  });
}

TEST_F(CompReportTest, ProfilesWithoutElevationsStandOnZeroAndNoProfileDrawsNothing) {
  TProject& project = OpenFixture({"reports/Overview.pxp"});
  Select(project, {"1S", "2S"});
  Compare([&](TCompReportForm& report) {
    // Subcatchments have no elevations: the last starts from a carried top of 0, the first
    // stands on it.
    for (const TNodeCompData& data : report.Compared()) {
      EXPECT_EQ(data.Extents[3], 0) << data.Label;
      EXPECT_DOUBLE_EQ(data.Extents[4], data.Extents[2]) << data.Label;
    }
    EXPECT_DOUBLE_EQ(report.CombinedExtents()[0],
                     report.Compared()[0].Extents[0] + report.Compared()[1].Extents[0]);
    TRecordingCanvas canvas(800, 400, 96);
    report.ProfileSize = {800, 400};
    report.DrawProfile(TReportDestination::Picture(canvas));
    EXPECT_FALSE(canvas.Records.empty());
  });

  // Nodes without any profile: the page is not offered and draws nothing.
  project.SelectAll(false);
  TProject& links = OpenFixture({"reports/Links.pxp", "reports/Gauge.csv"});
  Select(links, {"1L", "2L"});
  Compare([&](TCompReportForm& report) {
    EXPECT_EQ(report.CombinedExtents()[0], 0);
    EXPECT_FALSE(report.PageControl->isTabVisible(report.PageControl->indexOf(report.TabProfile)));
    TRecordingCanvas canvas(800, 400, 96);
    report.ProfileSize = {800, 400};
    report.DrawProfile(TReportDestination::Picture(canvas));
    EXPECT_TRUE(canvas.RecordsOf("LineTo").empty());
    EXPECT_TRUE(canvas.RecordsOf("Polyline").empty());
  });
}

}  // namespace
