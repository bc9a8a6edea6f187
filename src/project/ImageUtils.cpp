// The installed picture loader, with a default that can load nothing: it says why.
#include "project/ImageUtils.h"

#include "platform/Exception.h"
#include "project/Futils.h"

namespace {

TImageLoader DefaultLoader;
TImageLoader* InstalledLoader = &DefaultLoader;

}  // namespace

std::unique_ptr<TAnyImage> TImageLoader::Load(const std::string& fileName, bool ole) {
  if (!FileExists(fileName)) throw Exception("Cannot open picture file " + fileName);
  if (ole) throw Exception("Could not get OLE IViewObject2 interface");
  throw Exception("Cannot load picture " + fileName);
}

std::unique_ptr<TAnyImage> CreateImage(const std::string& fileName, bool ole) {
  return InstalledLoader->Load(fileName, ole);
}

TImageLoader& ImageLoader() { return *InstalledLoader; }

void SetImageLoader(TImageLoader* loader) {
  InstalledLoader = loader != nullptr ? loader : &DefaultLoader;
}
