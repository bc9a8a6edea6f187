// The pond's report window: the stage-storage and stage-discharge charts and tables built from
// the pond's routing elevation table, a storage sizing estimate from the inflow, and a summary
// page of the pond's elevations, storage, outlet devices and the devices feeding each outflow.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "project/PXTypes.h"
#include "reports/NodeReport.h"

class QComboBox;
class TChamber;
class TDevice;
class TOutSum;
class TPond;
class TReportBox;
class TWizardReport;

class TPondReportForm : public TNodeReportForm {
  Q_OBJECT

public:
  // At most this many rows in a stage table: the elevation step grows tenfold until they fit.
  static constexpr int MaxStageRows = 20010;

  TPondReportForm(TProject* project, TNode* node);
  ~TPondReportForm() override;

  void FormCreate();
  void UpdateReport() override;
  void DrawSummary(const TReportDestination& destination) override;
  // On the Wizards tab these act on the selected wizard's report.
  void PrintPageClick() override;
  void CopyClipboardClick() override;
  void ExportPageClick() override;
  // Every wizard report as pages of the running print job.
  void PrintWizardPages();

  TPond& Pond() const;

  // The sizing estimate of an inflow hydrograph: desired peak outflow against the storage it
  // needs, led by (peak inflow, 0) and, when it ends above zero, closed by (0, inflow volume).
  static void ComputeSizeEstimate(const THydro& inflow, double flowResolution, THydro& desired,
                                  THydro& required);

  QWidget* TabSizeChart;
  QWidget* TabSizeTable;
  TChart* SizeChart;
  TChartSeries* SizeEst;
  QScrollArea* SizeScrollBox;
  TTablePaintBox* SizeTableBox;
  TTableData* SizeTable = nullptr;
  QWidget* TabWizards;
  QScrollArea* WizScrollBox;
  TReportBox* WizPaintBox;
  QComboBox* WizSelectBox;
  bool ExcessEmbedding = false;
  int ActiveOutflowSeries = 0;

  // The stage tables over elevation, by column title.
  THydro* StageTable(const std::string& name) const;

  // Labelled marks drawn after the stage-discharge series of an outflow and the storage series.
  void DischAfterDrawValues(TChartSeries& series, int outflow);
  void StorageVolumeAfterDrawValues(TChartSeries& series);

private:
  bool MarksWanted(const TChartSeries& series) const;
  void FillStorageChart();
  void FillDischargeSeries(TChartSeries& series, int index);
  void FillDischargeChart();
  void FillStageTables();
  void FillSizing();
  void AddStoredArea(THydro* surface, THydro* horizontal, THydro* wetted, THydro* storage,
                     int row, double elevation);
  double OutflowAt(int index, double elevation);
  int PlotStep();

  // Wizards tab (PondWizardsTab.cpp)
  void CreateWizardsTab();
  void FillWizards();
  void WizPaintBoxPaint(TCanvas& canvas);
  TWizardReport* SelectedWizard() const;

  // Summary page (PondSummary.cpp)
  void WriteSummaryPage(TOutSum& out);
  void WriteElevations(TOutSum& out);
  void WriteStageValues(TOutSum& out, double elevation, double startStorage);
  void WriteDetentionTimes(TOutSum& out);
  void WriteStorageList(TOutSum& out);
  void WriteCustomStageTable(TOutSum& out, TChamber& chamber);
  void WriteDeviceTable(TOutSum& out);
  // A device's description (sizes before it) and up to six further lines of data.
  using TDeviceLines = std::array<std::string, 7>;
  TDeviceLines WriteDeviceLines(TDevice& device);
  // Types whose further lines are tables of rating rows, each written on a line of its own.
  static bool DeviceLinesAreTables(TDeviceType type);
  void WriteOutletDiagram(TOutSum& out, bool deviceFlows);
  void WriteOutflowTree(TOutSum& out, int node, int depth, bool deviceFlows,
                        std::vector<int>& anchors, int outflowAnchor);

  std::vector<std::unique_ptr<THydro>> FStageTables;
  std::unique_ptr<THydro> FDesiredPeak;
  std::unique_ptr<THydro> FRequiredStorage;
  std::vector<std::unique_ptr<TWizardReport>> FWizards;  // by item of WizSelectBox
};
