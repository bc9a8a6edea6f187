// Choosing another project file to take settings from (units, land uses, prices).
#pragma once

#include <string>

// The open dialog with the title, for project files, starting in the folder; fileName is set to
// the project file the chosen name leads to (ReadableProjectFile). False when the user cancels,
// or when no project file stands there (said).
bool ChooseOtherProject(const std::string& title, const std::string& folder, std::string& fileName,
                        int helpContext = 0);
// The project file a name chosen or typed leads to (GivenFile: ".pxp" after any other extension),
// for reading: false when it cannot be read there, said naming it; else fileName is set to it.
bool ReadableProjectFile(const std::string& name, std::string& fileName);
