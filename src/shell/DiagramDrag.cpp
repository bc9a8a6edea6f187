// Dragging on the routing diagram: nodes moved, copied, created from the palette and moved to
// another open project over its tab, and outflow arrows dragged onto another node. The drag is
// the window's own state: each step finds its target from the pointer's global position, so it
// goes on whichever widget the pointer crosses, and a release or Escape ends it where it stands.
#include <QMenu>
#include <QTabBar>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "project/DiagDisp.h"
#include "project/Project.h"
#include "project/Undo.h"
#include "project/Utils.h"
#include "forms/DiagramBox.h"
#include "shell/Main.h"

namespace {

constexpr double OverlapDistance = 1.3;  // node diameters kept between node centres
constexpr double RelinkRadius = 0.65;     // node diameters round the node an arrow is dropped on

bool Under(const QWidget* widget, const QPoint& global) {
  return widget->isVisible() && widget->rect().contains(widget->mapFromGlobal(global));
}

// The nodes of a project that another node would overlap, in cells of the overlap distance: a
// dragged selection meets only the few nodes of the cells round each of its nodes, however many
// nodes the project holds.
class TOverlapGrid {
public:
  TOverlapGrid(const TProject& project, bool skipSelected)
      : Cell(project.NodeDiam * OverlapDistance) {
    if (!(Cell > 0)) return;
    for (const TNode* node : project.Nodes)
      if (!(skipSelected && node->Selected) && Placed(node->X, node->Y))
        Cells[Key(CellOf(node->X), CellOf(node->Y))].push_back(node);
  }

  // Whether a node stands nearer than the overlap distance to the point.
  bool Overlaps(const TDPoint& point) const {
    if (!(Cell > 0) || !Placed(point.X, point.Y)) return false;
    const long long cx = CellOf(point.X), cy = CellOf(point.Y);
    for (long long dx = -1; dx <= 1; ++dx) {
      for (long long dy = -1; dy <= 1; ++dy) {
        const auto found = Cells.find(Key(cx + dx, cy + dy));
        if (found == Cells.end()) continue;
        for (const TNode* node : found->second)
          if (node->HitTest(point, OverlapDistance)) return true;
      }
    }
    return false;
  }

private:
  static bool Placed(double x, double y) { return std::isfinite(x) && std::isfinite(y); }
  // Far out, cells merge: their nodes are still tested one by one.
  long long CellOf(double value) const {
    return static_cast<long long>(std::clamp(std::floor(value / Cell), -1e15, 1e15));
  }
  static unsigned long long Key(long long x, long long y) {
    return (static_cast<unsigned long long>(x) << 32) ^ static_cast<unsigned long long>(y & 0xFFFFFFFFLL);
  }

  double Cell;
  std::unordered_map<unsigned long long, std::vector<const TNode*>> Cells;
};

}  // namespace

// ---- Start, steps and end ----

void TMainForm::StartDrag(TDragSource source) {
  FDragSource = source;
  FDragGlobal = QPoint(-1, -1);
  FDragMade = nullptr;
  QToolTip::hideText();
  if (ArrowNode) {
    TUndoList& undo = ArrowNode->Project->UndoList;
    FArrowTarget = ArrowNode->GetOutflowTarget(ArrowIndex);
    FArrowUndoMark = undo.Count() > 0 ? undo.GetItem(0) : nullptr;
    FArrowOnTarget = false;
  }
  SetDragCursor(true);
}

void TMainForm::DragMove(const QPoint& global) {
  FDragGlobal = global;
  // Only a node that takes the arrow now keeps it.
  FArrowOnTarget = false;
  bool accepted = false;
  if (Under(tcProject, global)) {
    accepted = tcProjectDragOver(tcProject->mapFromGlobal(global));
  } else if (Under(pbPalette, global)) {
    accepted = pbPaletteDragOver(pbPalette->mapFromGlobal(global));
  } else if (Under(pbDiagram, global)) {
    accepted = pbDiagramDragOver(pbDiagram->mapFromGlobal(global));
  }
  SetDragCursor(accepted);
}

void TMainForm::SetDragCursor(bool accepted) {
  QWidget* source = FDragSource == TDragSource::Palette ? static_cast<QWidget*>(pbPalette) : pbDiagram;
  source->setCursor(!accepted ? Qt::ForbiddenCursor : CopyMode ? Qt::DragCopyCursor : Qt::DragMoveCursor);
}

void TMainForm::EndDrag(bool cancelled) {
  FDragSource = TDragSource::None;
  if (ArrowNode) EndArrowDrag(!cancelled && FArrowOnTarget);
  ArrowNode = nullptr;
  pbDiagram->setCursor(Qt::CrossCursor);
  pbPalette->setCursor(Qt::ArrowCursor);
  pbDiagramEndDrag();
}

void TMainForm::pbDiagramEndDrag() {
  panDiagramResize();
  ProjectChanged();
}

// ---- Over the diagram ----

bool TMainForm::pbDiagramDragOver(const QPoint& pixel) {
  TProject* project = FCurrentProject;
  if (!project || !project->Display) return false;
  ShowPointerInfo(pixel, true);
  if (project->ReadOnly || (DragNode && DragNode->IsAutoImported(imPosition))) return false;
  const TDPoint pointer = DiagramWorld(pixel);
  bool accepted = true;
  if (DragNode) accepted = NodeDragOver(pointer);
  else if (ArrowNode) accepted = ArrowDragOver(pointer);
  // Qt paints once the step is over.
  return accepted;
}

bool TMainForm::NodeDragOver(const TDPoint& pointer) {
  TProject* project = FCurrentProject;
  TDPoint point = pointer;
  if (project->GridSnap && project->GridSize > 0)
    point = {RoundToMultiple(project->GridSize, point.X), RoundToMultiple(project->GridSize, point.Y)};
  const double dx = point.X - DragNode->X, dy = point.Y - DragNode->Y;
  if (dx == 0 && dy == 0 && !CopyMode) return true;
  TProject* source = DragNode->Project;
  // A node of another project moves there alone, onto the pointer itself.
  if (source != project && !CopyMode) return MoveToOtherProject(pointer);
  // A copy drags one node.
  if (CopyMode) DragNode->SelectOnly();
  // What moves keeps clear of the rest; a copy also of its original.
  const TOverlapGrid others(*project, !CopyMode);
  for (const TNode* node : source->Nodes)
    if (node->Selected && others.Overlaps({node->X + dx, node->Y + dy})) return false;
  if (CopyMode) {
    CopyMode = false;
    TNode* clone = CloneDraggedNode();
    if (source == PaletteProject.get()) clone->SetName("(new " + DragNode->Number + ")");
    clone->SetAutoImport(imPosition, false);
    // The node made is the drop's one undo step: Undo Now takes it away again, Redo brings it
    // back where it was dropped.
    clone->RecordUndo(uaNodeNew, false);
    DragNode = clone;
    FDragMade = clone;
    clone->SelectOnly();
  }
  // A drag of one node is one undo step however many steps it takes. A node made by this drag
  // has no earlier place to go back to: undoing its moves would strand it at the diagram's edge.
  const bool single = DragNode != FDragMade && project->SelectedCount(false) == 1;
  const std::vector<TNode*> nodes(project->Nodes.begin(), project->Nodes.end());
  for (TNode* node : nodes) {
    if (!node->Selected) continue;
    if (single) node->RecordUndo(uaNodeMove, false);
    node->SetPosition(node->X + dx, node->Y + dy);
  }
  return true;
}

bool TMainForm::MoveToOtherProject(const TDPoint& position) {
  TProject* project = FCurrentProject;
  if (TOverlapGrid(*project, false).Overlaps(position)) return false;
  TNode* source = DragNode;
  TNode* clone = CloneDraggedNode();
  clone->SetNumber(source->Number);
  clone->SetAutoImport(imPosition, false);
  source->RecordUndo(uaNodeDelete, false);
  DragNode = clone;
  FDragMade = clone;
  delete source;  // it leaves its project
  clone->SelectOnly();
  clone->SetPosition(position.X, position.Y);
  return true;
}

TNode* TMainForm::CloneDraggedNode() {
  TProject* project = FCurrentProject;
  TStringList lines;
  DragNode->WriteToList(lines, true);
  TNode* clone = project->CreateNode(DragNode->Type);
  // The text is in the source's file units, whatever this project's are.
  const TUnitsSystem reading = project->ReadingUnits;
  project->ReadingUnits = DragNode->Project->FileUnits;
  try {
    clone->ReadFromList(lines);
  } catch (...) {
    project->ReadingUnits = reading;
    delete clone;  // no half-read node stays behind
    throw;
  }
  project->ReadingUnits = reading;
  clone->Changed(true, true, true);
  return clone;
}

// ---- Outflow arrows ----

bool TMainForm::ArrowDragOver(const TDPoint& point) {
  TNode* target = FCurrentProject->NodeAtPosition(point, false, RelinkRadius);
  if (!target || ArrowNode->Project != FCurrentProject) return false;
  // Into a routing node, or back onto its own node, which clears the outflow.
  if (!IsRoutingType(target->Type) && target != ArrowNode) return false;
  ArrowNode->RecordUndo(uaNodeReroute, false);
  ArrowNode->SetOutflow(ArrowIndex, target->Number);
  FArrowOnTarget = true;
  return true;
}

void TMainForm::EndArrowDrag(bool keep) {
  if (keep || !ArrowNode) return;
  // Dropped where nothing takes it: the outflow goes back to what it was, and so does the list of
  // undo steps.
  if (ArrowNode->GetOutflowTarget(ArrowIndex) == FArrowTarget) return;
  ArrowNode->SetOutflow(ArrowIndex, FArrowTarget);
  TUndoList& undo = ArrowNode->Project->UndoList;
  if (undo.Count() > 0 && undo.GetItem(0) != FArrowUndoMark && undo.GetItem(0)->Node == ArrowNode &&
      undo.GetItem(0)->Action == uaNodeReroute)
    undo.Remove(undo.GetItem(0));
}

// ---- Over the tabs ----

bool TMainForm::tcProjectDragOver(const QPoint& pixel) {
  if (!DragNode) return false;
  const int index = tcProject->tabAt(pixel);
  if (index >= 0 && index != tcProject->currentIndex()) SelectTab(index);
  return true;
}
