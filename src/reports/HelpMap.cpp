// The summary page's help map.
#include "reports/HelpMap.h"

void THelpMap::Add(int bottom, int context) {
  if (FEntries.size() == FEntries.capacity()) FEntries.reserve(FEntries.capacity() + 20);
  FEntries.push_back({bottom, context});
}

int THelpMap::ContextAt(int y) const {
  for (const TEntry& entry : FEntries)
    if (entry.Bottom > y) return entry.Context;
  return -1;
}
