// The names and warnings of the drawing operations.
#include "exchange/DxfAreaNotes.h"

#include <cmath>
#include <cstdio>

#include "project/Sutils.h"

namespace DxfNotes {

namespace {

// Kinds of entity whose ground the import does not read, and why: each is named with it.
struct TUnreadKind {
  const char* Types;  // blank-separated, with blanks about each
  const char* Reason;
};
// UnreadReason takes the first row that holds the type. Each name needs exactly one blank on both
// sides, also where a list runs on into a second literal: without the blank that ends the first,
// two names would join into one and neither would be found.
const TUnreadKind UnreadKinds[] = {
    {" REGION 3DSOLID BODY SURFACE PLANESURFACE EXTRUDEDSURFACE LOFTEDSURFACE REVOLVEDSURFACE SWEPTSURFACE "
     "NURBSURFACE ",
     "its shape is kept in solid-modeler data, which the import does not read: explode it into polylines"},
    {" MESH POLYFACE ", "a mesh, whose faces the import does not read as an outline"},
    {" MLINE ", "a multiline, whose outline the import does not read: draw the area as a closed polyline"},
    // Civil packages save parcels so: the drawing holds the package's own data, not an outline.
    {" MPOLYGON ", "a multi-polygon, whose outline the import does not read: explode it (convert it to polylines)"},
    {" ACAD_PROXY_ENTITY ",
     "a proxy entity, an object of an application the drawing was made with, whose data the import does not read: "
     "explode it (convert it to polylines) in that application"},
    {" WIPEOUT IMAGE PDFUNDERLAY DWFUNDERLAY DGNUNDERLAY OLE2FRAME OLEFRAME VIEWPORT ",
     "a picture, mask or view frame, which the import does not read as ground"},
};

// The type is looked up with a blank on each side, so that only a whole name matches: SURFACE is
// found as itself and not as the tail of PLANESURFACE. The comparison is case-sensitive.
std::string UnreadReason(const std::string& type) {
  for (const TUnreadKind& kind : UnreadKinds)
    if (std::string(kind.Types).find(" " + type + " ") != std::string::npos) return kind.Reason;
  // An empty reason tells AppendBoundingWarnings that the type is in no row, as with TEXT; the
  // entity is then said to enclose no area.
  return {};
}

}  // namespace

// Several closing equals signs all go: "Lot==" gives "Lot", and "=" alone leaves nothing and so
// gives LabelKey. CutByBoundaries both reads and writes its tags under this result.
std::string TagKey(const std::string& key) {
  std::string trimmed = Trim(key);
  while (!trimmed.empty() && trimmed.back() == '=') trimmed.pop_back();
  return trimmed.empty() ? LabelKey : trimmed;
}

std::string FormatArea(double area) {
  char text[64];
  const double size = std::abs(area);
  // The size only picks the format; the number keeps its sign. So 0.004 is written "0.004" rather
  // than "0.00", 1e12 becomes "1e+12", and an exact 0 stays "0.00".
  std::snprintf(text, sizeof text, size < 1e12 && (size >= 0.1 || size == 0) ? "%.2f" : "%.6g", area);
  return text;
}

std::string EntityName(const TDxfPlaced& entity) {
  return "EntityID " + entity.Id() + (entity.Placement != nullptr ? " (block " + entity.Placement->Block + ")" : "");
}

// The members are the chain's others, without the entity itself, which ForEachLayerArea splits off
// as the first. With none, the text equals that of EntityName.
std::string EntityNames(const TDxfPlaced& entity, const std::vector<TDxfPlaced>& members) {
  std::string named = "EntityID " + entity.Id();
  if (!members.empty()) {
    named += " (with";
    for (std::size_t k = 0; k < members.size(); ++k) named += (k == 0 ? " " : ", ") + members[k].Id();
    named += ")";
  }
  return named + (entity.Placement != nullptr ? " (block " + entity.Placement->Block + ")" : "");
}

// An outline that is no area (crossing itself, not closed) takes no ground: with the polyline
// checks off, this is the only word the user gets of it.
void AppendFaultWarnings(const std::vector<TDxfAreaFault>& faults, const std::string& layer,
                         std::vector<TCadBridge::TWarning>& warnings) {
  for (const TDxfAreaFault& fault : faults) {
    const std::string named = EntityNames(fault.Entity, fault.Members);
    // Only the beginning is compared, because ReadOutline adds the gap after it ("not closed: its
    // ends are 3.00 drawing units apart"). FaultArea gives 0 for the same beginning, which would
    // be misleading as an area.
    const std::string ground = fault.Reason.starts_with(NotClosed)
                                   ? std::string("it is left out")
                                   : "its area of " + FormatArea(fault.Area) + " square drawing units is left out";
    // The second text names no entity, so it is the same for every fault on the layer; the third
    // holds what tells them apart.
    warnings.push_back({"Warning: the " + std::string(fault.Members.empty() ? "area " : "lines and arcs ") + named + " on layer " +
                            layer + " is no valid area (" + fault.Reason + "): " + ground,
                        "entities on layer " + layer + " are no valid area and are left out",
                        fault.Entity.Type() + " " + named + " (" + fault.Reason + ")"});
  }
}

// The counters are added to, not reset: CoverParts passes totals that already hold its areas and
// faults. Each entity raises exactly one of them by one.
void AppendBoundingWarnings(const std::vector<TDxfPlaced>& entities, const TDxfPlacements& placements,
                            const std::string& layer, std::vector<TCadBridge::TWarning>& warnings,
                            std::size_t& readThrough, std::size_t& leftOut) {
  for (const TDxfPlaced& entity : entities) {
    const std::string type = entity.Type();
    const std::string named = EntityName(entity);
    // Block references are settled before the other types, since one that was read through must
    // give no warning.
    if (type == "INSERT") {
      const std::string fault = placements.Fault(entity);
      if (fault.empty()) {
        ++readThrough;  // what its block holds stands on its own layers, each counted there
        continue;
      }
      ++leftOut;
      // Group 2 of an INSERT is the name of the block it refers to.
      const std::string block = entity.Entity->Get(2);
      warnings.push_back({"Warning: the block reference " + named + " of block " + block + " on layer " + layer +
                              " places nothing: " + fault,
                          "block references on layer " + layer + " place nothing",
                          named + " (" + fault + ")"});
      continue;
    }
    ++leftOut;
    // Types with a known reason come before the general case below, which would otherwise tell the
    // user that a REGION encloses no area.
    if (const std::string reason = UnreadReason(type); !reason.empty()) {
      warnings.push_back({"Warning: the " + type + " " + named + " on layer " + layer + " is not read (" + reason +
                              "): it is left out",
                          "entities on layer " + layer + " are not read and are left out",
                          type + " " + named + " (" + reason + ")"});
      continue;
    }
    warnings.push_back({"Warning: the " + type + " " + named + " on layer " + layer +
                            " encloses no area: it is left out",
                        "entities on layer " + layer + " enclose no area and are left out",
                        type + " " + named});
  }
}

}  // namespace DxfNotes
