// The UI tests need one QApplication for the whole run.
#include <QApplication>

#include <gtest/gtest.h>

#include "ui/TestPictures.h"

int main(int argc, char** argv) {
  // Test discovery runs this program at build time too, where no display may exist.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  InstallPictureKeeper();
  return RUN_ALL_TESTS();
}
