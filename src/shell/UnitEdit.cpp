// The single unit editor.
#include "shell/UnitEdit.h"

#include <QPushButton>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <cmath>

#include "platform/qt/QtServices.h"
#include "project/PXTypes.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "project/Uunits.h"
#include "forms/AppException.h"

namespace {

constexpr int ScaleWarningHelp = 6077;
constexpr int MaxDecimals = 9;

QLineEdit* NewEdit(QWidget* parent, const std::string& text) {
  auto* edit = new QLineEdit(ModelTextToQt(text), parent);
  return edit;
}

std::string EditText(const QLineEdit* edit) { return QtTextToModel(edit->text()); }

// Whether x is 10 to a whole power (0.01, 1, 100).
bool IsPowerOfTen(double x) {
  if (!(x > 0)) return false;
  const double exponent = std::log10(x);
  return std::fabs(exponent - std::round(exponent)) < 1e-9;
}

}  // namespace

std::string FactorText(double factor) {
  if (factor > 0 && factor < 1) return "1/" + FloatToStrG(1 / factor, 6);
  return FloatToStrG(factor);
}

TUnitEditForm::TUnitEditForm(QWidget* parent, TUnit* unit, const std::string& currency)
    : TDialog1Form(parent), FUnit(unit), FCurrency(currency) {
  setObjectName(QStringLiteral("UnitEditForm"));
  setWindowTitle(QStringLiteral("Customize Unit Definition"));
  auto* form = new QFormLayout(ClientArea);
  UnitName = new QLabel(ModelTextToQt(unit->DisplayName()), ClientArea);
  form->addRow(UnitName);
  MaxValue = NewEdit(ClientArea, FloatToStrG(unit->Maximum()));
  MinValue = NewEdit(ClientArea, FloatToStrG(unit->Minimum()));
  DecimalPlaces = new QSpinBox(ClientArea);
  DecimalPlaces->setRange(0, MaxDecimals);
  DecimalPlaces->setValue(std::min(unit->Decimals(), MaxDecimals));
  ShortSymbol = NewEdit(ClientArea, unit->ShortLabel());
  LongSymbol = NewEdit(ClientArea, unit->LongLabel());
  FactorValue = NewEdit(ClientArea, FactorText(unit->RawFactor()));
  SystemValue = new QLabel(ModelTextToQt(UnitsSystemToStr(unit->UnitsSystem())), ClientArea);
  TypeValue = new QLabel(ModelTextToQt(UnitTypeToStr(unit->UnitType(), unit->IsCost())), ClientArea);
  InputSelect = new QCheckBox(QStringLiteral("&Input"), ClientArea);
  ReportSelect = new QCheckBox(QStringLiteral("&Reports"), ClientArea);
  InputSelect->setChecked(unit->Use() != TUnitsUse::Reports);
  ReportSelect->setChecked(unit->Use() != TUnitsUse::Input);
  auto* use = new QHBoxLayout();
  use->addWidget(InputSelect);
  use->addWidget(ReportSelect);
  FactorMessage = new QLabel(ClientArea);
  FactorMessage->setWordWrap(true);
  form->addRow(QStringLiteral("&Maximum Value:"), MaxValue);
  form->addRow(QStringLiteral("Minimum Value:"), MinValue);
  form->addRow(QStringLiteral("&Decimal Places:"), DecimalPlaces);
  form->addRow(QStringLiteral("&Short Symbol:"), ShortSymbol);
  form->addRow(QStringLiteral("&Long Symbol:"), LongSymbol);
  form->addRow(QStringLiteral("Scale &Factor:"), FactorValue);
  form->addRow(QStringLiteral("Units System:"), SystemValue);
  form->addRow(QStringLiteral("Unit Type:"), TypeValue);
  form->addRow(QStringLiteral("Use For:"), use);
  form->addRow(FactorMessage);
  if (BaseUnitToStr(unit->UnitType(), unit->UnitsSystem()).empty())
    for (QLineEdit* edit : {ShortSymbol, LongSymbol, FactorValue}) edit->setEnabled(false);
  connect(DecimalPlaces, &QSpinBox::valueChanged, this, [this] { DecimalPlacesChange(); });
  for (QLineEdit* edit : {ShortSymbol, LongSymbol, FactorValue})
    connect(edit, &QLineEdit::textEdited, this, [this] { ScaleChange(); });
  FFilling = false;
  FScaleChanged = false;
}

void TUnitEditForm::DecimalPlacesChange() {
  if (FFilling) return;
  const double minimum = StrToFloatDef(EditText(MinValue), 0);
  // A minimum that is a power of ten acts as the display step, so it follows the decimals.
  if (IsPowerOfTen(minimum))
    MinValue->setText(ModelTextToQt(FloatToStrG(std::pow(10.0, -DecimalPlaces->value()))));
}

std::string TUnitEditForm::ScaleDescription() const {
  const std::string base = BaseUnitToStr(FUnit->UnitType(), FUnit->UnitsSystem());
  if (base.empty()) return {};
  const std::string cost = FUnit->IsCost() ? FCurrency + " per " : "";
  return "One " + cost + base + " equals " + EditText(FactorValue) + " " + cost +
         EditText(ShortSymbol) + "  (" + EditText(LongSymbol) + ")";
}

void TUnitEditForm::ScaleChange() {
  FScaleChanged = true;
  FactorMessage->setText(ModelTextToQt(ScaleDescription()));
}

void TUnitEditForm::btnOKClick() {
  if (FScaleChanged &&
      ShowMessageDlg("You have changed the symbol or scale factor:\r\r" + ScaleDescription() +
                         "\r\rAre you SURE this is correct?",
                     mtWarning, mbOK | mbCancel | mbHelp, {}, mrNone, 0, ScaleWarningHelp) != mrOk)
    return;
  const bool ok = TryInput([this] {
    TUnitsUse use = TUnitsUse::All;
    if (!InputSelect->isChecked() && !ReportSelect->isChecked())
      throw Exception("Please select Input and/or Reports");
    if (!InputSelect->isChecked()) use = TUnitsUse::Reports;
    if (!ReportSelect->isChecked()) use = TUnitsUse::Input;
    const int decimals = StrToIntDef(QtTextToModel(DecimalPlaces->text()), -1);
    if (decimals < 0 || decimals > MaxDecimals)
      throw Exception("Decimal places must be between 0 and 9");
    const double maximum = StrToFloatLoose(EditText(MaxValue));
    const double minimum = StrToFloatLoose(EditText(MinValue));
    double factor = FUnit->RawFactor();
    if (FScaleChanged) {
      factor = StrToFraction(EditText(FactorValue));
      // A factor of zero or less would divide every value shown by nothing, or flip its sign.
      if (!(factor > 0) || !std::isfinite(factor))
        throw Exception("The scale factor must be a number above 0");
    }
    FUnit->SetUse(use);
    FUnit->SetLimits(decimals, maximum, minimum);
    if (FScaleChanged) FUnit->SetLabels(EditText(ShortSymbol), EditText(LongSymbol), factor);
  });
  if (ok) accept();
}
