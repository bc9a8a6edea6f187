// Watershed operations on drawing layers: closed areas, labels, overlay, cutting, hatching and
// the sub-area table.
#include "exchange/DxfAreas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>

#include "exchange/DxfAreaNotes.h"
#include "exchange/DxfPaths.h"
#include "platform/Exception.h"
#include "project/Sutils.h"

using namespace DxfNotes;

namespace {

constexpr const char* HoleTag = "HoleOf";
// The pattern of a piece with holes written as a hatch: lines, so that the drawing under it shows.
constexpr const char* PieceHatchPattern = "ANSI31";
// Overlaying areas one after another in drawing order costs about the count times the points
// that all of them hold (each step redoes all the ground taken so far): for a few areas, that is
// how it is done. Beyond (a cover of a pond in each of a thousand lots, or a strip of grass
// holding a street's lots and their ponds), the cover is united at once and each boundary's ground
// is cut from the piece on its own, whose cost follows the points alone. A bound on the count,
// not on the count times the points, keeps the cost within a few times the points either way: a
// bound on their product let a piece just under it cost the square of its size. The ground is the
// same; the points of a piece may start at another corner, and pieces may come in another order.
constexpr std::size_t StepwiseCount = 4;

double PointCount(const TDxfArea& area) {
  double count = static_cast<double>(area.Outer.size());
  for (const TDxfRing& hole : area.Holes) count += static_cast<double>(hole.size());
  return count;
}

// A point of the entity's outline in world coordinates (its first vertex, a circle's centre);
// false for an entity without one.
bool ReferencePoint(const TDxfDrawing& drawing, const TDxfPlaced& placed, TDxfPoint& point) {
  const TDxfRecord& entity = *placed.Entity;
  const std::string type = entity.Type();
  const bool own = DxfInOwnPlane(entity);
  const TDxfRecord* first = &entity;
  if (type == "POLYLINE") {
    const std::vector<TDxfRecord*> vertices = drawing.Vertices(entity);
    if (vertices.empty()) return false;
    first = vertices.front();
  } else if (type != "ELLIPSE" && type != "SPLINE" && type != "LINE" && type != "3DFACE" && type != "LWPOLYLINE" &&
             type != "CIRCLE" && type != "ARC" && type != "SOLID" && type != "TRACE") {
    return false;
  }
  if (!first->Has(10)) return false;
  point = placed.World({first->GetDouble(10), first->GetDouble(20)}, own ? DxfElevation(entity) : first->GetDouble(30));
  return true;
}

std::vector<std::string> OwnTags(const TDxfRecord& entity) {
  std::vector<std::string> tags;
  for (const std::string& tag : entity.Tags(DxfTagApplication))
    if (tag.rfind(HoleTag, 0) != 0) tags.push_back(tag);
  return tags;
}

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// The area unit of the drawing's length unit ($INSUNITS), as the sub-area table names it.
std::string AreaHeading(const TDxfDrawing& drawing) {
  const std::string units = drawing.HeaderValue("$INSUNITS", 70);
  if (units == "2") return "Area (sf)";
  if (units == "6") return "Area (sm)";  // a label the table import reads
  return "Area";
}

struct THatchLines {
  const char* Name;
  std::vector<double> Angles;  // degrees, one family of parallel lines each
};

// Line families of the named patterns; a name not listed hatches with lines at 45 degrees.
const THatchLines HatchLineTable[] = {
    {"ANSI37", {45, 135}}, {"CROSS", {0, 90}}, {"NET", {0, 90}}, {"SQUARE", {0, 90}},
    {"GRID", {0, 90}},     {"LINE", {0}},      {"DASH", {0}},    {"GRASS", {90}},
    {"SWAMP", {0}},        {"NET3", {0, 60, 120}}, {"TRIANG", {60, 120, 0}},
};

std::vector<double> HatchAngles(const std::string& pattern) {
  for (const THatchLines& lines : HatchLineTable)
    if (SameText(pattern, lines.Name)) return lines.Angles;
  return {45};
}

// The least point of a ring (by x, then y) and the ring's size, hashed: the key of a circle's
// outline whichever point a ring written again starts at.
std::size_t RingKey(const TDxfRing& ring) {
  const auto least = std::min_element(ring.begin(), ring.end(), [](const TDxfPoint& a, const TDxfPoint& b) {
    return a.X < b.X || (a.X == b.X && a.Y < b.Y);
  });
  const std::hash<double> hash;
  return hash(least->X) ^ (hash(least->Y) * 31) ^ (ring.size() * 1000003);
}

// Whether the rings hold the same points in the same turn, either way round, from any start.
bool SameRing(const TDxfRing& a, const TDxfRing& b) {
  if (a.size() != b.size() || a.empty()) return false;
  const auto same = [](const TDxfPoint& p, const TDxfPoint& q) { return p.X == q.X && p.Y == q.Y; };
  const std::size_t n = a.size();
  for (std::size_t start = 0; start < n; ++start) {
    if (!same(a[0], b[start])) continue;
    bool forward = true, backward = true;
    for (std::size_t k = 1; k < n && (forward || backward); ++k) {
      forward = forward && same(a[k], b[(start + k) % n]);
      backward = backward && same(a[k], b[(start + n - k) % n]);
    }
    if (forward || backward) return true;
  }
  return false;
}

}  // namespace

void SplitDxfTag(const std::string& tag, std::string& key, std::string& value) {
  const auto equals = tag.find('=');
  key = Trim(tag.substr(0, equals));
  value = equals == std::string::npos ? std::string() : tag.substr(equals + 1);
}

TDxfAreaWork::TDxfAreaWork(TDxfDrawing& drawing, double metresPerUnit, std::shared_ptr<const TDxfPlacements>* index)
    : Drawing(drawing), Tolerances(DxfDrawingTolerance(drawing, metresPerUnit)), Index(index) {
  Geometry.SetTolerance(Tolerances);
}

TDxfAreaWork::~TDxfAreaWork() = default;

const TDxfPlacements& TDxfAreaWork::Placements() {
  if (References && References->Current()) return *References;
  if (References) Superseded.push_back(std::move(References));
  if (Index != nullptr && *Index && (*Index)->Current()) {
    References = *Index;
  } else {
    References = std::make_shared<const TDxfPlacements>(Drawing);
    if (Index != nullptr) *Index = References;
  }
  return *References;
}

std::vector<TDxfPlaced> TDxfAreaWork::EntitiesOn(const std::string& layer, bool blocks) {
  return Placements().On(layer, blocks);
}

std::map<std::string, std::size_t> TDxfAreaWork::Census(const std::string& layer) {
  std::map<std::string, std::size_t> census;
  for (const TDxfPlaced& entity : EntitiesOn(layer)) ++census[entity.Type() + (entity.Placement ? " in blocks" : "")];
  return census;
}

bool TDxfAreaWork::Extents(const std::string& layer, double extents[4]) {
  bool any = Drawing.LayerExtents(layer, extents);
  for (const TDxfPlaced& entity : EntitiesOn(layer)) {
    if (entity.Placement == nullptr) continue;
    TDxfRing ring;
    bool closed = false;
    TDxfPoint point;
    if (!DxfOutline(Drawing, *entity.Entity, entity.Reading(Tolerances.Chord), ring, closed) &&
        ReferencePoint(Drawing, entity, point))
      ring.push_back(point);
    if (ring.empty()) continue;
    const TDxfBox box = DxfRingBox(ring);
    if (!any) extents[0] = box.MinX, extents[1] = box.MinY, extents[2] = box.MaxX, extents[3] = box.MaxY;
    any = true;
    extents[0] = std::min(extents[0], box.MinX), extents[1] = std::min(extents[1], box.MinY);
    extents[2] = std::max(extents[2], box.MaxX), extents[3] = std::max(extents[3], box.MaxY);
  }
  return any;
}

void TDxfAreaWork::ChooseOrigin(const std::string& layer) {
  if (OriginChosen) return;
  OriginChosen = true;
  // The middle of the outlines' points, x and y apart: a stray outline far off (a vertex at
  // 1e12) cannot move it away from the others, which keep their precision about it.
  std::vector<double> xs, ys;
  for (const TDxfPlaced& entity : EntitiesOn(layer)) {
    TDxfPoint point;
    if (!ReferencePoint(Drawing, entity, point)) continue;
    xs.push_back(point.X);
    ys.push_back(point.Y);
  }
  if (xs.empty()) return;
  // Near 0 the coordinates keep their precision as they stand, and a ring comes back from the
  // polygon operations bit for bit. Far off (state-plane coordinates in millimetres), the origin
  // is rounded, so that taking it away from coordinates near it is exact.
  const auto middle = [&](std::vector<double>& values) {
    auto at = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), at, values.end());
    const double step = Tolerances.OriginStep;
    return std::abs(*at) < Tolerances.NearZero ? 0.0 : std::round(*at / step) * step;
  };
  Geometry.SetOrigin({middle(xs), middle(ys)});
}

// ---- Reading ----

std::vector<TDxfLayerArea> TDxfAreaWork::LayerAreas(const std::string& layer,
                                                    std::vector<TDxfAreaFault>* faults, bool blocks) {
  std::vector<TDxfLayerArea> areas;
  ForEachLayerArea(layer, faults, [&](TDxfLayerArea& area) { areas.push_back(std::move(area)); }, nullptr, blocks);
  return areas;
}

std::optional<std::string> TDxfAreaWork::ReadOutline(const TDxfPlaced& placed, TDxfRing& ring, bool reach) {
  const TDxfRecord& entity = *placed.Entity;
  bool closed = false;
  std::string fault;
  if (!DxfOutline(Drawing, entity, placed.Reading(Tolerances.Chord), ring, closed, &fault)) {
    if (fault.empty()) return std::nullopt;
    return fault;
  }
  if (fault = DxfPlaneFault(entity); !fault.empty()) return fault;
  TDxfRing distinct;  // three are all the check needs
  for (std::size_t i = 0; i < ring.size() && distinct.size() < 3; ++i)
    if (std::none_of(distinct.begin(), distinct.end(),
                     [&](const TDxfPoint& p) { return p.X == ring[i].X && p.Y == ring[i].Y; }))
      distinct.push_back(ring[i]);
  if (distinct.size() < 3) return std::string("fewer than three distinct points");
  if (!closed) {
    // A user who drew the last corner onto the first without closing the polyline.
    const double gap = std::hypot(ring.front().X - ring.back().X, ring.front().Y - ring.back().Y);
    if (!(gap <= Tolerances.Chord))
      return std::string(NotClosed) + ": its ends are " + FormatArea(gap) + " drawing units apart";
  }
  if (reach) {
    const TDxfPoint origin = Geometry.GetOrigin();
    double farthest = 0;
    for (const TDxfPoint& p : ring)
      farthest = std::max({farthest, std::abs(p.X - origin.X), std::abs(p.Y - origin.Y)});
    if (!(farthest <= Tolerances.Reach))
      return "it reaches " + FormatArea(farthest) + " drawing units from the layer's other areas, beyond "
             "the drawing's precision";
  }
  // A placed outline is checked at each placing: the check of its block's record alone would
  // not see a placing that folds it (none does but one scaled to nothing, refused before).
  const bool own = placed.Placement == nullptr;
  if (!own || !entity.ValidArea) {
    fault = Geometry.Fault({ring, {}});
    if (own) entity.ValidArea = fault.empty();
    if (!fault.empty()) return fault;
  }
  if (reach) return SliverFault(ring);
  return std::string();
}

std::string TDxfAreaWork::SliverFault(const TDxfRing& ring) const {
  // Overlays drop a piece this small as a sliver: it is said here rather than lost there.
  const double ground = std::abs(DxfRingArea(ring));
  if (ground < Tolerances.Sliver)
    return "an area of " + FormatArea(ground) + " square drawing units, less than the " + FormatArea(Tolerances.Sliver) +
           " below which overlays drop a piece as a sliver";
  // A strip's width is twice its area over its perimeter; no ground narrower than the distance
  // within which the import takes two points as one is drawn as ground.
  double perimeter = 0;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const TDxfPoint& a = ring[i];
    const TDxfPoint& b = ring[(i + 1) % ring.size()];
    perimeter += std::hypot(b.X - a.X, b.Y - a.Y);
  }
  if (const double width = 2 * ground / perimeter; width < Tolerances.Chord)
    return "a sliver " + FormatArea(width) + " drawing units wide, twice its area over its perimeter: narrower than "
           "the " + FormatArea(Tolerances.Chord) + " within which the import takes two points as one";
  return std::string();
}

double TDxfAreaWork::SharedGround(const TDxfGeometry::TShapePtr& a, const TDxfGeometry::TShapePtr& b) const {
  const auto shared = Geometry.Intersection(a, b);
  const double ground = Geometry.Area(shared);
  if (!(ground >= Tolerances.Sliver)) return 0;
  const double perimeter = Geometry.Length(shared);
  return perimeter > 0 && 2 * ground / perimeter <= Tolerances.Chord ? 0 : ground;
}

TDxfArea TDxfAreaWork::OutlineArea(const TDxfPlaced& entity) const {
  TDxfArea area;
  bool closed = false;
  DxfOutline(Drawing, *entity.Entity, entity.Reading(Tolerances.Chord), area.Outer, closed);
  return area;
}

double TDxfAreaWork::FaultArea(const TDxfPlaced& entity, const std::string& reason, const TDxfRing& ring) const {
  // An open line (a fence, a path, a boundary left short) encloses nothing: what lies between it
  // and the chord from its last point to its first is no ground anyone drew.
  if (reason.starts_with(NotClosed)) return 0;
  // Too large to draw, or no outline at all.
  if (ring.empty()) return DxfExactArea(Drawing, *entity.Entity) * entity.AreaScale();
  if (ring.size() < 3) return 0;
  // A ring crossing itself encloses its loops, which the signed sum would set against each other.
  if (reason == "crossing itself") return Geometry.RepairedArea(ring);
  return std::abs(DxfRingArea(ring));
}

std::vector<TDxfArea> TDxfAreaWork::IslandsTakenOut(const TDxfArea& area, std::string& fault) const {
  std::vector<TDxfArea> parts;
  fault = Geometry.Fault({area.Outer, {}});
  std::vector<TDxfGeometry::TShapePtr> islands;
  for (const TDxfRing& hole : area.Holes) {
    if (fault.empty()) fault = Geometry.Fault({hole, {}});
    islands.push_back(Geometry.Polygon({hole, {}}));
  }
  if (!fault.empty()) return parts;
  parts = Geometry.Areas(Geometry.Difference(Geometry.Polygon({area.Outer, {}}), Geometry.UnionAll(islands), false));
  for (const TDxfArea& part : parts)
    if (fault = Geometry.Fault(part); !fault.empty()) return {};
  return parts;
}

void TDxfAreaWork::KeepCircle(const TDxfPlaced& placed, const TDxfRing& ring) {
  const TDxfRecord& entity = *placed.Entity;
  if (placed.Placement != nullptr || entity.Type() != "CIRCLE" || ring.empty()) return;
  // Only a circle whose own plane is the world's is written again as the same circle.
  const TDxfRecord axes = DxfExtrusion(entity);
  if (axes.GetDouble(210) != 0 || axes.GetDouble(220) != 0 || !(axes.GetDouble(230, 1) > 0)) return;
  Circles[RingKey(ring)].push_back({{entity.GetDouble(10), entity.GetDouble(20)}, entity.GetDouble(40)});
}

std::optional<TDxfAreaWork::TCircle> TDxfAreaWork::CircleOf(const TDxfRing& ring) const {
  if (Circles.empty() || ring.size() < 8) return std::nullopt;
  const auto found = Circles.find(RingKey(ring));
  if (found == Circles.end()) return std::nullopt;
  for (const TCircle& circle : found->second)
    if (SameRing(ring, DxfCircleRing(circle.Centre, circle.Radius, Tolerances.Chord))) return circle;
  return std::nullopt;
}

void TDxfAreaWork::ForEachLayerArea(const std::string& layer, std::vector<TDxfAreaFault>* faults,
                                    const std::function<void(TDxfLayerArea&)>& visit,
                                    std::vector<TDxfPlaced>* bounding, bool blocks) {
  ChooseOrigin(layer);
  const std::vector<TDxfPlaced> entities = EntitiesOn(layer, blocks);
  // The holes first, by the id of their area, so that each area is whole when it is visited.
  std::vector<bool> hole(entities.size());
  std::unordered_map<std::string, std::vector<TDxfRing>> holes;
  for (std::size_t i = 0; i < entities.size(); ++i) {
    const std::string owner = entities[i].Tag(Drawing, HoleTag);
    if (owner.empty()) continue;
    hole[i] = true;
    TDxfRing ring;
    bool closed = false;
    if (DxfOutline(Drawing, *entities[i].Entity, entities[i].Reading(Tolerances.Chord), ring, closed) && closed &&
        ring.size() >= 3) {
      KeepCircle(entities[i], ring);
      holes[LowerCase(owner)].push_back(std::move(ring));
    }
  }
  const auto fail = [&](const TDxfPlaced& entity, const std::string& reason, double area,
                        std::vector<TDxfPlaced> members = {}) {
    if (faults != nullptr) faults->push_back({entity, reason, area, std::move(members)});
  };
  std::vector<TDxfPlaced> pieces;  // lines and arcs, joined at the end
  for (std::size_t i = 0; i < entities.size(); ++i) {
    if (hole[i]) continue;
    const TDxfPlaced& entity = entities[i];
    const std::string type = entity.Type();
    if (type == "LINE" || type == "ARC") {
      pieces.push_back(entity);
      continue;
    }
    if (type == "HATCH") {
      std::vector<TDxfArea> areas;
      std::string why;
      if (!DxfHatchAreas(*entity.Entity, entity.Reading(Tolerances.Chord), areas, why)) {
        fail(entity, why, 0);
        continue;
      }
      std::vector<TDxfArea> valid;
      if (why = DxfPlaneFault(*entity.Entity); why.empty())
        for (const TDxfArea& area : areas) {
          std::string fault = Geometry.Fault(area);
          // Islands sharing a stretch of their path's side (a building against the lot line)
          // make no polygon with holes: their ground is taken out of the path's.
          if (!fault.empty() && !area.Holes.empty()) {
            std::vector<TDxfArea> parts = IslandsTakenOut(area, fault);
            valid.insert(valid.end(), parts.begin(), parts.end());
          } else if (fault.empty()) {
            valid.push_back(area);
          }
          if (!fault.empty()) {
            why = "its boundary paths give no valid area (" + fault + ")";
            break;
          }
        }
      // Regions too thin to be ground are left out of a hatch that has ground; one of nothing else
      // is named.
      if (why.empty() && faults != nullptr) {
        std::string sliver;
        std::erase_if(valid, [&](const TDxfArea& area) {
          const std::string fault = SliverFault(area.Outer);
          if (sliver.empty()) sliver = fault;
          return !fault.empty();
        });
        if (valid.empty() && !sliver.empty()) why = sliver;
      }
      if (!why.empty()) {
        double ground = 0;
        for (const TDxfArea& area : areas) ground += std::abs(DxfRingArea(area.Outer));
        fail(entity, why, ground);
        continue;
      }
      for (TDxfArea& area : valid) {
        TDxfLayerArea part{entity, std::move(area), false, {}};
        visit(part);
      }
      continue;
    }
    TDxfRing ring;
    const std::optional<std::string> fault = ReadOutline(entity, ring, faults != nullptr);
    if (!fault) {
      if (bounding != nullptr) bounding->push_back(entity);
      continue;
    }
    if (*fault == "crossing itself")
      if (std::vector<TDxfArea> parts = Geometry.TouchingParts(ring); !parts.empty()) {
        // A ring touching itself at a point encloses its ground as parts.
        for (TDxfArea& area : parts) {
          TDxfLayerArea part{entity, std::move(area), false, {}};
          visit(part);
        }
        continue;
      }
    if (!fault->empty()) {
      fail(entity, *fault, FaultArea(entity, *fault, ring));
      continue;
    }
    KeepCircle(entity, ring);
    TDxfLayerArea area{entity, {std::move(ring), {}}, true, {}};
    // The first area of an id takes its holes.
    if (const auto own = holes.find(LowerCase(entity.Id())); own != holes.end()) {
      area.Area.Holes = std::move(own->second);
      holes.erase(own);
    }
    visit(area);
  }
  if (pieces.empty()) return;
  std::vector<TDxfChain> chains;
  std::vector<TDxfLoose> loose;
  DxfChains(pieces, Tolerances.Chord, chains, loose);
  for (const TDxfLoose& piece : loose) fail(piece.Entity, piece.Reason, 0);
  for (TDxfChain& chain : chains) {
    const TDxfPlaced first = chain.Members.front();
    std::vector<TDxfPlaced> members(chain.Members.begin() + 1, chain.Members.end());
    std::string fault = Geometry.Fault({chain.Ring, {}});
    std::vector<TDxfArea> parts;
    if (fault == "crossing itself") parts = Geometry.TouchingParts(chain.Ring);
    if (fault.empty() && faults != nullptr)
      if (const std::string sliver = SliverFault(chain.Ring); !sliver.empty()) {
        fail(first, "a chain of lines and arcs enclosing " + sliver, std::abs(DxfRingArea(chain.Ring)), std::move(members));
        continue;
      }
    if (fault.empty()) parts.push_back({std::move(chain.Ring), {}});
    if (parts.empty()) {
      fail(first, "a chain of lines and arcs " + fault, fault == "crossing itself" ? Geometry.RepairedArea(chain.Ring)
                                                                                   : std::abs(DxfRingArea(chain.Ring)),
           std::move(members));
      continue;
    }
    for (TDxfArea& area : parts) {
      TDxfLayerArea part{first, std::move(area), false, members};
      visit(part);
    }
  }
}

// ---- Checks ----

std::vector<std::string> TDxfAreaWork::FindInvalidPolylines(const std::string& layer, bool fix,
                                                            bool* closedAny, std::vector<std::string>* texts) {
  std::vector<std::string> invalid;
  if (closedAny != nullptr) *closedAny = false;
  for (const TDxfPlaced& placed : EntitiesOn(layer)) {
    TDxfRecord* entity = placed.Entity;
    const std::string type = entity->Type();
    if (type != "LWPOLYLINE" && type != "POLYLINE") continue;
    const TDxfReading reading = placed.Reading(Tolerances.Chord);
    const std::string fault = DxfAreaFault(Drawing, *entity, reading, Tolerances);
    // A polyline whose ends meet within the tolerance is closed as it is read; fixed, it is
    // flagged closed in the drawing too.
    if (fix && fault.empty() && placed.Placement == nullptr && (entity->GetInt(70) & 1) == 0) {
      TDxfRing ring;
      bool closed = false, snapped = false;
      DxfOutline(Drawing, *entity, reading, ring, closed, nullptr, &snapped);
      if (snapped) {
        entity->SetInt(70, entity->GetInt(70) | 1);
        if (closedAny != nullptr) *closedAny = true;
      }
    }
    if (fault.empty()) continue;
    invalid.push_back(placed.Id());
    if (texts == nullptr) continue;
    // Where it starts, for the user to find it in a drawing of thousands.
    TDxfRing ring;
    bool closed = false;
    DxfOutline(Drawing, *entity, reading, ring, closed);
    std::string from;
    if (!ring.empty()) {
      char at[96];
      std::snprintf(at, sizeof at, " from %.2f, %.2f", ring.front().X, ring.front().Y);
      from = at;
    }
    texts->push_back(type + " " + DxfNotes::EntityName(placed) + from + ": " + fault);
  }
  return invalid;
}

// ---- Writing areas ----

void TDxfAreaWork::RegisterTags() {
  if (TagsRegistered) return;
  Drawing.RegisterApplication(DxfTagApplication);
  TagsRegistered = true;
}

std::string TDxfAreaWork::WriteArea(const std::string& layer, const TDxfArea& area,
                                    const std::vector<std::string>& tags) {
  return WriteRings(layer, area, tags)->Id();
}

void TDxfAreaWork::WritePiece(const std::string& layer, const TDxfArea& area,
                              const std::vector<std::string>& tags) {
  WriteRings(layer, area, tags)->ValidArea = true;
}

const std::string& TDxfAreaWork::WrittenLayer(const std::string& layer) {
  const auto [found, added] = WrittenLayers.try_emplace(layer);
  if (added) found->second = Drawing.WrittenLayer(layer);
  return found->second;
}

TDxfRecord* TDxfAreaWork::WriteRings(const std::string& programLayer, const TDxfArea& area,
                                     const std::vector<std::string>& tags) {
  const std::string& layer = WrittenLayer(programLayer);
  RegisterTags();
  if (!ModelSpace) ModelSpace = Drawing.ModelSpaceOwner();
  auto writeRing = [&](const TDxfRing& ring, const std::vector<std::string>& ringTags) {
    std::vector<std::unique_ptr<TDxfRecord>> records;
    TDxfRecordGroups groups;
    const auto add = [&groups](std::initializer_list<std::pair<int, std::string_view>> list) {
      for (const auto& [code, value] : list) groups.Add(code, value);
    };
    const std::optional<TCircle> circle = CircleOf(ring);
    if (circle) {
      add({{0, "CIRCLE"}});
      if (!Drawing.IsR12()) {
        if (!ModelSpace->empty()) add({{330, *ModelSpace}});
        add({{100, "AcDbEntity"}});
      }
      add({{8, layer}});
      if (!Drawing.IsR12()) add({{100, "AcDbCircle"}});
      add({{10, DxfNumber(circle->Centre.X)}, {20, DxfNumber(circle->Centre.Y)}, {30, "0.0"},
           {40, DxfNumber(circle->Radius)}});
    } else if (Drawing.IsR12()) {
      add({{0, "POLYLINE"}, {8, layer}, {66, "1"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {70, "1"}});
    } else {
      // A number takes about 20 characters.
      groups.Reserve(8 + 2 * ring.size() + ringTags.size(), 100 + 40 * ring.size());
      add({{0, "LWPOLYLINE"}});
      if (!ModelSpace->empty()) add({{330, *ModelSpace}});
      add({{100, "AcDbEntity"}, {8, layer}, {100, "AcDbPolyline"},
           {90, std::to_string(ring.size())}, {70, "1"}});
      for (const TDxfPoint& p : ring) add({{10, DxfNumber(p.X)}, {20, DxfNumber(p.Y)}});
    }
    if (!ringTags.empty()) {
      add({{1001, DxfTagApplication}});
      for (const std::string& tag : ringTags) add({{1000, tag}});
    }
    records.push_back(groups.Record("ENTITIES"));
    if (Drawing.IsR12() && !circle) {
      for (const TDxfPoint& p : ring)
        records.push_back(NewDxfRecord("ENTITIES", {{0, "VERTEX"}, {8, layer},
                                                    {10, DxfNumber(p.X)},
                                                    {20, DxfNumber(p.Y)}, {30, "0.0"}}));
      records.push_back(NewDxfRecord("ENTITIES", {{0, "SEQEND"}, {8, layer}}));
    }
    return Drawing.AppendEntity(std::move(records));
  };
  TDxfRecord* outline = writeRing(area.Outer, tags);
  const std::string id = outline->Id();
  for (const TDxfRing& hole : area.Holes) {
    const TDxfRecord* written = writeRing(hole, {std::string(HoleTag) + "=" + id});
    if (HolesIndexed) HolesByOwner[LowerCase(id)].push_back(written);
  }
  return outline;
}

void TDxfAreaWork::IndexHoles() {
  if (HolesIndexed) return;
  for (const TDxfRecord* entity : Drawing.Entities())
    if (const std::string owner = entity->Tag(DxfTagApplication, HoleTag); !owner.empty())
      HolesByOwner[LowerCase(owner)].push_back(entity);
  HolesIndexed = true;
}

void TDxfAreaWork::Discard(const TDxfRecord* outline) {
  IndexHoles();
  const std::size_t first = Discarded.size();
  Discarded.push_back(outline);
  if (const auto holes = HolesByOwner.find(LowerCase(outline->Id())); holes != HolesByOwner.end())
    Discarded.insert(Discarded.end(), holes->second.begin(), holes->second.end());
  for (std::size_t i = first; i < Discarded.size(); ++i) DiscardedGroups += Discarded[i]->Pairs.size();
  // The pieces replaced go once they hold as many groups as the drawing has records: the pass
  // that removes them costs no more than what it frees, and the cut of a long outline does not
  // keep the old piece beside the new one.
  if (DiscardedGroups >= Drawing.Records.size()) RemoveDiscarded();
}

void TDxfAreaWork::RemoveDiscarded() {
  Drawing.DeleteEntities(Discarded);
  Discarded.clear();
  DiscardedGroups = 0;
  // The index points at records now gone.
  HolesByOwner.clear();
  HolesIndexed = false;
}

void TDxfAreaWork::ReplacePieces(const std::function<void()>& work) {
  try {
    work();
  } catch (...) {
    RemoveDiscarded();  // what was replaced so far goes, as the pieces that replace it stay
    throw;
  }
  RemoveDiscarded();
}

void TDxfAreaWork::DeleteArea(const TDxfRecord* outline) {
  Discard(outline);
  RemoveDiscarded();
}

// ---- Overlay and cutting ----

std::vector<TDxfAreaWork::TCoverPart> TDxfAreaWork::CoverParts(const std::string& source,
                                                               TCadBridge::TOverlay& overlay) {
  std::vector<TCoverPart> parts, areas;
  std::vector<TDxfAreaFault> faults;
  std::vector<TDxfPlaced> bounding;
  std::vector<TDxfBox> boxes;
  std::vector<double> points;
  std::vector<TCoverArea> kinds;
  TDxfPlaced last;
  ForEachLayerArea(
      source, &faults,
      [&](const TDxfLayerArea& area) {
        // An area with holes, or one that is not its entity's outline as read, is read whole
        // only here.
        const bool whole = area.Outline && area.Area.Holes.empty();
        areas.push_back({whole ? area.Entity : TDxfPlaced{}, whole ? nullptr : Geometry.Polygon(area.Area)});
        boxes.push_back(DxfRingBox(area.Area.Outer, Tolerances.Margin));
        kinds.push_back({area.Entity, area.Members, area.Entity.Type() == "HATCH", area.Area.Holes.empty()});
        // A sliver is no part: the union would drop it.
        points.push_back(std::abs(DxfRingArea(area.Area.Outer)) < Tolerances.Sliver ? 0 : PointCount(area.Area));
        if (!(area.Entity == last)) overlay.Count.Imported += 1 + area.Members.size();
        last = area.Entity;
      },
      &bounding);
  for (const TDxfAreaFault& fault : faults) overlay.Count.LeftOut += 1 + fault.Members.size();
  AppendFaultWarnings(faults, source, overlay.Warnings);
  AppendBoundingWarnings(bounding, Placements(), source, overlay.Warnings, overlay.Count.Imported, overlay.Count.LeftOut);
  TDxfBoxIndex near;
  for (const TDxfBox& box : boxes) near.Add(box);
  std::vector<std::size_t> together;  // the areas that meet another
  for (std::size_t i = 0; i < areas.size(); ++i) {
    if (!areas[i].Shape && near.Meeting(boxes[i]).size() == 1) {
      if (points[i] > 0) parts.push_back({areas[i].Entity, nullptr});
      continue;
    }
    if (!areas[i].Shape) areas[i].Shape = Geometry.Polygon(OutlineArea(areas[i].Entity));
    together.push_back(i);
  }
  std::vector<TDxfGeometry::TShapePtr> meeting = GroundOfNestedRings(source, areas, kinds, together, overlay.Warnings);
  areas.clear();
  std::vector<TDxfGeometry::TShapePtr> united;
  if (meeting.size() <= StepwiseCount) {
    auto cover = Geometry.Empty();
    for (const auto& shape : meeting) cover = Geometry.Union(cover, shape);
    united = Geometry.Parts(cover);
  } else {
    united = Geometry.UnionParts(std::move(meeting));
  }
  for (auto& shape : united) parts.push_back({TDxfPlaced{}, std::move(shape)});
  return parts;
}

std::vector<TDxfGeometry::TShapePtr> TDxfAreaWork::GroundOfNestedRings(const std::string& source,
                                                                       std::vector<TCoverPart>& areas,
                                                                       const std::vector<TCoverArea>& kinds,
                                                                       const std::vector<std::size_t>& together,
                                                                       std::vector<TCadBridge::TWarning>& warnings) {
  // The rings: outlines of one line each (polylines, circles, chains), not hatches. Their boxes,
  // tight, tell which may hold which.
  std::vector<std::size_t> rings;
  TDxfBoxIndex ringBoxes;
  std::vector<TDxfBox> tight;
  std::vector<double> ground;
  for (const std::size_t i : together)
    if (!kinds[i].Hatch && kinds[i].Plain) {
      rings.push_back(i);
      tight.push_back(Geometry.Box(areas[i].Shape));
      ringBoxes.Add(tight.back());
      ground.push_back(Geometry.Area(areas[i].Shape));
    }
  const auto holds = [](const TDxfBox& outer, const TDxfBox& inner) {
    return outer.MinX <= inner.MinX && outer.MinY <= inner.MinY && outer.MaxX >= inner.MaxX && outer.MaxY >= inner.MaxY;
  };
  const auto name = [&](std::size_t i) { return EntityNames(kinds[i].Entity, kinds[i].Members); };
  // A ring wholly inside others of the layer is a hole in the innermost of them when it lies in an
  // odd number of them, and ground again in an even number (an island in a courtyard), as hatches
  // and GIS polygons read nested rings. Rings of the same ground are one area drawn twice.
  std::vector<bool> hole(rings.size());
  std::vector<TDxfGeometry::TShapePtr> ringShape(rings.size());
  for (std::size_t r = 0; r < rings.size(); ++r) ringShape[r] = areas[rings[r]].Shape;
  for (std::size_t r = 0; r < rings.size(); ++r) {
    std::size_t depth = 0, innermost = r;
    for (const std::size_t s : ringBoxes.Meeting(tight[r])) {
      if (s == r || !holds(tight[s], tight[r]) || ground[s] - ground[r] < Tolerances.Sliver ||
          !Geometry.Covers(areas[rings[s]].Shape, areas[rings[r]].Shape))
        continue;
      ++depth;
      if (innermost == r || ground[s] < ground[innermost]) innermost = s;
    }
    if (depth % 2 == 0) continue;
    hole[r] = true;
    ringShape[innermost] = Geometry.Difference(ringShape[innermost], areas[rings[r]].Shape);
    const std::string inner = name(rings[r]), outer = name(rings[innermost]);
    warnings.push_back({"Warning: the area " + inner + " on layer " + source + " lies wholly inside " + outer +
                            " on the same layer: it is taken as a hole in it, as a hatch's island is, so its " +
                            FormatArea(ground[r]) + " square drawing units are no ground of this cover; were they, "
                            "the outer area would hold them without it",
                        "areas on layer " + source + " lie wholly inside another area of the layer and are taken as "
                            "holes in it",
                        inner + " in " + outer});
  }
  // A hatch's island is no ground of its cover: it wins over a ring of the layer that covers it (a
  // building hatched round its courtyard and drawn as polylines too), though not over one lying
  // inside it, smaller, which is ground again.
  if (!rings.empty())
    for (const std::size_t h : together) {
      if (!kinds[h].Hatch || kinds[h].Plain) continue;
      for (const TDxfArea& polygon : Geometry.Areas(areas[h].Shape))
        for (const TDxfRing& island : polygon.Holes) {
          const auto shape = Geometry.Polygon({island, {}});
          const double islandGround = std::abs(DxfRingArea(island));
          for (const std::size_t r : ringBoxes.Meeting(DxfRingBox(island))) {
            if (hole[r] || Geometry.IsEmpty(ringShape[r]) || !Geometry.InteriorsMeet(shape, ringShape[r])) continue;
            if (islandGround - ground[r] >= Tolerances.Sliver && Geometry.Covers(shape, areas[rings[r]].Shape)) continue;
            const double taken = Geometry.Area(Geometry.Intersection(ringShape[r], shape));
            if (taken < Tolerances.Sliver) continue;
            ringShape[r] = Geometry.Difference(ringShape[r], shape);
            const std::string ring = name(rings[r]), hatch = name(h);
            warnings.push_back({"Warning: the area " + ring + " on layer " + source + " covers an island of the hatch " +
                                    hatch + " on the same layer: a hatch's island is no ground of its cover, so its " +
                                    FormatArea(taken) + " square drawing units are left out of " + ring,
                                "areas on layer " + source + " cover islands of a hatch of the layer, which are left "
                                    "out of them",
                                ring + " over an island of " + hatch});
          }
        }
    }
  std::vector<TDxfGeometry::TShapePtr> meeting;
  std::size_t r = 0;
  for (const std::size_t i : together) {
    if (r < rings.size() && rings[r] == i) {
      if (!hole[r] && !Geometry.IsEmpty(ringShape[r])) meeting.push_back(ringShape[r]);
      ++r;
      continue;
    }
    meeting.push_back(areas[i].Shape);
  }
  return meeting;
}

std::vector<TDxfArea> TDxfAreaWork::PartAreas(const TCoverPart& part) const {
  return part.Entity.Entity != nullptr ? std::vector<TDxfArea>{OutlineArea(part.Entity)} : Geometry.Areas(part.Shape);
}

std::vector<TDxfArea> TDxfAreaWork::Difference(const TDxfArea& piece,
                                               const std::vector<TDxfGeometry::TShapePtr>& crossing) const {
  // Only the holes near what crosses go through the overlay, whose snapping of every point to
  // the grid would otherwise cost the points of every hole (the ponds of a thousand lots in a
  // grass piece a road crosses). A hole far from every crossing part lies in what is left: it
  // is a hole of the part it falls in.
  TDxfBoxIndex crossingBoxes;
  for (const auto& part : crossing) crossingBoxes.Add(Geometry.Box(part, Tolerances.Margin));
  TDxfArea near{piece.Outer, {}};
  std::vector<const TDxfRing*> apart;
  for (const TDxfRing& hole : piece.Holes)
    if (crossingBoxes.Meeting(DxfRingBox(hole, Tolerances.Margin)).empty())
      apart.push_back(&hole);
    else
      near.Holes.push_back(hole);
  std::vector<TDxfArea> parts = Geometry.Areas(Geometry.Difference(Geometry.Polygon(near), Geometry.UnionAll(crossing)));
  if (apart.empty()) return parts;
  TDxfBoxIndex partBoxes;
  std::vector<TDxfGeometry::TShapePtr> outlines;
  for (const TDxfArea& part : parts) {
    partBoxes.Add(DxfRingBox(part.Outer));
    outlines.push_back(Geometry.Polygon({part.Outer, {}}));
  }
  for (const TDxfRing* hole : apart) {
    const TDxfPoint at = hole->front();
    for (const std::size_t k : partBoxes.Meeting({at.X, at.Y, at.X, at.Y}))
      if (Geometry.CoversPoint(outlines[k], at)) {
        parts[k].Holes.push_back(*hole);
        break;
      }
  }
  return parts;
}

namespace {

// A piece of ground as seen about a shape: its outline and only the holes whose boxes meet the
// shape's. Holes apart from the shape take nothing of its ground, so whether the shape's interior
// meets the piece's is the same question of this smaller polygon; a lawn hatched round every roof
// of a site is then not related whole to each roof, which cost the square of the roofs.
class TNearHoles {
public:
  TNearHoles(const TDxfGeometry& geometry, const TDxfArea& piece, TDxfGeometry::TShapePtr whole, double margin)
      : Geometry(geometry), Piece(piece), Whole(std::move(whole)), Margin(margin) {
    if (Piece.Holes.size() < ManyHoles) return;
    for (const TDxfRing& hole : Piece.Holes) Boxes.Add(DxfRingBox(hole, Margin));
  }
  TDxfGeometry::TShapePtr About(const TDxfGeometry::TShapePtr& shape) const {
    if (Piece.Holes.size() < ManyHoles) return Whole;
    const std::vector<std::size_t> near = Boxes.Meeting(Geometry.Box(shape, Margin));
    if (near.size() == Piece.Holes.size()) return Whole;
    TDxfArea local{Piece.Outer, {}};
    for (const std::size_t h : near) local.Holes.push_back(Piece.Holes[h]);
    return Geometry.Polygon(local);
  }

private:
  // Below this many holes the whole piece, prepared once, answers as fast.
  static constexpr std::size_t ManyHoles = 16;
  const TDxfGeometry& Geometry;
  const TDxfArea& Piece;
  TDxfGeometry::TShapePtr Whole;
  double Margin;
  TDxfBoxIndex Boxes;
};

}  // namespace

TCadBridge::TOverlay TDxfAreaWork::OverlayLayer(const std::string& source, const std::string& target,
                                                const std::string& tag) {
  ChooseOrigin(source);
  TCadBridge::TOverlay overlay;
  overlay.Count.Layer = source;
  const std::vector<TCoverPart> parts = CoverParts(source, overlay);
  if (parts.empty()) return overlay;
  TDxfBoxIndex near;
  for (const TCoverPart& part : parts)
    near.Add(part.Entity.Entity != nullptr ? DxfRingBox(OutlineArea(part.Entity).Outer, Tolerances.Margin)
                                           : Geometry.Box(part.Shape, Tolerances.Margin));
  ReplacePieces([&] {
    ForEachLayerArea(target, nullptr, [&](TDxfLayerArea& earlier) {
      const std::vector<std::size_t> meeting = near.Meeting(DxfRingBox(earlier.Area.Outer, Tolerances.Margin));
      if (meeting.empty()) return;
      const auto shape = Geometry.Polygon(earlier.Area);
      // A part inside the piece, touching none of its rings, is a hole more: no overlay, whose
      // snapping of every point to the grid would be nearly all the work (a pond in each of
      // thousands of lots, under one grass cover).
      TDxfArea holed{earlier.Area.Outer, earlier.Area.Holes};
      const TNearHoles nearHoles(Geometry, earlier.Area, shape, Tolerances.Margin);
      std::vector<TDxfGeometry::TShapePtr> crossing;
      for (const std::size_t k : meeting) {
        std::vector<TDxfArea> polygons = PartAreas(parts[k]);
        const auto part = parts[k].Shape ? parts[k].Shape : Geometry.Polygon(polygons.front());
        if (polygons.size() == 1 && polygons[0].Holes.empty() && Geometry.ContainsProperly(shape, part)) {
          holed.Holes.push_back(std::move(polygons[0].Outer));
          continue;
        }
        if (Geometry.InteriorsMeet(nearHoles.About(part), part)) crossing.push_back(part);
      }
      if (holed.Holes.size() == earlier.Area.Holes.size() && crossing.empty()) return;
      const std::vector<std::string> tags = OwnTags(*earlier.Entity.Entity);
      Discard(earlier.Entity.Entity);
      if (crossing.empty()) return WritePiece(target, holed, tags);
      for (TDxfArea& piece : Difference(holed, crossing)) WritePiece(target, piece, tags);
    }, nullptr, false);
    for (const TCoverPart& part : parts)
      for (const TDxfArea& piece : PartAreas(part)) WritePiece(target, piece, {tag});
  });
  return overlay;
}

namespace {

// A boundary of a cut, with its label and its box in world coordinates.
struct TBoundary {
  TDxfGeometry::TShapePtr Shape;
  std::string Label;
  TDxfArea Area;
  TDxfBox Box;
  std::string Name;  // its entity's, for what is said of it
};

// Whether the boxes share some ground: boxes meeting only along an edge or at a corner hold
// shapes that share none.
bool ShareGround(const TDxfBox& a, const TDxfBox& b) {
  return std::min(a.MaxX, b.MaxX) > std::max(a.MinX, b.MinX) && std::min(a.MaxY, b.MaxY) > std::max(a.MinY, b.MinY);
}

// The cut of one piece by the boundaries near it: the parts it gives, each handed on with its
// boundary's label, and the rest that no boundary takes.
class TPieceCut {
public:
  using TTake = std::function<void(TDxfArea& part, const std::string& label)>;
  TPieceCut(const TDxfGeometry& geometry, const std::vector<TBoundary>& boundaries, const TDxfBoxIndex& near,
            std::vector<std::size_t>& tookFrom, TTake take)
      : Geometry(geometry), Boundaries(boundaries), Near(near), TookFrom(tookFrom), Taken(std::move(take)) {}

  // One boundary after another, each taking its ground from what is left.
  TDxfGeometry::TShapePtr Stepwise(const TDxfArea& piece, const std::vector<std::size_t>& meeting) {
    auto rest = Geometry.Polygon(piece);
    const TDxfBox box = DxfRingBox(piece.Outer);
    for (const std::size_t b : meeting) {
      const TBoundary& boundary = Boundaries[b];
      if (!ShareGround(box, boundary.Box)) continue;
      // A piece wholly in a boundary, or a boundary within a piece touching none of its
      // edges, is cut without an overlay: on a long outline the overlay's snapping to the
      // grid is nearly all the work.
      if (Geometry.Covers(boundary.Shape, rest)) {
        Take(Geometry.Areas(rest), boundary.Label);
        return Geometry.Empty();
      }
      if (Geometry.ContainsProperly(rest, boundary.Shape))
        if (auto holed = Geometry.WithHole(rest, boundary.Shape)) {
          Take(Geometry.Areas(boundary.Shape), boundary.Label);
          rest = std::move(holed);
          continue;
        }
      const auto inside = Geometry.Intersection(rest, boundary.Shape);
      if (Geometry.IsEmpty(inside)) continue;
      Take(Geometry.Areas(inside), boundary.Label);
      rest = Geometry.Difference(rest, boundary.Shape);
    }
    return rest;
  }

  // Each boundary takes the piece's ground but what an earlier boundary took, worked out near it
  // alone (the piece's outline with only the holes near the boundary); what no boundary took is
  // what is left. The piece itself, of thousands of holes, is never one shape.
  TDxfGeometry::TShapePtr NearEach(const TDxfArea& piece, std::size_t number, const std::vector<std::size_t>& meeting) {
    TDxfBoxIndex nearHoles;
    const double margin = Geometry.GetTolerance().Margin;
    for (const TDxfRing& hole : piece.Holes) nearHoles.Add(DxfRingBox(hole, margin));
    std::vector<bool> holeTaken(piece.Holes.size());
    const auto outline = Geometry.Polygon({piece.Outer, {}});
    std::vector<TDxfGeometry::TShapePtr> taken;
    double takenArea = 0;
    // A boundary's prepared shape serves its own turn and the turns of the later boundaries
    // near it (the last of them first here); past those it goes, so that a piece under
    // thousands of boundaries does not hold all their indexes at once.
    std::multimap<std::size_t, std::size_t> prepared;
    auto unprepareBefore = [&](std::size_t turn) {
      while (!prepared.empty() && prepared.begin()->first < turn) {
        Geometry.Unprepare(Boundaries[prepared.begin()->second].Shape);
        prepared.erase(prepared.begin());
      }
    };
    for (const std::size_t b : meeting) {
      unprepareBefore(b);
      const TBoundary& boundary = Boundaries[b];
      const std::vector<std::size_t> neighbours = Near.Meeting(Near.Box(b));
      prepared.emplace(neighbours.back(), b);
      const std::vector<std::size_t> holes = nearHoles.Meeting(Near.Box(b));
      std::vector<std::size_t> within;  // the holes the boundary holds whole
      auto inside = GroundWithoutOverlay(piece, outline, boundary, holes, within);
      if (!inside) {
        TDxfArea local{piece.Outer, {}};
        for (const std::size_t h : holes) local.Holes.push_back(piece.Holes[h]);
        inside = Geometry.Intersection(Geometry.Polygon(local), boundary.Shape);
      }
      if (Geometry.IsEmpty(inside)) continue;
      // Neighbours share edges, not ground: only one whose ground meets this one's is cut away.
      for (const std::size_t earlier : neighbours)
        if (earlier < b && TookFrom[earlier] == number + 1 && ShareGround(Boundaries[earlier].Box, boundary.Box) &&
            !Geometry.IsEmpty(inside) && Geometry.InteriorsMeet(Boundaries[earlier].Shape, inside))
          inside = Geometry.Difference(inside, Boundaries[earlier].Shape);
      if (Geometry.IsEmpty(inside)) continue;
      TookFrom[b] = number + 1;
      taken.push_back(boundary.Shape);
      takenArea += Geometry.Area(inside);
      for (const std::size_t h : within) holeTaken[h] = true;
      Take(Geometry.Areas(inside), boundary.Label);
    }
    unprepareBefore(Boundaries.size());
    // The boundaries' grounds are apart: when they add up to the piece, what is left could
    // only be slivers, which no piece keeps.
    double pieceArea = std::abs(DxfRingArea(piece.Outer));
    for (const TDxfRing& hole : piece.Holes) pieceArea -= std::abs(DxfRingArea(hole));
    if (pieceArea - takenArea < Geometry.GetTolerance().Sliver) return Geometry.Empty();
    // A hole within a boundary's ground is within what the boundaries took: what is left is
    // worked out without it, off the grid, as the grounds taken kept their own coordinates.
    TDxfArea left{piece.Outer, {}};
    for (std::size_t h = 0; h < piece.Holes.size(); ++h)
      if (!holeTaken[h]) left.Holes.push_back(piece.Holes[h]);
    const auto rest = Geometry.Polygon(left);
    return taken.empty() ? rest : Geometry.Difference(rest, Geometry.UnionAll(taken), false);
  }

private:
  void Take(std::vector<TDxfArea> areas, const std::string& label) {
    for (TDxfArea& area : areas) Taken(area, label);
  }

  // A boundary within the piece's outline, whose near holes each lie inside it touching none of
  // its edges or share none of its ground, takes itself with those holes (within): no overlay
  // needed (a lot and its pond in a grid). Null when that is not so.
  TDxfGeometry::TShapePtr GroundWithoutOverlay(const TDxfArea& piece, const TDxfGeometry::TShapePtr& outline,
                                               const TBoundary& boundary, const std::vector<std::size_t>& holes,
                                               std::vector<std::size_t>& within) const {
    if (!boundary.Area.Holes.empty() || !Geometry.Covers(outline, boundary.Shape)) return nullptr;
    TDxfArea ground{boundary.Area.Outer, {}};
    for (const std::size_t h : holes) {
      const auto hole = Geometry.Polygon({piece.Holes[h], {}});
      if (Geometry.ContainsProperly(boundary.Shape, hole)) {
        ground.Holes.push_back(piece.Holes[h]);
        within.push_back(h);
      } else if (Geometry.InteriorsMeet(boundary.Shape, hole)) {
        return nullptr;
      }
    }
    return Geometry.Polygon(ground);
  }

  const TDxfGeometry& Geometry;
  const std::vector<TBoundary>& Boundaries;
  const TDxfBoxIndex& Near;
  std::vector<std::size_t>& TookFrom;
  TTake Taken;
};

}  // namespace

std::vector<TCadBridge::TWarning> TDxfAreaWork::CutByBoundaries(const std::string& boundaryLayer,
                                                                 const std::string& target, const std::string& key) {
  ChooseOrigin(boundaryLayer);
  const std::string tagKey = TagKey(key);
  std::vector<TBoundary> boundaries;
  TDxfBoxIndex near;  // a boundary's box has its number
  ForEachLayerArea(boundaryLayer, nullptr, [&](TDxfLayerArea& area) {
    // The label given when the labels were last assigned decides, also when it left the area
    // out ("Label="): the key's own tag may be that of an earlier import, before an island was
    // drawn inside. A boundary left out takes no ground, so that the island keeps its own.
    std::string label;
    bool assigned = false;
    for (const std::string& tag : area.Entity.Tags(Drawing)) {
      std::string name, value;
      SplitDxfTag(tag, name, value);
      if (SameText(name, LabelKey)) {
        label = value;
        assigned = true;
        break;
      }
    }
    if (!assigned) label = area.Entity.Tag(Drawing, tagKey);
    if (label.empty()) return;
    near.Add(DxfRingBox(area.Area.Outer, Tolerances.Margin));
    auto shape = Geometry.Polygon(area.Area);
    const TDxfBox box = DxfRingBox(area.Area.Outer);
    boundaries.push_back({std::move(shape), label, std::move(area.Area), box, EntityNames(area.Entity, area.Members)});
  });
  boundaries.shrink_to_fit();  // held through the whole cut
  // Boundaries that share ground: the earlier takes what they share, which the later then lacks.
  // Each boundary is prepared for its own turn alone, so that thousands are not held so at once.
  std::vector<TCadBridge::TWarning> warnings;
  for (std::size_t b = 0; b < boundaries.size(); ++b) {
    const TBoundary& later = boundaries[b];
    for (const std::size_t e : near.Meeting(near.Box(b))) {
      const TBoundary& earlier = boundaries[e];
      // Areas of one number are one subcatchment whichever takes the ground they share (a
      // coloured map's fill over its polyline): no overlap to tell.
      if (e >= b || SameText(earlier.Label, later.Label) || !ShareGround(earlier.Box, later.Box) ||
          !Geometry.InteriorsMeet(later.Shape, earlier.Shape))
        continue;
      const double shared = SharedGround(earlier.Shape, later.Shape);
      if (shared == 0) continue;
      const std::string pair = earlier.Name + " (" + earlier.Label + ") and " + later.Name + " (" + later.Label + ")";
      warnings.push_back({"Warning: the areas " + pair + " on layer " + boundaryLayer + " overlap by " + FormatArea(shared) +
                              " square drawing units: the overlap is counted in " + earlier.Label +
                              " alone, the earlier in the drawing",
                          "areas on layer " + boundaryLayer + " overlap, each overlap counted in the earlier",
                          pair + ": " + FormatArea(shared)});
    }
    Geometry.Unprepare(later.Shape);
  }
  // The piece that boundary last took ground from (one past its number), for the cut at once.
  std::vector<std::size_t> tookFrom(boundaries.size(), 0);
  ReplacePieces([&] {
    // The pieces one at a time. A piece under a few boundaries has its parts written together
    // once it is cut: written as they come, their records would stand between the cut's
    // short-lived shapes, and the holes those leave would be too small for what the import
    // makes next. A piece under thousands (the grass about every lot) has each written as it
    // comes, so that they are not held all at once beside the piece.
    std::size_t p = 0;
    ForEachLayerArea(target, nullptr, [&](const TDxfLayerArea& piece) {
      const std::size_t number = p++;
      // Boundaries whose boxes stand apart from the piece's (beyond what the overlay's grid can
      // close) share no ground with it.
      std::vector<std::size_t> meeting = near.Meeting(DxfRingBox(piece.Area.Outer, Tolerances.Margin));
      // A boundary whose box only touches the piece's along a side (the lots along a road) shares
      // none of its ground: no overlay is asked to find that out.
      const TDxfBox box = DxfRingBox(piece.Area.Outer);
      std::erase_if(meeting, [&](std::size_t b) { return !ShareGround(box, boundaries[b].Box); });
      if (meeting.empty()) return;  // outside every boundary: left as it stands
      const std::vector<std::string> tags = OwnTags(*piece.Entity.Entity);
      bool replaced = false;
      auto write = [&](const TDxfArea& part, const std::string& label) {
        if (!replaced) Discard(piece.Entity.Entity);
        replaced = true;
        std::vector<std::string> partTags;
        for (const std::string& tag : tags) {
          std::string tagName, value;
          SplitDxfTag(tag, tagName, value);
          if (!SameText(tagName, tagKey)) partTags.push_back(tag);
        }
        if (!label.empty()) partTags.push_back(tagKey + "=" + label);
        WritePiece(target, part, partTags);
      };
      // Each step of a stepwise cut redoes what is left of the piece, which holds the edges of
      // every boundary cut so far.
      TDxfGeometry::TShapePtr rest;
      if (meeting.size() <= StepwiseCount) {
        std::vector<std::pair<TDxfArea, std::string>> parts;
        TPieceCut cut(Geometry, boundaries, near, tookFrom,
                      [&](TDxfArea& part, const std::string& label) { parts.emplace_back(std::move(part), label); });
        rest = cut.Stepwise(piece.Area, meeting);
        for (const auto& [part, label] : parts) write(part, label);
      } else {
        rest = TPieceCut(Geometry, boundaries, near, tookFrom, write).NearEach(piece.Area, number, meeting);
      }
      if (!replaced) return;  // no boundary took any of it: left as it stands
      for (const TDxfArea& part : Geometry.Areas(rest)) WritePiece(target, part, tags);
    }, nullptr, false);
  });
  return warnings;
}

std::vector<TCadBridge::TLayerOverlap> TDxfAreaWork::LayerOverlaps(const std::vector<std::string>& layers) {
  struct TArea {
    std::size_t Layer;  // the first place of its layer in the list
    std::string Name;
    TDxfGeometry::TShapePtr Shape;
    TDxfBox Box;
    double Ground;
  };
  std::vector<TArea> areas;
  TDxfBoxIndex near;
  std::vector<std::size_t> lastPlace(layers.size());  // by the first place of a layer
  // The geometry is taken about the first layer that holds anything.
  for (const std::string& layer : layers)
    if (!EntitiesOn(layer).empty()) {
      ChooseOrigin(layer);
      break;
    }
  for (std::size_t l = 0; l < layers.size(); ++l) {
    std::size_t first = 0;
    while (!SameText(layers[first], layers[l])) ++first;
    lastPlace[first] = l;
    if (first != l) continue;  // read once
    ForEachLayerArea(layers[l], nullptr, [&](TDxfLayerArea& area) {
      near.Add(DxfRingBox(area.Area.Outer, Tolerances.Margin));
      auto shape = Geometry.Polygon(area.Area);
      const double ground = Geometry.Area(shape);
      areas.push_back({l, EntityNames(area.Entity, area.Members), std::move(shape), DxfRingBox(area.Area.Outer), ground});
    });
  }
  std::vector<TCadBridge::TLayerOverlap> overlaps;
  for (std::size_t b = 0; b < areas.size(); ++b) {
    const TArea& later = areas[b];
    if (lastPlace[later.Layer] != later.Layer && later.Ground >= Tolerances.Sliver)
      overlaps.push_back({later.Layer, lastPlace[later.Layer], later.Name, later.Name, later.Ground});
    for (const std::size_t e : near.Meeting(near.Box(b))) {
      const TArea& earlier = areas[e];
      if (e >= b || earlier.Layer == later.Layer || !ShareGround(earlier.Box, later.Box) ||
          !Geometry.InteriorsMeet(later.Shape, earlier.Shape))
        continue;
      const double shared = SharedGround(earlier.Shape, later.Shape);
      if (shared == 0) continue;
      const bool inOrder = earlier.Layer < later.Layer;
      overlaps.push_back({inOrder ? earlier.Layer : later.Layer, inOrder ? later.Layer : earlier.Layer,
                          inOrder ? earlier.Name : later.Name, inOrder ? later.Name : earlier.Name, shared});
    }
    // Prepared for its own turn alone, so that thousands of areas are not held so at once.
    Geometry.Unprepare(later.Shape);
  }
  return overlaps;
}

// ---- Labels, hatching and the table ----

void TDxfAreaWork::LabelAreas(const std::string& areaLayer, const std::string& textLayer,
                              double height) {
  for (const TDxfLayerArea& area : LayerAreas(areaLayer, nullptr, false)) {
    const std::string cover = area.Entity.Tag(Drawing, "GroundCover");
    if (cover.empty()) continue;
    const TDxfPoint at = Geometry.PointOnSurface(Geometry.Polygon(area.Area));
    const std::string x = DxfNumber(at.X), y = DxfNumber(at.Y);
    std::vector<TDxfPair> pairs{{0, "TEXT"}};
    if (!Drawing.IsR12()) pairs.insert(pairs.end(), {{100, "AcDbEntity"}});
    pairs.insert(pairs.end(), {{8, WrittenLayer(textLayer)}});
    if (!Drawing.IsR12()) pairs.push_back({100, "AcDbText"});
    pairs.insert(pairs.end(), {{10, x}, {20, y}, {30, "0.0"}, {40, DxfNumber(height)},
                               {1, cover}, {72, "1"}, {11, x}, {21, y}, {31, "0.0"}});
    if (!Drawing.IsR12()) pairs.push_back({100, "AcDbText"});
    pairs.push_back({73, "2"});
    std::vector<std::unique_ptr<TDxfRecord>> records;
    records.push_back(NewDxfRecord("ENTITIES", std::move(pairs)));
    Drawing.AppendEntity(std::move(records));
  }
}

std::unique_ptr<TDxfRecord> TDxfAreaWork::HatchRecord(const std::string& layer, const TDxfArea& area, int colour,
                                                      const std::string& pattern, double scale,
                                                      const std::vector<std::string>& tags) {
  const bool solid = SameText(pattern, "SOLID") || pattern.empty();
  const double spacing = 0.125 * (scale > 0 ? scale : 1);
  std::vector<TDxfPair> pairs{{0, "HATCH"}, {100, "AcDbEntity"}, {8, WrittenLayer(layer)}};
  if (colour >= 0) pairs.push_back({62, std::to_string(colour)});
  pairs.insert(pairs.end(), {{100, "AcDbHatch"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"},
                             {210, "0.0"}, {220, "0.0"}, {230, "1.0"},
                             {2, solid ? "SOLID" : pattern}, {70, solid ? "1" : "0"},
                             {71, "0"},
                             {91, std::to_string(1 + area.Holes.size())}});
  auto path = [&](const TDxfRing& ring, bool outer) {
    pairs.insert(pairs.end(), {{92, outer ? "3" : "2"}, {72, "0"}, {73, "1"},
                               {93, std::to_string(ring.size())}});
    for (const TDxfPoint& p : ring)
      pairs.insert(pairs.end(), {{10, DxfNumber(p.X)}, {20, DxfNumber(p.Y)}});
    pairs.push_back({97, "0"});
  };
  path(area.Outer, true);
  for (const TDxfRing& hole : area.Holes) path(hole, false);
  pairs.insert(pairs.end(), {{75, "0"}, {76, "1"}});
  if (!solid) {
    const std::vector<double> angles = HatchAngles(pattern);
    pairs.insert(pairs.end(), {{52, "0.0"}, {41, DxfNumber(scale)}, {77, "0"},
                               {78, std::to_string(angles.size())}});
    for (double angle : angles) {
      const double radians = angle * std::numbers::pi / 180;
      pairs.insert(pairs.end(), {{53, DxfNumber(angle)}, {43, "0.0"}, {44, "0.0"},
                                 {45, DxfNumber(-spacing * std::sin(radians))},
                                 {46, DxfNumber(spacing * std::cos(radians))}, {79, "0"}});
    }
  }
  const TDxfPoint seed = Geometry.PointOnSurface(Geometry.Polygon(area));
  pairs.insert(pairs.end(), {{98, "1"}, {10, DxfNumber(seed.X)}, {20, DxfNumber(seed.Y)}});
  if (!tags.empty()) {
    RegisterTags();
    pairs.push_back({1001, DxfTagApplication});
    for (const std::string& tag : tags) pairs.push_back({1000, tag});
  }
  return NewDxfRecord("ENTITIES", std::move(pairs));
}

void TDxfAreaWork::HatchLayer(const std::string& areaLayer, const std::string& hatchLayer,
                              const std::string& tag, const std::string& pattern, double scale,
                              int colour) {
  // Releases before R2000 have no hatch entity: their hatches are blocks of lines, which this
  // program does not draw.
  if (Drawing.IsR12()) return;
  std::string key, value;
  SplitDxfTag(tag, key, value);
  for (const TDxfLayerArea& area : LayerAreas(areaLayer, nullptr, false)) {
    if (!SameText(area.Entity.Tag(Drawing, key), value)) continue;
    std::vector<std::unique_ptr<TDxfRecord>> records;
    records.push_back(HatchRecord(hatchLayer, area.Area, colour, pattern, scale, {}));
    Drawing.AppendEntity(std::move(records));
  }
}

void TDxfAreaWork::JoinHoles(const std::string& layer) {
  // Releases before R2000 have no hatch entity: a piece keeps its holes as polylines tagged with it.
  if (Drawing.IsR12()) return;
  struct THoled {
    const TDxfRecord* Outline;
    TDxfArea Area;
  };
  std::vector<THoled> holed;
  ForEachLayerArea(layer, nullptr, [&](TDxfLayerArea& area) {
    if (!area.Area.Holes.empty() && area.Outline && area.Entity.Placement == nullptr)
      holed.push_back({area.Entity.Entity, std::move(area.Area)});
  }, nullptr, false);
  if (holed.empty()) return;
  // Lines a tenth of the layer's width apart over eight: seen, not a fill that hides the drawing.
  double extents[4] = {};
  const double scale = Extents(layer, extents) ? std::max(extents[2] - extents[0], extents[3] - extents[1]) / 10 : 1;
  IndexHoles();
  std::vector<const TDxfRecord*> holes;
  for (const THoled& piece : holed) {
    if (const auto own = HolesByOwner.find(LowerCase(piece.Outline->Id())); own != HolesByOwner.end())
      holes.insert(holes.end(), own->second.begin(), own->second.end());
    TDxfRecord* made = Drawing.ReplaceEntity(piece.Outline, HatchRecord(layer, piece.Area, -1, PieceHatchPattern, scale,
                                                                        OwnTags(*piece.Outline)));
    if (made != nullptr) made->ValidArea = true;
  }
  Drawing.DeleteEntities(holes);
  // The index points at records now gone.
  HolesByOwner.clear();
  HolesIndexed = false;
}

void TDxfAreaWork::ForEachRow(const std::string& layer,
                              const std::function<void(const TDxfLayerArea&, const TDxfPoint&, double)>& row) {
  ForEachLayerArea(layer, nullptr, [&](const TDxfLayerArea& area) {
    const auto shape = Geometry.Polygon(area.Area);
    row(area, Geometry.PointOnSurface(shape), Geometry.Area(shape));
  });
}

void TDxfAreaWork::ExportAreas(const std::string& layer, const std::function<void(const std::string& row)>& row) {
  row("Node Number," + AreaHeading(Drawing) + ",AreaID,X-Pos,Y-Pos,Ground Cover,Soil Group,Land Use\r\n");
  ForEachRow(layer, [&](const TDxfLayerArea& area, const TDxfPoint& at, double ground) {
    auto tag = [&](const char* key) { return CsvField(area.Entity.Tag(Drawing, key)); };
    row(tag("NodeNumber") + "," + DxfNumber(ground) + "," + CsvField(area.Entity.Id()) + "," + DxfNumber(at.X) + "," +
        DxfNumber(at.Y) + "," + tag("GroundCover") + "," + tag("SoilGroup") + "," + tag("LandUse") + "\r\n");
  });
}

void TDxfAreaWork::ExportTotals(const std::string& layer, const std::string& key,
                                const std::function<void(const std::string& row)>& row) {
  struct TArea {
    std::string Value, Id;
    TDxfGeometry::TShapePtr Shape;
    TDxfBox Box;
    TDxfPoint At;
  };
  std::vector<TArea> areas;
  TDxfBoxIndex near;
  ForEachLayerArea(layer, nullptr, [&](const TDxfLayerArea& area) {
    auto shape = Geometry.Polygon(area.Area);
    const TDxfPoint at = Geometry.PointOnSurface(shape);
    near.Add(DxfRingBox(area.Area.Outer, Tolerances.Margin));
    areas.push_back({area.Entity.Tag(Drawing, key), area.Entity.Id(), std::move(shape), DxfRingBox(area.Area.Outer), at});
  });
  struct TTotal {
    std::string Value, Ids;
    double Ground = 0;
    TDxfPoint At;
  };
  std::vector<TTotal> totals;
  std::unordered_map<std::string, std::size_t> byValue;  // in lower case
  for (std::size_t b = 0; b < areas.size(); ++b) {
    const TArea& area = areas[b];
    // Ground a labelled area shares with earlier ones is theirs, as the cut gives it (and names
    // the overlap): each counts the ground it kept.
    std::vector<TDxfGeometry::TShapePtr> earlier;
    if (!area.Value.empty())
      for (const std::size_t e : near.Meeting(near.Box(b)))
        if (e < b && !areas[e].Value.empty() && ShareGround(areas[e].Box, area.Box) &&
            Geometry.InteriorsMeet(area.Shape, areas[e].Shape))
          earlier.push_back(areas[e].Shape);
    double ground = Geometry.Area(area.Shape);
    if (!earlier.empty()) ground -= Geometry.Area(Geometry.Intersection(area.Shape, Geometry.UnionAll(earlier)));
    // Prepared for its own turn alone, so that thousands of areas are not held so at once.
    Geometry.Unprepare(area.Shape);
    const auto [found, added] = byValue.try_emplace(LowerCase(area.Value), totals.size());
    if (added || area.Value.empty()) {
      totals.push_back({area.Value, area.Id, ground, area.At});
      continue;
    }
    TTotal& total = totals[found->second];
    total.Ground += ground;
    // The parts of one entity (a ring touching itself) name it once.
    const std::string ids = " " + total.Ids + " ";
    if (ids.find(" " + area.Id + " ") == std::string::npos) total.Ids += " " + area.Id;
  }
  row("Node Number," + AreaHeading(Drawing) + ",AreaID,X-Pos,Y-Pos,Ground Cover,Soil Group,Land Use\r\n");
  for (const TTotal& total : totals)
    row(CsvField(total.Value) + "," + DxfNumber(total.Ground) + "," + CsvField(total.Ids) + "," + DxfNumber(total.At.X) +
        "," + DxfNumber(total.At.Y) + ",,,\r\n");
}
