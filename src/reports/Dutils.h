// Small cross-section sketches of conduits and open channels with their water level, drawn on a
// TCanvas into a caller's rectangle: the reach summary, the conduit shape frame, the reach editor
// and the weir sketches share them.
#pragma once

#include "platform/Canvas.h"
#include "project/PXTypes.h"

struct TPipeShape;

// A section given point by point: station and elevation of each point, and optionally one label
// per segment (Manning's n): Labels[j] belongs to the segment from point j-1 to point j, and
// Labels[0] to none.
struct TSectionOutline {
  TDynamicRealArray Station;
  TDynamicRealArray Elevation;
  TDynamicRealArray Labels;
};

// Every routine draws scaled to fit the rectangle: water with the canvas's current brush, inside
// fill (sediment) in grey, the outline with the current pen. It then moves rect.Bottom up to the
// bottom of what it drew so that the caller can go on below. A water depth below 0 means full,
// above the section's height full too. A section with no height, width or depth draws nothing
// and leaves the rectangle as it was (a half-typed sketch in an editor).
// Lengths in any one unit: only their ratios matter. The channel routines return true when they
// enlarged the vertical scale and so drew the stretch mark (below), for the caller to explain.

// A closed conduit by its shape code; shape None (or an arch whose dimensions cannot form it)
// draws nothing.
void DrawCrossSection(TCanvas& canvas, TRect& rect, const TPipeShape& shape, double depth);
// A trapezoidal channel; side slopes as horizontal per vertical (0 and 0: a rectangle).
bool DrawTrapezoidSection(TCanvas& canvas, TRect& rect, double bottomWidth, double channelDepth,
                          double leftSlope, double rightSlope, double depth);
// A parabolic channel of the given top width and depth.
bool DrawRoundSection(TCanvas& canvas, TRect& rect, double topWidth, double channelDepth, double depth);
// A section point by point, depth above its lowest point; labels drawn at each segment's middle.
bool DrawCustomSection(TCanvas& canvas, TRect& rect, const TSectionOutline& outline, double depth);
bool DrawCustomSectionArrays(TCanvas& canvas, TRect& rect, const TDynamicRealArray& station,
                             const TDynamicRealArray& elevation, double depth);

// A stepped outline symmetric about station 0 whose width in each band of a stage table is the
// band's mean top width (area step / depth step); 4 points a band, labels emptied. Depths must
// rise strictly (validated stage tables).
void BuildSectionOutline(const TDynamicRealArray& depths, const TDynamicRealArray& areas,
                         TSectionOutline& outline);

// The mark drawn at a sketch's lower right when its vertical scale exceeds its horizontal one:
// the double dagger of the canvas's Windows-1252 text.
inline constexpr char StretchMark[] = "\x87";
// What the mark means, for the line under a sketch that carries it.
inline constexpr char StretchKey[] = "\x87 Vertical scale enlarged";
