// The print-report dialog and its job, reached by Print > Report on a project from disk: the
// dialog's controls and rules, its state text and named settings, and jobs printed to a
// recording printer (contents, events, Cancel) and to a PDF read back as text.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <map>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ui/ModalDriver.h"
#include "platform/qt/QtCanvas.h"
#include "project/Futils.h"
#include "project/Gutils.h"
#include "project/Settings.h"
#include "project/Sutils.h"
#include "project/Uunits.h"
#include "routing/Chambers.h"
#include "routing/Pond.h"
#include "routing/Reach.h"
#include "reports/BaseReport.h"
#include "reports/Chart.h"
#include "reports/PondReport.h"
#include "reports/PrintReport.h"
#include "reports/PrintReportState.h"
#include "reports/PrintStatus.h"
#include "reports/QtPrinter.h"
#include "forms/Input1.h"
#include "forms/Input2.h"
#include "ui/reports/MainReportSupport.h"
#include "ui/reports/RecordingPrinter.h"
#include "ui/reports/ScriptedSaveDialog.h"
#include "ui/TestPictures.h"

namespace {

// Presses the status window's Cancel the first time the job lets messages through.
struct TCancellingPump : TEventPumpService {
  void ProcessMessages() override {
    ++Calls;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* status = qobject_cast<TPrintStatusForm*>(widget)) status->btnCancel->click();
  }
  int Calls = 0;
};

class PrintReportTest : public MainReportTest {
protected:
  // The recording printer comes after the main window, which looks for a system printer.
  PrintReportTest() {
    Form();
    Messages.Requests.clear();  // "No default printer selected"
    printerScope.emplace(printer);
    Settings().ResetPage = true;
  }

  // The project of the fixture opened, as yet unchanged.
  TProject& OpenReportProject() {
    TProject& project = OpenFixture({"reports/Report.pxp"});
    project.ClearModified();
    return project;
  }

  // Print > Report for every event, profiles included, and the rating charts when asked.
  void PrintEveryEventWithProfiles(bool ratingCharts = false) {
    WithDialog([&](TPrintReportForm& dialog) {
      dialog.SelectedEvents->click();
      dialog.btnAllEvents->click();
      dialog.DoProfiles->setChecked(true);
      dialog.DoDischChart->setChecked(ratingCharts || dialog.DoDischChart->isChecked());
      dialog.DoStoreChart->setChecked(ratingCharts || dialog.DoStoreChart->isChecked());
      dialog.btnOK->click();
    });
  }

  // Print > Report of the diagram and the node pages, the listings left out.
  void PrintWithoutListings() {
    WithDialog([&](TPrintReportForm& dialog) {
      for (QCheckBox* box : {dialog.DoAreaListing, dialog.DoSoilListing, dialog.DoGroundListing,
                             dialog.DoPipeListing, dialog.DoNodeListing})
        box->setChecked(false);
      dialog.btnOK->click();
    });
  }

  // Opens the dialog with Print > Report and runs the action in it.
  void WithDialog(const std::function<void(TPrintReportForm&)>& action) {
    bool ran = false;
    WhenModal<TPrintReportForm>([&](TPrintReportForm& dialog) {
      ran = true;
      action(dialog);
    });
    Form().ActionPrintReport->trigger();
    EXPECT_TRUE(ran);
  }

  // Every text printed, page by page.
  std::vector<std::string> AllTexts() const {
    std::vector<std::string> texts;
    for (int page = 0; page < printer.Pages(); ++page)
      for (const std::string& text : printer.PageTexts(page)) texts.push_back(text);
    return texts;
  }
  // The contents page's entries (headings as they are, chapters without their page number).
  std::vector<std::string> Contents() const {
    std::vector<std::string> entries;
    const std::vector<std::string> texts = printer.PageTexts(printer.Pages() - 1);
    const auto start = std::find(texts.begin(), texts.end(), "TABLE OF CONTENTS");
    if (start == texts.end()) return entries;
    for (auto text = start + 1; text != texts.end(); ++text) {
      const std::string entry = Trim(*text);
      if (!entry.empty() && entry.find_first_not_of("0123456789") != std::string::npos) entries.push_back(entry);
    }
    return entries;
  }

  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const TMessageDialogRequest& request : Messages.Requests) texts.push_back(request.Text);
    return texts;
  }

  TRecordingPrinter printer;
  std::optional<TPrinterScope> printerScope;
};

TEST(PrintReportState, OlderStateTextsUpgradeToTheCurrentLayout) {
  // A text of the current layout with Events on (11), profiles off (24), multi-event tables
  // off and contents on (32, 33) and no named set (38); the other characters all differ.
  std::string full;
  for (int i = 0; i < 39; ++i) full += char('a' + i % 26);
  full[10] = 'C';
  full[23] = 'c';
  full[31] = 'c';
  full[32] = 'C';
  full[37] = '/';
  auto without = [](std::string text, std::size_t position, std::size_t count) {
    return text.erase(position - 1, count);
  };
  const std::string old38 = without(full, 24, 1);
  const std::string old37 = without(old38, 37, 1);
  const std::string old35 = without(old37, 31, 2);
  const std::string old34 = without(old35, 11, 1);
  struct TCase {
    std::string State;
    std::string Expected;
  };
  const TCase cases[] = {{old34, full}, {old35, full}, {old37, full}, {old38, full},
                         {full, full},  {"BbB", "BbB"}, {"", ""}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.State.size());
    EXPECT_EQ(UpgradeReportOptions(c.State), c.Expected);
  }
  EXPECT_EQ(old34.size(), 34u);
}

TEST_F(PrintReportTest, OpensFromTheMainWindowWithOneSelectedNode) {
  TProject& project = OpenReportProject();
  project.SelectAll(false);
  project.FindNode("2P")->SetSelected(true);
  WithDialog([&](TPrintReportForm& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Print Report");
    EXPECT_EQ(dialog.btnOK->text(), "Print");
    EXPECT_EQ(dialog.AllNodes->text(), "&All 3 Nodes");
    EXPECT_EQ(dialog.SelectedNodes->text(), "1 Selected &Node(s)");
    EXPECT_TRUE(dialog.SelectedNodes->isChecked());
    EXPECT_EQ(dialog.EventSelect->count(), 3);
    EXPECT_FALSE(dialog.EventSelect->isEnabled());
    EXPECT_FALSE(dialog.DoMultiEvent->isEnabled());
    EXPECT_EQ(dialog.WhichType->Field->count(), 5);
    EXPECT_EQ(dialog.FirstPage->GetText(), "1");
    for (QCheckBox* box : {dialog.DoDiagram, dialog.DoNodeListing, dialog.DoAreaListing,
                           dialog.DoSoilListing})
      EXPECT_FALSE(box->isChecked()) << box->text().toStdString();
    EXPECT_EQ(dialog.GetDialogState().size(), 39u);

    dialog.AllNodes->click();
    for (QCheckBox* box : {dialog.DoDiagram, dialog.DoNodeListing, dialog.DoAreaListing,
                           dialog.DoSoilListing, dialog.DoGroundListing})
      EXPECT_TRUE(box->isChecked()) << box->text().toStdString();

    dialog.SelectedEvents->click();
    EXPECT_TRUE(dialog.EventSelect->isEnabled());
    EXPECT_TRUE(dialog.DoMultiEvent->isEnabled());
    EXPECT_TRUE(dialog.DoEventList->isChecked());

    // Multiple nodes per page: only while at most one kind of page prints and no table.
    for (QCheckBox* box : {dialog.DoWizards, dialog.DoMessages}) box->setChecked(false);
    EXPECT_FALSE(dialog.CombineNodes->isEnabled());  // summaries and hydrograph plots
    dialog.DoHydroChart->setChecked(false);
    EXPECT_TRUE(dialog.CombineNodes->isEnabled());
    EXPECT_TRUE(dialog.CombineNodes->isChecked());
    dialog.DoSummary->setChecked(false);
    EXPECT_FALSE(dialog.DoNotes->isEnabled());

    const QImage picture = KeepPicture(dialog, "PrintReport.png");
    EXPECT_GT(Dark(picture), 1000);
  });
}

TEST_F(PrintReportTest, StateTextsApplyAsFarAsTheyFit) {
  OpenReportProject();
  WithDialog([&](TPrintReportForm& dialog) {
    const std::string initial = dialog.GetDialogState();
    // Diagram off, then a radio letter where the "Project Notes" box stands: the walk stops.
    std::string state = initial;
    state[7] = 'c';
    state[8] = 'B';
    state[11] = initial[11] == 'C' ? 'c' : 'C';
    dialog.SetDialogState(state);
    EXPECT_FALSE(dialog.DoDiagram->isChecked());
    EXPECT_EQ(dialog.GetDialogState().substr(9), initial.substr(9));

    // Longer than the layout: read as far as it fits. A node type beyond the list is passed over.
    std::string longer = initial + "CCCCCC";
    longer[4] = '7';
    longer[12] = 'c';  // soil listing off
    dialog.SetDialogState(longer);
    EXPECT_EQ(dialog.WhichType->GetIndex(), 0);
    EXPECT_FALSE(dialog.DoSoilListing->isChecked());
    longer[4] = '3';
    dialog.SetDialogState(longer);
    EXPECT_EQ(dialog.WhichType->GetText(), "Pond");
  });
}

TEST_F(PrintReportTest, NamedSettingsAndKeptSettings) {
  OpenReportProject();
  Settings().ReportSettings.clear();
  // A state kept by an earlier layout (34 characters) is upgraded and applied on opening.
  Settings().ReportOptions = "BbBb0BbcccCCCCcCCCCcCCcCCCcccccCCC";
  WithDialog([&](TPrintReportForm& dialog) {
    EXPECT_EQ(Settings().ReportOptions.size(), 39u);
    EXPECT_FALSE(dialog.DoDiagram->isChecked());
    EXPECT_FALSE(dialog.DoProfiles->isChecked());

    dialog.btnSaveSetClick();  // no name
    dialog.SettingName->Field->setEditText("Mine");
    dialog.btnSaveSetClick();
    ASSERT_EQ(Settings().ReportSettings.size(), 1u);
    EXPECT_EQ(Settings().ReportSettings[0].State, dialog.GetDialogState());
    dialog.DoDiagram->setChecked(true);
    dialog.SettingName->Field->setEditText(" MINE ");
    dialog.btnLoadSetClick();
    EXPECT_FALSE(dialog.DoDiagram->isChecked());
    EXPECT_EQ(dialog.SettingName->GetText(), "Mine");
    dialog.SettingName->Field->setEditText("Other");
    dialog.btnDeleteSetClick();
    dialog.btnLoadSetClick();
    EXPECT_EQ(Settings().ReportSettings.size(), 1u);
    dialog.SettingName->Field->setEditText("mine");
    dialog.btnDeleteSetClick();
    EXPECT_TRUE(Settings().ReportSettings.empty());
    dialog.KeepSettings->setChecked(true);
    dialog.ExtraHead1->setText("Draft");
  });
  EXPECT_EQ(MessageTexts(),
            (std::vector<std::string>{"Name cannot be blank!\r\rEnter a name for the settings.",
                                      "Set does not exist!\r\rSelect the set you wish to delete.",
                                      "Set does not exist!\r\rSelect the set you wish to load."}));
  EXPECT_EQ(Settings().ReportOptions.size(), 39u);
  EXPECT_EQ(Settings().ReportOptions.back(), 'C');
  EXPECT_EQ(Settings().ExtraPageHead, "Draft");
}

TEST_F(PrintReportTest, CurrentEventJobWithContents) {
  TProject& project = OpenReportProject();
  project.Notes = {"Outlet agreed with the county", ">Fee not yet paid"};
  project.SelectAll(false);
  WithDialog([&](TPrintReportForm& dialog) {
    EXPECT_TRUE(dialog.DoProjNotes->isChecked());
    dialog.DoTOC->setChecked(true);
    dialog.btnOK->click();
    EXPECT_TRUE(dialog.btnOK->isEnabled());
    EXPECT_EQ(dialog.FirstPage->GetText(), "1");
  });
  EXPECT_EQ(printer.Documents, 1);
  EXPECT_EQ(printer.Ended, 1);
  EXPECT_EQ(printer.Title, "Pluvexis Report");
  // The overview report's listings print as chapters of the job, each with its contents entry.
  EXPECT_EQ(Contents(), (std::vector<std::string>{"Project Reports", "Routing Diagram",
                                                  "Project Notes", "Area Listing (all nodes)",
                                                  "Soil Listing (all nodes)",
                                                  "Ground Covers (all nodes)", "Current Event",
                                                  "Node Listing", "Subcat 1S: Parking lot",
                                                  "Pond 2P: Basin", "Pond 3P: Dry basin"}));
  std::string printed;
  for (const std::string& text : AllTexts()) printed += text;  // wrapped words keep their blank
  EXPECT_NE(printed.find("Routing Diagram for Report"), std::string::npos);
  EXPECT_NE(printed.find("Outlet agreed with the county"), std::string::npos);
  EXPECT_EQ(printed.find("Fee not yet paid"), std::string::npos);  // no private notes asked
  EXPECT_TRUE(MessageTexts().empty());
  // Hidden report windows are gone; the next job starts at page 1 again (ResetPage).
  for (const TNode* node : project.Nodes) EXPECT_TRUE(node->ReportWindows.empty());
  EXPECT_FALSE(project.Modified);
}

TEST_F(PrintReportTest, SelectedEventsPrintInTurnAndTheCurrentEventComesBack) {
  TProject& project = OpenReportProject();
  ASSERT_EQ(project.CurrentEventName(), "10-yr");
  Settings().ResetPage = false;
  Settings().NextPageNumber = 4;
  WithDialog([&](TPrintReportForm& dialog) {
    EXPECT_EQ(dialog.FirstPage->GetText(), "4");
    for (QCheckBox* box : {dialog.DoDiagram, dialog.DoAreaListing, dialog.DoSoilListing,
                           dialog.DoGroundListing, dialog.DoPipeListing, dialog.DoNodeListing})
      box->setChecked(false);
    dialog.SelectedEvents->click();
    dialog.DoEventList->setChecked(false);
    dialog.EventSelect->item(1)->setCheckState(Qt::Unchecked);  // 10-yr
    dialog.DoTOC->setChecked(true);
    dialog.DoMultiEvent->setChecked(true);
    dialog.btnOK->click();
    EXPECT_NE(dialog.FirstPage->GetText(), "4");  // the next job goes on from here
  });
  EXPECT_EQ(printer.Ended, 1);
  EXPECT_EQ(Contents(), (std::vector<std::string>{"2-yr Event", "Subcat 1S: Parking lot",
                                                  "Pond 2P: Basin", "Pond 3P: Dry basin",
                                                  "100-yr Event", "Subcat 1S: Parking lot",
                                                  "Pond 2P: Basin", "Pond 3P: Dry basin",
                                                  "Multi-Event Tables", "Subcat 1S: Parking lot",
                                                  "Pond 2P: Basin", "Pond 3P: Dry basin"}));
  // Each node's events table holds a row for each printed event.
  const std::vector<std::string> texts = AllTexts();
  EXPECT_GE(std::count(texts.begin(), texts.end(), "100-yr"), 3);
  EXPECT_FALSE(project.CalcEvents);  // the all-events calculation is off again
  EXPECT_GE(Settings().NextPageNumber, 4 + 6);  // a page or more for each node
  EXPECT_EQ(project.CurrentEventName(), "10-yr");
  EXPECT_FALSE(project.Modified);
  EXPECT_TRUE(Messages.Requests.empty()) << Messages.Texts();
}

TEST_F(PrintReportTest, CancelPrintsNothingAndKeepsThePageCounter) {
  TProject& project = OpenReportProject();
  Settings().ResetPage = false;
  Settings().NextPageNumber = 9;
  TCancellingPump pump;
  TEventPumpService* const previousPump = PlatformServices().EventPump;
  PlatformServices().EventPump = &pump;
  WithDialog([&](TPrintReportForm& dialog) {
    dialog.DoDiagram->setChecked(false);
    dialog.DoNodeListing->setChecked(false);
    for (QCheckBox* box : {dialog.DoAreaListing, dialog.DoSoilListing, dialog.DoGroundListing,
                           dialog.DoPipeListing})
      box->setChecked(false);
    dialog.SelectedEvents->click();
    dialog.DoEventList->setChecked(false);
    dialog.btnOK->click();
    EXPECT_EQ(dialog.FirstPage->GetText(), "9");
    EXPECT_EQ(dialog.StatusForm, nullptr);
  });
  PlatformServices().EventPump = previousPump;
  EXPECT_GE(pump.Calls, 1);
  EXPECT_EQ(printer.Documents, 1);
  EXPECT_EQ(printer.Aborted, 1);
  EXPECT_EQ(printer.Ended, 0);
  EXPECT_EQ(Settings().NextPageNumber, 9);
  EXPECT_EQ(project.CurrentEventName(), "10-yr");
  EXPECT_FALSE(project.Modified);
  for (const TNode* node : project.Nodes) EXPECT_TRUE(node->ReportWindows.empty());
}

TEST_F(PrintReportTest, NoQualifyingNodeOrACancelledSetupPrintsNothing) {
  OpenReportProject();
  WithDialog([&](TPrintReportForm& dialog) {
    dialog.WhichType->SetText("Link");
    dialog.btnOK->click();
    dialog.WhichType->SetText("Pond");
    printer.SetupCancels = true;
    dialog.btnOK->click();
    EXPECT_TRUE(dialog.btnOK->isEnabled());
  });
  EXPECT_EQ(printer.Documents, 0);
  EXPECT_EQ(MessageTexts(),
            std::vector<std::string>{
                "No nodes selected for printing.\r\rPlease check the \"Include\" settings."});
}


// With no printer on the system, Print > Report asks for a PDF file in the project's folder, as
// the exports do, and writes it as they write their files: a new file takes the permissions the
// umask allows, those of a CSV export beside it.
TEST_F(PrintReportTest, APdfIsAskedForInTheProjectsFolderAndWrittenAsTheExportsAre) {
  if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "a printer is installed";
  TProject& project = OpenReportProject();
  ScriptedSaveDialog saveDialog;
  SetSaveDialogHook(&saveDialog);
  TQtPrinter systemPrinter;  // as the program installs it
  SetPrinter(&systemPrinter);
  const mode_t umaskBefore = umask(022);
  saveDialog.Answers.push_back(TSaveDialogChoice{Folder + "Report", 1});
  PrintWithoutListings();
  SetPrinter(&printer);
  TBaseReportForm& report = OpenReport<TBaseReportForm>(project, "2P");
  report.ShowTable->setChecked(true);
  report.ShowTableClick();
  report.PageControl->setCurrentWidget(report.TabHydroTable);
  saveDialog.Answers.push_back(TSaveDialogChoice{Folder + "Basin", 3});  // Comma Separated Values
  report.ExportPageClick();
  umask(umaskBefore);
  SetSaveDialogHook(nullptr);

  ASSERT_EQ(saveDialog.Requests.size(), 2u) << Messages.Texts();
  EXPECT_EQ(saveDialog.Requests[0].Title, "Print to PDF File");
  EXPECT_EQ(saveDialog.Requests[0].InitialFolder, project.Path);
  EXPECT_EQ(saveDialog.Requests[0].FileName, project.Name + ".pdf") << "the project's name proposed";
  EXPECT_EQ(saveDialog.Requests[1].InitialFolder, project.Path);
  struct stat pdf {}, csv {};
  ASSERT_EQ(stat((Folder + "Report.pdf").c_str(), &pdf), 0) << Messages.Texts();
  ASSERT_EQ(stat((Folder + "Basin.csv").c_str(), &csv), 0) << Messages.Texts();
  EXPECT_EQ(pdf.st_mode & 07777, 0644u);
  EXPECT_EQ(pdf.st_mode & 07777, csv.st_mode & 07777);
  // The pages went there through a temporary that is gone.
  EXPECT_EQ(QDir(QString::fromStdString(Folder)).entryList({"Report.pdf.*"}, QDir::Files), QStringList{});
}

// A word of a PDF page as pdftotext places it, in points from the page's top left corner.
struct TPdfWord {
  double Left, Top, Right, Bottom;
  QString Text;
};

// A page of a PDF: its size in points and its words.
struct TPdfPage {
  double Width = 0, Height = 0;
  std::vector<TPdfWord> Words;
};

// Waits for a reading tool run on a PDF to end, however loaded the machine: a bound of time
// would fail a true PDF read slowly; the test run's own limit stops a hang.
bool ToolEnds(QProcess& tool) { return tool.waitForFinished(-1) && tool.exitCode() == 0; }

// The words of every page of a PDF, page by page.
std::vector<TPdfPage> PdfWords(const std::string& pdf) {
  QProcess boxes;
  boxes.start("pdftotext", {"-bbox", QString::fromStdString(pdf), "-"});
  EXPECT_TRUE(ToolEnds(boxes));
  const QString html = QString::fromUtf8(boxes.readAllStandardOutput());
  const QRegularExpression sizePattern(R"re(^width="([\d.]+)" height="([\d.]+)")re");
  const QRegularExpression wordPattern(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  std::vector<TPdfPage> pages;
  for (const QString& page : html.split("<page ", Qt::SkipEmptyParts).mid(1)) {
    TPdfPage& printed = pages.emplace_back();
    const QRegularExpressionMatch size = sizePattern.match(page);
    EXPECT_TRUE(size.hasMatch());
    printed.Width = size.captured(1).toDouble();
    printed.Height = size.captured(2).toDouble();
    std::vector<TPdfWord>& words = printed.Words;
    for (const QRegularExpressionMatch& match : wordPattern.globalMatch(page)) {
      QString text = match.captured(5);
      text.replace("&apos;", "'").replace("&quot;", "\"").replace("&lt;", "<").replace("&gt;", ">").replace("&amp;", "&");
      words.push_back({match.captured(1).toDouble(), match.captured(2).toDouble(), match.captured(3).toDouble(),
                       match.captured(4).toDouble(), text});
    }
  }
  return pages;
}

bool Overlap(const TRect& a, const TRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// The example's node pages for every event, profiles included: each node is named once above
// its pictures (on its summary's page or the next); the flow path lies inside its frame, under that name; the pond's outlet
// diagram stands two fifths of its width high and none of its texts stands on another.
TEST_F(PrintReportTest, TheExamplesProfilesPrintFramedUnderTheNodesName) {
  OpenExample();
  PrintEveryEventWithProfiles();
  ASSERT_EQ(printer.Ended, 1) << Messages.Texts();
  const std::string prefix = "Summary for ";
  int nodePages = 0, flowPaths = 0, outletDiagrams = 0;
  for (int page = 0; page < printer.Pages(); ++page) {
    const std::vector<TCanvasRecord> texts = printer.PageRecords(page, "TextOut");
    const auto summary = std::find_if(texts.begin(), texts.end(), [&](const TCanvasRecord& text) {
      return text.Text.rfind(prefix, 0) == 0;
    });
    if (summary == texts.end()) continue;
    ++nodePages;
    const std::string label = summary->Text.substr(prefix.size());
    SCOPED_TRACE(label + ", page " + std::to_string(page + 1));
    // The pictures follow the summary on its page or, where it fills the page, on the next.
    int picturesPage = page;
    std::vector<TCanvasRecord> headings;
    for (; picturesPage < std::min(page + 2, printer.Pages()) && headings.empty(); ++picturesPage) {
      const std::vector<TCanvasRecord> onPage = printer.PageRecords(picturesPage, "TextOut");
      std::copy_if(onPage.begin(), onPage.end(), std::back_inserter(headings),
                   [&](const TCanvasRecord& text) { return text.Text == label; });
    }
    --picturesPage;
    EXPECT_EQ(headings.size(), 1u) << "the node's name once above its pictures";
    const std::vector<TCanvasRecord> frames = printer.PageRecords(picturesPage, "Rectangle");
    const auto frameOf = [&](TColor fill) -> std::optional<TRect> {
      for (const TCanvasRecord& frame : frames)
        if (frame.Brush.Color == fill && frame.Brush.Style == bsSolid)
          return TRect{frame.Args[0], frame.Args[1], frame.Args[2], frame.Args[3]};
      return std::nullopt;
    };
    if (label == "Subcatchment 2S: Roofs and lawns") {
      ++flowPaths;
      const std::optional<TRect> frame = frameOf(0xC0FFC0);
      ASSERT_TRUE(frame) << "the flow path is framed";
      ASSERT_FALSE(headings.empty());
      EXPECT_LE(headings.front().TextBox().Bottom, frame->Top) << "its name stands above it";
      int pathLines = 0;
      for (const TCanvasRecord& line : printer.PageRecords(picturesPage, "Line")) {
        if (line.Pen.Color != clBlue) continue;
        ++pathLines;
        for (const int x : {line.Args[0], line.Args[2]}) EXPECT_TRUE(x > frame->Left && x < frame->Right);
        for (const int y : {line.Args[1], line.Args[3]}) EXPECT_TRUE(y > frame->Top && y < frame->Bottom);
      }
      EXPECT_EQ(pathLines, 2) << "sheet flow, then shallow concentrated flow";
    }
    if (label == "Pond 4P: Detention pond") {
      ++outletDiagrams;
      const std::optional<TRect> frame = frameOf(0xFFF0D0);
      ASSERT_TRUE(frame);
      EXPECT_GE(frame->Height() * 5, frame->Width() * 2 - 5) << "6 ft of stage is no longer an inch";
      std::vector<TRect> inside;
      for (const TCanvasRecord& text : printer.PageRecords(picturesPage, "TextOut"))
        if (text.Args[1] >= frame->Top && text.Args[1] < frame->Bottom) inside.push_back(text.TextBox());
      EXPECT_GE(inside.size(), 4u) << "the levels and the devices' marks";
      for (std::size_t i = 0; i < inside.size(); ++i)
        for (std::size_t j = i + 1; j < inside.size(); ++j) EXPECT_FALSE(Overlap(inside[i], inside[j])) << i << " " << j;
    }
  }
  EXPECT_EQ(nodePages, 18) << "six nodes for each of three events";
  EXPECT_EQ(flowPaths, 3);
  EXPECT_EQ(outletDiagrams, 3);
}

// Every reach's printed profile stands between an elevation axis that names its inverts, its peak
// and its top and a distance axis from 0 to its length; the vault's two outlets at one invert are
// both named, neither on the other, each on the line of its number, on paper and on screen, and
// no text of a pond's diagram stands on another.
TEST_F(PrintReportTest, ProfilesNameTheirLevelsOnAxesAndNoOutletNameOnAnother) {
  TProject& project = OpenFixture({"reports/EveryPage.pxp"});
  WithDialog([&](TPrintReportForm& dialog) {
    for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
      if (box != dialog.KeepSettings) box->setChecked(false);
    dialog.DoProfiles->setChecked(true);
    dialog.btnOK->click();
  });
  ASSERT_EQ(printer.Ended, 1) << Messages.Texts();
  // The texts inside each frame of the fill, frame by frame in the order printed.
  const auto framed = [&](TColor fill) {
    std::vector<std::vector<TCanvasRecord>> frames;
    for (int page = 0; page < printer.Pages(); ++page) {
      const std::vector<TCanvasRecord> texts = printer.PageRecords(page, "TextOut");
      for (const TCanvasRecord& frame : printer.PageRecords(page, "Rectangle")) {
        if (frame.Brush.Color != fill || frame.Brush.Style != bsSolid) continue;
        const TRect box{frame.Args[0], frame.Args[1], frame.Args[2], frame.Args[3]};
        std::vector<TCanvasRecord>& inside = frames.emplace_back();
        for (const TCanvasRecord& text : texts)
          if (Overlap(text.TextBox(), box)) inside.push_back(text);
      }
    }
    return frames;
  };
  const auto starting = [](const std::vector<TCanvasRecord>& texts, const std::string& start) {
    return std::count_if(texts.begin(), texts.end(), [&](const TCanvasRecord& text) { return text.Text.rfind(start, 0) == 0; });
  };

  const std::vector<std::vector<TCanvasRecord>> reaches = framed(0xC0E0FF);
  const std::vector<std::string> numbers = {"2R", "3R", "4R", "5R", "6R", "7R"};  // one of each geometry
  ASSERT_EQ(reaches.size(), numbers.size());
  const TUnit& distance = project.GetUnit("ReachLen");
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    SCOPED_TRACE(numbers[i]);
    const auto& reach = static_cast<const TReach&>(*project.FindNode(numbers[i]));
    for (const char* level : {"Inlet ", "Outlet ", "Peak ", "Top "}) EXPECT_EQ(starting(reaches[i], level), 1) << level;
    for (const std::string& along : {distance.FormatValue(0, true), distance.FormatValue(reach.Length, true)})
      EXPECT_EQ(starting(reaches[i], along), 1) << along;
  }

  // The vault and the chamber field, in the order of their numbers.
  const std::vector<std::vector<TCanvasRecord>> ponds = framed(0xFFF0D0);
  ASSERT_EQ(ponds.size(), 2u);
  ASSERT_EQ(starting(ponds[0], "Culvert to the outfall"), 1);
  TRecordingCanvas screen(900, 500, 96);
  TPondReportForm& report = OpenReport<TPondReportForm>(project, "8P");
  report.PageControl->setCurrentWidget(report.TabProfile);
  QApplication::processEvents();
  report.ProfileSize = {report.ProfilePaintBox->width(), report.ProfilePaintBox->height()};
  report.DrawProfile(TReportDestination::Picture(screen));
  struct TDrawing {
    const char* Name;
    std::vector<TCanvasRecord> Texts;
    bool Vault;
  };
  const TDrawing drawings[] = {{"the vault on paper", ponds[0], true},
                               {"the vault on screen", screen.RecordsOf("TextOut"), true},
                               {"the chamber field on paper", ponds[1], false}};
  for (const TDrawing& drawing : drawings) {
    SCOPED_TRACE(drawing.Name);
    // A plain reference rather than a structured binding: clang 14 lets no lambda capture one.
    const std::vector<TCanvasRecord>& texts = drawing.Texts;
    if (drawing.Vault) {
      for (const char* outlet : {"Low-flow orifice", "Culvert to the outfall"}) EXPECT_EQ(starting(texts, outlet), 1) << outlet;
      // Each outlet's name on the line of its number among the levels.
      const auto top = [&](const std::string& start) {
        for (const TCanvasRecord& text : texts)
          if (text.Text.rfind(start, 0) == 0) return text.Args[1];
        return -1;
      };
      EXPECT_EQ(top("Low-flow orifice"), top("#1 ")) << "the orifice's name and number";
      EXPECT_EQ(top("Culvert to the outfall"), top("#2 ")) << "the culvert's name and number";
    }
    for (std::size_t i = 0; i < texts.size(); ++i)
      for (std::size_t j = i + 1; j < texts.size(); ++j)
        EXPECT_FALSE(Overlap(texts[i].TextBox(), texts[j].TextBox())) << texts[i].Text << " on " << texts[j].Text;
  }
  KeepPicture(*report.ProfilePaintBox, "pond-profile.png");
}

// The same job on Qt's PDF printer, read back with pdftotext, its first page kept as a picture.
TEST_F(PrintReportTest, APdfOfTheJobReadsBackPageByPage) {
  OpenReportProject();
  const std::string pdf = Folder + "Report.pdf";
  TQtPrinter pdfPrinter(pdf);
  SetPrinter(&pdfPrinter);
  PrintWithoutListings();
  SetPrinter(&printer);
  ASSERT_TRUE(FileExists(pdf)) << Messages.Texts();
  QProcess text;
  text.start("pdftotext", {"-layout", QString::fromStdString(pdf), "-"});
  ASSERT_TRUE(ToolEnds(text));
  const QStringList pages = QString::fromUtf8(text.readAllStandardOutput()).split('\f');
  ASSERT_GE(pages.size(), 4);
  EXPECT_TRUE(pages[0].contains("Routing Diagram for Report")) << pages[0].toStdString();
  EXPECT_TRUE(pages[1].contains("Parking lot")) << pages[1].toStdString();
  EXPECT_TRUE(pages[2].contains("Basin")) << pages[2].toStdString();

  QProcess render;
  render.start("pdftoppm", {"-png", "-r", "50", "-f", "1", "-l", "2",
                            QString::fromStdString(pdf), QString::fromStdString(Folder + "page")});
  ASSERT_TRUE(ToolEnds(render));
  for (const char* page : {"page-1.png", "page-2.png"})
    KeepPicture(QImage(QString::fromStdString(Folder + page)), page);
  EXPECT_TRUE(FileExists(Folder + "page-1.png"));
}

// The same on Qt's PDF printer in its real fonts, read back word by word with their boxes: no
// word on any page stands on another (levels over a title, an axis title over its labels), and
// each node page names its node once above its pictures.
TEST_F(PrintReportTest, APdfOfTheExampleHasNoWordOnAnother) {
  OpenExample();
  const std::string pdf = Folder + "Example.pdf";
  TQtPrinter pdfPrinter(pdf);
  SetPrinter(&pdfPrinter);
  PrintEveryEventWithProfiles();
  SetPrinter(&printer);
  ASSERT_TRUE(FileExists(pdf)) << Messages.Texts();
  const std::vector<TPdfPage> pages = PdfWords(pdf);
  ASSERT_GE(pages.size(), 27u);
  int nodePages = 0;
  for (std::size_t page = 0; page < pages.size(); ++page) {
    SCOPED_TRACE("page " + std::to_string(page + 1));
    const std::vector<TPdfWord>& words = pages[page].Words;
    // Boxes may touch: half a point of overlap either way is the font's own slack.
    for (std::size_t i = 0; i < words.size(); ++i)
      for (std::size_t j = i + 1; j < words.size(); ++j) {
        const TPdfWord& a = words[i];
        const TPdfWord& b = words[j];
        const double across = std::min(a.Right, b.Right) - std::max(a.Left, b.Left);
        const double down = std::min(a.Bottom, b.Bottom) - std::max(a.Top, b.Top);
        EXPECT_FALSE(across > 0.5 && down > 0.5) << a.Text.toStdString() << " on " << b.Text.toStdString();
      }
    // The words of one line, by their top, joined: the node's name stands alone on its line.
    std::map<long, QString> lines;
    for (const TPdfWord& word : words) {
      QString& line = lines[std::lround(word.Top)];
      line += (line.isEmpty() ? "" : " ") + word.Text;
    }
    QString label;
    for (const auto& [top, line] : lines)
      if (line.startsWith("Summary for ")) label = line.mid(12);
    if (label.isEmpty()) continue;
    ++nodePages;
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const auto& line) { return line.second == label; }), 1)
        << label.toStdString();
  }
  EXPECT_EQ(nodePages, 18);
}

// A pond filled to just under its top, as a user sees its profile on screen and prints it: the
// levels read down in the order of their elevations (the peak's under the top's, neither under
// the title), none is left out, no text stands on another, and every text inside the frame stands
// clear of its line. The screen and the printed page are kept as pictures.
TEST_F(PrintReportTest, ANearlyFullPondsLevelsReadInOrderOnScreenAndOnPaper) {
  TProject& project = OpenReportProject();
  auto& pond = static_cast<TPond&>(*project.FindNode("2P"));
  ASSERT_TRUE(pond.EnsureCalculated()) << Messages.Texts();
  const double peak = pond.PeakElevation();
  ASSERT_GT(peak, 101);
  // The basin's prism cut off 0.21 ft above that peak and its flood level taken away: the water
  // rises as before, and the prism's top is the diagram's.
  static_cast<TChamberPrism&>(*pond.GetStorage(0)).Height = peak - 100 + 0.21;
  pond.SetFloodElev(0);
  pond.Changed(false, true, true);
  ASSERT_TRUE(pond.EnsureCalculated()) << Messages.Texts();
  ASSERT_NEAR(pond.PeakElevation(), peak, 0.005);
  const TUnit& elevation = project.GetUnit("Elev");
  const std::vector<std::string> levels = {"Top " + elevation.FormatValue(peak + 0.21, true),
                                           "Peak " + elevation.FormatValue(peak, true), "Bottom 100.00'",
                                           "#1 100.00'"};

  TPondReportForm& report = OpenReport<TPondReportForm>(project, "2P");
  report.PageControl->setCurrentWidget(report.TabProfile);
  QApplication::processEvents();
  report.ProfileSize = {report.ProfilePaintBox->width(), report.ProfilePaintBox->height()};
  TRecordingCanvas screen(report.ProfileSize.X, report.ProfileSize.Y, 96);
  report.DrawProfile(TReportDestination::Picture(screen));
  KeepPicture(*report.ProfilePaintBox, "nearly-full-pond-profile.png");
  report.PrintPageClick();
  ASSERT_EQ(printer.Documents, 1) << Messages.Texts();

  struct TDrawing {
    const char* Name;
    std::vector<TCanvasRecord> Frames, Texts;
  };
  const TDrawing drawings[] = {
      {"on screen", screen.RecordsOf("Rectangle"), screen.RecordsOf("TextOut")},
      {"on paper", printer.PageRecords(printer.Pages() - 1, "Rectangle"),
       printer.PageRecords(printer.Pages() - 1, "TextOut")}};
  for (const TDrawing& drawing : drawings) {
    SCOPED_TRACE(drawing.Name);
    const auto frame = std::find_if(drawing.Frames.begin(), drawing.Frames.end(), [](const TCanvasRecord& record) {
      return record.Brush.Color == TColor(0xFFF0D0) && record.Brush.Style == bsSolid;
    });
    ASSERT_NE(frame, drawing.Frames.end());
    const TRect outline{frame->Args[0], frame->Args[1], frame->Args[2], frame->Args[3]};
    // The frame's line is two pens wide on the outline: its inside, then the gap labels keep.
    const int pen = frame->Pen.Width / 2;
    const TRect room = LabelRoom(InflateRectBy(outline, -frame->Pen.Width), pen);
    std::vector<TCanvasRecord> inside;
    for (const TCanvasRecord& text : drawing.Texts)
      if (Overlap(text.TextBox(), outline)) inside.push_back(text);
    const auto box = [&](const std::string& text) -> std::optional<TRect> {
      for (const TCanvasRecord& record : inside)
        if (record.Text == text) return record.TextBox();
      return std::nullopt;
    };
    std::vector<TRect> rows;
    for (const std::string& level : levels) {
      const std::optional<TRect> at = box(level);
      ASSERT_TRUE(at) << level << " is written";
      rows.push_back(*at);
    }
    for (std::size_t i = 0; i + 1 < rows.size(); ++i)
      EXPECT_LE(rows[i].Bottom, rows[i + 1].Top) << levels[i] << " above " << levels[i + 1];
    for (std::size_t i = 0; i < inside.size(); ++i) {
      const TRect at = inside[i].TextBox();
      EXPECT_TRUE(at.Left >= room.Left && at.Right <= room.Right && at.Top >= room.Top && at.Bottom <= room.Bottom)
          << inside[i].Text << " clear of the frame";
      for (std::size_t j = i + 1; j < inside.size(); ++j)
        EXPECT_FALSE(Overlap(at, inside[j].TextBox())) << inside[i].Text << " on " << inside[j].Text;
    }
  }
  EXPECT_TRUE(std::any_of(drawings[0].Texts.begin(), drawings[0].Texts.end(),
                          [&](const TCanvasRecord& text) { return text.Text == pond.GetLabelWithName(); }))
      << "the title on screen";

  // The printed page as a picture, from a PDF of it.
  const std::string pdf = Folder + "NearlyFull.pdf";
  TQtPrinter pdfPrinter(pdf);
  SetPrinter(&pdfPrinter);
  report.PrintPageClick();
  SetPrinter(&printer);
  ASSERT_TRUE(FileExists(pdf)) << Messages.Texts();
  QProcess render;
  render.start("pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "1", QString::fromStdString(pdf),
                            QString::fromStdString(Folder + "nearly-full")});
  ASSERT_TRUE(ToolEnds(render));
  KeepPicture(QImage(QString::fromStdString(Folder + "nearly-full-1.png")), "nearly-full-pond-printed.png");
}

// Long names, descriptions and notes on every kind of printed page: a project of one node of each
// kind, one reach of each geometry, a vault of several outlets and a chamber field the wizard
// built, with land uses and their loads, printed whole (the diagram, the notes public and private,
// every listing, each node's summary with its notes and messages, profile, wizard report, plots in
// 3D and tables, the multi-event tables, the contents), with and without Shrink Tables. Every word of every page stands within the page's margins, as a reader
// holds the paper: wrapped, set smaller or broken, never past them.
TEST_F(PrintReportTest, EveryPrintedWordStandsWithinTheMargins) {
  OpenFixture({"reports/EveryPage.pxp"});
  const TProgramSettings& settings = Settings();
  for (const bool shrink : {true, false}) {
    SCOPED_TRACE(shrink ? "Shrink Tables" : "whole tables");
    const std::string pdf = Folder + (shrink ? "Shrunk.pdf" : "Whole.pdf");
    TQtPrinter pdfPrinter(pdf);
    SetPrinter(&pdfPrinter);
    WithDialog([&](TPrintReportForm& dialog) {
      // The node pages of the current event; the events' listing and tables of them all.
      dialog.SelectedEvents->click();
      dialog.EventSelect->item(1)->setCheckState(Qt::Unchecked);
      for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
        if (box != dialog.KeepSettings && box->isEnabled()) box->setChecked(true);
      dialog.Shrink->setChecked(shrink);
      dialog.btnOK->click();
    });
    SetPrinter(&printer);
    ASSERT_TRUE(FileExists(pdf)) << Messages.Texts();
    const std::vector<TPdfPage> pages = PdfWords(pdf);
    ASSERT_GE(pages.size(), 20u);
    for (std::size_t number = 0; number < pages.size(); ++number) {
      const TPdfPage& page = pages[number];
      SCOPED_TRACE("page " + std::to_string(number + 1));
      // The margins turn with the paper: a landscape page has the left margin along its top.
      const bool landscape = page.Width > page.Height;
      const double points = 72;
      const double left = (landscape ? settings.MargB : settings.MargL) * points;
      const double right = page.Width - (landscape ? settings.MargT : settings.MargR) * points;
      const double top = (landscape ? settings.MargL : settings.MargT) * points;
      const double bottom = page.Height - (landscape ? settings.MargR : settings.MargB) * points;
      // Half a point either way is the font's own slack round its glyphs. Nor is a word kept on
      // the page by being set too small to read: 7 points high where the body text stands 11.
      for (const TPdfWord& word : page.Words) {
        EXPECT_TRUE(word.Left >= left - 0.5 && word.Right <= right + 0.5 && word.Top >= top - 0.5 &&
                    word.Bottom <= bottom + 0.5)
            << "past the margins: \"" << word.Text.toStdString() << "\" at " << word.Left << ", " << word.Top
            << " to " << word.Right << ", " << word.Bottom;
        EXPECT_GE(word.Bottom - word.Top, 7) << "too small to read: \"" << word.Text.toStdString() << "\"";
      }
    }
  }
}

// Relative luminance of a pixel, 0 (black) to 1 (white).
double PixelLuminance(QRgb pixel) {
  const auto linear = [](int value) {
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(qRed(pixel)) + 0.7152 * linear(qGreen(pixel)) + 0.0722 * linear(qBlue(pixel));
}

// A printed page as a picture, and the words on it in the picture's pixels.
struct TPrintedPage {
  QImage Image;
  std::vector<TPdfWord> Words;

  static constexpr int Dpi = 150;
  static QRect Box(const TPdfWord& word) {
    const double k = Dpi / 72.0;
    return QRect(QPoint(int(word.Left * k), int(word.Top * k)), QPoint(int(word.Right * k), int(word.Bottom * k)));
  }
  // The rectangle of the pixels of this colour from row fromY down: a profile's frame by its fill.
  QRect Region(QRgb fill, int fromY = 0) const {
    const QImage rgb = Image.convertToFormat(QImage::Format_RGB32);
    int left = rgb.width(), top = rgb.height(), right = -1, bottom = -1;
    for (int y = std::max(0, fromY); y < rgb.height(); ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
      for (int x = 0; x < rgb.width(); ++x)
        if ((row[x] & 0xFFFFFF) == (fill & 0xFFFFFF)) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
  }
  bool Dark(int x, int y, double below) const {
    return Image.rect().contains(x, y) && PixelLuminance(Image.pixel(x, y)) < below;
  }
  // A line runs through the word: ink on both sides of it level with its middle. Ink is what is
  // darker than the luminance given: on a chart's pale wall, a grey grid line's dots are ink too.
  bool Struck(const TPdfWord& word, double inkBelow = 0.5) const {
    const QRect box = Box(word);
    const auto inkAt = [&](int x, int y, int direction) {
      for (int offset = 2; offset <= 4; ++offset)
        if (Dark(x + direction * offset, y, inkBelow)) return true;
      return false;
    };
    for (int y = box.top() + box.height() * 3 / 10; y <= box.bottom() - box.height() * 3 / 10; ++y)
      if (inkAt(box.left(), y, -1) && inkAt(box.right(), y, 1)) return true;
    return false;
  }
  // A line runs down into the word from above: unbroken ink at one column from above its box
  // into the band above its tallest letters (a tick on a distance axis through its label).
  bool Entered(const TPdfWord& word, double inkBelow = 0.5) const {
    const QRect box = Box(word);
    for (int x = box.left(); x <= box.right(); ++x) {
      bool run = true;
      for (int y = box.top() - 3; y <= box.top() + 2 && run; ++y) run = Dark(x, y, inkBelow);
      if (run) return true;
    }
    return false;
  }
  // The contrast ratio of the word's text to its fill: the colour most of its box shows, and the
  // one furthest from it in luminance.
  double Contrast(const TPdfWord& word) const {
    const QRect box = Box(word) & Image.rect();
    std::map<QRgb, int> counts;
    for (int y = box.top(); y <= box.bottom(); ++y)
      for (int x = box.left(); x <= box.right(); ++x) ++counts[Image.pixel(x, y)];
    if (counts.empty()) return 21;
    const QRgb fill = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                        return a.second < b.second;
                      })->first;
    const double background = PixelLuminance(fill);
    double text = background;
    for (const auto& [pixel, count] : counts)
      if (std::abs(PixelLuminance(pixel) - background) > std::abs(text - background)) text = PixelLuminance(pixel);
    return (std::max(text, background) + 0.05) / (std::min(text, background) + 0.05);
  }
};

// The pages of a PDF as pictures with their words.
std::vector<TPrintedPage> PrintedPages(const std::string& pdf, const std::string& folder) {
  std::vector<TPrintedPage> printed;
  QProcess render;
  render.start("pdftoppm", {"-png", "-r", QString::number(TPrintedPage::Dpi), QString::fromStdString(pdf),
                            QString::fromStdString(folder + "printed")});
  EXPECT_TRUE(ToolEnds(render));
  QStringList files = QDir(QString::fromStdString(folder)).entryList({"printed-*.png"}, QDir::Files, QDir::Name);
  const std::vector<TPdfPage> pages = PdfWords(pdf);
  EXPECT_EQ(static_cast<std::size_t>(files.size()), pages.size());
  for (int i = 0; i < files.size() && i < static_cast<int>(pages.size()); ++i)
    printed.push_back({QImage(QString::fromStdString(folder) + files[i]), pages[static_cast<std::size_t>(i)].Words});
  return printed;
}

// The example's node pages of every event printed to a PDF with their profiles and rating charts,
// looked at as a reader sees them: every profile has its axes or level marks, no line strikes
// through a word inside a profile or on a hydrograph chart's wall (its notes, its peaks' labels),
// every word inside one, on a hydrograph chart and on a rating chart reads on its fill, and a
// rating chart's mark stands at the level it names, read on the axis.
TEST_F(PrintReportTest, APdfOfTheExamplesProfilesAndRatingsReadsTrue) {
  OpenExample();
  const std::string pdf = Folder + "Profiles.pdf";
  TQtPrinter pdfPrinter(pdf);
  SetPrinter(&pdfPrinter);
  PrintEveryEventWithProfiles(true);
  SetPrinter(&printer);
  ASSERT_TRUE(FileExists(pdf)) << Messages.Texts();
  const std::vector<TPrintedPage> pages = PrintedPages(pdf, Folder);
  ASSERT_GE(pages.size(), 30u);
  // The profiles' frames by their fills: subcatchment, reach, pond.
  const std::map<std::string, QRgb> fills = {
      {"subcatchment", qRgb(192, 255, 192)}, {"reach", qRgb(255, 224, 192)}, {"pond", qRgb(208, 240, 255)}};
  std::map<std::string, int> profiles;
  int ratingMarks = 0;
  int hydrographs = 0;
  std::set<QString> notes;  // words read on the hydrograph charts' walls
  bool nodePages = false;  // the routing diagram comes first, its nodes in the profiles' colours
  for (std::size_t number = 0; number < pages.size(); ++number) {
    const TPrintedPage& page = pages[number];
    SCOPED_TRACE("page " + std::to_string(number + 1));
    nodePages = nodePages || std::any_of(page.Words.begin(), page.Words.end(),
                                         [](const TPdfWord& word) { return word.Text == "Summary"; });
    if (!nodePages) continue;
    // Nothing runs past the margins, as the header's project name and page number mark them.
    const auto name = std::find_if(page.Words.begin(), page.Words.end(),
                                   [](const TPdfWord& word) { return word.Text == "Example"; });
    const auto pageWord = std::find_if(page.Words.begin(), page.Words.end(),
                                       [](const TPdfWord& word) { return word.Text == "Page"; });
    ASSERT_TRUE(name != page.Words.end() && pageWord != page.Words.end() && pageWord + 1 != page.Words.end());
    const double left = name->Left;
    const double right = (pageWord + 1)->Right;
    const double bottom = page.Image.height() * 72.0 / TPrintedPage::Dpi;
    for (const TPdfWord& word : page.Words)
      EXPECT_TRUE(word.Left >= left - 0.5 && word.Right <= right + 0.5 && word.Bottom <= bottom)
          << "past the margins: " << word.Text.toStdString();
    for (const auto& [kind, fill] : fills) {
      const QRect frame = page.Region(fill);
      if (frame.width() < 100) continue;
      ++profiles[kind];
      std::vector<QString> inside;
      for (const TPdfWord& word : page.Words) {
        if (!frame.contains(TPrintedPage::Box(word).center())) continue;
        inside.push_back(word.Text);
        EXPECT_FALSE(page.Struck(word)) << kind << ": a line through " << word.Text.toStdString();
        EXPECT_GE(page.Contrast(word), 4.5) << kind << ": " << word.Text.toStdString();
      }
      const auto shows = [&](const char* text) { return std::count(inside.begin(), inside.end(), QString(text)) > 0; };
      // The levels the drawing stands on, and a flow path's fall and length along it.
      if (kind == "reach") {
        EXPECT_TRUE(shows("Inlet") && shows("Outlet")) << "the reach's levels";
      }
      if (kind == "pond") {
        EXPECT_TRUE(shows("Bottom") && shows("Top")) << "the pond's levels";
      }
      if (kind == "subcatchment") {
        EXPECT_TRUE(shows("0.00'") && shows("400.0'")) << "the flow path's axes";
      }
    }
    // A hydrograph chart, by the pale fill of its wall under its title (a profile above it may
    // show that grey too): a grid line's grey dots are ink there.
    const auto title = std::find_if(page.Words.begin(), page.Words.end(),
                                    [](const TPdfWord& word) { return word.Text == "Hydrograph"; });
    const QRect wall = title != page.Words.end()
                           ? page.Region(ToQColor(ChartWallColor).rgb(), TPrintedPage::Box(*title).bottom())
                           : QRect();
    if (wall.width() >= 100) {
      ++hydrographs;
      for (const TPdfWord& word : page.Words) {
        if (!wall.contains(TPrintedPage::Box(word).center())) continue;
        notes.insert(word.Text);
        EXPECT_FALSE(page.Struck(word, 0.8)) << "hydrograph: a line through " << word.Text.toStdString();
        EXPECT_GE(page.Contrast(word), 4.5) << "hydrograph: " << word.Text.toStdString();
      }
    }
    // A rating chart: its marks read on their fills and stand at their levels on the axis.
    const bool rating = std::any_of(page.Words.begin(), page.Words.end(), [](const TPdfWord& word) {
      return word.Text == "Stage-Discharge" || word.Text == "Stage-Area-Storage";
    });
    if (!rating) continue;
    const auto axisLabel = [&](const char* text) -> const TPdfWord* {
      const TPdfWord* found = nullptr;
      for (const TPdfWord& word : page.Words)
        if (word.Text == text && (!found || word.Left < found->Left)) found = &word;
      return found;
    };
    for (const TPdfWord& word : page.Words) {
      if (word.Text != "Sharp-Crested") continue;
      ++ratingMarks;
      EXPECT_GE(page.Contrast(word), 4.5) << "the weir's mark";
      const TPdfWord* at104 = axisLabel("104");
      const TPdfWord* at105 = axisLabel("105");
      ASSERT_TRUE(at104 && at105);
      const double middle104 = (at104->Top + at104->Bottom) / 2, middle105 = (at105->Top + at105->Bottom) / 2;
      // The mark's line runs along the foot of its text; a tenth of a foot is about three points.
      const double level = 104 + (middle104 - word.Bottom) / (middle104 - middle105);
      EXPECT_NEAR(level, 104.0, 0.1) << "the crest of the weir, 104.00";
    }
  }
  EXPECT_EQ(profiles, (std::map<std::string, int>{{"pond", 3}, {"reach", 3}, {"subcatchment", 3}}));
  EXPECT_EQ(ratingMarks, 3) << "the pond's Stage-Discharge page of each event";
  EXPECT_EQ(hydrographs, 18) << "a hydrograph chart on each node's page of each event";
  for (const char* note : {"Vel=1.10", "Peak", "Elev=102.53'", "CN=91"})
    EXPECT_TRUE(notes.count(note)) << "the notes were read: " << note;
}

// A metric site's pages printed with their profiles and sections, read as a reader reads them:
// no line runs through or down into a word of a profile; the flow path's heights read the right
// way up, its start highest; the outlet names stand level with their numbers on the pond's
// diagram, and its idle pump's line names no control; and a section drawn with its vertical scale
// enlarged carries the key to its mark.
TEST_F(PrintReportTest, APdfOfAMetricSitesProfilesReadsTheRightWayUp) {
  OpenFixture({"reports/RetailSite.pxp"});
  const std::string pdf = Folder + "Retail.pdf";
  TQtPrinter pdfPrinter(pdf);
  SetPrinter(&pdfPrinter);
  WithDialog([&](TPrintReportForm& dialog) {
    for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
      if (box != dialog.KeepSettings) box->setChecked(false);
    dialog.DoSummary->setChecked(true);
    dialog.DoProfiles->setChecked(true);
    dialog.Color->setChecked(true);  // the profiles are found by their fills
    dialog.btnOK->click();
  });
  SetPrinter(&printer);
  ASSERT_TRUE(FileExists(pdf)) << Messages.Texts();
  const std::vector<TPrintedPage> pages = PrintedPages(pdf, Folder);
  ASSERT_GE(pages.size(), 6u) << "a subcatchment, four reaches and a pond";
  const std::map<std::string, QRgb> fills = {
      {"subcatchment", qRgb(192, 255, 192)}, {"reach", qRgb(255, 224, 192)}, {"pond", qRgb(208, 240, 255)}};
  std::map<std::string, int> profiles;
  int stretched = 0;
  for (std::size_t number = 0; number < pages.size(); ++number) {
    const TPrintedPage& page = pages[number];
    SCOPED_TRACE("page " + std::to_string(number + 1));
    KeepPicture(page.Image, QString("retail-page-%1.png").arg(number + 1));
    const auto count = [&](const char* text) {
      return std::count_if(page.Words.begin(), page.Words.end(),
                           [&](const TPdfWord& word) { return word.Text == text; });
    };
    // A section's mark comes with its key, which starts with the mark again.
    if (count("\u2021") > 0) {
      ++stretched;
      EXPECT_EQ(count("\u2021"), 2 * count("enlarged")) << "the mark without its key";
    }
    // An idle device's line names no control of no kind.
    for (std::size_t i = 1; i < page.Words.size(); ++i)
      EXPECT_FALSE(page.Words[i].Text == "Controls" && page.Words[i - 1].Text == "(") << "a control of no kind";
    for (const auto& [kind, fill] : fills) {
      const QRect frame = page.Region(fill);
      if (frame.width() < 100) continue;
      ++profiles[kind];
      std::vector<const TPdfWord*> inside;
      for (const TPdfWord& word : page.Words) {
        if (!frame.contains(TPrintedPage::Box(word).center())) continue;
        inside.push_back(&word);
        EXPECT_FALSE(page.Struck(word)) << kind << ": a line through " << word.Text.toStdString();
        EXPECT_FALSE(page.Entered(word)) << kind << ": a line down into " << word.Text.toStdString();
      }
      if (kind == "subcatchment") {
        // The heights at the left: the higher a label stands, the greater the height it reads.
        std::vector<std::pair<double, double>> heights;  // top, value
        for (const TPdfWord* word : inside) {
          bool number = false;
          const double value = QString(word->Text).remove(',').toDouble(&number);
          if (number && TPrintedPage::Box(*word).right() < frame.left() + frame.width() / 10)
            heights.emplace_back(word->Top, value);
        }
        std::sort(heights.begin(), heights.end());
        ASSERT_GE(heights.size(), 2u) << "the path's start and end";
        EXPECT_NEAR(heights.front().second, 3.1, 1e-9) << "the start, 3.1 m above the end, at the top";
        EXPECT_EQ(heights.back().second, 0) << "the end at the bottom";
        for (std::size_t i = 1; i < heights.size(); ++i) EXPECT_LT(heights[i].second, heights[i - 1].second);
        for (const char* name : {"Sheet", "Gutter", "Storm"})
          EXPECT_EQ(std::count_if(inside.begin(), inside.end(),
                                  [&](const TPdfWord* word) { return word->Text == name; }),
                    1)
              << "the segment named: " << name;
      }
      if (kind == "pond") {
        // Each outlet's number at the left and its name at the right, on one line.
        const std::pair<const char*, const char*> outlets[] = {{"#1", "Low"}, {"#2", "Notch"}, {"#3", "Lift"}};
        for (const auto& [numberText, name] : outlets) {
          const auto find = [&](const char* text) -> const TPdfWord* {
            for (const TPdfWord* word : inside)
              if (word->Text == text) return word;
            return nullptr;
          };
          const TPdfWord* left = find(numberText);
          const TPdfWord* right = find(name);
          ASSERT_TRUE(left && right) << numberText << " " << name;
          // Half a point: the same line, as the font sets it.
          EXPECT_NEAR(left->Top, right->Top, 0.5) << numberText << " and " << name;
        }
      }
    }
  }
  EXPECT_EQ(profiles, (std::map<std::string, int>{{"pond", 1}, {"reach", 4}, {"subcatchment", 1}}));
  EXPECT_GE(stretched, 2) << "the swale's and the channel's sections";
}

}  // namespace
