// The diagram view of the main window: laying out the view and its scroll bars, fitting, zooming,
// panning, scrolling, and painting the diagram and the node palette.
#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include "exchange/DrawingLink.h"
#include "platform/Canvas.h"
#include "project/DiagDisp.h"
#include "project/Project.h"
#include "forms/DiagramBox.h"
#include "shell/GetXY.h"
#include "shell/Main.h"
#include "platform/qt/Attendance.h"

namespace {

constexpr double ZoomStep = 1.1;
constexpr double CloseupPixels = 100;  // a node symbol this many pixels across at the closest zoom
constexpr double FarthestPixels = 1;   // and at the farthest
constexpr double PanStep = 0.15;       // of the visible height, in every direction

// Lends the view a canvas for one paint, also when the drawing throws.
class TPaintCanvasScope {
public:
  TPaintCanvasScope(TDiagDisp& view, TCanvas& canvas) : FView(view) { FView.SetCanvas(&canvas); }
  ~TPaintCanvasScope() { FView.SetCanvas(nullptr); }
  TPaintCanvasScope(const TPaintCanvasScope&) = delete;
  TPaintCanvasScope& operator=(const TPaintCanvasScope&) = delete;

private:
  TDiagDisp& FView;
};

// The bar's page for a fraction of the whole: never 0, so the thumb stays something to hold,
// and not beyond the whole (a view wider than everything there is to see).
int PageSize(double fraction) {
  const int range = TMainForm::ScrollRange;
  if (!(fraction > 0) || !(fraction < 1)) return range;
  return std::clamp(static_cast<int>(std::lround(fraction * range)), 1, range);
}

int BarPosition(double fraction) {
  const double position = fraction * TMainForm::ScrollRange;
  if (!(position > 0)) return 0;
  return position >= TMainForm::ScrollRange ? TMainForm::ScrollRange : static_cast<int>(std::lround(position));
}

// Qt's maximum is the last position of the thumb's start, so it leaves out the page.
void SetBar(QScrollBar* bar, int page, int position) {
  bar->setPageStep(page);
  bar->setRange(0, TMainForm::ScrollRange - page);
  bar->setValue(std::clamp(position, 0, TMainForm::ScrollRange - page));
}

}  // namespace

void TMainForm::panDiagramResize() {
  if (!FCurrentProject || !FCurrentProject->Display) {
    SetBar(sbHoriz, ScrollRange, 0);
    SetBar(sbVert, ScrollRange, 0);
    pbDiagram->update();
    return;
  }
  TDiagDisp& view = *FCurrentProject->Display;
  view.SetVisibleAroundCentre();
  LayOutScrollBars(view.Visible, FCurrentProject->GetExtents(true));
  view.Invalidate();
}

void TMainForm::LayOutScrollBars(const TDRect& visible, const TDRect& extents) {
  const TDRect all = UnionDRect(visible, extents);
  const double width = all.X2 - all.X1;
  const double height = all.Y2 - all.Y1;
  SetBar(sbHoriz, PageSize((visible.X2 - visible.X1) / width), BarPosition((visible.X1 - all.X1) / width));
  // The bar runs downwards while Y runs upwards.
  SetBar(sbVert, PageSize((visible.Y2 - visible.Y1) / height), BarPosition((all.Y2 - visible.Y2) / height));
}

void TMainForm::FitView(const TDRect& rect) {
  if (!FCurrentProject || !FCurrentProject->Display) return;
  FCurrentProject->Display->FitWorldRect(rect);
  panDiagramResize();
}

// ---- Zoom ----

void TMainForm::ZoomTo(double scale) {
  FCurrentProject->Display->Scale = scale;
  panDiagramResize();
}

void TMainForm::DiagZoomInExecute() {
  if (!FCurrentProject || !FCurrentProject->Display || !(FCurrentProject->NodeDiam > 0)) return;
  const double limit = CloseupPixels / FCurrentProject->NodeDiam;
  const double scale = FCurrentProject->Display->Scale;
  if (scale < limit) ZoomTo(std::min(limit, scale * ZoomStep));
}

void TMainForm::DiagZoomOutExecute() {
  if (!FCurrentProject || !FCurrentProject->Display || !(FCurrentProject->NodeDiam > 0)) return;
  const double limit = FarthestPixels / FCurrentProject->NodeDiam;
  const double scale = FCurrentProject->Display->Scale;
  if (scale > limit) ZoomTo(std::max(limit, scale / ZoomStep));
}

void TMainForm::DiagZoomCloseupExecute() {
  if (!FCurrentProject || !FCurrentProject->Display || !(FCurrentProject->NodeDiam > 0)) return;
  ZoomTo(CloseupPixels / FCurrentProject->NodeDiam);
}

void TMainForm::DiagZoomFullExecute() {
  if (FCurrentProject) FitView(FCurrentProject->GetExtents(true));
}

void TMainForm::ZoomToSelection() {
  if (!FCurrentProject || FCurrentProject->SelectedCount(false) < 1) return;
  ActivateProject(FCurrentProject);
  FitView(FCurrentProject->GetExtents(false));
}

// ---- Pan ----

void TMainForm::MoveCentre(double dx, double dy) {
  if (!FCurrentProject || !FCurrentProject->Display) return;
  TDiagDisp& view = *FCurrentProject->Display;
  view.Centre.X += dx;
  view.Centre.Y += dy;
  panDiagramResize();
}

namespace {

// One pan step: a share of the visible height, also for the horizontal pans.
double PanDistance(const TProject* project) {
  if (!project || !project->Display) return 0;
  return PanStep * (project->Display->Visible.Y2 - project->Display->Visible.Y1);
}

}  // namespace

void TMainForm::DiagPanUpExecute() { MoveCentre(0, PanDistance(FCurrentProject)); }
void TMainForm::DiagPanDownExecute() { MoveCentre(0, -PanDistance(FCurrentProject)); }
void TMainForm::DiagPanRightExecute() { MoveCentre(PanDistance(FCurrentProject), 0); }
void TMainForm::DiagPanLeftExecute() { MoveCentre(-PanDistance(FCurrentProject), 0); }

void TMainForm::DiagPanToXYExecute() {
  if (!FCurrentProject || !FCurrentProject->Display) return;
  TDPoint point = FCurrentProject->Display->Centre;
  if (!AskXY(point, "Pan to Coordinate", FCurrentProject)) return;
  FCurrentProject->Display->Centre = point;
  ActivateProject(FCurrentProject);
  panDiagramResize();
}

void TMainForm::PanToNode(TNode* node, bool select) {
  if (!node || !node->Project || !node->Project->Display) return;
  node->Project->Display->Centre = {node->X, node->Y};
  ActivateProject(node->Project);
  panDiagramResize();
  if (select) node->SelectOnly();
  // A node without an entity of its own has nothing to flash: finding would only switch the
  // result layers on.
  if (node->Project->DrawingLinkActive && !node->AreaID.empty())
    ::FindDrawingEntity(*node->Project, node->AreaID);
}

// ---- The drawing link ----

void TMainForm::BringApplicationToFront() {
  if (isMinimized()) showNormal();
  RaiseWindow(this);
  activateWindow();
}

void TMainForm::TrackDrawingEntity(TProject* project, const std::string& id) {
  if (project) ::TrackDrawingEntity(*project, id, true);
}

void TMainForm::FindDrawingEntity(TProject* project, const std::string& id) {
  if (project) ::FindDrawingEntity(*project, id);
}

// ---- Scroll bars ----

void TMainForm::sbHorizScroll(int action) { ScrollBy(sbHoriz, action, true); }
void TMainForm::sbVertScroll(int action) { ScrollBy(sbVert, action, false); }

void TMainForm::ScrollBy(QScrollBar* bar, int action, bool horizontal) {
  if (!FCurrentProject || !FCurrentProject->Display) return;
  TDiagDisp& view = *FCurrentProject->Display;
  const double page = std::max(1, bar->pageStep());
  const double width = view.ClientWidth() / view.Scale;
  const double height = view.ClientHeight() / view.Scale;
  if (action == QAbstractSlider::SliderSingleStepSub || action == QAbstractSlider::SliderSingleStepAdd) {
    // A line left or up moves the view that way by a share of the client area.
    const double step = (action == QAbstractSlider::SliderSingleStepSub ? -1 : 1) * bar->singleStep() / page;
    if (horizontal) view.Centre.X += step * width;
    else view.Centre.Y -= step * height;
    panDiagramResize();
    bar->setSliderPosition(bar->value());
    return;
  }
  // Page, drag, ends: the view follows the thumb without laying the bars out again.
  const int current = bar->value();
  const int next = std::min(bar->sliderPosition(), bar->maximum());
  if (next == current) return;
  const double fraction = (next - current) / page;
  if (horizontal) view.Centre.X += fraction * width;
  else view.Centre.Y -= fraction * height;
  view.SetVisibleAroundCentre();
  view.Invalidate();
}

// ---- Painting ----

void TMainForm::pbDiagramPaint(TCanvas& canvas) {
  if (!FCurrentProject || !FCurrentProject->Display) {
    if (DiagramCaption.empty()) return;
    canvas.Font.Name = "Arial";
    canvas.Font.Height = -14;
    canvas.Font.Style.reset();
    canvas.Font.Style.set(fsBold);
    canvas.Font.Color = clBlack;
    canvas.Brush.Style = bsClear;
    const TPoint size = canvas.TextExtent(DiagramCaption);
    canvas.TextOut((pbDiagram->width() - size.X) / 2, (pbDiagram->height() - size.Y) / 2, DiagramCaption);
    return;
  }
  const TPaintCanvasScope lent(*FCurrentProject->Display, canvas);
  FCurrentProject->DrawDiagram(nullptr, true);
  if (BandShown) {
    // Dotted and inverting, so that it shows on any background.
    const QRect band = BandRect.normalized();
    canvas.Pen = TPen{clBlack, 1, psDot, pmNot};
    canvas.Brush.Style = bsClear;
    canvas.Rectangle({band.left(), band.top(), band.right() + 1, band.bottom() + 1});
  }
}

void TMainForm::pbPalettePaint(TCanvas& canvas) {
  if (!PaletteProject || !PaletteProject->Display) return;
  const TPaintCanvasScope lent(*PaletteProject->Display, canvas);
  PaletteProject->DrawDiagram(nullptr, true);
}

void TMainForm::pbPaletteResize() {
  if (!PaletteProject || !PaletteProject->Display) return;
  TDiagDisp& view = *PaletteProject->Display;
  const double width = PaletteWindow.X2 - PaletteWindow.X1;
  if (width > 0 && view.ClientWidth() > 0) view.Scale = view.ClientWidth() / width;
  view.Visible = PaletteWindow;
  view.ClientLeft = 0;
  view.ClientTop = 0;
  view.Invalidate();
}
