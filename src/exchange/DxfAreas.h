// The watershed operations on a drawing's layers: labels, closed areas and their checks, overlay
// of covers, cutting by boundaries, cover labels, hatching and the sub-area table.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "exchange/CadBridge.h"
#include "exchange/DxfBlocks.h"
#include "exchange/DxfModel.h"

// One closed area of a layer: the entity that bounds it and its shape with the holes that the
// operations wrote beside it. An entity may bound more than one (a hatch of paths apart, a ring
// touching itself at a corner), each visited in turn; a chain of lines and arcs bounds one, its
// earliest entity standing for it.
struct TDxfLayerArea {
  TDxfPlaced Entity;
  TDxfArea Area;
  // The area is the entity's outline as DxfOutline reads it, read again where it is needed;
  // otherwise it is kept whole.
  bool Outline = true;
  std::vector<TDxfPlaced> Members;  // a chain's other lines and arcs
};

// An entity (or chain) of a layer that is no usable area, why ("crossing itself", "not closed:
// ..."), and the ground its outline encloses as drawn (square drawing units; 0 when it has none,
// as an outline that is not closed has: the ground between a line and its chord is no one's).
struct TDxfAreaFault {
  TDxfPlaced Entity;
  std::string Reason;
  double Area = 0;
  std::vector<TDxfPlaced> Members;
};

// Works on one drawing; every result is written into it (the caller saves it). Its entities are
// those of model space and those block references place (TDxfPlacements), and its tolerances are
// real lengths in the drawing's unit: metresPerUnit when given (the units the import takes the
// drawing in), else the unit its header names, else feet.
class TDxfAreaWork {
public:
  // index, when given, is where the drawing's holder keeps its placements from one work to the
  // next: taken while current, made again and kept there when not.
  explicit TDxfAreaWork(TDxfDrawing& drawing, double metresPerUnit = 0,
                        std::shared_ptr<const TDxfPlacements>* index = nullptr);
  ~TDxfAreaWork();
  const TDxfTolerance& Tolerance() const { return Tolerances; }
  // The entities of the layer by kind: those placed by block references as "LWPOLYLINE in
  // blocks"; what the operations account for.
  std::map<std::string, std::size_t> Census(const std::string& layer);
  // Extents of the layer's entities, placed ones too (world coordinates); false when it has none.
  bool Extents(const std::string& layer, double extents[4]);

  // The closed, valid areas of the layer (hole polylines belong to their outline). A polyline
  // whose ends meet within the chord tolerance counts as closed. With faults, the areas are
  // what an operation takes as its input: faults gets every polyline and circle left out (not
  // closed, no valid area, below the sliver bound, or reaching beyond the tolerance's reach from
  // the layer's other areas).
  std::vector<TDxfLayerArea> LayerAreas(const std::string& layer,
                                        std::vector<TDxfAreaFault>* faults = nullptr, bool blocks = true);
  // The same areas one at a time, in the same order (a chain's after the rest), none kept: a
  // layer of thousands of areas is not held at once where each is needed only in turn.
  // bounding gets each entity that encloses no area at all (a text, a point, a block reference).
  // Without blocks, the entities of model space alone: the result layers, which this work writes.
  void ForEachLayerArea(const std::string& layer, std::vector<TDxfAreaFault>* faults,
                        const std::function<void(TDxfLayerArea&)>& visit,
                        std::vector<TDxfPlaced>* bounding = nullptr, bool blocks = true);
  // Labels of the layer and where they stand (the insertion point, or the alignment point of an
  // aligned text): its texts, an MTEXT's first paragraph that holds text (Rest: the others', left),
  // and the one attribute with text of a block reference; Records: the entities of the layer it
  // stands for (a block reference's attributes on the layer too).
  struct TLabel {
    std::string Text;
    TDxfPoint Position;
    TDxfPlaced Entity;
    std::string Rest;
    std::size_t Records = 1;
  };
  std::vector<TLabel> Labels(const std::string& layer);
  // The position of the first text of the layer that reads label; raises when there is none.
  TDxfPoint LabelPosition(const std::string& layer, const std::string& label);

  // Ids of the layer's polylines that are no usable closed area (a polyline whose ends meet within
  // the chord tolerance is closed); with fix, such a polyline of model space is flagged closed in
  // the drawing (closedAny: whether one was). One in a block is not: its block serves every place.
  // texts gets, for each id, the polyline named with its first point and why it is no area.
  std::vector<std::string> FindInvalidPolylines(const std::string& layer, bool fix,
                                                bool* closedAny = nullptr, std::vector<std::string>* texts = nullptr);
  // Each area of the polyline layer takes the one text of the text layer that stands inside it,
  // stored as the tag key (the key "Label" when empty; a trailing "=" is dropped). Blank texts
  // (an MTEXT of formatting alone too) label nothing. An area with no text or with more than
  // one keeps no label and is left out, as is an outline that is no valid area (which loses a
  // label an earlier import gave it); each is reported, as is each text that labels no area.
  TCadBridge::TLabelling AssignLabels(const std::string& textLayer, const std::string& polylineLayer,
                                      const std::string& key);
  // Copies the source layer's areas onto the target layer with the tag ("Key=Value"). What the
  // new areas cover is cut away from the areas already on the target, so that an area later in
  // the drawing order covers the earlier ones and no ground is counted twice; a new area lying
  // inside an earlier one becomes its hole without an overlay. Returns the warnings of the
  // source's polylines and circles that are no valid area, whose ground is left out.
  TCadBridge::TOverlay OverlayLayer(const std::string& source, const std::string& target, const std::string& tag);
  // Where the areas of different layers of the list share ground, at least the sliver bound: each
  // pair with the ground it shares (TCadBridge::LayerOverlaps). Covers of one drawing order do
  // not cover one another, so the one laid last takes what they share, and the user is told.
  std::vector<TCadBridge::TLayerOverlap> LayerOverlaps(const std::vector<std::string>& layers);
  // Splits each area of the target layer by the boundary areas; each piece inside a boundary
  // takes the boundary's label under the key. Pieces outside every boundary keep their tags.
  // Where labelled boundaries overlap, the earlier in the drawing takes the ground they share:
  // each such pair is warned of with the ground of their overlap.
  std::vector<TCadBridge::TWarning> CutByBoundaries(const std::string& boundaryLayer, const std::string& target,
                                                    const std::string& key);
  // A text of each area's ground cover at a point inside it, on the text layer.
  void LabelAreas(const std::string& areaLayer, const std::string& textLayer, double height);
  // Fills the areas carrying the tag on the hatch layer: "SOLID" fills, another name hatches
  // with lines at the scale.
  void HatchLayer(const std::string& areaLayer, const std::string& hatchLayer, const std::string& tag,
                  const std::string& pattern, double scale, int colour);
  // The sub-area table of the layer's areas as CSV text, given a row (its line end included) at
  // a time, the heading first.
  void ExportAreas(const std::string& layer, const std::function<void(const std::string& row)>& row);
  // The same table with one row for each value of the key's tag (without regard to case; areas
  // without it a row each): the sum of the ground the areas that read it kept, their ids
  // blank-separated, and the point of the first. A subcatchment drawn as several areas is compared
  // once, as a whole; ground a labelled area shares with an earlier one is the earlier's, as the
  // cut by boundaries gives it.
  void ExportTotals(const std::string& layer, const std::string& key,
                    const std::function<void(const std::string& row)>& row);

  // Writes each area of the layer that has holes as one hatch of its outline and holes, in place of
  // its polylines, with the outline's id and tags: the hatch's area is the outline's less the
  // holes', so the areas of the layer's entities add up to the ground its pieces cover. A release-12
  // drawing, which has no hatch entity, keeps its holes as polylines tagged with their area.
  void JoinHoles(const std::string& layer);
  // Writes an area as a closed polyline (and one polyline a hole) with the tags; its id. A ring
  // that is the outline of a circle this work read (the same points) is written as that circle.
  std::string WriteArea(const std::string& layer, const TDxfArea& area,
                        const std::vector<std::string>& tags);
  // Removes an area's polyline and the polylines of its holes.
  void DeleteArea(const TDxfRecord* outline);

  // The entities of the layer, model space's and those block references place (TDxfPlacements).
  std::vector<TDxfPlaced> EntitiesOn(const std::string& layer, bool blocks = true);
  // The references of the drawing and its entities by layer, read at the first need and again
  // once the drawing's entities change.
  const TDxfPlacements& Placements();

private:
  // Takes the geometry about a point amid the layer's outlines, once for the operation.
  void ChooseOrigin(const std::string& layer);
  // The outline of the entity as an area: nullopt for an entity that has no outline (a text),
  // "" for a usable one, else why it is none. With reach, beyond the tolerance's reach or below
  // its sliver bound is a fault too.
  std::optional<std::string> ReadOutline(const TDxfPlaced& entity, TDxfRing& ring, bool reach);
  // Why a ring encloses no ground the import takes: less than the sliver bound, or a strip narrower
  // than the chord tolerance (a line drawn there and back, a roof closed onto its own edge), which
  // would come in as a sub-area no one drew. Empty when it is ground.
  std::string SliverFault(const TDxfRing& ring) const;
  // The ground two areas share (square drawing units), or 0 where they share none worth naming:
  // less than the sliver bound, or a strip no wider than the chord tolerance, measured as slivers
  // are. Two arcs on one circle (a lot's front on a cul-de-sac's bulb), each taken as its own
  // chords, cross in such strips: chording, not an overlap anyone drew.
  double SharedGround(const TDxfGeometry::TShapePtr& a, const TDxfGeometry::TShapePtr& b) const;
  // A part of a cover: an area of the source apart from every other, kept by its entity and its
  // outline read again where it is needed (ten thousand ponds of 90 chords each are not held as
  // shapes throughout), or a polygon of the union of the areas that meet.
  struct TCoverPart {
    TDxfPlaced Entity;  // its Entity null for a polygon of the union
    TDxfGeometry::TShapePtr Shape;
  };
  std::vector<TCoverPart> CoverParts(const std::string& source, TCadBridge::TOverlay& overlay);
  // What a cover's area is, for reading rings nested in one another: its entity (and a chain's
  // other members), whether a hatch drew it, and whether it has no holes.
  struct TCoverArea {
    TDxfPlaced Entity;
    std::vector<TDxfPlaced> Members;
    bool Hatch = false;
    bool Plain = true;
  };
  // The shapes of the areas that meet others (together, whose Shape is set): a ring wholly inside
  // an odd number of other rings of the layer taken out of the innermost as its hole, and every
  // hatch's islands out of the rings that cover them, each named in warnings.
  std::vector<TDxfGeometry::TShapePtr> GroundOfNestedRings(const std::string& source, std::vector<TCoverPart>& areas,
                                                           const std::vector<TCoverArea>& kinds,
                                                           const std::vector<std::size_t>& together,
                                                           std::vector<TCadBridge::TWarning>& warnings);
  // The labels of the layer, and what else stands on it: blank labels and block references whose
  // attributes give none (with why), block references read through (no attribute of theirs shows
  // text, and what their blocks hold stands on its own layers), and entities that are no label.
  struct TLabelScan {
    std::vector<TLabel> Labels;
    std::vector<std::pair<TLabel, std::string>> Unusable;
    std::size_t ReadThrough = 0;
    std::vector<TDxfPlaced> Others;
  };
  TLabelScan ScanLabels(const std::string& layer);
  // Marks each labelled area of the layer whose ground is that of an earlier area of the same label
  // (TCadBridge::TLabelling::TArea::SameGroundAs).
  void MarkSameGround(const std::string& layer, std::vector<TCadBridge::TLabelling::TArea>& labelled);
  std::vector<TDxfArea> PartAreas(const TCoverPart& part) const;
  // The piece without the parts that cross it, as polygons.
  std::vector<TDxfArea> Difference(const TDxfArea& piece, const std::vector<TDxfGeometry::TShapePtr>& crossing) const;
  // The outline of an entity read before as a usable area, without holes.
  TDxfArea OutlineArea(const TDxfPlaced& entity) const;
  // The ground a faulty outline encloses as drawn.
  double FaultArea(const TDxfPlaced& entity, const std::string& reason, const TDxfRing& ring) const;
  // The ground of a hatch's path with its islands taken out, as polygons, where the islands
  // touch or share stretches of the path's side; empty, with fault set, where the path or an
  // island is no valid area on its own.
  std::vector<TDxfArea> IslandsTakenOut(const TDxfArea& area, std::string& fault) const;
  // Where a label stands in the world: its insertion point, or the alignment point of an aligned
  // text, in its own plane, placed.
  static TDxfPoint LabelPoint(const TDxfPlaced& text);
  // Circles read, by their outline's least point, so that a ring written again as it was read
  // is written as its circle: an outline of 90 chords takes a few groups.
  struct TCircle {
    TDxfPoint Centre;
    double Radius = 0;
  };
  void KeepCircle(const TDxfPlaced& entity, const TDxfRing& ring);
  std::optional<TCircle> CircleOf(const TDxfRing& ring) const;
  // The area written as WriteArea does; its outline record.
  TDxfRecord* WriteRings(const std::string& layer, const TDxfArea& area,
                         const std::vector<std::string>& tags);
  // A piece of an overlay or a cut, valid as made: its outline is not checked again when read.
  void WritePiece(const std::string& layer, const TDxfArea& area, const std::vector<std::string>& tags);
  // A hatch of the area on the layer (the layer's written name found here), its pattern at the
  // scale (SOLID or none: a fill), its colour index (-1: by layer), with the tags.
  std::unique_ptr<TDxfRecord> HatchRecord(const std::string& layer, const TDxfArea& area, int colour,
                                          const std::string& pattern, double scale,
                                          const std::vector<std::string>& tags);
  // Reads every hole polyline into HolesByOwner, once.
  void IndexHoles();
  // Marks an area's polyline and its holes' for removal; RemoveDiscarded removes all marked in
  // one pass over the drawing, as an operation that replaces thousands of pieces must. Marked
  // records are removed at once when they hold as many groups as the drawing has records.
  void Discard(const TDxfRecord* outline);
  void RemoveDiscarded();
  // Runs an operation that replaces pieces, then removes those it discarded, also when it fails
  // partway.
  void ReplacePieces(const std::function<void()>& work);
  void RegisterTags();

  // The rows of the sub-area table, each to the row it goes in.
  void ForEachRow(const std::string& layer, const std::function<void(const TDxfLayerArea&, const TDxfPoint&, double)>& row);

  TDxfDrawing& Drawing;
  TDxfTolerance Tolerances;
  std::shared_ptr<const TDxfPlacements> References;
  std::shared_ptr<const TDxfPlacements>* Index;
  // Placements read before a change, which entities handed out still point into.
  std::vector<std::shared_ptr<const TDxfPlacements>> Superseded;
  TDxfGeometry Geometry;
  std::vector<const TDxfRecord*> Discarded;
  std::size_t DiscardedGroups = 0;  // the groups of the records discarded
  // The hole polylines by the id of their area, in lower case; read at the first Discard.
  std::unordered_map<std::string, std::vector<const TDxfRecord*>> HolesByOwner;
  bool HolesIndexed = false;
  bool TagsRegistered = false;
  std::optional<std::string> ModelSpace;  // the owner of new entities, found once
  // The layer as the drawing writes it (TDxfDrawing::WrittenLayer), found once a layer.
  const std::string& WrittenLayer(const std::string& layer);
  std::unordered_map<std::string, std::string> WrittenLayers;
  bool OriginChosen = false;
  std::unordered_map<std::size_t, std::vector<TCircle>> Circles;
};

// The tag "Key=Value" split at its first "=".
void SplitDxfTag(const std::string& tag, std::string& key, std::string& value);
