// What the drawing operations say of the entities they read: their names, the ground they
// enclose, and the warnings of those left out, each with its kind for lines that tell many.
#pragma once

#include <string>
#include <vector>

#include "exchange/DxfAreas.h"

namespace DxfNotes {

// How the reason of an outline that is not closed begins: such an outline encloses no ground.
inline constexpr const char* NotClosed = "not closed";
// The tag under which an area keeps the label its last assignment gave it, whatever the key.
inline constexpr const char* LabelKey = "Label";
// The key of a label's tag: "Label" when empty, a trailing "=" dropped.
std::string TagKey(const std::string& key);
// Square drawing units as the warnings write them ("10000.00", "1.9635e+33", "9e-05"): two
// decimals, or six figures where those would show too few.
std::string FormatArea(double area);
// "EntityID 1A"; with a chain's other members, "EntityID 1A (with 1B, 1C)"; placed by block
// references, "EntityID 304/1A (block LOTS)".
std::string EntityName(const TDxfPlaced& entity);
std::string EntityNames(const TDxfPlaced& entity, const std::vector<TDxfPlaced>& members);
// A warning for each entity left out as no valid area, with why and the ground it encloses (none
// is given for an outline that is not closed, which encloses none).
void AppendFaultWarnings(const std::vector<TDxfAreaFault>& faults, const std::string& layer,
                         std::vector<TCadBridge::TWarning>& warnings);
// Of entities that enclose no area themselves: a block reference that placed what its block holds
// is read through it, counted in readThrough; each other is left out, counted in leftOut and
// warned of with why (a text encloses no area; a region's outline is kept in data the import does
// not read; a reference whose block is missing places nothing).
void AppendBoundingWarnings(const std::vector<TDxfPlaced>& entities, const TDxfPlacements& placements,
                            const std::string& layer, std::vector<TCadBridge::TWarning>& warnings,
                            std::size_t& readThrough, std::size_t& leftOut);

}  // namespace DxfNotes
