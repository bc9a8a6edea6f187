// The library viewer of prefab chamber models: per ticked model and size its cross-section
// (effective width against height, every span side by side, at true aspect) or its section area
// against height, outside and, where it differs, inside; the table at a chosen height increment.
#pragma once

#include <memory>

#include "reports/CurveReport.h"

class TChamberPrefab;
class TPond;

class TChamberReportForm : public TCurveReportForm {
  Q_OBJECT

public:
  static constexpr int FormHelpContext = 5235;

  TChamberReportForm(TProject* project, const std::string& curveName, const std::string& fileName,
                     QWidget* parent = nullptr);
  ~TChamberReportForm() override;

  void ScanFiles() override;
  void ModeChanged() override;
  // The selected node's comment first, then every curve again.
  void RecalcAll() override;
  void TreeItemSelected(QTreeWidgetItem* node) override;
  void RedrawCurves() override;
  void UpdateSeries(TChartSeries& series) override;
  void ScaleAxes() override;
  // The definition through the project folder, the Chambers folder and the rename table.
  std::string LoadFileText(const std::string& name, TStringList& lines) override;
  void DownloadButtonClick() override;

  void PageControlChange();
  // The outline keeps its true aspect at every size of the chart and after every click on it.
  void CurveChartResize();
  void CurveChartClick();

  // The pond that holds the viewer's chamber elements: never one of the project's nodes, so that
  // viewing a model changes nothing in the project.
  TPond* TempPond() const { return FPond.get(); }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // A new element for the item (model ~ size), its definition loaded; raises the file's errors.
  std::shared_ptr<TChamberPrefab> MakeElement(const std::string& item);
  void AddCurves(const std::string& item, const std::shared_ptr<TChamberPrefab>& element);
  void RemoveCurves(const std::string& item);
  void ShowElementComment(TChamberPrefab& element);
  void KeepProjectUnmodified();

  std::unique_ptr<TPond> FPond;
  bool FWasModified = false;
};

// The chart's points of one curve of a chamber model, in the units given by the factors: heights
// from the definition's rows up to the height; in width mode the closed outline of every span side
// by side (centred on 0), in area mode the (inside or outside) area.
struct TChamberCurvePoint {
  double X = 0;
  double Y = 0;
};
std::vector<TChamberCurvePoint> ChamberCurvePoints(TChamberPrefab& element, bool inside, bool areaMode,
                                                   double heightFactor, double widthFactor, double areaFactor);

// Shows the viewer modally: in the project (none: a private one in the file's folder), with the
// model and size selected and ticked.
void ShowChamberViewer(TProject* project, const std::string& model, const std::string& fileName, QWidget* parent);
