// Program start.
#include <cstdio>

#include <QApplication>

#include "Version.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("Pluvexis");
  std::printf("Pluvexis %d.%02d\n", PLUVEXIS_VERSION_MAJOR, PLUVEXIS_VERSION_MINOR);
  std::printf("The main window is not built yet: this build holds the calculation model and its tests.\n");
  if (argc > 1) std::printf("Project given: %s (not opened).\n", argv[1]);
  return 0;
}
