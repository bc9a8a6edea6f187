// The pond editor: its tabs, opening, the pond kind and the advanced options.
#include "editors/PondEdit.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

#include "editors/TWSet.h"
#include "platform/Services.h"
#include "project/Project.h"
#include "routing/Pond.h"
#include "forms/AppException.h"
#include "forms/Input1.h"
#include "forms/Input2.h"
#include "forms/Input3.h"
#include "forms/Input6.h"
#include "forms/StringGrid.h"

namespace {

// Builds the pond editor's tabs, fills them from the pond and keeps dependent fields in step. The
// constructor creates the widgets tab by tab, and FormShow loads them later, because the handlers
// reach across tabs and need every widget to exist. StoreTypeClick turns the chosen pond kind into
// visible tabs and enabled fields, and the apply code relies on that enabled state to decide what
// to write. The two automatic check boxes exclude each other through their toggled signals. Clicks
// and toggles reach the form's methods through RunHandler.
constexpr int GeneralHelp = 4410;
constexpr int StorageHelp = 4430;
constexpr int OutletHelp = 4440;
constexpr int TailwaterHelp = 4450;
constexpr int AdvancedHelp = 4460;
constexpr int StorageTipHelp = 8455;
constexpr int OutletTipHelp = 8475;
constexpr int DefaultElevIntervals = 100;

// A tip that opens its help topic when clicked.
class TTipLabel : public QLabel {
public:
  TTipLabel(QWidget* parent, const char* text, int helpContext)
      : QLabel(QString::fromUtf8(text), parent), FHelpContext(helpContext) {
    // Without wrapping, the long tip text would stretch the dialog to the width of one line.
    setWordWrap(true);
    setCursor(Qt::PointingHandCursor);
  }

protected:
  void mousePressEvent(QMouseEvent* /*event*/) override {
    RunHandler([this] { PlatformServices().Help->ShowHelpContext(FHelpContext); });
  }

private:
  int FHelpContext;
};

// A table of elements: whole rows selected, cells shown but never typed in, rows dragged.
TInput3Frame* NewElementTable(QWidget* parent, const char* lastColumn) {
  auto* table = new TInput3Frame(parent, {"#", "Invert Elev", "Description", lastColumn});
  table->Grid->SetColCount(4);
  // A double click is then free to open the element's dialog instead of a cell editor;
  // CreateElementTab connects it.
  table->Grid->SetEditing(false);
  table->Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->SetColumnWidth(1, 80);
  table->SetColumnWidth(2, 240);
  table->SetColumnWidth(3, 90);
  // As wide as its columns, so that the dialog at its own size cuts no routing name off.
  TStringGrid* grid = table->Grid;
  // The row numbers may be drawn in column 0 or in the vertical header, so the wider of the two is
  // counted.
  const int rowNumbers = std::max(grid->ColWidth(0), grid->verticalHeader()->sizeHint().width());
  const int scrollBar = grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
  // The 80, 240 and 90 repeat the column widths set above and must change with them. With 30
  // pixels for row numbers, a 16-pixel scroll bar and a 1-pixel frame, the minimum is 30 + 410 +
  // 16 + 2 + 2 = 460.
  grid->setMinimumWidth(rowNumbers + 80 + 240 + 90 + scrollBar + 2 * grid->frameWidth() + 2);
  return table;
}

// The same action serves the row menu and the keyboard: the menu shows it first, and the grid
// carries it so that the shortcut works while the menu is closed.
QAction* NewEditItem(TInput3Frame* table, const char* caption) {
  QAction* item = new QAction(QString::fromUtf8(caption), table->PopupMenu);
  item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
  // Limits Ctrl+Return to the widget that holds the focus and its children. The storage and outlet
  // tables can therefore use the same keys without Qt finding them ambiguous.
  item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  // On an empty menu value(0) gives a null action, and insertAction then appends, so this works
  // with or without existing items.
  table->PopupMenu->insertAction(table->PopupMenu->actions().value(0), item);
  table->Grid->addAction(item);
  return item;
}

QPushButton* NewButton(QWidget* parent, const char* caption, const char* hint) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setToolTip(QString::fromUtf8(hint));
  // A push button in a dialog is an auto-default button unless told otherwise, and Enter in a
  // field could then press it.
  button->setAutoDefault(false);
  return button;
}

// Fits frame types whose constructor takes parent, caption and unit key. The overflow list takes
// no unit key, so CreateAdvancedTab builds it by hand.
template <class TFrame>
TFrame* AddField(QWidget* parent, QLayout* layout, const char* caption, const char* unitKey,
                 const char* hint) {
  auto* field = new TFrame(parent, QString::fromUtf8(caption), unitKey);
  field->setToolTip(QString::fromUtf8(hint));
  layout->addWidget(field);
  return field;
}

QCheckBox* AddCheck(QWidget* parent, QLayout* layout, const char* caption, const char* hint) {
  auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
  box->setToolTip(QString::fromUtf8(hint));
  layout->addWidget(box);
  return box;
}

}  // namespace

// The node must be a TPond, since the cast is unchecked; RegisterPondEditor ensures this by
// registering the form under ntPond. The create calls also set the order in which the tabs are
// added.
TPondEditForm::TPondEditForm(TProject* project, TNode* node)
    : TNodeEditForm(project, node), MyPond(static_cast<TPond*>(node)) {
  HelpContext = FormHelpContext;
  General->HelpContext = GeneralHelp;
  CreateGeneral();
  CreateStorageTab();
  CreateOutletTab();
  CreateTailwaterTab();
  CreateAdvancedTab();
}

void TPondEditForm::CreateGeneral() {
  StoreTypeBox = new QGroupBox(QStringLiteral("Pond &Type"), General);
  auto* layout = new QVBoxLayout(StoreTypeBox);
  StoreType = new QButtonGroup(this);
  const char* items[] = {"None", "Catch Basin  (or pond with insignificant storage)",
                         "Detention Pond  (or other storage area)"};
  // The enum value is both the index into items and the button id, so the captions must stay in
  // the order of TPondKind: kind 2 takes the detention caption and gets id 2.
  for (int kind = pkNone; kind <= pkDetention; ++kind) {
    auto* item = new QRadioButton(QString::fromUtf8(items[kind]), StoreTypeBox);
    StoreType->addButton(item, kind);
    layout->addWidget(item);
  }
  GeneralLayout->addWidget(StoreTypeBox);
  GeneralLayout->addStretch(1);
  // idClicked comes from a user's click and not from setChecked, so code that calls SetPondKind
  // must run StoreTypeClick itself, as FormShow does.
  connect(StoreType, &QButtonGroup::idClicked, this, [this] { RunHandler([this] { StoreTypeClick(); }); });
}

// Builds what the storage and outlet tabs have in common. Although parts is passed by value, its
// fields are references to the form's pointer members, so each assignment below sets a member such
// as StorageTab or OutletTable.
QHBoxLayout* TPondEditForm::CreateElementTab(const TElementTabText& text,
                                             void (TPondEditForm::*edit)(), TElementTab parts) {
  parts.Tab = AddTab(QString::fromUtf8(text.Caption), text.HelpContext);
  auto* layout = new QVBoxLayout(parts.Tab);
  parts.Table = NewElementTable(parts.Tab, text.LastColumn);
  parts.EditItem = NewEditItem(parts.Table, text.EditCaption);
  layout->addWidget(parts.Table, 1);
  auto* buttonRow = new QHBoxLayout();
  parts.Button = NewButton(parts.Tab, text.EditCaption, text.EditHint);
  buttonRow->addWidget(parts.Button);
  layout->addLayout(buttonRow);
  parts.Tip = new TTipLabel(parts.Tab, text.Tip, text.TipHelpContext);
  layout->addWidget(parts.Tip);
  // Captures the member pointer by value, because the lambda outlives this call. Menu item, button
  // and double click share it, so the three ways of editing cannot drift apart.
  const auto run = [this, edit] { RunHandler([this, edit] { (this->*edit)(); }); };
  connect(parts.EditItem, &QAction::triggered, this, run);
  connect(parts.Button, &QPushButton::clicked, this, run);
  connect(parts.Table->Grid, &QAbstractItemView::doubleClicked, this, run);
  return buttonRow;
}

void TPondEditForm::CreateStorageTab() {
  QHBoxLayout* buttonRow = CreateElementTab(
      {"Storage", StorageHelp, "Inside", "&Edit Storage...", "Edit the selected storage item",
       "Tip: When embedding storage chambers, enter the outer storage volume FIRST.  Click here "
       "for details.",
       StorageTipHelp},
      &TPondEditForm::EditStorageClick,
      {StorageTab, StorageTable, EditChamber, btnEditStorage, StorageTip});
  LargeAreas = new QCheckBox(QStringLiteral("Use &Large units"), StorageTab);
  LargeAreas->setToolTip(QStringLiteral("Enter storage in large or small units"));
  // Sits beside the edit button, in the row CreateElementTab returned; the stretch after it keeps
  // both at the left.
  buttonRow->addWidget(LargeAreas);
  buttonRow->addStretch(1);
  StoreMenuUngroup = new QAction(QStringLiteral("Ungroup Elements"), StorageTable->PopupMenu);
  StorageTable->PopupMenu->addAction(StoreMenuUngroup);
  connect(StoreMenuUngroup, &QAction::triggered, this,
          [this] { RunHandler([this] { StoreMenuUngroupClick(); }); });
  // Deleting rows first ungroups what they hold, so these two items act here instead.
  for (QAction* item : {StorageTable->MenuDeleteRow, StorageTable->MenuDeleteToEnd})
    QObject::disconnect(item, &QAction::triggered, StorageTable, nullptr);
  connect(StorageTable->MenuDeleteRow, &QAction::triggered, this,
          [this] { RunHandler([this] { StorageTableMenuDeleteRowClick(); }); });
  connect(StorageTable->MenuDeleteToEnd, &QAction::triggered, this,
          [this] { RunHandler([this] { StorageTableMenuDeleteToEndClick(); }); });
  // aboutToShow fires just before the menu appears, so the handler runs anew on each opening.
  connect(StorageTable->PopupMenu, &QMenu::aboutToShow, this,
          [this] { RunHandler([this] { StorageTablePopupMenuPopup(); }); });
}

void TPondEditForm::CreateOutletTab() {
  CreateElementTab(
      {"Outlets", OutletHelp, "Routing", "&Edit Outlet...", "Edit the selected outlet",
       "Tip: For standpipes and other compound outlets, enter the final outlet device FIRST.  "
       "Click here for details.",
       OutletTipHelp},
      &TPondEditForm::EditOutletClick,
      {OutletTab, OutletTable, EditOutlet, btnEditOutlet, OutletTip})
      ->addStretch(1);
}

void TPondEditForm::CreateTailwaterTab() {
  TWTab = AddTab(QStringLiteral("Tailwater"), TailwaterHelp);
  auto* layout = new QVBoxLayout(TWTab);
  // Primary, secondary and tertiary are outflows 1, 2 and 3. FormShow and ApplyTailwater list the
  // frames in this same order.
  TWpri = new TTWSetFrame(TWTab, QStringLiteral("&Primary Tailwater"));
  TWSec = new TTWSetFrame(TWTab, QStringLiteral("&Secondary Tailwater"));
  TWTer = new TTWSetFrame(TWTab, QStringLiteral("&Tertiary Tailwater"));
  NoOutletsMesg = new QLabel(QStringLiteral("(No outlets defined)"), TWTab);
  for (QWidget* widget : {static_cast<QWidget*>(TWpri), static_cast<QWidget*>(TWSec),
                          static_cast<QWidget*>(TWTer), static_cast<QWidget*>(NoOutletsMesg)})
    layout->addWidget(widget);
  layout->addStretch(1);
}

void TPondEditForm::CreateAdvancedTab() {
  Advanced = AddTab(QStringLiteral("Advanced"), AdvancedHelp);
  auto* layout = new QVBoxLayout(Advanced);
  BaseFlow = AddField<TInput6Frame>(Advanced, layout, "&Base Flow:", "BaseFlow",
                                    "Constant flow to be added to inflow hydrograph");
  AutoBase = AddCheck(Advanced, layout, "&Automatic Base Flow",
                      "Set base flow to match discharge at starting elevation");
  StoreMult = AddField<TInput6Frame>(Advanced, layout, "Storage &Multiplier:", "StoreMult",
                                     "Multiply all storage by this value");
  StartElev = AddField<TInput6Frame>(Advanced, layout, "&Starting Elev:", "Elev",
                                     "Pond WSE at beginning of routing");
  AutoStart = AddCheck(Advanced, layout, "&Automatic Starting Elev.",
                       "Set base flow to match discharge at starting elevation");
  SubIntervals = AddField<TInput6Frame>(Advanced, layout, "Finer &Routing:", "FineRoute",
                                        "Routing stabilization subintervals");
  FloodElev = AddField<TInput6Frame>(Advanced, layout, "&Flood Elev:", "Elev",
                                     "WSE at which flood warning occurs");
  ElevIntervals = AddField<TInput6Frame>(Advanced, layout, "&Elevation Intervals:",
                                         "ElevIntervals",
                                         "Number of elevation intervals used for rating tables");
  ElevIntervals->Increment = 10;
  AreaMult = AddField<TInput1Frame>(Advanced, layout, "&Area Multiplier:", "AreaMult",
                                    "Fraction of inflow area associated with primary outflow");
  Overflow = new TInput2Frame(Advanced, QStringLiteral("Automatic &Overflow:"));
  Overflow->setToolTip(QStringLiteral("Send storage overflow to this outflow"));
  // The list index is the pond's Overflow value plus one: (none) is index 0 for -1, Discarded is 1
  // for 0, and Tertiary is 4 for 3. ShowAdvanced adds the one and ApplyAdvanced takes it off, so a
  // change to this list affects both.
  Overflow->SetItems({"(none)", "Discarded", "Primary", "Secondary", "Tertiary"});
  layout->addWidget(Overflow);
  btnResetAdvanced = NewButton(Advanced, "&Set Defaults", "Set all fields on this tab to defaults");
  layout->addWidget(btnResetAdvanced, 0, Qt::AlignLeft);
  layout->addStretch(1);
  // toggled also fires when code changes the box, unlike clicked. That is what lets one automatic
  // option clear the other and have the other's handler re-enable its field.
  connect(AutoBase, &QCheckBox::toggled, this, [this] { RunHandler([this] { AutoBaseClick(); }); });
  connect(AutoStart, &QCheckBox::toggled, this, [this] { RunHandler([this] { AutoStartClick(); }); });
  connect(btnResetAdvanced, &QPushButton::clicked, this,
          [this] { RunHandler([this] { btnResetAdvancedClick(); }); });
}

// ---- Opening ----

void TPondEditForm::FormShow() {
  TNodeEditForm::FormShow();
  // The kind shown is derived from the pond's contents, and storage takes precedence: a pond with
  // storage and no devices opens as a detention pond, one with devices alone as a catch basin, and
  // one with neither as None.
  SetPondKind(!MyPond->Storages.empty()  ? pkDetention
              : !MyPond->Devices.empty() ? pkCatchBasin
                                         : pkNone);
  // Must come before ShowAdvanced, which loads the starting elevation only if its field is
  // enabled, and after SetPondKind, whose choice it reads.
  StoreTypeClick();
  LargeAreas->setChecked(MyPond->UsesLargeAreas());
  FillRows();
  // When the pond uses the downstream stage, the three frames all show Automatic and the settings
  // of the single outflows are not read.
  const bool automatic = MyPond->UsesDownstreamStage(false);
  TTWSetFrame* frames[] = {TWpri, TWSec, TWTer};
  for (int outflow = 1; outflow <= 3; ++outflow)
    frames[outflow - 1]->SetSpec(automatic ? TTailwaterSetting{TTailwaterMode::Automatic, 0}
                                           : MyPond->GetTailwater(outflow));
  ShowAdvanced();
}

void TPondEditForm::ShowAdvanced() {
  AutoStart->setChecked(MyPond->AutoStart);
  // Called directly because setChecked emits no signal when the box already has that state. The
  // enabled state tested on the next line would otherwise be stale.
  AutoStartClick();
  // Stays blank for an automatic start or a pond without storage, since the field is disabled in
  // both cases.
  if (StartElev->isEnabled()) StartElev->SetValueOrBlank(MyPond->StartElev);
  // Loaded after the automatic start, so if the pond has both flags set, this one stays checked
  // and clears the other.
  AutoBase->setChecked(MyPond->AutoBase);
  AutoBaseClick();
  BaseFlow->SetValueOrBlank(MyPond->BaseFlow);
  FloodElev->SetValueOrBlank(MyPond->FloodElev);
  StoreMult->SetValue(MyPond->StoreMult);
  SubIntervals->SetIntValue(MyPond->GetSubIntervals());
  ElevIntervals->SetIntValue(MyPond->ElevIntervals);
  AreaMult->SetValue(MyPond->AreaMult);
  // An outflow no pond has (read from a file) leaves the list without a choice.
  Overflow->SetIndex(MyPond->Overflow + 1);
}

// ---- Pond kind and the options that depend on it ----

TPondKind TPondEditForm::PondKind() const {
  // checkedId is -1 while no button is checked, which counts as no pond kind.
  const int id = StoreType->checkedId();
  return id < 0 ? pkNone : static_cast<TPondKind>(id);
}

void TPondEditForm::SetPondKind(TPondKind kind) {
  if (QAbstractButton* item = StoreType->button(kind)) item->setChecked(true);
}

// Applies the chosen kind to the tabs and fields. Leaving the detention kind resets the storage
// options, and choosing it again does not bring the earlier entries back.
void TPondEditForm::StoreTypeClick() {
  const TPondKind kind = PondKind();
  const bool hasStorage = kind == pkDetention;
  SetTabVisible(StorageTab, hasStorage);
  for (TTabSheet* tab : {OutletTab, TWTab, Advanced}) SetTabVisible(tab, kind != pkNone);
  if (!hasStorage) {
    StartElev->SetText({});
    // Unchecking a set box runs its handler, so BaseFlow becomes editable again for a catch basin.
    // The enabled states below are set afterwards and have the last word.
    AutoBase->setChecked(false);
    AutoStart->setChecked(false);
    StoreMult->SetValue(1);
  }
  // An automatic start leaves no starting elevation to type, whatever the pond kind.
  StartElev->SetEnabled(hasStorage && !AutoStart->isChecked());
  AutoStart->setEnabled(hasStorage);
  AutoBase->setEnabled(hasStorage);
  StoreMult->SetEnabled(hasStorage);
  Overflow->SetEnabled(hasStorage);
  // Depends on the project's routing mode and not on the pond kind.
  SubIntervals->SetEnabled(MyProject->RoutingMode() == TRoutingMode::Static);
}

// Automatic base flow locks the typed value without erasing it. Unchecking AutoStart runs
// AutoStartClick, which finds its box clear and changes nothing here, so the two handlers do not
// call each other endlessly.
void TPondEditForm::AutoBaseClick() {
  BaseFlow->SetEnabled(!AutoBase->isChecked());
  if (AutoBase->isChecked()) AutoStart->setChecked(false);
}

void TPondEditForm::AutoStartClick() {
  // Checks the pond kind too, so that clearing the box on a catch basin does not open the starting
  // elevation.
  StartElev->SetEnabled(!AutoStart->isChecked() && PondKind() == pkDetention);
  if (AutoStart->isChecked()) AutoBase->setChecked(false);
}

// Changes the fields alone; the pond gets the defaults when the form is applied.
void TPondEditForm::btnResetAdvancedClick() {
  for (TInput6Frame* field : {StartElev, FloodElev, BaseFlow}) field->SetText({});
  // Clearing the boxes first set by the user also unlocks BaseFlow, and StartElev on a detention
  // pond, through their toggled handlers.
  AutoBase->setChecked(false);
  AutoStart->setChecked(false);
  StoreMult->SetValue(1);
  // A disabled field keeps the value it shows, as ApplyAdvanced would not store a new one.
  if (SubIntervals->isEnabled()) SubIntervals->SetIntValue(1);
  if (ElevIntervals->isEnabled()) ElevIntervals->SetIntValue(DefaultElevIntervals);
  AreaMult->SetValue(1);
  if (Overflow->isEnabled()) Overflow->SetIndex(0);
}

// Each call of the registered function makes a new form for the given node and hands its ownership
// to the caller.
void RegisterPondEditor(TQtEditorServices& editors) {
  editors.RegisterNodeEditor(ntPond, [](TProject* project, TNode* node) {
    return std::make_unique<TPondEditForm>(project, node);
  });
}
