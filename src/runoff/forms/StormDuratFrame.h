// The panel that edits a rainfall event's duration mode and duration, embedded in the
// calculation settings dialog and the storm report.
#pragma once

#include <QWidget>

#include "project/PXTypes.h"

class QComboBox;
class QLabel;
class TProject;
class TUnitField;

class TStormDuratFrame : public QWidget {
  Q_OBJECT

public:
  TStormDuratFrame(TProject* project, QWidget* parent = nullptr);

  TDurationMode GetMode() const;  // the selected mode (Default when none is)
  // Fills the choices if needed, selects the mode and enables the duration for Scale and Trim.
  void SetMode(TDurationMode mode);
  // Seconds when the duration field is enabled, else 0; bad text raises EInputError on it.
  double GetDuration() const;
  void SetDuration(double seconds);  // fills the choices if needed
  void SetModeAndDuration(TDurationMode mode, double seconds);
  // The duration field is enabled exactly when the mode is not Default.
  void UpdateEnabled();

  QLabel* ModeCaption;
  QComboBox* ModeFrame;    // "Duration Mode:"
  TUnitField* DuratFrame;  // "Storm D&uration:" in the unit "StormDurat"

public slots:
  void ModeFieldChange() { UpdateEnabled(); }

private:
  void EnsureItems();
};
