// A drawing import accounts for what it takes and what it leaves: a subcatchment whose area it
// could not read is kept as it was, every subcatchment it makes, deletes or keeps is named, an
// import that imports nothing fails, every ticked cover that brings in nothing is named, rings
// nested on a cover's layer are holes, a role's layer is no layer another reads, and the result
// layer's areas add up to the ground. Each site is imported into a new project with the program's
// own data folder and shipped ground-cover table, as Import Now runs it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "RaisedText.h"
#include "SiteImportSupport.h"
#include "exchange/DrawingImport.h"
#include "exchange/DxfGeometry.h"
#include "exchange/DxfModel.h"
#include "exchange/DxfPaths.h"
#include "platform/Exception.h"
#include "project/Project.h"
#include "runoff/GroundRoles.h"
#include "runoff/GroundUtils.h"
#include "runoff/Subcat.h"

namespace {

using SitePlans::Box;
using SitePlans::TRing;
using SitePlans::TSitePlan;
using SitePlans::TThreeLots;
using SitePlans::ThreeLots;
using SitePlans::NodeSection;
using namespace SiteImports;

// A square foot in 100,000: the pieces are cut from polygons whose corners are whole feet.
constexpr double AreaTolerance = 1e-5;

// The ground of each entity of the layer as a drawing program lists it: a polyline's or circle's
// own outline, a hatch's paths less its islands.
double LayerGroundByEntity(const std::string& file, const std::string& layer, std::size_t* holeRings = nullptr) {
  const TDxfDrawing drawing = TDxfDrawing::Read(file);
  double ground = 0;
  for (const TDxfRecord* entity : drawing.EntitiesOn(layer)) {
    if (holeRings != nullptr && !entity->Tag(DxfTagApplication, "HoleOf").empty()) ++*holeRings;
    if (entity->Type() == "HATCH") {
      std::vector<TDxfArea> areas;
      std::string why;
      EXPECT_TRUE(DxfHatchAreas(*entity, {}, areas, why)) << why;
      for (const TDxfArea& area : areas) {
        ground += std::abs(DxfRingArea(area.Outer));
        for (const TDxfRing& hole : area.Holes) ground -= std::abs(DxfRingArea(hole));
      }
      continue;
    }
    TDxfRing ring;
    bool closed = false;
    if (DxfOutline(drawing, *entity, {}, ring, closed)) ground += std::abs(DxfRingArea(ring));
  }
  return ground;
}

class DrawingAccountTest : public TSiteImportTest {
protected:
  // The import as Import Now runs it, quiet: what it did, and the lines its status window shows.
  TDrawingImportOutcome ImportKeeping(TProject& project, std::vector<std::string>& log) {
    return ImportWatershed(project, true, [&] { return std::make_unique<TSiteStatus>(log); });
  }
  std::string Logged() const { return ReadTestFile(Folder.Path + "Site~Import.log"); }
};

// The surveyor reissues the drawing: a strip whose number now lies outside it, or whose boundary
// stops 10 mm short of closing, or that lost its number, was not read; that is no evidence that
// its subcatchment is gone, and the subcatchment (its description edited since the first import)
// is kept exactly as it was, and said to be. Its number renamed, it is another subcatchment: the
// old one is deleted and the new one made, each named. The other lots are imported again.
TEST_F(DrawingAccountTest, ASubcatchmentWhoseAreaTheImportCouldNotReadIsKeptAndEveryChangeIsNamed) {
  struct TCase {
    const char* Name;
    TThreeLots Strip;
    bool Kept;            // 3S kept as it was (else deleted)
    std::string Why;      // why it was kept, as the import says it
    std::size_t Made, Deleted;
  };
  const std::string byLabel = "its number 3S on layer -SubcatNumbers labels no area of layer -Subcats the import "
                              "could read";
  const TCase cases[] = {
      // Number, where it stands, the strip closed, the soil, the drawing redrawn.
      {"the number outside the strip", {"3S", 310, true, "B", false}, true, byLabel, 0, 0},
      {"the boundary 10 mm short of closing", {"3S", 285, false, "B", false}, true, byLabel, 0, 0},
      {"the number gone", {"", 285, true, "B", false}, true, "which the last import took it from, is left out", 0, 0},
      {"the number gone, the drawing redrawn", {"", 285, true, "B", true}, true,
       "the import does not name it, but the area EntityID", 0, 0},
      {"the number renamed", {"3SA", 285, true, "B", false}, false, "", 1, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    for (const char* file : {"Site.pxp", "Site~Import.log"}) std::filesystem::remove(Folder.Path + file);
    TProject& project = NewProject(ThreeLots());
    std::vector<std::string> first;
    EXPECT_EQ(ImportKeeping(project, first).Made, 3u) << Lines(first);
    ASSERT_NE(project.FindNode("3S"), nullptr) << Lines(first);
    project.FindNode("3S")->SetName("Strip along the road");
    ASSERT_TRUE(project.Save(true));
    const std::string before = NodeSection(ReadTestFile(Folder.Path + "Site.pxp"), "3S");

    Write("Site.dxf", ThreeLots(c.Strip));
    std::filesystem::remove(Folder.Path + "Site.dxf.bak");
    Messages.Lines.clear();
    std::vector<std::string> log;
    const TDrawingImportOutcome outcome = ImportKeeping(project, log);
    ASSERT_NE(Lines(log).find("Finalizing drawing\n"), std::string::npos) << Lines(log);
    ASSERT_TRUE(project.Save(true));
    const std::string saved = ReadTestFile(Folder.Path + "Site.pxp");
    for (const char* lot : {"1S", "2S"}) EXPECT_NE(project.FindNode(lot), nullptr) << lot;
    const std::string told = Lines(log) + Logged() + Lines(Messages.Texts());
    if (c.Kept) {
      EXPECT_EQ(NodeSection(saved, "3S"), before) << "kept exactly as it was";
      // Said where the import is read: the status window, the log, the message window.
      const std::regex kept("Subcat 3S kept as it was: [^\n]*" + c.Why);
      EXPECT_TRUE(std::regex_search(Lines(log), kept)) << Lines(log);
      EXPECT_TRUE(std::regex_search(Logged(), kept)) << Logged();
      EXPECT_TRUE(std::regex_search(Lines(Messages.Texts()), kept)) << Lines(Messages.Texts());
      EXPECT_EQ(outcome.Kept, 1u);
    } else {
      EXPECT_EQ(project.FindNode("3S"), nullptr);
      EXPECT_NE(project.FindNode("3SA"), nullptr);
      for (const std::string said : {"Subcat 3S deleted: the import does not name it", "Subcat 3SA made (piece EntityID "}) {
        EXPECT_NE(Lines(log).find(said), std::string::npos) << said << "\n" << Lines(log);
        EXPECT_NE(Logged().find(said), std::string::npos) << said << "\n" << Logged();
      }
      EXPECT_EQ(outcome.Kept, 0u);
    }
    EXPECT_EQ(outcome.Made, c.Made);
    EXPECT_EQ(outcome.Deleted, c.Deleted);
    EXPECT_EQ(outcome.Log, Folder.Path + "Site~Import.log");
    if (c.Kept) {
      EXPECT_EQ(told.find("3S deleted"), std::string::npos) << told;
    }
    project.CloseProject(true);
  }
}

// Soil areas labelled as soil maps label them ("HSG B") are no soil group letter: with no default
// soil group every piece is skipped, and an import that brought in nothing has not succeeded. It
// fails saying so, with the first piece's reason and where each is named, and the project is as it
// was: a new one holds no subcatchment and has nothing to save, an imported one keeps its sub-areas.
TEST_F(DrawingAccountTest, AnImportThatImportsNothingFailsSayingWhy) {
  for (const bool imported : {false, true}) {
    SCOPED_TRACE(imported ? "into a project imported before" : "into a new project");
    for (const char* file : {"Site.pxp", "Site~Import.log"}) std::filesystem::remove(Folder.Path + file);
    TProject& project = NewProject(ThreeLots());
    std::string before;
    if (imported) {
      std::vector<std::string> log;
      ImportKeeping(project, log);
      ASSERT_TRUE(project.Save(true));
      before = ReadTestFile(Folder.Path + "Site.pxp");
      Write("Site.dxf", ThreeLots({"3S", 285, true, "HSG B", false}));
    } else {
      Write("Site.dxf", ThreeLots({"3S", 285, true, "HSG B", false}));
    }
    std::filesystem::remove(Folder.Path + "Site.dxf.bak");
    std::vector<std::string> log;
    const std::string message = RaisedMessage([&] { ImportKeeping(project, log); });
    // The lawn in each lot is a piece: three, each skipped.
    EXPECT_NE(message.find("Nothing was imported from Site.dxf, and every subcatchment is as it was: each of its 3 "
                           "pieces was skipped.\r\rThe first: Skipped piece EntityID "),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("the soil group HSG B is no soil group letter"), std::string::npos) << message;
    EXPECT_NE(message.find("Each is named, with why, in " + Folder.Path + "Site~Import.log."), std::string::npos)
        << message;
    EXPECT_NE(message.find("\r\rWhile Importing data"), std::string::npos) << message;
    EXPECT_NE(Logged().find("Nothing was imported from Site.dxf"), std::string::npos) << Logged();
    EXPECT_FALSE(project.Modified) << "nothing changed";
    if (imported) {
      ASSERT_TRUE(project.Save(true));
      EXPECT_EQ(ReadTestFile(Folder.Path + "Site.pxp"), before);
    } else {
      EXPECT_EQ(project.FindNode("1S"), nullptr);
    }
    project.CloseProject(true);
  }
}

// A ticked cover whose layer the drawing has but holds nothing (an empty layer of a template, the
// roofs drawn on another) brings in nothing, as one whose layer is missing: named, with its cover.
TEST_F(DrawingAccountTest, ATickedCoverWhoseLayerHoldsNothingIsNamed) {
  TSitePlan plan;
  plan.Polyline(SubcatLayer, Box(0, 0, 100, 100));
  plan.Text(NumberLayer, 5, 95, "1S");
  plan.Polyline(SoilLayer, Box(0, 0, 100, 100));
  plan.Text(LetterLayer, 5, 5, "B");
  plan.Polyline(LawnLayer, Box(0, 0, 100, 100));
  plan.Layer("A-BLDG");
  plan.Polyline("A-BLDG-EXST", Box(20, 20, 60, 100));  // 3,200 sq ft of roof
  TProject& project = NewProject(plan.Text());
  project.GroundCoverEntries = {ParseGroundEntry(" 4,,,,,,,,,A-BLDG,,,", false, goProject)};
  project.DropGroundCoverTable();
  std::vector<std::string> log;
  ImportKeeping(project, log);
  const std::string said = "Warning: the drawing's layer A-BLDG holds nothing, and the ticked cover 4 " +
                           std::string(Paved.Description) + " names: nothing of it is imported";
  EXPECT_NE(Lines(log).find(said + "\n"), std::string::npos) << Lines(log);
  EXPECT_NE(Logged().find(said + "\r\n"), std::string::npos) << Logged();
  // The roofs are on a layer of no cover: what the drawing says is lawn is lawn.
  EXPECT_NEAR((ImportedAreas(project)["1S"][{&Lawn, 'B'}]), 10000, AreaTolerance);
  project.CloseProject(true);
}

// Lawn (drawing order 1) and 1/4-acre residential lots (order 2) ticked on one layer: the
// residential lots, laid last, take the whole layer (TR-55's CN 75 on soil B, not the lawn's 61),
// which is said with both covers.
TEST_F(DrawingAccountTest, CoversOfDifferentOrdersOnOneLayerAreNamed) {
  TSitePlan plan;
  plan.Polyline(SubcatLayer, Box(0, 0, 100, 100));
  plan.Text(NumberLayer, 5, 95, "1S");
  plan.Polyline(SoilLayer, Box(0, 0, 100, 100));
  plan.Text(LetterLayer, 5, 5, "B");
  plan.Polyline("LANDCOVER", Box(0, 0, 100, 100));
  TProject& project = NewProject(plan.Text());
  project.GroundCoverEntries = {ParseGroundEntry(" 3,,,,,,,,,LANDCOVER,,,", false, goProject),
                                ParseGroundEntry(" 12,,,,,,,,,LANDCOVER,,,", false, goProject)};
  project.GroundCoverKeys = "3,12";
  project.DropGroundCoverTable();
  std::vector<std::string> log;
  ImportKeeping(project, log);
  const std::string residential = "Residential district, 1/4 acre lots";
  const std::string said = "Warning: the layer LANDCOVER is named by ticked covers of different drawing orders: 3 " +
                           std::string(Lawn.Description) + " (order 1), 12 " + residential +
                           " (order 2): each lays the layer's areas over the one before, so " + residential +
                           ", laid last, takes all their ground and the others none";
  EXPECT_NE(Lines(log).find(said), std::string::npos) << Lines(log);
  EXPECT_NE(Logged().find(said), std::string::npos) << Logged();
  // One cover of one order on a layer is no news; the pair of orders is said once, not as an overlap.
  EXPECT_EQ(Lines(log).find("of one drawing order"), std::string::npos) << Lines(log);
  const auto* subcat = dynamic_cast<const TSubcat*>(project.FindNode("1S"));
  ASSERT_NE(subcat, nullptr);
  ASSERT_EQ(subcat->SubAreaCount(), 1);
  EXPECT_EQ(subcat->GetSubArea(0).Desc, residential + ", HSG B");
  EXPECT_EQ(subcat->GetSubArea(0).CN, 75);
  project.CloseProject(true);
}

// A building of 40 x 40 ft (x and y 20 to 60) with a courtyard of 20 x 20 (30 to 50), on the roof
// layer of a lot of 100 x 100 ft under a lawn: however its rings are drawn, the courtyard is lawn
// (the roof 1,600 less 400 = 1,200 sq ft), and a ring nested in another, or a polyline over a
// hatch's island, is named. A fountain of 4 x 4 ft inside the courtyard (38 to 42) is roof again.
TEST_F(DrawingAccountTest, RingsNestedOnACoverLayerAreHolesAndAHatchsIslandWinsOverAPolyline) {
  struct TCase {
    const char* Name;
    bool Hatch, Outer, Courtyard, Fountain;
    double Roof;
    std::vector<std::string> Said;
  };
  const std::string nested = "lies wholly inside EntityID ";
  const std::string island = "covers an island of the hatch EntityID ";
  const TCase cases[] = {
      {"a hatch with its island, and a polyline for each ring", true, true, true, false, 1200, {nested}},
      {"a hatch with its island, and a polyline of its outline", true, true, false, false, 1200, {island}},
      {"a hatch with its island, and a polyline of its island", true, false, true, false, 1200, {island}},
      {"a polyline for each ring, as GIS exports draw it", false, true, true, false, 1200, {nested}},
      {"a fountain in the courtyard", false, true, true, true, 1216, {nested}},
      {"the hatch alone", true, false, false, false, 1200, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove(Folder.Path + "Site.pxp");
    TSitePlan plan;
    plan.Polyline(SubcatLayer, Box(0, 0, 100, 100));
    plan.Text(NumberLayer, 5, 95, "1S");
    plan.Polyline(SoilLayer, Box(0, 0, 100, 100));
    plan.Text(LetterLayer, 5, 5, "B");
    plan.Polyline(LawnLayer, Box(0, 0, 100, 100));
    if (c.Hatch) plan.Hatch(PavedLayer, Box(20, 20, 60, 60), {Box(30, 30, 50, 50)});
    if (c.Outer) plan.Polyline(PavedLayer, Box(20, 20, 60, 60));
    if (c.Courtyard) plan.Polyline(PavedLayer, Box(30, 30, 50, 50));
    if (c.Fountain) plan.Polyline(PavedLayer, Box(38, 38, 42, 42));
    TProject& project = NewProject(plan.Text());
    std::vector<std::string> log;
    ImportKeeping(project, log);
    auto areas = ImportedAreas(project);
    EXPECT_NEAR((areas["1S"][{&Paved, 'B'}]), c.Roof, AreaTolerance) << Lines(log);
    EXPECT_NEAR((areas["1S"][{&Lawn, 'B'}]), 10000 - c.Roof, AreaTolerance) << Lines(log);
    for (const std::string& said : c.Said) EXPECT_NE(Lines(log).find(said), std::string::npos) << said << "\n" << Lines(log);
    if (c.Said.empty()) {
      for (const std::string& said : {nested, island}) EXPECT_EQ(Lines(log).find(said), std::string::npos) << Lines(log);
    }
    project.CloseProject(true);
  }
}

// A role's layer read or written by the import may be no other's: the result layer given the roof
// layer (picked from the drawing's list by mistake) would be emptied and written, and its pieces
// read back as roof. The import is refused before the drawing changes, naming the layer and both rows.
TEST_F(DrawingAccountTest, ARoleRowNamingALayerAnotherReadsIsRefused) {
  const std::string drawing = ThreeLots();
  struct TCase {
    const char* Name;
    std::string Row;
    std::string Said;
  };
  const TCase cases[] = {
      {"the result layer on the roofs' layer", " R5,,,,,,,,,-Impervious,,,",
       "Layer -Impervious is given to the row Subareas (code R5) and to the ticked cover 4 " +
           std::string(Paved.Description) + ": the import empties its result layers and writes its pieces there"},
      {"the result labels on the lots' layer", " R6,,,,,,,,,-Subcats,,,",
       "Layer -Subcats is given to the row Subcats (code R1) and to the row SubareasText (code R6)"},
      {"the soils on the lawn's layer", " R3,,,,,,,,,-OpenSpace,,,",
       "Layer -OpenSpace is given to the row SoilGroups (code R3) and to the ticked cover 3 " +
           std::string(Lawn.Description) + ": the import reads each role's and each cover's areas apart"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove(Folder.Path + "Site.pxp");
    TProject& project = NewProject(drawing);
    project.GroundCoverEntries = {ParseGroundEntry(c.Row, false, goProject)};
    project.DropGroundCoverTable();
    std::vector<std::string> log;
    const std::string message = RaisedMessage([&] { ImportKeeping(project, log); });
    EXPECT_EQ(message.rfind(c.Said, 0), 0u) << message;
    EXPECT_TRUE(ReadTestFile(Folder.Path + "Site.dxf") == drawing) << "the drawing as it was";
    EXPECT_EQ(project.FindNode("1S"), nullptr);
    project.CloseProject(true);
  }
  // The numbers drawn on their lots' layer is how many draw them: no clash.
  std::filesystem::remove(Folder.Path + "Site.pxp");
  TProject& project = NewProject(drawing);
  project.GroundCoverEntries = {ParseGroundEntry(" R2,,,,,,,,,-Subcats,,,", false, goProject)};
  project.DropGroundCoverTable();
  EXPECT_EQ(DrawingLayerClash(project.GroundCovers(), DrawingImportCovers(project.GroundCovers(), project.GroundCoverKeys),
                              false),
            "");
  project.CloseProject(true);
}

// What buries the warnings that matter is gone: with every cover of the table ticked, the covers
// whose layers are absent are listed in one line; a coloured drainage map (each lot a polyline and
// a hatch of it) is neither an overlap nor two areas of one number; an open polyline on a cover's
// layer is given no ground it does not enclose.
TEST_F(DrawingAccountTest, WarningsSayOnlyWhatMatters) {
  // Every cover ticked.
  {
    TProject& project = NewProject(ThreeLots());
    project.GroundCoverKeys.clear();
    std::vector<std::string> log;
    ImportKeeping(project, log);
    std::size_t lines = 0;
    for (const std::string& line : log)
      lines += line.find("Warning: every cover of the ground-cover table is ticked, and nothing of ") == 0;
    EXPECT_EQ(lines, 1u) << Lines(log);
    EXPECT_NE(Lines(log).find("-Residential, -Industrial, -Commercial, -Streets, -Impervious; tick only the covers the "
                              "drawing holds"),
              std::string::npos)
        << Lines(log);
    EXPECT_EQ((Lines(log) + Logged()).find("Warning: the drawing has no layer"), std::string::npos) << Lines(log);
    project.CloseProject(true);
  }
  // A coloured drainage map, and an open polyline (a path) across the lawn.
  std::filesystem::remove(Folder.Path + "Site.pxp");
  TSitePlan plan;
  for (const auto& [number, x] : {std::pair{"1S", 0.0}, {"2S", 150.0}}) {
    plan.Polyline(SubcatLayer, Box(x, 0, x + 150, 200));
    plan.Hatch(SubcatLayer, Box(x, 0, x + 150, 200));
    plan.Text(NumberLayer, x + 10, 190, number);
  }
  plan.Polyline(SoilLayer, Box(0, 0, 300, 200));
  plan.Text(LetterLayer, 5, 5, "B");
  plan.Polyline(LawnLayer, Box(0, 0, 300, 200));
  const std::string path = "EntityID " + plan.NextHandle();
  plan.OpenPolyline(LawnLayer, {{10, 10}, {290, 10}, {290, 100}});
  TProject& project = NewProject(plan.Text());
  std::vector<std::string> log;
  ImportKeeping(project, log);
  const std::string told = Lines(log) + Logged();
  EXPECT_EQ(told.find("overlap"), std::string::npos) << told;
  EXPECT_EQ(told.find(" read 1S"), std::string::npos) << told;
  auto areas = ImportedAreas(project);
  for (const char* number : {"1S", "2S"}) EXPECT_NEAR((areas[number][{&Lawn, 'B'}]), 30000, AreaTolerance) << number;
  const std::string open = "Warning: the area " + path + " on layer -OpenSpace is no valid area (not closed: its ends "
                           "are 294.11 drawing units apart): it is left out";
  EXPECT_NE(told.find(open), std::string::npos) << told;
  project.CloseProject(true);
}

// The result layer writes each piece once: a lawn about roofs is one area with holes (a hatch of
// its outline and holes), not its outline beside separate hole rings, so the areas of the layer's
// entities, as a drawing program lists them, add up to the site's 60,000 sq ft, each piece keeping
// the identity the project's sub-areas name.
TEST_F(DrawingAccountTest, TheResultLayersAreasAddUpToTheSite) {
  TSitePlan plan;
  plan.Polyline(SubcatLayer, Box(0, 0, 300, 200));
  plan.Text(NumberLayer, 10, 190, "1S");
  plan.Polyline(SoilLayer, Box(0, 0, 300, 200));
  plan.Text(LetterLayer, 5, 5, "B");
  plan.Polyline(LawnLayer, Box(0, 0, 300, 200));
  for (int roof = 0; roof < 5; ++roof) plan.Polyline(PavedLayer, Box(20 + 50 * roof, 50, 50 + 50 * roof, 80));
  TProject& project = NewProject(plan.Text());
  std::vector<std::string> log;
  ImportKeeping(project, log);
  std::size_t holeRings = 0;
  EXPECT_NEAR(LayerGroundByEntity(Folder.Path + "Site.dxf", "-Subareas", &holeRings), 60000, AreaTolerance);
  EXPECT_EQ(holeRings, 0u);
  const auto* subcat = dynamic_cast<const TSubcat*>(project.FindNode("1S"));
  ASSERT_NE(subcat, nullptr);
  const TDxfDrawing saved = TDxfDrawing::Read(Folder.Path + "Site.dxf");
  for (int i = 0; i < subcat->SubAreaCount(); ++i) {
    const TDxfRecord* piece = saved.FindEntity(subcat->GetSubArea(i).AreaID);
    ASSERT_NE(piece, nullptr) << subcat->GetSubArea(i).AreaID;
    EXPECT_EQ(piece->Layer(), "-Subareas");
  }
  project.CloseProject(true);
}

// The tables and log a drawing import writes beside the project describe its changes: when the user
// then declines to save them, those still as written go with them; saved, they stay; one changed
// since (another import's log, an edit) is the user's and stays.
TEST_F(DrawingAccountTest, AnImportsTablesAndLogGoWhenItsChangesAreDropped) {
  const std::vector<std::string> written{"Site~SubAreas.csv", "Site~Subcats.csv", "Site~Import.log"};
  struct TCase {
    const char* Name;
    int Answer;             // to "Save changes"
    bool LogEdited;         // the log written again after the import
    std::vector<bool> Stay;  // of written
  };
  const TCase cases[] = {
      {"declined", mrNo, false, {false, false, false}},
      {"saved", mrYes, false, {true, true, true}},
      {"declined, the log edited since", mrNo, true, {false, false, true}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    for (const std::string& file : written) std::filesystem::remove(Folder.Path + file);
    std::filesystem::remove(Folder.Path + "Site.pxp");
    TProject& project = NewProject(ThreeLots());
    std::vector<std::string> log;
    ImportKeeping(project, log);
    for (const std::string& file : written) ASSERT_TRUE(std::filesystem::exists(Folder.Path + file)) << file;
    if (c.LogEdited) WriteTestFile(Folder.Path + "Site~Import.log", Logged() + "The user's note\r\n");
    Dialogs.Answer(c.Answer);
    ASSERT_TRUE(project.CloseProject(false));
    for (std::size_t k = 0; k < written.size(); ++k)
      EXPECT_EQ(std::filesystem::exists(Folder.Path + written[k]), c.Stay[k]) << written[k];
  }
}

}  // namespace
