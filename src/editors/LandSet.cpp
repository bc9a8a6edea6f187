// The land-use settings dialog.
#include "editors/LandSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "editors/FieldValues.h"
#include "platform/Services.h"
#include "project/Futils.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "runoff/Subcat.h"
#include "forms/AppException.h"
#include "forms/OtherProject.h"
#include "forms/Input1.h"
#include "forms/Input2.h"
#include "forms/Input3.h"
#include "forms/InputBox.h"
#include "forms/StringGrid.h"
#include "platform/qt/Attendance.h"

namespace {

constexpr int LandSetHelp = 6150;
constexpr int GeneralHelp = 6151;
constexpr int LandUsesHelp = 6152;
constexpr int DisabledSuppressBit = 20;
constexpr int PollutantColumnWidth = 64;
// Column 0 holds the line number and column 1 the land-use name, so pollutant j of the project is
// in column 2 + j.
constexpr int FirstPollutantColumn = 2;

// In the order of TPollutantMode: ShowSettings and ReadGeneral cast between the enumeration and
// the combo's index, so a name added or moved here needs the same change there.
const TDynamicStringArray ModeNames{"Entire Project", "Project Land-Use", "Each Subcatchment",
                                    "Subcatchment Land-Use", "Use actual runoff"};

// Qt makes push buttons in a dialog auto-default, so Enter could press one of these while the user
// is typing; turning that off leaves Enter to the dialog's own buttons.
QPushButton* NewButton(const char* caption, QWidget* parent) {
  auto* button = new QPushButton(QString::fromLatin1(caption), parent);
  button->setAutoDefault(false);
  return button;
}

}  // namespace

// Blanks inside the name become hyphens, one for one, since a name with blanks would be read back
// as several: " Total Phosphorus " becomes "Total-Phosphorus". A name of blanks alone comes back
// empty.
std::string PollutantName(const std::string& typed) {
  std::string name = Trim(typed);
  std::replace(name.begin(), name.end(), ' ', '-');
  return name;
}

// Returns the message to show, or an empty string for a name that can be used. An empty name
// passes too. The bracket is refused in first place, the equals sign anywhere.
std::string LandUseNameFault(const std::string& name) {
  if (name.find('=') != std::string::npos) return "A land-use name can't contain \"=\"";
  if (name.starts_with("[")) return "A land-use name can't start with \"[\"";
  if (SameText(name, "Pollutants")) return "\"Pollutants\" can't be used as a land-use name";
  return {};
}

TLandSetForm::TLandSetForm(TProject* project) : TDialog2Form(project, nullptr) {
  setObjectName(QStringLiteral("LandSetForm"));
  setWindowTitle(QStringLiteral("Land-Use Settings"));
  HelpContext = LandSetHelp;
  SetSizeable(true);
  General->HelpContext = GeneralHelp;
  auto* general = new QVBoxLayout(General);
  DoLandUse = new QCheckBox(QStringLiteral("Report &Land-Use"), General);
  btnClearData = NewButton("&Remove Land-Use data...", General);
  DoLoading = new QCheckBox(QStringLiteral("&Report &Pollutant Loading"), General);
  PolMode = new TInput2Frame(General, QStringLiteral("Calculate Imperviousness for:"));
  PolMode->SetItems(ModeNames);
  LoadingRain = new TInput1Frame(General, QStringLiteral("&Rainfall Depth:"), "RainDepth");
  LoadingFactor = new TInput1Frame(General, QStringLiteral("&Correction Factor:"), "UnityCoef");
  auto* top = new QHBoxLayout();
  top->addWidget(DoLandUse);
  top->addWidget(btnClearData);
  general->addLayout(top);
  for (QWidget* widget : {static_cast<QWidget*>(DoLoading), static_cast<QWidget*>(PolMode),
                          static_cast<QWidget*>(LoadingRain), static_cast<QWidget*>(LoadingFactor)})
    general->addWidget(widget);
  general->addStretch(1);

  LandUses = AddTab(QStringLiteral("Land-Uses"), LandUsesHelp);
  auto* landUses = new QVBoxLayout(LandUses);
  LandUsesTable = new TInput3Frame(LandUses, {"Line", "Land-Use"});
  // Cell numbers of the grid itself therefore start two rows above the table's data rows; Renumber
  // adds FixedRows for this reason.
  LandUsesTable->Grid->SetFixedRows(2);
  landUses->addWidget(LandUsesTable, 1);
  MenuAddPollutant = new QAction(QStringLiteral("&Add Pollutant..."), this);
  MenuRenamePollutant = new QAction(QStringLiteral("&Rename Pollutant..."), this);
  MenuDeletePollutant = new QAction(QStringLiteral("&Delete Pollutant"), this);
  LandUsesTable->PopupMenu->addSeparator();
  for (QAction* item : {MenuAddPollutant, MenuRenamePollutant, MenuDeletePollutant})
    LandUsesTable->PopupMenu->addAction(item);
  auto* buttons = new QHBoxLayout();
  btnAddPollutant = NewButton("Add &Pollutant...", LandUses);
  btnImportPollutant = NewButton("&Import Pollutants...", LandUses);
  buttons->addWidget(btnAddPollutant);
  buttons->addWidget(btnImportPollutant);
  buttons->addStretch(1);
  landUses->addLayout(buttons);

  // Connects a signal to a member function by way of RunHandler, so every handler below runs under
  // the same wrapper. Signal arguments such as the checked state are dropped: the handlers ask the
  // controls themselves.
  const auto on = [this](auto* sender, auto signal, void (TLandSetForm::*handler)()) {
    connect(sender, signal, this, [this, handler] { RunHandler([this, handler] { (this->*handler)(); }); });
  };
  on(DoLandUse, &QCheckBox::clicked, &TLandSetForm::DoLandUseClick);
  on(DoLoading, &QCheckBox::clicked, &TLandSetForm::DoLoadingClick);
  // Choosing a mode decides whether the rain fields apply, so it runs the same update of the
  // controls as the loading check box.
  on(PolMode->Field, &QComboBox::activated, &TLandSetForm::DoLoadingClick);
  on(btnClearData, &QPushButton::clicked, &TLandSetForm::btnClearDataClick);
  on(btnAddPollutant, &QPushButton::clicked, &TLandSetForm::btnAddPollutantClick);
  on(MenuAddPollutant, &QAction::triggered, &TLandSetForm::btnAddPollutantClick);
  on(MenuRenamePollutant, &QAction::triggered, &TLandSetForm::MenuRenamePollutantClick);
  on(MenuDeletePollutant, &QAction::triggered, &TLandSetForm::MenuDeletePollutantClick);
  on(btnImportPollutant, &QPushButton::clicked, &TLandSetForm::btnImportPollutantClick);
  // The pollutant items depend on the column under the cursor, so they are enabled anew each time
  // the menu opens.
  on(LandUsesTable->PopupMenu, &QMenu::aboutToShow, &TLandSetForm::LandUsesTablePopupMenuPopup);
  resize(560, 420);
}

int TLandSetForm::PollutantColumns() const {
  return std::max(0, LandUsesTable->Grid->ColCount() - FirstPollutantColumn);
}

void TLandSetForm::AddPollutantColumn(const std::string& name) {
  // The old column count is the index of the new last column. Appending keeps the columns in the
  // order of the pollutants, on which the mapping from column to pollutant index rests.
  const int column = LandUsesTable->Grid->ColCount();
  LandUsesTable->Grid->SetColCount(column + 1);
  LandUsesTable->SetColumnHeader(column, name, &MyProject->GetIOUnit("PolConcen"));
  LandUsesTable->SetColumnWidth(column, PollutantColumnWidth);
}

// Gives the row of a land use, adding it in alphabetical place if it is not listed, or -1 for a
// blank name. Case is ignored, and a name already listed keeps its spelling. The search stops at
// the first name that sorts later, so it relies on the rows being in order: with "Forest" and
// "Urban" listed, "Meadow" is inserted at row 1.
int TLandSetForm::FindOrInsert(const std::string& name) {
  if (Trim(name).empty()) return -1;
  const std::string upper = UpperCase(name);
  const int used = LandUsesTable->UsedRowCount();
  for (int row = 0; row < used; ++row) {
    const std::string listed = UpperCase(LandUsesTable->GetCellText(1, row));
    if (listed == upper) return row;
    if (listed > upper) {
      LandUsesTable->InsertBlankRow(row);
      LandUsesTable->SetCellText(1, row, name);
      return row;
    }
  }
  // No listed name sorts later, so the new one goes into the first unused row.
  LandUsesTable->SetCellText(1, used, name);
  return used;
}

// Numbers are written by position, so this has to follow any insertion; ScanSubAreas calls it when
// its own are done.
void TLandSetForm::Renumber() {
  TStringGrid* grid = LandUsesTable->Grid;
  for (int row = 0; row < LandUsesTable->DataRowCount(); ++row)
    grid->SetCell(0, row + grid->FixedRows(), std::to_string(row + 1));
}

void TLandSetForm::ScanSubAreas() {
  // Counted from zero on each scan, because DoLandUseClick scans again after assigning land uses.
  // FAssignable is a part of FUnassigned: the sub-areas without a land use that do have a CNindex.
  FUnassigned = 0;
  FAssignable = 0;
  for (TNode* node : MyProject->Nodes) {
    const auto* subcat = dynamic_cast<const TSubcat*>(node);
    if (!subcat) continue;
    for (int i = 0; i < subcat->SubAreaCount(); ++i) {
      const TSubArea& area = subcat->GetSubArea(i);
      if (area.LandUse.empty()) {
        ++FUnassigned;
        if (!area.CNindex.empty()) ++FAssignable;
      }
      // Land uses found in sub-areas are listed even if the project has no entry for them. For an
      // unassigned area the name is empty, and the call changes nothing.
      FindOrInsert(area.LandUse);
    }
  }
  Renumber();
}

void TLandSetForm::FillTable() {
  LandUsesTable->ClearTable();
  // Old pollutant columns go from the last one back, which leaves the indexes of the others alone.
  // The columns must be rebuilt before the rows, since the concentrations below are written into
  // them.
  while (LandUsesTable->Grid->ColCount() > FirstPollutantColumn)
    LandUsesTable->DeleteColumn(LandUsesTable->Grid->ColCount() - 1);
  for (int j = 0; j < MyProject->PollutantCount(); ++j) AddPollutantColumn(MyProject->GetPollutant(j).Name);
  for (const TLandUse& landUse : MyProject->LandUses.Items) {
    const int row = FindOrInsert(landUse.Name);
    if (row < 0) continue;
    for (int j = 0; j < MyProject->PollutantCount(); ++j)
      LandUsesTable->SetCellValueOrBlank(FirstPollutantColumn + j, row, landUse.GetConcentration(j));
  }
  // A project with no land uses yet is offered the names that its ground covers carry, as rows
  // without concentrations. The loop leaves out entry 0 of the list.
  if (MyProject->LandUses.IsEmpty()) {
    const TGroundList& covers = MyProject->GroundCovers();
    for (std::size_t i = 1; i < covers.size(); ++i) FindOrInsert(covers[i].LandUse.Text);
  }
  ScanSubAreas();
}

void TLandSetForm::ShowSettings() {
  DoLandUse->setChecked(MyProject->LandUse);
  DoLoading->setChecked(MyProject->Loading);
  PolMode->SetIndex(static_cast<int>(MyProject->LoadingMode));
  LoadingRain->SetValue(MyProject->LoadingRain);
  LoadingFactor->SetValue(MyProject->LoadingFactor);
  // Derives from the values just set which controls are enabled and whether the Land-Uses tab is
  // visible, so it has to come last.
  DoLoadingClick();
}

void TLandSetForm::FormShow() {
  FillTable();
  ShowSettings();
}

// Brings the controls into line with the two check boxes and the mode, from the top down: land-use
// reporting governs loading, loading governs the mode, and the mode governs the rain fields. The
// loading box must be cleared before the lines that read it, or the mode and rain fields would
// stay enabled with reporting off.
void TLandSetForm::DoLoadingClick() {
  const bool landUse = DoLandUse->isChecked();
  btnClearData->setEnabled(!landUse);
  SetTabVisible(LandUses, landUse);
  if (!landUse) DoLoading->setChecked(false);
  DoLoading->setEnabled(landUse);
  PolMode->SetEnabled(DoLoading->isChecked());
  // With SubcatRunoff, the "Use actual runoff" mode, no rainfall depth or correction factor is
  // entered, so both fields are disabled and ReadGeneral leaves the stored values alone.
  const bool rain = DoLoading->isChecked() &&
                    PolMode->GetIndex() != static_cast<int>(TPollutantMode::SubcatRunoff);
  LoadingRain->SetEnabled(rain);
  LoadingFactor->SetEnabled(rain);
}

void TLandSetForm::DoLandUseClick() {
  DoLoadingClick();
  if (!DoLandUse->isChecked()) {
    ShowMessageDlg("Land-use reporting has been disabled,\rbut all land-use data is retained.",
                   mtInformation, mbOK, {}, mrOk, DisabledSuppressBit);
    return;
  }
  // The counts come from the latest scan. If 10 sub-areas have no land use and none of them has a
  // CNindex, the question is not asked.
  if (FAssignable > 0 &&
      ShowMessageDlg(std::to_string(FUnassigned) + " Sub-areas do not have land-use assignments.\r" +
                         std::to_string(FAssignable) + " of these can be automatically assigned.\r\r" +
                         "Set default land-use for these areas?",
                     mtConfirmation, mbYes | mbNo) == mrYes) {
    // Works on the project at once, not when the dialog is applied. The scan after it lists the
    // names just assigned and renews both counts, so the question does not come back with old
    // numbers.
    MyProject->AssignGroundCovers(true, false);
    ScanSubAreas();
  }
}

void TLandSetForm::btnClearDataClick() {
  // Removal is meant for a project whose land-use reporting is switched off; DoLoadingClick
  // disables the button otherwise.
  if (DoLandUse->isChecked()) return;
  if (ShowMessageDlg("Remove ALL land-use data\rfrom the current project?", mtConfirmation,
                     mbYes | mbNo) != mrYes)
    return;
  // Takes effect at once, whatever the dialog's own outcome.
  MyProject->ClearAllLandUses();
  MyProject->ClearPollutants();
  MyProject->SetLoadingRain(0);
  MyProject->SetLoadingFactor(1);
  MyProject->SetLoadingMode(TPollutantMode::Project);
  MyProject->SetLandUse(false);
  MyProject->Changed(true, true, true);
  // The table and fields still show the removed data; both are loaded again from the project, or
  // applying the dialog would write it back.
  FillTable();
  ShowSettings();
}

// Gives the cleaned name, or an empty string if there is none or another column already has it; a
// duplicate is reported here, so callers just stop. Renaming passes its own column as the
// exception, which lets a name be kept; adding passes -1, which matches no column.
std::string TLandSetForm::AcceptPollutantName(const std::string& typed, int except) {
  const std::string name = PollutantName(typed);
  if (name.empty()) return {};
  for (int column = FirstPollutantColumn; column < LandUsesTable->Grid->ColCount(); ++column)
    if (column != except && SameText(LandUsesTable->GetColumnTitle(column), name)) {
      ShowMessageDlg("Pollutant \"" + name + "\" is already defined", mtError, mbOK);
      return {};
    }
  return name;
}

void TLandSetForm::btnAddPollutantClick() {
  std::string typed;
  if (!InputBoxes().InputQuery("Define New Pollutant", "Pollutant name?", typed)) return;
  const std::string name = AcceptPollutantName(typed, -1);
  if (name.empty()) return;
  // Adds to the table alone; the project gets the pollutant when ReadLandUses' result is stored.
  // Entering a pollutant also switches loading on, since its values would otherwise go unreported.
  AddPollutantColumn(name);
  DoLoading->setChecked(true);
  DoLoadingClick();
}

void TLandSetForm::MenuRenamePollutantClick() {
  const int column = LandUsesTable->GetCol();
  if (column < FirstPollutantColumn) return;
  std::string typed = LandUsesTable->GetColumnTitle(column);
  if (!InputBoxes().InputQuery("Define New Pollutant", "Pollutant name?", typed)) return;
  // Renaming follows the rule of adding: a name with blanks would read back as several pollutants.
  const std::string name = AcceptPollutantName(typed, column);
  // The values and unit of the column stay. Because the title no longer matches the project's
  // pollutant, ReadLandUses then reads the cells as displayed instead of taking the stored values.
  if (!name.empty()) LandUsesTable->SetColumnHeader(column, name, LandUsesTable->GetColumnUnit(column));
}

void TLandSetForm::MenuDeletePollutantClick() {
  const int column = LandUsesTable->GetCol();
  // Columns to the right move one place left, so pollutant 1 ends up at index 0. ReadLandUses
  // compares the title as well as the position, and so does not take the stored value of the
  // deleted pollutant for it.
  if (column >= FirstPollutantColumn) LandUsesTable->DeleteColumn(column);
}

void TLandSetForm::LandUsesTablePopupMenuPopup() {
  const bool pollutant = LandUsesTable->GetCol() >= FirstPollutantColumn;
  MenuRenamePollutant->setEnabled(pollutant);
  MenuDeletePollutant->setEnabled(pollutant);
}

void TLandSetForm::btnImportPollutantClick() {
  std::string fileName;
  if (!ChooseOtherProject("Import Pollutants from another project", MyProject->Path, fileName)) return;
  // Asked just when there are columns to lose, and asked before the project is touched, since the
  // import changes it directly.
  if (PollutantColumns() > 0 &&
      ShowMessageDlg("Replace current pollutants?\r\rThis will update the current project and cannot be canceled!",
                     mtWarning, mbOK | mbCancel) != mrOk)
    return;
  TBusyCursorScope busy;
  // The imported concentrations belong to the imported pollutants: concentrations of the old
  // ones would otherwise stand in front of them and shift every column.
  MyProject->LandUses.ClearLoads();
  MyProject->Changed(false, true, true);
  LoadProjectFromFile(*MyProject, fileName, lmNoNodes, lsLandUse);
  // Rebuilt from the project, so names and concentrations typed into the table but not yet applied
  // are replaced.
  FillTable();
}

// Works in two steps: the table is checked and read now, while a refusal can still leave the
// project untouched, and the returned function stores the result later. Nothing before the return
// changes the project.
std::function<void()> TLandSetForm::ReadLandUses() {
  const int used = LandUsesTable->UsedRowCount();
  const int pollutants = PollutantColumns();
  // A copy, because the returned function clears the project's land uses and still needs to know
  // how many values each of them had.
  const TLandUses before = MyProject->LandUses;
  std::vector<std::string> names(used);
  std::vector<std::vector<double>> values(used, std::vector<double>(pollutants, 0.0));
  for (int row = 0; row < used; ++row) {
    names[row] = Trim(LandUsesTable->GetCellText(1, row));
    // The error carries the row and the name column, so the user can be led to the cell at fault.
    if (const std::string fault = LandUseNameFault(names[row]); !fault.empty())
      throw EInputError(fault, LandUsesTable, row, 1, LandUsesHelp);
    const TLandUse* old = before.Find(names[row]);
    for (int j = 0; j < pollutants; ++j) {
      const int column = FirstPollutantColumn + j;
      // Position and title must both agree. After a rename, a deletion or an addition the index
      // alone could point to another pollutant's stored value.
      const bool samePollutant = j < MyProject->PollutantCount() &&
                                 MyProject->GetPollutant(j).Name == LandUsesTable->GetColumnTitle(column);
      // A cell still showing its stored value keeps that value unrounded.
      if (old && samePollutant &&
          LandUsesTable->GetCellText(column, row) ==
              (old->GetConcentration(j) == 0
                   ? std::string()
                   : LandUsesTable->GetColumnUnit(column)->FormatValue(old->GetConcentration(j), false)))
        values[row][j] = old->GetConcentration(j);
      else
        values[row][j] = LandUsesTable->GetCellValueOrZero(column, row);
    }
  }
  std::vector<std::string> titles;
  for (int j = 0; j < pollutants; ++j) titles.push_back(LandUsesTable->GetColumnTitle(FirstPollutantColumn + j));
  // Everything is captured by value, since the function runs after this method has returned and
  // its locals are gone.
  return [this, names, values, titles, before] {
    MyProject->ClearLandUses();
    MyProject->ClearPollutants();
    // Added in column order, so that index j means the same pollutant in the project as in the
    // rows of values.
    for (const std::string& title : titles) MyProject->AddPollutant(title);
    for (std::size_t row = 0; row < names.size(); ++row) {
      TLandUse* landUse = MyProject->LandUses.Find(names[row], true);
      if (!landUse) continue;
      const TLandUse* old = before.Find(names[row]);
      // For a land use that held one value, a row of 5, 0, 0 writes index 0 alone, while 5, 0, 2
      // writes indexes 0 and 2. Had it held two, the 0 at index 1 would be written as well.
      const int stored = old ? old->ConcentrationCount() : 0;
      for (std::size_t j = 0; j < titles.size(); ++j)
        // A land use keeps as many values as it had: trailing zeros it never held stay unwritten.
        if (values[row][j] != 0 || static_cast<int>(j) < stored)
          landUse->SetConcentration(static_cast<int>(j), values[row][j]);
    }
  };
}

std::function<void()> TLandSetForm::ReadGeneral() {
  const bool landUse = DoLandUse->isChecked();
  const bool loading = DoLoading->isChecked();
  // Disabled controls are not stored: with loading off the project keeps its mode, and without
  // rain input it keeps its depth and factor, ready for when loading is switched on again.
  const bool modeRead = PolMode->isEnabled();
  const auto mode = static_cast<TPollutantMode>(PolMode->GetIndex());
  const bool rainRead = LoadingRain->isEnabled();
  // The project's present value goes in along with the field. Both numbers are read here and not
  // in the returned function, so a field that does not read raises before anything is stored.
  const double rain = rainRead ? KeptValue(*LoadingRain, MyProject->LoadingRain) : 0;
  const double factor = rainRead ? KeptValue(*LoadingFactor, MyProject->LoadingFactor) : 0;
  return [=, this] {
    MyProject->SetLandUse(landUse);
    MyProject->SetLoading(loading);
    if (modeRead) MyProject->SetLoadingMode(mode);
    if (rainRead) {
      MyProject->SetLoadingRain(rain);
      MyProject->SetLoadingFactor(factor);
    }
  };
}

void TLandSetForm::ApplyTabs() {
  // Every tab is read and checked before any is stored, so that a refusal leaves the project as
  // it was: Cancel then has nothing to take back, and what Remove and Import did at once stays.
  std::vector<std::function<void()>> stores;
  if (SetErrorTab(General)) stores.push_back(ReadGeneral());
  if (SetErrorTab(LandUses)) stores.push_back(ReadLandUses());
  // Reached when every read above has succeeded. The general settings are stored before the land
  // uses.
  for (const std::function<void()>& store : stores) store();
}

void TLandSetForm::AfterApply(bool succeeded) {
  // Runs the same for success and failure, since Remove and Import may have changed the project
  // already; the recalculation alone depends on success.
  MyProject->MessagesPending = true;
  MyProject->Changed(false, true, true);
  if (succeeded) MyProject->AutoCalculate();
  RaiseWindow(this);
}

void ShowLandUseSettings(TProject* project) {
  // Without a project there is nothing to edit, and the form uses its project without checking.
  // The dialog is modal and lives on the stack, so it is gone when this returns.
  if (!project) return;
  TLandSetForm form(project);
  form.exec();
}
