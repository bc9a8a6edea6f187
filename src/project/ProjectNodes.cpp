// The project's node factory, node lookup and node numbering.
#include <charconv>
#include <cstdint>
#include <limits>

#include "project/Project.h"
#include "project/Settings.h"
#include "project/ShellServices.h"
#include "project/Sutils.h"
#include "project/TextNode.h"
#include "routing/Pond.h"
#include "routing/Reach.h"
#include "runoff/Link.h"
#include "runoff/Subcat.h"

namespace {

std::unique_ptr<TNode> NewNodeOfType(TProject* project, TNodeType type) {
  switch (type) {
    case ntSubcat: return std::make_unique<TSubcat>(project, type);
    case ntReach: return std::make_unique<TReach>(project, type);
    case ntPond: return std::make_unique<TPond>(project, type);
    case ntLink: return std::make_unique<TLink>(project, type);
    case ntText: return std::make_unique<TTextNode>(project, type);
    case ntUnknown:
    case ntAny:
    case ntComparison:
    case ntOverview: break;
  }
  throw Exception("Invalid node type");
}

// The number after the leading digits of a node number, or 1 when there are none (or too many).
int32_t NumberAfter(const std::string& number) {
  std::size_t digits = 0;
  while (digits < number.size() && number[digits] >= '0' && number[digits] <= '9') ++digits;
  int32_t value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + digits, value);
  if (digits == 0 || error != std::errc() || value == std::numeric_limits<int32_t>::max())
    return 1;
  return value + 1;
}

}  // namespace

TNode* TProject::CreateNode(TNodeType type, const std::string& number) {
  std::unique_ptr<TNode> node = NewNodeOfType(this, type);
  node->AfterCreate();
  node->SetNumber(number.empty() ? NextNodeNumber(type) : number);
  // A number another node holds leaves the node unnumbered, which nothing could find or
  // connect to; it takes the next free number instead.
  if (node->Number.empty()) node->SetNumber(NextNodeNumber(type));
  Nodes.Add(node.get());
  return node.release();
}

TNode* TProject::FindNode(const std::string& number, bool skipSelected) const {
  return Nodes.Find(number, skipSelected);
}

std::string TProject::NextNodeNumber(TNodeType type) const {
  int64_t start = Settings().SeqNodeNum ? NumberAfter(LastNumber) : 1;
  const std::string suffix = NodeTypeToStr(type).substr(0, 1);
  std::string candidate = IntToStr(start) + suffix;
  while (FindNode(candidate)) candidate = IntToStr(++start) + suffix;
  return candidate;
}

void TProject::SetLastNumber(const std::string& number) {
  if (LastNumber != number) LastNumber = number;
}

void TProject::RemoveFlowPull(TNode* node) {
  // After SetDefaults a device made before it is no longer counted.
  const auto found = std::find(FlowPullers.begin(), FlowPullers.end(), node);
  if (found != FlowPullers.end()) FlowPullers.erase(found);
}

std::vector<TNode*> TProject::ListedFlowPullers() const {
  std::vector<TNode*> listed;
  for (TNode* node : FlowPullers)
    if (Nodes.Holds(node)) listed.push_back(node);
  TNodeList::SortInListOrder(listed);
  return listed;
}

void TProject::DetachNode(TNode* node) {
  ShellServices().MainWindow->ForgetNode(node);
  UndoList.ForgetNode(node);
  for (TReportWindow* window : ReportWindows) window->ForgetNode(node);
  std::erase(FNodeReportsWaiting, node);
  Nodes.Extract(node);
}
