// Tests of the message window offscreen: a run's lines, colours, grouping, Show All, the pop-up
// menu, clicks, Copy, Print and the progress bar.
#include "project/forms/MesgForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/MessageDialog.h"
#include "platform/Services.h"
#include "platform/qt/QtServices.h"
#include "project/MesgFakes.h"
#include "project/TestNodes.h"
#include "project/PrintJob.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/ShellServices.h"

namespace {

// Passes its inflow on and finds its outflow oscillating three times more than allowed.
class TOscillatingNode : public TPassNode {
public:
  using TPassNode::TPassNode;
  void Calculate(const TCalcStep& call) override {
    TPassNode::Calculate(call);
    if (call.Final) WarnOscillations(2, 5);
  }
};

class FakeHelp : public THelpService {
public:
  void ShowHelpContext(int helpContext) override { Contexts.push_back(helpContext); }
  std::vector<int> Contexts;
};

class FakeClipboard : public TClipboardService {
public:
  void SetText(const std::string& text) override { Text = text; }
  std::string Text;
};

struct PrintedLine {
  std::string Text;
  TPrintAlign Align;
  TFontStyles Styles;
  int SizeStep;
};

class RecordingPrintJob : public TPrintJobService {
public:
  bool BeginPrintJob(const std::string& title, TProject* project) override {
    Titles.push_back(title);
    Project = project;
    return true;
  }
  void PrintText(const std::string& text, TPrintAlign align, const TFontStyles& styles,
                 int sizeStep) override {
    if (FailAtLine == static_cast<int>(Lines.size())) throw Exception("Printer out of paper", 0);
    Lines.push_back({text, align, styles, sizeStep});
  }
  void EndPrintJob() override { ++Ended; }
  void AbortPrintJob() override { ++Aborted; }
  std::vector<std::string> Titles;
  TProject* Project = nullptr;
  std::vector<PrintedLine> Lines;
  int FailAtLine = -1;
  int Ended = 0;
  int Aborted = 0;
};

class MesgFormTest : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(configFolder.isValid());
    savedConfig = qgetenv("PLUVEXIS_CONFIG_DIR");
    qputenv("PLUVEXIS_CONFIG_DIR", configFolder.path().toLocal8Bit());
    savedSettings = Settings();
    Settings().SkipMesgs.reset();
    ShellServices().MainWindow = &mainWindow;
    PlatformServices().Help = &help;
    PlatformServices().Clipboard = &clipboard;
    SetMesgHost(&host);
    SetPrintJobService(&printer);
    mainWindow.Open.insert(&project);
    // Five steps, 0 to 240 s every 60 s, statically routed.
    project.TimeSpanStart = 0;
    project.TimeSpanEnd = 240;
    project.TimeInc = 60;
    source = new TSourceNode(&project);
    link = new TOscillatingNode(&project);
    for (TNode* node : std::initializer_list<TNode*>{source, link}) {
      node->AfterCreate();
      project.Nodes.Add(node);
    }
    source->SetNumber("1S");
    link->SetNumber("2L");
    source->SetOutflow(1, "2L");
    source->Values = {0, 1, 2, 2, 2};  // never back to zero: volumes incomplete
    form = std::make_unique<TMesgForm>();
  }
  void TearDown() override {
    form.reset();
    SetPrintJobService(nullptr);
    SetMesgHost(nullptr);
    ResetPlatformServices();
    ResetShellServices();
    Settings() = savedSettings;
    qputenv("PLUVEXIS_CONFIG_DIR", savedConfig);
  }

  // Calculates subcatchment 1S into link 2L as a new round of calculation.
  void PostRun() {
    source->SetCalculated(false);
    // A fresh list, as a new round starts it; the round's calculation notes are the driver's
    // business and are left out here.
    ShowCalcMessage({}, &project, nullptr, "Current", false);
    ASSERT_TRUE(link->EnsureCalculated());
  }

  std::vector<std::string> ListTexts() const {
    std::vector<std::string> texts;
    for (int row = 0; row < form->MesgList->count(); ++row)
      texts.push_back(form->MesgList->item(row)->text().toStdString());
    return texts;
  }

  QPoint RowPoint(int row) const {
    return form->MesgList->visualItemRect(form->MesgList->item(row)).center();
  }

  void ClickRow(int row) {
    form->MesgList->setCurrentRow(row);
    form->MesgListClick();
  }

  QTemporaryDir configFolder;
  QByteArray savedConfig;
  TProgramSettings savedSettings;
  TScriptedMessageDialog dialog;
  TMessageDialogHookScope hookScope{dialog};
  TOpenProjectsMainWindow mainWindow;
  TRecordingMesgHost host;
  FakeHelp help;
  FakeClipboard clipboard;
  RecordingPrintJob printer;
  TProject project;
  TSourceNode* source = nullptr;
  TOscillatingNode* link = nullptr;
  std::unique_ptr<TMesgForm> form;
};

const std::vector<std::string> RunTexts{
    "[28] Note: Updating Subcat 1S: (new Subcat)",
    "[37] Hint: Longer time span advised for full volumes",
    "[28] Note: Updating Link 2L: (new Link)",
    "[85] Warning: Link 2L Oscillations may require smaller dt or Finer Routing (severity=3)"};

}  // namespace

TEST_F(MesgFormTest, ShowsARunsMessagesOffscreen) {
  EXPECT_FALSE(form->isVisible()) << "hidden until the first message";
  EXPECT_EQ(MessageWindow(), form.get());
  PostRun();
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), "Current Messages");
  EXPECT_EQ(ListTexts(), RunTexts);
  EXPECT_EQ(dialog.Requests.size(), 1u) << "the warning alert, once";
  EXPECT_EQ(form->ProgressBar->value(), 200) << "the run finished";
  // Calculated already: the next request leaves the window as it is.
  ASSERT_TRUE(link->EnsureCalculated());
  EXPECT_EQ(ListTexts(), RunTexts);
}

TEST_F(MesgFormTest, LinesAreColouredByKind) {
  EXPECT_EQ(TMesgForm::LineColor("[28] Note: x"), QColor(0, 128, 0));
  EXPECT_EQ(TMesgForm::LineColor("[37] Hint: x"), QColor(128, 80, 0));
  EXPECT_EQ(TMesgForm::LineColor("[88] Warning: x"), QColor(255, 0, 0));
  EXPECT_EQ(TMesgForm::LineColor("Pond 3P: plain"), QColor(0, 0, 0));

  PostRun();
  form->MesgList->clearSelection();
  const QImage image = form->MesgList->viewport()->grab().toImage();
  // Each row holds text pixels of its kind's colour on silver.
  const QColor expected[] = {QColor(0, 128, 0), QColor(128, 80, 0), QColor(0, 128, 0), QColor(255, 0, 0)};
  for (int row = 0; row < 4; ++row) {
    SCOPED_TRACE(row);
    const QRect rect = form->MesgList->visualItemRect(form->MesgList->item(row));
    int matching = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
      for (int x = rect.left(); x <= rect.right() && x < image.width(); ++x)
        if (image.pixelColor(x, y) == expected[row]) ++matching;
    EXPECT_GT(matching, 5);
  }
}

TEST_F(MesgFormTest, GroupsOnceAndKeepsLaterLinesAtTheEnd) {
  PostRun();
  form->btnGroup->click();
  form->btnGroup->click();
  EXPECT_EQ(form->windowTitle(), "Current Messages - Grouped");
  EXPECT_EQ(ListTexts(), (std::vector<std::string>{
                             "[28] Note: Updating Link 2L: (new Link)",
                             "[28] Note: Updating Subcat 1S: (new Subcat)",
                             "[37] Hint: Longer time span advised for full volumes",
                             "[85] Warning: Link 2L Oscillations may require smaller dt or Finer Routing (severity=3)"}));
  ShowCalcMessage("[13] Note: later", &project, nullptr, "Current", false);
  EXPECT_EQ(ListTexts().back(), "[13] Note: later");
  // A new run starts ungrouped again.
  PostRun();
  EXPECT_EQ(form->windowTitle(), "Current Messages");
  EXPECT_EQ(ListTexts(), RunTexts);
}

TEST_F(MesgFormTest, ShowAllListsEveryNodesStoredMessages) {
  host.Current = &project;
  PostRun();
  source->AddMessage("[45] Hint: Runoff=Zero");
  form->btnShowAll->click();
  EXPECT_EQ(form->windowTitle(), "All Messages");
  EXPECT_EQ(ListTexts(), (std::vector<std::string>{
                             "[45] Hint: Subcat 1S Runoff=Zero",
                             "[85] Warning: Link 2L Oscillations may require smaller dt or Finer Routing (severity=3)"}));
  EXPECT_EQ(form->MesgProject(), &project);
}

TEST_F(MesgFormTest, CopyPutsTheLinesWithoutTagsOnTheClipboard) {
  PostRun();
  form->btnCopy->click();
  std::string expected;
  for (const std::string& text : RunTexts) expected += (expected.empty() ? "" : "\r\n") + text;
  EXPECT_EQ(clipboard.Text, expected);

  // Through the Qt clipboard, Windows-1252 text arrives as Unicode.
  TQtClipboardService qtClipboard;
  PlatformServices().Clipboard = &qtClipboard;
  link->SetName("Bassin \xE9t\xE9");
  PostRun();
  form->btnCopy->click();
  EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(
      QString::fromUtf8("[28] Note: Updating Link 2L: Bassin \u00e9t\u00e9\n[85]")));
  EXPECT_EQ(ListTexts()[2], "[28] Note: Updating Link 2L: Bassin \u00e9t\u00e9");
}

TEST_F(MesgFormTest, PrintsCaptionThenStyledLines) {
  form->btnPrint->click();
  EXPECT_TRUE(printer.Titles.empty()) << "an empty list prints nothing";

  PostRun();
  form->btnPrint->click();
  ASSERT_EQ(printer.Titles, std::vector<std::string>{"Messages"});
  EXPECT_EQ(printer.Project, &project);
  ASSERT_EQ(printer.Lines.size(), 6u);
  EXPECT_EQ(printer.Lines[0].Text, "Current Messages");
  EXPECT_EQ(printer.Lines[0].Align, TPrintAlign::Center);
  EXPECT_TRUE(printer.Lines[0].Styles.test(fsBold));
  EXPECT_GT(printer.Lines[0].SizeStep, 0);
  EXPECT_EQ(printer.Lines[1].Text, "");
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const PrintedLine& line = printer.Lines[i + 2];
    EXPECT_EQ(line.Text, RunTexts[i]);
    EXPECT_EQ(line.Align, TPrintAlign::Left);
    EXPECT_EQ(line.Styles.test(fsItalic), i == 1 || i == 3);
    EXPECT_EQ(line.Styles.test(fsBold), i == 3);
  }
  EXPECT_EQ(printer.Ended, 1);

  // A printer error is shown and the job aborted; the list stays.
  printer.FailAtLine = 7;
  const size_t dialogs = dialog.Requests.size();
  form->btnPrint->click();
  EXPECT_EQ(printer.Aborted, 1);
  EXPECT_EQ(printer.Ended, 1);
  ASSERT_EQ(dialog.Requests.size(), dialogs + 1);
  EXPECT_NE(dialog.Requests.back().Text.find("Printer out of paper"), std::string::npos);
  EXPECT_EQ(ListTexts(), RunTexts);
}

TEST_F(MesgFormTest, PopupOffersWhatTheLineRefersTo) {
  PostRun();
  ShowCalcMessage("see EntityID A7F3", &project, nullptr, "Current", false);
  struct Case {
    const char* name;
    int row;
    bool readOnly;
    bool details, entity, nodeFind, nodeReport, nodeEdit, calcSet;
  };
  const Case cases[] = {
      {"node line", 2, false, true, false, true, true, true, false},
      {"node line, read-only project", 2, true, true, false, true, true, false, false},
      {"project line", 1, false, true, false, false, false, false, true},
      {"project line, read-only project", 1, true, true, false, false, false, false, false},
      {"entity line without number", 4, false, false, true, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    project.ReadOnly = c.readOnly;
    ASSERT_TRUE(form->PrepareMessageMenu(RowPoint(c.row)));
    EXPECT_EQ(form->MesgList->currentRow(), c.row);
    EXPECT_EQ(form->MenuDetails->isVisible(), c.details);
    EXPECT_EQ(form->MenuEntityFind->isVisible(), c.entity);
    EXPECT_EQ(form->MenuNodeFind->isVisible(), c.nodeFind);
    EXPECT_EQ(form->MenuNodeReport->isVisible(), c.nodeReport);
    EXPECT_EQ(form->MenuNodeEdit->isVisible(), c.nodeEdit);
    EXPECT_EQ(form->MenuCalcSet->isVisible(), c.calcSet);
  }
  project.ReadOnly = false;
  EXPECT_FALSE(form->PrepareMessageMenu(QPoint(5, form->MesgList->viewport()->height() - 2)))
      << "no pop-up over no line";

  form->PrepareMessageMenu(RowPoint(3));
  form->MenuNodeFind->trigger();
  form->MenuNodeEdit->trigger();
  EXPECT_EQ(mainWindow.Panned, std::vector<TNode*>{link});
  EXPECT_EQ(host.Edited, std::vector<TNode*>{link});
  form->PrepareMessageMenu(RowPoint(1));
  form->MenuCalcSet->trigger();
  EXPECT_EQ(mainWindow.CalcSettings, std::vector<TProject*>{&project});
  form->PrepareMessageMenu(RowPoint(4));
  form->MenuEntityFind->trigger();
  EXPECT_EQ(host.Found, std::vector<std::string>{"A7F3"});
}

TEST_F(MesgFormTest, ClickSelectsTheNodeOrEntityAndOpensHelp) {
  PostRun();
  ShowCalcMessage("see EntityID A7F3", &project, nullptr, "Current", false);
  ClickRow(3);
  EXPECT_EQ(host.Selected, std::vector<TNode*>{link});
  ClickRow(4);
  EXPECT_EQ(host.Tracked, std::vector<std::string>{"A7F3"});
  EXPECT_EQ(help.Contexts, std::vector<int>{9085}) << "no number, no help topic";

  // The node is deleted: its line only opens the help topic.
  project.Nodes.Delete(link);
  ClickRow(3);
  EXPECT_EQ(host.Selected.size(), 1u);
  EXPECT_EQ(help.Contexts, (std::vector<int>{9085, 9085}));

  form->btnHelp->click();
  EXPECT_EQ(help.Contexts.back(), 5800);
}

TEST_F(MesgFormTest, ProgressBarFollowsTheCalculation) {
  EXPECT_EQ(form->ProgressBar->minimum(), 0);
  EXPECT_EQ(form->ProgressBar->maximum(), 200);
  SetCalcProgressRatio(1, 4);
  EXPECT_EQ(form->ProgressBar->value(), 50);
  SetCalcProgress(1);
  EXPECT_EQ(form->ProgressBar->value(), 200);
}

TEST_F(MesgFormTest, ListHintFollowsTheHelpReminderSetting) {
  Settings().HelpReminder = false;
  form->show();
  EXPECT_TRUE(form->MesgList->toolTip().isEmpty());
  Settings().HelpReminder = true;
  form->hide();
  form->show();
  EXPECT_EQ(form->MesgList->toolTip(), "Click any message for details - Right-Click for options");
}

TEST_F(MesgFormTest, PlacementIsKeptFromOneWindowToTheNext) {
  form->setGeometry(120, 90, 430, 210);
  const QRect placed = form->geometry();
  form.reset();
  form = std::make_unique<TMesgForm>();
  EXPECT_EQ(form->geometry(), placed);
  EXPECT_EQ(MessageWindow(), form.get());
}
