// Helpers shared by the pond routing procedures: the errors raised when a routing table cannot
// be extended further.
#pragma once

#include <string>

#include "platform/Exception.h"
#include "project/Project.h"
#include "routing/Pond.h"

inline constexpr int TableExtensionHelp = 9700;

// Raises text + the elevation in the project's report elevation unit with its label.
[[noreturn]] inline void RaiseTableExtension(const std::string& text, const TPond& pond,
                                             double elevation) {
  throw Exception(text + pond.Project->GetUnit("Elev").FormatValue(elevation, true),
                  TableExtensionHelp);
}
