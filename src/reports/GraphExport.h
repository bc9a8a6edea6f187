// The graph export: anything that draws itself on a canvas (report charts, sketches) saved as an
// enhanced or Windows metafile, a bitmap or a JPEG picture through the "Export Graph to File"
// dialog.
#pragma once

#include <string>

#include "platform/Canvas.h"

// A picture that draws itself: charts and sketches.
class TGraphDrawing {
public:
  virtual ~TGraphDrawing() = default;
  // Its own size in pixels, as shown on screen.
  virtual TPoint GraphSize() const = 0;
  // Draws it to fill rect.
  virtual void DrawGraph(TCanvas& canvas, const TRect& rect) = 0;
};

// The export dialog, then the picture in the chosen format. Nothing without a chart. Raises on a
// drawing or file error.
void ExportGraphToFile(TGraphDrawing* chart, const std::string& folder,
                       const std::string& defaultName);
// The picture in the format of the extension (".emf", ".wmf", ".bmp" or ".jpg", JPEG at quality
// 90), written atomically; another extension raises "Invalid file type: " + extension.
void SaveGraphAs(TGraphDrawing& chart, const std::string& fileName, const std::string& extension);
