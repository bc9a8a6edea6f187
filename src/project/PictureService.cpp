// The installed picture service, with a default that writes metafile files only.
#include "project/PictureService.h"

#include "platform/Exception.h"
#include "platform/RecordingCanvas.h"
#include "project/Futils.h"
#include "project/Sutils.h"

namespace {

// Both objects have static storage, and InstalledService points to one from the start, so
// PictureService() can dereference it without a null test.
TPictureService DefaultService;
TPictureService* InstalledService = &DefaultService;

}  // namespace

void TPictureService::SaveMetafile(const std::string& fileName, const TMetafileSize& size,
                                   const std::string& description, const TDrawPicture& draw,
                                   const std::string& permissionsOf) {
  // The default service has no clipboard, so such a name is refused before anything is drawn.
  if (IsClipboardName(fileName)) throw Exception("No clipboard to put the picture on");
  TRecordingCanvas measure(1, 1, MetafilePixelsPerInch);
  TMetafileCanvas canvas(MetafileKindOf(fileName), size, measure, "Pluvexis", description);
  draw(canvas);
  // Reached only after the drawing and Finish have succeeded, so an exception from draw leaves a
  // file already there as it was.
  WriteFileAtomic(fileName, canvas.Finish(), permissionsOf);
}

void TPictureService::SaveRaster(const std::string& fileName, int /*width*/, int /*height*/,
                                 int /*jpegQuality*/, const TDrawPicture& /*draw*/,
                                 const std::string& /*permissionsOf*/) {
  throw Exception("Cannot make a bitmap picture of " + fileName);
}

TPictureService& PictureService() { return *InstalledService; }

void SetPictureService(TPictureService* service) {
  InstalledService = service != nullptr ? service : &DefaultService;
}

bool IsClipboardName(const std::string& fileName) {
  // substr may return fewer than ten characters, so a short name simply compares unequal:
  // "Clipboard.emf" gives true, plain "clipboard" without the dot gives false.
  return LowerCase(fileName.substr(0, 10)) == "clipboard.";
}
