// The Windows metafile writer: the placeable header (bounding box, 96 units to the inch), the
// standard header, then 16-bit records. Every coordinate must fit 16 bits.
#include <algorithm>

#include "platform/Exception.h"
#include "platform/MetafileEncoder.h"

namespace {

// Record functions.
enum : unsigned {
  META_EOF = 0x0000, META_SAVEDC = 0x001E, META_SETBKMODE = 0x0102, META_SETROP2 = 0x0104,
  META_SETPOLYFILLMODE = 0x0106, META_RESTOREDC = 0x0127, META_SELECTOBJECT = 0x012D,
  META_DELETEOBJECT = 0x01F0, META_SETBKCOLOR = 0x0201, META_SETTEXTCOLOR = 0x0209,
  META_SETWINDOWORG = 0x020B, META_SETWINDOWEXT = 0x020C, META_LINETO = 0x0213,
  META_MOVETO = 0x0214, META_CREATEPENINDIRECT = 0x02FA, META_CREATEFONTINDIRECT = 0x02FB,
  META_CREATEBRUSHINDIRECT = 0x02FC, META_POLYGON = 0x0324, META_POLYLINE = 0x0325,
  META_INTERSECTCLIPRECT = 0x0416, META_ELLIPSE = 0x0418, META_RECTANGLE = 0x041B,
  META_ARC = 0x0817, META_CHORD = 0x0830, META_EXTTEXTOUT = 0x0A32, META_STRETCHDIB = 0x0F43,
};
constexpr std::uint32_t PlaceableKey = 0x9AC6CDD7;
constexpr unsigned HeaderWords = 9;
constexpr int Largest16 = 32767;
constexpr int Smallest16 = -32768;

class TWindowsEncoder : public TMetafileEncoder {
public:
  explicit TWindowsEncoder(const TMetafileSize& size) : FSize(size) {
    std::size_t start = Begin(META_SETWINDOWORG);
    Coord(0);
    Coord(0);
    End(start);
    start = Begin(META_SETWINDOWEXT);
    Coord(size.Height);
    Coord(size.Width);
    End(start);
    OneNumber(META_SETPOLYFILLMODE, 1);  // alternate: the even-odd rule
  }

  void CreatePen(int /*slot*/, const TPen& pen) override {
    const std::size_t start = Begin(META_CREATEPENINDIRECT);
    FBody.U16(PenStyleCode(pen.Style));
    Coord(std::max(pen.Width, 1));
    FBody.I16(0);
    FBody.U32(std::uint32_t(ColorToRGB(pen.Color)));
    End(start);
  }

  void CreateBrush(int /*slot*/, const TBrush& brush) override {
    const std::size_t start = Begin(META_CREATEBRUSHINDIRECT);
    FBody.U16(brush.Style == bsClear ? BS_NULL : BS_SOLID);
    FBody.U32(std::uint32_t(ColorToRGB(brush.Color)));
    FBody.U16(0);
    End(start);
  }

  void CreateFont(int /*slot*/, const TFont& font) override {
    const std::size_t start = Begin(META_CREATEFONTINDIRECT);
    Coord(font.Height);
    FBody.I16(0);
    Coord(font.Orientation);  // escapement and orientation, tenths of a degree
    Coord(font.Orientation);
    FBody.I16(font.Style.test(fsBold) ? 700 : 400);
    FBody.U8(font.Style.test(fsItalic));
    FBody.U8(font.Style.test(fsUnderline));
    FBody.U8(0);  // strike-out
    FBody.U8(0);  // ANSI character set
    FBody.Zeros(4);  // precisions, quality, pitch and family: the defaults
    FBody.Bytes += font.Name.substr(0, 31);
    FBody.U8(0);
    End(start);
  }

  // Players give each new object the lowest free place in their table, as the canvas does.
  void SelectObject(int slot) override { OneNumber(META_SELECTOBJECT, unsigned(slot)); }
  void DeleteObject(int slot) override { OneNumber(META_DELETEOBJECT, unsigned(slot)); }

  void SetTextColor(TColor color) override { ColorRecord(META_SETTEXTCOLOR, color); }
  void SetBkColor(TColor color) override { ColorRecord(META_SETBKCOLOR, color); }
  void SetBkMode(unsigned mode) override { OneNumber(META_SETBKMODE, mode); }
  void SetRop2(unsigned mode) override { OneNumber(META_SETROP2, mode); }
  void SaveDC() override { End(Begin(META_SAVEDC)); }
  void RestoreDC() override { OneNumber(META_RESTOREDC, 0xFFFF); }  // -1: the last saved

  void IntersectClipRect(const TRect& rect) override { BoxRecord(META_INTERSECTCLIPRECT, rect); }
  void MoveTo(TPoint point) override { PointRecord(META_MOVETO, point); }
  void LineTo(TPoint point) override { PointRecord(META_LINETO, point); }

  void Poly(const std::vector<TPoint>& points, bool closed) override {
    if (points.size() > std::size_t(Largest16))
      throw Exception("Too many points for a Windows metafile: " + std::to_string(points.size()));
    const std::size_t start = Begin(closed ? META_POLYGON : META_POLYLINE);
    FBody.U16(unsigned(points.size()));
    for (const TPoint& p : points) {
      Coord(p.X);
      Coord(p.Y);
    }
    End(start);
  }

  void Rectangle(const TRect& box) override { BoxRecord(META_RECTANGLE, box); }
  void Ellipse(const TRect& box) override { BoxRecord(META_ELLIPSE, box); }

  void EllipsePiece(const TRect& box, TPoint startPoint, TPoint endPoint, bool closed) override {
    const std::size_t start = Begin(closed ? META_CHORD : META_ARC);
    Coord(endPoint.Y);
    Coord(endPoint.X);
    Coord(startPoint.Y);
    Coord(startPoint.X);
    Box(box);
    End(start);
  }

  void Text(int x, int y, const std::string& text, const std::vector<int>& advances,
            const TRect& cell, unsigned options) override {
    if (text.size() > std::size_t(Largest16))
      throw Exception("Text too long for a Windows metafile: " + std::to_string(text.size()) +
                      " characters");
    const std::size_t start = Begin(META_EXTTEXTOUT);
    Coord(y);
    Coord(x);
    FBody.U16(unsigned(text.size()));
    FBody.U16(options);
    if (options & (ETO_OPAQUE | ETO_CLIPPED)) {
      Coord(cell.Left);
      Coord(cell.Top);
      Coord(cell.Right);
      Coord(cell.Bottom);
    }
    FBody.Bytes += text;
    if (FBody.Size() % 2 != 0) FBody.U8(0);
    for (int advance : advances) Coord(advance);
    End(start);
  }

  void StretchDib(const TRect& dest, const TImage& image, std::uint32_t rop) override {
    const TDib dib = MakeDib(image);
    const std::size_t start = Begin(META_STRETCHDIB);
    FBody.U32(rop);
    FBody.U16(0);  // colours given as RGB
    Coord(image.Height());
    Coord(image.Width());
    FBody.I16(0);
    FBody.I16(0);
    Coord(dest.Height());
    Coord(dest.Width());
    Coord(dest.Top);
    Coord(dest.Left);
    FBody.Bytes += dib.Header;
    FBody.Bytes += dib.Bits;
    End(start);
  }

  std::string Finish(int objectSlots) override {
    End(Begin(META_EOF));

    TByteWriter file;
    file.U32(PlaceableKey);
    file.U16(0);
    file.I16(0);  // bounding box: left, top, right, bottom
    file.I16(0);
    file.I16(FSize.Width);
    file.I16(FSize.Height);
    file.U16(MetafilePixelsPerInch);
    file.U32(0);
    unsigned checksum = 0;
    for (std::size_t i = 0; i < file.Size(); i += 2)
      checksum ^= unsigned(static_cast<unsigned char>(file.Bytes[i])) |
                  unsigned(static_cast<unsigned char>(file.Bytes[i + 1])) << 8;
    file.U16(checksum);

    file.U16(1);  // a metafile in memory (not on disk), as placeable files are
    file.U16(HeaderWords);
    file.U16(0x0300);
    file.U32(std::uint32_t(HeaderWords + FBody.Size() / 2));
    file.U16(unsigned(objectSlots));
    file.U32(FLargestRecord);
    file.U16(0);
    file.Bytes += FBody.Bytes;
    return file.Bytes;
  }

private:
  std::size_t Begin(unsigned function) {
    const std::size_t start = FBody.Size();
    FBody.U32(0);  // size in words, set by End
    FBody.U16(function);
    return start;
  }

  void End(std::size_t start) {
    if (FBody.Size() % 2 != 0) FBody.U8(0);
    const std::uint32_t words = std::uint32_t((FBody.Size() - start) / 2);
    FBody.PatchU32(start, words);
    FLargestRecord = std::max(FLargestRecord, words);
  }

  // A coordinate or size; one outside 16 bits cannot be written.
  void Coord(int value) {
    if (value < Smallest16 || value > Largest16)
      throw Exception("The picture is too large for a Windows metafile (a coordinate of " +
                      std::to_string(value) +
                      " lies beyond 32,767); export it as an enhanced metafile instead");
    FBody.I16(value);
  }

  void OneNumber(unsigned function, unsigned value) {
    const std::size_t start = Begin(function);
    FBody.U16(value);
    End(start);
  }

  void ColorRecord(unsigned function, TColor color) {
    const std::size_t start = Begin(function);
    FBody.U32(std::uint32_t(color));
    End(start);
  }

  void PointRecord(unsigned function, TPoint point) {
    const std::size_t start = Begin(function);
    Coord(point.Y);
    Coord(point.X);
    End(start);
  }

  // A rectangle the way the records hold one: bottom, right, top, left.
  void Box(const TRect& box) {
    Coord(box.Bottom);
    Coord(box.Right);
    Coord(box.Top);
    Coord(box.Left);
  }

  void BoxRecord(unsigned function, const TRect& box) {
    const std::size_t start = Begin(function);
    Box(box);
    End(start);
  }

  TMetafileSize FSize;
  TByteWriter FBody;
  std::uint32_t FLargestRecord = HeaderWords;
};

}  // namespace

std::unique_ptr<TMetafileEncoder> NewWindowsEncoder(const TMetafileSize& size) {
  return std::make_unique<TWindowsEncoder>(size);
}
