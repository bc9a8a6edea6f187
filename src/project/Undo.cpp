// Undo and redo of node changes: recording snapshots, executing a step with its opposite, and
// the list's limits and renumber tracking.
#include "project/Undo.h"

#include <algorithm>

#include "project/Node.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/Sutils.h"
#include "project/Utils.h"

namespace {

constexpr int UndoRefusedHelp = 3160;
constexpr int InternalErrorHelp = 9900;

// ---- Snapshots in the project file's node keys ----

TStringList NodeKeys(const TNode& node, bool full) {
  TStringList lines;
  node.WriteToList(lines, full);
  return lines;
}

TStringList PositionKeys(const TNode& node) {
  TStringList lines;
  node.WriteXYPos(lines);
  return lines;
}

TStringList OutflowKeys(const TNode& node) {
  TStringList lines;
  node.WriteOutflows(lines);
  return lines;
}

bool IsCoalesced(uint8_t action) { return action == uaNodeReroute || action == uaNodeMove; }

// A deletion undone and a new node redone make the node afresh from the whole snapshot; a
// deletion redone and a new node undone destroy it.
bool MakesNode(uint8_t action, bool isRedo) {
  return (action == uaNodeDelete && !isRedo) || (action == uaNodeNew && isRedo);
}
bool DestroysNode(uint8_t action, bool isRedo) {
  return (action == uaNodeDelete && isRedo) || (action == uaNodeNew && !isRedo);
}

// The node itself is kept unless the step is the snapshot of a node being destroyed.
bool KeepsNode(uint8_t action, bool isRedo) { return !MakesNode(action, isRedo); }

TStringList SnapshotOf(const TNode& node, uint8_t action, bool isRedo) {
  switch (action) {
    case uaNodeEdit:
    case uaNodeAdd: return NodeKeys(node, false);
    case uaNodeDelete:
    case uaNodeNew: return MakesNode(action, isRedo) ? NodeKeys(node, true) : TStringList{};
    case uaNodeReroute: return OutflowKeys(node);
    case uaNodeMove: return PositionKeys(node);
    default: return {};  // renumbering and unknown actions restore nothing from text
  }
}

// Reading values written in the snapshot's units system, whatever happens.
class TReadingUnitsScope {
public:
  TReadingUnitsScope(TProject& project, TUnitsSystem units)
      : Project(project), Saved(project.ReadingUnits) {
    project.ReadingUnits = units;
  }
  ~TReadingUnitsScope() { Project.ReadingUnits = Saved; }
  TReadingUnitsScope(const TReadingUnitsScope&) = delete;
  TReadingUnitsScope& operator=(const TReadingUnitsScope&) = delete;

private:
  TProject& Project;
  TUnitsSystem Saved;
};

}  // namespace

// ---- The node's side ----

void TNode::RecordUndo(uint8_t action, bool isRedo, const std::string& otherNumber) {
  if (Settings().MaxUndoSteps <= 0 || !Project) return;
  TUndoList& list = Project->UndoList;
  // A drag or a series of reroutes is one step.
  if (IsCoalesced(action) && list.Count() > 0) {
    const TUndoItem& newest = *list.GetItem(0);
    if (newest.Node == this && newest.Action == action && newest.IsRedo == isRedo) return;
  }
  auto item = std::make_unique<TUndoItem>(Project, action, isRedo);
  item->Node = KeepsNode(action, isRedo) ? this : nullptr;
  item->NodeNumber = Number;
  item->NodeType = Type;
  item->FileUnits = Project->FileUnits;
  item->Lines = SnapshotOf(*this, action, isRedo);
  if (action == uaNodeRenumber) item->OtherNumber = otherNumber;
  list.Add(std::move(item));
}

void TNode::ApplyUndo(const TUndoItem& item) {
  try {
    TReadingUnitsScope units(*Project, item.FileUnits);
    TStringList lines = item.Lines;
    switch (item.Action) {
      case uaNodeEdit:
      case uaNodeAdd:
        Clear(false);
        ReadFromList(lines);
        break;
      case uaNodeDelete:
      case uaNodeNew:
        if (MakesNode(item.Action, item.IsRedo)) ReadFromList(lines);
        break;
      case uaNodeReroute: ReadOutflows(lines, true); break;  // outflows without a line empty
      case uaNodeMove: ReadXYPos(lines); break;
      default: break;
    }
  } catch (const std::exception& error) {
    // The step still counts as executed: its opposite is already recorded.
    ShowMessageDlg(std::string("Internal Error:\rUnable to undo node\r\r") + error.what(), mtError,
                   mbOK, {}, mrNone, 0, InternalErrorHelp);
  }
  const bool wholeNode = item.Action == uaNodeEdit || item.Action == uaNodeAdd;
  // The setters used by the other steps have already signalled their own changes.
  Changed(true, wholeNode, wholeNode);
}

// ---- Items ----

TUndoItem::TUndoItem(TProject* project, uint8_t action, bool isRedo)
    : Action(action), Project(project), IsRedo(isRedo) {}

std::string TUndoItem::ActionName() const {
  switch (Action) {
    case uaNodeEdit: return "Node Edit";
    case uaNodeDelete: return "Node Delete";
    case uaNodeRenumber: return "Node Renumber";
    case uaNodeReroute: return "Node Reroute";
    case uaNodeMove: return "Node Move";
    case uaNodeAdd: return "Node Add";
    case uaNodeNew: return "Node New";
    default: return "(unknown)";
  }
}

std::string TUndoItem::NodeTypeName() const { return NodeTypeToStr(NodeType); }
std::string TUndoItem::NodeLabel() const { return NodeTypeName() + " " + NodeNumber; }
std::string TUndoItem::DirectionName() const { return IsRedo ? "Redo" : "Undo"; }

void TUndoItem::Refuse(const std::string& reason) const {
  throw EUndoWarning(reason, UndoRefusedHelp);
}

TNode* TUndoItem::FindTarget() const {
  TNode* found = Project->FindNode(NodeNumber);
  if (!found || found->Type != NodeType || (Node && found != Node))
    Refuse("Unable to " + DirectionName() + " " + ActionName() + "\r\rNode not found: " +
           NodeLabel());
  return found;
}

void TUndoItem::Execute() {
  TProject& project = *Project;
  TNode* node = nullptr;
  if (MakesNode(Action, IsRedo)) {
    // A number taken meanwhile by another node is given up for the next free one.
    const bool numberTaken = project.FindNode(NodeNumber) != nullptr;
    node = project.CreateNode(NodeType, numberTaken ? std::string() : NodeNumber);
    NodeNumber = node->Number;
  } else {
    node = FindTarget();
    Node = node;
  }
  if (Action == uaNodeRenumber) {
    // The node's own number in another case is no obstacle.
    const TNode* holder = project.FindNode(OtherNumber);
    if (OtherNumber.empty() || (holder && holder != node))
      Refuse("Unable to restore the node number: " + OtherNumber +
             "\r\rThe number is already in use.");
    node->SetNumber(OtherNumber);
  }
  // From here on the step counts as done; the item is freed when this returns.
  const std::unique_ptr<TUndoItem> self = project.UndoList.Extract(this);
  node->RecordUndo(Action, !IsRedo, NodeNumber);
  node->ApplyUndo(*this);
  if (DestroysNode(Action, IsRedo)) delete node;  // the destructor detaches it everywhere
}

// ---- The list ----

void TUndoList::Add(std::unique_ptr<TUndoItem> item) {
  const bool renumbers = item->Action == uaNodeRenumber;
  const std::string oldNumber = item->OtherNumber;
  const std::string newNumber = item->NodeNumber;
  Items.insert(Items.begin(), std::move(item));
  Trim();
  // Older steps follow the renumbered node.
  if (renumbers) RenameNumber(oldNumber, newNumber);
}

void TUndoList::RenameNumber(const std::string& oldNumber, const std::string& newNumber) {
  for (auto& item : Items)
    if (item->NodeNumber == oldNumber) item->NodeNumber = newNumber;
}

int TUndoList::IndexOf(const TUndoItem* item) const {
  const auto found = std::find_if(Items.begin(), Items.end(),
                                  [item](const auto& listed) { return listed.get() == item; });
  return found == Items.end() ? -1 : static_cast<int>(found - Items.begin());
}

std::unique_ptr<TUndoItem> TUndoList::Extract(const TUndoItem* item) {
  const int index = IndexOf(item);
  if (index < 0) return nullptr;
  std::unique_ptr<TUndoItem> taken = std::move(Items[index]);
  Items.erase(Items.begin() + index);
  return taken;
}

void TUndoList::Trim() {
  const int limit = std::max(Settings().MaxUndoSteps, 0);
  if (Count() > limit) Items.resize(limit);
}

void TUndoList::ForgetNode(const TNode* node) {
  for (auto& item : Items)
    if (item->Node == node) item->Node = nullptr;
}
