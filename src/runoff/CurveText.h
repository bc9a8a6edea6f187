// Reading the data files (rainfall, unit hydrographs, ground covers): finding them, key lines
// kept with their line numbers, and numbers taken from a value with a cap on how many a file may
// hold.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "project/PXTypes.h"
#include "project/TextLines.h"

// One "key=value" line: key trimmed and lower-cased, value as TakeKeyValue gives it (trimmed,
// tabs turned into blanks), Line its 1-based number in the file.
struct TKeyLine {
  std::string Key;
  std::string Value;
  int Line = 0;
};
using TKeyLines = std::vector<TKeyLine>;

// The lines that hold an "=", in file order; other lines are left out.
TKeyLines SplitKeyLines(const TStringList& lines);

// The first line of that key (lower case), or nullptr.
const TKeyLine* FirstKeyLine(const TKeyLines& lines, const std::string& key);

// Runs action on every line of the key, in file order. An Exception raised for a line gets
// " (line N)" appended, so the user can find it.
template <class Action>
void ForEachKeyLine(const TKeyLines& lines, const std::string& key, Action action);

// What read(line) returns; an Exception it raises gets the line's " (line N)" appended.
template <class Read>
auto ReadOnLine(const TKeyLine& line, Read read) -> decltype(read(line));

// Appends each blank-separated number of the text (StrToFloatLoose) to values. More than maxCount
// values in all raises "Too many values (more than N)", so no file can make the reader allocate
// without bound.
void AppendNumbers(TDynamicRealArray& values, const std::string& text, std::size_t maxCount);

// StrToFraction that also refuses a quotient or product that overflows.
double StrToFiniteFraction(const std::string& text);

// Reads fileName (with its extension) from the project's folder when it is there, else from the
// library folder, either without regard to case (FindDataFile). path receives the name read or
// tried; false when it cannot be read, with the failure's message in error: for a file in neither
// folder, "Cannot find file" naming it and both folders.
bool ReadDataFileLines(const std::string& fileName, const std::string& projectFolder,
                       const std::string& libraryFolder, TStringList& lines, std::string& path,
                       std::string& error);

// " (line N)".
std::string LineSuffix(int line);

template <class Read>
auto ReadOnLine(const TKeyLine& line, Read read) -> decltype(read(line)) {
  try {
    return read(line);
  } catch (Exception& error) {
    error.Message += LineSuffix(line.Line);
    throw;
  }
}

template <class Action>
void ForEachKeyLine(const TKeyLines& lines, const std::string& key, Action action) {
  for (const TKeyLine& line : lines)
    if (line.Key == key) ReadOnLine(line, action);
}

// The line's value as a finite number, quotient or product (StrToFiniteFraction).
inline double FractionOnLine(const TKeyLine& line) {
  return ReadOnLine(line, [](const TKeyLine& l) { return StrToFiniteFraction(l.Value); });
}

// FractionOnLine in internal units (divided by the file's units factor); a value that overflows
// on the way, such as 1e308 hours, raises "Value out of range" with the line.
double ScaledOnLine(const TKeyLine& line, double factor);
