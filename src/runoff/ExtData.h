// External hydrograph files: hydrographs stored outside the project, read from the program's own
// ".pxe" sections, a ".csv" table with a time column, or a positional ".txt" list of values.
#pragma once

#include <cstdint>
#include <string>

#include "project/Hydro.h"
#include "project/PXTypes.h"

class TProject;

// Help contexts of the three kinds of failure.
inline constexpr int ExtDataContentHelp = 9630;   // the content is malformed
inline constexpr int ExtDataOpenHelp = 9640;      // the file cannot be read
inline constexpr int ExtDataNotFoundHelp = 9650;  // no hydrograph of that name and event

// The hydrograph name that asks for the hydrograph named after the current event.
inline constexpr const char* MultiEventName = "(MultiEvent)";

// Most hydrographs one file may hold: far more than any export or spreadsheet produces, few
// enough that a damaged file cannot make the reader build millions of empty series.
inline constexpr int32_t MaxExtHydrographs = 16384;

// One external hydrograph file, read whole on construction. Times are seconds and flows are in
// the project's calculation units.
class TExtData {
public:
  // Reads the file, a name without folder being looked for in the project's folder. Raises
  // "Unable to open external hydrograph file: " + path (9640) when it cannot be read, the
  // content's error followed by " in external file: " + the name (9630), and "No hydrograph(s)
  // in external file: " + the name (9630) when it holds none.
  TExtData(const std::string& fileName, const TProject& project);

  int32_t HydroCount() const { return FHydros.Count(); }
  // The hydrograph at 0..HydroCount-1; another index is an internal error.
  const THydro& GetHydro(int32_t index) const;
  // An empty name gives the first hydrograph. Otherwise the first hydrograph named so (any case)
  // whose event is empty or the given one; with MultiEventName, the first hydrograph named after
  // the event. None raises "External hydrograph not found" with the name and event (9650); the
  // one found given again under the same name and event raises "External hydrograph found twice"
  // with them and the file's name (9630).
  const THydro& FindHydro(const std::string& name, const std::string& eventName) const;

  // Seconds per time unit: any part of "secs,seconds" 1, of "mins,minutes" 60, of "hrs,hours"
  // 3600 (searched in that order); empty 3600. Anything else raises "Unknown time units (...)".
  static double TimeUnitsFactor(const std::string& text);
  // Empty or "cfs" English, "cms" Metric; anything else raises "Unknown flow units (...)".
  static TUnitsSystem FlowUnitsSystem(const std::string& text);

  std::string FileName;  // as the caller gave it
  std::string Path;      // where it was read from
  std::string Comment;   // the file's comment, without the commas spreadsheets pad lines with
  bool Uneven = false;   // a table's uneven steps were resampled onto the project's time grid

private:
  THydros FHydros;
  const TProject& FProject;
};
