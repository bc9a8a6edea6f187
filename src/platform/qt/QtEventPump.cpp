// The event pump of long work: events run between its steps, and what may run while it is not
// ready for the user's commands.
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <vector>

#include "platform/WorkStop.h"
#include "platform/qt/QtServices.h"

namespace {

constexpr const char* ProgressWindowProperty = "pluvexisProgressWindow";
constexpr const char* StopButtonProperty = "pluvexisStopButton";

int PumpDepth = 0;

struct TPumpDepth {
  TPumpDepth() { ++PumpDepth; }
  ~TPumpDepth() { --PumpDepth; }
  TPumpDepth(const TPumpDepth&) = delete;
  TPumpDepth& operator=(const TPumpDepth&) = delete;
};

// While it lives, the user's input reaches only what stops the work: Esc anywhere, or a click on
// a stop button. Events of windows as such (exposure, a pointer entering) go on to their widgets,
// where the input among them is sorted out.
class TStopOnlyInput : public QObject {
public:
  TStopOnlyInput() { QCoreApplication::instance()->installEventFilter(this); }
  ~TStopOnlyInput() override { QCoreApplication::instance()->removeEventFilter(this); }
  TStopOnlyInput(const TStopOnlyInput&) = delete;
  TStopOnlyInput& operator=(const TStopOnlyInput&) = delete;

  bool eventFilter(QObject* watched, QEvent* event) override {
    // Taken here, a key matches no shortcut: it goes on as a key press, sorted out below.
    if (event->type() == QEvent::ShortcutOverride) {
      event->accept();
      return true;
    }
    if (event->type() == QEvent::Shortcut) return true;
    if (!watched->isWidgetType()) return false;
    switch (event->type()) {
      case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) AskToStopWork();
        return true;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
        return !watched->property(StopButtonProperty).toBool();
      case QEvent::Close:
        // The work goes on; the window with it.
        event->ignore();
        return true;
      case QEvent::KeyRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::ContextMenu:
      case QEvent::ToolTip:
      case QEvent::WhatsThis:
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::TabletPress:
      case QEvent::TabletMove:
      case QEvent::TabletRelease:
        return true;
      default:
        return false;
    }
  }
};

}  // namespace

// Holds back the painting of the windows it holds: their requests to repaint wait, with what they
// asked for, until the hold is released, when they paint that and only that. Taking updates off
// instead would drop the requests, and turning them on again repaints each window whole: the
// routing diagram of a large network redrawn after every calculation, whether anything on it
// changed or not.
class TPaintHold : public QObject {
public:
  TPaintHold() { QCoreApplication::instance()->installEventFilter(this); }
  ~TPaintHold() override {
    if (QCoreApplication* application = QCoreApplication::instance())
      application->removeEventFilter(this);
  }
  TPaintHold(const TPaintHold&) = delete;
  TPaintHold& operator=(const TPaintHold&) = delete;

  // Holds every visible window that does not show the work's progress.
  void HoldShownWindows() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (!window->isVisible() || window->property(ProgressWindowProperty).toBool() ||
          Find(window))
        continue;
      FHeld.push_back({window, false});
    }
  }

  // Asks again for the paints the held windows asked for meanwhile.
  void Release() {
    QCoreApplication::instance()->removeEventFilter(this);
    for (const THeld& held : FHeld)
      if (held.Window && held.Asked)
        QCoreApplication::postEvent(held.Window, new QEvent(QEvent::UpdateRequest),
                                    Qt::LowEventPriority);
    FHeld.clear();
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::UpdateRequest) {
      // The window's request: what it covers stays marked in the window until it is asked again.
      THeld* held = Find(watched);
      if (!held) return false;
      held->Asked = true;
      return true;
    }
    if (event->type() == QEvent::Expose && watched->isWindowType()) {
      // The screen's: taken with the window's updates off, so that the window knows where it
      // stands and paints nothing; turning them on asks for the whole window, which is what the
      // screen may have lost.
      THeld* held = FindByHandle(watched);
      if (!held || !held->Window->updatesEnabled()) return false;
      held->Window->setUpdatesEnabled(false);
      watched->event(event);
      held->Window->setUpdatesEnabled(true);
      return true;
    }
    return false;
  }

private:
  struct THeld {
    QPointer<QWidget> Window;
    bool Asked;  // a repaint was asked for and waits
  };

  THeld* Find(const QObject* window) {
    for (THeld& held : FHeld)
      if (held.Window == window) return &held;
    return nullptr;
  }
  THeld* FindByHandle(const QObject* handle) {
    for (THeld& held : FHeld)
      if (held.Window && held.Window->windowHandle() == handle) return &held;
    return nullptr;
  }

  std::vector<THeld> FHeld;
};

TQtEventPumpService::TQtEventPumpService() = default;

TQtEventPumpService::~TQtEventPumpService() = default;

void TQtEventPumpService::ProcessMessages() {
  TPumpDepth depth;
  QCoreApplication::processEvents();
}

void TQtEventPumpService::PollStop() {
  // Held from the first poll only: work over before it leaves every window as it was.
  if (!FHold) FHold = std::make_unique<TPaintHold>();
  FHold->HoldShownWindows();
  TPumpDepth depth;
  TStopOnlyInput input;
  // A signal's request to end and a second copy's commands wait for the work's end: acted on
  // here they would save and quit while worker threads still write the nodes. The work itself
  // polls the request to end between nodes.
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::ExcludeSocketNotifiers);
}

void TQtEventPumpService::StoppableWorkEnded() {
  if (!FHold) return;
  FHold->Release();
  FHold.reset();
}

bool TQtEventPumpService::Pumping() { return PumpDepth > 0; }

void MarkProgressWindow(QWidget* window) { window->setProperty(ProgressWindowProperty, true); }

void MarkStopButton(QWidget* button, bool stops) { button->setProperty(StopButtonProperty, stops); }
