// The main window's life: the node palette, titles, Auto Calc, the backup tick, the exception
// policy, the halt, the splash and the tutorial offer.
#include "shell/Main.h"

#include <QAbstractEventDispatcher>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include "MainTestSupport.h"
#include "project/DiagDisp.h"
#include "project/EditorServices.h"
#include "project/Futils.h"
#include "project/PXTypes.h"
#include "reports/Printer.h"
#include "forms/AppException.h"
#include "forms/DiagramBox.h"
#include "shell/Splash.h"

namespace {

TEST_F(MainFormTest, AMissingPaletteGivesFiveNodesInAColumnAndWritesNothing) {
  TMainForm& window = Form();
  ASSERT_TRUE(window.PaletteProject);
  const TProject& palette = *window.PaletteProject;
  struct Expected {
    TNodeType type;
    const char* number;
    const char* name;
  };
  const Expected expected[] = {{ntSubcat, "Subcat", "Subcatchment"},
                               {ntReach, "Reach", "Reach"},
                               {ntPond, "Pond", "Pond"},
                               {ntLink, "Link", "Link"},
                               {ntText, "Text", "Text/Image"}};
  ASSERT_EQ(palette.Nodes.Count(), 5);
  // Laid out with the spacing of the symbol size before it grew by 1.9.
  const double spacing = 2 * palette.NodeDiam / 1.9;
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(expected[i].number);
    const TNode* node = palette.Nodes[i];
    EXPECT_EQ(node->Type, expected[i].type);
    EXPECT_EQ(node->Number, expected[i].number);
    EXPECT_EQ(node->Name, expected[i].name);
    EXPECT_DOUBLE_EQ(node->X, 0);
    EXPECT_NEAR(node->Y, -spacing * i, 1e-9);
  }
  EXPECT_FALSE(palette.GridShow);
  EXPECT_FALSE(palette.GridSnap);
  EXPECT_FALSE(palette.BGShow);
  EXPECT_EQ(palette.NameHeight, 0);
  EXPECT_TRUE(palette.Name.empty()) << "the palette is never a project file";
  for (const TMessageDialogRequest& request : Messages.Requests)
    EXPECT_EQ(request.HelpContext, 9125) << "a missing palette is no error: " << request.Text;
  // Nothing was made where the palette is looked for.
  EXPECT_TRUE(FolderEntries(Folder + "program").empty());
  EXPECT_TRUE(FolderEntries(Folder + "appdata").empty());
}

// The paint boxes are freed after the window's own part: as the window goes the platform hides
// them, and a paint, resize or change they see then must call into no part of a window that is
// gone.
TEST_F(MainFormTest, ThePaintBoxesCallNothingOfAWindowThatIsGoing) {
  TMainForm& window = Form();
  struct THideWatch : QObject {
    std::vector<TDiagramBox*> Boxes;
    int Hidden = 0;
    int Callbacks = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() != QEvent::Hide) return false;
      for (TDiagramBox* box : Boxes)
        if (watched == box) {
          ++Hidden;
          Callbacks += static_cast<bool>(box->OnPaint) + static_cast<bool>(box->OnResize) +
                       static_cast<bool>(box->OnInvalidate);
        }
      return false;
    }
  } watch;
  watch.Boxes = {window.pbPalette, window.pbDiagram};
  for (TDiagramBox* box : watch.Boxes) box->installEventFilter(&watch);
  form.reset();
  EXPECT_EQ(watch.Hidden, 2);
  EXPECT_EQ(watch.Callbacks, 0);
}

TEST_F(MainFormTest, ThePaletteIsReadAsDataAndScalesWithItsPaintBox) {
  const std::string palette = Copy("Palette.pxp", "program/Palette.pxp");
  const std::string before = ReadTestFile(palette);
  TMainForm& window = Form();
  ASSERT_EQ(window.PaletteProject->Nodes.Count(), 2);
  EXPECT_EQ(window.PaletteProject->Nodes[0]->Number, "P1");
  EXPECT_EQ(window.PaletteProject->Nodes[1]->Number, "L1");
  // Read, nothing more: no lock, no backup, no change to the file or its folder.
  EXPECT_FALSE(window.PaletteProject->FileLock.Locked());
  EXPECT_EQ(ReadTestFile(palette), before);
  EXPECT_EQ(FolderEntries(Folder + "program"), std::vector<std::string>{"Palette.pxp"});

  // The column's width fills the paint box whatever its width.
  const TDiagDisp& view = *window.PaletteProject->Display;
  const double width = window.PaletteWindow.X2 - window.PaletteWindow.X1;
  ASSERT_GT(width, 0);
  EXPECT_DOUBLE_EQ(view.Scale, view.ClientWidth() / width);
  window.panPalette->setFixedWidth(120);
  QApplication::processEvents();
  EXPECT_EQ(view.ClientWidth(), window.pbPalette->width());
  EXPECT_DOUBLE_EQ(view.Scale, window.pbPalette->width() / width);
}

TEST_F(MainFormTest, ABrokenPaletteKeepsWhatWasReadAndSaysWhy) {
  WriteTestFile(Folder + "program/Palette.pxp", "[Pluvexis]\r\nTimeInc=abc\r\n");
  TMainForm& window = Form();
  EXPECT_TRUE(Shown("Cannot load file"));
  EXPECT_EQ(window.PaletteProject->Nodes.Count(), 5) << "left empty, it is filled as a missing one";
}

TEST_F(MainFormTest, CreationSwitchesAutoCalcOnAndTheTitleFollowsTheProject) {
  TMainForm& window = Form();
  EXPECT_TRUE(window.Created);
  EXPECT_TRUE(window.AutoCalc());
  EXPECT_TRUE(window.SetAuto->isChecked());
  EXPECT_EQ(ShellServices().MainWindow, &window);
  EXPECT_EQ(&EditorServices(), &window.Editors.Nodes) << "nodes open their editors through the window's";
  window.SetAutoCalc(false);
  EXPECT_FALSE(AutoCalcOn());
  EXPECT_FALSE(window.SetAuto->isChecked());

  window.RefreshUI();
  EXPECT_EQ(window.windowTitle().toStdString(), "Pluvexis " + VersionText());
  EXPECT_EQ(window.DiagramCaption, "Click here to open or create a project");
  TProject* project = window.OpenProject(Copy("Site.pxp"), true);
  ASSERT_TRUE(project);
  EXPECT_EQ(window.windowTitle().toStdString(), "Site - Pluvexis " + VersionText());
  EXPECT_EQ(window.DiagramCaption, "");
  project->SetReadOnly(true);
  window.RefreshUI();
  EXPECT_EQ(window.windowTitle().toStdString(), "Site [read-only] Pluvexis " + VersionText());
}

TEST_F(MainFormTest, WithoutAPrinterTheStartSaysPrintingIsDisabled) {
  // The tests install no printer.
  Form();
  ASSERT_FALSE(Messages.Requests.empty());
  EXPECT_EQ(Messages.Requests.front().HelpContext, 9125);
  EXPECT_NE(Messages.Requests.front().Text.find("No default printer selected."), std::string::npos);
}

TEST_F(MainFormTest, TheBackupTickBacksUpChangesOlderThanTheInterval) {
  constexpr double Minute = 1.0 / 1440;
  struct Case {
    const char* name;
    int backupInt;          // minutes
    double changedMinutes;  // before the tick
    bool written;
    double wallStepMinutes = 0;  // the wall clock set apart after the change
  };
  const Case cases[] = {
      {"no backups", 0, 60, false},
      {"change older than the interval", 5, 6, true},
      {"change too recent", 5, 4, false},
      // Intervals are measured on the steady clock: a time server setting the wall clock back
      // stops no backup.
      {"the wall clock set back an hour", 5, 6, true, -60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings().BackupInt = c.backupInt;
    TMainForm& window = Form();
    TProject* project = window.OpenProject(Copy("Site.pxp"), true);
    ASSERT_TRUE(project);
    const std::string backup = project->BackupFileName();
    Clock.Value = 45000;
    Clock.WallStep = 0;
    project->Nodes[0]->SetPosition(12, 40);
    Clock.Value += c.changedMinutes * Minute;
    Clock.WallStep = c.wallStepMinutes * Minute;
    window.AutoBackupTick();
    EXPECT_EQ(FileExists(backup), c.written);
    if (c.written) {
      // Not again until the next change.
      std::filesystem::remove(backup);
      Clock.Value += 10 * Minute;
      window.AutoBackupTick();
      EXPECT_FALSE(FileExists(backup));
      project->Nodes[0]->SetPosition(14, 40);
      Clock.Value += 6 * Minute;
      window.AutoBackupTick();
      EXPECT_TRUE(FileExists(backup));
    }
    project->ClearModified();
    ASSERT_TRUE(window.CloseAllProjects(true));
    form.reset();
  }
}

// The policy, by the exact class of what reached the application.
class EMoreThanNonFatal : public ENonFatal {
public:
  using ENonFatal::ENonFatal;
};

TEST_F(MainFormTest, OnlyHarmlessExceptionsLetTheProgramGoOn) {
  struct Case {
    const char* name;
    std::function<void()> raise;
    bool ends;
  };
  const Case cases[] = {
      {"ENonFatal", [] { throw ENonFatal("not available yet"); }, false},
      {"EPrinter", [] { throw EPrinter("Unable to start printing"); }, false},
      {"a descendant of ENonFatal", [] { throw EMoreThanNonFatal("worse"); }, true},
      {"Exception", [] { throw Exception("Internal error: lost", 9900); }, true},
      {"a standard exception", [] { throw std::runtime_error("vector::at"); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMainForm& window = Form();
    TProject* project = window.OpenProject(Copy("Site.pxp"), true);
    ASSERT_TRUE(project);
    project->Nodes[1]->SetPosition(55, 20);
    Messages.Requests.clear();
    testing::internal::CaptureStderr();
    RunHandler(c.raise);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(Messages.Requests.size(), 1u);
    EXPECT_EQ(Messages.Requests[0].Kind, mtError);
    EXPECT_EQ(Terminated, c.ends ? std::vector<int>{1} : std::vector<int>{});
    // Before the program ends, the unsaved work goes to the backup.
    EXPECT_EQ(FileExists(project->BackupFileName()), c.ends);
    std::filesystem::remove(project->BackupFileName());
    Terminated.clear();
    project->ClearModified();
    ASSERT_TRUE(window.CloseAllProjects(true));
    form.reset();
  }
}

TEST_F(MainFormTest, AnExceptionRaisedInAPaintIsShownAfterIt) {
  Form();
  Messages.Requests.clear();
  {
    const TPaintingScope painting;
    ApplicationException(ENonFatal("drawing failed"));
    EXPECT_FALSE(Shown("drawing failed"));
  }
  QApplication::processEvents();
  EXPECT_TRUE(Shown("drawing failed"));
}

TEST_F(MainFormTest, HaltKeepsUnsavedWorkInBackupsAndEndsAtOnce) {
  TMainForm& window = Form();
  TProject* changed = window.OpenProject(Copy("Site.pxp"), true);
  TProject* unchanged = window.OpenProject(Copy("Site.pxp", "Other.pxp"), true);
  ASSERT_TRUE(changed && unchanged);
  changed->Nodes[0]->SetPosition(11, 40);
  testing::internal::CaptureStderr();
  window.WMUserCommand("/H Other.pxp/C");
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Halted, std::vector<int>{1}) << "unsaved work: not a clean end";
  EXPECT_TRUE(FileExists(changed->BackupFileName()));
  EXPECT_NE(said.find(changed->BackupFileName()), std::string::npos) << said;
  EXPECT_FALSE(FileExists(unchanged->BackupFileName()));
  EXPECT_EQ(window.OpenProjects.size(), 2u) << "nothing after the halt runs";
  EXPECT_TRUE(window.Halted);

  // As a new run: nothing unsaved, a clean end.
  changed->ClearModified();
  window.Halted = false;
  window.UnsavedWork = false;
  Halted.clear();
  window.WMUserCommand("/h");
  EXPECT_EQ(Halted, std::vector<int>{0});

  // A project closed after its save was refused (another program changed its file) left its
  // changes in the backup only: the halt says so, though no open project holds changes.
  window.Halted = false;
  Halted.clear();
  changed->Nodes[0]->SetPosition(12, 40);
  const std::string theirs = ReadTestFile(changed->ProjectFileName()) + "\r\n";
  WriteTestFile(changed->ProjectFileName(), theirs);
  ASSERT_TRUE(window.CloseProject(changed, true));
  testing::internal::CaptureStderr();
  window.WMUserCommand("/h");
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(Halted, std::vector<int>{1}) << "the refused save's work is only in its backup";
}

// The backup's place is said on standard error as the file system names it, escaped where a
// terminal would show something else (a line break, a byte that is no UTF-8).
TEST_F(MainFormTest, AnEndBySignalKeepsUnsavedWorkInBackupsAndEndsThroughTheEventLoop) {
  struct Case {
    const char* name;
    std::string project;  // its name without ".pxp"
    std::string said;     // how standard error names it and its backup
  };
  const Case cases[] = {
      {"a plain name", "S\xC3\xAFt\xC3\xA9",
       "of S\xC3\xAFt\xC3\xA9 are kept in the backup file " + Folder + "S\xC3\xAFt\xC3\xA9.pxp.bku\n"},
      {"a line break and a byte that is no UTF-8", "Site\nB\xFF",
       "of \"Site\\nB\\xff\" are kept in the backup file \"" + Folder + "Site\\nB\\xff.pxp.bku\"\n"},
      {"accented letters beside a line break", "S\xC3\xAFt\xC3\xA9\nB",
       "of \"S\xC3\xAFt\xC3\xA9\\nB\" are kept in the backup file \"" + Folder + "S\xC3\xAFt\xC3\xA9\\nB.pxp.bku\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form.reset();
    Terminated.clear();
    TMainForm& window = Form();
    TProject* changed = window.OpenProject(Copy("Site.pxp", c.project + ".pxp"), true);
    ASSERT_TRUE(changed);
    changed->Nodes[0]->SetPosition(11, 40);
    testing::internal::CaptureStderr();
    window.EndBySignal();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Terminated, std::vector<int>{1}) << "unsaved work: not a clean end";
    EXPECT_TRUE(Halted.empty()) << "the session is still to be saved";
    EXPECT_TRUE(FileExists(changed->BackupFileName()));
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    changed->ClearModified();
  }
}

TEST_F(MainFormTest, ASessionThatCannotBeSavedIsShownAndFails) {
  TMainForm& window = Form();
  const std::size_t before = Messages.Requests.size();
  WriteTestFile(Folder + "file", "");
  {
    ScopedEnvironment unusable("PLUVEXIS_CONFIG_DIR", Folder + "file/config");
    EXPECT_FALSE(window.SaveSession());
  }
  ASSERT_EQ(Messages.Requests.size(), before + 1);
  const TMessageDialogRequest& shown = Messages.Requests.back();
  EXPECT_EQ(shown.Kind, mtError);
  EXPECT_NE(shown.Text.find("settings"), std::string::npos) << shown.Text;
  EXPECT_TRUE(window.SaveSession()) << "saved, or failed, once";
}

TEST_F(MainFormTest, TheSplashEndsAfterItsTimeOrOnAClick) {
  Settings().StartupSwitch = false;
  Settings().SplashTime = 3;
  TSplashForm::ShowSplash(false);
  TSplashForm* splash = TSplashForm::Current();
  ASSERT_TRUE(splash);
  EXPECT_TRUE(TSplashForm::Showing());
  EXPECT_TRUE(splash->CloseText->isVisible());
  splash->TimerTimer();
  splash->TimerTimer();
  EXPECT_TRUE(TSplashForm::Showing()) << "one second is left";
  splash->TimerTimer();
  EXPECT_FALSE(TSplashForm::Showing());
  EXPECT_EQ(TSplashForm::Current(), nullptr);
  QApplication::processEvents();

  TSplashForm::ShowSplash(true);
  splash = TSplashForm::Current();
  ASSERT_TRUE(splash);
  EXPECT_EQ(splash->height(), 80);
  EXPECT_FALSE(splash->CloseText->isVisible()) << "compact: no closing hint";
  QTest::mouseClick(splash->Image, Qt::LeftButton);
  EXPECT_FALSE(TSplashForm::Showing());
  QApplication::processEvents();

  // Not shown when its time is 0 or the program starts quietly.
  Settings().SplashTime = 0;
  TSplashForm::ShowSplash(false);
  EXPECT_EQ(TSplashForm::Current(), nullptr);
  Settings().SplashTime = 3;
  Settings().StartupSwitch = true;
  TSplashForm::ShowSplash(false);
  EXPECT_EQ(TSplashForm::Current(), nullptr);
}

TEST_F(MainFormTest, AMessageWaitsUntilTheSplashHasGone) {
  Form();
  Settings().StartupSwitch = false;
  Settings().SplashTime = 30;
  TSplashForm::ShowSplash(false);
  ASSERT_TRUE(TSplashForm::Showing());
  // A hook that notes whether the splash was still there when the message came up.
  struct TSplashWitness : TMessageDialogHook {
    TMessageDialogAnswer Show(const TMessageDialogRequest&) override {
      SplashShowing = TSplashForm::Showing();
      return {mrOk, false};
    }
    bool SplashShowing = true;
  } witness;
  TMessageDialogHookScope scope(witness);
  QTimer::singleShot(20, [] { TSplashForm::CloseSplash(); });
  ShowMessageDlg("after the splash", mtInformation, mbOK);
  EXPECT_FALSE(witness.SplashShowing);
}

// The start's question waits for the splash, even answered long ago: the wait sleeps until the
// splash's countdown ends it, where a loop polling for the close turned thousands of times a
// second for the splash's whole time.
TEST_F(MainFormTest, WaitingForTheSplashLeavesTheProcessorFree) {
  Form();
  Settings().StartupSwitch = false;
  Settings().SplashTime = 1;
  Settings().SkipMesgs.set(1);  // the welcome question is not asked any more
  TSplashForm::ShowSplash(false);
  ASSERT_TRUE(TSplashForm::Showing());
  int turns = 0;
  const QMetaObject::Connection counting = QObject::connect(
      QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, [&turns] { ++turns; });
  const int answer = ShowMessageDlg("Welcome?", mtConfirmation, mbYes | mbNo, {}, mrNo, 1, 0);
  QObject::disconnect(counting);
  EXPECT_EQ(answer, mrNo);
  EXPECT_FALSE(TSplashForm::Showing()) << "the wait ends with the splash";
  // A tick of the countdown, the close and a few paints wake it; a poll wakes it without end.
  EXPECT_LT(turns, 100);
}

TEST_F(MainFormTest, MaximizingWarnsThatReportWindowsMayHide) {
  TMainForm& window = Form();
  Messages.Requests.clear();
  window.setWindowState(Qt::WindowMaximized);
  QApplication::processEvents();
  ASSERT_EQ(Messages.Requests.size(), 1u);
  EXPECT_EQ(Messages.Requests[0].Text.rfind("Maximizing the main window may hide report windows.", 0), 0u);
  EXPECT_EQ(Messages.Requests[0].SuppressBit, 10);
  EXPECT_EQ(Messages.Requests[0].HelpContext, 805);
  window.setWindowState(Qt::WindowNoState);
  QApplication::processEvents();
  EXPECT_EQ(Messages.Requests.size(), 1u) << "only on becoming maximized";
}

TEST_F(MainFormTest, TheTutorialIsOfferedUnlessTheStartIsQuiet) {
  struct Case {
    const char* name;
    bool quietStart;
    bool suppressed;
    int answer;
    bool offered;
    bool helpOpened;
  };
  const Case cases[] = {
      {"quiet start", true, false, mrYes, false, false},
      {"Yes opens the tutorial", false, false, mrYes, true, true},
      {"No", false, false, mrNo, true, false},
      {"suppressed answers No unseen", false, true, mrYes, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings().StartupSwitch = c.quietStart;
    Settings().SkipMesgs.reset();
    if (c.suppressed) Settings().SkipMesgs.set(1);
    Messages.Requests.clear();
    Help.Contexts.clear();
    TMainForm& window = Form();
    Messages.Requests.clear();
    if (c.offered) Messages.Answer(c.answer);
    window.ShowMainWindow("");
    EXPECT_EQ(Shown("Do you want to read the Tutorial?"), c.offered);
    EXPECT_EQ(Help.Contexts, c.helpOpened ? std::vector<int>{10000} : std::vector<int>{});
    EXPECT_EQ(Messages.PendingAnswers(), 0u);
    form.reset();
  }
}

// Unattended, the window stays hidden, so opening a project paints no diagram, and the welcome
// question nobody could answer is not asked.
TEST_F(MainFormTest, UnattendedTheWindowStaysHiddenAndNothingIsAsked) {
  Settings().StartupSwitch = false;
  Settings().SkipMesgs.reset();
  struct TPaintCounter : QObject {
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) ++Paints;
      return false;
    }
    int Paints = 0;
  } counter;
  TMainForm window(true);
  window.pbDiagram->installEventFilter(&counter);
  Messages.Requests.clear();
  window.ShowMainWindow("");
  ASSERT_TRUE(window.OpenProject(Copy("Site.pxp"), true));
  QApplication::processEvents();
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(counter.Paints, 0);
  EXPECT_FALSE(Shown("Do you want to read the Tutorial?"));
  window.CloseAllProjects(true);
}

}  // namespace
