// Moving nodes clear of the nodes already on the diagram through a grid of their positions.
#include "project/NodeSeparator.h"

#include <algorithm>
#include <cmath>

#include "project/DPoint.h"
#include "project/Project.h"

namespace {

// Cell indexes stay well inside the range in which a double counts every whole number.
constexpr double MaxCellIndex = 1e15;

}  // namespace

std::size_t TNodeSeparator::TCellHash::operator()(const TCell& cell) const noexcept {
  const auto x = static_cast<uint64_t>(cell.first);
  const auto y = static_cast<uint64_t>(cell.second);
  return static_cast<std::size_t>(x * 0x9E3779B97F4A7C15ULL ^ (y + 0x632BE59BD9B4E019ULL));
}

TNodeSeparator::TNodeSeparator(const TProject& project, double step, const TNode* skipped)
    : Project(project), Step(step), Near(0.99 * step), Size(2 * Near),
      Gridded(Near > 0 && std::isfinite(Size)) {
  if (!Gridded) return;
  for (const TNode* node : project.Nodes)
    if (node != skipped) File(*node);
}

bool TNodeSeparator::CellOf(double x, double y, TCell& cell) const {
  const double cx = std::floor(x / Size);
  const double cy = std::floor(y / Size);
  if (!(std::fabs(cx) < MaxCellIndex && std::fabs(cy) < MaxCellIndex)) return false;
  cell = {static_cast<int64_t>(cx), static_cast<int64_t>(cy)};
  return true;
}

void TNodeSeparator::File(const TNode& node) {
  TCell cell;
  if (CellOf(node.X, node.Y, cell))
    Cells[cell].push_back(&node);
  else
    Far.push_back(&node);
}

bool TNodeSeparator::Covered(const TNode& node) const {
  const TDPoint at{node.X, node.Y};
  const auto covers = [&](const TNode* other) {
    return other != &node && NearDPoint({other->X, other->Y}, at, Near);
  };
  TCell cell;
  if (!CellOf(node.X, node.Y, cell)) {
    // Far out, a neighbour's cell cannot be told exactly: every node is looked at.
    for (const TNode* other : Project.Nodes)
      if (covers(other)) return true;
    return false;
  }
  for (const TNode* other : Far)
    if (covers(other)) return true;
  // Within the reach of a node, a position is less than half a cell away from it.
  for (int64_t dx = -1; dx <= 1; ++dx) {
    for (int64_t dy = -1; dy <= 1; ++dy) {
      const auto found = Cells.find({cell.first + dx, cell.second + dy});
      if (found == Cells.end()) continue;
      for (const TNode* other : found->second)
        if (covers(other)) return true;
    }
  }
  return false;
}

void TNodeSeparator::Separate(TNode& node) {
  if (Step > 0) {
    // A node covers at most two successive places of the moving one (0.99 x step wide, the moves
    // a step apart), so twice the node count of moves always gets it clear.
    const int limit = 2 * Project.Nodes.Count();
    const auto covered = [&] {
      if (Gridded) return Covered(node);
      return std::any_of(Project.Nodes.begin(), Project.Nodes.end(), [&](const TNode* other) {
        return other != &node && NearDPoint({other->X, other->Y}, {node.X, node.Y}, Near);
      });
    };
    for (int moves = 0; moves <= limit && covered(); ++moves)
      node.SetPosition(node.X + Step, node.Y - Step);
  }
  if (Gridded) File(node);
}
