// The base of every node editor: the node's name and lock flag on the General tab, its notes on
// a Notes tab that always comes last, and the Apply protocol all node editors follow: one undo
// snapshot per Apply, the visible tabs applied in order, the first error shown on its tab, and
// recalculation after a successful Apply.
#pragma once

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "project/EditorServices.h"
#include "project/Node.h"
#include "project/TextLines.h"
#include "forms/Dialog2.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QVBoxLayout;
class TInput1Frame;

// Notes as typed, as they are stored: trailing blanks go from every line, then empty lines from
// the end; inner empty lines stay.
TStringList CleanNoteLines(TStringList lines);

class TUndoItem;

class TNodeEditForm : public TDialog2Form {
  Q_OBJECT

public:
  TNodeEditForm(TProject* project, TNode* node);

  TInput1Frame* NodeName;
  QCheckBox* LockNode;
  TTabSheet* Notes;
  QLabel* NodeNotesLabel;
  QPlainTextEdit* NodeNotes;
  QVBoxLayout* GeneralLayout;  // descendants add their General controls below the lock box
  // Whether an Apply ran (each one writes into the node and is undoable on its own).
  bool Applied = false;

  static constexpr int NotesHelpContext = 4030;

public slots:
  // The base part, then the descendant's tabs (ApplyTabs) in one guarded block, then
  // recalculation; a failure shows on its tab and leaves earlier tabs applied.
  void btnApplyClick() override;
  // Cancel (also Escape and closing the window): the node goes back to what it was when the
  // dialog opened, or after its last Apply that succeeded; what a refused Apply wrote does not
  // stay behind, nor the undo steps it recorded.
  void reject() override;

protected:
  // Caption, name, lock flag and notes from the node; the focus on the name when the FocusField
  // setting is on; Notes moved to the last tab. Descendants call it first.
  void FormShow() override;
  // Records the undo snapshot and applies the General and Notes tabs; it runs outside the error
  // handling, so these are applied even when a later tab fails.
  void ApplyNodeBase();

private:
  // A refused Apply that changed nothing takes its undo step back: undoing it would do nothing,
  // and Undo Now would spend itself on it instead of the change the user meant.
  void DropUnchangedStep();
  // The node as it stands now is what Cancel goes back to.
  void KeepNodeState();

  TUndoItem* FApplyStep = nullptr;  // the step this Apply recorded; none when undo is off
  TStringList FKeptKeys;            // the node's keys Cancel restores
  TUnitsSystem FKeptUnits = TUnitsSystem::English;  // the system those keys are written in
  std::vector<TUndoItem*> FRefusedSteps;  // steps of refused Applies since the keys were kept
};

// Opens the editor the factory makes for the node, modally, and frees it afterwards; true when
// an Apply ran.
bool ShowNodeEditor(std::unique_ptr<TNodeEditForm> editor);

// The node editors of the program, by node type: the editor hook the model calls.
class TQtEditorServices : public TEditorServices {
public:
  using TFactory = std::function<std::unique_ptr<TNodeEditForm>(TProject*, TNode*)>;
  void RegisterNodeEditor(TNodeType type, TFactory factory);
  // A type without a registered editor raises InternalError.
  bool EditNode(TNode& node) override;
  bool EditTcSegment(TTc0& segment) override;  // the method's dialog

private:
  std::map<TNodeType, TFactory> FFactories;
};
