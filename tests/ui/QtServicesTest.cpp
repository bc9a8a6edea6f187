// The Qt services and the message dialog on screen (offscreen), and the small form helpers.
#include "platform/qt/QtServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/qt/QtMessageDialog.h"
#include "project/Settings.h"
#include "project/Utils.h"
#include "project/forms/FormUtils.h"
#include "HangGuard.h"

namespace {

class FakeHelp : public THelpService {
public:
  void ShowHelpContext(int helpContext) override { Contexts.push_back(helpContext); }
  std::vector<int> Contexts;
};

// TearDown runs even after a failed ASSERT, so a test may leave early, change Settings() or put
// the address of a local into PlatformServices() without cleaning up itself.
class QtServicesTest : public testing::Test {
protected:
  void SetUp() override { savedSettings = Settings(); }
  void TearDown() override {
    ResetPlatformServices();
    SetMessageDialogHook(nullptr);
    Settings() = savedSettings;
  }

private:
  TProgramSettings savedSettings;
};

// IgnoreCaption and CopyCaption relabel two standard buttons, so with this request mrIgnore means
// Details and mrYesToAll means Copy.
TMessageDialogRequest ErrorRequest() {
  TMessageDialogRequest request;
  request.Caption = "Pluvexis Error";
  // The text is Windows-1252, with 0xB0 as the degree sign. The trailing carriage returns are
  // there to be trimmed: the label is expected without them.
  request.Text = "Error 447:  Level 5\xB0 too high\r\r\r";
  request.Kind = mtError;
  request.Buttons = mbOK | mbIgnore | mbYesToAll | mbHelp;
  request.IgnoreCaption = "Details";
  request.CopyCaption = "Copy";
  request.CopyHint = "Copy message to clipboard";
  request.CheckBoxCaption = "Don't show this message again";
  request.HelpContext = 9447;
  request.SuppressBit = 22;
  return request;
}

void PressKey(QWidget* widget, int key) {
  // sendEvent delivers at once and does not take the event over, so it can live on the stack. The
  // widget gets the key whether or not it has the focus.
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
}

// Answers the modal message dialogs that come up, one action each, in order.
class ModalAnswerer {
public:
  explicit ModalAnswerer(std::vector<std::function<void(TMessageDialogForm&)>> actions)
      : actions(std::move(actions)) {
    // The timer ticks inside the event loop that a modal dialog runs, which lets the answer come
    // while the caller is still blocked.
    QObject::connect(&timer, &QTimer::timeout, [this] { Poll(); });
    timer.start(5);
  }
  size_t Done() const { return next; }

private:
  void Poll() {
    auto* form = dynamic_cast<TMessageDialogForm*>(QApplication::activeModalWidget());
    // A form may still be the active one on the next tick after its action, and last keeps it from
    // using up the following action. Once the actions run out a further dialog stays open and
    // blocks its caller, so pass one action for each dialog expected.
    if (!form || form == last || next >= actions.size()) return;
    last = form;
    // next moves on before the action runs, so a tick from an event loop started within the action
    // does not run it again.
    actions[next++](*form);
  }
  std::vector<std::function<void(TMessageDialogForm&)>> actions;
  size_t next = 0;
  QWidget* last = nullptr;
  // Declared last and so destroyed first: no tick can come once the actions are gone.
  QTimer timer;
};

TEST_F(QtServicesTest, ModelTextConversion) {
  EXPECT_EQ(ModelTextToQt("Caf\xE9 \x80\r\nline\rnext"), QString::fromUtf8("Café €\nline\nnext"));
  // A lone line feed and a full pair both become one pair, without doubling the carriage return. A
  // character outside Windows-1252 becomes a question mark.
  EXPECT_EQ(QtTextToModel(QString::fromUtf8("Café €\nline\r\nnext \u4E2D")), "Caf\xE9 \x80\r\nline\r\nnext ?");
  // A file's name in a message is the file system's UTF-8, shown as it is, never encoded twice.
  EXPECT_EQ(ModelTextToQt("Level 5\xB0 in /p/\xC3\xBCn\xC3\xAF\xE6\xB0\xB4.pxp"),
            QString::fromUtf8("Level 5° in /p/ünï\u6C34.pxp"));
}

TEST_F(QtServicesTest, ClipboardCarriesWindows1252) {
  TQtClipboardService clipboard;
  // A lone carriage return counts as a line break, so two in a row give an empty line. The text
  // does not come back byte for byte, as GetText returns a carriage return and line feed for each
  // break.
  clipboard.SetText("Pluvexis Error\r\rError 447:  5\xB0\r");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("Pluvexis Error\n\nError 447:  5°\n"));
  EXPECT_EQ(clipboard.GetText(), "Pluvexis Error\r\n\r\nError 447:  5\xB0\r\n");
}

TEST_F(QtServicesTest, DialogShowsCaptionButtonsAndCheckBox) {
  TMessageDialogForm form(ErrorRequest());
  EXPECT_EQ(form.windowTitle(), "Pluvexis Error");
  EXPECT_EQ(form.MessageLabel()->text(), QString::fromUtf8("Error 447:  Level 5° too high"));
  ASSERT_NE(form.DontShowCheckBox(), nullptr);
  EXPECT_EQ(form.DontShowCheckBox()->text(), "Don't show this message again");

  // ButtonFor finds a button by the result it gives and returns null when the request has none, so
  // ASSERT stops the test before a null is used.
  ASSERT_NE(form.ButtonFor(mrOk), nullptr);
  EXPECT_EQ(form.ButtonFor(mrOk)->text(), "OK");
  EXPECT_TRUE(form.ButtonFor(mrOk)->isDefault());
  ASSERT_NE(form.ButtonFor(mrIgnore), nullptr);
  EXPECT_EQ(form.ButtonFor(mrIgnore)->text(), "Details");
  ASSERT_NE(form.ButtonFor(mrYesToAll), nullptr);
  EXPECT_EQ(form.ButtonFor(mrYesToAll)->text(), "Copy");
  EXPECT_EQ(form.ButtonFor(mrYesToAll)->toolTip(), "Copy message to clipboard");
  ASSERT_NE(form.HelpButton(), nullptr);
  EXPECT_EQ(form.ButtonFor(mrCancel), nullptr);
  // OK, Details, Copy and Help; the check box is no QPushButton.
  EXPECT_EQ(form.findChildren<QPushButton*>().size(), 4);

  form.DontShowCheckBox()->setChecked(true);
  form.ButtonFor(mrOk)->click();
  EXPECT_EQ(form.Answer().Result, mrOk);
  EXPECT_TRUE(form.Answer().CheckBoxChecked);
}

TEST_F(QtServicesTest, DialogWithoutSuppressBitOrHelp) {
  TMessageDialogRequest request;
  request.Caption = "Pluvexis Confirm";
  request.Text = "Save changes?";
  request.Kind = mtConfirmation;
  request.Buttons = mbYes | mbNo | mbCancel;
  TMessageDialogForm form(request);
  EXPECT_EQ(form.DontShowCheckBox(), nullptr);
  EXPECT_EQ(form.HelpButton(), nullptr);
  EXPECT_EQ(form.ButtonFor(mrYes)->text(), "&Yes");
  EXPECT_TRUE(form.ButtonFor(mrYes)->isDefault());
  EXPECT_FALSE(form.Answer().CheckBoxChecked);
  // Escape answers mrCancel here because the request offers Cancel.
  PressKey(&form, Qt::Key_Escape);
  EXPECT_EQ(form.Answer().Result, mrCancel);
}

// A button's underlined letter pressed alone answers, whichever button has the focus; a letter
// no button carries, or one typed with Ctrl or Alt held, answers nothing.
TEST_F(QtServicesTest, AButtonsLetterAnswersTheQuestion) {
  struct Case {
    const char* name;
    TMsgDlgButtons buttons;
    int key;
    Qt::KeyboardModifiers modifiers;
    int expected;  // mrNone: the dialog stays open
  };
  // N belongs to No, so No to All answers to O when both are there.
  const Case cases[] = {
      {"Y answers Yes", mbYes | mbNo, Qt::Key_Y, Qt::NoModifier, mrYes},
      {"N answers No", mbYes | mbNo | mbCancel, Qt::Key_N, Qt::NoModifier, mrNo},
      {"with Shift too", mbYes | mbNo, Qt::Key_N, Qt::ShiftModifier, mrNo},
      {"O answers No to All", mbYes | mbNo | mbNoToAll, Qt::Key_O, Qt::NoModifier, mrNoToAll},
      {"R answers Retry", mbAbort | mbRetry | mbIgnore, Qt::Key_R, Qt::NoModifier, mrRetry},
      {"no button carries C", mbOK | mbCancel, Qt::Key_C, Qt::NoModifier, mrNone},
      {"Ctrl+Y is no answer", mbYes | mbNo, Qt::Key_Y, Qt::ControlModifier, mrNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMessageDialogRequest request;
    request.Caption = "Pluvexis Confirm";
    request.Text = "Delete 1 selected node(s)?";
    request.Kind = mtConfirmation;
    request.Buttons = c.buttons;
    TMessageDialogForm form(request);
    form.show();
    // The letter goes to the focused widget, as a user's typing would, and has to take effect from
    // there. The form itself stands in when nothing has the focus.
    QWidget* focused = form.focusWidget() ? form.focusWidget() : &form;
    QTest::keyClick(focused, static_cast<Qt::Key>(c.key), c.modifiers);
    EXPECT_EQ(form.Answer().Result, c.expected);
    EXPECT_EQ(form.isVisible(), c.expected == mrNone);
  }
}

TEST_F(QtServicesTest, HelpOpensTheTopicAndKeepsTheDialogOpen) {
  // Declared before the form and so destroyed after it, as PlatformServices() keeps this address
  // until TearDown.
  FakeHelp help;
  PlatformServices().Help = &help;
  TMessageDialogRequest request = ErrorRequest();
  request.Buttons = mbAbort | mbRetry | mbHelp;  // no cancelling button
  TMessageDialogForm form(request);
  form.show();
  form.HelpButton()->click();
  PressKey(&form, Qt::Key_F1);
  EXPECT_EQ(help.Contexts, (std::vector<int>{9447, 9447}));
  PressKey(&form, Qt::Key_Escape);
  EXPECT_TRUE(form.isVisible()) << "Escape without a cancelling button leaves the dialog open";
  EXPECT_EQ(form.Answer().Result, mrNone);
  form.ButtonFor(mrRetry)->click();
  EXPECT_EQ(form.Answer().Result, mrRetry);
  EXPECT_FALSE(form.isVisible());
}

TEST_F(QtServicesTest, QtHookShowsModallyAndReportsTheAnswer) {
  TQtMessageDialog hook;
  // Must exist before Show, which does not return until the dialog is answered.
  ModalAnswerer answerer({[](TMessageDialogForm& form) {
    form.DontShowCheckBox()->setChecked(true);
    form.ButtonFor(mrIgnore)->click();
  }});
  const TMessageDialogAnswer answer = hook.Show(ErrorRequest());
  EXPECT_EQ(answer.Result, mrIgnore);
  EXPECT_TRUE(answer.CheckBoxChecked);
  EXPECT_EQ(answerer.Done(), 1u);
}

TEST_F(QtServicesTest, CopyThroughTheRealDialogAndClipboard) {
  InstallQtServices();
  // Three dialogs come in turn: the error, the notice that it was copied, and the error once more,
  // since Copy does not settle it.
  ModalAnswerer answerer({
      [](TMessageDialogForm& form) { form.ButtonFor(mrYesToAll)->click(); },
      [](TMessageDialogForm& form) {
        EXPECT_EQ(form.MessageLabel()->text(), "Message has been copied to the clipboard");
        form.ButtonFor(mrOk)->click();
      },
      [](TMessageDialogForm& form) { form.ButtonFor(mrOk)->click(); },
  });
  Settings().SkipMesgs.reset();
  // The caller asks for OK alone and passes only "Disk full". The Copy button, the caption and the
  // "Error 447:" found in the clipboard are added on the way.
  EXPECT_EQ(ShowMessageDlg("Disk full", mtError, mbOK, {}, mrNone, 0, 9447), mrOk);
  EXPECT_EQ(answerer.Done(), 3u);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "Pluvexis Error\n\nError 447:  Disk full\n");
}

// Puts a stand-in sound player first on the search path for the life of the object.
class FakePlayer {
public:
  FakePlayer() : savedPath(qgetenv("PATH")) {
    const QString script = folder.filePath("paplay");
    QFile file(script);
    if (file.open(QIODevice::WriteOnly)) {
      // Records its argument, then plays "until" the release file appears (5 seconds at most).
      file.write("#!/bin/sh\necho \"$1\" >> \"$(dirname \"$0\")/played.txt\"\n"
                 "i=0\nwhile [ ! -e \"$(dirname \"$0\")/release\" ] && [ $i -lt 500 ]; do sleep 0.01; i=$((i+1)); done\n");
      // Linux refuses to execute a file that is still open for writing, so the script is closed
      // before it can be started.
      file.close();
      file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // The old path stays behind the folder because the script itself needs dirname and sleep from
    // it.
    qputenv("PATH", folder.path().toLocal8Bit() + ":" + savedPath);
  }
  ~FakePlayer() { qputenv("PATH", savedPath); }
  // Opening for writing creates the empty file, and the temporary QFile closes it at the end of
  // the statement.
  void Release() { QFile(folder.filePath("release")).open(QIODevice::WriteOnly); }
  QStringList Played() const {
    QFile file(folder.filePath("played.txt"));
    // No file means that the player has not run yet, which counts as nothing played.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromLocal8Bit(file.readAll()).split('\n', Qt::SkipEmptyParts);
  }
  QTemporaryDir folder;

private:
  QByteArray savedPath;
};

TEST_F(QtServicesTest, SoundPlaysWithoutCuttingOffTheOneStillPlaying) {
  FakePlayer player;
  ASSERT_TRUE(player.folder.isValid());
  const QString wave = player.folder.filePath("Calc.wav");
  QFile(wave).open(QIODevice::WriteOnly);
  TQtSoundService sound;
  sound.PlaySoundFile(player.folder.filePath("Missing.wav").toStdString());  // nothing to play
  sound.PlaySoundFile(wave.toStdString());
  // The service makes the player process a child of the application object, which is where the
  // test gets hold of it.
  auto* running = QCoreApplication::instance()->findChild<QProcess*>();
  ASSERT_NE(running, nullptr);
  ASSERT_TRUE(running->waitForStarted(HangGuardMs));
  sound.PlaySoundFile(wave.toStdString());  // still playing: not started again
  // Until now the script has been waiting for this file, which keeps the first sound running
  // during the second call.
  player.Release();
  ASSERT_TRUE(running->waitForFinished(HangGuardMs));
  EXPECT_EQ(player.Played(), QStringList{wave});
  sound.PlaySoundFile(wave.toStdString());  // done: plays again
  // The same QProcess runs again, and the release file is still there, so the script ends without
  // waiting.
  ASSERT_TRUE(running->waitForFinished(HangGuardMs));
  EXPECT_EQ(player.Played(), (QStringList{wave, wave}));
  // As a child of the application the process would outlast the test, and a later findChild could
  // pick it up.
  delete running;
}

TEST_F(QtServicesTest, BusyCursorNests) {
  TQtBusyCursorService busy;
  busy.BeginBusy();
  busy.BeginBusy();
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  // Two begins need two ends, so the wait cursor stays after the first.
  busy.EndBusy();
  EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
  busy.EndBusy();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  busy.EndBusy();  // one too many is harmless
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(QtServicesTest, HelpPageOfAContext) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // Without a help folder of its own the program looks beside itself.
  Settings().HelpFolder.clear();
  Settings().ProgramFolder = folder.path().toStdString() + "/";
  EXPECT_EQ(TQtHelpService::HelpPageFor(9447), "");
  ASSERT_TRUE(QDir(folder.path()).mkdir("help"));
  // A failed ASSERT_TRUE returns from the lambda alone, not from the test, and needs the lambda to
  // return void.
  auto touch = [&](const QString& name) {
    QFile file(folder.filePath("help/" + name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  };
  touch("index.html");
  // A context without a page of its own falls back to index.html. Once 9447.html exists it is
  // preferred, though the index is still there.
  EXPECT_EQ(TQtHelpService::HelpPageFor(9447), folder.filePath("help/index.html"));
  touch("9447.html");
  EXPECT_EQ(TQtHelpService::HelpPageFor(9447), folder.filePath("help/9447.html"));
}

TEST_F(QtServicesTest, InstallerReplacesTheDefaults) {
  InstallQtServices();
  // dynamic_cast gives null for a service of another class as well as for a missing one, so a
  // default left in place fails here.
  EXPECT_NE(dynamic_cast<TQtClipboardService*>(PlatformServices().Clipboard), nullptr);
  EXPECT_NE(dynamic_cast<TQtEventPumpService*>(PlatformServices().EventPump), nullptr);
  EXPECT_NE(dynamic_cast<TQtBusyCursorService*>(PlatformServices().BusyCursor), nullptr);
  EXPECT_NE(dynamic_cast<TQtSoundService*>(PlatformServices().Sound), nullptr);
  EXPECT_NE(dynamic_cast<TQtShellService*>(PlatformServices().Shell), nullptr);
  EXPECT_NE(dynamic_cast<TQtHelpService*>(PlatformServices().Help), nullptr);
  EXPECT_NE(dynamic_cast<TQtMessageDialog*>(&MessageDialogHook()), nullptr);
}

TEST_F(QtServicesTest, SetCheckedSilentlyRunsNoHandler) {
  QCheckBox box;
  int handlerRuns = 0;
  QObject::connect(&box, &QCheckBox::toggled, [&] { ++handlerRuns; });
  SetCheckedSilently(&box, true);
  EXPECT_TRUE(box.isChecked());
  SetCheckedSilently(&box, false);
  EXPECT_FALSE(box.isChecked());
  EXPECT_EQ(handlerRuns, 0);
  box.setChecked(true);
  EXPECT_EQ(handlerRuns, 1) << "the handler is attached again";
}

TEST_F(QtServicesTest, ScaleGridToScreen) {
  QStandardItemModel model(3, 3);
  QTableView grid;
  grid.setModel(&model);
  QHeaderView* columns = grid.horizontalHeader();
  // With the style's own minimum the header would widen the 1 pixel column, and the rows could not
  // start at 2 pixels.
  columns->setMinimumSectionSize(0);
  columns->resizeSection(0, 100);
  columns->resizeSection(1, 1);
  columns->resizeSection(2, 50);
  grid.verticalHeader()->setMinimumSectionSize(0);
  grid.verticalHeader()->setDefaultSectionSize(2);
  const int textRow = QFontMetrics(grid.font()).height() + 1 + 1;

  Settings().ResizeGrids = false;
  // With ResizeGrids off nothing changes, not even rows too low for their text.
  ScaleGridToScreen(&grid, 120);
  EXPECT_EQ(columns->sectionSize(0), 100);
  EXPECT_EQ(grid.verticalHeader()->defaultSectionSize(), 2);

  Settings().ResizeGrids = true;
  // A factor below 1 is not applied to the columns, or the first would shrink to 96. The rows are
  // still raised from 2 pixels to the height of the text.
  ScaleGridToScreen(&grid, 96);  // factor 0.96: the columns stay
  EXPECT_EQ(columns->sectionSize(0), 100);
  EXPECT_EQ(grid.verticalHeader()->defaultSectionSize(), textRow);

  ScaleGridToScreen(&grid, 120);  // factor 1.2
  // 100 * 1.2 = 120, and likewise 50 becomes 60. The rows already fit their text and are not
  // multiplied.
  EXPECT_EQ(columns->sectionSize(0), 120);
  EXPECT_EQ(columns->sectionSize(1), 1) << "columns of 1 pixel stay";
  EXPECT_EQ(columns->sectionSize(2), 60);
  EXPECT_EQ(grid.verticalHeader()->defaultSectionSize(), textRow) << "never lowered";
}

}  // namespace
