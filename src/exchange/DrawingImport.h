// The watershed import: from a drawing (covers overlaid onto the result layer, cut by the
// subcatchment, soil and land-use boundaries, written as a sub-area table and imported), or
// from the CSV tables, as the project's import settings say.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "exchange/TR20.h"
#include "runoff/GroundUtils.h"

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
  // Subcatchments kept as they are, each with why; why none left unnamed is deleted ("": each is).
  std::vector<std::pair<std::string, std::string>> Held;
  std::string KeepUnnamed;
};
// The sub-area import (of the CSV exchange) as the drawing import and the watershed import call
// it: the project's own table import, unless another importer is set (tests record the calls).
using TSubAreaImporter = std::function<void(TProject&, const TSubAreaImportCall&)>;
void SetDrawingSubAreaImporter(TSubAreaImporter importer);
// Whether any subcatchment took a line (TProject::ImportSubAreas); an importer set in its place
// is taken to have imported what it was given.
bool ImportSubAreasForDrawing(TProject& project, const TSubAreaImportCall& call);

// The covers a drawing import lays, in the order it lays them: the rows of the table with a curve
// number, a layer, a description and a key, that the active keys (comma-separated; none: every
// cover) let through, in ascending drawing order (the later of equal orders in the table first,
// as the table is walked from its end).
std::vector<TGroundEntry> DrawingImportCovers(const TGroundList& table, const std::string& activeKeys);
// Whether the project can import automatically: curve numbers, writable, an import item on.
bool CanAutoImport(const TProject& project);
// The sub-area table the drawing import writes: project folder + name + "~" + role + ".csv".
std::string DrawingImportTableName(const TProject& project, const std::string& role);
// The drawing import's log, every step and every warning in full: project folder + name +
// "~Import.log".
std::string DrawingImportLogName(const TProject& project);

// What a whole drawing import did besides its areas, for one who did not watch it: why its drawing
// was not written back ("" when it was, or was not to be), the subcatchments it made, deleted and
// kept as they were, the pieces it skipped, and its log ("" when none was written).
struct TDrawingImportOutcome {
  std::string NotWritten;
  std::size_t Made = 0, Deleted = 0, Kept = 0, Skipped = 0;
  std::string Log;
  // "2 subcatchments made, 1 deleted, 1 kept as it was, 3 pieces skipped": the counts above 0;
  // "" when all are 0.
  std::string Counts() const;
};

// Imports the watershed from the drawing; status gets every step. A cancelled step ends the
// import quietly (false); a failure is raised again as its message + "\r\rWhile " + the last step.
// An import that imports nothing (every piece skipped, every subcatchment held) fails, naming why.
// A whole import whose drawing could not be written back as the settings say (read-only, a full
// disk) is no failure: it returns true, and the outcome (when given) says why.
bool ImportFromDrawing(TProject& project, const std::string& drawingFile, TDrawingImportStatus& status,
                       TDrawingImportOutcome* outcome = nullptr);
// The automatic watershed import by the configured sources; unless quiet, the completion is
// reported with what the drawing import made, deleted, kept and skipped. makeStatus gives the
// status window of a drawing import. Returns the drawing import's outcome (an empty one for
// tables, or a cancelled import).
TDrawingImportOutcome ImportWatershed(TProject& project, bool quiet,
                                      const std::function<std::unique_ptr<TDrawingImportStatus>()>& makeStatus);
