// Rainfall events: [EVENT] keys and their round trip through a project file, depths across unit
// systems, the duration check, sorting of the event list and matching by interval and duration.
#include "runoff/RainEvent.h"

#include <gtest/gtest.h>

#include "CommaLocale.h"
#include "RunoffTestHelpers.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/Sutils.h"

namespace {

constexpr double Hour = 3600;

class RainEventTest : public ::testing::Test {
protected:
  TDataFolderAt Data{RunoffFixtures};  // Rainfall/Events.pxr: curve Day 24 h, curve Six 6 h
  TProject Project;

  TRainEvent Event(const std::string& name, const std::string& curve = "Day",
                   double duration = 0, double depth = 0) {
    TRainEvent event(&Project);
    event.Name = name;
    event.StormType = "Events";
    event.StormCurve = curve;
    event.StormDuration = duration;
    if (duration > 0) event.DurationMode = TDurationMode::Scale;
    event.StormDepth = depth;
    return event;
  }

  static TStringList Saved(const TRainEvent& event) {
    TStringList lines;
    event.SaveToStrings(lines);
    return lines;
  }
};

// ---- Keys ----

TEST_F(RainEventTest, KeysReadInAnyCaseAndWriteOnlyWhatDiffersFromTheDefault) {
  struct TCase {
    const char* Name;
    TStringList Lines;
    TDurationMode Mode;
    TStringList Written;
  };
  const TCase cases[] = {
      {"a duration without a mode scales", {"StormDurat=86400"}, TDurationMode::Scale,
       {"StormDurat=86400"}},
      {"a duration with Trim trims", {"stormmode=trim", "STORMDURAT=86400"}, TDurationMode::Trim,
       {"StormDurat=86400", "StormMode=Trim"}},
      {"Default without a duration writes neither key", {"StormMode=Default"},
       TDurationMode::Default, {}},
      {"every key, in the written order",
       {"P2Depth=0.2", "BBStorms=2", "AMC=3", "StormDepth=0.25", "StormCurve=Day",
        "StormType=Events", "RainEvent=10-yr"},
       TDurationMode::Default,
       {"RainEvent=10-yr", "StormType=Events", "StormCurve=Day", "StormDepth=0.25", "AMC=3",
        "BBStorms=2", "P2Depth=0.2"}},
      {"the defaults themselves are not written", {"AMC=2", "BBStorms=1", "StormDepth=0"},
       TDurationMode::Default, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRainEvent event(&Project);
    TStringList lines = c.Lines;
    event.LoadFromStrings(lines);
    EXPECT_TRUE(lines.empty()) << "every key is taken out";
    EXPECT_EQ(event.DurationMode, c.Mode);
    EXPECT_EQ(Saved(event), c.Written);
  }
}

TEST_F(RainEventTest, ReadingLeavesForeignLinesAndRefusesBadValues) {
  TRainEvent event(&Project);
  TStringList lines = {"RainEvent=5-yr", "Colour=red", "AMC=2.6"};
  event.LoadFromStrings(lines);
  EXPECT_EQ(lines, TStringList{"Colour=red"}) << "left for the caller to check";
  EXPECT_EQ(event.AMC, 3) << "counts are rounded";

  struct TCase {
    const char* Line;
    const char* Message;
  };
  const TCase bad[] = {
      {"StormMode=Stretch", "Unknown duration mode: Stretch"},
      {"StormDepth=deep", "'deep' is not a valid floating point value"},
      // A count no integer can hold is an error, not an arbitrary number of storms.
      {"BBStorms=1E30", "'1E30' is not a valid integer value"},
      {"AMC=-1E12", "'-1E12' is not a valid integer value"},
  };
  for (const TCase& c : bad) {
    SCOPED_TRACE(c.Line);
    TStringList badLines = {c.Line};
    EXPECT_EQ(RaisedBy([&] { event.LoadFromStrings(badLines); }).Message, c.Message);
  }
}

TEST_F(RainEventTest, ClearAndDescription) {
  TRainEvent event = Event("2-yr", "Six", 3 * Hour, 0.2);
  event.AMC = 1;
  EXPECT_EQ(event.StormDescription(), "Events Six");
  event.StormCurve.clear();
  EXPECT_EQ(event.StormDescription(), "Events");
  event.Clear();
  EXPECT_EQ(event.Name, "");
  EXPECT_EQ(event.StormType, "");
  EXPECT_EQ(event.StormDuration, 0);
  EXPECT_EQ(event.StormDepth, 0);
  EXPECT_EQ(event.DurationMode, TDurationMode::Default);
  EXPECT_EQ(event.AMC, 2);
  EXPECT_EQ(event.BackToBack, 1);
  EXPECT_EQ(event.Project, &Project);
}

// ---- Through a project file ----

class RainEventFileTest : public RainEventTest {
protected:
  RainEventFileTest() : SavedSource(ProjectSourceText()) { SetProjectSourceText("Pluvexis test"); }
  ~RainEventFileTest() override { SetProjectSourceText(SavedSource); }

  // The project text with CR LF line ends after a load into a fresh project and a save.
  static std::string Resaved(const std::string& bytes) {
    TProject project;
    LoadProjectFromStrings(project, SplitTextLines(bytes), lmSkipDuplicates, lsAllSections);
    project.Name = "Events";  // as opening a file names the project
    return ProjectFileBytes(project);
  }

  std::string SavedProject() {
    Project.Name = "Events";
    if (Project.Sources.empty()) Project.Sources.push_back(ProjectSourceText());  // as a load does
    return ProjectFileBytes(Project);
  }

  std::string SavedSource;
};

// In an order every sorting keeps: no name and no depth, then by name and by depth alike.
const char* const EventSections =
    "\r\n[EVENT]\r\nStormType=Events\r\nStormDurat=5400.5\r\n"
    "\r\n[EVENT]\r\nRainEvent=2-yr\r\nStormType=Events\r\nStormCurve=Six\r\nStormDurat=43200\r\n"
    "StormMode=Trim\r\nStormDepth=0.208333333333333\r\nP2Depth=0.25\r\n"
    "\r\n[EVENT]\r\nRainEvent=10-yr\r\nStormType=Events\r\nStormCurve=Day\r\nStormDepth=0.4\r\n"
    "AMC=3\r\nBBStorms=2\r\n";

TEST_F(RainEventFileTest, EventSectionsRoundTripByteForByte) {
  TRainEvent* unnamed = Project.RainEvents.AddEvent();
  unnamed->StormType = "Events";
  unnamed->StormDuration = 5400.5;  // seconds are never converted
  unnamed->DurationMode = TDurationMode::Scale;
  const TRainEvent trimSource = Event("2-yr", "Six", 12 * Hour, 2.5 / 12);
  TRainEvent* trim = Project.RainEvents.AddEvent();
  trim->Assign(&trimSource);
  trim->DurationMode = TDurationMode::Trim;
  trim->P2Depth = 0.25;
  const TRainEvent keysSource = Event("10-yr", "Day", 0, 0.4);
  TRainEvent* keys = Project.RainEvents.AddEvent();
  keys->Assign(&keysSource);
  keys->AMC = 3;
  keys->BackToBack = 2;

  const std::string bytes = SavedProject();
  EXPECT_NE(bytes.find(EventSections), std::string::npos) << bytes;
  EXPECT_EQ(Resaved(bytes), bytes);
  {
    TCommaLocale comma;
    if (!comma.Active()) GTEST_SKIP() << "no comma-decimal locale on this machine";
    EXPECT_EQ(SavedProject(), bytes);
    EXPECT_EQ(Resaved(bytes), bytes);
  }
}

TEST_F(RainEventFileTest, MetricFileReadIntoEnglishCalculationUnitsConvertsDepths) {
  const TStringList text = {"[Pluvexis]",          "FileUnits=Metric",   "CalcUnits=English",
                            "[EVENT]",             "RainEvent=10-yr",    "StormDepth=0.0762",
                            "StormDurat=21600",    "P2Depth=0.06096"};
  TProject project;
  LoadProjectFromStrings(project, text, lmSkipDuplicates, lsAllSections);
  ASSERT_EQ(project.RainEvents.Count(), 1);
  const TRainEvent& event = *project.RainEvents.GetEvent(0);
  EXPECT_NEAR(event.StormDepth, 0.25, 1e-12) << "0.0762 m is 0.25 ft exactly";
  EXPECT_NEAR(event.P2Depth, 0.2, 1e-12);
  EXPECT_EQ(event.StormDuration, 21600) << "time is never converted";

  // Saved again in Metric it reads as written.
  TStringList lines;
  SaveProjectToStrings(project, lines, false);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "StormDepth=0.0762"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "P2Depth=0.06096"), lines.end());
}

TEST_F(RainEventFileTest, ReaderKeepsTheLaterEventOfANameAndNamesTheBadOne) {
  const TStringList text = {"[Pluvexis]", "[EVENT]",         "RainEvent=5-yr", "StormDepth=0.3",
                            "[EVENT]",    "RainEvent=2-yr",  "[EVENT]",        "RainEvent=5-YR",
                            "StormDepth=0.35"};
  TProject project;
  LoadProjectFromStrings(project, text, lmSkipDuplicates, lsAllSections);
  ASSERT_EQ(project.RainEvents.Count(), 2);
  EXPECT_EQ(project.RainEvents.GetEvent(1)->Name, "5-YR") << "the later one stays, at the end";
  EXPECT_EQ(project.RainEvents.GetEvent(1)->StormDepth, 0.35);

  struct TCase {
    const char* Name;
    TStringList Section;
    const char* Message;
  };
  const TCase bad[] = {
      {"a foreign line", {"RainEvent=Odd", "Colour=red"},
       "Cannot load file\r\rBad rainfall event Odd\rUnknown line: Colour=red"},
      {"a bad value", {"RainEvent=Odd", "StormMode=Long"},
       "Cannot load file\r\rBad rainfall event Odd\rUnknown duration mode: Long"},
  };
  for (const TCase& c : bad) {
    SCOPED_TRACE(c.Name);
    TProject target;
    TStringList lines = {"[Pluvexis]", "[EVENT]", "RainEvent=Kept"};
    lines.push_back("[EVENT]");
    lines.insert(lines.end(), c.Section.begin(), c.Section.end());
    const TRaised raised =
        RaisedBy([&] { LoadProjectFromStrings(target, lines, lmSkipDuplicates, lsAllSections); });
    EXPECT_EQ(raised.Message, c.Message);
    EXPECT_EQ(raised.HelpContext, LoadErrorHelp);
    ASSERT_EQ(target.RainEvents.Count(), 1) << "the bad event is dropped, earlier ones stay";
    EXPECT_EQ(target.RainEvents.GetEvent(0)->Name, "Kept");
  }
}

// ---- Unit systems ----

TEST_F(RainEventTest, AssignRescalesDepthsBetweenCalculationSystems) {
  TProject metric;
  metric.InitCalcUnits(TUnitsSystem::Metric);
  metric.CalcSystem = TUnitsSystem::Metric;
  TRainEvent english = Event("10-yr", "Day", 0, 0.25);
  english.P2Depth = 0.5;
  TRainEvent copy(&metric);
  copy.Assign(&english);
  EXPECT_NEAR(copy.StormDepth, 0.0762, 1e-12) << "0.25 ft";
  EXPECT_NEAR(copy.P2Depth, 0.1524, 1e-12);
  EXPECT_EQ(copy.Name, "10-yr");
  EXPECT_EQ(copy.Project, &metric) << "the project is never copied";

  TRainEvent unbound;  // without a project values are copied as they are
  unbound.Assign(&english);
  EXPECT_EQ(unbound.StormDepth, 0.25);
  unbound.Assign(nullptr);
  EXPECT_EQ(unbound.Name, "10-yr") << "no source changes nothing";
}

TEST_F(RainEventTest, ListAssignKeepsItsOwnProjectAndRescales) {
  TRainEvents events(&Project);  // English
  {
    auto metric = std::make_unique<TProject>();
    metric->InitCalcUnits(TUnitsSystem::Metric);
    metric->CalcSystem = TUnitsSystem::Metric;
    TRainEvents imported(metric.get());
    TRainEvent* event = imported.AddEvent();
    event->Name = "10-yr";
    event->StormDepth = 0.0762;
    imported.SetSorting(TEventSort::Depth);
    imported.Note = "from elsewhere";
    events.Note = "mine";
    events.Assign(imported);
  }  // the imported project is gone; the list must not point at it
  EXPECT_EQ(events.Project, &Project);
  ASSERT_EQ(events.Count(), 1);
  EXPECT_EQ(events.GetEvent(0)->Project, &Project);
  EXPECT_NEAR(events.GetEvent(0)->StormDepth, 0.25, 1e-12);
  EXPECT_EQ(events.Sorting(), TEventSort::Depth);
  EXPECT_EQ(events.Note, "");
  EXPECT_FALSE(events.Modified);

  TRainEvents unbound;
  unbound.Assign(events);
  EXPECT_EQ(unbound.Project, &Project) << "a list without a project takes the source's";
}

// ---- Duration check ----

TEST_F(RainEventTest, DurationCheck) {
  struct TCase {
    const char* Name;
    std::string StormType;
    std::string Curve;
    double Duration;
    double Final;
    const char* Status;
    double DurationAfter;
  };
  const TCase cases[] = {
      {"a day on a 24-hour curve is redundant", "Events", "Day", 24 * Hour, 24 * Hour, "Updated",
       0},
      {"a day on a 6-hour curve stands", "Events", "Six", 24 * Hour, 24 * Hour, "OK", 24 * Hour},
      {"no duration takes the curve's", "Events", "Six", 0, 6 * Hour, "OK", 0},
      {"a missing rainfall file", "Nowhere", "Day", 24 * Hour, 0, "Error", 24 * Hour},
      {"an unknown curve", "Events", "Week", 24 * Hour, 0, "Error", 24 * Hour},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRainEvent event = Event("10-yr", c.Curve, c.Duration);
    event.StormType = c.StormType;
    TFinalDuration result;
    event.CheckDuration(true, result);
    EXPECT_EQ(result.Duration, c.Final);
    EXPECT_EQ(result.Status, c.Status);
    EXPECT_EQ(event.StormDuration, c.DurationAfter);
    EXPECT_EQ(event.DurationMode,
              c.DurationAfter > 0 ? TDurationMode::Scale : TDurationMode::Default);
  }
}

TEST_F(RainEventTest, DurationCheckPassesTheStormsMessageOnWithoutItsHelp) {
  TRainEvent event = Event("10-yr", "Week");
  TFinalDuration result;
  const TRaised raised = RaisedBy([&] { event.CheckDuration(false, result); });
  EXPECT_EQ(raised.Message, "Undefined rainfall curve: Week");
  EXPECT_EQ(raised.HelpContext, 0);

  TRainEvent missing = Event("10-yr");
  missing.StormType = "Nowhere";
  EXPECT_EQ(RaisedBy([&] { missing.CheckDuration(false, result); }).Message.rfind(
                "Unable to open rainfall file: Nowhere", 0),
            0u);
}

// ---- The list ----

TEST_F(RainEventTest, ListOperations) {
  TRainEvents events(&Project);
  EXPECT_EQ(events.Sorting(), TEventSort::Manual);
  TRainEvent* first = events.AddEvent();
  EXPECT_TRUE(events.Modified);
  EXPECT_EQ(first->Project, &Project);
  first->Name = "10-yr";
  first->P2Depth = 0.2;
  events.AddOrUpdate(Event("2-yr"));
  TRainEvent update = Event("10-YR", "Six");
  EXPECT_EQ(events.AddOrUpdate(update), first) << "same name in any case";
  EXPECT_EQ(first->StormCurve, "Six");
  EXPECT_EQ(events.Count(), 2);
  EXPECT_EQ(events.IndexOf("2-YR"), 1);
  EXPECT_EQ(events.IndexOf("5-yr"), -1);
  EXPECT_EQ(events.FindByName("5-yr"), nullptr);
  EXPECT_EQ(events.GetEvent(-1), nullptr);
  EXPECT_EQ(events.GetEvent(2), nullptr);
  EXPECT_EQ(events.CountWithP2(), 0) << "the update copied P2 0 too";
  events.GetEvent(1)->P2Depth = 0.2;
  EXPECT_EQ(events.CountWithP2(), 1);

  EXPECT_FALSE(events.DeleteByName("5-yr"));
  EXPECT_TRUE(events.DeleteByName("2-yr"));
  events.Delete(-1);
  events.Delete(5);
  EXPECT_EQ(events.Count(), 1);

  events.Modified = false;
  events.Note = "imported";
  events.SetSorting(TEventSort::Depth);
  EXPECT_TRUE(events.Modified);
  events.Clear(false);
  EXPECT_EQ(events.Count(), 0);
  EXPECT_EQ(events.Note, "");
  EXPECT_EQ(events.Sorting(), TEventSort::Depth);
  events.Modified = false;
  events.Clear(true);
  EXPECT_FALSE(events.Modified) << "an empty list did not change";
  EXPECT_EQ(events.Sorting(), TEventSort::Manual);
}

TEST_F(RainEventTest, SortingByNameAndByDepth) {
  TRainEvents events(&Project);
  const struct {
    const char* Name;
    double Depth;
  } rows[] = {{"Type II", 0.1}, {"100-yr", 0.6}, {"2-yr", 0}, {"10-yr", 0.4}};
  for (const auto& row : rows) events.AddOrUpdate(Event(row.Name, "Day", 0, row.Depth));
  const auto names = [&] {
    std::string text;
    for (int i = 0; i < events.Count(); ++i) text += events.GetEvent(i)->Name + ";";
    return text;
  };
  events.Sort();
  EXPECT_EQ(names(), "Type II;100-yr;2-yr;10-yr;") << "Manual keeps the order";

  events.Modified = false;
  events.SetSorting(TEventSort::Name);
  EXPECT_EQ(names(), "2-yr;10-yr;100-yr;Type II;") << "000000002-YR ... and TYPE II last";
  EXPECT_TRUE(events.Modified);

  events.SetSorting(TEventSort::Depth);
  EXPECT_EQ(names(), "2-yr;Type II;10-yr;100-yr;") << "no depth comes first";

  events.Modified = false;
  events.GetEvent(0)->StormDepth = 9;
  events.SetSorting(TEventSort::Depth);
  EXPECT_FALSE(events.Modified) << "an unchanged mode does nothing";
  EXPECT_EQ(events.GetEvent(0)->Name, "2-yr");
}

// Names that sort alike ("5-Yr", "05-Yr", "5-yr") and equal depths come out in one order whatever
// order the list was in, so that a save and a reading back never reorder the events.
TEST_F(RainEventTest, EventsThatSortAlikeKeepOneOrder) {
  std::vector<std::string> names;
  for (const char* interval : {"5-Yr", "7-Yr", "7-Yr 24-hr"})
    for (int zeros = 0; zeros < 9; ++zeros) names.push_back(std::string(zeros, '0') + interval);
  for (TEventSort sorting : {TEventSort::Name, TEventSort::Depth}) {
    std::vector<std::string> orders[2];
    for (int reversed = 0; reversed < 2; ++reversed) {
      TRainEvents events(&Project);
      for (std::size_t i = 0; i < names.size(); ++i)
        events.AddOrUpdate(Event(names[reversed ? names.size() - 1 - i : i], "Day", 0, 0.25));
      events.SetSorting(sorting);
      events.Sort();
      for (int i = 0; i < events.Count(); ++i) orders[reversed].push_back(events.GetEvent(i)->Name);
    }
    EXPECT_EQ(orders[0], orders[1]);
  }
}

// ---- Matching ----

TEST_F(RainEventTest, FindMatchingByIntervalAndDuration) {
  struct TCase {
    const char* Name;
    std::vector<std::string> Events;
    const char* Current;  // none when null
    double Years;
    double Duration;
    const char* Expected;  // none when null
  };
  const TCase cases[] = {
      {"two of another name are ambiguous", {"10-yr A", "10-yr B"}, nullptr, 10, 24 * Hour,
       nullptr},
      {"the one without a name beside its interval, like no current",
       {"10-yr", "10-yr B"}, nullptr, 10, 24 * Hour, "10-yr"},
      {"the current event's name decides", {"10-yr A", "10-yr B", "25-yr B"}, "25-yr b", 10,
       24 * Hour, "10-yr B"},
      {"a single fit of another name", {"2-yr", "10-yr A"}, nullptr, 10, 24 * Hour, "10-yr A"},
      {"another duration does not fit", {"10-yr", "10-year"}, nullptr, 10, 6 * Hour, nullptr},
      {"the current one itself when it fits", {"10-yr", "10-year"}, "10 Year", 10, 24 * Hour,
       "10 Year"},
      {"no interval", {"Design", "10-yr"}, nullptr, 100, 24 * Hour, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRainEvents events(&Project);
    for (const std::string& name : c.Events) events.AddOrUpdate(Event(name));
    TRainEvent current = Event(c.Current ? c.Current : "");
    const TRainEvent* found =
        events.FindMatching(c.Current ? &current : nullptr, c.Years, c.Duration);
    if (!c.Expected) {
      EXPECT_EQ(found, nullptr);
      continue;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Name, c.Expected);
  }
}

TEST_F(RainEventTest, FindMatchingComparesFinalDurations) {
  TRainEvents events(&Project);
  events.AddOrUpdate(Event("10-yr", "Six"));                 // 6 h from its curve
  events.AddOrUpdate(Event("10-yr 24h", "Six", 24 * Hour));  // 24 h of its own
  events.AddOrUpdate(Event("10-yr bad", "Week"));            // unreadable: final duration 0
  EXPECT_EQ(events.FindMatching(nullptr, 10, 6 * Hour), events.GetEvent(0));
  EXPECT_EQ(events.FindMatching(nullptr, 10, 24 * Hour), events.GetEvent(1));
  EXPECT_EQ(events.FindMatching(nullptr, 10, 0), events.GetEvent(2));
}

}  // namespace
