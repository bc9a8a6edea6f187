// Where the help topics of a summary page lie: the bottom of each block of lines as drawn on
// screen with the help context a click on it opens.
#pragma once

#include <vector>

class THelpMap {
public:
  struct TEntry {
    int Bottom = 0;   // y of the block's bottom, in the summary box's pixels
    int Context = 0;  // 0: no help for that block
  };

  void Clear() { FEntries.clear(); }
  void Add(int bottom, int context) { FEntries.push_back({bottom, context}); }
  int Count() const { return static_cast<int>(FEntries.size()); }
  const TEntry& Entry(int index) const { return FEntries.at(index); }
  // The context of the first entry, in recording order, whose bottom lies below y; -1 when none.
  int ContextAt(int y) const;

private:
  std::vector<TEntry> FEntries;
};
