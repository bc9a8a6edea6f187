// The node report window: the Duration tabs with the critical storm-duration scan, the profile
// page, and the quick tip after many single-page prints.
#include "reports/NodeReport.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "platform/Services.h"
#include "platform/qt/QtServices.h"
#include "project/Hydro.h"
#include "project/Node.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/Sutils.h"
#include "project/Table.h"
#include "project/Utils.h"
#include "project/Uunits.h"
#include "reports/Chart.h"
#include "reports/ProfileData.h"
#include "reports/TablePaintBox.h"
#include "forms/AppException.h"

namespace {

// Recalculates the project for a series of storm durations, plots the node's peaks against them
// and picks the duration with the worst result; it also draws the node's profile. CalcDuratClick
// drives the scan: it takes over the project's duration, makes a coarse and then a fine pass
// through SetDuration and CollectDuration, and ends by applying the result or restoring the old
// duration. The chart series take the points of both passes, FDuratHydros just the evenly spaced
// coarse ones for the table. The window may be released during a step, so that is tested before
// its members are used again.
constexpr double PreferredFineStep = 60;  // s
// With a fine step of 60 s the coarse pass moves on by 300 s.
constexpr int CoarseStepsPerFine = 5;
// A highest flow below this counts as none, and the left axis then runs to 1 so that it keeps some
// height.
constexpr double EmptyAxisLimit = 1e-6;
// The count must exceed this, so the tip comes with the tenth print and counting starts again at
// 0.
constexpr int QuickTipPrints = 9;
constexpr int QuickTipSuppressBit = 3;
constexpr int QuickTipHelp = 5420;
constexpr uint8_t PeakHighlight = 1;

const char* const QuickTipText =
    "Quick tip: Instead of printing one item at a time,\ryou can print automatic multi-page "
    "reports with\rPrint/Report or by clicking the toolbar icon.";

// Ties a series to the form member that points to it, so that one loop can create the series and
// another can fill them.
struct TDuratSeriesSpec {
  TChartSeries* TNodeReportForm::*Member;
  const char* Name;
  const char* Title;
  TColor Colour;
};

// In the order of the duration hydrographs and of the table's columns.
const TDuratSeriesSpec DuratSeriesList[] = {
    {&TNodeReportForm::DuratElev, "DuratElev", "Elevation", clGray},
    {&TNodeReportForm::DuratIn, "DuratIn", "Inflow", clGreen},
    {&TNodeReportForm::DuratOut, "DuratOut", "Outflow", clGray},
    {&TNodeReportForm::DuratOut0, "DuratOut0", "Discarded", clPurple},
    {&TNodeReportForm::DuratOut1, "DuratOut1", "Primary", clBlue},
    {&TNodeReportForm::DuratOut2, "DuratOut2", "Secondary", clRed},
    {&TNodeReportForm::DuratOut3, "DuratOut3", "Tertiary", clOlive},
};

// Wraps a form method for a Qt signal. The outer lambda takes no arguments, so the checked state
// that clicked sends is dropped and the methods ask the button itself.
template <class Form, class Method>
auto Handler(Form* form, Method handler) {
  return [form, handler] { RunHandler([form, handler] { (form->*handler)(); }); };
}

double SmoothPeakValue(const THydro& hydro) { return hydro.GetSmoothPeak().Value; }

}  // namespace

TNodeReportForm::TNodeReportForm(TProject* project, TNode* node) : TBaseReportForm(project, node) {
  setObjectName("NodeReportForm");
  const auto button = [](QWidget* parent, const char* name, bool checkable) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText("Update");
    b->setProperty("hint", "Update Duration Analysis");
    b->setCheckable(checkable);
    return b;
  };
  TabDuratChart = AddTab(new QWidget, "Duration", TagChart, 5760);
  auto* chartLayout = new QVBoxLayout(TabDuratChart);
  auto* row = new QHBoxLayout;
  CalcDurat = button(TabDuratChart, "CalcDurat", true);
  ApplyDurat = new QCheckBox("Apply Result", TabDuratChart);
  ApplyDurat->setObjectName("ApplyDurat");
  ApplyDurat->setProperty("hint", "Automatically apply critical duration");
  ApplyDurat->setChecked(true);
  row->addWidget(CalcDurat);
  row->addWidget(ApplyDurat);
  row->addStretch(1);
  chartLayout->addLayout(row);
  DuratChart = AddChart(TabDuratChart, "DuratChart", "Critical Duration Analysis",
                        "Event Duration", "Peak Flow");
  DuratChart->RightAxis.Title = "Peak Elevation";
  DuratChart->OnAfterDrawSeries = [this](TChart& chart) { DrawPeakLabels(chart); };
  for (const TDuratSeriesSpec& spec : DuratSeriesList) {
    TChartSeries& series = DuratChart->AddSeries(spec.Name, spec.Title, spec.Colour);
    series.AfterDrawValues = [this](TChartSeries& s) { HydroAfterDrawValues(s); };
    this->*spec.Member = &series;
  }
  DuratElev->OnRightAxis = true;

  TabDuratTable = AddTab(new QWidget, "Duration", TagTable, 5765);
  auto* tableLayout = new QVBoxLayout(TabDuratTable);
  CalcDurat2 = button(TabDuratTable, "CalcDurat2", false);
  tableLayout->addWidget(CalcDurat2, 0, Qt::AlignLeft);
  DuratTableBox = new TTablePaintBox;
  DuratScrollBox = AddScrollBox(TabDuratTable, DuratTableBox, true);

  connect(CalcDurat, &QToolButton::clicked, this, Handler(this, &TNodeReportForm::CalcDuratClick));
  connect(CalcDurat2, &QToolButton::clicked, this,
          Handler(this, &TNodeReportForm::CalcDurat2Click));
  connect(ApplyDurat, &QCheckBox::clicked, this, Handler(this, &TNodeReportForm::ApplyDuratClick));
}

TNodeReportForm::~TNodeReportForm() = default;

void TNodeReportForm::FormCreate() {
  TBaseReportForm::FormCreate();
  DuratTable = &AddTable(std::make_unique<TTableData>(DuratTableBox, "Duration", MyProject, 0));
  ResetDurationChart();
}

// SetRunning disables the Apply box while it holds the controls, and that state serves as the
// running flag. Disabling the box for another reason would make the window believe a scan is on.
bool TNodeReportForm::ScanRunning() const { return !ApplyDurat->isEnabled(); }

// ---- Steps ----

double TNodeReportForm::FineDurationStep(double resolution) {
  // Written as a negation so that NaN takes this way out along with zero and negative values.
  if (!(resolution > 0)) return PreferredFineStep;
  // A resolution of 36 s gives 72 s, the multiple of 36 nearest to 60.
  const double step = RoundToMultiple(resolution, PreferredFineStep);
  // A display coarser than twice the preferred step rounds it away; its own step serves then.
  return step > 0 ? step : resolution;
}

int TNodeReportForm::PeakPointIndex(const TChartSeries& series) {
  int index = 0;
  for (int i = 1; i < series.Count(); ++i)
    if (series.Point(i).Y > series.Point(index).Y) index = i;
  return index;
}

// ---- The duration chart ----

void TNodeReportForm::ResetDurationChart() {
  // With no result held, ApplyDuratClick has nothing to apply, so a duration found for earlier
  // data cannot reach the project.
  FCriticalDuration = 0;
  for (const auto& series : DuratChart->Series) {
    series->Clear();
    // Tag holds the index of the labelled peak point; -1 stands for no label.
    series->Tag = -1;
    series->Active = false;
  }
  DuratChart->LeftAxis.SetAutomatic(0, 0);
  DuratChart->RightAxis.SetAutomatic(0, 0);
  if (Node) {
    // CollectDuration skips inactive series, so these flags decide which values a scan gathers.
    DuratElev->Active = Node->HasStage();
    DuratIn->Active = IsRoutingType(Node->Type);
    DuratOut->Active = Node->HasMultipleOutflows();
    TChartSeries* outflows[] = {DuratOut0, DuratOut1, DuratOut2, DuratOut3};
    for (int i = 0; i < OutflowCount; ++i) outflows[i]->Active = Node->HasOutflow(i);
    // The title follows the outflow's own name, and CollectDuration names the table's hydrograph
    // after the title in turn.
    DuratOut1->Title = FirstWord(Node->GetOutflow(1).Name);
    if (DuratOut1->Title.empty()) DuratOut1->Title = "Primary";
  }
  DuratChart->RightAxis.LabelsVisible = false;
  DuratChart->update();
}

void TNodeReportForm::SetDurationAxisCaptions() {
  DuratChart->LeftAxis.Title = "Peak Flow  (" + Unit("Flow1").LongLabel() + ")";
  const TUnit& durat = Unit("RatDurat");
  DuratChart->BottomAxis.Title = "Event Duration  (" + durat.LongLabel() + ")";
  DuratChart->BottomAxis.SetMinMax(0, MyProject->TimeSpanEnd * durat.Factor());
  DuratChart->RightAxis.Title = "Peak Elevation (" + Unit("Elev").LongLabel() + ")";
}

// ---- Refreshing ----

void TNodeReportForm::UpdateReport() {
  if (Released()) return;
  TBaseReportForm::UpdateReport();
  const bool rational = MyProject->RunoffMethod == TRunoffMethod::Rational &&
                        !MyProject->CurrentEventName().empty();
  PageControl->setTabEnabled(PageControl->indexOf(TabDuratChart), rational);
  PageControl->setTabEnabled(PageControl->indexOf(TabDuratTable), rational);
  ShowTableClick();
  // During a scan the chart is left alone, as a reset here would throw away the points gathered so
  // far.
  if (rational && !ScanRunning()) {
    ResetDurationChart();
    SetDurationAxisCaptions();
  }
  CalcDurat->setEnabled(true);

  // Zeroed first, so that without a node HasProfile is false and the page is hidden.
  FExtents = {};
  if (Node) Node->GetProfileExtents(FExtents);
  const int profile = PageControl->indexOf(TabProfile);
  PageControl->setTabEnabled(profile, HasProfile());
  PageControl->setTabVisible(profile, HasProfile());
}

void TNodeReportForm::ShowUpdating() {
  if (Released()) return;
  // During a scan this button is the Stop button and has to stay usable. Otherwise it is disabled
  // until UpdateReport enables it again.
  if (!ScanRunning()) CalcDurat->setEnabled(false);
  TBaseReportForm::ShowUpdating();
}

void TNodeReportForm::DrawProfile(const TReportDestination& destination) {
  // A node without the Profile page (a subcatchment without a flow path) prints none either.
  if (destination.IsPrinter() && !HasProfile()) return;
  TProfileData data(*this, destination);
  if (FExtents[0] > 0 && Node) Node->DrawProfile(*data.Canvas, data.Rect, data.PenWidth, data.Flags, FExtents);
}

// ---- Printing ----

void TNodeReportForm::PrintPageClick() {
  int& count = Settings().ManPrints;
  if (++count > QuickTipPrints) {
    count = 0;
    ShowMessageDlg(QuickTipText, mtInformation, mbOK | mbHelp, {}, mrNone, QuickTipSuppressBit,
                   QuickTipHelp);
  }
  TBaseReportForm::PrintPageClick();
}

// ---- The scan ----

void TNodeReportForm::SetRunning(bool running) {
  ApplyDurat->setEnabled(!running);
  ToolBar->setEnabled(!running);
  // Checked means "go on": the loops of CalcDuratClick test the button at each step, so the click
  // that unchecks it ends the scan.
  CalcDurat->setChecked(running);
  CalcDurat->setText(running ? "Stop" : "Update");
  // A click on Stop during one of the scan's calculations waits for no other input.
  MarkStopButton(CalcDurat, running);
}

// Puts a duration into the project, reports the change and recalculates. A false return makes the
// scan's current pass end.
bool TNodeReportForm::SetDuration(double duration) {
  MyProject->RatDurat = duration;
  MyProject->Changed(false, true, true);
  return MyProject->AutoCalculate();
}

// Works at most once for a scan: the ownership flag is cleared first, so a later call does nothing
// and cannot overwrite a duration set since then.
void TNodeReportForm::RestorePreviousDuration(bool recalculate) {
  if (!FScanOwnsProject) return;
  FScanOwnsProject = false;
  MyProject->RatDurat = FPreviousDuration;
  MyProject->Changed(false, true, true);
  // Comes after Changed, so that a modified flag raised there does not outlast the restoring.
  if (!FWasModified) MyProject->ClearModified();
  if (recalculate) MyProject->AutoCalculate();
}

// The fine pass and the critical duration go by this one series. For a pond it is the elevation,
// so the result is the duration with the highest water, which need not be the one with the highest
// inflow.
TChartSeries* TNodeReportForm::DecidingSeries() const {
  if (!Node) return DuratIn;
  if (Node->Type == ntSubcat) return DuratOut1;
  if (Node->Type == ntPond) return DuratElev;
  return DuratIn;
}

// Adds the node's peaks for one duration to the active series. The values stand in the order of
// DuratSeriesList, by which they are matched. No more than the first coarseCount points also go
// into the hydrographs, because a hydrograph has one fixed time step and the fine points would not
// fit it.
void TNodeReportForm::CollectDuration(double duration, double coarseStep, int coarseCount) {
  if (FDuratHydros.empty()) {
    for (const TDuratSeriesSpec& spec : DuratSeriesList) {
      auto hydro = std::make_unique<THydro>(FirstWord((this->*spec.Member)->Title));
      // The scan starts at one coarse step and not at 0, so point k stands for (k + 1) *
      // coarseStep: with 300 s, points 0, 1 and 2 are 300, 600 and 900 s.
      hydro->SetT0(coarseStep);
      hydro->SetDt(coarseStep);
      hydro->SetLength(coarseCount);
      FDuratHydros.push_back(std::move(hydro));
    }
  }
  const double values[] = {
      Node->PeakElevation() * ElevFactor,
      SmoothPeakValue(*Node->Inflow) * FlowFactor,
      SmoothPeakValue(*Node->OutflowTotal) * FlowFactor,
      SmoothPeakValue(Node->GetOutflow(0)) * FlowFactor,
      SmoothPeakValue(Node->GetOutflow(1)) * FlowFactor,
      SmoothPeakValue(Node->GetOutflow(2)) * FlowFactor,
      SmoothPeakValue(Node->GetOutflow(3)) * FlowFactor,
  };
  // The chart takes display values, the hydrographs the same values without the display factor,
  // since the table's columns bring their own units.
  const double factors[] = {ElevFactor, FlowFactor, FlowFactor, FlowFactor,
                            FlowFactor, FlowFactor, FlowFactor};
  for (std::size_t i = 0; i < std::size(DuratSeriesList); ++i) {
    TChartSeries& series = *(this->*DuratSeriesList[i].Member);
    if (!series.Active) continue;
    series.AddXY(duration * RatDuratFactor, values[i]);
    series.Tag = -1;
    // The count already includes the point just added: with a coarseCount of 4 the fourth point
    // goes to index 3 and a fifth is kept out.
    if (series.Count() <= coarseCount) {
      THydro& hydro = *FDuratHydros[i];
      hydro.SetValue(series.Count() - 1, values[i] / factors[i]);
      hydro.Invalidate();
    }
  }
}

// Hides a series that has no positive value and returns the duration of its peak, converted back
// from display units. The result is 0 for an empty series and for one whose values are all equal,
// a single point included, because no duration stands out there.
double TNodeReportForm::FinishSeries(TChartSeries& series, bool label) {
  series.Active = series.Active && series.Count() > 0 && series.MaxY() > 0;
  if (series.Count() == 0) return 0;
  const int index = PeakPointIndex(series);
  const bool allEqual = series.MinY() == series.MaxY();
  const double result = allEqual ? 0 : series.Point(index).X / RatDuratFactor;
  if (label) {
    series.Tag = result > 0 ? index : -1;
    if (series.Tag >= 0) series.SetLabel(index, Unit("RatDurat").FormatValue(result, true));
    series.OnGetMarkText = [this](TChartSeries& s, int i, std::string& text) {
      GetPeakMarkText(s, i, text);
    };
  }
  return result;
}

// Serves both clicks on the button, which Qt has toggled before this runs. Unchecked means Stop:
// the call returns at once, and the scan further down the stack finds the button unchecked at its
// next test. A start that cannot go ahead unchecks the button again.
void TNodeReportForm::CalcDuratClick() {
  if (!CalcDurat->isChecked() || !AutoCalcOn() || !Node) {
    if (!ScanRunning()) CalcDurat->setChecked(false);
    return;
  }
  // Each step runs the event loop: the window, its node or its project may go meanwhile. A
  // window that left its list has given the project its duration back itself.
  const QPointer<TNodeReportForm> self(this);
  const auto gone = [&] { return !self || Released(); };
  TProject* project = MyProject;
  project->ClearSizingOptions();
  SetRunning(true);
  // Both values must be saved before the first step overwrites them. Once the flag below is set,
  // closing the window puts them back.
  FPreviousDuration = project->RatDurat;
  FWasModified = project->Modified;
  FScanOwnsProject = true;
  ResetDurationChart();
  // The columns were built on raw pointers to the hydrographs, so they go before the hydrographs
  // are freed.
  if (DuratTable) DuratTable->Columns.clear();
  FDuratHydros.clear();

  try {
    const double fine = FineDurationStep(Unit("RatDurat").Resolution());
    const double coarse = CoarseStepsPerFine * fine;
    const double longest = std::min(project->IdfMaxDuration(), project->TimeSpanEnd);
    // Whole coarse steps that fit: a longest duration of 3700 s with steps of 300 s gives 12, the
    // last at 3600 s. With 0 neither pass runs.
    const int coarseCount = std::max(0, static_cast<int>(std::floor(longest / coarse)));

    // One step of either pass; false ends the pass. The window is tested twice, since it may go
    // during the calculation and again while the waiting events are handled.
    const auto step = [&](double d) {
      if (!SetDuration(d)) return false;
      if (gone()) return false;
      CollectDuration(d, coarse, coarseCount);
      PlatformServices().EventPump->ProcessMessages();
      return !gone();
    };
    // A failed step breaks out before the loop condition reads CalcDurat again, which may have
    // gone with the window.
    for (int i = 1; i <= coarseCount && CalcDurat->isChecked(); ++i)
      if (!step(i * coarse)) break;
    if (gone()) return;

    TChartSeries* deciding = DecidingSeries();
    if (deciding->Count() > 0 && CalcDurat->isChecked()) {
      const double peak = FinishSeries(*deciding, false);
      deciding->Active = true;  // still collecting
      // Scans the stretch between the coarse neighbours of the peak. With a peak at 1800 s and
      // steps of 300 and 60 s, d runs from 1560 to 2040 s; the half step in the limit (2070 s)
      // keeps rounding from losing the last one. A flat coarse result has peak 0, so d starts at
      // -240 and the pass is skipped.
      for (double d = peak - coarse + fine; d > 0 && d <= peak + coarse - fine + fine / 2 &&
                                            CalcDurat->isChecked();
           d += fine)
        if (!step(d)) break;
      if (gone()) return;
      // A scan stopped during the fine pass keeps a critical duration of 0, so the previous
      // duration is restored below.
      if (CalcDurat->isChecked()) FCriticalDuration = FinishSeries(*deciding, true);
    }

    // Without a result the deciding series may still be marked active from the fine pass;
    // finishing it here hides it if it holds nothing positive.
    for (const auto& series : DuratChart->Series)
      if (series.get() != deciding || FCriticalDuration <= 0) FinishSeries(*series, false);
    TChartAxis& left = DuratChart->LeftAxis;
    double lowest = 0, highest = 0;
    for (const auto& series : DuratChart->Series)
      if (series->Active && !series->OnRightAxis) highest = std::max(highest, series->MaxY());
    // An eighth of headroom above the highest flow: 16 gives an axis up to 18. The elevation axis
    // gets the same over its range, so 100 to 104 ends at 104.5, while a constant 100 ends at 101
    // because an axis without height could not be drawn on.
    highest += (highest - lowest) / 8;
    left.SetAutomatic(0, highest < EmptyAxisLimit ? 1 : highest);
    if (DuratElev->Active && DuratElev->Count() > 0) {
      const double low = DuratElev->MinY();
      const double high = DuratElev->MaxY();
      DuratChart->RightAxis.SetMinMax(low, high + (high - low) / 8 + (high > low ? 0 : 1));
    }
    DuratChart->RightAxis.LabelsVisible = true;
    FitAxisLabels(left, 0);

    if (ApplyDurat->isChecked() && FCriticalDuration > 0) {
      // Given up before the calculation, so that a window closed during it leaves the critical
      // duration in the project.
      FScanOwnsProject = false;
      SetDuration(FCriticalDuration);
    } else {
      RestorePreviousDuration(true);
    }
    if (gone()) return;
  } catch (...) {
    if (!gone()) {
      // Restored without recalculating, as a second failure here would keep SetRunning from
      // freeing the controls.
      RestorePreviousDuration(false);
      SetRunning(false);
    }
    throw;
  }
  FScanOwnsProject = false;
  RebuildDurationTable();
  SetRunning(false);
  DuratChart->update();
}

void TNodeReportForm::RebuildDurationTable() {
  if (!DuratTable) return;
  TTableData& table = *DuratTable;
  table.Columns.clear();
  table.JobName = "DuratTable";
  table.Caption = DuratChart->Title.front();
  table.RowUnits = &Unit("RatDurat");
  // Matched with the hydrographs by index, so the order must stay that of DuratSeriesList.
  const char* const units[] = {"Elev", "Flow1", "Flow1", "Flow1", "Flow1", "Flow1", "Flow1"};
  for (std::size_t i = 0; i < FDuratHydros.size(); ++i) {
    THydro* hydro = FDuratHydros[i].get();
    // The negated test leaves out a NaN peak as well as a zero one.
    if (hydro->Count() == 0 || !(SmoothPeakValue(*hydro) > 0)) continue;
    table.AddColumn(
        std::make_unique<TColData>(hydro, &Unit(units[i]), true, false, PeakHighlight));
  }
  table.Invalidate();
}

// Ticking the box after a scan applies its result at once. Nothing is calculated when there is no
// result or the project already has that duration.
void TNodeReportForm::ApplyDuratClick() {
  if (ScanRunning() || !ApplyDurat->isChecked() || FCriticalDuration <= 0 ||
      FCriticalDuration == MyProject->RatDurat)
    return;
  SetRunning(true);
  try {
    SetDuration(FCriticalDuration);
  } catch (...) {
    if (!Released()) SetRunning(false);
    throw;
  }
  // The window may have been released during the calculation, and its controls are then left
  // alone.
  if (Released()) return;
  RebuildDurationTable();
  SetRunning(false);
}

// The table page's button shows the chart and starts the scan there. It checks CalcDurat itself,
// because CalcDuratClick takes an unchecked button for a stop. While a scan runs it does no more
// than show the chart.
void TNodeReportForm::CalcDurat2Click() {
  ShowTable->setChecked(false);
  ShowTableClick();
  PageControl->setCurrentWidget(TabDuratChart);
  if (ScanRunning() || !CalcDurat->isEnabled()) return;
  CalcDurat->setChecked(true);
  CalcDuratClick();
}

void TNodeReportForm::CloseAndRelease() {
  if (!Released() && ScanRunning()) {
    // Ends the loops of a scan still on the stack, which also tests for the release after each
    // step.
    CalcDurat->setChecked(false);
    // The project outlives its windows: it gets back the duration the scan found it with.
    RestorePreviousDuration(false);
  }
  TBaseReportForm::CloseAndRelease();
  // Freed after the base class has closed, since the table's columns refer to these hydrographs.
  FDuratHydros.clear();
}
