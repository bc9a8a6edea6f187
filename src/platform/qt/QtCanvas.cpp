// The canvas over a QPainter: the model's pen, brush and font turned into Qt's, and its
// Windows-1252 texts into Unicode.
#include "platform/qt/QtCanvas.h"

#include <QColor>
#include <QFontMetrics>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/TextCodec.h"

namespace {

QString ToQString(const std::string& cp1252) {
  return QString::fromStdString(Cp1252ToUtf8(cp1252));
}

QPolygon ToQPolygon(const std::vector<TPoint>& points) {
  QPolygon polygon(int(points.size()));
  for (std::size_t i = 0; i < points.size(); ++i) polygon.setPoint(int(i), points[i].X, points[i].Y);
  return polygon;
}

Qt::PenStyle ToQtPenStyle(TPenStyle style) {
  switch (style) {
    case psSolid: return Qt::SolidLine;
    case psDash: return Qt::DashLine;
    case psDot: return Qt::DotLine;
    case psDashDot: return Qt::DashDotLine;
    case psClear: return Qt::NoPen;
  }
  return Qt::SolidLine;
}

// The counter-clockwise angle, in sixteenths of a degree, of the point where the ray from the
// ellipse's centre through p meets it, as Qt measures angles on an ellipse (those of the circle
// the ellipse is squeezed from).
double EllipseAngle16(const QRectF& box, TPoint p) {
  const double radiusX = std::max(box.width() / 2, 0.5);
  const double radiusY = std::max(box.height() / 2, 0.5);
  const QPointF centre = box.center();
  const double radians = std::atan2(-(p.Y - centre.y()) / radiusY, (p.X - centre.x()) / radiusX);
  return radians * 180 / std::numbers::pi * 16;
}

// Start angle and span (sixteenths of a degree) of the counter-clockwise piece of the ellipse
// from the ray through start to the ray through end; the whole ellipse when the rays coincide.
std::pair<int, int> ArcAngles(const QRectF& box, TPoint start, TPoint end) {
  const double from = EllipseAngle16(box, start);
  double span = EllipseAngle16(box, end) - from;
  while (span <= 0.5) span += 360 * 16;
  return {int(std::lround(from)), int(std::lround(span))};
}

}  // namespace

QColor ToQColor(TColor color) {
  const TColor rgb = ColorToRGB(color);
  return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

QImage ToQImage(const TImage& image) {
  if (image.IsEmpty()) return QImage();
  QImage copy(image.Width(), image.Height(), QImage::Format_ARGB32);
  for (int y = 0; y < image.Height(); ++y)
    std::memcpy(copy.scanLine(y), image.Pixels().data() + std::size_t(y) * std::size_t(image.Width()),
                std::size_t(image.Width()) * 4);
  return copy;
}

TImage FromQImage(const QImage& image) {
  if (image.isNull()) return TImage();
  const QImage source = image.convertToFormat(QImage::Format_ARGB32);
  TImage result(source.width(), source.height());
  for (int y = 0; y < source.height(); ++y)
    std::memcpy(result.Pixels().data() + std::size_t(y) * std::size_t(source.width()),
                source.constScanLine(y), std::size_t(source.width()) * 4);
  return result;
}

TQtCanvas::TQtCanvas(QPainter& painter, const QRect& updateRect)
    : FPainter(painter),
      FUpdateRect(updateRect),
      FCallerClipping(painter.hasClipping()),
      FCallerClip(painter.clipRegion()) {
  FPainter.save();
  FPainter.setRenderHint(QPainter::Antialiasing, false);
  FPainter.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

TQtCanvas::~TQtCanvas() { FPainter.restore(); }

TRect TQtCanvas::DeviceRect() const {
  const QPaintDevice* device = FPainter.device();
  return {0, 0, device->width(), device->height()};
}

int TQtCanvas::PixelsPerInch() const { return FPainter.device()->logicalDpiY(); }

TRect TQtCanvas::SurfaceClipRect() const {
  QRect area = FUpdateRect.isEmpty() ? QRect(0, 0, DeviceRect().Right, DeviceRect().Bottom)
                                     : FUpdateRect;
  if (FCallerClipping) area &= FCallerClip.boundingRect();
  if (area.isEmpty()) return {};
  return {area.left(), area.top(), area.right() + 1, area.bottom() + 1};
}

void TQtCanvas::ClipChanged() {
  if (FCallerClipping) FPainter.setClipRegion(FCallerClip);
  else FPainter.setClipping(false);
  if (!HasClip()) return;
  const TRect clip = ClipRect();
  FPainter.setClipRect(QRect(clip.Left, clip.Top, clip.Width(), clip.Height()),
                       FCallerClipping ? Qt::IntersectClip : Qt::ReplaceClip);
}

void TQtCanvas::UsePenAndBrush() {
  if (Pen.Style == psClear) {
    FPainter.setPen(Qt::NoPen);
  } else {
    QPen pen(ToQColor(Pen.Color));
    pen.setWidth(std::max(Pen.Width, 1));
    pen.setStyle(ToQtPenStyle(Pen.Style));
    // Thin lines end on their end pixel; wide ones get the rounded ends the drawing code expects.
    pen.setCapStyle(Pen.Width > 1 ? Qt::RoundCap : Qt::SquareCap);
    pen.setJoinStyle(Pen.Width > 1 ? Qt::RoundJoin : Qt::MiterJoin);
    FPainter.setPen(pen);
  }
  if (Brush.Style == bsClear) FPainter.setBrush(Qt::NoBrush);
  else FPainter.setBrush(ToQColor(Brush.Color));
  FPainter.setCompositionMode(Pen.Mode == pmNot ? QPainter::RasterOp_NotDestination
                                                : QPainter::CompositionMode_SourceOver);
}

void TQtCanvas::UseFont() {
  if (!FFontMade || !(FAppliedFont == Font)) {
    QFont font(QString::fromStdString(Font.Name));
    font.setBold(Font.Style.test(fsBold));
    font.setItalic(Font.Style.test(fsItalic));
    font.setUnderline(Font.Style.test(fsUnderline));
    int height = Font.Height;
    if (height == 0) height = -std::max(1, int(std::lround(10.0 * PixelsPerInch() / 72)));
    if (height < 0) {
      font.setPixelSize(-height);
    } else {
      // A cell height: scale the character size by how much taller the cell is at a known size.
      font.setPixelSize(height);
      const int cell = QFontMetrics(font, FPainter.device()).height();
      if (cell > 0) font.setPixelSize(std::max(1, int(std::lround(double(height) * height / cell))));
    }
    FQFont = font;
    FAppliedFont = Font;
    FFontMade = true;
  }
  FPainter.setFont(FQFont);
  FPainter.setPen(ToQColor(Font.Color));
  FPainter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

QRect TQtCanvas::ShapeRect(const TRect& rect) {
  // Qt outlines a rectangle one pixel right of and below its mathematical edge, so the outline
  // of width-1 by height-1 covers exactly the pixels Left..Right-1 and Top..Bottom-1.
  const int left = std::min(rect.Left, rect.Right);
  const int top = std::min(rect.Top, rect.Bottom);
  return QRect(left, top, std::abs(rect.Width()) - 1, std::abs(rect.Height()) - 1);
}

void TQtCanvas::DrawLine(TPoint from, TPoint to) {
  UsePenAndBrush();
  FPainter.drawLine(from.X, from.Y, to.X, to.Y);
}

void TQtCanvas::Polyline(const std::vector<TPoint>& points) {
  if (points.size() < 2) return;
  UsePenAndBrush();
  FPainter.drawPolyline(ToQPolygon(points));
}

void TQtCanvas::Polygon(const std::vector<TPoint>& points) {
  if (points.size() < 2) return;
  UsePenAndBrush();
  FPainter.drawPolygon(ToQPolygon(points), Qt::OddEvenFill);
}

void TQtCanvas::Rectangle(const TRect& rect) {
  if (rect.Width() == 0 || rect.Height() == 0) return;
  UsePenAndBrush();
  FPainter.drawRect(ShapeRect(rect));
}

void TQtCanvas::FillRect(const TRect& rect) {
  if (Brush.Style == bsClear || rect.IsEmpty()) return;
  FPainter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  FPainter.fillRect(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), ToQColor(Brush.Color));
}

void TQtCanvas::FrameRect(const TRect& rect) {
  if (Brush.Style == bsClear || rect.IsEmpty()) return;
  QPen pen(ToQColor(Brush.Color));
  pen.setWidth(1);
  FPainter.setPen(pen);
  FPainter.setBrush(Qt::NoBrush);
  FPainter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  FPainter.drawRect(ShapeRect(rect));
}

void TQtCanvas::Ellipse(const TRect& rect) {
  if (rect.Width() == 0 || rect.Height() == 0) return;
  UsePenAndBrush();
  FPainter.drawEllipse(ShapeRect(rect));
}

void TQtCanvas::Arc(const TRect& rect, TPoint start, TPoint end) {
  DrawEllipsePiece(rect, start, end, false);
}

void TQtCanvas::Chord(const TRect& rect, TPoint start, TPoint end) {
  DrawEllipsePiece(rect, start, end, true);
}

void TQtCanvas::DrawEllipsePiece(const TRect& rect, TPoint start, TPoint end, bool closed) {
  if (rect.Width() == 0 || rect.Height() == 0) return;
  const QRect box = ShapeRect(rect);
  const auto [from, span] = ArcAngles(QRectF(box), start, end);
  UsePenAndBrush();
  if (closed) FPainter.drawChord(box, from, span);
  else FPainter.drawArc(box, from, span);
}

void TQtCanvas::TextOut(int x, int y, const std::string& text) {
  if (text.empty()) return;
  const QString unicode = ToQString(text);
  UseFont();
  const QFontMetrics metrics = FPainter.fontMetrics();
  const bool turned = Font.Orientation != 0;
  if (turned) {
    FPainter.save();
    FPainter.translate(x, y);
    FPainter.rotate(-Font.Orientation / 10.0);
    x = 0;
    y = 0;
  }
  if (Brush.Style != bsClear)
    FPainter.fillRect(QRect(x, y, metrics.horizontalAdvance(unicode), metrics.height()),
                      ToQColor(Brush.Color));
  FPainter.drawText(x, y + metrics.ascent(), unicode);
  if (turned) FPainter.restore();
}

void TQtCanvas::TextRect(const TRect& rect, int x, int y, const std::string& text) {
  const QRect area(rect.Left, rect.Top, rect.Width(), rect.Height());
  if (area.isEmpty()) return;
  UseFont();
  FPainter.save();
  FPainter.setClipRect(area, Qt::IntersectClip);
  if (Brush.Style != bsClear) FPainter.fillRect(area, ToQColor(Brush.Color));
  if (!text.empty()) FPainter.drawText(x, y + FPainter.fontMetrics().ascent(), ToQString(text));
  FPainter.restore();
}

TPoint TQtCanvas::TextExtent(const std::string& text) {
  UseFont();
  const QFontMetrics metrics = FPainter.fontMetrics();
  return {metrics.horizontalAdvance(ToQString(text)), metrics.height()};
}

void TQtCanvas::StretchDraw(const TRect& rect, const TImage& image, TCopyMode mode) {
  if (rect.IsEmpty() || image.IsEmpty()) return;
  FPainter.setCompositionMode(mode == cmSrcAnd ? QPainter::RasterOp_SourceAndDestination
                                               : QPainter::CompositionMode_SourceOver);
  FPainter.drawImage(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), ToQImage(image));
}
