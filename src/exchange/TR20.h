// What the readers of TR-20 input share: the lines of the file with the reader's place in them,
// the note of input that was not converted, the rainfall file text the import writes beside the
// project, and the import's progress hook.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "project/PXTypes.h"
#include "project/TextLines.h"

class TProject;

// Asked before each step of a long import, so a window can show progress and take a pause or a
// cancel. The default goes on without showing anything.
class TImportProgress {
public:
  virtual ~TImportProgress() = default;
  // True: the user cancelled, and the import stops at once.
  virtual bool Step(const std::string& /*message*/) { return false; }
};

// What one reading reports: the items not processed, and the messages for the message window
// (posted by the caller once the project is open there).
struct TImportReport {
  int Skipped = 0;
  TStringList Messages;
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

protected:
  // Reads the file whole; raises naming the file when it cannot be read.
  void LoadFile();
  // "Must import into English file" unless the project calculates in English units; then the
  // project shows large areas.
  void RequireEnglishProject();
  // Puts the line "<what> <file>" into the project notes before their last line (first when
  // they are empty) and marks the project changed.
  void NoteImportedFile(const std::string& what);
  // The one way unconverted input is reported: the first report heads the list in the notes;
  // the text is counted, kept for the message window and added to the notes. Empty: "Skipped "
  // plus the current line.
  void ReportNotProcessed(const std::string& message = {});
  // Adds "[68] Warning: Input data skipped" to the messages when anything was reported, followed
  // by ": " and the remark when one is given (what the user must know of the skipped input).
  void PostSkipWarning(const std::string& remark = {});
  // A note for the message window and the project notes that counts as nothing skipped (a name
  // the import had to change).
  void ReportChange(const std::string& message);
  // The event name made unique among the project's events (names compare in any case): a name
  // already taken gets " (2)", " (3)", ...; an empty one becomes fallback first. The project
  // keeps one event of each name, so a second one would be lost on reopening.
  std::string UniqueEventName(const std::string& name, const std::string& fallback);
  // Lets the progress hook show the step; raises EImportCancelled when the user cancelled.
  void Step(const std::string& message);
  // An exception whose message ends with the file and, when one is current, its line.
  Exception Failure(const std::string& text) const;
  const std::string& CurrentLine() const;

  // ---- The rainfall file the import writes ----
  // Starts the text with the name, comment and smoothing lines unless it has them.
  void StartRainfallText(const std::string& comment);
  // Adds one curve: an empty line, "Curve=" + name, one "Depth=" line a row and, with three
  // values or more in all, "StormDepth=" (last value not 1) and "Duration=" ((count - 1) x
  // increment hours, rounded to five digits, when above 0 and not 1) right after "Curve=".
  void AddRainfallCurve(const std::string& name, const std::vector<TDynamicRealArray>& rows,
                        double increment);
  // Reads the rainfall text as the storm reader will, so a curve it would refuse is named with
  // the current line of the import rather than found at the first run.
  void CheckRainfallText() const;
  // Writes "<project folder><project name>.pxr" when the text holds any line (or always).
  void WriteRainfallFile(bool always);

  TProject& Project;
  std::string FileName;
  std::string ProjectName;
  std::string ProjectFolder;
  TStringList Lines;
  int Current = -1;  // index of the current line; -1 none
  TStringList RainfallText;

private:
  std::string FNotProcessedHeader;
  TImportProgress* FProgress;
  TImportReport FReport;
};

// ---- Card fields by column (columns counted from 1, inclusive) ----
std::string CardColumns(const std::string& line, int first, int last);
// A blank or unreadable field is 0.
int CardInteger(const std::string& line, int first, int last);
double CardReal(const std::string& line, int first, int last);
// " value" per value in general format.
std::string DepthValuesText(const TDynamicRealArray& values);
// The text as the project file keeps it: control characters (tabs too) become blanks and blanks
// at either end go, so a name or note reads back the same after a save.
std::string CardText(const std::string& text);
// Drops trailing values equal to the one before them (at least one stays): the end of a mass
// curve that has reached its total.
void DropTrailingRepeats(TDynamicRealArray& values);
