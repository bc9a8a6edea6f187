// The unit-hydrograph viewer.
#include "reports/UHReport.h"

#include <QApplication>
#include <QRadioButton>

#include "project/Mesg.h"
#include "project/Project.h"
#include "project/Utils.h"
#include "project/Settings.h"
#include "project/Uunits.h"
#include "reports/Chart.h"
#include "forms/Input6.h"
#include "runoff/UH.h"
#include "forms/HelpCommands.h"
#include "forms/TreeCheck.h"

namespace {
using TUHTag = TRainObjectTag<TUnitHydro>;
}

TUHReportForm::TUHReportForm(TProject* project, const std::string& curveName, const std::string& fileName,
                             QWidget* parent)
    : TRainReportForm(project, curveName, fileName, parent) {
  setWindowTitle("Unit Hydrograph Report");
  HelpContext = FormHelpContext;
  FormName = "TUHReportForm";
  SetIncrementUnit("*UnitTime");
  ShowInten->setChecked(true);
  TreeFrame->Grouped = false;
  InstructionsFile = GetRainfallFolder() + "UH.txt";
  ScanFiles();
}

void TUHReportForm::ScanFiles() {
  AddFile(GetUnitHydrographFolder() + "*.puh", 0);
  AddFile(Project->Path + "*.puh", 0);
}

void TUHReportForm::ModeChanged() {
  if (AreaMode()) {
    CurveChart->Title = {"Unit Hydrograph Intensity vs. Time"};
    CurveChart->LeftAxis.Title = "Relative Intensity (K)";
  } else {
    CurveChart->Title = {"Unit Hydrograph Depth vs. Time"};
    CurveChart->LeftAxis.Title = "Fraction of Total UH Depth";
  }
  CurveChart->BottomAxis.Title = "Relative Time " + IncUnit->HeadingSuffix();
  TCurveReportForm::ModeChanged();
}

std::string TUHReportForm::CommentOf(const std::string& item) {
  const TUnitHydro hydro(item, *Project);
  return item + "\r" + hydro.Comment + "\r" + hydro.Description();
}

std::unique_ptr<TRainTag> TUHReportForm::LoadItem(QTreeWidgetItem* /*node*/, const std::string& item) {
  auto tag = std::make_unique<TUHTag>();
  tag->Object = std::make_unique<TUnitHydro>(item, *Project);
  return tag;
}

void TUHReportForm::UpdateSeries(TChartSeries& series) {
  series.Clear();
  auto* tag = static_cast<TUHTag*>(Tag(series));
  if (!tag || !tag->Object) return;
  const TUnitHydro& hydro = *tag->Object;
  const double base = hydro.BaseRatio;  // the time base in times to peak
  const bool intensity = AreaMode();
  PlotSteps(series, tag->Column, Project->GetUnit(intensity ? "UnitInten" : "UnitDepth"), 0, base, Increment(),
            IncUnit->Factor(), [&](double t) {
              const double x = base > 0 ? t / base : 0;
              return intensity ? hydro.Ordinate(x) : hydro.SCurve(x);
            });
}

std::string TUHReportForm::LoadFileText(const std::string& name, TStringList& lines) {
  std::string path;
  LoadUnitHydroFile(name, *Project, lines, path);
  return path;
}

void TUHReportForm::DownloadButtonClick() { OpenHelpAddress(Settings().UnitHydroUpdatesPage); }

void ShowUHViewer(TProject* project, const std::string& curve, const std::string& fileName, QWidget* parent) {
  TUHReportForm form(project, curve, fileName, parent);
  form.exec();
}

void ViewUnitHydrograph(const std::string& name) {
  ShowUHViewer(MesgHost().CurrentProject(), {}, name, QApplication::activeWindow());
}
