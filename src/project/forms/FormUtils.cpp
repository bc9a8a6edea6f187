// Small helpers every form uses.
#include "project/forms/FormUtils.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QSignalBlocker>
#include <QTableView>
#include <QWidget>

#include <vector>

#include "platform/qt/DialogPlacement.h"
#include "project/Settings.h"

void SetCheckedSilently(QAbstractButton* box, bool checked) {
  const QSignalBlocker blocker(box);
  box->setChecked(checked);
}

void ScaleGridToScreen(QTableView* grid) { ScaleGridToScreen(grid, grid->logicalDpiX()); }

void ScaleGridToScreen(QTableView* grid, int dotsPerInch) {
  if (!Settings().ResizeGrids) return;
  // Designed at 96 dots per inch; the 0.96 keeps screens just above that as they are.
  const double factor = dotsPerInch / 96.0 * 0.96;
  QHeaderView* columns = grid->horizontalHeader();
  if (factor > 1) {
    for (int column = 0; column < columns->count(); ++column) {
      const int width = columns->sectionSize(column);
      if (width > 1) columns->resizeSection(column, static_cast<int>(factor * width));
    }
  }
  const int gridLineWidth = grid->showGrid() ? 1 : 0;
  const int textHeight = QFontMetrics(grid->font()).height();  // the height of "Hy": ascent + descent
  QHeaderView* rows = grid->verticalHeader();
  rows->setDefaultSectionSize(std::max(rows->defaultSectionSize(), textHeight + gridLineWidth + 1));
}

namespace {

// A window larger than the screen it comes back on, or partly off it, is cut to the screen's
// free area and moved onto it (never below its least size): a placement saved on a larger or
// coarser screen would leave its edges, scroll bars and status bar out of reach.
void FitToScreen(QWidget& form) {
  const QRect bounds = form.geometry();
  const QScreen* screen = QGuiApplication::screenAt(QPoint(bounds.center().x(), bounds.top() + 5));
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  const QMargins frame = DialogFrameMargins(form);
  const QSize size = bounds.size().boundedTo(area.size().shrunkBy(frame)).expandedTo(form.minimumSize());
  const QRect framed = QRect(bounds.topLeft(), size).marginsAdded(frame);
  const QRect placed = PlaceDialogFrame(framed, framed, area);
  form.setGeometry(QRect(placed.topLeft() + QPoint(frame.left(), frame.top()), size));
}

}  // namespace

void RestoreFormPlacement(QWidget* form, const std::string& formName, const QSize& designedSize) {
  const TFormPlacement placement = ReadFormPlacement(formName);
  std::vector<TMonitorRect> monitors;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect area = screen->geometry();
    monitors.push_back({area.left(), area.top(), area.right() + 1, area.bottom() + 1});
  }
  form->resize(designedSize);
  switch (ChooseFormPlacement(placement, monitors)) {
    case TPlacementAction::UseStoredBounds:
      form->setGeometry(placement.Left, placement.Top, placement.Width, placement.Height);
      break;
    case TPlacementAction::CenterStoredSize:
      form->resize(placement.Width, placement.Height);
      [[fallthrough]];
    case TPlacementAction::CenterDesigned:
      // The screen of the window it is opened from, title bar counted in.
      PlaceDialogOnOwnerScreen(*form, true);
      break;
  }
  FitToScreen(*form);
  if (placement.HasState && placement.State == wsMaximized) form->setWindowState(Qt::WindowMaximized);
}

void SaveFormPlacement(const QWidget* form, const std::string& formName) {
  TFormPlacement placement;
  placement.State = form->isMaximized() ? wsMaximized : form->isMinimized() ? wsMinimized : wsNormal;
  const QRect bounds = form->normalGeometry().isValid() ? form->normalGeometry() : form->geometry();
  placement.Left = bounds.left();
  placement.Top = bounds.top();
  placement.Width = bounds.width();
  placement.Height = bounds.height();
  WriteFormPlacement(formName, placement);
}
