// The table box: paints through the one table drawing routine and shows the column menu.
#include "reports/TablePaintBox.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QImage>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>

#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtServices.h"
#include "project/Settings.h"
#include "reports/TablePaint.h"

TTablePaintBox::TTablePaintBox(QWidget* parent) : QWidget(parent) {
  // The box keeps the table's size and stays at its container's top left.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void TTablePaintBox::AttachTable(TTableData* table) {
  FTable = table;
  setToolTip(table && Settings().HelpReminder ? QString("Right-click for options") : QString());
  Invalidate();
}

void TTablePaintBox::Invalidate() {
  FitToTable();
  update();
}

void TTablePaintBox::FitToTable() {
  if (!FTable) return;
  // A one-pixel surface at the box's resolution: the drawing sizes the box and draws next to
  // nothing, since only what lies within the surface is drawn.
  QImage surface(1, 1, QImage::Format_ARGB32_Premultiplied);
  constexpr double InchesPerMetre = 39.3700787;
  surface.setDotsPerMeterX(qRound(logicalDpiX() * InchesPerMetre));
  surface.setDotsPerMeterY(qRound(logicalDpiY() * InchesPerMetre));
  QPainter painter(&surface);
  TQtCanvas canvas(painter, QRect(0, 0, 1, 1));
  // The painted size is what the screen showed last; measuring is not showing.
  const int paintedWidth = FTable->PaintedWidth, paintedHeight = FTable->PaintedHeight;
  DrawTable(*FTable, *this, canvas, FTable->Shrink);
  FTable->PaintedWidth = paintedWidth;
  FTable->PaintedHeight = paintedHeight;
}

void TTablePaintBox::SetBoxSize(int width, int height) {
  setFixedSize(width, height);
  update();
}

void TTablePaintBox::FillColumnMenu(QMenu& menu) const {
  if (!FTable) return;
  for (int i = 0; i < FTable->ColumnCount(); ++i) {
    const TColData& column = FTable->Column(i);
    QAction* item = menu.addAction(ModelTextToQt(column.Title));
    item->setCheckable(true);
    item->setChecked(column.Visible);
    item->setData(i);
  }
}

void TTablePaintBox::paintEvent(QPaintEvent* event) {
  if (!FTable) return;
  QPainter painter(this);
  TQtCanvas canvas(painter, event->rect());
  DrawTable(*FTable, *this, canvas, FTable->Shrink);
}

void TTablePaintBox::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  if (!FTable) return;
  QMenu menu(this);
  FillColumnMenu(menu);
  QAction* chosen = menu.exec(event->globalPos());
  // Let the menu's closing finish before the table changes under it.
  QCoreApplication::processEvents();
  // The report may have rebuilt its columns meanwhile.
  const int column = chosen ? chosen->data().toInt() : -1;
  if (FTable && column >= 0 && column < FTable->ColumnCount()) ToggleTableColumn(*FTable, column);
}
