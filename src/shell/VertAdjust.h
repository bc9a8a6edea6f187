// The elevation adjustment dialog: one amount by which every elevation of the selected nodes is
// raised (or, negative, lowered).
#pragma once

#include "forms/Dialog1.h"

class TInput1Frame;

class TVertAdjustForm : public TDialog1Form {
  Q_OBJECT

public:
  static constexpr int FormHelpContext = 3130;

  // The caption "Adjust Elevation of x Nodes" with x the count.
  TVertAdjustForm(QWidget* parent, TProject* project, int nodeCount);

  TInput1Frame* Adjustment;
  double Value = 0;  // calculation length units, read by OK

public slots:
  void btnOKClick() override;

protected:
  void FormShow() override;
};

// Asks for the amount until it is not 0 (Cancel: nothing changes), then adjusts the elevations
// of the project's selected nodes by it and recalculates. True when elevations changed.
bool RaiseLowerSelected(TProject& project);
