// Report items: the recorded differences from what a report shows by default, the menu that
// changes them, and the defaults a kind of report keeps for its next windows.
#include <QAction>
#include <QMenu>
#include <QTabWidget>

#include <string>
#include <vector>

#include "ReportTestSupport.h"
#include "platform/RecordingCanvas.h"
#include "project/Table.h"
#include "reports/Chart.h"
#include "reports/ReportItems.h"

namespace {

using ReportItemsTest = ReportWindowTest;

std::string Flat(const TReportItems& items) {
  std::string text;
  for (const TReportItemsRecord& record : items) text += record.Key + "=" + record.Items + ";";
  return text;
}

}  // namespace

TEST_F(ReportItemsTest, UpdateItemSelectionKeepsOnlyWhatDiffersFromTheDefault) {
  struct TStep {
    const char* Key;
    const char* Caption;
    bool Shown;
    const char* After;
  };
  const struct {
    const char* Name;
    std::vector<TStep> Steps;
  } cases[] = {
      {"hiding and showing again leaves nothing",
       {{"HydroChart", "Outflow", false, "HydroChart=outflow,;"},
        {"HydroChart", "&Outflow", true, ""}}},
      {"whole items: -Inflow and Inflow stay apart",
       {{"HydroTable", "-Inflow", true, "HydroTable=-INFLOW,;"},
        {"HydroTable", "Inflow", false, "HydroTable=-INFLOW,inflow,;"}}},
      {"the same change twice is recorded once",
       {{"Summary", "Notes", false, "Summary=notes,;"}, {"Summary", "Notes", false, "Summary=notes,;"}}},
      {"keys compare exactly; an emptied record goes and the later ones move up",
       {{"DischTable", "Storage", true, "DischTable=STORAGE,;"},
        {"StoreTable", "Primary", true, "DischTable=STORAGE,;StoreTable=PRIMARY,;"},
        {"DischTable", "storage", false, "StoreTable=PRIMARY,;"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TReportItems items;
    for (const TStep& step : c.Steps) {
      UpdateItemSelection(items, step.Key, step.Caption, step.Shown);
      EXPECT_EQ(Flat(items), step.After) << step.Caption;
    }
  }
}

TEST_F(ReportItemsTest, ChoicesApplyToTheWindowAndBecomeThePondDefaults) {
  Open();
  TBaseReportForm& report = Report("2P");
  // The menu names the report's kind in its sub-menus too.
  EXPECT_NE(FindAction(report.ReportPopup, "Save as Pond Defaults"), nullptr);
  EXPECT_NE(FindAction(report.ReportPopup, "for all Ponds"), nullptr);
  EXPECT_EQ(FindAction(report.ReportPopup, "Save as MyType Defaults"), nullptr);

  ASSERT_TRUE(report.Out1->Active);
  report.SeriesItemClick(*report.Out1);
  EXPECT_FALSE(report.Out1->Active);
  report.SectionItemClick(4);  // Outlet Diagram
  EXPECT_FALSE(report.SummarySections.test(4));
  EXPECT_EQ(Flat(report.ItemSelections), "HydroChart=primary,;Summary=outlet diagram,;");
  // A report update starts from the defaults and applies the choices again.
  report.UpdateReport();
  EXPECT_FALSE(report.Out1->Active);
  EXPECT_FALSE(report.SummarySections.test(4));

  report.PageControl->setCurrentWidget(report.TabHydroChart);
  report.ReportPopupPopup();
  EXPECT_TRUE(report.SaveDefaults->isEnabled());
  EXPECT_FALSE(report.LoadDefaults->isEnabled());
  EXPECT_TRUE(report.MarkMenu->isEnabled());
  report.SaveDefaultsClick();
  report.ReportPopupPopup();
  EXPECT_FALSE(report.SaveDefaults->isEnabled());  // the choices are the defaults now
  EXPECT_TRUE(report.ResetDefaults->isEnabled());

  // Another pond's window starts with them.
  TBaseReportForm& other = Report("3P");
  EXPECT_EQ(Flat(other.ItemSelections), Flat(report.ItemSelections));
  EXPECT_FALSE(other.Out1->Active);
  other.ResetAllDefaultsClick();
  EXPECT_TRUE(Settings().ReportKind(ntPond).Items.empty());
  EXPECT_TRUE(other.Out1->Active);
}

// Bring to Front and Send to Back, as the chart's pop-up menu offers them, decide which curve is
// painted over the others.
TEST_F(ReportItemsTest, BringToFrontPaintsTheSeriesOverTheOthers) {
  Open();
  TBaseReportForm& report = Report("2P");
  report.PageControl->setCurrentWidget(report.TabHydroChart);
  TChart& chart = *report.HydroChart;
  // A curve shows in its line colour in 2D, as a ribbon of its series colour in 3D.
  const auto colour = [&](const TChartSeries& series) { return chart.View3D ? series.SeriesColor : series.LineColor; };
  const TColor outflow = colour(*report.Out1), inflow = colour(*report.In1);
  ASSERT_NE(outflow, inflow);
  // The colours of the curves in the order they are painted: the last lies on top.
  const auto painted = [&] {
    TRecordingCanvas canvas(800, 500, 96);
    chart.Draw(canvas, {0, 0, 800, 500});
    std::vector<TColor> colours;
    for (const TCanvasRecord& record : canvas.RecordsOf(chart.View3D ? "Polygon" : "Polyline")) {
      const TColor drawn = chart.View3D ? record.Brush.Color : record.Pen.Color;
      if ((drawn == outflow || drawn == inflow) && (colours.empty() || colours.back() != drawn))
        colours.push_back(drawn);
    }
    return colours;
  };
  const auto pick = [&](QMenu* menu) {
    report.ReportPopupPopup();
    QAction* action = FindAction(menu, QString::fromStdString(report.Out1->Title));
    ASSERT_NE(action, nullptr);
    action->trigger();
  };
  pick(report.SequenceFrontMenu);
  ASSERT_FALSE(painted().empty());
  EXPECT_EQ(painted().back(), outflow) << "the outflow is painted last, on top";
  pick(report.SequenceBackMenu);
  EXPECT_EQ(painted().front(), outflow) << "the outflow is painted first, below";
  EXPECT_EQ(painted().back(), inflow);

  report.MoveMark(*report.In1, 12);
  EXPECT_EQ(report.In1->ArrowLength, 24);
  report.MarkResetMenuClick();
  EXPECT_EQ(report.In1->ArrowLength, 12);
}
