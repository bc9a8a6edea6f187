// The reach's stage table: rows from each geometry against Manning's formula and published
// values, composite roughness by each method against its closed form, interpolation between user
// stages, the rows the table gets, the Muskingum-Cunge m values and the look-ups in the table.
#include <gtest/gtest.h>

#include <cmath>

#include "RaisedText.h"
#include "RoutingTestHelpers.h"
#include "platform/Exception.h"
#include "routing/ReachRoutingSupport.h"
#include "routing/ReachTestHelpers.h"

namespace {

constexpr double K = 1.486;  // Manning's constant in feet and seconds

double ManningFlow(double area, double perimeter, double slope, double n) {
  return K / n * area * std::pow(area / perimeter, 2.0 / 3.0) * std::sqrt(slope);
}

class ReachStageTest : public ReachProjectTest {
protected:
  // A surveyed section of (station, elevation, n) points, 1,000 ft long falling 1 ft.
  TReach* Section(const std::vector<std::array<double, 3>>& points, TManningMode mode,
                  double n = 0) {
    TReach* reach = NewReach("");
    TDynamicRealArray stations, elevations, values;
    for (const auto& p : points) {
      stations.push_back(p[0]);
      elevations.push_back(p[1]);
      values.push_back(p[2]);
    }
    reach->SetCrossSection(stations, elevations, {}, values);
    reach->SetManMode(mode);
    reach->SetLength(1000);
    reach->SetInletInvert(100);
    reach->SetOutletInvert(99);
    reach->SetMannings({n, {}});
    return reach;
  }
  TReach* AreaTable(TInterpMode mode, const TDynamicRealArray& depths,
                    const TDynamicRealArray& areas, const TDynamicRealArray& flows) {
    TReach* reach = NewReach("");
    reach->SetStageDischTable(depths, areas, flows);
    reach->SetInterpMode(mode);
    reach->SetLength(100);
    return reach;
  }
};

// Two stretches of a vee, equally wetted, with n 0.02 and 0.04: the composite n of each method
// in its closed form (Chow, Open-Channel Hydraulics, section 6-8). Lotter's method gives the
// harmonic mean when the stretches are alike.
TEST_F(ReachStageTest, CompositeRoughnessOfTwoEqualStretchesFollowsEachMethodsFormula) {
  struct TCase {
    TManningMode Mode;
    double N;
  };
  const TCase cases[] = {
      {TManningMode::Horton, std::pow((std::pow(0.02, 1.5) + std::pow(0.04, 1.5)) / 2, 2.0 / 3.0)},
      {TManningMode::Pavlovskii, std::sqrt((0.02 * 0.02 + 0.04 * 0.04) / 2)},
      {TManningMode::Lotter, 2 / (1 / 0.02 + 1 / 0.04)},
  };
  EXPECT_NEAR(cases[0].N, 0.030834, 5e-7);  // the values to six digits
  EXPECT_NEAR(cases[1].N, 0.031623, 5e-7);
  for (const TCase& c : cases) {
    SCOPED_TRACE(ManningModeToStr(c.Mode));
    TReach* reach = Section({{0, 10, 0}, {10, 0, 0.02}, {20, 10, 0.04}}, c.Mode);
    const TStageData row = reach->ComputeAtDepth(5);
    // Each stretch is wet from the bottom to 5 ft up: area 12.5, perimeter 50^0.5.
    EXPECT_NEAR(row.Area, 25, 1e-12);
    EXPECT_NEAR(row.Perim, 2 * std::sqrt(50.0), 1e-12);
    EXPECT_NEAR(row.TopWidth, 10, 1e-12);
    EXPECT_NEAR(row.N, c.N, 1e-12);
    EXPECT_NEAR(row.Flow, ManningFlow(25, 2 * std::sqrt(50.0), 0.001, c.N), 1e-9);
    EXPECT_NEAR(row.Storage, 25 * 1000, 1e-9);
  }
}

// A surveyed rectangle 10 ft wide: with one n it is the rectangular channel; subdividing it
// takes the walls, which hold no area, out of the flow section.
TEST_F(ReachStageTest, SurveyedRectangleByConstantAndSubdividedRoughness) {
  const std::vector<std::array<double, 3>> rectangle = {
      {0, 10, 0}, {0, 0, 0.03}, {10, 0, 0.03}, {10, 10, 0.03}};
  const double slope = 0.001;
  const double depth = 2;  // area 20, perimeter 14 with walls, 10 without
  struct TCase {
    TManningMode Mode;
    double Flow;
  };
  const TCase cases[] = {
      {TManningMode::Const, ManningFlow(20, 14, slope, 0.03)},
      {TManningMode::Horton, ManningFlow(20, 14, slope, 0.03)},
      {TManningMode::SubdivN, ManningFlow(20, 14, slope, 0.03)},
      {TManningMode::Subdiv, ManningFlow(20, 10, slope, 0.03)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(ManningModeToStr(c.Mode));
    TReach* reach = Section(rectangle, c.Mode, 0.03);
    const TStageData row = reach->ComputeAtDepth(depth);
    EXPECT_NEAR(row.Flow, c.Flow, 1e-9);
    EXPECT_NEAR(row.Area, 20, 1e-12);
    EXPECT_NEAR(row.Perim, 14, 1e-12);
    EXPECT_NEAR(row.Velocity, c.Flow / 20, 1e-9);
  }
  // The trapezoid formula agrees with the survey of the same channel.
  TReach* trapezoid = NewReach("");
  MakeTrapezoid(*trapezoid, 10, 0, 10, 1000, 1, 0.03);
  EXPECT_NEAR(trapezoid->ComputeAtDepth(depth).Flow, cases[0].Flow, 1e-9);
}

// A flat and a sloping bottom stretch of the same n between walls of another n, 2 ft deep: the
// flat one holds 10 sq ft on 5 ft, the sloping one (5 ft across, 1 ft up) 7.5 sq ft on 26^0.5 ft.
// Subdividing by stretch routes them apart; by n they make one subsection.
TEST_F(ReachStageTest, SubdivisionByNMergesNeighboursOfTheSameN) {
  const std::vector<std::array<double, 3>> points = {
      {0, 10, 0}, {0, 0, 0.05}, {5, 0, 0.02}, {10, 1, 0.02}, {10, 10, 0.05}};
  const double sloping = std::sqrt(26.0);
  TReach* byStretch = Section(points, TManningMode::Subdiv);
  EXPECT_NEAR(byStretch->ComputeAtDepth(2).Flow,
              ManningFlow(10, 5, 0.001, 0.02) + ManningFlow(7.5, sloping, 0.001, 0.02), 1e-9);
  TReach* byN = Section(points, TManningMode::SubdivN);
  const TStageData merged = byN->ComputeAtDepth(2);
  EXPECT_NEAR(merged.Flow, ManningFlow(17.5, 5 + sloping, 0.001, 0.02), 1e-9);
  EXPECT_NEAR(merged.Area, 17.5, 1e-12);
  EXPECT_NEAR(merged.Perim, 2 + 5 + sloping + 1, 1e-12) << "the walls are wet but hold no area";
  EXPECT_EQ(merged.N, 0) << "a subdivided section has no single n";
}

TEST_F(ReachStageTest, ASubdividedSectionNeedsAnNOnEveryWettedStretch) {
  TReach* reach = Section({{0, 10, 0}, {10, 0, 0.03}, {20, 10, 0}}, TManningMode::Horton);
  EXPECT_EQ(RaisedMessage([&] { reach->ComputeAtDepth(1); }), "Mannings flow data missing");
  EXPECT_NEAR(reach->ComputeAtDepth(0).Flow, 0, 0) << "nothing is wet at depth 0";
}

// Chow, Open-Channel Hydraulics, example 6-2: a trapezoidal channel 20 ft wide with side slopes
// 2:1, S = 0.0016 and n = 0.025 carries 400 cfs at a normal depth of 3.36 ft.
TEST_F(ReachStageTest, NormalDepthOfAPublishedTrapezoid) {
  TReach* reach = NewReach("1R");
  MakeTrapezoid(*reach, 20, 2, 5, 1000, 1.6, 0.025);
  EXPECT_NEAR(reach->ComputeAtDepth(3.36).Flow, 400, 400 * 0.001);  // 3.36 is rounded
  reach->BuildStageTable();
  ASSERT_EQ(reach->StageTable.size(), 101u);
  // Half the published rounding, plus a little for the table's linear interpolation.
  EXPECT_NEAR(reach->DepthAtFlow(400), 3.36, 0.006);
  EXPECT_NEAR(reach->CapacityRow.Depth, 5, 1e-12);
  EXPECT_NEAR(reach->CapacityRow.Flow, reach->ComputeAtDepth(5).Flow, 1e-9);
}

TEST_F(ReachStageTest, AWholeMultiplierIsParallelReachesAFractionACoefficient) {
  TReach* reach = NewReach("1R");
  MakeTrapezoid(*reach, 4, 2, 2, 500, 1, 0.035);
  const TStageData one = reach->ComputeAtDepth(1);
  reach->SetDischMult(2);
  const TStageData two = reach->ComputeAtDepth(1);
  EXPECT_NEAR(two.Flow, 2 * one.Flow, 1e-12);
  EXPECT_NEAR(two.Area, 2 * one.Area, 1e-12);
  EXPECT_NEAR(two.Perim, 2 * one.Perim, 1e-12);
  EXPECT_NEAR(two.TopWidth, 2 * one.TopWidth, 1e-12);
  EXPECT_NEAR(two.Storage, 2 * one.Storage, 1e-9);
  EXPECT_NEAR(two.Velocity, one.Velocity, 1e-12);
  reach->SetDischMult(1.5);
  const TStageData fraction = reach->ComputeAtDepth(1);
  EXPECT_NEAR(fraction.Flow, 1.5 * one.Flow, 1e-12);
  EXPECT_NEAR(fraction.Velocity, 1.5 * one.Velocity, 1e-12);
  EXPECT_NEAR(fraction.Area, one.Area, 1e-12);
}

TEST_F(ReachStageTest, InterpolationsBetweenTwoOrThreePoints) {
  EXPECT_EQ(LinearInterp(2, 6, 0.25), 3);
  EXPECT_EQ(LinearInterp(2, 6, 1.5), 8) << "beyond the upper point";
  EXPECT_DOUBLE_EQ(LogInterp(1, 100, 0.5), 10);
  EXPECT_EQ(LogInterp(0, 6, 0.5), 3) << "linear from zero";
  EXPECT_EQ(LogInterp(2, 0, 0.5), 1) << "linear to zero, never 0^t";
  EXPECT_DOUBLE_EQ(QuadraticThrough3(0, 0, 1, 1, 2, 4, 3), 9);
  EXPECT_EQ(QuadraticThrough3(0, 4, 1, 1, 2, 0, 3), 1) << "the parabola (x - 2)^2";
  EXPECT_EQ(QuadraticThrough3(0, 0, 1, 2, 2, 0, 3), 0) << "never below 0";
  EXPECT_EQ(QuadraticThrough3(0, 0, 0, 1, 2, 4, 1), 2) << "coincident points: the outer line";
}

// Areas y^2 at depths 0 to 3: each interpolation mode between the stages, and beyond the last.
TEST_F(ReachStageTest, UserStagesInterpolateByTheirMode) {
  struct TCase {
    TInterpMode Mode;
    double Depth;
    double Area;
  };
  const TCase cases[] = {
      {TInterpMode::Linear, 1.5, 2.5},
      {TInterpMode::MultiPoint, 1.5, 2.5},
      {TInterpMode::Parabolic, 1.5, 2.25},
      {TInterpMode::Parabolic, 0.5, 0.25},  // through the first three stages
      {TInterpMode::Parabolic, 2.5, 6.25},
      {TInterpMode::Logarithmic, 1.5, 2},  // 1 x 4^0.5
      {TInterpMode::Logarithmic, 0.5, 0.5},  // linear from a zero area
      {TInterpMode::Parabolic, 4, 14},      // beyond the last stage: linear
      {TInterpMode::Logarithmic, 4, 14},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(InterpModeToStr(c.Mode) + " at " + std::to_string(c.Depth));
    TReach* reach = AreaTable(c.Mode, {0, 1, 2, 3}, {0, 1, 4, 9}, {0, 1, 4, 9});
    const TStageData row = reach->ComputeAtDepth(c.Depth);
    EXPECT_NEAR(row.Area, c.Area, 1e-12);
    EXPECT_NEAR(row.Flow, c.Area, 1e-12) << "the discharge by the same mode";
    EXPECT_NEAR(row.Velocity, 1, 1e-12);
    EXPECT_NEAR(row.Storage, 100 * c.Area, 1e-9);
  }
  TReach* two = AreaTable(TInterpMode::Parabolic, {0, 2}, {0, 4}, {0, 4});
  EXPECT_NEAR(two->ComputeAtDepth(1).Area, 2, 1e-12) << "two stages make no parabola";
}

TEST_F(ReachStageTest, AStageAreaPerimeterTableTakesItsFlowFromManning) {
  TReach* reach = NewReach("1R");
  reach->SetStageAreaPerimTable({0, 2}, {0, 20}, {10, 14});
  reach->SetLength(1000);
  reach->SetInletInvert(100);
  reach->SetOutletInvert(99);
  reach->SetMannings({0.03, {}});
  reach->SetInterpMode(TInterpMode::Parabolic);  // the perimeter stays linear in every mode
  const TStageData row = reach->ComputeAtDepth(2);
  EXPECT_NEAR(row.Flow, ManningFlow(20, 14, 0.001, 0.03), 1e-9);
  EXPECT_NEAR(reach->ComputeAtDepth(1).Perim, 12, 1e-12);
  EXPECT_EQ(row.N, 0.03);
}

TEST_F(ReachStageTest, TheTableHoldsTheUsersRowsOrAGridWithTheirBreaks) {
  TReach* direct = AreaTable(TInterpMode::Linear, {0, 1, 2}, {0, 3, 8}, {0, 2, 9});
  direct->BuildStageTable();
  ASSERT_EQ(direct->StageTable.size(), 3u);
  EXPECT_EQ(direct->StageTable[1].Flow, 2);

  // Stage depths off the 0.02 ft grid by more than 0.005 ft get rows of their own.
  TReach* grid = AreaTable(TInterpMode::MultiPoint, {0, 0.333, 1.003, 2}, {0, 1, 3, 8}, {0, 1, 2, 9});
  grid->BuildStageTable();
  EXPECT_EQ(grid->StageTable.size(), 102u);
  const auto hasDepth = [&](double depth) {
    return std::any_of(grid->StageTable.begin(), grid->StageTable.end(),
                       [depth](const TStageData& row) { return row.Depth == depth; });
  };
  EXPECT_TRUE(hasDepth(0.333));
  EXPECT_FALSE(hasDepth(1.003)) << "within 0.005 ft of the row at 1 ft";
  for (std::size_t i = 1; i < grid->StageTable.size(); ++i)
    EXPECT_GT(grid->StageTable[i].Depth, grid->StageTable[i - 1].Depth);

  TReach* pipe = NewReach("");
  pipe->SetPipeShape(RoundPipe(1, 0.3));
  pipe->SetLength(100);
  pipe->SetInletInvert(10);
  pipe->SetOutletInvert(9);
  pipe->SetMannings({0.013, {}});
  pipe->ElevIntervals = 8;
  pipe->BuildStageTable();
  EXPECT_EQ(pipe->StageTable.size(), 10u) << "the fill depth between 0.25 and 0.375";
  EXPECT_EQ(pipe->StageTable[3].Depth, 0.3);
  EXPECT_EQ(pipe->StageTable[3].Area, 0) << "nothing flows at the fill";
  EXPECT_EQ(pipe->DepthAtFlow(0), 0.3);
}

TEST_F(ReachStageTest, ASurveyedSectionAddsARowAtEachBreakInItsBanks) {
  TReach* reach = Section({{0, 104, 0.05}, {5, 101.33, 0.05}, {10, 100, 0.03}, {15, 101.33, 0.03},
                           {20, 104, 0.05}},
                          TManningMode::Const, 0.035);
  reach->BuildStageTable();
  EXPECT_EQ(reach->MinElev, 100);
  EXPECT_EQ(reach->MaxElev, 104);
  EXPECT_EQ(reach->StageCount(), 3) << "the distinct elevations";
  EXPECT_EQ(reach->StageTable.size(), 102u) << "1.33 ft is off the 0.04 ft grid";
  EXPECT_NEAR(reach->GetStage(1).Area, 2 * 5 * 1.33 / 2, 1e-9);
}

struct TGeometryError {
  const char* Name;
  std::function<void(TReach&)> Make;
  const char* Error;
  int Help;
};

TEST_F(ReachStageTest, AGeometryThatCannotHoldWaterIsNamed) {
  const TGeometryError cases[] = {
      {"trapezoid without width or slopes",
       [](TReach& r) {
         r.SetTrapezoid(1, 2, 0, 0);
         r.BotWidth = 0;
       },
       "Invalid geometry", 9660},
      {"parabolic without width", [](TReach& r) { r.SetParabolic(0, 2); },
       "Invalid geometry (width=zero)", 9660},
      {"trapezoid without depth", [](TReach& r) { r.SetTrapezoid(3, 0, 1, 1); },
       "Invalid geometry (depth=zero)", 9660},
      {"pipe without a shape", [](TReach& r) { r.SetPipeShape(TPipeShape{}); },
       "Invalid geometry (depth=zero)", 9660},
      {"one stage", [](TReach& r) { r.SetStageDischTable({1}, {2}, {3}); }, "Missing stage data",
       9670},
      {"a level survey",
       [](TReach& r) { r.SetCrossSection({0, 5, 10}, {3, 3, 3}, {}, {}); },
       "Missing cross-section data", 9670},
      {"a survey without points", [](TReach& r) { r.SetCrossSection({}, {}, {}, {}); },
       "Invalid geometry (depth=zero)", 9660},
  };
  for (const TGeometryError& c : cases) {
    SCOPED_TRACE(c.Name);
    TReach* reach = NewReach("");
    c.Make(*reach);
    const auto error = RaisedException([&] { reach->FullDepth(); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->Message, c.Error);
    EXPECT_EQ(error->HelpContext, c.Help);
  }
}

TEST_F(ReachStageTest, TablesThatCannotBeBuiltAreRefused) {
  TReach* repeated = AreaTable(TInterpMode::Linear, {0, 2, 2}, {0, 3, 4}, {0, 1, 2});
  EXPECT_EQ(RaisedMessage([&] { repeated->BuildStageTable(); }),
            "Invalid stage data: the depth of stage 3 is not above the one before");
  TReach* falling = AreaTable(TInterpMode::MultiPoint, {0, 2, 1}, {0, 3, 4}, {0, 1, 2});
  EXPECT_EQ(RaisedMessage([&] { falling->BuildStageTable(); }),
            "Invalid stage data: the depth of stage 3 is not above the one before");
  TReach* fine = AreaTable(TInterpMode::MultiPoint, {0, 1, 2}, {0, 3, 4}, {0, 1, 2});
  fine->ElevIntervals = 100001;
  EXPECT_EQ(RaisedMessage([&] { fine->BuildStageTable(); }),
            "Too many elevation intervals (more than 100000)");
}

// A closed conduit's Manning flow passes its full-flow capacity a little below its crown, where
// the top has not closed the wetted perimeter. The 15 in pipe at 0.5 % (n 0.013) carries
// Q = 1.486 / 0.013 x 1.2272 x 0.3125^(2/3) x 0.005^(1/2) = 4.567 cfs full; at 0.94 of its
// diameter the angle is 2 acos(1 - 2 x 0.94) = 5.2933, A = D^2 / 8 (5.2933 - sin 5.2933) =
// 1.1971 sq ft, P = D x 5.2933 / 2 = 3.3083 ft, Q = 1.486 / 0.013 x 1.1971 x (1.1971 /
// 3.3083)^(2/3) x 0.005^(1/2) = 4.914 cfs, 7.6 % more. Were the table to keep that, a pipe filling
// further would let out less, and a bigger storm surcharge it to a lower outflow: its rows carry
// at most the full-flow capacity, in every closed shape, and the full row stays the capacity.
TEST_F(ReachStageTest, AClosedConduitsTableCarriesNoMoreThanItsFullFlowCapacity) {
  const auto solved = [](TPipeShape shape) {
    shape.Rcor = SolveCornerRadius(shape);
    return shape;
  };
  const struct {
    const char* Name;
    TPipeShape Shape;
  } cases[] = {
      {"round 15 in", RoundPipe(1.25)},
      {"box 3 x 2 ft", Sized(TPipeShapeType::Box, 3, 2)},
      {"arch 2 x 1 ft", Sized(TPipeShapeType::Arch, 2, 1, 1)},
      {"pipe arch 5 x 3.6 ft", solved(Sized(TPipeShapeType::PipeArch, 5, 3.6, 2.6, 7))},
      {"elliptical 4 x 3 ft", solved(Sized(TPipeShapeType::Elliptical, 4, 3, 2.3, 2.3))},
      {"ellipse 2 x 1 ft", Sized(TPipeShapeType::Ellipse, 2, 1)},
  };
  TReach* round = nullptr;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TReach* reach = NewReach("");
    if (!round) round = reach;
    reach->SetPipeShape(c.Shape);
    reach->SetLength(300);
    reach->SetInletInvert(101.5);
    reach->SetOutletInvert(100);
    reach->SetMannings({0.013, {}});
    reach->BuildStageTable();
    const double full = reach->FullDepth();
    const double capacity = reach->ComputeAtDepth(full).Flow;
    EXPECT_EQ(reach->CapacityRow.Flow, capacity);
    EXPECT_EQ(reach->FlowLimit(), capacity);
    double greatest = 0, before = 0;
    for (const TStageData& row : reach->StageTable) {
      greatest = std::max(greatest, reach->ComputeAtDepth(row.Depth).Flow);
      EXPECT_GE(row.Flow, before) << "at " << row.Depth;
      EXPECT_LE(row.Flow, capacity) << "at " << row.Depth;
      before = row.Flow;
    }
    EXPECT_GT(greatest, 1.01 * capacity) << "the section carries more below its crown";
  }
  const double diameter = 1.25;
  EXPECT_NEAR(round->CapacityRow.Flow, 4.567, 0.001);
  EXPECT_NEAR(round->ComputeAtDepth(0.94 * diameter).Flow, 4.914, 0.001);
  EXPECT_EQ(round->PropertiesAtDepth(0.94 * diameter).Flow, round->CapacityRow.Flow);
}

// Metric calculation units take Manning's constant 1 (m and s).
TEST_F(ReachStageTest, ManningFlowInMetricUnits) {
  Project.InitCalcUnits(TUnitsSystem::Metric);
  TReach* reach = NewReach("1R");
  MakeTrapezoid(*reach, 2, 0, 2, 1000, 1, 0.03);  // a rectangle 2 m wide at 0.1 %
  EXPECT_NEAR(reach->ComputeAtDepth(1).Flow,
              1 / 0.03 * 2 * std::pow(2.0 / 4, 2.0 / 3.0) * std::sqrt(0.001), 1e-12);
}

// The kinematic ratio m = dlnQ/dlnA: 4/3 in a vee (Q ~ A^4/3 exactly), near 5/3 in a channel
// so wide that the hydraulic radius is the depth.
TEST_F(ReachStageTest, MValuesFollowTheSectionsLogLogSlope) {
  UseRouting(TPondMethod::StorInd, TReachMethod::MuskingumCunge);
  TReach* vee = NewReach("1R");
  MakeTrapezoid(*vee, 0, 2, 2, 1000, 1, 0.03);
  vee->BuildStageTable();
  ASSERT_EQ(vee->MValues.size(), vee->StageTable.size());
  for (double m : vee->MValues) EXPECT_NEAR(m, 4.0 / 3.0, 1e-9);

  TReach* wide = NewReach("2R");
  MakeTrapezoid(*wide, 1000, 0, 2, 1000, 1, 0.03);
  wide->BuildStageTable();
  // 5/3 less (2/3)(2y/(b + 2y)), at most 0.003 at 2 ft deep.
  EXPECT_NEAR(wide->MValues.back(), 5.0 / 3.0, 0.005);
  EXPECT_NEAR(wide->MValueAtDepth(1.234), 5.0 / 3.0, 0.005);
  EXPECT_EQ(wide->MValueAtDepth(3), wide->MValues.back()) << "beyond the table";
}

TEST_F(ReachStageTest, MValuesOfUserStagesAreInterpolatedOntoTheGrid) {
  UseRouting(TPondMethod::StorInd, TReachMethod::MuskingumCunge);
  // Q = A^1.5 at every stage.
  TReach* reach = AreaTable(TInterpMode::MultiPoint, {0, 1, 2, 3}, {0, 2, 4, 6},
                            {0, std::pow(2, 1.5), 8, std::pow(6, 1.5)});
  reach->BuildStageTable();
  // The 0.03 ft grid and the stages at 1 and 2 ft.
  ASSERT_EQ(reach->StageTable.size(), 103u);
  ASSERT_EQ(reach->MValues.size(), 103u);
  for (double m : reach->MValues) EXPECT_NEAR(m, 1.5, 1e-9);

  // Two stages of one area give no slope: they add nothing to the mean, never a NaN.
  TReach* flat = AreaTable(TInterpMode::Linear, {0, 1, 2, 3}, {0, 2, 2, 4}, {0, 1, 2, 4});
  flat->BuildStageTable();
  EXPECT_EQ(flat->MValues, (TDynamicRealArray{0, 0, 0, 0.5}));

  TReach* dry = AreaTable(TInterpMode::Linear, {0, 1, 2}, {0, 2, 4}, {0, 0, 0});
  dry->BuildStageTable();
  EXPECT_EQ(dry->MValues, (TDynamicRealArray{0, 0, 0}));

  TReach* two = AreaTable(TInterpMode::Linear, {0, 1}, {0, 2}, {0, 3});
  EXPECT_EQ(RaisedMessage([&] { two->BuildStageTable(); }),
            "Missing stage data\r\rData is required for at least three different depths");
}

TEST_F(ReachStageTest, LookUpsInterpolateInBothDirectionsAndExtrapolateAbove) {
  TReach* reach = AreaTable(TInterpMode::Linear, {0, 1, 2, 3}, {0, 2, 4, 6}, {0, 1, 4, 9});
  reach->BuildStageTable();
  EXPECT_NEAR(reach->PropertiesAtDepth(1.5).Flow, 2.5, 1e-12);
  EXPECT_NEAR(reach->PropertiesAtDepth(4).Flow, 14, 1e-12) << "from the last two rows";
  EXPECT_NEAR(reach->PropertiesAtDepth(-1).Flow, 0, 1e-12) << "nothing below the first row";
  int32_t row = 0;
  EXPECT_NEAR(reach->PropertiesAtDepthFrom(row, 2.5).Flow, 6.5, 1e-12);
  EXPECT_EQ(row, 3);
  EXPECT_NEAR(reach->PropertiesAtDepthFrom(row, 0.5).Flow, 0.5, 1e-12) << "back down";
  EXPECT_NEAR(reach->DepthAtFlow(2.5), 1.5, 1e-12);
  EXPECT_NEAR(reach->DepthAtFlow(14), 4, 1e-12) << "above the last row";
  EXPECT_EQ(reach->DepthAtFlow(0), 0);
  reach->SetBaseFlow(4);
  EXPECT_EQ(reach->InitialDepth(), 2);
  reach->SetInletInvert(50);
  EXPECT_EQ(reach->InitialElevation(), 52);
}

// Routings keep where a search ended and start the next one there: in a column that never falls
// it must end, from any row, at the row a search from the start ends at (ties and flats too), or
// a step would interpolate other rows and its results move.
TEST_F(ReachStageTest, ASearchFromAnyRowEndsWhereOneFromTheStartDoes) {
  const std::vector<double> column = {0, 1, 1, 1, 2, 5, 5, 9};
  const auto rows = static_cast<int32_t>(column.size());
  const auto value = [&](int32_t k) { return column[static_cast<std::size_t>(k)]; };
  ASSERT_TRUE(ColumnRises(rows, value));
  EXPECT_FALSE(ColumnRises(1, value)) << "one row";
  const std::vector<double> falling = {0, 2, 1};
  EXPECT_FALSE(ColumnRises(3, [&](int32_t k) { return falling[static_cast<std::size_t>(k)]; }));
  const std::vector<double> gap = {0, NAN, 1};
  EXPECT_FALSE(ColumnRises(3, [&](int32_t k) { return gap[static_cast<std::size_t>(k)]; }));
  for (const int32_t last : {rows - 1, rows})
    for (const double target : {-1.0, 0.0, 0.5, 1.0, 1.5, 2.0, 5.0, 7.0, 9.0, 10.0, double(NAN)}) {
      const int32_t fromStart = FirstRowNotBelow(false, 0, last, target, value);
      for (int32_t start = -1; start <= rows + 1; ++start)
        EXPECT_EQ(FirstRowNotBelow(true, start, last, target, value), fromStart)
            << "target " << target << " from row " << start << ", last " << last;
    }

  TReach* reach =
      AreaTable(TInterpMode::Linear, {0, 1, 2, 3, 4}, {0, 2, 4, 4, 6}, {0, 1, 4, 4, 9});
  reach->BuildStageTable();
  ASSERT_TRUE(reach->StageColumnsRise());
  const auto rowCount = static_cast<int32_t>(reach->StageTable.size());
  for (const double depth : {0.0, 0.5, 1.0, 2.0, 2.5, 3.0})
    for (const double flow : {0.5, 1.0, 4.0, 6.0, 9.0, 12.0}) {
      TStageData expected = reach->PropertiesAtDepth(depth);
      int32_t fromStart = 1;
      reach->DeepenToCarry(flow, expected, false, fromStart);
      for (int32_t start = 0; start <= rowCount; ++start) {
        TStageData at = reach->PropertiesAtDepth(depth);
        int32_t row = start;
        reach->DeepenToCarry(flow, at, true, row);
        SCOPED_TRACE(testing::Message() << "depth " << depth << ", flow " << flow << ", row " << start);
        EXPECT_EQ(at.Depth, expected.Depth);
        EXPECT_EQ(at.Flow, expected.Flow);
        EXPECT_EQ(at.Area, expected.Area);
        EXPECT_EQ(at.Storage, expected.Storage);
        EXPECT_EQ(at.Velocity, expected.Velocity);
      }
    }
}

}  // namespace
