// Tests of the small drawing helpers: rectangle growth, point containment, dashed lines and
// anchored text, drawn on the recording canvas (13-pixel font: 7.8 pixels a character).
#include "project/Gutils.h"

#include <gtest/gtest.h>

#include "platform/RecordingCanvas.h"

// The amount moves each edge outwards, so width and height change by twice it: the 20 by 20
// rectangle becomes 24 by 24 with 2 and 14 by 14 with -3.
TEST(Gutils, InflateRectByGrowsAndShrinks) {
  const TRect rect{10, 20, 30, 40};
  EXPECT_EQ(InflateRectBy(rect, 2), (TRect{8, 18, 32, 42}));
  EXPECT_EQ(InflateRectBy(rect, -3), (TRect{13, 23, 27, 37}));
  EXPECT_EQ(InflateRectBy(rect, 0), rect);
}

// Left and top count as inside while right and bottom do not, so a point on the edge shared by two
// adjoining rectangles belongs to one of them only.
TEST(Gutils, RectContainsDPointLeavesRightAndBottomEdgesOutside) {
  const TRect rect{0, 0, 10, 20};
  struct Case {
    const char* name;
    TDPoint point;
    bool inside;
  };
  const Case cases[] = {
      {"top left corner", {0, 0}, true},     {"just inside", {9.999, 19.999}, true},
      {"right edge", {10, 5}, false},        {"bottom edge", {5, 20}, false},
      {"left of it", {-0.001, 5}, false},    {"above it", {5, -0.5}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RectContainsDPoint(rect, c.point), c.inside);
  }
}

TEST(Gutils, DashedLineDrawsDashesAndGapsOfTheDashLength) {
  struct Case {
    const char* name;
    TPoint p1, p2;
    int dash;
    std::size_t dashes;
    std::vector<int> firstDash;  // x1, y1, x2, y2
  };
  // Dashes and gaps of equal length alternate from p1: 100 pixels by 10 make ten pieces, five of
  // them dashes. The diagonal is 50 long, so each piece of 5 moves by (3, 4) and the first dash
  // ends at (13, 14).
  const Case cases[] = {
      {"100 pixels by 10", {0, 0}, {100, 0}, 10, 5, {0, 0, 10, 0}},
      {"dash 0 means 1", {0, 0}, {100, 0}, 0, 50, {0, 0, 1, 0}},
      {"diagonal 3-4-5", {10, 10}, {40, 50}, 5, 5, {10, 10, 13, 14}},
      {"dash longer than the line", {0, 0}, {0, 7}, 20, 0, {}},
      {"a point", {5, 5}, {5, 5}, 3, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRecordingCanvas canvas;
    DrawDashedLine(c.p1, c.p2, c.dash, canvas);
    const std::vector<TCanvasRecord> lines = canvas.RecordsOf("Line");
    ASSERT_EQ(lines.size(), c.dashes);
    // The last two cases draw nothing, and front() of an empty vector is undefined.
    if (!lines.empty()) {
      EXPECT_EQ(lines.front().Args, c.firstDash);
    }
  }
  TRecordingCanvas canvas;
  DrawDashedLine({0, 0}, {100, 0}, 10, canvas);
  // The fifth dash starts at 4 x 20 = 80; the ten pixels after it are a gap, so the drawing stops
  // short of the end point.
  EXPECT_EQ(canvas.RecordsOf("Line").back().Args, (std::vector<int>{80, 0, 90, 0}));
}

TEST(Gutils, AnchoredTextIsPlacedByAnchorAndKeptInsideTheBounds) {
  // "ABCDE" is 39 by 13 pixels.
  struct Case {
    const char* name;
    int x, y, anchor;
    std::string text;
    std::vector<int> at;
  };
  // A box that would leave these bounds is pushed back inside: at x = 90 the text would end at
  // 129, so it starts at 100 - 39 = 61 instead.
  const TRect bounds{0, 0, 100, 100};
  // The anchor divided by 3 gives the column (left, centre, right) and its remainder the row (top,
  // middle, bottom). Anchor 7 is therefore right and middle: 60 - 39 = 21 across, and 50 - 6.5 =
  // 43.5, rounded to 44, down.
  const Case cases[] = {
      {"top left", 20, 30, 0, "ABCDE", {20, 30}},
      {"centred", 50, 50, 4, "ABCDE", {31, 44}},
      {"ends at the bottom right corner", 100, 100, 8, "ABCDE", {61, 87}},
      {"right edge, middle", 60, 50, 7, "ABCDE", {21, 44}},
      {"passes the right edge", 90, 10, 0, "ABCDE", {61, 10}},
      {"passes the bottom", 10, 95, 0, "ABCDE", {10, 87}},
      {"before the left edge", 5, 10, 6, "ABCDE", {0, 10}},
      // Set smaller to fit (96 pixels wide), then placed by its anchor.
      {"wider than the bounds", 50, 10, 3, std::string(20, 'X'), {2, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRecordingCanvas canvas;
    DrawAnchoredText(canvas, c.x, c.y, bounds, c.anchor, c.text);
    const std::vector<TCanvasRecord> texts = canvas.RecordsOf("TextOut");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].Args, c.at);
    EXPECT_EQ(texts[0].Text, c.text);
  }
}

TEST(Gutils, StepFontSizeMovesAwayFromZeroKeepingTheSign) {
  struct Case {
    int size, n, stepped;
  };
  // The step applies to the magnitude and the sign is put back afterwards: -12 by 2 gives -14, not
  // -10. Zero counts as positive, so one step up from it is 1.
  const Case cases[] = {{-12, -1, -11}, {12, -1, 11}, {-12, 2, -14}, {10, 2, 12}, {0, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " by " << c.n);
    EXPECT_EQ(StepFontSize(c.size, c.n), c.stepped);
  }
}

TEST(Gutils, ShiftColourClampsEachChannel) {
  struct Case {
    const char* name;
    TColor colour;
    int n;
    TColor shifted;
  };
  // Channels are clamped one by one: red plus 40 keeps 255 while green and blue rise from 0 to 40.
  // clWindow names a system colour instead of holding channels, so it must be resolved before the
  // arithmetic; here it resolves to white, and 255 - 16 = 239.
  const Case cases[] = {
      {"red lighter", clRed, 40, RGB(255, 40, 40)},
      {"red far darker", clRed, -300, clBlack},
      {"grey darker", RGB(100, 150, 200), -50, RGB(50, 100, 150)},
      {"system colour resolved first", clWindow, -16, RGB(239, 239, 239)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ShiftColour(c.colour, c.n), c.shifted);
  }
}

// The text colour that reads on a fill, by the larger contrast ratio of relative luminance: the
// value marks' lightened series colours among them.
TEST(Gutils, LegibleTextColourIsBlackOnLightFillsAndWhiteOnDarkOnes) {
  // The lightened blue is the close one: RGB(64, 64, 255) has a relative luminance of about 0.12,
  // which gives white a contrast of about 6.2 and black about 3.4.
  const struct {
    const char* name;
    TColor fill, text;
  } cases[] = {
      {"white", clWhite, clBlack},           {"the pond's fill", 0xFFF0D0, clBlack},
      {"aqua water", clAqua, clBlack},       {"a lightened grey", ShiftColour(clGray, 64), clBlack},
      {"a lightened blue", ShiftColour(clBlue, 64), clWhite}, {"navy", RGB(0, 0, 128), clWhite},
      {"black", clBlack, clWhite},
  };
  for (const auto& c : cases) EXPECT_EQ(LegibleTextColour(c.fill), c.text) << c.name;
}

TEST(Gutils, FitAspectRectKeepsTheRatioInsideTheRectangle) {
  struct Case {
    const char* name;
    TRect rect;
    int percent;
    bool centred;
    TRect fitted;
  };
  // The percentage is height over width, so 1000 wide at 55 is 550 high. The flag decides only the
  // vertical place; a rectangle that is too wide is centred across even when the flag is false. A
  // percentage of 0 gives the rectangle back unchanged.
  const Case cases[] = {
      {"square, at the top", {0, 0, 1000, 1000}, 55, false, {0, 0, 1000, 550}},
      {"square, centred", {0, 0, 1000, 1000}, 55, true, {0, 225, 1000, 775}},
      // 400 x 100 / 55 = 727.3, rounded; the 273 pixels left over are shared (136 before).
      {"wide", {0, 0, 1000, 400}, 55, false, {136, 0, 863, 400}},
      {"offset rectangle", {100, 50, 1100, 1050}, 55, true, {100, 275, 1100, 825}},
      {"no percent", {0, 0, 1000, 400}, 0, false, {0, 0, 1000, 400}},
      {"empty", {10, 10, 10, 10}, 55, false, {10, 10, 10, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FitAspectRect(c.rect, c.percent, c.centred), c.fitted);
  }
}

TEST(Gutils, UserCanvasMapsTheWorldOntoTheDrawingArea) {
  TRecordingCanvas device;
  TUserCanvas canvas(device, {0, 0, 201, 101});
  // Right and bottom lose one pixel, so that the far edge of the world lands on the last pixel
  // inside the area.
  EXPECT_EQ(canvas.DeviceRect, (TRect{0, 0, 200, 100}));
  canvas.SetWorld(MakeDRect(0, 0, 10, 10), false);
  // The smaller of 200 / 10 and 100 / 10 wins, so that the whole world fits in both directions.
  EXPECT_DOUBLE_EQ(canvas.Scale, 10);
  EXPECT_EQ(canvas.ToDevice(0, 0), (TPoint{0, 100}));
  EXPECT_EQ(canvas.ToDevice(10, 10), (TPoint{100, 0}));
  // World y grows upwards and device y downwards, so the larger world y becomes Top: 100 - 8 x 10
  // = 20, and 100 - 3 x 10 = 70 for Bottom.
  EXPECT_EQ(canvas.WorldRectToDevice(MakeDRect(2, 3, 4, 8)), (TRect{20, 20, 40, 70}));
  canvas.SetWorld(MakeDRect(0, 0, 10, 10), true);
  // The world takes 100 of the 200 pixels across; centring puts half of the remainder on the left.
  EXPECT_EQ(canvas.OffsetX, 50);
  EXPECT_EQ(canvas.PointToDevice(DPoint(10, 0)), (TPoint{150, 100}));

  canvas.Line(DPoint(0, 0), DPoint(10, 10));
  canvas.Rectangle(MakeDRect(0, 0, 1, 1));
  EXPECT_EQ(device.RecordsOf("Line").at(0).Args, (std::vector<int>{50, 100, 150, 0}));
  EXPECT_EQ(device.RecordsOf("Rectangle").at(0).Args, (std::vector<int>{50, 90, 60, 100}));

  // A world offset from the origin, and a rectangle smaller than one pixel that stays put.
  canvas.SetWorld(MakeDRect(-5, 100, 15, 110), false);
  EXPECT_DOUBLE_EQ(canvas.Scale, 10);
  EXPECT_EQ(canvas.ToDevice(-5, 100), (TPoint{0, 100}));
  // Taking a pixel off an empty rectangle would put its right edge left of its left edge.
  TUserCanvas tiny(device, {30, 40, 30, 40});
  EXPECT_EQ(tiny.DeviceRect, (TRect{30, 40, 30, 40}));
}

TEST(Gutils, FitScaleIgnoresASideWithoutExtent) {
  EXPECT_DOUBLE_EQ(FitScale({200, 100}, MakeDRect(0, 0, 10, 10)), 10);
  EXPECT_DOUBLE_EQ(FitScale({200, 100}, MakeDRect(0, 0, 10, 0)), 20);  // a horizontal line
  // With no extent on either side there is nothing to divide by, and the scale falls back to 1.
  EXPECT_DOUBLE_EQ(FitScale({200, 100}, MakeDRect(5, 5, 5, 5)), 1);    // one point
}

TEST(Gutils, CentredFittedTextShrinksOnlyWhatIsTooWide) {
  // 13-pixel font: "ABCDEFGHIJ" is 78 pixels wide.
  TRecordingCanvas canvas;
  // Passed by reference: each call moves y down by the height of the text it drew, here 13 and
  // then 6, ready for the next line.
  int y = 10;
  DrawCentredFittedText(canvas, 100, y, 200, "ABCDEFGHIJ");
  EXPECT_EQ(y, 23);
  // Half the width: height 7 (6.5) is still 42 wide, so a pixel less, 36 wide, within the 39.
  DrawCentredFittedText(canvas, 100, y, 39, "ABCDEFGHIJ");
  const std::vector<TCanvasRecord> texts = canvas.RecordsOf("TextOut");
  ASSERT_EQ(texts.size(), 2u);
  // Centred on 100: 100 - 78 / 2 = 61. The shrunk text below starts at 100 - 36 / 2 = 82.
  EXPECT_EQ(texts[0].Args, (std::vector<int>{61, 10}));
  EXPECT_EQ(texts[1].Font.Height, -6);
  EXPECT_EQ(texts[1].Args, (std::vector<int>{82, 23}));
  EXPECT_EQ(y, 29);
  // The smaller font lasts for that one text; the canvas gets its own height back.
  EXPECT_EQ(canvas.Font.Height, -13);
}

TEST(Gutils, PointAndRectangleArithmetic) {
  EXPECT_TRUE(SameDPoint(SubDPoint(DPoint(5, 7), DPoint(2, 10)), DPoint(3, -3)));
  // The weighted sum is divided by the total weight: (0 x 3 + 10 x 1) / 4 = 2.5. In the next check
  // the weights cancel to 0, which yields the zero point instead of a division by zero.
  EXPECT_TRUE(SameDPoint(WeightedDPoint(DPoint(0, 0), DPoint(10, 20), 3, 1), DPoint(2.5, 5)));
  EXPECT_TRUE(IsZeroDPoint(WeightedDPoint(DPoint(4, 4), DPoint(10, 20), 1, -1)));
  // Each axis is compared by itself: both differ by 0.09, though the straight distance, about
  // 0.127, is over the tolerance.
  EXPECT_TRUE(NearDPoint(DPoint(1, 1), DPoint(1.09, 0.91), 0.1));
  EXPECT_FALSE(NearDPoint(DPoint(1, 1), DPoint(1.1, 1), 0.1));
  EXPECT_TRUE(SameDRect(NormalizeDRect(MakeDRect(5, 8, 1, 2)), MakeDRect(1, 2, 5, 8)));
  EXPECT_TRUE(SameDPoint(DRectCentre(MakeDRect(0, 2, 10, 4)), DPoint(5, 3)));
  // The two sizes are the full width and height, so half of each goes to either side of the
  // centre.
  EXPECT_TRUE(SameDRect(DRectAround(DPoint(5, 5), 4, 2), MakeDRect(3, 4, 7, 6)));
  EXPECT_TRUE(IsLandscapeDRect(MakeDRect(0, 0, 10, 5)));
  EXPECT_FALSE(IsLandscapeDRect(MakeDRect(0, 0, 5, 5)));
  const TRect rect{10, 20, 40, 60};
  EXPECT_EQ(RectSize(rect), (TPoint{30, 40}));
  EXPECT_EQ(RectTopRight(rect), (TPoint{40, 20}));
  EXPECT_EQ(RectBottomLeft(rect), (TPoint{10, 60}));
  EXPECT_EQ(RectBottomRight(rect), (TPoint{40, 60}));
}

// A profile's level labels, pushed apart, read down in the order of their levels (a peak just
// under the top never stands over the top's label, which the top's own line pushes aside, even
// on one row; labels of one level in the order given), keep clear of a box already taken (a
// title) and of the frame's edges, and none is lost where there is room for all. Text 13 pixels
// high.
TEST(Gutils, LevelLabelsReadInTheOrderOfTheirLevelsClearOfTheFrameAndTitle) {
  const TRect bounds{0, 0, 300, 200};
  struct Case {
    const char* name;
    std::vector<TLevelLabel> labels;  // in the order of their priority
    std::vector<TDrawnLine> lines;
    std::vector<TRect> taken;
  };
  const Case cases[] = {
      {"a peak just under the top, the top's line on the frame's edge",
       {{6, "Peak 110.79'"}, {150, "Bottom 100.00'"}, {1, "Top 111.00'"}, {150, "#1 100.00'"}},
       {{{0, 1}, {300, 1}, 1}, {{0, 150}, {300, 150}, 1}}, {}},
      {"a peak just under the top, room above the top's line",
       {{44, "Peak 110.79'"}, {40, "Top 111.00'"}, {150, "Bottom 100.00'"}}, {{{0, 40}, {300, 40}, 1}}, {}},
      {"a peak under the title", {{8, "Peak 110.60'"}, {2, "Top 111.00'"}, {120, "#1"}}, {}, {{15, 20, 200, 33}}},
      {"levels crowded together", {{60, "A"}, {64, "B"}, {56, "C"}, {58, "D"}, {70, "E"}}, {}, {}},
      {"levels of one row", {{150, "Bottom"}, {150, "#1"}, {150, "#2"}, {149, "#3"}}, {{{0, 150}, {300, 150}, 1}}, {}},
      {"a peak a fraction of a pixel under the top, on its row",
       {{1, "Peak 110.99'", 110.99}, {1, "Top 111.00'", 111.00}}, {{{0, 1}, {300, 1}, 1}}, {}},
      {"at the frame's edges", {{0, "Top"}, {200, "Bottom"}, {199, "#1"}}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRecordingCanvas canvas;
    canvas.Font.Height = 13;
    // The result runs parallel to the labels, with an empty entry for a label that found no place.
    const std::vector<std::optional<TRect>> placed =
        DrawLevelLabels(canvas, bounds, 10, true, c.labels, c.lines, 1, false, c.taken);
    ASSERT_EQ(placed.size(), c.labels.size());
    const TRect room = LabelRoom(bounds, 1);
    EXPECT_EQ(room, (TRect{2, 2, 298, 198}));
    for (std::size_t i = 0; i < placed.size(); ++i) {
      SCOPED_TRACE(c.labels[i].Text);
      // The fatal check has to come first, because the lines below dereference the optional.
      ASSERT_TRUE(placed[i]) << "there is room for every label";
      EXPECT_GE(placed[i]->Top, room.Top);
      EXPECT_LE(placed[i]->Bottom, room.Bottom);
      EXPECT_FALSE(CrossesAnyLine(c.lines, *placed[i]));
      // Only the rows are compared, so a label beside the title at the same height fails too.
      // Boxes that merely touch pass.
      for (const TRect& taken : c.taken)
        EXPECT_FALSE(placed[i]->Top < taken.Bottom && taken.Top < placed[i]->Bottom) << "on the title";
      for (std::size_t j = 0; j < placed.size(); ++j) {
        // Smaller Y stands higher; on one row the higher level does, and then the one given first.
        // With both on row 1, "Top" at 111.00 must stand above "Peak" at 110.99 although the peak
        // comes first in the list. A label compared with itself meets none of these conditions.
        if (c.labels[i].Y < c.labels[j].Y ||
            (c.labels[i].Y == c.labels[j].Y &&
             (c.labels[i].Level > c.labels[j].Level || (c.labels[i].Level == c.labels[j].Level && i < j)))) {
          EXPECT_LE(placed[i]->Bottom, placed[j]->Top) << "above " << c.labels[j].Text;
        }
      }
    }
  }
}

// The distance marks at a profile's ends keep clear of the frame's edges.
TEST(Gutils, DistanceMarksKeepClearOfTheFrame) {
  const TRect bounds{20, 0, 320, 200};
  // The margin is at least 2 pixels and grows with the pen: 2 for a width of 1, and 6 for a width
  // of 3.
  for (const int penWidth : {1, 3}) {
    SCOPED_TRACE(penWidth);
    TRecordingCanvas canvas;
    // The first and last marks sit exactly on the left and right bounds, where text centred on
    // them would cross the frame.
    DrawDistanceMarks(canvas, bounds, 150, {{20, "0+00"}, {170, "1+50"}, {320, "3+00"}}, penWidth);
    const std::vector<TCanvasRecord> texts = canvas.RecordsOf("TextOut");
    ASSERT_EQ(texts.size(), 3u);
    const TRect room = LabelRoom(bounds, penWidth);
    EXPECT_EQ(room.Left - bounds.Left, std::max(2, 2 * penWidth));
    for (const TCanvasRecord& text : texts) {
      EXPECT_GE(text.TextBox().Left, room.Left) << text.Text;
      EXPECT_LE(text.TextBox().Right, room.Right) << text.Text;
    }
    EXPECT_LE(texts.back().TextBox().Bottom + LabelGap(penWidth), 150 + DistanceMarksHeight(canvas, penWidth))
        << "the height the marks take holds the gap below them";
  }
}
