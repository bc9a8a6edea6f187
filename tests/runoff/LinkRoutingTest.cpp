// Links in a calculation: threshold, limit, multiplier, time window, slice and lag on the primary
// outflow with the rest diverted; manual and file sources by rain event; tidal, tabled and fixed
// elevations; the three routing modes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "LinkTestHelpers.h"
#include "project/Futils.h"
#include "project/Uunits.h"
#include "runoff/ExtData.h"

namespace {

constexpr double Hour = 3600;

class LinkRoutingTest : public LinkProjectTest {
protected:
  static std::vector<double> Ordinates(const THydro& hydro) {
    return hydro.Values();
  }
  // The last message the user was shown, with its help context.
  TRaised LastDialog() const {
    if (Dialogs.Requests.empty()) return {};
    return TRaised{Dialogs.Requests.back().Text, Dialogs.Requests.back().HelpContext};
  }
};

// A steady 12 cfs through a link with each set of rules (grid of 11 ordinates). A secondary of -1
// means the link has no secondary outflow.
TEST_F(LinkRoutingTest, RulesSplitASteadyInflowBetweenPrimaryAndSecondary) {
  struct TCase {
    const char* Name;
    std::function<void(TLink&)> Rules;
    double Primary;
    double Secondary;
  };
  const std::vector<TCase> cases = {
      {"no rules pass everything", [](TLink&) {}, 12, -1},
      {"a threshold of 5 passes 7 and diverts 5", [](TLink& l) { l.SetThreshold(5); }, 7, 5},
      {"a limit caps the primary", [](TLink& l) { l.SetFlowLimit(10); }, 10, 2},
      {"the threshold comes off before the limit",
       [](TLink& l) {
         l.SetThreshold(5);
         l.SetFlowLimit(4);
       },
       4, 8},
      {"a multiplier of 0.6 diverts 40%", [](TLink& l) { l.SetDischargeMultiplier(0.6); }, 7.2, 4.8},
      {"a multiplier of 1.5 diverts nothing", [](TLink& l) { l.SetDischargeMultiplier(1.5); }, 18, -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TLink& link = AddSourceLink("1L", Constant(12));
    c.Rules(link);
    Calculate(link);
    const THydro& primary = link.GetOutflow(1);
    const THydro& secondary = link.GetOutflow(2);
    ASSERT_EQ(primary.Count(), 11);
    EXPECT_EQ(link.HasOutflow(2), c.Secondary >= 0);
    EXPECT_EQ(secondary.Count(), c.Secondary >= 0 ? 11 : 0);
    for (int32_t k = 0; k < primary.Count(); ++k) {
      EXPECT_NEAR(primary.GetValue(k), c.Primary, 1e-12) << k;  // one product's rounding
      if (c.Secondary >= 0) {
        EXPECT_NEAR(secondary.GetValue(k), c.Secondary, 1e-12) << k;
      }
    }
    Project.Nodes.Delete(&link);
  }
}

TEST_F(LinkRoutingTest, UpstreamFlowReachesTheLinkThroughItsInflow) {
  TLink& upstream = AddSourceLink("1L", Constant(12));
  TLink& link = AddLink("2L");
  upstream.SetOutflow(1, "2L");
  link.SetThreshold(5);
  Calculate(link);
  EXPECT_EQ(Ordinates(*link.Inflow), Constant(12));
  EXPECT_EQ(Ordinates(link.GetOutflow(1)), Constant(7));
  EXPECT_EQ(Ordinates(link.GetOutflow(2)), Constant(5));
  EXPECT_FALSE(HasMessage(link, "[43] Hint: Has no inflow (Outflow=Zero)"));
}

// Start and end act on the interval from an ordinate's time to the next: with 0.1 h steps from
// 9.5 h, a start or end at 9.95 h cuts the interval of the 9.9 h ordinate in half.
TEST_F(LinkRoutingTest, StartAndEndTimesPassTheShareOfACutInterval) {
  SetGrid(9.5 * Hour, 10.5 * Hour, 0.1 * Hour);
  const double cut = 9.9 * Hour + 180;  // 9.95 h
  struct TCase {
    const char* Name;
    std::function<void(TLink&)> Rules;
    std::vector<double> Primary;  // 9.5 h to 10.5 h
  };
  const std::vector<TCase> cases = {
      {"from 9.95 h", [&](TLink& l) { l.SetTimeStart(cut); }, {0, 0, 0, 0, 6, 12, 12, 12, 12, 12, 12}},
      {"until 9.95 h", [&](TLink& l) { l.SetTimeEnd(cut); }, {12, 12, 12, 12, 6, 0, 0, 0, 0, 0, 0}},
      {"both", [&](TLink& l) {
         l.SetTimeStart(9.6 * Hour);
         l.SetTimeEnd(cut);
       },
       {0, 12, 12, 12, 6, 0, 0, 0, 0, 0, 0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TLink& link = AddSourceLink("1L", Constant(12));
    c.Rules(link);
    Calculate(link);
    ASSERT_EQ(link.GetOutflow(1).Count(), 11);
    for (int32_t k = 0; k < 11; ++k) {
      EXPECT_NEAR(link.GetOutflow(1).GetValue(k), c.Primary[k], 1e-9) << k;  // time rounding
      EXPECT_NEAR(link.GetOutflow(2).GetValue(k), 12 - c.Primary[k], 1e-9) << k;
    }
    Project.Nodes.Delete(&link);
  }
}

TEST_F(LinkRoutingTest, ASliceVolumeStopsThePrimaryOnceItHasPassed) {
  TLink& link = AddSourceLink("1L", Constant(12));
  link.SetSliceVolume(3 * 12 * 60);  // the first three ordinates' volume
  Calculate(link);
  const std::vector<double> primary = {12, 12, 12, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(Ordinates(link.GetOutflow(1)), primary);
  for (int32_t k = 0; k < 11; ++k) EXPECT_EQ(link.GetOutflow(2).GetValue(k), 12 - primary[k]);
}

TEST_F(LinkRoutingTest, ASliceSmallerThanAStepPassesWhatIsLeftAsAFlow) {
  TLink& link = AddSourceLink("1L", Constant(12));
  link.SetSliceVolume(1.5 * 12 * 60);
  Calculate(link);
  EXPECT_EQ(Ordinates(link.GetOutflow(1)), (std::vector<double>{12, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// A lag of a step and a half on a ramp of 10 cfs a step: the inflow interpolated 90 s earlier, and
// nothing before the inflow starts.
TEST_F(LinkRoutingTest, ALagDelaysTheInflowByInterpolation) {
  TLink& link = AddSourceLink("1L", {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100});
  link.SetTimeLag(90);
  Calculate(link);
  EXPECT_FALSE(link.IsDiverting());
  std::vector<double> expected = {0, 0};
  for (int k = 2; k <= 10; ++k) expected.push_back(10 * (k - 1.5));
  for (int32_t k = 0; k < 11; ++k) EXPECT_NEAR(link.GetOutflow(1).GetValue(k), expected[k], 1e-12) << k;
}

TEST_F(LinkRoutingTest, ATimeMultiplierStretchesTheSource) {
  TLink& link = AddLink("1L");
  THydros tables;
  tables.Add(FlowTable({0, 10, 20, 30}, 60));
  link.SetManualHydrographs(tables);
  link.SetTimeMultiplier(2);
  Calculate(link);
  EXPECT_EQ(link.Source->Dt(), 120);
  EXPECT_EQ(Ordinates(link.GetOutflow(1)), (std::vector<double>{0, 5, 10, 15, 20, 25, 30, 0, 0, 0, 0}));
}

// A gauge read every 40 s on a run every 120 s: read at the run's times alone, the 6 cfs at 40 s
// and the 9 cfs at 440 s would fall between them and the run would take in nothing. Each ordinate
// takes the source's mean over the step around it, and the run the source's whole volume.
TEST_F(LinkRoutingTest, ASourceOfShorterStepsKeepsItsVolumeOnTheRunsGrid) {
  SetGrid(0, 600, 120);
  TLink& link = AddLink("1L");
  THydros tables;
  const std::vector<double> gauge = {0, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0};
  tables.Add(FlowTable(gauge, 40));
  link.SetManualHydrographs(tables);
  Calculate(link);
  double volume = 0;
  for (const double flow : gauge) volume += flow * 40;
  EXPECT_NEAR(link.GetOutflow(1).GetVolume().Value, volume, 1e-9);
  // The step around 0 s (-60 to 60 s) holds the rise to 6 cfs at 40 s and the fall to 3 cfs at
  // 60 s; the 9 cfs peak lies in the step around 480 s.
  EXPECT_NEAR(link.GetOutflow(1).GetValue(0), (6 * 40 / 2.0 + (6 + 3) / 2.0 * 20) / 120, 1e-12);
  EXPECT_GT(link.GetOutflow(1).GetValue(4), 0);
}

// ---- Sources by rain event ----

TEST_F(LinkRoutingTest, ManualTablesAreChosenByTheCurrentEvent) {
  TLink& link = AddLink("1L");
  THydros tables;
  tables.Add(FlowTable({3, 3}, 600, 0, "2-yr"));
  tables.Add(FlowTable({8, 8}, 600, 0, "10-yr"));
  link.SetManualHydrographs(tables);
  struct TCase {
    const char* Event;
    double Flow;
  };
  for (const TCase& c : {TCase{"2-YR", 3}, TCase{"10-yr", 8}}) {
    SCOPED_TRACE(c.Event);
    SetCurrentEvent(c.Event);
    Calculate(link);
    EXPECT_EQ(Ordinates(link.GetOutflow(1)), Constant(c.Flow));
  }
  // Tables of other events only, and none for any event: no source flow.
  SetCurrentEvent("100-yr");
  Calculate(link);
  EXPECT_EQ(link.Inflow->Count(), 0);
  EXPECT_EQ(Ordinates(link.GetOutflow(1)), Constant(0));
  EXPECT_TRUE(HasMessage(link, "[43] Hint: Has no inflow (Outflow=Zero)"));
  // A table without an event serves every event that has none of its own.
  tables.Add(FlowTable({1, 1}, 600));
  link.SetManualHydrographs(tables);
  Calculate(link);
  EXPECT_EQ(Ordinates(link.GetOutflow(1)), Constant(1));
}

TEST_F(LinkRoutingTest, TheSourceAreaReachesTheOutflowAndTheListing) {
  TLink& source = AddLink("1L");
  std::unique_ptr<THydro> table = FlowTable(Constant(2), 60);
  table->SetArea(MakeHydroArea(0.25, 435600));
  THydros tables;
  tables.Add(std::move(table));
  source.SetManualHydrographs(tables);
  TLink& link = AddLink("2L");
  source.SetOutflow(1, "2L");
  Calculate(link);
  EXPECT_EQ(source.GetOutflow(1).Area().Total, 435600);
  EXPECT_EQ(link.Inflow->Area().Total, 435600);
  EXPECT_EQ(link.Inflow->Area().Impervious, 108900);
  EXPECT_EQ(source.GetListingDescription(), "Area= 435,600 sf  25.0% Imperv.");
  EXPECT_EQ(link.GetListingDescription(), "") << "no source of its own";
}

// A project folder file with three events' inflows; the link takes the current event's.
class LinkFileSourceTest : public LinkRoutingTest {
protected:
  LinkFileSourceTest() {
    WriteTestFile(Folder.Path + "Inflow.pxe", ReadFileToString(RunoffFixtures + "extdata/Events.pxe"));
    SetCurrentEvent("10-yr");
  }
};

TEST_F(LinkFileSourceTest, AFileHydrographIsTakenForTheCurrentEvent) {
  TLink& link = AddLink("1L");
  link.SetFileSource("Inflow.pxe", "Inflow");
  Calculate(link);
  // 0, 6, 12, 6, 0 every 600 s on a grid of 60 s to 600 s: the rising limb.
  std::vector<double> expected;
  for (int k = 0; k <= 10; ++k) expected.push_back(0.6 * k);
  for (int32_t k = 0; k < 11; ++k) EXPECT_NEAR(link.GetOutflow(1).GetValue(k), expected[k], 1e-12) << k;
  EXPECT_EQ(link.SourceEvent, "10-yr");
  EXPECT_EQ(link.GetOutflow(1).Area().Total, 435600) << "the file's area comes with the flow";
  EXPECT_EQ(link.GetListingResults(), "10-yr Inflow  Imported from  Inflow.pxe");
}

TEST_F(LinkFileSourceTest, MultiEventTakesTheHydrographNamedAfterTheEvent) {
  TLink& link = AddLink("1L");
  link.SetFileSource("Inflow.pxe", MultiEventName);
  Calculate(link);
  EXPECT_EQ(link.SourceEvent, "10-yr");
  // 1, 2, 3 from 300 s every 600 s.
  EXPECT_EQ(link.GetOutflow(1).GetValue(5), 1);
  EXPECT_NEAR(link.GetOutflow(1).GetValue(10), 1.5, 1e-12);
  EXPECT_EQ(link.GetOutflow(1).GetValue(0), 0) << "before the hydrograph starts";
}

TEST_F(LinkFileSourceTest, FileErrorsEndTheCalculationWithTheLinkNamed) {
  struct TCase {
    const char* Name;
    const char* File;
    const char* Hydro;
    std::string Message;
    int Help;
  };
  const std::vector<TCase> cases = {
      {"a missing file", "Gone.pxe", "Inflow",
       "Link 1L Unable to open external hydrograph file: " + Folder.Path + "Gone.pxe",
       ExtDataOpenHelp},
      {"a hydrograph the file lacks", "Inflow.pxe", "Outflow",
       "Link 1L External hydrograph not found\r\rName:  Outflow\rEvent: 10-yr", ExtDataNotFoundHelp},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TLink& link = AddLink("1L");
    link.SetFileSource(c.File, c.Hydro);
    EXPECT_FALSE(link.EnsureCalculated());
    EXPECT_NE(LastDialog().Message.find(c.Message), std::string::npos) << LastDialog().Message;
    EXPECT_EQ(LastDialog().HelpContext, c.Help);
    Project.Nodes.Delete(&link);
  }
}

// A link's outflow exported to its side file and read back by another link through File=, in a
// project whose files are Metric.
TEST_F(LinkRoutingTest, AnExportedOutflowFeedsAnotherLinkUnchanged) {
  Project.SetFileUnits(TUnitsSystem::Metric);
  SetCurrentEvent("25-yr");
  TLink& exporter = AddSourceLink("1L", {0, 1.5, 6, 13.5, 24, 37.5, 24, 13.5, 6, 1.5, 0});
  exporter.SetThreshold(1);
  exporter.ExportHydrographs(2);
  TLink& reader = AddLink("2L");
  reader.SetFileSource("Site~Link 1L.pxe", "Primary Outflow");
  Calculate(reader);
  EXPECT_EQ(reader.SourceEvent, "25-yr");
  for (int32_t k = 0; k < 11; ++k)
    EXPECT_NEAR(reader.GetOutflow(1).GetValue(k), exporter.GetOutflow(1).GetValue(k), 1e-12)
        << k;  // 15 significant digits in the file and two conversions
}

// A paved lot by the Rational method, the apex of its triangle between ordinates, passed on by a
// link, a reach and a pond not yet described and a lagged link above a threshold, then routed
// through a pipe and a basin, under each routing method. What lets out its inflow prints the
// inflow's peak, and a link never a peak above it; what routes it through storage lets out a
// curve, whose peak is smoothed as before.
TEST_F(LinkRoutingTest, ANodeLettingOutRationalRunoffPrintsNoPeakAboveItsInflows) {
  const std::string file = Folder.Path + "RationalPassedOn.pxp";
  WriteTestFile(file, ReadFileToString(RunoffFixtures + "link/RationalPassedOn.pxp"));
  const struct {
    TReachMethod Reach;
    TPondMethod Pond;
  } cases[] = {
      {TReachMethod::StorInd, TPondMethod::StorInd},
      {TReachMethod::StorIndTrans, TPondMethod::StorInd},
      {TReachMethod::MuskingumCunge, TPondMethod::StorInd},
      {TReachMethod::DynStorInd, TPondMethod::DynStorInd},
      {TReachMethod::DynConvex, TPondMethod::DynStorInd},
      {TReachMethod::SimRoute, TPondMethod::SimRoute},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ReachMethodToStr(c.Reach) + ", " + PondMethodToStr(c.Pond));
    TProject project;
    ASSERT_TRUE(project.OpenProject(file, false)) << LastDialog().Message;
    project.ReachMethod = c.Reach;
    project.PondMethod = c.Pond;
    ASSERT_TRUE(project.CalculateAll()) << LastDialog().Message;
    const TUnit& flow = project.GetUnit("Flow1");
    const auto printed = [&flow](const THydro& hydro) {
      return flow.FormatValue(hydro.GetSmoothPeak().Value, true);
    };
    const THydro& runoff = project.FindNode("1S")->GetOutflow(1);
    ASSERT_TRUE(runoff.PiecewiseLinear());
    for (const char* number : {"1L", "1R", "1P"}) {
      SCOPED_TRACE(number);
      TNode& node = *project.FindNode(number);
      const std::string in = printed(*node.Inflow);
      EXPECT_EQ(in, printed(runoff));
      EXPECT_EQ(printed(node.GetOutflow(1)), in);
      const std::string listed = node.ListingOutflowLines();
      EXPECT_NE(listed.find("=" + in + "  "), std::string::npos) << listed;
    }
    // The outflow is the inflow less its threshold, read between ordinates: no ordinate of it
    // comes near the inflow's peak.
    auto& lagged = static_cast<TLink&>(*project.FindNode("2L"));
    EXPECT_LE(lagged.GetOutflow(1).GetSmoothPeak().Value,
              lagged.Inflow->GetSmoothPeak().Value - lagged.Threshold + 1e-12);
    for (const char* number : {"2R", "2P"}) {
      SCOPED_TRACE(number);
      TNode& node = *project.FindNode(number);
      EXPECT_FALSE(node.GetOutflow(1).PiecewiseLinear()) << "a storage lets out a curve";
      EXPECT_LT(node.GetOutflow(1).GetSmoothPeak().Value, node.Inflow->GetSmoothPeak().Value);
    }
  }
}

// ---- Elevations ----

TEST_F(LinkRoutingTest, ATideRunsBetweenItsLimitsFromItsHigh) {
  SetGrid(0, 12 * Hour, Hour);
  TLink& link = AddLink("1L");
  link.SetTide(12 * Hour, 0, 1, 3);
  Calculate(link);
  const THydro& elevation = *link.Elevation;
  ASSERT_EQ(elevation.Count(), 13);
  EXPECT_NEAR(elevation.GetValue(0), 3, 1e-12);  // cosine rounding
  EXPECT_NEAR(elevation.GetValue(3), 2, 1e-12);
  EXPECT_NEAR(elevation.GetValue(6), 1, 1e-12);
  EXPECT_NEAR(elevation.GetValue(12), 3, 1e-12);
  EXPECT_NEAR(link.InitialElevation(), 3, 1e-12);
  EXPECT_TRUE(HasMessage(link, "[43] Hint: Has no inflow (Outflow=Zero)"));
}

TEST_F(LinkRoutingTest, AMaximumAloneIsAFixedElevationAndNothingMeansNone) {
  TLink& link = AddLink("1L");
  EXPECT_EQ(link.InitialElevation(), NoElevation) << "nothing described";
  link.SetTide(0, 0, 0, 2.5);
  Calculate(link);
  EXPECT_EQ(Ordinates(*link.Elevation), Constant(2.5));
  EXPECT_EQ(link.InitialElevation(), 2.5);
}

TEST_F(LinkRoutingTest, ElevationTablesAreChosenByTheCurrentEvent) {
  TLink& link = AddLink("1L");
  THydros tables;
  tables.Add(ElevTable({5, 5}, 600, 0, "2-yr"));
  tables.Add(ElevTable({7, 7, 7, 7, 7}, 120));  // to 480 s only
  link.SetElevationTables(tables);
  SetCurrentEvent("2-Yr");
  Calculate(link);
  EXPECT_EQ(Ordinates(*link.Elevation), Constant(5));
  SetCurrentEvent("10-yr");
  Calculate(link);
  EXPECT_EQ(Ordinates(*link.Elevation), (std::vector<double>{7, 7, 7, 7, 7, 7, 7, 7, 7, 0, 0}))
      << "0 outside the table";
  // With tables, none of them for the event and none for any event: 0, not the tide.
  THydros eventOnly;
  eventOnly.Add(ElevTable({5, 5}, 600, 0, "2-yr"));
  link.SetElevationTables(eventOnly);
  Calculate(link);
  EXPECT_EQ(Ordinates(*link.Elevation), Constant(0));
}

// ---- Routing modes ----

TEST_F(LinkRoutingTest, DynamicRoutingGivesTheStaticResult) {
  const std::vector<double> ramp = {0, 10, 20, 30, 40, 50, 40, 30, 20, 10, 0};
  TLink& link = AddSourceLink("1L", ramp);
  link.SetThreshold(5);
  link.SetSliceVolume(100 * 60);
  Calculate(link);
  const std::vector<double> primary = Ordinates(link.GetOutflow(1));
  const std::vector<double> secondary = Ordinates(link.GetOutflow(2));

  Project.PondMethod = TPondMethod::DynStorInd;
  Project.ReachMethod = TReachMethod::DynStorInd;
  Project.SubIntervals = 3;  // each step computed three times over
  Project.Changed(false, true, true);
  Calculate(link);
  EXPECT_EQ(Ordinates(link.GetOutflow(1)), primary);
  EXPECT_EQ(Ordinates(link.GetOutflow(2)), secondary);
}

// Under Sim-Route each step sees the inflow of the step before, the source included; the first
// step has none. The source ends on a flow, so its last inflow ordinate, which no step sums
// again, must still be there.
TEST_F(LinkRoutingTest, SimRouteLagsTheSourceOneStep) {
  const std::vector<double> ramp = {0, 10, 20, 30, 40, 50, 40, 30, 20, 10, 5};
  TLink& link = AddSourceLink("1L", ramp);
  Project.PondMethod = TPondMethod::SimRoute;
  Project.ReachMethod = TReachMethod::SimRoute;
  Project.Changed(false, true, true);
  Calculate(link);
  EXPECT_EQ(Ordinates(*link.Inflow), ramp);
  std::vector<double> lagged = {0};
  lagged.insert(lagged.end(), ramp.begin(), ramp.end() - 1);
  EXPECT_EQ(Ordinates(link.GetOutflow(1)), lagged);
}

}  // namespace
