// The names and warnings of the drawing operations.
#include "exchange/DxfAreaNotes.h"

#include <cmath>
#include <cstdio>

#include "project/Sutils.h"

namespace DxfNotes {

std::string TagKey(const std::string& key) {
  std::string trimmed = Trim(key);
  while (!trimmed.empty() && trimmed.back() == '=') trimmed.pop_back();
  return trimmed.empty() ? LabelKey : trimmed;
}

std::string FormatArea(double area) {
  char text[64];
  std::snprintf(text, sizeof text, std::abs(area) < 1e12 ? "%.2f" : "%.6g", area);
  return text;
}

std::string EntityName(const TDxfRecord& entity) { return "EntityID " + entity.Id(); }

std::string EntityNames(const TDxfRecord& entity, const std::vector<TDxfRecord*>& members) {
  std::string named = EntityName(entity);
  if (members.empty()) return named;
  named += " (with";
  for (std::size_t k = 0; k < members.size(); ++k) named += (k == 0 ? " " : ", ") + members[k]->Id();
  return named + ")";
}

// An outline that is no area (crossing itself, not closed) takes no ground: with the polyline
// checks off, this is the only word the user gets of it.
void AppendFaultWarnings(const std::vector<TDxfAreaFault>& faults, const std::string& layer,
                         std::vector<TCadBridge::TWarning>& warnings) {
  for (const TDxfAreaFault& fault : faults) {
    const std::string named = EntityNames(*fault.Entity, fault.Members);
    warnings.push_back({"Warning: the " + std::string(fault.Members.empty() ? "area " : "lines and arcs ") + named + " on layer " +
                            layer + " is no valid area (" + fault.Reason + "): its area of " + FormatArea(fault.Area) +
                            " square drawing units is left out",
                        "entities on layer " + layer + " are no valid area and are left out",
                        fault.Entity->Type() + " " + named + " (" + fault.Reason + ")"});
  }
}

// Entities that enclose no area (a text on a boundary's layer, a point, a block reference whose
// boundaries stand inside its block) are named, each left out.
void AppendBoundingWarnings(const std::vector<TDxfRecord*>& entities, const std::string& layer,
                            std::vector<TCadBridge::TWarning>& warnings) {
  for (const TDxfRecord* entity : entities) {
    const std::string type = entity->Type();
    if (type == "INSERT")
      warnings.push_back({"Warning: the block reference " + EntityName(*entity) + " (block " + entity->Get(2) +
                              ") on layer " + layer + " is not read: boundaries inside a block are not read. Explode "
                              "the block in the drawing program to import them.",
                          "block references on layer " + layer + " are not read (explode them to import their areas)",
                          EntityName(*entity) + " (block " + entity->Get(2) + ")"});
    else
      warnings.push_back({"Warning: the " + type + " " + EntityName(*entity) + " on layer " + layer +
                              " encloses no area: it is left out",
                          "entities on layer " + layer + " enclose no area and are left out",
                          type + " " + EntityName(*entity)});
  }
}

}  // namespace DxfNotes
