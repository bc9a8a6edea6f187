// The Node menu's commands as a user reaches them from the main window, on a project file from
// disk: the node picker and its checks, new, renumber, reroute, move, raise or lower, delete,
// cut, copy and paste between projects, copying data, and the undo history.
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

#include <string>
#include <vector>

#include "DiagramTestSupport.h"
#include "NodeTestSupport.h"
#include "project/ProjectFile.h"
#include "project/Undo.h"
#include "editors/NodeEdit.h"
#include "shell/GetXY.h"
#include "forms/Input1.h"
#include "shell/PickNode.h"
#include "shell/Renumber.h"
#include "forms/StringGrid.h"
#include "shell/UndoHistory.h"
#include "shell/VertAdjust.h"
#include "ui/TestPictures.h"

namespace {

// Drives the main window's commands on a project opened from a file, then checks what became of
// the nodes, the selection, the messages and the undo list. A command that opens a modal dialog
// does not return until the dialog closes, so a test hands OnModal the code that will answer it
// before it runs the command. Where a refusal brings the dialog up again, the answer registers
// itself once more before pressing OK. Messages are recorded rather than shown, and the tests read
// them back as text.
class MainNodesTest : public NodeCommandTest {
protected:
  // Fills the picker and presses OK.
  static void Pick(TPickNodeForm& picker, const char* number, const char* type = nullptr) {
    // The type goes in before the number because the numbers on offer depend on it. A text that is
    // not in the list gives index -1, which leaves the box with no type chosen.
    if (type) picker.cbType->setCurrentIndex(picker.cbType->findText(QString::fromLatin1(type)));
    // Sets the text as if typed, without choosing an item, so numbers that are not on the list can
    // be tried too.
    picker.cbNumber->setEditText(QString::fromLatin1(number));
    QTest::mouseClick(picker.btnOK, Qt::LeftButton);
  }

  // Without a project it reads the window's current one, which changes with ActivateProject. The
  // numbers are sorted as text, so expected lists do not depend on the order of the nodes, and
  // "12P" would come before "2P".
  std::vector<std::string> Numbers(const TProject* project = nullptr) {
    if (!project) project = form->CurrentProject();
    std::vector<std::string> numbers;
    for (const TNode* node : project->Nodes) numbers.push_back(node->Number);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
  }
};

// Each case opens a picker with its own flags and preset, fills it and presses OK. A refusal must
// give exactly one message and leave the dialog unaccepted; otherwise there must be no message and
// the picked number must match.
TEST_F(MainNodesTest, ThePickerRefusesWhatItsFlagsForbid) {
  TProject* project = Open();
  ASSERT_TRUE(project);
  struct Case {
    const char* name;
    int flags;
    // The number and type the picker starts from. For renumbering and routing the number is that
    // of an existing node, here 2P.
    TPickNode preset;
    const char* number;
    const char* type;  // none: as the picker chose
    const char* refusal;  // none: accepted
  };
  // The file holds 1S, 2P, 3P, 5L, 6S, 7P and 8T, so 12P, 20P and 99X are free. The lower-case
  // "2p" must still count as the existing 2P. An empty number passes only in cases that carry
  // PickAllowEmpty, and renumbering 2P to 2P is no clash with itself.
  const Case cases[] = {
      {"new without a type", PickNew | PickAllowEmpty, {"", ntAny}, "", "(any)", "Please specify a node type!"},
      {"new with a number in use", PickNew | PickAllowEmpty, {"", ntPond}, "2p", nullptr,
       "Cannot select an existing node!"},
      {"new with a free number", PickNew | PickAllowEmpty, {"", ntPond}, "12P", nullptr, nullptr},
      {"new with no number", PickNew | PickAllowEmpty, {"", ntPond}, "", nullptr, nullptr},
      {"nothing chosen", PickExisting, {"", ntAny}, " ", nullptr, "Please select a node!"},
      {"no such node", PickExisting, {"", ntAny}, "99X", nullptr, "Please select an existing node!"},
      {"an existing node", PickExisting, {"", ntAny}, "5L", nullptr, nullptr},
      {"routing to a subcatchment", PickInflow | PickAllowEmpty, {"2P", ntAny}, "6S", nullptr,
       "This node cannot accept inflow!"},
      {"routing to nothing", PickInflow | PickAllowEmpty, {"2P", ntAny}, "", nullptr, nullptr},
      {"renumbering to another's number", PickRenumber, {"2P", ntPond}, "3P", nullptr,
       "This number is already in use!"},
      {"renumbering to its own number", PickRenumber, {"2P", ntPond}, "2P", nullptr, nullptr},
      {"renumbering to a free number", PickRenumber, {"2P", ntPond}, "20P", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, since the checks below count the messages of this case alone.
    Messages.Requests.clear();
    TPickNodeForm picker(nullptr, project, c.preset, c.flags, {});
    // Shown without a modal loop, so the code goes straight on to fill the picker and can read its
    // result afterwards.
    picker.show();
    Pick(picker, c.number, c.type);
    if (c.refusal) {
      ASSERT_EQ(Messages.Requests.size(), 1u);
      EXPECT_EQ(Messages.Requests[0].Text, c.refusal);
      // A refused picker has not been closed, so its result is still not Accepted.
      EXPECT_FALSE(picker.result() == QDialog::Accepted);
    } else {
      // The streamed text is evaluated only when the check fails, and then there is at least one
      // message for front() to return.
      EXPECT_TRUE(Messages.Requests.empty()) << MessageTexts().front();
      EXPECT_EQ(picker.result(), QDialog::Accepted);
      EXPECT_EQ(picker.Pick.Number, std::string(c.number) == " " ? "" : c.number);
    }
  }
}

TEST_F(MainNodesTest, ThePickerOffersWhatItsFlagsAllow) {
  TProject* project = Open();
  ASSERT_TRUE(project);
  // Lists the texts of a box in the order the user sees them, so the comparisons below check the
  // order as well.
  const auto items = [](const QComboBox* box) {
    std::vector<std::string> texts;
    for (int i = 0; i < box->count(); ++i) texts.push_back(box->itemText(i).toStdString());
    return texts;
  };
  TPickNodeForm routing(nullptr, project, {"2P", ntAny}, PickInflow | PickAllowEmpty, {});
  routing.show();
  // Subcatchments take no inflow, so their type is not offered, and of the seven nodes 1S, 6S and
  // 8T drop out. 2P itself stays in the list because PickExcludeSelf is not among the flags.
  EXPECT_EQ(items(routing.cbType), (std::vector<std::string>{"(any)", "Reach", "Pond", "Link"}));
  EXPECT_EQ(items(routing.cbNumber), (std::vector<std::string>{"2P", "3P", "5L", "7P"}));
  EXPECT_EQ(routing.cbNumber->currentText(), "2P");
  EXPECT_EQ(routing.windowTitle(), "Select Node");

  TPickNodeForm adding(nullptr, project, {"1S", ntSubcat}, PickExisting | PickExcludeSelf, {});
  adding.show();
  EXPECT_EQ(adding.cbType->currentText(), "Subcat");
  // The subcatchments are 1S and 6S; PickExcludeSelf takes out the preset 1S and leaves one.
  EXPECT_EQ(items(adding.cbNumber), (std::vector<std::string>{"6S"}));
  EXPECT_EQ(adding.windowTitle(), "Select Existing Node");

  TPickNodeForm creating(nullptr, project, {"", ntPond}, PickNew | PickAllowEmpty, {});
  creating.show();
  EXPECT_EQ(creating.windowTitle(), "Create New Node");
  EXPECT_EQ(creating.labType->text(), "Node &Type:");
  TPickNodeForm renumbering(nullptr, project, {"2P", ntPond}, PickRenumber, "");
  renumbering.show();
  EXPECT_EQ(renumbering.windowTitle(), "Renumber Node 2P");
  // Lets pending layout and painting finish before the picture is taken.
  QApplication::processEvents();
  KeepPicture(creating, "picker.png");
}

TEST_F(MainNodesTest, NewFindSelectAndPanGoThroughThePicker) {
  TProject* project = Open();
  ASSERT_TRUE(project);
  OnModal<TPickNodeForm>([](TPickNodeForm& picker) { Pick(picker, "12P", "Pond"); });
  Run(form->ActionNodeNew);
  TNode* created = project->FindNode("12P");
  ASSERT_TRUE(created);
  EXPECT_EQ(created->Type, ntPond);
  EXPECT_EQ(Selected(), (std::vector<std::string>{"12P"}));
  // The palette follows the picker: after a pond is created, the palette's selected node is a pond
  // as well.
  EXPECT_EQ(form->PaletteProject->FirstSelected(false)->Type, ntPond);

  OnModal<TPickNodeForm>([](TPickNodeForm& picker) { Pick(picker, "5L"); });
  Run(form->ActionNodeSelect);
  EXPECT_EQ(Selected(), (std::vector<std::string>{"5L"}));
  OnModal<TPickNodeForm>([](TPickNodeForm& picker) { Pick(picker, "1S"); });
  Key(Qt::Key_F, Qt::ControlModifier);  // Find Node
  EXPECT_EQ(Selected(), (std::vector<std::string>{"1S"}));
  // Find moves the view as well as the selection, so the display's centre must have changed with
  // the pick of 1S.
  EXPECT_DOUBLE_EQ(project->Display->Centre.X, 20);
  EXPECT_DOUBLE_EQ(project->Display->Centre.Y, 70);
  EXPECT_FALSE(Shown("not available"));
}

TEST_F(MainNodesTest, RenumberOneNodeOrSeveralReopeningAfterARefusal) {
  TProject* project = Open();
  ASSERT_TRUE(project);
  Select({"2P"});
  OnModal<TPickNodeForm>([](TPickNodeForm& picker) { Pick(picker, "22P"); });
  Run(form->ActionNodeRenumber);
  EXPECT_TRUE(project->FindNode("22P"));
  // An outflow names its target by number, so renumbering 2P must also rewrite the route of 1S, or
  // that route would point to a node that is gone.
  EXPECT_EQ(project->FindNode("1S")->GetOutflowTarget(1), "22P");
  ASSERT_GE(project->UndoList.Count(), 1);
  EXPECT_EQ(project->UndoList.GetItem(0)->ActionName(), "Node Renumber");

  // Several nodes: the dialog opens again after a refusal, keeping what was typed.
  Select({"1S", "6S"});
  int shown = 0;
  // A std::function, because the answer has to pass itself to OnModal for the second dialog. It
  // captures by reference, so it and the counter must live until the command returns.
  std::function<void(TRenumberForm&)> answer = [&](TRenumberForm& dialog) {
    ++shown;
    if (shown == 1) {
      EXPECT_EQ(dialog.windowTitle(), "Renumber 2 Selected Nodes");
      EXPECT_FALSE(dialog.btnOK->isEnabled()) << "nothing typed yet";
      // Decreasing by 5 would turn 1S into -4, which brings the refusal, although 6S alone could
      // become 1S.
      dialog.DecreaseButton->click();
      QTest::keyClicks(dialog.InputField, "5");
      EXPECT_TRUE(dialog.btnOK->isEnabled());
      // Registered before OK is pressed, because the next dialog opens within the same command.
      OnModal<TRenumberForm>(answer);
    } else {
      EXPECT_EQ(dialog.InputField->text(), "5");
      // Increasing by 10 makes 11S of 1S and 16S of 6S, which the last check looks for.
      dialog.IncreaseButton->click();
      dialog.InputField->setText("10");
      // Enter in the field presses OK, as in every dialog of a few plain fields.
      dialog.InputField->setFocus();  // typing there
      QTest::keyClick(dialog.InputField, Qt::Key_Return);
      // Enter has already pressed OK, so the click below must not follow.
      return;
    }
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  };
  OnModal<TRenumberForm>(answer);
  Run(form->ActionNodeRenumber);
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(MessageTexts().back(), "Adjustment causes negative numbers!");
  EXPECT_TRUE(project->FindNode("11S") && project->FindNode("16S"));
}

// The status bar describes the node under the pointer: renumbered by Renumber or renamed in its
// editor, the node is named anew there without waiting for the pointer to move.
TEST_F(MainNodesTest, TheStatusBarNamesTheNodeUnderThePointerAnew) {
  TProject* project = Open();
  ASSERT_TRUE(project);
  Hover(61, 71);
  ASSERT_EQ(Status(), "Pond 2P: Basin");
  // The spy lets the test wait for the status bar to change instead of for a fixed time.
  QSignalSpy told(form->statusBar(), &QStatusBar::messageChanged);
  // What the status bar says once the command is through and the window has told what changed.
  const auto statusAfter = [&](QAction* command) {
    // Forgets earlier changes, so that only a message caused by this command counts.
    told.clear();
    Run(command);
    // The text may change during the command or only later from the event loop. Waiting is needed
    // just in the second case; in the first it would sit out its time limit unless another change
    // came.
    if (told.isEmpty()) told.wait();
    return Status();
  };

  Select({"2P"});
  OnModal<TPickNodeForm>([](TPickNodeForm& picker) { Pick(picker, "22P"); });
  EXPECT_EQ(statusAfter(form->ActionNodeRenumber), "Pond 22P: Basin");

  Select({"22P", "3P"});
  OnModal<TRenumberForm>([](TRenumberForm& dialog) {
    // Insert puts the typed text before the number, so 22P becomes N22P. The pointer has not moved
    // since the hover at the top.
    dialog.InsertButton->click();
    dialog.InputField->setText("N");
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  });
  EXPECT_EQ(statusAfter(form->ActionNodeRenumber), "Pond N22P: Basin");

  Select({"N22P"});
  OnModal<TNodeEditForm>([](TNodeEditForm& editor) {
    editor.NodeName->SetText("Wet basin");
    QTest::mouseClick(editor.btnOK, Qt::LeftButton);
  });
  EXPECT_EQ(statusAfter(form->ActionNodeEdit), "Pond N22P: Wet basin");
}

// An amount of zero brings the dialog back without a message, unlike a refused renumbering, so the
// test counts dialogs and expects no messages at all.
TEST_F(MainNodesTest, RaiseLowerAsksAgainWhileTheAmountIsZero) {
  TProject* project = Open();
  ASSERT_TRUE(project);
  Select({"2P", "3P"});
  int shown = 0;
  std::function<void(TVertAdjustForm&)> answer = [&](TVertAdjustForm& dialog) {
    ++shown;
    EXPECT_EQ(dialog.windowTitle(), "Adjust Elevation of 2 Nodes");
    if (shown == 1) {
      dialog.Adjustment->Field->setText("0");
      OnModal<TVertAdjustForm>(answer);
      QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    } else {
      // Cancel is what ends the round; another zero would ask again.
      QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
    }
  };
  OnModal<TVertAdjustForm>(answer);
  Run(form->ActionNodeRaise);
  EXPECT_EQ(shown, 2);
  EXPECT_TRUE(Messages.Requests.empty());
}

TEST_F(MainNodesTest, MoveToXYRefusesAPlaceOnAnotherNode) {
  TProject* project = Open();
  ASSERT_TRUE(project);
  Select({"6S"});
  int shown = 0;
  std::function<void(TGetXYForm&)> answer = [&](TGetXYForm& dialog) {
    ++shown;
    EXPECT_EQ(dialog.windowTitle(), "Move Subcat 6S to new position");
    // The counter has already gone up, so the first dialog gets 65, 70, which is on another node,
    // and the second gets 40, 10, which is free.
    dialog.X->Field->setText(shown == 1 ? "65" : "40");
    dialog.Y->Field->setText(shown == 1 ? "70" : "10");
    // Only the first dialog is refused, so only then is another answer needed.
    if (shown == 1) OnModal<TGetXYForm>(answer);
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  };
  OnModal<TGetXYForm>(answer);
  Run(form->ActionNodeMoveToXY);
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"Position overlaps another node!"}));
  // The same node object is checked after the move and after the undo, which must put its position
  // back from 40, 10 to 30, 40.
  const TNode* node = project->FindNode("6S");
  EXPECT_DOUBLE_EQ(node->X, 40);
  EXPECT_DOUBLE_EQ(node->Y, 10);
  // Undo Now puts it back.
  Run(form->ActionNodeUndoNow);
  EXPECT_DOUBLE_EQ(node->X, 30);
  EXPECT_DOUBLE_EQ(node->Y, 40);
}

TEST_F(MainNodesTest, RerouteAsksForEachOutflowWithItsCaption) {
  TProject* project = Open();
  ASSERT_TRUE(project);
  Select({"1S"});
  int shown = 0;
  // The picker makes this refusal itself and stays open, so both picks go to one dialog and the
  // answer need not register again. The count therefore equals the number of outflows asked about.
  std::function<void(TPickNodeForm&)> answer = [&](TPickNodeForm& picker) {
    ++shown;
    EXPECT_EQ(picker.windowTitle(), "Route Subcat 1S Primary Outflow to:");
    EXPECT_EQ(picker.cbNumber->currentText(), "2P");
    Pick(picker, "6S");  // refused: the picker stays open
    Pick(picker, "3P");
  };
  OnModal<TPickNodeForm>(answer);
  Run(form->ActionNodeReroute);
  EXPECT_EQ(shown, 1) << "a subcatchment has one outflow";
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"This node cannot accept inflow!"}));
  EXPECT_EQ(project->FindNode("1S")->GetOutflowTarget(1), "3P");
  EXPECT_EQ(project->UndoList.GetItem(0)->ActionName(), "Node Reroute");
}

TEST_F(MainNodesTest, DeleteAsksAndRecordsAnUndoStepForEachNode) {
  TProject* project = Open();
  ASSERT_TRUE(project);
  Select({"2P", "3P"});
  // The pointer rests on one of them: the status bar and the tool tip name it until it goes.
  Hover(61, 71);
  ASSERT_EQ(Status(), "Pond 2P: Basin");
  Messages.Answer(mrNo);
  Run(form->ActionNodeDelete);
  // Answering No must leave all seven nodes in place.
  EXPECT_EQ(project->Nodes.Count(), 7);
  Messages.Answer(mrYes);
  Run(form->ActionNodeDelete);
  EXPECT_EQ(MessageTexts().back(), "Delete 2 selected node(s)?");
  EXPECT_EQ(Numbers(), (std::vector<std::string>{"1S", "5L", "6S", "7P", "8T"}));
  EXPECT_EQ(Status(), "") << "the deleted node's name";
  EXPECT_TRUE(Diagram()->toolTip().isEmpty());
  // Once the command is over, the counts too are of the nodes that remain.
  QApplication::processEvents();
  EXPECT_EQ(form->StatusCounts->text().toStdString(), "5 Nodes 0 Selected");
  KeepPicture(*form, "status-after-delete.png");
  // Two nodes deleted give two steps, so one Undo Now brings back only one of them. The check
  // after it accepts either, as the order is not what is tested.
  EXPECT_EQ(project->UndoList.Count(), 2);
  Run(form->ActionNodeUndoNow);
  EXPECT_TRUE(project->FindNode("2P") || project->FindNode("3P"));
}

TEST_F(MainNodesTest, CutAndPasteMoveNodesKeepingFreeNumbers) {
  TProject* mouse = Open();
  ASSERT_TRUE(mouse);
  TProject* other = form->OpenProject(Copy("Other.pxp"), true);
  ASSERT_TRUE(other);
  // Opening the second project may leave it current, while the selection and the cut are meant for
  // the first.
  form->ActivateProject(mouse);
  Select({"2P", "7P"});
  Key(Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(Numbers(mouse), (std::vector<std::string>{"1S", "3P", "5L", "6S", "8T"}));
  form->ActivateProject(other);
  Run(form->ActionNodePaste);
  // 9P was there before; 2P and 7P were free in this project, so the pasted nodes keep their
  // numbers.
  EXPECT_EQ(Numbers(other), (std::vector<std::string>{"2P", "7P", "9P"}));
  EXPECT_EQ(Selected(other), (std::vector<std::string>{"2P", "7P"}));
  // Pasted again, the numbers are taken: the copies get free ones.
  Run(form->ActionNodePaste);
  // Three nodes and two more copies make five.
  EXPECT_EQ(other->Nodes.Count(), 5);
  // A paste selects what it brought in, so the selection is exactly the new copies.
  for (const std::string& number : Selected(other)) EXPECT_TRUE(number != "2P" && number != "7P");
  EXPECT_FALSE(Shown("not available"));
}

// Paste and cut are steps of their own: Undo Now takes back the newest of them, never an older
// step, and Redo Now brings it again with its data.
TEST_F(MainNodesTest, PasteAndCutAreUndoneAndRedoneByUndoNow) {
  TProject* project = Open();
  ASSERT_TRUE(project);
  TNode* older = project->FindNode("6S");
  // The step is recorded before the move because it has to hold the position to go back to.
  older->RecordUndo(uaNodeMove, false);  // an older step, which Undo Now must not reach first
  older->SetPosition(45, 15);
  Select({"2P"});
  Key(Qt::Key_C, Qt::ControlModifier);
  Run(form->ActionNodePaste);
  ASSERT_EQ(Selected().size(), 1u);
  // The project already has a 2P, so the copy gets another number, which is read from the
  // selection the paste leaves.
  const std::string pasted = Selected().front();
  // Renamed after the paste, so Redo Now passes only if undoing kept the node as it was at that
  // moment, not as it was first pasted.
  project->FindNode(pasted)->SetName("Pasted");
  project->SelectAll(false);
  Run(form->ActionNodeUndoNow);
  EXPECT_EQ(project->FindNode(pasted), nullptr);
  // Undoing the older move would have set X back to 30.
  EXPECT_DOUBLE_EQ(older->X, 45) << "the older step was undone instead";
  Run(form->ActionNodeRedoNow);
  ASSERT_NE(project->FindNode(pasted), nullptr);
  EXPECT_EQ(project->FindNode(pasted)->Name, "Pasted");

  Select({"3P"});
  Key(Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(project->FindNode("3P"), nullptr);
  Run(form->ActionNodeUndoNow);
  EXPECT_NE(project->FindNode("3P"), nullptr);
  // Still 45: taking back the cut must not reach the older move either.
  EXPECT_DOUBLE_EQ(older->X, 45);
  EXPECT_FALSE(Shown("Nothing to undo"));
}

TEST_F(MainNodesTest, APasteThatFailsHalfWayLeavesTheProjectAsItWas) {
  TProject* project = Open();
  ASSERT_TRUE(project);
  const std::vector<std::string> before = Numbers();
  // Clipboard text in the form of a project file. Node 30P can be read, but 31P carries an unknown
  // key, so the failure comes when the first node has already been dealt with and must not stay
  // behind.
  form->NodeClipboard = {"[Pluvexis]", "FileUnits=English", "[NODE]", "Number=30P", "Type=Pond",
                         "XYPos=10 10", "[NODE]", "Number=31P", "Type=Pond", "Bogus=1"};
  Run(form->ActionNodePaste);
  EXPECT_EQ(Numbers(), before);
  EXPECT_TRUE(Shown("Cannot load file")) << (MessageTexts().empty() ? "" : MessageTexts().back());
}

TEST_F(MainNodesTest, AddDataCopiesIntoTheChosenNode) {
  TProject* project = Open();
  ASSERT_TRUE(project);
  Select({"1S"});
  OnModal<TPickNodeForm>([](TPickNodeForm& picker) {
    EXPECT_EQ(picker.windowTitle(), "Add data from Subcat 1S to:");
    Pick(picker, "6S");
  });
  Run(form->ActionNodeAdd);
  // Searching from position 0 finds the text only at the start of the message, so whatever follows
  // it is left unchecked.
  EXPECT_EQ(MessageTexts().back().rfind("Data has been sucessfully copied from Subcat 1S to Subcat 6S", 0), 0u);
  EXPECT_EQ(project->UndoList.GetItem(0)->ActionName(), "Node Add");
}

TEST_F(MainNodesTest, TheUndoHistoryCarriesOutAStepAsUndoNowWould) {
  TProject* project = Open();
  ASSERT_TRUE(project);
  // An empty list: one "(empty)" row and nothing to do.
  OnModal<TUndoHistoryForm>([](TUndoHistoryForm& history) {
    // Cell takes the column first, then the row; row 0 holds the headings, so row 1 is the first
    // step.
    EXPECT_EQ(history.Table->Cell(1, 1), "(empty)");
    EXPECT_FALSE(history.btnUndo->isEnabled());
    EXPECT_FALSE(history.btnRedo->isEnabled());
    EXPECT_FALSE(history.btnRemove->isEnabled());
    // Nothing else closes the dialog here, and the command would wait for it.
    history.reject();
  });
  Run(form->ActionNodeUndoHistory);

  TNode* node = project->FindNode("6S");
  node->RecordUndo(uaNodeMove, false);
  node->SetPosition(45, 15);
  Select({"6S"});
  OnModal<TUndoHistoryForm>([&](TUndoHistoryForm& history) {
    // With a node selected, the history opens limited to the steps of the selected nodes.
    EXPECT_TRUE(history.btnSelectedNodes->isChecked());
    EXPECT_EQ(history.btnSelectedNodes->text(), "1 Selected Node(s)");
    const std::vector<std::string> row = {history.Table->Cell(1, 1), history.Table->Cell(2, 1),
                                          history.Table->Cell(3, 1), history.Table->Cell(4, 1),
                                          history.Table->Cell(5, 1)};
    EXPECT_EQ(row, (std::vector<std::string>{"Undo", "Node Move", "Subcat", "6S", "OK Selected "}));
    KeepPicture(history, "history.png");
    // Each heading shows whole ("Category" was cut to "Categor").
    const QHeaderView& header = *history.Table->horizontalHeader();
    // The table counts its five columns from 1 and the header its sections from 0, hence the minus
    // one. The 8 pixels leave room around the heading's text.
    for (int column = 1; column < 6; ++column) {
      const QString heading = QString::fromStdString(history.Table->Cell(column, 0));
      EXPECT_GE(header.sectionSize(column - 1), header.fontMetrics().horizontalAdvance(heading) + 8)
          << heading.toStdString();
    }
    QTest::mouseClick(history.btnUndo, Qt::LeftButton);
    // The item ran and was freed; the table shows the redo step that replaced it.
    EXPECT_EQ(history.Table->Cell(1, 1), "Redo");
    // Redo has to be enabled only if row 1 is the current row; with another row current, the
    // button's state is not checked.
    EXPECT_TRUE(history.btnRedo->isEnabled() || history.Table->Row() != 1);
    // The new limit takes effect with OK. Zero keeps no steps, so even the redo step just made is
    // gone at the end.
    history.MaxUndo->Field->setText("0");
    QTest::mouseClick(history.btnOK, Qt::LeftButton);
    EXPECT_FALSE(history.isVisible());
    // Closes a dialog that OK failed to close, so that a failing test does not wait for ever.
    if (history.isVisible()) history.reject();
  });
  Run(form->ActionNodeUndoHistory);
  // The first message is the question asked before the step was carried out, naming the step and
  // its node.
  EXPECT_EQ(Messages.Requests.front().Text,
            "Move Subcat 6S\r\rA corresponding redo/undo item will be placed at the top of the list."
            "\r\r\r");  // room for the check box that stops the question
  EXPECT_DOUBLE_EQ(node->X, 30);
  EXPECT_DOUBLE_EQ(node->Y, 40);
  EXPECT_EQ(Settings().MaxUndoSteps, 0);
  EXPECT_EQ(project->UndoList.Count(), 0) << "no undo steps kept";
}

}  // namespace
