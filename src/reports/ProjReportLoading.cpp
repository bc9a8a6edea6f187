// The project report's land-use and pollutant-loading listings, from a land-use collection
// built over the chosen subcatchments.
#include <QTabWidget>
#include <utility>

#include "project/Project.h"
#include "project/Uunits.h"
#include "reports/ListingTable.h"
#include "reports/ProjReport.h"
#include "runoff/LandUse.h"
#include "runoff/Subcat.h"

namespace {

// All four listings are built with this one value, so a change here moves them together.
constexpr int LoadingSpacing = 3;

}  // namespace

// Builds one land-use collection and one subcatchment list up front, then fills up to four tables
// from them, skipping any whose tab is not enabled. Three tables have a row per land use; the
// subcatchment loading table has a row per subcatchment.
void TProjReportForm::RebuildLandTables() {
  TProject& project = *MyProject;
  const std::vector<TSubcat*> subcats = ChosenSubcats();
  TLandUses landUses(&project);
  // Each sub-area goes in separately with its owner, so a subcatchment with three sub-areas is
  // added to the collection three times, under indexes 0 to 2.
  for (TSubcat* subcat : subcats)
    for (int i = 0; i < subcat->SubAreaCount(); ++i) landUses.AddSubArea(*subcat, i);
  // Has to follow the last AddSubArea, so that the computation covers every sub-area, and to come
  // before the tables below read the results.
  landUses.ComputeLoading(0);
  const bool totals = ShowTotals();
  const int pollutants = project.PollutantCount();
  const TUnit& areaUnit = project.AreaUnit();
  const TUnit& concentration = Unit("PolConcen");
  const TUnit& weight = Unit("PolWeight");

  if (TabEnabled(TabLandTable)) {
    TListingBuilder listing(*LandTable, "LandUseListing", "Land-Use Listing" + ChoiceSuffix(),
                            LoadingSpacing, totals);
    const int area = listing.AddNumber("Area", areaUnit);
    const int name = listing.AddText("Land", "Use", true);
    const int numbers = listing.AddText("Subcatchment", "Numbers");
    int row = 0;
    for (const TLandUse& landUse : landUses.Items) {
      listing.SetValue(area, row, landUse.Totals.Area);
      listing.SetText(name, row, landUse.Name);
      listing.SetText(numbers, row, landUse.Subcats);
      ++row;
    }
    // After the loop row equals the number of land uses, so the total lands just below the last
    // one: four land uses fill rows 0 to 3 and TOTAL goes in row 4.
    if (totals) {
      listing.SetValue(area, row, landUses.Totals.Area);
      listing.SetText(name, row, "TOTAL");
    }
  }

  if (TabEnabled(TabPolTable)) {
    // Concentrations do not add up across land uses, so this listing is built without a total
    // whatever ShowTotals says.
    TListingBuilder listing(*PolTable, "PollutantLoading", "Pollutant Concentrations",
                            LoadingSpacing, false);
    const int line = listing.AddNumber("Line#", Unit("PageNum"));
    const int name = listing.AddText("Land", "Use");
    for (int p = 0; p < pollutants; ++p) {
      // The index p picks both the pollutant's name and its concentration, so the columns must
      // follow the project's pollutant order.
      const int column = listing.AddNumber(project.GetPollutant(p).Name, concentration);
      for (int row = 0; row < landUses.Count(); ++row)
        listing.SetValue(column, row, landUses.GetItem(row).GetConcentration(p));
    }
    for (int row = 0; row < landUses.Count(); ++row)
      listing.SetText(name, row, landUses.GetItem(row).Name);
    listing.Number(line, landUses.Count());
  }

  if (TabEnabled(TabSubLoadTable)) {
    TListingBuilder listing(*SubLoadTable, "SubcatLoading", "Subcatchment Loading", LoadingSpacing,
                            totals);
    const int line = listing.AddNumber("Line#", Unit("PageNum"), false);
    const int number = listing.AddText("Subcat", "Number", true);
    const int rows = static_cast<int>(subcats.size());
    for (int p = 0; p < pollutants; ++p) {
      const int column = listing.AddNumber(project.GetPollutant(p).Name, weight);
      // Restarts for each pollutant, so a column's total covers only the loads above it.
      double sum = 0;
      for (int row = 0; row < rows; ++row) {
        // The load comes from the subcatchment's own land uses, not from the collection built
        // above; as_const makes the call use the const accessor.
        const double load = std::as_const(*subcats[row]).LandUses().TotalLoad(p);
        listing.SetValue(column, row, load);
        sum += load;
      }
      if (totals) listing.SetValue(column, rows, sum);
    }
    for (int row = 0; row < rows; ++row) listing.SetText(number, row, subcats[row]->Number);
    if (totals) listing.SetText(number, rows, "TOTAL");
    // Numbers only the subcatchment rows: with five of them TOTAL sits at index 5 and is not
    // counted.
    listing.Number(line, rows);
  }

  if (TabEnabled(TabProjLoadTable)) {
    TCaptionLines caption;
    // Must fill the caption before the builder is made, since its first two lines become the
    // listing's title.
    landUses.LoadingCaption(*project.ReportUnits, caption);
    TListingBuilder listing(*ProjLoadTable, "PollutantLoading",
                            caption.Lines[0] + ", " + caption.Lines[1] + ChoiceSuffix(),
                            LoadingSpacing, totals);
    const int area = listing.AddNumber("Area", areaUnit);
    const int name = listing.AddText("Land", "Use", true);
    const int impervious =
        listing.AddNumber("Imp.", Unit("AreaPercent"), landUses.Totals.ImpFraction > 0);
    const int rv = listing.AddNumber("Rv", Unit("UnityCoef"), false);
    const int runoff = listing.AddNumber("Runoff", Unit("RainDepth"), false);
    const int rows = landUses.Count();
    for (int row = 0; row < rows; ++row) {
      const TLandUse& landUse = landUses.GetItem(row);
      listing.SetValue(area, row, landUse.Totals.Area);
      listing.SetText(name, row, landUse.Name);
      listing.SetValue(impervious, row, landUse.Totals.Ia);
      listing.SetValue(rv, row, landUse.Totals.Rv);
      listing.SetValue(runoff, row, landUse.Totals.Runoff);
    }
    for (int p = 0; p < pollutants; ++p) {
      const std::string pollutant = project.GetPollutant(p).Name;
      // Each pollutant adds two neighbouring columns under the same name, concentration and then
      // load; only the load gets a total.
      const int concentrations = listing.AddNumber(pollutant, concentration, false, false);
      const int loads = listing.AddNumber(pollutant, weight);
      for (int row = 0; row < rows; ++row) {
        listing.SetValue(concentrations, row, landUses.GetItem(row).GetConcentration(p));
        listing.SetValue(loads, row, landUses.GetItem(row).GetLoad(p));
      }
      if (totals) listing.SetValue(loads, rows, landUses.TotalLoad(p));
    }
    if (totals) {
      listing.SetValue(area, rows, landUses.Totals.Area);
      listing.SetText(name, rows, "TOTAL");
      if (landUses.Totals.ImpFraction > 0)
        listing.SetValue(impervious, rows, landUses.Totals.ImpFraction);
    }
  }
}
