// "Land-Use Settings": whether sub-areas carry land uses and are reported by them, pollutant
// loading and how its imperviousness is taken, and the table of land uses with one
// concentration column per pollutant.
#pragma once

#include <functional>

#include <string>

#include "forms/Dialog2.h"

class QAction;
class QCheckBox;
class TInput1Frame;
class TInput2Frame;
class TInput3Frame;

class TLandSetForm : public TDialog2Form {
  Q_OBJECT

public:
  explicit TLandSetForm(TProject* project);

  QCheckBox* DoLandUse;
  QPushButton* btnClearData;
  QCheckBox* DoLoading;
  TInput2Frame* PolMode;
  TInput1Frame* LoadingRain;
  TInput1Frame* LoadingFactor;
  TTabSheet* LandUses;
  TInput3Frame* LandUsesTable;
  QAction* MenuAddPollutant;
  QAction* MenuRenamePollutant;
  QAction* MenuDeletePollutant;
  QPushButton* btnAddPollutant;
  QPushButton* btnImportPollutant;

  // Sub-areas without a land use, and how many of them have a ground-cover code.
  int Unassigned() const { return FUnassigned; }
  int Assignable() const { return FAssignable; }
  // The data row of the land use (any case), inserted at its sorted place when missing; -1 for a
  // blank name.
  int FindOrInsert(const std::string& name);

public slots:
  void DoLandUseClick();
  void DoLoadingClick();
  void btnClearDataClick();
  void btnAddPollutantClick();
  void MenuRenamePollutantClick();
  void MenuDeletePollutantClick();
  void LandUsesTablePopupMenuPopup();
  void btnImportPollutantClick();

protected:
  void FormShow() override;
  void ApplyTabs() override;
  void AfterApply(bool succeeded) override;

private:
  void FillTable();
  void ScanSubAreas();
  void Renumber();
  void ShowSettings();
  void AddPollutantColumn(const std::string& name);
  int PollutantColumns() const;
  // The typed name by the pollutant rule, or empty (told) when it is blank or in use by another
  // column than except.
  std::string AcceptPollutantName(const std::string& typed, int except);
  // Each tab's fields read and checked; what stores them, run once every tab was read.
  std::function<void()> ReadGeneral();
  std::function<void()> ReadLandUses();

  int FUnassigned = 0;
  int FAssignable = 0;
};

// A pollutant name as the user typed it, made one word: trimmed, each blank a "-".
std::string PollutantName(const std::string& typed);
// Why a land-use name cannot be stored (it would read back as another line of its section);
// empty when it can.
std::string LandUseNameFault(const std::string& name);

// Shows the dialog for the project, modally.
void ShowLandUseSettings(TProject* project);
