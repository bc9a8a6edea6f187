// Program start: Qt services first, then the settings, then (once it exists) the main window.
#include <cstdio>
#include <string>

#include <QApplication>

#include "platform/qt/QtServices.h"
#include "project/Settings.h"
#include "project/Utils.h"
#include "reports/QtPrinter.h"

int main(int argc, char* argv[]) {
  // Without a display there is nothing to show windows on; the program still reports plainly.
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
      qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    std::printf("No display found: running without windows.\n");
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication application(argc, argv);
  QApplication::setApplicationName("Pluvexis");
  InstallQtServices();
  InstallPrinting();

  std::string commandLine;
  for (int i = 1; i < argc; ++i) commandLine += std::string(i > 1 ? " " : "") + argv[i];
  const std::string programFolder = QCoreApplication::applicationDirPath().toStdString() + "/";
  if (!LoadSettings(programFolder, commandLine)) return 1;

  std::printf("Pluvexis %s\n", FullVersionText().c_str());
  std::printf("The main window is not built yet: this build holds the calculation model and its tests.\n");
  if (argc > 1) std::printf("Project given: %s (not opened).\n", argv[1]);
  return 0;
}
