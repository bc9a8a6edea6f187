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

// The value of a header line that names a file or folder (Name, Path; the file system's bytes).
// Plain when the name reads the same as model text (UTF-8 whose characters Windows-1252 holds, no
// control character, no quote at its start, no blank at either end): then in Windows-1252.
// Otherwise in double quotes, with \\, \", \n, \r, \t, and \x and two hexadecimal digits for
// any other byte that is no printable ASCII, so that every name the file system allows stays on
// its line and comes back whole. A name written by Windows holds no quote, so files written before
// read as they always did.
std::string FileNameValue(const std::string& name);
// The name such a value stands for (the file system's bytes): unquoted, or the value as model text
// when it is not a well-formed quoted value.
std::string FileNameFromValue(const std::string& value);
// Whether the name's header value holds a character outside ASCII: the project file is then
// written as UTF-8, so that the name stands in it as the file system has it.
bool NameNeedsUtf8(const std::string& name);
