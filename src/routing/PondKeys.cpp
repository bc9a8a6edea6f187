// The pond's keys in its [NODE] section and its [STORAGE], [DEVICE] and older [STAGE]
// sub-sections, read and written through the project file.
#include "routing/Pond.h"

#include <limits>

#include "project/Project.h"
#include "project/Sutils.h"
#include "project/ValueRanges.h"

void TPond::ReadFromList(TStringList& lines) {
  TNode::ReadFromList(lines);
  TablesValid = false;
  FStorageRangeValid = false;
  FPerviousRangeValid = false;
  std::string value;
  TPondShape shape = TPondShape::Prismatic;
  if (TakeKeyValue(lines, "Shape", value)) shape = StrToPondShape(value);
  TakeRangedNumber(lines, "StoreMult", TQuantity::Multiplier, StoreMult);
  if (TakeKeyValue(lines, "StartElev", value))
    SetStartElev(Project->ParseFileValue(value, TUnitType::Length, false));
  if (TakeKeyValue(lines, "FloodElev", value))
    FloodElev = Project->ParseFileValue(value, TUnitType::Length, false);
  if (TakeKeyValue(lines, "AutoBase", value)) AutoBase = StrToBool(value);
  if (TakeKeyValue(lines, "AutoStart", value)) AutoStart = StrToBool(value);
  if (TakeKeyValue(lines, "Overflow", value)) Overflow = StrToOutflowIndex(value);
  CheckSectionEnd(lines, false);
  ReadSections(lines, shape);
}

void TPond::WriteToList(TStringList& lines, bool full) const {
  TNode::WriteToList(lines, full);
  if (StoreMult != 1) lines.push_back("StoreMult=" + FloatToStrG(StoreMult));
  if (StartElev != 0)
    lines.push_back("StartElev=" + Project->FormatFileValue(TUnitType::Length, false, StartElev));
  if (FloodElev != 0)
    lines.push_back("FloodElev=" + Project->FormatFileValue(TUnitType::Length, false, FloodElev));
  if (AutoBase) lines.push_back("AutoBase=" + BoolToStr(true));
  if (AutoStart) lines.push_back("AutoStart=" + BoolToStr(true));
  if (Overflow != -1) lines.push_back("Overflow=" + OutflowName(Overflow));
  WriteSections(lines);
}

void TPond::WriteSections(TStringList& lines) const {
  for (const auto& element : Storages) {
    lines.push_back("[STORAGE]");
    if (element->StorageType != TChamberType::Custom)
      lines.push_back("Type=" + ChamberTypeToStr(element->StorageType));
    element->WriteToList(lines);
  }
  for (const auto& device : Devices) {
    lines.push_back("[DEVICE]");
    lines.push_back("Type=" + DeviceTypeToStr(device->DeviceType));
    device->WriteToList(lines);
  }
}

void TPond::ReadSections(TStringList& lines, TPondShape shape) {
  const int deviceBase = DeviceCount();
  const int storageBase = StorageCount();
  std::string greatestGroup;
  for (const auto& element : Storages)
    greatestGroup = std::max(greatestGroup, element->WizGroup);
  TChamberCustom* oldStages = nullptr;  // the element the older [STAGE] sections fill

  // A custom storage's [STAGE] rows follow its [STORAGE] section; older files have them alone.
  const auto readSection = [&](const std::string& line, TStringList& section) {
    const std::string header = UpperCase(Trim(line));
    std::string value;
    if (header == "[STAGE]") {
      section.insert(section.begin(), {"Shape=" + PondShapeToStr(shape), "[STAGE]"});
      if (!oldStages) {
        Storages.push_back(CreateChamber(TChamberType::Custom, this));
        oldStages = static_cast<TChamberCustom*>(Storages.back().get());
      }
      oldStages->ReadFromList(section);
    } else if (header == "[DEVICE]") {
      const TDeviceType type = TakeKeyValue(section, "Type", value) ? StrToDeviceType(value)
                                                                   : TDeviceType::Special;
      TDevice& device = AppendDevice(static_cast<int>(type));
      device.ReadFromList(section);
      // "Device n" in the section names the n-th device of the sections being read.
      // A number beyond any device stays beyond them rather than overflowing.
      if (device.Routing < 0 && device.Routing >= std::numeric_limits<int32_t>::min() + deviceBase)
        device.Routing -= deviceBase;
    } else if (header == "[STORAGE]") {
      const TChamberType type = TakeKeyValue(section, "Type", value) ? StrToChamberType(value)
                                                                    : TChamberType::Custom;
      TChamber& element = AppendStorage(static_cast<int>(type));
      element.ReadFromList(section);
      if (element.Imbed >= 0 && element.Imbed <= std::numeric_limits<int32_t>::max() - storageBase)
        element.Imbed += storageBase;
      if (!element.WizGroup.empty() && !greatestGroup.empty()) {
        const std::string group = ShiftWizardGroup(element.WizGroup, greatestGroup);
        if (element.Desc == "Field " + element.WizGroup) element.Desc = "Field " + group;
        element.WizGroup = group;
      }
    } else {
      throw Exception("Unknown section:\r" + header);
    }
    CheckSectionEnd(section, false);
  };
  ReadEachSubSection(lines, readSection, "[STAGE]");
}
