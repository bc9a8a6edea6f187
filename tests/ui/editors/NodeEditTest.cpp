// The node editor base on a pond read from a project file: the Apply protocol over a test
// editor with three extra tabs (and a hidden one), the input errors it shows, undo, notes,
// focus, and the editor table behind the model's editor hook.
#include "editors/NodeEdit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <map>

#include "platform/qt/QtServices.h"
#include "project/ProjectFile.h"
#include "project/Undo.h"
#include "forms/Input1.h"
#include "forms/Input3.h"
#include "forms/InputError.h"
#include "forms/StringGrid.h"
#include "ui/shell/ShellTestSupport.h"

namespace {

// A node editor with tabs One, a hidden one, Two and Three after the base's General and Notes.
class TTestNodeEditor : public TNodeEditForm {
public:
  // Builds the tabs in the order they are to appear, and hides one only after its field exists, so
  // the hidden tab still has content that a faulty Apply could read.
  TTestNodeEditor(TProject* project, TNode* node) : TNodeEditForm(project, node) {
    HelpContext = 4000;
    One = AddTab("One", 4101);
    Hidden = AddTab("Hidden", 4102);
    Two = AddTab("Two");  // no help topic of its own
    Three = AddTab("Three", 4103);
    FieldOne = AddField(One, "&First:");
    FieldHidden = AddField(Hidden, "Hidden:");
    FieldTwo = AddField(Two, "Second:");
    FieldThree = AddField(Three, "Thi&rd:");
    // Column 0 is the row number column and column 1 the elevations, which is why ApplyTabs reads
    // column 1. Adding the grid to the tab relies on the layout that AddField has already made for
    // Three.
    Grid = new TInput3Frame(Three, {"#", "Elevation Elev"});
    Three->layout()->addWidget(Grid);
    Locked = new QLineEdit(Three);
    // A disabled widget cannot take the focus, which is what the case with the locked field needs.
    Locked->setEnabled(false);
    Three->layout()->addWidget(Locked);
    SetTabVisible(Hidden, false);
  }

  // Each tab is announced through SetErrorTab before its fields are read, so that an exception
  // from a read is shown on that tab. The call returns false for a hidden tab, whose field is then
  // skipped. A throw ends the method at once: what earlier tabs stored stays, and later tabs are
  // not reached.
  void ApplyTabs() override {
    if (SetErrorTab(One)) Stored["one"] = FieldOne->GetValue();
    if (SetErrorTab(Hidden)) Stored["hidden"] = FieldHidden->GetValue();
    if (SetErrorTab(Two)) Stored["two"] = FieldTwo->GetValue();
    if (SetErrorTab(Three)) {
      Stored["three"] = FieldThree->GetValue();
      TDynamicRealArray elevations;
      Grid->GetColumnValues(1, elevations, false);
      // Recorded only after the whole column was read, so a bad cell leaves "three" in the map but
      // no "rows".
      Stored["rows"] = static_cast<double>(elevations.size());
      // Both forced failures come after the last store, so their cases expect all four visible
      // keys.
      if (FailDisabled) RaiseInputError("Locked field is wrong", Locked);
      if (FailPlain) throw Exception("Plain failure");
    }
  }

  // The first field on a tab creates its layout and later ones reuse it. The tab is the parent of
  // the field, which gives Qt the ownership and lets a test get from a field back to its tab.
  TInput1Frame* AddField(TTabSheet* tab, const char* caption) {
    if (tab->layout() == nullptr) new QVBoxLayout(tab);
    auto* field = new TInput1Frame(tab, caption, "Elev");
    tab->layout()->addWidget(field);
    return field;
  }

  TTabSheet* One;
  TTabSheet* Hidden;
  TTabSheet* Two;
  TTabSheet* Three;
  TInput1Frame* FieldOne;
  TInput1Frame* FieldHidden;
  TInput1Frame* FieldTwo;
  TInput1Frame* FieldThree;
  TInput3Frame* Grid;
  QLineEdit* Locked;
  bool FailDisabled = false;
  bool FailPlain = false;
  // A map, so its keys come out sorted: "one", "rows", "three", "two", whatever the order of
  // storing. The expected lists in ApplyProtocol are written in that order.
  std::map<std::string, double> Stored;
};

class NodeEditTest : public ShellTest {
protected:
  NodeEditTest() {
    // Opened the way the user opens it, without holding the file locked.
    EXPECT_TRUE(project->OpenProject(std::string(PLUVEXIS_FIXTURES) + "/ui/NodeEdit.pxp", false));
    pond = project->FindNode("2P");
  }

  // Fills every field with a valid number, the hidden one included, so an Apply succeeds unless
  // the test then spoils something.
  std::unique_ptr<TTestNodeEditor> OpenEditor() {
    auto editor = std::make_unique<TTestNodeEditor>(project.get(), pond);
    editor->show();
    editor->FieldOne->SetText("101");
    editor->FieldTwo->SetText("102");
    editor->FieldThree->SetText("103");
    editor->FieldHidden->SetText("104");
    return editor;
  }

  // Points into the fixture's project, so edits made by one editor are still there for the next
  // editor in the same test.
  TNode* pond = nullptr;
};

TEST_F(NodeEditTest, ShowsTheNodeAndProject) {
  ASSERT_NE(pond, nullptr);
  auto editor = OpenEditor();
  EXPECT_EQ(editor->windowTitle(), "Edit Pond 2P - NodeEdit");
  EXPECT_EQ(editor->NodeName->Field->text(), "Basin A");
  EXPECT_FALSE(editor->LockNode->isChecked());
  EXPECT_EQ(editor->NodeNotes->toPlainText(), "Outlet checked\non site");
  EXPECT_EQ(editor->ActiveTab(), editor->General);
  EXPECT_EQ(editor->PageControl->widget(editor->PageControl->count() - 1), editor->Notes)
      << "Notes comes last, after the tabs a descendant adds";
  EXPECT_EQ(editor->focusWidget(), editor->NodeName->Field);
}

// The input-error protocol over the test editor, one row per way a tab can fail.
TEST_F(NodeEditTest, ApplyProtocol) {
  struct Case {
    const char* name;
    std::function<void(TTestNodeEditor&)> prepare;
    bool closes;
    std::string message;
    // Pointers to members, because each case builds its own editor and the table exists before any
    // of them.
    TTabSheet* TTestNodeEditor::*activeTab;
    // The field that has the focus when OK is pressed (its tab active), and the one after.
    TInput1Frame* TTestNodeEditor::*start;
    std::function<QWidget*(TTestNodeEditor&)> focused;  // none: no focus change
    // Keys in ApplyTabs' map, in sorted order.
    std::vector<std::string> stored;
  };
  const Case cases[] = {
      {"a hidden tab's bad text is neither read nor stored",
       [](TTestNodeEditor& e) { e.FieldHidden->SetText("abc"); }, true, "",
       &TTestNodeEditor::General, &TTestNodeEditor::FieldOne, nullptr,
       {"one", "rows", "three", "two"}},
      {"a bad field on the third tab",
       [](TTestNodeEditor& e) { e.FieldThree->SetText("abc"); }, false,
       "Third 'abc' is not a valid floating point value", &TTestNodeEditor::Three,
       &TTestNodeEditor::FieldOne,
       [](TTestNodeEditor& e) -> QWidget* { return e.FieldThree->Field; }, {"one", "two"}},
      {"a bad grid cell",
       [](TTestNodeEditor& e) {
         // Arguments are column, row and text. Two good rows come before the bad one, so the
         // failure is met partway through the column.
         e.Grid->SetCellText(1, 0, "100");
         e.Grid->SetCellText(1, 1, "100.5");
         e.Grid->SetCellText(1, 2, "high");
       },
       false, "Elevation 'high' is not a valid floating point value", &TTestNodeEditor::Three,
       &TTestNodeEditor::FieldOne, [](TTestNodeEditor& e) -> QWidget* { return e.Grid->Grid; },
       {"one", "three", "two"}},
      {"a disabled control keeps the focus where it was",
       [](TTestNodeEditor& e) { e.FailDisabled = true; }, false, "Locked field is wrong",
       &TTestNodeEditor::Three, &TTestNodeEditor::FieldThree, nullptr,
       {"one", "rows", "three", "two"}},
      {"a plain exception shows the same way, without moving the focus",
       [](TTestNodeEditor& e) { e.FailPlain = true; }, false, "Plain failure",
       &TTestNodeEditor::Three, &TTestNodeEditor::FieldTwo, nullptr,
       {"one", "rows", "three", "two"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The recorder outlives a single case, so without this the count of one box would include
    // earlier cases.
    messages.Requests.clear();
    auto editor = OpenEditor();
    // The pond is shared by all cases; a name that carries the case's own text proves that this
    // Apply wrote it, not the one before.
    editor->NodeName->SetText(std::string("Renamed ") + c.name);
    TInput1Frame* start = (*editor).*c.start;
    // The field's tab has to be in front before the field can take the focus. The cast works
    // because AddField made the tab the field's parent.
    editor->SetActiveTab(qobject_cast<TTabSheet*>(start->parentWidget()));
    start->SetFocus();
    c.prepare(*editor);
    QTest::mouseClick(editor->btnOK, Qt::LeftButton);

    EXPECT_EQ(editor->isVisible(), !c.closes);
    // A dialog that was never closed also reports Rejected, so the visibility check above is what
    // shows it is still open.
    EXPECT_EQ(editor->result(), c.closes ? QDialog::Accepted : QDialog::Rejected);
    if (c.closes) {
      EXPECT_TRUE(messages.Requests.empty());
    } else {
      ASSERT_EQ(messages.Requests.size(), 1u) << "one box";
      // The message names the field by its caption without the mnemonic sign and the colon:
      // "Thi&rd:" becomes "Third". For the grid, the header "Elevation Elev" gives "Elevation".
      EXPECT_EQ(messages.Requests[0].Text, c.message);
      // The failing tab is brought forward even when no control gets the focus: the plain
      // exception case starts on Two and ends on Three.
      EXPECT_EQ(editor->ActiveTab(), (*editor).*c.activeTab);
      // Without a control to focus, the focus stays where the click on OK put it.
      EXPECT_EQ(editor->focusWidget(), c.focused ? c.focused(*editor) : editor->btnOK);
    }
    std::vector<std::string> stored;
    for (const auto& [key, value] : editor->Stored) stored.push_back(key);
    EXPECT_EQ(stored, c.stored) << "tabs before the failing one stay stored";
    EXPECT_EQ(pond->Name, std::string("Renamed ") + c.name) << "the General tab is applied first";
  }
}

TEST_F(NodeEditTest, AGridErrorPutsTheCursorOnItsCell) {
  auto editor = OpenEditor();
  editor->Grid->SetCellText(1, 0, "100");
  editor->Grid->SetCellText(1, 1, "oops");
  editor->btnApplyClick();
  // Data rows count from 0 without the header, so "oops" in the second row is row 1.
  EXPECT_EQ(editor->Grid->CurrentDataRow(), 1);
  EXPECT_EQ(editor->Grid->GetCol(), 1);
  EXPECT_TRUE(editor->isVisible()) << "Apply alone never closes";
}

TEST_F(NodeEditTest, HelpFollowsTheActiveTab) {
  auto editor = OpenEditor();
  editor->SetActiveTab(editor->Two);
  QTest::mouseClick(editor->btnHelp, Qt::LeftButton);
  editor->SetActiveTab(editor->Notes);
  QTest::mouseClick(editor->btnHelp, Qt::LeftButton);
  editor->SetActiveTab(editor->One);
  QTest::mouseClick(editor->btnHelp, Qt::LeftButton);
  // The tab Two was added without a topic and falls back to the form's 4000; Notes has 4030 from
  // the base, and One has its own 4101.
  EXPECT_EQ(help.Contexts, (std::vector<int>{4000, 4030, 4101}))
      << "a tab without a topic shows the form's";
}

TEST_F(NodeEditTest, EveryApplyRecordsOneUndoStepButARefusedOneOnlyWhenItChangedSomething) {
  auto editor = OpenEditor();
  // Steps are counted from here, so the test does not depend on what the list held before.
  const int before = project->UndoList.Count();
  editor->btnApplyClick();
  // The second Apply has nothing new to write and still adds its step, hence two more in all.
  editor->btnApplyClick();
  ASSERT_EQ(project->UndoList.Count(), before + 2);
  EXPECT_EQ(project->UndoList.GetItem(0)->Action, uaNodeEdit);
  EXPECT_EQ(project->UndoList.GetItem(0)->NodeNumber, "2P");
  // A refused Apply that changed nothing leaves no step for Undo Now to spend itself on.
  editor->FieldThree->SetText("bad");
  editor->btnApplyClick();
  ASSERT_TRUE(editor->isVisible());
  EXPECT_EQ(project->UndoList.Count(), before + 2);
  // One that changed what it applied before the bad field keeps its step, which undoes that.
  editor->NodeName->SetText("Renamed");
  editor->btnApplyClick();
  ASSERT_EQ(project->UndoList.Count(), before + 3);
  project->SelectAll(false);
  // Undoes the last step. The pond pointer is read afterwards, so the test also counts on undo
  // restoring the node in place rather than replacing it.
  project->UndoRedo(false);
  EXPECT_NE(pond->Name, "Renamed");
}

// Cancel after a refused Apply: what that Apply wrote goes, with its undo step; what an Apply that
// succeeded wrote stays, as the Apply button promised.
TEST_F(NodeEditTest, CancelGoesBackToTheLastApplyThatSucceeded) {
  auto editor = OpenEditor();
  editor->NodeName->SetText("Applied");
  editor->btnApplyClick();
  ASSERT_EQ(pond->Name, "Applied");
  // Taken after the good Apply, so equality at the end means that the refused Apply's step is gone
  // and the good one's is still there.
  const int steps = project->UndoList.Count();
  editor->NodeName->SetText("Refused");
  editor->FieldThree->SetText("bad");
  editor->btnApplyClick();
  ASSERT_TRUE(editor->isVisible());
  // The General tab is written before ApplyTabs reads the bad field on Three, so a refused Apply
  // can leave the node partly changed until Cancel restores it.
  ASSERT_EQ(pond->Name, "Refused") << "written before the bad tab was read";
  QTest::keyClick(editor->FieldOne->Field, Qt::Key_Escape);
  EXPECT_FALSE(editor->isVisible());
  EXPECT_EQ(pond->Name, "Applied");
  EXPECT_EQ(project->UndoList.Count(), steps);
}

TEST_F(NodeEditTest, NotesLoseTrailingBlanksAndTrailingEmptyLines) {
  auto editor = OpenEditor();
  editor->NodeNotes->setPlainText("a  \n\nb \n\n");
  // Setting the text from code leaves the document unmodified, and the editor rewrites the notes
  // only when it is modified. Without this line the new text would be ignored.
  editor->NodeNotes->document()->setModified(true);
  editor->btnApplyClick();
  // The text splits into "a  ", "", "b ", "" and "". Blanks at line ends go, the inner empty line
  // stays, and the two empty lines at the end are dropped.
  EXPECT_EQ(pond->Notes, (TStringList{"a", "", "b"}));
  EXPECT_FALSE(editor->NodeNotes->document()->isModified());
}

TEST_F(NodeEditTest, UntouchedNotesAreNotRewritten) {
  // Set before the editor opens and loads it. The trailing blanks and the empty last line would
  // both vanish in a cleaned rewrite, so finding them unchanged shows that none took place.
  pond->Notes = {"kept as stored  ", ""};
  auto editor = OpenEditor();
  project->ClearModified();
  editor->btnApplyClick();
  EXPECT_EQ(pond->Notes, (TStringList{"kept as stored  ", ""}));
}

TEST(CleanNoteLines, Table) {
  const struct {
    const char* name;
    TStringList typed;
    TStringList stored;
  } cases[] = {
      {"inner empty lines stay", {"a  ", "", "b ", "", ""}, {"a", "", "b"}},
      {"all empty", {"", "  ", ""}, {}},
      {"leading blanks stay", {"  indented"}, {"  indented"}},
  };
  // Blanks are trimmed before trailing empty lines are dropped, so a last line of only blanks
  // counts as empty and goes too.
  for (const auto& c : cases) EXPECT_EQ(CleanNoteLines(c.typed), c.stored) << c.name;
}

TEST_F(NodeEditTest, NameLockAndNotesReachTheSavedFile) {
  auto editor = OpenEditor();
  editor->NodeName->Field->setText("Basin B");
  editor->LockNode->setChecked(true);
  editor->NodeNotes->setPlainText("Checked again");
  editor->NodeNotes->document()->setModified(true);
  QTest::mouseClick(editor->btnOK, Qt::LeftButton);
  ASSERT_EQ(editor->result(), QDialog::Accepted);
  EXPECT_TRUE(project->Modified);

  QTemporaryDir folder;
  const std::string file = folder.filePath("Saved.pxp").toStdString();
  SaveProjectToFile(*project, file);
  // A second project, so the checks below see what the file holds and not what is still in memory.
  TProject reread;
  LoadProjectFromFile(reread, file, lmSkipDuplicates, lsAllSections);
  const TNode* saved = reread.FindNode("2P");
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->Name, "Basin B");
  EXPECT_TRUE(saved->Locked);
  EXPECT_EQ(saved->Notes, TStringList{"Checked again"});
}

TEST_F(NodeEditTest, FocusFieldOffKeepsTheFormsOwnChoice) {
  // Changed before the editor is built and shown, because the choice of the first focus is made by
  // the time show returns.
  Settings().FocusField = false;
  auto editor = std::make_unique<TTestNodeEditor>(project.get(), pond);
  // Focus asked for before the window is visible is remembered by Qt; the editor either leaves it
  // alone or moves it to the name field, depending on the setting.
  editor->LockNode->setFocus();
  editor->show();
  EXPECT_EQ(editor->focusWidget(), editor->LockNode);
  Settings().FocusField = true;
  auto focused = std::make_unique<TTestNodeEditor>(project.get(), pond);
  focused->LockNode->setFocus();
  focused->show();
  EXPECT_EQ(focused->focusWidget(), focused->NodeName->Field);
}

// Enter in a grid's cell stays the cell's; in a field it answers as OK, as in every dialog; Escape
// cancels.
TEST_F(NodeEditTest, EnterInACellStaysTheCellsAndInAFieldAnswersAsOk) {
  auto editor = OpenEditor();
  editor->SetActiveTab(editor->Three);
  editor->Grid->SetFocus();
  // Sent to the inner grid widget, the one that has the cell cursor, and not to the frame around
  // it.
  QTest::keyClick(editor->Grid->Grid, Qt::Key_Return);
  EXPECT_TRUE(editor->isVisible());
  editor->SetActiveTab(editor->General);
  editor->FieldOne->SetFocus();
  QTest::keyClick(editor->FieldOne->Field, Qt::Key_Return);
  EXPECT_FALSE(editor->isVisible()) << "Enter answers as OK";
  EXPECT_EQ(editor->result(), QDialog::Accepted);

  // The first editor is already closed, so Escape is tried on a new one.
  auto cancelled = OpenEditor();
  QTest::keyClick(cancelled->FieldOne->Field, Qt::Key_Escape);
  EXPECT_FALSE(cancelled->isVisible()) << "Escape cancels";
  EXPECT_EQ(cancelled->result(), QDialog::Rejected);
}

TEST_F(NodeEditTest, TheEditorHookOpensTheEditorOfTheNodesType) {
  TQtEditorServices editors;
  EXPECT_THROW(editors.EditNode(*pond), Exception) << "no editor registered for ponds";
  // The factory is looked up by node type and hands over ownership of the editor it builds; the
  // hook then runs it.
  editors.RegisterNodeEditor(ntPond, [](TProject* p, TNode* n) {
    return std::make_unique<TTestNodeEditor>(p, n);
  });
  QTimer::singleShot(0, [] {
    // The test editor has no Q_OBJECT macro of its own, so qobject_cast cannot identify it and a
    // dynamic_cast is used.
    auto* editor = dynamic_cast<TTestNodeEditor*>(QApplication::activeModalWidget());
    ASSERT_NE(editor, nullptr);
    // This editor comes from the factory and not from OpenEditor, so its fields have to be given
    // valid numbers here before Apply can succeed.
    for (TInput1Frame* field : {editor->FieldOne, editor->FieldTwo, editor->FieldThree}) field->SetText("101");
    editor->NodeName->Field->setText("From the hook");
    editor->btnApplyClick();
    // Ends the modal loop; until the dialog closes, EditNode does not return.
    editor->reject();
  });
  EXPECT_TRUE(editors.EditNode(*pond)) << "an Apply ran, then Cancel, which keeps it";
  EXPECT_EQ(pond->Name, "From the hook");
}

}  // namespace
