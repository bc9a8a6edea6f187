// Tests of table painting on a box, a metafile and the printer, of printing tables as jobs and
// chapters, of the column menu and of the table box widget. On recording canvases at 96 dpi the
// table font is 15 pixels high and 9 pixels a character; at 600 dpi 92 high and 55.2 a character.
#include "reports/TablePaint.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpression>
#include <QTimer>

#include "platform/Exception.h"
#include "platform/MessageDialog.h"
#include "platform/RecordingCanvas.h"
#include "project/Settings.h"
#include "project/TestTables.h"
#include "reports/Print.h"
#include "reports/TablePaintBox.h"
#include "ui/reports/RecordingPrinter.h"

namespace {

class FakeBox : public TTableBox {
public:
  void AttachTable(TTableData*) override {}
  void Invalidate() override { ++Invalidated; }
  int BoxWidth() const override { return Width; }
  int BoxHeight() const override { return Height; }
  void SetBoxSize(int width, int height) override {
    Width = width;
    Height = height;
    ++Resized;
  }
  int Width = 0;
  int Height = 0;
  int Resized = 0;
  int Invalidated = 0;
};

// The texts drawn, with their positions.
std::vector<std::pair<std::string, std::vector<int>>> Placed(const TRecordingCanvas& canvas) {
  std::vector<std::pair<std::string, std::vector<int>>> placed;
  for (const TCanvasRecord& record : canvas.RecordsOf("TextOut"))
    placed.push_back({record.Text, record.Args});
  return placed;
}

using TPlaced = std::vector<std::pair<std::string, std::vector<int>>>;

}  // namespace

TEST(TablePaint, BoxIsSizedFirstThenPaintedWithinItsClip) {
  TFlowTable flows;
  flows.Add("Inflow", {1, 2, 3});
  FakeBox box;
  TRecordingCanvas canvas(181, 79);
  DrawTable(flows.table, box, canvas, false);
  // Row header 72 ("9,999.99"), column 99 (one blank and "999,999.00"), 5 each side; three rows
  // of 15 below headings of 31, and 3 below.
  EXPECT_EQ(box.Resized, 1);
  EXPECT_EQ(box.Width, 181);
  EXPECT_EQ(box.Height, 79);
  EXPECT_TRUE(canvas.Records.empty());
  EXPECT_EQ(flows.table.PaintedWidth, 0);

  DrawTable(flows.table, box, canvas, false);
  EXPECT_EQ(box.Resized, 1);
  EXPECT_EQ(flows.table.PaintedWidth, 181);
  EXPECT_EQ(flows.table.PaintedHeight, 79 + 30);
  const TPlaced expected{
      {"Time", {41, 3}},  {"(hours)", {14, 18}}, {"Inflow", {122, 3}}, {"(cfs)", {131, 18}},
      {"0.00", {41, 34}}, {"1.00", {140, 34}},   {"0.50", {41, 49}},   {"2.00", {140, 49}},
      {"1.00", {41, 64}}, {"3.00", {140, 64}},
  };
  EXPECT_EQ(Placed(canvas), expected);
  EXPECT_EQ(canvas.RecordsOf("Line").at(0).Args, (std::vector<int>{5, 33, 176, 33}));
  EXPECT_EQ(canvas.RecordsOf("TextOut").at(0).Font.Height, 15);  // Arial at 11 points

  // Only the rows the repaint reaches are drawn; the heading lies above them.
  canvas.Clear();
  canvas.SetClipRect({0, 50, 181, 60});
  DrawTable(flows.table, box, canvas, false);
  EXPECT_EQ(Placed(canvas), (TPlaced{{"0.50", {41, 49}}, {"2.00", {140, 49}}}));

  TFlowTable empty;
  DrawTable(empty.table, box, canvas, false);
  EXPECT_EQ(box.Resized, 1);
}

TEST(TablePaint, MetafileDrawingHasItsTitleAndWrapsLongTexts) {
  TFlowTable flows;
  flows.Add("Inflow", {1, 2}).Visible = false;  // the time base only
  flows.AddTexts("Note", {"alpha beta gamma", "Supercalifragilistic"});
  TRecordingCanvas canvas(200, 400);
  DrawTable(flows.table, canvas, false);
  // The note column starts 9 after the row header's 77 and may reach the picture's edge less 5:
  // 109 pixels, 12 characters. Rows start below the title's two lines.
  const TPlaced expected{
      {"Hydrograph for Pond 1P: Basin", {7, 3}},  // centred on the table's 271 pixels
      {"Time", {41, 33}},
      {"(hours)", {14, 48}},
      {"Note", {86, 33}},
      {"0.00", {41, 64}},
      {"alpha beta ", {86, 64}},
      {"gamma", {86, 79}},
      {"0.50", {41, 94}},
      {"Supercalifra", {86, 94}},
      {"gilistic", {86, 109}},
  };
  EXPECT_EQ(Placed(canvas), expected);
  EXPECT_TRUE(canvas.RecordsOf("TextOut").at(0).Font.Style.test(fsBold));
  EXPECT_FALSE(canvas.RecordsOf("TextOut").at(1).Font.Style.test(fsBold));
}

TEST(TablePaint, TextOfSeveralWordsThatFitsStaysOnOneLine) {
  TFlowTable flows;
  flows.Add("Inflow", {1}).Visible = false;
  flows.AddTexts("Description", {"Woods, Good, HSG B  (1S, 2S)"});
  FakeBox box;
  TRecordingCanvas canvas(600, 200);
  DrawTable(flows.table, box, canvas, false);  // sizes the box to the table
  DrawTable(flows.table, box, canvas, false);
  std::vector<std::string> texts;
  for (const auto& [text, args] : Placed(canvas)) texts.push_back(text);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Woods, Good, HSG B  (1S, 2S)"), texts.end())
      << testing::PrintToString(texts);
}

TEST(TablePaint, HighlightedCellsAreBold) {
  TFlowTable flows;
  flows.Add("Inflow", {1, 5, 9, 5, 1}).Highlight = 1;  // the peak's row
  flows.Add("Outflow", {1, 2, 3, 4, 6}).Highlight = 2;  // the last row
  TRecordingCanvas canvas;
  DrawTable(flows.table, canvas, false);
  std::vector<std::string> bold;
  for (const TCanvasRecord& record : canvas.RecordsOf("TextOut"))
    if (record.Font.Style.test(fsBold) && record.Args[1] > 3) bold.push_back(record.Text);
  EXPECT_EQ(bold, (std::vector<std::string>{"9.00", "6.00"}));
}

TEST(TablePaint, ColumnMenuShowsAndHidesInflowColumnsTogether) {
  FakeBox box;
  TTableData table(&box, "Time", nullptr, 0);
  table.RowUnits = &HoursUnit;
  for (const char* name : {"Pond-Inflow", "Reach-Inflow", "Outflow"})
    table.AddColumn(std::make_unique<TColData>(NewHydro(name, 0, 60, {1}), &FlowUnit, true, true, 0));
  ToggleTableColumn(table, 1);
  EXPECT_FALSE(table.Column(0).Visible);
  EXPECT_FALSE(table.Column(1).Visible);
  EXPECT_TRUE(table.Column(2).Visible);
  EXPECT_EQ(box.Invalidated, 1);
  ToggleTableColumn(table, 2);
  EXPECT_FALSE(table.Column(2).Visible);
  EXPECT_FALSE(table.Column(0).Visible);  // only inflow columns move together
  ToggleTableColumn(table, 0);
  EXPECT_TRUE(table.Column(0).Visible);
  EXPECT_TRUE(table.Column(1).Visible);
}

namespace {

class TablePrintTest : public testing::Test {
protected:
  TRecordingPrinter printer;
  TPrinterScope scope{printer};
  TScriptedMessageDialog dialog;
  TMessageDialogHookScope dialogScope{dialog};

  // The row-header texts (times below 1,000 hours) of a page.
  std::vector<std::string> Times(int page) const {
    std::vector<std::string> times;
    const QRegularExpression time("^\\d+\\.\\d\\d$");
    for (const std::string& text : printer.PageTexts(page))
      if (time.match(QString::fromStdString(text)).hasMatch()) times.push_back(text);
    return times;
  }
};

}  // namespace

TEST_F(TablePrintTest, HundredRowsFlowInTwoBlocksAndContinueOnTheNextPage) {
  // 3,300 dots across hold two blocks of 1,049 with a gap of 166; 3,932 dots below the title
  // hold headings of 191 and 40 rows of 92.
  Settings().MargL = 1.5;
  Settings().MargR = 1.5;
  Settings().MargB = 2.6;
  TFlowTable flows;
  flows.Add("Inflow", std::vector<double>(100, 1234.5));
  PrintTable(flows.table, true, false, true, false);
  EXPECT_EQ(printer.Title, "Pluvexis HydrographTable");
  ASSERT_EQ(printer.Pages(), 2);
  const std::vector<std::string> first = Times(0);
  ASSERT_EQ(first.size(), 80u);
  EXPECT_EQ(first[0], "0.00");
  EXPECT_EQ(first[40], "20.00");
  const std::vector<std::string> second = Times(1);
  ASSERT_EQ(second.size(), 20u);
  EXPECT_EQ(second[0], "40.00");
  const std::vector<std::string> texts0 = printer.PageTexts(0);
  const std::vector<std::string> texts1 = printer.PageTexts(1);
  EXPECT_NE(std::find(texts0.begin(), texts0.end(), "Hydrograph for Pond 1P: Basin"), texts0.end());
  EXPECT_NE(std::find(texts1.begin(), texts1.end(), "Hydrograph for Pond 1P: Basin (continued)"),
            texts1.end());
  // The second block starts at 750 + 1,215 and is set off by a line in the middle of the gap.
  const std::vector<TCanvasRecord> lines = printer.PageRecords(0, "Line");
  const auto divider = std::find_if(lines.begin(), lines.end(), [](const TCanvasRecord& line) {
    return line.Args[0] == line.Args[2] && line.Args[0] == 1965 - 83;
  });
  ASSERT_NE(divider, lines.end());
  EXPECT_EQ(divider->Args[1], 958);
  EXPECT_EQ(divider->Args[3], 4890);
  // Pages of a table printed alone carry no number.
  for (const std::string& text : texts1) EXPECT_NE(text.rfind("Page ", 0), 0u) << text;
}

TEST_F(TablePrintTest, ShrunkTableFitsOnePageWithAOneTwoFiveStep) {
  // A page holds 52 rows a block and three blocks: 156 rows; every 20th of 2,000 rows fits.
  TFlowTable flows;
  flows.Add("Inflow", std::vector<double>(2000, 1234.5));
  PrintTable(flows.table, true, true, false, false);
  EXPECT_EQ(printer.Pages(), 1);
  const std::vector<std::string> times = Times(0);
  ASSERT_EQ(times.size(), 100u);
  EXPECT_EQ(times[1], "10.00");
  EXPECT_EQ(times[52], "520.00");  // the second block
}

TEST_F(TablePrintTest, JobsAreSkippedWhenEmptyUnlessForcedAndRestoreTheOrientation) {
  TFlowTable empty;
  PrintTable(empty.table, true, false, false, false);
  EXPECT_EQ(printer.Documents, 0);
  PrintTable(empty.table, true, false, true, false);
  EXPECT_EQ(printer.Documents, 1);

  // Landscape for the job only, also when the page cannot hold a row and the job fails.
  Settings().MargL = 3.6;  // along the top of the turned page
  Settings().MargR = 3.6;
  TFlowTable flows;
  flows.table.Flags = TTableData::FlagLandscape;
  flows.Add("Inflow", {1, 2, 3});
  try {
    PrintTable(flows.table, true, false, false, false);
    FAIL() << "no error";
  } catch (const Exception& error) {
    EXPECT_NE(error.Message.find("too small to print the table"), std::string::npos);
  }
  EXPECT_EQ(printer.Aborted, 1);
  EXPECT_FALSE(printer.Printing());
  EXPECT_EQ(printer.Orientation(), TPrinterOrientation::Portrait);
}

TEST_F(TablePrintTest, ChapterStartsANewPageWithItsContentsEntry) {
  ASSERT_TRUE(BeginPrintJob(nullptr, "Report"));
  PrintState().RainfallHeading = "Rain";
  PrintText("Introduction", paLeft, {}, 0, true);
  TFlowTable flows;
  flows.table.Flags = TTableData::FlagNoRainHeading;
  flows.Add("Inflow", {1000, 2000, 3000});
  PrintTable(flows.table, false, false, false, true);
  EXPECT_EQ(printer.Pages(), 2);
  ASSERT_EQ(PrintState().TOC.size(), 1u);
  EXPECT_EQ(PrintState().TOC[0].Text, "Hydrograph");
  EXPECT_EQ(PrintState().TOC[0].Page, 2);
  EXPECT_EQ(PrintState().RainfallHeading, "Rain");
  const std::vector<std::string> first = printer.PageTexts(0);
  const std::vector<std::string> second = printer.PageTexts(1);
  EXPECT_NE(std::find(first.begin(), first.end(), "Rain"), first.end());
  EXPECT_EQ(std::find(second.begin(), second.end(), "Rain"), second.end());
  EXPECT_EQ(Times(1), (std::vector<std::string>{"0.00", "0.50", "1.00"}));
  EndPrintJob();
}

// A table wider than the page prints within its margins, nothing left out: a long text column is
// narrowed, its text running on over lines; a table a little too wide is printed smaller; one far
// too wide prints its columns in runs at full size, each run from the first row on new pages
// with the row headings. (The page is 4,200 dots across; a flow column about 600 with its gap.)
TEST_F(TablePrintTest, ATableWiderThanThePagePrintsWithinItsMargins) {
  constexpr int FullHeight = 92;  // the table font's height on the page
  const std::string longText(
      "Underground detention vault beneath the employee parking structure, level two, reached "
      "from the north stair; its outlet manhole stands in the landscaped island by the gate");
  struct Case {
    const char* name;
    int flowColumns;
    bool text;
    bool smaller;  // printed in a smaller font
    int runs;      // the columns printed in turn
  };
  const Case cases[] = {
      {"a long text column is narrowed", 3, true, false, 1},
      {"a little too wide is printed smaller", 7, false, true, 1},
      {"far too wide prints its columns in runs", 20, true, false, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFlowTable flows;
    std::vector<std::string> titles;
    for (int i = 1; i <= c.flowColumns; ++i) {
      titles.push_back("Q" + std::to_string(i));
      flows.Add(titles.back().c_str(), {1234.5, 2345.5, 3456.5});
    }
    if (c.text) flows.AddTexts("Remarks", {longText, "short", ""});
    PrintTable(flows.table, true, false, false, false);
    ASSERT_EQ(printer.Ended, printer.Documents);
    const TRect page = PrintState().PageRect;
    std::string remarks;
    std::map<std::string, int> headings;
    int headingsOnPages = 0;  // the row headings' title, once a run
    for (int number = 0; number < printer.Pages(); ++number) {
      for (const TCanvasRecord& text : printer.PageRecords(number, "TextOut")) {
        EXPECT_GE(text.TextBox().Left, page.Left) << text.Text;
        EXPECT_LE(text.TextBox().Right, page.Right) << text.Text;
        if (text.Text.rfind("Q", 0) == 0 || text.Text == "Remarks") {
          ++headings[text.Text];
          EXPECT_EQ(std::abs(text.Font.Height) < FullHeight, c.smaller) << text.Text;
        }
        if (text.Text == "Time") ++headingsOnPages;
      }
      for (const TCanvasRecord& text : printer.PageRecords(number, "TextOut"))
        if (longText.find(text.Text) != std::string::npos && text.Text.size() > 3) remarks += text.Text;
    }
    // Every column's headings once, the row headings with each run.
    for (const std::string& title : titles) EXPECT_EQ(headings[title], 1) << title;
    EXPECT_EQ(headings["Remarks"], c.text ? 1 : 0);
    EXPECT_EQ(headingsOnPages, c.runs);
    EXPECT_EQ(remarks, c.text ? longText : std::string());
  }
}

TEST(TablePaintBoxTest, PaintsItsTableAtItsSizeAndOffersTheColumnMenu) {
  TProgramSettings saved = Settings();
  Settings().HelpReminder = true;
  TTablePaintBox box;
  {
    TTableData table(&box, "Time", nullptr, 0);
    EXPECT_EQ(box.Table(), &table);
    EXPECT_EQ(box.toolTip(), "Right-click for options");
    table.RowUnits = &HoursUnit;
    table.AddColumn(std::make_unique<TColData>(NewHydro("Pond-Inflow", 0, 60, {1, 2}), &FlowUnit,
                                               true, true, 0));
    table.AddColumn(std::make_unique<TColData>(NewHydro("Outflow", 0, 60, {1, 2}), &FlowUnit,
                                               false, true, 0));
    box.grab();  // the first paint sizes the box
    box.grab();  // the second draws
    EXPECT_GT(table.PaintedWidth, 0);
    EXPECT_EQ(table.PaintedWidth, box.width());
    EXPECT_GT(table.PaintedHeight, box.height());

    QMenu menu;
    box.FillColumnMenu(menu);
    ASSERT_EQ(menu.actions().size(), 2);
    EXPECT_EQ(menu.actions()[0]->text(), "Pond-Inflow");
    EXPECT_TRUE(menu.actions()[0]->isChecked());
    EXPECT_FALSE(menu.actions()[1]->isChecked());

    // A right click; the second item is chosen with the keyboard.
    QTimer::singleShot(0, [] {
      QWidget* popup = QApplication::activePopupWidget();
      ASSERT_NE(popup, nullptr);
      for (int key : {int(Qt::Key_Down), int(Qt::Key_Down), int(Qt::Key_Return)}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(popup, &press);
      }
    });
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), box.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&box, &click);
    EXPECT_TRUE(click.isAccepted());
    EXPECT_TRUE(table.Column(1).Visible);
  }
  EXPECT_EQ(box.Table(), nullptr);  // the table let go of the box
  Settings() = saved;
}
