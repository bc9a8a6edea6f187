// The storm duration panel: the mode choice enables the duration only for Scale and Trim.
#include "runoff/forms/StormDuratFrame.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>

#include "platform/qt/QtServices.h"
#include "runoff/forms/RainfallFormUtils.h"

TStormDuratFrame::TStormDuratFrame(TProject* project, QWidget* parent) : QWidget(parent) {
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  ModeCaption = new QLabel(tr("Duration Mode:"), this);
  ModeFrame = new QComboBox(this);
  ModeCaption->setBuddy(ModeFrame);
  DuratFrame = new TUnitField(tr("Storm D&uration:"), project, "StormDurat", this);
  layout->addWidget(ModeCaption, 0, 0);
  layout->addWidget(ModeFrame, 0, 1);
  layout->addWidget(DuratFrame, 1, 0, 1, 2);
  connect(ModeFrame, &QComboBox::currentIndexChanged, this, &TStormDuratFrame::ModeFieldChange);
}

void TStormDuratFrame::EnsureItems() {
  if (ModeFrame->count() > 0) return;
  const QSignalBlocker blocker(ModeFrame);
  for (int mode = 0; mode < DurationModeCount; ++mode)
    ModeFrame->addItem(ModelTextToQt(DurationModeToStr(static_cast<TDurationMode>(mode))));
  UpdateEnabled();
}

TDurationMode TStormDuratFrame::GetMode() const {
  const int index = ModeFrame->currentIndex();
  return index > 0 ? static_cast<TDurationMode>(index) : TDurationMode::Default;
}

void TStormDuratFrame::SetMode(TDurationMode mode) {
  EnsureItems();
  ModeFrame->setCurrentIndex(static_cast<int>(mode));
  UpdateEnabled();
}

double TStormDuratFrame::GetDuration() const {
  return DuratFrame->isEnabled() ? DuratFrame->GetValue() : 0;
}

void TStormDuratFrame::SetDuration(double seconds) {
  EnsureItems();
  DuratFrame->SetValue(seconds);
}

void TStormDuratFrame::SetModeAndDuration(TDurationMode mode, double seconds) {
  SetMode(mode);
  SetDuration(seconds);
}

void TStormDuratFrame::UpdateEnabled() {
  DuratFrame->setEnabled(GetMode() != TDurationMode::Default);
}
