// Tests of the Qt canvas, drawing onto an offscreen picture and reading its pixels back.
#include "platform/qt/QtCanvas.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// The drawing tests paint through a TQtCanvas onto a small white QImage, then compare single
// pixels or scan areas for ink. The canvas works on a QPainter supplied by the caller: DrawOn
// makes both for one call, while tests that measure text or query the clip keep their own pair
// alive. Canvas rectangles name left, top, right and bottom with the last two outside, whereas
// QRect takes a width and a height, and many expected coordinates turn on that difference.
constexpr QRgb White = 0xFFFFFFFF;
constexpr QRgb Black = 0xFF000000;
constexpr QRgb Red = 0xFFFF0000;
constexpr QRgb Blue = 0xFF0000FF;

QImage WhitePicture(int width = 100, int height = 100) {
  QImage picture(width, height, QImage::Format_RGB32);
  picture.fill(White);
  return picture;
}

// Draws on a picture through a canvas made for the call.
template <typename TDraw>
void DrawOn(QImage& picture, TDraw draw) {
  // Made before the canvas and so destroyed after it, the painter still exists while the canvas
  // goes away.
  QPainter painter(&picture);
  TQtCanvas canvas(painter);
  draw(canvas);
}

struct TPixelCase {
  const char* Name;
  int X;
  int Y;
  QRgb Colour;
};

// EXPECT_EQ lets the remaining cases run after a failure, so one run shows all the wrong pixels,
// each under its case's name.
void ExpectPixels(const QImage& picture, std::initializer_list<TPixelCase> cases) {
  for (const TPixelCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(picture.pixel(c.X, c.Y), c.Colour) << "at " << c.X << "," << c.Y;
  }
}

// True when some pixel of the rectangle differs from white.
bool HasInk(const QImage& picture, const QRect& area) {
  // QRect::bottom() and right() are the last row and column inside, hence <=. An empty rectangle
  // gives false. The area must lie within the picture, as QImage::pixel has no defined result
  // outside it.
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (picture.pixel(x, y) != White) return true;
  return false;
}

}  // namespace

TEST(QtCanvas, RectangleCoversLeftToRightMinusOne) {
  QImage picture = WhitePicture();
  DrawOn(picture, [](TCanvas& canvas) {
    canvas.Pen.Color = clRed;
    canvas.Brush.Color = clRed;
    // Pen and brush share a colour, so outline and fill together show the whole extent: 10 to 29
    // each way, with 30 left white.
    canvas.Rectangle({10, 10, 30, 30});
    canvas.Pen.Color = clBlue;
    canvas.Brush.Style = bsClear;
    canvas.Rectangle({50, 50, 70, 70});
  });
  ExpectPixels(picture, {
                            {"inside", 20, 20, Red},
                            {"top left corner", 10, 10, Red},
                            {"bottom right corner", 29, 29, Red},
                            {"right edge is outside", 30, 20, White},
                            {"bottom edge is outside", 20, 30, White},
                            {"before the left edge", 9, 20, White},
                            {"outline of the hollow one", 50, 60, Blue},
                            {"its far outline", 69, 60, Blue},
                            {"its inside stays", 60, 60, White},
                        });
}

TEST(QtCanvas, LinesFollowPenColourWidthAndMode) {
  QImage picture = WhitePicture();
  DrawOn(picture, [](TCanvas& canvas) {
    // The pen is untouched so far, so this also pins its defaults: black and one pixel wide.
    canvas.Line(0, 20, 99, 20);
    // Five pixels centred on column 50 span 48 to 52, so 48 is inked and 45 is well clear.
    canvas.Pen.Width = 5;
    canvas.Pen.Color = RGB(0, 0, 255);
    canvas.MoveTo(50, 40);
    canvas.LineTo(50, 90);
    canvas.Pen.Width = 1;
    canvas.Pen.Style = psClear;
    canvas.Line(0, 95, 99, 95);
  });
  ExpectPixels(picture, {
                            {"thin line", 50, 20, Black},
                            {"beside the thin line", 50, 21, White},
                            {"wide line centre", 50, 60, Blue},
                            {"wide line edge", 48, 60, Blue},
                            {"past the wide line", 45, 60, White},
                            {"clear pen draws nothing", 50, 95, White},
                        });
}

TEST(QtCanvas, InvertingPenRestoresWhenDrawnTwice) {
  QImage picture = WhitePicture();
  QPainter painter(&picture);
  TQtCanvas canvas(painter);
  canvas.Pen.Mode = pmNot;
  canvas.Brush.Style = bsClear;
  canvas.Rectangle({10, 10, 60, 40});
  // The corner belongs to two sides of the outline. Inverted once for each side it would be white
  // again, so black shows that it was inverted just once.
  EXPECT_EQ(picture.pixel(10, 10), Black);
  EXPECT_EQ(picture.pixel(59, 39), Black);
  EXPECT_EQ(picture.pixel(30, 30), White);
  canvas.Rectangle({10, 10, 60, 40});
  EXPECT_FALSE(HasInk(picture, picture.rect()));
  // The rubber band of the diagram: dotted and inverting.
  canvas.Pen.Style = psDot;
  // Dots add a condition: the second drawing must put them on the same pixels as the first, or
  // inverting would leave marks instead of erasing them.
  canvas.Rectangle({5, 5, 80, 80});
  EXPECT_TRUE(HasInk(picture, picture.rect()));
  canvas.Rectangle({5, 5, 80, 80});
  EXPECT_FALSE(HasInk(picture, picture.rect()));
}

TEST(QtCanvas, EllipseArcAndChordFollowTheirRectangle) {
  QImage picture = WhitePicture();
  DrawOn(picture, [](TCanvas& canvas) {
    canvas.Brush.Color = clRed;
    canvas.Pen.Color = clRed;
    // The box covers pixels 0 to 40, so its centre falls exactly on pixel 20.
    canvas.Ellipse({0, 0, 41, 41});
    // The upper half of a circle: counter-clockwise from the right end to the left end.
    canvas.Arc({50, 0, 91, 41}, {91, 20}, {50, 20});
    // The lower half filled.
    canvas.Chord({0, 50, 41, 91}, {0, 70}, {41, 70});
  });
  ExpectPixels(picture, {
                            {"ellipse centre filled", 20, 20, Red},
                            {"ellipse leaves the corner", 1, 1, White},
                            {"arc top", 70, 0, Red},
                            {"arc leaves the bottom", 70, 40, White},
                            {"arc is no fill", 70, 10, White},
                            {"chord lower half filled", 20, 80, Red},
                            {"chord upper half empty", 20, 58, White},
                        });
}

TEST(QtCanvas, TextExtentIsPositiveAndGrowsWithTheFont) {
  QImage picture = WhitePicture(400, 200);
  QPainter painter(&picture);
  TQtCanvas canvas(painter);
  canvas.Font.Height = -10;
  const TPoint small = canvas.TextExtent("Pond 12");
  canvas.Font.Height = -30;
  const TPoint large = canvas.TextExtent("Pond 12");
  EXPECT_GT(small.X, 0);
  EXPECT_GT(small.Y, 0);
  EXPECT_GT(large.X, small.X);
  EXPECT_GT(large.Y, small.Y);
  // The height comes from the font alone, so an empty text is as high as any other at -30.
  EXPECT_EQ(canvas.TextHeight(""), large.Y);

  // A positive height is the cell height: the line the text takes.
  canvas.Font.Height = 40;
  EXPECT_NEAR(canvas.TextHeight("X"), 40, 2);  // font hinting may round the cell by a pixel or two

  // Windows-1252 bytes reach the screen as their Unicode characters: 0x87 is the double dagger.
  canvas.Font.Height = -20;
  const int daggerWidth = canvas.TextWidth("\x87");
  // The painter's metrics must be read after TextWidth, when the painter carries the canvas's
  // font.
  EXPECT_EQ(daggerWidth, painter.fontMetrics().horizontalAdvance(QString(QChar(0x2021))));
  EXPECT_NE(daggerWidth, painter.fontMetrics().horizontalAdvance(QString(QChar(0x87))));
}

TEST(QtCanvas, TextOutInksOnlyItsCell) {
  QImage picture = WhitePicture(300, 100);
  TPoint extent;
  DrawOn(picture, [&](TCanvas& canvas) {
    canvas.Font.Height = -24;
    canvas.Font.Style = TFontStyles().set(fsBold);
    canvas.Brush.Style = bsClear;
    // Measured after height and bold are set, as an extent holds only for the font in force.
    extent = canvas.TextExtent("HHHH");
    canvas.TextOut(20, 30, "HHHH");
  });
  const QRect cell(20, 30, extent.X, extent.Y);
  EXPECT_TRUE(HasInk(picture, cell));
  // copy() has pixels of its own. Whitening the cell there leaves just the ink that fell outside
  // it, and the picture stays as drawn.
  QImage outside = picture.copy();
  QPainter eraser(&outside);
  eraser.fillRect(cell, Qt::white);
  eraser.end();
  EXPECT_FALSE(HasInk(outside, outside.rect()));
}

TEST(QtCanvas, SolidBrushFillsTheTextBackground) {
  QImage picture = WhitePicture(200, 60);
  DrawOn(picture, [](TCanvas& canvas) {
    canvas.Font.Height = -20;
    canvas.Brush.Color = clBlue;
    canvas.TextOut(10, 10, "i");
    canvas.Brush.Color = clRed;
    // Eight wide letters need far more than the 20 columns from 100 to 119, so unclipped text
    // would run on to the right.
    canvas.TextRect({100, 10, 120, 30}, 100, 10, "WWWWWWWW");
  });
  EXPECT_EQ(picture.pixel(10, 10), Blue);  // the cell's corner is background, not ink
  EXPECT_FALSE(HasInk(picture, QRect(121, 0, 79, 60)));  // text clipped to its rectangle
  EXPECT_TRUE(HasInk(picture, QRect(100, 10, 20, 20)));
}

TEST(QtCanvas, ClippingKeepsPixelsOutsideUntouched) {
  QImage picture = WhitePicture();
  QPainter painter(&picture);
  TQtCanvas canvas(painter);
  canvas.Brush.Color = clRed;
  canvas.SaveState();
  canvas.SetClipRect({10, 10, 20, 20});
  EXPECT_EQ(canvas.ClipRect(), (TRect{10, 10, 20, 20}));
  // Asks for the whole picture, so the clip alone can hold the red to pixels 10 to 19 each way.
  canvas.FillRect({0, 0, 100, 100});
  canvas.RestoreState();
  EXPECT_EQ(picture.pixel(10, 10), Red);
  EXPECT_EQ(picture.pixel(19, 19), Red);
  QImage outside = picture.copy();
  QPainter eraser(&outside);
  eraser.fillRect(QRect(10, 10, 10, 10), Qt::white);
  eraser.end();
  EXPECT_FALSE(HasInk(outside, outside.rect()));

  // Restored: no clip any more.
  EXPECT_EQ(canvas.ClipRect(), canvas.DeviceRect());
  // This square lies wholly outside the earlier clip; a clip that outlived RestoreState would
  // leave it white.
  canvas.FillRect({90, 90, 100, 100});
  EXPECT_EQ(picture.pixel(95, 95), Red);
}

TEST(QtCanvas, ClipRectReportsTheUpdateArea) {
  QImage picture = WhitePicture(200, 100);
  QPainter painter(&picture);
  TQtCanvas canvas(painter, QRect(0, 40, 200, 20));
  // Top 40 plus height 20 gives 60. QRect::bottom() would say 59, one short for a rectangle whose
  // bottom lies outside.
  EXPECT_EQ(canvas.ClipRect(), (TRect{0, 40, 200, 60}));
  EXPECT_EQ(canvas.DeviceRect(), (TRect{0, 0, 200, 100}));
}

TEST(QtCanvas, StretchDrawScalesAnImage) {
  TImage quarters(2, 2);
  quarters.SetPixel(0, 0, 0xFFFF0000);
  quarters.SetPixel(1, 0, 0xFF00FF00);
  quarters.SetPixel(0, 1, 0xFF0000FF);
  quarters.SetPixel(1, 1, 0xFF000000);
  // Black and white stripes combined by AND: black stays black, white lets the ground through.
  TImage stripes(2, 1);
  stripes.SetPixel(0, 0, 0xFF000000);
  stripes.SetPixel(1, 0, 0xFFFFFFFF);

  QImage picture = WhitePicture();
  DrawOn(picture, [&](TCanvas& canvas) {
    // Each source pixel grows to a 20 by 20 block with centres at 10 and 30. The samples at 5 and
    // 35 lie beyond those centres, so even a smooth scaling would not mix colours there.
    canvas.StretchDraw({0, 0, 40, 40}, quarters);
    canvas.Brush.Color = clRed;
    canvas.FillRect({50, 50, 90, 60});
    canvas.StretchDraw({50, 50, 90, 60}, stripes, cmSrcAnd);
  });
  ExpectPixels(picture, {
                            {"top left quarter", 5, 5, Red},
                            {"top right quarter", 35, 5, 0xFF00FF00},
                            {"bottom left quarter", 5, 35, Blue},
                            {"bottom right quarter", 35, 35, Black},
                            {"nothing beyond the rectangle", 45, 20, White},
                            {"AND with black", 55, 55, Black},
                            {"AND with white", 85, 55, Red},
                        });
}

TEST(QtCanvas, ResolutionComesFromTheSurface) {
  QImage picture = WhitePicture(50, 40);
  {
    // This painter must end with its block, since a picture can have only one active painter at a
    // time and another is begun below.
    QPainter painter(&picture);
    TQtCanvas canvas(painter);
    EXPECT_EQ(canvas.PixelsPerInch(), 96);
    EXPECT_EQ(canvas.DeviceRect(), (TRect{0, 0, 50, 40}));
  }
  picture.setDotsPerMeterX(11811);  // 300 dots per inch
  picture.setDotsPerMeterY(11811);
  QPainter painter(&picture);
  TQtCanvas canvas(painter);
  // 11811 dots per metre times 0.0254 is 299.9994, so the result has to be rounded; cutting it off
  // would give 299.
  EXPECT_EQ(canvas.PixelsPerInch(), 300);
  canvas.SetFontSize(12);
  // 12 points at 72 to the inch are 12 * 300 / 72 = 50 pixels, negative because a point size
  // measures the characters and not the cell.
  EXPECT_EQ(canvas.Font.Height, -50);
}

TEST(QtCanvas, PicturesConvertBothWays) {
  // Width and height differ, so exchanged axes would show, and the half-transparent pixel checks
  // that alpha survives both ways.
  TImage picture(3, 2, 0xFF102030);
  picture.SetPixel(2, 1, 0x80FFFFFF);
  const QImage converted = ToQImage(picture);
  EXPECT_EQ(converted.pixel(2, 1), 0x80FFFFFFu);
  EXPECT_EQ(converted.pixel(0, 0), 0xFF102030u);
  const TImage back = FromQImage(converted);
  EXPECT_EQ(back.Pixels(), picture.Pixels());
  EXPECT_TRUE(FromQImage(QImage()).IsEmpty());
  EXPECT_EQ(ToQColor(RGB(0x80, 0x40, 0x00)), QColor(0x80, 0x40, 0x00));
}

TEST(QtCanvas, PainterStateComesBackAfterTheCanvas) {
  QImage picture = WhitePicture();
  QPainter painter(&picture);
  painter.setPen(Qt::green);
  {
    // The checks need the canvas gone: the pen and clip it changed are given back when it leaves
    // this block.
    TQtCanvas canvas(painter);
    canvas.Pen.Color = clRed;
    canvas.SetClipRect({0, 0, 5, 5});
    canvas.Line(0, 0, 4, 4);
  }
  EXPECT_EQ(painter.pen().color(), QColor(Qt::green));
  EXPECT_FALSE(painter.hasClipping());
}
