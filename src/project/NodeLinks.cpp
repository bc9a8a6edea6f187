// How nodes connect: outflow targets, tailwater settings, the inflow and target lists and
// renumbering a node with the rewiring of every outflow that names it.
#include "project/Hydro.h"
#include "project/Node.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Utils.h"

namespace {

bool IsTargetIndex(int index) { return index >= 1 && index < OutflowCount; }

}  // namespace

// ---- Outflows ----

std::string TNode::GetOutflowTarget(int index) const {
  return IsTargetIndex(index) ? Outflows[index].Target : std::string();
}

bool TNode::HasAnyOutflow() const {
  for (int i = 1; i < OutflowCount; ++i)
    if (!Outflows[i].Target.empty()) return true;
  return false;
}

THydro& TNode::GetOutflow(int index) const {
  if (index == -1) return *OutflowTotal;
  if (index < 0 || index >= OutflowCount)
    throw InternalError("Invalid outflow index " + IntToStr(index));
  return *Outflows[index].Hydro;
}

void TNode::SetOutflow(int index, const std::string& number) {
  if (!IsTargetIndex(index)) throw InternalError("Invalid outflow index " + IntToStr(index));
  std::string target = Trim(number);
  if (SameText(target, Number)) target.clear();  // a node never routes into itself
  if (target == Outflows[index].Target) return;
  InvalidateDependants(index);
  StoreTarget(index, target);
  InvalidateDependants(index);
  InvalidateIfStageUser();
  Changed(true, true, false);
}

void TNode::CopyOutflowsFrom(const TNode& source) {
  for (int i = 1; i < OutflowCount; ++i) SetOutflow(i, source.Outflows[i].Target);
}

bool TNode::HasOutflowTo(const std::string& number) const {
  if (number.empty()) return false;
  for (int i = 1; i < OutflowCount; ++i)
    if (SameText(Outflows[i].Target, number)) return true;
  return false;
}

void TNode::ReplaceOutflowTarget(const std::string& oldNumber, const std::string& newNumber) {
  for (int i = 1; i < OutflowCount; ++i)
    if (SameText(Outflows[i].Target, oldNumber)) StoreTarget(i, newNumber);
}

void TNode::StoreTarget(int index, const std::string& target) {
  TOutflow& outflow = Outflows[index];
  if (!FList) {
    outflow.Target = target;
    return;
  }
  const std::string oldTarget = std::move(outflow.Target);
  outflow.Target = target;
  FList->TargetChanged(*this, index, oldTarget);
}

bool TNode::TargetExists(int index) const {
  return Project->FindNode(GetOutflowTarget(index)) != nullptr;
}

// ---- Tailwater ----

TTailwaterSetting TNode::GetTailwater(int index) const {
  return IsTargetIndex(index) ? Outflows[index].Tailwater : TTailwaterSetting{};
}

void TNode::SetTailwater(int index, const TTailwaterSetting& setting) {
  if (!IsTargetIndex(index) || setting.Mode == TTailwaterMode::Automatic) return;
  TTailwaterSetting& stored = Outflows[index].Tailwater;
  if (stored.Mode == setting.Mode && stored.Value == setting.Value) return;
  stored = setting;
  Changed(false, true, true);
}

double TNode::TailwaterElevation(int index, double headwater, double time) const {
  if (UsesDownstreamStage(false)) return DownstreamStageAt(index, time);
  const TTailwaterSetting setting = GetTailwater(index);
  switch (setting.Mode) {
    case TTailwaterMode::FixedElevation: return setting.Value;
    case TTailwaterMode::BelowHeadwater: return headwater - setting.Value;
    case TTailwaterMode::FreeDischarge:
    case TTailwaterMode::Automatic: return NoElevation;
  }
  return NoElevation;
}

double TNode::DownstreamStageAt(int index, double time) const {
  const TNode* target = Project->FindNode(GetOutflowTarget(index));
  if (!target || !target->HasStage()) return NoElevation;
  if (time >= target->Elevation->T0()) return target->Elevation->ValueAt(time);
  return Project->InitialTW ? target->InitialElevation() : NoElevation;
}

const TNode* TNode::TailwaterNode(int index) const {
  // A run step by step reads it at every step: the run's own list of targets, where it holds
  // this outflow, spares looking the number up each time.
  const TNode* target = nullptr;
  if (TargetListValid && FRunNumber == Project->CalcRunNumber)
    for (const TFlowItem& item : TargetList)
      if (item.Outflow == index) target = item.Node;
  if (!target) target = Project->FindNode(GetOutflowTarget(index));
  return target && target->HasStage() ? target : nullptr;
}

double TNode::TailwaterAtStep(int index, int32_t step) const {
  const TNode* target = TailwaterNode(index);
  if (!target) return NoElevation;
  if (step >= 0) return target->Elevation->GetValue(step);
  return Project->InitialTW ? target->InitialElevation() : NoElevation;
}

// ---- Connections ----

bool TNode::FindNextInflow(int& nodeIndex, int& outflowIndex, TNode*& node) const {
  const TNodeList& nodes = Project->Nodes;
  if (nodeIndex < 0) {
    nodeIndex = 0;
    outflowIndex = 1;
  } else {
    ++outflowIndex;
  }
  // A node without a number receives nothing (empty targets are no connections).
  for (; !Number.empty() && nodeIndex < nodes.Count(); ++nodeIndex, outflowIndex = 1) {
    for (; outflowIndex < OutflowCount; ++outflowIndex) {
      if (SameText(nodes[nodeIndex]->Outflows[outflowIndex].Target, Number)) {
        node = nodes[nodeIndex];
        return true;
      }
    }
  }
  node = nullptr;
  return false;
}

void TNode::BuildInflowList() {
  JoinRun();
  if (InflowListValid) return;
  // What FindNextInflow would find, in the same order, from the project's target index.
  InflowList = Project->Nodes.FindInflows(Number);
  InflowListValid = true;
}

bool TNode::HasInflows() {
  BuildInflowList();
  return !InflowList.empty();
}

void TNode::BuildTargetList() {
  JoinRun();
  if (TargetListValid) return;
  TargetList.clear();
  for (int i = 1; i < OutflowCount; ++i) {
    if (!HasOutflow(i)) continue;
    if (TNode* target = Project->FindNode(Outflows[i].Target)) TargetList.push_back({target, i});
  }
  TargetListValid = true;
}

// ---- Renumbering ----

void TNode::SetNumber(const std::string& newNumber) {
  const TNode* holder = Project->FindNode(newNumber);
  if ((holder && holder != this) || newNumber == Number) return;

  // Outflows that named the new number pointed at a missing node; they would now loop back.
  for (int i = 1; i < OutflowCount; ++i)
    if (SameText(Outflows[i].Target, newNumber)) StoreTarget(i, {});

  // Only nodes with an outflow to the new or the old number change, each as a pass over the whole
  // list would change it, in list order.
  TFlowItemList linked = Project->Nodes.FindInflows(newNumber);
  // Another spelling of the node's own number connects nobody new.
  const bool numberWasFree = !SameText(Number, newNumber);
  if (numberWasFree && !Number.empty()) {
    const TFlowItemList old = Project->Nodes.FindInflows(Number);
    linked.insert(linked.end(), old.begin(), old.end());
  }
  std::vector<TNode*> nodes;
  for (const TFlowItem& item : linked) nodes.push_back(item.Node);
  TNodeList::SortInListOrder(nodes);

  bool recalc = false;
  for (TNode* node : nodes) {
    if (numberWasFree && node->HasOutflowTo(newNumber)) {
      if (HasStage()) node->InvalidateIfStageUser();
      recalc = true;
    }
    // An empty old number is "no outflow": rewriting it would route every open end here.
    if (!Number.empty()) node->ReplaceOutflowTarget(Number, newNumber);
  }

  const std::string oldNumber = std::move(Number);
  Number = newNumber;
  if (FList) FList->NumberChanged(*this, oldNumber);
  Project->SetLastNumber(newNumber);
  Changed(true, true, recalc);
}
