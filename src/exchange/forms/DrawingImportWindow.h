// The import status window as the drawing import reports to it.
#pragma once

#include <QWidget>
#include <string>

#include "exchange/DrawingImport.h"
#include "exchange/forms/ImportStatus.h"

class TDrawingImportWindow : public TDrawingImportStatus {
public:
  TDrawingImportWindow(QWidget* owner, const std::string& caption) : Form(owner, caption) {}
  bool Step(const std::string& message) override {
    LastStep = message;
    return Form.Step(message);
  }
  void SetMaximum(int steps) override;
  void Log(const std::string& message) override;
  void Finish() override { Form.Finish(); }
  // The step the import was at: the warnings logged since stand below it in the log, and a
  // failure says "While" + the step, not a warning.
  std::string LastMessage() const override { return LastStep; }

  TImportStatusForm Form;

private:
  std::string LastStep;
};

// The watershed import of the project as the main window runs it, with its status window; what
// its drawing import did (ImportWatershed).
TDrawingImportOutcome RunWatershedImport(QWidget* owner, TProject& project, bool quiet);
