// The subcatchment editor's Apply: each visible tab read, checked and written into the
// subcatchment in order.
#include <QCheckBox>
#include <QComboBox>

#include "editors/SubcatEdit.h"
#include "editors/UHPick.h"
#include "project/Project.h"
#include "runoff/Subcat.h"
#include "forms/Input2.h"
#include "forms/Input3.h"
#include "forms/InputError.h"

namespace {

// True when the table holds exactly the sub-areas the subcatchment has.
bool SameSubAreas(const TSubcat& subcat, const TDynamicRealArray& areas, const TDynamicRealArray& cns,
                  const TDynamicRealArray& cs, const TDynamicStringArray& descs,
                  const TDynamicStringArray& cnIndexes, const TDynamicStringArray& landUses) {
  if (static_cast<std::size_t>(subcat.SubAreaCount()) != areas.size()) return false;
  for (std::size_t i = 0; i < areas.size(); ++i) {
    const TSubArea& now = subcat.GetSubArea(static_cast<int>(i));
    if (now.Area != areas[i] || now.CN != cns[i] || now.C != cs[i] || now.Desc != descs[i] ||
        now.CNindex != cnIndexes[i] || now.LandUse != landUses[i])
      return false;
  }
  return true;
}

}  // namespace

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
    // Writing the table back drops every sub-area's drawing link; a table the user left as it was
    // must not cost the links of areas imported from a drawing.
    if (!SameSubAreas(*MySubcat, areas, cns, cs, descs, cnIndexes, landUses))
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
