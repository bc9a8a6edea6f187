// QPrinter behind the page engine's printer, with PDF output written under a temporary name and
// renamed into place when the job ends.
#include "reports/QtPrinter.h"

#include <QCoreApplication>
#include <QApplication>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>

#include "platform/Exception.h"
#include "platform/FileWrite.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtServices.h"
#include "project/Futils.h"
#include "project/GivenFile.h"
#include "project/Mesg.h"
#include "project/Utils.h"
#include "reports/ExportDialog.h"
#include "reports/Print.h"

namespace {

// Writes the whole content of the file on the descriptor; false (errno set) when either fails.
bool CopyFileTo(const std::string& fileName, int descriptor) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return false;
  std::string chunk(1 << 16, '\0');
  while (in) {
    in.read(chunk.data(), std::streamsize(chunk.size()));
    if (in.gcount() > 0 && !WriteAll(descriptor, chunk.substr(0, std::size_t(in.gcount())))) return false;
  }
  if (in.bad()) {
    errno = EIO;
    return false;
  }
  return true;
}

}  // namespace

TQtPrinter::TQtPrinter(const std::string& pdfFile)
    : FPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution)), FPdfFile(pdfFile) {
  // Painting starts at the printable area's corner, as the page engine's offsets assume.
  FPrinter->setFullPage(false);
}

TQtPrinter::~TQtPrinter() {
  if (FPrinting) Abort();
}

TCanvas& TQtPrinter::Canvas() {
  if (FCanvas) return *FCanvas;
  return FIdleCanvas;
}

void TQtPrinter::SetTitle(const std::string& title) {
  FPrinter->setDocName(ModelTextToQt(title));
}

TPrinterOrientation TQtPrinter::Orientation() const {
  return FPrinter->pageLayout().orientation() == QPageLayout::Landscape
             ? TPrinterOrientation::Landscape
             : TPrinterOrientation::Portrait;
}

void TQtPrinter::SetOrientation(TPrinterOrientation orientation) {
  FPrinter->setPageOrientation(orientation == TPrinterOrientation::Landscape
                                   ? QPageLayout::Landscape
                                   : QPageLayout::Portrait);
}

TPrinterCaps TQtPrinter::Caps() const {
  const int dpi = FPrinter->resolution();
  const QRect paper = FPrinter->paperRect(QPrinter::DevicePixel).toRect();
  const QRect page = FPrinter->pageRect(QPrinter::DevicePixel).toRect();
  return {dpi,          dpi,           page.left() - paper.left(), page.top() - paper.top(),
          page.width(), page.height(), paper.width(),              paper.height()};
}

bool TQtPrinter::SetColourMode(bool colour) {
  FPrinter->setColorMode(colour ? QPrinter::Color : QPrinter::GrayScale);
  return true;
}

std::string TQtPrinter::AskPdfFile() const {
  TSaveDialogRequest request;
  request.Title = "Print to PDF File";
  request.Filter = "PDF File (*.pdf)|*.pdf";
  request.InitialFolder = DocumentFolder();
  if (!DocumentName().empty()) request.FileName = SafeFileName(DocumentName()) + ".pdf";
  const std::optional<TSaveDialogChoice> choice = SaveDialogHook().Ask(request);
  if (!choice) return {};
  return FileToWrite(choice->FileName, ".pdf", "a PDF file");
}

bool TQtPrinter::SetupDialog() {
  if (!FPdfFile.empty()) return true;
  if (QPrinterInfo::availablePrinters().isEmpty()) {
    FChosenPdf = AskPdfFile();
    return !FChosenPdf.empty();
  }
  QPrintDialog dialog(FPrinter.get(), QApplication::activeWindow());
  return dialog.exec() == QDialog::Accepted;
}

bool TQtPrinter::BeginDoc() {
  FTarget = FPdfFile.empty() ? FChosenPdf : FPdfFile;
  FChosenPdf.clear();
  if (FTarget.empty() && QPrinterInfo::availablePrinters().isEmpty()) {
    FTarget = AskPdfFile();
    if (FTarget.empty()) return false;
  }
  if (!FTarget.empty()) {
    // The pages go to a temporary file beside the PDF, which takes its name only when the job
    // ends well: an aborted or failed job leaves the old file, or none. It is named and held as
    // every writer's temporary is, so that a job killed part-way leaves one the next job into
    // that PDF removes.
    for (const std::string& left : RemoveStaleTemporaries(FTarget, ""))
      ShowFileNote("Removed " + left + ", left by a print to " + FTarget + " that did not end");
    FTemporaryHold = CreateNamedTemporary(FTarget, FTemporary);
    if (FTemporaryHold < 0) {
      FTemporary.clear();
      throw EPrinter("Cannot print to " + FTarget + ":\r" + std::strerror(errno));
    }
    FPrinter->setOutputFormat(QPrinter::PdfFormat);
    FPrinter->setOutputFileName(FileNameToQt(FTemporary));
  } else {
    FPrinter->setOutputFormat(QPrinter::NativeFormat);
  }
  if (!FPainter.begin(FPrinter.get())) {
    DropTemporary();
    throw EPrinter(FTarget.empty() ? std::string("Unable to start printing")
                                    : "Unable to start printing to " + FTarget);
  }
  FCanvas = std::make_unique<TQtCanvas>(FPainter);
  FPrinting = true;
  return true;
}

void TQtPrinter::NewPage() {
  if (FPrinting && !FPrinter->newPage()) throw EPrinter("Unable to start a new page");
}

bool TQtPrinter::StopPainting() {
  FCanvas.reset();
  const bool ended = FPainter.isActive() ? FPainter.end() : true;
  FPrinting = false;
  return ended;
}

void TQtPrinter::EndDoc() {
  if (!FPrinting) return;
  const bool ended = StopPainting();
  if (FTemporary.empty()) {
    if (!ended) throw EPrinter("Printing failed");
    return;
  }
  if (!ended) {
    DropTemporary();
    throw EPrinter("Cannot write " + FTarget);
  }
  // The pages take the PDF's name as every export file does (WriteFileAtomic): a new file with the
  // permissions the umask allows, a replaced one keeping its own, never through another user's
  // link nor over what is no regular file.
  const std::string temporary = FTemporary;
  try {
    WriteFileAtomic(FTarget, [&temporary](int descriptor) { return CopyFileTo(temporary, descriptor); });
  } catch (const Exception& error) {
    DropTemporary();
    throw EPrinter(error.Message);
  }
  DropTemporary();
}

void TQtPrinter::Abort() {
  if (!FPrinting) return;
  if (FTemporary.empty()) FPrinter->abort();
  StopPainting();
  DropTemporary();
}

void TQtPrinter::DropTemporary() {
  if (!FTemporary.empty()) RemoveOwnFile(FTemporary);
  if (FTemporaryHold >= 0) close(FTemporaryHold);
  FTemporaryHold = -1;
  FTemporary.clear();
}

void InstallPrinting() {
  // The printer lives as long as the application, and goes before it.
  auto* printer = new TQtPrinter();
  SetPrinter(printer);
  QObject::connect(qApp, &QObject::destroyed, [printer] {
    SetPrinter(nullptr);
    delete printer;
  });
  InstallPrintJobService();
}
