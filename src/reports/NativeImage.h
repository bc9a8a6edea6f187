// Pictures through Qt's image readers (JPEG, BMP, PNG and the other formats Qt reads), as the
// program's picture loader. Embedded documents need a platform service this system lacks: they
// fail with the message an unusable document gives.
#pragma once

#include "platform/Canvas.h"
#include "project/ImageUtils.h"

// A picture file held in memory, drawn stretched into any rectangle.
class TNativeImage : public TAnyImage {
public:
  // Loads the file; raises Exception naming it when it is missing or no picture Qt can read.
  explicit TNativeImage(const std::string& fileName);
  void Draw(TCanvas& canvas, const TRect& rect) override;
  TImage Picture;
};

class TQtImageLoader : public TImageLoader {
public:
  // The busy cursor shows while the file loads and is put back also when loading fails.
  std::unique_ptr<TAnyImage> Load(const std::string& fileName, bool ole) override;
};

// Installs the Qt picture loader for the rest of the program's run.
void InstallPictureLoader();
