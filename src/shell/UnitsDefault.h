// "Default Units": the units file new projects start with, chosen while no project is open.
#pragma once

#include "forms/Dialog1.h"

class TInput2Frame;

class TUnitsDefaultForm : public TDialog1Form {
  Q_OBJECT

public:
  explicit TUnitsDefaultForm(QWidget* parent);

  TInput2Frame* DefaultUnits;

public slots:
  void btnOKClick() override;

protected:
  void FormShow() override;
};
