// The pond editor's element tables: rows and their element copies, refreshing, rows that move,
// duplicates, ungrouping, and editing an element in its own dialog or in the chamber-field
// wizard.
#include <QAction>
#include <QCheckBox>
#include <QLabel>

#include <algorithm>

#include "editors/ChamberPick.h"
#include "editors/DevPick.h"
#include "editors/PondEdit.h"
#include "editors/PondEditRules.h"
#include "editors/TWSet.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "routing/Pond.h"
#include "forms/GridRules.h"
#include "forms/Input3.h"
#include "forms/InputError.h"
#include "platform/qt/Attendance.h"

namespace {

// Grid columns of both tables.
constexpr int InvertColumn = 1;
constexpr int DescriptionColumn = 2;
constexpr int LastColumn = 3;  // "Inside" of a storage row, "Routing" of an outlet row

std::unique_ptr<TChamber> CloneStorage(TPond& pond, const TChamber& source) {
  std::unique_ptr<TChamber> clone = pond.CreateStorage(static_cast<int>(source.StorageType));
  clone->Assign(source, false);
  return clone;
}

std::unique_ptr<TDevice> CloneDevice(TPond& pond, const TDevice& source) {
  std::unique_ptr<TDevice> clone = pond.CreateDevice(static_cast<int>(source.DeviceType));
  clone->Assign(source, false);
  return clone;
}

bool IsGrouped(const TChamber* element) { return element != nullptr && !element->WizGroup.empty(); }

// Numbers every row; a row with an element shows it (fill), any other row shows nothing.
template <class TElement, class TFill>
void RefreshRows(TInput3Frame& table, TFill fill) {
  for (int row = 0; row < table.DataRowCount(); ++row) {
    table.SetCellText(0, row, IntToStr(row + 1));
    if (const TElement* element = table.RowObjectAs<TElement>(row)) {
      fill(row, *element);
      continue;
    }
    for (int column : {InvertColumn, DescriptionColumn, LastColumn}) table.SetCellText(column, row, {});
  }
}

// What the frame's own row menu would allow now (the same rules the frame applies).
TRowMenuState TableMenuState(TInput3Frame& table) {
  TRowMenuContext context;
  context.Row = table.CurrentDataRow();
  context.DataRowCount = table.DataRowCount();
  context.ReadOnly = table.ReadOnly();
  context.DuplicateHandled = static_cast<bool>(table.OnRowDuplicated);
  context.RowHasObject = table.GetRowObject(context.Row) != nullptr;
  context.LoadEnabled = table.LoadOffered;
  return RowMenuState(context);
}

}  // namespace

// ---- Rows ----

TChamber* TPondEditForm::StorageAt(int row) const { return StorageTable->RowObjectAs<TChamber>(row); }

TDevice* TPondEditForm::DeviceAt(int row) const { return OutletTable->RowObjectAs<TDevice>(row); }

std::vector<const TChamber*> TPondEditForm::StorageRows() const {
  std::vector<const TChamber*> rows;
  for (int row = 0; row < StorageTable->DataRowCount(); ++row) rows.push_back(StorageAt(row));
  return rows;
}

std::vector<const TDevice*> TPondEditForm::DeviceRows() const {
  std::vector<const TDevice*> rows;
  for (int row = 0; row < OutletTable->DataRowCount(); ++row) rows.push_back(DeviceAt(row));
  return rows;
}

std::vector<int> TPondEditForm::ShownNumbers(TInput3Frame* table) {
  std::vector<int> numbers;
  for (int row = 0; row < table->DataRowCount(); ++row) {
    numbers.push_back(StrToIntDef(table->GetCellText(0, row), 0));
  }
  return numbers;
}

void TPondEditForm::FillRows() {
  for (int i = 0; i < MyPond->StorageCount(); ++i)
    StorageTable->SetRowObject(i, std::shared_ptr<TChamber>(CloneStorage(*MyPond, *MyPond->GetStorage(i))));
  for (int i = 0; i < MyPond->DeviceCount(); ++i)
    OutletTable->SetRowObject(i, std::shared_ptr<TDevice>(CloneDevice(*MyPond, *MyPond->GetDevice(i))));
  // A free row below the elements, where a new one is added.
  StorageTable->SetCellText(InvertColumn, MyPond->StorageCount(), {});
  OutletTable->SetCellText(InvertColumn, MyPond->DeviceCount(), {});
  RefreshStorageTable();
  RefreshOutletTable();
  // Only now: the numbers the handlers follow rows by are in place.
  StorageTable->OnRowDuplicated = [this](int source, int row) { DuplicateStorage(source, row); };
  StorageTable->OnRowMoved = [this](int, int) { ChamberTableGridRowMoved(); };
  OutletTable->OnRowDuplicated = [this](int source, int row) { DuplicateOutlet(source, row); };
  OutletTable->OnRowMoved = [this](int, int) { OutletTableGridRowMoved(); };
}

void TPondEditForm::RefreshStorageTable() {
  RefreshRows<TChamber>(*StorageTable, [this](int row, const TChamber& element) {
    StorageTable->SetCellValue(InvertColumn, row, element.Invert());
    StorageTable->SetCellText(DescriptionColumn, row, element.GetDescription());
    StorageTable->SetCellText(LastColumn, row,
                              element.IsEmbedded() ? "  # " + IntToStr(int64_t{element.Imbed} + 1) : "");
  });
}

void TPondEditForm::RefreshOutletTable() {
  bool routes[OutflowCount] = {};
  RefreshRows<TDevice>(*OutletTable, [&](int row, const TDevice& device) {
    OutletTable->SetCellText(LastColumn, row, OutflowName(device.Routing));
    OutletTable->SetCellText(DescriptionColumn, row, device.GetDescription());
    try {
      OutletTable->SetCellValue(InvertColumn, row, device.InletInvert());
    } catch (const Exception&) {
      // An inlet that depends on storage the pond cannot give yet shows none.
      OutletTable->SetCellText(InvertColumn, row, {});
    }
    if (device.Routing >= 1 && device.Routing < OutflowCount) routes[device.Routing] = true;
  });
  TWpri->setVisible(routes[1]);
  TWSec->setVisible(routes[2]);
  TWTer->setVisible(routes[3]);
  NoOutletsMesg->setVisible(!routes[1] && !routes[2] && !routes[3]);
}

// ---- Rows that move ----

void TPondEditForm::ChamberTableGridRowMoved() {
  std::vector<TChamber*> rows;
  for (int row = 0; row < StorageTable->DataRowCount(); ++row) rows.push_back(StorageAt(row));
  FollowEmbeddings(rows, ShownNumbers(StorageTable));
  RefreshStorageTable();
}

void TPondEditForm::OutletTableGridRowMoved() {
  std::vector<TDevice*> rows;
  for (int row = 0; row < OutletTable->DataRowCount(); ++row) rows.push_back(DeviceAt(row));
  FollowDeviceRoutings(rows, ShownNumbers(OutletTable));
  RefreshOutletTable();
}

void TPondEditForm::DuplicateStorage(int sourceRow, int newRow) {
  const TChamber* source = StorageAt(sourceRow);
  // A group belongs to the wizard, which lays out its members together.
  if (source != nullptr && !IsGrouped(source))
    StorageTable->SetRowObject(newRow, std::shared_ptr<TChamber>(CloneStorage(*MyPond, *source)));
  RefreshStorageTable();
}

void TPondEditForm::DuplicateOutlet(int sourceRow, int newRow) {
  if (const TDevice* source = DeviceAt(sourceRow))
    OutletTable->SetRowObject(newRow, std::shared_ptr<TDevice>(CloneDevice(*MyPond, *source)));
  RefreshOutletTable();
}

// ---- Row menu ----

void TPondEditForm::StorageTablePopupMenuPopup() {
  const TChamber* element = StorageAt(StorageTable->CurrentDataRow());
  StorageTable->MenuDupeRow->setEnabled(StorageTable->MenuDupeRow->isEnabled() &&
                                        element != nullptr && !IsGrouped(element));
  StoreMenuUngroup->setEnabled(IsGrouped(element));
}

void TPondEditForm::UngroupRow(int row) {
  const TChamber* current = StorageAt(row);
  if (!IsGrouped(current)) return;
  const TWizardType type = current->WizType;
  const std::string group = current->WizGroup;
  for (int r = 0; r < StorageTable->DataRowCount(); ++r) {
    TChamber* element = StorageAt(r);
    if (element == nullptr || element->WizType != type || element->WizGroup != group) continue;
    element->WizGroup.clear();
    element->WizType = TWizardType::None;
  }
}

void TPondEditForm::StoreMenuUngroupClick() {
  UngroupRow(StorageTable->CurrentDataRow());
  RefreshStorageTable();
}

void TPondEditForm::StorageTableMenuDeleteRowClick() {
  if (!TableMenuState(*StorageTable).DeleteRow) return;
  const int row = StorageTable->CurrentDataRow();
  UngroupRow(row);
  StorageTable->DeleteRow(row);
}

void TPondEditForm::StorageTableMenuDeleteToEndClick() {
  if (!TableMenuState(*StorageTable).DeleteToEnd) return;
  const int first = StorageTable->CurrentDataRow();
  for (int row = first; row < StorageTable->DataRowCount(); ++row) UngroupRow(row);
  StorageTable->TruncateRows(first);
}

// ---- Editing a storage element ----

void TPondEditForm::EditStorageClick() {
  const int row = StorageTable->CurrentDataRow();
  if (row < 0 || row >= StorageTable->DataRowCount()) return;
  // A fault in the rows (from a file) is shown here and leaves the editor open.
  RunElementEdit([this, row] {
    if (const TChamber* element = StorageAt(row)) {
      std::unique_ptr<TChamber> clone = CloneStorage(*MyPond, *element);
      if (clone->WizType == TWizardType::None)
        EditPlainStorage(std::move(clone), row);
      else if (clone->WizType == TWizardType::Prefab1)
        EditChamberField(row, clone->WizGroup);
      else
        throw InternalError("Undefined storage wizard #" + IntToStr(static_cast<int>(clone->WizType)));
      return;
    }
    TChamberPickForm pick(this);
    if (pick.exec() != QDialog::Accepted) return;
    if (const int type = pick.SelectedStorageType(); type >= 0)
      EditPlainStorage(MyPond->CreateStorage(type), row);
    else if (pick.SelectedWizardType() == static_cast<int>(TWizardType::Prefab1))
      EditChamberField(row, {});
  });
  RefreshStorageTable();
  AfterElementEdit();
}

void TPondEditForm::EditPlainStorage(std::unique_ptr<TChamber> element, int row) {
  element->LargeUnits = LargeAreas->isChecked();
  const unsigned modes = ExfiltrationModes(DeviceRows());
  const TEmbedChoices choices = EmbedChoices(StorageRows(), row, *element, modes);
  if (!element->Edit(choices, HasAreaExfiltration(modes))) return;
  LargeAreas->setChecked(element->LargeUnits);
  StorageTable->SetRowObject(row, std::shared_ptr<TChamber>(std::move(element)));
}

int TPondEditForm::FirstEmptyStorageRow(int from) const {
  int row = std::max(from, 0);
  while (row < StorageTable->DataRowCount() && StorageAt(row) != nullptr) ++row;
  return row;
}

void TPondEditForm::EditChamberField(int row, const std::string& group) {
  const std::string letter = group.empty() ? NextWizardGroup(StorageRows()) : group;
  std::unique_ptr<TChamber> fieldElement = MyPond->CreateStorage(static_cast<int>(TChamberType::Prism));
  std::unique_ptr<TChamber> chambersElement = MyPond->CreateStorage(static_cast<int>(TChamberType::Prefab));
  auto& field = static_cast<TChamberPrism&>(*fieldElement);
  auto& chambers = static_cast<TChamberPrefab&>(*chambersElement);
  field.SetDescription("Field " + letter);
  field.OpenSpace = 0.4;  // stone around the chambers
  chambers.SetDescription("Chamber Field " + letter);
  for (TChamber* element : {fieldElement.get(), chambersElement.get()}) {
    element->WizType = TWizardType::Prefab1;
    element->WizGroup = letter;
  }
  if (!group.empty()) {
    for (int r = 0; r < StorageTable->DataRowCount(); ++r) {
      const TChamber* member = StorageAt(r);
      if (member == nullptr || member->WizType != TWizardType::Prefab1 || member->WizGroup != group)
        continue;
      TChamber* target = member->StorageType == TChamberType::Prism    ? fieldElement.get()
                         : member->StorageType == TChamberType::Prefab ? chambersElement.get()
                                                                        : nullptr;
      if (target == nullptr) throw InternalError("Invalid storage wizard element");
      target->Assign(*member, false);
      target->ListIndex = r;
    }
  }
  if (field.ListIndex < 0) field.ListIndex = FirstEmptyStorageRow(row);
  if (chambers.ListIndex < 0) chambers.ListIndex = FirstEmptyStorageRow(field.ListIndex + 1);
  chambers.Imbed = field.ListIndex;
  const bool areaExfiltration = HasAreaExfiltration(ExfiltrationModes(DeviceRows()));
  TWizardProjectValues values;
  if (!RunChamberFieldWizard(chambers, areaExfiltration, field, values)) return;
  FWizardValues.push_back(std::move(values));
  const int fieldRow = field.ListIndex;
  const int chambersRow = chambers.ListIndex;
  StorageTable->SetRowObject(fieldRow, std::shared_ptr<TChamber>(std::move(fieldElement)));
  StorageTable->SetRowObject(chambersRow, std::shared_ptr<TChamber>(std::move(chambersElement)));
}

// ---- Editing an outlet device ----

double TPondEditForm::FirstStorageInvert() {
  try {
    return StorageTable->GetCellValueOrZero(InvertColumn, 0);
  } catch (const Exception&) {
    return 0;
  }
}

void TPondEditForm::EditOutletClick() {
  const int row = OutletTable->CurrentDataRow();
  if (row < 0 || row >= OutletTable->DataRowCount()) return;
  RunElementEdit([this, row] {
    const TStringList choices = RoutingChoices(DeviceRows(), row);
    std::unique_ptr<TDevice> device;
    if (const TDevice* existing = DeviceAt(row)) {
      device = CloneDevice(*MyPond, *existing);
    } else {
      TDevPickForm pick(this);
      if (pick.exec() != QDialog::Accepted || pick.SelectedType() < 0) return;
      const int type = pick.SelectedType();
      device = MyPond->CreateDevice(type);
      // A new device starts at the bottom of the storage; a rating table keeps its own datum.
      if (type != static_cast<int>(TDeviceType::Special) && IsTabVisible(StorageTab))
        device->SetInvert(FirstStorageInvert());
      if (type == static_cast<int>(TDeviceType::Exfilt)) {
        device->Routing = 0;
        device->SetInvert(0);
      }
    }
    if (device->Edit(choices))
      OutletTable->SetRowObject(row, std::shared_ptr<TDevice>(std::move(device)));
  });
  RefreshOutletTable();
  AfterElementEdit();
}

void TPondEditForm::RunElementEdit(const std::function<void()>& edit) {
  // Shown without bringing the tab of an earlier failed Apply to the front.
  RunInputBlock(edit, [this](const std::exception& error) { TDialog1Form::ShowInputError(error); });
}

void TPondEditForm::AfterElementEdit() {
  RaiseWindow(this);
  activateWindow();
}
