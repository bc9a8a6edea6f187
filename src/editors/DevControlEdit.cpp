// The constant flow, exfiltration, delayed, channel, flow match and rock fill dialogs.
#include "editors/DevControlEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

#include "editors/FieldValues.h"
#include "editors/OrificeDim.h"
#include "platform/qt/QtServices.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Uunits.h"
#include "routing/DevDelayed.h"
#include "routing/DevExfilt.h"
#include "routing/DevFlowMatch.h"
#include "routing/DevRockFill.h"
#include "routing/Pond.h"
#include "forms/AppException.h"
#include "forms/Input2.h"
#include "forms/Input6.h"
#include "forms/InputError.h"

namespace {

// A group box of radio buttons, one column each, numbered in order.
QButtonGroup* AddRadioGroup(QWidget* parent, QVBoxLayout* layout, const QString& caption,
                            const std::vector<QString>& items, QObject* owner) {
  // The box is parented to the form's area and the buttons to the box, while the group belongs to
  // the given owner. A QButtonGroup tracks its buttons without owning them or being a widget
  // itself.
  auto* box = new QGroupBox(caption, parent);
  auto* row = new QHBoxLayout(box);
  auto* group = new QButtonGroup(owner);
  for (std::size_t index = 0; index < items.size(); ++index) {
    auto* button = new QRadioButton(items[index], box);
    // The explicit ids start at 0 and follow the item order. Callers compare them with mode
    // numbers or cast them to an enumeration, so reordering the items changes their meaning.
    group->addButton(button, static_cast<int>(index));
    row->addWidget(button);
  }
  layout->addWidget(box);
  return group;
}

// The spin step of a field: the smallest step its unit displays.
void StepByResolution(TInput6Frame* field) {
  // A field without a unit keeps the increment it already has.
  if (const TUnit* unit = field->GetUnit()) field->Increment = unit->Resolution();
}

}  // namespace

// ---- Constant flow/skimmer ----

TDevConstEditForm::TDevConstEditForm(TProject* project, const TStringList& routingChoices, TDevice* device)
    : TDevEditForm(project, routingChoices, device) {
  HelpContext = FormHelpContext;
  Invert->setToolTip(QStringLiteral("Elevation where flow starts to occur"));
  FixedFlow = AddSpin("&Full Flow:", "SpecFlow", "Full low once phase-in depth is satisfied");
  PhaseIn = AddSpin("&Phase-In Depth:", "Head", "Vertical distance required to attain full flow");
}

// The cast is unchecked: the form must be opened on a device of exactly this kind. The other
// Device() accessors in these dialogs rely on the same rule.
TDevConstant& TDevConstEditForm::Device() const { return static_cast<TDevConstant&>(*MyDevice); }

// The base form fills the common fields first, then this one adds its own. WriteFields() follows
// the same order in reverse direction, from the controls to the device.
void TDevConstEditForm::ShowFields() {
  TDevEditForm::ShowFields();
  StepByResolution(PhaseIn);
  PhaseIn->SetValue(Device().PhaseIn);
  FixedFlow->SetValue(Device().Flow);
}

// Each reader receives the stored value along with the field. The phase-in depth goes through the
// OrZero variant, unlike the full flow.
void TDevConstEditForm::WriteFields() {
  TDevEditForm::WriteFields();
  Device().PhaseIn = KeptValueOrZero(*PhaseIn, Device().PhaseIn);
  Device().Flow = KeptValue(*FixedFlow, Device().Flow);
}

// ---- Exfiltration ----

TDevExfiltEditForm::TDevExfiltEditForm(TProject* project, const TStringList& routingChoices, TDevice* device)
    : TDevEditForm(project, routingChoices, device) {
  // Controls appear in the order they are added to the layout, so the sequence of calls here is
  // the layout of the dialog.
  HelpContext = FormHelpContext;
  ExfiltType = AddRadioGroup(ClientArea, FieldsLayout, QStringLiteral("Type:"),
                             {QStringLiteral("Constant Flow"), QStringLiteral("Constant Velocity"),
                              QStringLiteral("Conductivity")},
                             this);
  Flow = AddSpin("&Flow:", "ExfilFlow", "Total flow rate");
  Velocity = AddSpin("&Velocity:", "ExfilVel", "Velocity to be applied to available area");
  AreaType = AddRadioGroup(ClientArea, FieldsLayout, QStringLiteral("&Apply To Available:"),
                           {QStringLiteral("Surface Area"), QStringLiteral("Horizontal Area"),
                            QStringLiteral("Wetted Area")},
                           this);
  GWelev = AddSpin("&Groundwater Elev:", "Elev", "Static groundwater elevation");
  auto* allowBox = new QGroupBox(QStringLiteral("Allow &Exfiltration"), ClientArea);
  auto* allowRow = new QHBoxLayout(allowBox);
  AllowAll = new QRadioButton(QStringLiteral("At all elevations"), allowBox);
  AllowAbove = new QRadioButton(QStringLiteral("Only above invert"), allowBox);
  AllowBelow = new QRadioButton(QStringLiteral("and below maximum"), allowBox);
  // The three buttons share one parent, and Qt makes sibling radio buttons exclusive by default,
  // so they need no button group. The clicked signal comes from the user and not from
  // setChecked(), which is why code that selects a button calls AllowExfiltClick() itself.
  for (QRadioButton* button : {AllowAll, AllowAbove, AllowBelow}) {
    allowRow->addWidget(button);
    connect(button, &QRadioButton::clicked, this, [this] { RunHandler([this] { AllowExfiltClick(); }); });
  }
  FieldsLayout->addWidget(allowBox);
  // The invert comes after the choice that enables it.
  FieldsLayout->removeWidget(Invert);
  // Adding the widget again puts it at the end of the layout as it stands now. Removing it from
  // the layout did not delete it, so the same control and its contents carry on.
  FieldsLayout->addWidget(Invert);
  Invert->setToolTip(QStringLiteral("Allow exfiltration only above this elevation"));
  MaxElev = AddSpin("&Maximum Elev:", "Elev", "Allow exfiltration only below this elevation");
  PhaseIn = AddSpin("&Phase-In Depth:", "Head", "Exfiltration will be initiated over this vertical distance");
  // This signal, too, is sent for clicks and not for setChecked(), so ShowFields() has to call
  // ExfiltTypeClick() explicitly.
  connect(ExfiltType, &QButtonGroup::idClicked, this, [this] { RunHandler([this] { ExfiltTypeClick(); }); });
}

TDevExfilt& TDevExfiltEditForm::Device() const { return static_cast<TDevExfilt&>(*MyDevice); }

// The group is not a widget and cannot be disabled as a whole, so its buttons are switched one by
// one. WriteFields() depends on them all having the same state.
void TDevExfiltEditForm::EnableGroup(QButtonGroup* group, bool on) {
  for (QAbstractButton* button : group->buttons()) button->setEnabled(on);
}

// The type is not stored but inferred from which rate is positive, tested in the order flow,
// velocity, conductivity. A device with no flow or velocity and a conductivity of 2 opens as mode
// 2; one with no positive rate opens as constant flow with 0.
void TDevExfiltEditForm::ShowFields() {
  TDevEditForm::ShowFields();
  const TDevExfilt& device = Device();
  int mode = 0;
  if (device.Flow > 0) {
    Flow->SetValue(device.Flow);
  } else if (device.Velocity > 0) {
    mode = 1;
    Velocity->SetValue(device.Velocity);
  } else if (device.Ksat > 0) {
    mode = 2;
    // Conductivity shares the velocity control; ExfiltTypeClick() changes its caption to match.
    Velocity->SetValue(device.Ksat);
  } else {
    Flow->SetValue(0);
  }
  ExfiltType->button(mode)->setChecked(true);
  GWelev->SetValueOrBlank(device.GWelev);
  // The enumeration value is used directly as the button id, so the order of the radio buttons
  // must match the values of TAreaType.
  AreaType->button(static_cast<int>(device.AreaType))->setChecked(true);
  MaxElev->SetValueOrBlank(device.MaxElev);
  // This must run before the elevation choice is made, because it decides whether the maximum
  // elevation option is enabled, and the next test reads that.
  ExfiltTypeClick();
  // Zero stands for an elevation that is not set. A maximum outranks an invert, since its option
  // covers both limits.
  if (device.MaxElev != 0 && AllowBelow->isEnabled())
    AllowBelow->setChecked(true);
  else if (device.Invert() != 0)
    AllowAbove->setChecked(true);
  else
    AllowAll->setChecked(true);
  // The choice has just changed without a click, so the elevation fields are brought into line a
  // second time.
  AllowExfiltClick();
  StepByResolution(PhaseIn);
  PhaseIn->SetValueOrBlank(device.PhaseIn);
}

// Constant flow applies to the device as a whole, so it disables the velocity, the area type and
// the maximum elevation. Groundwater elevation belongs to conductivity alone.
void TDevExfiltEditForm::ExfiltTypeClick() {
  const int mode = ExfiltType->checkedId();
  Flow->SetEnabled(mode == 0);
  Velocity->SetEnabled(mode != 0);
  Velocity->Caption->setText(mode == 2 ? QStringLiteral("&Conductivity") : QStringLiteral("&Velocity:"));
  EnableGroup(AreaType, mode != 0);
  AllowBelow->setEnabled(mode != 0);
  // A choice that has just become unavailable falls back to the invert limit, which the new mode
  // still offers. This has to precede the final AllowExfiltClick(), which reads the selected
  // button.
  if (AllowBelow->isChecked() && !AllowBelow->isEnabled()) AllowAbove->setChecked(true);
  GWelev->SetEnabled(mode == 2);
  AllowExfiltClick();
}

// The option with a maximum also honours the invert, so it enables both fields, while the option
// above the invert enables one.
void TDevExfiltEditForm::AllowExfiltClick() {
  Invert->SetEnabled(AllowAbove->isChecked() || AllowBelow->isChecked());
  MaxElev->SetEnabled(AllowBelow->isChecked());
}

// Inputs that do not apply to the chosen type are written as zero. That leaves at most one of
// flow, velocity and conductivity set, and ShowFields() relies on this to recover the type the
// next time.
void TDevExfiltEditForm::WriteFields() {
  TDevEditForm::WriteFields();
  TDevExfilt& device = Device();
  const int mode = ExfiltType->checkedId();
  device.Flow = Flow->isEnabled() ? KeptValue(*Flow, device.Flow) : 0;
  device.Velocity = mode == 1 ? KeptValue(*Velocity, device.Velocity) : 0;
  device.Ksat = mode == 2 ? KeptValue(*Velocity, device.Ksat) : 0;
  if (GWelev->isEnabled()) {
    device.GWelev = KeptValue(*GWelev, device.GWelev);
    // Zero is what the device stores when groundwater does not apply, so it cannot also be
    // accepted as a real elevation.
    if (device.GWelev == 0) RaiseInputError("Groundwater elevation cannot be zero", GWelev);
  } else {
    device.GWelev = 0;
  }
  // EnableGroup() switches the buttons together, so the first one speaks for the group.
  // checkedId() is -1 when nothing is selected, and the lower bound turns that into the first
  // type.
  device.AreaType = AreaType->buttons().front()->isEnabled()
                        ? static_cast<TAreaType>(std::max(AreaType->checkedId(), 0))
                        : TAreaType::Surface;
  device.MaxElev = MaxElev->isEnabled() ? KeptValue(*MaxElev, device.MaxElev) : 0;
  device.PhaseIn = KeptValueOrZero(*PhaseIn, device.PhaseIn);
}

// When the input is rejected the dialog stays open. The phase-in warning comes after the values
// have been written and does not prevent acceptance.
void TDevExfiltEditForm::btnOKClick() {
  if (!TryInput([this] { WriteFields(); })) return;
  if (Device().PhaseIn > MyProject->LengthUnitInFeet())
    Warn("Phase-In Depths over 1 foot are not recommended", 21, 8562);
  accept();
}

// ---- Delayed weir/valve ----

TDevDelayedEditForm::TDevDelayedEditForm(TProject* project, const TStringList& routingChoices, TDevice* device)
    : TDevEditForm(project, routingChoices, device) {
  // Two inputs control the others: the vertical range decides whether the movement options apply,
  // and the rotary option decides on angular velocity and the inlet diameter.
  HelpContext = FormHelpContext;
  Invert->setToolTip(QStringLiteral("Elevation of lowest flow"));
  TrigElev = AddSpin("Trigger &Elevation:", "Elev", "WSE when outlet is triggered");
  TimeDelay = AddSpin("Time &Delay:", "RealTime", "Time delay before flow begins");
  OpeningTime = AddSpin("&Opening Time:", "RealTime", "Time for outlet to fully open");
  OpeningStep = AddSpin("Opening &Step:", "RealTime", "Time between movements (blank=continuous)");
  VertRange = AddSpin("Vertical &Range:", "Diam", "Vertical operating range");
  Inlet = new TOrificeDimFrame(ClientArea, QStringLiteral("Inlet Size:"));
  Inlet->setToolTip(QStringLiteral("Size of device inlet"));
  FieldsLayout->addWidget(Inlet);
  OrificeCoef = AddSpin("Orifice &Coefficient:", "UnityCoef", "");
  StartAtWSE = AddCheck("Start at current WSE", "Move to current WSE when triggered");
  RotaryWeir = AddCheck("Rotary Weir", "Uncheck for vertical movement only");
  ConstAngleVel = AddCheck("Constant Angular Velocity", "Uncheck for constant linear velocity");
  OnTextChange(VertRange, [this] { VertRangeFieldChange(); });
  connect(RotaryWeir, &QCheckBox::clicked, this, [this] { RunHandler([this] { RotaryWeirClick(); }); });
}

TDevDelayed& TDevDelayedEditForm::Device() const { return static_cast<TDevDelayed&>(*MyDevice); }

// The dependent controls are refreshed last, because VertRangeFieldChange() reads both the range
// text and the rotary check box.
void TDevDelayedEditForm::ShowFields() {
  TDevEditForm::ShowFields();
  const TDevDelayed& device = Device();
  TrigElev->SetValueOrBlank(device.Trigger);
  TimeDelay->SetValueOrBlank(device.Delay);
  OpeningTime->SetValueOrBlank(device.Opening);
  OpeningStep->SetValueOrBlank(device.TimeStep);
  VertRange->SetValueOrBlank(device.Range);
  StartAtWSE->setChecked(device.StartAtWSE);
  RotaryWeir->setChecked(device.Rotary);
  ConstAngleVel->setChecked(device.Angular);
  Inlet->SetDims(device.GateOpening);
  OrificeCoef->SetValue(device.C);
  VertRangeFieldChange();
}

void TDevDelayedEditForm::VertRangeFieldChange() {
  // The test is on the text, not the number, so the options become available as soon as something
  // is typed.
  const bool range = !VertRange->GetText().empty();
  StartAtWSE->setEnabled(range);
  RotaryWeir->setEnabled(range);
  // Angular velocity needs both a range and a rotary weir. Its check mark is kept while disabled,
  // so it returns when the conditions are met again.
  ConstAngleVel->setEnabled(range && RotaryWeir->isChecked());
  // A rotary weir has a rectangular inlet.
  Inlet->Diam->SetEnabled(!(RotaryWeir->isChecked() && RotaryWeir->isEnabled()));
}

// The range is not tested again here: the check box can be clicked only while it is enabled, which
// VertRangeFieldChange() ties to a filled range.
void TDevDelayedEditForm::RotaryWeirClick() {
  ConstAngleVel->setEnabled(RotaryWeir->isChecked());
  Inlet->Diam->SetEnabled(!RotaryWeir->isChecked());
}

void TDevDelayedEditForm::WriteFields() {
  TDevEditForm::WriteFields();
  TDevDelayed& device = Device();
  device.Trigger = KeptValueOrZero(*TrigElev, device.Trigger);
  device.Delay = KeptValueOrZero(*TimeDelay, device.Delay);
  device.Opening = KeptValueOrZero(*OpeningTime, device.Opening);
  device.TimeStep = KeptValueOrZero(*OpeningStep, device.TimeStep);
  device.Range = KeptValueOrZero(*VertRange, device.Range);
  // A disabled check box can still be checked, so the enabled state is part of the value. Clearing
  // the vertical range therefore stores all three options as false even though their marks remain
  // visible.
  device.StartAtWSE = StartAtWSE->isChecked() && StartAtWSE->isEnabled();
  device.Rotary = RotaryWeir->isChecked() && RotaryWeir->isEnabled();
  device.Angular = ConstAngleVel->isChecked() && ConstAngleVel->isEnabled();
  device.C = KeptValue(*OrificeCoef, device.C);
  device.GateOpening = Inlet->GetDims();
}

// A static routing procedure brings a warning, not a refusal: the device is already written and
// the dialog is accepted, so the routing can be changed afterwards.
void TDevDelayedEditForm::btnOKClick() {
  if (!TryInput([this] { WriteFields(); })) return;
  if (!MyProject->IsDynamicPondRouting())
    Warn("To enable a delayed outlet, you must select\ra dynamic pond routing procedure.");
  accept();
}

// ---- Channel/reach ----

TDevChannelEditForm::TDevChannelEditForm(TProject* project, const TStringList& routingChoices, TDevice* device)
    : TDevEditForm(project, routingChoices, device) {
  HelpContext = FormHelpContext;
  AddNote("The invert and stage-discharge relationship are defined by the downstream reach at the "
          "specified Routing.");
}

void TDevChannelEditForm::ShowFields() {
  TDevEditForm::ShowFields();
  // The invert is shown but cannot be edited, because it comes from the downstream reach. This
  // follows the base call, which fills in the common fields.
  Invert->SetEnabled(false);
}

// ---- Flow match ----

TDevFlowMatchEditForm::TDevFlowMatchEditForm(TProject* project, const TStringList& routingChoices, TDevice* device)
    : TDevEditForm(project, routingChoices, device) {
  HelpContext = FormHelpContext;
  // The routing check is made once, when the dialog is built; ShowFields() uses the stored answer.
  FDynamic = project->CheckRoutingMethods();
  MatchNode = new TInput2Frame(ClientArea, QStringLiteral("Node to Match:"));
  // Sorting is off so that the lists keep the order in which ShowFields() and
  // MatchNodeFieldChange() fill them, with the blank node first.
  MatchNode->Sorted = false;
  MatchOutflow = new TInput2Frame(ClientArea, QStringLiteral("Outflow to Match:"));
  MatchOutflow->Sorted = false;
  FieldsLayout->addWidget(MatchNode);
  FieldsLayout->addWidget(MatchOutflow);
  InletCoef = AddSpin("Inlet &Coefficient:", "UnityCoef", "Orifice discharge coefficient");
  Inlet = new TOrificeDimFrame(ClientArea, QStringLiteral("Maximum Inlet &Size:"));
  FieldsLayout->addWidget(Inlet);
  // Unlike a click signal, currentIndexChanged is also sent when code fills or changes the list.
  // The Loading() test keeps the outflow list from being rebuilt while ShowFields() is still at
  // work.
  connect(MatchNode->Field, &QComboBox::currentIndexChanged, this, [this] {
    if (!Loading()) RunHandler([this] { MatchNodeFieldChange(); });
  });
}

TDevFlowMatch& TDevFlowMatchEditForm::Device() const { return static_cast<TDevFlowMatch&>(*MyDevice); }

void TDevFlowMatchEditForm::ShowFields() {
  TDevEditForm::ShowFields();
  const TDevFlowMatch& device = Device();
  // Without dynamic routing the two choices are locked, but the rest is still loaded, so the
  // stored match stays visible and the inlet remains editable.
  if (!FDynamic) {
    MatchNode->SetEnabled(false);
    MatchOutflow->SetEnabled(false);
    Warn("You must use a Dynamic routing\rprocedure to enable flow-matching.", 0, FormHelpContext);
  }
  InletCoef->SetValue(device.C);
  Inlet->SetDims(device.MatchOpening);
  // The blank entry lets a device with no matched node show an empty choice instead of the first
  // node.
  MatchNode->AddItem({});
  // The pond that holds the device is left out, so its outlet cannot be set to match the pond
  // itself.
  for (const TNode* node : MyProject->Nodes)
    if (node->IsCalcNode() && node != static_cast<const TNode*>(MyPond)) MatchNode->AddItem(node->Number);
  // A node number the project no longer has is kept, so confirming changes nothing.
  if (!device.MatchNode.empty() && MatchNode->Field->findText(ModelTextToQt(device.MatchNode)) < 0)
    MatchNode->AddItem(device.MatchNode);
  MatchNode->SetText(device.MatchNode);
  // The stored outflow is placed in the list as its sole, current entry so that
  // MatchNodeFieldChange() can pick it up as the remembered choice. The call that follows depends
  // on this.
  MatchOutflow->Field->addItem(ModelTextToQt(device.MatchOutflow));
  MatchOutflow->Field->setCurrentIndex(0);
  MatchNodeFieldChange();
}

// Rebuilds the outflow list for the chosen node and tries to keep the current outflow. A blank or
// unknown node finds nothing and adds no outflows.
void TDevFlowMatchEditForm::MatchNodeFieldChange() {
  // The text has to be read before the list is cleared, since clearing discards it.
  const std::string remembered = MatchOutflow->GetText();
  MatchOutflow->Field->clear();
  if (const TNode* node = MyProject->FindNode(MatchNode->GetText())) {
    // Items hold the first word of each outflow's name, and that word is what WriteFields()
    // stores, so later lookups compare against the same short form.
    for (int outflow = 0; outflow <= 3; ++outflow)
      if (node->HasOutflow(outflow)) MatchOutflow->AddItem(FirstWord(node->GetOutflow(outflow).Name));
  }
  // An outflow the node does not offer (a stored one, or none yet) stays chosen rather than
  // being replaced by the first.
  if (!remembered.empty() && MatchOutflow->Field->findText(ModelTextToQt(remembered)) < 0 && Loading())
    MatchOutflow->AddItem(remembered);
  // If the new node also offers the remembered outflow, it stays selected; otherwise the first
  // entry is taken, or none when the list is empty. Qt's findText() matches the whole text and its
  // case by default.
  if (MatchOutflow->Field->findText(ModelTextToQt(remembered)) >= 0)
    MatchOutflow->SetText(remembered);
  else
    MatchOutflow->Field->setCurrentIndex(MatchOutflow->Field->count() > 0 ? 0 : -1);
}

void TDevFlowMatchEditForm::WriteFields() {
  TDevEditForm::WriteFields();
  TDevFlowMatch& device = Device();
  device.C = KeptValue(*InletCoef, device.C);
  device.MatchOpening = Inlet->GetDims();
  // When the choices are locked for lack of dynamic routing, the stored node and outflow are left
  // alone, so confirming the dialog does not erase them or demand a node.
  if (MatchNode->isEnabled()) {
    if (MatchNode->GetText().empty()) RaiseInputError("Node cannot be blank", MatchNode);
    device.MatchNode = MatchNode->GetText();
    device.MatchOutflow = MatchOutflow->GetText();
  }
}

// ---- Rock fill ----

TDevRockfillEditForm::TDevRockfillEditForm(TProject* project, const TStringList& routingChoices, TDevice* device)
    : TDevEditForm(project, routingChoices, device) {
  HelpContext = FormHelpContext;
  RockLength = AddSpin("&Length:", "BoxDim", "");
  RockBreadth = AddSpin("&Breadth:", "BoxDim", "");
  RockHeight = AddSpin("&Height:", "BoxDim", "");
  RockDiam = AddSpin("Rock &Diam:", "SmallDiam", "");
  RockSD = AddSpin("Standard Dev:", "SmallDiam", "");
  RockPor = AddSpin("Voids:", "OpenSpace", "");
}

// Pairs each control with the device member it edits, so loading and saving run over the same
// table and a new value needs one more entry here. The pointers lead into the current device, so
// the list is built afresh for each use and should not be kept beyond the device's life.
std::vector<std::pair<TInput6Frame*, double*>> TDevRockfillEditForm::Values() const {
  auto& device = static_cast<TDevRockFill&>(*MyDevice);
  return {{RockLength, &device.Length}, {RockBreadth, &device.Breadth}, {RockHeight, &device.Height},
          {RockDiam, &device.RockDiam},  {RockSD, &device.RockSD},       {RockPor, &device.RockPor}};
}

void TDevRockfillEditForm::ShowFields() {
  TDevEditForm::ShowFields();
  for (const auto& [field, value] : Values()) field->SetValue(*value);
}

void TDevRockfillEditForm::WriteFields() {
  TDevEditForm::WriteFields();
  // The stored value is both the second argument and the target, so it is read before it is
  // overwritten.
  for (const auto& [field, value] : Values()) *value = KeptValue(*field, *value);
}
