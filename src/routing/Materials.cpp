// Additional materials of a pond element for cost estimates.
#include "routing/Materials.h"

#include "project/Sutils.h"

// Copies, parses and writes cost items, passing a change flag up from field to item to list. A
// field is written only when it differs, so assigning an equal source reports false. AddFromText
// parses the text that WriteLines puts after the equals sign, in the same order.
bool TMatItem::Assign(const TMatItem& source) {
  bool changed = false;
  auto copy = [&changed](auto& field, const auto& value) {
    if (field != value) {
      field = value;
      changed = true;
    }
  };
  copy(Quantity, source.Quantity);
  copy(UnitCost, source.UnitCost);
  copy(Name, source.Name);
  return changed;
}

void TMatList::Add(const TMatItem& item) { Items.push_back(item); }

bool TMatList::Assign(const TMatList& source) {
  if (&source == this) return false;
  if (Items.size() != source.Items.size()) {
    Items = source.Items;
    return true;
  }
  bool changed = false;
  // Assign stands left of the || so that short-circuiting cannot skip the remaining items once one
  // has changed.
  for (std::size_t i = 0; i < Items.size(); ++i) changed = Items[i].Assign(source.Items[i]) || changed;
  return changed;
}

void TMatList::AddFromText(const std::string& text) {
  std::string rest = text;
  TMatItem item;
  item.Quantity = TakeNumber(rest);
  item.UnitCost = TakeNumber(rest);
  item.Name = Trim(rest);
  Items.push_back(std::move(item));
}

void TMatList::WriteLines(TStringList& lines) const {
  for (const TMatItem& item : Items)
    lines.push_back("MatItem=" + FloatToStrG(item.Quantity) + " " + FloatToStrG(item.UnitCost) +
                    " " + item.Name);
}
