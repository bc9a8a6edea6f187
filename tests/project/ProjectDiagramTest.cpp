// The project's diagram geometry: node extents with room for symbols and labels, and moving a
// placed node off the nodes it covers.
#include <gtest/gtest.h>

#include "TestNodes.h"

namespace {

class ProjectDiagramTest : public NodeProjectTest {
protected:
  TNode* At(const std::string& number, double x, double y) {
    TNode* node = Project.CreateNode(ntPond, number);
    node->SetPosition(x, y);
    return node;
  }
};

void ExpectRect(const TDRect& actual, const TDRect& expected) {
  EXPECT_DOUBLE_EQ(actual.X1, expected.X1);
  EXPECT_DOUBLE_EQ(actual.Y1, expected.Y1);
  EXPECT_DOUBLE_EQ(actual.X2, expected.X2);
  EXPECT_DOUBLE_EQ(actual.Y2, expected.Y2);
}

TEST_F(ProjectDiagramTest, ExtentsLeaveRoomForSymbolsAndLabels) {
  ExpectRect(Project.GetExtents(true), {0, 0, 10, 10});  // no node
  At("1P", 0, 0);
  TNode* far = At("2P", 40, 20);
  Project.NodeDiam = 2;
  // Labels 25 high: sides max(2 x 275 / 200, 2) = 2.75, below (25 x 3.9 + 70) x 2 / 100 = 3.35.
  ExpectRect(Project.GetExtents(true), {-2.75, -3.35, 42.75, 22});
  // Hidden labels: the symbol alone.
  Project.NameHeight = 0;
  ExpectRect(Project.GetExtents(true), {-2, -2, 42, 22});

  // Selected nodes only, or a range of the list.
  far->SetSelected(true);
  ExpectRect(Project.GetExtents(false), {38, 18, 42, 22});
  ExpectRect(Project.GetExtents(true, 0, 0), {-2, -2, 2, 2});
  ExpectRect(Project.GetExtents(true, 1), {38, 18, 42, 22});

  // A framed background picture counts for the whole diagram only.
  Project.BGFile = "site.jpg";
  Project.BGFrame = true;
  Project.BGArea = {-10, -5, 100, 60};
  ExpectRect(Project.GetExtents(true), {-10, -5, 100, 60});
  ExpectRect(Project.GetExtents(true, 0, 0), {-2, -2, 2, 2});
  Project.BGFrame = false;
  ExpectRect(Project.GetExtents(true), {-2, -2, 42, 22});
}

TEST_F(ProjectDiagramTest, SeparatingMovesANodeDiagonallyUntilItIsClear) {
  At("1P", 10, 10);
  At("2P", 10.5, 9.5);
  At("3P", 30, 30);
  TNode* placed = At("4P", 10.2, 10.1);
  Project.SeparateNode(*placed, 0.5);
  // Within 0.495 of 1P, then (10.7, 9.6) of 2P; clear at (11.2, 9.1).
  EXPECT_DOUBLE_EQ(placed->X, 11.2);
  EXPECT_DOUBLE_EQ(placed->Y, 9.1);

  TNode* clear = At("5P", 20, 20);
  Project.SeparateNode(*clear, 0.5);
  EXPECT_EQ(clear->X, 20) << "a node on its own stays";
  Project.SeparateNode(*At("6P", 30, 30), 0);  // a zero step never gets clear: it stays
  EXPECT_EQ(Project.FindNode("6P")->X, 30);
}

}  // namespace
