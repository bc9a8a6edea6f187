// Ponds: life cycle, simple queries, setters, the element lists with their assignment from the
// editors' working copies, merging, and the outlet sequences through which devices discharge.
#include "routing/Pond.h"

#include <algorithm>
#include <utility>

#include "project/EditorServices.h"
#include "project/Hydro.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/Sutils.h"
#include "project/Utils.h"

namespace {

constexpr uint32_t MergeStorages = 0x100;
constexpr uint32_t MergeDevices = 0x200;

bool SameKind(const TChamber& a, const TChamber& b) { return a.StorageType == b.StorageType; }
bool SameKind(const TDevice& a, const TDevice& b) { return a.DeviceType == b.DeviceType; }

std::unique_ptr<TChamber> MakeLike(const TChamber& source, TPond* pond) {
  return CreateChamber(source.StorageType, pond);
}
std::unique_ptr<TDevice> MakeLike(const TDevice& source, TPond* pond) {
  return MakeDevice(pond, static_cast<int>(source.DeviceType));
}

// Makes the pond's list equal to the working copies: elements of the same type are assigned
// in place (their setters signal what changed); a new or retyped element signals the pond.
template <class TElement>
void AssignList(TPond& pond, std::vector<std::unique_ptr<TElement>>& own,
                const std::vector<const TElement*>& source) {
  std::vector<const TElement*> items;
  std::copy_if(source.begin(), source.end(), std::back_inserter(items),
               [](const TElement* element) { return element != nullptr; });
  if (items.size() < own.size()) {
    own.resize(items.size());
    pond.Changed(false, true, true);
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    const TElement& from = *items[i];
    if (i < own.size() && SameKind(*own[i], from)) {
      own[i]->Assign(from, true);
      continue;
    }
    std::unique_ptr<TElement> element = MakeLike(from, &pond);
    element->Assign(from, false);
    if (i == own.size())
      own.push_back(std::move(element));
    else
      own[i] = std::move(element);
    pond.Changed(false, true, true);
  }
}

// The elements of a list as the working copies AssignList takes.
template <class TElement>
std::vector<const TElement*> Borrowed(const std::vector<std::unique_ptr<TElement>>& list) {
  std::vector<const TElement*> items;
  for (const auto& element : list) items.push_back(element.get());
  return items;
}

}  // namespace

TPond::TPond(TProject* project, TNodeType type) : TNode(project, type) {}

TPond::~TPond() = default;

// ---- TNode operations ----

bool TPond::UsesLargeAreas() const {
  return Storages.empty() ? Project->LargeAreas : LargeAreas;
}

void TPond::Edit() {
  TNode::Edit();
  EditorServices().EditNode(*this);
}

void TPond::Clear(bool full) {
  TNode::Clear(full);
  StoreMult = 1;
  Storages.clear();
  Devices.clear();
  SequencesValid = false;
  TablesValid = false;
  FStorageRangeValid = false;
  FPerviousRangeValid = false;
  StartElev = 0;
  FloodElev = 0;
  AutoBase = false;
  AutoStart = false;
  Overflow = -1;
}

void TPond::MergeFrom(const TNode& source, uint32_t flags) {
  TNode::MergeFrom(source, flags);
  const auto& from = static_cast<const TPond&>(source);
  if ((flags & MergeStorages) && !from.Storages.empty()) {
    ClearStorages();
    AssignStorages(Borrowed(from.Storages));
  }
  if ((flags & MergeDevices) && !from.Devices.empty()) {
    ClearDevices();
    AssignDevices(Borrowed(from.Devices));
  }
}

void TPond::AdjustElevations(double delta) {
  TNode::AdjustElevations(delta);
  if (!IsDescribed() || delta == 0) return;
  for (const auto& device : Devices) device->AdjustElevations(delta);
  for (const auto& element : Storages) element->SetInvert(element->Invert() + delta);
  if (StartElev != 0) SetStartElev(StartElev + delta);
  if (FloodElev != 0) SetFloodElev(FloodElev + delta);
  Changed(false, true, true);
}

void TPond::Changed(bool redraw, bool modified, bool recalc) {
  if (modified || recalc) TablesValid = false;
  if (modified) {
    FStorageRangeValid = false;
    FPerviousRangeValid = false;
  }
  TNode::Changed(redraw, modified, recalc);
}

bool TPond::HasOutflow(int index) const {
  if (!IsDescribed() || index < 0) return index == 1;
  if (HasAutoOverflow() && index == Overflow) return true;
  return std::any_of(Devices.begin(), Devices.end(),
                     [index](const auto& device) { return device->Routing == index; });
}

bool TPond::UsesDownstreamStage(bool withChannels) const {
  if (Project->IsDynamicPondRouting()) return true;
  return withChannels && std::any_of(Devices.begin(), Devices.end(), [](const auto& device) {
           return device->DeviceType == TDeviceType::Channel;
         });
}

double TPond::InitialElevation() const {
  if (!IsDescribed()) return NoElevation;
  // The routing table is a cache built on first use.
  const double first = const_cast<TPond*>(this)->TableElev(0);
  return (StartElev != 0 && StartElev > first) ? StartElev : first;
}

double TPond::StartStorage() {
  if (StartElev == 0 || Storages.empty()) return 0;
  const THydro* storage = Storage.IfMade();
  if (storage && storage->Count() > 0) {
    if (StandsAtStart()) return storage->GetValue(0);
    // Storage indication took in and let out the first ordinate's flows over the half step
    // before it.
    if (!UsesSimRoute() && Inflow->Count() > 0 && OutflowTotal->Count() > 0)
      return storage->GetValue(0) - HalfStepPastEnd(Inflow->GetValue(0), OutflowTotal->GetValue(0));
  }
  TPondStorage at;
  StorageAt(false, at, StartElev);
  return at.Storage;
}

bool TPond::ShowsRouting() const {
  return Settings().ShowRouting || BaseFlow != 0 || StartElev != 0 ||
         const_cast<TPond*>(this)->HasInflows();
}

void TPond::AddDataTo(TNode* target) {
  TNode::AddDataTo(target);
  auto* pond = static_cast<TPond*>(target);
  TStringList lines;
  WriteSections(lines);
  pond->ReadSections(lines, TPondShape::Prismatic);
  pond->Changed(true, true, true);
  pond->AutoCalculate();
}

void TPond::AddReferencedNumbers(TStringList& numbers) const {
  for (const auto& device : Devices) device->AddReferencedNumbers(numbers);
}

// ---- Setters ----

void TPond::SetStoreMult(double value) { SetFloatField(StoreMult, value); }
void TPond::SetFloodElev(double value) { SetFloatField(FloodElev, value); }

void TPond::SetStartElev(double value) {
  SetFloatField(StartElev, value == LowestInvert() ? 0.0 : value);
}

void TPond::SetAutoBase(bool value) { SetFlag(AutoBase, value, false); }
void TPond::SetAutoStart(bool value) { SetFlag(AutoStart, value, false); }

void TPond::SetOverflow(int32_t value) {
  if (Overflow == value) return;
  Overflow = value;
  Changed(true, true, true);
}

void TPond::SetFlag(bool& field, bool value, bool redraw) {
  if (field == value) return;
  field = value;
  Changed(redraw, true, true);
}

// ---- Element lists ----

std::unique_ptr<TChamber> TPond::CreateStorage(int type) {
  if (type < 0 || type >= ChamberTypeCount)
    throw InternalError("Invalid chamber type #" + IntToStr(type));
  return CreateChamber(static_cast<TChamberType>(type), this);
}

std::unique_ptr<TDevice> TPond::CreateDevice(int type) { return MakeDevice(this, type); }

TChamber& TPond::AppendStorage(int type) {
  Storages.push_back(CreateStorage(type));
  FStorageRangeValid = false;
  FPerviousRangeValid = false;
  TablesValid = false;
  return *Storages.back();
}

TDevice& TPond::AppendDevice(int type) {
  Devices.push_back(CreateDevice(type));
  SequencesValid = false;
  TablesValid = false;
  return *Devices.back();
}

TChamber* TPond::FindStorage(TChamberType type, TWizardType wizType,
                             const std::string& group) const {
  for (const auto& element : Storages)
    if (element->StorageType == type && element->WizType == wizType && element->WizGroup == group)
      return element.get();
  return nullptr;
}

void TPond::AssignStorages(const std::vector<const TChamber*>& source) {
  AssignList(*this, Storages, source);
}

void TPond::AssignDevices(const std::vector<const TDevice*>& source) {
  SequencesValid = false;
  AssignList(*this, Devices, source);
  SequencesValid = false;
  Changed(true, false, false);
}

void TPond::ClearStorages() {
  if (Storages.empty()) return;
  Storages.clear();
  Changed(false, true, true);
}

void TPond::ClearDevices() {
  if (Devices.empty()) return;
  Devices.clear();
  SequencesValid = false;
  Changed(true, true, true);
}

std::vector<const TChamber*> TPond::BorrowedStorages() const { return Borrowed(Storages); }

TAreaTypes TPond::NeededAreaTypes() const {
  TAreaTypes types;
  for (const auto& device : Devices) types |= device->RequiredAreaTypes();
  return types;
}

bool TPond::HasCustomAreaStorage() const {
  return std::any_of(Storages.begin(), Storages.end(), [](const auto& element) {
    const auto* custom = dynamic_cast<const TChamberCustom*>(element.get());
    return custom && custom->StageType == TStageType::Area;
  });
}

// ---- Outlet sequences ----

void TPond::BuildOutletSequences() {
  if (SequencesValid) return;
  for (int outflow = 0; outflow < OutflowCount; ++outflow) {
    OutletSequences[outflow].clear();
    int depth = -1;
    VisitOutlet(outflow, outflow, depth);
    // The usual outflow: one device that nothing feeds, closed by the sum of its flow alone.
    const TOutletSequence& sequence = OutletSequences[outflow];
    const bool lone = sequence.size() == 2 && sequence[0].DeviceIndex >= 0 &&
                      sequence[0].Feeders.empty() && sequence[1].DeviceIndex < 0 &&
                      sequence[1].Feeders.size() == 1 &&
                      sequence[1].Feeders[0] == sequence[0].DeviceIndex;
    LoneDevices[outflow] = lone ? sequence[0].DeviceIndex : -1;
  }
  SequencesValid = true;
}

// target: the outflow itself (0..3) or device i as -(i + 1), the encoding of its Routing.
void TPond::VisitOutlet(int outflow, int target, int& depth) {
  if (++depth > DeviceCount()) {
    SequencesValid = false;
    throw Exception("Outlet devices cannot form a loop!");
  }
  TDeviceSequenceData entry;
  entry.DeviceIndex = -(outflow + 1);
  if (target < 0) {
    entry.DeviceIndex = -target - 1;
    TDevice& device = *Devices[entry.DeviceIndex];
    device.OutflowReached = outflow;
    device.MinTailwater = NoElevation;
    const int64_t into = -static_cast<int64_t>(device.Routing) - 1;  // device index when >= 0
    if (into >= 0 && into < DeviceCount()) {
      const TDevice& downstream = *Devices[into];
      device.MinTailwater = std::max(downstream.MinTailwater, downstream.InletInvert());
    }
  }
  for (int k = 0; k < DeviceCount(); ++k) {
    if (Devices[k]->Routing != target) continue;
    VisitOutlet(outflow, -(k + 1), depth);
    entry.Feeders.push_back(k);
  }
  OutletSequences[outflow].push_back(std::move(entry));
  --depth;
}

bool TPond::HasTimeDependentDevice(int index) {
  if (index > 3) return false;
  if (index < 0)
    return std::any_of(Devices.begin(), Devices.end(),
                       [](const auto& device) { return device->IsTimeDependent(); });
  BuildOutletSequences();
  for (const TDeviceSequenceData& entry : OutletSequences[index])
    for (int32_t feeder : entry.Feeders)
      if (Devices[feeder]->IsTimeDependent()) return true;
  return false;
}

void TPond::ResetDevices(bool active, const std::vector<TDeviceType>& types) {
  for (const auto& device : Devices)
    if (types.empty() || std::find(types.begin(), types.end(), device->DeviceType) != types.end())
      device->ResetState(active);
}

void TPond::ClearDeviceResults() {
  for (const auto& device : Devices) device->ClearResults();
}

void TPond::NoteSwitch(int32_t n) {
  if (n == 0)
    ++SwitchCount;
  else
    SwitchCount = n;
}

int TPond::FedDeviceCount(int deviceIndex) const {
  const int32_t encoded = -(deviceIndex + 1);
  return static_cast<int>(std::count_if(Devices.begin(), Devices.end(), [encoded](const auto& d) {
    return d->Routing == encoded;
  }));
}
