// Tests of what the project does through the exchange services (the CAD link) and of the node
// upkeep the importers rely on.
#include "project/ExchangeServices.h"

#include <gtest/gtest.h>

#include "TestNodes.h"

namespace {

class TMissingCad : public TCadLinkService {
public:
  void ActivateDrawing(const std::string& drawingFileName) override {
    throw Exception("No drawing " + drawingFileName);
  }
};

class ExchangeServicesTest : public NodeProjectTest {
protected:
  ~ExchangeServicesTest() override { ResetExchangeServices(); }
};

}  // namespace

TEST_F(ExchangeServicesTest, ActivatingADrawingFailsWhenTheCadProgramRaises) {
  EXPECT_TRUE(CadActivateDrawing("site.dwg"));  // the default links any drawing
  TMissingCad cad;
  ExchangeServices().CadLink = &cad;
  EXPECT_FALSE(CadActivateDrawing("site.dwg"));
  ResetExchangeServices();
  EXPECT_TRUE(CadActivateDrawing("site.dwg"));
  EXPECT_TRUE(Dialogs.Requests.empty());
}

TEST_F(ExchangeServicesTest, NodeUpkeepForImports) {
  Source("1");
  TSourceNode* modified = Source("2");
  TSourceNode* locked = Source("3");
  Source("4");
  TPassNode* link = Pass("L1");
  TSourceNode* excluded = Source("5");
  Project.ImportItems.set(imArea);
  excluded->NoImport.set(imArea);  // the drawing import may not change its area
  for (TNode* node : Project.Nodes) node->Modified = false;  // as read from a project file
  modified->Modified = true;
  locked->Locked = true;
  link->Modified = true;

  EXPECT_EQ(CountModifiedNodes(Project, ntAny), 2);
  EXPECT_EQ(CountModifiedNodes(Project, ntSubcat), 1);
  EXPECT_EQ(CountModifiedNodes(Project, ntPond), 0);

  EXPECT_EQ(RemoveUnmodifiedNodes(Project, ntLink), 0);
  EXPECT_EQ(RemoveUnmodifiedNodes(Project, ntSubcat), 2);  // "1" and "4"
  ASSERT_EQ(Project.Nodes.Count(), 4);
  EXPECT_EQ(Project.Nodes[0], modified);
  EXPECT_EQ(Project.Nodes[1], locked);
  EXPECT_EQ(Project.Nodes[2], link);
  EXPECT_EQ(Project.Nodes[3], excluded);

  modified->AreaID = "2F1";
  ClearAllAreaIDs(Project);
  EXPECT_EQ(modified->AreaID, "");

  Project.RunoffMethod = TRunoffMethod::Rational;
  EXPECT_FALSE(UsesCurveNumbers(Project));
  Project.RunoffMethod = TRunoffMethod::Sbuh;
  EXPECT_TRUE(UsesCurveNumbers(Project));
}
