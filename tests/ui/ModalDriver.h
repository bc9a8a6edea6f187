// Driving a modal dialog that a command opens: the action runs once the dialog of the class is
// the active modal window; a dialog the action leaves open is cancelled, so a failing test never
// waits. Nested dialogs are driven by calling WhenModal again inside the action, before the
// click that opens them.
#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <type_traits>

// The dialog is waited for until only a hang can explain its absence, not for a number of looks:
// on a loaded machine a command may calculate for seconds before its dialog opens.
inline constexpr int ModalWaitMs = 60000;

template <class TForm>
void WhenModal(std::function<void(TForm&)> action, QDeadlineTimer deadline = QDeadlineTimer(ModalWaitMs)) {
  QTimer::singleShot(10, [action, deadline] {
    auto* form = qobject_cast<TForm*>(QApplication::activeModalWidget());
    if (form == nullptr) {
      if (!deadline.hasExpired()) {
        WhenModal<TForm>(action, deadline);
      } else {
        ADD_FAILURE() << "the dialog did not show";
        if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget())) other->reject();
      }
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
