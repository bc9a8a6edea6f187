// The sharp-crested weir dialogs.
#include "editors/DevWeirEdit.h"

#include <QLabel>

#include <cmath>
#include <numbers>

#include "editors/FieldValues.h"
#include "project/Project.h"
#include "routing/DevWeirs.h"
#include "forms/Input1.h"
#include "forms/Input6.h"
#include "forms/InputError.h"

// ---- Sharp-crested rectangular weir ----

TDevSCRWeditForm::TDevSCRWeditForm(TProject* project, const TStringList& routingChoices, TDevice* device)
    : TDevEditForm(project, routingChoices, device) {
  HelpContext = FormHelpContext;
  Invert->setToolTip(QStringLiteral("Crest elevation"));
  Length = AddSpin("Crest &Length:", "CrestLen", "Crest length perpendicular to direction of flow");
  CHeight = AddSpin("Crest &Height:", "CrestLen", "Height of crest above approach channel (optional)");
  Contractions = AddSpin("End &Contractions:", "WeirCont", "Number of weir end contractions (0,1,2)");
}

TDevSCRWeir& TDevSCRWeditForm::Weir() const { return static_cast<TDevSCRWeir&>(*MyDevice); }

void TDevSCRWeditForm::ShowFields() {
  TDevEditForm::ShowFields();
  Length->SetValue(Weir().Length);
  CHeight->SetValueOrBlank(Weir().Height);
  Contractions->SetIntValue(Weir().Contractions);
}

void TDevSCRWeditForm::WriteFields() {
  TDevEditForm::WriteFields();
  Weir().Length = KeptValue(*Length, Weir().Length);
  Weir().Height = KeptValueOrZero(*CHeight, Weir().Height);
  Weir().Contractions = Contractions->GetRoundedValue();
}

// ---- Sharp-crested vee or trapezoid weir ----

bool DefaultVeeCoefficient(double angle, double& coefficient) {
  // A blank angle is a vertical-sided notch; so is 0, where the formula's tangent would be
  // astronomically large.
  if (angle <= 0) {
    coefficient = 2.62;
    return true;
  }
  if (angle >= 180) return false;
  coefficient = std::tan((90 - angle / 2) / (180 / std::numbers::pi)) / 25 + 2.46;
  return true;
}

TDevSCVWEditForm::TDevSCVWEditForm(TProject* project, const TStringList& routingChoices, TDevice* device)
    : TDevEditForm(project, routingChoices, device) {
  HelpContext = FormHelpContext;
  Invert->setToolTip(QStringLiteral("Vee or Crest elevation"));
  Angle = AddSpin("Notch &Angle:", "NAngle", "Included angle between sides (blank=vertical)");
  Length = AddSpin("Crest &Length:", "CrestLen0", "Horizontal crest length (blank for V-notch)");
  Coef = AddInput("Weir &Coefficient:", "WeirCoef", "Trapezoidal weir coefficient");
  OnTextChange(Angle, [this] { AngleFieldChange(); });
}

TDevSCVWeir& TDevSCVWEditForm::Weir() const { return static_cast<TDevSCVWeir&>(*MyDevice); }

void TDevSCVWEditForm::ShowFields() {
  TDevEditForm::ShowFields();
  Angle->SetValueOrBlank(Weir().Angle);
  Length->SetValueOrBlank(Weir().Length);
  if (Weir().C > 0) Coef->SetValue(Weir().C);
}

void TDevSCVWEditForm::AngleFieldChange() {
  double angle = 0;
  if (!Angle->GetText().empty()) {
    try {
      angle = Angle->GetValue();
    } catch (const std::exception&) {
      Coef->SetText({});
      return;
    }
  }
  double coefficient = 0;
  if (!DefaultVeeCoefficient(angle, coefficient)) {
    Coef->SetText({});
    return;
  }
  Coef->SetValue(coefficient / MyProject->ConversionFactor(TUnitsSystem::English, TUnitType::WeirCoef, false));
}

void TDevSCVWEditForm::WriteFields() {
  TDevEditForm::WriteFields();
  const double angle = KeptValueOrZero(*Angle, Weir().Angle);
  if (angle >= 180) RaiseInputError("Notch Angle must be less than 180 degrees", Angle);
  Weir().Angle = angle;
  Weir().Length = KeptValueOrZero(*Length, Weir().Length);
  if (Weir().Angle == 0 && Weir().Length == 0) RaiseInputError("Angle and/or Length must be defined", Angle);
  Weir().C = KeptValue(*Coef, Weir().C);
}

// ---- Dam breach ----

TDevBreachEditForm::TDevBreachEditForm(TProject* project, const TStringList& routingChoices, TDevice* device)
    : TDevSCVWEditForm(project, routingChoices, device) {
  HelpContext = FormHelpContext;
  Invert->Caption->setText(QStringLiteral("&Bottom Elevation:"));
  Invert->setToolTip(QStringLiteral("Elevation at the bottom of the breach opening"));
  Angle->setToolTip(QStringLiteral("Angle between sides of breach"));
  Length->Caption->setText(QStringLiteral("Bottom &Width:"));
  Length->setToolTip(QStringLiteral("Width at bottom of breach"));
  Coef->setToolTip(QStringLiteral("Vee weir coefficient"));
  Rise->Caption->setText(QStringLiteral("Breach Height:"));
  Rise->setToolTip(QStringLiteral("Vertical size of the breach opening"));
  BreachTop = AddSpin("&Top Elevation:", "Elev", "Elevation at the top of the breach opening");
  StartElev = AddSpin("Start &Elevation:", "Elev", "WSE when breach will initiate");
  StartTime = AddSpin("&Start Time:", "RealTime", "Time when breach will initiate");
  BreachTime = AddSpin("Breach T&ime:", "TimeInc", "Time for breach to fully develop");

  OnTextChange(Rise, [this] { Couple(Invert, [this] { return BreachTop->GetValue() - Rise->GetValue(); }); });
  const auto heightFromEnds = [this] {
    Couple(Rise, [this] { return BreachTop->GetValue() - Invert->GetValue(); });
  };
  OnTextChange(Invert, heightFromEnds);
  OnTextChange(BreachTop, heightFromEnds);
  // The breach starts either at an elevation or at a time.
  OnTextChange(StartElev, [this] {
    if (!FCoupling && !StartElev->GetText().empty()) StartTime->SetText({});
  });
  OnTextChange(StartTime, [this] {
    if (!FCoupling && !StartTime->GetText().empty()) StartElev->SetText({});
  });
}

TDevBreach& TDevBreachEditForm::Breach() const { return static_cast<TDevBreach&>(*MyDevice); }

void TDevBreachEditForm::Couple(TInput1Frame* target, const std::function<double()>& compute) {
  if (FCoupling) return;
  FCoupling = true;
  try {
    target->SetValue(compute());
  } catch (const std::exception&) {
    target->SetText({});
  }
  FCoupling = false;
}

void TDevBreachEditForm::ShowFields() {
  TDevSCVWEditForm::ShowFields();
  BreachTop->SetValueOrBlank(Breach().Invert() + Breach().Rise());
  StartElev->SetValueOrBlank(Breach().StartElev);
  StartTime->SetValueOrBlank(Breach().StartTime);
  BreachTime->SetValueOrBlank(Breach().BreachTime);
}

void TDevBreachEditForm::WriteFields() {
  TDevSCVWEditForm::WriteFields();
  if (!(Breach().Rise() > 0)) RaiseInputError("Top of Breach must be above Bottom", BreachTop);
  Breach().StartElev = KeptValueOrZero(*StartElev, Breach().StartElev);
  Breach().StartTime = KeptValueOrZero(*StartTime, Breach().StartTime);
  Breach().BreachTime = KeptValue(*BreachTime, Breach().BreachTime);
}

void TDevBreachEditForm::btnOKClick() {
  if (!TryInput([this] { WriteFields(); })) return;
  if (!MyProject->IsDynamicPondRouting())
    Warn("To enable a breach outlet, you must select\ra dynamic pond routing procedure.");
  accept();
}
