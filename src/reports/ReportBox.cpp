// The page box of the report windows.
#include "reports/ReportBox.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "platform/qt/QtCanvas.h"

TReportBox::TReportBox(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, Qt::white);
  setPalette(colours);
  resize(sizeHint());
}

void TReportBox::SetBoxSize(int width, int height) {
  setFixedSize(std::max(width, 0), std::max(height, 0));
  move(0, 0);
  update();
}

void TReportBox::paintEvent(QPaintEvent* event) {
  if (!OnPaint) return;
  QPainter painter(this);
  TQtCanvas canvas(painter, event->rect());
  OnPaint(canvas);
}

void TReportBox::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && OnClick) {
    const QPoint at = event->position().toPoint();
    OnClick(at.x(), at.y());
  }
}

void TReportBox::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && OnDoubleClick) OnDoubleClick();
}
