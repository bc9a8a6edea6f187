// The pond report's charts and tables: stage-storage, stage-discharge (loops for devices that
// switch), the stage tables over elevation and the storage sizing estimate.
#include "reports/PondReport.h"

#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "project/Hydro.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Table.h"
#include "project/Uunits.h"
#include "reports/Chart.h"
#include "reports/TablePaintBox.h"
#include "reports/WizardReports.h"
#include "routing/Pond.h"

namespace {

constexpr uint8_t PeakHighlight = 1;
constexpr int RowGrowth = 10;

// The stage tables: titles, in the order they are kept.
enum TStageIndex : int {
  // The values index FStageTables. Each total is followed directly by its outflows, which
  // FillStageTables relies on when it writes to first + 1 + j, and the three areas keep the order
  // surface, horizontal, wetted.
  siDischarge,
  siOutflow0,  // .. siOutflow0 + 3
  siDischargePlus = siOutflow0 + OutflowCount,
  siOutflowPlus0,
  siSurface = siOutflowPlus0 + OutflowCount,
  siHorizontal,
  siWetted,
  siStorage,
  siCount
};

// The tests run in ascending order, so each needs only an upper bound. With four outflows index 7
// is past "Discharge+" at 5 and gives OutflowName(1) + "+", and 11 gives rest[1], "Horizontal".
// The index must be below siCount.
std::string StageTitle(int index) {
  if (index == siDischarge) return "Discharge";
  if (index < siDischargePlus) return OutflowName(index - siOutflow0);
  if (index == siDischargePlus) return "Discharge+";
  if (index < siSurface) return OutflowName(index - siOutflowPlus0) + "+";
  const char* const rest[] = {"Surface", "Horizontal", "Wetted", "Storage"};
  return rest[index - siSurface];
}

// Starts from 0, so an empty table or one without positive values gives 0. FillStageTables uses
// that to leave such columns out.
double Largest(const THydro& hydro) {
  double most = 0;
  for (int i = 0; i < hydro.Count(); ++i) most = std::max(most, hydro.GetValue(i));
  return most;
}

}  // namespace

TPondReportForm::TPondReportForm(TProject* project, TNode* node) : TNodeReportForm(project, node) {
  setObjectName("PondReportForm");
  TabSizeChart = AddTab(new QWidget, "Si&zing", TagChart, 5770);
  SizeChart = AddChart(TabSizeChart, "SizeChart", "Estimated Pond Sizing", "Required Storage",
                       "Desired Peak");
  SizeEst = &SizeChart->AddSeries("SizeEst", "Storage", clBlue);
  // The points follow the recession in time: neighbours can share a storage and empty (0, 0)
  // points can lie between others, so sorting by value would join the wrong points.
  SizeEst->KeepAddedOrder = true;
  SizeTableBox = AddTableTab(TabSizeTable, "Si&zing", 5780, SizeScrollBox);
  CreateWizardsTab();

  // Rating curves run back down on their falling branch and surface areas may shrink upwards:
  // the points stay in the order they are added.
  for (TChartSeries* series : {Disch, Disch0, Disch1, Disch2, Disch3, SurfaceArea, HorizArea,
                               WettedArea, StorageVolume})
    series->KeepAddedOrder = true;
  // Areas and volumes differ by orders of magnitude: the areas have an axis of their own.
  for (TChartSeries* series : {SurfaceArea, HorizArea, WettedArea}) series->OnTopAxis = true;
  // Listed in outflow order. The lambdas capture j by value because they run after this loop has
  // ended.
  TChartSeries* outflows[] = {Disch0, Disch1, Disch2, Disch3};
  for (int j = 0; j < OutflowCount; ++j)
    outflows[j]->AfterDrawValues = [this, j](TChartSeries& s) { DischAfterDrawValues(s, j); };
  StorageVolume->AfterDrawValues = [this](TChartSeries& s) { StorageVolumeAfterDrawValues(s); };
}

TPondReportForm::~TPondReportForm() = default;

void TPondReportForm::FormCreate() {
  TNodeReportForm::FormCreate();
  // Filled in TStageIndex order, before the first UpdateReport, since FillStageTables indexes the
  // list without checking it. The tables are held by pointer because table columns are given their
  // addresses.
  for (int i = 0; i < siCount; ++i) FStageTables.push_back(std::make_unique<THydro>(StageTitle(i)));
  FDesiredPeak = std::make_unique<THydro>("Desired-Peak");
  FRequiredStorage = std::make_unique<THydro>("Required-Storage");
  SizeTable = &AddTable(std::make_unique<TTableData>(SizeTableBox, "", MyProject, 0));
  SizeTable->JobName = "SizeTable";
}

TPond& TPondReportForm::Pond() const { return static_cast<TPond&>(*Node); }

// Compares the whole title as StageTitle builds it, so "Discharge" and "Discharge+" are different
// tables. An unknown name gives null, and the form keeps ownership of what it returns.
THydro* TPondReportForm::StageTable(const std::string& name) const {
  for (const auto& table : FStageTables)
    if (table->Name == name) return table.get();
  return nullptr;
}

int TPondReportForm::PlotStep() {
  // Integer division thins the routing table for plotting: 1000 rows at 300 intervals plot every
  // third row, while 100 rows give 0, raised to 1. The inner max prevents a division by zero, the
  // outer one a plotting loop that never advances.
  return std::max(Pond().TableCount() / std::max(1, Node->ElevIntervals), 1);
}

// A negative index means the sum over the outflows. Devices that switch depend on what came
// before, so callers run ResetDevices first and then walk the elevations in one direction.
double TPondReportForm::OutflowAt(int index, double elevation) {
  TPond& pond = Pond();
  if (index >= 0) return pond.OutflowAtElev(index, 0, 0, elevation);
  double total = 0;
  for (int j = 0; j < OutflowCount; ++j) total += pond.OutflowAtElev(j, 0, 0, elevation);
  return total;
}

// ---- Refreshing ----

void TPondReportForm::UpdateReport() {
  if (Released()) return;
  TNodeReportForm::UpdateReport();
  for (const char* name : {"OpenSpace", "StoreMult", "CrestLen", "NAngle", "ExfilVel", "WeirCoef",
                           "WeirCont", "TravTime", "SpecFlow", "PumpFlow", "PumpHead", "Chw"})
    Unit(name);
  // The fill methods below only ever set this flag, so it has to be cleared before them. The
  // summary page reads it later to mark its storage total.
  ExcessEmbedding = false;
  TPond& pond = Pond();
  const bool storage = pond.StorageCount() > 0;
  for (QWidget* tab : {TabStoreChart, TabStoreTable})
    PageControl->setTabEnabled(PageControl->indexOf(tab), storage);
  ShowTableClick();
  // The order matters: the storage chart decides which area series are active and the discharge
  // chart counts the active outflows, and FillStageTables uses both to choose the columns it
  // shows.
  FillStorageChart();
  FillDischargeChart();
  FillStageTables();
  FillSizing();
  if (pond.IsDescribed()) {
    AddChartNote(pond.GetListingResults(), true);
    AddChartNote(pond.GetListingDescription(), true);
  }
  FillWizards();
  ApplyItemSelections();
  for (TChart* chart : Charts()) chart->update();
}

void TPondReportForm::FillStorageChart() {
  TPond& pond = Pond();
  const std::string elevation = "Elevation  (" + Unit("Elev").ShortLabel() + ")";
  StoreChart->LeftAxis.Title = elevation;
  StoreChart->BottomAxis.Title = "Storage (" + Node->VolumeUnit().ShortLabel() + ")";
  StoreChart->TopAxis.Title =
      "Surface/Horizontal/Wetted Area (" + Node->AreaUnit().ShortLabel() + ")";
  TChartSeries* series[] = {StorageVolume, SurfaceArea, HorizArea, WettedArea};
  for (TChartSeries* s : series) s->Clear();
  const int m = pond.TableCount();
  if (m > 0 && pond.StorageCount() > 0) {
    const double first = pond.TableElev(0) * ElevFactor;
    // Each curve starts at zero on the bottom elevation, so an area or storage already present
    // there is drawn as a level line out from the axis.
    for (TChartSeries* s : series) s->AddXY(0, first);
    const int k = PlotStep();
    for (int i = 0; i < m; i += k) {
      TPondStorage at;
      const double e = pond.TableElev(i);
      pond.StorageAt(false, at, e);
      if (at.Exceeded) ExcessEmbedding = true;
      StorageVolume->AddXY(at.Storage * NodeVolumeFactor, e * ElevFactor);
      SurfaceArea->AddXY(at.SurfaceArea * NodeAreaFactor, e * ElevFactor);
      HorizArea->AddXY(at.HorizontalArea * NodeAreaFactor, e * ElevFactor);
      WettedArea->AddXY(at.WettedArea * NodeAreaFactor, e * ElevFactor);
    }
  }
  const TAreaTypes needed = pond.NeededAreaTypes();
  // The surface area also shows for a single storage element when HasCustomAreaStorage holds, even
  // if it is not among the needed types. The Active flags set here decide the shown area columns
  // of the storage table too.
  SurfaceArea->Active = needed.test(0) || (pond.StorageCount() == 1 && pond.HasCustomAreaStorage());
  HorizArea->Active = needed.test(1);
  WettedArea->Active = needed.test(2);
  StorageVolume->Active = true;
  if (StorageVolume->Count() > 0) {
    // The four series share their elevations, so the range of the storage curve fits them all. The
    // axis starts at the pond's bottom instead of at zero.
    StoreChart->LeftAxis.SetMinMax(StorageVolume->MinY(), StorageVolume->MaxY());
    FitAxisLabels(StoreChart->LeftAxis, StorageVolume->MaxY());
  }
}

void TPondReportForm::FillDischargeSeries(TChartSeries& series, int index) {
  series.Clear();
  TPond& pond = Pond();
  const int m = pond.TableCount();
  series.Active = false;
  if (!pond.IsDescribed() || m == 0) return;
  // Index -1, the total, counts as active for any described pond with a routing table.
  // FillDischargeChart decides afterwards whether it is really shown.
  series.Active = index < 0 || pond.HasOutflow(index);
  if (!series.Active) return;
  if (index >= 0) ++ActiveOutflowSeries;
  const double first = pond.TableElev(0) * ElevFactor;
  series.AddXY(0, first);
  // Each series starts from the rising state again, because the series before it may have left the
  // devices switched by its falling branch.
  pond.ResetDevices(false);
  const int k = PlotStep();
  int last = 0;
  for (int i = 0; i < m; i += k) {
    series.AddXY(OutflowAt(index, pond.TableElev(i)) * FlowFactor, pond.TableElev(i) * ElevFactor);
    // The falling branch has to start on a plotted row. With 12 rows and a step of 5 the rows are
    // 0, 5 and 10, and going back from 10 meets them again, while going back from 11 would give
    // 11, 6 and 1 and miss the bottom.
    last = i;
  }
  if (!pond.HasTimeDependentDevice(index)) return;
  // Devices that switch on rising water discharge differently while it falls.
  pond.ResetDevices(true);
  for (int i = last; i >= 0; i -= k)
    series.AddXY(OutflowAt(index, pond.TableElev(i)) * FlowFactor, pond.TableElev(i) * ElevFactor);
  // Ends where the series began, at zero flow on the bottom elevation, which closes the loop.
  series.AddXY(0, first);
}

void TPondReportForm::FillDischargeChart() {
  const std::string elevation = "Elevation  (" + Unit("Elev").ShortLabel() + ")";
  DischChart->LeftAxis.Title = elevation;
  DischChart->BottomAxis.Title = "Discharge  (" + Unit("Flow1").ShortLabel() + ")";
  FlowVel->Clear();
  FlowVel->Active = false;
  WaveVel->Clear();
  WaveVel->Active = false;
  // Reset before the series are filled, since each active outflow adds one to it. The total, index
  // -1, is not counted.
  ActiveOutflowSeries = 0;
  FillDischargeSeries(*Disch, -1);
  TChartSeries* outflows[] = {Disch0, Disch1, Disch2, Disch3};
  for (int j = 0; j < OutflowCount; ++j) FillDischargeSeries(*outflows[j], j);
  // With exactly one active outflow the total would lie on top of that outflow's curve, so it is
  // hidden. Its points are still used for the axis range below.
  Disch->Active = Disch->Count() > 0 && ActiveOutflowSeries != 1;
  if (Disch->Count() > 0) {
    DischChart->LeftAxis.SetMinMax(Disch->MinY(), Disch->MaxY());
    FitAxisLabels(DischChart->LeftAxis, Disch->MaxY());
  }
}

void TPondReportForm::AddStoredArea(THydro* surface, THydro* horizontal, THydro* wetted,
                                    THydro* storage, int row, double elevation) {
  TPondStorage at;
  // The tables must already have their length, as this only sets one existing row in each of the
  // four.
  Pond().StorageAt(false, at, elevation);
  if (at.Exceeded) ExcessEmbedding = true;
  surface->SetValue(row, at.SurfaceArea);
  horizontal->SetValue(row, at.HorizontalArea);
  wetted->SetValue(row, at.WettedArea);
  storage->SetValue(row, at.Storage);
}

void TPondReportForm::FillStageTables() {
  // Emptied first, so a pond with fewer than two table rows, or a unit without a resolution,
  // leaves no rows of an earlier update behind.
  for (const auto& table : FStageTables) {
    table->SetLength(0);
    table->Invalidate();
  }
  TPond& pond = Pond();
  const int m = pond.TableCount();
  double step = Unit("Elev").Resolution();
  const bool timeDependent = pond.HasTimeDependentDevice(-1);
  if (m > 1 && step > 0) {
    const double bottom = pond.TableElev(0);
    // The extra half step turns the floor below into rounding, so a tiny floating point error
    // cannot lose the last row. From 100 to 102 at a step of 0.01 the quotient is about 200.5,
    // giving rows 0 to 200.
    const double top = pond.TableElev(m - 1) + step / 2;
    double rows = std::floor((top - bottom) / step);
    // Compared as doubles, before the cast to int, so a very tall range cannot overflow. A range
    // of 300 at 0.01 gives 30000, too many, and the next step of 0.1 gives 3000. Since n stays
    // below MaxStageRows, the n + 1 rows are at most that many.
    while (rows >= MaxStageRows) {
      step *= RowGrowth;
      rows = std::floor((top - bottom) / step);
    }
    const int n = static_cast<int>(rows);
    // The tables are hydrographs whose time axis carries elevation: T0 is the bottom and Dt the
    // step. They all get the same ones, so a row means the same elevation in every column.
    for (const auto& table : FStageTables) {
      table->SetT0(bottom);
      table->SetDt(step);
      table->SetLength(n + 1);
    }
    // The argument first is the index of a total, siDischarge or siDischargePlus. The outflows go
    // into the tables right after it and their sum into the total.
    const auto fill = [&](int first, int r, double x) {
      double total = 0;
      for (int j = 0; j < OutflowCount; ++j) {
        const double q = pond.OutflowAtElev(j, 0, 0, x);
        FStageTables[first + 1 + j]->SetValue(r, q);
        total += q;
      }
      FStageTables[first]->SetValue(r, total);
    };
    pond.ResetDevices(false);
    // Rows are filled from the bottom up, so that devices switching on rising water see the levels
    // in that order. Storage does not depend on the direction and is filled in the same pass.
    for (int r = 0; r <= n; ++r) {
      const double x = bottom + r * step;
      fill(siDischarge, r, x);
      AddStoredArea(FStageTables[siSurface].get(), FStageTables[siHorizontal].get(),
                    FStageTables[siWetted].get(), FStageTables[siStorage].get(), r, x);
    }
    if (timeDependent) {
      // The second pass goes from the top down with the devices reset for falling water, and fills
      // the "+" tables. Without time-dependent devices those tables get no values here and no
      // columns below.
      pond.ResetDevices(true);
      for (int r = n; r >= 0; --r) fill(siDischargePlus, r, bottom + r * step);
    }
    for (const auto& table : FStageTables) table->Invalidate();
  }

  const TUnit& flow = Unit("Flow1");
  const TUnit& area = Node->AreaUnit();
  const TUnit& volume = Node->VolumeUnit();
  const auto add = [](TTableData& table, THydro* hydro, const TUnit& unit, bool shown) {
    table.AddColumn(std::make_unique<TColData>(hydro, &unit, shown, false, PeakHighlight));
  };
  const auto areaColumns = [&](TTableData& table, bool storageTable) {
    TChartSeries* series[] = {SurfaceArea, HorizArea, WettedArea};
    for (int i = 0; i < 3; ++i) {
      // The table index and the series array run in the same order, so i picks the matching pair.
      // In the discharge table the area columns are added but not shown.
      THydro* hydro = FStageTables[siSurface + i].get();
      if (Largest(*hydro) > 0) add(table, hydro, area, storageTable && series[i]->Active);
    }
  };
  TTableData& disch = *DischTable;
  disch.Columns.clear();
  disch.RowUnits = &Unit("Elev");
  if (m > 1) {
    // As on the chart, the total is not shown when a single active outflow would repeat it.
    add(disch, FStageTables[siDischarge].get(), flow, ActiveOutflowSeries != 1);
    if (timeDependent) add(disch, FStageTables[siDischargePlus].get(), flow, ActiveOutflowSeries != 1);
    for (int j = 0; j < OutflowCount; ++j) {
      if (!pond.HasOutflow(j)) continue;
      add(disch, FStageTables[siOutflow0 + j].get(), flow, true);
      if (timeDependent) add(disch, FStageTables[siOutflowPlus0 + j].get(), flow, true);
    }
    areaColumns(disch, false);
    if (Largest(*FStageTables[siStorage]) > 0)
      add(disch, FStageTables[siStorage].get(), volume, false);
  }
  disch.Invalidate();

  TTableData& store = *StoreTable;
  store.Columns.clear();
  store.RowUnits = &Unit("Elev");
  if (m > 1) {
    // The discharge columns are part of the storage table but start hidden, with only the areas
    // and the storage itself shown.
    add(store, FStageTables[siDischarge].get(), flow, false);
    for (int j = 0; j < OutflowCount; ++j)
      if (pond.HasOutflow(j)) add(store, FStageTables[siOutflow0 + j].get(), flow, false);
    areaColumns(store, true);
    add(store, FStageTables[siStorage].get(), volume, true);
  }
  store.Invalidate();
}

// ---- Sizing ----

void TPondReportForm::ComputeSizeEstimate(const THydro& inflow, double flowResolution,
                                          THydro& desired, THydro& required) {
  desired.SetLength(0);
  required.SetLength(0);
  const int n = inflow.Count();
  const THydroStat peak = inflow.GetPeak();
  int p = peak.Index;
  // The estimate uses only the values after the peak, n - p - 1 of them, so an inflow that is
  // empty or still peaking at its last value leaves both results empty.
  if (n == 0 || n - p - 1 <= 0) return;
  const double dt = inflow.Dt();
  std::vector<double> d(n - p - 1, 0.0);
  std::vector<double> r(n - p - 1, 0.0);
  // The time of the first estimated point, one step after the peak.
  double start = inflow.TimeAt(p) + dt;
  double volume = 0;
  double moment = 0;
  for (int i = 1; i < n; ++i) {
    const double q = inflow.GetValue(i);
    // The running inflow volume. The next line sums that volume over time, and both include the
    // steps before the peak although no points are kept for them.
    volume += q * dt;
    moment += volume * dt;
    const int j = i - p - 1;
    if (j < 0 || volume <= 0) continue;
    // For inflows 0, 4, 2, 1, 0 at dt 1 the peak is at index 1. At q = 2 the volume is 6 and the
    // moment 10, so s = 6 - 10 * 2 / 6 = 2.67. At q = 1 it is 7 - 17 / 7 = 4.57, and at q = 0 the
    // whole volume, 7.
    const double s = volume - moment * q / volume;
    if (s > 0) {
      d[j] = q;
      r[j] = s;
    } else if (j == 0 && !d.empty()) {
      // No storage could hold the flow yet: the estimate starts a step later.
      d.pop_back();
      r.pop_back();
      start += dt;
      // Moving p along with the dropped element keeps the vectors at n - p - 1 elements, so the
      // next i falls on j = 0 again and j never runs past the end.
      ++p;
    }
  }
  // Trailing flows below what the unit shows add nothing but a long flat tail.
  for (int i = static_cast<int>(d.size()) - 1; i >= 2; --i) {
    // Flows of 5, 3, 0.4, 0.004 and 0.002 with a resolution of 0.01 are cut after 0.4. Both
    // vectors are cut together, since they are read in pairs.
    if (d[i] >= flowResolution) {
      d.resize(i + 1);
      r.resize(i + 1);
      break;
    }
  }
  // A curve that ends above zero flow gets a last point: releasing nothing means holding the whole
  // inflow. One that already ends at zero needs none.
  if (!d.empty() && d.back() > 0) {
    d.push_back(0);
    r.push_back(inflow.GetVolume().Value);
  }
  // Both vectors get the leading point of peak inflow and no storage, which shifts the other
  // points by one. The limits below start from this point.
  d.insert(d.begin(), inflow.GetSmoothPeak().Value);
  r.insert(r.begin(), 0);
  // The estimate pairs each later flow of the recession with the storage that would hold the
  // flow above it; where the recession rises again (a later subcatchment's peak arriving), a later
  // point would ask more storage for a higher peak than an earlier one. A storage that gives a
  // peak gives it with more storage too, so each point keeps the lowest peak and the most storage
  // reached so far: a table of sizes whose peaks never rise while the storage grows. Points the
  // estimate left empty (no positive storage) stay empty.
  double lowestPeak = d.front(), mostStorage = r.front();
  for (std::size_t i = 1; i < d.size(); ++i) {
    if (d[i] == 0 && r[i] == 0) continue;
    // Flows 3, 4, 2 with storages 5, 4, 6 become 3, 3, 2 with 5, 5, 6: the middle point takes over
    // both limits from the one before it.
    lowestPeak = d[i] = std::min(d[i], lowestPeak);
    mostStorage = r[i] = std::max(r[i], mostStorage);
  }
  // One step earlier than start, to make room for the point inserted at the front, so the other
  // points keep their times.
  desired.SetT0(start - dt);
  desired.SetDt(dt);
  required.SetT0(start - dt);
  required.SetDt(dt);
  desired.SetLength(static_cast<int>(d.size()));
  required.SetLength(static_cast<int>(r.size()));
  for (std::size_t i = 0; i < d.size(); ++i) {
    desired.SetValue(static_cast<int>(i), d[i]);
    required.SetValue(static_cast<int>(i), r[i]);
  }
  desired.Invalidate();
  required.Invalidate();
}

void TPondReportForm::FillSizing() {
  ComputeSizeEstimate(*Node->Inflow, Unit("Flow1").Resolution(), *FDesiredPeak,
                      *FRequiredStorage);
  // Storage goes on the horizontal axis and the desired peak on the vertical one, both converted
  // here to the units of the axis titles. The hydrographs themselves stay unconverted for the
  // table.
  SizeEst->Clear();
  for (int i = 0; i < FDesiredPeak->Count(); ++i)
    SizeEst->AddXY(FRequiredStorage->GetValue(i) * NodeVolumeFactor,
                   FDesiredPeak->GetValue(i) * FlowFactor);
  SizeEst->Active = SizeEst->Count() > 0;
  SizeChart->LeftAxis.Title = "Desired Peak  (" + Unit("Flow1").ShortLabel() + ")";
  SizeChart->BottomAxis.Title = "Required Storage  (" + Node->VolumeUnit().ShortLabel() + ")";
  SizeChart->LeftAxis.SetAutomatic(0, 0);
  if (SizeEst->Count() > 0) FitAxisLabels(SizeChart->LeftAxis, SizeEst->MaxY());
  TTableData& table = *SizeTable;
  table.Columns.clear();
  table.JobName = "SizeTable";
  table.Caption = SizeChart->Title.front();
  table.Subject = GetNodeLongLabel();
  // Rows here are steps of the estimate and not elevations, so they have no row unit as the stage
  // tables do.
  table.RowUnits = nullptr;
  if (FDesiredPeak->Count() > 0) {
    // The two hydrographs share start, step and length, so each row pairs a desired peak with the
    // storage it needs.
    table.AddColumn(std::make_unique<TColData>(FDesiredPeak.get(), &Unit("Flow1"), true, false,
                                               PeakHighlight));
    table.AddColumn(std::make_unique<TColData>(FRequiredStorage.get(), &Node->VolumeUnit(), true,
                                               false, PeakHighlight));
  }
  table.Invalidate();
}
