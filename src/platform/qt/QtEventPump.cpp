// The event pump of long work: events run between its steps, and what may run while it is not
// ready for the user's commands.
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>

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

void TQtEventPumpService::ProcessMessages() {
  TPumpDepth depth;
  QCoreApplication::processEvents();
}

void TQtEventPumpService::PollStop() {
  // Held from the first poll only: work over before it leaves every window as it was.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (!window->isVisible() || !window->updatesEnabled() ||
        window->property(ProgressWindowProperty).toBool())
      continue;
    window->setUpdatesEnabled(false);
    FHeld.emplace_back(window);
  }
  TPumpDepth depth;
  TStopOnlyInput input;
  // A signal's request to end and a second copy's commands wait for the work's end: acted on
  // here they would save and quit while worker threads still write the nodes. The work itself
  // polls the request to end between nodes.
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::ExcludeSocketNotifiers);
}

void TQtEventPumpService::StoppableWorkEnded() {
  // Each repaints whole, as enabling its updates asks.
  for (const QPointer<QWidget>& window : FHeld)
    if (window) {
      window->setUpdatesEnabled(true);
      // A paint asked for while it was held stays asked for: the window's next frame was
      // spent then, so it is asked for again.
      QCoreApplication::postEvent(window, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    }
  FHeld.clear();
}

bool TQtEventPumpService::Pumping() { return PumpDepth > 0; }

void MarkProgressWindow(QWidget* window) { window->setProperty(ProgressWindowProperty, true); }

void MarkStopButton(QWidget* button, bool stops) { button->setProperty(StopButtonProperty, stops); }
