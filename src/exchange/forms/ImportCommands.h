// The Project > Import commands that make a new project from another program's input: a TR-20
// file, or an earlier project stored as record files.
#pragma once

#include <string>

class TMainForm;
class TProject;

// Open dialog "Select TR-20 File:" starting in the TR20Path setting; the chosen file's folder
// is stored back. Empty when cancelled.
std::string SelectTR20File();
// Asks for a TR-20 file and the new project file, imports under the status window and opens
// the new project. The project made, or none (cancelled or failed, said so).
TProject* ImportTR20Command(TMainForm& main);
// Shows the picker of earlier projects, asks for the new project file, converts and opens it.
TProject* ImportEarlierProjectCommand(TMainForm& main);
