// The routing diagram's world-to-pixel transform.
#include "project/DiagDisp.h"

#include <gtest/gtest.h>

#include "platform/Canvas.h"

namespace {

TEST(DiagDisp, WorldAndPixelsMapBothWays) {
  TDiagDisp view(nullptr);
  view.Scale = 20;  // pixels per world unit
  view.Visible = {-5, -2, 15, 8};
  view.ClientLeft = 10;
  view.ClientTop = 30;

  struct Case {
    const char* name;
    TDPoint world;
    TPoint pixel;
  };
  const Case cases[] = {
      {"top left corner", {-5, 8}, {10, 30}},
      {"world y grows upwards", {0, 0}, {110, 190}},
      {"bottom right corner", {15, -2}, {410, 230}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(view.WorldToScreen(c.world), c.pixel);
    const TDPoint back = view.ScreenToWorld(c.pixel);
    EXPECT_DOUBLE_EQ(back.X, c.world.X);
    EXPECT_DOUBLE_EQ(back.Y, c.world.Y);
  }
  // Half a pixel rounds to even (offsets exact in binary).
  view.Scale = 2;
  EXPECT_EQ(view.WorldToScreen({-4.75, 8}).X, 10);
  EXPECT_EQ(view.WorldToScreen({-4.25, 8}).X, 12);
}

TEST(DiagDisp, InvalidatesItsPaintBoxOnly) {
  struct PaintBox : TPaintBox {
    void Invalidate() override { ++Count; }
    int Count = 0;
  } paintBox;
  TDiagDisp onScreen(nullptr, &paintBox);
  onScreen.Invalidate();
  TDiagDisp printing(nullptr);
  printing.Invalidate();
  EXPECT_EQ(paintBox.Count, 1);
}

}  // namespace

TEST(DiagDisp, PointsFarOffAZoomedInViewStayWithinRange) {
  TDiagDisp view(nullptr);
  view.Scale = 1e6;
  view.Visible = {0, 0, 1, 1};
  const TPoint far = view.WorldToScreen({1e12, -1e12});
  EXPECT_EQ(far.X, 1000000000);
  EXPECT_EQ(far.Y, 1000000000);
  EXPECT_EQ(view.WorldToScreen({-1e12, 1e12}).X, -1000000000);
  // Differences of two such pixels still fit an int.
  EXPECT_GT(far.X - view.WorldToScreen({-1e12, 0}).X, 0);
}
