// The project's diagram geometry: the extents of its nodes and keeping a placed node off others.
#include <algorithm>
#include <cmath>

#include "project/Project.h"

TDRect TProject::GetExtents(bool all, int first, int last) const {
  if (last < 0) last = Nodes.Count() - 1;
  // Room round each symbol: its own size above, and below and to the sides enough for the label
  // written under it (unless labels are hidden).
  const double top = NodeDiam;
  double side = NodeDiam, bottom = NodeDiam;
  if (NameHeight >= 1) {
    side = std::max(NodeDiam * 275 / 200, NodeDiam);
    bottom = std::max((NameHeight * 3.9 + 70) * NodeDiam / 100, NodeDiam);
  }
  TDRect extents{1e100, 1e100, -1e100, -1e100};
  bool included = false;
  for (int i = std::max(first, 0); i <= last && i < Nodes.Count(); ++i) {
    const TNode* node = Nodes[i];
    if (!all && !node->Selected) continue;
    included = true;
    extents.X1 = std::min(extents.X1, node->X - side);
    extents.X2 = std::max(extents.X2, node->X + side);
    extents.Y1 = std::min(extents.Y1, node->Y - bottom);
    extents.Y2 = std::max(extents.Y2, node->Y + top);
  }
  if (BGFrame && !BGFile.empty() && all && first <= 0 && last >= Nodes.Count() - 1) {
    extents.X1 = std::min(extents.X1, BGArea.X1);
    extents.Y1 = std::min(extents.Y1, BGArea.Y1);
    extents.X2 = std::max(extents.X2, BGArea.X2);
    extents.Y2 = std::max(extents.Y2, BGArea.Y2);
    included = true;
  }
  return included ? extents : TDRect{0, 0, 10, 10};
}

void TProject::SeparateNode(TNode& node, double step) {
  if (!(step > 0)) return;  // a zero step could never move the node clear
  const double near = 0.99 * step;
  const auto covered = [&] {
    for (const TNode* other : Nodes)
      if (other != &node && std::fabs(other->X - node.X) < near &&
          std::fabs(other->Y - node.Y) < near)
        return true;
    return false;
  };
  // A node covers at most two consecutive positions of the moving one (0.99 x step wide, the
  // moves a step apart), so twice the node count of moves always gets it clear.
  for (int moves = 0; moves <= 2 * Nodes.Count() && covered(); ++moves)
    node.SetPosition(node.X + step, node.Y - step);
}
