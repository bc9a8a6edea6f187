// The [Pluvexis] header of a project file: the project-wide settings written after the units keys,
// each under its rule of when it is written, and the reading of one header line back.
#pragma once

#include <string>

#include "project/PXTypes.h"
#include "project/TextLines.h"

class TProject;

// Appends every header key after InputUnits= and ReportUnits=, in file order, under its rule.
void WriteHeaderKeys(const TProject& project, TStringList& lines);

// Whether the lower-cased key belongs to the current rain event, whose lines the header reader
// hands on before applying the others.
bool IsCurrentEventKey(const std::string& lowerKey);

// Applies one header line, split into its lower-cased key and trimmed value. Raises what the
// value parsers raise, and "Unknown item in file" for a key that is no header key.
void ApplyHeaderKey(TProject& project, const std::string& lowerKey, const std::string& value,
                    const std::string& line);

// Converts the numbers of kept rain-event length keys (StormDepth=, P2Depth=) of lines written in
// one units system into another; other lines stay as they are.
void ConvertKeptEventLines(TStringList& lines, TUnitsSystem from, TUnitsSystem to);
