// A shared installation of the program on a network: the folder the network settings name
// (NetProgPath) is accepted when it holds a program file of the running program's name.
#pragma once

#include <string>

struct TProgramSettings;

// The running program's file name, without its folder.
std::string RunningProgramName();

// Checked once at start: the shared installation named by NetProgPath gives the data folder when
// it holds this program (its "data/" folder when it has one, as a local installation does);
// otherwise "Pluvexis network files not found:" asks (help context 9150), and OK goes on with the
// local files while Cancel gives false: the program ends.
bool UseNetworkFolder(TProgramSettings& settings);
