// Renumbering the selected nodes by an offset or a prefix: the new numbers, the errors that leave
// every number as it was, and outflows that follow their renumbered targets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RaisedText.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/ShellServices.h"

namespace {

TEST(AdjustNumericPrefix, MovesTheLeadingDigitsAndKeepsTheRest) {
  struct Case {
    const char* name;
    std::string number;
    int64_t offset;
    std::string expected;  // or the error
  };
  const Case cases[] = {
      {"leading zeros vanish", "07R", 1, "8R"},
      {"down to zero", "10A", -10, "0A"},
      {"digits only", "5", -5, "0"},
      {"zero offset drops the zeros", "007", 0, "7"},
      {"longer than any integer", "999999999999999999999S", 1, "1000000000000000000000S"},
      {"borrowing across digits", "1000X", -1, "999X"},
      {"below zero", "3P", -5, "Adjustment causes negative numbers!"},
      {"no leading digits", "P3", 1, "Numeric prefix not present on all nodes!"},
      {"empty", "", 1, "Numeric prefix not present on all nodes!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string result;
    try {
      result = AdjustNumericPrefix(c.number, c.offset);
    } catch (const Exception& error) {
      result = error.Message;
    }
    EXPECT_EQ(result, c.expected);
  }
}

class ProjectRenumberTest : public ::testing::Test {
protected:
  ProjectRenumberTest() {
    Settings() = TProgramSettings{};
    ResetShellServices();
  }
  ~ProjectRenumberTest() override { Settings() = TProgramSettings{}; }

  // Nodes "number" (selected with a leading "*"), in list order.
  void Build(const std::vector<std::string>& nodes) {
    for (const std::string& entry : nodes) {
      const bool selected = entry[0] == '*';
      Project.CreateNode(ntReach, selected ? entry.substr(1) : entry)->SetSelected(selected);
    }
  }
  std::vector<std::string> Numbers() const {
    std::vector<std::string> numbers;
    for (const TNode* node : Project.Nodes) numbers.push_back(node->Number);
    return numbers;
  }

  TProject Project;
};

TEST_F(ProjectRenumberTest, RenumbersTheSelectedNodesOrSaysWhyNot) {
  struct Case {
    const char* name;
    std::vector<std::string> nodes;
    TRenumberAction action;
    std::string input;
    std::vector<std::string> expected;  // list order afterwards
    std::string error;                  // when it fails; the numbers then stay
  };
  using A = TRenumberAction;
  const Case cases[] = {
      // Increase sorts the list by number, highest first, so 2S moves before 1S takes its place.
      {"increase", {"*1S", "*2S", "5X"}, A::Increase, "1", {"5X", "3S", "2S"}, ""},
      {"increase onto an unselected node", {"*1S", "*2S", "3S"}, A::Increase, "1", {},
       "Adjustment causes duplicate numbers!"},
      {"decrease", {"*3S", "*2S"}, A::Decrease, "1", {"1S", "2S"}, ""},
      {"decrease below zero", {"*3P"}, A::Decrease, "5", {}, "Adjustment causes negative numbers!"},
      {"leading zeros", {"*07R"}, A::Increase, "1", {"8R"}, ""},
      {"a negative increase moves down", {"*2S", "*3S"}, A::Increase, "-1", {"2S", "1S"}, ""},
      {"two numbers meeting", {"*07R", "*7R"}, A::Increase, "1", {},
       "Adjustment causes duplicate numbers!"},
      {"no leading digits", {"*1S", "*S2"}, A::Increase, "1", {},
       "Numeric prefix not present on all nodes!"},
      {"not an integer", {"*1S"}, A::Increase, "one", {}, "'one' is not a valid integer value"},
      // Past nine digits the list order no longer follows the value; the numbers still must.
      {"a longer number first", {"*999999999S", "*1000000000S"}, A::Increase, "1",
       {"1000000000S", "1000000001S"}, ""},
      {"insert a prefix", {"*1S", "2S"}, A::InsertPrefix, "B", {"B1S", "2S"}, ""},
      {"insert onto an unselected node", {"*1S", "B1S"}, A::InsertPrefix, "B", {},
       "Prefix causes duplicate numbers!"},
      // 2S would take 12S's number while 12S still holds it: no order makes that work.
      {"insert onto a selected node", {"*2S", "*12S"}, A::InsertPrefix, "1", {},
       "Prefix causes duplicate numbers!"},
      {"remove a prefix in any case", {"*a12", "*A3"}, A::RemovePrefix, "A", {"12", "3"}, ""},
      {"remove a missing prefix", {"*A1", "*B2"}, A::RemovePrefix, "A", {},
       "Prefix not present on all nodes!"},
      {"remove onto an unselected node", {"*A5", "5"}, A::RemovePrefix, "A", {},
       "Prefix removal causes duplicate numbers!"},
      {"remove the whole number", {"*A"}, A::RemovePrefix, "A", {},
       "Prefix removal leaves nodes without a number!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Project.Nodes.Clear();
    Build(c.nodes);
    const std::vector<std::string> before = Numbers();
    const std::string error =
        RaisedMessage([&] { Project.RenumberSelected(c.action, c.input); }, "");
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(Numbers(), c.error.empty() ? c.expected : before);
  }
}

TEST_F(ProjectRenumberTest, OutflowsFollowTheirRenumberedTargets) {
  TNode* subcat = Project.CreateNode(ntSubcat, "1S");
  TNode* reach = Project.CreateNode(ntReach, "2R");
  TNode* pond = Project.CreateNode(ntPond, "3P");
  subcat->SetOutflow(1, "2R");
  reach->SetOutflow(1, "3P");
  reach->SetSelected(true);
  pond->SetSelected(true);
  Project.RenumberSelected(TRenumberAction::Increase, "10");
  EXPECT_EQ(reach->Number, "12R");
  EXPECT_EQ(pond->Number, "13P");
  EXPECT_EQ(subcat->GetOutflowTarget(1), "12R");
  EXPECT_EQ(reach->GetOutflowTarget(1), "13P");
  EXPECT_TRUE(Project.Modified);
}

TEST_F(ProjectRenumberTest, NothingSelectedChangesNothing) {
  Build({"1S", "2S"});
  Project.Modified = false;
  Project.RenumberSelected(TRenumberAction::Increase, "not even a number");
  EXPECT_EQ(Numbers(), (std::vector<std::string>{"1S", "2S"}));
  EXPECT_FALSE(Project.Modified);
}

}  // namespace
