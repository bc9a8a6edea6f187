// What the readers of TR-20 input share: the lines of the file with the reader's place in them,
// the note of input that was not converted, the rainfall file text the import writes beside the
// project, and the import's progress hook.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/Exception.h"
#include "project/PXTypes.h"
#include "project/TextLines.h"
#include "project/ValueRanges.h"

class TNode;
class TProject;

// Asked before each step of a long import, so a window can show progress and take a pause or a
// cancel. The default goes on without showing anything.
class TImportProgress {
public:
  virtual ~TImportProgress() = default;
  // True: the user cancelled, and the import stops at once.
  virtual bool Step(const std::string& /*message*/) { return false; }
};

// What one reading reports: the items not processed, the messages for the message window
// (posted by the caller once the project is open there), and where each node and event came from.
struct TImportReport {
  int Skipped = 0;
  TStringList Messages;
  // Those of the messages that name what the reading passed over whole (sections it does not
  // read), for an import that takes less than a project to say as well.
  TStringList PassedOver;
  // Keyed by SectionKey: the index of the file's line that made the node, event, header key or
  // rainfall curve ("[CURVE]" and its name).
  std::unordered_map<std::string, int> Origins;
};

// The key of a project section for TImportReport::Origins: the header ("[NODE]", "[EVENT]") and
// the node's number or the event's name, upper-cased.
std::string SectionKey(const std::string& header, const std::string& key);

// A field of a card or row that holds no number: the reader names its file and line.
class ECardField : public Exception {
public:
  using Exception::Exception;
};

// Raised when the user cancels an import; the caller writes nothing.
class EImportCancelled : public Exception {
public:
  EImportCancelled() : Exception("Import cancelled") {}
};

// The state of one reading of a TR-20 file into a project.
class TTR20Reader {
public:
  // notProcessedHeader: the line that heads the not-processed list in the project notes.
  TTR20Reader(TProject& project, std::string fileName, std::string notProcessedHeader,
              TImportProgress* progress);
  virtual ~TTR20Reader() = default;

  const TImportReport& Report() const { return FReport; }
  // Runs the reading; a failure names, in a paragraph after its own line ("\r\rSkipped earlier,
  // perhaps where the file first went wrong: lines 5 and 9"; the first 20, then how many more),
  // the lines reported as skipped before it, as one of them may be where the file went wrong.
  void Read();

protected:
  virtual void Run() = 0;
  // Reads the file whole; raises naming the file when it cannot be read, and refuses UTF-16 text
  // by name. CR CR LF (a CR LF file converted once more in a text-mode transfer) ends one line,
  // not a line and an empty one. Form feeds that start a line (a printout's page breaks) are
  // white space and go.
  void LoadFile();
  // Raises, naming the line, when it holds a control character (a tab, a NUL) before its end:
  // fields are counted by column, so each would move every field after it.
  void RefuseControlCharacters(int line) const;
  // Raises, naming the line, when it is the file's last and has no line end: the file was most
  // likely cut short inside it, and what it holds may be cut too.
  void RefuseCutLine(int line) const;
  // "Must import into English file" unless the project calculates in English units; then the
  // project shows large areas.
  void RequireEnglishProject();
  // Puts the line "<what> <file>" into the project notes before their last line (first when
  // they are empty) and marks the project changed.
  void NoteImportedFile(const std::string& what);
  // The one way unconverted input is reported: the first report heads the list in the notes;
  // the text is counted, kept for the message window (with the number of the current line) and
  // added to the notes. Empty: "Skipped " plus the current line.
  void ReportNotProcessed(const std::string& message = {});
  // Adds "[68] Warning: Input data skipped" to the messages when anything was reported, followed
  // by ": " and the remark when one is given (what the user must know of the skipped input);
  // else, when the file is known to be complete, "<file name> read whole".
  void PostSummary(const std::string& remark = {}, bool complete = true);
  // A line for the message window alone.
  void PostMessage(const std::string& text);
  // A line for the message window that names what the reading passed over whole, kept in the
  // report's PassedOver too.
  void PostPassedOver(const std::string& text);
  // A note for the message window and the project notes that counts as nothing skipped (a name
  // the import had to change).
  void ReportChange(const std::string& message);
  // The event name made unique among the project's events (names compare in any case): a name
  // already taken gets " (2)", " (3)", ...; an empty one becomes fallback first. The project
  // keeps one event of each name, so a second one would be lost on reopening.
  std::string UniqueEventName(const std::string& name, const std::string& fallback);
  // Appends a copy of the project's current event to its events, remembering the current line as
  // where it came from.
  void AddCurrentEvent();
  // Remembers the current line as where the node came from.
  void NoteOrigin(const TNode& node);
  // Lets the progress hook show the step; raises EImportCancelled when the user cancelled.
  void Step(const std::string& message);
  // An exception whose message ends with the file and, when one is current, its line.
  Exception Failure(const std::string& text) const;
  // The same naming the line given (an index; -1 none).
  Exception FailureAt(int line, const std::string& text) const;
  // The value, checked against the quantity's range: raises naming the line otherwise. what names
  // the field in the message, text is the value as written.
  double InRange(TQuantity quantity, double value, const std::string& text) const;
  // Remembers the current line as where a header key of the project came from.
  void NoteHeaderOrigin(const std::string& key);
  // "Skipped line <n>: " + the current line, reported as not processed: a line the reader has no
  // use for, told rather than passed over.
  void ReportLineSkipped();
  const std::string& CurrentLine() const;
  // " (the line holds U+2212, which ANSI text has no form for: it reads as ?)" for a line (an
  // index) whose characters the file's text cannot keep; empty for any other line.
  std::string UnmappedNote(int line) const;
  // Raises, naming the current line, when the columns (from 1, inclusive) that give a name hold a
  // character ANSI text has no form for: the name would read with "?" in its place, and could
  // pass for another. what names the field ("Storm name").
  void RefuseUnmappedName(int first, int last, const std::string& what) const;
  // Raises, at the later row's line, when a row of the table repeats an earlier one (RepeatedRow):
  // "<table> row given twice (lines <a> and <b> are the same): ...". rowLines: each row's line (an
  // index).
  void RefuseRepeatedRow(const std::vector<TDynamicRealArray>& rows, const std::vector<int>& rowLines,
                         const std::string& table, bool levelRowsRecur = false) const;
  // Adds the line (an index), after prefix, to the project notes as the project file keeps notes;
  // characters ANSI text has no form for read there as "?", which a message says.
  void AddNoteLine(int line, const std::string& prefix = {});

  // ---- The rainfall file the import writes ----
  // Starts the text with the name, comment and smoothing lines unless it has them.
  void StartRainfallText(const std::string& comment);
  // Adds one curve: an empty line, "Curve=" + name, one "Depth=" line a row and, with two
  // values or more in all, "StormDepth=" (last value not 1) and "Duration=" ((count - 1) x
  // increment hours, rounded to five digits, when above 0: a curve without it has none, 1 h
  // included) right after "Curve=". The curve is read as the storm reader will read it, so one
  // it would refuse is named at the line
  // of the import's file that holds the row at fault (rowLines: the index of each row's line),
  // else at the current line, rather than found at the first run; each curve is read once.
  void AddRainfallCurve(const std::string& name, const std::vector<TDynamicRealArray>& rows,
                        double increment, const std::vector<int>& rowLines);
  // The depth (internal length, 0 for a dimensionless curve) and duration (s) of a storm as the
  // storm reader gives them: a curve this import added, or the curve of a rainfall file of the
  // rainfall folder (its first when none is named), each read once. Raises the storm reader's
  // errors, and "Undefined rainfall curve: " + name for a curve of this import never added.
  std::pair<double, double> StormFacts(const std::string& stormType, const std::string& curve);
  // Sets the time span when the project has events: every storm here rains from 0 h, so the span
  // starts there, and it runs 400 steps (360 s when the project has no step) or, when longer, to
  // the end of the longest storm and past it by the time its hydrographs take to fall (16 hours,
  // the fall a 24-hour storm had within the 40 hours of 400 steps of 0.1 h, or five times the
  // longest time of concentration, whichever is longer); a longer span is said, naming the storm.
  // The readers say how each storm's own start time was read.
  void SpanTheStorms();
  // Writes "<project folder><project name>.pxr" when the text holds any line (or always).
  void WriteRainfallFile(bool always);

  TProject& Project;
  std::string FileName;
  std::string ProjectName;
  std::string ProjectFolder;
  TStringList Lines;
  int Current = -1;  // index of the current line; -1 none
  bool LastLineCut = false;  // the file's last line has no line end
  TStringList RainfallText;

private:
  std::string FNotProcessedHeader;
  std::vector<int> FSkippedLines;  // indexes of the lines reported as skipped
  // A character of a line that reads as "?": its column (from 0) in the line as read, and its
  // code point ("U+2212").
  struct TUnmapped {
    std::size_t Column;
    std::string Code;
  };
  // By line index, the characters each line holds that read as "?"; empty when the file holds none.
  std::vector<std::vector<TUnmapped>> FUnmapped;
  TImportProgress* FProgress;
  TImportReport FReport;
  // Upper-cased names of the project's events, filled on the first UniqueEventName.
  std::unordered_set<std::string> FEventNames;
  bool FEventNamesKnown = false;
  // By upper-cased name: the number its next copy tries first.
  std::unordered_map<std::string, int> FNextNumber;
  // By upper-cased name: the line of the event given it first in this import.
  std::unordered_map<std::string, int> FEventLines;
  // Depth and duration of every curve added, by upper-cased name (the first of a name counts).
  std::unordered_map<std::string, std::pair<double, double>> FCurveFacts;
  // The same for the curves of the rainfall folder's files, by file and curve name.
  std::map<std::pair<std::string, std::string>, std::pair<double, double>> FStormFacts;
};

// ---- Card fields by column (columns counted from 1, inclusive) ----
std::string CardColumns(const std::string& line, int first, int last);
// Text running across the end of the field that ends at column last and the start of the next: a
// value begun a column early or late, which the fields would read as two. "'<text>' runs across
// columns <last> and <last + 1>, where one field ends and the next begins"; empty when none does.
std::string TextAcrossFields(const std::string& line, int last);
// A whole number of digits; a blank field is blank. Any other text raises ECardField naming it and
// its columns: a letter where a number belongs is a typing slip, not a default.
int CardInteger(const std::string& line, int first, int last, int blank = 0);
// A number field: blank is 0; any other text must be a whole number, written with "." as its
// decimal point (the files are read as Fortran reads them: "6,000" is no number, neither six nor
// six thousand). Raises ECardField naming the text otherwise.
double FieldNumber(const std::string& text);
double CardReal(const std::string& line, int first, int last);
// " value" per value in general format.
std::string DepthValuesText(const TDynamicRealArray& values);
// The text as the project file keeps it: control characters (tabs too) become blanks and blanks
// at either end go, so a name or note reads back the same after a save.
std::string CardText(const std::string& text);
// The index of the first control character of the line before its last printable character;
// npos when it has none.
std::size_t ControlCharacterAt(const std::string& line);
// Drops trailing values equal to the one before them (at least one stays): the end of a mass
// curve that has reached its total.
void DropTrailingRepeats(TDynamicRealArray& values);
// Where a table's values end, said because a last value cleared would end its curve early
// unseen: ", <n> values at <increment> h, the last <value>"; empty when no row holds a value.
std::string ValuesEndText(const std::vector<TDynamicRealArray>& rows, double increment);
// The first row of a table that repeats an earlier row of it, a row pasted twice: the indexes of
// the earlier and the later; nullopt when no row does. A level row (one value throughout, a curve
// at rest) that holds as many values as the table's longest row may follow a row the same, as a
// curve staying level does; where levelRowsRecur (a curve at rest before its rise and after its
// fall) it may stand again anywhere.
std::optional<std::pair<std::size_t, std::size_t>> RepeatedRow(const std::vector<TDynamicRealArray>& rows,
                                                               bool levelRowsRecur = false);
