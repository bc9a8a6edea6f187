// Tests of land-use totals and pollutant loading: the sorted list, totals over sub-areas, the
// project's summary, the loads of each loading mode and the table captions.
#include "runoff/LandUse.h"

#include <gtest/gtest.h>

#include "SubcatTestHelpers.h"
#include "project/ProjectFile.h"

namespace {

// Loads and depths are sums of a few products; 1e-9 relative covers their rounding.
constexpr double Relative = 1e-9;
constexpr double Inch = 1.0 / 12;  // feet

// The Simple Method's load in pounds (Schueler, 1987): L = 0.2266 R C A for R inches of runoff,
// C mg/L and A acres. Its 0.2266 rounds 0.22655: loads agree within 3 parts in 10,000.
double SimpleMethodPounds(double mgPerLitre, double runoffInches, double acres) {
  return 0.2266 * runoffInches * mgPerLitre * acres;
}
constexpr double SimpleMethodRounding = 3e-4;

class LandUseTest : public SubcatProjectTest {
protected:
  // The project's table: concentrations (calculation units) of two pollutants per land use.
  void SetTable() {
    Project.AddPollutant("TSS");
    Project.AddPollutant("TP");
    TLandUse* residential = Project.LandUses.Find("Residential", true);
    residential->AppendConcentration(0.005);
    residential->AppendConcentration(0.00002);
    TLandUse* commercial = Project.LandUses.Find("Commercial", true);
    commercial->AppendConcentration(0.008);
    commercial->AppendConcentration(0.00003);
  }
};

TEST_F(LandUseTest, FindKeepsNamesSortedWithoutRegardToCase) {
  TLandUses list;
  EXPECT_EQ(list.Find("Woods", false), nullptr);
  EXPECT_EQ(list.Find("", true), nullptr);
  list.Find("Woods", true);
  list.Find("commercial", true);
  list.Find("Residential", true);
  EXPECT_EQ(list.Find("COMMERCIAL", true)->Name, "commercial");
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.GetItem(0).Name, "commercial");
  EXPECT_EQ(list.GetItem(1).Name, "Residential");
  EXPECT_EQ(list.GetItem(2).Name, "Woods");
  // A list filled out of order by a reader still finds its names.
  list.Items.push_back(TLandUse{"Apple"});
  EXPECT_EQ(list.Find("apple"), &list.Items.back());
}

TEST_F(LandUseTest, ArraysReadZeroBeyondTheirEndAndGrowOnWriting) {
  TLandUse landUse{"Park"};
  EXPECT_EQ(landUse.GetConcentration(3), 0);
  EXPECT_EQ(landUse.AppendConcentration(1.5), 0);
  landUse.SetLoad(2, 7);
  EXPECT_EQ(landUse.Loads, (TDynamicRealArray{0, 0, 7}));
  EXPECT_EQ(landUse.GetLoad(-1), 0);
}

TEST_F(LandUseTest, TotalsOverSubAreas) {
  TSubcat& a = AddSubcat("1S", {{2, 98, 0, "Roofs", "", "Commercial"},
                                {1, 61, 0, "Lawn 100% imp", "", "commercial"},
                                {1, 61, 0, "Lawn"}});
  TSubcat& b = AddSubcat("2S", {{1, 74, 0, "Lots 20% imp", "", "Commercial"}});
  TLandUses list(&Project);
  for (TSubcat* subcat : {&a, &b})
    for (int i = 0; i < subcat->SubAreaCount(); ++i) list.AddSubArea(*subcat, i);
  ASSERT_EQ(list.Count(), 2);
  const TLandUse& commercial = list.GetItem(1);
  EXPECT_EQ(commercial.Name, "Commercial");
  EXPECT_EQ(commercial.Subcats, "1S, 2S");
  EXPECT_NEAR(commercial.Totals.Area, 4 * SquareFeetPerAcre, 1e-6);
  EXPECT_NEAR(commercial.Totals.ImpArea, 3.2 * SquareFeetPerAcre, 1e-6);
  EXPECT_NEAR(commercial.Totals.ImpFraction, 0.8, Relative);
  EXPECT_EQ(list.GetItem(0).Name, UndefinedLandUse);
  EXPECT_EQ(list.GetItem(0).Totals.ImpFraction, 0);
  EXPECT_NEAR(list.Totals.ImpFraction, 3.2 / 5, Relative);
}

TEST_F(LandUseTest, SimpleMethodLoadsBySubcatLandUse) {
  SetTable();
  Project.LoadingMode = TPollutantMode::SubcatLandUse;
  Project.LoadingRain = 1 * Inch;
  Project.LoadingFactor = 0.9;
  // Residential 40% impervious on 5 acres, and a land use the table does not know.
  TSubcat& subcat = AddSubcat("1S", {{2, 98, 0, "Roofs", "", "Residential"},
                                     {3, 61, 0, "Lawn", "", "Residential"},
                                     {1, 55, 0, "Woods", "", "Forest"}});
  TLandUses& list = subcat.LandUses();
  for (int i = 0; i < subcat.SubAreaCount(); ++i) list.AddSubArea(subcat, i);
  list.ComputeLoading(0);
  const TLandUse& residential = *list.Find("Residential");
  EXPECT_NEAR(residential.Totals.Ia, 0.4, Relative);
  EXPECT_NEAR(residential.Totals.Rv, 0.41, Relative);
  EXPECT_NEAR(residential.Totals.Runoff / Inch, 0.369, Relative);  // 0.9 x 0.41 x 1 inch
  EXPECT_NEAR(residential.GetLoad(0), SimpleMethodPounds(0.005, 0.369, 5),
              SimpleMethodRounding * residential.GetLoad(0));
  EXPECT_NEAR(residential.GetLoad(1), SimpleMethodPounds(0.00002, 0.369, 5),
              SimpleMethodRounding * residential.GetLoad(1));
  const TLandUse& forest = *list.Find("Forest");
  EXPECT_EQ(forest.GetConcentration(0), 0);
  EXPECT_EQ(forest.GetLoad(1), 0);
  EXPECT_EQ(list.TotalLoad(0), residential.GetLoad(0));
  EXPECT_EQ(list.TotalLoad(5), 0);
}

TEST_F(LandUseTest, RunoffModeUsesTheComputedDepth) {
  SetTable();
  Project.LoadingMode = TPollutantMode::SubcatRunoff;
  TSubcat& subcat = AddSubcat("1S", {{1, 80, 0, "Lots", "", "Commercial"}});
  subcat.LandUses().AddSubArea(subcat, 0);
  subcat.LandUses().ComputeLoading(0.5 * Inch);
  const TLandUse& commercial = subcat.LandUses().GetItem(0);
  EXPECT_EQ(commercial.Totals.Rv, 0);
  EXPECT_EQ(commercial.Totals.Ia, 0);
  EXPECT_EQ(commercial.Totals.Runoff, 0.5 * Inch);
  EXPECT_NEAR(subcat.LandUses().TotalLoad(0), SimpleMethodPounds(0.008, 0.5, 1),
              SimpleMethodRounding * subcat.LandUses().TotalLoad(0));
}

TEST_F(LandUseTest, ProjectModesUseTheSummaryOfAllSubcatchments) {
  SetTable();
  Project.LoadingRain = 1 * Inch;
  TSubcat& a = AddSubcat("1S", {{1, 98, 0, "Roof", "", "Commercial"}});
  AddSubcat("2S", {{3, 61, 0, "Lawn", "", "Residential"}});
  a.LandUses().AddSubArea(a, 0);

  Project.LoadingMode = TPollutantMode::Project;
  a.LandUses().ComputeLoading(0);
  EXPECT_NEAR(a.LandUses().GetItem(0).Totals.Ia, 0.25, Relative);  // 1 of 4 acres
  Project.LoadingMode = TPollutantMode::LandUse;
  a.LandUses().ComputeLoading(0);
  EXPECT_EQ(a.LandUses().GetItem(0).Totals.Ia, 1);
  EXPECT_EQ(LandUseImpFraction(Project, "Nowhere"), 0);
  EXPECT_EQ(Project.LandUseSummary.Count(), 2);

  // A change of any subcatchment drops the summary; it is built again on demand.
  a.SetFloatField(a.GetSubArea(0).Area, 3 * SquareFeetPerAcre);
  EXPECT_TRUE(Project.LandUseSummary.IsEmpty());
  EXPECT_NEAR(LandUseImpFraction(Project, {}), 0.5, Relative);
}

TEST_F(LandUseTest, Captions) {
  SetTable();
  Project.LoadingRain = 1 * Inch;
  Project.LoadingFactor = 0.9;
  TLandUses list(&Project);
  TCaptionLines caption;
  list.LoadingCaption(*Project.ReportUnits, caption);
  EXPECT_EQ(caption.Lines[0], "Pollutant Loading");
  TSubcat& subcat = AddSubcat("1S", {{1, 98, 0, "Roof"}, {1, 61, 0, "Lawn"}});
  list.AddSubArea(subcat, 0);
  list.AddSubArea(subcat, 1);
  Project.LoadingMode = TPollutantMode::Subcat;
  list.ComputeLoading(0);
  list.LoadingCaption(*Project.ReportUnits, caption);
  EXPECT_EQ(caption.Lines[0], "Pollutant Loading for 1.00\" Rainfall, Pj=0.9");
  EXPECT_EQ(caption.Lines[1], "Subcat 50.0% Impervious");
  EXPECT_EQ(caption.Lines[2], ",  Rv= 0.50,  Runoff= 0.45\"");
  Project.LoadingMode = TPollutantMode::SubcatRunoff;
  list.ComputeLoading(0.25 * Inch);
  list.LoadingCaption(*Project.ReportUnits, caption);
  EXPECT_EQ(caption.Lines[0], "Pollutant Loading for 0.25\" runoff");
  EXPECT_EQ(caption.Lines[1], "");
}

TEST_F(LandUseTest, SmallProjectFromItsFile) {
  const TStringList text = {
      "[Pluvexis]", "FileUnits=English", "Loading=True", "LandUse=True",
      "LoadingMode=SubcatLandUse", "LoadingRain=0.0833333333333333", "LoadingFactor=0.9", "",
      "[LANDUSE]", "Pollutants= TSS TP", "Residential= 10 0.5", "Commercial= 20 1", "",
      "[NODE]", "Number=1S", "Type=Subcat", "[AREA]", "Area=87120", "CN=98", "Desc=Roofs",
      "LandUse=Residential", "[AREA]", "Area=130680", "CN=61", "Desc=Lawn, HSG B",
      "LandUse=Residential", "[AREA]", "Area=43560", "CN=74", "Desc=Lots 50% imp",
      "LandUse=Commercial"};
  LoadProjectFromStrings(Project, text, lmSkipDuplicates, lsAllSections);
  auto& subcat = static_cast<TSubcat&>(*Project.FindNode("1S"));
  for (int i = 0; i < subcat.SubAreaCount(); ++i) subcat.LandUses().AddSubArea(subcat, i);
  subcat.LandUses().ComputeLoading(0);
  ASSERT_EQ(subcat.LandUses().Count(), 2);
  const TLandUse& commercial = subcat.LandUses().GetItem(0);
  const TLandUse& residential = subcat.LandUses().GetItem(1);
  EXPECT_NEAR(residential.Totals.ImpFraction, 0.4, Relative);
  EXPECT_NEAR(commercial.Totals.ImpFraction, 0.5, Relative);
  // Depths 0.9 x (0.05 + 0.9 Ia) x P: 0.369 P and 0.45 P; loads scale with concentration and area.
  const double rain = Project.LoadingRain;
  EXPECT_NEAR(rain, 1 * Inch, 1e-15);
  EXPECT_NEAR(residential.Totals.Runoff, 0.369 * rain, 1e-15);
  const double tss = Project.LandUses.Find("Residential")->GetConcentration(0);
  const double tp = Project.LandUses.Find("Commercial")->GetConcentration(1);
  EXPECT_NEAR(residential.GetLoad(0), SimpleMethodPounds(tss, 0.369 * rain / Inch, 5),
              SimpleMethodRounding * residential.GetLoad(0));
  EXPECT_NEAR(commercial.GetLoad(1), SimpleMethodPounds(tp, 0.45 * rain / Inch, 1),
              SimpleMethodRounding * commercial.GetLoad(1));
  EXPECT_NEAR(subcat.LandUses().TotalLoad(0), residential.GetLoad(0) + commercial.GetLoad(0),
              Relative * subcat.LandUses().TotalLoad(0));
  EXPECT_NEAR(subcat.LandUses().Totals.Area, 6 * SquareFeetPerAcre, 1e-6);
}

// A metric project weighs its loads in kilograms. By hand: Ia = 8,000 / 20,000 m2 = 0.4,
// Rv = 0.05 + 0.9 x 0.4 = 0.41, R = 0.9 x 0.41 x 25 mm = 9.225 mm; TSS 100 mg/L over 2 ha gives
// 100 mg/L x 0.009225 m x 20,000 m2 = 100 x 184.5 m3 x 1,000 L/m3 = 18,450,000 mg = 18.45 kg,
// as the metric Simple Method has it: L = 0.01 R C A kg for R mm, C mg/L and A ha
// (0.01 x 9.225 x 100 x 2 = 18.45). TP at 0.5 mg/L: 0.09225 kg.
TEST_F(LandUseTest, MetricLoadsAreKilograms) {
  const TStringList text = {
      "[Pluvexis]", "FileUnits=Metric", "CalcUnits=Metric", "Loading=True", "LandUse=True",
      "LoadingMode=SubcatLandUse", "LoadingRain=0.025", "LoadingFactor=0.9", "",
      "[LANDUSE]", "Pollutants= TSS TP", "Residential= 100 0.5", "",
      "[NODE]", "Number=1S", "Type=Subcat", "[AREA]", "Area=8000", "CN=98", "Desc=Roofs",
      "LandUse=Residential", "[AREA]", "Area=12000", "CN=61", "Desc=Lawn, HSG B",
      "LandUse=Residential"};
  LoadProjectFromStrings(Project, text, lmSkipDuplicates, lsAllSections);
  ASSERT_EQ(Project.CalcSystem, TUnitsSystem::Metric);
  auto& subcat = static_cast<TSubcat&>(*Project.FindNode("1S"));
  for (int i = 0; i < subcat.SubAreaCount(); ++i) subcat.LandUses().AddSubArea(subcat, i);
  subcat.LandUses().ComputeLoading(0);
  const TLandUse& residential = *subcat.LandUses().Find("Residential");
  EXPECT_NEAR(residential.Totals.Runoff, 0.009225, Relative * 0.009225);  // metres
  EXPECT_NEAR(residential.GetLoad(0), 18.45, Relative * 18.45);
  EXPECT_NEAR(residential.GetLoad(1), 0.09225, Relative * 0.09225);
}

}  // namespace
