// The report window: its tabs and tool buttons, showing and closing, switching between charts
// and tables, and printing, exporting and copying the visible page.
#include "reports/BaseReport.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "platform/Services.h"
#include "platform/qt/QtServices.h"
#include "project/Hydro.h"
#include "project/Node.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/Table.h"
#include "reports/Chart.h"
#include "reports/ExportDialog.h"
#include "reports/PictureExport.h"
#include "reports/Print.h"
#include "reports/Printer.h"
#include "reports/ReportBox.h"
#include "reports/TablePaint.h"
#include "reports/TablePaintBox.h"
#include "forms/AppException.h"
#include "platform/qt/Attendance.h"

namespace {

constexpr int ButtonWidth = 38;
constexpr int WheelStep = 120;   // one notch of a mouse wheel
constexpr int WheelPixels = 15;  // scrolled per notch
// Limit for a remembered window size. FormShow ignores a saved size unless both its width and its
// height reach it.
constexpr int MinimumSavedSize = 100;
constexpr int SummaryHelpContext = 5610;
constexpr int ExportPictureHelp = 5605;

// Keys of the dynamic properties AddTab puts on each page. TabTag and ShowHelpClick read them
// back, so a page needs no class of its own to carry its tag and help topic.
const char* const TagProperty = "reportTag";
const char* const HelpProperty = "reportHelp";

// A page without the property would give 0, because toInt on an empty variant returns 0. Pages
// should therefore be added through AddTab, which sets the tag.
int TabTag(const QWidget* page) { return page->property(TagProperty).toInt(); }

QToolButton* NewButton(QWidget* parent, const QString& caption, const QString& hint, bool check) {
  auto* button = new QToolButton(parent);
  button->setText(caption);
  // The hint is kept as a property, not as the tooltip, because FormShow decides from the settings
  // whether it is shown as a tooltip or left blank.
  button->setProperty("hint", hint);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setCheckable(check);
  button->setFixedWidth(ButtonWidth);
  return button;
}

// The series of a chart: the window's member, the component's name, its title and colour.
struct TSeriesSpec {
  // A pointer to member lets one constant list serve every window: AddSeriesList applies it to a
  // given form and fills that form's own field.
  TChartSeries* TBaseReportForm::*Member;
  const char* Name;
  const char* Title;
  TColor Colour;
};

// The order here is the order in which the series are added to the chart. CreateControls walks the
// list a second time to attach the value-drawing handler.
const TSeriesSpec HydroSeriesList[] = {
    {&TBaseReportForm::Elev, "Elev", "Elevation", clGray},
    {&TBaseReportForm::In1, "In1", "Inflow", clGreen},
    {&TBaseReportForm::Out, "Out", "Outflow", clGray},
    {&TBaseReportForm::Out0, "Out0", "Discarded", clPurple},
    {&TBaseReportForm::Out1, "Out1", "Primary", clBlue},
    {&TBaseReportForm::Out2, "Out2", "Secondary", clRed},
    {&TBaseReportForm::Out3, "Out3", "Tertiary", clOlive},
};

const TSeriesSpec DischargeSeriesList[] = {
    {&TBaseReportForm::FlowVel, "FlowVel", "Velocity", clTeal},
    {&TBaseReportForm::WaveVel, "WaveVel", "Celerity", clFuchsia},
    {&TBaseReportForm::Disch, "Disch", "Total", clGray},
    {&TBaseReportForm::Disch0, "Disch0", "Discarded", clPurple},
    {&TBaseReportForm::Disch1, "Disch1", "Primary", clBlue},
    {&TBaseReportForm::Disch2, "Disch2", "Secondary", clRed},
    {&TBaseReportForm::Disch3, "Disch3", "Tertiary", clOlive},
};

const TSeriesSpec StorageSeriesList[] = {
    {&TBaseReportForm::SurfaceArea, "SurfaceArea", "Surface", clGreen},
    {&TBaseReportForm::HorizArea, "HorizArea", "Horizontal", clTeal},
    {&TBaseReportForm::WettedArea, "WettedArea", "Wetted", clMaroon},
    {&TBaseReportForm::StorageVolume, "StorageVolume", "Storage", clBlue},
};

// The array's length is deduced from the argument, so a list can grow without a count to maintain.
// Each field is only a borrowed pointer to the series that AddSeries returns by reference.
template <std::size_t N>
void AddSeriesList(TBaseReportForm& form, TChart& chart, const TSeriesSpec (&list)[N]) {
  for (const TSeriesSpec& spec : list)
    form.*spec.Member = &chart.AddSeries(spec.Name, spec.Title, spec.Colour);
}

// Wraps the handler so that an exception it lets through reaches the application's display.
template <class Form, class Method>
auto Handler(Form* form, Method handler) {
  // The form and the method pointer are captured by value because the connection outlives this
  // call; references to the parameters would dangle by the time of the first click.
  return [form, handler] { RunHandler([form, handler] { (form->*handler)(); }); };
}

}  // namespace

// ---- Creation ----

TBaseReportForm::TBaseReportForm(TProject* project, TNode* node)
    : QWidget(nullptr, Qt::Window), TReportPageHost(project, node) {
  setObjectName("BaseReportForm");
  setFont(QFont("Arial"));
  resize(640, 480);
  // Only the controls are built here. The tables are made in FormCreate, so HydroTable and its
  // fellows cannot be used until that has run.
  CreateControls();
}

TBaseReportForm::~TBaseReportForm() {
  // FormDestroy: the tables let go of their boxes while the boxes still exist.
  FTables.clear();
  FEventHydros.clear();
}

// Each page gets its tag and help topic before it joins the tab widget, so code that walks the
// pages finds both in place. The tab widget takes ownership of the page.
QWidget* TBaseReportForm::AddTab(QWidget* page, const QString& caption, int tag, int help) {
  page->setProperty(TagProperty, tag);
  page->setProperty(HelpProperty, help);
  PageControl->addTab(page, caption);
  return page;
}

QScrollArea* TBaseReportForm::AddScrollBox(QWidget* page, QWidget* content, bool white) {
  auto* box = new QScrollArea(page);
  // The content keeps its own size and the box scrolls over it. With resizing on, the box would
  // stretch the content to fit the viewport.
  box->setWidgetResizable(false);
  box->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  if (white) box->setBackgroundRole(QPalette::Base);
  box->setWidget(content);
  // Wheel events arrive at the viewport, not at the scroll area, so the filter has to sit there
  // for eventFilter to scroll by its own step.
  box->viewport()->installEventFilter(this);
  // The Events page already has a layout with the Update button in it, and the box goes below that
  // button. The cast relies on every page layout being a QVBoxLayout; a page with another kind
  // must not be passed.
  auto* layout = page->layout() ? static_cast<QVBoxLayout*>(page->layout()) : new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(box, 1);
  return box;
}

// Both reference parameters are outputs: the new page and its scroll box are stored straight into
// the window's fields. The returned paint box stays without a table until CreateTables gives it
// one.
TTablePaintBox* TBaseReportForm::AddTableTab(QWidget*& tab, const QString& caption, int help,
                                             QScrollArea*& scrollBox) {
  tab = AddTab(new QWidget, caption, TagTable, help);
  auto* box = new TTablePaintBox;
  scrollBox = AddScrollBox(tab, box, true);
  return box;
}

TChart* TBaseReportForm::AddChart(QWidget* page, const std::string& name, const std::string& title,
                                  const std::string& bottomTitle, const std::string& leftTitle) {
  auto* chart = new TChart(name, page);
  chart->Title = {title};
  chart->BottomAxis.Title = bottomTitle;
  chart->LeftAxis.Title = leftTitle;
  auto* layout = page->layout() ? static_cast<QVBoxLayout*>(page->layout()) : new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(chart, 1);
  return chart;
}

void TBaseReportForm::CreateControls() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  PageControl = new QTabWidget(this);
  PageControl->setDocumentMode(true);
  // A click on the tab that is already current emits no currentChanged, so the press itself is
  // watched. It toggles between chart and table in PageControlMouseDown.
  PageControl->tabBar()->installEventFilter(this);
  layout->addWidget(PageControl, 1);

  TabSummary = AddTab(new QWidget, "&Summary", TagNeither, SummaryHelpContext);
  SummaryTableBox = new TReportBox;
  SummaryScrollBox = AddScrollBox(TabSummary, SummaryTableBox, true);
  SummaryTableBox->OnPaint = [this](TCanvas& canvas) {
    TPaintingScope painting;
    RunHandler([&] { SummaryTableBoxPaint(canvas); });
  };
  SummaryTableBox->OnClick = [this](int x, int y) {
    RunHandler([&] { SummaryTableBoxClick(x, y); });
  };

  TabHydroChart = AddTab(new QWidget, "&Hydrograph", TagChart, 5710);
  HydroChart = AddChart(TabHydroChart, "HydroChart", "Hydrograph", "Time", "Flow");
  HydroChart->RightAxis.Title = "Depth";
  HydroChart->OnBeforeDrawSeries = [this](TChart& chart) { DrawHydroText(chart); };
  HydroChart->OnAfterDrawSeries = [this](TChart& chart) { DrawPeakLabels(chart); };
  AddSeriesList(*this, *HydroChart, HydroSeriesList);
  // Elevation is read against the right-hand axis, titled Depth, while the other series of this
  // chart are flows on the left one. It starts switched off.
  Elev->OnRightAxis = true;
  Elev->Active = false;
  for (const TSeriesSpec& spec : HydroSeriesList) {
    // The handler goes to the flow series only; elevation is left out. Comparing member pointers
    // identifies it without relying on its place in the list.
    if (spec.Member == &TBaseReportForm::Elev) continue;
    (this->*spec.Member)->AfterDrawValues = [this](TChartSeries& s) { HydroAfterDrawValues(s); };
  }
  // The table tab carries exactly the caption of its chart tab. ShowTableClick finds the
  // counterpart by that text, so the two captions must be changed together, the ampersand
  // included.
  HydroTableBox = AddTableTab(TabHydroTable, "&Hydrograph", 5720, HydroScrollBox);

  TabDischChart = AddTab(new QWidget, "&Discharge", TagChart, 5730);
  DischChart = AddChart(TabDischChart, "DischChart", "Stage-Discharge", "Discharge", "Depth");
  AddSeriesList(*this, *DischChart, DischargeSeriesList);
  DischTableBox = AddTableTab(TabDischTable, "&Discharge", 5740, DischargeScrollBox);

  TabStoreChart = AddTab(new QWidget, "S&torage", TagChart, 5750);
  StoreChart = AddChart(TabStoreChart, "StoreChart", "Stage-Area-Storage", "Storage", "Depth");
  AddSeriesList(*this, *StoreChart, StorageSeriesList);
  StoreTableBox = AddTableTab(TabStoreTable, "S&torage", 5755, StorageScrollBox);

  TabProfile = AddTab(new QWidget, "Profile", TagNeither, 5660);
  ProfilePaintBox = new TReportBox;
  ProfileScrollBox = AddScrollBox(TabProfile, ProfilePaintBox, true);
  ProfilePaintBox->OnPaint = [this](TCanvas& canvas) {
    TPaintingScope painting;
    RunHandler([&] { ProfilePaintBoxPaint(canvas); });
  };

  TabEventTable = AddTab(new QWidget, "Events", TagNeither, 5785);
  auto* eventLayout = new QVBoxLayout(TabEventTable);
  eventLayout->setContentsMargins(0, 0, 0, 0);
  CalcEvents = NewButton(TabEventTable, "Update", "Update Duration Analysis", true);
  // NewButton fixed the width at 38, too narrow for this caption. Fixing it at the largest width
  // lifts the upper limit, and the minimum of 60 set afterwards lowers the lower one again; in the
  // reverse order the button would be forced to the huge width.
  CalcEvents->setFixedWidth(QWIDGETSIZE_MAX);
  CalcEvents->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  CalcEvents->setMinimumWidth(60);
  eventLayout->addWidget(CalcEvents, 0, Qt::AlignLeft);
  connect(CalcEvents, &QToolButton::clicked, this,
          Handler(this, &TBaseReportForm::CalcEventsClick));
  EventTableBox = new TTablePaintBox;
  EventScrollBox = AddScrollBox(TabEventTable, EventTableBox, true);

  for (TChart* chart : Charts()) chart->setContextMenuPolicy(Qt::DefaultContextMenu);

  auto* bottom = new QHBoxLayout;
  StatusMessage = new QLabel(" {status message} ", this);
  QFont bold = StatusMessage->font();
  bold.setBold(true);
  StatusMessage->setFont(bold);
  // A QLabel has no clicked signal, so eventFilter turns the mouse release on it into
  // StatusMessageClick.
  StatusMessage->installEventFilter(this);
  StatusMessage->hide();
  bottom->addWidget(StatusMessage);
  bottom->addStretch(1);
  RightPanel = new QWidget(this);
  CreateToolBar(RightPanel);
  bottom->addWidget(RightPanel);
  layout->addLayout(bottom);

  ReportPopup = new QMenu(this);
  CreateReportMenu();
  CopyClipboard = ReportPopup->addAction("Copy to Clipboard");
  connect(CopyClipboard, &QAction::triggered, this,
          Handler(this, &TBaseReportForm::CopyClipboardClick));

  // Connected last on purpose: adding the first tab already emits currentChanged, and
  // PageControlChange uses the tool buttons, which do not exist until CreateToolBar has run.
  connect(PageControl, &QTabWidget::currentChanged, this,
          Handler(this, &TBaseReportForm::PageControlChange));
}

void TBaseReportForm::CreateToolBar(QWidget* parent) {
  ToolBar = new QWidget(parent);
  auto* row = new QHBoxLayout(ToolBar);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(1);
  ShowTable = NewButton(ToolBar, "Table", "Toggle graph/table", true);
  Shrink = NewButton(ToolBar, "Shrink", "Shrink/expand table size", true);
  // Setting the state by code does not emit clicked, so ShrinkClick does not run here. It passes
  // the state to the tables only once the user presses the button.
  Shrink->setChecked(true);
  Show2D = NewButton(ToolBar, "2D", "Toggle 2D/3D graph", true);
  PrintPage = NewButton(ToolBar, "Print", "Print current report", false);
  ExportPage = NewButton(ToolBar, "Export", "Export current report", false);
  EditNode = NewButton(ToolBar, "Edit", "Edit node", false);
  ShowHelp = NewButton(ToolBar, "Help", "Show help for current report", false);
  for (QToolButton* button : {ShowTable, Shrink, Show2D, PrintPage, ExportPage, EditNode, ShowHelp})
    row->addWidget(button);
  auto* panelLayout = new QHBoxLayout(parent);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  panelLayout->addWidget(ToolBar);
  connect(ShowTable, &QToolButton::clicked, this, Handler(this, &TBaseReportForm::ShowTableClick));
  connect(Shrink, &QToolButton::clicked, this, Handler(this, &TBaseReportForm::ShrinkClick));
  connect(Show2D, &QToolButton::clicked, this, Handler(this, &TBaseReportForm::Show2DClick));
  connect(PrintPage, &QToolButton::clicked, this, Handler(this, &TBaseReportForm::PrintPageClick));
  connect(ExportPage, &QToolButton::clicked, this,
          Handler(this, &TBaseReportForm::ExportPageClick));
  connect(EditNode, &QToolButton::clicked, this, Handler(this, &TBaseReportForm::EditNodeClick));
  connect(ShowHelp, &QToolButton::clicked, this, Handler(this, &TBaseReportForm::ShowHelpClick));
}

// Needs the paint boxes from CreateControls. The fields set here are borrowed pointers into
// FTables, which owns the tables, and they dangle once that list is cleared.
void TBaseReportForm::CreateTables() {
  HydroTable = &AddTable(std::make_unique<TTableData>(HydroTableBox, "Time", MyProject, 0));
  DischTable = &AddTable(std::make_unique<TTableData>(DischTableBox, "Elevation", MyProject, 0));
  StoreTable = &AddTable(std::make_unique<TTableData>(StoreTableBox, "Elevation", MyProject, 0));
  EventTable = &AddTable(std::make_unique<TTableData>(EventTableBox, "Event", MyProject, 0));
  EventTable->LineSpacing = 1.25;
}

void TBaseReportForm::FormCreate() {
  const TNodeType kind = ReportKind();
  // Kinds outside this range have no entry of their own in the settings, so their item selections
  // stay as they are. FormShow applies the same test to the saved size.
  if (kind >= FirstReportKind && kind <= LastReportKind)
    CopyReportItems(ItemSelections, Settings().ReportKind(kind).Items);
  CreateTables();
  InitialChartWidth = HydroChart->width();
  for (int i = 0; i < PageControl->count(); ++i) {
    // Reads which tabs are enabled at this moment, so tabs a window does not use must be disabled
    // earlier for their charts to be disabled as well.
    if (PageControl->isTabEnabled(i)) continue;
    for (TChart* chart : PageControl->widget(i)->findChildren<TChart*>()) chart->setEnabled(false);
  }
  // The profile shows only in the windows that draw one: they enable and show its tab.
  const int profile = PageControl->indexOf(TabProfile);
  PageControl->setTabVisible(profile, false);
  PageControl->setTabEnabled(profile, false);
}

// The search goes through all levels of children, so charts on hidden or disabled tabs are
// included. Callers that want only the visible one use ActiveChart.
std::vector<TChart*> TBaseReportForm::Charts() const {
  const QList<TChart*> charts = findChildren<TChart*>();
  return {charts.begin(), charts.end()};
}

// The returned reference stays valid while further tables are added, because the list holds owning
// pointers and moves only those when it grows.
TTableData& TBaseReportForm::AddTable(std::unique_ptr<TTableData> table) {
  FTables.push_back(std::move(table));
  return *FTables.back();
}

THydro& TBaseReportForm::AddEventColumn(std::unique_ptr<THydro> hydro) {
  FEventHydros.push_back(std::move(hydro));
  return *FEventHydros.back();
}

const TUnit& TBaseReportForm::Unit(const std::string& name) const {
  return MyProject->GetUnit(name);
}

// ---- Showing and closing ----

void TBaseReportForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Qt sends a show event each time the window is shown again. The first-time setup must not
  // repeat, or it would undo the user's choice of tab and size. The flag is set before FormShow so
  // that a nested show cannot start it twice.
  if (FShown) return;
  FShown = true;
  RunHandler([this] { FormShow(); });
}

void TBaseReportForm::FormShow() {
  const TProgramSettings& settings = Settings();
  // Run first so that only the chart tabs or only the table tabs are visible before a starting tab
  // is chosen.
  ShowTableClick();
  // The button means flat, the setting means 3D, hence the negation here and again in Show2DClick
  // and when a chart is printed.
  Show2D->setChecked(!settings.Graph3D);
  // The window opens on the hydrograph only if the setting asks for it, that tab is enabled, and
  // the node, if there is one, shows routing. In every other case it opens on the summary.
  const bool graph = settings.GraphFirst &&
                     PageControl->isTabEnabled(PageControl->indexOf(TabHydroChart)) &&
                     (!Node || Node->ShowsRouting());
  PageControl->setCurrentWidget(graph ? TabHydroChart : TabSummary);
  // Called directly because setCurrentWidget emits currentChanged only when the tab really
  // changes; if the wanted tab is already current, the buttons would otherwise not be brought into
  // line.
  PageControlChange();
  EditNode->setEnabled(Node && !MyProject->ReadOnly);

  const bool hints = settings.HelpReminder;
  for (QToolButton* button : findChildren<QToolButton*>())
    button->setToolTip(hints ? button->property("hint").toString() : QString());
  SummaryTableBox->setToolTip(settings.SummaryHelp && hints ? "Click any item for help" : "");
  SummaryTableBox->setCursor(settings.SummaryHelp ? Qt::WhatsThisCursor : Qt::ArrowCursor);
  for (TReportBox* box : {SummaryTableBox, ProfilePaintBox})
    box->OnDoubleClick = [this] { RunHandler([this] { EditNodeClick(); }); };
  // Double clicks on the table boxes come through eventFilter, whereas report boxes and charts
  // offer a callback. All of them end in EditNodeClick.
  for (TTablePaintBox* box : findChildren<TTablePaintBox*>()) box->installEventFilter(this);
  for (TChart* chart : Charts()) {
    chart->OnDoubleClick = [this] { RunHandler([this] { EditNodeClick(); }); };
    chart->setToolTip(hints ? "Right-click for options" : "");
  }

  const TNodeType kind = ReportKind();
  if (kind >= FirstReportKind && kind <= LastReportKind) {
    const TReportKindSettings& saved = Settings().ReportKind(kind);
    // Both sizes must pass: a saved 90 by 600 is ignored as a whole and the window keeps the 640
    // by 480 from its constructor.
    if (saved.ReportWidth >= MinimumSavedSize && saved.ReportHeight >= MinimumSavedSize)
      resize(saved.ReportWidth, saved.ReportHeight);
  }
  const QString kindText = QString::fromStdString(ReportTypeToStr(kind));
  ReplaceMenuKind(ReportPopup, kindText);
  // The window's own menu serves the table tabs.
  for (TTablePaintBox* box : findChildren<TTablePaintBox*>())
    box->setContextMenuPolicy(Qt::NoContextMenu);
}

void TBaseReportForm::closeEvent(QCloseEvent* event) {
  event->accept();
  FormClose();
}

void TBaseReportForm::FormClose() { CloseAndRelease(); }

void TBaseReportForm::CloseAndRelease() {
  // Closing can be asked for more than once before the deferred deletion happens. The flag keeps
  // the window from being deregistered and its data cleared a second time.
  if (FReleased) return;
  FReleased = true;
  // A scan of all events this window runs ends with it; the project must not stay in scan mode.
  if (FScanning) {
    FScanning = false;
    MyProject->SetCalcEvents(false);
  }
  // The window is deregistered from its node if it has one, otherwise from the project, and this
  // comes before its data is cleared.
  if (Node)
    Node->RemoveReportWindow(this);
  else if (MyProject)
    MyProject->RemoveReportWindow(this);
  // Nothing may point at the node's results any more: it may go before this window does.
  ClearTables();
  for (TChart* chart : Charts())
    for (const auto& series : chart->Series) series->Clear();
  hide();
  // Freed once the event loop is back, so that a scan or a handler on the stack ends safely.
  deleteLater();
}

void TBaseReportForm::Show() {
  show();
  RaiseWindow(this);
}

void TBaseReportForm::Minimize() { showMinimized(); }

void TBaseReportForm::Restore() {
  showNormal();
  RaiseWindow(this);
  activateWindow();
}

// ---- Events of the controls ----

bool TBaseReportForm::eventFilter(QObject* watched, QEvent* event) {
  // The filter sees the press before the tab bar does, so currentIndex is still the tab from
  // before the click. The event then goes on to the tab bar, which switches tabs as usual.
  if (watched == PageControl->tabBar() && event->type() == QEvent::MouseButtonPress) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton) {
      const int index = PageControl->tabBar()->tabAt(mouse->position().toPoint());
      RunHandler([&] { PageControlMouseDown(index); });
    }
  } else if (watched == StatusMessage && event->type() == QEvent::MouseButtonRelease) {
    RunHandler([this] { StatusMessageClick(); });
    return true;
  } else if (event->type() == QEvent::Wheel) {
    for (QScrollArea* box : findChildren<QScrollArea*>()) {
      if (watched != box->viewport()) continue;
      const auto* wheel = static_cast<QWheelEvent*>(event);
      // A handled wheel event is swallowed; passed on, it would make the scroll area scroll a
      // second time by its own step.
      if (FormMouseWheel(box, wheel->angleDelta().y())) return true;
    }
  } else if (event->type() == QEvent::MouseButtonDblClick &&
             dynamic_cast<TTablePaintBox*>(watched)) {
    RunHandler([this] { EditNodeClick(); });
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TBaseReportForm::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  if (PopupEnabled) ReportPopup->exec(event->globalPos());
}

bool TBaseReportForm::FormMouseWheel(QScrollArea* box, int delta) {
  if (!box) return false;
  // Fine-grained wheels send parts of a notch, so the remainder is kept for the next event. Three
  // events of 50 add up to 50, 100 and 150: the third scrolls one step of 15 pixels and leaves 30.
  // Division truncates toward zero, so turning backwards works alike with negative remainders.
  FWheelRest += delta;
  const int steps = FWheelRest / WheelStep;
  FWheelRest -= steps * WheelStep;
  QScrollBar* bar = box->verticalScrollBar();
  // A positive delta means the wheel was turned away from the user, which moves toward the top,
  // hence the subtraction. The scroll bar clamps the value to its range.
  bar->setValue(bar->value() - steps * WheelPixels);
  return true;
}

// ---- Tabs ----

void TBaseReportForm::ShowTableClick() {
  // Taken before any tab is hidden, because hiding the current tab makes the tab widget move to
  // another one and the caption would be lost.
  const QString remembered = PageControl->tabText(PageControl->currentIndex());
  if (ShowTable->isEnabled()) {
    Shrink->setVisible(ShowTable->isChecked());
    // isHidden tells whether the button itself was hidden, whereas isVisible would also be false
    // while the window is not yet on screen. Just one of the two buttons shows at a time.
    Show2D->setVisible(Shrink->isHidden());
  }
  const int hidden = ShowTable->isChecked() ? TagChart : TagTable;
  for (int i = 0; i < PageControl->count(); ++i) {
    const int tag = TabTag(PageControl->widget(i));
    // Pages with a negative tag keep their visibility. A page of the wanted kind appears only if
    // its tab is enabled, so tabs this window does not use stay hidden.
    if (tag >= 0) PageControl->setTabVisible(i, tag != hidden && PageControl->isTabEnabled(i));
  }
  for (int i = 0; i < PageControl->count(); ++i) {
    // The counterpart has just been hidden, so the first visible match is the right one. From the
    // Hydrograph chart with Table checked, the chart tabs vanish and the Hydrograph table is
    // selected; on the summary the match is the summary itself.
    if (PageControl->isTabVisible(i) && PageControl->tabText(i) == remembered) {
      PageControl->setCurrentIndex(i);
      break;
    }
  }
}

void TBaseReportForm::PageControlChange() {
  QWidget* page = PageControl->currentWidget();
  const int tag = page ? TabTag(page) : TagNeither;
  Show2D->setVisible(tag == TagChart);
  // On pages that are neither chart nor table both buttons are disabled. The disabled state also
  // stops PageControlMouseDown from toggling there.
  ShowTable->setEnabled(tag == TagChart || tag == TagTable);
  Shrink->setEnabled(tag == TagChart || tag == TagTable);
  Shrink->setVisible(Show2D->isHidden());
}

void TBaseReportForm::PageControlMouseDown(int tabIndex) {
  // The index is -1 when the press missed every tab. A press on another tab is an ordinary tab
  // change and must not toggle.
  if (tabIndex < 0 || tabIndex != PageControl->currentIndex() || !ShowTable->isEnabled()) return;
  ShowTable->setChecked(!ShowTable->isChecked());
  // setChecked emits no clicked signal, so the tabs have to be switched by calling the handler.
  ShowTableClick();
}

void TBaseReportForm::ShrinkClick() {
  // Applies to every table, not just the visible one, so the state still agrees with the button
  // after a change of tab.
  for (const auto& table : FTables) table->SetShrink(Shrink->isChecked());
}

void TBaseReportForm::Show2DClick() {
  for (TChart* chart : Charts()) SetChartView(*chart, !Show2D->isChecked());
}

TChart* TBaseReportForm::ActiveChart() const {
  QWidget* page = PageControl->currentWidget();
  if (!page) return nullptr;
  const QList<TChart*> charts = page->findChildren<TChart*>();
  return charts.isEmpty() ? nullptr : charts.first();
}

TTableData* TBaseReportForm::ActiveTable() const {
  QWidget* page = PageControl->currentWidget();
  if (!page) return nullptr;
  for (const auto& table : FTables) {
    // A table knows its box by another type, so the cast asks whether that box is also a widget.
    // The box sits inside the scroll area's viewport, not directly on the page, hence the ancestor
    // test and not a comparison of parents.
    auto* box = dynamic_cast<QWidget*>(table->PaintBox);
    if (box && page->isAncestorOf(box)) return table.get();
  }
  return nullptr;
}

// ---- Commands ----

void TBaseReportForm::EditNodeClick() {
  for (TChart* chart : Charts()) chart->CancelMouse();
  // The conditions are tested here too because double clicks on charts, tables and report boxes
  // arrive without passing through the button, even while it is disabled.
  if (EditNode->isEnabled() && !MyProject->ReadOnly && Node) Node->Edit();
}

void TBaseReportForm::ShowHelpClick() {
  QWidget* page = PageControl->currentWidget();
  PlatformServices().Help->ShowHelpContext(page ? page->property(HelpProperty).toInt()
                                                : HelpContext);
}

void TBaseReportForm::StatusMessageClick() { ShellServices().MainWindow->SetAutoCalc(true); }

void TBaseReportForm::SummaryTableBoxPaint(TCanvas& canvas) {
  // The enabled state of the Print button doubles as the sign that there is a report to show.
  // While it is off, the summary and profile are not drawn and clicks on the summary are ignored.
  if (PrintPage->isEnabled()) DrawSummary(TReportDestination::Screen(*SummaryTableBox, canvas));
}

void TBaseReportForm::ProfilePaintBoxPaint(TCanvas& canvas) {
  if (PrintPage->isEnabled()) DrawProfile(TReportDestination::Screen(*ProfilePaintBox, canvas));
}

// Draws nothing by itself. Screen, printer and picture output all go through this one method and
// differ only in the destination, so the drawing must not assume a screen.
void TBaseReportForm::DrawSummary(const TReportDestination& /*destination*/) {}

void TBaseReportForm::DrawProfile(const TReportDestination& /*destination*/) {}

void TBaseReportForm::SummaryTableBoxClick(int /*x*/, int y) {
  if (!PrintPage->isEnabled() || !Settings().SummaryHelp) return;
  // Only the height of the click matters, since the map assigns help topics to vertical positions.
  // A result of 0 or less means no topic there.
  const int context = HelpMap.ContextAt(y);
  if (context > 0) PlatformServices().Help->ShowHelpContext(context);
}

// ---- Printing ----

void TBaseReportForm::PrintPageClick() {
  try {
    PrintVisiblePage();
  } catch (...) {
    // An exception may leave a job open, so it is ended here before the error travels on to
    // RunHandler for display.
    AbortPrintJob();
    throw;
  }
}

void TBaseReportForm::PrintVisiblePage() {
  QWidget* page = PageControl->currentWidget();
  if (!page) return;
  const int tag = TabTag(page);
  if (tag == TagChart) {
    TChart* chart = ActiveChart();
    // When the job does not start, nothing has been opened, so the method leaves without
    // EndPrintJob. The summary and profile follow the same rule.
    if (!chart || !BeginPrintJob(MyProject, chart->Name)) return;
    PrintState().PageNumber = 0;
    PrintChart(*chart, true, !Show2D->isChecked(), true);
    EndPrintJob();
  } else if (tag == TagTable) {
    if (TTableData* table = ActiveTable()) PrintTable(*table, true, table->Shrink, true, false);
  } else if (page == TabSummary) {
    PrintSummary(true);
  } else if (page == TabProfile) {
    PrintProfile(true);
  }
}

void TBaseReportForm::PrintSummary(bool ownJob) {
  // Without a job of its own the summary is drawn into the one the caller has already opened. The
  // page number is then left alone so that numbering runs on.
  if (!ownJob) {
    DrawSummary(TReportDestination::Printer());
    return;
  }
  if (!BeginPrintJob(MyProject, "Summary")) return;
  PrintState().PageNumber = 0;
  DrawSummary(TReportDestination::Printer());
  EndPrintJob();
}

void TBaseReportForm::PrintProfile(bool ownJob) {
  if (!ownJob) {
    DrawProfile(TReportDestination::Printer());
    return;
  }
  // The printer's orientation is shared state that outlives this page. It is set before the job
  // begins and put back on each way out: after printing, when the job does not start, and on an
  // exception.
  const TPrinterOrientation saved = Printer().Orientation();
  try {
    Printer().SetOrientation(TPrinterOrientation::Landscape);
    if (BeginPrintJob(MyProject, "Profile")) {
      PrintState().PageNumber = 0;
      DrawProfile(TReportDestination::Printer());
      EndPrintJob();
    }
  } catch (...) {
    Printer().SetOrientation(saved);
    throw;
  }
  Printer().SetOrientation(saved);
}

// ---- Export and clipboard ----

void TBaseReportForm::ExportPageClick() {
  QWidget* page = PageControl->currentWidget();
  if (!page) return;
  // Start of the suggested file name. For a project named Site and a node labelled 3P, the
  // hydrograph chart is offered as "Site 3P Hydrograph"; a chart without a title adds nothing
  // after the last space.
  const std::string start = MyProject->Name + " " + GetNodeLabel() + " ";
  const int tag = TabTag(page);
  if (tag == TagChart) {
    TChart* chart = ActiveChart();
    if (chart)
      ExportGraphToFile(chart, MyProject->Path,
                        start + (chart->Title.empty() ? std::string() : chart->Title.front()));
  } else if (tag == TagTable) {
    if (TTableData* table = ActiveTable())
      ExportTableToFile(*table, MyProject->Path, start + table->Caption + " Table",
                        MyProject->ExportFullPrecision());
  } else if (page == TabSummary || page == TabProfile) {
    ExportPictureFile(page == TabProfile);
  }
}

void TBaseReportForm::ExportPictureFile(bool profile) {
  const std::string filter =
      ExportFilter({{"Enhanced Metafile", ".emf"}, {"Windows Metafile", ".wmf"}});
  const std::string name =
      MyProject->Name + " " + GetNodeLabel() + (profile ? " Profile" : " Summary");
  const std::optional<TExportTarget> target = ChooseExportFile(
      "Export to File", ExportPictureHelp, filter, Settings().SummaryFormat, MyProject->Path, name);
  // The target is empty when no file was chosen, and then nothing is written.
  if (target) WriteChosenExport([&] { PageToMetafile(target->FileName, profile); });
}

void TBaseReportForm::CopyClipboardClick() {
  QWidget* page = PageControl->currentWidget();
  if (!page) return;
  const int tag = TabTag(page);
  if (tag == TagChart) {
    if (TChart* chart = ActiveChart()) chart->CopyToClipboardMetafile();
  } else if (tag == TagTable) {
    if (TTableData* table = ActiveTable())
      ExportTableMetafile(*table, "clipboard.emf", table->Shrink);
  } else if (page == TabSummary) {
    SummaryToMetafile("clipboard.emf");
  } else if (page == TabProfile) {
    ProfileToMetafile("clipboard.emf");
  }
}

void TBaseReportForm::SummaryToMetafile(const std::string& fileName) {
  PageToMetafile(fileName, false);
}

void TBaseReportForm::ProfileToMetafile(const std::string& fileName) {
  PageToMetafile(fileName, true);
}

void TBaseReportForm::PageToMetafile(const std::string& fileName, bool profile) {
  TBusyCursorScope busy;
  const TPoint shown = profile ? ProfileSize : SummarySize;
  // The picture takes the size the page had on screen, so that it looks the same. A width of 0
  // means it has no such size yet, and the printable page is used instead.
  const TMetafileSize size =
      shown.X > 0 ? MetafileSizeFromPixels(shown.X, shown.Y) : PrintablePageMetafileSize();
  // A profile never drawn on screen takes the whole picture.
  const bool sizedByPicture = profile && shown.X <= 0;
  ExportPictureAsMetafile(fileName, size, profile ? "Profile" : "Summary", [&](TCanvas& canvas) {
    // The profile is lent the canvas size for this one drawing: on a canvas of 1000 by 700,
    // ProfileSize is 1000 by 700 while DrawProfile runs.
    if (sizedByPicture) ProfileSize = {canvas.DeviceRect().Width(), canvas.DeviceRect().Height()};
    if (profile)
      DrawProfile(TReportDestination::Picture(canvas));
    else
      DrawSummary(TReportDestination::Picture(canvas));
    // Set back to zero so that the next export again sees a profile never drawn on screen and does
    // not take this picture's size for a screen size.
    if (sizedByPicture) ProfileSize = {};
  });
}
