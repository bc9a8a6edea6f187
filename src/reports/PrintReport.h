// The "Print Report" dialog: which parts of a project print, for which events and nodes, and the
// print job that assembles them (diagram, notes, listings, node reports per event, multi-event
// tables, contents). Its choices can be kept between uses and saved under names.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "project/PXTypes.h"
#include "forms/Dialog1.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class TBaseReportForm;
class TInput1Frame;
class TInput2Frame;
class TNode;
class TPrintStatusForm;
class TProject;

class TPrintReportForm : public TDialog1Form {
  Q_OBJECT

public:
  static constexpr int HelpContextId = 5420;

  TPrintReportForm(QWidget* owner, TProject* project);
  ~TPrintReportForm() override;

  // The numbered controls' state text (39 characters), and applying one: enabled check boxes
  // take their letter, an enabled radio button with "B" is chosen, an enabled choice list takes
  // the item of its digit ("/" none; a digit beyond the list leaves it as it is); a character of
  // the wrong kind stops the walk there. A text longer than the layout is read as far as it fits.
  std::string GetDialogState() const;
  void SetDialogState(const std::string& state);

  // Parts of the job.
  void PrintNodeReports();
  void PrintMultiEventTables();
  // The status window (shown when hidden) with the current event, the text and the page.
  void ShowStatus(const std::string& text);
  // True while the printer prints and the status window's Cancel has not been pressed.
  bool Continuing() const;

  // ---- Components ----
  QRadioButton* CurrentRainfall;
  QRadioButton* SelectedEvents;
  QPushButton* btnAllEvents;
  QPushButton* btnNoEvents;
  QPushButton* btnInvertEvents;
  QListWidget* EventSelect;
  QRadioButton* AllNodes;
  QRadioButton* SelectedNodes;
  TInput2Frame* WhichType;
  QRadioButton* SortByType;
  QRadioButton* SortByNumber;
  QCheckBox* DoDiagram;
  QCheckBox* DoProjNotes;
  QCheckBox* DoProjPrivate;
  QCheckBox* DoEventList;
  QCheckBox* DoAreaListing;
  QCheckBox* DoSoilListing;
  QCheckBox* DoGroundListing;
  QCheckBox* DoLandListing;
  QCheckBox* DoPipeListing;
  QCheckBox* DoNotesListing;
  QCheckBox* DoNodeListing;
  QCheckBox* DoNodeTotals;
  QCheckBox* DoSummary;
  QCheckBox* DoNotes;
  QCheckBox* DoPrivate;
  QCheckBox* DoMessages;
  QCheckBox* DoProfiles;
  QCheckBox* DoWizards;
  QCheckBox* DoHydroChart;
  QCheckBox* DoDischChart;
  QCheckBox* DoStoreChart;
  QCheckBox* DoHydroTable;
  QCheckBox* DoDischTable;
  QCheckBox* DoStoreTable;
  QCheckBox* DoMultiEvent;
  QCheckBox* DoTOC;
  QCheckBox* CombineNodes;
  TInput1Frame* FirstPage;
  QCheckBox* Print3d;
  QCheckBox* Shrink;
  QCheckBox* Color;
  QLineEdit* ExtraHead1;
  TInput2Frame* SettingName;
  QPushButton* btnLoadSet;
  QPushButton* btnSaveSet;
  QPushButton* btnDeleteSet;
  QCheckBox* KeepSettings;
  TPrintStatusForm* StatusForm = nullptr;  // while a job runs

public slots:
  void btnOKClick() override;  // the job
  void NodeSelectClick();
  void NodeItemClick();
  void RainfallClick();
  void btnAllEventsClick();
  void btnNoEventsClick();
  void btnInvertEventsClick();
  void DoListingClick();
  void btnLoadSetClick();
  void btnSaveSetClick();
  void btnDeleteSetClick();

protected:
  void FormShow() override;
  // Keeps or forgets the choices ("Keep Settings").
  void FormClose();
  void done(int result) override;

private:
  void CreateControls();
  QWidget* CreateRainfallGroup();
  QWidget* CreateNodeGroups();
  QWidget* CreateProjectItems();
  QWidget* CreateNodeItems();
  QWidget* CreateOptions();
  void SetAllEvents(int how);  // 0 none, 1 all, 2 invert
  void FillSettingNames();
  std::vector<QWidget*> StateControls() const;
  // Whether the node prints: calculable, chosen by the Include settings and of the node type.
  bool Qualifies(const TNode& node) const;
  TNodeType TypeFilter() const;
  std::vector<std::string> CheckedEvents() const;
  // The job's parts after the printer started; false when a calculation failed.
  bool RunJob(int firstPage);
  void PrintProjectItems();
  void PrintProjectNotes();
  void PrintProjectListings();
  void AddProjectHeading();
  void ProcessMessages();
  void CloseStatus();
  void ResetFirstPage();

  TProject* FProject;
  std::vector<TNode*> FSortedNodes;  // the job's node order
  bool FProjectHeading = false;      // "Project Reports" is in the contents
};

// Print > Report: the dialog for the project, modally.
void ShowPrintReportDialog(TProject* project, QWidget* owner);
