// The new outlet device picker.
#include "editors/DevPick.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "project/PXTypes.h"
#include "project/Settings.h"
#include "forms/AppException.h"
#include "forms/Input5.h"

namespace {

// Fills the list in type order, starting at type 0, so a name's position equals its type number.
TDynamicStringArray DeviceLongNames() {
  TDynamicStringArray names;
  for (int type = 0; type < DeviceTypeCount; ++type)
    names.push_back(DeviceTypeToLongStr(static_cast<TDeviceType>(type)));
  return names;
}

}  // namespace

TDevPickForm::TDevPickForm(QWidget* parent) : TDialog1Form(parent) {
  setWindowTitle(QStringLiteral("Select New Outlet Device"));
  HelpContext = FormHelpContext;
  auto* layout = new QVBoxLayout(ClientArea);
  DevTypeList = new TInput5Frame(ClientArea);
  SortList = new QCheckBox(QStringLiteral("Alphabetical Order"), ClientArea);
  layout->addWidget(DevTypeList);
  layout->addWidget(SortList);
  connect(SortList, &QCheckBox::clicked, this, [this] { RunHandler([this] { SortListClick(); }); });
  MakePicker({DevTypeList->ListBox});
}

void TDevPickForm::FormShow() {
  // Checking the box from code emits no clicked signal, so the list is filled by calling
  // SortListClick directly afterwards.
  SortList->setChecked(Settings().SortDevices);
  SortListClick();
  DevTypeList->SetFocus();
}

void TDevPickForm::SortListClick() {
  // The order is set before the names are handed over, so the refill already runs under the order
  // just chosen.
  DevTypeList->SortItems = SortList->isChecked();
  DevTypeList->SetItems(DeviceLongNames());
}

void TDevPickForm::btnOKClick() {
  // Within this dialog the order is remembered only on OK; closing it any other way leaves the
  // setting alone.
  Settings().SortDevices = SortList->isChecked();
  FType = DevTypeList->GetIndex();
  accept();
}
