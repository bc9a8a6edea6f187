// The picker of the type of a new outlet device: the seventeen long type names, in type order
// or alphabetically as the user last chose.
#pragma once

#include "forms/Dialog1.h"

class QCheckBox;
class TInput5Frame;

class TDevPickForm : public TDialog1Form {
  Q_OBJECT

public:
  explicit TDevPickForm(QWidget* parent = nullptr);

  // The device type number chosen when the user pressed OK; -1 when none.
  int SelectedType() const { return FType; }

  TInput5Frame* DevTypeList;
  QCheckBox* SortList;

  static constexpr int FormHelpContext = 4470;

public slots:
  // Remembers the order in the "SortDevices" setting and closes with OK.
  void btnOKClick() override;
  // Lists the names again in the order the box asks for.
  void SortListClick();

protected:
  void FormShow() override;

private:
  int FType = -1;
};
