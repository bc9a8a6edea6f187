// Tests of the summary writer: text placement in every mode, help topics of the blocks on
// screen, the node summary of a calculated fixture, pages of a printed summary and the profile
// drawing area.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "RecordingPrinter.h"
#include "ReportTestSupport.h"
#include "platform/Exception.h"
#include "platform/RecordingCanvas.h"
#include "project/Hydro.h"
#include "project/PXTypes.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Uunits.h"
#include "reports/OutSum.h"
#include "reports/Print.h"
#include "reports/ProfileData.h"

namespace {

// A summary box of a chosen size that records its resizing.
class TFakeBox : public TReportPaintBox {
public:
  void Invalidate() override { ++Invalidated; }
  TRect ClientRect() const override { return {0, 0, Width, Height}; }
  void SetBoxSize(int width, int height) override {
    Width = width;
    Height = height;
    ++Resizes;
  }
  int Width = 0;
  int Height = 0;
  int Resizes = 0;
  int Invalidated = 0;
};

using TTextAt = std::tuple<int, int, std::string>;

std::vector<TTextAt> TextsOf(const TRecordingCanvas& canvas) {
  std::vector<TTextAt> texts;
  for (const TCanvasRecord& record : canvas.RecordsOf("TextOut"))
    texts.emplace_back(record.Args[0], record.Args[1], record.Text);
  return texts;
}

// The texts drawn on each line, joined in the order drawn; lines by their y.
std::vector<std::string> LinesOf(const TRecordingCanvas& canvas) {
  std::map<int, std::string> lines;
  for (const TCanvasRecord& record : canvas.RecordsOf("TextOut"))
    lines[record.Args[1]] += record.Text;
  std::vector<std::string> joined;
  for (const auto& [y, text] : lines) joined.push_back(text);
  return joined;
}

bool Drew(const TRecordingCanvas& canvas, const std::string& text) {
  for (const std::string& line : LinesOf(canvas))
    if (line.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace

// The page font is Arial 11 points: 15 pixels high, and the recording canvas makes every
// character 9 pixels wide. A page of 10 characters is 90 pixels wide, from x = 5, y = 3.
TEST(OutSumTest, WriteTextPlacesTextByMode) {
  struct Case {
    const char* name;
    std::string before;  // written first at x 0, left-aligned, on the same line
    std::string text;
    int x;
    int mode;
    bool newLine;
    std::vector<TTextAt> expected;
    int endX;
    int endY;
  };
  const Case cases[] = {
      {"left at x", "", "abc", 20, TOutSum::wmLeft, false, {{25, 3, "abc"}}, 47, 0},
      {"right-aligned ends at x", "", "abc", 50, TOutSum::wmRight, false, {{28, 3, "abc"}}, 50, 0},
      {"centred on x", "", "abcd", 50, TOutSum::wmCentre, false, {{37, 3, "abcd"}}, 68, 0},
      {"new line", "", "abc", 0, TOutSum::wmLeft, true, {{5, 3, "abc"}}, 0, 15},
      {"wrapped at the width",
       "",
       "aa bb cc dd ee",
       0,
       TOutSum::wmWrap,
       true,
       {{5, 3, "aa "}, {32, 3, "bb "}, {59, 3, "cc "}, {5, 18, "dd "}, {32, 18, "ee"}},
       0,
       30},
      {"a word wider than the line stands alone",
       "",
       "aaaaaaaaaaaa bb",
       0,
       TOutSum::wmWrap,
       false,
       {{5, 3, "aaaaaaaaaaaa "}, {5, 18, "bb"}},
       18,
       15},
      // A blank that still fits is written as a piece of its own; the others go with the break.
      {"blanks at a break are dropped",
       "",
       "aa bb cc    dd",
       0,
       TOutSum::wmWrap,
       false,
       {{5, 3, "aa "}, {32, 3, "bb "}, {59, 3, "cc "}, {86, 3, " "}, {5, 18, "dd"}},
       18,
       15},
      {"first line only",
       "",
       "aa bb cc dd ee",
       0,
       TOutSum::wmWrapFirstLine,
       false,
       {{5, 3, "aa "}, {32, 3, "bb "}, {59, 3, "cc "}},
       81,
       0},
      {"wrapped lines keep the indent",
       "lead",
       "aa bb cc dd",
       0,
       TOutSum::wmWrap,
       false,
       {{5, 3, "lead"}, {41, 3, "aa "}, {68, 3, "bb "}, {41, 18, "cc "}, {68, 18, "dd"}},
       81,
       15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TReportPageHost host(nullptr, nullptr);
    TRecordingCanvas canvas;
    TOutSum sum(host, TReportDestination::Picture(canvas), 10, 10);
    ASSERT_EQ(sum.Width, 90);
    ASSERT_EQ(sum.LineHeight, 15);
    if (!c.before.empty()) sum.WriteText(c.before, 0, TOutSum::wmLeft, false);
    sum.WriteText(c.text, c.x, c.mode, c.newLine);
    EXPECT_EQ(TextsOf(canvas), c.expected);
    EXPECT_EQ(sum.X, c.endX);
    EXPECT_EQ(sum.Y, c.endY);
  }
}

// On paper nothing is written past the page's edges, whatever the mode, and nothing is lost: a
// text that ends its line goes on over the lines it needs, placed as it was; one that more
// follows on its line is set smaller; a word wider than the line is broken where the line ends.
TEST(OutSumTest, OnPaperNoTextPassesThePagesEdges) {
  const std::string sentence = "Shallow paved gutter along the north curb of the access road to the first inlet";
  const std::string word(120, 'W');
  struct Case {
    const char* name;
    std::string text;
    int percent;  // of the page's width, where the text is placed by its mode
    int mode;
    bool newLine;
    bool smaller;  // set in a smaller font rather than over more lines
  };
  const Case cases[] = {
      {"left, ending its line", sentence, 50, TOutSum::wmLeft, true, false},
      {"right-aligned, ending its line", sentence, 30, TOutSum::wmRight, true, false},
      {"centred, ending its line", sentence, 50, TOutSum::wmCentre, true, false},
      {"left, more to follow", sentence, 50, TOutSum::wmLeft, false, true},
      {"right-aligned, more to follow", sentence, 30, TOutSum::wmRight, false, true},
      {"a word wider than the page, left", word, 0, TOutSum::wmLeft, true, false},
      {"a word wider than the page, wrapped", word, 10, TOutSum::wmWrap, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRecordingPrinter printer;
    TPrinterScope scope(printer);
    ASSERT_TRUE(BeginPrintJob(nullptr, "Edges"));
    TReportPageHost host(nullptr, nullptr);
    TOutSum sum(host, TReportDestination::Printer(), 100, 82);
    sum.WriteLine("top");
    printer.Recording().Clear();
    const int plain = sum.Canvas->Font.Height;
    sum.WriteText(c.text, sum.Width * c.percent / 100, c.mode, c.newLine);
    const TRect page = PrintState().PageRect;
    std::string written;
    std::set<int> rows;
    for (const TCanvasRecord& text : printer.Recording().RecordsOf("TextOut")) {
      EXPECT_GE(text.TextBox().Left, page.Left) << text.Text;
      EXPECT_LE(text.TextBox().Right, page.Right) << text.Text;
      EXPECT_EQ(std::abs(text.Font.Height) < std::abs(plain), c.smaller) << text.Text;
      written += text.Text;
      rows.insert(text.Args[1]);
    }
    EXPECT_EQ(written, c.text);
    EXPECT_EQ(rows.size() > 1, !c.smaller);
    EXPECT_EQ(sum.Canvas->Font.Height, plain);
    EndPrintJob();
  }
}

// On screen, and in a picture no wider than the page, a text that does not fit what is left of
// its line goes on over the next lines from where it began, as on paper, rather than running past
// the edge, where the screen's box cuts it; a picture wider than the page keeps it on one line.
// 82 characters of 9 pixels: a page 738 pixels wide from x 5.
TEST(OutSumTest, OnScreenAndInPicturesATextGoesOnOverTheLinesItNeeds) {
  const std::string detail = "Smooth surfaces (concrete, asphalt, gravel, or bare soil)   n= 0.0110   P2= 3.40\"";
  struct Case {
    const char* name;
    bool screen;
    int canvasWidth;
    bool wraps;
  };
  const Case cases[] = {
      {"on screen", true, 1000, true},
      {"in a picture as wide as the page", false, 748, true},
      {"in a picture wider than the text", false, 1500, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TReportPageHost host(nullptr, nullptr);
    TFakeBox box;
    box.Width = 748;
    box.Height = 1503;
    TRecordingCanvas canvas(c.canvasWidth, 2000, 96);
    const TReportDestination destination =
        c.screen ? TReportDestination::Screen(box, canvas) : TReportDestination::Picture(canvas);
    TOutSum sum(host, destination, 100, 82);
    ASSERT_FALSE(sum.Resized);
    const int right = c.screen ? box.Width - 5 : c.canvasWidth - 5;
    sum.WriteText(detail, 400, TOutSum::wmLeft, true);
    sum.WriteLine("next");
    std::string written;
    std::set<int> rows;
    for (const TCanvasRecord& text : canvas.RecordsOf("TextOut")) {
      if (text.Text == "next") {
        EXPECT_GT(text.Args[1], *rows.rbegin()) << "written over the text's last line";
        continue;
      }
      EXPECT_EQ(text.Args[0], 405) << text.Text;
      EXPECT_LE(text.TextBox().Right, right) << text.Text;
      written += text.Text;
      rows.insert(text.Args[1]);
    }
    EXPECT_EQ(written, detail);
    EXPECT_EQ(rows.size() > 1, c.wraps);
  }
}

TEST(OutSumTest, ValuesStandRightAlignedInColumnsAsWideAsTheUnitsWidest) {
  TReportPageHost host(nullptr, nullptr);
  TRecordingCanvas canvas;
  TOutSum sum(host, TReportDestination::Picture(canvas), 10, 40);
  const TUnit unit("Flow1", TUnitsUse::Reports, "Flow", nullptr, TUnitsSystem::English,
                   TUnitType::Flow, "", 1, "cubic-feet/second", "cfs", 0, "9999.99");
  sum.WriteText("Q=", 0, TOutSum::wmLeft, false);
  sum.WriteValue(unit, true, 1.5);
  // "9,999.99 cfs" is 12 characters: the value ends 108 pixels after "Q=".
  ASSERT_EQ(unit.FormatMaxSample(true), "9,999.99 cfs");
  const std::vector<TTextAt> expected{{5, 3, "Q="}, {5 + 18 + 108 - 8 * 9, 3, "1.50 cfs"}};
  EXPECT_EQ(TextsOf(canvas), expected);
  EXPECT_EQ(sum.X, 18 + 108);
}

TEST(OutSumTest, RulesAndSkipsMoveDownTheLine) {
  TReportPageHost host(nullptr, nullptr);
  TRecordingCanvas canvas;
  TOutSum sum(host, TReportDestination::Picture(canvas), 10, 10);
  ASSERT_EQ(sum.Gap, 1);  // 15 / 12
  sum.WriteRule(0);
  sum.WriteRule(40);
  sum.HalfLine();
  sum.Skip(4);
  const std::vector<TCanvasRecord> rules = canvas.RecordsOf("Line");
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(rules[0].Args, (std::vector<int>{5, 3, 95, 3}));
  EXPECT_EQ(rules[1].Args, (std::vector<int>{5, 5, 45, 5}));
  EXPECT_EQ(sum.Y, 2 + 2 + 7 + 4);
}

TEST(OutSumTest, TheScreenSizesItsBoxAndMapsHelpFromTheTop) {
  TReportPageHost host(nullptr, nullptr);
  TFakeBox box;
  TRecordingCanvas canvas;
  {
    TOutSum sum(host, TReportDestination::Screen(box, canvas), 100, 82);
    EXPECT_TRUE(sum.Resized);
  }
  // 10 + 82 characters of 9 pixels across; 3 + 100 lines of 15 down.
  EXPECT_EQ(box.Width, 748);
  EXPECT_EQ(box.Height, 1503);
  TOutSum sum(host, TReportDestination::Screen(box, canvas), 100, 82);
  EXPECT_FALSE(sum.Resized);
  ASSERT_EQ(host.HelpMap.Count(), 1);
  EXPECT_EQ(host.HelpMap.Entry(0).Bottom, 3);
  EXPECT_EQ(host.HelpMap.Entry(0).Context, 0);
  sum.WriteLine("first");
  sum.MarkHelp(8180);
  sum.WriteLine("second");
  sum.MarkHelp(8186);
  // A click finds the first block whose bottom lies below it.
  EXPECT_EQ(host.HelpMap.ContextAt(2), 0);
  EXPECT_EQ(host.HelpMap.ContextAt(10), 8180);
  EXPECT_EQ(host.HelpMap.ContextAt(25), 8186);
  EXPECT_EQ(host.HelpMap.ContextAt(40), -1);
}

TEST(OutSumTest, ABoxWithoutCanvasIsRefused) {
  TReportPageHost host(nullptr, nullptr);
  TFakeBox box;
  TReportDestination destination;
  destination.PaintBox = &box;
  try {
    TOutSum sum(host, destination, 10, 10);
    FAIL() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message, "Invalid summary destination!");
  }
  EXPECT_THROW(TProfileData(host, destination), Exception);
}

namespace {

class SummaryTest : public ReportWindowTest {
protected:
  SummaryTest() { Open(); }

  // The node summary of a node written on a picture canvas.
  TRecordingCanvas Written(const std::string& number,
                           TReportSections sections = TReportSections(61)) {
    TReportPageHost host(project.get(), &Node(number));
    host.SummarySections = sections;
    TRecordingCanvas canvas;
    TOutSum sum(host, TReportDestination::Picture(canvas), 100, 82);
    sum.WriteNodeSummary();
    return canvas;
  }
};

}  // namespace

TEST_F(SummaryTest, MessagesOpenTheHelpTopicOfTheirNumber) {
  TNode& pond = Node("2P");
  pond.Messages = {"[52] Warning: Flow exceeds the outlet's range", "Note: no number here",
                   "[5] Hint: one digit"};
  TReportPageHost host(project.get(), &pond);
  TFakeBox box;
  box.Width = 748;
  box.Height = 1503;
  TRecordingCanvas canvas;
  {
    TOutSum sum(host, TReportDestination::Screen(box, canvas), 100, 82);
    sum.WriteNodeSummary();
  }
  std::vector<int> contexts;
  for (int i = 0; i < host.HelpMap.Count(); ++i) contexts.push_back(host.HelpMap.Entry(i).Context);
  const std::vector<int> start(contexts.begin(), contexts.begin() + 4);
  EXPECT_EQ(start, (std::vector<int>{0, 9052, 9000, 9000}));
  // The inflow line, the primary outflow with its routing-less line, the paragraph's end.
  EXPECT_NE(std::find(contexts.begin(), contexts.end(), 8170), contexts.end());
  EXPECT_NE(std::find(contexts.begin(), contexts.end(), 8180), contexts.end());
  EXPECT_NE(std::find(contexts.begin(), contexts.end(), 8184), contexts.end());
  // The page's size as drawn, for its metafile.
  EXPECT_EQ(host.SummarySize.X, 748);
  EXPECT_GT(host.SummarySize.Y, 3 * 15);
}

TEST_F(SummaryTest, PrivateNotesShowOnlyWhenChosen) {
  TReportSections withPrivate(61);
  withPrivate.set(rsPrivateNotes);
  const TRecordingCanvas plain = Written("1S");
  EXPECT_TRUE(Drew(plain, "Paved lot and its grass margin"));
  EXPECT_FALSE(Drew(plain, "Checked against the survey"));
  const TRecordingCanvas both = Written("1S", withPrivate);
  EXPECT_TRUE(Drew(both, ">Checked against the survey"));

  // Only private notes: nothing, not even the rule, unless they are chosen.
  Node("1S").Notes = {">Private only"};
  const TRecordingCanvas none = Written("1S");
  EXPECT_FALSE(Drew(none, "Private only"));
  EXPECT_TRUE(none.RecordsOf("Line").empty());
  const TRecordingCanvas shown = Written("1S", withPrivate);
  EXPECT_TRUE(Drew(shown, ">Private only"));
  EXPECT_EQ(shown.RecordsOf("Line").size(), 1u);
}

// The pond of the fixture on its summary page, each line's texts joined (the value columns'
// padding is not drawn). Checked independently: 2 acres at CN 98 and 1 at CN 61 weigh to CN 86
// (rounded as the project rounds CN), whose TR-55 runoff from 4.8 inches of rain (eq. 2-3, 2-4)
// is 3.28 inches, 0.820 acre-feet on 3 acres, two thirds of them impervious; the attenuation is
// (13.86 - 1.70) / 13.86. The remaining figures guard against change.
TEST_F(SummaryTest, PondSummaryLines) {
  const std::vector<std::string> expected{
      "Summary for Pond 2P: Basin",
      "Inflow Area =3.000 ac,66.7% Impervious,  Inflow Depth > 3.28\"    for  10-yr event",
      "Inflow=13.86 cfs @ 12.01 hrs,  Volume=0.820 af",
      "Outflow=1.70 cfs @ 12.44 hrs,  Volume=0.802 af,  Atten= 87.8%,  Lag= 26.3 min",
      "Primary=1.70 cfs @ 12.44 hrs,  Volume=0.802 af",
      // What the inflow less the outflow leaves: 0.820 - 0.802.
      "Storage at Start= 0.000 af,  at End= 0.018 af",
  };
  EXPECT_EQ(LinesOf(Written("2P")), expected);
  // Every "=" of the hydrograph lines stands in one column.
  std::vector<int> equals;
  for (const TCanvasRecord& record : Written("2P").RecordsOf("TextOut"))
    if (record.Text == "=") equals.push_back(record.Args[0]);
  ASSERT_EQ(equals.size(), 3u);
  EXPECT_EQ(equals[0], equals[1]);
  EXPECT_EQ(equals[1], equals[2]);
}

TEST_F(SummaryTest, SubcatchmentSummaryNamesItsRouting) {
  const std::vector<std::string> expected{
      "Summary for Subcatchment 1S: Parking lot",
      "Paved lot and its grass margin",
      "[49] Hint: Tc<2dt may require smaller dt",
      "Runoff=13.86 cfs @ 12.01 hrs,  Volume=0.820 af,  Depth>3.28\"",
      "     Routed to Pond 2P : Basin",
  };
  EXPECT_EQ(LinesOf(Written("1S")), expected);
  Node("1S").SetOutflow(1, "9X");
  ASSERT_TRUE(Node("1S").EnsureCalculated());
  EXPECT_EQ(LinesOf(Written("1S")).back(), "     Routed to nonexistent node 9X");
  Settings().ListRouting = false;
  EXPECT_EQ(LinesOf(Written("1S")).back().rfind("Runoff=", 0), 0u);
  // Without the messages section the hint goes.
  TReportSections noMessages(61);
  noMessages.reset(rsMessages);
  EXPECT_EQ(LinesOf(Written("1S", noMessages)).size(), 3u);
}

TEST_F(SummaryTest, TimeSpanTakesTheFirstHydrographWithOrdinates) {
  TNode& pond = Node("3P");
  const auto spanLine = [&] {
    TReportPageHost host(project.get(), &pond);
    TRecordingCanvas canvas;
    TOutSum sum(host, TReportDestination::Picture(canvas), 100, 82);
    sum.WriteTimeSpan("Stor-Ind method", 2);
    return LinesOf(canvas).back();
  };
  const std::string span = spanLine();
  EXPECT_EQ(span, "Stor-Ind method, Time Span= 0.00-24.00 hrs, dt= 0.083 hrs / 2");
  pond.Inflow->SetLength(0);
  pond.OutflowTotal->SetLength(0);
  for (int i = 0; i < OutflowCount; ++i) pond.GetOutflow(i).SetLength(0);
  EXPECT_EQ(spanLine(), "Stor-Ind method / 2");
}

// A printed profile is ProLines lines high on a pond and half as many elsewhere; a pond's
// outlet diagram stands on its elevations and is never less than two fifths of its width high, a
// flow path between its axes never less than a fifth.
TEST_F(SummaryTest, APrintedProfileTakesProLinesAndAPondTwoFifthsOfItsWidthAtLeast) {
  TRecordingPrinter printer;
  TPrinterScope scope(printer);
  for (const int lines : {7, 30}) {
    SCOPED_TRACE(lines);
    Settings().ProLines = lines;
    ASSERT_TRUE(BeginPrintJob(project.get(), "Profile"));
    int fontHeight = 0;
    std::vector<int> heights;
    for (const char* number : {"2P", "1S"}) {
      TReportPageHost host(project.get(), &Node(number));
      TProfileData profile(host, TReportDestination::Printer());
      fontHeight = std::abs(profile.Canvas->Font.Height);
      heights.push_back(profile.Rect.Height());
      EXPECT_EQ(profile.Rect.Width(), PrintState().PageRect.Width());
      EXPECT_EQ(PrintState().LineOffset, profile.Rect.Bottom - PrintState().PageRect.Top);
      EXPECT_EQ(profile.PenWidth, std::max(1, fontHeight / 12));
      EXPECT_EQ(profile.Flags, pfFramed | pfUntitled) << "framed, under the node's heading";
    }
    const int width = PrintState().PageRect.Width();
    EndPrintJob();
    EXPECT_EQ(heights, (std::vector<int>{std::max(lines * fontHeight, width * 2 / 5),
                                         std::max(lines / 2 * fontHeight, width / 5)}));
  }
}

TEST_F(SummaryTest, APrintedSummaryBreaksPagesAndNeverWritesBelowOne) {
  TRecordingPrinter printer;
  TPrinterScope scope(printer);
  TNode& pond = Node("2P");
  for (int i = 0; i < 150; ++i)
    pond.Notes.push_back("Note line " + std::to_string(i) + " with a few words to wrap around");
  ASSERT_TRUE(BeginPrintJob(project.get(), "Summary"));
  {
    TReportPageHost host(project.get(), &pond);
    TOutSum sum(host, TReportDestination::Printer(), 100, 82);
    sum.WriteNodeSummary();
  }
  const TRect page = PrintState().PageRect;
  EndPrintJob();
  EXPECT_GE(printer.Pages(), 2);
  for (int p = 0; p < printer.Pages(); ++p)
    for (const TCanvasRecord& text : printer.PageRecords(p, "TextOut"))
      EXPECT_LE(text.Args[1] + std::abs(text.Font.Height), page.Bottom + 1) << text.Text;
  // The title opens the first page, below its header.
  const std::vector<std::string> first = printer.PageTexts(0);
  EXPECT_NE(std::find(first.begin(), first.end(), "Summary for Pond 2P: Basin"), first.end());
  // Every page but the first continues with notes, and the last one ends with the outflow.
  const std::vector<std::string> last = printer.PageTexts(printer.Pages() - 1);
  EXPECT_NE(std::find(last.begin(), last.end(), "Primary"), last.end());
}

namespace {

// A network whose run ends an hour after the storm's peak, opened at a chosen step and pair of
// routing methods.
class BooksTest : public ReportWindowTest {
protected:
  bool OpenAt(const std::string& span, double step, TReachMethod reach, TPondMethod pond) {
    std::ifstream in(ReportFixtures + "EndsMidFlow.pxp", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto set = [&text](const std::string& key, const std::string& value) {
      const std::size_t at = text.find("\n" + key + "=") + 1;
      text.replace(at, text.find('\n', at) - at, key + "=" + value);
    };
    set("TimeSpan", span);
    set("TimeInc", FloatToStrG(step));
    set("ReachMethod", ReachMethodToStr(reach));
    set("PondMethod", PondMethodToStr(pond));
    const std::string copy = Folder + "EndsMidFlow.pxp";
    std::ofstream(copy, std::ios::binary | std::ios::trunc) << text;
    project = std::make_unique<TProject>();
    if (!project->OpenProject(copy, false)) return false;
    try {
      project->CheckRoutingMethods();
    } catch (const Exception&) {
      return false;  // a pair the program refuses to run
    }
    EXPECT_TRUE(project->CalculateAll()) << ShownTexts();
    return true;
  }

  // The summary's lines of a node, as printed.
  std::vector<std::string> Summary(const std::string& number) {
    TReportPageHost host(project.get(), &Node(number));
    TRecordingCanvas canvas;
    TOutSum sum(host, TReportDestination::Picture(canvas), 100, 82);
    sum.WriteNodeSummary();
    return LinesOf(canvas);
  }
};

// The printed figure after "<key>=" on a line, in acre-feet; nothing when the line has none.
std::optional<double> Printed(const std::string& line, const std::string& key) {
  const std::size_t at = line.find(key + "= ");
  const std::size_t plain = line.find(key + "=");
  const std::size_t from = at != std::string::npos ? at + key.size() + 2
                           : plain != std::string::npos ? plain + key.size() + 1
                                                        : std::string::npos;
  if (from == std::string::npos) return std::nullopt;
  return std::stod(line.substr(from));
}

}  // namespace

// Inflow less every outflow is the storage at end less the storage at start, as the summary prints
// them, for a channel, a lagged link and a basin all still carrying water when the run ends, or
// already carrying it when the run starts (an hour before the peak): at any step and under every
// pair of routing methods. The volumes count each ordinate over its
// whole step, so the end is half a step past the last ordinate (Sim-Route's a step), and the
// lag's water on its way is the link's.
TEST_F(BooksTest, PrintedVolumesCloseOnThePrintedStorageAtStartAndEnd) {
  // Five printed figures, each rounded to the thousandth of an acre-foot.
  constexpr double Rounding = 5 * 0.0005;
  int pairs = 0;
  for (int r = 0; r < ReachMethodCount; ++r)
    for (int p = 0; p < PondMethodCount; ++p)
      for (const char* span : {"0 46800", "39600 64800"})
      for (const double step : {60.0, 300.0, 600.0}) {
        const auto reach = static_cast<TReachMethod>(r);
        const auto pond = static_cast<TPondMethod>(p);
        if (!OpenAt(span, step, reach, pond)) continue;
        ++pairs;
        const std::string run = ReachMethodToStr(reach) + " with " + PondMethodToStr(pond) + " at " +
                                FloatToStrG(step) + " s over " + span;
        for (const std::string number : {"1R", "1L", "1P"}) {
          double in = 0, out = 0, total = 0, start = 0, end = 0;
          bool books = false;
          std::string printed;
          for (const std::string& line : Summary(number)) {
            printed += "\n  " + line;
            const std::string name = line.substr(0, line.find('='));
            if (name == "Inflow") in = Printed(line, "Volume").value_or(0);
            if (name == "Primary" || name == "Secondary" || name == "Tertiary" || name == "Discarded")
              out += Printed(line, "Volume").value_or(0);
            // A node of one outflow prints it as its total alone.
            if (name == "Outflow") total = Printed(line, "Volume").value_or(0);
            if (line.starts_with("Storage at Start=")) {
              start = Printed(line, "Start").value_or(0);
              end = Printed(line, "at End").value_or(0);
              books = true;
            }
            if (line.starts_with("In Transit at End=")) {
              end = Printed(line, "In Transit at End").value_or(0);
              books = true;
            }
          }
          if (out == 0) out = total;
          EXPECT_TRUE(books) << run << ": " << number << " holds water at an end" << printed;
          EXPECT_NEAR(in - out, end - start, Rounding) << run << ": " << number << printed;
        }
      }
  EXPECT_GE(pairs, 3);
}
