// The automatic exports a project writes when it closes, as the program installs them.
#pragma once

#include <functional>

#include "project/ProjectLife.h"

class TProject;

// Runs TProject::AutoExport for every closing project while it lives (installed on construction,
// removed on destruction). The diagram picture comes from DiagramExport, which the program's
// window sets: drawing the diagram to a picture file needs the drawing side of the program, which
// the model library does not hold. Without a hook the picture is left out.
class TProjectAutoExport : public TAutoExportService {
public:
  TProjectAutoExport();
  ~TProjectAutoExport() override;
  TProjectAutoExport(const TProjectAutoExport&) = delete;
  TProjectAutoExport& operator=(const TProjectAutoExport&) = delete;

  bool AutoExport(TProject& project) override;

  // Writes the project's diagram to its default "~Diagram.emf" side file; false after a failure
  // it has shown.
  std::function<bool(TProject&)> DiagramExport;
};
