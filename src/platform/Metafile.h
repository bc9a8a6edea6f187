// Pictures as enhanced (.emf) and Windows (.wmf, placeable) metafiles: a canvas that records what
// is drawn on it as the records of either format, for picture exports and the clipboard.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Canvas.h"

enum class TMetafileKind : std::uint8_t { Enhanced, Windows };

// Enhanced for a name ending in ".emf" (any case), else Windows.
TMetafileKind MetafileKindOf(const std::string& fileName);

// Metafile pixels are screen pixels: 96 to the inch.
constexpr int MetafilePixelsPerInch = 96;

// The size of a picture: the pixels drawn on and its frame in hundredths of a millimetre.
struct TMetafileSize {
  int Width = 0;  // pixels
  int Height = 0;
  int FrameWidth = 0;  // 0.01 mm
  int FrameHeight = 0;
};
TMetafileSize MetafileSizeFromPixels(int width, int height);
TMetafileSize MetafileSizeFromHundredthsMm(int width, int height);

class TMetafileEncoder;

// A canvas whose drawing becomes a metafile. Text is measured on another canvas (a screen or
// picture canvas in the program, a recording canvas in tests), whose font is set to this one's
// for each measurement. The enhanced form carries its text as UTF-16 and a description made of
// the creator and the description; the Windows form carries Windows-1252 text and, being made of
// 16-bit numbers, refuses a coordinate beyond -32,768..32,767 (Exception) rather than writing a
// wrong picture.
class TMetafileCanvas : public TCanvas {
public:
  TMetafileCanvas(TMetafileKind kind, const TMetafileSize& size, TCanvas& measure,
                  const std::string& creator, const std::string& description);
  ~TMetafileCanvas() override;
  TMetafileCanvas(const TMetafileCanvas&) = delete;
  TMetafileCanvas& operator=(const TMetafileCanvas&) = delete;

  // Ends the picture and returns the whole file; nothing may be drawn afterwards.
  std::string Finish();

  TMetafileKind Kind() const { return FKind; }
  const TMetafileSize& Size() const { return FSize; }

  void Polyline(const std::vector<TPoint>& points) override;
  void Polygon(const std::vector<TPoint>& points) override;
  void Rectangle(const TRect& rect) override;
  void FillRect(const TRect& rect) override;
  void FrameRect(const TRect& rect) override;
  void Ellipse(const TRect& rect) override;
  void Arc(const TRect& rect, TPoint start, TPoint end) override;
  void Chord(const TRect& rect, TPoint start, TPoint end) override;
  void TextOut(int x, int y, const std::string& text) override;
  void TextRect(const TRect& rect, int x, int y, const std::string& text) override;
  TPoint TextExtent(const std::string& text) override;
  void StretchDraw(const TRect& rect, const TImage& image, TCopyMode mode) override;
  TRect DeviceRect() const override { return {0, 0, FSize.Width, FSize.Height}; }
  int PixelsPerInch() const override { return MetafilePixelsPerInch; }

protected:
  void DrawLine(TPoint from, TPoint to) override;
  void ClipChanged() override;

private:
  enum TObjectKind { okPen, okBrush, okFont, ObjectKindCount };
  struct TCachedObject {
    TObjectKind Kind;
    std::string Key;
    int Slot;
    std::uint64_t LastUse;
  };
  // What the playing device holds: selected objects (slots, -1 the default ones) and modes.
  struct TDeviceState {
    int Selected[ObjectKindCount] = {-1, -1, -1};
    TColor TextColor = clBlack;
    TColor BackColor = clWhite;
    bool Opaque = true;
    TPenMode Rop = pmCopy;
  };

  void UsePenAndBrush();
  void UseFont(bool opaque, TColor backColor);
  void SelectCached(TObjectKind kind, const std::string& key);
  int NewSlot();
  void EvictOneObject();
  bool SlotInUse(int slot) const;
  void DrawText(const TRect& cell, int x, int y, const std::string& text, bool clipped);
  std::vector<int> CharacterAdvances(const std::string& text);

  TMetafileKind FKind;
  TMetafileSize FSize;
  TCanvas& FMeasure;
  std::unique_ptr<TMetafileEncoder> FEncoder;
  std::vector<TCachedObject> FObjects;
  std::vector<bool> FSlots;  // slots holding an object
  std::uint64_t FUseCounter = 0;
  TDeviceState FDevice;
  TDeviceState FSavedDevice;  // the state a RestoreDC brings back while FClipSaved
  bool FClipSaved = false;
  bool FFinished = false;
};
