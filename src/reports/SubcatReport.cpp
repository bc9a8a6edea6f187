// The subcatchment report's refresh: the cumulative rainfall and runoff depth columns in front
// of the hydrograph table and the rainfall and runoff notes of the hydrograph chart.
#include "reports/SubcatReport.h"

#include <QTabWidget>

#include <exception>

#include "project/Hydro.h"
#include "project/Project.h"
#include "project/Table.h"
#include "project/Uunits.h"
#include "reports/Chart.h"
#include "runoff/Subcat.h"

namespace {

constexpr uint8_t PeakHighlight = 1;

// Indexes both DepthNames and FDepths, which FormCreate fills in this order, so a new depth needs
// its entry at the same place in the names.
enum TDepthIndex : int { diPrecip, diExcess, diPervious, diImpervious, diCount };
const char* const DepthNames[diCount] = {"Precip.", "Excess", "Perv.Excess", "Imp.Excess"};

}  // namespace

// Takes the discharge and storage pages out of use. They are hidden and not removed, so the tab
// pointers and page indices inherited from the base class stay valid.
TSubcatReportForm::TSubcatReportForm(TProject* project, TNode* node)
    : TNodeReportForm(project, node) {
  setObjectName("SubcatReportForm");
  for (QWidget* tab : {TabDischChart, TabDischTable, TabStoreChart, TabStoreTable}) {
    const int index = PageControl->indexOf(tab);
    PageControl->setTabEnabled(index, false);
    PageControl->setTabVisible(index, false);
  }
}

// Defined here, where Hydro.h is included, because destroying FDepths needs the complete THydro
// type.
TSubcatReportForm::~TSubcatReportForm() = default;

// Has to run before the first UpdateReport, since FillDepths indexes FDepths without checking its
// size.
void TSubcatReportForm::FormCreate() {
  TNodeReportForm::FormCreate();
  for (const char* name : DepthNames) FDepths.push_back(std::make_unique<THydro>(name));
}

// The unchecked cast relies on CreateReportWindow, which opens this form only for nodes of type
// ntSubcat.
TSubcat& TSubcatReportForm::Subcat() const { return static_cast<TSubcat&>(*Node); }

// The form keeps ownership of the result. A depth that does not apply to the present runoff method
// is still found, but has no values.
THydro* TSubcatReportForm::Depths(const std::string& name) const {
  for (const auto& depth : FDepths)
    if (depth->Name == name) return depth.get();
  return nullptr;
}

// The order matters: FTotals feeds both the depths and the notes, the depth columns go in front of
// those already in the table once the base class has updated, and the item selections are applied
// when columns and notes are all there.
void TSubcatReportForm::UpdateReport() {
  if (Released()) return;
  TNodeReportForm::UpdateReport();
  for (const char* name : {"CN", "RatC", "Tc", "SubcatLen", "ContLen", "RainDepth", "Kv",
                           "ReachFlow"})
    Unit(name);
  FTotals = Subcat().GetAreaTotals();
  FillDepths();
  AddRunoffNotes();
  ApplyItemSelections();
  for (TChart* chart : Charts()) chart->update();
}

// Fills the cumulative depth series and puts their columns in front of the hydrograph table. All
// four series are emptied first, so those unused by the present method, or all of them under the
// rational method, hold nothing from an earlier run.
void TSubcatReportForm::FillDepths() {
  for (const auto& depth : FDepths) {
    depth->SetLength(0);
    depth->Invalidate();
  }
  if (MyProject->RunoffMethod == TRunoffMethod::Rational) return;
  TSubcat& subcat = Subcat();
  const THydro& primary = subcat.GetOutflow(1);
  const bool split = MyProject->SplitCN;
  // Rainfall comes first and the excess series follow in the order of curveNumbers below, so
  // used[j] pairs with curveNumbers[j - 1].
  std::vector<THydro*> used{FDepths[diPrecip].get()};
  if (split) {
    used.push_back(FDepths[diPervious].get());
    used.push_back(FDepths[diImpervious].get());
  } else {
    used.push_back(FDepths[diExcess].get());
  }
  for (THydro* depth : used) {
    // Sharing the primary outflow's start, step and length makes each depth line up with the
    // hydrograph row of the same time.
    depth->SetT0(primary.T0());
    depth->SetDt(primary.Dt());
    depth->SetLength(primary.Count());
  }
  // Without the split only the first entry is read, as used then holds just rainfall and one
  // excess series.
  const double curveNumbers[] = {split ? FTotals.Pervious.AdjustedCN : FTotals.Total.AdjustedCN,
                                 FTotals.Impervious.AdjustedCN};
  for (int i = 0; i < primary.Count(); ++i) {
    double rainfall = 0;
    try {
      rainfall = MyProject->CumulativeRainfall(primary.TimeAt(i));
    } catch (const std::exception&) {
      // A storm that cannot be built fails alike at every time: the rest of the columns stay 0.
      break;
    }
    used[0]->SetValue(i, rainfall);
    // Each runoff depth comes straight from the rainfall accumulated so far, so the results are
    // already cumulative and need no running sum.
    for (std::size_t j = 1; j < used.size(); ++j)
      used[j]->SetValue(i, subcat.RunoffDepth(curveNumbers[j - 1], rainfall));
  }
  std::vector<std::unique_ptr<TColData>> columns;
  for (THydro* depth : used) {
    depth->Invalidate();
    columns.push_back(
        std::make_unique<TColData>(depth, &Unit("RainDepth"), true, false, PeakHighlight));
  }
  auto& table = HydroTable->Columns;
  // Moved because the table takes over the columns, which are unique pointers and cannot be
  // copied.
  table.insert(table.begin(), std::make_move_iterator(columns.begin()),
               std::make_move_iterator(columns.end()));
  HydroTable->Invalidate();
}

// Adds the rainfall note, then area, volume, depth and the listing description. A subcatchment
// that is not yet described gets the rainfall note alone.
void TSubcatReportForm::AddRunoffNotes() {
  try {
    AddChartNote(MyProject->RainfallNote(false), true);
  } catch (const std::exception&) {
    // Without a storm there is no rainfall to note; the runoff notes still follow.
  }
  TSubcat& subcat = Subcat();
  if (!subcat.IsDescribed()) return;
  const THydro& primary = subcat.GetOutflow(1);
  AddChartNote("Runoff Area=" + Node->AreaUnit().FormatValue(FTotals.Total.Area, true), false);
  AddChartNote(
      "Runoff Volume=" + MyProject->VolumeUnit().FormatValue(primary.GetVolume().Value, true),
      false);
  // The completeness mark stands where the other notes have their equals sign.
  AddChartNote("Runoff Depth" + primary.CompletenessMark() +
                   Unit("RainDepth").FormatValue(primary.GetDepth(), true),
               false);
  AddChartNote(subcat.GetListingDescription(), true);
}
