// Commands whose dialog or window is not part of the program yet say so, without ending it.
#pragma once

#include <string>

// Raises ENonFatal: what + " is not available yet."
[[noreturn]] void NotAvailable(const std::string& what);
