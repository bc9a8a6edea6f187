// Pictures the model draws and hands on: metafiles, bitmaps and JPEG pictures, as files or on the
// clipboard. The interface installs the service that renders them; without it only metafile
// files can be made (their text measured by a recording canvas).
#pragma once

#include <functional>
#include <string>

#include "platform/Canvas.h"
#include "platform/Metafile.h"

// Draws a picture into the canvas's rectangle (0, 0, width, height).
using TDrawPicture = std::function<void(TCanvas& canvas)>;

class TPictureService {
public:
  virtual ~TPictureService() = default;
  // The drawing as a metafile of that size, enhanced for a name ending in ".emf" (any case) and
  // Windows otherwise, with the program as its creator and the description. A name beginning
  // with "clipboard." (any case) puts it on the clipboard together with an image of it; any other
  // name is written atomically. A picture written beside a project passes the project file as
  // permissionsOf and gets no wider permissions than it. Raises Exception on a drawing or file
  // error.
  virtual void SaveMetafile(const std::string& fileName, const TMetafileSize& size,
                            const std::string& description, const TDrawPicture& draw,
                            const std::string& permissionsOf = {});
  // The drawing on a white bitmap of width x height pixels, saved as a Windows bitmap, or as a
  // JPEG picture of that quality (1 to 100) when jpegQuality is above 0; "clipboard." names go
  // to the clipboard. permissionsOf as for SaveMetafile. Raises Exception.
  virtual void SaveRaster(const std::string& fileName, int width, int height, int jpegQuality,
                          const TDrawPicture& draw, const std::string& permissionsOf = {});
};

TPictureService& PictureService();
void SetPictureService(TPictureService* service);  // not owned; null puts the default back

// True for a name beginning with "clipboard." in any case.
bool IsClipboardName(const std::string& fileName);
