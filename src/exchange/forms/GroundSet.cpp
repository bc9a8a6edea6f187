// The watershed setup dialog: its two pages, showing a project's settings, which controls apply
// to which import source, and storing the settings on OK.
#include "exchange/forms/GroundSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

#include "editors/GroundTable.h"
#include "exchange/CadBridge.h"
#include "exchange/DrawingImport.h"
#include "platform/qt/QtServices.h"
#include "project/Futils.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "runoff/GroundRoles.h"
#include "forms/AppException.h"
#include "forms/Input2.h"
#include "forms/InputUtils.h"

namespace {

// Shows a project's watershed settings on two pages and stores them when the dialog is applied.
// LoadFromProject copies the settings into the controls and FOverrides; RebuildTable merges the
// chosen files, the layer set and those overrides into FTable, and runs again when one of them
// changes. The import source decides which controls are enabled, and a disabled control counts as
// unset when the flags are gathered. ApplyTabs therefore relies on the enabled states being up to
// date, and it does the checks that can refuse before it writes to the project. An item's position
// in this list is its source number.
const TDynamicStringArray SourceNames{"None (manual entry)", "Tabular CSV file(s)", "CAD watershed layers"};
// The extensions of the import file filter, in its order (a DXF drawing stands where the filter
// names drawings).
const TDynamicStringArray SourceExtensions{".csv", ".dwg", ".apr"};
const TDynamicStringArray LayerSets{"(none)", "_pre", "_post", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
const TDynamicStringArray SoilGroups{"(none)", "A", "B", "C", "D"};
constexpr const char* NoneText = "(none)";
constexpr int MaxHatchScale = 10000;  // percent
constexpr int LayerClashHelp = 9187;   // the drawing import's page of layer errors

QPushButton* NewButton(const char* caption, QWidget* parent) {
  auto* button = new QPushButton(QString::fromLatin1(caption), parent);
  // In a Qt dialog an auto-default button can be pressed by Enter; switched off, Enter in a field
  // does not set off one of these.
  button->setAutoDefault(false);
  return button;
}

// Chooses the text in the list, adding it first when the list lacks it, so that a stored value
// no list offers is shown and stored back unchanged.
void ChooseText(TInput2Frame& frame, const std::string& text) {
  // MatchFixedString ignores case, so a stored "b" finds "B" and adds no second entry. Blank text
  // is not added, as it stands for the blank choice.
  if (!Trim(text).empty() && frame.Field->findText(frame.Shown(text), Qt::MatchFixedString) < 0)
    frame.Field->addItem(frame.Shown(text));
  frame.SetText(text);
}

// A list with a blank choice first, in the given order.
void SetChoices(TInput2Frame& frame, const TDynamicStringArray& names) {
  frame.BlankText = NoneText;
  frame.SetItems(names);
}

QGroupBox* Group(const char* caption, QWidget* parent, std::initializer_list<QWidget*> widgets) {
  auto* box = new QGroupBox(QString::fromLatin1(caption), parent);
  auto* layout = new QVBoxLayout(box);
  for (QWidget* widget : widgets) {
    // Qt makes radio buttons exclude each other among those with the same parent, so each box
    // becomes a choice of its own. The box also takes ownership of widgets created without a
    // parent.
    widget->setParent(box);
    layout->addWidget(widget);
  }
  return box;
}

}  // namespace

// Works the source out from the stored file names, as the project keeps no source number that is
// read here. The area file decides; the Tc file is asked only when the area file has no extension.
int StoredWatershedSource(const TProject& project) {
  // With neither bit set nothing is imported, even if file names are still stored.
  if (!project.ImportItems.test(imArea) && !project.ImportItems.test(imTc)) return wsNone;
  std::string extension = LowerCase(ExtractFileExt(project.ImportAreas));
  if (extension.empty()) extension = LowerCase(ExtractFileExt(project.ImportTc));
  // A DXF file counts as a drawing: "site.dxf" becomes .dwg, found at position 1, and gives 2.
  if (extension == ".dxf") extension = ".dwg";
  for (std::size_t i = 0; i < SourceExtensions.size(); ++i)
    if (extension == SourceExtensions[i]) return static_cast<int>(i) + 1;
  return wsNone;
}

TGroundSetForm::TGroundSetForm(QWidget* owner, TProject* project) : TDialog2Form(project, nullptr) {
  // The flags are passed on because setParent with the owner alone would clear the window flag and
  // put the dialog inside the owner.
  if (owner != nullptr) setParent(owner, windowFlags());
  setObjectName(QStringLiteral("GroundSetForm"));
  setWindowTitle(QStringLiteral("Watershed Setup"));
  HelpContext = FormHelpContext;
  SetSizeable(true);
  btnApply->hide();  // the settings reach the project only through OK
  BuildCoversPage();
  BuildImportPage();
  // Comes after both pages are built, since it connects to controls they create.
  Connect();
  resize(980, 560);
}

void TGroundSetForm::BuildCoversPage() {
  // The first tab of the base dialog is used for the covers; only the import page is added.
  CoversPage = General;
  PageControl->setTabText(PageControl->indexOf(CoversPage), QStringLiteral("&Ground Covers"));
  CoversPage->HelpContext = CoversHelpContext;
  auto* layout = new QVBoxLayout(CoversPage);
  auto* files = new QHBoxLayout();
  GroundFile = new TInput2Frame(CoversPage, QStringLiteral("Ground Cover File:"));
  OverrideFile = new TInput2Frame(CoversPage, QStringLiteral("Override File:"));
  LayerSetField = new TInput2Frame(CoversPage, QStringLiteral("Layer Set:"));
  for (TInput2Frame* frame : {GroundFile, OverrideFile, LayerSetField}) files->addWidget(frame);
  layout->addLayout(files);
  CNframe = new TGroundTableFrame(CoversPage);
  // The stretch of 1 gives the table the height left over when the dialog grows.
  layout->addWidget(CNframe, 1);
  auto* buttons = new QHBoxLayout();
  btnSelectAll = NewButton("Select &All", CoversPage);
  btnSelectNone = NewButton("Select &None", CoversPage);
  btnSelectActive = NewButton("Select Ac&tive", CoversPage);
  btnSelectExistent = NewButton("Select &Existent", CoversPage);
  btnVerifyLayers = NewButton("&Verify Layers", CoversPage);
  btnClearOverrides = NewButton("&Clear Overrides", CoversPage);
  btnSaveOverrides = NewButton("Save Ove&rrides", CoversPage);
  btnLoadSettings = NewButton("&Load Settings", CoversPage);
  for (QPushButton* button : {btnSelectAll, btnSelectNone, btnSelectActive, btnSelectExistent, btnVerifyLayers})
    buttons->addWidget(button);
  buttons->addStretch(1);
  for (QPushButton* button : {btnClearOverrides, btnSaveOverrides, btnLoadSettings}) buttons->addWidget(button);
  layout->addLayout(buttons);
}

void TGroundSetForm::BuildImportPage() {
  ImportPage = AddTab(QStringLiteral("&Import Settings"), ImportHelpContext);
  auto* grid = new QGridLayout(ImportPage);
  ImportSource = new TInput2Frame(ImportPage, QStringLiteral("Import watershed data &from:"));
  // The items must stay in the order of the source numbers, as Source returns the index of the
  // chosen one.
  ImportSource->SetItems(SourceNames);
  grid->addWidget(ImportSource, 0, 0, 1, 3);

  auto* files = new QGridLayout();
  AreaFile = new QLineEdit(ImportPage);
  btnAreaFile = NewButton("Select File...", ImportPage);
  TcFile = new QLineEdit(ImportPage);
  btnTcFile = NewButton("Select File...", ImportPage);
  files->addWidget(new QLabel(QStringLiteral("Area import file:"), ImportPage), 0, 0);
  files->addWidget(AreaFile, 0, 1);
  files->addWidget(btnAreaFile, 0, 2);
  files->addWidget(new QLabel(QStringLiteral("Tc import file:"), ImportPage), 1, 0);
  files->addWidget(TcFile, 1, 1);
  files->addWidget(btnTcFile, 1, 2);
  grid->addLayout(files, 1, 0, 1, 3);

  ImportEngine = new TInput2Frame(ImportPage, QStringLiteral("Import engine:"));
  DriverNote = new QLabel(ImportPage);
  DriverNote->setWordWrap(true);
  DefaultInstall = new QCheckBox(QStringLiteral("This is my default CAD installation"), ImportPage);
  btnOpenNow = NewButton("Open Now", ImportPage);
  CloseProgress = new QCheckBox(QStringLiteral("Close progress window"), ImportPage);
  grid->addWidget(Group("Drawing", ImportPage, {ImportEngine, DriverNote, DefaultInstall, btnOpenNow, CloseProgress}),
                  2, 0, 2, 1);

  // Made without a parent, like the other controls below that get none; Group gives them their box
  // as parent.
  PosManual = new QRadioButton(QStringLiteral("Manually"));
  PosArea = new QRadioButton(QStringLiteral("To Area"));
  PosLabel = new QRadioButton(QStringLiteral("To Label"));
  grid->addWidget(Group("Position nodes", ImportPage, {PosManual, PosArea, PosLabel}), 2, 1);
  LeaveOpen = new QRadioButton(QStringLiteral("Leave Drawing Open"));
  CloseDrawing = new QRadioButton(QStringLiteral("Close Drawing"));
  CloseCad = new QRadioButton(QStringLiteral("Close Drawing Window"));
  grid->addWidget(Group("After import", ImportPage, {LeaveOpen, CloseDrawing, CloseCad}), 2, 2);
  PromptToSave = new QRadioButton(QStringLiteral("Prompt To Save"));
  SaveChanges = new QRadioButton(QStringLiteral("Save Changes"));
  DiscardChanges = new QRadioButton(QStringLiteral("Discard Changes"));
  grid->addWidget(Group("On close", ImportPage, {PromptToSave, SaveChanges, DiscardChanges}), 3, 1);
  UnitsAutomatic = new QRadioButton(QStringLiteral("Automatic"));
  UnitsFeet = new QRadioButton(QStringLiteral("Feet"));
  UnitsMeters = new QRadioButton(QStringLiteral("Meters"));
  grid->addWidget(Group("Drawing units", ImportPage, {UnitsAutomatic, UnitsFeet, UnitsMeters}), 3, 2);

  CheckPoly = new QCheckBox(QStringLiteral("Check Polylines"));
  FixPoly = new QCheckBox(QStringLiteral("Fix Polylines"));
  HotTrack = new QCheckBox(QStringLiteral("Hot Track"));
  AutoView = new QCheckBox(QStringLiteral("Auto View"));
  grid->addWidget(Group("Polylines and tracking", ImportPage, {CheckPoly, FixPoly, HotTrack, AutoView}), 4, 0);
  HatchGround = new QCheckBox(QStringLiteral("Hatch Ground"));
  HatchScale = new QSpinBox();
  HatchScale->setRange(0, MaxHatchScale);
  HatchScale->setSuffix(QStringLiteral(" %"));
  HatchScale->setPrefix(QStringLiteral("Hatch scale: "));
  LabelGround = new QCheckBox(QStringLiteral("Label Ground"));
  LockLayers = new QCheckBox(QStringLiteral("Lock Layers"));
  ShowLayers = new QCheckBox(QStringLiteral("Show Layers"));
  grid->addWidget(Group("Result layers", ImportPage, {HatchGround, HatchScale, LabelGround, LockLayers, ShowLayers}),
                  4, 1);
  DefaultSoil = new TInput2Frame(nullptr, QStringLiteral("Default soil group:"));
  SetChoices(*DefaultSoil, SoilGroups);
  // Its list depends on the table, so RebuildTable fills it.
  DefaultCover = new TInput2Frame(nullptr, QStringLiteral("Default cover:"));
  SortSubareas = new QCheckBox(QStringLiteral("Sort Subareas"));
  CombineSubareas = new QCheckBox(QStringLiteral("Combine Similar Subareas"));
  grid->addWidget(Group("Sub-areas", ImportPage, {DefaultSoil, DefaultCover, SortSubareas, CombineSubareas}), 4, 2);
  grid->setRowStretch(5, 1);
}

void TGroundSetForm::Connect() {
  const auto on = [this](auto* sender, auto signal, void (TGroundSetForm::*handler)()) {
    connect(sender, signal, this, [this, handler] { RunHandler([this, handler] { (this->*handler)(); }); });
  };
  // Qt sends activated for the user's choices and not when code sets the index, so loading a
  // project does not rebuild through these signals. That is why LoadFromProject calls the handler
  // itself.
  on(ImportSource->Field, &QComboBox::activated, &TGroundSetForm::ImportSourceClick);
  // toggled is also sent when code changes the button, so a change of choice runs the handler for
  // the button let go and for the one taken. It only sets enabled states from what it reads, so
  // repeats do no harm.
  for (QRadioButton* button : {LeaveOpen, CloseDrawing, CloseCad})
    on(button, &QRadioButton::toggled, &TGroundSetForm::AfterImportClick);
  on(HatchGround, &QCheckBox::toggled, &TGroundSetForm::HatchAreasClick);
  on(HotTrack, &QCheckBox::toggled, &TGroundSetForm::HotTrackClick);
  on(GroundFile->Field, &QComboBox::activated, &TGroundSetForm::GroundFileFieldChange);
  on(OverrideFile->Field, &QComboBox::activated, &TGroundSetForm::OverrideFileFieldChange);
  on(LayerSetField->Field, &QComboBox::activated, &TGroundSetForm::LayerSetFieldChange);
  // CheckAll takes an argument and belongs to the frame, so these two do not fit the helper above.
  connect(btnSelectAll, &QPushButton::clicked, this, [this] { CNframe->CheckAll(true); });
  connect(btnSelectNone, &QPushButton::clicked, this, [this] { CNframe->CheckAll(false); });
  on(btnSelectActive, &QPushButton::clicked, &TGroundSetForm::btnSelectActiveClick);
  on(btnSelectExistent, &QPushButton::clicked, &TGroundSetForm::btnSelectExistentClick);
  on(btnVerifyLayers, &QPushButton::clicked, &TGroundSetForm::btnVerifyLayersClick);
  on(btnOpenNow, &QPushButton::clicked, &TGroundSetForm::OpenNowClick);
  on(btnAreaFile, &QPushButton::clicked, &TGroundSetForm::btnAreaFileClick);
  on(btnTcFile, &QPushButton::clicked, &TGroundSetForm::btnTcFileClick);
  // After the frame's own handling of the double click, which was connected first.
  on(CNframe->Grid, &QTableWidget::cellDoubleClicked, &TGroundSetForm::CNframeGridDblClick);
  on(btnClearOverrides, &QPushButton::clicked, &TGroundSetForm::btnClearOverridesClick);
  on(btnSaveOverrides, &QPushButton::clicked, &TGroundSetForm::btnSaveOverridesClick);
  on(btnLoadSettings, &QPushButton::clicked, &TGroundSetForm::btnLoadSettingsClick);
}

void TGroundSetForm::FormShow() {
  LoadFromProject(*MyProject);
  CNframe->Grid->setFocus();
}

void TGroundSetForm::LoadFromProject(TProject& project) {
  SetChoices(*LayerSetField, LayerSets);
  ChooseText(*LayerSetField, project.LayerSet);

  // Files are offered from the data folder and from the project's own folder, both in the same
  // lists.
  const std::string dataFolder = Settings().DataFolder;
  GroundFile->Field->clear();
  OverrideFile->Field->clear();
  OverrideFile->BlankText = NoneText;
  OverrideFile->AddItem("");
  for (const std::string& folder : {dataFolder, project.Path}) {
    // An empty folder would leave a bare pattern that names no folder.
    if (folder.empty()) continue;
    GroundFile->AddDataFiles(folder + "CN*.txt", DataFileWithExtension);
    OverrideFile->AddDataFiles(folder + "CO*.txt", DataFileWithExtension);
  }
  // Chosen once the lists are filled, because clearing them would drop the choice; a stored file
  // that neither folder holds is still shown.
  ChooseText(*GroundFile, project.CNlookup);
  ChooseText(*OverrideFile, project.GroundOverride);

  // A working copy: edits of the overrides stay in the dialog until it is applied. RebuildTable
  // reads it, so it is set first, like the file and layer set fields above.
  FOverrides = project.GroundCoverEntries;
  // The import source is not yet set at this point, so the extra columns may come out wrong here;
  // ImportSourceClick at the end sets them for the real source.
  RebuildTable(project.GroundCoverKeys);

  AreaFile->setText(FileNameToQt(project.ImportAreas));
  TcFile->setText(FileNameToQt(project.ImportTc));
  CloseProgress->setChecked(Settings().AutoClose);
  ShowImportFlags(project.ImportItems);
  HatchScale->setValue(project.HatchScale);
  // The box shows the opposite of the setting, and ApplyTabs turns it round again.
  DefaultInstall->setChecked(!Settings().ForceCAD);
  ChooseText(*DefaultSoil, project.DefaultHSG);
  ChooseText(*DefaultCover, project.DefaultCover);

  int source = StoredWatershedSource(project);
  // A stored .apr file gives 3; the user is told, and the dialog goes on with the drawing source.
  if (source > wsDrawing) {
    ShowMessageDlg("This item is still under development\rand is not available at this time.",
                   mtInformation, mbOK);
    source = wsDrawing;
  }
  ImportSource->SetIndex(source);
  // Has to follow ShowImportFlags, as it looks at which position, closing and hatch controls are
  // checked to decide fallbacks and what else is enabled.
  ImportSourceClick();
}

// ---- The import flag word and its controls ----

namespace {

struct TFlagButton {
  QAbstractButton* Button;
  TImportItem Item;
};

// Each control with the bit it sets when enabled and checked ("To Label" also sets the bit of
// "To Area", as positions are taken from the areas' labels).
std::vector<TFlagButton> FlagButtons(const TGroundSetForm& form) {
  // ShowImportFlags and ImportFlags both go by this table, so a new flag control needs its line
  // here. Choosing "To Label" yields imPosition and imPosLabel together.
  return {{form.PosArea, imPosition},     {form.PosLabel, imPosition},      {form.PosLabel, imPosLabel},
          {form.CloseDrawing, imCloseFile}, {form.CloseCad, imCloseEng},    {form.SaveChanges, imSaveChanges},
          {form.DiscardChanges, imDiscardChanges}, {form.CheckPoly, imCheckPoly}, {form.FixPoly, imFixPoly},
          {form.HotTrack, imHotTrack},    {form.AutoView, imAutoView},      {form.HatchGround, imHatch},
          {form.LabelGround, imLabel},    {form.LockLayers, imLockResults}, {form.ShowLayers, imShowResults},
          {form.UnitsFeet, imFeet},       {form.UnitsMeters, imMeters},     {form.SortSubareas, imSort},
          {form.CombineSubareas, imCombine}};
}

}  // namespace

void TGroundSetForm::ShowImportFlags(const TImportSet& flags) {
  // Gathers the bits the dialog answers for. imArea and imTc have no control in the table, as they
  // follow from the file fields.
  TImportSet own;
  own.set(imArea).set(imTc);
  for (const TFlagButton& flag : FlagButtons(*this)) {
    own.set(flag.Item);
    // Check boxes take their bit directly. Radio buttons do not, because a button in an exclusive
    // group cannot simply be unchecked; the choices below set them.
    if (qobject_cast<QCheckBox*>(flag.Button) != nullptr) flag.Button->setChecked(flags.test(flag.Item));
  }
  // Bits without a control here are put aside and returned by ImportFlags, so applying the dialog
  // does not lose them.
  FOtherFlags = flags & ~own;
  // Of each choice the first whose bit is set, else the last.
  const auto choose = [&flags](std::initializer_list<std::pair<TImportItem, QRadioButton*>> choices,
                               QRadioButton* otherwise) {
    for (const auto& [item, button] : choices)
      if (flags.test(item)) {
        button->setChecked(true);
        return;
      }
    otherwise->setChecked(true);
  };
  // The label comes first because its choice sets both bits; tested the other way round, it would
  // come back as "To Area".
  choose({{imPosLabel, PosLabel}, {imPosition, PosArea}}, PosManual);
  // If both closing bits are set, closing the drawing window wins over closing the drawing.
  choose({{imCloseEng, CloseCad}, {imCloseFile, CloseDrawing}}, LeaveOpen);
  choose({{imSaveChanges, SaveChanges}, {imDiscardChanges, DiscardChanges}}, PromptToSave);
  choose({{imFeet, UnitsFeet}, {imMeters, UnitsMeters}}, UnitsAutomatic);
}

TImportSet TGroundSetForm::ImportFlags() const {
  TImportSet flags = FOtherFlags;
  // A control that is disabled gives no bit even while checked: with a CSV source a ticked "Hatch
  // Ground" is left out.
  for (const TFlagButton& flag : FlagButtons(*this))
    if (flag.Button->isEnabled() && flag.Button->isChecked()) flags.set(flag.Item);
  // The bits for areas and times need an enabled field with a name in it, which is what
  // StoredWatershedSource later tests before it looks at the extensions.
  if (AreaFile->isEnabled() && !Trim(FieldFileName(*AreaFile)).empty()) flags.set(imArea);
  if (TcFile->isEnabled() && !Trim(FieldFileName(*TcFile)).empty()) flags.set(imTc);
  return flags;
}

// A negative index, with nothing chosen, counts as 0, the manual entry.
int TGroundSetForm::Source() const { return std::max(ImportSource->GetIndex(), 0); }

// ---- Which controls apply ----

void TGroundSetForm::ImportSourceClick() {
  const int source = Source();
  const bool drawing = source == wsDrawing;
  for (QWidget* widget : {static_cast<QWidget*>(AreaFile), static_cast<QWidget*>(btnAreaFile),
                          static_cast<QWidget*>(PosArea), static_cast<QWidget*>(PosManual)})
    widget->setEnabled(source > wsNone);
  // Times come from a file of their own only with the tables; for the other sources the field is
  // disabled and its name is stored as empty.
  TcFile->setEnabled(source == wsTables);
  btnTcFile->setEnabled(source == wsTables);
  for (TInput2Frame* frame : {DefaultSoil, DefaultCover, LayerSetField, ImportEngine}) frame->SetEnabled(drawing);
  for (QWidget* widget : std::initializer_list<QWidget*>{
           SortSubareas, CombineSubareas, btnSelectExistent, btnVerifyLayers, PosLabel, DefaultInstall,
           btnOpenNow, CloseProgress, LeaveOpen, CloseDrawing, CloseCad, UnitsAutomatic, UnitsFeet,
           UnitsMeters, CheckPoly, FixPoly, HatchGround, LabelGround, LockLayers, ShowLayers, HotTrack})
    widget->setEnabled(drawing);
  CNframe->ShowExtraColumns(drawing);
  // A chosen position that no longer applies falls back to the areas, then to none.
  if (!PosLabel->isEnabled() && PosLabel->isChecked()) PosArea->setChecked(true);
  // Must be the second test: a label choice that has just fallen back to the areas goes on to
  // "Manually" when there is no source at all.
  if (!PosArea->isEnabled() && PosArea->isChecked()) PosManual->setChecked(true);
  // The engine list and note are made anew at each change of source and stay empty unless the
  // source is a drawing.
  ImportEngine->Field->clear();
  DriverNote->clear();
  if (drawing) {
    const std::string driver = GetCadDriverName();
    const std::string description = driver.empty() ? std::string() : DescribeCadDriver(driver);
    ImportEngine->Field->addItem(ModelTextToQt(description.empty() ? NoneText : description));
    ImportEngine->Field->setCurrentIndex(0);
    DriverNote->setText(ModelTextToQt(
        description.empty()
            ? "No driver: drawings cannot be imported."
            : "Current driver: " + description + ". A drawing of another CAD program is imported once saved as DXF."));
    // Without a space find gives npos and the whole description is taken; an empty description
    // falls back to "CAD". "Sample Reader" would give "Sample".
    const std::string firstWord = description.substr(0, description.find(' '));
    DefaultInstall->setText(ModelTextToQt("This is my default " + (firstWord.empty() ? "CAD" : firstWord) +
                                          " installation"));
  }
  // These three read the enabled states set above, so they come last.
  AfterImportClick();
  HatchAreasClick();
  HotTrackClick();
}

void TGroundSetForm::AfterImportClick() {
  // The save choice applies to a drawing left open, which is closed later through the link.
  const bool onClose = LeaveOpen->isEnabled() && LeaveOpen->isChecked();
  // With a closing choice, or with a source other than a drawing, the three are disabled and their
  // bits are not stored.
  for (QRadioButton* button : {PromptToSave, SaveChanges, DiscardChanges}) button->setEnabled(onClose);
}

// The box must be enabled as well as ticked, since a tick stays on a box that the source has
// disabled.
void TGroundSetForm::HatchAreasClick() { HatchScale->setEnabled(HatchGround->isEnabled() && HatchGround->isChecked()); }

void TGroundSetForm::HotTrackClick() { AutoView->setEnabled(HotTrack->isEnabled() && HotTrack->isChecked()); }

// ---- The table ----

void TGroundSetForm::RebuildTable(const std::string& checkedKeys) {
  LoadGroundCovers(MyProject->Path, GroundFile->GetText(), OverrideFile->GetText(), FTable,
                   LayerSetField->GetText(), FOverrides);
  CNframe->Fill(FTable, "", true, MyProject->LandUse);
  // The ticks belong to the rows, so they are set once the grid has been filled.
  CNframe->CheckKeys(checkedKeys);
  CNframe->ShowExtraColumns(Source() == wsDrawing);
  // Read before the list is replaced, then chosen again at the end, so a rebuild does not change
  // the default cover.
  const std::string chosen = DefaultCover->GetText();
  DefaultCover->BlankText = NoneText;
  DefaultCover->SetItems({NoneText});
  // The rows that name a drawing role's layer ("Subcats") give no curve number: no cover to default to.
  for (std::size_t i = 1; i < FTable.size(); ++i)
    if (!FTable[i].FullDesc.Text.empty() && !FTable[i].Layer.Text.empty() && HasCurveNumber(FTable[i]))
      DefaultCover->Field->addItem(ModelTextToQt(FTable[i].FullDesc.Text));
  // A cover the new table lacks is added to the list, so that changing the file does not silently
  // drop the stored default.
  ChooseText(*DefaultCover, chosen);
  // Without a table there are no covers to store, so OK is barred until a file that gives one is
  // chosen.
  btnOK->setEnabled(!FTable.empty());
}

// The override dialog also calls this from its OK, after it has changed the rows that Overrides
// gives it.
void TGroundSetForm::RebuildKeepingChecks() {
  std::string keys;
  // Read while the grid still shows the old table, as the rebuild refills it.
  CNframe->GetCheckedKeys(false, keys);
  RebuildTable(keys);
}

// Another ground-cover file starts with no ticks, because the old ones were made among the covers
// of the previous file. The override file and the layer set below keep them.
void TGroundSetForm::GroundFileFieldChange() { RebuildTable({}); }
void TGroundSetForm::OverrideFileFieldChange() { RebuildKeepingChecks(); }
void TGroundSetForm::LayerSetFieldChange() { RebuildKeepingChecks(); }

// ---- OK ----

void TGroundSetForm::ApplyTabs() {
  // What can be refused is read first, so that a refusal leaves the project as it was.
  SetErrorTab(CoversPage);
  std::string keys;
  try {
    // The keys taken here are the ones stored further down, so what passes the clash test is what
    // the project gets.
    CNframe->GetCheckedKeys(true, keys);
    // A drawing's roles and ticked covers on one layer would be read wrong by every import.
    if (Source() == 2)
      if (const std::string clash = DrawingLayerClash(FTable, DrawingImportCovers(FTable, keys), MyProject->LandUse);
          !clash.empty())
        throw Exception(clash, LayerClashHelp);
  } catch (...) {
    // The focus goes to the table that caused the refusal, and the same exception is passed on,
    // for a clash with its help page.
    CNframe->Grid->setFocus();
    throw;
  }
  if (SetErrorTab(ImportPage) && HatchScale->isEnabled())
    MyProject->SetHatchScale(static_cast<int32_t>(std::lround(HatchScale->value())));
  // From here the values go into the project; the checks of ticks and layers must stay above.
  MyProject->SetGroundCoverSettings(GroundFile->GetText(), OverrideFile->GetText(), FOverrides);
  MyProject->SetLayerSet(LayerSetField->GetText());
  MyProject->SetGroundCoversFile(keys);
  // A setting that does not apply to the chosen source is stored as empty and not left at its old
  // value. For a CSV import, soil group and default cover are cleared in this way.
  MyProject->SetDefaultHSG(DefaultSoil->isEnabled() ? DefaultSoil->GetText() : std::string());
  MyProject->SetDefaultCover(DefaultCover->isEnabled() ? DefaultCover->GetText() : std::string());
  MyProject->SetImportAreas(AreaFile->isEnabled() ? FieldFileName(*AreaFile) : std::string());
  MyProject->SetImportTc(TcFile->isEnabled() ? FieldFileName(*TcFile) : std::string());
  // These two belong to the program and not to the project, so a disabled box leaves them as they
  // are instead of clearing them.
  if (DefaultInstall->isEnabled()) Settings().ForceCAD = !DefaultInstall->isChecked();
  if (CloseProgress->isEnabled()) Settings().AutoClose = CloseProgress->isChecked();
  // Uses the same enabled and blank tests as the two file names stored above, so the bits agree
  // with those names.
  MyProject->SetImportItems(ImportFlags());
}

void TGroundSetForm::AfterApply(bool succeeded) {
  // Recalculates once the settings are stored as a whole; after a refusal nothing is calculated.
  if (succeeded) MyProject->AutoCalculate();
}
