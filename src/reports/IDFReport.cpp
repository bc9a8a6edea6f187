// The IDF curve viewer.
#include "reports/IDFReport.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "project/Project.h"
#include "project/Table.h"
#include "project/Utils.h"
#include "project/Uunits.h"
#include "reports/Chart.h"
#include "runoff/IDF.h"
#include "runoff/forms/RainSourcesForm.h"
#include "forms/AppException.h"
#include "forms/Input6.h"
#include "forms/TreeCheck.h"

namespace {
constexpr double DayLimit = 86400;  // s: what "24-Hour Max" shows
}

TIDFReportForm::TIDFReportForm(TProject* project, const std::string& curveName, const std::string& fileName,
                               QWidget* parent)
    : TRainReportForm(project, curveName, fileName, parent) {
  setWindowTitle("IDF Curve Report");
  HelpContext = FormHelpContext;
  FormName = "TIDFReportForm";
  SetIncrementUnit("*RatDurat");
  DefaultIncrement = IdfIncrement;
  TimeInc->SetValue(IdfIncrement);
  CurveTable->RowTitle = "Duration";
  InstructionsFile = GetIDFFolder() + "IDF.txt";
  DownloadButton->setText("&More IDF data");
  ShowInten->setChecked(true);

  ShowLog = new QCheckBox("Logarithmic", ChartTab);
  LimitTime = new QCheckBox("24-Hour Max", ChartTab);
  ShowLog->setChecked(true);
  LimitTime->setChecked(true);
  auto* boxes = new QHBoxLayout;
  boxes->addWidget(ShowLog);
  boxes->addWidget(LimitTime);
  boxes->addStretch();
  static_cast<QVBoxLayout*>(ChartTab->layout())->insertLayout(0, boxes);
  CurveChart->LeftAxis.Logarithmic = CurveChart->BottomAxis.Logarithmic = true;
  connect(ShowLog, &QCheckBox::clicked, this, [this] { RunHandler([this] { ShowLogClick(); }); });
  connect(LimitTime, &QCheckBox::clicked, this, [this] { RunHandler([this] { LimitTimeClick(); }); });
  ScanFiles();
}

TIDFReportForm::~TIDFReportForm() { FreeAllSeries(); }

void TIDFReportForm::ScanFiles() {
  AddFile(GetIDFFolder() + "*.pxi", 0);
  AddFile(Project->Path + "*.pxi", 0);
}

void TIDFReportForm::ModeChanged() {
  const std::string durations = IncUnit->HeadingSuffix();
  if (AreaMode()) {
    CurveChart->Title = {FShownName + " Intensity vs. Duration"};
    CurveChart->LeftAxis.Title = "Rainfall Intensity " + Project->GetUnit("RatInten").HeadingSuffix();
  } else {
    CurveChart->Title = {FShownName + " Depth vs. Duration"};
    CurveChart->LeftAxis.Title = "Rainfall Depth" + Project->GetUnit("RainDepth").HeadingSuffix();
  }
  CurveChart->BottomAxis.Title = "Rainfall Duration " + durations;
  TCurveReportForm::ModeChanged();
}

std::string TIDFReportForm::CommentOf(const std::string& item) {
  if (FData && item == FShownName) return item + "\r" + FData->Comment + "\r" + FData->Description();
  const TIDFdata data(item, *Project);
  return item + "\r" + data.Comment + "\r" + data.Description();
}

void TIDFReportForm::ClearShown() {
  RemoveAllCurves();
  FData.reset();
  FShownName.clear();
  ShowComment("", -1);
}

void TIDFReportForm::RedrawCurves() {
  const std::string remembered = FShownName;
  ClearShown();
  std::vector<QTreeWidgetItem*> ticked;
  for (QTreeWidgetItemIterator it(TreeFrame->Tree); *it != nullptr; ++it)
    if (TTreeCheckFrame::State(*it) == csChecked && !ItemName(*it).empty()) ticked.push_back(*it);
  QTreeWidgetItem* candidate = nullptr;
  for (QTreeWidgetItem* node : ticked) {
    if (ItemName(node) != remembered || ticked.size() < 2)
      candidate = node;
    else
      TreeFrame->Uncheck(node);  // the file shown so far gives way to the one just ticked
  }
  if (candidate) {
    const std::string name = ItemName(candidate);
    try {
      FData = std::make_unique<TIDFdata>(name, *Project);
      FShownName = name;
      ShowComment(CommentOf(name), -1);
      for (int i = 0; i < FData->EventCount(); ++i) AddRainCurve(FData->EventName(i), std::make_unique<TRainTag>());
    } catch (const std::exception& error) {
      TreeFrame->SetNodeEnabled(candidate, false);
      ClearShown();
      ShowError(error);
    }
  }
  ModeChanged();
  CurveTable->Invalidate();
  CurveChart->update();
}

void TIDFReportForm::UpdateSeries(TChartSeries& series) {
  series.Clear();
  const TRainTag* tag = RainTag(series);
  const TIDFevent* event = FData ? FData->FindEvent(series.Title) : nullptr;
  if (!event || !tag) return;
  const bool depth = !AreaMode();
  const double start = FData->MinDuration();
  double end = FData->MaxDuration();
  if (LimitTime->isChecked()) end = std::min(end, DayLimit);
  try {
    PlotSteps(series, tag->Column, Project->GetUnit(depth ? "RainDepth" : "RatInten"), start, end, Increment(),
              IncUnit->Factor(), [&](double d) {
                const double intensity = event->Intensity(d);
                return depth ? intensity * d : intensity;
              });
  } catch (const std::exception& error) {
    ShowError(error);
  }
}

std::string TIDFReportForm::LoadFileText(const std::string& name, TStringList& lines) {
  std::string path;
  LoadIDFFile(name, *Project, lines, path);
  return path;
}

void TIDFReportForm::DownloadButtonClick() {
  ScanFiles();
  TRainSourcesForm dialog(Project, FShownName, false, true, this);
  if (dialog.exec() == QDialog::Accepted) RefreshFileList();
}

void TIDFReportForm::ShowLogClick() {
  CurveChart->LeftAxis.Logarithmic = CurveChart->BottomAxis.Logarithmic = ShowLog->isChecked();
  ScaleAxes();
  CurveChart->update();
}

void TIDFReportForm::LimitTimeClick() { RecalcAll(); }

void ShowIDFViewer(TProject* project, const std::string& curve, const std::string& fileName, QWidget* parent) {
  TIDFReportForm form(project, curve, fileName, parent);
  form.exec();
}
