// The size of an opening: a diameter for a round one, or width and height for a rectangular one,
// as the orifice, delayed gate and flow match dialogs enter it.
#pragma once

#include <QFrame>

#include "routing/Hutils.h"

class QLabel;
class TInput6Frame;

class TOrificeDimFrame : public QFrame {
  Q_OBJECT

public:
  TOrificeDimFrame(QWidget* parent, const QString& heading);

  // Shows the three values, each blank when 0, without running the change handlers.
  void SetDims(const TOrificeOpening& dims);
  // All zero when the frame is disabled; a diameter when one is entered; else width and height,
  // both required ("Dimensions required" on the diameter when all three are blank). A field that
  // still shows the value last set gives that value unrounded.
  TOrificeOpening GetDims();
  void SetEnabled(bool on);

  QLabel* Heading;
  TInput6Frame* Diam;
  TInput6Frame* Width;
  TInput6Frame* Height;

public slots:
  void DiamFieldChange();
  void BoxFieldChange();

private:
  TOrificeOpening FShown;
  bool FSetting = false;
};
