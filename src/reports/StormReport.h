// The rainfall distribution viewer: the curves of the rainfall files (.pxr) as cumulative depth or
// intensity against elapsed time, dimensionless or scaled to a depth, over a storm duration the
// user may scale or trim.
#pragma once

#include "project/PXTypes.h"
#include "reports/RainReport.h"

class QRadioButton;
class TStorm;
class TStormDuratFrame;

class TStormReportForm : public TRainReportForm {
  Q_OBJECT

public:
  static constexpr int FormHelpContext = 5220;

  TStormReportForm(TProject* project, const std::string& curveName, const std::string& fileName,
                   QWidget* parent = nullptr);

  void ScanFiles() override;
  void ModeChanged() override;
  void UpdateSeries(TChartSeries& series) override;
  std::string LoadFileText(const std::string& name, TStringList& lines) override;
  void DownloadButtonClick() override;

  void DepthTypeClick();
  void ModeFrameFieldChange();
  void DuratFrameFieldChange();

  // The caller's storm: its depth (internal length; 0 when it has none), duration (s) and mode.
  double CurrentDepthValue = 0;
  double CurrentDuration = 0;
  TDurationMode CurrentMode = TDurationMode::Default;

  QWidget* DimPanel;
  QRadioButton* NoDepth;
  QRadioButton* CurrentDepth;
  QRadioButton* EventDepth;
  TStormDuratFrame* StormDurat;

protected:
  void showEvent(QShowEvent* event) override;
  std::string CommentOf(const std::string& item) override;
  std::unique_ptr<TRainTag> LoadItem(QTreeWidgetItem* node, const std::string& item) override;

private:
  // The storm of an item with the item's curve selected.
  std::unique_ptr<TStorm> LoadStorm(const std::string& item);
  // In the default mode, the storm's own duration in the (disabled) duration field.
  void ShowOwnDuration(TStorm& storm);
  const TUnit& ValueUnit() const;
  bool FPrepared = false;
};

// Shows the viewer modally on a file and curve; with a project, told its current event's storm.
void ShowStormViewer(TProject* project, const std::string& curve, const std::string& fileName, QWidget* parent);
