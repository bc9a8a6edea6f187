// Manning's n input and lookup: the data file's lines and cells, the shipped table, preselection,
// a click on each kind of cell, a missing file, and the description kept or dropped.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>

#include "DataFolderScope.h"
#include "editors/Mannings.h"
#include "platform/TempStoreFolder.h"
#include "forms/Input6.h"
#include "forms/StringGrid.h"
#include "ui/shell/ShellTestSupport.h"

namespace {

class ManningsTest : public ShellTest {};

TEST_F(ManningsTest, LinesAndCells) {
  struct Case {
    const char* name;
    std::string line;
    // Column of the lookup grid: 1 is the surface, 2, 3 and 4 are the minimum, normal and maximum
    // n. The surface column has no number of its own, so it yields the normal one.
    int column;
    TManningsRow row;
    std::string desc;
    double value;
  };
  const Case cases[] = {
      {"the short description wins", R"x("Concrete pipe, clean" 0.010 0.011 0.013 "Concrete")x", 2,
       {"Concrete pipe, clean", "0.010", "0.011", "0.013", "Concrete"}, "Concrete", 0.010},
      {"the description column takes the normal n", R"x("Brick" 0.012 0.015 0.017)x", 1,
       {"Brick", "0.012", "0.015", "0.017", ""}, "Brick", 0.015},
      {"a remark in parentheses is dropped with its blanks", R"x("Concrete box (HEC-22)" 0.012 0 0.015)x", 4,
       {"Concrete box (HEC-22)", "0.012", "", "0.015", ""}, "Concrete box", 0.015},
      {"a maximum of 0 is blank and gives nothing", R"x("Asphalt, smooth" 0.013 0.013 0)x", 4,
       {"Asphalt, smooth", "0.013", "0.013", "", ""}, "Asphalt, smooth", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TManningsRow row;
    ASSERT_TRUE(ParseManningsLine(c.line, row));
    EXPECT_EQ(row, c.row);
    // The row keeps the surface text whole and only the entry shortens it: "Concrete box (HEC-22)"
    // stays in the row, and column 4 gives "Concrete box" with 0.015. The file's 0 for that row's
    // normal n has already become a blank cell.
    const TManningsEntry entry = ManningsEntry(row, c.column);
    EXPECT_EQ(entry.Desc, c.desc);
    EXPECT_DOUBLE_EQ(entry.Value, c.value);
  }
  TManningsRow row;
  // A line that does not start with a quoted surface is refused through the return value, even
  // when it holds a number.
  EXPECT_FALSE(ParseManningsLine("0.013 no surface", row));
}

TEST_F(ManningsTest, LookupOfTheShippedTable) {
  THostDialog host(project.get());
  auto* frame = host.Add<TManningsFrame>();
  host.show();
  frame->SetMannings({0.015, "Concrete sewer"});
  // An ASSERT inside the lambda only leaves the lambda, so this flag tells the test body whether
  // the dialog was really found.
  bool seen = false;
  // Queued before the button is pressed, because the lookup runs modally and blocks the test; the
  // timer fires inside the dialog's own event loop.
  QTimer::singleShot(0, [&] {
    auto* form = qobject_cast<TManLookupForm*>(QApplication::activeModalWidget());
    ASSERT_TRUE(form);
    seen = true;
    EXPECT_EQ(form->windowTitle().toStdString(), "Select Manning's Value");
    EXPECT_EQ(form->Grid->Cell(1, 0), "Surface");
    EXPECT_EQ(form->Grid->Cell(0, 0), "Line");
    EXPECT_GT(form->Rows.size(), 30u);
    // Preselected: the row of the description, the column of the value.
    EXPECT_EQ(form->Grid->Cell(1, form->Grid->Row()), "Concrete sewer with manholes and inlets");
    // Column 3 is the normal n, the cell where this row holds the 0.015 handed in through
    // SetMannings.
    EXPECT_EQ(form->Grid->Col(), 3);
    EXPECT_TRUE(form->btnOK->isEnabled());
    // The maximum of the row below.
    form->Grid->SetCursor(4, form->Grid->Row() + 1);
    // Moving the cursor from code is followed by the click handler, which copies the cell into the
    // edit fields. The value is again 0.015, so it is the description that shows the new row was
    // taken.
    form->GridClick();
    EXPECT_EQ(form->EditDesc->GetText(), "Concrete box");
    EXPECT_DOUBLE_EQ(form->EditValue->GetValue(), 0.015);
    form->btnOKClick();
  });
  frame->LookupBtnClick();
  ASSERT_TRUE(seen);
  EXPECT_NEAR(frame->GetMannings().N, 0.015, 1e-12);
  EXPECT_EQ(frame->GetMannings().Desc, "Concrete box");

  // A value set by the program keeps its description; one typed drops it.
  frame->SetValue(0.015);
  EXPECT_EQ(frame->GetMannings().Desc, "Concrete box");
  // Emptied first so that the keys make up the whole text. Real key events are needed here, since
  // a value set through SetValue would keep the description.
  frame->Field->clear();
  QTest::keyClicks(frame->Field, "0.02");
  EXPECT_NEAR(frame->GetMannings().N, 0.02, 1e-12);
  EXPECT_EQ(frame->GetMannings().Desc, "");
}

TEST_F(ManningsTest, AMissingFileLeavesAnEmptyGridAndATypedValueIsTaken) {
  // A data folder with the units files and no Mannings.txt.
  TempStoreFolder folder;
  for (const char* units : {"English.pxu", "Metric.pxu"})
    std::filesystem::copy_file(std::string(PLUVEXIS_DATA) + "/" + units, folder.Path + units);
  // Declared before the dialog and so destroyed after it, which keeps this folder in force for as
  // long as the frame exists.
  TDataFolderAt withoutTable(folder.Path);
  THostDialog host(project.get());
  auto* frame = host.Add<TManningsFrame>();
  host.show();
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* form = qobject_cast<TManLookupForm*>(QApplication::activeModalWidget());
    ASSERT_TRUE(form);
    seen = true;
    EXPECT_TRUE(form->Rows.empty());
    EXPECT_TRUE(form->Grid->Cell(1, 1).empty());
    // With no table and no value there is nothing to accept; typing 0.035 below is enough to
    // enable OK, without a row being chosen.
    EXPECT_FALSE(form->btnOK->isEnabled());
    QTest::keyClicks(form->EditValue->Field, "0.035");
    EXPECT_TRUE(form->btnOK->isEnabled());
    form->btnOKClick();
  });
  frame->LookupBtnClick();
  ASSERT_TRUE(seen);
  EXPECT_NEAR(frame->GetMannings().N, 0.035, 1e-12);
  EXPECT_EQ(frame->GetMannings().Desc, "");
}

}  // namespace
