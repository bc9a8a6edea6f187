// What the main window's commands may do now: titles and the project-level enabling (RefreshUI),
// the Node and View actions by the selection, the node counts in the status bar, and the
// rainfall-event selector.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include <utility>

#include "exchange/DrawingLink.h"
#include "platform/qt/QtServices.h"
#include "project/DiagDisp.h"
#include "project/ExchangeServices.h"
#include "project/Futils.h"
#include "project/Mesg.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/forms/DialogState.h"
#include "forms/DiagramBox.h"
#include "shell/Main.h"

namespace {

// The counts the Node and View rules read, from one walk over the nodes.
struct TSelection {
  int Selected = 0;            // n
  int SelectedCalculable = 0;  // c
  // Null exactly when Selected is 0, so a rule may follow it once it has tested the count.
  TNode* First = nullptr;
};

// A null project gives zero counts, so callers need no check of their own. With three nodes
// selected, two of which answer true to IsCalcNode, the counts are 3 and 2, and First is the
// earliest of the three in list order.
TSelection SelectionOf(const TProject* project) {
  TSelection selection;
  if (!project) return selection;
  for (TNode* node : project->Nodes) {
    if (!node->Selected) continue;
    if (!selection.First) selection.First = node;
    ++selection.Selected;
    if (node->IsCalcNode()) ++selection.SelectedCalculable;
  }
  return selection;
}

bool LinksDwgDrawing(const TProject& project) { return IsDrawingSource(project); }

}  // namespace

// ---- RefreshUI ----

void TMainForm::RefreshUI() {
  TProject* project = FCurrentProject;
  // The hint of a node of a project no longer shown has nothing to do with the diagram now shown.
  if (HintKey.Node && HintKey.Node->Project != project) ClearHint(pbDiagram);
  std::string caption = ProgramTitle();
  // A project named Pond shows as "Pond - " followed by the program title, or as "Pond [read-only]
  // " followed by the title.
  if (project) caption = project->Name + (project->ReadOnly ? " [read-only] " : " - ") + caption;
  setWindowTitle(ModelTextToQt(caption));
  if (project) {
    DiagramCaption.clear();
  } else {
    DiagramCaption = "Click here to open or create a project";
    ClearHint(pbDiagram);
    ClearHint(pbPalette);
    ShowCalcMessage("", nullptr, nullptr, "Current", false);
    if (MessageWindow) MessageWindow->hide();
  }
  pbDiagram->update();
  RefreshProjectEnabling();
  RefreshEventSelector(project, true);
  // RefreshEventSelector returns at once for a null project, so the events of the project shown
  // before have to be emptied here.
  if (!project) EventSelectBox->clear();
  // RefreshProjectEnabling leaves the Node and View rules out, so they still have to run after
  // this.
  ScheduleEnabling();
}

// The order in here matters: the category loop switches whole groups of actions, and the lines
// after it overrule single ones.
void TMainForm::RefreshProjectEnabling() {
  TProject* project = FCurrentProject;
  const bool open = project != nullptr;
  // True implies an open project, so a condition that tests this first may dereference the pointer
  // after it.
  const bool writable = open && !project->ReadOnly;
  // Without a project the diagram takes only the click that opens one.
  pbPalette->setEnabled(open);
  for (QAction* item : {ProjectClose, ProjectCloseAll, ProjectSaveAs, ProjectProperties,
                        ProjectExportMenu->menuAction(), ViewStatus, SetAuto, SetReadOnly})
    item->setEnabled(open);
  EventSelectBox->setEnabled(open);
  // A project without a name can't be saved in place or renamed, but Save As above needs only an
  // open project.
  const bool named = open && !project->Name.empty();
  ProjectSave->setEnabled(named);
  ProjectRename->setEnabled(named);
  // Looks at the list of open projects, not at the current one.
  ProjectSaveAll->setEnabled(!OpenProjects.empty());
  for (QAction* item : {ProjectAdd, ProjectMerge, ProjectNotes}) item->setEnabled(writable);
  // Actions of other categories keep the state they had; the Node and View actions get theirs from
  // their own update methods.
  for (QAction* action : Actions) {
    const QString category = action->property("category").toString();
    if (category == QLatin1String("Diag") || category == QLatin1String("Print")) action->setEnabled(open);
    else if (category == QLatin1String("Settings")) action->setEnabled(writable);
  }
  // Must stay after the loop, which could otherwise switch these off for a read-only project or
  // with none open.
  for (QAction* action : {ActionSetGen, ActionPageSet, ActionPrintSet}) action->setEnabled(true);
  // Units can be set with no project open or with a writable one; only an open read-only project
  // disables them.
  ActionSetUnits->setEnabled(!open || writable);
  const bool watershed = writable && UsesCurveNumbers(*project);
  ActionSetWatershed->setEnabled(watershed);
  // The drop-down button and the import command share one condition, which builds on watershed and
  // so also demands a writable project.
  const bool importControl = watershed && HasImportItems(project->ImportItems);
  btnImportControl->setEnabled(importControl);
  ActionImportWatershed->setEnabled(importControl);
  // setChecked emits toggled but not triggered, so bringing the check marks in line doesn't run
  // the click handlers, which would flip the project's state.
  ViewStatus->setChecked(open && project->Display && project->Display->StatusView);
  SetReadOnly->setChecked(open && project->ReadOnly);
}

// ---- The update events ----

void TMainForm::UpdateEnabling() {
  RefreshProjectEnabling();
  ActionNodeUpdate();
  ActionViewUpdate();
}

// Calls made while the timer is pending add nothing, so a burst of input events leads to one
// update. The interval of 0 lets it fire as soon as control is back in the event loop.
void TMainForm::ScheduleEnabling() {
  if (!EnablingTimer->isActive()) EnablingTimer->start(0);
}

// Works out every rule from one selection count and then applies them in one pass, so the actions
// can't disagree about what is selected.
void TMainForm::ActionNodeUpdate() {
  const TProject* project = FCurrentProject;
  const bool open = project != nullptr;
  const bool writable = open && !project->ReadOnly;
  const TSelection selection = SelectionOf(project);
  const int n = selection.Selected;
  const int c = selection.SelectedCalculable;
  const TNode* first = selection.First;
  const bool hasNodes = open && project->Nodes.Count() > 0;
  // Counting only: the pipe reaches among the selected nodes.
  const bool convertible = writable && n > 0 && FCurrentProject->ConvertReachesToPonds(false) > 0;
  // The whole table is evaluated on each call, even with no project or an empty selection. Entries
  // that use first must therefore test n == 1 before it, and the short circuit keeps the null
  // pointer untouched.
  const std::pair<QAction*, bool> rules[] = {
      {ActionNodeNew, writable},
      {ActionNodeMoveToXY, writable && n == 1 && !first->IsAutoImported(imPosition)},
      {ActionNodeRenumber, writable && n >= 1},
      {ActionNodeDelete, writable && n >= 1},
      {ActionNodeCut, writable && n >= 1},
      {ActionNodeCopy, open && n >= 1},
      {ActionNodeAdd, writable && n == 1 && first->CanAddData()},
      {ActionNodeRaise, writable && c >= 1},
      {ActionNodeReroute, writable && c == 1},
      {ActionNodeEdit, writable && n == 1},
      {ActionNodePaste, writable && !NodeClipboard.empty()},
      {ActionNodeUndoHistory, writable},
      {ActionNodeUndoNow, writable},
      {ActionNodeRedoNow, writable},
      {ActionNodeFind, hasNodes},
      {ActionNodeSelect, hasNodes},
      {ActionNodeSelectAll, hasNodes},
      {ActionNodeInvert, hasNodes},
      {ActionNodeConvert, convertible},
      {ActionNodeLock, writable && n == 1},
  };
  for (const auto& [action, enabled] : rules) action->setEnabled(enabled);
  // Unlike the other Node actions, this one also disappears when it can't be used; menu items that
  // hold the action follow.
  ActionNodeConvert->setVisible(convertible);
  ActionNodeLock->setChecked(writable && n == 1 && first->Locked);
}

void TMainForm::ActionViewUpdate() {
  const TProject* project = FCurrentProject;
  const bool open = project != nullptr;
  const int nodes = open ? project->Nodes.Count() : 0;
  const int c = SelectionOf(project).SelectedCalculable;
  int everywhere = c;  // C: with the selected calculable nodes of every other open project
  // Comparison may span projects, but needs a selection here as well. One calculable node here and
  // one in another project make 2 and enable it; two elsewhere and none here leave c at 0 and it
  // stays off.
  for (const TProject* other : OpenProjects)
    if (other != project) everywhere += SelectionOf(other).SelectedCalculable;
  const int windows = open ? project->ReportWindowCount() : 0;
  const bool dwg = open && LinksDwgDrawing(*project);
  const std::pair<QAction*, bool> rules[] = {
      {ActionViewReport, c > 0},
      {ActionViewCompare, everywhere >= 2 && c > 0},
      {ActionViewProject, nodes > 0},
      {ActionViewMinimize, windows > 0},
      {ActionViewRestore, windows > 0},
      {ActionViewClose, windows > 0},
      {ActionViewMesgs, open},
      {ActionViewAll, open},
      {ActionViewDrawing, dwg},
      {ActionViewResultLayers, dwg},
  };
  for (const auto& [action, enabled] : rules) action->setEnabled(enabled);
  // dwg is true only with an open project, so it guards the pointer here and on the next line.
  ActionViewDrawing->setChecked(dwg && project->DrawingLinkActive);
  ActionViewResultLayers->setChecked(dwg && project->DrawingLayersShown);
  StatusCounts->setText(QString::number(nodes) + QStringLiteral(" Nodes ") + QString::number(c) +
                        QStringLiteral(" Selected"));
}

// ---- The rainfall-event selector ----

void TMainForm::RefreshEventSelector(TProject* project, bool reload) {
  // A call on behalf of a project that isn't the current one is ignored, so it can't change what
  // the selector shows.
  if (!project || project != FCurrentProject) return;
  if (reload) {
    EventSelectBox->clear();
    for (const std::string& name : project->EventNames()) EventSelectBox->addItem(ModelTextToQt(name));
  }
  // Without reload the list stays as it is and just the shown entry moves to the project's current
  // event.
  SelectComboText(EventSelectBox, project->CurrentEventName());
}

// Reached through the combo box's activated signal, which Qt sends for a user's choice and not
// when the program refills the list or selects an entry.
void TMainForm::EventSelectBoxChange() {
  if (FCurrentProject) FCurrentProject->SelectEvent(QtTextToModel(EventSelectBox->currentText()));
}
