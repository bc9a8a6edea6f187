// The print-report dialog's controls, built in code, and how it opens from the main window.
#include "reports/PrintReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <initializer_list>

#include "project/Project.h"
#include "reports/PrintStatus.h"
#include "forms/Input1.h"
#include "forms/Input2.h"

namespace {

// The parent owns the box and the layout only places it. Captions are read as Latin-1, so a
// caption with other characters would come out wrong.
QCheckBox* Check(const char* caption, QWidget* parent, QLayout* layout) {
  auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
  layout->addWidget(box);
  return box;
}

QRadioButton* Radio(const char* caption, QWidget* parent, QLayout* layout) {
  auto* button = new QRadioButton(QString::fromLatin1(caption), parent);
  layout->addWidget(button);
  return button;
}

QPushButton* Button(const char* caption, QWidget* parent, QLayout* layout) {
  auto* button = new QPushButton(QString::fromLatin1(caption), parent);
  // Push buttons in a QDialog are auto-default unless told otherwise; without this, Enter could
  // press one of these instead of the dialog's own default button.
  button->setAutoDefault(false);
  layout->addWidget(button);
  return button;
}

// A check box of a group: where it is kept, its caption and whether it starts checked.
struct TCheckSpec {
  // Address of the form's member that is to receive the new box. CheckGroup writes through it, so
  // it must not be null.
  QCheckBox** Box;
  const char* Caption;
  bool Checked;
};

// Creates the boxes from top to bottom in list order and stores each in its member before setting
// its check mark. It runs before CreateControls connects any signal, so the starting values call
// no handler.
QGroupBox* CheckGroup(const char* title, QWidget* parent, std::initializer_list<TCheckSpec> boxes) {
  auto* group = new QGroupBox(QString::fromLatin1(title), parent);
  auto* layout = new QVBoxLayout(group);
  for (const TCheckSpec& spec : boxes) {
    *spec.Box = Check(spec.Caption, group, layout);
    (*spec.Box)->setChecked(spec.Checked);
  }
  // Takes up the spare height below the last box, so that the boxes stay together at the top when
  // a neighbouring column is taller.
  layout->addStretch(1);
  return group;
}

}  // namespace

// The component pointers have no initial value in the class, so nothing may read one before
// CreateControls has filled them all in.
TPrintReportForm::TPrintReportForm(QWidget* owner, TProject* project)
    : TDialog1Form(owner, project), FProject(project) {
  setObjectName("PrintReportForm");
  setWindowTitle("Print Report");
  HelpContext = HelpContextId;
  // The base dialog's OK button starts the job. btnOKClick leaves the dialog open after a normal
  // job, so several reports can be printed before Exit.
  btnOK->setText("Print");
  btnCancel->setText("Exit");
  CreateControls();
}

TPrintReportForm::~TPrintReportForm() = default;

// The groups must be created first: the tab order and the connections below read the member
// pointers that the Create functions set. Connecting last also keeps the starting check marks from
// running the click handlers.
void TPrintReportForm::CreateControls() {
  auto* columns = new QHBoxLayout(ClientArea);
  columns->setContentsMargins(0, 0, 0, 0);
  auto* left = new QVBoxLayout;
  left->addWidget(CreateRainfallGroup());
  left->addWidget(CreateNodeGroups());
  columns->addLayout(left);
  columns->addWidget(CreateProjectItems());
  columns->addWidget(CreateNodeItems());
  columns->addWidget(CreateOptions());

  // Tab order follows the numbered controls.
  std::vector<QWidget*> order = StateControls();
  // The choice-list frames are replaced by the field inside them, which takes the focus. The loop
  // variable is a reference into the local list, so the form's own members stay as they are.
  for (QWidget*& control : order)
    if (auto* frame = qobject_cast<TInput2Frame*>(control)) control = frame->Field;
  // Each call places one control right after the one before it, so the chain has to be built from
  // front to back: 39 controls give 38 calls.
  for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);

  // Choosing one button of a pair also clears the other, and both emit toggled. The handler
  // therefore runs twice for one choice and must give the same result each time.
  for (QRadioButton* radio : {CurrentRainfall, SelectedEvents})
    connect(radio, &QRadioButton::toggled, this, &TPrintReportForm::RainfallClick);
  for (QRadioButton* radio : {AllNodes, SelectedNodes})
    connect(radio, &QRadioButton::toggled, this, &TPrintReportForm::NodeSelectClick);
  // Unlike clicked, toggled is also emitted when code changes a box with setChecked, so the
  // handler follows such changes too.
  for (QCheckBox* box : {DoSummary, DoNotes, DoPrivate, DoMessages, DoProfiles, DoWizards,
                         DoHydroChart, DoDischChart, DoStoreChart, DoHydroTable, DoDischTable,
                         DoStoreTable})
    connect(box, &QCheckBox::toggled, this, &TPrintReportForm::NodeItemClick);
  for (QCheckBox* box : {DoNodeListing, DoAreaListing, DoSoilListing, DoGroundListing,
                         DoLandListing, DoPipeListing})
    connect(box, &QCheckBox::toggled, this, &TPrintReportForm::DoListingClick);
  connect(btnAllEvents, &QPushButton::clicked, this, &TPrintReportForm::btnAllEventsClick);
  connect(btnNoEvents, &QPushButton::clicked, this, &TPrintReportForm::btnNoEventsClick);
  connect(btnInvertEvents, &QPushButton::clicked, this, &TPrintReportForm::btnInvertEventsClick);
  connect(btnLoadSet, &QPushButton::clicked, this, &TPrintReportForm::btnLoadSetClick);
  connect(btnSaveSet, &QPushButton::clicked, this, &TPrintReportForm::btnSaveSetClick);
  connect(btnDeleteSet, &QPushButton::clicked, this, &TPrintReportForm::btnDeleteSetClick);
}

// The two radio buttons exclude each other because they share the group box as parent. Under
// another parent, one of them would no longer clear the other.
QWidget* TPrintReportForm::CreateRainfallGroup() {
  auto* group = new QGroupBox("Rainfall:", ClientArea);
  auto* layout = new QVBoxLayout(group);
  CurrentRainfall = Radio("&Current Rainfall", group, layout);
  CurrentRainfall->setChecked(true);
  SelectedEvents = Radio("&Selected Events:", group, layout);
  // This row belongs to no widget until addLayout below, so the buttons are given the group as
  // their parent directly.
  auto* buttons = new QHBoxLayout;
  btnAllEvents = Button("All", group, buttons);
  btnNoEvents = Button("None", group, buttons);
  btnInvertEvents = Button("Invert", group, buttons);
  layout->addLayout(buttons);
  EventSelect = new QListWidget(group);
  EventSelect->setMinimumHeight(90);
  layout->addWidget(EventSelect);
  return group;
}

// Include and Sort By need a group box each: radio buttons exclude their siblings, so under one
// parent choosing a sort order would clear the choice of nodes.
QWidget* TPrintReportForm::CreateNodeGroups() {
  auto* panel = new QWidget(ClientArea);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* include = new QGroupBox("Include:", panel);
  auto* includeLayout = new QVBoxLayout(include);
  AllNodes = Radio("&All Nodes", include, includeLayout);
  AllNodes->setChecked(true);
  SelectedNodes = Radio("Selected &Nodes", include, includeLayout);
  // TypeFilter reads this list by position. Whatever fills it must keep entries 1 to 4 in the
  // order of PrintableTypes, with the entry for all types at 0.
  WhichType = new TInput2Frame(include, "Node &Type:");
  includeLayout->addWidget(WhichType);
  layout->addWidget(include);
  auto* sort = new QGroupBox("Sort By:", panel);
  auto* sortLayout = new QVBoxLayout(sort);
  // The doubled ampersand shows as a single one, while the first marks the Alt key letter. It is Y
  // here because Node Type above already uses T.
  SortByType = Radio("Node T&ype && Number", sort, sortLayout);
  SortByType->setChecked(true);
  SortByNumber = Radio("Node N&umber Only", sort, sortLayout);
  layout->addWidget(sort);
  return panel;
}

// The flags are the starting choices. The order here is only that on the screen; the tab order and
// the state text follow StateControls.
QWidget* TPrintReportForm::CreateProjectItems() {
  return CheckGroup("Project Report Items:", ClientArea,
                    {{&DoDiagram, "Routing Diagram", true},
                     {&DoProjNotes, "Project Notes", false},
                     {&DoProjPrivate, "Private Notes", false},
                     {&DoEventList, "Events", false},
                     {&DoAreaListing, "Area Listing", true},
                     {&DoSoilListing, "Soil Listing", true},
                     {&DoGroundListing, "Ground Covers", true},
                     {&DoLandListing, "Land-Uses", true},
                     {&DoPipeListing, "Pipe Listing", true},
                     {&DoNotesListing, "Notes Listing", false},
                     {&DoNodeListing, "Node Listing", true},
                     {&DoNodeTotals, "Totals", true}});
}

// Notes, Private Notes and Messages print no pages of their own: the job passes them on as
// sections of the summary, so they have an effect only while Summaries is checked.
QWidget* TPrintReportForm::CreateNodeItems() {
  return CheckGroup("Node Report Items:", ClientArea,
                    {{&DoSummary, "Summaries", true},
                     {&DoNotes, "Notes", true},
                     {&DoPrivate, "Private Notes", false},
                     {&DoMessages, "Messages", true},
                     {&DoProfiles, "Profiles", false},
                     {&DoWizards, "Wizards", true},
                     {&DoHydroChart, "Hydrograph Plots", true},
                     {&DoDischChart, "Stage-Discharge Plots", false},
                     {&DoStoreChart, "Stage-Storage Plots", false},
                     {&DoHydroTable, "Hydrograph Tables", false},
                     {&DoDischTable, "Stage-Discharge Tables", false},
                     {&DoStoreTable, "Stage-Storage Tables", false}});
}

QWidget* TPrintReportForm::CreateOptions() {
  auto* panel = new QWidget(ClientArea);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* options = new QGroupBox("&Options:", panel);
  auto* optionsLayout = new QVBoxLayout(options);
  DoMultiEvent = Check("Multi-Event Tables", options, optionsLayout);
  DoTOC = Check("Table of Contents", options, optionsLayout);
  CombineNodes = Check("Multiple nodes per page", options, optionsLayout);
  // Neither this field nor the extra heading is among StateControls, so they stay out of the state
  // text. An empty number prints pages without numbers.
  FirstPage = new TInput1Frame(options, "First page number", {});
  optionsLayout->addWidget(FirstPage);
  Print3d = Check("3D Charts", options, optionsLayout);
  Shrink = Check("Shrink Tables", options, optionsLayout);
  Color = Check("Print in Color", options, optionsLayout);
  for (QCheckBox* box : {Print3d, Shrink, Color}) box->setChecked(true);
  auto* headingLabel = new QLabel("Extra page heading", options);
  optionsLayout->addWidget(headingLabel);
  ExtraHead1 = new QLineEdit(options);
  headingLabel->setBuddy(ExtraHead1);
  optionsLayout->addWidget(ExtraHead1);
  layout->addWidget(options);

  auto* sets = new QGroupBox("Settings:", panel);
  auto* setsLayout = new QVBoxLayout(sets);
  SettingName = new TInput2Frame(sets, "Setting name:");
  SettingName->Sorted = false;
  // Editable, so that a name not yet in the list can be typed.
  SettingName->SetEditable(true);
  setsLayout->addWidget(SettingName);
  auto* setButtons = new QHBoxLayout;
  btnLoadSet = Button("Load", sets, setButtons);
  btnSaveSet = Button("Save", sets, setButtons);
  btnDeleteSet = Button("Delete", sets, setButtons);
  setsLayout->addLayout(setButtons);
  KeepSettings = Check("Keep Settings", sets, setsLayout);
  layout->addWidget(sets);
  layout->addStretch(1);
  return panel;
}

// The position of a control here is its place in the state text, one character each: the routing
// diagram box is eighth, so it has the eighth character. Inserting, removing or moving an entry
// would make texts saved earlier apply to the wrong controls. The tab order follows this list too.
std::vector<QWidget*> TPrintReportForm::StateControls() const {
  return {CurrentRainfall, SelectedEvents, AllNodes,        SelectedNodes,
          WhichType,       SortByType,     SortByNumber,    DoDiagram,       DoProjNotes,
          DoProjPrivate,   DoEventList,    DoAreaListing,   DoSoilListing,   DoGroundListing,
          DoLandListing,   DoPipeListing,  DoNotesListing,  DoNodeListing,   DoNodeTotals,
          DoSummary,       DoNotes,        DoPrivate,       DoMessages,      DoProfiles,
          DoWizards,       DoHydroChart,   DoDischChart,    DoStoreChart,    DoHydroTable,
          DoDischTable,    DoStoreTable,   DoMultiEvent,    DoTOC,           CombineNodes,
          Print3d,         Shrink,         Color,           SettingName,     KeepSettings};
}

// Without a project nothing opens. The dialog lives on the stack and exec returns only once it is
// closed, so the project has to outlive the whole call, including a job started from it.
void ShowPrintReportDialog(TProject* project, QWidget* owner) {
  if (!project) return;
  TPrintReportForm dialog(owner, project);
  dialog.exec();
}
