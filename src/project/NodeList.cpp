// The project's node list and its number and target indexes.
#include "project/NodeList.h"

#include <algorithm>

#include "platform/HeapPages.h"

#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Utils.h"

namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Removes the entry under key for which match holds; when a number was written past the node's
// operations the entry stands under another key, so the whole index is searched then.
template <class TIndex, class TMatch>
void EraseEntry(TIndex& index, const std::string& key, TMatch match) {
  const auto [first, last] = index.equal_range(key);
  for (auto entry = first; entry != last; ++entry)
    if (match(entry->second)) {
      index.erase(entry);
      return;
    }
  for (auto entry = index.begin(); entry != index.end(); ++entry)
    if (match(entry->second)) {
      index.erase(entry);
      return;
    }
}

}  // namespace

std::size_t TNodeNumberHash::operator()(const std::string& number) const noexcept {
  // FNV-1a over the lower-cased bytes.
  std::size_t hash = 14695981039346656037ull;
  for (char c : number) {
    hash ^= static_cast<unsigned char>(LowerAscii(c));
    hash *= 1099511628211ull;
  }
  return hash;
}

bool TNodeNumberEqual::operator()(const std::string& a, const std::string& b) const noexcept {
  return SameText(a, b);
}

// ---- The list ----

int TNodeList::IndexOf(const TNode* node) const {
  if (!Contains(node)) return -1;
  // Places rise along the list.
  const auto found = std::lower_bound(
      FItems.begin(), FItems.end(), node->FListPlace,
      [](const TNode* listed, uint64_t place) { return listed->FListPlace < place; });
  if (found == FItems.end() || *found != node) throw InternalError("Node list out of order");
  return static_cast<int>(found - FItems.begin());
}

void TNodeList::Add(TNode* node) {
  if (node->FList) throw InternalError("Node " + node->Number + " is listed already");
  node->FList = this;
  node->FListPlace = ++FLastPlace;
  FItems.push_back(node);
  FByNumber.emplace(node->Number, node);
  IndexTargets(*node);
  if (node->IsCalcNode()) ++FCalculable;
  if (node->Calculated) ++FCalculated;
}

void TNodeList::Reserve(int moreNodes) {
  if (moreNodes <= 0) return;
  const std::size_t more = static_cast<std::size_t>(moreNodes);
  FItems.reserve(FItems.size() + more);
  FByNumber.reserve(FByNumber.size() + more);
  FByTarget.reserve(FByTarget.size() + more);
}

void TNodeList::Delete(TNode* node) {
  if (Contains(node)) delete node;  // the destructor extracts it
}

void TNodeList::Clear() {
  // Every node leaves, so the list and its indexes are emptied at once rather than entry by
  // entry: in a network of many thousands of nodes that per-entry work (searches and scattered
  // erasures) would outweigh freeing the nodes. Each node is unlisted before it is freed, so its
  // destructor finds none of the nodes still waiting here, which leave right after it anyway.
  while (!FItems.empty()) {
    std::vector<TNode*> leaving = std::move(FItems);
    FItems.clear();
    FByNumber.clear();
    FByTarget.clear();
    FCalculable = 0;
    FCalculated = 0;
    for (TNode* node : leaving) {
      node->FList = nullptr;
      node->FListPlace = 0;
      node->FIndexedTargets = 0;
    }
    for (auto node = leaving.rbegin(); node != leaving.rend(); ++node) delete *node;
  }
  // Results a calculation's workers kept in arenas of their own leave room there that the next
  // project's opening, on this thread, could not take: it goes back to the system instead.
  HandBackFreeHeap();
}

bool TNodeList::Extract(TNode* node) {
  const int index = IndexOf(node);
  if (index < 0) return false;
  FItems.erase(FItems.begin() + index);
  EraseEntry(FByNumber, node->Number, [node](const TNode* entry) { return entry == node; });
  UnindexTargets(*node);
  if (node->IsCalcNode()) --FCalculable;
  if (node->Calculated) --FCalculated;
  node->FList = nullptr;
  node->FListPlace = 0;
  return true;
}

void TNodeList::Sort(const std::function<int(const TNode*, const TNode*)>& compare) {
  std::stable_sort(FItems.begin(), FItems.end(),
                   [&compare](const TNode* a, const TNode* b) { return compare(a, b) < 0; });
  RenewPlaces();
}

void TNodeList::RenewPlaces() {
  FLastPlace = 0;
  for (TNode* node : FItems) node->FListPlace = ++FLastPlace;
}

// ---- Look-ups ----

TNode* TNodeList::Find(const std::string& number, bool skipSelected) const {
  if (number.empty()) return nullptr;
  TNode* first = nullptr;
  const auto [begin, end] = FByNumber.equal_range(number);
  for (auto entry = begin; entry != end; ++entry) {
    TNode* node = entry->second;
    if (skipSelected && node->Selected) continue;
    if (!first || node->FListPlace < first->FListPlace) first = node;
  }
  return first;
}

bool TNodeList::Holds(const TNode* node) const { return node->FList == this; }

std::vector<TNode*> TNodeList::FindAll(const std::string& number) const {
  std::vector<TNode*> nodes;
  if (number.empty()) return nodes;
  const auto [begin, end] = FByNumber.equal_range(number);
  for (auto entry = begin; entry != end; ++entry) nodes.push_back(entry->second);
  SortInListOrder(nodes);
  return nodes;
}

TFlowItemList TNodeList::FindInflows(const std::string& number) const {
  TFlowItemList items;
  if (number.empty()) return items;
  const auto [begin, end] = FByTarget.equal_range(number);
  for (auto entry = begin; entry != end; ++entry) {
    const TFlowItem& item = entry->second;
    // A target written past the node's operations may have left its entry behind.
    if (SameText(item.Node->Outflows[item.Outflow].Target, number)) items.push_back(item);
  }
  std::sort(items.begin(), items.end(), [](const TFlowItem& a, const TFlowItem& b) {
    if (a.Node != b.Node) return a.Node->FListPlace < b.Node->FListPlace;
    return a.Outflow < b.Outflow;
  });
  return items;
}

void TNodeList::SortInListOrder(std::vector<TNode*>& nodes) {
  std::sort(nodes.begin(), nodes.end(),
            [](const TNode* a, const TNode* b) { return a->FListPlace < b->FListPlace; });
  nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
}

// ---- Keeping the indexes ----

void TNodeList::IndexTarget(TNode& node, int outflow) {
  const std::string& target = node.Outflows[outflow].Target;
  if (target.empty()) return;
  FByTarget.emplace(target, TFlowItem{&node, outflow});
  node.FIndexedTargets |= 1u << outflow;
}

void TNodeList::UnindexTarget(TNode& node, int outflow, const std::string& target) {
  // The mark, not the target, says whether an entry exists: no entry may outlive its node.
  if (!(node.FIndexedTargets & (1u << outflow))) return;
  EraseEntry(FByTarget, target, [&node, outflow](const TFlowItem& item) {
    return item.Node == &node && item.Outflow == outflow;
  });
  node.FIndexedTargets &= ~(1u << outflow);
}

void TNodeList::IndexTargets(TNode& node) {
  for (int i = 1; i < OutflowCount; ++i) IndexTarget(node, i);
}

void TNodeList::UnindexTargets(TNode& node) {
  for (int i = 1; i < OutflowCount; ++i) UnindexTarget(node, i, node.Outflows[i].Target);
}

void TNodeList::NumberChanged(TNode& node, const std::string& oldNumber) {
  if (!Contains(&node)) return;
  EraseEntry(FByNumber, oldNumber, [&node](const TNode* entry) { return entry == &node; });
  FByNumber.emplace(node.Number, &node);
}

void TNodeList::TargetChanged(TNode& node, int outflow, const std::string& oldTarget) {
  if (!Contains(&node)) return;
  UnindexTarget(node, outflow, oldTarget);
  IndexTarget(node, outflow);
}

void TNodeList::CalculatedChanged(const TNode& node) {
  if (!Contains(&node)) return;
  FCalculated += node.Calculated ? 1 : -1;
}
