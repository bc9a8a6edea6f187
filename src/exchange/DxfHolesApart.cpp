// Holes an overlay on the grid leaves as they are, set apart before it and put back after.
#include "exchange/DxfHolesApart.h"

#include <algorithm>
#include <functional>
#include <unordered_set>

#include "exchange/DxfGeometry.h"

namespace {

// Fewer holes apart than this are overlaid with the rest: finding them costs more than they do.
constexpr std::size_t FewHoles = 16;
// A hole of more points is not checked against itself (every point against every side), and is
// overlaid with the rest.
constexpr std::size_t LongRing = 256;

using TPoints = std::vector<double>;  // x, y, the closing point left out

TPoints RingPoints(GEOSContextHandle_t handle, const GEOSGeometry* ring) {
  const GEOSCoordSequence* sequence = GEOSGeom_getCoordSeq_r(handle, ring);
  unsigned size = 0;
  if (sequence == nullptr || GEOSCoordSeq_getSize_r(handle, sequence, &size) == 0 || size < 2) return {};
  TPoints points(2 * size);
  GEOSCoordSeq_copyToBuffer_r(handle, sequence, points.data(), 0, 0);
  points.resize(2 * (size - 1));
  return points;
}

TDxfBox PointsBox(const TPoints& points, double margin) {
  TDxfBox box{points[0], points[1], points[0], points[1]};
  for (std::size_t i = 2; i < points.size(); i += 2) {
    box.MinX = std::min(box.MinX, points[i]), box.MaxX = std::max(box.MaxX, points[i]);
    box.MinY = std::min(box.MinY, points[i + 1]), box.MaxY = std::max(box.MaxY, points[i + 1]);
  }
  return {box.MinX - margin, box.MinY - margin, box.MaxX + margin, box.MaxY + margin};
}

// Whether the point lies within the margin of the side from (ax, ay) to (bx, by).
bool NearSide(double x, double y, double ax, double ay, double bx, double by, double margin) {
  if (x < std::min(ax, bx) - margin || x > std::max(ax, bx) + margin || y < std::min(ay, by) - margin ||
      y > std::max(ay, by) + margin)
    return false;
  const double dx = bx - ax, dy = by - ay, length = dx * dx + dy * dy;
  double t = length > 0 ? ((x - ax) * dx + (y - ay) * dy) / length : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = ax + t * dx - x, ey = ay + t * dy - y;
  return ex * ex + ey * ey <= margin * margin;
}

// Whether the ring keeps every point farther than the margin from each of its sides that does
// not end at it: snapping to the grid then neither moves nor joins any of it.
bool ClearOfItself(const TPoints& points, double margin) {
  const std::size_t n = points.size() / 2;
  if (n < 3 || n > LongRing) return false;
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) {
      const std::size_t k = (j + 1) % n;
      if (j == i || k == i) continue;
      if (NearSide(points[2 * i], points[2 * i + 1], points[2 * j], points[2 * j + 1], points[2 * k], points[2 * k + 1],
                   margin))
        return false;
    }
  return true;
}

// The polygons of a polygonal geometry, in turn.
std::vector<const GEOSGeometry*> PolygonsOf(GEOSContextHandle_t handle, const GEOSGeometry* geometry) {
  std::vector<const GEOSGeometry*> polygons;
  const int type = GEOSGeomTypeId_r(handle, geometry);
  if (type == GEOS_POLYGON) {
    if (GEOSisEmpty_r(handle, geometry) == 0) polygons.push_back(geometry);
  } else if (type == GEOS_MULTIPOLYGON || type == GEOS_GEOMETRYCOLLECTION) {
    for (int i = 0; i < GEOSGetNumGeometries_r(handle, geometry); ++i) {
      const std::vector<const GEOSGeometry*> parts = PolygonsOf(handle, GEOSGetGeometryN_r(handle, geometry, i));
      polygons.insert(polygons.end(), parts.begin(), parts.end());
    }
  }
  return polygons;
}

// The rings of a polygon, its shell first.
std::vector<const GEOSGeometry*> RingsOf(GEOSContextHandle_t handle, const GEOSGeometry* polygon) {
  std::vector<const GEOSGeometry*> rings{GEOSGetExteriorRing_r(handle, polygon)};
  for (int h = 0; h < GEOSGetNumInteriorRings_r(handle, polygon); ++h)
    rings.push_back(GEOSGetInteriorRingN_r(handle, polygon, h));
  return rings;
}

// A hole the overlay left alone, as it writes one: counter-clockwise, from the point after the
// one it was drawn from (turned about, the same point stays first).
GEOSGeometry* HoleAsOverlaid(GEOSContextHandle_t handle, const TPoints& points) {
  const std::size_t n = points.size() / 2;
  double twiceArea = 0;
  for (std::size_t i = 0, j = n - 1; i < n; j = i++)
    twiceArea += points[2 * j] * points[2 * i + 1] - points[2 * i] * points[2 * j + 1];
  std::vector<std::size_t> turn(n);
  for (std::size_t i = 0; i < n; ++i) turn[i] = twiceArea > 0 ? i : (n - i) % n;
  std::vector<double> buffer;
  buffer.reserve(2 * n + 2);
  for (std::size_t k = 1; k <= n + 1; ++k) {
    const std::size_t i = turn[k % n];
    buffer.insert(buffer.end(), {points[2 * i], points[2 * i + 1]});
  }
  GEOSCoordSequence* sequence = GEOSCoordSeq_copyFromBuffer_r(handle, buffer.data(), static_cast<unsigned>(n + 1), 0, 0);
  return sequence ? GEOSGeom_createLinearRing_r(handle, sequence) : nullptr;
}

}  // namespace

std::size_t TDxfHolesApart::TPointHash::operator()(const std::pair<double, double>& p) const {
  return std::hash<double>()(p.first) * 31 ^ std::hash<double>()(p.second);
}

TDxfHolesApart::TDxfHolesApart(GEOSContextHandle_t handle, const GEOSGeometry* a, const GEOSGeometry* b, double margin,
                               bool keepInside)
    : Handle(handle) {
  const int typeA = GEOSGeomTypeId_r(handle, a);
  if (typeA != GEOS_POLYGON && typeA != GEOS_MULTIPOLYGON) return;
  const std::vector<const GEOSGeometry*> polygons = PolygonsOf(handle, a);
  std::size_t holeCount = 0;
  for (const GEOSGeometry* polygon : polygons)
    holeCount += static_cast<std::size_t>(GEOSGetNumInteriorRings_r(handle, polygon));
  if (holeCount < FewHoles) return;

  // Each hole by its box, and every side of the other rings (a's shells, all of b's) by its own:
  // a hole apart meets nothing but itself.
  struct THoleAt {
    std::size_t Polygon, Hole, Rank;
    TPoints Points;
  };
  std::vector<THoleAt> holes;
  TDxfBoxIndex near;
  std::size_t rank = 0;
  auto addSides = [&](const TPoints& points) {
    const std::size_t n = points.size() / 2;
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t k = (i + 1) % n;
      const TPoints side{points[2 * i], points[2 * i + 1], points[2 * k], points[2 * k + 1]};
      near.Add(PointsBox(side, margin));
    }
  };
  std::vector<TPoints> others;  // the shells and b's rings, read once
  for (std::size_t p = 0; p < polygons.size(); ++p) {
    const std::vector<const GEOSGeometry*> rings = RingsOf(handle, polygons[p]);
    ++rank;  // the shell
    for (std::size_t h = 1; h < rings.size(); ++h) holes.push_back({p, h - 1, rank++, RingPoints(handle, rings[h])});
  }
  for (const THoleAt& hole : holes) near.Add(hole.Points.empty() ? TDxfBox{} : PointsBox(hole.Points, margin));
  for (const GEOSGeometry* polygon : polygons) others.push_back(RingPoints(handle, GEOSGetExteriorRing_r(handle, polygon)));
  for (const GEOSGeometry* polygon : PolygonsOf(handle, b))
    for (const GEOSGeometry* ring : RingsOf(handle, polygon)) others.push_back(RingPoints(handle, ring));
  for (const TPoints& ring : others)
    if (!ring.empty()) addSides(ring);

  std::vector<char> apart(holes.size(), 0);
  std::size_t apartCount = 0;
  for (std::size_t i = 0; i < holes.size(); ++i) {
    const TPoints& points = holes[i].Points;
    if (points.size() < 6 || near.Meeting(near.Box(i)).size() != 1 || !ClearOfItself(points, margin)) continue;
    apart[i] = 1;
    ++apartCount;
  }
  if (apartCount < FewHoles) return;

  // Which of them the result keeps: a hole apart lies wholly in b's interior or wholly outside b.
  const GEOSPreparedGeometry* prepared = GEOSisEmpty_r(handle, b) == 0 ? GEOSPrepare_r(handle, b) : nullptr;
  for (std::size_t i = 0; i < holes.size(); ++i) {
    if (!apart[i]) continue;
    bool inside = false;
    if (prepared != nullptr) {
      GEOSGeometry* point = GEOSGeom_createPointFromXY_r(handle, holes[i].Points[0], holes[i].Points[1]);
      inside = GEOSPreparedContains_r(handle, prepared, point) == 1;
      GEOSGeom_destroy_r(handle, point);
    }
    if (inside == keepInside) Kept.push_back({holes[i].Rank, std::move(holes[i].Points)});
  }
  if (prepared != nullptr) GEOSPreparedGeom_destroy_r(handle, prepared);

  // a without them, and the places of the rings that go on to the overlay.
  auto place = [&](const TPoints& points, std::size_t ringRank) {
    for (std::size_t i = 0; i < points.size(); i += 2) {
      const auto [at, added] = Ranks.try_emplace({points[i], points[i + 1]}, ringRank);
      if (!added) at->second = std::min(at->second, ringRank);
    }
  };
  std::vector<GEOSGeometry*> made;
  std::size_t next = 0;  // the first of the holes of the polygon in turn
  for (std::size_t p = 0; p < polygons.size(); ++p) {
    const std::vector<const GEOSGeometry*> rings = RingsOf(handle, polygons[p]);
    place(others[p], next + p);  // a shell's place: one before its first hole's
    std::vector<GEOSGeometry*> kept;
    for (std::size_t h = 1; h < rings.size(); ++h, ++next) {
      if (apart[next]) continue;
      kept.push_back(GEOSGeom_clone_r(handle, rings[h]));
      place(holes[next].Points, holes[next].Rank);
    }
    made.push_back(GEOSGeom_createPolygon_r(handle, GEOSGeom_clone_r(handle, rings[0]), kept.data(),
                                            static_cast<unsigned>(kept.size())));
  }
  for (std::size_t r = polygons.size(); r < others.size(); ++r) place(others[r], rank + r);
  Rest = typeA == GEOS_POLYGON ? made.front()
                               : GEOSGeom_createCollection_r(handle, GEOS_MULTIPOLYGON, made.data(),
                                                             static_cast<unsigned>(made.size()));
}

TDxfHolesApart::~TDxfHolesApart() {
  if (Rest != nullptr) GEOSGeom_destroy_r(Handle, Rest);
}

GEOSGeometry* TDxfHolesApart::PutBack(const GEOSGeometry* result) const {
  GEOSContextHandle_t handle = Handle;
  const std::vector<const GEOSGeometry*> polygons = PolygonsOf(handle, result);
  if (polygons.empty()) return Kept.empty() ? GEOSGeom_clone_r(handle, result) : nullptr;

  // Each hole of the result by the place of the ring it came from. The overlay gives a polygon the
  // holes it closed with the shell first and then the others in the order of their rings; a hole
  // touching another ring of its polygon may be either, and leaves the turn untold.
  struct TEntry {
    std::size_t Rank;
    const GEOSGeometry* Ring;  // a hole of the result, else
    const TPoints* Points;     // a hole kept apart
  };
  std::vector<std::vector<TEntry>> entries(polygons.size());
  TDxfBoxIndex boxes;
  for (std::size_t p = 0; p < polygons.size(); ++p) {
    const std::vector<const GEOSGeometry*> rings = RingsOf(handle, polygons[p]);
    std::unordered_map<std::pair<double, double>, std::size_t, TPointHash> ringAt;
    for (std::size_t r = 0; r < rings.size(); ++r) {
      const TPoints points = RingPoints(handle, rings[r]);
      if (points.empty()) return nullptr;
      if (r == 0) boxes.Add(PointsBox(points, 0));
      std::size_t least = static_cast<std::size_t>(-1);
      for (std::size_t i = 0; i < points.size(); i += 2) {
        const auto [at, added] = ringAt.try_emplace({points[i], points[i + 1]}, r);
        if (!added && at->second != r) return nullptr;
        if (const auto found = Ranks.find({points[i], points[i + 1]}); found != Ranks.end())
          least = std::min(least, found->second);
      }
      if (r == 0) continue;
      if (least == static_cast<std::size_t>(-1)) return nullptr;
      entries[p].push_back({least, rings[r], nullptr});
    }
  }

  // Each hole kept goes to the polygon whose ground holds it.
  std::vector<const GEOSPreparedGeometry*> prepared(polygons.size(), nullptr);
  bool placedAll = true;
  for (const THole& hole : Kept) {
    const double x = hole.Points[0], y = hole.Points[1];
    GEOSGeometry* point = GEOSGeom_createPointFromXY_r(handle, x, y);
    bool placed = false;
    for (const std::size_t p : boxes.Meeting({x, y, x, y})) {
      if (prepared[p] == nullptr) prepared[p] = GEOSPrepare_r(handle, polygons[p]);
      if (prepared[p] != nullptr && GEOSPreparedContains_r(handle, prepared[p], point) == 1) {
        entries[p].push_back({hole.Rank, nullptr, &hole.Points});
        placed = true;
        break;
      }
    }
    GEOSGeom_destroy_r(handle, point);
    if (!(placedAll = placed)) break;
  }
  for (const GEOSPreparedGeometry* made : prepared)
    if (made != nullptr) GEOSPreparedGeom_destroy_r(handle, made);
  if (!placedAll) return nullptr;

  std::vector<GEOSGeometry*> made;
  for (std::size_t p = 0; p < polygons.size(); ++p) {
    std::stable_sort(entries[p].begin(), entries[p].end(), [](const TEntry& x, const TEntry& y) { return x.Rank < y.Rank; });
    std::vector<GEOSGeometry*> holes;
    for (const TEntry& entry : entries[p])
      holes.push_back(entry.Ring != nullptr ? GEOSGeom_clone_r(handle, entry.Ring) : HoleAsOverlaid(handle, *entry.Points));
    made.push_back(GEOSGeom_createPolygon_r(handle, GEOSGeom_clone_r(handle, GEOSGetExteriorRing_r(handle, polygons[p])),
                                            holes.data(), static_cast<unsigned>(holes.size())));
  }
  if (GEOSGeomTypeId_r(handle, result) == GEOS_POLYGON) return made.front();
  return GEOSGeom_createCollection_r(handle, GEOS_MULTIPOLYGON, made.data(), static_cast<unsigned>(made.size()));
}
