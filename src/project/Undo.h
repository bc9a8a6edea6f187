// Undo and redo of node changes: text snapshots of the changed part of a node, kept newest first
// in one list per project. Undo and redo items share the list; executing one records its opposite.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "project/PXTypes.h"
#include "project/TextLines.h"

class TProject;
class TNode;

// What a step changed. Stored as a byte; other values are named "(unknown)".
enum TUndoAction : uint8_t {
  uaNodeEdit = 0,
  uaNodeDelete = 1,
  uaNodeRenumber = 2,
  uaNodeReroute = 3,
  uaNodeMove = 4,
  uaNodeAdd = 5,  // another node's data added to this one
  uaNodeNew = 6   // a node made by a paste or an import: undone by removing it
};

// An undo step that cannot run (its node is gone, a number is taken, nothing to undo); the shell
// shows it as a warning.
class EUndoWarning : public Exception {
public:
  using Exception::Exception;
};

class TUndoItem {
public:
  TUndoItem(TProject* project, uint8_t action, bool isRedo);

  // Undoes or redoes the step and records the opposite one. Raises EUndoWarning (help 3160) when
  // the node is not found or a renumbering's number is taken; the item then stays listed.
  // Otherwise the item leaves the list and is freed before this returns.
  void Execute();

  std::string ActionName() const;     // "Node Edit" ... "Node Add", else "(unknown)"
  std::string NodeTypeName() const;   // short type name
  std::string NodeLabel() const;      // "Pond 3P"
  std::string DirectionName() const;  // "Redo" or "Undo"

  TStringList Lines;  // the snapshot, project file node keys
  uint8_t Action = uaNodeEdit;
  TProject* Project = nullptr;  // not owned
  // Kept only where the node cannot disappear before the step runs; cleared by the list when
  // the node is destroyed.
  TNode* Node = nullptr;
  std::string NodeNumber;   // the node's number when recorded
  std::string OtherNumber;  // renumbering: the number to restore
  TNodeType NodeType = ntUnknown;
  TUnitsSystem FileUnits = TUnitsSystem::English;  // system the snapshot values are written in
  bool IsRedo = false;

private:
  // The node the step applies to, found by number; raises "Node not found".
  TNode* FindTarget() const;
  [[noreturn]] void Refuse(const std::string& reason) const;
};

// The project's steps, index 0 the newest; never longer than MaxUndoSteps.
class TUndoList {
public:
  explicit TUndoList(TProject* project) : Project(project) {}
  TUndoList(const TUndoList&) = delete;
  TUndoList& operator=(const TUndoList&) = delete;

  // Inserts as the newest, trims, and for a renumbering makes older steps follow the node.
  void Add(std::unique_ptr<TUndoItem> item);
  // Every item whose number is exactly old gets new.
  void RenameNumber(const std::string& oldNumber, const std::string& newNumber);
  void Clear() { Items.clear(); }
  int Count() const { return static_cast<int>(Items.size()); }
  TUndoItem* GetItem(int index) const { return Items.at(index).get(); }
  int IndexOf(const TUndoItem* item) const;  // -1 when absent
  // Takes the item out without freeing it; none when absent.
  std::unique_ptr<TUndoItem> Extract(const TUndoItem* item);
  void Remove(const TUndoItem* item) { Extract(item); }  // takes out and frees
  // Frees the oldest items beyond MaxUndoSteps (all of them when that is 0 or less).
  void Trim();
  // Drops every reference to a node that is being destroyed.
  void ForgetNode(const TNode* node);

  TProject* Project;  // not owned

private:
  std::vector<std::unique_ptr<TUndoItem>> Items;
};
