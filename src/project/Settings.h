// The program-wide settings: user preferences kept in the settings store, the program's folders
// and version, the report layouts and the form placements.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "project/PXTypes.h"

// The program's preferences and folders. One instance lives for the program's run (`Settings()`);
// the settings dialogs change it in memory and `SaveSettings` writes it back at program end.
struct TProgramSettings {
  // Folders, each with a trailing "/".
  std::string ProgramFolder;  // folder of the running program
  std::string DataFolder;     // program data folder: units files, Rainfall/, IDF/, Chambers/

  bool Sounds = true;        // play sound effects
  TSkipMessages SkipMesgs;   // suppressed pop-up messages
};

// The settings of this program run.
TProgramSettings& Settings();
