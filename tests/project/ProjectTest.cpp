// The project container: defaults, setters and their interlocks, the price list, the node
// factory, node lookup and numbering.
#include "project/Project.h"

#include <gtest/gtest.h>

#include <utility>

#include "TestNodes.h"
#include "project/EditorServices.h"
#include "project/TextNode.h"
#include "routing/Pond.h"
#include "routing/Reach.h"
#include "runoff/Link.h"
#include "runoff/Subcat.h"

namespace {

class ProjectTest : public NodeProjectTest {};

TEST_F(ProjectTest, Defaults) {
  TProject project;
  EXPECT_FALSE(project.Modified);
  EXPECT_TRUE(project.LargeAreas);
  EXPECT_EQ(project.FileUnits, TUnitsSystem::English);
  EXPECT_EQ(project.CalcSystem, TUnitsSystem::English);
  EXPECT_EQ(project.TimeSpanStart, 18000);
  EXPECT_EQ(project.TimeSpanEnd, 72000);
  EXPECT_EQ(project.TimeInc, 180);
  EXPECT_EQ(project.ReachMethod, TReachMethod::StorIndTrans);
  EXPECT_EQ(project.PondMethod, TPondMethod::StorInd);
  EXPECT_EQ(project.IaS, 0.2);
  EXPECT_EQ(project.NameHeight, 25);
  EXPECT_EQ(project.Currency, "$");
  EXPECT_EQ(project.CNlookup, "CN020.txt");
  EXPECT_EQ(project.UH, "SCS");
  EXPECT_TRUE(project.ShowImp);
  EXPECT_TRUE(project.RoundCN);
  EXPECT_TRUE(project.Sizing.Increase);
  EXPECT_FALSE(project.Sizing.PipeReaches);
  EXPECT_TRUE(SameDRect(project.BGArea, {0, 0, 10, 10}));
  EXPECT_EQ(project.Name, "");
  EXPECT_EQ(project.NumSteps(), 301);
}

TEST_F(ProjectTest, MetricUnitsFileMakesAMetricProject) {
  Settings().UnitsFile = "MyMETRICunits";
  TProject project;
  EXPECT_EQ(project.FileUnits, TUnitsSystem::Metric);
  EXPECT_EQ(project.CalcUnits, TUnitsSystem::Metric);
  EXPECT_EQ(project.CalcSystem, TUnitsSystem::Metric);
  EXPECT_DOUBLE_EQ(project.CatchBasinWidth(), 5 * 0.3048);
  EXPECT_FALSE(project.Modified);
}

TEST_F(ProjectTest, SetterInterlocks) {
  Project.SetWeightedQ(true);
  Project.SetShowImp(false);
  Project.SetSplitCN(true);
  EXPECT_FALSE(Project.WeightedQ);
  EXPECT_TRUE(Project.ShowImp);
  Project.SetUIasPer(true);
  Project.SetSplitCN(false);
  EXPECT_FALSE(Project.UIasPer);

  Project.SetShowImpCN(true);
  Project.SetShowImp(false);
  EXPECT_FALSE(Project.ShowImpCN);
  Project.SetShowImpCN(true);
  EXPECT_TRUE(Project.ShowImp);

  Project.SetLoading(true);
  EXPECT_TRUE(Project.LandUse);
  Project.SetLandUse(false);
  EXPECT_FALSE(Project.Loading);

  Project.SetCurrency("");
  EXPECT_EQ(Project.Currency, "$");
}

TEST_F(ProjectTest, ReadOnlyClearsSizingTargetsWithoutModifying) {
  Project.Sizing.PondCulverts = true;
  Project.Sizing.PipeReaches = true;
  Project.ClearModified();
  Project.SetReadOnly(true);
  EXPECT_FALSE(Project.Modified);
  EXPECT_FALSE(Project.Sizing.PondCulverts);
  EXPECT_FALSE(Project.Sizing.PipeReaches);
  EXPECT_TRUE(Project.Sizing.Increase);
}

TEST_F(ProjectTest, CatchBasinWidthIgnoresTinyChanges) {
  Project.ClearModified();
  Project.SetCatchBasinWidth(5.005);
  EXPECT_EQ(Project.CBwidth, 0);
  EXPECT_FALSE(Project.Modified);
  Project.SetCatchBasinWidth(6);
  EXPECT_EQ(Project.CatchBasinWidth(), 6);
}

TEST_F(ProjectTest, UncalculatingSettingsClearEveryNode) {
  TSourceNode* source = Source("1S");
  source->Calculated = true;
  Project.SetGridSize(3);  // drawing only
  EXPECT_TRUE(source->Calculated);
  Project.SetInitialTW(true);
  EXPECT_FALSE(source->Calculated);
}

TEST_F(ProjectTest, ChangedStampsTheFirstChangeOnly) {
  struct FakeClock : TClockService {
    double Elapsed() const override { return Time; }
    double Time = 46000.5;
  } clock;
  ShellServices().Clock = &clock;
  Project.ClearModified();
  Project.FirstChangeTime = 0;
  Project.SetHatchScale(50);
  clock.Time += 1;
  Project.SetHatchScale(60);
  EXPECT_TRUE(Project.Modified);
  EXPECT_EQ(Project.FirstChangeTime, 46000.5);
}

TEST_F(ProjectTest, PriceList) {
  Project.SetPrice("Pipe", "", false, TUnitType::Length, 0);
  EXPECT_EQ(Project.FindPrice("pipe"), nullptr);
  Project.SetPrice("Pipe", "", true, TUnitType::Length, 0);
  ASSERT_NE(Project.FindPrice("PIPE"), nullptr);
  EXPECT_EQ(Project.FindPrice("pipe")->UnitLabel, "CostEach");
  Project.SetPrice("pipe", "CostLength", false, TUnitType::Length, 12.5);
  EXPECT_EQ(Project.Prices.size(), 1u);
  EXPECT_EQ(Project.GetPrice("Pipe"), 12.5);
  Project.RenamePrice("PIPE", "Culvert");
  EXPECT_EQ(Project.GetPrice("culvert"), 12.5);
  EXPECT_EQ(Project.GetPrice("Pipe"), 0);
}

TEST_F(ProjectTest, FactoryCreatesEveryType) {
  EXPECT_NE(dynamic_cast<TSubcat*>(Project.CreateNode(ntSubcat)), nullptr);
  EXPECT_NE(dynamic_cast<TReach*>(Project.CreateNode(ntReach)), nullptr);
  EXPECT_NE(dynamic_cast<TPond*>(Project.CreateNode(ntPond)), nullptr);
  EXPECT_NE(dynamic_cast<TLink*>(Project.CreateNode(ntLink)), nullptr);
  EXPECT_NE(dynamic_cast<TTextNode*>(Project.CreateNode(ntText)), nullptr);
  EXPECT_EQ(Project.NodeCount(false), 5);
  EXPECT_EQ(Project.NodeCount(true), 4);
  for (TNodeType bad : {ntUnknown, ntAny, ntComparison, ntOverview}) {
    try {
      Project.CreateNode(bad);
      ADD_FAILURE() << "type " << int(bad);
    } catch (const Exception& error) {
      EXPECT_EQ(error.Message, "Invalid node type");
    }
  }
  EXPECT_EQ(Project.NodeCount(false), 5);
}

// Node types with a property dialog open it through the installed editors; the others open
// nothing.
TEST_F(ProjectTest, EditOpensTheNodeEditorOfTypesThatHaveOne) {
  struct TFakeEditors : TEditorServices {
    bool EditNode(TNode& node) override {
      Edited.push_back(&node);
      return true;
    }
    std::vector<TNode*> Edited;
  } editors;
  TEditorServicesScope installed(&editors);
  for (TNodeType type : {ntSubcat, ntPond, ntLink}) {
    TNode* node = Project.CreateNode(type);
    node->Edit();
    ASSERT_FALSE(editors.Edited.empty()) << NodeTypeToStr(type);
    EXPECT_EQ(editors.Edited.back(), node);
  }
}

// The project's unit services answer in its calculation system.
TEST_F(ProjectTest, UnitServicesFollowTheCalculationSystem) {
  TProject metric;
  metric.InitCalcUnits(TUnitsSystem::Metric);
  EXPECT_EQ(metric.InchInLengthUnits(), 0.0254);
  EXPECT_EQ(metric.Gravity(), 9.81);
  // Gallons per minute per cubic metre per second.
  EXPECT_DOUBLE_EQ(metric.ParseDataUnits(" GPM ").Multiplier, 448.86 / 0.028316846592);
  EXPECT_EQ(metric.ParseDataUnits("gpm").UnitType, TUnitType::Flow);
  EXPECT_DOUBLE_EQ(Project.ParseDataUnits("gpm").Multiplier, 448.86);
  EXPECT_DOUBLE_EQ(metric.MakeDataUnits(TUnitsSystem::English, TUnitType::Length, 12).Multiplier,
                   12 / 0.3048);
  try {
    metric.ParseDataUnits(" Yards");
    ADD_FAILURE() << "accepted";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message, "Unknown data units: yards");
  }
}

// Custom unit lines are trimmed, blank ones dropped, and the sets read them on their next lookup.
TEST_F(ProjectTest, CustomUnitLinesReplaceOrAppend) {
  Project.SetCustomUnits({"  Elev=  9999  -9999  ft  feet  1  Length  Mine  ", "", "   "}, false);
  EXPECT_EQ(Project.UnitLines, TStringList{"Elev=  9999  -9999  ft  feet  1  Length  Mine"});
  EXPECT_EQ(Project.GetUnit("Elev").Description(), "Mine");
  Project.SetCustomUnits({"Flow=  999  0  cfs  cfs  1  Flow  Also"}, true);
  EXPECT_EQ(Project.UnitLines.size(), 2u);
  EXPECT_EQ(Project.GetUnit("Flow").Description(), "Also");
  EXPECT_EQ(Project.FormatWithUnit("Flow", true, 2.5), Project.GetUnit("Flow").FormatValue(2.5, true));
  Project.SetCustomUnits({}, false);
  EXPECT_TRUE(Project.UnitLines.empty());
}

TEST_F(ProjectTest, DeletingANodeDetachesIt) {
  struct Shell : TMainWindowService {
    void ForgetNode(TNode* node) override { Forgotten.push_back(node); }
    std::vector<TNode*> Forgotten;
  } shell;
  ShellServices().MainWindow = &shell;
  TNode* node = Project.CreateNode(ntPond);
  Project.Nodes.Delete(node);
  EXPECT_EQ(Project.NodeCount(false), 0);
  ASSERT_EQ(shell.Forgotten.size(), 1u);
  EXPECT_EQ(shell.Forgotten[0], node);
}

TEST_F(ProjectTest, NextNodeNumber) {
  struct Case {
    const char* name;
    bool sequential;
    std::vector<std::string> existing;
    const char* lastNumber;
    TNodeType type;
    const char* expected;
  };
  const Case cases[] = {
      {"lowest free number of the letter", false, {"1S", "3S"}, "3S", ntSubcat, "2S"},
      {"letters count apart", false, {"1S", "3S"}, "3S", ntReach, "1R"},
      {"sequential continues after the last", true, {"12P"}, "12P", ntSubcat, "13S"},
      {"sequential without leading digits", true, {"A7"}, "A7", ntLink, "1L"},
      {"sequential skips taken numbers", true, {"12P", "13S"}, "12P", ntSubcat, "14S"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings().SeqNodeNum = c.sequential;
    Project.Nodes.Clear();
    for (const std::string& number : c.existing) Project.CreateNode(ntPond, number);
    Project.LastNumber = c.lastNumber;
    EXPECT_EQ(Project.NextNodeNumber(c.type), c.expected);
  }
}

TEST_F(ProjectTest, FindNodeWithoutCase) {
  TNode* node = Project.CreateNode(ntSubcat, "1S");
  EXPECT_EQ(Project.FindNode("1s"), node);
  EXPECT_EQ(Project.FindNode(""), nullptr);
  node->SetSelected(true);
  EXPECT_EQ(Project.FindNode("1S", true), nullptr);
  EXPECT_EQ(Project.FirstSelected(true), node);
  EXPECT_EQ(Project.SelectedCount(false), 1);
}

// A taken number used to leave the created node without any number.
TEST_F(ProjectTest, CreatingWithATakenNumberGivesTheNextFreeOne) {
  Settings().SeqNodeNum = false;
  Project.CreateNode(ntPond, "1P");
  TNode* second = Project.CreateNode(ntPond, "1p");
  EXPECT_EQ(second->Number, "2P");
}

TEST_F(ProjectTest, FileNames) {
  Project.Path = "/home/user/Projects/";
  EXPECT_EQ(Project.RelativeFileName("/home/user/projects/Storm.pxr"), "Storm.pxr");
  EXPECT_EQ(Project.RelativeFileName("/data/Storm.pxr"), "/data/Storm.pxr");
  EXPECT_EQ(Project.ResolveFileName("Storm", ".pxr"), "/home/user/Projects/Storm.pxr");
  EXPECT_EQ(Project.ResolveFileName("/data/Storm.txt", ".pxr"), "/data/Storm.txt");
  // Relative names with a folder lie below the project's folder; rooted and drive names stand.
  const std::pair<const char*, const char*> resolved[] = {
      {"data\\Storm", "/home/user/Projects/data\\Storm.pxr"},
      {"data/Storm.txt", "/home/user/Projects/data/Storm.txt"},
      {"..\\Shared\\Storm.txt", "/home/user/Projects/..\\Shared\\Storm.txt"},
      {"\\\\server\\share\\Storm.txt", "\\\\server\\share\\Storm.txt"},
      {"\\data\\Storm.txt", "\\data\\Storm.txt"},
      {"C:\\data\\Storm.txt", "C:\\data\\Storm.txt"},
      {"c:data\\Storm", "c:data\\Storm.pxr"},
  };
  for (const auto& [stored, expected] : resolved)
    EXPECT_EQ(Project.ResolveFileName(stored, ".pxr"), expected) << stored;
}

TEST_F(ProjectTest, NumStepsAndRoutingChecks) {
  struct Case {
    const char* name;
    double start, end, dt;
    int32_t steps;       // 0: raises
    const char* error;
  };
  const Case cases[] = {
      {"5 to 20 hours by 0.05 hours", 18000, 72000, 180, 301, ""},
      {"zero dt", 0, 3600, 0, 0, "Invalid dt"},
      {"end before start", 3600, 0, 60, 0, "Invalid time span or dt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Project.TimeSpanStart = c.start;
    Project.TimeSpanEnd = c.end;
    Project.TimeInc = c.dt;
    if (c.steps > 0) {
      EXPECT_EQ(Project.NumSteps(), c.steps);
      continue;
    }
    try {
      Project.NumSteps();
      ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
      EXPECT_EQ(error.Message, c.error);
      EXPECT_EQ(error.HelpContext, 9500);
    }
  }
  UseRouting(TPondMethod::DynStorInd, TReachMethod::StorIndTrans);
  EXPECT_THROW(Project.CheckRoutingMethods(), Exception);
  UseRouting(TPondMethod::SimRoute, TReachMethod::DynStorInd);
  EXPECT_THROW(Project.CheckRoutingMethods(), Exception);
  UseRouting(TPondMethod::SimRoute, TReachMethod::SimRoute);
  EXPECT_TRUE(Project.CheckRoutingMethods());
  UseRouting(TPondMethod::StorInd, TReachMethod::Convex);
  EXPECT_FALSE(Project.CheckRoutingMethods());
}

}  // namespace

namespace {

TEST_F(ProjectTest, ClearingTheLandUseSummaryUncalculatesOnlyWithLoading) {
  TSourceNode* source = Source("1S");
  struct Case {
    const char* name;
    bool loading;
    bool stillCalculated;
  };
  for (const Case& c : {Case{"without loading", false, true}, Case{"with loading", true, false}}) {
    SCOPED_TRACE(c.name);
    Project.Loading = c.loading;
    Project.LandUseSummary.Find("Lawn", true);
    source->Calculated = true;
    Project.ClearLandUseSummary();
    EXPECT_TRUE(Project.LandUseSummary.IsEmpty());
    EXPECT_EQ(source->Calculated, c.stillCalculated);
  }
}

}  // namespace
