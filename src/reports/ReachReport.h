// The reach's report window: the rating curves (depth against discharge, velocity and wave
// celerity, and against storage), the hydraulic properties at every depth step as tables, and a
// summary page of the routing, the peak, flood and bank-full depths, the geometry and a sketch
// of the section at the peak depth.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "reports/NodeReport.h"

class TOutSum;
class TReach;

class TReachReportForm : public TNodeReportForm {
  Q_OBJECT

public:
  // At most this many depth steps in a rating: the step grows tenfold until they fit.
  static constexpr int MaxRatingRows = 20010;

  TReachReportForm(TProject* project, TNode* node);
  ~TReachReportForm() override;

  void FormCreate();
  void UpdateReport() override;
  void DrawSummary(const TReportDestination& destination) override;
  void DischAfterDrawValues(TChartSeries& series);
  void StorageVolumeAfterDrawValues(TChartSeries& series);

  TReach& Reach() const;
  // The rating hydrographs over depth ("Discharge", "Storage", "Perimeter", "End-Area",
  // "Velocity", "Composite-n", "m-Value", "Celerity"); none for another name.
  THydro* Rating(const std::string& name) const;

private:
  void FillDischargeChart();
  void FillStorageChart();
  void FillRatings();
  void FillRatingTables();
  void DrawDepthMarks(TChartSeries& series, bool storage);

  // Summary page (ReachSummary.cpp)
  void WriteRouting(TOutSum& out);
  void WriteDepths(TOutSum& out);
  void WriteGeometry(TOutSum& out);
  void WriteSketch(TOutSum& out);
  void WriteStageTable(TOutSum& out, bool perimeter, bool width);
  void WriteSegmentTable(TOutSum& out);
  std::string DepthText(double depth) const;
  std::string ManningText() const;
  std::string LengthLine(bool intervals) const;
  std::string InvertLine() const;
  std::string InterpolationLine() const;
  std::string ReferenceLine() const;
  std::string DxText() const;

  std::vector<std::unique_ptr<THydro>> FRatings;
};
