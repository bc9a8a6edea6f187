// Storage element base: keys, validation, scaling of raw stage records, the type factory and the
// embedding check.
#include "routing/Chambers.h"

#include <utility>

#include "platform/MessageDialog.h"
#include "platform/Services.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "project/ValueRanges.h"
#include "routing/ChamberPrefab.h"
#include "routing/Pond.h"

namespace {

TChamberEditor& InstalledEditor() {
  static TChamberEditor editor;
  return editor;
}

TChamberFieldWizard& InstalledWizard() {
  static TChamberFieldWizard wizard;
  return wizard;
}

}  // namespace

void SetChamberEditor(TChamberEditor editor) { InstalledEditor() = std::move(editor); }

void SetChamberFieldWizard(TChamberFieldWizard wizard) { InstalledWizard() = std::move(wizard); }

bool RunChamberFieldWizard(TChamberPrefab& chambers, bool areaExfiltration, TChamberPrism& field,
                           TWizardProjectValues& values) {
  const TChamberFieldWizard& wizard = InstalledWizard();
  if (!wizard) throw InternalError("No chamber-field wizard is installed");
  return wizard(chambers, areaExfiltration, field, values);
}

TChamber::TChamber(TPond* pond, TChamberType type) : TPondElement(pond), StorageType(type) {}

std::string TChamber::DefaultDescription() const { return ChamberTypeToLongStr(StorageType); }

void TChamber::ReadFromList(TStringList& lines) {
  TPondElement::ReadFromList(lines);
  std::string value;
  TakeRangedNumber(lines, "StoreMult", TQuantity::Multiplier, StoreMult);
  TakeRangedNumber(lines, "OpenSpace", TQuantity::Fraction, OpenSpace);
  TakeRangedValue(lines, "WallThick", *Project, TUnitType::Length, TQuantity::Length, WallThick);
  if (TakeKeyValue(lines, "Imbed", value)) Imbed = StrToInt(value);
  if (TakeKeyValue(lines, "Impervious", value)) Impervious = StrToBool(value);
  if (TakeKeyValue(lines, "WettedEnds", value)) WettedEnds = StrToInt(value);
  if (TakeKeyValue(lines, "IntSteps", value)) IntSteps = StrToInt(value);
  if (TakeKeyValue(lines, "RowCount", value)) RowCount = StrToInt(value);
  TakeRangedValue(lines, "RowSpace", *Project, TUnitType::Length, TQuantity::Length, RowSpace);
  for (const TChamberDimension& d : Dimensions()) {
    if (d.Unit == TUnitType::None)
      TakeRangedNumber(lines, d.Key, d.Quantity, *d.Value);
    else
      TakeRangedValue(lines, d.Key, *Project, d.Unit, d.Quantity, *d.Value);
  }
}

void TChamber::WriteElementLines(TStringList& lines) const {
  TPondElement::WriteToList(lines);
  if (StoreMult != 1) lines.push_back("StoreMult=" + FloatToStrG(StoreMult));
  if (OpenSpace != 1) lines.push_back("OpenSpace=" + FloatToStrG(OpenSpace));
  if (WallThick > 0)
    lines.push_back("WallThick=" + Project->FormatFileValue(TUnitType::Length, false, WallThick));
  // An embedded element lies inside another, so it has no exfiltration surface of its own.
  if (IsEmbedded())
    lines.push_back("Imbed=" + IntToStr(Imbed));
  else if (Impervious)
    lines.push_back("Impervious=" + BoolToStr(true));
  if (WettedEnds > 0) lines.push_back("WettedEnds=" + IntToStr(WettedEnds));
  if (IntSteps != 100) lines.push_back("IntSteps=" + IntToStr(IntSteps));
  if (RowCount > 0) lines.push_back("RowCount=" + IntToStr(RowCount));
  if (RowSpace > 0)
    lines.push_back("RowSpace=" + Project->FormatFileValue(TUnitType::Length, false, RowSpace));
}

void TChamber::WriteDimensions(TStringList& lines) const {
  // Dimensions() hands out pointers for reading as well; nothing is changed here.
  for (const TChamberDimension& d : const_cast<TChamber*>(this)->Dimensions()) {
    if (*d.Value <= 0) continue;
    lines.push_back(std::string(d.Key) + "=" +
                    (d.Unit == TUnitType::None ? FloatToStrG(*d.Value)
                                               : Project->FormatFileValue(d.Unit, false, *d.Value)));
  }
}

void TChamber::WriteToList(TStringList& lines) const {
  WriteElementLines(lines);
  WriteDimensions(lines);
}

void TChamber::Validate() {
  if (Validated) return;
  if (OpenSpace < 0 || OpenSpace > 1) throw Exception("Voids must be between 0 and 100%");
  if (WallThick < 0) throw Exception("Wall thickness can't be <0");
  if (StoreMult < 0) throw Exception("Storage multiplier can't be <0");
  if (IntSteps < 10) throw Exception("Integration steps must be >=10");
  // The count comes from the file and sets the work of every stage evaluation.
  if (IntSteps > MaxIntSteps)
    throw Exception("Integration steps must be <=" + IntToStr(MaxIntSteps));
  TPondElement::Validate();
}

void TChamber::ScaleStage(TStorageData& r, double multiplier) const {
  const double m = multiplier >= 0 ? multiplier : StoreMult;
  const double inner = r.OuterVolume * m;
  r.Storage = inner * OpenSpace;
  r.WallVolume *= m;
  r.OuterVolume = inner + r.WallVolume;
  const double areaFactor = Impervious ? 0 : m;
  r.SurfaceArea *= areaFactor;
  r.WettedArea *= areaFactor;
  r.HorizontalArea *= areaFactor;
}

void TChamber::GetDescription(std::string& text) const { text = GetDescription(); }

void TChamber::GetDetails(std::string& text) const { text.clear(); }

bool TChamber::Edit(const TEmbedChoices& choices, bool areaExfiltration) {
  const TChamberEditor& editor = InstalledEditor();
  if (!editor) {
    PlatformServices().Sound->Beep(mtCustom);
    return false;
  }
  Validated = false;
  return editor(*this, choices, areaExfiltration);
}

void TChamber::Assign(const TChamber& source, bool notify) {
  if (source.StorageType != StorageType) throw InternalError("Storage chamber type mismatch");
  AssignCommon(source, notify);
  Pond->SetFloatField(OpenSpace, source.OpenSpace, notify);
  Pond->SetFloatField(WallThick, source.WallThick, notify);
  Pond->SetFloatField(StoreMult, source.StoreMult, notify);
  Pond->SetIntField(Imbed, source.Imbed, notify);
  SetBoolField(Impervious, source.Impervious, notify);
  Pond->SetIntField(WettedEnds, source.WettedEnds, notify);
  Pond->SetIntField(IntSteps, source.IntSteps, notify);
  Pond->SetIntField(RowCount, source.RowCount, notify);
  Pond->SetFloatField(RowSpace, source.RowSpace, notify);
  // Same type, so both lists hold the same fields in the same order.
  const TChamberDimensions own = Dimensions();
  const TChamberDimensions from = const_cast<TChamber&>(source).Dimensions();
  for (std::size_t i = 0; i < own.size(); ++i) Pond->SetFloatField(*own[i].Value, *from[i].Value, notify);
}

bool TChamber::SetBoolField(bool& field, bool value, bool notify) {
  if (field == value) return false;
  field = value;
  if (notify) Pond->Changed(false, true, true);
  return true;
}

void TChamber::StageAt(TStorageData& r, double /*elevation*/) {
  r = TStorageData{};
  ScaleStage(r, -1);
}

void TChamber::GetProfileExtents(TProfileExtents& extents) const { extents.fill(0); }

void TChamber::AddWall(TStorageData& inner, const TStorageData& outer) {
  inner.WallVolume = outer.OuterVolume - inner.OuterVolume;
}

void TChamber::SetProfileHeights(TProfileExtents& extents) const {
  extents[3] = Bottom();
  extents[4] = Top();
  extents[2] = extents[4] - extents[3];
}

std::unique_ptr<TChamber> CreateChamber(TChamberType type, TPond* pond) {
  switch (type) {
    case TChamberType::Prism: return std::make_unique<TChamberPrism>(pond);
    case TChamberType::Cone: return std::make_unique<TChamberCone>(pond);
    case TChamberType::Hcyl: return std::make_unique<TChamberPipe>(pond);
    case TChamberType::Arch: return std::make_unique<TChamberArch>(pond);
    case TChamberType::Prefab: return std::make_unique<TChamberPrefab>(pond);
    case TChamberType::Custom: return std::make_unique<TChamberCustom>(pond);
  }
  throw InternalError("Invalid chamber type #" + IntToStr(static_cast<int>(type)));
}

void ValidateEmbedding(const std::vector<const TChamber*>& elements, int index) {
  const TChamber* element = elements.at(index);
  if (element == nullptr || !element->IsEmbedded()) return;
  const std::string name =
      "Storage volume #" + IntToStr(index + 1) + " (" + element->GetDescription() + ")";
  const int32_t outer = element->Imbed;
  if (outer == index) throw Exception(name + " is embedded in itself");
  const std::string target = name + " is embedded in volume #" + IntToStr(int64_t{outer} + 1);
  if (outer >= static_cast<int64_t>(elements.size()) || elements[outer] == nullptr)
    throw Exception(target + ", which does not exist");
  if (elements[outer]->IsEmbedded()) throw Exception(target + ", which is itself embedded");
}
