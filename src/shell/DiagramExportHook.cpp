// The automatic export reaches the diagram picture through this one function, which the main
// window installs as the export's diagram hook.
#include "shell/DiagramExportHook.h"

#include "project/Project.h"

bool ExportDiagramOnClose(TProject& project) { return project.ExportDiagram(""); }
