// What block references place, and where: an entity inside a block stands on its own layer or, on
// layer 0, on the layer of the reference that places it, as drawing programs draw it; references
// nest, and an array reference places its block in rows and columns.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "exchange/DxfGeometry.h"

// One placing of a block: from the block's coordinates to the world's (its base point to the
// reference's insertion point, scaled, rotated and mirrored, in the references about it too), the
// references' ids from the outermost ("304", "304/2B", an array's cell "304[2.3]"), and the layer
// its entities on layer 0 take.
struct TDxfPlacement {
  TDxfTransform Transform;
  std::string Id;
  std::string Block;
  std::string Layer;
};

// An entity as the drawing shows it: one of model space as it stands, or one of a block as a
// reference places it.
struct TDxfPlaced {
  TDxfRecord* Entity = nullptr;
  const TDxfPlacement* Placement = nullptr;  // null: in model space
  std::uint32_t Ordinal = 0;                 // placed: its place in its block, from 1
  const TDxfRecord* Owner = nullptr;         // an attribute's block reference, beside it

  // "1A"; placed, the references' ids and its own: "304/1A", or "304/#3" for one without a handle.
  std::string Id() const;
  std::string Layer() const;  // the layer it stands on
  std::string Type() const { return Entity->Type(); }
  const TDxfTransform* Transform() const { return Placement == nullptr ? nullptr : &Placement->Transform; }
  // How its outline is read within the chord tolerance (drawing units).
  TDxfReading Reading(double chord) const { return {chord, Transform()}; }
  // The map from its own coordinates (its plane's, or the world's as its block holds them) to the
  // world's, seen from above.
  TDxfTransform Ground() const { return Reading(0).Ground(*Entity); }
  // A square unit of its own plane in square drawing units seen from above.
  double AreaScale() const { return std::abs(Ground().Determinant()); }
  // The point (own, z) of its own coordinates in the world, seen from above: for an entity written
  // in its own plane, z is the height along its extrusion.
  TDxfPoint World(TDxfPoint own, double z) const { return Ground()(own, z); }
  // The layer its block reference (Owner) stands on.
  std::string OwnerLayer() const;
  // The tags this program keeps on it ("Key=Value"): in its record for an entity of model space;
  // for a placed one in the drawing, as its record serves every placing of its block.
  std::vector<std::string> Tags(const TDxfDrawing& drawing) const;
  std::string Tag(const TDxfDrawing& drawing, const std::string& key) const;
  void SetTag(TDxfDrawing& drawing, const std::string& key, const std::string& value) const;
  bool operator==(const TDxfPlaced& other) const { return Entity == other.Entity && Placement == other.Placement; }
};

// The block references of a drawing, followed once: what each places on each layer, and why one
// places nothing. A drawing's references may place no more than MaxPlaced entities in all; a
// reference beyond is refused, as is one nested deeper than MaxDepth, one whose block is missing,
// an external reference, a block that places itself, and a reference scaled to nothing.
class TDxfPlacements {
public:
  static constexpr std::size_t MaxPlaced = 1000000;
  static constexpr int MaxDepth = 32;

  // Reads the drawing once: its blocks, what its references place, and every entity of model and
  // paper space by its layer, so that a question of a layer costs what stands on it.
  explicit TDxfPlacements(const TDxfDrawing& drawing);
  // Whether the drawing still holds the entities read (its revision and its count of records are
  // those read): otherwise the answers are of the drawing as it was.
  bool Current() const { return Drawing.Revision() == Revision && Drawing.Records.size() == RecordCount; }
  // The entities standing on the layer, in drawing order: those of model space, each block
  // reference followed by what it places on the layer (its attributes after that); with blocks
  // false, those of model space alone. The layer is named as the program holds names (LayerKey).
  std::vector<TDxfPlaced> On(const std::string& layer, bool blocks = true) const;
  // Every entity of model space and every one placed, on whatever layer.
  std::vector<TDxfPlaced> All() const;
  // The entities of paper space (the layouts) on the layer, in drawing order.
  std::vector<TDxfRecord*> PaperSpaceOn(const std::string& layer) const;
  // Why a block reference places nothing ("" when it placed what its block holds).
  std::string Fault(const TDxfPlaced& reference) const;
  // A block reference's attributes, beside it (in model space, or in its block).
  std::vector<TDxfPlaced> Attributes(const TDxfPlaced& reference) const;
  // The constant attributes of its block (attribute definitions flagged constant, whose text every
  // reference shows without an attribute of its own), placed where the reference shows them (its
  // first cell); none for a reference that places nothing.
  std::vector<TDxfPlaced> Constants(const TDxfPlaced& reference) const;
  // Whether the drawing has a block reference at all.
  bool Any() const { return References > 0; }

private:
  struct TBlock {
    const TDxfRecord* Begin = nullptr;
    std::vector<TDxfRecord*> Members;
    std::vector<TDxfRecord*> Constants;  // its constant attribute definitions
  };
  struct TItem {
    TDxfPlaced Placed;
    std::uint32_t Top = 0;  // the place in Model of the reference of model space it stands under
  };
  void Place(const TDxfRecord& reference, const TDxfTransform& outer, const std::string& layer, const std::string& id,
             std::uint32_t top, std::vector<std::string>& ancestors);
  const TDxfDrawing& Drawing;
  std::uint64_t Revision;
  std::size_t RecordCount;
  std::vector<TDxfPlaced> Model;  // the entities of model space in drawing order, an attribute with its reference
  std::unordered_map<std::string, std::vector<std::uint32_t>> ModelByLayer;  // Model's places, by layer key
  std::unordered_map<std::string, std::vector<TDxfRecord*>> PaperByLayer;    // by layer key
  std::unordered_map<std::string, TBlock> Blocks;  // by name in lower case
  std::vector<TItem> Items;                        // every entity placed, in drawing order
  std::unordered_map<std::string, std::vector<std::uint32_t>> ByLayer;  // Items' numbers, by their layer's key (LayerKey)
  std::unordered_map<std::string, std::string> Faults;  // by the reference's id in lower case
  // The attributes of references placed (Items' numbers), by the reference's id in lower case.
  std::unordered_map<std::string, std::vector<std::uint32_t>> AttributesOf;
  // Where each reference placed (its first cell), by its id in lower case.
  std::unordered_map<std::string, const TDxfPlacement*> ContentOf;
  std::deque<TDxfPlacement> Placements;
  std::size_t References = 0;
  bool Exhausted = false;  // MaxPlaced reached
};
