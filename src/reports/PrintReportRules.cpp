// The print-report dialog's behaviour before a job: how it opens, which choices enable which,
// the state text and the named settings.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

#include "platform/qt/QtServices.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "project/forms/FormUtils.h"
#include "reports/PrintReport.h"
#include "reports/PrintReportState.h"
#include "forms/Input1.h"
#include "forms/Input2.h"

namespace {

constexpr TNodeType PrintableTypes[] = {ntSubcat, ntReach, ntPond, ntLink};

TReportSettingsList::iterator FindSet(TReportSettingsList& sets, const std::string& name) {
  return std::find_if(sets.begin(), sets.end(),
                      [&](const TReportSettings& set) { return SameText(set.Name, name); });
}

void ShowSetMessage(const std::string& first, const std::string& second) {
  ShowMessageDlg(first + "\r\r" + second, mtInformation, mbOK);
}

}  // namespace

// ---- Opening ----

void TPrintReportForm::FormShow() {
  TProgramSettings& settings = Settings();
  if (settings.ManPrints > 0) settings.ManPrints = 0;
  TProject& project = *FProject;
  const int selected = project.SelectedCount(true);

  EventSelect->clear();
  for (const std::string& name : project.EventNames()) {
    auto* item = new QListWidgetItem(ModelTextToQt(name), EventSelect);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
  }
  EventSelect->setEnabled(false);
  SelectedEvents->setEnabled(project.EventCount() > 0);
  DoEventList->setEnabled(project.RainEventCount() > 0);
  DoMultiEvent->setEnabled(false);

  int calculable = 0;
  for (const TNode* node : project.Nodes) calculable += node->IsCalcNode() ? 1 : 0;
  AllNodes->setText(QString("&All %1 Nodes").arg(calculable));
  if (selected == 0) {
    SelectedNodes->setEnabled(false);
  } else {
    SelectedNodes->setText(QString("%1 Selected &Node(s)").arg(selected));
    SelectedNodes->setChecked(true);
  }

  TDynamicStringArray types{NodeTypeToStr(ntAny)};
  for (const TNodeType type : PrintableTypes) types.push_back(NodeTypeToStr(type));
  WhichType->SetItems(types);

  const bool projectItems = selected != 1;
  for (QCheckBox* box : {DoDiagram, DoNodeListing, DoAreaListing, DoSoilListing})
    box->setChecked(projectItems);
  const bool hasNotes = !project.Notes.empty();
  DoProjNotes->setEnabled(hasNotes);
  DoProjNotes->setChecked(hasNotes);
  DoProjPrivate->setEnabled(hasNotes);
  DoLandListing->setEnabled(project.LandUse);
  DoLandListing->setChecked(project.LandUse && projectItems);
  DoNotes->setChecked(true);
  DoPrivate->setChecked(false);
  DoMessages->setChecked(true);

  ResetFirstPage();
  NodeItemClick();
  DoListingClick();
  Print3d->setChecked(settings.Graph3D);
  Color->setChecked(settings.PrintColors);
  FillSettingNames();

  if (!settings.ReportOptions.empty()) {
    settings.ReportOptions = UpgradeReportOptions(settings.ReportOptions);
    SetDialogState(settings.ReportOptions);
  }
  ExtraHead1->setText(ModelTextToQt(settings.ExtraPageHead));
}

void TPrintReportForm::ResetFirstPage() {
  const TProgramSettings& settings = Settings();
  FirstPage->SetText(IntToStr(settings.ResetPage ? 1 : settings.NextPageNumber));
}

void TPrintReportForm::FillSettingNames() {
  TDynamicStringArray names;
  for (const TReportSettings& set : Settings().ReportSettings) names.push_back(set.Name);
  SettingName->SetItems(names);
  SettingName->SetEditable(true);
  SettingName->Field->setCurrentIndex(-1);
  SettingName->Field->setEditText({});
}

// ---- Enabling rules ----

void TPrintReportForm::RainfallClick() {
  const bool selected = SelectedEvents->isChecked();
  EventSelect->setEnabled(selected);
  if (DoEventList->isEnabled() && selected) DoEventList->setChecked(true);
  DoMultiEvent->setEnabled(selected);
}

void TPrintReportForm::SetAllEvents(int how) {
  SelectedEvents->setChecked(true);
  for (int i = 0; i < EventSelect->count(); ++i) {
    QListWidgetItem* item = EventSelect->item(i);
    const bool checked = how == 2 ? item->checkState() != Qt::Checked : how == 1;
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  }
}

void TPrintReportForm::btnAllEventsClick() { SetAllEvents(1); }
void TPrintReportForm::btnNoEventsClick() { SetAllEvents(0); }
void TPrintReportForm::btnInvertEventsClick() { SetAllEvents(2); }

void TPrintReportForm::NodeSelectClick() {
  if (FProject->SelectedCount(true) != 1) return;
  const bool all = AllNodes->isChecked();
  for (QCheckBox* box : {DoDiagram, DoNodeListing, DoAreaListing, DoSoilListing, DoGroundListing})
    box->setChecked(all);
  if (DoLandListing->isEnabled()) DoLandListing->setChecked(all);
}

void TPrintReportForm::DoListingClick() {
  bool any = false;
  for (const QCheckBox* box : {DoNodeListing, DoAreaListing, DoSoilListing, DoGroundListing,
                               DoLandListing, DoPipeListing})
    any = any || box->isChecked();
  DoNodeTotals->setEnabled(any);
}

void TPrintReportForm::NodeItemClick() {
  const bool summary = DoSummary->isChecked();
  for (QCheckBox* box : {DoNotes, DoPrivate, DoMessages}) box->setEnabled(summary);
  const bool plots =
      DoHydroChart->isChecked() || DoDischChart->isChecked() || DoStoreChart->isChecked();
  const int kinds = int(summary) + int(DoProfiles->isChecked()) + int(plots);
  const bool tables =
      DoHydroTable->isChecked() || DoDischTable->isChecked() || DoStoreTable->isChecked();
  const bool combine = kinds <= 1 && !tables && !DoWizards->isChecked();
  CombineNodes->setEnabled(combine);
  CombineNodes->setChecked(combine);
}

// ---- State text ----

std::string TPrintReportForm::GetDialogState() const {
  const std::vector<QWidget*> controls = StateControls();
  std::string state;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    int value = 0;
    if (const auto* button = qobject_cast<const QAbstractButton*>(controls[i]))
      value = button->isChecked() ? 1 : 0;
    else if (const auto* choice = qobject_cast<const TInput2Frame*>(controls[i]))
      value = choice->Field->currentIndex();
    state += StateCharacter(DialogStateControls[i], value);
  }
  return state;
}

void TPrintReportForm::SetDialogState(const std::string& state) {
  const std::vector<QWidget*> controls = StateControls();
  const std::size_t count = std::min(state.size(), controls.size());
  for (std::size_t i = 0; i < count; ++i) {
    const char character = state[i];
    const TStateControl kind = DialogStateControls[i];
    if (!StateCharacterFits(kind, character)) return;
    if (!controls[i]->isEnabled()) continue;
    if (kind == TStateControl::Check) {
      static_cast<QCheckBox*>(controls[i])->setChecked(character == 'C');
    } else if (kind == TStateControl::Radio) {
      if (character == 'B') static_cast<QRadioButton*>(controls[i])->setChecked(true);
    } else {
      QComboBox* field = static_cast<TInput2Frame*>(controls[i])->Field;
      const int index = character == '/' ? -1 : character - '0';
      // A list that has since grown shorter keeps its choice.
      if (index < field->count()) field->setCurrentIndex(index);
    }
  }
}

// ---- Named settings ----

void TPrintReportForm::btnLoadSetClick() {
  TReportSettingsList& sets = Settings().ReportSettings;
  const std::string name = Trim(SettingName->GetText());
  const auto set = FindSet(sets, name);
  if (set == sets.end())
    return ShowSetMessage("Set does not exist!", "Select the set you wish to load.");
  set->State = UpgradeReportOptions(set->State);
  const std::string shown = set->Name;
  SetDialogState(set->State);
  SettingName->SetText(shown);
}

void TPrintReportForm::btnSaveSetClick() {
  TReportSettingsList& sets = Settings().ReportSettings;
  const std::string name = Trim(SettingName->GetText());
  if (name.empty()) return ShowSetMessage("Name cannot be blank!", "Enter a name for the settings.");
  auto set = FindSet(sets, name);
  if (set == sets.end()) {
    sets.push_back({name, {}});
    SettingName->Field->addItem(ModelTextToQt(name));
    set = sets.end() - 1;
  }
  SettingName->SetText(set->Name);
  set->State = GetDialogState();
}

void TPrintReportForm::btnDeleteSetClick() {
  TReportSettingsList& sets = Settings().ReportSettings;
  const auto set = FindSet(sets, Trim(SettingName->GetText()));
  if (set == sets.end())
    return ShowSetMessage("Set does not exist!", "Select the set you wish to delete.");
  sets.erase(set);
  FillSettingNames();
}

// ---- Closing ----

void TPrintReportForm::FormClose() {
  TProgramSettings& settings = Settings();
  if (KeepSettings->isChecked()) {
    settings.ReportOptions = GetDialogState();
    settings.ExtraPageHead = QtTextToModel(ExtraHead1->text());
  } else {
    settings.ReportOptions.clear();
    settings.ExtraPageHead.clear();
  }
}

void TPrintReportForm::done(int result) {
  FormClose();
  TDialog1Form::done(result);
}
