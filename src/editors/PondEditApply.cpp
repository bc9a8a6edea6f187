// The pond editor's Apply: each visible tab checked and written into the pond in order.
#include <QCheckBox>

#include <algorithm>

#include "editors/FieldValues.h"
#include "editors/PondEdit.h"
#include "editors/PondEditRules.h"
#include "editors/TWSet.h"
#include "platform/MessageDialog.h"
#include "project/Project.h"
#include "project/Utils.h"
#include "routing/Pond.h"
#include "forms/Input2.h"
#include "forms/Input3.h"
#include "forms/Input6.h"
#include "forms/InputError.h"

namespace {

// The elements of the used rows; the table's empty rows are removed first.
template <class TElement>
std::vector<TElement*> UsedElements(TInput3Frame& table) {
  // Closing the gaps first makes an element's place in the result equal to its table row. The
  // pointers are borrowed from the rows, and callers must allow for null entries.
  table.DeleteEmptyRows();
  std::vector<TElement*> elements;
  for (int row = 0; row < table.UsedRowCount(); ++row)
    elements.push_back(table.RowObjectAs<TElement>(row));
  return elements;
}

template <class TElement>
bool HasNone(const std::vector<TElement*>& elements) {
  // True for an empty list as well, so a table without rows and a table whose rows hold no element
  // are treated alike.
  return std::all_of(elements.begin(), elements.end(), [](TElement* e) { return e == nullptr; });
}

}  // namespace

// Storage goes first, then outlets, tailwater and advanced options. Where SetErrorTab returns
// false, storages or devices are cleared, while tailwater and advanced values stay as they are. An
// error raised in one step skips the later ones.
void TPondEditForm::ApplyTabs() {
  if (SetErrorTab(StorageTab))
    ApplyStorage();
  else
    MyPond->ClearStorages();
  if (SetErrorTab(OutletTab))
    ApplyOutlets();
  else
    MyPond->ClearDevices();
  if (SetErrorTab(TWTab)) ApplyTailwater();
  if (SetErrorTab(Advanced)) ApplyAdvanced();
}

void TPondEditForm::ApplyStorage() {
  const std::vector<TChamber*> elements = UsedElements<TChamber>(*StorageTable);
  if (HasNone(elements)) throw EInputError("At least one storage volume is required", StorageTable, 0, -1, 0);
  CheckStorageRows(elements, StorageTable);
  // Reached after the checks above, so rows they reject leave the pond's storages unchanged. The
  // copy is needed because a vector of plain pointers does not convert to one of const pointers.
  MyPond->AssignStorages(std::vector<const TChamber*>(elements.begin(), elements.end()));
  MyPond->SetLargeAreas(LargeAreas->isChecked());
  for (const TWizardProjectValues& values : FWizardValues) {
    for (const TWizardPrice& price : values.Prices)
      MyProject->SetPrice(price.Name, price.UnitLabel, false, price.UnitType, price.Cost);
    MyProject->SetShowCosts(values.ShowCosts);
  }
  // Emptied once written, so applying again does not repeat the wizards' prices over later
  // changes.
  FWizardValues.clear();
}

void TPondEditForm::ApplyOutlets() {
  const std::vector<TDevice*> devices = UsedElements<TDevice>(*OutletTable);
  // A detention pond may drain by its automatic overflow alone.
  if (HasNone(devices) && PondKind() == pkCatchBasin)
    throw EInputError("At least one outlet is required", OutletTable, 0, -1, 0);
  // Validates every device before the pond is touched, so one bad device prevents the whole
  // assignment.
  for (TDevice* device : devices)
    if (device != nullptr) device->Validate();
  MyPond->AssignDevices(std::vector<const TDevice*>(devices.begin(), devices.end()));
}

void TPondEditForm::ApplyTailwater() {
  TTWSetFrame* frames[] = {TWpri, TWSec, TWTer};
  for (int outflow = 1; outflow <= 3; ++outflow)
    MyPond->SetTailwater(outflow, frames[outflow - 1]->GetSpec());
}

// Most disabled fields are skipped and leave the pond's value alone. The two automatic flags
// differ: they are stored as false when their boxes are disabled.
void TPondEditForm::ApplyAdvanced() {
  if (StartElev->isEnabled()) {
    const double start = KeptValueOrZero(*StartElev, MyPond->StartElev);
    // The setter drops a start at the storage bottom: only a new value goes through it.
    if (start != MyPond->StartElev) MyPond->SetStartElev(start);
  }
  MyPond->SetFloodElev(KeptValueOrZero(*FloodElev, MyPond->FloodElev));
  // With automatic base flow the field is disabled, so the pond keeps its earlier typed flow.
  if (BaseFlow->isEnabled()) MyPond->SetBaseFlow(KeptValueOrZero(*BaseFlow, MyPond->BaseFlow));
  MyPond->SetAutoBase(AutoBase->isEnabled() && AutoBase->isChecked());
  MyPond->SetAutoStart(AutoStart->isEnabled() && AutoStart->isChecked());
  MyPond->SetStoreMult(KeptValue(*StoreMult, MyPond->StoreMult));
  if (SubIntervals->isEnabled()) {
    const int32_t subIntervals = SubIntervals->GetRoundedValue();
    MyPond->SetSubIntervals(subIntervals);
    // The value is already stored and the message merely informs: 3 passes silently, 4 brings it
    // up.
    if (subIntervals > 3)
      ShowMessageDlg("Finer Routing >3 is often less effective than lower values", mtInformation,
                     mbOK, {}, mrOk, FinerRoutingSuppressBit, FinerRoutingHelpContext);
  }
  if (ElevIntervals->isEnabled()) MyPond->SetElevIntervals(ElevIntervals->GetRoundedValue());
  MyPond->SetAreaMult(AreaShareValue(*AreaMult, MyPond->AreaMult));
  if (Overflow->isEnabled()) {
    // An outflow the list does not offer (read from a file) is never stored as it stands.
    if (Overflow->GetIndex() < 0) RaiseInputError("Automatic Overflow must be chosen", Overflow);
    // Reverses the shift made on loading: index 0, (none), is stored as -1 and index 2, Primary,
    // as 1.
    MyPond->SetOverflow(Overflow->GetIndex() - 1);
  }
}
