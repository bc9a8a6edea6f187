// Driving a modal dialog that a command opens: the action runs once the dialog of the class is
// the active modal window; a dialog the action leaves open is cancelled, so a failing test never
// waits. Nested dialogs are driven by calling WhenModal again inside the action, before the
// click that opens them.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <type_traits>
#include <utility>
#include "HangGuard.h"

// The dialog is waited for until only a hang can explain its absence, not for a number of looks:
// on a loaded machine a command may calculate for seconds before its dialog opens.
inline constexpr int ModalWaitMs = HangGuardMs;

// Calls found with the dialog of the class once it is the active modal window, or with none when
// ModalWaitMs pass without one. Nothing polls: the active modal window changes only as a window
// shows or hides, so it is looked at once at the start and again after each such event.
template <class TForm>
class TModalWatch : public QObject {
public:
  static void Start(std::function<void(TForm*)> found) { new TModalWatch(std::move(found)); }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::Hide) && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow())
      Look();
    return false;
  }

private:
  explicit TModalWatch(std::function<void(TForm*)> found) : QObject(qApp), FFound(std::move(found)) {
    qApp->installEventFilter(this);
    FDeadline.setSingleShot(true);
    connect(&FDeadline, &QTimer::timeout, this, [this] { Finish(nullptr); });
    FDeadline.start(ModalWaitMs);
    Look();
  }

  // Once the events that showed or hid a window are through, the window is modal or not.
  void Look() {
    if (FLooking) return;
    FLooking = true;
    QTimer::singleShot(0, this, [this] {
      FLooking = false;
      if (auto* form = qobject_cast<TForm*>(QApplication::activeModalWidget())) Finish(form);
    });
  }

  void Finish(TForm* form) {
    if (FDone) return;
    FDone = true;
    qApp->removeEventFilter(this);
    FDeadline.stop();
    // The action may run a dialog of its own, or wait for a window, either of which may delete
    // this watch under it: it runs from a copy of its own.
    const std::function<void(TForm*)> found = std::move(FFound);
    deleteLater();
    found(form);
  }

  std::function<void(TForm*)> FFound;
  QTimer FDeadline;
  bool FLooking = false;
  bool FDone = false;
};

template <class TForm>
void WhenModal(std::function<void(TForm&)> action) {
  TModalWatch<TForm>::Start([action](TForm* form) {
    if (form == nullptr) {
      ADD_FAILURE() << "the dialog did not show";
      if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget())) other->reject();
      return;
    }
    action(*form);
    // A dialog's through its base, where the dialog keeps its own reject to itself.
    if (!form->isVisible()) return;
    if constexpr (std::is_base_of_v<QDialog, TForm>) static_cast<QDialog*>(form)->reject();
    else form->reject();
  });
}

// Finds a menu item by its caption (with its "&").
inline QAction* MenuItem(QWidget* menu, const char* caption) {
  for (QAction* action : menu->actions())
    if (action->text() == QString::fromLatin1(caption)) return action;
  ADD_FAILURE() << "no menu item " << caption;
  return nullptr;
}

// A project file's text without its "View=" line: the diagram's view follows the window's size,
// which has nothing to do with what a dialog changed.
inline std::string WithoutViewLine(const std::string& bytes) {
  return std::regex_replace(bytes, std::regex("View=[^\r\n]*\r\n"), "");
}
