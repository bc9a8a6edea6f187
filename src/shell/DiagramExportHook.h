// The diagram picture a closing project's automatic export writes (export bit Diagram), as the
// main window hands it to the model's automatic export.
#pragma once

class TProject;

// Writes the project's diagram to its default "~Diagram.emf" side file; false after a failure it
// has shown, which ends the automatic export.
bool ExportDiagramOnClose(TProject& project);
