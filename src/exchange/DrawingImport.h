// The watershed import: from a drawing (covers overlaid onto the result layer, cut by the
// subcatchment, soil and land-use boundaries, written as a sub-area table and imported), or
// from the CSV tables, as the project's import settings say.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "exchange/TR20.h"

class TProject;

// The status window of a drawing import: steps (true: the user cancelled), warnings for its log,
// the bar's maximum, and the end.
class TDrawingImportStatus : public TImportProgress {
public:
  virtual void SetMaximum(int /*steps*/) {}
  virtual void Log(const std::string& /*message*/) {}
  virtual void Finish() {}
  virtual std::string LastMessage() const { return {}; }
};

// One call of the sub-area import that the drawing import ends in.
struct TSubAreaImportCall {
  std::string FileName;
  bool TakePositions = false;
  std::string DefaultSoilGroup, DefaultCover;
  // Above 0: square feet per square unit of the table's areas (the drawing's own units, or those
  // chosen in the import settings: 1 for feet, 10.76... for metres), replacing the unit of the
  // "Area" heading.
  double AreaFactor = 0;
  bool VerifyOnly = false;
  bool NodeNumberRequired = false;
  std::string Drawing;  // the drawing whose pieces the lines are; empty for a user's own table
};
// The sub-area import (of the CSV exchange) as the drawing import and the watershed import call
// it: the project's own table import, unless another importer is set (tests record the calls).
using TSubAreaImporter = std::function<void(TProject&, const TSubAreaImportCall&)>;
void SetDrawingSubAreaImporter(TSubAreaImporter importer);
void ImportSubAreasForDrawing(TProject& project, const TSubAreaImportCall& call);

// Whether the project can import automatically: curve numbers, writable, an import item on.
bool CanAutoImport(const TProject& project);
// The sub-area table the drawing import writes: project folder + name + "~" + role + ".csv".
std::string DrawingImportTableName(const TProject& project, const std::string& role);
// The drawing import's log, every step and every warning in full: project folder + name +
// "~Import.log".
std::string DrawingImportLogName(const TProject& project);

// Imports the watershed from the drawing; status gets every step. A cancelled step ends the
// import quietly (false); a failure is raised again as its message + "\r\rWhile " + the last step.
// A whole import whose drawing could not be written back as the settings say (read-only, a full
// disk) is no failure: it returns true, and notWritten (when given) says why ("" when written).
bool ImportFromDrawing(TProject& project, const std::string& drawingFile, TDrawingImportStatus& status,
                       std::string* notWritten = nullptr);
// The automatic watershed import by the configured sources; unless quiet, the completion is
// reported. makeStatus gives the status window of a drawing import.
void ImportWatershed(TProject& project, bool quiet,
                     const std::function<std::unique_ptr<TDrawingImportStatus>()>& makeStatus);
