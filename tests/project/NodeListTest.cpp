// The node list's indexes kept in step with every operation that changes numbers or membership:
// a project opened from a file is changed the way the program changes it, and afterwards every
// node is found by its number in any case, removed numbers find nothing, the outflows that name
// each number are those a scan of the whole list finds, and the counts match the list.
#include "project/NodeList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "TestNodes.h"
#include "platform/TempStoreFolder.h"
#include "platform/TestFiles.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/Sutils.h"
#include "project/Undo.h"

namespace {

const std::string NetworkFile = std::string(PLUVEXIS_FIXTURES) + "/project/Network.pxp";

// What FindNextInflow finds by walking the whole list: the index must give the same, in order.
TFlowItemList ScannedInflows(const TNode& node) {
  TFlowItemList items;
  int nodeIndex = -1, outflowIndex = 0;
  TNode* upstream = nullptr;
  while (node.FindNextInflow(nodeIndex, outflowIndex, upstream))
    items.push_back({upstream, outflowIndex});
  return items;
}

// The outflows naming a number that belongs to no node, by a scan of every outflow.
TFlowItemList ScannedTargets(const TProject& project, const std::string& number) {
  TFlowItemList items;
  for (TNode* node : project.Nodes)
    for (int i = 1; i < OutflowCount; ++i)
      if (SameText(node->GetOutflowTarget(i), number)) items.push_back({node, i});
  return items;
}

std::vector<std::string> Labels(const TFlowItemList& items) {
  std::vector<std::string> labels;
  for (const TFlowItem& item : items)
    labels.push_back(item.Node->Number + "/" + IntToStr(item.Outflow));
  return labels;
}

void ExpectIndexInStep(const TProject& project, const std::vector<std::string>& gone) {
  int calculable = 0, calculated = 0, index = 0;
  for (TNode* node : project.Nodes) {
    SCOPED_TRACE(node->GetLabel());
    EXPECT_EQ(project.FindNode(node->Number), node);
    EXPECT_EQ(project.FindNode(LowerCase(node->Number)), node);
    EXPECT_EQ(project.FindNode(UpperCase(node->Number)), node);
    EXPECT_EQ(project.Nodes.IndexOf(node), index++);
    EXPECT_EQ(Labels(project.Nodes.FindInflows(node->Number)), Labels(ScannedInflows(*node)));
    calculable += node->IsCalcNode();
    calculated += node->Calculated;
  }
  for (const std::string& number : gone) {
    SCOPED_TRACE(number);
    EXPECT_EQ(project.FindNode(number), nullptr);
    EXPECT_EQ(project.FindNode(LowerCase(number)), nullptr);
    // Outflows may still name a removed number; they lead nowhere but are still found.
    EXPECT_EQ(Labels(project.Nodes.FindInflows(number)), Labels(ScannedTargets(project, number)));
  }
  EXPECT_EQ(project.NodeCount(true), calculable);
  EXPECT_EQ(project.CalculatedCount(), calculated);
}

// A project file of the nodes given in the folder, for adding and merging; its name.
std::string WriteProject(const std::string& folder, const std::string& name,
                         const std::string& nodes) {
  WriteTestFile(folder + name, "[Pluvexis]\r\nFileUnits=English\r\nCalcUnits=English\r\n"
                               "StormType=Type II 24-hr\r\nStormDepth=0.3333\r\n" + nodes);
  return folder + name;
}

// Deletes the node as the diagram does, with a step to undo it.
void DeleteUndoably(TProject& project, const std::string& number) {
  TNode* node = project.FindNode(number);
  node->RecordUndo(uaNodeDelete, false);
  delete node;
}

class NodeListTest : public ::testing::Test {
protected:
  NodeListTest() : Hook(Dialogs) {
    Settings() = TProgramSettings{};
    Settings().UnitsFile = "English";
    Settings().DataFolder = std::string(PLUVEXIS_DATA) + "/";
    Settings().SeqNodeNum = false;
    ResetShellServices();
    std::filesystem::copy_file(NetworkFile, File("Network.pxp"));
  }
  ~NodeListTest() override {
    ResetShellServices();
    Settings() = TProgramSettings{};
  }
  std::string File(const std::string& name) const { return Folder.Path + name; }

  TempStoreFolder Folder;
  TScriptedMessageDialog Dialogs;
  TMessageDialogHookScope Hook;
};

struct TOperationCase {
  const char* Name;
  std::function<void(TProject&, const std::string& folder)> Apply;
  std::vector<std::string> Present;  // numbers that must be found afterwards (any spelling)
  std::vector<std::string> Gone;
};

TEST_F(NodeListTest, EveryOperationKeepsTheIndexesInStep) {
  const std::vector<TOperationCase> cases = {
      {"create", [](TProject& p, const std::string&) {
         p.CreateNode(ntPond, "7p");
         p.CreateNode(ntLink);  // the next free number of its letter
         p.FindNode("7P")->SetOutflow(1, "6l");
       },
       {"7P", "1L"}, {"7Q"}},
      {"renumber", [](TProject& p, const std::string&) { p.FindNode("2P")->SetNumber("8P"); },
       {"8P"}, {"2P"}},
      {"renumber in another case",
       [](TProject& p, const std::string&) {
         p.FindNode("2P")->SetNumber("2p");
         EXPECT_EQ(p.FindNode("2S")->GetOutflowTarget(1), "2p");
       },
       {"2P", "2p"}, {}},
      {"renumber onto a missing target",
       [](TProject& p, const std::string&) {
         p.FindNode("4S")->SetOutflow(1, "9X");
         p.FindNode("6L")->SetNumber("9X");
         EXPECT_EQ(p.FindNode("4S")->GetOutflowTarget(1), "9X");
       },
       {"9X"}, {"6L"}},
      {"renumber a node to a number another holds is ignored",
       [](TProject& p, const std::string&) { p.FindNode("1P")->SetNumber("2p"); },
       {"1P", "2P"}, {}},
      {"delete", [](TProject& p, const std::string&) { p.Nodes.Delete(p.FindNode("3P")); },
       {"3S", "5R"}, {"3P"}},
      {"paste",
       [](TProject& p, const std::string&) {
         LoadProjectFromStrings(p,
                                {"[Pluvexis]", "FileUnits=English", "[NODE]", "Type=Pond",
                                 "Number=1p", "Outflow=2P", "[NODE]", "Type=Link", "Number=12L"},
                                lmRenumberDuplicates, 0);
       },
       {"1P", "5P", "12L"}, {}},
      {"add a project",
       [](TProject& p, const std::string& folder) {
         p.AddProject(WriteProject(folder, "Add.pxp", "[NODE]\r\nType=Pond\r\nNumber=20P\r\nOutflow=6L\r\n"
                                                "[NODE]\r\nType=Pond\r\nNumber=2p\r\n"),
                      true);
       },
       {"20P", "2P"}, {}},
      {"merge",
       [](TProject& p, const std::string& folder) {
         // Nodes of the other version are updated, new ones added and the rest removed.
         p.MergeProject(WriteProject(folder, "Merge.pxp",
                                       "[NODE]\r\nType=Subcat\r\nNumber=1s\r\nOutflow=21P\r\n"
                                       "[NODE]\r\nType=Pond\r\nNumber=21P\r\nOutflow=6L\r\n"
                                       "[NODE]\r\nType=Link\r\nNumber=6l\r\n"),
                        true);
       },
       {"1S", "21P", "6L"}, {"2S", "1P", "5R"}},
      {"undo and redo a deletion",
       [](TProject& p, const std::string&) {
         DeleteUndoably(p, "2P");
         p.UndoRedo(false);
         ASSERT_NE(p.FindNode("2p"), nullptr);
         p.UndoRedo(true);
       },
       {"1P"}, {"2P"}},
      {"undo a deletion",
       [](TProject& p, const std::string&) {
         DeleteUndoably(p, "2P");
         p.UndoRedo(false);
       },
       {"2P"}, {}},
      {"undo and redo a renumbering",
       [](TProject& p, const std::string&) {
         TNode* pond = p.FindNode("3P");
         pond->SetNumber("30P");
         pond->RecordUndo(uaNodeRenumber, false, "3P");
         p.UndoRedo(false);
         EXPECT_EQ(pond->Number, "3P");
         p.UndoRedo(true);
       },
       {"30P"}, {"3P"}},
      {"sort", [](TProject& p, const std::string&) { p.Nodes.Sort(CompareNodeNumbersDesc); },
       {"1S", "6L"}, {}},
      {"clear", [](TProject& p, const std::string&) { p.Nodes.Clear(); }, {}, {"1S", "2P", "6L"}},
  };
  for (const TOperationCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TProject project;
    ASSERT_TRUE(project.OpenProject(File("Network.pxp"), false));
    // Calculated first, so that the operation also meets nodes that hold results.
    ASSERT_TRUE(project.CalculateAll());
    c.Apply(project, Folder.Path);
    for (const std::string& number : c.Present)
      EXPECT_NE(project.FindNode(number), nullptr) << number;
    ExpectIndexInStep(project, c.Gone);
    // The driver finds every inflow through the indexes: the changed network calculates.
    EXPECT_TRUE(project.CalculateAll());
    EXPECT_TRUE(Dialogs.Requests.empty()) << Dialogs.Requests.front().Text;
    Dialogs.Requests.clear();
  }
}

// A list that is not its nodes' project list (a project's node taken into a list of its own, and
// a node of no project) frees them all when cleared and leaves the project's own list in step.
TEST_F(NodeListTest, ClearingAListOfItsOwnLeavesTheProjectInStep) {
  TProject project;
  ASSERT_TRUE(project.OpenProject(File("Network.pxp"), false));
  ASSERT_TRUE(project.CalculateAll());
  TNode* taken = project.FindNode("2P");
  ASSERT_NE(taken, nullptr);
  ASSERT_TRUE(project.Nodes.Extract(taken));
  const int remaining = project.Nodes.Count();
  {
    TNodeList own;
    own.Add(taken);
    own.Add(new TSourceNode(nullptr));
    EXPECT_EQ(own.Find("2p"), taken);
    own.Clear();
    EXPECT_EQ(own.Count(), 0);
    EXPECT_EQ(own.Find("2P"), nullptr);
    EXPECT_EQ(own.CalculableCount(), 0);
    EXPECT_EQ(own.CalculatedCount(), 0);
  }
  EXPECT_EQ(project.Nodes.Count(), remaining);
  ExpectIndexInStep(project, {"2P"});
  EXPECT_TRUE(project.CalculateAll());
  EXPECT_TRUE(Dialogs.Requests.empty()) << Dialogs.Requests.front().Text;
}

}  // namespace
