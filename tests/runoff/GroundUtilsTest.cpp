// Tests of ground-cover tables (the program's TR-55 table, fixed and CSV layouts, overrides, layer
// sets) and of the antecedent moisture conversion table.
#include "runoff/GroundUtils.h"

#include <gtest/gtest.h>

#include <cmath>

#include "CommaLocale.h"
#include "DataFolderScope.h"
#include "RaisedText.h"
#include "platform/MessageDialog.h"
#include "platform/TempStoreFolder.h"
#include "platform/TestFiles.h"
#include "project/Settings.h"

namespace {

const std::string DataFolder = std::string(PLUVEXIS_DATA) + "/";
const std::string FixtureFolder = std::string(PLUVEXIS_FIXTURES) + "/runoff/";

TGroundList LoadFile(const std::string& folder, const std::string& fileName) {
  TGroundList list;
  LoadGroundFile(folder, fileName, goBaseFile, list);
  return list;
}

// Hawkins's approximations of the NEH 630 chapter 10 conversion, as the data file was built.
double DryCN(double cn) { return cn / (2.281 - 0.01281 * cn); }
double WetCN(double cn) { return cn / (0.427 + 0.00573 * cn); }

std::string AmcLoadError(const TStringList& lines) {
  TAmcTable table;
  return RaisedMessage([&] { table.Load(lines, "amc.txt"); });
}

}  // namespace

TEST(GroundUtils, CurveNumbersOfTheProgramTableMatchTR55) {
  const TGroundList list = LoadFile(DataFolder, "CN020.txt");
  ASSERT_EQ(list.size(), 91u);  // the heading row, TR-55's 81 cover rows and 9 rows of drawing layers
  struct Case {
    const char* name;
    const char* code;
    char group;
    const char* cn;
  };
  // TR-55 Tables 2-2a to 2-2d.
  const Case cases[] = {
      {"open space, good condition", "3", 'B', "61"},
      {"impervious areas", "4", 'A', "98"},
      {"impervious areas", "4", 'D', "98"},
      {"residential 1/4 acre lots", "12", 'C', "83"},
      {"row crops, straight row, good", "24", 'D', "89"},
      {"woods, good", "65", 'B', "55"},
      {"herbaceous rangeland has no group A value", "67", 'A', ""},
      {"desert shrub, good", "81", 'a', "49"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TGroundEntry* entry = FindGroundEntryByCode(list, c.code);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(GroundCNItem(*entry, c.group)->Text, c.cn);
  }
  EXPECT_EQ(GroundCNItem(list[1], 'E'), nullptr);
}

TEST(GroundUtils, DescriptionLookupSkipsTheHeadingAndTrailingCommas) {
  const TGroundList list = LoadFile(DataFolder, "CN020.txt");
  const TGroundEntry* entry = FindGroundEntryByDesc(
      list, "OPEN SPACE (lawns, parks, golf courses, cemeteries), good (grass cover > 75%), ");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->Code, "3");
  // The heading row never combines its captions and is never found.
  EXPECT_EQ(list[0].FullDesc.Text, "Cover");
  EXPECT_EQ(FindGroundEntryByDesc(list, "Cover"), nullptr);
  EXPECT_EQ(FindGroundEntryByCode(list, "Code"), nullptr);
  EXPECT_EQ(FindGroundEntryByCode(list, ""), nullptr);
  EXPECT_EQ(FindGroundEntryByDesc(list, " , "), nullptr);
}

TEST(GroundUtils, FixedLayoutTakesQuotedFields) {
  const TGroundList list = LoadFile(FixtureFolder, "CNfixed.txt");
  ASSERT_EQ(list.size(), 4u);
  const TGroundEntry& lawn = list[1];
  EXPECT_EQ(lawn.Code, "12");
  EXPECT_EQ(lawn.Extra.Text, "");
  EXPECT_EQ(lawn.CNA.Text + " " + lawn.CNB.Text + " " + lawn.CNC.Text + " " + lawn.CND.Text,
            "39 61 74 80");
  EXPECT_EQ(lawn.FullDesc.Text, "Lawn, Good");
  EXPECT_EQ(lawn.LayerOrder.Text, "1");
  // Missing fields are empty; text outside quotes is skipped; an unclosed quote takes the rest.
  EXPECT_EQ(list[2].FullDesc.Text, "Pavement");
  EXPECT_EQ(list[2].LayerPattern.Text, "");
  EXPECT_EQ(list[3].Code, "30");
  EXPECT_EQ(list[3].Condition.Text, "Poor");
  EXPECT_EQ(list[3].LayerOrder.Text, "3");
}

TEST(GroundUtils, CsvRowRoundTripsThroughTheWriter) {
  TGroundEntry entry;
  entry.Code = "7a";
  const char* texts[GroundStoredItemCount] = {"12", "Good, \"mown\"", "39", "", "74", "80",
                                              "Lawn", "Open Space", "x-Grass", "", "3", "1"};
  for (int i = 0; i < GroundStoredItemCount; ++i) (entry.*GroundStoredItems[i]).Text = texts[i];
  const std::string line = FormatGroundEntry(entry);
  EXPECT_EQ(line, " 7a,12,\"Good, \"\"mown\"\"\",39,,74,80,Lawn,Open Space,x-Grass,,3,1");
  const TGroundEntry back = ParseGroundEntry(line, false, goProject);
  EXPECT_EQ(back.Code, entry.Code);
  for (int i = 0; i < GroundStoredItemCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ((back.*GroundStoredItems[i]).Text, texts[i]);
    EXPECT_EQ((back.*GroundStoredItems[i]).Origin, goProject);
  }
  EXPECT_EQ(back.FullDesc.Text, "Lawn");
  EXPECT_EQ(back.Layer.Text, "x-Grass");
}

TEST(GroundUtils, OverridesReplaceOnlyTheirNonEmptyItems) {
  TGroundList list;
  TScriptedMessageDialog dialog;
  TMessageDialogHookScope scope(dialog);
  LoadGroundCovers(FixtureFolder, "CNfixed.txt", "COtest.txt", list, "PRE",
                   {ParseGroundEntry(" 20,,,,,,,Paved lot,,,,,", false, goProject)});
  EXPECT_TRUE(dialog.Requests.empty());
  ASSERT_EQ(list.size(), 5u);  // the row without a code and a match is dropped

  const TGroundEntry& lawn = list[1];  // matched by code
  EXPECT_EQ(lawn.CNA.Text, "39");
  EXPECT_EQ(lawn.CNB.Text, "65");
  EXPECT_EQ(lawn.CNB.Origin, goOverrideFile);
  EXPECT_EQ(lawn.CNA.Origin, goBaseFile);
  EXPECT_EQ(lawn.Layer.Text, "Lawn layer");
  EXPECT_EQ(lawn.FullDesc.Text, "Lawn, Good");

  const TGroundEntry& woods = list[3];  // matched by description: the description stays
  EXPECT_EQ(woods.CNA.Text, "40");
  EXPECT_EQ(woods.LandUse.Text, "Forest");
  EXPECT_EQ(woods.FullDesc.Text, "Woods, Poor");
  EXPECT_EQ(woods.FullDesc.Origin, goBaseFile);
  EXPECT_EQ(woods.CNB.Text, "66");

  EXPECT_EQ(list[2].Cover.Text, "Paved lot");  // the project's own row
  EXPECT_EQ(list[2].Cover.Origin, goProject);
  EXPECT_EQ(list[2].Layer.Text, "PRE-Paved");

  const TGroundEntry& added = list[4];  // a new code goes to the end
  EXPECT_EQ(added.Code, "99");
  EXPECT_EQ(added.FullDesc.Text, "Gravel yard, New");
  EXPECT_EQ(added.Layer.Text, "x-Yard") << "an override file's layer is the layer it names";
}

TEST(GroundUtils, LayerSetReplacesAnEarlyPlaceholder) {
  struct Case {
    const char* name;
    const char* layerName;
    const char* layer;
  };
  const Case cases[] = {
      {"placeholder first", "x-Grass", "PRE-Grass"},
      {"no placeholder", "Grass", "Grass"},
      {"placeholder at the fourth character", "Abcx-Grass", "AbcPRE-Grass"},
      {"placeholder after the fourth character", "Gravelx", "Gravelx"},
      {"too short", "x", "x"},
      {"case-sensitive", "X-Grass", "X-Grass"},
  };
  TGroundList list(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The base table's placeholders take the set; a name an override file or a project row gives
    // is the user's layer as written ("Existing Bldg", "Ex-Lots").
    for (const TGroundOrigin origin : {goBaseFile, goOverrideFile, goProject}) {
      SCOPED_TRACE(origin);
      list[1].LayerName = {c.layerName, origin};
      ApplyLayerSet(list, "PRE");
      EXPECT_EQ(list[1].Layer.Text, origin == goBaseFile ? c.layer : c.layerName);
      EXPECT_EQ(list[1].Layer.Origin, origin);
    }
  }
}

TEST(GroundUtils, MissingFileIsReportedAndLeavesTheListEmpty) {
  TScriptedMessageDialog dialog;
  TMessageDialogHookScope scope(dialog);
  TGroundList list = LoadFile(FixtureFolder, "CNmissing.txt");
  EXPECT_TRUE(list.empty());
  ASSERT_EQ(dialog.Requests.size(), 1u);
  EXPECT_EQ(dialog.Requests[0].HelpContext, 9770);
  EXPECT_NE(dialog.Requests[0].Text.find("CNmissing.txt"), std::string::npos);
}

// Every number of a row is read whole and within its range, wherever the row stands; a row at
// fault is refused with the file, its line and its field, and the list is left as it was.
TEST(GroundUtils, EveryNumberOfARowIsReadWholeAndWithinItsRange) {
  struct Case {
    const char* name;
    const char* row;
    const char* fault;  // empty: taken
  };
  const Case cases[] = {
      {"whole curve numbers and order", " 12,,Good,39,61,74,80,Lawn,,x-Grass,GRASS,3,1", ""},
      {"decimals, the top and the bottom", " 12,,,39.5,100,0,,Lawn,,,,,", ""},
      {"a curve number above 100", " 12,,,39,105,74,80,Lawn,,,,,",
       "CO1.txt, line 4, curve number of soil group B: Curve number 105 out of range (0 to 100)"},
      {"a curve number read in part", " 12,,,6l,61,74,80,Lawn,,,,,",
       "CO1.txt, line 4, curve number of soil group A: '6l' is no number"},
      {"a negative curve number", " 12,,,39,61,74,-98,Lawn,,,,,",
       "CO1.txt, line 4, curve number of soil group D: Curve number -98 out of range (0 to 100)"},
      {"a colour read in part", " 12,,,39,61,74,80,Lawn,,,,3x,1",
       "CO1.txt, line 4, colour: '3x' is no whole number"},
      {"a colour beyond the indexes", " 12,,,39,61,74,80,Lawn,,,,300,1",
       "CO1.txt, line 4, colour: colour index 300 out of range (0 to 256)"},
      {"an order with decimals", " 12,,,39,61,74,80,Lawn,,,,,2.5",
       "CO1.txt, line 4, drawing order: '2.5' is no whole number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The row first, where a heading may stand, and after a heading.
    const TStringList first = {"Format=CSV", "", "// the row", std::string("Line=") + c.row};
    const TStringList second = {"Format=CSV", "Line= Code,Imp %,Condition,A,B,C,D,Cover,Land Use,Layer,Pattern,Color,Order",
                                "", std::string("Line=") + c.row};
    for (const TStringList& lines : {first, second}) {
      TGroundList list(1);
      list[0].Code = "kept";
      const std::string raised = RaisedMessage([&] { ParseGroundFile(lines, goOverrideFile, list, "CO1.txt"); }, "");
      EXPECT_EQ(raised, c.fault);
      if (*c.fault != '\0') {
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].Code, "kept");
      } else {
        EXPECT_EQ(list.back().Code, "12");
      }
    }
  }
}

// A code given twice is refused naming both lines, unless the two rows say the same: numbers as
// numbers and texts in any case, when one of them is taken.
TEST(GroundUtils, ACodeGivenTwiceIsRefusedUnlessItsRowsSayTheSame) {
  struct Case {
    const char* name;
    const char* again;
    const char* fault;  // empty: one row taken
  };
  const Case cases[] = {
      {"the same row", " 12,,Good,39,61,74,80,Lawn,,x-Grass,GRASS,3,1", ""},
      {"numbers written otherwise, texts in another case", " 12,,good,39.0,61.00,74,80,LAWN,,X-grass,grass,03,1", ""},
      {"another curve number", " 12,,Good,39,65,74,80,Lawn,,x-Grass,GRASS,3,1",
       "CO1.txt, lines 2 and 4: the code 12 is given twice with different values; keep one of the two rows"},
      {"another layer", " 12,,Good,39,61,74,80,Lawn,,x-Lawn,GRASS,3,1",
       "CO1.txt, lines 2 and 4: the code 12 is given twice with different values; keep one of the two rows"},
      {"an item left empty", " 12,,Good,39,61,74,80,Lawn,,x-Grass,GRASS,,1",
       "CO1.txt, lines 2 and 4: the code 12 is given twice with different values; keep one of the two rows"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TStringList lines = {"Format=CSV", "Line= 12,,Good,39,61,74,80,Lawn,,x-Grass,GRASS,3,1",
                               "Line= 13,,,98,98,98,98,Pavement,,,,,", std::string("Line=") + c.again};
    TGroundList list;
    const std::string raised = RaisedMessage([&] { ParseGroundFile(lines, goOverrideFile, list, "CO1.txt"); }, "");
    EXPECT_EQ(raised, c.fault);
    if (*c.fault == '\0') {
      ASSERT_EQ(list.size(), 2u);
      EXPECT_EQ(list[0].CNB.Text, "61");
      EXPECT_EQ(list[1].Code, "13");
    } else {
      EXPECT_TRUE(list.empty());
    }
  }
}

// A file in neither folder is named with both; an import's table is read whole or not at all.
TEST(GroundUtils, AnImportsTableIsReadWholeOrNotAtAll) {
  TempStoreFolder project, data;
  TDataFolderAt scope(data.Path);
  WriteTestFile(data.Path + "CN1.txt", "Format=CSV\r\nLine= Code,,,A,B,C,D,Cover,,,,,\r\nLine= 12,,,39,61,74,80,Lawn,,,,,\r\n");
  const TGroundList before(2);
  TGroundList list = before;
  EXPECT_EQ(RaisedMessage([&] { ReadGroundCovers(project.Path, "CN1.txt", "CO1.txt", list, "", {}); }),
            "Cannot find file \"CO1.txt\": it is not in the project's folder " + project.Path +
                " nor in the data folder " + data.Path);
  EXPECT_EQ(list, before);

  WriteTestFile(project.Path + "CO1.txt", "Format=CSV\r\n\r\nLine= 12,,,39,105,74,80,,,,,,\r\n");
  EXPECT_EQ(RaisedMessage([&] { ReadGroundCovers(project.Path, "CN1.txt", "CO1.txt", list, "", {}); }),
            project.Path + "CO1.txt, line 3, curve number of soil group B: Curve number 105 out of range (0 to 100)");
  EXPECT_EQ(list, before);

  WriteTestFile(project.Path + "CO1.txt", "Format=CSV\r\n\r\nLine= 12,,,39,65,74,80,,,,,,\r\n");
  const TGroundList rows = {ParseGroundDataRow(" 12,,,,,,,,,,,,6l", false, goProject)};
  EXPECT_EQ(RaisedMessage([&] { ReadGroundCovers(project.Path, "CN1.txt", "CO1.txt", list, "", rows); }),
            "The project's ground-cover row 12, drawing order: '6l' is no whole number");
  EXPECT_EQ(list, before);

  ReadGroundCovers(project.Path, "CN1.txt", "CO1.txt", list, "", {});
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].CNB.Text, "65");
}

// What is built over the ground is drawn over it: in a drawing import a cover of a higher order is
// laid over the lower, so roofs and paving take their ground from the lawn, woods and fields they
// are drawn on, and streets theirs. Every cover has an order.
TEST(GroundUtils, TheShippedTableLaysWhatIsBuiltOverTheGround) {
  const TGroundList list = LoadFile(DataFolder, "CN020.txt");
  const auto order = [&](const char* code) {
    const TGroundEntry* entry = FindGroundEntryByCode(list, code);
    EXPECT_NE(entry, nullptr) << code;
    return entry == nullptr ? 0 : std::stoi(entry->LayerOrder.Text);
  };
  struct Case {
    const char* Over;   // code of the cover drawn over
    const char* Under;  // the cover it is drawn on
  };
  // 4 impervious (roofs, paved lots); 1-3 open space; 5-8 streets; 12 residential lots; 24 row
  // crops; 56 meadow; 65 woods; 81 desert shrub.
  const Case cases[] = {{"4", "3"},  {"4", "1"},  {"4", "65"}, {"4", "24"}, {"4", "56"}, {"4", "5"},
                        {"5", "3"},  {"8", "65"}, {"5", "12"}, {"12", "3"}, {"4", "12"}, {"7", "81"}};
  for (const Case& c : cases) EXPECT_GT(order(c.Over), order(c.Under)) << c.Over << " over " << c.Under;
  for (std::size_t row = 1; row < list.size(); ++row) {
    if (!list[row].CNB.Text.empty()) {
      EXPECT_FALSE(list[row].LayerOrder.Text.empty()) << list[row].Code;
    }
  }
}

// A drawing import finds the layers of its boundaries, labels and results by rows of the table:
// the shipped table has one with a layer for each, and no curve number.
TEST(GroundUtils, TheShippedTableNamesALayerForEveryRoleOfTheDrawingImport) {
  TGroundList list = LoadFile(DataFolder, "CN020.txt");
  ApplyLayerSet(list, "");
  for (const char* role : {"Subcats", "SubcatNumbers", "SoilGroups", "SoilGroupLetters", "LandUse", "LandUseText",
                           "Subareas", "SubareasText", "SubareasHatch"}) {
    SCOPED_TRACE(role);
    const TGroundEntry* entry = FindGroundEntryByDesc(list, role);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Layer.Text, std::string("-") + role);
    EXPECT_FALSE(entry->Code.empty()) << "a row the watershed setup can change";
    EXPECT_TRUE(entry->CNA.Text.empty() && entry->CNB.Text.empty() && entry->CNC.Text.empty() && entry->CND.Text.empty());
  }
}

TEST(GroundUtils, FileIsLookedForInTheDataFolderToo) {
  const std::string saved = Settings().DataFolder;
  Settings().DataFolder = DataFolder;
  const TGroundList list = LoadFile(FixtureFolder, "CN020.txt");
  Settings().DataFolder = saved;
  EXPECT_EQ(list.size(), 91u);
}

TEST(GroundUtils, AmcTableGivesTheNehConversions) {
  TCommaLocale comma;  // the file's numbers never follow the locale
  TAmcTable table;
  table.LoadFromFile(DataFolder + AmcTableFile);
  ASSERT_EQ(table.Highest(), 100);
  // The file holds two decimals of the equations.
  for (double cn : {30.0, 61.0, 80.0, 98.0}) {
    SCOPED_TRACE(cn);
    EXPECT_NEAR(table.Convert(1, cn), DryCN(cn), 0.005);
    EXPECT_NEAR(table.Convert(3, cn), WetCN(cn), 0.005);
  }
  EXPECT_NEAR(table.Convert(3, 80), 90.4, 0.06);  // the check value, published to 0.1
  EXPECT_NEAR(table.Convert(1, 80.5), (DryCN(80) + DryCN(81)) / 2, 0.005);
  EXPECT_DOUBLE_EQ(table.Convert(1, 100), 100);  // the top row interpolates from below
  EXPECT_DOUBLE_EQ(table.Convert(3, 0), 0);
}

TEST(GroundUtils, AmcConversionRejectsWhatIsOutOfRange) {
  TAmcTable table;
  table.Load({"CN=0 0 0", "CN=1 0.4 2.3", "CN=2 0.9 4.6"}, "amc.txt");
  EXPECT_NEAR(table.Convert(3, 1.5), 3.45, 1e-12);
  EXPECT_DOUBLE_EQ(table.Convert(1, 2), 0.9);
  struct Case {
    const char* name;
    int amc;
    double cn;
    const char* message;
  };
  const Case cases[] = {
      {"above the table", 1, 3, "CN out of range"},
      {"negative", 3, -0.5, "CN out of range"},
      {"not a number", 1, NAN, "CN out of range"},
      {"AMC 2 is not in the table", 2, 1, "AMC out of range"},
      {"AMC 5", 5, 1, "AMC out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      table.Convert(c.amc, c.cn);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message, c.message);
    }
  }
}

TEST(GroundUtils, ConvertCNForAMCUsesTheProgramTable) {
  const std::string saved = Settings().DataFolder;
  Settings().DataFolder = DataFolder;
  ForgetProgramAmcTable();
  EXPECT_EQ(ConvertCNForAMC(2, 61), 61);
  EXPECT_EQ(ConvertCNForAMC(4, 61), 98);
  EXPECT_EQ(ConvertCNForAMC(4, 99), 99);
  EXPECT_NEAR(ConvertCNForAMC(1, 61), DryCN(61), 0.005);
  EXPECT_THROW(ConvertCNForAMC(0, 61), Exception);
  Settings().DataFolder = FixtureFolder;  // no amc.txt here: the kept table is used
  EXPECT_NEAR(ConvertCNForAMC(3, 61), WetCN(61), 0.005);
  ForgetProgramAmcTable();
  EXPECT_THROW(ConvertCNForAMC(3, 61), Exception);  // the file error
  Settings().DataFolder = saved;
  ForgetProgramAmcTable();
}

// Rows out of 0..100, repeated or missing used to read as a curve number of 0 and drag the
// interpolated values down; now the table refuses them, naming the file and the line.
TEST(GroundUtils, AmcTableRefusesBadRows) {
  struct Case {
    const char* name;
    TStringList lines;
    const char* message;
  };
  const Case cases[] = {
      {"k above 100", {"CN=0 0 0", "CN=101 100 100"}, "amc.txt, line 2: curve number 101 is outside 0 to 100"},
      {"negative k", {"// note", "CN=-1 0 0"}, "amc.txt, line 2: curve number -1 is outside 0 to 100"},
      {"a gap", {"CN=0 0 0", "CN=1 1 2", "CN=3 2 7"}, "amc.txt, line 3: no row for CN 2 before CN 3"},
      {"no row for 0", {"CN=1 1 2"}, "amc.txt, line 1: no row for CN 0 before CN 1"},
      {"a repeated k", {"CN=0 0 0", "CN=0 0 0"}, "amc.txt, line 2: CN 0 repeats line 1"},
      {"a value missing", {"CN=0 0"}, "amc.txt, line 1: '' is not a valid floating point value"},
      {"not a number", {"CN=0 0 wet"}, "amc.txt, line 1: 'wet' is not a valid floating point value"},
      {"infinite", {"CN=0 0 inf"}, "amc.txt, line 1: 'inf' is not a valid floating point value"},
      {"a value above 100", {"CN=0 0 100.5"}, "amc.txt, line 1: curve number 100.5 is outside 0 to 100"},
      {"no rows", {"// empty"}, "amc.txt: no CN= rows"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AmcLoadError(c.lines), c.message);
  }
}

TEST(GroundUtils, AmcFileWithAGapNamesTheFileAndLine) {
  TAmcTable table;
  const std::string fileName = FixtureFolder + "amc_gap.txt";
  try {
    table.LoadFromFile(fileName);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, fileName + ", line 4: no row for CN 2 before CN 3");
  }
  EXPECT_EQ(table.Highest(), -1);  // nothing kept from a refused file
}
