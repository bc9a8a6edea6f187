// The drawing window as the main window reaches it: View > Drawing opens the project's DXF
// drawing and closes it again, selected nodes light up their areas, and a sub-area is found.
#include <QAction>
#include <QApplication>
#include <QListWidget>

#include <filesystem>
#include <set>

#include "../shell/MainTestSupport.h"
#include "editors/SubcatEdit.h"
#include "exchange/CadBridge.h"
#include "exchange/DrawingImport.h"
#include "exchange/DrawingLink.h"
#include "exchange/DxfAreas.h"
#include "exchange/DxfBridge.h"
#include "exchange/forms/DrawingWindow.h"
#include "platform/TestFiles.h"
#include "project/ExchangeServices.h"
#include "project/forms/MesgForm.h"
#include "runoff/Subcat.h"
#include "forms/Input3.h"
#include "../ModalDriver.h"
#include "ui/TestPictures.h"

namespace {

class DrawingWindowTest : public MainFormTest {
protected:
  DrawingWindowTest() {
    ResetCadBridge();
    SetDrawingLinkPause([this](int milliseconds) { Paused += milliseconds; });
  }
  ~DrawingWindowTest() override {
    SetDrawingLinkPause(nullptr);
    ResetCadBridge();
  }

  // Site with the watershed drawing as its area source and Hot Track and Auto View on.
  TProject& LinkedSite() {
    TMainForm& window = Form();
    TProject* site = window.OpenProject(Copy("Site.pxp"), true);
    EXPECT_TRUE(site);
    std::filesystem::copy_file(std::string(PLUVEXIS_FIXTURES) + "/drawing/Watershed2000.dxf",
                               Folder + "Watershed.dxf");
    site->ImportAreas = "Watershed.dxf";
    site->ImportItems.set(imHotTrack).set(imAutoView);
    window.ActionViewUpdate();
    return *site;
  }

  // The linked site (kept in Site) with the fixture drawing in its drawing's place, opened by
  // View > Drawing: the drawing window showing it (null when there is none).
  TDrawingForm* ViewFixture(const std::string& fixture) {
    Site = &LinkedSite();
    std::filesystem::copy_file(std::string(PLUVEXIS_FIXTURES) + "/drawing/" + fixture, Folder + "Watershed.dxf",
                               std::filesystem::copy_options::overwrite_existing);
    form->ActionViewDrawing->trigger();
    QApplication::processEvents();
    TDrawingForm* drawing = TheDrawingWindow();
    return drawing != nullptr && drawing->Drawing() != nullptr ? drawing : nullptr;
  }

  // The grass cover and the layers of every role the import reads.
  void SetImportLayers(TProject& site) {
    auto row = [](const std::string& line) { return ParseGroundDataRow(line, false, goProject); };
    site.GroundCoverEntries = {row("90,,,39,61,74,80,Grass,,COVER-GRASS,,3,1"),
                               row("R1,,,,,,,Subcats,,SUBCATS,,,"),
                               row("R2,,,,,,,SubcatNumbers,,SUBCAT-NUMBERS,,,"),
                               row("R3,,,,,,,SoilGroups,,SOILS,,,"),
                               row("R4,,,,,,,SoilGroupLetters,,SOIL-LETTERS,,,"),
                               row("R5,,,,,,,Subareas,,SUBAREAS,,,")};
    site.GroundCoverKeys = "90";
    site.ImportItems.set(imArea).set(imShowResults);
  }

  int Paused = 0;
  TProject* Site = nullptr;
};

TEST_F(DrawingWindowTest, ViewDrawingOpensTheLinkedDrawingAndClosesItAgain) {
  TProject& site = LinkedSite();
  TMainForm& window = *form;
  ASSERT_TRUE(window.ActionViewDrawing->isEnabled());
  window.ActionViewDrawing->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(site.DrawingLinkActive);
  EXPECT_TRUE(window.ActionViewDrawing->isChecked());
  TDrawingForm* drawing = TheDrawingWindow();
  ASSERT_TRUE(drawing);
  EXPECT_TRUE(drawing->isVisible());
  ASSERT_TRUE(drawing->Drawing());
  EXPECT_EQ(drawing->windowTitle(), "Drawing - Watershed.dxf");
  // The view takes in the whole drawing: 200 by 100 feet.
  EXPECT_LE(drawing->ViewRect().left(), 0);
  EXPECT_GE(drawing->ViewRect().right(), 200);

  // Selecting a node lights up its area and brings it into view.
  TNode* node = site.Nodes[0];
  node->SetAreaID("101");
  node->SetSelected(true);
  EXPECT_EQ(drawing->Drawing()->Highlighted.count("101"), 1u);
  EXPECT_LT(drawing->ViewRect().right(), 120);  // fitted to the 100-ft square of 1S
  drawing->resize(480, 320);
  KeepPicture(*drawing, "DrawingWindow.png");
  node->SetSelected(false);
  EXPECT_EQ(drawing->Drawing()->Highlighted.count("101"), 0u);

  // Finding a sub-area blinks it eleven times, 250 ms apart, and leaves it lit.
  ExchangeServices().CadLink->FindEntity(site, "102");
  EXPECT_EQ(Paused, 10 * 250);
  EXPECT_TRUE(site.DrawingLayersShown);
  EXPECT_EQ(drawing->Drawing()->Highlighted.count("102"), 1u);

  window.ActionViewDrawing->trigger();
  QApplication::processEvents();
  EXPECT_FALSE(site.DrawingLinkActive);
  EXPECT_FALSE(window.ActionViewDrawing->isChecked());
  EXPECT_FALSE(drawing->isVisible());
  EXPECT_FALSE(Shown("Save changes"));  // nothing was changed
  EXPECT_FALSE(Shown("Unable"));
}

// What block references place is drawn where they place it, and lit up by its placing's id as the
// import names it: the lot 2S of Blocks2000, a block turned a quarter (reference 310, its
// polyline 303), brings its 100-ft square from x = 100 to 200 into view.
TEST_F(DrawingWindowTest, WhatBlocksPlaceIsDrawnAndLitUpByItsPlacingsId) {
  TDrawingForm* drawing = ViewFixture("Blocks2000.dxf");
  ASSERT_TRUE(drawing);
  TMainForm& window = *form;
  TProject& site = *Site;
  EXPECT_GE(drawing->ViewRect().right(), 300);  // the whole site, 300 ft wide
  TNode* node = site.Nodes[0];
  node->SetAreaID("310/303");
  node->SetSelected(true);
  EXPECT_EQ(drawing->Drawing()->Highlighted.count("310/303"), 1u);
  EXPECT_GT(drawing->ViewRect().left(), 50);
  EXPECT_LT(drawing->ViewRect().right(), 250);
  drawing->FitAll();
  drawing->resize(480, 240);
  KeepPicture(*drawing, "DrawingWindowBlocks.png");
  node->SetSelected(false);
  window.ActionViewDrawing->trigger();
  QApplication::processEvents();
  EXPECT_FALSE(Shown("Unable"));
}

// An arc is drawn as the import reads it: the arc of Bulges2000 (entity 105, about (100, 50) of
// radius 50 from 270 to 90 degrees) brings its half disc, x = 100 to 150, into view.
TEST_F(DrawingWindowTest, AnArcIsDrawnWhereItStands) {
  TDrawingForm* drawing = ViewFixture("Bulges2000.dxf");
  ASSERT_TRUE(drawing);
  TMainForm& window = *form;
  drawing->BringIntoView(*drawing->Drawing(), {"105"});
  // Within the margin of a twentieth of its height about it.
  EXPECT_GT(drawing->ViewRect().left(), 90);
  EXPECT_LT(drawing->ViewRect().right(), 160);
  window.ActionViewDrawing->trigger();
  QApplication::processEvents();
  EXPECT_FALSE(Shown("Unable"));
}

// What names an entity finds it in the drawing window: a message line (the skipped-line form of
// the sub-area import), the sub-areas of the subcatchment editor, and panning to a node; and
// Select All lights up the areas of every node.
TEST_F(DrawingWindowTest, MessagesTheSubcatEditorAndPanningFindTheirEntities) {
  TProject& site = LinkedSite();
  TMainForm& window = *form;
  auto* roof = static_cast<TSubcat*>(site.FindNode("1S"));
  roof->SetAreaID("101");
  roof->AddSubArea("Grass", "", "105", "", 9600, 61, 0);
  roof->AddSubArea("Pavement", "", "106", "", 400, 98, 0);
  site.FindNode("2P")->SetAreaID("102");
  window.ActionViewDrawing->trigger();
  QApplication::processEvents();
  TDrawingForm* drawing = TheDrawingWindow();
  ASSERT_TRUE(drawing && drawing->Drawing());
  const std::set<std::string>& lit = drawing->Drawing()->Highlighted;

  window.ActionNodeSelectAll->trigger();
  EXPECT_EQ(lit, (std::set<std::string>{"101", "102", "105", "106"}));
  site.SelectAll(false);
  EXPECT_TRUE(lit.empty());

  // A click on the line lights the entity up (on, off, on); Find Entity blinks it eleven times.
  TMesgForm messageWindow;  // as the program makes it at start
  window.MessageWindow = &messageWindow;
  ShowCalcMessage("Skipped Line 4 EntityID 10A Node 9S : Node not found", &site, nullptr, "Current", false);
  window.ActionViewMesgs->trigger();
  TMesgForm* messages = MessageWindow();
  ASSERT_EQ(messages, &messageWindow);
  const int line = messages->MesgList->count() - 1;
  messages->MesgList->setCurrentRow(line);
  messages->MesgListClick();
  EXPECT_EQ(Paused, 2 * 250);
  EXPECT_EQ(lit, std::set<std::string>{"10A"});
  Paused = 0;
  ASSERT_TRUE(messages->PrepareMessageMenu(
      messages->MesgList->visualItemRect(messages->MesgList->item(line)).center()));
  messages->MenuEntityFind->trigger();
  EXPECT_EQ(Paused, 10 * 250);
  EXPECT_EQ(lit, std::set<std::string>{"10A"});
  drawing->resize(480, 320);
  KeepPicture(*drawing, "FoundFromMessage.png");

  // The editor tracks the sub-area of the row clicked while Hot Track is on, and finds it always.
  bool edited = false;
  WhenModal<TSubcatEditForm>([&](TSubcatEditForm& editor) {
    edited = true;
    editor.AreaTable->SetCurrentDataRow(1);
    Paused = 0;
    editor.AreaTableGridClick();
    EXPECT_EQ(Paused, 2 * 250);
    EXPECT_EQ(lit.count("106"), 1u);
    site.ImportItems.reset(imHotTrack);
    editor.AreaTable->SetCurrentDataRow(0);
    editor.AreaTableGridClick();
    EXPECT_EQ(lit.count("105"), 0u);
    editor.FindSubareaClick();
    EXPECT_EQ(lit.count("105"), 1u);
    editor.reject();
  });
  site.SelectAll(false);
  site.ImportItems.reset(imHotTrack);  // selecting the node to edit lights up none of its areas
  roof->SetSelected(true);
  site.ImportItems.set(imHotTrack);
  window.UpdateEnabling();
  window.ActionNodeEdit->trigger();
  EXPECT_TRUE(edited);

  // Finding the node from its message pans to it and blinks its entity.
  ShowCalcMessage("Hint: look here", &site, roof, "Current", false);
  messages->MesgList->setCurrentRow(messages->MesgList->count() - 1);
  Paused = 0;
  ASSERT_TRUE(messages->PrepareMessageMenu(messages->MesgList->visualItemRect(
      messages->MesgList->item(messages->MesgList->count() - 1)).center()));
  messages->MenuNodeFind->trigger();
  EXPECT_EQ(Paused, 10 * 250);
  EXPECT_EQ(lit.count("101"), 1u);
  EXPECT_FALSE(Shown("Unable"));
}

// A drawing link that fails brings the program to the front before its error is shown.
TEST_F(DrawingWindowTest, ALinkFailureBringsTheProgramToTheFrontFirst) {
  TProject& site = LinkedSite();
  site.ImportAreas = "Missing.dxf";
  // Notes whether the program's window was still minimised as each message showed.
  struct TWindowAtMessage : TMessageDialogHook {
    TMessageDialogAnswer Show(const TMessageDialogRequest& request) override {
      Shown.push_back({request.Text, Window->isMinimized()});
      return UnattendedAnswer(request);
    }
    QWidget* Window = nullptr;
    std::vector<std::pair<std::string, bool>> Shown;
  } messages;
  messages.Window = form.get();
  TMessageDialogHookScope scope(messages);
  form->showMinimized();
  QApplication::processEvents();
  form->ActionViewDrawing->trigger();
  EXPECT_FALSE(site.DrawingLinkActive);
  ASSERT_EQ(messages.Shown.size(), 1u);
  EXPECT_NE(messages.Shown[0].first.find("Missing.dxf"), std::string::npos) << messages.Shown[0].first;
  EXPECT_FALSE(messages.Shown[0].second);
}

TEST_F(DrawingWindowTest, ADwgSourceIsRefusedWithTheAdviceToSaveItAsDxf) {
  TProject& site = LinkedSite();
  WriteTestFile(Folder + "Site.dwg", std::string("AC1032\0\0", 8));
  site.ImportAreas = "Site.dwg";
  form->ActionViewUpdate();
  ASSERT_TRUE(form->ActionViewResultLayers->isEnabled());
  form->ActionViewResultLayers->trigger();
  EXPECT_FALSE(site.DrawingLinkActive);
  EXPECT_TRUE(Shown("Please save the drawing as DXF"));
}

TEST_F(DrawingWindowTest, ImportWatershedRunsTheDrawingImportWithItsStatusWindow) {
  TProject& site = LinkedSite();
  SetImportLayers(site);
  std::vector<TSubAreaImportCall> calls;
  SetDrawingSubAreaImporter([&](TProject&, const TSubAreaImportCall& call) { calls.push_back(call); });
  Settings().AutoClose = true;  // the status window closes when done instead of waiting
  form->RefreshUI();
  ASSERT_TRUE(form->ActionImportWatershed->isEnabled());
  form->ActionImportWatershed->trigger();
  SetDrawingSubAreaImporter(nullptr);
  ASSERT_EQ(calls.size(), 2u) << Messages.Texts();
  EXPECT_TRUE(Shown("Import watershed data into current project?"));
  EXPECT_TRUE(Shown("Watershed import complete!"));
  // The drawing stays open, its result layers shown, in the drawing window.
  EXPECT_TRUE(site.DrawingLinkActive);
  EXPECT_TRUE(site.DrawingLayersShown);
  ASSERT_TRUE(TheDrawingWindow()->Drawing());
  EXPECT_EQ(TheDrawingWindow()->Drawing()->Drawing.EntitiesOn("SUBAREAS").size(), 4u);
  TheDrawingWindow()->resize(480, 320);
  KeepPicture(*TheDrawingWindow(), "Imported.png");
  // Closing the program asks about the changed drawing; Cancel keeps it open.
  Messages.Answer(mrCancel);
  EXPECT_FALSE(CloseLinkedDrawings());
}

// A redraw finds every shape's layer, and finds them all in a pass or two over the layer table
// whatever the shapes: 300 lots over three layers, blue ones shown, red ones on a frozen layer and
// green ones on a layer turned off (its colour negative), are drawn blue alone.
TEST_F(DrawingWindowTest, ARedrawFindsEachShapesLayerInAFewPassesOverTheLayers) {
  const auto layer = [](const char* handle, const char* name, int flags, int colour) {
    return std::string("  0\r\nLAYER\r\n  5\r\n") + handle + "\r\n330\r\n2\r\n100\r\nAcDbSymbolTableRecord\r\n100\r\n" +
           "AcDbLayerTableRecord\r\n  2\r\n" + name + "\r\n 70\r\n" + std::to_string(flags) + "\r\n 62\r\n" +
           std::to_string(colour) + "\r\n  6\r\nCONTINUOUS\r\n";
  };
  const char* names[] = {"BLUE-LOTS", "FROZEN-LOTS", "OFF-LOTS"};
  constexpr int Lots = 300;
  std::string entities;
  for (int i = 0; i < Lots; ++i) {
    const double x = (i % 20) * 20, y = (i / 20) * 20;
    entities += "  0\r\nLWPOLYLINE\r\n  5\r\n" + std::to_string(0x2000 + i) + "\r\n100\r\nAcDbEntity\r\n  8\r\n" +
                names[i % 3] + "\r\n100\r\nAcDbPolyline\r\n 90\r\n4\r\n 70\r\n1\r\n";
    for (const auto& [px, py] : {std::pair{x, y}, {x + 10, y}, {x + 10, y + 10}, {x, y + 10}})
      entities += " 10\r\n" + std::to_string(px) + "\r\n 20\r\n" + std::to_string(py) + "\r\n";
  }
  std::string text = ReadTestFile(std::string(PLUVEXIS_FIXTURES) + "/drawing/Watershed2000.dxf");
  const auto first = text.find("ENTITIES\r\n") + 10, end = text.find("  0\r\nENDSEC", first);
  text = text.substr(0, first) + entities + text.substr(end);
  const auto layers = text.find("  0\r\nLAYER\r\n  5\r\n11\r\n");  // after layer 0
  ASSERT_NE(layers, std::string::npos);
  text.insert(layers, layer("FFF1", names[0], 0, 5) + layer("FFF2", names[1], 1, 1) + layer("FFF3", names[2], 0, -3));
  Site = &LinkedSite();
  WriteTestFile(Folder + "Watershed.dxf", text);
  form->ActionViewDrawing->trigger();
  QApplication::processEvents();
  TDrawingForm* window = TheDrawingWindow();
  ASSERT_TRUE(window && window->Drawing());
  const TOpenDrawing& drawing = *window->Drawing();
  window->resize(400, 400);
  window->FitAll();

  const std::size_t before = drawing.Drawing.LayerPasses();
  window->ShowDrawing(drawing);  // the shapes made again
  const QImage picture = window->grab().toImage();
  EXPECT_LE(drawing.Drawing.LayerPasses() - before, 2u) << "a pass for the shapes and one for the paint";

  int blue = 0, red = 0, green = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const QColor c = picture.pixelColor(x, y);
      blue += c.blue() - std::max(c.red(), c.green()) > 60;
      red += c.red() - std::max(c.green(), c.blue()) > 60;
      green += c.green() - std::max(c.red(), c.blue()) > 60;
    }
  EXPECT_GT(blue, Lots / 3 * 20) << "every lot of the layer shown, in its colour";
  EXPECT_EQ(red, 0) << "a frozen layer's lots";
  EXPECT_EQ(green, 0) << "a layer turned off";
  form->ActionViewDrawing->trigger();
  QApplication::processEvents();
  EXPECT_FALSE(Shown("Unable"));
}

// An import changes the drawing many times between two paints of the window (each cover laid, each
// cut): the window makes its shapes again once, at the paint, not at each change.
TEST_F(DrawingWindowTest, ChangesBetweenTwoPaintsMakeTheShapesOnce) {
  TDrawingForm* window = ViewFixture("Watershed2000.dxf");
  ASSERT_TRUE(window);
  const TOpenDrawing& drawing = *window->Drawing();
  window->grab();
  const std::size_t before = drawing.Drawing.LayerPasses();
  for (int change = 0; change < 20; ++change) window->ShowDrawing(drawing);
  EXPECT_EQ(drawing.Drawing.LayerPasses(), before) << "shapes made before they are painted";
  const QImage unchanged = window->grab().toImage();
  EXPECT_LE(drawing.Drawing.LayerPasses() - before, 2u) << "a pass for the shapes and one for the paint";
  // What a change adds is what the next paint shows.
  TDxfAreaWork(InstalledDxfBridge()->Find(drawing.Path)->Drawing)
      .WriteArea("SUBCATS", {{{20, 20}, {180, 20}, {180, 80}, {20, 80}}, {}}, {});
  window->ShowDrawing(drawing);
  EXPECT_NE(window->grab().toImage(), unchanged) << "the square drawn";
}

// The drawing window goes with its project: closing the project closes its linked drawing, and
// the window shows it no more.
TEST_F(DrawingWindowTest, TheDrawingWindowClosesWithItsProject) {
  TProject& site = LinkedSite();
  form->ActionViewDrawing->trigger();
  QApplication::processEvents();
  TDrawingForm* drawing = TheDrawingWindow();
  ASSERT_TRUE(drawing && drawing->Drawing());
  EXPECT_TRUE(drawing->isVisible());
  ASSERT_TRUE(form->CloseProject(&site, true));
  QApplication::processEvents();
  EXPECT_FALSE(drawing->isVisible());
  EXPECT_EQ(drawing->Drawing(), nullptr);
  EXPECT_FALSE(Shown("Unable"));
}

// The label the import centres in a lawn about a roof of 60 x 60 (x 30 to 90, y 20 to 80) stands
// at the middle of the lawn's widest stretch across it (x 0 to 30): drawn centred there, in the
// lawn's own ground, not running on from it over the roof and the roof's label.
TEST_F(DrawingWindowTest, AnAreasLabelIsDrawnInItsOwnGroundNotOverItsIsland) {
  TProject& site = LinkedSite();
  auto row = [](const std::string& line) { return ParseGroundDataRow(line, false, goProject); };
  site.GroundCoverEntries = {row("91,,,98,98,98,98,Pavement,,COVER-PAVEMENT,,8,2"),
                             row("90,,,39,61,74,80,Grass,,COVER-GRASS,,3,1"),
                             row("R1,,,,,,,Subcats,,SUBCATS,,,"),
                             row("R2,,,,,,,SubcatNumbers,,SUBCAT-NUMBERS,,,"),
                             row("R3,,,,,,,SoilGroups,,SOILS,,,"),
                             row("R4,,,,,,,SoilGroupLetters,,SOIL-LETTERS,,,"),
                             row("R5,,,,,,,Subareas,,SUBAREAS,,,"),
                             row("R6,,,,,,,SubareasText,,SUBAREAS-TEXT,,,")};
  site.GroundCoverKeys = "90, 91";
  site.ImportItems.set(imArea).set(imShowResults).set(imLabel);
  site.NameHeight = 200;  // labels 20 ft high
  const auto square = [](int handle, const char* layer, double x0, double y0, double x1, double y1) {
    std::string groups = "  0\r\nLWPOLYLINE\r\n  5\r\n" + std::to_string(handle) + "\r\n100\r\nAcDbEntity\r\n  8\r\n" +
                         layer + "\r\n100\r\nAcDbPolyline\r\n 90\r\n4\r\n 70\r\n1\r\n";
    for (const auto& [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}})
      groups += " 10\r\n" + std::to_string(x) + "\r\n 20\r\n" + std::to_string(y) + "\r\n";
    return groups;
  };
  const auto text = [](int handle, const char* layer, double x, double y, const char* value) {
    return "  0\r\nTEXT\r\n  5\r\n" + std::to_string(handle) + "\r\n100\r\nAcDbEntity\r\n  8\r\n" + layer +
           "\r\n100\r\nAcDbText\r\n 10\r\n" + std::to_string(x) + "\r\n 20\r\n" + std::to_string(y) +
           "\r\n 30\r\n0.0\r\n 40\r\n3.0\r\n  1\r\n" + value + "\r\n100\r\nAcDbText\r\n";
  };
  const std::string fixture = ReadTestFile(std::string(PLUVEXIS_FIXTURES) + "/drawing/Watershed2000.dxf");
  const auto first = fixture.find("ENTITIES\r\n") + 10, end = fixture.find("  0\r\nENDSEC", first);
  WriteTestFile(Folder + "Watershed.dxf",
                fixture.substr(0, first) + square(0x101, "SUBCATS", 0, 0, 100, 100) + text(0x102, "SUBCAT-NUMBERS", 5, 5, "1S") +
                    square(0x103, "SOILS", 0, 0, 100, 100) + text(0x104, "SOIL-LETTERS", 5, 95, "B") +
                    square(0x105, "COVER-GRASS", 0, 0, 100, 100) + square(0x106, "COVER-PAVEMENT", 30, 20, 90, 80) +
                    fixture.substr(end));
  SetDrawingSubAreaImporter([](TProject&, const TSubAreaImportCall&) {});
  Settings().AutoClose = true;
  form->RefreshUI();
  form->ActionImportWatershed->trigger();
  SetDrawingSubAreaImporter(nullptr);
  EXPECT_TRUE(Shown("Watershed import complete!")) << Messages.Texts();
  TDrawingForm* drawing = TheDrawingWindow();
  ASSERT_TRUE(drawing && drawing->Drawing());
  drawing->resize(480, 480);
  drawing->FitAll();
  const std::vector<QRectF> labels = drawing->TextBoxes("Grass");
  ASSERT_EQ(labels.size(), 1u);
  const QPointF centre = labels[0].center();
  // Within a foot of the middle of the stretch, where the import put it.
  EXPECT_NEAR(centre.x(), 15, 1);
  EXPECT_NEAR(centre.y(), 50, 1);
  EXPECT_FALSE(QRectF(30, 20, 60, 60).contains(centre));
  KeepPicture(*drawing, "LabelBesideIsland.png");
  // The labels are painted: the window differs from itself with their layer turned off.
  const QImage labelled = drawing->grab().toImage();
  GetCadBridge().SetLayerState(drawing->Drawing()->Path, "SUBAREAS-TEXT", false, false);
  drawing->ShowDrawing(*drawing->Drawing());
  EXPECT_NE(drawing->grab().toImage(), labelled) << "the labels were painted";
  Messages.Answer(mrNo);
  EXPECT_TRUE(CloseLinkedDrawings());
}

// Boundaries drawn on another layer: the numbers lie in no boundary, which the status window logs,
// and the import stops saying what the layer holds, at the step it was at.
TEST_F(DrawingWindowTest, AFailedImportNamesItsStepAfterTheWarningsItLogged) {
  TProject& site = LinkedSite();
  SetImportLayers(site);
  std::string drawing = ReadTestFile(Folder + "Watershed.dxf");
  for (auto at = drawing.find("  8\r\nSUBCATS\r\n"); at != std::string::npos; at = drawing.find("  8\r\nSUBCATS\r\n", at))
    drawing.replace(at, 16, "  8\r\nSUBCAT\r\n");
  WriteTestFile(Folder + "Watershed.dxf", drawing);
  Settings().AutoClose = true;
  form->RefreshUI();
  form->ActionImportWatershed->trigger();
  EXPECT_TRUE(Shown("Layer SUBCATS holds no closed boundary\r\rWhile Cutting subcatchment boundaries"))
      << Messages.Texts();
}

}  // namespace
