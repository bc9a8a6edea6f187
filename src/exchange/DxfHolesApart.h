// The holes of a polygon that an overlay on the fixed grid cannot change: each lies apart from
// every other ring of both shapes, so that the overlay only keeps it (a hole of the result it lies
// in) or drops it. A piece of thousands of holes (the lawn about every roof of a site) is overlaid
// without them and they are put back where the overlay of the whole would have put them: the
// snap rounding's index of every point grows faster than the points, and the holes are most of
// them.
#pragma once

#ifndef GEOS_USE_ONLY_R_API
#define GEOS_USE_ONLY_R_API
#endif
#include <geos_c.h>

#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

class TDxfHolesApart {
public:
  // The holes of a (a polygon or several) apart from the other rings of a and b by more than the
  // margin (coordinates as GEOS holds them). keepInside: the result keeps the holes lying in b's
  // ground (an intersection), else those outside it (a difference).
  TDxfHolesApart(GEOSContextHandle_t handle, const GEOSGeometry* a, const GEOSGeometry* b, double margin,
                 bool keepInside);
  ~TDxfHolesApart();
  TDxfHolesApart(const TDxfHolesApart&) = delete;
  TDxfHolesApart& operator=(const TDxfHolesApart&) = delete;

  // Whether enough holes stand apart to overlay a without them.
  bool Any() const { return Rest != nullptr; }
  // a without the holes set apart, to be overlaid in its place.
  const GEOSGeometry* Without() const { return Rest; }
  // The overlay of the rest (its polygons) with the holes kept put back: each in the polygon whose
  // ground holds it, in the turn the overlay of the whole gives its holes (those it made itself
  // first, then the rest in the order of the rings they came from), each ring as that overlay
  // writes a hole it leaves alone. Null, the result left to the caller, where that turn cannot be
  // told (a hole of the result touching another of its rings); the caller then overlays the whole.
  GEOSGeometry* PutBack(const GEOSGeometry* result) const;

private:
  struct THole {
    std::size_t Rank;  // its ring's place among a's rings, shells counted
    std::vector<double> Points;  // x, y, the closing point left out
  };
  GEOSContextHandle_t Handle;
  GEOSGeometry* Rest = nullptr;
  std::vector<THole> Kept;
  struct TPointHash {
    std::size_t operator()(const std::pair<double, double>& p) const;
  };
  // Every point of the rings overlaid, with the least place of a ring through it (b's rings after
  // a's): which ring a hole of the result came from.
  std::unordered_map<std::pair<double, double>, std::size_t, TPointHash> Ranks;
};
