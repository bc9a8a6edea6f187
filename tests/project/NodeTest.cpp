// The node base class: natural number order, renumbering and rewiring, invalidation downstream,
// leaving the project when freed, setters, tailwater, labels and messages.
#include "project/Node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "TestNodes.h"
#include "platform/RecordingCanvas.h"
#include "project/Hydro.h"

namespace {

class NodeTest : public NodeProjectTest {};

TEST(NodeNumberOrder, LeadingDigitsCompareAsNumbersWithoutCase) {
  struct Case {
    const char* name;
    const char* a;
    const char* b;
    int expected;
  };
  const Case cases[] = {
      {"2 before 10", "2", "10", -1},
      {"12 after 9", "12", "9", 1},
      {"12 before 12A", "12", "12A", -1},
      {"A1 after 9", "A1", "9", 1},
      {"case is ignored", "3p", "3P", 0},
      {"digits then letters", "2R", "10P", -1},
      {"letters compare as text", "B", "a", 1},
      {"nine digits are not padded further", "123456789", "99", 1},
  };
  TProject project;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TNode a(&project, ntSubcat);
    TNode b(&project, ntSubcat);
    a.Number = c.a;
    b.Number = c.b;
    EXPECT_EQ(CompareNodeNumbers(&a, &b), c.expected);
    EXPECT_EQ(CompareNodeNumbersDesc(&a, &b), -c.expected);
  }
  EXPECT_EQ(NodeNumberKey("12b"), "000000012B");  // seven zeros: nine digits
}

TEST_F(NodeTest, RenumberingRewiresOutflows) {
  struct Case {
    const char* name;
    std::function<void(TProject&)> check;
  };
  // Each case starts from: 1S -> 5P, 2S -> 7R (missing), 5P -> (none).
  const Case cases[] = {
      {"a number another node holds is refused",
       [](TProject& p) {
         TNode* pond = p.FindNode("5P");
         pond->SetNumber("1s");
         EXPECT_EQ(pond->Number, "5P");
         EXPECT_EQ(p.FindNode("1S")->GetOutflowTarget(1), "5P");
       }},
      {"another spelling of its own number is allowed and rewired",
       [](TProject& p) {
         p.FindNode("5P")->SetNumber("5p");
         EXPECT_EQ(p.FindNode("1S")->GetOutflowTarget(1), "5p");
         EXPECT_EQ(p.LastNumber, "5p");
       }},
      {"a new number rewires the nodes that routed to the old one",
       [](TProject& p) {
         p.FindNode("5P")->SetNumber("6P");
         EXPECT_EQ(p.FindNode("1S")->GetOutflowTarget(1), "6P");
       }},
      {"a dangling outflow connects to the node that takes its number",
       [](TProject& p) {
         p.FindNode("5P")->SetNumber("7R");
         EXPECT_EQ(p.FindNode("2S")->GetOutflowTarget(1), "7R");
         EXPECT_EQ(p.FindNode("1S")->GetOutflowTarget(1), "7R");
       }},
      {"an outflow to its own new number is dropped",
       [](TProject& p) {
         TNode* node = p.FindNode("2S");
         node->SetNumber("7R");
         EXPECT_EQ(node->GetOutflowTarget(1), "");
       }},
      {"an outflow set to the node's own number is stored empty",
       [](TProject& p) {
         TNode* pond = p.FindNode("5P");
         pond->SetOutflow(1, " 5p ");
         EXPECT_EQ(pond->GetOutflowTarget(1), "");
         EXPECT_FALSE(pond->HasAnyOutflow());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Project.Nodes.Clear();
    Source("1S")->SetOutflow(1, "5P");
    Source("2S")->SetOutflow(1, "7R");
    Pass("5P");
    c.check(Project);
  }
}

// Giving a brand-new node (number still empty) its first number used to rewrite every empty
// outflow in the project, its own included, to point at it.
TEST_F(NodeTest, FirstNumberOfANewNodeLeavesOpenOutflowsOpen) {
  TSourceNode* open = Source("1S");
  ASSERT_FALSE(open->HasAnyOutflow());
  TNode* created = Project.CreateNode(ntPond);
  EXPECT_EQ(created->Number, "1P");
  EXPECT_FALSE(open->HasAnyOutflow());
  EXPECT_FALSE(created->HasAnyOutflow());
  EXPECT_FALSE(created->HasInflows());
}

TEST_F(NodeTest, ChangeInvalidatesDownstreamOnly) {
  // 1S -> 2L -> 3L -> 4L, and 5S -> 4L beside them; 6L stands alone.
  TSourceNode* s1 = Source("1S");
  TPassNode* l2 = Pass("2L");
  TPassNode* l3 = Pass("3L");
  TPassNode* l4 = Pass("4L");
  TSourceNode* s5 = Source("5S");
  TPassNode* l6 = Pass("6L");
  Chain({s1, l2, l3, l4});
  s5->SetOutflow(1, "4L");
  for (TNode* node : Project.Nodes) node->Calculated = true;

  l2->SetBaseFlow(0.5);

  EXPECT_TRUE(s1->Calculated);
  EXPECT_FALSE(l2->Calculated);
  EXPECT_FALSE(l3->Calculated);
  EXPECT_FALSE(l4->Calculated);
  EXPECT_TRUE(s5->Calculated);
  EXPECT_TRUE(l6->Calculated);
}

// A node being freed is out of its project before any part of it goes: its own destructor, and
// whatever its going sets off, no longer find or list it. The report windows of the project and
// of the node downstream drop it at once and rebuild once, after it has gone.
TEST_F(NodeTest, AFreedNodeLeavesBeforeItsPartsGoAndWindowsRebuildOnceItHasGone) {
  struct TSeen {
    const TNode* Node = nullptr;
    bool Destroyed = false;
    bool FoundWhileDestroyed = true;
    bool ListedWhileDestroyed = true;
    std::vector<std::string> Log;
  } seen;
  class TWitnessNode : public TPassNode {
  public:
    using TPassNode::TPassNode;
    ~TWitnessNode() override {
      Seen->FoundWhileDestroyed = Project->FindNode(Number) != nullptr;
      Seen->ListedWhileDestroyed = Project->Nodes.IndexOf(this) >= 0;
      Seen->Destroyed = true;
    }
    TSeen* Seen = nullptr;
  };
  class TWindow : public TReportWindow {
  public:
    TWindow(TSeen& seen, TProject& project, std::string name)
        : Seen(seen), Project(project), Name(std::move(name)) {}
    void UpdateReport() override { Refreshed("update"); }
    void ShowUpdating() override { Refreshed("updating"); }
    void ForgetNode(TNode* node) override {
      Seen.Log.push_back(Name + (node == Seen.Node ? " forgets it" : " forgets another"));
    }
    void Refreshed(const std::string& how) {
      const bool gone = Seen.Destroyed && !Project.FindNode("2L") && Project.Nodes.Count() == 2;
      Seen.Log.push_back(Name + " " + how + (gone ? " after" : " before it has gone"));
    }
    TSeen& Seen;
    TProject& Project;
    std::string Name;
  };

  TSourceNode* source = Source("1S");
  auto* witness = Add<TWitnessNode>("2L");
  TPassNode* last = Pass("3L");
  Chain({source, witness, last});
  witness->Seen = &seen;
  seen.Node = witness;
  for (TNode* node : Project.Nodes) node->Calculated = true;
  TWindow projectWindow(seen, Project, "project");
  TWindow lastWindow(seen, Project, "3L");
  Project.AddReportWindow(&projectWindow);
  last->AddReportWindow(&lastWindow);

  // Freed as the program frees a node it finds (the allocation out of sight: g++'s check of new
  // against delete does not know that a destroying delete gives the room back as allocated).
  delete Project.FindNode("2L");
  EXPECT_TRUE(seen.Destroyed);
  EXPECT_FALSE(seen.FoundWhileDestroyed);
  EXPECT_FALSE(seen.ListedWhileDestroyed);
  EXPECT_EQ(seen.Log, (std::vector<std::string>{"project forgets it", "project updating after",
                                                "3L updating after"}));
  EXPECT_FALSE(last->Calculated) << "what it fed is calculated again";
  EXPECT_TRUE(source->Calculated);
  EXPECT_EQ(source->GetOutflowTarget(1), "2L") << "the routing to it stays, as the user drew it";
  Project.ReportWindows.clear();
  last->ReportWindows.clear();
}

// A project freed with its windows open closes them before its nodes go: a window left open
// would be rebuilt once for every node that leaves, from the nodes still left.
TEST_F(NodeTest, AFreedProjectClosesItsWindowsBeforeItsNodesGo) {
  class TWindow : public TReportWindow {
  public:
    TWindow(std::vector<std::string>& log, TReportWindowList& list) : Log(log), List(list) {}
    void UpdateReport() override { Log.push_back("update"); }
    void ShowUpdating() override { Log.push_back("updating"); }
    void CloseAndRelease() override {
      Log.push_back("closed");
      List.erase(std::find(List.begin(), List.end(), this));
    }
    std::vector<std::string>& Log;
    TReportWindowList& List;
  };
  std::vector<std::string> log;
  auto project = std::make_unique<TProject>();
  TNode* previous = nullptr;
  for (const char* number : {"1S", "2L", "3L", "4L"}) {
    TNode* node = number[1] == 'S' ? static_cast<TNode*>(new TSourceNode(project.get()))
                                   : new TPassNode(project.get());
    node->AfterCreate();
    node->SetNumber(number);
    project->Nodes.Add(node);
    if (previous) previous->SetOutflow(1, number);
    node->Calculated = true;
    previous = node;
  }
  TWindow projectWindow(log, project->ReportWindows);
  TWindow nodeWindow(log, previous->ReportWindows);
  project->AddReportWindow(&projectWindow);
  previous->AddReportWindow(&nodeWindow);

  project.reset();
  EXPECT_EQ(log, (std::vector<std::string>{"closed", "closed"}));
}

TEST_F(NodeTest, RetargetingInvalidatesOldAndNewTargets) {
  TSourceNode* s1 = Source("1S");
  TPassNode* l2 = Pass("2L");
  TPassNode* l3 = Pass("3L");
  s1->SetOutflow(1, "2L");
  for (TNode* node : Project.Nodes) node->Calculated = true;
  s1->SetOutflow(1, "3L");
  EXPECT_TRUE(s1->Calculated);
  EXPECT_FALSE(l2->Calculated);
  EXPECT_FALSE(l3->Calculated);
}

TEST_F(NodeTest, SettersCompareFirst) {
  TPassNode* node = Pass("1L");
  node->Calculated = true;
  Project.ClearModified();
  node->Modified = false;

  node->SetAreaMult(1.0);  // the default: no change
  node->SetName(node->Name);
  EXPECT_FALSE(node->Modified);
  EXPECT_FALSE(Project.Modified);
  EXPECT_TRUE(node->Calculated);

  node->SetAreaMult(0.5);
  EXPECT_TRUE(node->Modified);
  EXPECT_TRUE(Project.Modified);
  EXPECT_FALSE(node->Calculated);

  node->Calculated = true;
  node->SetPosition(3, 4);  // redraw and modified, no recalculation
  EXPECT_TRUE(node->Calculated);

  TMannings mannings{0.013, "Concrete"};
  TMannings stored;
  EXPECT_TRUE(node->SetManningsField(stored, mannings));
  EXPECT_FALSE(node->SetManningsField(stored, mannings));
}

TEST_F(NodeTest, TailwaterSettingsAndElevations) {
  TPassNode* node = Pass("1L");
  node->SetTailwater(1, {TTailwaterMode::FixedElevation, 100});
  node->SetTailwater(1, {TTailwaterMode::Automatic, 5});  // leaves the setting alone
  EXPECT_EQ(node->GetTailwater(1).Mode, TTailwaterMode::FixedElevation);
  EXPECT_EQ(node->TailwaterElevation(1, 105, 0), 100);

  node->SetTailwater(2, {TTailwaterMode::BelowHeadwater, 0.5});
  EXPECT_EQ(node->TailwaterElevation(2, 105, 0), 104.5);
  EXPECT_EQ(node->TailwaterElevation(3, 105, 0), NoElevation);
  EXPECT_EQ(node->GetTailwater(0).Mode, TTailwaterMode::FreeDischarge);

  node->Modified = false;
  node->AdjustElevations(2);  // not described: nothing moves
  EXPECT_EQ(node->GetTailwater(1).Value, 100);
}

TEST_F(NodeTest, LabelsAndDefaults) {
  TNode* pond = Project.CreateNode(ntPond, "3P");
  EXPECT_EQ(pond->Name, "(new Pond)");
  EXPECT_FALSE(pond->HasOwnName());
  EXPECT_EQ(pond->GetLabel(), "Pond 3P");
  pond->SetName("Detention");
  EXPECT_EQ(pond->GetLabelWithName(), "Pond 3P: Detention");
  EXPECT_EQ(pond->GetLongLabel(), "Pond 3P: Detention");
  EXPECT_TRUE(pond->HasOwnName());
  EXPECT_EQ(Project.CreateNode(ntText)->GetLongLabel(), "Text/Image 1T: (new Text)");
  EXPECT_EQ(pond->ElevIntervals, 100);
  EXPECT_EQ(pond->AreaMult, 1.0);
}

TEST_F(NodeTest, InvalidOutflowIndexIsAnInternalError) {
  TPassNode* node = Pass("1L");
  EXPECT_EQ(&node->GetOutflow(-1), node->OutflowTotal.get());
  EXPECT_EQ(node->GetOutflow(2).Name, "Secondary Outflow");
  try {
    node->GetOutflow(4);
    FAIL() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message, "Internal error: Invalid outflow index 4");
    EXPECT_EQ(error.HelpContext, 9900);
  }
}

TEST_F(NodeTest, MessagesTakeTheLabelAfterTheirColon) {
  TNode* pond = Project.CreateNode(ntPond, "3P");
  EXPECT_EQ(pond->FormatMessage("[85] Warning: Oscillations"), "[85] Warning: Pond 3P Oscillations");
  EXPECT_EQ(pond->FormatMessage("No colon here"), "Pond 3P: No colon here");
  pond->AddMessage("[88] Warning: Qout>Qin");
  pond->AddMessage("second");
  EXPECT_EQ(pond->MessageCount(), 2);
  pond->AddMessage("");
  EXPECT_EQ(pond->MessageCount(), 0);
}

TEST_F(NodeTest, ImportExclusionsApplyToSubcatchmentsOnly) {
  Project.ImportItems.set(imArea).set(imHotTrack);
  TNode* subcat = Project.CreateNode(ntSubcat);
  TNode* pond = Project.CreateNode(ntPond);
  EXPECT_TRUE(subcat->CanAutoImport(imNil));
  EXPECT_TRUE(subcat->IsAutoImported(imArea));
  EXPECT_FALSE(subcat->CanAutoImport(imTc));  // not in the project's items
  EXPECT_FALSE(pond->CanAutoImport(imNil));

  subcat->SetAutoImport(imArea, false);
  EXPECT_TRUE(subcat->IsImportExcluded(imNil));
  EXPECT_FALSE(subcat->IsAutoImported(imArea));
  pond->SetAutoImport(imArea, false);  // does not apply: nothing to exclude
  EXPECT_TRUE(pond->NoImport.none());
  subcat->SetAutoImport(imArea, true);
  EXPECT_TRUE(subcat->IsAutoImported(imArea));
}

class FakeClock : public TClockService {
public:
  double Now() const override { return Time; }
  double Time = 45000.25;
};

TEST_F(NodeTest, SelectingStampsTheTime) {
  FakeClock clock;
  ShellServices().Clock = &clock;
  TNode* a = Project.CreateNode(ntPond);
  TNode* b = Project.CreateNode(ntPond);
  a->SetSelected(true);
  clock.Time += 1;
  b->SelectOnly();
  EXPECT_FALSE(a->Selected);
  EXPECT_TRUE(b->Selected);
  EXPECT_EQ(b->SelectTime, 45001.25);
  EXPECT_EQ(CompareNodeSelectTime(a, b), -1);
}

TEST(NodeProfileExtents, CombineByRule) {
  const TProfileExtents a{1, 5, 0, 2, 9, 7, 8};
  const TProfileExtents b{2, 6, 0, 1, 8, 0, 0};
  const TProfileExtents sum = AddProfileExtents(a, b);
  EXPECT_EQ(sum, (TProfileExtents{3, 6, 8, 1, 9, 7, 8}));
}

TEST_F(NodeTest, StageChangesReachUpstreamStageUsersOnly) {
  // 1S -> 2L (reads its tailwater from downstream) -> 3L (has a stage); 4L -> 3L reads nothing.
  TSourceNode* source = Source("1S");
  TPassNode* reader = Pass("2L");
  TPassNode* stage = Pass("3L");
  TPassNode* plain = Pass("4L");
  reader->ReadsStage = true;
  stage->StageNode = true;
  Chain({source, reader, stage});
  plain->SetOutflow(1, "3L");
  for (TNode* node : Project.Nodes) node->Calculated = true;

  stage->SetBaseFlow(1);

  EXPECT_FALSE(stage->Calculated);
  EXPECT_FALSE(reader->Calculated);
  EXPECT_TRUE(plain->Calculated);
  EXPECT_TRUE(source->Calculated);
}

TEST_F(NodeTest, NodesThatReferToAnotherFollowItsChangesWhileFlowMatchDevicesExist) {
  TSourceNode* source = Source("1S");
  TPassNode* referrer = Pass("2L");
  referrer->RefersTo = "1S";
  for (TNode* node : Project.Nodes) node->Calculated = true;
  source->SetBaseFlow(1);
  EXPECT_TRUE(referrer->Calculated);  // no Flow Match device: references do not count

  Project.AddFlowPull(referrer);
  for (TNode* node : Project.Nodes) node->Calculated = true;
  source->SetBaseFlow(2);
  EXPECT_FALSE(referrer->Calculated);
}

// Only the nodes with Flow Match devices are asked: reading a file of thousands of nodes set each
// outflow by asking every node.
TEST_F(NodeTest, OnlyNodesWithFlowMatchDevicesAreAskedWhetherTheyReferToAChangedNode) {
  TSourceNode* source = Source("1S");
  TPassNode* referrer = Pass("2L");
  TPassNode* plain = Pass("3L");
  referrer->RefersTo = "1S";
  Project.AddFlowPull(referrer);
  // A device of a node outside the list (a copy in an editor) counts, but its node is not asked.
  TPassNode outside(&Project);
  outside.RefersTo = "1S";
  Project.AddFlowPull(&outside);
  for (TNode* node : Project.Nodes) node->Calculated = true;
  outside.Calculated = true;
  source->SetOutflow(1, "3L");
  EXPECT_FALSE(referrer->Calculated);
  EXPECT_TRUE(outside.Calculated);
  EXPECT_EQ(plain->RefersAsked, 0);
  EXPECT_EQ(outside.RefersAsked, 0);
  Project.RemoveFlowPull(&outside);
  EXPECT_EQ(Project.FlowPullCount(), 1);
}

TEST_F(NodeTest, DownstreamStage) {
  TPassNode* upstream = Pass("1L");
  TPassNode* stage = Pass("2L");
  upstream->SetOutflow(1, "2L");
  stage->StageNode = true;
  stage->Elevation->SetT0(600);
  stage->Elevation->SetDt(60);
  for (double v : {101.0, 103.0}) stage->Elevation->SetValue(stage->Elevation->Count(), v);

  EXPECT_EQ(upstream->DownstreamStageAt(1, 630), 102);
  EXPECT_EQ(upstream->TailwaterAtStep(1, 1), 103);
  EXPECT_EQ(upstream->DownstreamStageAt(1, 0), NoElevation);  // before its series, no InitialTW
  EXPECT_EQ(upstream->TailwaterAtStep(1, -1), NoElevation);
  Project.SetInitialTW(true);
  EXPECT_EQ(upstream->DownstreamStageAt(1, 0), 99);
  EXPECT_EQ(upstream->TailwaterAtStep(1, -1), 99);
  EXPECT_EQ(upstream->DownstreamStageAt(2, 630), NoElevation);  // no target

  upstream->ReadsStage = true;  // tailwater settings give way to the downstream stage
  upstream->SetTailwater(1, {TTailwaterMode::FixedElevation, 50});
  EXPECT_EQ(upstream->TailwaterElevation(1, 200, 630), 102);
}

TEST_F(NodeTest, MergeTakesWhatTheMaskAsksFor) {
  TNode* target = Project.CreateNode(ntPond, "1P");
  TProject other;
  TNode* source = other.CreateNode(ntPond, "9P");
  source->SetName("Basin");
  source->SetPosition(4, 5);
  source->SetOutflow(1, "2R");

  target->MergeFrom(*source, 0x10 | 0x8);  // name and outflows, not the position
  EXPECT_EQ(target->Name, "Basin");
  EXPECT_EQ(target->GetOutflowTarget(1), "2R");
  EXPECT_EQ(target->X, 0);

  struct Case {
    const char* name;
    TNodeType sourceType;
    TUnitsSystem sourceUnits;
    const char* message;
    int help;
  };
  const Case cases[] = {
      {"another type", ntReach, TUnitsSystem::English, "Cannot merge data from dissimilar nodes", 9750},
      {"other calculation units", ntPond, TUnitsSystem::Metric,
       "Projects must use same calculation units", 9740},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TProject from;
    from.InitCalcUnits(c.sourceUnits);
    TNode* bad = from.CreateNode(c.sourceType);
    bad->SetName("Changed");
    try {
      target->MergeFrom(*bad, 0xFF);
      ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
      EXPECT_EQ(error.Message, c.message);
      EXPECT_EQ(error.HelpContext, c.help);
    }
    EXPECT_EQ(target->Name, "Basin");  // nothing changed before the checks passed
  }
}

TEST_F(NodeTest, AddingDataChecksInOrder) {
  struct Case {
    const char* name;
    TNodeType type;
    const char* number;
    const char* message;
  };
  const Case cases[] = {
      // A reach holds no data of this kind, so the first check trips.
      {"source without data", ntReach, "1R", "Cannot add data from Reach 1R"},
      // A pond does; then the missing target is next in line.
      {"missing target", ntPond, "1P", "Cannot add data to non-existent node"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TNode* node = Project.CreateNode(c.type, c.number);
    try {
      node->AddDataTo(nullptr);
      ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
      EXPECT_EQ(error.Message, c.message);
    }
  }
}

TEST_F(NodeTest, ANodeWithoutAProfileLeavesAPlainFont) {
  TNode* reach = Project.CreateNode(ntReach, "1R");
  TRecordingCanvas canvas;
  canvas.Font.Style.set(fsBold).set(fsUnderline);
  TProfileExtents extents{};
  reach->DrawProfile(canvas, TRect{0, 0, 100, 100}, 1, 0, extents);
  EXPECT_TRUE(canvas.Font.Style.none());
  EXPECT_TRUE(canvas.Records.empty()) << "nothing is drawn";
}

}  // namespace
