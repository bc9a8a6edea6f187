// What the drawing operations say of the entities they read: their names, the ground they
// enclose, and the warnings of those left out, each with its kind for lines that tell many.
#pragma once

#include <string>
#include <vector>

#include "exchange/DxfAreas.h"

namespace DxfNotes {

// The tag under which an area keeps the label its last assignment gave it, whatever the key.
inline constexpr const char* LabelKey = "Label";
// The key of a label's tag: "Label" when empty, a trailing "=" dropped.
std::string TagKey(const std::string& key);
// Square drawing units as the warnings write them ("10000.00", "1.9635e+33").
std::string FormatArea(double area);
// "EntityID 1A"; with a chain's other members, "EntityID 1A (with 1B, 1C)".
std::string EntityName(const TDxfRecord& entity);
std::string EntityNames(const TDxfRecord& entity, const std::vector<TDxfRecord*>& members);
// A warning for each entity left out as no valid area, with why and the ground it encloses.
void AppendFaultWarnings(const std::vector<TDxfAreaFault>& faults, const std::string& layer,
                         std::vector<TCadBridge::TWarning>& warnings);
// A warning for each entity that encloses no area (a block reference's says its block is not read).
void AppendBoundingWarnings(const std::vector<TDxfRecord*>& entities, const std::string& layer,
                            std::vector<TCadBridge::TWarning>& warnings);

}  // namespace DxfNotes
