// The rainfall distribution viewer.
#include "reports/StormReport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/qt/QtServices.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "project/Uunits.h"
#include "reports/Chart.h"
#include "runoff/Storm.h"
#include "runoff/forms/RainSourcesForm.h"
#include "runoff/forms/RainfallFormUtils.h"
#include "runoff/forms/StormDuratFrame.h"
#include "forms/AppException.h"
#include "forms/Input6.h"
#include "forms/TreeCheck.h"

namespace {

using TStormTag = TRainObjectTag<TStorm>;
// Stands in wherever the caller's storm or the drawn storm has no duration of its own.
constexpr double DefaultStormDuration = 86400;  // s: a day

}  // namespace

// Builds the side controls, wires them to the handlers and lists the files. The Current... fields
// still hold their defaults here, because ShowStormViewer fills them after construction, so
// showEvent and not this constructor applies them.
TStormReportForm::TStormReportForm(TProject* project, const std::string& curveName, const std::string& fileName,
                                   QWidget* parent)
    : TRainReportForm(project, curveName, fileName, parent) {
  setWindowTitle("Storm Distribution Report");
  HelpContext = FormHelpContext;
  FormName = "TStormReportForm";
  TimeInc->Caption->setText("Increment:");
  Separator = "~ ";
  InstructionsFile = GetRainfallFolder() + "Rainfall.txt";
  DownloadButton->setText("&More Storms...");

  DimPanel = new QWidget(this);
  NoDepth = new QRadioButton("Dimension&less", DimPanel);
  CurrentDepth = new QRadioButton("&Current Depth", DimPanel);
  EventDepth = new QRadioButton("&Event Depth(s)", DimPanel);
  // Set before the buttons are connected, and clicked is not emitted by setChecked anyway, so no
  // redraw starts during construction.
  NoDepth->setChecked(true);
  auto* dims = new QVBoxLayout(DimPanel);
  dims->setContentsMargins(0, 0, 0, 0);
  for (QRadioButton* button : {NoDepth, CurrentDepth, EventDepth}) {
    dims->addWidget(button);
    connect(button, &QRadioButton::clicked, this, [this] { RunHandler([this] { DepthTypeClick(); }); });
  }
  StormDurat = new TStormDuratFrame(Project, this);
  // Done before the signals below are connected, so this starting value does not set off a
  // recalculation.
  StormDurat->SetModeAndDuration(TDurationMode::Default, DefaultStormDuration);
  SideLayout->insertWidget(2, DimPanel);
  SideLayout->insertWidget(3, StormDurat);
  connect(StormDurat->ModeFrame, &QComboBox::currentIndexChanged, this,
          [this] { RunHandler([this] { ModeFrameFieldChange(); }); });
  connect(StormDurat->DuratFrame, &TUnitField::Changed, this, [this] { RunHandler([this] { DuratFrameFieldChange(); }); });
  // textEdited fires for typing only, not for text set by the program, so the curves follow each
  // keystroke without reacting to ShowOwnDuration.
  connect(StormDurat->DuratFrame->Edit, &QLineEdit::textEdited, this,
          [this] { RunHandler([this] { DuratFrameFieldChange(); }); });
  // A virtual call inside a constructor runs this class's version, even if a derived class
  // overrides it.
  ScanFiles();
}

// Lists the storm files of two places: the shared rainfall folder, where the AllStorms setting
// decides whether DataFileSkipHidden applies, and the project's own folder, which is scanned
// without that flag.
void TStormReportForm::ScanFiles() {
  AddFile(GetRainfallFolder() + "*.pxr", Settings().AllStorms ? 0 : DataFileSkipHidden);
  AddFile(Project->Path + "*.pxr", 0);
}

// Applies the caller's storm at the first showing only. FPrepared keeps a later show event from
// overwriting a mode or duration the user has since chosen.
void TStormReportForm::showEvent(QShowEvent* event) {
  if (!FPrepared) {
    FPrepared = true;
    StormDurat->SetModeAndDuration(CurrentMode, CurrentDuration > 0 ? CurrentDuration : DefaultStormDuration);
  }
  TRainReportForm::showEvent(event);
  // Scaling to the current depth needs a positive one. With the button disabled otherwise,
  // UpdateSeries does not meet a zero depth from this choice.
  CurrentDepth->setEnabled(CurrentDepthValue > 0);
}

// Picks the unit from two choices: intensity or depth, and scaled or dimensionless. A
// dimensionless intensity is a fraction of the storm per unit of time, hence InvTime. ModeChanged
// makes the same tests for the axis title, so a change here has to be made there too.
const TUnit& TStormReportForm::ValueUnit() const {
  const bool scaled = !NoDepth->isChecked();
  if (AreaMode()) return Project->GetUnit(scaled ? "RatInten" : "InvTime");
  return Project->GetUnit(scaled ? "RainDepth" : "UnitDepth");
}

// Sets the titles for the chosen quantity and scaling, then hands over to the base class. The
// titles go first so that they are in place when the base class does its part.
void TStormReportForm::ModeChanged() {
  const bool scaled = !NoDepth->isChecked();
  if (AreaMode()) {
    CurveChart->Title = {"Rainfall Intensity vs. Time"};
    CurveChart->LeftAxis.Title = scaled ? "Actual Rainfall Intensity" + Project->GetUnit("RatInten").HeadingSuffix()
                                        : "Fractional Rainfall Intensity" + Project->GetUnit("InvTime").HeadingSuffix();
  } else {
    CurveChart->Title = {"Rainfall Depth vs. Time"};
    CurveChart->LeftAxis.Title =
        scaled ? "Actual Rainfall Depth" + Project->GetUnit("RainDepth").HeadingSuffix() : "Fractional Rainfall Depth";
  }
  CurveChart->BottomAxis.Title = "Elapsed Time " + Project->GetUnit("RealTime").HeadingSuffix();
  TCurveReportForm::ModeChanged();
}

// Reads the file anew on each call and hands the caller an object of its own. An item that names
// no curve leaves the storm's selection as the constructor made it.
std::unique_ptr<TStorm> TStormReportForm::LoadStorm(const std::string& item) {
  std::string file, curve;
  SplitEntry(item, file, curve);
  auto storm = std::make_unique<TStorm>(file, *Project);
  if (!curve.empty()) storm->SelectCurve(curve);
  return storm;
}

// Describes a separately loaded storm, so the duration mode that ShowOwnDuration sets on it does
// not touch the storm held in a plotted series' tag.
std::string TStormReportForm::CommentOf(const std::string& item) {
  const auto storm = LoadStorm(item);
  ShowOwnDuration(*storm);
  return FilePart(item) + "\r" + storm->CommentText() + "\r" + storm->CurveDescription();
}

void TStormReportForm::ShowOwnDuration(TStorm& storm) {
  if (StormDurat->GetMode() != TDurationMode::Default) return;
  // The default mode draws each storm over its own duration: the greyed field says the one of
  // the storm described beside it (3 hours for a 3-hour storm), as UpdateSeries draws it.
  storm.SetDurationMode(TDurationMode::Default);
  // Without the blocker the field's Changed signal would run DuratFrameFieldChange and recalculate
  // every curve merely because a description was shown.
  const QSignalBlocker quiet(StormDurat->DuratFrame);
  StormDurat->SetDuration(storm.Duration > 0 ? storm.Duration : DefaultStormDuration);
}

// Returns a tag that owns the storm when the item can be plotted. A file with named curves gives
// null instead: it turns into a parent whose children are ticked one by one. A file whose first
// curve has no name is plotted as itself.
std::unique_ptr<TRainTag> TStormReportForm::LoadItem(QTreeWidgetItem* node, const std::string& item) {
  auto storm = LoadStorm(item);
  std::string file, curve;
  SplitEntry(item, file, curve);
  if (curve.empty() && !storm->CurveName(0).empty()) {
    // A file of named curves is ticked by curve: its node gets one child a curve, once.
    if (node->childCount() == 0) {
      for (int i = 0; i < storm->CurveCount(); ++i) {
        const std::string name = storm->CurveName(i);
        auto* child = new QTreeWidgetItem(node, {ModelTextToQt(Separator + name)});
        // Both file and curve must match, so a curve of the same name in another file is not
        // ticked at the start.
        const bool initial = SameText(file, InitialFile) && SameText(name, InitialCurve);
        TTreeCheckFrame::SetState(child, initial ? csChecked : csUnchecked);
        if (initial) TreeFrame->Tree->setCurrentItem(child);
      }
    }
    // Reached on repeat visits as well. The children are then left alone, which keeps the user's
    // ticks.
    node->setExpanded(true);
    TreeFrame->HideCheck(node);
    return nullptr;
  }
  // UpdateSeries casts the tag back to TStormTag without a check, so this has to stay the type
  // created here.
  auto tag = std::make_unique<TStormTag>();
  tag->Object = std::move(storm);
  return tag;
}

// Recomputes one curve from the depth, duration and mode controls. The series is emptied first, so
// that an early return or a failure while setting up the storm leaves no outdated curve behind.
void TStormReportForm::UpdateSeries(TChartSeries& series) {
  series.Clear();
  auto* tag = static_cast<TStormTag*>(Tag(series));
  if (!tag || !tag->Object) return;
  TStorm& storm = *tag->Object;
  try {
    if (CurrentDepth->isChecked())
      storm.Depth = CurrentDepthValue;
    else if (EventDepth->isChecked())
      storm.Depth = storm.CurveDepth();
    else
      storm.Depth = 1;
    // Dimensionless mode uses 1 and the current depth is offered only when positive, so a zero
    // comes from event mode, as the message says.
    if (storm.Depth == 0) {
      std::string file, curve;
      SplitEntry(series.Title, file, curve);
      ShowComment(file + " " + curve + " distribution does not specify a storm\r" +
                      "depth and cannot be displayed in the \"Event depth\" mode.\r" +
                      "Select one of the other options to display this storm.",
                  FormHelpContext);
    }
    const TDurationMode mode = StormDurat->GetMode();
    // The mode is set before the duration is touched. In the default mode the storm keeps its own
    // duration and only a zero becomes a day; in the other modes the field's value replaces it.
    storm.SetDurationMode(mode);
    if (mode != TDurationMode::Default)
      storm.Duration = StormDurat->GetDuration();
    else if (storm.Duration == 0)
      storm.Duration = DefaultStormDuration;
    const double dt = Increment();
    const bool intensity = AreaMode();
    double previous = 0;
    PlotSteps(series, tag->Column, ValueUnit(), 0, storm.Duration, dt, Project->GetUnit("RealTime").Factor(),
              [&](double t) {
                // Intensity is the rise in cumulative depth over one step, so the calls must come
                // in time order, dt apart. Depths of 0.02 and then 0.05 with dt = 300 s give 0.03
                // / 300 = 0.0001 per second.
                const double depth = storm.CumulativeDepth(t);
                const double value = intensity ? (depth - previous) / dt : depth;
                previous = depth;
                return value;
              });
  } catch (const std::exception& error) {
    // The error is shown here and goes no further, so one bad storm does not throw into the
    // caller.
    ShowError(error);
  }
}

// Fills lines through LoadRainfallFile and returns the path that the same call reports.
std::string TStormReportForm::LoadFileText(const std::string& name, TStringList& lines) {
  std::string path;
  LoadRainfallFile(name, *Project, lines, path);
  return path;
}

// Rescans the folders, then runs the rain sources dialog modally. The tree is refreshed only if
// the dialog is accepted.
void TStormReportForm::DownloadButtonClick() {
  ScanFiles();
  TRainSourcesForm dialog(Project, {}, true, false, this);
  if (dialog.exec() == QDialog::Accepted) RefreshFileList();
}

// The depth choice changes the axis title and unit as well as the values, so it takes the full
// mode change and not just RecalcAll.
void TStormReportForm::DepthTypeClick() { ModeChanged(); }

// The frame handles its new mode first, because UpdateSeries reads mode and duration back from it
// during the recalculation.
void TStormReportForm::ModeFrameFieldChange() {
  StormDurat->ModeFieldChange();
  RecalcAll();
}

void TStormReportForm::DuratFrameFieldChange() { RecalcAll(); }

void ShowStormViewer(TProject* project, const std::string& curve, const std::string& fileName, QWidget* parent) {
  TStormReportForm form(project, curve, fileName, parent);
  if (project) {
    const TRainEvent& event = project->CurrentEvent();
    // These are set between construction and exec because showEvent reads them when the window
    // first appears.
    form.CurrentDepthValue = event.StormDepth;
    form.CurrentDuration = event.StormDuration;
    form.CurrentMode = event.DurationMode;
  }
  form.exec();
}
