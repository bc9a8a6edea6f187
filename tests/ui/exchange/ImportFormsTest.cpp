// The imports as a user reaches them: Project > Import from the running main window, the
// status window's Pause and Cancel, and the picker of earlier projects.
#include <QProgressBar>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QDir>
#include <QFileSystemModel>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>

#include "exchange/BdatWriter.h"
#include "exchange/ImportTestSupport.h"
#include "exchange/forms/ImportStatus.h"
#include "project/DiagDisp.h"
#include "project/forms/MesgForm.h"
#include "exchange/forms/Sel5.h"
#include "platform/TempStoreFolder.h"
#include "platform/qt/QtMessageDialog.h"
#include "ui/shell/MainTestSupport.h"
#include "ui/TestPictures.h"

namespace {

using ::testing::ElementsAre;

QAction* MenuAction(TMainForm& window, const QString& text) {
  for (QAction* action : window.findChildren<QAction*>())
    if (action->text() == text) return action;
  return nullptr;
}

template <class Form>
Form* OpenForm() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* form = dynamic_cast<Form*>(widget); form && form->isVisible()) return form;
  return nullptr;
}

// A deck of one runoff card and a computation card.
std::string SmallDeck() {
  return DeckText({"JOB TR-20",
                   Columns({{1, "6"}, {4, "RUNOFF"}, {11, "1"}, {13, "001"}, {23, "1"}, {25, "1.0"},
                            {37, "80."}, {49, "1.0"}}),
                   Columns({{1, "7"}, {4, "COMPUT"}, {11, "7"}, {25, "0.0"}, {37, "5.0"}, {49, "1.0"},
                            {61, "2"}, {63, "2"}, {70, "01"}})});
}

class ImportFormsTest : public MainFormTest {
protected:
  ImportFormsTest() { Settings().AutoClose = true; }
};

TEST_F(ImportFormsTest, TR20ImportFromTheProjectMenuOpensTheNewProject) {
  TMainForm& window = Form();
  Messages.Requests.clear();
  const std::string deck = Folder + "Small.dat";
  WriteTestFile(deck, SmallDeck());
  FileDialogs.Answers = {deck, Folder + "Small.pxp"};
  QAction* command = MenuAction(window, QStringLiteral("&TR-20..."));
  ASSERT_NE(command, nullptr);
  command->trigger();
  ASSERT_EQ(FileDialogs.Requests.size(), 2u);
  EXPECT_EQ(FileDialogs.Requests[0].Title, "Select TR-20 File:");
  EXPECT_EQ(FileDialogs.Requests[1].Title, "Save Small.pxp As");
  EXPECT_EQ(Settings().TR20Path, Folder);
  ASSERT_EQ(window.OpenProjects.size(), 1u) << testing::PrintToString(MessageTexts());
  EXPECT_EQ(window.FCurrentProject->Name, "Small");
  EXPECT_EQ(window.FCurrentProject->Nodes.Count(), 1);
  EXPECT_EQ(window.FCurrentProject->RainEvents.Count(), 1);
  EXPECT_THAT(MessageTexts(), ElementsAre());
}

// A deck has no diagram: its nodes are placed on opening, wherever that is, and the imported
// project shows them all at once, as Zoom Full would.
TEST_F(ImportFormsTest, AnImportedDeckOpensWithEveryNodeInView) {
  TMainForm& window = Form();
  std::vector<std::string> cards = {"JOB TR-20"};
  for (const char* area : {"001", "002", "003", "004", "005", "006", "007", "008"})
    cards.push_back(Columns({{1, "6"}, {4, "RUNOFF"}, {11, "1"}, {13, area}, {23, "1"},
                             {25, "1.0"}, {37, "80."}, {49, "1.0"}}));
  cards.push_back(Columns({{1, "7"}, {4, "COMPUT"}, {11, "7"}, {25, "0.0"}, {37, "5.0"},
                           {49, "1.0"}, {61, "2"}, {63, "2"}, {70, "01"}}));
  const std::string deck = Folder + "Eight.dat";
  std::string text;
  for (const std::string& card : cards) text += card + "\r\n";
  WriteTestFile(deck, text);
  FileDialogs.Answers = {deck, Folder + "Eight.pxp"};
  MenuAction(window, QStringLiteral("&TR-20..."))->trigger();
  ASSERT_EQ(window.OpenProjects.size(), 1u) << testing::PrintToString(MessageTexts());
  TProject& project = *window.FCurrentProject;
  ASSERT_EQ(project.Nodes.Count(), 8);
  const TDRect all = project.GetExtents(true);
  const TDRect& visible = project.Display->Visible;
  EXPECT_LE(visible.X1, all.X1);
  EXPECT_GE(visible.X2, all.X2);
  EXPECT_LE(visible.Y1, all.Y1);
  EXPECT_GE(visible.Y2, all.Y2);
}

// The new project's name typed with another extension ("R.old") is written with ".pxp" after it;
// the file dialog asked about the name as typed, so where R.old.pxp stands the import asks about
// that file before anything is written, No being what Enter answers, and never touches R.pxp.
TEST_F(ImportFormsTest, ATR20ImportAsksBeforeReplacingTheProjectTheNameTypedLeadsTo) {
  TMainForm& window = Form();
  const std::string deck = Folder + "Small.dat";
  WriteTestFile(deck, SmallDeck());
  const std::string project = "[Pluvexis]\r\nFileUnits=English\r\n";
  WriteTestFile(Folder + "R.pxp", project + "Name=R\r\n");
  WriteTestFile(Folder + "R.old.pxp", project + "Name=R.old\r\n");
  WriteTestFile(Folder + "R.old~AllNodes.csv", "R.old's table");
  FileDialogs.Answers = {deck, Folder + "R.old"};
  Messages.Requests.clear();
  MenuAction(window, QStringLiteral("&TR-20..."))->trigger();  // unanswered: what Enter answers
  ASSERT_FALSE(Messages.Requests.empty());
  EXPECT_EQ(Messages.Requests[0].Text, Folder + "R.old.pxp already exists.\rDo you want to replace it?");
  EXPECT_TRUE(window.OpenProjects.empty());
  EXPECT_EQ(ReadTestFile(Folder + "R.old.pxp"), project + "Name=R.old\r\n");
  EXPECT_EQ(ReadTestFile(Folder + "R.old~AllNodes.csv"), "R.old's table");

  FileDialogs.Answers = {deck, Folder + "R.old"};
  Messages.Requests.clear();
  Messages.Answer(mrYes);
  MenuAction(window, QStringLiteral("&TR-20..."))->trigger();
  ASSERT_EQ(window.OpenProjects.size(), 1u) << Messages.Texts();
  EXPECT_EQ(window.FCurrentProject->ProjectFileName(), Folder + "R.old.pxp");
  EXPECT_EQ(window.FCurrentProject->Nodes.Count(), 1);
  EXPECT_FALSE(std::filesystem::exists(Folder + "R.old~AllNodes.csv")) << "the replaced project's table";
  EXPECT_EQ(ReadTestFile(Folder + "R.pxp"), project + "Name=R\r\n");
}

// A deck the import cannot read whole is named with its line, and nothing is written or opened;
// a card skipped before it is named in a paragraph of the message's own.
TEST_F(ImportFormsTest, AFailedImportSaysSoAndWritesNothing) {
  TMainForm& window = Form();
  const std::string deck = Folder + "Bad.dat";
  WriteTestFile(deck, "JOB TR-20\r\nX  an odd card\r\n2  XSECTN   001\r\n");
  FileDialogs.Answers = {deck, Folder + "Bad.pxp"};
  Messages.Requests.clear();
  MenuAction(window, QStringLiteral("&TR-20..."))->trigger();
  EXPECT_TRUE(window.OpenProjects.empty());
  const std::string said = "TR-20 Import Failed: Missing ENDTBL statement for the table of line 3 in " + deck +
                           ", line 3\r\rSkipped earlier, perhaps where the file first went wrong: line 2";
  EXPECT_TRUE(Shown(said));
  EXPECT_FALSE(std::filesystem::exists(Folder + "Bad.pxp"));
  for (const TMessageDialogRequest& request : Messages.Requests)
    if (request.Text.find(said) != std::string::npos) {
      TMessageDialogForm dialog(request);
      dialog.show();
      KeepPicture(dialog, "tr20-import-failed.png");
    }
}

// A computation starting 10 h into its storm: the span starts with the rain, and the message
// window, where the import's notes go once the project is open, names the card.
TEST_F(ImportFormsTest, AComputationsStartTimeIsNamedInTheMessageWindow) {
  TMainForm& window = Form();
  TMesgForm messageWindow;  // as the program makes it at start
  window.MessageWindow = &messageWindow;
  const std::string deck = Folder + "Late.dat";
  std::string text = SmallDeck();
  text.replace(text.find("0.0 "), 4, "10.0");
  WriteTestFile(deck, text);
  FileDialogs.Answers = {deck, Folder + "Late.pxp"};
  MenuAction(window, QStringLiteral("&TR-20..."))->trigger();
  ASSERT_EQ(window.OpenProjects.size(), 1u) << testing::PrintToString(MessageTexts());
  EXPECT_EQ(window.FCurrentProject->TimeSpanStart, 0);
  window.ActionViewMesgs->trigger();
  bool named = false;
  for (int row = 0; row < messageWindow.MesgList->count(); ++row)
    named |= messageWindow.MesgList->item(row)->text().startsWith(
        QStringLiteral("Line 3: the computation starts at 10 h, after the rain starts (0 h)"));
  EXPECT_TRUE(named);
  KeepPicture(messageWindow, "messages.png");
}

// A WinTR-20 file of a sub-area and a storm makes a project of one event and no node: the import's
// warning that it skipped input goes to the message window, and no alert says that calculation
// warnings occurred, as nothing was calculated.
TEST_F(ImportFormsTest, AnImportsWarningIsNoCalculationWarning) {
  TMainForm& window = Form();
  TMesgForm messageWindow;  // as the program makes it at start
  window.MessageWindow = &messageWindow;
  const std::string file = Folder + "Site.inp";
  WriteTestFile(file, DeckText({"WinTR-20: Version 1.11", "Site", "One storm", "SUB-AREA:",
                                Columns({{11, "Area1"}, {21, "Outlet"}, {31, "0.5"}, {41, "75"}}),
                                "STORM ANALYSIS:",
                                Columns({{11, "2-Yr"}, {31, "0.0"}, {41, "3.0"}, {51, "Type II"}, {61, "2"}}),
                                ""}));
  FileDialogs.Answers = {file, Folder + "Site.pxp"};
  Messages.Requests.clear();
  MenuAction(window, QStringLiteral("&TR-20..."))->trigger();
  ASSERT_EQ(window.OpenProjects.size(), 1u) << testing::PrintToString(MessageTexts());
  EXPECT_EQ(window.FCurrentProject->Nodes.Count(), 0);
  EXPECT_EQ(window.FCurrentProject->RainEvents.Count(), 1);
  window.ActionViewMesgs->trigger();
  bool warned = false;
  for (int row = 0; row < messageWindow.MesgList->count(); ++row)
    warned |= messageWindow.MesgList->item(row)->text().contains(QStringLiteral("[68] Warning: Input data skipped"));
  EXPECT_TRUE(warned);
  EXPECT_FALSE(Shown("Calculation Warnings Have Occurred!")) << testing::PrintToString(MessageTexts());
}

// Cancel in the status window stops the import: no project file, nothing opened.
TEST_F(ImportFormsTest, CancelLeavesNoHalfProject) {
  TMainForm& window = Form();
  const std::string deck = Folder + "Small.dat";
  WriteTestFile(deck, SmallDeck());
  FileDialogs.Answers = {deck, Folder + "Small.pxp"};
  bool clicked = false;
  QTimer::singleShot(0, [&clicked] {
    if (auto* status = OpenForm<TImportStatusForm>()) {
      status->btnCancel->click();
      clicked = true;
    }
  });
  MenuAction(window, QStringLiteral("&TR-20..."))->trigger();
  EXPECT_TRUE(clicked);
  EXPECT_TRUE(window.OpenProjects.empty());
  EXPECT_FALSE(std::filesystem::exists(Folder + "Small.pxp"));
  for (const auto& entry : std::filesystem::directory_iterator(Folder))
    EXPECT_EQ(entry.path().filename().string().find(".pluvexis-import"), std::string::npos);
}

// While paused, a step waits for events and lets the processor rest; Continue lets it go on.
TEST_F(ImportFormsTest, PauseWaitsWithoutSpinning) {
  TImportStatusForm status(nullptr, "Importing");
  EXPECT_TRUE(status.isModal() || status.windowModality() == Qt::ApplicationModal);
  status.btnPause->click();
  EXPECT_EQ(status.btnPause->text(), QStringLiteral("&Continue"));
  // The clocks start before the timer: started after, a loaded machine's delay between the two
  // would count as time the step did not wait.
  const std::clock_t cpuStart = std::clock();
  const auto wallStart = std::chrono::steady_clock::now();
  bool continued = false;
  QTimer::singleShot(400, [&status, &continued] {
    continued = true;
    status.btnPause->click();
  });
  EXPECT_FALSE(status.Step("first"));
  const double cpu = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  EXPECT_TRUE(continued) << "the paused step went on before Continue";
  EXPECT_GE(wall, 0.35);
  EXPECT_LT(cpu, 0.5 * wall) << "a paused step must not spin";
  EXPECT_EQ(status.LastMessage(), "first");

  // Cancel during a pause: the step returns at once without logging its message.
  status.btnPause->click();
  QTimer::singleShot(50, [&status] { status.btnCancel->click(); });
  EXPECT_TRUE(status.Step("second"));
  EXPECT_EQ(status.LastMessage(), "Canceling...");
}

TEST_F(ImportFormsTest, ClosingByTheFrameDuringTheImportCancels) {
  TMainForm& window = Form();
  TImportStatusForm status(&window, "Importing");
  EXPECT_TRUE(window.CommandsMustWait()) << "commands queued during the import wait for its end";
  status.close();
  EXPECT_TRUE(status.Cancelled());
  EXPECT_TRUE(status.isVisible()) << "the window stays until the import ends";
  status.Finish();  // closes at once: "Close automatically when done" is on
  EXPECT_FALSE(status.isVisible());
}

TEST_F(ImportFormsTest, TheBarIsFullAtDone) {
  TImportStatusForm status(nullptr, "Importing");
  for (const char* line : {"one", "two", "three"}) status.Step(line);
  status.Finish();
  EXPECT_EQ(status.LastMessage(), "Done");
  EXPECT_EQ(status.ProgressBar->value(), status.ProgressBar->maximum());
}

TEST_F(ImportFormsTest, StatusWindowPicture) {
  TImportStatusForm status(nullptr, "Importing Site.dat");
  status.Step("JOB TR-20");
  status.Step("6  RUNOFF 1 001");
  // What the import found, logged at its end.
  status.Log("Skipped line 7: * depth from NOAA Atlas 14, 2023");
  status.Log("[68] Warning: Input data skipped");
  const QImage picture = KeepPicture(status, "status.png");
  EXPECT_FALSE(picture.isNull());
  EXPECT_EQ(status.LastMessage(), "[68] Warning: Input data skipped");
}

// ---- The picker of earlier projects ----

std::string IndexFile(int layout, std::initializer_list<std::pair<int, std::string>> entries) {
  TBdatWriter w;
  w.Record(1).Int16(layout);
  if (layout == 3) {
    w.Int16(static_cast<int>(entries.size()));
    int record = 2;
    for (const auto& [number, name] : entries) w.Record(record++).Int16(number).Str(name).Str("");
  } else {
    for (const auto& [number, name] : entries) w.Int16(number).Str(name);
    w.Int16(0);
  }
  return w.Bytes();
}

TEST_F(ImportFormsTest, PickerListsTheIndexAndGivesTheProjectFile) {
  const std::string data = Folder + "pxdata/";
  std::filesystem::create_directories(data);
  TSel5Form picker;
  picker.ShowFolder(data);
  ASSERT_EQ(picker.ProjectList->count(), 1);
  EXPECT_EQ(picker.ProjectList->item(0)->text(), QStringLiteral("(none)"));
  picker.ProjectList->setCurrentRow(0);
  picker.btnOKClick();
  EXPECT_EQ(picker.result(), QDialog::Rejected) << "(none) opens nothing";

  WriteTestFile(data + "p0", IndexFile(2, {{12, "Main Street"}, {3, "Airport"}}));
  picker.ShowFolder(data);
  ASSERT_EQ(picker.ProjectList->count(), 2);
  picker.ProjectList->setCurrentRow(1);
  EXPECT_EQ(picker.ProjectList->currentItem()->text(), QStringLiteral("Main Street #12"));
  picker.btnOKClick();
  EXPECT_EQ(picker.ProjectFile, data + "P12");
  EXPECT_EQ(picker.ProjectName, "Main Street");
  EXPECT_EQ(Settings().ImpPath, data);

  WriteTestFile(data + "p0", IndexFile(3, {{5, "Harbour"}}));
  picker.ShowFolder(data);
  ASSERT_EQ(picker.ProjectList->count(), 1);
  EXPECT_EQ(picker.ProjectList->item(0)->text(), QStringLiteral("Harbour #5"));

  WriteTestFile(data + "p0", IndexFile(4, {}));
  picker.ShowFolder(data);
  EXPECT_EQ(picker.ProjectList->count(), 0);
  EXPECT_TRUE(Shown("Invalid Import Directory"));
}

// Before any import (the remembered folder does not exist) the picker starts in the user's
// projects folder, not at the root of the file system: its folder tree starts at the user's own
// folder, which holds it, and the other drive shows the whole file system.
TEST_F(ImportFormsTest, ThePickerStartsInTheProjectsFolderBeforeAnyImport) {
  const std::string projects = Folder + "Projects/";
  std::filesystem::create_directories(projects);
  ScopedEnvironment home("HOME", Folder.substr(0, Folder.size() - 1));
  Settings().ImpPath = Folder + "never-made/";
  Settings().ProjPath = projects;
  TSel5Form picker;
  picker.show();
  EXPECT_EQ(picker.Folder(), projects);
  auto* tree = picker.findChild<QTreeView*>(QStringLiteral("DirList"));
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(QDir(tree->model()->data(tree->rootIndex(), QFileSystemModel::FilePathRole).toString()),
            QDir(QString::fromStdString(Folder)))
      << "the tree starts at the root";
  picker.DriveComboBox->setCurrentIndex(1);
  EXPECT_EQ(tree->model()->data(tree->rootIndex(), QFileSystemModel::FilePathRole).toString(), QDir::rootPath());
  picker.reject();
}

TEST_F(ImportFormsTest, EarlierProjectFromTheProjectMenu) {
  TMainForm& window = Form();
  const std::string data = Folder + "pxdata/";
  std::filesystem::create_directories(data);
  WriteTestFile(data + "P0", IndexFile(2, {{7, "Main Street"}}));
  WriteTestFile(data + "P7", SmallEarlierDiagram());
  Settings().ImpPath = data;
  FileDialogs.Answers = {Folder + "Main Street.pxp"};
  QTimer::singleShot(0, [] {
    if (auto* picker = OpenForm<TSel5Form>()) {
      picker->ProjectList->setCurrentRow(0);
      picker->btnOKClick();
    }
  });
  MenuAction(window, QStringLiteral("&Pluvexis 5..."))->trigger();
  ASSERT_EQ(FileDialogs.Requests.size(), 1u);
  EXPECT_EQ(FileDialogs.Requests[0].Title, "Save Main Street.pxp As");
  ASSERT_EQ(window.OpenProjects.size(), 1u) << testing::PrintToString(MessageTexts());
  EXPECT_EQ(window.FCurrentProject->Name, "Main Street");
}

}  // namespace
