// The pond editor: the kind of pond, its storage volumes and outlet devices in two tables, the
// tailwater of each outflow that has devices, and the advanced routing options. The tables hold
// copies of the pond's elements; each element is edited in its own dialog on a further copy,
// and only Apply writes the rows back into the pond.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editors/NodeEdit.h"
#include "routing/Chambers.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class TChamber;
class TDevice;
class TInput2Frame;
class TInput3Frame;
class TInput6Frame;
class TPond;
class TTWSetFrame;

// The item of the "Pond Type" group, which is the pond's kind.
enum TPondKind : int { pkNone = 0, pkCatchBasin = 1, pkDetention = 2 };

class TPondEditForm : public TNodeEditForm {
  Q_OBJECT

public:
  TPondEditForm(TProject* project, TNode* node);

  TPondKind PondKind() const;
  void SetPondKind(TPondKind kind);  // checks the item without running StoreTypeClick

  // ---- General ----
  QGroupBox* StoreTypeBox;
  QButtonGroup* StoreType;  // button id = TPondKind
  // ---- Storage ----
  TTabSheet* StorageTab;
  TInput3Frame* StorageTable;
  QAction* EditChamber;
  QAction* StoreMenuUngroup;
  QPushButton* btnEditStorage;
  QCheckBox* LargeAreas;
  QLabel* StorageTip;
  // ---- Outlets ----
  TTabSheet* OutletTab;
  TInput3Frame* OutletTable;
  QAction* EditOutlet;
  QPushButton* btnEditOutlet;
  QLabel* OutletTip;
  // ---- Tailwater ----
  TTabSheet* TWTab;
  TTWSetFrame* TWpri;
  TTWSetFrame* TWSec;
  TTWSetFrame* TWTer;
  QLabel* NoOutletsMesg;
  // ---- Advanced ----
  TTabSheet* Advanced;
  TInput6Frame* BaseFlow;
  QCheckBox* AutoBase;
  TInput6Frame* StoreMult;
  TInput6Frame* StartElev;
  QCheckBox* AutoStart;
  TInput6Frame* SubIntervals;
  TInput6Frame* FloodElev;
  TInput6Frame* ElevIntervals;
  TInput1Frame* AreaMult;
  TInput2Frame* Overflow;
  QPushButton* btnResetAdvanced;

  TPond* MyPond;

  static constexpr int FormHelpContext = 4400;
  static constexpr int FinerRoutingHelpContext = 8025;
  static constexpr int FinerRoutingSuppressBit = 11;

public slots:
  void StoreTypeClick();
  void AutoBaseClick();
  void AutoStartClick();
  void btnResetAdvancedClick();
  // From the button, the row menu and a double click on the table.
  void EditStorageClick();
  void EditOutletClick();
  void StoreMenuUngroupClick();
  void StorageTableMenuDeleteRowClick();
  void StorageTableMenuDeleteToEndClick();
  void StorageTablePopupMenuPopup();

protected:
  void FormShow() override;
  void ApplyTabs() override;

private:
  // What the storage and outlet tabs each hold: a table of elements with an edit item in its
  // row menu, an edit button and a tip.
  struct TElementTabText {
    const char* Caption;
    int HelpContext;
    const char* LastColumn;
    const char* EditCaption;
    const char* EditHint;
    const char* Tip;
    int TipHelpContext;
  };
  // The members a tab's parts are stored in.
  struct TElementTab {
    TTabSheet*& Tab;
    TInput3Frame*& Table;
    QAction*& EditItem;
    QPushButton*& Button;
    QLabel*& Tip;
  };
  // Returns the row of the edit button, for what the tab adds beside it.
  QHBoxLayout* CreateElementTab(const TElementTabText& text, void (TPondEditForm::*edit)(),
                                TElementTab parts);
  void CreateGeneral();
  void CreateStorageTab();
  void CreateOutletTab();
  void CreateTailwaterTab();
  void CreateAdvancedTab();
  void ShowAdvanced();

  // ---- Rows (PondEditRows.cpp) ----
  TChamber* StorageAt(int row) const;
  TDevice* DeviceAt(int row) const;
  std::vector<const TChamber*> StorageRows() const;
  std::vector<const TDevice*> DeviceRows() const;
  std::vector<int> ShownNumbers(TInput3Frame* table);
  void FillRows();
  void RefreshStorageTable();
  void RefreshOutletTable();
  void ChamberTableGridRowMoved();
  void OutletTableGridRowMoved();
  void DuplicateStorage(int sourceRow, int newRow);
  void DuplicateOutlet(int sourceRow, int newRow);
  void EditPlainStorage(std::unique_ptr<TChamber> element, int row);
  void EditChamberField(int row, const std::string& group);
  int FirstEmptyStorageRow(int from) const;
  void UngroupRow(int row);
  double FirstStorageInvert();
  void RunElementEdit(const std::function<void()>& edit);
  void AfterElementEdit();

  // ---- Apply (PondEditApply.cpp) ----
  void ApplyStorage();
  void ApplyOutlets();
  void ApplyTailwater();
  void ApplyAdvanced();

  // What confirmed chamber-field wizards chose for the project, written when the pond applies.
  std::vector<TWizardProjectValues> FWizardValues;
};

// Makes the pond editor the editor the model opens for ponds.
void RegisterPondEditor(TQtEditorServices& editors);
