// Stage geometry of the storage shapes: what a prismatoid, a vertical cone, a horizontal or
// sloped conduit and a parabolic arch hold at a depth above their bottom, and how the elements
// embedded in a host share its volume. Prismatoid volumes by the prismoidal formula.
#pragma once

#include "routing/Hutils.h"
#include "routing/PipeUtils.h"

// What one storage element holds at one elevation. The empty record (the default) has every
// value 0, BelowBottom set and AboveTop clear. Volumes and areas in calculation units.
struct TStorageData {
  double WallVolume = 0;      // walls below the level: outer shape less inner shape
  double OuterVolume = 0;     // raw: the inner volume below the level; scaled: inner + wall
  double Storage = 0;         // water stored: inner volume x multiplier x voids
  double SurfaceArea = 0;     // water surface
  double WettedArea = 0;      // wetted bottom and sides below the level
  double HorizontalArea = 0;  // largest horizontal section at or below the level
  bool BelowBottom = true;    // the level is at or below the bottom
  bool AboveTop = false;      // the level is above the top
};

// Each routine gives the raw record (inner volume in OuterVolume, nothing scaled) at a depth
// above the element's bottom: AboveTop when the depth exceeds the shape's height, BelowBottom
// at a depth of 0 or less, no areas below the bottom. A depth above the height gives the
// values of the full height.

// Rectangular bottom length x width with sides sloping z horizontal per unit rise, height H.
TStorageData PrismatoidStage(double z, double length, double width, double height, double depth);
// Vertical cone (z > 0) or cylinder (z = 0) of bottom diameter D and height H.
TStorageData ConeStage(double z, double diameter, double height, double depth);
// A conduit of any shape lying on slope s (rise per length, s >= 0) over length L, the depth
// taken at its low end. Partly filled lengths are sliced (at least slices / 10 slices) except
// for a box, done in closed form. wettedEnds 1 or 2 adds the low (and high) end faces.
TStorageData PipeStage(TShapeCache& cache, const TPipeShape& shape, int wettedEnds, int slices,
                       double slope, double length, double depth);
// The conduit shape with walls of a thickness: spans and rises grow by twice the wall, radii by
// the wall (each only when positive); the fill stays.
TPipeShape ExpandShape(const TPipeShape& shape, double wallThick);
// Parabolic arch of base width W and height H over an open bottom W x L; wettedEnds end faces.
TStorageData ArchStage(int wettedEnds, double length, double height, double width, double depth);

// One host element with the elements embedded in it: an embedded element (a chamber in a stone
// bed) takes the host's storage away in proportion to the volume it displaces and adds its own.
struct TEmbeddedStage {
  TStorageData Own;  // the host; after Combine its Storage is the combined storage
  double NetOuterVolume = 0;  // the host's values left after the embedded elements' share
  double NetWallVolume = 0;
  double NetStorage = 0;
  double EmbeddedOuterVolume = 0;  // sums over the embedded elements
  double EmbeddedWallVolume = 0;
  double EmbeddedStorage = 0;
  bool Exceeded = false;  // the embedded elements displace more than the host holds

  explicit TEmbeddedStage(const TStorageData& host) : Own(host) {}
  void AddEmbedded(const TStorageData& inner);  // a scaled record of an embedded element
  // Shares the host among the embedded elements added so far; when they displace more than the
  // host holds, the host keeps nothing and their storage is scaled down to fit.
  void Combine();
};
