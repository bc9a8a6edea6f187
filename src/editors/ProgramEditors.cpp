// The program's editor hooks, and what it says for the dialogs it does not have yet.
#include "editors/ProgramEditors.h"

#include "editors/ChamberEdit.h"
#include "editors/PondEdit.h"
#include "editors/TextEdit.h"
#include "routing/Chambers.h"
#include "shell/NotAvailable.h"

TProgramEditors::TProgramEditors()
    : FPreviousNodes(SetEditorServices(&Nodes)), FPreviousDevices(SetDeviceEditorHook(&Devices)) {
  RegisterPondEditor(Nodes);
  RegisterTextEditor(Nodes);
  InstallChamberEditors();
}

TProgramEditors::~TProgramEditors() {
  SetChamberFieldWizard(nullptr);
  SetChamberEditor(nullptr);
  SetDeviceEditorHook(FPreviousDevices);
  SetEditorServices(FPreviousNodes);
}
