// Tests of node results: peak figures, the running volume, tips, listing lines, the all-nodes
// table row, the hydrograph table and hydrograph-file side exports, and report windows.
#include <cmath>
#include <filesystem>
#include <functional>
#include <utility>

#include <gtest/gtest.h>

#include "CommaLocale.h"
#include "TestNodes.h"
#include "platform/Exception.h"
#include "platform/TempStoreFolder.h"
#include "project/Csv.h"
#include "project/Futils.h"
#include "project/Sutils.h"
#include "project/TextLines.h"

namespace {

// The primary outflow is half the inflow one step later: peak halved and delayed by one step.
class THalfDelayNode : public TNode {
public:
  // Built as a pond, so labels and file names read "Pond 2P" and the stage and storage columns
  // appear in its exports.
  explicit THalfDelayNode(TProject* project) : TNode(project, ntPond) {}
  // The steps depend on each other: the base class runs first, the outflows are filled from the
  // inflow, the total from the outflows, and storage and elevation from the total. An inflow of 0,
  // 2, 4, 2, 0 gives a primary of 0, 0, 1, 2, 1.
  void Calculate(const TCalcStep& call) override {
    TNode::Calculate(call);
    THydro& primary = GetOutflow(1);
    // At k = 0 this reads ordinate -1, before the series starts, which counts as no flow, so the
    // primary starts at 0.
    for (int32_t k = 0; k < Inflow->Count(); ++k) primary.SetValue(k, Inflow->GetValue(k - 1) / 2);
    // The secondary is half the inflow without the delay: 0, 1, 2, 1, 0 for the test triangle. Its
    // peak comes one step before the primary's, which is what gives the total a flat top.
    if (UsesSecondary)
      for (int32_t k = 0; k < Inflow->Count(); ++k)
        GetOutflow(2).SetValue(k, Inflow->GetValue(k) / 2);
    // The total starts as the primary and takes the secondary on top, 0, 1, 3, 3, 1 when both are
    // in use. It must be complete before the loop below, which subtracts its volume from the
    // inflow's.
    OutflowTotal->CopyFrom(primary, true);
    if (UsesSecondary) OutflowTotal->AddHydro(GetOutflow(2), -1);
    for (int32_t k = 0; k < Inflow->Count(); ++k) {
      // Storage is what has come in and not yet left. Because the outflow lags and is only half
      // the inflow when there is no secondary, it stays positive after the peak and lifts the
      // elevation above its base of 100.
      Storage->SetValue(k, Inflow->VolumeUpTo(k) - OutflowTotal->VolumeUpTo(k));
      Elevation->SetValue(k, 100 + Storage->GetValue(k) / 1000);
    }
  }
  // The answer follows the flag, so the node's outflow count can change between two calculations
  // of the same object.
  bool HasOutflow(int index) const override { return index == 1 || (index == 2 && UsesSecondary); }
  bool HasStage() const override { return true; }
  bool HasStorage() const override { return true; }
  double PeakStorage() override { return Storage->GetPeak().Value; }
  // Set it before the first calculation. Changing it later does not discard results already held,
  // so the caller must also call SetCalculated(false).
  bool UsesSecondary = false;
};

// A report window that records what it is asked.
class TRecordingReport : public TReportWindow {
public:
  explicit TRecordingReport(std::vector<std::string>& log, std::string name)
      : Log(log), Name(std::move(name)) {}
  void UpdateReport() override { Log.push_back(Name + " update"); }
  void ShowUpdating() override { Log.push_back(Name + " updating"); }
  void Show() override { Log.push_back(Name + " show"); }
  void Minimize() override { Log.push_back(Name + " minimize"); }
  void Restore() override { Log.push_back(Name + " restore"); }
  void SetCalcEvents(bool on) override {
    Log.push_back(Name + (on ? " events on" : " events off"));
  }
  // A reference to the main window's one log, so that calls to different windows are recorded in
  // the order they happen across all of them.
  std::vector<std::string>& Log;
  std::string Name;
};

// Stands in for the program's main window: it creates the recording windows, owns them for the
// whole test and keeps their shared log. The nodes get plain pointers, so a window taken off a
// node's list still exists here.
class TRecordingMainWindow : public TMainWindowService {
public:
  TReportWindow* CreateReport(TProject* /*project*/, TNode* node) override {
    // The size is read before the new window is stored, so the names count from zero: the first
    // window of node 2L is "2L#0". The count runs over all nodes, not per node.
    Windows.push_back(std::make_unique<TRecordingReport>(
        Log, node->Number + "#" + std::to_string(Windows.size())));
    return Windows.back().get();
  }
  std::vector<std::unique_ptr<TRecordingReport>> Windows;
  std::vector<std::string> Log;
};

// The [hydrograph] sections of a file, each read back in calculation units.
struct TReadBack {
  // Blank lines are left out, so a test can compare the header as a whole.
  TStringList Header;  // the lines before the first section
  std::vector<THydro> Hydros;
};

// Splits the file at its section headings and lets each hydrograph read its own lines. The factors
// turn the file's area and flow units into calculation units; both are 1 when the two systems
// agree.
TReadBack ReadHydroFile(const std::string& fileName, double areaFactor, double flowFactor) {
  TStringList lines;
  LoadLinesFromFile(fileName, lines);
  TReadBack result;
  std::size_t i = 0;
  for (; i < lines.size() && lines[i] != "[hydrograph]"; ++i)
    if (!lines[i].empty()) result.Header.push_back(lines[i]);
  while (i < lines.size()) {
    TStringList section;
    // The inner loop stops on the next heading without passing it, and the ++i at the start of the
    // next round steps over it. A heading with nothing after it still yields a hydrograph.
    for (++i; i < lines.size() && lines[i] != "[hydrograph]"; ++i)
      if (!lines[i].empty()) section.push_back(lines[i]);
    THydro hydro("");
    hydro.ReadFromStrings(section, areaFactor, flowFactor);
    // ReadFromStrings takes the lines it understands out of the section, so anything left is a
    // line the export wrote and the reader does not know.
    EXPECT_TRUE(section.empty()) << "left unread: " << section.front();
    result.Hydros.push_back(hydro);
  }
  return result;
}

// The fixture sets up a small project whose side files go to a temporary folder and whose report
// windows are recorded. The span of 240 s at steps of 60 s gives five ordinates, matching the five
// values of the test triangle.
class NodeResultsTest : public NodeProjectTest {
protected:
  NodeResultsTest() {
    // The data folder and units file must be set before SetDefaults, which loads the units sets
    // from them.
    Settings().DataFolder = std::string(PLUVEXIS_DATA) + "/";
    Settings().UnitsFile = "English";
    Project.SetDefaults();  // units sets of the program data folder
    Project.TimeSpanStart = 0;
    Project.TimeSpanEnd = 240;
    Project.TimeInc = 60;
    // Path and name together form the start of the export files' names, such as "Site~Pond 2P.csv"
    // in the temporary folder.
    Project.Path = Folder.Path;
    Project.Name = "Site";
    ShellServices().MainWindow = &MainWindow;
  }
  // The main window is a member of this class and is destroyed right after this body, while the
  // project belongs to the base class and goes later. Without the clearing, its nodes would still
  // list windows that no longer exist.
  ~NodeResultsTest() override {
    // The recording windows go before the nodes that list them.
    for (TNode* node : Project.Nodes) node->ReportWindows.clear();
  }

  // A triangle of base 240 s and peak 4 cfs into a node of the given kind.
  template <class T>
  T* TriangleInto(const std::string& number) {
    // The source is numbered "S" plus the node's number, so a test can find it again, as "S2P" for
    // pond 2P. Nothing is calculated here; the caller or the export does that.
    TSourceNode* source = Source("S" + number);
    source->Values = {0, 2, 4, 2, 0};
    T* node = Add<T>(number);
    Chain({source, node});
    return node;
  }

  // Changing the event does not by itself discard a node's results, so tests that export a second
  // event also call SetCalculated(false).
  void SetEvent(const std::string& name) {
    Project.CurrentEvent().Clear();
    Project.CurrentEvent().Name = name;
  }

  TempStoreFolder Folder;
  TRecordingMainWindow MainWindow;
};

}  // namespace

TEST_F(NodeResultsTest, TriangleVolumeIsHalfBaseTimesPeak) {
  TPassNode* node = TriangleInto<TPassNode>("2L");
  ASSERT_TRUE(node->EnsureCalculated());
  const THydro& outflow = node->GetOutflow(1);
  EXPECT_DOUBLE_EQ(outflow.GetVolume().Value, 240.0 * 4 / 2);
  EXPECT_DOUBLE_EQ(outflow.GetSmoothPeak().Value, 4);  // symmetric: the vertex is the peak

  // Each ordinate adds its flow times the 60 s step to the sum before it: 0, then 2 x 60 = 120,
  // 120 + 240 = 360, 360 + 120 = 480, and the last zero flow adds nothing.
  const THydro& volume = node->GetCumulativeVolume();
  EXPECT_EQ(volume.Name, "Primary-Volume");
  EXPECT_EQ(volume.Dt(), outflow.Dt());
  EXPECT_EQ(volume.T0(), outflow.T0());
  const std::vector<double> expected{0, 120, 360, 480, 480};
  ASSERT_EQ(volume.Count(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(volume.GetValue(i), expected[i]) << i;
}

// Attenuation is the share of the inflow peak that is lost, and lag the time from the inflow peak
// to the outflow peak. Neither goes below zero, and without an inflow peak both are 0 rather than
// a division by zero.
TEST_F(NodeResultsTest, AttenuationAndLagOfKnownSeries) {
  struct Case {
    const char* name;
    std::vector<double> inflow, outflow;
    double attenuation, lag;  // lag in s at 60 s steps
  };
  // In the first case the peaks are 4 at 120 s and 2 at 180 s, so 1 - 2/4 = 0.5 and 60 s. In the
  // second the outflow peaks 120 s earlier, and the lag is held at 0. In the third 1 - 4/2 would
  // be -1, and the attenuation is held at 0.
  const Case cases[] = {
      {"halved one step later", {0, 2, 4, 2, 0, 0}, {0, 0, 1, 2, 1, 0}, 0.5, 60},
      {"outflow peak first", {0, 0, 2, 4, 2, 0}, {1, 2, 1, 0, 0, 0}, 0.5, 0},
      {"outflow above inflow", {0, 1, 2, 1, 0, 0}, {0, 2, 4, 2, 0, 0}, 0, 0},
      {"no inflow", {}, {0, 2, 4, 2, 0, 0}, 0, 0},
      {"dry", {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, 0, 0},
  };
  TPassNode* node = Pass("1L");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The node is shared by all cases, so both series are emptied first; otherwise the case
    // without inflow would see the ordinates of the case before it. The series are filled by hand
    // and the node is not calculated.
    for (THydro* hydro : {node->Inflow.get(), &node->GetOutflow(1)}) {
      hydro->SetDt(60);
      hydro->SetLength(0);
    }
    node->OutflowTotal->SetLength(0);  // no total: the primary is the outflow
    for (std::size_t i = 0; i < c.inflow.size(); ++i) node->Inflow->SetValue(i, c.inflow[i]);
    for (std::size_t i = 0; i < c.outflow.size(); ++i)
      node->GetOutflow(1).SetValue(i, c.outflow[i]);
    node->Inflow->Invalidate();
    node->GetOutflow(1).Invalidate();
    EXPECT_DOUBLE_EQ(node->PeakAttenuation(), c.attenuation);
    EXPECT_DOUBLE_EQ(node->PeakLag(), c.lag);
  }
}

TEST_F(NodeResultsTest, PeakElevationAndMultipleOutflows) {
  auto* pond = TriangleInto<THalfDelayNode>("2P");
  ASSERT_TRUE(pond->EnsureCalculated());
  EXPECT_FALSE(pond->HasMultipleOutflows());
  // The time is that of the smoothed peak, which may fall between two ordinates, not the time of
  // the highest ordinate.
  EXPECT_EQ(pond->PeakElevationTime(), pond->Elevation->GetSmoothPeak().Time);
  EXPECT_GT(pond->PeakElevation(), 100);
  EXPECT_DOUBLE_EQ(pond->PeakAttenuation(), 0.5);
  EXPECT_DOUBLE_EQ(pond->PeakLag(), 60);

  pond->UsesSecondary = true;
  // Without this the node would keep the results made with one outflow, since setting the flag
  // alone does not mark it as changed.
  pond->SetCalculated(false);
  ASSERT_TRUE(pond->EnsureCalculated());
  EXPECT_TRUE(pond->HasMultipleOutflows());
}

TEST_F(NodeResultsTest, TipsShowPeaksAndVolumes) {
  TPassNode* node = TriangleInto<TPassNode>("2L");
  // Asking for a tip does not start a calculation: a node without results gives empty text.
  EXPECT_EQ(node->GetHintText(), "");  // not calculated
  EXPECT_EQ(node->GetOutflowHintText(1), "");
  ASSERT_TRUE(node->EnsureCalculated());
  // 480 cubic feet are 0.011 acre-feet; the total never exceeds 0, so the primary is shown.
  EXPECT_EQ(node->GetHintText(), "\rQin  = 4.00 cfs  0.011 af\rQout= 4.00 cfs  0.011 af");
  EXPECT_EQ(node->GetOutflowHintText(1), "\r4.00 cfs  0.011 af");

  // The primary's ordinates add up to 4, so its volume is 4 x 60 = 240 cubic feet, 0.0055
  // acre-feet, shown as 0.006.
  auto* pond = TriangleInto<THalfDelayNode>("3P");
  ASSERT_TRUE(pond->EnsureCalculated());
  EXPECT_EQ(pond->GetHintText(), "\rQin  = 4.00 cfs  0.011 af\rQout= 2.00 cfs  0.006 af");
}

TEST_F(NodeResultsTest, ListingLinesDropASingleOutflowBesideTheTotal) {
  TPassNode* node = TriangleInto<TPassNode>("2L");
  ASSERT_TRUE(node->EnsureCalculated());
  EXPECT_EQ(node->HydroSummary(*node->OutflowTotal), "");  // no ordinates
  EXPECT_EQ(node->ListingInflowLine(), "   Inflow=4.00 cfs  0.011 af");
  // The total is still empty here, so the only outflow is listed under its own name.
  EXPECT_EQ(node->ListingOutflowLines(), "   Primary=4.00 cfs  0.011 af");

  // Once the total has ordinates, a single outflow would repeat the same figures, so only the
  // "Outflow" entry remains.
  node->OutflowTotal->CopyFrom(node->GetOutflow(1), true);  // as a reach reports its total
  EXPECT_EQ(node->ListingOutflowLines(), "   Outflow=4.00 cfs  0.011 af");

  auto* pond = TriangleInto<THalfDelayNode>("3P");
  pond->UsesSecondary = true;
  ASSERT_TRUE(pond->EnsureCalculated());
  // With two outflows both are listed beside the total. A parabola through the total's ordinates
  // 1, 3, 3 has its top at 3.25, above every ordinate, which is why the listed peak is not 3.00.
  EXPECT_EQ(pond->ListingOutflowLines(),
            "   Primary=2.00 cfs  0.006 af   Secondary=2.00 cfs  0.006 af"
            "   Outflow=3.25 cfs  0.011 af");  // total 0, 1, 3, 3, 1: the vertex lies between
}

TEST_F(NodeResultsTest, AllNodesRowHasTheCommonColumns) {
  TCommaLocale comma;
  SetEvent("10-Year");
  auto* pond = TriangleInto<THalfDelayNode>("2P");
  // The comma in the name and the line break between the two notes must survive as part of one
  // cell each; unquoted they would shift or split the row.
  pond->SetName("Basin, north");
  pond->SetNotes({"first", "second"});
  pond->SetPosition(12.5, -3);
  std::string heading;
  pond->ExportRow(heading, true, false, false);
  std::string values;
  // The pond has not been calculated explicitly: the export does it on demand, or the peaks below
  // would be missing.
  pond->ExportRow(values, false, false, false);

  TCSVValues titles;
  ParseCsvValues(heading, titles);
  TCSVValues cells;
  ParseCsvValues(values, cells);
  const std::vector<std::string> expectedTitles{
      "Type", "Number", "Name", "Notes", "X-Pos", "Y-Pos", "Event",
      "Rainfall\nDuration\n(hours)", "Rainfall\nDepth\n(inches)", "AMC", "Message\nCount",
      "Inflow\nPeak\n(cfs)", "Inflow\nPeak\nTime\n(hours)", "Inflow\nVolume\n(acre-feet)",
      "Inflow\nArea\n(acres)", "Imperv.\nInflow\nArea\n(percent)", "Inflow\nDepth\n(inches)",
      "Base\nFlow\n(cfs)", "Primary\nArea\nMultiplier",
      "Discarded\nOutflow\nPeak\n(cfs)", "Discarded\nOutflow\nPeak\nTime\n(hours)",
      "Discarded\nOutflow\nVolume\n(acre-feet)",
      "Primary\nRouting", "Primary\nOutflow\nPeak\n(cfs)", "Primary\nOutflow\nPeak\nTime\n(hours)",
      "Primary\nOutflow\nVolume\n(acre-feet)",
      "Secondary\nRouting", "Secondary\nOutflow\nPeak\n(cfs)",
      "Secondary\nOutflow\nPeak\nTime\n(hours)", "Secondary\nOutflow\nVolume\n(acre-feet)",
      "Tertiary\nRouting", "Tertiary\nOutflow\nPeak\n(cfs)",
      "Tertiary\nOutflow\nPeak\nTime\n(hours)", "Tertiary\nOutflow\nVolume\n(acre-feet)",
      "Outflow\nTotal\nPeak\n(cfs)", "Outflow\nTotal\nPeak\nTime\n(hours)",
      "Outflow\nTotal\nVolume\n(acre-feet)",
      "Peak\nElevation\n(feet)", "Peak\nElevation\nTime\n(hours)", "Peak\nStorage\n(acre-feet)",
      "Start\nStorage\n(acre-feet)", "End\nStorage\n(acre-feet)"};
  // The sizes are asserted before the cells are read by index, so a missing column ends the test
  // instead of reading past the end.
  ASSERT_EQ(titles.size(), expectedTitles.size());
  for (std::size_t i = 0; i < titles.size(); ++i) EXPECT_EQ(titles[i], expectedTitles[i]) << i;
  ASSERT_EQ(cells.size(), titles.size());
  // The indexes are positions in the list of titles above, so adding or moving a column there
  // means changing them too. 120 s is 0.0333 hours, shown as 0.03, and 480 / 43560 is 0.011
  // acre-feet.
  const std::pair<std::size_t, const char*> expectedCells[] = {
      {0, "Pond"},  {1, "2P"},        {2, "Basin, north"}, {3, "first\nsecond"},
      {4, "12.5"},  {5, "-3"},        {6, "10-Year"},
      {11, "4.00"},   // inflow peak, cfs
      {12, "0.03"},   // at 120 s, hours
      {13, "0.011"},  // 480 cf
      {23, "2.00"},   // primary peak, halved
      {24, "0.05"}};  // a step later: 180 s
  for (const auto& [column, text] : expectedCells) EXPECT_EQ(cells[column], text) << column;

  // A link leaves out the total and the stage and storage figures; a subcatchment the inflow.
  TPassNode* link = Pass("3L");
  std::string linkHeading;
  link->ExportRow(linkHeading, true, false, false);
  EXPECT_EQ(linkHeading.find("Outflow\nTotal"), std::string::npos);
  EXPECT_EQ(linkHeading.find("Peak\nStorage"), std::string::npos);
  EXPECT_NE(linkHeading.find("Primary\nArea\nMultiplier"), std::string::npos);
  std::string sourceHeading;
  // A source has no upstream inflow to report, so the whole group of inflow columns is absent, not
  // just empty.
  Source("4S")->ExportRow(sourceHeading, true, false, false);
  EXPECT_EQ(sourceHeading.find("Inflow"), std::string::npos);
  EXPECT_EQ(sourceHeading.find("Discarded"), std::string::npos);
  EXPECT_NE(sourceHeading.find("Primary\nOutflow\nPeak"), std::string::npos);
}

// The all-nodes row and the hydrograph table read back through our own CSV reader, whatever
// units set labels the columns: each number returns in calculation units to within half the
// step the column displays.
TEST_F(NodeResultsTest, OwnTablesReadBackThroughTheCsvReader) {
  struct Case {
    const char* Name;
    const char* UnitsSet;
    bool LargeAreas;
  };
  const Case cases[] = {
      {"English, acres and acre-feet", "English", true},
      {"English, square and cubic feet", "English", false},
      {"Metric, hectares and hectare-metres", "Metric", true},
      {"Metric, square and cubic metres", "Metric", false},
  };
  TCommaLocale comma;
  SetEvent("10-Year");
  auto* pond = TriangleInto<THalfDelayNode>("2P");
  // The first area is the sum of the other two, and the last is a quarter of it: 21780 / 87120 =
  // 0.25, the impervious share expected below.
  static_cast<TSourceNode*>(Project.FindNode("S2P"))->OwnArea = {87120, 65340, 21780};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Only the units shown in the tables change from case to case. The calculation system stays
    // the same, so one set of expected numbers serves all four.
    Project.SetReportUnits(c.UnitsSet);
    Project.SetLargeAreas(c.LargeAreas);
    std::string headingLine, valueLine;
    pond->ExportRow(headingLine, true, true, false);
    pond->ExportRow(valueLine, false, true, false);
    TCSVHeadings headings;
    // The reader learns each column's unit from its heading and converts to the calculation
    // system, so a unit label it cannot interpret fails here.
    ASSERT_NO_THROW(ParseCsvHeadings(headingLine, Project.CalcSystem, headings)) << headingLine;
    TCSVValues values;
    ParseCsvValues(valueLine, values);
    ASSERT_EQ(values.size(), headings.size());
    // Columns are looked up with spaces between the words, although the headings hold line feeds
    // there.
    const auto expectNumber = [&](const char* column, const TUnit& unit, double expected) {
      SCOPED_TRACE(column);
      const double read =
          GetCsvNumber(values, FindCsvColumn(headings, column, true), headings, -1);
      // A displayed number can be off by half its last digit. For example 120 s shown as 0.03
      // hours reads back as 108 s, 12 s off, within the 18 s that half of 0.01 hours allows. The
      // tiny extra factor covers rounding exactly at that limit.
      EXPECT_NEAR(read, expected, unit.HalfResolution() * (1 + 1e-9));
    };
    const auto unit = [&](const char* name) -> const TUnit& { return Project.GetUnit(name); };
    expectNumber("Inflow Peak", unit("Flow1"), 4);
    expectNumber("Inflow Peak Time", unit("RealTime"), 120);
    expectNumber("Inflow Volume", Project.VolumeUnit(), 480);  // triangle: 240 s x 4 cfs / 2
    expectNumber("Inflow Area", Project.AreaUnit(), 87120);
    // The column shows percent, and reading it back gives the fraction.
    expectNumber("Imperv. Inflow Area", unit("AreaPercent"), 0.25);
    expectNumber("Primary Outflow Peak", unit("Flow1"), 2);
    expectNumber("Primary Outflow Peak Time", unit("RealTime"), 180);
    expectNumber("Primary Area Multiplier", unit("AreaMult"), 1);
    expectNumber("Peak Elevation", unit("Elev"), pond->PeakElevation());
    expectNumber("Peak Storage", Project.VolumeUnit(), pond->PeakStorage());

    // The hydrograph table: its hydrograph columns at full precision read back exactly.
    Project.Export.set(exFullPrec);
    const std::string fileName = Folder.Path + "Site~Pond 2P.csv";
    // An existing file would have the new columns added beside the old ones, and the columns of
    // the previous case bear the same event name. On the first pass there is no file, and remove
    // simply does nothing.
    std::filesystem::remove(fileName);
    pond->ExportHydrographTable();
    // Rows end in CR LF; a heading cell holds bare line feeds.
    TStringList lines;
    // Read as every reader of the program reads a text file: its UTF-8 turned into the
    // Windows-1252 the headings' unit labels are kept in.
    std::string text = TextAsCp1252(ReadFileToString(fileName));
    // Only CR LF ends a row, so line feeds inside heading cells do not split it. Each round cuts
    // the row just taken off the front of the text.
    for (std::size_t end; (end = text.find("\r\n")) != std::string::npos; text.erase(0, end + 2))
      lines.push_back(text.substr(0, end));
    // One heading and five rows, for the times 0 to 240 s.
    ASSERT_EQ(lines.size(), 6u);
    ASSERT_NO_THROW(ParseCsvHeadings(lines[0], Project.CalcSystem, headings)) << lines[0];
    const int storage = FindCsvColumn(headings, "10-Year Storage", true);
    const int inflow = FindCsvColumn(headings, "10-Year Inflow", true);
    for (int row = 0; row < 5; ++row) {
      ParseCsvValues(lines[static_cast<std::size_t>(row) + 1], values);
      // The time column keeps its displayed decimals.
      EXPECT_NEAR(GetCsvNumber(values, 0, headings, -1), 60.0 * row,
                  unit("RealTime").HalfResolution() * (1 + 1e-9));
      EXPECT_NEAR(GetCsvNumber(values, inflow, headings, -1), pond->Inflow->GetValue(row), 1e-12);
      // Storage runs into the hundreds and is converted to another volume unit and back, so it is
      // allowed a larger absolute rounding error than the flows.
      EXPECT_NEAR(GetCsvNumber(values, storage, headings, -1), pond->Storage->GetValue(row), 1e-9);
    }
  }
}

TEST_F(NodeResultsTest, RationalRowAndFailedNodeRow) {
  Project.RunoffMethod = TRunoffMethod::Rational;
  // The run takes the intensity of the IDF event: 2 inches per hour at every duration.
  WriteFileAtomic(Folder.Path + "County.pxi", "Duration= 5 60\r\nEvent= 25-Year\r\nInten= 2 2\r\n");
  // The intensity is the same at both durations in the file, so the expected 2.00 does not depend
  // on how values between them are found. The 600 s duration below appears as 10.0 minutes.
  Project.IDFfile = "County";
  Project.IDFevent = "25-Year";
  Project.RatDurat = 600;
  TSourceNode* source = Source("1S");
  std::string heading, values;
  source->ExportRow(heading, true, false, false);
  source->ExportRow(values, false, false, false);
  TCSVValues titles, cells;
  ParseCsvValues(heading, titles);
  ParseCsvValues(values, cells);
  // Guards the ranges below, which take cells 6 to 9.
  ASSERT_GE(cells.size(), 10u);
  ASSERT_EQ(titles.size(), cells.size());
  const std::vector<std::string> rainTitles(titles.begin() + 6, titles.begin() + 10);
  const std::vector<std::string> rainCells(cells.begin() + 6, cells.begin() + 10);
  EXPECT_EQ(rainTitles, (std::vector<std::string>{"Event", "Rainfall\nDuration\n(minutes)",
                                                  "Rainfall\nIntenisty\n(inches/hour)", "Cf"}));
  EXPECT_EQ(rainCells, (std::vector<std::string>{"25-Year", "10.0", "2.00", "1.00"}));

  // A node that cannot be calculated adds no row at all, and the export does not throw; the
  // hydrograph exports of such a node do.
  TPassNode* failing = Pass("2L");
  failing->FailAtStep = 0;
  std::string line;
  failing->ExportRow(line, false, true, false);
  EXPECT_EQ(line, "");
}

TEST_F(NodeResultsTest, HydrographTableReadsBackAndAppendsEvents) {
  SetEvent("2-Year");
  auto* pond = TriangleInto<THalfDelayNode>("2P");
  pond->ExportHydrographTable();
  const std::string fileName = Folder.Path + "Site~Pond 2P.csv";
  ASSERT_TRUE(FileExists(fileName));

  // A second event adds its columns to the right of the same rows.
  SetEvent("10-Year");
  // Makes the second export calculate again, under the new event.
  pond->SetCalculated(false);
  // Set between the two exports, so the first event's cells keep their displayed decimals and only
  // the second event's are written in full.
  Project.Export.set(exFullPrec);
  pond->ExportHydrographTable();

  const std::string text = ReadFileToString(fileName);
  TCSVValues headings;
  // Heading cells contain line feeds but no carriage return, so the first CR is the end of the
  // heading row.
  const std::size_t headingEnd = text.find('\r');
  ParseCsvValues(text.substr(0, headingEnd), headings);
  const std::vector<std::string> expectedHeadings{
      "Time\n(hours)",          "2-Year\nInflow\n(cfs)",    "2-Year\nStorage\n(cubic-feet)",
      "2-Year\nElevation\n(feet)", "2-Year\nPrimary\n(cfs)", "10-Year\nInflow\n(cfs)",
      "10-Year\nStorage\n(cubic-feet)", "10-Year\nElevation\n(feet)", "10-Year\nPrimary\n(cfs)"};
  EXPECT_EQ(headings, expectedHeadings);

  // Rows: the time, then the first event's formatted cells and the second's full precision.
  // Storage is in the node's volume unit: small areas, so cubic feet.
  std::string rest = text.substr(headingEnd + 2);
  const std::vector<double> inflow{0, 2, 4, 2, 0};
  const char* const times[] = {"0.00", "0.02", "0.03", "0.05", "0.07"};  // hours
  for (int row = 0; row < 5; ++row) {
    SCOPED_TRACE(row);
    const std::size_t end = rest.find("\r\n");
    TCSVValues cells;
    ParseCsvValues(rest.substr(0, end), cells);
    rest.erase(0, end + 2);
    // The time plus four columns for each of the two events; cells 1 to 4 belong to the first and
    // 5 to 8 to the second.
    ASSERT_EQ(cells.size(), 9u);
    EXPECT_EQ(cells[0], times[row]);
    EXPECT_DOUBLE_EQ(StrToFloatLoose(cells[1]), inflow[row]);
    EXPECT_DOUBLE_EQ(StrToFloatLoose(cells[5]), inflow[row]);
    // The second event's primary is half the inflow of the row before: in row 3 it is 4 / 2 = 2.
    EXPECT_DOUBLE_EQ(StrToFloatLoose(cells[8]), row == 0 ? 0 : inflow[row - 1] / 2);
    EXPECT_NEAR(StrToFloatLoose(cells[6]), pond->Storage->GetValue(row), 1e-9);
  }
  // Nothing follows the five rows, so the second event widened the existing rows and added none.
  EXPECT_EQ(rest, "");
}

// The node's own export adds an event to the user's file under its name; a link there is not
// read through (its file's other columns would refuse the table, naming nothing) but named.
TEST_F(NodeResultsTest, HydrographTableNamesALinkUnderItsNameAndLeavesWhatItLeadsTo) {
  auto* pond = TriangleInto<THalfDelayNode>("2P");
  const std::string fileName = Folder.Path + "Site~Pond 2P.csv";
  const std::string other = Folder.Path + "other.csv";
  const std::string otherText = "\"A\",\"B\"\r\n1,2\r\n";
  WriteFileAtomic(other, otherText);
  std::filesystem::create_symlink(other, fileName);

  // Stays empty if the export does not throw, and then both searches below fail.
  std::string message;
  try {
    pond->ExportHydrographTable();
  } catch (const Exception& error) {
    message = error.Message;
  }
  EXPECT_NE(message.find(fileName), std::string::npos) << message;
  EXPECT_NE(message.find("symbolic link"), std::string::npos) << message;
  // The refusal must leave the link itself in place as well as the file it points to.
  EXPECT_TRUE(std::filesystem::is_symlink(fileName));
  EXPECT_EQ(ReadFileToString(other), otherText);
}

// No event is named here, so the headings carry no event prefix. The total stands before the
// outflows it sums; with one outflow, as in the tables of the earlier tests, that column is left
// out.
TEST_F(NodeResultsTest, PondTableHasATotalColumnOnlyWithTwoOutflows) {
  auto* pond = TriangleInto<THalfDelayNode>("2P");
  pond->UsesSecondary = true;
  pond->ExportHydrographTable();
  const std::string text = ReadFileToString(Folder.Path + "Site~Pond 2P.csv");
  EXPECT_EQ(text.substr(0, text.find('\r')),
            "\"Time\n(hours)\",\"Inflow\n(cfs)\",\"Storage\n(cubic-feet)\",\"Elevation\n(feet)\","
            "\"Outflow\n(cfs)\",\"Primary\n(cfs)\",\"Secondary\n(cfs)\"");
}

TEST_F(NodeResultsTest, HydrographExportReadsBackAndASecondEventAppends) {
  SetEvent("2-Year");
  TPassNode* node = TriangleInto<TPassNode>("2L");
  // The argument is a set of bits: 1 selects the inflow, 2 the primary outflow and 4 the
  // secondary.
  node->ExportHydrographs(1 | 2);
  SetEvent("10-Year");
  node->SetCalculated(false);
  node->ExportHydrographs(1 | 2);

  const std::string fileName = Folder.Path + "Site~Link 2L.pxe";
  const TReadBack file = ReadHydroFile(fileName, 1, 1);  // English files, English calculation
  // The header is written once, when the file is created; the second export adds only its
  // sections.
  EXPECT_EQ(file.Header, (TStringList{"FileUnits=English", "Comment=Link 2L: (new Link)"}));
  ASSERT_EQ(file.Hydros.size(), 4u);  // one header; inflow and primary for each event
  const char* events[] = {"2-Year", "2-Year", "10-Year", "10-Year"};
  const char* names[] = {"Inflow", "Primary Outflow", "Inflow", "Primary Outflow"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const THydro& hydro = file.Hydros[i];
    EXPECT_EQ(hydro.Name, names[i]);
    EXPECT_EQ(hydro.EventName(), events[i]);
    EXPECT_EQ(hydro.Dt(), 60);
    // The link passes its inflow through unchanged, so the inflow and primary sections hold the
    // same ordinates, for both events.
    EXPECT_EQ(hydro.Values(), node->Inflow->Values());
    EXPECT_DOUBLE_EQ(hydro.GetVolume().Value, 480);
  }
  // The file is one of the project's side files: renamed and deleted with it.
  EXPECT_EQ(ListSideFiles(Folder.Path + "Site.pxp"), std::vector<std::string>{fileName});
}

TEST_F(NodeResultsTest, HydrographExportSelectsOutflowsAndConvertsUnits) {
  // The project still calculates in English units, so the flows must be converted on writing and
  // again on reading.
  Project.SetFileUnits(TUnitsSystem::Metric);
  auto* pond = TriangleInto<THalfDelayNode>("2P");
  pond->UsesSecondary = true;
  pond->SetOutflow(2, "9X");  // a target that does not exist: flow leaves the system
  Add<TPassNode>("3L");
  // The primary leads to an existing node and the secondary to none, so the export below shows
  // that an outflow without a receiving node is still written.
  pond->SetOutflow(1, "3L");

  pond->ExportHydrographs(0);  // nothing selected: no file
  const std::string fileName = Folder.Path + "Site~Pond 2P.pxe";
  EXPECT_FALSE(FileExists(fileName));
  // Only the secondary's bit is set, so one section is expected, without the inflow or the
  // primary.
  pond->ExportHydrographs(4);
  const double flowFactor = Project.ConversionFactor(TUnitsSystem::Metric, TUnitType::Flow, false);
  const TReadBack file = ReadHydroFile(fileName, 1, flowFactor);
  EXPECT_EQ(file.Header.front(), "FileUnits=Metric");
  ASSERT_EQ(file.Hydros.size(), 1u);
  EXPECT_EQ(file.Hydros[0].Name, "Secondary Outflow");
  for (int k = 0; k < 5; ++k)
    EXPECT_NEAR(file.Hydros[0].GetValue(k), pond->GetOutflow(2).GetValue(k), 1e-12);
  // A value in the file is in cubic metres per second.
  TStringList lines;
  LoadLinesFromFile(fileName, lines);
  bool found = false;
  // The last line starting with "Flow=" decides the result. The space before the number keeps it
  // from matching the tail of a longer one. The secondary's peak of 2 cfs times 0.02832 is 0.0566.
  for (const std::string& line : lines)
    if (line.rfind("Flow=", 0) == 0) found = line.find(" 0.0566") != std::string::npos;
  EXPECT_TRUE(found) << "2 cfs are 0.0566 cms";
}

TEST_F(NodeResultsTest, ExportsOfANodeThatFailsRaiseCalculationError) {
  TPassNode* node = TriangleInto<TPassNode>("2L");
  node->FailAtStep = 0;
  // Both exports are wrapped in the same function type so that one loop can run them. A missing
  // exception is recorded as a failure without ending the loop.
  for (const auto& run : {std::function<void()>([&] { node->ExportHydrographTable(); }),
                          std::function<void()>([&] { node->ExportHydrographs(1); })}) {
    try {
      run();
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message, "Calculation error");
    }
  }
  // The calculation is tried before the files are opened for writing, so a failed export leaves no
  // empty file behind.
  EXPECT_FALSE(FileExists(Folder.Path + "Site~Link 2L.csv"));
  EXPECT_FALSE(FileExists(Folder.Path + "Site~Link 2L.pxe"));
}

TEST_F(NodeResultsTest, ReportWindowsOpenShowAndFollowTheNode) {
  // With this off, a second ShowReport reuses the window already open; with it on, each call opens
  // another.
  Settings().MultiWindow = false;
  TPassNode* node = TriangleInto<TPassNode>("2L");
  node->ShowReport();
  node->ShowReport();  // one window: brought to the front
  ASSERT_EQ(node->ReportCount(), 1);
  Settings().MultiWindow = true;
  node->ShowReport();
  ASSERT_EQ(node->ReportCount(), 2);
  // With false the window is created and updated but not shown, so the log has no "show" for
  // window 2.
  const TReportWindow* opened = node->OpenReport(false);
  ASSERT_EQ(MainWindow.Windows.size(), 3u);
  EXPECT_EQ(opened, MainWindow.Windows[2].get());
  node->MinimizeReports();
  node->SetReportCalcEvents(true);
  // Minimizing goes from the newest window to the oldest, while the calculation events are
  // switched in opening order. The second ShowReport appears only as "2L#0 restore", with no new
  // update.
  EXPECT_EQ(MainWindow.Log,
            (std::vector<std::string>{"2L#0 show", "2L#0 update", "2L#0 restore", "2L#1 show",
                                      "2L#1 update", "2L#2 update", "2L#2 minimize",
                                      "2L#1 minimize", "2L#0 minimize", "2L#0 events on",
                                      "2L#1 events on", "2L#2 events on"}));

  MainWindow.Log.clear();
  // This takes the window off the node's list without destroying it, so the node must no longer
  // call it: window 1 is absent from the restores that follow.
  node->RemoveReportWindow(MainWindow.Windows[1].get());
  node->RestoreReports();
  EXPECT_EQ(MainWindow.Log, (std::vector<std::string>{"2L#2 restore", "2L#0 restore"}));

  TPassNode* failing = Pass("3L");
  failing->FailAtStep = 0;
  // The node is calculated before a window is made, so a failure returns null and leaves nothing
  // on its list.
  EXPECT_EQ(failing->OpenReport(true), nullptr);
  EXPECT_EQ(failing->ReportCount(), 0);
  node->CloseReports();
}
