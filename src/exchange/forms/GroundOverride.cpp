// The override dialog of one ground cover.
#include "exchange/forms/GroundOverride.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

#include "exchange/forms/GroundSet.h"
#include "platform/Exception.h"
#include "platform/qt/QtServices.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "forms/AppException.h"
#include "forms/Input2.h"

namespace {

// Lets the user set five items of one ground cover in place of the table's values. The constructor
// fills the lists from the owner's table and shows the present override; OK writes the choices to
// the owner's override rows, drops a row left without values, and has the owner rebuild its table.
// Nothing goes to the project from here. The choices arrays in the constructor and in btnOKClick
// are matched by position with OverrideItems, so all three must change together. A blank choice,
// shown as this text, means no override.
constexpr const char* DefaultText = "(default)";

// The items an override sets here, in the order of the dialog's choices.
constexpr TGroundItem TGroundEntry::* OverrideItems[] = {&TGroundEntry::LandUse, &TGroundEntry::LayerName,
                                                         &TGroundEntry::LayerPattern, &TGroundEntry::LayerColor,
                                                         &TGroundEntry::LayerOrder};

// Colour indexes line up on the right, so that the list reads in their order.
std::string ColourChoice(const std::string& colour) {
  // Padded to four places, "7" becomes three spaces and 7, and "12" two spaces and 12. Readers
  // must trim the text again, as btnOKClick does.
  return QtTextToModel(QStringLiteral("%1").arg(ModelTextToQt(Trim(colour)), 4));
}

// Goes by GroundStoredItems and not by the five choices here, so a row can count as filled through
// a value this dialog does not show. Text of blanks alone does not count.
bool HasStoredValue(const TGroundEntry& entry) {
  return std::any_of(GroundStoredItems.begin(), GroundStoredItems.end(),
                     [&entry](auto item) { return !Trim((entry.*item).Text).empty(); });
}

}  // namespace

// The constructor adds all 44 entries to the list. The size is fixed here and in the header: with
// fewer names the rest would be null pointers handed to AddItem.
const char* const TGroundOverrideForm::PatternNames[44] = {
    "SOLID",  "ANGLE",  "BOX",    "BRASS",  "BRICK",  "BRSTONE", "CLAY",   "CORK",   "CROSS",
    "DASH",   "DOLMIT", "DOTS",   "EARTH",  "ESCHER", "FLEX",    "GRASS",  "GRATE",  "GRAVEL",
    "HEX",    "HONEY",  "HOUND",  "INSUL",  "LINE",   "MUDST",   "NET",    "NET3",   "PLAST",
    "PLASTI", "SACNCR", "SQUARE", "STARS",  "STEEL",  "SWAMP",   "TRANS",  "TRIANG", "ZIGZAG",
    "ANSI31", "ANSI32", "ANSI33", "ANSI34", "ANSI35", "ANSI36",  "ANSI37", "ANSI38"};

TInput2Frame* TGroundOverrideForm::NewChoice(const char* caption, bool editable) {
  auto* frame = new TInput2Frame(ClientArea, QString::fromLatin1(caption));
  frame->BlankText = DefaultText;
  frame->SetEditable(editable);
  // The empty item is the way back to no override, also in the lists that cannot be typed in.
  frame->AddItem("");
  return frame;
}

TGroundOverrideForm::TGroundOverrideForm(TGroundSetForm& owner, const std::string& key)
    : TDialog1Form(&owner, owner.MyProject), FOwner(owner), FKey(key) {
  setObjectName(QStringLiteral("GroundOverrideForm"));
  setWindowTitle(QStringLiteral("Ground Cover Overrides"));
  btnHelp->hide();
  const TGroundList& table = owner.Table();
  const TGroundEntry* cover = FindGroundEntryByCode(table, key);
  auto* layout = new QVBoxLayout(ClientArea);
  auto* form = new QFormLayout();
  // A key the table lacks still opens the dialog; the line then shows the key without a
  // description.
  LineID = new QLabel(ModelTextToQt(key + ":  " + (cover ? cover->FullDesc.Text : std::string())), ClientArea);
  form->addRow(QStringLiteral("Line ID:"), LineID);
  LandUse = NewChoice("Land Use:", false);
  LayerName = NewChoice("Layer Name:", true);
  HatchPattern = NewChoice("Hatch Pattern:", false);
  LayerColor = NewChoice("Layer Color:", true);
  LayerOrder = NewChoice("Layer Z-Order:", true);
  // Keeps the order of PatternNames, with the table's own patterns after them.
  HatchPattern->Sorted = false;
  for (const char* pattern : PatternNames) HatchPattern->AddItem(pattern);
  // Row 0 holds the column headings, so covers start at 1; an empty table adds nothing.
  for (std::size_t i = 1; i < table.size(); ++i) {
    const TGroundEntry& entry = table[i];
    if (!entry.LandUse.Text.empty()) LandUse->AddItem(entry.LandUse.Text);
    // Put in capitals like PatternNames, so a pattern spelt "grass" in the table reads the same as
    // GRASS.
    if (!entry.LayerPattern.Text.empty()) HatchPattern->AddItem(UpperCase(entry.LayerPattern.Text));
    if (!entry.LayerColor.Text.empty()) LayerColor->AddItem(ColourChoice(entry.LayerColor.Text));
    if (!entry.LayerOrder.Text.empty()) LayerOrder->AddItem(entry.LayerOrder.Text);
  }
  for (const TLandUse& landUse : owner.MyProject->LandUses.Items) LandUse->AddItem(landUse.Name);
  for (TInput2Frame* frame : {LandUse, LayerName, HatchPattern, LayerColor, LayerOrder}) form->addRow(frame);
  layout->addLayout(form);

  auto* pick = new QHBoxLayout();
  PickProject = new QRadioButton(QStringLiteral("Project"), ClientArea);
  PickDrawing = new QRadioButton(QStringLiteral("Drawing"), ClientArea);
  btnClearAll = new QPushButton(QStringLiteral("Clear All"), ClientArea);
  btnClearAll->setAutoDefault(false);
  pick->addWidget(new QLabel(QStringLiteral("Pick Layer Names From:"), ClientArea));
  pick->addWidget(PickProject);
  pick->addWidget(PickDrawing);
  pick->addStretch(1);
  pick->addWidget(btnClearAll);
  layout->addLayout(pick);

  // A value can be overridden only where the table has a column for it; the drawing's values
  // only for an import from the drawing.
  const TGroundEntry heading = table.empty() ? TGroundEntry{} : table[0];
  const bool drawing = owner.Source() == wsDrawing;
  LandUse->SetEnabled(owner.MyProject->LandUse && !heading.LandUse.Text.empty());
  LayerName->SetEnabled(drawing && !heading.LayerName.Text.empty());
  HatchPattern->SetEnabled(drawing && !heading.LayerPattern.Text.empty());
  LayerColor->SetEnabled(drawing && !heading.LayerColor.Text.empty());
  LayerOrder->SetEnabled(drawing && !heading.LayerOrder.Text.empty());
  // The two buttons serve the layer list alone, so they follow its state.
  PickProject->setEnabled(LayerName->isEnabled());
  PickDrawing->setEnabled(LayerName->isEnabled());

  // The project's present override of the cover.
  const TGroundList& overrides = owner.Overrides();
  const auto present = std::find_if(overrides.begin(), overrides.end(),
                                    [&key](const TGroundEntry& entry) { return entry.Code == key; });
  TInput2Frame* const choices[] = {LandUse, LayerName, HatchPattern, LayerColor, LayerOrder};
  for (std::size_t i = 0; i < std::size(choices); ++i) {
    std::string value = present == overrides.end() ? std::string() : Trim(((*present).*OverrideItems[i]).Text);
    // Padded like the list's entries, so that the stored colour matches its line there.
    if (choices[i] == LayerColor && !value.empty()) value = ColourChoice(value);
    // Added to the list first, since a value from the project need not be among those the table
    // and the project's land uses offer.
    if (!value.empty()) choices[i]->AddItem(value);
    choices[i]->SetText(value);
  }

  // The dialog is the context object of the connection, so Qt ends it when the dialog is
  // destroyed.
  const auto on = [this](auto* sender, auto signal, void (TGroundOverrideForm::*handler)()) {
    connect(sender, signal, this, [this, handler] { RunHandler([this, handler] { (this->*handler)(); }); });
  };
  on(btnClearAll, &QPushButton::clicked, &TGroundOverrideForm::btnClearAllClick);
  on(PickProject, &QRadioButton::clicked, &TGroundOverrideForm::PickLayerNamesClick);
  on(PickDrawing, &QRadioButton::clicked, &TGroundOverrideForm::PickLayerNamesClick);
  resize(440, 300);
}

void TGroundOverrideForm::FormShow() {
  // setChecked does not send clicked, so the handler is called directly to fill the list.
  PickProject->setChecked(true);
  PickLayerNamesClick();
  // Land use may be disabled, in which case the layer name is tried; with both disabled the focus
  // stays where it was.
  if (LandUse->CanFocus())
    LandUse->SetFocus();
  else if (LayerName->CanFocus())
    LayerName->SetFocus();
}

void TGroundOverrideForm::PickLayerNamesClick() {
  // Read before the list is cleared, so that switching between project and drawing does not lose a
  // name chosen or typed.
  const std::string chosen = LayerName->GetText();
  std::vector<std::string> names;
  if (PickDrawing->isChecked()) {
    names = FOwner.OpenDrawingForSetup();
    if (!names.empty()) names.erase(names.begin());  // the first entry is not a layer
  } else {
    const TGroundList& table = FOwner.Table();
    for (std::size_t i = 1; i < table.size(); ++i)
      if (!table[i].Layer.Text.empty()) names.push_back(table[i].Layer.Text);
  }
  LayerName->Field->clear();
  LayerName->AddItem("");
  for (const std::string& name : names) LayerName->AddItem(name);
  // The name need not occur in the new source; adding it keeps it selectable.
  if (!chosen.empty()) LayerName->AddItem(chosen);
  LayerName->SetText(chosen);
}

void TGroundOverrideForm::btnClearAllClick() {
  // Disabled choices keep their text, and OK stores it back, so clearing does not touch values
  // that cannot be edited here.
  for (TInput2Frame* choice : {LandUse, LayerName, HatchPattern, LayerColor, LayerOrder})
    if (choice->isEnabled()) choice->SetText("");
}

void TGroundOverrideForm::btnOKClick() {
  TGroundList& overrides = FOwner.Overrides();
  const auto present = std::find_if(overrides.begin(), overrides.end(),
                                    [this](const TGroundEntry& entry) { return entry.Code == FKey; });
  // Values the project set otherwise (curve numbers in its own rows) stay as they are.
  TGroundEntry entry = present == overrides.end() ? TGroundEntry{} : *present;
  entry.Code = FKey;
  TInput2Frame* const choices[] = {LandUse, LayerName, HatchPattern, LayerColor, LayerOrder};
  // Each value is marked as set by the project. Trimming takes off the padding of ColourChoice;
  // disabled choices write back what they were loaded with.
  for (std::size_t i = 0; i < std::size(choices); ++i)
    entry.*OverrideItems[i] = {Trim(choices[i]->GetText()), goProject};
  // Layer follows the override even when that is blank, so an older name does not stay behind in
  // it.
  entry.Layer = entry.LayerName;
  // A colour or order typed that is no whole number is said here, while the dialog stays open:
  // stored, it would make the project one that cannot be read back.
  if (const std::string fault = GroundRowFault(entry); !fault.empty())
    throw Exception("Ground cover " + FKey + ", " + fault);
  // A row without any value would override nothing, so it is removed, or not added in the first
  // place.
  if (HasStoredValue(entry)) {
    if (present == overrides.end())
      overrides.push_back(entry);
    else
      *present = entry;
  } else if (present != overrides.end()) {
    overrides.erase(present);
  }
  // Runs after the rows have changed, as the owner's table is made from them; the user's ticks
  // survive.
  FOwner.RebuildKeepingChecks();
  accept();
}
