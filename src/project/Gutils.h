// Small drawing helpers shared by node drawings, report graphs and pages: pixel rectangles grown
// or shrunk, a dashed line, text anchored at a point and kept inside a rectangle, and the test of
// a world point against a pixel rectangle. They draw only through TCanvas.
#pragma once

#include <string>

#include "platform/Canvas.h"
#include "project/DPoint.h"

// The rectangle grown by n pixels on every side; a negative n shrinks it.
TRect InflateRectBy(const TRect& rect, int n);

// Left <= X < Right and Top <= Y < Bottom: the right and bottom edges lie outside.
bool RectContainsDPoint(const TRect& rect, const TDPoint& point);

// Dashes of the given length (at least 1, at most the line's length) with gaps as long, from p1
// towards p2, drawn with the canvas pen: (length / dash) / 2 dashes in all. Nothing for a line
// shorter than half a pixel.
void DrawDashedLine(TPoint p1, TPoint p2, int dash, TCanvas& canvas);

// Draws the text with the canvas font and brush so that (x, y) is, by anchor 0..8, its
// left/centre/right edge (anchor / 3 = 0, 1, 2) and its top/middle/bottom (anchor % 3 = 0, 1, 2).
// A text that would pass the right or bottom edge of bounds is moved back to end at it; it then
// starts no further left or up than the bounds' left and top edges.
void DrawAnchoredText(TCanvas& canvas, int x, int y, const TRect& bounds, int anchor,
                      const std::string& text);
