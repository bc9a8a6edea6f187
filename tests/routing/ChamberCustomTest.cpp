// Custom stage storage: area, incremental and cumulative tables, the shape laws, voids per stage,
// keys through lines and validation with line numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "RoutingTestHelpers.h"
#include "platform/MessageDialog.h"
#include "project/Project.h"
#include "routing/Chambers.h"
#include "routing/Pond.h"

namespace {

constexpr double Tight = 1e-9;  // closed forms: rounding only

// Frustum of two similar sections (pyramid or cone): V = h/3 (A1 + A2 + sqrt(A1 A2)).
double Frustum(double a1, double a2, double h) { return h / 3 * (a1 + a2 + std::sqrt(a1 * a2)); }

class ChamberCustomTest : public ::testing::Test {
protected:
  TProject project;
  TPond pond{&project};
  TChamberCustom custom{&pond};

  void SetAreas(TPondShape shape, const TDynamicRealArray& elevations, const TDynamicRealArray& areas,
                bool recalc = false, const TDynamicRealArray& openSpaces = {}) {
    custom.SetStages(TStageType::Area, shape, elevations, openSpaces, {}, areas, {}, {}, recalc);
  }

  TStorageData At(double elevation) {
    TStorageData r;
    custom.StageAt(r, elevation);
    return r;
  }
};

TEST_F(ChamberCustomTest, PrismaticAreasInterpolateLinearly) {
  SetAreas(TPondShape::Prismatic, {100, 102}, {1000, 3000});
  const TStorageData r = At(101);
  EXPECT_NEAR(r.Storage, 4000.0 / 2, Tight);  // half the 4000 between the rows
  EXPECT_NEAR(r.SurfaceArea, 2000, Tight);
  EXPECT_FALSE(r.BelowBottom);
  EXPECT_FALSE(r.AboveTop);
}

TEST_F(ChamberCustomTest, RecalcFollowsTheShapeLawBetweenRows) {
  SetAreas(TPondShape::Pyramidal, {100, 102}, {1000, 3000}, true);
  const double side = (std::sqrt(1000.0) + std::sqrt(3000.0)) / 2;  // side length halfway up
  const TStorageData r = At(101);
  EXPECT_NEAR(r.SurfaceArea, side * side, Tight);
  EXPECT_NEAR(r.Storage, Frustum(1000, side * side, 1), 1e-8);
  EXPECT_NEAR(At(102).Storage, Frustum(1000, 3000, 2), 1e-8);
}

TEST_F(ChamberCustomTest, FirstAndLastRowsSetTheFlags) {
  SetAreas(TPondShape::Conic, {100, 102}, {1000, 3000});
  const TStorageData first = At(100);
  EXPECT_NEAR(first.SurfaceArea, 1000, Tight);
  EXPECT_EQ(first.Storage, 0);
  EXPECT_FALSE(first.BelowBottom);
  EXPECT_FALSE(first.AboveTop);
  const TStorageData last = At(102);
  EXPECT_NEAR(last.SurfaceArea, 3000, Tight);
  EXPECT_NEAR(last.Storage, Frustum(1000, 3000, 2), 1e-8);
  EXPECT_TRUE(last.AboveTop);
  EXPECT_FALSE(last.BelowBottom) << "a level above the table is not below its bottom";
  const TStorageData below = At(99);
  EXPECT_TRUE(below.BelowBottom);
  EXPECT_EQ(below.Storage, 0);
}

TEST_F(ChamberCustomTest, AreaIncrementalAndCumulativeFormsAgree) {
  // A conic pond given by areas, and the same storage by its layers and by its running total
  // worked out with the frustum formula.
  const TDynamicRealArray elevations{100, 101, 103, 104};
  const TDynamicRealArray areas{500, 900, 2000, 2600};
  TDynamicRealArray layers{0}, totals{0};
  for (std::size_t i = 1; i < areas.size(); ++i) {
    layers.push_back(Frustum(areas[i - 1], areas[i], elevations[i] - elevations[i - 1]));
    totals.push_back(totals.back() + layers.back());
  }
  TChamberCustom byLayers(&pond), byTotals(&pond);
  SetAreas(TPondShape::Conic, elevations, areas);
  byLayers.SetStages(TStageType::IncStore, TPondShape::Prismatic, elevations, {}, {}, {}, {}, layers, false);
  byTotals.SetStages(TStageType::CumStore, TPondShape::Prismatic, elevations, {}, {}, {}, totals, {}, false);
  for (double e : {99.0, 100.0, 100.4, 101.0, 102.2, 103.9, 104.0, 105.0}) {
    SCOPED_TRACE(e);
    TStorageData a, b, c;
    custom.StageAt(a, e);
    byLayers.StageAt(b, e);
    byTotals.StageAt(c, e);
    EXPECT_NEAR(a.Storage, b.Storage, 1e-8);
    EXPECT_NEAR(a.Storage, c.Storage, 1e-8);
    EXPECT_EQ(b.SurfaceArea, 0) << "storage tables give no areas";
  }
  EXPECT_NEAR(byLayers.GetStage(3).CumStore, totals[3], 1e-8);
  EXPECT_NEAR(byTotals.GetStage(3).IncStore, layers[3], 1e-8);
}

TEST_F(ChamberCustomTest, VoidsPerStageStoreTheirShare) {
  SetAreas(TPondShape::Prismatic, {100, 102, 103}, {1000, 1000, 1000}, false, {1, 0.4, 1});
  EXPECT_NEAR(At(102).Storage, 0.4 * 2000, Tight);
  EXPECT_NEAR(At(103).Storage, 0.4 * 2000 + 1000, Tight);
  EXPECT_FALSE(custom.HasNoStageVoids());
  EXPECT_FALSE(custom.HasUniformVoids());
  SetAreas(TPondShape::Prismatic, {100, 102}, {1000, 1000});
  EXPECT_TRUE(custom.HasNoStageVoids());
  EXPECT_TRUE(custom.HasUniformVoids());
}

TEST_F(ChamberCustomTest, KeysRoundTripThroughStageSections) {
  custom.SetStages(TStageType::Area, TPondShape::Irregular, {100, 102}, {1, 0.5}, {120, 0},
                   {1000, 3000}, {}, {}, true);
  custom.Desc = "Basin";
  TStringList lines;
  custom.WriteToList(lines);
  const TStringList expected{"Desc=Basin", "Invert=100", "Shape=Irregular", "Recalc=True",
                             "[STAGE]",    "Elev=100",   "Area=1000",       "Perim=120",
                             "[STAGE]",    "Elev=102",   "Area=3000",       "OpenSpace=0.5"};
  EXPECT_EQ(lines, expected);
  TChamberCustom read(&pond);
  TStringList input = lines;
  input.push_back("[DEVICE]");
  read.ReadFromList(input);
  EXPECT_EQ(input, TStringList{"[DEVICE]"});
  TStringList again;
  read.WriteToList(again);
  EXPECT_EQ(again, expected);

  TChamberCustom storages(&pond);
  TStringList cumulative{"[stage]", "Elev=100", "CumStore=0", "", "[STAGE]", "Elev=101", "CumStore=500"};
  storages.ReadFromList(cumulative);
  EXPECT_EQ(storages.StageType, TStageType::CumStore);
  TStringList written;
  storages.WriteToList(written);
  EXPECT_EQ(written, (TStringList{"Invert=100", "[STAGE]", "Elev=100", "CumStore=0", "[STAGE]",
                                  "Elev=101", "CumStore=500"}));
}

TEST_F(ChamberCustomTest, ReadingFaults) {
  struct Case {
    const char* name;
    TStringList lines;
    const char* message;
  };
  const Case cases[] = {
      {"no rows", {"Desc=Empty"}, "Custom storage data missing"},
      {"no rows before the next section", {"[DEVICE]"}, "Custom storage data missing"},
      {"a stray key in a row", {"[STAGE]", "Elev=1", "Depth=2"}, "Unknown item:\rDepth=2"},
      {"a bad shape", {"Shape=Round", "[STAGE]", "Elev=1"}, "Unknown pond shape: Round"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TChamberCustom element(&pond);
    TStringList lines = c.lines;
    EXPECT_EQ(MessageOf([&] { element.ReadFromList(lines); }), c.message);
  }
}

TEST_F(ChamberCustomTest, ValidationNamesTheLine) {
  struct Case {
    const char* name;
    TStageType type;
    TDynamicRealArray elevations, values;
    const char* message;
  };
  const Case cases[] = {
      {"one row", TStageType::Area, {100}, {10}, "At least 2 stages required"},
      {"equal neighbouring elevations", TStageType::Area, {100, 101, 101}, {10, 20, 30},
       "Elevation must increase in line 3"},
      {"falling elevation", TStageType::CumStore, {100, 99}, {0, 10}, "Elevation must increase in line 2"},
      {"negative area", TStageType::Area, {100, 101}, {10, -1}, "Area must be >=0 in line 2"},
      {"two zero areas", TStageType::Area, {100, 101, 102}, {10, 0, 0}, "Area must be >0 in line # 3"},
      {"one zero area", TStageType::Area, {100, 101}, {0, 10}, "(no error)"},
      {"first layer not zero", TStageType::IncStore, {100, 101}, {5, 10}, "First storage value must be zero"},
      {"empty layer", TStageType::IncStore, {100, 101, 102}, {0, 10, 0}, "Storage must be >0 in line 3"},
      {"first total not zero", TStageType::CumStore, {100, 101}, {5, 10}, "First storage value must be zero"},
      {"falling total", TStageType::CumStore, {100, 101, 102}, {0, 500, 400}, "Storage must increase in line 3"},
      {"rising total", TStageType::CumStore, {100, 101, 102}, {0, 500, 600}, "(no error)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TChamberCustom element(&pond);
    const TDynamicRealArray& v = c.values;
    element.SetStages(c.type, TPondShape::Prismatic, c.elevations, {}, {},
                      c.type == TStageType::Area ? v : TDynamicRealArray{},
                      c.type == TStageType::CumStore ? v : TDynamicRealArray{},
                      c.type == TStageType::IncStore ? v : TDynamicRealArray{}, false);
    EXPECT_EQ(MessageOf([&] { element.Validate(); }), c.message);
  }
}

TEST_F(ChamberCustomTest, FallingTotalsReadFromAFileFailValidation) {
  TStringList lines{"[STAGE]", "Elev=100", "CumStore=0", "[STAGE]", "Elev=101", "CumStore=500",
                    "[STAGE]", "Elev=102", "CumStore=400"};
  custom.ReadFromList(lines);
  EXPECT_EQ(MessageOf([&] { custom.Validate(); }), "Storage must increase in line 3");
}

TEST_F(ChamberCustomTest, RepeatedElevationsNeverDivideByZero) {
  // Before validation (a pond profile drawn from an unchecked table) nothing may be infinite.
  custom.SetStages(TStageType::IncStore, TPondShape::Prismatic, {100, 101, 101, 102}, {}, {}, {}, {},
                   {0, 10, 20, 30}, false);
  TProfileExtents e;
  custom.GetProfileExtents(e);
  for (double value : e) EXPECT_TRUE(std::isfinite(value));
  EXPECT_NEAR(e[0], std::sqrt(30 / std::numbers::pi), Tight);
  for (double elevation : {100.5, 101.0, 101.5}) {
    SCOPED_TRACE(elevation);
    EXPECT_TRUE(std::isfinite(At(elevation).Storage));
  }
}

// Asked while a run validates an exfiltration device: no dialog in the middle of a calculation,
// but a note in the pond's messages, and the pond marked changed so that the shape is saved.
TEST_F(ChamberCustomTest, WettedAreaTurnsAPrismaticTableConic) {
  SetAreas(TPondShape::Prismatic, {100, 102}, {std::numbers::pi * 100, std::numbers::pi * 400});
  EXPECT_NEAR(At(102).WettedArea, 0, Tight) << "vertical sides and no floor";
  TScriptedMessageDialog dialog;
  TMessageDialogHookScope scope(dialog);
  pond.Modified = false;
  EXPECT_TRUE(custom.SupportsAreaType(TAreaType::Surface));
  EXPECT_FALSE(pond.Modified);
  EXPECT_EQ(pond.MessageCount(), 0);
  EXPECT_TRUE(custom.SupportsAreaType(TAreaType::Wetted));
  EXPECT_EQ(custom.Shape, TPondShape::Conic);
  EXPECT_TRUE(dialog.Requests.empty());
  ASSERT_EQ(pond.MessageCount(), 1);
  EXPECT_EQ(pond.GetMessage(0), "[50] Hint: Custom storage shape changed from Prismatic to Conic to "
                                "allow calculation of wetted area");
  EXPECT_TRUE(pond.Modified);
  // Radius 10 to 20 over 2: floor plus the slant side of the frustum.
  EXPECT_NEAR(At(102).WettedArea, std::numbers::pi * 100 + std::numbers::pi * 30 * std::sqrt(4 + 100), 1e-8)
      << "rows prepared before the switch follow the new law";

  custom.SetStages(TStageType::CumStore, TPondShape::Prismatic, {100, 101}, {}, {}, {}, {0, 10}, {}, false);
  EXPECT_FALSE(custom.SupportsAreaType(TAreaType::Wetted));
  EXPECT_FALSE(custom.SupportsAreaType(TAreaType::Surface));
  EXPECT_EQ(pond.MessageCount(), 1);
}

TEST_F(ChamberCustomTest, InvertMovesTheWholeTable) {
  SetAreas(TPondShape::Prismatic, {100, 102}, {1000, 3000});
  EXPECT_EQ(custom.Invert(), 100);
  EXPECT_EQ(custom.Bottom(), 100);
  EXPECT_EQ(custom.Top(), 102);
  custom.SetInvert(90);
  EXPECT_EQ(custom.GetStage(1).Elev, 92);
  EXPECT_NEAR(At(91).Storage, 2000, Tight);
  TChamberCustom empty(&pond);
  empty.SetInvert(5);
  EXPECT_EQ(empty.Invert(), 0);
  EXPECT_EQ(empty.Top(), 0);
}

TEST_F(ChamberCustomTest, AssignCopiesRowsAndSettings) {
  TChamberCustom source(&pond);
  source.SetStages(TStageType::Area, TPondShape::Pyramidal, {100, 101, 103}, {}, {}, {10, 20, 30}, {}, {},
                   true);
  pond.Calculated = true;
  custom.Assign(source, true);
  EXPECT_FALSE(pond.Calculated);
  TStringList a, b;
  source.WriteToList(a);
  custom.WriteToList(b);
  EXPECT_EQ(a, b);
  pond.Calculated = true;
  custom.Assign(source, true);
  EXPECT_TRUE(pond.Calculated) << "equal tables signal nothing";
}

TEST_F(ChamberCustomTest, DescriptionAndProfile) {
  SetAreas(TPondShape::Conic, {100, 102}, {1000, 3000});
  custom.Desc = "Basin";
  custom.StoreMult = 2;
  std::string text;
  custom.GetDescription(text);
  EXPECT_EQ(text, "Basin (Conic)");
  TProfileExtents e;
  custom.GetProfileExtents(e);
  EXPECT_NEAR(e[0], std::sqrt(3000 * 2 / std::numbers::pi), Tight);
  EXPECT_EQ(e[1], e[0]);
  EXPECT_EQ(e[6], e[0]);
  EXPECT_EQ(e[3], 100);
  EXPECT_EQ(e[4], 102);
  EXPECT_EQ(e[2], 2);
}

}  // namespace
