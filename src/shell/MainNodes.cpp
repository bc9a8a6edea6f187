// The Node menu's commands on the selected nodes of the current project: create, convert, raise
// or lower, move to a coordinate, renumber, reroute, delete, cut, copy, paste and copy data into
// another node, and the node picker they share.
#include <QTimer>

#include <string>
#include <unordered_set>
#include <vector>

#include "project/DiagDisp.h"
#include "project/Futils.h"
#include "project/PXTypes.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/Undo.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "shell/GetXY.h"
#include "shell/Main.h"
#include "shell/PickNode.h"
#include "shell/Renumber.h"
#include "shell/UndoHistory.h"
#include "shell/VertAdjust.h"

namespace {

constexpr int ConvertHelp = 3140;
constexpr int AddDataHelp = 3045;
constexpr int AddDataSuppressBit = 46;
// No other node may stand closer than this many symbol sizes to a node moved by coordinates.
constexpr double MoveClearance = 1.3;

// The selected nodes in list order, taken before any of them is freed.
std::vector<TNode*> SelectedNodes(const TProject& project) {
  std::vector<TNode*> nodes;
  for (TNode* node : project.Nodes)
    if (node->Selected) nodes.push_back(node);
  return nodes;
}

// Frees the selected nodes, each after its undo step; report windows rebuild once all have gone.
void DeleteSelectedNodes(TProject& project) {
  const TReportRefreshHold hold(&project);
  // Walks a separate vector, because each delete takes a node out of the project's own list.
  for (TNode* node : SelectedNodes(project)) {
    // The step is recorded while the node still exists.
    node->RecordUndo(uaNodeDelete, false);
    delete node;  // it leaves its project
  }
}

}  // namespace

bool TMainForm::PickNode(TProject* project, TPickNode& pick, int mode, const std::string& caption) {
  return ShowPickNode(project, pick, mode, caption);
}

// Runs the function from the event loop once the current handler has returned. With the form as
// context, Qt drops the call if the form is destroyed first.
void TMainForm::ShowAfterPaint(std::function<void()> show) {
  QTimer::singleShot(0, this, [show = std::move(show)] { show(); });
}

void TMainForm::NodeNewExecute() {
  TProject* project = FCurrentProject;
  if (!project) return;
  // The symbol selected in the palette proposes the type; without one the picker starts at
  // ntSubcat.
  TNode* paletteNode = PaletteProject ? PaletteProject->FirstSelected(false) : nullptr;
  TPickNode pick;
  pick.Type = paletteNode ? paletteNode->Type : ntSubcat;
  if (!project->PickNode(pick, PickNew | PickAllowEmpty, {})) return;
  TNode* node = project->CreateNode(pick.Type, pick.Number);
  node->SelectOnly();
  // The user may have chosen another type in the picker, so the palette is brought in line by
  // selecting its first symbol of that type.
  if (PaletteProject)
    for (TNode* symbol : PaletteProject->Nodes)
      if (symbol->Type == pick.Type) {
        symbol->SelectOnly();
        break;
      }
  panDiagramResize();
  ProjectChanged();
}

void TMainForm::NodeConvertExecute() {
  TProject* project = FCurrentProject;
  if (!project) return;
  // The argument false only counts and true converts, so the question can name the number before
  // anything changes.
  const int count = project->ConvertReachesToPonds(false);
  const std::string question = "Convert " + IntToStr(count) +
                               " selected reach(s) to pond(s)?\r\rThis change cannot be reversed!";
  if (ShowMessageDlg(question, mtConfirmation, mbOK | mbCancel, {}, mrNone, 0, ConvertHelp) != mrOk)
    return;
  project->ConvertReachesToPonds(true);
  panDiagramResize();
  project->AutoCalculate();
}

void TMainForm::NodeRaiseExecute() {
  if (FCurrentProject) RaiseLowerSelected(*FCurrentProject);
}

void TMainForm::NodeMoveToXYExecute() {
  TProject* project = FCurrentProject;
  // Checked again here although the action is enabled under the same condition, since the code
  // below needs exactly one node.
  if (!project || project->SelectedCount(false) != 1) return;
  TNode* node = project->FirstSelected(false);
  TDPoint point{node->X, node->Y};
  const std::string caption = "Move " + node->GetLabel() + " to new position";
  // Asks until the position is free or the user gives up. The point starts at the node's present
  // place and carries the rejected entry into the next round.
  while (AskXY(point, caption, project)) {
    if (!project->NodeAtPosition(point, true, MoveClearance)) {
      // Recorded before SetPosition, while the node still has its old coordinates.
      node->RecordUndo(uaNodeMove, false);
      node->SetPosition(point.X, point.Y);
      panDiagramResize();
      return;
    }
    ShowMessageDlg("Position overlaps another node!", mtError, mbOK);
  }
}

void TMainForm::NodeRenumberExecute() {
  TProject* project = FCurrentProject;
  if (!project) return;
  const int count = project->SelectedCount(false);
  if (count == 1) {
    TNode* node = project->FirstSelected(false);
    TPickNode pick{node->Number, node->Type};
    if (!project->PickNode(pick, PickRenumber, {})) return;
    const std::string oldNumber = node->Number;
    node->SetNumber(pick.Number);
    // Here the step follows the change, so the old number is passed along with it. A number that
    // comes back the same, such as 5 for 5, leaves no step.
    if (node->Number != oldNumber) node->RecordUndo(uaNodeRenumber, false, oldNumber);
  } else if (count > 1) {
    RenumberSelectedNodes(*project);
  }
  // A cancelled single renumbering has returned before this, but the path for several nodes always
  // refreshes the reports.
  project->RefreshProjectReports();
}

void TMainForm::NodeRerouteExecute() {
  TProject* project = FCurrentProject;
  if (!project || project->SelectedCount(true) != 1) return;
  TNode* node = project->FirstSelected(true);
  // Asks for each existing outflow in turn, with an undo step for each one rerouted. Cancelling
  // one goes on to the next: a node with outflows 1 and 3 still asks about 3 after a cancel on 1.
  for (int index = 1; index <= 3; ++index) {
    if (!node->HasOutflow(index)) continue;
    TPickNode pick{node->GetOutflowTarget(index), ntAny};
    const std::string caption =
        "Route " + node->GetLabel() + " " + OutflowName(index) + " Outflow to:";
    if (!project->PickNode(pick, PickInflow | PickAllowEmpty, caption)) continue;
    node->RecordUndo(uaNodeReroute, false);
    node->SetOutflow(index, pick.Number);
  }
  ProjectChanged();
}

void TMainForm::NodeDeleteExecute() {
  TProject* project = FCurrentProject;
  if (!project) return;
  const std::string question = "Delete " + IntToStr(project->SelectedCount(false)) + " selected node(s)?";
  // Closing the box in another way than Yes counts as no.
  if (ShowMessageDlg(question, mtWarning, mbYes | mbNo) != mrYes) return;
  DeleteSelectedNodes(*project);
  panDiagramResize();
  ProjectChanged();
}

void TMainForm::NodeCutExecute() {
  TProject* project = FCurrentProject;
  if (!project || project->SelectedCount(false) == 0) return;
  // The copy has to be taken first, since the selected nodes no longer exist after the next line.
  NodeCopyExecute();
  DeleteSelectedNodes(*project);
  panDiagramResize();
  ProjectChanged();
}

void TMainForm::NodeCopyExecute() {
  TProject* project = FCurrentProject;
  // With nothing selected the earlier clipboard content stays.
  if (!project || project->SelectedCount(false) == 0) return;
  NodeClipboard.clear();
  SaveProjectToStrings(*project, NodeClipboard, false);
}

void TMainForm::NodePasteExecute() {
  TProject* project = FCurrentProject;
  if (!project || NodeClipboard.empty()) return;
  // Remembers which nodes were there, so the new ones can be told apart afterwards by address:
  // with 10 before and 13 after loading, added returns the 3 others.
  const std::unordered_set<const TNode*> before(project->Nodes.begin(), project->Nodes.end());
  const auto added = [&] {
    std::vector<TNode*> nodes;
    for (TNode* node : project->Nodes)
      if (!before.contains(node)) nodes.push_back(node);
    return nodes;
  };
  // The loader may fail after it has already added some nodes. The handler removes those and
  // rethrows, so the selection and undo steps below are not reached.
  try {
    LoadProjectFromStrings(*project, NodeClipboard, lmRenumberDuplicates, 0);
  } catch (const std::exception& error) {
    // Nothing of a failed paste stays: the nodes it added go, the last first.
    std::vector<TNode*> nodes = added();
    for (auto node = nodes.rbegin(); node != nodes.rend(); ++node) delete *node;
    panDiagramResize();
    throw;
  }
  panDiagramResize();
  // Clears the old selection before the loop, so that the pasted nodes alone end up selected and
  // can be moved or deleted together.
  project->SelectAll(false);
  // Each pasted node is a step of its own that Undo Now takes away again.
  for (TNode* node : added()) {
    node->SetSelected(true);
    node->RecordUndo(uaNodeNew, false);
  }
  ProjectChanged();
}

void TMainForm::ActionNodeAddExecute() {
  TProject* project = FCurrentProject;
  if (!project) return;
  TNode* source = project->FirstSelected(false);
  if (!source || !source->CanAddData()) return;
  // The picker starts from the source's own number and type.
  TPickNode pick{source->Number, source->Type};
  if (!project->PickNode(pick, PickExisting | PickExcludeSelf,
                         "Add data from " + source->GetLabel() + " to:"))
    return;
  TNode* target = project->FindNode(pick.Number);
  // A refusal by AddDataTo arrives as an Exception; its text is shown and the success message is
  // skipped. Exceptions of other types pass on to the caller.
  try {
    source->AddDataTo(target);
  } catch (const Exception& error) {
    ShowMessageDlg(error.Message, mtError, mbOK, {}, mrNone, 0, AddDataHelp);
    return;
  }
  ShowMessageDlg("Data has been sucessfully copied from " + source->GetLabel() + " to " +
                     target->GetLabel(),
                 mtInformation, mbOK, {}, mrOk, AddDataSuppressBit, AddDataHelp);
}

void TMainForm::ActionNodeUndoHistoryExecute() {
  if (FCurrentProject) ShowUndoHistory(*FCurrentProject);
}
