// A long calculation in the main window, as a user watches it: the message window alone paints
// while it runs, a few times a second; Esc or the message window's Stop ends it, other input
// waits; without a screen nothing is shown or painted.
#include <QCloseEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <map>

#include "../../../bench/NetworkSupport.h"
#include "MainTestSupport.h"
#include "forms/DiagramBox.h"
#include "platform/WorkStop.h"
#include "platform/qt/QtServices.h"
#include "project/Mesg.h"
#include "project/forms/MesgForm.h"

namespace {

// Moves on by the message window's display interval at every reading: every poll of a run finds
// the window due and gives the interface its turn.
double EveryReadingIsDue() {
  static double now = 0;
  return now += TMesgLog::DisplayInterval;
}

// Counts the paints of each window while it lives.
class TPaintCounter : public QObject {
public:
  TPaintCounter() { QCoreApplication::instance()->installEventFilter(this); }
  ~TPaintCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->isWidgetType())
      ++Paints[static_cast<QWidget*>(watched)->window()];
    return false;
  }
  std::map<QWidget*, int> Paints;
};

// The main window and its message window as the program makes them, the program's event pump,
// and a network of 100 subcatchments and 100 ponds on disk.
class CalculationWatchTest : public MainFormTest {
protected:
  CalculationWatchTest() {
    PlatformServices().EventPump = &Pump;
    Settings().SkipMesgs.set(2);  // no warning alert in the way
    File = Folder + "network.pxp";
    WriteTestFile(File, network_bench::NetworkText(100));
    MessageLog().SetClock(EveryReadingIsDue);
  }
  ~CalculationWatchTest() override {
    MessageLog().SetClock(nullptr);
    messages.reset();
  }

  TProject& Open(bool unattended = false) {
    TMainForm& window = Form(unattended);
    // Gone before the next is made: a message window leaving takes the log's window with it.
    messages.reset();
    messages = std::make_unique<TMesgForm>(unattended);
    window.MessageWindow = messages.get();
    TProject* project = window.OpenProject(File, true);
    EXPECT_NE(project, nullptr);
    QApplication::processEvents();
    return *project;
  }

  TQtEventPumpService Pump;
  std::string File;
  std::unique_ptr<TMesgForm> messages;
};

TEST_F(CalculationWatchTest, EscOrTheStopButtonEndsTheRunAndOtherInputWaits) {
  enum TInput { Escape, StopClick, CloseAndKeys };
  struct Case {
    const char* name;
    TInput input;
    bool stops;
  };
  const Case cases[] = {{"Esc in the main window", Escape, true},
                        {"the message window's Stop", StopClick, true},
                        {"a close and other keys", CloseAndKeys, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TProject& project = Open();
    TMainForm& window = Form();
    // Waiting in the queue as the calculation starts: its first poll takes them.
    if (c.input == Escape) {
      QCoreApplication::postEvent(window.pbDiagram,
                                  new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    } else if (c.input == StopClick) {
      const QPointF inside(4, 4);
      QCoreApplication::postEvent(messages->btnStop,
                                  new QMouseEvent(QEvent::MouseButtonPress, inside, inside,
                                                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
      QCoreApplication::postEvent(messages->btnStop,
                                  new QMouseEvent(QEvent::MouseButtonRelease, inside, inside,
                                                  Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    } else {
      QCoreApplication::postEvent(&window, new QCloseEvent);
      QCoreApplication::postEvent(window.pbDiagram,
                                  new QKeyEvent(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier));
    }
    Messages.Requests.clear();
    EXPECT_EQ(project.CalculateAll(), !c.stops);
    EXPECT_TRUE(Messages.Requests.empty()) << "a stop says nothing";
    EXPECT_EQ(project.CalculatedCount() == project.NodeCount(true), !c.stops);
    EXPECT_FALSE(messages->btnStop->isVisible()) << "the Stop goes with the calculation";
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.IsProjectOpen(&project));
    EXPECT_TRUE(messages->isVisible());
    EXPECT_EQ(static_cast<std::size_t>(messages->MesgList->count()), MessageLog().Lines().size());
    // A run that ended shows its bar full: waited for, not read at the first look.
    if (!c.stops) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return messages->ProgressBar->value() == MesgProgressMax; }))
          << messages->ProgressBar->value();
    }
    ASSERT_TRUE(window.CloseProject(&project, true));
  }
}

// While a run polls, the message window paints and the others wait: the main window, asked to
// repaint as the run starts, paints once the run is over.
TEST_F(CalculationWatchTest, OnlyTheMessageWindowPaintsWhileARunLasts) {
  TProject& project = Open();
  TMainForm& window = Form();
  window.update();
  std::map<QWidget*, int> during;
  {
    TPaintCounter counter;
    ASSERT_TRUE(project.CalculateAll());
    during = counter.Paints;
  }
  EXPECT_GT(during[messages.get()], 0);
  EXPECT_EQ(during[&window], 0);
  EXPECT_TRUE(window.updatesEnabled());
  TPaintCounter after;
  QApplication::processEvents();
  EXPECT_GT(after.Paints[&window], 0);
}

// Nobody at the screen: the run's lines reach the message window, which is never shown, and no
// window paints.
TEST_F(CalculationWatchTest, UnattendedNothingIsShownOrPainted) {
  TProject& project = Open(true);
  Form().hide();  // the program never shows it unattended
  TPaintCounter counter;
  ASSERT_TRUE(project.CalculateAll());
  QApplication::processEvents();
  EXPECT_FALSE(messages->isVisible());
  EXPECT_GT(messages->MesgList->count(), 200);
  EXPECT_TRUE(counter.Paints.empty());
}

}  // namespace
