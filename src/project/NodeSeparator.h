// Moving nodes clear of the nodes already on the diagram, as a paste does with each node it adds,
// with the neighbours found through a grid of the positions instead of a look at every node.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

class TNode;
class TProject;

class TNodeSeparator {
public:
  // Files the position of every node of the project but one (the node about to be separated, if
  // any). The filed nodes must stay where they are while the separator is used.
  TNodeSeparator(const TProject& project, double step, const TNode* skipped = nullptr);

  // Moves the node by (+step, -step) until no other node lies within 0.99 x step of it in both
  // directions (at most twice the project's node count of moves; a step that is not positive
  // moves nothing), then files it where it ends. A node of the project that is not filed here
  // moves as if it were not there.
  void Separate(TNode& node);

private:
  using TCell = std::pair<int64_t, int64_t>;
  struct TCellHash {
    std::size_t operator()(const TCell& cell) const noexcept;
  };

  bool Covered(const TNode& node) const;
  // The cell of a position; false for a position the grid cannot file exactly (not finite, or so
  // far out that neighbouring cells could not be told apart), which is kept in Far instead.
  bool CellOf(double x, double y, TCell& cell) const;
  void File(const TNode& node);

  const TProject& Project;
  double Step;
  double Near;  // 0.99 x Step: the reach of a node
  double Size;  // cell size: twice the reach, so that a node within reach is in a neighbouring cell
  bool Gridded;  // a reach the grid can serve: positive and finite
  std::unordered_map<TCell, std::vector<const TNode*>, TCellHash> Cells;
  std::vector<const TNode*> Far;
};
