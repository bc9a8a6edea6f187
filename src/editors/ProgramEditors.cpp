// The program's editor hooks, and what it says for the dialogs it does not have yet.
#include "editors/ProgramEditors.h"

#include "editors/PondEdit.h"
#include "editors/SubcatEdit.h"
#include "editors/TextEdit.h"
#include "routing/Chambers.h"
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
  SetChamberFieldWizard([](TChamberPrefab&, bool, TChamberPrism&) {
    TellNotAvailable("The chamber wizard");
    return false;
  });
}

TProgramEditors::~TProgramEditors() {
  SetChamberFieldWizard(nullptr);
  SetChamberEditor(nullptr);
  SetDeviceEditorHook(FPreviousDevices);
  SetEditorServices(FPreviousNodes);
}
