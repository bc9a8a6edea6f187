// Tests of the page engine on recording printers (600 dpi letter paper with quarter-inch offsets,
// a 12-point font: 100 dots a line, 60 dots a character, gaps and rules of 8) and on Qt's PDF
// printer: page rectangles, alignment, page breaks and headers, wrapping, contents, refusals.
#include "reports/Print.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLocale>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>

#include "platform/FileWrite.h"
#include "platform/MessageDialog.h"
#include "platform/TestFiles.h"
#include "platform/qt/QtServices.h"
#include "project/PrintJob.h"
#include "project/Settings.h"
#include "project/ShellServices.h"
#include "reports/QtPrinter.h"
#include "ui/reports/RecordingPrinter.h"

namespace {

// The page header of a job without project takes 425 dots: the name line (117, two sizes up),
// the prepared-by line (108), the program line (92), the rule (8) and an empty line (100).
constexpr int HeaderHeight = 425;
constexpr int LineAdvance = 108;  // a line of text and its gap

std::vector<int> Position(const TCanvasRecord& record) { return record.Args; }

class PrintTest : public testing::Test {
protected:
  TRecordingPrinter printer;
  TPrinterScope scope{printer};
  TScriptedMessageDialog dialog;
  TMessageDialogHookScope dialogScope{dialog};

  // The body texts of a page: what follows the header's program line.
  std::vector<std::string> BodyTexts(int page) {
    const std::vector<std::string> texts = printer.PageTexts(page);
    const auto programLine = std::find(texts.begin(), texts.end(), ProgramLine());
    return {programLine == texts.end() ? texts.begin() : programLine + 1, texts.end()};
  }
};

class FixedClock : public TClockService {
public:
  explicit FixedClock(double days) : Days(days) {}
  double Now() const override { return Days; }
  double Days;
};

}  // namespace

TEST_F(PrintTest, PageRectangleStartsAtTheMarginsInsideThePrintableArea) {
  ASSERT_TRUE(BeginPrintJob(nullptr, "Test"));
  // 0.75 inch at 600 dpi is 450 dots, less the 150 dots the printable area starts in.
  EXPECT_EQ(PrintState().PageRect, (TRect{300, 300, 4500, 6000}));
  EXPECT_EQ(printer.Title, "Pluvexis Test");
  EXPECT_TRUE(printer.Colour);
  EXPECT_EQ(PrintState().PageNumber, 1);
  EXPECT_FALSE(PrintState().PageUsed);
  EndPrintJob();
  EXPECT_EQ(printer.Ended, 1);

  Settings().MargR = 0.1;  // inside the unprintable edge: cut to the printable area
  Settings().PrintColors = false;
  ASSERT_TRUE(BeginPrintJob(nullptr, ""));
  EXPECT_EQ(PrintState().PageRect.Right, 4799);
  EXPECT_FALSE(printer.Colour);
  EXPECT_EQ(printer.Title, "Pluvexis");
}

TEST_F(PrintTest, LandscapeTurnsTheMarginsWithThePaper) {
  Settings().MargL = 1.0;
  Settings().MargT = 0.5;
  printer.SetOrientation(TPrinterOrientation::Landscape);
  ASSERT_TRUE(BeginPrintJob(nullptr, "Wide"));
  // The left margin lies along the top, the top margin along the right edge.
  EXPECT_EQ(PrintState().PageRect, (TRect{300, 450, 6600 - 150 - 300, 5100 - 150 - 450}));
}

TEST_F(PrintTest, UnequalResolutionsKeepSquaresSquareAndTextInProportion) {
  TRecordingPrinter coarse(600, 300);
  SetPrinter(&coarse);
  ASSERT_TRUE(BeginPrintJob(nullptr, "Coarse"));
  EXPECT_EQ(PrintState().PageRect, (TRect{300, 300, 4500, 6000}));  // as at 600 by 600 dpi
  TCanvas& canvas = PrintCanvas();
  EXPECT_EQ(canvas.PixelsPerInch(), 600);
  canvas.Rectangle({600, 600, 1200, 1200});  // one inch square
  EXPECT_EQ(coarse.Recording().RecordsOf("Rectangle").at(0).Args,
            (std::vector<int>{600, 300, 1200, 600}));
  ResetPrinterFont();
  EXPECT_EQ(canvas.TextExtent("ABC"), (TPoint{180, 100}));  // as on the square printer
  canvas.TextOut(600, 600, "ABC");
  const TCanvasRecord text = coarse.Recording().RecordsOf("TextOut").at(0);
  EXPECT_EQ(text.Args, (std::vector<int>{600, 300}));
  EXPECT_EQ(text.Font.Height, 50);  // 100 dots tall at 600 is 50 at 300
  EndPrintJob();
  SetPrinter(&printer);
}

TEST_F(PrintTest, AlignmentCodesPlaceTextOnTheLine) {
  ASSERT_TRUE(BeginPrintJob(nullptr, "Align"));
  PrintText("first", paLeft, {}, 0, true);  // prints the header
  struct Case {
    const char* name;
    std::string before;  // an item placed first at the left (l) or right (r) edge
    int align;
    std::string text;
    int indent;
    int x;
    std::string shown;
  };
  const Case cases[] = {
      {"left", "", paLeft, "AB", 0, 300, "AB"},
      {"right", "", paRight, "AB", 0, 4500 - 120, "AB"},
      {"centred", "", paCentre, "AB", 0, 300 + (4200 - 120) / 2, "AB"},
      {"after an item", "lAB", paAfterItem, "CD", 0, 300 + 120, "CD"},
      {"ending with an item", "lAB", paEndWithItem, "C", 0, 300 + 120 - 60, "C"},
      // Cut until it and a blank are narrower than the 4,080 dots before the right item.
      {"before a right item", "rXY", paBeforeItem, std::string(100, 'w'), 0, 300,
       std::string(66, 'w')},
      {"code 4 the same", "rXY", paBeforeItem4, std::string(100, 'w'), 0, 300,
       std::string(66, 'w')},
      {"any higher code", "", 7, "AB", 0, 300, "AB"},
      {"indented", "", paLeft, "AB", 50, 350, "AB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.before.empty())
      PrintText(c.before.substr(1), c.before[0] == 'l' ? paLeft : paRight, {}, 0, false);
    printer.Recording().Clear();
    const int lineTop = PrintState().PageRect.Top + PrintState().LineOffset;
    PrintText(c.text, c.align, {}, 0, true, c.indent);
    const std::vector<TCanvasRecord> texts = printer.Recording().RecordsOf("TextOut");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].Text, c.shown);
    EXPECT_EQ(Position(texts[0]), (std::vector<int>{c.x, lineTop}));
  }
  // With nothing placed on the line, cutting before it leaves nothing.
  printer.Recording().Clear();
  PrintText("gone", paBeforeItem, {}, 0, true);
  EXPECT_TRUE(printer.Recording().RecordsOf("TextOut").empty());
}

// Nothing passes the page's left and right edges, and nothing is lost: a line too wide for the
// page goes on over the lines it needs, broken at blanks and each placed as the line was; a word
// wider than the page, or a text too wide for its room on the line, is set smaller.
TEST_F(PrintTest, NoTextPassesThePagesEdges) {
  ASSERT_TRUE(BeginPrintJob(nullptr, "Edges"));
  PrintText("first", paLeft, {}, 0, true);  // prints the header
  // 95 characters of 60 dots on a page 4,200 dots wide (70 characters).
  const std::string sentence =
      "Summary for Subcatchment 1S: Parking lot and loading docks of the distribution centre north";
  const std::string word(100, 'W');
  struct Case {
    const char* name;
    std::string before;  // an item placed first at the left (l) or right (r) edge
    int align;
    std::string text;
    bool newLine;
    bool smaller;  // set smaller on one line, else over more lines
  };
  const Case cases[] = {
      {"left", "", paLeft, sentence, true, false},
      {"centred", "", paCentre, sentence, true, false},
      {"right", "", paRight, sentence, true, false},
      {"a word wider than the page", "", paCentre, word, true, true},
      {"right, more to follow", "", paRight, sentence, false, true},
      {"after an item, near the end", "l" + std::string(60, 'A'), paAfterItem, "CDEFGHIJKLMN", true, true},
      {"ending with a short item", "lAB", paEndWithItem, "CDEF", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.before.empty())
      PrintText(c.before.substr(1), c.before[0] == 'l' ? paLeft : paRight, {}, 0, false);
    printer.Recording().Clear();
    const int plain = PrintCanvas().Font.Height;
    PrintText(c.text, c.align, {}, 0, c.newLine);
    if (!c.newLine) PrintText("", paLeft, {}, 0, true);
    std::string printed;
    std::set<int> rows;
    for (const TCanvasRecord& text : printer.Recording().RecordsOf("TextOut")) {
      EXPECT_GE(text.TextBox().Left, PrintState().PageRect.Left) << text.Text;
      EXPECT_LE(text.TextBox().Right, PrintState().PageRect.Right) << text.Text;
      EXPECT_EQ(std::abs(text.Font.Height) < std::abs(plain), c.smaller) << text.Text;
      printed += text.Text;
      rows.insert(text.Args[1]);
    }
    EXPECT_EQ(printed, c.text);
    EXPECT_EQ(rows.size() > 1, !c.smaller);
    EXPECT_EQ(PrintCanvas().Font.Height, plain);
  }
  EndPrintJob();
}

TEST_F(PrintTest, StyleAndSizeStepHoldForOneCall) {
  ASSERT_TRUE(BeginPrintJob(nullptr, "Style"));
  PrintText("x", paLeft, {}, 0, true);
  printer.Recording().Clear();
  const int offset = PrintState().LineOffset;
  PrintText("Big", paLeft, TFontStyles().set(fsBold), 2, true);
  PrintText("plain", paLeft, {}, 0, true);
  const std::vector<TCanvasRecord> texts = printer.Recording().RecordsOf("TextOut");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_TRUE(texts[0].Font.Style.test(fsBold));
  EXPECT_EQ(texts[0].Font.Height, 117);  // 14 points at 600 dpi, a cell height
  EXPECT_FALSE(texts[1].Font.Style.test(fsBold));
  EXPECT_EQ(texts[1].Font.Height, 100);
  EXPECT_EQ(PrintState().LineOffset, offset + 117 + 8 + LineAdvance);
}

TEST_F(PrintTest, HeaderShowsProjectDatesPageAndProgram) {
  FixedClock clock(45292.5625);  // 2024-01-01 13:30 UTC
  ShellServices().Clock = &clock;
  Settings().PrintDate = false;
  Settings().PrintTime = true;
  Settings().Company = "Acme Engineering";
  ASSERT_TRUE(BeginPrintJob(nullptr, "Header"));
  PrintText("body", paLeft, {}, 0, true);
  EndPrintJob();
  ResetShellServices();

  const QDateTime at = QDateTime::fromMSecsSinceEpoch(qint64(45292.5625 - 25569) * 86400000LL +
                                                      qint64(0.5625 * 86400000LL));
  const std::string time = QtTextToModel(QLocale::system().toString(at.time(), QLocale::ShortFormat));
  const std::vector<std::string> texts = printer.PageTexts(0);
  const std::vector<std::string> expected{"  Printed  " + time, "Prepared by Acme Engineering",
                                          "Page 1", ProgramLine(), "body"};
  EXPECT_EQ(texts, expected);
  // The right-hand texts end at the page's right edge; the rule lies below the four lines.
  const std::vector<TCanvasRecord> records = printer.PageRecords(0, "TextOut");
  EXPECT_EQ(records[0].Args[0] + int(60 * texts[0].size()), 4500);
  const std::vector<TCanvasRecord> rules = printer.PageRecords(0, "Line");
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules[0].Args, (std::vector<int>{300, 300 + 317, 4500, 300 + 317}));
  EXPECT_EQ(rules[0].Pen.Width, 8);
  EXPECT_EQ(PrintState().PageNumber, 2);  // the number the next page would have

  // Nothing on the right of the third line without dates and revision; the folder line shows
  // with a project folder or an extra heading.
  Settings().PrintTime = false;
  ASSERT_TRUE(BeginPrintJob(nullptr, "Header"));
  PrintState().ExtraHeading = "Extra";
  PrintText("body", paLeft, {}, 0, true);
  EXPECT_EQ(printer.PageTexts(0),
            (std::vector<std::string>{"Extra", "Prepared by Acme Engineering", "Page 1",
                                      ProgramLine(), "body"}));
}

TEST_F(PrintTest, ALineThatDoesNotFitStartsTheNextPage) {
  ASSERT_TRUE(BeginPrintJob(nullptr, "Long"));
  // Lines fit while their bottom stays on the page: 48 below the header.
  const int perPage = (6000 - 300 - HeaderHeight - 100) / LineAdvance + 1;
  ASSERT_EQ(perPage, 48);
  for (int i = 1; i <= perPage + 1; ++i) PrintText("Line " + std::to_string(i), paLeft, {}, 0, true);
  EXPECT_EQ(printer.Pages(), 2);
  EXPECT_EQ(BodyTexts(0).back(), "Line 48");
  EXPECT_EQ(BodyTexts(1), (std::vector<std::string>{"Line 49"}));
  EXPECT_NE(std::find(printer.PageTexts(1).begin(), printer.PageTexts(1).end(), "Page 2"),
            printer.PageTexts(1).end());
  EndPrintJob();

  // Unnumbered pages are not counted.
  ASSERT_TRUE(BeginPrintJob(nullptr, "Long"));
  PrintState().PageNumber = 0;
  for (int i = 1; i <= perPage + 1; ++i) PrintText("Line", paLeft, {}, 0, true);
  EXPECT_EQ(printer.Pages(), 2);
  EXPECT_EQ(PrintState().PageNumber, 0);
  const std::vector<std::string> second = printer.PageTexts(1);
  EXPECT_EQ(std::count_if(second.begin(), second.end(),
                          [](const std::string& t) { return t.rfind("Page", 0) == 0; }),
            0);
}

TEST_F(PrintTest, EnsureSpaceAndFinishPageBreakOnlyAUsedPage) {
  ASSERT_TRUE(BeginPrintJob(nullptr, "Space"));
  EnsureSpace(1000, 0);  // nothing printed yet: no empty page
  PrintText("one", paLeft, {}, 0, true);
  EnsureSpace(3, 1);
  EXPECT_EQ(printer.Pages(), 1);
  EnsureSpace(60, 0);
  EXPECT_EQ(printer.Pages(), 2);
  EnsureSpace(60, 0);  // the new page holds only its header: breaking again gains nothing
  EXPECT_EQ(printer.Pages(), 2);
  FinishPage(false);
  EXPECT_TRUE(PageFull());
  PrintText("two", paLeft, {}, 0, true);
  EXPECT_EQ(printer.Pages(), 3);
  TRect free;
  EXPECT_EQ(GetFreeRect(0, free), PrintState().LineOffset);
  EXPECT_EQ(free.Top, 300 + PrintState().LineOffset);
  EXPECT_EQ(GetFreeRect(2, free), 2 * LineAdvance);
  EXPECT_EQ(free.Top, 300 + PrintState().LineOffset + 2 * LineAdvance);
  EXPECT_EQ(free.Bottom, 6000);
}

TEST_F(PrintTest, OverlargeTextAndShrunkPagesNeverLoop) {
  ASSERT_TRUE(BeginPrintJob(nullptr, "Huge"));
  PrintText("H", paLeft, {}, 700, true);  // taller than the page below the header, not wider
  EXPECT_EQ(printer.Pages(), 1);
  PrintText("after", paLeft, {}, 0, true);
  EXPECT_EQ(printer.Pages(), 2);
  // Margins changed in the middle of a job leave later pages too small even for the header.
  Settings().MargT = 5.2;
  Settings().MargB = 5.2;
  FinishPage(false);
  PrintText("squeezed", paLeft, {}, 0, true);
  PrintText("again", paLeft, {}, 0, true);
  EXPECT_LE(printer.Pages(), 4);
  EndPrintJob();
}

TEST_F(PrintTest, MarginsLeavingNoRoomRefuseTheJobAndSaySo) {
  struct Case {
    const char* name;
    double left, right, top, bottom;
  };
  const Case cases[] = {
      {"wider than the paper", 5, 5, 0.75, 0.75},
      {"no room for header and line", 0.75, 0.75, 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings().MargL = c.left;
    Settings().MargR = c.right;
    Settings().MargT = c.top;
    Settings().MargB = c.bottom;
    dialog.Requests.clear();
    const int aborted = printer.Aborted;
    EXPECT_FALSE(BeginPrintJob(nullptr, "Small"));
    EXPECT_EQ(printer.Aborted, aborted + 1);
    EXPECT_FALSE(printer.Printing());
    ASSERT_EQ(dialog.Requests.size(), 1u);
    EXPECT_NE(dialog.Requests[0].Text.find("no room"), std::string::npos);
  }
  // Enough for the header and one line.
  Settings().MargT = 4.6;
  Settings().MargB = 4.6;
  EXPECT_TRUE(BeginPrintJob(nullptr, "Small"));
}

TEST_F(PrintTest, BusyPrinterAndPrinterModeFailures) {
  printer.Busy = true;
  dialog.Answer(mrCancel);
  EXPECT_FALSE(BeginPrintJob(nullptr, "Busy"));
  ASSERT_EQ(dialog.Requests.size(), 1u);
  EXPECT_NE(dialog.Requests[0].Text.find("The printer is busy"), std::string::npos);
  EXPECT_EQ(printer.Documents, 0);
  printer.Busy = false;

  printer.DeviceModes = 0;  // found once the printer is selected again
  EXPECT_TRUE(BeginPrintJob(nullptr, "Mode"));
  EndPrintJob();
  printer.DeviceModes = -1;
  try {
    BeginPrintJob(nullptr, "Mode");
    FAIL() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message, "Unable to load printer driver");
  }
  AbortPrintJob();
  printer.DeviceModes = 1;
  printer.ModeLocks = false;
  try {
    BeginPrintJob(nullptr, "Mode");
    FAIL() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message, "Unable to set printer mode");
  }
  AbortPrintJob();
  printer.ModeLocks = true;
  printer.Declines = true;  // no file chosen to print into
  EXPECT_FALSE(BeginPrintJob(nullptr, "Declined"));
  EXPECT_FALSE(printer.Printing());
}

TEST_F(PrintTest, WrappedParagraphsBreakAtBlanks) {
  Settings().MargL = 3.5;  // 901 dots across: 15 characters
  Settings().MargR = 3.5;
  ASSERT_TRUE(BeginPrintJob(nullptr, "Wrap"));
  PrintText("start", paLeft, {}, 0, true);
  printer.Recording().Clear();
  const int top = 300 + PrintState().LineOffset;
  PrintWrapped("alpha beta gamma delta", {}, 0);
  std::vector<std::pair<std::string, std::vector<int>>> placed;
  for (const TCanvasRecord& record : printer.Recording().RecordsOf("TextOut"))
    placed.push_back({record.Text, record.Args});
  const std::vector<std::pair<std::string, std::vector<int>>> expected{
      {"alpha ", {1950, top}},
      {"beta ", {1950 + 360, top}},
      {"gamma ", {1950, top + LineAdvance}},
      {"delta", {1950 + 360, top + LineAdvance}},
  };
  EXPECT_EQ(placed, expected);
  EXPECT_EQ(PrintState().LineOffset + 300, top + 2 * LineAdvance);

  printer.Recording().Clear();
  const int before = PrintState().LineOffset;
  PrintWrapped("", {}, 0);  // one empty line
  EXPECT_EQ(PrintState().LineOffset, before + LineAdvance);
  EXPECT_TRUE(printer.Recording().RecordsOf("TextOut").empty());

  const std::string longWord(20, 'W');  // wider than the page: a line of its own, set smaller
  PrintWrapped("go " + longWord + " on", {}, 0);
  std::vector<std::string> words;
  std::vector<int> lefts;
  for (const TCanvasRecord& record : printer.Recording().RecordsOf("TextOut")) {
    words.push_back(record.Text);
    lefts.push_back(record.Args[0]);
    EXPECT_LE(record.TextBox().Right, PrintState().PageRect.Right) << record.Text;
  }
  EXPECT_EQ(words, (std::vector<std::string>{"go ", longWord + " ", "on"}));
  EXPECT_EQ(lefts, (std::vector<int>{1950, 1950, 1950}));
}

TEST_F(PrintTest, ContentsNameThePagesChaptersBeginOn) {
  ASSERT_TRUE(BeginPrintJob(nullptr, "Report"));
  AddTOCEntry("Ponds", true);
  AddTOCEntry("Pond 1", false);  // nothing printed yet: this page
  PrintText("Pond 1 report", paLeft, {}, 0, true);
  AddTOCEntry("Pond 2", false);  // the page is used: the next one
  FinishPage(true);
  PrintText("Pond 2 report", paLeft, {}, 0, true);
  ASSERT_EQ(PrintState().TOC.size(), 3u);
  EXPECT_EQ(PrintState().TOC[0].Page, -1);
  EXPECT_EQ(PrintState().TOC[1].Page, 1);
  EXPECT_EQ(PrintState().TOC[2].Page, 2);
  const std::string rainfall = PrintState().RainfallHeading;
  PrintTOC();
  EXPECT_EQ(printer.Pages(), 3);
  EXPECT_EQ(BodyTexts(2), (std::vector<std::string>{"TABLE OF CONTENTS", "Ponds", "   1   ", "Pond 1",
                                                    "   2   ", "Pond 2"}));
  const std::vector<std::string> contents = printer.PageTexts(2);
  EXPECT_EQ(contents[0], "Table of Contents");  // in place of the rainfall heading
  EXPECT_EQ(std::count(contents.begin(), contents.end(), "Page 3"), 0);  // unnumbered
  EXPECT_EQ(PrintState().PageNumber, 2);
  EXPECT_EQ(PrintState().RainfallHeading, rainfall);
  const std::vector<TCanvasRecord> heading = printer.PageRecords(2, "TextOut");
  const auto ponds = std::find_if(heading.begin(), heading.end(),
                                  [](const TCanvasRecord& r) { return r.Text == "Ponds"; });
  ASSERT_NE(ponds, heading.end());
  EXPECT_TRUE(ponds->Font.Style.test(fsBold) && ponds->Font.Style.test(fsUnderline));
  EndPrintJob();
  EXPECT_TRUE(PrintState().TOC.empty());
}

TEST_F(PrintTest, ModelPrintJobPrintsWholeLines) {
  InstallPrintJobService();
  TPrintJobService& job = PrintJobService();
  ASSERT_TRUE(job.BeginPrintJob("Messages", nullptr));
  job.PrintText("Calculation Messages", TPrintAlign::Center, TFontStyles().set(fsBold), 1);
  job.PrintText("Right", TPrintAlign::Right, {}, 0);
  job.EndPrintJob();
  SetPrintJobService(nullptr);
  EXPECT_EQ(printer.Title, "Pluvexis Messages");
  EXPECT_EQ(BodyTexts(0), (std::vector<std::string>{"Calculation Messages", "Right"}));
  const std::vector<TCanvasRecord> texts = printer.PageRecords(0, "TextOut");
  EXPECT_EQ(texts.back().Args[0], 4500 - 300);
  EXPECT_EQ(printer.Ended, 1);
}

TEST(QtPrinterTest, TwoPageJobGivesATwoPagePdfAndAnAbortedOneNone) {
  TProgramSettings saved = Settings();
  QTemporaryDir folder;
  const std::string file = QtTextToModel(folder.filePath("job.pdf"));
  {
    TQtPrinter printer(file);
    SetPrinter(&printer);
    ASSERT_TRUE(BeginPrintJob(nullptr, "Two pages"));
    PrintText("First page", paLeft, {}, 0, true);
    FinishPage(false);
    PrintText("Second page", paLeft, {}, 0, true);
    EndPrintJob();
  }
  QFile pdf(folder.filePath("job.pdf"));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  const QString text = QString::fromLatin1(pdf.readAll());
  EXPECT_TRUE(text.startsWith("%PDF"));
  EXPECT_EQ(text.count(QRegularExpression("/Type\\s*/Page\\b(?!s)")), 2);

  const std::string aborted = QtTextToModel(folder.filePath("aborted.pdf"));
  {
    TQtPrinter printer(aborted);
    SetPrinter(&printer);
    ASSERT_TRUE(BeginPrintJob(nullptr, "Aborted"));
    PrintText("Lost", paLeft, {}, 0, true);
    AbortPrintJob();
  }
  SetPrinter(nullptr);
  Settings() = saved;
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"job.pdf"});
}

// The pages of a PDF go to a temporary named as every writer's and held while the job runs: one
// a job killed part-way left is removed by the next job into that PDF, and a live one is never.
TEST(QtPrinterTest, WhatAKilledPdfJobLeftIsRemovedByTheNextJob) {
  TProgramSettings saved = Settings();
  QTemporaryDir folder;
  const std::string file = QtTextToModel(folder.filePath("job.pdf"));
  const std::string killed = file + ".tmp-0123456789ab";
  WriteTestFile(killed, "%PDF-1.4 cut short");
  const timespec hourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, killed.c_str(), hourAgo, 0), 0);
  {
    TQtPrinter printer(file);
    SetPrinter(&printer);
    ASSERT_TRUE(BeginPrintJob(nullptr, "Again"));
    EXPECT_FALSE(std::filesystem::exists(killed));
    const std::vector<std::string> live = TemporariesOf(file);
    ASSERT_EQ(live.size(), 1u) << "the pages stand under a name the next job knows";
    EXPECT_TRUE(HeldByWriter(live[0]));
    EXPECT_TRUE(RemoveStaleTemporaries(file, "").empty());
    PrintText("Whole", paLeft, {}, 0, true);
    EndPrintJob();
  }
  SetPrinter(nullptr);
  Settings() = saved;
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"job.pdf"});
}

TEST(QtPrinterTest, WithoutAPrinterTheJobAsksForAPdfFile) {
  if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "a printer is installed";
  TProgramSettings saved = Settings();
  QTemporaryDir folder;
  const QString chosen = folder.filePath("asked");  // ".pdf" is added
  TQtPrinter printer;
  SetPrinter(&printer);
  // Cancelled: the job is refused.
  QTimer::singleShot(0, [] {
    if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
      dialog->reject();
  });
  EXPECT_FALSE(BeginPrintJob(nullptr, "Asked"));
  EXPECT_FALSE(printer.Printing());
  // A file named: the pages go there.
  QTimer::singleShot(0, [chosen] {
    if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      dialog->selectFile(chosen);
      QMetaObject::invokeMethod(dialog, "accept");
    }
  });
  ASSERT_TRUE(BeginPrintJob(nullptr, "Asked"));
  PrintText("To a file", paLeft, {}, 0, true);
  EndPrintJob();
  SetPrinter(nullptr);
  Settings() = saved;
  EXPECT_TRUE(QFile::exists(chosen + ".pdf"));
}
