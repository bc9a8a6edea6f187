// The program's editor hooks: every dialog the model opens, installed together.
#include "editors/ProgramEditors.h"

#include <QApplication>

#include "editors/ChamberEdit.h"
#include "editors/DevEditors.h"
#include "editors/LinkEdit.h"
#include "editors/PondEdit.h"
#include "editors/PondWiz.h"
#include "editors/ReachEdit.h"
#include "editors/SubcatEdit.h"
#include "editors/TextEdit.h"
#include "reports/IDFReport.h"
#include "reports/WizardReports.h"
#include "routing/Chambers.h"
#include "runoff/forms/RainfallFormUtils.h"

TProgramEditors::TProgramEditors()
    : FPreviousNodes(SetEditorServices(&Nodes)), FPreviousDevices(SetDeviceEditorHook(&Devices)) {
  RegisterPondEditor(Nodes);
  RegisterLinkEditor(Nodes);
  RegisterReachEditor(Nodes);
  RegisterSubcatEditor(Nodes);
  RegisterTextEditor(Nodes);
  RegisterDeviceEditors(Devices);
  InstallChamberEditors();
  InstallWizardReports();
  SetIdfViewer([](TProject* project, const std::string& idfFile) {
    ShowIDFViewer(project, {}, idfFile, QApplication::activeWindow());
  });
}

TProgramEditors::~TProgramEditors() {
  SetWizardReportFactory(nullptr);
  SetChamberFieldWizard(nullptr);
  SetIdfViewer(nullptr);
  SetChamberEditor(nullptr);
  SetDeviceEditorHook(FPreviousDevices);
  SetEditorServices(FPreviousNodes);
}
