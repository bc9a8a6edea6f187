// The renumber dialog.
#include "shell/Renumber.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/qt/QtServices.h"
#include "project/Utils.h"

TRenumberForm::TRenumberForm(QWidget* parent, int selectedCount) : TDialog1Form(parent) {
  HelpContext = FormHelpContext;
  setWindowTitle(QStringLiteral("Renumber %1 Selected Nodes").arg(selectedCount));
  auto* layout = new QVBoxLayout(ClientArea);
  IncreaseButton = new QRadioButton(QStringLiteral("&Increase numeric prefix by specified amount"), ClientArea);
  DecreaseButton = new QRadioButton(QStringLiteral("&Decrease numeric prefix by specified amount"), ClientArea);
  InsertButton = new QRadioButton(QStringLiteral("Insert &new prefix"), ClientArea);
  RemoveButton = new QRadioButton(QStringLiteral("&Remove specified prefix"), ClientArea);
  IncreaseButton->setChecked(true);
  InputField = new QLineEdit(ClientArea);
  for (QRadioButton* button : {IncreaseButton, DecreaseButton, InsertButton, RemoveButton}) {
    layout->addWidget(button);
    connect(button, &QRadioButton::clicked, this, &TRenumberForm::EnableOK);
  }
  layout->addWidget(InputField);
  connect(InputField, &QLineEdit::textChanged, this, &TRenumberForm::EnableOK);
  btnOK->setEnabled(false);
}

void TRenumberForm::EnableOK() { btnOK->setEnabled(!InputField->text().isEmpty()); }

TRenumberAction TRenumberForm::Action() const {
  if (DecreaseButton->isChecked()) return TRenumberAction::Decrease;
  if (InsertButton->isChecked()) return TRenumberAction::InsertPrefix;
  if (RemoveButton->isChecked()) return TRenumberAction::RemovePrefix;
  return TRenumberAction::Increase;
}

std::string TRenumberForm::Input() const { return QtTextToModel(InputField->text()); }

bool RenumberSelectedNodes(TProject& project) {
  // The dialog keeps what was typed when it opens again after a refusal.
  TRenumberForm form(QApplication::activeWindow(), project.SelectedCount(false));
  while (form.exec() == QDialog::Accepted) {
    try {
      project.RenumberSelected(form.Action(), form.Input());
      return true;
    } catch (const Exception& error) {
      ShowMessageDlg(error.Message, mtError, mbOK, {}, mrNone, 0, error.HelpContext);
    } catch (const std::exception& error) {
      ShowMessageDlg(error.what(), mtError, mbOK);
    }
  }
  return false;
}
