// The automatic export reaches the diagram picture through this one function: the picture is
// drawn by the diagram export of the program's drawing side, not by the model library, so the
// main window installs this as the export's diagram hook.
#include "shell/DiagramExportHook.h"

#include "shell/NotAvailable.h"

bool ExportDiagramOnClose(TProject& /*project*/) {
  // The diagram picture export is not part of the program yet; the other exports go on.
  TellNotAvailable("The diagram picture export");
  return true;
}
