// The numeric field with an up/down button that steps its value by one displayed unit (or by
// the step its owner sets) within the unit's range.
#pragma once

#include "forms/Input1.h"

class QToolButton;

// The next value of a step, or false when it would leave [minimum, maximum].
bool StepWithin(double value, double increment, double minimum, double maximum, bool up,
                double& stepped);

class TInput6Frame : public TInput1Frame {
  Q_OBJECT

public:
  TInput6Frame(QWidget* parent, const QString& caption, const std::string& unitKey);

  // One click of the up (true) or down button.
  void UpDownClick(bool up);

  QWidget* UpDown;
  QToolButton* UpButton;
  QToolButton* DownButton;
  // Internal units; 0 takes the unit's value at the first click (one displayed unit, the
  // unit's minimum, the unit's maximum), after which they stay.
  double Increment = 0;
  double MinValue = 0;
  double MaxValue = 0;
};
