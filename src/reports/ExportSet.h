// The "Automatic Export Settings" dialog: which exports a project writes when it is closed.
#pragma once

#include <array>

#include "forms/Dialog1.h"

class QCheckBox;
class QGroupBox;
class TProject;

class TExportSetForm : public TDialog1Form {
  Q_OBJECT

public:
  static constexpr int FormHelpContext = 6120;

  TExportSetForm(QWidget* owner, TProject& project);

  QGroupBox* PXEgroup;
  QCheckBox* ExportInflows;
  QCheckBox* ExportOutflows;
  QCheckBox* ExportUnrouted;
  QGroupBox* CSVgroup;
  QCheckBox* ExportNodeTables;
  QCheckBox* ExportAllColumns;
  QCheckBox* ExportHydroTables;
  QCheckBox* FullPrecision;
  QCheckBox* AllEvents;
  QCheckBox* ExportSubcats;
  QCheckBox* ExportDiagram;

public slots:
  // The set rebuilt from the boxes and stored in the project (modified only when it changed).
  void btnOKClick() override;

protected:
  void FormShow() override;

private:
  // Outflows and Unrouted exclude each other; the enabling rules; the one notice per opening.
  void BoxClick(QCheckBox* box);
  void ApplyEnabling();
  // Each box with its bit of the export set.
  std::array<std::pair<QCheckBox*, int>, 10> Bound() const;

  TProject& FProject;
  bool ShowNotice = false;
};

// The dialog for the project, modally: mrOk or mrCancel.
int ShowExportSettingsDialog(TProject& project);
