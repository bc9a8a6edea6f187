// Block references followed into their blocks: each entity they place, on its layer, with the
// transform from its block to the world.
#include "exchange/DxfBlocks.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "exchange/DxfCodePages.h"
#include "project/Sutils.h"

namespace {

// The id of an entity within its block: its handle, or its place there (R12 blocks have none).
std::string OwnId(const TDxfRecord& entity, std::uint32_t ordinal) {
  std::string id = entity.Get(5);
  if (id.empty()) id.append(1, '#').append(std::to_string(ordinal));
  return id;
}

// The cell (row, column) of a reference in the reference's own plane: the block's base point to
// the insertion point, scaled, rotated and moved along the array's rows and columns (written in the
// reference's rotated frame). Heights too: a block's entities stand above its base point by their
// own heights, scaled by the reference's z scale.
TDxfTransform CellInPlane(const TDxfRecord& reference, const TDxfRecord& block, int row, int column) {
  const double angle = reference.GetDouble(50) * std::numbers::pi / 180;
  const double c = std::cos(angle), s = std::sin(angle);
  const double sx = reference.GetDouble(41, 1), sy = reference.GetDouble(42, 1), sz = reference.GetDouble(43, 1);
  const double ox = column * reference.GetDouble(44), oy = row * reference.GetDouble(45);
  const double bx = block.GetDouble(10), by = block.GetDouble(20), bz = block.GetDouble(30);
  // p -> R S (p - base) + R offset + insertion.
  const double m00 = c * sx, m01 = -s * sy, m10 = s * sx, m11 = c * sy;
  const double tx = reference.GetDouble(10) + c * ox - s * oy - (m00 * bx + m01 * by);
  const double ty = reference.GetDouble(20) + s * ox + c * oy - (m10 * bx + m11 * by);
  const double tz = reference.GetDouble(30) - sz * bz;
  return {m00, m01, tx, m10, m11, ty, 0, 0, 0, 0, sz, tz};
}

}  // namespace

// ---- An entity placed ----

std::string TDxfPlaced::Id() const {
  return Placement == nullptr ? Entity->Id() : Placement->Id + "/" + OwnId(*Entity, Ordinal);
}

std::string TDxfPlaced::Layer() const {
  std::string layer = Entity->Layer();
  return Placement != nullptr && SameText(layer, "0") ? Placement->Layer : layer;
}

std::string TDxfPlaced::OwnerLayer() const {
  if (Owner == nullptr) return {};
  std::string layer = Owner->Layer();
  return Placement != nullptr && SameText(layer, "0") ? Placement->Layer : layer;
}

std::vector<std::string> TDxfPlaced::Tags(const TDxfDrawing& drawing) const {
  if (Placement == nullptr) return Entity->Tags(DxfTagApplication);
  const auto found = drawing.PlacedTags.find(LowerCase(Id()));
  return found == drawing.PlacedTags.end() ? std::vector<std::string>{} : found->second;
}

std::string TDxfPlaced::Tag(const TDxfDrawing& drawing, const std::string& key) const {
  if (Placement == nullptr) return Entity->Tag(DxfTagApplication, key);
  for (const std::string& tag : Tags(drawing)) {
    const auto equals = tag.find('=');
    if (equals != std::string::npos && SameText(Trim(tag.substr(0, equals)), key)) return tag.substr(equals + 1);
  }
  return {};
}

void TDxfPlaced::SetTag(TDxfDrawing& drawing, const std::string& key, const std::string& value) const {
  if (Placement == nullptr) return Entity->SetTag(DxfTagApplication, key, value);
  std::vector<std::string>& tags = drawing.PlacedTags[LowerCase(Id())];
  for (std::string& tag : tags) {
    const auto equals = tag.find('=');
    if (equals != std::string::npos && SameText(Trim(tag.substr(0, equals)), key)) {
      tag = key + "=" + value;
      return;
    }
  }
  tags.push_back(key + "=" + value);
}

// ---- The references of a drawing ----

TDxfPlacements::TDxfPlacements(const TDxfDrawing& drawing)
    : Drawing(drawing), Revision(drawing.Revision()), RecordCount(drawing.Records.size()) {
  // The blocks: each one's entities, up to its end (vertices stay with their polyline; attribute
  // definitions are what a reference's attributes are made from, not drawn).
  TBlock* block = nullptr;
  for (const auto& record : drawing.Records) {
    if (record->Section != "BLOCKS") continue;
    const std::string type = record->Type();
    if (type == "BLOCK") {
      const auto [at, added] = Blocks.try_emplace(LowerCase(record->Get(2)));
      block = added ? &at->second : nullptr;  // a name defined again: the first stands
      if (block != nullptr) block->Begin = record.get();
    } else if (type == "ENDBLK" || type == "ENDSEC") {
      block = nullptr;
    } else if (block != nullptr && type == "ATTDEF") {
      if ((record->GetInt(70) & 2) != 0) block->Constants.push_back(record.get());
    } else if (block != nullptr && type != "VERTEX" && type != "SEQEND") {
      block->Members.push_back(record.get());
    }
  }
  // The entities of model and paper space, each layer's key read once. An attribute knows its
  // block reference from the walk that finds it beside the reference.
  std::vector<std::string> ancestors;
  const TDxfRecord* owner = nullptr;
  for (const auto& record : drawing.Records) {
    TDxfRecord* entity = record.get();
    if (entity->Section != "ENTITIES") continue;
    const std::string type = entity->Type();
    if (type == "SECTION" || type == "ENDSEC" || type == "VERTEX" || type == "SEQEND") continue;
    const std::string key = drawing.LayerKey(entity->Layer());
    if (entity->GetInt(67, 0) != 0) {
      PaperByLayer[key].push_back(entity);
      continue;
    }
    const auto place = static_cast<std::uint32_t>(Model.size());
    Model.push_back({entity, nullptr, 0, type == "ATTRIB" ? owner : nullptr});
    ModelByLayer[key].push_back(place);
    if (type == "INSERT") {
      owner = entity;
      Place(*entity, {}, entity->Layer(), entity->Id(), place, ancestors);
    } else if (type != "ATTRIB") {
      owner = nullptr;
    }
  }
}

void TDxfPlacements::Place(const TDxfRecord& reference, const TDxfTransform& outer, const std::string& layer,
                           const std::string& id, std::uint32_t top, std::vector<std::string>& ancestors) {
  ++References;
  const std::string name = reference.Get(2);
  const auto refuse = [&](const std::string& why) { Faults[LowerCase(id)] = why; };
  const auto found = Blocks.find(LowerCase(name));
  if (found == Blocks.end()) return refuse("its block " + name + " is not in the drawing");
  const TBlock& block = found->second;
  if ((block.Begin->GetInt(70) & (4 | 8)) != 0)
    return refuse("its block " + name + " is an external reference, whose drawing is not read: bind it in the "
                  "drawing program");
  if (std::find(ancestors.begin(), ancestors.end(), LowerCase(name)) != ancestors.end())
    return refuse("its block " + name + " places itself");
  if (static_cast<int>(ancestors.size()) >= MaxDepth)
    return refuse("it is nested more than " + std::to_string(MaxDepth) + " block references deep");
  if (const std::string plane = DxfPlaneFault(reference); !plane.empty()) return refuse(plane);
  // A block of constant attributes alone (a label) shows their text.
  if (block.Members.empty() && block.Constants.empty()) return refuse("its block " + name + " holds nothing drawn");
  const int columns = std::max(1, reference.GetInt(70, 1)), rows = std::max(1, reference.GetInt(71, 1));
  const double cells = static_cast<double>(columns) * rows;
  static_assert(MaxPlaced == 1000000, "the message names the bound");
  const std::string tooMany =
      "it places more than 1,000,000 entities with the references before it, more than the import reads";
  if (Exhausted || static_cast<double>(Items.size()) + cells * static_cast<double>(block.Members.size()) > MaxPlaced)
    return refuse(tooMany);
  // From the reference's own plane to the world.
  const TDxfTransform plane = DxfOwnPlane(reference).Then(outer);
  const auto cell = [&](int row, int column) { return CellInPlane(reference, *block.Begin, row, column).Then(plane); };
  // Numbers inside blocks are not checked as the file is read: one that is none places nothing.
  const TDxfTransform first = cell(0, 0), last = cell(rows - 1, columns - 1);
  const double sum = first.XX + first.XY + first.XZ + first.YX + first.YY + first.YZ + first.ZX + first.ZY + first.ZZ;
  if (!std::isfinite(sum) || !std::isfinite(first.X0 + first.Y0 + first.Z0 + last.X0 + last.Y0 + last.Z0))
    return refuse("its insertion point, scale, rotation or spacing is no finite number");
  if (CellInPlane(reference, *block.Begin, 0, 0).Determinant() == 0)
    return refuse("it is scaled to nothing (x " + DxfNumber(reference.GetDouble(41, 1)) + ", y " +
                  DxfNumber(reference.GetDouble(42, 1)) + ")");
  ancestors.push_back(LowerCase(name));
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column) {
      const std::string cellId = cells > 1 ? id + "[" + std::to_string(row + 1) + "." + std::to_string(column + 1) + "]" : id;
      const TDxfPlacement& placement =
          Placements.emplace_back(TDxfPlacement{cell(row, column), cellId, name, layer});
      if (row == 0 && column == 0) ContentOf.emplace(LowerCase(id), &placement);
      const TDxfRecord* owner = nullptr;  // the reference the attributes that follow belong to
      std::string ownerId;
      std::uint32_t ordinal = 0;
      for (TDxfRecord* member : block.Members) {
        if (Items.size() >= MaxPlaced) {
          Exhausted = true;
          refuse(tooMany);
          ancestors.pop_back();
          return;
        }
        const std::string type = member->Type();
        const TDxfPlaced placed{member, &placement, ++ordinal, type == "ATTRIB" ? owner : nullptr};
        const auto number = static_cast<std::uint32_t>(Items.size());
        ByLayer[Drawing.LayerKey(placed.Layer())].push_back(number);
        Items.push_back({placed, top});
        if (placed.Owner != nullptr) AttributesOf[ownerId].push_back(number);
        if (type == "INSERT") {
          owner = member;
          ownerId = LowerCase(placed.Id());
          Place(*member, placement.Transform, placed.Layer(), placed.Id(), top, ancestors);
        } else if (type != "ATTRIB") {
          owner = nullptr;
        }
      }
    }
  ancestors.pop_back();
}

std::vector<TDxfPlaced> TDxfPlacements::On(const std::string& layer, bool blocks) const {
  std::vector<TDxfPlaced> entities;
  const std::string key = DxfNameKey(layer);
  static const std::vector<std::uint32_t> none;
  const auto model = ModelByLayer.find(key);
  const std::vector<std::uint32_t>& own = model == ModelByLayer.end() ? none : model->second;
  const auto found = blocks ? ByLayer.find(key) : ByLayer.end();
  const std::vector<std::uint32_t>& placed = found == ByLayer.end() ? none : found->second;
  entities.reserve(own.size() + placed.size());
  // In drawing order: each entity of model space, then what the reference there places.
  std::size_t next = 0;
  for (const std::uint32_t place : own) {
    for (; next < placed.size() && Items[placed[next]].Top < place; ++next) entities.push_back(Items[placed[next]].Placed);
    entities.push_back(Model[place]);
  }
  for (; next < placed.size(); ++next) entities.push_back(Items[placed[next]].Placed);
  return entities;
}

std::vector<TDxfPlaced> TDxfPlacements::All() const {
  std::vector<TDxfPlaced> entities;
  entities.reserve(Model.size() + Items.size());
  std::size_t next = 0;
  for (std::uint32_t place = 0; place < Model.size(); ++place) {
    entities.push_back(Model[place]);
    for (; next < Items.size() && Items[next].Top == place; ++next) entities.push_back(Items[next].Placed);
  }
  return entities;
}

std::vector<TDxfRecord*> TDxfPlacements::PaperSpaceOn(const std::string& layer) const {
  const auto found = PaperByLayer.find(DxfNameKey(layer));
  return found == PaperByLayer.end() ? std::vector<TDxfRecord*>{} : found->second;
}

std::vector<TDxfPlaced> TDxfPlacements::Attributes(const TDxfPlaced& reference) const {
  std::vector<TDxfPlaced> attributes;
  if (reference.Placement == nullptr) {
    for (TDxfRecord* attribute : Drawing.Attributes(*reference.Entity))
      attributes.push_back({attribute, nullptr, 0, reference.Entity});
    return attributes;
  }
  if (const auto found = AttributesOf.find(LowerCase(reference.Id())); found != AttributesOf.end())
    for (const std::uint32_t number : found->second) attributes.push_back(Items[number].Placed);
  return attributes;
}

std::vector<TDxfPlaced> TDxfPlacements::Constants(const TDxfPlaced& reference) const {
  std::vector<TDxfPlaced> constants;
  const auto content = ContentOf.find(LowerCase(reference.Id()));
  const auto block = Blocks.find(LowerCase(reference.Entity->Get(2)));
  if (content == ContentOf.end() || block == Blocks.end()) return constants;
  // Numbered after the block's members, for those without a handle.
  auto ordinal = static_cast<std::uint32_t>(block->second.Members.size());
  for (TDxfRecord* definition : block->second.Constants)
    constants.push_back({definition, content->second, ++ordinal, reference.Entity});
  return constants;
}

std::string TDxfPlacements::Fault(const TDxfPlaced& reference) const {
  const auto found = Faults.find(LowerCase(reference.Id()));
  return found == Faults.end() ? std::string() : found->second;
}
