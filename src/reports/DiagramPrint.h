// The routing diagram on paper and as a picture, as the main window's Print commands and the
// print-report job ask for it.
#pragma once

class TProject;

// The diagram page on the page engine's canvas inside the printable rectangle, dated today, in a
// job the caller has open.
void PrintDiagramPage(TProject& project, bool all);

// The Print > Diagram command: waits for the printer, turns the paper to suit the diagram's
// extents, shows the printer set-up, then prints all nodes as one document titled
// "Pluvexis Diagram". A failure is shown and the document aborted; the printer's orientation is
// put back in every case. False when nothing was printed.
bool PrintDiagramDocument(TProject& project);

// The Print > Diagram to File command: asks for a picture file ("Print Diagram to File") in the
// project's folder and exports the diagram into it. Nothing without nodes or when cancelled.
void ExportDiagramToChosenFile(TProject& project);
