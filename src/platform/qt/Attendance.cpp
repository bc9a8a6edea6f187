// Whether anyone is at the screen: one flag of the program run; and whether there is a screen.
#include "platform/qt/Attendance.h"

#include <QGuiApplication>
#include <QWidget>

namespace {
bool Nobody = false;
}

void SetNobodyAtScreen(bool nobody) { Nobody = nobody; }
bool NobodyAtScreen() { return Nobody; }

bool WindowsShowOnScreen() {
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void RaiseWindow(QWidget* window) {
  if (window != nullptr && WindowsShowOnScreen()) window->raise();
}
