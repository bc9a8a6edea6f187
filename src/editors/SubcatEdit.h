// The subcatchment editor: the sub-areas with their curve numbers (or Rational C), the flow
// segments of the time of concentration, and the subcatchment's own unit hydrograph. The tables
// hold copies; only Apply writes them back. Also the two pickers only it uses: the method of a
// new flow segment and a land use.
#pragma once

#include <string>
#include <vector>

#include "editors/NodeEdit.h"
#include "forms/Dialog1.h"

class QAction;
class QCheckBox;
class QPushButton;
class TInput1Frame;
class TInput3Frame;
class TInput5Frame;
class TSubcat;
class TTc0;
class TUHPickFrame;

// "Select New Tc Method": the eleven methods in method order.
class TTcPickForm : public TDialog1Form {
  Q_OBJECT

public:
  static constexpr int FormHelpContext = 4140;
  explicit TTcPickForm(QWidget* parent = nullptr);

  int Method = -1;  // after OK: the method number
  TInput5Frame* TcList;

public slots:
  void btnOKClick() override;

protected:
  void FormShow() override;

private:
  void UpdateOK();  // OK only while a method is selected
};

// "Select Land-Use": the project's land uses in list order.
class TLandUsePickForm : public TDialog1Form {
  Q_OBJECT

public:
  static constexpr int FormHelpContext = 4126;
  TLandUsePickForm(TProject* project, const std::string& name);

  std::string Name;  // after OK: the chosen land use
  TInput5Frame* LandUseList;

public slots:
  void btnOKClick() override;

protected:
  void FormShow() override;

private:
  void UpdateOK();  // OK only while a land use is selected
};

class TSubcatEditForm : public TNodeEditForm {
  Q_OBJECT

public:
  static constexpr int FormHelpContext = 4100;

  TSubcatEditForm(TProject* project, TNode* node);
  ~TSubcatEditForm() override;

  // ---- Columns of the area table ----
  static constexpr int AreaColumn = 1;
  static constexpr int DescColumn = 3;
  static constexpr int LandUseColumn = 4;
  static constexpr int CNindexColumn = 5;
  static constexpr int SaveColumn = 6;
  static constexpr int AreaIDColumn = 7;
  int CNColumn = 2;  // 6 under the Rational method, where the C is shown instead
  int CColumn = 6;

  // ---- General ----
  QCheckBox* ImportPosition;
  QPushButton* ImportPosMsg;
  // ---- Area ----
  TTabSheet* AreaTab;
  TInput3Frame* AreaTable = nullptr;
  TInput1Frame* TotalArea;
  TInput1Frame* Weighted;
  QCheckBox* ImportArea;
  QCheckBox* LargeAreas;
  QPushButton* ImportAreaMsg;
  QPushButton* btnLookupCN;
  QPushButton* btnLookupLand;
  QAction* LookupCN;
  QAction* LookupLand;
  QAction* FindSubarea;
  // ---- Tc ----
  TTabSheet* TcTab;
  TInput3Frame* TcTable = nullptr;
  TInput1Frame* TotalTc;
  QCheckBox* ImportTc;
  QPushButton* ImportTcMsg;
  QPushButton* btnEditTc;
  QAction* EditTc;
  // ---- Unit Hydro ----
  TTabSheet* UhTab;
  QCheckBox* LocalUH;
  TUHPickFrame* UHPick;

  TSubcat* MySubcat;

public slots:
  void UpdateUnits();
  void AreaTableGridClick();
  void AreaTableGridExit();
  void AreaTableGridDblClick();
  void AreaTableGridRowMoved(int from, int to);
  void AreaTablePopupMenuPopup();
  void LookupCN2Click();
  void LookupLandClick();
  void FindSubareaClick();
  void TcTableGridRowMoved();
  void EditTcClick();
  void ImportPositionClick();
  void ImportAreaClick();
  void ImportTcClick();
  void LocalUHClick();

  void RenumberAreaRows();
  void UpdateAreaTotals();
  // name in and out; true when the user picked one.
  bool PickLandUse(std::string& name);
  void RefreshTcTable();
  void TcRowDuplicated(int sourceRow, int targetRow);

protected:
  void FormShow() override;
  void ApplyTabs() override;
  void AfterApply(bool succeeded) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void CreateGeneral();
  void CreateAreaTab();
  void CreateTcTab();
  void CreateUhTab();
  void FillAreaRows();
  // Widens the Description column to its longest text and the dialog to show the whole table,
  // as far as the screen allows.
  void FitAreaTable();
  void FillTcRows();
  TTc0* TcAt(int row) const;
  // A detached copy of the segment, of the same method.
  std::shared_ptr<TTc0> CopySegment(const TTc0& segment) const;
  // A typed description or CN no longer names a ground-cover entry.
  void AreaCellTextChanged(int column, int row);

  void ApplyAreas();
  void ApplyTc();
  void ApplyUH();
};

// Makes the subcatchment editor the editor the model opens for subcatchments.
void RegisterSubcatEditor(TQtEditorServices& editors);
