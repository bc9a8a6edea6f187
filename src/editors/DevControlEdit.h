// The dialogs of the outlets governed by a setting rather than an opening law: constant flow,
// exfiltration, the delayed weir or valve, the channel, flow match and rock fill.
#pragma once

#include "editors/DevEdit.h"

class QButtonGroup;
class QRadioButton;
class TDevConstant;
class TDevDelayed;
class TDevExfilt;
class TDevFlowMatch;
class TDevRockFill;
class TOrificeDimFrame;

class TDevConstEditForm : public TDevEditForm {
  Q_OBJECT

public:
  static constexpr int FormHelpContext = 4570;
  TDevConstEditForm(TProject* project, const TStringList& routingChoices, TDevice* device);

  TInput6Frame* FixedFlow;
  TInput6Frame* PhaseIn;

protected:
  void ShowFields() override;
  void WriteFields() override;

private:
  TDevConstant& Device() const;
};

class TDevExfiltEditForm : public TDevEditForm {
  Q_OBJECT

public:
  static constexpr int FormHelpContext = 4550;
  TDevExfiltEditForm(TProject* project, const TStringList& routingChoices, TDevice* device);

  QButtonGroup* ExfiltType;  // 0 constant flow, 1 constant velocity, 2 conductivity
  TInput6Frame* Flow;
  TInput6Frame* Velocity;
  QButtonGroup* AreaType;
  TInput6Frame* GWelev;
  QRadioButton* AllowAll;
  QRadioButton* AllowAbove;
  QRadioButton* AllowBelow;
  TInput6Frame* MaxElev;
  TInput6Frame* PhaseIn;

public slots:
  void btnOKClick() override;
  void ExfiltTypeClick();
  void AllowExfiltClick();

protected:
  void ShowFields() override;
  void WriteFields() override;

private:
  TDevExfilt& Device() const;
  void EnableGroup(QButtonGroup* group, bool on);
};

class TDevDelayedEditForm : public TDevEditForm {
  Q_OBJECT

public:
  static constexpr int FormHelpContext = 4595;
  TDevDelayedEditForm(TProject* project, const TStringList& routingChoices, TDevice* device);

  TInput6Frame* TrigElev;
  TInput6Frame* TimeDelay;
  TInput6Frame* OpeningTime;
  TInput6Frame* OpeningStep;
  TInput6Frame* VertRange;
  TOrificeDimFrame* Inlet;
  TInput6Frame* OrificeCoef;
  QCheckBox* StartAtWSE;
  QCheckBox* RotaryWeir;
  QCheckBox* ConstAngleVel;

public slots:
  void btnOKClick() override;
  void VertRangeFieldChange();
  void RotaryWeirClick();

protected:
  void ShowFields() override;
  void WriteFields() override;

private:
  TDevDelayed& Device() const;
};

class TDevChannelEditForm : public TDevEditForm {
  Q_OBJECT

public:
  static constexpr int FormHelpContext = 4555;
  TDevChannelEditForm(TProject* project, const TStringList& routingChoices, TDevice* device);

protected:
  void ShowFields() override;
};

class TDevFlowMatchEditForm : public TDevEditForm {
  Q_OBJECT

public:
  static constexpr int FormHelpContext = 4585;
  // Raises "Incompatible routing methods" when the project's pond and reach routing disagree:
  // the dialog does not open.
  TDevFlowMatchEditForm(TProject* project, const TStringList& routingChoices, TDevice* device);

  TInput2Frame* MatchNode;
  TInput2Frame* MatchOutflow;
  TInput6Frame* InletCoef;
  TOrificeDimFrame* Inlet;

public slots:
  // Lists the outflows of the chosen node, keeping the chosen outflow when it has it.
  void MatchNodeFieldChange();

protected:
  void ShowFields() override;
  void WriteFields() override;

private:
  TDevFlowMatch& Device() const;
  bool FDynamic = false;
};

class TDevRockfillEditForm : public TDevEditForm {
  Q_OBJECT

public:
  static constexpr int FormHelpContext = 4575;
  TDevRockfillEditForm(TProject* project, const TStringList& routingChoices, TDevice* device);

  TInput6Frame* RockLength;
  TInput6Frame* RockBreadth;
  TInput6Frame* RockHeight;
  TInput6Frame* RockDiam;
  TInput6Frame* RockSD;
  TInput6Frame* RockPor;

protected:
  void ShowFields() override;
  void WriteFields() override;

private:
  // Each field with the device value it edits, in the order they are written.
  std::vector<std::pair<TInput6Frame*, double*>> Values() const;
};
