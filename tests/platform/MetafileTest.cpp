// Tests of the metafile canvas: the records of both formats read back by an independent reader,
// sizes and frames, objects made once and reused, clipping, text, pictures and the 16-bit limit.
#include "platform/Metafile.h"

#include <gtest/gtest.h>

#include "platform/Exception.h"
#include "platform/MetafileReader.h"
#include "platform/RecordingCanvas.h"

namespace {

// Enhanced record types and Windows record functions the tests look for.
enum : unsigned {
  EMR_POLYGON = 3, EMR_POLYLINE = 4, EMR_EOF = 14, EMR_SETBKMODE = 18, EMR_SETPOLYFILLMODE = 19,
  EMR_SETROP2 = 20, EMR_SETTEXTCOLOR = 24, EMR_SETBKCOLOR = 25, EMR_MOVETOEX = 27,
  EMR_INTERSECTCLIPRECT = 30, EMR_SAVEDC = 33, EMR_RESTOREDC = 34, EMR_SELECTOBJECT = 37,
  EMR_CREATEPEN = 38, EMR_CREATEBRUSHINDIRECT = 39, EMR_DELETEOBJECT = 40, EMR_ELLIPSE = 42,
  EMR_RECTANGLE = 43, EMR_ARC = 45, EMR_CHORD = 46, EMR_LINETO = 54, EMR_STRETCHDIBITS = 81,
  EMR_EXTCREATEFONTINDIRECTW = 82, EMR_EXTTEXTOUTW = 84,
};
enum : unsigned {
  META_SAVEDC = 0x001E, META_RESTOREDC = 0x0127, META_SELECTOBJECT = 0x012D,
  META_SETWINDOWEXT = 0x020C, META_LINETO = 0x0213, META_MOVETO = 0x0214,
  META_CREATEPENINDIRECT = 0x02FA, META_CREATEFONTINDIRECT = 0x02FB,
  META_CREATEBRUSHINDIRECT = 0x02FC, META_POLYGON = 0x0324, META_INTERSECTCLIPRECT = 0x0416,
  META_RECTANGLE = 0x041B, META_ARC = 0x0817, META_EXTTEXTOUT = 0x0A32, META_STRETCHDIB = 0x0F43,
};

struct TPicture {
  explicit TPicture(TMetafileKind kind, TMetafileSize size = MetafileSizeFromPixels(400, 300))
      : canvas(kind, size, measure, "Pluvexis", "Summary") {}
  TRecordingCanvas measure;
  TMetafileCanvas canvas;
};

// The four 32-bit numbers of a rectangle in an enhanced record, from a byte offset.
std::vector<int> RectAt(const TMetaRecord& record, std::size_t at) {
  return {ReadI32(record.Bytes, at), ReadI32(record.Bytes, at + 4), ReadI32(record.Bytes, at + 8),
          ReadI32(record.Bytes, at + 12)};
}

}  // namespace

TEST(Metafile, SizesInPixelsAndHundredthsOfAMillimetre) {
  // A letter page less 0.75-inch margins: 7 by 9.5 inches.
  const TMetafileSize page = MetafileSizeFromHundredthsMm(17780, 24130);
  EXPECT_EQ(page.Width, 672);
  EXPECT_EQ(page.Height, 912);
  EXPECT_EQ(page.FrameWidth, 17780);
  const TMetafileSize painted = MetafileSizeFromPixels(100, 50);
  EXPECT_EQ(painted.FrameWidth, 2646);  // 100 / 96 x 2540 = 2645.8
  EXPECT_EQ(painted.FrameHeight, 1323);

  const std::pair<const char*, TMetafileKind> names[] = {
      {"table.emf", TMetafileKind::Enhanced}, {"TABLE.EMF", TMetafileKind::Enhanced},
      {"clipboard.emf", TMetafileKind::Enhanced}, {"table.wmf", TMetafileKind::Windows},
      {"table", TMetafileKind::Windows}, {"emf", TMetafileKind::Windows},
  };
  for (const auto& [name, kind] : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(MetafileKindOf(name), kind);
  }
}

TEST(Metafile, EnhancedHeaderCarriesFrameDescriptionAndCounts) {
  TPicture picture(TMetafileKind::Enhanced, MetafileSizeFromHundredthsMm(17780, 24130));
  picture.canvas.Line(10, 20, 110, 20);
  const TEnhancedFile file = ReadEnhancedMetafile(picture.canvas.Finish());
  EXPECT_EQ(file.Frame[0], 0);
  EXPECT_EQ(file.Frame[1], 0);
  EXPECT_EQ(file.Frame[2], 17780);
  EXPECT_EQ(file.Frame[3], 24130);
  EXPECT_EQ(file.Description, "Pluvexis|Summary||");
  EXPECT_EQ(file.Bounds[0], 10);
  EXPECT_EQ(file.Bounds[2], 110);
  EXPECT_EQ(file.Handles, 3u);  // a pen and a brush, handle 0 being the file's own
  EXPECT_EQ(file.Types(),
            (std::vector<unsigned>{EMR_SETPOLYFILLMODE, EMR_CREATEPEN, EMR_SELECTOBJECT,
                                   EMR_CREATEBRUSHINDIRECT, EMR_SELECTOBJECT, EMR_MOVETOEX,
                                   EMR_LINETO, EMR_EOF}));
}

TEST(Metafile, EnhancedShapesAndObjectsAreWrittenOnceAndReused) {
  TPicture picture(TMetafileKind::Enhanced);
  TMetafileCanvas& canvas = picture.canvas;
  canvas.Pen.Color = clRed;
  canvas.Pen.Width = 2;
  canvas.Brush.Color = RGB(0xC0, 0xFF, 0xC0);
  canvas.Rectangle({10, 10, 50, 40});
  canvas.Ellipse({60, 10, 90, 40});  // same pen and brush: nothing new
  canvas.Polygon({{0, 0}, {10, 0}, {5, 8}});
  canvas.Polyline({{0, 0}, {10, 10}});
  canvas.Arc({0, 0, 20, 20}, {20, 10}, {10, 0});
  canvas.Chord({0, 0, 20, 20}, {20, 10}, {10, 0});
  canvas.Pen.Mode = pmNot;
  canvas.Rectangle({1, 1, 5, 5});
  const TEnhancedFile file = ReadEnhancedMetafile(canvas.Finish());

  const std::vector<TMetaRecord> pens = file.Of(EMR_CREATEPEN);
  ASSERT_EQ(pens.size(), 1u);
  EXPECT_EQ(ReadU32(pens[0].Bytes, 12), 0u);  // solid
  EXPECT_EQ(ReadI32(pens[0].Bytes, 16), 2);  // width
  EXPECT_EQ(ReadU32(pens[0].Bytes, 24), std::uint32_t(clRed));
  const std::vector<TMetaRecord> brushes = file.Of(EMR_CREATEBRUSHINDIRECT);
  ASSERT_EQ(brushes.size(), 1u);
  EXPECT_EQ(ReadU32(brushes[0].Bytes, 16), 0x00C0FFC0u);
  EXPECT_EQ(RectAt(file.Of(EMR_RECTANGLE).at(0), 8), (std::vector<int>{10, 10, 50, 40}));
  EXPECT_EQ(RectAt(file.Of(EMR_ELLIPSE).at(0), 8), (std::vector<int>{60, 10, 90, 40}));
  const TMetaRecord polygon = file.Of(EMR_POLYGON).at(0);
  EXPECT_EQ(ReadU32(polygon.Bytes, 24), 3u);
  EXPECT_EQ(ReadI32(polygon.Bytes, 28 + 8 * 2 + 4), 8);  // third point's y
  EXPECT_EQ(file.Of(EMR_POLYLINE).size(), 1u);
  const TMetaRecord arc = file.Of(EMR_ARC).at(0);
  EXPECT_EQ(ReadI32(arc.Bytes, 24), 20);  // start point x
  EXPECT_EQ(ReadI32(arc.Bytes, 36), 0);   // end point y
  EXPECT_EQ(file.Of(EMR_CHORD).size(), 1u);
  const std::vector<TMetaRecord> rops = file.Of(EMR_SETROP2);
  ASSERT_EQ(rops.size(), 1u);
  EXPECT_EQ(ReadU32(rops[0].Bytes, 8), 6u);  // inverting
}

TEST(Metafile, FillAndFrameUseTheBrushAlone) {
  TPicture picture(TMetafileKind::Enhanced);
  TMetafileCanvas& canvas = picture.canvas;
  canvas.Brush.Color = clYellow;
  canvas.FillRect({10, 10, 20, 20});
  canvas.FrameRect({30, 30, 40, 40});
  canvas.Brush.Style = bsClear;
  canvas.FillRect({50, 50, 60, 60});  // a clear brush paints nothing
  const TEnhancedFile file = ReadEnhancedMetafile(canvas.Finish());
  const std::vector<TMetaRecord> rectangles = file.Of(EMR_RECTANGLE);
  ASSERT_EQ(rectangles.size(), 2u);
  // Without a pen the fill would stop a pixel short on the right and at the bottom.
  EXPECT_EQ(RectAt(rectangles[0], 8), (std::vector<int>{10, 10, 21, 21}));
  EXPECT_EQ(RectAt(rectangles[1], 8), (std::vector<int>{30, 30, 40, 40}));
  const std::vector<TMetaRecord> pens = file.Of(EMR_CREATEPEN);
  ASSERT_EQ(pens.size(), 2u);
  EXPECT_EQ(ReadU32(pens[0].Bytes, 12), 5u);                          // none for the fill
  EXPECT_EQ(ReadU32(pens[1].Bytes, 24), std::uint32_t(clYellow));      // the frame's colour
  EXPECT_EQ(ReadU32(file.Of(EMR_CREATEBRUSHINDIRECT).back().Bytes, 12), 1u);  // hollow inside
}

TEST(Metafile, EnhancedTextIsUtf16WithMeasuredAdvances) {
  TPicture picture(TMetafileKind::Enhanced);
  TMetafileCanvas& canvas = picture.canvas;
  canvas.Font.Height = -10;  // 6 pixels a character on the measuring canvas
  canvas.Font.Style.set(fsBold);
  canvas.Font.Color = clBlue;
  canvas.Brush.Style = bsClear;
  canvas.TextOut(5, 7, "Cost \x80 5");
  canvas.Brush.Style = bsSolid;
  canvas.Brush.Color = clYellow;
  canvas.TextRect({0, 0, 30, 12}, 2, 1, "Clipped");
  const TEnhancedFile file = ReadEnhancedMetafile(canvas.Finish());

  const std::vector<TMetaRecord> fonts = file.Of(EMR_EXTCREATEFONTINDIRECTW);
  ASSERT_EQ(fonts.size(), 1u);
  EXPECT_EQ(ReadI32(fonts[0].Bytes, 12), -10);
  EXPECT_EQ(ReadI32(fonts[0].Bytes, 28), 700);
  EXPECT_EQ(Utf16Text(fonts[0].Bytes, 40, 5), "Arial");
  const std::vector<TMetaRecord> texts = file.Of(EMR_EXTTEXTOUTW);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(EnhancedText(texts[0]), "Cost <20AC> 5");
  EXPECT_EQ(EnhancedTextAdvances(texts[0]), std::vector<int>(8, 6));
  EXPECT_EQ(ReadI32(texts[0].Bytes, 36), 5);  // reference point
  EXPECT_EQ(ReadI32(texts[0].Bytes, 40), 7);
  EXPECT_EQ(ReadU32(texts[0].Bytes, 52), 0u);  // neither clipped nor opaque
  EXPECT_EQ(EnhancedText(texts[1]), "Clipped");
  EXPECT_EQ(ReadU32(texts[1].Bytes, 52), 6u);  // clipped to its rectangle and filled
  EXPECT_EQ(RectAt(texts[1], 56), (std::vector<int>{0, 0, 30, 12}));
  EXPECT_EQ(ReadU32(file.Of(EMR_SETTEXTCOLOR).at(0).Bytes, 8), std::uint32_t(clBlue));
  // Transparent behind the first text, then opaque yellow.
  const std::vector<TMetaRecord> modes = file.Of(EMR_SETBKMODE);
  ASSERT_EQ(modes.size(), 2u);
  EXPECT_EQ(ReadU32(modes[0].Bytes, 8), 1u);
  EXPECT_EQ(ReadU32(modes[1].Bytes, 8), 2u);
  EXPECT_EQ(ReadU32(file.Of(EMR_SETBKCOLOR).at(0).Bytes, 8), std::uint32_t(clYellow));
  EXPECT_EQ(canvas.TextWidth("abc"), 18);  // measured on the measuring canvas
}

TEST(Metafile, ClipSavesAndRestoresTheDeviceState) {
  TPicture picture(TMetafileKind::Enhanced);
  TMetafileCanvas& canvas = picture.canvas;
  canvas.Rectangle({0, 0, 10, 10});
  canvas.SetClipRect({5, 5, 50, 50});
  canvas.Pen.Color = clRed;  // a new pen while the clip holds
  canvas.Rectangle({0, 0, 10, 10});
  canvas.ClearClip();
  canvas.Rectangle({0, 0, 10, 10});  // the restore put the black pen back: red again
  canvas.SetClipRect({0, 0, 500, 500});  // reaches past the picture: cut to it
  const TEnhancedFile file = ReadEnhancedMetafile(canvas.Finish());
  EXPECT_EQ(file.Types(),
            (std::vector<unsigned>{EMR_SETPOLYFILLMODE, EMR_CREATEPEN, EMR_SELECTOBJECT,
                                   EMR_CREATEBRUSHINDIRECT, EMR_SELECTOBJECT, EMR_RECTANGLE,
                                   EMR_SAVEDC, EMR_INTERSECTCLIPRECT, EMR_CREATEPEN,
                                   EMR_SELECTOBJECT, EMR_RECTANGLE, EMR_RESTOREDC,
                                   EMR_SELECTOBJECT, EMR_RECTANGLE, EMR_SAVEDC,
                                   EMR_INTERSECTCLIPRECT, EMR_RESTOREDC, EMR_EOF}));
  EXPECT_EQ(RectAt(file.Of(EMR_INTERSECTCLIPRECT).at(0), 8), (std::vector<int>{5, 5, 50, 50}));
  EXPECT_EQ(RectAt(file.Of(EMR_INTERSECTCLIPRECT).at(1), 8), (std::vector<int>{0, 0, 400, 300}));
  EXPECT_EQ(file.Of(EMR_CREATEPEN).size(), 2u);  // the red pen is kept, not made again
}

TEST(Metafile, ManyColoursRecycleTheObjectTable) {
  TPicture picture(TMetafileKind::Enhanced);
  TMetafileCanvas& canvas = picture.canvas;
  for (int i = 0; i < 100; ++i) {
    canvas.Pen.Color = RGB(i, 0, 0);
    canvas.Line(0, i, 10, i);
  }
  const TEnhancedFile file = ReadEnhancedMetafile(canvas.Finish());
  EXPECT_EQ(file.Of(EMR_CREATEPEN).size(), 100u);
  EXPECT_EQ(file.Of(EMR_DELETEOBJECT).size(), 100u - 31u);  // 32 kept: 31 pens and the brush
  EXPECT_LE(file.Handles, 33u);
  // No object is deleted while selected.
  int selectedPen = -1;
  for (const TMetaRecord& record : file.Records) {
    if (record.Type == EMR_SELECTOBJECT) selectedPen = int(ReadU32(record.Bytes, 8));
    if (record.Type == EMR_DELETEOBJECT) {
      EXPECT_NE(int(ReadU32(record.Bytes, 8)), selectedPen);
    }
  }
}

TEST(Metafile, PicturesBecomeBottomUpBitmapsOnWhite) {
  TPicture picture(TMetafileKind::Enhanced);
  TImage image(2, 2, 0xFF102030);
  image.SetPixel(1, 0, 0x00000000);  // transparent: white on paper
  picture.canvas.StretchDraw({10, 20, 30, 60}, image, cmSrcAnd);
  const TEnhancedFile file = ReadEnhancedMetafile(picture.canvas.Finish());
  const TMetaRecord bitmap = file.Of(EMR_STRETCHDIBITS).at(0);
  EXPECT_EQ(ReadI32(bitmap.Bytes, 24), 10);   // destination
  EXPECT_EQ(ReadI32(bitmap.Bytes, 28), 20);
  EXPECT_EQ(ReadU32(bitmap.Bytes, 68), 0x008800C6u);  // and-ed with what lies beneath
  EXPECT_EQ(ReadI32(bitmap.Bytes, 72), 20);   // destination size
  EXPECT_EQ(ReadI32(bitmap.Bytes, 76), 40);
  const std::uint32_t header = ReadU32(bitmap.Bytes, 48);
  EXPECT_EQ(ReadI32(bitmap.Bytes, header + 4), 2);
  EXPECT_EQ(ReadU16(bitmap.Bytes, header + 14), 24u);
  const std::uint32_t bits = ReadU32(bitmap.Bytes, 56);
  EXPECT_EQ(ReadU32(bitmap.Bytes, 60), 16u);  // two rows of 6 bytes padded to 8
  // The top row comes last: its first pixel blue-green-red, then white.
  const std::string top = bitmap.Bytes.substr(bits + 8, 6);
  EXPECT_EQ(top, std::string("\x30\x20\x10\xFF\xFF\xFF", 6));
}

TEST(Metafile, WindowsFileIsPlaceableWithSixteenBitRecords) {
  TPicture picture(TMetafileKind::Windows);
  TMetafileCanvas& canvas = picture.canvas;
  canvas.Brush.Color = clAqua;
  canvas.Line(10, 20, 110, 20);
  canvas.Rectangle({1, 2, 3, 4});
  canvas.Polygon({{0, 0}, {10, 0}, {5, 8}});
  canvas.Arc({0, 0, 20, 20}, {20, 10}, {10, 0});
  canvas.Font.Height = -10;
  canvas.Font.Name = "Courier New";
  canvas.TextOut(5, 7, "Cost \x80");
  canvas.SetClipRect({5, 6, 7, 8});
  canvas.StretchDraw({0, 0, 4, 4}, TImage(1, 1), cmSrcCopy);
  const TWindowsFile file = ReadWindowsMetafile(canvas.Finish());
  EXPECT_EQ((std::vector<int>(file.Box, file.Box + 4)), (std::vector<int>{0, 0, 400, 300}));
  EXPECT_EQ(file.Inch, 96u);
  EXPECT_EQ(file.Objects, 3u);  // pen, brush, font
  EXPECT_EQ(WindowsParams(file.Of(META_SETWINDOWEXT).at(0)), (std::vector<int>{300, 400}));
  EXPECT_EQ(WindowsParams(file.Of(META_MOVETO).at(0)), (std::vector<int>{20, 10}));
  EXPECT_EQ(WindowsParams(file.Of(META_LINETO).at(0)), (std::vector<int>{20, 110}));
  EXPECT_EQ(WindowsParams(file.Of(META_RECTANGLE).at(0)), (std::vector<int>{4, 3, 2, 1}));
  EXPECT_EQ(WindowsParams(file.Of(META_POLYGON).at(0)),
            (std::vector<int>{3, 0, 0, 10, 0, 5, 8}));
  EXPECT_EQ(WindowsParams(file.Of(META_ARC).at(0)),
            (std::vector<int>{0, 10, 10, 20, 20, 20, 0, 0}));
  EXPECT_EQ(file.Of(META_CREATEPENINDIRECT).size(), 1u);
  EXPECT_EQ(ReadU32(file.Of(META_CREATEBRUSHINDIRECT).at(0).Bytes, 8), std::uint32_t(clAqua));
  const TMetaRecord font = file.Of(META_CREATEFONTINDIRECT).at(0);
  EXPECT_EQ(ReadI16(font.Bytes, 6), -10);
  EXPECT_EQ(font.Bytes.substr(24, 12), std::string("Courier New\0", 12));
  const TMetaRecord text = file.Of(META_EXTTEXTOUT).at(0);
  EXPECT_EQ(WindowsParams(text).at(0), 7);  // y, x, length, options
  EXPECT_EQ(WindowsParams(text).at(1), 5);
  EXPECT_EQ(WindowsParams(text).at(2), 6);
  EXPECT_EQ(text.Bytes.substr(14, 6), "Cost \x80");  // Windows-1252 as it is
  EXPECT_EQ(ReadI16(text.Bytes, 20), 6);             // first advance
  EXPECT_EQ(WindowsParams(file.Of(META_INTERSECTCLIPRECT).at(0)), (std::vector<int>{8, 7, 6, 5}));
  EXPECT_EQ(file.Of(META_SAVEDC).size(), 1u);
  EXPECT_EQ(file.Of(META_RESTOREDC).size(), 1u);  // the clip is let go at the end
  EXPECT_EQ(file.Of(META_STRETCHDIB).size(), 1u);
  // Objects go into the lowest free places of the table, in order of creation.
  const std::vector<TMetaRecord> selects = file.Of(META_SELECTOBJECT);
  ASSERT_EQ(selects.size(), 3u);
  EXPECT_EQ(WindowsParams(selects[0]), (std::vector<int>{0}));
  EXPECT_EQ(WindowsParams(selects[2]), (std::vector<int>{2}));
}

TEST(Metafile, WindowsFileRefusesCoordinatesBeyondSixteenBits) {
  {
    TPicture picture(TMetafileKind::Windows);
    picture.canvas.Line(0, 0, 32767, -32768);  // the extremes still fit
    EXPECT_THROW(picture.canvas.Line(0, 0, 40000, 0), Exception);
    EXPECT_THROW(picture.canvas.Polyline({{0, 0}, {0, -33000}}), Exception);
  }
  TRecordingCanvas measure;
  EXPECT_THROW(TMetafileCanvas(TMetafileKind::Windows, MetafileSizeFromPixels(40000, 100), measure,
                               "Pluvexis", "Summary"),
               Exception);
  // The enhanced form takes such a picture.
  TMetafileCanvas large(TMetafileKind::Enhanced, MetafileSizeFromPixels(40000, 100), measure,
                        "Pluvexis", "Summary");
  large.Line(0, 0, 40000, 0);
  EXPECT_NO_THROW(ReadEnhancedMetafile(large.Finish()));
}
