// The main window's commands: which may act in which state, the status bar's node counts, the
// shortcuts, the diagram's pop-up menu, captions and hints, Auto Calc, Read-Only, Status and the
// rainfall-event selector.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QTimer>
#include <QDialog>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "DiagramTestSupport.h"

namespace {

using TNames = std::set<std::string>;

// The left set is taken by value, so the named sets below stay as they are when a row adds to
// them. A name found on both sides is kept once.
TNames operator+(TNames a, const TNames& b) {
  a.insert(b.begin(), b.end());
  return a;
}

// Erasing a name the set lacks does nothing, so a misspelt name here takes nothing away. In a sum
// such as Always + Open + Writable + WithNodes - TNames{...} the operators run from left to right,
// so the name leaves the whole union and not just the last set.
TNames operator-(TNames a, const TNames& b) {
  for (const std::string& name : b) a.erase(name);
  return a;
}

// Gives the tests the window's commands as a map of names to actions and the set of those enabled
// now, so that a state can be checked as one whole set.
class MainActionsTest : public DiagramTest {
public:
  // Public because the table's functions reach the fixture through a MainActionsTest&, and a test
  // class derived from it may not use protected members through a reference to its base. The form
  // must exist when this is called.
  TMainForm& Window() { return *form; }

protected:
  // Every command item of the window by a short name: the actions by their own names, the
  // menu items that are no actions by their captions.
  std::map<std::string, QAction*> Items() {
    // Actions that the window keeps in its Actions list enter the map by themselves. A menu item
    // outside that list is seen by the tests only if it is added to the table here. The map does
    // not own the actions, so it must not outlive the form.
    TMainForm& window = *form;
    std::map<std::string, QAction*> items;
    for (QAction* action : window.Actions) items[action->objectName().toStdString()] = action;
    const std::pair<const char*, QAction*> others[] = {
        {"Open", window.ProjectOpen},           {"Add", window.ProjectAdd},
        {"Merge", window.ProjectMerge},         {"Export menu", window.ProjectExportMenu->menuAction()},
        {"Save", window.ProjectSave},           {"Save All", window.ProjectSaveAll},
        {"Save As", window.ProjectSaveAs},      {"Close", window.ProjectClose},
        {"Close All", window.ProjectCloseAll},  {"Rename", window.ProjectRename},
        {"Delete", window.ProjectDelete},       {"Notes", window.ProjectNotes},
        {"Properties", window.ProjectProperties}, {"Exit", window.ProjectExit},
        {"Status", window.ViewStatus},          {"Auto Calc", window.SetAuto},
        {"Read-Only", window.SetReadOnly},      {"Merge settings", window.SetMerge},
        {"Network", window.SetNetwork},
    };
    // These are entered last, so a short name equal to an action's object name would replace that
    // action in the map and leave it unchecked. Keep the names distinct.
    for (const auto& [name, action] : others) items[name] = action;
    return items;
  }

  // Brings the enabling up to date before reading it, so the answer does not depend on whether the
  // window has had an idle moment since the last change.
  TNames Enabled() {
    form->UpdateEnabling();
    TNames names;
    for (const auto& [name, action] : Items())
      if (action->isEnabled()) names.insert(name);
    return names;
  }
};

// The sets build on one another by state: each row of the table below starts from this one and
// adds what its state allows. A new command belongs in the set of the weakest condition that
// enables it, or every row that enables it fails as "should be disabled".
const TNames Always = {"Open", "Delete", "Exit", "Merge settings", "Network", "ActionSetGen", "ActionPageSet",
                       "ActionPrintSet", "ActionViewChamber", "ActionViewUH", "ActionViewStorm",
                       "ActionViewIDF", "ActionViewRainfall"};
// What any open project adds, even an empty or a read-only one. Save and Rename are here and not
// under Writable because they stay enabled in the read-only row.
const TNames Open = {"Close", "Close All", "Save As", "Properties", "Export menu", "Status", "Auto Calc",
                     "Read-Only", "Save", "Save All", "Rename", "ActionDiagPanToNode", "ActionDiagPanToXY",
                     "ActionDiagPanUp", "ActionDiagPanDown", "ActionDiagPanRight", "ActionDiagPanLeft",
                     "ActionDiagZoomIn", "ActionDiagZoomOut", "ActionDiagZoomCloseup", "ActionDiagZoomFull",
                     "ActionDiagZoomSelected", "ActionDiagRefresh", "ActionPrintReport", "ActionPrintDiag",
                     "ActionExportDiag", "ActionCopyDiag", "ActionViewMesgs", "ActionViewAll"};
// What read-only takes away. ActionSetUnits is a special case: it is also enabled with no project
// at all, so the first row adds it by name.
const TNames Writable = {"Add", "Merge", "Notes", "ActionSetCalc", "ActionSetUnits", "ActionSetWatershed",
                         "ActionSetLand", "ActionSetPrice", "ActionSetDiag", "ActionSetExport", "ActionNodeNew",
                         "ActionNodeUndoHistory", "ActionNodeUndoNow", "ActionNodeRedoNow"};
// Needs at least one node in the project, selected or not; the row of the empty project goes
// without it.
const TNames WithNodes = {"ActionNodeFind", "ActionNodeSelect", "ActionNodeSelectAll", "ActionNodeInvert",
                          "ActionViewProject"};
// What a selection of more than one node, or of a calculable node and a text node, still allows.
const TNames AnySelection = {"ActionNodeRenumber", "ActionNodeDelete", "ActionNodeCut", "ActionNodeCopy",
                             "ActionNodeRaise", "ActionViewReport"};
// Built from AnySelection while the program starts, so it must stay below it: constants of one
// source file are initialised in the order they are written.
const TNames OnePond = AnySelection + TNames{"ActionNodeEdit", "ActionNodeMoveToXY", "ActionNodeLock",
                                             "ActionNodeAdd", "ActionNodeReroute"};

// Compares the whole set of enabled commands in each state, so a command that is wrongly enabled
// fails as surely as one that is wrongly disabled.
TEST_F(MainActionsTest, WhatMayActInEachState) {
  struct Case {
    const char* name;
    std::function<void(MainActionsTest&)> setUp;
    TNames enabled;
    const char* counts;
  };
  // Each row gives the steps that reach a state from a fresh window, the full set expected there
  // and the text of the status bar's counts.
  const Case cases[] = {
      {"no project", [](MainActionsTest&) {}, Always + TNames{"ActionSetUnits"}, "0 Nodes 0 Selected"},
      {"an empty project", [](MainActionsTest& t) { t.OpenDiagram("Empty.pxp"); }, Always + Open + Writable,
       "0 Nodes 0 Selected"},
      {"nodes, none selected", [](MainActionsTest& t) { t.OpenDiagram(); },
       Always + Open + Writable + WithNodes, "7 Nodes 0 Selected"},
      {"one pond selected",
       [](MainActionsTest& t) {
         t.OpenDiagram();
         t.Select({"2P"});
       },
       Always + Open + Writable + WithNodes + OnePond, "7 Nodes 1 Selected"},
      {"a pond and a text node: one calculable",
       [](MainActionsTest& t) {
         // The text node is left out of the selected count, hence 1 for two selected nodes. It
         // still matters to the commands: Edit, Move, Lock and Add go, while Reroute stays as for
         // a single pond.
         t.OpenDiagram();
         t.Select({"2P", "8T"});
       },
       Always + Open + Writable + WithNodes + AnySelection + TNames{"ActionNodeReroute"},
       "7 Nodes 1 Selected"},
      {"two calculable nodes",
       [](MainActionsTest& t) {
         // The second calculable node trades Reroute for Compare.
         t.OpenDiagram();
         t.Select({"2P", "3P"});
       },
       Always + Open + Writable + WithNodes + AnySelection + TNames{"ActionViewCompare"},
       "7 Nodes 2 Selected"},
      {"read-only, one pond selected",
       [](MainActionsTest& t) {
         // Of the commands that act on a selection only Copy and the report remain, since neither
         // changes the project.
         t.OpenDiagram()->SetReadOnly(true);
         t.Select({"2P"});
       },
       Always + Open + WithNodes + TNames{"ActionNodeCopy", "ActionViewReport"}, "7 Nodes 1 Selected"},
      {"lines on the node clipboard",
       [](MainActionsTest& t) {
         // A single line on the clipboard is enough to enable Paste; nothing is pasted here, so
         // the line need not describe a whole node.
         t.OpenDiagram();
         t.Window().NodeClipboard = {"[NODE]"};
       },
       Always + Open + Writable + WithNodes + TNames{"ActionNodePaste"}, "7 Nodes 0 Selected"},
      {"a node selected in each of two projects",
       [](MainActionsTest& t) {
         // Compare counts the selection over all open projects: one node in Other.pxp and 1S here
         // make two. The status bar counts the current project alone and says 1.
         t.OpenDiagram("Other.pxp")->Nodes[0]->SetSelected(true);
         t.OpenDiagram();
         t.Select({"1S"});
       },
       Always + Open + Writable + WithNodes + OnePond + TNames{"ActionViewCompare"}, "7 Nodes 1 Selected"},
      {"two nodes selected in another project and none here compare nothing",
       [](MainActionsTest& t) {
         // Here too two nodes are selected in all, but none of them in the current project, so
         // Compare stays off. Together with the row before, this shows that the total alone does
         // not decide.
         t.OpenDiagram("Mouse.pxp", "A.pxp");
         t.Select({"2P", "3P"});
         t.OpenDiagram();
       },
       Always + Open + Writable + WithNodes, "7 Nodes 0 Selected"},
      {"drawing import items with curve numbers",
       [](MainActionsTest& t) {
         // One import item in the set is enough to enable the import command; the button checked
         // after the loop's comparison follows the same state.
         TImportSet items;
         items.set(imPosition);
         t.OpenDiagram()->SetImportItems(items);
       },
       Always + Open + Writable + WithNodes + TNames{"ActionImportWatershed"}, "7 Nodes 0 Selected"},
      {"the Rational method has no watershed settings",
       [](MainActionsTest& t) { t.OpenDiagram()->RunoffMethod = TRunoffMethod::Rational; },
       Always + Open + Writable + WithNodes - TNames{"ActionSetWatershed"}, "7 Nodes 0 Selected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Destroys the window of the row before, so its projects, selection and node clipboard cannot
    // reach this one. Form() is then called here and not left to the row, because the "no project"
    // row does nothing and the checks below need a window.
    form.reset();
    Form();
    c.setUp(*this);
    form->RefreshUI();
    const TNames enabled = Enabled();
    TNames missing, extra;
    // set_difference needs both ranges sorted, which std::set provides. With A and B expected and
    // B and C enabled, missing is {A} and extra is {C}, so a failure prints just the names that
    // differ instead of two long sets.
    std::set_difference(c.enabled.begin(), c.enabled.end(), enabled.begin(), enabled.end(),
                        std::inserter(missing, missing.begin()));
    std::set_difference(enabled.begin(), enabled.end(), c.enabled.begin(), c.enabled.end(),
                        std::inserter(extra, extra.begin()));
    EXPECT_EQ(missing, TNames{}) << "should be enabled";
    EXPECT_EQ(extra, TNames{}) << "should be disabled";
    EXPECT_EQ(form->StatusCounts->text().toStdString(), c.counts);
    EXPECT_EQ(form->btnImportControl->isEnabled(), enabled.count("ActionImportWatershed") == 1);
    EXPECT_FALSE(form->ActionNodeConvert->isVisible()) << "no pipe reach: Convert stays out of sight";
    // The test for a current project comes first because the "no project" row has none; there the
    // result is false, and both the check mark and the title must agree with it.
    const bool readOnly = form->CurrentProject() && form->CurrentProject()->ReadOnly;
    EXPECT_EQ(form->SetReadOnly->isChecked(), readOnly);
    EXPECT_EQ(form->windowTitle().contains(QStringLiteral(" [read-only] ")), readOnly);
  }
}

TEST_F(MainActionsTest, EachShortcutTriggersExactlyItsActionUnlessDisabled) {
  ASSERT_TRUE(OpenDiagram());
  // Stands in for the node editors and notes which node each was asked to edit. It is declared
  // before the scope that installs it, so it is still alive when the scope ends.
  TRecordingEditors editors;
  const TEditorServicesScope editorScope(&editors);
  TMainForm& window = *form;
  // With a pond selected the commands for one node are enabled, so most of their keys can be tried
  // in the enabled state.
  Select({"2P"});
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  window.pbDiagram->setFocus();
  std::vector<QAction*> triggered;
  // Listens to every action in the window and not just those in Actions, so a menu item that
  // answers to the same key shows up as a second trigger.
  for (QAction* action : window.findChildren<QAction*>())
    QObject::connect(action, &QAction::triggered, [&triggered, action] { triggered.push_back(action); });
  // The commands' dialogs are cancelled as they open, and the deletion is refused (Cut still
  // takes 2P, and Paste brings it back).
  QTimer closer;
  // A command that opens a modal dialog does not return from the key press until the dialog
  // closes. The timer still fires inside the dialog's own event loop and cancels it there; without
  // it the test would hang at the first such command.
  QObject::connect(&closer, &QTimer::timeout, [] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
  });
  closer.start(20);
  Messages.Answer(mrNo);
  int disabledTried = 0;
  for (QAction* action : window.Actions) {
    // An action with two shortcuts is tried once with each, and one with none is passed over. That
    // is why the edit command is recorded twice at the end.
    for (const QKeySequence& keys : action->shortcuts()) {
      SCOPED_TRACE(action->objectName().toStdString() + " " + keys.toString().toStdString());
      // Enter opens a report window: the keys are the main window's again.
      window.activateWindow();
      window.pbDiagram->setFocus();
      QApplication::processEvents();
      // A dialog that opened and closed took the activation with it.
      if (!window.isActiveWindow()) {
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
      }
      window.pbDiagram->setFocus();
      // Read just before the key is pressed, because the commands run earlier in the loop change
      // the state: Cut, for one, fills the clipboard and so enables Paste.
      const bool enabled = action->isEnabled();
      disabledTried += enabled ? 0 : 1;
      triggered.clear();
      QTest::keyClick(window.pbDiagram, keys[0].key(), keys[0].keyboardModifiers());
      // The list must hold the action itself, once. Qt does not trigger an action whose shortcut
      // is ambiguous, so two enabled actions sharing a key would leave the list empty and fail
      // here as well.
      EXPECT_EQ(triggered, enabled ? std::vector<QAction*>{action} : std::vector<QAction*>{});
    }
  }
  EXPECT_GE(disabledTried, 2) << "Paste and View Result Layers have nothing to act on";
  EXPECT_EQ(editors.Edited, (std::vector<std::string>{"2P", "2P"})) << "Ctrl+Return and Ctrl+Enter edit";
  EXPECT_EQ(window.CurrentProject()->SelectedCount(false), 7) << "Ctrl+A";
}

TEST_F(MainActionsTest, ThePopUpListsWhatCanBeDoneAndTheMenusKeepEverything) {
  ASSERT_TRUE(OpenDiagram());
  TMainForm& window = *form;
  Click(60, 70, {}, Qt::RightButton);
  ASSERT_TRUE(window.PopupMenu->isVisible());
  std::vector<std::string> shown;
  // actions() also returns hidden items, so a command that does not apply, such as Paste here,
  // must be absent from the pop-up's list and not merely invisible.
  for (QAction* action : window.PopupMenu->actions()) {
    if (action->isSeparator()) continue;
    EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
    // A menu text may carry its shortcut after a tab; the part before it is the caption, so "&Node
    // Report\tReturn" gives "&Node Report".
    shown.push_back(action->text().section(QLatin1Char('\t'), 0, 0).toStdString());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"&Edit...", "Raise/&Lower...", "Re&number...", "R&eroute...",
                                             "Lock node", "&Node Report", "&Delete...", "Cu&t", "&Copy",
                                             "A&dd...", "&Undo History...", "Undo Now", "Redo Now"}));
  // With items left out, a separator could end up first or last in the menu; neither may happen.
  EXPECT_FALSE(window.PopupMenu->actions().front()->isSeparator());
  EXPECT_FALSE(window.PopupMenu->actions().back()->isSeparator());
  window.PopupMenu->hide();
  // The Node menu keeps Paste, only disabled.
  EXPECT_TRUE(window.NodeMenu->actions().contains(window.ActionNodePaste));
  EXPECT_FALSE(window.ActionNodePaste->isEnabled());
  EXPECT_TRUE(window.ActionNodePaste->isVisible());

  // A right press on empty space clears the selection with its band first.
  Click(130, 90, {}, Qt::RightButton);
  EXPECT_TRUE(Selected().empty());
  shown.clear();
  for (QAction* action : window.PopupMenu->actions())
    if (!action->isSeparator()) shown.push_back(action->text().toStdString());
  // With no selection every command that acts on nodes is gone. The texts are compared whole this
  // time, so these three must carry no shortcut part.
  EXPECT_EQ(shown, (std::vector<std::string>{"&Undo History...", "Undo Now", "Redo Now"}));
  window.PopupMenu->hide();
}

TEST_F(MainActionsTest, CaptionsShortcutsAndHints) {
  Form();
  TMainForm& window = *form;
  std::vector<std::string> menus;
  for (QAction* menu : window.menuBar()->actions()) menus.push_back(menu->text().toStdString());
  EXPECT_EQ(menus, (std::vector<std::string>{"&Project", "&Diagram", "&Node", "&View", "P&rint", "&Settings",
                                             "&Help"}));
  // The categories below add up to the same number: 20 + 12 + 15 + 6 + 8 + 1 = 62. A new action
  // changes both this total and the count of its category.
  EXPECT_EQ(window.Actions.size(), 62u);
  std::map<std::string, int> categories;
  // An action without the property would be counted under an empty name and so appear as an entry
  // of its own in the comparison.
  for (QAction* action : window.Actions) ++categories[action->property("category").toString().toStdString()];
  EXPECT_EQ(categories, (std::map<std::string, int>{
                            {"Node", 20}, {"Diag", 12}, {"View", 15}, {"Print", 6}, {"Settings", 8}, {"Project", 1}}));

  // The View menu names the reports in full; the actions keep their own captions.
  std::vector<std::string> reports;
  for (QAction* item : window.ViewMenu->actions().mid(0, 3)) reports.push_back(item->text().toStdString());
  EXPECT_EQ(reports, (std::vector<std::string>{"&Node Report\tReturn", "&Comparison Report", "&Project Report"}));
  EXPECT_EQ(window.ActionViewReport->text().toStdString(), "&Report");
  EXPECT_EQ(window.ActionViewCompare->text().toStdString(), "&Compare");

  // The keys are compared in order, so the first one given must also be the action's first. An
  // empty list states that the action has no shortcut.
  struct Shortcut {
    QAction* action;
    std::vector<QKeySequence> keys;
  };
  for (const Shortcut& s : {Shortcut{window.ActionViewReport, {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}},
                            Shortcut{window.ActionNodeEdit,
                                     {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}},
                            Shortcut{window.ActionNodeNew, {QKeySequence(Qt::CTRL | Qt::Key_Insert)}},
                            Shortcut{window.ActionNodeUndoNow, {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Z)}},
                            Shortcut{window.ActionDiagZoomOut, {QKeySequence(Qt::CTRL | Qt::Key_PageDown)}},
                            Shortcut{window.ActionDiagRefresh, {QKeySequence(Qt::Key_F5)}},
                            Shortcut{window.ActionNodeInvert, {}}}) {
    SCOPED_TRACE(s.action->objectName().toStdString());
    const QList<QKeySequence> keys = s.action->shortcuts();
    EXPECT_EQ(std::vector<QKeySequence>(keys.begin(), keys.end()), s.keys);
  }

  // Hints: the short part is the tool tip, the long one the status bar's.
  EXPECT_EQ(window.ActionDiagZoomIn->toolTip().toStdString(), "Zoom In");
  EXPECT_EQ(window.ActionDiagZoomIn->statusTip().toStdString(), "Zoom in closer to the diagram");
  EXPECT_EQ(window.ActionViewStorm->statusTip().toStdString(), "View storm library");
  for (QAction* action : window.Actions) {
    SCOPED_TRACE(action->objectName().toStdString());
    // Qt falls back on the action's text when no tool tip was set, but a status tip has no such
    // fallback, so the second check is the one that finds an action without a hint.
    EXPECT_FALSE(action->toolTip().isEmpty());
    EXPECT_FALSE(action->statusTip().isEmpty());
    // A property that was never set reads as 0, so this also fails for an action that was given no
    // help context.
    EXPECT_GT(action->property("helpContext").toInt(), 0);
  }
  EXPECT_EQ(window.btnImportControl->toolTip().toStdString(), "Watershed Import Controls");
  EXPECT_EQ(window.ImportPopupMenu->actions().front()->text().toStdString(), "Import Now!");
  EXPECT_EQ(window.btnLibrary->toolTip().toStdString(), "View Library");
  EXPECT_EQ(window.EventSelectBox->toolTip().toStdString(), "Rainfall event");
  EXPECT_EQ(window.EventSelectBox->statusTip().toStdString(), "Select rainfall event");
}

TEST_F(MainActionsTest, AutoCalcReadOnlyAndStatusAreCheckItems) {
  TProject* project = OpenDiagram();
  ASSERT_TRUE(project);
  TMainForm& window = *form;
  // The rest relies on Auto Calc being on at the start: the first trigger turns it off and the
  // second on again. The setting and the check mark are both read each time, as either could
  // change without the other.
  ASSERT_TRUE(window.AutoCalc());
  window.SetAuto->trigger();
  EXPECT_FALSE(window.AutoCalc());
  EXPECT_FALSE(window.SetAuto->isChecked());
  window.SetAuto->trigger();
  EXPECT_TRUE(window.AutoCalc());
  EXPECT_TRUE(window.SetAuto->isChecked());

  window.SetReadOnly->trigger();
  EXPECT_TRUE(project->ReadOnly);
  EXPECT_TRUE(window.SetReadOnly->isChecked());
  EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("Mouse [read-only] ")));
  // Read without calling UpdateEnabling() first, so the trigger itself must have brought the
  // enabling up to date.
  EXPECT_FALSE(window.ActionSetCalc->isEnabled()) << "at once, not at the next idle moment";
  window.SetReadOnly->trigger();
  EXPECT_FALSE(project->ReadOnly);
  EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("Mouse - ")));

  EXPECT_FALSE(window.ViewStatus->isChecked());
  window.ViewStatus->trigger();
  // The flag belongs to the project's display, while the check mark belongs to the window; each
  // trigger has to move both.
  EXPECT_TRUE(project->Display->StatusView);
  EXPECT_TRUE(window.ViewStatus->isChecked());
  window.ViewStatus->trigger();
  EXPECT_FALSE(project->Display->StatusView);
  EXPECT_FALSE(window.ViewStatus->isChecked());
}

TEST_F(MainActionsTest, TheEventSelectorShowsAndChoosesTheProjectsEvent) {
  TProject* project = OpenDiagram();
  ASSERT_TRUE(project);
  TMainForm& window = *form;
  QComboBox& box = *window.EventSelectBox;
  ASSERT_EQ(box.count(), 2);
  EXPECT_EQ(box.itemText(0).toStdString(), "2-yr");
  EXPECT_EQ(box.itemText(1).toStdString(), "100-yr");
  EXPECT_EQ(box.currentText().toStdString(), "2-yr");
  box.setCurrentIndex(1);
  // Qt emits activated only when a user picks an item, not when the index is set from code, so the
  // signal is sent by hand to stand for the choice.
  emit box.activated(1);
  EXPECT_EQ(project->CurrentEventName(), "100-yr");
  // The opposite direction: the event is changed in the project, and the selector must follow
  // without being touched.
  project->SelectEvent("2-yr");
  EXPECT_EQ(box.currentText().toStdString(), "2-yr") << "the project's choice shows";

  // Without a project the selector is empty and off.
  ASSERT_TRUE(window.CloseProject(project, true));
  EXPECT_EQ(box.count(), 0);
  EXPECT_FALSE(box.isEnabled());
}

}  // namespace
