// A site imported from its drawing as a new user imports it: a new project with the program's own
// data folder and shipped ground-cover table, a drawing made as site plans are drawn (lots with
// their numbers, soil boundaries, a lawn hatched under the roofs and the paving, hatches with
// islands), imported by the command Import Now runs, and every subcatchment's covers, areas and
// curve number checked against TR-55.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <iomanip>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "SiteImportSupport.h"
#include "exchange/CadBridge.h"
#include "exchange/DrawingImport.h"
#include "exchange/DrawingLink.h"
#include "exchange/DxfBridge.h"
#include "exchange/DxfModel.h"
#include "platform/Exception.h"
#include "project/Mesg.h"
#include "project/Project.h"
#include "runoff/GroundUtils.h"
#include "runoff/Subcat.h"
#include "runoff/SubcatAreas.h"

namespace {

using SitePlans::Box;
using SitePlans::TPoint;
using SitePlans::TRing;
using SitePlans::TSitePlan;
using namespace SiteImports;

// What the site is drawn with; each case leaves out or adds a part.
struct TSiteParts {
  bool RoofHatch = true;        // the roof of 1S, over the lawn's island that leaves its ground
  double SoilTop = 200;         // where the soil boundaries end (the site's top is 200)
  std::array<const char*, 2> SoilLabels{"B", "C"};  // the labels of the lower soil and the upper
  double LawnTop = 200;         // where the lawn's hatch ends
};

// The site, 300 by 200 ft: lots 1S (x 0 to 150) and 2S (150 to 300), soil B below y = 100 and C
// above. Drawn over the lawn, which is hatched over the whole site with two islands (the ground
// of 1S's roof, and of the woods in 2S): a street along the bottom (y 0 to 10), a parking lot
// hatched from x 100 to 220 (y 20 to 80) with a planted island in each lot (lawn), a roof in each
// lot (20-80 x 120-170 in 1S, hatched; 200-260 x 130-180 in 2S, a polyline), and woods from x 230
// to 290 (y 20 to 90), which reach 10 ft past the lawn's island onto the lawn, a cover of their
// own drawing order. Returns the woods' handle and the lawn's.
std::string SiteDrawing(const TSiteParts& parts, std::string* woodsId = nullptr, std::string* lawnId = nullptr) {
  TSitePlan plan;
  plan.Polyline(SubcatLayer, Box(0, 0, 150, 200));
  plan.Polyline(SubcatLayer, Box(150, 0, 300, 200));
  plan.Text(NumberLayer, 40, 190, "1S");
  plan.Text(NumberLayer, 190, 190, "2S");
  plan.Polyline(SoilLayer, Box(0, 0, 300, 100));
  plan.Polyline(SoilLayer, Box(0, 100, 300, parts.SoilTop));
  plan.Text(LetterLayer, 5, 95, parts.SoilLabels[0]);
  plan.Text(LetterLayer, 5, 105, parts.SoilLabels[1]);
  if (lawnId) *lawnId = "EntityID " + plan.NextHandle();
  plan.Hatch(LawnLayer, Box(0, 0, 300, parts.LawnTop), {Box(20, 120, 80, 170), Box(240, 20, 290, 90)});
  plan.Polyline(StreetLayer, Box(0, 0, 300, 10));
  plan.Hatch(PavedLayer, Box(100, 20, 220, 80), {Box(120, 40, 130, 60), Box(180, 40, 200, 50)});
  if (parts.RoofHatch) plan.Hatch(PavedLayer, Box(20, 120, 80, 170));
  plan.Polyline(PavedLayer, Box(200, 130, 260, 180));
  if (woodsId) *woodsId = "EntityID " + plan.NextHandle();
  plan.Polyline(WoodsLayer, Box(230, 20, 290, 90));
  return plan.Text();
}

// Square feet by cover and soil group, as worked out from the plan above.
const std::map<std::string, TCoverAreas> SiteAreas{
    // 1S, soil B (15,000): street 150 x 10, parking 50 x 60 less its island 10 x 20, lawn the rest.
    // Soil C (15,000): the roof 60 x 50, lawn the rest.
    {"1S", {{{&Street, 'B'}, 1500}, {{&Paved, 'B'}, 2800}, {{&Lawn, 'B'}, 10700}, {{&Paved, 'C'}, 3000}, {{&Lawn, 'C'}, 12000}}},
    // 2S, soil B: street 1,500, parking 70 x 60 less its island 20 x 10, woods 50 x 70 (the 10 x 70
    // they reach onto the lawn are the lawn's, laid last of their order), lawn the rest. Soil C:
    // the roof 60 x 50, lawn the rest.
    {"2S",
     {{{&Street, 'B'}, 1500}, {{&Paved, 'B'}, 4000}, {{&Woods, 'B'}, 3500}, {{&Lawn, 'B'}, 6000},
      {{&Paved, 'C'}, 3000}, {{&Lawn, 'C'}, 12000}}},
};

// The composite curve number: the area-weighted mean of the sub-areas' (TR-55, eq. 2-2's CN by
// area).
double CompositeCN(const TCoverAreas& areas) {
  double weighted = 0, total = 0;
  for (const auto& [key, area] : areas) {
    weighted += area * (key.second == 'B' ? key.first->B : key.first->C);
    total += area;
  }
  return weighted / total;
}

class DrawingSiteTest : public TSiteImportTest {
protected:
  // Every subcatchment of the site is made and takes the composite CN of its ground.
  void ExpectEverySubcatTakesItsSitesCN(const TProject& project, const std::vector<std::string>& log) const {
    ASSERT_EQ(ImportedAreas(project).size(), SiteAreas.size()) << Lines(log) << Lines(Messages.Texts());
    for (const auto& [number, expected] : SiteAreas) {
      const auto* subcat = dynamic_cast<const TSubcat*>(project.FindNode(number));
      ASSERT_NE(subcat, nullptr);
      EXPECT_NEAR(subcat->GetAreaTotals().Total.UnroundedCN, CompositeCN(expected), 1e-9) << number;
    }
  }
};

// A square foot in 100,000: the pieces are cut from polygons whose corners are whole feet.
constexpr double AreaTolerance = 1e-5;

TEST_F(DrawingSiteTest, ANewProjectImportsASitePlanWithTheShippedTable) {
  std::string woods, lawn;
  TProject& project = NewProject(SiteDrawing({}, &woods, &lawn));
  const std::vector<std::string> log = Import(project);
  ASSERT_FALSE(log.empty());
  EXPECT_NE(Lines(log).find("Finalizing drawing\n"), std::string::npos) << Lines(log);

  const auto imported = ImportedAreas(project);
  ASSERT_EQ(imported.size(), SiteAreas.size()) << Lines(log) << Lines(Messages.Texts());
  for (const auto& [number, expected] : SiteAreas) {
    SCOPED_TRACE(number);
    ASSERT_EQ(imported.count(number), 1u);
    const TCoverAreas& areas = imported.at(number);
    EXPECT_EQ(areas.size(), expected.size());
    for (const auto& [key, area] : expected) {
      const auto found = areas.find(key);
      if (found == areas.end()) {
        ADD_FAILURE() << "no " << key.first->Description << ", HSG " << key.second;
        continue;
      }
      EXPECT_NEAR(found->second, area, AreaTolerance) << key.first->Description << ", HSG " << key.second;
    }
    const auto* subcat = dynamic_cast<const TSubcat*>(project.FindNode(number));
    ASSERT_NE(subcat, nullptr);
    EXPECT_NEAR(subcat->TotalArea(), 30000, AreaTolerance);
    EXPECT_NEAR(subcat->GetAreaTotals().Total.UnroundedCN, CompositeCN(expected), 1e-9);
    // Nothing of the lot is left without a cover: its ground is its boundary's.
    for (int k = 0; k < subcat->MessageCount(); ++k) EXPECT_EQ(subcat->GetMessage(k).find("Area mismatch"), std::string::npos);
  }
  // 1S is 79 by TR-55's areas, not the lawn's 61 or 74 alone.
  EXPECT_NEAR(CompositeCN(SiteAreas.at("1S")), (10700 * 61 + 12000 * 74 + 7300 * 98) / 30000.0, 1e-9);

  // The woods reach onto the lawn, a cover of their own order: the overlap is named with its area.
  const std::string overlap = "Warning: the areas " + woods + " on layer " + WoodsLayer + " (" + Woods.Description +
                              ") and " + lawn + " on layer " + LawnLayer + " (" + Lawn.Description +
                              "), covers of one drawing order (1), overlap by 700.00 square drawing units: the overlap "
                              "is counted as " + Lawn.Description + ", laid last";
  EXPECT_NE(Lines(log).find(overlap), std::string::npos) << Lines(log);
  // No other cover overlaps one of its own order.
  std::size_t overlaps = 0;
  for (const std::string& line : log) overlaps += line.find("of one drawing order") != std::string::npos;
  EXPECT_EQ(overlaps, 1u) << Lines(log);
  // The drawing was closed with its pieces saved.
  EXPECT_NE(ReadTestFile(Folder.Path + "Site.dxf").find("GroundCover=" + std::string(Paved.Description)), std::string::npos);
}

// A new user who ticks nothing has every cover of the table active: the three conditions of open
// space share the lawn's layer, and the one highest in the table, laid last, takes it, which the
// import says for each area of the layer.
TEST_F(DrawingSiteTest, CoversSharingALayerAreNamedAndTheOneHighestInTheTableTakesIt) {
  std::string lawn;
  TProject& project = NewProject(SiteDrawing({}, nullptr, &lawn));
  project.GroundCoverKeys.clear();
  const std::vector<std::string> log = Import(project);
  const char* const poor = "Open space (lawns, parks, golf courses, cemeteries), Poor (grass cover < 50%)";
  const char* const fair = "Open space (lawns, parks, golf courses, cemeteries), Fair (grass cover 50% to 75%)";
  // The import's log names each area in full (the status window tells many of a kind in a line).
  const std::string logged = ReadTestFile(Folder.Path + "Site~Import.log");
  const std::string said = "Warning: the area " + lawn + " on layer " + LawnLayer +
                           " is drawn for covers of one drawing order (1) (" + Lawn.Description + ", " + fair + ", " +
                           poor + "): its 53500.00 square drawing units are counted as " + poor + ", laid last";
  EXPECT_NE(logged.find(said), std::string::npos) << logged;
  // The layer read for each of its covers is accounted for once.
  EXPECT_NE(Lines(log).find("Layer -OpenSpace: 1 entity (1 HATCH): 1 imported, 0 left out\n"), std::string::npos)
      << Lines(log);
  // 1S's lawn in soil B (10,700 sq ft), counted as poor open space, TR-55's CN 79.
  const auto* subcat = dynamic_cast<const TSubcat*>(project.FindNode("1S"));
  ASSERT_NE(subcat, nullptr) << Lines(log);
  double poorB = 0;
  for (int i = 0; i < subcat->SubAreaCount(); ++i) {
    const TSubArea& piece = subcat->GetSubArea(i);
    EXPECT_EQ(piece.Desc.find(Lawn.Description), std::string::npos) << piece.Desc;
    if (piece.Desc == std::string(poor) + ", HSG B") {
      poorB += piece.Area;
      EXPECT_EQ(piece.CN, 79);
    }
  }
  EXPECT_NEAR(poorB, 10700, AreaTolerance);
}

// A cover with nothing on its layer costs the import next to nothing: with every cover of the
// shipped table ticked (81 covers, most layers absent), the covers whose layers hold nothing add no
// walk over the drawing. On a site of 400 roofs the import reads each record's type as many times
// as it does with the covers drawn ticked alone (open space and roofs), give or take less than one
// walk over the records for all 77 empty covers together.
TEST_F(DrawingSiteTest, ACoverWithNothingOnItsLayerAddsNoWalkOverTheDrawing) {
  TSitePlan plan;
  plan.Polyline(SubcatLayer, Box(0, 0, 300, 200));
  plan.Text(NumberLayer, 10, 190, "1S");
  plan.Polyline(SoilLayer, Box(0, 0, 300, 200));
  plan.Text(LetterLayer, 5, 5, "B");
  plan.Polyline(LawnLayer, Box(0, 0, 300, 200));
  for (int roof = 0; roof < 400; ++roof) {
    const double x = 2 + (roof % 20) * 14, y = 2 + (roof / 20) * 9;
    plan.Polyline(PavedLayer, Box(x, y, x + 10, y + 6));
  }
  std::map<bool, std::uint64_t> reads;  // by every cover ticked
  for (const bool every : {false, true}) {
    SCOPED_TRACE(every ? "every cover" : "the covers drawn");
    std::filesystem::remove(Folder.Path + "Site.pxp");
    TProject& project = NewProject(plan.Text());
    project.GroundCoverKeys = every ? "" : "1,2,3,4,";
    const std::uint64_t before = DxfRecordTypeReads();
    const std::vector<std::string> log = Import(project);
    reads[every] = DxfRecordTypeReads() - before;
    ASSERT_NE(Lines(log).find("Finalizing drawing\n"), std::string::npos) << Lines(log);
    project.CloseProject(true);
  }
  const std::size_t records = TDxfDrawing::Read(Folder.Path + "Site.dxf").Records.size();
  EXPECT_LT(reads[true], reads[false] + records) << reads[false] << " and " << reads[true] << " reads of " << records
                                                 << " records";
}

// The import flashes each layer it checks for half a second; a new user's project, with every
// cover of the shipped table active, checks a layer for each of them, most holding nothing: the
// import waits only on the layers that hold entities.
TEST_F(DrawingSiteTest, TheImportWaitsOnlyOnLayersThatHoldEntities) {
  TProject& project = NewProject(SiteDrawing({}));
  project.GroundCoverKeys.clear();
  int pauses = 0;
  SetDrawingLinkPause([&](int) { ++pauses; });
  const std::vector<std::string> log = Import(project);
  // The layers checked: each active cover's, in its overlay step, then the subcatchments' and the
  // soils', which hold entities.
  int held = 2, checked = 2;
  for (const std::string& line : log) {
    const std::smatch step = [&] {
      std::smatch found;
      std::regex_match(line, found, std::regex("Overlaying (.+) [0-9]+"));
      return found;
    }();
    if (step.empty()) continue;
    ++checked;
    const std::string census = "Layer " + step[1].str() + ": ";
    held += std::any_of(log.begin(), log.end(), [&](const std::string& other) {
      return other.rfind(census, 0) == 0 && other.find("no entities") == std::string::npos;
    });
  }
  EXPECT_GT(checked, 80) << Lines(log);
  EXPECT_EQ(pauses, held) << Lines(log);
}

// The drawing window draws the drawing again after each change the import makes to it; a cover
// with nothing on its layer changes nothing, so a new user's import, with every cover of the
// shipped table ticked and most of their layers empty, redraws it for none of those.
TEST_F(DrawingSiteTest, ACoverWithNothingOnItsLayerLeavesTheDrawingWindowAlone) {
  TProject& project = NewProject(SiteDrawing({}));
  project.GroundCoverKeys.clear();
  std::vector<std::string> log;
  std::string step;  // the step the import is in
  struct TStepStatus : TSiteStatus {
    TStepStatus(std::vector<std::string>& log, std::string& step) : TSiteStatus(log), Current(step) {}
    bool Step(const std::string& message) override {
      Current = message;
      return TSiteStatus::Step(message);
    }
    std::string& Current;
  };
  // The redraws asked for in each of the import's steps, by the step's line.
  struct TCountingView : TDrawingView {
    explicit TCountingView(const std::string& step) : Step(step) {}
    const std::string& Step;
    std::map<std::string, int> Shown;
    void ShowDrawing(const TOpenDrawing&) override { ++Shown[Step]; }
    void RaiseDrawing(const TOpenDrawing&) override {}
    void BringIntoView(const TOpenDrawing&, const std::vector<std::string>&) override {}
    void CloseDrawing(const TOpenDrawing&) override {}
  } view(step);
  SetDrawingView(&view);
  ImportWatershed(project, true, [&] { return std::make_unique<TStepStatus>(log, step); });
  SetDrawingView(nullptr);
  ASSERT_NE(Lines(log).find("Finalizing drawing\n"), std::string::npos) << Lines(log);
  int empty = 0, held = 0;
  for (const std::string& line : log) {
    std::smatch step;
    if (!std::regex_match(line, step, std::regex("Overlaying (.+) [0-9]+"))) continue;
    const std::string census = "Layer " + step[1].str() + ": ";
    const bool holds = std::any_of(log.begin(), log.end(), [&](const std::string& other) {
      return other.rfind(census, 0) == 0 && other.find("no entities") == std::string::npos;
    });
    (holds ? held : empty) += 1;
    const auto shown = view.Shown.find(line);
    if (holds)
      EXPECT_NE(shown, view.Shown.end()) << line << ": its pieces are shown";
    else
      EXPECT_EQ(shown, view.Shown.end()) << line << ": " << shown->second << " redraws of nothing changed";
  }
  EXPECT_GT(empty, 60) << Lines(log);
  EXPECT_GT(held, 3) << Lines(log);
}

// What the defaults do where the drawing leaves ground without a cover or a soil group: ground no
// cover layer covers is not filled with the default cover but warned of as an area mismatch; a
// piece outside every soil boundary takes the default soil group, or without one is skipped and
// keeps its subcatchment from being made.
TEST_F(DrawingSiteTest, GroundTheDrawingLeavesWithoutCoverOrSoilIsWarnedOfOrTakesTheDefaultSoil) {
  struct TCase {
    const char* Name;
    TSiteParts Parts;
    std::string DefaultSoil, DefaultCover;
    std::map<std::string, double> Totals;  // square feet by subcatchment; a missing one is not made
    std::string Mismatch;                  // the subcatchment warned of an area mismatch
    std::string Said;                      // a message the window shows
    std::string Logged;                    // a line the status window shows
  };
  const TCase cases[] = {
      // The mismatch is in the import's log too, which an unattended run leaves behind.
      {"the roof of 1S left undrawn", {false, 200}, "", "Paved", {{"1S", 27000}, {"2S", 30000}}, "1S",
       "Area mismatch = ", "Subcat 1S: [75] Warning: Area mismatch = "},
      // A strip 0.01 ft wide along the top, 1.5 sq ft of each lot, is 0.000 ac: nothing to mend.
      {"the lawn 0.01 ft short of the top", {true, 200, {"B", "C"}, 199.99}, "", "", {{"1S", 29998.5}, {"2S", 29998.5}},
       "", "", ""},
      // The strip above the soils, 300 x 10 ft (0.069 ac), took the default: how much is said.
      {"the soils end 10 ft short, default soil C", {true, 190}, "C", "", {{"1S", 30000}, {"2S", 30000}}, "",
       "used default soil group: C", "0.069 ac used default soil group: C"},
      // Each lot's pieces in the strip have no curve number: the lot is not made, and the status
      // window names it, the cover and the soil. No lot made, the import imported nothing: it
      // fails, never telling of a success.
      {"the soils end 10 ft short, no default soil", {true, 190}, "", "", {}, "", "Missing CN",
       "the ground-cover table gives none for " + std::string(Lawn.Description) + " with no soil group (Subcat 1S not made)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove(Folder.Path + "Site.pxp");
    TProject& project = NewProject(SiteDrawing(c.Parts));
    project.DefaultHSG = c.DefaultSoil;
    project.DefaultCover = c.DefaultCover;
    Messages.Lines.clear();
    std::string failure;
    const std::vector<std::string> log = Import(project, &failure);
    const bool skipped = c.Totals.size() < 2;
    EXPECT_EQ(Lines(log).find("Finalizing drawing\n") == std::string::npos, c.Totals.empty()) << Lines(log);
    EXPECT_EQ(failure.rfind("Nothing was imported from Site.dxf", 0) == 0, c.Totals.empty()) << failure;
    for (const char* number : {"1S", "2S"}) {
      const auto* subcat = dynamic_cast<const TSubcat*>(project.FindNode(number));
      const auto total = c.Totals.find(number);
      if (total == c.Totals.end()) {
        EXPECT_EQ(subcat, nullptr) << number;
        continue;
      }
      ASSERT_NE(subcat, nullptr) << number;
      EXPECT_NEAR(subcat->TotalArea(), total->second, AreaTolerance) << number;
      bool mismatch = false;
      for (int k = 0; k < subcat->MessageCount(); ++k) mismatch |= subcat->GetMessage(k).find("Area mismatch") != std::string::npos;
      EXPECT_EQ(mismatch, c.Mismatch == number) << number;
      // The default cover never stands for ground no cover layer covers.
      for (int i = 0; i < subcat->SubAreaCount(); ++i) EXPECT_NE(subcat->GetSubArea(i).Desc.rfind("Paved", 0), 0u);
    }
    EXPECT_NE(Lines(Messages.Texts()).find(c.Said), std::string::npos) << Lines(Messages.Texts());
    if (!c.Logged.empty()) {
      // The status window tells many of a kind in one line; the import's log names each in full.
      const std::string told = Lines(log) + ReadTestFile(Folder.Path + "Site~Import.log");
      EXPECT_NE(told.find(c.Logged), std::string::npos) << told;
    }
    // The last line counts the boundaries imported, and what of them was not.
    if (!c.Totals.empty()) {
      EXPECT_EQ(log.back().find("pieces not imported, each named above") != std::string::npos, skipped) << log.back();
    }
    project.CloseProject(true);
  }
}

// A soil label that is no soil group letter (a soil survey's map-unit symbol, a dual group, a
// word before the letter) is named with its area, and its ground takes the default soil group as
// ground outside every soil boundary does, never the group its first letter happens to be. The
// site's lower soil is B and its upper C, so each case, with the default meant, imports the site
// as drawn with plain letters. The area named is the labelled soil's, 300 x 100 ft (0.689 ac).
TEST_F(DrawingSiteTest, ASoilLabelThatIsNoSoilGroupLetterIsNamedAndTakesTheDefaultSoil) {
  struct TCase {
    std::array<const char*, 2> Labels;
    std::string DefaultSoil;
    std::string Named;  // the label named, on the area it labels
    std::string Took;   // how much area took the default
  };
  const TCase cases[] = {
      {{"CeB2", "C"}, "B", "CeB2", "0.689 ac used default soil group: B"},
      {{"B", "A/D"}, "C", "A/D", "0.689 ac used default soil group: C"},
      {{"B", "Dr"}, "C", "Dr", "0.689 ac used default soil group: C"},
      {{"HSG B", " c "}, "B", "HSG B", "0.689 ac used default soil group: B"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Named);
    std::filesystem::remove(Folder.Path + "Site.pxp");
    TSiteParts parts;
    parts.SoilLabels = c.Labels;
    TProject& project = NewProject(SiteDrawing(parts));
    project.DefaultHSG = c.DefaultSoil;
    const std::vector<std::string> log = Import(project);
    ASSERT_NO_FATAL_FAILURE(ExpectEverySubcatTakesItsSitesCN(project, log));
    const std::string named = " on layer " + std::string(SoilLayer) + " is labelled " + c.Named + " on layer " +
                              LetterLayer + ", no soil group letter (A, B, C or D): its 30000.00 square drawing units "
                              "are ground without a soil group; its pieces take the default soil group " + c.DefaultSoil;
    EXPECT_NE(Lines(log).find(named), std::string::npos) << Lines(log);
    EXPECT_NE(Lines(log).find(c.Took), std::string::npos) << Lines(log);
    project.CloseProject(true);
  }
}

// The table the import writes from the drawing is its own: what the import says of a piece names
// the piece (its entity in the drawing saved, on the sub-area layer), never a line of that table.
TEST_F(DrawingSiteTest, AMessageNamesThePieceOfTheDrawingNeverALineOfTheImportsOwnTable) {
  struct TCase {
    const char* Name;
    std::string DefaultSoil;
    std::regex Said;  // a message naming pieces, each id a capture
  };
  const TCase cases[] = {
      // The soils end 10 ft short: the lawn of each lot in the strip has no soil group and no
      // curve number.
      {"no default soil", "",
       std::regex("Skipped piece EntityID ([0-9A-F]+) Node 1S : Missing CN: .* \\(Subcat 1S not made\\)")},
      {"the default soil C", "C", std::regex("0\\.069 ac used default soil group: C \\(pieces EntityID ([0-9A-F]+), ([0-9A-F]+)\\)")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove(Folder.Path + "Site.pxp");
    TProject& project = NewProject(SiteDrawing({true, 190}));
    project.DefaultHSG = c.DefaultSoil;
    Messages.Lines.clear();
    std::string failure;  // without a default soil no lot takes a piece: nothing is imported
    const std::vector<std::string> log = Import(project, &failure);
    const std::string told = Lines(log) + Lines(Messages.Texts()) + ReadTestFile(Folder.Path + "Site~Import.log");
    EXPECT_EQ(told.find("~SubAreas.csv"), std::string::npos) << told;
    EXPECT_EQ(told.find("~Subcats.csv"), std::string::npos) << told;
    EXPECT_EQ(told.find("CN column"), std::string::npos) << told;
    EXPECT_FALSE(std::regex_search(told, std::regex("[Ll]ines? [0-9]"))) << told;
    std::smatch said;
    ASSERT_TRUE(std::regex_search(told, said, c.Said)) << told;
    // Each piece named is an entity of the drawing the import saved, or, failed, left open.
    const TDxfBridge* bridge = InstalledDxfBridge();
    const TOpenDrawing* open = bridge == nullptr ? nullptr : bridge->Find(Folder.Path + "Site.dxf");
    const TDxfDrawing saved =
        open != nullptr ? TDxfDrawing::Parse(open->Drawing.Text(), "open") : TDxfDrawing::Read(Folder.Path + "Site.dxf");
    for (std::size_t k = 1; k < said.size(); ++k) EXPECT_NE(saved.FindEntity(said[k].str()), nullptr) << said[k].str();
    project.CloseProject(true);
  }
}

// A layer name the user gives (a row renamed by double-click, kept as the project's row) is the
// layer the import looks for, as written, whatever the layer set: only the shipped table's "x-"
// placeholders take the set. A ticked cover whose layer the drawing does not have is named, in
// the status window and the import's log, since the ground drawn for it goes to the cover under it.
TEST_F(DrawingSiteTest, ALayerNameTheUserGivesIsTheLayerLookedUpAndATickedCoverWithoutOneIsNamed) {
  struct TCase {
    const char* Name;
    std::string LayerSet;
    std::string WoodsLayer;  // the layer the project's row gives the woods; "" the shipped one
    std::string Missing;     // the warning of a ticked cover's layer the drawing lacks
  };
  const std::string missing = "Warning: the drawing has no layer Trees, which the ticked cover 65 " +
                              std::string(Woods.Description) + " names: nothing of it is imported";
  const TCase cases[] = {
      {"no layer set", "", "", ""},
      {"the layer set _pre", "_pre", "", ""},
      {"the woods renamed to a layer the drawing lacks", "", "Trees", missing},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove(Folder.Path + "Site.pxp");
    std::filesystem::remove(Folder.Path + "Site~Import.log");
    // The surveyor's names for the roofs and paving, the lots and their numbers; the other layers
    // as the shipped table names them with the set.
    std::string drawing = SiteDrawing({});
    const std::pair<std::string, std::string> renamed[] = {
        {PavedLayer, "Existing Bldg"}, {SubcatLayer, "Ex-Lots"}, {NumberLayer, "Text"},
        {LawnLayer, c.LayerSet + LawnLayer}, {StreetLayer, c.LayerSet + StreetLayer},
        {WoodsLayer, c.LayerSet + WoodsLayer}, {SoilLayer, c.LayerSet + SoilLayer},
        {LetterLayer, c.LayerSet + LetterLayer}};
    for (const auto& [from, to] : renamed)
      for (auto at = drawing.find("\r\n" + from + "\r\n"); at != std::string::npos;
           at = drawing.find("\r\n" + from + "\r\n", at + to.size()))
        drawing.replace(at + 2, from.size(), to);
    TProject& project = NewProject(drawing);
    project.SetLayerSet(c.LayerSet);
    project.GroundCoverEntries = {ParseGroundEntry(" 4,,,,,,,,,Existing Bldg,,,", false, goProject),
                                  ParseGroundEntry(" R1,,,,,,,,,Ex-Lots,,,", false, goProject),
                                  ParseGroundEntry(" R2,,,,,,,,,Text,,,", false, goProject)};
    if (!c.WoodsLayer.empty())
      project.GroundCoverEntries.push_back(ParseGroundEntry(" 65,,,,,,,,," + c.WoodsLayer + ",,,", false, goProject));
    project.DropGroundCoverTable();
    Messages.Lines.clear();
    const std::vector<std::string> log = Import(project);
    const std::string logged = ReadTestFile(Folder.Path + "Site~Import.log");
    EXPECT_NE(Lines(log).find("Layer Existing Bldg: 3 entities (2 HATCH, 1 LWPOLYLINE): 3 imported, 0 left out\n"),
              std::string::npos) << Lines(log);
    if (c.Missing.empty()) {
      ASSERT_NO_FATAL_FAILURE(ExpectEverySubcatTakesItsSitesCN(project, log));
      EXPECT_EQ((Lines(log) + logged).find("has no layer"), std::string::npos) << Lines(log);
    } else {
      EXPECT_NE(Lines(log).find(c.Missing + "\n"), std::string::npos) << Lines(log);
      EXPECT_NE(logged.find(c.Missing + "\r\n"), std::string::npos) << logged;
    }
    project.CloseProject(true);
  }
}

// Pie lots about a cul-de-sac's bulb, their fronts bulged along the bulb's circle: each arc is
// taken as chords of its own, so the chords of a front and of the bulb cross in strips no wider
// than the chord tolerance. That is chording, not an overlap, and the few hundredths of a square
// foot it moves between lots is no area mismatch.
TEST_F(DrawingSiteTest, LotsFrontingACulDeSacBulbAreNeitherOverlapsNorMismatches) {
  const double pi = std::acos(-1.0), bulb = 50, depth = 150;
  const int lots = 6;
  TSitePlan plan;
  plan.Circle(SubcatLayer, 0, 0, bulb);
  plan.Text(NumberLayer, 0, 0, "1S");
  for (int k = 0; k < lots; ++k) {
    const double a = 2 * pi * k / lots + 0.1, b = 2 * pi * (k + 1) / lots + 0.1;
    // Out along one side, across the back, in along the other, then back along the bulb.
    plan.BulgedPolyline(SubcatLayer,
                        {{bulb * std::cos(a), bulb * std::sin(a)}, {depth * std::cos(a), depth * std::sin(a)},
                         {depth * std::cos(b), depth * std::sin(b)}, {bulb * std::cos(b), bulb * std::sin(b)}},
                        {0, 0, 0, -std::tan((b - a) / 4)});
    plan.Text(NumberLayer, 100 * std::cos((a + b) / 2), 100 * std::sin((a + b) / 2), std::to_string(k + 2) + "S");
  }
  plan.Polyline(SoilLayer, Box(-200, -200, 200, 200));
  plan.Text(LetterLayer, -190, -190, "B");
  plan.Polyline(LawnLayer, Box(-200, -200, 200, 200));
  TProject& project = NewProject(plan.Text());
  Messages.Lines.clear();
  const std::vector<std::string> log = Import(project);
  const std::string told = Lines(log) + ReadTestFile(Folder.Path + "Site~Import.log") + Lines(Messages.Texts());
  EXPECT_NE(Lines(log).find("Finalizing drawing\n"), std::string::npos) << told;
  EXPECT_EQ(told.find("overlap"), std::string::npos) << told;
  EXPECT_EQ(told.find("Area mismatch"), std::string::npos) << told;
  // The ground is the drawing's: the bulb's circle, and each lot's triangle less the bulb's
  // sector, to what chords of a sagitta of 0.005 ft cut off the bulb's 314 ft of arc (two thirds of
  // the sagitta along it: about a square foot).
  const auto* circle = dynamic_cast<const TSubcat*>(project.FindNode("1S"));
  ASSERT_NE(circle, nullptr) << told;
  EXPECT_NEAR(circle->TotalArea(), pi * bulb * bulb, 2);
  const double lot = depth * depth * std::sin(2 * pi / lots) / 2 - bulb * bulb * pi / lots;
  for (int k = 0; k < lots; ++k) {
    const auto* subcat = dynamic_cast<const TSubcat*>(project.FindNode(std::to_string(k + 2) + "S"));
    ASSERT_NE(subcat, nullptr) << k;
    EXPECT_NEAR(subcat->TotalArea(), lot, 2) << k;
  }
}

// A lawn drawn as one hatch over the lots, every roof an island, is the same ground as the lawn
// hatched lot by lot: to the square foot, in each lot, where the roof is the island, holds it and
// reaches past it onto the lawn, or stands on the lawn with no island at all. Thirty lots give the
// lawn more holes than a piece's overlay takes one by one.
TEST_F(DrawingSiteTest, ALawnHatchedAsOneWithARoofIslandInEachLotIsTheLawnHatchedLotByLot) {
  constexpr int Columns = 6, Rows = 5;
  // Each lot's island, 30 ft square, and its roof: the island itself, the island with a margin
  // of 5 ft (part of the roof on the lawn), or the same square on the lawn with no island.
  const TRing island = Box(35, 35, 65, 65);
  const auto roof = [](int k) { return k % 3 == 1 ? Box(30, 30, 70, 70) : Box(35, 35, 65, 65); };
  const auto moved = [](TRing ring, double x, double y) {
    for (auto& [px, py] : ring) px += x, py += y;
    return ring;
  };
  const auto site = [&](bool oneHatch) {
    TSitePlan plan;
    plan.Polyline(SoilLayer, Box(0, 0, Columns * 100, Rows * 100));
    plan.Text(LetterLayer, 1, 1, "B");
    std::vector<TRing> islands;
    for (int k = 0; k < Columns * Rows; ++k) {
      const double x = (k % Columns) * 100, y = (k / Columns) * 100.0;
      plan.Polyline(SubcatLayer, Box(x, y, x + 100, y + 100));
      plan.Text(NumberLayer, x + 5, y + 90, std::to_string(k + 1) + "S");
      plan.Polyline(PavedLayer, moved(roof(k), x, y));
      const std::vector<TRing> own = k % 3 == 2 ? std::vector<TRing>{} : std::vector<TRing>{moved(island, x, y)};
      if (!oneHatch) plan.Hatch(LawnLayer, Box(x, y, x + 100, y + 100), own);
      islands.insert(islands.end(), own.begin(), own.end());
    }
    if (oneHatch) plan.Hatch(LawnLayer, Box(0, 0, Columns * 100, Rows * 100), islands);
    return plan.Text();
  };
  std::map<std::string, TCoverAreas> imported[2];
  for (const bool oneHatch : {false, true}) {
    SCOPED_TRACE(oneHatch ? "one hatch" : "lot by lot");
    std::filesystem::remove(Folder.Path + "Site.pxp");
    TProject& project = NewProject(site(oneHatch));
    const std::vector<std::string> log = Import(project);
    ASSERT_NE(Lines(log).find("Finalizing drawing\n"), std::string::npos) << Lines(log);
    imported[oneHatch] = ImportedAreas(project);
    ASSERT_EQ(imported[oneHatch].size(), static_cast<std::size_t>(Columns * Rows)) << Lines(log);
    for (int k = 0; k < Columns * Rows; ++k) {
      const double roofArea = k % 3 == 1 ? 1600 : 900;
      const TCoverAreas& lot = imported[oneHatch][std::to_string(k + 1) + "S"];
      EXPECT_NEAR(lot.at({&Paved, 'B'}), roofArea, AreaTolerance) << k + 1;
      EXPECT_NEAR(lot.at({&Lawn, 'B'}), 10000 - roofArea, AreaTolerance) << k + 1;
    }
    project.CloseProject(true);
  }
  for (const auto& [number, lot] : imported[false])
    for (const auto& [key, area] : lot)
      EXPECT_NEAR(imported[true][number][key], area, AreaTolerance) << number << " " << key.first->Description;
}

}  // namespace
