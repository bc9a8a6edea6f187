// The dialog bases: buttons and keys, centring, tool tips, help, tabs, the input-error box for
// any exception, focus targets of plain widgets, and uncaught exceptions of handlers.
#include "forms/Dialog1.h"

#include <QHelpEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolTip>

#include "ui/shell/ShellTestSupport.h"
#include "project/PXTypes.h"
#include "forms/AppException.h"
#include "forms/Dialog2.h"
#include "forms/FileDialogs.h"
#include "forms/InputError.h"

namespace {

// Adds nothing to ShellTest: the recorded message requests, help contexts and clipboard text that
// the tests read are reached through the base.
class DialogTest : public ShellTest {};

// A plain dialog whose OK accepts when its field is not empty.
class TNameDialog : public TDialog1Form {
public:
  // The widgets are parented to ClientArea, so Qt deletes them with the dialog and the raw
  // pointers below own nothing.
  TNameDialog() {
    Layout = new QVBoxLayout(ClientArea);
    Name = new QLineEdit(ClientArea);
    Other = new QLineEdit(ClientArea);
    Layout->addWidget(Name);
    Layout->addWidget(Other);
    HelpContext = 3300;
  }
  // An error raised inside the lambda makes TryInput return false after showing it, so accept is
  // skipped and the dialog stays open for a correction.
  void btnOKClick() override {
    if (TryInput([this] {
          if (Name->text().isEmpty()) RaiseInputError("A name is needed", Name);
        }))
      accept();
  }
  QVBoxLayout* Layout;
  QLineEdit* Name;
  QLineEdit* Other;
};

TEST_F(DialogTest, OkReadsTheFieldsAndStaysOpenOnABadOne) {
  TNameDialog dialog;
  dialog.show();
  // The focus starts on the other field, so finding it on Name afterwards shows that the error
  // moved it there.
  dialog.Other->setFocus();
  QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"A name is needed"});
  // The dialog has a help topic of its own, but the error was raised without one, and it is the
  // error that decides whether the box has a Help button.
  EXPECT_EQ(messages.Requests[0].Buttons, mbOK | mbYesToAll) << "no Help without a topic";
  EXPECT_EQ(dialog.focusWidget(), dialog.Name);
  dialog.Name->setText("Pond");
  QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(DialogTest, TheBaseOkSetsNoResultAndEscapeCancels) {
  TDialog1Form dialog;
  dialog.show();
  // Only an override such as TNameDialog's calls accept; the base click leaves the dialog open.
  QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  EXPECT_TRUE(dialog.isVisible());
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// Enter on a button presses that button, whichever is the default.
TEST_F(DialogTest, EnterPressesAFocusedButton) {
  TNameDialog dialog;
  dialog.show();
  // With a valid name, pressing OK by mistake would accept, so a Rejected result can only come
  // from Cancel.
  dialog.Name->setText("Pond");
  dialog.btnCancel->setFocus();
  QTest::keyClick(dialog.btnCancel, Qt::Key_Return);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// OK is every dialog's default: Enter in a field presses it, unless OK is disabled.
TEST_F(DialogTest, EnterPressesADefaultOkFromAField) {
  TNameDialog dialog;
  dialog.show();
  dialog.Name->setFocus();
  // The field is still empty, so a press that got through to the disabled OK would add a message.
  // The single message expected further down covers both key presses.
  dialog.btnOK->setEnabled(false);
  QTest::keyClick(dialog.Name, Qt::Key_Return);
  EXPECT_TRUE(dialog.isVisible());
  dialog.btnOK->setEnabled(true);
  QTest::keyClick(dialog.Name, Qt::Key_Return);
  EXPECT_TRUE(dialog.isVisible()) << "OK refused the empty name";
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"A name is needed"});
  dialog.Name->setText("Pond");
  QTest::keyClick(dialog.Name, Qt::Key_Return);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(DialogTest, HelpShowsTheFormsTopic) {
  TNameDialog dialog;
  QTest::mouseClick(dialog.btnHelp, Qt::LeftButton);
  EXPECT_EQ(help.Contexts, std::vector<int>{3300});
}

TEST_F(DialogTest, ToolTipsShowOnlyWhileEntryTipsIsOn) {
  for (const bool tips : {false, true}) {
    SCOPED_TRACE(tips ? "tips on" : "tips off");
    Settings().EntryTips = tips;
    TNameDialog dialog;
    EXPECT_EQ(dialog.ShowHint(), tips);
    dialog.Name->setToolTip("Name of the pond");
    dialog.show();
    // The event is sent straight to the field, so the test needs no hovering mouse and no wait for
    // the tip's delay.
    QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), dialog.Name->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(dialog.Name, &event);
    EXPECT_EQ(QToolTip::isVisible(), tips);
    // Tip visibility is application-wide, so it is cleared before the next pass or test.
    QToolTip::hideText();
  }
}

// Centred with its frame, the title bar a window manager adds counted in.
TEST_F(DialogTest, CentresOnTheActiveWindow) {
  QWidget main;
  main.setGeometry(100, 80, 800, 600);
  main.show();
  main.activateWindow();
  // Activation is asynchronous, and the dialog centres on whichever window is active when it is
  // shown.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
  TNameDialog dialog;
  dialog.show();
  const QRect frame = dialog.geometry().marginsAdded(DialogFrameMargins(dialog));
  // The centres are whole pixels, so halving odd sizes can shift them slightly; hence the small
  // tolerance.
  EXPECT_LE((frame.center() - main.frameGeometry().center()).manhattanLength(), 2);
}

// The frame (title bar included) stands wholly on the area of the screen holding the owner: a
// dialog taller than a 1366x768 screen's area keeps its title bar at the top, never above it.
TEST(PlaceDialogFrame, TheWholeFrameStandsOnTheOwnersScreen) {
  const QRect laptop(0, 0, 1366, 728);  // 1366x768 less a 40-pixel panel
  const QRect second(1366, 0, 1920, 1040);
  struct Case {
    const char* name;
    // Only the size of frame matters here, as each starts at 0,0; an empty owner rectangle stands
    // for no owner.
    QRect frame, owner, area, placed;
  } const cases[] = {
      {"centred on the owner", {0, 0, 400, 300}, {100, 50, 800, 600}, laptop, {300, 200, 400, 300}},
      {"an owner near the edge: moved in", {0, 0, 600, 400}, {900, 400, 466, 328}, laptop, {766, 328, 600, 400}},
      {"taller than the area: its top at the area's top", {0, 0, 626, 765}, {0, 0, 1366, 728}, laptop,
       {370, 0, 626, 765}},
      {"an owner on the second screen", {0, 0, 400, 300}, {2800, 900, 500, 140}, second, {2850, 740, 400, 300}},
      {"no owner: the area's centre", {0, 0, 400, 300}, {}, laptop, {483, 214, 400, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // For the owner near the edge, the centre is 900 + 233 = 1133 across and 400 + 164 = 564 down,
    // which would put a 600x400 frame at 833,364. The area allows at most 1366 - 600 = 766 and 728
    // - 400 = 328, so it is moved to 766,328.
    EXPECT_EQ(PlaceDialogFrame(c.frame, c.owner, c.area), c.placed);
  }
}

TEST_F(DialogTest, AFocusTargetTakesTheFocusOnlyWhenItCan) {
  TNameDialog dialog;
  dialog.show();
  TFocusTarget* target = FocusTargetOf(dialog.Name);
  EXPECT_EQ(FocusTargetOf(dialog.Name), target) << "one adapter per widget";
  EXPECT_TRUE(target->CanFocus());
  dialog.Name->setEnabled(false);
  EXPECT_FALSE(target->CanFocus());
  // Enabled again first, so that being hidden is the only reason left for the next refusal.
  dialog.Name->setEnabled(true);
  dialog.Name->hide();
  EXPECT_FALSE(target->CanFocus());
  EXPECT_EQ(FocusTargetOf(nullptr), nullptr);
}

// A tabbed dialog whose Apply reads two tabs, the second of which can be hidden.
class TTabbedDialog : public TDialog2Form {
public:
  TTabbedDialog() : TDialog2Form(nullptr, nullptr) {
    Second = AddTab("Second", 5100);
    Field = new QLineEdit(Second);
  }
  // SetErrorTab comes before a tab is read: it records where an error belongs and returns false
  // for a hidden tab, which then skips the field check.
  void ApplyTabs() override {
    if (SetErrorTab(General)) ++GeneralReads;
    if (SetErrorTab(Second) && Field->text().isEmpty()) RaiseInputError("Second is empty", Field);
  }
  // Records the outcome of each run, failed ones included, so the test can check their order.
  void AfterApply(bool succeeded) override { Outcomes.push_back(succeeded); }
  TTabSheet* Second;
  QLineEdit* Field;
  int GeneralReads = 0;
  std::vector<bool> Outcomes;
};

TEST_F(DialogTest, ApplyReadsVisibleTabsAndShowsTheFailingOne) {
  TTabbedDialog dialog;
  dialog.show();
  EXPECT_EQ(dialog.ActiveTab(), dialog.General);
  // General is read first, then the empty Second field raises. Apply therefore switches to Second,
  // keeps the dialog open and reports a failed outcome.
  QTest::mouseClick(dialog.btnApply, Qt::LeftButton);
  EXPECT_EQ(dialog.ActiveTab(), dialog.Second);
  EXPECT_EQ(dialog.ErrorTab, dialog.Second);
  EXPECT_TRUE(dialog.isVisible());
  dialog.SetTabVisible(dialog.Second, false);
  EXPECT_FALSE(dialog.SetErrorTab(dialog.Second));
  QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  EXPECT_EQ(dialog.ErrorTab, nullptr);
  EXPECT_EQ(dialog.result(), QDialog::Accepted) << "a hidden tab is not validated";
  EXPECT_EQ(dialog.GeneralReads, 2);
  EXPECT_EQ(dialog.Outcomes, (std::vector<bool>{false, true})) << "closing steps run both times";
}

TEST_F(DialogTest, ApplySitsBetweenCancelAndHelp) {
  TTabbedDialog dialog;
  EXPECT_EQ(dialog.btnCancel->nextInFocusChain(), dialog.btnApply);
  EXPECT_EQ(dialog.btnApply->nextInFocusChain(), dialog.btnHelp);
  // Second was added with topic 5100, which wins over the dialog's 5000; General falls back to the
  // dialog's.
  dialog.SetActiveTab(dialog.Second);
  dialog.HelpContext = 5000;
  QTest::mouseClick(dialog.btnHelp, Qt::LeftButton);
  dialog.SetActiveTab(dialog.General);
  QTest::mouseClick(dialog.btnHelp, Qt::LeftButton);
  EXPECT_EQ(help.Contexts, (std::vector<int>{5100, 5000}));
}

TEST_F(DialogTest, TheErrorBoxCarriesANumberedErrorsPrefix) {
  TNameDialog dialog;
  // Error 9447 is displayed as 447, and having a number also gives the box its Help button.
  dialog.ShowInputError(Exception("Bad time span", 9447));
  ASSERT_EQ(messages.Requests.size(), 1u);
  EXPECT_EQ(messages.Requests[0].Text, "Error 447:  Bad time span");
  EXPECT_EQ(messages.Requests[0].Buttons, mbOK | mbHelp | mbYesToAll);
}

TEST_F(DialogTest, CopyPutsTheMessageOnTheClipboard) {
  TNameDialog dialog;
  // The first answer presses the button that copies; the others are queued for boxes shown after
  // it.
  messages.Answer(mrYesToAll);
  messages.Answer(mrOk);
  messages.Answer(mrOk);
  dialog.ShowInputError(Exception("Bad value"));
  EXPECT_NE(clipboard.Text.find("Bad value"), std::string::npos);
}

TEST_F(DialogTest, HandlersPassWhatTheyLetThroughToTheApplication) {
  std::vector<std::string> seen;
  const TAppExceptionHandler previous =
      SetAppExceptionHandler([&](const std::exception& e) { seen.push_back(e.what()); });
  RunHandler([] { throw Exception("Printer jammed"); });
  RunHandler([] {});
  // Restored before seen goes out of scope, because the installed lambda holds a reference to it
  // and the handler is shared by the whole application.
  SetAppExceptionHandler(previous);
  EXPECT_EQ(seen, std::vector<std::string>{"Printer jammed"});
}

TEST_F(DialogTest, TheDefaultHandlerShowsTheException) {
  // The text shows the shortened number 120, while the help context keeps the full 9120.
  RunHandler([] { throw ENonFatal("Nothing lost", 9120); });
  ASSERT_EQ(messages.Requests.size(), 1u);
  EXPECT_EQ(messages.Requests[0].Text, "Error 120:  Nothing lost");
  EXPECT_EQ(messages.Requests[0].HelpContext, 9120);
}

}  // namespace
