// WinTR-20 files written here by column: their storms become rain events and their
// distributions a rainfall file beside the new project.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

#include "ImportTestSupport.h"
#include "exchange/TR20Import.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "runoff/Subcat.h"
#include "runoff/Tc.h"

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// A storm row: name, start hour, depth (in), distribution, AMC and 2-year depth (in).
std::string StormRow(const std::string& name, const std::string& start, const std::string& depth,
                     const std::string& distribution, const std::string& p2) {
  return Columns({{11, name}, {31, start}, {41, depth}, {51, distribution}, {61, "2"}, {71, p2}});
}

const std::string Header = "WinTR-20: Version 1.11";

// A distribution's name line: the name and the time increment (hours).
std::string NameRow(const std::string& name, const std::string& increment) {
  return Columns({{11, name}, {31, increment}});
}

// Rows of values, five to a row from column 21, each ten columns wide.
std::vector<std::string> ValueRows(const std::vector<std::string>& values) {
  std::vector<std::string> rows;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i % 5 == 0) rows.emplace_back();
    std::string& row = rows.back();
    row.resize(20 + 10 * (i % 5), ' ');
    row += values[i];
  }
  return rows;
}

// One row of values, from column 21, each ten columns wide (as many as given).
std::string ValueRow(const std::vector<std::string>& values) {
  std::string row;
  for (std::size_t i = 0; i < values.size(); ++i) {
    row.resize(20 + 10 * i, ' ');
    row += values[i];
  }
  return row;
}

// An hourly 24-hour mass curve: 25 values, rising evenly from 0 to 1.
std::vector<std::string> HourlyValues() {
  std::vector<std::string> values;
  for (int hour = 0; hour <= 24; ++hour) values.push_back(FloatToStrG(hour / 24.0, 4));
  return values;
}

// The lines joined with CR LF, except that the lines from `lfFrom` to `lfTo` (a table pasted in
// from another file) end with a lone LF.
std::string MixedText(const std::vector<std::string>& lines, std::size_t lfFrom, std::size_t lfTo) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i)
    text += lines[i] + (i >= lfFrom && i <= lfTo ? "\n" : "\r\n");
  return text;
}

std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

constexpr double SquareFeetPerSquareMile = 640.0 * 43560.0;

// A subcatchment of 1 sq mi at CN 80 with a Tc of 1 h, added to an imported project to run its
// storms.
TSubcat& AddSquareMileOfCn80(TProject& project) {
  auto& subcat = static_cast<TSubcat&>(*project.CreateNode(ntSubcat));
  subcat.SetLargeAreas(true);
  static_cast<TTcDirect&>(subcat.AppendTcSegment(static_cast<int>(TTcMethod::Direct))).Tc = 3600;
  subcat.AddSubArea({}, {}, {}, {}, SquareFeetPerSquareMile, 80, 0);
  subcat.Changed(true, true, true);
  return subcat;
}

// TR-55's runoff of 5 in of rain on that square mile (eq. 2-3, 2-4: S = 1000/80 - 10 = 2.5 in,
// Q = 4.5^2 / 7 = 2.893 in), cu ft.
double Tr55RunoffOf5Inches() { return (5 - 0.5) * (5 - 0.5) / (5 + 2.0) / 12 * SquareFeetPerSquareMile; }

class Import20WinTest : public ImportTest {
protected:
  TTR20ImportResult Import(const std::string& text) {
    // Each file into a folder without the rainfall file an earlier one wrote, which the import
    // would ask about before replacing it.
    std::filesystem::remove(Folder.Path + "Wtr.pxr");
    return ImportTR20ToFile(Write("Wtr.inp", text), Folder.Path + "Wtr.pxp", nullptr);
  }
  TStringList RainfallLines() const { return SplitTextLines(ReadTestFile(Folder.Path + "Wtr.pxr")); }
  // The imported project opened and saved: the saved bytes must be those the import wrote.
  void ExpectSavedUnchanged() {
    const std::string imported = ReadTestFile(Folder.Path + "Wtr.pxp");
    TProject project;
    ASSERT_TRUE(project.OpenProject(Folder.Path + "Wtr.pxp", false)) << Shown();
    ASSERT_TRUE(project.Save(true));
    project.UnlockFile();
    EXPECT_EQ(ReadTestFile(Folder.Path + "Wtr.pxp"), imported);
  }
};

TEST_F(Import20WinTest, StormsAndACustomDistributionBecomeEventsAndARainfallFile) {
  const TTR20ImportResult result = Import(DeckText({
      "", Header, "Two storms", "A custom curve",
      "STORM ANALYSIS:",
      StormRow("2-Year", "6.0", "3.5", "Type II", "3.2"),
      StormRow("100-Year", "10.0", "7.0", "MyCurve", "5.0"),
      "",
      "RAINFALL DISTRIBUTION:",
      Columns({{11, "MyCurve"}, {31, "6.0"}}),
      Columns({{21, "0.0"}, {31, "0.2"}, {41, "0.6"}, {51, "1.0"}}),
      "",
      "SUB-AREA:"}));
  EXPECT_EQ(result.FailureMessage, "");
  EXPECT_EQ(result.Skipped, 1);

  // Each storm rains from the span's start here: the file's start times move its times alone.
  EXPECT_THAT(result.Messages, Contains("Line 6: storm 2-Year starts at 6 h on the file's clock; here its rain "
                                        "starts at 0 h with the time span, so the storm and its hydrographs are "
                                        "computed whole: add 6 h to a time here to read the file's"));
  EXPECT_THAT(result.Messages, Contains(HasSubstr("Line 7: storm 100-Year starts at 10 h")));
  TProject project;
  ASSERT_TRUE(project.OpenProject(Folder.Path + "Wtr.pxp", false)) << Shown();
  EXPECT_EQ(project.TimeSpanStart, 0);
  EXPECT_EQ(project.TimeSpanEnd, 400 * 360);
  EXPECT_NEAR(project.P2, 3.2 / 12, 1e-14);
  ASSERT_EQ(project.RainEvents.Count(), 2);
  const TRainEvent& first = *project.RainEvents.GetEvent(0);
  EXPECT_EQ(first.Name, "2-Year");
  EXPECT_EQ(first.StormType, "Type II 24-hr");
  EXPECT_EQ(first.StormCurve, "");
  EXPECT_NEAR(first.StormDepth, 3.5 / 12, 1e-14) << "as written, to 15 digits";
  const TRainEvent& second = *project.RainEvents.GetEvent(1);
  EXPECT_EQ(second.StormType, "Wtr");
  EXPECT_EQ(second.StormCurve, "MyCurve");
  EXPECT_THAT(project.Notes, Contains("Imported from " + Header));
  EXPECT_THAT(project.Notes, Contains("Skipped SUB-AREA:"));
  EXPECT_EQ(result.Messages.back(), "Only rainfall events are imported from WinTR-20 files: 2 events");

  EXPECT_EQ(SplitTextLines(ReadTestFile(Folder.Path + "Wtr.pxr")),
            (TStringList{"Name=Wtr", "Comment=Imported from WinTR-20 file Wtr", "Smoothing=False", "",
                         "Curve=MyCurve", "Duration=18", "Depth= 0 0.2 0.6 1"}));
  // The custom curve's cumulative rain at its own points: 0, 0.2, 0.6 and 1 of 7 in, 6 h apart.
  ASSERT_TRUE(project.SelectEvent("100-Year"));
  const double depth = 7.0 / 12;
  const double fractions[] = {0, 0.2, 0.6, 1.0};
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(project.CumulativeRainfall(i * 6 * 3600.0), fractions[i] * depth, 1e-12) << i;
}

// A distribution that ends with the file, before its closing 0 or an empty name, stops there.
TEST_F(Import20WinTest, ADistributionEndingWithTheFileStopsThere) {
  const TTR20ImportResult result = Import(DeckText({
      Header, "title", "title", "RAINFALL DISTRIBUTION:", Columns({{11, "Open"}, {31, "1.0"}}),
      Columns({{21, "0.0"}, {31, "0.5"}, {41, "1.0"}})}));
  EXPECT_EQ(result.FailureMessage, "");
  const TStringList lines = SplitTextLines(ReadTestFile(Folder.Path + "Wtr.pxr"));
  EXPECT_THAT(lines, Contains("Depth= 0 0.5 1"));
  EXPECT_THAT(lines, Contains("Duration=2"));
}

TEST_F(Import20WinTest, FilesThatAreNotWinTR20AreRefused) {
  EXPECT_THAT(Import(DeckText({Header, "one more"})).FailureMessage, HasSubstr("File is empty: "));
  EXPECT_THAT(Import(DeckText({"WinTR20", "a", "b"})).FailureMessage,
              HasSubstr("Missing WinTR-20 header in "));
}

// Files as WinTR-20 and hand editing leave them: every curve and storm read whole, and the
// imported project saves unchanged.
TEST_F(Import20WinTest, FilesAsOtherProgramsWriteThem) {
  const std::vector<std::string> hourly = ValueRows(HourlyValues());
  struct TCase {
    const char* Name;
    std::string Text;
    TStringList Expected;  // lines the rainfall file holds
    int Curves;
    int Events;
  };
  const TCase cases[] = {
      {"a table pasted in with LF line ends into a CR LF file",
       MixedText(Concat({{Header, "t", "t", "RAINFALL DISTRIBUTION:", NameRow("Pasted", "1.0")},
                         ValueRows({"0.0", "0.2", "0.6", "0.9", "1.0", "1.0"}),
                         {NameRow("Second", "2.0")}, ValueRows({"0", "0.5", "1"}),
                         {"", "STORM ANALYSIS:", StormRow("5-Yr", "0", "4.0", "Pasted", "3.0")}}),
                 5, 6),
       {"Curve=Pasted", "Duration=5", "Depth= 0 0.2 0.6 0.9 1", "Depth= 1", "Curve=Second",
        "Duration=4", "Depth= 0 0.5 1"},
       2, 1},
      {"a storm delayed by an hour starts with zeros; titles with trailing blanks and a tab",
       DeckText({Header + "   ", "Title  \t ", "  second title  ", "RAINFALL DISTRIBUTION:", NameRow("Late", "0.5"),
                 ValueRows({"0", "0", "0", "0.5", "1.0"})[0], ""}),
       {"Curve=Late", "Duration=2", "Depth= 0 0 0 0.5 1"}, 1, 0},
      {"25 values, a blank line, then a section header",
       DeckText({Header, "t", "t", "RAINFALL DISTRIBUTION:", NameRow("Hourly", "1.0"), hourly[0],
                 hourly[1], hourly[2], hourly[3], hourly[4], "", "GLOBAL OUTPUT:"}),
       {"Curve=Hourly", "Duration=24", "Depth= 0 0.04167 0.08333 0.125 0.1667"}, 1, 0},
      {"a line of blanks ends the storm analysis",
       DeckText({Header, "t", "t", "STORM ANALYSIS:", StormRow("2-Yr", "0", "3.0", "Type II", "3.0"),
                 "      ", "RAINFALL DISTRIBUTION:", NameRow("After", "1.0"),
                 ValueRows({"0", "1"})[0], "  \t  ", "DIMENSIONLESS UNIT HYDROGRAPH:"}),
       {"Curve=After", "Depth= 0 1"}, 1, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TTR20ImportResult result = Import(c.Text);
    EXPECT_EQ(result.FailureMessage, "");
    const TStringList lines = RainfallLines();
    for (const std::string& line : c.Expected) EXPECT_THAT(lines, Contains(line));
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.rfind("Curve=", 0) == 0; }),
              c.Curves);
    TProject project;
    ASSERT_TRUE(project.OpenProject(Folder.Path + "Wtr.pxp", false)) << Shown();
    EXPECT_EQ(project.RainEvents.Count(), c.Events);
    for (int i = 0; i < project.RainEvents.Count(); ++i) {
      const TRainEvent& event = *project.RainEvents.GetEvent(i);
      EXPECT_EQ(event.AMC, 2) << event.Name;
      ASSERT_TRUE(project.SelectEvent(event.Name));
      EXPECT_NEAR(project.CumulativeRainfall(48 * 3600.0), event.StormDepth, 1e-12) << event.Name;
    }
    project.UnlockFile();
    ExpectSavedUnchanged();
  }
}

// The hourly table of 25 values keeps all 25 and the table after it: 24 hours at 1 h.
TEST_F(Import20WinTest, AnHourlyTableAndTheNextAreBothCurves) {
  const std::vector<std::string> hourly = ValueRows(HourlyValues());
  const TTR20ImportResult result = Import(DeckText({Header, "t", "t", "RAINFALL DISTRIBUTION:",
      NameRow("Hourly", "1.0"), hourly[0], hourly[1], hourly[2], hourly[3], hourly[4],
      NameRow("Next", "6.0"), ValueRows({"0", "0.5", "1"})[0]}));
  EXPECT_EQ(result.FailureMessage, "");
  EXPECT_EQ(RainfallLines(),
            (TStringList{"Name=Wtr", "Comment=Imported from WinTR-20 file Wtr", "Smoothing=False", "",
                         "Curve=Hourly", "Duration=24", "Depth= 0 0.04167 0.08333 0.125 0.1667",
                         "Depth= 0.2083 0.25 0.2917 0.3333 0.375",
                         "Depth= 0.4167 0.4583 0.5 0.5417 0.5833",
                         "Depth= 0.625 0.6667 0.7083 0.75 0.7917",
                         "Depth= 0.8333 0.875 0.9167 0.9583 1", "", "Curve=Next",
                         "Duration=12", "Depth= 0 0.5 1"}));
}

// Two storms of one name, and one without a name: each kept under a name of its own, and the
// change named in the messages.
TEST_F(Import20WinTest, DuplicateAndEmptyStormNamesAreMadeUnique) {
  const TTR20ImportResult result = Import(DeckText({Header, "t", "t", "STORM ANALYSIS:",
      StormRow("100-Yr", "0", "5.0", "Type II", "3.0"), StormRow("100-yr", "0", "6.0", "Type II", "3.0"),
      StormRow("", "0", "7.0", "Type II", "3.0"), ""}));
  EXPECT_EQ(result.FailureMessage, "");
  EXPECT_THAT(result.Messages, Contains("Event 100-yr imported as 100-yr (2) (line 6; the event of line 5 has the name)"));
  TProject project;
  ASSERT_TRUE(project.OpenProject(Folder.Path + "Wtr.pxp", false)) << Shown();
  ASSERT_EQ(project.RainEvents.Count(), 3);
  const char* names[] = {"100-Yr", "100-yr (2)", "Storm"};
  const double depths[] = {5, 6, 7};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(project.RainEvents.GetEvent(i)->Name, names[i]);
    EXPECT_NEAR(project.RainEvents.GetEvent(i)->StormDepth, depths[i] / 12, 1e-14);
  }
}

// The lines of a WinTR-20 file as the program writes it: two storms (the larger first, as a file
// lists them when written by hand), a custom distribution, and two sections not converted.
std::vector<std::string> PlainFile() {
  return Concat({{Header, "Two storms", "A custom curve", "", "SUB-AREA:",
                  Columns({{11, "Area1"}, {21, "Outlet"}, {31, "0.5"}, {41, "75"}}), "",
                  "STORM ANALYSIS:", StormRow("100-Yr", "0.0", "7.0", "MyCurve", "3.2"),
                  StormRow("10-Yr", "0.0", "5.0", "Type II", "3.2"), "", "RAINFALL DISTRIBUTION:",
                  NameRow("MyCurve", "1.0")},
                 ValueRows({"0.0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1.0"}),
                 {"", "GLOBAL OUTPUT:", Columns({{11, "2.0"}})}});
}

std::string Joined(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// The rainfall file with each curve's values on one line, however many the rows held.
TStringList CurveValues(const TStringList& lines) {
  TStringList merged;
  for (const std::string& line : lines) {
    if (line.rfind("Depth=", 0) == 0 && !merged.empty() && merged.back().rfind("Depth=", 0) == 0)
      merged.back() += line.substr(6);
    else
      merged.push_back(line);
  }
  return merged;
}

// Variants of one file as programs, transfers and hand edits leave it: each imports the same
// events and curves as the plain file, whose project it matches byte for byte unless a line was
// reported; the project saves and reopens unchanged, its events in the project's order.
TEST_F(Import20WinTest, VariantsImportAsThePlainFile) {
  const std::vector<std::string> plain = PlainFile();
  const std::size_t firstStorm = 8, firstRow = 13;  // indexes in the plain file's lines
  using TEdit = std::function<void(std::vector<std::string>&)>;
  const auto insert = [](std::size_t after, const std::string& line) -> TEdit {
    return [=](std::vector<std::string>& lines) { lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(after) + 1, line); };
  };
  const auto rename = [](const std::string& from, const std::string& to) -> TEdit {
    return [=](std::vector<std::string>& lines) { std::replace(lines.begin(), lines.end(), from, to); };
  };
  struct TCase {
    const char* Name;
    std::vector<TEdit> Edits;
    const char* LineEnd;
    const char* Reported;  // the note of a line reported; empty: none
  };
  const TCase cases[] = {
      {"CR CR LF line ends (a CR LF file converted once more)", {}, "\r\r\n", ""},
      {"a blank line right after each converted header",
       {insert(firstRow - 2, ""), insert(firstStorm - 1, "")}, "\r\n", ""},
      {"a blank line inside the rainfall table", {insert(firstRow, "")}, "\r\n", ""},
      {"a line of blanks inside the rainfall table", {insert(firstRow + 1, "          ")}, "\n", ""},
      {"ten values a row",
       {[&](std::vector<std::string>& lines) {
         const auto at = lines.begin() + static_cast<std::ptrdiff_t>(firstRow);
         lines.erase(at, at + 3);
         lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(firstRow),
                      {ValueRow({"0.0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9"}),
                       ValueRow({"1.0"})});
       }},
       "\r\n", ""},
      {"a note among the storms", {insert(firstStorm, "* depth from NOAA Atlas 14, 2023")}, "\r\n",
       "Skipped line 10: * depth from NOAA Atlas 14, 2023"},
      {"section names in another case",
       {rename("STORM ANALYSIS:", "storm analysis:"), rename("RAINFALL DISTRIBUTION:", "Rainfall Distribution:")},
       "\r\n", ""},
      {"a section header moved right by a blank", {rename("STORM ANALYSIS:", " STORM ANALYSIS:")}, "\r\n", ""},
      {"section names with their blanks doubled and a blank before the colon",
       {rename("STORM ANALYSIS:", "STORM  ANALYSIS:"), rename("RAINFALL DISTRIBUTION:", "RAINFALL   DISTRIBUTION :")},
       "\r\n", ""},
      // Names match in any case, a standard storm's as any other.
      {"a standard distribution in capitals",
       {rename(StormRow("10-Yr", "0.0", "5.0", "Type II", "3.2"), StormRow("10-Yr", "0.0", "5.0", "TYPE II", "3.2"))},
       "\r\n", ""},
      {"a standard distribution in small letters",
       {rename(StormRow("10-Yr", "0.0", "5.0", "Type II", "3.2"), StormRow("10-Yr", "0.0", "5.0", "type ii", "3.2"))},
       "\r\n", ""},
      {"page breaks at the start of lines, as a printout has them",
       {[](std::vector<std::string>& lines) {
         lines[7] = "\f" + lines[7];
         lines[13] = "\f" + lines[13];
       }},
       "\r\n", ""},
  };

  ASSERT_EQ(Import(Joined(plain)).FailureMessage, "");
  const std::string plainProject = ReadTestFile(Folder.Path + "Wtr.pxp");
  const TStringList plainCurves = CurveValues(RainfallLines());
  {
    TProject project;
    ASSERT_TRUE(project.OpenProject(Folder.Path + "Wtr.pxp", false)) << Shown();
    ASSERT_EQ(project.RainEvents.Count(), 2);
    EXPECT_EQ(project.RainEvents.GetEvent(0)->Name, "10-Yr") << "in the order the project reads them";
    EXPECT_EQ(project.RainEvents.GetEvent(1)->Name, "100-Yr");
    EXPECT_EQ(project.RainEvents.GetEvent(1)->StormCurve, "MyCurve");
  }
  ExpectSavedUnchanged();
  EXPECT_THAT(plainCurves, Contains("Depth= 0 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1"));
  EXPECT_THAT(plainCurves, Contains("Duration=10"));

  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::string> lines = plain;
    for (const TEdit& edit : c.Edits) edit(lines);
    const TTR20ImportResult result = Import(Joined(lines, c.LineEnd));
    ASSERT_EQ(result.FailureMessage, "");
    EXPECT_EQ(CurveValues(RainfallLines()), plainCurves);
    if (*c.Reported) {
      EXPECT_EQ(result.Skipped, 3);
      EXPECT_THAT(result.Messages, Contains(c.Reported));
      TProject project;
      ASSERT_TRUE(project.OpenProject(Folder.Path + "Wtr.pxp", false)) << Shown();
      EXPECT_THAT(project.Notes, Contains(c.Reported));
      EXPECT_EQ(project.RainEvents.Count(), 2);
    } else {
      EXPECT_EQ(result.Skipped, 2);
      EXPECT_EQ(ReadTestFile(Folder.Path + "Wtr.pxp"), plainProject);
    }
    ExpectSavedUnchanged();
  }
}

// Files the import refuses whole, naming the file and the line: nothing is written.
TEST_F(Import20WinTest, RefusedFilesWriteNothing) {
  const std::vector<std::string> plain = PlainFile();
  const auto edited = [&](std::size_t index, const std::string& line) {
    std::vector<std::string> lines = plain;
    lines[index] = line;
    return Joined(lines);
  };
  const auto copied = [&](int line, int after) { return Joined(WithLineAgain(plain, line, after)); };
  struct TCase {
    const char* Name;
    std::string Text;
    const char* Message;
    int Line;
  };
  // Characters ANSI text has no form for (U+505C, U+8ECA: "stop", "park"), put in for "Z".
  const auto unmapped = [](std::string line) {
    for (std::size_t at = line.find('Z'); at != std::string::npos; at = line.find('Z'))
      line.replace(at, 1, at % 2 == 0 ? "\xE5\x81\x9C" : "\xE8\xBB\x8A");
    return line;
  };
  const TCase cases[] = {
      // Both names would read "??": one storm would pass for the other.
      {"two storm names no ANSI text can hold",
       [&] {
         std::vector<std::string> lines = plain;
         lines[8] = unmapped(StormRow("ZZ", "0.0", "7.0", "MyCurve", "3.2"));
         lines[9] = unmapped(StormRow("ZZ", "0.0", "5.0", "Type II", "3.2"));
         return Joined(lines);
       }(),
       "Storm name '<U+505C><U+8ECA>' in columns 11-20 has characters ANSI text has no form for, and a name "
       "is kept as written or not at all",
       9},
      {"a distribution a storm names", edited(8, unmapped(StormRow("100-Yr", "0.0", "7.0", "MyCurveZ", "3.2"))),
       "Rainfall distribution name 'MyCurve<U+8ECA>' in columns 51-60", 9},
      {"a distribution's own name", edited(12, unmapped(NameRow("MyCurveZ", "1.0"))),
       "Rainfall distribution name 'MyCurve<U+8ECA>' in columns 11-20", 13},
      {"a depth with a decimal comma", edited(8, StormRow("100-Yr", "0.0", "7,000", "MyCurve", "3.2")),
       "Invalid rain depth: '7,000'", 9},
      {"a start time with a decimal comma", edited(9, StormRow("10-Yr", "0,5", "5.0", "Type II", "3.2")),
       "Invalid start time: '0,5'", 10},
      {"a table value with a decimal comma", edited(14, ValueRow({"0.5", "0,6", "0.7", "0.8", "0.9"})),
       "Invalid rainfall value '0,6'", 15},
      {"a blank field between table values", edited(14, ValueRow({"0.5", "", "0.7", "0.8", "0.9"})),
       "Blank field between rainfall values", 15},
      {"a storm row with more than its fields", edited(9, StormRow("10-Yr", "0.0", "5.0", "Type II", "3.2") + std::string(12, ' ') + "x"),
       "Storm row holds more than its fields: 'x'", 10},
      {"a section's name without its colon", edited(7, "Storm Analysis"),
       "Storm Analysis is a section's name without its colon: write it Storm Analysis:", 8},
      {"a storm section's name run together", edited(7, "STORMANALYSIS:"),
       "STORMANALYSIS: is no section name the import reads; it resembles STORM ANALYSIS:", 8},
      {"a distribution section's name hyphenated", edited(11, "RAINFALL-DISTRIBUTION:"),
       "it resembles RAINFALL DISTRIBUTION:", 12},
      // Spelt a letter or two otherwise, a section read would be passed over with all its storms.
      {"a storm section's name in the plural", edited(7, "STORM ANALYSES:"),
       "STORM ANALYSES: is no section name the import reads; it resembles STORM ANALYSIS:", 8},
      {"a distribution section's name with two letters swapped", edited(11, "RAINFALL DISTRIBTUION:"),
       "it resembles RAINFALL DISTRIBUTION:", 12},
      // A blank nobody can tell from a space is named by its code point, not printed as one.
      {"a storm section's name holding a no-break space", edited(7, "STORM\xC2\xA0" "ANALYSIS:"),
       "STORM<U+00A0>ANALYSIS: is no section name the import reads; it resembles STORM ANALYSIS:", 8},
      {"a storm section without storms", Joined({Header, "t", "t", "STORM ANALYSIS:", "", "GLOBAL OUTPUT:"}),
       "STORM ANALYSIS: holds no storm", 4},
      // Written, the depth would be one the project reader refuses: the project would not open.
      {"a depth beyond any storm", edited(8, StormRow("100-Yr", "0.0", "1.2E17", "MyCurve", "3.2")),
       "Value out of range", 9},
      // A storm row must give what its storm needs; 1e30 fits no whole number, and is checked first.
      {"a blank rain depth", edited(8, StormRow("100-Yr", "0.0", "", "MyCurve", "3.2")),
       "Missing rain depth in columns 41-50", 9},
      {"a rain depth of 0", edited(8, StormRow("100-Yr", "0.0", "0", "MyCurve", "3.2")), "Invalid rain depth: '0'", 9},
      {"moisture condition 0", edited(9, Columns({{11, "10-Yr"}, {31, "0"}, {41, "5"}, {51, "Type II"}, {61, "0"}})),
       "Antecedent moisture condition 0 out of range (1 to 3, whole numbers)", 10},
      {"moisture condition 5", edited(9, Columns({{11, "10-Yr"}, {31, "0"}, {41, "5"}, {51, "Type II"}, {61, "5"}})),
       "Antecedent moisture condition 5 out of range", 10},
      {"moisture condition 1e30", edited(9, Columns({{11, "10-Yr"}, {31, "0"}, {41, "5"}, {51, "Type II"}, {61, "1e30"}})),
       "Value out of range: 1e30", 10},
      {"a blank moisture condition", edited(9, Columns({{11, "10-Yr"}, {31, "0"}, {41, "5"}, {51, "Type II"}})),
       "Missing antecedent moisture condition in columns 61-70", 10},
      {"a storm naming a distribution the file does not define",
       edited(8, StormRow("100-Yr", "0.0", "7.0", "MyCurv", "3.2")),
       "The storm names the rainfall distribution MyCurv, which the file does not define", 9},
      {"a storm naming a standard distribution there is no file of",
       edited(9, StormRow("10-Yr", "0.0", "5.0", "Type IX", "3.2")), "no rainfall file Type IX 24-hr", 10},
      {"a distribution given twice",
       Joined(Concat({PlainFile(), {"RAINFALL DISTRIBUTION:", NameRow("mycurve", "2.0"), ValueRow({"0", "1"})}})),
       "Rainfall distribution mycurve is given twice (lines 13 and 21)", 21},
      {"a row shorter than the rows around it",
       Joined(Concat({{Header, "t", "t", "RAINFALL DISTRIBUTION:", NameRow("Short", "1.0")},
                      ValueRows({"0", "0.1", "0.2", "0.3", "0.4"}), {ValueRow({"0.5", "0.6", "0.7"})},
                      ValueRows({"0.8", "0.85", "0.9", "0.95", "1"})})),
       "Row holds 3 values, the rows before it 5: a value is missing", 7},
      // A row pasted twice, next to itself or far from it, is named as the copy it is with both
      // lines, not by the row before it or the lengths of the rows.
      {"a distribution row given twice", copied(14, 14),
       "Rainfall distribution MyCurve row given twice (lines 14 and 15 are the same)", 15},
      {"a distribution row given again after its last", copied(14, 16),
       "Rainfall distribution MyCurve row given twice (lines 14 and 17 are the same)", 17},
      {"a distribution's short last row given again before its first", copied(16, 13),
       "Rainfall distribution MyCurve row given twice (lines 14 and 17 are the same)", 17},
      // A row of values begun a column early reads its first value as a distribution's name: it
      // is named, not the distribution before it, left without values.
      {"the first row of values begun a column early", edited(13, ValueRow({"0.0", "0.1", "0.2", "0.3", "0.4"}).substr(1)),
       "'0.0' runs across columns 20 and 21, where one field ends and the next begins", 14},
      {"a row of values begun a column early", edited(14, ValueRow({"0.5", "0.6", "0.7", "0.8", "0.9"}).substr(1)),
       "'0.5' runs across columns 20 and 21", 15},
      {"a row of one value begun a column early", edited(15, ValueRow({"1.0"}).substr(1)),
       "'1.0' runs across columns 20 and 21", 16},
      {"a row of values begun nine columns early",
       edited(13, std::string(11, ' ') + "0         0.1       0.2       0.3       0.4"),
       "Text in columns 21-30 of a distribution's name line: '0.1'", 14},
      {"a name line with text after its time increment", edited(12, NameRow("MyCurve", "1.0") + "       hr"),
       "Text after the time increment of a distribution's name line: 'hr' in columns 41-50", 13},
      // Layout that is no data.
      {"a row written with tabs", edited(14, "\t\t0.5\t0.6\t0.7\t0.8\t0.9"), "<TAB> in column 1", 15},
      {"a NUL before a storm row", edited(9, std::string(1, '\0') + PlainFile()[9]), "<NUL> in column 1", 10},
      {"a file cut inside its last value", Joined(PlainFile()).substr(0, Joined(PlainFile()).find("GLOBAL")) +
                                               "RAINFALL DISTRIBUTION:\r\n" + NameRow("Late", "1.0") + "\r\n" +
                                               ValueRow({"0", "0.5", "0.7"}),
       "The file ends inside its last line, without a line end", 20},
      // Cut inside a section the import passes over, the file lost every storm after the cut: as
      // much a file cut short as one cut inside a storm row.
      {"a file cut inside a section not read, before its storms",
       Joined(PlainFile()).substr(0, Joined(PlainFile()).find("Outlet") + 3),
       "The file ends inside its last line, without a line end", 6},
      {"a file cut inside its last section, not read",
       Joined(PlainFile()).substr(0, Joined(PlainFile()).size() - 2),
       "The file ends inside its last line, without a line end", 19},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TTR20ImportResult result = Import(c.Text);
    EXPECT_THAT(result.FailureMessage, HasSubstr(c.Message));
    EXPECT_THAT(result.FailureMessage, HasSubstr("Wtr.inp, line " + IntToStr(c.Line)));
    EXPECT_FALSE(std::filesystem::exists(Folder.Path + "Wtr.pxp"));
    EXPECT_FALSE(std::filesystem::exists(Folder.Path + "Wtr.pxr"));
  }
  // UTF-16 text is named as such, not read as a file without a header.
  std::string wide = "\xFF\xFE";
  for (char c : Joined(plain)) wide += std::string{c, '\0'};
  EXPECT_THAT(Import(wide).FailureMessage, HasSubstr("is UTF-16 text, which is not read"));
}

// A file that defines a distribution of a standard storm's name runs its own, which is said with
// both lines; the standard storm of that name ran instead without a word.
TEST_F(Import20WinTest, AFilesOwnDistributionOfAStandardNameIsTheOneRun) {
  const TTR20ImportResult result = Import(Joined(Concat(
      {{Header, "t", "t", "STORM ANALYSIS:", StormRow("10-Yr", "0.0", "5.0", "Type II", "3.2"),
        StormRow("2-Yr", "0.0", "3.0", "type ii", "3.2"), StormRow("1-Yr", "0.0", "2.0", "Type III", "3.2"), "",
        "RAINFALL DISTRIBUTION:", NameRow("TYPE II", "6.0"), ValueRow({"0", "0.5", "0.75", "1"})}})));
  ASSERT_EQ(result.FailureMessage, "");
  EXPECT_THAT(result.Messages, Contains("Line 5: storm 10-Yr runs the file's own distribution TYPE II (line 10), "
                                        "not the standard storm Type II 24-hr of the same name"));
  EXPECT_THAT(result.Messages, Contains(HasSubstr("Line 6: storm 2-Yr runs the file's own distribution TYPE II")));
  TProject project;
  ASSERT_TRUE(project.OpenProject(Folder.Path + "Wtr.pxp", false)) << Shown();
  for (const char* name : {"10-Yr", "2-Yr"}) {
    SCOPED_TRACE(name);
    const TRainEvent* event = project.RainEvents.FindByName(name);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->StormType, "Wtr");
    EXPECT_EQ(event->StormCurve, "TYPE II");
    // Half the rain by 6 h, as the file's own curve has it: Type II 24-hr gives 0.5 only at 12 h.
    ASSERT_TRUE(project.SelectEvent(name));
    EXPECT_NEAR(project.CumulativeRainfall(6 * 3600.0), 0.5 * event->StormDepth, 1e-12);
  }
  const TRainEvent* standard = project.RainEvents.FindByName("1-Yr");
  ASSERT_NE(standard, nullptr);
  EXPECT_EQ(standard->StormType, "Type III 24-hr");
  EXPECT_EQ(standard->StormCurve, "");
  project.UnlockFile();
}

// Text the reader does not use is named: a storm name longer than its field, and text in the
// field after the name.
TEST_F(Import20WinTest, TextInTheUnreadFieldIsNamed) {
  std::vector<std::string> lines = PlainFile();
  lines[8] = Columns({{11, "100-Year-24h"}, {31, "0.0"}, {41, "7.0"}, {51, "MyCurve"}, {61, "2"}, {71, "3.2"}});
  lines[9] = Columns({{11, "10-Yr"}, {23, "rev 2"}, {31, "0.0"}, {41, "5.0"}, {51, "Type II"}, {61, "2"}, {71, "3.2"}});
  const TTR20ImportResult result = Import(Joined(lines));
  ASSERT_EQ(result.FailureMessage, "");
  EXPECT_THAT(result.Messages, Contains("Line 9: storm name '100-Year-2' is cut at its field's end (column 20); "
                                        "'4h' in columns 21-30 is not read"));
  EXPECT_THAT(result.Messages, Contains("Line 10: 'rev 2' in columns 21-30 is not read"));
}

// A title is no name: one holding a character ANSI text has no form for goes into the notes as
// it reads, with "?", which is said.
TEST_F(Import20WinTest, ATitleWithoutAnAnsiFormIsSaid) {
  std::vector<std::string> lines = PlainFile();
  lines[1] = "Two storms at the " "\xE5\x81\x9C" " lot";
  const TTR20ImportResult result = Import(Joined(lines));
  ASSERT_EQ(result.FailureMessage, "");
  EXPECT_THAT(result.Messages, Contains("Line 2 goes into the project notes as ANSI text reads it (the line holds "
                                        "U+505C, which ANSI text has no form for: it reads as ?)"));
  TProject project;
  ASSERT_TRUE(project.OpenProject(Folder.Path + "Wtr.pxp", false)) << Shown();
  EXPECT_THAT(project.Notes, Contains("Two storms at the ? lot"));
}

// The end of the import says what a WinTR-20 file brings in: each section read with its lines and
// anything it lost, the sections not read by name, and the line the file ended at: a file with no
// mark of its end is never said to be read whole.
TEST_F(Import20WinTest, TheEndOfTheImportSaysWhatCameIn) {
  const TTR20ImportResult whole = Import(DeckText({Header, "t", "t", "STORM ANALYSIS:",
      StormRow("2-Yr", "0", "3.0", "Type II", "3.0"), ""}));
  EXPECT_EQ(whole.Messages, (TStringList{"Wtr.inp read to its last line, line 6",
                                         "STORM ANALYSIS: lines 4-6 read: 1 storm, nothing lost",
                                         "Only rainfall events are imported from WinTR-20 files: 1 events"}));
  const TTR20ImportResult partial = Import(Joined(PlainFile()));
  EXPECT_THAT(partial.Messages, Contains("Lines 13-17: distribution MyCurve, 11 values at 1 h, the last 1"));
  EXPECT_THAT(partial.Messages, Contains("[68] Warning: Input data skipped"));
  EXPECT_THAT(partial.Messages, Contains("STORM ANALYSIS: lines 8-11 read: 2 storms, nothing lost"));
  EXPECT_THAT(partial.Messages, Contains("RAINFALL DISTRIBUTION: lines 12-17 read: 1 distribution, nothing lost"));
  EXPECT_THAT(partial.Messages,
              Contains("Sections not read (the import takes rainfall alone): SUB-AREA: lines 5-7, "
                                       "GLOBAL OUTPUT: lines 18-19"));
  EXPECT_EQ(partial.Messages.back(), "Only rainfall events are imported from WinTR-20 files: 2 events");
  // A line a read section could not use is said plainly, as what that section lost.
  std::vector<std::string> lines = PlainFile();
  lines.insert(lines.begin() + 9, "* from the county's table");
  const TTR20ImportResult lost = Import(Joined(lines));
  EXPECT_THAT(lost.Messages, Contains("STORM ANALYSIS: lines 8-12 read: 2 storms; lost line 10"));
}

// Tables the storm reader cannot use are refused at their line, not at the first run.
TEST_F(Import20WinTest, UnusableTablesAreRefusedWithTheirLine) {
  struct TCase {
    const char* Name;
    std::string Text;
    const char* Message;
    int Line;
    std::string AfterLine = "";  // what the message says after the line's number
  };
  const TCase cases[] = {
      // Named at the user's row, not at a line of the rainfall file the import makes.
      {"a falling curve", DeckText({Header, "t", "t", "RAINFALL DISTRIBUTION:", NameRow("Down", "1"),
                                    ValueRows({"0", "0.2", "0.3", "0.4", "0.5"})[0],
                                    ValueRows({"0.6", "0.4", "1"})[0]}),
       "Rainfall curve Down refused: Mass curve can't decrease in ", 7},
      {"a value that is no number",
       DeckText({Header, "t", "t", "RAINFALL DISTRIBUTION:", NameRow("Bad", "1"),
                 ValueRows({"0", "0.5", "x1", "1"})[0]}),
       "Invalid rainfall value 'x1' in ", 6},
      {"a value with a Unicode minus",
       DeckText({Header, "t", "t", "RAINFALL DISTRIBUTION:", NameRow("Bad", "1"),
                 ValueRows({"0", "0.5", "1", "\xE2\x88\x92" "1"})[0]}),
       "Invalid rainfall value '?1' in ", 6,
       " (the line holds U+2212, which ANSI text has no form for: it reads as ?)"},
      {"a name line without values",
       DeckText({Header, "t", "t", "RAINFALL DISTRIBUTION:", NameRow("Empty", "1"), ""}),
       "Rainfall distribution Empty has no values in ", 5},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TTR20ImportResult result = Import(c.Text);
    EXPECT_THAT(result.FailureMessage, HasSubstr(c.Message));
    EXPECT_THAT(result.FailureMessage, HasSubstr("Wtr.inp, line " + IntToStr(c.Line) + c.AfterLine));
  }
}

// A section given twice is read and summed up twice; a storm longer than the span the import
// gives a 24-hour storm gets a span that covers it and the fall of its hydrographs, and says so.
TEST_F(Import20WinTest, SectionsGivenTwiceAndLongStorms) {
  const TTR20ImportResult twice = Import(DeckText({Header, "t", "t", "STORM ANALYSIS:",
      StormRow("2-Yr", "0", "3.0", "Type II", "3.0"), "", "STORM ANALYSIS:",
      StormRow("10-Yr", "0", "5.0", "Type II", "3.0"), ""}));
  ASSERT_EQ(twice.FailureMessage, "");
  EXPECT_THAT(twice.Messages, Contains("STORM ANALYSIS: lines 4-6 read: 1 storm, nothing lost"));
  EXPECT_THAT(twice.Messages, Contains("STORM ANALYSIS: lines 7-9 read: 1 storm, nothing lost"));
  EXPECT_EQ(twice.Messages.back(), "Only rainfall events are imported from WinTR-20 files: 2 events");
  // A storm row without its 2-year rainfall leaves the project's P2 unset, which is said.
  const TTR20ImportResult noP2 = Import(DeckText({Header, "t", "t", "STORM ANALYSIS:",
      StormRow("2-Yr", "0", "3.0", "Type II", ""), ""}));
  EXPECT_THAT(noP2.Messages, Contains("Line 5: no 2-year rainfall depth in columns 71-80: the project's P2 is left unset"));

  // 25 values 3 h apart: a 72-hour storm, which rains past the 40 hours of 400 steps.
  const TTR20ImportResult longer = Import(Joined(Concat(
      {{Header, "t", "t", "STORM ANALYSIS:", StormRow("100-Yr", "0", "7.0", "Long", "3.0"), "",
        "RAINFALL DISTRIBUTION:", NameRow("Long", "3")},
       ValueRows(HourlyValues())})));
  ASSERT_EQ(longer.FailureMessage, "");
  EXPECT_THAT(longer.Messages, Contains("Time span 0 h to 88 h: it covers the longest storm, 100-Yr (line 5), "
                                        "which rains for 72 h, and 16 h more for its hydrographs to fall"));
  TProject project;
  ASSERT_TRUE(project.OpenProject(Folder.Path + "Wtr.pxp", false)) << Shown();
  EXPECT_EQ(project.TimeSpanEnd, 88 * 3600);
}

// A storm's start time is where the file's clock starts its rain: here every storm rains from
// the start of the time span, so a start moves the storm's times alone. Each storm is computed
// whole and its hydrographs fall within the span, so 5 in on 1 sq mi of CN 80 runs off TR-55's
// volume (eq. 2-3, 2-4: S = 2.5 in, Q = 4.5^2 / 7 = 2.893 in) whatever the start: a start of
// 30 h once left every peak 0, one of 1 h lost 8 %, one of 10 h 0.44 % without a word.
TEST_F(Import20WinTest, StormsAreComputedWholeWhateverTheirStartTime) {
  // A burst of 0.9 hours: ten values 0.1 h apart.
  const std::vector<std::string> burst =
      ValueRows({"0", "0.05", "0.15", "0.3", "0.5", "0.7", "0.85", "0.93", "0.98", "1"});
  // 42 hours, most of it in the last 6: rain that ends past the 40 hours of 400 steps, with the
  // greater part of its runoff still to come when it ends.
  const std::vector<std::string> late = ValueRows({"0", "0.02", "0.04", "0.06", "0.08", "0.1", "0.12", "1"});
  struct TCase {
    const char* Name;
    const char* Start;  // hours, as written
    const char* Distribution;
    double RainHours;
  };
  const TCase cases[] = {
      {"30 h on a 0.9-hour table", "30", "Burst", 0.9},
      {"1 h on a 0.9-hour table", "1.0", "Burst", 0.9},
      {"10 h on Type II", "10", "Type II", 24},
      {"-2 h on Type II", "-2", "Type II", 24},
      {"0 h on a table that rains hardest at its end", "0", "Late", 42},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TTR20ImportResult result = Import(Joined(Concat(
        {{Header, "t", "t", "STORM ANALYSIS:", StormRow("100-Yr", c.Start, "5.0", c.Distribution, "3.0"), "",
          "RAINFALL DISTRIBUTION:", NameRow("Burst", "0.1")},
         burst, {NameRow("Late", "6")}, late})));
    ASSERT_EQ(result.FailureMessage, "");
    const bool moved = StrToFloatLoose(c.Start) != 0;
    EXPECT_EQ(std::count_if(result.Messages.begin(), result.Messages.end(),
                            [](const std::string& message) {
                              return message.starts_with("Line 5: storm 100-Yr starts at ");
                            }),
              moved ? 1 : 0);
    TProject project;
    ASSERT_TRUE(project.OpenProject(Folder.Path + "Wtr.pxp", false)) << Shown();
    EXPECT_EQ(project.TimeSpanStart, 0);
    EXPECT_GE(project.TimeSpanEnd, (c.RainHours + 16) * 3600) << "the rain and 16 h of fall";
    TSubcat& subcat = AddSquareMileOfCn80(project);
    ASSERT_TRUE(project.SelectEvent("100-Yr"));
    ASSERT_TRUE(project.CalculateAll()) << Shown();
    const double volume = Tr55RunoffOf5Inches();
    // The unit hydrograph's convolution keeps the excess; 0.1 % is far below the 0.44 % a start
    // of 10 h cut from Type II.
    EXPECT_NEAR(subcat.GetOutflow(1).GetVolume().Value, volume, 0.001 * volume);
    project.UnlockFile();
  }
}

// A distribution an hour long (or of two values) imported "nothing lost" and then failed every
// calculation: its curve was written without its duration, which reads back as none. Each runs
// its 5 in: 1 sq mi of CN 80 runs off TR-55's volume (eq. 2-3, 2-4: S = 2.5 in,
// Q = 4.5^2 / 7 = 2.893 in), and the rain at the table's end is the depth.
TEST_F(Import20WinTest, DistributionsAnHourLongAreCalculated) {
  struct TCase {
    const char* Name;
    const char* Increment;  // hours
    std::vector<std::string> Values;
    double Hours;  // the distribution's length
  };
  const TCase cases[] = {
      {"eleven values at 0.1 h", "0.1", {"0", "0.05", "0.15", "0.3", "0.5", "0.7", "0.8", "0.87", "0.93", "0.98", "1"},
       1},
      {"five values at 0.25 h", "0.25", {"0", "0.2", "0.6", "0.9", "1"}, 1},
      {"two values at 1 h", "1.0", {"0", "1"}, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TTR20ImportResult result =
        Import(Joined(Concat({{Header, "t", "t", "STORM ANALYSIS:", StormRow("100-Yr", "0", "5.0", "Hour", "3.0"), "",
                               "RAINFALL DISTRIBUTION:", NameRow("Hour", c.Increment)},
                              ValueRows(c.Values)})));
    ASSERT_EQ(result.FailureMessage, "");
    EXPECT_THAT(RainfallLines(), Contains("Duration=" + FloatToStrG(c.Hours)));
    TProject project;
    ASSERT_TRUE(project.OpenProject(Folder.Path + "Wtr.pxp", false)) << Shown();
    TSubcat& subcat = AddSquareMileOfCn80(project);
    ASSERT_TRUE(project.SelectEvent("100-Yr"));
    EXPECT_NEAR(project.CumulativeRainfall(c.Hours * 3600), 5.0 / 12, 1e-12);
    ASSERT_TRUE(project.CalculateAll()) << Shown();
    const double volume = Tr55RunoffOf5Inches();
    EXPECT_NEAR(subcat.GetOutflow(1).GetVolume().Value, volume, 0.001 * volume);
    project.UnlockFile();
  }
}

// The skipped unit hydrograph changes every peak: the summary says so.
TEST_F(Import20WinTest, ASkippedUnitHydrographIsNamedInTheSummary) {
  const TTR20ImportResult result = Import(DeckText({Header, "t", "t",
      "DIMENSIONLESS UNIT HYDROGRAPH:", Columns({{11, "Slow"}}), ""}));
  EXPECT_EQ(result.Skipped, 1);
  EXPECT_THAT(result.Messages, Contains(HasSubstr("[68] Warning: Input data skipped: the file's "
                                                  "dimensionless unit hydrograph was not read")));
  EXPECT_THAT(Import(DeckText({Header, "t", "t", "SUB-AREA:"})).Messages,
              Contains("[68] Warning: Input data skipped"));
}

}  // namespace
