// The captioned numeric field.
#include "forms/Input1.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/qt/QtServices.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Uunits.h"
#include "forms/AppException.h"
#include "forms/FrameProject.h"
#include "forms/InputUtils.h"

// Runs a captioned edit field whose text is checked, parsed and formatted by a unit of measure.
// The unit is bound late, because its project is found from the widgets around the frame: the key
// waits in FUnitKey until EnsureUnit passes it to SetUnitName. Numbers go in through SetValue and
// SetText and come out through GetText and GetValue. A change of text leads to FieldChange, which
// sets FValid, and UpdateColors colours the field from FValid and FShown.
std::string StripCaption(const std::string& caption) {
  std::string words;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    const char c = caption[i];
    if (c == ':') continue;
    if (c == '&') {
      // "&&" is a literal ampersand; a single one only marks the hot key.
      if (i + 1 < caption.size() && caption[i + 1] == '&') {
        words += '&';
        ++i;
      }
      continue;
    }
    words += c;
  }
  return words;
}

int32_t RoundHalfEven(double x) {
  constexpr double lowest = std::numeric_limits<int32_t>::min();
  constexpr double highest = std::numeric_limits<int32_t>::max();
  // NaN passes through clamp unchanged, and converting it to an integer is undefined, so it
  // becomes 0.
  if (std::isnan(x)) return 0;
  // std::nearbyint rounds in the default mode, which sends halves to the even neighbour.
  const double rounded = std::nearbyint(x);
  // Clipped while still a double, since casting a value out of range is undefined. For example 2.5
  // gives 2, 3.5 gives 4 and 3e9 gives 2147483647.
  return static_cast<int32_t>(std::clamp(rounded, lowest, highest));
}

TInput1Frame::TInput1Frame(QWidget* parent, const QString& caption, const std::string& unitKey)
    : QWidget(parent), FUnitKey(unitKey) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Caption = new QLabel(caption, this);
  Field = new QLineEdit(this);
  Units = new QLabel(this);
  Units->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Caption->setBuddy(Field);
  layout->addWidget(Caption);
  layout->addWidget(Field, 1);
  layout->addWidget(Units);
  // A squeezed layout must still show a value such as "9999.00" whole, never its last digits.
  Field->setMinimumWidth(Field->fontMetrics().horizontalAdvance(QStringLiteral("00000.000")) + 8);
  setFocusProxy(Field);
  // The focus events go to Field and not to the frame, so leaving the field is seen through a
  // filter.
  Field->installEventFilter(this);
  connect(Field, &QLineEdit::textChanged, this, [this] { RunHandler([this] { FieldChange(); }); });
  connect(Field, &QLineEdit::returnPressed, this, [this] { RunHandler([this] { Reformat(); }); });
}

void TInput1Frame::EnsureUnit() {
  if (FUnit != nullptr) return;
  // The key is moved out first: SetUnitName takes a reference and clears FUnitKey, which would
  // empty its own argument.
  const std::string key = std::exchange(FUnitKey, {});
  SetUnitName(key);
}

void TInput1Frame::SetUnitName(const std::string& key) {
  FUnitKey.clear();
  // The number is read with the old unit before FUnit changes. It is then in internal units, which
  // the new unit can format.
  bool reexpress = false;
  double value = 0;
  if (FUnit != nullptr && FProject != nullptr) {
    try {
      value = FUnit->ParseInput(GetText());
      reexpress = true;
    } catch (const Exception&) {
      // Text the old unit cannot read stays as the user typed it.
    }
  }
  FProject = GetFrameProject(this);
  // FUnit is set even without a project, so EnsureUnit will not look again; a frame bound too
  // early needs another SetUnitName.
  FUnit = FProject != nullptr ? &FProject->GetIOUnit(key) : &NoProjectUnit();
  Units->setText(ModelTextToQt(FUnit->InputCaption()));
  if (reexpress) SetText(FUnit->FormatValue(value, false));
}

void TInput1Frame::SetValue(double x) {
  EnsureUnit();
  SetText(FUnit->FormatValue(x, false));
}

void TInput1Frame::SetValueOrBlank(double x) {
  if (x != 0)
    SetValue(x);
  else
    SetText({});
}

void TInput1Frame::SetIntValue(int n) { SetValue(n); }

void TInput1Frame::SetText(const std::string& text) {
  EnsureUnit();
  // Stored before setText, whose change signal leads to GetText, where the field is compared with
  // FSetName.
  if (FileNames) FSetName = FileNameToQt(text);
  Field->setText(FileNames ? FSetName : ModelTextToQt(text));  // FieldChange colours it
  // From its start: a value wider than the field shows its leading digits, not ".00".
  Field->setCursorPosition(0);
}

std::string TInput1Frame::GetText() {
  EnsureUnit();
  if (FileNames) {
    const QString text = Field->text();
    // A name with a leading blank keeps it when SetText put it there, but loses it when typed.
    return FileNameFromQt(text == FSetName ? text : text.trimmed());
  }
  return Trim(FieldTextToModel(Field->text()));
}

double TInput1Frame::GetValue() {
  // GetText binds the unit, so FUnit can be used below.
  const std::string text = GetText();
  try {
    return FUnit->ParseInput(text);
  } catch (const Exception& e) {
    throw EInputError(CaptionText() + " " + e.Message, this, -1, -1, e.HelpContext);
  }
}

// Only an empty field counts as 0; text that cannot be read still raises the error.
double TInput1Frame::GetValueOrZero() { return GetText().empty() ? 0 : GetValue(); }

int32_t TInput1Frame::GetRoundedValue() { return RoundHalfEven(GetValue()); }

bool TInput1Frame::SameAsValue(double x) {
  const std::string text = GetText();
  // Compares texts and not numbers, so the same number written with other digits counts as
  // changed.
  return text == FUnit->FormatValue(x, false);
}

const TUnit* TInput1Frame::GetUnit() {
  EnsureUnit();
  return FUnit;
}

std::string TInput1Frame::CaptionText() const { return StripCaption(QtTextToModel(Caption->text())); }

bool TInput1Frame::CanFocus() const {
  return Field->isEnabled() && Field->isVisible() && !Field->isReadOnly();
}

void TInput1Frame::SetFocus() {
  if (CanFocus()) Field->setFocus(Qt::OtherFocusReason);
}

void TInput1Frame::SetEnabled(bool on) {
  EnsureUnit();
  setEnabled(on);
  Caption->setEnabled(on);
  Units->setEnabled(on);
  // A field disabled on its own keeps its colours; only the frame's state blanks it.
  if (!Field->testAttribute(Qt::WA_ForceDisabled)) {
    FShown = on;
    UpdateColors();
  }
}

void TInput1Frame::Reformat() {
  EnsureUnit();
  // A unit that is not numeric leaves the text as typed.
  if (!FUnit->IsNumeric()) return;
  try {
    SetText(FUnit->FormatValue(FUnit->ParseInput(GetText()), false));
  } catch (const Exception&) {
    FValid = false;
    UpdateColors();
  }
}

void TInput1Frame::FieldChange() {
  // GetText would bind the unit here, perhaps before the frame sits in its dialog. The text is
  // checked when the frame is shown instead.
  if (FUnit == nullptr) return;
  FValid = FUnit->IsValidInput(GetText());
  UpdateColors();
}

void TInput1Frame::UpdateColors() { SetFieldColors(Field, FShown, FValid); }

void TInput1Frame::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  RunHandler([this] {
    EnsureUnit();
    FieldChange();
  });
}

bool TInput1Frame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Field && event->type() == QEvent::FocusOut)
    RunHandler([this] { Reformat(); });
  // The base filter lets the event through, so the field still handles its own loss of focus.
  return QWidget::eventFilter(watched, event);
}
