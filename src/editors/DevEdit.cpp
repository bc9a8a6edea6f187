// The outlet device dialog base and the table of device dialogs.
#include "editors/DevEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "editors/FieldValues.h"
#include "platform/MessageDialog.h"
#include "platform/qt/QtServices.h"
#include "project/Node.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "routing/Pond.h"
#include "forms/AppException.h"
#include "forms/Input1.h"
#include "forms/Input2.h"
#include "forms/Input6.h"
#include "forms/InputError.h"

namespace {

// The empty first entry makes JoinLines emit two separators in a row, which leaves a blank line
// between the outflow's description and this advice.
const TStringList DivertLines = {"", "This option is used mostly to divert a flow for",
                                 "independent routing.  If you don't want to",
                                 "divert the flow, route the device to primary."};

// The message lines for one outflow, with the bit that silences them. Each outflow has a bit of
// its own, so hiding the explanation of one leaves the others showing.
struct TOutflowExplanation {
  TStringList Lines;
  int SuppressBit;
};

// Outflows 0..3.
TOutflowExplanation OutflowExplanation(int outflow) {
  // The array is indexed directly by outflow number, with no range check here. ExplainRouting
  // passes on only values from 0 up to OutflowCount - 1, so the table needs a row for each of
  // them, in that order.
  const TOutflowExplanation explanations[] = {
      {{"discarded outflow, preventing any further", "routing of this flow.  This option is used",
        "mostly for exfiltration."},
       9},
      {{"primary (blue) outflow on the diagram,", "together with any other primary discharges."}, 7},
      {{"secondary (red) outflow on the diagram,", "together with any other secondary discharges."},
       8},
      {{"tertiary (olive) outflow on the diagram,", "together with any other tertiary discharges."},
       19},
  };
  TOutflowExplanation explanation = explanations[outflow];
  // Outflows 2 and 3 (secondary and tertiary) get the advice about diverting; discarded and
  // primary do not.
  if (outflow >= 2) explanation.Lines.insert(explanation.Lines.end(), DivertLines.begin(), DivertLines.end());
  return explanation;
}

// The separator goes before each line, not between lines, so the caller can append the result
// straight to its own opening words. Two lines "a" and "b" give "\ra\rb", and an empty list gives
// an empty string.
std::string JoinLines(const TStringList& lines) {
  std::string text;
  for (const std::string& line : lines) text += "\r" + line;
  return text;
}

}  // namespace

// Builds one sentence from the device name and the lines of the target. A routing of OutflowCount
// or more gives an empty Text, which RoutingFieldChange takes as nothing to show. For example,
// routing 1 yields "This ... will be routed to the", then the two primary lines, with bit 7.
TRoutingExplanation ExplainRouting(const std::string& deviceLongName, int routing) {
  if (routing >= OutflowCount) return {};
  TOutflowExplanation explanation;
  if (routing >= 0) {
    explanation = OutflowExplanation(routing);
  } else {
    // A negative routing feeds another device. All such targets share bit 6, so suppressing the
    // message for one device suppresses it for the rest.
    explanation = {{"pre-existing " + OutflowName(routing) + ".  This will cause the flow to",
                    "be governed by the device with the lower capacity",
                    "at each head.  If this device discharges from the pond",
                    "independently, set the routing to primary or secondary."},
                   6};
  }
  return {"This " + deviceLongName + " will be routed to the" + JoinLines(explanation.Lines),
          explanation.SuppressBit};
}

// ---- TDevEditForm ----

TDevEditForm::TDevEditForm(TProject* project, const TStringList& routingChoices, TDevice* device)
    : TDialog1Form(nullptr, project), MyDevice(device), MyPond(device->Pond) {
  // A default that descendants overwrite in their own constructors, which run after this one.
  HelpContext = RoutingHelpContext;
  FieldsLayout = new QVBoxLayout(ClientArea);
  Desc = new TInput1Frame(ClientArea, QStringLiteral("&Description:"), {});
  Desc->setToolTip(QStringLiteral("Outlet description"));
  Routing = new TInput2Frame(ClientArea, QStringLiteral("&Routing:"));
  Routing->setToolTip(QStringLiteral("Use device routing for split flows or compound outlets"));
  Invert = new TInput6Frame(ClientArea, QStringLiteral("&Invert Elevation:"), "Elev");
  Invert->setToolTip(QStringLiteral("Elevation where flow generally starts to occur"));
  DischMult = new TInput6Frame(ClientArea, QStringLiteral("Discharge &Multiplier:"), "DischMult");
  DischMult->setToolTip(QStringLiteral("Adjusts normal device flow or models multiple devices"));
  Rise = new TInput6Frame(ClientArea, QStringLiteral("&Rise:"), "BotWidth");
  Rise->setToolTip(QStringLiteral("Vertical size of the flow opening (blank=unrestricted)"));
  Equation = new TInput2Frame(ClientArea, QStringLiteral("Equation:"));
  Equation->setToolTip(QStringLiteral("Specific flow equation to be used"));
  for (QWidget* field : {static_cast<QWidget*>(Desc), static_cast<QWidget*>(Routing),
                         static_cast<QWidget*>(Invert), static_cast<QWidget*>(DischMult),
                         static_cast<QWidget*>(Rise), static_cast<QWidget*>(Equation)})
    FieldsLayout->addWidget(field);

  // The list is filled before the connection below is made, so filling it cannot bring up an
  // explanation.
  Routing->SetItems(routingChoices);
  const bool hasRise = device->HasRise();
  Rise->setVisible(hasRise);
  // The enabled state is more than appearance: ShowFields and WriteFields test it to decide
  // whether the device has a rise or an equation to read and store.
  Rise->SetEnabled(hasRise);
  const int equations = device->EquationCount();
  Equation->setVisible(equations > 0);
  Equation->SetEnabled(equations > 0);
  if (equations > 0) {
    TDynamicStringArray letters;
    for (int index = 0; index <= equations; ++index) letters.push_back(std::string(1, static_cast<char>('A' + index)));
    Equation->SetItems(letters);
  }
  // The signal also fires when the program changes the index, for instance in ShowFields, so
  // RoutingFieldChange has to test FLoading itself.
  connect(Routing->Field, &QComboBox::currentIndexChanged, this,
          [this] { RunHandler([this] { RoutingFieldChange(); }); });
}

// FLoading starts out true and is cleared once ShowFields, including a descendant's override, has
// filled the fields. Handlers attached through OnTextChange stay silent until then, so a
// descendant must itself call whatever handlers it needs at the end of its ShowFields.
void TDevEditForm::FormShow() {
  TDialog1Form::FormShow();
  FLoading = true;
  ShowFields();
  FLoading = false;
}

void TDevEditForm::ShowFields() {
  const std::string pondLabel = MyPond != nullptr ? MyPond->GetLabel() : std::string();
  setWindowTitle(ModelTextToQt(pondLabel + " " + DeviceTypeToLongStr(MyDevice->DeviceType) + " Outlet"));
  Desc->SetText(MyDevice->GetDescription());
  Routing->SetText(OutflowName(MyDevice->Routing));
  Invert->SetValue(MyDevice->Invert());
  DischMult->SetValue(MyDevice->DischMult);
  if (Rise->isEnabled()) Rise->SetValueOrBlank(MyDevice->Rise());
  if (Equation->isEnabled()) Equation->SetIndex(MyDevice->Equation);
}

TInput6Frame* TDevEditForm::AddSpin(const char* caption, const std::string& unitKey, const char* hint) {
  auto* field = new TInput6Frame(ClientArea, QString::fromUtf8(caption), unitKey);
  field->setToolTip(QString::fromUtf8(hint));
  FieldsLayout->addWidget(field);
  return field;
}

TInput1Frame* TDevEditForm::AddInput(const char* caption, const std::string& unitKey, const char* hint) {
  auto* field = new TInput1Frame(ClientArea, QString::fromUtf8(caption), unitKey);
  field->setToolTip(QString::fromUtf8(hint));
  FieldsLayout->addWidget(field);
  return field;
}

QCheckBox* TDevEditForm::AddCheck(const char* caption, const char* hint) {
  auto* box = new QCheckBox(QString::fromUtf8(caption), ClientArea);
  box->setToolTip(QString::fromUtf8(hint));
  FieldsLayout->addWidget(box);
  return box;
}

void TDevEditForm::AddNote(const char* text) {
  auto* note = new QLabel(QString::fromUtf8(text), ClientArea);
  note->setWordWrap(true);
  FieldsLayout->addWidget(note);
}

// The textChanged signal fires for text set by the program as well as typed text. Once loading is
// over, a handler that writes into another field therefore triggers that field's handler too, and
// needs its own guard against running in circles.
void TDevEditForm::OnTextChange(TInput1Frame* field, std::function<void()> handler) {
  connect(field->Field, &QLineEdit::textChanged, this, [this, handler = std::move(handler)] {
    if (!FLoading) RunHandler(handler);
  });
}

// A helpContext of 0 or less falls back to the help page of the dialog itself.
void TDevEditForm::Warn(const std::string& text, int suppressBit, int helpContext) {
  ShowMessageDlg(text, mtWarning, mbOK, {}, mrOk, suppressBit, helpContext > 0 ? helpContext : HelpContext);
}

// Does nothing while the fields are being filled or when no item is selected. The chosen text is
// turned back into a routing number, because the list position is not that number.
void TDevEditForm::RoutingFieldChange() {
  if (FLoading || Routing->GetIndex() < 0) return;
  const TRoutingExplanation explanation =
      ExplainRouting(DeviceTypeToLongStr(MyDevice->DeviceType), StrToOutflowIndex(Routing->GetText()));
  if (explanation.Text.empty()) return;
  ShowMessageDlg(explanation.Text, mtInformation, mbOK, {}, mrOk, explanation.SuppressBit,
                 RoutingHelpContext);
}

// Values go into the device one at a time, so an error halfway leaves the earlier ones already
// written. That is acceptable because the caller drops the copy unless the dialog closes with OK.
void TDevEditForm::WriteFields() {
  MyDevice->SetDescription(Desc->GetText());
  // A routing the list does not offer (read from a file) is never stored as it stands.
  if (Routing->GetIndex() < 0) RaiseInputError("Routing must be chosen", Routing);
  MyDevice->Routing = StrToOutflowIndex(Routing->GetText());
  // A descendant can disable the invert where it has no meaning, as the tube dialog does for a
  // siphon; it is then stored as 0.
  MyDevice->SetInvert(Invert->isEnabled() ? KeptValue(*Invert, MyDevice->Invert()) : 0);
  MyDevice->DischMult = KeptValue(*DischMult, MyDevice->DischMult);
  // A blank rise means unrestricted and is stored as 0.
  if (Rise->isEnabled()) MyDevice->SetRise(KeptValueOrZero(*Rise, MyDevice->Rise()));
  if (Equation->isEnabled()) MyDevice->Equation = Equation->GetIndex();
}

// WriteFields is virtual, so this one call covers the descendant's fields too, and an error in
// either part keeps the dialog open.
void TDevEditForm::btnOKClick() {
  if (TryInput([this] { WriteFields(); })) accept();
}

// ---- The table of device dialogs ----

void TQtDeviceEditors::RegisterDeviceEditor(TDeviceType type, TDevEditFactory factory) {
  // Registering a type a second time replaces its earlier factory.
  FFactories[type] = std::move(factory);
}

// The dialog keeps a pointer to the device, so the device must outlive the returned form.
std::unique_ptr<TDevEditForm> TQtDeviceEditors::Create(TProject* project,
                                                       const TStringList& routingChoices,
                                                       TDevice& device) const {
  const auto found = FFactories.find(device.DeviceType);
  if (found != FFactories.end()) return found->second(project, routingChoices, &device);
  return std::make_unique<TDevEditForm>(project, routingChoices, &device);
}

// On false the device may still hold values from an OK attempt that failed partway, so the caller
// must discard it.
bool TQtDeviceEditors::EditDevice(TDevice& device, const TStringList& routingChoices) {
  const std::unique_ptr<TDevEditForm> form = Create(device.Project, routingChoices, device);
  return form->exec() == QDialog::Accepted;
}
