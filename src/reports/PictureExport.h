// Pictures of anything drawn on a canvas: as a metafile file or on the clipboard, as a bitmap or
// JPEG file, and as an image in memory.
#pragma once

#include <functional>
#include <string>

#include <QImage>

#include "platform/Canvas.h"
#include "platform/Metafile.h"
#include "project/PictureService.h"

// The drawing on a white image of that size, 96 dots to the inch.
QImage RenderPicture(int width, int height, const TDrawPicture& draw);

// Draws the picture on a metafile, enhanced for a name ending in ".emf" (any case) and Windows
// otherwise, with the program as its creator and the description. A name beginning with
// "clipboard." (any case) puts the metafile on the clipboard together with an image of it;
// any other name is written atomically, with no wider permissions than permissionsOf's file when
// one is named. Raises Exception on a drawing or file error, leaving an existing file as it was.
void ExportPictureAsMetafile(const std::string& fileName, const TMetafileSize& size,
                             const std::string& description, const TDrawPicture& draw,
                             const std::string& permissionsOf = {});

// The printable part of a letter page (8.5 by 11 inches less the page margins), the size of a
// page picture never shown on screen. Raises when the margins leave no room.
TMetafileSize PrintablePageMetafileSize();

// The image as a Windows bitmap file, written atomically (permissionsOf as above).
void SaveBitmapFile(const QImage& image, const std::string& fileName,
                    const std::string& permissionsOf = {});

// Serves the model's pictures (diagram exports) with the Qt drawing above; the main window
// installs it at start-up.
void InstallPictureService();
