// The IDF curve viewer: the events of one IDF file (.pxi) at a time as rainfall depth or intensity
// against storm duration, on logarithmic or linear axes.
#pragma once

#include <memory>

#include "reports/RainReport.h"

class QCheckBox;
class TIDFdata;

class TIDFReportForm : public TRainReportForm {
  Q_OBJECT

public:
  static constexpr int FormHelpContext = 5230;
  static constexpr double IdfIncrement = 300;  // s: the increment it opens with

  TIDFReportForm(TProject* project, const std::string& curveName, const std::string& fileName,
                 QWidget* parent = nullptr);
  ~TIDFReportForm() override;

  void ScanFiles() override;
  void ModeChanged() override;
  // One file at a time: a newly ticked file replaces the one shown, which is unticked.
  void RedrawCurves() override;
  void UpdateSeries(TChartSeries& series) override;
  std::string LoadFileText(const std::string& name, TStringList& lines) override;
  void DownloadButtonClick() override;

  void ShowLogClick();
  void LimitTimeClick();

  QCheckBox* ShowLog;
  QCheckBox* LimitTime;
  const std::string& ShownName() const { return FShownName; }

protected:
  std::string CommentOf(const std::string& item) override;
  std::unique_ptr<TRainTag> LoadItem(QTreeWidgetItem* /*node*/, const std::string& /*item*/) override { return {}; }

private:
  void ClearShown();
  std::unique_ptr<TIDFdata> FData;
  std::string FShownName;
};

void ShowIDFViewer(TProject* project, const std::string& curve, const std::string& fileName, QWidget* parent);
