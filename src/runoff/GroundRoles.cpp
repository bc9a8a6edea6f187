// The rows of a ground-cover table that name a drawing role's layer, told from the covers.
#include "runoff/GroundRoles.h"

#include "project/Sutils.h"

#include <array>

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

namespace {

// A role of the drawing import and what it does with its layer: the boundaries a group's labels
// are read in (Group, from 1), or a result the import writes (Group 0).
struct TDrawingRole {
  const char* Name;
  int Group;
  bool Labels;  // the group's labels; else its boundaries, or a result
  bool LandUse;
};
constexpr std::array<TDrawingRole, 9> DrawingRoles{{{"Subcats", 1, false, false},
                                                    {"SubcatNumbers", 1, true, false},
                                                    {"SoilGroups", 2, false, false},
                                                    {"SoilGroupLetters", 2, true, false},
                                                    {"LandUse", 3, false, true},
                                                    {"LandUseText", 3, true, true},
                                                    {"Subareas", 0, false, false},
                                                    {"SubareasText", 0, false, false},
                                                    {"SubareasHatch", 0, false, false}}};

std::string LayerKeyOf(const std::string& layer) { return LowerCase(Trim(layer)); }

}  // namespace

std::string DrawingLayerClash(const TGroundList& table, const std::vector<TGroundEntry>& covers, bool landUse) {
  struct TUse {
    std::string Layer, Row;  // the row as the message names it
    const TDrawingRole* Role;  // null: a cover
  };
  std::vector<TUse> uses;
  for (const TDrawingRole& role : DrawingRoles) {
    if (role.LandUse && !landUse) continue;
    const TGroundEntry* row = FindGroundRoleEntry(table, role.Name);
    if (row == nullptr || Trim(row->Layer.Text).empty()) continue;
    uses.push_back({row->Layer.Text, std::string("the row ") + role.Name + " (code " + row->Code + ")", &role});
  }
  for (const TGroundEntry& cover : covers)
    if (!Trim(cover.Layer.Text).empty())
      uses.push_back({cover.Layer.Text, "the ticked cover " + cover.Code + " " + cover.FullDesc.Text, nullptr});
  for (std::size_t b = 0; b < uses.size(); ++b)
    for (std::size_t a = 0; a < b; ++a) {
      const TUse& first = uses[a];
      const TUse& second = uses[b];
      if (LayerKeyOf(first.Layer) != LayerKeyOf(second.Layer) || (second.Role == nullptr && first.Role == nullptr))
        continue;
      const TDrawingRole* role = first.Role;  // roles come before covers
      const TDrawingRole* other = second.Role;
      if (other != nullptr && role->Group != 0 && role->Group == other->Group && role->Labels != other->Labels) continue;
      const bool result = role->Group == 0 || (other != nullptr && other->Group == 0);
      const std::string why = result ? "the import empties its result layers and writes its pieces there, so a result "
                                       "layer can be no layer it reads, nor another result's"
                                     : "the import reads each role's and each cover's areas apart, so one layer "
                                       "cannot hold both";
      return "Layer " + first.Layer + " is given to " + first.Row + " and to " + second.Row + ": " + why +
             ".\r\rGive each its own layer in Settings > Watershed: on the Ground Covers page, double-click the row and "
             "choose its Layer Name.";
    }
  return {};
}
