// The comparison report: two or more calculated nodes, possibly of different open projects,
// side by side: a table of their peaks, one graph and one table of the same hydrograph of each
// (inflow, an outflow, the total outflow, elevation or storage), and their profiles drawn next to
// each other. The View Compare command checks the selection and opens it modally.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "project/Node.h"
#include "reports/BaseReport.h"

class QComboBox;
class QEventLoop;
class TChartSeries;

// One compared node, in display order.
struct TNodeCompData {
  TNode* Node = nullptr;
  std::string Label;          // "Pond 1P", or with the part of its project name that differs
  std::string LabelWithName;  // Label + ": " + the node's name
  TChartSeries* Series = nullptr;
  THydro* Hydro = nullptr;  // the node's series of the current curve; not owned
  TProfileExtents Extents{};
};

class TCompReportForm : public TBaseReportForm {
  Q_OBJECT

public:
  static constexpr int HelpContext = 5500;
  // The curves of CurveSelect, in item order.
  enum TCurve : int { cvInflow, cvDiscarded, cvPrimary, cvSecondary, cvTertiary, cvTotal,
                      cvElevation, cvStorage, CurveCount };

  TCompReportForm(TProject* project, TNode* node);
  ~TCompReportForm() override;

  void FormCreate();
  TNodeType ReportKind() const override { return ntComparison; }
  // Sorts the nodes by the Sort by choice, keeps them and updates the window.
  void SetNodes(const std::vector<TNode*>& nodes);
  void UpdateReport() override;
  void DrawProfile(const TReportDestination& destination) override;
  void PrintPageClick() override;
  void ExportPageClick() override;
  void CopyClipboardClick() override;
  void CloseAndRelease() override;
  // A compared node on its way out leaves the comparison, with its column and its series.
  void ForgetNode(TNode* node) override;
  void SortSelectChange();
  void CurveSelectChange();
  void CompPageControlChange();
  void FormShow();
  // Shows the window and returns once it has closed.
  void ShowModal();
  // Closes the window (as a dialog's Cancel does).
  void reject() { close(); }

  // The part all the names share, up to and including the last separator (blank, "_", "-",
  // ":", ";", ",") in it; the shorter name when one begins the other.
  static std::string CommonPrefix(const std::vector<std::string>& names);
  // The series colours in turn: red, green, blue, grey, purple, fuchsia, aqua, then red again.
  static TColor SeriesColour(int index);

  const std::vector<TNodeCompData>& Compared() const { return FNodes; }
  const TProfileExtents& CombinedExtents() const { return FCombined; }
  // The comparison table on the summary page.
  TTableData* CompTable = nullptr;

  QComboBox* SortSelect;
  QComboBox* CurveSelect;
  TTablePaintBox* CompTableBox;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void MakeTitles();
  void FillTable();
  void MakeSeries();
  void CombineExtents();

  std::vector<TNodeCompData> FNodes;
  // The table's values: "Dummy", then one per curve.
  std::array<std::unique_ptr<THydro>, CurveCount + 1> FPeaks;
  std::vector<TChartSeries*> FOwnSeries;  // the series this window added to the chart
  TProfileExtents FCombined{};
  bool FTimeBaseShown = false;  // the time-base message was shown in this update
  bool FFormShown = false;
  QEventLoop* FModalLoop = nullptr;
};

// The View Compare command: the selected calculable nodes of every open project (in tab and node
// order) compared in a modal window for the current project, after its checks (at least two
// nodes, some of them in the current project, one calculation unit system, all calculated).
void ShowComparisonReport(const std::vector<TProject*>& openProjects, TProject* current);
