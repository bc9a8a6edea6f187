// Tests of units of measure: the definition syntax, formatting, typed input and unit sets.
#include "project/Uunits.h"

#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "CommaLocale.h"
#include "FakeUnitsProject.h"
#include "RaisedText.h"
#include "platform/MessageDialog.h"
#include "project/CalcPosts.h"
#include "project/Sutils.h"
#include "project/UnitConversion.h"

namespace {

// A units set read from the fixture "Test.pxu" for a project calculating in English units.
struct TTestSet {
  // SetName only notes which file to use; the definitions are read at the first lookup. A test can
  // therefore still change the project, such as its CustomLines, after this constructor.
  explicit TTestSet(TUnitsUse use = TUnitsUse::All) : units(&project, use) {
    units.SetName("Test");
    // SetName reports the new name to the project, which counts it, so the count is put back to 0
    // for the test.
    project.RenameCount = 0;
  }
  // The order of these members matters: the data folder is redirected first, and the units, which
  // hold a pointer to the project, are built last and destroyed first.
  TDataFolderScope folder{"units"};
  TFakeUnitsProject project;
  TUnits units;
};

// The message with its help context in brackets, as the cases compare it.
std::string ExceptionMessage(const std::function<void()>& action) {
  const std::optional<Exception> error = RaisedException(action);
  // A missing exception becomes an ordinary text, so a case that fails to throw shows up as a
  // mismatch instead of reading an empty optional.
  return error ? error->Message + " [" + std::to_string(error->HelpContext) + "]" : "no exception";
}

}  // namespace

// The maximum is kept as text because its form sets the precision: "1.500" has three decimals and
// so a step of 0.001. Thousands separators are allowed in it. A maximum that isn't a number makes
// a text field with a step of 0, yet "Upside" shows that a maximum of "0" with a step of 1 can be
// non-numeric as well.
TEST(Uunits, PrecisionComesFromTheMaximumText) {
  TTestSet set;
  struct Case {
    const char* name;
    int decimals;
    double step;
    const char* maxText;
    bool numeric;
  };
  const Case cases[] = {
      {"Depth2", 2, 0.01, "99.00", true},
      {"Count", 0, 1, "500", true},
      {"Trail", 3, 0.001, "1.500", true},
      {"Big", 2, 0.01, "9,999,999.99", true},
      {"Label", 0, 0, "XXXXXXXX", false},
      {"Upside", 0, 1, "0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The returned reference is to a unit owned by the set, so it may only be used while the set
    // lives and keeps its definitions.
    const TUnit& unit = set.units.GetUnit(c.name);
    EXPECT_EQ(unit.Name(), c.name);
    EXPECT_EQ(unit.Decimals(), c.decimals);
    EXPECT_DOUBLE_EQ(unit.Step(), c.step);
    EXPECT_EQ(unit.MaxText(), c.maxText);
    EXPECT_EQ(unit.IsNumeric(), c.numeric);
  }
}

TEST(Uunits, FormatValueAndLabels) {
  TTestSet set;
  struct Case {
    const char* unit;
    double value;  // calculation units
    bool withLabel;
    bool plain;
    const char* expected;
  };
  const Case cases[] = {
      {"Elev", 100, true, false, "100.00'"},                  // apostrophe attaches
      {"Depth2", 0.5, true, false, "6.00\""},                  // double quote attaches
      {"Percent", 0.25, true, false, "25.0%"},                 // percent attaches
      {"SlopeA", 0.02, true, false, "0.0200 '/'"},             // several characters: a blank
      {"Big", 1234567.891, true, false, "1,234,567.89 cfs"},   // letters: a blank
      {"Big", 1234567.891, false, false, "1,234,567.89"},
      {"Big", 1234567.891, true, true, "1234567.891 cfs"},     // plain: general format
      {"Label", 1234.5678, false, false, "1234.5678"},         // non-numeric: general format
      {"Count", 2.6, false, false, "3"},
      {"Twelfth", 24, true, false, "2 ft"},
      {"MetricLen", 10, true, false, "3.048 m"},               // definition in metres
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.unit) + " " + c.expected);
    EXPECT_EQ(set.units.GetUnit(c.unit).FormatValue(c.value, c.withLabel, c.plain), c.expected);
  }
}

TEST(Uunits, FormatValueIgnoresTheLocale) {
  TTestSet set;
  // The set reads its file at the first GetUnit below, so the definitions themselves are also
  // parsed under this locale, not only the values.
  TCommaLocale locale;
  EXPECT_EQ(set.units.GetUnit("Big").FormatValue(1234.5, true), "1,234.50 cfs");
  // The comma must be taken as a thousands separator and the point as the decimal sign, whatever
  // the locale says.
  EXPECT_EQ(set.units.GetUnit("Edge").ParseInput("1,234.5"), 1234.5);
}

TEST(Uunits, MaxSampleCaptionsAndNames) {
  TTestSet set;
  const TUnit& slope = set.units.GetUnit("SlopeA");
  EXPECT_EQ(slope.FormatMaxSample(true), "9.9999'/'");  // no length test: no blank
  EXPECT_EQ(set.units.GetUnit("Big").FormatMaxSample(true), "9,999,999.99 cfs");
  EXPECT_EQ(set.units.GetUnit("Big").FormatMaxSample(false), "9,999,999.99");
  EXPECT_EQ(set.units.GetUnit("Elev").HeadingSuffix(), " (feet)");
  // A unit without a long label gives an empty suffix and not a pair of empty brackets.
  EXPECT_EQ(set.units.GetUnit("Count").HeadingSuffix(), "");
  EXPECT_EQ(set.units.GetUnit("Elev").InputCaption(), "(feet)");
  EXPECT_EQ(set.units.GetUnit("Count").InputCaption(), "");
  EXPECT_EQ(set.units.GetUnit("Elev").DisplayName(), "Elev: Elevation");

  const TUnit& cost = set.units.GetUnit("CostFoot");
  EXPECT_TRUE(cost.IsCost());
  EXPECT_EQ(cost.InputCaption(), "($ft)");
  // Set after the unit was fetched: the currency is asked of the project when a cost is formatted,
  // not stored in the unit.
  set.project.Currency = "EUR";
  EXPECT_EQ(cost.FormatCost(12.5, true), "EUR 12.50 ft");
  // A unit that isn't a cost leaves the currency out and is formatted like any other value.
  EXPECT_EQ(set.units.GetUnit("Elev").FormatCost(12.5, true), "12.50'");
}

// The typed number is first rounded to the unit's decimals, then held against the limits, and at
// last divided by the factor. For "Edge", with a maximum of 1,234.56, the input 1,234.564 rounds
// to the limit and passes, while 1,234.566 rounds to 1,234.57 and is refused. For "Depth2", 6
// inches divided by 12 gives 0.5 feet.
TEST(Uunits, ParseInputRoundsThenTestsLimits) {
  TTestSet set;
  struct Case {
    const char* unit;
    const char* text;
    double expected;  // calculation units
  };
  const Case cases[] = {
      {"Edge", "1,234.564", 1234.56},  // three decimals rounded to two, then inside the limit
      {"Edge", "0.005", 0.01},         // halves away from zero
      {"Depth2", "6", 0.5},            // inches to feet
      {"Percent", "12.5", 0.125},
      {"Elev", "-999.99", -999.99},
      {"MetricLen", "3.048", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.unit) + " " + c.text);
    EXPECT_NEAR(set.units.GetUnit(c.unit).ParseInput(c.text), c.expected, 1e-12);
  }
  struct Failure {
    const char* unit;
    const char* text;
    const char* message;
  };
  // The number in brackets is the help context: 0 for a blank field and 6073 for a broken limit.
  // The limit in the text is in the units shown to the user, not in calculation units.
  const Failure failures[] = {
      {"Edge", "", "can't be blank [0]"},
      {"Edge", "1,234.566", "can't exceed 1,234.56 units\r\r(Parameter=Edge) [6073]"},
      {"Elev", "-1000", "can't be less than -999.99 feet\r\r(Parameter=Elev) [6073]"},
      {"Upside", "3", "can't exceed 0 things\r\r(Parameter=Upside) [6073]"},
      {"Upside", "7", "can't exceed 0 things\r\r(Parameter=Upside) [6073]"},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(std::string(f.unit) + " " + f.text);
    const TUnit& unit = set.units.GetUnit(f.unit);
    EXPECT_EQ(ExceptionMessage([&] { unit.ParseInput(f.text); }), f.message);
    // "Upside" is the non-numeric one here: ParseInput refuses its text, but IsValidInput accepts
    // it without testing the limits.
    EXPECT_EQ(unit.IsValidInput(f.text), !unit.IsNumeric());  // a text field takes anything
  }
  // Only part of the message is compared, as this one also quotes the input.
  EXPECT_NE(ExceptionMessage([&] { set.units.GetUnit("Edge").ParseInput("12,34.5.6"); })
                .find("is not a valid floating point value"),
            std::string::npos);
  EXPECT_TRUE(set.units.GetUnit("Label").IsValidInput("any text at all"));
  EXPECT_TRUE(set.units.GetUnit("Edge").IsValidInput("12"));
}

// Limits and steps are defined in the units shown and divided by the factor for use in
// calculations. The 99.00 inches of "Depth2" are 99/12 = 8.25 feet, and its step of 0.01 inch is
// 0.01/12 feet.
TEST(Uunits, ResolutionAndLimitsInCalculationUnits) {
  TTestSet set;
  const TUnit& depth = set.units.GetUnit("Depth2");  // inches shown, feet held
  EXPECT_DOUBLE_EQ(depth.Factor(), 12);
  EXPECT_DOUBLE_EQ(depth.Resolution(), 0.01 / 12);
  EXPECT_DOUBLE_EQ(depth.HalfResolution(), 0.005 / 12);
  EXPECT_DOUBLE_EQ(depth.MaxValue(), 99.0 / 12);
  const TUnit& metric = set.units.GetUnit("MetricLen");
  // The system factor covers only the change from feet to metres, which is all that this unit
  // needs.
  EXPECT_DOUBLE_EQ(metric.SystemFactor(), 0.3048);
  EXPECT_DOUBLE_EQ(metric.MaxValue(), 999.999 / 0.3048);
}

TEST(Uunits, DefinitionLinesRoundTripThroughTheReader) {
  TTestSet set;
  // Count() doesn't load anything by itself, so without this the loop below would find no units.
  set.units.EnsureLoaded();
  std::vector<const TUnit*> all;
  // The list holds pointers into the set, which remains the owner of the units.
  for (int i = 0; i < set.units.Count(); ++i) all.push_back(&set.units.Item(i));
  const TStringList lines = UnitDefinitionLines(all);
  EXPECT_EQ(lines.front(), "FileUnits=English");

  // A set can work without a project when its lines are handed to it directly.
  TUnits copy(nullptr, TUnitsUse::All);
  copy.LoadDefinitions(lines, "Copy");
  // Stops the test on a difference, because the loop below uses one index for both sets.
  ASSERT_EQ(copy.Count(), set.units.Count());
  for (int i = 0; i < copy.Count(); ++i) {
    const TUnit& a = set.units.Item(i);
    const TUnit& b = copy.Item(i);
    SCOPED_TRACE(a.Name());
    EXPECT_EQ(b.DefinitionLine(), a.DefinitionLine());
    EXPECT_EQ(b.Name(), a.Name());
    EXPECT_EQ(b.ShortLabel(), a.ShortLabel());
    EXPECT_EQ(b.LongLabel(), a.LongLabel());
    EXPECT_EQ(b.Description(), a.Description());
    EXPECT_DOUBLE_EQ(b.RawFactor(), a.RawFactor());
    EXPECT_EQ(b.IsCost(), a.IsCost());
    EXPECT_EQ(b.UnitType(), a.UnitType());
    EXPECT_EQ(b.UnitsSystem(), a.UnitsSystem());
    EXPECT_EQ(b.Use(), a.Use());
    EXPECT_EQ(b.Decimals(), a.Decimals());
    EXPECT_EQ(b.Maximum(), a.Maximum());
    EXPECT_EQ(b.Minimum(), a.Minimum());
    EXPECT_EQ(b.Step(), a.Step());
    EXPECT_EQ(b.MaxText(), a.MaxText());
  }
}

// A factor is written the way a person would type it: a fraction when its reciprocal is a whole
// number, as 1/12, else the number. A lone dot stands for an empty label, since the fields are
// split at blanks and an empty one would shift the rest. The dollar sign before the type marks a
// cost.
TEST(Uunits, DefinitionLineFactorText) {
  TTestSet set;
  EXPECT_EQ(set.units.GetUnit("Twelfth").DefinitionLine(),
            "Twelfth=  999  0  ft  feet  1/12  Length  One twelfth");
  EXPECT_EQ(set.units.GetUnit("Half").DefinitionLine(), "Half=  999  0  .  .  1/2  None  One half");
  EXPECT_EQ(set.units.GetUnit("Dozen").DefinitionLine(), "Dozen=  999  0  .  .  12  None  Twelve");
  EXPECT_EQ(set.units.GetUnit("CostFoot").DefinitionLine(),
            "CostFoot=  99999.00  0  ft  foot  1  $Length  Cost per foot");
  EXPECT_EQ(set.units.GetUnit("Label").DefinitionLine(),
            "Label=  XXXXXXXX  0  .  .  1  None  Text field");
}

TEST(Uunits, UseBlocksFilterBySetUse) {
  struct Case {
    TUnitsUse use;
    bool input;
    bool report;
  };
  const Case cases[] = {{TUnitsUse::All, true, true},
                        {TUnitsUse::Input, true, false},
                        {TUnitsUse::Reports, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(UnitsUseToStr(c.use));
    TTestSet set(c.use);
    // The flag says that the project has already had its warning, so a lookup that fails in this
    // test stays silent.
    set.project.Warned = true;  // no message for the names a set lacks
    // A missing unit is recognized by address: GetUnit returns the one shared UnknownUnit object
    // rather than a null or a copy.
    EXPECT_EQ(&set.units.GetUnit("InputOnly") != &UnknownUnit(), c.input);
    EXPECT_EQ(&set.units.GetUnit("ReportOnly") != &UnknownUnit(), c.report);
    EXPECT_EQ(set.units.GetUnit("MetricLen").Use(), TUnitsUse::All);  // "UseFor=all" any case
  }
}

TEST(Uunits, ProjectLinesComeFirstAndWin) {
  TTestSet set;
  // The name is in lower case, and the lookup below still finds it as "Elev". Its single decimal
  // tells this definition from the two decimals of the one in the file.
  set.project.CustomLines = {"elev=  999.9  0  ft  feet  1  Length  Custom elevation"};
  const TUnit& elev = set.units.GetUnit("Elev");
  EXPECT_EQ(elev.Description(), "Custom elevation");
  EXPECT_EQ(elev.Decimals(), 1);
  // The project's lines are added before those of the file, so its units also come first in a
  // listing.
  EXPECT_EQ(&set.units.Item(0), &elev);
}

TEST(Uunits, EmptyNameNeedsNoData) {
  TUnits units(nullptr, TUnitsUse::All);
  // An empty name is answered before any loading, so it works even without a project or a set
  // name.
  EXPECT_EQ(&units.GetUnit(""), &BlankUnit());
  EXPECT_EQ(units.Count(), 0);
  EXPECT_EQ(ExceptionMessage([&] { units.GetUnit("Elev"); }), "No units data specified [9440]");
  TDataFolderScope folder("units");
  units.SetName("Empty");
  // A file that defines no units gives the same error as a set without a name.
  EXPECT_EQ(ExceptionMessage([&] { units.GetUnit("Elev"); }), "No units data specified [9440]");
}

// These units exist without any set. A factor of 1 leaves values unchanged, and the question mark
// as a label makes an unresolved unit visible in the output, as in "2.5?".
TEST(Uunits, GlobalUnits) {
  EXPECT_EQ(BlankUnit().ShortLabel(), "");
  EXPECT_EQ(UnknownUnit().ShortLabel(), "?");
  EXPECT_EQ(UnknownUnit().LongLabel(), "?");
  EXPECT_EQ(NoProjectUnit().LongLabel(), "??");
  EXPECT_EQ(UnknownUnit().Factor(), 1);
  EXPECT_FALSE(UnknownUnit().IsNumeric());
  EXPECT_EQ(UnknownUnit().FormatValue(2.5, true), "2.5?");
}

TEST(Uunits, MissingUnitWarnsOncePerProject) {
  TScriptedMessageDialog dialog;
  TMessageDialogHookScope hook(dialog);
  TTestSet set;
  EXPECT_EQ(&set.units.GetUnit("SomeRunTimeValue"), &UnknownUnit());
  EXPECT_TRUE(dialog.Requests.empty());  // "runtime" in any case: never a message
  EXPECT_FALSE(set.project.Warned);
  EXPECT_EQ(&set.units.GetUnit("Nowhere"), &UnknownUnit());
  ASSERT_EQ(dialog.Requests.size(), 1u);
  EXPECT_EQ(dialog.Requests[0].Text, "Error 447:  Missing units parameter \"Nowhere\" in Test");
  EXPECT_EQ(dialog.Requests[0].HelpContext, 9447);
  EXPECT_TRUE(set.project.Warned);
  // Another missing name, but the project's flag is already set, so no second message follows.
  set.units.GetUnit("Elsewhere");
  EXPECT_EQ(dialog.Requests.size(), 1u);

  // Without a project the lookup still returns UnknownUnit, but shows no warning.
  TUnits noProject(nullptr, TUnitsUse::All);
  TDataFolderScope folder("units");
  noProject.SetName("Test");
  EXPECT_EQ(&noProject.GetUnit("Nowhere"), &UnknownUnit());
  EXPECT_EQ(dialog.Requests.size(), 1u);
}

// A node calculated on a worker thread keeps its posts for the main thread: the warning is shown
// there, when they are posted, and not on the worker.
TEST(Uunits, MissingUnitOnAWorkerWarnsWhenItsPostsAreShown) {
  TScriptedMessageDialog dialog;
  TMessageDialogHookScope hook(dialog);
  TTestSet set;
  TCalcPosts posts;
  std::thread([&] {
    // The deferral is created inside the thread so that it covers the lookups made there. What
    // they would show is put into posts instead.
    TCalcPostDeferral deferral(posts);
    EXPECT_EQ(&set.units.GetUnit("Nowhere"), &UnknownUnit());
    // The second missing name adds no post: the project is marked as warned when the first one is
    // kept, not when it is shown.
    set.units.GetUnit("Elsewhere");
  }).join();
  EXPECT_TRUE(dialog.Requests.empty());
  // Reading posts needs no lock, as the worker has been joined by then.
  ASSERT_EQ(posts.size(), 1u);
  PostCalcPosts(posts);
  ASSERT_EQ(dialog.Requests.size(), 1u);
  EXPECT_EQ(dialog.Requests[0].Text, "Error 447:  Missing units parameter \"Nowhere\" in Test");
}

TEST(Uunits, BadLineEmptiesTheSetAndNamesTheSource) {
  TTestSet set;
  // The bad line stands between two others to show that a failure is total: the good line read
  // before it is dropped too.
  set.project.CustomLines = {"Good=  99  0  .  .  1  None  Fine",
                             "Bad=  99  0  .  .  1  Furlong  Not a type",
                             "Later=  9  0  .  .  1  None"};
  // The message names the source, where "Custom" stands for the project's own lines, then the line
  // as written, then the reason.
  EXPECT_EQ(ExceptionMessage([&] { set.units.GetUnit("Elev"); }),
            "Invalid units definition: Custom\r\rInvalid line= Bad=  99  0  .  .  1  Furlong  "
            "Not a type\r\rUnknown unit type: Furlong [9445]");
  EXPECT_EQ(set.units.Count(), 0);

  struct Case {
    const char* line;
    const char* error;
  };
  const Case cases[] = {
      {"FileUnits=Imperial", "Unknown units system: Imperial"},
      {"UseFor=Everything", "Unknown units use"},
      {"Short=  99", "' is not a valid floating point value"},
      {"Factor=  99  0  .  .  x/2  None", "'x' is not a valid floating point value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TUnits units(nullptr, TUnitsUse::All);
    const std::string message = ExceptionMessage([&] {
      units.LoadDefinitions({"Good=  99  0  .  .  1  None", c.line}, "Source.pxu");
    });
    // A search with rfind from position 0 finds the text only at the very start, so this is a test
    // of how the message begins.
    EXPECT_EQ(message.rfind("Invalid units definition: Source.pxu\r\rInvalid line= " +
                                std::string(c.line) + "\r\r",
                            0),
              0u)
        << message;
    EXPECT_NE(message.find(c.error), std::string::npos) << message;
    EXPECT_NE(message.find("[9445]"), std::string::npos);
    EXPECT_EQ(units.Count(), 0);
  }
}

TEST(Uunits, MissingFileKeepsProjectUnits) {
  TDataFolderScope folder("units");
  TFakeUnitsProject project;
  project.CustomLines = {"Mine=  9  0  .  .  1  None"};
  TUnits units(&project, TUnitsUse::Input);
  units.SetName("Nowhere");
  // Naming the set tells the project once, before any file is looked for.
  EXPECT_EQ(project.RenameCount, 1);
  // The first lookup throws although the project itself defines "Mine", because the missing file
  // is reported when the set is loaded.
  const std::string message = ExceptionMessage([&] { units.GetUnit("Mine"); });
  EXPECT_EQ(message.rfind("Cannot open units definition Nowhere.pxu\r\r", 0), 0u) << message;
  EXPECT_NE(message.find("[9440]"), std::string::npos);
  // The project's units stay and serve later lookups without another try of the file.
  EXPECT_EQ(units.GetUnit("Mine").Name(), "Mine");
  EXPECT_EQ(units.Count(), 1);

  units.SetName("NOWHERE");  // same name in another case: emptied, not renamed
  EXPECT_EQ(project.RenameCount, 1);
  EXPECT_EQ(units.Count(), 0);
  // A name with a path in it can't be opened, although "Test" by itself names a set that can.
  units.SetName("../units/Test");
  EXPECT_NE(ExceptionMessage([&] { units.EnsureLoaded(); }).find("Cannot open units definition"),
            std::string::npos);
}

TEST(Uunits, EditorSetters) {
  TTestSet set;
  // FindUnit ignores case, loads the set when needed and returns a unit that may be changed. For
  // an unknown name it gives null, not UnknownUnit, and shows no message.
  TUnit* unit = set.units.FindUnit("edge");
  ASSERT_NE(unit, nullptr);
  // The arguments are decimals, maximum and minimum. The maximum text is rebuilt from the first
  // two, so 50 with one decimal becomes "50.0".
  unit->SetLimits(1, 50, 0);
  EXPECT_EQ(unit->Decimals(), 1);
  EXPECT_EQ(unit->MaxText(), "50.0");
  EXPECT_EQ(unit->Minimum(), 0);
  unit->SetLimits(3, 50, -2);
  EXPECT_EQ(unit->Minimum(), -2);
  unit->SetLimits(3, 50, 0);  // a minimum of 0 keeps the stored one
  EXPECT_EQ(unit->Minimum(), -2);
  unit->SetLabels("u", "units", 0.25);
  // The line is written from the changed values: three decimals give 50.000, the kept minimum is
  // -2, and 0.25 is turned into the fraction 1/4.
  EXPECT_EQ(unit->DefinitionLine(),
            "Edge=  50.000  -2  u  units  1/4  None  Rounded before the range test");
  EXPECT_EQ(set.units.FindUnit("NoSuchUnit"), nullptr);
}

TEST(Uunits, ShippedUnitFilesDefineWhatTheProgramAsks) {
  const char* const names[] = {
      "PageNum", "XYpos", "RealTime", "TimeInc", "Tc", "TravTime", "StormDurat", "RatDurat",
      "UnitTime", "Elev", "Head", "FlowDepth", "ReachLen", "SubcatLen", "BoxDim", "Diam",
      "SmallDiam", "Thick", "ChambDim", "RainDepth", "AreaSmall", "AreaLarge", "VolSmall",
      "VolLarge", "VolChamb", "ChambArea", "EndArea", "Flow1", "LinkFlow", "ReachFlow", "FlowVel",
      "SlopeA", "SideZ", "n", "CN", "RatC", "Ia/S", "AreaPercent", "AreaMult", "StoreMult",
      "DischMult", "UnityCoef", "Ke", "PolConcen", "PolWeight", "CostEach", "CostEarth", "Kv",
      "P2", "RatInten", "WeirCoef", "SymbolSize", "ImageWidth", "TimeMult", "Perim", "InvTime",
      "UnitDepth", "UnitInten"};
  for (const char* setName : {"English", "Metric"}) {
    SCOPED_TRACE(setName);
    TShippedDataScope data;
    // The project stays metric for both files, so the English file tests the conversion between
    // the systems and the metric one does without it.
    TFakeUnitsProject project(TUnitsSystem::Metric);
    TUnits units(&project, TUnitsUse::Input);
    units.SetName(setName);
    for (const char* name : names) {
      SCOPED_TRACE(name);
      EXPECT_NE(&units.GetUnit(name), &UnknownUnit());
    }
    // A name that was missing would have set this flag, so the whole list has been resolved.
    EXPECT_FALSE(project.Warned);
    // Every quantity's long label, which our own tables carry in their headings, reads back as
    // data units with the unit's own factor.
    for (int i = 0; i < units.Count(); ++i) {
      const TUnit& unit = units.Item(i);
      if (unit.IsCost() || unit.LongLabel().empty()) continue;  // a cost, or a bare number
      SCOPED_TRACE(unit.LongLabel());
      const TDataUnits read = ParseDataUnits(TUnitsSystem::Metric, unit.LongLabel());
      // The tolerance is relative to the factor, so that very small and very large factors are
      // tested equally strictly.
      EXPECT_NEAR(read.Multiplier, unit.Factor(), 1e-9 * unit.Factor());
    }
    // The viewers' dimensionless curves: a fraction of 1 reads 1, per hour 1/3600 of a second.
    EXPECT_EQ(units.GetUnit("UnitDepth").Factor(), 1);
    EXPECT_EQ(units.GetUnit("UnitInten").Factor(), 1);
    // Held per second and shown per hour, hence 3600.
    EXPECT_EQ(units.GetUnit("InvTime").Factor(), 3600);
    // One foot of elevation shows as 0.3048 m from the metric file, 1 ft from the English one.
    const std::string shown = units.GetUnit("Elev").FormatValue(0.3048, false);
    EXPECT_EQ(shown, std::string(setName) == "English" ? "1.00" : "0.305");
    // Files are Windows-1252: the metric flow label carries the superscript three as one byte.
    EXPECT_EQ(units.GetUnit("Flow1").ShortLabel(),
              std::string(setName) == "English" ? "cfs" : "m\xB3/s");
  }
}
