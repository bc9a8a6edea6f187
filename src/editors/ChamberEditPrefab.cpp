// The dialog of a prefab chamber system: the model and size, the effective length, the rows and
// the headers of the group.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

#include "editors/ChamberEdit.h"
#include "editors/ChamberPrefabSelect.h"
#include "editors/FieldValues.h"
#include "platform/MessageDialog.h"
#include "project/Uunits.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "routing/Pond.h"
#include "forms/AppException.h"
#include "forms/Input1.h"
#include "forms/Input2.h"
#include "forms/Input6.h"
#include "forms/InputError.h"

// Edits a group of prefab chambers, where the chosen model supplies the length, row adjustment and
// description. The model frame loads the definition, and the form's handlers then copy defaults
// from it. The row count governs whether row adjustment and headers can be edited, the header
// count does so for the header length, and multiplier and rows together give the chambers per row.
// Showing the dialog fills the fields before running these updates. Writing starts with the common
// fields, because a later check reads the new multiplier.
int ChambersPerRow(double storeMult, double rows) {
  // Written as a negated test so that a row count that is not a number is refused as well.
  if (!(rows > 0) || !std::isfinite(storeMult) || !std::isfinite(rows)) return -1;
  const double perRow = storeMult / rows;
  // 24 chambers in 4 rows give 6; 25 give 6.25 and so -1. The upper limit keeps the cast within
  // int.
  if (perRow != std::floor(perRow) || perRow > 1e9) return -1;
  return static_cast<int>(perRow);
}

TChamberPrefabForm::TChamberPrefabForm(TChamber* chamber, bool allowExfilt, const TEmbedChoices& choices)
    : TChamberEditForm(chamber, allowExfilt, choices) {
  HelpContext = FormHelpContext;
  Prefab = new TChamberPrefabSelectFrame(ClientArea);
  FieldsLayout->addWidget(Prefab);
  Length = AddText("Effective &Length:", "BoxDim");
  RowCount = AddSpin("Number of &Rows:", "RowCount0");
  ChambersRow = AddText("Chambers per Row:", "RowCount0");
  ChambersRow->Field->setReadOnly(true);
  RowAdjust = AddSpin("Row &Adjustment:", "BoxAdj");
  HeaderCount = AddSpin("&Headers:", "HeaderCount");
  HeaderLength = AddSpin("Header Length:", "BoxDim");
  Voids->Caption->setText(QStringLiteral("Interior &Voids:"));
  StoreMult->setToolTip(QStringLiteral("Total number of chambers"));
  WallThickness->hide();
  // textChanged also fires when code sets the text, so these handlers can run while FormShow is
  // still filling the fields.
  const auto on = [this](QLineEdit* field, void (TChamberPrefabForm::*handler)()) {
    connect(field, &QLineEdit::textChanged, this, [this, handler] { RunHandler([this, handler] { (this->*handler)(); }); });
  };
  on(RowCount->Field, &TChamberPrefabForm::RowCountFieldChange);
  on(StoreMult->Field, &TChamberPrefabForm::StoreMultFieldChange);
  on(HeaderCount->Field, &TChamberPrefabForm::HeaderCountFieldChange);
  // The frame connected its own handlers to these signals in its constructor. Qt calls slots in
  // order of connection, so the new model is loaded before these run.
  connect(Prefab->Model->Field, &QComboBox::activated, this, [this] { RunHandler([this] { ModelFieldChange(); }); });
  connect(Prefab->MySize->Field, &QComboBox::activated, this, [this] { RunHandler([this] { MySizeFieldChange(); }); });
}

TChamberPrefab& TChamberPrefabForm::Element() const { return static_cast<TChamberPrefab&>(*MyChamber); }

void TChamberPrefabForm::FormShow() {
  TChamberEditForm::FormShow();
  TChamberPrefab& element = Element();
  Prefab->Init(MyPond, element.Model, 0, element.Size);
  const TChamberPrefab* definition = Prefab->Definition();
  if (element.Length > 0)
    Length->SetValue(element.Length);
  else if (definition != nullptr)
    Length->SetValue(definition->EffectiveLength());
  if (definition != nullptr && definition->Renamed) Desc->SetText(definition->GetModelAndSize());
  // An element without a model starts with one row; an existing one with 0 rows leaves the field
  // unset.
  if (element.Model.empty())
    RowCount->SetIntValue(1);
  else if (element.RowCount != 0)
    RowCount->SetIntValue(element.RowCount);
  RowAdjust->SetValueOrBlank(element.RowAdjust);
  HeaderLength->SetValueOrBlank(element.HeaderLength);
  HeaderCount->SetValueOrBlank(element.HeaderCount);
  UpdateEnabling();
  UpdateChambersRow();
  // The model defines an adjustment that the element does not have yet: it is shown, and the user
  // is told that the row count matters.
  if (element.RowAdjust == 0 && definition != nullptr && definition->Def.HasRowAdjust) {
    RowAdjust->SetValue(definition->Def.RowAdjust);
    ShowMessageDlg("A row length adjustment has\rbeen defined for this chamber.\r\rTo enable this feature, please\rset the correct number of rows.",
                   mtInformation, mbOK, {}, mrOk, 0, FormHelpContext);
  }
}

// Without a definition, as after a failed load, the fields keep their values. Row and header
// counts survive a change of model.
void TChamberPrefabForm::ModelFieldChange() {
  const TChamberPrefab* definition = Prefab->Definition();
  if (definition == nullptr) return;
  Length->SetValue(definition->EffectiveLength());
  RowAdjust->SetValueOrBlank(definition->Def.RowAdjust);
  Desc->SetText(definition->GetModelAndSize());
  UpdateEnabling();
}

void TChamberPrefabForm::MySizeFieldChange() {
  const TChamberPrefab* definition = Prefab->Definition();
  if (definition == nullptr) return;
  // For other models a length the user typed survives a change of size.
  if (definition->Def.MultiLength) {
    Length->SetValue(definition->EffectiveLength());
    RowAdjust->SetValueOrBlank(definition->Def.RowAdjust);
  }
  Desc->SetText(definition->GetModelAndSize());
}

// Empty or unreadable row text, as can occur during typing, counts as 0 and disables both fields.
// Without a definition they keep their state.
void TChamberPrefabForm::UpdateEnabling() {
  int rows = 0;
  try {
    rows = RowCount->GetText().empty() ? 0 : RowCount->GetRoundedValue();
  } catch (const std::exception&) {
    rows = 0;
  }
  if (const TChamberPrefab* definition = Prefab->Definition()) {
    // A model with its own adjustment locks the field, and WriteFields then takes the model's
    // value.
    RowAdjust->SetEnabled(rows != 0 && !definition->Def.HasRowAdjust);
    HeaderCount->SetEnabled(rows != 0 && definition->Def.Headers);
  }
  // Comes last, because the header length also depends on whether HeaderCount is enabled.
  HeaderCountFieldChange();
}

void TChamberPrefabForm::HeaderCountFieldChange() {
  int headers = 0;
  try {
    headers = HeaderCount->GetText().empty() ? 0 : HeaderCount->GetRoundedValue();
  } catch (const std::exception&) {
    headers = 0;
  }
  HeaderLength->SetEnabled(HeaderCount->isEnabled() && headers > 0);
}

void TChamberPrefabForm::UpdateChambersRow() {
  int perRow = -1;
  try {
    perRow = ChambersPerRow(StoreMult->GetValue(), RowCount->GetValue());
  } catch (const std::exception&) {
    perRow = -1;
  }
  ChambersRow->SetText(perRow >= 0 ? IntToStr(perRow) : std::string());
}

void TChamberPrefabForm::RowCountFieldChange() {
  UpdateEnabling();
  UpdateChambersRow();
}

void TChamberPrefabForm::StoreMultFieldChange() { UpdateChambersRow(); }

void TChamberPrefabForm::WriteFields() {
  TChamberEditForm::WriteFields();
  TChamberPrefab& element = Element();
  const TChamberPrefab* definition = Prefab->Definition();
  // A length the dialog showed from the model for an element without one stays unset.
  const double shownLength = element.Length > 0 || definition == nullptr ? element.Length
                                                                         : definition->EffectiveLength();
  double length = Length->SameAsValue(shownLength) ? shownLength : Length->GetValue();
  // A disabled field shows nothing: the model's own adjustment, else the stored one, stands.
  double rowAdjust = RowAdjust->isEnabled() ? KeptValueOrZero(*RowAdjust, element.RowAdjust)
                     : definition != nullptr && definition->Def.HasRowAdjust ? definition->Def.RowAdjust
                                                                             : element.RowAdjust;
  if (definition != nullptr) {
    // What the user typed as the model's rounded value stands for the model's exact value.
    const double half = Length->GetUnit()->HalfResolution();
    // With half at 0.005 and a model length of 7.117, typing 7.12 is 0.003 off, so 7.117 is
    // stored. An untouched length skips this.
    if (length != shownLength && std::fabs(length - definition->EffectiveLength()) <= half)
      length = definition->EffectiveLength();
    if (rowAdjust != element.RowAdjust && std::fabs(rowAdjust - definition->Def.RowAdjust) <= half)
      rowAdjust = definition->Def.RowAdjust;
  }
  element.Length = length == shownLength ? element.Length : length;
  element.RowAdjust = rowAdjust;
  element.RowCount = RowCount->GetText().empty() ? 0 : RowCount->GetRoundedValue();
  // The multiplier is the total over all rows, so 3 rows with a multiplier of 1 are refused, while
  // 1 row with 1 passes.
  if (element.RowCount > 1 && element.StoreMult == 1)
    RaiseInputError("Set Storage Multiplier to TOTAL number of chambers in ALL rows", StoreMult);
  element.SetSize(Prefab->GetSize());
  // A disabled field stores 0, so a header count does not stay behind for a model without headers.
  element.HeaderCount = HeaderCount->isEnabled() && !HeaderCount->GetText().empty() ? HeaderCount->GetRoundedValue() : 0;
  element.HeaderLength = HeaderLength->isEnabled() ? KeptValue(*HeaderLength, element.HeaderLength) : 0;
  const std::string model = Prefab->Model->GetText();
  // Compared before the name is replaced, so picking the same model again does not invalidate the
  // element here.
  if (model != element.Model) element.Invalidate();
  element.Model = model;
}
