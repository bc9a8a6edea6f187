// The chart's series, axes and widget: points kept in ascending x, value-to-pixel mapping, the
// zoom rectangle, clicks, and the picture and clipboard output.
#include "reports/Chart.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "platform/Metafile.h"
#include "platform/qt/QtCanvas.h"
#include "project/Sutils.h"
#include "reports/PictureExport.h"

namespace {

// Pixels are held within this distance of the chart, so that a value far off a zoomed range
// still maps to a drawable coordinate.
constexpr double PixelLimit = 1e6;
// A drag shorter than this (pixels) neither zooms nor unzooms.
constexpr int MinimumDrag = 4;

}  // namespace

// ---- Series ----

TChartSeries::TChartSeries(TChart& chart, std::string name, std::string title, TColor color)
    : Chart(chart), Name(std::move(name)), Title(std::move(title)), SeriesColor(color) {
  MarksFont.Height = -11;
}

int TChartSeries::AddXY(double x, double y, const std::string& label) {
  if (KeepAddedOrder) {
    FPoints.push_back(TChartPoint{x, y, label});
    return Count() - 1;
  }
  const auto after =
      std::upper_bound(FPoints.begin(), FPoints.end(), x,
                       [](double value, const TChartPoint& point) { return value < point.X; });
  const auto inserted = FPoints.insert(after, TChartPoint{x, y, label});
  return static_cast<int>(inserted - FPoints.begin());
}

void TChartSeries::Clear() {
  FPoints.clear();
  FirstVisible = -1;
  LastVisible = -2;
}

std::string TChartSeries::MarkText(int index) {
  if (index < 0 || index >= Count()) return {};
  std::string text = FPoints[index].Label;
  if (OnGetMarkText) OnGetMarkText(*this, index, text);
  return text;
}

double TChartSeries::MinY() const {
  if (FPoints.empty()) return 0;
  return std::min_element(FPoints.begin(), FPoints.end(),
                          [](const TChartPoint& a, const TChartPoint& b) { return a.Y < b.Y; })
      ->Y;
}

double TChartSeries::MaxY() const {
  if (FPoints.empty()) return 0;
  return std::max_element(FPoints.begin(), FPoints.end(),
                          [](const TChartPoint& a, const TChartPoint& b) { return a.Y < b.Y; })
      ->Y;
}

namespace {

// The least (or greatest) x of the points; 0 without points.
double Extreme(const std::vector<TChartPoint>& points, double TChartPoint::*value, bool greatest) {
  if (points.empty()) return 0;
  const auto less = [value](const TChartPoint& a, const TChartPoint& b) { return a.*value < b.*value; };
  const auto found = greatest ? std::max_element(points.begin(), points.end(), less)
                              : std::min_element(points.begin(), points.end(), less);
  return (*found).*value;
}

}  // namespace

double TChartSeries::MinX() const {
  if (!KeepAddedOrder) return FPoints.empty() ? 0 : FPoints.front().X;
  return Extreme(FPoints, &TChartPoint::X, false);
}

double TChartSeries::MaxX() const {
  if (!KeepAddedOrder) return FPoints.empty() ? 0 : FPoints.back().X;
  return Extreme(FPoints, &TChartPoint::X, true);
}

int TChartSeries::DepthOrder() const {
  int order = 0;
  for (const auto& series : Chart.Series) {
    if (series.get() == this) return order;
    if (series->Shown()) ++order;
  }
  return 0;
}

int TChart::MaxDepthOrder() const {
  int shown = 0;
  for (const auto& series : Series)
    if (series->Shown()) ++shown;
  return std::max(shown, 1) - 1;
}

// ---- Axes ----

TChartAxis::TChartAxis(TAxisKind kind) : Kind(kind) {}

void TChartAxis::SetAutomatic(double minimum, double maximum) {
  Automatic = true;
  Minimum = minimum;
  Maximum = maximum;
}

void TChartAxis::SetMinMax(double minimum, double maximum) {
  Automatic = false;
  Minimum = minimum;
  Maximum = maximum;
}

bool TChartAxis::LogScaled() const { return Logarithmic && RangeMinimum > 0 && RangeMaximum > RangeMinimum; }

int TChartAxis::CalcPosValue(double value) const {
  const double span = RangeMaximum - RangeMinimum;
  if (!(span > 0)) return StartPos;
  double part = (value - RangeMinimum) / span;
  if (LogScaled())
    part = value > 0 ? std::log(value / RangeMinimum) / std::log(RangeMaximum / RangeMinimum) : -PixelLimit;
  const double pixel = StartPos + part * (EndPos - StartPos);
  return static_cast<int>(std::lround(std::clamp(pixel, -PixelLimit, PixelLimit)));
}

double TChartAxis::CalcPosPoint(int pixel) const {
  if (EndPos == StartPos) return RangeMinimum;
  const double part = double(pixel - StartPos) / (EndPos - StartPos);
  if (LogScaled()) return RangeMinimum * std::pow(RangeMaximum / RangeMinimum, part);
  return RangeMinimum + part * (RangeMaximum - RangeMinimum);
}

double AxisLabelSample(double x) {
  if (x == 0 || !std::isfinite(x)) return 0;
  return 1.1 * std::pow(10.0, std::floor(std::log10(std::fabs(x))));
}

std::string AxisLabelText(double value, double step) {
  int decimals = 0;
  if (step > 0 && step < 1) decimals = std::min(9, int(std::ceil(-std::log10(step) - 1e-9)));
  // A label that rounds to zero reads "0", never "-0".
  const std::string text = FloatToStrF(value, decimals);
  return std::fabs(value) < step / 1e6 ? FloatToStrF(0, decimals) : text;
}

// ---- The chart ----

TChart::TChart(const std::string& name, QWidget* parent) : QWidget(parent), Name(name) {
  setObjectName(QString::fromStdString(name));
  setMouseTracking(false);
  setMinimumSize(120, 90);
}

TChart::~TChart() = default;

TChartSeries& TChart::AddSeries(const std::string& name, const std::string& title, TColor color) {
  Series.push_back(std::make_unique<TChartSeries>(*this, name, title, color));
  return *Series.back();
}

TChartSeries* TChart::FindSeries(const std::string& name) const {
  for (const auto& series : Series)
    if (series->Name == name) return series.get();
  return nullptr;
}

int TChart::Scaled(int screenPixels) const {
  return static_cast<int>(std::lround(screenPixels * Scale));
}

int TChart::TextScaled(int screenPixels) const {
  return static_cast<int>(std::lround(screenPixels * FontScale));
}

void TChart::Draw(TCanvas& canvas, const TRect& rect) { DrawScaled(canvas, rect, 1.0, 1.0); }

// Text on screen is laid out for this resolution.
constexpr double ScreenPixelsPerInch = 96;

void TChart::PrintInto(TCanvas& canvas, const TRect& rect) {
  // The page gets the screen's layout, or one 75 % larger, scaled to its rectangle. Text takes
  // the size it has on screen, by the printer's resolution as the report's tables do. A layout
  // narrower than the rectangle is on paper (a window never shown, or a narrow one) would blow
  // everything up past its screen size: the rectangle's own width at screen size is used then.
  const double screenWidth = std::max(width(), 1);
  const double layoutWidth =
      PrintResolution < 0 ? screenWidth * (100 - PrintResolution) / 100 : screenWidth;
  const double textScale = canvas.PixelsPerInch() / ScreenPixelsPerInch;
  const double scale = rect.Width() > 0 ? std::min(rect.Width() / layoutWidth, textScale) : 1.0;
  DrawScaled(canvas, rect, scale, textScale);
}

TPoint TChart::GraphSize() const { return {width(), height()}; }

void TChart::DrawGraph(TCanvas& canvas, const TRect& rect) { Draw(canvas, rect); }

void TChart::CopyToClipboardMetafile() {
  const int w = std::max(width(), 1);
  const int h = std::max(height(), 1);
  ExportPictureAsMetafile("clipboard.emf", MetafileSizeFromPixels(w, h), "Graph",
                          [&](TCanvas& canvas) {
                            Draw(canvas, {0, 0, w, h});
                          });
}

void TChart::ApplyZoom(TChartAxis& axis, const TZoom& zoom) {
  if (!FZoomed || !(zoom.Max > zoom.Min)) return;
  axis.RangeMinimum = zoom.Min;
  axis.RangeMaximum = zoom.Max;
}

void TChart::ZoomRect(const TRect& pixels) {
  if (pixels.IsEmpty()) return;
  FZoomBottom = {BottomAxis.CalcPosPoint(pixels.Left), BottomAxis.CalcPosPoint(pixels.Right)};
  FZoomLeft = {LeftAxis.CalcPosPoint(pixels.Bottom), LeftAxis.CalcPosPoint(pixels.Top)};
  FZoomRight = {RightAxis.CalcPosPoint(pixels.Bottom), RightAxis.CalcPosPoint(pixels.Top)};
  FZoomTop = {TopAxis.CalcPosPoint(pixels.Left), TopAxis.CalcPosPoint(pixels.Right)};
  FZoomed = true;
  update();
}

void TChart::UndoZoom() {
  FZoomed = false;
  update();
}

void TChart::CancelMouse() {
  FDragging = false;
  update();
}

// ---- The widget ----

void TChart::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  {
    TQtCanvas canvas(painter, event->rect());
    Draw(canvas, {0, 0, width(), height()});
    if (FDragging) {
      canvas.Pen = TPen{clBlack, 1, psDot, pmCopy};
      canvas.Brush.Style = bsClear;
      const QRect band = QRect(FDragStart, FDragEnd).normalized();
      canvas.Rectangle({band.left(), band.top(), band.right() + 1, band.bottom() + 1});
    }
  }
}

void TChart::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  FDragging = true;
  FDragStart = FDragEnd = event->position().toPoint();
}

void TChart::mouseMoveEvent(QMouseEvent* event) {
  if (!FDragging) return;
  FDragEnd = event->position().toPoint();
  update();
}

void TChart::mouseReleaseEvent(QMouseEvent* event) {
  if (!FDragging || event->button() != Qt::LeftButton) return;
  FDragging = false;
  FDragEnd = event->position().toPoint();
  const int dx = FDragEnd.x() - FDragStart.x();
  const int dy = FDragEnd.y() - FDragStart.y();
  // Dragged down to the right: zoom into the rectangle; up or to the left: show all again.
  if (dx >= MinimumDrag && dy >= MinimumDrag)
    ZoomRect({FDragStart.x(), FDragStart.y(), FDragEnd.x(), FDragEnd.y()});
  else if (dx <= -MinimumDrag || dy <= -MinimumDrag)
    UndoZoom();
  update();
}

void TChart::mouseDoubleClickEvent(QMouseEvent* event) {
  CancelMouse();
  if (event->button() == Qt::LeftButton && OnDoubleClick) OnDoubleClick();
}

void TChart::contextMenuEvent(QContextMenuEvent* event) {
  // The window's own menu serves the chart.
  event->ignore();
}
