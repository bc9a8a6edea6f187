// What the node command tests share: a way to act on the next modal dialog of a type once the
// command under test has opened it.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdlib>

#include <functional>

// Runs action on the modal dialog of type T as soon as one is open (the command opening it is
// then waiting in its dialog); after 200 tries without one the test fails.
template <class T>
void OnModal(std::function<void(T&)> action, int triesLeft = 200) {
  QTimer::singleShot(triesLeft == 200 ? 0 : 10, [action, triesLeft] {
    if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
      action(*dialog);
      return;
    }
    if (triesLeft > 0) OnModal<T>(action, triesLeft - 1);
    else ADD_FAILURE() << "no dialog of the expected type opened";
  });
}

// Saves a picture of the widget into the folder PLUVEXIS_SHOTS names, when it names one, so the
// dialogs can be looked at as the tests leave them.
inline void SaveShot(QWidget& widget, const char* name) {
  if (const char* folder = std::getenv("PLUVEXIS_SHOTS"))
    widget.grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QString::fromLatin1(name));
}
