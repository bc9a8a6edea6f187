// What the sub-area and flow-segment imports share: reading a table, marking the subcatchments a
// file touches, and deleting the ones the files should have named but did not.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "project/Csv.h"
#include "project/Project.h"

class TSubcat;

struct TCsvTable {
  std::string FileName;
  TCSVHeadings Headings;
  std::vector<TCsvRecord> Records;  // the heading record first
};

// The table of the file (resolved in the project's folder with ".csv"; empty: defaultFile).
// Raises "Not enough lines" for a table without a data record, and the headings' errors.
TCsvTable ReadCsvTable(const TProject& project, const std::string& fileName,
                       const std::string& defaultFile);

// Calls importLine for every data record that is not blank, with its cells in values; a CSV cell
// error it raises goes to skipped with the record's first line number and the message, and the
// import goes on. Other errors end it.
void ForEachDataRecord(const TCsvTable& table, TCSVValues& values,
                       const std::function<void(const TCsvRecord&)>& importLine,
                       const std::function<void(int lineNumber, const std::string& message)>& skipped);

// The data a table carries, for deciding which untouched subcatchments it should have named.
enum TSubcatTable : uint8_t { stSubAreas = 1, stSegments = 2 };

// The subcatchments one file has touched; the first touch records an undo step for an existing
// node (so the import can be undone node by node) and sets its touch mark (Modified).
class TTouchedSubcats {
public:
  // True when the node is touched for the first time now.
  bool Touch(TSubcat& subcat);
  // A new subcatchment of that number in the project's large-area units, touched already.
  TSubcat& Create(TProject& project, const std::string& number);
  bool Any() const { return !FTouched.empty(); }

private:
  std::unordered_set<const TSubcat*> FTouched;
};

// Deletes, each with an undo step, every subcatchment without a touch mark that is not locked,
// has no import exclusion and holds data of a table the import read (sub-areas for stSubAreas,
// segments for stSegments): a subcatchment the tables could not have named stays. Returns the
// number deleted.
int DeleteUntouchedSubcats(TProject& project, uint8_t tables);

// Posts a line of the import to the message window under "Current".
void PostImportMessage(TProject& project, const std::string& text);
// "[68] Warning: " + count + " Lines input data skipped", when count is above 0.
void PostSkippedLines(TProject& project, int count);

// The steps of each import without clearing the touch marks and without deleting: the combined
// import runs both before it deletes. Return whether the file touched any subcatchment.
bool RunSubAreaImport(TProject& project, const std::string& fileName,
                      const TSubAreaImportOptions& options);
bool RunFlowSegmentImport(TProject& project, const std::string& fileName);
