// "Customize Unit Definition": one unit's limits, decimals, symbols, scale and use, edited in
// place on OK.
#pragma once

#include <string>

#include "forms/Dialog1.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class TUnit;

class TUnitEditForm : public TDialog1Form {
  Q_OBJECT

public:
  TUnitEditForm(QWidget* parent, TUnit* unit, const std::string& currency);

  QLabel* UnitName;
  QLineEdit* MaxValue;
  QLineEdit* MinValue;
  QSpinBox* DecimalPlaces;
  QLineEdit* ShortSymbol;
  QLineEdit* LongSymbol;
  QLineEdit* FactorValue;
  QLabel* SystemValue;
  QLabel* TypeValue;
  QCheckBox* InputSelect;
  QCheckBox* ReportSelect;
  QLabel* FactorMessage;

  // "One <base> equals <factor> <short>  (<long>)", with the currency for a cost unit; empty when
  // the type has no base unit in the unit's system.
  std::string ScaleDescription() const;

public slots:
  void btnOKClick() override;
  void DecimalPlacesChange();
  void ScaleChange();

private:
  TUnit* FUnit;
  std::string FCurrency;
  bool FScaleChanged = false;
  bool FFilling = true;
};

// The factor as the editor shows it: "1/" + the reciprocal when strictly between 0 and 1.
std::string FactorText(double factor);
