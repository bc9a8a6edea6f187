// The reach report's charts and tables: the rating curves from the reach's stage table and the
// hydraulic properties at every depth step of the "Elev" unit.
#include "reports/ReachReport.h"

#include <algorithm>
#include <cmath>

#include "project/Hydro.h"
#include "project/Project.h"
#include "project/Table.h"
#include "project/Uunits.h"
#include "reports/Chart.h"
#include "routing/Reach.h"

namespace {

constexpr uint8_t PeakHighlight = 1;
// Factor by which FillRatings coarsens the depth step, so the step stays a decimal multiple of the
// unit's resolution.
constexpr int StepGrowth = 10;

// The rating hydrographs, in the order of the table columns.
enum TRatingIndex : int {
  riCompositeN,
  riPerimeter,
  riEndArea,
  riVelocity,
  riDischarge,
  riMValue,
  riCelerity,
  riStorage,
  riCount
};

// Indexed by TRatingIndex, as are the value, unit and two shown arrays further down. A rating
// added or moved in the enum has to change place in all of them.
const char* const RatingNames[riCount] = {"Composite-n", "Perimeter", "End-Area", "Velocity",
                                          "Discharge",   "m-Value",   "Celerity", "Storage"};

}  // namespace

TReachReportForm::TReachReportForm(TProject* project, TNode* node)
    : TNodeReportForm(project, node) {
  setObjectName("ReachReportForm");
  for (TChartSeries* series : {Disch, Disch0, Disch2, Disch3}) series->Active = false;
  Disch1->AfterDrawValues = [this](TChartSeries& s) { DischAfterDrawValues(s); };
  StorageVolume->AfterDrawValues = [this](TChartSeries& s) { StorageVolumeAfterDrawValues(s); };
  // A closed conduit carries less just below its crown than at some lower depths, and its
  // velocity falls back too: the curves stay in the order of rising depth.
  for (TChartSeries* series : {Disch1, FlowVel, WaveVel, StorageVolume}) {
    series->KeepAddedOrder = true;
  }
  // Velocities are plotted against the top axis, since the bottom one carries discharge in another
  // unit.
  FlowVel->OnTopAxis = true;
  WaveVel->OnTopAxis = true;
}

TReachReportForm::~TReachReportForm() = default;

// Creates the rating hydrographs once; later updates only refill them. They must exist before
// UpdateReport, because FillRatings indexes them by TRatingIndex and FillRatingTables takes the
// first.
void TReachReportForm::FormCreate() {
  TNodeReportForm::FormCreate();
  for (const char* name : RatingNames) FRatings.push_back(std::make_unique<THydro>(name));
}

// The cast is unchecked, so this window may only be made for a node that is a reach.
TReach& TReachReportForm::Reach() const { return static_cast<TReach&>(*Node); }

// Needs an exact match with one of RatingNames; any other name gives null, as does a call before
// FormCreate.
THydro* TReachReportForm::Rating(const std::string& name) const {
  for (const auto& rating : FRatings)
    if (rating->Name == name) return rating.get();
  return nullptr;
}

// ---- Refreshing ----

void TReachReportForm::UpdateReport() {
  if (Released()) return;
  TNodeReportForm::UpdateReport();
  FillDischargeChart();
  FillStorageChart();
  // Comes before FillRatingTables, which looks at the length of the ratings to decide whether to
  // add columns.
  FillRatings();
  FillRatingTables();
  TReach& reach = Reach();
  if (reach.IsDescribed()) {
    AddChartNote(reach.GetListingResults(), true);
    AddChartNote(reach.GetListingDescription(), true);
  }
  // Follows the fills because they put the series' Active flags back to their defaults.
  ApplyItemSelections();
  for (TChart* chart : Charts()) chart->update();
}

void TReachReportForm::FillDischargeChart() {
  TReach& reach = Reach();
  DischChart->LeftAxis.Title = "Depth  (" + Unit("Elev").LongLabel() + ")";
  DischChart->BottomAxis.Title = "Discharge  (" + Unit("Flow1").LongLabel() + ")";
  DischChart->TopAxis.Title = "Velocity (" + Unit("FlowVel").LongLabel() + ")";
  for (TChartSeries* series : {Disch, Disch0, Disch2, Disch3}) {
    series->Clear();
    series->Active = false;
  }
  TChartSeries* rating[] = {Disch1, FlowVel, WaveVel};
  for (TChartSeries* series : rating) series->Clear();
  // The velocity curves start switched off at each refill, leaving the discharge rating as the one
  // active curve.
  FlowVel->Active = false;
  WaveVel->Active = false;
  Disch1->Active = true;
  // The series are already cleared here, so a reach that is not described shows an empty chart
  // rather than old curves.
  if (!reach.IsDescribed()) return;
  const bool muskingum = reach.UsesMuskingumCunge();
  for (const TStageData& row : reach.StageTable) {
    const double depth = row.Depth * ElevFactor;
    Disch1->AddXY(row.Flow * FlowFactor, depth);
    FlowVel->AddXY(row.Velocity * FlowVelFactor, depth);
    // Wave celerity is the m-value times the velocity: a velocity of 2 with m = 1.5 plots as 3.
    // Without Muskingum-Cunge routing the series stays empty.
    if (muskingum)
      WaveVel->AddXY(reach.MValueAtDepth(row.Depth) * row.Velocity * FlowVelFactor, depth);
  }
  // The axis is fitted to the largest plotted depth, so an empty series has to be passed over.
  if (Disch1->Count() > 0) FitAxisLabels(DischChart->LeftAxis, Disch1->MaxY());
}

void TReachReportForm::FillStorageChart() {
  TReach& reach = Reach();
  StoreChart->Title = {"Stage-Storage"};
  for (TChartSeries* series : {SurfaceArea, WettedArea, HorizArea}) {
    series->Clear();
    series->Active = false;
  }
  StoreChart->LeftAxis.Title = "Depth  (" + Unit("Elev").LongLabel() + ")";
  StoreChart->BottomAxis.Title = "Storage (" + Node->VolumeUnit().LongLabel() + ")";
  StorageVolume->Clear();
  StorageVolume->Active = true;
  if (!reach.IsDescribed()) return;
  for (const TStageData& row : reach.StageTable)
    StorageVolume->AddXY(row.Storage * NodeVolumeFactor, row.Depth * ElevFactor);
  if (StorageVolume->Count() > 0) FitAxisLabels(StoreChart->LeftAxis, StorageVolume->MaxY());
}

void TReachReportForm::FillRatings() {
  for (const auto& rating : FRatings) {
    // Emptied before the checks below, so that an early return leaves no rows from the previous
    // state and FillRatingTables adds no columns.
    rating->SetLength(0);
    rating->Invalidate();
  }
  TReach& reach = Reach();
  double step = Unit("Elev").Resolution();
  // Written as a negated comparison so that a step that is not a number is turned away along with
  // zero and negative ones.
  if (!reach.IsDescribed() || reach.StageTable.empty() || !(step > 0)) return;
  const double full = reach.FullDepth();
  // The last step is the first depth above full less half a step.
  while (full / step + 1 >= MaxRatingRows) step *= StepGrowth;
  // With step 0.1, a full depth of 1.0 gives floor(9.5) + 2 = 11 rows, ending at depth 1.0; a full
  // depth of 1.06 gives 12, ending at 1.1. A full depth of zero still gives one row, at depth 0.
  const int rows = std::max(0, static_cast<int>(std::floor((full - step / 2) / step)) + 1) + 1;
  for (const auto& rating : FRatings) {
    // Rows start at the inlet invert, so they stand for elevations, while the lookups below use
    // the depth above it.
    rating->SetT0(reach.InletInvert);
    rating->SetDt(step);
    rating->SetLength(rows);
  }
  int32_t row = 0;
  for (int d = 0; d < rows; ++d) {
    const double depth = step * d;
    const TStageData at = reach.PropertiesAtDepthFrom(row, depth);
    const double m = reach.MValueAtDepth(depth);
    // The order must match TRatingIndex. Celerity is the same velocity times m-value as in the
    // discharge chart.
    const double values[riCount] = {at.N,        at.Perim, at.Area,        at.Velocity,
                                    at.Flow,     m,        at.Velocity * m, at.Storage};
    for (int i = 0; i < riCount; ++i) FRatings[i]->SetValue(d, values[i]);
  }
  for (const auto& rating : FRatings) rating->Invalidate();
}

void TReachReportForm::FillRatingTables() {
  TReach& reach = Reach();
  const bool muskingum = reach.UsesMuskingumCunge();
  // FillRatings gives every rating the same length, so the first one speaks for all.
  const bool hasRows = FRatings.front()->Count() > 0;
  const TUnit* units[riCount] = {&Unit("n"),       &Unit("Perim"),  &Unit("EndArea"),
                                 &Unit("FlowVel"), &Unit("Flow1"),  &Unit("ReachM"),
                                 &Unit("FlowVel"), &Node->VolumeUnit()};
  // Both tables get all eight columns and differ only in which are shown. Here composite n needs
  // subdivided n values, and the m-value and celerity need Muskingum-Cunge routing.
  const bool dischargeShown[riCount] = {reach.UsesSubdividedN(), false, false, true, true,
                                        muskingum, muskingum, false};
  const bool storageShown[riCount] = {false, false, true, false, false, false, false, true};
  // The columns of both tables point at the same hydrographs, which FRatings owns, so FRatings
  // must outlive the columns.
  const auto fill = [&](TTableData& table, const bool* shown) {
    table.Columns.clear();
    table.RowUnits = &Unit("Elev");
    if (hasRows)
      for (int i = 0; i < riCount; ++i)
        table.AddColumn(std::make_unique<TColData>(FRatings[i].get(), units[i], shown[i], false,
                                                   PeakHighlight));
    table.Invalidate();
  };
  fill(*DischTable, dischargeShown);
  fill(*StoreTable, storageShown);
}

// ---- Value marks ----

void TReachReportForm::DrawDepthMarks(TChartSeries& series, bool storage) {
  TReach& reach = Reach();
  if (!PopupEnabled || !reach.IsDescribed()) return;
  // Looks up the reach's properties at the given depth and marks that point in the chart's units,
  // with storage or flow across and depth upwards.
  const auto mark = [&](const std::string& text, double depth) {
    const TStageData at = reach.PropertiesAtDepth(depth);
    const double x = storage ? at.Storage * NodeVolumeFactor : at.Flow * FlowFactor;
    DrawValueMark(series, text, x, depth * ElevFactor, true);
  };
  // A flood depth of zero gets no mark, nor does a base flow that is not positive.
  if (reach.FloodDepth != 0) mark("Flood Depth", reach.FloodDepth);
  if (reach.BaseFlow > 0) mark("Base Flow Depth", reach.InitialDepth());
}

void TReachReportForm::DischAfterDrawValues(TChartSeries& series) {
  if (&series == Disch1) DrawDepthMarks(series, false);
}

void TReachReportForm::StorageVolumeAfterDrawValues(TChartSeries& series) {
  if (&series == StorageVolume) DrawDepthMarks(series, true);
}
