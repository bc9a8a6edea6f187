// The rows of a ground-cover table that name a drawing role's layer, told from the covers.
#include "runoff/GroundRoles.h"

#include "project/Sutils.h"

bool HasCurveNumber(const TGroundEntry& entry) {
  return !entry.CNA.Text.empty() || !entry.CNB.Text.empty() || !entry.CNC.Text.empty() || !entry.CND.Text.empty();
}

const TGroundEntry* FindGroundRoleEntry(const TGroundList& list, const std::string& role) {
  const TGroundEntry* first = FindGroundEntryByDesc(list, role);
  if (first == nullptr) return nullptr;
  // A row with a layer goes before one without; then the layer's origin decides.
  const auto rank = [](const TGroundEntry& entry) {
    return entry.Layer.Text.empty() ? -1 : static_cast<int>(entry.Layer.Origin);
  };
  const TGroundEntry* found = first;
  for (std::size_t i = 1; i < list.size(); ++i)
    if (SameText(list[i].FullDesc.Text, first->FullDesc.Text) && rank(list[i]) > rank(*found)) found = &list[i];
  return found;
}
