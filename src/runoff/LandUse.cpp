// Land uses and pollutant loading: totals per land use, the project's land-use summary and the
// loads by the simple method (Rv = 0.05 + 0.9 Ia) or from computed runoff.
#include "runoff/LandUse.h"

#include <algorithm>
#include <cassert>

#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "project/Uunits.h"
#include "runoff/Subcat.h"

namespace {

// An index outside the list reads as 0, so lists shorter than the project's pollutant count need
// no padding before they are read.
double ValueAt(const TDynamicRealArray& values, int index) {
  return index >= 0 && index < static_cast<int>(values.size()) ? values[index] : 0;
}

// Writing past the end grows the list and fills the gap with zeros: storing at index 2 of an empty
// list leaves 0, 0, value. The index must not be negative.
void StoreAt(TDynamicRealArray& values, int index, double value) {
  assert(index >= 0 && "an array index");
  if (index >= static_cast<int>(values.size())) values.resize(index + 1, 0.0);
  values[index] = value;
}

// A concentration (mg/L) times a runoff volume in calculation units, as a weight in calculation
// units: pounds from cubic feet (28.316846592 L a cubic foot, 453,592.37 mg a pound), kilograms
// from cubic metres (1,000 L, 1,000,000 mg a kilogram).
double WeightPerConcentrationVolume(TUnitsSystem calcSystem) {
  // In metric, 50 mg/L in 200 cubic metres gives 50 * 200 * 0.001 = 10 kg.
  return calcSystem == TUnitsSystem::Metric ? 1000 / 1e6 : 28.316846592 / 453592.37;
}

}  // namespace

// ---- TLandUseTotals, TLandUse ----

void TLandUseTotals::AddArea(double area, double impArea) {
  Area += area;
  ImpArea += impArea;
  // Dividing the running sums weights the fraction by area: 1 unit fully impervious and 3 units
  // pervious give 0.25, not the mean of the two fractions. With no area yet, the test avoids 0/0.
  ImpFraction = Area > 0 ? ImpArea / Area : 0;
}

double TLandUse::GetConcentration(int index) const { return ValueAt(Concentrations, index); }
double TLandUse::GetLoad(int index) const { return ValueAt(Loads, index); }

int TLandUse::AppendConcentration(double value) {
  Concentrations.push_back(value);
  return ConcentrationCount() - 1;
}

void TLandUse::SetConcentration(int index, double value) {
  StoreAt(Concentrations, index, value);
}
void TLandUse::SetLoad(int index, double value) { StoreAt(Loads, index, value); }

// Compares whole fields, so "1" is not mistaken for part of "10", and a subcatchment with several
// subareas of one land use is listed once.
void TLandUse::AddSubcat(const std::string& number) {
  std::string field;
  for (std::size_t pos = 0; NextCommaField(Subcats, pos, field);)
    if (SameText(Trim(field), number)) return;
  // Written as the other listings write their subcatchment numbers.
  Subcats += Subcats.empty() ? number : ", " + number;
}

// ---- TLandUses ----

void TLandUses::Clear() {
  Items.clear();
  Totals = TLandUseTotals{};
  TotalLoads.clear();
}

// Keeps the entries with their areas, subcatchments and runoff figures; only what ComputeLoading
// fills per pollutant is emptied.
void TLandUses::ClearLoads() {
  for (TLandUse& item : Items) {
    item.Concentrations.clear();
    item.Loads.clear();
  }
  TotalLoads.clear();
}

TLandUse* TLandUses::Find(const std::string& name, bool insert) {
  // An empty name gives null even when insert is true, so a caller that dereferences the result
  // must supply a name.
  if (name.empty()) return nullptr;
  const std::string key = UpperCase(name);
  // An exact match is looked for over the whole list, so that a list filled out of order (by a
  // reader appending as it goes) still finds its entries.
  for (TLandUse& item : Items)
    if (UpperCase(item.Name) == key) return &item;
  if (!insert) return nullptr;
  // The new entry goes before the first name that sorts after it, or at the end if there is none;
  // a list already in order stays in order.
  auto place = std::find_if(Items.begin(), Items.end(),
                            [&](const TLandUse& item) { return UpperCase(item.Name) > key; });
  return &*Items.insert(place, TLandUse{name});
}

const TLandUse* TLandUses::Find(const std::string& name) const {
  // Casting away const is sound here because with insert false the search changes nothing.
  return const_cast<TLandUses*>(this)->Find(name, false);
}

// Adding the same subarea twice counts its area twice, although its subcatchment is listed once.
void TLandUses::AddSubArea(const TSubcat& subcat, int index) {
  const TSubArea& subArea = subcat.GetSubArea(index);
  // Find returns null for an empty name, and its result is dereferenced below.
  const std::string name = subArea.LandUse.empty() ? UndefinedLandUse : subArea.LandUse;
  const double impArea = SubAreaImperviousFraction(subcat, subArea) * subArea.Area;
  TLandUse* landUse = Find(name, true);
  landUse->Totals.AddArea(subArea.Area, impArea);
  landUse->AddSubcat(subcat.Number);
  Totals.AddArea(subArea.Area, impArea);
}

// The areas must already have been gathered through AddSubArea. This list must not be the
// project's own LandUses, because ClearLoads would empty the concentrations looked up there.
void TLandUses::ComputeLoading(double runoffDepth) {
  assert(Project && "loading needs the project's settings");
  const double rain = Project->LoadingRain;
  const double factor = Project->LoadingFactor;
  // TotalLoads is accumulated below, so without this a second run would add to the first.
  ClearLoads();
  const int pollutants = Project->PollutantCount();
  const double weight = WeightPerConcentrationVolume(Project->CalcSystem);
  for (TLandUse& landUse : Items) {
    const TLandUse* table = Project->LandUses.Find(landUse.Name);
    const double ia = LoadingImpFraction(landUse);
    TLandUseTotals& totals = landUse.Totals;
    // A negative fraction means runoffDepth is used as it stands for each land use. Otherwise an
    // Ia of 0.5 gives Rv = 0.05 + 0.45 = 0.5, so half of the adjusted rain runs off.
    if (ia >= 0) {
      totals.Ia = ia;
      totals.Rv = 0.05 + 0.9 * ia;
      totals.Runoff = rain * factor * totals.Rv;
    } else {
      totals.Ia = 0;
      totals.Rv = 0;
      totals.Runoff = runoffDepth;
    }
    for (int j = 0; j < pollutants; ++j) {
      // A land use missing from the project's table gets concentration 0 and thus no load.
      const double concentration = table ? table->GetConcentration(j) : 0;
      landUse.SetConcentration(j, concentration);
      // Runoff depth times area is the volume, so both must be in calculation units for the weight
      // factor to hold.
      const double load = concentration * totals.Runoff * totals.Area * weight;
      landUse.SetLoad(j, load);
      StoreAt(TotalLoads, j, TotalLoad(j) + load);
    }
  }
}

double TLandUses::LoadingImpFraction(const TLandUse& landUse) const {
  switch (Project->LoadingMode) {
    // The empty name asks for the fraction of the whole project.
    case TPollutantMode::Project: return LandUseImpFraction(*Project, {});
    case TPollutantMode::LandUse: return LandUseImpFraction(*Project, landUse.Name);
    case TPollutantMode::Subcat: return Totals.ImpFraction;
    case TPollutantMode::SubcatLandUse: return landUse.Totals.ImpFraction;
    // No real fraction is negative, so -1 can tell ComputeLoading to use the computed runoff.
    case TPollutantMode::SubcatRunoff: return -1;
  }
  throw InternalError("Unknown pollutant mode");
}

double TLandUses::TotalLoad(int index) const { return ValueAt(TotalLoads, index); }

void TLandUses::LoadingCaption(TUnits& units, TCaptionLines& caption) const {
  caption = TCaptionLines{};
  caption.Lines[0] = "Pollutant Loading";
  if (Items.empty() || !Project) return;
  const TUnit& depth = units.GetUnit("RainDepth");
  // The first entry can speak for the whole list only where the mode gives each land use the same
  // figures; the two modes that vary by land use leave them out of the caption. ComputeLoading
  // must have run first.
  const TLandUseTotals& first = Items.front().Totals;
  caption.Lines[0] = "Pollutant Loading for " + depth.FormatValue(Project->LoadingRain, true) +
                     " Rainfall, Pj=" + FloatToStrG(Project->LoadingFactor);
  const std::string impervious =
      " " + units.GetUnit("AreaPercent").FormatValue(first.Ia, true) + " Impervious";
  const std::string rvAndRunoff = ",  Rv= " + units.GetUnit("RatC").FormatValue(first.Rv, false) +
                                  ",  " + "Runoff= " + depth.FormatValue(first.Runoff, true);
  switch (Project->LoadingMode) {
    case TPollutantMode::Project:
      caption.Lines[1] = "Project" + impervious;
      caption.Lines[2] = rvAndRunoff;
      break;
    case TPollutantMode::LandUse: caption.Lines[1] = " by Project Land-Use"; break;
    case TPollutantMode::Subcat:
      caption.Lines[1] = "Subcat" + impervious;
      caption.Lines[2] = rvAndRunoff;
      break;
    case TPollutantMode::SubcatLandUse: caption.Lines[1] = " by Subcat Land-Use"; break;
    case TPollutantMode::SubcatRunoff:
      caption.Lines[0] = "Pollutant Loading for " + depth.FormatValue(first.Runoff, true) + " runoff";
      break;
  }
}

// ---- The project's land-use summary ----

double LandUseImpFraction(TProject& project, const std::string& landUse) {
  TLandUses& summary = project.LandUseSummary;
  // The summary is built on first use and then kept, so later changes to subareas show only after
  // it has been cleared.
  if (summary.IsEmpty()) {
    for (const TNode* node : project.Nodes) {
      const auto* subcat = dynamic_cast<const TSubcat*>(node);
      if (!subcat) continue;
      for (int i = 0; i < subcat->SubAreaCount(); ++i) summary.AddSubArea(*subcat, i);
    }
  }
  if (landUse.empty()) return summary.Totals.ImpFraction;
  const TLandUse* found = summary.Find(landUse);
  // A land use that no subarea has counts as fully pervious, which still gives an Rv of 0.05 in
  // ComputeLoading.
  return found ? found->Totals.ImpFraction : 0;
}
