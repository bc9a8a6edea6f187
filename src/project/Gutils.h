// Small drawing helpers shared by node drawings, report graphs, pages and sketches: pixel
// rectangles and points, a world-to-device canvas with one uniform scale, dashed lines, anchored
// and fitted text, colour and font-size steps. They draw only through TCanvas.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Canvas.h"
#include "project/DPoint.h"

// ---- Pixel rectangles and points ----

// The rectangle grown by n pixels on every side; a negative n shrinks it.
TRect InflateRectBy(const TRect& rect, int n);

// Left <= X < Right and Top <= Y < Bottom: the right and bottom edges lie outside.
bool RectContainsDPoint(const TRect& rect, const TDPoint& point);
// The two share a pixel: edges that only touch do not.
bool RectsOverlap(const TRect& a, const TRect& b);

// (Right - Left, Bottom - Top).
TPoint RectSize(const TRect& rect);
TPoint RectTopRight(const TRect& rect);
TPoint RectBottomLeft(const TRect& rect);
TPoint RectBottomRight(const TRect& rect);
inline TPoint CopyPoint(const TPoint& point) { return point; }

struct TRectPair {
  TRect A;
  TRect B;
};
inline TRectPair MakeRectPair(const TRect& a, const TRect& b) { return {a, b}; }

// Pixels per world unit that fit the world rectangle into a size in pixels: the smaller of
// size.X / (X2 - X1) and size.Y / (Y2 - Y1). A world side of no extent does not limit the scale;
// with neither side of any extent the scale is 1.
double FitScale(TPoint size, const TDRect& world);

// The largest part of rect whose height is percent % of its width: the full height and a width
// of height x 100 / percent centred across when that is narrower than rect; else the full width
// and a height of width x percent / 100, at the top or, with centred, in the middle. Both by an
// integer multiply-divide that rounds. rect itself when either wanted size is not positive.
TRect FitAspectRect(const TRect& rect, int percent, bool centred);

// ---- Colours and fonts ----

// The colour with n added to each of red, green and blue, each kept within 0..255; system
// colours are resolved first.
TColor ShiftColour(TColor colour, int n);

// Black or white, whichever reads better on the fill (the larger contrast of relative luminance):
// black on light fills, white on dark ones.
TColor LegibleTextColour(TColor fill);

// A font size moved n points away from zero with its sign kept: size + n for a positive size
// (or 0), size - n for a negative one (a negative size is a cell height).
int StepFontSize(int size, int n);

// ---- Text and lines ----

// Dashes of the given length (at least 1, at most the line's length) with gaps as long, from p1
// towards p2, drawn with the canvas pen: (length / dash) / 2 dashes in all. Nothing for a line
// shorter than half a pixel.
void DrawDashedLine(TPoint p1, TPoint p2, int dash, TCanvas& canvas);

// A level of a profile and its label: the level's pixel row, the text and the level itself, which
// orders the labels of levels a pixel apart on one row (the higher above).
struct TLevelLabel {
  int Y;
  std::string Text;
  double Level = 0;
};

// A line drawn on a profile, from A to B with its pen's width, that labels keep clear of.
struct TDrawnLine {
  TPoint A, B;
  int Width = 1;
};

// Where a chart's labels may stand inside the bounds of its frame: LabelGap pixels in from each
// edge, so that no text touches the frame's line. A chart reserves the gap where its labels go.
int LabelGap(int penWidth);
TRect LabelRoom(const TRect& bounds, int penWidth);

// A profile's level labels beside a short tick at x at each level's row: written to the right of
// the tick (rightwards) or to its left, in the canvas font with a clear brush. Each stands as
// near its row as it can, centred on it where it may, inside the bounds clear of their edges
// (LabelRoom), clear of the drawn lines given and of the boxes already taken (a title), within
// six text heights of its row; the labels read down in the order of their rows (a label never
// stands above one of a higher level, nor on another), labels of one row by their levels, then
// in the order given. A
// label that leaves the ones before it no such places is left out, so the first labels given are
// the ones kept; the ones before it may move for it. On an axis, where no line runs beside them,
// each label is centred on its tick or left out. Returns where each label stands, in the order
// given (none for one left out), for texts that go level with them.
std::vector<std::optional<TRect>> DrawLevelLabels(TCanvas& canvas, const TRect& bounds, int x, bool rightwards,
                                                  const std::vector<TLevelLabel>& labels,
                                                  const std::vector<TDrawnLine>& lines, int penWidth,
                                                  bool onAxis = false, const std::vector<TRect>& taken = {});

// Whether any of the lines passes through the box (each pen's width counted in).
bool CrossesAnyLine(const std::vector<TDrawnLine>& lines, const TRect& box);

// A mark on a profile's distance axis: its pixel column and its text.
struct TAxisMark {
  int X;
  std::string Text;
};

// The distance along a profile's bottom axis at row axisY: at each mark a tick down from the axis
// and its text centred under the tick's end, clear of it, moved inside the bounds clear of their
// edges (LabelRoom) where it would pass them, in the canvas font with a clear brush. The marks
// are drawn in the order given: one whose text would stand on one drawn before it is left out
// with its tick, so the first ones given are the ones kept.
void DrawDistanceMarks(TCanvas& canvas, const TRect& bounds, int axisY, const std::vector<TAxisMark>& marks,
                       int penWidth);
// The pixels below a distance axis that its marks take: the tick, a gap, a line of text and the
// gap that keeps it off the frame (LabelGap).
int DistanceMarksHeight(TCanvas& canvas, int penWidth);

// Draws the text with the canvas font and brush so that (x, y) is, by anchor 0..8, its
// left/centre/right edge (anchor / 3 = 0, 1, 2) and its top/middle/bottom (anchor % 3 = 0, 1, 2).
// A text that would pass the right or bottom edge of bounds is moved back to end at it; it then
// starts no further left or up than the bounds' left and top edges. A text wider than the bounds
// is drawn in a font made smaller until it fits (FitFontToWidth); the canvas font is the same
// afterwards.
void DrawAnchoredText(TCanvas& canvas, int x, int y, const TRect& bounds, int anchor,
                      const std::string& text);
// The box DrawAnchoredText draws the text in, in the canvas font as it stands.
TRect AnchoredTextBox(TCanvas& canvas, int x, int y, const TRect& bounds, int anchor, const std::string& text);

// A chart's title in bold, written over the chart as DrawAnchoredText writes it: where it stands
// is known before the chart is drawn, so that the chart's labels keep clear of it.
class TChartTitle {
public:
  TChartTitle(TCanvas& canvas, TPoint at, const TRect& bounds, int anchor, std::string text);
  // Writes it, in the canvas font made bold (as it is left) with a clear brush.
  void Draw(TCanvas& canvas) const;

  const TRect Box;

private:
  static TRect BoldBox(TCanvas& canvas, TPoint at, const TRect& bounds, int anchor, const std::string& text);
  TPoint At;
  TRect Bounds;
  int Anchor;
  std::string Text;
};

// Draws the text centred on x with its top at y and moves y down by the font's height. A text
// wider than maxWidth (when above 0) is drawn with the font height scaled by maxWidth / width, so
// that it fits; the canvas font is the same afterwards.
void DrawCentredFittedText(TCanvas& canvas, int x, int& y, int maxWidth, const std::string& text);

// Makes the canvas font smaller, when the text is wider than maxWidth, until the text fits (at
// one pixel high it stops); the caller keeps the font to restore. Nothing for maxWidth <= 0.
void FitFontToWidth(TCanvas& canvas, const std::string& text, int maxWidth);

// The text in lines no wider than width in the canvas font, as a paragraph is set: each line the
// longest leading part that fits and ends after a blank, or where no such part fits (a word wider
// than the width), the longest that fits character by character; without breakWords that word
// makes a line of its own, wider than the width. A line keeps the blank it was broken after.
// Where not one character fits, no further line is made.
std::vector<std::string> BreakTextToWidth(TCanvas& canvas, const std::string& text, int width,
                                          bool breakWords = true);

// ---- World drawing ----

// Two world points, the ends of a line.
struct TDSegment {
  TDPoint P1;
  TDPoint P2;
};

// Draws world coordinates (y up) on a device canvas (y down) with one scale in both directions.
class TUserCanvas {
public:
  // The drawing area is rect with its right and bottom edges moved one pixel in, but never left
  // of its left or above its top edge. The canvas is not owned.
  TUserCanvas(TCanvas& canvas, const TRect& rect);

  // Fits the world rectangle (X1 < X2, Y1 < Y2) into the drawing area with the largest scale
  // that shows all of it, its top edge on the area's top; across it starts at the area's left
  // edge or, with centred, lies in the middle.
  void SetWorld(const TDRect& world, bool centred);

  TPoint ToDevice(double x, double y) const;
  TPoint PointToDevice(const TDPoint& point) const { return ToDevice(point.X, point.Y); }
  // Left and bottom from (X1, Y1), right and top from (X2, Y2).
  TRect WorldRectToDevice(const TDRect& world) const;

  void DeviceLine(TPoint p1, TPoint p2);
  void Line(const TDPoint& p1, const TDPoint& p2);
  void Segment(const TDSegment& segment) { Line(segment.P1, segment.P2); }
  // Outlined with the canvas pen and filled with its brush.
  void DeviceRectangle(const TRect& rect);
  void Rectangle(const TDRect& world);

  TCanvas& Canvas;
  TRect DeviceRect;
  TDPoint Origin;    // the world point shown at (OffsetX, OffsetY)
  int OffsetX = 0;
  int OffsetY = 0;
  double Scale = 1;  // pixels per world unit
};
