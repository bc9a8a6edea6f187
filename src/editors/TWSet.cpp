// The tailwater setting frame.
#include "editors/TWSet.h"

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "editors/FieldValues.h"
#include "forms/AppException.h"
#include "forms/Input6.h"

namespace {

QRadioButton* NewRadio(QWidget* parent, const char* caption, const char* hint) {
  auto* button = new QRadioButton(QString::fromUtf8(caption), parent);
  button->setToolTip(QString::fromUtf8(hint));
  return button;
}

}  // namespace

TTWSetFrame::TTWSetFrame(QWidget* parent, const QString& caption) : QWidget(parent) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  Disch = new QGroupBox(caption, this);
  outer->addWidget(Disch);
  auto* layout = new QVBoxLayout(Disch);
  rbFree = NewRadio(Disch, "Free Discharge", "No tailwater restrictions");
  rbFixed = NewRadio(Disch, "Fixed Elevation", "Fixed tailwater elevation");
  rbDiff = NewRadio(Disch, "Below Headwater", "Tailwater is fixed distance from headwater");
  rbAuto = NewRadio(Disch, "Automatic  (Click Help for details)",
                    "Dynamic tailwater changes during routing");
  TWvalue = new TInput6Frame(Disch, {}, "Elev");
  for (QWidget* widget : {static_cast<QWidget*>(rbFree), static_cast<QWidget*>(rbFixed),
                          static_cast<QWidget*>(rbDiff), static_cast<QWidget*>(rbAuto),
                          static_cast<QWidget*>(TWvalue)})
    layout->addWidget(widget);
  const std::pair<QRadioButton*, void (TTWSetFrame::*)()> handlers[] = {
      {rbFree, &TTWSetFrame::rbFreeClick},
      {rbFixed, &TTWSetFrame::rbFixedClick},
      {rbDiff, &TTWSetFrame::rbDiffClick},
      {rbAuto, &TTWSetFrame::rbAutoClick}};
  for (const auto& [button, handler] : handlers)
    connect(button, &QRadioButton::clicked, this,
            [this, handler = handler] { RunHandler([&] { (this->*handler)(); }); });
  rbFree->setChecked(true);
  ValueOff();
}

void TTWSetFrame::SetSpec(const TTailwaterSetting& spec) {
  FSpec = spec;
  const bool automatic = spec.Mode == TTailwaterMode::Automatic;
  for (QRadioButton* button : {rbFree, rbFixed, rbDiff}) button->setEnabled(!automatic);
  rbAuto->setEnabled(automatic);
  switch (spec.Mode) {
    case TTailwaterMode::FreeDischarge:
      rbFree->setChecked(true);
      rbFreeClick();
      return;
    case TTailwaterMode::FixedElevation:
      rbFixed->setChecked(true);
      rbFixedClick();
      TWvalue->SetValue(spec.Value);
      return;
    case TTailwaterMode::BelowHeadwater:
      rbDiff->setChecked(true);
      rbDiffClick();
      TWvalue->SetValue(spec.Value);
      return;
    case TTailwaterMode::Automatic:
      rbAuto->setChecked(true);
      rbAutoClick();
      return;
  }
}

TTailwaterSetting TTWSetFrame::GetSpec() {
  if (isHidden()) return {};
  if (rbFixed->isChecked()) return {TTailwaterMode::FixedElevation, KeptValue(*TWvalue, FSpec.Value)};
  if (rbDiff->isChecked()) return {TTailwaterMode::BelowHeadwater, KeptValue(*TWvalue, FSpec.Value)};
  if (rbAuto->isChecked()) return {TTailwaterMode::Automatic, 0};
  return {};
}

void TTWSetFrame::rbFreeClick() { ValueOff(); }
void TTWSetFrame::rbAutoClick() { ValueOff(); }
void TTWSetFrame::rbFixedClick() { ValueOn("Elevation:", "Elev"); }
void TTWSetFrame::rbDiffClick() { ValueOn("Differential:", "ElevPlus"); }

void TTWSetFrame::ValueOff() {
  TWvalue->SetEnabled(false);
  TWvalue->Caption->clear();
}

void TTWSetFrame::ValueOn(const char* caption, const char* unitKey) {
  TWvalue->SetEnabled(true);
  TWvalue->Caption->setText(QString::fromUtf8(caption));
  TWvalue->SetUnitName(unitKey);
}
