// The link editor: its tabs, opening, the link type, the advanced defaults and the elevation
// kinds.
#include "editors/LinkEdit.h"

#include <QButtonGroup>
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

#include <algorithm>

#include "editors/EditorControls.h"
#include "editors/HydroFrame.h"
#include "project/Project.h"
#include "runoff/ExtData.h"
#include "runoff/Link.h"
#include "forms/AppException.h"
#include "forms/Input1.h"
#include "forms/Input2.h"
#include "forms/Input3.h"
#include "forms/Input6.h"
#include "forms/StringGrid.h"

namespace {

// Builds the link editor's tabs once, in the constructor, and leaves them empty until FormShow
// copies the link's values into the fields. FormShow then calls the click handlers itself, so
// which tabs are visible and which fields are enabled is decided in one place for both opening and
// later clicks. The handlers change controls and call none of the link's setters; the link is
// written by ApplyTabs, which reads the visible tabs. The link type chooses between the Manual and
// File tabs, and the elevation kind chooses between two tabs that share one selector box.
constexpr int GeneralHelp = 4710;
constexpr int ManualHelp = 4720;
constexpr int FileHelp = 4730;
constexpr int AdvancedHelp = 4740;
constexpr int ElevationHelp = 4750;
constexpr int ElevTableHelp = 4760;
constexpr int DefaultWidth = 700;  // room for the table beside the manual table's fields
constexpr int DefaultHeight = 460;
constexpr int FieldColumnWidth = 380;

}  // namespace

// The cast is unchecked, so node must be a TLink; RegisterLinkEditor keeps to this by registering
// the form under ntLink.
TLinkEditForm::TLinkEditForm(TProject* project, TNode* node)
    : TNodeEditForm(project, node), MyLink(static_cast<TLink*>(node)) {
  HelpContext = FormHelpContext;
  General->HelpContext = GeneralHelp;
  setSizeGripEnabled(true);
  CreateGeneral();
  ManualTab = AddTab(QStringLiteral("Manual"), ManualHelp);
  auto* manual = new QVBoxLayout(ManualTab);
  ManFlow = new THydroFrame(ManualTab, false);
  ManFlow->HelpContext = ManualHelp;
  manual->addWidget(ManFlow);
  CreateFileTab();
  CreateAdvancedTab();
  CreateElevationTabs();
  resize(DefaultWidth, DefaultHeight);
}

// LoadedFile and the other members of this class are already destroyed when the base deletes the
// widgets, so a late editingFinished would make LoadFile work on dead members.
TLinkEditForm::~TLinkEditForm() {
  // The field loses its focus while the base deletes it: its signal must not reach this part.
  ImportFile->Field->disconnect(this);
}

void TLinkEditForm::CreateGeneral() {
  auto* box = new QGroupBox(QStringLiteral("Link &Type"), General);
  auto* layout = new QVBoxLayout(box);
  LinkType = new QButtonGroup(this);
  const char* items[] = {"Internal  (use only diagram inflows)", "Enter hydrograph manually",
                         "Import hydrograph from a file or from another project"};
  for (int index = 0; index < 3; ++index) {
    auto* item = new QRadioButton(QString::fromUtf8(items[index]), box);
    // The button ids 0, 1 and 2 must match the numeric values of the link's LinkType, which
    // FormShow casts to an index, and the cases in LinkTypeClick. Reordering the items changes
    // their meaning.
    LinkType->addButton(item, index);
    layout->addWidget(item);
  }
  GeneralLayout->addWidget(box);
  GeneralLayout->addStretch(1);
  // idClicked is emitted for clicks and not for setChecked, so code that calls SetLinkTypeIndex
  // has to run LinkTypeClick itself.
  connect(LinkType, &QButtonGroup::idClicked, this, [this] { RunHandler([this] { LinkTypeClick(); }); });
}

void TLinkEditForm::CreateFileTab() {
  FileTab = AddTab(QStringLiteral("File"), FileHelp);
  auto* layout = new QVBoxLayout(FileTab);
  auto* fileRow = new QHBoxLayout();
  ImportFile = new TInput1Frame(FileTab, QStringLiteral("File &Name:"), "");
  ImportFile->FileNames = true;
  fileRow->addWidget(ImportFile, 1);
  btnSelectFile = NewButton(FileTab, "&Select...");
  fileRow->addWidget(btnSelectFile);
  layout->addLayout(fileRow);
  FileComment = new QLabel(FileTab);
  FileComment->setWordWrap(true);
  layout->addWidget(FileComment);
  ImportHydro = new TInput2Frame(FileTab, QStringLiteral("File &Hydrograph:"));
  // File order has to survive in the list: LoadFile falls back to entry 0, which stands for the
  // file's first hydrograph.
  ImportHydro->Sorted = false;
  layout->addWidget(ImportHydro);
  HgraphComment = new QLabel(FileTab);
  layout->addWidget(HgraphComment);
  layout->addWidget(new QLabel(QStringLiteral("File Events:"), FileTab));
  EventListBox = new QListWidget(FileTab);
  layout->addWidget(EventListBox, 1);
  connect(btnSelectFile, &QPushButton::clicked, this, [this] { RunHandler([this] { btnSelectFileClick(); }); });
  // activated reports the user's choice only; LoadFile, which sets the index in code, calls
  // ImportHydroFieldChange directly.
  connect(ImportHydro->Field, &QComboBox::activated, this, [this] { RunHandler([this] { ImportHydroFieldChange(); }); });
  connect(EventListBox, &QListWidget::itemClicked, this, [this] { RunHandler([this] { EventListBoxClick(); }); });
  // A name typed in place of the chosen one is read when the field is left.
  connect(ImportFile->Field, &QLineEdit::editingFinished, this, [this] {
    RunHandler([this] {
      // Typing sets the modified flag, so merely passing through the field does not read the file
      // again.
      if (ImportFile->Field->isModified()) {
        // Cleared before loading, because Return followed by loss of focus emits editingFinished
        // twice.
        ImportFile->Field->setModified(false);
        // The current hydrograph name is passed on, so it stays selected if the newly named file
        // has it too.
        LoadFile(ImportHydro->GetText());
      }
    });
  });
}

void TLinkEditForm::CreateAdvancedTab() {
  AdvancedTab = AddTab(QStringLiteral("Advanced"), AdvancedHelp);
  auto* columns = new QHBoxLayout(AdvancedTab);
  auto* left = new QVBoxLayout();
  auto* right = new QVBoxLayout();
  columns->addLayout(left);
  columns->addLayout(right);
  Threshold = AddField<TInput6Frame>(AdvancedTab, left, "Flow &Threshold:", "LinkFlow", "Flow below this value is diverted");
  FlowLimit = AddField<TInput6Frame>(AdvancedTab, left, "Flow &Limit:", "LinkFlow", "Flow above this value is diverted");
  DischMult = AddField<TInput6Frame>(AdvancedTab, left, "&Discharge Multiplier:", "DischMult");
  TimeMult = AddField<TInput6Frame>(AdvancedTab, left, "&Time Multiplier:", "TimeMult");
  TimeLag = AddField<TInput6Frame>(AdvancedTab, left, "Time L&ag:", "TravTime");
  AreaMult = AddField<TInput6Frame>(AdvancedTab, right, "&Area Multiplier:", "AreaMult");
  TimeStart = AddField<TInput6Frame>(AdvancedTab, right, "Start Time:", "RealTime");
  TimeEnd = AddField<TInput6Frame>(AdvancedTab, right, "End Time:", "RealTime");
  SliceVolume = AddField<TInput6Frame>(AdvancedTab, right, "Slice Volume:", "VolSmall");
  cbLargeUnits = new QCheckBox(QStringLiteral("Use &Large Units"), AdvancedTab);
  right->addWidget(cbLargeUnits);
  btnResetAdvanced = NewButton(AdvancedTab, "&Set Defaults");
  right->addWidget(btnResetAdvanced, 0, Qt::AlignLeft);
  left->addStretch(1);
  right->addStretch(1);
  connect(cbLargeUnits, &QCheckBox::clicked, this, [this] { RunHandler([this] { cbLargeUnitsClick(); }); });
  connect(btnResetAdvanced, &QPushButton::clicked, this, [this] { RunHandler([this] { btnResetAdvancedClick(); }); });
}

// Both tabs carry the caption "Elevation" because ShowElevTab shows one and hides the other, so
// the user sees a single tab whose content changes. The selector box starts on the first and is
// moved between them.
void TLinkEditForm::CreateElevationTabs() {
  ElevTab1 = AddTab(QStringLiteral("Elevation"), ElevationHelp);
  auto* tide = new QVBoxLayout(ElevTab1);
  ElevSelector = new QGroupBox(QStringLiteral("Water Surface Elevation"), ElevTab1);
  auto* kinds = new QHBoxLayout(ElevSelector);
  NoElev = new QRadioButton(QStringLiteral("&None"), ElevSelector);
  FixedElev = new QRadioButton(QStringLiteral("&Fixed"), ElevSelector);
  TidalElev = new QRadioButton(QStringLiteral("&Tidal"), ElevSelector);
  TabularElev = new QRadioButton(QStringLiteral("T&able"), ElevSelector);
  for (QRadioButton* kind : {NoElev, FixedElev, TidalElev, TabularElev}) kinds->addWidget(kind);
  tide->addWidget(ElevSelector);
  auto* tideFields = new QWidget(ElevTab1);
  tideFields->setMaximumWidth(FieldColumnWidth);
  auto* fields = new QVBoxLayout(tideFields);
  fields->setContentsMargins(0, 0, 0, 0);
  TideMax = AddField<TInput6Frame>(tideFields, fields, "&High Tide:", "Elev");
  TideMin = AddField<TInput6Frame>(tideFields, fields, "&Low Tide:", "Elev");
  TideStart = AddField<TInput6Frame>(tideFields, fields, "High Tide Ti&me:", "RealTime");
  TideCycle = AddField<TInput6Frame>(tideFields, fields, "Tide &Cycle:", "RealTime");
  tide->addWidget(tideFields);
  tide->addStretch(1);

  ElevTab2 = AddTab(QStringLiteral("Elevation"), ElevTableHelp);
  auto* tables = new QVBoxLayout(ElevTab2);
  ManElev = new THydroFrame(ElevTab2, true);
  ManElev->HelpContext = ElevTableHelp;
  tables->addWidget(ManElev, 1);

  const std::pair<QRadioButton*, void (TLinkEditForm::*)()> clicks[] = {
      {NoElev, &TLinkEditForm::NoElevClick},
      {FixedElev, &TLinkEditForm::FixedElevClick},
      {TidalElev, &TLinkEditForm::TidalElevClick},
      {TabularElev, &TLinkEditForm::TabularElevClick}};
  // The init capture is needed because C++17 does not let a lambda capture a structured binding by
  // its plain name.
  for (const auto& [button, click] : clicks)
    connect(button, &QRadioButton::clicked, this,
            [this, click = click] { RunHandler([this, click] { (this->*click)(); }); });
  for (THydroFrame* frame : {ManFlow, ManElev}) frame->OnMultiEventClick = [this] { WidenForColumns(); };
}

// ---- Opening and closing ----

void TLinkEditForm::FormShow() {
  TNodeEditForm::FormShow();
  TLink& link = *MyLink;
  LoadedFile.reset();
  // One clipboard serves both table panels, so a column copied in the flow tables can be pasted in
  // the elevation tables.
  ColumnCopy = std::make_unique<THydro>("Column");
  ManFlow->ColumnCopy = ManElev->ColumnCopy = ColumnCopy.get();
  SetLinkTypeIndex(static_cast<int>(link.LinkType));
  LinkTypeClick();
  // The fields filled by SetValueOrBlank on this tab are those ApplyAdvanced reads with
  // KeptValueOrZero; the three multipliers use SetValue and KeptValue. Keep the two sides paired
  // when adding a field.
  Threshold->SetValueOrBlank(link.Threshold);
  FlowLimit->SetValueOrBlank(link.FlowLimit);
  DischMult->SetValue(link.DischMult);
  // The step is ten times the smallest shown difference: a resolution of 0.01 gives steps of 0.1.
  AreaMult->Increment = 10 * AreaMult->GetUnit()->Resolution();
  AreaMult->SetValue(link.AreaMult);
  TimeMult->SetValue(link.TimeMult);
  TimeLag->SetValueOrBlank(link.TimeLag);
  TimeStart->SetValueOrBlank(link.TimeStart);
  TimeEnd->SetValueOrBlank(link.TimeEnd);
  // A link with nothing of its own shows the project's setting. The shown state is remembered so
  // that ApplyAdvanced can tell whether the user changed the box.
  FShownLargeUnits = link.IsDescribed() ? link.LargeAreas : MyProject->LargeAreas;
  cbLargeUnits->setChecked(FShownLargeUnits);
  // setChecked does not emit clicked, so the handler is called by hand, and before SliceVolume is
  // filled because it selects that field's unit.
  cbLargeUnitsClick();
  SliceVolume->SetValueOrBlank(link.SliceVol);
  TideMax->SetValue(link.TideMax);
  TideMin->SetValue(link.TideMin);
  TideStart->SetValue(link.TideStart);
  TideCycle->Increment = TideCycle->GetUnit()->Resolution();
  TideCycle->SetValue(link.TideCycle);
  ManElev->Load(link.ElevTables, MyProject);
  // The kind is not read from a field but derived, tables first, then a cycle, then a high tide.
  // With no tables, a cycle of 44712 opens as Tidal; a cycle of 0 with TideMax 5 opens as Fixed;
  // zeros in both open as None, which is what ApplyElevation stores for None.
  QRadioButton* kind = link.ElevTables.Count() > 0 ? TabularElev
                       : link.TideCycle > 0        ? TidalElev
                       : link.TideMax != 0         ? FixedElev
                                                   : NoElev;
  kind->setChecked(true);
  // Each acts only for the checked kind.
  NoElevClick();
  FixedElevClick();
  TidalElevClick();
  TabularElevClick();
  // Taken before any widening, as WidenForColumns adds the extra columns to this width and not to
  // the current one.
  FBaseWidth = width();
  WidenForColumns();
}

void TLinkEditForm::FormClose() {
  LoadedFile.reset();
  // The panels hold plain pointers to the clipboard, so they are cleared before it is freed.
  ManFlow->ColumnCopy = ManElev->ColumnCopy = nullptr;
  ColumnCopy.reset();
}

// QDialog sends both accept and reject through done, so the cleanup runs whichever way the dialog
// is ended.
void TLinkEditForm::done(int result) {
  FormClose();
  TNodeEditForm::done(result);
}

void TLinkEditForm::WidenForColumns() {
  if (!ManFlow->IsMultiEvent() && !ManElev->IsMultiEvent()) return;
  const int events = MyProject != nullptr ? MyProject->EventCount() : 0;
  const int column = ManFlow->Table->Grid->ColWidth(1) + 1;
  // The base width already has room for one event column, so only the others are added. With a
  // base of 700, a column of 80 + 1 and 4 events, 700 + 81 * 3 = 943.
  const int needed = FBaseWidth + column * std::max(0, events - 1);
  if (width() < needed) resize(needed, height());
}

// ---- The link type ----

int TLinkEditForm::LinkTypeIndex() const { return std::max(0, LinkType->checkedId()); }

// An index without a button leaves the selection as it was.
void TLinkEditForm::SetLinkTypeIndex(int index) {
  if (QAbstractButton* item = LinkType->button(index)) item->setChecked(true);
}

void TLinkEditForm::LinkTypeClick() {
  // Both source tabs are hidden first, so each case only has to show its own.
  SetTabVisible(ManualTab, false);
  SetTabVisible(FileTab, false);
  TimeMult->SetEnabled(true);
  switch (LinkTypeIndex()) {
    case 0:
      // An internal link has no time multiplier: ApplyAdvanced stores 1 while this field is
      // disabled.
      TimeMult->SetEnabled(false);
      break;
    case 1:
      SetTabVisible(ManualTab, true);
      // Loaded from the link on each selection of this type, so table edits not yet applied are
      // replaced.
      ManFlow->Load(MyLink->FlowTables, MyProject);
      break;
    case 2:
      SetTabVisible(FileTab, true);
      ImportFile->SetText(MyLink->File);
      ImportFile->Field->setModified(false);
      // The field shows the link's own file again, so an earlier choice in the dialog no longer
      // counts.
      FFileChosen = false;
      LoadFile(MyLink->FileHydro);
      // Read after LoadFile, which may have selected the first hydrograph for an empty stored
      // name. ApplyTabs compares against this to keep the stored name when the user changed
      // nothing.
      FShownHydro = ImportHydro->GetText();
      break;
  }
}

// ---- Advanced ----

void TLinkEditForm::cbLargeUnitsClick() {
  const bool large = cbLargeUnits->isChecked();
  SliceVolume->SetUnitName(large ? "VolLarge" : "VolSmall");
  ManFlow->AreaFrame->SetUnitName(large ? "AreaLarge" : "AreaSmall");
}

// Resets the fields only; the link keeps its values until Apply. Blank stands for an unused limit,
// lag or time, and 1 is the neutral multiplier.
void TLinkEditForm::btnResetAdvancedClick() {
  for (TInput1Frame* field : {Threshold, FlowLimit, TimeLag, TimeStart, TimeEnd, SliceVolume}) field->SetText({});
  for (TInput1Frame* field : {DischMult, AreaMult, TimeMult}) field->SetValue(1);
  cbLargeUnits->setChecked(MyProject->LargeAreas);
  cbLargeUnitsClick();
}

// ---- Elevation kinds ----

void TLinkEditForm::ShowElevTab(TTabSheet* tab) {
  TTabSheet* other = tab == ElevTab1 ? ElevTab2 : ElevTab1;
  // Must be read before the other tab is hidden, since hiding it ends its being the active one.
  const bool wasActive = ActiveTab() == other;
  SetTabVisible(tab, true);
  SetTabVisible(other, false);
  if (QLayout* old = ElevSelector->parentWidget()->layout()) old->removeWidget(ElevSelector);
  // The cast relies on CreateElevationTabs giving both tabs a QVBoxLayout. Inserting also makes
  // the tab the selector's new parent.
  static_cast<QBoxLayout*>(tab->layout())->insertWidget(0, ElevSelector);
  // Qt hides a widget when its parent changes, so it has to be shown again.
  ElevSelector->show();
  if (wasActive) SetActiveTab(tab);
}

void TLinkEditForm::NoElevClick() {
  if (!NoElev->isChecked()) return;
  ShowElevTab(ElevTab1);
  for (TInput1Frame* field : {TideMax, TideMin, TideStart, TideCycle}) field->SetEnabled(false);
}

// The high-tide field doubles as the constant elevation, hence the new caption, which
// TidalElevClick sets back. ApplyElevation stores the value as the high tide with a cycle of 0.
void TLinkEditForm::FixedElevClick() {
  if (!FixedElev->isChecked()) return;
  ShowElevTab(ElevTab1);
  TideMax->Caption->setText(QStringLiteral("&Elevation:"));
  TideMax->setToolTip(QStringLiteral("Constant elevation"));
  TideMax->SetEnabled(true);
  for (TInput1Frame* field : {TideMin, TideStart, TideCycle}) field->SetEnabled(false);
}

void TLinkEditForm::TidalElevClick() {
  if (!TidalElev->isChecked()) return;
  ShowElevTab(ElevTab1);
  TideMax->Caption->setText(QStringLiteral("&High Tide:"));
  TideMax->setToolTip(QStringLiteral("Maximum elevation at high tide"));
  for (TInput1Frame* field : {TideMax, TideMin, TideStart, TideCycle}) field->SetEnabled(true);
  bool cycleSet = false;
  try {
    cycleSet = TideCycle->GetValue() != 0;
  } catch (const std::exception&) {
    // An empty or unreadable cycle takes the semidiurnal one.
  }
  // A cycle that is already set is kept; only a zero, empty or unreadable one gets the default.
  if (!cycleSet) TideCycle->SetValue(TidalCycleDefault);
}

// The tables are not loaded here but in FormShow, so switching kinds back and forth keeps what was
// typed.
void TLinkEditForm::TabularElevClick() {
  if (!TabularElev->isChecked()) return;
  ShowElevTab(ElevTab2);
}

void RegisterLinkEditor(TQtEditorServices& editors) {
  editors.RegisterNodeEditor(ntLink, [](TProject* project, TNode* node) {
    return std::make_unique<TLinkEditForm>(project, node);
  });
}
