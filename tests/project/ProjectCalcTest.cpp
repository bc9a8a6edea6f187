// Project calculation services: time steps and routing-method checks, the current event's storm
// and its notes, the calculation notes' texts, whole-project calculation with report refreshes,
// and undo/redo through the project.
#include <gmock/gmock.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>

#include "CommaLocale.h"
#include "DataFolderScope.h"
#include "RaisedText.h"
#include "TestNodes.h"
#include "platform/TempStoreFolder.h"
#include "platform/TestFiles.h"
#include "project/ExchangeServices.h"
#include "project/Mesg.h"
#include "project/Undo.h"
#include "runoff/RainEvent.h"
#include "runoff/Storm.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

// Seconds in an hour. The project's times are in seconds, so 0.05 * Hour is a step of 180.
constexpr double Hour = 3600;

// Counts what the project asks of a report window.
class TCountingReportWindow : public TReportWindow {
public:
  void UpdateReport() override { ++Updates; }
  void ShowUpdating() override { ++Updating; }
  void Minimize() override { ++Minimized; }
  void Restore() override { ++Restored; }
  // Keeps the last flag given, not a count, so a test can read which way the project switched it.
  void SetCalcEvents(bool on) override { CalcEvents = on; }
  int Updates = 0, Updating = 0, Minimized = 0, Restored = 0;
  bool CalcEvents = false;
};

class TAutoCalcMainWindow : public TMainWindowService {
public:
  bool AutoCalc() const override { return On; }
  bool On = true;
};

class ProjectCalcTest : public NodeProjectTest {
protected:
  ProjectCalcTest() {
    Settings().UnitsFile = "English";  // of projects set back to their defaults
    Project.SetInputUnits("English");
    Project.SetReportUnits("English");
  }
  // The current event read from header lines (English file units: feet).
  void UseEvent(TStringList lines) {
    // Set before loading, because lengths are converted while the lines are read; the same line
    // means another depth in metric units.
    Project.ReadingUnits = TUnitsSystem::English;
    Project.CurrentEvent().LoadFromStrings(lines);
    // Reported after loading so that a storm built from the previous event is dropped. Without it
    // a later rainfall call could still answer from the old storm.
    Project.Changed(false, true, false);
  }
  // Runs the call and gives the message it raised. A call that raises nothing gives "(nothing)",
  // so a missing exception fails the comparison of texts, and help then keeps the value it came
  // with.
  std::string Raised(const std::function<void()>& call, int* help = nullptr) {
    const std::optional<Exception> error = RaisedException(call);
    if (error && help) *help = error->HelpContext;
    return error ? error->Message : "(nothing)";
  }
  TShippedDataScope Data;
};

// ---- Time steps and routing methods ----

TEST_F(ProjectCalcTest, NumStepsCountsPointsAndRefusesBadSpans) {
  const char* const TooManySteps =
      "Too many time steps (at most 100000): use a longer time increment or a shorter time span";
  struct Case {
    const char* name;
    double start, end, dt;
    int32_t steps;        // 0: raises
    const char* message;  // when it raises
  };
  // The points are the rounded number of intervals plus one: 15 h by 180 s is 300 intervals, so
  // 301 points. Halves round to even: 150 / 60 = 2.5 gives 2 intervals and 3 points, 210 / 60 =
  // 3.5 gives 4 and 5, and 30 / 60 = 0.5 gives none, which is refused. The limit is on points, so
  // 99999 intervals pass and 100000 do not.
  const Case cases[] = {
      {"5 to 20 h every 0.05 h", 5 * Hour, 20 * Hour, 0.05 * Hour, 301, ""},
      {"one interval", 0, 60, 60, 2, ""},
      {"2.5 intervals round to even", 0, 150, 60, 3, ""},
      {"3.5 intervals round to even", 0, 210, 60, 5, ""},
      {"half an interval rounds to none", 0, 30, 60, 0, "Invalid time span or dt"},
      {"dt zero", 0, 100, 0, 0, "Invalid dt"},
      {"dt negative", 0, 100, -1, 0, "Invalid dt"},
      {"dt not a number", 0, 100, std::nan(""), 0, "Invalid dt"},
      {"end before start", 20 * Hour, 5 * Hour, 180, 0, "Invalid time span or dt"},
      {"empty span", 5 * Hour, 5 * Hour, 180, 0, "Invalid time span or dt"},
      {"too many points", 0, 3e9, 1, 0, TooManySteps},
      {"one point too many", 0, 100000, 1, 0, TooManySteps},
      {"a typo in the step", 5 * Hour, 20 * Hour, 0.0005, 0, TooManySteps},
      {"the most points", 0, 99999, 1, 100000, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Project.TimeSpanStart = c.start;
    Project.TimeSpanEnd = c.end;
    Project.TimeInc = c.dt;
    if (c.steps > 0) {
      EXPECT_EQ(Project.NumSteps(), c.steps);
    } else {
      // Starts at 0, so 9500 can come only from the exception. The refusals share this help
      // context though their messages differ.
      int help = 0;
      EXPECT_EQ(Raised([&] { Project.NumSteps(); }, &help), c.message);
      EXPECT_EQ(help, 9500);
    }
  }
}

TEST_F(ProjectCalcTest, RoutingMethodsMustAgreeOnDynamicAndSequential) {
  using P = TPondMethod;
  using R = TReachMethod;
  struct Case {
    P pond;
    R reach;
    int expected;  // 0 static, 1 dynamic, -1 incompatible
  };
  // A pair agrees when both methods are static, both are of the Dyn kinds, or both are Sim-Route.
  // Dyn-Stor-Ind and Sim-Route each count as dynamic with their own kind, yet mixing the two is
  // refused.
  const Case cases[] = {
      {P::StorInd, R::StorInd, 0},          {P::StorInd, R::StorIndTrans, 0},
      {P::StorInd, R::MuskingumCunge, 0},   {P::StorInd, R::Convex, 0},
      {P::StorInd, R::DynStorInd, -1},      {P::StorInd, R::SimRoute, -1},
      {P::DynStorInd, R::StorIndTrans, -1}, {P::DynStorInd, R::DynStorInd, 1},
      {P::DynStorInd, R::DynMuskingumCunge, 1}, {P::DynStorInd, R::DynConvex, 1},
      {P::DynStorInd, R::SimRoute, -1},     {P::SimRoute, R::SimRoute, 1},
      {P::SimRoute, R::DynStorInd, -1},     {P::SimRoute, R::Convex, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(PondMethodToStr(c.pond) + " with " + ReachMethodToStr(c.reach));
    UseRouting(c.pond, c.reach);
    if (c.expected < 0) {
      int help = 0;
      EXPECT_EQ(Raised([&] { Project.CheckRoutingMethods(); }, &help),
                "Incompatible routing methods");
      EXPECT_EQ(help, 9510);
    } else {
      EXPECT_EQ(Project.CheckRoutingMethods(), c.expected == 1);
    }
  }
  // Sim-Route passes the check as dynamic but is simultaneous, not sequential, so the check's
  // answer alone does not tell which routing mode runs.
  UseRouting(P::SimRoute, R::SimRoute);
  EXPECT_FALSE(Project.IsSequentialRouting());
  EXPECT_EQ(Project.RoutingMode(), TRoutingMode::Simultaneous);
}

TEST_F(ProjectCalcTest, SubIntervalsOnlyForDynamicRoutingAndTimesOfSteps) {
  // The stored 4 stays put through the whole test. What changes is the number in effect, which is
  // 1 for static routing and for Sim-Route.
  Project.SubIntervals = 4;
  UseRouting(TPondMethod::StorInd, TReachMethod::StorInd);
  EXPECT_EQ(Project.GetSubIntervals(), 1);
  UseRouting(TPondMethod::DynStorInd, TReachMethod::DynStorInd);
  EXPECT_EQ(Project.GetSubIntervals(), 4);
  UseRouting(TPondMethod::SimRoute, TReachMethod::SimRoute);
  EXPECT_EQ(Project.GetSubIntervals(), 1);
  // Steps are 60 s here: step 2 is at 120 s and the fractional step 1.5 at 90 s. A step before the
  // first gives 0, not -60.
  EXPECT_EQ(Project.TimeAtStep(2), 120);
  EXPECT_EQ(Project.TimeAtStep(1.5), 90);
  EXPECT_EQ(Project.TimeAtStep(-1), 0);
}

TEST_F(ProjectCalcTest, TheSubIntervalSetterKeepsAtLeastOne) {
  struct Case {
    const char* name;
    int32_t value, stored;
  } const cases[] = {{"zero would step no node", 0, 1}, {"negative", -3, 1}, {"two", 2, 2},
                     {"beyond the most", MaxSubIntervals + 1, MaxSubIntervals}};
  // A value outside 1 to MaxSubIntervals is moved to the nearer limit without raising: -3 is
  // stored as 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Goes through the setter, since the field itself is public and takes whatever is written to
    // it, as other tests here do.
    Project.SetSubIntervals(c.value);
    EXPECT_EQ(Project.SubIntervals, c.stored);
  }
}

// ---- Calculation notes ----

TEST_F(ProjectCalcTest, RunoffMethodNotes) {
  struct Case {
    const char* name;
    std::function<void(TProject&)> setup;
    const char* expected;
  };
  const Case cases[] = {
      {"SCS defaults", [](TProject&) {}, "Runoff by SCS TR-20 method, UH=SCS, Weighted-CN"},
      {"given UH without the project prefix",
       [](TProject& p) {
         // The note leaves the project's name off the front of the unit hydrograph's name, so
         // "Mill Delmarva" with project "Mill" reads "Delmarva".
         p.Name = "Mill";
         p.UH = "Mill Delmarva";
       },
       "Runoff by SCS TR-20 method, UH=Delmarva, Weighted-CN"},
      {"split", [](TProject& p) { p.SetSplitCN(true); },
       "Runoff by SCS TR-20 method, UH=SCS, Split Pervious/Imperv."},
      {"split, UI as pervious",
       [](TProject& p) {
         p.SetSplitCN(true);
         p.SetUIasPer(true);
       },
       "Runoff by SCS TR-20 method, UH=SCS, Split Pervious/Imperv. UI as Pervious"},
      {"weighted Q",
       [](TProject& p) {
         p.RunoffMethod = TRunoffMethod::Sbuh;
         p.SetWeightedQ(true);
       },
       "Runoff by SBUH method, Weighted-Q"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Back to the defaults before each row, or the name, hydrograph and curve number settings of
    // one row would show in the next row's note.
    Project.SetDefaults();
    c.setup(Project);
    EXPECT_EQ(Project.RunoffMethodNote(false), c.expected);
    // The argument puts the message number and its kind in front; the rest of the text is the
    // same.
    EXPECT_EQ(Project.RunoffMethodNote(true), std::string("[16] Note: ") + c.expected);
  }
  // The last row left SBUH with weighted Q, which would change the text expected next.
  Project.SetDefaults();
  // A name passed in takes the place of the project's own unit hydrograph in the text.
  EXPECT_EQ(Project.RunoffMethodNote(false, "Other"),
            "Runoff by SCS TR-20 method, UH=Other, Weighted-CN");
  Project.RunoffMethod = TRunoffMethod::Rational;
  // With Rational the note gives the rise as 1 and the fall as this factor. The expected text uses
  // the project's own unit to format both, so it follows that unit's decimals and label.
  Project.RatFall = 1.5;
  const TUnit& rate = Project.GetUnit("RatRate");
  EXPECT_EQ(Project.RunoffMethodNote(false), "Runoff by Rational method, Rise/Fall=" +
                                                 rate.FormatValue(1, false) + "/" +
                                                 rate.FormatValue(1.5, true));
}

TEST_F(ProjectCalcTest, RoutingAndTimeSpanNotes) {
  UseRouting(TPondMethod::SimRoute, TReachMethod::SimRoute);
  EXPECT_EQ(Project.ReachRoutingNote(true), "[22] Note: Reach routing by Sim-Route method");
  EXPECT_EQ(Project.PondRoutingNote(false), "Pond routing by Sim-Route method");
  Project.NetFlows = true;
  EXPECT_EQ(Project.PondRoutingNote(true), "[25] Note: Pond routing by Sim-Route method w/Net Flows");
  // NetFlows is still on from above, yet the suffix is gone: it belongs to Sim-Route and is not
  // shown for Dyn-Stor-Ind.
  UseRouting(TPondMethod::DynStorInd, TReachMethod::DynStorInd);
  EXPECT_EQ(Project.PondRoutingNote(true), "[25] Note: Pond routing by Dyn-Stor-Ind method");

  Project.TimeSpanStart = 5 * Hour;
  Project.TimeSpanEnd = 20 * Hour;
  // 15 h in steps of 180 s make 300 intervals, hence the 301 points in the notes below.
  Project.TimeInc = 0.05 * Hour;
  const TUnit& time = Project.GetUnit("RealTime");
  const std::string span = "Time span=" + time.FormatValue(5 * Hour, false) + "-" +
                           time.FormatValue(20 * Hour, true) +
                           ", dt=" + Project.GetUnit("TimeInc").FormatValue(180, true);
  Project.SubIntervals = 1;
  EXPECT_EQ(Project.TimeSpanNote(true), "[13] Note: " + span + ", 301 points");
  // Above one sub-interval the note adds the number. The routing is still Dyn-Stor-Ind, the kind
  // for which GetSubIntervals gives the stored number instead of 1.
  Project.SubIntervals = 3;
  EXPECT_EQ(Project.TimeSpanNote(false), span + ", 301 points x 3");
  // The expected span was built by the same formatter as the note, so this pins the formatter too:
  // 18000 s must be shown as 5 hours.
  EXPECT_THAT(span, ::testing::StartsWith("Time span=5"));
}

TEST_F(ProjectCalcTest, RationalRainfallNote) {
  Project.RunoffMethod = TRunoffMethod::Rational;
  Project.RatDurat = 600;
  Project.RatInten = 1e-4;
  const std::string values =
      "Duration=" + Project.GetUnit("RatDurat").FormatValue(600, true) +
      ",  Inten=" + Project.GetUnit("RatInten").FormatValue(1e-4, true);
  EXPECT_EQ(Project.RainfallNote(true), "[18] Note: Rainfall  " + values);
  // Once an IDF file and event are named, they stand in the note where the word "Rainfall" stood,
  // and the frequency factor of 1.1 is added at the end.
  Project.IDFfile = "County";
  Project.IDFevent = "10-yr";
  Project.RatFreq = 1.1;
  EXPECT_EQ(Project.RainfallNote(false), "County 10-yr  " + values + ",  Cf=" +
                                             Project.GetUnit("RatFreq").FormatValue(1.1, false));
  // With Rational the current event's name is taken from IDFevent, not from a rain event.
  EXPECT_EQ(Project.CurrentEventName(), "10-yr");
  // Duration times intensity: 600 * 1e-4 = 0.06. The factor of 1.1 set above is not part of it, or
  // this would be 0.066.
  EXPECT_DOUBLE_EQ(Project.RainfallDepth(), 0.06);
}

// ---- Rainfall events ----

TEST_F(ProjectCalcTest, EventsAreTheRainEventsExceptWithRational) {
  for (const char* name : {"2-yr", "10-yr"}) Project.AddRainEvent()->Name = name;
  EXPECT_TRUE(Project.Modified);
  EXPECT_EQ(Project.EventCount(), 2);
  EXPECT_EQ(Project.EventName(1), "10-yr");
  // An index past either end gives an empty name instead of raising, so callers can pass the -1 of
  // a failed search straight on. The search itself ignores letter case.
  EXPECT_EQ(Project.EventName(2), "");
  EXPECT_EQ(Project.EventName(-1), "");
  EXPECT_EQ(Project.EventIndex("10-YR"), 1);
  EXPECT_EQ(Project.EventIndex("100-yr"), -1);
  EXPECT_THAT(Project.EventNames(), ElementsAre("2-yr", "10-yr"));

  // The current event is held apart from the list. Its place in the list is found by its name, so
  // loading it by lines is enough to match entry 1.
  UseEvent({"RainEvent=10-yr", "StormType=Type II 24-hr"});
  EXPECT_EQ(Project.CurrentEventName(), "10-yr");
  EXPECT_EQ(Project.EventIndex(Project.CurrentEventName()), 1);

  // No event was removed: the method alone makes the list count as empty, and its names then read
  // as empty too.
  Project.RunoffMethod = TRunoffMethod::Rational;
  EXPECT_EQ(Project.RainEventCount(), 0);
  EXPECT_EQ(Project.EventName(0), "");
  EXPECT_EQ(Project.CurrentEventName(), "");  // IDFevent
}

// Records the event selector's refreshes.
class TEventSelectorMainWindow : public TAutoCalcMainWindow {
public:
  void RefreshEventSelector(TProject* /*project*/, bool reload) override {
    Refreshes.push_back(reload);
  }
  std::vector<bool> Refreshes;
};

TEST_F(ProjectCalcTest, SelectingAnEventMakesACopyCurrentAndAnUnknownNameUnnamesIt) {
  TEventSelectorMainWindow shell;
  // Auto Calc is off at first, so that the checks up to the switch below see the selection without
  // a calculation.
  shell.On = false;
  ShellServices().MainWindow = &shell;
  for (const auto& [name, depth] : {std::pair{"2-yr", 0.25}, std::pair{"10-yr", 0.4}}) {
    TRainEvent* event = Project.AddRainEvent();
    event->Name = name;
    event->StormType = "Type II 24-hr";
    event->StormDepth = depth;  // feet
  }
  Project.CurrentEvent().Assign(Project.RainEvents.GetEvent(0));
  // Asked for here so that a storm of 0.25 ft is already built. The 0.4 after the selection then
  // shows that the old storm was dropped.
  EXPECT_DOUBLE_EQ(Project.CumulativeRainfall(24 * Hour), 0.25);
  // Adding the events set the flag, so it is cleared to let the later check speak for the
  // selection.
  Project.ClearModified();

  // The name is matched without regard to case, and the current event takes the spelling of the
  // list, "10-yr".
  EXPECT_TRUE(Project.SelectEvent("10-YR", false, true));
  EXPECT_EQ(Project.RainEventName(), "10-yr");
  EXPECT_DOUBLE_EQ(Project.StormDepth(), 0.4);
  EXPECT_DOUBLE_EQ(Project.CumulativeRainfall(24 * Hour), 0.4);  // the storm was rebuilt
  EXPECT_TRUE(Project.Modified);
  EXPECT_THAT(shell.Refreshes, ElementsAre(true));
  EXPECT_EQ(Project.RainEvents.GetEvent(1)->StormDepth, 0.4) << "the listed event stays as it was";

  EXPECT_TRUE(Project.SelectEvent("10-yr"));  // already current: nothing happens
  EXPECT_EQ(shell.Refreshes.size(), 1u);

  shell.On = true;
  // Cleared just before the selections made with Auto Calc on, so that a true flag below must come
  // from them.
  Project.MessagesPending = false;
  // An unknown name gives false and empties the current name. The storm's type and depth stay, so
  // the rainfall does not change, but the selector is refreshed again.
  EXPECT_FALSE(Project.SelectEvent("Custom"));
  EXPECT_EQ(Project.RainEventName(), "");
  EXPECT_EQ(Project.StormType(), "Type II 24-hr");  // the settings stay
  EXPECT_DOUBLE_EQ(Project.StormDepth(), 0.4);
  EXPECT_EQ(shell.Refreshes.size(), 2u);

  EXPECT_TRUE(Project.SelectEvent("2-yr"));
  EXPECT_TRUE(Project.MessagesPending);  // Auto Calc ran
  Project.DeselectEvent("10-yr");        // not the current one
  EXPECT_EQ(Project.RainEventName(), "2-yr");
  // Deselecting acts when the name given is the current one, again whatever its case; the call
  // above with another name left "2-yr" in place.
  Project.DeselectEvent("2-YR");
  EXPECT_EQ(Project.RainEventName(), "");
  // Setting the name changes nothing else: the depth is still the 0.25 ft copied from "2-yr".
  Project.SetRainEventName("Mine");
  EXPECT_EQ(Project.RainEventName(), "Mine");
  EXPECT_EQ(Project.StormDepth(), 0.25);

  Project.RunoffMethod = TRunoffMethod::Rational;
  // Filled first so that the clearing can be seen. "10-yr" is among the rain events, but with
  // Rational that list is not searched.
  Project.IDFevent = "5-yr";
  EXPECT_FALSE(Project.SelectEvent("10-yr"));  // no IDF events without IDF data
  EXPECT_EQ(Project.IDFevent, "");
}

TEST_F(ProjectCalcTest, EventLengthsAreReadInTheFilesUnits) {
  Project.ReadingUnits = TUnitsSystem::Metric;  // metres, the project calculates in feet
  // Divided by 0.3048 m per foot: 0.1524 m is 0.5 ft and 0.0762 m is 0.25 ft.
  TStringList lines = {"StormType=Type II 24-hr", "StormDepth=0.1524", "P2Depth=0.0762"};
  Project.CurrentEvent().LoadFromStrings(lines);
  EXPECT_DOUBLE_EQ(Project.StormDepth(), 0.5);
  EXPECT_DOUBLE_EQ(Project.EventP2Depth(), 0.25);
  EXPECT_TRUE(Project.HasEventP2());
  EXPECT_EQ(Project.StormDescription(), "Type II 24-hr");
  Project.CurrentEvent().StormCurve = "B";
  EXPECT_EQ(Project.StormDescription(), "Type II 24-hr B");
}

// ---- The current event's storm ----

TEST_F(ProjectCalcTest, CumulativeRainfallFollowsTheAgencyTypeIIDistribution) {
  UseEvent({"RainEvent=10-yr", "StormType=Type II 24-hr", "StormDepth=0.4"});  // 4.8 in
  // Without smoothing the rainfall keeps to the curve's own values, which is what allows a
  // tolerance of 1e-12 against the table.
  Project.RainSmoothing = TSmoothing::Off;
  // NRCS Type II: 0.663 of the depth at 12 h, 0.147 at 9 h (TR-55 table).
  EXPECT_NEAR(Project.CumulativeRainfall(12 * Hour), 0.663 * 0.4, 1e-12);
  EXPECT_NEAR(Project.CumulativeRainfall(9 * Hour), 0.147 * 0.4, 1e-12);
  // The rainfall calls above built the storm, and it is kept for later calls until a change drops
  // it.
  ASSERT_NE(Project.BuiltStorm(), nullptr);
  // The event gives no duration of its own. With true the answer falls back to the curve's 24 h;
  // with false it is the event's bare 0.
  EXPECT_EQ(Project.StormDuration(true), 24 * Hour);
  EXPECT_EQ(Project.StormDuration(false), 0);
  Project.Changed(false, true, false);  // a modifying change drops the storm
  EXPECT_EQ(Project.BuiltStorm(), nullptr);

  UseEvent({"StormType=Type II 24-hr", "StormDepth=0.25", "BBStorms=2"});
  // BBStorms=2 runs the storm twice, so by 48 h the depth is 2 * 0.25 = 0.5 ft.
  EXPECT_NEAR(Project.CumulativeRainfall(48 * Hour), 0.5, 1e-12);
}

// The rainfall of a time line is the rainfall at each of its times to the bit, -0 apart from 0,
// also when asked for again, and follows the storm once a change drops it.
TEST_F(ProjectCalcTest, RainfallOfATimeLineIsTheRainfallAtEachTime) {
  UseEvent({"RainEvent=10-yr", "StormType=Type II 24-hr", "StormDepth=0.4"});
  // The reference answer: the same times asked for one by one.
  const auto eachTime = [this](const TDynamicRealArray& times) {
    TDynamicRealArray depths;
    for (double t : times) depths.push_back(Project.CumulativeRainfall(t));
    return depths;
  };
  // Compared as 64-bit words because == takes -0.0 and 0.0 for equal and would miss a difference
  // in sign.
  const auto bits = [](const TDynamicRealArray& values) {
    std::vector<uint64_t> words;
    for (double v : values) words.push_back(std::bit_cast<uint64_t>(v));
    return words;
  };
  TDynamicRealArray hours, shifted;
  // 31 times, 0.9 h apart, up to 27 h, so the line also runs past the end of the 24-hour storm.
  for (int k = 0; k <= 30; ++k) hours.push_back(k * 0.9 * Hour);
  // As long as the first line and later by a billionth of a second, which is still more than a
  // double's spacing at 97200 s (about 1.5e-11). An answer kept for the one line must not be
  // handed out for the other.
  for (double t : hours) shifted.push_back(t + 1e-9);
  const TDynamicRealArray zero = {0.0};
  const TDynamicRealArray negativeZero = {-0.0};
  const std::vector<const TDynamicRealArray*> lines = {&hours, &shifted, &zero, &negativeZero};
  // The second round asks for the same lines again, with the other lines asked for in between, and
  // must give the same bits as working them out.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "worked out" : "kept");
    for (const TDynamicRealArray* times : lines) {
      EXPECT_EQ(bits(Project.CumulativeRainfallAt(*times)), bits(eachTime(*times)));
    }
  }
  const double halfDay = Project.CumulativeRainfallAt(hours)[20];  // 18 h
  // The times stay the same and the depth halves, so an answer looked up by its times alone would
  // still be the old one. At 18 h the new depth must be half the old.
  UseEvent({"RainEvent=10-yr", "StormType=Type II 24-hr", "StormDepth=0.2"});
  EXPECT_EQ(Project.CumulativeRainfallAt(hours)[20], Project.CumulativeRainfall(18 * Hour));
  EXPECT_NEAR(Project.CumulativeRainfallAt(hours)[20], halfDay / 2, 1e-12);
  // Now the depth stays and the curve changes, so a kept answer cannot be put right by scaling it
  // either.
  UseEvent({"RainEvent=2-yr", "StormType=Type III 24-hr", "StormDepth=0.2"});
  EXPECT_EQ(bits(Project.CumulativeRainfallAt(hours)), bits(eachTime(hours)));
}

TEST_F(ProjectCalcTest, DefaultUnitHydrographIsTheAgencyCurveAndFollowsUH) {
  // NEH 630 chapter 16: time base 5 Tp, mass 0.375 at the peak; the file's straight lines stay
  // within 0.002 of the handbook's rounded table.
  EXPECT_EQ(Project.DefaultUHBaseRatio(), 5);
  // The argument is a fraction of the time base. With a base of 5 Tp the peak lies at 1 / 5, and
  // the whole mass of 1 is reached at 1.
  EXPECT_NEAR(Project.DefaultUHSCurve(1.0 / 5), 0.375, 0.002);
  EXPECT_EQ(Project.DefaultUHSCurve(1), 1);
  // Writing the field tells the project nothing, so the curve already read stays in use until
  // Changed is called. The missing file therefore shows up there and not here.
  Project.UH = "Missing";
  EXPECT_EQ(Project.DefaultUHBaseRatio(), 5);  // cached until a modifying change
  Project.Changed(false, true, false);
  int help = 0;
  EXPECT_THAT(Raised([&] { Project.DefaultUHBaseRatio(); }, &help),
              ::testing::StartsWith("Unable to open unit hydrograph file: Missing"));
  EXPECT_EQ(help, 9620);
}

TEST_F(ProjectCalcTest, RainfallNotesAndTheirFailures) {
  TCommaLocale comma;
  const std::string depth = Project.GetUnit("RainDepth").FormatValue(0.4, true);
  UseEvent({"RainEvent=10-yr", "StormType=Type II 24-hr", "StormDepth=0.4", "AMC=3"});
  Project.RainSmoothing = TSmoothing::Off;
  EXPECT_EQ(Project.RainfallNote(true),
            "[19] Note: Type II 24-hr  10-yr Rainfall=" + depth + ", AMC=3, Smoothing=Off");
  // The storm runs at its curve's own length, so there is nothing to hint at and the text is
  // empty.
  EXPECT_EQ(Project.StormRescaleHint(true), "");

  // A 12-hour event scales the 24-hour curve.
  UseEvent({"StormType=Type II 24-hr", "StormDepth=0.4", "StormDurat=43200"});
  // The name "10-yr" and AMC=3 of the event before are gone from the note: loading starts afresh,
  // and what the lines leave out is not carried over.
  EXPECT_EQ(Project.RainfallNote(false),
            "Type II 24-hr scaled to " + Project.GetUnit("StormDurat").FormatValue(43200, true) +
                "  Rainfall=" + depth + ", Smoothing=Off");
  EXPECT_EQ(Project.StormRescaleHint(true),
            "[35] Hint: Type II 24-hr storm should not be rescaled (use trim instead)");
  // The same 12 h (43200 s), but cut out of the curve instead of squeezed into it, which is what
  // the hint recommends; so no hint comes.
  UseEvent({"StormType=Type II 24-hr", "StormDepth=0.4", "StormDurat=43200", "StormMode=Trim"});
  // The text is not checked here. The note is asked for ahead of the hint, as in the other cases
  // of this test and as in the posted notes, where [19] comes before [35].
  Project.RainfallNote(true);
  EXPECT_EQ(Project.StormRescaleHint(true), "");

  // A project whose name begins a storm's name says that storm whole: only a rainfall file of
  // the project's own name is said by its curve alone.
  Project.Name = "Type II";
  UseEvent({"RainEvent=10-yr", "StormType=Type II 24-hr", "StormDepth=0.4", "StormDurat=43200"});
  EXPECT_EQ(Project.RainfallNote(false),
            "Type II 24-hr scaled to " + Project.GetUnit("StormDurat").FormatValue(43200, true) +
                "  10-yr Rainfall=" + depth + ", Smoothing=Off");
  EXPECT_EQ(Project.StormRescaleHint(true),
            "[35] Hint: Type II 24-hr storm should not be rescaled (use trim instead)");
  // Cleared so that the cases below run without a project name.
  Project.Name.clear();

  struct Case {
    const char* name;
    TStringList event;
    const char* note;
  };
  // A failure to build the storm becomes the text of the note and is not raised. The last row has
  // no depth either, yet its curve is what is reported, so the curve is looked up before the depth
  // is checked.
  const Case cases[] = {
      {"no rainfall file", {}, "[19] Note: Rainfall file not specified"},
      {"no depth anywhere", {"StormType=Type II 24-hr"}, "[19] Note: Storm depth is zero"},
      {"unknown curve", {"StormType=Type II 24-hr", "StormCurve=X"},
       "[19] Note: Undefined rainfall curve: X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseEvent(c.event);
    EXPECT_EQ(Project.RainfallNote(true), c.note);
  }
  int help = 0;
  UseEvent({"StormType=Type II 24-hr"});
  // The same failure met by asking for rainfall is raised, with the text the note would show and a
  // help context of its own.
  EXPECT_EQ(Raised([&] { Project.CumulativeRainfall(0); }, &help), "Storm depth is zero");
  EXPECT_EQ(help, 9560);
}

TEST_F(ProjectCalcTest, PostedNotesInOrder) {
  TRecordingMesgWindow window;
  TMesgWindowScope scope(window);
  // A 24-hour curve scaled to 12 h, chosen so that the rescale hint [35] is among the notes;
  // without scaling its text would be empty.
  UseEvent({"StormType=Type II 24-hr", "StormDepth=0.4", "StormDurat=43200"});
  Project.RainSmoothing = TSmoothing::Off;
  Project.PostCalcNotes();
  const std::vector<std::string> texts = window.Texts();
  // The fixture's span of five steps is warned of ([71]) right after the span's note.
  ASSERT_EQ(texts.size(), 7u);
  // Seven numbers for the seven texts: the ASSERT above ends the test on another count, so the
  // loop cannot read past this array.
  const char* numbers[] = {"[13]", "[71]", "[16]", "[19]", "[35]", "[22]", "[25]"};
  // The first four characters are the number with its brackets, as in "[13]"; the wording is left
  // to the tests of the single notes.
  for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i].substr(0, 4), numbers[i]);
}

TEST_F(ProjectCalcTest, StripProjectPrefixAndFilePickers) {
  Project.Name = "Mill";
  // Blanks left around the rest are dropped as well as the prefix.
  EXPECT_EQ(Project.StripProjectPrefix("Mill  Custom "), "Custom");
  EXPECT_EQ(Project.StripProjectPrefix("mill Custom"), "mill Custom");  // case counts
  EXPECT_EQ(Project.StripProjectPrefix("Other"), "Other");
  // The name need not be followed by a blank. The text is 154 characters long and what comes back
  // is cut to 99.
  EXPECT_EQ(Project.StripProjectPrefix("Mill" + std::string(150, 'x')).size(), 99u);
  Project.Name.clear();
  // With no project name there is no prefix, and the text comes back whole.
  EXPECT_EQ(Project.StripProjectPrefix("Mill"), "Mill");

  const TStringList storms = Project.RainfallFileChoices("Mine");
  EXPECT_THAT(storms, Contains("Type II 24-hr"));
  // The name passed in is put last in the list, after the files found.
  EXPECT_EQ(storms.back(), "Mine");
}

TEST_F(ProjectCalcTest, AnUnsavedProjectListsNoFilesOfTheWorkingFolder) {
  TempStoreFolder folder;
  WriteTestFile(folder.Path + "/Stray.pxr", "duration=24\ndepth=0 1\n");
  WriteTestFile(folder.Path + "/Stray.pxi", "\n");
  // The working folder belongs to the whole process, so it is noted here and put back before the
  // checks, or later tests would run from the temporary folder.
  const std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(folder.Path);
  // An empty path must not be taken as relative to the working folder, which now holds both stray
  // files.
  Project.Path.clear();
  const TStringList storms = Project.RainfallFileChoices();
  const TStringList idf = Project.IdfFileChoices();
  std::filesystem::current_path(saved);
  EXPECT_THAT(storms, Not(Contains("Stray")));
  EXPECT_THAT(idf, Not(Contains("Stray")));
  // The same folder, now named as the project's own, does list the file. So it was missing above
  // for want of a path, not because the file is unfit.
  Project.Path = folder.Path + "/";
  EXPECT_THAT(Project.RainfallFileChoices(), Contains("Stray"));
}

// ---- Calculating and refreshing ----

TEST_F(ProjectCalcTest, CalculateAllCalculatesEveryNodeAndRefreshesReports) {
  TSourceNode* source = Source("1S");
  TPassNode* middle = Pass("2L");
  TPassNode* last = Pass("3L");
  Chain({source, middle, last});
  // Linked to nothing, so no other node's calculation can bring it in.
  TSourceNode* alone = Source("4S");
  TCountingReportWindow projectWindow, nodeWindow;
  Project.AddReportWindow(&projectWindow);
  last->AddReportWindow(&nodeWindow);

  EXPECT_TRUE(Project.CalculateAll());
  for (TNode* node : Project.Nodes) EXPECT_TRUE(node->Calculated) << node->Number;
  // The two nodes below also depend on the source, yet it is calculated just once in the run.
  EXPECT_EQ(source->CalculateCalls, 1);
  EXPECT_GT(projectWindow.Updates, 0);  // rebuilt once every node was calculated
  EXPECT_GT(nodeWindow.Updates, 0);
  EXPECT_EQ(Project.ReportWindowCount(), 2);

  // A node type set limits the run to those nodes (and what they need).
  alone->SetCalculated(false);
  // Both are made stale, but only the lone source is of the chosen type. The middle node stays
  // stale because nothing in the run needs it.
  middle->SetCalculated(false);
  TNodeTypeSet subcatchments;
  subcatchments.set(ntSubcat);
  EXPECT_TRUE(Project.CalculateAll(subcatchments));
  EXPECT_TRUE(alone->Calculated);
  EXPECT_FALSE(middle->Calculated);

  // The first failure ends the run.
  middle->FailAtStep = 0;
  TPassNode* after = Pass("5L");
  EXPECT_FALSE(Project.CalculateAll());
  EXPECT_FALSE(after->Calculated);
  EXPECT_GT(projectWindow.Updating, 0);
  // The project and the node hold plain pointers to these local windows, so they are taken off
  // before the windows go out of scope.
  Project.RemoveReportWindow(&projectWindow);
  last->RemoveReportWindow(&nodeWindow);
}

TEST_F(ProjectCalcTest, AutoCalculateRecalculatesWhatOpenWindowsShow) {
  TSourceNode* source = Source("1S");
  TPassNode* pass = Pass("2L");
  Chain({source, pass});
  TCountingReportWindow nodeWindow, projectWindow;
  pass->AddReportWindow(&nodeWindow);
  TAutoCalcMainWindow shell;
  ShellServices().MainWindow = &shell;

  shell.On = false;
  // With Auto Calc off this is still a success: it marks the messages as pending and leaves the
  // nodes as they are.
  EXPECT_TRUE(Project.AutoCalculate());
  EXPECT_TRUE(Project.MessagesPending);
  EXPECT_FALSE(pass->Calculated);

  shell.On = true;
  EXPECT_TRUE(Project.AutoCalculate());
  EXPECT_TRUE(pass->Calculated);

  // With a project report window every node is calculated first.
  Source("3S");
  Project.AddReportWindow(&projectWindow);
  EXPECT_TRUE(Project.AutoCalculate());
  EXPECT_TRUE(Project.FindNode("3S")->Calculated);
  Project.RemoveReportWindow(&projectWindow);
  pass->RemoveReportWindow(&nodeWindow);
}

TEST_F(ProjectCalcTest, ReportWindowsMinimizeRestoreAndTakeTheCalcEventsFlag) {
  TNode* node = Source("1S");
  TCountingReportWindow projectWindow, nodeWindow;
  Project.AddReportWindow(&projectWindow);
  node->AddReportWindow(&nodeWindow);
  Project.MinimizeReports();
  Project.RestoreReports();
  EXPECT_EQ(projectWindow.Minimized + nodeWindow.Minimized, 2);
  EXPECT_EQ(projectWindow.Restored + nodeWindow.Restored, 2);
  // Switched on so that the side effect can be seen: turning on the calculation of events ends the
  // sizing of culverts.
  Project.Sizing.PondCulverts = true;
  Project.SetCalcEvents(true);
  EXPECT_TRUE(nodeWindow.CalcEvents);
  EXPECT_FALSE(Project.Sizing.PondCulverts);
  EXPECT_TRUE(Project.CalcEvents);
  Project.RemoveReportWindow(&projectWindow);
  node->RemoveReportWindow(&nodeWindow);
}

// Restoring the windows also brings the linked drawing forward while hot tracking; a drawing the
// CAD program cannot bring forward ends the link.
TEST_F(ProjectCalcTest, RestoringReportsActivatesTheLinkedDrawing) {
  struct TFakeCad : TCadLinkService {
    void ActivateDrawing(const std::string& fileName) override {
      // Noted before the failure is raised, so an attempt that fails is recorded too.
      Activated.push_back(fileName);
      if (Fail) throw Exception("CAD program not running");
    }
    std::vector<std::string> Activated;
    bool Fail = false;
  } cad;
  ExchangeServices().CadLink = &cad;
  Project.Path = "/projects/";
  // A bare file name; it is joined to the project's path when the drawing is activated.
  Project.ImportAreas = "site.dwg";
  Project.RestoreReports();
  EXPECT_THAT(cad.Activated, ::testing::IsEmpty()) << "no drawing link";
  Project.DrawingLinkActive = true;
  Project.RestoreReports();
  EXPECT_THAT(cad.Activated, ::testing::IsEmpty()) << "not hot tracking";
  Project.ImportItems.set(imHotTrack);
  Project.RestoreReports();
  EXPECT_THAT(cad.Activated, ElementsAre("/projects/site.dwg"));
  EXPECT_TRUE(Project.DrawingLinkActive);
  cad.Fail = true;
  // The failure does not get out of RestoreReports. It is taken as the end of the link, so
  // restoring the windows still succeeds.
  Project.RestoreReports();
  EXPECT_FALSE(Project.DrawingLinkActive);
  // The service points at the local fake above, so it is reset before the fake is gone.
  ResetExchangeServices();
}

// The overview report: a new window after calculating every node while none is open (or with
// MultiWindow), else the last one brought to the front.
TEST_F(ProjectCalcTest, OpeningTheProjectReport) {
  struct TReportShell : TMainWindowService {
    TReportWindow* CreateReport(TProject* project, TNode* node) override {
      EXPECT_EQ(node, nullptr) << "the project's own report";
      // Checked at the moment the window is asked for, which proves that the calculation comes
      // before the window is made.
      EXPECT_EQ(project->CalculatedCount(), project->NodeCount(true));
      if (!Make) return nullptr;
      Windows.push_back(std::make_unique<TCountingReportWindow>());
      return Windows.back().get();
    }
    // Held by pointer because the project keeps the address of each window; a vector of the
    // windows themselves would move them as it grows.
    std::vector<std::unique_ptr<TCountingReportWindow>> Windows;
    bool Make = true;
  } shell;
  ShellServices().MainWindow = &shell;
  TPassNode* pass = Pass("2L");
  Chain({Source("1S"), pass});

  TReportWindow* first = Project.OpenProjectReport();
  ASSERT_EQ(shell.Windows.size(), 1u);
  EXPECT_EQ(first, shell.Windows[0].get());
  EXPECT_EQ(shell.Windows[0]->Updates, 1);
  EXPECT_EQ(Project.ReportWindowCount(), 1);
  EXPECT_EQ(Project.OpenProjectReport(), first) << "the open one again";
  // The open window is brought forward by restoring it, and no second one is made.
  EXPECT_EQ(shell.Windows[0]->Restored, 1);
  Settings().MultiWindow = true;
  EXPECT_NE(Project.OpenProjectReport(), first);
  EXPECT_EQ(Project.ReportWindowCount(), 2);

  // MultiWindow is still on, so the calls below would each make a new window if nothing stopped
  // them.
  pass->FailAtStep = 0;
  pass->SetCalculated(false);
  EXPECT_EQ(Project.OpenProjectReport(), nullptr) << "a failed calculation opens nothing";
  // The node works again, so the next null can come only from the shell making no window. A null
  // is not added to the list, which stays at 2.
  pass->FailAtStep.reset();
  shell.Make = false;
  EXPECT_EQ(Project.OpenProjectReport(), nullptr);
  EXPECT_EQ(Project.ReportWindowCount(), 2);
  for (const auto& window : shell.Windows) Project.RemoveReportWindow(window.get());
}

// ---- Undo and redo through the project ----

TEST_F(ProjectCalcTest, UndoRedoTakesTheNewestItemOfTheSelectedNodes) {
  TNode* first = Project.CreateNode(ntPond, "1P");
  TNode* second = Project.CreateNode(ntPond, "2P");
  second->SetName("Two before");
  // Takes the node as it stands, so it must come before the change it is to undo.
  second->RecordUndo(uaNodeEdit, false);
  second->SetName("Two after");
  // Recorded after the step of 2P, which makes it the newest item in the list.
  first->RecordUndo(uaNodeMove, false);
  first->SetPosition(4, 4);

  second->SetSelected(true);
  Project.UndoRedo(false);
  EXPECT_EQ(second->Name, "Two before");
  EXPECT_EQ(first->X, 4);  // the newer step of 1P was skipped

  int help = 0;
  // The step of 1P is still waiting, but with 2P selected it does not count, so this raises
  // instead of undoing another node.
  EXPECT_EQ(Raised([&] { Project.UndoRedo(false); }, &help), "Nothing to undo for selected node(s)");
  EXPECT_EQ(help, 3161);
  Project.UndoRedo(true);
  EXPECT_EQ(second->Name, "Two after");
  EXPECT_EQ(Raised([&] { Project.UndoRedo(true); }), "Nothing to redo for selected node(s)");

  second->SetSelected(false);
  // The redo made the step of 2P the newest again, so it is undone before the older move of 1P.
  Project.UndoRedo(false);  // no selection: the newest undo item of any node
  EXPECT_EQ(second->Name, "Two before");
  Project.UndoRedo(false);
  EXPECT_EQ(first->X, 0);
  EXPECT_EQ(Raised([&] { Project.UndoRedo(false); }), "Nothing to undo for any node");
  // The two undos left steps that could be redone; clearing the list takes those away too, so that
  // the redo has nothing to find.
  Project.UndoList.Clear();
  EXPECT_EQ(Raised([&] { Project.UndoRedo(true); }), "Nothing to redo for any node");
}

}  // namespace
