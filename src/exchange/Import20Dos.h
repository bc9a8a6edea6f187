// The reader of DOS TR-20 decks (.dat): control and data cards by column, turned into the
// subcatchments, reaches, ponds, links and rain events of an open project.
#pragma once

#include <string>

class TProject;
class TImportProgress;
struct TImportReport;

// Reads the deck into the project (English calculation units), writing its rainfall and
// dimensionless-hydrograph files into the project's folder. Raises Exception with a message
// naming the file (and line) on a fatal error, EImportCancelled when the progress hook says so;
// what was converted before stays in the project. Returns what it reported.
TImportReport ImportTR20Dos(const std::string& fileName, TProject& project, TImportProgress* progress);
