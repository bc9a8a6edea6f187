// What the rainfall, IDF and unit-hydrograph viewers share: a comment per ticked item, the walk
// that loads a ticked item's file object and plots it, and the stepping of a curve into the chart
// and its table column.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "reports/CurveReport.h"

class TChartSeries;
class TColData;

// A series' table column; the viewers' file objects ride along in TRainObjectTag.
class TRainTag : public TCurveTag {
public:
  TColData* Column = nullptr;
};

template <class TObject>
class TRainObjectTag : public TRainTag {
public:
  std::unique_ptr<TObject> Object;
};

class TRainReportForm : public TCurveReportForm {
  Q_OBJECT

public:
  using TCurveReportForm::TCurveReportForm;

  // The selected node's comment first, then every curve again.
  void RecalcAll() override;
  // A ticked node: its file's name, comment and curve description; otherwise no comment.
  void TreeItemSelected(QTreeWidgetItem* node) override;
  // Each newly ticked item gets a series and a table column, each unticked one loses them.
  void RedrawCurves() override;

  // The most rows one curve is stepped into: a tiny increment coarsens rather than freezes.
  static constexpr int MaxRows = 100'000;

protected:
  // The three comment lines of an item; raises the file's errors.
  virtual std::string CommentOf(const std::string& item) = 0;
  // The loaded file object of a ticked item, or none when the node was given child nodes in its
  // place (they are visited later in the same walk); raises the file's errors.
  virtual std::unique_ptr<TRainTag> LoadItem(QTreeWidgetItem* node, const std::string& item) = 0;
  void ShowError(const std::exception& error);
  // Points at start, start + dt ... up to end, each also a row of the column (when there is one),
  // then one more at end that only the chart gets; value(x) in internal units. Nothing when end
  // lies before start.
  void PlotSteps(TChartSeries& series, TColData* column, const TUnit& valueUnit, double start, double end,
                 double dt, double xFactor, const std::function<double(double x)>& value);
  // A series of the program's line width in the next colour, with its table column.
  TChartSeries& AddRainCurve(const std::string& title, std::unique_ptr<TRainTag> tag);
  // Every series with its colour and column.
  void RemoveAllCurves();
  void RemoveCurve(int index);
  TRainTag* RainTag(const TChartSeries& series) const { return static_cast<TRainTag*>(Tag(series)); }
};
