// Watershed operations on drawing layers: closed areas, labels, overlay, cutting, hatching and
// the sub-area table.
#include "exchange/DxfAreas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <unordered_set>

#include "platform/Exception.h"
#include "project/Sutils.h"

namespace {

constexpr const char* HoleTag = "HoleOf";
constexpr const char* LabelKey = "Label";
// Overlaying areas one after another in drawing order costs about the count times the points
// that all of them hold (each step redoes all the ground taken so far): up to this much, that is
// how it is done. Beyond (a cover of a pond in each of a thousand lots, or a piece of ground
// holding them all as holes), the cover is united at once and each boundary's ground is cut from
// the piece on its own. The ground is the same; the points of a piece may start at another
// corner, and pieces may come in another order.
constexpr double StepwiseWork = 1e6;

double PointCount(const TDxfArea& area) {
  double count = static_cast<double>(area.Outer.size());
  for (const TDxfRing& hole : area.Holes) count += static_cast<double>(hole.size());
  return count;
}

// Drawing units by which boxes are grown before they are compared: far more than the overlay's
// grid can move a point, far less than any area.
constexpr double BoxMargin = 1e-6;



std::string TagKey(const std::string& key) {
  std::string trimmed = Trim(key);
  while (!trimmed.empty() && trimmed.back() == '=') trimmed.pop_back();
  return trimmed.empty() ? LabelKey : trimmed;
}

// A point to take the geometry about: near the data, so that state-plane coordinates lose nothing
// in the products of the polygon operations; rounded, so that taking it away is exact.
TDxfPoint DrawingOrigin(const TDxfDrawing& drawing) {
  // The layers in the order of their first entities, gathered before any layer's extents are
  // asked for: the list of every entity is let go before the extents make lists of their own.
  std::vector<std::string> layers;
  {
    std::unordered_set<std::string> seen;
    for (const TDxfRecord* entity : drawing.Entities())
      if (std::string layer = entity->Layer(); seen.insert(layer).second) layers.push_back(std::move(layer));
  }
  for (const std::string& layer : layers) {
    double extents[4];
    if (!drawing.LayerExtents(layer, extents)) continue;
    return {std::round(extents[0] / 1000) * 1000, std::round(extents[1] / 1000) * 1000};
  }
  return {};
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

// A closed polyline that is no area (crossing itself) takes no ground: with the polyline checks
// off, this is the only word the user gets of it.
void AppendFaultWarnings(const std::vector<TDxfAreaFault>& faults, const std::string& layer,
                         std::vector<std::string>& warnings) {
  for (const TDxfAreaFault& fault : faults)
    warnings.push_back("Warning: the area EntityID " + fault.Entity->Id() + " on layer " + layer +
                       " is no valid area (" + fault.Reason + "): its ground is left out");
}

std::string FormatArea(double area) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", area);
  return text;
}

}  // namespace

void SplitDxfTag(const std::string& tag, std::string& key, std::string& value) {
  const auto equals = tag.find('=');
  key = Trim(tag.substr(0, equals));
  value = equals == std::string::npos ? std::string() : tag.substr(equals + 1);
}

TDxfAreaWork::TDxfAreaWork(TDxfDrawing& drawing)
    : Drawing(drawing), Geometry(DrawingOrigin(drawing)) {}

// ---- Reading ----

std::vector<TDxfLayerArea> TDxfAreaWork::LayerAreas(const std::string& layer,
                                                    std::vector<TDxfAreaFault>* faults) {
  std::vector<TDxfLayerArea> areas;
  ForEachLayerArea(layer, faults, [&](TDxfLayerArea& area) { areas.push_back(std::move(area)); });
  return areas;
}

void TDxfAreaWork::ForEachLayerArea(const std::string& layer, std::vector<TDxfAreaFault>* faults,
                                    const std::function<void(TDxfLayerArea&)>& visit) {
  const std::vector<TDxfRecord*> entities = Drawing.EntitiesOn(layer);
  // The holes first, by the id of their area, so that each area is whole when it is visited.
  std::vector<bool> hole(entities.size());
  std::unordered_map<std::string, std::vector<TDxfRing>> holes;
  for (std::size_t i = 0; i < entities.size(); ++i) {
    const std::string owner = entities[i]->Tag(DxfTagApplication, HoleTag);
    if (owner.empty()) continue;
    hole[i] = true;
    TDxfRing ring;
    bool closed = false;
    if (DxfOutline(Drawing, *entities[i], ring, closed) && closed && ring.size() >= 3)
      holes[LowerCase(owner)].push_back(std::move(ring));
  }
  for (std::size_t i = 0; i < entities.size(); ++i) {
    if (hole[i]) continue;
    TDxfRecord* entity = entities[i];
    TDxfRing ring;
    bool closed = false;
    if (!DxfOutline(Drawing, *entity, ring, closed) || !closed || ring.size() < 3) continue;
    if (std::string fault = entity->ValidArea ? std::string() : Geometry.Fault({ring, {}}); !fault.empty()) {
      if (faults != nullptr) faults->push_back({entity, std::move(fault)});
      continue;
    }
    entity->ValidArea = true;
    TDxfLayerArea area{entity, {std::move(ring), {}}};
    // The first area of an id takes its holes.
    if (const auto own = holes.find(LowerCase(entity->Id())); own != holes.end()) {
      area.Area.Holes = std::move(own->second);
      holes.erase(own);
    }
    visit(area);
  }
}

std::vector<TDxfAreaWork::TLabel> TDxfAreaWork::Labels(const std::string& layer) const {
  std::vector<TLabel> labels;
  for (const TDxfRecord* entity : Drawing.EntitiesOn(layer)) {
    const std::string type = entity->Type();
    if (type != "TEXT" && type != "MTEXT") continue;
    const bool aligned = type == "TEXT" && (entity->GetInt(72) != 0 || entity->GetInt(73) != 0) &&
                         entity->Has(11);
    TDxfPoint point{entity->GetDouble(aligned ? 11 : 10), entity->GetDouble(aligned ? 21 : 20)};
    // An MTEXT's point is in world coordinates already.
    if (type == "TEXT") DxfToWorld(*entity, point.X, point.Y);
    labels.push_back({Trim(Drawing.PlainText(*entity)), point});
  }
  return labels;
}

TDxfPoint TDxfAreaWork::LabelPosition(const std::string& layer, const std::string& label) const {
  for (const TLabel& text : Labels(layer))
    if (SameText(text.Text, Trim(label))) return text.Position;
  throw Exception("Label " + label + " not found on layer " + layer);
}

// ---- Checks ----

std::vector<std::string> TDxfAreaWork::FindInvalidPolylines(const std::string& layer, bool fix,
                                                            bool* closedAny) {
  std::vector<std::string> invalid;
  if (closedAny != nullptr) *closedAny = false;
  for (TDxfRecord* entity : Drawing.EntitiesOn(layer)) {
    const std::string type = entity->Type();
    if (type != "LWPOLYLINE" && type != "POLYLINE") continue;
    std::string fault = DxfAreaFault(Drawing, *entity);
    if (fault == "not closed" && fix) {
      TDxfRing ring;
      bool closed = false;
      DxfOutline(Drawing, *entity, ring, closed);
      if (std::hypot(ring.front().X - ring.back().X, ring.front().Y - ring.back().Y) <=
          DxfChordTolerance) {
        entity->SetInt(70, entity->GetInt(70) | 1);
        if (closedAny != nullptr) *closedAny = true;
        fault = DxfAreaFault(Drawing, *entity);
      }
    }
    if (!fault.empty()) invalid.push_back(entity->Id());
  }
  return invalid;
}

// ---- Labels ----

std::vector<std::string> TDxfAreaWork::AssignLabels(const std::string& textLayer,
                                                    const std::string& polylineLayer,
                                                    const std::string& key) {
  const std::string tagKey = TagKey(key);
  const std::vector<TLabel> labels = Labels(textLayer);
  std::vector<std::string> warnings;
  std::vector<TDxfAreaFault> faults;
  const std::vector<TDxfLayerArea> areas = LayerAreas(polylineLayer, &faults);
  AppendFaultWarnings(faults, polylineLayer, warnings);
  TDxfBoxIndex near;
  for (const TLabel& label : labels)
    near.Add({label.Position.X, label.Position.Y, label.Position.X, label.Position.Y});
  for (const TDxfLayerArea& area : areas) {
    const auto shape = Geometry.Polygon(area.Area);
    std::vector<std::string> inside;
    for (const std::size_t k : near.Meeting(DxfRingBox(area.Area.Outer)))
      if (Geometry.Contains(shape, labels[k].Position)) inside.push_back(labels[k].Text);
    // The cut reads the label under "Label" whatever the key, so that it sees this assignment
    // and not a key's tag left by an earlier one.
    const std::string label = inside.size() == 1 ? inside.front() : std::string();
    for (const std::string& name : {tagKey, std::string(LabelKey)}) {
      if (area.Entity->Tag(DxfTagApplication, name) != label)
        area.Entity->SetTag(DxfTagApplication, name, label);
      if (SameText(name, LabelKey)) break;
    }
    if (inside.size() == 1) continue;
    std::string found;
    for (const std::string& text : inside) found += (found.empty() ? "" : ", ") + text;
    warnings.push_back("Warning: the area EntityID " + area.Entity->Id() + " on layer " +
                       polylineLayer + (inside.empty() ? " has no label" : " has " +
                       std::to_string(inside.size()) + " labels (" + found + ")") +
                       " on layer " + textLayer + ": its area of " +
                       FormatArea(Geometry.Area(shape)) + " square drawing units is left out");
  }
  Drawing.RegisterApplication(DxfTagApplication);
  return warnings;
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

TDxfRecord* TDxfAreaWork::WriteRings(const std::string& layer, const TDxfArea& area,
                                     const std::vector<std::string>& tags) {
  RegisterTags();
  if (!ModelSpace) ModelSpace = Drawing.ModelSpaceOwner();
  auto writeRing = [&](const TDxfRing& ring, const std::vector<std::string>& ringTags) {
    std::vector<std::unique_ptr<TDxfRecord>> records;
    TDxfRecordGroups groups;
    const auto add = [&groups](std::initializer_list<std::pair<int, std::string_view>> list) {
      for (const auto& [code, value] : list) groups.Add(code, value);
    };
    if (Drawing.IsR12()) {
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
    if (Drawing.IsR12()) {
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

void TDxfAreaWork::Discard(const TDxfRecord* outline) {
  if (!HolesIndexed) {
    for (const TDxfRecord* entity : Drawing.Entities())
      if (const std::string owner = entity->Tag(DxfTagApplication, HoleTag); !owner.empty())
        HolesByOwner[LowerCase(owner)].push_back(entity);
    HolesIndexed = true;
  }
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

std::vector<std::string> TDxfAreaWork::OverlayLayer(const std::string& source,
                                                    const std::string& target,
                                                    const std::string& tag) {
  std::vector<TDxfAreaFault> faults;
  const std::vector<TDxfLayerArea> areas = LayerAreas(source, &faults);
  std::vector<std::string> warnings;
  AppendFaultWarnings(faults, source, warnings);
  double points = 0;
  for (const TDxfLayerArea& area : areas) points += PointCount(area.Area);
  auto cover = Geometry.Empty();
  if (static_cast<double>(areas.size()) * points <= StepwiseWork) {
    for (const TDxfLayerArea& area : areas) cover = Geometry.Union(cover, Geometry.Polygon(area.Area));
  } else {
    std::vector<TDxfGeometry::TShapePtr> shapes;
    for (const TDxfLayerArea& area : areas) shapes.push_back(Geometry.Polygon(area.Area));
    cover = Geometry.UnionAll(shapes);
  }
  if (Geometry.IsEmpty(cover)) return warnings;
  ReplacePieces([&] {
    for (const TDxfLayerArea& earlier : LayerAreas(target)) {
      const auto shape = Geometry.Polygon(earlier.Area);
      if (Geometry.IsEmpty(Geometry.Intersection(shape, cover))) continue;
      const std::vector<std::string> tags = OwnTags(*earlier.Entity);
      const auto rest = Geometry.Difference(shape, cover);
      Discard(earlier.Entity);
      for (const TDxfArea& piece : Geometry.Areas(rest)) WritePiece(target, piece, tags);
    }
    for (const TDxfArea& piece : Geometry.Areas(cover)) WritePiece(target, piece, {tag});
  });
  return warnings;
}

void TDxfAreaWork::CutByBoundaries(const std::string& boundaryLayer, const std::string& target,
                                   const std::string& key) {
  const std::string tagKey = TagKey(key);
  struct TBoundary {
    TDxfGeometry::TShapePtr Shape;
    std::string Label;
    TDxfArea Area;
  };
  std::vector<TBoundary> boundaries;
  TDxfBoxIndex near;  // a boundary's box has its number
  ForEachLayerArea(boundaryLayer, nullptr, [&](TDxfLayerArea& area) {
    // The label given when the labels were last assigned decides, also when it left the area
    // out ("Label="): the key's own tag may be that of an earlier import, before an island was
    // drawn inside. A boundary left out takes no ground, so that the island keeps its own.
    std::string label;
    bool assigned = false;
    for (const std::string& tag : area.Entity->Tags(DxfTagApplication)) {
      std::string name, value;
      SplitDxfTag(tag, name, value);
      if (SameText(name, LabelKey)) {
        label = value;
        assigned = true;
        break;
      }
    }
    if (!assigned) label = area.Entity->Tag(DxfTagApplication, tagKey);
    if (label.empty()) return;
    near.Add(DxfRingBox(area.Area.Outer, BoxMargin));
    auto shape = Geometry.Polygon(area.Area);
    boundaries.push_back({std::move(shape), label, std::move(area.Area)});
  });
  boundaries.shrink_to_fit();  // held through the whole cut
  // The piece that boundary last took ground from (one past its number), for the cut at once.
  std::vector<std::size_t> tookFrom(boundaries.size(), 0);
  ReplacePieces([&] {
    // The pieces one at a time. A piece's parts are written together once it is cut: written
    // as they come, their records would stand between the cut's short-lived shapes, and the
    // holes those leave would be too small for what the import makes next.
    std::size_t p = 0;
    ForEachLayerArea(target, nullptr, [&](const TDxfLayerArea& piece) {
      const std::size_t number = p++;
      auto rest = Geometry.Polygon(piece.Area);
      const std::vector<std::string> tags = OwnTags(*piece.Entity);
      std::vector<std::pair<TDxfArea, std::string>> parts;
      // Boundaries whose boxes stand apart from the piece's (beyond what the overlay's grid can
      // close) share no ground with it.
      const std::vector<std::size_t> meeting = near.Meeting(DxfRingBox(piece.Area.Outer, BoxMargin));
      if (static_cast<double>(meeting.size()) * PointCount(piece.Area) <= StepwiseWork) {
        for (const std::size_t b : meeting) {
          const TBoundary& boundary = boundaries[b];
          // A piece wholly in a boundary, or a boundary within a piece touching none of its
          // edges, is cut without an overlay: on a long outline the overlay's snapping to the
          // grid is nearly all the work.
          if (Geometry.Covers(boundary.Shape, rest)) {
            for (TDxfArea& part : Geometry.Areas(rest)) parts.emplace_back(std::move(part), boundary.Label);
            rest = Geometry.Empty();
            break;
          }
          if (Geometry.ContainsProperly(rest, boundary.Shape))
            if (auto holed = Geometry.WithHole(rest, boundary.Shape)) {
              for (TDxfArea& part : Geometry.Areas(boundary.Shape)) parts.emplace_back(std::move(part), boundary.Label);
              rest = std::move(holed);
              continue;
            }
          const auto inside = Geometry.Intersection(rest, boundary.Shape);
          if (Geometry.IsEmpty(inside)) continue;
          for (TDxfArea& part : Geometry.Areas(inside)) parts.emplace_back(std::move(part), boundary.Label);
          rest = Geometry.Difference(rest, boundary.Shape);
        }
      } else {
        // Each boundary takes the piece's ground but what an earlier boundary took, worked out
        // near it alone (the piece's outline with only the holes near the boundary); what no
        // boundary took is what is left.
        TDxfBoxIndex nearHoles;
        for (const TDxfRing& hole : piece.Area.Holes) nearHoles.Add(DxfRingBox(hole, BoxMargin));
        const auto outline = Geometry.Polygon({piece.Area.Outer, {}});
        // A boundary within the piece's outline, whose near holes each lie inside it touching
        // none of its edges or share none of its ground, takes itself with those holes: no
        // overlay needed (a lot and its pond in a grid). Null when that is not so.
        auto groundWithoutOverlay = [&](const TBoundary& boundary, const std::vector<std::size_t>& holes) {
          TDxfGeometry::TShapePtr none;
          if (!boundary.Area.Holes.empty() || !Geometry.Covers(outline, boundary.Shape)) return none;
          TDxfArea ground{boundary.Area.Outer, {}};
          for (const std::size_t h : holes) {
            const auto hole = Geometry.Polygon({piece.Area.Holes[h], {}});
            if (Geometry.ContainsProperly(boundary.Shape, hole))
              ground.Holes.push_back(piece.Area.Holes[h]);
            else if (Geometry.InteriorsMeet(boundary.Shape, hole))
              return none;
          }
          return Geometry.Polygon(ground);
        };
        std::vector<TDxfGeometry::TShapePtr> taken;
        double takenArea = 0;
        // A boundary's prepared shape serves its own turn and the turns of the later boundaries
        // near it (the last of them first here); past those it goes, so that a piece under
        // thousands of boundaries does not hold all their indexes at once.
        std::multimap<std::size_t, std::size_t> prepared;
        auto unprepareBefore = [&](std::size_t turn) {
          while (!prepared.empty() && prepared.begin()->first < turn) {
            Geometry.Unprepare(boundaries[prepared.begin()->second].Shape);
            prepared.erase(prepared.begin());
          }
        };
        for (const std::size_t b : meeting) {
          unprepareBefore(b);
          const std::vector<std::size_t> neighbours = near.Meeting(near.Box(b));
          prepared.emplace(neighbours.back(), b);
          const std::vector<std::size_t> holes = nearHoles.Meeting(near.Box(b));
          auto inside = groundWithoutOverlay(boundaries[b], holes);
          if (!inside) {
            TDxfArea local{piece.Area.Outer, {}};
            for (const std::size_t h : holes) local.Holes.push_back(piece.Area.Holes[h]);
            inside = Geometry.Intersection(Geometry.Polygon(local), boundaries[b].Shape);
          }
          if (Geometry.IsEmpty(inside)) continue;
          // Neighbours share edges, not ground: only one whose ground meets this one's is cut away.
          for (const std::size_t earlier : neighbours)
            if (earlier < b && tookFrom[earlier] == number + 1 && !Geometry.IsEmpty(inside) &&
                Geometry.InteriorsMeet(boundaries[earlier].Shape, inside))
              inside = Geometry.Difference(inside, boundaries[earlier].Shape);
          if (Geometry.IsEmpty(inside)) continue;
          tookFrom[b] = number + 1;
          taken.push_back(boundaries[b].Shape);
          takenArea += Geometry.Area(inside);
          for (TDxfArea& part : Geometry.Areas(inside)) parts.emplace_back(std::move(part), boundaries[b].Label);
        }
        unprepareBefore(boundaries.size());
        // The boundaries' grounds are apart: when they add up to the piece, what is left could
        // only be slivers, which no piece keeps.
        if (Geometry.Area(rest) - takenArea < DxfSliverArea)
          rest = Geometry.Empty();
        else if (!taken.empty())
          rest = Geometry.Difference(rest, Geometry.UnionAll(taken));
      }
      if (parts.empty()) return;  // outside every boundary: left as it stands
      Discard(piece.Entity);
      for (const auto& [part, label] : parts) {
        std::vector<std::string> partTags;
        for (const std::string& tag : tags) {
          std::string tagName, value;
          SplitDxfTag(tag, tagName, value);
          if (!SameText(tagName, tagKey)) partTags.push_back(tag);
        }
        if (!label.empty()) partTags.push_back(tagKey + "=" + label);
        WritePiece(target, part, partTags);
      }
      for (const TDxfArea& part : Geometry.Areas(rest)) WritePiece(target, part, tags);
    });
  });
}

// ---- Labels, hatching and the table ----

void TDxfAreaWork::LabelAreas(const std::string& areaLayer, const std::string& textLayer,
                              double height) {
  for (const TDxfLayerArea& area : LayerAreas(areaLayer)) {
    const std::string cover = area.Entity->Tag(DxfTagApplication, "GroundCover");
    if (cover.empty()) continue;
    const TDxfPoint at = Geometry.PointOnSurface(Geometry.Polygon(area.Area));
    const std::string x = DxfNumber(at.X), y = DxfNumber(at.Y);
    std::vector<TDxfPair> pairs{{0, "TEXT"}};
    if (!Drawing.IsR12()) pairs.insert(pairs.end(), {{100, "AcDbEntity"}});
    pairs.insert(pairs.end(), {{8, textLayer}});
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

void TDxfAreaWork::HatchLayer(const std::string& areaLayer, const std::string& hatchLayer,
                              const std::string& tag, const std::string& pattern, double scale,
                              int colour) {
  // Releases before R2000 have no hatch entity: their hatches are blocks of lines, which this
  // program does not draw.
  if (Drawing.IsR12()) return;
  std::string key, value;
  SplitDxfTag(tag, key, value);
  const bool solid = SameText(pattern, "SOLID") || pattern.empty();
  const double spacing = 0.125 * (scale > 0 ? scale : 1);
  for (const TDxfLayerArea& area : LayerAreas(areaLayer)) {
    if (!SameText(area.Entity->Tag(DxfTagApplication, key), value)) continue;
    std::vector<TDxfPair> pairs{{0, "HATCH"}, {100, "AcDbEntity"}, {8, hatchLayer}};
    if (colour >= 0) pairs.push_back({62, std::to_string(colour)});
    pairs.insert(pairs.end(), {{100, "AcDbHatch"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"},
                               {210, "0.0"}, {220, "0.0"}, {230, "1.0"},
                               {2, solid ? "SOLID" : pattern}, {70, solid ? "1" : "0"},
                               {71, "0"},
                               {91, std::to_string(1 + area.Area.Holes.size())}});
    auto path = [&](const TDxfRing& ring, bool outer) {
      pairs.insert(pairs.end(), {{92, outer ? "3" : "2"}, {72, "0"}, {73, "1"},
                                 {93, std::to_string(ring.size())}});
      for (const TDxfPoint& p : ring)
        pairs.insert(pairs.end(), {{10, DxfNumber(p.X)}, {20, DxfNumber(p.Y)}});
      pairs.push_back({97, "0"});
    };
    path(area.Area.Outer, true);
    for (const TDxfRing& hole : area.Area.Holes) path(hole, false);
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
    const TDxfPoint seed = Geometry.PointOnSurface(Geometry.Polygon(area.Area));
    pairs.insert(pairs.end(), {{98, "1"}, {10, DxfNumber(seed.X)}, {20, DxfNumber(seed.Y)}});
    std::vector<std::unique_ptr<TDxfRecord>> records;
    records.push_back(NewDxfRecord("ENTITIES", std::move(pairs)));
    Drawing.AppendEntity(std::move(records));
  }
}

void TDxfAreaWork::ExportAreas(const std::string& layer, const std::function<void(const std::string& row)>& row) {
  row("Node Number," + AreaHeading(Drawing) + ",AreaID,X-Pos,Y-Pos,Ground Cover,Soil Group,Land Use\r\n");
  ForEachLayerArea(layer, nullptr, [&](const TDxfLayerArea& area) {
    const auto shape = Geometry.Polygon(area.Area);
    const TDxfPoint at = Geometry.PointOnSurface(shape);
    auto tag = [&](const char* key) { return CsvField(area.Entity->Tag(DxfTagApplication, key)); };
    row(tag("NodeNumber") + "," + DxfNumber(Geometry.Area(shape)) + "," + CsvField(area.Entity->Id()) + "," +
        DxfNumber(at.X) + "," + DxfNumber(at.Y) + "," + tag("GroundCover") + "," + tag("SoilGroup") + "," +
        tag("LandUse") + "\r\n");
  });
}
