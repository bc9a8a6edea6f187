// The subcatchment editor's Apply: each visible tab read, checked and written into the
// subcatchment in order.
#include <QCheckBox>
#include <QComboBox>

#include "editors/SubcatEdit.h"
#include "editors/UHPick.h"
#include "project/Project.h"
#include "runoff/Subcat.h"
#include "shell/Input2.h"
#include "shell/Input3.h"
#include "shell/InputError.h"

void TSubcatEditForm::ApplyTabs() {
  if (SetErrorTab(General) && ImportPosition->isEnabled())
    MySubcat->SetAutoImport(imPosition, ImportPosition->isChecked());
  if (SetErrorTab(AreaTab)) ApplyAreas();
  if (SetErrorTab(TcTab)) ApplyTc();
  if (SetErrorTab(UhTab)) ApplyUH();
}

void TSubcatEditForm::ApplyAreas() {
  if (ImportArea->isEnabled()) MySubcat->SetAutoImport(imArea, ImportArea->isChecked());
  if (!ImportArea->isChecked()) {
    AreaTable->DeleteEmptyRows();
    TDynamicRealArray areas, cns, cs;
    TDynamicStringArray descs, cnIndexes, landUses;
    AreaTable->GetColumnValues(AreaColumn, areas, false);
    // Only the coefficient riding in the hidden column may be blank.
    AreaTable->GetColumnValues(CNColumn, cns, CNColumn == SaveColumn);
    AreaTable->GetColumnValues(CColumn, cs, CColumn == SaveColumn);
    AreaTable->GetColumnStrings(DescColumn, descs);
    AreaTable->GetColumnStrings(CNindexColumn, cnIndexes);
    AreaTable->GetColumnStrings(LandUseColumn, landUses);
    MySubcat->SetSubAreas(areas, cns, cs, descs, cnIndexes, landUses);
  }
  MySubcat->SetLargeAreas(LargeAreas->isChecked());
}

void TSubcatEditForm::ApplyTc() {
  if (ImportTc->isEnabled()) MySubcat->SetAutoImport(imTc, ImportTc->isChecked());
  if (ImportTc->isChecked()) return;
  TcTable->DeleteEmptyRows();
  std::vector<std::unique_ptr<TTc0>> segments;
  for (int row = 0; row < TcTable->UsedRowCount(); ++row) {
    const TTc0* segment = TcAt(row);
    if (segment == nullptr) continue;
    segments.push_back(MySubcat->NewTcSegment(static_cast<int>(segment->Method)));
    segments.back()->Assign(*segment, false);
  }
  MySubcat->AssignTcSegments(segments);
}

void TSubcatEditForm::ApplyUH() {
  if (!LocalUH->isChecked()) {
    MySubcat->SetUHName({});
    return;
  }
  if (UHPick->UnitHydro() == nullptr) RaiseInputError("Invalid Unit Hydrograph", UHPick->UHframe);
  MySubcat->SetUHName(UHPick->GetUHName());
}

void TSubcatEditForm::AfterApply(bool /*succeeded*/) { RefreshTcTable(); }
