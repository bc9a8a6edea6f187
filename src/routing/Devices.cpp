// Outlet device base: common keys, the evaluation frame, the factory keyed by device type, and the
// routing check and table reset a pond applies to its device list.
#include "routing/Devices.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "platform/MessageDialog.h"
#include "platform/Services.h"
#include "project/Mesg.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "project/Uunits.h"
#include "project/ValueRanges.h"
#include "routing/DevChannel.h"
#include "routing/DevCulvert.h"
#include "routing/DevDelayed.h"
#include "routing/DevExfilt.h"
#include "routing/DevFlowMatch.h"
#include "routing/DevOrifice.h"
#include "routing/DevPump.h"
#include "routing/DevRockFill.h"
#include "routing/DevSpecial.h"
#include "routing/DevTube.h"
#include "routing/DevWeirs.h"
#include "routing/Pond.h"

namespace {

// Null until a hook is installed; Edit then beeps and returns false. The pointer is only borrowed,
// as nothing here deletes it.
TDeviceEditorHook* DeviceEditor = nullptr;

using TDeviceMaker = std::unique_ptr<TDevice> (*)(TPond*);

// Gives every device class a maker with the same signature, so that plain function pointers can
// sit in one table.
template <class TClass>
std::unique_ptr<TDevice> Make(TPond* pond) {
  return std::make_unique<TClass>(pond);
}

// One row a device type, in type order.
constexpr TDeviceMaker DeviceMakers[] = {
    Make<TDevSCRWeir>,   Make<TDevBCRWeir>,  Make<TDevSCVWeir>,
    Make<TDevCustWeir>,  Make<TDevAsymWeir>, Make<TDevChannel>,
    Make<TDevBreach>,    Make<TDevDelayed>,  Make<TDevOrifice>,
    Make<TDevCulvert>,   Make<TDevTube>,     Make<TDevPump>,
    Make<TDevConstant>,  Make<TDevSpecial>,  Make<TDevExfilt>,
    Make<TDevFlowMatch>, Make<TDevRockFill>,
};
// Checks the number of rows only. Two swapped rows would still compile, and MakeDevice would then
// build the wrong class for both types.
static_assert(std::size(DeviceMakers) == DeviceTypeCount);

// Follows the device routings from one device; raises when the walk comes back to a device.
void CheckNoLoopFrom(const TDeviceList& devices, std::size_t start) {
  // Holds zero-based device indexes in the order visited. A negative Routing names a device by its
  // one-based number, so -3 leads to index 2; zero or above is a pond outflow and ends the walk.
  // Targets must already be known to exist, because the indexing is unchecked.
  std::vector<std::size_t> path{start};
  while (devices[path.back()]->Routing < 0) {
    const std::size_t next = static_cast<std::size_t>(-devices[path.back()]->Routing - 1);
    // Searched before the push, so a device not yet visited gives the old path size, which is the
    // new size less one. With path 0, 1 and next 2, seen is 2 and the walk goes on; with next 0,
    // seen is 0 while the last index is 2, so the path has closed.
    const std::size_t seen = std::find(path.begin(), path.end(), next) - path.begin();
    path.push_back(next);
    if (seen == path.size() - 1) continue;
    std::string chain;
    // Starts at the first visit of the repeated device, leaving out those that merely lead into
    // the loop: path 0, 1, 2, 1 lists devices 2, 3 and 2.
    for (std::size_t k = seen; k < path.size(); ++k)
      chain += (chain.empty() ? "" : " -> ") + OutflowName(-static_cast<int>(path[k] + 1));
    throw Exception("Outlet devices cannot form a loop!\r" + chain);
  }
}

}  // namespace

// Returns the previous hook, so a caller can put it back later.
TDeviceEditorHook* SetDeviceEditorHook(TDeviceEditorHook* hook) {
  return std::exchange(DeviceEditor, hook);
}

// ---- TDevice ----

TDevice::TDevice(TPond* pond, TDeviceType type) : TPondElement(pond), DeviceType(type) {
  ClearResults();
}

bool TDevice::RefersToNode(const std::string& number) const {
  TStringList numbers;
  AddReferencedNumbers(numbers);
  return ContainsText(numbers, number);
}

std::string TDevice::DefaultDescription() const { return DeviceTypeToLongStr(DeviceType); }

void TDevice::ReadFromList(TStringList& lines) {
  TPondElement::ReadFromList(lines);
  std::string value;
  if (TakeKeyValue(lines, "Routing", value)) Routing = StrToOutflowIndex(value);
  double rise = 0;
  // Goes through a local and SetRise, so a Rise line has no effect on a type whose HasRise is
  // false.
  if (TakeRangedValue(lines, "Rise", *Project, TUnitType::Length, TQuantity::Length, rise)) SetRise(rise);
  TakeRangedNumber(lines, "DischMult", TQuantity::Multiplier, DischMult);
  if (TakeKeyValue(lines, "Equation", value)) Equation = StrToEquation(value, EquationCount());
}

void TDevice::WriteToList(TStringList& lines) const {
  TPondElement::WriteToList(lines);
  lines.push_back("Routing=" + OutflowName(Routing));
  if (FRise > 0)
    lines.push_back("Rise=" + Project->FormatFileValue(TUnitType::Length, false, FRise));
  if (DischMult != 1) lines.push_back("DischMult=" + FloatToStrG(DischMult));
  if (Equation > 0) lines.push_back("Equation=" + EquationToStr(Equation));
}

void TDevice::Validate() {
  // ComputeFlow validates on each call, so this early return keeps routing cheap. Code that
  // changes a checked field after validation must clear Validated, as Edit does, or the new value
  // goes unchecked.
  if (Validated) return;
  if (DischMult < 0) throw Exception("Discharge multiplier can't be negative");
  // EquationCount itself is a valid value: with a count of 3, 0 to 3 pass and 4 raises.
  if (Equation < 0 || Equation > EquationCount())
    throw Exception("Equation " + EquationToStr(Equation) + " not defined");
  TPondElement::Validate();
}

void TDevice::SetRise(double value) {
  if (HasRise()) FRise = value;
}

void TDevice::ClearResults() {
  Result = {};
  RawResult = {};
}

bool TDevice::Edit(const TStringList& routingItems) {
  // Cleared before the editor runs, so the device is checked again at its next use even if the
  // edit is abandoned.
  Validated = false;
  if (DeviceEditor) return DeviceEditor->EditDevice(*this, routingItems);
  PlatformServices().Sound->Beep(mtCustom);
  return false;
}

void TDevice::Assign(const TDevice& source, bool notify) {
  // Tested before this method writes anything, so a mismatch raises with the common fields still
  // unchanged.
  if (source.DeviceType != DeviceType) throw InternalError("Outlet type mismatch");
  AssignCommon(source, notify);
  Pond->SetFloatField(FRise, source.FRise, notify);
  Pond->SetFloatField(DischMult, source.DischMult, notify);
  Pond->SetIntField(Routing, source.Routing, notify);
  Pond->SetIntField(Equation, source.Equation, notify);
}

// The order matters: validation may raise before the result is touched, the result is zeroed so
// that a law which sets nothing yields zeros, and a reset mode changes the state before FlowLaw
// reads it. The multiplier comes last, on the finished flow.
void TDevice::ComputeFlow(uint8_t mode, TDeviceFlowData& result, double headwater, double tailwater,
                          double step) {
  Validate();
  result = {};
  if (mode == fmResetOff || mode == fmResetOn) ResetState(mode == fmResetOn);
  FlowLaw(mode, result, headwater, tailwater, step);
  ApplyMultiplierRule(result, MultiplierRule(), DischMult);
}

void TDevice::AddCriticalElevations(TCriticalElevations& points) const {
  points.IfHigher(InletInvert());
}

TUnitsSystem TDevice::Units() const { return Project->CalcSystem; }

bool TDevice::IsDynamicRouting() const { return Project->IsDynamicPondRouting(); }

bool TDevice::SetFlagField(bool& field, bool value, bool notify) {
  // The pond's setter works on a byte, so the flag passes through a local and is copied back from
  // whatever the setter left there.
  uint8_t stored = field ? 1 : 0;
  const bool changed = Pond->SetByteField(stored, value ? 1 : 0, notify);
  field = stored != 0;
  return changed;
}

bool TDevice::ReadFileValue(TStringList& lines, const std::string& key, TUnitType type, double& field,
                            TQuantity quantity) const {
  return TakeFileValue(lines, key, *Project, type, field, quantity);
}

std::string TDevice::FileValueLine(const std::string& key, TUnitType type, double value) const {
  return key + "=" + Project->FormatFileValue(type, false, value);
}

void TDevice::WriteDeviceLinesWithoutInvert(TStringList& lines) const {
  // Kept as an offset because the lines added next may reallocate the list and invalidate an
  // iterator. Searching from here also spares an Invert line that was in the list before the call.
  const auto first = static_cast<std::ptrdiff_t>(lines.size());
  // The qualified name bypasses virtual dispatch, so a derived WriteToList can call this helper
  // without recursing into itself.
  TDevice::WriteToList(lines);
  const auto elementInvert =
      std::find_if(lines.begin() + first, lines.end(),
                   [](const std::string& line) { return line.starts_with("Invert="); });
  if (elementInvert != lines.end()) lines.erase(elementInvert);
}

void TDevice::AddStartedHint(double time, double elevation, const TUnit& elevationUnit) const {
  Pond->AddMessage("[56] Hint: " + GetDescription() + " started at " +
                   Project->GetUnit("RealTime").FormatValue(time, true) +
                   "  WSE=" + MesgQuantity(elevationUnit, elevation));
}

// A value written only when above 0 would be lost on saving when negative; one written when not
// 0 (an elevation) may be any.
TQuantity WrittenValueRange(const TDeviceValue& value) {
  // The unit plays no part here: any value written whenever it is not 0 gets the elevation range.
  if (value.Rule != TWriteRule::Positive) return TQuantity::Elevation;
  switch (value.Unit) {
    case TUnitType::Length: return TQuantity::Length;
    case TUnitType::Area: return TQuantity::Area;
    case TUnitType::Volume: return TQuantity::Volume;
    case TUnitType::Flow: return TQuantity::Flow;
    case TUnitType::Velocity: return TQuantity::Velocity;
    case TUnitType::Time: return TQuantity::Duration;
    case TUnitType::None:
    case TUnitType::Slope:
    case TUnitType::WeirCoef:
    case TUnitType::Weight:
    case TUnitType::Density:
    case TUnitType::Position: return TQuantity::Coefficient;
  }
  // Reached only by a value outside the listed units. With no default case, a compiler that checks
  // enum switches can point out a newly added unit.
  return TQuantity::Coefficient;
}

// Const although it fills fields, since it writes through the pointers held in the list.
void TDevice::ReadValues(TStringList& lines, const TDeviceValues& values) const {
  for (const TDeviceValue& v : values) ReadFileValue(lines, v.Key, v.Unit, *v.Value, WrittenValueRange(v));
}

void TDevice::WriteValues(TStringList& lines, const TDeviceValues& values) const {
  for (const TDeviceValue& v : values) {
    // A value of -2 is dropped under the Positive rule and written otherwise; 0 is left out either
    // way.
    const bool written = v.Rule == TWriteRule::Positive ? *v.Value > 0 : *v.Value != 0;
    if (written) lines.push_back(FileValueLine(v.Key, v.Unit, *v.Value));
  }
}

void TDevice::AssignValues(const TDeviceValues& own, const TDeviceValues& source, bool notify) {
  // Same type, so both lists hold the same fields in the same order.
  for (std::size_t i = 0; i < own.size(); ++i)
    Pond->SetFloatField(*own[i].Value, *source[i].Value, notify);
}

void TDevice::ReadOpening(TStringList& lines, const std::string& prefix,
                          TOrificeOpening& opening) const {
  ReadFileValue(lines, prefix + "Diam", TUnitType::Length, opening.Diam, TQuantity::Length);
  double width = 0, height = 0;
  const bool hasWidth = ReadFileValue(lines, prefix + "Width", TUnitType::Length, width, TQuantity::Length);
  const bool hasHeight =
      ReadFileValue(lines, prefix + "Height", TUnitType::Length, height, TQuantity::Length);
  // A diameter takes precedence: with Diam 0.5 and Width 2 in the lines, the width is read but not
  // stored. The test is on the field, so a diameter set before the call counts too.
  if (opening.Diam != 0) return;
  if (hasWidth) opening.Width = width;
  if (hasHeight) opening.Height = height;
}

void TDevice::WriteOpening(TStringList& lines, const std::string& prefix,
                           const TOrificeOpening& opening) const {
  if (opening.Diam > 0) lines.push_back(FileValueLine(prefix + "Diam", TUnitType::Length, opening.Diam));
  if (opening.Width > 0)
    lines.push_back(FileValueLine(prefix + "Width", TUnitType::Length, opening.Width));
  if (opening.Height > 0)
    lines.push_back(FileValueLine(prefix + "Height", TUnitType::Length, opening.Height));
}

void TDevice::AssignOpening(TOrificeOpening& own, const TOrificeOpening& source, bool notify) {
  Pond->SetFloatField(own.Diam, source.Diam, notify);
  Pond->SetFloatField(own.Width, source.Width, notify);
  Pond->SetFloatField(own.Height, source.Height, notify);
}

bool TakeFileValue(TStringList& lines, const std::string& key, const TProject& project, TUnitType type,
                   double& field, TQuantity quantity) {
  return TakeRangedValue(lines, key, project, type, quantity, field);
}

// ---- The device list ----

std::unique_ptr<TDevice> MakeDevice(TPond* pond, int type) {
  // Guards the unchecked table index below.
  if (type < 0 || type >= DeviceTypeCount)
    throw Exception("Invalid outlet device type #" + IntToStr(type));
  return DeviceMakers[type](pond);
}

void ValidateDeviceRouting(const TDeviceList& devices) {
  const std::size_t count = devices.size();
  for (std::size_t i = 0; i < count; ++i) {
    const int32_t routing = devices[i]->Routing;
    if (routing >= OutflowCount)
      throw Exception(DeviceLabel(devices, i) + " routes to " + OutflowName(routing) +
                      ", which a pond does not have");
    // Widened before negating, because the lowest 32-bit value has no positive counterpart in 32
    // bits.
    const int64_t target = -static_cast<int64_t>(routing);  // device number when positive
    // The sign is tested first, since a negative target cast to an unsigned type would look huge
    // and reject ordinary outflows. With 3 devices, Routing -4 gives target 4 and raises.
    if (target > 0 && static_cast<std::size_t>(target) > count)
      throw Exception(DeviceLabel(devices, i) + " routes into Device " + IntToStr(target) +
                      ", which does not exist");
  }
  // Runs after all targets have passed, as the walk indexes by them. Each device is a starting
  // point because one walk sees only its own path: a loop between devices 2 and 3 stays unseen
  // from device 1 if that goes straight to an outflow. A device routed to itself is caught too.
  for (std::size_t i = 0; i < count; ++i) CheckNoLoopFrom(devices, i);
}

std::string DeviceLabel(const TDeviceList& devices, std::size_t index) {
  // The index is zero-based while device numbers start at 1 and are negated for OutflowName, so
  // index 0 becomes -1.
  return OutflowName(-static_cast<int>(index + 1)) + " (" + devices[index]->GetDescription() + ")";
}

void ResetDevicesForTable(const TDeviceList& devices) {
  // The same reset that ComputeFlow makes for fmResetOff, but without evaluating a flow.
  for (const auto& device : devices) device->ResetState(false);
}
