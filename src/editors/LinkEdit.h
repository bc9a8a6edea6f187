// The link editor: where the link's hydrograph comes from (its diagram inflows, tables typed by
// hand, or a hydrograph of an external file), the adjustments it applies on the way, and the
// water-surface elevation it offers downstream (none, fixed, tidal or tables).
#pragma once

#include <memory>
#include <string>

#include "editors/NodeEdit.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class TExtData;
class THydro;
class THydroFrame;
class TInput1Frame;
class TInput2Frame;
class TInput6Frame;
class TLink;

class TLinkEditForm : public TNodeEditForm {
  Q_OBJECT

public:
  TLinkEditForm(TProject* project, TNode* node);
  ~TLinkEditForm() override;

  // The "Link Type" item: 0 internal, 1 manual, 2 file.
  int LinkTypeIndex() const;
  void SetLinkTypeIndex(int index);  // checks the item without running LinkTypeClick

  // ---- General ----
  QButtonGroup* LinkType;
  // ---- Manual ----
  TTabSheet* ManualTab;
  THydroFrame* ManFlow;
  // ---- File ----
  TTabSheet* FileTab;
  TInput1Frame* ImportFile;
  QPushButton* btnSelectFile;
  TInput2Frame* ImportHydro;
  QLabel* FileComment;
  QListWidget* EventListBox;
  QLabel* HgraphComment;
  // ---- Advanced ----
  TTabSheet* AdvancedTab;
  TInput6Frame* Threshold;
  TInput6Frame* FlowLimit;
  TInput6Frame* DischMult;
  TInput6Frame* TimeMult;
  TInput6Frame* TimeLag;
  TInput6Frame* AreaMult;
  TInput6Frame* TimeStart;
  TInput6Frame* TimeEnd;
  TInput6Frame* SliceVolume;
  QCheckBox* cbLargeUnits;
  QPushButton* btnResetAdvanced;
  // ---- Elevation ----
  TTabSheet* ElevTab1;
  TTabSheet* ElevTab2;
  QGroupBox* ElevSelector;
  QRadioButton* NoElev;
  QRadioButton* FixedElev;
  QRadioButton* TidalElev;
  QRadioButton* TabularElev;
  TInput6Frame* TideMax;
  TInput6Frame* TideMin;
  TInput6Frame* TideStart;
  TInput6Frame* TideCycle;
  THydroFrame* ManElev;

  // The column clipboard of both table panels, from show to close.
  std::unique_ptr<THydro> ColumnCopy;
  // The file the File tab has read; none when it has none or could not read it.
  std::unique_ptr<TExtData> LoadedFile;

  TLink* MyLink;

  static constexpr int FormHelpContext = 4700;
  static constexpr int TidalCycleDefault = 44712;  // s: 12.42 hours

public slots:
  void LinkTypeClick();
  void btnSelectFileClick();
  void ImportHydroFieldChange();
  void EventListBoxClick();
  void cbLargeUnitsClick();
  void btnResetAdvancedClick();
  void NoElevClick();
  void FixedElevClick();
  void TidalElevClick();
  void TabularElevClick();

protected:
  void FormShow() override;
  void ApplyTabs() override;
  void done(int result) override;

private:
  void CreateGeneral();
  void CreateFileTab();
  void CreateAdvancedTab();
  void CreateElevationTabs();
  // Shows the elevation tab the kind needs and moves the selector onto it.
  void ShowElevTab(TTabSheet* tab);
  // Widens the form for the Multi-Event columns of either panel (never narrows it).
  void WidenForColumns();
  void FormClose();

  // ---- File tab (LinkEditFile.cpp) ----
  // Reads the named file into the tab, the hydrograph name selected (else the first).
  void LoadFile(const std::string& hydroName);

  // ---- Apply (LinkEditApply.cpp) ----
  void ApplyAdvanced();
  void ApplyElevation();

  bool FFileChosen = false;  // a file was chosen through the dialog since the last Apply
  bool FShownLargeUnits = false;
  std::string FShownHydro;  // the hydrograph name the File tab showed for the link's own file
  int FBaseWidth = 0;
};

// Makes the link editor the editor the model opens for links.
void RegisterLinkEditor(TQtEditorServices& editors);
