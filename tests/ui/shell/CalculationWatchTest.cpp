// A long calculation in the main window, as a user watches it: the message window alone paints
// while it runs, a few times a second; Esc or the message window's Stop ends it, other input
// waits; without a screen nothing is shown or painted.
#include <QCloseEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <algorithm>

#include <map>

#include "../../../bench/NetworkSupport.h"
#include "MainTestSupport.h"
#include "ui/ModalDriver.h"
#include "forms/DiagramBox.h"
#include "platform/WorkStop.h"
#include "platform/qt/QtServices.h"
#include "project/Mesg.h"
#include "project/forms/MesgForm.h"
#include "reports/BaseReport.h"
#include "reports/CompReport.h"
#include "ui/TestPictures.h"

namespace {

// Moves on by the message window's display interval at every reading: every poll of a run finds
// the window due and gives the interface its turn.
double EveryReadingIsDue() {
  static double now = 0;
  return now += TMesgLog::DisplayInterval;
}

// Counts the paints of each window, and of each widget, while it lives.
class TPaintCounter : public QObject {
public:
  TPaintCounter() { QCoreApplication::instance()->installEventFilter(this); }
  ~TPaintCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->isWidgetType()) {
      ++Paints[static_cast<QWidget*>(watched)->window()];
      ++WidgetPaints[static_cast<QWidget*>(watched)];
    }
    return false;
  }
  std::map<QWidget*, int> Paints;
  std::map<QWidget*, int> WidgetPaints;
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

// A clock that stands still: no display falls due while the run lasts, as in a run shorter than
// the display interval.
double NeverDue() { return 0; }

TEST_F(CalculationWatchTest, EscOrTheStopButtonEndsTheRunAndOtherInputWaits) {
  enum TInput { Escape, StopClick, CloseAndKeys };
  struct Case {
    const char* name;
    TInput input;
    TMesgLog::TClock clock;
    bool stops;
  };
  const Case cases[] = {{"Esc in the main window", Escape, EveryReadingIsDue, true},
                        {"Esc as a run starts that ends before a display is due", Escape, NeverDue, true},
                        {"the message window's Stop", StopClick, EveryReadingIsDue, true},
                        {"the Stop as a short run starts", StopClick, NeverDue, true},
                        {"a close and other keys", CloseAndKeys, EveryReadingIsDue, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TProject& project = Open();
    TMainForm& window = Form();
    MessageLog().SetClock(c.clock);
    // Waiting in the queue as the calculation starts, as input the user gave with the command:
    // the run takes them before its first node, whether or not a display is due.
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
    // The window says where the run stopped, and the bar is left empty or full, never part-way: a
    // run that ended shows its bar full, waited for, not read at the first look.
    const std::string last = MesgLineText(MessageLog().Lines().back());
    EXPECT_EQ(last.rfind("Calculation stopped by the user at ", 0) == 0, c.stops) << last;
    if (c.stops) {
      EXPECT_EQ(messages->ProgressBar->value(), MesgProgressMin);
    } else {
      // The bound only stops a hang: a loaded machine may take its time.
      EXPECT_TRUE(QTest::qWaitFor([&] { return messages->ProgressBar->value() == MesgProgressMax; },
                                  60000))
          << messages->ProgressBar->value();
    }
    ASSERT_TRUE(window.CloseProject(&project, true));
    MessageLog().SetClock(EveryReadingIsDue);
  }
}

// The tool bar's Project button: stopped, it opens no report and the window names the node the
// run stopped at, the first it left not calculated; pressed again it calculates the rest, builds
// the report (the bar moving as the listings are built) and leaves the bar full.
TEST_F(CalculationWatchTest, TheProjectButtonStoppedSaysWhereAndThenReportsInFull) {
  TProject& project = Open();
  TMainForm& window = Form();
  QCoreApplication::postEvent(window.pbDiagram,
                              new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  window.ActionViewProject->trigger();
  EXPECT_TRUE(project.ReportWindows.empty());
  const TMesgItems stop = DecodeMesgLine(MessageLog().Lines().back());
  ASSERT_NE(stop.Node, nullptr) << MesgLineText(MessageLog().Lines().back());
  EXPECT_FALSE(stop.Node->Calculated);
  EXPECT_EQ(MesgLineText(MessageLog().Lines().back()),
            "Calculation stopped by the user at " + stop.Node->GetLabelWithName());
  EXPECT_EQ(messages->ProgressBar->value(), MesgProgressMin);
  messages->resize(560, 300);
  KeepPicture(*messages, "StoppedMessages.png");

  std::vector<int> positions;
  QObject::connect(messages->ProgressBar, &QProgressBar::valueChanged,
                   [&positions](int value) { positions.push_back(value); });
  window.ActionViewProject->trigger();
  ASSERT_EQ(project.ReportWindows.size(), 1u);
  EXPECT_EQ(project.CalculatedCount(), project.NodeCount(true));
  EXPECT_EQ(messages->ProgressBar->value(), MesgProgressMax);
  // Every reading is due here: the bar moved through the listings after the calculation.
  const auto full = std::find(positions.begin(), positions.end(), MesgProgressMax);
  ASSERT_NE(full, positions.end());
  EXPECT_NE(std::find_if(full, positions.end(),
                         [](int value) { return value > MesgProgressMin && value < MesgProgressMax; }),
            positions.end())
      << "the listings' progress shows after the calculation's";
  auto* report = dynamic_cast<TBaseReportForm*>(project.ReportWindows.back());
  ASSERT_NE(report, nullptr);
  report->resize(1000, 640);
  report->PageControl->setCurrentWidget(report->TabSummary);
  QApplication::processEvents();
  KeepPicture(*report, "ProjectReportNodeListing.png");
  KeepPicture(*messages, "ReportedMessages.png");
  ASSERT_TRUE(window.CloseProject(&project, true));
}

// A comparison calculates only what its nodes need: the bar is left full, not at the share of the
// project that was calculated.
TEST_F(CalculationWatchTest, ACompareLeavesTheBarFull) {
  TProject& project = Open();
  TMainForm& window = Form();
  project.SelectAll(false);
  for (const char* number : {"1P", "2P"}) project.FindNode(number)->SetSelected(true);
  window.UpdateEnabling();
  ASSERT_TRUE(window.ActionViewCompare->isEnabled());
  WhenModal<TCompReportForm>([](TCompReportForm&) {});
  window.ActionViewCompare->trigger();
  EXPECT_LT(project.CalculatedCount(), project.NodeCount(true) / 2) << "a part was calculated";
  EXPECT_EQ(messages->ProgressBar->value(), MesgProgressMax);
  ASSERT_TRUE(window.CloseProject(&project, true));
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

// A window held while a run lasts paints, after it, what was asked of it meanwhile and nothing
// more: the diagram, which the run did not change, is not drawn again (at 10,000 nodes drawing it
// took half as long as the calculation).
TEST_F(CalculationWatchTest, AfterARunAHeldWindowPaintsOnlyWhatWasAskedOfIt) {
  TProject& project = Open();
  TMainForm& window = Form();
  QApplication::processEvents();
  ASSERT_TRUE(project.CalculateAll());
  {
    TPaintCounter after;
    QApplication::processEvents();
    EXPECT_EQ(after.WidgetPaints[window.pbDiagram], 0);
  }
  // Asked for while the next run lasts (as a node's change asks), it paints after that run.
  project.Changed(false, false, true);
  window.pbDiagram->update();
  TPaintCounter during;
  ASSERT_TRUE(project.CalculateAll());
  EXPECT_EQ(during.WidgetPaints[window.pbDiagram], 0);
  QApplication::processEvents();
  EXPECT_EQ(during.WidgetPaints[window.pbDiagram], 1);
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
