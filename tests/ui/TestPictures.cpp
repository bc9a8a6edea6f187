// Pictures are held in memory until the test's end decides whether anyone needs them.
#include "ui/TestPictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <utility>
#include <vector>

namespace {

std::vector<std::pair<QString, QImage>>& Pending() {
  static std::vector<std::pair<QString, QImage>> pictures;
  return pictures;
}

QString AskedFolder() { return qEnvironmentVariable("PLUVEXIS_TEST_PICTURES"); }

void Write(const QString& folder, const QString& name, const QImage& image) {
  QDir().mkpath(folder);
  const QString file = QDir(folder).filePath(name);
  if (!image.save(file)) ADD_FAILURE() << "cannot write the picture " << file.toStdString();
}

class PictureKeeper : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { Pending().clear(); }
  void OnTestEnd(const ::testing::TestInfo& info) override {
    if (info.result()->Failed() && !Pending().empty()) {
      const QString folder = FailedPictureFolder(info.test_suite_name(), info.name());
      for (const auto& [name, image] : Pending()) Write(folder, name, image);
      std::printf("Pictures of the failed test: %s\n", folder.toLocal8Bit().constData());
    }
    Pending().clear();
  }
};

}  // namespace

void KeepPicture(const QImage& image, const QString& name) {
  const QString asked = AskedFolder();
  if (!asked.isEmpty()) {
    Write(asked, name, image);
    return;
  }
  Pending().emplace_back(name, image);
}

QImage KeepPicture(QWidget& widget, const QString& name) {
  // The layouts a change of text or size asked for are settled first, as the event loop settles
  // them before a window is painted: a picture taken before then shows labels still squeezed.
  // A layout may ask for another (a wrapped label grows when it learns its width): a few rounds.
  for (int round = 0; round < 3; ++round) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  QImage image = widget.grab().toImage();
  KeepPicture(image, name);
  return image;
}

QString FailedPictureFolder(const QString& suite, const QString& test) {
  return QDir(QString::fromStdString(::testing::TempDir()))
      .filePath(QStringLiteral("pluvexis-pictures/") + suite + QLatin1Char('.') + test);
}

void InstallPictureKeeper() {
  ::testing::UnitTest::GetInstance()->listeners().Append(new PictureKeeper);
}
