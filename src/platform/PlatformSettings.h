// The settings the platform's own services read (the help service's folder): the part of the
// program's settings that lies below the model, so those services need nothing of it.
#pragma once

#include <string>

struct TPlatformSettings {
  std::string ProgramFolder;  // folder of the running program, with a trailing "/"
  std::string HelpFolder;     // the help pages, with a trailing "/"; empty: ProgramFolder + "help/"
};

// The folder of the help pages: HelpFolder, else "help/" beside the program; empty when neither is
// known.
std::string HelpPagesFolder();

// The installed settings (the program installs its own), else a blank set.
TPlatformSettings& PlatformSettings();
// Installs the settings (not owned); null puts the blank set back.
void SetPlatformSettings(TPlatformSettings* settings);
