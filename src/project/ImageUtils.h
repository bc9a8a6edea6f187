// Pictures shown by diagram nodes and the project background: one interface for an ordinary
// picture file and an embedded document, loaded once and drawn stretched into any rectangle. The
// user interface installs the loader; without one, pictures cannot be loaded.
#pragma once

#include <memory>
#include <string>

struct TRect;
class TCanvas;

class TAnyImage {
public:
  virtual ~TAnyImage() = default;
  // The picture stretched into the pixel rectangle; keeping its proportions is the caller's task.
  virtual void Draw(TCanvas& /*canvas*/, const TRect& /*rect*/) {}
  double AspectRatio = 0;  // height / width; 0 without a usable width
};

// Loads pictures: the user interface's implementation reads picture files and, where the platform
// offers them, embedded documents.
class TImageLoader {
public:
  virtual ~TImageLoader() = default;
  // Raises Exception when the file is missing, unreadable or not a picture; for an embedded
  // document that cannot be shown, "Could not get OLE IViewObject2 interface" or "Could not get
  // OLE aspect ratio".
  virtual std::unique_ptr<TAnyImage> Load(const std::string& fileName, bool ole);
};

// The picture of the file: an embedded document when ole is set, else a picture file. Raises on a
// missing or unreadable file.
std::unique_ptr<TAnyImage> CreateImage(const std::string& fileName, bool ole);

TImageLoader& ImageLoader();
void SetImageLoader(TImageLoader* loader);  // not owned; null puts the default back
