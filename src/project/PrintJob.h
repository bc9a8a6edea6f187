// The print job as the model and the simple windows use it: start a job, print lines of text,
// end or abort it. The reports library installs a printer-backed one; the default prints nothing.
#pragma once

#include <string>

#include "project/PXTypes.h"

class TProject;

enum class TPrintAlign : uint8_t { Left, Center, Right };

class TPrintJobService {
public:
  virtual ~TPrintJobService() = default;
  // Starts a job with a title for the project's printed pages; false when nothing is to be printed
  // (no printer, or the user cancelled). A printer failure raises Exception.
  virtual bool BeginPrintJob(const std::string& /*title*/, TProject* /*project*/) { return false; }
  // One line of Windows-1252 text; sizeStep 0 is the report font's size, each step above one
  // size larger. A printer failure raises Exception.
  virtual void PrintText(const std::string& /*text*/, TPrintAlign /*align*/,
                         const TFontStyles& /*styles*/, int /*sizeStep*/) {}
  virtual void EndPrintJob() {}
  virtual void AbortPrintJob() {}  // drops the pages printed so far; raises nothing
};

TPrintJobService& PrintJobService();
void SetPrintJobService(TPrintJobService* service);  // not owned; null puts the default back
