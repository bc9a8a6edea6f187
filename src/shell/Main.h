// The main window: the open projects as tabs, the routing diagram and the node palette, and the
// place where every command enters (its own command line and those of later copies).
#pragma once

#include <QMainWindow>
#include <QPoint>
#include <QRect>

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editors/ProgramEditors.h"
#include "exchange/AutoExport.h"
#include "project/DPoint.h"
#include "project/Mesg.h"
#include "project/ShellServices.h"
#include "project/TextLines.h"
#include "forms/AppException.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QKeyEvent;
class QMouseEvent;
class QScrollBar;
class QTabBar;
class QTimer;
class QToolBar;
class QToolButton;
class TCanvas;
class TDiagramBox;
class TProject;
class TUndoItem;
struct TImportKind;
struct TActionSpec;

// What a hint describes: a node, or a node and one of its outflows 1 to 3 (0: the node itself).
// No node: nothing.
struct THintKey {
  const TNode* Node = nullptr;
  int Outflow = 0;
  friend bool operator==(const THintKey&, const THintKey&) = default;
};

class TMainForm : public QMainWindow, public TMainWindowService, public TMesgHost {
  Q_OBJECT

public:
  static constexpr int HelpContext = 800;
  static constexpr int BackupInterval = 20000;  // ms between backup ticks
  static constexpr int ScrollRange = 9999;      // the scroll bars run from 0 to this
  // "Pluvexis" and the version.
  static std::string ProgramTitle();

  // Creates the window as FormCreate does (the program settings are loaded before, at program
  // start): exception policy, splash, printer check, placement, palette, Auto Calc on. It installs
  // itself as the model's main window, message host and node editors until it is destroyed.
  // unattended: nobody is at the screen (see Unattended).
  explicit TMainForm(bool unattended = false);
  // Saves the session (unless halted or saved already) and frees the projects left open.
  ~TMainForm() override;

  // ---- Life cycle (Main.cpp) ----
  // Shows the window as FormShow does: titles, the backup timer, the tutorial offer (not with
  // the quiet start) and the command-line tail, which is run once the event loop runs.
  void ShowMainWindow(const std::string& commandTail);
  void SetAutoCalc(bool value) override;
  void AutoBackupTick();
  // The exception policy: shows the exception (after the paint that raised it), then ends the
  // program unless its class is exactly ENonFatal or EPrinter; modified projects write their
  // backups first.
  void AppException(const std::exception& error);
  // Titles, the state of the empty diagram, the enabling of the project-level commands and the
  // rainfall-event selector (MainEnabling.cpp).
  void RefreshUI();
  // Ends the program with the code (QCoreApplication::exit; tests record it instead).
  std::function<void(int)> Terminate;
  // Ends the process at once for "/H" (std::_Exit; tests record it instead).
  std::function<void(int)> HaltProcess;
  // Without a person at the screen: nothing is ever asked that cannot be answered unattended,
  // "/E" ends the program even when a project refuses to close, and the exit code is not 0 when
  // an error was shown or work was left unsaved.
  const bool Unattended;
  // Unattended and not kept running for the commands of later copies: nobody is left to close
  // the window, so the program ends as "/E" ends it once the commands it has are done (its own
  // command line, or none). Set before ShowMainWindow.
  bool EndWhenCommandsDone = false;
  // The exit code the program ends with now.
  int ExitCode() const;
  // Saves the window's placement and the program settings as the program ends, once, and not
  // after a halt. A failure is shown (on standard error when unattended) and gives false, so the
  // program can end with a failure.
  bool SaveSession();
  // A signal asked the program to end (logout, shutdown, kill, Ctrl-C): nobody can answer a
  // question now, so every modified project writes its backup, as for "/H", a modal dialog open
  // is answered as Escape answers it, and the program ends through its event loop, which saves
  // the session and removes the command socket. The backups are written once, however often it
  // is called.
  void EndBySignal();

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
  // Save As under the file name (the dialog's answer), true when saved; a failed save keeps the
  // old name, folder and lock. Rename/Move to the file name; a failed move takes the old file's lock again.
  bool SaveProjectAs(TProject* project, const std::string& fileName);
  void RenameProject(TProject* project, const std::string& fileName);
  // Project > Delete of the project file the name leads to (GivenFile): refused, naming it, when
  // no project file stands there; else the question names every file that would go (No the
  // default), and Yes deletes them (DeleteProjectFiles).
  void DeleteProject(const std::string& fileName);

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
  // backup, each said on standard error; the program then ends as one with unsaved work (ExitCode).
  void WriteEmergencyBackups();

  // ---- Menus, actions and their enabling (MainActions.cpp, MainMenus.cpp, MainEnabling.cpp) ----
  // What may be done now, in one pass: the project-level commands of RefreshUI, then the node
  // and view commands, which follow the selection.
  void UpdateEnabling();
  // The same once the events now waiting have been handled; many calls make one update.
  void ScheduleEnabling();
  // The enabling of the Node actions from the selection of the current project.
  void ActionNodeUpdate();
  // The enabling of the View actions, and the node counts in the status bar.
  void ActionViewUpdate();
  void RefreshEventSelector(TProject* project, bool reload) override;
  void EventSelectBoxChange();
  // Fills the diagram's pop-up menu with its enabled items.
  void PopupMenuPopup();

  // ---- Pointer on the diagram, the palette and the tabs (DiagramMouse.cpp, DiagramDrag.cpp,
  // PaletteMouse.cpp). Pixels are the paint box's own. ----
  void pbDiagramMouseDown(const QMouseEvent& event);
  void pbDiagramMouseMove(const QMouseEvent& event);
  void pbDiagramMouseUp(const QMouseEvent& event);
  void pbDiagramDblClick();
  void pbPaletteMouseDown(const QMouseEvent& event);
  void pbPaletteMouseMove(const QMouseEvent& event);
  // One step of a running drag over each target; each answers whether a drop there is accepted.
  bool pbDiagramDragOver(const QPoint& pixel);
  bool pbPaletteDragOver(const QPoint& pixel);
  bool tcProjectDragOver(const QPoint& pixel);
  // The end of a drag from the diagram or the palette: the view laid out and recalculated.
  void pbDiagramEndDrag();
  // A copy of DragNode in the current project, with the next free number of its type.
  TNode* CloneDraggedNode();
  // Whether a drag is running.
  bool Dragging() const { return FDragSource != TDragSource::None; }

  // ---- TMainWindowService ----
  void ForgetNode(TNode* node) override;
  // The node picker, modally (MainNodes.cpp).
  bool PickNode(TProject* project, TPickNode& pick, int mode, const std::string& caption) override;
  // Runs show once the events now waiting (the paint under way) have been handled.
  void ShowAfterPaint(std::function<void()> show) override;
  bool AutoCalc() const override { return FAutoCalc; }
  void WaitWhileSplashShown() override;
  void BringApplicationToFront() override;
  void ShowCalcSettings(TProject* project) override;
  // The watershed setup dialog for the project, modally; OK refreshes the commands.
  void ShowWatershedSettings(TProject* project);
  // The merge settings dialog, modally (MainSettings.cpp): mrOk, or mrCancel.
  int ShowMergeSettings() override;
  // Save As for the project: asks for the name, then saves under it (MainProjects.cpp).
  bool SaveProjectAs(TProject* project) override;

  // ---- TMesgHost ----
  TProject* CurrentProject() override { return FCurrentProject; }
  // Through the project's drawing link (MainView.cpp): highlighted forced, or found.
  void TrackDrawingEntity(TProject* project, const std::string& id) override;
  void FindDrawingEntity(TProject* project, const std::string& id) override;

  // ---- State ----
  std::vector<TProject*> OpenProjects;  // in tab order; each freed when it closes
  TProject* FCurrentProject = nullptr;
  std::unique_ptr<TProject> PaletteProject;
  TDRect PaletteWindow{0, 0, 10, 10};  // world rectangle the palette shows across its width
  TStringList NodeClipboard;
  bool FAutoCalc = false;
  bool Created = false;
  bool Halted = false;
  bool SessionSaved = false;
  std::string DiagramCaption;  // the diagram panel's caption, shown while no project is open
  bool UnsavedWork = false;  // a project was left with unsaved changes (kept in its backup)
  TProgramEditors Editors;  // every editor hook of the model, for the window's life
  TProjectAutoExport AutoExports;  // what closing projects write, for the window's life
  QWidget* MessageWindow = nullptr;  // the program's message window, not owned

  // ---- Controls ----
  QWidget* panPalette;
  TDiagramBox* pbPalette;
  QWidget* panDiagram;
  TDiagramBox* pbDiagram;
  QScrollBar* sbHoriz;
  QScrollBar* sbVert;
  QTabBar* tcProject;
  // Status bar: panel 0 is its message area (the long part of hints); then the pointer's X and Y
  // and the node counts.
  QLabel* StatusX;
  QLabel* StatusY;
  QLabel* StatusCounts;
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

  // ---- Actions, by category (created from one table, MainActions.cpp) ----
  QAction* ActionNodeNew;
  QAction* ActionNodeEdit;
  QAction* ActionNodeConvert;
  QAction* ActionNodeRaise;
  QAction* ActionNodeMoveToXY;
  QAction* ActionNodeRenumber;
  QAction* ActionNodeReroute;
  QAction* ActionNodeLock;
  QAction* ActionNodeDelete;
  QAction* ActionNodeCut;
  QAction* ActionNodeCopy;
  QAction* ActionNodePaste;
  QAction* ActionNodeAdd;
  QAction* ActionNodeUndoHistory;
  QAction* ActionNodeUndoNow;
  QAction* ActionNodeRedoNow;
  QAction* ActionNodeFind;
  QAction* ActionNodeSelect;
  QAction* ActionNodeSelectAll;
  QAction* ActionNodeInvert;
  QAction* ActionDiagPanToNode;
  QAction* ActionDiagPanToXY;
  QAction* ActionDiagPanUp;
  QAction* ActionDiagPanDown;
  QAction* ActionDiagPanRight;
  QAction* ActionDiagPanLeft;
  QAction* ActionDiagZoomIn;
  QAction* ActionDiagZoomOut;
  QAction* ActionDiagZoomCloseup;
  QAction* ActionDiagZoomFull;
  QAction* ActionDiagZoomSelected;
  QAction* ActionDiagRefresh;
  QAction* ActionViewReport;
  QAction* ActionViewCompare;
  QAction* ActionViewProject;
  QAction* ActionViewMinimize;
  QAction* ActionViewRestore;
  QAction* ActionViewClose;
  QAction* ActionViewAll;
  QAction* ActionViewMesgs;
  QAction* ActionViewDrawing;
  QAction* ActionViewResultLayers;
  QAction* ActionViewChamber;
  QAction* ActionViewUH;
  QAction* ActionViewStorm;
  QAction* ActionViewIDF;
  QAction* ActionViewRainfall;
  QAction* ActionPrintReport;
  QAction* ActionPrintDiag;
  QAction* ActionExportDiag;
  QAction* ActionCopyDiag;
  QAction* ActionPageSet;
  QAction* ActionPrintSet;
  QAction* ActionSetCalc;
  QAction* ActionSetUnits;
  QAction* ActionSetWatershed;
  QAction* ActionSetLand;
  QAction* ActionSetPrice;
  QAction* ActionSetDiag;
  QAction* ActionSetExport;
  QAction* ActionSetGen;
  QAction* ActionImportWatershed;
  // Every action above, in table order; each carries its category and help context as the
  // properties "category" and "helpContext".
  std::vector<QAction*> Actions;

  // ---- Menus, tool bars and the items that are no actions (MainMenus.cpp) ----
  QMenu* DiagramMenu;
  QMenu* NodeMenu;
  QMenu* ViewMenu;
  QMenu* PrintMenu;
  QMenu* SettingsMenu;
  QMenu* HelpMenu;
  QMenu* PopupMenu;  // the diagram's, filled each time it opens
  QMenu* ImportPopupMenu;
  QMenu* LibraryPopupMenu;
  QToolBar* ToolBar;
  QToolBar* RightBar;
  QToolButton* btnImportControl;
  QToolButton* btnLibrary;
  QComboBox* EventSelectBox;
  QAction* ViewStatus;  // "&Status", checked while the diagram shows calculation status
  QAction* SetReadOnly;  // "&Read-Only", checked while the project is read-only
  QAction* SetMerge;
  QAction* SetNetwork;
  QAction* HelpContents;  // "&Contents", also on the tool bar
  QAction* HelpAbout;
  QAction* PopupReportItem;   // the pop-up menu's "&Node Report"
  QAction* PopupCompareItem;  // and "&Comparison Report"

  // ---- Action handlers (MainActions.cpp) ----
  void NodeNewExecute();
  void NodeEditExecute();
  void NodeConvertExecute();
  void NodeRaiseExecute();
  void NodeMoveToXYExecute();
  void NodeRenumberExecute();
  void NodeRerouteExecute();
  void ActionNodeLockExecute();
  void NodeDeleteExecute();
  void NodeCutExecute();
  void NodeCopyExecute();
  void NodePasteExecute();
  void ActionNodeAddExecute();
  void ActionNodeUndoHistoryExecute();
  void ActionNodeUndoNowExecute();
  void ActionNodeRedoNowExecute();
  void ActionNodeFindExecute();
  void NodeSelectExecute();
  void NodeSelectAllExecute();
  void NodeInvertExecute();
  void DiagPanToNodeExecute();
  void ViewReportExecute();
  void ViewCompareExecute();
  void ViewProjectExecute();
  void ViewMinimizeExecute();
  void ViewRestoreExecute();
  void ViewCloseExecute();
  void ViewAllExecute();
  void ViewMesgsExecute();
  void ActionViewDrawingExecute();
  void ActionViewResultLayersExecute();
  void ViewChamberExecute();
  void ViewUHExecute();
  void ViewStormExecute();
  void ViewIDFExecute();
  void ActionViewRainfallExecute();
  void PrintReportExecute();
  void PrintDiagExecute();
  void ActionExportDiagExecute();
  void ActionCopyDiagExecute();
  void ActionPageSetExecute();
  void ActionPrintSetExecute();
  void SetCalcExecute();
  void SetUnitsExecute();
  void ActionSetWatershedExecute();
  void SetLandExecute();
  void SetPriceExecute();
  void SetDiagExecute();
  void SetExportExecute();
  void SetGenExecute();
  // Undo Now and Redo Now: the newest step of the selected nodes (of any node when none is
  // selected); a step that cannot run is shown as a warning.
  void UndoRedo(bool redo);

  // ---- Handlers of the menu items that are no actions (MainMenus.cpp) ----
  void ViewStatusClick();
  void SetAutoClick();
  void SetReadOnlyClick();
  void SetMergeClick();
  void SetNetworkClick();

  // ---- Pointer state ----
  TNode* DragNode = nullptr;  // the node pressed last (diagram or palette)
  THintKey HintKey;           // what the hint shows
  TNode* ArrowNode = nullptr;  // whose outflow arrow is being dragged
  int ArrowIndex = 0;          // which outflow, 1 to 3
  bool CopyMode = false;       // the drag copies DragNode instead of moving the selection
  QPoint DownPixel;            // where the last press was, diagram pixels
  TDPoint DownWorld;           // the same in the world
  QRect BandRect;              // the rubber band, diagram pixels (corners as pressed and now)
  bool BandShown = false;      // the band is being drawn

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
  // Input of the whole program passes here first (MainInput.cpp): it schedules the enabling,
  // routes the pointer of the paint boxes, and during a drag takes every move, the release and
  // Escape, whichever widget they reach.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  enum class TDragSource { None, Diagram, Palette };

  void CreateControls();
  void CreateActions();
  void CreateProjectMenu();
  void CreateMenus();
  void CreateToolBars();
  // Runs the action's handler when the action is enabled now (shortcuts never meet a stale state).
  void RunAction(QAction* action, void (TMainForm::*handler)());
  // A menu item that shows its own caption for an action and follows its state.
  QAction* ActionItem(QMenu* menu, QAction* action, const char* caption);
  // The commands that follow the current project and whether it may be written: enabled, checked
  // and hidden by it (the node and view commands follow the selection instead).
  void RefreshProjectEnabling();
  // The Enter keys carry three commands told apart only by Ctrl and Shift (report, edit, project
  // properties). A keyboard layer may also offer a key's shortcut with fewer modifiers, so that
  // Ctrl+Enter would reach the report: the window matches these keys itself, exactly. The
  // command of the key (none for another key or a combination without a command).
  QAction* EnterKeyAction(const QKeyEvent& key) const;
  // ---- Pointer helpers ----
  // What the pointer is over, for a move or a drag step: the hint and cursor of the node or
  // arrow under it, and its world coordinates in the status bar.
  void ShowPointerInfo(const QPoint& pixel, bool dragging);
  void ShowHint(const THintKey& key, const std::string& shortPart, const std::string& longPart,
                QWidget* box);
  void ClearHint(QWidget* box);
  // The texts of a diagram node's or outflow arrow's hint: the tooltip's and the status bar's.
  void DiagramHintTexts(const THintKey& key, std::string& shortPart, std::string& longPart) const;
  // The hint of the diagram node under the pointer told again when the node changed under it
  // (renumbered, renamed, calculated), without waiting for the pointer to move.
  void RefreshDiagramHint();
  // The rubber band: a zero-size band at the pixel; the band to the pixel with the nodes inside
  // it selected; the band gone.
  void StartRubberBand(const QPoint& pixel);
  void StretchRubberBand(const QPoint& pixel);
  void EndRubberBand();
  void StartDrag(TDragSource source);
  // One step of the drag at a global pixel: the target under it decides.
  void DragMove(const QPoint& global);
  // The drag ends where it stands: released, or Escape (cancelled).
  void EndDrag(bool cancelled);
  // The pointer on an outflow arrow: live re-linking, and its undoing when the drag ends away
  // from a target that took it.
  bool ArrowDragOver(const TDPoint& point);
  void EndArrowDrag(bool keep);
  // A node dragged over the diagram at the world point: the selection moves with it, a copy or a
  // palette node is made on the first step, and a node of another project comes over alone; each
  // keeps clear of the nodes there. False refuses the place.
  bool NodeDragOver(const TDPoint& pointer);
  bool MoveToOtherProject(const TDPoint& position);
  // The diagram world point under a diagram pixel (none without a current project).
  TDPoint DiagramWorld(const QPoint& pixel) const;
  void SetDragCursor(bool accepted);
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
  // The project file a dialog or a command line names: asks before creating one that does not
  // exist; unattended, nobody can answer, and a project that does not exist is an error.
  bool ConfirmNewProjectFile(const std::string& fileName);
  // A folder named where a project file is wanted (or standing under the project file the name
  // leads to) is refused as what it is, rather than taken for a "<folder>.pxp" the user never
  // named. True when refused (said).
  bool RefusedAsFolder(const std::string& fileName);
  // Whether the file may be the project's new name (Save As, Rename): not a name no project can
  // have, nor the file of another project open in this window; else says why.
  bool MayTakeProjectName(const TProject* project, const std::string& file);
  // Imports share one frame: the project (asked for when there is none), the operation, and on
  // success the project's tab, the fitted view and a recalculation; a failure is shown with the
  // routine's text.
  void RunImport(TProject* project, const TImportKind& kind, const std::string& file, bool quiet = false);
  // Adding and merging: another file's nodes into the project, then its tab, the fitted view
  // and a recalculation.
  void CombineProjectFile(TProject* project, const std::string& fileName, bool quiet,
                          const char* noProject, void (TProject::*combine)(const std::string&, bool));
  void Halt();

  std::deque<std::string> PendingCommands;
  QTimer* EnablingTimer;
  int FWheelDelta = 0;  // wheel angle not yet turned into zoom steps
  // The running drag: where it started, and where its last step was (global pixels).
  TDragSource FDragSource = TDragSource::None;
  QPoint FDragGlobal;
  // The node this drag made (a palette drop, a copy or a node brought from another project): its
  // making is the drag's change, so its moves within the drag are no undo steps of their own.
  TNode* FDragMade = nullptr;
  // An outflow arrow's drag: the target it had, the newest undo step before it, and whether the
  // pointer is on a node that took it.
  std::string FArrowTarget;
  const TUndoItem* FArrowUndoMark = nullptr;
  bool FArrowOnTarget = false;
  TAppExceptionHandler FPreviousHandler;
  TMainWindowService* FPreviousMainWindow = nullptr;
  TReportWindowFactory FPreviousReports = nullptr;
  bool FRunningCommand = false;
  // Ends the program as "/E" does where nobody can answer a refusal to close: what a project
  // refuses to close with goes to its backup.
  void CloseUnattended();
  bool FEndedBySignal = false;
  // The project being opened, while its opening runs (its backup questions among it); not owned.
  TProject* FOpening = nullptr;
};

// The one main window while it exists, else none.
TMainForm* MainForm();
