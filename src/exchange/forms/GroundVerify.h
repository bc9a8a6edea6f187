// "Layer Verification": how many of the checked covers' layers the drawing holds, lacks, or holds
// without their covers being checked, and whether to create the missing ones and remove the
// extra ones.
#pragma once

#include "forms/Dialog1.h"

class QCheckBox;
class QLabel;

class TGroundVerifyForm : public TDialog1Form {
  Q_OBJECT

public:
  TGroundVerifyForm(QWidget* owner, int verified, int missing, int extra);

  QLabel* VerifiedLabel;
  QLabel* MissingLabel;
  QLabel* ExtraLabel;
  QCheckBox* Create;  // enabled and checked when layers are missing
  QCheckBox* Remove;  // enabled when extra layers are present

public slots:
  void btnOKClick() override { accept(); }
};
