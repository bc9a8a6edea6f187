// Up/down arrows beside a plain whole-number field, stepping the number the field shows.
#pragma once

#include <QSpinBox>

class QLineEdit;

// A spin box of which only the arrows show: the number stays the field's own text, so that what
// is typed there, number or not, is checked by the dialog's OK. The arrows step the field's
// number within their range, and a number typed in the field moves them along; text that is no
// number leaves them where they were.
class TUpDownArrows : public QSpinBox {
public:
  TUpDownArrows(QWidget* parent, QLineEdit* field, int minimum, int maximum);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }
};
