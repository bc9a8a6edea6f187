// The common window of the library viewers: the data files of one kind, from the library folder
// and the project folder, in a check-box tree; every ticked curve plotted on one chart and
// tabulated at a chosen increment; print, export, copy, raw editing and deletion of a file. What
// a file holds and how its curves are computed is left to each viewer's overrides.
#pragma once

#include <QDialog>

#include <array>

#include <map>
#include <memory>
#include <string>

#include "platform/Canvas.h"
#include "project/Sutils.h"
#include "project/TextLines.h"
#include "forms/FrameProject.h"

class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTabWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class TChart;
class TChartSeries;
class TColData;
class TInput6Frame;
class TProject;
class TTableData;
class TTablePaintBox;
class TTreeCheckFrame;
class TUnit;

// What a viewer keeps with each chart series (its loaded file, element or curve); the window owns
// it for as long as the series lives.
class TCurveTag {
public:
  virtual ~TCurveTag() = default;
};

class TCurveReportForm : public QDialog, public TFrameProjectHolder {
  Q_OBJECT

public:
  // With a project the viewer works in it and keeps the file name; without, it makes a private
  // project in the file's folder (else the last project folder) and keeps the bare file name.
  // Each viewer finishes with its own settings and ScanFiles.
  TCurveReportForm(TProject* project, const std::string& curveName, const std::string& fileName,
                   QWidget* parent = nullptr);
  ~TCurveReportForm() override;  // FormDestroy

  // ---- Operations each viewer fills in ----
  virtual void RedrawCurves() {}
  virtual void TreeItemSelected(QTreeWidgetItem* /*node*/) {}
  virtual void ScanFiles() {}
  // Table title from the chart title's first line, then RecalcAll.
  virtual void ModeChanged();
  virtual void UpdateSeries(TChartSeries& /*series*/) {}
  // UpdateSeries for every series in chart order, then ScaleAxes.
  virtual void RecalcAll();
  virtual void ScaleAxes();
  // The file's lines and the path it was read from; the base reads nothing and gives no path.
  virtual std::string LoadFileText(const std::string& name, TStringList& lines);
  virtual void DownloadButtonClick() {}

  // ---- For the viewers ----
  // Lists the data files matching the mask (DataFile* flags of ListDataFiles).
  void AddFile(const std::string& mask, int flags);
  // The file and curve parts of a tree item (the curve after the separator, at most 99 characters).
  void SplitEntry(const std::string& item, std::string& file, std::string& curve) const;
  std::string FilePart(const std::string& item) const;
  int FindSeries(const std::string& title) const;  // index in the chart, or -1
  int FindTableColumn(const std::string& name) const;
  TColor TakeSeriesColour();
  void ReleaseSeriesColour(TColor colour);
  // Code below 9101: the text as it is; from 9101 "Error " + (code - 9000) + ": " + text. Negative
  // codes in the window's text colour; 0 and above bold red; positive codes click through to help.
  void ShowComment(const std::string& text, int code);
  void RefreshFileList();
  // The item name of a tree node (its file, or file + separator + curve).
  std::string ItemName(QTreeWidgetItem* node) const;
  // The tree node of a file (not of a curve inside it), or none.
  QTreeWidgetItem* FindFileNode(const std::string& name) const;
  // A series with its tag (owned from now on) and a table column titled as the series.
  TChartSeries& AddCurve(const std::string& title, TColor colour, std::unique_ptr<TCurveTag> tag);
  TCurveTag* Tag(const TChartSeries& series) const;
  // Removes the series at the index with its tag.
  void RemoveSeries(int index);
  TColData& AddTableColumn(const std::string& title);
  void RemoveTableColumn(const TColData* column);
  bool AreaMode() const;  // the second mode button is chosen

  // ---- Handlers ----
  void FormShow();
  void ModeSelectClick();
  void TimeIncFieldChange();
  void TreeFrameTreeChange(QTreeWidgetItem* node);
  void PrintClick();
  void ExportClick();
  void CopyClipboardClick();
  void HelpClick();
  void FileMenuPopup();
  void ExpandAllClick();
  void CollapseAllClick();
  void MenuUseTreeClick();
  void DeleteClick();
  void EditClick();
  void MenuWebHelpClick();
  void FileCommentClick();

  // ---- Components ----
  QTabWidget* PageControl;
  QWidget* ChartTab;
  QWidget* TableTab;
  TChart* CurveChart;
  QScrollArea* TableScrollBox;
  TTablePaintBox* TablePaintBox;
  QRadioButton* ShowDepth;
  QRadioButton* ShowInten;
  TInput6Frame* TimeInc;
  TTreeCheckFrame* TreeFrame;
  QMenu* FileMenu;
  // The pop-up menu of the chart and of the table: print, export or copy the page shown.
  QMenu* GraphMenu;
  QAction* GraphMenuPrint;
  QAction* GraphMenuExport;
  QAction* GraphMenuCopy;
  QAction* MenuUseTree;
  QAction* MenuExpandAll;
  QAction* MenuCollapseAll;
  QAction* MenuWebHelp;
  QAction* MenuEditFile;
  QAction* MenuDeleteFile;
  QWidget* CommentPanel;
  QLabel* FileComment;
  QPushButton* PrintButton;
  QPushButton* ExportButton;
  QPushButton* EditButton;
  QPushButton* HelpButton;
  QPushButton* OKButton;
  QPushButton* DownloadButton;
  // The column of the mode buttons, the increment, the tree and the download button: viewers
  // insert their own controls after the increment (index 2).
  QVBoxLayout* SideLayout = nullptr;

  // TFrameProjectHolder
  TProject* FrameProject() const override { return Project; }

  TProject* Project;  // the caller's or the private one
  bool OwnsProject = false;
  std::string InitialFile;
  std::string InitialCurve;
  TObjectStringList FileList;  // sorted names, each with its file date
  std::unique_ptr<TTableData> CurveTable;
  const TUnit* IncUnit = nullptr;
  double DefaultIncrement = 0;  // internal units
  std::string InstructionsFile;
  std::string Separator;
  bool Edited = false;
  int HelpContext = 0;
  std::string FormName = "TCurveReportForm";  // whose window placement is kept
  // Confirmations the user may switch off.
  static constexpr int DeleteSuppressBit = 38;
  static constexpr int EditSuppressBit = 39;

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;  // FormClose
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool focusNextPrevChild(bool next) override;  // Tab in the order the fields stand on screen
  // The increment in internal units: the field's value, at least one resolution of its unit.
  double Increment();
  // Binds the increment input to a report unit and sets the default increment from it.
  void SetIncrementUnit(const std::string& key);
  void FreeAllSeries();
  void FillTree(const std::string& selected);

private:
  void AddToFileList(const std::string& name, int64_t date);
  std::array<int, 7> FColourUse{};
  std::map<const TChartSeries*, std::unique_ptr<TCurveTag>> FTags;
  std::unique_ptr<TProject> FOwnProject;
  bool FShown = false;
};

// The seven series colours in the order they are handed out.
extern const std::array<TColor, 7> CurveColours;
