// Commands whose dialog or window is not part of the program yet say so, without ending it.
#pragma once

#include <string>

// Raises ENonFatal: what + " is not available yet."
[[noreturn]] void NotAvailable(const std::string& what);
// Shows what + " is not available yet." and returns: for hooks the model calls, which expect an
// answer rather than an exception.
void TellNotAvailable(const std::string& what);
