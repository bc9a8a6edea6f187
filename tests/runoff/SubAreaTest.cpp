// Tests of a subcatchment's area buckets: the pervious, impervious and unconnected split, the
// "% imp" split, weighted and adjusted CN and C, the unconnected-impervious blend against TR-55
// Figure 2-4, the AMC conversion and the Rational frequency factor.
#include "runoff/SubcatAreas.h"

#include <gtest/gtest.h>

#include "CommaLocale.h"
#include "SubcatTestHelpers.h"
#include "project/Hydro.h"

namespace {

// Areas compare in acres; 1e-9 acre is far below any area a user types.
constexpr double AreaTolerance = 1e-9;
// Curve numbers and coefficients are exact arithmetic on typed values; 1e-9 allows for rounding
// of the divisions only.
constexpr double ValueTolerance = 1e-9;

// The buckets report square feet; the expected values are easier to read in acres.
double Acres(double squareFeet) { return squareFeet / SquareFeetPerAcre; }

// TR-55 Figure 2-4: composite CN with unconnected impervious area (total impervious below 30%).
double Tr55CompositeCN(double perviousCN, double imperviousPercent, double unconnectedRatio) {
  // For CN 61 with 20% impervious, half of it unconnected: 61 + 0.2 x 37 x 0.75 = 66.55. A ratio
  // of 1 leaves half of the rise that connected paving would cause.
  return perviousCN + imperviousPercent / 100 * (98 - perviousCN) * (1 - 0.5 * unconnectedRatio);
}

// Each test adds a subcatchment, reads its totals, and often changes an option or a field and
// reads them again. The totals are cached, so changes go through setters or are followed by a call
// to Changed.
class SubAreaTest : public SubcatProjectTest {
protected:
  // Rounding to whole CNs would hide errors in the weighting. The field can be assigned directly
  // because no subcatchment, and so no cached total, exists yet.
  SubAreaTest() { Project.RoundCN = false; }
};

// CN 98 alone puts the area in the impervious bucket; the text holds no percentage. AreaFraction
// is the bucket's share of the whole subcatchment, here 1.
TEST_F(SubAreaTest, PavedParkingIsAllImpervious) {
  const TTotalArea t = AddSubcat("1S", {{1, 98, 0, "Paved parking, HSG B"}}).GetAreaTotals();
  EXPECT_NEAR(Acres(t.Impervious.Area), 1, AreaTolerance);
  EXPECT_EQ(t.Pervious.Area, 0);
  EXPECT_EQ(t.Impervious.WeightedCN, 98);
  EXPECT_EQ(t.Impervious.AreaFraction, 1);
  EXPECT_EQ(t.Total.AdjustedCN, 98);
  EXPECT_EQ(t.Total.CNAdjustments, "");
  EXPECT_TRUE(t.Valid);
}

// The given CN 74 is taken as the average of the whole area. The paved 35% takes 98, so the rest
// must have (74 - 34.3) / 0.65 = 61.08 for the two to average 74 again.
TEST_F(SubAreaTest, PercentImperviousSplitKeepsTheWeightedCN) {
  TSubcat& subcat = AddSubcat("1S", {{1, 74, 0, "Lawn 35% imp"}});
  TTotalArea t = subcat.GetAreaTotals();
  EXPECT_NEAR(Acres(t.Impervious.Area), 0.35, AreaTolerance);
  EXPECT_EQ(t.Impervious.WeightedCN, 98);
  EXPECT_NEAR(Acres(t.Pervious.Area), 0.65, AreaTolerance);
  EXPECT_NEAR(t.Pervious.WeightedCN, (74 - 98 * 0.35) / 0.65, ValueTolerance);
  EXPECT_NEAR(t.Pervious.WeightedCN, 61.08, 0.005);
  EXPECT_NEAR(t.Total.WeightedCN, 74, ValueTolerance);
  // Rounded, the bucket keeps its exact value beside the rounded one.
  Project.SetRoundCN(true);
  t = subcat.GetAreaTotals();
  EXPECT_EQ(t.Pervious.WeightedCN, 61);
  EXPECT_NEAR(t.Pervious.UnroundedCN, 61.0769, 0.0001);
}

// The plain average is 0.8 x 61 + 0.2 x 98 = 68.4, and the blend lowers it to 66.55 because half
// of the paving drains over lawn. WeightedCN keeps the average; AdjustedCN takes the blend and the
// note "UI " marks it.
TEST_F(SubAreaTest, UnconnectedImperviousBlendMatchesTr55) {
  // 20% impervious, half of it unconnected roofs, lawn at CN 61: TR-55 gives 66.55.
  TSubcat& subcat = AddSubcat("1S", {{0.8, 61, 0, "Lawn, HSG B"},
                                     {0.1, 98, 0, "Driveway, HSG B"},
                                     {0.1, 98, 0, "Roofs, unconnected"}});
  TTotalArea t = subcat.GetAreaTotals();
  EXPECT_NEAR(Acres(t.Unconnected.Area), 0.1, AreaTolerance);
  // For this bucket the fraction is a share of the impervious area, 0.1 of 0.2, and not of the
  // subcatchment. It is the ratio that the blend uses.
  EXPECT_NEAR(t.Unconnected.AreaFraction, 0.5, ValueTolerance);
  // The unconnected roofs are counted in the impervious area too, so adding the two buckets would
  // count them twice.
  EXPECT_NEAR(Acres(t.Impervious.Area), 0.2, AreaTolerance);
  EXPECT_NEAR(t.Total.AdjustedCN, Tr55CompositeCN(61, 20, 0.5), ValueTolerance);
  EXPECT_NEAR(t.Total.AdjustedCN, 66.55, ValueTolerance);
  EXPECT_NEAR(t.Total.WeightedCN, 68.4, ValueTolerance);
  EXPECT_EQ(t.Total.CNAdjustments, "UI ");
  EXPECT_EQ(t.Pervious.CNAdjustments, "");

  Project.SetRoundCN(true);
  t = subcat.GetAreaTotals();
  EXPECT_EQ(t.Total.AdjustedCN, 67);  // the blend of unrounded values, then rounded

  // From 30% impervious on, TR-55 uses the connected composite: no blend.
  subcat.SetFloatField(subcat.GetSubArea(0).Area, 0.7 * SquareFeetPerAcre);
  t = subcat.GetAreaTotals();
  // 0.2 of 0.9 acre is 22%, still below the limit, so the blend stays.
  EXPECT_NEAR(t.Impervious.AreaFraction, 0.2 / 0.9, ValueTolerance);
  EXPECT_EQ(t.Total.CNAdjustments, "UI ");
  // 0.2 of 0.6 acre is 33%, past the limit, so the adjusted CN falls back to the plain average.
  subcat.SetFloatField(subcat.GetSubArea(0).Area, 0.4 * SquareFeetPerAcre);
  t = subcat.GetAreaTotals();
  EXPECT_EQ(t.Total.CNAdjustments, "");
  EXPECT_EQ(t.Total.AdjustedCN, t.Total.WeightedCN);
}

// With split CNs the pervious and impervious parts are kept apart, so there is no composite to
// blend and the unconnected bucket stays empty. The roof counts as impervious until UIasPer moves
// it, with its area, to the pervious side.
TEST_F(SubAreaTest, SplitCNSendsUnconnectedAreaByUIasPer) {
  const std::vector<TSubArea> areas = {{0.8, 61, 0, "Lawn"}, {0.2, 98, 0, "Roof unconnected"}};
  TSubcat& subcat = AddSubcat("1S", areas);
  Project.SetSplitCN(true);
  TTotalArea t = subcat.GetAreaTotals();
  EXPECT_NEAR(Acres(t.Impervious.Area), 0.2, AreaTolerance);
  EXPECT_EQ(t.Unconnected.Area, 0);
  EXPECT_EQ(t.Total.CNAdjustments, "");
  Project.SetUIasPer(true);
  t = subcat.GetAreaTotals();
  EXPECT_NEAR(Acres(t.Pervious.Area), 1, AreaTolerance);
  EXPECT_EQ(t.Impervious.Area, 0);
}

// The conversion changes AdjustedCN only; WeightedCN keeps the value for normal conditions so that
// both can be reported.
TEST_F(SubAreaTest, AntecedentMoistureConversion) {
  TSubcat& subcat = AddSubcat("1S", {{1, 61, 0, "Lawn"}});
  EXPECT_EQ(subcat.GetAreaTotals().Total.AdjustedCN, 61);  // AMC 2 leaves it
  SetEventAMC(4);
  TTotalArea t = subcat.GetAreaTotals();
  EXPECT_EQ(t.Total.AdjustedCN, 98);
  EXPECT_EQ(t.Total.WeightedCN, 61);
  EXPECT_EQ(t.Total.CNAdjustments, "AMC ");
  // AMC I of CN 80 by the Hawkins approximation of NEH 630 Table 10-1: 80 / (2.281 - 0.01281 x 80).
  subcat.SetFloatField(subcat.GetSubArea(0).CN, 80);
  SetEventAMC(1);
  // The formula gives 80 / 1.2562, about 63.68. The tolerance is wider than elsewhere because the
  // table is compared with an approximation.
  EXPECT_NEAR(subcat.GetAreaTotals().Total.AdjustedCN, 80 / (2.281 - 0.01281 * 80), 0.005);
  // The highest CN of the table converts to the table's own value.
  subcat.SetFloatField(subcat.GetSubArea(0).CN, 100);
  SetEventAMC(3);
  EXPECT_EQ(subcat.GetAreaTotals().Total.AdjustedCN, 100);
  // Setting the value raises nothing; the exception comes when the totals are next computed.
  SetEventAMC(5);
  EXPECT_THROW(subcat.GetAreaTotals(), Exception);
}

// Each adjustment appends its own mark with a trailing space, the moisture conversion first.
// Condition 4 raises the lawn to 98, so the blend has 98 on both sides and leaves 98.
TEST_F(SubAreaTest, AmcAndBlendNoteBothInOrder) {
  TSubcat& subcat =
      AddSubcat("1S", {{0.8, 61, 0, "Lawn"}, {0.1, 98, 0, "Walk"}, {0.1, 98, 0, "Roof, unconnected"}});
  SetEventAMC(4);
  const TTotalArea t = subcat.GetAreaTotals();
  EXPECT_EQ(t.Total.CNAdjustments, "AMC UI ");
  EXPECT_EQ(t.Total.AdjustedCN, 98);
}

// In this method C decides: 0.95 goes to the impervious bucket and the average is (0.95 + 0.3) / 2
// = 0.625. With the lawn at 0.85 the average is 0.9, and the frequency factor makes it 1.125,
// which is capped at 1 because no more than the whole rainfall can run off.
TEST_F(SubAreaTest, RationalCoefficientsAndFrequencyFactor) {
  Project.RunoffMethod = TRunoffMethod::Rational;
  TSubcat& subcat = AddSubcat("1S", {{1, 0, 0.95, "Roof"}, {1, 0, 0.3, "Lawn"}});
  TTotalArea t = subcat.GetAreaTotals();
  EXPECT_NEAR(Acres(t.Impervious.Area), 1, AreaTolerance);
  EXPECT_NEAR(t.Total.WeightedC, 0.625, ValueTolerance);
  EXPECT_EQ(t.Total.CAdjustments, "");
  subcat.SetFloatField(subcat.GetSubArea(1).C, 0.85);
  Project.RatFreq = 1.25;
  // RatFreq was assigned directly, so the project has to be told of the change before the totals
  // are read again.
  Project.Changed(false, true, true);
  t = subcat.GetAreaTotals();
  EXPECT_NEAR(t.Total.WeightedC, 0.9, ValueTolerance);
  EXPECT_EQ(t.Total.AdjustedC, 1);
  EXPECT_EQ(t.Total.CAdjustments, "Frequency ");
}

// The percentage still splits the area, but a sub-area with no C gives both parts 0. No
// coefficient for paving is made up for the impervious part.
TEST_F(SubAreaTest, PercentImperviousWithoutCoefficientGivesNoCoefficient) {
  Project.RunoffMethod = TRunoffMethod::Rational;
  const TTotalArea t = AddSubcat("1S", {{2, 0, 0, "Yard 25% imp"}}).GetAreaTotals();
  EXPECT_NEAR(Acres(t.Impervious.Area), 0.5, AreaTolerance);
  EXPECT_EQ(t.Impervious.WeightedC, 0);
  EXPECT_EQ(t.Pervious.WeightedC, 0);
}

// A sub-area without a CN adds nothing to the sum but keeps its area in the divisor: (80 + 0) / 2
// = 40. The gap therefore lowers the result instead of being skipped.
TEST_F(SubAreaTest, MissingValuesCountInTheDivisor) {
  Project.SetWeightedQ(true);
  const TTotalArea t = AddSubcat("1S", {{1, 80, 0, "Meadow"}, {1, 0, 0, "Unknown"}}).GetAreaTotals();
  EXPECT_EQ(t.Total.WeightedCN, 40);
  // Stops the test here if the list is short, since the lines below index into it.
  ASSERT_EQ(t.PerSubArea.size(), 2u);
  EXPECT_EQ(t.PerSubArea[0].WeightedCN, 80);
  EXPECT_EQ(t.PerSubArea[1].WeightedCN, 0);
  EXPECT_NEAR(t.PerSubArea[1].AreaFraction, 0.5, ValueTolerance);
}

// With a total area of zero the averages and fractions must come out as 0, not as the NaN of a
// division by zero.
TEST_F(SubAreaTest, NoSubAreasGiveEmptyBuckets) {
  TSubcat& subcat = AddSubcat("1S", {});
  const TTotalArea t = subcat.GetAreaTotals();
  EXPECT_EQ(t.Total.Area, 0);
  EXPECT_EQ(t.Total.AdjustedCN, 0);
  EXPECT_EQ(t.Total.AreaFraction, 0);
  EXPECT_TRUE(t.PerSubArea.empty());
  EXPECT_FALSE(subcat.IsDescribed());
}

// Reads the totals between changes, so a stale cache would show up as the earlier value: 74.4,
// then 74 once rounding is on, then 80 after the field is edited.
TEST_F(SubAreaTest, CacheFollowsChangesOfNodeAndProject) {
  TSubcat& subcat = AddSubcat("1S", {{1, 74.4, 0, "Lawn"}});
  EXPECT_NEAR(subcat.GetAreaTotals().Total.WeightedCN, 74.4, ValueTolerance);
  Project.SetRoundCN(true);  // a project option invalidates every node's cache
  EXPECT_EQ(subcat.GetAreaTotals().Total.WeightedCN, 74);
  subcat.SetFloatField(subcat.GetSubArea(0).CN, 80);
  EXPECT_EQ(subcat.WeightedCN(), 80);
  THydroArea area;
  subcat.GetArea(area);
  EXPECT_NEAR(Acres(area.Total), 1, AreaTolerance);
  EXPECT_NEAR(Acres(area.Pervious), 1, AreaTolerance);
  EXPECT_EQ(area.Impervious, 0);
}

// Order of the rules: no area gives 0; a percentage in the text decides next, even an unreadable
// one, so "Roof% imp" gives 0 despite its CN 98. Without such text CN 98 counts as impervious, and
// under the Rational method a C from 0.70 up does too. Outside that method C has no say, as the
// gravel case with C 0.95 shows.
TEST_F(SubAreaTest, ImperviousFractionOfOneSubArea) {
  struct TCase {
    const char* Name;
    TRunoffMethod Method;
    TSubArea SubArea;
    double Expected;
  } cases[] = {
      {"percent in the text", TRunoffMethod::ScsTr20, {1, 74, 0, "Lawn 35% imp"}, 0.35},
      {"fully impervious by percent", TRunoffMethod::ScsTr20, {1, 61, 0, "Lawn 100% imp"}, 1},
      {"decimal percent", TRunoffMethod::ScsTr20, {1, 74, 0, "Lots 12.5% imp"}, 0.125},
      {"no number before it", TRunoffMethod::ScsTr20, {1, 98, 0, "Roof% imp"}, 0},
      {"not a number", TRunoffMethod::ScsTr20, {1, 98, 0, "Lot 1.2.3% imp"}, 0},
      {"CN 98", TRunoffMethod::ScsTr20, {1, 98, 0, "Roof"}, 1},
      {"CN below 98", TRunoffMethod::Sbuh, {1, 97.9, 0.95, "Gravel"}, 0},
      {"Rational C 0.95", TRunoffMethod::Rational, {1, 0, 0.95, "Roof"}, 1},
      // FHWA HEC-22 Table 3-1: paving and roofs from C 0.70, lawns and parks at most 0.35.
      {"Rational C 0.9, asphalt", TRunoffMethod::Rational, {1, 0, 0.9, "Asphalt"}, 1},
      {"Rational C 0.70, the least of paving", TRunoffMethod::Rational, {1, 0, 0.7, "Brick"}, 1},
      {"Rational C 0.35, the most of lawns", TRunoffMethod::Rational, {1, 0, 0.35, "Lawn"}, 0},
      {"Rational C of a mixed use below paving", TRunoffMethod::Rational, {1, 0, 0.6, "Lots"}, 0},
      {"Rational with an impervious cover's CN", TRunoffMethod::Rational, {1, 98, 0.5, "Roof"}, 1},
      {"no area", TRunoffMethod::ScsTr20, {0, 98, 0, "Roof 50% imp"}, 0},
  };
  // The sub-areas under test are passed in separately; this empty subcatchment only supplies the
  // project and its runoff method.
  TSubcat& subcat = AddSubcat("1S", {});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Project.RunoffMethod = c.Method;
    EXPECT_NEAR(SubAreaImperviousFraction(subcat, c.SubArea), c.Expected, 1e-12);
  }
}

// An index such as "L1C" is the table key plus the soil group, which picks one of the four CNs:
// 39, 61, 74, 80 for A to D, so C gives 74. Without an index, the description with its "HSG"
// ending is matched against the table instead.
TEST_F(SubAreaTest, GroundCoversFillMissingValues) {
  TGroundList table(1);  // row 0: the headings
  AppendGroundEntry(ParseGroundEntry("L1,,Good,39,61,74,80,Lawn,Open space,,,,", false, goProject),
                    table);
  AppendGroundEntry(ParseGroundEntry("P1,,,98,98,98,98,Paved parking,Paved,,,,", false, goProject),
                    table);
  // The full description is set by hand here; it is the text that "Lawn, Good, HSG D" is matched
  // against.
  table[1].FullDesc.Text = "Lawn, Good";
  TSubcat& subcat = AddSubcat("1S", {{1, 0, 0, "", "L1C"},
                                     {1, 70, 0, "Mine", "L1B", "Park"},
                                     {1, 0, 0, "Lawn, Good, HSG D"},
                                     {1, 75, 0, "Paved parking, HSG A"},
                                     {1, 0, 0, "Gravel, HSG B"},
                                     {1, 0, 0, "", "Z9A"}});
  // In this first pass only gaps are filled: a CN, description or land use that the user entered
  // stays. Entries that match no row keep CN 0, and an unknown index such as "Z9A" is left in
  // place.
  subcat.AssignGroundCovers(table, true, false);
  struct TExpected {
    double CN;
    const char* Desc;
    const char* CNindex;
    const char* LandUse;
  } expected[] = {{74, "Lawn, Good, HSG C", "L1C", "Open space"},
                  {70, "Mine", "L1B", "Park"},
                  {80, "Lawn, Good, HSG D", "L1D", "Open space"},
                  {75, "Paved parking, HSG A", "", ""},  // a CN of its own, not forced
                  {0, "Gravel, HSG B", "", ""},
                  {0, "", "Z9A", ""}};
  for (int i = 0; i < subcat.SubAreaCount(); ++i) {
    SCOPED_TRACE(i);
    const TSubArea& s = subcat.GetSubArea(i);
    EXPECT_EQ(s.CN, expected[i].CN);
    EXPECT_EQ(s.Desc, expected[i].Desc);
    EXPECT_EQ(s.CNindex, expected[i].CNindex);
    EXPECT_EQ(s.LandUse, expected[i].LandUse);
  }
  // Set by hand so that the next line can show that changed covers mark the results as out of
  // date.
  subcat.Calculated = true;
  // The forced pass overwrites entered CNs and descriptions: "Mine" with CN 70 becomes the table's
  // lawn with 61. Land use "Park" survives even this. The paved row, left alone before, now gets
  // its index and CN 98.
  subcat.AssignGroundCovers(table, false, true);
  EXPECT_FALSE(subcat.Calculated);
  EXPECT_EQ(subcat.GetSubArea(1).CN, 61);
  EXPECT_EQ(subcat.GetSubArea(1).Desc, "Lawn, Good, HSG B");
  EXPECT_EQ(subcat.GetSubArea(1).LandUse, "Park");
  EXPECT_EQ(subcat.GetSubArea(3).CNindex, "P1A");
  EXPECT_EQ(subcat.GetSubArea(3).CN, 98);
  // A letter outside the four soil groups returns 0, the same as a missing CN.
  EXPECT_EQ(GroundEntryCN(table[1], 'E'), 0);
}

TEST_F(SubAreaTest, PercentIsReadTheSameUnderACommaLocale) {
  // Declared before the subcatchment is created, so the text is read under the changed locale.
  // There is no skip: where no such locale is installed, the expected 0.125 acre holds just the
  // same.
  TCommaLocale comma;
  TSubcat& subcat = AddSubcat("1S", {{1, 80, 0, "Lots 12.5% imp"}});
  EXPECT_NEAR(Acres(subcat.GetAreaTotals().Impervious.Area), 0.125, AreaTolerance);
}

}  // namespace
