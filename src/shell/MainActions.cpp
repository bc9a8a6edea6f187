// The main window's actions: one table of their names, categories, captions, shortcuts, help
// contexts, hints and handlers, and the handlers themselves.
#include <QAction>
#include <QKeySequence>

#include <string>
#include <vector>

#include "editors/LandSet.h"
#include "exchange/forms/DrawingWindow.h"
#include "exchange/forms/GroundSet.h"
#include "forms/DiagramBox.h"
#include "project/DiagDisp.h"
#include "project/Project.h"
#include "project/Undo.h"
#include "project/Utils.h"
#include "reports/ChamberReport.h"
#include "reports/CompReport.h"
#include "reports/DiagramPrint.h"
#include "reports/ExportSet.h"
#include "reports/IDFReport.h"
#include "reports/PrintReport.h"
#include "reports/StormReport.h"
#include "reports/UHReport.h"
#include "runoff/forms/RainSourcesForm.h"
#include "reports/RepSet.h"
#include "shell/Main.h"
#include "shell/PrinterSetup.h"
#include "shell/UnitsSet.h"
#include "platform/qt/Attendance.h"

// Builds the window's actions from one constant table and holds the handlers they run.
// CreateActions turns each row into a QAction, stores it in the window member the row points to
// and connects its trigger to RunAction. RunAction brings the enabling up to date, calls the row's
// handler only if the action is still enabled, and then schedules another enabling update. The
// handlers are thin: they take FCurrentProject, which is null when no project is open, and pass
// the work to the project, a dialog or a viewer. Commands that produce reports first turn Auto
// Calc on.
struct TActionSpec {
  // A pointer to member rather than a pointer to an action: it says which field of a window
  // receives the action, so the table can be constant and exist before there is a window.
  QAction* TMainForm::*Member;
  const char* Name;
  const char* Category;
  const char* Caption;
  // Whether a row has a shortcut is decided by the key alone; modifiers without a key count as
  // none.
  QKeyCombination Shortcut;  // Key_unknown: none; Key_Return: Return and keypad Enter
  int HelpContext;
  const char* Hint;  // short part "|" long part
  // Takes no arguments, so a handler never receives the checked state of its action and must read
  // what it needs from the project.
  void (TMainForm::*Handler)();
};

namespace {

using M = TMainForm;
// A default-constructed QKeyCombination holds Qt::Key_unknown, the value CreateActions tests for,
// so rows with this entry get no shortcut.
constexpr QKeyCombination None{};
// Combined with a key by "|" it gives a QKeyCombination, the type of the Shortcut field. A plain
// key has to be wrapped in QKeyCombination by hand, as the rows for F5 and Return do.
constexpr auto Ctrl = Qt::CTRL;

// A new action needs a member in TMainForm, a handler and a row here. The action pointers have no
// initialiser in the class, so a member without a row would not be set by CreateActions. Row order
// becomes the order of Actions. Help contexts may repeat: the four pan commands share 2025, and
// Undo Now and Redo Now share 3161. A handler need not be written for its action: Refresh Diagram
// runs panDiagramResize, which also lays out the view on a resize.
const TActionSpec ActionTable[] = {
    // Node
    {&M::ActionNodeNew, "ActionNodeNew", "Node", "&New...", Ctrl | Qt::Key_Insert, 3010,
     "New Node|Create a new node", &M::NodeNewExecute},
    {&M::ActionNodeEdit, "ActionNodeEdit", "Node", "&Edit...", Ctrl | Qt::Key_Return, 4000,
     "Edit Node|Edit the selected node", &M::NodeEditExecute},
    {&M::ActionNodeConvert, "ActionNodeConvert", "Node", "C&onvert to pond...", None, 3140,
     "Convert to Pond|Convert the selected pipe reaches to ponds", &M::NodeConvertExecute},
    {&M::ActionNodeRaise, "ActionNodeRaise", "Node", "Raise/&Lower...", None, 3130,
     "Raise/Lower|Raise or lower every elevation of the selected nodes", &M::NodeRaiseExecute},
    {&M::ActionNodeMoveToXY, "ActionNodeMoveToXY", "Node", "Move To &X,Y...", None, 3020,
     "Move To X,Y|Move the selected node to a coordinate", &M::NodeMoveToXYExecute},
    {&M::ActionNodeRenumber, "ActionNodeRenumber", "Node", "Re&number...", Ctrl | Qt::Key_F2, 3030,
     "Renumber|Renumber the selected nodes", &M::NodeRenumberExecute},
    {&M::ActionNodeReroute, "ActionNodeReroute", "Node", "R&eroute...", Ctrl | Qt::Key_F3, 3040,
     "Reroute|Choose where the selected node's outflows go", &M::NodeRerouteExecute},
    {&M::ActionNodeLock, "ActionNodeLock", "Node", "Lock node", None, 3150,
     "Lock Node|Lock or unlock the selected node", &M::ActionNodeLockExecute},
    {&M::ActionNodeDelete, "ActionNodeDelete", "Node", "&Delete...", Ctrl | Qt::Key_Delete, 3060,
     "Delete|Delete the selected nodes", &M::NodeDeleteExecute},
    {&M::ActionNodeCut, "ActionNodeCut", "Node", "Cu&t", Ctrl | Qt::Key_X, 3070,
     "Cut|Move the selected nodes to the node clipboard", &M::NodeCutExecute},
    {&M::ActionNodeCopy, "ActionNodeCopy", "Node", "&Copy", Ctrl | Qt::Key_C, 3080,
     "Copy|Copy the selected nodes to the node clipboard", &M::NodeCopyExecute},
    {&M::ActionNodePaste, "ActionNodePaste", "Node", "&Paste", Ctrl | Qt::Key_V, 3090,
     "Paste|Add the nodes of the node clipboard", &M::NodePasteExecute},
    {&M::ActionNodeAdd, "ActionNodeAdd", "Node", "A&dd...", Ctrl | Qt::Key_F5, 3045,
     "Add Data|Copy the selected node's data into another node", &M::ActionNodeAddExecute},
    {&M::ActionNodeUndoHistory, "ActionNodeUndoHistory", "Node", "&Undo History...", Ctrl | Qt::Key_Z,
     3160, "Undo History|List the changes that can be undone or redone",
     &M::ActionNodeUndoHistoryExecute},
    {&M::ActionNodeUndoNow, "ActionNodeUndoNow", "Node", "Undo Now", Ctrl | Qt::ALT | Qt::Key_Z, 3161,
     "Undo Now|Undo the latest change of the selected nodes, or of any node",
     &M::ActionNodeUndoNowExecute},
    {&M::ActionNodeRedoNow, "ActionNodeRedoNow", "Node", "Redo Now", Ctrl | Qt::ALT | Qt::Key_R, 3161,
     "Redo Now|Redo the latest undone change of the selected nodes, or of any node",
     &M::ActionNodeRedoNowExecute},
    {&M::ActionNodeFind, "ActionNodeFind", "Node", "&Find Node...", Ctrl | Qt::Key_F, 3095,
     "Find Node|Show a node on the diagram and select it", &M::ActionNodeFindExecute},
    {&M::ActionNodeSelect, "ActionNodeSelect", "Node", "&Select Node...", None, 3100,
     "Select Node|Select a node by its number", &M::NodeSelectExecute},
    {&M::ActionNodeSelectAll, "ActionNodeSelectAll", "Node", "Select &All", Ctrl | Qt::Key_A, 3110,
     "Select All|Select every node", &M::NodeSelectAllExecute},
    {&M::ActionNodeInvert, "ActionNodeInvert", "Node", "In&vert Selection", None, 3120,
     "Invert Selection|Select the nodes not selected and deselect the others", &M::NodeInvertExecute},
    // Diag
    {&M::ActionDiagPanToNode, "ActionDiagPanToNode", "Diag", "Pan to &Node...", None, 2010,
     "Pan to Node|Centre the diagram on a node", &M::DiagPanToNodeExecute},
    {&M::ActionDiagPanToXY, "ActionDiagPanToXY", "Diag", "Pan to &X,Y...", None, 2020,
     "Pan to X,Y|Centre the diagram on a coordinate", &M::DiagPanToXYExecute},
    {&M::ActionDiagPanUp, "ActionDiagPanUp", "Diag", "Pan &Up", Ctrl | Qt::Key_Up, 2025,
     "Pan Up|Move the view up the diagram", &M::DiagPanUpExecute},
    {&M::ActionDiagPanDown, "ActionDiagPanDown", "Diag", "Pan &Down", Ctrl | Qt::Key_Down, 2025,
     "Pan Down|Move the view down the diagram", &M::DiagPanDownExecute},
    {&M::ActionDiagPanRight, "ActionDiagPanRight", "Diag", "Pan &Right", Ctrl | Qt::Key_Right, 2025,
     "Pan Right|Move the view to the right", &M::DiagPanRightExecute},
    {&M::ActionDiagPanLeft, "ActionDiagPanLeft", "Diag", "Pan &Left", Ctrl | Qt::Key_Left, 2025,
     "Pan Left|Move the view to the left", &M::DiagPanLeftExecute},
    {&M::ActionDiagZoomIn, "ActionDiagZoomIn", "Diag", "Zoom &In", Ctrl | Qt::Key_PageUp, 2030,
     "Zoom In|Zoom in closer to the diagram", &M::DiagZoomInExecute},
    {&M::ActionDiagZoomOut, "ActionDiagZoomOut", "Diag", "Zoom &Out", Ctrl | Qt::Key_PageDown, 2040,
     "Zoom Out|Zoom out from the diagram", &M::DiagZoomOutExecute},
    {&M::ActionDiagZoomCloseup, "ActionDiagZoomCloseup", "Diag", "Zoom &Closeup", Ctrl | Qt::Key_Home,
     2050, "Zoom Closeup|Zoom in as close as the symbols allow", &M::DiagZoomCloseupExecute},
    {&M::ActionDiagZoomFull, "ActionDiagZoomFull", "Diag", "Zoom &Full", Ctrl | Qt::Key_End, 2060,
     "Zoom Full|Show the whole diagram", &M::DiagZoomFullExecute},
    {&M::ActionDiagZoomSelected, "ActionDiagZoomSelected", "Diag", "Zoom &Selected", None, 2064,
     "Zoom Selected|Show the selected nodes", &M::ZoomToSelection},
    {&M::ActionDiagRefresh, "ActionDiagRefresh", "Diag", "&Refresh Diagram", QKeyCombination(Qt::Key_F5),
     2070, "Refresh Diagram|Draw the diagram again", &M::panDiagramResize},
    // View
    {&M::ActionViewReport, "ActionViewReport", "View", "&Report", QKeyCombination(Qt::Key_Return), 5010,
     "Node Report|Show the reports of the selected nodes", &M::ViewReportExecute},
    {&M::ActionViewCompare, "ActionViewCompare", "View", "&Compare", None, 5012,
     "Comparison Report|Compare the nodes selected in the open projects", &M::ViewCompareExecute},
    {&M::ActionViewProject, "ActionViewProject", "View", "&Project", None, 5014,
     "Project Report|Show the report of the whole project", &M::ViewProjectExecute},
    {&M::ActionViewMinimize, "ActionViewMinimize", "View", "&Minimize Reports", None, 5020,
     "Minimize Reports|Minimize the project's report windows", &M::ViewMinimizeExecute},
    {&M::ActionViewRestore, "ActionViewRestore", "View", "&Restore Reports", None, 5030,
     "Restore Reports|Bring the project's report windows back", &M::ViewRestoreExecute},
    {&M::ActionViewClose, "ActionViewClose", "View", "&Close Reports", None, 5040,
     "Close Reports|Close the project's report windows", &M::ViewCloseExecute},
    {&M::ActionViewAll, "ActionViewAll", "View", "&All Windows", Ctrl | Qt::Key_W, 5190,
     "All Windows|Show the messages and the project's report windows", &M::ViewAllExecute},
    {&M::ActionViewMesgs, "ActionViewMesgs", "View", "&Messages", None, 5200,
     "Messages|Show the calculation messages", &M::ViewMesgsExecute},
    {&M::ActionViewDrawing, "ActionViewDrawing", "View", "View Drawing", None, 5240,
     "View Drawing|Link to the project's drawing", &M::ActionViewDrawingExecute},
    {&M::ActionViewResultLayers, "ActionViewResultLayers", "View", "View Result Layers",
     Ctrl | Qt::Key_R, 5245, "View Result Layers|Show the result layers of the linked drawing",
     &M::ActionViewResultLayersExecute},
    {&M::ActionViewChamber, "ActionViewChamber", "View", "C&hamber", None, 5235,
     "Chamber|View chamber library", &M::ViewChamberExecute},
    {&M::ActionViewUH, "ActionViewUH", "View", "&Unit Hydrograph", None, 5225,
     "Unit Hydrograph|View unit hydrograph library", &M::ViewUHExecute},
    {&M::ActionViewStorm, "ActionViewStorm", "View", "&Storm Distribution", None, 5220,
     "Storm Distribution|View storm library", &M::ViewStormExecute},
    {&M::ActionViewIDF, "ActionViewIDF", "View", "&IDF Curve", None, 5230, "IDF Curve|View IDF library",
     &M::ViewIDFExecute},
    {&M::ActionViewRainfall, "ActionViewRainfall", "View", "&Rainfall Sources", None, 6300,
     "Rainfall Sources|Download and convert rainfall data", &M::ActionViewRainfallExecute},
    // Print
    {&M::ActionPrintReport, "ActionPrintReport", "Print", "&Report...", Ctrl | Qt::Key_P, 5420,
     "Print Report|Print the reports of the project", &M::PrintReportExecute},
    {&M::ActionPrintDiag, "ActionPrintDiag", "Print", "&Diagram...", None, 5410,
     "Print Diagram|Print the routing diagram", &M::PrintDiagExecute},
    {&M::ActionExportDiag, "ActionExportDiag", "Print", "Diagram to &File...", None, 5415,
     "Diagram to File|Save a picture of the routing diagram", &M::ActionExportDiagExecute},
    {&M::ActionCopyDiag, "ActionCopyDiag", "Print", "Diagram to &Clipboard", None, 5417,
     "Diagram to Clipboard|Copy a picture of the routing diagram", &M::ActionCopyDiagExecute},
    {&M::ActionPageSet, "ActionPageSet", "Print", "&Page settings...", None, 5470,
     "Page Settings|Set up the pages of printed reports", &M::ActionPageSetExecute},
    {&M::ActionPrintSet, "ActionPrintSet", "Print", "P&rinter settings...", None, 5480,
     "Printer Settings|Choose and set up the printer", &M::ActionPrintSetExecute},
    // Settings
    {&M::ActionSetCalc, "ActionSetCalc", "Settings", "&Calculation...", None, 6050,
     "Calculation Settings|Set up how the project calculates", &M::SetCalcExecute},
    {&M::ActionSetUnits, "ActionSetUnits", "Settings", "&Units...", None, 6070,
     "Units|Choose the units of input and reports", &M::SetUnitsExecute},
    {&M::ActionSetWatershed, "ActionSetWatershed", "Settings", "&Watershed...", None, 6170,
     "Watershed Settings|Set up the watershed import", &M::ActionSetWatershedExecute},
    {&M::ActionSetLand, "ActionSetLand", "Settings", "&Land-Use...", None, 6150,
     "Land-Use|Set up land uses and pollutant loading", &M::SetLandExecute},
    {&M::ActionSetPrice, "ActionSetPrice", "Settings", "&Price List...", None, 6140,
     "Price List|Edit the prices of the cost estimates", &M::SetPriceExecute},
    {&M::ActionSetDiag, "ActionSetDiag", "Settings", "&Diagram...", None, 6110,
     "Diagram Settings|Set up symbols, names, grid and background of the diagram", &M::SetDiagExecute},
    {&M::ActionSetExport, "ActionSetExport", "Settings", "&Export...", None, 6120,
     "Export Settings|Choose the files written when the project closes", &M::SetExportExecute},
    {&M::ActionSetGen, "ActionSetGen", "Settings", "&General...", None, 6090,
     "General Settings|Set the program's preferences", &M::SetGenExecute},
    // Project
    {&M::ActionImportWatershed, "ActionImportWatershed", "Project", "Import Watershed", None, 1093,
     "Import Watershed|Import the watershed from the linked drawing", &M::ActionImportWatershedExecute},
};

}  // namespace

// Meant to run once per window: a second call would append another full set to Actions and point
// the members at the new objects, while the first set stayed attached to the window with the same
// shortcuts.
void TMainForm::CreateActions() {
  for (const TActionSpec& spec : ActionTable) {
    // The window is the parent and so deletes the action; the pointers in the members and in
    // Actions own nothing. An "&" in the caption marks the mnemonic letter in menus.
    auto* action = new QAction(QString::fromLatin1(spec.Caption), this);
    action->setObjectName(QString::fromLatin1(spec.Name));
    action->setProperty("category", QString::fromLatin1(spec.Category));
    action->setProperty("helpContext", spec.HelpContext);
    const QString hint = QString::fromLatin1(spec.Hint);
    // Field 0 is the text before the first bar. "New Node|Create a new node" gives the tooltip
    // "New Node" and the status tip "Create a new node".
    action->setToolTip(hint.section(QLatin1Char('|'), 0, 0));
    // Without an end index, section takes everything after the first bar, so a further bar would
    // stay in the long part. A hint with no bar would leave the status tip empty.
    action->setStatusTip(hint.section(QLatin1Char('|'), 1));
    if (spec.Shortcut.key() != Qt::Key_unknown) {
      // The list starts with the row's own combination. Node Edit ends up with Ctrl+Return and
      // Ctrl+Enter, and Node Report with Return and Enter, since the modifiers are carried over to
      // the keypad key; other rows keep a single entry.
      QList<QKeySequence> keys{QKeySequence(spec.Shortcut)};
      // "Enter" is either key of that name.
      if (spec.Shortcut.key() == Qt::Key_Return)
        keys.append(QKeySequence(QKeyCombination(spec.Shortcut.keyboardModifiers(), Qt::Key_Enter)));
      // Qt treats the first sequence as the primary one and shows it in menus, so the row's own
      // combination has to stay ahead of the keypad variant.
      action->setShortcuts(keys);
    }
    // The window holds every action, so its shortcut works whichever menu shows it.
    addAction(action);
    // Copied out so that the lambda holds the handler by value: it runs long after the loop and
    // its reference spec have ended.
    const auto handler = spec.Handler;
    // Menu items, tool buttons and shortcuts that trigger the action all arrive here, so the check
    // in RunAction covers them alike. Passing the window as context ends the connection when the
    // window is destroyed.
    connect(action, &QAction::triggered, this, [this, action, handler] { RunAction(action, handler); });
    // Writes through the row's member pointer; for the first row this is the same as ActionNodeNew
    // = action.
    this->*spec.Member = action;
    Actions.push_back(action);
  }
  // Qt flips the mark of a checkable action before it emits triggered, whatever the handler then
  // does. The mark alone therefore doesn't prove that the node was locked or the drawing linked;
  // the enabling pass follows the real state.
  ActionNodeLock->setCheckable(true);
  ActionViewDrawing->setCheckable(true);
  ActionViewResultLayers->setCheckable(true);
}

// Enabling is normally updated late, once waiting events are handled, so a shortcut can arrive
// while an action still looks enabled from before. The update therefore runs here first and the
// test comes after it: if the last selected node has just gone, a second Ctrl+Delete finds the
// action disabled and does nothing.
void TMainForm::RunAction(QAction* action, void (TMainForm::*handler)()) {
  RunHandler([this, action, handler] {
    UpdateEnabling();
    if (action->isEnabled()) (this->*handler)();
  });
  // Stands after the handler because the handler may have changed the selection or the project. It
  // is scheduled rather than immediate, so several requests in a row cost one update.
  ScheduleEnabling();
}

// ---- Node (the commands with dialogs of their own are in MainNodes.cpp) ----

void TMainForm::NodeEditExecute() {
  // Needs exactly one selected node: with none or with several, nothing opens. Both calls get the
  // same argument, so the count and the node returned refer to the same set of nodes.
  if (FCurrentProject && FCurrentProject->SelectedCount(false) == 1) FCurrentProject->FirstSelected(false)->Edit();
}

void TMainForm::ActionNodeLockExecute() {
  // Locking changes the project, so a read-only project is refused here as well as by the
  // enabling.
  if (!FCurrentProject || FCurrentProject->ReadOnly) return;
  // Toggles the first selected node only: with three selected, one changes and two keep their
  // state. FirstSelected gives null when nothing is selected.
  if (TNode* node = FCurrentProject->FirstSelected(false)) node->SetLocked(!node->Locked);
}

void TMainForm::ActionNodeUndoNowExecute() { UndoRedo(false); }
void TMainForm::ActionNodeRedoNowExecute() { UndoRedo(true); }

// Both commands meet here and differ only in the flag. Which step is taken is left to the
// project's UndoRedo; this method turns its exceptions into messages and keeps the hint truthful.
void TMainForm::UndoRedo(bool redo) {
  if (!FCurrentProject) return;
  // With nothing selected the step is any node's: the node the status bar describes may have
  // changed or gone, so its description goes; the next pointer move tells it again.
  const bool anyNode = FCurrentProject->SelectedCount(false) == 0;
  // An exception caught here doesn't reach the program's exception policy, which would end the
  // program for most classes. Catch clauses are tried in order, so the narrower EUndoWarning
  // stands first: a step that cannot run shows as a warning, other failures as errors.
  try {
    FCurrentProject->UndoRedo(redo);
  } catch (const EUndoWarning& warning) {
    ShowMessageDlg(warning.Message, mtWarning, mbOK, {}, mrNone, 0, warning.HelpContext);
  } catch (const Exception& error) {
    ShowMessageDlg(error.Message, mtError, mbOK, {}, mrNone, 0, error.HelpContext);
  }
  // Also reached after a failed step, because both catch clauses fall through to it. anyNode was
  // read before the step, so the answer doesn't depend on what the step did to the selection. With
  // nodes selected the hint is left alone.
  if (anyNode) ClearHint(pbDiagram);
}

void TMainForm::ActionNodeFindExecute() {
  // The true makes PanToNode select the node as well as centre on it; Pan to Node passes false and
  // leaves the selection as it was.
  if (FCurrentProject) PanToNode(FCurrentProject->ChooseExistingNode(), true);
}

void TMainForm::NodeSelectExecute() {
  if (!FCurrentProject) return;
  // ChooseExistingNode can give no node, which leaves the present selection untouched. SelectOnly
  // replaces the selection rather than adding to it.
  if (TNode* node = FCurrentProject->ChooseExistingNode()) node->SelectOnly();
}

void TMainForm::NodeSelectAllExecute() {
  if (FCurrentProject) FCurrentProject->SelectAll(true);
}

void TMainForm::NodeInvertExecute() {
  if (!FCurrentProject) return;
  // Each node is flipped from its own flag, one visit per node: with 2 of 5 selected, the other 3
  // end up selected.
  for (TNode* node : FCurrentProject->Nodes) node->SetSelected(!node->Selected);
}

void TMainForm::DiagPanToNodeExecute() {
  if (FCurrentProject) PanToNode(FCurrentProject->ChooseExistingNode(), false);
}

// ---- View ----

void TMainForm::ViewReportExecute() {
  // The project is held in a local so that the whole run stays with one project, even if the
  // current tab changes while reports are being opened.
  TProject* project = FCurrentProject;
  if (!project || project->SelectedCount(true) == 0) return;
  project->MessagesPending = true;
  // Reports need calculated nodes, so Auto Calc goes on, and nothing here turns it off again
  // afterwards. MessagesPending is set beforehand, the same order PrintReportExecute keeps.
  SetAutoCalc(true);
  // A copy of the node pointers, so a change to the project's list while a report is calculated
  // and shown cannot upset the loop.
  const std::vector<TNode*> nodes(project->Nodes.begin(), project->Nodes.end());
  // Reports open in the project's node order, not the order of selection. If A, B and C are
  // selected and B cannot be calculated, A's report is shown, the loop stops at B, and C is not
  // tried.
  for (TNode* node : nodes) {
    // Both flags are read when the node's turn comes, not when the copy was made, so a node
    // deselected in the meantime is skipped. Selected nodes that are no calculation nodes are
    // passed over without ending the loop.
    if (!node->Selected || !node->IsCalcNode()) continue;
    node->ShowReport();
    // No report means the calculation failed (and said so): the nodes after it wait.
    if (node->ReportCount() == 0 || !node->Calculated) break;
  }
}
// Takes all open projects, since the comparison is between nodes selected in different ones; the
// current project goes along separately and may be null.
void TMainForm::ViewCompareExecute() { ShowComparisonReport(OpenProjects, FCurrentProject); }
void TMainForm::ViewProjectExecute() {
  if (FCurrentProject) FCurrentProject->OpenProjectReport();
}

void TMainForm::ViewMinimizeExecute() {
  if (FCurrentProject) FCurrentProject->MinimizeReports();
}

void TMainForm::ViewRestoreExecute() {
  if (FCurrentProject) FCurrentProject->RestoreReports();
}

void TMainForm::ViewCloseExecute() {
  if (FCurrentProject) FCurrentProject->CloseReports();
}

void TMainForm::ViewAllExecute() {
  // The messages don't depend on a project, so they are shown even when the second call finds none
  // and does nothing.
  ViewMesgsExecute();
  ViewRestoreExecute();
}

void TMainForm::ViewMesgsExecute() {
  if (!MessageWindow) return;
  // Raising a minimized window would leave it minimized, so it is first returned to its normal
  // state.
  MessageWindow->showNormal();
  RaiseWindow(MessageWindow);
}

void TMainForm::ActionViewDrawingExecute() {
  if (FCurrentProject) ToggleDrawingLink(*FCurrentProject);
  // Called at once, and outside the test for a project: Qt has already flipped the action's mark,
  // so the state has to be brought into line even when no link was toggled.
  ActionViewUpdate();
}
void TMainForm::ActionViewResultLayersExecute() {
  if (FCurrentProject) ToggleResultLayers(*FCurrentProject);
  ActionViewUpdate();
}
// The library viewers take a null project, so this handler and the next ones have no early return
// that would keep a library closed while no project is open.
void TMainForm::ViewChamberExecute() { ShowChamberViewer(FCurrentProject, {}, {}, this); }
void TMainForm::ViewUHExecute() {
  // The project's own unit hydrograph goes along as the third argument, or an empty name without a
  // project. Writing std::string() gives both branches of the conditional the same type.
  ShowUHViewer(FCurrentProject, {}, FCurrentProject ? FCurrentProject->UH : std::string(), this);
}
void TMainForm::ViewStormExecute() {
  // StormCurve and StormType are called on the project, so the case without one is split off first
  // and passes empty names.
  if (!FCurrentProject) return ShowStormViewer(nullptr, {}, {}, this);
  ShowStormViewer(FCurrentProject, FCurrentProject->StormCurve(), FCurrentProject->StormType(), this);
}
void TMainForm::ViewIDFExecute() {
  ShowIDFViewer(FCurrentProject, {}, FCurrentProject ? FCurrentProject->IDFfile : std::string(), this);
}

void TMainForm::ActionViewRainfallExecute() {
  TRainSourcesForm dialog(FCurrentProject, {}, true, true, this);
  dialog.exec();
}

// ---- Print ----

void TMainForm::PrintReportExecute() {
  TProject* project = FCurrentProject;
  if (!project) return;
  // The order matters to the dialog, which comes last: sizing options are cleared, messages marked
  // pending and Auto Calc turned on before it opens, so it starts from that state.
  project->ClearSizingOptions();
  project->MessagesPending = true;
  SetAutoCalc(true);
  ShowPrintReportDialog(project, this);
}
void TMainForm::PrintDiagExecute() {
  if (FCurrentProject) PrintDiagramDocument(*FCurrentProject);
}
void TMainForm::ActionExportDiagExecute() {
  if (FCurrentProject) ExportDiagramToChosenFile(*FCurrentProject);
}
void TMainForm::ActionCopyDiagExecute() {
  // A project without nodes exports nothing. Unlike Diagram to File, no name is asked for: the one
  // passed is fixed.
  if (FCurrentProject && FCurrentProject->Nodes.Count() > 0)
    FCurrentProject->ExportDiagram("clipboard.emf");
}
void TMainForm::ActionPageSetExecute() {
  TRepSetForm settings(this);
  settings.exec();
}
void TMainForm::ActionPrintSetExecute() { ShowPrinterSetup(this); }

// ---- Settings ----

void TMainForm::SetCalcExecute() {
  if (!FCurrentProject) return;
  ShowCalcSettings(FCurrentProject);
  // Runs however the dialog ended, because ShowCalcSettings returns no result that could tell OK
  // from Cancel.
  RefreshUI();
}

void TMainForm::SetUnitsExecute() { ShowUnitsSettings(this, FCurrentProject); }
void TMainForm::ActionSetWatershedExecute() { ShowWatershedSettings(FCurrentProject); }
// Public and given its project by the caller, so it tests for null itself; that is why the
// action's handler can pass FCurrentProject unchecked.
void TMainForm::ShowWatershedSettings(TProject* project) {
  if (!project) return;
  TGroundSetForm dialog(this, project);
  // exec blocks until the dialog closes. Only OK refreshes the titles and commands; after Cancel
  // they are left as they were.
  if (dialog.exec() == QDialog::Accepted) RefreshUI();
}
void TMainForm::SetLandExecute() { ShowLandUseSettings(FCurrentProject); }
void TMainForm::SetExportExecute() {
  // The dialog takes a reference, so a project must exist before the pointer is dereferenced. The
  // land-use call above passes the pointer itself and needs no such test here.
  if (FCurrentProject) ShowExportSettingsDialog(*FCurrentProject);
}
