// Undo and redo of node edits, deletions, renumbering, rerouting, moves and data additions:
// snapshots, the opposite steps, coalescing, the step limit and renumber tracking.
#include "project/Undo.h"

#include <gmock/gmock.h>

#include "TestNodes.h"

namespace {

using ::testing::HasSubstr;

// A link that accepts another link's data, as the node types that add data do.
class TAddingNode : public TPassNode {
public:
  using TPassNode::TPassNode;
  bool CanAddData() const override { return true; }
};

class UndoTest : public NodeProjectTest {
protected:
  TUndoList& List() { return Project.UndoList; }
  TUndoItem& Newest() { return *List().GetItem(0); }
  TNode* Pond(const std::string& number) { return Project.CreateNode(ntPond, number); }
  // Executes the newest item and checks that its opposite took its place.
  void ExecuteNewest() {
    const bool wasRedo = Newest().IsRedo;
    const uint8_t action = Newest().Action;
    const int count = List().Count();
    Newest().Execute();
    ASSERT_EQ(List().Count(), count);
    EXPECT_EQ(Newest().IsRedo, !wasRedo);
    EXPECT_EQ(Newest().Action, action);
  }
};

TEST_F(UndoTest, EditIsUndoneAndRedone) {
  TNode* pond = Pond("1P");
  pond->SetName("Before");
  pond->X = 7;  // not part of an edit snapshot
  pond->RecordUndo(uaNodeEdit, false);
  EXPECT_EQ(List().Count(), 1);
  EXPECT_EQ(Newest().Node, pond);
  EXPECT_EQ(Newest().NodeLabel(), "Pond 1P");
  EXPECT_EQ(Newest().DirectionName(), "Undo");

  pond->SetName("After");
  pond->SetBaseFlow(3);
  pond->X = 9;
  ExecuteNewest();
  EXPECT_EQ(pond->Name, "Before");
  EXPECT_EQ(pond->BaseFlow, 0);
  EXPECT_EQ(pond->X, 9);  // an edit leaves the position alone
  EXPECT_EQ(Newest().DirectionName(), "Redo");

  ExecuteNewest();
  EXPECT_EQ(pond->Name, "After");
  EXPECT_EQ(pond->BaseFlow, 3);
}

TEST_F(UndoTest, SnapshotValuesAreReadInTheUnitsTheyWereWrittenIn) {
  TNode* pond = Pond("1P");
  pond->SetBaseFlow(10);  // cfs, the project calculates in English units
  pond->RecordUndo(uaNodeEdit, false);
  pond->SetBaseFlow(0);
  Project.FileUnits = TUnitsSystem::Metric;
  ExecuteNewest();
  EXPECT_DOUBLE_EQ(pond->BaseFlow, 10);
  EXPECT_EQ(Project.ReadingUnits, TUnitsSystem::English);  // put back after the read
  EXPECT_EQ(Newest().FileUnits, TUnitsSystem::Metric);
}

TEST_F(UndoTest, DeletionIsUndoneWithPositionAndOutflowsAndRedone) {
  Pond("2P");
  TNode* pond = Pond("1P");
  pond->SetName("Basin");
  pond->SetPosition(3, 4);
  pond->SetOutflow(1, "2P");
  pond->RecordUndo(uaNodeDelete, false);
  EXPECT_EQ(Newest().Node, nullptr);  // the node is about to go
  delete pond;
  ASSERT_EQ(Project.FindNode("1P"), nullptr);

  ExecuteNewest();
  TNode* restored = Project.FindNode("1P");
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->Type, ntPond);
  EXPECT_EQ(restored->Name, "Basin");
  EXPECT_EQ(restored->X, 3);
  EXPECT_EQ(restored->Y, 4);
  EXPECT_EQ(restored->GetOutflowTarget(1), "2P");
  EXPECT_EQ(Newest().Node, restored);
  EXPECT_TRUE(Newest().Lines.empty());

  ExecuteNewest();
  EXPECT_EQ(Project.FindNode("1P"), nullptr);
  EXPECT_EQ(Newest().Node, nullptr);
  EXPECT_FALSE(Newest().Lines.empty());
}

TEST_F(UndoTest, UndoneDeletionTakesTheNextFreeNumberWhenItsOwnIsTaken) {
  TNode* pond = Pond("1P");
  pond->SetName("Old");
  pond->RecordUndo(uaNodeDelete, false);
  delete pond;
  Pond("1P")->SetName("New");

  ExecuteNewest();
  EXPECT_EQ(Project.FindNode("1P")->Name, "New");
  ASSERT_NE(Project.FindNode("2P"), nullptr);
  EXPECT_EQ(Project.FindNode("2P")->Name, "Old");
  EXPECT_EQ(Newest().NodeNumber, "2P");
}

TEST_F(UndoTest, RenumberingIsTrackedByOlderSteps) {
  TNode* reach = Project.CreateNode(ntReach, "4R");
  reach->RecordUndo(uaNodeMove, false);
  reach->SetPosition(5, 5);
  reach->SetNumber("5R");
  reach->RecordUndo(uaNodeRenumber, false, "4R");
  EXPECT_EQ(List().GetItem(1)->NodeNumber, "5R");  // the move follows the node
  EXPECT_EQ(Newest().OtherNumber, "4R");
  reach->RecordUndo(uaNodeEdit, false);
  reach->SetName("Edited");

  ExecuteNewest();  // the edit finds 5R
  EXPECT_EQ(reach->Name, "(new Reach)");
  List().GetItem(1)->Execute();  // the renumbering
  EXPECT_EQ(reach->Number, "4R");
  ASSERT_EQ(List().Count(), 3);
  EXPECT_EQ(Newest().NodeNumber, "4R");  // the redo of the renumbering
  EXPECT_EQ(Newest().OtherNumber, "5R");
  EXPECT_EQ(List().GetItem(1)->NodeNumber, "4R");  // the edit's redo reads 4R again
  EXPECT_EQ(List().GetItem(2)->NodeNumber, "4R");  // so does the move
  List().GetItem(2)->Execute();
  EXPECT_EQ(reach->X, 0);

  // Redoing the renumbering brings 5R back.
  List().GetItem(1)->Execute();
  EXPECT_EQ(reach->Number, "5R");
}

TEST_F(UndoTest, RefusedStepsStayListedAndChangeNothing) {
  struct Case {
    const char* name;
    std::function<void(TProject&)> setup;
    const char* message;
  };
  const Case cases[] = {
      {"node gone",
       [](TProject& project) {
         TNode* pond = project.CreateNode(ntPond, "1P");
         pond->RecordUndo(uaNodeEdit, false);
         delete pond;
       },
       "Unable to Undo Node Edit\r\rNode not found: Pond 1P"},
      {"number now another type",
       [](TProject& project) {
         TNode* pond = project.CreateNode(ntPond, "1P");
         pond->RecordUndo(uaNodeMove, false);
         delete pond;
         project.CreateNode(ntReach, "1P");
       },
       "Unable to Undo Node Move\r\rNode not found: Pond 1P"},
      {"number in use",
       [](TProject& project) {
         TNode* reach = project.CreateNode(ntReach, "4R");
         reach->SetNumber("5R");
         reach->RecordUndo(uaNodeRenumber, false, "4R");
         project.CreateNode(ntReach, "4R");
       },
       "Unable to restore the node number: 4R\r\rThe number is already in use."},
      {"no number to restore",  // would leave the node without a number
       [](TProject& project) {
         project.CreateNode(ntReach, "4R")->RecordUndo(uaNodeRenumber, false, "");
       },
       "Unable to restore the node number: \r\rThe number is already in use."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Project.Nodes.Clear();
    List().Clear();
    c.setup(Project);
    const int nodes = Project.Nodes.Count();
    try {
      Newest().Execute();
      ADD_FAILURE() << "no warning";
    } catch (const EUndoWarning& warning) {
      EXPECT_EQ(warning.Message, c.message);
      EXPECT_EQ(warning.HelpContext, 3160);
    }
    EXPECT_EQ(List().Count(), 1);
    EXPECT_EQ(Project.Nodes.Count(), nodes);
  }
}

TEST_F(UndoTest, ACaseChangeOfTheOwnNumberCanBeUndone) {
  TNode* reach = Project.CreateNode(ntReach, "4r");
  reach->SetNumber("4R");
  reach->RecordUndo(uaNodeRenumber, false, "4r");
  ExecuteNewest();
  EXPECT_EQ(reach->Number, "4r");
}

TEST_F(UndoTest, RerouteRestoresEveryOutflowAndMoveThePosition) {
  for (const char* number : {"2P", "3P", "4P"}) Pond(number);
  TNode* pond = Pond("1P");
  pond->SetOutflow(1, "2P");
  pond->SetOutflow(3, "3P");
  pond->RecordUndo(uaNodeReroute, false);
  pond->SetOutflow(1, "");
  pond->SetOutflow(2, "4P");
  pond->SetOutflow(3, "");
  ExecuteNewest();
  EXPECT_EQ(pond->GetOutflowTarget(1), "2P");
  EXPECT_EQ(pond->GetOutflowTarget(2), "");
  EXPECT_EQ(pond->GetOutflowTarget(3), "3P");
  ExecuteNewest();
  EXPECT_EQ(pond->GetOutflowTarget(1), "");
  EXPECT_EQ(pond->GetOutflowTarget(2), "4P");

  pond->SetPosition(1.5, -2);
  pond->RecordUndo(uaNodeMove, false);
  pond->SetPosition(10, 20);
  ExecuteNewest();
  EXPECT_EQ(pond->X, 1.5);
  EXPECT_EQ(pond->Y, -2);
  ExecuteNewest();
  EXPECT_EQ(pond->X, 10);
}

TEST_F(UndoTest, RepeatedMovesAndReroutesOfOneNodeAreOneStep) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, uint8_t>> steps;  // node, action
    int expected;
  };
  const Case cases[] = {
      {"two moves", {{"1P", uaNodeMove}, {"1P", uaNodeMove}}, 1},
      {"two reroutes", {{"1P", uaNodeReroute}, {"1P", uaNodeReroute}}, 1},
      {"move, reroute, move", {{"1P", uaNodeMove}, {"1P", uaNodeReroute}, {"1P", uaNodeMove}}, 3},
      {"moves of two nodes", {{"1P", uaNodeMove}, {"2P", uaNodeMove}}, 2},
      {"two edits", {{"1P", uaNodeEdit}, {"1P", uaNodeEdit}}, 2},
  };
  Pond("1P");
  Pond("2P");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    List().Clear();
    for (const auto& [number, action] : c.steps) Project.FindNode(number)->RecordUndo(action, false);
    EXPECT_EQ(List().Count(), c.expected);
  }
}

TEST_F(UndoTest, TheStepLimitDropsTheOldestAndZeroRecordsNothing) {
  TNode* pond = Pond("1P");
  Settings().MaxUndoSteps = 3;
  for (const char* name : {"a", "b", "c", "d"}) {
    pond->SetName(name);
    pond->RecordUndo(uaNodeEdit, false);
  }
  ASSERT_EQ(List().Count(), 3);
  EXPECT_THAT(Newest().Lines, ::testing::Contains("Name=d"));
  EXPECT_THAT(List().GetItem(2)->Lines, ::testing::Contains("Name=b"));  // "a" was dropped

  Settings().MaxUndoSteps = 0;
  List().Clear();
  pond->RecordUndo(uaNodeEdit, false);
  pond->RecordUndo(uaNodeMove, false);
  EXPECT_EQ(List().Count(), 0);
}

TEST_F(UndoTest, AddingDataRecordsAStepOfTheTarget) {
  auto* source = Add<TAddingNode>("1L");
  auto* target = Add<TAddingNode>("2L");
  target->SetName("Target");
  source->AddDataTo(target);
  ASSERT_EQ(List().Count(), 1);
  EXPECT_EQ(Newest().Action, uaNodeAdd);
  EXPECT_EQ(Newest().ActionName(), "Node Add");
  EXPECT_EQ(Newest().Node, target);
  target->SetName("Changed");
  ExecuteNewest();
  EXPECT_EQ(target->Name, "Target");
}

TEST_F(UndoTest, ADestroyedNodeIsForgottenAndFoundAgainByNumber) {
  TNode* pond = Pond("1P");
  pond->SetPosition(2, 2);
  pond->RecordUndo(uaNodeMove, false);
  delete pond;
  EXPECT_EQ(Newest().Node, nullptr);
  TNode* again = Pond("1P");
  again->SetPosition(8, 8);
  ExecuteNewest();
  EXPECT_EQ(again->X, 2);
  EXPECT_EQ(Newest().Node, again);
}

TEST_F(UndoTest, AReadErrorIsShownAndTheStepStillCounts) {
  TNode* pond = Pond("1P");
  pond->RecordUndo(uaNodeEdit, false);
  Newest().Lines.push_back("LargeAreas=maybe");
  ExecuteNewest();
  ASSERT_EQ(Dialogs.Requests.size(), 1u);
  EXPECT_THAT(Dialogs.Requests[0].Text, HasSubstr("Internal Error:\rUnable to undo node\r\r"));
  EXPECT_THAT(Dialogs.Requests[0].Text, HasSubstr("maybe"));
  EXPECT_EQ(Dialogs.Requests[0].HelpContext, 9900);
}

TEST_F(UndoTest, ItemTexts) {
  const char* names[] = {"Node Edit", "Node Delete", "Node Renumber", "Node Reroute",
                         "Node Move", "Node Add", "Node New", "(unknown)"};
  for (uint8_t action = 0; action <= 7; ++action) {
    SCOPED_TRACE(action);
    EXPECT_EQ(TUndoItem(&Project, action, false).ActionName(), names[action]);
  }
  EXPECT_EQ(TUndoItem(&Project, 200, true).ActionName(), "(unknown)");
  EXPECT_EQ(TUndoItem(&Project, 0, true).DirectionName(), "Redo");
}

}  // namespace
