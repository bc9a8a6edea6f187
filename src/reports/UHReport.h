// The unit-hydrograph viewer: the dimensionless unit hydrographs (.puh) as the cumulative share of
// their volume or as relative intensity against time relative to the time to peak.
#pragma once

#include "reports/RainReport.h"

class TUHReportForm : public TRainReportForm {
  Q_OBJECT

public:
  static constexpr int FormHelpContext = 5225;

  TUHReportForm(TProject* project, const std::string& curveName, const std::string& fileName,
                QWidget* parent = nullptr);

  void ScanFiles() override;
  void ModeChanged() override;
  void UpdateSeries(TChartSeries& series) override;
  std::string LoadFileText(const std::string& name, TStringList& lines) override;
  void DownloadButtonClick() override;

protected:
  std::string CommentOf(const std::string& item) override;
  std::unique_ptr<TRainTag> LoadItem(QTreeWidgetItem* node, const std::string& item) override;
};

// Shows the viewer modally in the project (none: a private one) with that unit hydrograph ticked.
void ShowUHViewer(TProject* project, const std::string& curve, const std::string& fileName, QWidget* parent);

// Opens the viewer in the current project of the running program with the named unit hydrograph
// (a file name without extension) selected and ticked.
void ViewUnitHydrograph(const std::string& name);
