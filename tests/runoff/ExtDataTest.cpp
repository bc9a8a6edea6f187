// External hydrograph files: the ".csv", ".pxe" and positional ".txt" layouts, time and flow
// units, uneven tables resampled onto the project's grid, finding a hydrograph by name and event,
// and the errors a damaged file gives.
#include "runoff/ExtData.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "RunoffTestHelpers.h"
#include "TextMutator.h"
#include "platform/TempStoreFolder.h"
#include "platform/TestFiles.h"
#include "project/Futils.h"
#include "project/Project.h"

namespace {

const std::string ExtFixtures = RunoffFixtures + "extdata/";

// Cubic feet in a cubic metre and square feet in a square metre, from the foot of 0.3048 m.
constexpr double CubicFeetPerCubicMetre = 1 / (0.3048 * 0.3048 * 0.3048);
constexpr double SquareFeetPerSquareMetre = 1 / (0.3048 * 0.3048);

class ExtDataTest : public ::testing::Test {
protected:
  ExtDataTest() {
    Project.Path = ExtFixtures;
    Project.TimeSpanStart = 0;
    Project.TimeSpanEnd = 20 * 60;
    Project.TimeInc = 60;
  }

  // Writes the text as a file of the test's own folder, which becomes the project's folder.
  void Write(const std::string& name, const std::string& text) {
    Project.Path = Folder.Path;
    WriteTestFile(Folder.Path + name, text);
  }

  TempStoreFolder Folder;
  TProject Project;
};

// The call raises the message with the help context.
void ExpectRaises(const std::function<void()>& call, const std::string& message, int help) {
  const TRaised raised = RaisedBy(call);
  EXPECT_EQ(raised.Message, message);
  EXPECT_EQ(raised.HelpContext, help);
}

void ExpectSameHydros(const TExtData& a, const TExtData& b) {
  ASSERT_EQ(a.HydroCount(), b.HydroCount());
  for (int32_t i = 0; i < a.HydroCount(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(a.GetHydro(i).Name, b.GetHydro(i).Name);
    EXPECT_EQ(a.GetHydro(i).T0(), b.GetHydro(i).T0());
    EXPECT_EQ(a.GetHydro(i).Dt(), b.GetHydro(i).Dt());
    EXPECT_EQ(a.GetHydro(i).Values(), b.GetHydro(i).Values());
  }
}

// ---- Tables ----

TEST_F(ExtDataTest, EvenTableKeepsItsOwnStartAndStep) {
  const TExtData data("Even.csv", Project);
  EXPECT_EQ(data.Comment, "Gauged inflow at the culvert") << "trailing commas removed";
  EXPECT_FALSE(data.Uneven);
  ASSERT_EQ(data.HydroCount(), 2);
  EXPECT_EQ(data.GetHydro(0).Name, "Inflow");
  EXPECT_EQ(data.GetHydro(1).Name, "Bypass");
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(data.GetHydro(i).T0(), 0);
    EXPECT_EQ(data.GetHydro(i).Dt(), 300) << "5 minutes";
  }
  EXPECT_EQ(data.GetHydro(0).Values(), (TDynamicRealArray{0, 10, 20, 5}));
  EXPECT_EQ(data.GetHydro(1).Values(), (TDynamicRealArray{0, 1, 2, 0.5}));
}

TEST_F(ExtDataTest, SpreadsheetPaddingReadsTheSameAsAPlainTable) {
  const TExtData padded("Padded.csv", Project);
  const TExtData plain("Even.csv", Project);
  EXPECT_EQ(padded.Comment, plain.Comment);
  EXPECT_EQ(padded.Uneven, plain.Uneven);
  ExpectSameHydros(padded, plain);
}

// 0, 5, 11 and 15 minutes: the third step is a minute longer than the mean. Every column is then
// resampled onto the project's grid (0 to 20 minutes every minute): linear between the table's
// times, 0 from the last time on.
TEST_F(ExtDataTest, UnevenTableIsResampledOntoTheProjectGrid) {
  const TExtData data("Uneven.csv", Project);
  EXPECT_TRUE(data.Uneven);
  ASSERT_EQ(data.HydroCount(), 2);
  EXPECT_EQ(data.GetHydro(0).Name, "Inflow, north") << "a quoted heading keeps its comma";
  EXPECT_EQ(data.GetHydro(1).Name, "South");
  const auto inflow = [](double minute) {
    if (minute <= 11) return 2 * minute;
    return minute < 15 ? 22 - 4 * (minute - 11) : 0.0;
  };
  for (int32_t c = 0; c < 2; ++c) {
    const THydro& hydro = data.GetHydro(c);
    EXPECT_EQ(hydro.T0(), 0);
    EXPECT_EQ(hydro.Dt(), 60);
    ASSERT_EQ(hydro.Count(), 21);
    for (int32_t minute = 0; minute <= 20; ++minute)
      EXPECT_NEAR(hydro.GetValue(minute), inflow(minute) / (c + 1), 1e-12)
          << "column " << c << " minute " << minute;  // rounding of the interpolation only
  }
}

TEST_F(ExtDataTest, TimeHeadingWithoutUnitsMeansHoursAndCmsColumnsConvert) {
  Write("Hours.csv", "Time,Outflow (CMS)\r\n0,1\r\n0.5,2\r\n1,0\r\n");
  const TExtData data("Hours.csv", Project);
  ASSERT_EQ(data.HydroCount(), 1);
  const THydro& hydro = data.GetHydro(0);
  EXPECT_EQ(hydro.Name, "Outflow");
  EXPECT_EQ(hydro.Dt(), 1800);
  // The conversion factor rounds to 15 digits.
  EXPECT_NEAR(hydro.GetValue(0), CubicFeetPerCubicMetre, 1e-9);
  EXPECT_NEAR(hydro.GetValue(1), 2 * CubicFeetPerCubicMetre, 1e-9);
}

// Headings as the table export writes them (each blank a line feed inside the quoted cell), and
// rows pasted in with lone LF line ends into a CR LF file.
TEST_F(ExtDataTest, QuotedHeadingsOverSeveralLinesAndMixedLineEnds) {
  Write("Export.csv", "\"Time\n(hours)\",\"Pond\nOutflow\n(cfs)\"\r\n0,1\n0.5,2\n1,4\r\n1.5,0\r\n");
  const TExtData data("Export.csv", Project);
  ASSERT_EQ(data.HydroCount(), 1);
  const THydro& hydro = data.GetHydro(0);
  EXPECT_THAT(hydro.Name, testing::HasSubstr("Outflow"));
  EXPECT_EQ(hydro.Dt(), 1800);
  const double flows[] = {1, 2, 4, 0};
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(hydro.GetValue(i), flows[i]) << i;
}

TEST_F(ExtDataTest, ColumnsWithoutANameAreNumbered) {
  Write("Unnamed.csv", "Time (s),(cfs),Flow\r\n0,1,2\r\n10,3,4\r\n");
  const TExtData data("Unnamed.csv", Project);
  ASSERT_EQ(data.HydroCount(), 2);
  EXPECT_EQ(data.GetHydro(0).Name, "Hydrograph #1");
  EXPECT_EQ(data.GetHydro(1).Name, "Flow");
  EXPECT_EQ(data.GetHydro(1).Dt(), 10);
}

// ---- Sections ----

TEST_F(ExtDataTest, SectionsOfSeveralEventsAreFoundByNameAndEvent) {
  const TExtData data("Events.pxe", Project);
  EXPECT_EQ(data.Comment, "Pond 2P: Detention pond");
  ASSERT_EQ(data.HydroCount(), 5) << "the [notes] section is skipped with its lines";
  struct TCase {
    const char* Name;
    const char* Hydro;
    const char* Event;
    int32_t Index;
  };
  const TCase cases[] = {
      {"the section of the event", "Inflow", "2-yr", 0},
      {"name and event in any case", "INFLOW", "10-YR", 1},
      {"the third event", "inflow", "100-yr", 2},
      {"MultiEvent takes the section named after the event", "(MultiEvent)", "10-yr", 3},
      {"a section without an event matches every event", "Baseflow", "100-yr", 4},
      {"and no event at all", "baseflow", "", 4},
      {"no name takes the first", "", "10-yr", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(&data.FindHydro(c.Hydro, c.Event), &data.GetHydro(c.Index));
  }
  const THydro& tenYear = data.GetHydro(1);
  EXPECT_EQ(tenYear.Values(), (TDynamicRealArray{0, 6, 12, 6, 0}));
  EXPECT_EQ(tenYear.Dt(), 600);
  EXPECT_EQ(tenYear.Area().Total, 435600);
  EXPECT_EQ(tenYear.Area().Impervious, 108900);
  EXPECT_EQ(data.GetHydro(3).T0(), 300);
  EXPECT_EQ(data.GetHydro(4).Values(), (TDynamicRealArray{0.5, 0.5})) << "commas separate too";
}

TEST_F(ExtDataTest, AHydrographNotFoundNamesNameAndEvent) {
  const TExtData data("Events.pxe", Project);
  struct TCase {
    const char* Hydro;
    const char* Event;
    const char* Message;
  };
  const TCase cases[] = {
      {"Inflow", "5-yr", "External hydrograph not found\r\rName:  Inflow\rEvent: 5-yr"},
      {"Outflow", "", "External hydrograph not found\r\rName:  Outflow\rEvent: (none)"},
      {"(MultiEvent)", "5-yr", "External hydrograph not found\r\rName:  (MultiEvent)\rEvent: 5-yr"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Message);
    ExpectRaises([&] { data.FindHydro(c.Hydro, c.Event); }, c.Message, ExtDataNotFoundHelp);
  }
  EXPECT_NE(RaisedBy([&] { data.GetHydro(5); }).Message.find("Invalid external file hydrograph index"),
            std::string::npos);
}

// A file holding one name and event twice (an earlier run's sections beside this run's) says so,
// naming the file, rather than taking the first; another name or event of it is still found.
TEST_F(ExtDataTest, ANameAndEventGivenTwiceIsRefusedNamingTheFile) {
  const auto section = [](const std::string& name, const std::string& event, const char* flows) {
    return "\r\n[hydrograph]\r\nName=" + name + "\r\n" +
           (event.empty() ? std::string() : "Event=" + event + "\r\n") + "dt=600\r\nFlow= " +
           flows + "\r\n";
  };
  Write("Twice.pxe", "FileUnits=English\r\n" + section("Inflow", "10-yr", "0 23 0") +
                         section("Inflow", "2-yr", "0 2 0") + section("10-yr", "", "0 7 0") +
                         section("INFLOW", "10-YR", "0 4 0") + section("10-YR", "", "0 5 0") +
                         section("Baseflow", "", "1 1") + section("Baseflow", "", "1 1"));
  const TExtData data("Twice.pxe", Project);
  struct TCase {
    const char* Hydro;
    const char* Event;
    std::string Message;  // empty: found
  };
  const std::string file = "\rin external file: Twice.pxe";
  const TCase cases[] = {
      {"Inflow", "10-yr", "External hydrograph found twice\r\rName:  Inflow\rEvent: 10-yr" + file},
      {"(MultiEvent)", "10-yr", "External hydrograph found twice\r\rName:  10-yr\rEvent: (none)" + file},
      {"Baseflow", "", "External hydrograph found twice\r\rName:  Baseflow\rEvent: (none)" + file},
      {"Inflow", "2-yr", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Hydro) + " " + c.Event);
    if (c.Message.empty())
      EXPECT_EQ(&data.FindHydro(c.Hydro, c.Event), &data.GetHydro(1));
    else
      ExpectRaises([&] { data.FindHydro(c.Hydro, c.Event); }, c.Message, ExtDataContentHelp);
  }
}

TEST_F(ExtDataTest, MetricSectionsConvertAreasAndFlows) {
  Write("Metric.pxe",
        "FileUnits=Metric\r\n\r\n[hydrograph]\r\nName=Inflow\r\nArea=10000\r\ndt=60\r\n"
        "Flow= 1 0.5\r\n");
  const TExtData data("Metric.pxe", Project);
  const THydro& hydro = data.FindHydro("Inflow", "");
  // Tolerances: the conversion factors round to 15 digits.
  EXPECT_NEAR(hydro.Area().Total, 10000 * SquareFeetPerSquareMetre, 1e-7);
  EXPECT_NEAR(hydro.GetValue(0), CubicFeetPerCubicMetre, 1e-9);
  EXPECT_NEAR(hydro.GetValue(1), CubicFeetPerCubicMetre / 2, 1e-9);
}

// ---- Positional values ----

TEST_F(ExtDataTest, PositionalValuesFollowTheirUnitsStartStepAndCount) {
  const TExtData data("Positional.txt", Project);
  ASSERT_EQ(data.HydroCount(), 1);
  const THydro& hydro = data.GetHydro(0);
  EXPECT_EQ(hydro.Name, "Hydrograph #1");
  EXPECT_EQ(hydro.T0(), 0);
  EXPECT_EQ(hydro.Dt(), 900);
  EXPECT_EQ(hydro.Values(), (TDynamicRealArray{0, 3.5, 7, 1}));
}

// ---- Finding the file ----

TEST_F(ExtDataTest, ANameWithoutFolderIsFoundInTheProjectFolderInAnyCase) {
  const TExtData data("EVENTS.PXE", Project);
  EXPECT_EQ(data.Path, ExtFixtures + "Events.pxe");
  EXPECT_EQ(data.FileName, "EVENTS.PXE");
  EXPECT_EQ(data.HydroCount(), 5);
}

TEST_F(ExtDataTest, AFileThatCannotBeReadIsNamedWithItsPath) {
  Project.Path = Folder.Path;
  ExpectRaises([&] { TExtData data("Missing.csv", Project); },
               "Unable to open external hydrograph file: " + Folder.Path + "Missing.csv",
               ExtDataOpenHelp);
}

// ---- Damaged content ----

TEST_F(ExtDataTest, DamagedFilesAreRefusedNamingTheFileAndWhatIsWrong) {
  std::string manyColumns = "Time";
  for (int i = 0; i <= MaxExtHydrographs; ++i) manyColumns += ",Q";
  struct TCase {
    const char* Name;
    const char* File;
    std::string Text;
    std::string Message;  // before " in external file: " and the file name
  };
  const std::vector<TCase> cases = {
      {"equal times", "Equal.csv", "Time (min),Q\r\n0,1\r\n5,2\r\n5,3\r\n", "Decreasing time value # 3"},
      {"falling times", "Falling.csv", "Time (min),Q\r\n0,1\r\n10,2\r\n5,3\r\n20,0\r\n",
       "Decreasing time value # 3"},
      {"mixed flow units", "Mixed.csv", "Time,A (cfs),B (cms)\r\n0,1,1\r\n1,2,2\r\n",
       "Inconsistent flow units (cms)"},
      {"unknown flow units", "Gallons.csv", "Time,A (gpm)\r\n0,1\r\n1,2\r\n", "Unknown flow units (gpm)"},
      {"unknown time units", "Days.csv", "Time (days),A\r\n0,1\r\n1,2\r\n", "Unknown time units (days)"},
      {"one data line", "Short.csv", "Time,A\r\n0,1\r\n,,\r\n", "Not enough data"},
      {"a word for a number", "Bad.csv", "Time,A\r\n0,1\r\n1,2\r\n2,abc\r\n",
       "'abc' is not a valid floating point value (line 4)"},
      {"an empty cell", "Empty.csv", "Time,A,B\r\n0,1,2\r\n1,,2\r\n",
       "'' is not a valid floating point value (line 3)"},
      {"a time beyond any number once in seconds", "Huge.csv", "Time,A\r\n0,1\r\n1e308,2\r\n",
       "Value out of range (line 3)"},
      {"more columns than a file may hold", "Wide.csv", manyColumns + "\r\n0\r\n1\r\n",
       "Too many hydrographs (at most 16384)"},
      {"fewer values than counted", "Short.txt", "min\r\n0\r\n5\r\n4\r\ncfs\r\n1\r\n2\r\n3\r\n",
       "Not enough data"},
      {"a negative count", "Negative.txt", "min\r\n0\r\n5\r\n-2\r\ncfs\r\n1\r\n2\r\n",
       "Invalid number of ordinates: -2 (line 4)"},
      {"a count no file could hold", "Count.txt", "min\r\n0\r\n5\r\n2147483647\r\ncfs\r\n1\r\n",
       "Not enough data"},
      {"a count that is no integer", "Half.txt", "min\r\n0\r\n5\r\n1.5\r\ncfs\r\n1\r\n2\r\n",
       "'1.5' is not a valid integer value (line 4)"},
      // Without a step the ordinates after the first have no time, and the hydrograph adds nothing.
      {"a zero step", "Still.txt", "! logger\r\nmin\r\n0\r\n0\r\n2\r\ncfs\r\n1\r\n2\r\n",
       "Time step must be above 0 for two or more ordinates (line 4)"},
      {"a negative step", "Back.txt", "min\r\n0\r\n-5\r\n2\r\ncfs\r\n1\r\n2\r\n",
       "Time step must be above 0 for two or more ordinates (line 3)"},
      {"a section's zero step", "Still.pxe", "[hydrograph]\r\nName=A\r\ndt=0\r\nFlow= 1 2\r\n",
       "dt=0\rmust be above 0 for a table of two or more values (section at line 1)"},
      {"a file that stops early", "Early.txt", "! header only\r\nhours\r\n0\r\n", "Not enough data"},
      {"unknown units system", "Units.pxe", "FileUnits=Imperial\r\n[hydrograph]\r\nFlow= 1\r\n",
       "Unknown units system: Imperial (line 1)"},
      {"a bad flow value", "Flow.pxe", "! exported\r\n[Hydrograph]\r\nName=A\r\nFlow= 1 x\r\n",
       "'x' is not a valid floating point value (section at line 2)"},
      {"a flow beyond any number once converted", "Far.pxe",
       "FileUnits=Metric\r\n[hydrograph]\r\nName=A\r\nFlow= 1e307\r\n",
       "Value out of range in A (section at line 2)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Write(c.File, c.Text);
    ExpectRaises([&] { TExtData data(c.File, Project); },
                 c.Message + " in external file: " + c.File, ExtDataContentHelp);
  }
}

TEST_F(ExtDataTest, AFileWithoutHydrographsIsRefused) {
  struct TCase {
    const char* Name;
    const char* File;
    const char* Text;
  };
  const TCase cases[] = {
      {"an extension no layout reads", "Flows.dat", "Time,A\r\n0,1\r\n1,2\r\n"},
      {"sections of other kinds only", "Notes.pxe", "FileUnits=English\r\n[notes]\r\nFlow= 1\r\n"},
      {"a time column alone", "Times.csv", "Time,,\r\n0\r\n1\r\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Write(c.File, c.Text);
    ExpectRaises([&] { TExtData data(c.File, Project); },
                 std::string("No hydrograph(s) in external file: ") + c.File, ExtDataContentHelp);
  }
}

// Damaged copies of every fixture: each is read or refused with an Exception, and whatever is read
// holds finite numbers.
TEST_F(ExtDataTest, DamagedFixturesAreReadOrRefusedCleanly) {
  uint32_t loopSeed = 1601;
  for (const char* name : {"Even.csv", "Uneven.csv", "Events.pxe", "Positional.txt"}) {
    const std::string text = ReadFileToString(ExtFixtures + name);
    ForEachMutatedText(text, name, loopSeed++, 60, [&](const std::string& damaged) {
      Write(name, damaged);
      std::unique_ptr<TExtData> data;
      ExpectReturnsOrRaisesException([&] { data = std::make_unique<TExtData>(name, Project); });
      if (!data) return;
      for (int32_t i = 0; i < data->HydroCount(); ++i) {
        const THydro& hydro = data->GetHydro(i);
        EXPECT_TRUE(std::isfinite(hydro.T0()) && std::isfinite(hydro.Dt()));
        for (double v : hydro.Values()) EXPECT_TRUE(std::isfinite(v));
      }
    });
  }
}

// ---- Units words ----

TEST(ExtDataUnitsTest, TimeUnitsAcceptAnyPartOfTheirWords) {
  struct TCase {
    const char* Text;
    double Factor;
  };
  const TCase cases[] = {{"", 3600},       {" s ", 1},      {"sec", 1},    {"Seconds", 1},
                         {"e", 1},         {"m", 60},       {"min", 60},   {"MINUTES", 60},
                         {"h", 3600},      {"hr", 3600},    {"hours", 3600}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(TExtData::TimeUnitsFactor(c.Text), c.Factor);
  }
  EXPECT_EQ(RaisedBy([] { TExtData::TimeUnitsFactor("days"); }).Message, "Unknown time units (days)");
}

TEST(ExtDataUnitsTest, FlowUnitsAreCfsOrCms) {
  EXPECT_EQ(TExtData::FlowUnitsSystem(""), TUnitsSystem::English);
  EXPECT_EQ(TExtData::FlowUnitsSystem("CFS"), TUnitsSystem::English);
  EXPECT_EQ(TExtData::FlowUnitsSystem(" cms "), TUnitsSystem::Metric);
  EXPECT_EQ(RaisedBy([] { TExtData::FlowUnitsSystem("l/s"); }).Message, "Unknown flow units (l/s)");
}

}  // namespace
