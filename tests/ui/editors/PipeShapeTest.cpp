// The conduit shape frame: records round-trip through the fields, the readout of full-flow area
// and perimeter, the refusals, the corner radius of three-radius shapes, the sketch, and the
// standard sizes of the shipped "PipeSizes.txt".
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <fstream>

#include "editors/PipeShape.h"
#include "forms/Input1.h"
#include "forms/Input2.h"
#include "forms/Trees.h"
#include "project/Project.h"
#include "ui/TestPictures.h"
#include "ui/shell/ShellTestSupport.h"

namespace {

TPipeShape Shape(TPipeShapeType kind, double diam, double width, double height, double fill = 0, double rtop = 0,
                 double rbot = 0) {
  TPipeShape shape;
  shape.Shape = kind;
  shape.Diam = diam;
  shape.Width = width;
  shape.Height = height;
  shape.Fill = fill;
  shape.Rtop = rtop;
  shape.Rbot = rbot;
  if (kind == TPipeShapeType::PipeArch || kind == TPipeShapeType::Elliptical) shape.Rcor = SolveCornerRadius(shape);
  return shape;
}

std::string Refusal(TPipeShapeFrame& frame) {
  try {
    frame.GetPipe();
  } catch (const std::exception& error) {
    return error.what();
  }
  return {};
}

class PipeShapeTest : public ShellTest {
protected:
  PipeShapeTest() : host(project.get()) {
    frame = host.Add<TPipeShapeFrame>();
    host.show();
  }
  THostDialog host;
  TPipeShapeFrame* frame;
};

TEST_F(PipeShapeTest, EveryShapeComesBackAsLoaded) {
  const TPipeShape shapes[] = {
      Shape(TPipeShapeType::Round, 2, 0, 0),
      Shape(TPipeShapeType::Round, 1.5, 0, 0, 0.25),
      Shape(TPipeShapeType::Box, 0, 3, 2, 0.5),
      Shape(TPipeShapeType::Ellipse, 0, 4, 2),
      Shape(TPipeShapeType::Arch, 0, 4, 2.5, 0, 2),
      Shape(TPipeShapeType::PipeArch, 0, 5, 3.6, 0, 2.6, 7),
      Shape(TPipeShapeType::Elliptical, 0, 4, 3, 0, 2.3, 2.3),
  };
  for (const TPipeShape& shape : shapes) {
    SCOPED_TRACE(PipeShapeToStr(shape.Shape));
    frame->SetPipe(shape);
    const TPipeShape back = frame->GetPipe();
    EXPECT_EQ(back.Shape, shape.Shape);
    EXPECT_NEAR(back.Diam, shape.Diam, 1e-9);
    EXPECT_NEAR(back.Width, shape.Width, 1e-9);
    EXPECT_NEAR(back.Height, shape.Height, 1e-9);
    EXPECT_NEAR(back.Fill, shape.Fill, 1e-9);
    EXPECT_NEAR(back.Rtop, shape.Rtop, 1e-9);
    EXPECT_NEAR(back.Rbot, shape.Shape == TPipeShapeType::Elliptical ? shape.Rtop : shape.Rbot, 1e-9);
    EXPECT_NEAR(back.Rcor, shape.Rcor, 1e-9);
    EXPECT_FALSE(frame->EditedByHand());
  }
}

TEST_F(PipeShapeTest, ReadoutAndRefusals) {
  struct Case {
    const char* name;
    TPipeShape shape;
    std::vector<std::string> shown;  // parts of the readout
    std::string refusal;
  };
  const Case cases[] = {
      // A = pi D^2 / 4 and P = pi D for D = 2 ft; a 3 x 2 box: A 6, P 10.
      {"round", Shape(TPipeShapeType::Round, 2, 0, 0), {"Area= 3.14", "Perimeter= 6.28"}, ""},
      {"box", Shape(TPipeShapeType::Box, 0, 3, 2), {"Area= 6.00", "Perimeter= 10.00"}, ""},
      {"arch radius that cannot span", Shape(TPipeShapeType::Arch, 0, 4, 2.5, 0, 1.9), {""}, "Invalid arch radius"},
      {"arch too low for its radius", Shape(TPipeShapeType::Arch, 0, 4, 1.5, 0, 2), {""}, "Invalid arch radius"},
      {"fill as high as the pipe", Shape(TPipeShapeType::Box, 0, 3, 2, 2), {""}, "Fill must be less than height"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frame->SetPipe(c.shape);
    const std::string readout = frame->PipeResult->text().toStdString();
    for (const std::string& part : c.shown) EXPECT_NE(readout.find(part), std::string::npos) << readout;
    EXPECT_EQ(Refusal(*frame), c.refusal);
  }
  // A pipe arch whose radii cannot reach its width: the fault shows and is the refusal.
  frame->SetPipe(Shape(TPipeShapeType::Round, 2, 0, 0));
  frame->ShapeTypeFrame->SetIndex(static_cast<int>(TPipeShapeType::PipeArch));
  frame->PipeWidth->SetValue(9);
  frame->PipeHeight->SetValue(3.6);
  frame->TopRadius->SetValue(2.6);
  frame->BotRadius->SetValue(7);
  EXPECT_EQ(frame->PipeResult->text().toStdString(), "No Corner Solution");
  EXPECT_EQ(Refusal(*frame), "No Corner Solution");
  EXPECT_EQ(frame->CurrentShape(), TPipeShape{});
}

TEST_F(PipeShapeTest, ShapeNoneShowsRoundWithoutWidth) {
  frame->SetPipe(TPipeShape{});
  EXPECT_EQ(frame->ShapeTypeFrame->GetIndex(), static_cast<int>(TPipeShapeType::Round));
  EXPECT_FALSE(frame->PipeWidth->isVisibleTo(&host));
  EXPECT_TRUE(frame->Diameter->isVisibleTo(&host));
}

TEST_F(PipeShapeTest, StandardSizesKeepTheFill) {
  frame->SetPipe(Shape(TPipeShapeType::Round, 1, 0, 0, 0.25));
  ASSERT_EQ(frame->StandardSizes.size(), 15u);
  EXPECT_EQ(frame->SizeSelect->Field->itemText(0).toStdString(), "Select pipe size");
  const int index = frame->SizeSelect->Field->findText("Round  24 in");
  ASSERT_GT(index, 0);
  frame->SizeSelect->Field->setCurrentIndex(index);
  frame->SizeSelectFieldChange();
  const TPipeShape chosen = frame->GetPipe();
  EXPECT_DOUBLE_EQ(chosen.Diam, 2);
  EXPECT_DOUBLE_EQ(chosen.Fill, 0.25) << "a size never changes the fill";
  EXPECT_FALSE(frame->HasStandardSize("Round  24 in"));
  QTest::keyClicks(frame->Diameter->Field, "1");
  EXPECT_TRUE(frame->HasStandardSize("Round  24 in"));
  EXPECT_FALSE(frame->HasStandardSize("Round  25 in"));
}

// A metric project looks up the metric series of the shipped table, in millimetres (450 mm is
// 0.45 m, not the 457 mm of 18 inches), and the lookup's first entry is one entry of its tree,
// not a group "Select" holding "pipe size".
TEST_F(PipeShapeTest, AMetricProjectLooksUpMetricSizes) {
  QTemporaryDir folder;
  const std::string file = folder.filePath("Metric.pxp").toStdString();
  std::ofstream(file, std::ios::binary) << "[Pluvexis]\r\nFileUnits=Metric\r\nCalcUnits=Metric\r\n"
                                           "InputUnits=Metric\r\nReportUnits=Metric\r\nName=Metric\r\n";
  TProject metric;
  ASSERT_TRUE(metric.OpenProject(file, false));
  THostDialog metricHost(&metric);
  auto* pipe = metricHost.Add<TPipeShapeFrame>();
  metricHost.show();
  pipe->SetPipe(Shape(TPipeShapeType::Round, 0.3, 0, 0));
  ASSERT_EQ(pipe->StandardSizes.size(), 15u);
  EXPECT_EQ(pipe->StandardSizes.front().first, "Round  300 mm");
  EXPECT_EQ(pipe->StandardSizes.back().first, "Round  1800 mm");
  const int index = pipe->SizeSelect->Field->findText("Round  450 mm");
  ASSERT_GT(index, 0);
  pipe->SizeSelect->Field->setCurrentIndex(index);
  pipe->SizeSelectFieldChange();
  EXPECT_NEAR(pipe->GetPipe().Diam, 0.45, 1e-12);
  EXPECT_EQ(pipe->Diameter->GetText(), "450") << "shown in the project's millimetres";

  // An English project keeps the inch series.
  frame->SetPipe(Shape(TPipeShapeType::Round, 1, 0, 0));
  EXPECT_EQ(frame->StandardSizes.front().first, "Round  12 in");

  metricHost.resize(320, 520);
  pipe->SizeSelect->Field->setCurrentIndex(0);
  pipe->SizeSelect->DropDownTree->DropDown();
  const QTreeWidget& tree = *pipe->SizeSelect->DropDownTree;
  ASSERT_EQ(tree.topLevelItemCount(), 2);
  EXPECT_EQ(tree.topLevelItem(0)->text(0).toStdString(), "Select pipe size");
  EXPECT_EQ(tree.topLevelItem(0)->childCount(), 0);
  EXPECT_EQ(tree.topLevelItem(1)->childCount(), 15);
  tree.topLevelItem(1)->setExpanded(true);
  KeepPicture(metricHost, "PipeSizesMetric.png");
}

TEST_F(PipeShapeTest, SizeLinesReadAndRefused) {
  TStandardSizes sizes;
  ReadPipeSizes({"units=in", "data=Round,18 in,18", "data=\"Arch, low\",60 in,60,46,36"}, *project,
                12, sizes);
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_EQ(sizes[0].first, "Round  18 in");
  EXPECT_DOUBLE_EQ(sizes[0].second.Diam, 1.5);
  EXPECT_EQ(sizes[1].first, "Arch, low  60 in");
  // R1 alone: the same radius top and bottom, an Elliptical shape.
  EXPECT_EQ(sizes[1].second.Shape, TPipeShapeType::Elliptical);
  EXPECT_DOUBLE_EQ(sizes[1].second.Rbot, 3);
  EXPECT_DOUBLE_EQ(sizes[1].second.Fill, -1);

  sizes.clear();
  EXPECT_THROW(ReadPipeSizes({"units=in", "data=Round,12 in,12", "data=Round,15 in"}, *project, 12, sizes),
               Exception);
  EXPECT_EQ(sizes.size(), 1u) << "the sizes before the short line stay";
  EXPECT_THROW(ReadPipeSizes({"units=furlongs", "data=Round,12 in,12"}, *project, 12, sizes),
               Exception);
  // Two series: the one in the units shown is read, else the first.
  const TStringList both = {"units=in", "data=Round,18 in,18", "units=mm", "data=Round,450 mm,450"};
  // The project calculates in feet: millimetres are 304.8 a foot, inches 12, centimetres 30.48.
  for (const auto& [shown, name] : {std::pair{304.8, "Round  450 mm"}, {12.0, "Round  18 in"}, {30.48, "Round  18 in"}}) {
    sizes.clear();
    ReadPipeSizes(both, *project, shown, sizes);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].first, name);
  }
  sizes.clear();
  EXPECT_THROW(ReadPipeSizes({"data=Round,12 in,12"}, *project, 12, sizes), Exception)
      << "a size before any units line";
}

TEST_F(PipeShapeTest, SketchOfTheShape) {
  QWidget box(&host);
  box.resize(120, 90);
  frame->SetSketchBox(&box);
  frame->SetPipe(Shape(TPipeShapeType::Box, 0, 3, 2));
  host.resize(360, 420);
  box.show();
  const QImage image = box.grab().toImage();
  int dark = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 80) ++dark;
  EXPECT_GT(dark, 200) << "the box's outline is drawn";
}

}  // namespace
