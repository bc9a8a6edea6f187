// Report items: which summary sections, chart series and table columns a report window shows,
// kept as the differences from what the report shows by default ("INFLOW,outflow,": upper case
// shown, lower case hidden), per window and as defaults per report kind.
#pragma once

#include <string>

#include "project/Utils.h"

// Records that the item of that caption (its "&" dropped) is now shown or hidden under the key.
// Undoing an earlier change removes it, and a record left with no items goes.
void UpdateItemSelection(TReportItems& selections, const std::string& key,
                         const std::string& caption, bool shown);
