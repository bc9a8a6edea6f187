// Input of the main window: every input event schedules the enabling of the commands, the paint
// boxes' pointer events go to their handlers, a running drag takes the pointer wherever it goes,
// and the mouse wheel zooms.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include "forms/DiagramBox.h"
#include "shell/Main.h"

namespace {

constexpr int WheelNotch = 120;  // angle delta of one step of a common wheel

bool IsInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
      return true;
    default:
      return false;
  }
}

}  // namespace

QAction* TMainForm::EnterKeyAction(const QKeyEvent& key) const {
  if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter) return nullptr;
  // The keypad's Enter is the same key.
  const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
  const QKeySequence pressed(QKeyCombination(modifiers, Qt::Key(key.key())));
  if (ProjectProperties->shortcuts().contains(pressed)) return ProjectProperties;
  for (QAction* action : Actions)
    if (action->shortcuts().contains(pressed)) return action;
  return nullptr;
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // A shortcut is matched right after this: it must meet the state of now.
  if (type == QEvent::ShortcutOverride) RunHandler([this] { UpdateEnabling(); });
  else if (IsInput(type)) ScheduleEnabling();
  // Windows see the same input as their widgets; the widgets' copy is the one handled.
  if (!watched->isWidgetType()) return false;
  if ((type == QEvent::ShortcutOverride || type == QEvent::KeyPress) &&
      static_cast<QWidget*>(watched)->window() == this) {
    auto& key = *static_cast<QKeyEvent*>(event);
    if (QAction* action = EnterKeyAction(key)) {
      // Claimed here, so the key comes back as a key press and no other shortcut takes it.
      if (type == QEvent::ShortcutOverride) key.accept();
      else if (action->isEnabled()) RunHandler([action] { action->trigger(); });
      return true;
    }
  }

  // A drag belongs to this window: a message shown meanwhile keeps its own pointer and keys.
  if (Dragging() && static_cast<QWidget*>(watched)->window() == this) {
    if (type == QEvent::MouseMove) {
      const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
      RunHandler([this, global] { DragMove(global); });
      return true;
    }
    if (type == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
      RunHandler([this, global] {
        // The drag ends where the button came up.
        if (global != FDragGlobal) DragMove(global);
        EndDrag(false);
      });
      return true;
    }
    if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
      RunHandler([this] { EndDrag(true); });
      return true;
    }
    // Other buttons and keys wait for the drag to end.
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
  }

  const bool pointer = type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
                       type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick;
  if (!pointer || (watched != pbDiagram && watched != pbPalette)) return false;
  // Qt hands a disabled widget's input to the filters all the same.
  if (!static_cast<QWidget*>(watched)->isEnabled()) return false;
  const auto& mouse = *static_cast<QMouseEvent*>(event);
  if (watched == pbDiagram) {
    RunHandler([&] {
      if (type == QEvent::MouseButtonPress) {
        pbDiagramMouseDown(mouse);
      } else if (type == QEvent::MouseMove) {
        pbDiagramMouseMove(mouse);
      } else if (type == QEvent::MouseButtonRelease) {
        pbDiagramMouseUp(mouse);
      } else {
        // The double click takes the place of the second press.
        pbDiagramMouseDown(mouse);
        if (!Dragging()) pbDiagramDblClick();
      }
    });
  } else {
    RunHandler([&] {
      if (type == QEvent::MouseMove) pbPaletteMouseMove(mouse);
      else if (type != QEvent::MouseButtonRelease) pbPaletteMouseDown(mouse);
    });
  }
  return true;
}

void TMainForm::wheelEvent(QWheelEvent* event) {
  // Fine-grained wheels send parts of a step: the zoom follows whole steps only.
  FWheelDelta += event->angleDelta().y();
  RunHandler([this] {
    for (; FWheelDelta >= WheelNotch; FWheelDelta -= WheelNotch) DiagZoomInExecute();
    for (; FWheelDelta <= -WheelNotch; FWheelDelta += WheelNotch) DiagZoomOutExecute();
  });
  event->accept();
}
