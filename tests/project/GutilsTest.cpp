// Tests of the small drawing helpers: rectangle growth, point containment, dashed lines and
// anchored text, drawn on the recording canvas (13-pixel font: 7.8 pixels a character).
#include "project/Gutils.h"

#include <gtest/gtest.h>

#include "platform/RecordingCanvas.h"

TEST(Gutils, InflateRectByGrowsAndShrinks) {
  const TRect rect{10, 20, 30, 40};
  EXPECT_EQ(InflateRectBy(rect, 2), (TRect{8, 18, 32, 42}));
  EXPECT_EQ(InflateRectBy(rect, -3), (TRect{13, 23, 27, 37}));
  EXPECT_EQ(InflateRectBy(rect, 0), rect);
}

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
    if (!lines.empty()) EXPECT_EQ(lines.front().Args, c.firstDash);
  }
  TRecordingCanvas canvas;
  DrawDashedLine({0, 0}, {100, 0}, 10, canvas);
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
  const TRect bounds{0, 0, 100, 100};
  const Case cases[] = {
      {"top left", 20, 30, 0, "ABCDE", {20, 30}},
      {"centred", 50, 50, 4, "ABCDE", {31, 44}},
      {"ends at the bottom right corner", 100, 100, 8, "ABCDE", {61, 87}},
      {"right edge, middle", 60, 50, 7, "ABCDE", {21, 44}},
      {"passes the right edge", 90, 10, 0, "ABCDE", {61, 10}},
      {"passes the bottom", 10, 95, 0, "ABCDE", {10, 87}},
      {"before the left edge", 5, 10, 6, "ABCDE", {0, 10}},
      {"wider than the bounds", 50, 10, 3, std::string(20, 'X'), {0, 10}},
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
