// A project's routing diagram drawn through the Qt canvas into a picture, saved as PNG and read
// back: the symbols' fills and the arrows must be where the nodes are.
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/qt/QtCanvas.h"
#include "project/DiagDisp.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/Settings.h"
#include "project/ShellServices.h"

namespace {

constexpr int Width = 800;
constexpr int Height = 400;

TEST(DiagramPicture, ThePngShowsEachNodeAndItsArrow) {
  Settings() = TProgramSettings{};
  Settings().DataFolder = std::string(PLUVEXIS_DATA) + "/";
  ResetShellServices();
  TProject project;
  LoadProjectFromFile(project, std::string(PLUVEXIS_FIXTURES) + "/project/merge/Base.pxp",
                      lmSkipDuplicates, 0);
  project.NameHeight = 0;  // the labels are text, whose pixels depend on the fonts installed

  QImage picture(Width, Height, QImage::Format_RGB32);
  picture.fill(Qt::white);
  const TDRect extents = project.GetExtents(true);
  {
    QPainter painter(&picture);
    TQtCanvas canvas(painter);
    TDiagDisp display(&canvas);  // a picture: no paint box, not interactive
    display.Visible = extents;
    display.Scale = Width / (extents.X2 - extents.X1);
    project.DrawDiagram(&display, true);
  }
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString file = folder.filePath("Diagram.png");
  ASSERT_TRUE(picture.save(file, "PNG"));
  const QImage saved(file);
  ASSERT_EQ(saved.size(), picture.size());

  TDiagDisp transform(nullptr);
  transform.Visible = extents;
  transform.Scale = Width / (extents.X2 - extents.X1);
  const int r = int(std::lround(project.NodeDiam * transform.Scale / 2));
  ASSERT_GE(r, 15);  // big enough for the samples below to miss the outlines
  const auto pixelAt = [&](const std::string& number, double dx, double dy) {
    const TNode* node = project.FindNode(number);
    const TPoint centre = transform.WorldToScreen({node->X, node->Y});
    return saved.pixel(centre.X + int(std::lround(dx * r)), centre.Y + int(std::lround(dy * r)));
  };

  struct Case {
    const char* name;
    std::string number;
    QRgb fill;
  };
  // Left of and below the number, inside every symbol's outline.
  const Case cases[] = {
      {"subcatchment", "1S", qRgb(0xC0, 0xFF, 0xC0)},
      {"pond", "2P", qRgb(0xD0, 0xF0, 0xFF)},
      {"reach", "3R", qRgb(0xFF, 0xE0, 0xC0)},
      {"link", "4L", qRgb(0xFF, 0xE0, 0xE0)},
      {"second subcatchment", "5S", qRgb(0xC0, 0xFF, 0xC0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pixelAt(c.number, -0.6, 0.4), c.fill);
  }
  // Half way from 1S to 2P, on their common row: the primary arrow, navy.
  EXPECT_EQ(pixelAt("1S", 10 * transform.Scale / r / 2, 0), qRgb(0, 0, 0x80));
  // Between the two rows of nodes nothing is drawn.
  EXPECT_EQ(pixelAt("3R", 0, 5 * transform.Scale / r / 2), qRgb(0xFF, 0xFF, 0xFF));
  Settings() = TProgramSettings{};
}

}  // namespace
