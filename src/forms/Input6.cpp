// The numeric field with an up/down button.
#include "forms/Input6.h"

#include <QLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "project/PXTypes.h"
#include "project/Uunits.h"
#include "forms/AppException.h"

bool StepWithin(double value, double increment, double minimum, double maximum, bool up,
                double& stepped) {
  const double candidate = up ? value + increment : value - increment;
  if (candidate < minimum || candidate > maximum) return false;
  stepped = candidate;
  return true;
}

namespace {

QToolButton* NewArrow(Qt::ArrowType arrow, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setArrowType(arrow);
  button->setAutoRepeat(true);
  button->setFocusPolicy(Qt::NoFocus);
  button->setFixedSize(16, 11);
  return button;
}

}  // namespace

TInput6Frame::TInput6Frame(QWidget* parent, const QString& caption, const std::string& unitKey)
    : TInput1Frame(parent, caption, unitKey) {
  UpDown = new QWidget(this);
  auto* arrows = new QVBoxLayout(UpDown);
  arrows->setContentsMargins(0, 0, 0, 0);
  arrows->setSpacing(0);
  UpButton = NewArrow(Qt::UpArrow, UpDown);
  DownButton = NewArrow(Qt::DownArrow, UpDown);
  arrows->addWidget(UpButton);
  arrows->addWidget(DownButton);
  // The button sits right of the field, before the units label.
  auto* row = static_cast<QBoxLayout*>(layout());
  row->insertWidget(row->indexOf(Field) + 1, UpDown);
  connect(UpButton, &QToolButton::clicked, this, [this] { RunHandler([this] { UpDownClick(true); }); });
  connect(DownButton, &QToolButton::clicked, this,
          [this] { RunHandler([this] { UpDownClick(false); }); });
}

void TInput6Frame::UpDownClick(bool up) {
  const TUnit* unit = GetUnit();
  if (unit == nullptr || !isEnabled() || !isVisible() || !Field->isEnabled() || Field->isReadOnly())
    return;
  if (Increment == 0) Increment = 1 / unit->Factor();
  if (MinValue == 0) MinValue = unit->MinValue();
  if (MaxValue == 0) MaxValue = unit->MaxValue();
  try {
    double stepped = 0;
    if (StepWithin(GetValueOrZero(), Increment, MinValue, MaxValue, up, stepped)) {
      SetValue(stepped);
      GetValue();  // the unit may round the stepped value out of its range
    }
  } catch (const Exception&) {
    // Text that does not parse, or lies outside the unit's range, restarts from the bottom.
    SetValue(MinValue != 0 ? std::max(Increment, MinValue) : 0);
  }
}
