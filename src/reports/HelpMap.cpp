// The summary page's help map.
#include "reports/HelpMap.h"

int THelpMap::ContextAt(int y) const {
  for (const TEntry& entry : FEntries)
    if (entry.Bottom > y) return entry.Context;
  return -1;
}
