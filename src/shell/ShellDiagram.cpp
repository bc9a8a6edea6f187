// The diagram operations the main window uses. Drawing, adding and merging wait for the project's
// own diagram operations; until then nothing is drawn and the extents are the nodes' positions.
#include "shell/ShellDiagram.h"

#include <algorithm>

#include "project/PXTypes.h"
#include "project/Project.h"

void DrawProjectDiagram(TProject& /*project*/) {}

TDRect ProjectExtents(const TProject& project, bool all) {
  TDRect extents{1e100, 1e100, -1e100, -1e100};
  bool included = false;
  for (const TNode* node : project.Nodes) {
    if (!all && !node->Selected) continue;
    included = true;
    extents = UnionDRect(extents, {node->X - project.NodeDiam, node->Y - project.NodeDiam,
                                   node->X + project.NodeDiam, node->Y + project.NodeDiam});
  }
  return included ? extents : TDRect{0, 0, 10, 10};
}

void AddProjectNodes(TProject& /*project*/, const std::string& /*fileName*/, bool /*quiet*/) {
  throw ENonFatal("Adding the nodes of another project is not available yet.");
}

void MergeProjectNodes(TProject& /*project*/, const std::string& /*fileName*/, bool /*quiet*/) {
  throw ENonFatal("Merging projects is not available yet.");
}
