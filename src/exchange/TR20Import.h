// The TR-20 import driver: a TR-20 file (a DOS deck ".dat" or a WinTR-20 file ".inp") becomes a
// new project file made from the template "TR-20 Default.pxp" of the program's data folder.
#pragma once

#include <string>

#include "project/TextLines.h"

class TImportProgress;

inline constexpr int TR20ImportFailedHelp = 9460;
inline constexpr const char* TR20TemplateName = "TR-20 Default.pxp";

struct TTR20ImportResult {
  // Empty when the whole file was read; else the fatal error's message. What was converted
  // before it is written all the same.
  std::string FailureMessage;
  int Skipped = 0;  // items reported as not processed
  TStringList Messages;  // for the message window, once the project is open
};

// Builds the new project in memory, its rainfall and unit-hydrograph files in a private folder,
// and writes them beside the project file only at the end: a cancel (EImportCancelled, passed
// on) leaves every file as it was. Raises Exception when the template cannot be read or the
// project cannot be written; a failure of the reading itself comes back in the result.
TTR20ImportResult ImportTR20ToFile(const std::string& tr20File, const std::string& projectFile,
                                   TImportProgress* progress);
