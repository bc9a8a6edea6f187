// The nodes of a project in list order, with the indexes that keep finding them cheap in networks
// of many thousands of nodes: nodes by number, outflows by the number they name (both without
// regard to case), and the counts of calculable and calculated nodes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory_resource>
#include <string>
#include <unordered_map>
#include <vector>

#include "project/Node.h"

// Hash and equality of node numbers without regard to ASCII case, as SameText compares them.
struct TNodeNumberHash {
  std::size_t operator()(const std::string& number) const noexcept;
};
struct TNodeNumberEqual {
  bool operator()(const std::string& a, const std::string& b) const noexcept;
};

// Owning: removing a node frees it, and a node's destructor takes it out of the list
// (TProject::DetachNode), so Delete is just "free it".
//
// The indexes follow the node's own operations: a node enters them when it is added, follows
// TNode::SetNumber, TNode::SetOutflow, TNode::ReplaceOutflowTarget and TNode::Clear, and leaves
// them when it is extracted or freed. Code that writes a node's Number or an outflow's Target
// directly bypasses them.
class TNodeList {
public:
  TNodeList() = default;
  ~TNodeList() { Clear(); }
  TNodeList(const TNodeList&) = delete;
  TNodeList& operator=(const TNodeList&) = delete;

  int Count() const { return static_cast<int>(FItems.size()); }
  TNode* operator[](int index) const { return FItems.at(index); }
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }
  int IndexOf(const TNode* node) const;  // -1 when not listed here
  bool Contains(const TNode* node) const { return node && node->FList == this; }
  void Add(TNode* node);          // takes ownership; a node already listed is an internal error
  void Delete(TNode* node);       // frees the node when listed here
  void Clear();                   // frees every node, last first
  // Room for that many more nodes with one outflow target each, so that reading a large network
  // sizes the list and its indexes once instead of growing them step by step.
  void Reserve(int moreNodes);
  bool Extract(TNode* node);      // out of the list without freeing; false when absent
  // Stable sort by a comparison returning -1, 0 or 1.
  void Sort(const std::function<int(const TNode*, const TNode*)>& compare);

  // The first node in list order with that number in any case, passing over selected nodes with
  // skipSelected; none for an empty number.
  TNode* Find(const std::string& number, bool skipSelected = false) const;
  // Every outflow 1..3 of a listed node whose target is that number in any case, in list order
  // and, within a node, by outflow index; empty for an empty number.
  TFlowItemList FindInflows(const std::string& number) const;
  // Whether the node is one of this list's.
  bool Holds(const TNode* node) const;
  // Every listed node with that number in any case, in list order; empty for an empty number.
  std::vector<TNode*> FindAll(const std::string& number) const;
  // Listed nodes put in list order, each once.
  static void SortInListOrder(std::vector<TNode*>& nodes);
  int CalculableCount() const { return FCalculable; }  // nodes of the calculable types
  int CalculatedCount() const { return FCalculated; }

  // Called by the node after its number, an outflow target or its calculated flag changed.
  void NumberChanged(TNode& node, const std::string& oldNumber);
  void TargetChanged(TNode& node, int outflow, const std::string& oldTarget);
  void CalculatedChanged(const TNode& node);

private:
  using TNumberIndex =
      std::pmr::unordered_multimap<std::string, TNode*, TNodeNumberHash, TNodeNumberEqual>;
  using TTargetIndex =
      std::pmr::unordered_multimap<std::string, TFlowItem, TNodeNumberHash, TNodeNumberEqual>;

  void IndexTarget(TNode& node, int outflow);
  // target: the key the entry was filed under.
  void UnindexTarget(TNode& node, int outflow, const std::string& target);
  void IndexTargets(TNode& node);
  void UnindexTargets(TNode& node);
  void RenewPlaces();  // list places from the list order again

  std::vector<TNode*> FItems;  // in list order, so by ascending FListPlace
  // The entries of both indexes lie together here rather than scattered among the nodes, so
  // that a look-up in a network of many thousands of nodes touches few pages. Declared before
  // the indexes, which give their entries back to it when they go.
  std::pmr::unsynchronized_pool_resource FIndexPool;
  TNumberIndex FByNumber = TNumberIndex(&FIndexPool);  // every listed node, by its number
  // Every non-empty outflow target 1..3 of a listed node.
  TTargetIndex FByTarget = TTargetIndex(&FIndexPool);
  uint64_t FLastPlace = 0;
  int FCalculable = 0;
  int FCalculated = 0;
};
