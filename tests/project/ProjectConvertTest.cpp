// Pipe reaches turned into ponds: a project file opened, a reach converted, calculated and saved;
// what the pond and its culvert take from the reach; nodes that are left alone; the selected
// reaches converted together; outflows to numbers no node holds.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/MessageDialog.h"
#include "platform/TempStoreFolder.h"
#include "project/Hydro.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/Settings.h"
#include "project/ShellServices.h"
#include "routing/DevCulvert.h"
#include "routing/Pond.h"
#include "routing/Reach.h"

namespace {

const std::string FixtureFile = std::string(PLUVEXIS_FIXTURES) + "/project/diagram/PipeReach.pxp";

class ProjectConvertTest : public ::testing::Test {
protected:
  ProjectConvertTest() : Hook(Dialogs), SavedSource(ProjectSourceText()) {
    Settings() = TProgramSettings{};
    Settings().DataFolder = std::string(PLUVEXIS_DATA) + "/";
    ResetShellServices();
    SetProjectSourceText("Pluvexis test");
  }
  ~ProjectConvertTest() override {
    SetProjectSourceText(SavedSource);
    ResetShellServices();
    Settings() = TProgramSettings{};
  }

  static void Open(TProject& project, const std::string& fileName = FixtureFile) {
    LoadProjectFromFile(project, fileName, lmSkipDuplicates, lsAllSections);
  }
  std::string LastError() const {
    return Dialogs.Requests.empty() ? "(no error)" : Dialogs.Requests.back().Text;
  }

  TScriptedMessageDialog Dialogs;
  TMessageDialogHookScope Hook;
  std::string SavedSource;
};

TReach& PipeReach(TProject& project, const std::string& number, const std::string& target) {
  auto& reach = static_cast<TReach&>(*project.CreateNode(ntReach, number));
  TPipeShape shape;
  shape.Diam = 1.5;
  shape.Shape = TPipeShapeType::Round;
  reach.SetPipeShape(shape);
  reach.SetLength(100);
  reach.SetInletInvert(10);
  reach.SetOutletInvert(9);
  reach.SetMannings({0.012, "Plastic"});
  reach.SetOutflow(1, target);
  return reach;
}

// The storm drain of the fixture as a pond: everything the reach said, in its place.
void ExpectStormDrainPond(const TProject& project) {
  auto* pond = dynamic_cast<TPond*>(project.FindNode("2R"));
  ASSERT_NE(pond, nullptr) << "2R is a pond";
  EXPECT_EQ(pond->Name, "Storm drain");
  EXPECT_EQ(pond->X, 10);
  EXPECT_EQ(pond->Y, 10);
  EXPECT_EQ(pond->Notes,
            (TStringList{"Existing 24-inch concrete line", "to be checked as a culvert"}));
  EXPECT_TRUE(pond->Locked);
  EXPECT_EQ(pond->ElevIntervals, 50);
  EXPECT_EQ(pond->SubIntervals, 2);
  EXPECT_EQ(pond->BaseFlow, 0.2);
  EXPECT_EQ(pond->GetOutflowTarget(1), "3P");
  EXPECT_EQ(pond->FloodElev, 151.5);  // inlet invert 150 + flood depth 1.5
  EXPECT_EQ(pond->StorageCount(), 0);

  ASSERT_EQ(pond->DeviceCount(), 1);
  auto* culvert = dynamic_cast<TDevCulvert*>(pond->GetDevice(0));
  ASSERT_NE(culvert, nullptr) << "the device is a culvert";
  EXPECT_EQ(culvert->Routing, 1);
  EXPECT_EQ(culvert->DischMult, 2);
  const TPipe& barrel = culvert->Barrel;
  EXPECT_EQ(barrel.Shape.Shape, TPipeShapeType::Round);
  EXPECT_EQ(barrel.Shape.Diam, 2);
  EXPECT_EQ(barrel.Length, 600);
  EXPECT_EQ(barrel.Invert, 150);
  EXPECT_EQ(barrel.OutletInvert, 144);
  EXPECT_EQ(barrel.Mannings, (TMannings{0.013, "Concrete pipe"}));
  EXPECT_EQ(barrel.Ke, 0.5);
  EXPECT_EQ(barrel.CC, 0.9);
  EXPECT_EQ(barrel.Entrance, "Square-edged headwall");
}

TEST_F(ProjectConvertTest, APipeReachOfAProjectFileBecomesAPondThatCalculatesAndSaves) {
  TProject project;
  Open(project);
  const int nodeCount = project.Nodes.Count();
  TNode* node = project.FindNode("2R");
  ASSERT_TRUE(project.ConvertReachToPond(node, true));
  EXPECT_EQ(node, project.FindNode("2R")) << "node is the pond now";
  EXPECT_EQ(project.Nodes.Count(), nodeCount);
  ExpectStormDrainPond(project);

  // The parking lot drains into the pond under the reach's number.
  TNode* parkingLot = project.FindNode("1S");
  EXPECT_EQ(parkingLot->GetOutflowTarget(1), "2R");
  EXPECT_TRUE(parkingLot->TargetExists(1));
  project.FindNode("2R")->BuildInflowList();
  ASSERT_EQ(project.FindNode("2R")->InflowList.size(), 1u);
  EXPECT_EQ(project.FindNode("2R")->InflowList[0].Node, parkingLot);

  ASSERT_TRUE(project.CalculateAll()) << LastError();
  TNode& pond = *project.FindNode("2R");
  // TR-55 runoff of 3 in on CN 98: S = 1000 / 98 - 10, Q = (P - 0.2 S)^2 / (P + 0.8 S)
  // = 2.768 in over 2 ac = 20,095 cf, plus the pond's base flow of 0.2 cfs over the 30 h span.
  const double runoff = 20095;
  const double baseFlow = 0.2 * 108000;
  // The rectangle rule over 60 s steps and the storm's tail beyond the span: within 1 %.
  EXPECT_NEAR(pond.Inflow->GetVolume().Value / (runoff + baseFlow), 1, 0.01);
  // Without storage the pond holds nothing back: what comes in goes out through the culvert.
  EXPECT_NEAR(pond.GetOutflow(1).GetPeak().Value / pond.Inflow->GetPeak().Value, 1, 0.001);
  EXPECT_GT(pond.PeakElevation(), 150) << "water stands above the inlet";

  TempStoreFolder folder;
  const std::string saved = folder.Path + "Converted.pxp";
  SaveProjectToFile(project, saved);
  TProject reopened;
  Open(reopened, saved);
  ExpectStormDrainPond(reopened);
  EXPECT_EQ(reopened.FindNode("1S")->GetOutflowTarget(1), "2R");
  EXPECT_EQ(ProjectFileBytes(reopened), ProjectFileBytes(project)) << "saves as it reads";
}

TEST_F(ProjectConvertTest, OnlyAPipeReachOfThisProjectIsConverted) {
  struct Case {
    const char* name;
    std::function<TNode*(TProject& project, TProject& other)> node;
    bool convert;
    bool expected;
  };
  const Case cases[] = {
      {"a channel reach", [](TProject& p, TProject&) { return p.FindNode("5R"); }, true, false},
      {"a reach without geometry",
       [](TProject& p, TProject&) { return p.CreateNode(ntReach, "6R"); }, true, false},
      {"a pond", [](TProject& p, TProject&) { return p.FindNode("3P"); }, true, false},
      {"a subcatchment", [](TProject& p, TProject&) { return p.FindNode("1S"); }, true, false},
      {"no node", [](TProject&, TProject&) { return nullptr; }, true, false},
      {"a pipe reach of another project",
       [](TProject&, TProject& other) { return other.FindNode("2R"); }, true, false},
      {"a pipe reach only asked about",
       [](TProject& p, TProject&) { return p.FindNode("2R"); }, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TProject project, other;
    Open(project);
    Open(other);
    TNode* const node = c.node(project, other);
    const std::string before = ProjectFileBytes(project);
    const std::string otherBefore = ProjectFileBytes(other);
    TNode* asked = node;
    EXPECT_EQ(project.ConvertReachToPond(asked, c.convert), c.expected);
    EXPECT_EQ(asked, node);
    EXPECT_EQ(ProjectFileBytes(project), before);
    EXPECT_EQ(ProjectFileBytes(other), otherBefore);
  }
}

TEST_F(ProjectConvertTest, ThePondTakesWhatTheReachHas) {
  struct Case {
    const char* name;
    std::function<void(TReach&)> setUp;
    std::string expectedName;
    double expectedFloodElev;
  };
  TPipeShape box;
  box.Width = 4;
  box.Height = 3;
  box.Fill = 0.5;
  box.Shape = TPipeShapeType::Box;
  const Case cases[] = {
      {"a reach of its own name", [](TReach& r) { r.SetName("Culvert under road"); },
       "Culvert under road", 0},
      // "(new Reach)" would name a pond as a reach; it keeps its own default instead.
      {"a reach of the default name", [](TReach&) {}, "(new Pond)", 0},
      {"a flood depth", [](TReach& r) { r.SetFloodDepth(2.5); }, "(new Pond)", 12.5},
      {"a box barrel with fill", [box](TReach& r) { r.SetPipeShape(box); }, "(new Pond)", 0},
      {"a discharge multiplier below 1", [](TReach& r) { r.SetDischMult(0.5); }, "(new Pond)",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TProject project;
    project.SetDefaults();
    TReach& reach = PipeReach(project, "7R", "");
    c.setUp(reach);
    const TReachPipe pipe = reach.PipeGeometry();
    TNode* node = &reach;
    ASSERT_TRUE(project.ConvertReachToPond(node, true));
    auto* pond = dynamic_cast<TPond*>(node);
    ASSERT_NE(pond, nullptr);
    EXPECT_EQ(pond->Number, "7R");
    EXPECT_EQ(pond->Name, c.expectedName);
    EXPECT_EQ(pond->FloodElev, c.expectedFloodElev);
    EXPECT_EQ(pond->GetOutflowTarget(1), "");
    ASSERT_EQ(pond->DeviceCount(), 1);
    const auto& culvert = static_cast<const TDevCulvert&>(*pond->GetDevice(0));
    EXPECT_EQ(culvert.Barrel.Shape, pipe.Shape);
    EXPECT_EQ(culvert.DischMult, pipe.DischMult);
    EXPECT_EQ(culvert.Barrel.Mannings, pipe.Mannings);
    EXPECT_EQ(project.Nodes.Count(), 1);
  }
}

TEST_F(ProjectConvertTest, TheSelectedPipeReachesAreConvertedTogether) {
  TProject project;
  Open(project);
  // A second drain upstream of the storm drain, and one left unselected.
  PipeReach(project, "6R", "2R");
  PipeReach(project, "7R", "3P");
  for (const char* number : {"1S", "2R", "5R", "6R"}) project.FindNode(number)->SetSelected(true);

  const std::string before = ProjectFileBytes(project);
  EXPECT_EQ(project.ConvertReachesToPonds(false), 2);
  EXPECT_EQ(ProjectFileBytes(project), before) << "counting changes nothing";

  EXPECT_EQ(project.ConvertReachesToPonds(true), 2);
  struct Expected {
    const char* number;
    TNodeType type;
    bool selected;
  };
  const Expected expected[] = {
      {"1S", ntSubcat, true}, {"2R", ntPond, true},   {"3P", ntPond, false},
      {"5R", ntReach, true},  {"6R", ntPond, true},   {"7R", ntReach, false},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.number);
    const TNode* node = project.FindNode(e.number);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->Type, e.type);
    EXPECT_EQ(node->Selected, e.selected);
  }
  EXPECT_EQ(project.FindNode("6R")->GetOutflowTarget(1), "2R") << "one pond drains into the other";
  EXPECT_TRUE(project.FindNode("6R")->TargetExists(1));
  EXPECT_EQ(project.ConvertReachesToPonds(true), 0) << "nothing left to convert";
  ASSERT_TRUE(project.CalculateAll()) << LastError();
}

TEST_F(ProjectConvertTest, OutflowsToANumberNoNodeHoldsStayAsTheyWere) {
  // Both outflows name the next free pond number before any such node is drawn.
  TProject project;
  project.SetDefaults();
  TNode* reach = &PipeReach(project, "2R", "");
  TNode* lawn = project.CreateNode(ntSubcat, "3S");
  const std::string next = project.NextNodeNumber(ntPond);
  reach->SetOutflow(1, next);
  lawn->SetOutflow(1, next);
  ASSERT_EQ(project.NextNodeNumber(ntPond), next);

  ASSERT_TRUE(project.ConvertReachToPond(reach, true));
  EXPECT_EQ(reach->Number, "2R");
  EXPECT_EQ(reach->GetOutflowTarget(1), next);
  EXPECT_EQ(lawn->GetOutflowTarget(1), next);
  EXPECT_EQ(project.FindNode(next), nullptr);
}

TEST_F(ProjectConvertTest, AnEditOfTheReachIsNotUndoneOntoThePond) {
  Settings().MaxUndoSteps = 10;
  TProject project;
  project.SetDefaults();
  TReach& reach = PipeReach(project, "2R", "");
  reach.RecordUndo(uaNodeEdit, false);
  TNode* node = &reach;
  ASSERT_TRUE(project.ConvertReachToPond(node, true));
  const std::string before = ProjectFileBytes(project);
  ASSERT_EQ(project.UndoList.Count(), 1);
  EXPECT_THROW(project.UndoList.GetItem(0)->Execute(), EUndoWarning);
  EXPECT_EQ(ProjectFileBytes(project), before);
}

}  // namespace
