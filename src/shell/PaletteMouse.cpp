// The node palette: its hints, the press that starts dragging a node type onto the diagram, and a
// drag that comes back over it.
#include <QMouseEvent>

#include "project/DiagDisp.h"
#include "project/Project.h"
#include "forms/DiagramBox.h"
#include "shell/Main.h"

namespace {

constexpr double PickRadius = 0.5;  // node diameters

TNode* PaletteNodeAt(TProject& palette, const QPoint& pixel) {
  if (!palette.Display) return nullptr;
  return palette.NodeAtPosition(palette.Display->ScreenToWorld({pixel.x(), pixel.y()}), false, PickRadius);
}

}  // namespace

void TMainForm::pbPaletteMouseMove(const QMouseEvent& event) {
  if (!PaletteProject) return;
  TNode* node = PaletteNodeAt(*PaletteProject, event.position().toPoint());
  if (!node) {
    ClearHint(pbPalette);
    return;
  }
  if (HintKey == THintKey{node, 0}) return;
  const std::string hint = "Drag to create a " + node->Name;
  ShowHint({node, 0}, hint, hint, pbPalette);
}

void TMainForm::pbPaletteMouseDown(const QMouseEvent& event) {
  if (!PaletteProject || event.button() != Qt::LeftButton) return;
  ArrowNode = nullptr;
  CopyMode = true;
  DragNode = PaletteNodeAt(*PaletteProject, event.position().toPoint());
  if (!DragNode) {
    PaletteProject->SelectAll(false);
    return;
  }
  // The palette's selection is the node type last picked.
  DragNode->SelectOnly();
  StartDrag(TDragSource::Palette);
}

bool TMainForm::pbPaletteDragOver(const QPoint& pixel) {
  if (!DragNode || !PaletteProject || DragNode->Project != PaletteProject.get()) return false;
  return PaletteNodeAt(*PaletteProject, pixel) == DragNode;
}
