// What the node command tests share: a way to act on the next modal dialog of a type once the
// command under test has opened it.
#pragma once

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QWidget>

#include <cstdlib>

#include <functional>
#include <string>

#include "DiagramTestSupport.h"
#include "ui/ModalDriver.h"

// Runs action on the modal dialog of type T as soon as one is open (the command opening it is
// then waiting in its dialog); when none has opened by the time only a hang explains it, the
// test fails.
template <class T>
void OnModal(std::function<void(T&)> action) {
  TModalWatch<T>::Start([action](T* dialog) {
    if (dialog != nullptr) action(*dialog);
    else ADD_FAILURE() << "no dialog of the expected type opened";
  });
}

// The main window with a project of the fixture open, the messages of opening it forgotten.
class NodeCommandTest : public DiagramTest {
protected:
  TProject* Open(const std::string& fixture = "Mouse.pxp") {
    TProject* project = OpenDiagram(fixture);
    Messages.Requests.clear();
    return project;
  }
  // The command as a menu runs it: the enabling brought up to date first.
  void Run(QAction* action) {
    form->UpdateEnabling();
    action->trigger();
  }
  // A shortcut pressed on the diagram of the active window.
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    form->UpdateEnabling();
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form->pbDiagram, key, modifiers);
  }
};

