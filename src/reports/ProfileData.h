// The drawing area of a report's profile page on the printer, a picture or the profile box on
// screen: its canvas, rectangle and pen width, for the node to draw its profile into.
#pragma once

#include "platform/Canvas.h"
#include "project/Node.h"
#include "reports/OutSum.h"

class TProfileData {
public:
  // Raises "Invalid summary destination!" for a box without a canvas. Printing heads the drawing
  // with the node's name, places both below the current line (on a new page when they do not fit
  // there) and moves the line below them.
  TProfileData(TReportPageHost& window, const TReportDestination& destination);

  TReportPageHost& Window;
  bool Printing = false;
  bool Screen = false;  // not printing: the screen or a picture
  TReportPaintBox* PaintBox = nullptr;
  TCanvas* Canvas = nullptr;
  int PenWidth = 1;
  TRect Rect;
  // The node's DrawProfile flags here: framed everywhere; untitled under a printed heading.
  int Flags = pfFramed;
};
