// Additional materials of a pond element for cost estimates: one item (quantity, unit cost, name)
// and the element's list of them, with their "MatItem=" file lines.
#pragma once

#include <string>
#include <vector>

#include "project/TextLines.h"

// One additional material.
struct TMatItem {
  double Quantity = 0;  // number of units
  double UnitCost = 0;  // cost of one unit in the project's currency
  std::string Name;     // free text

  // Copies each value that differs; true when anything changed.
  bool Assign(const TMatItem& source);
};

// The materials of one element, in insertion order.
class TMatList {
public:
  void Add(const TMatItem& item);
  int Count() const { return static_cast<int>(Items.size()); }
  const TMatItem& GetItem(int index) const { return Items.at(index); }
  TMatItem& GetItem(int index) { return Items.at(index); }
  void Clear() { Items.clear(); }
  // Same length: item i is assigned from source item i (true when any changed). Otherwise the
  // list is rebuilt as a copy of the source and the result is always true.
  bool Assign(const TMatList& source);
  // Appends "quantity unitcost name" (the value of a MatItem line): two numbers, then the rest,
  // trimmed, as the name. A bad number raises the number parser's error and adds nothing.
  void AddFromText(const std::string& text);
  // One "MatItem=" line per item: quantity, unit cost (shortest decimal form, no unit
  // conversion) and the name as it stands.
  void WriteLines(TStringList& lines) const;

private:
  std::vector<TMatItem> Items;
};
