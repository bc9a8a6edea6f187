// Tests of the canvas state, colours, the image holder and the recording canvas.
#include "platform/Canvas.h"

#include <gtest/gtest.h>

#include "platform/Exception.h"
#include "platform/RecordingCanvas.h"

// Each getter picks one byte of the colour: red from bits 0 to 7, green from 8 to 15 and blue from
// 16 to 23.
TEST(Canvas, ColoursKeepRedInTheLowByte) {
  // $004080 is red 128, green 64, blue 0, as the reach profile's frame colour is given.
  EXPECT_EQ(GetRValue(0x004080), 0x80);
  EXPECT_EQ(GetGValue(0x004080), 0x40);
  EXPECT_EQ(GetBValue(0x004080), 0x00);
  // Red and blue are equal here, so this value reads the same in either byte order; the clRed and
  // clNavy checks are the ones that pin the order.
  EXPECT_EQ(RGB(0xC0, 0xFF, 0xC0), 0xC0FFC0);
  EXPECT_EQ(RGB(255, 0, 0), clRed);
  EXPECT_EQ(RGB(0, 0, 128), clNavy);
  // A plain colour passes through unchanged, while a system colour such as clWindow resolves to a
  // fixed one.
  EXPECT_EQ(ColorToRGB(clRed), clRed);
  EXPECT_EQ(ColorToRGB(clWindow), clWhite);
  EXPECT_EQ(ColorToRGB(clWindowText), clBlack);
  // A colour with a name is written by that name, any other as $00 and six hex digits, blue first.
  EXPECT_EQ(ColorToString(clOlive), "clOlive");
  EXPECT_EQ(ColorToString(0xE0E0E0), "$00E0E0E0");
}

TEST(Canvas, IntersectRectOfDisjointRectanglesIsEmpty) {
  // The larger left and top and the smaller right and bottom win: max(0,5)=5, max(0,2)=2,
  // min(10,20)=10, min(10,8)=8.
  EXPECT_EQ(IntersectRect({0, 0, 10, 10}, {5, 2, 20, 8}), (TRect{5, 2, 10, 8}));
  // Rectangles that only share an edge meet in zero width, from 10 to 10, which counts as empty.
  EXPECT_TRUE(IntersectRect({0, 0, 10, 10}, {10, 0, 20, 10}).IsEmpty());
  // The plain max and min would give the inverted (20,20,10,10); the result must be the zero
  // rectangle instead.
  EXPECT_EQ(IntersectRect({0, 0, 10, 10}, {20, 20, 30, 30}), TRect{});
}

TEST(Canvas, ImageSizeIsCheckedAndGivesTheAspectRatio) {
  TImage picture(200, 100, 0xFF00FF00);
  // The ratio is height over width, 100 / 200.
  EXPECT_DOUBLE_EQ(picture.AspectRatio(), 0.5);
  // The last column and row show that the fill colour reaches the far corner.
  EXPECT_EQ(picture.Pixel(199, 99), 0xFF00FF00u);
  picture.SetPixel(3, 4, 0xFF123456);
  EXPECT_EQ(picture.Pixel(3, 4), 0xFF123456u);
  // Without a width there is nothing to divide by, so the ratio is 0.
  EXPECT_EQ(TImage().AspectRatio(), 0);
  EXPECT_TRUE(TImage(0, 5).IsEmpty());
  EXPECT_THROW(TImage(-1, 5), Exception);
  // A corrupt picture header must not make the program allocate gigabytes.
  EXPECT_THROW(TImage(100000, 100000), Exception);
}

// The height is minus points times pixels per inch over 72, rounded: 12 * 96 / 72 = 16 gives -16.
TEST(Canvas, FontSizeFollowsTheResolution) {
  struct TCase {
    const char* Name;
    int PixelsPerInch;
    int Points;
    int Height;
  } const cases[] = {
      {"screen 12 pt", 96, 12, -16},
      {"screen 11 pt", 96, 11, -15},     // 14.67 rounds to 15
      {"printer 12 pt", 600, 12, -100},
      {"cell height -12 pt", 96, -12, 16},  // a negative size is a cell height
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRecordingCanvas canvas(100, 100, c.PixelsPerInch);
    canvas.SetFontSize(c.Points);
    EXPECT_EQ(canvas.Font.Height, c.Height);
    // Reading back rounds too: a height of -15 at 96 per inch is 11.25 points, which must return
    // as 11.
    EXPECT_EQ(canvas.FontSize(), c.Points);
  }
}

TEST(RecordingCanvas, RecordsCallsWithTheStateInEffect) {
  TRecordingCanvas canvas;
  canvas.Pen.Color = clRed;
  canvas.Pen.Width = 2;
  canvas.Brush.Color = RGB(0xC0, 0xFF, 0xC0);
  canvas.Rectangle({0, 0, 10, 10});
  // Changes made after a call must not reach its record: the rectangle above keeps its solid pen
  // and brush.
  canvas.Pen.Style = psDot;
  canvas.Pen.Mode = pmNot;
  canvas.Brush.Style = bsClear;
  canvas.Polygon({{0, 0}, {5, 9}, {9, 0}});
  // MoveTo leaves no record; it sets where the next line starts, and each LineTo moves that point
  // to its own end.
  canvas.MoveTo(1, 2);
  canvas.LineTo(3, 4);
  canvas.LineTo(5, 6);
  canvas.Font.Style = TFontStyles().set(fsBold).set(fsUnderline);
  canvas.Font.Orientation = 900;
  canvas.TextOut(5, 3, "Pond 1");
  canvas.Brush.Style = bsSolid;
  canvas.Brush.Color = clSilver;
  canvas.FillRect({1, 1, 4, 4});
  canvas.Arc({0, 0, 20, 20}, {20, 10}, {0, 10});
  canvas.StretchDraw({0, 0, 40, 20}, TImage(4, 2), cmSrcAnd);

  // Each record names just the state its call uses: lines and arcs no brush, FillRect no pen. The
  // pen mode is written when it is pmNot and left out for the untouched pen.
  EXPECT_EQ(canvas.Dump(),
            "Rectangle(0,0,10,10) pen=clRed,2,solid brush=$00C0FFC0,solid\n"
            "Polygon(0,0,5,9,9,0) pen=clRed,2,dot,not brush=$00C0FFC0,clear\n"
            "Line(1,2,3,4) pen=clRed,2,dot,not\n"
            "Line(3,4,5,6) pen=clRed,2,dot,not\n"
            "TextOut(5,3,\"Pond 1\") font=Arial,-13,BU,clBlack,900 brush=$00C0FFC0,clear\n"
            "FillRect(1,1,4,4) brush=clSilver,solid\n"
            "Arc(0,0,20,20,20,10,0,10) pen=clRed,2,dot,not\n"
            "StretchDraw(0,0,40,20,4,2,and)\n");
  // Text, fills, arcs and images leave the pen where the last LineTo put it.
  EXPECT_EQ(canvas.PenPos(), (TPoint{5, 6}));
  ASSERT_EQ(canvas.RecordsOf("Line").size(), 2u);
  EXPECT_EQ(canvas.RecordsOf("TextOut")[0].Text, "Pond 1");
  EXPECT_EQ(canvas.RecordsOf("TextOut")[0].Font.Style, TFontStyles().set(fsBold).set(fsUnderline));
}

TEST(RecordingCanvas, SaveAndRestoreBringBackStateAndClip) {
  TRecordingCanvas canvas(200, 100);
  EXPECT_EQ(canvas.ClipRect(), (TRect{0, 0, 200, 100}));
  canvas.Pen.Color = clBlue;
  canvas.MoveTo(7, 8);

  canvas.SaveState();
  canvas.Pen.Color = clGreen;
  canvas.Font.Name = "Courier New";
  canvas.SetClipRect({50, 20, 300, 80});  // reaches past the surface: the surface limits it
  EXPECT_EQ(canvas.ClipRect(), (TRect{50, 20, 200, 80}));
  // This second level saves the clip already cut to the surface, so the inner restore returns to
  // (50,20,200,80).
  canvas.SaveState();
  canvas.SetClipRect({60, 30, 70, 40});
  canvas.Ellipse({60, 30, 70, 40});
  canvas.RestoreState();
  EXPECT_EQ(canvas.ClipRect(), (TRect{50, 20, 200, 80}));
  // The pen position belongs to the saved state, so the outer restore must undo this move.
  canvas.MoveTo(0, 0);
  canvas.RestoreState();

  EXPECT_FALSE(canvas.HasClip());
  EXPECT_EQ(canvas.ClipRect(), (TRect{0, 0, 200, 100}));
  EXPECT_EQ(canvas.Pen.Color, clBlue);
  EXPECT_EQ(canvas.Font.Name, "Arial");
  EXPECT_EQ(canvas.PenPos(), (TPoint{7, 8}));
  // Starts from the restored (7,8), not from (0,0).
  canvas.LineTo(9, 9);

  // A restore also records the clip it brings back, or ClearClip when none was set at the save, so
  // the dump alone tells the clip in effect.
  EXPECT_EQ(canvas.Dump(),
            "SaveState()\n"
            "Clip(50,20,200,80)\n"
            "SaveState()\n"
            "Clip(60,30,70,40)\n"
            "Ellipse(60,30,70,40) pen=clGreen,1,solid brush=clWhite,solid clip=(60,30,70,40)\n"
            "RestoreState()\n"
            "Clip(50,20,200,80)\n"
            "RestoreState()\n"
            "ClearClip()\n"
            "Line(7,8,9,9) pen=clBlue,1,solid\n");
}

TEST(RecordingCanvas, ClearClipLiftsTheRestriction) {
  TRecordingCanvas canvas(200, 100);
  canvas.SetClipRect({10, 10, 20, 20});
  canvas.ClearClip();
  canvas.FillRect({0, 0, 5, 5});
  EXPECT_FALSE(canvas.Records.back().HasClip);
  EXPECT_EQ(canvas.ClipRect(), canvas.DeviceRect());
}

// Each character is 0.6 of the height wide, whatever the height's sign. The sum is rounded once:
// 12 characters at 16 give 115.2, so 115, where rounding each 9.6 first would give 120.
TEST(RecordingCanvas, TextExtentUsesTheFixedMetric) {
  struct TCase {
    const char* Name;
    int FontHeight;
    const char* Text;
    TPoint Extent;
  } const cases[] = {
      {"character height", -10, "abc", {18, 10}},
      {"cell height", 10, "abc", {18, 10}},
      {"rounded width", 13, "X", {8, 13}},  // 7.8
      {"long text", -16, "Routed to 12", {115, 16}},  // 115.2
      {"empty text", -16, "", {0, 16}},
      {"no height", 0, "abc", {0, 0}},
  };
  TRecordingCanvas canvas;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    canvas.Font.Height = c.FontHeight;
    EXPECT_EQ(canvas.TextExtent(c.Text), c.Extent);
    EXPECT_EQ(canvas.TextWidth(c.Text), c.Extent.X);
    EXPECT_EQ(canvas.TextHeight(c.Text), c.Extent.Y);
  }
  EXPECT_TRUE(canvas.Records.empty());  // measuring draws nothing
}
