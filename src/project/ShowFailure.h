// Work whose failure the user is told about instead of the caller: exports, print commands.
#pragma once

#include <functional>

// Runs the work; an exception it raises is shown as an error message (with its help context)
// and the result is false.
bool RunShowingFailure(const std::function<void()>& work);
