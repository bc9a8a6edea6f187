// The drawing window as the main window reaches it: View > Drawing opens the project's DXF
// drawing and closes it again, selected nodes light up their areas, and a sub-area is found.
#include <QAction>
#include <QApplication>

#include <filesystem>

#include "../shell/MainTestSupport.h"
#include "exchange/CadBridge.h"
#include "exchange/DrawingImport.h"
#include "exchange/DrawingLink.h"
#include "exchange/forms/DrawingWindow.h"
#include "project/ExchangeServices.h"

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

  int Paused = 0;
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
  drawing->grab().save(QString::fromStdString(Folder + "DrawingWindow.png"));
  if (const char* keep = std::getenv("PLUVEXIS_KEEP_PICTURES"))
    drawing->grab().save(QString::fromStdString(std::string(keep) + "/DrawingWindow.png"));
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
  auto row = [](const std::string& line) { return ParseGroundDataRow(line, false, goProject); };
  site.GroundCoverEntries = {row("90,,,39,61,74,80,Grass,,COVER-GRASS,,3,1"),
                             row("R1,,,,,,,Subcats,,SUBCATS,,,"),
                             row("R2,,,,,,,SubcatNumbers,,SUBCAT-NUMBERS,,,"),
                             row("R3,,,,,,,SoilGroups,,SOILS,,,"),
                             row("R4,,,,,,,SoilGroupLetters,,SOIL-LETTERS,,,"),
                             row("R5,,,,,,,Subareas,,SUBAREAS,,,")};
  site.GroundCoverKeys = "90";
  site.ImportItems.set(imArea).set(imShowResults);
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
  if (const char* keep = std::getenv("PLUVEXIS_KEEP_PICTURES"))
    TheDrawingWindow()->grab().save(QString::fromStdString(std::string(keep) + "/Imported.png"));
  // Closing the program asks about the changed drawing; Cancel keeps it open.
  Messages.Answer(mrCancel);
  EXPECT_FALSE(CloseLinkedDrawings());
}

}  // namespace
