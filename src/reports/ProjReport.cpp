// The project report window: its tabs and node-choice controls, the refresh cycle, the page
// commands of its listings, and the node listing page.
#include "reports/ProjReport.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

#include "platform/Services.h"
#include "platform/WorkStop.h"
#include "project/CalcWatch.h"
#include "project/Gutils.h"
#include "project/Hydro.h"
#include "project/Mesg.h"
#include "project/Node.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/Table.h"
#include "project/Uunits.h"
#include "reports/ListingTable.h"
#include "reports/ReportBox.h"
#include "reports/SummaryColumns.h"
#include "reports/TablePaint.h"
#include "reports/TablePaintBox.h"
#include "runoff/Subcat.h"
#include "forms/AppException.h"

namespace {

constexpr int NodeListingHelp = 5555;
constexpr int ListingWidthChars = 92;
constexpr int LinesPerNode = 3;
constexpr int HeadingLines = 4;
constexpr int TotalLines = 3;
// The listings whose building the progress bar follows: areas, soils and ground covers, each a
// walk over the chosen subcatchments.
constexpr int ListingStages = 3;
// Listings print landscape and without the rainfall heading; the notes print portrait.
constexpr uint8_t ListingFlags = TTableData::FlagLandscape | TTableData::FlagNoRainHeading;
constexpr uint8_t NotesFlags = TTableData::FlagNoRainHeading;

template <class Form, class Method>
auto Handler(Form* form, Method handler) {
  return [form, handler] { RunHandler([form, handler] { (form->*handler)(); }); };
}

}  // namespace

TProjReportForm::TProjReportForm(TProject* project, TNode* node) : TBaseReportForm(project, node) {
  setObjectName("ProjReportForm");
  // The inherited node pages have nothing to show for a whole project.
  for (QWidget* tab : {TabHydroChart, TabHydroTable, TabDischChart, TabDischTable, TabStoreChart,
                       TabStoreTable, TabEventTable}) {
    PageControl->setTabEnabled(PageControl->indexOf(tab), false);
    PageControl->setTabVisible(PageControl->indexOf(tab), false);
  }
  // The summary page becomes the node listing, second after the rainfall events.
  PageControl->removeTab(PageControl->indexOf(TabSummary));
  TabRainfallTable = AddListingTab("Rainfall Events", TagNeither, 5552, RainfallTable, ListingFlags);
  AddTab(TabSummary, "&Node Listing", TagNeither, NodeListingHelp);
  SummaryTableBox->OnClick = [](int, int) {};  // no help per item on this page
  TabAreaTable = AddListingTab("&Area Listing", TagNeither, 5560, AreaTable, ListingFlags);
  TabSoilTable = AddListingTab("&Soil Listing", TagNeither, 5565, SoilTable, ListingFlags);
  TabCoverTable = AddListingTab("&Ground Covers", TagNeither, 5567, GroundTable, ListingFlags);
  TabLandTable = AddListingTab("&Land-Use", TagNeither, 5570, LandTable, ListingFlags);
  TabPolTable = AddListingTab("Pollutants", TagNeither, 5575, PolTable, ListingFlags);
  TabSubLoadTable = AddListingTab("Subcat Loading", TagNeither, 5585, SubLoadTable, ListingFlags);
  TabProjLoadTable = AddListingTab("Project Loading", TagNeither, 5580, ProjLoadTable, ListingFlags);
  TabPipeTable = AddListingTab("Pipe Listing", TagOutside, 5590, PipeTable, ListingFlags);
  TabNotesTable = AddListingTab("Notes", TagOutside, 5595, NotesTable, NotesFlags);

  btnAllNodes = new QRadioButton("&All Nodes", RightPanel);
  btnAllNodes->setObjectName("btnAllNodes");
  btnAllNodes->setChecked(true);
  btnSelectedNodes = new QRadioButton("Selected &Nodes", RightPanel);
  btnSelectedNodes->setObjectName("btnSelectedNodes");
  btnShowTotals = new QCheckBox("Show Totals", RightPanel);
  btnShowTotals->setObjectName("btnShowTotals");
  btnShowTotals->setChecked(true);
  auto* row = static_cast<QHBoxLayout*>(RightPanel->layout());
  int place = 0;
  for (QAbstractButton* button :
       std::initializer_list<QAbstractButton*>{btnAllNodes, btnSelectedNodes, btnShowTotals}) {
    row->insertWidget(place++, button);
    connect(button, &QAbstractButton::clicked, this, Handler(this, &TProjReportForm::ConfigClick));
  }
}

TProjReportForm::~TProjReportForm() = default;

QWidget* TProjReportForm::AddListingTab(const QString& caption, int tag, int help,
                                        TTableData*& table, uint8_t flags) {
  QWidget* tab = AddTab(new QWidget, caption, tag, help);
  auto* box = new TTablePaintBox;
  AddScrollBox(tab, box, true);
  FListingTabs.push_back(tab);
  // The table itself comes with FormCreate, once the window's table list exists.
  box->setProperty("listingFlags", flags);
  table = nullptr;
  return tab;
}

void TProjReportForm::FormCreate() {
  TBaseReportForm::FormCreate();
  TTableData** tables[] = {&RainfallTable, &AreaTable,    &SoilTable,     &GroundTable,
                           &LandTable,     &PolTable,     &SubLoadTable,  &ProjLoadTable,
                           &PipeTable,     &NotesTable};
  for (std::size_t i = 0; i < FListingTabs.size(); ++i) {
    auto* box = FListingTabs[i]->findChild<TTablePaintBox*>();
    const auto flags = static_cast<uint8_t>(box->property("listingFlags").toInt());
    *tables[i] = &AddTable(std::make_unique<TTableData>(box, std::string(), MyProject, flags));
  }
  NodeTypeFilter = ntAny;
}

// ---- Tabs ----

bool TProjReportForm::TabEnabled(QWidget* tab) const {
  return PageControl->isTabEnabled(PageControl->indexOf(tab));
}

void TProjReportForm::EnableTab(QWidget* tab, bool enabled) {
  const int index = PageControl->indexOf(tab);
  PageControl->setTabEnabled(index, enabled);
  PageControl->setTabVisible(index, enabled);
}

// ---- Refreshing ----

void TProjReportForm::UpdateReport() {
  if (Released()) return;
  TBaseReportForm::UpdateReport();
  for (const char* unit : {"PageNum", "CN", "RatC", "AreaPercent"}) Unit(unit);
  EnableTab(TabEventTable, false);
  EnableTab(TabRainfallTable, MyProject->RainEventCount() > 0);
  EnableTab(TabLandTable, MyProject->LandUse);
  EnableTab(TabPolTable, MyProject->Loading);
  EnableTab(TabSubLoadTable, MyProject->Loading);
  EnableTab(TabProjLoadTable, MyProject->Loading &&
                                  (MyProject->LoadingMode == TPollutantMode::Project ||
                                   MyProject->LoadingMode == TPollutantMode::LandUse));
  EnableTab(TabProfile, false);
  setWindowTitle("Project Reports" + windowTitle());
  Rebuild();
}

void TProjReportForm::Rebuild() {
  TBusyCursorScope busy;
  // The listings of thousands of subcatchments take a moment: the message window's bar shows
  // how far they are, its turns painting it alone (as a calculation's do), and ends full.
  TMesgBatch batch;
  TStoppableWork turns;
  FListingStage = 0;
  SetCalcProgress(0);
  FNodes.clear();
  for (TNode* node : MyProject->Nodes)
    if (node->IsCalcNode()) FNodes.push_back({node, node->Number});
  if (TabEnabled(TabRainfallTable)) RebuildRainfallTable();
  SummaryTableBox->update();
  RebuildAreaTable();
  FListingStage = 1;
  RebuildSoilTable();
  FListingStage = 2;
  RebuildGroundTable();
  if (MyProject->LandUse || MyProject->Loading) RebuildLandTables();
  RebuildPipeTable();
  RebuildNotesTable();
  SetCalcProgress(1);
}

void TProjReportForm::ShowListingProgress(std::size_t done, std::size_t count) {
  SetCalcProgress((FListingStage + static_cast<double>(done) / std::max<std::size_t>(count, 1)) /
                  ListingStages);
  // The turn a calculation's watch gives; a stop asked meanwhile ends no listing.
  CalcStopAsked();
}

void TProjReportForm::showEvent(QShowEvent* event) {
  TBaseReportForm::showEvent(event);
  if (FFormShown) return;
  RunHandler([this] { FormShow(); });
}

void TProjReportForm::FormShow() {
  EditNode->setEnabled(false);
  ReportItemsMenu->menuAction()->setVisible(false);
  FullScaleMenu->menuAction()->setVisible(false);
  PageControlChange();
  SummaryTableBox->setCursor(Qt::ArrowCursor);
  SummaryTableBox->setToolTip(Settings().HelpReminder ? "Right-click for options" : "");
  FFormShown = true;
}

void TProjReportForm::ConfigClick() {
  if (FFormShown) Rebuild();
}

bool TProjReportForm::ShowTotals() const { return btnShowTotals->isChecked(); }
void TProjReportForm::SetShowTotals(bool on) { btnShowTotals->setChecked(on); }
bool TProjReportForm::AllNodesChosen() const { return btnAllNodes->isChecked(); }

void TProjReportForm::SetAllNodes(bool on) {
  (on ? btnAllNodes : btnSelectedNodes)->setChecked(true);
}

bool TProjReportForm::IsChosen(const TNode& node) const {
  return AllNodesChosen() || node.Selected;
}

std::string TProjReportForm::ChoiceSuffix() const {
  return AllNodesChosen() ? " (all nodes)" : " (selected nodes)";
}

bool TProjReportForm::StillListed(const TListedNode& listed) const {
  return MyProject->FindNode(listed.Number) == listed.Node;
}

std::vector<TSubcat*> TProjReportForm::ChosenSubcats() const {
  std::vector<TSubcat*> subcats;
  for (const TListedNode& listed : FNodes) {
    if (!StillListed(listed) || listed.Node->Type != ntSubcat || !IsChosen(*listed.Node)) continue;
    subcats.push_back(static_cast<TSubcat*>(listed.Node));
  }
  return subcats;
}

// ---- Page commands ----

void TProjReportForm::PrintPageClick() {
  if (PageControl->currentWidget() == TabSummary ||
      !RunListingCommand(*this, TListingCommand::Print, ActiveTable()))
    TBaseReportForm::PrintPageClick();
}

void TProjReportForm::ExportPageClick() {
  if (PageControl->currentWidget() == TabSummary ||
      !RunListingCommand(*this, TListingCommand::Export, ActiveTable()))
    TBaseReportForm::ExportPageClick();
}

void TProjReportForm::CopyClipboardClick() {
  if (PageControl->currentWidget() == TabSummary ||
      !RunListingCommand(*this, TListingCommand::Copy, ActiveTable()))
    TBaseReportForm::CopyClipboardClick();
}

// ---- Chapters of the print-report job ----

void TProjReportForm::TakeListingScope(const TProjectListingRequest& request) {
  SetAllNodes(request.AllNodes);
  SetShowTotals(request.NodeTotals);
  EventSelection.assign(request.Events.begin(), request.Events.end());
  NodeTypeFilter = request.TypeFilter;
  UpdateReport();
}

void TProjReportForm::PrintListings(const TProjectListingRequest& request) {
  TakeListingScope(request);
  const struct {
    bool Chosen;
    QWidget* Tab;
    TTableData* Table;
  } chapters[] = {
      {request.EventList, TabRainfallTable, RainfallTable},
      {request.Areas, TabAreaTable, AreaTable},
      {request.Soils, TabSoilTable, SoilTable},
      {request.GroundCovers, TabCoverTable, GroundTable},
      {request.LandUses, TabLandTable, LandTable},
      {request.LandUses, TabPolTable, PolTable},
      {request.LandUses, TabSubLoadTable, SubLoadTable},
      {request.LandUses, TabProjLoadTable, ProjLoadTable},
      {request.Pipes, TabPipeTable, PipeTable},
      {request.Notes, TabNotesTable, NotesTable},
  };
  // A tab the project hides (no events, no pipes, no notes, no loading) has nothing to print.
  for (const auto& chapter : chapters)
    if (chapter.Chosen && TabEnabled(chapter.Tab))
      PrintTable(*chapter.Table, false, false, false, true);
}

void TProjReportForm::PrintNodeListing(const TProjectListingRequest& request) {
  TakeListingScope(request);
  PrintSummary(false);
}

// ---- The node listing ----

void TProjReportForm::DrawSummary(const TReportDestination& destination) {
  TBaseReportForm::DrawSummary(destination);
  const int lines = LinesPerNode * static_cast<int>(FNodes.size()) + HeadingLines +
                    (ShowTotals() ? TotalLines : 0);
  TOutSum out(*this, destination, lines, ListingWidthChars);
  if (out.Resized) return;
  WriteNodeListing(out);
}

void TProjReportForm::AddRunoffTotals(TNode& node, THydroArea& total, double& volume) {
  const THydro& runoff = node.GetOutflow(1);
  if (node.Type != ntSubcat || runoff.Count() == 0) return;
  THydroArea area;
  node.GetArea(area);
  total.Total += area.Total;
  total.Pervious += area.Pervious;
  total.Impervious += area.Impervious;
  volume += runoff.GetVolume().Value;
}

void TProjReportForm::WriteNodeListing(TOutSum& out) {
  TProject& project = *MyProject;
  TCanvas& canvas = *out.Canvas;
  out.WriteText(project.TimeSpanNote(false), out.Centre, TOutSum::wmCentre, true);
  out.WriteText(project.RunoffMethodNote(false), out.Centre, TOutSum::wmCentre, true);
  out.WriteText(project.ReachRoutingNote(false) + "  -  " + project.PondRoutingNote(false),
                out.Centre, TOutSum::wmCentre, true);

  const int plainSize = canvas.FontSize();
  const int smallSize = StepFontSize(plainSize, -1);
  // On screen a node's three lines are written only where the paint reaches: the listing of
  // thousands of nodes is as tall as its box, of which a paint shows a few dozen lines.
  const bool onScreen = out.PaintBox != nullptr && !out.Printing;
  const TRect shown = canvas.ClipRect();
  THydroArea total;
  double volume = 0;
  for (const TListedNode& listed : FNodes) {
    if (out.Resized) break;
    // A node freed since the list was filled is passed over unseen.
    if (!StillListed(listed)) continue;
    TNode& node = *listed.Node;
    if (!IsChosen(node) || (NodeTypeFilter != ntAny && node.Type != NodeTypeFilter)) continue;
    AddRunoffTotals(node, total, volume);
    const int top = out.Rect.Top + out.Y;
    if (onScreen && (top + LinesPerNode * out.LineHeight < shown.Top || top > shown.Bottom)) {
      out.Y += LinesPerNode * out.LineHeight;
      out.X = 0;
      continue;
    }
    out.WriteLine();
    out.EnsureLines(2, 0);
    canvas.SetFontSize(smallSize);
    out.WriteText(node.ListingInflowLine(), out.Width, TOutSum::wmRight, false);
    const int resultsStart = out.StartX;
    canvas.SetFontSize(plainSize);
    // The label takes the line's start and is cut where the results begin.
    const int fullWidth = out.Width;
    out.Width = std::max(0, resultsStart - canvas.TextWidth(" "));
    SetSummaryBold(out, true);
    out.WriteText(node.GetLongLabel(), -out.X, TOutSum::wmWrapFirstLine, false);
    SetSummaryBold(out, false);
    out.Width = fullWidth;
    out.WriteText({}, 0, TOutSum::wmLeft, true);
    canvas.SetFontSize(smallSize);
    out.WriteText(node.ListingOutflowLines(), out.Width, TOutSum::wmRight, true);
    canvas.SetFontSize(plainSize);
  }
  if (out.Resized || !(total.Total > 0) || !ShowTotals()) return;

  const TUnit& areaUnit = project.AreaUnit();
  const TUnit& percent = Unit("AreaPercent");
  out.WriteLine();
  out.EnsureLines(2, 0);
  SetSummaryBold(out, true);
  out.WriteLine("Total Runoff Area = " + areaUnit.FormatValue(total.Total, true) +
                "   Runoff Volume = " + project.VolumeUnit().FormatValue(volume, true) +
                "   Average Runoff Depth = " +
                Unit("RainDepth").FormatValue(volume / total.Total, true));
  if (project.ShowImp)
    out.WriteLine(percent.FormatValue(total.Pervious / total.Total, true) + " Pervious = " +
                  areaUnit.FormatValue(total.Pervious, true) + "     " +
                  percent.FormatValue(total.Impervious / total.Total, true) + " Impervious = " +
                  areaUnit.FormatValue(total.Impervious, true));
  SetSummaryBold(out, false);
}
