// The node number index.
#include "project/NodeIndex.h"

#include "project/Project.h"
#include "project/Sutils.h"

TNodeNumberIndex::TNodeNumberIndex(const TNodeList& nodes) {
  FNodes.reserve(static_cast<std::size_t>(nodes.Count()));
  for (TNode* node : nodes) Add(node);
}

TNode* TNodeNumberIndex::Find(const std::string& number) const {
  if (number.empty()) return nullptr;
  const auto found = FNodes.find(UpperCase(number));
  return found == FNodes.end() ? nullptr : found->second;
}

void TNodeNumberIndex::Add(TNode* node) {
  if (!node->Number.empty()) FNodes.emplace(UpperCase(node->Number), node);
}
