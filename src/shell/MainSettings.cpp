// The Settings menu's diagram and merge dialogs, and the merge settings the project's merge asks
// for from its confirmation.
#include "project/Project.h"
#include "shell/DiagSet.h"
#include "shell/Main.h"
#include "shell/MergeSet.h"

void TMainForm::SetDiagExecute() {
  if (FCurrentProject) EditDiagramSettings(*FCurrentProject);
}

void TMainForm::SetMergeClick() { ShowMergeSettings(); }

int TMainForm::ShowMergeSettings() { return ShowMergeSettingsDialog(); }
