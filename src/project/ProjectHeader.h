// The [Pluvexis] header of a project file: the project-wide settings written after the units keys,
// each under its rule of when it is written, and the reading of one header line back.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "project/PXTypes.h"
#include "project/TextLines.h"
#include "project/ValueRanges.h"

class TProject;

// Appends every header key after InputUnits= and ReportUnits=, in file order, under its rule.
void WriteHeaderKeys(const TProject& project, TStringList& lines);

// Applies one header line, split into its lower-cased key and trimmed value. Raises what the
// value parsers raise; "Unknown item in file" for a key that is no header key (the current
// event's keys are the event's to take first); "Value out of range: " + value for a value the
// writer would leave out although a file without it reads back otherwise (TimeInc=0).
void ApplyHeaderKey(TProject& project, const std::string& lowerKey, const std::string& value,
                    const std::string& line);


// A key the header reads, as its reader declares it.
struct THeaderKeyFacts {
  std::string Key;                    // as written
  bool Written;                       // false: read from older files, never written
  bool Repeats;                       // one line an entry (Source, Note, GroundCover)
  std::optional<TQuantity> Quantity;  // a number checked against the quantity's range
  // The key's value as its line would hold it, whether the writer writes the line or not; none
  // for a list, for the units and event keys, and for keys the file's name tells (Name, Path).
  std::function<std::string(const TProject&)> Text = nullptr;
};
// Every key of the header: the units keys, the current event's (read by the event), then the
// header's own in the order they are written.
std::vector<THeaderKeyFacts> HeaderKeyFacts();
// Whether the key (upper-cased) is one the header reads once: a second line of it is refused.
bool IsHeaderKeyReadOnce(const std::string& upperKey);
