// The project file: byte-for-byte round trips, the keys a default project writes, units
// conversion at the file boundary, the reader's errors, load modes and the node clipboard text.
#include "project/ProjectFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <set>

#include "CommaLocale.h"
#include "DataFolderScope.h"
#include "RaisedText.h"
#include "platform/MessageDialog.h"
#include "project/Futils.h"
#include "project/Mesg.h"
#include "project/Project.h"
#include "project/ProjectHeader.h"
#include "project/Settings.h"
#include "project/ShellServices.h"
#include "project/Sutils.h"
#include "runoff/GroundUtils.h"
#include "runoff/RainEvent.h"

namespace {

const std::string FixtureFolder = std::string(PLUVEXIS_FIXTURES) + "/project/";
const std::string ExampleFile = std::string(PLUVEXIS_DATA) + "/../examples/Example.pxp";

class ProjectFileTest : public ::testing::Test {
protected:
  ProjectFileTest() : Hook(Dialogs), SavedSource(ProjectSourceText()) {
    Settings() = TProgramSettings{};
    Settings().SeqNodeNum = false;
    ResetShellServices();
    SetProjectSourceText("Pluvexis test");
  }
  ~ProjectFileTest() override {
    SetProjectSourceText(SavedSource);
    ResetShellServices();
    Settings() = TProgramSettings{};
  }

  // Opens a file the way opening a project does, then names the project as the file does, so
  // that its Name= and Path= lines come out as they went in.
  static void OpenAs(TProject& project, const std::string& fileName) {
    LoadProjectFromFile(project, fileName, lmSkipDuplicates, lsAllSections);
    const TStringList lines = ReadTextLines(fileName);
    FindKeyValue(lines, "Name", project.Name, 1);
    FindKeyValue(lines, "Path", project.Path, 1);
  }

  // The file was last saved by the program whose identification ends its Source lines.
  static void ExpectRoundTrip(const std::string& fileName) {
    const TStringList lines = ReadTextLines(fileName);
    for (const std::string& line : lines)
      if (ExtractKey(line) == "Source") SetProjectSourceText(line.substr(7));
    TProject project;
    OpenAs(project, fileName);
    EXPECT_EQ(ProjectFileBytes(project), ReadFileToString(fileName));
  }

  static TStringList SavedText(TProject& project) {
    TStringList lines;
    SaveProjectToStrings(project, lines, true);
    return lines;
  }
  static int CountLines(const TStringList& lines, const std::string& line) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }

  // Reads a text into a fresh project; the exception it raises, or none.
  static std::optional<Exception> LoadError(const TStringList& lines) {
    TProject project;
    return RaisedException(
        [&] { LoadProjectFromStrings(project, lines, lmSkipDuplicates, lsAllSections); });
  }

  TScriptedMessageDialog Dialogs;
  TMessageDialogHookScope Hook;
  std::string SavedSource;
};

TEST_F(ProjectFileTest, FixtureLoadsAndSavesByteForByte) {
  ExpectRoundTrip(FixtureFolder + "RoundTrip.pxp");
}

TEST_F(ProjectFileTest, FixtureRoundTripIgnoresACommaDecimalLocale) {
  TCommaLocale comma;
  if (!comma.Active()) GTEST_SKIP() << "no comma-decimal locale on this machine";
  ExpectRoundTrip(FixtureFolder + "RoundTrip.pxp");
}

// Editors and other programs write the file back with other line ends, blank lines of their own
// and a byte-order mark: it opens from disk as the program's own file does.
TEST_F(ProjectFileTest, FixtureWrittenByOtherEditorsOpensAsWritten) {
  const std::string original = FixtureFolder + "RoundTrip.pxp";
  TProject reference;
  OpenAs(reference, original);
  const std::string expected = ProjectFileBytes(reference);
  const TStringList lines = ReadTextLines(original);
  const auto joined = [&](const char* const* ends, std::size_t count, const char* before) {
    std::string text = before;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].starts_with("[")) text += std::string(" \t") + ends[i % count];
      text += lines[i] + ends[i % count];
    }
    return text;
  };
  const char* const lf[] = {"\n"};
  const char* const cr[] = {"\r"};
  const char* const mixed[] = {"\r\n", "\n", "\r"};
  const char* const crlf[] = {"\r\n"};
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"LF", joined(lf, 1, "")},
      {"lone CR", joined(cr, 1, "")},
      {"mixed", joined(mixed, 3, "")},
      {"a byte-order mark", joined(crlf, 1, "\xEF\xBB\xBF")},
      {"no end after the last line", joined(crlf, 1, "").substr(0, joined(crlf, 1, "").size() - 2)},
  };
  const std::string folder = GetTempFolder() + "pluvexis-ends-" + std::to_string(getpid()) + "/";
  std::filesystem::create_directories(folder);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string fileName = folder + "RoundTrip.pxp";
    WriteFileAtomic(fileName, c.text);
    TProject project;
    LoadProjectFromFile(project, fileName, lmSkipDuplicates, lsAllSections);
    project.Name = reference.Name;
    project.Path = reference.Path;
    EXPECT_EQ(ProjectFileBytes(project), expected);
  }
  std::filesystem::remove_all(folder);
}

TEST_F(ProjectFileTest, FixtureValuesArriveWhereTheyBelong) {
  TProject project;
  OpenAs(project, FixtureFolder + "RoundTrip.pxp");
  EXPECT_TRUE(project.ReadOnly);
  EXPECT_TRUE(project.InitialTW);
  EXPECT_FALSE(project.LargeAreas);
  EXPECT_EQ(project.PondMethod, TPondMethod::DynStorInd);
  EXPECT_EQ(project.TimeSpanEnd, 86400);
  EXPECT_EQ(project.Sources.back(), "Pluvexis test") << "no second identification line";

  ASSERT_NE(project.FindPrice("Free item"), nullptr) << "a zero cost stays in the list";
  EXPECT_EQ(project.GetPrice("Free item"), 0);
  const TPrice* chamber = project.FindPrice("chamber a");
  ASSERT_NE(chamber, nullptr);
  EXPECT_EQ(chamber->Cost, 1500);
  EXPECT_EQ(chamber->UnitLabel, "CostEach");
  EXPECT_EQ(chamber->UnitType, TUnitType::None);
  EXPECT_EQ(project.FindPrice("Pipe")->UnitType, TUnitType::Length);

  ASSERT_EQ(project.PollutantCount(), 3);
  EXPECT_EQ(project.GetPollutant(2).Name, "Zinc");
  ASSERT_EQ(project.LandUses.Count(), 2);
  const auto& landUses = project.LandUses.Items;
  const auto residential = std::find_if(landUses.begin(), landUses.end(), [](const TLandUse& use) {
    return use.Name == "Residential";
  });
  ASSERT_NE(residential, landUses.end());
  EXPECT_EQ(residential->Concentrations, (std::vector<double>{0.0049, 2E-5, 3E-7}));
  EXPECT_EQ(project.UnitLines.size(), 4u);
  EXPECT_EQ(CountLines(SavedText(project), "[EVENT]"), 2);

  ASSERT_EQ(project.Nodes.Count(), 5);
  TNode* pond = project.FindNode("2p");
  ASSERT_NE(pond, nullptr);
  EXPECT_EQ(pond->GetOutflowTarget(1), "");
  EXPECT_EQ(pond->GetOutflowTarget(2), "");
  EXPECT_EQ(pond->GetOutflowTarget(3), "3R");
  EXPECT_EQ(pond->GetTailwater(1).Mode, TTailwaterMode::FreeDischarge);
  EXPECT_EQ(pond->GetTailwater(2).Mode, TTailwaterMode::BelowHeadwater);
  EXPECT_EQ(pond->GetTailwater(2).Value, 0.75);
  EXPECT_EQ(pond->GetTailwater(3).Mode, TTailwaterMode::FixedElevation);
  EXPECT_EQ(pond->GetTailwater(3).Value, 98.5);
  EXPECT_EQ(pond->AreaMult, 0.6);
}

TEST_F(ProjectFileTest, IdentificationIsAppendedOnce) {
  SetProjectSourceText("Pluvexis 9.99");
  TProject project;
  OpenAs(project, FixtureFolder + "RoundTrip.pxp");
  ASSERT_EQ(project.Sources.size(), 3u);
  EXPECT_EQ(project.Sources[1], "Pluvexis test");
  EXPECT_EQ(project.Sources[2], "Pluvexis 9.99");
  TStringList lines;
  SaveProjectToStrings(project, lines, true);
  project.Name.clear();
  LoadProjectFromStrings(project, lines, lmSkipDuplicates, lsAllSections);
  EXPECT_EQ(project.Sources.size(), 3u) << "already the last line";
}

TEST_F(ProjectFileTest, SavedFileIsWrittenWithCrLf) {
  TProject project;
  OpenAs(project, FixtureFolder + "RoundTrip.pxp");
  const std::string folder = GetTempFolder() + "pluvexis-projectfile-" + std::to_string(getpid());
  std::filesystem::create_directories(folder);
  const std::string fileName = folder + "/Saved.pxp";
  SaveProjectToFile(project, fileName);
  EXPECT_EQ(ReadFileToString(fileName), ReadFileToString(FixtureFolder + "RoundTrip.pxp"));
  std::filesystem::remove_all(folder);
}

TEST_F(ProjectFileTest, DefaultProjectWritesOnlyTheAlwaysKeys) {
  TProject project;
  project.Name = "Plain";
  project.Path = "/projects/";
  TStringList lines;
  SaveProjectToStrings(project, lines, true);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "[Pluvexis]");
  std::vector<std::string> keys;
  for (size_t i = 1; i < lines.size(); ++i) keys.push_back(ExtractKey(lines[i]));
  const std::vector<std::string> expected = {
      "FileUnits", "CalcUnits", "InputUnits", "ReportUnits", "Name",        "Path",      "View",
      "TimeSpan",  "TimeInc",   "RunoffMethod", "ReachMethod", "PondMethod", "UH"};
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(lines[7], "View=0 0 10 10");
  EXPECT_EQ(lines[8], "TimeSpan=18000 72000");
  EXPECT_EQ(lines[11], "ReachMethod=Stor-Ind+Trans");
}

// A project read from a Metric file into English calculation units. One foot is 0.3048 m by
// definition, so the expected feet are exact; the tolerance only covers the division.
TEST_F(ProjectFileTest, MetricFileIntoEnglishCalculationUnits) {
  const TStringList text = {
      "[Pluvexis]",          "FileUnits=Metric",  "CalcUnits=English",
      "View=0 0 100 50",     "NodeDiam=3",        "GridSize=2",
      "ElevSpan=30.48 60.96", "ElevInc=0.03048",  "P2=0.0254",
      "CBwidth=1.524",       "",                  "[NODE]",
      "Number=1P",           "Type=Pond",         "XYPos=10 20",
      "Tailwater=30.48 diff", "BaseFlow=0.028316846592"};
  TProject project;
  LoadProjectFromStrings(project, text, lmSkipDuplicates, lsAllSections);
  EXPECT_EQ(project.CalcSystem, TUnitsSystem::English);
  EXPECT_EQ(project.FileUnits, TUnitsSystem::Metric);
  struct Case {
    const char* name;
    double actual;
    double feet;
  };
  TNode* pond = project.FindNode("1P");
  ASSERT_NE(pond, nullptr);
  const Case cases[] = {
      {"ElevSpan start", project.ElevSpanStart, 100},
      {"ElevSpan end", project.ElevSpanEnd, 200},
      {"ElevInc", project.ElevInc, 0.1},
      {"P2 (one inch)", project.P2, 1.0 / 12},
      {"CBwidth", project.CBwidth, 5},
      {"tailwater depth", pond->GetTailwater(1).Value, 100},
      {"base flow (one cfs)", pond->BaseFlow, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_LT(std::fabs(c.actual - c.feet) / c.feet, 1e-12);
  }
  // Positions are never converted.
  EXPECT_TRUE(SameDRect(project.View, {0, 0, 100, 50}));
  EXPECT_EQ(project.NodeDiam, 3);
  EXPECT_EQ(project.GridSize, 2);
  EXPECT_EQ(pond->X, 10);
  EXPECT_EQ(pond->Y, 20);

  // Written back in metres, read again into feet.
  TStringList saved;
  project.Name = "Metric";
  SaveProjectToStrings(project, saved, true);
  EXPECT_NE(std::find(saved.begin(), saved.end(), "View=0 0 100 50"), saved.end());
  EXPECT_NE(std::find(saved.begin(), saved.end(), "ElevSpan=30.48 60.96"), saved.end());
  TProject again;
  LoadProjectFromStrings(again, saved, lmSkipDuplicates, lsAllSections);
  EXPECT_LT(std::fabs(again.ElevSpanEnd - 200) / 200, 1e-12);
  EXPECT_LT(std::fabs(again.FindNode("1P")->GetTailwater(1).Value - 100) / 100, 1e-12);
}

TEST_F(ProjectFileTest, ReaderErrors) {
  struct Case {
    const char* name;
    TStringList text;
    std::string message;
    int help;
  };
  const std::string prefix = "Cannot load file\r\r";
  const Case cases[] = {
      {"empty text", {}, prefix + "File is empty", 9410},
      {"header in lower case", {"[pluvexis]", "FileUnits=English"},
       prefix + "Missing [Pluvexis] header", 9410},
      {"no section at all", {"just text"}, prefix + "Missing [Pluvexis] header", 9410},
      {"cursor key", {"[Pluvexis]", "Cursor=1 2"}, "Outdated project file", 9400},
      {"unknown header key", {"[Pluvexis]", "Colour=Red"},
       prefix + "Unknown item in file\r[Pluvexis] Colour=Red", 9410},
      {"line without a key", {"[Pluvexis]", "[COLOURS]"},
       prefix + "Unknown item in file\r[Pluvexis] [COLOURS]", 9410},
      {"bad flag", {"[Pluvexis]", "GridShow=maybe"},
       prefix + "Invalid True/False value: maybe\r[Pluvexis] GridShow=maybe", 9410},
      {"bad number", {"[Pluvexis]", "TimeInc=soon"},
       prefix + "'soon' is not a valid floating point value\r[Pluvexis] TimeInc=soon", 9410},
      {"bad units system", {"[Pluvexis]", "FileUnits=Imperial"},
       prefix + "Unknown units\rUnknown units system: Imperial", 9410},
      {"section header with a trailing blank", {"[Pluvexis]", "[node] ", "Number=1S"},
       prefix + "Unknown section: [NODE] ", 9410},
      {"node without a type", {"[Pluvexis]", "[NODE]", "Number=1S"},
       prefix + "Missing node type", 9410},
      {"node of no type", {"[Pluvexis]", "[NODE]", "Type=Pipe", "Number=1S"},
       prefix + "Invalid node type: Pipe", 9410},
      {"report kind is no node type", {"[Pluvexis]", "[NODE]", "Type=Overview", "Number=1S"},
       prefix + "Invalid node type: Overview", 9410},
      {"node without a number", {"[Pluvexis]", "[NODE]", "Type=Pond", "Number="},
       prefix + "Missing node number", 9410},
      {"bad node key", {"[Pluvexis]", "[NODE]", "Type=Subcat", "Number=1S", "Locked=perhaps"},
       prefix + "Invalid True/False value: perhaps\rin Subcat 1S", 9410},
      {"key the node type does not know",
       {"[Pluvexis]", "[NODE]", "Type=Pond", "Number=1P", "Colour=Red"},
       prefix + "Unknown item:\rColour=Red\rin Pond 1P", 9410},
      // The setter stores an outflow into the node itself as none: read from a file, the link
      // would be lost unseen.
      {"node routed into itself",
       {"[Pluvexis]", "[NODE]", "Type=Pond", "Number=4P", "Outflow=5P", "Outflow=4p"},
       prefix + "Illegal loop involving Pond 4P: Outflow=4p\rin Pond 4P", 9410},
      {"bad price: no prefix", {"[Pluvexis]", "[PRICES]", "Pipe=lots"},
       "'lots' is not a valid floating point value", 0},
      {"bad price unit type: no prefix", {"[Pluvexis]", "[PRICES]", "Pipe=3 Each Furlongs"},
       "Unknown unit type: Furlongs", 9445},
      // Every routing step loops over the sub-intervals: an absurd count must not hang a run.
      {"absurd project sub-intervals", {"[Pluvexis]", "SubIntervals=2000000000"},
       prefix + "Too many sub-intervals: 2000000000 (at most 10000)\r[Pluvexis] SubIntervals=2000000000",
       9410},
      // Another program's file under a project's name may hold a line of megabytes: the message
      // shows its start and how long it is.
      {"a line of a million characters", {"[Pluvexis]", std::string(1000000, 'x')},
       prefix + "Unknown item in file\r[Pluvexis] " + std::string(189, 'x') + "... (1000011 characters)", 9410},
      // A project's own ground-cover row: every number read whole and within its range, or a
      // sub-area would take it and be saved so, and the project would not open again.
      {"a curve number above 100 in a ground-cover row", {"[Pluvexis]", "GroundCover= 61,,Good,39,105,74,80,Lawn,,,,,"},
       prefix + "curve number of soil group B: Curve number 105 out of range (0 to 100)\r[Pluvexis] "
                "GroundCover= 61,,Good,39,105,74,80,Lawn,,,,,",
       9410},
      {"a curve number read in part", {"[Pluvexis]", "GroundCover= 61,,Good,6l,61,74,80,Lawn,,,,,"},
       prefix + "curve number of soil group A: '6l' is no number\r[Pluvexis] GroundCover= 61,,Good,6l,61,74,80,Lawn,,,,,",
       9410},
      {"a negative curve number", {"[Pluvexis]", "GroundCover= 61,,Good,39,61,74,-98,Lawn,,,,,"},
       prefix + "curve number of soil group D: Curve number -98 out of range (0 to 100)\r[Pluvexis] "
                "GroundCover= 61,,Good,39,61,74,-98,Lawn,,,,,",
       9410},
      {"absurd node sub-intervals",
       {"[Pluvexis]", "[NODE]", "Type=Pond", "Number=1P", "SubIntervals=10001"},
       prefix + "Too many sub-intervals: 10001 (at most 10000)\rin Pond 1P", 9410},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Exception> error = LoadError(c.text);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->Message, c.message);
    EXPECT_EQ(error->HelpContext, c.help);
  }
}

// An error read from a file names the file and the line at fault, counted as an editor counts
// them (blank lines too, whatever the line ends), so that the user can mend it there.
TEST_F(ProjectFileTest, ReaderErrorsFromAFileNameItsLine) {
  {
    TProject project;
    const std::string fileName = FixtureFolder + "BadValueLine.pxp";
    const std::optional<Exception> error = RaisedException(
        [&] { LoadProjectFromFile(project, fileName, lmSkipDuplicates, lsAllSections); });
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->Message.starts_with("Cannot load file\r\r")) << error->Message;
    EXPECT_TRUE(error->Message.ends_with("\r\r" + fileName + ", line 11")) << error->Message;
    EXPECT_EQ(error->HelpContext, LoadErrorHelp);
  }
  struct Case {
    const char* name;
    std::string text;
    int line;  // 0: the file alone is named
    std::string lines = {};  // both lines of a pair
  };
  const Case cases[] = {
      {"an empty file", "", 0},
      {"no header", "just text\r\n", 1},
      {"a bad header key after blank lines", "[Pluvexis]\r\n\r\n\r\nTimeInc=soon\r\n", 4},
      {"lone LF and CR ends", "[Pluvexis]\nFileUnits=English\rColour=Red\n", 3},
      {"an unknown section", "[Pluvexis]\n[NODE]\nType=Pond\nNumber=1P\n\n[Colours]\nRed=1\n", 6},
      {"a bad flag of a node", "[Pluvexis]\n[NODE]\nType=Subcat\nNumber=1S\nLocked=perhaps\n", 5},
      {"an unknown node key", "[Pluvexis]\n[NODE]\nType=Pond\nNumber=1P\nFloodElev=106\nColour=Red\n", 6},
      {"a node of no type", "[Pluvexis]\n\n[NODE]\nNumber=1S\nType=Pipe\n", 5},
      {"a node without a number", "[Pluvexis]\n\n[NODE]\nType=Pond\n", 3},
      {"a bad event line", "[Pluvexis]\n[EVENT]\nRainEvent=Odd\nColour=red\n", 4},
      {"a bad price", "[Pluvexis]\n[PRICES]\nPipe=3\nPump=lots\n", 4},
      // The line that holds the value, not its record's.
      {"an empty value", "[Pluvexis]\n[NODE]\nNumber=1S\nType=Subcat\n[AREA]\nArea=10\nCN=\n", 7},
      {"an empty value among others", "[Pluvexis]\n[NODE]\nNumber=1P\nType=Pond\n[DEVICE]\nType=Orifice\nDiam=\nC=0.6\n", 7},
      {"a bad value given in a later record", "[Pluvexis]\n[NODE]\nNumber=1S\nType=Subcat\n[AREA]\nCN=61\n[AREA]\nCN=101\n", 8},
      {"a character without a Windows-1252 form",
       "[Pluvexis]\n[NODE]\nNumber=1S\nType=Subcat\nName=Lot \xE5\x81\x9C\n", 5},
      // A key given twice is named by both of its lines: either may be the one meant.
      {"a header key given twice", "[Pluvexis]\nTimeInc=60\nP2=3\nTimeInc=600\n", 0, "lines 2 and 4"},
      {"a current event key given twice", "[Pluvexis]\nStormDepth=1\nStormDepth=1\n", 0, "lines 2 and 3"},
      {"a key given twice in a sub-area", "[Pluvexis]\n[NODE]\nNumber=1S\nType=Subcat\n[AREA]\nCN=61\nArea=5\nCN=61\n", 0,
       "lines 6 and 8"},
      {"a base key given twice", "[Pluvexis]\n[NODE]\nNumber=1S\nType=Subcat\nName=A\nName=A\n", 0, "lines 5 and 6"},
      {"a second outflow of a subcatchment", "[Pluvexis]\n[NODE]\nNumber=1S\nType=Subcat\nOutflow=2P\nOutflow=3P\n", 0,
       "lines 5 and 6"},
      {"an event key given twice", "[Pluvexis]\n[EVENT]\nRainEvent=A\nAMC=2\nAMC=3\n", 0, "lines 4 and 5"},
      {"a price given twice", "[Pluvexis]\n[PRICES]\nPipe=3\nPump=4\npipe=5\n", 0, "lines 3 and 5"},
      {"a land use given twice", "[Pluvexis]\n[LANDUSE]\nPollutants= TSS\nPark= 0.1\nPark= 0.2\n", 0, "lines 4 and 5"},
      {"more outflow lines than a pond has", "[Pluvexis]\n[NODE]\nNumber=1P\nType=Pond\nOutflow=2R\nOutflow=\nOutflow=\nOutflow=3R\n",
       0, "lines 5, 6, 7 and 8"},
      // Lines that would otherwise be lost or misread unseen.
      {"a section header moved right by a tab", "[Pluvexis]\n[NODE]\nNumber=1P\nType=Pond\n\t[PRICES]\nPipe=3\n", 5},
      {"a tab before a key", "[Pluvexis]\n[NODE]\n\tNumber=1S\nType=Subcat\n", 3},
      {"a price section's line without a value", "[Pluvexis]\n[PRICES]\nPipe=3\n[UNITS] ,9\nFileUnits=English\n", 4},
      // Every value is read whole: a unit or a second number after it would be dropped unseen.
      {"a depth with its unit", "[Pluvexis]\nTimeInc=60\nStormDepth=4.8 in\n", 3},
      {"a 2-year depth with its unit", "[Pluvexis]\nP2=3 in\n", 2},
      {"a time step with its unit", "[Pluvexis]\nTimeInc=1 min\n", 2},
      {"a time span with its unit", "[Pluvexis]\nTimeSpan=0 24 hr\n", 2},
      {"a depth with a second number", "[Pluvexis]\nStormDepth=0.4 0.5\n", 2},
      {"a view with a fifth number", "[Pluvexis]\nView=0 0 10 10 20\n", 2},
      {"an event's depth with its unit", "[Pluvexis]\n[EVENT]\nRainEvent=A\nStormDepth=4.8 in\n", 4},
      {"an event's duration with its unit", "[Pluvexis]\n[EVENT]\nRainEvent=A\nStormDurat=3600 s\n", 4},
      {"a node's place with a third number", "[Pluvexis]\n[NODE]\nNumber=1P\nType=Pond\nXYPos=1 2 3\n", 5},
      {"a tailwater with its unit", "[Pluvexis]\n[NODE]\nNumber=1P\nType=Pond\nTailwater=5 ft\n", 5},
      {"a pond's start with its unit", "[Pluvexis]\n[NODE]\nNumber=1P\nType=Pond\nStartElev=100 ft\n", 5},
      // Sections a file holds once, and a byte-order mark that hides a header.
      {"the units given twice", "[Pluvexis]\n[UNITS]\nA=1\n\n[UNITS]\nB=2\n", 0, "lines 2 and 5"},
      {"the header given twice",
       "[Pluvexis]\nTimeInc=60\n[NODE]\nType=Text\nNumber=7T\n[Pluvexis]\nP2=3\n", 0, "lines 1 and 6"},
      {"a byte-order mark before a node",
       "[Pluvexis]\r\n[NODE]\r\nType=Pond\r\nNumber=1P\r\nOutflow=2P\r\n\xEF\xBB\xBF[NODE]\r\nType=Pond\r\nNumber=2P\r\n", 6},
      {"UTF-8 and Windows-1252 lines mixed",
       "[Pluvexis]\r\n[NODE]\r\nType=Pond\r\nNumber=1P\r\nName=Caf\xC3\xA9\r\nNote=Fa\xE7" "ade\r\n", 0, "lines 5 and 6"},
      {"a Windows-1252 line in a file marked UTF-8",
       "\xEF\xBB\xBF[Pluvexis]\r\n[NODE]\r\nType=Pond\r\nNumber=1P\r\nNote=Fa\xE7" "ade\r\n", 0, "lines 1 and 5"},
  };
  const std::string folder =
      GetTempFolder() + "pluvexis-lines-" + std::to_string(getpid()) + "/";
  std::filesystem::create_directories(folder);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string fileName = folder + "Broken.pxp";
    WriteFileAtomic(fileName, c.text);
    TProject project;
    const std::optional<Exception> error = RaisedException(
        [&] { LoadProjectFromFile(project, fileName, lmSkipDuplicates, lsAllSections); });
    if (!error) {
      ADD_FAILURE() << "opened";
      continue;
    }
    const std::string place = "\r\r" + fileName + (!c.lines.empty() ? ", " + c.lines
                                                 : c.line         ? ", line " + std::to_string(c.line)
                                                                  : std::string());
    EXPECT_TRUE(error->Message.ends_with(place)) << error->Message;
  }
  // A file cut short fails where its records stop; the refusal says it was cut, with its line.
  const std::string cut = folder + "Cut.pxp";
  WriteFileAtomic(cut, "[Pluvexis]\r\n[NODE]\r\nNumb");
  TProject project;
  EXPECT_THAT(RaisedMessage([&] { LoadProjectFromFile(project, cut, lmSkipDuplicates, lsAllSections); }),
              testing::EndsWith("The file ends in the middle of its last line (line 3): it may have been cut short."));
  std::filesystem::remove_all(folder);
}

// What a reader can tell of a damaged or foreign file it says, with the file and the line: text of
// another encoding, a NUL character (which would be kept in a value and written back), and a last
// line cut short, which still reads as a shorter project.
TEST_F(ProjectFileTest, ADamagedOrForeignFileIsNamedForWhatItIs) {
  const std::string node = "[Pluvexis]\r\nFileUnits=English\r\n[NODE]\r\nNumber=1P\r\nType=Pond\r\n";
  std::string utf16;
  for (const char c : std::string("[Pluvexis]\r\n")) utf16 += std::string{c, '\0'};
  struct Case {
    const char* name;
    std::string bytes;
    std::string error;    // empty: it opens
    std::string warning;  // what a shown warning says
  };
  const std::vector<Case> cases = {
      {"UTF-16 with its mark", "\xFF\xFE" + utf16, "the file is UTF-16 text", ""},
      {"UTF-16 without a mark", utf16, "the file is UTF-16 text", ""},
      {"a NUL in a value", node + "Name=Det" + std::string(1, '\0') + "ention\r\n",
       "NUL character in the file", ""},
      {"cut in its last line", node + "Name=Deten", "", "ends in the middle of its last line (line 6)"},
      {"a last line without its line end, whole", node + "Name=Detention", "",
       "ends in the middle of its last line (line 6)"},
      {"ended by a line end", node + "Name=Detention\r\n", "", ""},
      // Old editors end a file with a DOS end-of-file mark, which is no line of it.
      {"ended by a DOS end-of-file mark", node + "Name=Detention\r\n\x1A", "", ""},
      {"a byte-order mark inside", node + "\xEF\xBB\xBF[NODE]\r\nNumber=2P\r\nType=Pond\r\n",
       "A byte-order mark (U+FEFF) inside the file", ""},
      {"UTF-8 and Windows-1252 mixed", node + "Name=Caf\xC3\xA9\r\nNote=Fa\xE7" "ade\r\n", "mixes UTF-8 text (line 6)", ""},
  };
  const std::string folder = GetTempFolder() + "pluvexis-damaged-" + std::to_string(getpid()) + "/";
  std::filesystem::create_directories(folder);
  const std::string fileName = folder + "Site.pxp";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileAtomic(fileName, c.bytes);
    Dialogs.Requests.clear();
    TProject project;
    const std::optional<Exception> error = RaisedException(
        [&] { LoadProjectFromFile(project, fileName, lmSkipDuplicates, lsAllSections); });
    if (!c.error.empty()) {
      ASSERT_TRUE(error.has_value());
      EXPECT_NE(error->Message.find(c.error), std::string::npos) << error->Message;
      EXPECT_NE(error->Message.find(fileName + ", line"), std::string::npos) << error->Message;
      continue;
    }
    ASSERT_FALSE(error.has_value()) << error->Message;
    if (c.warning.empty()) {
      EXPECT_TRUE(Dialogs.Requests.empty()) << Dialogs.Texts();
    } else {
      ASSERT_EQ(Dialogs.Requests.size(), 1u) << Dialogs.Texts();
      EXPECT_EQ(Dialogs.Requests[0].Kind, mtWarning);
      EXPECT_NE(Dialogs.Requests[0].Text.find(fileName), std::string::npos);
      EXPECT_NE(Dialogs.Requests[0].Text.find(c.warning), std::string::npos) << Dialogs.Texts();
    }
  }
  std::filesystem::remove_all(folder);
}

TEST_F(ProjectFileTest, ReaderLeniencies) {
  const TStringList text = {"written by hand", "[Pluvexis]", "TIMESPAN=0 3600", "[Event]",
                            "RainEvent=5-yr",  "StormDepth=0.3", "[EVENT]", "RainEvent=5-YR",
                            "StormDepth=0.35", "[node]",  "Number=1S", "Type=subcat"};
  TProject project;
  LoadProjectFromStrings(project, text, lmSkipDuplicates, lsAllSections);
  EXPECT_EQ(project.TimeSpanEnd, 3600) << "keys in capitals";
  const TStringList saved = SavedText(project);
  EXPECT_EQ(CountLines(saved, "[EVENT]"), 1) << "the later event of a name stays";
  EXPECT_EQ(CountLines(saved, "StormDepth=0.35"), 1);
  ASSERT_NE(project.FindNode("1S"), nullptr) << "section headers in lower case";
  EXPECT_EQ(project.FindNode("1S")->Type, ntSubcat);
  EXPECT_EQ(project.FileUnits, TUnitsSystem::English) << "no FileUnits: the default system";
}

// EventSort= sets the list's sorting and is written unless it is Name, the default; the older
// SortByDepth=True means Depth and False changes nothing.
TEST_F(ProjectFileTest, EventSortingIsReadIntoTheEventListAndWrittenFromIt) {
  const TStringList events = {"[EVENT]", "RainEvent=10-yr", "StormDepth=0.4",
                              "[EVENT]", "RainEvent=2-yr",  "StormDepth=0.5"};
  struct Case {
    const char* name;
    TStringList header;
    TEventSort sorting;
    const char* first;      // the event listed first after reading
    const char* written;    // the header's sorting line, or none
  };
  const Case cases[] = {
      {"default", {}, TEventSort::Name, "2-yr", nullptr},
      {"depth", {"EventSort=Depth"}, TEventSort::Depth, "10-yr", "EventSort=Depth"},
      {"manual", {"eventsort=manual"}, TEventSort::Manual, "10-yr", "EventSort=Manual"},
      {"by name", {"EventSort=Name"}, TEventSort::Name, "2-yr", nullptr},
      {"older depth", {"SortByDepth=True"}, TEventSort::Depth, "10-yr", "EventSort=Depth"},
      {"older off", {"EventSort=Manual", "SortByDepth=False"}, TEventSort::Manual, "10-yr",
       "EventSort=Manual"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStringList text = {"[Pluvexis]"};
    text.insert(text.end(), c.header.begin(), c.header.end());
    text.insert(text.end(), events.begin(), events.end());
    TProject project;
    LoadProjectFromStrings(project, text, lmSkipDuplicates, lsAllSections);
    EXPECT_EQ(project.RainEvents.Sorting(), c.sorting);
    ASSERT_EQ(project.RainEvents.Count(), 2);
    EXPECT_EQ(project.RainEvents.GetEvent(0)->Name, c.first);
    const TStringList saved = SavedText(project);
    const auto sortLines = std::count_if(saved.begin(), saved.end(), [](const std::string& l) {
      return ExtractKey(l) == "EventSort" || ExtractKey(l) == "SortByDepth";
    });
    EXPECT_EQ(sortLines, c.written ? 1 : 0);
    if (c.written) {
      EXPECT_EQ(CountLines(saved, c.written), 1);
    }
  }
  const std::optional<Exception> error = LoadError({"[Pluvexis]", "EventSort=Random"});
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->Message,
            "Cannot load file\r\rUnknown event sorting: Random\r[Pluvexis] EventSort=Random");
}

// Defaults empty the event list and sort it by name, without leaving it modified.
TEST_F(ProjectFileTest, DefaultsClearTheEventsAndSortThemByName) {
  TProject project;
  EXPECT_EQ(project.RainEvents.Sorting(), TEventSort::Name);
  project.AddRainEvent()->Name = "5-yr";
  project.RainEvents.SetSorting(TEventSort::Depth);
  project.SetDefaults();
  EXPECT_EQ(project.RainEvents.Count(), 0);
  EXPECT_EQ(project.RainEvents.Sorting(), TEventSort::Name);
  EXPECT_FALSE(project.RainEvents.Modified);
}

// Land uses arrive in name order with their concentrations; reading the section again (the
// pollutant import) first drops the earlier pollutants and concentrations, never the new ones.
TEST_F(ProjectFileTest, LandUsesAreReadInNameOrderAndKeepTheirConcentrations) {
  const TStringList text = {"[Pluvexis]", "[LANDUSE]", "Pollutants= TSS TP",
                            "Residential= 0.005 2E-5", "commercial= 0.0075 3E-5"};
  TProject project;
  LoadProjectFromStrings(project, text, lmSkipDuplicates, lsAllSections);
  ASSERT_EQ(project.LandUses.Count(), 2);
  EXPECT_EQ(project.LandUses.GetItem(0).Name, "commercial");
  EXPECT_EQ(project.LandUses.GetItem(0).Concentrations, (TDynamicRealArray{0.0075, 3E-5}));
  EXPECT_EQ(project.LandUses.GetItem(1).Concentrations, (TDynamicRealArray{0.005, 2E-5}));

  project.Name = "Open";
  LoadProjectFromStrings(project, {"[Pluvexis]", "[LANDUSE]", "Pollutants= Zinc", "Park= 4E-7"},
                         lmNoNodes, lsLandUse);
  ASSERT_EQ(project.PollutantCount(), 1);
  EXPECT_EQ(project.GetPollutant(0).Name, "Zinc");
  ASSERT_EQ(project.LandUses.Count(), 3);
  EXPECT_EQ(project.LandUses.GetItem(1).Name, "Park");
  EXPECT_EQ(project.LandUses.GetItem(1).Concentrations, (TDynamicRealArray{4E-7}));
  EXPECT_TRUE(project.LandUses.GetItem(0).Concentrations.empty()) << "the old pollutants' values";
}

TEST_F(ProjectFileTest, DuplicateNodeIsSkippedWithNote) {
  TRecordingMesgWindow window;
  TMesgWindowScope scope(window);
  const TStringList text = {"[Pluvexis]", "[NODE]", "Number=2P", "Type=Pond", "Name=First",
                            "[NODE]",     "Number=2p", "Type=Pond", "Name=Second"};
  TProject project;
  LoadProjectFromStrings(project, text, lmSkipDuplicates, lsAllSections);
  ASSERT_EQ(project.Nodes.Count(), 1);
  EXPECT_EQ(project.Nodes[0]->Name, "First");
  ASSERT_EQ(window.Texts().size(), 1u);
  EXPECT_EQ(window.Texts()[0], "[01] Note: Pond 2p Duplicate node number skipped (line 6; the node of line 2 is kept)");
}

// A record given twice and a reference that resolves to nothing are named with their lines when a
// project is opened: an event replaced by a later one of its name, an outflow to a node the file
// does not hold (an open end, its flow leaving the diagram), and a loop of any length, which only
// Sim-Route calculates. A file read for a part of it posts none of them.
TEST_F(ProjectFileTest, RecordsGivenTwiceAndUnresolvedOutflowsAreNamed) {
  TShippedDataScope shipped;  // the rainfall files the events name
  const TStringList twoEvents = {"[Pluvexis]", "[EVENT]", "RainEvent=100-yr", "StormDepth=0.5",
                                 "[EVENT]", "RainEvent=100-YR", "StormDepth=0.75"};
  const auto node = [](const std::string& number, const std::string& type, const std::string& outflow) {
    TStringList lines = {"[NODE]", "Number=" + number, "Type=" + type};
    if (!outflow.empty()) lines.push_back("Outflow=" + outflow);
    return lines;
  };
  const auto joined = [](std::initializer_list<TStringList> parts) {
    TStringList all;
    for (const TStringList& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  const TStringList header = {"[Pluvexis]"};
  const TStringList simRoute = {"[Pluvexis]", "PondMethod=Sim-Route"};
  struct TCase {
    const char* Name;
    TStringList Text;
    int Flags;
    std::vector<std::string> Posted;
  };
  const TCase cases[] = {
      {"an event given twice", twoEvents, lsAllSections,
       {"[06] Note: Event 100-YR of line 5 replaces the event of that name of line 2"}},
      {"an outflow to a node the file does not hold",
       joined({header, node("1S", "Subcat", "2P"), node("2P", "Pond", "5R")}), lsAllSections,
       {"[02] Note: Pond 2P Outflow=5R names no node, so its flow leaves the diagram (line 9)"}},
      {"a loop of two", joined({header, node("1S", "Subcat", "2P"), node("2P", "Pond", "3R"), node("3R", "Reach", "2P")}),
       lsAllSections,
       {"[07] Warning: Illegal loop: Pond 2P (line 9) > Reach 3R (line 13) > Pond 2P: only Sim-Route routing "
        "calculates a loop"}},
      {"a loop of three",
       joined({header, node("1P", "Pond", "2P"), node("2P", "Pond", "3R"), node("3R", "Reach", "1P")}), lsAllSections,
       {"[07] Warning: Illegal loop: Pond 1P (line 5) > Pond 2P (line 9) > Reach 3R (line 13) > Pond 1P: only "
        "Sim-Route routing calculates a loop"}},
      {"a loop under Sim-Route", joined({simRoute, node("2P", "Pond", "3R"), node("3R", "Reach", "2P")}), lsAllSections,
       {}},
      // A node of a kind that cannot take what is sent loses it as a missing one would.
      {"an outflow to a text node", joined({header, node("1S", "Subcat", "7T"), node("7T", "Text", "")}), lsAllSections,
       {"[02] Note: Subcat 1S Outflow=7T names Text 7T, which takes no flow, so its flow is lost (line 5)"}},
      {"an outflow to a subcatchment", joined({header, node("1P", "Pond", "2S"), node("2S", "Subcat", "3R"),
                                               node("3R", "Reach", "4L"), node("4L", "Link", "")}),
       lsAllSections,
       {"[02] Note: Pond 1P Outflow=2S names Subcat 2S, which takes no flow, so its flow is lost (line 5)"}},
      {"a current event the file does not list",
       {"[Pluvexis]", "RainEvent=100-yr", "[EVENT]", "RainEvent=10-yr", "StormDepth=0.75"}, lsAllSections,
       {"[02] Note: RainEvent=100-yr names no event of the file, so the current event is a custom one without a name "
        "(line 2)"}},
      // Every calculation of it would fail on the missing file, naming no line.
      {"an event whose storm type names no rainfall file",
       {"[Pluvexis]", "[EVENT]", "RainEvent=10-yr", "StormType=Type II", "StormDepth=0.75"}, lsAllSections,
       {"[02] Note: StormType=Type II names no rainfall file (Type II.pxr is in neither the project's folder nor the "
        "rainfall folder), so event 10-yr cannot be calculated (line 4)"}},
      {"an event whose storm type names a rainfall file",
       {"[Pluvexis]", "[EVENT]", "RainEvent=10-yr", "StormType=Type II 24-hr", "StormDepth=0.75"}, lsAllSections, {}},
      {"a flow match of a node the file does not hold or of a text node",
       joined({header, node("1P", "Pond", "3R"),
               {"[DEVICE]", "Type=FlowMatch", "MatchNode=9S", "[DEVICE]", "Type=FlowMatch", "MatchNode=7T"},
               node("3R", "Reach", "4L"), node("4L", "Link", ""), node("7T", "Text", "")}),
       lsAllSections,
       {"[02] Note: Pond 1P MatchNode=9S names no node, so it matches nothing (line 8)",
        "[02] Note: Pond 1P MatchNode=7T names Text 7T, which has no outflow to match (line 11)"}},
      {"a file read for a part of it", joined({twoEvents, node("2P", "Pond", "3R"), node("3R", "Reach", "2P"),
                                               node("4P", "Pond", "9R")}),
       lsNoRecordNotes, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRecordingMesgWindow window;
    TMesgWindowScope scope(window);
    TProject project;
    LoadProjectFromStrings(project, c.Text, lmSkipDuplicates, c.Flags);
    EXPECT_EQ(window.Texts(), c.Posted);
    // What the file says stands: the later event, the open end and the loop's outflows.
    if (project.RainEvents.Count() > 0) {
      EXPECT_EQ(project.RainEvents.Count(), 1);
      EXPECT_EQ(project.RainEvents.GetEvent(0)->StormDepth, 0.75);
    }
    for (const TNode* each : project.Nodes)
      EXPECT_TRUE(!each->GetOutflowTarget(1).empty() || each->Type == ntText || each->Type == ntLink) << each->Number;
  }
}

// Opened from disk as the user opens a project: the example with its pond's outflow renamed to a
// node the file lacks, and with its channel sending its flow back to the pond. Each opens as the
// file says, and what would route nowhere or never calculate is named with its lines.
TEST_F(ProjectFileTest, OpeningAProjectNamesItsOpenEndsAndLoops) {
  const std::string example = ReadFileToString(ExampleFile);
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = example;
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  };
  const struct {
    const char* Name;
    std::string Bytes;
    std::string Posted;
  } cases[] = {
      {"the pond's outflow to a node the file lacks", replaced("Outflow=5R\r\nFloodElev", "Outflow=9R\r\nFloodElev"),
       "[02] Note: Pond 4P Outflow=9R names no node, so its flow leaves the diagram (line 115)"},
      {"the channel's outflow back to the pond", replaced("Outflow=6L", "Outflow=4P"),
       "[07] Warning: Illegal loop: Pond 4P (line 115) > Reach 5R (line 100) > Pond 4P: only Sim-Route routing "
       "calculates a loop"},
  };
  Settings().DataFolder = std::string(PLUVEXIS_DATA) + "/";  // the units the example reports in
  const std::string folder = GetTempFolder() + "pluvexis-resolve-" + std::to_string(getpid()) + "/";
  std::filesystem::create_directories(folder);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFileAtomic(folder + "Site.pxp", c.Bytes);
    TRecordingMesgWindow window;
    TMesgWindowScope scope(window);
    TProject project;
    ASSERT_TRUE(project.OpenProject(folder + "Site.pxp", false)) << Dialogs.Texts();
    EXPECT_EQ(window.Texts(), std::vector<std::string>{c.Posted});
    EXPECT_FALSE(project.Modified);
    project.CloseProject(true);
  }
  std::filesystem::remove_all(folder);
}

TEST_F(ProjectFileTest, SectionFlagsAndModesSelectWhatIsRead) {
  const TStringList text = ReadTextLines(FixtureFolder + "RoundTrip.pxp");
  TProject project;
  project.Name = "Open";  // not fresh
  project.TimeInc = 30;
  LoadProjectFromStrings(project, text, lmNoNodes, lsPrices);
  EXPECT_EQ(project.Prices.size(), 5u);
  EXPECT_EQ(project.TimeInc, 30) << "the header of a named project is not read";
  EXPECT_EQ(project.Nodes.Count(), 0);
  EXPECT_EQ(project.PollutantCount(), 0);
  EXPECT_TRUE(project.UnitLines.empty());
  EXPECT_EQ(CountLines(SavedText(project), "[EVENT]"), 0);
}

// Copying selected nodes and pasting them into another project that holds one of the numbers.
TEST_F(ProjectFileTest, ClipboardTextOfSelectedNodesPastesIntoAnotherProject) {
  TProject source;
  source.Name = "Source";
  TNode* subcat = source.CreateNode(ntSubcat, "1S");
  TNode* pond = source.CreateNode(ntPond, "2P");
  source.CreateNode(ntReach, "3R");
  subcat->SetPosition(4, 5);
  subcat->SetOutflow(1, "2P");
  subcat->SetSelected(true);
  pond->SetName("Basin");
  pond->SetSelected(true);

  TStringList clipboard;
  SaveProjectToStrings(source, clipboard, false);
  EXPECT_EQ(clipboard[0], "[Pluvexis]");
  EXPECT_EQ(clipboard[1], "FileUnits=English");
  EXPECT_EQ(std::count(clipboard.begin(), clipboard.end(), "[NODE]"), 2);
  EXPECT_EQ(std::count(clipboard.begin(), clipboard.end(), "Number=3R"), 0);
  EXPECT_EQ(ExtractKey(clipboard[2]), "") << "no other header key";

  TProject target;
  target.Name = "Target";
  target.CreateNode(ntSubcat, "1S")->SetPosition(50, 50);
  LoadProjectFromStrings(target, clipboard, lmRenumberDuplicates, 0);
  ASSERT_EQ(target.Nodes.Count(), 3);
  TNode* pasted = target.FindNode("2S");
  ASSERT_NE(pasted, nullptr) << "the taken number is replaced by the next free one";
  EXPECT_EQ(pasted->GetOutflowTarget(1), "2P");
  EXPECT_EQ(pasted->X, 4);
  EXPECT_EQ(pasted->Y, 5);
  ASSERT_NE(target.FindNode("2P"), nullptr);
  EXPECT_EQ(target.FindNode("2P")->Name, "Basin");
  EXPECT_EQ(target.FindNode("1S")->X, 50) << "the existing node is untouched";
}

// A pasted node that lands on a node of the project moves off it, NodeDiam / 4 at a time, right
// and down; opening a file (the first mode) leaves every node where the file puts it.
TEST_F(ProjectFileTest, PastedNodesMoveOffTheNodesTheyCover) {
  const TStringList clipboard = {"[Pluvexis]", "[NODE]", "Number=1S", "Type=Subcat",
                                 "XYPos=10 10"};
  TProject target;
  target.Name = "Target";
  target.NodeDiam = 2;
  target.CreateNode(ntSubcat, "1S")->SetPosition(10, 10);
  target.CreateNode(ntPond, "1P")->SetPosition(10.5, 9.5);
  LoadProjectFromStrings(target, clipboard, lmRenumberDuplicates, 0);
  const TNode* pasted = target.FindNode("2S");
  ASSERT_NE(pasted, nullptr);
  // (10, 10) covers 1S; (10.5, 9.5) covers 1P; (11, 9) is 1 from 1P in x: clear of 0.99 x 0.5.
  EXPECT_EQ(pasted->X, 11);
  EXPECT_EQ(pasted->Y, 9);

  TProject opened;
  LoadProjectFromStrings(opened,
                         {"[Pluvexis]", "View=0 0 20 20", "[NODE]", "Number=1S", "Type=Subcat",
                          "XYPos=10 10", "[NODE]", "Number=2S", "Type=Subcat", "XYPos=10 10"},
                         lmSkipDuplicates, lsAllSections);
  EXPECT_EQ(opened.FindNode("2S")->X, 10);
}

// A paste of many nodes, most of them on top of nodes of the project or of one another, puts each
// where moving it one at a time past every node then on the diagram did. Positions include cell
// borders, negative and far-out ones.
TEST_F(ProjectFileTest, APasteOfManyNodesMovesEachAsOneAtATime) {
  const double step = 0.5;  // NodeDiam 2
  std::vector<std::pair<double, double>> existing, pasted;
  for (int i = 0; i < 40; ++i) existing.push_back({(i % 7) * 0.4 - 1, (i / 7) * 0.3 - 0.99});
  existing.push_back({1e300, 1e300});
  for (int i = 0; i < 60; ++i) pasted.push_back({(i % 5) * 0.25 - 0.5, (i % 3) * 0.5});
  pasted.push_back({1e300, 1e300});

  // One at a time past every node, as the paste used to move them.
  std::vector<std::pair<double, double>> placed = existing;
  std::vector<std::pair<double, double>> expected;
  for (const auto& point : pasted) {
    double x = point.first, y = point.second;
    const auto covered = [&] {
      return std::any_of(placed.begin(), placed.end(), [&](const std::pair<double, double>& p) {
        return NearDPoint({p.first, p.second}, {x, y}, 0.99 * step);
      });
    };
    const int limit = 2 * static_cast<int>(placed.size() + 1);
    for (int moves = 0; moves <= limit && covered(); ++moves) {
      x += step;
      y -= step;
    }
    placed.push_back({x, y});
    expected.push_back({x, y});
  }

  TProject target;
  target.Name = "Target";
  target.NodeDiam = 2;
  for (std::size_t i = 0; i < existing.size(); ++i)
    target.CreateNode(ntPond, std::to_string(i) + "P")
        ->SetPosition(existing[i].first, existing[i].second);
  TStringList clipboard = {"[Pluvexis]"};
  for (std::size_t i = 0; i < pasted.size(); ++i)
    clipboard.insert(clipboard.end(),
                     {"[NODE]", "Number=" + std::to_string(i) + "S", "Type=Subcat",
                      "XYPos=" + FloatToStrG(pasted[i].first) + " " +
                          FloatToStrG(pasted[i].second)});
  LoadProjectFromStrings(target, clipboard, lmRenumberDuplicates, 0);
  ASSERT_EQ(target.Nodes.Count(), static_cast<int>(existing.size() + pasted.size()));
  for (std::size_t i = 0; i < pasted.size(); ++i) {
    SCOPED_TRACE(i);
    const TNode* node = target.FindNode(std::to_string(i) + "S");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->X, expected[i].first);
    EXPECT_EQ(node->Y, expected[i].second);
  }
}

// A file whose View is missing or empty shows all of its nodes.
TEST_F(ProjectFileTest, AnUnusableViewBecomesTheExtentsOfTheNodes) {
  const TStringList nodes = {"[NODE]", "Number=1S", "Type=Subcat", "XYPos=0 0",
                             "[NODE]", "Number=2P", "Type=Pond",   "XYPos=20 10"};
  struct Case {
    const char* name;
    TStringList header;
    TDRect view;
  };
  // NodeDiam 1 and NameHeight 25: 1.375 to the sides, 1 above and 1.675 below for the label.
  const TDRect extents{-1.375, -1.675, 21.375, 11};
  const Case cases[] = {
      {"no view", {}, extents},
      {"an empty view", {"View=5 5 5 8"}, extents},
      {"a reversed view", {"View=10 0 0 10"}, extents},
      {"a usable view", {"View=1 2 3 4"}, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStringList text = {"[Pluvexis]"};
    text.insert(text.end(), c.header.begin(), c.header.end());
    text.insert(text.end(), nodes.begin(), nodes.end());
    TProject project;
    LoadProjectFromStrings(project, text, lmSkipDuplicates, lsAllSections);
    EXPECT_NEAR(project.View.X1, c.view.X1, 1e-12);
    EXPECT_NEAR(project.View.Y1, c.view.Y1, 1e-12);
    EXPECT_NEAR(project.View.X2, c.view.X2, 1e-12);
    EXPECT_NEAR(project.View.Y2, c.view.Y2, 1e-12);
  }
}

// The header names the current event when it has a name, and a fresh reading takes that listed
// event's settings; an unnamed (custom) event is written with its own keys and read from them.
TEST_F(ProjectFileTest, TheCurrentEventIsNamedOrWrittenWithItsOwnKeys) {
  const TStringList text = {"[Pluvexis]",       "RainEvent=10-yr",      "StormDepth=0.1",
                            "[EVENT]",          "RainEvent=10-yr",      "StormType=Type II 24-hr",
                            "StormDepth=0.4",   "AMC=3",                "[EVENT]",
                            "RainEvent=2-yr",   "StormDepth=0.25"};
  TProject project;
  LoadProjectFromStrings(project, text, lmSkipDuplicates, lsAllSections);
  EXPECT_EQ(project.CurrentEventName(), "10-yr");
  EXPECT_EQ(project.StormType(), "Type II 24-hr") << "the listed event's settings";
  EXPECT_EQ(project.StormDepth(), 0.4);
  EXPECT_EQ(project.EventAMC(), 3);
  TStringList saved = SavedText(project);
  EXPECT_EQ(CountLines(saved, "RainEvent=10-yr"), 2) << "the header names it, the list holds it";
  EXPECT_EQ(CountLines(saved, "StormDepth=0.1"), 0);

  // A custom event: its keys in the header, lengths in the file's units, read back as they were.
  project.SelectEvent("Custom");
  project.CurrentEvent().StormCurve = "Mine";
  project.CurrentEvent().BackToBack = 2;
  project.FileUnits = TUnitsSystem::Metric;
  saved = SavedText(project);
  const auto header = std::find(saved.begin(), saved.end(), "UH=SCS");
  ASSERT_NE(header, saved.end());
  EXPECT_EQ(std::vector<std::string>(header + 1, header + 6),
            (std::vector<std::string>{"StormType=Type II 24-hr", "StormCurve=Mine",
                                      "StormDepth=0.12192", "AMC=3", "BBStorms=2"}));
  TProject reread;
  LoadProjectFromStrings(reread, saved, lmSkipDuplicates, lsAllSections);
  EXPECT_EQ(reread.CurrentEventName(), "");
  EXPECT_EQ(reread.StormCurve(), "Mine");
  EXPECT_NEAR(reread.StormDepth(), 0.4, 1e-12) << "0.12192 m in a project calculating in feet";
  EXPECT_EQ(reread.BackToBackStorms(), 2);

  // A name that no listed event has would lose the settings if it were written alone.
  reread.SetRainEventName("Unlisted");
  saved = SavedText(reread);
  EXPECT_EQ(CountLines(saved, "RainEvent=Unlisted"), 1);
  EXPECT_EQ(CountLines(saved, "StormCurve=Mine"), 1);
  TProject again;
  LoadProjectFromStrings(again, saved, lmSkipDuplicates, lsAllSections);
  EXPECT_EQ(again.StormCurve(), "Mine");
  EXPECT_EQ(again.CurrentEventName(), "") << "made current again, a name listed nowhere goes";
}

// With the Rational method the header's IDFevent is made current again on reading: it stays when
// the IDF file lists it, goes when the file lists no such event, and stays when the file cannot be
// read (a project moved without its IDF file keeps its event).
TEST_F(ProjectFileTest, ARationalProjectKeepsAnIdfEventItsFileCannotDeny) {
  const std::string folder = GetTempFolder() + "pluvexis-idf-" + std::to_string(getpid()) + "/";
  std::filesystem::create_directories(folder);
  WriteFileAtomic(folder + "County.pxi", "Duration= 5 60\r\nEvent= 25-Year\r\nInten= 2 2\r\n");
  struct Case {
    const char* name;
    const char* file;
    const char* event;
    const char* kept;
  };
  const Case cases[] = {
      {"an event of the file", "County", "25-year", "25-year"},
      {"no such event in the file", "County", "10-Year", ""},
      {"a file that cannot be read", "Elsewhere", "10-Year", "10-Year"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TProject project;
    project.Path = folder;
    LoadProjectFromStrings(project,
                           {"[Pluvexis]", "RunoffMethod=Rational", std::string("IDFfile=") + c.file,
                            std::string("IDFevent=") + c.event},
                           lmSkipDuplicates, lsAllSections);
    EXPECT_EQ(project.IDFevent, c.kept);
  }
  std::filesystem::remove_all(folder);
}

// GroundCover lines become the project's own ground-cover rows (data rows: the description joins
// cover and condition) and are written back as CSV lines.
TEST_F(ProjectFileTest, GroundCoverLinesAreTheProjectsOwnRows) {
  TProject project;
  OpenAs(project, FixtureFolder + "RoundTrip.pxp");
  ASSERT_EQ(project.GroundCoverEntries.size(), 2u);
  const TGroundEntry& lawn = project.GroundCoverEntries[1];
  EXPECT_EQ(lawn.Code, "61");
  EXPECT_EQ(lawn.CNB.Text, "61");
  EXPECT_EQ(lawn.FullDesc.Text, "Lawn, Good");
  EXPECT_EQ(lawn.LandUse.Text, "Open space");
  EXPECT_EQ(lawn.CNA.Origin, goProject);
  EXPECT_EQ(CountLines(SavedText(project), "GroundCover= 61,,Good,39,61,74,80,Lawn,Open space,,,,"),
            1);
}

// What a save writes reads back as it was: GroundCover items keep the blanks and control
// characters at their ends (the reader skips what leads a field and trims the line's end), and a
// text whose Windows-1252 bytes happen to form UTF-8 is not decoded as UTF-8 the second time.
TEST_F(ProjectFileTest, TextsComeBackFromASaveAsTheyWent) {
  TProject project;
  project.Name = "Texts";
  TGroundEntry entry;
  entry.Code = " 7";
  const char* const texts[] = {"", "\x01Good", "39", "61", "74", "80", "  Lawn", "Open space ",
                               "\tLayer", "", "", "3  "};
  for (int i = 0; i < GroundStoredItemCount; ++i) (entry.*GroundStoredItems[i]).Text = texts[i];
  project.GroundCoverEntries = {entry};
  // All else plain, so the file's bytes alone would read as UTF-8.
  project.Notes = {"\xC3\xA9 is two characters here"};

  const std::string bytes = ProjectFileBytes(project);
  TProject again;
  LoadProjectFromStrings(again, SplitTextLines(bytes), lmSkipDuplicates, lsAllSections);
  EXPECT_EQ(again.Notes, project.Notes);
  ASSERT_EQ(again.GroundCoverEntries.size(), 1u);
  EXPECT_EQ(again.GroundCoverEntries[0].Code, entry.Code);
  for (TGroundItem TGroundEntry::*item : GroundStoredItems)
    EXPECT_EQ((again.GroundCoverEntries[0].*item).Text, (entry.*item).Text);
  again.Name = project.Name;
  const std::string savedAgain = ProjectFileBytes(again);
  TProject third;
  LoadProjectFromStrings(third, SplitTextLines(savedAgain), lmSkipDuplicates, lsAllSections);
  third.Name = project.Name;
  EXPECT_EQ(ProjectFileBytes(third), savedAgain);
}

TEST_F(ProjectFileTest, FullWriteSortsTheNodeList) {
  TProject project;
  project.Name = "Sorted";
  project.CreateNode(ntPond, "10P");
  project.CreateNode(ntSubcat, "2S");
  project.CreateNode(ntPond, "9P");
  TStringList lines;
  SaveProjectToStrings(project, lines, true);
  EXPECT_EQ(project.Nodes[0]->Number, "2S");
  EXPECT_EQ(project.Nodes[1]->Number, "9P");
  EXPECT_EQ(project.Nodes[2]->Number, "10P");
}

TEST_F(ProjectFileTest, ExampleProjectLoadsAndSavesByteForByte) {
  ExpectRoundTrip(ExampleFile);
  TProject project;
  OpenAs(project, ExampleFile);
  EXPECT_GE(project.NodeCount(true), 6);
  EXPECT_EQ(CountLines(SavedText(project), "[EVENT]"), 3);
}

// ---- What a writer leaves out reads back as what it left out ----

// The words of a value, and whether each is a number.
std::vector<std::string> WordsOf(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (std::size_t pos = 0; NextWord(text, pos, word);) words.push_back(word);
  return words;
}
bool IsNumber(const std::string& word) { return std::isfinite(StrToFloatDef(word, NAN)); }
std::string JoinedWords(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

// The values a key is tried at: its own, and, in turn for each number of it, every number of
// numbers; a flag at both of its values.
std::set<std::string> TriedValues(const std::string& own, const std::set<std::string>& numbers) {
  std::set<std::string> values = {own};
  if (own == "True" || own == "False") values.insert({"True", "False"});
  const std::vector<std::string> words = WordsOf(own);
  if (words.empty() || !std::all_of(words.begin(), words.end(), IsNumber)) return values;
  for (std::size_t i = 0; i < words.size(); ++i)
    for (const std::string& number : numbers) {
      std::vector<std::string> changed = words;
      changed[i] = number;
      values.insert(JoinedWords(changed));
    }
  return values;
}

// The numbers every key is tried at: 0 and 1, every number a default project's header keys hold
// (the defaults a writer may leave out), and the bounds of every declared range.
std::set<std::string> DefaultNumbers(const TProject& defaults) {
  std::set<std::string> numbers = {"0", "1"};
  for (const THeaderKeyFacts& key : HeaderKeyFacts()) {
    if (key.Text)
      for (const std::string& word : WordsOf(key.Text(defaults)))
        if (IsNumber(word)) numbers.insert(word);
    if (key.Quantity)
      for (const double bound : {RangeOf(*key.Quantity).Low, RangeOf(*key.Quantity).High})
        if (std::fabs(bound) < MaxFileValue) numbers.insert(FloatToStrG(bound));
  }
  return numbers;
}

// Read into a fresh project; false when the text is refused (a value its key cannot take).
bool ReadsInto(TProject& project, const TStringList& lines) {
  try {
    LoadProjectFromStrings(project, lines, lmSkipDuplicates, lsAllSections);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

// Every header key the program writes, generated from the header's table, at its default, at every
// number a default holds, at its range's bounds and a flag at both values: read, written, read
// back, the value is the one read, and a second save is the first. A writer that leaves a value
// out which the reader's default does not give back fails here.
TEST_F(ProjectFileTest, EveryHeaderKeyReadsBackAsWrittenAtEveryValue) {
  TProject defaults;
  defaults.SetDefaults();
  const std::set<std::string> numbers = DefaultNumbers(defaults);
  int tried = 0;
  for (const THeaderKeyFacts& key : HeaderKeyFacts()) {
    if (!key.Written || !key.Text) continue;
    for (const std::string& value : TriedValues(key.Text(defaults), numbers)) {
      SCOPED_TRACE(key.Key + "=" + value);
      TProject first;
      if (!ReadsInto(first, {"[Pluvexis]", key.Key + "=" + value})) continue;
      ++tried;
      const TStringList saved = SavedText(first);
      TProject second;
      ASSERT_TRUE(ReadsInto(second, saved)) << JoinLinesCRLF(saved);
      EXPECT_EQ(key.Text(second), key.Text(first)) << JoinLinesCRLF(saved);
      EXPECT_EQ(SavedText(second), saved);
    }
  }
  EXPECT_GT(tried, 300);
  // A default project, none of whose keys the writer need write.
  TProject second;
  ASSERT_TRUE(ReadsInto(second, SavedText(defaults)));
  for (const THeaderKeyFacts& key : HeaderKeyFacts())
    if (key.Text) {
      EXPECT_EQ(key.Text(second), key.Text(defaults)) << key.Key;
    }
}

// An event's values, every one of them, as text.
std::string EventValues(const TRainEvent& event) {
  return event.Name + "|" + event.StormType + "|" + event.StormCurve + "|" + FloatToStrG(event.StormDepth) + "|" +
         FloatToStrG(event.StormDuration) + "|" + FloatToStrG(event.P2Depth) + "|" +
         DurationModeToStr(event.DurationMode) + "|" + IntToStr(event.AMC) + "|" + IntToStr(event.BackToBack);
}

// Every key of an event, at every number a default holds, 2 and 3, and each duration mode, with and
// without a duration beside it: read, written, read back, the same event.
TEST_F(ProjectFileTest, EveryEventKeyReadsBackAsWrittenAtEveryValue) {
  TProject defaults;
  defaults.SetDefaults();
  std::set<std::string> values = DefaultNumbers(defaults);
  values.insert({"2", "3", "Type II", ""});
  for (const TDurationMode mode : {TDurationMode::Default, TDurationMode::Scale, TDurationMode::Trim})
    values.insert(DurationModeToStr(mode));
  int tried = 0;
  for (const std::string key : RainEventKeys()) {
    for (const std::string& value : values)
      for (const char* beside : {"", "StormDurat=7200"}) {
        SCOPED_TRACE(key + "=" + value + " " + beside);
        TStringList lines = {"[Pluvexis]", "[EVENT]"};
        if (key != "RainEvent") lines.push_back("RainEvent=Tried");
        if (*beside && key != "StormDurat") lines.push_back(beside);
        lines.push_back(key + "=" + value);
        TProject first;
        if (!ReadsInto(first, lines) || first.RainEvents.Count() != 1) continue;
        ++tried;
        const TStringList saved = SavedText(first);
        TProject second;
        ASSERT_TRUE(ReadsInto(second, saved)) << JoinLinesCRLF(saved);
        ASSERT_EQ(second.RainEvents.Count(), 1) << JoinLinesCRLF(saved);
        EXPECT_EQ(EventValues(*second.RainEvents.GetEvent(0)), EventValues(*first.RainEvents.GetEvent(0)))
            << JoinLinesCRLF(saved);
        EXPECT_EQ(SavedText(second), saved);
      }
  }
  EXPECT_GT(tried, 50);
}

// Every number of every node, sub-section and event line of the fixtures, at 0, 1 and each number a
// default holds: opened, saved, opened again and saved again gives the same file.
TEST_F(ProjectFileTest, EveryNodeValueSavedAndReopenedSavesTheSame) {
  TProject defaults;
  defaults.SetDefaults();
  std::set<std::string> numbers = {"0", "1", "2", "100"};
  int tried = 0;
  for (const char* fixture : {"RoundTrip.pxp", "exchange/Opening.pxp"}) {
    const TStringList lines = ReadTextLines(FixtureFolder + fixture);
    bool inNodes = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      if (line == "[NODE]" || line == "[EVENT]") inNodes = true;
      const std::size_t equals = line.find('=');
      if (!inNodes || equals == std::string::npos) continue;
      const std::vector<std::string> words = WordsOf(line.substr(equals + 1));
      if (words.empty() || !std::all_of(words.begin(), words.end(), IsNumber)) continue;
      for (const std::string& value : TriedValues(JoinedWords(words), numbers)) {
        SCOPED_TRACE(std::string(fixture) + " line " + std::to_string(i + 1) + ": " + line.substr(0, equals + 1) + value);
        TStringList changed = lines;
        changed[i] = line.substr(0, equals + 1) + value;
        TProject first;
        if (!ReadsInto(first, changed)) continue;
        ++tried;
        const TStringList saved = SavedText(first);
        TProject second;
        ASSERT_TRUE(ReadsInto(second, saved));
        EXPECT_EQ(SavedText(second), saved);
      }
    }
  }
  EXPECT_GT(tried, 200);
}

}  // namespace
