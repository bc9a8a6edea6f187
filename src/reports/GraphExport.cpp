// Graph pictures in the four export formats.
#include "reports/GraphExport.h"

#include "platform/Exception.h"
#include "project/Futils.h"
#include "project/Settings.h"
#include "reports/ExportDialog.h"
#include "reports/JpegFile.h"
#include "reports/PictureExport.h"

namespace {

constexpr int JpegQuality = 90;

}  // namespace

void ExportGraphToFile(TGraphDrawing* chart, const std::string& folder,
                       const std::string& defaultName) {
  if (!chart) return;
  const std::string filter = ExportFilter({{"Enhanced Metafile", ".emf"},
                                            {"Windows Metafile", ".wmf"},
                                            {"Bitmap", ".bmp"},
                                            {"Jpeg File", ".jpg"}});
  const std::optional<TExportTarget> target = ChooseExportFile(
      "Export Graph to File", 5603, filter, Settings().GraphFormat, folder, defaultName);
  if (target) WriteChosenExport([&] { SaveGraphAs(*chart, target->FileName, target->Extension); });
}

void SaveGraphAs(TGraphDrawing& chart, const std::string& fileName, const std::string& extension) {
  const TPoint size = chart.GraphSize();
  const TDrawPicture draw = [&](TCanvas& canvas) {
    chart.DrawGraph(canvas, {0, 0, size.X, size.Y});
  };
  if (extension == ".emf" || extension == ".wmf") {
    ExportPictureAsMetafile(fileName, MetafileSizeFromPixels(size.X, size.Y), "Graph", draw);
  } else if (extension == ".bmp") {
    SaveBitmapFile(RenderPicture(size.X, size.Y, draw), fileName);
  } else if (extension == ".jpg") {
    // Compressed from memory: no bitmap is ever left under the JPEG's name.
    WriteFileAtomic(fileName, EncodeJpeg(RenderPicture(size.X, size.Y, draw), JpegQuality));
  } else {
    throw Exception("Invalid file type: " + extension);
  }
}
