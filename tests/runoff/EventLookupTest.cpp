// Rainfall event lookup: county suffixes and storm codes of the published tables, merged rows,
// the shipped NRCS table, choosing the table, and the events made from a location.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "RunoffTestHelpers.h"
#include "TextMutator.h"
#include "project/Futils.h"
#include "platform/MessageDialog.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "runoff/EventLookup.h"
#include "runoff/RainEvent.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr double Inch = 1.0 / 12;  // ft

// Keeps the two lookup settings of the program as they were.
class TLookupSettingsScope {
public:
  TLookupSettingsScope() : File(Settings().EventLookup), Id(Settings().EventID) {}
  ~TLookupSettingsScope() {
    Settings().EventLookup = File;
    Settings().EventID = Id;
  }

private:
  std::string File, Id;
};

class EventLookupTest : public ::testing::Test {
protected:
  EventLookupTest() : Hook(Dialogs) {}

  TLookupSettingsScope Saved;
  TScriptedMessageDialog Dialogs;
  TMessageDialogHookScope Hook;
  TProject Project;
  TRainEvents Events{&Project};
};

TEST(EventLookupNames, CountiesLoseTheirRegionMarks) {
  struct TCase {
    const char* Written;
    const char* Read;
  } cases[] = {
      {"ADAMS NOAA_B", "Adams"},
      {"CARROLL NORTH", "Carroll North"},
      {"DE KALB", "De Kalb"},
      {"Aleutians East, Cold Bay AP AK_IA", "Aleutians East, Cold Bay Ap"},
      {"Bethel, Aniak AP AK_I", "Bethel, Aniak Ap"},
      {"Kent DMV - NOAA_C", "Kent Dmv"},  // NOAA_C, then the dash
      {"Apache sw-1", "Apache"},          // any case
      {"Hawaii (B)", "Hawaii"},
      {"NOAA", "Noaa"},  // no longer than the mark: kept
      {"McDONALD", "McDonald"},
      {"", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Written);
    EXPECT_EQ(RemoveCountySuffixes(c.Written), c.Read);
  }
}

TEST(EventLookupNames, StormCodesAndDistributions) {
  struct TCase {
    const char* Code;
    const char* Storm;
    const char* File;
    const char* Curve;
  } cases[] = {
      {"NO_A", "NOAA_A", "NOAA 24-hr", "A"},
      {"NOAA_C", "NOAA_C", "NOAA 24-hr", "C"},
      {"II", "Type II", "Type II 24-hr", ""},
      {"IA", "Type IA", "Type IA 24-hr", ""},
      {"NV2_N", "Nevada2_North", "Nevada2 24-hr", "North"},
      {"N PAC", "NoPacific", "NoPacific 24-hr", ""},
      {"AM SAMOA", "AmSamoa", "AmSamoa 24-hr", ""},
      {"1_ND", "ND_1", "ND 24-hr", "1"},
      {"no_a", "no_a", "no 24-hr", "a"},  // codes match exactly
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Code);
    const TTableLine line = ParseLookupLine(std::string("1,ST,X,") + c.Code, 0);
    EXPECT_EQ(line.Storm, c.Storm);
    EXPECT_EQ(StormFilePart(line.Storm), c.File);
    EXPECT_EQ(StormCurvePart(line.Storm), c.Curve);
  }
  EXPECT_EQ(ParseLookupLine("1,ST,X,", 0).Storm, "");  // no storm stays none
}

TEST_F(EventLookupTest, RowsOfOnePlaceWithEqualDepthsMerge) {
  const TLookupTable table =
      ParseLookupTable("TestRain.txt", {"ID,State,County,Storm,1-yr (24 h),2-yr", "",
                                        "7,MD,ADAMS NOAA_B,NO_A,2.5,3.1", "8,MD,Adams,II,2.5,3.1",
                                        "9,MD,Adams,II,2.5,3.2,9.9", "  ", "10,VA,Bath,,,0"});
  EXPECT_EQ(table.Heading.ID, "ID");
  EXPECT_EQ(table.Heading.County, "County");
  EXPECT_THAT(table.Heading.Depths, ElementsAre("1-yr", "2-yr"));
  ASSERT_EQ(table.Rows.size(), 3u);
  EXPECT_EQ(table.Rows[0].ID, "7");
  EXPECT_EQ(table.Rows[0].Storm, "NOAA_A,Type II");
  EXPECT_THAT(RowDistributions(table.Rows[0]), ElementsAre("NOAA_A", "Type II"));
  EXPECT_THAT(table.Rows[1].Depths, ElementsAre("2.5", "3.2"));  // a third depth is not read
  EXPECT_EQ(table.Rows[2].Storm, "");
  EXPECT_EQ(LookupDepth(table.Rows[2], 0, Project), 0);  // blank
  EXPECT_EQ(LookupDepth(table.Rows[2], 1, Project), 0);
  EXPECT_EQ(LookupDepth(table.Rows[0], 1, Project), 3.1 * Inch);
  EXPECT_EQ(LookupDepth(table.Rows[0], 5, Project), 0);

  EXPECT_EQ(RowOfId(table, "8"), 0);  // merged away: the first row
  EXPECT_EQ(RowOfId(table, "9"), 1);
  EXPECT_THAT(TableStates(table), ElementsAre("MD", "VA"));
  EXPECT_EQ(FirstRowOfState(table, "VA"), 2);
  EXPECT_EQ(FirstRowOfState(table, "WV"), -1);
  EXPECT_EQ(RowOfId(ParseLookupTable("x", {"ID,State,County,Storm,1-yr"}), "1"), -1);
}

TEST_F(EventLookupTest, ALocationMakesOneEventPerDepth) {
  const TLookupTable table = ParseLookupTable(
      "TestRain.txt",
      {"ID,State,County,Storm,1-yr,2-yr,5-yr,10-yr", "42,MD,CARROLL NORTH,NO_C,2.5,3.1,0,"});
  Events.AddEvent()->Name = "Kept";
  const int made = CreateLookupEvents(Events, table, 0, {"NOAA_C", "B", false}, Project);
  EXPECT_EQ(made, 2);  // a depth of 0 and a blank depth make none
  ASSERT_EQ(Events.Count(), 3);
  EXPECT_EQ(Events.GetEvent(0)->Name, "Kept");
  const TRainEvent& first = *Events.GetEvent(1);
  EXPECT_EQ(first.Name, "1-yr B");
  EXPECT_EQ(first.StormType, "NOAA 24-hr");
  EXPECT_EQ(first.StormCurve, "C");
  EXPECT_DOUBLE_EQ(first.StormDepth, 2.5 * Inch);
  EXPECT_EQ(Events.GetEvent(2)->Name, "2-yr B");
  EXPECT_DOUBLE_EQ(Events.GetEvent(2)->StormDepth, 3.1 * Inch);
  EXPECT_TRUE(Events.Modified);
  EXPECT_EQ(Events.Note, "Rainfall events imported from \"TestRain.txt\" for 42 MD Carroll North");
  EXPECT_EQ(Settings().EventLookup, "TestRain.txt");
  EXPECT_EQ(Settings().EventID, "42");
}

TEST_F(EventLookupTest, ReplacingAllOrOnlyTheEventsOfTheSameName) {
  const TLookupTable table =
      ParseLookupTable("TestRain.txt", {"ID,State,County,Storm,2-yr", "1,MD,Adams,II,3.1"});
  const auto fill = [this] {
    Events.Clear(true);
    TRainEvent* same = Events.AddEvent();
    same->Name = "2-YR";
    same->AMC = 3;
    same->StormDuration = 3600;
    Events.AddEvent()->Name = "Other";
    Events.SetSorting(TEventSort::Depth);
  };

  // The user's own 2-YR is named with its depth before and after, and kept unless replaced.
  TDataFolderAt data{ProgramData};
  Project.SetReportUnits("English");
  fill();
  Dialogs.Answer(mrNo);
  CreateLookupEvents(Events, table, 0, {"Type II", "", false}, Project);
  ASSERT_EQ(Dialogs.Requests.size(), 2u) << Dialogs.Texts();
  EXPECT_THAT(Dialogs.Requests[0].Text, HasSubstr("\r2-yr: the curve's depth -> 3.10\" Type II 24-hr\r"));
  EXPECT_EQ(Dialogs.Requests[0].DefaultButton, mrNo);
  EXPECT_THAT(Dialogs.Requests[1].Text, HasSubstr("Kept the project's own event"));
  ASSERT_EQ(Events.Count(), 2);
  EXPECT_EQ(Events.GetEvent(0)->Name, "2-YR");
  EXPECT_EQ(Events.GetEvent(0)->AMC, 3);

  fill();
  Dialogs.Answer(mrYes);
  CreateLookupEvents(Events, table, 0, {"Type II", "", false}, Project);
  ASSERT_EQ(Events.Count(), 2);
  const TRainEvent& refilled = *Events.GetEvent(0);
  EXPECT_EQ(refilled.Name, "2-yr");  // cleared, then named by the table
  EXPECT_EQ(refilled.AMC, 2);
  EXPECT_EQ(refilled.StormDuration, 0);
  EXPECT_EQ(refilled.StormType, "Type II 24-hr");
  EXPECT_EQ(refilled.StormCurve, "");
  EXPECT_EQ(Events.GetEvent(1)->Name, "Other");
  EXPECT_EQ(Events.Sorting(), TEventSort::Depth);

  fill();
  CreateLookupEvents(Events, table, 0, {"Type II", "", true}, Project);
  ASSERT_EQ(Events.Count(), 1);
  EXPECT_EQ(Events.GetEvent(0)->Name, "2-yr");
  EXPECT_EQ(Events.Sorting(), TEventSort::Manual);
}

TEST_F(EventLookupTest, DepthsConvertIntoAMetricProject) {
  Project.CalcSystem = TUnitsSystem::Metric;
  const TLookupTable table =
      ParseLookupTable("TestRain.txt", {"ID,State,County,Storm,2-yr", "1,MD,Adams,II,2.5"});
  CreateLookupEvents(Events, table, 0, {"Type II", "", true}, Project);
  EXPECT_DOUBLE_EQ(Events.GetEvent(0)->StormDepth, 2.5 * 0.0254);
}

// ---- The shipped table ----

TEST_F(EventLookupTest, TheShippedTableMakesEventsThatRunOnTheShippedStorms) {
  TDataFolderAt data{ProgramData};
  EXPECT_THAT(LookupFiles(), ElementsAre("NRCS2-Rain.txt"));
  const TLookupTable table = LoadLookupTable("NRCS2-Rain.txt");
  EXPECT_THAT(table.Heading.Depths, ElementsAre("1-yr", "2-yr", "5-yr", "10-yr", "25-yr", "50-yr",
                                                "100-yr", "200-yr", "500-yr", "1000-yr"));
  ASSERT_EQ(table.Rows.size(), 13u);
  const TTableLine& coldBay = table.Rows[static_cast<std::size_t>(RowOfId(table, "3705"))];
  EXPECT_EQ(coldBay.County, "Aleutians East, Cold Bay Ap");
  EXPECT_EQ(coldBay.Storm, "Type IA");
  // NRCS: Cold Bay 100-year 24-hour depth 4.77 inches.
  EXPECT_DOUBLE_EQ(LookupDepth(coldBay, 6, Project), 4.77 * Inch);

  const int baker = RowOfId(table, "6397");
  EXPECT_EQ(table.Rows[static_cast<std::size_t>(baker)].County, "Baker");
  EXPECT_EQ(CreateLookupEvents(Events, table, baker, {"Type II", "", true}, Project), 7);
  Project.Path.clear();
  for (int i = 0; i < Events.Count(); ++i) {
    TRainEvent& event = *Events.GetEvent(i);
    SCOPED_TRACE(event.Name);
    event.Project = &Project;
    TFinalDuration final;
    event.CheckDuration(false, final);
    EXPECT_EQ(final.Status, "OK");
    EXPECT_EQ(final.Duration, 86400);
  }
  EXPECT_EQ(Events.Note, "Rainfall events imported from \"NRCS2-Rain.txt\" for 6397 OR Baker");

  EXPECT_THAT(RaisedBy([] { LoadLookupTable("Missing-Rain.txt"); }).Message,
              ::testing::HasSubstr("Missing-Rain.txt"));
}

TEST_F(EventLookupTest, DamagedTablesReadWithoutFailing) {
  const std::string file = ProgramData + "Rainfall/NRCS2-Rain.txt";
  ForEachMutatedText(ReadFileToString(file), file, 2134, 100, [&](const std::string& text) {
    ExpectReturnsOrRaisesException([&] {
      const TLookupTable table = ParseLookupTable("Damaged-Rain.txt", SplitTextLines(text));
      for (const TTableLine& row : table.Rows) {
        EXPECT_LE(row.Depths.size(), table.Heading.Depths.size());
        for (std::size_t column = 0; column < row.Depths.size(); ++column)
          EXPECT_TRUE(std::isfinite(LookupDepth(row, static_cast<int>(column), Project)));
      }
    });
  });
}

// ---- Choosing the table ----

TEST_F(EventLookupTest, AnOldTableIsOfferedToBeReplaced) {
  struct TCase {
    const char* Name;
    std::string Setting;
    int Answer;  // mrNone: nothing is asked
    std::string Result;
  } cases[] = {
      {"no setting yet", "", mrNone, DefaultLookupFile},
      {"a current table", "Other-Rain.txt", mrNone, "Other-Rain.txt"},
      {"an old table, yes", "TP-40-Rain.txt", mrYes, DefaultLookupFile},
      {"an old table in other case, no", "nrcs-rain.txt", mrNo, "nrcs-rain.txt"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Dialogs.Requests.clear();
    Settings().EventLookup = c.Setting;
    if (c.Answer != mrNone) Dialogs.Answer(c.Answer);
    EXPECT_EQ(LookupFileSetting(), c.Result);
    EXPECT_EQ(Settings().EventLookup, c.Result);
    ASSERT_EQ(Dialogs.Requests.size(), c.Answer != mrNone ? 1u : 0u);
    if (c.Answer != mrNone) {
      EXPECT_EQ(Dialogs.Requests[0].Text,
                "A new event lookup table is available:\r\rNRCS2-Rain.txt\r\rDo you want to use "
                "the new table?\r\r\r");
      EXPECT_EQ(Dialogs.Requests[0].HelpContext, 6053);
      EXPECT_EQ(Dialogs.Requests[0].SuppressBit, NewLookupTableSuppressBit);
    }
  }
}

TEST(EventLookupChoice, TheSettingThenTheDefaultThenTheFirst) {
  const TStringList files = {"A-Rain.txt", "NRCS2-Rain.txt", "Z-Rain.txt"};
  EXPECT_EQ(ChooseLookupFile(files, "z-rain.txt"), "Z-Rain.txt");
  EXPECT_EQ(ChooseLookupFile(files, "Gone-Rain.txt"), "NRCS2-Rain.txt");
  EXPECT_EQ(ChooseLookupFile({"A-Rain.txt", "B-Rain.txt"}, "Gone-Rain.txt"), "A-Rain.txt");
  EXPECT_EQ(ChooseLookupFile({}, "Gone-Rain.txt"), "");
}

}  // namespace
