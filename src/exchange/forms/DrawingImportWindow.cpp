// The import status window of the drawing import.
#include "exchange/forms/DrawingImportWindow.h"

#include <QProgressBar>

// Zero steps, with the bar's minimum also 0, makes Qt show a busy indicator.
void TDrawingImportWindow::SetMaximum(int steps) { Form.ProgressBar->setMaximum(steps); }

void TDrawingImportWindow::Log(const std::string& message) { Form.Log(message); }

TDrawingImportOutcome RunWatershedImport(QWidget* owner, TProject& project, bool quiet) {
  // No window exists until the import calls this factory; owner is captured as a bare pointer, so
  // it must still be alive then.
  return ImportWatershed(project, quiet, [owner]() -> std::unique_ptr<TDrawingImportStatus> {
    return std::make_unique<TDrawingImportWindow>(owner, "Importing sub-areas from drawing");
  });
}
