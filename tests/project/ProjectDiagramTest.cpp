// The project on its diagram: extents, hit tests, drawing order, grid and background, the node
// picker, laying out unplaced nodes, the suggested symbol size, close nodes, moving a placed node
// off the nodes it covers and raise/lower.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "TestNodes.h"
#include "platform/MessageDialog.h"
#include "platform/RecordingCanvas.h"
#include "project/DiagDisp.h"
#include "project/ImageUtils.h"
#include "project/Mesg.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/Settings.h"
#include "project/ShellServices.h"
#include "routing/Pond.h"

namespace {

struct TCountingPaintBox : TPaintBox {
  void Invalidate() override { ++Count; }
  int Count = 0;
};

class ProjectDiagramTest : public ::testing::Test {
protected:
  ProjectDiagramTest() : Hook(Dialogs) {
    Settings() = TProgramSettings{};
    Settings().UnitsFile = "English";
    Settings().DataFolder = std::string(PLUVEXIS_DATA) + "/";  // the "SymbolSize" unit
    ResetShellServices();
    Project.SetDefaults();
  }
  ~ProjectDiagramTest() override {
    ResetShellServices();
    SetImageLoader(nullptr);
    Settings() = TProgramSettings{};
  }

  TNode* Node(TNodeType type, const std::string& number, double x, double y) {
    TNode* node = Project.CreateNode(type, number);
    node->SetPosition(x, y);
    return node;
  }

  // The view of the project's own paint box: world (0, 0)..(50, 40) at 20 pixels a unit.
  TDiagDisp& View() {
    TDiagDisp& view = *Project.Display;
    view.Scale = 20;
    view.Visible = {0, 0, 50, 40};
    view.Interactive = true;
    return view;
  }

  TScriptedMessageDialog Dialogs;
  TMessageDialogHookScope Hook;
  TRecordingCanvas Canvas;
  TCountingPaintBox PaintBox;
  TProject Project{&PaintBox, &Canvas};
};

void ExpectRect(const TDRect& actual, const TDRect& expected) {
  // Margins are products of decimal fractions: a few ulps off is the same rectangle.
  EXPECT_NEAR(actual.X1, expected.X1, 1e-12);
  EXPECT_NEAR(actual.Y1, expected.Y1, 1e-12);
  EXPECT_NEAR(actual.X2, expected.X2, 1e-12);
  EXPECT_NEAR(actual.Y2, expected.Y2, 1e-12);
}

// ---- Extents ----

TEST_F(ProjectDiagramTest, ExtentsLeaveRoomForSymbolsAndLabels) {
  Project.NodeDiam = 2;
  Project.NameHeight = 25;  // sides 2 x 275 / 200 = 2.75, bottom (25 x 3.9 + 70) x 2 / 100 = 3.35
  Node(ntSubcat, "1S", 0, 0);
  TNode* pond = Node(ntPond, "2P", 10, 5);
  Node(ntReach, "3R", 4, -6);
  ExpectRect(Project.GetExtents(true), {-2.75, -9.35, 12.75, 7});
  ExpectRect(Project.GetExtents(true, 0, 1), {-2.75, -3.35, 12.75, 7});
  ExpectRect(Project.GetExtents(true, 2, 2), {1.25, -9.35, 6.75, -4});
  pond->SetSelected(true);
  ExpectRect(Project.GetExtents(false), {7.25, 1.65, 12.75, 7});

  Project.NameHeight = 0;  // labels hidden: one diameter all round
  ExpectRect(Project.GetExtents(true), {-2, -8, 12, 7});
  Project.NameHeight = 1;  // a small label still needs at least a diameter below
  ExpectRect(Project.GetExtents(true), {-2.75, -8, 12.75, 7});
}

TEST_F(ProjectDiagramTest, ExtentsTakeInTheBackgroundFrameForTheWholeDiagramOnly) {
  Node(ntSubcat, "1S", 0, 0);
  Node(ntSubcat, "2S", 1, 1);
  Project.NameHeight = 0;
  Project.BGArea = {-20, -10, 5, 30};
  Project.BGFile = "site.png";
  Project.BGFrame = true;
  ExpectRect(Project.GetExtents(true), {-20, -10, 5, 30});
  ExpectRect(Project.GetExtents(true, 0, 0), {-1, -1, 1, 1});
  ExpectRect(Project.GetExtents(false), {0, 0, 10, 10});  // nothing selected
  Project.BGFrame = false;
  ExpectRect(Project.GetExtents(true), {-1, -1, 2, 2});
  Project.BGFrame = true;
  Project.BGFile.clear();
  ExpectRect(Project.GetExtents(true), {-1, -1, 2, 2});
}

TEST_F(ProjectDiagramTest, NoNodesGiveTheDefaultExtents) {
  ExpectRect(Project.GetExtents(true), {0, 0, 10, 10});
  EXPECT_FALSE(Project.NodesSpread());
}

TEST_F(ProjectDiagramTest, NodesAreSpreadOnceOneStandsElsewhere) {
  Node(ntSubcat, "1S", 3, 3);
  Node(ntSubcat, "2S", 3, 3);
  EXPECT_FALSE(Project.NodesSpread());
  Node(ntSubcat, "3S", 3, 3.5);
  EXPECT_TRUE(Project.NodesSpread());
}

// ---- Hit tests ----

TEST_F(ProjectDiagramTest, TheNodeDrawnOnTopIsHitFirst) {
  TNode* below = Node(ntSubcat, "1S", 10, 10);
  TNode* above = Node(ntReach, "2R", 10.5, 10);
  EXPECT_EQ(Project.NodeAtPosition({10.2, 10}, false, 1), above);
  EXPECT_EQ(Project.NodeAtPosition({9.4, 10}, false, 1), below);
  EXPECT_EQ(Project.NodeAtPosition({8, 10}, false, 1), nullptr);  // exactly NodeDiam away
  above->SetSelected(true);
  EXPECT_EQ(Project.NodeAtPosition({10.2, 10}, true, 1), below);
  EXPECT_EQ(Project.NodeAtPosition({11.4, 10}, true, 1), nullptr);
  // A pixel goes through the view: (210, 600) is world (10.5, 10).
  View();
  EXPECT_EQ(Project.NodeAtPoint({210, 600}, false, 0.1), above);
  TProject unseen;
  EXPECT_EQ(unseen.NodeAtPoint({210, 600}, false, 1), nullptr);
}

// ---- Drawing ----

TEST_F(ProjectDiagramTest, TextNodesAreDrawnUnderTheCalculableNodes) {
  View();
  Project.NameHeight = 0;
  Node(ntSubcat, "1S", 10, 30);
  Node(ntText, "1T", 20, 30);
  Project.DrawDiagram(nullptr, true);
  const auto& records = Canvas.Records;
  const auto firstPolygon = std::find_if(records.begin(), records.end(),
                                         [](const auto& r) { return r.Operation == "Polygon"; });
  const auto lastLine = std::find_if(records.rbegin(), records.rend(),
                                     [](const auto& r) { return r.Operation == "Line"; });
  ASSERT_NE(firstPolygon, records.end());
  ASSERT_NE(lastLine, records.rend());
  EXPECT_LT(lastLine.base() - records.begin(), firstPolygon - records.begin());
  EXPECT_EQ(lastLine->Pen.Color, clGray);  // the text node's corner marks
}

TEST_F(ProjectDiagramTest, OnlySelectedNodesAreDrawnWhenAsked) {
  View();
  Node(ntSubcat, "1S", 10, 30);
  Node(ntReach, "2R", 20, 30)->SetSelected(true);
  Project.DrawDiagram(nullptr, false);
  const auto polygons = Canvas.RecordsOf("Polygon");
  ASSERT_EQ(polygons.size(), 1u);
  EXPECT_EQ(polygons[0].Pen.Color, RGB(0x80, 0x40, 0x00));
  Canvas.Clear();
  TDiagDisp none(nullptr);
  Project.DrawDiagram(&none, true);  // a view without a canvas draws nothing
  EXPECT_TRUE(Canvas.Records.empty());
}

TEST_F(ProjectDiagramTest, TheGridShowsOnTheProjectsOwnViewOnly) {
  View();
  Project.GridShow = true;
  Project.GridSize = 10;
  Project.DrawDiagram(nullptr, true);
  const auto lines = Canvas.RecordsOf("Line");
  // x = 0, 10, 20, 30, 40 (50 is the edge) and y = 0, 10, 20, 30.
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0].Args, (std::vector<int>{0, 800, 0, 0}));
  EXPECT_EQ(lines[4].Args, (std::vector<int>{800, 800, 800, 0}));
  EXPECT_EQ(lines[5].Args, (std::vector<int>{0, 800, 1000, 800}));
  EXPECT_EQ(lines[8].Args, (std::vector<int>{0, 200, 1000, 200}));
  EXPECT_EQ(lines[0].Pen, (TPen{RGB(0xE0, 0xE0, 0xE0), 1, psSolid, pmCopy}));

  // Printing or a picture: never the grid.
  Canvas.Clear();
  TDiagDisp picture(&Canvas);
  picture.Scale = 20;
  picture.Visible = {0, 0, 50, 40};
  Project.DrawDiagram(&picture, true);
  EXPECT_TRUE(Canvas.RecordsOf("Line").empty());

  // Lines closer than two pixels are left out, and so is a grid of no size.
  for (const double size : {0.05, 0.0, -5.0}) {
    Canvas.Clear();
    Project.GridSize = size;
    Project.DrawDiagram(nullptr, true);
    EXPECT_TRUE(Canvas.RecordsOf("Line").empty()) << size;
  }
}

class TFakePicture : public TAnyImage {
public:
  explicit TFakePicture(std::vector<TRect>& drawn) : Drawn(drawn) {}
  void Draw(TCanvas& /*canvas*/, const TRect& rect) override { Drawn.push_back(rect); }
  std::vector<TRect>& Drawn;
};

class TFakeLoader : public TImageLoader {
public:
  std::unique_ptr<TAnyImage> Load(const std::string& fileName, bool ole) override {
    Loaded.push_back(fileName);
    Ole = ole;
    if (Fail) throw Exception("Cannot open " + fileName);
    return std::make_unique<TFakePicture>(Drawn);
  }
  bool Fail = false;
  bool Ole = false;
  std::vector<std::string> Loaded;
  std::vector<TRect> Drawn;
};

TEST_F(ProjectDiagramTest, TheBackgroundIsLoadedOnceAndStretchedOverItsArea) {
  TFakeLoader loader;
  SetImageLoader(&loader);
  View();
  Project.Path = "/projects/";
  Project.BGFile = "site.png";
  Project.BGArea = {0, 0, 10, 10};
  Project.BGShow = true;
  Project.BGole = true;
  Project.DrawDiagram(nullptr, true);
  Project.DrawDiagram(nullptr, true);
  EXPECT_EQ(loader.Loaded, (std::vector<std::string>{"/projects/site.png"}));
  EXPECT_TRUE(loader.Ole);
  ASSERT_EQ(loader.Drawn.size(), 2u);
  EXPECT_EQ(loader.Drawn[0], (TRect{0, 600, 200, 800}));

  // Printed only with BGPrint.
  TDiagDisp paper(&Canvas);
  paper.Scale = 10;
  paper.Visible = {0, 0, 50, 40};
  Project.DrawDiagram(&paper, true);
  EXPECT_EQ(loader.Drawn.size(), 2u);
  Project.BGPrint = true;
  Project.DrawDiagram(&paper, true);
  ASSERT_EQ(loader.Drawn.size(), 3u);
  EXPECT_EQ(loader.Drawn[2], (TRect{0, 300, 100, 400}));

  // Another file is loaded anew.
  Project.SetBGFile("/elsewhere/plan.png");
  Project.DrawDiagram(nullptr, true);
  EXPECT_EQ(loader.Loaded.back(), "/elsewhere/plan.png");
}

TEST_F(ProjectDiagramTest, ABackgroundFailureIsShownOnceUntilTheFileIsSetAgain) {
  TFakeLoader loader;
  loader.Fail = true;
  SetImageLoader(&loader);
  View();
  Project.Path = "/projects/";
  Project.BGFile = "site.png";
  Project.BGShow = true;
  Node(ntSubcat, "1S", 10, 30);
  Project.DrawDiagram(nullptr, true);
  Project.DrawDiagram(nullptr, true);
  ASSERT_EQ(Dialogs.Requests.size(), 1u);
  EXPECT_EQ(Dialogs.Requests[0].Text,
            "Warning 470:  Background image failure\r\rCannot open /projects/site.png");
  EXPECT_EQ(Dialogs.Requests[0].Kind, mtWarning);
  EXPECT_EQ(Dialogs.Requests[0].HelpContext, 9470);
  EXPECT_FALSE(Canvas.RecordsOf("Polygon").empty());  // the nodes are drawn all the same
  Project.SetBGFile("site.png");
  Project.DrawDiagram(nullptr, true);
  EXPECT_EQ(Dialogs.Requests.size(), 2u);
}

// ---- The node picker ----

class TFakeMainWindow : public TMainWindowService {
public:
  bool PickNode(TProject* project, TPickNode& pick, int mode,
                const std::string& caption) override {
    Asked = pick;
    Mode = mode;
    Caption = caption;
    for (const TNode* node : project->Nodes) Order.push_back(node->Number);
    if (Answer.empty()) return false;
    pick.Number = Answer;
    pick.Type = ntReach;
    return true;
  }
  TPickNode Asked;
  int Mode = -1;
  std::string Caption;
  std::vector<std::string> Order;
  std::string Answer;
};

TEST_F(ProjectDiagramTest, ChoosingAnExistingNodeSortsAndPresetsThePicker) {
  TFakeMainWindow window;
  ShellServices().MainWindow = &window;
  Node(ntSubcat, "10S", 0, 0);
  Node(ntSubcat, "9S", 0, 0)->SetSelected(true);
  TNode* reach = Node(ntReach, "2R", 0, 0);
  window.Answer = "2r";
  EXPECT_EQ(Project.ChooseExistingNode(), reach);
  EXPECT_EQ(window.Asked.Number, "9S");
  EXPECT_EQ(window.Mode, 2);
  EXPECT_EQ(window.Order, (std::vector<std::string>{"2R", "9S", "10S"}));
  window.Answer = "77X";
  EXPECT_EQ(Project.ChooseExistingNode(), nullptr);
  window.Answer.clear();  // cancelled
  EXPECT_EQ(Project.ChooseExistingNode(), nullptr);

  TPickNode pick{"5R", ntReach};
  window.Answer = "6R";
  EXPECT_TRUE(Project.PickNode(pick, 8, "Renumber"));
  EXPECT_EQ(window.Mode, 8);
  EXPECT_EQ(window.Caption, "Renumber");
  EXPECT_EQ(window.Asked.Number, "5R");
  EXPECT_EQ(pick.Number, "6R");
}

// ---- Layout ----

TEST_F(ProjectDiagramTest, AnUnplacedNodeGoesInARowBelowThePlacedOnes) {
  TRecordingMesgWindow messages;
  TMesgWindowScope scope(messages);
  LoadProjectFromFile(Project, std::string(PLUVEXIS_FIXTURES) + "/project/diagram/Unplaced.pxp",
                      lmSkipDuplicates, 0);
  Project.RepositionUnplacedNodes();
  const TNode* subcat = Project.FindNode("1S");
  const TNode* pond = Project.FindNode("2P");
  EXPECT_EQ(subcat->X, 10);
  EXPECT_EQ(subcat->Y, 2);  // 5 - 3 x NodeDiam
  EXPECT_TRUE(subcat->Selected);
  EXPECT_FALSE(pond->Selected);
  EXPECT_EQ(Project.NodeDiam, 1);  // within the spacing the nodes allow
  ExpectRect(Project.View, Project.GetExtents(true));
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"[04] Note: Repositioned 1 nodes"}));
  EXPECT_EQ(MessageLog().MesgProject(), nullptr);
}

TEST_F(ProjectDiagramTest, WhenNoNodeIsPlacedTheyAreLaidOutFromOneZero) {
  Project.NodeDiam = 1.5;
  for (const char* number : {"1S", "2S", "3P"}) Project.CreateNode(ntSubcat, number);
  Project.RepositionUnplacedNodes();
  std::vector<double> xs, ys;
  for (const TNode* node : Project.Nodes) {
    xs.push_back(node->X);
    ys.push_back(node->Y);
  }
  EXPECT_EQ(xs, (std::vector<double>{1, 4, 7}));
  EXPECT_EQ(ys, (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(Project.NodeDiam, 1.5);  // all at one place: not spread, the size stays
}

TEST_F(ProjectDiagramTest, NothingMovesWhenEveryNodeIsPlaced) {
  TRecordingMesgWindow messages;
  TMesgWindowScope scope(messages);
  Node(ntSubcat, "1S", 1, 1)->SetSelected(true);
  Node(ntSubcat, "2S", 3, 1);
  Project.Modified = false;
  Project.RepositionUnplacedNodes();
  EXPECT_TRUE(messages.Lines.empty());
  EXPECT_FALSE(Project.Modified);
  EXPECT_FALSE(Project.FindNode("1S")->Selected);
}

TEST_F(ProjectDiagramTest, ASymbolFarFromTheSpacingIsRefitted) {
  struct Case {
    const char* name;
    double nodeDiam;
    double expected;
  };
  // Nodes 100 apart allow trunc(100 / 1.3 / 0.01) x 0.01 = 76.92.
  const Case cases[] = {
      {"too small", 7, 0.7 * 76.92},
      {"smallest kept", 7.7, 7.7},
      {"largest kept", 76.92, 76.92},
      {"too large", 77, 0.7 * 76.92},
  };
  Node(ntSubcat, "1S", 0, 100);
  Node(ntSubcat, "2S", 100, 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Project.NodeDiam = c.nodeDiam;
    Project.RepositionUnplacedNodes();
    EXPECT_NEAR(Project.NodeDiam, c.expected, 1e-9);  // steps of 0.01 carried in binary
  }
}

TEST_F(ProjectDiagramTest, TheSuggestedSizeFollowsTheClosestPair) {
  struct Case {
    const char* name;
    std::vector<TDPoint> positions;
    std::string unitLine;  // a project unit for SymbolSize, or the shipped one
    double expected;
  };
  const std::string halfSteps =
      "SymbolSize=  999.99  0.5  .  .  1  Position  Diagram symbol size";
  const Case cases[] = {
      {"no nodes: the largest size", {}, "", 999.99},
      {"in steps of the shown resolution", {{0, 0}, {10, 5}}, "", 8.6},
      {"a whole number of steps", {{0, 0}, {1.3, 0}}, "", 1},
      {"closer than a step: one step", {{0, 0}, {0.001, 0}}, "", 0.01},
      {"nodes on one place do not count", {{0, 0}, {0, 0}, {0, 13}}, "", 10},
      {"in steps of the unit's minimum", {{0, 0}, {10, 5}}, halfSteps, 8.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Project.SetDefaults();
    if (!c.unitLine.empty()) Project.UnitLines = {c.unitLine};
    for (const TDPoint& at : c.positions) Node(ntSubcat, "", at.X, at.Y);
    EXPECT_NEAR(Project.SuggestedNodeDiam(), c.expected, 1e-9);
  }
}

// The closest pair by trying every pair, to check the sweep against.
double ClosestByEveryPair(const TProject& project, double limit) {
  double best = limit;
  for (int i = 0; i < project.Nodes.Count(); ++i)
    for (int j = i + 1; j < project.Nodes.Count(); ++j) {
      const TNode* a = project.Nodes[i];
      const TNode* b = project.Nodes[j];
      const double d = std::hypot(a->X - b->X, a->Y - b->Y);
      if (d > 0) best = std::min(best, d);
    }
  return best;
}

TEST_F(ProjectDiagramTest, ClosestDistanceAgreesWithEveryPair) {
  std::mt19937 random(18);
  std::uniform_real_distribution<double> place(0, 1000);
  std::uniform_int_distribution<int> grid(0, 30);
  for (int round = 0; round < 8; ++round) {
    Project.SetDefaults();
    for (int i = 0; i < 120; ++i) {
      // Half the rounds on a coarse grid, so that many nodes share a place or a column.
      if (round % 2 == 0)
        Node(ntSubcat, "", place(random), place(random));
      else
        Node(ntSubcat, "", grid(random) * 3.0, grid(random) * 3.0);
    }
    for (const double limit : {1e9, 5.0, 0.1})
      EXPECT_DOUBLE_EQ(Project.ClosestNodeDistance(limit), ClosestByEveryPair(Project, limit))
          << "round " << round << ", limit " << limit;
  }
}

TEST_F(ProjectDiagramTest, CloseNodesAreSelectedByPair) {
  TNode* a = Node(ntSubcat, "1S", 0, 0);
  TNode* b = Node(ntSubcat, "2S", 1, 0);  // 1 from a
  TNode* c = Node(ntSubcat, "3S", 1, 5);  // same X as b, far from both
  TNode* d = Node(ntSubcat, "4S", 1, 5.5);  // 0.5 above c, same X: the later one
  TNode* e = Node(ntSubcat, "5S", 20, 20);
  e->SetSelected(true);
  EXPECT_EQ(Project.SelectCloseNodes(false, 1), 2);
  EXPECT_FALSE(a->Selected);
  EXPECT_TRUE(b->Selected);   // the one further right
  EXPECT_FALSE(c->Selected);
  EXPECT_TRUE(d->Selected);   // equal X: the later in the list
  EXPECT_FALSE(e->Selected);  // everything else deselected
  EXPECT_EQ(Project.SelectCloseNodes(true, 1), 2);
  EXPECT_TRUE(a->Selected && b->Selected && c->Selected && d->Selected);
  EXPECT_EQ(Project.SelectCloseNodes(true, 0.99), 1);  // not above the distance
  EXPECT_FALSE(a->Selected);
}

TEST_F(ProjectDiagramTest, APastedNodeIsMovedOffTheNodesItCovers) {
  Project.NodeDiam = 4;  // step 1, clear at 0.99
  Node(ntSubcat, "1S", 10, 10);
  Node(ntSubcat, "2S", 11, 9);
  TNode* pasted = Node(ntSubcat, "3S", 10.5, 10);
  Project.SeparateNode(*pasted, Project.NodeDiam / 4);
  // (10.5, 10) covers 1S; (11.5, 9) covers 2S; (12.5, 8) is clear.
  EXPECT_EQ(pasted->X, 12.5);
  EXPECT_EQ(pasted->Y, 8);
  Project.SeparateNode(*pasted, 0);  // no step: nothing can move it clear
  EXPECT_EQ(pasted->X, 12.5);
}

// ---- Raise and lower ----

TEST_F(ProjectDiagramTest, RaiseAndLowerMovesTheSelectedNodesOnly) {
  auto pondWithDevice = [&](const std::string& number) {
    auto* pond = static_cast<TPond*>(Node(ntPond, number, 0, 0));
    pond->AppendDevice(static_cast<int>(TDeviceType::Orifice)).SetInvert(100);
    return pond;
  };
  TPond* raised = pondWithDevice("1P");
  TPond* kept = pondWithDevice("2P");
  raised->SetSelected(true);
  Project.AdjustSelectedElevations(2.5);
  EXPECT_EQ(raised->GetDevice(0)->Invert(), 102.5);
  EXPECT_EQ(kept->GetDevice(0)->Invert(), 100);
  Project.AdjustSelectedElevations(0);
  EXPECT_EQ(raised->GetDevice(0)->Invert(), 102.5);
}

// ---- Geometry alone ----

// Pond nodes placed by hand, for the geometry alone.
class DiagramGeometryTest : public NodeProjectTest {
protected:
  TNode* At(const std::string& number, double x, double y) {
    TNode* node = Project.CreateNode(ntPond, number);
    node->SetPosition(x, y);
    return node;
  }
};

void ExpectSameRect(const TDRect& actual, const TDRect& expected) {
  EXPECT_DOUBLE_EQ(actual.X1, expected.X1);
  EXPECT_DOUBLE_EQ(actual.Y1, expected.Y1);
  EXPECT_DOUBLE_EQ(actual.X2, expected.X2);
  EXPECT_DOUBLE_EQ(actual.Y2, expected.Y2);
}

TEST_F(DiagramGeometryTest, ExtentsLeaveRoomForSymbolsAndLabels) {
  ExpectSameRect(Project.GetExtents(true), {0, 0, 10, 10});  // no node
  At("1P", 0, 0);
  TNode* far = At("2P", 40, 20);
  Project.NodeDiam = 2;
  // Labels 25 high: sides max(2 x 275 / 200, 2) = 2.75, below (25 x 3.9 + 70) x 2 / 100 = 3.35.
  ExpectSameRect(Project.GetExtents(true), {-2.75, -3.35, 42.75, 22});
  // Hidden labels: the symbol alone.
  Project.NameHeight = 0;
  ExpectSameRect(Project.GetExtents(true), {-2, -2, 42, 22});

  // Selected nodes only, or a range of the list.
  far->SetSelected(true);
  ExpectSameRect(Project.GetExtents(false), {38, 18, 42, 22});
  ExpectSameRect(Project.GetExtents(true, 0, 0), {-2, -2, 2, 2});
  ExpectSameRect(Project.GetExtents(true, 1), {38, 18, 42, 22});

  // A framed background picture counts for the whole diagram only.
  Project.BGFile = "site.jpg";
  Project.BGFrame = true;
  Project.BGArea = {-10, -5, 100, 60};
  ExpectSameRect(Project.GetExtents(true), {-10, -5, 100, 60});
  ExpectSameRect(Project.GetExtents(true, 0, 0), {-2, -2, 2, 2});
  Project.BGFrame = false;
  ExpectSameRect(Project.GetExtents(true), {-2, -2, 42, 22});
}

TEST_F(DiagramGeometryTest, SeparatingMovesANodeDiagonallyUntilItIsClear) {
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
