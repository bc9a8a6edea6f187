// The Settings menu's dialogs (diagram, merge, price list, general, network), the project notes,
// and the merge settings the project's merge asks for from its confirmation.
#include "project/Project.h"
#include "shell/DiagSet.h"
#include "shell/GenSet.h"
#include "shell/Main.h"
#include "shell/MergeSet.h"
#include "shell/NetSet.h"
#include "shell/PriceList.h"
#include "shell/ProjNotes.h"

void TMainForm::SetDiagExecute() {
  if (FCurrentProject) EditDiagramSettings(*FCurrentProject);
}

void TMainForm::SetMergeClick() { ShowMergeSettings(); }

int TMainForm::ShowMergeSettings() { return ShowMergeSettingsDialog(); }

void TMainForm::SetPriceExecute() {
  if (!FCurrentProject) return;
  TPriceListForm form(this, FCurrentProject);
  form.exec();
}

void TMainForm::SetGenExecute() {
  TGenSetForm form(this);
  if (form.exec() != QDialog::Accepted) return;
  for (TProject* project : OpenProjects) project->RefreshResults(true);
}

void TMainForm::SetNetworkClick() {
  TNetSetForm form(this);
  form.exec();
}

void TMainForm::ProjectNotesClick() {
  if (!FCurrentProject) return;
  TProjNotesForm form(this, FCurrentProject);
  if (form.exec() == QDialog::Accepted) FCurrentProject->RefreshProjectReports();
}
