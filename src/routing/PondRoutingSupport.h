// Helpers shared by the pond routing procedures: interpolation in their tables and the errors
// raised when a routing table cannot be extended further.
#pragma once

#include <string>

#include "platform/Exception.h"
#include "project/Project.h"
#include "routing/Pond.h"

inline constexpr int TableExtensionHelp = 9700;

// The value a fraction of the way from low to high, as the routing interpolates its tables.
inline double Between(double low, double high, double fraction) {
  return low + (high - low) * fraction;
}

// Raises text + the elevation in the project's report elevation unit with its label.
[[noreturn]] inline void RaiseTableExtension(const std::string& text, const TPond& pond,
                                             double elevation) {
  throw Exception(text + pond.Project->GetUnit("Elev").FormatValue(elevation, true),
                  TableExtensionHelp);
}
