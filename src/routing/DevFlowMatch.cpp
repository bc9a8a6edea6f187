// The flow match outlet device: another node's outflow at the same time, limited by the orifice
// capacity of the device's opening.
#include "routing/DevFlowMatch.h"

#include "project/Hydro.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "routing/Pond.h"

TDevFlowMatch::TDevFlowMatch(TPond* pond) : TDevice(pond, TDeviceType::FlowMatch) {
  Project->AddFlowPull(pond);
}

TDevFlowMatch::~TDevFlowMatch() { Project->RemoveFlowPull(Pond); }

void TDevFlowMatch::ReadFromList(TStringList& lines) {
  TDevice::ReadFromList(lines);
  std::string value;
  if (TakeKeyValue(lines, "MatchNode", value)) MatchNode = value;
  if (TakeKeyValue(lines, "MatchOutflow", value)) MatchOutflow = value;
  ReadOpening(lines, "", MatchOpening);
  ReadFileValue(lines, "C", TUnitType::None, C, TQuantity::Coefficient);
}

void TDevFlowMatch::WriteToList(TStringList& lines) const {
  TDevice::WriteToList(lines);
  if (!MatchNode.empty()) lines.push_back("MatchNode=" + MatchNode);
  if (!MatchOutflow.empty()) lines.push_back("MatchOutflow=" + MatchOutflow);
  WriteOpening(lines, "", MatchOpening);
  // Always: a line left out reads as the 0.6 a new device has, which a C of 0 is not.
  lines.push_back(FileValueLine("C", TUnitType::None, C));
}

void TDevFlowMatch::Assign(const TDevice& source, bool notify) {
  TDevice::Assign(source, notify);
  const auto& match = static_cast<const TDevFlowMatch&>(source);
  Pond->SetStringField(MatchNode, match.MatchNode, notify);
  Pond->SetStringField(MatchOutflow, match.MatchOutflow, notify);
  AssignOpening(MatchOpening, match.MatchOpening, notify);
  Pond->SetFloatField(C, match.C, notify);
}

void TDevFlowMatch::Validate() {
  if (Validated) return;
  MatchedNode = Project->FindNode(MatchNode);
  MatchedOutflow = -1;
  if (!MatchedNode) throw Exception("Matching node does not exist: " + MatchNode);
  for (int i = 0; i < OutflowCount; ++i)
    if (MatchedNode->HasOutflow(i) && FirstWord(MatchedNode->GetOutflow(i).Name) == MatchOutflow)
      MatchedOutflow = i;
  if (MatchedOutflow < 0) throw Exception("Matching outflow does not exist: " + MatchOutflow);
  TDevice::Validate();
}

void TDevFlowMatch::ComputeFlow(uint8_t mode, TDeviceFlowData& result, double headwater,
                                double tailwater, double step) {
  Validated = false;
  TDevice::ComputeFlow(mode, result, headwater, tailwater, step);
}

void TDevFlowMatch::AddRunMessages(const TUnit& /*elevationUnit*/) {
  if (IsDynamicRouting() || !(Pond->PeakElevation() > Invert())) return;
  const std::string matched = MatchedNode && MatchedOutflow >= 0 && MatchedNode->HasOutflow(MatchedOutflow)
                                  ? std::string(MatchedNode->GetOutflow(MatchedOutflow).Name)
                                  : MatchOutflow;
  Pond->AddMessage("[60] Warning: " + GetDescription() + " not matched: Stor-Ind has no time line to follow " +
                   MatchNode + "'s " + matched + " on, and passes the opening's whole capacity (Dyn-Stor-Ind matches it)");
}

void TDevFlowMatch::AddReferencedNumbers(TStringList& numbers) const {
  numbers.push_back(MatchNode);
}

void TDevFlowMatch::CheckRoutingMethods() const { Project->CheckRoutingMethods(); }

double TDevFlowMatch::TopElevation() const {
  return Invert() + (MatchOpening.Diam > 0 ? MatchOpening.Diam : MatchOpening.Height);
}

void TDevFlowMatch::FlowLaw(uint8_t /*mode*/, TDeviceFlowData& result, double headwater,
                            double tailwater, double step) {
  const TDeviceFlowData capacity = OrificeFlow(MatchOpening, Units(), TOrientation::Vert, false, C,
                                               headwater - Invert(), tailwater - Invert());
  if (step < 0) {
    result = capacity;
    return;
  }
  TDeviceFlowData target;
  target.Flow = MatchedNode->GetOutflow(MatchedOutflow).ValueAt(Project->TimeAtStep(step));
  result = LesserFlow(capacity, target);
  if (result.Flow > 0) Pond->NoteSwitch(1);
}
