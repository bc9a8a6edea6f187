// The tailwater setting of one outflow: free discharge, a fixed elevation, a distance below the
// headwater, or the automatic tailwater of dynamic pond routing.
#pragma once

#include <QWidget>

#include "project/Node.h"

class QGroupBox;
class QRadioButton;
class TInput6Frame;

class TTWSetFrame : public QWidget {
  Q_OBJECT

public:
  TTWSetFrame(QWidget* parent, const QString& caption);

  // Free, fixed and below-headwater settings offer those three; automatic offers only itself.
  void SetSpec(const TTailwaterSetting& spec);
  // Free discharge while the frame is hidden; otherwise the checked mode with its value, the
  // value kept unrounded while the field still shows it. Raises the field's input error when
  // the value does not read.
  TTailwaterSetting GetSpec();

  QGroupBox* Disch;
  QRadioButton* rbFree;
  QRadioButton* rbFixed;
  QRadioButton* rbDiff;
  QRadioButton* rbAuto;
  TInput6Frame* TWvalue;

public slots:
  void rbFreeClick();
  void rbFixedClick();
  void rbDiffClick();
  void rbAutoClick();

private:
  void ValueOff();
  void ValueOn(const char* caption, const char* unitKey);

  TTailwaterSetting FSpec;  // as last set
};
