// The print-report job: one print job assembling the diagram, the project's notes and listings,
// each node's report pages for each chosen event, the multi-event tables and the contents.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <memory>

#include "platform/Exception.h"
#include "platform/Services.h"
#include "platform/qt/QtServices.h"
#include "project/EventKeeper.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/ShowFailure.h"
#include "project/ShellServices.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "reports/BaseReport.h"
#include "reports/Chart.h"
#include "reports/DiagramPrint.h"
#include "reports/PondReport.h"
#include "reports/Print.h"
#include "reports/PrintReport.h"
#include "reports/PrintStatus.h"
#include "reports/Printer.h"
#include "reports/ProjectReportPrinting.h"
#include "reports/TablePaint.h"
#include "forms/Input1.h"
#include "forms/Input2.h"

namespace {

// In the order of the Node Type list, whose entry 0 stands for all types: entry 1 is the first
// type here.
constexpr TNodeType PrintableTypes[] = {ntSubcat, ntReach, ntPond, ntLink};

// Report windows the job opened without showing them: closed and released when it is done with
// them, however it ends.
class THiddenWindows {
public:
  ~THiddenWindows() { CloseAll(); }
  // Takes over the closing of the window. It must not be null, since CloseAll uses each entry
  // unchecked; the callers test for that first.
  void Add(TReportWindow* window) { FWindows.push_back(window); }
  const std::vector<TReportWindow*>& Windows() const { return FWindows; }
  void CloseAll() {
    std::vector<TReportWindow*> windows;
    // The list is emptied before any window closes, so a second call, such as the destructor's
    // after an explicit CloseAll, finds nothing left and no window is released twice.
    windows.swap(FWindows);
    for (TReportWindow* window : windows) window->CloseAndRelease();
  }

private:
  std::vector<TReportWindow*> FWindows;
};

// The all-events calculation, on for the life of the object.
class TCalcEventsScope {
public:
  // Ending the calculation in the destructor covers a break out of the event loop and an exception
  // alike. The project must outlive the object, which holds only a reference.
  explicit TCalcEventsScope(TProject& project) : FProject(project) { project.SetCalcEvents(true); }
  ~TCalcEventsScope() { FProject.SetCalcEvents(false); }
  // A copy would switch the calculation off when it went away, while the first object still needed
  // it on.
  TCalcEventsScope(const TCalcEventsScope&) = delete;
  TCalcEventsScope& operator=(const TCalcEventsScope&) = delete;

private:
  TProject& FProject;
};

}  // namespace

// ---- Helpers ----

TNodeType TPrintReportForm::TypeFilter() const {
  // Entry 3 gives PrintableTypes[2], ntPond. Entry 0, no choice (-1) and anything above 4 give
  // ntAny, which lets every type through.
  const int index = WhichType->GetIndex();
  return index >= 1 && index <= 4 ? PrintableTypes[index - 1] : ntAny;
}

// The type filter applies even with All Nodes chosen; only the node's Selected mark is ignored
// then. The check before the job and both node loops use this one test, so they agree on which
// nodes print.
bool TPrintReportForm::Qualifies(const TNode& node) const {
  if (!node.IsCalcNode()) return false;
  if (!AllNodes->isChecked() && !node.Selected) return false;
  const TNodeType filter = TypeFilter();
  return filter == ntAny || node.Type == filter;
}

// The names come in list order, converted to the model's text, which the project's event lookups
// take. The Selected Events button is not looked at here; callers to whom it matters test it
// themselves.
std::vector<std::string> TPrintReportForm::CheckedEvents() const {
  std::vector<std::string> events;
  for (int i = 0; i < EventSelect->count(); ++i)
    if (EventSelect->item(i)->checkState() == Qt::Checked)
      events.push_back(QtTextToModel(EventSelect->item(i)->text()));
  return events;
}

// Does nothing when no job's status window exists. A page number of 0 or less means unnumbered
// pages and shows just "Page".
void TPrintReportForm::ShowStatus(const std::string& text) {
  if (!StatusForm) return;
  if (!StatusForm->isVisible()) StatusForm->show();
  StatusForm->lblEvent->setText(ModelTextToQt(FProject->CurrentEventName()));
  StatusForm->lblNode->setText(ModelTextToQt(text));
  const int page = PrintState().PageNumber;
  StatusForm->lblPage->setText(page > 0 ? QString("Page %1").arg(page) : QString("Page"));
  // Paints at once: the job keeps the program's only event loop busy, so an ordinary update would
  // wait until events are next processed.
  StatusForm->repaint();
}

// A press of Cancel comes through only when events are processed, as happens after each node. The
// parts of the job therefore ask this again before each further step.
bool TPrintReportForm::Continuing() const {
  return Printer().Printing() && StatusForm && !StatusForm->Cancelled;
}

void TPrintReportForm::ProcessMessages() { PlatformServices().EventPump->ProcessMessages(); }

// The pointer is cleared because ShowStatus and Continuing test it. The Print button, disabled for
// the length of the job, comes back here.
void TPrintReportForm::CloseStatus() {
  delete StatusForm;
  StatusForm = nullptr;
  btnOK->setEnabled(true);
}

// Diagram, notes and listings each call this, and the first of them to print adds the heading.
// RunJob clears the flag for every new job.
void TPrintReportForm::AddProjectHeading() {
  if (FProjectHeading) return;
  FProjectHeading = true;
  AddTOCEntry("Project Reports", true);
}

// ---- The job ----

void TPrintReportForm::btnOKClick() {
  TProject& project = *FProject;
  // Checked before anything is opened, so a choice without nodes leaves the printer and the
  // settings untouched.
  if (std::none_of(project.Nodes.begin(), project.Nodes.end(),
                   [this](const TNode* node) { return Qualifies(*node); })) {
    ShowMessageDlg("No nodes selected for printing.\r\rPlease check the \"Include\" settings.",
                   mtInformation, mbOK);
    return;
  }
  int firstPage = 0;
  // NaN marks text that is no number; the field is then cleared and the page stays 0, which prints
  // no numbers. The limit of 1e9 keeps the rounded value inside an int: "12.6" starts at page 13,
  // while "2e9" is refused.
  const double typed = StrToFloatDef(FirstPage->GetText(), std::nan(""));
  if (std::isfinite(typed) && std::abs(typed) < 1e9)
    firstPage = int(std::lround(typed));
  else
    FirstPage->SetText({});
  Settings().PrintColors = Color->isChecked();
  // The job processes events while it runs, so a second press of Print would otherwise start
  // another job inside this one.
  btnOK->setEnabled(false);
  StatusForm = new TPrintStatusForm(this);

  Printer().SetDocumentFolder(project.Path);
  Printer().SetDocumentName(project.Name);
  // The job begins only after the printer dialog was accepted. On either refusal there is no open
  // job to abort, only the status window to close.
  if (!Printer().SetupDialog() || !BeginPrintJob(&project, "Report")) {
    CloseStatus();
    return;
  }
  // Stays true when RunJob raises, so after the failure is shown the dialog remains open. Only a
  // calculation that reports failure closes it, with mrAbort.
  bool calculated = true;
  RunShowingFailure([&] {
    try {
      calculated = RunJob(firstPage);
    } catch (...) {
      // The print job ends before the exception travels on to be shown. AbortPrintJob raises
      // nothing, so the first failure is the one reported.
      AbortPrintJob();
      throw;
    }
  });
  CloseStatus();
  if (!calculated) done(mrAbort);
}

bool TPrintReportForm::RunJob(int firstPage) {
  TProject& project = *FProject;
  // Printing goes through other events; the project's own comes back afterwards, unchanged.
  TCurrentEventKeeper keeper(project);
  // BeginPrintJob starts the numbering at 1, so the typed number has to be set after it, and
  // before the first output prints a page header showing it.
  PrintState().PageNumber = firstPage;
  PrintState().ExtraHeading = QtTextToModel(ExtraHead1->text());
  FProjectHeading = false;
  ShowStatus("Starting print job...");
  // The order is the job's own: the project's node list stays as the user arranged it.
  FSortedNodes.assign(project.Nodes.begin(), project.Nodes.end());
  const auto compare = SortByType->isChecked() ? CompareNodeTypeAndNumber : CompareNodeNumbers;
  // Nodes that compare equal keep the project's order, because the sort is stable.
  std::stable_sort(FSortedNodes.begin(), FSortedNodes.end(),
                   [compare](const TNode* a, const TNode* b) { return compare(a, b) < 0; });

  PrintProjectItems();

  bool calculated = true;
  if (CurrentRainfall->isChecked()) {
    AddTOCEntry("Current Event", true);
    calculated = project.CalculateAll();
    if (calculated) PrintNodeReports();
  } else {
    for (const std::string& name : CheckedEvents()) {
      if (!Continuing()) break;
      // An event in the list that the project does not have is passed over, and the job goes on
      // with the next.
      if (project.EventIndex(name) < 0) continue;
      project.SelectEvent(name);
      CurrentRainfall->setEnabled(false);
      ShowStatus("Calculating...");
      AddTOCEntry(name + " Event", true);
      calculated = project.CalculateAll();
      // Stops the events but not the job: the pages printed so far are still ended normally below,
      // and the false result then closes the dialog.
      if (!calculated) break;
      PrintNodeReports();
    }
  }
  if (DoMultiEvent->isEnabled() && DoMultiEvent->isChecked() && project.EventCount() > 0 &&
      Continuing())
    PrintMultiEventTables();
  // Printed last, since the page of each chapter is known only once everything before it has been
  // laid out.
  if (DoTOC->isChecked() && !PrintState().TOC.empty() && Continuing()) PrintTOC();

  if (StatusForm->Cancelled) {
    ShowStatus("Canceling print job...");
    AbortPrintJob();
  } else {
    ShowStatus("Ending print job...");
    EndPrintJob();
    // Read after EndPrintJob, so it is the number the finished job leaves behind. A cancelled job
    // does not change the saved number.
    Settings().NextPageNumber = PrintState().PageNumber;
    ResetFirstPage();
  }
  keeper.Restore();
  return calculated;
}

void TPrintReportForm::PrintProjectItems() {
  if (DoDiagram->isChecked()) {
    ShowStatus("Routing Diagram");
    AddProjectHeading();
    AddTOCEntry("Routing Diagram", false);
    PrintDiagramPage(*FProject, AllNodes->isChecked());
    // The mark makes the page count as used however the diagram was drawn, so that the next output
    // starts a new page and does not land on top of it.
    MarkPageUsed();
    FinishPage(true);
  }
  if ((DoProjNotes->isChecked() || DoProjPrivate->isChecked()) && Continuing())
    PrintProjectNotes();
  // The node listing is not among these: it depends on the event and is printed by
  // PrintNodeReports. Checking only Totals prints nothing here, as it merely adds to other
  // listings.
  const bool listings =
      (DoEventList->isEnabled() && DoEventList->isChecked()) || DoAreaListing->isChecked() ||
      DoSoilListing->isChecked() || DoGroundListing->isChecked() || DoLandListing->isChecked() ||
      DoPipeListing->isChecked() || DoNotesListing->isChecked();
  if (listings && Continuing()) PrintProjectListings();
}

void TPrintReportForm::PrintProjectNotes() {
  ShowStatus("Project Notes");
  AddProjectHeading();
  AddTOCEntry("Project Notes", false);
  // The notes belong to no event, so their page header must not carry a rainfall text.
  PrintState().RainfallHeading.clear();
  TFontStyles bold;
  bold.set(fsBold);
  PrintText("Project Notes", paCentre, bold, 3, true);
  PrintText("", paLeft, {}, 0, true);
  for (const std::string& line : FProject->Notes) {
    if (!Continuing()) break;
    // A line beginning with ">" is private: ">check inlet" prints only with Private Notes checked.
    // An empty line counts as an ordinary note and keeps its place as a blank line.
    const bool isPrivate = !line.empty() && line[0] == '>';
    if (isPrivate ? DoProjPrivate->isChecked() : DoProjNotes->isChecked())
      PrintWrapped(line, {}, 1);
  }
  FinishPage(true);
}

namespace {

// The project overview report's window, unshown, asked to print. The program's report-window
// factory makes one for every project.
void WithProjectReport(TProject& project, const std::function<void(TProjectReportPrinting&)>& print) {
  THiddenWindows windows;
  TReportWindow* window = ShellServices().MainWindow->CreateReport(&project, nullptr);
  // Handed over before the cast is tested, so that a window of the wrong kind is closed as well
  // when the exception below leaves the function. A null window fails the cast and raises the same
  // exception.
  if (window) windows.Add(window);
  auto* printing = dynamic_cast<TProjectReportPrinting*>(window);
  if (!printing) throw InternalError("No project report window prints the listings");
  print(*printing);
  windows.CloseAll();
  PlatformServices().EventPump->ProcessMessages();
}

}  // namespace

void TPrintReportForm::PrintProjectListings() {
  ShowStatus("Project Reports");
  AddProjectHeading();
  TProjectListingRequest request;
  // With Current Rainfall chosen the list stays empty, even if events are still checked in it.
  if (SelectedEvents->isChecked()) request.Events = CheckedEvents();
  request.AllNodes = AllNodes->isChecked();
  request.NodeTotals = DoNodeTotals->isChecked();
  request.EventList = DoEventList->isEnabled() && DoEventList->isChecked();
  request.Areas = DoAreaListing->isChecked();
  request.Soils = DoSoilListing->isChecked();
  request.GroundCovers = DoGroundListing->isChecked();
  request.LandUses = DoLandListing->isChecked();
  request.Pipes = DoPipeListing->isChecked();
  request.Notes = DoNotesListing->isChecked();
  WithProjectReport(*FProject, [&](TProjectReportPrinting& report) { report.PrintListings(request); });
}

void TPrintReportForm::PrintNodeReports() {
  TProject& project = *FProject;
  // Set before any output for this event, since each page header shows it. RunJob calls this
  // function once per event, after that event has been calculated.
  PrintState().RainfallHeading = project.RainfallNote(false);
  if (DoNodeListing->isChecked() && Continuing()) {
    ShowStatus("Node Listing");
    TProjectListingRequest request;
    request.AllNodes = AllNodes->isChecked();
    request.NodeTotals = DoNodeTotals->isChecked();
    request.TypeFilter = TypeFilter();
    WithProjectReport(project, [&](TProjectReportPrinting& report) {
      AddTOCEntry("Node Listing", false);
      report.PrintNodeListing(request);
    });
    FinishPage(true);
  }
  for (TNode* node : FSortedNodes) {
    if (!Continuing()) break;
    if (!Qualifies(*node)) continue;
    // Made anew for each node, so that only one node's report is open at a time and it closes even
    // when printing raises.
    THiddenWindows windows;
    TReportWindow* window = node->OpenReport(false);
    // A report that does not open ends the node loop, not just this node; the page is still
    // finished below.
    if (!window) break;
    windows.Add(window);
    auto* report = dynamic_cast<TBaseReportForm*>(window);
    ShowStatus(node->GetLabel());
    AddTOCEntry(node->GetLabelWithName(), false);
    // Keeps the page in step with the contents entry just added: with page 4 already used, the
    // entry names page 5 and the node starts there.
    if (!CombineNodes->isChecked()) FinishPage(true);
    if (report) {
      if (DoSummary->isChecked()) {
        // Section 0 is the notes, 1 the private notes and 2 the messages. They must be set before
        // PrintSummary, which prints the sections chosen.
        SetReportSection(report->SummarySections, 0, DoNotes->isChecked());
        SetReportSection(report->SummarySections, 1, DoPrivate->isChecked());
        SetReportSection(report->SummarySections, 2, DoMessages->isChecked());
        report->PrintSummary(false);
      }
      if (DoProfiles->isChecked()) report->PrintProfile(false);
      if (DoWizards->isChecked())
        if (auto* pond = dynamic_cast<TPondReportForm*>(report)) pond->PrintWizardPages();
      // A report without one of these charts has a null pointer there and is passed over, whatever
      // is checked. The tables below work the same way.
      const std::pair<QCheckBox*, TChart*> charts[] = {{DoHydroChart, report->HydroChart},
                                                       {DoDischChart, report->DischChart},
                                                       {DoStoreChart, report->StoreChart}};
      for (const auto& [box, chart] : charts)
        if (box->isChecked() && chart) report->PrintChart(*chart, false, Print3d->isChecked(), false);
      const std::pair<QCheckBox*, TTableData*> tables[] = {{DoHydroTable, report->HydroTable},
                                                           {DoDischTable, report->DischTable},
                                                           {DoStoreTable, report->StoreTable}};
      for (const auto& [box, table] : tables)
        if (box->isChecked() && table) PrintTable(*table, false, Shrink->isChecked(), false, false);
    }
    windows.CloseAll();
    ProcessMessages();
  }
  // Ends the last node's page even when nodes share pages, so the next event never starts in the
  // middle of one.
  FinishPage(true);
}

void TPrintReportForm::PrintMultiEventTables() {
  TProject& project = *FProject;
  // Works in three passes: open every node's report, run the checked events while all of them are
  // open to collect a row each, then print the collected tables.
  ShowStatus("Calculating...");
  THiddenWindows windows;
  // Only borrows the reports; the window list above owns them and must live until the last table
  // is printed.
  std::vector<std::pair<TNode*, TBaseReportForm*>> reports;
  for (TNode* node : FSortedNodes) {
    if (!Qualifies(*node)) continue;
    TReportWindow* window = Continuing() ? node->OpenReport(false) : nullptr;
    if (!window) return;  // the windows opened so far close with the list
    windows.Add(window);
    auto* report = dynamic_cast<TBaseReportForm*>(window);
    if (!report) continue;
    // Drops rows from earlier calculations, so the table holds just the events run below.
    report->ClearEventResults();
    reports.emplace_back(node, report);
  }
  {
    TCalcEventsScope allEvents(project);
    for (const std::string& name : CheckedEvents()) {
      if (!Continuing()) break;
      if (!project.SelectEvent(name, true)) break;
      // Without automatic calculation the open windows take the event's row here.
      if (!AutoCalcOn() && !project.CalculateAll()) break;
      if (!AutoCalcOn())
        for (const auto& [node, report] : reports) report->UpdateReport();
    }
  }
  AddTOCEntry("Multi-Event Tables", true);
  // Replaces the last event's rainfall text in the page header, since these tables cover several
  // events.
  PrintState().RainfallHeading = "Multi-Event Tables";
  for (const auto& [node, report] : reports) {
    if (!Continuing()) break;
    ShowStatus(node->GetLabel());
    AddTOCEntry(node->GetLabelWithName(), false);
    if (report->EventTable) PrintTable(*report->EventTable, false, false, true, false);
  }
}
