// The node editor base and the table of node editors.
#include "editors/NodeEdit.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QVBoxLayout>

#include "editors/TcEdit.h"
#include "platform/qt/QtServices.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/Sutils.h"
#include "project/Undo.h"
#include "project/Utils.h"
#include "forms/Input1.h"
#include "platform/qt/Attendance.h"

// Edits a node's name, lock flag and notes, and carries the apply and cancel steps that derived
// editors build on. FormShow loads the controls and keeps the node's written keys; each Apply
// records an undo step, writes the base fields and then runs the derived tabs. A clean Apply
// renews the kept keys, while a refused one remembers its step so that Cancel can restore the node
// and remove that step. The services class at the end maps node types to editor factories and runs
// the editor made for a node.
TStringList CleanNoteLines(TStringList lines) {
  for (std::string& line : lines) line = TrimRight(line);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

namespace {

// The memo's text as lines (Windows-1252).
TStringList MemoLines(const QPlainTextEdit* memo) {
  TStringList lines;
  // An empty memo still splits into one empty line, which CleanNoteLines removes later.
  for (const QString& line : memo->toPlainText().split(QLatin1Char('\n')))
    lines.push_back(QtTextToModel(line));
  return lines;
}

QString NotesText(const TStringList& notes) {
  QStringList lines;
  for (const std::string& line : notes) lines.append(ModelTextToQt(line));
  return lines.join(QLatin1Char('\n'));
}

}  // namespace

TNodeEditForm::TNodeEditForm(TProject* project, TNode* node) : TDialog2Form(project, node) {
  GeneralLayout = new QVBoxLayout(General);
  NodeName = new TInput1Frame(General, QStringLiteral("Node &Name:"), {});
  NodeName->setToolTip(QStringLiteral("Node name to appear on diagram and reports"));
  LockNode = new QCheckBox(QStringLiteral("&Lock Node"), General);
  LockNode->setToolTip(QStringLiteral("Prevents accidental changes"));
  GeneralLayout->addWidget(NodeName);
  GeneralLayout->addWidget(LockNode);

  Notes = AddTab(QStringLiteral("Notes"), NotesHelpContext);
  auto* notesLayout = new QVBoxLayout(Notes);
  NodeNotesLabel = new QLabel(QStringLiteral("&Text to appear in summary report:"), Notes);
  NodeNotes = new QPlainTextEdit(Notes);
  NodeNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  NodeNotesLabel->setBuddy(NodeNotes);
  notesLayout->addWidget(NodeNotesLabel);
  notesLayout->addWidget(NodeNotes, 1);
  // The dialog may grow from its built size, never shrink below it (set when first shown).
  SetSizeable(true);
}

void TNodeEditForm::FormShow() {
  TDialog2Form::FormShow();
  // The size at first showing becomes the minimum, after the base class has done its part.
  setMinimumSize(size());
  const std::string title = MyProject != nullptr ? MyProject->Name : std::string();
  setWindowTitle(ModelTextToQt("Edit " + MyNode->GetLabel() + " - " + title));
  NodeName->SetText(MyNode->Name);
  LockNode->setChecked(MyNode->Locked);
  NodeNotes->setPlainText(NotesText(MyNode->Notes));
  // Loading the text is not an edit; ApplyNodeBase writes the notes only when this flag has been
  // set since.
  NodeNotes->document()->setModified(false);
  if (Settings().FocusField) NodeName->SetFocus();
  // Derived editors add their tabs after the base constructor has added Notes, so the tab is moved
  // to the end here.
  const int notesIndex = PageControl->indexOf(Notes);
  PageControl->tabBar()->moveTab(notesIndex, PageControl->count() - 1);
  KeepNodeState();
}

// The units are kept with the keys, because the keys can only be read back in the system they were
// written in. Clearing the refused steps takes them out of Cancel's reach.
void TNodeEditForm::KeepNodeState() {
  FKeptKeys.clear();
  MyNode->WriteToList(FKeptKeys, false);
  if (MyNode->Project != nullptr) FKeptUnits = MyNode->Project->FileUnits;
  FRefusedSteps.clear();
}

void TNodeEditForm::ApplyNodeBase() {
  Applied = true;
  // Taken on every Apply, before anything changes, also when nothing will.
  const TUndoList* steps = MyNode->Project ? &MyNode->Project->UndoList : nullptr;
  // The step at index 0 is compared before and after RecordUndo; if it is still the same one,
  // nothing was recorded and FApplyStep stays null.
  const TUndoItem* newest = steps && steps->Count() > 0 ? steps->GetItem(0) : nullptr;
  MyNode->RecordUndo(uaNodeEdit, false);
  FApplyStep = steps && steps->Count() > 0 && steps->GetItem(0) != newest ? steps->GetItem(0) : nullptr;
  if (SetErrorTab(General)) {
    MyNode->SetName(NodeName->GetText());
    MyNode->SetLocked(LockNode->isChecked());
  }
  if (SetErrorTab(Notes) && NodeNotes->document()->isModified()) {
    MyNode->SetNotes(CleanNoteLines(MemoLines(NodeNotes)));
    NodeNotes->document()->setModified(false);
  }
}

void TNodeEditForm::btnApplyClick() {
  ApplyNodeBase();
  TryInput([this] {
    ApplyTabs();
    // Reached only when ApplyTabs did not throw, so a null ErrorTab means success. It is cleared
    // before the recalculation, so a failure there does not make the input count as refused.
    ErrorTab = nullptr;
    if (MyProject != nullptr) MyProject->AutoCalculate();
  });
  if (ErrorTab != nullptr) {
    // Copied first, because DropUnchangedStep sets FApplyStep to null even when the step stays in
    // the list.
    TUndoItem* step = FApplyStep;
    DropUnchangedStep();
    if (step != nullptr && MyNode->Project != nullptr && MyNode->Project->UndoList.IndexOf(step) >= 0)
      FRefusedSteps.push_back(step);
  } else {
    KeepNodeState();
  }
  AfterApply(ErrorTab == nullptr);
  RaiseWindow(this);
  activateWindow();
}

void TNodeEditForm::DropUnchangedStep() {
  if (FApplyStep == nullptr || MyNode->Project == nullptr) return;
  TUndoList& steps = MyNode->Project->UndoList;
  // The pointer is looked up in the list before it is dereferenced, so a step that has already
  // left the list is not touched.
  if (steps.IndexOf(FApplyStep) < 0) return;
  TStringList now;
  MyNode->WriteToList(now, false);
  if (now == FApplyStep->Lines) steps.Remove(FApplyStep);
  FApplyStep = nullptr;
}

void TNodeEditForm::reject() {
  TStringList now;
  MyNode->WriteToList(now, false);
  // The node is restored only when its keys differ from the kept ones, so a plain Cancel neither
  // rewrites it nor recalculates.
  if (now != FKeptKeys && MyNode->Project != nullptr) {
    // The snapshot is restored as Undo restores a node edit, from the keys as a file holds them.
    TUndoItem kept(MyNode->Project, uaNodeEdit, false);
    kept.Lines = FKeptKeys;
    kept.FileUnits = FKeptUnits;
    MyNode->ApplyUndo(kept);
    TUndoList& steps = MyNode->Project->UndoList;
    // The steps go after the restore, and each only if the list still holds it.
    for (TUndoItem* step : FRefusedSteps)
      if (steps.IndexOf(step) >= 0) steps.Remove(step);
    if (MyProject != nullptr) MyProject->AutoCalculate();
  }
  FRefusedSteps.clear();
  TDialog2Form::reject();
}

// The editor is owned here and freed on return, after Applied has been read. Applied is set at the
// start of an Apply, so a refused one also gives true.
bool ShowNodeEditor(std::unique_ptr<TNodeEditForm> editor) {
  if (!editor) return false;
  editor->exec();
  return editor->Applied;
}

void TQtEditorServices::RegisterNodeEditor(TNodeType type, TFactory factory) {
  // Registering a type again replaces its factory.
  FFactories[type] = std::move(factory);
}

bool TQtEditorServices::EditNode(TNode& node) {
  const auto found = FFactories.find(node.Type);
  // The reader refuses node types it does not know, and the program registers an editor for each
  // type it reads: a node without one is the program's fault, not the file's.
  if (found == FFactories.end()) throw InternalError("No editor for the " + node.LongTypeName());
  return ShowNodeEditor(found->second(node.Project, &node));
}

bool TQtEditorServices::EditTcSegment(TTc0& segment) { return EditTcSegmentModal(segment); }
