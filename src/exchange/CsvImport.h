// What the sub-area and flow-segment imports share: reading a table, checking every line of it
// before anything changes, marking the subcatchments a file touches, and deleting the ones the
// files should have named but did not.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "project/Csv.h"
#include "project/Project.h"
#include "project/ValueRanges.h"

class TSubcat;

// A column of a subcatchment table, as its reader declares it.
enum class TColumnKind : uint8_t { NodeNumber, RowNumber, Text, Number };
// What a column tells of its row, which decides whether two rows are the same: a describing cell
// is part of what the row is (a sub-area's cover, soil, land use and area; a segment's kind and
// inputs); the subcatchment's own cells (its name and position, where a blank means "keep") and
// cells the export works out from the others (a sheet-flow segment's travel time and velocity)
// tell nothing of the row.
enum class TColumnRole : uint8_t { Describes, Subcatchment, Computed };
// The runoff methods, as bits of a column's NeededBy.
constexpr uint8_t MethodBit(TRunoffMethod method) { return static_cast<uint8_t>(1u << static_cast<int>(method)); }
inline constexpr uint8_t EveryMethod = (1u << RunoffMethodCount) - 1;
inline constexpr uint8_t CurveNumberMethods = MethodBit(TRunoffMethod::ScsTr20) | MethodBit(TRunoffMethod::Sbuh);
struct TTableColumn {
  const char* Heading;
  TColumnKind Kind;
  bool Optional = false;  // may be left blank: the row means the same without it
  // A number's range, checked on every line that gives it (blank: not given); Positive: above 0.
  std::optional<TQuantity> Quantity = std::nullopt;
  bool Positive = false;
  bool Read = true;  // false: written by the export beside the columns read, never read
  // The runoff methods (MethodBit) that run on the column: under them a blank cell, or no such
  // column, refuses the line (a curve number the ground-cover table gives aside, which is taken
  // and said); under the others a blank is never read.
  uint8_t NeededBy = 0;
  // A computed column is read only by the rows whose kind takes it as an input (a direct entry's
  // travel time), and describes those.
  TColumnRole Role = TColumnRole::Describes;
};
// Whether the project's runoff method runs on the column.
inline bool IsNeededBy(const TTableColumn& column, TRunoffMethod method) { return (column.NeededBy & MethodBit(method)) != 0; }
// The columns of the sub-area table and of the flow-segment table, each number's range checked
// in this order.
std::span<const TTableColumn> SubAreaTableColumns();
std::span<const TTableColumn> FlowSegmentTableColumns();
// The flow-segment column that holds a segment key's value ("Velocity" for V), whose range the
// segment's method declares; empty for a key of no column.
std::string FlowSegmentColumnOfKey(const std::string& key);
// The kind of unit a heading over values of the quantity may give: its unit type, and for a slope,
// a side slope or a share of a whole, the ratio it is.
TUnitKind UnitKindOfQuantity(TQuantity quantity);

struct TCsvTable {
  std::string FileName;
  TCSVHeadings Headings;
  std::vector<TCsvRecord> Records;  // the heading record first
  int HeadingCells = 0;             // the heading line's cells, its empty ones too
  bool LastLineCut = false;         // the file's last line has no line end
  int LastLine = 0;                 // the number of the file's last line
  // Lines that cannot be read as the file's text (a byte-order mark inside the table, a line in
  // another encoding than the file's), by line number, with the reason: their records are skipped.
  std::map<int, std::string> LineFaults;
  // Each number column whose heading gives no unit, with the unit its values are read in
  // ("Area", "square feet"), in column order.
  std::vector<std::pair<std::string, std::string>> UnitlessColumns;
  // Each number column whose heading gives a unit that is the inverse of its quantity's, read as
  // the inverse ("Slope", "run/rise"), in column order.
  std::vector<std::pair<std::string, std::string>> InverseColumns;
  // Each number column whose heading gives a unit that names no direction, read as the column's
  // own ratio ("Zleft", "ft/ft"), in column order.
  std::vector<std::pair<std::string, std::string>> OwnRatioColumns;
  // Said when the file's numbers are read with a decimal comma: the line that shows it, and the
  // numbers whose commas could have grouped thousands as they read; empty otherwise.
  std::string DecimalNote;
};

// The table of the file (resolved in the project's folder with ".csv"; empty: defaultFile), its
// headings checked against the reader's columns.
// Raises, naming the file: UTF-16 text by name; "Not enough lines" for a table without a data
// record; and, naming line 1 too, for a table whose columns are separated by semicolons or tabs
// (a spreadsheet's save in a comma-decimal locale; tabs after the commas of a heading are blanks),
// which is never split by guess; the headings' errors; and, for a heading that is not one of the
// known columns (a file of another table picked by mistake), given twice, or standing after an
// empty heading, "Not a column of the <table>: " + the heading; a heading whose unit does not
// measure its column's quantity (ParseDataUnitsOf); and a file whose numbers show both a decimal
// comma and a decimal point (DecimalNote says how a file of decimal commas is read). A blank first
// line is refused, not read as headings. The file's encoding is decided for
// the whole file: UTF-8 when it opens with a byte-order mark or most of its lines outside ASCII
// are UTF-8, Windows-1252 otherwise; a line of the other one is in LineFaults.
TCsvTable ReadCsvTable(const TProject& project, const std::string& fileName,
                       const std::string& defaultFile, const std::string& tableName,
                       std::span<const TTableColumn> columns);

// The column of the heading (FindCsvColumn); a missing required one raises naming the file and
// its heading line.
int FindTableColumn(const TCsvTable& table, const std::string& heading, bool required);

// The node number a table's row names its subcatchment by. A row with values and no number stands
// under the last row above it that gives one, as a sheet with merged cells saves a subcatchment's
// number on its first row alone: the row is no row of its own, and the subcatchment it stands
// under takes no row while it is refused.
struct TRowNumber {
  int Column = -1;         // the node number column; -1: none
  std::string Own;         // the row's number cell as it shows (CsvCellAsShown)
  std::string Above;       // the number cell of the last row above that gives one; empty: none
  int AboveLine = 0;       // that row's line
  // The cell the row names its subcatchment by: its own, or the one it stands under.
  const std::string& Named() const { return Own.empty() ? Above : Own; }
  // For a row without a number under one that has one: "the line stands under Subcat 1S of line 2,
  // as ..."; empty otherwise.
  std::string UnderText() const;
};

// Calls checkLine for every data record that is not blank (a line of empty cells, a spreadsheet's
// cleared row, is blank), with its cells in values and its number in row (the row's Column set by
// the caller). A record holding a line of LineFaults, a CSV
// cell error checkLine raises, a value past the last column, more cells than the heading line has
// (a number written as 1,000 without quotes, split in two) or a last line without its line end (a
// file cut short) goes to skipped with the record's first line number and the message, and the check goes
// on; any other error is raised again naming the file and the line.
void ForEachDataRecord(const TCsvTable& table, TCSVValues& values, TRowNumber& row,
                       const std::function<void(const TCsvRecord&)>& checkLine,
                       const std::function<void(int lineNumber, const std::string& message)>& skipped);

// The cell for a message: never raises, the lines of a cell of several joined by "|", other
// control characters and characters nobody sees shown as marks (MarkControlCharacters).
std::string CsvCellForMessage(const TCSVValues& values, int column);
// The cell as the file holds it (quotes taken off); empty past the line's last cell or for no
// column (-1).
std::string RawCsvCell(const TCSVValues& values, int column);
// A node number from a table: empty stays empty; control characters (which a project file could
// not keep) raise EcsvError "Invalid node number", and so does a character nobody sees (a zero-width
// space, a no-break space inside it: FirstHiddenCharacter), named by its code point with the number
// as it reads, and a character Windows-1252 has no form for (its mark, "<U+505C>", names it).
std::string CsvNodeNumber(const std::string& cell);
// The text of a cell that must hold plain text: a control character in it (a tab, a NUL), or a
// character Windows-1252 has no form for (read as its mark, "<U+505C>"), raises EcsvError naming
// it and the column, as the project could not keep it: changed to "?", two names differing in it
// alone would become one.
std::string CsvTextCell(const std::string& cell, const std::string& column);
// Raises EcsvError "Not a node number: " + number for a number that holds no digit (a totals row's
// "Total"): a table names a new subcatchment only by a number.
void CheckNewNodeNumber(const std::string& number);

// The data a table carries, for deciding which untouched subcatchments it should have named.
enum TSubcatTable : uint8_t { stSubAreas = 1, stSegments = 2 };

// The subcatchments the files of one import touched, and the numbers their skipped lines hold;
// the first touch records an undo step for an existing node (so the import can be undone node by
// node) and sets its modified mark. Which subcatchments the files name is decided from this list
// alone, never from the marks, which other changes set too.
class TTouchedSubcats {
public:
  // True when the node is touched for the first time now.
  bool Touch(TSubcat& subcat);
  // A new subcatchment of that number in the project's large-area units, touched already; its
  // making is posted to the message window with the line that made it, as a message names it
  // ("line 5", or a drawing's "piece EntityID 1A").
  TSubcat& Create(TProject& project, const std::string& number, const std::string& line);
  bool Any() const { return !FTouched.empty(); }
  bool IsTouched(const TSubcat& subcat) const { return FTouched.count(const_cast<TSubcat*>(&subcat)) > 0; }
  const std::unordered_set<TSubcat*>& Touched() const { return FTouched; }
  // Takes over the other's touched subcatchments and held numbers.
  void Merge(const TTouchedSubcats& other);
  // A subcatchment a skipped line names is held: none of its lines of any file of the import is
  // applied, so it stays exactly as it was (or, new, is not made), and it is never deleted as
  // left out. where: the skipped line, as a message names it ("line 5 of Site-SubAreas.csv"),
  // or, not skipped, why it is held in full (a drawing's boundary the import could not read); the
  // first one given for a number counts.
  void Hold(const std::string& number, const std::string& where, bool skipped = true);
  struct THold {
    std::string Where;
    bool Skipped = true;
  };
  // What holds the number; nullptr when nothing does.
  const THold* HeldBy(const std::string& number) const;

private:
  std::unordered_set<TSubcat*> FTouched;
  std::unordered_map<std::string, THold> FHeld;  // by upper-cased number
};

// The number a table gives a row within its subcatchment ("Subarea Number", "Segment Number"): 0
// when the cell is blank or the table has no such column; EcsvError naming the column for anything
// but a whole number from 1.
int RowNumberCell(const TCSVValues& values, int column, const TCSVHeadings& headings);

// The rows of a table by subcatchment: a row whose subcatchment and number an earlier row holds,
// or that repeats what an earlier row of its subcatchment says of itself whatever its number (a
// row pasted twice, in a table with or without numbers), raises EcsvError naming both lines, as
// either may be the slip. A row is keyed by its describing cells alone (TColumnRole): the
// subcatchment's own cells, computed ones the row does not take as inputs, its number and columns
// the reader never reads are left out, so a copy with its name or position blank, or its travel
// time stale, is still a copy, while a second sub-area of the same cover and another area is not.
// Cells are compared by what they mean, as the project reads them: node numbers and texts without
// regard to ASCII case (as the project matches node numbers, covers and land uses), numbers by
// value (2.00 and 2; a blank and 0, which every range declares as "none"), every cell trimmed.
class TRowKeys {
public:
  // headings: the table's; declared: the reader's columns, which tell how each is compared (a
  // heading of none is text).
  TRowKeys(const TCSVHeadings& headings, std::span<const TTableColumn> declared);
  // what: the row's kind as a message names it ("Sub-area", "Segment"); number 0: none given.
  // values: the row's cells, every number of them already read. inputs: the headings of the
  // computed columns the row's kind reads. filled: the numbers a table gave the row's blank cells
  // (a curve number, n, Kv looked up), by heading: such a blank compares as the number it reads as.
  void Check(const std::string& subcat, int number, const TCSVValues& values, const char* what, int lineNumber,
             const std::vector<std::string>& inputs = {}, const std::map<std::string, double>& filled = {});

private:
  // The row's describing cells as they compare.
  std::string ContentKey(const TCSVValues& values, const std::vector<std::string>& inputs,
                         const std::map<std::string, double>& filled) const;

  struct TKeyColumn {
    TColumnKind Kind;
    bool Computed;
  };
  TCSVHeadings FHeadings;
  std::vector<std::optional<TKeyColumn>> FKeyed;  // by column; none: left out

  std::unordered_map<std::string, int> FLines;     // by upper-cased subcatchment and number
  std::unordered_map<std::string, int> FContents;  // by upper-cased subcatchment and cells
};

// The order the accepted rows of a table apply in: the file's, except that the rows of each
// subcatchment take the places its rows hold in the order of their numbers, so that rows given
// as 2 then 1 become its first and second as the file numbers them (a row without a number stays
// after the row before it). subcat and number give each row's, by its index.
std::vector<std::size_t> RowOrder(std::size_t count, const std::function<std::string(std::size_t)>& subcat,
                                  const std::function<int(std::size_t)>& number);

// Deletes, each with an undo step, every subcatchment not touched that is not locked, has no
// import exclusion, is not spared and holds data of a table the import read (sub-areas for
// stSubAreas, segments for stSegments): a subcatchment the tables could not have named stays.
// Each deletion is posted to the message window and told (ReportImport). With keep (why the
// import cannot tell that they are gone), each is kept as it was instead, and that is said.
// Returns the number deleted.
int DeleteUntouchedSubcats(TProject& project, uint8_t tables, const TTouchedSubcats& touched,
                           const std::string& keep = {});

// Posts a line of the import to the message window under "Current" (and to the record in place).
void PostImportMessage(TProject& project, const std::string& text);
// Keeps, while it lives, every line the table imports post and the number of lines they skipped:
// the record an import run from the command line leaves, where no one reads the message window.
class TImportRecordScope {
public:
  TImportRecordScope();
  ~TImportRecordScope();
  TImportRecordScope(const TImportRecordScope&) = delete;
  TImportRecordScope& operator=(const TImportRecordScope&) = delete;

  std::vector<std::string> Lines;
  int Skipped = 0;  // lines skipped, each named in Lines
  std::vector<std::string> Files;  // the tables read, in order

private:
  TImportRecordScope* Previous;
};
// The line that heads an import's record in the log: which import wrote it, of which files ("The
// sub-area import of /site/Areas.csv"), so that records following each other in one log are told
// apart.
std::string ImportRecordHeading(const std::string& operation, const std::vector<std::string>& files);
// Writes the heading, the record's lines, then the failure when the import failed whole, as
// "<project>~Import.log" beside the project (the drawing import's log), and returns its name: after
// what the log holds with append (an import after another in one run of the program), else in its
// place. Raises when it cannot be written; a project without a file has no folder to write in,
// and gives an empty name.
std::string WriteImportRecord(const TProject& project, const std::string& heading, const TImportRecordScope& record,
                              const std::string& failure, bool append = false);
// What a user of an import must not miss (a line skipped and the subcatchment it held, the area
// that took a default) is also told to whoever runs the import, while a scope is in place: the
// drawing import's status window and log, which an unattended run leaves behind where the message
// window is gone. kind and name let many of one kind be told in one line.
using TImportTeller = std::function<void(const std::string& text, const std::string& kind, const std::string& name)>;
class TImportTellScope {
public:
  explicit TImportTellScope(TImportTeller report);
  ~TImportTellScope();
  TImportTellScope(const TImportTellScope&) = delete;
  TImportTellScope& operator=(const TImportTellScope&) = delete;

private:
  TImportTeller Previous;
};
void ReportImport(const std::string& text, const std::string& kind, const std::string& name);
// The kinds under which the subcatchments an import makes, deletes and keeps as they were are told.
inline constexpr const char* MadeKind = "subcatchments made";
inline constexpr const char* DeletedKind = "subcatchments deleted, as the import does not name them";
inline constexpr const char* KeptKind = "subcatchments kept as they were, as the import could not read their areas";
// Whether the text (trimmed, either case) is a hydrologic soil group's letter, A to D: a map-unit
// symbol ("CeB2"), a dual group ("A/D") or a word ("HSG B") is none, and its first letter no guess.
bool IsSoilGroupLetter(const std::string& text);
// "<file> read to its last line, line <n>": a table has no mark of its end, so where it ended is
// said, and a file cut after a whole line shows. Before it, for each number column whose heading
// gives no unit: "<file>: the heading Area gives no unit: its values are read in square feet", and
// for each whose unit is read as the inverse: "<file>: the heading Slope gives run/rise, the inverse
// of the column's ratio: its values are read as their inverse (50 as 0.02)", and for each whose
// unit names no direction: "<file>: the heading Zleft gives ft/ft, which names no direction: its
// values are read as the column's own ratio, horizontal/vertical (3 as 3 H:V)".
void PostLastLine(TProject& project, const TCsvTable& table);
// "[68] Warning: " + count + " Lines input data skipped", when count is above 0; what names the
// lines otherwise ("pieces of Site.dxf").
void PostSkippedLines(TProject& project, int count, const std::string& what = "Lines input data");

// The subcatchments a skipped line names, for holding them, as the user reads the cell (TextAsSeen:
// "1S" for a cell holding "1S" and a zero-width space): each number it reads as (a thin or
// no-break space inside "1 S" read as a space and as none, a text formula not whole, ="1S"x, as
// the text it opens with) that names an existing subcatchment or
// one the import would make; none when it names none (a blank, a pond's number, text that is no
// node number).
std::vector<std::string> SubcatsToHold(const TProject& project, const std::string& numberCell, bool verifyOnly);
// What becomes of held subcatchments, as the messages say it: "Subcat 1S kept as it was", or, for
// one the import would have made, "Subcat 9S not made", joined by " and "; empty for none.
std::string HoldText(const TProject& project, const std::vector<std::string>& numbers);

// The messages of the lines a check skipped, held back until the import applies: each is posted
// before the accepted line that followed it in the file.
class TSkippedLines {
public:
  // Keeps the message of a skipped line, followed by what becomes of the subcatchments it holds
  // (SubcatsToHold of its number cell), and returns that (HoldText). acceptedBefore: the number of
  // lines accepted so far; where: the line as a message names it.
  std::string Add(const TProject& project, std::size_t acceptedBefore, std::string text, const std::string& numberCell,
                  bool verifyOnly, const std::string& where);
  // Holds the subcatchments the skipped lines name.
  void Hold(TTouchedSubcats& touched) const;
  // Holds them, then calls apply with each index below count, posting the messages in between in
  // file order.
  void ApplyInOrder(TProject& project, TTouchedSubcats& touched, std::size_t count,
                    const std::function<void(std::size_t)>& apply) const;
  int Count() const { return static_cast<int>(FMessages.size()); }

private:
  std::vector<std::pair<std::size_t, std::string>> FMessages;
  std::vector<std::pair<std::string, std::string>> FHeld;  // number, where
};

// Whether the subcatchment a line names is held by a skipped line; if so, posts that the line is
// not applied, naming the skipped line. line: the line as a message names it ("line 5");
// lineInFile: with its file ("line 5 of Site-SubAreas.csv"), as it is named when a line of the
// other table holds it.
bool PostIfHeld(TProject& project, const TTouchedSubcats& touched, const std::string& number, const std::string& line,
                const std::string& lineInFile);

// A table import in two steps: made, it has read and checked every line of its file and raised
// any error that ends the import, with the project unchanged; Apply then makes the changes and
// posts the messages of its skipped lines.
class TTableImport {
public:
  virtual ~TTableImport() = default;
  // Holds the subcatchments this file's skipped lines name: the combined import holds both files'
  // before either applies, so a subcatchment one file holds keeps the other file's lines too.
  virtual void Hold(TTouchedSubcats& touched) const = 0;
  virtual void Apply(TTouchedSubcats& touched) = 0;
};

// The checked imports, without clearing the touch marks and without deleting: the combined import
// checks both files, then applies both, before it deletes.
std::unique_ptr<TTableImport> CheckSubAreaImport(TProject& project, const std::string& fileName,
                                                 const TSubAreaImportOptions& options);
std::unique_ptr<TTableImport> CheckFlowSegmentImport(TProject& project, const std::string& fileName);
