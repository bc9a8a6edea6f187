// The base of every part of a pond: owner, description, wizard tags, invert, materials and the
// file keys they share.
#include "routing/PondElement.h"

#include <algorithm>
#include <cassert>
#include <iterator>

#include "project/Project.h"
#include "project/Sutils.h"
#include "routing/Pond.h"

TPondElement::TPondElement(TPond* pond) : Project(pond ? pond->Project : nullptr), Pond(pond) {
  assert(pond && "a pond element needs its pond");
}

void TPondElement::ReadFromList(TStringList& lines) {
  Validated = false;
  std::string value;
  if (TakeKeyValue(lines, "Desc", value)) Desc = value;
  if (TakeKeyValue(lines, "WizGroup", value)) WizGroup = value;
  if (TakeKeyValue(lines, "WizType", value)) WizType = StrToWizardType(value);
  if (TakeKeyValue(lines, "Invert", value))
    SetInvert(Project->ParseFileValue(value, TUnitType::Length, false));
  while (TakeKeyValue(lines, "MatItem", value)) MaterialList.AddFromText(value);
}

void TPondElement::WriteToList(TStringList& lines) const {
  if (!Desc.empty()) lines.push_back("Desc=" + Desc);
  if (!WizGroup.empty()) lines.push_back("WizGroup=" + WizGroup);
  if (WizType != TWizardType::None) lines.push_back("WizType=" + WizardTypeToStr(WizType));
  const double invert = Invert();
  if (invert != 0)
    lines.push_back("Invert=" + Project->FormatFileValue(TUnitType::Length, false, invert));
  MaterialList.WriteLines(lines);
}

void TPondElement::AssignCommon(const TPondElement& source, bool notify) {
  Validated = false;
  Pond->SetStringField(Desc, source.Desc, notify);
  double invert = Invert();
  if (Pond->SetFloatField(invert, source.Invert(), notify)) SetInvert(invert);
  Pond->SetStringField(WizGroup, source.WizGroup, notify);
  Pond->SetWizardTypeField(WizType, source.WizType, notify);
  // Materials only feed cost estimates: a change needs saving but no recalculation.
  if (MaterialList.Assign(source.MaterialList) && notify) Pond->Changed(false, true, false);
  ListIndex = source.ListIndex;
}

void TPondElement::Validate() { Validated = true; }

std::string TPondElement::GetDescription() const {
  return Desc.empty() ? DefaultDescription() : Desc;
}

void TPondElement::SetDescription(const std::string& text) {
  if (text != GetDescription()) Desc = text;
}

std::string ShiftWizardGroup(const std::string& group, const std::string& base) {
  if (group.empty() || base.empty()) return group;
  const int code = static_cast<unsigned char>(group[0]) + static_cast<unsigned char>(base[0]) - 64;
  return std::string(1, static_cast<char>(code & 0xFF));
}
