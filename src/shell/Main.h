// The main window: the open projects as tabs, the routing diagram and the node palette, and the
// place where every command enters (its own command line and those of later copies).
#pragma once

#include <QMainWindow>

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editors/NodeEdit.h"
#include "project/DPoint.h"
#include "project/Mesg.h"
#include "project/ShellServices.h"
#include "project/TextLines.h"
#include "shell/AppException.h"

class QAction;
class QLabel;
class QMenu;
class QScrollBar;
class QTabBar;
class QTimer;
class TCanvas;
class TDiagramBox;
class TProject;
struct TImportKind;

class TMainForm : public QMainWindow, public TMainWindowService, public TMesgHost {
  Q_OBJECT

public:
  static constexpr int HelpContext = 800;
  static constexpr int BackupInterval = 20000;  // ms between backup ticks
  static constexpr int ScrollRange = 9999;      // the scroll bars run from 0 to this

  // Creates the window as FormCreate does (the program settings are loaded before, at program
  // start): exception policy, splash, printer check, placement, palette, Auto Calc on. It installs
  // itself as the model's main window, message host and node editors until it is destroyed.
  // unattended: nobody is at the screen (see Unattended).
  explicit TMainForm(bool unattended = false);
  // Saves the placement and the settings (unless halted) and frees the projects left open.
  ~TMainForm() override;

  // ---- Life cycle (Main.cpp) ----
  // Shows the window as FormShow does: titles, the backup timer, the tutorial offer (not with
  // the quiet start) and the command-line tail, which is run once the event loop runs.
  void ShowMainWindow(const std::string& commandTail);
  void SetAutoCalc(bool value);
  void AutoBackupTick();
  // The exception policy: shows the exception (after the paint that raised it), then ends the
  // program unless its class is exactly ENonFatal or EPrinter; modified projects write their
  // backups first.
  void AppException(const std::exception& error);
  // Titles and the state of the empty diagram (the menus' enabling is added with the menus).
  void RefreshUI();
  // Ends the program with the code (QCoreApplication::exit; tests record it instead).
  std::function<void(int)> Terminate;
  // Ends the process at once for "/H" (std::_Exit; tests record it instead).
  std::function<void(int)> HaltProcess;
  // Without a person at the screen: nothing is ever asked that cannot be answered unattended,
  // "/E" ends the program even when a project refuses to close, and the exit code is not 0 when
  // an error was shown or work was left unsaved.
  const bool Unattended;
  // The exit code the program ends with now.
  int ExitCode() const;

  // ---- Projects and tabs (MainProjects.cpp) ----
  TProject* OpenProject(const std::string& fileName, bool quiet);
  bool IsProjectOpen(const TProject* project) const;
  bool ActivateProject(TProject* project) override;
  bool CloseProject(TProject* project, bool quiet);
  bool CloseAllProjects(bool quiet);
  bool SaveAllProjects(bool quiet);
  void ProjectRenamed(TProject* project, const std::string& name);
  bool ProjectChanged();
  void SelectTab(int index);
  void CurrentTabChanged();
  // Save As under the file name (the dialog's answer); a failed save keeps the old name, folder
  // and lock. Rename/Move to the file name; a failed move takes the old file's lock again.
  void SaveProjectAs(TProject* project, const std::string& fileName);
  void RenameProject(TProject* project, const std::string& fileName);

  // ---- The diagram view (MainView.cpp) ----
  void panDiagramResize();
  void FitView(const TDRect& rect);
  void DiagZoomInExecute();
  void DiagZoomOutExecute();
  void DiagZoomCloseupExecute();
  void DiagZoomFullExecute();
  void ZoomToSelection();
  void DiagPanUpExecute();
  void DiagPanDownExecute();
  void DiagPanLeftExecute();
  void DiagPanRightExecute();
  // Pan to X,Y: the coordinate dialog, starting at the centre; OK centres the view there.
  void DiagPanToXYExecute();
  void PanToNode(TNode* node, bool select) override;
  void sbHorizScroll(int action);
  void sbVertScroll(int action);
  void pbDiagramPaint(TCanvas& canvas);
  void pbPalettePaint(TCanvas& canvas);
  void pbPaletteResize();

  // ---- Commands (MainCommands.cpp) ----
  // Queues a command as a posted message would be: it runs once the window exists and no modal
  // dialog or long job is pumping events. A command holding "/H" that would have to wait halts
  // the program at once instead.
  void PostCommand(const std::string& command);
  // Runs the queued commands now, unless they must wait.
  void RunPendingCommands();
  bool CommandsMustWait() const;
  // Handles one command: parameters in order, by switch.
  void WMUserCommand(const std::string& command);
  bool OpenByExtension(const std::string& fileName, bool quiet);
  TProject* EnsureProject(const std::string& what, int helpContext);
  void AddProjectFile(TProject* project, const std::string& fileName, bool quiet);
  void MergeProjectFile(TProject* project, const std::string& fileName, bool quiet);
  void ImportWatershed(TProject* project, bool quiet);
  void ImportSubcatchments(TProject* project, bool quiet);
  void ImportSubAreas(TProject* project, const std::string& fileName, bool quiet);
  void ImportFlowSegments(TProject* project, const std::string& fileName, bool quiet);
  void ExportSubcatchments(TProject* project, bool quiet);
  void ExportSubAreas(TProject* project, const std::string& fileName, bool quiet);
  void ExportFlowSegments(TProject* project, const std::string& fileName, bool quiet);
  // "/H" and the fatal exception policy: every modified project that has a name writes its
  // backup, each said on standard error; false when one had to be written or failed.
  bool WriteEmergencyBackups();

  // ---- TMainWindowService ----
  void ForgetNode(TNode* node) override;
  bool AutoCalc() const override { return FAutoCalc; }
  void WaitWhileSplashShown() override;
  void ShowCalcSettings(TProject* project) override;

  // ---- TMesgHost ----
  TProject* CurrentProject() override { return FCurrentProject; }

  // ---- State ----
  std::vector<TProject*> OpenProjects;  // in tab order; each freed when it closes
  TProject* FCurrentProject = nullptr;
  std::unique_ptr<TProject> PaletteProject;
  TDRect PaletteWindow{0, 0, 10, 10};  // world rectangle the palette shows across its width
  TStringList NodeClipboard;
  bool FAutoCalc = false;
  bool Created = false;
  bool Halted = false;
  std::string DiagramCaption;  // the diagram panel's caption, shown while no project is open
  bool UnsavedWork = false;  // a project was left with unsaved changes (kept in its backup)
  TQtEditorServices NodeEditors;
  QWidget* MessageWindow = nullptr;  // the program's message window, not owned

  // ---- Controls ----
  QWidget* panPalette;
  TDiagramBox* pbPalette;
  QWidget* panDiagram;
  TDiagramBox* pbDiagram;
  QScrollBar* sbHoriz;
  QScrollBar* sbVert;
  QTabBar* tcProject;
  QLabel* StatusPanels[4];
  QTimer* BackupTimer = nullptr;
  QTimer* CommandTimer;
  QAction* SetAuto;  // "&Auto Calc", checked while it is on
  QMenu* ProjectMenu;
  QAction* ProjectOpen;
  QAction* ProjectAdd;
  QAction* ProjectMerge;
  QMenu* ProjectImportMenu;
  QMenu* ProjectExportMenu;
  QAction* ProjectSave;
  QAction* ProjectSaveAll;
  QAction* ProjectSaveAs;
  QAction* ProjectClose;
  QAction* ProjectCloseAll;
  QAction* ProjectRename;
  QAction* ProjectDelete;
  QAction* ProjectNotes;
  QAction* ProjectProperties;
  QAction* ProjectExit;

  // ---- Project menu handlers (MainProjects.cpp) ----
  void tcProjectChange();
  void panDiagramClick();
  void ProjectOpenClick();
  void ProjectAddClick();
  void ProjectMergeClick();
  void ProjectImportPX5Click();
  void ActionImportWatershedExecute();
  void ProjectImportSubcatsClick();
  void ProjectImportSubareasClick();
  void ProjectImportFlowsegsClick();
  void ProjectExportSubcatsClick();
  void ProjectExportSubareasClick();
  void ProjectExportFlowSegsClick();
  void ProjectImportTR20Click();
  void ProjectExportRCNClick();
  void ProjectSaveClick();
  void ProjectSaveAllClick();
  void ProjectSaveAsClick();
  void ProjectCloseClick();
  void ProjectCloseAllClick();
  void ProjectRenameClick();
  void ProjectDeleteClick();
  void ProjectNotesClick();
  void ProjectPropertiesClick();
  void ProjectExitClick();

protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

private:
  void CreateControls();
  void CreateProjectMenu();
  void BuildPalette();
  void ProbeDefaultPrinter();
  void OfferTutorial();
  bool FormCloseQuery();
  // The scroll bars over the union of the visible window and the nodes' extents.
  void LayOutScrollBars(const TDRect& visible, const TDRect& extents);
  // The centre moves by (dx, dy) world units and the view is laid out again.
  void MoveCentre(double dx, double dy);
  void ScrollBy(QScrollBar* bar, int action, bool horizontal);
  void ZoomTo(double scale);
  // The project file a dialog names: asks before creating one that does not exist.
  bool ConfirmNewProjectFile(const std::string& fileName);
  // Imports share one frame: the project (asked for when there is none), the operation, and on
  // success the project's tab, the fitted view and a recalculation; a failure is shown with the
  // routine's text.
  void RunImport(TProject* project, const TImportKind& kind, const std::string& file);
  // Adding and merging: another file's nodes into the project, then its tab, the fitted view
  // and a recalculation.
  void CombineProjectFile(TProject* project, const std::string& fileName, bool quiet,
                          const char* noProject, void (TProject::*combine)(const std::string&, bool));
  void Halt();

  std::deque<std::string> PendingCommands;
  TAppExceptionHandler FPreviousHandler;
  TMainWindowService* FPreviousMainWindow = nullptr;
  TEditorServices* FPreviousEditors = nullptr;
  bool FRunningCommand = false;
};

// The one main window while it exists, else none.
TMainForm* MainForm();
