// The printer on Qt: the system's default printer, or a PDF file when there is no printer (asked
// for when a job starts) or when one is named. A PDF appears only when its job ends well.
#pragma once

#include <memory>
#include <string>

#include <QPainter>

#include "platform/RecordingCanvas.h"
#include "reports/Printer.h"

class QPrinter;
class TQtCanvas;

class TQtPrinter : public TPrinter {
public:
  // pdfFile: print into that PDF file; empty: the system's default printer, or a PDF file the
  // user names when a job starts and there is no printer.
  explicit TQtPrinter(const std::string& pdfFile = {});
  ~TQtPrinter() override;

  QPrinter& Device() { return *FPrinter; }

  TCanvas& Canvas() override;
  bool Printing() const override { return FPrinting; }
  void SetTitle(const std::string& title) override;
  TPrinterOrientation Orientation() const override;
  void SetOrientation(TPrinterOrientation orientation) override;
  TPrinterCaps Caps() const override;
  bool HasDeviceMode() const override { return true; }
  void SelectAgain() override {}
  bool SetColourMode(bool colour) override;
  // The system's print dialog; with no printer, the PDF file chooser (remembered for the job).
  // Never asks when a PDF file was named.
  bool SetupDialog() override;
  bool BeginDoc() override;
  void NewPage() override;
  void EndDoc() override;
  void Abort() override;

private:
  // Stops painting; false when the painter reported a failure.
  bool StopPainting();
  // Asks for a PDF file to print into, in the document folder first; empty when the user cancels
  // or declines to replace an existing file.
  std::string AskPdfFile() const;

  std::unique_ptr<QPrinter> FPrinter;
  QPainter FPainter;
  std::unique_ptr<TQtCanvas> FCanvas;
  TRecordingCanvas FIdleCanvas{0, 0, 96};  // measures and draws nothing between jobs
  std::string FPdfFile;
  std::string FChosenPdf;  // the PDF the set-up dialog chose for the next job
  std::string FTarget;     // the PDF being printed, when printing into one
  std::string FTemporary;  // where it is written until the job ends
  int FTemporaryHold = -1;  // its descriptor, held locked until then
  // Removes the temporary and lets it go.
  void DropTemporary();
  bool FPrinting = false;
};

// Installs the Qt printer and serves the model's print job with the page engine; the program
// calls it once after creating its application.
void InstallPrinting();
