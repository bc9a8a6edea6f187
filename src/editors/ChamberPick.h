// The picker of the type of a new storage element: one of the six basic storage types, or a
// storage wizard. At most one of the two lists holds a choice.
#pragma once

#include "forms/Dialog1.h"

class TInput5Frame;

class TChamberPickForm : public TDialog1Form {
  Q_OBJECT

public:
  explicit TChamberPickForm(QWidget* parent = nullptr);

  // The choices as they stood when the user pressed OK; -1 when none.
  int SelectedStorageType() const { return FStorageType; }
  int SelectedWizardType() const { return FWizardType; }

  TInput5Frame* ChamberTypeList;
  TInput5Frame* WizardTypeList;

  static constexpr int FormHelpContext = 4600;

public slots:
  // Also a double click in either list.
  void btnOKClick() override;
  // Entering one list clears the other's choice and makes its current item its own.
  void BasicSelected();
  void WizardSelected();

protected:
  void FormShow() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  int FStorageType = -1;
  int FWizardType = -1;
};
