// The installed printer, the refusing default, and the proportion-keeping canvas.
#include "reports/Printer.h"

#include <algorithm>
#include <cmath>

#include "platform/RecordingCanvas.h"

namespace {

// Stands in until a printer is installed: every document is declined.
class TNoPrinter : public TPrinter {
public:
  TCanvas& Canvas() override { return FCanvas; }
  bool Printing() const override { return false; }
  void SetTitle(const std::string&) override {}
  TPrinterOrientation Orientation() const override { return FOrientation; }
  void SetOrientation(TPrinterOrientation orientation) override { FOrientation = orientation; }
  TPrinterCaps Caps() const override { return {}; }
  bool HasDeviceMode() const override { return true; }
  void SelectAgain() override {}
  bool SetColourMode(bool) override { return true; }
  bool BeginDoc() override { return false; }
  void NewPage() override {}
  void EndDoc() override {}
  void Abort() override {}

private:
  TRecordingCanvas FCanvas{0, 0, 96};
  TPrinterOrientation FOrientation = TPrinterOrientation::Portrait;
};

TNoPrinter DefaultPrinter;
TPrinter* InstalledPrinter = &DefaultPrinter;

int Round(double x) { return int(std::lround(x)); }

}  // namespace

TPrinter& Printer() { return *InstalledPrinter; }

void SetPrinter(TPrinter* printer) { InstalledPrinter = printer ? printer : &DefaultPrinter; }

// ---- TScalingCanvas ----

TScalingCanvas::TScalingCanvas(TCanvas& device, int dpiX, int dpiY)
    : FDevice(device), FLogicalPerInch(std::max({dpiX, dpiY, 1})) {
  FScaleX = double(std::max(dpiX, 1)) / FLogicalPerInch;
  FScaleY = double(std::max(dpiY, 1)) / FLogicalPerInch;
}

TPoint TScalingCanvas::ToDevice(TPoint point) const {
  return {Round(point.X * FScaleX), Round(point.Y * FScaleY)};
}

TRect TScalingCanvas::ToDevice(const TRect& rect) const {
  const TPoint topLeft = ToDevice(TPoint{rect.Left, rect.Top});
  const TPoint bottomRight = ToDevice(TPoint{rect.Right, rect.Bottom});
  return {topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y};
}

TRect TScalingCanvas::ToLogical(const TRect& rect) const {
  return {Round(rect.Left / FScaleX), Round(rect.Top / FScaleY), Round(rect.Right / FScaleX),
          Round(rect.Bottom / FScaleY)};
}

std::vector<TPoint> TScalingCanvas::ToDevice(const std::vector<TPoint>& points) const {
  std::vector<TPoint> mapped;
  mapped.reserve(points.size());
  for (const TPoint& point : points) mapped.push_back(ToDevice(point));
  return mapped;
}

void TScalingCanvas::Apply() {
  FDevice.Pen = Pen;
  FDevice.Pen.Width = std::max(1, Round(Pen.Width * std::min(FScaleX, FScaleY)));
  FDevice.Brush = Brush;
  FDevice.Font = Font;
  FDevice.Font.Height = Round(Font.Height * FScaleY);
}

void TScalingCanvas::DrawLine(TPoint from, TPoint to) {
  Apply();
  const TPoint a = ToDevice(from);
  const TPoint b = ToDevice(to);
  FDevice.Line(a.X, a.Y, b.X, b.Y);
}

void TScalingCanvas::Polyline(const std::vector<TPoint>& points) {
  Apply();
  FDevice.Polyline(ToDevice(points));
}

void TScalingCanvas::Polygon(const std::vector<TPoint>& points) {
  Apply();
  FDevice.Polygon(ToDevice(points));
}

void TScalingCanvas::Rectangle(const TRect& rect) {
  Apply();
  FDevice.Rectangle(ToDevice(rect));
}

void TScalingCanvas::FillRect(const TRect& rect) {
  Apply();
  FDevice.FillRect(ToDevice(rect));
}

void TScalingCanvas::FrameRect(const TRect& rect) {
  Apply();
  FDevice.FrameRect(ToDevice(rect));
}

void TScalingCanvas::Ellipse(const TRect& rect) {
  Apply();
  FDevice.Ellipse(ToDevice(rect));
}

void TScalingCanvas::Arc(const TRect& rect, TPoint start, TPoint end) {
  Apply();
  FDevice.Arc(ToDevice(rect), ToDevice(start), ToDevice(end));
}

void TScalingCanvas::Chord(const TRect& rect, TPoint start, TPoint end) {
  Apply();
  FDevice.Chord(ToDevice(rect), ToDevice(start), ToDevice(end));
}

void TScalingCanvas::TextOut(int x, int y, const std::string& text) {
  Apply();
  const TPoint at = ToDevice(TPoint{x, y});
  FDevice.TextOut(at.X, at.Y, text);
}

void TScalingCanvas::TextRect(const TRect& rect, int x, int y, const std::string& text) {
  Apply();
  const TPoint at = ToDevice(TPoint{x, y});
  FDevice.TextRect(ToDevice(rect), at.X, at.Y, text);
}

TPoint TScalingCanvas::TextExtent(const std::string& text) {
  // Across, the text is as wide as the font would make it at the device's horizontal dots.
  Apply();
  FDevice.Font.Height = Round(Font.Height * FScaleX);
  const int width = FDevice.TextWidth(text);
  FDevice.Font.Height = Round(Font.Height * FScaleY);
  const int height = FDevice.TextHeight(text);
  return {Round(width / FScaleX), Round(height / FScaleY)};
}

void TScalingCanvas::StretchDraw(const TRect& rect, const TImage& image, TCopyMode mode) {
  FDevice.StretchDraw(ToDevice(rect), image, mode);
}

TRect TScalingCanvas::DeviceRect() const { return ToLogical(FDevice.DeviceRect()); }

int TScalingCanvas::PixelsPerInch() const { return FLogicalPerInch; }

void TScalingCanvas::ClipChanged() {
  if (HasClip())
    FDevice.SetClipRect(ToDevice(ClipRect()));
  else
    FDevice.ClearClip();
}
