// The report window of a node: the base window with the node's profile and, for Rational
// projects, the critical storm-duration analysis (the node recalculated for a range of storm
// durations, coarse over the whole range, then fine around the worst result).
#pragma once

#include <memory>
#include <vector>

#include "project/Node.h"
#include "project/PXTypes.h"
#include "reports/BaseReport.h"

class QCheckBox;

class TNodeReportForm : public TBaseReportForm {
  Q_OBJECT

public:
  TNodeReportForm(TProject* project, TNode* node);
  ~TNodeReportForm() override;

  void UpdateReport() override;
  void ShowUpdating() override;
  void DrawProfile(const TReportDestination& destination) override;
  void PrintPageClick() override;
  // A scan this window runs ends: the project gets its previous storm duration back.
  void CloseAndRelease() override;

  void FormCreate();
  void CalcDuratClick();
  void CalcDurat2Click();
  void ApplyDuratClick();

  // The fine step of the scan for a duration display resolution: 60 s rounded to a multiple of
  // it, never 0 (a resolution coarser than 120 s gives the resolution itself).
  static double FineDurationStep(double resolution);
  // The index of the first point holding a series' largest value; 0 without points.
  static int PeakPointIndex(const TChartSeries& series);

  bool ScanRunning() const;
  double CriticalDuration() const { return FCriticalDuration; }

  QWidget* TabDuratChart;
  QWidget* TabDuratTable;
  TChart* DuratChart;
  QToolButton* CalcDurat;
  QCheckBox* ApplyDurat;
  QScrollArea* DuratScrollBox;
  TTablePaintBox* DuratTableBox;
  QToolButton* CalcDurat2;
  TChartSeries* DuratElev;
  TChartSeries* DuratIn;
  TChartSeries* DuratOut;
  TChartSeries* DuratOut0;
  TChartSeries* DuratOut1;
  TChartSeries* DuratOut2;
  TChartSeries* DuratOut3;
  TTableData* DuratTable = nullptr;

private:
  void ResetDurationChart();
  void SetDurationAxisCaptions();
  bool SetDuration(double duration);
  void CollectDuration(double duration, double coarseStep, int coarseCount);
  double FinishSeries(TChartSeries& series, bool label);
  void RebuildDurationTable();
  void SetRunning(bool running);
  TChartSeries* DecidingSeries() const;
  // The project's duration back as it was, modified flag included; recalculated when asked (a
  // closing window leaves that to whoever calculates next).
  void RestorePreviousDuration(bool recalculate);
  // The node has a length and a height to draw its profile at: the Profile page is shown.
  bool HasProfile() const { return FExtents[0] > 0 && FExtents[2] > 0; }

  std::vector<std::unique_ptr<THydro>> FDuratHydros;  // one per series, in series order
  double FCriticalDuration = 0;
  double FPreviousDuration = 0;
  bool FWasModified = false;
  bool FScanOwnsProject = false;  // the project's duration is the scan's until restored
  TProfileExtents FExtents{};
};
