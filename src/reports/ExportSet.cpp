// The automatic export settings dialog.
#include "reports/ExportSet.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/MessageDialog.h"
#include "project/Project.h"
#include "project/Utils.h"

namespace {

struct TBoxSpec {
  QCheckBox* TExportSetForm::*Box;
  const char* Name;
  const char* Caption;
  const char* Hint;
  int Bit;
};

constexpr TBoxSpec PXEBoxes[] = {
    {&TExportSetForm::ExportInflows, "ExportInflows", "All &Inflow Hydrographs",
     "Export all inflow hydrographs to PXE files", exInflows},
    {&TExportSetForm::ExportOutflows, "ExportOutflows", "All &Outflow Hydrographs",
     "Export all outflow hydrographs to PXE files", exAll},
    {&TExportSetForm::ExportUnrouted, "ExportUnrouted", "&Unrouted Outflow Hydrographs",
     "Export only unrouted outflow hydrographs to PXE files", exUnrouted},
};
constexpr TBoxSpec CSVBoxes[] = {
    {&TExportSetForm::ExportNodeTables, "ExportNodeTables", "&Node Tables (summarized)",
     "Create a CSV file for each node type", exNodeTables},
    {&TExportSetForm::ExportAllColumns, "ExportAllColumns", "Include &Empty Columns",
     "Include all columns even if unused", exAllColumns},
    {&TExportSetForm::ExportHydroTables, "ExportHydroTables", "&Hydrograph Tables",
     "Export all hydrographs to CSV files", exHydroTables},
    {&TExportSetForm::FullPrecision, "FullPrecision", "Use &Full Precision",
     "Export using full precision instead of rounded values", exFullPrec},
    {&TExportSetForm::AllEvents, "AllEvents", "Include all &Rainfall Events",
     "Export all rainfall events (instead of just current event)", exAllEvents},
    {&TExportSetForm::ExportSubcats, "ExportSubcats", "&Subcatchment Data",
     "Export all ground cover and flow segment data to CSV files", exSubcats},
};
constexpr TBoxSpec DiagramBox{&TExportSetForm::ExportDiagram, "ExportDiagram",
                              "Export Routing &Diagram to EMF file",
                              "Export an image of the routing diagram to an EMF file", exDiagram};

}  // namespace

TExportSetForm::TExportSetForm(QWidget* owner, TProject& project)
    : TDialog1Form(owner, &project), FProject(project) {
  HelpContext = FormHelpContext;
  setObjectName(QStringLiteral("ExportSetForm"));
  setWindowTitle(QStringLiteral("Automatic Export Settings"));
  auto* layout = new QVBoxLayout(ClientArea);
  const auto addBox = [this](const TBoxSpec& spec, QWidget* parent, QVBoxLayout* into) {
    auto* box = new QCheckBox(QString::fromLatin1(spec.Caption), parent);
    box->setObjectName(QString::fromLatin1(spec.Name));
    if (ShowHint()) box->setToolTip(QString::fromLatin1(spec.Hint));
    into->addWidget(box);
    this->*spec.Box = box;
  };
  const auto addGroup = [&](const char* name, const char* title, const auto& specs) {
    auto* group = new QGroupBox(QString::fromLatin1(title), ClientArea);
    group->setObjectName(QString::fromLatin1(name));
    auto* groupLayout = new QVBoxLayout(group);
    for (const TBoxSpec& spec : specs) addBox(spec, group, groupLayout);
    layout->addWidget(group);
    return group;
  };
  PXEgroup = addGroup("PXEgroup", "Export to PXE Hydrograph Files", PXEBoxes);
  CSVgroup = addGroup("CSVgroup", "Export to CSV Spreadsheet Files", CSVBoxes);
  addBox(DiagramBox, ClientArea, layout);
  for (QCheckBox* box : {ExportInflows, ExportOutflows, ExportUnrouted, ExportNodeTables,
                         ExportAllColumns, ExportHydroTables, ExportSubcats, ExportDiagram})
    connect(box, &QCheckBox::clicked, this, [this, box] { BoxClick(box); });
}

std::array<std::pair<QCheckBox*, int>, 10> TExportSetForm::Bound() const {
  return {{{ExportInflows, exInflows}, {ExportOutflows, exAll}, {ExportUnrouted, exUnrouted},
           {ExportDiagram, exDiagram}, {ExportNodeTables, exNodeTables},
           {ExportAllColumns, exAllColumns}, {ExportHydroTables, exHydroTables},
           {FullPrecision, exFullPrec}, {AllEvents, exAllEvents}, {ExportSubcats, exSubcats}}};
}

void TExportSetForm::FormShow() {
  TDialog1Form::FormShow();
  ShowNotice = false;
  for (const auto& [box, bit] : Bound()) box->setChecked(FProject.Export.test(bit));
  ApplyEnabling();
  ShowNotice = true;
}

void TExportSetForm::ApplyEnabling() {
  const auto enable = [](QCheckBox* box, bool on) {
    box->setEnabled(on);
    if (!on) box->setChecked(false);
  };
  enable(ExportAllColumns, ExportNodeTables->isChecked());
  enable(AllEvents, ExportNodeTables->isChecked() || ExportHydroTables->isChecked());
}

void TExportSetForm::BoxClick(QCheckBox* box) {
  if (box == ExportOutflows && box->isChecked()) ExportUnrouted->setChecked(false);
  if (box == ExportUnrouted && box->isChecked()) ExportOutflows->setChecked(false);
  ApplyEnabling();
  if (box->isChecked() && ShowNotice) {
    ShowNotice = false;
    ShowMessageDlg("Exported data becomes available only\rafter the current project is closed.",
                   mtInformation, mbOK, {}, mrNone, 0, FormHelpContext);
  }
}

void TExportSetForm::btnOKClick() {
  TExportSet set;
  for (const auto& [box, bit] : Bound()) set.set(bit, box->isChecked());
  FProject.SetExportSet(set);
  accept();
}

int ShowExportSettingsDialog(TProject& project) {
  TExportSetForm form(QApplication::activeWindow(), project);
  return form.exec() == QDialog::Accepted ? mrOk : mrCancel;
}
