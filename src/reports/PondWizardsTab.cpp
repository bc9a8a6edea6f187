// The pond report's Wizards tab: the report of each storage group a wizard built, listed by
// group, painted with the wizard's sketch, and printed, copied or exported from the tab.
#include <QComboBox>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/qt/QtServices.h"
#include "project/Utils.h"
#include "reports/PondReport.h"
#include "reports/ReportBox.h"
#include "reports/WizardReports.h"
#include "routing/Pond.h"
#include "forms/AppException.h"

namespace {

// Fills a list of wizard reports from the pond's storages and keeps it in step with a selector
// box, so that a box index is also the index of its report. FillWizards rebuilds both and shows or
// hides the tab. Painting and the tab's print, copy and export commands then work on the report at
// the current index, while PrintWizardPages goes through the whole list. Reports come from an
// installed factory, which must be set before a fill meets a wizard's storage.
constexpr int WizardsHelpContext = 5645;
// Not a chart or table page: the chart/table switch leaves the tab alone.
constexpr int WizardsTag = -1;
constexpr int Margin = 4;
constexpr int SketchLines = 18;  // room for the sketch, in lines of text
constexpr int MinTextWidth = 40;

// The static is built on the first call, so a factory can be installed even while other globals
// are still being initialised.
TWizardReportFactory& InstalledFactory() {
  static TWizardReportFactory factory;
  return factory;
}

}  // namespace

// The swap leaves the previous factory in the parameter, so the caller gets it back and can
// reinstall it later.
TWizardReportFactory SetWizardReportFactory(TWizardReportFactory factory) {
  std::swap(InstalledFactory(), factory);
  return factory;
}

// Never returns null: a missing factory and a factory that yields nothing both throw.
std::unique_ptr<TWizardReport> CreateWizardReport(TPond& pond, TWizardType type, const std::string& group) {
  if (!InstalledFactory()) throw InternalError("No maker of wizard reports is installed");
  std::unique_ptr<TWizardReport> report = InstalledFactory()(pond, type, group);
  if (!report) throw InternalError("Undefined report: " + WizardTypeToLongStr(type));
  return report;
}

// The tab starts hidden, and FillWizards shows it once there is a report to list.
void TPondReportForm::CreateWizardsTab() {
  TabWizards = AddTab(new QWidget, "Wizards", WizardsTag, WizardsHelpContext);
  auto* layout = new QVBoxLayout(TabWizards);
  auto* top = new QHBoxLayout;
  top->addStretch(1);
  WizSelectBox = new QComboBox(TabWizards);
  WizSelectBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  top->addWidget(WizSelectBox);
  layout->addLayout(top);
  WizPaintBox = new TReportBox;
  WizScrollBox = AddScrollBox(TabWizards, WizPaintBox, true);
  WizPaintBox->OnPaint = [this](TCanvas& canvas) { RunHandler([&] { WizPaintBoxPaint(canvas); }); };
  connect(WizSelectBox, &QComboBox::currentIndexChanged, this, [this] { WizPaintBox->update(); });
  PageControl->setTabVisible(PageControl->indexOf(TabWizards), false);
}

void TPondReportForm::FillWizards() {
  // Clearing and adding items would signal index changes while the box and FWizards are out of
  // step; the single update at the end repaints instead.
  const QSignalBlocker blocker(WizSelectBox);
  WizSelectBox->clear();
  FWizards.clear();
  TPond& pond = Pond();
  std::vector<std::string> items;
  for (int i = 0; i < pond.StorageCount(); ++i) {
    const TChamber& element = *pond.GetStorage(i);
    if (element.WizType == TWizardType::None) continue;
    const std::string item = WizardTypeToLongStr(element.WizType) + " " + element.WizGroup;
    // Storages of one type and group share a report. With groups A, A and B of the same type, the
    // box gets two entries, at indexes 0 and 1.
    if (std::find(items.begin(), items.end(), item) != items.end()) continue;
    if (element.WizType != TWizardType::Prefab1)
      throw InternalError("Undefined report: " + WizardTypeToLongStr(element.WizType));
    FWizards.push_back(CreateWizardReport(pond, element.WizType, element.WizGroup));
    items.push_back(item);
    WizSelectBox->addItem(ModelTextToQt(item));
  }
  PageControl->setTabVisible(PageControl->indexOf(TabWizards), !FWizards.empty());
  if (!FWizards.empty()) WizSelectBox->setCurrentIndex(0);
  WizPaintBox->update();
}

// An empty box has index -1, which gives null, and the commands then do nothing.
TWizardReport* TPondReportForm::SelectedWizard() const {
  const int index = WizSelectBox->currentIndex();
  return index >= 0 && index < static_cast<int>(FWizards.size()) ? FWizards[index].get() : nullptr;
}

void TPondReportForm::WizPaintBoxPaint(TCanvas& canvas) {
  const int index = WizSelectBox->currentIndex();
  if (index < 0 || index >= static_cast<int>(FWizards.size())) return;
  TWizardReport& wizard = *FWizards[index];
  TStringList lines;
  lines.push_back(wizard.Title());
  lines.emplace_back();
  wizard.ReportLines(lines);
  lines.emplace_back();
  const int lineHeight = canvas.TextHeight("X");
  int widest = MinTextWidth;
  for (size_t i = 0; i < lines.size(); ++i) {
    // The title is measured in bold, as it is drawn, or it could come out wider than the box.
    canvas.Font.Style = i == 0 ? TFontStyles().set(fsBold) : TFontStyles();
    widest = std::max(widest, canvas.TextWidth(lines[i]));
  }
  const int width = widest + 2 * Margin;
  // With 8 lines of text 15 high, this is 15 * (8 + 18) + 8 = 398.
  const int height = lineHeight * (static_cast<int>(lines.size()) + SketchLines) + 2 * Margin;
  // The box only grows here, so a shorter report chosen later keeps the larger size.
  if (WizPaintBox->width() < width || WizPaintBox->height() < height) {
    WizPaintBox->SetBoxSize(width, height);  // paints again at its new size
    return;
  }
  int y = Margin;
  for (size_t i = 0; i < lines.size(); ++i) {
    canvas.Font.Style = i == 0 ? TFontStyles().set(fsBold) : TFontStyles();
    canvas.TextOut(Margin, y, lines[i]);
    y += lineHeight;
  }
  canvas.Font.Style = TFontStyles();
  // One of the sketch lines goes to the gap above it: in a box 398 high, y is 124 and the sketch
  // runs from 139 to 394.
  wizard.DrawSketch(canvas, {0, y + lineHeight, WizPaintBox->width(), WizPaintBox->height() - Margin});
}

void TPondReportForm::PrintPageClick() {
  if (PageControl->currentWidget() != TabWizards) return TNodeReportForm::PrintPageClick();
  if (TWizardReport* wizard = SelectedWizard()) wizard->Print(true);
}

void TPondReportForm::CopyClipboardClick() {
  if (PageControl->currentWidget() != TabWizards) return TNodeReportForm::CopyClipboardClick();
  if (TWizardReport* wizard = SelectedWizard()) wizard->Copy();
}

void TPondReportForm::ExportPageClick() {
  if (PageControl->currentWidget() != TabWizards) return TNodeReportForm::ExportPageClick();
  if (TWizardReport* wizard = SelectedWizard()) wizard->Export();
}

// Prints in list order, whichever report is selected and whichever tab is open.
void TPondReportForm::PrintWizardPages() {
  for (const auto& wizard : FWizards)
    if (wizard != nullptr) wizard->Print(false);
}
