// A drawing imported by the program's unattended command line into a new project with the shipped
// data folder, as a script runs it: every subcatchment it makes, deletes or keeps is counted on
// standard error with the log that names each, an import that imports nothing fails, and what the
// import could not read or take (an area unread, an empty cover layer, covers of different orders
// on one layer, rings nested on a roof layer, a result layer given to a cover, a new project's
// absent layers, a coloured drainage map, an open polyline) is in its log as it should be.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ProgramTestSupport.h"
#include "exchange/SitePlan.h"
#include "platform/TestFiles.h"

namespace {

using SitePlans::Box;
using SitePlans::TSitePlan;
using SitePlans::ThreeLots;
using SitePlans::NodeSection;

class ProgramDrawingTest : public ProgramTest {
protected:
  // A new project importing Site.dxf as the watershed setup leaves it (nodes placed at their
  // labels, the drawing closed and saved), the covers ticked given (none: every cover), and rows of
  // its own ("GroundCover=" lines).
  void WriteProject(const std::string& covers, const std::string& rows = {}) {
    WriteTestFile(Projects + "Site.pxp", "[Pluvexis]\r\nFileUnits=English\r\nRunoffMethod=SCS TR-20\r\nGroundCovers=" +
                                             covers +
                                             "\r\nImportItems=Position PosLabel Area CloseFile SaveChanges Feet\r\n"
                                             "ImportAreas=Site.dxf\r\n" + rows);
  }
  TRun Import(const std::string& drawing) {
    WriteTestFile(Projects + "Site.dxf", drawing);
    std::filesystem::remove(Projects + "Site.dxf.bak");
    return Run({"Site.pxp", "/S", "/IW", "/C", "/E"});
  }
  std::string Logged() const { return ReadTestFile(Projects + "Site~Import.log"); }
  std::string Saved() const { return ReadTestFile(Projects + "Site.pxp"); }
};

// The layers the shipped table names, with no layer set.
const char* const Lots = "-Subcats";
const char* const Numbers = "-SubcatNumbers";
const char* const Lawn = "-OpenSpace";
const char* const Roofs = "-Impervious";

// A revised drawing: the strip whose number lies outside it, or whose boundary is 10 mm short of
// closing, is kept exactly as it was and counted; its number renamed, the old one is deleted and
// the new one made, each counted, with the log that names each.
TEST_F(ProgramDrawingTest, ARevisedDrawingsSubcatchmentsMadeDeletedAndKeptAreCounted) {
  struct TCase {
    const char* Name;
    std::string Drawing;
    std::string Counted;  // on standard error
    bool Kept;
  };
  const TCase cases[] = {
      {"the strip's number outside it", ThreeLots({"3S", 310, true, "B", false}), "1 subcatchment kept as it was", true},
      {"the strip's boundary 10 mm short of closing", ThreeLots({"3S", 285, false, "B", false}), "1 subcatchment kept as it was", true},
      {"the strip's number renamed", ThreeLots({"3SA", 285, true, "B", false}), "1 subcatchment made, 1 deleted", false},
  };
  const std::string log = Projects + "Site~Import.log";
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteProject("3,4,");
    const TRun first = Import(ThreeLots());
    ASSERT_TRUE(first.Finished) << "the program hung";
    EXPECT_EQ(first.ExitCode, 0) << first.Errors;
    EXPECT_NE(first.Errors.find("The watershed import: 3 subcatchments made, each named in " + log), std::string::npos)
        << first.Errors;
    const std::string strip = NodeSection(Saved(), "3S");
    ASSERT_FALSE(strip.empty()) << Saved();

    const TRun revised = Import(c.Drawing);
    ASSERT_TRUE(revised.Finished) << "the program hung";
    EXPECT_EQ(revised.ExitCode, 0) << revised.Errors;
    EXPECT_NE(revised.Errors.find("The watershed import: " + c.Counted + ", each named in " + log), std::string::npos)
        << revised.Errors;
    if (c.Kept) {
      EXPECT_EQ(NodeSection(Saved(), "3S"), strip) << "kept exactly as it was";
      EXPECT_NE(Logged().find("Subcat 3S kept as it was: its number 3S on layer -SubcatNumbers labels no area"),
                std::string::npos)
          << Logged();
    } else {
      EXPECT_TRUE(NodeSection(Saved(), "3S").empty());
      EXPECT_FALSE(NodeSection(Saved(), "3SA").empty());
      EXPECT_NE(Logged().find("Subcat 3S deleted: the import does not name it"), std::string::npos) << Logged();
      EXPECT_NE(Logged().find("Subcat 3SA made (piece EntityID "), std::string::npos) << Logged();
    }
  }
}

// Soil areas labelled "HSG B", as soil maps label them: every piece is skipped, and the import
// fails, saying so and where each piece is named, with a failure's exit code; the project is as it
// was.
TEST_F(ProgramDrawingTest, AnImportThatImportsNothingFails) {
  WriteProject("3,4,");
  const std::string project = Saved();
  const TRun run = Import(ThreeLots({"3S", 285, true, "HSG B", false}));
  ASSERT_TRUE(run.Finished) << "the program hung";
  EXPECT_EQ(run.ExitCode, 1) << run.Errors;
  EXPECT_NE(run.Errors.find("Watershed import failed:"), std::string::npos) << run.Errors;
  EXPECT_NE(run.Errors.find("Nothing was imported from Site.dxf, and every subcatchment is as it was: each of its 3 "
                            "pieces was skipped."),
            std::string::npos)
      << run.Errors;
  EXPECT_NE(run.Errors.find("Each is named, with why, in " + Projects + "Site~Import.log."), std::string::npos)
      << run.Errors;
  EXPECT_EQ(Saved(), project);
}

// What the import could not take is in its log, said once and as it is.
TEST_F(ProgramDrawingTest, WhatTheImportCouldNotTakeIsLoggedAsItIs) {
  const std::string impervious = "Impervious (paved parking lots, roofs, driveways)";
  struct TCase {
    const char* Name;
    std::string Drawing, Covers, Rows;
    int ExitCode;
    std::vector<std::string> Logged, NotLogged, Said;  // Said: on standard error
    std::string Saved;  // in the project file
    double Roof = -1;   // the roof of 1S in the project file, square feet; below 0: not checked
  };
  // A roof of 40 x 40 ft with a courtyard of 20 x 20 on the roof layer, hatched with the courtyard
  // an island and drawn as a polyline of each ring.
  TSitePlan courtyard;
  courtyard.Polyline(Lots, Box(0, 0, 100, 100));
  courtyard.Text(Numbers, 5, 95, "1S");
  courtyard.Polyline("-SoilGroups", Box(0, 0, 100, 100));
  courtyard.Text("-SoilGroupLetters", 5, 5, "B");
  courtyard.Polyline(Lawn, Box(0, 0, 100, 100));
  courtyard.Hatch(Roofs, Box(20, 20, 60, 60), {Box(30, 30, 50, 50)});
  courtyard.Polyline(Roofs, Box(20, 20, 60, 60));
  courtyard.Polyline(Roofs, Box(30, 30, 50, 50));
  // The roofs drawn on A-BLDG-EXST, the roof row given A-BLDG, an empty layer of the template.
  TSitePlan template_;
  template_.Polyline(Lots, Box(0, 0, 100, 100));
  template_.Text(Numbers, 5, 95, "1S");
  template_.Polyline("-SoilGroups", Box(0, 0, 100, 100));
  template_.Text("-SoilGroupLetters", 5, 5, "B");
  template_.Polyline(Lawn, Box(0, 0, 100, 100));
  template_.Layer("A-BLDG");
  template_.Polyline("A-BLDG-EXST", Box(20, 20, 60, 100));
  // A coloured drainage map, and a path drawn open across the lawn.
  TSitePlan map;
  for (const auto& [number, x] : {std::pair{"1S", 0.0}, {"2S", 150.0}}) {
    map.Polyline(Lots, Box(x, 0, x + 150, 200));
    map.Hatch(Lots, Box(x, 0, x + 150, 200));
    map.Text(Numbers, x + 10, 190, number);
  }
  map.Polyline("-SoilGroups", Box(0, 0, 300, 200));
  map.Text("-SoilGroupLetters", 5, 5, "B");
  map.Polyline(Lawn, Box(0, 0, 300, 200));
  const std::string path = "EntityID " + map.NextHandle();
  map.OpenPolyline(Lawn, {{10, 10}, {290, 10}, {290, 100}});
  const TCase cases[] = {
      {"a ticked cover's layer empty", template_.Text(), "3,4,", "GroundCover= 4,,,,,,,,,A-BLDG,,,\r\n", 0,
       {"Warning: the drawing's layer A-BLDG holds nothing, and the ticked cover 4 " + impervious +
        " names: nothing of it is imported"},
       {}, {}, ""},
      {"covers of two orders on one layer", ThreeLots(), "3,12,",
       "GroundCover= 3,,,,,,,,,-OpenSpace,,,\r\nGroundCover= 12,,,,,,,,,-OpenSpace,,,\r\n", 0,
       {"Warning: the layer -OpenSpace is named by ticked covers of different drawing orders: "},
       {"of one drawing order"}, {}, "Desc=Residential district, 1/4 acre lots, HSG B"},
      {"a courtyard on the roof layer", courtyard.Text(), "3,4,", "", 0, {"lies wholly inside EntityID "}, {}, {}, "",
       1200},
      {"the result layer given the roofs' layer", ThreeLots(), "3,4,", "GroundCover= R5,,,,,,,,,-Impervious,,,\r\n", 1,
       {}, {}, {"Layer -Impervious is given to the row Subareas (code R5) and to the ticked cover 4 " + impervious}, ""},
      {"every cover ticked", ThreeLots(), "", "", 0,
       {"Warning: every cover of the ground-cover table is ticked, and nothing of "},
       {"Warning: the drawing has no layer"}, {}, ""},
      {"a coloured drainage map and an open path", map.Text(), "3,", "", 0,
       {"Warning: the area " + path + " on layer -OpenSpace is no valid area (not closed: its ends are 294.11 drawing "
        "units apart): it is left out"},
       {"overlap", " read 1S", "square drawing units is left out"}, {}, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove(Projects + "Site~Import.log");
    WriteProject(c.Covers, c.Rows);
    const std::string drawing = c.Drawing;
    const TRun run = Import(drawing);
    ASSERT_TRUE(run.Finished) << "the program hung";
    EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Errors;
    for (const std::string& said : c.Logged) EXPECT_NE(Logged().find(said), std::string::npos) << said << "\n" << Logged();
    for (const std::string& said : c.NotLogged) EXPECT_EQ(Logged().find(said), std::string::npos) << said << "\n" << Logged();
    for (const std::string& said : c.Said) EXPECT_NE(run.Errors.find(said), std::string::npos) << said << "\n" << run.Errors;
    if (!c.Saved.empty()) {
      EXPECT_NE(Saved().find(c.Saved), std::string::npos) << Saved();
    }
    if (c.Roof >= 0) {
      const std::string saved = Saved();
      const std::size_t roof = saved.find("Desc=" + impervious + ", HSG B");
      ASSERT_NE(roof, std::string::npos) << saved;
      const std::size_t area = saved.rfind("Area=", roof);
      EXPECT_NEAR(std::stod(saved.substr(area + 5)), c.Roof, 1e-5) << "the courtyard is lawn";
    }
    if (c.ExitCode != 0) {
      EXPECT_TRUE(ReadTestFile(Projects + "Site.dxf") == drawing) << "the drawing as it was";
    }
  }
}

}  // namespace
