// Commands whose dialog or window is not part of the program yet.
#include "shell/NotAvailable.h"

#include "project/PXTypes.h"

void NotAvailable(const std::string& what) { throw ENonFatal(what + " is not available yet."); }
