// The project file (.pxp): writing a project as sectioned key=value text and reading it back,
// whole or in part. The same text serves the project file, its backup and the node clipboard.
#pragma once

#include <cstddef>
#include <string>

#include "project/TextLines.h"

class TProject;

// What a load does with [NODE] sections.
enum TLoadMode : int {
  lmNoNodes = 0,            // every [NODE] section is skipped
  lmSkipDuplicates = 1,     // a node whose number is in use is skipped, with note [01]
  lmRenumberDuplicates = 2  // such a node takes the next free number
};

// Sections a load reads besides the header and the nodes (combined with "|").
constexpr int lsEvents = 1;
constexpr int lsUnits = 2;
constexpr int lsPrices = 4;
constexpr int lsLandUse = 8;
constexpr int lsAllSections = lsEvents | lsUnits | lsPrices | lsLandUse;
// A fresh load of a file that is read only for a part of it (the other project of a merge, an
// import's read-back): its records are not the user's open project, so the notes that name what
// the file repeats or leaves unresolved (a replaced event, an outflow to no node, a loop) are not
// posted for it.
constexpr int lsNoRecordNotes = 16;

// Help context of "Cannot load file" errors, and of an outdated project file.
constexpr int LoadErrorHelp = 9410;
constexpr int OutdatedFileHelp = 9400;

// Appends the project's text to lines. Full: the whole project (the node list is first sorted by
// type and number, and stays so). Not full: "[Pluvexis]", "FileUnits=", the rain events and a
// [NODE] section for each selected node only (the node clipboard text).
void SaveProjectToStrings(TProject& project, TStringList& lines, bool full);

// Reads a project text into the project. A project without a Name is fresh: it is reset to its
// defaults first and everything is read (mode lmSkipDuplicates, every section); unless
// lsNoRecordNotes is given, an event that replaces an earlier one of its name (note [06]), a
// reference that cannot be followed (note [02]: an outflow or MatchNode naming no node of the
// project or one of a kind that cannot serve it, a current event no listed event has the name
// of) and, outside Sim-Route, a loop of outflows (warning [07]) are posted naming their lines.
// A key given twice where it is read once (in the header, an event, a node, a price or land use)
// is refused. Otherwise only
// FileUnits of the header is read, the selected sections (lsEvents ...) and, unless the mode is
// lmNoNodes, the nodes. Errors raise Exception "Cannot load file\r\r" + reason (help 9410), or
// "Outdated project file" (help 9400); what was read before the error stays in the project.
void LoadProjectFromStrings(TProject& project, const TStringList& lines, int loadMode,
                            int sectionFlags);

// The bytes of a text file this program reads back: every line followed by CR LF. A text whose
// Windows-1252 bytes happen to form UTF-8 would be decoded as UTF-8 on the next reading and
// change; it is written as UTF-8 with a byte-order mark instead, which reads back the same, and
// so is every text when utf8 is asked.
std::string TextFileBytes(const TStringList& lines, bool utf8 = false);
// The full text with CR LF line ends, as the project file holds it: in UTF-8 when a name of a
// file or folder in it (FileNameKeys) holds a character outside ASCII, so that it stands in the
// file as the file system has it.
std::string ProjectFileBytes(TProject& project);
// Writes the full text to the file atomically (the old file stands when writing fails).
void SaveProjectToFile(TProject& project, const std::string& fileName);
// Reads the file (CR LF, CR or LF line ends; Windows-1252 or UTF-8) and loads it as above. A file
// that cannot be read raises Exception naming it, and so does one holding a character
// Windows-1252 has no form for, with its line. Every error of the load ends in "\r\r" + the
// file's name + ", line " + the number of the line that holds the value at fault (the section's
// header line where the fault lies in no single line), or ", lines 12 and 40" for a key given
// twice; a file whose last line has no line end adds that it may have been cut short.
void LoadProjectFromFile(TProject& project, const std::string& fileName, int loadMode,
                         int sectionFlags);
// The same for the file's bytes already read (by a caller that stamps what it read).
void LoadProjectFromFileBytes(TProject& project, const std::string& fileName, std::string bytes,
                              int loadMode, int sectionFlags);

// Raises Exception "Cannot load file\r\r" + message with help 9410.
[[noreturn]] void RaiseLoadError(const std::string& message);

// The program's identification, appended to a project's Source list on reading unless it is the
// list's last line already. Program start-up may set it; it defaults to "Pluvexis " + version.
const std::string& ProjectSourceText();
void SetProjectSourceText(const std::string& text);
