// The project's lookup tables: the merged ground-cover table and the lookups and curve-number
// filling built on it (checked against the shipped TR-55 table), and the Kv and SFRC lookups.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>

#include "DataFolderScope.h"
#include "RaisedText.h"
#include "platform/MessageDialog.h"
#include "platform/TempStoreFolder.h"
#include "platform/TestFiles.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/Settings.h"
#include "project/ShellServices.h"
#include "runoff/Subcat.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* OpenSpaceGood =
    "Open space (lawns, parks, golf courses, cemeteries), Good (grass cover > 75%)";
constexpr const char* Impervious = "Impervious (paved parking lots, roofs, driveways)";

class ProjectLookupsTest : public ::testing::Test {
protected:
  ProjectLookupsTest() : Hook(Dialogs) {
    Settings() = TProgramSettings{};
    Settings().DataFolder = std::string(PLUVEXIS_DATA) + "/";
    ResetShellServices();
  }
  ~ProjectLookupsTest() override {
    ResetShellServices();
    Settings() = TProgramSettings{};
  }

  // A subcatchment with sub-areas of the descriptions and curve numbers (0: none).
  TSubcat& AddSubcat(const std::string& number,
                     const std::vector<std::pair<std::string, double>>& subAreas) {
    auto& subcat = static_cast<TSubcat&>(*Project.CreateNode(ntSubcat, number));
    for (const auto& [desc, cn] : subAreas) subcat.AddSubArea(desc, "", "", "", 43560, cn, 0);
    return subcat;
  }

  // A project row of the table in CSV, as a GroundCover line holds it.
  static TGroundEntry Row(const std::string& line) {
    return ParseGroundDataRow(line, false, goProject);
  }

  TScriptedMessageDialog Dialogs;
  TMessageDialogHookScope Hook;
  TProject Project;
};

TEST_F(ProjectLookupsTest, TheTableMergesTheProjectRowsAndNamesLayersAfterTheLayerSet) {
  Project.GroundCoverEntries = {
      Row("3,,,,70,,,,,,,,"),  // the B column of code 3
      // The D column of the row of that description: cover and condition make it up, as in the
      // table.
      Row(",,Good (grass cover > 75%),,,,85,\"Open space (lawns, parks, golf courses, "
          "cemeteries)\",,,,,"),
      Row("90,,,100,100,100,100,Pond surface,Water,,,,")};
  Project.SetLayerSet("PRE");
  const TGroundList& table = Project.GroundCovers();
  ASSERT_EQ(table.size(), 92u) << "the heading, 81 TR-55 rows, the 9 rows of the drawing's layers and the new project row";
  const TGroundEntry lawn = Project.FindGroundCoverByKey("3B");
  EXPECT_EQ(lawn.FullDesc.Text, OpenSpaceGood);
  EXPECT_EQ(lawn.CNA.Text, "39");
  EXPECT_EQ(lawn.CNB.Text, "70");
  EXPECT_EQ(lawn.CNB.Origin, goProject);
  EXPECT_EQ(lawn.CND.Text, "85");
  EXPECT_EQ(lawn.Layer.Text, "PRE-OpenSpace");
  EXPECT_EQ(Project.FindGroundCoverByDesc("pond surface").Code, "90");

  // A new layer set is a new table.
  Project.SetLayerSet("POST");
  EXPECT_EQ(Project.FindGroundCoverByKey("3B").Layer.Text, "POST-OpenSpace");
  EXPECT_THAT(Dialogs.Requests, IsEmpty());
}

TEST_F(ProjectLookupsTest, LookupsByKeyAndDescription) {
  struct Case {
    const char* Name;
    TGroundEntry Found;
    const char* Code;  // empty: the empty entry
  };
  const Case cases[] = {
      {"code and soil group", Project.FindGroundCoverByKey("4C"), "4"},
      {"the soil group letter is not checked", Project.FindGroundCoverByKey("4X"), "4"},
      {"a code alone is one character short", Project.FindGroundCoverByKey("4"), ""},
      {"no such code", Project.FindGroundCoverByKey("999B"), ""},
      {"the heading row is never found", Project.FindGroundCoverByKey("CodeB"), ""},
      {"description in any case", Project.FindGroundCoverByDesc("IMPERVIOUS (PAVED PARKING LOTS, "
                                                                "ROOFS, DRIVEWAYS)"),
       "4"},
      {"trailing blanks and commas", Project.FindGroundCoverByDesc(std::string(Impervious) + ", ,"),
       "4"},
      {"empty description", Project.FindGroundCoverByDesc(""), ""},
      {"unknown description", Project.FindGroundCoverByDesc("Glacier"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Found.Code, c.Code);
    EXPECT_TRUE(*c.Code || c.Found == TGroundEntry{}) << "an empty entry";
  }
}

TEST_F(ProjectLookupsTest, ALayerMustBeNamed) {
  Project.GroundCoverEntries = {Row("90,,,100,100,100,100,Pond surface,Water,,,,")};
  EXPECT_EQ(Project.GroundCoverLayer(Impervious), "-Impervious") << "an empty layer set for x";
  const std::optional<Exception> raised =
      RaisedException([&] { Project.GroundCoverLayer("Pond surface"); });
  ASSERT_TRUE(raised.has_value());
  // Where the layer is given is said.
  EXPECT_EQ(raised->Message,
            "Layer not specified: Pond surface\r\rGive it its layer in Settings > Watershed: on the Ground Covers "
            "page, double-click the row Pond surface (code 90) and choose its Layer Name.");
  EXPECT_EQ(raised->HelpContext, 9186);
  EXPECT_EQ(RaisedMessage([&] { Project.GroundCoverLayer("Glacier"); }),
            "Layer not specified: Glacier\r\rThe ground-cover table CN020.txt has no row Glacier. Choose the "
            "shipped table CN020.txt in Settings > Watershed, whose rows name a layer for every role, or add the "
            "row to an override file, as in: Line= R1,,,,,,,Glacier,,GLACIER,,,");
}

// The shipped table names a layer for every role the drawing import reads and writes; a project's
// own row of a role, under any code, names the layer the import takes.
TEST_F(ProjectLookupsTest, EveryDrawingRoleHasTheShippedLayerOrTheProjectsOwn) {
  struct TCase {
    const char* Name;
    std::vector<std::string> Rows;  // the project's GroundCover rows
    std::string LayerSet;
    std::map<std::string, std::string> Layers;  // by role
  };
  const TCase cases[] = {
      {"the shipped table alone", {}, "", {{"Subcats", "-Subcats"}, {"SubcatNumbers", "-SubcatNumbers"},
        {"SoilGroups", "-SoilGroups"}, {"SoilGroupLetters", "-SoilGroupLetters"}, {"LandUse", "-LandUse"},
        {"LandUseText", "-LandUseText"}, {"Subareas", "-Subareas"}, {"SubareasText", "-SubareasText"},
        {"SubareasHatch", "-SubareasHatch"}}},
      {"a layer set", {}, "_pre", {{"Subcats", "_pre-Subcats"}, {"SubareasHatch", "_pre-SubareasHatch"}}},
      {"the shipped row's layer overridden by its code", {"R1,,,,,,,,,LOTS,,,"}, "", {{"Subcats", "LOTS"}, {"SoilGroups", "-SoilGroups"}}},
      {"the project's own rows under other codes",
       {"Q2,,,,,,,Subcats,,SUBCATS,,,", "Q9,,,,,,,SOILGROUPS,,SOILS,,,"}, "",
       {{"Subcats", "SUBCATS"}, {"SoilGroups", "SOILS"}, {"SubcatNumbers", "-SubcatNumbers"}}},
      {"a project row without a layer leaves the shipped one", {"Q1,,,,,,,Subareas,,,,,"}, "", {{"Subareas", "-Subareas"}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TProject project;
    for (const std::string& row : c.Rows) project.GroundCoverEntries.push_back(Row(row));
    project.LayerSet = c.LayerSet;
    for (const auto& [role, layer] : c.Layers) EXPECT_EQ(project.GroundCoverLayer(role), layer) << role;
  }
}

TEST_F(ProjectLookupsTest, NamesAreExportedOneALine) {
  TempStoreFolder folder;
  const std::string file = folder.Path + "Names.txt";
  Project.ExportGroundCoverNames(file);
  const TStringList lines = ReadTextLines(file);
  ASSERT_EQ(lines.size(), 81u);
  EXPECT_EQ(lines[2], std::string("1, 1, 1, 1, ") + OpenSpaceGood);
  EXPECT_EQ(lines[3], std::string("1, 1, 1, 1, ") + Impervious);
  EXPECT_THROW(Project.ExportGroundCoverNames(folder.Path + "missing/Names.txt"), Exception);
}

// Missing curve numbers are filled by description or by code; numbers present stay unless
// overwritten; nothing happens with the Rational method.
TEST_F(ProjectLookupsTest, CurveNumbersAreFilledWhereMissing) {
  TSubcat& site = AddSubcat("1S", {{std::string(OpenSpaceGood) + ", HSG B", 0},
                                   {std::string(OpenSpaceGood) + ", HSG D", 75},
                                   {"Meadow, HSG B", 0}});
  EXPECT_EQ(Project.MissingCNCount(), 2);

  Project.RunoffMethod = TRunoffMethod::Rational;
  Project.AssignGroundCovers(false, true);
  EXPECT_EQ(Project.MissingCNCount(), 2) << "the Rational method uses no curve numbers";

  Project.RunoffMethod = TRunoffMethod::ScsTr20;
  Project.AssignGroundCovers(false, false);
  EXPECT_EQ(site.GetSubArea(0).CN, 61);
  EXPECT_EQ(site.GetSubArea(0).CNindex, "3B");
  EXPECT_EQ(site.GetSubArea(1).CN, 75) << "present: kept";
  EXPECT_EQ(site.GetSubArea(2).CN, 0) << "Meadow is listed only with its condition";
  EXPECT_EQ(Project.MissingCNCount(), 1);

  Project.AssignGroundCovers(true, true);
  EXPECT_EQ(site.GetSubArea(1).CN, 80) << "overwritten: TR-55 open space, good, HSG D";
  EXPECT_EQ(site.GetSubArea(1).LandUse, "Open Space");
}

// Opening a file looks up missing curve numbers, and with LookupCN also completes the rows that
// have one (their table code).
TEST_F(ProjectLookupsTest, ReadingLooksUpCurveNumbers) {
  const TStringList area = {"[NODE]", "Number=1S", "Type=Subcat", "[AREA]", "Area=43560",
                            "CN=61",  std::string("Desc=") + OpenSpaceGood + ", HSG B"};
  struct Case {
    const char* Name;
    TStringList Header;
    TStringList More;  // another sub-area
    const char* Index;  // CNindex of the first sub-area afterwards
  };
  const Case cases[] = {
      {"every number present", {}, {}, ""},
      {"LookupCN", {"LookupCN=True"}, {}, "3B"},
      {"a number missing elsewhere", {}, {"[AREA]", "Area=10", "CNindex=4B"}, "3B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TStringList text = {"[Pluvexis]"};
    text.insert(text.end(), c.Header.begin(), c.Header.end());
    text.insert(text.end(), area.begin(), area.end());
    text.insert(text.end(), c.More.begin(), c.More.end());
    TProject project;
    LoadProjectFromStrings(project, text, lmSkipDuplicates, lsAllSections);
    const auto& subcat = static_cast<const TSubcat&>(*project.FindNode("1S"));
    EXPECT_EQ(subcat.GetSubArea(0).CNindex, c.Index);
    EXPECT_EQ(project.MissingCNCount(), 0);
  }
}

TEST_F(ProjectLookupsTest, NewGroundCoverSettingsDropTheTableAndMayLookUpAgain) {
  TSubcat& site = AddSubcat("1S", {{std::string(OpenSpaceGood) + ", HSG B", 50}});
  site.GetSubArea(0).CNindex = "3B";
  Project.LandUse = true;
  Project.GroundCoverKeys = "3 4";
  Project.ClearModified();

  // Nothing new: nothing happens.
  Project.SetGroundCoverSettings("", "", {});
  EXPECT_FALSE(Project.Modified);
  EXPECT_EQ(Project.GroundCoverKeys, "3 4");

  // Own rows: stored, the selection and the table dropped, the table's land uses listed; no
  // question, as no file name changed.
  Project.SetGroundCoverSettings("CN020.txt", "", {Row("3,,,,70,,,,,,,,")});
  EXPECT_TRUE(Project.Modified);
  EXPECT_EQ(Project.GroundCoverKeys, "");
  EXPECT_EQ(Project.FindGroundCoverByKey("3B").CNB.Text, "70");
  EXPECT_NE(Project.LandUses.Find("Open Space"), nullptr);
  EXPECT_THAT(Dialogs.Requests, IsEmpty());
  EXPECT_EQ(site.GetSubArea(0).CN, 50);

  // A new file name with calculable nodes asks; No keeps the numbers, Yes looks them up anew.
  TempStoreFolder folder;
  std::filesystem::copy_file(std::string(PLUVEXIS_DATA) + "/CN020.txt", folder.Path + "CNcopy.txt");
  Project.Path = folder.Path;
  Dialogs.Answer(mrNo);
  Project.SetGroundCoverSettings("CNcopy.txt", "", {});
  ASSERT_EQ(Dialogs.Requests.size(), 1u);
  EXPECT_EQ(Dialogs.Requests[0].Text, "Lookup new CN values?");
  EXPECT_EQ(Dialogs.Requests[0].Kind, mtConfirmation);
  EXPECT_EQ(Dialogs.Requests[0].HelpContext, 6179);
  EXPECT_EQ(site.GetSubArea(0).CN, 50);
  Dialogs.Answer(mrYes);
  Project.SetGroundCoverSettings("", "", {});
  EXPECT_EQ(Project.CNlookup, "CN020.txt") << "empty is the shipped table";
  EXPECT_EQ(site.GetSubArea(0).CN, 61);
}

// A row the project could not read back is never stored: its settings stay as they were.
TEST_F(ProjectLookupsTest, ARowAtFaultIsNotStored) {
  Project.SetGroundCoverSettings("", "", {Row("3,,,,70,,,,,,,,")});
  Project.ClearModified();
  const auto error = RaisedMessage([&] {
    Project.SetGroundCoverSettings("CNother.txt", "CO1.txt", {Row("3,,,,70,,,,,,,,"), Row("4,,,,,105,,,,,,,")});
  });
  EXPECT_EQ(error, "Ground cover 4, curve number of soil group C: Curve number 105 out of range (0 to 100)");
  EXPECT_FALSE(Project.Modified);
  EXPECT_EQ(Project.CNlookup, "CN020.txt");
  EXPECT_EQ(Project.GroundOverride, "");
  ASSERT_EQ(Project.GroundCoverEntries.size(), 1u);
  EXPECT_EQ(Project.GroundCoverEntries[0].CNB.Text, "70");
}

TEST_F(ProjectLookupsTest, KvAndSheetFlowRoughness) {
  // TR-55 figure 3-1: V = 16.1345 sqrt(s) unpaved, 20.3282 sqrt(s) paved (ft/s).
  EXPECT_DOUBLE_EQ(Project.LookupKv("paved"), 20.3282);
  EXPECT_DOUBLE_EQ(Project.LookupKv("Unpaved"), 16.1345);
  EXPECT_EQ(Project.LookupKv("Glacier"), 0);
  // TR-55 table 3-1.
  EXPECT_DOUBLE_EQ(Project.LookupSFRC("grass, dense grasses"), 0.24);

  TProject metric;
  metric.InitCalcUnits(TUnitsSystem::Metric);
  EXPECT_NEAR(metric.LookupKv("Paved"), 20.3282 * 0.3048, 1e-12);

  TDataFolderAt nowhere("/nonexistent-pluvexis-data/");
  TProject missing;
  EXPECT_THAT(RaisedMessage([&] { missing.LookupSFRC("Grass"); }),
              ::testing::EndsWith("\rwhile loading lookup file /nonexistent-pluvexis-data/SFRC.txt"));
}

TEST_F(ProjectLookupsTest, ClearingAllLandUsesClearsTheSubAreasToo) {
  TSubcat& site = AddSubcat("1S", {{"Lawn", 61}, {"Roof", 98}});
  site.GetSubArea(0).LandUse = "Residential";
  Project.LandUses.Find("Residential", true);
  Project.ClearAllLandUses();
  EXPECT_EQ(site.GetSubArea(0).LandUse, "");
  EXPECT_TRUE(Project.LandUses.IsEmpty());
}

}  // namespace
