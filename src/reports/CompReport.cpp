// The comparison report window: its titles, the peak table, one series per node for the chosen
// curve with the table of those hydrographs, and the profiles side by side.
#include "reports/CompReport.h"

#include <QComboBox>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <cmath>

#include "platform/qt/QtServices.h"
#include "project/Futils.h"
#include "project/Gutils.h"
#include "project/Hydro.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Table.h"
#include "project/Utils.h"
#include "project/Uunits.h"
#include "reports/Chart.h"
#include "reports/ListingTable.h"
#include "reports/ProfileData.h"
#include "reports/ReportBox.h"
#include "reports/TablePaintBox.h"
#include "forms/AppException.h"

namespace {

// Indexed by the curve numbers of the form, so the order must match them. The same texts fill
// CurveSelect, whose index is then used directly as the curve number.
const char* const CurveNames[TCompReportForm::CurveCount] = {
    "Inflow", "Discarded", "Primary", "Secondary", "Tertiary", "Total", "Elevation", "Storage"};

constexpr int SortByOrderSelected = 1;  // the second choice, after "Sort by Type & Number"
constexpr int TimeBaseHelp = 5525;
constexpr uint8_t PeakHighlight = 1;
// An axis maximum below this counts as no data at all.
constexpr double EmptyAxisLimit = 1e-6;
constexpr double FlowScaleMargin = 1.001;
constexpr int ColourDarkening = -80;
// The space between neighbouring profiles, counted in pen widths so that it grows with the
// resolution of the output.
constexpr int ProfileGapPens = 3;

// The characters at which CommonPrefix may cut a project name.
bool IsSeparator(char c) {
  return c == ' ' || c == '_' || c == '-' || c == ':' || c == ';' || c == ',';
}

std::string ProjectName(const TNode* node) { return node->Project ? node->Project->Name : ""; }

// The node's series of a curve.
THydro* CurveHydro(TNode& node, int curve) {
  switch (curve) {
    case TCompReportForm::cvInflow: return node.Inflow.get();
    case TCompReportForm::cvTotal: return node.OutflowTotal.get();
    case TCompReportForm::cvElevation: return node.Elevation.get();
    case TCompReportForm::cvStorage: return node.Storage.get();
    // The remaining curves are outflows, numbered from Discarded as 0. The pointer refers to the
    // node's own data and is valid only as long as the node.
    default: return &node.GetOutflow(curve - TCompReportForm::cvDiscarded);
  }
}

// Wraps a method of the form as a slot that runs inside RunHandler. The slot takes no arguments,
// so it can be connected to signals that carry an index. It holds a bare pointer to the form;
// passing the form as the context object of connect ends the connection when the form is
// destroyed.
template <class Form, class Method>
auto Handler(Form* form, Method handler) {
  return [form, handler] { RunHandler([form, handler] { (form->*handler)(); }); };
}

}  // namespace

// Adapts the base report window to a comparison: pages that do not apply are hidden, the summary
// page gets its own table, and the sort and curve selectors go into the right panel. CurveSelect
// stays empty here; UpdateReport fills it.
TCompReportForm::TCompReportForm(TProject* project, TNode* node) : TBaseReportForm(project, node) {
  setObjectName("CompReportForm");
  for (QWidget* tab : {TabDischChart, TabDischTable, TabStoreChart, TabStoreTable, TabEventTable}) {
    PageControl->setTabEnabled(PageControl->indexOf(tab), false);
    PageControl->setTabVisible(PageControl->indexOf(tab), false);
  }
  // The summary page carries the comparison table.
  PageControl->setTabText(PageControl->indexOf(TabSummary), "&Summary");
  SummaryScrollBox->hide();
  CompTableBox = new TTablePaintBox;
  AddScrollBox(TabSummary, CompTableBox, true);
  // Replaces the click action of the base table with one that does nothing.
  SummaryTableBox->OnClick = [](int, int) {};

  auto* sortLabel = new QLabel("Sort by:", RightPanel);
  SortSelect = new QComboBox(RightPanel);
  SortSelect->setObjectName("SortSelect");
  SortSelect->setProperty("hint", "Node order");
  SortSelect->addItems({"Sort by Type & Number", "Sort by Order Selected"});
  // Chosen before the signal is connected, and SetNodes reads it for the first order.
  SortSelect->setCurrentIndex(SortByOrderSelected);
  CurveSelect = new QComboBox(RightPanel);
  CurveSelect->setObjectName("CurveSelect");
  CurveSelect->setProperty("hint", "Flow to be displayed");
  auto* row = static_cast<QHBoxLayout*>(RightPanel->layout());
  row->insertWidget(0, sortLabel);
  row->insertWidget(1, SortSelect);
  row->insertWidget(2, CurveSelect);
  // The activated signal comes only when the user makes a choice, not from setCurrentIndex. Code
  // that sets an index must therefore call the change method itself.
  connect(SortSelect, &QComboBox::activated, this,
          Handler(this, &TCompReportForm::SortSelectChange));
  connect(CurveSelect, &QComboBox::activated, this,
          Handler(this, &TCompReportForm::CurveSelectChange));
  connect(PageControl, &QTabWidget::currentChanged, this,
          Handler(this, &TCompReportForm::CompPageControlChange));
}

TCompReportForm::~TCompReportForm() = default;

// Creates the comparison table and the series that hold its peaks, one value per node. FillTable
// uses both, so this must have run before SetNodes.
void TCompReportForm::FormCreate() {
  TBaseReportForm::FormCreate();
  CompTable = &AddTable(
      std::make_unique<TTableData>(CompTableBox, "Node", MyProject, TTableData::FlagLandscape));
  // Slot 0 is the dummy, so the peaks of a curve are always found at curve + 1.
  FPeaks[0] = std::make_unique<THydro>("Dummy");
  for (int curve = 0; curve < CurveCount; ++curve)
    FPeaks[curve + 1] = std::make_unique<THydro>(CurveNames[curve]);
}

TColor TCompReportForm::SeriesColour(int index) {
  static const TColor colours[] = {clRed, clGreen, clBlue, clGray, clPurple, clFuchsia, clAqua};
  // The colours repeat after the seventh: index 7 is red again.
  return colours[index % std::size(colours)];
}

// ---- Nodes and their order ----

void TCompReportForm::SetNodes(const std::vector<TNode*>& nodes) {
  // Sorts a copy and leaves the caller's list in its order.
  std::vector<TNode*> sorted = nodes;
  const auto byTypeAndNumber = [](const TNode* a, const TNode* b) {
    const std::string projectA = ProjectName(a);
    const std::string projectB = ProjectName(b);
    // Nodes of the same project stay together; type and number only decide within a project.
    if (projectA != projectB) return projectA < projectB;
    return CompareNodeTypeAndNumber(a, b) < 0;
  };
  std::stable_sort(sorted.begin(), sorted.end(), byTypeAndNumber);
  // The second sort is stable, so nodes with the same selection time keep the order by project,
  // type and number from the first.
  if (SortSelect->currentIndex() == SortByOrderSelected)
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TNode* a, const TNode* b) { return a->SelectTime < b->SelectTime; });
  // The new entries have no series yet. The old ones are still listed in FOwnSeries, from which
  // MakeSeries removes them from the chart.
  FNodes.clear();
  for (TNode* node : sorted) {
    TNodeCompData data;
    data.Node = node;
    FNodes.push_back(std::move(data));
  }
  UpdateReport();
}

// Takes a node out of the hydrograph table, the chart and the node list, so that nothing there
// still points to its data. An unknown node is ignored. The peak table holds copied values and
// texts and is left as it is.
void TCompReportForm::ForgetNode(TNode* node) {
  const auto gone = std::find_if(FNodes.begin(), FNodes.end(),
                                 [node](const TNodeCompData& data) { return data.Node == node; });
  if (gone == FNodes.end()) return;
  // The hydrograph table shows the node's own series, not a copy.
  std::erase_if(HydroTable->Columns, [gone](const auto& column) {
    return column->Hydro && column->Hydro == gone->Hydro;
  });
  HydroTable->Invalidate();
  auto& series = HydroChart->Series;
  // Erasing the entry also destroys the series. The next line merely compares the pointer value
  // and does not follow it.
  std::erase_if(series, [gone](const auto& s) { return s.get() == gone->Series; });
  std::erase(FOwnSeries, gone->Series);
  // Comes last, because the steps above read Hydro and Series through this iterator.
  FNodes.erase(gone);
}

// Collects the nodes first, since SetNodes clears FNodes. Going back and forth between the orders
// works because the selection time is stored in the node.
void TCompReportForm::SortSelectChange() {
  std::vector<TNode*> nodes;
  for (const TNodeCompData& data : FNodes) nodes.push_back(data.Node);
  SetNodes(nodes);
}

// The beginning shared by all names, cut back to the last separator so that no word is split.
// "Site-A Pre" and "Site-A Post" share "Site-A P", which is cut to "Site-A ". Without a shared
// separator the result is empty.
std::string TCompReportForm::CommonPrefix(const std::vector<std::string>& names) {
  if (names.empty()) return {};
  std::string prefix = names.front();
  for (std::size_t n = 1; n < names.size(); ++n) {
    const std::string& name = names[n];
    std::size_t same = 0;
    while (same < prefix.size() && same < name.size() && prefix[same] == name[same]) ++same;
    // One name is the beginning of the other, so the shorter one is kept whole and not cut: "Dam"
    // and "Dam 2" give "Dam".
    if (same == prefix.size() || same == name.size()) {
      if (name.size() < prefix.size()) prefix = name;
      continue;
    }
    // The length up to and including the last separator within the shared part; it stays 0 when
    // there is none.
    std::size_t end = 0;
    for (std::size_t i = 0; i < same; ++i)
      if (IsSeparator(prefix[i])) end = i + 1;
    prefix.resize(end);
  }
  return prefix;
}

// ---- Refreshing ----

void TCompReportForm::UpdateReport() {
  // A window that has been released must not be filled again.
  if (Released()) return;
  TBaseReportForm::UpdateReport();
  // The titles come first, because the table and the series take their labels from them.
  MakeTitles();
  FillTable();
  MakeSeries();
  // Allows the message about differing time bases once more after each refresh, but not at each
  // change of curve.
  FTimeBaseShown = false;
  // Fills the selector on the first refresh only, so that later ones keep the curve the user
  // chose.
  if (CurveSelect->count() != CurveCount) {
    CurveSelect->clear();
    for (const char* name : CurveNames) CurveSelect->addItem(name);
    CurveSelect->setCurrentIndex(cvPrimary);
  }
  const int events = PageControl->indexOf(TabEventTable);
  PageControl->setTabEnabled(events, false);
  PageControl->setTabVisible(events, false);
  CombineExtents();
  // Called directly, as setting the index does not trigger it. It is the last step because it
  // writes into the series made above and uses their labels.
  CurveSelectChange();
}

// Puts the shared part of the project names into the window title and only the differing rest into
// the labels. For "Site Pre" and "Site Post" the title is "Compare Site..." and the labels begin
// with "Pre" and "Post".
void TCompReportForm::MakeTitles() {
  std::vector<std::string> names;
  for (const TNodeCompData& data : FNodes) names.push_back(ProjectName(data.Node));
  const std::string prefix = CommonPrefix(names);
  // The dots are left out when the first name is used in full, as when all nodes belong to one
  // project.
  const bool whole = !names.empty() && prefix == names.front();
  setWindowTitle(ModelTextToQt("Compare " + Trim(prefix) + (whole ? "" : "...")));
  for (TNodeCompData& data : FNodes) {
    // The prefix is never longer than any of the names, so substr stays within bounds. For equal
    // names the rest is empty and the label holds only type and number.
    const std::string rest = Trim(ProjectName(data.Node).substr(prefix.size()));
    data.Label = (rest.empty() ? "" : rest + " ") + data.Node->TypeName() + " " + data.Node->Number;
    data.LabelWithName = data.Label + ": " + data.Node->Name;
  }
}

// Builds the peak table with one row per node and one column per curve. The columns point to the
// series in FPeaks, which the form owns, so these are refilled and not created anew.
void TCompReportForm::FillTable() {
  TTableData& table = *CompTable;
  table.Columns.clear();
  table.RowUnits = nullptr;
  table.JobName = "SummaryTable";
  table.Caption = "Comparison Report";
  table.Subject.clear();
  table.RowTexts.clear();
  const int rows = static_cast<int>(FNodes.size());
  // The dummy is sized too, so that each column has as many values as there are rows.
  for (const auto& peaks : FPeaks) peaks->SetLength(rows);
  auto name = std::make_unique<TColData>(nullptr, nullptr, true, false, 0);
  name->Title = "Node Name";
  for (int row = 0; row < rows; ++row) {
    TNode& node = *FNodes[row].Node;
    table.RowTexts.push_back(FNodes[row].Label);
    name->SetRowText(row, node.Name);
    for (int curve = 0; curve < CurveCount; ++curve) {
      double peak = 0;
      // Elevation and storage have peaks of their own in the node; the flows take the smoothed
      // peak of their series.
      if (curve == cvElevation)
        peak = node.PrintedPeakElevation().Value;
      else if (curve == cvStorage)
        peak = node.PeakStorage();
      else
        peak = CurveHydro(node, curve)->GetSmoothPeak().Value;
      FPeaks[curve + 1]->SetValue(row, peak);
    }
  }
  table.AddColumn(std::make_unique<TColData>(FPeaks[0].get(), &BlankUnit(), true, false,
                                             PeakHighlight));
  table.AddColumn(std::move(name));
  for (int curve = 0; curve < CurveCount; ++curve) {
    const TUnit& unit = curve == cvElevation ? Unit("Elev")
                        : curve == cvStorage ? MyProject->VolumeUnit()
                                             : Unit("Flow1");
    table.AddColumn(std::make_unique<TColData>(FPeaks[curve + 1].get(), &unit, true, false,
                                               PeakHighlight));
  }
  // A column of zeros tells nothing (the dummy, or nothing discarded).
  for (const auto& peaks : FPeaks) {
    peaks->Invalidate();
    const TDynamicRealArray values = peaks->Values();
    // Only values above 0 count, so a column that holds nothing but zeros and negative values is
    // hidden as well.
    const bool positive = std::any_of(values.begin(), values.end(), [](double v) { return v > 0; });
    // Columns are matched by the series they show. The name column has none, so it matches nothing
    // and stays visible.
    for (const auto& column : table.Columns)
      if (column->Hydro == peaks.get()) column->Visible = positive;
  }
  table.Invalidate();
}

// Replaces the series of the previous node list with one per node. Nodes and FOwnSeries hold plain
// pointers to them; the chart owns them, so those pointers are good only until the series are next
// removed here or in ForgetNode.
void TCompReportForm::MakeSeries() {
  TChart& chart = *HydroChart;
  auto& series = chart.Series;
  series.erase(std::remove_if(series.begin(), series.end(),
                              [this](const std::unique_ptr<TChartSeries>& s) {
                                return std::find(FOwnSeries.begin(), FOwnSeries.end(), s.get()) !=
                                       FOwnSeries.end();
                              }),
               series.end());
  FOwnSeries.clear();
  // Series that this form did not add stay in the chart, but they are emptied and switched off, so
  // that only the compared nodes show.
  for (const auto& existing : series) {
    existing->Clear();
    existing->Active = false;
  }
  for (std::size_t i = 0; i < FNodes.size(); ++i) {
    const TColor colour = SeriesColour(static_cast<int>(i));
    TChartSeries& added = chart.AddSeries("Comp" + std::to_string(i), FNodes[i].Label, colour);
    // A darker shade of the fill colour, so that the outline stands out against the ribbon in 3D.
    added.LineColor = ShiftColour(colour, ColourDarkening);
    added.FrameColor = added.LineColor;
    added.AfterDrawValues = [this](TChartSeries& s) { HydroAfterDrawValues(s); };
    FNodes[i].Series = &added;
    FOwnSeries.push_back(&added);
  }
}

// Stores the profile extents of each node and joins them into one common frame for DrawProfile. Of
// the values used here, 0 is the length, 2 the height, 3 the bottom and 4 the top.
void TCompReportForm::CombineExtents() {
  FCombined = {};
  bool any = false;
  // A node drawn without elevations stands on the top of the node after it.
  double carriedTop = 0;
  // Runs from the last node to the first, so that the top of a following node is already known
  // when a node without elevations needs it.
  for (auto data = FNodes.rbegin(); data != FNodes.rend(); ++data) {
    TProfileExtents extents{};
    data->Node->GetProfileExtents(extents);
    // A node without length or height has no profile; it stays out of the common frame, and
    // DrawProfile passes over it too.
    if (extents[0] > 0 && extents[2] > 0) {
      // A top of exactly 0 is read as having no elevations.
      if (extents[4] != 0) {
        carriedTop = extents[4];
      } else {
        // With a carried top of 105 and a height of 4 the node is placed from 105 to 109. If no
        // node after it has elevations, it stands on 0.
        extents[3] = carriedTop;
        extents[4] = extents[3] + extents[2];
      }
      FCombined = any ? AddProfileExtents(FCombined, extents) : extents;
      any = true;
    }
    data->Extents = extents;
  }
  FCombined[5] = 0;
  FCombined[6] = FCombined[0];
  const int profile = PageControl->indexOf(TabProfile);
  // The profile page appears only if at least one node has something to draw.
  PageControl->setTabEnabled(profile, FCombined[0] > 0);
  PageControl->setTabVisible(profile, FCombined[0] > 0);
}

// ---- The curve ----

void TCompReportForm::CurveSelectChange() {
  // A selector without a choice reports -1, which becomes the first curve.
  const int curve = std::clamp(CurveSelect->currentIndex(), 0, CurveCount - 1);
  const bool flow = curve < cvElevation;
  const TUnit& unit = curve == cvElevation ? Unit("Elev")
                      : curve == cvStorage ? MyProject->VolumeUnit()
                                           : Unit("Flow1");
  const std::string title = std::string(CurveNames[curve]) + " Comparison";
  TChart& chart = *HydroChart;
  chart.Title = {title};
  TChartAxis& left = chart.LeftAxis;
  // Clears the limits of the previous curve, since the loop below only ever raises the maximum.
  left.SetAutomatic(0, 0);
  ChartNotes.clear();
  double lowest = 0;
  // Marks that lowest holds no value yet, so that its starting 0 is not taken for an elevation.
  bool first = true;
  for (TNodeCompData& data : FNodes) {
    data.Series->Clear();
    data.Hydro = CurveHydro(*data.Node, curve);
    if (flow && data.Node->FlowScale > 0)
      left.Maximum = std::max(left.Maximum, data.Node->FlowScale * FlowFactor * FlowScaleMargin);
    PlotHydrograph(data.Series, data.Hydro, unit, data.LabelWithName);
    // The legend shows Title, so it gets the short label; the longer one with the node name went
    // to PlotHydrograph.
    data.Series->Title = data.Label;
    if (data.Series->Count() > 0) {
      lowest = first ? data.Series->MinY() : std::min(lowest, data.Series->MinY());
      first = false;
    }
  }
  // Elevations are seen from their lowest value, not from zero.
  if (curve == cvElevation && !first) left.Minimum = lowest;
  left.Title = std::string(CurveNames[curve]) + " (" + unit.LongLabel() + ")";
  // Gives the axis a sensible height when the curve is zero throughout.
  if (left.Maximum < EmptyAxisLimit) left.Maximum = 1;
  FitAxisLabels(left, 0);
  chart.RightAxis.Visible = false;
  chart.update();

  TTableData& table = *HydroTable;
  // The old columns point to the series of the previous curve, so they are all replaced.
  table.Columns.clear();
  table.Caption = title;
  table.Subject.clear();
  for (const TNodeCompData& data : FNodes) {
    // A node without data for this curve gets no column.
    if (data.Hydro->Count() == 0) continue;
    // The rows of the table share one time column, so a series with another start or step is left
    // out. It is still drawn in the chart.
    if (!table.SameTimeBase(*data.Hydro)) {
      if (!FTimeBaseShown) {
        // Set before the dialog opens, so that the message cannot come up again for the next node.
        FTimeBaseShown = true;
        ShowMessageDlg("Projects with different\r to or dt will not be tabulated.", mtInformation,
                       mbOK, {}, mrNone, 0, TimeBaseHelp);
      }
      continue;
    }
    TColData& column = table.AddColumn(
        std::make_unique<TColData>(data.Hydro, &unit, true, false, PeakHighlight));
    column.Title = data.Label;
  }
  table.Invalidate();
}

// ---- Showing ----

void TCompReportForm::showEvent(QShowEvent* event) {
  TBaseReportForm::showEvent(event);
  // A window can receive several show events, for instance after being hidden; the first-time
  // setup must run only once.
  if (FFormShown) return;
  FFormShown = true;
  RunHandler([this] { FormShow(); });
}

// Switches off the menus and the edit button that make no sense for several nodes, then sets the
// starting view.
void TCompReportForm::FormShow() {
  EditNode->setEnabled(false);
  ReportItemsMenu->menuAction()->setVisible(false);
  FullScaleMenu->menuAction()->setVisible(false);
  CurveSelect->setCurrentIndex(cvPrimary);
  // Needed because setting the index in code does not emit the signal that leads here.
  CurveSelectChange();
  CurveSelect->setFocus();
  CompPageControlChange();
  SummaryTableBox->setCursor(Qt::ArrowCursor);
  // Goes through the button, so that its own state and its handler stay in step.
  Show2D->click();
}

// The summary lists all curves and the profile shows none, so the choice of curve has no effect on
// these two pages.
void TCompReportForm::CompPageControlChange() {
  QWidget* page = PageControl->currentWidget();
  CurveSelect->setEnabled(page != TabSummary && page != TabProfile);
}

// Shows the window and does not return until CloseAndRelease ends the inner event loop. Meanwhile
// the application goes on handling events, but its other windows are blocked.
void TCompReportForm::ShowModal() {
  setWindowModality(Qt::ApplicationModal);
  Show();
  QEventLoop loop;
  FModalLoop = &loop;
  // The form may be deleted while the loop runs. The guarded pointer then becomes null, and the
  // member is not touched.
  const QPointer<TCompReportForm> self(this);
  loop.exec();
  if (self) FModalLoop = nullptr;
}

// The loop is ended only after the base class has done its part, so the base must leave the object
// in existence until this returns. ShowModal goes on once control is back in its loop.
void TCompReportForm::CloseAndRelease() {
  TBaseReportForm::CloseAndRelease();
  if (FModalLoop) FModalLoop->quit();
  FModalLoop = nullptr;
}

// ---- Pages ----

void TCompReportForm::PrintPageClick() {
  // The summary page first tries the listing command on the comparison table. The base class takes
  // over on the other pages, and also when that command reports that it did nothing. Export and
  // copy below follow the same pattern.
  if (PageControl->currentWidget() != TabSummary ||
      !RunListingCommand(*this, TListingCommand::Print, CompTable))
    TBaseReportForm::PrintPageClick();
}

void TCompReportForm::ExportPageClick() {
  if (PageControl->currentWidget() != TabSummary ||
      !RunListingCommand(*this, TListingCommand::Export, CompTable))
    TBaseReportForm::ExportPageClick();
}

void TCompReportForm::CopyClipboardClick() {
  if (PageControl->currentWidget() != TabSummary ||
      !RunListingCommand(*this, TListingCommand::Copy, CompTable))
    TBaseReportForm::CopyClipboardClick();
}

void TCompReportForm::DrawProfile(const TReportDestination& destination) {
  TBaseReportForm::DrawProfile(destination);
  TProfileData data(*this, destination);
  // Without a length or a height there is no scale to draw at.
  if (!(FCombined[0] > 0) || !(FCombined[2] > 0)) return;
  // The gap is taken from the width of each profile, so the spacing does not add to the total
  // length.
  const int gap = ProfileGapPens * data.PenWidth;
  // One scale each way for all nodes, so that lengths and heights can be compared by eye.
  const double across = data.Rect.Width() / FCombined[0];
  const double down = data.Rect.Height() / FCombined[2];
  const double top = FCombined[4];
  int x = data.Rect.Left;
  for (const TNodeCompData& node : FNodes) {
    const TProfileExtents& extents = node.Extents;
    if (!(extents[0] > 0) || !(extents[2] > 0)) continue;
    TRect rect;
    rect.Left = x;
    // With 5 pixels per unit, a length of 60 and a gap of 6 the profile is 294 wide, and the next
    // one starts 300 further on.
    rect.Right = rect.Left + static_cast<int>(std::lround(extents[0] * across)) - gap;
    // Measured down from the highest top of all nodes. With that at 110, this node's top at 105
    // and 10 pixels per unit, it starts 50 pixels below the upper edge.
    rect.Top = data.Rect.Top + static_cast<int>(std::lround((top - extents[4]) * down));
    rect.Bottom = data.Rect.Top + static_cast<int>(std::lround((top - extents[3]) * down));
    data.Canvas->Pen.Width = data.PenWidth;
    node.Node->DrawProfile(*data.Canvas, rect, data.PenWidth, 0, extents);
    x = rect.Right + gap;
  }
}

// ---- The command ----

void ShowComparisonReport(const std::vector<TProject*>& openProjects, TProject* current) {
  // Without a current project there is nothing to attach the report window to.
  if (!current) return;
  constexpr int SelectionHelp = 5050;
  std::vector<TNode*> nodes;
  // The report belongs to the current project, so at least one of the nodes must come from it.
  bool inCurrent = false;
  for (TProject* project : openProjects)
    for (TNode* node : project->Nodes)
      if (node->Selected && node->IsCalcNode()) {
        nodes.push_back(node);
        inCurrent = inCurrent || project == current;
      }
  if (nodes.size() < 2) {
    ShowMessageDlg("Please select at least 2 nodes\rbefore running comparison report", mtError,
                   mbOK | mbHelp, {}, mrNone, 0, SelectionHelp);
    return;
  }
  if (!inCurrent) {
    ShowMessageDlg("Current project has no nodes selected", mtError, mbOK | mbHelp, {}, mrNone, 0,
                   SelectionHelp);
    return;
  }
  // Checks every node before the window is created, so that a refusal leaves no half-filled report
  // behind.
  for (TNode* node : nodes) {
    // Nodes still selected in another open project are compared too: a refusal names the
    // project and the node, or the user is left to guess why another tab came forward.
    const std::string place = node->GetLabel() + " in project " +
                              ExtractFileName(node->Project->ProjectFileName());
    if (node->Project->CalcSystem != current->CalcSystem) {
      ShowMessageDlg("Compared projects must use same INTERNAL units\r\r" + place, mtError,
                     mbOK | mbHelp, {}, mrNone, 0, TCompReportForm::HelpContext);
      return;
    }
    // The project is brought to the front, so that the user sees the node that could not be
    // calculated.
    if (!node->EnsureCalculated(place)) {
      ShellServices().MainWindow->ActivateProject(node->Project);
      return;
    }
  }
  auto* form = CreateReportForm<TCompReportForm>(current, nullptr);
  current->AddReportWindow(form);
  // The nodes must be set before the window is shown, because FormShow plots the curve at once.
  form->SetNodes(nodes);
  // Returns when the report is closed. The form may no longer exist then, so it must not be used
  // after this line.
  form->ShowModal();
}
