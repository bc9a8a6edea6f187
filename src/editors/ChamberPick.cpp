// The new storage element picker.
#include "editors/ChamberPick.h"

#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "project/PXTypes.h"
#include "forms/AppException.h"
#include "forms/Input5.h"

namespace {

TInput5Frame* NewList(QWidget* parent, QVBoxLayout* layout, const char* caption) {
  auto* label = new QLabel(QString::fromUtf8(caption), parent);
  auto* list = new TInput5Frame(parent);
  list->SortItems = false;
  label->setBuddy(list->ListBox);
  layout->addWidget(label);
  layout->addWidget(list);
  return list;
}

void ClearChoice(TInput5Frame* list) {
  list->ListBox->clearSelection();
  list->ListBox->setCurrentRow(-1, QItemSelectionModel::Clear);
}

// A list entered without a choice takes its current item (else its first) as the choice: what
// the list shows as chosen is what OK takes, whether it was entered by a key or by the mouse.
void TakeChoice(TInput5Frame* list) {
  QListWidget* box = list->ListBox;
  if (box->count() == 0 || list->GetIndex() >= 0) return;
  box->setCurrentRow(std::max(box->currentRow(), 0), QItemSelectionModel::ClearAndSelect);
}

}  // namespace

TChamberPickForm::TChamberPickForm(QWidget* parent) : TDialog1Form(parent) {
  setWindowTitle(QStringLiteral("Select New Storage Type"));
  HelpContext = FormHelpContext;
  auto* layout = new QVBoxLayout(ClientArea);
  ChamberTypeList = NewList(ClientArea, layout, "&Basic Options:");
  WizardTypeList = NewList(ClientArea, layout, "&Wizards:");
  for (TInput5Frame* list : {ChamberTypeList, WizardTypeList}) list->ListBox->installEventFilter(this);
  MakePicker({ChamberTypeList->ListBox, WizardTypeList->ListBox});
}

void TChamberPickForm::FormShow() {
  TDynamicStringArray storageNames;
  for (int type = 0; type < ChamberTypeCount; ++type)
    storageNames.push_back(ChamberTypeToLongStr(static_cast<TChamberType>(type)));
  ChamberTypeList->SetItems(storageNames);
  TDynamicStringArray wizardNames;
  for (int type = 0; type < WizardTypeCount; ++type)
    wizardNames.push_back(WizardTypeToLongStr(static_cast<TWizardType>(type)));
  // Type 0 means "no wizard": the list starts at the chamber wizard.
  WizardTypeList->SetItems(wizardNames, -1, static_cast<int>(TWizardType::Prefab1));
  ClearChoice(WizardTypeList);
  ChamberTypeList->SetFocus();
}

bool TChamberPickForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    if (watched == ChamberTypeList->ListBox) RunHandler([this] { BasicSelected(); });
    if (watched == WizardTypeList->ListBox) RunHandler([this] { WizardSelected(); });
  }
  return TDialog1Form::eventFilter(watched, event);
}

void TChamberPickForm::BasicSelected() {
  ClearChoice(WizardTypeList);
  TakeChoice(ChamberTypeList);
}

void TChamberPickForm::WizardSelected() {
  ClearChoice(ChamberTypeList);
  TakeChoice(WizardTypeList);
}

void TChamberPickForm::btnOKClick() {
  FStorageType = ChamberTypeList->GetIndex();
  FWizardType = WizardTypeList->GetIndex();
  accept();
}
