// The dialogs of the sharp-crested weirs: rectangular, vee or trapezoid, and the dam breach that
// forms a trapezoid over time.
#pragma once

#include "editors/DevEdit.h"

class TDevSCRWeir;
class TDevSCVWeir;
class TDevBreach;

class TDevSCRWeditForm : public TDevEditForm {
  Q_OBJECT

public:
  static constexpr int FormHelpContext = 4510;
  TDevSCRWeditForm(TProject* project, const TStringList& routingChoices, TDevice* device);

  TInput6Frame* Length;
  TInput6Frame* CHeight;
  TInput6Frame* Contractions;

protected:
  void ShowFields() override;
  void WriteFields() override;

private:
  TDevSCRWeir& Weir() const;
};

// The default coefficient of a vee or trapezoid of the included angle (degrees; 0 or blank: a
// vertical-sided notch) in English units; none for an angle of 180 or more, whose sides would not
// rise.
bool DefaultVeeCoefficient(double angle, double& coefficient);

class TDevSCVWEditForm : public TDevEditForm {
  Q_OBJECT

public:
  static constexpr int FormHelpContext = 4500;
  TDevSCVWEditForm(TProject* project, const TStringList& routingChoices, TDevice* device);

  TInput6Frame* Angle;
  TInput6Frame* Length;
  TInput1Frame* Coef;

public slots:
  void AngleFieldChange();

protected:
  void ShowFields() override;
  void WriteFields() override;
  TDevSCVWeir& Weir() const;
};

class TDevBreachEditForm : public TDevSCVWEditForm {
  Q_OBJECT

public:
  static constexpr int FormHelpContext = 4590;
  TDevBreachEditForm(TProject* project, const TStringList& routingChoices, TDevice* device);

  TInput6Frame* BreachTop;
  TInput6Frame* StartElev;
  TInput6Frame* StartTime;
  TInput6Frame* BreachTime;

public slots:
  void btnOKClick() override;

protected:
  void ShowFields() override;
  void WriteFields() override;

private:
  TDevBreach& Breach() const;
  // Computes one of the three heights from the other two; blanks it when they do not read.
  void Couple(TInput1Frame* target, const std::function<double()>& compute);
  bool FCoupling = false;
};
