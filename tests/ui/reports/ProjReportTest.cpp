// The project report as View > Project opens it on project files from disk: the area, soil and
// ground-cover listings, the node listing's totals, the rainfall events listing of an event
// selection, the pipe listing, and a node freed after the listing was filled.
#include <QAction>
#include <QCheckBox>
#include <QPointer>
#include <QRadioButton>
#include <QTabWidget>

#include <string>
#include <vector>

#include "project/Hydro.h"
#include "project/Table.h"
#include "project/Uunits.h"
#include "reports/ProjReport.h"
#include "reports/TablePaintBox.h"
#include "ui/reports/MainReportSupport.h"
#include "ui/TestPictures.h"
#include "../../../bench/NetworkSupport.h"
#include "platform/RecordingCanvas.h"
#include "platform/TestFiles.h"
#include "reports/ReportBox.h"

namespace {

constexpr double SquareFeetPerAcre = 43560;

class ProjReportTest : public MainReportTest {
protected:
  ~ProjReportTest() override {
    form.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // The overview window, opened by View > Project.
  TProjReportForm& OpenOverview(TProject& project) {
    Form().UpdateEnabling();
    EXPECT_TRUE(Form().ActionViewProject->isEnabled());
    Form().ActionViewProject->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(project.ReportWindows.empty()) << Messages.Texts();
    auto* report = dynamic_cast<TProjReportForm*>(project.ReportWindows.back());
    EXPECT_NE(report, nullptr);
    report->resize(1000, 640);
    QApplication::processEvents();
    return *report;
  }

  // The shown cells of a row, left to right.
  static std::vector<std::string> Row(const TTableData& table, int row) {
    std::vector<std::string> cells;
    for (const auto& column : table.Columns)
      if (column->Visible) cells.push_back(column->CellText(row, false));
    return cells;
  }
  static int Rows(const TTableData& table) { return table.GetRowRange().Count; }
  static std::string Area(TProject& project, double acres) {
    return project.AreaUnit().FormatValue(acres * SquareFeetPerAcre, false);
  }
  static bool TabShown(TProjReportForm& report, QWidget* tab) {
    return report.PageControl->isTabVisible(report.PageControl->indexOf(tab));
  }
};

// TR-55 (Table 2-2a): woods in good condition 55 on HSG B and 70 on HSG C, 1/4-acre lots 75 on
// HSG B. Worksheet 2 weights them by area: (3 x 75 + 3 x 55 + 2 x 70) / 8 = 66.25.
TEST_F(ProjReportTest, AreasAreListedByCoverWithTheTotalAndTheAreaWeightedCurveNumber) {
  TProject& project = OpenFixture({"reports/Overview.pxp"});
  TProjReportForm& report = OpenOverview(project);
  EXPECT_EQ(report.windowTitle().toStdString(), "Project Reports - Overview");
  const TTableData& table = *report.AreaTable;
  EXPECT_EQ(table.Caption, "Area Listing (all nodes)");
  ASSERT_EQ(Rows(table), 4);
  const std::vector<std::vector<std::string>> expected = {
      {Area(project, 3), "75", "1/4 acre lots, 38% imp, HSG B  (1S)"},
      {Area(project, 3), "55", "Woods, Good, HSG B  (1S, 2S)"},
      {Area(project, 2), "70", "Woods, Good, HSG C  (2S)"},
      {Area(project, 8), "66", "TOTAL AREA"},
  };
  for (int row = 0; row < 4; ++row) EXPECT_EQ(Row(table, row), expected[row]) << row;
  const TColData* cn = table.FindColumn("CN");
  ASSERT_NE(cn, nullptr);
  EXPECT_DOUBLE_EQ(cn->Hydro->GetValue(3), 66.25);
  EXPECT_FALSE(table.FindColumn("C")->Visible);  // curve numbers, not the Rational C
  EXPECT_EQ(table.Columns.back()->Highlight, 2);  // the total row prints bold

  // Show Totals off: no total row, nothing bold.
  report.btnShowTotals->click();
  EXPECT_EQ(Rows(*report.AreaTable), 3);
  EXPECT_EQ(report.AreaTable->Columns.back()->Highlight, 0);
  EXPECT_EQ(Rows(*report.SoilTable), 5);
  GrabTab(report, report.TabAreaTable, report.TabAreaTable, "AreaListing.png");
}

// The loading tables of a project with land uses, checked by the Simple Method (Schueler, 1987):
// L = 0.2266 R C A pounds for R inches of runoff, C mg/L and A acres, with R = P Pj Rv and
// Rv = 0.05 + 0.9 Ia. P = 36 in a year, Pj = 0.9; the only impervious cover is the 1/4-acre lots,
// 38 % of 3 of the project's 8 acres, so Ia = 1.14 / 8.
TEST_F(ProjReportTest, LoadingTablesFollowTheSimpleMethod) {
  TProject& project = OpenFixture({"reports/Loading.pxp"});
  TProjReportForm& report = OpenOverview(project);
  for (QWidget* tab : {report.TabLandTable, report.TabPolTable, report.TabSubLoadTable, report.TabProjLoadTable})
    EXPECT_TRUE(TabShown(report, tab)) << report.PageControl->tabText(report.PageControl->indexOf(tab)).toStdString();

  const TTableData& land = *report.LandTable;
  ASSERT_EQ(Rows(land), 3);
  EXPECT_EQ(Row(land, 0), (std::vector<std::string>{Area(project, 5), "Open", "1S, 2S"}));
  EXPECT_EQ(Row(land, 1), (std::vector<std::string>{Area(project, 3), "Residential", "1S"}));
  EXPECT_EQ(Row(land, 2)[1], "TOTAL");

  const double ia = 0.38 * 3 / 8;
  const double runoffInches = 36 * 0.9 * (0.05 + 0.9 * ia);
  const auto pounds = [&](double mgPerLitre, double acres) { return 0.2266 * runoffInches * mgPerLitre * acres; };
  const TTableData& loading = *report.ProjLoadTable;
  const TColData* runoff = loading.FindColumn("Runoff");
  ASSERT_NE(runoff, nullptr);
  EXPECT_NEAR(runoff->Hydro->GetValue(0) * 12, runoffInches, 0.001 * runoffInches) << "feet of runoff";
  // The loads of each pollutant: the last column of its name.
  const auto loads = [&](const std::string& pollutant) {
    const TColData* found = nullptr;
    for (const auto& column : loading.Columns)
      if (column->Title == pollutant) found = column.get();
    return found;
  };
  ASSERT_NE(loads("TSS"), nullptr);
  const double perPound = loads("TSS")->Units->Factor();  // shown pounds per internal unit
  const struct {
    const char* Pollutant;
    int Row;
    double Expected;  // pounds a year
  } cases[] = {{"TSS", 0, pounds(50, 5)}, {"TSS", 1, pounds(80, 3)}, {"TP", 0, pounds(0.1, 5)}, {"TP", 1, pounds(0.4, 3)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Pollutant) + " row " + std::to_string(c.Row));
    // 0.2266 rounds 0.22655 (mg/L x in x acre to pounds): half a per mille.
    EXPECT_NEAR(loads(c.Pollutant)->Hydro->GetValue(c.Row) * perPound, c.Expected, 0.001 * c.Expected)
        << loads(c.Pollutant)->CellText(c.Row, false) << " " << loads(c.Pollutant)->Units->LongLabel();
  }
  // The subcatchment loading adds each subcatchment's land uses.
  const TTableData& bySubcat = *report.SubLoadTable;
  ASSERT_GE(Rows(bySubcat), 2);
  report.PageControl->setCurrentWidget(report.TabProjLoadTable);
  QApplication::processEvents();
  KeepPicture(report, "loading.png");
}

TEST_F(ProjReportTest, SoilListingHasFiveRowsWhateverIsChosen) {
  TProject& project = OpenFixture({"reports/Overview.pxp"});
  TProjReportForm& report = OpenOverview(project);
  const TTableData& soil = *report.SoilTable;
  ASSERT_EQ(Rows(soil), 6);
  EXPECT_EQ(Row(soil, 0), (std::vector<std::string>{Area(project, 0), "HSG A", ""}));
  EXPECT_EQ(Row(soil, 1), (std::vector<std::string>{Area(project, 6), "HSG B", "1S, 2S"}));
  EXPECT_EQ(Row(soil, 2), (std::vector<std::string>{Area(project, 2), "HSG C", "2S"}));
  EXPECT_EQ(Row(soil, 4)[1], "Other");
  EXPECT_EQ(Row(soil, 5), (std::vector<std::string>{Area(project, 8), "", "TOTAL AREA"}));

  // The ground covers: one row a cover, its area split by soil group.
  const TTableData& covers = *report.GroundTable;
  ASSERT_EQ(Rows(covers), 3);
  EXPECT_EQ(Row(covers, 1)[6], "Woods, Good");
  EXPECT_EQ(Row(covers, 1)[1], Area(project, 3));  // HSG-B
  EXPECT_EQ(Row(covers, 1)[2], Area(project, 2));  // HSG-C

  // Selected nodes with none selected: the five groups stay, all empty.
  project.SelectAll(false);
  report.btnSelectedNodes->click();
  EXPECT_EQ(report.SoilTable->Caption, "Soil Listing (selected nodes)");
  ASSERT_EQ(Rows(*report.SoilTable), 6);
  EXPECT_EQ(Row(*report.SoilTable, 5)[0], Area(project, 0));
  EXPECT_EQ(Rows(*report.AreaTable), 1);  // only the total
  EXPECT_FALSE(TabShown(report, report.TabNotesTable));  // no project notes either
}

TEST_F(ProjReportTest, NodeListingAverageRunoffDepthIsVolumeOverArea) {
  TProject& project = OpenFixture({"reports/Overview.pxp"});
  TProjReportForm& report = OpenOverview(project);
  double area = 0, volume = 0;
  for (const char* number : {"1S", "2S"}) {
    TNode* node = project.FindNode(number);
    THydroArea part;
    node->GetArea(part);
    area += part.Total;
    volume += node->GetOutflow(1).GetVolume().Value;
  }
  EXPECT_DOUBLE_EQ(area, 8 * SquareFeetPerAcre);
  ASSERT_GT(volume, 0);
  const std::string text = SummaryText(report);
  // Each label is written word by word after the results that end the line.
  EXPECT_NE(text.find("| Subcatchment  | 1S:  | North  | lots"), std::string::npos) << text;
  EXPECT_NE(text.find("Inflow=19.58 cfs  1.074 af | Pond  | 3P:  | Basin"), std::string::npos)
      << text;
  const std::string totals =
      "Total Runoff Area = " + project.AreaUnit().FormatValue(area, true) +
      "   Runoff Volume = " + project.VolumeUnit().FormatValue(volume, true) +
      "   Average Runoff Depth = " + project.GetUnit("RainDepth").FormatValue(volume / area, true);
  EXPECT_NE(text.find(totals), std::string::npos) << text;
  const QImage page = GrabSummary(report, "NodeListing.png");
  EXPECT_GT(Dark(page), 500);

  // A node freed after the list was filled is passed over, never touched.
  delete project.FindNode("2S");
  const std::string after = SummaryText(report);
  EXPECT_EQ(after.find("2S"), std::string::npos) << after;
  EXPECT_NE(after.find("1S"), std::string::npos) << after;
}

TEST_F(ProjReportTest, RainfallListingOfSelectedEventsSaysSo) {
  TProject& project = OpenFixture({"reports/Overview.pxp"});
  TProjReportForm& report = OpenOverview(project);
  EXPECT_TRUE(TabShown(report, report.TabRainfallTable));
  EXPECT_EQ(report.RainfallTable->Caption, "Rainfall Events Listing");
  EXPECT_EQ(Rows(*report.RainfallTable), 3);

  report.EventSelection = {"2-yr", "100-yr"};
  report.Rebuild();
  const TTableData& table = *report.RainfallTable;
  EXPECT_EQ(table.Caption, "Rainfall Events Listing (selected events)");
  ASSERT_EQ(Rows(table), 2);
  EXPECT_EQ(Row(table, 0)[1], "2-yr");
  EXPECT_EQ(Row(table, 1)[1], "100-yr");
  EXPECT_EQ(Row(table, 1)[2], "Type II 24-hr");
  EXPECT_EQ(Row(table, 1)[7], project.GetUnit("RainDepth").FormatValue(0.6, false));
  EXPECT_FALSE(table.FindColumn("P2")->Visible);  // no event carries a P2 depth

  // Every event selected is no selection.
  report.EventSelection = {"2-yr", "10-yr", "100-yr"};
  report.Rebuild();
  EXPECT_EQ(report.RainfallTable->Caption, "Rainfall Events Listing");
  GrabTab(report, report.TabRainfallTable, report.TabRainfallTable, "RainfallListing.png");
}

TEST_F(ProjReportTest, PipeListingOfEveryReachKind) {
  TProject& project = OpenFixture({"routing/EveryReach.pxp"});
  TProjReportForm& report = OpenOverview(project);
  EXPECT_TRUE(TabShown(report, report.TabPipeTable));
  const TTableData& table = *report.PipeTable;
  ASSERT_EQ(Rows(table), 1);  // the storm drain is the one pipe among the reaches
  const TUnit& diam = project.GetUnit("Diam");
  EXPECT_EQ(Row(table, 0), (std::vector<std::string>{
                               "1", "2R", project.GetUnit("Elev").FormatValue(150, false),
                               project.GetUnit("Elev").FormatValue(144, false),
                               project.GetUnit("ReachLen").FormatValue(600, false),
                               project.GetUnit("SlopeA").FormatValue(0.01, false),
                               project.GetUnit("n").FormatValue(0.013, false),
                               diam.FormatValue(0, false), diam.FormatValue(2, false),
                               diam.FormatValue(0, false), "Storm drain"}));
  GrabTab(report, report.TabPipeTable, report.TabPipeTable, "PipeListing.png");
}

TEST_F(ProjReportTest, PondCulvertsArePipesAndNotesAreListed) {
  TProject& project = OpenFixture({"reports/Overview.pxp"});
  TProjReportForm& report = OpenOverview(project);
  ASSERT_EQ(Rows(*report.PipeTable), 1);
  EXPECT_EQ(Row(*report.PipeTable, 0)[1], "3P");
  EXPECT_EQ(Row(*report.PipeTable, 0)[4], project.GetUnit("ReachLen").FormatValue(60, false));

  const TTableData& notes = *report.NotesTable;
  ASSERT_EQ(Rows(notes), 3);
  EXPECT_EQ(Row(notes, 0)[1], "Project");
  EXPECT_EQ(Row(notes, 1)[1], "");
  EXPECT_EQ(Row(notes, 2), (std::vector<std::string>{"3", "1S", "Lots along the north road"}));
}

TEST_F(ProjReportTest, ProjectWithoutPipesHidesThePipeListing) {
  TProject& project = OpenFixture({"reports/Report.pxp"});
  TProjReportForm& report = OpenOverview(project);
  EXPECT_FALSE(TabShown(report, report.TabPipeTable));
  EXPECT_FALSE(TabShown(report, report.TabHydroChart));
  EXPECT_FALSE(TabShown(report, report.TabLandTable));
  EXPECT_TRUE(TabShown(report, report.TabSummary));
  // The command brings the open window back rather than making another.
  Form().ActionViewProject->trigger();
  EXPECT_EQ(project.ReportWindows.size(), 1u);

  // A project freed without closing (the program ended by its exception policy) takes its
  // window along instead of leaving it to paint from the freed project.
  const QPointer<TProjReportForm> window(&report);
  report.SummaryTableBox->update();
  form.reset();
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());
}

}  // namespace

namespace {

// The node listing of a network of 100 subcatchments and 100 ponds on screen: a paint that shows
// the top of the box writes the nodes it shows and no others (the listing of thousands of nodes
// is as tall as its box), and a paint of the whole box writes what the page writes elsewhere.
TEST_F(ProjReportTest, TheNodeListingOnScreenWritesOnlyTheNodesAPaintShows) {
  const std::string file = Folder + "network.pxp";
  WriteTestFile(file, network_bench::NetworkText(100));
  TProject* project = Form().OpenProject(file, true);
  ASSERT_NE(project, nullptr) << Messages.Texts();
  TProjReportForm& report = OpenOverview(*project);
  report.PageControl->setCurrentWidget(report.TabSummary);
  QApplication::processEvents();
  TReportBox& box = *report.SummaryTableBox;
  // The box takes the listing's size as it is first drawn.
  TRecordingCanvas first(1000, 1000, 96);
  report.DrawSummary(TReportDestination::Screen(box, first));
  const TRect whole = box.ClientRect();
  ASSERT_GT(whole.Height(), 200 * 3 * 10) << "three lines a node";
  const auto labelsWritten = [&](const TRect& shown) {
    TRecordingCanvas canvas(whole.Width(), whole.Height(), 96);
    canvas.SetClipRect(shown);
    report.DrawSummary(TReportDestination::Screen(box, canvas));
    int labels = 0;
    for (const TCanvasRecord& record : canvas.RecordsOf("TextOut"))
      if (record.Text == "Subcatchment " || record.Text == "Pond ") ++labels;
    return labels;
  };
  const int top = labelsWritten({0, 0, whole.Width(), 1000});
  EXPECT_GT(top, 0);
  EXPECT_LT(top, 40) << "1000 pixels show a few dozen lines";
  EXPECT_EQ(labelsWritten(whole), 200);
  // The totals at the end count every node, shown or not.
  TRecordingCanvas picture(1000, whole.Height(), 96);
  const std::string page = SummaryText(report, picture);
  EXPECT_NE(page.find("Total Runoff Area = " + project->AreaUnit().FormatValue(100 * 435600, true)),
            std::string::npos);
}

}  // namespace
