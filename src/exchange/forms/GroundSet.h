// "Watershed Setup": which ground-cover table a project uses and which covers are active, the
// project's own overrides of single covers, the drawing's layer set, and the settings the
// watershed import reads (sources, node positions, the drawing after the import, result layers).
#pragma once

#include <string>
#include <vector>

#include "project/PXTypes.h"
#include "runoff/GroundUtils.h"
#include "forms/Dialog2.h"

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class TGroundTableFrame;
class TInput2Frame;

// The sources of "Import watershed data from:".
enum TWatershedSource : int { wsNone = 0, wsTables = 1, wsDrawing = 2 };

// The source a project's stored import settings name: the position of the area source's
// extension (or, without one, the flow-segment source's) among ".csv", ".dwg" (or ".dxf"),
// ".apr"; 0 when neither import is on or no extension matches. ".apr" gives 3.
int StoredWatershedSource(const TProject& project);

class TGroundSetForm : public TDialog2Form {
  Q_OBJECT

public:
  static constexpr int FormHelpContext = 6170;
  static constexpr int CoversHelpContext = 6171;
  static constexpr int ImportHelpContext = 6172;

  TGroundSetForm(QWidget* owner, TProject* project);

  // Shows the project's settings (also those of another project, for Load Settings).
  void LoadFromProject(TProject& project);
  // The import flag word the controls give (bits outside the dialog's kept from the project).
  TImportSet ImportFlags() const;
  // The chosen source; the area file is read only from source 1 on.
  int Source() const;
  // Opens the drawing named by the area file and returns its layer names (a first entry that
  // is not a layer, then the layers); shows a failure and returns none.
  std::vector<std::string> OpenDrawingForSetup();
  // The table the grid shows and the project's own override rows, as edited so far.
  const TGroundList& Table() const { return FTable; }
  TGroundList& Overrides() { return FOverrides; }
  // Rebuilds the table keeping the checked covers.
  void RebuildKeepingChecks();

  // ---- Ground Covers ----
  TTabSheet* CoversPage;
  TGroundTableFrame* CNframe;
  TInput2Frame* GroundFile;
  TInput2Frame* OverrideFile;
  TInput2Frame* LayerSetField;
  QPushButton* btnSelectAll;
  QPushButton* btnSelectNone;
  QPushButton* btnSelectActive;
  QPushButton* btnSelectExistent;
  QPushButton* btnVerifyLayers;
  QPushButton* btnClearOverrides;
  QPushButton* btnSaveOverrides;
  QPushButton* btnLoadSettings;

  // ---- Import Settings ----
  TTabSheet* ImportPage;
  TInput2Frame* ImportSource;
  QLineEdit* AreaFile;
  QPushButton* btnAreaFile;
  QLineEdit* TcFile;
  QPushButton* btnTcFile;
  QRadioButton* PosManual;
  QRadioButton* PosArea;
  QRadioButton* PosLabel;
  TInput2Frame* ImportEngine;
  QLabel* DriverNote;
  QCheckBox* DefaultInstall;
  QPushButton* btnOpenNow;
  QCheckBox* CloseProgress;
  QRadioButton* LeaveOpen;
  QRadioButton* CloseDrawing;
  QRadioButton* CloseCad;
  QRadioButton* PromptToSave;
  QRadioButton* SaveChanges;
  QRadioButton* DiscardChanges;
  QCheckBox* CheckPoly;
  QCheckBox* FixPoly;
  QCheckBox* HotTrack;
  QCheckBox* AutoView;
  QCheckBox* HatchGround;
  QSpinBox* HatchScale;  // percent
  QCheckBox* LabelGround;
  QCheckBox* LockLayers;
  QCheckBox* ShowLayers;
  QRadioButton* UnitsAutomatic;
  QRadioButton* UnitsFeet;
  QRadioButton* UnitsMeters;
  TInput2Frame* DefaultSoil;
  TInput2Frame* DefaultCover;
  QCheckBox* SortSubareas;
  QCheckBox* CombineSubareas;

public slots:
  void ImportSourceClick();
  void AfterImportClick();
  void HatchAreasClick();
  void HotTrackClick();
  void GroundFileFieldChange();
  void OverrideFileFieldChange();
  void LayerSetFieldChange();
  void btnSelectActiveClick();
  void btnSelectExistentClick();
  void btnVerifyLayersClick();
  void OpenNowClick();
  void btnAreaFileClick();
  void btnTcFileClick();
  void CNframeGridDblClick();
  void btnClearOverridesClick();
  void btnSaveOverridesClick();
  void btnLoadSettingsClick();

protected:
  void FormShow() override;
  void ApplyTabs() override;
  void AfterApply(bool succeeded) override;

private:
  void BuildCoversPage();
  void BuildImportPage();
  void Connect();
  void RebuildTable(const std::string& checkedKeys);
  void ShowImportFlags(const TImportSet& flags);
  void SelectImportFile(QLineEdit* field);
  // The layer names of the open drawing (empty when it could not be opened); marks every row
  // verified and whether its layer is present.
  std::vector<std::string> MarkPresentLayers(bool checkPresent);
  // Creates the missing layers (unless missing is -1) and removes the extra ones (unless extra
  // is -1), with the import status window; the counts size its bar.
  void ProcessLayers(int missing, int extra);

  TGroundList FTable;
  TGroundList FOverrides;
  TImportSet FOtherFlags;  // bits of the stored word that no control here sets
};

