// The printer as the page engine uses it: a canvas, the document, the paper's geometry and the
// colour mode; the installed printer (Qt's in the program, recording ones in tests); and the
// canvas that keeps drawings in proportion on a printer whose two resolutions differ.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Canvas.h"
#include "platform/Exception.h"

// A failure of the printer itself (it cannot start, take a page or finish): shown, and the
// program goes on.
class EPrinter : public Exception {
public:
  using Exception::Exception;
};

enum class TPrinterOrientation : std::uint8_t { Portrait, Landscape };

// The paper as the printer reports it for the current orientation, in device dots.
struct TPrinterCaps {
  int DpiX = 0;  // dots per inch across
  int DpiY = 0;  // dots per inch down
  int OffsetX = 0;  // the printable area's top-left corner from the paper's
  int OffsetY = 0;
  int PrintableWidth = 0;
  int PrintableHeight = 0;
  int PhysicalWidth = 0;  // the whole paper
  int PhysicalHeight = 0;
};

class TPrinter {
public:
  virtual ~TPrinter() = default;
  // The device canvas, (0, 0) at the printable area's top-left corner; drawn on between BeginDoc
  // and EndDoc or Abort.
  virtual TCanvas& Canvas() = 0;
  virtual bool Printing() const = 0;  // a document is open
  virtual void SetTitle(const std::string& title) = 0;
  virtual TPrinterOrientation Orientation() const = 0;
  virtual void SetOrientation(TPrinterOrientation orientation) = 0;
  virtual TPrinterCaps Caps() const = 0;
  // The printer's settings record, which holds the colour mode; a printer may need selecting
  // again before it has one. SetColourMode is false when the record cannot be changed.
  virtual bool HasDeviceMode() const = 0;
  virtual void SelectAgain() = 0;
  virtual bool SetColourMode(bool colour) = 0;
  // The printer set-up dialog before a job: the printer, its paper and orientation (on a system
  // with no printer, the PDF file to print into). False when the user cancels.
  virtual bool SetupDialog() { return true; }
  // Opens the document; false when the user declined (asked for a file to print into, he gave
  // none). Raises Exception when the printer cannot start.
  virtual bool BeginDoc() = 0;
  virtual void NewPage() = 0;
  virtual void EndDoc() = 0;  // the pages are delivered
  virtual void Abort() = 0;   // nothing is delivered; raises nothing

  // The folder a file to print into is first looked for in: the printed project's, as its
  // exports are. Set before a job's set-up dialog; empty: wherever the dialog opens by itself.
  void SetDocumentFolder(const std::string& folder) { FDocumentFolder = folder; }
  const std::string& DocumentFolder() const { return FDocumentFolder; }
  // The name, without extension, a file to print into is first proposed under: the printed
  // project's. Set with the folder; empty: none proposed.
  void SetDocumentName(const std::string& name) { FDocumentName = name; }
  const std::string& DocumentName() const { return FDocumentName; }

private:
  std::string FDocumentFolder;
  std::string FDocumentName;
};

// The installed printer; a printer that refuses every document until one is installed.
TPrinter& Printer();
void SetPrinter(TPrinter* printer);  // not owned; null puts the refusing one back

// Draws in logical units of 1 / max(dpiX, dpiY) inch in both directions on a device whose dots
// are not square, so that squares stay square and text keeps its proportions: coordinates are
// scaled to the device's dots, and text is measured at the device's horizontal and vertical
// scale and reported in logical units.
class TScalingCanvas : public TCanvas {
public:
  TScalingCanvas(TCanvas& device, int dpiX, int dpiY);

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

  // Logical units to device dots and back.
  TPoint ToDevice(TPoint point) const;
  TRect ToDevice(const TRect& rect) const;
  TRect ToLogical(const TRect& rect) const;

protected:
  void DrawLine(TPoint from, TPoint to) override;
  void ClipChanged() override;

private:
  // Puts the pen, brush and font on the device, sized for its dots (fonts by its vertical dots).
  void Apply();
  std::vector<TPoint> ToDevice(const std::vector<TPoint>& points) const;

  TCanvas& FDevice;
  double FScaleX;  // device dots per logical unit, 1 or less
  double FScaleY;
  int FLogicalPerInch;
};
