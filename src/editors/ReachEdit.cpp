// The reach editor: its tabs, opening, the reach kind, the profile coupling and the sketches.
#include "editors/ReachEdit.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "editors/DevTables.h"
#include "editors/EditorControls.h"
#include "editors/Mannings.h"
#include "editors/PipeShape.h"
#include "platform/MessageDialog.h"
#include "project/Utils.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtServices.h"
#include "project/Project.h"
#include "editors/SketchBox.h"
#include "reports/Dutils.h"
#include "routing/Reach.h"
#include "forms/AppException.h"
#include "forms/Input1.h"
#include "forms/Input2.h"
#include "forms/Input3.h"
#include "forms/Input6.h"
#include "forms/StringGrid.h"

namespace {

constexpr int GeneralHelp = 4310;
constexpr int TrapHelp = 4330;
constexpr int ParabHelp = 4340;
constexpr int StageHelp = 4350;
constexpr int SegHelp = 4355;
constexpr int ProfileHelp = 4360;
constexpr int TailwaterHelp = 4380;
constexpr int AdvancedHelp = 4370;
constexpr int RoutingHelp = 4375;
constexpr int DefaultElevIntervals = 100;
constexpr int StageRows = 21;
constexpr int SegNColumn = 3;
constexpr int SegDescColumn = 4;
constexpr int SegNWidth = 60;
constexpr int SegDescWidth = 180;
constexpr char FirstNPlaceholder[] = "first n not used";
constexpr double FirstNPlaceholderValue = 0.1;

QToolButton* NewLock(QWidget* parent, const char* caption) {
  auto* button = new QToolButton(parent);
  button->setText(QString::fromUtf8(caption));
  button->setCheckable(true);
  return button;
}

// A plain box that hands its paint events to the form.
QWidget* NewSketchBox(QWidget* parent, QObject* filter) {
  auto* box = new QWidget(parent);
  box->setMinimumSize(160, 120);
  box->setAutoFillBackground(true);
  box->installEventFilter(filter);
  return box;
}

// Parsed value of a field, none when it does not read.
std::optional<double> ValueOf(TInput1Frame& field) {
  try {
    return field.GetValue();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The event filter of the form's sketch boxes.
class TSketchPainter : public QObject {
public:
  TSketchPainter(QObject* parent, std::function<void(QObject*)> paint)
      : QObject(parent), FPaint(std::move(paint)) {}

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    FPaint(watched);
    return true;
  }

private:
  std::function<void(QObject*)> FPaint;
};

}  // namespace

// ---- The profile coupling ----

TProfileMove CoupleProfile(const TReachProfile& p, TProfileField edited, bool slopeLocked,
                           bool outletLocked) {
  const auto both = [](const std::optional<double>& a, const std::optional<double>& b) {
    return a.has_value() && b.has_value();
  };
  // The slope of the inverts over the length; none for a length of 0.
  const auto slope = [&]() -> std::optional<double> {
    if (!both(p.Inlet, p.Outlet) || !p.Length || *p.Length == 0) return std::nullopt;
    return (*p.Inlet - *p.Outlet) / *p.Length;
  };
  const auto inletFrom = [&](const std::optional<double>& length) -> std::optional<double> {
    if (!both(p.Outlet, p.Slope) || !length) return std::nullopt;
    return *p.Outlet + *p.Slope * *length;
  };
  const auto outletFrom = [&](const std::optional<double>& length) -> std::optional<double> {
    if (!both(p.Inlet, p.Slope) || !length) return std::nullopt;
    return *p.Inlet - *p.Slope * *length;
  };
  switch (edited) {
    case TProfileField::Length:
      if (!slopeLocked) return {TProfileField::Slope, slope()};
      return outletLocked ? TProfileMove{TProfileField::Inlet, inletFrom(p.Length)}
                          : TProfileMove{TProfileField::Outlet, outletFrom(p.Length)};
    case TProfileField::Inlet:
      if (!slopeLocked) return {TProfileField::Slope, slope()};
      if (outletLocked) {
        if (!both(p.Inlet, p.Outlet) || !p.Slope || *p.Slope == 0) return {TProfileField::Length, std::nullopt};
        return {TProfileField::Length, (*p.Inlet - *p.Outlet) / *p.Slope};
      }
      return {TProfileField::Outlet, outletFrom(p.Length)};
    case TProfileField::Outlet:
      if (slopeLocked) return {TProfileField::Inlet, inletFrom(p.Length)};
      return {TProfileField::Slope, slope()};
    case TProfileField::Slope:
      return outletLocked ? TProfileMove{TProfileField::Inlet, inletFrom(p.Length)}
                          : TProfileMove{TProfileField::Outlet, outletFrom(p.Length)};
  }
  return {TProfileField::Slope, std::nullopt};
}

// ---- Construction ----

TReachEditForm::TReachEditForm(TProject* project, TNode* node)
    : TNodeEditForm(project, node), MyReach(static_cast<TReach*>(node)) {
  HelpContext = FormHelpContext;
  General->HelpContext = GeneralHelp;
  setSizeGripEnabled(true);
  CreateGeneral();
  CreateSectionTabs();
  CreateStageTabs();
  CreateProfileTab();
  CreateAdvancedTabs();
}

TReachEditForm::~TReachEditForm() = default;

void TReachEditForm::CreateGeneral() {
  auto* box = new QGroupBox(QStringLiteral("Reach &Type:"), General);
  auto* layout = new QGridLayout(box);
  ReachTypeSelect = new QButtonGroup(this);
  const char* items[] = {"None",              "Pipe",
                         "Rect/Vee/Trap Channel", "Parabolic Channel",
                         "Custom Discharge",  "Custom Wetted Perimeter",
                         "Custom Cross Section"};
  for (int kind = rkNone; kind <= rkCrossSection; ++kind) {
    auto* item = new QRadioButton(QString::fromUtf8(items[kind]), box);
    ReachTypeSelect->addButton(item, kind);
    layout->addWidget(item, kind % 4, kind / 4);
  }
  GeneralLayout->addWidget(box);
  GeneralLayout->addStretch(1);
  connect(ReachTypeSelect, &QButtonGroup::idClicked, this,
          [this] { RunHandler([this] { ReachTypeSelectClick(); }); });
}

void TReachEditForm::CreateSectionTabs() {
  auto* painter = new TSketchPainter(this, [this](QObject* box) {
    if (box == pbStandard) PaintStandard();
    if (box == pbSketch) PaintSketch();
  });

  PipeSect = AddTab(QStringLiteral("Section"), PipeHelpContext);
  auto* pipeLayout = new QHBoxLayout(PipeSect);
  auto* pipeColumn = new QVBoxLayout();
  Pipe = new TPipeShapeFrame(PipeSect);
  pipeColumn->addWidget(Pipe);
  auto* notice = new QLabel(QStringLiteral("Select Help for important pipe reach limitations"), PipeSect);
  notice->setStyleSheet(QStringLiteral("color: maroon; font-weight: bold"));
  notice->setWordWrap(true);
  pipeColumn->addWidget(notice);
  pipeColumn->addStretch(1);
  pipeLayout->addLayout(pipeColumn);
  pbPipe = new QWidget(PipeSect);
  pbPipe->setMinimumSize(160, 120);
  pipeLayout->addWidget(pbPipe, 1);
  Pipe->SetSketchBox(pbPipe);

  const auto sectionTab = [this](int help, QVBoxLayout*& fields) {
    TTabSheet* tab = AddTab(QStringLiteral("Section"), help);
    auto* layout = new QHBoxLayout(tab);
    fields = new QVBoxLayout();
    layout->addLayout(fields);
    return tab;
  };
  QVBoxLayout* trap = nullptr;
  TrapSect = sectionTab(TrapHelp, trap);
  BotWidth = AddField<TInput1Frame>(TrapSect, trap, "Bottom &Width:", "BotWidth", "Width at bottom of channel");
  ChanDepth = AddField<TInput1Frame>(TrapSect, trap, "Channel &Depth:", "BoxDim", "Overall channel depth");
  ZLeft = AddField<TInput1Frame>(TrapSect, trap, "&Left Side Slope:", "SideZ", "Left Z-value (0=vertical)");
  ZRight = AddField<TInput1Frame>(TrapSect, trap, "&Right Side Slope:", "SideZ", "Right Z-value (0=vertical)");
  trap->addStretch(1);
  QVBoxLayout* parab = nullptr;
  ParabSect = sectionTab(ParabHelp, parab);
  ParabWidth = AddField<TInput1Frame>(ParabSect, parab, "Top &Width:", "BoxDim", "Channel top width");
  ParabDepth = AddField<TInput1Frame>(ParabSect, parab, "Channel &Depth:", "BoxDim");
  parab->addStretch(1);
  StandardPanel = new QWidget(TrapSect);
  auto* standardLayout = new QVBoxLayout(StandardPanel);
  standardLayout->setContentsMargins(0, 0, 0, 0);
  pbStandard = NewSketchBox(StandardPanel, painter);
  StandardNote = NewStretchNote(StandardPanel);
  standardLayout->addWidget(pbStandard, 1);
  standardLayout->addWidget(StandardNote);
  static_cast<QHBoxLayout*>(TrapSect->layout())->addWidget(StandardPanel, 1);
  for (TInput1Frame* field : {BotWidth, ChanDepth, ZLeft, ZRight, ParabWidth, ParabDepth})
    connect(field->Field, &QLineEdit::textChanged, pbStandard, qOverload<>(&QWidget::update));

  PanSketch = new QWidget(this);
  PanSketch->setVisible(false);  // until a table tab takes it
  auto* sketchLayout = new QVBoxLayout(PanSketch);
  pbSketch = NewSketchBox(PanSketch, painter);
  sketchLayout->addWidget(pbSketch, 1);
  SketchNote = NewStretchNote(PanSketch);
  sketchLayout->addWidget(SketchNote);
  SketchMessage = new QLabel(PanSketch);
  SketchMessage->setWordWrap(true);
  sketchLayout->addWidget(SketchMessage);
  auto* sketchButtons = new QHBoxLayout();
  btnSketchUpdate = NewButton(PanSketch, "&Update Sketch");
  cbAutoUpdate = new QCheckBox(QStringLiteral("&Automatic Update"), PanSketch);
  cbAutoUpdate->setChecked(true);
  sketchButtons->addWidget(btnSketchUpdate);
  sketchButtons->addWidget(cbAutoUpdate);
  sketchButtons->addStretch(1);
  sketchLayout->addLayout(sketchButtons);
  connect(btnSketchUpdate, &QPushButton::clicked, this, [this] { RunHandler([this] { RefreshSketch(true); }); });
  connect(cbAutoUpdate, &QCheckBox::toggled, this, [this](bool on) {
    if (on) RunHandler([this] { RefreshSketch(true); });
  });
}

void TReachEditForm::CreateStageTabs() {
  StageData = AddTab(QStringLiteral("Section"), StageHelp);
  auto* stageLayout = new QHBoxLayout(StageData);
  auto* stageColumn = new QVBoxLayout();
  StageTable = MakeDevTable(StageData, {"Line", "Depth FlowDepth", "End-Area EndArea0", "Discharge ReachFlow"},
                            StageRows);
  stageColumn->addWidget(StageTable, 1);
  InterpMode = new TInput2Frame(StageData, QStringLiteral("Interpolation:"));
  InterpMode->SetItems({"Linear", "Multi-point", "Parabolic", "Logarithmic"});
  stageColumn->addWidget(InterpMode);
  stageLayout->addLayout(stageColumn, 1);

  SegData = AddTab(QStringLiteral("Section"), SegHelp);
  auto* segLayout = new QHBoxLayout(SegData);
  auto* segColumn = new QVBoxLayout();
  SegTable = MakeDevTable(SegData, {"#", "Offset Elev", "Elev Elev", "n n", "Description"}, StageRows);
  SegTable->SetColumnWidth(SegNColumn, SegNWidth);
  SegTable->SetColumnWidth(SegDescColumn, SegDescWidth);
  LookupMan = new QAction(QStringLiteral("Lookup Manning's..."), SegTable->PopupMenu);
  LookupMan->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
  LookupMan->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  SegTable->PopupMenu->insertAction(SegTable->PopupMenu->actions().value(0), LookupMan);
  SegTable->Grid->addAction(LookupMan);
  segColumn->addWidget(SegTable, 1);
  auto* segRow = new QHBoxLayout();
  btnManLookup = NewButton(SegData, "Lookup &n");
  segRow->addWidget(btnManLookup);
  cbManMode = new TInput2Frame(SegData, QString());
  cbManMode->SetItems({"Constant Manning's", "Horton (deep flow)", "Pavlovskii (shallow flow)",
                       "Lotter (subdivided)", "Segment Subdivision", "Manning's Subdivision"});
  segRow->addWidget(cbManMode, 1);
  segColumn->addLayout(segRow);
  segLayout->addLayout(segColumn, 1);

  const auto lookup = [this] { RunHandler([this] { LookupManClick(); }); };
  connect(LookupMan, &QAction::triggered, this, lookup);
  connect(btnManLookup, &QPushButton::clicked, this, lookup);
  connect(SegTable->Grid, &QAbstractItemView::doubleClicked, this, [this] {
    if (LookupMan->isEnabled()) RunHandler([this] { LookupManClick(); });
  });
  connect(cbManMode->Field, &QComboBox::currentIndexChanged, this, [this] {
    if (!FLoading && IsTabVisible(SegData)) RunHandler([this] { cbManModeChange(); });
  });
  StageTable->OnChange = [this] { AutoSketch(); };
  SegTable->OnChange = [this] { AutoSketch(); };
}

void TReachEditForm::CreateProfileTab() {
  Profile = AddTab(QStringLiteral("Profile"), ProfileHelp);
  auto* layout = new QVBoxLayout(Profile);
  Length = AddField<TInput1Frame>(Profile, layout, "L&ength:", "ReachLen", "Overall reach length");
  InletInvert = AddField<TInput1Frame>(Profile, layout, "&Inlet Invert:", "Elev", "Reach inlet elevation");
  auto* outletRow = new QHBoxLayout();
  OutletInvert = new TInput1Frame(Profile, QStringLiteral("&Outlet Invert:"), "Elev");
  OutletInvert->setToolTip(QStringLiteral("Reach outlet elevation"));
  LockOutlet = NewLock(Profile, "Lock Outlet");
  outletRow->addWidget(OutletInvert);
  outletRow->addWidget(LockOutlet);
  layout->addLayout(outletRow);
  auto* slopeRow = new QHBoxLayout();
  Slope = new TInput1Frame(Profile, QStringLiteral("&Slope:"), "SlopeA");
  Slope->setToolTip(QStringLiteral("Reach slope"));
  LockSlope = NewLock(Profile, "Lock Slope");
  slopeRow->addWidget(Slope);
  slopeRow->addWidget(LockSlope);
  layout->addLayout(slopeRow);
  Mannings = new TManningsFrame(Profile);
  layout->addWidget(Mannings);
  layout->addStretch(1);
  const std::pair<TInput1Frame*, TProfileField> fields[] = {{Length, TProfileField::Length},
                                                            {InletInvert, TProfileField::Inlet},
                                                            {OutletInvert, TProfileField::Outlet},
                                                            {Slope, TProfileField::Slope}};
  for (const auto& [field, which] : fields)
    connect(field->Field, &QLineEdit::textChanged, this, [this, which = which] {
      RunHandler([this, which] { ProfileChange(which); });
    });

  Tailwater = AddTab(QStringLiteral("Tailwater"), TailwaterHelp);
  auto* twLayout = new QVBoxLayout(Tailwater);
  auto* free = new QRadioButton(QStringLiteral("Free Discharge  (Click Help for details)"), Tailwater);
  free->setChecked(true);
  twLayout->addWidget(free);
  twLayout->addStretch(1);
}

void TReachEditForm::CreateAdvancedTabs() {
  Advanced = AddTab(QStringLiteral("Advanced"), AdvancedHelp);
  auto* layout = new QVBoxLayout(Advanced);
  BaseFlow = AddField<TInput1Frame>(Advanced, layout, "&Base Flow:", "BaseFlow",
                                    "Constant flow to be added to inflow hydrograph");
  InflowLoss = AddField<TInput1Frame>(Advanced, layout, "Inflow &Loss:", "BaseFlow",
                                      "Constant flow to be subtracted from inflow hydrograph");
  SubIntervals = AddField<TInput6Frame>(Advanced, layout, "Finer &Routing:", "FineRoute");
  DischMult = AddField<TInput1Frame>(Advanced, layout, "Discharge &Multiplier:", "ReachMult",
                                     "Adjustment for stage-discharge curve");
  FloodDepth = AddField<TInput1Frame>(Advanced, layout, "&Flood Depth:", "FlowDepth",
                                      "Depth at which flood warning is generated");
  ElevIntervals = AddField<TInput6Frame>(Advanced, layout, "&Elevation Intervals:", "ElevIntervals");
  ElevIntervals->Increment = 10;
  cbDivertOverflow = new QCheckBox(QStringLiteral("Divert Overflow"), Advanced);
  cbDivertOverflow->setToolTip(QStringLiteral("Divert any excess flow to secondary outflow"));
  layout->addWidget(cbDivertOverflow);
  btnResetAdvanced = NewButton(Advanced, "&Set Defaults");
  layout->addWidget(btnResetAdvanced, 0, Qt::AlignLeft);
  layout->addStretch(1);
  connect(btnResetAdvanced, &QPushButton::clicked, this, [this] { RunHandler([this] { btnResetAdvancedClick(); }); });

  Routing = AddTab(QStringLiteral("Routing"), RoutingHelp);
  auto* routing = new QVBoxLayout(Routing);
  routing->addWidget(new QLabel(QStringLiteral("These values will OVERRIDE automatic settings:"), Routing));
  RefFlow = AddField<TInput1Frame>(Routing, routing, "&Reference Flow:", "BaseFlow");
  FixedM = AddField<TInput1Frame>(Routing, routing, "&m-value:", "ReachM");
  FixedC = AddField<TInput1Frame>(Routing, routing, "&C-value:", "ReachC");
  SubReaches = AddField<TInput1Frame>(Routing, routing, "&Sub-reaches:", "SubReaches");
  bntResetRouting = NewButton(Routing, "&Set Defaults");
  routing->addWidget(bntResetRouting, 0, Qt::AlignLeft);
  routing->addStretch(1);
  connect(bntResetRouting, &QPushButton::clicked, this, [this] { RunHandler([this] { bntResetRoutingClick(); }); });
  // A reference flow and a fixed C-value exclude each other.
  connect(RefFlow->Field, &QLineEdit::textEdited, this, [this] {
    if (!FWriting) FixedC->SetText({});
  });
  connect(FixedC->Field, &QLineEdit::textEdited, this, [this] {
    if (!FWriting) RefFlow->SetText({});
  });
}

// ---- Opening ----

void TReachEditForm::FormShow() {
  TNodeEditForm::FormShow();
  FLoading = true;
  cbManMode->SetIndex(0);
  InterpMode->SetIndex(0);
  FOutline.reset();
  SketchMessage->clear();
  SetReachKind(static_cast<TReachKind>(MyReach->Geometry));
  ReachTypeSelectClick();
  Mannings->SetMannings(MyReach->Mannings);
  ShowProfile();
  ShowAdvanced();
  FLoading = false;
  RefreshSketch(false);
}

void TReachEditForm::ShowProfile() {
  const bool loading = std::exchange(FLoading, true);
  Length->SetValue(MyReach->Length);
  InletInvert->SetValue(MyReach->InletInvert);
  OutletInvert->SetValue(MyReach->OutletInvert);
  if (MyReach->Length > 0)
    Slope->SetValue(MyReach->Slope());
  else
    Slope->SetText({});
  FLoading = loading;
}

void TReachEditForm::ShowAdvanced() {
  const double base = MyReach->BaseFlow;
  BaseFlow->SetValueOrBlank(base > 0 ? base : 0);
  InflowLoss->SetValueOrBlank(base < 0 ? -base : 0);
  SubIntervals->SetEnabled(MyProject->RoutingMode() == TRoutingMode::Static);
  SubIntervals->SetIntValue(MyReach->GetSubIntervals());
  DischMult->SetValue(MyReach->DischMult);
  FloodDepth->SetValueOrBlank(MyReach->FloodDepth);
  ElevIntervals->SetIntValue(MyReach->ElevIntervals);
  cbDivertOverflow->setChecked(MyReach->Overflow);
  FWriting = true;
  RefFlow->SetValueOrBlank(MyReach->RefFlow);
  FixedM->SetValueOrBlank(MyReach->mFactor);
  FixedC->SetValueOrBlank(MyReach->Cvalue);
  if (MyReach->SubReaches != 0)
    SubReaches->SetIntValue(MyReach->SubReaches);
  else
    SubReaches->SetText({});
  FWriting = false;
}

void TReachEditForm::ShowStages() {
  const bool discharge = ReachKind() == rkStageDischarge;
  StageTable->SetColumnUnit(3, discharge ? "Discharge ReachFlow" : "Perimeter Perim0", false);
  StageTable->ClearTable();
  for (int row = 0; row < MyReach->StageCount(); ++row) {
    const TUserReachStage& stage = MyReach->GetStage(row);
    StageTable->SetCellValue(1, row, stage.Depth);
    StageTable->SetCellValue(2, row, stage.Area);
    StageTable->SetCellValue(3, row, discharge ? stage.Disch : stage.Perim);
  }
  RenumberRows(StageTable);
  StageTable->NotifyRowsChanged();
  InterpMode->SetIndex(MyReach->StageCount() > 0 ? static_cast<int>(MyReach->Interp)
                                                 : static_cast<int>(TInterpMode::MultiPoint));
}

void TReachEditForm::ShowSegments() {
  SegTable->ClearTable();
  for (int row = 0; row < MyReach->SegmentCount(); ++row) {
    const TReachSegment& segment = MyReach->GetSegment(row);
    SegTable->SetCellValue(1, row, segment.Dist);
    SegTable->SetCellValue(2, row, segment.Elev);
    SegTable->SetCellValueOrBlank(SegNColumn, row, segment.Mannings.N);
    SegTable->SetCellText(SegDescColumn, row, segment.Mannings.Desc);
  }
  // The first point only opens the section: the calculation never uses its n.
  SegTable->SetCellValue(SegNColumn, 0, FirstNPlaceholderValue);
  SegTable->SetCellText(SegDescColumn, 0, FirstNPlaceholder);
  RenumberRows(SegTable);
  SegTable->NotifyRowsChanged();
  cbManMode->SetIndex(static_cast<int>(MyReach->ManMode));
  cbManModeChange();
}

// ---- The reach kind ----

TReachKind TReachEditForm::ReachKind() const {
  const int id = ReachTypeSelect->checkedId();
  return id < 0 ? rkNone : static_cast<TReachKind>(id);
}

void TReachEditForm::SetReachKind(TReachKind kind) {
  if (QAbstractButton* item = ReachTypeSelect->button(kind)) item->setChecked(true);
}

void TReachEditForm::ReachTypeSelectClick() {
  for (TTabSheet* tab : {PipeSect, TrapSect, ParabSect, StageData, SegData, Profile, Tailwater, Advanced})
    SetTabVisible(tab, false);
  const bool muskingum = MyReach->UsesMuskingumCunge();
  const bool convex = MyReach->UsesConvex();
  SetTabVisible(Routing, muskingum || convex);
  FixedM->SetEnabled(muskingum);
  FixedC->SetEnabled(convex);
  SubReaches->SetEnabled(muskingum || convex);
  Mannings->SetEnabled(true);
  const TReachKind kind = ReachKind();
  const bool loading = std::exchange(FLoading, true);
  switch (kind) {
    case rkNone:
      break;
    case rkPipe:
      SetTabVisible(PipeSect, true);
      Pipe->SetPipe(MyReach->Shape);
      try {
        FLoadedPipe = Pipe->GetPipe();
      } catch (const std::exception&) {
        FLoadedPipe = {};
      }
      if (!(MyReach->Shape.Diam > 0 || MyReach->Shape.Height > 0))
        ShowMessageDlg("Pipe reach is intended ONLY for open-channel flow", mtWarning, mbOK, {}, mrOk,
                       PipeWarningSuppressBit, PipeHelpContext);
      break;
    case rkTrapezoid:
      SetTabVisible(TrapSect, true);
      static_cast<QHBoxLayout*>(TrapSect->layout())->addWidget(StandardPanel, 1);
      BotWidth->SetValue(MyReach->BotWidth);
      ChanDepth->SetValue(MyReach->Depth);
      ZLeft->SetValue(MyReach->SideZLeft);
      ZRight->SetValue(MyReach->SideZRight);
      break;
    case rkParabolic:
      SetTabVisible(ParabSect, true);
      static_cast<QHBoxLayout*>(ParabSect->layout())->addWidget(StandardPanel, 1);
      ParabWidth->SetValue(MyReach->TopWidth);
      ParabDepth->SetValue(MyReach->Depth);
      break;
    case rkStageDischarge:
    case rkStageAreaPerim:
      SetTabVisible(StageData, true);
      static_cast<QHBoxLayout*>(StageData->layout())->addWidget(PanSketch, 1);
      PanSketch->setVisible(true);
      ShowStages();
      if (kind == rkStageDischarge) Mannings->SetEnabled(false);
      break;
    case rkCrossSection:
      SetTabVisible(SegData, true);
      static_cast<QHBoxLayout*>(SegData->layout())->addWidget(PanSketch, 1);
      PanSketch->setVisible(true);
      ShowSegments();
      break;
  }
  if (kind != rkNone)
    for (TTabSheet* tab : {Profile, Tailwater, Advanced}) SetTabVisible(tab, true);
  FLoading = loading;
  if (kind >= rkStageDischarge) RefreshSketch(false);
}

void TReachEditForm::cbManModeChange() {
  const bool constant = cbManMode->GetIndex() <= 0;
  Mannings->SetEnabled(constant);
  LookupMan->setEnabled(!constant);
  btnManLookup->setEnabled(!constant);
  SegTable->SetColumnWidth(SegNColumn, constant ? 0 : SegNWidth);
  SegTable->SetColumnWidth(SegDescColumn, constant ? 0 : SegDescWidth);
  RefreshSketch(false);
}

void TReachEditForm::LookupManClick() {
  const int row = SegTable->CurrentDataRow();
  if (row < 0) return;
  TManLookupForm form(MyProject, this);
  form.Desc = SegTable->GetCellText(SegDescColumn, row);
  form.ValueText = SegTable->GetCellText(SegNColumn, row);
  if (form.exec() != QDialog::Accepted) return;
  SegTable->SetCellText(SegDescColumn, row, form.Desc);
  SegTable->SetCellText(SegNColumn, row, form.ValueText);
  SegTable->SetCol(SegNColumn);
  SegTable->DoChange();
}

void TReachEditForm::btnResetAdvancedClick() {
  for (TInput1Frame* field : {BaseFlow, InflowLoss, FloodDepth}) field->SetText({});
  if (SubIntervals->isEnabled()) SubIntervals->SetIntValue(1);
  if (ElevIntervals->isEnabled()) ElevIntervals->SetIntValue(DefaultElevIntervals);
  DischMult->SetValue(1);
  cbDivertOverflow->setChecked(false);
}

void TReachEditForm::bntResetRoutingClick() {
  FWriting = true;
  for (TInput1Frame* field : {RefFlow, FixedM, FixedC, SubReaches}) field->SetText({});
  FWriting = false;
}

// ---- Profile ----

void TReachEditForm::ProfileChange(TProfileField edited) {
  if (FLoading || FWriting) return;
  const TReachProfile profile{ValueOf(*Length), ValueOf(*InletInvert), ValueOf(*OutletInvert), ValueOf(*Slope)};
  const TProfileMove move = CoupleProfile(profile, edited, LockSlope->isChecked(), LockOutlet->isChecked());
  TInput1Frame* target = move.Field == TProfileField::Length  ? Length
                         : move.Field == TProfileField::Inlet ? InletInvert
                         : move.Field == TProfileField::Outlet ? OutletInvert
                                                               : Slope;
  FWriting = true;
  if (move.Value)
    target->SetValue(*move.Value);
  else if (move.Field == TProfileField::Length || move.Field == TProfileField::Slope)
    target->SetText({});
  FWriting = false;
}

// ---- Sketches ----

void TReachEditForm::PaintStandard() {
  QPainter painter(pbStandard);
  TQtCanvas canvas(painter);
  canvas.Brush.Color = clAqua;
  canvas.Pen.Width = 2;
  TRect rect{4, 4, pbStandard->width() - 4, pbStandard->height() - 4};
  bool stretched = false;
  try {
    if (ReachKind() == rkTrapezoid)
      stretched = DrawTrapezoidSection(canvas, rect, BotWidth->GetValue(), ChanDepth->GetValue(),
                                       ZLeft->GetValue(), ZRight->GetValue(), 0);
    else if (ReachKind() == rkParabolic)
      stretched = DrawRoundSection(canvas, rect, ParabWidth->GetValue(), ParabDepth->GetValue(), 0);
  } catch (const std::exception&) {
    // A field that does not read leaves the box empty.
  }
  ShowStretchNote(*StandardNote, stretched);
}

void TReachEditForm::PaintSketch() {
  bool stretched = false;
  if (FOutline) {
    QPainter painter(pbSketch);
    TQtCanvas canvas(painter);
    canvas.Brush.Color = clAqua;
    canvas.Pen.Width = 2;
    TRect rect{4, 4, pbSketch->width() - 4, pbSketch->height() - 4};
    try {
      stretched = DrawCustomSection(canvas, rect, *FOutline, 0);
    } catch (const std::exception&) {
      // An outline the drawing cannot scale leaves the box empty.
    }
  }
  ShowStretchNote(*SketchNote, stretched);
}

void TReachEditForm::AutoSketch() {
  // Silent while typing: a half-typed table must not raise an error box at every cell.
  if (FLoading || !cbAutoUpdate->isChecked()) return;
  RunHandler([this] { RefreshSketch(false); });
}

void TReachEditForm::RefreshSketch(bool showErrors) {
  FOutline.reset();
  pbSketch->update();
  const TReachKind kind = ReachKind();
  if (kind < rkStageDischarge) return;
  auto outline = std::make_unique<TSectionOutline>();
  const auto read = [&] {
    if (kind == rkCrossSection) {
      TDynamicStringArray descriptions;
      TDynamicRealArray nValues;
      ReadSegments(showErrors, outline->Station, outline->Elevation, descriptions, nValues);
      if (SegTable->IsColumnVisible(SegNColumn)) outline->Labels = nValues;
    } else {
      TDynamicRealArray depths, areas, third;
      ReadStages(showErrors, depths, areas, third);
      BuildSectionOutline(depths, areas, *outline);
    }
  };
  if (!showErrors) {
    try {
      read();
    } catch (const std::exception&) {
      return;
    }
  } else if (!TryInput(read)) {
    return;
  }
  if (outline->Station.size() < 2) return;
  if (kind == rkCrossSection && !outline->Labels.empty()) outline->Labels[0] = 0;
  FOutline = std::move(outline);
  SketchMessage->clear();
}

void RegisterReachEditor(TQtEditorServices& editors) {
  editors.RegisterNodeEditor(ntReach, [](TProject* project, TNode* node) {
    return std::make_unique<TReachEditForm>(project, node);
  });
}
