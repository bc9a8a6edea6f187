// The ground-cover table frame and the curve-number picker: which covers are listed, the check
// marks of the watershed setup, the picked cover and the unit-hydrograph chooser's readout.
#include "editors/GroundTable.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "editors/UHPick.h"
#include "reports/UHReport.h"
#include "ui/ModalDriver.h"
#include "ui/TestPictures.h"
#include "platform/Exception.h"
#include "forms/Input2.h"
#include "ui/shell/ShellTestSupport.h"

namespace {

TGroundEntry Entry(const char* code, const char* cover, const char* cn = "", const char* layer = "") {
  TGroundEntry entry;
  entry.Code = code;
  entry.Cover.Text = cover;
  entry.FullDesc.Text = cover;
  entry.CNA.Text = cn;
  entry.CNC.Text = cn;
  entry.LandUse.Text = "Urban";
  entry.Layer.Text = layer;
  return entry;
}

// A heading row, covers 1, 12 and 123, a group heading, a cover without a CN and a layer-only line.
TGroundList Table() {
  TGroundList table;
  TGroundEntry heading = Entry("Code", "Cover", "A");
  table.push_back(heading);
  table.push_back(Entry("1", "Lawn", "61"));
  TGroundEntry group = Entry("", "");
  group.Extra.Text = "Urban";
  table.push_back(group);
  table.push_back(Entry("12", "Roofs", "98"));
  table.push_back(Entry("123", "Streets", "98"));
  table.push_back(Entry("7", "Water surface"));
  table.push_back(Entry("9", "Property line", "", "Lines"));
  return table;
}

class GroundTableTest : public ShellTest {};

}  // namespace

TEST_F(GroundTableTest, CheckKeysMatchesWholeKeys) {
  TGroundTableFrame frame(nullptr);
  frame.Fill(Table(), {}, true, true);
  ASSERT_EQ(frame.RowCount(), 7);
  EXPECT_EQ(frame.RowState(2), 0) << "a heading line";
  EXPECT_EQ(frame.RowState(5), grChecked) << "a cover without a CN cannot be checked or unchecked";
  EXPECT_EQ(GroundCheckImage(frame.RowState(5)), 2);
  frame.CheckKeys("12");
  EXPECT_TRUE(frame.IsChecked(3));
  EXPECT_FALSE(frame.IsChecked(4)) << "key 12 does not check key 123";
  EXPECT_FALSE(frame.IsChecked(1));
  std::string keys;
  frame.GetCheckedKeys(true, keys);
  EXPECT_EQ(keys, "12,");
  frame.CheckKeys("1,123");
  frame.GetCheckedKeys(true, keys);
  EXPECT_EQ(keys, "1,123,");
  frame.CheckAll(true);
  frame.GetCheckedKeys(true, keys);
  EXPECT_EQ(keys, "") << "everything checked means all covers";
  frame.CheckAll(false);
  EXPECT_THROW(frame.GetCheckedKeys(true, keys), Exception);
  frame.GetCheckedKeys(false, keys);
  EXPECT_EQ(keys, "");

  frame.SetLayerVerified(1, true);
  frame.SetHasLayer(1, true);
  EXPECT_EQ(GroundCheckImage(frame.RowState(1)), 9);
  frame.SetChecked(1, true);
  EXPECT_EQ(GroundCheckImage(frame.RowState(1)), 7);
  frame.SetHasLayer(1, false);
  EXPECT_EQ(GroundCheckImage(frame.RowState(1)), 5);
}

// The picker lists only covers the project selected, without empty headings or layer-only lines.
TEST_F(GroundTableTest, ThePickerShowsTheSelectedCoversOnly) {
  TGroundTableFrame frame(nullptr);
  frame.Fill(Table(), "1,12", false, false);
  ASSERT_EQ(frame.RowCount(), 4);
  EXPECT_EQ(frame.CellText(0, 1), "1");
  EXPECT_EQ(frame.CellText(1, 2), "Urban");
  EXPECT_EQ(frame.CellText(0, 3), "12");
  EXPECT_TRUE(frame.Grid->isColumnHidden(7));
  EXPECT_TRUE(frame.Grid->isColumnHidden(TGroundTableFrame::CheckColumn));
}

// A CN picked in column C: the description gets ", HSG C" and the key "C".
TEST_F(GroundTableTest, APickedCellGivesTheCoverWithItsSoilGroup) {
  TGroundTableFrame frame(nullptr);
  frame.Fill(Table(), {}, false, true);
  frame.SelectCNindex("12C");
  ASSERT_TRUE(frame.IsCNCellSelected());
  TCNRow cover;
  frame.GetSelectedCover(cover);
  EXPECT_EQ(cover.Key, "12");
  EXPECT_EQ(cover.CNindex, "12C");
  EXPECT_EQ(cover.DescWithHSG, "Roofs, HSG C");
  EXPECT_EQ(cover.SoilGroup, "C");
  EXPECT_EQ(cover.CN, "98");
  EXPECT_EQ(cover.LandUse, "Urban");
  // A blank CN cell is no pick; an unknown letter moves nothing.
  frame.SelectCNindex("12B");
  EXPECT_FALSE(frame.IsCNCellSelected());
  frame.SelectCNindex("1E");
  EXPECT_EQ(frame.GetSelectedKey(), "12");
}

TEST_F(GroundTableTest, ThePickerEnablesOkOnACurveNumberOnly) {
  TGroundSelectForm picker(project.get());
  EXPECT_FALSE(picker.btnOK->isEnabled());
  picker.SelectCNindex("4D");
  EXPECT_TRUE(picker.btnOK->isEnabled());
  picker.btnOK->click();
  EXPECT_EQ(picker.result(), QDialog::Accepted);
  EXPECT_EQ(picker.Result.CNindex, "4D");
  EXPECT_EQ(picker.Result.CN, "98");
}

// No column of the shipped covers is wider than its heading and texts need (the "Imp %" column
// once kept a width of 187 px), and no heading is cut.
TEST_F(GroundTableTest, EachColumnIsAsWideAsItsHeadingAndTexts) {
  TGroundSelectForm picker(project.get());
  const QTableWidget& grid = *picker.CNframe->Grid;
  const QHeaderView& header = *grid.horizontalHeader();
  ASSERT_EQ(grid.horizontalHeaderItem(1)->text(), "Imp %");
  for (int column = 0; column < TGroundTableFrame::ColumnCount; ++column) {
    if (grid.isColumnHidden(column)) continue;
    SCOPED_TRACE(grid.horizontalHeaderItem(column)->text().toStdString());
    const int texts = static_cast<const QAbstractItemView&>(grid).sizeHintForColumn(column);
    EXPECT_LE(grid.columnWidth(column), std::max(texts, header.sectionSizeHint(column)));
    EXPECT_GE(grid.columnWidth(column), header.sectionSizeHint(column));
  }
  picker.show();
  KeepPicture(picker, "CurveNumberPicker.png");
}

// The standard NRCS unit hydrograph has the peak rate factor 484 (NEH 630 chapter 16); a file
// that does not load shows its error in red and no factors.
TEST_F(GroundTableTest, TheUnitHydrographChooserShowsThePeakFactor) {
  THostDialog host(project.get());
  auto* chooser = host.Add<TUHPickFrame>();
  chooser->Fill("SCS");
  ASSERT_NE(chooser->UnitHydro(), nullptr);
  const std::string scs = chooser->PFComment1->text().toStdString();
  // The tabulated ordinates (to 0.001) give K and the factor to within 0.2 %.
  ASSERT_EQ(scs.rfind("SCS K= ", 0), 0u) << scs;
  EXPECT_NEAR(std::stod(scs.substr(7)), 0.75, 0.0015) << scs;
  EXPECT_NEAR(std::stod(scs.substr(scs.find("Peak Factor= ") + 13)), 484, 1.0) << scs;
  EXPECT_EQ(chooser->PFcomment2->text().left(8), QStringLiteral("True K= "));
  chooser->Fill("Missing");
  EXPECT_EQ(chooser->UnitHydro(), nullptr);
  EXPECT_EQ(chooser->PFComment1->text(), "");
  EXPECT_NE(chooser->UHComment->styleSheet().indexOf("red"), -1);
  EXPECT_EQ(chooser->GetUHName(), "Missing") << "a name without a file still shows";
  chooser->UHframe->SetText("SCS");
  EXPECT_NE(chooser->UnitHydro(), nullptr);
  EXPECT_EQ(chooser->UHComment->styleSheet(), "");
  // View opens the viewer on the chosen unit hydrograph and keeps the choice.
  bool viewed = false;
  WhenModal<TUHReportForm>([&](TUHReportForm& form) {
    viewed = true;
    EXPECT_EQ(form.FindSeries("SCS"), 0);
  });
  chooser->ViewUH->click();
  EXPECT_TRUE(viewed);
  EXPECT_EQ(chooser->GetUHName(), "SCS");
}
