// The storage element dialog base, the dialogs of the simple shapes and of pipe storage, and the
// table that picks an element's dialog.
#include "editors/ChamberEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

#include "editors/ChamberWiz.h"
#include "editors/FieldValues.h"
#include "editors/PipeShape.h"
#include "platform/qt/QtServices.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "routing/Pond.h"
#include "forms/AppException.h"
#include "forms/Input1.h"
#include "forms/Input2.h"
#include "forms/Input6.h"

// ---- TChamberEditForm ----

TChamberEditForm::TChamberEditForm(TChamber* chamber, bool allowExfilt, const TEmbedChoices& choices)
    : TDialog1Form(nullptr, chamber->Project),
      MyChamber(chamber),
      MyPond(chamber->Pond),
      FChoices(choices),
      FAreaExfiltration(allowExfilt) {
  // The shared fields surround an empty FieldsLayout: description above it, invert and the rest
  // below. Derived constructors run after this one and fill that gap, so a shape's own fields show
  // between the description and the invert elevation.
  auto* layout = new QVBoxLayout(ClientArea);
  Desc = new TInput1Frame(ClientArea, QStringLiteral("&Description:"), {});
  Desc->setToolTip(QStringLiteral("Storage Description"));
  layout->addWidget(Desc);
  FieldsLayout = new QVBoxLayout();
  FieldsLayout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(FieldsLayout);
  Invert = new TInput6Frame(ClientArea, QStringLiteral("&Invert Elevation:"), "Elev");
  Invert->setToolTip(QStringLiteral("Lowest storage elevation"));
  StoreMult = new TInput6Frame(ClientArea, QStringLiteral("Storage &Multiplier:"), "StoreMult");
  StoreMult->setToolTip(QStringLiteral("Number of identical volumes"));
  Voids = new TInput6Frame(ClientArea, QStringLiteral("&Voids:"), "OpenSpace");
  Voids->setToolTip(QStringLiteral("Open space inside this volume"));
  Embed = new TInput2Frame(ClientArea, QStringLiteral("Embed Inside:"));
  // The list must stay in the order of FChoices: EmbedFieldChange uses the selected position as an
  // index into it, and position 0 stands for a volume that is not embedded.
  Embed->Sorted = false;
  Embed->setToolTip(QStringLiteral("Embed this volume inside another volume"));
  WallThickness = new TInput6Frame(ClientArea, QStringLiteral("&Wall Thickness:"), "Thick");
  WallThickness->setToolTip(QStringLiteral("Outer wall thickness"));
  AllowExfilt = new QCheckBox(QStringLiteral("Allow &Exfiltration"), ClientArea);
  AllowExfilt->setToolTip(QStringLiteral("Allow exfiltration through this volume"));
  for (QWidget* field : {static_cast<QWidget*>(Invert), static_cast<QWidget*>(StoreMult),
                         static_cast<QWidget*>(Voids), static_cast<QWidget*>(Embed),
                         static_cast<QWidget*>(WallThickness), static_cast<QWidget*>(AllowExfilt)})
    layout->addWidget(field);
  layout->addStretch(1);
  setMinimumWidth(440);
  connect(Embed->Field, &QComboBox::currentIndexChanged, this,
          [this] { RunHandler([this] { EmbedFieldChange(); }); });
}

// Appends to FieldsLayout, so the order of the calls is the order on screen. The layout makes the
// field a child widget of the dialog, which deletes it; callers only keep the pointer.
TInput6Frame* TChamberEditForm::AddSpin(const char* caption, const std::string& unitKey, const char* hint) {
  auto* field = new TInput6Frame(ClientArea, QString::fromUtf8(caption), unitKey);
  if (hint != nullptr) field->setToolTip(QString::fromUtf8(hint));
  FieldsLayout->addWidget(field);
  return field;
}

TInput1Frame* TChamberEditForm::AddText(const char* caption, const std::string& unitKey, const char* hint) {
  auto* field = new TInput1Frame(ClientArea, QString::fromUtf8(caption), unitKey);
  if (hint != nullptr) field->setToolTip(QString::fromUtf8(hint));
  FieldsLayout->addWidget(field);
  return field;
}

// Derived dialogs call this first and then load their own fields. The element is only read here;
// nothing goes back to it before WriteFields.
void TChamberEditForm::FormShow() {
  TDialog1Form::FormShow();
  std::string caption = (MyPond != nullptr ? MyPond->GetLabel() + " " : std::string()) +
                        ChamberTypeToLongStr(MyChamber->StorageType);
  if (caption.find(" Storage") == std::string::npos) caption += " Storage";
  setWindowTitle(ModelTextToQt(caption));
  Desc->SetText(MyChamber->GetDescription());
  // isHidden() is true only for a field hidden on purpose. isVisible() would also be false while
  // the dialog itself is not on screen yet, and the field would be left unfilled.
  if (!Invert->isHidden()) Invert->SetValue(MyChamber->Invert());
  StoreMult->SetValue(MyChamber->StoreMult);
  Voids->SetValue(MyChamber->OpenSpace);
  if (!WallThickness->isHidden()) WallThickness->SetValue(MyChamber->WallThick);
  TDynamicStringArray texts;
  for (const TEmbedChoice& choice : FChoices) texts.push_back(choice.Text);
  {
    // Filling the list and setting its index would each fire currentIndexChanged and run
    // EmbedFieldChange on a half-built list. The signals are held back for this block, which is
    // why EmbedFieldChange is called by hand after it.
    const QSignalBlocker quiet(Embed->Field);
    Embed->SetItems(texts);
    // The stored volume index is matched by its text, not by position. When no entry has that
    // text, index stays 0 and the volume shows as not embedded.
    const std::string wanted = VolumeIndexToStr(MyChamber->Imbed);
    int index = 0;
    for (int i = 0; i < static_cast<int>(texts.size()); ++i)
      if (texts[i] == wanted) index = i;
    Embed->SetIndex(index);
  }
  EmbedFieldChange();
}

// Position 0 is a volume standing in the ground, above 0 one inside another volume, and -1 no
// selection. Exfiltration can be edited only at 0 and when the pond allows it by area; wall
// thickness only above 0. The tick is taken afresh from the chosen entry at each change, replacing
// one set by hand.
void TChamberEditForm::EmbedFieldChange() {
  const int i = Embed->GetIndex();
  AllowExfilt->setEnabled(i == 0 && FAreaExfiltration);
  AllowExfilt->setChecked(i >= 0 && i < static_cast<int>(FChoices.size()) && FChoices[i].AllowsExfiltration);
  if (!WallThickness->isHidden()) WallThickness->SetEnabled(i > 0);
}

void TChamberEditForm::WriteFields() {
  MyChamber->SetDescription(Trim(Desc->GetText()));
  if (!Invert->isHidden()) MyChamber->SetInvert(KeptValue(*Invert, MyChamber->Invert()));
  MyChamber->StoreMult = KeptValue(*StoreMult, MyChamber->StoreMult);
  MyChamber->OpenSpace = KeptValue(*Voids, MyChamber->OpenSpace);
  // A thickness counts only for an embedded volume. Going back to position 0 disables the field,
  // so OK then stores 0 whatever number it still shows.
  MyChamber->WallThick = !WallThickness->isHidden() && WallThickness->isEnabled()
                             ? KeptValueOrZero(*WallThickness, MyChamber->WallThick)
                             : 0;
  // The box is disabled both for an embedded volume, which never touches the ground, and for a
  // pond without exfiltration by area, where the stored choice must survive for when it has.
  if (AllowExfilt->isEnabled())
    MyChamber->Impervious = !AllowExfilt->isChecked();
  else if (Embed->GetIndex() > 0)
    MyChamber->Impervious = false;
  // Stored from the entry's text, the reverse of the match in FormShow, so the position in the
  // list never reaches the element.
  MyChamber->Imbed = StrToVolumeIndex(Embed->GetText());
}

void TChamberEditForm::btnOKClick() {
  if (TryInput([this] {
        WriteFields();
        // Cleared after the new values are in, so that a result from the old values does not stand
        // for them. The dialog closes only when TryInput reports success.
        MyChamber->Validated = false;
        MyChamber->Validate();
      }))
    accept();
}

// ---- Prismatoid, cone, arch ----

namespace {

// One row of a shape's dialog. Name is the key that ShapeValue turns into a member and that
// Field() searches for; Required decides whether the field may be left blank.
struct TShapeField {
  const char* Name;
  const char* Caption;
  const char* UnitKey;
  bool Required;
  const char* Hint;
};

struct TShapeDialog {
  int HelpContext;
  std::vector<TShapeField> Fields;
};

// The tables are built on the first call and live until the program ends, so the reference stays
// valid. Whatever is neither Prism nor Cone gets the arch table.
const TShapeDialog& ShapeDialog(TChamberType type) {
  static const TShapeDialog prism{4630,
                                  {{"BotWidth", "Bottom &Width:", "BotWidth", false, nullptr},
                                   {"BotLength", "Bottom &Length:", "BotWidth", false, nullptr},
                                   {"Height", "&Height:", "BoxDim", true, nullptr},
                                   {"SideZ", "&Side-Z:", "SideZ", false, "Side slope (0=Vertical)"}}};
  static const TShapeDialog cone{4610,
                                 {{"BotDiam", "Bottom &Diameter:", "BotWidth", false, nullptr},
                                  {"Height", "&Height:", "BoxDim", true, nullptr},
                                  {"SideZ", "&Side-Z:", "SideZ", false, "Side Z-value, 0=Vertical"}}};
  static const TShapeDialog arch{4640,
                                 {{"Width", "&Width:", "ChambDim", true, nullptr},
                                  {"Height", "&Height:", "ChambDim", true, nullptr},
                                  {"Length", "&Length:", "BoxDim", true, "Length of single unit"}}};
  return type == TChamberType::Prism ? prism : type == TChamberType::Cone ? cone : arch;
}

// Gives the address of the member a row edits. In each branch the last member is returned without
// testing the name, so a row added to a table needs its own test here, or it would edit that last
// member.
double* ShapeValue(TChamber& chamber, const std::string& name) {
  if (auto* prism = dynamic_cast<TChamberPrism*>(&chamber)) {
    if (name == "BotWidth") return &prism->BotWidth;
    if (name == "BotLength") return &prism->BotLength;
    if (name == "Height") return &prism->Height;
    return &prism->SideZ;
  }
  if (auto* cone = dynamic_cast<TChamberCone*>(&chamber)) {
    if (name == "BotDiam") return &cone->BotDiam;
    if (name == "Height") return &cone->Height;
    return &cone->SideZ;
  }
  // The cast to a reference throws std::bad_cast for an element of another class, rather than
  // giving null as the pointer casts above do.
  auto& arch = dynamic_cast<TChamberArch&>(chamber);
  if (name == "Width") return &arch.Width;
  if (name == "Height") return &arch.Height;
  return &arch.Length;
}

}  // namespace

TChamberShapeForm::TChamberShapeForm(TChamber* chamber, bool allowExfilt, const TEmbedChoices& choices)
    : TChamberEditForm(chamber, allowExfilt, choices) {
  const TShapeDialog& dialog = ShapeDialog(chamber->StorageType);
  HelpContext = dialog.HelpContext;
  // Each entry ties an input to an address inside the element, which must therefore outlive the
  // form. FormShow and WriteFields then work through these entries without knowing the shape.
  for (const TShapeField& field : dialog.Fields)
    FFields.push_back({field.Name, AddSpin(field.Caption, field.UnitKey, field.Hint),
                       ShapeValue(*chamber, field.Name), field.Required});
  if (chamber->StorageType == TChamberType::Arch)
    StoreMult->setToolTip(QStringLiteral("Number of storage units"));
}

TInput6Frame* TChamberShapeForm::Field(const std::string& name) const {
  for (const TBound& field : FFields)
    if (field.Name == name) return field.Input;
  // Null for a name that this shape's table does not have, such as "SideZ" for an arch.
  return nullptr;
}

void TChamberShapeForm::FormShow() {
  TChamberEditForm::FormShow();
  for (const TBound& field : FFields) {
    if (field.Required)
      field.Input->SetValue(*field.Value);
    else
      field.Input->SetValueOrBlank(*field.Value);
  }
}

void TChamberShapeForm::WriteFields() {
  TChamberEditForm::WriteFields();
  for (const TBound& field : FFields)
    *field.Value = field.Required ? KeptValue(*field.Input, *field.Value)
                                  : KeptValueOrZero(*field.Input, *field.Value);
}

// ---- Pipe storage ----

TChamberPipeForm::TChamberPipeForm(TChamber* chamber, bool allowExfilt, const TEmbedChoices& choices)
    : TChamberEditForm(chamber, allowExfilt, choices) {
  HelpContext = 4620;
  Pipe = new TPipeShapeFrame(ClientArea);
  FieldsLayout->addWidget(Pipe);
  // A bare widget has no size of its own, so without a minimum the layout could squeeze the sketch
  // away to nothing.
  pbSection = new QWidget(ClientArea);
  pbSection->setMinimumSize(120, 90);
  FieldsLayout->addWidget(pbSection);
  Pipe->SetSketchBox(pbSection);
  Length = AddSpin("&Length:", "ReachLen");
  Slope = AddText("&Slope:", "SlopeA-", "Pipe slope, is any");
  IntSteps = AddSpin("I&ntegration Steps:", "ElevIntervals");
  IntSteps->Increment = 10;
  Note = new QLabel(QStringLiteral("Storage Slope is always upwards from invert.  Click Help for details."),
                    ClientArea);
  Note->setWordWrap(true);
  FieldsLayout->addWidget(Note);
  // textChanged also fires when the program sets the text, while activated on the boxes below
  // fires only for the user's choice.
  connect(Slope->Field, &QLineEdit::textChanged, this, [this] { RunHandler([this] { SlopeFieldChange(); }); });
  connect(Pipe->ShapeTypeFrame->Field, &QComboBox::activated, this,
          [this] { RunHandler([this] { ShapeTypeFrameFieldChange(); }); });
  connect(Pipe->SizeSelect->Field, &QComboBox::activated, this,
          [this] { RunHandler([this] { SizeSelectFieldChange(); }); });
}

// The cast is unchecked: it relies on CreateChamberEditForm making this form for Hcyl elements
// only.
TChamberPipe& TChamberPipeForm::Element() const { return static_cast<TChamberPipe&>(*MyChamber); }

void TChamberPipeForm::FormShow() {
  TChamberEditForm::FormShow();
  Length->SetValue(Element().Length);
  IntSteps->SetIntValue(Element().IntSteps);
  Slope->SetValue(Element().Slope);
  Pipe->SetPipe(Element().Shape);
  // Setting the slope above already ran this through textChanged, but before SetPipe gave the
  // frame its shape. SetPipe sets off neither activated handler, so the state is worked out again
  // here.
  UpdateIntSteps();
}

// Integration steps apply only to a sloped pipe that is not a box. A slope that cannot be read, as
// while it is being typed, counts as 0 and turns the field off instead of raising an error at each
// key.
void TChamberPipeForm::UpdateIntSteps() {
  double slope = 0;
  try {
    slope = Slope->GetValueOrZero();
  } catch (const std::exception&) {
    slope = 0;
  }
  const bool box = Pipe->CurrentShape().Shape == TPipeShapeType::Box;
  const bool on = slope > 0 && !box;
  // Acts only when the state flips, so steps just typed survive further edits of the slope. After
  // off and on again the stored number returns: with 20 stored and 50 typed, clearing the slope
  // and typing 0.01 shows 20.
  if (on != IntSteps->isEnabled()) {
    IntSteps->SetEnabled(on);
    if (on) IntSteps->SetIntValue(Element().IntSteps);
  }
}

void TChamberPipeForm::SlopeFieldChange() { UpdateIntSteps(); }
void TChamberPipeForm::ShapeTypeFrameFieldChange() { UpdateIntSteps(); }

void TChamberPipeForm::SizeSelectFieldChange() {
  // Position 0 leaves the description alone; a standard size puts its name there, and WriteFields
  // looks for that name on OK.
  if (Pipe->SizeSelect->GetIndex() > 0) Desc->SetText(Pipe->SizeSelect->GetText());
  UpdateIntSteps();
}

void TChamberPipeForm::WriteFields() {
  // A description that is just a standard size's name gives way to the default one. This has to
  // come before the base WriteFields, which stores the description.
  for (const auto& size : Pipe->StandardSizes)
    if (Desc->GetText() == size.first) {
      Desc->SetText(MyChamber->DefaultDescription());
      break;
    }
  TChamberEditForm::WriteFields();
  Element().Shape = Pipe->GetPipe();
  Element().Length = KeptValue(*Length, Element().Length);
  // The storage always rises from the invert, whichever way the user typed the slope.
  Element().Slope = std::fabs(KeptValue(*Slope, Element().Slope));
  // While the field is off the element keeps its earlier number of steps, ready for when a slope
  // is entered again.
  if (IntSteps->isEnabled()) Element().IntSteps = IntSteps->GetRoundedValue();
}

// ---- The table of dialogs ----

std::unique_ptr<TChamberEditForm> CreateChamberEditForm(TChamber& chamber, bool allowExfilt,
                                                        const TEmbedChoices& choices) {
  // The form must suit the element's class, since the forms cast the element to it. A new type
  // with a class of its own needs a case here: the default handles only prisms, cones and arches.
  switch (chamber.StorageType) {
    case TChamberType::Hcyl:
      return std::make_unique<TChamberPipeForm>(&chamber, allowExfilt, choices);
    case TChamberType::Prefab:
      return std::make_unique<TChamberPrefabForm>(&chamber, allowExfilt, choices);
    case TChamberType::Custom:
      return std::make_unique<TChamberCustomForm>(&chamber, allowExfilt, choices);
    default:
      return std::make_unique<TChamberShapeForm>(&chamber, allowExfilt, choices);
  }
}

// Registers the dialogs as callbacks, so the code that asks for an edit needs no knowledge of the
// forms. Both answer true only when the user accepted.
void InstallChamberEditors() {
  SetChamberEditor([](TChamber& chamber, const TEmbedChoices& choices, bool areaExfiltration) {
    const std::unique_ptr<TChamberEditForm> form = CreateChamberEditForm(chamber, areaExfiltration, choices);
    return form->exec() == QDialog::Accepted;
  });
  SetChamberFieldWizard([](TChamberPrefab& chambers, bool areaExfiltration, TChamberPrism& field,
                           TWizardProjectValues& values) {
    // The wizard's project values are copied out only after it is accepted; on cancel the caller's
    // values stay as they were.
    TChamberPrefabWiz1Form form(&chambers, areaExfiltration, &field);
    if (form.exec() != QDialog::Accepted) return false;
    values = form.ProjectValues();
    return true;
  });
}
