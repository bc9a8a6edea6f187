// The program's editor hooks, and what it says for the dialogs it does not have yet.
#include "editors/ProgramEditors.h"

#include <QApplication>

#include "editors/PondEdit.h"
#include "editors/SubcatEdit.h"
#include "editors/TextEdit.h"
#include "reports/IDFReport.h"
#include "routing/Chambers.h"
#include "runoff/forms/RainfallFormUtils.h"
#include "shell/NotAvailable.h"

TProgramEditors::TProgramEditors()
    : FPreviousNodes(SetEditorServices(&Nodes)), FPreviousDevices(SetDeviceEditorHook(&Devices)) {
  RegisterPondEditor(Nodes);
  RegisterSubcatEditor(Nodes);
  RegisterTextEditor(Nodes);
  SetChamberEditor([](TChamber&, const TEmbedChoices&, bool) {
    TellNotAvailable("The storage element dialog");
    return false;
  });
  SetIdfViewer([](TProject* project, const std::string& idfFile) {
    ShowIDFViewer(project, {}, idfFile, QApplication::activeWindow());
  });
  SetChamberFieldWizard([](TChamberPrefab&, bool, TChamberPrism&) {
    TellNotAvailable("The chamber wizard");
    return false;
  });
}

TProgramEditors::~TProgramEditors() {
  SetChamberFieldWizard(nullptr);
  SetIdfViewer(nullptr);
  SetChamberEditor(nullptr);
  SetDeviceEditorHook(FPreviousDevices);
  SetEditorServices(FPreviousNodes);
}
