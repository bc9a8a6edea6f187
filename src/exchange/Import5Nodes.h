// The node data of earlier record files, converted into the key lines of a [NODE] section.
#pragma once

#include <string>

#include "project/TextLines.h"

class TBdatFile;

// Node type codes of the earlier format: 1 subcatchment, 2 reach, 3 pond, 4 link.
inline constexpr int Version5NodeTypes = 4;
// "Subcat", "Reach", "Pond", "Link"; raises "Invalid node type" for another code.
std::string Version5TypeName(int type);
// The number in the new project: the old number and the type letter ("12S", "3P").
std::string Version5NodeNumber(int type, int number);

// A text of the file as a project file keeps it: control characters (tabs, NULs) become blanks,
// the ends are trimmed.
std::string Version5Text(const std::string& text);
// A real in general format; raises "Invalid value" for an infinite or undefined one, or one the
// project reader would refuse (beyond MaxFileValue).
std::string Version5Real(double value);
// A diagram position in general format: any finite value.
std::string Version5Position(double value);
// "in record " + the record being read + " of " + the file: where a refused value stands.
std::string Version5Where(const TBdatFile& file);

// Reads the data record (after its version) of a node of that type and appends its keys. Raises
// "Invalid <kind> version " + the version, and "Invalid ..." naming the file for a count, table
// index or enumeration outside what the earlier format allows.
void ConvertVersion5Node(TBdatFile& file, int type, int dataVersion, TStringList& lines);
