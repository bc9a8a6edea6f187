// Land uses and pollutant loading: per-land-use area and impervious totals, and pollutant loads
// from event mean concentrations (load = concentration x runoff depth x area, the runoff depth from
// the simple method's Rv = 0.05 + 0.9 Ia or from the subcatchment's computed runoff).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "project/PXTypes.h"

class TProject;
class TSubcat;
class TUnits;

// A pollutant of the project's loading calculation.
struct TPollutant {
  std::string Name;
};

// Area totals of a land use, or the grand total of a list.
struct TLandUseTotals {
  double Area = 0;         // calculation area units
  double ImpArea = 0;      // sum of area x impervious fraction of each sub-area
  double ImpFraction = 0;  // ImpArea / Area; 0 without area
  double Ia = 0;           // impervious fraction used for the loading
  double Rv = 0;           // volumetric runoff coefficient used
  double Runoff = 0;       // runoff depth used for the loads, calculation length units

  // Adds an area with its impervious part and recomputes ImpFraction.
  void AddArea(double area, double impArea);
};

// One land use. Reading an array index beyond its end gives 0; writing beyond it grows the array
// with zeros.
struct TLandUse {
  TLandUse() = default;
  explicit TLandUse(std::string name) : Name(std::move(name)) {}

  std::string Name;
  std::string Subcats;  // numbers separated by ", " of the contributing subcatchments, each once
  TLandUseTotals Totals;
  TDynamicRealArray Concentrations;  // per project pollutant, calculation density units
  TDynamicRealArray Loads;           // per pollutant: concentration x depth x area as a weight (lb or kg)

  int ConcentrationCount() const { return static_cast<int>(Concentrations.size()); }
  double GetConcentration(int index) const;
  double GetLoad(int index) const;
  int AppendConcentration(double value);  // the new index
  void SetConcentration(int index, double value);
  void SetLoad(int index, double value);
  // Adds the subcatchment number to Subcats unless it is there already (any case).
  void AddSubcat(const std::string& number);
};

// The three caption lines of a loading table.
struct TCaptionLines {
  std::string Lines[3];
};

// A list of land uses kept sorted by upper-cased name. It serves as the project's land-use table
// (names and concentrations), as the project's summary over all subcatchments, and as a
// subcatchment's own list.
class TLandUses {
public:
  explicit TLandUses(TProject* project = nullptr) : Project(project) {}

  int Count() const { return static_cast<int>(Items.size()); }
  bool IsEmpty() const { return Items.empty(); }
  TLandUse& GetItem(int index) { return Items.at(index); }
  const TLandUse& GetItem(int index) const { return Items.at(index); }
  // Removes every land use, zeroes the grand total and clears TotalLoads.
  void Clear();
  // Clears Concentrations and Loads of every land use, and TotalLoads.
  void ClearLoads();
  // The land use of that name (upper-cased comparison); when missing nullptr, or with insert a new
  // land use of that name at its sorted place. An empty name gives nullptr. The pointer is valid
  // until the next insertion or Clear.
  TLandUse* Find(const std::string& name, bool insert);
  const TLandUse* Find(const std::string& name) const;
  // Adds sub-area index of the subcatchment under its land use ("(undefined)" when it has none),
  // with its impervious part, to that land use and to the grand total.
  void AddSubArea(const TSubcat& subcat, int index);
  // The concentrations (from the project's land-use table, by name) and loads of every land use
  // for the project's loading mode, rainfall and factor; runoffDepth (calculation length units)
  // is the subcatchment's runoff volume over its area, used by mode SubcatRunoff. Needs Project.
  void ComputeLoading(double runoffDepth);
  double TotalLoad(int index) const;  // 0 beyond the pollutants
  // The captions of the loading table, numbers formatted with the units given.
  void LoadingCaption(TUnits& units, TCaptionLines& caption) const;

private:
  // The impervious fraction of the loading mode for the land use; -1: use the computed runoff.
  double LoadingImpFraction(const TLandUse& landUse) const;

public:

  std::vector<TLandUse> Items;
  TProject* Project;  // not owned; may be null for a plain table
  TLandUseTotals Totals;
  TDynamicRealArray TotalLoads;
};

// Name under which a sub-area without a land use is counted.
inline constexpr const char* UndefinedLandUse = "(undefined)";

// Impervious fraction of a land use (empty name: of every sub-area) over all subcatchments of the
// project, from its land-use summary, which is built first when empty (sub-areas in node-list
// order); 0 for a land use the summary does not hold.
double LandUseImpFraction(TProject& project, const std::string& landUse);
