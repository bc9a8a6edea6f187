// Nodes found by number in constant time, for work that looks up many numbers at once (drawing a
// whole diagram, merging a project): one pass builds the index instead of one scan per look-up.
#pragma once

#include <string>
#include <unordered_map>

class TNode;
class TNodeList;

class TNodeNumberIndex {
public:
  TNodeNumberIndex() = default;
  explicit TNodeNumberIndex(const TNodeList& nodes);  // every node of the list

  // The node of that number in any case, or none (an empty number finds nothing). Of two nodes
  // of one number the first added stays, as TProject::FindNode finds the first in list order.
  TNode* Find(const std::string& number) const;
  void Add(TNode* node);

private:
  std::unordered_map<std::string, TNode*> FNodes;  // by upper-cased number
};
