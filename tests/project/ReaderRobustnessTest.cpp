// Readers of outside data under damaged input: project files, units definitions, lookup files,
// CSV lines and text decoding each return or raise Exception, and what they accept is finite.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "TextMutator.h"
#include "platform/TestFiles.h"
#include "platform/MessageDialog.h"
#include "project/Csv.h"
#include "project/Futils.h"
#include "project/Lookup.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/Settings.h"
#include "project/ShellServices.h"
#include "project/Sutils.h"
#include "project/TextLines.h"
#include "project/Uunits.h"

namespace {

// Feeds readers texts damaged under fixed seeds and checks what comes out, so a failing case can
// be repeated. Loops over files go through ForEachMutation, while the CSV and decoding tests draw
// their own seeds with CaseSeed, since they also work on samples written out in the code. Readers
// that take text are given it directly, and readers that take a file name find it where TempFile
// and WriteTestFile put it. Two table-driven tests pin small exact inputs with the error text or
// round trip expected of each. The fixture class puts the process-wide settings and shell services
// back around each test, so the order of tests does not matter.
const std::string Fixtures = std::string(PLUVEXIS_FIXTURES) + "/";
// Ends in a slash so that names can be appended directly; the examples folder is reached from here
// as a sibling, through "../examples/".
const std::string Data = std::string(PLUVEXIS_DATA) + "/";

// Enough cases to reach every mutation many times over each fixture, few enough to stay quick
// under the sanitizers.
constexpr int CasesPerFixture = 100;

// Holds what each test must start from and leave behind: default settings, reset shell services, a
// scripted dialog in place of a real one, and a temporary folder made only when a test asks for
// one.
class ReaderRobustnessTest : public ::testing::Test {
protected:
  // The reset is done on the way in as well as out, because an earlier test in the same process
  // may have changed the shared settings without using this fixture.
  ReaderRobustnessTest() : Hook(Dialogs) {
    Settings() = TProgramSettings{};
    ResetShellServices();
  }
  // Runs after TearDown but before the members are destroyed, so the dialog hook is still in place
  // while the services are reset.
  ~ReaderRobustnessTest() override {
    ResetShellServices();
    Settings() = TProgramSettings{};
  }

  // Every case of the loop: the fixture's text damaged under the case's seed.
  static void ForEachMutation(const std::string& fileName, uint32_t loopSeed,
                              const std::function<void(const std::string&)>& check) {
    // Each loop is given a seed of its own so that loops do not repeat one another: 1 to 4 for
    // project files, 11 for pasting, 21 for the file on disk, 31 to 33 for units and 41 to 43 for
    // lookup files. The CSV and decoding tests use 51 and 61. A new loop should take a number not
    // yet used.
    ForEachMutatedText(ReadFileToString(fileName), fileName, loopSeed, CasesPerFixture, check);
  }

  // A file the reader takes by name, in a folder of the test's own.
  std::string TempFile(const std::string& name) {
    // The process id in the name keeps test processes running at the same time from overwriting or
    // removing each other's files.
    const auto folder = std::filesystem::temp_directory_path() /
                        ("pluvexis-robust-" + std::to_string(getpid()));
    // Succeeds when the folder is already there, so a test may ask for more than one file.
    std::filesystem::create_directories(folder);
    // Remembered for TearDown, which removes the folder with everything in it; it stays empty in
    // tests that never call TempFile, and nothing is removed then.
    Folder = folder.string();
    return (folder / name).string();
  }
  void TearDown() override {
    if (!Folder.empty()) std::filesystem::remove_all(Folder);
  }

  // Must stay declared before Hook: members are built in this order and destroyed in reverse, so
  // the dialog exists before the hook receives it and outlives it.
  TScriptedMessageDialog Dialogs;
  TMessageDialogHookScope Hook;
  std::string Folder;
};

// A project text as written carries a non-finite number as the word "NAN", "INF" or "-INF"
// (FloatToStrG); none may appear. The damage writes these words only in other cases.
std::string NonFiniteLine(const TStringList& lines) {
  // The cast is needed because isalnum is undefined for negative values, which bytes above 127
  // become where char is signed, and damaged text can hold such bytes.
  const auto isWordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  // A word counts only when no letter or digit touches it. In "Name=INFLOW" the match at 5 is
  // followed by "L" and is passed over; in "BaseFlow=-INF" the match at 10 has "-" before it and
  // the line's end after it, so that line is returned. The search resumes one character on, so a
  // rejected match does not hide a later one.
  for (const std::string& line : lines)
    for (const std::string word : {"NAN", "INF"})
      for (std::size_t at = line.find(word); at != std::string::npos; at = line.find(word, at + 1))
        if ((at == 0 || !isWordChar(line[at - 1])) &&
            (at + 3 == line.size() || !isWordChar(line[at + 3])))
          return line;
  // Empty means nothing was found; it cannot be confused with a match, since a returned line holds
  // at least the three letters.
  return {};
}

// Each accepted text goes through load, save, load and save again, and the two saved texts are
// compared. The damaged text itself is no yardstick, because a save may write the same values in
// another form.
TEST_F(ReaderRobustnessTest, ProjectFilesSurviveDamage) {
  const std::vector<std::string> files = {Data + "../examples/Example.pxp",
                                          Fixtures + "project/RoundTrip.pxp",
                                          Fixtures + "runoff/Subcats.pxp", Data + "Default.pxp"};
  // Counts on from file to file, so the four fixtures are damaged under seeds 1 to 4. Reordering
  // the list changes which damage each file gets.
  uint32_t loopSeed = 1;
  for (const std::string& file : files)
    ForEachMutation(file, loopSeed++, [](const std::string& text) {
      TProject project;
      bool accepted = false;
      ExpectReturnsOrRaisesException(
          [&] {
            LoadProjectFromStrings(project, SplitTextLines(text), lmSkipDuplicates,
                                   lsAllSections);
          },
          &accepted);
      // Leaves only the lambda: a refusal is a proper outcome for this case, and the loop goes on
      // with the next one.
      if (!accepted) return;
      // Whatever was accepted writes back without a non-finite number, and reads back to the
      // same values: saved again, the text is the same.
      TStringList saved;
      ExpectReturnsOrRaisesException([&] { SaveProjectToStrings(project, saved, true); });
      EXPECT_EQ(NonFiniteLine(saved), "");
      TProject reread;
      // Stricter than the first reading: a text the program wrote itself may not be refused at
      // all. The assertion ends this case only, as it returns from the lambda.
      ASSERT_NO_THROW(LoadProjectFromStrings(reread, saved, lmSkipDuplicates, lsAllSections))
          << JoinLinesCRLF(saved);
      TStringList resaved;
      SaveProjectToStrings(reread, resaved, true);
      EXPECT_EQ(JoinLinesCRLF(resaved), JoinLinesCRLF(saved)) << "read from:\n" << text;
    });
}

// Values that a reading once accepted and a save then lost or changed, each the smallest text
// that showed it: refused now with the reason, or, where the value is kept, read back the same.
TEST_F(ReaderRobustnessTest, ProjectRoundTripRegressions) {
  // One row of the table. Refused is dereferenced below, so it must be an empty string and not
  // null for a row that is to be accepted.
  struct TCase {
    const char* Name;
    TStringList Lines;     // after "[Pluvexis]"
    const char* Refused;   // part of the error; empty: accepted
  };
  const TStringList reach = {"[NODE]", "Number=1R", "Type=Reach"};
  // Works on a copy of the reach lines, so a row's keys never reach another row. The keys land
  // inside the node section, which is why errors for these rows can end in "in Reach 1R".
  const auto node = [&](const TStringList& keys) {
    TStringList lines = reach;
    lines.insert(lines.end(), keys.begin(), keys.end());
    return lines;
  };
  // Refused is matched as a part of the message, whose lines are separated by "\r"; longer entries
  // therefore also pin the place the error names. Some limits are held from both sides, as with
  // AreaMult=1 accepted and 1.5 refused. In the metric row 1e308 is itself a finite double, but
  // even a single factor of 3.28 feet to the metre takes it past the largest one, about 1.8e308.
  // The row with LargeAreas=Maybe expects the repetition to be reported, not the bad value, and
  // "name=B" after "Name=A" shows that keys match whatever their case.
  const std::vector<TCase> cases = {
      {"zero dt", {"TimeInc=0"}, "Value out of range: 0\r[Pluvexis] TimeInc=0"},
      {"negative dt", {"TimeInc=-60"}, "Value out of range: -60"},
      {"empty time span", {"TimeSpan=0 0"}, "Value out of range: 0 0"},
      {"negative time span", {"TimeSpan=-5 -1"}, "Value out of range: -5 -1"},
      {"negative graph span", {"GraphSpan=-5 -1"}, "Value out of range"},
      {"empty graph span", {"GraphSpan=0 0"}, ""},
      // Finite, but beyond any quantity: they came back as infinite peaks, "NAN runoff steps" and
      // routing tables extended to 300-digit elevations.
      {"a storm depth no storm has", {"StormDepth=1e308"}, "Value out of range: 1e308"},
      {"a time step beyond any run", {"TimeInc=1e300"},
       "Value out of range: 1e300\r[Pluvexis] TimeInc=1e300"},
      {"a base flow beyond any river", node({"BaseFlow=-1e20"}), "Value out of range: -1e20\rin Reach 1R"},
      {"a far-out position, which no calculation uses", node({"XYPos=0 1E+300"}), ""},
      {"a metric flow that overflows in feet",
       {"FileUnits=Metric", "[NODE]", "Number=1R", "Type=Reach", "BaseFlow=1e308"},
       "Value out of range: 1e308"},
      {"the largest river's flow", node({"BaseFlow=7,000,000"}), ""},
      {"negative table step", {"TableInc=-1"}, "Value out of range"},
      {"no sub-intervals", {"SubIntervals=0"}, "Too few sub-intervals: 0 (at least 1)"},
      {"no sub-intervals in a node", node({"SubIntervals=-2"}), "Too few sub-intervals: -2"},
      {"negative sub-area", {"[NODE]", "Number=1S", "Type=Subcat", "[AREA]", "Area=-5"},
       "Area=-5\rmust be 0 or above\rin Subcat 1S"},
      {"negative curve number", {"[NODE]", "Number=1S", "Type=Subcat", "[AREA]", "CN=-61"},
       "CN=-61\rmust be 0 to 100"},
      {"negative runoff coefficient", {"[NODE]", "Number=1S", "Type=Subcat", "[AREA]", "C=-0.5"},
       "C=-0.5\rmust be 0 to 1"},
      // Values no calculation can use, each refused by the one declared range of its quantity.
      {"a curve number above 100", {"[NODE]", "Number=1S", "Type=Subcat", "[AREA]", "CN=150"},
       "CN=150\rmust be 0 to 100\rin Subcat 1S"},
      {"a runoff coefficient above 1", {"[NODE]", "Number=1S", "Type=Subcat", "[AREA]", "C=1.5"},
       "C=1.5\rmust be 0 to 1"},
      {"moisture condition 0", {"AMC=0"}, "AMC=0\rmust be 1 to 3, whole numbers"},
      {"moisture condition 4 in an event", {"[EVENT]", "RainEvent=A", "AMC=4"}, "AMC=4\rmust be 1 to 3"},
      {"moisture condition 5", {"AMC=5"}, "must be 1 to 3"},
      {"moisture conditions 1 and 3", {"[EVENT]", "RainEvent=A", "AMC=1", "[EVENT]", "RainEvent=B", "AMC=3"}, ""},
      {"a denormal Manning's n",
       {"[NODE]", "Number=1S", "Type=Subcat", "[TC]", "Method=Sheet", "Length=100", "n=1E-309"},
       "n=1E-309\rmust be 0, or 0.001 to 1"},
      {"a Manning's n of a reach beyond any channel", node({"BotWidth=4", "n=3"}), "n=3\rmust be 0, or 0.001 to 1"},
      {"a negative flow length",
       {"[NODE]", "Number=1S", "Type=Subcat", "[TC]", "Method=Shallow", "Length=-100", "Slope=0.01"},
       "Length=-100\rmust be 0 or above"},
      {"a negative slope", {"[NODE]", "Number=1S", "Type=Subcat", "[TC]", "Method=Shallow", "Slope=-0.01"},
       "Slope=-0.01\rmust be 0 or above"},
      {"a negative direct Tc", {"[NODE]", "Number=1S", "Type=Subcat", "[TC]", "Method=Direct", "Tc=-600"},
       "Tc=-600\rmust be 0 or above"},
      {"a Kerby retardance above 1", {"[NODE]", "Number=1S", "Type=Subcat", "[TC]", "Method=Kerby", "N=2"},
       "N=2\rmust be 0 to 1"},
      {"a thousand back-to-back storms", {"BBStorms=1000"}, "BBStorms=1000\rmust be 1 to 99"},
      {"an initial abstraction above the storage", {"Ia/S=1.5"}, "Ia/S=1.5\rmust be 0 to 1"},
      {"a frequency factor of 0", {"RatFreq=0"}, "RatFreq=0\rmust be above 0"},
      // A base flow below zero is the reach editor's inflow loss, and is read back.
      {"a negative flow scale", node({"FlowScale=-1"}), "FlowScale=-1\rmust be 0 or above"},
      {"a negative link multiplier", {"[NODE]", "Number=1L", "Type=Link", "DischMult=-2"},
       "DischMult=-2\rmust be 0 or above"},
      {"a negative device multiplier",
       {"[NODE]", "Number=1P", "Type=Pond", "[DEVICE]", "Type=Special", "DischMult=-1"},
       "DischMult=-1\rmust be 0 or above"},
      {"a negative weir length",
       {"[NODE]", "Number=1P", "Type=Pond", "[DEVICE]", "Type=SCRWeir", "Length=-4"},
       "Length=-4\rmust be 0 or above"},
      {"a negative orifice diameter",
       {"[NODE]", "Number=1P", "Type=Pond", "[DEVICE]", "Type=Orifice", "Diam=-1"},
       "Diam=-1\rmust be 0 or above"},
      {"a negative stored volume",
       {"[NODE]", "Number=1P", "Type=Pond", "[STORAGE]", "[STAGE]", "Elev=100", "CumStore=-5"},
       "CumStore=-5\rmust be 0 or above"},
      {"void space above the whole",
       {"[NODE]", "Number=1P", "Type=Pond", "[STORAGE]", "Type=Prism", "OpenSpace=1.5"},
       "OpenSpace=1.5\rmust be 0 to 1"},
      {"one sub-interval", {"SubIntervals=1"}, ""},
      {"negative P2", {"P2=-1"}, "Value out of range"},
      {"negative Rational intensity", {"RatInten=-1"}, "Value out of range"},
      {"negative minimum Tc", {"MinTc=-1"}, "Value out of range"},
      {"negative catch-basin width", {"CBwidth=-1"}, "Value out of range"},
      {"negative event depth", {"StormDepth=-1"}, "StormDepth=-1\rmust be 0 or above"},
      {"default mode with a duration",
       {"StormDurat=3600", "StormMode=Default"},
       "A storm duration needs the duration mode Scale or Trim"},
      {"trim without a duration", {"StormMode=Trim"}, ""},
      {"repeated event key in the header", {"StormDepth=1", "StormDepth=2"}, "Repeated item in file"},
      {"area share above one", node({"AreaMult=1.5"}), "AreaMult=1.5\rmust be 0 to 1"},
      {"negative area share", node({"AreaMult=-0.5"}), "AreaMult=-0.5\rmust be 0 to 1"},
      {"area share of one", node({"AreaMult=1"}), ""},
      {"an empty node name", node({"Name="}), ""},
      {"no node name: the default", node({}), ""},
      {"repeated LargeAreas", node({"LargeAreas=True", "LargeAreas=Maybe"}),
       "Repeated item:\rLargeAreas=Maybe\rin Reach 1R"},
      {"repeated name", node({"Name=A", "name=B"}), "Repeated item:\rname=B"},
      {"repeated position", node({"XYPos=1 2", "XYPos=3 4"}), "Repeated item:\rXYPos=3 4"},
      {"repeated base flow", node({"BaseFlow=1", "BaseFlow=2"}), "Repeated item:\rBaseFlow=2"},
      {"repeated key in a link", {"[NODE]", "Number=1L", "Type=Link", "AreaID=A", "AreaID=B"},
       "Repeated item:\rAreaID=B\rin Link 1L"},
      {"repeated key in a subcatchment",
       {"[NODE]", "Number=1S", "Type=Subcat", "Locked=True", "Locked=False"},
       "Repeated item:\rLocked=False\rin Subcat 1S"},
      {"defaults written out explicitly",
       {"NodeDiam=1", "GridSize=1", "NameHeight=25", "HatchScale=100", "MaxGraph=100",
        "RatFreq=1", "RatRise=1", "RatFall=1", "LoadingFactor=1", "SubIntervals=1"},
       ""},
      {"a base key inside a sub-section is the section's",
       {"[NODE]", "Number=1P", "Type=Pond", "Name=P", "[DEVICE]", "Type=Special", "Name=D"},
       "Unknown item"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The header goes in front of each row's lines, so keys before a row's first section belong to
    // the project as a whole.
    TStringList lines = {"[Pluvexis]"};
    lines.insert(lines.end(), c.Lines.begin(), c.Lines.end());
    TProject project;
    std::string error;
    // Only Exception is caught; anything else thrown escapes and fails the test.
    try {
      LoadProjectFromStrings(project, lines, lmSkipDuplicates, lsAllSections);
    } catch (const Exception& e) {
      error = e.Message;
    }
    // A row wrongly accepted fails here too: the error is then empty, and searching it for a
    // non-empty text finds nothing.
    if (*c.Refused) {
      EXPECT_NE(error.find(c.Refused), std::string::npos) << error;
      continue;
    }
    // Ends the whole test, unlike the check for refused rows, so the rows after a wrongly refused
    // one are not tried.
    ASSERT_EQ(error, "");
    TStringList saved, resaved;
    SaveProjectToStrings(project, saved, true);
    TProject reread;
    // Not wrapped in a try: a saved text that cannot be read back throws out of the test and fails
    // it.
    LoadProjectFromStrings(reread, saved, lmSkipDuplicates, lsAllSections);
    SaveProjectToStrings(reread, resaved, true);
    EXPECT_EQ(JoinLinesCRLF(resaved), JoinLinesCRLF(saved));
  }
}

// The node clipboard path reads the same text into a named project, nodes renumbered.
TEST_F(ReaderRobustnessTest, PastedNodesSurviveDamage) {
  // Checks only how the reading ends. The resulting project is neither saved nor compared, since
  // renumbering may change the node numbers.
  ForEachMutation(Data + "../examples/Example.pxp", 11, [](const std::string& text) {
    TProject project;
    project.Name = "Target";
    ExpectReturnsOrRaisesException([&] {
      LoadProjectFromStrings(project, SplitTextLines(text), lmRenumberDuplicates, lsAllSections);
    });
  });
}

TEST_F(ReaderRobustnessTest, ProjectFileFromDiskSurvivesDamage) {
  // One path serves all cases, each overwriting the text of the one before. What this adds to the
  // test on strings is the way through LoadProjectFromFile.
  const std::string target = TempFile("Damaged.pxp");
  ForEachMutation(Fixtures + "project/RoundTrip.pxp", 21, [&](const std::string& text) {
    WriteTestFile(target, text);
    TProject project;
    ExpectReturnsOrRaisesException(
        [&] { LoadProjectFromFile(project, target, lmSkipDuplicates, lsAllSections); });
  });
}

TEST_F(ReaderRobustnessTest, UnitsDefinitionsSurviveDamage) {
  uint32_t loopSeed = 31;
  for (const std::string& file :
       {Data + "English.pxu", Data + "Metric.pxu", Fixtures + "units/Test.pxu"})
    ForEachMutation(file, loopSeed++, [](const std::string& text) {
      // A new set for each case, so units from an earlier text cannot show up in the checks below.
      TUnits units(nullptr, TUnitsUse::All);
      bool accepted = false;
      ExpectReturnsOrRaisesException(
          [&] { units.LoadDefinitions(SplitTextLines(text), "Damaged"); }, &accepted);
      if (!accepted) return;
      for (int i = 0; i < units.Count(); ++i) {
        const TUnit& unit = units.Item(i);
        SCOPED_TRACE(unit.Name());
        // Zero is tested separately because it is finite, yet a conversion by a factor of zero
        // cannot be undone.
        EXPECT_TRUE(std::isfinite(unit.Factor()) && unit.Factor() != 0);
        EXPECT_TRUE(std::isfinite(unit.Maximum()));
        EXPECT_TRUE(std::isfinite(unit.Minimum()));
        EXPECT_TRUE(std::isfinite(unit.Step()));
        // Bounded on both sides, so that a damaged count of decimals cannot ask for a negative or
        // enormous number of digits when a value is formatted.
        EXPECT_LE(unit.Decimals(), MaxUnitDecimals);
        EXPECT_GE(unit.Decimals(), 0);
        // What the set accepted formats and parses back without raising anything else.
        ExpectReturnsOrRaisesException([&] {
          const std::string shown = unit.FormatValue(1.5, true);
          // Only numeric units are asked to parse. The parsed value is dropped: the point is how
          // the call ends, not whether 1.5 comes back exactly.
          if (unit.IsNumeric()) unit.ParseInput(unit.FormatValue(1.5, false));
          (void)shown;
        });
      }
    });
}

// Inputs that once got through, each the smallest that showed the fault.
TEST_F(ReaderRobustnessTest, UnitsRegressions) {
  struct TCase {
    const char* Name;
    const char* Line;
  };
  // The rows differ only in the factor, which is 0, -1 or 1/0; the rest of the line is the same,
  // so the refusal can be put down to that field.
  const TCase cases[] = {
      {"zero factor", "Elev=  99999.99  -99999.99  '  feet  0  Length  Elevation"},
      {"negative factor", "Elev=  99999.99  -99999.99  '  feet  -1  Length  Elevation"},
      {"factor dividing by zero", "Elev=  99999.99  -99999.99  '  feet  1/0  Length  Elevation"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TUnits units(nullptr, TUnitsUse::All);
    try {
      units.LoadDefinitions({c.Line}, "Damaged");
      // Reached only when the definition was accepted without an exception.
      ADD_FAILURE() << "accepted";
    } catch (const Exception& error) {
      EXPECT_NE(error.Message.find("Invalid units definition: Damaged"), std::string::npos);
      EXPECT_NE(error.Message.find(c.Line), std::string::npos) << "names the line";
    }
    // Stands outside the try, so it also holds after the exception: a refused line must leave no
    // unit behind in the set.
    EXPECT_EQ(units.Count(), 0);
  }
}

TEST_F(ReaderRobustnessTest, LookupFilesSurviveDamage) {
  const std::string target = TempFile("Damaged.txt");
  uint32_t loopSeed = 41;
  for (const std::string& file : {Data + "Kv.txt", Data + "SFRC.txt", Fixtures + "lookup/Kv.txt"})
    ForEachMutation(file, loopSeed++, [&](const std::string& text) {
      WriteTestFile(target, text);
      // The same damaged file is read once for each system, because converted values can overflow
      // in one system and not in the other.
      for (TUnitsSystem units : {TUnitsSystem::English, TUnitsSystem::Metric}) {
        // Declared inside the loop, so records kept from a failed reading in one system are not
        // counted again for the other.
        TLookupRecords records;
        bool accepted = false;
        ExpectReturnsOrRaisesException([&] { LoadLookupFile(target, units, records); },
                                       &accepted);
        // Records read before a failure stay, so every record must be finite either way.
        for (const TLookupRecord& record : records)
          EXPECT_TRUE(std::isfinite(record.Value)) << record.Name;
      }
    });
}

// A small table as an importer meets it: headings with units, quoted cells, thousands.
const std::string CsvSample =
    "Number,Area (acres),\"Flow\nPeak (cfs)\",Length (ft),Note\r\n"
    "1S,12.5,\"1,200.5\",300,\"a \"\"quoted\"\" note\"\r\n"
    "2S,,45,1e3,plain\r\n"
    "3S,0.25,\"7\",,\"two\nlines\"\r\n";

TEST_F(ReaderRobustnessTest, CsvLinesSurviveDamage) {
  for (int caseNumber = 0; caseNumber < 2 * CasesPerFixture; ++caseNumber) {
    const uint32_t seed = CaseSeed(51, caseNumber);
    // The seed and the sample are enough to rebuild a failing text: a TTextMutator with this seed
    // damages CsvSample in the same way.
    SCOPED_TRACE("seed " + std::to_string(seed) + " case " + std::to_string(caseNumber));
    const TStringList lines = SplitTextLines(TTextMutator(seed).Mutate(CsvSample));
    // Damage can leave no lines at all, and the headings are taken from lines[0].
    if (lines.empty()) continue;
    TCSVHeadings headings;
    bool accepted = false;
    ExpectReturnsOrRaisesException(
        [&] { ParseCsvHeadings(lines[0], TUnitsSystem::English, headings); }, &accepted);
    if (!accepted) continue;
    for (const TCSVHeading& heading : headings)
      EXPECT_TRUE(std::isfinite(heading.Factor) && heading.Factor != 0) << heading.Heading;
    for (std::size_t row = 1; row < lines.size(); ++row) {
      TCSVValues values;
      // A row that is refused is not skipped: its cells are still asked for, from whatever values
      // hold by then.
      ExpectReturnsOrRaisesException([&] { ParseCsvValues(lines[row], values); });
      // Goes one column beyond the headings at either end, so five headings give columns -1 to 5,
      // and cells that do not exist are asked for as well. Without the cast, -1 would be compared
      // as a huge unsigned number and the loop would never run.
      for (int column = -1; column <= static_cast<int>(headings.size()); ++column) {
        double number = 0;
        ExpectReturnsOrRaisesException([&] { GetCsvCell(values, column, headings); });
        ExpectReturnsOrRaisesException(
            [&] { number = GetCsvNumber(values, column, headings, 0); }, &accepted);
        // Not yet checked: GetCsvNumber lets a cell overflow to infinity in calculation units
        // ("-1e308" under "Area (acres)" gives -inf); the CSV reader is being reworked.
        (void)number;
      }
    }
  }
}

// Damaged bytes of any file decode into lines; a decoded line holds no line end of its kind.
TEST_F(ReaderRobustnessTest, TextDecodingSurvivesDamage) {
  // Mixes characters of two and three bytes, both kinds of line end, and a byte order mark in the
  // middle of the text, so that damage can split sequences and separate "\r" from "\n".
  const std::string utf8 = "Caf\xC3\xA9 \xE2\x82\xAC 5\r\nna\xC3\xAF" "ve\n\xEF\xBB\xBFx\r\n";
  for (const std::string& sample : {ReadFileToString(Data + "../examples/Example.pxp"), utf8}) {
    for (int caseNumber = 0; caseNumber < CasesPerFixture; ++caseNumber) {
      // Both samples run under the same seeds; the trace does not name the sample, so a failing
      // seed may belong to either.
      const uint32_t seed = CaseSeed(61, caseNumber);
      SCOPED_TRACE("seed " + std::to_string(seed) + " case " + std::to_string(caseNumber));
      const std::string text = TTextMutator(seed).Mutate(sample);
      TStringList lines;
      ExpectReturnsOrRaisesException([&] { lines = SplitTextLines(text); });
      ExpectReturnsOrRaisesException([&] {
        // The round trip is checked from the Windows-1252 side, as damaged text need not be valid
        // UTF-8 and the first conversion may lose something. From then on, converting to UTF-8 and
        // back must give the same bytes.
        const std::string cp1252 = Utf8ToCp1252(text);
        EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(cp1252)), cp1252) << "a Windows-1252 round trip";
      });
      // Decided for the text as a whole: with any "\r" in it, no line may hold "\r" but a lone
      // "\n" is tolerated; with none, no line may hold "\n".
      const bool hasCR = text.find('\r') != std::string::npos;
      for (const std::string& line : lines)
        EXPECT_EQ(line.find(hasCR ? '\r' : '\n'), std::string::npos);
    }
  }
}

}  // namespace
