// The mutants of an import's file, generated from what its reader declares (its keys, columns and
// reference fields, the range table), and the judgement each must pass: refused naming the line
// it mutated (both lines of a pair), read to the file's own project, or a project that differs
// from it exactly where the messages say. Limits past a method's own are literals written from
// the method, never read from the code under test.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "project/Csv.h"
#include "project/ValueRanges.h"

// ---- Lines ----

// The lines of a text with their own line ends.
std::vector<std::string> LinesWithEnds(const std::string& text);
std::string Joined(const std::vector<std::string>& lines);
std::string WithoutEnd(const std::string& line);

// ---- Mutants ----

// How a mutant is judged.
enum class TMutantKind {
  Fault,  // a damage: refused naming its line, the file's own project, or a project that differs
          // only where the messages say, its line named
  Pair,   // a record given twice: the same, naming both of its lines
  Valid,  // a value the file may hold: refused naming its line, or a project that differs only in
          // the records its line feeds
  Same,   // the file in another form (line ends, a byte-order mark): read whole to the same project
  Refused,  // text the file may not hold (in a column no field holds): refused naming its line
  Kept,     // a second record that means another thing than the one it copies: judged as Valid,
            // and never called a copy of it
  AsRemoved,  // a value blanked: refused naming its line, the project of the file without the
              // value (Twin), or one that differs where a message names its line: a blank is a
              // blank, never a 0
  LineRefused,  // text a cell may not hold (a character nobody sees inside a node number): its line
                // skipped, or the file refused, naming it; then judged as Fault
};

struct TMutant {
  std::string Name;
  std::string Text;
  // The lines mutated, in the mutant's numbering (from 1): one, both copies of a pair; none for a
  // mutation of every line (a column dropped).
  std::vector<int> Lines = {};
  TMutantKind Kind = TMutantKind::Fault;
  // The first line of the record that holds the mutated line, where a record runs over several
  // lines (a table's heading): naming that line names the mutation too. 0: none.
  int RecordLine = 0;
  // The file's line number of each of the mutant's lines (index: the mutant's line less 1); -1 for
  // a line put in. Empty: the file's own numbering.
  std::vector<int> PlainLines = {};
  int Removed = 0;  // the file's line the mutant leaves out (0: none), which its record held
  std::string Twin = {};  // AsRemoved: the file without the value
};

// The file's number of a mutant's line; -1 for a line put in.
int PlainLine(const TMutant& mutant, int line);
// The numbering of a text whose lines from index first on (0-based) were moved by a line put in
// (inserted true) or taken out at first, for count lines of the file in all.
std::vector<int> ShiftedLines(int count, int first, bool inserted, int insertedCount = 1);

// The values at the quantity's bounds, a file may hold (positive: above 0 only), and the values
// one step past them with the literals past the method's own limits.
struct TBoundValues {
  std::vector<std::string> Valid, Past;
};
TBoundValues BoundValues(TQuantity quantity, bool positive, const std::vector<std::string>& literals = {});
// Values past the method's own limits, written from the method (a curve number above 100, a
// moisture condition of 0 or 4), by quantity.
std::vector<std::string> MethodLiterals(TQuantity quantity);

// The mutants every text file gets, whatever its format: cut after each line and inside it;
// a tab, form feed or NUL, a note line, an empty line and a line of blanks put before each line;
// a stray field after each line's last one; each line given twice, next to itself and far away
// (farAway: where its copy goes, a line number of the file, 0 for none); the whole file with
// other line ends and with a byte-order mark. recordLine gives each line's record's first line;
// isRecord whether a line is a record of its own (a key, a row, a card), whose copy is a pair
// (a header's copy heads an empty record, which either line may name).
void AddLineMutants(const std::string& text, const std::string& note, std::vector<TMutant>& mutants,
                    const std::function<int(int)>& recordLine, const std::function<int(int)>& farAway,
                    const std::function<bool(int)>& isRecord);
// The text with the line (from 1) given again after line after (0: before the first line).
TMutant LineGivenTwice(const std::string& text, const std::string& name, int line, int after);

// A character Windows-1252 has no form for (U+505C, 3 bytes of UTF-8 in one column).
inline const std::string Unmapped = "\xE5\x81\x9C";

// ---- The projects the imports make ----

// A project by record: each header line by its key, each event, node and other section by its
// name, each curve of the rainfall file by its name; keys are SectionKey's, notes left out.
using TSections = std::map<std::string, std::string>;
TSections ProjectSections(const std::string& text);
void AddRainfallSections(const std::string& text, TSections& sections);
// Where each record of a project file comes from: its section's lines, a header key's own lines.
std::map<std::string, std::set<int>> ProjectOrigins(const std::string& text);

struct TOutcome {
  bool Refused = false;
  std::string Failure;
  std::string Messages;  // one a line
  TSections Project;
  std::map<std::string, std::set<int>> Origins;  // by section key: the lines of the file it came from
  // An import that numbers the nodes it makes in turn: each node's line (0: made after the last),
  // by upper-cased number.
  std::map<std::string, int> NodeLines;
  // For an import that makes a project: the events whose rain does not fall within its time span
  // with the fall of their hydrographs after it, read from the files it wrote.
  std::function<std::string()> RainOutsideSpan;  // For a mutant read whole: what a save of its project, opened again and saved again, changes
  // (SavedAgainChanges); empty when nothing.
  std::function<std::string()> SavedAgain;
};

// The events of a project on disk whose rain starts before its time span, or ends less than the
// fall of their hydrographs (16 hours: a 24-hour storm's within 400 steps of 0.1 h) before the
// span ends, so that their runoff is computed short whatever the messages say; each followed by
// a blank.
std::string EventsRainingOutsideSpan(const std::string& projectFile);

// What saving the project, opening the saved text and saving again changes: the file's text (the
// line where the two saves part first) and, with storms, the storm an event runs (its duration,
// which is never 0, and depth, as the calculation reads them); empty when nothing. The project
// keeps its name and folder, so that its own rainfall files are found.
class TProject;
std::string SavedAgainChanges(TProject& project, bool storms = false);
// The same, storms too, for a project file on disk an import wrote beside its rainfall file.
std::string SavedAgainChanges(const std::string& projectFile);

using TImport = std::function<TOutcome(const std::string&)>;

// Judges the mutant's outcome against the file's own (plain, from plainText). original: the
// project's records before the import (none for an import that makes a project).
void Judge(const TMutant& mutant, const TOutcome& outcome, const TOutcome& plain, const std::string& plainText,
           const TSections& original, const TImport& import);

// ---- Comma-separated tables ----

// One record of a table: its cells as written (quotes kept), its first physical line, its end.
struct TCsvRow {
  std::vector<std::string> Cells;
  int Line;
  std::string End;
};
std::vector<TCsvRow> CsvRows(const std::string& text);
std::string CsvText(const std::vector<TCsvRow>& rows);
// A column of the table by its heading's letters ("Flow\nLength\n(feet)" is FLOWLENGTH); -1: none.
int CsvColumn(const std::vector<TCsvRow>& rows, const std::string& heading);
