// Rainfall event lookup: published tables of design storm depths by state and county
// ("*Rain.txt" in the rainfall library folder), read into rows of a location, its storm
// distributions and one depth per recurrence interval, and the rainfall events made from a row.
#pragma once

#include <string>
#include <vector>

#include "project/PXTypes.h"
#include "project/TextLines.h"

class TProject;
class TRainEvents;

// One line of a lookup file, as the table shows it.
struct TTableLine {
  std::string ID;
  std::string State;
  std::string County;          // without the table's region suffixes, in proper case
  std::string Storm;           // one distribution name, or several joined by ","
  TDynamicStringArray Depths;  // depth texts (inches) in column order; missing ones are absent
};

// The heading line and the rows a lookup file holds, rows of one place with equal depths merged.
struct TLookupTable {
  std::string FileName;  // without folder
  TTableLine Heading;    // its Depths are the column headings ("2-yr" ...)
  std::vector<TTableLine> Rows;
};

// The lookup file opened when no other was chosen, and the tables it replaces.
inline constexpr const char* DefaultLookupFile = "NRCS2-Rain.txt";
// The suppress bit of the question that offers the new table in place of an old one.
inline constexpr int NewLookupTableSuppressBit = 50;
inline constexpr int EventLookupHelp = 6053;

// The county without the table's suffixes (each removed in table order when the county is longer
// than it and ends with it in any case, with the one character before it), then in proper case.
std::string RemoveCountySuffixes(const std::string& county);
// Every letter A-Z that follows a letter A-Z becomes lower case: ADAMS reads Adams.
std::string ProperCase(const std::string& text);
// The distribution name of a storm code ("NO_A" reads "NOAA_A"); an unknown code as it is.
std::string MapStormCode(const std::string& code);
// The rainfall file of a distribution name: the part before its first "_" + " 24-hr".
std::string StormFilePart(const std::string& distribution);
// The curve of a distribution name: the part after its first "_"; empty without one.
std::string StormCurvePart(const std::string& distribution);

// One line of a lookup file. depthColumns -1 reads the heading: every field after the fourth is a
// depth heading (its text up to the first blank). Otherwise at most that many depths are read.
TTableLine ParseLookupLine(const std::string& line, int depthColumns);
// The lines of a lookup file: empty lines dropped, the first the heading; from the third line on,
// a line of the same state, county and depths as the last kept line adds its storm to that line.
TLookupTable ParseLookupTable(const std::string& fileName, const TStringList& lines);
// Reads the file from the rainfall library folder; a file that cannot be read raises naming it.
TLookupTable LoadLookupTable(const std::string& fileName);

// The lookup files of the rainfall library folder ("*Rain.txt"), by name.
TStringList LookupFiles();
// The setting "EventLookup" made ready for the dialog: empty becomes the default table; a table
// the default replaces is offered to be replaced (Yes switches the setting to the default).
std::string LookupFileSetting();
// The file to open first: the setting when listed, else the default table when listed, else the
// first file; empty when there is none.
std::string ChooseLookupFile(const TStringList& files, const std::string& setting);
// The row whose ID equals the id (case-sensitive), else 0; -1 for a table without rows.
int RowOfId(const TLookupTable& table, const std::string& id);
// The states of the rows, each once, in the order they first appear.
TStringList TableStates(const TLookupTable& table);
// The first row of that state; -1 when none.
int FirstRowOfState(const TLookupTable& table, const std::string& state);
// The depth of a column as internal length: the text read as inches; 0 when it is no number.
double LookupDepth(const TTableLine& row, int column, const TProject& project);
// The distributions a row offers: each comma-separated part of its storm text.
TStringList RowDistributions(const TTableLine& row);

// What the create dialog chose.
struct TEventCreateChoice {
  std::string Distribution;  // such as "NOAA_C" or "Type II"
  std::string Suffix;        // appended to every event name after a blank; empty for none
  bool ReplaceAll = false;   // clear the event list first
};

// Makes one event per depth column of the row that has a name and a depth above 0, merged into
// the list as MergeEventsAsking merges (an event of the list of that name, any case, holding
// other values is replaced only when the user says so); a column that fails is skipped. With
// ReplaceAll the list's events make way for the new ones and its sorting goes back to Manual. Sets the list's note, and
// the settings "EventLookup" and "EventID" to the table and the row. Returns the number of events
// made; -1, the list as it was, when the user cancelled the merge.
int CreateLookupEvents(TRainEvents& events, const TLookupTable& table, int row,
                       const TEventCreateChoice& choice, const TProject& project);
// "Rainfall events imported from \"<file>\" for <ID> <state> <county>".
std::string LookupNote(const TLookupTable& table, const TTableLine& row);
