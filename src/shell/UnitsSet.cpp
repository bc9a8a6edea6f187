// The project units dialog.
#include "shell/UnitsSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/qt/QtServices.h"
#include "project/Futils.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/Settings.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "project/Uunits.h"
#include "reports/CurveEdit.h"
#include "forms/AppException.h"
#include "forms/OtherProject.h"
#include "forms/Input2.h"
#include "shell/UnitEdit.h"
#include "shell/UnitsDefault.h"

namespace {

constexpr int UnitsHelp = 6070;
constexpr int InputUnitsHelp = 6072;
constexpr int EditFileHelp = 6076;
constexpr int CustomHelp = 6078;
constexpr int UnitsErrorHelp = 9445;
constexpr int CustomSuppressBit = 23;
constexpr int EditFileSuppressBit = 24;

// The order is tied to TUnitsSystem: FormShow casts the enum to a list index and btnOKClick casts
// the index back, so reordering the names would store another system than the one shown.
const TDynamicStringArray SystemNames{"none", "English", "Metric"};

void ShowError(const Exception& error) {
  ShowMessageDlg(error.Message, mtError, mbOK | mbHelp, {}, mrNone, 0, UnitsErrorHelp);
}

QPushButton* NewButton(const char* caption, QWidget* parent) {
  auto* button = new QPushButton(QString::fromLatin1(caption), parent);
  // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
  // one of these instead of OK.
  button->setAutoDefault(false);
  return button;
}

}  // namespace

void AddUnitsFiles(TInput2Frame* choice) {
  // An empty user folder is skipped because the pattern would shrink to a bare "*.pxu", which
  // means the current directory. Both folder settings must end in a separator, as the pattern is
  // appended directly.
  if (!Settings().UserDataFolder.empty()) choice->AddDataFiles(Settings().UserDataFolder + "*.pxu", 0);
  choice->AddDataFiles(Settings().DataFolder + "*.pxu", 0);
}

TUnitsSetForm::TUnitsSetForm(QWidget* parent, TProject* project)
    : TDialog1Form(parent, project), FScratch(std::make_unique<TProject>()) {
  setObjectName(QStringLiteral("UnitsSetForm"));
  setWindowTitle(QStringLiteral("Project Units"));
  HelpContext = UnitsHelp;
  // The scratch project follows the system the project calculates in now. The CalcUnits choice is
  // not passed on to it, in keeping with the message that new calculation units wait until the
  // project is re-opened.
  FScratch->InitCalcUnits(project->CalcSystem);
  auto* columns = new QHBoxLayout(ClientArea);
  auto* left = new QGridLayout();
  InputUnits = new TInput2Frame(ClientArea, QStringLiteral("&Input Units:"));
  ReportUnits = new TInput2Frame(ClientArea, QStringLiteral("&Report Units:"));
  btnEditInput = NewButton("Edit", ClientArea);
  btnEditReport = NewButton("Edit", ClientArea);
  // A few plain fields: Enter closes as OK does. The Edit buttons open a units file for editing
  // behind a warning, so Tab walks past them from one choice to the next rather than leaving
  // Enter to open the editor; the mouse still reaches them.
  for (QPushButton* edit : {btnEditInput, btnEditReport}) edit->setFocusPolicy(Qt::ClickFocus);
  FileUnits = new TInput2Frame(ClientArea, QStringLiteral("&File Units:"));
  CalcUnits = new TInput2Frame(ClientArea, QStringLiteral("&Calculation Units:"));
  for (TInput2Frame* choice : {FileUnits, CalcUnits}) choice->SetItems(SystemNames, -1, 1);
  LargeAreas = new QCheckBox(QStringLiteral("Use &Large Units for Areas && Volumes"), ClientArea);
  CurrencyValue = new QLineEdit(ClientArea);
  auto* currencyLabel = new QLabel(QStringLiteral("Currency S&ymbol:"), ClientArea);
  currencyLabel->setBuddy(CurrencyValue);
  btnCustom = NewButton("Custom", ClientArea);
  btnCustom->setCheckable(true);
  btnImport = NewButton("Import", ClientArea);
  left->addWidget(InputUnits, 0, 0);
  left->addWidget(btnEditInput, 0, 1);
  left->addWidget(ReportUnits, 1, 0);
  left->addWidget(btnEditReport, 1, 1);
  left->addWidget(FileUnits, 2, 0);
  left->addWidget(CalcUnits, 3, 0);
  left->addWidget(LargeAreas, 4, 0, 1, 2);
  left->addWidget(currencyLabel, 5, 0);
  left->addWidget(CurrencyValue, 5, 1);
  left->addWidget(btnCustom, 6, 0);
  left->setRowStretch(7, 1);
  columns->addLayout(left);
  auto* right = new QVBoxLayout();
  right->addWidget(new QLabel(QStringLiteral("Check items to customize.\nDouble-click any line to edit."),
                              ClientArea));
  CustomList = new QListWidget(ClientArea);
  CustomList->setObjectName(QStringLiteral("CustomList"));
  CustomList->setMinimumWidth(280);
  right->addWidget(CustomList, 1);
  right->addWidget(btnImport);
  columns->addLayout(right);

  // QComboBox emits activated only when the user picks an entry, so filling the choices in
  // FormShow does not run these handlers. Code that sets a choice itself has to call TryUnits, as
  // EditUnitsFile does.
  connect(InputUnits->Field, &QComboBox::activated, this, [this] { RunHandler([this] { InputUnitsChange(); }); });
  connect(ReportUnits->Field, &QComboBox::activated, this, [this] { RunHandler([this] { ReportUnitsChange(); }); });
  connect(CalcUnits->Field, &QComboBox::activated, this, [this] { RunHandler([this] { CalcUnitsChange(); }); });
  connect(btnEditInput, &QPushButton::clicked, this, [this] { RunHandler([this] { EditInputClick(); }); });
  connect(btnEditReport, &QPushButton::clicked, this, [this] { RunHandler([this] { EditReportClick(); }); });
  connect(btnCustom, &QPushButton::clicked, this, [this] { RunHandler([this] { btnCustomClick(); }); });
  connect(btnImport, &QPushButton::clicked, this, [this] { RunHandler([this] { btnImportClick(); }); });
  // itemChanged fires for changes made by code as well as by the user; FFilling tells
  // CustomListCheck which of the two it is.
  connect(CustomList, &QListWidget::itemChanged, this,
          [this](QListWidgetItem* item) { RunHandler([this, item] { CustomListCheck(item); }); });
  connect(CustomList, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { RunHandler([this, item] { CustomListDblClick(item); }); });
}

TUnitsSetForm::~TUnitsSetForm() = default;

const TStringList& TUnitsSetForm::ScratchUnitLines() const { return FScratch->UnitLines; }

// The pointer is good only until the next TryUnits, which empties FListUnits and loads the sets
// again. A row out of range gives null.
TUnit* TUnitsSetForm::CustomUnit(int row) const {
  return row >= 0 && row < static_cast<int>(FListUnits.size()) ? FListUnits[row] : nullptr;
}

void TUnitsSetForm::FormShow() {
  LargeAreas->setChecked(MyProject->LargeAreas);
  AddUnitsFiles(InputUnits);
  InputUnits->AddAndSelect(MyProject->InputUnitsName());
  AddUnitsFiles(ReportUnits);
  ReportUnits->AddAndSelect(MyProject->ReportUnitsName());
  FileUnits->SetIndex(static_cast<int>(MyProject->FileUnits));
  CalcUnits->SetIndex(static_cast<int>(MyProject->CalcUnits));
  // The index is read back from the control so that CalcUnitsChange compares like with like.
  FOpenCalc = CalcUnits->GetIndex();
  InputUnits->SetFocus();
  // The project's lines go in while the list is still empty. TryUnits then finds no rows to
  // rebuild them from and loads the sets with these lines as given.
  FScratch->SetCustomUnits(MyProject->UnitLines, false);
  TryUnits();
  btnCustom->setChecked(!MyProject->UnitLines.empty());
  // This runs TryUnits a second time, now with rows in the list, so the scratch lines are
  // rewritten from the checked units. FShownLines must be taken after it, or the comparison in
  // btnOKClick would set the project's text against rebuilt text.
  btnCustomClick();
  FShownLines = FScratch->UnitLines;
  CurrencyValue->setText(ModelTextToQt(MyProject->Currency));
}

bool TUnitsSetForm::TryUnits(const TStringList* importLines) {
  // An empty list means the scratch lines already hold the latest state: at the first call, while
  // Custom is up, or after a failed load. Skipping the rebuild keeps them, so customised units
  // come back when Custom is pressed again or a readable file is chosen.
  if (CustomList->count() > 0) {
    std::vector<const TUnit*> checked;
    for (int row = 0; row < CustomList->count(); ++row)
      if (CustomList->item(row)->checkState() == Qt::Checked) checked.push_back(FListUnits[row]);
    // The edits live only in the units behind the rows, which belong to the scratch set. They have
    // to be written out as lines before the list is cleared and the sets are loaded anew.
    FScratch->SetCustomUnits(UnitDefinitionLines(checked), false);
  }
  FFilling = true;
  CustomList->clear();
  FListUnits.clear();
  FFilling = false;
  FScratch->SetInputUnits(InputUnits->GetText());
  FScratch->SetReportUnits(ReportUnits->GetText());
  // Import lines follow the rebuilt ones and precede the load, so that the sets loaded next take
  // them into account.
  if (importLines) FScratch->SetCustomUnits(*importLines, true);
  try {
    FScratch->LoadUnitSets();
  } catch (const Exception& error) {
    ShowError(error);
    return false;
  }
  FillCustomList();
  return true;
}

void TUnitsSetForm::FillCustomList() {
  // With Custom up the list stays empty and the definitions rest in the scratch lines.
  if (!CustomList->isEnabled()) return;
  // Without the flag, checking a row below would reach Customise and open the editor for each
  // customised unit while the list is still being filled.
  FFilling = true;
  TUnits& units = *FScratch->ReportUnits;
  for (int i = 0; i < units.Count(); ++i) {
    auto* unit = const_cast<TUnit*>(&units.Item(i));  // the scratch set's own, edited in place
    bool listed = false;
    // The project's own definitions come first: a unit listed already is a customised one.
    for (int row = 0; row < CustomList->count() && !listed; ++row)
      if (SameText(FListUnits[row]->Name(), unit->Name())) {
        CustomList->item(row)->setCheckState(Qt::Checked);
        listed = true;
      }
    if (listed) continue;
    // Passing the list as parent appends the item, so the push_back below must follow for each new
    // row to keep row numbers and FListUnits indexes equal.
    auto* item = new QListWidgetItem(ModelTextToQt(unit->DisplayName()), CustomList);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    FListUnits.push_back(unit);
  }
  FFilling = false;
  // Wide enough for its longest name beside the check box, so that no name is cut.
  const int widest = CustomList->sizeHintForColumn(0);
  if (widest > 0)
    CustomList->setMinimumWidth(std::max(CustomList->minimumWidth(),
                                         widest + 2 * CustomList->frameWidth() +
                                             CustomList->verticalScrollBar()->sizeHint().width()));
}

void TUnitsSetForm::btnCustomClick() {
  // The button has already toggled when clicked arrives. The enabled state must be set before
  // TryUnits, because FillCustomList reads it to decide whether to list anything.
  CustomList->setEnabled(btnCustom->isChecked());
  TryUnits();
  CustomList->setVisible(btnCustom->isChecked());
  btnImport->setVisible(btnCustom->isChecked());
  adjustSize();
}

// Takes a checked row through the warning and the editor. The editor changes the unit in place,
// and the next TryUnits turns it into a custom line. Unchecking needs no work here, since that
// same rebuild leaves unchecked rows out.
void TUnitsSetForm::Customise(QListWidgetItem* item) {
  const int row = CustomList->row(item);
  if (row < 0 || item->checkState() != Qt::Checked) return;
  bool customised = false;
  if (ShowMessageDlg("Custom units can have a significant effect\ron your results.  Please use with care.",
                     mtInformation, mbOK | mbCancel, {}, mrOk, CustomSuppressBit, CustomHelp) == mrOk) {
    TUnitEditForm editor(this, FListUnits[row], Trim(QtTextToModel(CurrencyValue->text())));
    customised = editor.exec() == QDialog::Accepted;
  }
  // Cancelling the warning or the editor unchecks the row, under the flag so that the change does
  // not come back here as a user's click.
  if (!customised) {
    FFilling = true;
    item->setCheckState(Qt::Unchecked);
    FFilling = false;
  }
}

void TUnitsSetForm::CustomListCheck(QListWidgetItem* item) {
  if (!FFilling) Customise(item);
}

void TUnitsSetForm::CustomListDblClick(QListWidgetItem* item) {
  if (!item) return;
  // The check is set silently and Customise called once by hand. Otherwise a new check would open
  // the editor twice, while a row already checked would send no signal at all.
  FFilling = true;
  item->setCheckState(Qt::Checked);
  FFilling = false;
  Customise(item);
}

void TUnitsSetForm::InputUnitsChange() {
  // The warning comes once per dialog, and only for a project that has nodes. It offers no way
  // back, so the new units are tried in either case.
  if (!FInputWarned && MyProject->NodeCount(false) > 0) {
    FInputWarned = true;
    ShowMessageDlg("Changing the input units may affect your\rexisting data.  Press \"Help\" for details.",
                   mtInformation, mbOK | mbHelp, {}, mrNone, 0, InputUnitsHelp);
  }
  TryUnits();
}

void TUnitsSetForm::ReportUnitsChange() { TryUnits(); }

void TUnitsSetForm::CalcUnitsChange() {
  // Going back to the system the dialog opened with gives no message, and the message is shown at
  // most once.
  if (!FCalcWarned && CalcUnits->GetIndex() != FOpenCalc) {
    FCalcWarned = true;
    ShowMessageDlg("New calculation units will take effect only\rafter the project is saved and re-opened.",
                   mtInformation, mbOK);
  }
}

void TUnitsSetForm::EditUnitsFile(TInput2Frame* choice) {
  const std::string setName = choice->GetText();
  if (setName.empty()) {
    ShowMessageDlg("Please select a file first", mtInformation, mbOK);
    return;
  }
  if (ShowMessageDlg("This is an advanced feature - Use with care!\r\rPlease consider the 'Custom' button instead.",
                     mtWarning, mbOK | mbCancel | mbHelp, {}, mrOk, EditFileSuppressBit, EditFileHelp) != mrOk)
    return;
  std::string saved;
  try {
    TStringList lines;
    // The lines are not used further; reading them first raises the error before an editor opens
    // on a file that cannot be read.
    TUnits::ReadUnitsFile(setName, lines);  // reports a missing or unreadable file
    TCurveEditForm editor(this, TUnits::UnitsFilePath(setName));
    // The installed data folder may be read-only: edited units files go to the user's folder.
    editor.SaveFolder = Settings().UserDataFolder;
    editor.exec();
    saved = editor.SavedName();
  } catch (const Exception& error) {
    ShowError(error);
    return;
  }
  // No saved name means there is nothing new to offer or load.
  if (saved.empty()) return;
  // Both choices offer the saved file, but only the one whose Edit button was clicked switches to
  // it. The sets are loaded again even under an unchanged name, as the contents may differ.
  InputUnits->AddItem(saved);
  ReportUnits->AddItem(saved);
  choice->SetText(saved);
  TryUnits();
}

void TUnitsSetForm::EditInputClick() { EditUnitsFile(InputUnits); }
void TUnitsSetForm::EditReportClick() { EditUnitsFile(ReportUnits); }

void TUnitsSetForm::btnImportClick() {
  std::string fileName;
  if (!ChooseOtherProject("Import Custom Units from another project", MyProject->Path, fileName)) return;
  TStringList lines;
  try {
    TProject other;
    other.Name = "Import";  // a named project reads only the sections asked for
    LoadProjectFromFile(other, fileName, lmNoNodes, lsUnits);
    // The lines are copied out because the other project ends with this block. An Exception while
    // loading it leaves the scratch project untouched.
    lines = other.UnitLines;
  } catch (const Exception& error) {
    ShowError(error);
    return;
  }
  TryUnits(&lines);
}

void TUnitsSetForm::btnOKClick() {
  // This last run picks up edits made since the previous one and proves that both sets load. On
  // failure the dialog stays open and the project has not been touched.
  if (!TryUnits()) return;
  // With Custom up the project loses its custom units, although the scratch project still holds
  // them.
  TStringList lines = btnCustom->isChecked() ? FScratch->UnitLines : TStringList{};
  // The lines are rebuilt from the list in a form of their own: unchanged definitions keep the
  // project's text as it stands.
  if (lines == FShownLines) lines = MyProject->UnitLines;
  // If nothing was customised anew, lines is now the project's own text and this step is skipped.
  // If Custom was released on a project with definitions, lines is empty, differs, and clears
  // them.
  if (lines != MyProject->UnitLines) {
    MyProject->SetCustomUnits(lines, false);
    MyProject->Changed(false, true, true);
  }
  MyProject->SetLargeAreas(LargeAreas->isChecked());
  MyProject->SetInputUnits(InputUnits->GetText());
  MyProject->SetReportUnits(ReportUnits->GetText());
  MyProject->SetFileUnits(static_cast<TUnitsSystem>(FileUnits->GetIndex()));
  MyProject->SetCalcUnits(static_cast<TUnitsSystem>(CalcUnits->GetIndex()));
  MyProject->SetCurrency(Trim(QtTextToModel(CurrencyValue->text())));
  // Calculation comes after all the setters so that it sees the complete new choice.
  MyProject->AutoCalculate();
  accept();
}

void ShowUnitsSettings(QWidget* owner, TProject* project) {
  if (project) {
    TUnitsSetForm form(owner, project);
    form.exec();
  } else {
    TUnitsDefaultForm form(owner);
    form.exec();
  }
}
