// Tests of the report window offscreen, on the calculated report fixture: what the hydrograph
// chart and table show of a subcatchment and of ponds, the table/chart toggle, the out-of-date
// state, the event table and its scan (also when the window, node or project goes meanwhile),
// and the summary's pictures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <functional>

#include "RecordingPrinter.h"
#include "ReportTestSupport.h"
#include "platform/MetafileReader.h"
#include "project/Futils.h"
#include "project/Hydro.h"
#include "project/Table.h"
#include "project/Uunits.h"
#include "reports/Chart.h"
#include "reports/ReportBox.h"
#include "reports/TablePaintBox.h"
#include "forms/AppException.h"

namespace {

std::vector<std::string> ColumnTitles(const TTableData& table, bool visibleOnly) {
  std::vector<std::string> titles;
  for (const auto& column : table.Columns)
    if (column->Visible || !visibleOnly) titles.push_back(column->Title);
  return titles;
}

bool Has(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// A report with the node summary on its summary page, as the node reports write it.
class TSummaryReport : public TBaseReportForm {
public:
  using TBaseReportForm::TBaseReportForm;
  void DrawSummary(const TReportDestination& destination) override {
    TOutSum sum(*this, destination, 100, 82);
    if (sum.Resized) return;
    sum.WriteNodeSummary();
  }
};

// Runs an action each time a long job lets events run.
class TActingPump : public TEventPumpService {
public:
  void ProcessMessages() override {
    ++Calls;
    if (Action) {
      auto action = std::move(Action);
      Action = nullptr;
      action();
    }
    // What the event loop would do once the job's handler returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  std::function<void()> Action;
  int Calls = 0;
};

class BaseReportTest : public ReportWindowTest {
protected:
  // A calculated pond's window with the node summary, listed with the pond and current.
  TSummaryReport* SummaryReport() {
    Open();
    TNode& pond = Node("2P");
    auto* report = CreateReportForm<TSummaryReport>(project.get(), &pond);
    pond.AddReportWindow(report);
    report->UpdateReport();
    return report;
  }
};

}  // namespace

TEST_F(BaseReportTest, SubcatchmentShowsNoInflowAndOneOutflow) {
  Open();
  TBaseReportForm& report = Report("1S");
  EXPECT_FALSE(report.In1->Active);
  EXPECT_FALSE(report.Out->Active);  // a single outflow is the total
  EXPECT_TRUE(report.Out1->Active);
  const std::vector<std::string> all = ColumnTitles(*report.HydroTable, false);
  for (const std::string& title : all) EXPECT_EQ(title.find("Inflow"), std::string::npos) << title;
  EXPECT_FALSE(Has(ColumnTitles(*report.HydroTable, true), "Outflow"));
  EXPECT_TRUE(Has(ColumnTitles(*report.HydroTable, true), "Runoff"));
  EXPECT_EQ(report.windowTitle().toStdString(), "Subcat 1S: Parking lot - Report");
  // No inflow area among the chart's notes (the subcatchment's own report notes its rainfall
  // and runoff), the hydrograph chart first.
  for (const std::string& note : report.ChartNotes)
    EXPECT_EQ(note.find("Inflow Area"), std::string::npos) << note;
  EXPECT_EQ(report.PageControl->currentWidget(), report.TabHydroChart);
}

TEST_F(BaseReportTest, PondListsEachUpstreamHydrographHiddenBeforeItsInflow) {
  Open();
  TBaseReportForm& report = Report("2P");
  EXPECT_TRUE(report.In1->Active);
  EXPECT_FALSE(report.Out->Active);
  const std::vector<std::string> all = ColumnTitles(*report.HydroTable, false);
  const std::vector<std::string> shown = ColumnTitles(*report.HydroTable, true);
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(all[0], "1S-Inflow");
  EXPECT_EQ(all[1], "Inflow");
  EXPECT_FALSE(Has(shown, "1S-Inflow"));
  EXPECT_TRUE(Has(shown, "Inflow"));
  EXPECT_TRUE(Has(shown, "Primary"));
  EXPECT_FALSE(Has(shown, "Outflow"));  // one outflow: the total is hidden
  // The inflow area leads the notes; the pond's listing lines follow it.
  ASSERT_GE(report.ChartNotes.size(), 2u);
  EXPECT_EQ(report.ChartNotes.front(), "Inflow Area=3.000 ac");
  EXPECT_EQ(report.ChartNotes[1].rfind("Peak Elev=", 0), 0u);
  // Elevations go on the right axis between their extremes; the series itself is hidden.
  EXPECT_FALSE(report.Elev->Active);
  EXPECT_FALSE(report.HydroChart->RightAxis.Automatic);
  EXPECT_DOUBLE_EQ(report.HydroChart->RightAxis.Minimum, report.Elev->MinY());
  EXPECT_DOUBLE_EQ(report.HydroChart->RightAxis.Maximum, report.Elev->MaxY());
  // A removed upstream node takes its column with it: the tables wait for the recalculation.
  delete &Node("1S");
  EXPECT_TRUE(report.HydroTable->Columns.empty());
  report.HydroTableBox->grab();
}

TEST_F(BaseReportTest, FlowAxisReachesTheFullScaleAndAnEmptyOneReachesOne) {
  TProject& project = Open();
  TBaseReportForm& dry = Report("3P");
  const double flowFactor = project.GetUnit("Flow1").Factor();
  EXPECT_DOUBLE_EQ(dry.HydroChart->LeftAxis.Maximum, 1);
  // Flat elevations: the right axis spans one unit above them.
  THydro& stage = *Node("3P").Elevation;
  stage.SetDt(300);
  stage.SetLength(10);
  for (int i = 0; i < 10; ++i) stage.SetValue(i, 100.5);
  stage.Invalidate();
  dry.UpdateReport();
  const TChartAxis& right = dry.HydroChart->RightAxis;
  EXPECT_FALSE(right.Automatic);
  EXPECT_DOUBLE_EQ(right.Minimum, 100.5);
  EXPECT_DOUBLE_EQ(right.Maximum, 101.5);

  TBaseReportForm& basin = Report("2P");
  Node("2P").FlowScale = 10;
  basin.UpdateReport();
  EXPECT_GE(basin.HydroChart->LeftAxis.Maximum, 10.01 * flowFactor);
  Node("2P").FlowScale = 1e-3;  // below the peaks: the peaks decide
  basin.UpdateReport();
  EXPECT_GT(basin.HydroChart->LeftAxis.Maximum, 1);
}

TEST_F(BaseReportTest, ASavedSizeAppliesOnlyWhenBothSidesReach100) {
  Open();
  Settings().ReportKind(ntPond).ReportWidth = 99;
  Settings().ReportKind(ntPond).ReportHeight = 500;
  TBaseReportForm& small = Report("2P");
  EXPECT_EQ(small.size(), QSize(640, 480));
  Settings().ReportKind(ntPond).ReportWidth = 700;
  Settings().MultiWindow = true;
  TBaseReportForm& large = Report("2P");
  EXPECT_EQ(large.size(), QSize(700, 500));
}

TEST_F(BaseReportTest, TheTableToggleSwapsEachChartForItsTable) {
  Open();
  TBaseReportForm& report = Report("2P");
  QTabWidget& pages = *report.PageControl;
  ASSERT_EQ(pages.currentWidget(), report.TabHydroChart);
  EXPECT_TRUE(report.Shrink->isHidden());
  report.ShowTable->click();
  EXPECT_EQ(pages.currentWidget(), report.TabHydroTable);
  EXPECT_FALSE(pages.isTabVisible(pages.indexOf(report.TabHydroChart)));
  EXPECT_TRUE(pages.isTabVisible(pages.indexOf(report.TabDischTable)));
  EXPECT_FALSE(report.Shrink->isHidden());
  EXPECT_TRUE(report.Show2D->isHidden());
  // A click on the active tab flips the toggle back.
  report.PageControlMouseDown(pages.currentIndex());
  EXPECT_EQ(pages.currentWidget(), report.TabHydroChart);
  // Pages outside both sets keep their place, the pond's profile among them.
  EXPECT_TRUE(pages.isTabVisible(pages.indexOf(report.TabSummary)));
  EXPECT_TRUE(pages.isTabVisible(pages.indexOf(report.TabProfile)));
  pages.setCurrentWidget(report.TabSummary);
  EXPECT_FALSE(report.ShowTable->isEnabled());
  EXPECT_TRUE(report.Show2D->isHidden());
}

TEST_F(BaseReportTest, OutOfDateWindowsSayWhyAndOfferAutoCalc) {
  Open();
  TBaseReportForm& report = Report("2P");
  EXPECT_TRUE(report.StatusMessage->isHidden());
  EXPECT_TRUE(report.PrintPage->isEnabled());
  report.ShowUpdating();
  EXPECT_FALSE(report.StatusMessage->isHidden());
  EXPECT_EQ(report.StatusMessage->text().toStdString(), "   Updating calculations... ");
  EXPECT_FALSE(report.PrintPage->isEnabled());
  EXPECT_FALSE(report.ExportPage->isEnabled());
  EXPECT_TRUE(report.HydroTable->Columns.empty());
  EXPECT_EQ(report.HydroTable->RowUnits, nullptr);

  MainWindow.AutoCalcOn = false;
  report.ShowUpdating();
  EXPECT_EQ(report.StatusMessage->text().toStdString(), " Click here to restore AutoCalc ");
  report.StatusMessageClick();
  EXPECT_EQ(MainWindow.AutoCalcSwitches, std::vector<bool>{true});

  // A change of the node marks it out of date, and a recalculation brings it back.
  MainWindow.AutoCalcOn = true;
  Node("2P").Changed(false, true, true);
  EXPECT_FALSE(report.StatusMessage->isHidden());
  ASSERT_TRUE(Node("2P").EnsureCalculated());
  EXPECT_TRUE(report.StatusMessage->isHidden());
  EXPECT_FALSE(report.HydroTable->Columns.empty());
}

TEST_F(BaseReportTest, TheEventTableKeepsOneRowPerEvent) {
  TProject& project = Open();
  TBaseReportForm& report = Report("1S");
  TTableData& events = *report.EventTable;
  EXPECT_EQ(events.RowTexts, std::vector<std::string>{"10-yr"});
  EXPECT_TRUE(Has(ColumnTitles(events, true), "Rainfall"));
  EXPECT_TRUE(Has(ColumnTitles(events, true), "Depth"));
  EXPECT_FALSE(Has(ColumnTitles(events, true), "Inflow"));

  // The scan starts afresh and takes the events in their order.
  project.ClearModified();  // as saved
  report.CalcEvents->click();
  const std::vector<std::string> all{"2-yr", "10-yr", "100-yr"};
  EXPECT_EQ(events.RowTexts, all);
  EXPECT_FALSE(report.CalcEvents->isChecked());
  EXPECT_EQ(report.CalcEvents->text().toStdString(), "Update");
  EXPECT_FALSE(project.CalcEvents);
  // The user's event comes back, and a scan that changed nothing saved leaves nothing unsaved.
  EXPECT_EQ(project.CurrentEventName(), "10-yr");
  EXPECT_FALSE(project.Modified);
  // Each event's own rainfall (inches) and a larger peak for more rain.
  const THydro& rainfall = *report.EventRainfall;
  EXPECT_NEAR(rainfall.GetValue(0) * 12, 3, 1e-9);
  EXPECT_NEAR(rainfall.GetValue(2) * 12, 7.2, 1e-9);
  const THydro& peaks = *report.EventOutflows[1];
  EXPECT_LT(peaks.GetValue(0), peaks.GetValue(1));
  EXPECT_LT(peaks.GetValue(1), peaks.GetValue(2));
  project.Modified = true;  // unsaved work stays unsaved
  report.CalcEvents->click();
  EXPECT_EQ(events.RowTexts, all);
  EXPECT_TRUE(project.Modified);

  // While every event is being collected, an event selected again keeps its one row.
  project.SetCalcEvents(true);
  project.SelectEvent("10-yr", true);
  project.SelectEvent("2-yr", true);
  project.SelectEvent("10-yr", true);
  EXPECT_EQ(events.RowTexts, (std::vector<std::string>{"10-yr", "2-yr"}));
  EXPECT_EQ(report.EventOutflows[1]->Count(), 2);
  project.SetCalcEvents(false);
  // Outside a scan, a refresh shows the current event alone.
  project.SelectEvent("100-yr", true);
  EXPECT_EQ(events.RowTexts, std::vector<std::string>{"100-yr"});
}

TEST_F(BaseReportTest, WithoutAutoCalcTheScanButtonOnlyChangesState) {
  TProject& project = Open();
  TBaseReportForm& report = Report("2P");
  MainWindow.AutoCalcOn = false;
  report.CalcEvents->click();
  EXPECT_TRUE(report.CalcEvents->isChecked());
  EXPECT_FALSE(project.CalcEvents);
  EXPECT_EQ(report.EventTable->RowTexts, std::vector<std::string>{"10-yr"});
}

TEST_F(BaseReportTest, WhatGoesDuringTheEventScanEndsItSafely) {
  struct Case {
    const char* name;
    std::function<void(std::unique_ptr<TProject>&, TBaseReportForm&)> action;
    bool projectRemains;
  };
  const Case cases[] = {
      {"the window closes", [](std::unique_ptr<TProject>&, TBaseReportForm& form) { form.close(); },
       true},
      {"its node is deleted",
       [](std::unique_ptr<TProject>& open, TBaseReportForm&) { delete open->FindNode("2P"); },
       true},
      {"the project closes",
       [](std::unique_ptr<TProject>& open, TBaseReportForm&) {
         open->CloseProject(true);
         open.reset();
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open();
    TBaseReportForm& report = Report("2P");
    Report("1S");
    TReportWindow* other = Node("1S").ReportWindows.back();
    TActingPump pump;
    pump.Action = [&] { c.action(project, report); };
    PlatformServices().EventPump = &pump;
    QPointer<TBaseReportForm> watched(&report);
    report.CalcEvents->click();
    PlatformServices().EventPump = nullptr;
    ResetPlatformServices();
    PlatformServices().Help = &Help;
    // The scan stopped at the first chance (closing a project lets events run once more).
    EXPECT_LE(pump.Calls, 2);
    EXPECT_TRUE(watched.isNull());
    if (c.projectRemains) {
      EXPECT_FALSE(project->CalcEvents);
      EXPECT_FALSE(dynamic_cast<TBaseReportForm*>(other)->CalcEvents->isChecked());
      // The other window refreshes as before.
      project->Changed(false, true, true);
      ASSERT_TRUE(project->CalculateAll());
    }
    project.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(BaseReportTest, SummaryPictureTakesThePageUntilShownThenItsScreenSize) {
  TSummaryReport* report = SummaryReport();
  report->SummaryToMetafile(Folder + "before.emf");
  const TEnhancedFile before = ReadEnhancedMetafile(ReadFileToString(Folder + "before.emf"));
  // Letter paper less 0.75-inch margins: 7 by 9.5 inches in hundredths of a millimetre.
  EXPECT_EQ(before.Frame[2], 17780);
  EXPECT_EQ(before.Frame[3], 24130);
  EXPECT_EQ(before.Description, "Pluvexis|Summary||");

  report->show();
  report->PageControl->setCurrentWidget(report->TabSummary);
  report->SummaryTableBox->grab();  // sized to the page
  report->SummaryTableBox->grab();  // drawn at that size
  ASSERT_GT(report->SummarySize.X, 0);
  report->SummaryToMetafile(Folder + "after.emf");
  const TEnhancedFile after = ReadEnhancedMetafile(ReadFileToString(Folder + "after.emf"));
  EXPECT_EQ(after.Frame[2], int(std::lround(report->SummarySize.X * 2540.0 / 96)));
  EXPECT_EQ(after.Frame[3], int(std::lround(report->SummarySize.Y * 2540.0 / 96)));
  std::vector<std::string> texts;
  for (const TMetaRecord& record : after.Of(84)) texts.push_back(EnhancedText(record));
  EXPECT_TRUE(Has(texts, "Summary for Pond 2P: Basin"));

  // A help click on the inflow line opens its topic.
  int inflowBottom = -1;
  for (int i = 0; i < report->HelpMap.Count(); ++i)
    if (report->HelpMap.Entry(i).Context == 8180) inflowBottom = report->HelpMap.Entry(i).Bottom;
  ASSERT_GT(inflowBottom, 0);
  report->SummaryTableBoxClick(10, inflowBottom - 2);
  EXPECT_EQ(Help.Contexts, std::vector<int>{8180});

  report->SummaryToMetafile("CLIPBOARD.emf");
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->hasFormat("image/x-emf"));
  EXPECT_FALSE(FileExists("CLIPBOARD.emf"));
}

TEST_F(BaseReportTest, SummaryExportAsksBeforeReplacingAndRemembersFolderAndFormat) {
  TSummaryReport* report = SummaryReport();
  report->PageControl->setCurrentWidget(report->TabSummary);
  WriteFileAtomic(Folder + "Basin.wmf", "old");
  SaveDialog.Answers.push_back(TSaveDialogChoice{Folder + "Basin", 2});
  Messages.Answer(mrNo);
  report->ExportPageClick();
  ASSERT_EQ(SaveDialog.Requests.size(), 1u);
  EXPECT_EQ(SaveDialog.Requests[0].FileName, "Report Pond 2P Summary");
  EXPECT_EQ(SaveDialog.Requests[0].Title, "Export to File");
  EXPECT_EQ(ReadFileToString(Folder + "Basin.wmf"), "old");
  // The project's own folder is not remembered; the format is.
  EXPECT_EQ(Settings().ExportPath, "");
  EXPECT_EQ(Settings().SummaryFormat, ".wmf");

  SaveDialog.Answers.push_back(TSaveDialogChoice{Folder + "Basin", 2});
  Messages.Answer(mrYes);
  report->ExportPageClick();
  EXPECT_EQ(ReadWindowsMetafile(ReadFileToString(Folder + "Basin.wmf")).Box[0], 0);
}

TEST_F(BaseReportTest, ClosingTakesTheWindowOutOfItsList) {
  Open();
  TBaseReportForm& report = Report("2P");
  QPointer<TBaseReportForm> watched(&report);
  report.close();
  EXPECT_TRUE(Node("2P").ReportWindows.empty());
  EXPECT_TRUE(report.Released());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(watched.isNull());
  // Without Multi Window a second request restores the newest window instead.
  Node("2P").ShowReport();
  Node("2P").ShowReport();
  EXPECT_EQ(Node("2P").ReportWindows.size(), 1u);
}

TEST_F(BaseReportTest, EveryPageExportsPrintsAndCopiesAsItsKind) {
  Open();
  TRecordingPrinter printer;
  TPrinterScope scope(printer);
  TBaseReportForm& report = Report("2P");
  struct Case {
    const char* name;
    QWidget* page;
    const char* exportName;  // the export dialog's proposed name
    const char* job;         // the print job's title
  };
  const Case cases[] = {
      {"chart", report.TabHydroChart, "Report Pond 2P Hydrograph", "Pluvexis HydroChart"},
      {"table", report.TabHydroTable, "Report Pond 2P Hydrograph Table", "Pluvexis HydroTable"},
      {"summary", report.TabSummary, "Report Pond 2P Summary", "Pluvexis Summary"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    report.ShowTable->setChecked(c.page == report.TabHydroTable);
    report.ShowTableClick();
    report.PageControl->setCurrentWidget(c.page);
    SaveDialog.Requests.clear();
    report.ExportPageClick();  // cancelled
    ASSERT_EQ(SaveDialog.Requests.size(), 1u);
    EXPECT_EQ(SaveDialog.Requests[0].FileName, c.exportName);
    const int documents = printer.Documents;
    report.PrintPageClick();
    EXPECT_EQ(printer.Documents, documents + 1);
    EXPECT_EQ(printer.Ended, documents + 1);
    EXPECT_EQ(printer.Title, c.job);
    QGuiApplication::clipboard()->clear();
    report.CopyClipboardClick();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat("image/x-emf"));
  }
  // Out of date, nothing is printed.
  report.ShowUpdating();
  EXPECT_FALSE(report.PrintPage->isEnabled());
}

// A page the printer cannot start ends the summary's job: nothing is delivered as printed, and
// the printer's error reaches the user.
TEST_F(BaseReportTest, APrinterFailingMidSummaryAbortsTheJobAndShowsWhy) {
  Open();
  TRecordingPrinter printer;
  TPrinterScope scope(printer);
  Settings().MargT = 4.6;  // room for the header and a few lines: the summary needs more pages
  Settings().MargB = 4.6;
  printer.NewPageFails = true;
  std::vector<std::string> shown;
  const TAppExceptionHandler previous =
      SetAppExceptionHandler([&](const std::exception& error) { shown.push_back(error.what()); });
  TBaseReportForm& report = Report("2P");
  report.PageControl->setCurrentWidget(report.TabSummary);
  report.PrintPage->click();
  SetAppExceptionHandler(previous);
  EXPECT_EQ(printer.Documents, 1);
  EXPECT_EQ(printer.Aborted, 1);
  EXPECT_EQ(printer.Ended, 0);
  EXPECT_FALSE(printer.Printing());
  EXPECT_EQ(shown, std::vector<std::string>{"The printer is out of paper"});
}

TEST_F(BaseReportTest, WheelNotchesScrollFifteenPixelsAndSmallDeltasAddUp) {
  Open();
  TBaseReportForm& report = Report("2P");
  report.PageControl->setCurrentWidget(report.TabSummary);
  report.SummaryTableBox->SetBoxSize(400, 5000);
  QApplication::processEvents();
  QScrollBar* bar = report.SummaryScrollBox->verticalScrollBar();
  bar->setValue(300);
  struct Step {
    int delta;
    int value;
  };
  // Half notches of a fine wheel make a notch every second turn; down is a negative delta.
  const Step steps[] = {{-60, 300}, {-60, 315}, {-240, 345}, {120, 330}, {40, 330}, {80, 315}};
  for (const Step& step : steps) {
    report.FormMouseWheel(report.SummaryScrollBox, step.delta);
    EXPECT_EQ(bar->value(), step.value) << step.delta;
  }
}
