// Painted from the shapes of data/icons/pluvexis.svg on a 64-unit square, so the icon needs no
// image reader and stays sharp at every size.
#include "shell/ProgramIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

void PaintIcon(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor("#2a5d8f"), 2));
  painter.setBrush(QColor("#eaf3fb"));
  painter.drawRoundedRect(QRectF(2, 2, 60, 60), 10, 10);

  painter.setPen(QPen(QColor("#5a6470"), 2));
  painter.drawLine(QPointF(10, 54), QPointF(56, 54));
  painter.drawLine(QPointF(10, 54), QPointF(10, 14));

  // The hydrograph: a quick rise to the peak and a long recession.
  QPainterPath curve(QPointF(10, 53));
  curve.cubicTo(18, 53, 20, 24, 27, 24);
  curve.cubicTo(35, 24, 40, 50, 56, 52);
  QPainterPath area = curve;
  area.lineTo(56, 53);
  area.closeSubpath();
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor("#9cc8ec"));
  painter.drawPath(area);
  painter.setPen(QPen(QColor("#1d5f9e"), 3));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(curve);

  QPainterPath drop(QPointF(46, 7));
  drop.cubicTo(42, 14, 38, 19, 38, 24);
  drop.cubicTo(38, 29, 42, 32, 46, 32);
  drop.cubicTo(50, 32, 54, 29, 54, 24);
  drop.cubicTo(54, 19, 50, 14, 46, 7);
  drop.closeSubpath();
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor("#1f78c8"));
  painter.drawPath(drop);
}

}  // namespace

QIcon ProgramIcon() {
  QIcon icon;
  for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.scale(size / 64.0, size / 64.0);
    PaintIcon(painter);
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}
