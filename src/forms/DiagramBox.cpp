// The diagram's paint box.
#include "forms/DiagramBox.h"

#include <QPaintEvent>
#include <QPainter>

#include "platform/qt/QtCanvas.h"
#include "forms/AppException.h"

TDiagramBox::TDiagramBox(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setCursor(Qt::CrossCursor);
}

void TDiagramBox::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), Qt::white);
  if (!OnPaint) return;
  // Counted, so that a failure of the drawing is shown once the paint is over.
  const TPaintingScope painting;
  try {
    TQtCanvas canvas(painter, event->rect());
    OnPaint(canvas);
  } catch (const std::exception& error) {
    ApplicationException(error);
  }
}

void TDiagramBox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (OnResize) OnResize();
}
