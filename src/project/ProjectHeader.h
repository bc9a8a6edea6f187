// The [Pluvexis] header of a project file: the project-wide settings written after the units keys,
// each under its rule of when it is written, and the reading of one header line back.
#pragma once

#include <string>

#include "project/PXTypes.h"
#include "project/TextLines.h"

class TProject;

// Appends every header key after InputUnits= and ReportUnits=, in file order, under its rule.
void WriteHeaderKeys(const TProject& project, TStringList& lines);

// Applies one header line, split into its lower-cased key and trimmed value. Raises what the
// value parsers raise; "Unknown item in file" for a key that is no header key (the current
// event's keys are the event's to take first); "Value out of range: " + value for a value the
// writer would leave out although a file without it reads back otherwise (TimeInc=0).
void ApplyHeaderKey(TProject& project, const std::string& lowerKey, const std::string& value,
                    const std::string& line);

