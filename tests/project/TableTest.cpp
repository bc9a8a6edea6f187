// Tests of the table model: row ranges and shown-row steps, heading and cell texts, the CSV
// export with unit headings, full precision and appending to an earlier export, the text export,
// and the table's box.
#include "project/Table.h"

#include <gtest/gtest.h>

#include "CommaLocale.h"
#include "RaisedText.h"
#include "platform/RecordingCanvas.h"
#include "platform/TempStoreFolder.h"
#include "project/Futils.h"
#include "project/Hydro.h"
#include "project/TestTables.h"
#include "project/Uunits.h"

namespace {

// gtest builds a new fixture for each test, so the same file name can be used by several tests.
// File joins the name to Folder.Path with no separator of its own, so the path has to end in one.
class TableFiles : public ::testing::Test {
protected:
  std::string File(const char* name) const { return Folder.Path + name; }
  std::string Read(const char* name) const { return ReadFileToString(File(name)); }
  TempStoreFolder Folder;
};

}  // namespace

TEST(Table, NiceStepIsTheSmallestOneTwoFiveStepWithinTheLimit) {
  struct Case {
    const char* name;
    int32_t count, limit, step;
  };
  // Each step is the first of 1, 2, 5, 10, 20 and so on that brings the shown rows within the
  // limit. For 10000 rows and 2001, step 2 leaves 5000 and step 5 leaves 2000; for 25000, step 10
  // still leaves 2500, so 20 is taken. A count or limit of 0 gives 1, so a loop over rows still
  // advances.
  const Case cases[] = {
      {"fits", 2001, 2001, 1},       {"one more", 2002, 2001, 2},
      {"ten thousand", 10000, 2001, 5}, {"screen", 25000, 2001, 20},
      {"csv", 25000, 20001, 2},      {"shrunk 200", 200, 51, 5},
      {"no rows", 0, 51, 1},         {"no limit", 100, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NiceStep(c.count, c.limit), c.step);
  }
}

TEST(Table, EmptyUnlessColumnZeroHasOrdinates) {
  TFlowTable flows;
  EXPECT_TRUE(flows.table.IsEmpty());
  // Column 0 gets a hydrograph with no ordinates. The filled column added after it must not make
  // the table count as non-empty.
  flows.table.AddColumn(std::make_unique<TColData>(new THydro("Inflow"), &FlowUnit, true, true, 0));
  flows.Add("Outflow", {1, 2, 3});
  EXPECT_TRUE(flows.table.IsEmpty());
  const TRowRange range = flows.table.GetRowRange();
  EXPECT_EQ(range.Count, 0);
  // An empty range ends at -1, because 0 would name a first row.
  EXPECT_EQ(range.Last, -1);
}

TEST(Table, RowRangeClipsToTheSpanAndIgnoresHiddenColumns) {
  TFlowTable flows;
  flows.Add("Inflow", std::vector<double>(50, 1.0), 0, 60);
  // Twice as long as the visible column: a range that counted it would end at row 99 instead of
  // 49.
  flows.Add("Hidden", std::vector<double>(100, 1.0), 0, 60).Visible = false;
  TRowRange range = flows.table.GetRowRange();
  EXPECT_EQ(range.First, 0);
  EXPECT_EQ(range.Last, 49);
  EXPECT_EQ(range.Count, 50);
  EXPECT_EQ(range.TimeStep, 60);

  flows.table.Start = -600;  // before the hydrograph: clipped at the first row
  // 1200 s over a 60 s step is row 20. Last is inclusive, so rows 0 to 20 are shown.
  flows.table.End = 1200;
  range = flows.table.GetRowRange();
  EXPECT_EQ(range.First, 0);
  EXPECT_EQ(range.Last, 20);
  flows.table.Start = 600;
  flows.table.End = 99999;  // past the end: clipped at the last row
  range = flows.table.GetRowRange();
  EXPECT_EQ(range.First, 10);
  EXPECT_EQ(range.Last, 49);
  // Start is still 600 here, so the span has no length and the full 50 rows come back.
  flows.table.End = 600;  // not after the start: no clipping
  EXPECT_EQ(flows.table.GetRowRange().Count, 50);
}

TEST(Table, RowStepFollowsShrinkIncrementAndLimits) {
  TFlowTable flows;
  flows.Add("Inflow", std::vector<double>(200, 1.0), 0, 60);
  const TRowRange range = flows.table.GetRowRange();
  EXPECT_EQ(flows.table.RowStep(range, false, 0, 0), 1);
  EXPECT_EQ(flows.table.RowStep(range, true, 0, 0), 5);  // 40 rows within 51
  // An increment replaces the step found from the row limit: 600 s over 60 s shows each tenth row,
  // where shrinking alone gave 5.
  flows.table.Increment = 600;
  EXPECT_EQ(flows.table.RowStep(range, true, 0, 0), 10);
  // The ratio of 0.2 must come out as 1, since a step of 0 would never move on. It stays 1
  // although 200 rows exceed the 51 that shrinking aims for.
  flows.table.Increment = 12;  // a fifth of the time step
  EXPECT_EQ(flows.table.RowStep(range, true, 0, 0), 1);
  flows.table.RowUnits = nullptr;  // a text-based table never skips rows
  EXPECT_EQ(flows.table.RowStep(range, true, 0, 0), 1);
}

TEST(Table, TitlesJobNamesAndCells) {
  TFlowTable flows;
  TColData& inflow = flows.Add("Inflow Hydrograph", {1234.5, 2});
  // The heading keeps the first word of the name; the export tests likewise get "Primary" from
  // "Primary Outflow".
  EXPECT_EQ(inflow.Title, "Inflow");
  EXPECT_EQ(inflow.UnitLabel, "(cfs)");
  // The flag selects full precision: without it the unit's two decimals and thousands separators
  // apply, with it the plain value is written.
  EXPECT_EQ(inflow.CellText(0, false), "1,234.50");
  EXPECT_EQ(inflow.CellText(0, true), "1234.5");
  // The column has rows 0 and 1; a row past its end gives a blank cell, not an error.
  EXPECT_EQ(inflow.CellText(2, false), "");
  EXPECT_EQ(inflow.CharWidth(), 10);  // "999,999.00"
  EXPECT_EQ(flows.table.RowHeaderCharWidth(), 8);  // "9,999.99" beside "(hours)" and "Time"
  TRecordingCanvas canvas;  // 7.8 pixels a character
  EXPECT_EQ(inflow.PixelWidth(canvas), 78);
  // 8 characters at 7.8 pixels are 62.4, given as 62 whole pixels.
  EXPECT_EQ(flows.table.RowHeaderPixelWidth(canvas), 62);
  EXPECT_EQ(flows.table.Title(), "Hydrograph for Pond 1P: Basin");
  // The helper's hydrographs step by 1800 s, so row 1 is at half an hour.
  EXPECT_EQ(flows.table.RowHeaderText(1), "0.50");
  EXPECT_EQ(flows.table.RowUnitLabel(), "(hours)");

  flows.table.Caption = "Price List";
  // With no JobName set, the name is built from the caption without its blanks, plus "Table". A
  // JobName that is set is used as it stands.
  EXPECT_EQ(flows.table.GetJobName(), "PriceListTable");
  flows.table.JobName = "HydroTable";
  EXPECT_EQ(flows.table.GetJobName(), "HydroTable");
  EXPECT_EQ(flows.table.FindColumn("Inflow"), &inflow);
  // Column names are matched with case.
  EXPECT_EQ(flows.table.FindColumn("inflow"), nullptr);

  TColData text(nullptr, nullptr, true, false, 0);
  // Writing row 2 of an empty column grows it to three texts, which leaves rows 0 and 1 blank.
  text.SetRowText(2, "Weir");
  EXPECT_EQ(text.Texts.size(), 3u);
  EXPECT_EQ(text.CellText(2, false), "Weir");
  EXPECT_EQ(text.CellText(7, false), "");
  EXPECT_FALSE(text.IsNumeric());

  TTableData listing(nullptr, "Node", nullptr, 0);  // text-based: row texts as row headers
  listing.RowTexts = {"Weir 1", "Culvert"};
  EXPECT_EQ(listing.RowHeaderText(1), "Culvert");
  EXPECT_EQ(listing.RowHeaderText(2), "");
  // The longest row text, "Culvert", sets the width; the heading "Node" is shorter.
  EXPECT_EQ(listing.RowHeaderCharWidth(), 7);
}

TEST_F(TableFiles, CsvExportHasUnitHeadingsAndOneRowPerTime) {
  TCommaLocale comma;  // numbers in the file never follow the locale
  TFlowTable flows;
  flows.Add("Inflow", {0, 1.5, 3});
  flows.Add("Primary Outflow", {0, 0.25, 1.126});
  // Headings hold a bare line feed between name and unit and are therefore quoted, while records
  // end in CR LF. The last two flags are full precision and append.
  flows.table.ExportCsv(File("t.csv"), false, false, false);
  EXPECT_EQ(Read("t.csv"),
            "\"Time\n(hours)\",\"Inflow\n(cfs)\",\"Primary\n(cfs)\"\r\n"
            "0.00,0.00,0.00\r\n"
            "0.50,1.50,0.25\r\n"
            "1.00,3.00,1.13\r\n");
  flows.table.ExportCsv(File("full.csv"), false, true, false);
  // Full precision changes the values, 3 and 1.126, but the row key keeps its two decimals.
  EXPECT_NE(Read("full.csv").find("1.00,3,1.126\r\n"), std::string::npos);
}

TEST_F(TableFiles, AppendAddsColumnsToTheRightAndKeepsLongerFiles) {
  TFlowTable first;
  first.Add("Inflow", {1, 2, 3});
  first.table.ExportCsv(File("a.csv"), false, false, false);
  TFlowTable second;
  second.Add("Outflow", {4, 5});
  // The second table has one row fewer. Its two keys match the file's first two, the time column
  // is not written again, and the row at 1.00 stays as it was, with no comma added for the absent
  // value.
  second.table.ExportCsv(File("a.csv"), false, false, true);
  EXPECT_EQ(Read("a.csv"),
            "\"Time\n(hours)\",\"Inflow\n(cfs)\",\"Outflow\n(cfs)\"\r\n"
            "0.00,1.00,4.00\r\n"
            "0.50,2.00,5.00\r\n"
            "1.00,3.00\r\n");
  // Appending to a missing file simply creates it.
  second.table.ExportCsv(File("new.csv"), false, false, true);
  EXPECT_EQ(Read("new.csv").substr(0, 7), "\"Time\n(");
}

TEST_F(TableFiles, AppendWithOtherRowKeysLeavesTheFileAlone) {
  TFlowTable first;
  first.Add("Inflow", {1, 2, 3});
  first.table.ExportCsv(File("a.csv"), false, false, false);
  const std::string before = Read("a.csv");

  TFlowTable shifted;
  // A start of 600 s makes the first key 0.17 where the file has 0.00.
  shifted.Add("Outflow", {4, 5, 6}, 600);
  EXPECT_EQ(RaisedMessage([&] { shifted.table.ExportCsv(File("a.csv"), false, false, true); }),
            "Column mismatch on table append");
  TFlowTable minutes;
  minutes.table.RowUnits = &MinutesUnit;  // another row heading
  minutes.Add("Outflow", {4, 5, 6});
  EXPECT_EQ(RaisedMessage([&] { minutes.table.ExportCsv(File("a.csv"), false, false, true); }),
            "Column mismatch on table append");
  // The keys must be checked before anything is written, so a refused append leaves each byte in
  // place.
  EXPECT_EQ(Read("a.csv"), before);
}

TEST_F(TableFiles, AppendMatchesRowKeysThatHoldThousandsSeparators) {
  // 1,020 minutes is written quoted; the earlier export's quoted keys must still match.
  TFlowTable first;
  first.table.RowUnits = &MinutesUnit;
  // 61200 s is 1020 minutes, and the 60 s step makes the next key 1021. Both are large enough to
  // get a thousands separator and so need quotes in the file.
  first.Add("Inflow", {1, 2}, 61200, 60);
  first.table.ExportCsv(File("m.csv"), false, false, false);
  TFlowTable second;
  second.table.RowUnits = &MinutesUnit;
  second.Add("Outflow", {3, 4}, 61200, 60);
  second.table.ExportCsv(File("m.csv"), false, false, true);
  EXPECT_EQ(Read("m.csv"),
            "\"Time\n(minutes)\",\"Inflow\n(cfs)\",\"Outflow\n(cfs)\"\r\n"
            "\"1,020.0\",1.00,3.00\r\n"
            "\"1,021.0\",2.00,4.00\r\n");
}

// Exports are UTF-8 throughout: a metric unit's "m" + 0xB3 of the model's text is written as
// "m³", never as a lone byte no UTF-8 reader takes, and an export appended to one stays whole.
TEST_F(TableFiles, ExportsWriteTheirTextInUtf8) {
  // Columns are given this unit's address, so it is static to outlive them; that also lets the
  // lambda use it without a capture.
  static const TUnit cubicMetres = MakeUnit("Flow1", TUnitType::Flow, 1, "m\xB3/s", "m\xB3/s", "999999.00");
  // The tables differ in column names alone, so their row keys agree and the second can be
  // appended to the first.
  const auto metric = [](const char* name, const char* note) {
    auto flows = std::make_unique<TFlowTable>();
    flows->table.AddColumn(std::make_unique<TColData>(NewHydro(name, 0, 1800, {1, 2}), &cubicMetres, true, true, 0));
    flows->AddTexts(note, {"B\xE9ton", ""});  // a Windows-1252 letter of a user's text
    return flows;
  };
  metric("Inflow", "Note")->table.ExportCsv(File("m.csv"), false, false, false);
  // The file read back already holds UTF-8. Converting it again as Windows-1252 would turn C2 B3
  // into C3 82 C2 B3 in the first table's heading.
  metric("Outflow", "Remark")->table.ExportCsv(File("m.csv"), false, false, true);
  EXPECT_EQ(Read("m.csv"),
            "\"Time\n(hours)\",\"Inflow\n(m\xC2\xB3/s)\",\"Note\n\",\"Outflow\n(m\xC2\xB3/s)\",\"Remark\n\"\r\n"
            "0.00,1.00,B\xC3\xA9ton,1.00,B\xC3\xA9ton\r\n"
            "0.50,2.00,,2.00,\r\n");
  metric("Inflow", "Note")->table.ExportText(File("m.txt"), false);
  const std::string text = Read("m.txt");
  EXPECT_NE(text.find("(m\xC2\xB3/s)"), std::string::npos) << text;
  EXPECT_NE(text.find("B\xC3\xA9ton"), std::string::npos) << text;
  EXPECT_EQ(text.find("m\xB3"), std::string::npos) << "a lone Windows-1252 byte";
}

TEST_F(TableFiles, EmptyTableIsRefusedWithItsSubject) {
  TFlowTable flows;
  EXPECT_EQ(RaisedMessage([&] { flows.table.ExportCsv(File("e.csv"), false, false, false); }),
            "Cannot export empty table for\rPond 1P: Basin");
  // The refusal has to come before the file is opened, or an empty file would be left behind.
  EXPECT_FALSE(FileExists(File("e.csv")));
}

// The expected lines also fix the alignment: the 29-character title is centred in 41 with 6 blanks
// on each side, numbers and their headings go to the right, and texts go to the left, padded to
// the full width.
TEST_F(TableFiles, TextExportLinesUpHeadingsNumbersAndTexts) {
  TFlowTable flows;
  flows.Add("Inflow", {0, 1.5, 3});
  flows.Add("Primary Outflow", {0, 0.25, 1.126});
  // The sevens occur nowhere else in the table, so a hidden column that slipped into the export
  // would show up at once.
  flows.Add("Hidden", {7, 7, 7}).Visible = false;
  flows.AddTexts("Note", {"weir", "", "spill over"});
  flows.table.ExportText(File("t.txt"), false);
  // Row header 8 ("9,999.99"), numbers 10 ("999,999.00") and the text 10 ("spill over"), each
  // column after one blank: 41 characters.
  const std::vector<std::string> expected{
      "      Hydrograph for Pond 1P: Basin      ",
      "",
      "    Time     Inflow    Primary Note      ",
      " (hours)      (cfs)      (cfs)           ",
      std::string(41, '-'),
      "    0.00       0.00       0.00 weir      ",
      "    0.50       1.50       0.25           ",
      "    1.00       3.00       1.13 spill over",
  };
  std::string text;
  for (const std::string& line : expected) text += line + "\r\n";
  EXPECT_EQ(Read("t.txt"), text);

  TFlowTable empty;
  EXPECT_EQ(RaisedMessage([&] { empty.table.ExportText(File("e.txt"), false); }),
            "Cannot export empty table for\rPond 1P: Basin");
  EXPECT_FALSE(FileExists(File("e.txt")));
}

TEST_F(TableFiles, TextExportShowsAtMost2001Rows) {
  TFlowTable flows;
  // One row over the limit is enough to double the step, which leaves 1001 of the 2002 rows.
  flows.Add("Inflow", std::vector<double>(2002, 1.0), 0, 60);
  flows.table.ExportText(File("long.txt"), false);
  const TStringList lines = SplitTextLines(Read("long.txt"));
  // The five lines ahead of the rows are the title, a blank, two heading lines and the rule. Row 0
  // is therefore at index 5, and index 6 holds row 2, at 120 s.
  ASSERT_EQ(lines.size(), 5u + 1001u);  // every second row
  EXPECT_EQ(lines[6].substr(0, 8), "    0.03");  // two minutes in hours
}

TEST(Table, SameTimeBaseComparesStartAndStep) {
  TFlowTable flows;
  const std::unique_ptr<THydro> other(NewHydro("Other", 0, 1800, {1}));
  EXPECT_TRUE(flows.table.SameTimeBase(*other));  // empty
  flows.Add("Inflow", {1, 2, 3});
  // One ordinate against three still matches: the lengths are not compared.
  EXPECT_TRUE(flows.table.SameTimeBase(*other));
  other->SetT0(60);
  EXPECT_FALSE(flows.table.SameTimeBase(*other));
  // The start is put back first, so that the step is the sole difference in the next check.
  other->SetT0(0);
  other->SetDt(900);
  EXPECT_FALSE(flows.table.SameTimeBase(*other));
}

TEST(Table, InflowColumnsShowAndHideTogether) {
  TFlowTable flows;
  flows.Add("Pond-Inflow", {1});
  // Starts hidden, yet showing the inflow columns later turns it on as well: its earlier state is
  // not kept.
  flows.Add("Reach-Inflow", {1}).Visible = false;
  flows.Add("Outflow", {1}).Visible = false;
  flows.table.SetInflowColumnsVisible(false);
  EXPECT_FALSE(flows.table.Column(0).Visible);
  EXPECT_FALSE(flows.table.Column(1).Visible);
  flows.table.SetInflowColumnsVisible(true);
  EXPECT_TRUE(flows.table.Column(0).Visible);
  EXPECT_TRUE(flows.table.Column(1).Visible);
  EXPECT_FALSE(flows.table.Column(2).Visible);  // not an inflow column
}

namespace {

// Stands in for a real box by recording calls. The attached pointers are kept in order, so both
// the attach and the later detach with null can be checked.
class FakeTableBox : public TTableBox {
public:
  void AttachTable(TTableData* table) override { Attached.push_back(table); }
  void Invalidate() override { ++Invalidated; }
  int BoxWidth() const override { return 0; }
  int BoxHeight() const override { return 0; }
  void SetBoxSize(int, int) override {}
  std::vector<TTableData*> Attached;
  int Invalidated = 0;
};

}  // namespace

TEST(Table, BoxPaintsTheTableForItsLifeAndRepaintsOnShrinkChanges) {
  // Declared outside the block because the table calls the box once more while it is being
  // destroyed.
  FakeTableBox box;
  {
    TTableData table(&box, "Time", nullptr, 0);
    // ASSERT ends the test here on a wrong count, before the next line indexes the vector.
    ASSERT_EQ(box.Attached.size(), 1u);
    EXPECT_EQ(box.Attached[0], &table);
    table.SetShrink(true);
    table.SetShrink(true);  // unchanged: no repaint
    // A count of 1 also shows that constructing the table asked for no repaint.
    EXPECT_EQ(box.Invalidated, 1);
    table.Invalidate();
    EXPECT_EQ(box.Invalidated, 2);
  }
  ASSERT_EQ(box.Attached.size(), 2u);
  EXPECT_EQ(box.Attached[1], nullptr);  // the table is gone: the box lets go of it
  TTableData unboxed(nullptr, "Time", nullptr, 0);
  // With no box the repaint is skipped, but the flag must still change.
  unboxed.SetShrink(true);  // nothing to repaint
  EXPECT_TRUE(unboxed.Shrink);
}
