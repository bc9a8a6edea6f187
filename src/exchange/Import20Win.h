// The reader of WinTR-20 input files (.inp): their storm analysis becomes rain events and their
// rainfall distributions a rainfall file beside the project; other sections are listed in the
// project notes as not processed.
#pragma once

#include <string>

class TProject;
class TImportProgress;
struct TImportReport;

// Reads the file into the project (English calculation units). Raises Exception with a message
// naming the file on a fatal error, EImportCancelled when the progress hook says so. Returns
// what it reported.
TImportReport ImportTR20Win(const std::string& fileName, TProject& project, TImportProgress* progress);
