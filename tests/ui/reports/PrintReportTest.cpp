// The print-report dialog and its job, reached by Print > Report on a project from disk: the
// dialog's controls and rules, its state text and named settings, and jobs printed to a
// recording printer (contents, events, Cancel) and to a PDF read back as text.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <map>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "ui/ModalDriver.h"
#include "project/Futils.h"
#include "project/Sutils.h"
#include "reports/PrintReport.h"
#include "reports/PrintReportState.h"
#include "reports/PrintStatus.h"
#include "reports/QtPrinter.h"
#include "forms/Input1.h"
#include "forms/Input2.h"
#include "ui/reports/MainReportSupport.h"
#include "ui/reports/RecordingPrinter.h"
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

  // Print > Report for every event, profiles included.
  void PrintEveryEventWithProfiles() {
    WithDialog([&](TPrintReportForm& dialog) {
      dialog.SelectedEvents->click();
      dialog.btnAllEvents->click();
      dialog.DoProfiles->setChecked(true);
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
      if (text->empty()) continue;
      const std::string entry = Trim(*text);
      const std::size_t gap = entry.find("   ");
      entries.push_back(gap != std::string::npos && gap <= 4 ? Trim(entry.substr(gap)) : entry);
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

// Where a printed text stands, by the recording canvas's metric.
TRect TextBox(const TCanvasRecord& text) {
  const int height = std::abs(text.Font.Height);
  const int width = static_cast<int>(std::lround(0.6 * height * text.Text.size()));
  return {text.Args[0], text.Args[1], text.Args[0] + width, text.Args[1] + height};
}

bool Overlap(const TRect& a, const TRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// The example's node pages for every event, profiles included: each page names its node once
// above the pictures; the flow path lies inside its frame, under that name; the pond's outlet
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
    std::vector<TCanvasRecord> headings;
    std::copy_if(texts.begin(), texts.end(), std::back_inserter(headings),
                 [&](const TCanvasRecord& text) { return text.Text == label; });
    EXPECT_EQ(headings.size(), 1u) << "the node's name once above its pictures";
    const std::vector<TCanvasRecord> frames = printer.PageRecords(page, "Rectangle");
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
      EXPECT_LE(TextBox(headings.front()).Bottom, frame->Top) << "its name stands above it";
      int pathLines = 0;
      for (const TCanvasRecord& line : printer.PageRecords(page, "Line")) {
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
      for (const TCanvasRecord& text : texts)
        if (text.Args[1] >= frame->Top && text.Args[1] < frame->Bottom) inside.push_back(TextBox(text));
      EXPECT_GE(inside.size(), 4u) << "the levels and the devices' marks";
      for (std::size_t i = 0; i < inside.size(); ++i)
        for (std::size_t j = i + 1; j < inside.size(); ++j) EXPECT_FALSE(Overlap(inside[i], inside[j])) << i << " " << j;
    }
  }
  EXPECT_EQ(nodePages, 18) << "six nodes for each of three events";
  EXPECT_EQ(flowPaths, 3);
  EXPECT_EQ(outletDiagrams, 3);
}

// The same job on Qt's PDF printer, read back with pdftotext, its first page kept as a picture.
TEST_F(PrintReportTest, APdfOfTheJobReadsBackPageByPage) {
  OpenReportProject();
  const std::string pdf = Folder + "Report.pdf";
  TQtPrinter pdfPrinter(pdf);
  SetPrinter(&pdfPrinter);
  WithDialog([&](TPrintReportForm& dialog) {
    for (QCheckBox* box : {dialog.DoAreaListing, dialog.DoSoilListing, dialog.DoGroundListing,
                           dialog.DoPipeListing, dialog.DoNodeListing})
      box->setChecked(false);
    dialog.btnOK->click();
  });
  SetPrinter(&printer);
  ASSERT_TRUE(FileExists(pdf)) << Messages.Texts();
  QProcess text;
  text.start("pdftotext", {"-layout", QString::fromStdString(pdf), "-"});
  ASSERT_TRUE(text.waitForFinished(60000));
  const QStringList pages = QString::fromUtf8(text.readAllStandardOutput()).split('\f');
  ASSERT_GE(pages.size(), 4);
  EXPECT_TRUE(pages[0].contains("Routing Diagram for Report")) << pages[0].toStdString();
  EXPECT_TRUE(pages[1].contains("Parking lot")) << pages[1].toStdString();
  EXPECT_TRUE(pages[2].contains("Basin")) << pages[2].toStdString();

  QProcess render;
  render.start("pdftoppm", {"-png", "-r", "50", "-f", "1", "-l", "2",
                            QString::fromStdString(pdf), QString::fromStdString(Folder + "page")});
  ASSERT_TRUE(render.waitForFinished(60000));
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
  QProcess boxes;
  boxes.start("pdftotext", {"-bbox", QString::fromStdString(pdf), "-"});
  ASSERT_TRUE(boxes.waitForFinished(60000));
  const QString html = QString::fromUtf8(boxes.readAllStandardOutput());
  const QRegularExpression wordPattern(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  struct TWord {
    double Left, Top, Right, Bottom;
    QString Text;
  };
  const QStringList pages = html.split("<page ", Qt::SkipEmptyParts).mid(1);
  ASSERT_GE(pages.size(), 27);
  int nodePages = 0;
  for (int page = 0; page < pages.size(); ++page) {
    SCOPED_TRACE("page " + std::to_string(page + 1));
    std::vector<TWord> words;
    for (const QRegularExpressionMatch& match : wordPattern.globalMatch(pages[page]))
      words.push_back({match.captured(1).toDouble(), match.captured(2).toDouble(), match.captured(3).toDouble(),
                       match.captured(4).toDouble(), match.captured(5)});
    // Boxes may touch: half a point of overlap either way is the font's own slack.
    for (std::size_t i = 0; i < words.size(); ++i)
      for (std::size_t j = i + 1; j < words.size(); ++j) {
        const TWord& a = words[i];
        const TWord& b = words[j];
        const double across = std::min(a.Right, b.Right) - std::max(a.Left, b.Left);
        const double down = std::min(a.Bottom, b.Bottom) - std::max(a.Top, b.Top);
        EXPECT_FALSE(across > 0.5 && down > 0.5) << a.Text.toStdString() << " on " << b.Text.toStdString();
      }
    // The words of one line, by their top, joined: the node's name stands alone on its line.
    std::map<long, QString> lines;
    for (const TWord& word : words) {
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

}  // namespace
