// The canvas over a QPainter: the screen (a widget's paint event), the printer and pictures
// (a QImage) all draw the model's nodes, profiles, sections, charts and pages through it.
#pragma once

#include <QFont>
#include <QRect>
#include <QRegion>

#include "platform/Canvas.h"

class QColor;
class QImage;
class QPainter;

// Draws on an active painter whose coordinates are the canvas's pixels. The painter's own state
// is saved when the canvas is made and restored when it goes, so the caller's pen, brush, font,
// clip and hints come back. Shapes are drawn without antialiasing, pixel for pixel as the drawing
// code computes them; text keeps the platform's smoothing. The inverting pen (pmNot) and cmSrcAnd
// need a raster surface (screen or QImage); a printer or PDF paints them as plain copies.
class TQtCanvas : public TCanvas {
public:
  // updateRect: the part of the surface being repainted (a paint event's rectangle), which
  // ClipRect reports when no clip is set; empty means the whole surface.
  explicit TQtCanvas(QPainter& painter, const QRect& updateRect = QRect());
  ~TQtCanvas() override;
  TQtCanvas(const TQtCanvas&) = delete;
  TQtCanvas& operator=(const TQtCanvas&) = delete;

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
  TRect DeviceRect() const override;
  int PixelsPerInch() const override;

protected:
  void DrawLine(TPoint from, TPoint to) override;
  void ClipChanged() override;
  TRect SurfaceClipRect() const override;

private:
  // Puts Pen, Brush and the pen mode on the painter for a shape.
  void UsePenAndBrush();
  // Puts Font on the painter for text (plain painting, ink in the font colour).
  void UseFont();
  // Arc (open) or Chord (closed and filled).
  void DrawEllipsePiece(const TRect& rect, TPoint start, TPoint end, bool closed);
  // The outline-and-fill rectangle of a shape given with Right and Bottom outside it.
  static QRect ShapeRect(const TRect& rect);

  QPainter& FPainter;
  QRect FUpdateRect;
  bool FCallerClipping;
  QRegion FCallerClip;
  TFont FAppliedFont;  // the font FQFont was made from
  QFont FQFont;
  bool FFontMade = false;
};

// A colour of the model (0x00BBGGRR, system colours resolved) as a Qt colour.
QColor ToQColor(TColor color);
// Copies between the model's picture and Qt's (ARGB, straight alpha). FromQImage raises
// Exception for a picture larger than TImage::MaxPixels.
QImage ToQImage(const TImage& image);
TImage FromQImage(const QImage& image);
