// The base of every result window: a node's (or a project's) current results on tabs (summary,
// hydrograph, stage-discharge and stage-storage charts with their tables, profile, results of
// every rainfall event), refreshed by the calculation, printed, exported and copied page by page.
// Descendants fill their own tabs through the virtual operations.
#pragma once

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "project/ShellServices.h"
#include "project/TextLines.h"
#include "project/Utils.h"
#include "reports/OutSum.h"

class QLabel;
class QMenu;
class QAction;
class QScrollArea;
class QTabWidget;
class QToolButton;
class THydro;
class TChart;
class TChartAxis;
class TChartSeries;
class TColData;
class TReportBox;
class TTableData;
class TTablePaintBox;
class TUnit;

class TBaseReportForm : public QWidget, public TReportWindow, public TReportPageHost {
  Q_OBJECT

public:
  static constexpr int HelpContext = 5600;
  // Tab tags: which tabs the table/chart toggle swaps.
  static constexpr int TagNeither = 0;
  static constexpr int TagChart = 1;
  static constexpr int TagTable = 2;
  static constexpr int TagOutside = -1;  // takes part in neither set

  // Builds the window for the project and node (none: a project-level window). FormCreate runs
  // once a descendant has built its own parts (CreateReportForm does both).
  TBaseReportForm(TProject* project, TNode* node);
  ~TBaseReportForm() override;  // FormDestroy

  // ---- Virtual operations ----
  // The summary and profile pages on a destination; the base draws nothing.
  virtual void DrawSummary(const TReportDestination& destination);
  virtual void DrawProfile(const TReportDestination& destination);
  // Title, units, hydrograph chart, tables and event table from the current results.
  void UpdateReport() override;
  // Marks the window out of date: no printing or exporting, blank pages, a status text.
  void ShowUpdating() override;

  // ---- TReportWindow ----
  // Takes the window out of its node's (else its project's) list and frees it once the event
  // loop is back; a running all-events scan of this window ends.
  void CloseAndRelease() override;
  void Show() override;
  void Minimize() override;
  void Restore() override;
  void SetCalcEvents(bool on) override;

  // ---- For descendants and other reports ----
  // Lists a table (owned from now on) and returns it.
  TTableData& AddTable(std::unique_ptr<TTableData> table);
  // Lists an event hydrograph (owned) and returns it.
  THydro& AddEventColumn(std::unique_ptr<THydro> hydro);
  // The report unit of that name, looked up afresh.
  const TUnit& Unit(const std::string& name) const;
  TChart* ActiveChart() const;
  TTableData* ActiveTable() const;
  void PrintSummary(bool ownJob);
  void PrintProfile(bool ownJob);
  void ClearEventResults();
  // Summary and profile pages as metafiles; "clipboard." names go to the clipboard.
  void SummaryToMetafile(const std::string& fileName);
  void ProfileToMetafile(const std::string& fileName);
  // Applies the window's report-item choices to its summary sections, tables and charts.
  virtual void ApplyItemSelections();
  // The summary sections the menu offers for this window's report kind.
  bool SectionApplies(int section) const;
  // A copy of the report-item defaults of the window's kind.
  TReportItems GetKindDefaults() const;
  // True once the window has left its list.
  bool Released() const { return FReleased; }

  // ---- Charts (ReportCharts.cpp) ----
  // Plots at most about MaxGraph points of the hydrograph in the unit, with its peak labelled.
  void PlotHydrograph(TChartSeries* series, const THydro* hydro, const TUnit& unit,
                      const std::string& title);
  void GetPeakMarkText(TChartSeries& series, int index, std::string& text);
  // One note, or with split every ", "-separated piece of the text (double blanks count as one).
  void AddChartNote(const std::string& text, bool split);
  void DrawHydroText(TChart& chart);
  // A series' peak arrow, its label placed clear of those placed before it in this drawing;
  // DrawPeakLabels then draws the labels, after every arrow, so that no arrow crosses a label.
  void HydroAfterDrawValues(TChartSeries& series);
  void DrawPeakLabels(TChart& chart);
  void DrawValueMark(TChartSeries& series, const std::string& text, double x, double y, bool grey);
  // The axis label area fits labels as wide as those of x (0: the axis maximum).
  void FitAxisLabels(TChartAxis& axis, double x);
  // 3D or 2D; the series' two colours are exchanged when the view changes.
  void SetChartView(TChart& chart, bool view3D);
  bool ChartIsEmpty(const TChart& chart) const;
  // Prints the chart into the running print job, 55 % as high as wide.
  void PrintChart(TChart& chart, bool topAligned, bool view3D, bool evenIfEmpty);
  std::vector<TChart*> Charts() const;

  // ---- Handlers ----
  void FormCreate();
  void FormShow();
  void FormClose();
  void PageControlChange();
  void PageControlMouseDown(int tabIndex);
  void StatusMessageClick();
  void ShowTableClick();
  void ShrinkClick();
  void Show2DClick();
  virtual void PrintPageClick();
  virtual void ExportPageClick();
  void EditNodeClick();
  void ShowHelpClick();
  virtual void CopyClipboardClick();
  void CalcEventsClick();
  // The report menu (ReportItems.cpp).
  void ReportPopupPopup();
  void SectionItemClick(int section);
  void SeriesItemClick(TChartSeries& series);
  void ColumnItemClick(TTableData& table, TColData& column);
  void MoveSeries(TChartSeries& series, bool front);
  void MoveMark(TChartSeries& series, int pixels);
  void MarkResetMenuClick();
  void ResetItemsClick();
  void SaveDefaultsClick();
  void LoadDefaultsClick();
  void ResetDefaultsClick();
  void ResetAllDefaultsClick();
  void SaveWinSizeClick();
  void SaveAllWinSizeClick();
  void ForgetWinSizeClick();
  void ForgetAllWinSizeClick();
  void SetFullScaleClick();
  void SetFullScaleAllClick();
  void ResetFullScaleClick();
  void ResetFullScaleAllClick();
  void SummaryTableBoxClick(int x, int y);
  void SummaryTableBoxPaint(TCanvas& canvas);
  void ProfilePaintBoxPaint(TCanvas& canvas);
  // Scrolls the scroll box by whole wheel steps (120 units) of the summed delta; false when the
  // widget under the mouse lies in no scroll box.
  bool FormMouseWheel(QScrollArea* box, int delta);

  // ---- Components ----
  QTabWidget* PageControl;
  QWidget* TabSummary;
  QWidget* TabHydroChart;
  QWidget* TabHydroTable;
  QWidget* TabDischChart;
  QWidget* TabDischTable;
  QWidget* TabStoreChart;
  QWidget* TabStoreTable;
  QWidget* TabProfile;
  QWidget* TabEventTable;
  QScrollArea* SummaryScrollBox;
  TReportBox* SummaryTableBox;
  TChart* HydroChart;
  QScrollArea* HydroScrollBox;
  TTablePaintBox* HydroTableBox;
  TChart* DischChart;
  QScrollArea* DischargeScrollBox;
  TTablePaintBox* DischTableBox;
  TChart* StoreChart;
  QScrollArea* StorageScrollBox;
  TTablePaintBox* StoreTableBox;
  QScrollArea* ProfileScrollBox;
  TReportBox* ProfilePaintBox;
  QScrollArea* EventScrollBox;
  TTablePaintBox* EventTableBox;
  QToolButton* CalcEvents;
  QLabel* StatusMessage = nullptr;  // the event filter sees events before it is made
  QWidget* RightPanel;
  QWidget* ToolBar;
  QToolButton* ShowTable;
  QToolButton* Shrink;
  QToolButton* Show2D;
  QToolButton* PrintPage;
  QToolButton* ExportPage;
  QToolButton* EditNode;
  QToolButton* ShowHelp;
  QMenu* ReportPopup;
  QMenu* ReportItemsMenu;
  QMenu* SelectItemsMenu;
  QAction* ResetItems;
  QAction* SaveDefaults;
  QAction* LoadDefaults;
  QAction* ResetDefaults;
  QAction* ResetAllDefaults;
  QMenu* SequenceMenu;
  QMenu* SequenceBackMenu;
  QMenu* SequenceFrontMenu;
  QMenu* MarkMenu;
  QMenu* MarkUpMenu;
  QMenu* MarkDownMenu;
  QMenu* WindowSizeMenu;
  QAction* SaveWinSize;
  QAction* SaveAllWinSize;
  QAction* ForgetWinSize;
  QAction* ForgetAllWinSize;
  QMenu* FullScaleMenu;
  QAction* SetFullScaleAll;
  QAction* ResetFullScale;
  QAction* ResetFullScaleAll;
  QAction* CopyClipboard;
  bool PopupEnabled = false;  // the menu pops up only while the report is current

  TChartSeries* Elev;
  TChartSeries* In1;
  TChartSeries* Out;
  TChartSeries* Out0;
  TChartSeries* Out1;
  TChartSeries* Out2;
  TChartSeries* Out3;
  TChartSeries* FlowVel;
  TChartSeries* WaveVel;
  TChartSeries* Disch;
  TChartSeries* Disch0;
  TChartSeries* Disch1;
  TChartSeries* Disch2;
  TChartSeries* Disch3;
  TChartSeries* SurfaceArea;
  TChartSeries* HorizArea;
  TChartSeries* WettedArea;
  TChartSeries* StorageVolume;

  // ---- State ----
  TTableData* HydroTable = nullptr;
  TTableData* DischTable = nullptr;
  TTableData* StoreTable = nullptr;
  TTableData* EventTable = nullptr;
  TStringList ChartNotes;
  TReportItems ItemSelections;
  int InitialChartWidth = 0;
  // Factors of the report units, taken at each update.
  double FlowFactor = 1;      // "Flow1"
  double TimeFactor = 1;      // "RealTime"
  double RatDuratFactor = 1;  // "RatDurat"
  double ElevFactor = 1;      // "Elev"
  double FlowVelFactor = 1;   // "FlowVel"
  double NodeVolumeFactor = 1;
  double NodeAreaFactor = 1;
  double VolumeFactor = 1;  // the project's volume unit
  // The event hydrographs, one ordinate per row of the event table.
  THydro* EventRainfall = nullptr;
  THydro* EventInflow = nullptr;
  THydro* EventTotal = nullptr;
  THydro* EventOutflows[4] = {};
  THydro* EventVolume = nullptr;
  THydro* EventDepth = nullptr;
  THydro* EventElevation = nullptr;
  THydro* EventStorage = nullptr;

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  // Tabs for descendants: appended with their tag and help context; a scroll box fills the rest
  // of a page below what its layout holds already.
  QWidget* AddTab(QWidget* page, const QString& caption, int tag, int help);
  QScrollArea* AddScrollBox(QWidget* page, QWidget* content, bool white);
  // A table tab with its scroll box and table box.
  TTablePaintBox* AddTableTab(QWidget*& tab, const QString& caption, int help,
                              QScrollArea*& scrollBox);
  TChart* AddChart(QWidget* page, const std::string& name, const std::string& title,
                   const std::string& bottomTitle, const std::string& leftTitle);

private:
  void CreateControls();
  void CreateTables();
  void CreateToolBar(QWidget* parent);
  void CreateReportMenu();
  static void ReplaceMenuKind(QMenu* menu, const QString& kind);
  void StoreWindowSize(bool allKinds, bool forget);
  void ResolveUnits();
  void UpdateHydrographChart();
  void UpdateHydrographTable();
  void UpdateEventTable();
  void StoreEventRow();
  void CreateEventHydrographs();
  void ClearTables();
  void PrintVisiblePage();
  void ExportPictureFile(bool profile);
  void PageToMetafile(const std::string& fileName, bool profile);

  std::vector<std::unique_ptr<TTableData>> FTables;
  std::vector<std::unique_ptr<THydro>> FEventHydros;
  bool FShown = false;
  bool FReleased = false;
  bool FScanning = false;  // this window runs the all-events scan
  int FWheelRest = 0;      // wheel delta not yet turned into steps
};

// The report window of a node; with no node, the project's overview report. Made by the
// program's report-window factory.
TReportWindow* CreateReportWindow(TProject* project, TNode* node);

// Builds a window of a descendant class, then runs FormCreate.
template <class TForm>
TForm* CreateReportForm(TProject* project, TNode* node) {
  auto* form = new TForm(project, node);
  form->FormCreate();
  return form;
}
