// The price list, reached from Settings > Price List: rows read back into the project's list on
// OK, a row that does not read is refused on its row, the price editor reached by a double click
// on a row, and the import of
// another project's prices, which changes nothing until OK and nothing at all when it fails.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "NodeTestSupport.h"
#include "platform/TestFiles.h"
#include "project/Futils.h"
#include "forms/Input3.h"
#include "forms/Input6.h"
#include "shell/PriceList.h"
#include "forms/StringGrid.h"
#include "ui/TestPictures.h"

namespace {

constexpr int Item = TPriceListForm::ItemColumn;
constexpr int Price = TPriceListForm::PriceColumn;
constexpr int UnitName = TPriceListForm::UnitNameColumn;

struct TListed {
  std::string Name;
  double Cost;
  std::string UnitLabel;
  bool operator==(const TListed&) const = default;
};

class PriceListTest : public NodeCommandTest {
protected:
  // The fixture with three prices, saved, so that the file on disk holds them.
  TProject* OpenPriced() {
    TProject* project = Open();
    if (!project) return nullptr;
    project->SetPrice("Pipe", "CostEach", true, TUnitType::None, 12.3456);
    project->SetPrice("Earthwork", "CostEarth", true, TUnitType::Volume, 1.5);
    project->SetPrice("Manhole", "CostEach", true, TUnitType::None, 2500);
    EXPECT_TRUE(project->Save(true));
    return project;
  }

  static std::vector<TListed> Listed(const TProject& project) {
    std::vector<TListed> listed;
    for (const auto& price : project.Prices) listed.push_back({price->Name, price->Cost, price->UnitLabel});
    return listed;
  }

  // Runs Settings > Price List with the action on its dialog.
  void PriceList(std::function<void(TPriceListForm&)> action) {
    OnModal<TPriceListForm>(std::move(action));
    Run(form->ActionSetPrice);
  }

  // A project file whose [PRICES] section holds the lines.
  std::string PriceFile(const std::string& name, const std::string& lines) {
    const std::string file = Folder + name;
    WriteTestFile(file, "[Pluvexis]\r\nFileUnits=English\r\n[PRICES]\r\n" + lines);
    return file;
  }
};

TEST_F(PriceListTest, OKWithoutEditsChangesNothingInTheSavedFile) {
  TProject* project = OpenPriced();
  ASSERT_TRUE(project);
  const std::string before = ReadFileToString(project->ProjectFileName());
  PriceList([](TPriceListForm& dialog) {
    EXPECT_EQ(dialog.PriceGrid->GetCellText(0, 2), "3");
    EXPECT_EQ(dialog.PriceGrid->GetCellText(Item, 0), "Pipe");
    EXPECT_EQ(dialog.PriceGrid->GetCellText(Price, 0), "$ 12.35");
    EXPECT_EQ(dialog.PriceGrid->GetCellText(UnitName, 1), "CostEarth");
    KeepPicture(dialog, "price-list.png");
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  });
  EXPECT_FALSE(project->Modified);
  EXPECT_EQ(project->Prices.front()->Cost, 12.3456) << "an untouched row keeps every digit";
  ASSERT_TRUE(project->Save(true));
  EXPECT_EQ(ReadFileToString(project->ProjectFileName()), before);
}

TEST_F(PriceListTest, ARowThatDoesNotReadIsRefusedOnItsRow) {
  TProject* project = OpenPriced();
  ASSERT_TRUE(project);
  const std::vector<TListed> before = Listed(*project);
  struct Case {
    const char* name;
    int column;
    const char* text;
    const char* refusal;
  };
  const Case cases[] = {
      {"a price that is no number", Price, "$ twelve", "Line 2: price "},
      {"an unknown unit", UnitName, "CostPerFurlong", "Line 2: unknown unit name \"CostPerFurlong\""},
      {"a price without an item", Item, "", "Line 2: the item needs a name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Messages.Requests.clear();
    PriceList([&](TPriceListForm& dialog) {
      dialog.PriceGrid->SetCellText(c.column, 1, c.text);
      QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
      EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open on the bad row";
      EXPECT_EQ(dialog.PriceGrid->CurrentDataRow(), 1);
      EXPECT_EQ(dialog.PriceGrid->GetCol(), c.column);
      dialog.reject();
    });
    ASSERT_FALSE(Messages.Requests.empty());
    EXPECT_EQ(Messages.Requests.back().Text.rfind(c.refusal, 0), 0u) << Messages.Requests.back().Text;
    EXPECT_EQ(Listed(*project), before);
  }

  // A price typed without the currency mark reads; a blank row is no item; the new order is kept.
  PriceList([this](TPriceListForm& dialog) {
    dialog.PriceGrid->SetCellText(Price, 2, "2,750");
    dialog.PriceGrid->SetCellText(Item, 4, "Grate");
    dialog.PriceGrid->SetCellText(Price, 4, "$ 310");
    // The first row dragged below the second, as the grid reports a drag.
    TStringGrid& grid = *dialog.PriceGrid->Grid;
    grid.MoveRow(grid.FixedRows(), grid.FixedRows() + 1);
    grid.OnRowMoved(grid.FixedRows(), grid.FixedRows() + 1);
    EXPECT_EQ(dialog.PriceGrid->GetCellText(Item, 1), "Pipe");
    EXPECT_EQ(dialog.PriceGrid->GetCellText(0, 1), "2");
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible()) << Messages.Texts();
  });
  ASSERT_EQ(project->Prices.size(), 4u);
  EXPECT_EQ(project->Prices[0]->Name, "Earthwork");
  EXPECT_EQ(project->Prices[1]->Name, "Pipe");
  EXPECT_EQ(project->Prices[1]->Cost, 12.3456) << "a moved row keeps its price";
  EXPECT_EQ(project->Prices[2]->Name, "Manhole");
  EXPECT_EQ(project->Prices[2]->Cost, 2750);
  EXPECT_EQ(project->Prices[3]->Name, "Grate");
  EXPECT_EQ(project->Prices[3]->UnitLabel, "CostEach");
  EXPECT_TRUE(project->Modified);
}

TEST_F(PriceListTest, ImportMergesIntoTheGridAndAFailedImportKeepsTheList) {
  TProject* project = OpenPriced();
  ASSERT_TRUE(project);
  const std::vector<TListed> before = Listed(*project);
  const std::string good = PriceFile("Good.pxp", "Manhole=3000\r\nRiprap=45 CostEarth Volume\r\n");
  const std::string bad = PriceFile("Bad.pxp", "Manhole=3000\r\nRiprap=lots CostEarth Volume\r\n");

  // Yes (replace) then a file that fails: the grid is not cleared, nothing reaches the project.
  Messages.Answer(mrYes);
  FileDialogs.Answers = {bad};
  PriceList([&](TPriceListForm& dialog) {
    QTest::mouseClick(dialog.btnImport, Qt::LeftButton);
    EXPECT_EQ(dialog.PriceGrid->UsedRowCount(), 3);
    EXPECT_EQ(dialog.PriceGrid->GetCellText(Item, 0), "Pipe");
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  });
  EXPECT_TRUE(Shown("lots")) << Messages.Texts();
  EXPECT_EQ(Listed(*project), before);
  EXPECT_FALSE(project->Modified);

  // No (merge): the item of the same name is updated, a new one added; Cancel writes nothing.
  Messages.Answer(mrNo);
  FileDialogs.Answers = {good};
  PriceList([&](TPriceListForm& dialog) {
    QTest::mouseClick(dialog.btnImport, Qt::LeftButton);
    EXPECT_EQ(dialog.PriceGrid->UsedRowCount(), 4);
    EXPECT_EQ(dialog.PriceGrid->GetCellText(Price, 2), "$ 3,000.00");
    EXPECT_EQ(dialog.PriceGrid->GetCellText(Item, 3), "Riprap");
    EXPECT_EQ(dialog.PriceGrid->GetCellText(0, 3), "4");
    dialog.reject();
  });
  EXPECT_EQ(FileDialogs.Requests.back().Title, "Import Price List from another project");
  EXPECT_EQ(Listed(*project), before);

  // The same merge kept with OK.
  Messages.Answer(mrNo);
  FileDialogs.Answers = {good};
  PriceList([&](TPriceListForm& dialog) {
    QTest::mouseClick(dialog.btnImport, Qt::LeftButton);
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  });
  ASSERT_EQ(project->Prices.size(), 4u);
  EXPECT_EQ(project->Prices[2]->Cost, 3000);
  EXPECT_EQ(project->Prices[3]->Name, "Riprap");
  EXPECT_DOUBLE_EQ(project->Prices[3]->Cost, 45);
  EXPECT_EQ(project->Prices[3]->UnitType, TUnitType::Volume);

  // Yes (replace) with a good file: only its prices are left.
  Messages.Answer(mrYes);
  FileDialogs.Answers = {good};
  PriceList([&](TPriceListForm& dialog) {
    QTest::mouseClick(dialog.btnImport, Qt::LeftButton);
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  });
  EXPECT_EQ(Listed(*project), (std::vector<TListed>{{"Manhole", 3000, "CostEach"}, {"Riprap", 45, "CostEarth"}}));
}

// A double click on a row opens the price editor on that item's price; a value that does not
// read keeps the editor open, a good one goes into the row and reaches the project with OK.
TEST_F(PriceListTest, ThePriceEditorWritesItsValueIntoTheRow) {
  TProject* project = OpenPriced();
  ASSERT_TRUE(project);
  PriceList([this, project](TPriceListForm& dialog) {
    TStringGrid& grid = *dialog.PriceGrid->Grid;
    const int manhole = grid.FixedRows() + 2;
    grid.SetCursor(Item, manhole);
    OnModal<TPriceEditForm>([this](TPriceEditForm& editor) {
      EXPECT_EQ(editor.windowTitle().toStdString(), "Manhole");
      EXPECT_EQ(editor.Price->Field->text().toStdString(), "2,500.00");
      KeepPicture(editor, "price-editor.png");
      editor.Price->Field->setText(QStringLiteral("lots"));
      QTest::mouseClick(editor.btnOK, Qt::LeftButton);
      EXPECT_TRUE(editor.isVisible()) << "a price that does not read is refused";
      ASSERT_FALSE(Messages.Requests.empty());
      EXPECT_EQ(Messages.Requests.back().Text.rfind("Price ", 0), 0u) << Messages.Requests.back().Text;
      editor.Price->Field->setText(QStringLiteral("2750"));
      QTest::mouseClick(editor.btnOK, Qt::LeftButton);
      EXPECT_FALSE(editor.isVisible()) << Messages.Texts();
    });
    // The grid's header rows are not rows of its model.
    const QRect cell = grid.visualRect(grid.model()->index(2, Price));
    // A double click is a click and then the second press.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(dialog.PriceGrid->GetCellText(Price, 2), "$ 2,750.00");
    EXPECT_EQ(project->Prices[2]->Cost, 2500) << "nothing reaches the project before OK";
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  });
  EXPECT_EQ(project->Prices[2]->Cost, 2750);
  EXPECT_EQ(project->Prices[0]->Cost, 12.3456) << "the other rows keep every digit";
  EXPECT_TRUE(project->Modified);
}

}  // namespace
