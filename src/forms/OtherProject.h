// Choosing another project file to take settings from (units, land uses, prices, rainfall events).
#pragma once

#include <string>

// The open dialog with the title, for project files, starting in the folder; fileName is set to
// the project file the chosen name leads to (GivenFile: ".pxp" after any other extension). False
// when the user cancels, or when no project file stands there (said, naming it).
bool ChooseOtherProject(const std::string& title, const std::string& folder, std::string& fileName,
                        int helpContext = 0);
