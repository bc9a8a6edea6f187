// The report window's refresh cycle: out of date while the calculation runs, then rebuilt from
// the node's results (title, units, hydrograph chart and tables, the event table), and the scan
// that recalculates every rainfall event into the event table.
#include <QLabel>
#include <QPointer>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

#include "platform/Services.h"
#include "platform/qt/QtServices.h"
#include "project/Hydro.h"
#include "project/Node.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/ShellServices.h"
#include "project/Settings.h"
#include "project/Sutils.h"
#include "project/Table.h"
#include "project/Uunits.h"
#include "reports/BaseReport.h"
#include "reports/Chart.h"
#include "reports/ReportBox.h"
#include "runoff/RainEvent.h"
#include "platform/qt/Attendance.h"

namespace {

// The report units a window resolves at every update, so that a missing one is reported then.
const char* const ReportUnitNames[] = {
    "Flow1",     "RealTime",  "TimeInc",    "RatDurat",  "Elev",      "Head",      "AreaPercent",
    "PolWeight", "PolConcen", "FlowVel",    "FlowAtten", "TravTime",  "DischMult", "ReachMult",
    "UnityCoef", "Ke",        "AreaMult",   "Diam",      "SmallDiam", "Thick",     "n",
    "SlopeA",    "ReachLen",  "BoxDim",     "SideZ",     "FlowDepth", "EndArea",   "ChambArea",
    "Perim",     "RainDepth", "StormDurat", "ReachM",    "ReachX",    "ReachC"};

// A flow axis whose maximum stays below this after plotting counts as empty, so a node without
// flow gets an axis up to 1 instead of one with no height.
constexpr double EmptyAxisLimit = 1e-6;
// Keeps a curve that just reaches the node's FlowScale slightly below the top edge of the chart.
constexpr double FlowScaleMargin = 1.001;

// Peak rows of every result column are highlighted.
constexpr uint8_t PeakHighlight = 1;

// The column gets a bare pointer to a hydrograph that the node or this window owns, so it has to
// be dropped before that hydrograph goes. The copied inflow columns are built separately because
// they hand their hydrograph over.
TColData& AddColumn(TTableData& table, THydro* hydro, const TUnit& unit, bool visible) {
  return table.AddColumn(std::make_unique<TColData>(hydro, &unit, visible, false, PeakHighlight));
}

double SmoothPeakValue(const THydro& hydro) { return hydro.GetSmoothPeak().Value; }

}  // namespace

// ---- Out of date ----

void TBaseReportForm::ShowUpdating() {
  // A window that has left its list lives on until the event loop is back, so a refresh can still
  // reach it in between.
  if (FReleased) return;
  PrintPage->setEnabled(false);
  ExportPage->setEnabled(false);
  PopupEnabled = false;
  StatusMessage->setText(AutoCalcOn() ? "   Updating calculations... "
                                      : " Click here to restore AutoCalc ");
  StatusMessage->show();
  ClearTables();
  SummaryTableBox->update();
  ProfilePaintBox->update();
  // Paints at once, whereas update() only queues a paint that a busy calculation could hold up
  // until the message is no longer true.
  StatusMessage->repaint();
}

// Columns point into the node's hydrographs, which the calculation is about to change, so none may
// stay while the window is out of date. The tables themselves stay listed, and the event rows and
// their hydrographs are kept, so results gathered by a scan outlive this step.
void TBaseReportForm::ClearTables() {
  for (const auto& table : FTables) {
    table->RowUnits = nullptr;
    table->Columns.clear();
    table->Invalidate();
  }
}

// ---- Refreshing ----

void TBaseReportForm::ResolveUnits() {
  for (const char* name : ReportUnitNames) Unit(name);
  FlowFactor = Unit("Flow1").Factor();
  TimeFactor = Unit("RealTime").Factor();
  RatDuratFactor = Unit("RatDurat").Factor();
  ElevFactor = Unit("Elev").Factor();
  FlowVelFactor = Unit("FlowVel").Factor();
  NodeVolumeFactor = (Node ? Node->VolumeUnit() : MyProject->VolumeUnit()).Factor();
  NodeAreaFactor = (Node ? Node->AreaUnit() : MyProject->AreaUnit()).Factor();
  VolumeFactor = MyProject->VolumeUnit().Factor();
}

// The order counts. ResolveUnits comes first because the chart scales with FlowFactor, and the
// chart comes before the tables because UpdateHydrographTable reads the Active flags of its series
// to choose columns and their visibility.
void TBaseReportForm::UpdateReport() {
  if (FReleased) return;
  SummarySections = TReportSections(DefaultSections);
  setWindowTitle(ModelTextToQt(GetNodeLabelWithName() + " - " + MyProject->Name));
  ResolveUnits();
  SummaryTableBox->update();
  ProfilePaintBox->update();
  // AddChartNote adds to this list, so without the clearing each refresh would repeat the notes of
  // the one before.
  ChartNotes.clear();
  if (Node && Node->Inflow->Area().Total > 0)
    AddChartNote(
        "Inflow Area=" + MyProject->AreaUnit().FormatValue(Node->Inflow->Area().Total, true),
        false);
  UpdateHydrographChart();

  // Covers the tables of descendants too. Elevation is the starting row unit; the hydrograph table
  // changes it to time below, and the event table drops it when there are events to list.
  for (const auto& table : FTables) {
    table->Subject = GetNodeLongLabel();
    table->Columns.clear();
    table->RowUnits = &Unit("Elev");
    table->Invalidate();
  }
  UpdateHydrographTable();
  DischTable->JobName = "DischTable";
  DischTable->Caption = DischChart->Title.front();
  StoreTable->JobName = "StoreTable";
  StoreTable->Caption = StoreChart->Title.front();
  // Only the row range is set here, from the project's elevation span; the base adds no columns to
  // these two tables.
  for (TTableData* table : {DischTable, StoreTable}) {
    table->Start = MyProject->ElevSpanStart;
    table->End = MyProject->ElevSpanEnd;
    table->Increment = MyProject->ElevInc;
  }
  UpdateEventTable();

  ShowTableClick();
  // Takes back what ShowUpdating did, and only after the tables are filled. If a step above
  // throws, a window marked out of date stays that way, with printing and exporting off.
  StatusMessage->hide();
  PrintPage->setEnabled(true);
  ExportPage->setEnabled(true);
  PopupEnabled = true;
  ShrinkClick();
  Show2DClick();
  for (TChart* chart : Charts()) chart->update();
  if (Settings().OnTop && isVisible() && !isMinimized()) RaiseWindow(this);
}

void TBaseReportForm::UpdateHydrographChart() {
  const TUnit& flow = Unit("Flow1");
  HydroChart->LeftAxis.Title = "Flow  (" + flow.LongLabel() + ")";
  HydroChart->BottomAxis.Title = "Time  (" + Unit("RealTime").LongLabel() + ")";
  HydroChart->LeftAxis.SetAutomatic(0, 0);
  if (Node) {
    PlotHydrograph(In1, Node->Inflow.get(), flow, {});
    if (Node->HasMultipleOutflows()) {
      PlotHydrograph(Out, Node->OutflowTotal.get(), flow, {});
    } else {
      // An earlier refresh may have left a total curve here. Making it inactive also hides the
      // total outflow column, whose visibility follows Out->Active.
      Out->Clear();
      Out->Tag = -1;
      Out->Active = false;
    }
    TChartSeries* outflows[] = {Out0, Out1, Out2, Out3};
    for (int i = 0; i < OutflowCount; ++i)
      PlotHydrograph(outflows[i], &Node->GetOutflow(i), flow, {});
  }
  TChartAxis& left = HydroChart->LeftAxis;
  if (left.Maximum < EmptyAxisLimit) left.Maximum = 1;
  // FlowScale can raise the axis but not lower it. With a factor of 1 and a FlowScale of 20, a
  // maximum of 12 becomes 20.02, while a maximum of 35 stays 35.
  if (Node && Node->FlowScale > 0)
    left.Maximum = std::max(left.Maximum, FlowFactor * Node->FlowScale * FlowScaleMargin);
  FitAxisLabels(left, 0);

  const TUnit& elevation = Unit("Elev");
  HydroChart->RightAxis.Title = "Elevation (" + elevation.LongLabel() + ")";
  if (!Node) return;
  PlotHydrograph(Elev, Node->Elevation.get(), elevation, {});
  if (Elev->Count() > 0) {
    const double lowest = Elev->MinY();
    const double highest = Elev->MaxY();
    // A constant elevation would give an axis of no height, so it gets one unit of range: a level
    // of 100 is shown on an axis from 100 to 101.
    HydroChart->RightAxis.SetMinMax(lowest, highest > lowest ? highest : lowest + 1);
  }
  // The curve is plotted and its axis scaled first, then hidden, so it is ready when the user
  // switches it on. The elevation column of the table depends on HasStage, not on this flag.
  Elev->Active = false;
}

void TBaseReportForm::UpdateHydrographTable() {
  TTableData& table = *HydroTable;
  table.JobName = "HydroTable";
  table.Caption = HydroChart->Title.front();
  table.RowUnits = &Unit("RealTime");
  table.Start = MyProject->TableSpanStart;
  table.End = MyProject->TableSpanEnd;
  table.Increment = MyProject->TableInc;
  if (!Node) return;
  const TUnit& flow = Unit("Flow1");
  if (In1->Active) {
    // Each upstream outflow as a hidden column. The column holds a copy: the upstream node may
    // change or go while this window still shows it. Found from the project's index of targets
    // rather than by walking every node.
    for (const TFlowItem& inflow : Node->Project->Nodes.FindInflows(Node->Number)) {
      TNode* source = inflow.Node;
      const int outflowIndex = inflow.Outflow;
      const THydro& routed = source->GetOutflow(outflowIndex);
      if (routed.Count() == 0) continue;
      auto copy = std::make_unique<THydro>(routed);
      TColData& column = table.AddColumn(
          std::make_unique<TColData>(copy.release(), &flow, false, true, PeakHighlight));
      // The title carries only the source's number, so a node that feeds this one through two
      // outflows gives two columns with the same title.
      column.Title = source->Number + "-Inflow";
    }
    AddColumn(table, Node->Inflow.get(), flow, true);
  }
  // A storage that never rises above zero still gets its column, but hidden, so it can be switched
  // on from the menu.
  if (Node->HasStorage())
    AddColumn(table, Node->Storage.get(), Node->VolumeUnit(), SmoothPeakValue(*Node->Storage) > 0);
  if (Node->HasStage()) AddColumn(table, Node->Elevation.get(), Unit("Elev"), true);
  if (Node->OutflowTotal->Count() > 0)
    AddColumn(table, Node->OutflowTotal.get(), flow, Out->Active);
  const TChartSeries* outflows[] = {Out0, Out1, Out2, Out3};
  for (int i = 0; i < OutflowCount; ++i)
    if (outflows[i]->Active) AddColumn(table, &Node->GetOutflow(i), flow, true);
  AddColumn(table, &Node->GetCumulativeVolume(), MyProject->VolumeUnit(), false);
}

// ---- The event table ----

void TBaseReportForm::CreateEventHydrographs() {
  // EventRainfall stands for the whole set: once it exists, the hydrographs are reused, which lets
  // rows build up over several refreshes. The names come from the node, so the caller must have
  // ruled out a window without one.
  if (EventRainfall) return;
  const auto add = [this](const std::string& name) {
    return &AddEventColumn(std::make_unique<THydro>(name));
  };
  EventRainfall = add("Rainfall");
  EventInflow = add(FirstWord(Node->Inflow->Name));
  EventTotal = add(FirstWord(Node->OutflowTotal->Name));
  for (int i = 0; i < OutflowCount; ++i)
    EventOutflows[i] = add(FirstWord(Node->GetOutflow(i).Name));
  EventVolume = add("Volume");
  EventDepth = add("Depth");
  EventElevation = add(FirstWord(Node->Elevation->Name));
  EventStorage = add(FirstWord(Node->Storage->Name));
}

void TBaseReportForm::UpdateEventTable() {
  const int events = MyProject->EventCount();
  PageControl->setTabEnabled(PageControl->indexOf(TabEventTable), events > 0);
  if (events == 0 || !Node) return;
  CreateEventHydrographs();
  TTableData& table = *EventTable;
  table.JobName = "EventTable";
  table.Caption = "Events";
  table.RowUnits = nullptr;
  table.Columns.clear();
  const bool subcat = Node->Type == ntSubcat;
  const TUnit& flow = Unit("Flow1");
  AddColumn(table, EventRainfall, Unit("RainDepth"), subcat);
  AddColumn(table, EventInflow, flow, Node->Inflow->Count() > 0);
  AddColumn(table, EventTotal, flow, Node->HasMultipleOutflows());
  for (int i = 0; i < OutflowCount; ++i)
    AddColumn(table, EventOutflows[i], flow, Node->HasOutflow(i));
  AddColumn(table, EventVolume, MyProject->VolumeUnit(), subcat);
  AddColumn(table, EventDepth, Unit("RainDepth"), subcat);
  AddColumn(table, EventElevation, Unit("Elev"), Node->HasStage());
  AddColumn(table, EventStorage, Node->VolumeUnit(), Node->HasStorage());
  // Outside a scan the rows of other events may rest on older input, so only the current event is
  // kept. During a scan they must stay: after three events the table has three rows, and the next
  // ordinary refresh cuts it back to one.
  if (!MyProject->CalcEvents) ClearEventResults();
  StoreEventRow();
}

void TBaseReportForm::StoreEventRow() {
  const std::string name = MyProject->CurrentEventName();
  // Rows are found by event name, so an unnamed event has nowhere to go and leaves the table as it
  // is.
  if (name.empty()) return;
  TTableData& table = *EventTable;
  // The position in RowTexts is also the ordinate index in every event hydrograph. With rows "A"
  // and "B", recalculating "B" overwrites row 1, while a new "C" is appended as row 2.
  auto found = std::find(table.RowTexts.begin(), table.RowTexts.end(), name);
  if (found == table.RowTexts.end()) found = table.RowTexts.insert(table.RowTexts.end(), name);
  const int row = static_cast<int>(found - table.RowTexts.begin());
  // Volume and depth are taken from outflow 1 alone, not from the total of the outflows.
  const THydro& primary = Node->GetOutflow(1);
  EventRainfall->SetValue(row, MyProject->RainfallDepth());
  EventInflow->SetValue(row, SmoothPeakValue(*Node->Inflow));
  EventTotal->SetValue(row, SmoothPeakValue(*Node->OutflowTotal));
  for (int i = 0; i < OutflowCount; ++i)
    EventOutflows[i]->SetValue(row, SmoothPeakValue(Node->GetOutflow(i)));
  EventVolume->SetValue(row, primary.GetVolume().Value);
  EventDepth->SetValue(row, primary.GetDepth());
  EventElevation->SetValue(row, Node->PrintedPeakElevation().Value);
  EventStorage->SetValue(row, Node->PeakStorage());
  for (const auto& hydro : FEventHydros) hydro->Invalidate();
}

void TBaseReportForm::ClearEventResults() {
  // Names and ordinates share their row numbers, so both are emptied together. The list also holds
  // the hydrographs that descendants added through AddEventColumn.
  for (const auto& hydro : FEventHydros) hydro->SetLength(0);
  EventTable->RowTexts.clear();
  EventTable->Invalidate();
}

void TBaseReportForm::SetCalcEvents(bool on) {
  // The window whose button was clicked is already in the new state and stops here, so its rows
  // are not cleared a second time. Switching off keeps the rows.
  if (on == CalcEvents->isChecked()) return;
  if (on) ClearEventResults();
  CalcEvents->setChecked(on);
}

namespace {

// What the user had before an all-events scan, which makes every event current in turn: the
// user's event comes back afterwards, and the project counts as changed only when what it
// saves differs from before (the scan itself changes nothing the user asked for).
class TScanStart {
public:
  // The file contents are recorded only for an unmodified project; one already modified stays so,
  // and no comparison is needed.
  explicit TScanStart(TProject& project)
      : FProject(project),
        FName(project.CurrentEventName()),
        FIdfEvent(project.IDFevent),
        FRainEvent(&project),
        FSavedText(project.Modified ? std::string() : ProjectFileBytes(project)),
        FWasModified(project.Modified) {
    FRainEvent.Assign(&project.CurrentEvent());
  }

  void RestoreEvent() {
    // The event is looked up again because the scan runs the event loop, in which it may have been
    // removed or renamed. In that case the saved settings below are used instead.
    if (!FName.empty() && FProject.EventIndex(FName) >= 0) {
      FProject.SelectEvent(FName, true);
      return;
    }
    // An unnamed event has no entry to select: its settings come back as they were.
    FProject.IDFevent = FIdfEvent;
    FProject.CurrentEvent().Assign(&FRainEvent);
    ShellServices().MainWindow->RefreshEventSelector(&FProject, false);
    FProject.Changed(false, true, true);
    FProject.AutoCalculate();
  }

  // Call this last, after the event is back and the scan has ended, since it compares the complete
  // file contents. An edit made during the scan makes them differ, and the project stays modified.
  void RestoreModified() {
    if (!FWasModified && ProjectFileBytes(FProject) == FSavedText) FProject.ClearModified();
  }

private:
  TProject& FProject;
  std::string FName;
  std::string FIdfEvent;
  TRainEvent FRainEvent;
  std::string FSavedText;
  bool FWasModified;
};

}  // namespace

void TBaseReportForm::CalcEventsClick() {
  // The click has already toggled the button when this runs. A click on Stop therefore arrives
  // unchecked and returns here, and the loop of the running scan then sees the unchecked button. A
  // scan started from another window is not joined.
  if (!CalcEvents->isChecked() || MyProject->CalcEvents || !AutoCalcOn()) return;
  // Each step runs the event loop: the window, its node or its project may go meanwhile. A
  // window that left its list has ended the scan itself; one already freed is not touched.
  const QPointer<TBaseReportForm> self(this);
  const auto gone = [&] { return !self || FReleased; };
  TProject* project = MyProject;
  TScanStart start(*project);
  FScanning = true;
  CalcEvents->setText("Stop");
  // A click on Stop during one of the scan's calculations waits for no other input.
  MarkStopButton(CalcEvents);
  ClearEventResults();
  // Uses the window's own members, so the exits taken when gone() is true must leave without
  // calling it.
  const auto finish = [&] {
    FScanning = false;
    project->SetCalcEvents(false);
    CalcEvents->setText("Update");
    MarkStopButton(CalcEvents, false);
  };
  try {
    project->SetCalcEvents(true);
    // The count is read again on each pass because the event list can change while messages are
    // processed. Stop takes effect between two events, not within one.
    for (int i = 0; i < project->EventCount() && CalcEvents->isChecked(); ++i) {
      // No row is written in this loop; it comes from StoreEventRow when the recalculation
      // refreshes the window.
      project->SelectEvent(project->EventName(i), true);
      // Must come before EventTable is touched. gone() tests the guarded pointer first, as
      // FReleased is itself a member of a window that may no longer exist.
      if (gone()) return;
      EventTable->Invalidate();
      // Lets the new row be painted and a click on Stop or on the close button arrive before the
      // next event starts, hence the second test after it.
      PlatformServices().EventPump->ProcessMessages();
      if (gone()) return;
    }
    // While the scan still runs, so the windows keep the rows it stored.
    start.RestoreEvent();
  } catch (...) {
    if (!gone()) finish();
    throw;
  }
  finish();
  start.RestoreModified();
}
