// The TR-20 import driver: a TR-20 file (a DOS deck ".dat" or a WinTR-20 file ".inp") becomes a
// new project file made from the template "TR-20 Default.pxp" of the program's data folder.
#pragma once

#include <string>
#include <unordered_map>

#include "project/TextLines.h"

class TImportProgress;

inline constexpr int TR20ImportFailedHelp = 9460;
inline constexpr const char* TR20TemplateName = "TR-20 Default.pxp";

struct TTR20ImportResult {
  // Empty when the file was read and the project written; else why not, naming the file and its
  // line: then nothing was written.
  std::string FailureMessage;
  int Skipped = 0;  // items reported as not processed
  TStringList Messages;  // for the message window, once the project is open
  TStringList PassedOver;  // those of Messages that name what the reading passed over whole
  // Where each node, event, header key and rainfall curve of the project came from: by
  // SectionKey ("[NODE]", "[EVENT]", "[PLUVEXIS]", "[CURVE]"), the index of the file's line.
  std::unordered_map<std::string, int> Origins;
};

// Builds the new project in memory, its rainfall and unit-hydrograph files in a private folder,
// reads the project text back with the project reader, and writes them beside the project file
// only then: a cancel (EImportCancelled, passed on) or a failure leaves every file as it was.
// Raises Exception when the template cannot be read; a failure of the reading, the read-back or
// the writing comes back in the result.
TTR20ImportResult ImportTR20ToFile(const std::string& tr20File, const std::string& projectFile,
                                   TImportProgress* progress);
