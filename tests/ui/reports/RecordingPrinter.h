// A printer for tests: its paper, resolution and offsets are chosen, its pages are recorded on a
// recording canvas, and every document, page, title and mode change is counted.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/Exception.h"
#include "platform/RecordingCanvas.h"
#include "project/Settings.h"
#include "reports/Print.h"
#include "reports/Printer.h"

class TRecordingPrinter : public TPrinter {
public:
  // Letter paper by default; offsets in inches on every side of the printable area.
  TRecordingPrinter(int dpiX = 600, int dpiY = 600, double offset = 0.25, double width = 8.5,
                    double height = 11)
      : FDpiX(dpiX), FDpiY(dpiY), FOffset(offset), FWidth(width), FHeight(height),
        FCanvas(1, 1, dpiY) {
    MakeCanvas();
  }

  TCanvas& Canvas() override { return FCanvas; }
  TRecordingCanvas& Recording() { return FCanvas; }
  bool Printing() const override { return Busy || FPrinting; }
  void SetTitle(const std::string& title) override { Title = title; }
  TPrinterOrientation Orientation() const override { return FOrientation; }
  void SetOrientation(TPrinterOrientation orientation) override { FOrientation = orientation; }
  TPrinterCaps Caps() const override {
    const bool turned = FOrientation == TPrinterOrientation::Landscape;
    const double width = turned ? FHeight : FWidth;
    const double height = turned ? FWidth : FHeight;
    const int dpiX = turned ? FDpiY : FDpiX;
    const int dpiY = turned ? FDpiX : FDpiY;
    return {dpiX,
            dpiY,
            int(FOffset * dpiX),
            int(FOffset * dpiY),
            int((width - 2 * FOffset) * dpiX),
            int((height - 2 * FOffset) * dpiY),
            int(width * dpiX),
            int(height * dpiY)};
  }
  bool HasDeviceMode() const override { return DeviceModes > 0; }
  void SelectAgain() override {
    if (DeviceModes == 0) DeviceModes = 1;
  }
  bool SetColourMode(bool colour) override {
    Colour = colour;
    return ModeLocks;
  }
  bool SetupDialog() override {
    ++Setups;
    return !SetupCancels;
  }
  bool BeginDoc() override {
    if (Declines) return false;
    FPrinting = true;
    ++Documents;
    MakeCanvas();  // the paper of the job's orientation; the last job's records stay till now
    PageStarts = {0};
    return true;
  }
  void NewPage() override {
    if (NewPageFails) throw Exception("The printer is out of paper");
    PageStarts.push_back(FCanvas.Records.size());
  }
  void EndDoc() override {
    FPrinting = false;
    ++Ended;
  }
  void Abort() override {
    FPrinting = false;
    ++Aborted;
  }

  int Pages() const { return int(PageStarts.size()); }
  // The records of one page (0-based).
  std::vector<TCanvasRecord> PageRecords(int page, const std::string& operation) const {
    std::vector<TCanvasRecord> found;
    const std::size_t end =
        page + 1 < Pages() ? PageStarts[page + 1] : FCanvas.Records.size();
    for (std::size_t i = PageStarts[page]; i < end; ++i)
      if (FCanvas.Records[i].Operation == operation) found.push_back(FCanvas.Records[i]);
    return found;
  }
  // The texts of one page in order.
  std::vector<std::string> PageTexts(int page) const {
    std::vector<std::string> texts;
    for (const TCanvasRecord& record : PageRecords(page, "TextOut")) texts.push_back(record.Text);
    return texts;
  }

  std::string Title;
  bool Colour = false;
  bool Busy = false;      // another job prints
  bool Declines = false;  // no document is opened (no file chosen)
  bool SetupCancels = false;  // the set-up dialog is cancelled
  bool NewPageFails = false;  // starting a second page raises
  int Setups = 0;
  int DeviceModes = 1;    // 0: none until selected again; below: none at all
  bool ModeLocks = true;
  int Documents = 0;
  int Ended = 0;
  int Aborted = 0;
  std::vector<std::size_t> PageStarts{0};

private:
  void MakeCanvas() {
    const TPrinterCaps caps = Caps();
    FCanvas = TRecordingCanvas(caps.PrintableWidth, caps.PrintableHeight, caps.DpiY);
  }

  int FDpiX, FDpiY;
  double FOffset, FWidth, FHeight;
  TRecordingCanvas FCanvas;
  TPrinterOrientation FOrientation = TPrinterOrientation::Portrait;
  bool FPrinting = false;
};

// Installs a printer and keeps the settings for one test, putting both back after it.
class TPrinterScope {
public:
  explicit TPrinterScope(TPrinter& printer) : FSaved(Settings()) { SetPrinter(&printer); }
  ~TPrinterScope() {
    AbortPrintJob();
    SetPrinter(nullptr);
    Settings() = FSaved;
  }
  TPrinterScope(const TPrinterScope&) = delete;
  TPrinterScope& operator=(const TPrinterScope&) = delete;

private:
  TProgramSettings FSaved;
};
