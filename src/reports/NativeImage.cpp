// Pictures through Qt's image readers.
#include "reports/NativeImage.h"

#include <QImage>
#include <QImageReader>

#include <cstring>

#include "platform/Exception.h"
#include "platform/Services.h"
#include "platform/qt/QtServices.h"
#include "project/Futils.h"

// Reads a picture file through Qt into pixels held in memory, which can then be stretched into any
// rectangle, and registers the loader through which the rest of the program gets such pictures.
// The constructor does all the file work and raises on failure, so drawing needs no file.
TNativeImage::TNativeImage(const std::string& fileName) {
  if (!FileExists(fileName)) throw Exception("Cannot open picture file " + fileName);
  QImageReader reader(QString::fromStdString(fileName));
  const QSize size = reader.size();
  // A corrupt header must not make the reader allocate more than any picture needs.
  if (size.isValid() && static_cast<std::int64_t>(size.width()) * size.height() > TImage::MaxPixels)
    throw Exception("Picture too large: " + fileName);
  QImage image = reader.read();
  if (image.isNull())
    throw Exception("Cannot load picture " + fileName + ": " + QtTextToModel(reader.errorString()));
  // The row copy below needs four bytes a pixel, whatever format the file had.
  image = image.convertToFormat(QImage::Format_ARGB32);
  Picture = TImage(image.width(), image.height());
  for (int y = 0; y < image.height(); ++y)
    std::memcpy(Picture.Pixels().data() + static_cast<std::size_t>(y) * image.width(),
                image.constScanLine(y), static_cast<std::size_t>(image.width()) * 4);
  AspectRatio = Picture.AspectRatio();
}

void TNativeImage::Draw(TCanvas& canvas, const TRect& rect) { canvas.StretchDraw(rect, Picture); }

std::unique_ptr<TAnyImage> TQtImageLoader::Load(const std::string& fileName, bool ole) {
  TBusyCursorScope busy;
  if (ole) throw Exception("Could not get OLE IViewObject2 interface");
  return std::make_unique<TNativeImage>(fileName);
}

void InstallPictureLoader() {
  // SetImageLoader gets just a pointer, so the loader is static and outlives this call.
  static TQtImageLoader loader;
  SetImageLoader(&loader);
}
