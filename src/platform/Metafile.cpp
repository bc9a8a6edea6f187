// The metafile canvas: the canvas state turned into the playing device's objects and modes, kept
// in step with as few records as possible, and handed to the record writer of the chosen format.
#include "platform/Metafile.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cmath>

#include "platform/Exception.h"
#include "platform/MetafileEncoder.h"

namespace {

// Distinct pens, brushes and fonts kept alive at once; the least recently used goes beyond it.
// A drawing rarely needs more than a dozen, and players allocate a table of this size.
constexpr std::size_t MaxCachedObjects = 32;

constexpr int HundredthsMmPerInch = 2540;

int RoundDiv(long long a, long long b) { return int(std::llround(double(a) / double(b))); }

std::string ColorKey(TColor color) { return std::to_string(ColorToRGB(color)); }

}  // namespace

TMetafileKind MetafileKindOf(const std::string& fileName) {
  if (fileName.size() < 4) return TMetafileKind::Windows;
  std::string extension = fileName.substr(fileName.size() - 4);
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".emf" ? TMetafileKind::Enhanced : TMetafileKind::Windows;
}

TMetafileSize MetafileSizeFromPixels(int width, int height) {
  return {width, height, RoundDiv(1LL * width * HundredthsMmPerInch, MetafilePixelsPerInch),
          RoundDiv(1LL * height * HundredthsMmPerInch, MetafilePixelsPerInch)};
}

TMetafileSize MetafileSizeFromHundredthsMm(int width, int height) {
  return {RoundDiv(1LL * width * MetafilePixelsPerInch, HundredthsMmPerInch),
          RoundDiv(1LL * height * MetafilePixelsPerInch, HundredthsMmPerInch), width, height};
}

unsigned PenStyleCode(TPenStyle style) {
  switch (style) {
    case psSolid: return PS_SOLID;
    case psDash: return PS_DASH;
    case psDot: return PS_DOT;
    case psDashDot: return PS_DASHDOT;
    case psClear: return PS_NULL;
  }
  return PS_SOLID;
}

TDib MakeDib(const TImage& image) {
  const int width = image.Width();
  const int height = image.Height();
  const std::size_t rowBytes = (std::size_t(width) * 3 + 3) / 4 * 4;
  TByteWriter header;
  header.U32(40);
  header.I32(width);
  header.I32(height);  // positive: rows from the bottom up
  header.U16(1);
  header.U16(24);
  header.U32(0);  // uncompressed
  header.U32(std::uint32_t(rowBytes * std::size_t(height)));
  header.I32(3780);  // 96 dots to the inch
  header.I32(3780);
  header.U32(0);
  header.U32(0);
  std::string bits(rowBytes * std::size_t(height), '\0');
  for (int y = 0; y < height; ++y) {
    char* row = bits.data() + rowBytes * std::size_t(height - 1 - y);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t argb = image.Pixel(x, y);
      const unsigned alpha = argb >> 24;
      // Laid on white: what a transparent part of a picture shows on paper.
      const auto channel = [alpha](unsigned value) {
        return char((value * alpha + 255 * (255 - alpha) + 127) / 255);
      };
      row[3 * x] = channel(argb & 0xFF);
      row[3 * x + 1] = channel((argb >> 8) & 0xFF);
      row[3 * x + 2] = channel((argb >> 16) & 0xFF);
    }
  }
  return {header.Bytes, bits};
}

// ---- TMetafileCanvas ----

TMetafileCanvas::TMetafileCanvas(TMetafileKind kind, const TMetafileSize& size, TCanvas& measure,
                                 const std::string& creator, const std::string& description)
    : FKind(kind),
      FSize(size),
      FMeasure(measure),
      FEncoder(kind == TMetafileKind::Enhanced ? NewEnhancedEncoder(size, creator, description)
                                               : NewWindowsEncoder(size)) {}

TMetafileCanvas::~TMetafileCanvas() = default;

std::string TMetafileCanvas::Finish() {
  assert(!FFinished && "metafile finished twice");
  if (FClipSaved) {
    FEncoder->RestoreDC();
    FClipSaved = false;
  }
  FFinished = true;
  return FEncoder->Finish(int(FSlots.size()));
}

bool TMetafileCanvas::SlotInUse(int slot) const {
  for (int kind = 0; kind < ObjectKindCount; ++kind) {
    if (FDevice.Selected[kind] == slot) return true;
    // A RestoreDC selects again what was selected when the clip was set.
    if (FClipSaved && FSavedDevice.Selected[kind] == slot) return true;
  }
  return false;
}

int TMetafileCanvas::NewSlot() {
  const auto free = std::find(FSlots.begin(), FSlots.end(), false);
  if (free != FSlots.end()) {
    *free = true;
    return int(free - FSlots.begin());
  }
  FSlots.push_back(true);
  return int(FSlots.size()) - 1;
}

void TMetafileCanvas::EvictOneObject() {
  auto oldest = FObjects.end();
  for (auto it = FObjects.begin(); it != FObjects.end(); ++it)
    if (!SlotInUse(it->Slot) && (oldest == FObjects.end() || it->LastUse < oldest->LastUse))
      oldest = it;
  if (oldest == FObjects.end()) return;
  FEncoder->DeleteObject(oldest->Slot);
  FSlots[std::size_t(oldest->Slot)] = false;
  FObjects.erase(oldest);
}

void TMetafileCanvas::SelectCached(TObjectKind kind, const std::string& key) {
  auto found = std::find_if(FObjects.begin(), FObjects.end(), [&](const TCachedObject& object) {
    return object.Kind == kind && object.Key == key;
  });
  if (found == FObjects.end()) {
    if (FObjects.size() >= MaxCachedObjects) EvictOneObject();
    const int slot = NewSlot();
    switch (kind) {
      case okPen: FEncoder->CreatePen(slot, Pen); break;
      case okBrush: FEncoder->CreateBrush(slot, Brush); break;
      case okFont: FEncoder->CreateFont(slot, Font); break;
      case ObjectKindCount: break;
    }
    FObjects.push_back({kind, key, slot, 0});
    found = FObjects.end() - 1;
  }
  found->LastUse = ++FUseCounter;
  if (FDevice.Selected[kind] != found->Slot) {
    FEncoder->SelectObject(found->Slot);
    FDevice.Selected[kind] = found->Slot;
  }
}

void TMetafileCanvas::UsePenAndBrush() {
  assert(!FFinished && "drawing on a finished metafile");
  const std::string penKey = Pen.Style == psClear
                                 ? std::string("-")
                                 : std::to_string(PenStyleCode(Pen.Style)) + "," +
                                       std::to_string(std::max(Pen.Width, 1)) + "," +
                                       ColorKey(Pen.Color);
  SelectCached(okPen, penKey);
  SelectCached(okBrush, Brush.Style == bsClear ? std::string("-") : ColorKey(Brush.Color));
  if (FDevice.Rop != Pen.Mode) {
    FEncoder->SetRop2(Pen.Mode == pmNot ? R2_NOT : R2_COPYPEN);
    FDevice.Rop = Pen.Mode;
  }
}

void TMetafileCanvas::UseFont(bool opaque, TColor backColor) {
  assert(!FFinished && "drawing on a finished metafile");
  SelectCached(okFont, Font.Name + "," + std::to_string(Font.Height) + "," +
                           std::to_string(Font.Style.to_ulong() & 7) + "," +
                           std::to_string(Font.Orientation));
  const TColor textColor = ColorToRGB(Font.Color);
  if (FDevice.TextColor != textColor) {
    FEncoder->SetTextColor(textColor);
    FDevice.TextColor = textColor;
  }
  if (FDevice.Opaque != opaque) {
    FEncoder->SetBkMode(opaque ? OPAQUE_MODE : TRANSPARENT_MODE);
    FDevice.Opaque = opaque;
  }
  backColor = ColorToRGB(backColor);
  if (opaque && FDevice.BackColor != backColor) {
    FEncoder->SetBkColor(backColor);
    FDevice.BackColor = backColor;
  }
}

void TMetafileCanvas::DrawLine(TPoint from, TPoint to) {
  UsePenAndBrush();
  FEncoder->MoveTo(from);
  FEncoder->LineTo(to);
}

void TMetafileCanvas::Polyline(const std::vector<TPoint>& points) {
  if (points.size() < 2) return;
  UsePenAndBrush();
  FEncoder->Poly(points, false);
}

void TMetafileCanvas::Polygon(const std::vector<TPoint>& points) {
  if (points.size() < 2) return;
  UsePenAndBrush();
  FEncoder->Poly(points, true);
}

void TMetafileCanvas::Rectangle(const TRect& rect) {
  if (rect.Width() == 0 || rect.Height() == 0) return;
  UsePenAndBrush();
  FEncoder->Rectangle(rect);
}

void TMetafileCanvas::FillRect(const TRect& rect) {
  if (Brush.Style == bsClear || rect.IsEmpty()) return;
  const TPen saved = Pen;
  Pen.Style = psClear;
  Pen.Mode = pmCopy;
  UsePenAndBrush();
  // Without a pen a player leaves out the right column and bottom row of the rectangle.
  FEncoder->Rectangle({rect.Left, rect.Top, rect.Right + 1, rect.Bottom + 1});
  Pen = saved;
}

void TMetafileCanvas::FrameRect(const TRect& rect) {
  if (Brush.Style == bsClear || rect.IsEmpty()) return;
  const TPen savedPen = Pen;
  const TBrush savedBrush = Brush;
  Pen = TPen{Brush.Color, 1, psSolid, pmCopy};
  Brush.Style = bsClear;
  UsePenAndBrush();
  FEncoder->Rectangle(rect);
  Pen = savedPen;
  Brush = savedBrush;
}

void TMetafileCanvas::Ellipse(const TRect& rect) {
  if (rect.Width() == 0 || rect.Height() == 0) return;
  UsePenAndBrush();
  FEncoder->Ellipse(rect);
}

void TMetafileCanvas::Arc(const TRect& rect, TPoint start, TPoint end) {
  if (rect.Width() == 0 || rect.Height() == 0) return;
  UsePenAndBrush();
  FEncoder->EllipsePiece(rect, start, end, false);
}

void TMetafileCanvas::Chord(const TRect& rect, TPoint start, TPoint end) {
  if (rect.Width() == 0 || rect.Height() == 0) return;
  UsePenAndBrush();
  FEncoder->EllipsePiece(rect, start, end, true);
}

TPoint TMetafileCanvas::TextExtent(const std::string& text) {
  FMeasure.Font = Font;
  return FMeasure.TextExtent(text);
}

std::vector<int> TMetafileCanvas::CharacterAdvances(const std::string& text) {
  // Each character's advance as the measuring canvas lays the text out, so that players with
  // other font metrics still place the text where it was measured.
  FMeasure.Font = Font;
  std::vector<int> advances;
  advances.reserve(text.size());
  int before = 0;
  for (std::size_t length = 1; length <= text.size(); ++length) {
    const int width = FMeasure.TextWidth(text.substr(0, length));
    advances.push_back(width - before);
    before = width;
  }
  return advances;
}

void TMetafileCanvas::DrawText(const TRect& cell, int x, int y, const std::string& text,
                               bool clipped) {
  const bool opaque = Brush.Style != bsClear;
  UseFont(opaque, Brush.Color);
  unsigned options = 0;
  if (clipped) options = ETO_CLIPPED | (opaque ? unsigned(ETO_OPAQUE) : 0u);
  FEncoder->Text(x, y, text, CharacterAdvances(text), cell, options);
}

void TMetafileCanvas::TextOut(int x, int y, const std::string& text) {
  if (text.empty()) return;
  const TPoint extent = TextExtent(text);
  DrawText({x, y, x + extent.X, y + extent.Y}, x, y, text, false);
}

void TMetafileCanvas::TextRect(const TRect& rect, int x, int y, const std::string& text) {
  if (rect.IsEmpty()) return;
  if (text.empty() && Brush.Style == bsClear) return;
  DrawText(rect, x, y, text, true);
}

void TMetafileCanvas::StretchDraw(const TRect& rect, const TImage& image, TCopyMode mode) {
  if (rect.IsEmpty() || image.IsEmpty()) return;
  assert(!FFinished && "drawing on a finished metafile");
  FEncoder->StretchDib(rect, image, mode == cmSrcAnd ? SRCAND : SRCCOPY);
}

void TMetafileCanvas::ClipChanged() {
  assert(!FFinished && "drawing on a finished metafile");
  // A clip can only be narrowed in both formats; going back to a wider one restores the state
  // saved before the clip was set.
  if (FClipSaved) {
    FEncoder->RestoreDC();
    FDevice = FSavedDevice;
    FClipSaved = false;
  }
  if (!HasClip()) return;
  FEncoder->SaveDC();
  FSavedDevice = FDevice;
  FClipSaved = true;
  FEncoder->IntersectClipRect(ClipRect());
}
