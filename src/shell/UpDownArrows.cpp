// Up/down arrows beside a plain whole-number field.
#include "shell/UpDownArrows.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>

TUpDownArrows::TUpDownArrows(QWidget* parent, QLineEdit* field, int minimum, int maximum) : QSpinBox(parent) {
  setRange(minimum, maximum);
  setFocusPolicy(Qt::NoFocus);
  // The spin box's own text would only repeat the field's, clipped to the arrows' width.
  lineEdit()->hide();
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(this, &QSpinBox::valueChanged, field, [field](int value) { field->setText(QString::number(value)); });
  connect(field, &QLineEdit::textEdited, this, [this](const QString& text) {
    bool number = false;
    const int value = text.trimmed().toInt(&number);
    const QSignalBlocker quiet(this);
    if (number) setValue(value);
  });
}

QSize TUpDownArrows::sizeHint() const {
  // As wide as the style draws the arrow buttons, with the frame on their left.
  QStyleOptionSpinBox option;
  initStyleOption(&option);
  const int height = QSpinBox::sizeHint().height();
  constexpr int Probe = 200;
  option.rect = QRect(0, 0, Probe, height);
  const QRect up = style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, this);
  const int frame = style()->pixelMetric(QStyle::PM_SpinBoxFrameWidth, &option, this);
  return {Probe - up.left() + frame, height};
}
