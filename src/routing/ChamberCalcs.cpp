// Stage geometry of the storage shapes and the sharing of a host's volume with the elements
// embedded in it. Prismatoid volumes by the prismoidal formula (A0 + 4 Am + A1) h / 6.
#include "routing/ChamberCalcs.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;

// Flags every routine sets first, from the depth and the shape's height.
TStorageData StartRecord(double depth, double height) {
  TStorageData r;
  r.AboveTop = depth > height;
  r.BelowBottom = depth <= 0;
  return r;
}

// True at or below the bottom, where the record is complete: empty below, every area the bottom
// area at it.
bool AtOrBelowBottom(TStorageData& r, double depth, double bottomArea) {
  if (depth == 0) {
    r.SurfaceArea = bottomArea;
    r.WettedArea = bottomArea;
    r.HorizontalArea = bottomArea;
  }
  return depth <= 0;
}

// Adds a section's widths, perimeter and area times a length along the conduit.
void AddSectionLength(TStorageData& r, const TSectionData& s, double length) {
  r.SurfaceArea += length * s.TopWidth;
  r.HorizontalArea += length * s.MaxWidth;
  r.WettedArea += length * s.WetPerim;
  r.OuterVolume += length * s.Area;
}

// The part of a sloped conduit between the end of its full length and the point where the
// water surface meets the invert.
void AddPartlyFilledLength(TStorageData& r, TShapeCache& cache, const TPipeShape& shape, int slices,
                           double slope, double length, double depth, double fullLength,
                           double partLength) {
  if (shape.Shape == TPipeShapeType::Box && shape.Fill == 0) {
    // A box section is linear in depth, so the wedge of water has a closed form.
    const double upperDepth = depth - slope * fullLength;
    const double lowerDepth = upperDepth - slope * partLength;
    r.SurfaceArea += partLength * shape.Width;
    r.HorizontalArea += partLength * shape.Width;
    r.WettedArea += partLength * (upperDepth + lowerDepth + shape.Width);
    r.OuterVolume += partLength * (upperDepth + lowerDepth) / 2 * shape.Width;
    return;
  }
  // Slices in proportion to the wet share of the length, never fewer than a tenth of the
  // element's steps; nearbyint rounds halves to even.
  const int count = std::max({static_cast<int>(std::nearbyint(partLength * slices / length)),
                              slices / 10, 1});
  const double sliceLength = partLength / count;
  for (int i = 0; i < count; ++i) {
    const double sliceDepth = depth - slope * (fullLength + (i + 0.5) * sliceLength);
    AddSectionLength(r, ShapeSectionProps(shape, cache, sliceDepth), sliceLength);
  }
}

}  // namespace

TStorageData PrismatoidStage(double z, double length, double width, double height, double depth) {
  TStorageData r = StartRecord(depth, height);
  const double bottomArea = length * width;
  if (AtOrBelowBottom(r, depth, bottomArea)) return r;
  const double h = std::min(height, depth);
  const double grow = 2 * h * z;
  const double topWidth = width + grow;
  const double topLength = length + grow;
  r.SurfaceArea = topWidth * topLength;
  r.HorizontalArea = std::max(bottomArea, r.SurfaceArea);
  r.WettedArea =
      (topLength + length + width + topWidth) * h * std::sqrt(z * z + 1) + bottomArea;
  const double middleArea = ((width + topWidth) / 2) * ((length + topLength) / 2);
  r.OuterVolume = (bottomArea + 4 * middleArea + r.SurfaceArea) * h / 6;
  return r;
}

TStorageData ConeStage(double z, double diameter, double height, double depth) {
  TStorageData r = StartRecord(depth, height);
  const double bottomRadius = diameter / 2;
  const double bottomArea = Pi * bottomRadius * bottomRadius;
  if (AtOrBelowBottom(r, depth, bottomArea)) return r;
  const double h = std::min(height, depth);
  const double radius = bottomRadius + h * z;
  r.SurfaceArea = Pi * radius * radius;
  r.HorizontalArea = std::max(bottomArea, r.SurfaceArea);
  r.WettedArea = ConeWettedArea(r.SurfaceArea, bottomArea, h) + bottomArea;
  r.OuterVolume = ConeVolume(r.SurfaceArea, bottomArea, h);
  return r;
}

TStorageData PipeStage(TShapeCache& cache, const TPipeShape& shape, int wettedEnds, int slices,
                       double slope, double length, double depth) {
  const double rise = std::max(shape.Height, shape.Diam);
  TStorageData r = StartRecord(depth, length * slope + rise);
  if (depth <= 0 || rise <= 0 || length <= 0) return r;
  if (!r.AboveTop && slope > 0) {
    // From the low end: a length running full, then a wedge thinning out to the invert.
    const double fullLength = std::max(0.0, (depth - rise) / slope);
    AddSectionLength(r, ShapeSectionProps(shape, cache, rise), fullLength);
    const double partLength = std::min(length, depth / slope) - fullLength;
    if (partLength > 0)
      AddPartlyFilledLength(r, cache, shape, slices, slope, length, depth, fullLength, partLength);
    if (wettedEnds > 0) r.WettedArea += ShapeSectionProps(shape, cache, depth).Area;
    if (wettedEnds > 1) r.WettedArea += ShapeSectionProps(shape, cache, depth - length * slope).Area;
    return r;
  }
  const TSectionData section = ShapeSectionProps(shape, cache, r.AboveTop ? rise : depth);
  AddSectionLength(r, section, length);
  r.WettedArea += wettedEnds * section.Area;
  return r;
}

TStorageData ArchStage(int wettedEnds, double length, double height, double width, double depth) {
  TStorageData r = StartRecord(depth, height);
  const double footprint = width * length;
  if (AtOrBelowBottom(r, depth, footprint)) return r;
  // The arch is a parabolic channel section upside down: the dry crown is the channel's
  // bottom part, up to the height left above the water.
  const TSectionData full = ParabolicSectionProps(width, height, height);
  r.HorizontalArea = footprint;
  if (depth >= height) {
    r.OuterVolume = length * full.Area;
    r.WettedArea = footprint + length * full.WetPerim + wettedEnds * full.Area;
    return r;
  }
  const TSectionData crown = ParabolicSectionProps(width, height, height - depth);
  const double wetArea = full.Area - crown.Area;
  r.OuterVolume = length * wetArea;
  r.WettedArea = footprint + length * (full.WetPerim - crown.WetPerim) + wettedEnds * wetArea;
  r.SurfaceArea = length * crown.TopWidth;
  return r;
}

void TEmbeddedStage::AddEmbedded(const TStorageData& inner) {
  EmbeddedOuterVolume += inner.OuterVolume;
  EmbeddedWallVolume += inner.WallVolume;
  EmbeddedStorage += inner.Storage;
}

void TEmbeddedStage::Combine() {
  Exceeded = Own.OuterVolume + 1e-6 < EmbeddedOuterVolume;
  if (EmbeddedOuterVolume == 0 || Own.OuterVolume == 0) {
    NetOuterVolume = Own.OuterVolume;
    NetWallVolume = Own.WallVolume;
    NetStorage = Own.Storage;
    return;
  }
  const double displaced = EmbeddedOuterVolume / Own.OuterVolume;
  double hostShare = 1 - displaced;
  if (hostShare < 0) {
    EmbeddedStorage /= displaced;
    hostShare = 0;
  }
  NetOuterVolume = Own.OuterVolume * hostShare;
  NetWallVolume = Own.WallVolume * hostShare;
  NetStorage = Own.Storage * hostShare;
  Own.Storage = NetStorage + EmbeddedStorage;
}

TPipeShape ExpandShape(const TPipeShape& shape, double wallThick) {
  TPipeShape outer = shape;
  for (double* span : {&outer.Diam, &outer.Width, &outer.Height})
    if (*span > 0) *span += 2 * wallThick;
  for (double* radius : {&outer.Rtop, &outer.Rbot, &outer.Rcor})
    if (*radius > 0) *radius += wallThick;
  return outer;
}
