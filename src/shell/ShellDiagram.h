// The project's diagram operations as the main window uses them: drawing on the project's own
// view, the extents of its nodes, and adding or merging other project files.
#pragma once

#include <string>

#include "project/DPoint.h"

class TProject;

// Draws every node of the project on its own view (which has its canvas set).
void DrawProjectDiagram(TProject& project);
// The world rectangle round every node (all) or the selected ones, with room for symbols and
// labels.
TDRect ProjectExtents(const TProject& project, bool all);
// The other file's nodes added to the project, or the file merged into it.
void AddProjectNodes(TProject& project, const std::string& fileName, bool quiet);
void MergeProjectNodes(TProject& project, const std::string& fileName, bool quiet);
