// The subcatchment editor on subcatchments read from a project file: confirming without edits,
// the area totals, the Rational coefficients, the curve-number lookup, the flow segments and
// their times against TR-55, the checks of Apply and the unit hydrograph of its own.
#include "editors/SubcatEdit.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QScreen>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <functional>

#include "editors/GroundTable.h"
#include "editors/TcEdit.h"
#include "editors/UHPick.h"
#include "project/ProjectFile.h"
#include "project/Uunits.h"
#include "runoff/Subcat.h"
#include "forms/Input1.h"
#include "forms/Input3.h"
#include "forms/Input5.h"
#include "forms/StringGrid.h"
#include "ui/ModalDriver.h"
#include "ui/shell/ShellTestSupport.h"
#include "ui/TestPictures.h"

namespace {

class SubcatEditTest : public ShellTest {
protected:
  SubcatEditTest() {
    EXPECT_TRUE(project->OpenProject(std::string(PLUVEXIS_FIXTURES) + "/ui/SubcatEdit.pxp", false));
    previous = SetEditorServices(&services);
  }
  ~SubcatEditTest() override { SetEditorServices(previous); }

  TSubcat* Subcat(const char* number) { return static_cast<TSubcat*>(project->FindNode(number)); }

  std::unique_ptr<TSubcatEditForm> Open(const char* number) {
    auto editor = std::make_unique<TSubcatEditForm>(project.get(), Subcat(number));
    editor->show();
    return editor;
  }

  std::string SavedText() {
    return WithoutViewLine(SavedProjectText(*project, folder.filePath("Saved.pxp").toStdString()));
  }

  // Commits a text into a cell as the cell editor does.
  static void TypeIntoCell(TInput3Frame* table, int column, int row, const std::string& text) {
    QAbstractItemModel* model = table->Grid->model();
    model->setData(model->index(row, column - 1), QString::fromStdString(text), Qt::EditRole);
  }

  static std::string Cell(TInput3Frame* table, int column, int row) { return table->GetCellText(column, row); }

  QTemporaryDir folder;
  TQtEditorServices services;
  TEditorServices* previous = nullptr;
};

}  // namespace

// Every kind of sub-area and segment: OK changes nothing, not even the drawing links of sub-areas
// imported from a drawing; an edited table drops them.
TEST_F(SubcatEditTest, OkWithoutEditsKeepsTheFileWithItsDrawingLinks) {
  const std::string expected = SavedText();
  const std::string link = "AreaID=3A 3B\r\n";
  ASSERT_NE(expected.find(link), std::string::npos);
  for (const char* number : {"1S", "2S"}) {
    SCOPED_TRACE(number);
    auto editor = Open(number);
    editor->btnOK->click();
    EXPECT_EQ(editor->result(), QDialog::Accepted);
  }
  EXPECT_EQ(SavedText(), expected);
  EXPECT_TRUE(MessageTexts().empty());
  auto editor = Open("1S");
  TypeIntoCell(editor->AreaTable, TSubcatEditForm::DescColumn, 1, "Edited");
  editor->btnOK->click();
  EXPECT_EQ(SavedText().find(link), std::string::npos) << "an edited table keeps no drawing links";
}

// A stored area of 0 (a sub-area still to be surveyed) shows as 0, so it does not stand as a blank
// required cell in the way of OK.
TEST_F(SubcatEditTest, AZeroAreaShowsAsZero) {
  auto editor = Open("1S");
  EXPECT_EQ(Cell(editor->AreaTable, TSubcatEditForm::AreaColumn, 3), "0");
  EXPECT_EQ(Cell(editor->AreaTable, TSubcatEditForm::DescColumn, 3), "To be surveyed");
}

// The example's cover descriptions, and the longest the ground-cover table gives, read whole on
// the Area tab: the column takes the longest text and the dialog opens wide enough for the table,
// within the screen (the tests' screen is narrower than 1366 pixels), where a screen too narrow
// for it leaves the table to scroll sideways. Widening the dialog widens the column to fill the
// grid.
TEST_F(SubcatEditTest, TheAreaTabShowsTheCoverDescriptionsWhole) {
  const char* const descriptions[] = {
      ">75% Grass cover, Good, HSG B",
      "Open space (lawns, parks, golf courses, cemeteries), Good (grass cover > 75%), HSG B"};
  for (const char* description : descriptions) {
    SCOPED_TRACE(description);
    ASSERT_TRUE(project->OpenProject(std::string(PLUVEXIS_DATA) + "/../examples/Example.pxp", false));
    TSubcat& lawns = *Subcat("2S");
    lawns.GetSubArea(1).Desc = description;
    auto editor = Open("2S");
    editor->SetActiveTab(editor->AreaTab);
    QApplication::processEvents();
    KeepPicture(*editor, "area-tab.png");
    TStringGrid& grid = *editor->AreaTable->Grid;
    const int column = TSubcatEditForm::DescColumn - 1;
    const QRect screen = editor->screen()->availableGeometry();
    EXPECT_LE(editor->frameGeometry().width(), screen.width());
    // Whole; the dialog as wide as a screen too narrow for it allows.
    const int text = grid.fontMetrics().horizontalAdvance(QString::fromUtf8(description));
    EXPECT_GE(grid.columnWidth(column), text);
    const bool screenWide = editor->frameGeometry().width() >= screen.width() - 8;
    EXPECT_TRUE(grid.columnViewportPosition(column) + grid.columnWidth(column) <= grid.viewport()->width() ||
                screenWide)
        << "the column ends inside the grid";
    const int before = grid.columnWidth(column);
    editor->resize(editor->width() + 100, editor->height());
    QApplication::processEvents();
    EXPECT_GE(grid.columnWidth(column), before);
    EXPECT_GE(grid.columnViewportPosition(column) + grid.columnWidth(column), grid.viewport()->width())
        << "the column fills the wider grid";
  }
}

// Rows of (10 ac, CN 80) and (10 ac, no CN): the blank counts as 0 in the weighting.
TEST_F(SubcatEditTest, AreaTotalsWeightABlankCNAsZero) {
  auto editor = Open("2S");
  editor->LargeAreas->setChecked(true);
  editor->AreaTable->SetCellText(1, 0, "10");
  editor->AreaTable->SetCellText(2, 0, "80");
  editor->AreaTable->SetCellText(1, 1, "10");
  editor->AreaTable->SetCellText(2, 1, "");
  editor->UpdateAreaTotals();
  EXPECT_EQ(editor->TotalArea->GetText(), "20.000");
  EXPECT_EQ(editor->Weighted->GetText(), "40");
  EXPECT_EQ(editor->TotalArea->GetUnit()->Name(), "AreaLarge");
}

// A typed description or CN cuts the row's link to its ground cover; committing the same text
// again, or moving the cursor, does not.
TEST_F(SubcatEditTest, TypingACoverOrCNDropsTheCoverKey) {
  auto editor = Open("1S");
  TInput3Frame* table = editor->AreaTable;
  TypeIntoCell(table, 2, 0, "98");
  TypeIntoCell(table, 3, 0, "Paved parking, HSG B");
  EXPECT_EQ(Cell(table, TSubcatEditForm::CNindexColumn, 0), "4B");
  TypeIntoCell(table, 2, 0, "96");
  EXPECT_EQ(Cell(table, TSubcatEditForm::CNindexColumn, 0), "");
  // The cover is picked again: the key comes back with the soil group of the column.
  table->SetCurrentDataRow(0);
  WhenModal<TGroundSelectForm>([](TGroundSelectForm& picker) {
    picker.SelectCNindex("4C");
    EXPECT_TRUE(picker.btnOK->isEnabled());
    picker.btnOK->click();
  });
  editor->LookupCN->trigger();
  EXPECT_EQ(Cell(table, TSubcatEditForm::CNindexColumn, 0), "4C");
  EXPECT_EQ(Cell(table, TSubcatEditForm::DescColumn, 0),
            "Impervious (paved parking lots, roofs, driveways), HSG C");
  EXPECT_EQ(Cell(table, 2, 0), "98");
  EXPECT_EQ(Cell(table, TSubcatEditForm::LandUseColumn, 0), "") << "land use is off in this project";
}

// Under Rational the C is typed and the CN rides along in the hidden column, unchanged by Apply.
TEST_F(SubcatEditTest, RationalShowsCAndKeepsTheCurveNumbers) {
  project->RunoffMethod = TRunoffMethod::Rational;
  TSubcat* mall = Subcat("1S");
  auto editor = Open("1S");
  EXPECT_EQ(editor->AreaTable->GetColumnTitle(2), "C");
  EXPECT_FALSE(editor->btnLookupCN->isEnabled());
  EXPECT_TRUE(editor->btnLookupCN->isHidden()) << "a C grid offers no curve number lookup";
  EXPECT_FALSE(editor->LookupCN->isVisible());
  EXPECT_FALSE(editor->PageControl->isTabVisible(editor->PageControl->indexOf(editor->UhTab)));
  editor->AreaTable->SetCellText(2, 0, "0.9");
  editor->btnApply->click();
  EXPECT_EQ(mall->GetSubArea(0).C, 0.9);
  EXPECT_EQ(mall->GetSubArea(0).CN, 98);
  EXPECT_EQ(mall->GetSubArea(1).CN, 61);
  EXPECT_EQ(mall->GetSubArea(1).C, 0.25);
  EXPECT_EQ(mall->UHName, "SCS") << "a hidden tab leaves the name alone";

  // A new Lag/CN segment is refused under Rational; the row stays empty.
  editor->TcTable->SetCurrentDataRow(mall->TcCount());
  WhenModal<TTcPickForm>([](TTcPickForm& picker) {
    picker.TcList->ListBox->setCurrentRow(static_cast<int>(TTcMethod::Lag));
    picker.btnOK->click();
  });
  editor->EditTcClick();
  ASSERT_EQ(messages.Requests.size(), 1u);
  EXPECT_EQ(messages.Requests[0].Text, "Error 755:  Lag/CN Method not allowed with Rational method");
  EXPECT_EQ(messages.Requests[0].HelpContext, 9755);
  EXPECT_EQ(editor->TcTable->GetRowObject(mall->TcCount()), nullptr);
}

// A Ctrl-click can clear the method list; OK must then not look live and do nothing.
TEST_F(SubcatEditTest, TheTcMethodPickerOffersOKOnlyWithAMethodSelected) {
  TSubcat* mall = Subcat("1S");
  auto editor = Open("1S");
  editor->TcTable->SetCurrentDataRow(mall->TcCount());
  bool okCleared = true;
  bool okPicked = false;
  WhenModal<TTcPickForm>([&](TTcPickForm& picker) {
    picker.TcList->ListBox->clearSelection();
    okCleared = picker.btnOK->isEnabled();
    picker.TcList->ListBox->setCurrentRow(static_cast<int>(TTcMethod::Sheet));
    okPicked = picker.btnOK->isEnabled();
    picker.btnCancel->click();
  });
  editor->EditTcClick();
  EXPECT_FALSE(okCleared) << "OK offered with no method selected";
  EXPECT_TRUE(okPicked);
  EXPECT_EQ(editor->TcTable->GetRowObject(mall->TcCount()), nullptr) << "Cancel adds no segment";
}

// TR-55 Example 3-1 (sheet 0.30 h, shallow concentrated 0.24 h, channel 0.99 h, 1.53 h in all,
// each rounded there to 0.01 h): the Tc cells as shown, and their sum is the Total Tc and the
// subcatchment's own Tc.
TEST_F(SubcatEditTest, TcCellsFollowTR55AndAddUp) {
  auto editor = Open("2S");
  const double expectedMinutes[] = {0.30 * 60, 0.24 * 60, 0.99 * 60};
  double sum = 0;
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    const double shown = std::stod(Cell(editor->TcTable, 1, row));
    EXPECT_NEAR(shown, expectedMinutes[row], 0.3);  // half of TR-55's 0.01 h
    sum += shown;
  }
  EXPECT_EQ(Cell(editor->TcTable, 2, 0), "Sheet");
  EXPECT_EQ(Cell(editor->TcTable, 3, 2), "Segment CD");
  EXPECT_NEAR(std::stod(editor->TotalTc->GetText()), sum, 1e-9);
  EXPECT_NEAR(sum, 1.53 * 60, 0.6);
  EXPECT_NEAR(Subcat("2S")->ComputeTc().Sum / 60, sum, 0.051);
}

// Editing a segment and cancelling leaves its row as it was; a duplicated row holds a copy of
// its own, so editing it leaves the first alone.
TEST_F(SubcatEditTest, SegmentEditsWorkOnCopies) {
  auto editor = Open("2S");
  TInput3Frame* table = editor->TcTable;
  TTc0* first = table->RowObjectAs<TTc0>(0);
  table->SetCurrentDataRow(0);
  table->MenuDupeRow->trigger();  // the copy goes above its source
  ASSERT_NE(table->RowObjectAs<TTc0>(0), first);
  ASSERT_EQ(table->RowObjectAs<TTc0>(1), first);
  EXPECT_EQ(table->RowObjectAs<TTc0>(0)->Desc, "Segment AB");
  WhenModal<TTcSheetEditForm>([](TTcSheetEditForm& form) {
    form.Desc->SetText("Copy");
    form.btnOK->click();
  });
  editor->EditTc->trigger();
  EXPECT_EQ(Cell(table, 3, 0), "Copy");
  EXPECT_EQ(Cell(table, 3, 1), "Segment AB");
  table->SetCurrentDataRow(1);
  WhenModal<TTcSheetEditForm>([](TTcSheetEditForm& form) {
    form.Desc->SetText("Changed");
    form.btnCancel->click();
  });
  editor->EditTc->trigger();
  EXPECT_EQ(Cell(table, 3, 1), "Segment AB");
  editor->btnApply->click();
  ASSERT_EQ(Subcat("2S")->TcCount(), 4);
  EXPECT_EQ(Subcat("2S")->GetTc(0).Desc, "Copy");
  EXPECT_EQ(Subcat("2S")->GetTc(1).Desc, "Segment AB");
}

// A blank area is refused on its cell, the Area tab in front; nothing is written.
TEST_F(SubcatEditTest, ABlankAreaTakesTheFocus) {
  auto editor = Open("1S");
  editor->SetActiveTab(editor->TcTab);
  editor->AreaTable->SetCellText(1, 1, "");
  editor->btnOK->click();
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(editor->ActiveTab(), editor->AreaTab);
  EXPECT_EQ(editor->AreaTable->CurrentDataRow(), 1);
  EXPECT_EQ(editor->AreaTable->GetCol(), 1);
  ASSERT_EQ(MessageTexts().size(), 1u);
  EXPECT_NE(MessageTexts()[0].find("Area"), std::string::npos) << MessageTexts()[0];
  EXPECT_EQ(Subcat("1S")->GetSubArea(1).Area, 21780.25);
}

// The subcatchment's own unit hydrograph: a file that does not load is refused, unchecking goes
// back to the project's.
TEST_F(SubcatEditTest, OwnUnitHydrograph) {
  auto editor = Open("1S");
  ASSERT_TRUE(editor->PageControl->isTabVisible(editor->PageControl->indexOf(editor->UhTab)));
  EXPECT_TRUE(editor->LocalUH->isChecked());
  ASSERT_NE(editor->UHPick->UnitHydro(), nullptr);
  editor->UHPick->Fill("Missing");
  EXPECT_EQ(editor->UHPick->UnitHydro(), nullptr);
  EXPECT_EQ(editor->UHPick->PFComment1->text(), "");
  editor->btnApply->click();
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Invalid Unit Hydrograph"});
  EXPECT_EQ(editor->ActiveTab(), editor->UhTab);
  EXPECT_EQ(Subcat("1S")->UHName, "SCS");
  editor->LocalUH->setChecked(false);
  editor->btnApply->click();
  EXPECT_EQ(Subcat("1S")->UHName, "");
}
