// Prefab chamber systems in a pond: chambers in rows, end caps, headers and row adjustments as
// equivalent chambers, a stone border, perimeter walls, their keys and profile, each against
// volumes and areas worked by hand from the fixture definitions.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DataFolderScope.h"
#include "RaisedText.h"
#include "project/Project.h"
#include "project/Uunits.h"
#include "routing/ChamberPrefab.h"
#include "routing/ChamberPrefabTrans.h"
#include "routing/Pond.h"
#include "routing/RoutingTestHelpers.h"

namespace {

constexpr double Tight = 1e-9;  // sums of a few exact values
const std::string FixtureChambers = std::string(PLUVEXIS_FIXTURES) + "/routing/ChamberData/Chambers/";

class ChamberPrefabStorageTest : public ::testing::Test {
protected:
  ChamberPrefabStorageTest() {
    Project.SetInputUnits("English");
    Project.SetReportUnits("English");
    Project.Path = FixtureChambers;
    ResetChamberRenameTable();
  }

  // A field of chambers of the model from 100 ft: N chambers in R rows, stone voids 0.4.
  TChamberPrefab& Field(const std::string& model, double chambers, int32_t rows, double length = 0) {
    auto& element = static_cast<TChamberPrefab&>(Pond.AppendStorage(static_cast<int>(TChamberType::Prefab)));
    element.Model = model;
    element.SetInvert(100);
    element.StoreMult = chambers;
    element.RowCount = rows;
    element.OpenSpace = 0.4;
    element.Length = length;
    return element;
  }

  static TStorageData At(TChamberPrefab& element, double elevation) {
    TStorageData r;
    element.StageAt(r, elevation);
    return r;
  }

  TShippedDataScope ShippedData;
  TProject Project;
  TPond Pond{&Project};
};

// Box Chamber: 2 ft wide and 2 ft high inside, 4 ft wide outside, 7 ft long. Ten chambers in two
// rows scale one chamber by 10; the rows share their side walls.
TEST_F(ChamberPrefabStorageTest, TenChambersInTwoRows) {
  TChamberPrefab& field = Field("Box Chamber", 10, 2);
  const TStorageData half = At(field, 101);
  EXPECT_NEAR(half.OuterVolume, 10 * 4 * 7, Tight) << "outside 4 x 1 x 7 a chamber";
  EXPECT_NEAR(half.WallVolume, 10 * (4 - 2) * 7, Tight);
  EXPECT_NEAR(half.Storage, 10 * 2 * 7 * 0.4, Tight) << "inside volume x chambers x voids";
  EXPECT_NEAR(half.SurfaceArea, 10 * 2 * 7, Tight);
  EXPECT_NEAR(half.HorizontalArea, 10 * 2 * 7, Tight);
  // Floor 2 and walls 1 + 1 a chamber, 10 chambers, side walls halved between the two rows.
  EXPECT_NEAR(half.WettedArea, 140 + (10 * 4 * 7 - 140) / 2.0, Tight);
  EXPECT_FALSE(half.BelowBottom);
  EXPECT_FALSE(half.AboveTop);

  const TStorageData top = At(field, 102);
  EXPECT_TRUE(top.AboveTop) << "exactly at the last stage";
  EXPECT_NEAR(top.Storage, 10 * 4 * 7 * 0.4, Tight);
  EXPECT_NEAR(top.WettedArea, 140 + (10 * 8 * 7 - 140) / 2.0, Tight) << "the closed top counts";
  EXPECT_NEAR(At(field, 105).Storage, top.Storage, Tight);

  const TStorageData below = At(field, 99.5);
  EXPECT_TRUE(below.BelowBottom);
  EXPECT_EQ(below.Storage, 0);
  EXPECT_EQ(below.SurfaceArea, 0);
  EXPECT_EQ(field.Top(), 102);
}

// Capped Chamber: 10 sq ft inside at the top, caps of 5 cu ft: two caps a row are 1 ft of
// chamber, so two rows of 7-ft chambers add 2/7 of a chamber.
TEST_F(ChamberPrefabStorageTest, CapsHeadersAndRowAdjustmentAsChambers) {
  struct Case {
    const char* name;
    const char* model;
    double rowAdjust;
    int32_t headers;
    double headerLength;
    double chambers;  // equivalent count
  };
  const std::vector<Case> cases = {
      {"caps", "Capped Chamber", 0, 0, 0, 10 + 2.0 / 7},
      {"headers", "Box Chamber", 0, 2, 3.5, 10 + 7.0 / 7},
      {"shorter rows", "Box Chamber", -0.5, 0, 0, 10 - 1.0 / 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TChamberPrefab& field = Field(c.model, 10, 2, 7);
    field.RowAdjust = c.rowAdjust;
    field.HeaderCount = c.headers;
    field.HeaderLength = c.headerLength;
    const double storage = At(field, 102).Storage;
    const double oneChamber = field.TopStageScaled().Inside * 7;
    EXPECT_NEAR(storage, c.chambers * oneChamber * 0.4, 1e-9);
  }
}

// Bordered Chamber: 4 ft wide and 8 ft long overall, a 1 ft border: core 8 x 40, system
// 10 x 42, border 100 sq ft, that is 100 / 320 of the core; 10 chambers hold 10 x 100 / 320 of
// one chamber's volume in the border.
TEST_F(ChamberPrefabStorageTest, StoneBorderAroundTheField) {
  TChamberPrefab& field = Field("Bordered Chamber", 10, 2);
  field.StageCount();
  const TBorderGeometry g = field.BorderGeometry({32, 64});
  EXPECT_EQ(g.CoreWidth, 8);
  EXPECT_EQ(g.CoreLength, 40);
  EXPECT_EQ(g.SystemWidth, 10);
  EXPECT_EQ(g.SystemLength, 42);
  EXPECT_EQ(g.Area, 100);
  EXPECT_EQ(g.Perimeter, 104);
  EXPECT_NEAR(g.Volume.Inside, 32 * 10 * 100 / 320.0, Tight);
  EXPECT_NEAR(g.Wall, 64 * 10 * 100 / 320.0 - g.Volume.Inside, Tight);

  // At the top one chamber holds 2 x 2 x 8 = 32 inside and 4 x 2 x 8 = 64 outside.
  const TStorageData top = At(field, 102);
  EXPECT_NEAR(top.OuterVolume, 10 * 64 + 200, Tight);
  EXPECT_NEAR(top.WallVolume, 10 * 32 + 100, Tight);
  EXPECT_NEAR(top.Storage, (10 * 32 + 100) * 0.4, Tight);
  EXPECT_NEAR(top.SurfaceArea, 10 * 2 * 8 + 100, Tight);
  EXPECT_NEAR(top.WettedArea, 2 * 104 + 420, Tight) << "the system's sides to 2 ft and its floor";
  EXPECT_NEAR(At(field, 101).WettedArea, 1 * 104 + 420, Tight);

  const TUnit& box = Project.GetUnit("BoxDim");
  const TInOutText text = field.SystemDescription();
  EXPECT_EQ(text[5], box.FormatValue(8, true) + " x " + box.FormatValue(40, true) + " Core + " +
                         box.FormatValue(1, true) + " Border = " + box.FormatValue(10, true) + " x " +
                         box.FormatValue(42, true) + " System");
  EXPECT_EQ(text[7], "10 Chambers in 2 Rows");
}

// Walled Chamber: (0.1, 0.2) with 12 chambers in 3 rows: (2 x 4 x 0.1 + 2 x 3 x 0.2) V = 2 V.
TEST_F(ChamberPrefabStorageTest, PerimeterWallsTakeTheirShare) {
  TChamberPrefab& field = Field("Walled Chamber", 12, 3);
  field.StageCount();
  EXPECT_NEAR(field.PerimeterWallVolume(10), 20, Tight);
  const TStorageData top = At(field, 102);
  const double inside = 2 * 2 * 7;  // one chamber
  EXPECT_NEAR(top.Storage, (12 * inside - 2 * inside) * 0.4, Tight);
  EXPECT_NEAR(top.WallVolume, 12 * inside + 2 * inside, Tight);
  const TInOutText text = field.SystemDescription();
  EXPECT_EQ(text[6], "3 Rows adjusted for " + Project.GetUnit("VolChamb").FormatValue(2 * inside, true) +
                         " perimeter wall");
}

// Length 0 means "not set": the definition's own length, never a division by zero.
TEST_F(ChamberPrefabStorageTest, UnsetLengthTakesTheDefinitions) {
  TChamberPrefab& field = Field("Box Chamber", 10, 2);
  EXPECT_EQ(field.EffectiveLength(), 0) << "nothing loaded yet";
  EXPECT_NEAR(At(field, 102).Storage, 10 * 4 * 7 * 0.4, Tight);
  EXPECT_EQ(field.EffectiveLength(), 7);
  std::string text;
  field.GetDescription(text);
  EXPECT_EQ(text, "Prefab Chamber");
  field.Length = 8;
  field.GetDescription(text);
  EXPECT_EQ(text, "Prefab Chamber @ " + Project.GetUnit("BoxDim").FormatValue(8, true) + " L");
  EXPECT_NEAR(At(field, 102).Storage, 10 * 4 * 8 * 0.4, Tight) << "a longer chamber as installed";
  field.Length = -1;
  field.Invalidate();
  EXPECT_EQ(MessageOf([&] { field.Validate(); }),
            "Invalid chamber definition: Box Chamber\rLength must be >0");
}

TEST_F(ChamberPrefabStorageTest, KeysRoundTrip) {
  TChamberPrefab& field = Field("", 0, 0);
  TStringList lines = {"StoreMult=10",     "RowCount=2",     "Length=7",  "RowAdjust=-0.5",
                       "Model=Box Chamber", "HeaderCount=2", "HeaderLength=3.5",
                       "StackSize=Old",     "Size=New",      "[DEVICE]"};
  field.ReadFromList(lines);
  EXPECT_EQ(lines, TStringList{"[DEVICE]"});
  EXPECT_EQ(field.Size, "New") << "Size wins over the older StackSize";
  TStringList written;
  field.WriteToList(written);
  EXPECT_EQ(written, (TStringList{"Invert=100", "StoreMult=10", "OpenSpace=0.4", "RowCount=2", "Length=7",
                                  "RowAdjust=-0.5", "Model=Box Chamber", "HeaderCount=2",
                                  "HeaderLength=3.5", "Size=New"}));
  field.RowCount = 0;
  field.HeaderLength = 0;
  written.clear();
  field.WriteToList(written);
  EXPECT_EQ(written, (TStringList{"Invert=100", "StoreMult=10", "OpenSpace=0.4", "Length=7",
                                  "Model=Box Chamber", "Size=New"}))
      << "a row adjustment needs rows, a header count its length";
}

TEST_F(ChamberPrefabStorageTest, AssignCopiesAndForgetsTheDefinition) {
  TChamberPrefab& source = Field("Box Chamber", 10, 2, 7);
  source.SetSize("");
  source.HeaderCount = 1;
  TChamberPrefab& target = Field("Capped Chamber", 1, 1);
  target.Validate();
  ASSERT_TRUE(target.IsLoaded());
  Pond.Modified = false;
  target.Assign(source, true);
  EXPECT_TRUE(Pond.Modified);
  EXPECT_EQ(target.Model, "Box Chamber");
  EXPECT_EQ(target.HeaderCount, 1);
  EXPECT_FALSE(target.IsLoaded());
  EXPECT_NEAR(At(target, 102).Storage, At(source, 102).Storage, Tight);
}

TEST_F(ChamberPrefabStorageTest, ProfileOfOneChamber) {
  TChamberPrefab& field = Field("Bordered Chamber", 10, 2);
  TProfileExtents e;
  field.GetProfileExtents(e);
  EXPECT_EQ(e, (TProfileExtents{8, 4, 2, 100, 102, 0, 8}));
  TChamberPrefab& missing = Field("No Such Model", 10, 2);
  missing.GetProfileExtents(e);
  EXPECT_EQ(e, TProfileExtents{});
}

// The routing table holds the elevation of every stage between the bottom and the top.
TEST_F(ChamberPrefabStorageTest, PondTableHoldsTheStageElevations) {
  Project.Path.clear();  // the shipped arch
  auto& field = static_cast<TChamberPrefab&>(Pond.AppendStorage(static_cast<int>(TChamberType::Prefab)));
  field.Model = "Arch 30";
  field.SetInvert(100);
  Pond.ElevIntervals = 7;
  Pond.Changed(false, true, true);
  Pond.TableCount();
  for (double elevation : {100.5, 101.0, 101.5, 102.0, 102.5, 103.5}) {
    SCOPED_TRACE(elevation);
    EXPECT_NE(std::find(Pond.ElevTable.begin(), Pond.ElevTable.end(), elevation), Pond.ElevTable.end());
  }
}

}  // namespace
