// The calculation settings dialog: its tabs, what it shows, and how the methods and fields
// follow one another while the user edits.
#include "shell/CalcSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

#include "editors/LandSet.h"
#include "editors/UHPick.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "project/Uunits.h"
#include "runoff/IDF.h"
#include "runoff/RainSources.h"
#include "runoff/Storm.h"
#include "runoff/forms/RainSourcesForm.h"
#include "runoff/forms/RainfallFormUtils.h"
#include "forms/AppException.h"
#include "forms/Input1.h"
#include "forms/Input2.h"
#include "forms/Input6.h"

namespace {

constexpr int GeneralHelp = 6061;
constexpr int TimeSpanHelp = 6062;
constexpr int RatRainHelp = 6064;
constexpr int UnitHydroHelp = 6065;
constexpr int RiseFallHelp = 6066;
constexpr int ReportSpanHelp = 6067;
constexpr int ResizeHelp = 6068;
constexpr int AdvancedHelp = 6069;
constexpr int DevelopmentReachMethods = 2;  // Convex and Dyn-Convex, the last two
constexpr double RatDuratStep = 300;        // s: one click of the duration's arrows
constexpr int DefaultGraphPoints = 100;

QPushButton* NewButton(const char* caption, QWidget* parent) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setAutoDefault(false);
  return button;
}

QCheckBox* NewCheck(const char* caption, QWidget* parent) {
  return new QCheckBox(QString::fromUtf8(caption), parent);
}

// A column of widgets at the top of a tab.
QVBoxLayout* Column(QWidget* tab) {
  auto* layout = new QVBoxLayout(tab);
  layout->setAlignment(Qt::AlignTop);
  return layout;
}

void AddAll(QVBoxLayout* layout, std::initializer_list<QWidget*> widgets) {
  for (QWidget* widget : widgets) layout->addWidget(widget);
}

// A field's value, or none when it cannot be read.
bool TryValue(TInput1Frame* field, double& value) {
  try {
    value = field->GetValue();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// The shown value when the field still shows its text, else what the field reads.
bool TryKeptValue(TInput1Frame* field, double shown, double& value) {
  if (field->SameAsValue(shown)) {
    value = shown;
    return true;
  }
  return TryValue(field, value);
}

std::string PointsText(double start, double end, double step) {
  return IntToStr(static_cast<int64_t>(std::nearbyint((end - start) / step)) + 1);
}

}  // namespace

TPondMethod PondMethodForReach(TReachMethod reach) {
  switch (reach) {
    case TReachMethod::DynStorInd:
    case TReachMethod::DynMuskingumCunge:
    case TReachMethod::DynConvex: return TPondMethod::DynStorInd;
    case TReachMethod::SimRoute: return TPondMethod::SimRoute;
    case TReachMethod::StorInd:
    case TReachMethod::StorIndTrans:
    case TReachMethod::MuskingumCunge:
    case TReachMethod::Convex: return TPondMethod::StorInd;
  }
  return TPondMethod::StorInd;
}

TReachMethod ReachMethodForPond(TPondMethod pond, TReachMethod current) {
  using R = TReachMethod;
  switch (pond) {
    case TPondMethod::StorInd:
      if (current == R::DynStorInd || current == R::SimRoute) return R::StorInd;
      if (current == R::DynMuskingumCunge) return R::MuskingumCunge;
      if (current == R::DynConvex) return R::Convex;
      return current;
    case TPondMethod::DynStorInd:
      if (current == R::StorInd || current == R::SimRoute) return R::DynStorInd;
      if (current == R::MuskingumCunge) return R::DynMuskingumCunge;
      if (current == R::Convex) return R::DynConvex;
      return current;
    case TPondMethod::SimRoute: return R::SimRoute;
  }
  return current;
}

bool P2DefinedForAll(int eventsWithP2, int eventCount, double readP2) {
  const int withP2 = eventsWithP2 + (readP2 > 0 ? 1 : 0);
  return withP2 == 0 || withP2 == eventCount + 1;
}

TCalcSetForm::TCalcSetForm(TProject* project) : TDialog2Form(project, nullptr), Events(project) {
  setObjectName(QStringLiteral("CalcSetForm"));
  setWindowTitle(QStringLiteral("Calculation Settings"));
  HelpContext = FormHelpContext;
  General->HelpContext = GeneralHelp;
  CreateGeneralTabs();
  CreateRainTab();
  CreateRationalTabs();
  CreateReportTabs();
  CreateAdvancedTab();
  CreateResizeTab();
  // Page order: General, Rainfall, Rainfall (Rational), Time Span, Reports, Unit Hydro,
  // Rise/Fall, Advanced, Resize.
  int index = 1;
  for (TTabSheet* tab : {SCSRain, RatRain, TimeSpan, ReportSpan, UnitHydro, RiseFall, Advanced1, Resize})
    PageControl->tabBar()->moveTab(PageControl->indexOf(tab), index++);
  ConnectHandlers();
  ConnectRainHandlers();
}

TCalcSetForm::~TCalcSetForm() = default;

void TCalcSetForm::CreateGeneralTabs() {
  auto* general = Column(General);
  RunoffMethod = new TInput2Frame(General, QStringLiteral("&Runoff Method:"));
  ReachMethod = new TInput2Frame(General, QStringLiteral("R&each Routing Method:"));
  PondMethod = new TInput2Frame(General, QStringLiteral("&Pond Routing Method:"));
  AddAll(general, {RunoffMethod, ReachMethod, PondMethod});

  TimeSpan = AddTab(QStringLiteral("Time Span"), TimeSpanHelp);
  auto* span = Column(TimeSpan);
  SpanStart = new TInput1Frame(TimeSpan, QStringLiteral("&Start Time:"), "RealTime");
  SpanEnd = new TInput1Frame(TimeSpan, QStringLiteral("&End Time:"), "RealTime");
  SpanInc = new TInput6Frame(TimeSpan, QStringLiteral("Time &Increment:"), "TimeInc");
  HydroPoints = new TInput1Frame(TimeSpan, QStringLiteral("Hydrograph Points:"), "");
  SubIntervals = new TInput6Frame(TimeSpan, QStringLiteral("Finer &Routing:"), "FineRoute");
  CalcPoints = new TInput1Frame(TimeSpan, QStringLiteral("Calculation Points:"), "");
  for (TInput1Frame* shown : {HydroPoints, CalcPoints}) shown->Field->setReadOnly(true);
  SubIntMessage = new QLabel(QStringLiteral("To set Finer Routing, see the Advanced tab on node edit screens"), TimeSpan);
  SubIntMessage->setWordWrap(true);
  AddAll(span, {SpanStart, SpanEnd, SpanInc, HydroPoints, SubIntervals, CalcPoints, SubIntMessage});

  UnitHydro = AddTab(QStringLiteral("Unit Hydro"), UnitHydroHelp);
  auto* uh = Column(UnitHydro);
  UHPickFrame = new TUHPickFrame(UnitHydro);
  LocalUH = NewCheck("Allow each subcatchment to use a different UH", UnitHydro);
  OldRunoff = NewCheck("Use old runoff method", UnitHydro);
  AddAll(uh, {UHPickFrame, LocalUH, OldRunoff});
}

void TCalcSetForm::CreateReportTabs() {
  ReportSpan = AddTab(QStringLiteral("Reports"), ReportSpanHelp);
  auto* reports = Column(ReportSpan);
  auto* spanRow = new QHBoxLayout();
  UseGraphSpan = NewCheck("&Plots", ReportSpan);
  UseTableSpan = NewCheck("&Tables", ReportSpan);
  spanRow->addWidget(new QLabel(QStringLiteral("Custom report span for:"), ReportSpan));
  spanRow->addWidget(UseGraphSpan);
  spanRow->addWidget(UseTableSpan);
  spanRow->addStretch(1);
  reports->addLayout(spanRow);
  ReportStart = new TInput1Frame(ReportSpan, QStringLiteral("Report &Start:"), "RealTime");
  ReportEnd = new TInput1Frame(ReportSpan, QStringLiteral("Report &End:"), "RealTime");
  UseHydroTableInc = NewCheck("Custom hydrograph table step", ReportSpan);
  HydroTableInc = new TInput6Frame(ReportSpan, QStringLiteral("Time Step:"), "TimeInc");
  UseElevTableInc = NewCheck("Custom elevation table step", ReportSpan);
  ElevTableInc = new TInput6Frame(ReportSpan, QStringLiteral("Elevation Step:"), "ElevPlus");
  FastPlots = NewCheck("&Fast Hydrograph Plots:", ReportSpan);
  GraphPoints = new TInput1Frame(ReportSpan, QStringLiteral("&Graph Points:"), "GraphPoints");
  CBwidth = new TInput1Frame(ReportSpan, QStringLiteral("Catch Basin Width:"), "ReachLen0");
  AddAll(reports, {ReportStart, ReportEnd, UseHydroTableInc, HydroTableInc, UseElevTableInc,
                   ElevTableInc, FastPlots, GraphPoints, CBwidth});
  auto* buttons = new QHBoxLayout();
  ResetReports = NewButton("&Set Defaults", ReportSpan);
  LandUse = NewButton("Land Use...", ReportSpan);
  buttons->addWidget(ResetReports);
  buttons->addWidget(LandUse);
  buttons->addStretch(1);
  reports->addLayout(buttons);
}

void TCalcSetForm::CreateAdvancedTab() {
  Advanced1 = AddTab(QStringLiteral("Advanced"), AdvancedHelp);
  auto* advanced = Column(Advanced1);
  MinTc = new TInput1Frame(Advanced1, QStringLiteral("Minimum &Tc:"), "Tc");
  IaSratio = new TInput1Frame(Advanced1, QStringLiteral("&Ia/S Ratio:"), "Ia/S");
  RainSmoothing = new TInput2Frame(Advanced1, QStringLiteral("Rainfall Smoothing:"));
  RainSmoothing->SetItems({"Auto", "Off", "On"});
  AddAll(advanced, {MinTc, IaSratio, RainSmoothing});
  auto* weighting = new QGroupBox(Advanced1);
  auto* radios = new QVBoxLayout(weighting);
  WeightedCN = new QRadioButton(QStringLiteral("Use composite CN for each subcatchment (Weighted-CN)"), weighting);
  WeightedQ = new QRadioButton(QStringLiteral("Calculate separate runoff for each CN (Weighted-Q)"), weighting);
  CalcImp = new QRadioButton(
      QStringLiteral("Calculate separate Pervious/Impervious runoff (SBUH weighting)"), weighting);
  for (QRadioButton* radio : {WeightedCN, WeightedQ, CalcImp}) radios->addWidget(radio);
  advanced->addWidget(weighting);
  UncImpAsPerv = NewCheck("Treat &Unconnected Impervious as Pervious", Advanced1);
  ShowImp = NewCheck("Report Pervious/Impervious areas", Advanced1);
  ShowImpCN = NewCheck("and CN/C values", Advanced1);
  RoundCN = NewCheck("Round internal &CN && C values to match displayed values", Advanced1);
  RoundTc = NewCheck("Round internal &Tc values to match displayed values", Advanced1);
  CalcNetFlows = NewCheck("Calculate &net flows for reverse outlets", Advanced1);
  InitialTW = NewCheck("&Anticipate initial tailwater", Advanced1);
  ResetAdvanced = NewButton("Set Defaults", Advanced1);
  AddAll(advanced, {UncImpAsPerv, ShowImp, ShowImpCN, RoundCN, RoundTc, CalcNetFlows, InitialTW, ResetAdvanced});
}

void TCalcSetForm::CreateRationalTabs() {
  RatRain = AddTab(QStringLiteral("Rainfall"), RatRainHelp);
  auto* rain = Column(RatRain);
  Durat = new TInput6Frame(RatRain, QStringLiteral("&Duration:"), "RatDurat");
  Durat->Increment = RatDuratStep;
  Inten = new TInput1Frame(RatRain, QStringLiteral("&Intensity:"), "RatInten");
  RatDepth = new TInput1Frame(RatRain, QStringLiteral("Depth:"), "RainDepth");
  RatDepth->Field->setReadOnly(true);
  FreqFactor = new TInput1Frame(RatRain, QStringLiteral("Frequency Factor:"), "RatFreq");
  // Says what it sets: the factor the IDF file's "Cf=" line gives the event, 1 where none does.
  AutoFreqFactor = NewCheck("Automatic: the IDF event's frequency factor", RatRain);
  AutoFreqFactor->setToolTip(
      QStringLiteral("The factor the IDF file's Cf= line gives the selected event; 1 where the file gives none"));
  IDFfile = new TInput2Frame(RatRain, QStringLiteral("IDF &File:"));
  IDFfile->FileNames = true;
  IDFevent = new TInput2Frame(RatRain, QStringLiteral("IDF &Event:"));
  IDFevent->Sorted = false;
  IDFComment1 = new QLabel(RatRain);
  IDFComment1->setWordWrap(true);
  AddAll(rain, {Durat, Inten, RatDepth, FreqFactor, AutoFreqFactor, IDFfile, IDFevent, IDFComment1});
  auto* buttons = new QHBoxLayout();
  ViewIDF = NewButton("&View IDF", RatRain);
  MoreIDFs = NewButton("&More IDFs", RatRain);
  buttons->addWidget(ViewIDF);
  buttons->addWidget(MoreIDFs);
  buttons->addStretch(1);
  rain->addLayout(buttons);

  RiseFall = AddTab(QStringLiteral("Rise/Fall"), RiseFallHelp);
  auto* riseFall = Column(RiseFall);
  Rise = new TInput1Frame(RiseFall, QStringLiteral("Rate of &Rise:"), "RatRate");
  Fall = new TInput1Frame(RiseFall, QStringLiteral("Rate of Fa&ll:"), "RatRate");
  RatExtend = NewCheck("Maintain runoff volume when Duration<Tc*Rise", RiseFall);
  RatDefault = NewButton("&Set Defaults", RiseFall);
  AddAll(riseFall, {Rise, Fall, RatExtend, RatDefault});
}

void TCalcSetForm::CreateResizeTab() {
  Resize = AddTab(QStringLiteral("Resize"), ResizeHelp);
  auto* resize = Column(Resize);
  SizeReach = NewCheck("Pipe &Reaches", Resize);
  SizeCB = NewCheck("Catch &Basin Culverts", Resize);
  SizePond = NewCheck("&Pond Culverts", Resize);
  SizeSelected = NewCheck("Selected &Nodes", Resize);
  SizeUp = NewCheck("&Increase size as required", Resize);
  SizeDown = NewCheck("&Decrease size as required", Resize);
  auto* maximum = new QGroupBox(QStringLiteral("Maximum Elevation:"), Resize);
  auto* radios = new QVBoxLayout(maximum);
  SizeFlood = new QRadioButton(QStringLiteral("User-Defined &Flood Elevation"), maximum);
  SizeFull = new QRadioButton(QStringLiteral("Culvert &Crown or Pipe Full"), maximum);
  SizeFull->setChecked(true);
  radios->addWidget(SizeFlood);
  radios->addWidget(SizeFull);
  SizeStep = new TInput1Frame(Resize, QStringLiteral("&Size Increment:"), "Diam");
  SizeMin = new TInput1Frame(Resize, QStringLiteral("&Minimum Size:"), "Diam");
  SizeAlways = NewCheck("&Ongoing Resize", Resize);
  AddAll(resize, {SizeReach, SizeCB, SizePond, SizeSelected, SizeUp, SizeDown, maximum, SizeStep,
                  SizeMin, SizeAlways});
}

void TCalcSetForm::ConnectHandlers() {
  const auto on = [this](auto* sender, auto signal, auto handler) {
    connect(sender, signal, this, [this, handler] {
      if (!FFilling) RunHandler([this, handler] { (this->*handler)(); });
    });
  };
  connect(RunoffMethod->Field, &QComboBox::activated, this,
          [this] { RunHandler([this] { RunoffMethodChanged(true); }); });
  on(ReachMethod->Field, &QComboBox::activated, &TCalcSetForm::ReachMethodChange);
  on(PondMethod->Field, &QComboBox::activated, &TCalcSetForm::PondMethodChange);
  for (TInput1Frame* field : {SpanStart, SpanEnd, ReportStart, ReportEnd})
    on(field->Field, &QLineEdit::textChanged, &TCalcSetForm::UpdateHydroPoints);
  on(SpanInc->Field, &QLineEdit::textChanged, &TCalcSetForm::SpanIncChange);
  on(SubIntervals->Field, &QLineEdit::textChanged, &TCalcSetForm::UpdateCalcPoints);
  on(UseGraphSpan, &QCheckBox::clicked, &TCalcSetForm::UseGraphSpanClick);
  on(UseHydroTableInc, &QCheckBox::clicked, &TCalcSetForm::UseHydroTableIncClick);
  on(UseElevTableInc, &QCheckBox::clicked, &TCalcSetForm::UseElevTableIncClick);
  on(FastPlots, &QCheckBox::clicked, &TCalcSetForm::UpdateGraphPoints);
  on(ResetReports, &QPushButton::clicked, &TCalcSetForm::ResetReportsClick);
  on(LandUse, &QPushButton::clicked, &TCalcSetForm::LandUseClick);
  on(CalcImp, &QRadioButton::toggled, &TCalcSetForm::CalcImpClick);
  for (QRadioButton* radio : {WeightedCN, WeightedQ}) on(radio, &QRadioButton::toggled, &TCalcSetForm::UpdateCNOptions);
  on(ShowImp, &QCheckBox::toggled, &TCalcSetForm::UpdateCNOptions);
  on(ResetAdvanced, &QPushButton::clicked, &TCalcSetForm::ResetAdvancedClick);
  on(Durat->Field, &QLineEdit::textChanged, &TCalcSetForm::UpdateIntensity);
  on(Inten->Field, &QLineEdit::textEdited, &TCalcSetForm::IntenFieldChange);
  on(AutoFreqFactor, &QCheckBox::clicked, &TCalcSetForm::AutoFreqFactorClick);
  on(IDFfile->Field, &QComboBox::activated, &TCalcSetForm::IDFfileFieldChange);
  connect(IDFevent->Field, &QComboBox::activated, this, [this] {
    if (!FFilling) RunHandler([this] { UpdateIntensity(); });
  });
  on(ViewIDF, &QPushButton::clicked, &TCalcSetForm::ViewIDFClick);
  on(MoreIDFs, &QPushButton::clicked, &TCalcSetForm::MoreIDFsClick);
  on(RatDefault, &QPushButton::clicked, &TCalcSetForm::RatDefaultClick);
  for (QCheckBox* scope : {SizeReach, SizeCB, SizePond, SizeSelected})
    on(scope, &QCheckBox::clicked, &TCalcSetForm::ResizeClick);
  on(SizeUp, &QCheckBox::clicked, &TCalcSetForm::SizeUpClick);
  on(SizeDown, &QCheckBox::clicked, &TCalcSetForm::SizeDownClick);
}

// ---- Showing ----

void TCalcSetForm::FormShow() {
  TProject& project = *MyProject;
  FFilling = true;
  TDynamicStringArray names;
  for (int i = 0; i < RunoffMethodCount; ++i) names.push_back(RunoffMethodToStr(static_cast<TRunoffMethod>(i)));
  RunoffMethod->SetItems(names);
  names.clear();
  const bool development = Settings().AllowBeta ||
                           static_cast<int>(project.ReachMethod) >= ReachMethodCount - DevelopmentReachMethods;
  for (int i = 0; i < ReachMethodCount; ++i) names.push_back(ReachMethodToStr(static_cast<TReachMethod>(i)));
  ReachMethod->SetItems(names, development ? -1 : ReachMethodCount - DevelopmentReachMethods - 1);
  names.clear();
  for (int i = 0; i < PondMethodCount; ++i) names.push_back(PondMethodToStr(static_cast<TPondMethod>(i)));
  PondMethod->SetItems(names);
  RunoffMethod->SetIndex(static_cast<int>(project.RunoffMethod));
  ReachMethod->SetIndex(static_cast<int>(project.ReachMethod));
  PondMethod->SetIndex(static_cast<int>(project.PondMethod));
  FRunoffMethod = project.RunoffMethod;

  SetTimeSpan(project.TimeSpanStart, project.TimeSpanEnd, project.TimeInc);
  SpanInc->Increment = SpanInc->GetUnit()->Resolution();
  SubIntervals->SetIntValue(project.SubIntervals);

  ReportStart->SetValueOrBlank(project.GraphSpanStart);
  ReportEnd->SetValueOrBlank(project.GraphSpanEnd);
  UseGraphSpan->setChecked(project.GraphSpanStart > 0 || project.GraphSpanEnd > 0);
  UseGraphSpanClick();
  if (UseTableSpan->isEnabled()) UseTableSpan->setChecked(project.TableSpanStart > 0 || project.TableSpanEnd > 0);
  UseHydroTableInc->setChecked(project.TableInc > 0);
  UseHydroTableIncClick();
  if (project.TableInc > 0) HydroTableInc->SetValue(project.TableInc);
  UseElevTableInc->setChecked(project.ElevInc > 0);
  UseElevTableIncClick();
  if (project.ElevInc > 0) ElevTableInc->SetValue(project.ElevInc);
  FastPlots->setChecked(project.MaxGraph > 0);
  CBwidth->SetValue(project.CatchBasinWidth());

  ShowRainTab();

  LocalUH->setChecked(project.LocalUH);
  OldRunoff->setChecked(project.OldRunoff);
  UHPickFrame->Fill(project.UH);

  MinTc->SetValueOrBlank(project.MinTc);
  IaSratio->SetValue(project.IaS);
  RainSmoothing->SetIndex(static_cast<int>(project.RainSmoothing));
  (project.WeightedQ ? WeightedQ : project.SplitCN ? CalcImp : WeightedCN)->setChecked(true);
  UncImpAsPerv->setChecked(project.UIasPer);
  ShowImp->setChecked(project.ShowImp);
  ShowImpCN->setChecked(project.ShowImpCN);
  RoundCN->setChecked(project.RoundCN);
  RoundTc->setChecked(project.RoundTc);
  CalcNetFlows->setChecked(project.NetFlows);
  InitialTW->setChecked(project.InitialTW);
  FInitialTWEnabled = InitialTW->isEnabled();

  FillIdfPicker(IDFfile->Field, project, project.IDFfile);
  IDFfile->AttachDropDownTree();
  Rise->SetValue(project.RatRise);
  Fall->SetValue(project.RatFall);
  RatExtend->setChecked(project.RatExtend);
  Durat->SetValueOrBlank(project.RatDurat);
  Inten->SetValueOrBlank(project.RatInten);
  FreqFactor->SetValue(project.RatFreq);
  AutoFreqFactor->setChecked(project.RatFreqLookup);
  ShowFreqFactorAutomatic(project.RatFreqLookup);
  UpdateRatDepth();
  FFilling = false;
  LoadIDF(project.IDFevent);
  // Showing the IDF event's intensity must not turn a stored value into a recomputed one.
  if (!project.IDFevent.empty() && project.RatInten > 0) {
    Inten->SetValue(project.RatInten);
    // An automatic factor is the IDF file's as it reads now: the one the next run takes.
    if (!project.RatFreqLookup) FreqFactor->SetValue(project.RatFreq);
    UpdateRatDepth();
  }
  FFilling = true;

  RunoffMethodChanged(false);
  UpdateRoutingOptions();
  UpdateHydroPoints();

  SizeReach->setChecked(project.Sizing.PipeReaches);
  SizeCB->setChecked(project.Sizing.CatchBasinCulverts);
  SizePond->setChecked(project.Sizing.PondCulverts);
  SizeSelected->setChecked(project.Sizing.SelectedOnly);
  SizeAlways->setChecked(FResize);
  SizeUp->setChecked(project.Sizing.Increase);
  SizeDown->setChecked(project.Sizing.Decrease);
  (project.Sizing.UserFloodElev ? SizeFlood : SizeFull)->setChecked(true);
  const double step = project.SizeStep > 0 ? project.SizeStep : project.InchInLengthUnits();
  SizeStep->SetValue(step);
  SizeMin->SetValue(project.SizeMin > 0 ? project.SizeMin : step);
  ResizeClick();
  FFilling = false;
  KeepProjectValues();
}

void TCalcSetForm::SetTimeSpan(double start, double end, double inc) {
  FSpanShown = {start, end, inc};
  SpanStart->SetValue(start);
  SpanEnd->SetValue(end);
  SpanInc->SetValue(inc);
}

// ---- Method coupling ----

void TCalcSetForm::RunoffMethodChanged(bool byUser) {
  const auto method = static_cast<TRunoffMethod>(RunoffMethod->GetIndex());
  const bool rational = method == TRunoffMethod::Rational;
  SetTabVisible(SCSRain, !rational);
  IaSratio->SetEnabled(!rational);
  RainSmoothing->SetEnabled(!rational);
  if (!rational && IaSratio->GetText().empty()) IaSratio->SetValue(MyProject->IaS);
  if (!rational && RainSmoothing->GetIndex() < 0) RainSmoothing->SetIndex(static_cast<int>(MyProject->RainSmoothing));
  SetTabVisible(UnitHydro, method == TRunoffMethod::ScsTr20);
  SetTabVisible(RatRain, rational);
  SetTabVisible(RiseFall, rational);
  UpdateCNOptions();
  if (byUser) {
    if (rational != (FRunoffMethod == TRunoffMethod::Rational)) {
      if (rational) SetTimeSpan(RatSpanStart, RatSpanEnd, RatSpanInc);
      else SetTimeSpan(ScsSpanStart, ScsSpanEnd, ScsSpanInc);
      UpdateHydroPoints();
      UseGraphSpan->setChecked(false);
      UseGraphSpanClick();
    }
    (method == TRunoffMethod::Sbuh ? CalcImp : WeightedCN)->setChecked(true);
    if (CalcImp->isChecked()) ShowImp->setChecked(true);
    UpdateCNOptions();
  }
  FRunoffMethod = method;
}

void TCalcSetForm::ReachMethodChange() {
  PondMethod->SetIndex(static_cast<int>(PondMethodForReach(static_cast<TReachMethod>(ReachMethod->GetIndex()))));
  UpdateRoutingOptions();
}

void TCalcSetForm::PondMethodChange() {
  const auto reach = ReachMethodForPond(static_cast<TPondMethod>(PondMethod->GetIndex()),
                                        static_cast<TReachMethod>(ReachMethod->GetIndex()));
  ReachMethod->SetIndex(static_cast<int>(reach));
  UpdateRoutingOptions();
}

void TCalcSetForm::UpdateRoutingOptions() {
  const auto pond = static_cast<TPondMethod>(PondMethod->GetIndex());
  const bool dynamic = pond == TPondMethod::DynStorInd;
  if (SubIntervals->isEnabled() != dynamic) {
    const std::string kept = SubIntervals->GetText();
    SubIntervals->SetEnabled(dynamic);
    if (dynamic && kept.empty()) SubIntervals->SetIntValue(MyProject->SubIntervals);
  }
  CalcPoints->setEnabled(dynamic);
  SubIntMessage->setVisible(pond == TPondMethod::StorInd);
  UpdateCalcPoints();
  CalcNetFlows->setEnabled(pond == TPondMethod::SimRoute);
  const bool tailwater = pond != TPondMethod::StorInd;
  if (tailwater != FInitialTWEnabled) InitialTW->setChecked(tailwater);
  InitialTW->setEnabled(tailwater);
  FInitialTWEnabled = tailwater;
  SetTabVisible(Resize, pond == TPondMethod::StorInd);
}

void TCalcSetForm::UpdateCNOptions() {
  const bool rational = RunoffMethod->GetIndex() == static_cast<int>(TRunoffMethod::Rational);
  for (QRadioButton* radio : {WeightedCN, WeightedQ, CalcImp}) radio->setEnabled(!rational);
  UncImpAsPerv->setEnabled(CalcImp->isEnabled() && CalcImp->isChecked());
  ShowImpCN->setEnabled(ShowImp->isChecked());
}

void TCalcSetForm::CalcImpClick() {
  if (CalcImp->isChecked()) {
    ShowImp->setChecked(true);
    ShowImpCN->setEnabled(true);
    ShowImpCN->setChecked(true);
  }
  UpdateCNOptions();
}

// ---- Time span and points ----

void TCalcSetForm::UpdateHydroPoints() {
  double start = 0, end = 0, step = 0;
  if (TryKeptValue(SpanStart, FSpanShown.Start, start) && TryKeptValue(SpanEnd, FSpanShown.End, end) &&
      TryKeptValue(SpanInc, FSpanShown.Inc, step) && end > start && step > 0)
    HydroPoints->SetText(PointsText(start, end, step));
  else
    HydroPoints->SetText("Invalid Time Span!");
  UpdateCalcPoints();
  UpdateGraphPoints();
}

void TCalcSetForm::UpdateCalcPoints() {
  const bool shown = SubIntervals->isEnabled() && CalcPoints->isEnabled();
  double subIntervals = 0;
  const int64_t points = StrToIntDef(HydroPoints->GetText(), 0);
  if (shown && points > 0 && TryValue(SubIntervals, subIntervals))
    CalcPoints->SetText(IntToStr(static_cast<int64_t>(std::nearbyint(subIntervals)) * points));
  else
    CalcPoints->SetText("");
}

void TCalcSetForm::SpanIncChange() {
  double step = 0;
  if (TryValue(SpanInc, step) && step > 0) {
    HydroTableInc->Increment = step;
    HydroTableInc->MinValue = step;
    double table = 0;
    if (HydroTableInc->isEnabled() && TryValue(HydroTableInc, table) && table < step)
      HydroTableInc->SetValue(step);
  }
  UpdateHydroPoints();
}

// ---- Reports ----

void TCalcSetForm::UseGraphSpanClick() {
  const bool on = UseGraphSpan->isChecked();
  for (QWidget* widget : {static_cast<QWidget*>(UseTableSpan), static_cast<QWidget*>(ReportStart),
                          static_cast<QWidget*>(ReportEnd)})
    widget->setEnabled(on);
  if (on) {
    if (ReportStart->GetText().empty()) ReportStart->SetText(SpanStart->GetText());
    if (ReportEnd->GetText().empty()) ReportEnd->SetText(SpanEnd->GetText());
  } else {
    ReportStart->SetText("");
    ReportEnd->SetText("");
  }
  UpdateGraphPoints();
}

void TCalcSetForm::UseHydroTableIncClick() {
  HydroTableInc->SetEnabled(UseHydroTableInc->isChecked());
  if (UseHydroTableInc->isChecked() && HydroTableInc->GetText().empty())
    HydroTableInc->SetText(SpanInc->GetText());
}

void TCalcSetForm::UseElevTableIncClick() {
  ElevTableInc->SetEnabled(UseElevTableInc->isChecked());
  if (UseElevTableInc->isChecked() && ElevTableInc->GetText().empty()) {
    const TUnit* unit = ElevTableInc->GetUnit();
    ElevTableInc->Increment = unit->Resolution();
    ElevTableInc->SetValue(std::max(10 * unit->Resolution(), unit->MinValue()));
  }
}

void TCalcSetForm::UpdateGraphPoints() {
  QLineEdit* field = GraphPoints->Field;
  if (FastPlots->isChecked()) {
    if (!field->isEnabled() || GraphPoints->GetText().empty()) {
      field->setEnabled(true);
      GraphPoints->SetIntValue(MyProject->MaxGraph > 0 ? MyProject->MaxGraph : DefaultGraphPoints);
    }
    return;
  }
  // Without fast plots the field only tells how many points the plots will have.
  field->setEnabled(false);
  double start = 0, end = 0, step = 0;
  if (!UseGraphSpan->isChecked())
    GraphPoints->SetText(HydroPoints->GetText());
  else if (TryValue(ReportStart, start) && TryValue(ReportEnd, end) && TryKeptValue(SpanInc, FSpanShown.Inc, step) &&
           end > start && step > 0)
    GraphPoints->SetText(PointsText(start, end, step));
  else
    GraphPoints->SetText("Invalid Report Span!");
}

void TCalcSetForm::ResetReportsClick() {
  for (QCheckBox* box : {UseGraphSpan, UseHydroTableInc, UseElevTableInc}) box->setChecked(false);
  UseGraphSpanClick();
  UseHydroTableIncClick();
  UseElevTableIncClick();
  FastPlots->setChecked(true);
  GraphPoints->Field->setEnabled(true);
  GraphPoints->SetIntValue(DefaultGraphPoints);
  CBwidth->SetValue(0);
}

void TCalcSetForm::LandUseClick() { ShowLandUseSettings(MyProject); }

// ---- Rational rainfall ----

void TCalcSetForm::UpdateRatDepth() {
  double duration = 0, intensity = 0;
  if (TryValue(Durat, duration) && TryValue(Inten, intensity))
    RatDepth->SetValue(duration * intensity);
  else
    RatDepth->SetText("");
}

void TCalcSetForm::IntenFieldChange() {
  SelectIDFEvent({});
  UpdateRatDepth();
}

void TCalcSetForm::LoadIDF(const std::string& eventName) {
  FIdf.reset();
  IDFevent->Field->clear();
  const std::string file = IDFfile->GetText();
  try {
    if (file.empty()) throw Exception("IDF file not specified - Enter intensity directly");
    FIdf = std::make_unique<TIDFdata>(file, *MyProject);
    const TUnit* unit = Durat->GetUnit();
    FIdfRange = "\r\rIDF Duration Range =  " + unit->FormatValue(FIdf->MinDuration(), true) + " to " +
                unit->FormatValue(FIdf->MaxDuration(), true);
    ShowLabelText(IDFComment1, FIdf->Comment + FIdfRange, false);
    for (int i = 0; i < FIdf->EventCount(); ++i) IDFevent->AddItem(FIdf->EventName(i));
    SelectIDFEvent(eventName);
  } catch (const std::exception& error) {
    FIdf.reset();
    FIdfRange.clear();
    ShowLabelText(IDFComment1, file.empty() ? std::string() : error.what(), !file.empty());
    if (AutoFreqFactor->isChecked()) FreqFactor->SetValue(1);
  }
}

void TCalcSetForm::SelectIDFEvent(const std::string& name) {
  IDFevent->Field->setCurrentIndex(-1);
  if (!name.empty() && FIdf && FIdf->FindEvent(name)) {
    IDFevent->SetText(name);
    UpdateIntensity();
  } else if (AutoFreqFactor->isChecked()) {
    FreqFactor->SetValue(1);
  }
}

void TCalcSetForm::UpdateIntensity() {
  const std::string event = IDFevent->GetText();
  if (FIdf && !event.empty()) {
    try {
      double duration = 0;
      // The intensity is read at the duration: without one there is none to show (the table's
      // shortest duration's would stand under a blank duration as if it were read there).
      if (!TryValue(Durat, duration) || !(duration > 0)) {
        const QSignalBlocker blocker(Inten->Field);
        Inten->SetText("");
        ShowLabelText(IDFComment1, "Enter a duration: the intensity is read from the IDF event at it." + FIdfRange,
                      false);
        UpdateRatDepth();
        return;
      }
      const double intensity = FIdf->Intensity(event, duration);
      const QSignalBlocker blocker(Inten->Field);
      Inten->SetValue(intensity);
      ShowLabelText(IDFComment1, FIdf->Comment + FIdfRange, false);
      if (AutoFreqFactor->isChecked()) FreqFactor->SetValue(FIdf->EventFactor(event));
    } catch (const std::exception& error) {
      Inten->SetText("");
      ShowLabelText(IDFComment1, error.what(), true);
      if (AutoFreqFactor->isChecked()) FreqFactor->SetValue(1);
    }
  }
  UpdateRatDepth();
}

void TCalcSetForm::AutoFreqFactorClick() {
  ShowFreqFactorAutomatic(AutoFreqFactor->isChecked());
  if (AutoFreqFactor->isChecked()) FreqFactor->SetValue(1);
  UpdateIntensity();
}

void TCalcSetForm::ShowFreqFactorAutomatic(bool automatic) {
  // Greyed, not blanked: the factor the run will take stays in view while it cannot be typed.
  FreqFactor->Field->setEnabled(!automatic);
  FreqFactor->Caption->setEnabled(!automatic);
  FreqFactor->Units->setEnabled(!automatic);
}

void TCalcSetForm::IDFfileFieldChange() { LoadIDF(IDFevent->GetText()); }

void TCalcSetForm::ViewIDFClick() {
  ViewIdfFile(MyProject, IDFfile->GetText());
  RescanIDFFiles();
}

void TCalcSetForm::MoreIDFsClick() {
  TRainSourcesForm sources(MyProject, IDFfile->GetText(), false, true, this);
  if (sources.exec() == QDialog::Accepted) RescanIDFFiles();
}

void TCalcSetForm::RescanIDFFiles() {
  TNewestFile before;
  IDFfile->GetNewestFile(before);
  const std::string selected = IDFfile->GetText();
  const std::string event = IDFevent->GetText();
  FillIdfPicker(IDFfile->Field, *MyProject, selected);
  TNewestFile after;
  IDFfile->GetNewestFile(after);
  if (!after.FileName.empty() &&
      (after.FileName != before.FileName || after.FileDate > before.FileDate) &&
      !SameText(after.FileName, selected) &&
      ShowMessageDlg("Select new IDF file?\r\r" + after.FileName, mtConfirmation, mbYes | mbNo) == mrYes) {
    IDFfile->SetText(after.FileName);
    LoadIDF({});
  } else {
    LoadIDF(event);
  }
}

void TCalcSetForm::RatDefaultClick() {
  Rise->SetValue(1);
  Fall->SetValue(1);
  RatExtend->setChecked(false);
}

// ---- Advanced and Resize ----

void TCalcSetForm::ResetAdvancedClick() {
  IaSratio->SetValue(MyProject->DefaultIaS);
  MinTc->SetValueOrBlank(0);
  (RunoffMethod->GetIndex() == static_cast<int>(TRunoffMethod::Sbuh) ? CalcImp : WeightedCN)->setChecked(true);
  UncImpAsPerv->setChecked(false);
  ShowImp->setChecked(true);
  ShowImpCN->setChecked(CalcImp->isChecked());
  UpdateCNOptions();
  RoundTc->setChecked(true);
  RoundCN->setChecked(true);
  CalcNetFlows->setChecked(false);
  InitialTW->setChecked(InitialTW->isEnabled());
  RainSmoothing->SetIndex(static_cast<int>(TSmoothing::Auto));
}

void TCalcSetForm::ResizeClick() {
  FResize = SizeReach->isChecked() || SizeCB->isChecked() || SizePond->isChecked() || SizeSelected->isChecked();
  for (QWidget* widget : {static_cast<QWidget*>(SizeStep), static_cast<QWidget*>(SizeMin),
                          static_cast<QWidget*>(SizeFlood), static_cast<QWidget*>(SizeFull),
                          static_cast<QWidget*>(SizeUp), static_cast<QWidget*>(SizeDown),
                          static_cast<QWidget*>(SizeAlways)})
    widget->setEnabled(FResize);
}

void TCalcSetForm::SizeUpClick() {
  if (!SizeUp->isChecked()) SizeDown->setChecked(true);
}

void TCalcSetForm::SizeDownClick() {
  if (!SizeDown->isChecked()) SizeUp->setChecked(true);
}

void TCalcSetForm::done(int result) {
  // Automatic resizing outlives the dialog only when the user asked for it to go on.
  if (!(result == QDialog::Accepted && SizeAlways->isChecked())) MyProject->ClearSizingOptions();
  TDialog2Form::done(result);
}
