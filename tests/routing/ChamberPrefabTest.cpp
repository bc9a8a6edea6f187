// Prefab chamber definitions: stage tables from widths, repeated stages, sections, sizes and
// conduit shapes, each against sections worked by hand from the file; file look-up, model names,
// the place-holder, definition errors; and the table of renamed models.
#include "routing/ChamberPrefab.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "DataFolderScope.h"
#include "RaisedText.h"
#include "TextMutator.h"
#include "project/Futils.h"
#include "project/Project.h"
#include "routing/ChamberPrefabTrans.h"
#include "routing/Pond.h"
#include "routing/RoutingTestHelpers.h"
#include "runoff/IDFTestHelpers.h"

namespace {

constexpr double Tight = 1e-9;  // sums of a few exact values
const std::string ChamberData = std::string(PLUVEXIS_FIXTURES) + "/routing/ChamberData/";
const std::string FixtureChambers = ChamberData + "Chambers/";
constexpr double SquareMetre = 1 / (0.3048 * 0.3048);  // sq ft

class ChamberPrefabTest : public ::testing::Test {
protected:
  ChamberPrefabTest() {
    Project.SetInputUnits("English");
    Project.SetReportUnits("English");
    Project.Path = FixtureChambers;  // the project folder is searched first
    ResetChamberRenameTable();
  }
  ~ChamberPrefabTest() override { ResetChamberRenameTable(); }

  TChamberPrefab& Add(const std::string& model, const std::string& size = {}) {
    auto& element = static_cast<TChamberPrefab&>(Pond.AppendStorage(static_cast<int>(TChamberType::Prefab)));
    element.Model = model;
    element.SetSize(size);
    return element;
  }

  // The definition of a model, read and validated.
  TChamberPrefab& Loaded(const std::string& model, const std::string& size = {}) {
    TChamberPrefab& element = Add(model, size);
    element.Validate();
    return element;
  }

  static void ExpectPair(const TInOutPair& pair, double inside, double outside, double tolerance) {
    EXPECT_NEAR(pair.Inside, inside, tolerance);
    EXPECT_NEAR(pair.Outside, outside, tolerance);
  }

  TShippedDataScope ShippedData;  // units, and the shipped chamber library
  TProject Project;
  TPond Pond{&Project};
};

// Widths 0, 2, 0 inside and 3 outside at depths 0, 1, 2 ft: trapezoids of 1 and 1 inside,
// 3 and 3 outside.
TEST_F(ChamberPrefabTest, WidthsIntegrateIntoSections) {
  TChamberPrefab& c = Loaded("Width Table");
  ASSERT_EQ(c.StageCount(), 3);
  const double sections[][2] = {{0, 0}, {1, 3}, {2, 6}};
  const double maxWidths[][2] = {{0, 3}, {2, 3}, {2, 3}};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(c.GetStage(k).Depth, k);
    ExpectPair(c.GetStage(k).Section, sections[k][0], sections[k][1], Tight);
    ExpectPair(c.GetStage(k).MaxWidth, maxWidths[k][0], maxWidths[k][1], Tight);
  }
  // Perimeter: the floor, each slanted side sqrt(1 + 1) twice, and the top width at the last.
  ExpectPair(c.GetStage(2).Perimeter, 4 * std::sqrt(2.0), 3 + 4 + 3, Tight);
  ExpectPair(c.Def.Height, 2, 2, Tight);
  ExpectPair(c.Def.Length, 7.12, 7.12, Tight);  // the outside length defaults to the inside
  EXPECT_NEAR(c.Def.Rise, 2, Tight);
  EXPECT_EQ(c.Def.OverallWidth, 3);
  EXPECT_EQ(c.Def.Overlap, 0);
  EXPECT_FALSE(c.Def.HasRowAdjust);
  EXPECT_FALSE(c.Def.Headers) << "the first outside width is not 0";
  EXPECT_EQ(c.Def.Name, "Width table");
  EXPECT_EQ(c.Top(), 2);
}

// "1 X3 2" a half foot apart: three stages of 1, then 2.
TEST_F(ChamberPrefabTest, RepeatedWidthsStepByTheDepthIncrement) {
  TChamberPrefab& c = Loaded("Repeat");
  ASSERT_EQ(c.StageCount(), 4);
  const double widths[] = {1, 1, 1, 2};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(c.GetStage(k).Depth, 0.5 * k, Tight);
    ExpectPair(c.GetStage(k).Width, widths[k], widths[k], Tight);
  }
}

// Sections 2 and 4 of two 1-ft steps: widths 2 and 4 averaged at the joint (3), the top
// extended to 2 x 4 - 3 = 5.
TEST_F(ChamberPrefabTest, SectionsOfStepsAverageTheirWidths) {
  TChamberPrefab& c = Loaded("Sections");
  ASSERT_EQ(c.StageCount(), 3);
  const double widths[] = {2, 3, 5};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(c.GetStage(k).Depth, k);
    ExpectPair(c.GetStage(k).Width, widths[k], widths[k], Tight);
  }
}

TEST_F(ChamberPrefabTest, SizesScaleTheDepths) {
  struct Case {
    const char* model;
    const char* size;
    double top;
  };
  const std::vector<Case> cases = {
      {"Max Size", "", 1},  {"Max Size", "1", 1}, {"Max Size", "2", 2},
      {"Max Size", "3", 3}, {"Heights", "Low", 2}, {"Heights", "High", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " " + c.size);
    TChamberPrefab& element = Loaded(c.model, c.size);
    EXPECT_NEAR(element.GetStage(element.StageCount() - 1).Depth, c.top, Tight);
    EXPECT_NEAR(element.GetStage(element.StageCount() - 1).Section.Inside, c.top, Tight);
  }
  TChamberPrefab& sized = Loaded("Max Size", "2");
  EXPECT_EQ(sized.Def.Sizes, (TDynamicStringArray{"1", "2", "3"}));
  EXPECT_EQ(sized.DefaultSize(), "1");
  EXPECT_EQ(sized.SizeIndex("3"), 2);
  EXPECT_EQ(sized.SizeIndex(""), -1);
  EXPECT_FALSE(sized.IsValidSize(""));
  EXPECT_EQ(RaisedMessage([&] { Loaded("Max Size", "4"); }),
            "Invalid chamber definition: Max Size\rUndefined chamber size: 4");
  TChamberPrefab& fallback = Add("Max Size", "4");
  fallback.AllowDefaultSize = true;
  fallback.Validate();
  EXPECT_NEAR(fallback.GetStage(1).Depth, 1, Tight) << "the default size";
}

// Only the common lines and the chosen size's section are read.
TEST_F(ChamberPrefabTest, SizeSectionsChooseTheirLines) {
  TChamberPrefab& small = Loaded("Stacked Chamber", "Small");
  EXPECT_EQ(small.Def.Sizes, (TDynamicStringArray{"Small", "Large"}));
  EXPECT_NEAR(small.Top(), 1.5, Tight);
  ExpectPair(small.TopStageScaled(), 2 * 1 + 0.5, 4.5, Tight);  // 2 x 1 plus the half-foot taper
  TChamberPrefab& large = Loaded("Stacked Chamber", "Large");
  EXPECT_NEAR(large.Top(), 2, Tight);
  ExpectPair(large.TopStageScaled(), 3 * 1.5 + 0.75, 8, Tight);
  TChamberPrefab& first = Loaded("Stacked Chamber");
  EXPECT_NEAR(first.Top(), 1.5, Tight) << "without a size the first section";
  EXPECT_EQ(first.Size, "") << "the stored size stays as the user left it";
  EXPECT_EQ(RaisedMessage([&] { Loaded("Stacked Chamber", "Medium"); }),
            "Invalid chamber definition: Stacked Chamber\rUndefined chamber size: Medium");
  TChamberPrefab& fallback = Add("Stacked Chamber", "Medium");
  fallback.AllowDefaultSize = true;
  fallback.Validate();
  EXPECT_EQ(fallback.Def.Sizes, TDynamicStringArray{"Small"});
}

// The shipped arch: inside widths 3, 3, 2.9, 2.6, 2, 0 every half foot and 5 ft of stone up to
// 3.5 ft: inside 1.5 + 1.475 + 1.375 + 1.15 + 0.5 = 6 sq ft, outside 5 x 3.5 = 17.5.
TEST_F(ChamberPrefabTest, ShippedArchByHand) {
  TChamberPrefab& c = Loaded("Arch 30");
  ExpectPair(c.TopStageScaled(), 6, 17.5, 1e-12);
  ExpectPair(c.Def.Height, 2.5, 3.5, Tight);
  EXPECT_NEAR(c.Def.Rise, 2.5, Tight);
  ExpectPair(c.Def.Length, 7, 7.5, Tight);
  EXPECT_EQ(c.Def.OverallLength, 7.5);
  EXPECT_EQ(c.Def.CapVolume, 5);
}

// The shipped vault in metric units: five sections of 0.12 m2 and one of 0.1 m2, 0.1 m deep each,
// as rectangles (no averaging): 0.7 m2 over 0.6 m.
TEST_F(ChamberPrefabTest, MetricSectionsConvertToTheProjectsUnits) {
  TChamberPrefab& c = Loaded("Vault 600");
  const TPrefabStage& top = c.GetStage(c.StageCount() - 1);
  EXPECT_NEAR(top.Depth, 0.6 / 0.3048, 1e-12);
  ExpectPair(top.Section, 0.7 * SquareMetre, 0.7 * SquareMetre, 1e-9);
  ExpectPair(c.GetStage(1).Width, 1.2 / 0.3048, 1.2 / 0.3048, 1e-12);
  ExpectPair(c.Def.Length, 2 / 0.3048, 2.2 / 0.3048, 1e-12);
}

// Round pipe, 2 ft inside with a 0.25 ft wall: the circle of 2 inside the circle of 2.5.
TEST_F(ChamberPrefabTest, RoundPipeSectionsFromTheShape) {
  TChamberPrefab& c = Loaded("Round Pipe 24");
  EXPECT_TRUE(c.Def.Pipe);
  ASSERT_EQ(c.StageCount(), 101);
  ExpectPair(c.TopStageScaled(), std::numbers::pi, std::numbers::pi * 1.25 * 1.25, 1e-9);
  EXPECT_NEAR(c.Def.Height.Outside, 2.5, Tight);
  EXPECT_NEAR(c.Def.Rise, 2, Tight);
  // Half-way up the outside the inside circle is half full plus a quarter foot of its bottom
  // slice: check against the circle's own segment area.
  const TPrefabStage& middle = c.GetStage(50);
  const double h = 1.25 - 0.25, r = 1;
  EXPECT_NEAR(middle.Section.Inside, r * r * std::acos((r - h) / r) - (r - h) * std::sqrt(2 * r * h - h * h), 1e-9);
}

// Box 4 x 3 inside with 0.5 ft slabs and walls and 0.25 ft fillets: inside 12 less four fillet
// triangles of 1/32 sq ft, outside 5 x 4.
TEST_F(ChamberPrefabTest, BoxPipeStagesFromItsSlabsAndFillets) {
  TChamberPrefab& c = Loaded("Box Culvert 4x3");
  ExpectPair(c.TopStageScaled(), 12 - 4 * 0.5 * 0.25 * 0.25, 20, 1e-12);
  ExpectPair(c.Def.Height, 3.5, 4, Tight);
  EXPECT_NEAR(c.Def.Rise, 3, Tight);
  EXPECT_TRUE(c.Def.Headers) << "the first outside width is 0";
}

TEST_F(ChamberPrefabTest, PlaceHolderAsksForTheHelpAsItIs) {
  const auto error = RaisedException([&] { Loaded("Place Holder"); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->Message, "Place Holder\rSelect WEB HELP for modeling instructions");
  EXPECT_EQ(error->HelpContext, 8466);
}

// A model name from a project file names a file in the data folders, nothing else.
TEST_F(ChamberPrefabTest, ModelNamesAreFileNames) {
  struct Case {
    std::string model;
    std::string message;
    int help;
  };
  const std::vector<Case> cases = {
      {"", "Chamber not specified", 9705},
      {"../Chambers/Arch 30", "Invalid chamber model: ../Chambers/Arch 30", 9710},
      {"Chambers/Arch 30", "Invalid chamber model: Chambers/Arch 30", 9710},
      {"..", "Invalid chamber model: ..", 9710},
      {"C:\\Chambers\\Arch 30", "Invalid chamber model: C:\\Chambers\\Arch 30", 9710},
      {"No Such Model", "Unable to open chamber file: No Such Model", 9710},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    TChamberPrefab& element = Add(c.model);
    const auto error = RaisedException([&] { element.Validate(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Message, c.message);
    EXPECT_EQ(error->HelpContext, c.help);
    EXPECT_EQ(element.StageCount(), 0);
  }
  EXPECT_EQ(Loaded("arch 30").StageCount(), 7) << "file names in any case";
}

// Bad definitions name the model and the fault (help 9720) and leave no stages.
TEST_F(ChamberPrefabTest, DefinitionErrorsNameTheModel) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::string fault;
  };
  const std::vector<std::string> widths = {"width=0 1 1", "width=1 1 1"};
  const auto with = [&widths](std::vector<std::string> lines) {
    lines.insert(lines.end(), widths.begin(), widths.end());
    return lines;
  };
  const std::vector<Case> cases = {
      {"no length", {"width=0 1 1", "width=1 1 1"}, "Inside Length must be >0"},
      {"zero length", with({"length=0"}), "Inside Length must be >0"},
      {"short outside", with({"length=4 3"}), "Outside Length cannot be less than inside"},
      {"store mult", with({"length=4", "storemult=0"}), "Inside StoreMult must be >0"},
      {"outside mult", with({"length=4", "storemult=1 0"}), "Outside StoreMult must be >0"},
      {"first depth", {"length=4", "width=1 1 1", "width=2 1 1"}, "First depth must be zero"},
      {"negative width", {"length=4", "width=0 -1 1", "width=1 1 1"}, "Width must be >=0"},
      {"outside narrower", {"length=4", "width=0 2 1", "width=1 1 1"}, "Outside Width must be >=Inside"},
      {"depth falls", {"length=4", "width=0 1 1", "width=2 1 1", "width=1 1 1"}, "Depth cannot decrease"},
      {"zero widths", {"length=4", "width=0 0 0", "width=1 0 0"}, "Consecutive widths cannot be zero"},
      {"one stage", {"length=4", "width=0 1 1"}, "At least two stages required"},
      {"section at 0", {"length=4", "incsect=0 1"}, "Depth must be >0"},
      {"section again", {"length=4", "incsect=1 1", "incsect=1 1"}, "Depth must increase"},
      {"section outside", {"length=4", "incsect=1 2 1"}, "Outside Xsection must be >=Inside"},
      {"negative inside volume", {"length=4", "incvol=1 -1 4", "incvol=2 1 4"},
       "Inside Xsection must be >=0"},
      {"a size factor that overflows the depths", {"length=4", "sizes=1e308", "width=0 1 1", "width=2 1 1"},
       "Chamber size 1e308 gives stage values out of range"},
      {"a height over a tiny depth", {"length=4", "heights=1e300", "width=0 1 1", "width=1e-10 1 1"},
       "Chamber size 1 gives stage values out of range"},
      {"heights and sections", {"length=4", "heights=1", "Size=A", "width=0 1 1", "width=1 1 1"},
       "Cannot specify chamber heights and Size= sections"},
      {"sizes and sections", {"length=4", "sizes=A", "Size=A", "width=0 1 1", "width=1 1 1"},
       "Cannot specify chamber sizes and Size= sections"},
      {"maxsize and sizes", with({"length=4", "sizes=1 2", "maxsize=2"}),
       "Cannot specify MaxSize with chamber sizes or heights"},
      {"heights count", with({"length=4", "sizes=1 2", "heights=1"}),
       "Number of chamber heights must match number of sizes"},
      {"word sizes", with({"length=4", "sizes=Small Large"}), "Non-numeric chamber size: Small"},
      {"type", with({"length=4", "Type=Dome"}), "Invalid chamber Type=Dome"},
      {"pipe without shape", {"length=4", "Type=Pipe"}, "Missing pipe chamber data"},
      {"bad number", {"length=4", "width=0 1 wide", "width=1 1 1"}, "'wide' is not a valid floating point value"},
      {"endless repeat", {"length=4", "depthinc=0.1", "width=1 X2000000000"},
       "Too many chamber stages (more than 100000)"},
      {"repeat of nothing", {"length=4", "depthinc=0.1", "width=X3"}, "Invalid value: X3"},
      {"no steps", {"length=4", "Type=Pipe", "Diam=2", "Steps=0"}, "Steps must be between 1 and 99999"},
  };
  TTempProjectFolder folder("prefab");
  Project.Path = folder.Path;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      std::ofstream file(folder.Path + "Trial.pxc", std::ios::trunc);
      for (const std::string& line : c.lines) file << line << "\r\n";
    }
    TChamberPrefab& element = Add("Trial");
    const auto error = RaisedException([&] { element.Validate(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Message, "Invalid chamber definition: Trial\r" + c.fault);
    EXPECT_EQ(error->HelpContext, 9720);
    EXPECT_EQ(element.StageCount(), 0);
    EXPECT_FALSE(element.IsLoaded());
  }
}

// Damaged definitions read, store and describe themselves or raise Exception, and nothing else.
TEST_F(ChamberPrefabTest, DamagedDefinitionsReadOrRaise) {
  TTempProjectFolder folder("prefab-damage");
  Project.Path = folder.Path;
  uint32_t loopSeed = 1801;
  for (const char* model : {"Arch 30", "Vault 600", "Round Pipe 24", "Box Culvert 4x3", "Stacked Chamber"}) {
    const std::string text = ReadFileToString(std::string(PLUVEXIS_DATA) + "/Chambers/" + model + ".pxc");
    ForEachMutatedText(text, model, loopSeed++, 60, [&](const std::string& damaged) {
      {
        std::ofstream file(folder.Path + "Damaged.pxc", std::ios::binary | std::ios::trunc);
        file << damaged;
      }
      TChamberPrefab& element = Add("Damaged");
      element.StoreMult = 10;
      element.RowCount = 2;
      ExpectReturnsOrRaisesException([&] {
        element.Validate();
        TStorageData r;
        for (double depth : {-1.0, 0.0, 0.7, 1.9, 50.0}) element.StageAt(r, depth);
        element.SystemDescription();
      });
      Pond.ClearStorages();
    });
  }
}

// A file in the project's folder comes before the library's.
TEST_F(ChamberPrefabTest, ProjectFolderComesFirst) {
  TTempProjectFolder folder("prefab-local");
  {
    std::ofstream file(folder.Path + "Arch 30.pxc");
    file << "length=4\r\nwidth=0 1 1\r\nwidth=1 1 1\r\n";
  }
  Project.Path = folder.Path;
  EXPECT_EQ(Loaded("Arch 30").StageCount(), 2);
  Project.Path.clear();
  EXPECT_EQ(Loaded("Arch 30").StageCount(), 7);
}

// ---- Renamed models ----

class ChamberRenameTest : public ::testing::Test {
protected:
  ChamberRenameTest() { ResetChamberRenameTable(); }
  ~ChamberRenameTest() override { ResetChamberRenameTable(); }
  TDataFolderAt Data{ChamberData};
};

TEST_F(ChamberRenameTest, OldnameLinesInFileOrder) {
  const std::vector<TPrefabTransRecord>& records = ChamberRenameRecords();
  ASSERT_EQ(records.size(), 4u);
  const TPrefabTransRecord expected[] = {
      {"gone model", "*", "Also Renamed", ""},
      {"Gone Model", "*", "Renamed Model", ""},
      {"Gone Plain", "", "Renamed Model", ""},
      {"Gone Sized", "1", "Renamed Model", "2"},
  };
  for (std::size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(records[i].OldModel, expected[i].OldModel);
    EXPECT_EQ(records[i].OldSize, expected[i].OldSize);
    EXPECT_EQ(records[i].NewModel, expected[i].NewModel);
    EXPECT_EQ(records[i].NewSize, expected[i].NewSize);
  }
  EXPECT_EQ(PrefabTransCount(), 4);
}

TEST_F(ChamberRenameTest, LookupsIgnoreCaseAndTheFirstFileWins) {
  struct Case {
    const char* model;
    const char* size;
    const char* newModel;
    const char* newSize;
  };
  const std::vector<Case> cases = {
      {"Gone Model", "", "Also Renamed", "1"},   // every size, no new size: "1" without one
      {"GONE MODEL", "3", "Also Renamed", "3"},  // the size asked
      {"Gone Plain", "", "Renamed Model", ""},   // no comma: only an empty size matches
      {"Gone Plain", "1", "", ""},
      {"gone sized", "1", "Renamed Model", "2"},
      {"Gone Sized", "2", "", ""},
      {"Never There", "", "", ""},
      {"", "1", "", ""},
  };
  int found = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.model) + "/" + c.size);
    TPrefabSpec2 result;
    EXPECT_EQ(LookupChamberRename(c.model, c.size, result), *c.newModel != 0);
    EXPECT_EQ(result.Model, c.newModel);
    EXPECT_EQ(result.Size, c.newSize);
    if (*c.newModel) ++found;
  }
  EXPECT_EQ(PrefabTransUseCount(), found);
}

// Found only through the table: the element takes the new model and size, its automatic
// description follows, and so do the price-list items of the old name.
TEST_F(ChamberRenameTest, RenamedModelOpensUnderItsNewName) {
  TProject project;
  TPond pond(&project);
  project.SetPrice("Gone Sized  1", "CostEach", true, TUnitType::None, 250);
  auto& element = static_cast<TChamberPrefab&>(pond.AppendStorage(static_cast<int>(TChamberType::Prefab)));
  element.Model = "Gone Sized";
  element.SetSize("1");
  element.Desc = "Gone Sized  1";
  element.Validate();
  EXPECT_EQ(element.Model, "Renamed Model");
  EXPECT_EQ(element.Size, "2");
  EXPECT_TRUE(element.Renamed);
  EXPECT_EQ(element.Desc, "Renamed Model  2");
  EXPECT_EQ(element.StageCount(), 2);
  EXPECT_EQ(project.FindPrice("Gone Sized  1"), nullptr);
  ASSERT_NE(project.FindPrice("Renamed Model  2"), nullptr);
  EXPECT_EQ(project.FindPrice("Renamed Model  2")->Cost, 250);
  EXPECT_EQ(element.CatalogText(), " [Renamed]");
}

}  // namespace
