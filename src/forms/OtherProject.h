// Choosing another project file to take settings from (units, land uses, prices).
#pragma once

#include <string>

// The open dialog with the title, for project files, starting in the folder; the chosen name gets
// the ".pxp" extension. False when the user cancels.
bool ChooseOtherProject(const std::string& title, const std::string& folder, std::string& fileName,
                        int helpContext = 0);
