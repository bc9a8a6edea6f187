// The time-of-concentration segment dialogs: the three bases and the dialog of each method.
#include "editors/TcEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <functional>
#include <memory>

#include "editors/FieldValues.h"
#include "editors/Mannings.h"
#include "editors/PipeShape.h"
#include "platform/qt/QtServices.h"
#include "project/Project.h"
#include "project/UnitConversion.h"
#include "project/Utils.h"
#include "runoff/Subcat.h"
#include "runoff/Tc.h"
#include "forms/AppException.h"
#include "forms/Input1.h"
#include "forms/Input2.h"
#include "forms/Input4.h"
#include "forms/Input6.h"
#include "forms/InputError.h"
#include "forms/InputUtils.h"

namespace {

constexpr const char* WorksheetNote = "Line numbers correspond to TR-55 Worksheet #3 rev. 6/86";
// Sheet flow is laminar over a length of about 100 sqrt(S) / n feet at most.
constexpr double SheetLengthFactorFeet = 100;

// The help topic of each method's dialog, in method order.
constexpr int MethodHelp[TcMethodCount] = {4150, 4160, 4170, 4180, 4182, 4184,
                                           4190, 4200, 4210, 4220, 4230};

// The segment's own number or text stored under the key; none when it has no such key.
double* NumberKey(TTc0& segment, const std::string& key) {
  for (const TTcKey& item : segment.OwnKeys())
    if (key == item.Key && item.Number != nullptr) return item.Number;
  return nullptr;
}

std::string* TextKey(TTc0& segment, const std::string& key) {
  for (const TTcKey& item : segment.OwnKeys())
    if (key == item.Key && item.Text != nullptr) return item.Text;
  return nullptr;
}

// Runs the body when the user (not the program) changed the field's text.
void OnEdited(QObject* owner, TInput1Frame* field, std::function<void()> body) {
  QObject::connect(field->Field, &QLineEdit::textEdited, owner,
                   [body = std::move(body)] { RunHandler(body); });
}

template <class TSegment>
TSegment& As(TTc0* segment) {
  return *static_cast<TSegment*>(segment);
}

}  // namespace

// ---- TTc0EditForm ----

TTc0EditForm::TTc0EditForm(TProject* project, TTc0* segment)
    : TDialog1Form(nullptr, project), MySegment(segment), MySubcat(segment->Subcat) {
  HelpContext = MethodHelp[static_cast<int>(segment->Method)];
  FieldLayout = new QVBoxLayout(ClientArea);
  Desc = new TInput1Frame(ClientArea, QStringLiteral("&Description:"), {});
  Desc->setToolTip(QStringLiteral("Tc segment description"));
  FieldLayout->addWidget(Desc);
}

TInput6Frame* TTc0EditForm::AddNumber(const char* caption, const char* unitKey, const char* hint) {
  auto* field = new TInput6Frame(ClientArea, QString::fromUtf8(caption), unitKey);
  field->setToolTip(QString::fromUtf8(hint));
  FieldLayout->addWidget(field);
  return field;
}

void TTc0EditForm::Arrange(const std::vector<QWidget*>& order) {
  for (QWidget* widget : order) FieldLayout->removeWidget(widget);
  for (int i = 0; i < static_cast<int>(order.size()); ++i) FieldLayout->insertWidget(i, order[i]);
}

void TTc0EditForm::FormShow() {
  const std::string label = MySubcat != nullptr ? MySubcat->GetLabel() : std::string();
  setWindowTitle(ModelTextToQt(label + " " + TcMethodToLongStr(MySegment->Method)));
  Desc->SetText(MySegment->Desc);
  Desc->SetFocus();
}

void TTc0EditForm::StoreFields() { MySegment->Desc = Trim(Desc->GetText()); }

void TTc0EditForm::btnOKClick() {
  if (TryInput([this] { StoreFields(); })) accept();
}

// ---- TTc1EditForm ----

TTc1EditForm::TTc1EditForm(TProject* project, TTc0* segment) : TTc0EditForm(project, segment) {
  Length = AddNumber("&Length:", "SubcatLen", "Length of flow path");
  Slope = AddNumber("&Slope:", "SlopeA", "Slope along flow path");
  Tr55Note = new QLabel(QString::fromUtf8(WorksheetNote), ClientArea);
  FieldLayout->addWidget(Tr55Note);
}

void TTc1EditForm::FormShow() {
  TTc0EditForm::FormShow();
  Length->SetValue(MySegment->Length);
  Slope->SetValue(MySegment->Slope);
}

void TTc1EditForm::StoreFields() {
  TTc0EditForm::StoreFields();
  MySegment->Length = KeptValue(*Length, MySegment->Length);
  if (SlopeRequired()) MySegment->Slope = KeptValue(*Slope, MySegment->Slope);
}

// ---- TTc2EditForm ----

TTc2EditForm::TTc2EditForm(TProject* project, TTc0* segment) : TTc1EditForm(project, segment) {
  Mannings = new TManningsFrame(ClientArea);
  FieldLayout->addWidget(Mannings);
}

void TTc2EditForm::FormShow() {
  TTc1EditForm::FormShow();
  Mannings->SetMannings(As<TTc2>(MySegment).Mannings);
}

void TTc2EditForm::StoreFields() {
  TTc1EditForm::StoreFields();
  TMannings& mannings = As<TTc2>(MySegment).Mannings;
  const double stored = mannings.N;
  mannings = Mannings->GetMannings();
  if (Mannings->SameAsValue(stored)) mannings.N = stored;
}

// ---- Direct entry ----

TTcDirectEditForm::TTcDirectEditForm(TProject* project, TTc0* segment)
    : TTc0EditForm(project, segment) {
  DirectTc = AddNumber("&Time of Concentration:", "Tc", "Pre-calculated Tc value");
  Length = AddNumber("&Length:", "SubcatLen", "Length of flow path (optional)");
  DirectV = AddNumber("&Velocity:", "FlowVel", "Flow velocity (optional)");
  OnEdited(this, DirectTc, [this] { DirectTcFieldChange(); });
  OnEdited(this, DirectV, [this] { DirectVFieldChange(); });
}

void TTcDirectEditForm::FormShow() {
  TTc0EditForm::FormShow();
  const auto& segment = As<TTcDirect>(MySegment);
  DirectTc->SetValueOrBlank(segment.Tc);
  Length->SetValueOrBlank(segment.Length);
  DirectV->SetValueOrBlank(segment.V);
}

void TTcDirectEditForm::DirectTcFieldChange() {
  if (!DirectTc->GetText().empty()) DirectV->SetText({});
}

void TTcDirectEditForm::DirectVFieldChange() {
  if (!DirectV->GetText().empty()) DirectTc->SetText({});
}

void TTcDirectEditForm::StoreFields() {
  TTc0EditForm::StoreFields();
  auto& segment = As<TTcDirect>(MySegment);
  segment.Tc = KeptValueOrZero(*DirectTc, segment.Tc);
  segment.Length = KeptValueOrZero(*Length, segment.Length);
  segment.V = KeptValueOrZero(*DirectV, segment.V);
}

// ---- Lag/CN ----

TTcLagEditForm::TTcLagEditForm(TProject* project, TTc0* segment) : TTc1EditForm(project, segment) {
  Length->Caption->setText(QStringLiteral("Hydraulic &Length:"));
  Slope->Caption->setText(QStringLiteral("Average Land &Slope:"));
  Slope->setToolTip(QStringLiteral("Average LAND slope (not along flow path)"));
  Clength = AddNumber("&Contour Length:", "ContLen", "Total length of all contour lines");
  Cinterval = AddNumber("Contour &Interval:", "SubcatLen", "Mapped contour interval");
  Tr55Note->hide();
  OnEdited(this, Slope, [this] { SlopeChange(); });
  OnEdited(this, Clength, [this] { ContourChange(); });
  OnEdited(this, Cinterval, [this] { ContourChange(); });
}

void TTcLagEditForm::FormShow() {
  TTc1EditForm::FormShow();
  const auto& segment = As<TTcLag>(MySegment);
  if (segment.Clength > 0) Clength->SetValue(segment.Clength);
  if (segment.Cinterval > 0) Cinterval->SetValue(segment.Cinterval);
  // With contours the slope is derived from them: a slope shown as 0 would replace them at OK.
  if (segment.Clength > 0 && segment.Cinterval > 0) Slope->SetText({});
}

void TTcLagEditForm::SlopeChange() {
  if (FBlanking) return;
  const TFlagScope blanking(FBlanking);
  Clength->SetText({});
  Cinterval->SetText({});
}

void TTcLagEditForm::ContourChange() {
  if (FBlanking) return;
  const TFlagScope blanking(FBlanking);
  Slope->SetText({});
}

void TTcLagEditForm::StoreFields() {
  TTc1EditForm::StoreFields();
  auto& segment = As<TTcLag>(MySegment);
  if (!Slope->GetText().empty()) {
    segment.Slope = KeptValue(*Slope, segment.Slope);
    segment.Clength = 0;
    segment.Cinterval = 0;
  } else {
    segment.Slope = 0;
    segment.Clength = KeptValue(*Clength, segment.Clength);
    segment.Cinterval = KeptValue(*Cinterval, segment.Cinterval);
  }
}

// ---- Sheet flow ----

TTcSheetEditForm::TTcSheetEditForm(TProject* project, TTc0* segment)
    : TTc1EditForm(project, segment) {
  Surface = new TInput4Frame(ClientArea, "SFRC.txt", "n");
  Surface->List->Caption->setText(QStringLiteral("1) S&urface Description:"));
  Surface->Edit->Caption->setText(QStringLiteral("2) Manning's &No:"));
  FieldLayout->addWidget(Surface);
  Length->Caption->setText(QStringLiteral("3) Flow &Length:"));
  Length->SetUnitName("SheetLen");
  P2 = AddNumber("4) &P2 (2yr-24hr Rain)", "RainDepth", "2-year 24-hour rainfall depth");
  Slope->Caption->setText(QStringLiteral("5) Land &Slope:"));
  chkCommonP2 = new QCheckBox(QStringLiteral("Use &Common P2"), ClientArea);
  chkCommonP2->setToolTip(QStringLiteral("Use same P2 value throughout project"));
  chkAutoLength = new QCheckBox(QStringLiteral("Calculate Length"), ClientArea);
  FieldLayout->addWidget(chkCommonP2);
  FieldLayout->addWidget(chkAutoLength);
  Arrange({Desc, Surface, Length, P2, Slope, chkCommonP2, chkAutoLength});
  connect(chkCommonP2, &QCheckBox::clicked, this, [this] { RunHandler([this] { chkCommonP2Click(); }); });
  connect(chkAutoLength, &QCheckBox::clicked, this, [this] { RunHandler([this] { chkAutoLengthClick(); }); });
  connect(Surface->Edit->Field, &QLineEdit::textChanged, this, [this] { RunHandler([this] { EditFieldChange(); }); });
  connect(Slope->Field, &QLineEdit::textChanged, this, [this] { RunHandler([this] { SlopeFieldChange(); }); });
}

void TTcSheetEditForm::FormShow() {
  TTc1EditForm::FormShow();
  const auto& segment = As<TTcSheet>(MySegment);
  if (MyProject->HasEventP2()) {
    P2->SetEnabled(false);
    chkCommonP2->setEnabled(false);
    chkCommonP2->setText(QStringLiteral("Event-Based P2"));
    chkCommonP2->setChecked(true);
  } else {
    chkCommonP2->setChecked(segment.P2 <= 0);
  }
  P2->SetValue(segment.GetP2());
  Surface->SetDescription(segment.Surface);
  if (segment.n > 0) Surface->SetValue(segment.n);
  chkAutoLength->setChecked(segment.AutoLength);
  UpdateLength();
}

void TTcSheetEditForm::chkCommonP2Click() {
  if (chkCommonP2->isEnabled() && chkCommonP2->isChecked() && MyProject->P2 > 0)
    P2->SetValue(MyProject->P2);
}

void TTcSheetEditForm::chkAutoLengthClick() { UpdateLength(); }
void TTcSheetEditForm::EditFieldChange() { UpdateLength(); }
void TTcSheetEditForm::SlopeFieldChange() { UpdateLength(); }

void TTcSheetEditForm::UpdateLength() {
  const bool automatic = chkAutoLength->isChecked();
  Length->Field->setEnabled(!automatic);
  if (!automatic) return;
  double slope = 0, n = 0;
  try {
    slope = Slope->GetValue();
    n = Surface->GetValue();
  } catch (const std::exception&) {
    return;  // the length keeps its text until both read
  }
  // A zero n would make the length infinite and a negative slope has no root.
  if (n <= 0 || slope < 0) return;
  const double feet = SheetLengthFactorFeet * std::sqrt(slope) / n;
  Length->SetValue(feet * LengthUnitInFeet(MyProject->CalcSystem));
}

void TTcSheetEditForm::StoreFields() {
  auto& segment = As<TTcSheet>(MySegment);
  segment.Surface = Surface->GetDescription();
  segment.n = Surface->GetValue();
  TTc1EditForm::StoreFields();
  if (P2->isEnabled()) {
    const double p2 = KeptValue(*P2, segment.GetP2());
    if (chkCommonP2->isChecked()) {
      MyProject->SetP2(p2);
      segment.P2 = 0;
    } else {
      segment.P2 = p2;
    }
  }
  segment.AutoLength = chkAutoLength->isChecked();
}

// ---- Shallow, Kerby, Kirpich ----

TTcSurfaceEditForm::TTcSurfaceEditForm(TProject* project, TTc0* segment, const TSurfaceText& text)
    : TTc1EditForm(project, segment), FCoefficientKey(text.CoefficientKey) {
  Surface = new TInput4Frame(ClientArea, text.LookupFile, text.UnitKey);
  Surface->List->Caption->setText(QString::fromUtf8(text.Captions[0]));
  Surface->Edit->Caption->setText(QString::fromUtf8(text.NumberCaption));
  if (text.Hint != nullptr) Surface->Edit->setToolTip(QString::fromUtf8(text.Hint));
  FieldLayout->addWidget(Surface);
  Length->Caption->setText(QString::fromUtf8(text.Captions[1]));
  Slope->Caption->setText(QString::fromUtf8(text.Captions[2]));
  if (!text.WorksheetLines) {
    Tr55Note->clear();
    Tr55Note->hide();
  }
  Arrange({Desc, Surface, Length, Slope});
}

void TTcSurfaceEditForm::FormShow() {
  TTc1EditForm::FormShow();
  Surface->SetDescription(*TextKey(*MySegment, "Surface"));
  const double coefficient = *NumberKey(*MySegment, FCoefficientKey);
  if (coefficient > 0) Surface->SetValue(coefficient);
}

void TTcSurfaceEditForm::StoreFields() {
  *TextKey(*MySegment, "Surface") = Surface->GetDescription();
  double& coefficient = *NumberKey(*MySegment, FCoefficientKey);
  coefficient = Surface->GetValue();
  TTc1EditForm::StoreFields();
}

TTcShallEditForm::TTcShallEditForm(TProject* project, TTc0* segment)
    : TTcSurfaceEditForm(project, segment,
                         {"Kv.txt", "&Velocity Factor:", "Kv", "Kv",
                          {"1) S&urface Description:", "8) Flow &Length:", "9) Watercourse &Slope:"},
                          "Velocity factor Kv", true}) {}

TTcKerbyEditForm::TTcKerbyEditForm(TProject* project, TTc0* segment)
    : TTcSurfaceEditForm(project, segment,
                         {"Kerby.txt", "&Retardance Coefficient", "Kerby", "N",
                          {"S&urface Description:", "Flow &Length:", "Land &Slope:"},
                          nullptr, false}) {}

TTcKirpichEditForm::TTcKirpichEditForm(TProject* project, TTc0* segment)
    : TTcSurfaceEditForm(project, segment,
                         {"Kirpich.txt", "&Adjustment Factor:", "Kirpich", "k",
                          {"S&urface Description:", "Flow &Length:", "Land &Slope:"},
                          nullptr, false}) {}

// ---- Channel flow ----

TTcChanEditForm::TTcChanEditForm(TProject* project, TTc0* segment) : TTc2EditForm(project, segment) {
  Area = AddNumber("12) X-Sec &Area:", "EndArea", "Cross-sectional area");
  Perim = AddNumber("13) Perimeter:", "Perim", "Wetted perimeter");
  Slope->Caption->setText(QStringLiteral("15) Channel &Slope:"));
  Mannings->Caption->setText(QStringLiteral("16) Manning's &No.:"));
  Length->Caption->setText(QStringLiteral("18) Flow &Length:"));
  Arrange({Desc, Area, Perim, Slope, Mannings, Length});
}

void TTcChanEditForm::FormShow() {
  TTc2EditForm::FormShow();
  Area->SetValue(As<TTcChannel>(MySegment).Area);
  Perim->SetValue(As<TTcChannel>(MySegment).Perim);
}

void TTcChanEditForm::StoreFields() {
  auto& segment = As<TTcChannel>(MySegment);
  segment.Area = KeptValue(*Area, segment.Area);
  segment.Perim = KeptValue(*Perim, segment.Perim);
  TTc2EditForm::StoreFields();
}

// ---- Pipe ----

TTcPipeEditForm::TTcPipeEditForm(TProject* project, TTc0* segment) : TTc2EditForm(project, segment) {
  Pipe = new TPipeShapeFrame(ClientArea);
  pbPipe = new QWidget(ClientArea);
  pbPipe->setMinimumSize(120, 90);
  FieldLayout->addWidget(Pipe);
  FieldLayout->addWidget(pbPipe);
  Slope->Caption->setText(QStringLiteral("15) Pipe &Slope:"));
  Mannings->Caption->setText(QStringLiteral("16) Manning's &No.:"));
  Length->Caption->setText(QStringLiteral("18) Pipe &Length:"));
  Length->setToolTip(QStringLiteral("Length of pipe"));
  Arrange({Desc, Pipe, pbPipe, Slope, Mannings, Length});
  // After the frame's own handling of the same pick, which applies the size.
  connect(Pipe->SizeSelect->Field, &QComboBox::activated, this,
          [this] { RunHandler([this] { SizeSelectFieldChange(); }); });
}

void TTcPipeEditForm::FormShow() {
  TTc2EditForm::FormShow();
  Pipe->SetSketchBox(pbPipe);
  Pipe->SetPipe(As<TTcPipe>(MySegment).Shape);
}

void TTcPipeEditForm::SizeSelectFieldChange() {
  if (Pipe->SizeSelect->Field->currentIndex() > 0) Desc->SetText(Pipe->SizeSelect->GetText());
}

void TTcPipeEditForm::StoreFields() {
  // A size name is what the pipe is, not a description of this reach of the flow path.
  const std::string desc = Desc->GetText();
  for (const auto& [name, shape] : Pipe->StandardSizes)
    if (name == desc) Desc->SetText({});
  As<TTcPipe>(MySegment).Shape = Pipe->GetPipe();
  TTc2EditForm::StoreFields();
}

// ---- Parabolic and Trap/Vee/Rect ----

TTcParabEditForm::TTcParabEditForm(TProject* project, TTc0* segment)
    : TTc2EditForm(project, segment) {
  Width = AddNumber("Flow Top &Width:", "BoxDim", "Top width of flow");
  Depth = AddNumber("Flow &Depth:", "BoxDim", "Depth of flow");
  Slope->Caption->setText(QStringLiteral("15) Channel &Slope:"));
  Mannings->Caption->setText(QStringLiteral("16) Manning's &No.:"));
  Length->Caption->setText(QStringLiteral("18) Flow &Length:"));
  Arrange({Desc, Width, Depth, Slope, Mannings, Length});
}

void TTcParabEditForm::FormShow() {
  TTc2EditForm::FormShow();
  Width->SetValue(As<TTcParab>(MySegment).Width);
  Depth->SetValue(As<TTcParab>(MySegment).Depth);
}

void TTcParabEditForm::StoreFields() {
  auto& segment = As<TTcParab>(MySegment);
  segment.Width = KeptValue(*Width, segment.Width);
  segment.Depth = KeptValue(*Depth, segment.Depth);
  TTc2EditForm::StoreFields();
}

TTcTrapEditForm::TTcTrapEditForm(TProject* project, TTc0* segment)
    : TTcParabEditForm(project, segment) {
  Width->Caption->setText(QStringLiteral("Bottom &Width:"));
  ZLeft = AddNumber("Left Side Slope:", "SideZ", "Z-Value for left side (0=vertical)");
  ZRight = AddNumber("Right Side Slope:", "SideZ", "Z-value for right side (0=vertical)");
  Arrange({Desc, Width, ZLeft, ZRight, Depth, Slope, Mannings, Length});
}

void TTcTrapEditForm::FormShow() {
  Width->SetUnitName("BotWidth");
  TTcParabEditForm::FormShow();
  ZLeft->SetValue(As<TTcTrap>(MySegment).SideZ1);
  ZRight->SetValue(As<TTcTrap>(MySegment).SideZ2);
}

void TTcTrapEditForm::StoreFields() {
  auto& segment = As<TTcTrap>(MySegment);
  const double left = KeptValue(*ZLeft, segment.SideZ1);
  const double right = KeptValue(*ZRight, segment.SideZ2);
  if (KeptValue(*Width, segment.Width) == 0 && left == 0 && right == 0)
    RaiseInputError("Width or side slope required", Width);
  segment.SideZ1 = left;
  segment.SideZ2 = right;
  TTcParabEditForm::StoreFields();
}

// ---- Lake ----

TTcLakeEditForm::TTcLakeEditForm(TProject* project, TTc0* segment) : TTc0EditForm(project, segment) {
  Length = AddNumber("Flow &Length:", "SubcatLen", "Flow length across lake");
  Depth = AddNumber("Mean &Depth:", "BoxDim", "Mean depth of lake");
}

void TTcLakeEditForm::FormShow() {
  TTc0EditForm::FormShow();
  Length->SetValue(MySegment->Length);
  Depth->SetValue(As<TTcLake>(MySegment).Depth);
}

void TTcLakeEditForm::StoreFields() {
  MySegment->Length = KeptValue(*Length, MySegment->Length);
  As<TTcLake>(MySegment).Depth = KeptValue(*Depth, As<TTcLake>(MySegment).Depth);
  TTc0EditForm::StoreFields();
}

// ---- Opening ----

namespace {

template <class TForm>
std::unique_ptr<TTc0EditForm> Make(TProject* project, TTc0* segment) {
  return std::make_unique<TForm>(project, segment);
}

using TFormMaker = std::unique_ptr<TTc0EditForm> (*)(TProject*, TTc0*);

// The dialog class of each method, in method order.
constexpr TFormMaker FormMakers[TcMethodCount] = {
    Make<TTcDirectEditForm>, Make<TTcLagEditForm>,     Make<TTcSheetEditForm>,
    Make<TTcShallEditForm>,  Make<TTcKerbyEditForm>,   Make<TTcKirpichEditForm>,
    Make<TTcChanEditForm>,   Make<TTcPipeEditForm>,    Make<TTcParabEditForm>,
    Make<TTcTrapEditForm>,   Make<TTcLakeEditForm>};

}  // namespace

bool EditTcSegmentModal(TTc0& segment) {
  std::unique_ptr<TTc0EditForm> form =
      FormMakers[static_cast<int>(segment.Method)](segment.Project, &segment);
  return form->exec() == QDialog::Accepted;
}
