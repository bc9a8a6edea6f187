// The drawing surface the model paints on (diagram nodes, profiles, sections, charts, pages):
// colours, pen, brush and font state, pixel geometry and an abstract canvas, plus a small image.
// The screen, the printer and pictures implement TCanvas in the UI; tests record the calls.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FontStyles.h"

// ---- Colours ----

// A colour as 0x00BBGGRR: red in the low byte, then green, then blue (the byte order the program's
// colour constants and stored colours use, e.g. $C0FFC0 is red C0, green FF, blue C0).
// Values with a high byte set are special: clNone, clDefault and the few system colours below.
using TColor = std::int32_t;

constexpr TColor RGB(int red, int green, int blue) {
  return TColor((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}
constexpr int GetRValue(TColor color) { return color & 0xFF; }
constexpr int GetGValue(TColor color) { return (color >> 8) & 0xFF; }
constexpr int GetBValue(TColor color) { return (color >> 16) & 0xFF; }

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF;     // no colour: nothing is painted with it
constexpr TColor clDefault = 0x20000000;  // the destination's default (black ink)
// System colours of windows and dialogs; ColorToRGB resolves them to fixed values.
constexpr TColor clWindowText = TColor(0xFF000008);
constexpr TColor clBtnFace = TColor(0xFF00000F);
constexpr TColor clWindow = TColor(0xFF000005);

// The plain 0x00BBGGRR value of a colour: system colours and clDefault resolved, clNone black.
TColor ColorToRGB(TColor color);
// "clRed" for a named colour, else "$00BBGGRR" (eight hex digits), as colours are written in files.
std::string ColorToString(TColor color);

// ---- Pixel geometry ----

struct TPoint {
  int X = 0;
  int Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

// A pixel rectangle; Right and Bottom lie just outside it (Width = Right - Left).
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;

  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

inline TRect Rect(int left, int top, int right, int bottom) { return {left, top, right, bottom}; }
inline TPoint Point(int x, int y) { return {x, y}; }
// The common part of two rectangles; an empty rectangle (all zero) when they do not overlap.
TRect IntersectRect(const TRect& a, const TRect& b);

// ---- Drawing state ----

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psClear };
// How the pen and brush meet what is already drawn: pmCopy paints; pmNot inverts the pixels the
// shape covers whatever its colour, so drawing the same shape twice restores them (rubber bands).
enum TPenMode { pmCopy, pmNot };
enum TBrushStyle { bsSolid, bsClear };


struct TPen {
  TColor Color = clBlack;
  int Width = 1;  // pixels of the destination; 0 draws as 1
  TPenStyle Style = psSolid;
  TPenMode Mode = pmCopy;
  friend bool operator==(const TPen&, const TPen&) = default;
};

// Fills closed shapes and, unless clear, the background of text.
struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;
  friend bool operator==(const TBrush&, const TBrush&) = default;
};

struct TFont {
  std::string Name = "Arial";
  // Pixels of the destination: a negative value is the character height (the em size), a
  // positive value the cell height (the line the text takes, internal leading included).
  // 0 means the destination's default size. TCanvas::SetFontSize sets it from points.
  int Height = -13;
  TFontStyles Style;
  TColor Color = clBlack;
  int Orientation = 0;  // text angle in tenths of a degree, counter-clockwise; 0 horizontal
  friend bool operator==(const TFont&, const TFont&) = default;
};

// ---- Images ----

// A picture in memory: Width x Height pixels, each 0xAARRGGBB (alpha 255 opaque), row by row
// from the top. Loaded pictures and bitmaps reach the canvas in this form (StretchDraw).
class TImage {
public:
  // Pictures larger than this many pixels are refused (a corrupt header must not allocate
  // gigabytes); 64 megapixels is far above any picture a diagram or report shows.
  static constexpr std::int64_t MaxPixels = 64LL * 1024 * 1024;

  TImage() = default;
  // A picture filled with one colour; raises Exception for a negative size or one above MaxPixels.
  TImage(int width, int height, std::uint32_t argb = 0xFFFFFFFF);

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  bool IsEmpty() const { return FWidth <= 0 || FHeight <= 0; }
  // Height / width; 0 for a picture without width (the aspect ratio pictures report).
  double AspectRatio() const;

  // Pixel access; x and y must lie inside the picture.
  std::uint32_t Pixel(int x, int y) const;
  void SetPixel(int x, int y, std::uint32_t argb);
  const std::vector<std::uint32_t>& Pixels() const { return FPixels; }
  std::vector<std::uint32_t>& Pixels() { return FPixels; }

private:
  int FWidth = 0;
  int FHeight = 0;
  std::vector<std::uint32_t> FPixels;
};

// How StretchDraw combines the picture with what lies beneath: cmSrcCopy paints it over (its
// alpha respected); cmSrcAnd keeps only what is dark in both, so a black-on-white mark shows
// through without hiding the drawing around it.
enum TCopyMode { cmSrcCopy, cmSrcAnd };

// ---- The canvas ----

// A drawing surface in pixels, y downwards. Pen, Brush and Font are plain state read at each call,
// as in the design's drawing code ("Canvas.Pen.Color := clRed"). Shapes are given by their
// bounding rectangle with Right and Bottom outside it; a closed shape is filled with the brush
// (unless clear) and outlined with the pen (unless clear). Text strings are Windows-1252.
class TCanvas {
public:
  virtual ~TCanvas() = default;

  TPen Pen;
  TBrush Brush;
  TFont Font;

  // The current point for MoveTo and LineTo.
  TPoint PenPos() const { return FPenPos; }
  void MoveTo(int x, int y);
  // A line from the current point to (x, y), which becomes the current point.
  void LineTo(int x, int y);
  // MoveTo (x1, y1) then LineTo (x2, y2).
  void Line(int x1, int y1, int x2, int y2);

  // An open line through the points in order (nothing for fewer than 2).
  virtual void Polyline(const std::vector<TPoint>& points) = 0;
  // A closed shape through the points, filled by the even-odd rule (nothing for fewer than 2).
  virtual void Polygon(const std::vector<TPoint>& points) = 0;
  virtual void Rectangle(const TRect& rect) = 0;
  // The rectangle filled with the brush, no outline (nothing with a clear brush).
  virtual void FillRect(const TRect& rect) = 0;
  // A one-pixel frame in the brush colour (nothing with a clear brush).
  virtual void FrameRect(const TRect& rect) = 0;
  // The ellipse inscribed in the rectangle.
  virtual void Ellipse(const TRect& rect) = 0;
  // Part of the outline of the ellipse inscribed in rect, counter-clockwise from where the ray
  // from the centre through start meets it to where the ray through end meets it; the whole
  // ellipse when start and end lie on one ray.
  virtual void Arc(const TRect& rect, TPoint start, TPoint end) = 0;
  // The same piece of ellipse closed by the straight line from its end back to its start,
  // filled and outlined.
  virtual void Chord(const TRect& rect, TPoint start, TPoint end) = 0;

  // Text with its cell's top-left corner at (x, y) (turned about that corner by Font.Orientation);
  // the cell is first filled with the brush unless the brush is clear.
  virtual void TextOut(int x, int y, const std::string& text) = 0;
  // Text at (x, y) as TextOut, but only its part inside rect shows; with a solid brush the whole
  // rectangle is filled first.
  virtual void TextRect(const TRect& rect, int x, int y, const std::string& text) = 0;
  // Width and height in pixels of the text's cell with the current font (horizontal text).
  virtual TPoint TextExtent(const std::string& text) = 0;
  int TextWidth(const std::string& text) { return TextExtent(text).X; }
  int TextHeight(const std::string& text) { return TextExtent(text).Y; }

  // The picture stretched into rect.
  virtual void StretchDraw(const TRect& rect, const TImage& image,
                           TCopyMode mode = cmSrcCopy) = 0;

  // The whole drawing surface, (0, 0) to its pixel size.
  virtual TRect DeviceRect() const = 0;
  // Resolution of the surface: about 96 on screen and in pictures, 300 to 1200 on printers.
  virtual int PixelsPerInch() const = 0;

  // Restricts every following drawing to rect (within the surface) until ClearClip.
  void SetClipRect(const TRect& rect);
  void ClearClip();
  // The area drawing can reach: the clip rectangle when one is set, else what the surface offers
  // (on screen the part of the window being repainted).
  TRect ClipRect() const;
  bool HasClip() const { return FHasClip; }

  // Saves pen, brush, font, current point and clip; RestoreState brings back the last saved set.
  // Calls must pair; a RestoreState without a SaveState is a programming error.
  void SaveState();
  void RestoreState();

  // Font size in points at this surface's resolution (Font.Height = -size x ppi / 72, rounded);
  // a negative size gives a positive Height, that is a cell height.
  void SetFontSize(int points);
  int FontSize() const;

protected:
  // Draws the line between two points with the pen (both ends included).
  virtual void DrawLine(TPoint from, TPoint to) = 0;
  // Applies the clip state after it changed (SetClipRect, ClearClip, RestoreState).
  virtual void ClipChanged() = 0;
  // The area the surface itself lets drawing reach when no clip is set (DeviceRect by default).
  virtual TRect SurfaceClipRect() const { return DeviceRect(); }
  // Called by SaveState and RestoreState so that a recording can show them.
  virtual void StateSaved() {}
  virtual void StateRestored() {}

private:
  struct TSavedState {
    TPen Pen;
    TBrush Brush;
    TFont Font;
    TPoint PenPos;
    bool HasClip;
    TRect Clip;
  };
  TPoint FPenPos;
  bool FHasClip = false;
  TRect FClip;
  std::vector<TSavedState> FSaved;
};
