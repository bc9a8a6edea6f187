// The report window's menu: report items (summary sections, series, columns) and their defaults
// per report kind, series order and label heights, saved window sizes and the full-scale flow.
#include "reports/ReportItems.h"

#include <QInputDialog>
#include <QMenu>
#include <QTabWidget>

#include <algorithm>

#include "platform/Exception.h"
#include "project/Node.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/Sutils.h"
#include "project/Table.h"
#include "project/Uunits.h"
#include "reports/BaseReport.h"
#include "reports/Chart.h"
#include "reports/ReportBox.h"
#include "forms/AppException.h"

namespace {

constexpr int SectionCount = 7;  // "Project" is never offered
constexpr int MarkStep = 12;
constexpr int DefaultArrowLength = 12;
constexpr double FullScaleMargin = 1.001;
const char* const SummaryKey = "Summary";
const char* const InflowItem = "-Inflow";

std::string WithoutHotKey(const std::string& caption) {
  std::string text;
  for (char c : caption)
    if (c != '&') text += c;
  return text;
}

// Where a whole item (from the start or after a comma, up to its comma) sits, case ignored.
std::size_t FindItem(const std::string& items, const std::string& item) {
  std::size_t pos = 0;
  while (pos < items.size()) {
    const std::size_t end = items.find(',', pos);
    const std::size_t stop = end == std::string::npos ? items.size() : end + 1;
    if (SameText(items.substr(pos, stop - pos), item)) return pos;
    pos = stop;
  }
  return std::string::npos;
}

template <class Form, class Method>
auto Handler(Form* form, Method handler) {
  return [form, handler] { RunHandler([form, handler] { (form->*handler)(); }); };
}

bool AnyKind(const std::function<bool(const TReportKindSettings&)>& test) {
  for (int kind = FirstReportKind; kind <= LastReportKind; ++kind)
    if (test(Settings().ReportKind(kind))) return true;
  return false;
}

}  // namespace

void UpdateItemSelection(TReportItems& selections, const std::string& key,
                         const std::string& caption, bool shown) {
  const std::string item = UpperCase(WithoutHotKey(caption)) + ",";
  const std::string stored = shown ? item : LowerCase(item);
  const auto record = std::find_if(selections.begin(), selections.end(),
                                   [&](const TReportItemsRecord& r) { return r.Key == key; });
  if (record == selections.end()) {
    selections.push_back({key, stored});
    return;
  }
  const std::size_t at = FindItem(record->Items, stored);
  if (at == std::string::npos) {
    record->Items += stored;
    return;
  }
  if (record->Items.compare(at, stored.size(), stored) == 0) return;
  // The opposite change was recorded: the item is back to what the report shows by default.
  record->Items.erase(at, stored.size());
  if (record->Items.empty()) selections.erase(record);
}

// ---- Applying ----

void TBaseReportForm::ApplyItemSelections() {
  for (const TReportItemsRecord& record : ItemSelections) {
    if (record.Key.empty() || record.Items.empty()) continue;
    std::vector<std::string> items;
    std::string rest = record.Items;
    while (!rest.empty()) {
      const std::string item = TakeCommaField(rest);
      if (!item.empty()) items.push_back(item);
    }
    if (record.Key == SummaryKey) {
      for (const std::string& item : items)
        for (int s = 0; s < SectionCount; ++s) {
          const std::string name = ReportSectionToStr(TReportSection(s));
          if (SameText(item, name)) SetReportSection(SummarySections, s, item == UpperCase(name));
        }
      SummaryTableBox->update();
      continue;
    }
    bool consumed = false;
    for (const auto& table : FTables) {
      if (table->GetJobName() != record.Key) continue;
      consumed = true;
      for (const std::string& item : items) {
        const bool shown = item == UpperCase(item);
        if (SameText(item, InflowItem)) {
          table->SetInflowColumnsVisible(shown);
        } else {
          for (const auto& column : table->Columns)
            if (SameText(column->Title, item)) {
              column->Visible = shown;
              break;
            }
        }
        table->Invalidate();
      }
    }
    if (consumed) continue;
    for (TChart* chart : Charts()) {
      if (chart->Name != record.Key) continue;
      for (const std::string& item : items)
        for (const auto& series : chart->Series)
          if (SameText(series->Title, item)) {
            if (series->Count() > 0) series->Active = item == UpperCase(item);
            break;
          }
      chart->update();
    }
  }
}

// ---- The menu ----

bool TBaseReportForm::SectionApplies(int section) const {
  switch (ReportKind()) {
    case ntSubcat:
      return section <= 2 || (section == 6 && MyProject->Loading);
    case ntReach:
    case ntLink:
      return section <= 2;
    case ntPond:
      return section <= 5;
    default:
      return false;
  }
}

TReportItems TBaseReportForm::GetKindDefaults() const {
  const TNodeType kind = ReportKind();
  if (kind < FirstReportKind || kind > LastReportKind) return {};
  return Settings().ReportKind(kind).Items;
}

void TBaseReportForm::CreateReportMenu() {
  ReportItemsMenu = ReportPopup->addMenu("Report Items");
  SelectItemsMenu = ReportItemsMenu->addMenu("Select");
  const auto add = [this](QMenu* menu, const char* caption, void (TBaseReportForm::*handler)()) {
    QAction* action = menu->addAction(caption);
    connect(action, &QAction::triggered, this, Handler(this, handler));
    return action;
  };
  ResetItems = add(ReportItemsMenu, "Reset Selections (all tabs)", &TBaseReportForm::ResetItemsClick);
  SaveDefaults = add(ReportItemsMenu, "Save as MyType Defaults", &TBaseReportForm::SaveDefaultsClick);
  LoadDefaults = add(ReportItemsMenu, "Load MyType Defaults", &TBaseReportForm::LoadDefaultsClick);
  ResetDefaults = add(ReportItemsMenu, "Reset MyType Defaults", &TBaseReportForm::ResetDefaultsClick);
  ResetAllDefaults =
      add(ReportItemsMenu, "Reset All Defaults", &TBaseReportForm::ResetAllDefaultsClick);
  SequenceMenu = ReportPopup->addMenu("Sequence");
  SequenceBackMenu = SequenceMenu->addMenu("Send to back");
  SequenceFrontMenu = SequenceMenu->addMenu("Bring to front");
  MarkMenu = ReportPopup->addMenu("Marks");
  MarkUpMenu = MarkMenu->addMenu("Raise");
  MarkDownMenu = MarkMenu->addMenu("Lower");
  add(MarkMenu, "Reset", &TBaseReportForm::MarkResetMenuClick);
  WindowSizeMenu = ReportPopup->addMenu("Window Size");
  QMenu* save = WindowSizeMenu->addMenu("Save current size");
  SaveWinSize = add(save, "for all MyTypes", &TBaseReportForm::SaveWinSizeClick);
  SaveAllWinSize = add(save, "for all reports", &TBaseReportForm::SaveAllWinSizeClick);
  QMenu* forget = WindowSizeMenu->addMenu("Forget saved size");
  ForgetWinSize = add(forget, "for all MyTypes", &TBaseReportForm::ForgetWinSizeClick);
  ForgetAllWinSize = add(forget, "for all reports", &TBaseReportForm::ForgetAllWinSizeClick);
  FullScaleMenu = ReportPopup->addMenu("Full Scale");
  QMenu* set = FullScaleMenu->addMenu("Set");
  add(set, "This Node...", &TBaseReportForm::SetFullScaleClick);
  SetFullScaleAll = add(set, "Make All Nodes Like This", &TBaseReportForm::SetFullScaleAllClick);
  QMenu* reset = FullScaleMenu->addMenu("Reset");
  ResetFullScale = add(reset, "This Node", &TBaseReportForm::ResetFullScaleClick);
  ResetFullScaleAll = add(reset, "All Nodes", &TBaseReportForm::ResetFullScaleAllClick);
  connect(ReportPopup, &QMenu::aboutToShow, this,
          Handler(this, &TBaseReportForm::ReportPopupPopup));
}

void TBaseReportForm::ReplaceMenuKind(QMenu* menu, const QString& kind) {
  for (QAction* action : menu->actions()) {
    action->setText(action->text().replace("MyType", kind));
    if (action->menu()) ReplaceMenuKind(action->menu(), kind);
  }
}

void TBaseReportForm::ReportPopupPopup() {
  const TNodeType kind = ReportKind();
  const bool hasKind = kind >= FirstReportKind && kind <= LastReportKind;
  const auto differs = [this](const TReportKindSettings& s) {
    return s.ReportWidth != width() || s.ReportHeight != height();
  };
  const auto saved = [](const TReportKindSettings& s) {
    return s.ReportWidth > 0 || s.ReportHeight > 0;
  };
  SaveWinSize->setEnabled(hasKind && differs(Settings().ReportKind(kind)));
  ForgetWinSize->setEnabled(hasKind && saved(Settings().ReportKind(kind)));
  SaveAllWinSize->setEnabled(AnyKind(differs));
  ForgetAllWinSize->setEnabled(AnyKind(saved));

  SelectItemsMenu->clear();
  QWidget* page = PageControl->currentWidget();
  if (page == TabSummary) {
    for (int s = 0; s < SectionCount; ++s) {
      if (!SectionApplies(s)) continue;
      QAction* action =
          SelectItemsMenu->addAction(QString::fromStdString(ReportSectionToStr(TReportSection(s))));
      action->setCheckable(true);
      action->setChecked(SummarySections.test(s));
      connect(action, &QAction::triggered, this, [this, s] {
        RunHandler([this, s] { SectionItemClick(s); });
      });
    }
  }
  TChart* chart = ActiveChart();
  if (chart) {
    for (const auto& series : chart->Series) {
      if (series->Count() == 0) continue;
      QAction* action = SelectItemsMenu->addAction(QString::fromStdString(series->Title));
      action->setCheckable(true);
      action->setChecked(series->Active);
      TChartSeries* target = series.get();
      connect(action, &QAction::triggered, this, [this, target] {
        RunHandler([this, target] { SeriesItemClick(*target); });
      });
    }
  }
  if (TTableData* table = ActiveTable()) {
    for (const auto& column : table->Columns) {
      QAction* action = SelectItemsMenu->addAction(QString::fromStdString(column->Title));
      action->setCheckable(true);
      action->setChecked(column->Visible);
      TColData* target = column.get();
      connect(action, &QAction::triggered, this, [this, table, target] {
        RunHandler([this, table, target] { ColumnItemClick(*table, *target); });
      });
    }
  }
  SelectItemsMenu->menuAction()->setVisible(!SelectItemsMenu->isEmpty());

  for (QMenu* menu : {SequenceFrontMenu, SequenceBackMenu, MarkUpMenu, MarkDownMenu}) menu->clear();
  if (chart) {
    for (const auto& series : chart->Series) {
      if (!series->Active || series->Count() == 0) continue;
      const QString title = QString::fromStdString(series->Title);
      TChartSeries* target = series.get();
      connect(SequenceFrontMenu->addAction(title), &QAction::triggered, this,
              [this, target] { RunHandler([this, target] { MoveSeries(*target, true); }); });
      connect(SequenceBackMenu->addAction(title), &QAction::triggered, this,
              [this, target] { RunHandler([this, target] { MoveSeries(*target, false); }); });
      connect(MarkUpMenu->addAction(title), &QAction::triggered, this,
              [this, target] { RunHandler([this, target] { MoveMark(*target, MarkStep); }); });
      connect(MarkDownMenu->addAction(title), &QAction::triggered, this,
              [this, target] { RunHandler([this, target] { MoveMark(*target, -MarkStep); }); });
    }
  }
  SequenceMenu->setEnabled(chart != nullptr);
  MarkMenu->setEnabled(chart == HydroChart);

  const TReportItems defaults = GetKindDefaults();
  ResetItems->setEnabled(!ItemSelections.empty());
  SaveDefaults->setEnabled(hasKind && !SameReportItems(ItemSelections, defaults));
  LoadDefaults->setEnabled(SaveDefaults->isEnabled() && !defaults.empty());
  ResetDefaults->setEnabled(!defaults.empty());
  ResetAllDefaults->setEnabled(AnyKind([](const TReportKindSettings& s) { return !s.Items.empty(); }));

  FullScaleMenu->setEnabled(chart == HydroChart && Node);
  SetFullScaleAll->setEnabled(true);
  ResetFullScale->setEnabled(Node && Node->FlowScale > 0);
  ResetFullScaleAll->setEnabled(MyProject->MaxFlowScale() > 0);
}

void TBaseReportForm::SectionItemClick(int section) {
  if (section >= SectionCount) return;
  const bool shown = !SummarySections.test(section);
  SetReportSection(SummarySections, section, shown);
  UpdateItemSelection(ItemSelections, SummaryKey, ReportSectionToStr(TReportSection(section)),
                      shown);
  SummaryTableBox->update();
}

void TBaseReportForm::SeriesItemClick(TChartSeries& series) {
  series.Active = !series.Active;
  UpdateItemSelection(ItemSelections, series.Chart.Name, series.Title, series.Active);
  series.Chart.update();
}

void TBaseReportForm::ColumnItemClick(TTableData& table, TColData& column) {
  const bool shown = !column.Visible;
  if (column.Title.find(InflowItem) != std::string::npos) {
    table.SetInflowColumnsVisible(shown);
    UpdateItemSelection(ItemSelections, table.GetJobName(), InflowItem, shown);
  } else {
    column.Visible = shown;
    UpdateItemSelection(ItemSelections, table.GetJobName(), column.Title, shown);
  }
  table.Invalidate();
}

void TBaseReportForm::MoveSeries(TChartSeries& series, bool front) {
  auto& list = series.Chart.Series;
  const auto at = std::find_if(list.begin(), list.end(),
                               [&](const auto& s) { return s.get() == &series; });
  if (at == list.end()) return;
  std::unique_ptr<TChartSeries> moved = std::move(*at);
  list.erase(at);
  // The list runs front first: the front series is drawn last.
  if (front)
    list.insert(list.begin(), std::move(moved));
  else
    list.push_back(std::move(moved));
  series.Chart.update();
}

void TBaseReportForm::MoveMark(TChartSeries& series, int pixels) {
  series.ArrowLength += pixels;
  series.Chart.update();
}

void TBaseReportForm::MarkResetMenuClick() {
  if (TChart* chart = ActiveChart()) {
    for (const auto& series : chart->Series) series->ArrowLength = DefaultArrowLength;
    chart->update();
  }
}

// ---- Defaults ----

void TBaseReportForm::ResetItemsClick() {
  ItemSelections.clear();
  UpdateReport();
}

void TBaseReportForm::SaveDefaultsClick() {
  const TNodeType kind = ReportKind();
  if (kind >= FirstReportKind && kind <= LastReportKind)
    CopyReportItems(Settings().ReportKind(kind).Items, ItemSelections);
}

void TBaseReportForm::LoadDefaultsClick() {
  CopyReportItems(ItemSelections, GetKindDefaults());
  UpdateReport();
}

void TBaseReportForm::ResetDefaultsClick() {
  const TNodeType kind = ReportKind();
  if (kind >= FirstReportKind && kind <= LastReportKind) Settings().ReportKind(kind).Items.clear();
  ItemSelections.clear();
  UpdateReport();
}

void TBaseReportForm::ResetAllDefaultsClick() {
  for (int kind = FirstReportKind; kind <= LastReportKind; ++kind)
    Settings().ReportKind(kind).Items.clear();
  ItemSelections.clear();
  UpdateReport();
}

// ---- Window size ----

void TBaseReportForm::StoreWindowSize(bool allKinds, bool forget) {
  for (int kind = FirstReportKind; kind <= LastReportKind; ++kind) {
    if (!allKinds && kind != ReportKind()) continue;
    TReportKindSettings& saved = Settings().ReportKind(kind);
    saved.ReportWidth = forget ? 0 : width();
    saved.ReportHeight = forget ? 0 : height();
  }
}

void TBaseReportForm::SaveWinSizeClick() { StoreWindowSize(false, false); }
void TBaseReportForm::SaveAllWinSizeClick() { StoreWindowSize(true, false); }
void TBaseReportForm::ForgetWinSizeClick() { StoreWindowSize(false, true); }
void TBaseReportForm::ForgetAllWinSizeClick() { StoreWindowSize(true, true); }

// ---- Full scale ----

void TBaseReportForm::SetFullScaleClick() {
  if (!Node) return;
  const TUnit& flow = Unit("Flow1");
  QString text = Node->FlowScale > 0 ? QString::fromStdString(flow.FormatValue(Node->FlowScale, false))
                                     : QString();
  for (;;) {
    bool ok = false;
    text = QInputDialog::getText(
        this, QString::fromStdString(Node->Name),
        QString::fromStdString("Enter full scale flow (" + flow.LongLabel() + "):"),
        QLineEdit::Normal, text, &ok);
    if (!ok) return;
    if (text.trimmed().isEmpty()) {
      Node->SetFlowScale(0);
      return;
    }
    try {
      Node->SetFlowScale(flow.ParseInput(text.toStdString()));
      return;
    } catch (const Exception& error) {
      ShowMessageDlg(error.what(), mtError, mbOK, {}, mrNone, 0, error.HelpContext);
    }
  }
}

void TBaseReportForm::SetFullScaleAllClick() {
  MyProject->SetAllFlowScales(HydroChart->LeftAxis.Maximum / (FlowFactor * FullScaleMargin));
}

void TBaseReportForm::ResetFullScaleClick() {
  if (Node) Node->SetFlowScale(0);
}

void TBaseReportForm::ResetFullScaleAllClick() { MyProject->SetAllFlowScales(0); }
