// Drawing one node on the routing diagram, checked on the recording canvas: symbol corners and
// colours by type, arrows and their hit tests, open ends, marks, the number and the wrapped name.
// Expected pixels are worked out by hand from the symbol radius r = NodeDiam x Scale / 2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/RecordingCanvas.h"
#include "project/DiagDisp.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/ShellServices.h"
#include "project/TextNode.h"
#include "routing/Pond.h"

namespace {

struct TNullPaintBox : TPaintBox {
  void Invalidate() override {}
};

class NodeDrawTest : public ::testing::Test {
protected:
  // World (0, 0)..(50, 40) at 20 pixels a unit; NodeDiam 2 makes r = 20 and the pen 1 wide.
  // A node at (10, 30) has its centre at pixel (200, 200).
  NodeDrawTest() {
    Settings() = TProgramSettings{};
    ResetShellServices();
    Project.NodeDiam = 2;
    Project.NameHeight = 0;  // names only where a test asks for them
    Screen.Scale = Paper.Scale = 20;
    Screen.Visible = Paper.Visible = {0, 0, 50, 40};
    Screen.Interactive = true;
  }
  ~NodeDrawTest() override { Settings() = TProgramSettings{}; }

  TNode* Node(TNodeType type, const std::string& number, double x = 10, double y = 30) {
    TNode* node = Project.CreateNode(type, number);
    node->SetPosition(x, y);
    return node;
  }

  std::vector<TCanvasRecord> Draw(TNode* node, TDiagDisp& display) {
    Canvas.Clear();
    node->Draw(display);
    return Canvas.Records;
  }
  std::vector<TCanvasRecord> Draw(TNode* node) { return Draw(node, Screen); }

  static std::vector<TCanvasRecord> Only(const std::vector<TCanvasRecord>& records,
                                         const std::string& operation) {
    std::vector<TCanvasRecord> found;
    for (const TCanvasRecord& record : records)
      if (record.Operation == operation) found.push_back(record);
    return found;
  }

  TRecordingCanvas Canvas;
  TNullPaintBox PaintBox;
  TDiagDisp Screen{&Canvas, &PaintBox};
  TDiagDisp Paper{&Canvas};
  TProject Project;
};

TEST_F(NodeDrawTest, SymbolsFollowTheirTypeGeometryAndColours) {
  struct Case {
    const char* name;
    TNodeType type;
    std::vector<int> corners;
    TColor outline;
    TColor fill;
  };
  const Case cases[] = {
      // a = round(r / 2) = 10, b = round(0.866 r) = 17
      {"subcatchment hexagon", ntSubcat,
       {190, 217, 180, 200, 190, 183, 210, 183, 220, 200, 210, 217}, clGreen,
       RGB(0xC0, 0xFF, 0xC0)},
      // c = round(0.75 r) = 15
      {"reach square", ntReach, {185, 215, 185, 185, 215, 185, 215, 215}, RGB(0x80, 0x40, 0x00),
       RGB(0xFF, 0xE0, 0xC0)},
      // base round(r / 2) = 10 below the centre, apex round(1.1 r) = 22 above
      {"pond triangle", ntPond, {180, 210, 200, 178, 220, 210}, clBlue, RGB(0xD0, 0xF0, 0xFF)},
      // f = 15, e = round(f / 4) = 4
      {"link outline", ntLink,
       {185, 215, 185, 185, 196, 181, 204, 189, 215, 185, 215, 215, 204, 219, 196, 211}, clRed,
       RGB(0xFF, 0xE0, 0xE0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TNode* node = Node(c.type, "");
    const auto polygons = Only(Draw(node), "Polygon");
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0].Args, c.corners);
    EXPECT_EQ(polygons[0].Pen, (TPen{c.outline, 1, psSolid, pmCopy}));
    EXPECT_EQ(polygons[0].Brush, (TBrush{c.fill, bsSolid}));
    Project.Nodes.Delete(node);
  }
}

TEST_F(NodeDrawTest, ACatchBasinIsGreyWithItsMarkAboveTheNumber) {
  auto* pond = static_cast<TPond*>(Node(ntPond, "3P"));
  pond->AppendDevice(static_cast<int>(TDeviceType::Orifice));  // devices and no storage
  const auto records = Draw(pond);
  const auto polygons = Only(records, "Polygon");
  ASSERT_EQ(polygons.size(), 1u);
  EXPECT_EQ(polygons[0].Pen.Color, clBlack);
  EXPECT_EQ(polygons[0].Brush.Color, RGB(0xE0, 0xE0, 0xE0));
  const auto texts = Only(records, "TextOut");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1].Text, "CB");
  // Height round(0.35 r) = 7, so "CB" is round(0.6 x 7 x 2) = 8 wide; its top round(0.65 r) = 13
  // above the centre.
  EXPECT_EQ(texts[1].Args, (std::vector<int>{196, 187}));
  EXPECT_EQ(texts[1].Font.Height, -7);
}

TEST_F(NodeDrawTest, TheStatusViewDrawsUncalculatedNodesHollow) {
  TNode* pond = Node(ntPond, "2P");
  Screen.StatusView = true;
  EXPECT_EQ(Only(Draw(pond), "Polygon")[0].Brush.Style, bsClear);
  EXPECT_EQ(Only(Draw(pond), "Polygon")[0].Pen.Color, clBlue);
  pond->Calculated = true;
  EXPECT_EQ(Only(Draw(pond), "Polygon")[0].Brush.Style, bsSolid);
  Screen.StatusView = false;
  pond->Calculated = false;
  EXPECT_EQ(Only(Draw(pond), "Polygon")[0].Brush.Style, bsSolid);
}

TEST_F(NodeDrawTest, ASelectedNodeHasAThickOutlineOnScreenOnly) {
  TNode* node = Node(ntReach, "1R");
  node->SetSelected(true);
  EXPECT_EQ(Only(Draw(node, Screen), "Polygon")[0].Pen.Width, 3);
  EXPECT_EQ(Only(Draw(node, Paper), "Polygon")[0].Pen.Width, 1);
}

TEST_F(NodeDrawTest, AnArrowRunsBetweenTheSymbolsUnlessTheyAreTooClose) {
  TNode* from = Node(ntSubcat, "1S");
  TNode* to = Node(ntReach, "2R", 15, 30);  // 100 pixels to the right
  from->SetOutflow(1, "2R");
  const auto records = Draw(from);
  // The line keeps round(1.2 r) = 24 pixels off each centre.
  const auto lines = Only(records, "Line");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].Args, (std::vector<int>{224, 200, 276, 200}));
  EXPECT_EQ(lines[0].Pen.Color, clNavy);
  // The head: a = round(24 / 4) = 6, b = 0.
  const auto polygons = Only(records, "Polygon");
  ASSERT_EQ(polygons.size(), 2u);  // the head, then the symbol
  EXPECT_EQ(polygons[0].Args, (std::vector<int>{270, 206, 276, 200, 270, 194}));
  EXPECT_EQ(polygons[0].Brush, (TBrush{RGB(0xE0, 0xE0, 0xE0), bsSolid}));
  EXPECT_EQ(polygons[0].Pen.Color, clNavy);
  // The head is kept in world units for clicks: pixel 276 is x 13.8; the tolerance is
  // 0.2 x NodeDiam = 0.4.
  EXPECT_EQ(from->ArrowHitTest({13.8, 30}), 1);
  EXPECT_EQ(from->ArrowHitTest({13.8, 30.39}), 1);
  EXPECT_EQ(from->ArrowHitTest({13.8, 30.41}), 0);
  EXPECT_EQ(Project.ArrowAtPosition({13.8, 30}).Node, from);
  EXPECT_EQ(Project.ArrowAtPosition({13.8, 30}).Outflow, 1);

  // Closer than 2 x 24 pixels there is no arrow, and nothing to click.
  to->SetPosition(12.4, 30);  // 48 pixels
  const auto close = Draw(from);
  EXPECT_TRUE(Only(close, "Line").empty());
  EXPECT_EQ(Only(close, "Polygon").size(), 1u);
  EXPECT_EQ(from->ArrowHitTest({12.4 - 1.2, 30}), 0);
  EXPECT_EQ(from->Outflows[1].ArrowTip.X, -50);  // parked a view's width left of the view
  EXPECT_EQ(Project.ArrowAtPosition({11.2, 30}).Node, nullptr);
}

TEST_F(NodeDrawTest, PrimaryArrowsPrintBlackUnlessColoursArePrinted) {
  TNode* from = Node(ntSubcat, "1S");
  Node(ntReach, "2R", 15, 30);
  from->SetOutflow(1, "2R");
  Settings().PrintColors = false;
  EXPECT_EQ(Only(Draw(from, Paper), "Line")[0].Pen.Color, clBlack);
  EXPECT_EQ(Only(Draw(from, Screen), "Line")[0].Pen.Color, clNavy);
  Settings().PrintColors = true;
  EXPECT_EQ(Only(Draw(from, Paper), "Line")[0].Pen.Color, clNavy);
}

TEST_F(NodeDrawTest, SecondaryAndTertiaryArrowsAreDashedInTheirColours) {
  auto* pond = static_cast<TPond*>(Node(ntPond, "1P"));
  pond->AppendStorage(static_cast<int>(TChamberType::Prism));
  for (const int routing : {1, 2, 3})
    pond->AppendDevice(static_cast<int>(TDeviceType::Orifice)).Routing = routing;
  Node(ntReach, "2R", 10, 20);  // 200 pixels below
  Node(ntReach, "3R", 20, 30);  // 200 pixels right
  pond->SetOutflow(2, "2R");
  pond->SetOutflow(3, "3R");
  const auto lines = Only(Draw(pond), "Line");
  // Dashes of r div 3 = 6 pixels with gaps as long over 200 - 2 x 24 = 152 pixels: 12 each.
  int red = 0, olive = 0;
  for (const TCanvasRecord& line : lines) {
    red += line.Pen.Color == clRed;
    olive += line.Pen.Color == clOlive;
  }
  EXPECT_EQ(red, 12);
  EXPECT_EQ(olive, 12);
  EXPECT_EQ(lines.front().Args, (std::vector<int>{200, 224, 200, 230}));
  // Outflow 1 has no target: its open end stands alone under the symbol (count 3, place 1).
  EXPECT_NEAR(pond->Outflows[1].ArrowTip.X, 10 + (-20 + 1) / 20.0, 1e-12);
}

TEST_F(NodeDrawTest, OpenEndsSpreadBelowTheSymbolByOutflowNumber) {
  auto* pond = static_cast<TPond*>(Node(ntPond, "1P"));
  pond->AppendStorage(static_cast<int>(TChamberType::Prism));
  for (const int routing : {1, 3})
    pond->AppendDevice(static_cast<int>(TDeviceType::Orifice)).Routing = routing;
  pond->SetOutflow(3, "99X");  // a target that does not exist is an open end too
  const auto ellipses = Only(Draw(pond), "Ellipse");
  // dy = -round(11 r / 10) = -22; dx = (2 i - 3 - 1) x r / 2 + 1: -19 and 21; radius r div 3 = 6.
  ASSERT_EQ(ellipses.size(), 2u);
  EXPECT_EQ(ellipses[0].Args, (std::vector<int>{175, 216, 187, 228}));
  EXPECT_EQ(ellipses[1].Args, (std::vector<int>{215, 216, 227, 228}));
  EXPECT_EQ(ellipses[0].Brush.Style, bsClear);
  EXPECT_EQ(ellipses[1].Pen.Color, clOlive);
  EXPECT_EQ(pond->ArrowHitTest({10 - 19 / 20.0, 30 - 22 / 20.0}), 1);
  EXPECT_EQ(pond->ArrowHitTest({10 + 21 / 20.0, 30 - 22 / 20.0}), 3);
  EXPECT_EQ(pond->ArrowHitTest({10, 30 - 22 / 20.0}), 0);  // the middle place stays empty

  // Printed, the open ends are not marked but can still be found.
  EXPECT_TRUE(Only(Draw(pond, Paper), "Ellipse").empty());
  EXPECT_EQ(pond->ArrowHitTest({10 + 21 / 20.0, 30 - 22 / 20.0}), 3);
}

TEST_F(NodeDrawTest, ANodeNeverDrawnHasNoArrowToClick) {
  TNode* node = Node(ntSubcat, "1S", 0, 0);
  EXPECT_EQ(node->ArrowHitTest({0, 0}), 0);
  EXPECT_EQ(Project.ArrowAtPosition({0, 0}).Node, nullptr);
}

TEST_F(NodeDrawTest, TheNumberIsCentredAndShrinksToFitTheSymbol) {
  struct Case {
    const char* name;
    std::string number;
    int height;
    std::vector<int> at;
  };
  const Case cases[] = {
      // round(2 r / 3) = 13 high: "1S" is round(0.6 x 13 x 2) = 16 wide, within r x 160 / 100.
      {"fits", "1S", 13, {192, 194}},
      // 78 wide at 13: the height drops to 13 x 32 / 78 = 5, the width to 30.
      {"too wide", "123456789S", 5, {185, 198}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TNode* node = Node(ntSubcat, c.number);
    const auto texts = Only(Draw(node), "TextOut");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].Text, c.number);
    EXPECT_EQ(texts[0].Font.Height, -c.height);
    EXPECT_EQ(texts[0].Args, c.at);
    EXPECT_EQ(texts[0].Brush.Style, bsClear);
    EXPECT_EQ(texts[0].Font.Name, "Arial");
    Project.Nodes.Delete(node);
  }
}

TEST_F(NodeDrawTest, AtTheSmallestScaleEverythingIsOnePixel) {
  Screen.Scale = Paper.Scale = 1;  // r = max(1, round(2 x 1 / 2)) = 1
  TNode* node = Node(ntSubcat, "1S");
  EXPECT_EQ(Only(Draw(node), "Polygon")[0].Pen.Width, 1);
  // Too small to read on screen; paper keeps it.
  EXPECT_EQ(Only(Draw(node, Paper), "TextOut")[0].Font.Height, -1);
}

TEST_F(NodeDrawTest, ThePenWidensWithTheSymbol) {
  Project.NodeDiam = 7;  // r = 70, w = 70 div 35 + 1 = 3
  EXPECT_EQ(Only(Draw(Node(ntReach, "1R")), "Polygon")[0].Pen.Width, 3);
}

TEST_F(NodeDrawTest, NamesWrapAtBlanksUnderTheSymbol) {
  Project.NameHeight = 25;  // s = r x 25 / 50 = 10, limit m = r x 275 / 50 = 110, line 12
  struct Case {
    const char* name;
    std::string text;
    TFontStyles style;
    std::vector<std::string> lines;
    std::vector<std::vector<int>> at;
    int height;
  };
  TFontStyles bold, largeItalic;
  bold.set(fsBold);
  largeItalic.set(fsLarge).set(fsItalic);
  const Case cases[] = {
      // 6 pixels a character: "North Basin Outlet" is 108 < 110, the next word would pass it.
      {"wrapped", "North Basin Outlet Structure", {}, {"North Basin Outlet", "Structure"},
       {{146, 228}, {173, 240}}, 10},
      // A word wider than the limit is broken where the limit falls (108 of 110 pixels).
      {"one long word", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", bold, {"ABCDEFGHIJKLMNOPQR", "STUVWXYZ"},
       {{146, 228}, {176, 240}}, 10},
      // Large: s = 12 and the limit r x 343 / 50 = 137; 7.2 pixels a character (rounded per
      // text), so "North Basin Outlet" (130) fits on one line.
      {"large", "North Basin Outlet Structure", largeItalic, {"North Basin Outlet", "Structure"},
       {{135, 228}, {168, 242}}, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TNode* node = Node(ntSubcat, "1S");
    node->SetName(c.text);
    node->SetTextStyle(c.style);
    auto texts = Only(Draw(node), "TextOut");
    texts.erase(texts.begin());  // the number
    ASSERT_EQ(texts.size(), c.lines.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
      EXPECT_EQ(texts[i].Text, c.lines[i]);
      EXPECT_EQ(texts[i].Args, c.at[i]);
      EXPECT_EQ(texts[i].Font.Height, -c.height);
      EXPECT_EQ(texts[i].Font.Style.test(fsBold), c.style.test(fsBold));
      EXPECT_EQ(texts[i].Font.Style.test(fsItalic), c.style.test(fsItalic));
      EXPECT_FALSE(texts[i].Font.Style.test(fsLarge));
    }
    EXPECT_TRUE(Canvas.Font.Style.none());  // plain again afterwards
    Project.Nodes.Delete(node);
  }
}

TEST_F(NodeDrawTest, ATextNodeShowsCornerMarksOnScreenAndItsNameCentred) {
  TNode* text = Node(ntText, "1T");
  text->SetName("Site notes here");  // 90 pixels at s = 10
  EXPECT_TRUE(Only(Draw(text, Paper), "Line").empty());
  const auto marks = Only(Draw(text, Screen), "Line");
  // Half side round(0.75 r) = 15, arms round(15 / 3) = 5.
  ASSERT_EQ(marks.size(), 8u);
  EXPECT_EQ(marks[0].Args, (std::vector<int>{190, 215, 185, 215}));
  EXPECT_EQ(marks[0].Pen.Color, clGray);
  // Names hidden: a text node shows its number instead.
  EXPECT_EQ(Only(Draw(text), "TextOut")[0].Text, "1T");

  Project.NameHeight = 25;
  const auto texts = Only(Draw(text), "TextOut");
  ASSERT_EQ(texts.size(), 1u);  // no number while the name shows
  // One line estimated (90 div 110 + 1): it starts 12 / 2 = 6 above the centre.
  EXPECT_EQ(texts[0].Args, (std::vector<int>{155, 194}));
}

TEST_F(NodeDrawTest, APictureOfATextNodeIsStretchedToItsSizeBeforeTheMarks) {
  struct TPicture : TAnyImage {
    void Draw(TCanvas& canvas, const TRect& rect) override {
      canvas.Rectangle(rect);
      Drawn = rect;
    }
    TRect Drawn;
  };
  auto* text = static_cast<TTextNode*>(Node(ntText, "1T"));
  auto picture = std::make_unique<TPicture>();
  text->ImageWidth = 150;       // half width B = 30
  picture->AspectRatio = 0.5;  // half height round(B x 0.5) = 15
  TPicture& shown = *picture;
  text->Image = std::move(picture);
  text->ImageLoaded = true;
  const auto records = Draw(text);
  EXPECT_EQ(shown.Drawn, (TRect{170, 185, 230, 215}));
  EXPECT_EQ(records.front().Operation, "Rectangle");
}

TEST_F(NodeDrawTest, TheImportMarkTellsWhatTheDrawingImportMayChange) {
  Project.ImportItems.set(imArea).set(imTc);
  TNode* node = Node(ntSubcat, "1S");
  struct Case {
    const char* name;
    std::vector<TImportItem> excluded;
    TColor color;
  };
  const Case cases[] = {
      {"nothing excluded", {}, clRed},
      {"some excluded", {imArea}, clMaroon},
      // Position is not imported in this project, but it is the subcatchment's own item.
      {"all applying excluded", {imArea, imTc}, clMaroon},
      {"every item of the type excluded", {imPosition, imArea, imTc}, clSilver},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TImportSet excluded;
    for (TImportItem item : c.excluded) excluded.set(item);
    node->SetNoImport(excluded);
    const auto lines = Only(Draw(node), "Line");
    // Apex (round(2 r / 3), -1) = (213, 201); arms and shaft r div 3 = 6 and 12 long.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].Args, (std::vector<int>{219, 195, 213, 201}));
    EXPECT_EQ(lines[1].Args, (std::vector<int>{213, 201, 219, 207}));
    EXPECT_EQ(lines[2].Args, (std::vector<int>{213, 201, 225, 201}));
    EXPECT_EQ(lines[0].Pen, (TPen{c.color, 2, psSolid, pmCopy}));
  }
  EXPECT_TRUE(Only(Draw(node, Paper), "Line").empty());  // interactive views only
  TNode* reach = Node(ntReach, "2R");
  EXPECT_TRUE(Only(Draw(reach), "Line").empty());  // no import item applies to a reach
}

TEST_F(NodeDrawTest, ALockedNodeShowsTheLockInsteadOfTheImportMark) {
  Project.ImportItems.set(imArea);
  TNode* node = Node(ntSubcat, "1S");
  node->SetLocked(true);
  const auto records = Draw(node);
  EXPECT_TRUE(Only(records, "Line").empty());
  const auto pictures = Only(records, "StretchDraw");
  ASSERT_EQ(pictures.size(), 1u);
  // B = round(2 r / 5) = 8: from (x + B, y - B) to (x + 3 B, y + B), combined by AND.
  EXPECT_EQ(std::vector<int>(pictures[0].Args.begin(), pictures[0].Args.begin() + 4),
            (std::vector<int>{208, 192, 224, 208}));
  EXPECT_EQ(pictures[0].Text, "and");
  EXPECT_TRUE(Only(Draw(node, Paper), "StretchDraw").empty());
}

TEST_F(NodeDrawTest, HitTestsUseTheSymbolDiameter) {
  TNode* node = Node(ntSubcat, "1S");
  EXPECT_TRUE(node->HitTest({10, 31.9}, 1));
  EXPECT_FALSE(node->HitTest({10, 32}, 1));  // strictly closer than NodeDiam x factor
  EXPECT_TRUE(node->HitTest({10.5, 30.5}, 0.5));
  EXPECT_FALSE(node->HitTest({10.71, 30.71}, 0.5));
}

// A whole network zoomed to fit shrinks its texts to a few pixels: on screen those are left out
// (shaping them was most of the paint), on paper every text stays.
TEST_F(NodeDrawTest, TextsTooSmallToReadAreLeftOffTheScreenButNotThePaper) {
  struct Case {
    const char* name;
    double scale;     // r = scale with NodeDiam 2
    int nameHeight;   // name size s = r x nameHeight / 50
    std::vector<std::string> screen;
  };
  const Case cases[] = {
      {"number 2 px, name 3 px", 3, 50, {}},
      {"number 3 px, name 4 px", 4, 50, {"Basin"}},
      {"number 4 px, name 3 px", 6, 25, {"1P"}},
      {"number 4 px, name 6 px", 6, 50, {"1P", "Basin"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TProject project;
    project.NodeDiam = 2;
    project.NameHeight = c.nameHeight;
    TNode* node = project.CreateNode(ntPond, "1P");
    node->Name = "Basin";
    node->SetPosition(10, 30);
    Screen.Scale = Paper.Scale = c.scale;
    std::vector<std::string> screen, paper;
    for (const TCanvasRecord& record : Only(Draw(node, Screen), "TextOut"))
      screen.push_back(record.Text);
    for (const TCanvasRecord& record : Only(Draw(node, Paper), "TextOut"))
      paper.push_back(record.Text);
    EXPECT_EQ(screen, c.screen);
    EXPECT_EQ(paper, (std::vector<std::string>{"1P", "Basin"}));
  }
  // A text node is there for its words: they stay at any size.
  Project.NameHeight = 50;
  TNode* note = Node(ntText, "9T");
  note->Name = "Outfall";
  Screen.Scale = 3;
  ASSERT_EQ(Only(Draw(note), "TextOut").size(), 1u);
  EXPECT_EQ(Only(Draw(note), "TextOut")[0].Text, "Outfall");
}

}  // namespace
