// The coordinate dialog: a diagram position typed as X and Y, for panning to it and for moving a
// node there.
#pragma once

#include <string>

#include "project/DPoint.h"
#include "forms/Dialog1.h"

class TInput1Frame;

class TGetXYForm : public TDialog1Form {
  Q_OBJECT

public:
  static constexpr int FormHelpContext = 840;

  // Shows the point in the project's "XYpos" unit under the caption.
  TGetXYForm(QWidget* parent, TProject* project, const std::string& caption, const TDPoint& point);

  TInput1Frame* X;
  TInput1Frame* Y;
  TDPoint Point;  // the point read by OK

public slots:
  // Reads X, then Y; a value the unit refuses keeps the dialog open on its field.
  void btnOKClick() override;

protected:
  void FormShow() override;
};

// The coordinate dialog, modally: true with the point entered, false (the point unchanged) when
// cancelled.
bool AskXY(TDPoint& point, const std::string& caption, TProject* project);
