// The merge settings dialog.
#include "shell/MergeSet.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "platform/MessageDialog.h"
#include "project/Settings.h"

namespace {

struct TOption {
  const char* Name;
  const char* Caption;
  int Group;
};

const char* const Groups[] = {"Project Data", "Node Data", "Subcatchment Data", "Pond Data",
                              "Reach Data", "Link Data", nullptr};
constexpr int NoGroup = 6;

// By bit.
constexpr TOption OptionTable[TMergeSetForm::OptionCount] = {
    {"CheckRain", "Current Rainfall", 0},      {"CheckEvents", "Rainfall Events", 0},
    {"CheckPosition", "Node Positions", 1},    {"CheckRouting", "Outflow Routing", 1},
    {"CheckNodeName", "Node Names", 1},        {"CheckNodeNotes", "Node Notes", 1},
    {"CheckSubArea", "Area Data", 2},          {"CheckSubTc", "Tc Data", 2},
    {"CheckPondStore", "Storage Data", 3},     {"CheckPondOutlet", "Outlet Devices", 3},
    {"CheckReachGeom", "Geometry", 4},         {"CheckReachProf", "Profile", 4},
    {"CheckLinkFlow", "Hydrograph", 5},        {"CheckLinkElev", "Elevation", 5},
    {"CheckNodeDiam", "Node Diameter", 1},     {"CheckDisused", "Remove unlocked disused nodes", NoGroup},
};

}  // namespace

TMergeSetForm::TMergeSetForm(QWidget* parent) : TDialog1Form(parent) {
  HelpContext = FormHelpContext;
  setWindowTitle(QStringLiteral("Merge Settings"));
  auto* layout = new QVBoxLayout(ClientArea);
  layout->addWidget(new QLabel(QStringLiteral("Select items to be updated during a Project Merge:"), ClientArea));
  auto* grid = new QGridLayout();
  layout->addLayout(grid);
  QVBoxLayout* groupLayouts[NoGroup];
  for (int group = 0; group < NoGroup; ++group) {
    auto* box = new QGroupBox(QString::fromLatin1(Groups[group]), ClientArea);
    groupLayouts[group] = new QVBoxLayout(box);
    grid->addWidget(box, group / 2, group % 2);
  }
  for (int bit = 0; bit < OptionCount; ++bit) {
    const TOption& option = OptionTable[bit];
    QWidget* parentBox = option.Group == NoGroup ? ClientArea : groupLayouts[option.Group]->parentWidget();
    Options[bit] = new QCheckBox(QString::fromLatin1(option.Caption), parentBox);
    Options[bit]->setObjectName(QString::fromLatin1(option.Name));
    if (option.Group == NoGroup) layout->addWidget(Options[bit]);
    else groupLayouts[option.Group]->addWidget(Options[bit]);
  }
  CheckPopup = new QCheckBox(QStringLiteral("Display popup message on merge"), ClientArea);
  CheckShowCmd = new QCheckBox(QStringLiteral("Show Commands"), ClientArea);
  layout->addWidget(CheckPopup);
  layout->addWidget(CheckShowCmd);
}

void TMergeSetForm::FormShow() {
  TDialog1Form::FormShow();
  const TProgramSettings& settings = Settings();
  for (int bit = 0; bit < OptionCount; ++bit) Options[bit]->setChecked((settings.MergeItems >> bit) & 1);
  CheckPopup->setChecked(!settings.SkipMesgs.test(MergeConfirmBit));
  CheckShowCmd->setChecked(settings.ShowCmd);
}

void TMergeSetForm::btnOKClick() {
  TProgramSettings& settings = Settings();
  uint16_t items = 0;
  for (int bit = 0; bit < OptionCount; ++bit)
    if (Options[bit]->isChecked()) items |= static_cast<uint16_t>(1u << bit);
  settings.MergeItems = items;
  settings.SkipMesgs.set(MergeConfirmBit, !CheckPopup->isChecked());
  settings.ShowCmd = CheckShowCmd->isChecked();
  accept();
}

int ShowMergeSettingsDialog() {
  TMergeSetForm form(QApplication::activeWindow());
  return form.exec() == QDialog::Accepted ? mrOk : mrCancel;
}
