// Default exchange services (no drawing is linked), what the project does through them, and the
// node upkeep of the importers.
#include "project/ExchangeServices.h"

#include "project/Project.h"

namespace {

TCadLinkService DefaultCadLink;

TExchangeServices Installed{&DefaultCadLink};

bool OfType(const TNode& node, TNodeType nodeType) {
  return nodeType == ntAny || node.Type == nodeType;
}

}  // namespace

TExchangeServices& ExchangeServices() { return Installed; }

void ResetExchangeServices() { Installed = {&DefaultCadLink}; }

bool CadActivateDrawing(const std::string& drawingFileName) {
  try {
    ExchangeServices().CadLink->ActivateDrawing(drawingFileName);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

int CountModifiedNodes(const TProject& project, TNodeType nodeType) {
  int count = 0;
  for (const TNode* node : project.Nodes)
    if (OfType(*node, nodeType) && node->Modified) ++count;
  return count;
}

int RemoveUnmodifiedNodes(TProject& project, TNodeType nodeType) {
  int removed = 0;
  for (int i = project.Nodes.Count() - 1; i >= 0; --i) {
    TNode* node = project.Nodes[i];
    if (!OfType(*node, nodeType) || node->Modified || node->Locked ||
        node->IsImportExcluded(imNil))
      continue;
    project.Nodes.Delete(node);
    ++removed;
  }
  return removed;
}

void ClearAllAreaIDs(TProject& project) {
  for (TNode* node : project.Nodes) node->ClearAreaIDs();
}

bool UsesCurveNumbers(const TProject& project) {
  return project.RunoffMethod != TRunoffMethod::Rational;
}
