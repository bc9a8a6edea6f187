// The walk, comment and stepping the rainfall, IDF and unit-hydrograph viewers share.
#include "reports/RainReport.h"

#include <QTreeWidget>

#include <algorithm>
#include <cmath>

#include "platform/Exception.h"
#include "project/Hydro.h"
#include "project/Settings.h"
#include "project/Uunits.h"
#include "reports/Chart.h"
#include "project/Table.h"
#include "forms/TreeCheck.h"

void TRainReportForm::RecalcAll() {
  TreeItemSelected(TreeFrame->Tree->currentItem());
  TCurveReportForm::RecalcAll();
}

void TRainReportForm::ShowError(const std::exception& error) {
  // Only the program's own Exception carries a help context; any other standard exception is shown
  // with 0.
  const auto* known = dynamic_cast<const Exception*>(&error);
  ShowComment(error.what(), known ? known->HelpContext : 0);
}

void TRainReportForm::TreeItemSelected(QTreeWidgetItem* node) {
  // With nothing selected the tree gives a null node, which clears the comment just as an unticked
  // one does.
  if (!node || !TreeFrame->IsChecked(node)) {
    ShowComment("", -1);
    return;
  }
  try {
    ShowComment(CommentOf(ItemName(node)), -1);
  } catch (const std::exception& error) {
    ShowError(error);
  }
}

TChartSeries& TRainReportForm::AddRainCurve(const std::string& title, std::unique_ptr<TRainTag> tag) {
  // The column is stored before the tag is moved into the series; after the move the local pointer
  // is empty.
  tag->Column = &AddTableColumn(title);
  TChartSeries& series = AddCurve(title, TakeSeriesColour(), std::move(tag));
  series.PenWidth = Settings().LineWidth2D;
  return series;
}

void TRainReportForm::RemoveCurve(int index) {
  // The colour and the column are both reached through the series, so they are released before
  // RemoveSeries takes it away.
  TChartSeries& series = *CurveChart->Series[index];
  ReleaseSeriesColour(series.SeriesColor);
  if (const TRainTag* tag = RainTag(series)) RemoveTableColumn(tag->Column);
  RemoveSeries(index);
}

// Goes from the last series to the first, so no remaining index shifts.
void TRainReportForm::RemoveAllCurves() {
  while (!CurveChart->Series.empty()) RemoveCurve(static_cast<int>(CurveChart->Series.size()) - 1);
}

void TRainReportForm::RedrawCurves() {
  // Nodes added during the walk (a file's curves) are visited by it too.
  for (QTreeWidgetItemIterator it(TreeFrame->Tree); *it != nullptr; ++it) {
    QTreeWidgetItem* node = *it;
    const int state = TTreeCheckFrame::State(node);
    const std::string item = ItemName(node);
    if (item.empty()) continue;
    // A curve's title is its item name, and that is how a node finds its series; a negative index
    // means it is not plotted.
    const int index = FindSeries(item);
    if (state == csUnchecked && index >= 0) {
      ShowComment("", -1);
      RemoveCurve(index);
      ScaleAxes();
      continue;
    }
    // Curves already plotted are left alone, so a repeated walk loads only new ticks; a partly
    // ticked node is skipped too.
    if (state != csChecked || index >= 0) continue;
    try {
      std::unique_ptr<TRainTag> tag = LoadItem(node, item);
      if (!tag) continue;
      // Read before the series is added, so a comment that fails leaves no curve behind.
      ShowComment(CommentOf(item), -1);
      UpdateSeries(AddRainCurve(item, std::move(tag)));
      ScaleAxes();
    } catch (const std::exception& error) {
      // One bad file disables its own node and the walk goes on to the others.
      TreeFrame->SetNodeEnabled(node, false);
      ShowError(error);
    }
  }
  CurveTable->Invalidate();
  CurveChart->update();
}

void TRainReportForm::PlotSteps(TChartSeries& series, TColData* column, const TUnit& valueUnit, double start,
                                double end, double dt, double xFactor, const std::function<double(double x)>& value) {
  series.Clear();
  const double span = end - start;
  // Widens a tiny step: a span of 1,000,000 at step 1 is plotted at step 10.
  dt = std::max(dt, span / MaxRows);
  // The small addend absorbs rounding: 0.3 / 0.1 comes out just under 3, yet gives the four points
  // 0, 0.1, 0.2 and 0.3.
  const int rows = span >= 0 && dt > 0 ? static_cast<int>(std::floor(span / dt + 1e-9)) + 1 : 0;
  THydro* values = column ? column->Hydro : nullptr;
  if (values) {
    column->SetUnit(&valueUnit);
    values->SetT0(start);
    // Keeps the column's step above zero even when there are no rows.
    values->SetDt(dt > 0 ? dt : 1);
    values->SetLength(rows);
  }
  const double factor = valueUnit.Factor();
  for (int i = 0; i < rows; ++i) {
    const double x = start + i * dt;
    const double v = value(x);
    // The chart gets converted values, while the column keeps internal ones along with their unit.
    series.AddXY(x * xFactor, v * factor);
    if (values) values->SetValue(i, v);
  }
  // Closes the curve when the span is no whole number of steps: from 0 to 2.5 at step 1 the points
  // are 0, 1, 2 and then 2.5.
  if (rows > 0) series.AddXY(end * xFactor, value(end) * factor);
  if (values) values->Invalidate();
}
