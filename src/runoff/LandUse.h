// Land uses and pollutants of a project: the per-land-use totals and the pollutant records.
#pragma once

#include <string>
#include <vector>

// A pollutant of the project's loading calculation.
struct TPollutant {
  std::string Name;
};

// One land use with its totals (calculation area units).
struct TLandUse {
  std::string Name;
  double Area = 0;
  double ImperviousArea = 0;
  std::vector<double> Concentrations;  // per pollutant, calculation density units
  std::vector<double> Loads;  // loading value per pollutant
};

// The land uses of a project, or the per-land-use summary over its subcatchments.
class TLandUses {
public:
  int Count() const { return static_cast<int>(Items.size()); }
  bool IsEmpty() const { return Items.empty(); }
  void Clear() { Items.clear(); }
  // Forgets every land use's loading values.
  void ClearLoads() {
    for (TLandUse& item : Items) {
      item.Concentrations.clear();
      item.Loads.clear();
    }
  }

  std::vector<TLandUse> Items;
};
