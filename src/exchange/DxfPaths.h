// Outlines that one ring of one entity does not give: the boundary paths of a hatch, and lines and
// arcs drawn end to end into a closed chain.
#pragma once

#include <string>
#include <vector>

#include "exchange/DxfBlocks.h"

// The ground of a hatch in world coordinates: its boundary paths as rings (arcs, elliptic arcs and
// spline edges as chords within the reading's tolerance; an elliptic arc's start and end written as
// angles from its major axis, as drawing programs write them), in its own plane at its elevation
// point's height, carried by its plane and the reading's placement, taken by its style: odd
// parity (a path inside another is a hole, one inside that ground again), the outermost (paths
// within a hole are not ground), or the outer paths alone. False (why) when a path cannot be read,
// drawn or closed.
bool DxfHatchAreas(const TDxfRecord& hatch, const TDxfReading& reading, std::vector<TDxfArea>& areas,
                   std::string& why);

// The points of a line (its ends, each at its own height) or an arc (in its own plane at its
// centre's height, as chords within the chord tolerance, drawing units) from its start to its end,
// in world coordinates seen from above; false for an arc that cannot be drawn so.
bool DxfPiecePoints(const TDxfPlaced& piece, double chord, TDxfRing& points);

// Lines and arcs joined end to end where their ends meet within the chord tolerance.
struct TDxfChain {
  std::vector<TDxfPlaced> Members;  // in the chain's order, the first the earliest in the drawing
  TDxfRing Ring;                     // world coordinates, without the closing repeat
};
struct TDxfLoose {
  TDxfPlaced Entity;
  std::string Reason;
};
// The chains of the pieces (LINE and ARC entities) that close into a ring with no branch, in the
// drawing order of their first pieces; every other piece is loose, with why (its ends meet no
// closed chain, or the linework it belongs to branches, as lots drawn with shared lines do).
// Arcs are drawn within the chord tolerance and ends meet within it (drawing units).
void DxfChains(const std::vector<TDxfPlaced>& pieces, double chord, std::vector<TDxfChain>& chains,
               std::vector<TDxfLoose>& loose);
