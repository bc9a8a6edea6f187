// The text viewer as the Help menu opens it: the shipped notes, find without regard to case,
// printing through the page engine, and items hidden while their file is missing.
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include <fstream>

#include "ui/ModalDriver.h"
#include "project/PrintJob.h"
#include "reports/TextView.h"
#include "ui/shell/MainTestSupport.h"
#include "ui/TestPictures.h"

namespace {

// Drives the text viewer through the main window's Help menu and through ShowTextFile, then checks
// its widgets, the messages asked for and the lines sent to print. The fixture builds the window
// first and empties the message log, so a test can count the messages it causes. For printing,
// RecordingJob takes the place of the print service: it is installed with SetPrintJobService,
// keeps what it is given and must be taken out again before it goes out of scope.
class RecordingJob : public TPrintJobService {
public:
  bool BeginPrintJob(const std::string& title, TProject*) override {
    Title = title;
    return true;
  }
  void PrintText(const std::string& text, TPrintAlign, const TFontStyles&, int) override {
    // A call with an empty string is kept too, which lets the print test see that a blank line of
    // the file was not dropped.
    Lines.push_back(text);
  }
  void EndPrintJob() override { Ended = true; }
  std::string Title;
  std::vector<std::string> Lines;
  bool Ended = false;
};

class TextViewTest : public MainFormTest {
protected:
  TextViewTest() {
    // The window has to exist before the log is cleared; otherwise its start messages would count
    // as the test's own.
    Form();
    Messages.Requests.clear();  // what the window said at its start
  }

  // The viewer the Help menu item opened (the newest one).
  TTextViewForm* OpenFromHelp(const char* caption) {
    QAction* item = MenuItem(Form().HelpMenu, caption);
    // The menu is never really popped up here, so the signal that updates the visibility of its
    // items is sent by hand.
    emit Form().HelpMenu->aboutToShow();
    EXPECT_TRUE(item->isVisible()) << caption;
    item->trigger();
    QApplication::processEvents();
    TTextViewForm* newest = nullptr;
    // The last visible viewer in Qt's list wins, so a caller that opens several closes each one
    // before the next. Null means that no viewer is open.
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* viewer = qobject_cast<TTextViewForm*>(widget); viewer && viewer->isVisible()) newest = viewer;
    return newest;
  }
  std::string Selected(TTextViewForm& viewer) {
    return viewer.TextBox->textCursor().selectedText().toStdString();
  }
};

TEST_F(TextViewTest, HelpInfoItemsShowTheShippedNotesReadOnlyInFixedPitch) {
  for (const char* caption : {"C&hamber Info", "&UH Info", "R&ainfall Info", "I&DF Info", "R&eadme file"}) {
    TTextViewForm* viewer = OpenFromHelp(caption);
    ASSERT_NE(viewer, nullptr) << caption;
    EXPECT_TRUE(viewer->TextBox->isReadOnly());
    EXPECT_FALSE(viewer->TextBox->toPlainText().isEmpty()) << caption;
    EXPECT_EQ(viewer->TextBox->font().styleHint(), QFont::TypeWriter);
    EXPECT_EQ(viewer->cbWordWrap->isChecked(), std::string(caption) == "R&eadme file") << caption;
    EXPECT_EQ(viewer->windowTitle().toStdString(), "Pluvexis Text Viewer");
    if (std::string(caption) == "R&ainfall Info") KeepPicture(*viewer, "text-view.png");
    viewer->close();
  }
  EXPECT_TRUE(Messages.Requests.empty());
}

TEST_F(TextViewTest, ItemsOfMissingFilesAreHidden) {
  std::filesystem::create_directories(Folder + "emptydata");
  // The data folder changes before the signal is sent, because the items are shown or hidden in
  // answer to that signal.
  TDataFolderAt empty(Folder + "emptydata/");
  emit Form().HelpMenu->aboutToShow();
  for (const char* caption : {"C&hamber Info", "&UH Info", "R&ainfall Info", "I&DF Info", "R&eadme file"})
    EXPECT_FALSE(MenuItem(Form().HelpMenu, caption)->isVisible()) << caption;
}

TEST_F(TextViewTest, FindIgnoresCaseStartsAtTheTopAndStartsOverAfterTheLastMatch) {
  const std::string file = Folder + "notes.txt";
  std::ofstream(file) << "Alpha beta\r\nGAMMA alpha\r\n";
  TTextViewForm* viewer = ShowTextFile(&Form(), file, false);
  ASSERT_NE(viewer, nullptr);
  viewer->FindBox->setText("ALPHA");
  struct Step {
    int Position;  // -1: not found
    const char* Button;
  };
  // "Alpha beta" is 10 characters and the line end counts as one, so the second line starts at 11
  // and its "alpha" at 11 + 6 = 17. The third click finds nothing and turns the caption back to
  // Find; the fourth starts at 0 again.
  for (const Step& step : {Step{0, "&Find Next"}, Step{17, "&Find Next"}, Step{-1, "&Find"}, Step{0, "&Find Next"}}) {
    viewer->FindButton->click();
    EXPECT_EQ(viewer->FoundPosition(), step.Position);
    EXPECT_EQ(viewer->FindButton->text().toStdString(), step.Button);
    if (step.Position >= 0) { EXPECT_EQ(Selected(*viewer), step.Position == 0 ? "Alpha" : "alpha"); }
  }
  ASSERT_EQ(Messages.Requests.size(), 1u);
  EXPECT_EQ(Messages.Requests[0].Text, "Text not found: ALPHA");
  viewer->FindBox->setText("beta");  // a new text searches from the top again
  EXPECT_EQ(viewer->FoundPosition(), -1);
  viewer->FindBox->clear();
  viewer->FindButton->click();
  EXPECT_EQ(Messages.Requests.back().Text, "Please enter text to find ");
  viewer->close();
}

TEST_F(TextViewTest, NoFileNoWindowAndAnUnreadableFileIsReported) {
  EXPECT_EQ(ShowTextFile(&Form(), "", false), nullptr);
  EXPECT_EQ(ShowTextFile(&Form(), Folder + "missing.txt", false), nullptr);
  // One message for two calls: an empty name is passed over silently, a missing file is reported.
  ASSERT_EQ(Messages.Requests.size(), 1u);
  EXPECT_NE(Messages.Requests[0].Text.find("missing.txt"), std::string::npos);
}

TEST_F(TextViewTest, PrintsEveryLineThroughThePageEngine) {
  RecordingJob job;
  SetPrintJobService(&job);
  const std::string file = Folder + "print.txt";
  std::ofstream(file) << "first\r\n\r\nthird\r\n";
  TTextViewForm* viewer = ShowTextFile(&Form(), file, true);
  ASSERT_NE(viewer, nullptr);
  viewer->btnPrint->click();
  // job is a local object, so the service lets go of it as soon as the click has printed.
  SetPrintJobService(nullptr);
  EXPECT_EQ(job.Title, "Pluvexis Text Viewer");
  // The line end after "third" closes that line and adds no empty fourth one.
  EXPECT_EQ(job.Lines, (std::vector<std::string>{"first", "", "third"}));
  EXPECT_TRUE(job.Ended);
  viewer->close();
}

}  // namespace
