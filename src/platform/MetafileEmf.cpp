// The enhanced metafile writer: a header with the picture's frame in hundredths of a millimetre
// and its description, then 32-bit records; text as UTF-16.
#include <algorithm>

#include "platform/MetafileEncoder.h"

namespace {

// Record types.
enum : std::uint32_t {
  EMR_HEADER = 1, EMR_POLYGON = 3, EMR_POLYLINE = 4, EMR_EOF = 14, EMR_SETBKMODE = 18,
  EMR_SETPOLYFILLMODE = 19, EMR_SETROP2 = 20, EMR_SETTEXTCOLOR = 24, EMR_SETBKCOLOR = 25,
  EMR_MOVETOEX = 27, EMR_INTERSECTCLIPRECT = 30, EMR_SAVEDC = 33, EMR_RESTOREDC = 34,
  EMR_SELECTOBJECT = 37, EMR_CREATEPEN = 38, EMR_CREATEBRUSHINDIRECT = 39, EMR_DELETEOBJECT = 40,
  EMR_ELLIPSE = 42, EMR_RECTANGLE = 43, EMR_ARC = 45, EMR_CHORD = 46, EMR_LINETO = 54,
  EMR_STRETCHDIBITS = 81, EMR_EXTCREATEFONTINDIRECTW = 82, EMR_EXTTEXTOUTW = 84,
};
constexpr std::uint32_t EmfSignature = 0x464D4520;  // " EMF"
constexpr std::uint32_t HeaderSize = 108;           // with both header extensions
constexpr std::uint32_t TextStringOffset = 76;      // after the text record's fixed part
constexpr std::uint32_t DibHeaderOffset = 80;       // after the bitmap record's fixed part
// The reference device: 96 pixels to the inch, described as 10 by 10 inches.
constexpr int DevicePixels = MetafilePixelsPerInch * 10;
constexpr int DeviceMillimetres = 254;

// The Unicode characters of Windows-1252's bytes 0x80 to 0x9F; the rest map to themselves (the
// five unassigned bytes to the control characters of the same number).
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void AppendUtf16(TByteWriter& out, const std::string& cp1252) {
  for (char c : cp1252) {
    const unsigned byte = static_cast<unsigned char>(c);
    out.U16(byte >= 0x80 && byte < 0xA0 ? Cp1252High[byte - 0x80] : byte);
  }
}

void PadTo4(TByteWriter& out) {
  while (out.Size() % 4 != 0) out.U8(0);
}

class TEnhancedEncoder : public TMetafileEncoder {
public:
  TEnhancedEncoder(const TMetafileSize& size, const std::string& creator,
                   const std::string& description)
      : FSize(size), FCreator(creator), FDescription(description) {
    const std::size_t start = Begin(EMR_SETPOLYFILLMODE);
    FBody.U32(1);  // alternate: the even-odd rule
    End(start);
  }

  void CreatePen(int slot, const TPen& pen) override {
    const std::size_t start = Begin(EMR_CREATEPEN);
    FBody.U32(Handle(slot));
    FBody.U32(PenStyleCode(pen.Style));
    FBody.I32(std::max(pen.Width, 1));
    FBody.I32(0);
    FBody.U32(std::uint32_t(ColorToRGB(pen.Color)));
    End(start);
  }

  void CreateBrush(int slot, const TBrush& brush) override {
    const std::size_t start = Begin(EMR_CREATEBRUSHINDIRECT);
    FBody.U32(Handle(slot));
    FBody.U32(brush.Style == bsClear ? BS_NULL : BS_SOLID);
    FBody.U32(std::uint32_t(ColorToRGB(brush.Color)));
    FBody.U32(0);
    End(start);
  }

  void CreateFont(int slot, const TFont& font) override {
    const std::size_t start = Begin(EMR_EXTCREATEFONTINDIRECTW);
    FBody.U32(Handle(slot));
    FBody.I32(font.Height);
    FBody.I32(0);
    FBody.I32(font.Orientation);  // escapement and orientation, tenths of a degree
    FBody.I32(font.Orientation);
    FBody.I32(font.Style.test(fsBold) ? 700 : 400);
    FBody.U8(font.Style.test(fsItalic));
    FBody.U8(font.Style.test(fsUnderline));
    FBody.U8(0);  // strike-out
    FBody.U8(0);  // ANSI character set
    FBody.Zeros(4);  // precisions, quality, pitch and family: the defaults
    const std::size_t faceStart = FBody.Size();
    AppendUtf16(FBody, font.Name.substr(0, 31));
    FBody.Zeros(64 - (FBody.Size() - faceStart));
    End(start);
  }

  void SelectObject(int slot) override { OneNumber(EMR_SELECTOBJECT, Handle(slot)); }
  void DeleteObject(int slot) override { OneNumber(EMR_DELETEOBJECT, Handle(slot)); }
  void SetTextColor(TColor color) override { OneNumber(EMR_SETTEXTCOLOR, std::uint32_t(color)); }
  void SetBkColor(TColor color) override { OneNumber(EMR_SETBKCOLOR, std::uint32_t(color)); }
  void SetBkMode(unsigned mode) override { OneNumber(EMR_SETBKMODE, mode); }
  void SetRop2(unsigned mode) override { OneNumber(EMR_SETROP2, mode); }
  void SaveDC() override { End(Begin(EMR_SAVEDC)); }
  void RestoreDC() override { OneNumber(EMR_RESTOREDC, std::uint32_t(-1)); }

  void IntersectClipRect(const TRect& rect) override {
    const std::size_t start = Begin(EMR_INTERSECTCLIPRECT);
    RectL(rect);
    End(start);
  }

  void MoveTo(TPoint point) override { PointRecord(EMR_MOVETOEX, point); }

  void LineTo(TPoint point) override {
    Include({std::min(FPen.X, point.X), std::min(FPen.Y, point.Y), std::max(FPen.X, point.X) + 1,
             std::max(FPen.Y, point.Y) + 1});
    PointRecord(EMR_LINETO, point);
  }

  void Poly(const std::vector<TPoint>& points, bool closed) override {
    TRect bounds{points[0].X, points[0].Y, points[0].X + 1, points[0].Y + 1};
    for (const TPoint& p : points)
      bounds = {std::min(bounds.Left, p.X), std::min(bounds.Top, p.Y),
                std::max(bounds.Right, p.X + 1), std::max(bounds.Bottom, p.Y + 1)};
    const std::size_t start = Begin(closed ? EMR_POLYGON : EMR_POLYLINE);
    BoundsL(bounds);
    FBody.U32(std::uint32_t(points.size()));
    for (const TPoint& p : points) PointL(p);
    End(start);
  }

  void Rectangle(const TRect& box) override { BoxRecord(EMR_RECTANGLE, box); }
  void Ellipse(const TRect& box) override { BoxRecord(EMR_ELLIPSE, box); }

  void EllipsePiece(const TRect& box, TPoint startPoint, TPoint endPoint, bool closed) override {
    Include(box);
    const std::size_t start = Begin(closed ? EMR_CHORD : EMR_ARC);
    RectL(box);
    PointL(startPoint);
    PointL(endPoint);
    End(start);
  }

  void Text(int x, int y, const std::string& text, const std::vector<int>& advances,
            const TRect& cell, unsigned options) override {
    const std::size_t start = Begin(EMR_EXTTEXTOUTW);
    BoundsL(cell);
    FBody.U32(1);  // compatible graphics mode
    FBody.U32(0);  // no scale
    FBody.U32(0);
    PointL({x, y});
    FBody.U32(std::uint32_t(text.size()));
    FBody.U32(TextStringOffset);
    FBody.U32(options);
    RectL(cell);
    const std::size_t stringBytes = (text.size() * 2 + 3) / 4 * 4;
    FBody.U32(std::uint32_t(TextStringOffset + stringBytes));
    AppendUtf16(FBody, text);
    PadTo4(FBody);
    for (int advance : advances) FBody.I32(advance);
    End(start);
  }

  void StretchDib(const TRect& dest, const TImage& image, std::uint32_t rop) override {
    const TDib dib = MakeDib(image);
    const std::size_t start = Begin(EMR_STRETCHDIBITS);
    BoundsL(dest);
    FBody.I32(dest.Left);
    FBody.I32(dest.Top);
    FBody.I32(0);
    FBody.I32(0);
    FBody.I32(image.Width());
    FBody.I32(image.Height());
    FBody.U32(DibHeaderOffset);
    FBody.U32(std::uint32_t(dib.Header.size()));
    FBody.U32(std::uint32_t(DibHeaderOffset + dib.Header.size()));
    FBody.U32(std::uint32_t(dib.Bits.size()));
    FBody.U32(0);  // colours given as RGB
    FBody.U32(rop);
    FBody.I32(dest.Width());
    FBody.I32(dest.Height());
    FBody.Bytes += dib.Header;
    FBody.Bytes += dib.Bits;
    End(start);
  }

  std::string Finish(int objectSlots) override {
    const std::size_t eof = Begin(EMR_EOF);
    FBody.U32(0);   // no palette
    FBody.U32(16);  // where it would start
    FBody.U32(20);  // this record's size, repeated
    End(eof);

    TByteWriter description;
    if (!FCreator.empty() || !FDescription.empty()) {
      AppendUtf16(description, FCreator);
      description.U16(0);
      AppendUtf16(description, FDescription);
      description.U16(0);
      description.U16(0);
    }
    const std::uint32_t descriptionChars = std::uint32_t(description.Size() / 2);
    PadTo4(description);
    const std::uint32_t headerBytes = HeaderSize + std::uint32_t(description.Size());

    TByteWriter file;
    file.U32(EMR_HEADER);
    file.U32(headerBytes);
    if (FHasBounds)
      RectTo(file, {FBounds.Left, FBounds.Top, FBounds.Right - 1, FBounds.Bottom - 1});
    else
      RectTo(file, {0, 0, -1, -1});  // nothing drawn
    RectTo(file, {0, 0, FSize.FrameWidth, FSize.FrameHeight});
    file.U32(EmfSignature);
    file.U32(0x10000);
    file.U32(std::uint32_t(headerBytes + FBody.Size()));
    file.U32(std::uint32_t(FRecords + 1));  // the header is a record too
    file.U16(unsigned(objectSlots + 1));    // handle 0 is reserved
    file.U16(0);
    file.U32(descriptionChars);
    file.U32(descriptionChars > 0 ? HeaderSize : 0);
    file.U32(0);  // no palette
    file.I32(DevicePixels);
    file.I32(DevicePixels);
    file.I32(DeviceMillimetres);
    file.I32(DeviceMillimetres);
    file.U32(0);  // no pixel format
    file.U32(0);
    file.U32(0);  // no OpenGL
    file.I32(DeviceMillimetres * 1000);
    file.I32(DeviceMillimetres * 1000);
    file.Bytes += description.Bytes;
    file.Bytes += FBody.Bytes;
    return file.Bytes;
  }

private:
  static std::uint32_t Handle(int slot) { return std::uint32_t(slot + 1); }

  std::size_t Begin(std::uint32_t type) {
    const std::size_t start = FBody.Size();
    FBody.U32(type);
    FBody.U32(0);  // size, set by End
    return start;
  }

  void End(std::size_t start) {
    PadTo4(FBody);
    FBody.PatchU32(start + 4, std::uint32_t(FBody.Size() - start));
    ++FRecords;
  }

  void OneNumber(std::uint32_t type, std::uint32_t value) {
    const std::size_t start = Begin(type);
    FBody.U32(value);
    End(start);
  }

  void PointRecord(std::uint32_t type, TPoint point) {
    const std::size_t start = Begin(type);
    PointL(point);
    End(start);
    FPen = point;
  }

  void BoxRecord(std::uint32_t type, const TRect& box) {
    Include(box);
    const std::size_t start = Begin(type);
    RectL(box);
    End(start);
  }

  static void RectTo(TByteWriter& out, const TRect& rect) {
    out.I32(rect.Left);
    out.I32(rect.Top);
    out.I32(rect.Right);
    out.I32(rect.Bottom);
  }
  void RectL(const TRect& rect) { RectTo(FBody, rect); }
  // A record's bounds: inclusive, so one pixel in from the exclusive right and bottom edges.
  void BoundsL(const TRect& rect) {
    Include(rect);
    RectTo(FBody, {rect.Left, rect.Top, rect.Right - 1, rect.Bottom - 1});
  }
  void PointL(TPoint point) {
    FBody.I32(point.X);
    FBody.I32(point.Y);
  }

  void Include(const TRect& rect) {
    const TRect normal{std::min(rect.Left, rect.Right), std::min(rect.Top, rect.Bottom),
                       std::max(rect.Left, rect.Right), std::max(rect.Top, rect.Bottom)};
    if (!FHasBounds) {
      FBounds = normal;
      FHasBounds = true;
      return;
    }
    FBounds = {std::min(FBounds.Left, normal.Left), std::min(FBounds.Top, normal.Top),
               std::max(FBounds.Right, normal.Right), std::max(FBounds.Bottom, normal.Bottom)};
  }

  TMetafileSize FSize;
  std::string FCreator;
  std::string FDescription;
  TByteWriter FBody;
  int FRecords = 0;
  TPoint FPen;
  bool FHasBounds = false;
  TRect FBounds;
};

}  // namespace

std::unique_ptr<TMetafileEncoder> NewEnhancedEncoder(const TMetafileSize& size,
                                                     const std::string& creator,
                                                     const std::string& description) {
  return std::make_unique<TEnhancedEncoder>(size, creator, description);
}
