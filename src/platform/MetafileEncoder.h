// The record writers behind TMetafileCanvas, one per format, and the little-endian byte writer and
// device-independent bitmap both use. Only the metafile canvas and its tests include this.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Canvas.h"
#include "platform/Metafile.h"

// Appends little-endian numbers to a byte string.
class TByteWriter {
public:
  void U8(unsigned value) { Bytes += char(value & 0xFF); }
  void U16(unsigned value) {
    U8(value);
    U8(value >> 8);
  }
  void U32(std::uint32_t value) {
    U16(value & 0xFFFF);
    U16(value >> 16);
  }
  void I16(int value) { U16(unsigned(value) & 0xFFFF); }
  void I32(std::int32_t value) { U32(std::uint32_t(value)); }
  void Zeros(std::size_t count) { Bytes.append(count, '\0'); }
  // Overwrites 4 bytes at a position already written.
  void PatchU32(std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) Bytes[at + i] = char((value >> (8 * i)) & 0xFF);
  }
  std::size_t Size() const { return Bytes.size(); }

  std::string Bytes;
};

// A picture as a device-independent bitmap: a 40-byte header and 24-bit rows from the bottom up,
// each padded to 4 bytes. Transparent pixels are laid on white.
struct TDib {
  std::string Header;
  std::string Bits;
};
TDib MakeDib(const TImage& image);

// Line and fill styles as the formats number them.
enum : unsigned { PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_NULL = 5 };
enum : unsigned { BS_SOLID = 0, BS_NULL = 1 };
enum : unsigned { R2_NOT = 6, R2_COPYPEN = 13 };
enum : unsigned { TRANSPARENT_MODE = 1, OPAQUE_MODE = 2 };
enum : unsigned { ETO_OPAQUE = 2, ETO_CLIPPED = 4 };
constexpr std::uint32_t SRCCOPY = 0x00CC0020;
constexpr std::uint32_t SRCAND = 0x008800C6;
unsigned PenStyleCode(TPenStyle style);

// One format's records. Slots are 0-based places in the object table.
class TMetafileEncoder {
public:
  virtual ~TMetafileEncoder() = default;
  virtual void CreatePen(int slot, const TPen& pen) = 0;
  virtual void CreateBrush(int slot, const TBrush& brush) = 0;
  virtual void CreateFont(int slot, const TFont& font) = 0;
  virtual void SelectObject(int slot) = 0;
  virtual void DeleteObject(int slot) = 0;
  virtual void SetTextColor(TColor color) = 0;
  virtual void SetBkColor(TColor color) = 0;
  virtual void SetBkMode(unsigned mode) = 0;
  virtual void SetRop2(unsigned mode) = 0;
  virtual void SaveDC() = 0;
  virtual void RestoreDC() = 0;
  virtual void IntersectClipRect(const TRect& rect) = 0;
  virtual void MoveTo(TPoint point) = 0;
  virtual void LineTo(TPoint point) = 0;
  virtual void Poly(const std::vector<TPoint>& points, bool closed) = 0;
  virtual void Rectangle(const TRect& box) = 0;
  virtual void Ellipse(const TRect& box) = 0;
  virtual void EllipsePiece(const TRect& box, TPoint start, TPoint end, bool closed) = 0;
  // Windows-1252 text with its top-left at (x, y); advances: one per character; cell: the text's
  // rectangle, the clip or opaque rectangle with those options.
  virtual void Text(int x, int y, const std::string& text, const std::vector<int>& advances,
                    const TRect& cell, unsigned options) = 0;
  virtual void StretchDib(const TRect& dest, const TImage& image, std::uint32_t rop) = 0;
  // The whole file; objectSlots is the size the object table reached.
  virtual std::string Finish(int objectSlots) = 0;
};

std::unique_ptr<TMetafileEncoder> NewEnhancedEncoder(const TMetafileSize& size,
                                                     const std::string& creator,
                                                     const std::string& description);
std::unique_ptr<TMetafileEncoder> NewWindowsEncoder(const TMetafileSize& size);
