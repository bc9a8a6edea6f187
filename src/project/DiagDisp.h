// The view of one project's routing diagram: which canvas it draws on and how world points map
// to pixels (world y grows upwards, pixel y downwards).
#pragma once

#include <unordered_map>

#include "platform/Canvas.h"
#include "project/DPoint.h"

class TNode;

// The window area a diagram is drawn into, as far as the model needs it.
class TPaintBox {
public:
  virtual ~TPaintBox() = default;
  virtual void Invalidate() = 0;  // repaint soon
  // The drawing area in the box's own pixels; empty while it has no size.
  virtual TRect ClientRect() const { return {}; }
};

class TDiagDisp {
public:
  // The view of a paint box's canvas; printing and image export pass no paint box and draw into
  // PageRect. A canvas given is prepared as SetCanvas does.
  explicit TDiagDisp(TCanvas* canvas, TPaintBox* paintBox = nullptr);

  // Draws on that canvas from now on (none: nothing is drawn): black pen, clear brush, the plain
  // black "Arial" font.
  void SetCanvas(TCanvas* canvas);

  // Pixel of a world point: x = round((x - xmin) * scale) + left, y = top - round((y - ymax) * scale).
  // Each rounded term is held within +-1e9 pixels, so points far off a zoomed-in view stay
  // representable.
  TPoint WorldToScreen(const TDPoint& world) const;
  // World point of a pixel: x = (px - left) / scale + xmin, y = (top - py) / scale + ymax.
  TDPoint ScreenToWorld(const TPoint& pixel) const;

  // The pixels drawn into: the paint box's client area, else the page rectangle.
  TRect GetClientRect() const;
  int ClientWidth() const { return GetClientRect().Width(); }
  int ClientHeight() const { return GetClientRect().Height(); }

  // Visible := the client size divided by Scale, centred on Centre (and the transform's origin
  // the client area's top-left corner). Every view command ends here.
  void SetVisibleAroundCentre();
  // Shows the whole rectangle as large as the client area allows: Scale := the smaller of
  // ClientHeight / height and ClientWidth / width, centred on it. A side of no extent does not
  // limit the scale; a rectangle of no extent at all, or an empty client area, keeps it.
  void FitWorldRect(const TDRect& rect);

  // Repaints the paint box when there is one.
  void Invalidate() const {
    if (PaintBox) PaintBox->Invalidate();
  }

  TCanvas* Canvas = nullptr;      // not owned
  TPaintBox* PaintBox = nullptr;  // not owned; none when printing or exporting
  TRect PageRect;                 // the pixels of a page or picture, when there is no paint box
  double Scale = 1;               // pixels per world unit
  TDPoint Centre{5, 5};           // world point at the middle of the client area
  TDRect Visible{0, 0, 10, 10};   // visible world rectangle, x1 < x2 and y1 < y2
  int ClientLeft = 0;             // pixel of the drawing area's left edge
  int ClientTop = 0;              // pixel of the drawing area's top edge
  bool Interactive = false;       // the diagram of a project open in the main window
  bool StatusView = false;        // calculation status shown on the diagram
  // How wide each node's name may stand (world units) where another node's name stands level
  // with it, for the length of a paint of the diagram; a node not in it has room enough.
  const std::unordered_map<const TNode*, double>* LabelRooms = nullptr;
};
