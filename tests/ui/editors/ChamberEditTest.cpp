// The storage element dialogs and the chamber-field wizard as the pond editor opens them, on the
// ponds of a project file: confirming without edits, the checks and derived fields, the group
// written back by the wizard against hand-worked numbers, the price list left alone on Cancel,
// export, print, and a look at each window.
#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <functional>

#include "editors/ChamberEdit.h"
#include "editors/ChamberPrefabSelect.h"
#include "editors/ChamberWiz.h"
#include "editors/PondEdit.h"
#include "editors/PipeShape.h"
#include "project/ProjectFile.h"
#include "project/Uunits.h"
#include "routing/ChamberPrefab.h"
#include "routing/Pond.h"
#include "forms/Input1.h"
#include "forms/Input3.h"
#include "forms/Input6.h"
#include "ui/reports/RecordingPrinter.h"
#include "ui/reports/ScriptedSaveDialog.h"
#include "ui/editors/PondTestSupport.h"
#include "ui/TestPictures.h"

namespace {

class ChamberEditTest : public PondProjectTest {
protected:
  ChamberEditTest() {
    InstallChamberEditors();
    SetSaveDialogHook(&saveDialog);
  }
  ~ChamberEditTest() override {
    SetSaveDialogHook(nullptr);
    SetChamberEditor(nullptr);
    SetChamberFieldWizard(nullptr);
  }

  // Opens the element of the row in its dialog from the pond editor and runs the action there.
  template <class TForm>
  void EditRow(TPondEditForm& editor, int row, std::function<void(TForm&)> action) {
    editor.StorageTable->SetCurrentDataRow(row);
    bool shown = false;
    WhenModal<TForm>(action, &shown);
    editor.EditStorageClick();
    EXPECT_TRUE(shown);
  }

  // The chamber-field project of the routing tests in place of the ponds.
  void OpenChamberField() {
    project = std::make_unique<TProject>();
    ASSERT_TRUE(project->OpenProject(std::string(PLUVEXIS_FIXTURES) + "/routing/ChamberField.pxp", false));
  }

  static void Grab(QWidget& window, const std::string& name) {
    KeepPicture(window, QString::fromStdString(name + ".png"));
  }

  ScriptedSaveDialog saveDialog;
};

}  // namespace

// Prism with materials, pipe, embedded arch with a wall, impervious cone, conic stages, and a
// stone bed with prefab chambers: each dialog confirmed as it opened changes nothing in the file.
TEST_F(ChamberEditTest, EveryStorageDialogConfirmedWithoutEditsKeepsTheFileByteForByte) {
  for (const bool chamberField : {false, true}) {
    if (chamberField) OpenChamberField();
    const std::string before = SavedText();
    const std::vector<int> rows = chamberField ? std::vector<int>{0, 1} : std::vector<int>{0, 1, 2, 3, 4};
    for (const int row : rows) {
      SCOPED_TRACE((chamberField ? "chamber field row " : "row ") + std::to_string(row));
      auto editor = Open("1P");
      std::string caption;
      EditRow<TChamberEditForm>(*editor, row, [&](TChamberEditForm& form) {
        caption = form.windowTitle().toStdString();
        Grab(form, ("storage-" + std::to_string(chamberField) + "-" + std::to_string(row)).c_str());
        // The chooser's comment is as tall as its wrapped lines: none is cut or runs into the row below.
        if (auto* prefab = qobject_cast<TChamberPrefabForm*>(&form)) {
          const QLabel& comment = *prefab->Prefab->Comment;
          EXPECT_FALSE(comment.text().isEmpty());
          EXPECT_GE(comment.height(), comment.heightForWidth(comment.width())) << comment.text().toStdString();
        }
        form.btnOKClick();
        EXPECT_EQ(form.result(), QDialog::Accepted);
      });
      EXPECT_EQ(caption.find("Storage"), caption.rfind("Storage")) << caption << ": \"Storage\" once";
      editor->btnOKClick();
      EXPECT_EQ(editor->result(), QDialog::Accepted);
    }
    EXPECT_EQ(SavedText(), before);
  }
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
}

// A pond without exfiltration by area disables the box; the element's stored choice is not
// the dialog's to clear. Only embedding clears it.
TEST_F(ChamberEditTest, ADisabledExfiltrationBoxKeepsTheImperviousFlagUnlessEmbedded) {
  {
  OpenChamberField();
  auto editor = Open("1P");
  editor->OutletTable->SetCurrentDataRow(0);
  editor->OutletTable->MenuDeleteRow->trigger();  // the exfiltration by velocity
  auto* field = editor->StorageTable->RowObjectAs<TChamberPrism>(0);
  ASSERT_NE(field, nullptr);
  field->Impervious = true;
  bool enabled = true;
  EditRow<TChamberEditForm>(*editor, 0, [&](TChamberEditForm& form) {
    enabled = form.AllowExfilt->isEnabled();
    form.btnOKClick();
  });
  EXPECT_FALSE(enabled);
  EXPECT_TRUE(editor->StorageTable->RowObjectAs<TChamberPrism>(0)->Impervious);
  }

  project = std::make_unique<TProject>();
  ASSERT_TRUE(project->OpenProject(std::string(PLUVEXIS_FIXTURES) + "/ui/Ponds.pxp", false));
  auto pond1 = Open("1P");
  auto* arch = pond1->StorageTable->RowObjectAs<TChamber>(2);
  arch->Impervious = true;
  EditRow<TChamberEditForm>(*pond1, 2, [&](TChamberEditForm& form) {
    EXPECT_FALSE(form.AllowExfilt->isEnabled());
    EXPECT_TRUE(form.WallThickness->isEnabled()) << "an embedded volume has a wall";
    form.btnOKClick();
  });
  EXPECT_FALSE(pond1->StorageTable->RowObjectAs<TChamber>(2)->Impervious);
}

TEST_F(ChamberEditTest, StageColumnsAreCheckedLineByLine) {
  struct Case {
    const char* title;
    std::vector<double> values;
    TStageColumnRule rule;
    std::string fault;
    int row;
  };
  const Case cases[] = {
      {"Cum-Storage", {0, 10, 10}, scZeroFirstIncreasing, "Cum-Storage must increase in line 3", 2},
      {"Cum-Storage", {5, 10}, scZeroFirstIncreasing, "First Cum-Storage must be zero", 0},
      {"Inc-Storage", {0, 5, 0}, scZeroFirstNoZero, "Zero Inc-Storage not allowed in line 3", 2},
      {"Inc-Storage", {0, 5, 7}, scZeroFirstNoZero, "", 0},
      {"Surface-Area", {0, 0, 100}, scNoDoubleZero, "Double zero Surface-Area not allowed in line 2", 1},
      {"Surface-Area", {0, 50, 0}, scNoDoubleZero, "", 0},
      {"Voids", {0.4, 0.4}, scZeroFirst, "First Voids must be zero", 0},
      {"Elevation", {100}, scIncreasing, "At least two Elevation rows required", 0},
      {"Elevation", {100, 101, 100.5}, scIncreasing, "Elevation must increase in line 3", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    int row = -1;
    EXPECT_EQ(CheckStageColumn(c.title, c.values, c.rule, row), c.fault);
    EXPECT_EQ(row, c.row);
  }
}

// Chambers per row: a whole quotient only; no rows is blank, never infinite.
TEST_F(ChamberEditTest, ChambersPerRowIsBlankUnlessTheRowsDivideTheChambers) {
  EXPECT_EQ(ChambersPerRow(12, 3), 4);
  EXPECT_EQ(ChambersPerRow(10, 3), -1);
  EXPECT_EQ(ChambersPerRow(12, 0), -1);
  OpenChamberField();
  auto editor = Open("1P");
  std::vector<std::string> shown;
  EditRow<TChamberPrefabForm>(*editor, 1, [&](TChamberPrefabForm& form) {
    for (const char* rows : {"3", "0"}) {
      form.RowCount->Field->setText(rows);
      form.StoreMult->Field->setText("12");
      shown.push_back(form.ChambersRow->GetText());
      form.StoreMult->Field->setText("10");
      shown.push_back(form.ChambersRow->GetText());
    }
    form.RowCount->Field->setText("2");
    form.StoreMult->Field->setText("1");
    form.btnOKClick();
    EXPECT_EQ(form.result(), QDialog::Rejected);
  });
  EXPECT_EQ(shown, (std::vector<std::string>{"4", "", "", ""}));
  EXPECT_EQ(MessageTexts().back().find("Set Storage Multiplier to TOTAL number of chambers in ALL rows") !=
                std::string::npos,
            true)
      << MessageTexts().back();
}

TEST_F(ChamberEditTest, APipeSlopeTypedDownwardsIsStoredAsItsSizeAndLevelPipesHaveNoSteps) {
  auto editor = Open("1P");
  bool stepsWhenLevel = true;
  EditRow<TChamberPipeForm>(*editor, 1, [&](TChamberPipeForm& form) {
    stepsWhenLevel = form.IntSteps->isEnabled();
    form.Slope->Field->setText("-0.01");
    form.btnOKClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
  });
  EXPECT_FALSE(stepsWhenLevel);
  EXPECT_DOUBLE_EQ(editor->StorageTable->RowObjectAs<TChamberPipe>(1)->Slope, 0.01);
}

TEST_F(ChamberEditTest, CustomStagesThatDoNotRiseAreRefusedOnTheirLine) {
  auto editor = Open("1P");
  EditRow<TChamberCustomForm>(*editor, 4, [&](TChamberCustomForm& form) {
    Grab(form, "storage-custom");
    form.StageType->button(2)->click();
    form.StoreTable->SetCellText(TChamberCustomForm::ColData, 0, "0");
    form.StoreTable->SetCellText(TChamberCustomForm::ColData, 1, "10");
    form.StoreTable->SetCellText(TChamberCustomForm::ColData, 2, "10");
    form.btnOKClick();
    EXPECT_EQ(form.result(), QDialog::Rejected);
  });
  ASSERT_FALSE(MessageTexts().empty());
  EXPECT_NE(MessageTexts().back().find("Cum-Storage must increase in line 3"), std::string::npos)
      << MessageTexts().back();
}

// The stored group of 24 chambers in 3 rows opens as it is; 10 chambers a row give a longer
// field, whose sizes, chambers and stone storage are worked out here by hand from the shipped
// "Arch 30" definition.
TEST_F(ChamberEditTest, TheWizardWritesTheFieldItsLayoutGives) {
  auto editor = Open("2P");
  std::string rows, perRow, report;
  EditRow<TChamberPrefabWiz1Form>(*editor, 1, [&](TChamberPrefabWiz1Form& wizard) {
    rows = wizard.RowCount->GetText();
    perRow = wizard.ChambersRow->GetText();
    Grab(wizard, "wizard");
    wizard.ChambersRow->Field->setText("10");
    report = wizard.Report->toPlainText().toStdString();
    wizard.btnOKClick();
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
  });
  EXPECT_EQ(rows, "3");
  EXPECT_EQ(perRow, "8");
  const auto* field = editor->StorageTable->RowObjectAs<TChamberPrism>(0);
  const auto* chambers = editor->StorageTable->RowObjectAs<TChamberPrefab>(1);
  ASSERT_TRUE(field != nullptr && chambers != nullptr);
  // Stored: 60 ft long with 8 x 7.12 ft a row, so 1.52 ft each end for the end caps (5 cf as
  // 5 / 6 ft of chamber) and the end stone; 30 ft wide with three 5 ft rows side by side, so
  // 7.5 ft of side stone; 0.5 ft base and cover round 3.5 ft.
  const double length = 10 * 7.12 + 2 * 1.52, width = 30, height = 4.5;
  EXPECT_NEAR(field->BotLength, length, 1e-9);
  EXPECT_NEAR(field->BotWidth, width, 1e-9);
  EXPECT_NEAR(field->Height, height, 1e-9);
  EXPECT_EQ(chambers->StoreMult, 30);
  EXPECT_EQ(chambers->RowCount, 3);
  EXPECT_DOUBLE_EQ(chambers->Invert(), 95.5);
  // Displacement: 5 ft x 3.5 ft outside section over 7.12 ft a chamber, 30 chambers and the
  // two 5 cf caps of each row as length of the 6 sq ft inside section (trapezoids of the widths
  // 3, 3, 2.9, 2.6, 2, 0 at half-foot steps).
  const double inside = 0.5 * (3 + 3) / 2 + 0.5 * (3 + 2.9) / 2 + 0.5 * (2.9 + 2.6) / 2 + 0.5 * (2.6 + 2) / 2 + 0.5 * 2 / 2;
  ASSERT_NEAR(inside, 6.0, 1e-12);
  const double equivalents = 30 + 3 * (2 * 5 / inside) / 7.12;
  const double displacement = 5 * 3.5 * 7.12 * equivalents;
  const double stoneStorage = (length * width * height - displacement) * 0.4;
  const TUnit& volume = project->GetUnit("VolChamb");
  EXPECT_NE(report.find(volume.FormatValue(displacement, true) + " Displacement"), std::string::npos) << report;
  EXPECT_NE(report.find("= " + volume.FormatValue(stoneStorage, true) + " Stone Storage"), std::string::npos) << report;
}

TEST_F(ChamberEditTest, TheWizardWaitsWithoutChambersAndItsPricesWaitForThePond) {
  project->ClearModified();
  {
    auto editor = Open("2P");
    EditRow<TChamberPrefabWiz1Form>(*editor, 0, [&](TChamberPrefabWiz1Form& wizard) {
      wizard.ChambersRow->Field->setText("0");
      EXPECT_FALSE(wizard.btnOK->isEnabled());
      EXPECT_FALSE(wizard.btnExport->isEnabled());
      EXPECT_EQ(wizard.Report->toPlainText().toStdString(), "Waiting for data...");
      wizard.btnOKClick();
      EXPECT_TRUE(wizard.isVisible()) << "no field without chambers";
      wizard.ChambersRow->Field->setText("8");
      wizard.ChamberCost->Field->setText("500");
      wizard.btnCancel->click();
    });
    EditRow<TChamberPrefabWiz1Form>(*editor, 0, [&](TChamberPrefabWiz1Form& wizard) {
      wizard.ChamberCost->Field->setText("500");
      wizard.btnOKClick();
    });
    editor->btnCancel->click();
  }
  EXPECT_EQ(project->FindPrice("Arch 30"), nullptr);
  EXPECT_FALSE(project->Modified);

  auto editor = Open("2P");
  EditRow<TChamberPrefabWiz1Form>(*editor, 0, [&](TChamberPrefabWiz1Form& wizard) {
    wizard.ChamberCost->Field->setText("500");
    wizard.btnOKClick();
  });
  EXPECT_EQ(project->GetPrice("Arch 30"), 0) << "only the pond's Apply stores it";
  editor->btnOKClick();
  EXPECT_EQ(project->GetPrice("Arch 30"), 500);
}

TEST_F(ChamberEditTest, TheWizardReportExportsAsTextAndPrintsAloneWithoutAPageNumber) {
  auto editor = Open("2P");
  TRecordingPrinter printer;
  TPrinterScope scope(printer);
  const std::string target = folder.filePath("report").toStdString();
  saveDialog.Answers.push_back(TSaveDialogChoice{target, 1});
  EditRow<TChamberPrefabWiz1Form>(*editor, 0, [&](TChamberPrefabWiz1Form& wizard) {
    wizard.btnExport->click();
    wizard.btnPrint->click();
  });
  ASSERT_EQ(saveDialog.Requests.size(), 1u);
  EXPECT_EQ(saveDialog.Requests[0].Title, "Export Report to File");
  QFile exported(QString::fromStdString(target + ".txt"));
  ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
  EXPECT_TRUE(exported.readAll().startsWith("Chamber Model = Arch 30"));
  ASSERT_EQ(printer.Documents, 1);
  EXPECT_EQ(printer.Ended, 1);
  EXPECT_EQ(printer.Title, "Pluvexis Wizard");
  for (int page = 0; page < printer.Pages(); ++page)
    for (const std::string& text : printer.PageTexts(page))
      EXPECT_EQ(text.rfind("Page ", 0), std::string::npos) << text;
}

// A group of 10 chambers in 3 rows fills its last row: 4 a row, 12 written back.
TEST_F(ChamberEditTest, AGroupThatDoesNotFillItsRowsIsWrittenBackWithFullRows) {
  auto editor = Open("2P");
  editor->StorageTable->RowObjectAs<TChamberPrefab>(1)->StoreMult = 10;
  std::string perRow;
  EditRow<TChamberPrefabWiz1Form>(*editor, 1, [&](TChamberPrefabWiz1Form& wizard) {
    perRow = wizard.ChambersRow->GetText();
    wizard.btnOKClick();
  });
  EXPECT_EQ(perRow, "4");
  EXPECT_EQ(editor->StorageTable->RowObjectAs<TChamberPrefab>(1)->StoreMult, 12);
}
