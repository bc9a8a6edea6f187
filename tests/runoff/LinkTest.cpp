// The link node's model: what makes it diverting, described and carrying an elevation; its
// setters and their change signals; merging, elevation shifts, clearing; its listing text and its
// columns of the all-nodes table.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "LinkTestHelpers.h"
#include "project/Csv.h"

namespace {

class LinkTest : public LinkProjectTest {};

TEST_F(LinkTest, PredicatesFollowTheFieldsThatMakeThem) {
  struct TCase {
    const char* Name;
    std::function<void(TLink&)> Set;
    bool Diverting;
    bool Described;
    bool Elevation;
  };
  const std::vector<TCase> cases = {
      {"defaults", [](TLink&) {}, false, false, false},
      {"threshold", [](TLink& l) { l.Threshold = 1; }, true, true, false},
      {"flow limit", [](TLink& l) { l.FlowLimit = 1; }, true, true, false},
      {"multiplier below 1", [](TLink& l) { l.DischMult = 0.5; }, true, true, false},
      {"multiplier above 1", [](TLink& l) { l.DischMult = 2; }, false, true, false},
      {"time multiplier alone", [](TLink& l) { l.TimeMult = 2; }, false, false, false},
      {"time lag", [](TLink& l) { l.TimeLag = 60; }, false, true, false},
      {"start time", [](TLink& l) { l.TimeStart = 60; }, true, true, false},
      {"end time", [](TLink& l) { l.TimeEnd = 60; }, true, true, false},
      {"slice volume", [](TLink& l) { l.SliceVol = 60; }, true, true, false},
      {"fixed elevation", [](TLink& l) { l.TideMax = 2; }, false, true, true},
      {"tide minimum", [](TLink& l) { l.TideMin = -1; }, false, true, true},
      {"elevation table", [](TLink& l) { l.ElevTables.Add(ElevTable({1}, 60)); }, false, true, true},
      {"manual source", [](TLink& l) { l.LinkType = TLinkType::Manual; }, false, true, false},
      {"file source", [](TLink& l) { l.LinkType = TLinkType::File; }, false, true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TLink& link = AddLink("1L");
    c.Set(link);
    EXPECT_EQ(link.IsDiverting(), c.Diverting);
    EXPECT_EQ(link.IsDescribed(), c.Described);
    EXPECT_EQ(link.HasElevation(), c.Elevation);
    EXPECT_TRUE(link.HasOutflow(1));
    EXPECT_EQ(link.HasOutflow(2), c.Diverting);
    EXPECT_FALSE(link.HasOutflow(0));
    EXPECT_FALSE(link.HasOutflow(3));
    EXPECT_TRUE(link.HasStage());
    Project.Nodes.Delete(&link);
  }
}

// Each setter given its present value changes nothing; a new value marks the link modified and
// not calculated.
TEST_F(LinkTest, SettersSignalOnlyRealChanges) {
  struct TCase {
    const char* Name;
    std::function<void(TLink&, double)> Set;
    double Present;
  };
  const std::vector<TCase> cases = {
      {"threshold", [](TLink& l, double v) { l.SetThreshold(v); }, 0},
      {"flow limit", [](TLink& l, double v) { l.SetFlowLimit(v); }, 0},
      {"discharge multiplier", [](TLink& l, double v) { l.SetDischargeMultiplier(v); }, 1},
      {"time multiplier", [](TLink& l, double v) { l.SetTimeMultiplier(v); }, 1},
      {"time lag", [](TLink& l, double v) { l.SetTimeLag(v); }, 0},
      {"start time", [](TLink& l, double v) { l.SetTimeStart(v); }, 0},
      {"end time", [](TLink& l, double v) { l.SetTimeEnd(v); }, 0},
      {"slice volume", [](TLink& l, double v) { l.SetSliceVolume(v); }, 0},
      {"tide", [](TLink& l, double v) { l.SetTide(v * 3600, 0, 0, v); }, 0},
  };
  TLink& link = AddSourceLink("1L", Constant(1));
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Calculate(link);
    link.Modified = false;
    c.Set(link, c.Present);
    EXPECT_TRUE(link.Calculated);
    EXPECT_FALSE(link.Modified);
    c.Set(link, 0.5);
    EXPECT_FALSE(link.Calculated);
    EXPECT_TRUE(link.Modified);
    c.Set(link, c.Present);
  }
}

TEST_F(LinkTest, SourceSettersKeepTypeAndTablesConsistent) {
  TLink& link = AddLink("1L");
  EXPECT_EQ(RaisedBy([&] { link.SetFileSource(" ", "Inflow"); }).Message,
            "File name must be specified");
  EXPECT_EQ(link.LinkType, TLinkType::Internal) << "nothing changed by the refused call";

  THydros tables;
  tables.Add(FlowTable({1, 2}, 60, 0, "2-yr"));
  tables.Add(ElevTable({3, 4}, 60));  // a caller's elevation table is taken as a flow table
  link.SetManualHydrographs(tables);
  EXPECT_EQ(link.LinkType, TLinkType::Manual);
  ASSERT_EQ(link.FlowTables.Count(), 2);
  EXPECT_EQ(link.FlowTables.GetItem(1).Quantity(), "Flow");
  EXPECT_EQ(link.CurrentManualHydrograph(), &link.FlowTables.GetItem(1)) << "the unnamed table";

  link.SetFileSource("Inflow.pxe", "Inflow");
  EXPECT_EQ(link.LinkType, TLinkType::File);
  EXPECT_EQ(link.FlowTables.Count(), 0) << "a file source drops the manual tables";
  link.Modified = false;
  link.SetFileSource("INFLOW.PXE", "inflow");
  EXPECT_FALSE(link.Modified) << "names compare without case";
  EXPECT_EQ(link.File, "Inflow.pxe");

  link.SetManualHydrographs(THydros());
  EXPECT_EQ(link.LinkType, TLinkType::Internal) << "no tables: internal";
}

TEST_F(LinkTest, TideAndElevationTablesExcludeEachOther) {
  TLink& link = AddLink("1L");
  THydros tables;
  tables.Add(FlowTable({1, 2}, 60));  // a caller's flow table is taken as an elevation table
  link.SetTide(3600, 0, 1, 3);
  link.SetElevationTables(tables);
  EXPECT_EQ(link.TideCycle, 0);
  EXPECT_EQ(link.TideMin, 0);
  EXPECT_EQ(link.TideMax, 0);
  ASSERT_EQ(link.ElevTables.Count(), 1);
  EXPECT_EQ(link.ElevTables.GetItem(0).Quantity(), "Elev");
  link.SetTide(3600, 600, 1, 3);
  EXPECT_EQ(link.ElevTables.Count(), 0);
  EXPECT_EQ(link.TideStart, 600);
}

TEST_F(LinkTest, MergingTakesSourceAndElevationsByTheirBits) {
  TLink& source = AddLink("1L");
  THydros flows;
  flows.Add(FlowTable({1, 2, 3}, 60));
  source.SetManualHydrographs(flows);
  THydros elevations;
  elevations.Add(ElevTable({5, 6}, 60, 0, "2-yr"));
  source.SetElevationTables(elevations);

  TLink& target = AddLink("2L");
  target.SetTide(3600, 0, 1, 3);
  target.MergeFrom(source, MergeLinkSource);
  EXPECT_EQ(target.LinkType, TLinkType::Manual);
  ASSERT_EQ(target.FlowTables.Count(), 1);
  EXPECT_EQ(target.FlowTables.GetItem(0).Values(), (TDynamicRealArray{1, 2, 3}));
  EXPECT_EQ(target.TideMax, 3) << "elevations stay without their bit";

  target.MergeFrom(source, MergeLinkElevations);
  EXPECT_EQ(target.TideMax, 0);
  ASSERT_EQ(target.ElevTables.Count(), 1);
  EXPECT_EQ(target.ElevTables.GetItem(0).EventName(), "2-yr");

  TLink& tidal = AddLink("3L");
  tidal.SetTide(7200, 60, -1, 2);
  tidal.SetFileSource("Inflow.pxe", "Inflow");
  target.MergeFrom(tidal, MergeLinkSource | MergeLinkElevations);
  EXPECT_EQ(target.LinkType, TLinkType::File);
  EXPECT_EQ(target.File, "Inflow.pxe");
  EXPECT_EQ(target.FlowTables.Count(), 0);
  EXPECT_EQ(target.ElevTables.Count(), 0) << "a source without tables gives its tide";
  EXPECT_EQ(target.TideCycle, 7200);
  EXPECT_EQ(target.TideMin, -1);
}

TEST_F(LinkTest, ElevationShiftsMoveTideAndTables) {
  TLink& link = AddLink("1L");
  link.SetTide(3600, 0, 1, 3);
  link.AdjustElevations(2);
  EXPECT_EQ(link.TideMin, 3);
  EXPECT_EQ(link.TideMax, 5);

  THydros tables;
  tables.Add(ElevTable({10, 11}, 60));
  tables.Add(ElevTable({20}, 60, 0, "2-yr"));
  link.SetElevationTables(tables);
  link.AdjustElevations(-0.5);
  EXPECT_EQ(link.ElevTables.GetItem(0).Values(), (TDynamicRealArray{9.5, 10.5}));
  EXPECT_EQ(link.ElevTables.GetItem(1).Values(), (TDynamicRealArray{19.5}));
  EXPECT_EQ(link.TideMin, 0) << "tables replaced the tide";
  link.Modified = false;
  link.AdjustElevations(0);
  EXPECT_FALSE(link.Modified);
}

TEST_F(LinkTest, ClearingRestoresTheDefaults) {
  TLink& link = AddSourceLink("1L", Constant(1));
  link.SetThreshold(1);
  link.SetTimeMultiplier(2);
  link.SetTide(3600, -60, 1, 2);
  link.Clear(false);
  EXPECT_EQ(link.LinkType, TLinkType::Internal);
  EXPECT_EQ(link.FlowTables.Count(), 0);
  EXPECT_EQ(link.Threshold, 0);
  EXPECT_EQ(link.TimeMult, 1);
  EXPECT_EQ(link.DischMult, 1);
  EXPECT_EQ(link.TideStart, 0);
  EXPECT_FALSE(link.IsDescribed());
}

// ---- Results ----

TEST_F(LinkTest, TheListingNamesTheSourceAndEachActiveRule) {
  TLink& link = AddLink("1L");
  EXPECT_EQ(link.GetListingResults(), "") << "not described";
  THydros tables;
  tables.Add(FlowTable({1, 2}, 60));
  link.SetManualHydrographs(tables);
  EXPECT_EQ(link.GetListingResults(), "Manual Hydrograph");
  link.SetThreshold(5);
  link.SetFlowLimit(10);
  link.SetDischargeMultiplier(0.5);
  link.SetTimeLag(90);
  link.SetTimeStart(3600);
  link.SetTimeEnd(7200);
  link.SetSliceVolume(43560);
  EXPECT_EQ(link.GetListingResults(),
            "Manual Hydrograph  above 5.00 cfs  below 10.00 cfs  x 0.500  delayed by 1.5 min"
            " after 1.00 hrs before 2.00 hrs first 43,560 cf");
}

// The cells of a CSV line (headings may hold line feeds inside quotes).
std::vector<std::string> Cells(std::string line) {
  std::vector<std::string> cells;
  while (!line.empty()) cells.push_back(TakeQuotedCsvField(line, false));
  return cells;
}

TEST_F(LinkTest, TheAllNodesRowEndsWithTheLinkColumns) {
  TLink& link = AddSourceLink("1L", Constant(4));
  link.SetThreshold(1);
  std::string heading, values;
  link.ExportRow(heading, true, false, false);
  link.ExportRow(values, false, false, false);
  const std::vector<std::string> headings = Cells(heading);
  const std::vector<std::string> cells = Cells(values);
  ASSERT_EQ(cells.size(), headings.size());
  ASSERT_GE(cells.size(), 9u);
  const std::size_t first = cells.size() - 9;
  EXPECT_EQ(headings[first], "Link\nType");
  EXPECT_EQ(cells[first], "Manual: 11 points");
  EXPECT_EQ(headings[first + 1], "Flow\nThreshold\n(cfs)");
  EXPECT_EQ(cells[first + 1], "1.00");
  EXPECT_EQ(headings[first + 8], "Time\nLag\n(minutes)");

  std::string common;
  link.ExportRow(common, false, false, true);
  EXPECT_EQ(Cells(common).size(), cells.size() - 9) << "only the common columns";
}

}  // namespace
