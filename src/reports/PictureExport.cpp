// Metafile, bitmap and clipboard output of drawings.
#include "reports/PictureExport.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "platform/Exception.h"
#include "platform/qt/QtCanvas.h"
#include "project/Futils.h"
#include "project/Settings.h"
#include "reports/JpegFile.h"

namespace {

// Turns a caller's drawing routine into a metafile, bitmap, JPEG or clipboard image. The routine
// may run more than once for one export, since a clipboard metafile is drawn first as a metafile
// and then again as an image, so it has to give the same picture each time. Output is built
// completely in memory before the atomic file write, so a failure while drawing or encoding comes
// before the target file is touched. The service class at the end passes the model's requests to
// these same functions. The constant is 96 / 0.0254 = 3779.5, rounded up.
constexpr int DotsPerMetre96 = 3780;  // 96 dots to the inch

QImage BlankImage(int width, int height) {
  // Qt gives a null image for a zero or negative size, and a painter cannot work on one, so each
  // side is at least 1 pixel.
  QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
  image.setDotsPerMeterX(DotsPerMetre96);
  image.setDotsPerMeterY(DotsPerMetre96);
  image.fill(Qt::white);
  return image;
}

}  // namespace

QImage RenderPicture(int width, int height, const TDrawPicture& draw) {
  QImage image = BlankImage(width, height);
  QPainter painter(&image);
  {
    // The inner block ends the canvas while its painter is still active.
    TQtCanvas canvas(painter);
    draw(canvas);
  }
  // The painter must let go of the image before the image is handed out.
  painter.end();
  return image;
}

TMetafileSize PrintablePageMetafileSize() {
  const TProgramSettings& settings = Settings();
  // One inch is 2540 hundredths of a millimetre: margins of 0.5 inch on each side leave 7.5 by 10
  // inches, passed on as 19050 by 25400.
  const auto hundredthsMm = [](double inches) { return int(std::lround(inches * 2540)); };
  const TMetafileSize size =
      MetafileSizeFromHundredthsMm(hundredthsMm(8.5 - settings.MargL - settings.MargR),
                                   hundredthsMm(11 - settings.MargT - settings.MargB));
  if (size.Width <= 0 || size.Height <= 0)
    throw Exception("The page margins leave no room for a picture of the page");
  return size;
}

void ExportPictureAsMetafile(const std::string& fileName, const TMetafileSize& size,
                             const std::string& description, const TDrawPicture& draw,
                             const std::string& permissionsOf) {
  const TMetafileKind kind = MetafileKindOf(fileName);
  // Text is measured as the screen would show it.
  QImage measureImage = BlankImage(1, 1);
  QPainter measurePainter(&measureImage);
  std::string bytes;
  {
    TQtCanvas measure(measurePainter);
    TMetafileCanvas canvas(kind, size, measure, "Pluvexis", description);
    draw(canvas);
    // Finish comes after the drawing, and its bytes are kept outside the block because both
    // canvases end with it, before the measuring painter does.
    bytes = canvas.Finish();
  }
  measurePainter.end();

  if (!IsClipboardName(fileName)) {
    WriteFileAtomic(fileName, bytes, permissionsOf);
    return;
  }
  auto* data = new QMimeData;
  data->setData(kind == TMetafileKind::Enhanced ? "image/x-emf" : "image/x-wmf",
                QByteArray(bytes.data(), qsizetype(bytes.size())));
  data->setImageData(RenderPicture(size.Width, size.Height, draw));
  // The clipboard takes ownership of the data object, so it is not deleted here.
  QGuiApplication::clipboard()->setMimeData(data);
}

void SaveBitmapFile(const QImage& image, const std::string& fileName,
                    const std::string& permissionsOf) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // A failed encoding raises here, before the write replaces an existing file.
  if (!image.save(&buffer, "BMP")) throw Exception("Cannot make a bitmap of " + fileName);
  WriteFileAtomic(fileName, bytes.toStdString(), permissionsOf);
}

namespace {

// The model's pictures drawn through Qt: metafiles as every other picture export makes them, and
// bitmaps rendered here.
class TQtPictureService : public TPictureService {
public:
  void SaveMetafile(const std::string& fileName, const TMetafileSize& size,
                    const std::string& description, const TDrawPicture& draw,
                    const std::string& permissionsOf) override {
    ExportPictureAsMetafile(fileName, size, description, draw, permissionsOf);
  }
  void SaveRaster(const std::string& fileName, int width, int height, int jpegQuality,
                  const TDrawPicture& draw, const std::string& permissionsOf) override {
    const QImage image = RenderPicture(width, height, draw);
    if (IsClipboardName(fileName)) {
      auto* data = new QMimeData;
      // A quality above 0 asks for JPEG, and 0 or less for a plain bitmap; on the clipboard the
      // image itself is added in both cases.
      if (jpegQuality > 0) {
        const std::string bytes = EncodeJpeg(image, jpegQuality);
        data->setData("image/jpeg", QByteArray(bytes.data(), qsizetype(bytes.size())));
      }
      data->setImageData(image);
      QGuiApplication::clipboard()->setMimeData(data);
    } else if (jpegQuality > 0) {
      WriteFileAtomic(fileName, EncodeJpeg(image, jpegQuality), permissionsOf);
    } else {
      SaveBitmapFile(image, fileName, permissionsOf);
    }
  }
};

}  // namespace

void InstallPictureService() {
  // Being static, the service outlives this call, which hands out only its address; a second call
  // installs the same object.
  static TQtPictureService service;
  SetPictureService(&service);
}
