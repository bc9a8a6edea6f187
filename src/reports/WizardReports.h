// A storage wizard's report as the pond report shows it: the report windows do not know the
// wizard dialogs, so the program installs a maker of these at start-up.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Canvas.h"
#include "project/PXTypes.h"
#include "project/TextLines.h"

class TPond;

class TWizardReport {
public:
  virtual ~TWizardReport() = default;
  virtual std::string Title() = 0;
  virtual void ReportLines(TStringList& lines) = 0;  // as printed
  virtual void DrawSketch(TCanvas& canvas, const TRect& rect) = 0;
  // As pages of its own print job (standalone) or of the running one.
  virtual void Print(bool standalone) = 0;
  virtual void Copy() = 0;
  virtual void Export() = 0;
};

// The report of a pond's wizard group, computed without showing the wizard; raises when the
// group lacks an element its wizard needs.
using TWizardReportFactory =
    std::function<std::unique_ptr<TWizardReport>(TPond& pond, TWizardType type, const std::string& group)>;

// Installs the maker (the program does at start-up); returns the previous one.
TWizardReportFactory SetWizardReportFactory(TWizardReportFactory factory);
std::unique_ptr<TWizardReport> CreateWizardReport(TPond& pond, TWizardType type, const std::string& group);
