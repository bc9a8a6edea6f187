// The diagram view of the main window: zoom limits, pan steps, fitting, the scroll bars and
// panning to a node.
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>
#include <filesystem>

#include "MainTestSupport.h"
#include "project/DiagDisp.h"
#include "forms/DiagramBox.h"
#include "shell/GetXY.h"
#include "forms/Input1.h"

namespace {

class MainViewTest : public MainFormTest {
protected:
  // The window with Site open on a diagram of the given size in pixels.
  TProject* OpenSite(int width = 600, int height = 300) {
    TMainForm& window = Form();
    window.pbDiagram->setFixedSize(width, height);
    QApplication::processEvents();
    TProject* site = window.OpenProject(Copy("Site.pxp"), true);
    EXPECT_TRUE(site);
    return site;
  }
  TDiagDisp& View() { return *form->CurrentProject()->Display; }
  // Site's first and third nodes 2000 apart, seen at scale 1 from halfway between them.
  void SpreadFromTheMiddle(TProject& site) {
    site.Nodes[0]->SetPosition(-1000, -1000);
    site.Nodes[2]->SetPosition(1000, 1000);
    View().Scale = 1;
    View().Centre = {0, 0};
    form->panDiagramResize();
  }
};

TEST_F(MainViewTest, ZoomStopsAtItsLimits) {
  TProject* site = OpenSite();
  ASSERT_TRUE(site);
  ASSERT_DOUBLE_EQ(site->NodeDiam, 10);
  TMainForm& window = *form;
  for (int i = 0; i < 200; ++i) window.DiagZoomInExecute();
  EXPECT_DOUBLE_EQ(View().Scale, 10) << "a symbol 100 pixels across";
  window.DiagZoomInExecute();
  EXPECT_DOUBLE_EQ(View().Scale, 10);
  for (int i = 0; i < 200; ++i) window.DiagZoomOutExecute();
  EXPECT_DOUBLE_EQ(View().Scale, 0.1) << "a symbol 1 pixel across";

  // One step is a tenth larger, around the same centre.
  View().Scale = 2;
  const TDPoint centre = View().Centre;
  window.DiagZoomInExecute();
  EXPECT_DOUBLE_EQ(View().Scale, 2.2);
  EXPECT_DOUBLE_EQ(View().Centre.X, centre.X);
  EXPECT_DOUBLE_EQ(View().Centre.Y, centre.Y);
  window.DiagZoomCloseupExecute();
  EXPECT_DOUBLE_EQ(View().Scale, 10);

  // The mouse wheel zooms.
  View().Scale = 2;
  QWheelEvent up(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                 Qt::NoScrollPhase, false);
  QApplication::sendEvent(&window, &up);
  EXPECT_DOUBLE_EQ(View().Scale, 2.2);
}

TEST_F(MainViewTest, PanStepsAreAShareOfTheVisibleHeightInEveryDirection) {
  ASSERT_TRUE(OpenSite(600, 300));  // twice as wide as high
  TMainForm& window = *form;
  View().Scale = 2;
  View().Centre = {50, 25};
  window.panDiagramResize();
  const double step = 0.15 * 300 / 2;  // 0.15 of the visible height in world units
  struct Case {
    const char* name;
    void (TMainForm::*pan)();
    double dx, dy;
  };
  const Case cases[] = {{"right", &TMainForm::DiagPanRightExecute, step, 0},
                        {"left", &TMainForm::DiagPanLeftExecute, -step, 0},
                        {"up", &TMainForm::DiagPanUpExecute, 0, step},
                        {"down", &TMainForm::DiagPanDownExecute, 0, -step}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TDPoint before = View().Centre;
    (window.*c.pan)();
    EXPECT_NEAR(View().Centre.X - before.X, c.dx, 1e-9);
    EXPECT_NEAR(View().Centre.Y - before.Y, c.dy, 1e-9);
    EXPECT_NEAR(View().Visible.Y2 - View().Visible.Y1, 150, 1e-9);
  }
}

TEST_F(MainViewTest, FittingShowsTheNodesAndZoomSelectedOnlyTheSelection) {
  TProject* site = OpenSite(600, 300);
  ASSERT_TRUE(site);
  TMainForm& window = *form;
  // Opening fits the stored view rectangle (0 0 100 50): 6 pixels per unit either way.
  EXPECT_DOUBLE_EQ(View().Scale, 6);
  EXPECT_DOUBLE_EQ(View().Centre.X, 50);
  EXPECT_DOUBLE_EQ(View().Centre.Y, 25);

  site->SelectAll(false);
  View().Scale = 1;
  window.ZoomToSelection();
  EXPECT_DOUBLE_EQ(View().Scale, 1) << "nothing selected: nothing happens";

  site->Nodes[1]->SetSelected(true);
  window.ZoomToSelection();
  // Node 2P stands at (50, 20): the view holds it with the margins of its symbol and label,
  // which lies below it, and little else.
  const TDRect extents = site->GetExtents(false);
  EXPECT_NEAR(View().Centre.X, 50, 1e-9);
  EXPECT_NEAR(View().Centre.Y, (extents.Y1 + extents.Y2) / 2, 1e-9);
  EXPECT_LE(View().Visible.X1, extents.X1 + 1e-9);
  EXPECT_GE(View().Visible.X2, extents.X2 - 1e-9);
  EXPECT_LE(View().Visible.Y1, extents.Y1 + 1e-9);
  EXPECT_GE(View().Visible.Y2, extents.Y2 - 1e-9);
  EXPECT_LE(View().Visible.Y1, 20 - site->NodeDiam / 2);
  EXPECT_GE(View().Visible.Y2, 20 + site->NodeDiam / 2);
  EXPECT_GT(View().Scale, 6);
  EXPECT_FALSE(View().Visible.X1 <= 10 && View().Visible.X2 >= 90) << "only the selection";

  window.DiagZoomFullExecute();
  for (const TNode* node : site->Nodes) {
    EXPECT_GE(node->X, View().Visible.X1);
    EXPECT_LE(node->X, View().Visible.X2);
    EXPECT_GE(node->Y, View().Visible.Y1);
    EXPECT_LE(node->Y, View().Visible.Y2);
  }
}

TEST_F(MainViewTest, ScrollBarsWithoutAProjectShowTheWholeRange) {
  TMainForm& window = Form();
  window.panDiagramResize();
  for (const QScrollBar* bar : {window.sbHoriz, window.sbVert}) {
    EXPECT_EQ(bar->pageStep(), TMainForm::ScrollRange);
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 0) << "the thumb fills the bar";
    EXPECT_EQ(bar->value(), 0);
  }
}

TEST_F(MainViewTest, ScrollBarsShowWhereTheViewLiesAmongTheNodes) {
  TProject* site = OpenSite(600, 300);
  ASSERT_TRUE(site);
  TMainForm& window = *form;
  struct Case {
    const char* name;
    double spread;  // nodes from -spread to +spread
    double scale;
  };
  const Case cases[] = {
      {"view inside the nodes", 1000, 1},
      {"huge extents: a thumb of at least one step", 1e12, 1},
      {"view larger than the nodes", 10, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    site->Nodes[0]->SetPosition(-c.spread, -c.spread);
    site->Nodes[2]->SetPosition(c.spread, c.spread);
    View().Scale = c.scale;
    View().Centre = {0, 0};
    window.panDiagramResize();
    for (const QScrollBar* bar : {window.sbHoriz, window.sbVert}) {
      EXPECT_GE(bar->pageStep(), 1);
      EXPECT_LE(bar->pageStep(), TMainForm::ScrollRange);
      EXPECT_EQ(bar->maximum(), TMainForm::ScrollRange - bar->pageStep());
      EXPECT_GE(bar->value(), 0);
      EXPECT_LE(bar->value(), bar->maximum());
    }
  }
  // In the middle of the nodes the thumb stands in the middle of its track.
  SpreadFromTheMiddle(*site);
  const QScrollBar* bar = window.sbHoriz;
  EXPECT_NEAR(bar->value() + bar->pageStep() / 2.0, TMainForm::ScrollRange / 2.0, 2);
  site->ClearModified();
}

TEST_F(MainViewTest, ScrollingMovesTheView) {
  TProject* site = OpenSite(600, 300);
  ASSERT_TRUE(site);
  TMainForm& window = *form;
  SpreadFromTheMiddle(*site);
  QScrollBar* bar = window.sbHoriz;
  const int page = bar->pageStep();

  // A line right: the client width over the scale, times the small change over the page.
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_NEAR(View().Centre.X, 600.0 * 200 / page, 1e-6);
  // A line up on the vertical bar moves the view up: Y grows.
  const double y = View().Centre.Y;
  window.sbVert->triggerAction(QAbstractSlider::SliderSingleStepSub);
  EXPECT_GT(View().Centre.Y, y);

  // A drag of the thumb: the view follows by the thumb's share of the visible width.
  const double x = View().Centre.X;
  const int from = bar->value();
  bar->setSliderPosition(from + 100);
  EXPECT_NEAR(View().Centre.X - x, 100.0 / bar->pageStep() * 600, 1e-6);
  EXPECT_EQ(bar->value(), from + 100);
  site->ClearModified();
}

TEST_F(MainViewTest, PanToNodeCentresItsProjectOnIt) {
  TProject* site = OpenSite();
  TProject* other = form->OpenProject(Copy("Site.pxp", "Other.pxp"), true);
  ASSERT_TRUE(site && other);
  TMainForm& window = *form;
  ASSERT_EQ(window.CurrentProject(), other);
  window.PanToNode(site->Nodes[2], true);
  EXPECT_EQ(window.CurrentProject(), site);
  EXPECT_DOUBLE_EQ(View().Centre.X, 90);
  EXPECT_DOUBLE_EQ(View().Centre.Y, 10);
  EXPECT_EQ(site->SelectedCount(false), 1);
  EXPECT_TRUE(site->Nodes[2]->Selected);
  window.PanToNode(nullptr, true);  // nothing
}

TEST_F(MainViewTest, ThePositionDialogRefusesWhatTheUnitRefusesAndPansToWhatItTakes) {
  TProject* site = OpenSite();
  ASSERT_TRUE(site);
  TGetXYForm dialog(nullptr, site, "Pan to Coordinate", {12.5, -3});
  dialog.show();
  EXPECT_EQ(dialog.windowTitle().toStdString(), "Pan to Coordinate");
  EXPECT_EQ(dialog.HelpContext, 840);
  EXPECT_DOUBLE_EQ(dialog.X->GetValue(), 12.5);
  EXPECT_DOUBLE_EQ(dialog.Y->GetValue(), -3);
  struct Case {
    const char* name;
    const char* x;
    const char* y;
  };
  // "XYpos" takes -99,999.99 to 99,999.99.
  const Case refused[] = {{"X not a number", "east", "1"}, {"Y beyond the unit's range", "1", "200000"}};
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    Messages.Requests.clear();
    dialog.X->Field->setText(c.x);
    dialog.Y->Field->setText(c.y);
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Messages.Requests.size(), 1u);
    EXPECT_DOUBLE_EQ(dialog.Point.X, 12.5) << "nothing taken";
  }
  dialog.X->Field->setText("40");
  dialog.Y->Field->setText("-7.25");
  QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_DOUBLE_EQ(dialog.Point.X, 40);
  EXPECT_DOUBLE_EQ(dialog.Point.Y, -7.25);

  // Through the main window: OK centres the view on the point, Cancel leaves it.
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    View().Centre = {50, 25};
    QTimer::singleShot(0, [ok] {
      auto* modal = qobject_cast<TGetXYForm*>(QApplication::activeModalWidget());
      ASSERT_TRUE(modal);
      modal->X->Field->setText("70");
      modal->Y->Field->setText("5");
      QTest::mouseClick(ok ? modal->btnOK : modal->btnCancel, Qt::LeftButton);
    });
    form->DiagPanToXYExecute();
    EXPECT_DOUBLE_EQ(View().Centre.X, ok ? 70 : 50);
    EXPECT_DOUBLE_EQ(View().Centre.Y, ok ? 5 : 25);
  }
}

// What "make run" shows: the example project opened in the window, its nodes drawn where the
// view puts them, and the palette's symbols.
TEST_F(MainViewTest, TheExampleShowsItsNodes) {
  TMainForm& window = Form();
  window.pbDiagram->setFixedSize(700, 480);
  QApplication::processEvents();
  std::filesystem::copy_file(std::string(PLUVEXIS_DATA) + "/../examples/Example.pxp", Folder + "Example.pxp");
  TProject* example = window.OpenProject(Folder + "Example.pxp", false);
  ASSERT_TRUE(example);
  QApplication::processEvents();
  const QImage shown = window.pbDiagram->grab().toImage();
  const TDiagDisp& view = View();
  const int r = int(std::lround(example->NodeDiam * view.Scale / 2));
  ASSERT_GE(r, 8) << "symbols large enough to sample inside their outlines";
  struct Case {
    const char* number;
    QRgb fill;
  };
  // Left of and below the number, inside each symbol's outline.
  const Case cases[] = {{"1S", qRgb(0xC0, 0xFF, 0xC0)}, {"2S", qRgb(0xC0, 0xFF, 0xC0)},
                        {"3S", qRgb(0xC0, 0xFF, 0xC0)}, {"4P", qRgb(0xD0, 0xF0, 0xFF)},
                        {"5R", qRgb(0xFF, 0xE0, 0xC0)}, {"6L", qRgb(0xFF, 0xE0, 0xE0)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    const TNode* node = example->FindNode(c.number);
    ASSERT_TRUE(node);
    const TPoint centre = view.WorldToScreen({node->X, node->Y});
    const QPoint sample(centre.X - int(std::lround(0.6 * r)), centre.Y + int(std::lround(0.4 * r)));
    ASSERT_TRUE(shown.rect().contains(sample)) << "the node is in view";
    EXPECT_EQ(shown.pixel(sample), c.fill);
  }
  // The palette shows its five symbols, one below the other.
  const QImage palette = window.pbPalette->grab().toImage();
  const TDiagDisp& paletteView = *window.PaletteProject->Display;
  for (const TNode* node : window.PaletteProject->Nodes) {
    SCOPED_TRACE(node->Number);
    const TPoint centre = paletteView.WorldToScreen({node->X, node->Y});
    ASSERT_TRUE(palette.rect().contains(centre.X, centre.Y));
    bool drawn = false;
    for (int dy = -3; dy <= 3 && !drawn; ++dy)
      for (int dx = -3; dx <= 3 && !drawn; ++dx)
        drawn = palette.pixel(centre.X + dx, centre.Y + dy) != qRgb(0xFF, 0xFF, 0xFF);
    EXPECT_TRUE(drawn);
  }
}

}  // namespace
