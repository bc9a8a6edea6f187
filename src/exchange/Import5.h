// Earlier projects, stored as record files (a diagram file "P<number>" and one node file per
// node), converted into a project file of the current text format.
#pragma once

#include <string>
#include <vector>

// Replaces every double quote by an apostrophe and every "/" and ":" by "-", then drops what a
// file name may not hold.
std::string MakeImportProjectName(const std::string& text);

// Converts the project into the new project file, built whole in memory and written atomically
// at the end: any error raises (naming the file) and leaves the old file as it was. Returns the
// names of rainfall files the project uses that are neither beside it nor in the rainfall folder.
std::vector<std::string> ImportVersion5Project(const std::string& diagramFile,
                                               const std::string& newProjectFile);
