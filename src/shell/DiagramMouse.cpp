// The pointer on the routing diagram: pressing, moving and releasing the buttons, the double
// click, hints and the pointer's coordinates, the rubber band, middle-button panning and the
// pop-up menu.
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusBar>
#include <QToolTip>

#include <algorithm>
#include <cstdlib>

#include "platform/qt/QtServices.h"
#include "project/DiagDisp.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/Sutils.h"
#include "forms/DiagramBox.h"
#include "shell/Main.h"

namespace {

constexpr double PickRadius = 0.5;  // node diameters

TPoint ToPoint(const QPoint& pixel) { return {pixel.x(), pixel.y()}; }

// Hints of the model break their lines with carriage returns.
QString HintText(const std::string& text) {
  QString hint = ModelTextToQt(text);
  hint.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return hint;
}

QString Coordinate(const char* axis, double value) {
  return QString::fromLatin1(axis) + ModelTextToQt(FloatToStrF(value, 2));
}

}  // namespace

TDPoint TMainForm::DiagramWorld(const QPoint& pixel) const {
  if (!FCurrentProject || !FCurrentProject->Display) return {};
  return FCurrentProject->Display->ScreenToWorld(ToPoint(pixel));
}

// ---- Press ----

void TMainForm::pbDiagramMouseDown(const QMouseEvent& event) {
  TProject* project = FCurrentProject;
  if (!project || !project->Display) return;
  const Qt::MouseButton button = event.button();
  const Qt::KeyboardModifiers keys = event.modifiers();
  const bool ctrl = keys & Qt::ControlModifier;
  DownPixel = event.position().toPoint();
  DownWorld = DiagramWorld(DownPixel);
  // Centre on the node pressed, or on the point.
  if (button == Qt::LeftButton && ctrl && (keys & Qt::ShiftModifier)) {
    const TNode* node = project->NodeAtPosition(DownWorld, false, PickRadius);
    project->Display->Centre = node ? TDPoint{node->X, node->Y} : DownWorld;
    panDiagramResize();
    return;
  }
  if (button == Qt::MiddleButton) {
    pbDiagram->setCursor(Qt::SizeAllCursor);
    return;
  }
  ArrowNode = nullptr;
  CopyMode = ctrl || project->ReadOnly;
  DragNode = project->NodeAtPosition(DownWorld, false, PickRadius);
  const bool leftOrRight = event.buttons() & (Qt::LeftButton | Qt::RightButton);
  // A Ctrl click is finished on release.
  if (DragNode) {
    if (ctrl || !leftOrRight) return;
    if (!DragNode->Selected) DragNode->SelectOnly();
    if (button == Qt::LeftButton) DragNode->RestoreReports();
    return;
  }
  if (event.buttons() & Qt::LeftButton) {
    const TFlowItem arrow = project->ArrowAtPosition(DownWorld);
    if (arrow.Node) {
      ArrowNode = arrow.Node;
      ArrowIndex = arrow.Outflow;
      StartDrag(TDragSource::Diagram);
      return;
    }
  }
  if (!leftOrRight || ctrl) return;
  project->SelectAll(false);
  StartRubberBand(DownPixel);
}

// ---- Move ----

void TMainForm::pbDiagramMouseMove(const QMouseEvent& event) {
  TProject* project = FCurrentProject;
  if (!project || !project->Display) return;
  const QPoint pixel = event.position().toPoint();
  // The point grabbed stays under the pointer.
  if (pbDiagram->cursor().shape() == Qt::SizeAllCursor && (event.buttons() & Qt::MiddleButton)) {
    ClearHint(pbDiagram);
    const TDPoint now = DiagramWorld(pixel);
    project->Display->Centre.X += DownWorld.X - now.X;
    project->Display->Centre.Y += DownWorld.Y - now.Y;
    panDiagramResize();
    return;
  }
  const int threshold = QApplication::startDragDistance();
  const QPoint moved = pixel - DownPixel;
  if (!Dragging() && (event.buttons() & Qt::LeftButton) && DragNode && DragNode->Project == project &&
      (std::abs(moved.x()) >= threshold || std::abs(moved.y()) >= threshold)) {
    StartDrag(TDragSource::Diagram);
    DragMove(event.globalPosition().toPoint());
    return;
  }
  ShowPointerInfo(pixel, false);
  if (BandShown) StretchRubberBand(pixel);
}

void TMainForm::ShowPointerInfo(const QPoint& pixel, bool dragging) {
  TProject* project = FCurrentProject;
  const TDPoint point = DiagramWorld(pixel);
  if (dragging) {
    QToolTip::hideText();
  } else {
    THintKey key;
    Qt::CursorShape cursor = Qt::CrossCursor;
    if (TNode* node = project->NodeAtPosition(point, false, PickRadius)) {
      key = {node, 0};
    } else if (const TFlowItem arrow = project->ArrowAtPosition(point); arrow.Node) {
      cursor = Qt::PointingHandCursor;
      key = {arrow.Node, arrow.Outflow};
    }
    std::string shortPart, longPart;
    if (key.Node) DiagramHintTexts(key, shortPart, longPart);
    pbDiagram->setCursor(cursor);
    if (!key.Node) {
      ClearHint(pbDiagram);
    } else if (!(key == HintKey)) {
      // A hint on show keeps its text: it goes, and the next move brings the new one.
      if (QToolTip::isVisible()) QToolTip::hideText();
      else ShowHint(key, shortPart, longPart, pbDiagram);
    } else if (statusBar()->currentMessage() != HintText(longPart)) {
      // The node under the pointer was renamed or renumbered meanwhile.
      ShowHint(key, shortPart, longPart, pbDiagram);
    }
  }
  StatusX->setText(Coordinate("X=", point.X));
  StatusY->setText(Coordinate("Y=", point.Y));
  StatusX->repaint();
  StatusY->repaint();
}

void TMainForm::DiagramHintTexts(const THintKey& key, std::string& shortPart, std::string& longPart) const {
  TNode& node = const_cast<TNode&>(*key.Node);  // the hint texts only read the node
  if (key.Outflow == 0) {
    shortPart = node.Name + (Settings().ExtToolTips ? node.GetHintText() : std::string());
    longPart = node.GetLabelWithName();
  } else {
    const std::string outflow = OutflowName(key.Outflow) + " Outflow";
    shortPart = outflow + (Settings().ExtToolTips ? node.GetOutflowHintText(key.Outflow) : std::string());
    longPart = node.GetLabel() + " " + outflow;
  }
}

void TMainForm::RefreshDiagramHint() {
  // The palette's nodes never change; a node of a project no longer shown has lost its hint.
  if (!HintKey.Node || !FCurrentProject || HintKey.Node->Project != FCurrentProject) return;
  std::string shortPart, longPart;
  DiagramHintTexts(HintKey, shortPart, longPart);
  if (statusBar()->currentMessage() != HintText(longPart)) ShowHint(HintKey, shortPart, longPart, pbDiagram);
}

void TMainForm::ShowHint(const THintKey& key, const std::string& shortPart, const std::string& longPart,
                         QWidget* box) {
  box->setToolTip(HintText(shortPart));
  statusBar()->showMessage(HintText(longPart));
  HintKey = key;
}

void TMainForm::ClearHint(QWidget* box) {
  if (HintKey.Node || !box->toolTip().isEmpty()) {
    QToolTip::hideText();
    statusBar()->clearMessage();
  }
  box->setToolTip({});
  HintKey = {};
}

// ---- Release and double click ----

void TMainForm::pbDiagramMouseUp(const QMouseEvent& event) {
  TProject* project = FCurrentProject;
  if (!project) {
    if (event.button() == Qt::LeftButton) panDiagramClick();
    return;
  }
  if (BandShown) EndRubberBand();
  if ((event.modifiers() & Qt::ControlModifier) && DragNode &&
      project->NodeAtPosition(DiagramWorld(event.position().toPoint()), false, PickRadius) == DragNode)
    DragNode->SetSelected(!DragNode->Selected);
  if (event.button() == Qt::RightButton) {
    PopupMenuPopup();
    if (!PopupMenu->isEmpty()) PopupMenu->popup(event.globalPosition().toPoint());
  }
}

void TMainForm::pbDiagramDblClick() {
  TProject* project = FCurrentProject;
  if (!project || project->SelectedCount(false) != 1) return;
  const TNode* node = project->FirstSelected(false);
  // A node that holds data or a name of its own has something to report; a new one is edited.
  const bool reported = node->IsCalcNode() && (node->IsDescribed() || !node->Name.starts_with("(new"));
  UpdateEnabling();
  (reported ? ActionViewReport : ActionNodeEdit)->trigger();
}

// ---- Rubber band ----

void TMainForm::StartRubberBand(const QPoint& pixel) {
  BandRect = QRect(pixel, pixel);
  BandShown = true;
  pbDiagram->update();
}

void TMainForm::StretchRubberBand(const QPoint& pixel) {
  BandRect.setBottomRight(pixel);
  const TDPoint a = DiagramWorld(BandRect.topLeft());
  const TDPoint b = DiagramWorld(pixel);
  // Whichever way it was drawn, borders included.
  const double x1 = std::min(a.X, b.X), x2 = std::max(a.X, b.X);
  const double y1 = std::min(a.Y, b.Y), y2 = std::max(a.Y, b.Y);
  for (TNode* node : FCurrentProject->Nodes)
    node->SetSelected(node->X >= x1 && node->X <= x2 && node->Y >= y1 && node->Y <= y2);
  pbDiagram->update();
}

void TMainForm::EndRubberBand() {
  BandShown = false;
  pbDiagram->update();
}
