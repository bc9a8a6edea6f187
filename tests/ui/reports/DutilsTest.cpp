// Tests of the cross-section sketches: the water each shape paints at a depth (empty, part full,
// full, below 0 and above the top), the inside fill, the stretch mark and the section labels, and
// the stepped outline of a stage table.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/RecordingCanvas.h"
#include "project/Settings.h"
#include "reports/Dutils.h"
#include "routing/PipeUtils.h"

namespace {

// The painted (brush-filled) calls in order, each as "Operation(args)", grey ones ending in " grey".
std::vector<std::string> Painted(const TRecordingCanvas& canvas) {
  std::vector<std::string> painted;
  for (const TCanvasRecord& record : canvas.Records) {
    // Lines and text fill nothing.
    const bool fills = record.Operation != "TextOut" && record.Operation != "Polyline" && record.Operation != "Arc";
    if (!fills || record.Brush.Style != bsSolid) continue;
    const std::string text = record.ToString();
    painted.push_back(text.substr(0, text.find(' ')) + (record.Brush.Color == clGray ? " grey" : ""));
  }
  return painted;
}

// Holds XSstretch for one test and restores it.
class StretchScope {
public:
  explicit StretchScope(bool on) : FWas(Settings().XSstretch) { Settings().XSstretch = on; }
  ~StretchScope() { Settings().XSstretch = FWas; }

private:
  bool FWas;
};

TPipeShape Round(double diameter, double fill = 0) {
  TPipeShape shape;
  shape.Shape = TPipeShapeType::Round;
  shape.Diam = diameter;
  shape.Fill = fill;
  return shape;
}

TPipeShape Sized(TPipeShapeType kind, double width, double height, double fill = 0) {
  TPipeShape shape;
  shape.Shape = kind;
  shape.Width = width;
  shape.Height = height;
  shape.Fill = fill;
  return shape;
}

struct ConduitCase {
  const char* Name;
  TPipeShape Shape;
  TRect Area;
  double Depth;
  std::vector<std::string> Water;  // painted calls, outline excluded
  int Bottom;                      // rect.Bottom afterwards
};

TEST(Dutils, ConduitWaterAtEveryDepth) {
  // Rectangles are one pixel larger than the sketch so that a pen of width 1 fits: a round pipe of
  // 100 pixels, a 3 x 2 box and a 4 x 2 ellipse at 100 pixels a unit.
  const TRect square{0, 0, 101, 101}, box{0, 0, 301, 201}, oval{0, 0, 401, 201};
  const ConduitCase cases[] = {
      {"round full below 0", Round(2), square, -1, {"Ellipse(0,0,100,100)"}, 101},
      {"round full above its top", Round(2), square, 3, {"Ellipse(0,0,100,100)"}, 101},
      {"round dry", Round(2), square, 0, {}, 101},
      {"round half", Round(2), square, 1, {"Chord(0,0,100,100,0,50,100,50)"}, 101},
      // Fill 0.5: a = 25, inset 50 - round(sqrt(50^2 - 25^2)) = 7.
      {"round with fill, half", Round(2, 0.5), square, 1,
       {"Chord(0,0,100,100,0,50,100,50)", "Chord(0,0,100,100,7,75,93,75) grey"}, 101},
      // A pipe with fill running full is the whole circle of water under the fill's chord.
      {"round with fill, full", Round(2, 0.5), square, -1,
       {"Chord(0,0,100,100,50,0,50,0)", "Chord(0,0,100,100,7,75,93,75) grey"}, 101},
      {"round with fill, above full", Round(2, 0.5), square, 5,
       {"Chord(0,0,100,100,50,0,50,0)", "Chord(0,0,100,100,7,75,93,75) grey"}, 101},
      {"box half", Sized(TPipeShapeType::Box, 3, 2), box, 1, {"Rectangle(0,100,300,200)"}, 201},
      {"box full below 0", Sized(TPipeShapeType::Box, 3, 2), box, -1, {"Rectangle(0,0,300,200)"}, 201},
      {"box full above", Sized(TPipeShapeType::Box, 3, 2), box, 9, {"Rectangle(0,0,300,200)"}, 201},
      {"box with fill", Sized(TPipeShapeType::Box, 3, 2, 0.5), box, 1,
       {"Rectangle(0,150,300,200) grey", "Rectangle(0,100,300,150)"}, 201},
      {"box dry", Sized(TPipeShapeType::Box, 3, 2), box, 0, {}, 201},
      {"ellipse half", Sized(TPipeShapeType::Ellipse, 4, 2), oval, 1, {"Chord(0,0,400,200,0,100,400,100)"}, 201},
      {"ellipse full below 0", Sized(TPipeShapeType::Ellipse, 4, 2), oval, -1, {"Ellipse(0,0,400,200)"}, 201},
      {"ellipse dry", Sized(TPipeShapeType::Ellipse, 4, 2), oval, 0, {}, 201},
  };
  StretchScope stretch(true);
  for (const ConduitCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRecordingCanvas canvas;
    canvas.Brush.Color = clAqua;
    TRect rect = c.Area;
    DrawCrossSection(canvas, rect, c.Shape, c.Depth);
    EXPECT_EQ(Painted(canvas), c.Water);
    EXPECT_EQ(rect.Bottom, c.Bottom);
    EXPECT_EQ(canvas.Pen, TPen{}) << "the pen comes back as it was";
    EXPECT_EQ(canvas.Brush.Color, clAqua);
  }
}

TEST(Dutils, NothingToSketchLeavesTheRectangle) {
  TPipeShape noHeight = Sized(TPipeShapeType::Box, 3, 0);
  TPipeShape none = Sized(TPipeShapeType::None, 3, 2);
  TPipeShape noDiameter = Round(0);
  TPipeShape archTooLow = Sized(TPipeShapeType::Arch, 4, 0.5);
  archTooLow.Rtop = 2;  // its arc alone rises 2
  for (const TPipeShape& shape : {noHeight, none, noDiameter, archTooLow}) {
    TRecordingCanvas canvas;
    TRect rect{0, 0, 100, 100};
    DrawCrossSection(canvas, rect, shape, 1);
    EXPECT_TRUE(canvas.Records.empty());
    EXPECT_EQ(rect, (TRect{0, 0, 100, 100}));
  }
  TRecordingCanvas canvas;
  TRect rect{0, 0, 100, 100};
  DrawTrapezoidSection(canvas, rect, 2, 0, 1, 1, 1);
  DrawRoundSection(canvas, rect, 0, 1, 1);
  DrawCustomSectionArrays(canvas, rect, {0}, {1}, 1);
  DrawCustomSectionArrays(canvas, rect, {0, 1, 2}, {1, 1, 1}, 1);
  EXPECT_TRUE(canvas.Records.empty());
  EXPECT_EQ(rect, (TRect{0, 0, 100, 100}));
}

TEST(Dutils, ArchedShapesPaintNoWaterWhenDry) {
  TPipeShape arch = Sized(TPipeShapeType::Arch, 4, 3);
  arch.Rtop = 2;
  TPipeShape pipeArch = Sized(TPipeShapeType::PipeArch, 5, 3.6);
  pipeArch.Rtop = 2.6;
  pipeArch.Rbot = 7;
  pipeArch.Rcor = SolveCornerRadius(pipeArch);
  for (const TPipeShape& shape : {arch, pipeArch}) {
    TRecordingCanvas dry;
    TRect rect{0, 0, 201, 201};
    DrawCrossSection(dry, rect, shape, 0);
    EXPECT_TRUE(Painted(dry).empty());
    EXPECT_FALSE(dry.RecordsOf("Arc").empty());
    EXPECT_EQ(rect.Bottom, static_cast<int>(200 / shape.Width * shape.Height) + 1);

    // Half full: the whole shape in water, white above the line at half the sketch's height.
    TRecordingCanvas half;
    rect = {0, 0, 201, 201};
    DrawCrossSection(half, rect, shape, shape.Height / 2);
    const auto painted = Painted(half);
    ASSERT_FALSE(painted.empty());
    EXPECT_EQ(half.RecordsOf("Rectangle").back().Brush.Color, clWhite);
    EXPECT_EQ(half.RecordsOf("Rectangle").back().Args[3], static_cast<int>(std::lround(shape.Height / 2 * 200 / shape.Width)) + 1);
  }
}

TEST(Dutils, TrapezoidWaterAndStretchMark) {
  StretchScope stretch(false);
  TRecordingCanvas canvas;
  canvas.Brush.Color = clAqua;
  TRect rect{0, 0, 401, 201};
  // Bottom 2, depth 1, slopes 1:1: 100 pixels a unit both ways without stretching.
  DrawTrapezoidSection(canvas, rect, 2, 1, 1, 1, 0.5);
  EXPECT_EQ(Painted(canvas), (std::vector<std::string>{"Polygon(50,50,100,100,300,100,350,50)"}));
  EXPECT_EQ(canvas.RecordsOf("Polyline").at(0).ToString().substr(0, 36), "Polyline(0,0,100,100,300,100,400,0) ");
  EXPECT_TRUE(canvas.RecordsOf("TextOut").empty());
  EXPECT_EQ(rect.Bottom, 101);

  StretchScope on(true);
  TRecordingCanvas stretched;
  rect = {0, 0, 401, 201};
  DrawTrapezoidSection(stretched, rect, 2, 1, 1, 1, -1);
  EXPECT_EQ(Painted(stretched), (std::vector<std::string>{"Polygon(0,0,100,200,300,200,400,0)"}));
  ASSERT_EQ(stretched.RecordsOf("TextOut").size(), 1u);
  EXPECT_EQ(stretched.RecordsOf("TextOut")[0].Text, StretchMark);
  // At the lower right, inside the sketch: at the left it stood over the key line's own mark.
  const TRect mark = stretched.RecordsOf("TextOut")[0].TextBox();
  EXPECT_GT(mark.Left, 300);
  EXPECT_LE(mark.Right, 401);
  EXPECT_LE(mark.Bottom, 201);
  EXPECT_EQ(rect.Bottom, 201);
}

TEST(Dutils, ParabolicChannelWater) {
  StretchScope stretch(false);
  TRecordingCanvas canvas;
  TRect rect{0, 200, 401, 301};
  DrawRoundSection(canvas, rect, 4, 1, -1);
  // 100 pixels a unit: width 400, sag 100; full water a = 100, g = 150, inset
  // round((1 - sqrt(1 - (50/150)^2)) x 200) = 11.
  EXPECT_EQ(Painted(canvas), (std::vector<std::string>{"Chord(0,0,400,300,11,200,389,200)"}));
  EXPECT_EQ(canvas.RecordsOf("Arc").size(), 1u);
  EXPECT_EQ(rect.Bottom, 301);
}

TEST(Dutils, CustomSectionWaterRuns) {
  StretchScope stretch(false);
  struct Case {
    const char* Name;
    TDynamicRealArray Station, Elevation;
    double Depth;
    std::vector<std::string> Water;
  };
  const Case cases[] = {
      {"a vee half full", {0, 1, 2}, {1, 0, 1}, 0.5, {"Polygon(25,25,50,50,75,25)"}},
      {"a vee full", {0, 1, 2}, {1, 0, 1}, -1, {"Polygon(0,0,50,50,100,0)"}},
      {"water reaching the last point", {0, 1, 2}, {1, 0, 0}, 0.5, {"Polygon(25,25,50,50,100,50,100,25)"}},
      {"an island makes two pools", {0, 1, 2, 3, 4}, {1, 0, 0.8, 0, 1}, 0.5,
       {"Polygon(25,25,50,50,81,25)", "Polygon(119,25,150,50,175,25)"}},
      {"dry", {0, 1, 2}, {1, 0, 1}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRecordingCanvas canvas;
    const double width = c.Station.back();
    TRect rect{0, 0, 1 + static_cast<int>(50 * width), 51};
    DrawCustomSectionArrays(canvas, rect, c.Station, c.Elevation, c.Depth);
    EXPECT_EQ(Painted(canvas), c.Water);
    EXPECT_EQ(rect.Bottom, 51);
  }
}

TEST(Dutils, SectionLabelsAtThreeQuartersWithoutStretching) {
  StretchScope stretch(false);
  TRecordingCanvas canvas;
  canvas.Font.Height = -16;
  TRect rect{0, 0, 201, 101};
  DrawCustomSection(canvas, rect, {{0, 2, 4}, {2, 0, 2}, {0, 0.035, 0.05}}, 1);
  const auto labels = canvas.RecordsOf("TextOut");
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0].Text, "0.035");
  EXPECT_EQ(labels[1].Text, "0.05");
  EXPECT_EQ(labels[0].Font.Height, -12);
  EXPECT_EQ(canvas.Font.Height, -16);
  EXPECT_EQ(canvas.RecordsOf("Polyline").at(0).Pen.Color, clGray);
}

TEST(Dutils, StageTableOutline) {
  TSectionOutline outline;
  outline.Labels = {1, 2};
  BuildSectionOutline({0, 1}, {0, 2}, outline);
  EXPECT_EQ(outline.Station, (TDynamicRealArray{-1, -1, 1, 1}));
  EXPECT_EQ(outline.Elevation, (TDynamicRealArray{1, 0, 0, 1}));
  EXPECT_TRUE(outline.Labels.empty());

  // Two bands, 2 wide then 4 wide: a stepped channel from the top left down and back up.
  BuildSectionOutline({0, 1, 2}, {0, 2, 6}, outline);
  EXPECT_EQ(outline.Station, (TDynamicRealArray{-2, -2, -1, -1, 1, 1, 2, 2}));
  EXPECT_EQ(outline.Elevation, (TDynamicRealArray{2, 1, 1, 0, 0, 1, 1, 2}));
}

}  // namespace
