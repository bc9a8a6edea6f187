// The default units dialog.
#include "shell/UnitsDefault.h"

#include <QPushButton>
#include <QLabel>
#include <QVBoxLayout>

#include "project/Settings.h"
#include "project/Utils.h"
#include "project/Uunits.h"
#include "forms/Input2.h"
#include "shell/UnitsSet.h"

namespace {

constexpr int DefaultUnitsHelp = 6071;
constexpr int UnitsErrorHelp = 9445;

}  // namespace

TUnitsDefaultForm::TUnitsDefaultForm(QWidget* parent) : TDialog1Form(parent) {
  setObjectName(QStringLiteral("UnitsDefaultForm"));
  setWindowTitle(QStringLiteral("Default Units"));
  HelpContext = DefaultUnitsHelp;
  auto* layout = new QVBoxLayout(ClientArea);
  DefaultUnits = new TInput2Frame(ClientArea, QStringLiteral("&Default Units File:"));
  layout->addWidget(DefaultUnits);
  auto* memo = new QLabel(QStringLiteral("This screen defines the initial\nunits for NEW project files only.\n"
                                         "When a project is open you can adjust\nthe individual units for that file."),
                          ClientArea);
  memo->setFrameShape(QFrame::Panel);
  layout->addWidget(memo);
}

// The list is filled from the folders before the stored UnitsFile is added and selected, so the
// dialog opens on the file now in force.
void TUnitsDefaultForm::FormShow() {
  AddUnitsFiles(DefaultUnits);
  DefaultUnits->AddAndSelect(Settings().UnitsFile);
}

void TUnitsDefaultForm::btnOKClick() {
  const std::string name = DefaultUnits->GetText();
  try {
    // The chosen file is tried in a local TUnits first: an Exception here leaves both settings as
    // they were and the dialog open for another choice.
    TUnits units(nullptr, TUnitsUse::All);
    units.SetName(name);
    // The system of the unit named "n" decides for the whole file. A file that lacks this unit, or
    // gives it no system, is refused through the same catch as one that fails to load.
    const TUnit* n = units.FindUnit("n");
    if (!n || n->UnitsSystem() == TUnitsSystem::None) throw Exception("Invalid units file");
    // Name and system are stored together, after the checks, because UnitsSystem must describe the
    // file named in UnitsFile.
    Settings().UnitsFile = name;
    Settings().UnitsSystem = n->UnitsSystem();
  } catch (const Exception& error) {
    ShowMessageDlg(error.Message, mtError, mbOK | mbHelp, {}, mrNone, 0, UnitsErrorHelp);
    return;
  }
  accept();
}
