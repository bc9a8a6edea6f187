// The watershed setup as a user reaches it from Settings > Watershed: the stored settings shown
// and kept by OK, the import flag word the controls give, the covers chosen, the project's own
// overrides edited, cleared and saved, and the drawing's layers verified, created and kept.
#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "../ModalDriver.h"
#include "../shell/MainTestSupport.h"
#include "editors/GroundTable.h"
#include "exchange/CadBridge.h"
#include "exchange/DxfModel.h"
#include "exchange/forms/GroundOverride.h"
#include "exchange/forms/GroundSet.h"
#include "exchange/forms/GroundVerify.h"
#include "project/Futils.h"
#include "forms/Input2.h"
#include "ui/TestPictures.h"

namespace {

using ::testing::ElementsAre;

// The fixture's stored flag word: Position PosLabel Area SaveChanges CheckPoly HotTrack AutoView
// Hatch ShowResults Feet.
constexpr unsigned long StoredFlags = 0x33A8E;

class GroundSetTest : public MainFormTest {
protected:
  GroundSetTest() {
    ResetCadBridge();
    Settings().AutoClose = true;
  }
  ~GroundSetTest() override {
    form.reset();
    ResetCadBridge();
  }

  // The watershed project, with its drawing beside it, open in the main window.
  TProject& OpenWatershed() {
    const std::string fixtures = PLUVEXIS_FIXTURES;
    std::filesystem::copy_file(fixtures + "/ui/exchange/Watershed.pxp", Folder + "Watershed.pxp");
    std::filesystem::copy_file(fixtures + "/drawing/Watershed2000.dxf", Folder + "Watershed.dxf");
    TProject* project = Form().OpenProject(Folder + "Watershed.pxp", true);
    EXPECT_TRUE(project);
    Messages.Requests.clear();  // the window's own at its start
    return *project;
  }

  // The dialog for the project with its settings shown, as the menu command opens it.
  std::unique_ptr<TGroundSetForm> Dialog(TProject& project) {
    auto dialog = std::make_unique<TGroundSetForm>(form.get(), &project);
    dialog->LoadFromProject(project);
    return dialog;
  }

  static int RowOf(const TGroundSetForm& dialog, const std::string& key) {
    for (int row = 1; row < dialog.CNframe->RowCount(); ++row)
      if (dialog.CNframe->CellText(0, row) == key) return row;
    ADD_FAILURE() << "no row " << key;
    return -1;
  }

  static std::string CheckedKeys(const TGroundSetForm& dialog) {
    std::string keys;
    dialog.CNframe->GetCheckedKeys(false, keys);
    return keys;
  }

};

TEST_F(GroundSetTest, SettingsWatershedShowsTheStoredSettingsAndOKKeepsTheFile) {
  TProject& project = OpenWatershed();
  ASSERT_TRUE(project.Save(true));
  const std::string before = WithoutViewLine(ReadFileToString(project.ProjectFileName()));
  form->RefreshUI();
  ASSERT_TRUE(form->ActionSetWatershed->isEnabled());
  bool shown = false;
  WhenModal<TGroundSetForm>([&](TGroundSetForm& dialog) {
    shown = true;
    EXPECT_EQ(dialog.windowTitle(), "Watershed Setup");
    EXPECT_EQ(dialog.HelpContext, 6170);
    EXPECT_EQ(dialog.PageControl->tabText(0), "&Ground Covers");
    EXPECT_EQ(dialog.CoversPage->HelpContext, 6171);
    EXPECT_EQ(dialog.PageControl->tabText(1), "&Import Settings");
    EXPECT_EQ(dialog.ImportPage->HelpContext, 6172);
    EXPECT_FALSE(dialog.btnApply->isVisible());
    // The stored settings as shown.
    EXPECT_EQ(dialog.Source(), wsDrawing);
    EXPECT_EQ(dialog.AreaFile->text(), "Watershed.dxf");
    EXPECT_TRUE(dialog.PosLabel->isChecked());
    EXPECT_TRUE(dialog.LeaveOpen->isChecked());
    EXPECT_TRUE(dialog.SaveChanges->isChecked() && dialog.SaveChanges->isEnabled());
    EXPECT_TRUE(dialog.UnitsFeet->isChecked());
    EXPECT_TRUE(dialog.AutoView->isEnabled());
    EXPECT_EQ(dialog.HatchScale->value(), 50);
    EXPECT_EQ(dialog.DefaultSoil->GetText(), "B");
    EXPECT_EQ(dialog.DefaultCover->GetText(), "Grass");
    // The rows of the drawing's layers are no cover to default to.
    EXPECT_EQ(dialog.DefaultCover->Field->findText("Subcats"), -1);
    EXPECT_GE(dialog.DefaultCover->Field->findText("Meadow"), 0);
    EXPECT_EQ(dialog.LayerSetField->GetText(), "");
    EXPECT_EQ(dialog.GroundFile->GetText(), "CN020.txt");
    EXPECT_EQ(dialog.ImportEngine->Field->currentText(), "DXF drawings");
    // The program has no setup to run again: a drawing of any CAD program comes saved as DXF.
    EXPECT_EQ(dialog.DriverNote->text(),
              "Current driver: DXF drawings. A drawing of another CAD program is imported once saved as DXF.");
    EXPECT_EQ(dialog.DefaultInstall->text(), "This is my default DXF installation");
    EXPECT_EQ(dialog.ImportFlags().to_ulong(), StoredFlags);
    // The shipped covers and the project's own; of them the project's three are checked.
    EXPECT_GT(dialog.CNframe->RowCount(), 80);
    EXPECT_EQ(CheckedKeys(dialog), "90,91,92,");
    EXPECT_EQ(dialog.CNframe->CellText(10, RowOf(dialog, "90")), "COVER-GRASS");
    dialog.resize(900, 600);
    KeepPicture(dialog, "WatershedSetupCovers.png");
    // The check and layer columns are in sight, not beyond the long cover description.
    const QTableWidget& grid = *dialog.CNframe->Grid;
    for (const int column : {TGroundTableFrame::CheckColumn, 10}) {
      EXPECT_FALSE(grid.isColumnHidden(column));
      EXPECT_LE(grid.horizontalHeader()->sectionViewportPosition(column) + grid.columnWidth(column),
                grid.viewport()->width())
          << column;
    }
    dialog.SetActiveTab(dialog.ImportPage);
    KeepPicture(dialog, "WatershedSetupImport.png");
    dialog.btnOK->click();
  });
  form->ActionSetWatershed->trigger();
  EXPECT_TRUE(shown);
  EXPECT_EQ(Messages.Texts(), "");
  ASSERT_TRUE(project.Save(true));
  EXPECT_EQ(WithoutViewLine(ReadFileToString(project.ProjectFileName())), before);
}

TEST_F(GroundSetTest, TheControlsGiveTheImportFlagWord) {
  TProject& project = OpenWatershed();
  using TEdit = std::function<void(TGroundSetForm&)>;
  const auto source = [](int index) {
    return [index](TGroundSetForm& d) {
      d.ImportSource->SetIndex(index);
      d.ImportSourceClick();
    };
  };
  struct Case {
    const char* name;
    TEdit edit;
    unsigned long expected;
    TEdit check;
  };
  const Case cases[] = {
      {"as stored: To Label stores its bit and the area's", [](TGroundSetForm&) {}, StoredFlags, {}},
      {"To Area", [](TGroundSetForm& d) { d.PosArea->setChecked(true); }, StoredFlags & ~0x4ul, {}},
      {"Manually", [](TGroundSetForm& d) { d.PosManual->setChecked(true); }, StoredFlags & ~0x6ul, {}},
      {"tables: the drawing's controls are off and To Label falls back to To Area", source(wsTables), 0x2 | 0x8,
       [](TGroundSetForm& d) {
         EXPECT_TRUE(d.PosArea->isChecked());
         EXPECT_FALSE(d.PosLabel->isEnabled());
         EXPECT_FALSE(d.HotTrack->isEnabled());
         EXPECT_FALSE(d.btnVerifyLayers->isEnabled());
         EXPECT_FALSE(d.DefaultCover->isEnabled());
         EXPECT_TRUE(d.TcFile->isEnabled());
       }},
      {"tables with a flow-segment file",
       [&](TGroundSetForm& d) {
         source(wsTables)(d);
         d.TcFile->setText("Paths.csv");
       },
       0x2 | 0x8 | 0x10, {}},
      {"no import source", source(wsNone), 0,
       [](TGroundSetForm& d) {
         EXPECT_FALSE(d.AreaFile->isEnabled());
         EXPECT_FALSE(d.PosArea->isEnabled());
       }},
      {"Close Drawing: no save choice", [](TGroundSetForm& d) { d.CloseDrawing->setChecked(true); },
       (StoredFlags & ~0x80ul) | 0x20, [](TGroundSetForm& d) { EXPECT_FALSE(d.SaveChanges->isEnabled()); }},
      {"Close Drawing Window", [](TGroundSetForm& d) { d.CloseCad->setChecked(true); }, (StoredFlags & ~0x80ul) | 0x40,
       {}},
      {"Leave Drawing Open, Discard Changes", [](TGroundSetForm& d) { d.DiscardChanges->setChecked(true); },
       (StoredFlags & ~0x80ul) | 0x100, {}},
      {"Hot Track off takes Auto View along", [](TGroundSetForm& d) { d.HotTrack->setChecked(false); },
       StoredFlags & ~0x1800ul, [](TGroundSetForm& d) { EXPECT_FALSE(d.AutoView->isEnabled()); }},
      {"Hatch Ground off disables the scale", [](TGroundSetForm& d) { d.HatchGround->setChecked(false); },
       StoredFlags & ~0x2000ul, [](TGroundSetForm& d) { EXPECT_FALSE(d.HatchScale->isEnabled()); }},
      {"Meters", [](TGroundSetForm& d) { d.UnitsMeters->setChecked(true); }, (StoredFlags & ~0x20000ul) | 0x40000, {}},
      {"sorted and combined sub-areas",
       [](TGroundSetForm& d) {
         d.SortSubareas->setChecked(true);
         d.CombineSubareas->setChecked(true);
       },
       StoredFlags | 0x80000 | 0x100000, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto dialog = Dialog(project);
    c.edit(*dialog);
    EXPECT_EQ(dialog->ImportFlags().to_ulong(), c.expected);
    if (c.check) c.check(*dialog);
  }

  // OK with the tables as source stores the word and drops what only the drawing import reads.
  auto dialog = Dialog(project);
  source(wsTables)(*dialog);
  dialog->btnOKClick();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(project.ImportItems.to_ulong(), 0xAul);
  EXPECT_EQ(project.ImportAreas, "Watershed.dxf");
  EXPECT_EQ(project.DefaultHSG, "");
  EXPECT_EQ(project.DefaultCover, "");
  EXPECT_EQ(project.HatchScale, 50);

  // An area source that is neither a table nor a drawing is not offered.
  project.ImportAreas = "Areas.apr";
  Messages.Requests.clear();
  auto apr = Dialog(project);
  EXPECT_EQ(apr->Source(), wsDrawing);
  EXPECT_THAT(MessageTexts(),
              ElementsAre("This item is still under development\rand is not available at this time."));
}

TEST_F(GroundSetTest, TheChosenCoversAreStoredAsTheActiveFilter) {
  TProject& project = OpenWatershed();
  auto dialog = Dialog(project);
  dialog->btnSelectActive->click();
  EXPECT_EQ(CheckedKeys(*dialog), "90,91,") << "the covers the sub-areas name";
  dialog->btnSelectNone->click();
  dialog->btnOKClick();
  EXPECT_NE(dialog->result(), QDialog::Accepted);
  EXPECT_TRUE(Shown("No ground covers selected"));
  EXPECT_EQ(dialog->PageControl->currentWidget(), dialog->CoversPage);
  EXPECT_EQ(project.GroundCoverKeys, "90,91,92,");
  dialog->btnSelectAll->click();
  dialog->btnOKClick();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(project.GroundCoverKeys, "") << "every cover checked is stored as no filter";
}

TEST_F(GroundSetTest, OverridesAreEditedByDoubleClickClearedAndSaved) {
  TProject& project = OpenWatershed();
  auto dialog = Dialog(project);
  QTableWidget* grid = dialog->CNframe->Grid;
  const auto doubleClick = [&](const std::string& key) {
    const int row = RowOf(*dialog, key);
    grid->setCurrentCell(row, 1);
    emit grid->cellDoubleClicked(row, 1);
  };
  const std::string description = dialog->CNframe->CellText(8, RowOf(*dialog, "3"));
  WhenModal<TGroundOverrideForm>([&](TGroundOverrideForm& edit) {
    EXPECT_EQ(edit.windowTitle(), "Ground Cover Overrides");
    EXPECT_EQ(edit.LineID->text().toStdString(), "3:  " + description);
    EXPECT_FALSE(edit.LandUse->isEnabled()) << "the project reports no land uses";
    EXPECT_TRUE(edit.LayerName->isEnabled());
    EXPECT_TRUE(edit.PickProject->isChecked());
    EXPECT_EQ(edit.HatchPattern->Field->itemText(0), "(default)");
    EXPECT_EQ(edit.HatchPattern->Field->count(), 45) << "the table's patterns are among the 44";
    EXPECT_GE(edit.LayerColor->Field->findText("  94"), 0) << "colours right-aligned";
    edit.LayerName->Field->setEditText("COVER-TURF");
    edit.HatchPattern->SetText("BRICK");
    KeepPicture(edit, "GroundCoverOverrides.png");
    edit.btnOK->click();
  });
  doubleClick("3");
  ASSERT_EQ(dialog->Overrides().size(), 11u);
  EXPECT_EQ(dialog->Overrides().back().Code, "3");
  EXPECT_EQ(dialog->Overrides().back().LayerName.Text, "COVER-TURF");
  EXPECT_EQ(dialog->CNframe->CellText(10, RowOf(*dialog, "3")), "COVER-TURF");
  EXPECT_EQ(dialog->CNframe->Grid->item(RowOf(*dialog, "3"), 11)->text(), "{BRICK}");

  // Saved: a file the override choice then offers, with the project's rows as they are stored.
  FileDialogs.Answers = {Folder + "CO-Site"};
  dialog->btnSaveOverrides->click();
  ASSERT_EQ(FileDialogs.Requests.size(), 1u);
  EXPECT_EQ(FileDialogs.Requests[0].Title, "Save overrides to file");
  EXPECT_EQ(FileDialogs.Requests[0].FileName, "CO-Custom.txt");
  EXPECT_EQ(FileDialogs.Requests[0].HelpContext, 6186);
  std::string expected = "// Pluvexis custom Ground Cover Override File\r\n\r\nFormat=CSV\r\n\r\n// Manual Overrides\r\n";
  const std::string stored = ReadFileToString(Folder + "Watershed.pxp");
  for (std::size_t at = stored.find("GroundCover= "); at != std::string::npos; at = stored.find("GroundCover= ", at + 1))
    expected += "Line=" + stored.substr(at + 12, stored.find("\r\n", at) + 2 - at - 12);
  expected += "Line= 3,,,,,,,,,COVER-TURF,BRICK,,\r\n";
  EXPECT_EQ(ReadFileToString(Folder + "CO-Site.txt"), expected);
  EXPECT_GE(dialog->OverrideFile->Field->findText("CO-Site.txt"), 0);

  // With an override file chosen its rows come first; one that cannot be read says so.
  dialog->OverrideFile->AddItem("CO-Gone.txt");
  dialog->OverrideFile->SetText("CO-Gone.txt");
  FileDialogs.Answers = {Folder + "CO-Both.txt"};
  dialog->btnSaveOverrides->click();
  const std::string both = ReadFileToString(Folder + "CO-Both.txt");
  EXPECT_NE(both.find("\r\n\r\n// Contents of previous override file: CO-Gone.txt\r\n// Error reading file: "),
            std::string::npos);
  EXPECT_NE(both.find("// Manual Overrides\r\nLine= 90,"), std::string::npos);

  // Every value back to "(default)": the cover's override is gone.
  WhenModal<TGroundOverrideForm>([&](TGroundOverrideForm& edit) {
    EXPECT_EQ(edit.LayerName->GetText(), "COVER-TURF");
    edit.btnClearAll->click();
    EXPECT_EQ(edit.HatchPattern->GetText(), "");
    edit.btnOK->click();
  });
  doubleClick("3");
  EXPECT_EQ(dialog->Overrides().size(), 10u);
  EXPECT_NE(dialog->CNframe->CellText(10, RowOf(*dialog, "3")), "COVER-TURF");

  // Cleared after the confirmation; then there is nothing to clear or save.
  Messages.Answer(mrOk);
  dialog->btnClearOverrides->click();
  EXPECT_TRUE(Shown("Remove all manual ground-cover\roverrides for this project?"));
  EXPECT_TRUE(dialog->Overrides().empty());
  Messages.Requests.clear();
  dialog->btnSaveOverrides->click();
  EXPECT_THAT(MessageTexts(), ElementsAre("No manual overrides present."));
}

// A result row given a ticked cover's layer, picked from the drawing's list by mistake, would have
// the import empty the roofs' layer and read its pieces back as roof: OK refuses it, naming the
// layer and both rows, and the dialog stays open with the project as it was.
TEST_F(GroundSetTest, ARoleRowGivenACoversLayerIsRefusedAtOK) {
  TProject& project = OpenWatershed();
  const TGroundList before = project.GroundCoverEntries;
  auto dialog = Dialog(project);
  const int row = RowOf(*dialog, "R5");
  dialog->CNframe->Grid->setCurrentCell(row, 1);
  WhenModal<TGroundOverrideForm>([&](TGroundOverrideForm& edit) {
    edit.LayerName->Field->setEditText("COVER-PAVEMENT");
    edit.btnOK->click();
  });
  emit dialog->CNframe->Grid->cellDoubleClicked(row, 1);
  dialog->btnOKClick();
  EXPECT_NE(dialog->result(), QDialog::Accepted);
  EXPECT_TRUE(Shown("Layer COVER-PAVEMENT is given to the row Subareas (code R5) and to the ticked cover 91 Pavement"))
      << Messages.Texts();
  EXPECT_EQ(dialog->PageControl->currentWidget(), dialog->CoversPage);
  EXPECT_TRUE(project.GroundCoverEntries == before);
}

// A colour or drawing order typed that is no whole number is refused while the dialog stays open:
// stored, it would make a project that cannot be read back.
TEST_F(GroundSetTest, AColourOrOrderThatIsNoWholeNumberIsRefused) {
  TProject& project = OpenWatershed();
  auto dialog = Dialog(project);
  QTableWidget* grid = dialog->CNframe->Grid;
  const std::size_t before = dialog->Overrides().size();
  WhenModal<TGroundOverrideForm>([&](TGroundOverrideForm& edit) {
    edit.LayerOrder->Field->setEditText("6l");
    edit.btnOK->click();
    EXPECT_TRUE(Shown("Ground cover 3, drawing order: '6l' is no whole number"));
    EXPECT_TRUE(edit.isVisible());
    edit.LayerOrder->Field->setEditText("6");
    edit.LayerColor->Field->setEditText("300");
    Messages.Requests.clear();
    edit.btnOK->click();
    EXPECT_TRUE(Shown("Ground cover 3, colour: colour index 300 out of range (0 to 256)"));
    EXPECT_TRUE(edit.isVisible());
  });
  const int row = RowOf(*dialog, "3");
  grid->setCurrentCell(row, 1);
  emit grid->cellDoubleClicked(row, 1);
  EXPECT_EQ(dialog->Overrides().size(), before);
}

TEST_F(GroundSetTest, VerifyLayersCreatesTheMissingLayerInTheDrawing) {
  TProject& project = OpenWatershed();
  auto dialog = Dialog(project);
  dialog->btnSelectExistent->click();
  EXPECT_EQ(CheckedKeys(*dialog), "90,91,") << "the meadow has no layer in the drawing";
  EXPECT_TRUE(dialog->CNframe->IsLayerVerified(RowOf(*dialog, "92")));
  EXPECT_FALSE(dialog->CNframe->HasLayer(RowOf(*dialog, "92")));
  dialog->CNframe->SetChecked(RowOf(*dialog, "92"), true);
  dialog->CNframe->SetChecked(RowOf(*dialog, "91"), false);

  bool verified = false;
  WhenModal<TGroundVerifyForm>([&](TGroundVerifyForm& verify) {
    verified = true;
    EXPECT_EQ(verify.windowTitle(), "Layer Verification");
    // Grass and the seven role layers; the meadow and the shipped table's two land-use layers,
    // which the drawing lacks; the pavement, no longer checked.
    EXPECT_EQ(verify.VerifiedLabel->text(), "8 Layers Verified");
    EXPECT_EQ(verify.MissingLabel->text(), "3 Missing Layers");
    EXPECT_EQ(verify.ExtraLabel->text(), "1 Extra Layers");
    EXPECT_TRUE(verify.Create->isChecked() && verify.Create->isEnabled());
    EXPECT_TRUE(verify.Remove->isEnabled());
    verify.Remove->setChecked(true);
    verify.btnOK->click();
  });
  Messages.Requests.clear();
  dialog->btnVerifyLayers->click();
  EXPECT_TRUE(verified);
  EXPECT_TRUE(dialog->CNframe->HasLayer(RowOf(*dialog, "92")));
  // The pavement's layer holds its areas: it stays, and the user is told.
  EXPECT_THAT(MessageTexts(), ElementsAre("Layer COVER-PAVEMENT is not empty and was not removed."));
  EXPECT_TRUE(dialog->CNframe->HasLayer(RowOf(*dialog, "91")));

  // Saved back, the drawing has the new layer with the cover's colour, and all it had.
  const std::string drawing = Folder + "Watershed.dxf";
  const TDxfDrawing original = TDxfDrawing::Read(std::string(PLUVEXIS_FIXTURES) + "/drawing/Watershed2000.dxf");
  CadCloseDrawing(drawing, 0x80);
  const TDxfDrawing saved = TDxfDrawing::Read(drawing);
  const TDxfRecord* meadow = saved.FindLayer("COVER-MEADOW");
  ASSERT_TRUE(meadow);
  EXPECT_EQ(meadow->Get(62), "94");
  EXPECT_EQ(saved.Layers().size(), original.Layers().size() + 3);
  EXPECT_TRUE(saved.FindLayer("-LandUse"));
  for (const TDxfRecord* layer : original.Layers()) {
    const std::string name = layer->Get(2);
    EXPECT_TRUE(saved.FindLayer(name)) << name;
    EXPECT_EQ(saved.EntitiesOn(name).size(), original.EntitiesOn(name).size()) << name;
  }
}

TEST_F(GroundSetTest, OpenNowNamesWhatIsMissing) {
  TProject& project = OpenWatershed();
  auto dialog = Dialog(project);
  dialog->AreaFile->setText("");
  dialog->btnOpenNow->click();
  dialog->AreaFile->setText("Elsewhere.dxf");
  dialog->btnOpenNow->click();
  EXPECT_THAT(MessageTexts(),
              ElementsAre("Drawing file not specified", "File does not exist:\r" + Folder + "Elsewhere.dxf"));
  // Select Existent without a drawing leaves the checks alone.
  dialog->btnSelectExistent->click();
  EXPECT_EQ(CheckedKeys(*dialog), "90,91,92,");
}

}  // namespace
