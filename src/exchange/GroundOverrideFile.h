// The custom ground-cover override file ("CO*.txt") written from a project's own override rows,
// carrying along the rows of the override file the project used before.
#pragma once

#include <string>

#include "project/TextLines.h"
#include "runoff/GroundUtils.h"

// The file's lines: its heading and "Format=CSV"; with a previous override file (found in the
// folder or the program's data folder) its rows, or a comment naming why it could not be read
// (a row at fault raises, as ParseGroundFile does); then the project's own rows.
TStringList GroundOverrideFileLines(const std::string& folder, const std::string& previousFile,
                                    const TGroundList& overrides);
// Writes those lines to the file (CR LF, atomically); raises what the file system raises.
void SaveGroundOverrideFile(const std::string& fileName, const std::string& folder,
                            const std::string& previousFile, const TGroundList& overrides);
