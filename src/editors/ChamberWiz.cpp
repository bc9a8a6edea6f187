// The chamber-field wizard: its values and layout, the inputs and what they change, and the
// write-back into the pond's two elements.
#include "editors/ChamberWiz.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "editors/ChamberPrefabSelect.h"
#include "editors/MatEdit.h"
#include "platform/MessageDialog.h"
#include "platform/qt/QtServices.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "project/Uunits.h"
#include "routing/ChamberPrefab.h"
#include "routing/Pond.h"
#include "forms/AppException.h"
#include "forms/Input1.h"
#include "forms/Input2.h"
#include "forms/Input6.h"

namespace {

// Subtracting layout lengths can leave a remainder near 1e-16 where the true answer is zero.
// Anything smaller than 1e-12 in size becomes an exact 0, while 1e-6 passes unchanged.
double SnapZero(double x) { return std::fabs(x) < 1e-12 ? 0 : x; }

}  // namespace

// ---- Values and layout ----

std::string MaterialPriceName(const std::string& material) {
  // The match is exact and case-sensitive, and other materials pass through under their own name.
  // Prices are looked up and kept under this result, so both sides must go through this function
  // or the names will not meet.
  return material == "Stone" ? std::string("Clean Stone") : material;
}

// Replaces what belongs to the model and leaves the rows, spacing and stone inputs alone. The
// layout is not recomputed here, so UpdateLayout or DeriveStone has to follow before lengths and
// widths are read.
void TChamberFieldValues::TakeDefinition(const TChamberPrefab* definition) {
  if (definition == nullptr) {
    effLength = chamberWidth = chamberHeight = 0;
    // With no model there is nothing to adjust, so the adjustment counts as fixed and the form
    // locks its input.
    rowAdjustFixed = true;
    splitRowAdjust = false;
    capLength = capVolume = rowOffset = nesting = 0;
    headersAllowed = false;
    stack = 1;
    sideBorder = endBorder = 0;
    allowVoids = true;
    material = "Stone";
    return;
  }
  const TPrefabDefinition& def = definition->Def;
  effLength = definition->EffectiveLength();
  chamberWidth = def.OverallWidth;
  chamberHeight = def.OverallHeight;
  rowAdjustFixed = def.HasRowAdjust;
  splitRowAdjust = def.SplitRowAdjust;
  // The pond counts a cap as chamber length of the top stage's inside section: a row is laid out
  // at least that long at each end, so that its field holds what the chambers displace.
  const double topSection = definition->TopStageScaled().Inside;
  // The longer of the stated cap length and the length that would hold the cap volume wins. With a
  // cap volume of 6, a top section of 4 and a cap length of 1, the result is max(1, 1.5) = 1.5. A
  // zero section skips the division.
  capLength = std::max(def.CapLength, topSection > 0 ? def.CapVolume / topSection : 0.0);
  capVolume = def.CapVolume;
  rowOffset = def.RowOffset;
  nesting = def.Nesting;
  headersAllowed = def.Headers;
  // A definition that gives no spans still counts as one layer.
  stack = std::max<int>(1, def.Spans);
  sideBorder = def.Border.Inside;
  endBorder = def.Border.Outside;
  allowVoids = def.AllowVoids;
  material = def.Envelope.empty() ? std::string("Stone") : def.Envelope;
  // UpdateLayout adds a chamber width to the row for each header, so a count left over from
  // another model would lengthen the rows of one that takes no headers.
  if (!headersAllowed) headers = 0;
}

// Works forward from the inputs, each line using the ones before it, so the order matters. Ten
// chambers of effective length 7 with cap length 1 and no adjustment or headers give a row of 72.
// End stone of 1, with no border or offset, makes the base 74 long.
void TChamberFieldValues::UpdateLayout() {
  total = perRow * rows;
  rowLength = perRow * effLength + rowAdjust + 2 * capLength + headers * chamberWidth;
  // The offset shifts rows against each other, so a single row adds nothing to the length.
  offsetTerm = rows >= 2 ? rowOffset : 0;
  baseLength = offsetTerm + rowLength + 2 * endStone + 2 * endBorder;
  pitch = chamberWidth + spacing - nesting;
  // Pitches lie between rows, one fewer than the rows, and the last row adds its full width. Three
  // rows of width 4 with spacing 1 and no nesting have a pitch of 5 and span 2 * 5 + 4 = 14.
  rowSpan = std::max(0, rows - 1) * pitch + chamberWidth;
  baseWidth = 2 * sideStone + rowSpan + 2 * sideBorder;
  fieldHeight = base + chamberHeight + cover;
  // The side slope is horizontal run per unit of height and acts on both sides. A slope of 1 over
  // a height of 5 makes the top 10 longer and 10 wider than the base.
  flare = sideZ * fieldHeight;
  topLength = baseLength + 2 * flare;
  topWidth = baseWidth + 2 * flare;
}

// Solves the UpdateLayout formulas backwards for the stone. It needs the chamber values from
// TakeDefinition and the stored base size, rows, chambers per row and spacing already in place.
// Where the stored field is smaller than its chambers the stone stops at zero, and the next
// UpdateLayout then gives a larger field than the stored one. A change to either method's formulas
// must be made in both.
void TChamberFieldValues::DeriveStone(double fieldInvert, double chambersInvert, double storedHeight) {
  rowLength = perRow * effLength + rowAdjust + 2 * capLength + headers * chamberWidth;
  offsetTerm = rows >= 2 ? rowOffset : 0;
  endStone = SnapZero(std::max((baseLength - 2 * endBorder - rowLength - offsetTerm) / 2, 0.0));
  pitch = chamberWidth + spacing - nesting;
  // A base width of 16 with three rows of width 4 at pitch 5 and no border leaves 16 - 4 - 10 = 2,
  // so 1 on each side.
  sideStone = SnapZero(std::max(baseWidth - 2 * sideBorder - chamberWidth - std::max(0, rows - 1) * pitch, 0.0) / 2);
  base = std::max(chambersInvert - fieldInvert, 0.0);
  fieldHeight = storedHeight;
  cover = SnapZero(std::max(fieldHeight - base - chamberHeight, 0.0));
}

// ---- The form ----

TChamberPrefabWiz1Form::TChamberPrefabWiz1Form(TChamberPrefab* chambers, bool areaExfiltration,
                                               TChamberPrism* field)
    : TPondWizForm(chambers != nullptr ? chambers->Pond : nullptr, "ChamberPrefabWiz1Form"),
      FChambers(chambers),
      FField(field),
      FAreaExfiltration(areaExfiltration) {
  // The initializer list has already run by now, which is why it tests chambers for null itself
  // before reading its pond.
  if (chambers == nullptr) throw InternalError("Chamber not defined");
  if (field == nullptr) throw InternalError("Field not defined");
  HelpContext = FormHelpContext;

  auto* grid = new QGridLayout(InputArea);
  grid->setContentsMargins(0, 0, 0, 0);
  ChamberFrame = new TChamberPrefabSelectFrame(InputArea);
  grid->addWidget(ChamberFrame, 0, 0, 1, 2);
  const auto spin = [this](const char* caption, const std::string& unit) {
    return new TInput6Frame(InputArea, QString::fromUtf8(caption), unit);
  };
  RowCount = spin("Number of &Rows:", "RowCount0");
  ChambersRow = spin("Chambers per Ro&w:", "RowCount0");
  RowAdjust = spin("Row &Adjustment:", "BoxAdj");
  HeaderCount = spin("&Headers:", "HeaderCount");
  Spacing = spin("Row S&pacing:", "Thick");
  SideStone = spin("&Side Stone:", "Thick");
  EndStone = spin("&End Stone:", "Thick");
  StoneCover = spin("Stone &Cover:", "Thick");
  StoneBase = spin("Stone &Base:", "Thick");
  StoneSideZ = spin("Side-&Z:", "SideZ");
  StoneVoids = spin("Stone &Voids:", "OpenSpace");
  StoneInvert = spin("Stone &Invert:", "Elev");
  ChamberCost = spin("Ch&amber Cost:", "CostEach");
  ExcavCost = spin("E&xcavation:", "CostEarth");
  StoneCost = spin("Stone:", "CostEarth");
  AutoSpacing = new QCheckBox(QStringLiteral("Use typical spacing"), InputArea);
  ShowCost = new QCheckBox(QStringLiteral("Sh&ow Costs"), InputArea);
  AllowExfilt = new QCheckBox(QStringLiteral("Allow &Exfiltration"), InputArea);
  AllowExfilt->setToolTip(QStringLiteral("Allow exfiltration through stone bed"));
  FieldDesc = new TInput1Frame(InputArea, QStringLiteral("Field &Description:"), {});
  MatEditFrame = new TMatEditFrame(InputArea);
  MatEditFrame->setMinimumHeight(110);

  int row = 1;
  const auto pair = [&](QWidget* left, QWidget* right) {
    grid->addWidget(left, row, 0);
    if (right != nullptr) grid->addWidget(right, row, 1);
    ++row;
  };
  pair(RowCount, ChambersRow);
  pair(RowAdjust, HeaderCount);
  pair(AutoSpacing, nullptr);
  pair(Spacing, SideStone);
  pair(EndStone, StoneCover);
  pair(StoneBase, StoneSideZ);
  pair(StoneVoids, StoneInvert);
  pair(ChamberCost, ExcavCost);
  pair(StoneCost, ShowCost);
  auto* materialsCaption = new QLabel(QStringLiteral("Additional Materia&ls:"), InputArea);
  materialsCaption->setBuddy(MatEditFrame);
  grid->addWidget(materialsCaption, row++, 0, 1, 2);
  grid->addWidget(MatEditFrame, row++, 0, 1, 2);
  pair(AllowExfilt, nullptr);
  grid->addWidget(FieldDesc, row++, 0, 1, 2);

  // QLineEdit emits textChanged for text set by code as well as for typing. The handlers therefore
  // depend on FReady and FLayoutUpdates to ignore or hold back changes the form makes itself.
  for (TInput6Frame* input : {RowCount, ChambersRow, RowAdjust, HeaderCount, Spacing, SideStone, EndStone,
                              StoneCover, StoneBase, StoneSideZ, StoneVoids, StoneInvert})
    connect(input->Field, &QLineEdit::textChanged, this,
            [this, input] { RunHandler([this, input] { InputChange(input); }); });
  for (TInput6Frame* input : {ChamberCost, ExcavCost, StoneCost})
    connect(input->Field, &QLineEdit::textChanged, this, [this] { RunHandler([this] { CostFieldChange(); }); });
  // The clicked signal is not emitted by setChecked, so FormShow can set the boxes without
  // starting these handlers. It has to enable or disable the spacing inputs itself for the same
  // reason.
  connect(AutoSpacing, &QCheckBox::clicked, this, [this] { RunHandler([this] { AutoSpacingClick(); }); });
  connect(ShowCost, &QCheckBox::clicked, this, [this] { RunHandler([this] { ShowCostClick(); }); });
  // ModelChange reads whatever definition the chooser holds when it runs, so the chooser must have
  // loaded the new choice by then. Qt calls the slots of one signal in the order they were
  // connected.
  connect(ChamberFrame->Model->Field, &QComboBox::activated, this, [this] { RunHandler([this] { ModelFieldChange(); }); });
  connect(ChamberFrame->MySize->Field, &QComboBox::activated, this, [this] { RunHandler([this] { MySizeFieldChange(); }); });

  // Create: the values of the stored group.
  FCaption = (MyPond != nullptr ? MyPond->GetLongLabel() : std::string()) + " - Chamber Wizard " +
             field->TPondElement::GetDescription();
  setWindowTitle(ModelTextToQt(FCaption));
  V.invert = field->Invert();
  V.voids = field->OpenSpace;
  V.sideZ = field->SideZ;
  V.baseLength = field->BotLength;
  V.baseWidth = field->BotWidth;
  FMaterials.Assign(field->MaterialList);
  V.total = static_cast<int>(std::lround(std::max(1.0, chambers->StoreMult)));
  V.rows = std::max<int>(chambers->RowCount, 1);
  // Rounds up, so that rows of equal length hold at least the stored count. Ten chambers in 3 rows
  // give (10 + 2) / 3 = 4 per row, and the total becomes 12.
  V.perRow = (V.total + V.rows - 1) / V.rows;
  V.total = V.perRow * V.rows;
  V.spacing = chambers->RowSpace;
  V.rowAdjust = chambers->RowAdjust;
  V.headers = chambers->HeaderCount;
  try {
    // Clearing the flag first asks for a new validation instead of relying on an earlier one. The
    // definition is read after it, and DeriveStone comes last because it subtracts the chamber
    // sizes.
    chambers->Validated = false;
    chambers->Validate();
    V.TakeDefinition(chambers);
    V.DeriveStone(field->Invert(), chambers->Invert(), field->Height);
  } catch (const std::exception&) {
    // A group that fails to validate still opens the wizard, with its chamber values cleared, so
    // that another model can be chosen.
    V.TakeDefinition(nullptr);
    V.rowLength = V.endStone = V.pitch = V.sideStone = V.fieldHeight = V.cover = 0;
  }
  // The material comes from the definition, so its price can be looked up only after the step
  // above. The chamber price waits for LoadModel, which knows the model and size.
  if (MyProject != nullptr) {
    V.costStone = MyProject->GetPrice(MaterialPriceName(V.material));
    V.costExcav = MyProject->GetPrice("Excavation");
    V.showCosts = MyProject->ShowCosts;
  }
}

TChamberPrefabWiz1Form::~TChamberPrefabWiz1Form() = default;

TChamberPrefab* TChamberPrefabWiz1Form::System() const { return ChamberFrame->Definition(); }

// Prices kept during this run come before the project's, so a cost the user typed returns when its
// model or material is chosen again. Without a project an unknown name costs 0.
double TChamberPrefabWiz1Form::Price(const std::string& name) const {
  for (const TWizardPrice& price : FPrices)
    if (SameText(price.Name, name)) return price.Cost;
  return MyProject != nullptr ? MyProject->GetPrice(name) : 0;
}

// Holds one entry per name, ignoring case: a known name is overwritten and a new one appended. A
// blank name, as when no model was loaded, is dropped.
void TChamberPrefabWiz1Form::KeepPrice(const std::string& name, const char* unit, TUnitType type, double cost) {
  if (name.empty()) return;
  for (TWizardPrice& price : FPrices)
    if (SameText(price.Name, name)) {
      price = {name, unit, type, cost};
      return;
    }
  FPrices.push_back({name, unit, type, cost});
}

void TChamberPrefabWiz1Form::LoadModel(bool adjustRows) {
  ChamberFrame->Init(MyPond, FChambers->Model, DataFileSkipCategory, FChambers->Size);
  // The chooser loads the model afresh; the group keeps the chamber values it was built with.
  if (const TChamberPrefab* system = System()) {
    FModelAndSize = system->GetModelAndSize();
    V.costEach = Price(FModelAndSize);
    // Applies only to a group with no adjustment of its own; a stored one is kept. UpdateLayout
    // below then carries the new value into the row and base lengths.
    if (adjustRows && V.rowAdjust == 0 && system->Def.HasRowAdjust) {
      V.rowAdjust = system->Def.RowAdjust;
      V.baseLength += V.rowAdjust;
      ShowMessageDlg("A row length adjustment has been\rdefined for this chamber, and the field size\rhas been adjusted accordingly.",
                     mtInformation, mbOK, {}, mrOk, 0, 4660);
    }
  }
  V.UpdateLayout();
}

bool TChamberPrefabWiz1Form::PrepareReport() {
  // A report shows the group as it was built: no row adjustment is offered.
  LoadModel(false);
  return Calculate();
}

// LoadModel comes first because the inputs are filled from V, which it completes. The
// typical-spacing test comes after the filling, since it compares the inputs themselves.
void TChamberPrefabWiz1Form::FormShow() {
  LoadModel(true);
  RowCount->SetIntValue(V.rows);
  ChambersRow->SetIntValue(V.perRow);
  RowAdjust->SetValueOrBlank(V.rowAdjust);
  RowAdjust->SetEnabled(!V.rowAdjustFixed);
  HeaderCount->SetIntValue(V.headers);
  HeaderCount->SetEnabled(V.headersAllowed);
  Spacing->SetValue(V.spacing);
  SideStone->SetValue(V.sideStone);
  EndStone->SetValue(V.endStone);
  StoneCover->SetValue(V.cover);
  StoneBase->SetValue(V.base);
  StoneSideZ->SetValue(V.sideZ);
  StoneVoids->SetValue(V.voids);
  StoneInvert->SetValue(V.invert);
  AllowExfilt->setEnabled(FAreaExfiltration);
  // The box is the reverse of the field's Impervious flag, and it stays clear where exfiltration
  // is not offered.
  AllowExfilt->setChecked(FAreaExfiltration && !FField->Impervious);
  ChamberCost->SetValue(V.costEach);
  ExcavCost->SetValue(V.costExcav);
  StoneCost->SetValue(V.costStone);
  ShowCost->setChecked(V.showCosts);
  // Only inputs that share the stone cover's unit get the larger step of ten times its resolution,
  // so a resolution of 0.01 steps by 0.1.
  const TUnit* stoneUnit = StoneCover->GetUnit();
  for (TInput6Frame* input : {RowAdjust, Spacing, SideStone, EndStone, StoneCover, StoneBase})
    if (input->GetUnit() == stoneUnit) input->Increment = 10 * stoneUnit->Resolution();
  StoneSideZ->Increment = 0.1;
  if (TypicalSpacingShown()) {
    AutoSpacing->setChecked(true);
    for (TInput6Frame* input : {Spacing, SideStone, EndStone, StoneBase, StoneCover}) input->SetEnabled(false);
  }
  MatEditFrame->Fill(MyProject, FMaterials);
  MatEditFrame->OnChange = [this] { RunHandler([this] { MaterialsChange(); }); };
  // Takes the word the captions show now, "Stone" from "Stone Invert:", so that MaterialUpdate can
  // tell whether they need rewording. No price is transferred, because the constructor already
  // fetched the one for V.material.
  FMaterialWord = FirstWord(QtTextToModel(StoneInvert->Caption->text()));
  MaterialUpdate(false);
  FieldDesc->SetText(FField->TPondElement::GetDescription());
  TPondWizForm::FormShow();
}

// Compares through each input's own SameAsValue rather than the raw numbers in V, and all five
// must match. Without a loaded model nothing counts as typical.
bool TChamberPrefabWiz1Form::TypicalSpacingShown() {
  const TChamberPrefab* system = System();
  if (system == nullptr) return false;
  const auto& spacing = system->Def.Spacing;
  const auto& bedding = system->Def.Bedding;
  const std::pair<TInput6Frame*, double> typical[] = {{Spacing, spacing[0]}, {SideStone, spacing[1]},
                                                      {EndStone, spacing[2]}, {StoneBase, bedding[0]},
                                                      {StoneCover, bedding[1]}};
  return std::all_of(std::begin(typical), std::end(typical),
                     [](const auto& item) { return item.first->SameAsValue(item.second); });
}

// Reads one input into V and lays the field out again. If the reading throws, V keeps the last
// value that did read, and the form waits until the text is usable.
void TChamberPrefabWiz1Form::InputChange(TInput6Frame* input) {
  if (!FReady) return;
  try {
    if (input == RowCount || input == ChambersRow) {
      const int count = input->GetRoundedValue();
      // A field without chambers is no field: the wizard waits for a count of at least one.
      if (count < 1) throw Exception(StripCaption(input->CaptionText()) + " must be at least 1");
      (input == RowCount ? V.rows : V.perRow) = count;
    } else if (input == RowAdjust) {
      V.rowAdjust = RowAdjust->GetValueOrZero();
    } else if (input == HeaderCount) {
      // A locked header input may still show a number, which must not add to the row length.
      V.headers = HeaderCount->isEnabled() ? HeaderCount->GetRoundedValue() : 0;
    } else {
      const std::pair<TInput6Frame*, double*> fields[] = {
          {Spacing, &V.spacing}, {SideStone, &V.sideStone}, {EndStone, &V.endStone},
          {StoneCover, &V.cover}, {StoneBase, &V.base}, {StoneSideZ, &V.sideZ},
          {StoneVoids, &V.voids}, {StoneInvert, &V.invert}};
      for (const auto& [field, value] : fields)
        if (field == input) *value = field->GetValue();
    }
    LayoutUpdate();
  } catch (const std::exception&) {
    ShowWaiting();
  }
}

// While FLayoutUpdates is off, a batch of input changes is held back. Whoever turns it off must
// call this once it is on again.
void TChamberPrefabWiz1Form::LayoutUpdate() {
  if (!FLayoutUpdates) return;
  V.UpdateLayout();
  RefreshReport();
}

// Any cost change reads all three cost inputs, so each must already show its current value. Costs
// do not affect the dimensions, so only the report is refreshed.
void TChamberPrefabWiz1Form::CostFieldChange() {
  if (!FReady) return;
  try {
    V.costEach = ChamberCost->GetValue();
    V.costExcav = ExcavCost->GetValue();
    V.costStone = StoneCost->GetValue();
    if (FLayoutUpdates) RefreshReport();
  } catch (const std::exception&) {
    ShowWaiting();
  }
}

void TChamberPrefabWiz1Form::ShowCostClick() {
  V.showCosts = ShowCost->isChecked();
  RefreshReport();
}

void TChamberPrefabWiz1Form::MaterialsChange() {
  if (!FReady) return;
  try {
    MatEditFrame->ReadInto(FMaterials);
    RefreshReport();
  } catch (const std::exception&) {
    ShowWaiting();
  }
}

// Does nothing unless the box is ticked and a model is loaded. It leaves the layout to the caller,
// which must run LayoutUpdate afterwards.
void TChamberPrefabWiz1Form::ApplyTypicalSpacing() {
  const TChamberPrefab* system = System();
  if (system == nullptr || !AutoSpacing->isChecked()) return;
  // Each SetValue can reach InputChange through textChanged. Holding updates back avoids reports
  // on a mix of old and new spacing.
  FLayoutUpdates = false;
  StoneCover->SetValue(system->Def.Bedding[1]);
  StoneBase->SetValue(system->Def.Bedding[0]);
  Spacing->SetValue(system->Def.Spacing[0]);
  SideStone->SetValue(system->Def.Spacing[1]);
  EndStone->SetValue(system->Def.Spacing[2]);
  // The definition's own numbers go in last, replacing whatever InputChange read back from the
  // displayed text.
  V.cover = system->Def.Bedding[1];
  V.base = system->Def.Bedding[0];
  V.spacing = system->Def.Spacing[0];
  V.sideStone = system->Def.Spacing[1];
  V.endStone = system->Def.Spacing[2];
  FLayoutUpdates = true;
}

void TChamberPrefabWiz1Form::AutoSpacingClick() {
  const bool typical = AutoSpacing->isChecked();
  for (TInput6Frame* input : {Spacing, SideStone, EndStone, StoneBase, StoneCover}) input->SetEnabled(!typical);
  if (typical) ApplyTypicalSpacing();
  // Unticking keeps the current numbers as a starting point: V still holds the typical values, and
  // they are written to the inputs now open for editing.
  if (!typical) {
    Spacing->SetValue(V.spacing);
    SideStone->SetValue(V.sideStone);
    EndStone->SetValue(V.endStone);
    StoneBase->SetValue(V.base);
    StoneCover->SetValue(V.cover);
  }
  LayoutUpdate();
}

void TChamberPrefabWiz1Form::ModelFieldChange() { ModelChange(false); }

void TChamberPrefabWiz1Form::MySizeFieldChange() {
  if (FReady) ModelChange(true);
}

// The old name, cost, fixed flag and length are saved first, because TakeDefinition and the price
// lookup overwrite them and the later steps compare against them.
void TChamberPrefabWiz1Form::ModelChange(bool /*sizeOnly*/) {
  const std::string oldName = FModelAndSize;
  const double oldCostEach = V.costEach;
  const bool oldFixed = V.rowAdjustFixed;
  const double oldEffLength = V.effLength;
  const TChamberPrefab* system = System();
  V.TakeDefinition(system);
  FModelAndSize = system != nullptr ? system->GetModelAndSize() : std::string();
  V.costEach = Price(FModelAndSize);
  MaterialUpdate(true);
  // The user's own adjustment survives only when neither model fixes it and the effective length
  // is unchanged. Otherwise it was fitted to other chambers, and the new model's value replaces
  // it.
  if (V.rowAdjustFixed || oldFixed || V.effLength != oldEffLength)
    V.rowAdjust = system != nullptr ? system->Def.RowAdjust : 0;
  // With FReady off, the writes below do not come back through InputChange or CostFieldChange,
  // which would act on a half-updated form.
  FReady = false;
  RowAdjust->SetValueOrBlank(V.rowAdjust);
  RowAdjust->SetEnabled(!V.rowAdjustFixed);
  HeaderCount->SetEnabled(V.headersAllowed);
  // The header count starts again from zero with each model change.
  V.headers = 0;
  if (V.headersAllowed) {
    HeaderCount->SetIntValue(std::max(0, V.headers));
    try {
      V.headers = HeaderCount->GetRoundedValue();
    } catch (const std::exception&) {
      V.headers = 0;
    }
  }
  // Files the old model's cost under its own name, so that Price finds it if the user goes back to
  // that model.
  if (!SameText(oldName, FModelAndSize)) KeepPrice(oldName, "CostEach", TUnitType::None, oldCostEach);
  ChamberCost->SetValue(V.costEach);
  FReady = true;
  ApplyTypicalSpacing();
  LayoutUpdate();
}

// Rewords the form and swaps the stone price when the envelope material changes, then opens or
// locks the voids input. FMaterialWord holds the word now on the captions, so it is updated only
// after the captions, hints and old price have used it.
void TChamberPrefabWiz1Form::MaterialUpdate(bool transferPrice) {
  if (V.material != FMaterialWord) {
    for (TInput6Frame* input : findChildren<TInput6Frame*>()) {
      QString caption = input->Caption->text();
      caption.replace(ModelTextToQt(FMaterialWord), ModelTextToQt(V.material), Qt::CaseSensitive);
      input->Caption->setText(caption);
      QString hint = input->toolTip();
      hint.replace(ModelTextToQt(FMaterialWord), ModelTextToQt(LowerCase(V.material)), Qt::CaseInsensitive);
      input->setToolTip(hint);
    }
    if (transferPrice) {
      // A zero cost is not kept, so it cannot hide the project's price for that material.
      if (V.costStone > 0) KeepPrice(MaterialPriceName(FMaterialWord), "CostEarth", TUnitType::Volume, V.costStone);
      V.costStone = Price(MaterialPriceName(V.material));
      // ChamberCost still shows the previous model's price at this point. Without the blocker,
      // CostFieldChange would read it back and overwrite the new V.costEach.
      const QSignalBlocker quiet(StoneCost->Field);
      StoneCost->SetValue(V.costStone);
    }
    FMaterialWord = V.material;
  }
  const bool wasEnabled = StoneVoids->isEnabled();
  StoneVoids->SetEnabled(V.allowVoids);
  // Acts only when the permission changes, so voids the user typed survive a switch between two
  // models that both allow them.
  if (wasEnabled != V.allowVoids) {
    if (V.allowVoids) {
      // V.voids was set to zero when the input was locked, so on reopening the stored field's
      // value comes back.
      StoneVoids->SetValue(V.voids > 0 ? V.voids : FField->OpenSpace);
      V.voids = StoneVoids->GetValueOrZero();
    } else {
      V.voids = 0;
    }
  }
}

// Writes the layout into the chooser's own definition, not into the stored group, so the pond's
// chambers stay as they were until OK. False means no model, no chambers or no stages to report
// on.
bool TChamberPrefabWiz1Form::Calculate() {
  TChamberPrefab* system = System();
  if (system == nullptr || system->Model.empty() || V.rows < 1 || V.perRow < 1) return false;
  system->Length = V.effLength;
  system->StoreMult = V.total;
  system->RowCount = V.rows;
  system->RowAdjust = V.rowAdjust;
  system->HeaderCount = V.headers;
  // Headers run across all the rows, so each is as long as the rows are wide together.
  system->HeaderLength = V.rowSpan;
  return system->StageCount() > 0;
}

void TChamberPrefabWiz1Form::GetTitle(std::string& title) { title = "Chamber Wizard"; }

// FPrices holds what was set aside when a model or material was switched. The costs now on the
// form are laid over a copy of it, so the latest value wins for a name in both.
TWizardProjectValues TChamberPrefabWiz1Form::ProjectValues() const {
  TWizardProjectValues values;
  values.Prices = FPrices;
  const auto add = [&values](const std::string& name, const char* unit, TUnitType type, double cost) {
    for (TWizardPrice& price : values.Prices)
      if (SameText(price.Name, name)) {
        price = {name, unit, type, cost};
        return;
      }
    values.Prices.push_back({name, unit, type, cost});
  };
  add("Excavation", "CostEarth", TUnitType::Volume, V.costExcav);
  add(MaterialPriceName(V.material), "CostEarth", TUnitType::Volume, V.costStone);
  add(FModelAndSize, "CostEach", TUnitType::None, V.costEach);
  values.ShowCosts = V.showCosts;
  return values;
}

// Calculate runs again so that the loaded definition matches V before anything is written. The
// stone field is written first, then the chambers inside it.
void TChamberPrefabWiz1Form::btnOKClick() {
  // The waiting state (no chambers, an input that does not read) leaves nothing to write.
  if (!btnOK->isEnabled() || !Calculate() || V.total < 1) return;
  const TChamberPrefab* system = System();
  TChamberPrism& field = *FField;
  field.Height = V.fieldHeight;
  field.BotWidth = V.baseWidth;
  field.BotLength = V.baseLength;
  field.SideZ = V.sideZ;
  field.SetInvert(V.invert);
  field.OpenSpace = V.voids;
  field.SetDescription(FieldDesc->GetText());
  field.MaterialList.Assign(FMaterials);
  // A disabled box means exfiltration was not offered, and the field is then not marked
  // impervious.
  field.Impervious = AllowExfilt->isEnabled() && !AllowExfilt->isChecked();
  TChamberPrefab& chambers = *FChambers;
  // Must come before the new model name is stored, since the comparison needs the old one.
  if (chambers.Model != system->Model) chambers.Invalidate();
  chambers.Model = system->Model;
  chambers.SetSize(ChamberFrame->GetSize());
  chambers.SetDescription(system->GetModelAndSize());
  chambers.StoreMult = V.total;
  chambers.RowSpace = V.spacing;
  chambers.RowCount = V.rows;
  chambers.RowAdjust = V.rowAdjust;
  // The chambers stand on the base stone: a field invert of 100 with a base of 0.5 puts them at
  // 100.5. DeriveStone recovers the base from this difference when the wizard is next opened.
  chambers.SetInvert(V.invert + V.base);
  chambers.Length = V.effLength;
  chambers.HeaderCount = V.headers;
  chambers.HeaderLength = V.rowSpan;
  // Both elements have changed, so neither may keep a validation made with the old values.
  chambers.Validated = false;
  field.Validated = false;
  accept();
}
