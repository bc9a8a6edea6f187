// The view of one project's routing diagram: which canvas it draws on and how world points map
// to pixels (world y grows upwards, pixel y downwards).
#pragma once

#include "project/DPoint.h"

class TCanvas;
struct TPoint;  // platform/Canvas.h; callers of the transforms include it

// The window area a diagram is drawn into, as far as the model needs it.
class TPaintBox {
public:
  virtual ~TPaintBox() = default;
  virtual void Invalidate() = 0;  // repaint soon
};

class TDiagDisp {
public:
  // The view of a paint box's canvas; printing and image export pass no paint box.
  explicit TDiagDisp(TCanvas* canvas, TPaintBox* paintBox = nullptr)
      : Canvas(canvas), PaintBox(paintBox) {}

  // Pixel of a world point: x = round((x - xmin) * scale) + left, y = top - round((y - ymax) * scale).
  // Each rounded term is held within +-1e9 pixels, so points far off a zoomed-in view stay
  // representable.
  TPoint WorldToScreen(const TDPoint& world) const;
  // World point of a pixel: x = (px - left) / scale + xmin, y = (top - py) / scale + ymax.
  TDPoint ScreenToWorld(const TPoint& pixel) const;

  // Repaints the paint box when there is one.
  void Invalidate() const {
    if (PaintBox) PaintBox->Invalidate();
  }

  TCanvas* Canvas = nullptr;      // not owned
  TPaintBox* PaintBox = nullptr;  // not owned; none when printing or exporting
  double Scale = 1;               // pixels per world unit
  TDRect Visible{0, 0, 10, 10};   // visible world rectangle, x1 < x2 and y1 < y2
  int ClientLeft = 0;             // pixel of the drawing area's left edge
  int ClientTop = 0;              // pixel of the drawing area's top edge
  bool Interactive = false;       // the diagram of a project open in the main window
  bool StatusView = false;        // calculation status shown on the diagram
};
