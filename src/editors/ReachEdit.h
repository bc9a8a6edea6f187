// The reach editor: the kind of section and its own tab (a conduit, a trapezoidal or parabolic
// channel, a stage table or a surveyed cross-section, each sketched), the profile whose length,
// inverts and slope follow one another under two locks, the advanced options and the overrides
// of the automatic Muskingum-Cunge and Convex parameters.
#pragma once

#include <memory>
#include <optional>

#include "editors/NodeEdit.h"
#include "project/PXTypes.h"
#include "routing/PipeUtils.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QButtonGroup;
class QRadioButton;
class QToolButton;
class QAction;
class TInput1Frame;
class TInput2Frame;
class TInput3Frame;
class TInput6Frame;
class TManningsFrame;
class TPipeShapeFrame;
class TReach;
struct TSectionOutline;

// The item of the "Reach Type" group, which is the reach's geometry kind.
enum TReachKind : int {
  rkNone = 0,
  rkPipe = 1,
  rkTrapezoid = 2,
  rkParabolic = 3,
  rkStageDischarge = 4,
  rkStageAreaPerim = 5,
  rkCrossSection = 6,
};

// The profile of a reach: length, inlet and outlet inverts and slope, and what follows when one
// of them is typed. A value that cannot be computed (a field that does not read, or a division by
// a length or slope of 0) is empty: a computed slope or length is then blanked, a computed invert
// left as it was.
struct TReachProfile {
  std::optional<double> Length, Inlet, Outlet, Slope;
};
enum class TProfileField { Length, Inlet, Outlet, Slope };
// Which field the edit of `edited` moves under the two locks, with its new value.
struct TProfileMove {
  TProfileField Field;
  std::optional<double> Value;
};
TProfileMove CoupleProfile(const TReachProfile& profile, TProfileField edited, bool slopeLocked,
                           bool outletLocked);

class TReachEditForm : public TNodeEditForm {
  Q_OBJECT

public:
  TReachEditForm(TProject* project, TNode* node);
  ~TReachEditForm() override;

  TReachKind ReachKind() const;
  void SetReachKind(TReachKind kind);  // checks the item without running ReachTypeSelectClick

  // ---- General ----
  QButtonGroup* ReachTypeSelect;  // button id = TReachKind
  // ---- Section tabs ----
  TTabSheet* PipeSect;
  TPipeShapeFrame* Pipe;
  QWidget* pbPipe;
  TTabSheet* TrapSect;
  TInput1Frame* BotWidth;
  TInput1Frame* ChanDepth;
  TInput1Frame* ZLeft;
  TInput1Frame* ZRight;
  TTabSheet* ParabSect;
  TInput1Frame* ParabWidth;
  TInput1Frame* ParabDepth;
  // The channel sketch with its note, moved onto the trapezoid or parabolic tab, whichever is shown.
  QWidget* StandardPanel;
  QWidget* pbStandard;
  // Under each sketch: what the stretch mark means, while the sketch carries one.
  QLabel* StandardNote;
  TTabSheet* StageData;
  TInput3Frame* StageTable;
  TInput2Frame* InterpMode;
  TTabSheet* SegData;
  TInput3Frame* SegTable;
  QAction* LookupMan;
  QPushButton* btnManLookup;
  TInput2Frame* cbManMode;
  // The sketch panel, moved onto the stage or cross-section tab, whichever is shown.
  QWidget* PanSketch;
  QWidget* pbSketch;
  QLabel* SketchNote;
  QLabel* SketchMessage;
  QPushButton* btnSketchUpdate;
  QCheckBox* cbAutoUpdate;
  // ---- Profile ----
  TTabSheet* Profile;
  TInput1Frame* Length;
  TInput1Frame* InletInvert;
  TInput1Frame* OutletInvert;
  TInput1Frame* Slope;
  QToolButton* LockSlope;
  QToolButton* LockOutlet;
  TManningsFrame* Mannings;
  // ---- Tailwater ----
  TTabSheet* Tailwater;
  // ---- Advanced ----
  TTabSheet* Advanced;
  TInput1Frame* BaseFlow;
  TInput1Frame* InflowLoss;
  TInput6Frame* SubIntervals;
  TInput1Frame* DischMult;
  TInput1Frame* FloodDepth;
  TInput6Frame* ElevIntervals;
  QCheckBox* cbDivertOverflow;
  QPushButton* btnResetAdvanced;
  // ---- Routing ----
  TTabSheet* Routing;
  TInput1Frame* RefFlow;
  TInput1Frame* FixedM;
  TInput1Frame* FixedC;
  TInput1Frame* SubReaches;
  QPushButton* bntResetRouting;

  TReach* MyReach;

  static constexpr int FormHelpContext = 4300;
  static constexpr int PipeHelpContext = 4320;
  static constexpr int PipeWarningSuppressBit = 14;

public slots:
  void ReachTypeSelectClick();
  void cbManModeChange();
  void LookupManClick();
  void btnResetAdvancedClick();
  void bntResetRoutingClick();
  // showErrors: the tables are validated and their first error shown; else a table that does
  // not read leaves the sketch empty.
  void RefreshSketch(bool showErrors);

protected:
  void FormShow() override;
  void ApplyTabs() override;

private:
  void CreateGeneral();
  void CreateSectionTabs();
  void CreateStageTabs();
  void CreateProfileTab();
  void CreateAdvancedTabs();
  void ShowStages();
  void ShowSegments();
  void ShowProfile();
  void ShowAdvanced();
  void ProfileChange(TProfileField edited);
  void PaintStandard();
  void PaintSketch();
  void AutoSketch();

  // ---- Tables and Apply (ReachEditApply.cpp) ----
  // The stage table read and, with validate, checked: depths, areas and the third column.
  void ReadStages(bool validate, TDynamicRealArray& depths, TDynamicRealArray& areas,
                  TDynamicRealArray& third);
  // The cross-section read and, with validate, checked; n and descriptions from their columns.
  void ReadSegments(bool validate, TDynamicRealArray& stations, TDynamicRealArray& elevations,
                    TDynamicStringArray& descriptions, TDynamicRealArray& nValues);
  void ApplySection();
  void ApplyProfile();
  void ApplyAdvanced();
  void ApplyRouting();

  std::unique_ptr<TSectionOutline> FOutline;  // what the sketch panel draws; none: empty
  TPipeShape FLoadedPipe;       // the record the pipe frame gave right after loading
  bool FLoading = false;        // the profile coupling and the sketches wait
  bool FWriting = false;        // a computed value is being written
};

// Makes the reach editor the editor the model opens for reaches.
void RegisterReachEditor(TQtEditorServices& editors);
