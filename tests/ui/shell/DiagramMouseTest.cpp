// The mouse on the routing diagram, the node palette and the project tabs: dragging nodes (moved,
// copied, created, moved to another project), re-linking outflow arrows, clicks and the rubber
// band, the double click, hints and coordinates, panning with the middle button and the wheel.
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QMenu>
#include <QTabBar>
#include <QWheelEvent>

#include <optional>
#include <vector>

#include "DiagramTestSupport.h"
#include "platform/qt/QtCanvas.h"
#include "project/Undo.h"

namespace {

struct TPos {
  double X, Y;
};

TEST_F(DiagramTest, DraggingANode) {
  struct Case {
    const char* name;
    double gridSize;
    bool readOnly;
    TPos press;
    std::vector<TPos> moves;  // the pointer, with the button held
    TPos expected;            // of node 3P, which stands at (100, 70)
  };
  const double under = (QApplication::startDragDistance() - 1) / Scale;  // one pixel short
  const Case cases[] = {
      {"12 from a node is refused; the node stays at the last place taken", 1, false, {100, 70},
       {{90, 70}, {72, 70}}, {90, 70}},
      {"13 from a node is allowed", 1, false, {100, 70}, {{73, 70}}, {73, 70}},
      {"the grid snaps the pointer", 10, false, {100, 70}, {{13, 26}}, {10, 30}},
      {"a press at the edge puts the centre on the pointer", 1, false, {104, 70}, {{80, 50}}, {80, 50}},
      {"moves under the threshold change nothing", 1, false, {100, 70},
       {{100 + under, 70}, {100 + under, 70 - under}}, {100, 70}},
      {"a read-only project refuses every move", 1, true, {100, 70}, {{80, 50}}, {100, 70}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form.reset();
    TProject* project = OpenDiagram();
    ASSERT_TRUE(project);
    project->SetGridSize(c.gridSize);
    project->SetReadOnly(c.readOnly);
    project->ClearModified();
    Press(c.press.X, c.press.Y);
    for (const TPos& move : c.moves) MoveTo(move.X, move.Y);
    const TPos last = c.moves.back();
    Release(last.X, last.Y);
    EXPECT_DOUBLE_EQ(Node("3P")->X, c.expected.X);
    EXPECT_DOUBLE_EQ(Node("3P")->Y, c.expected.Y);
    EXPECT_EQ(project->Nodes.Count(), 7) << "nothing copied";
    EXPECT_DOUBLE_EQ(Node("2P")->X, 60) << "only the pressed node moved";
    const bool moved = c.expected.X != 100 || c.expected.Y != 70;
    EXPECT_EQ(project->Modified, moved);
    EXPECT_EQ(project->UndoList.Count(), moved ? 1 : 0);
  }
}

TEST_F(DiagramTest, ASelectionMovesTogetherWithoutAnUndoStep) {
  TProject* project = OpenDiagram();
  ASSERT_TRUE(project);
  Select({"2P", "3P"});
  Press(100, 70);
  MoveTo(110, 60);
  Release(110, 60);
  EXPECT_DOUBLE_EQ(Node("3P")->X, 110);
  EXPECT_DOUBLE_EQ(Node("3P")->Y, 60);
  EXPECT_DOUBLE_EQ(Node("2P")->X, 70);
  EXPECT_DOUBLE_EQ(Node("2P")->Y, 60);
  EXPECT_EQ(project->UndoList.Count(), 0) << "only a node dragged alone records its move";

  // Each node keeps clear of the nodes that stay: 3P could go to (65, 65), but 2P would come
  // within 13 of 1S at (20, 70).
  Press(110, 60);
  MoveTo(65, 65);
  Release(65, 65);
  EXPECT_DOUBLE_EQ(Node("2P")->X, 70);
  EXPECT_DOUBLE_EQ(Node("3P")->X, 110);
}

TEST_F(DiagramTest, OneDragIsOneMoveStepThatUndoNowTakesBack) {
  TProject* project = OpenDiagram();
  ASSERT_TRUE(project);
  Press(100, 70);
  for (const TPos move : {TPos{95, 70}, TPos{90, 65}, TPos{85, 60}}) MoveTo(move.X, move.Y);
  Release(85, 60);
  ASSERT_EQ(project->UndoList.Count(), 1);
  EXPECT_EQ(project->UndoList.GetItem(0)->ActionName(), "Node Move");
  form->ActionNodeUndoNow->trigger();
  EXPECT_DOUBLE_EQ(Node("3P")->X, 100);
  EXPECT_DOUBLE_EQ(Node("3P")->Y, 70);
}

// Undo Now with nothing selected takes any node's step: the status bar no longer describes the
// node the pointer last passed, which the step may have changed.
TEST_F(DiagramTest, UndoNowOfAnyNodeClearsTheStatusBar) {
  TProject* project = OpenDiagram();
  ASSERT_TRUE(project);
  Press(100, 70);
  MoveTo(85, 60);
  Release(85, 60);
  ASSERT_EQ(project->UndoList.Count(), 1);
  Select({});
  Hover(61, 71);
  ASSERT_EQ(Status(), "Pond 2P: Basin");
  form->ActionNodeUndoNow->trigger();
  EXPECT_DOUBLE_EQ(Node("3P")->X, 100);
  EXPECT_EQ(Status(), "");
  EXPECT_FALSE(form->HintKey.Node);
}

TEST_F(DiagramTest, CtrlDragCopiesThePressedNodeOnly) {
  TProject* project = OpenDiagram();
  ASSERT_TRUE(project);
  Select({"2P", "3P"});
  Press(100, 70, Qt::ControlModifier);
  MoveTo(130, 50);
  Release(130, 50, Qt::ControlModifier);
  ASSERT_EQ(project->Nodes.Count(), 8);
  const TNode* copy = project->Nodes[7];
  EXPECT_EQ(copy->Type, ntPond);
  EXPECT_EQ(copy->Name, "Vault");
  EXPECT_NE(copy->Number, "3P");
  EXPECT_DOUBLE_EQ(copy->X, 130);
  EXPECT_DOUBLE_EQ(copy->Y, 50);
  EXPECT_EQ(Selected(), std::vector<std::string>{copy->Number}) << "the copy alone, not a toggle";
  EXPECT_DOUBLE_EQ(Node("3P")->X, 100);
  EXPECT_DOUBLE_EQ(Node("2P")->X, 60);

  // A copy keeps clear of its original too.
  Press(100, 70, Qt::ControlModifier);
  MoveTo(105, 70);
  Release(105, 70, Qt::ControlModifier);
  EXPECT_EQ(project->Nodes.Count(), 8);
}

TEST_F(DiagramTest, CtrlClickTogglesOneNodeAndBandsSelectWhatTheyHold) {
  TProject* project = OpenDiagram();
  ASSERT_TRUE(project);
  Click(60, 70);
  EXPECT_EQ(Selected(), std::vector<std::string>{"2P"});
  Click(100, 70, Qt::ControlModifier);
  EXPECT_EQ(Selected(), (std::vector<std::string>{"2P", "3P"}));
  Click(60, 70, Qt::ControlModifier);
  EXPECT_EQ(Selected(), std::vector<std::string>{"3P"});
  Click(130, 90);
  EXPECT_TRUE(Selected().empty()) << "a click on empty space deselects";

  // The band's corners lie exactly on 2P's x and on 3P's x: borders count.
  struct Band {
    const char* name;
    TPos from, to;
  };
  for (const Band& band : {Band{"left to right", {60, 80}, {100, 60}}, Band{"right to left", {100, 60}, {60, 80}},
                           Band{"upwards", {60, 60}, {100, 80}}}) {
    SCOPED_TRACE(band.name);
    Select({"6S"});
    Press(band.from.X, band.from.Y);
    MoveTo(band.to.X, band.to.Y);
    EXPECT_TRUE(form->BandShown);
    Release(band.to.X, band.to.Y);
    EXPECT_FALSE(form->BandShown);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"2P", "3P"}));
  }
  EXPECT_EQ(project->UndoList.Count(), 0);
}

TEST_F(DiagramTest, APaletteNodeDroppedOnTheDiagramMakesANewNode) {
  TProject* project = OpenDiagram();
  ASSERT_TRUE(project);
  TMainForm& window = *form;
  TProject& palette = *window.PaletteProject;
  const TNode* pond = palette.FindNode("Pond");
  ASSERT_TRUE(pond);
  const TPoint at = palette.Display->WorldToScreen({pond->X, pond->Y});
  const QPoint onPalette(at.X, at.Y);
  const std::string next = project->NextNodeNumber(ntPond);

  // Within 1.3 diameters of 2P: nothing is made.
  QTest::mousePress(window.pbPalette, Qt::LeftButton, {}, onPalette);
  MoveTo(72, 70);
  EXPECT_EQ(window.pbPalette->cursor().shape(), Qt::ForbiddenCursor);
  Release(72, 70);
  EXPECT_EQ(project->Nodes.Count(), 7);

  // Over the palette the drag is taken only while the pointer stays on the node picked.
  QTest::mousePress(window.pbPalette, Qt::LeftButton, {}, onPalette);
  EXPECT_EQ(window.pbPalette->cursor().shape(), Qt::DragCopyCursor);
  const TNode* link = palette.FindNode("Link");
  const TPoint linkAt = palette.Display->WorldToScreen({link->X, link->Y});
  QTest::mouseMove(window.pbPalette, QPoint(linkAt.X, linkAt.Y));
  EXPECT_EQ(window.pbPalette->cursor().shape(), Qt::ForbiddenCursor);
  QTest::mouseMove(window.pbPalette, onPalette + QPoint(1, 1));
  EXPECT_EQ(window.pbPalette->cursor().shape(), Qt::DragCopyCursor);
  MoveTo(130, 90);  // where the drag enters the diagram
  MoveTo(130.2, 49.9);
  Release(130.2, 49.9);
  ASSERT_EQ(project->Nodes.Count(), 8);
  const TNode* made = project->Nodes[7];
  EXPECT_EQ(made->Type, ntPond);
  EXPECT_EQ(made->Number, next);
  EXPECT_EQ(made->Name, "(new Pond)");
  EXPECT_DOUBLE_EQ(made->X, 130) << "snapped like any drop";
  EXPECT_DOUBLE_EQ(made->Y, 50);
  EXPECT_EQ(Selected(), std::vector<std::string>{next});
  EXPECT_EQ(Selected(&palette), std::vector<std::string>{"Pond"}) << "the type last picked";
  EXPECT_EQ(window.pbPalette->cursor().shape(), Qt::ArrowCursor);
  // The drop is one undo step, the node made (none of its moves on the way): Undo Now takes the
  // node away, Redo Now brings it back where it was dropped.
  ASSERT_EQ(project->UndoList.Count(), 1);
  EXPECT_EQ(project->UndoList.GetItem(0)->ActionName(), "Node New");
  window.ActionNodeUndoNow->trigger();
  EXPECT_EQ(project->Nodes.Count(), 7);
  EXPECT_FALSE(project->FindNode(next));
  window.ActionNodeRedoNow->trigger();
  ASSERT_EQ(project->Nodes.Count(), 8);
  made = project->FindNode(next);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->Name, "(new Pond)");
  EXPECT_DOUBLE_EQ(made->X, 130);
  EXPECT_DOUBLE_EQ(made->Y, 50);

  // A read-only project takes nothing from the palette.
  project->SetReadOnly(true);
  QTest::mousePress(window.pbPalette, Qt::LeftButton, {}, onPalette);
  MoveTo(130, 90);
  Release(130, 90);
  EXPECT_EQ(project->Nodes.Count(), 8);
}

TEST_F(DiagramTest, DraggingAnOutflowArrow) {
  struct Case {
    const char* name;
    std::vector<TPos> moves;
    bool escape;
    const char* target;  // of 1S's primary outflow afterwards; it was 2P
    int undoSteps;
    std::optional<Qt::CursorShape> cursor;  // while over the last point
  };
  const Case cases[] = {
      {"onto a subcatchment: refused", {{30, 40}}, false, "2P", 0, Qt::ForbiddenCursor},
      {"onto a pond: linked", {{100, 70}}, false, "3P", 1, Qt::DragMoveCursor},
      {"onto a link, passing a pond on the way", {{100, 70}, {100, 30}}, false, "5L", 1, Qt::DragMoveCursor},
      {"onto its own node: cleared", {{20, 70}}, false, "", 1, Qt::DragMoveCursor},
      {"across a pond into space: as it was", {{100, 70}, {130, 90}}, false, "2P", 0, Qt::ForbiddenCursor},
      {"Escape on a pond: as it was", {{100, 70}}, true, "2P", 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form.reset();
    TProject* project = OpenDiagram();
    ASSERT_TRUE(project);
    const TNode* roof = Node("1S");
    const TDPoint head = roof->Outflows[1].ArrowTip;
    ASSERT_TRUE(std::isfinite(head.X));
    Press(head.X, head.Y);
    ASSERT_EQ(form->ArrowNode, roof);
    for (const TPos& move : c.moves) MoveTo(move.X, move.Y);
    if (c.cursor) {
      EXPECT_EQ(Diagram()->cursor().shape(), *c.cursor);
    }
    if (c.escape) {
      QTest::keyClick(Diagram(), Qt::Key_Escape);
      EXPECT_FALSE(form->Dragging());
    }
    Release(c.moves.back().X, c.moves.back().Y);
    EXPECT_FALSE(form->Dragging());
    EXPECT_EQ(roof->GetOutflowTarget(1), c.target);
    ASSERT_EQ(project->UndoList.Count(), c.undoSteps);
    if (c.undoSteps) {
      EXPECT_EQ(project->UndoList.GetItem(0)->ActionName(), "Node Reroute");
      form->ActionNodeUndoNow->trigger();
      EXPECT_EQ(roof->GetOutflowTarget(1), "2P");
    }
    EXPECT_EQ(Diagram()->cursor().shape(), Qt::CrossCursor);
  }
}

TEST_F(DiagramTest, AnArrowInAReadOnlyProjectStays) {
  TProject* project = OpenDiagram();
  ASSERT_TRUE(project);
  project->SetReadOnly(true);
  const TDPoint head = Node("1S")->Outflows[1].ArrowTip;
  Press(head.X, head.Y);
  MoveTo(100, 70);
  EXPECT_EQ(Diagram()->cursor().shape(), Qt::ForbiddenCursor);
  Release(100, 70);
  EXPECT_EQ(Node("1S")->GetOutflowTarget(1), "2P");
}

// With the first tab current: presses at a node, drags it to a point at home, over the second
// tab and on to the drop point on that tab's diagram, and releases there.
void DragOntoSecondTab(DiagramTest& test, TMainForm& window, TPos press, TPos home, TPos drop) {
  window.SelectTab(0);
  test.ShowWorld(window.OpenProjects[0]);
  test.Press(press.X, press.Y);
  test.MoveTo(home.X, home.Y);
  QTest::mouseMove(window.tcProject, window.tcProject->tabRect(1).center());
  EXPECT_EQ(window.CurrentProject(), window.OpenProjects[1]) << "the tab under the pointer";
  test.ShowWorld(window.OpenProjects[1]);
  test.MoveTo(drop.X, drop.Y);
  test.Release(drop.X, drop.Y);
}

TEST_F(DiagramTest, ANodeDraggedOntoAnotherTabMovesThereWithItsNumber) {
  for (const bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly ? "from a read-only project: copied" : "moved");
    form.reset();
    TProject* source = OpenDiagram("Mouse.pxp", readOnly ? "R.pxp" : "A.pxp");
    TProject* other = OpenDiagram("Other.pxp");
    ASSERT_TRUE(source && other);
    source->SetReadOnly(readOnly);
    DragOntoSecondTab(*this, *form, {100, 70}, {110, 80}, {80.25, 40});
    ASSERT_EQ(other->Nodes.Count(), 2);
    const TNode* arrived = other->Nodes[1];
    EXPECT_EQ(arrived->Type, ntPond);
    EXPECT_EQ(arrived->Name, "Vault");
    // Moved: placed on the pointer (a whole pixel), not snapped; a copy is snapped as any copy.
    EXPECT_DOUBLE_EQ(arrived->X, readOnly ? 80 : 80.25);
    EXPECT_DOUBLE_EQ(arrived->Y, 40);
    EXPECT_EQ(Selected(other), std::vector<std::string>{arrived->Number});
    if (readOnly) {
      EXPECT_NE(arrived->Number, "3P");
      ASSERT_TRUE(source->FindNode("3P"));
      EXPECT_DOUBLE_EQ(source->FindNode("3P")->X, 100) << "nothing moves in a read-only project";
      EXPECT_EQ(source->Nodes.Count(), 7);
    } else {
      EXPECT_EQ(arrived->Number, "3P");
      EXPECT_FALSE(source->FindNode("3P"));
      ASSERT_GE(source->UndoList.Count(), 1);
      EXPECT_EQ(source->UndoList.GetItem(0)->ActionName(), "Node Delete");
    }
  }
}

TEST_F(DiagramTest, ANodeOntoAnotherTabIsTestedAloneAgainstTheNodesThere) {
  TProject* source = OpenDiagram("Mouse.pxp", "A.pxp");
  TProject* other = OpenDiagram("Other.pxp");
  ASSERT_TRUE(source && other);
  // 2P, also selected, moves along at home to (70, 80), and would land on 9P at (20, 20) if it
  // came along.
  form->SelectTab(0);
  Select({"2P", "3P"});
  DragOntoSecondTab(*this, *form, {100, 70}, {110, 80}, {60, 20});
  EXPECT_EQ(other->Nodes.Count(), 2);
  EXPECT_TRUE(source->FindNode("2P")) << "the rest of the selection stays at home";
  EXPECT_FALSE(other->FindNode("2P"));

  // Onto a node there: refused.
  DragOntoSecondTab(*this, *form, {70, 80}, {75, 80}, {25, 25});
  EXPECT_EQ(other->Nodes.Count(), 2);
  EXPECT_TRUE(source->FindNode("2P"));
}

TEST_F(DiagramTest, ADoubleClickReportsANamedOrDescribedNodeAndEditsANewOne) {
  ASSERT_TRUE(OpenDiagram());
  TRecordingEditors editors;
  const TEditorServicesScope editorScope(&editors);
  TMainForm& window = *form;
  int reports = 0, edits = 0;
  QObject::connect(window.ActionViewReport, &QAction::triggered, [&] { ++reports; });
  QObject::connect(window.ActionNodeEdit, &QAction::triggered, [&] { ++edits; });
  struct Case {
    const char* name;
    TPos at;
    bool report;
  };
  for (const Case& c : {Case{"a pond with a name of its own", {60, 70}, true},
                        Case{"a pond still named (new Pond)", {60, 30}, false},
                        Case{"a text node", {140, 90}, false}}) {
    SCOPED_TRACE(c.name);
    reports = edits = 0;
    Click(c.at.X, c.at.Y);
    QTest::mouseDClick(Diagram(), Qt::LeftButton, {}, Pixel(c.at.X, c.at.Y));
    Release(c.at.X, c.at.Y);
    EXPECT_EQ(reports, c.report ? 1 : 0);
    EXPECT_EQ(edits, c.report ? 0 : 1);
  }
  EXPECT_EQ(editors.Edited, (std::vector<std::string>{"7P", "8T"})) << "the text node opens its editor too";

  // With two nodes selected a double click does nothing.
  reports = edits = 0;
  Select({"2P", "3P"});
  QTest::mouseDClick(Diagram(), Qt::LeftButton, Qt::ControlModifier, Pixel(60, 70));
  Release(60, 70, Qt::ControlModifier);
  EXPECT_EQ(reports + edits, 0);
}

TEST_F(DiagramTest, HintsCoordinatesAndCursorsFollowThePointer) {
  ASSERT_TRUE(OpenDiagram());
  TMainForm& window = *form;
  Hover(12.5, 33.25);
  EXPECT_EQ(window.StatusX->text().toStdString(), "X=12.50");
  EXPECT_EQ(window.StatusY->text().toStdString(), "Y=33.25");
  EXPECT_EQ(Diagram()->cursor().shape(), Qt::CrossCursor);
  EXPECT_TRUE(Diagram()->toolTip().isEmpty());

  Hover(61, 71);
  EXPECT_EQ(Diagram()->toolTip().toStdString(), "Basin") << "not calculated: the name alone";
  EXPECT_EQ(Status(), "Pond 2P: Basin");
  EXPECT_EQ(window.HintKey.Node, Node("2P"));
  EXPECT_EQ(Diagram()->cursor().shape(), Qt::CrossCursor);
  // Renamed under the pointer: the next move tells the new name.
  Node("2P")->SetName("Wet basin");
  Hover(61.5, 71);
  EXPECT_EQ(Status(), "Pond 2P: Wet basin");

  const TDPoint head = Node("1S")->Outflows[1].ArrowTip;
  Hover(head.X, head.Y);
  EXPECT_EQ(Diagram()->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(Diagram()->toolTip().toStdString(), "Primary Outflow");
  EXPECT_EQ(Status(), "Subcat 1S Primary Outflow");
  EXPECT_EQ(window.HintKey.Outflow, 1);

  Hover(130, 90);
  EXPECT_TRUE(Diagram()->toolTip().isEmpty());
  EXPECT_EQ(Status(), "");
  EXPECT_FALSE(window.HintKey.Node);

  // The palette says what a drag makes.
  const TNode* link = window.PaletteProject->FindNode("Link");
  const TPoint at = window.PaletteProject->Display->WorldToScreen({link->X, link->Y});
  Hover(window.pbPalette, QPoint(at.X, at.Y));
  EXPECT_EQ(window.pbPalette->toolTip().toStdString(), "Drag to create a Link");

  // A node that goes is forgotten, its hint too.
  Hover(61, 71);
  ASSERT_EQ(window.HintKey.Node, Node("2P"));
  Press(60, 70);
  delete Node("2P");
  EXPECT_FALSE(window.HintKey.Node);
  EXPECT_FALSE(window.DragNode);
  MoveTo(80, 50);
  Release(80, 50);

  // Another project shown: the hint of a node of the one left behind goes.
  Hover(100, 70);
  ASSERT_EQ(Status(), "Pond 3P: Vault");
  ASSERT_TRUE(window.OpenProject(Copy("Other.pxp"), true));
  EXPECT_EQ(Status(), "");
  EXPECT_FALSE(window.HintKey.Node);
}

TEST_F(DiagramTest, TheMiddleButtonPansKeepingTheGrabbedPoint) {
  TProject* project = OpenDiagram();
  ASSERT_TRUE(project);
  const QPoint grab = Pixel(40, 50);
  QTest::mousePress(Diagram(), Qt::MiddleButton, {}, grab);
  EXPECT_EQ(Diagram()->cursor().shape(), Qt::SizeAllCursor);
  for (const QPoint to : {QPoint(300, 100), QPoint(500, 380), QPoint(7, 3)}) {
    QTest::mouseMove(Diagram(), to);
    const TDPoint under = project->Display->ScreenToWorld({to.x(), to.y()});
    EXPECT_NEAR(under.X, 40, 1e-9);
    EXPECT_NEAR(under.Y, 50, 1e-9);
  }
  QTest::mouseRelease(Diagram(), Qt::MiddleButton, {}, QPoint(7, 3));
  Hover(Diagram(), QPoint(8, 3));
  EXPECT_EQ(Diagram()->cursor().shape(), Qt::CrossCursor);
  EXPECT_DOUBLE_EQ(project->Display->Scale, Scale) << "panning keeps the zoom";
}

TEST_F(DiagramTest, ShiftCtrlClickCentresTheViewOnANodeOrAPoint) {
  TProject* project = OpenDiagram();
  ASSERT_TRUE(project);
  Click(102, 71, Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(project->Display->Centre.X, 100) << "on the node's centre";
  EXPECT_DOUBLE_EQ(project->Display->Centre.Y, 70);
  EXPECT_TRUE(Selected().empty()) << "and nothing else";
  ShowWorld(project);
  Click(130, 90, Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(project->Display->Centre.X, 130);
  EXPECT_DOUBLE_EQ(project->Display->Centre.Y, 90);
}

TEST_F(DiagramTest, EachWholeWheelNotchIsOneZoomStep) {
  TProject* project = OpenDiagram();
  ASSERT_TRUE(project);
  // Qt passes a wheel event the diagram does not take on to the window; one sent by a program
  // goes to its receiver only.
  const auto turn = [&](int delta) {
    QWheelEvent wheel(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(form.get(), &wheel);
  };
  turn(60);
  EXPECT_DOUBLE_EQ(project->Display->Scale, Scale) << "half a notch";
  turn(60);
  EXPECT_NEAR(project->Display->Scale, Scale * 1.1, 1e-12);
  turn(-240);
  EXPECT_NEAR(project->Display->Scale, Scale / 1.1, 1e-12);
}

}  // namespace

namespace {

// Draws on a picture as the screen does and keeps the rectangle of every text it puts down.
class TTextRectCanvas : public TQtCanvas {
public:
  using TQtCanvas::TQtCanvas;
  void TextOut(int x, int y, const std::string& text) override {
    const TPoint extent = TextExtent(text);
    Rects.push_back({x, y, x + extent.X, y + extent.Y});
    Texts.push_back(text);
    TQtCanvas::TextOut(x, y, text);
  }
  std::vector<TRect> Rects;
  std::vector<std::string> Texts;
};

}  // namespace

// Two nodes a user drops side by side, as near as the drop allows, with names longer than the
// room between them: each name breaks into lines within its half of the gap, so the names' texts
// never cover each other.
TEST_F(DiagramTest, NamesOfNodesSideBySideStandApart) {
  TProject* project = OpenDiagram();
  ASSERT_TRUE(project);
  TMainForm& window = *form;
  TProject& palette = *window.PaletteProject;
  const auto drop = [&](const char* type, double x, double y) {
    const TNode* symbol = palette.FindNode(type);
    const TPoint at = palette.Display->WorldToScreen({symbol->X, symbol->Y});
    QTest::mousePress(window.pbPalette, Qt::LeftButton, {}, QPoint(at.X, at.Y));
    MoveTo(x, y + 20);
    MoveTo(x, y);
    Release(x, y);
    return project->Nodes[project->Nodes.Count() - 1];
  };
  // 1.3 diameters apart is as near as a drop may come.
  TNode* subcat = drop("Subcat", 30, 15);
  TNode* reach = drop("Reach", 43, 15);
  ASSERT_EQ(subcat->Type, ntSubcat);
  ASSERT_EQ(reach->Type, ntReach);
  ASSERT_DOUBLE_EQ(reach->X - subcat->X, 13);
  subcat->SetName("Subcatchment 1S Lot 12 rear yards");
  reach->SetName("Storm pipe A (18 in. RCP)");
  window.pbDiagram->repaint();
  window.pbDiagram->grab().save(QString::fromStdString(Folder + "Labels.png"));

  QImage picture(Width, Height, QImage::Format_RGB32);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  TTextRectCanvas canvas(painter);
  TDiagDisp view = *project->Display;
  view.SetCanvas(&canvas);
  view.PaintBox = nullptr;
  std::vector<std::pair<TRect, std::string>> names[2];
  for (TNode* node : {subcat, reach}) {
    canvas.Rects.clear();
    canvas.Texts.clear();
    project->SelectAll(false);
    node->SetSelected(true);
    project->DrawDiagram(&view, false);
    for (std::size_t i = 0; i < canvas.Rects.size(); ++i)
      if (canvas.Texts[i] != node->Number) names[node == reach].emplace_back(canvas.Rects[i], canvas.Texts[i]);
  }
  ASSERT_GT(names[0].size(), 1u) << "the subcatchment's name in lines";
  ASSERT_GT(names[1].size(), 1u) << "the reach's name in lines";
  for (const auto& [left, leftText] : names[0])
    for (const auto& [right, rightText] : names[1])
      EXPECT_TRUE(left.Right <= right.Left || right.Bottom <= left.Top || left.Bottom <= right.Top)
          << "\"" << leftText << "\" runs into \"" << rightText << "\"";
}
