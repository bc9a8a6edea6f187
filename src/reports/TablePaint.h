// Tables laid out on their three destinations with one drawing routine (the report window's
// box, a metafile and the printer, where a table flows over pages in side-by-side blocks),
// printing a table as a job or a chapter, the column menu's effect, and the table exports.
#pragma once

#include <string>

class TCanvas;
class TTableBox;
class TTableData;

// On the box's canvas (a paint event's). The box is first sized to the table; a box of another
// size is resized and repainted, and this drawing draws nothing. A drawn table records its
// painted size (PaintedWidth, PaintedHeight: the size a metafile of it takes). Only the rows
// within the canvas's clip rectangle are drawn. An empty table draws nothing.
void DrawTable(TTableData& table, TTableBox& box, TCanvas& canvas, bool shrink);
// On a metafile canvas: the title in bold, then every shown row.
void DrawTable(TTableData& table, TCanvas& canvas, bool shrink);
// On the printer inside a running print job, from a fresh line: the title (" (continued)" on
// later pages), then blocks of rows side by side as long as the page is wide enough. Nothing runs
// past the page's margins: a table wider than the page has its text columns narrowed (their
// texts run on over lines), else is printed smaller, down to two thirds of its font, else prints
// its columns in runs that fit, each from the first row on a new page with the row headings.
// Raises an exception when a page below its header cannot hold the headings and one row.
void DrawTable(TTableData& table, bool shrink);

// Prints the table: as a job of its own (landscape with the table's landscape flag, pages
// unnumbered), or as a chapter of the running job starting on a new page, with its caption in the
// contents when asked. Nothing for an empty table unless forced. The printer's orientation and
// the job's rainfall heading are restored whatever happens; a job of its own is aborted on error.
void PrintTable(TTableData& table, bool asJob, bool shrink, bool force, bool tocEntry);

// The column menu's choice: the column is shown or hidden; every column with "-Inflow" in its
// title follows an "-Inflow" column. The table repaints.
void ToggleTableColumn(TTableData& table, int column);

// The "Export Table to File" dialog, then the export in the chosen format (CSV, text, enhanced or
// Windows metafile); the table's shrink mode applies, and the CSV and text files say the rows it
// leaves out. CSV is proposed until a format is remembered. Raises on an export failure.
void ExportTableToFile(TTableData& table, const std::string& folder,
                       const std::string& defaultName, bool fullPrecision);
// The export in the format of the extension (as the dialog's filters give it); another
// extension raises "Invalid file type: " + extension.
void ExportTableAs(TTableData& table, const std::string& fileName, const std::string& extension,
                   bool fullPrecision);
// The table as a metafile (see ExportPictureAsMetafile; "clipboard.emf" puts it on the
// clipboard): as large as last painted on screen, else a letter page less the page margins.
void ExportTableMetafile(TTableData& table, const std::string& fileName, bool shrink);
