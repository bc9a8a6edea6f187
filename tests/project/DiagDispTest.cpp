// The routing diagram's world-to-pixel transform.
#include "project/DiagDisp.h"

#include <cmath>

#include <gtest/gtest.h>

#include "platform/Canvas.h"
#include "platform/RecordingCanvas.h"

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

TEST(DiagDisp, PagesFitAWorldRectangleAndPaintBoxesGiveTheirClientArea) {
  struct Case {
    const char* name;
    TDRect world;
    double scale;
    TDRect visible;
  };
  // A page of 400 x 200 pixels, its top-left corner at (50, 20).
  const Case cases[] = {
      {"wide rectangle: width limits", {0, 0, 100, 10}, 4, {0, -20, 100, 30}},
      {"tall rectangle: height limits", {0, 0, 10, 100}, 2, {-95, 0, 105, 100}},
      {"a line across: only its width counts", {-10, 5, 30, 5}, 10, {-10, -5, 30, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDiagDisp page(nullptr);
    page.PageRect = {50, 20, 450, 220};
    page.FitWorldRect(c.world);
    EXPECT_DOUBLE_EQ(page.Scale, c.scale);
    EXPECT_DOUBLE_EQ(page.Visible.X1, c.visible.X1);
    EXPECT_DOUBLE_EQ(page.Visible.Y1, c.visible.Y1);
    EXPECT_DOUBLE_EQ(page.Visible.X2, c.visible.X2);
    EXPECT_DOUBLE_EQ(page.Visible.Y2, c.visible.Y2);
    // The page's corners are the visible window's.
    EXPECT_EQ(page.WorldToScreen({c.visible.X1, c.visible.Y2}), (TPoint{50, 20}));
    EXPECT_EQ(page.WorldToScreen({c.visible.X2, c.visible.Y1}), (TPoint{450, 220}));
  }

  // A point, or a page of no size, leaves the scale as it was.
  TDiagDisp page(nullptr);
  page.Scale = 3;
  page.PageRect = {0, 0, 300, 300};
  page.FitWorldRect({7, 7, 7, 7});
  EXPECT_DOUBLE_EQ(page.Scale, 3);
  EXPECT_DOUBLE_EQ(page.Centre.X, 7);
  page.PageRect = {};
  page.FitWorldRect({0, 0, 10, 10});
  EXPECT_DOUBLE_EQ(page.Scale, 3);

  struct PaintBox : TPaintBox {
    void Invalidate() override {}
    TRect ClientRect() const override { return {0, 0, 640, 480}; }
  } paintBox;
  TDiagDisp onScreen(nullptr, &paintBox);
  onScreen.PageRect = {0, 0, 10, 10};  // not used while there is a paint box
  EXPECT_EQ(onScreen.ClientWidth(), 640);
  EXPECT_EQ(onScreen.ClientHeight(), 480);
}

TEST(DiagDisp, AWorldPointComesBackWithinOnePixel) {
  TDiagDisp view(nullptr);
  view.PageRect = {0, 0, 997, 613};
  for (const double scale : {0.013, 0.7, 3.3, 117.0}) {
    SCOPED_TRACE(scale);
    view.Scale = scale;
    view.Centre = {123.456, -78.9};
    view.SetVisibleAroundCentre();
    for (const TDPoint world : {TDPoint{123.456, -78.9}, TDPoint{130.01, -70.3}, TDPoint{100, -90}}) {
      const TDPoint back = view.ScreenToWorld(view.WorldToScreen(world));
      EXPECT_LE(std::fabs(back.X - world.X), 1 / scale);
      EXPECT_LE(std::fabs(back.Y - world.Y), 1 / scale);
    }
  }
}

TEST(DiagDisp, ACanvasStartsWithABlackPenAClearBrushAndPlainArial) {
  TRecordingCanvas canvas(100, 100, 96);
  canvas.Pen.Color = clWhite;
  canvas.Brush.Style = bsSolid;
  canvas.Font.Name = "Courier";
  canvas.Font.Style.set(fsBold);
  canvas.Font.Color = clWhite;
  TDiagDisp view(&canvas);
  EXPECT_EQ(view.Canvas, &canvas);
  EXPECT_EQ(canvas.Pen.Color, clBlack);
  EXPECT_EQ(canvas.Brush.Style, bsClear);
  EXPECT_EQ(canvas.Font.Name, "Arial");
  EXPECT_EQ(canvas.Font.Color, clBlack);
  EXPECT_TRUE(canvas.Font.Style.none());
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
