// Tests of what a subcatchment shows outside its calculation: its listing lines, its columns of
// the all-nodes table, the sub-area and flow-segment CSV tables read back, and the flow-path
// sketch drawn on a recording canvas.
#include "runoff/Subcat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>

#include "CommaLocale.h"
#include "RunoffProjectHelpers.h"
#include "platform/RecordingCanvas.h"
#include "project/Csv.h"
#include "project/Uunits.h"

namespace {

// Fixture for the output tests. Expected texts are built with the project's own units, so these
// tests check which items a line shows and in what order, not how a number is formatted.
class SubcatResultsTest : public RunoffProjectTest {
protected:
  // The value is in calculation units. Passing true adds the unit's label; the split curve number
  // test passes false for the first of two numbers that share one label.
  std::string Labelled(const char* unit, double value) {
    return Project.GetUnit(unit).FormatValue(value, true);
  }

  // The cast is unchecked, so T must be the segment class that belongs to the method. A mismatched
  // pair would compile and then write through the wrong type.
  template <class T>
  T& Append(TSubcat& subcat, TTcMethod method) {
    return static_cast<T&>(subcat.AppendTcSegment(static_cast<int>(method)));
  }

  // References to segments that stay in the subcatchment's list, so a test can change them or read
  // their computed values later. They dangle once the list is cleared, as SetSlopes does.
  struct TSampleSegments {
    TTcSheet& Sheet;
    TTcShallow& Shallow;
    TTcTrap& Trap;
    TTcPipe& Pipe;
  };
  // Sheet flow over grass, shallow flow over unpaved ground, a grassy trapezoidal channel and an
  // 18-inch round pipe, with TR-55 values.
  TSampleSegments AppendSampleSegments(TSubcat& subcat) {
    // The order of the four appends is relied on: the flow-segment tests address sheet, shallow,
    // trapezoid and pipe as table rows 1 to 4.
    auto& sheet = Append<TTcSheet>(subcat, TTcMethod::Sheet);
    sheet.Desc = "Sheet over grass";
    sheet.Length = 100;
    sheet.Slope = 0.01;
    sheet.n = 0.24;
    // Rain depth is held in feet, so 3.5 inches is written as 3.5 / 12, about 0.2917.
    sheet.P2 = 3.5 / 12;
    sheet.Surface = "Dense grass";
    auto& shallow = Append<TTcShallow>(subcat, TTcMethod::Shallow);
    shallow.Length = 500;
    shallow.Slope = 0.02;
    shallow.Kv = 16.1345;
    shallow.Surface = "Unpaved";
    auto& trap = Append<TTcTrap>(subcat, TTcMethod::Trap);
    trap.Length = 1200;
    trap.Slope = 0.005;
    trap.Width = 4;
    trap.Depth = 2;
    trap.SideZ1 = 3;
    trap.SideZ2 = 2;
    trap.Mannings = {0.035, "Earth, grassy"};
    auto& pipe = Append<TTcPipe>(subcat, TTcMethod::Pipe);
    pipe.Length = 300;
    pipe.Slope = 0.01;
    pipe.Shape.Diam = 1.5;
    pipe.Shape.Shape = TPipeShapeType::Round;
    pipe.Mannings.N = 0.013;
    return {sheet, shallow, trap, pipe};
  }

  // Shallow segments of the slopes, 100 ft each.
  void SetSlopes(TSubcat& subcat, const std::vector<double>& slopes) {
    // Earlier segments are dropped first, so each call replaces the whole path and a table of
    // cases can reuse one subcatchment. References and descriptions set before the call are lost.
    subcat.TcSegments.clear();
    for (double slope : slopes) {
      auto& shallow = Append<TTcShallow>(subcat, TTcMethod::Shallow);
      shallow.Length = 100;
      shallow.Slope = slope;
      shallow.Kv = 16.1345;
    }
    // The fields above are written directly, so the subcatchment is told of the change once, after
    // the whole path is in place.
    subcat.Changed(false, true, true);
  }
};

// The column of a heading line whose heading, less its "(units)", has the letters of the name.
int ColumnOf(const TCSVValues& headings, const std::string& name) {
  // Without a parenthesis find gives npos and substr keeps the whole heading. Comparing letters
  // only makes line feeds, dots and slashes irrelevant, so "Ia/S" is found as written. The first
  // match wins.
  for (std::size_t i = 0; i < headings.size(); ++i)
    if (LettersOnly(headings[i].substr(0, headings[i].find('('))) == LettersOnly(name))
      return static_cast<int>(i);
  return -1;
}

// A cell; empty beyond the cells of the line (a trailing empty cell is not read as one).
std::string CellOf(const TCSVValues& values, int column) {
  // The -1 that ColumnOf gives for a missing heading ends here as empty text, so the caller's
  // expectation fails instead of an index running out of range.
  return column >= 0 && column < static_cast<int>(values.size()) ? values[column] : std::string();
}

// Displayed values group thousands with commas.
std::string WithoutThousands(std::string text) {
  // Turns "1,234.5" into "1234.5". That suits only text with a decimal point; a decimal comma
  // would vanish as well.
  std::erase(text, ',');
  return text;
}

bool EndsWith(const std::string& text, const std::string& tail) {
  // The size test must come first: the subtraction is unsigned and would wrap round for a tail
  // longer than the text.
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST_F(SubcatResultsTest, NotDescribedShowsNothing) {
  TSubcat& subcat = static_cast<TSubcat&>(*Project.CreateNode(ntSubcat, "1"));
  EXPECT_EQ(subcat.GetListingResults(), "");
  EXPECT_EQ(subcat.GetListingDescription(), "");
  TProfileExtents extents;
  subcat.GetProfileExtents(extents);
  for (double value : extents) EXPECT_EQ(value, 0);
}

TEST_F(SubcatResultsTest, SlopeInTheListing) {
  // A slope is shown only when all segments that have one agree. Slopes 0.02 and 0.05 give
  // FlowSlope 0 and no item, while 0.02 beside a level segment still gives 0.02.
  struct {
    const char* name;
    std::vector<double> slopes;
    double shown;  // 0: no "Slope="
  } cases[] = {
      {"two slopes", {0.02, 0.05}, 0},
      {"one slope and a level segment", {0.02, 0}, 0.02},
      {"the same slope twice", {0.03, 0.03}, 0.03},
      {"no slope", {0}, 0},
  };
  // AddSubcat takes areas in acres, while the node holds square feet. That is why expected areas
  // elsewhere are multiplied by SquareFeetPerAcre.
  TSubcat& subcat = AddSubcat("1", {TSubArea{10, 80, 0}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetSlopes(subcat, c.slopes);
    const std::string line = subcat.GetListingDescription();
    EXPECT_EQ(subcat.FlowSlope(), c.shown);
    if (c.shown > 0)
      EXPECT_TRUE(Contains(line, "   Slope=" + Labelled("SlopeA", c.shown))) << line;
    else
      EXPECT_FALSE(Contains(line, "Slope=")) << line;
    // Level segments count towards the length even though they are ignored for the slope: slopes
    // {0.02, 0} give 200 ft.
    EXPECT_TRUE(Contains(line, "   Flow Length=" + Labelled("SubcatLen", 100.0 * c.slopes.size())));
  }
}

TEST_F(SubcatResultsTest, CurveNumberInTheListing) {
  // One subcatchment has two different curve numbers and the other a single one, because the
  // weighted and split settings change the listing only where there is something to weight or
  // split.
  TSubcat& two = AddSubcat("2", {TSubArea{5, 98, 0}, TSubArea{5, 61, 0}});
  TSubcat& one = AddSubcat("1", {TSubArea{5, 74, 0}});
  // Neither subcatchment has flow segments, so the listing starts directly with a Tc of 0, with no
  // length or slope item before it.
  const std::string plain = "   Tc=" + Labelled("Tc", 0) + "   CN=";
  EXPECT_EQ(one.GetListingDescription(), plain + Labelled("CN", 74));
  Project.SetWeightedQ(true);
  EXPECT_TRUE(EndsWith(two.GetListingDescription(), "   CN=WQ"));
  EXPECT_EQ(one.GetListingDescription(), plain + Labelled("CN", 74));
  // With split curve numbers the pervious value comes first and the impervious second, here 61/98,
  // and only the second carries the label.
  Project.SetSplitCN(true);
  EXPECT_TRUE(EndsWith(two.GetListingDescription(),
                       "   CN=" + Project.GetUnit("CN").FormatValue(61, false) + "/" +
                           Labelled("CN", 98)));
  // Both settings are switched off again so that the last check sees the plain curve number item,
  // changed by the moisture condition alone.
  Project.SetSplitCN(false);
  Project.SetWeightedQ(false);
  SetEventAMC(3);
  one.Changed(false, true, true);
  // Only the wording is checked here; the adjusted number itself is not.
  EXPECT_TRUE(Contains(one.GetListingDescription(), "   AMC Adjusted CN=")) << one.GetListingDescription();
}

TEST_F(SubcatResultsTest, RationalAndOwnUnitHydrograph) {
  // The sub-area has both a curve number and a C value, so the same subcatchment can be listed
  // under either runoff method.
  TSubcat& subcat = AddSubcat("1", {TSubArea{5, 74, 0.45}});
  subcat.SetUHName("Triangle");
  Project.LocalUH = true;
  EXPECT_TRUE(Contains(subcat.GetListingDescription(), "   UH=Triangle   Tc="));
  // LocalUH and the hydrograph name stay set, so the missing "UH=" below comes from the Rational
  // method alone. That method also lists C in place of CN.
  Project.RunoffMethod = TRunoffMethod::Rational;
  subcat.Changed(false, true, true);
  const std::string line = subcat.GetListingDescription();
  EXPECT_FALSE(Contains(line, "UH="));
  EXPECT_TRUE(EndsWith(line, "   C=" + Labelled("RatC", 0.45))) << line;
}

TEST_F(SubcatResultsTest, ListingResultsAfterCalculation) {
  TSubcat& subcat = AddSubcat("1", {TSubArea{8, 98, 0}, TSubArea{2, 61, 0}});
  subcat.TcSegments.clear();
  Runoff(subcat);
  const THydro& runoff = subcat.GetOutflow(1);
  const std::string line = subcat.GetListingResults();
  // The 8 acres with CN 98 count as impervious, giving 8 / 10 = 0.8, which is passed as a fraction
  // for the unit to format. The depth is taken from the calculated outflow, so Runoff must have
  // been called first.
  EXPECT_EQ(line, "Runoff Area=" + subcat.AreaUnit().FormatValue(10 * SquareFeetPerAcre, true) +
                      "   " + Labelled("AreaPercent", 0.8) + " Impervious   Runoff Depth=" +
                      Labelled("RainDepth", runoff.GetDepth()));
  Project.SetShowImp(false);
  EXPECT_FALSE(Contains(subcat.GetListingResults(), "Impervious"));
}

// The heading line and one value line of the all-nodes table, read back as the importer reads.
TEST_F(SubcatResultsTest, AllNodesTableColumns) {
  // Held for the whole test, so the table is both written and read while the locale uses a decimal
  // comma. A number written with one would split into two cells.
  TCommaLocale comma;
  TSubcat& subcat = AddSubcat("1", {TSubArea{12.5, 80, 0}});
  SetSlopes(subcat, {0.02});
  std::string headingLine, valueLine, commonLine;
  // The first flag chooses between heading and value line. The last, set for commonLine, leaves
  // out columns special to subcatchments, as the checks on common show.
  subcat.ExportRow(headingLine, true, false, false);
  subcat.ExportRow(valueLine, false, false, false);
  subcat.ExportRow(commonLine, true, false, true);
  TCSVValues headings, values, common;
  ParseCsvValues(headingLine, headings);
  ParseCsvValues(valueLine, values);
  ParseCsvValues(commonLine, common);
  // Values are looked up by the index of their heading, so both lines must have equally many
  // cells. The last column, UH, is filled here, so no trailing empty cell is lost in reading.
  ASSERT_EQ(values.size(), headings.size());
  // Reads a displayed cell back into calculation units. A total of 12.5 acres divided by the
  // unit's factor of 1/43560 gives 544500 square feet. A missing column is reported by name.
  const auto number = [&](const char* column, const char* unit) {
    const int index = ColumnOf(headings, column);
    EXPECT_NE(index, -1) << column;
    const std::string suffix = Project.GetUnit(unit).HeadingSuffix();
    // The heading's blanks became line feeds; the unit's label closes it.
    if (!suffix.empty()) {
      // Skipping the first two characters of the suffix keeps the comparison clear of the blank
      // that has become a line feed.
      EXPECT_TRUE(EndsWith(CellOf(headings, index), suffix.substr(2))) << column;
    }
    return StrToFloatLoose(WithoutThousands(CellOf(values, index))) / Project.GetUnit(unit).Factor();
  };
  // The tolerance is half a displayed step: areas are shown to 0.001 acre, so the cell may be off
  // by 0.0005 acre. The runoff depth below is treated alike, with 0.005 inch.
  EXPECT_NEAR(number("Total Area", "AreaLarge"), 12.5 * SquareFeetPerAcre, 0.0005 * SquareFeetPerAcre);
  EXPECT_EQ(number("Total Weighted CN", "CN"), 80);
  EXPECT_EQ(number("Total Adjusted CN", "CN"), 80);
  EXPECT_NEAR(number("Flow Length", "SubcatLen"), 100, 1e-9);
  EXPECT_NEAR(number("Runoff Depth", "RainDepth"), subcat.GetOutflow(1).GetDepth(), 0.005 / 12);
  EXPECT_NEAR(number("Ia/S", "Ia/S"), 0.2, 1e-12);
  EXPECT_NE(ColumnOf(headings, "Unc.Imp. Area"), -1);
  EXPECT_EQ(ColumnOf(headings, "Pervious Weighted CN"), -1);  // only with SplitCN
  EXPECT_EQ(headings.back(), "UH");
  EXPECT_EQ(values.back(), "SCS");
  EXPECT_EQ(ColumnOf(common, "Total Area"), -1);
  EXPECT_LT(common.size(), headings.size());
  // This setting changes the set of columns and not just their values, so the heading line has to
  // be exported and parsed again.
  Project.SetSplitCN(true);
  headingLine.clear();
  subcat.ExportRow(headingLine, true, false, false);
  ParseCsvValues(headingLine, headings);
  EXPECT_NE(ColumnOf(headings, "Imperv. Adjusted CN"), -1);
}

TEST_F(SubcatResultsTest, SubAreaTableReadsBack) {
  TCommaLocale comma;
  TSubcat& subcat = AddSubcat("1", {TSubArea{2.5, 61, 0.25, "Lawn, HSG B", "L20B", "Residential", "E1 E2"},
                                    TSubArea{1.25, 98, 0.9, "Roof", "", "", ""}});
  // The comma in the name checks quoting: left unquoted, it would split the cell and shift every
  // column after it.
  subcat.Name = "North, lot";
  subcat.X = 12.5;
  subcat.Y = -3;
  TStringList lines;
  subcat.ExportSubAreas(lines);
  subcat.ExportSubAreas(lines);  // a heading only on an empty list
  // One heading and two rows from the first call, then two rows alone from the second: 1 + 2 + 2 =
  // 5.
  ASSERT_EQ(lines.size(), 5u);
  TCSVHeadings headings;
  ParseCsvHeadings(lines[0], Project.CalcSystem, headings);
  ASSERT_EQ(headings.size(), 13u);
  EXPECT_EQ(headings[11].Units, "acres");
  struct {
    const char* name;
    std::size_t line;
    const TSubArea& subArea;
    const char* cover;
    const char* group;
  } cases[] = {
      {"with a soil group", 1, subcat.GetSubArea(0), "Lawn", "B"},
      {"without a soil group", 2, subcat.GetSubArea(1), "Roof", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TCSVValues values;
    ParseCsvValues(lines[c.line], values);
    // The second sub-area has no AreaID, which is the last column, so its line reads back with
    // fewer than 13 cells.
    ASSERT_LE(values.size(), 13u);
    const auto text = [&](const char* column) {
      return GetCsvCell(values, FindCsvColumn(headings, column, true), headings);
    };
    const auto number = [&](const char* column) {
      return GetCsvNumber(values, FindCsvColumn(headings, column, true), headings, -1);
    };
    EXPECT_EQ(text("Node Number"), "1");
    EXPECT_EQ(text("Node Name"), "North, lot");
    EXPECT_EQ(number("X-Pos"), 12.5);
    EXPECT_EQ(number("Y-Pos"), -3);
    EXPECT_EQ(number("Subarea Number"), static_cast<double>(c.line));
    // The single description "Lawn, HSG B" is exported as two cells, cover "Lawn" and group "B".
    // Without a group the whole text is the cover.
    EXPECT_EQ(text("Ground Cover"), c.cover);
    EXPECT_EQ(text("Soil Group"), c.group);
    EXPECT_EQ(text("Cover Index"), c.subArea.CNindex);
    EXPECT_EQ(text("Land Use"), c.subArea.LandUse);
    EXPECT_EQ(number("CN"), c.subArea.CN);
    EXPECT_EQ(number("C"), c.subArea.C);
    // The area goes out in acres and comes back in square feet, so a relative rounding error is
    // allowed. CN and C are not converted and must match exactly.
    EXPECT_NEAR(number("Area"), c.subArea.Area, c.subArea.Area * 1e-12);
    EXPECT_EQ(text("AreaID"), c.subArea.AreaID);
  }
}

TEST_F(SubcatResultsTest, FlowSegmentTableReadsBack) {
  TCommaLocale comma;
  TSubcat& subcat = AddSubcat("7", {TSubArea{10, 80, 0}});
  // The bound names refer to the segments in the list, not to copies, so trap.Capacity and
  // sheet.TravelTime() below give the subcatchment's own values.
  const auto [sheet, shallow, trap, pipe] = AppendSampleSegments(subcat);
  auto& direct = Append<TTcDirect>(subcat, TTcMethod::Direct);
  direct.Tc = 600;
  subcat.Changed(false, true, true);

  TStringList lines;
  subcat.ExportTcSegments(lines);
  ASSERT_EQ(lines.size(), 6u);
  TCSVValues headingCells;
  ParseCsvValues(lines[0], headingCells);
  ASSERT_EQ(headingCells.size(), 26u);
  EXPECT_EQ(headingCells[5], "Tc\n(minutes)");
  EXPECT_EQ(headingCells[25], "InFill\n(feet)");
  std::vector<TCSVValues> rows(6);
  for (std::size_t k = 1; k < 6; ++k) {
    ParseCsvValues(lines[k], rows[k]);
    ASSERT_LE(rows[k].size(), 26u) << k;
    rows[k].resize(26);  // a trailing empty cell is not read as one
  }
  const auto number = [&](std::size_t row, int column, const char* unit) {
    // Nothing strips thousands separators here, unlike for the all-nodes table: a length of 1200
    // ft has to be written as plain digits.
    return StrToFloatLoose(rows[row][column]) / Project.GetUnit(unit).Factor();
  };
  // Column indexes of the 26-column layout.
  enum { Segment = 2, Name = 3, Type = 4, Tc = 5, Length = 6, Slope = 7, Velocity = 8,
         Surface = 9, N = 10, Kv = 11, P2 = 12, Capacity = 13, Width = 16, Depth = 17,
         Zleft = 18, Zright = 19, Rtop = 22 };
  // Row 0 holds the headings, so segment k - 1 of the list is on row k, and the Segment cell shows
  // the 1-based number.
  for (std::size_t k = 1; k < 6; ++k) {
    SCOPED_TRACE(k);
    TTc0& segment = subcat.GetTc(static_cast<int>(k - 1));
    EXPECT_EQ(rows[k][0], "7");
    EXPECT_EQ(rows[k][Segment], std::to_string(k));
    EXPECT_EQ(rows[k][Name], segment.Desc);
    EXPECT_NEAR(number(k, Tc, "Tc"), segment.TravelTime(), 1e-9);
    EXPECT_NEAR(number(k, Length, "SubcatLen"), segment.Length, 1e-12);
  }
  EXPECT_EQ(rows[1][Type], "Sheet");
  EXPECT_EQ(rows[1][Surface], "Dense grass");
  EXPECT_EQ(StrToFloatLoose(rows[1][N]), 0.24);
  EXPECT_NEAR(number(1, P2, "RainDepth"), 3.5 / 12, 1e-12);
  // Velocity is derived, not stored: the 100 ft length divided by the travel time in seconds.
  EXPECT_NEAR(number(1, Velocity, "FlowVel"), 100 / sheet.TravelTime(), 1e-12);
  // A property the method does not have is left empty rather than written as 0; shallow flow has
  // no n.
  EXPECT_EQ(rows[2][N], "");
  EXPECT_NEAR(number(2, Kv, "Kv"), 16.1345, 1e-12);
  EXPECT_EQ(rows[3][Surface], "Earth, grassy");
  EXPECT_NEAR(number(3, Capacity, "ReachFlow"), trap.Capacity, 1e-9);
  // These lengths are compared without a unit factor, since the columns are in feet, which is also
  // the calculation unit.
  EXPECT_EQ(StrToFloatLoose(rows[3][Width]), 4);
  EXPECT_EQ(StrToFloatLoose(rows[3][Zleft]), 3);
  EXPECT_EQ(StrToFloatLoose(rows[3][Zright]), 2);
  EXPECT_EQ(rows[4][Type], "Pipe/" + PipeShapeToStr(TPipeShapeType::Round));
  // For a round pipe, width and depth both come from the diameter of 1.5 ft.
  EXPECT_EQ(StrToFloatLoose(rows[4][Width]), 1.5);
  EXPECT_EQ(StrToFloatLoose(rows[4][Depth]), 1.5);
  EXPECT_EQ(StrToFloatLoose(rows[4][Rtop]), 0);
  // Direct entry without a length: no velocity, no slope.
  EXPECT_EQ(rows[5][Type], "Direct");
  EXPECT_EQ(rows[5][Velocity], "");
  EXPECT_EQ(rows[5][Slope], "");
  // Travel times are held in seconds and exported in minutes, so 600 is written as 10 and scaled
  // back here.
  EXPECT_NEAR(number(5, Tc, "Tc"), 600, 1e-9);
}

TEST_F(SubcatResultsTest, ProfileExtents) {
  TSubcat& subcat = AddSubcat("1", {TSubArea{10, 80, 0}});
  TProfileExtents extents;
  subcat.GetProfileExtents(extents);
  // Without a flow path the area is taken as a square: 10 acres are 435600 square feet, so each
  // side is 660 ft and there is no drop.
  const double side = std::sqrt(10 * SquareFeetPerAcre);
  EXPECT_DOUBLE_EQ(extents[0], side);
  EXPECT_DOUBLE_EQ(extents[1], side);
  EXPECT_EQ(extents[2], 0);
  EXPECT_DOUBLE_EQ(extents[6], side);
  SetSlopes(subcat, {0.02, 0.05});
  subcat.GetProfileExtents(extents);
  EXPECT_DOUBLE_EQ(extents[0], 200);
  // With a path, its length sets one side and the area the other: 435600 / 200 = 2178 ft. The drop
  // is the sum over the segments, 2 + 5 = 7 ft.
  EXPECT_DOUBLE_EQ(extents[1], 10 * SquareFeetPerAcre / 200);
  EXPECT_DOUBLE_EQ(extents[2], 100 * 0.02 + 100 * 0.05);
  EXPECT_DOUBLE_EQ(extents[6], 200);
}

TEST_F(SubcatResultsTest, FlowPathSketch) {
  TSubcat& subcat = AddSubcat("1", {TSubArea{10, 80, 0}});
  subcat.Name = "Hill";
  const TRect rect{0, 0, 404, 104};
  TRecordingCanvas canvas;
  TProfileExtents extents;
  subcat.GetProfileExtents(extents);
  subcat.DrawProfile(canvas, rect, 1, pfFramed, extents);
  // Without segments: the frame and the title only.
  ASSERT_EQ(canvas.RecordsOf("Rectangle").size(), 1u);
  EXPECT_EQ(canvas.RecordsOf("Rectangle")[0].Brush.Color, 0xC0FFC0);
  EXPECT_TRUE(canvas.RecordsOf("Line").empty());
  ASSERT_EQ(canvas.RecordsOf("TextOut").size(), 1u);
  EXPECT_EQ(canvas.RecordsOf("TextOut")[0].Text, subcat.GetLongLabel());
  EXPECT_TRUE(canvas.RecordsOf("TextOut")[0].Font.Style.test(fsBold));

  SetSlopes(subcat, {0.02, 0.06});
  // The names are set after SetSlopes, which creates new segments. The extents are then fetched
  // again, because DrawProfile scales by what it is handed.
  subcat.GetTc(0).Desc = "Upper";
  subcat.GetTc(1).Desc = "Lower";
  subcat.GetProfileExtents(extents);
  // The canvas keeps adding records, so without this the first sketch's frame and title would be
  // counted too.
  canvas.Clear();
  subcat.DrawProfile(canvas, rect, 1, pfFramed, extents);
  // The path between its axes: the fall from its start at the left, the length along it at the
  // bottom, for 200 ft and a drop of 8 ft; its segments end to end, falling 1 to 3 as their slopes.
  std::vector<TCanvasRecord> blue, black;
  for (const TCanvasRecord& line : canvas.RecordsOf("Line"))
    (line.Pen.Color == clBlue ? blue : black).push_back(line);
  ASSERT_EQ(blue.size(), 2u);
  EXPECT_EQ(blue[0].Pen.Width, 2);
  EXPECT_EQ((std::vector<int>{blue[0].Args[2], blue[0].Args[3]}), (std::vector<int>{blue[1].Args[0], blue[1].Args[1]}));
  // Canvas y grows downwards, so a falling segment has an end y greater than its start y and the
  // difference is positive.
  const int fallUpper = blue[0].Args[3] - blue[0].Args[1], fallLower = blue[1].Args[3] - blue[1].Args[1];
  // Slopes 0.02 and 0.06 over equal lengths fall 2 ft and 6 ft. One pixel is allowed for rounding.
  EXPECT_NEAR(fallLower, 3 * fallUpper, 1);
  ASSERT_GE(black.size(), 2u);
  // Depends on the drawing order: the fall axis must be the first line that is not blue and the
  // length axis the second. Later ones are not examined.
  const TCanvasRecord& fallAxis = black[0];
  const TCanvasRecord& lengthAxis = black[1];
  EXPECT_EQ(fallAxis.Args[0], fallAxis.Args[2]) << "upright";
  EXPECT_EQ(lengthAxis.Args[1], lengthAxis.Args[3]) << "level";
  EXPECT_LT(fallAxis.Args[0], blue[0].Args[0]);
  EXPECT_GT(lengthAxis.Args[1], blue[1].Args[3]);
  std::map<std::string, TRect> texts;
  for (const TCanvasRecord& text : canvas.RecordsOf("TextOut")) texts[text.Text] = text.TextBox();
  for (const char* text : {"0.00'", "8.00'", "100.0'", "200.0'", "Upper", "Lower"})
    EXPECT_TRUE(texts.count(text)) << text;
  // Each name above its segment, clear of the line under it.
  for (const auto& [name, line] : {std::pair{"Upper", blue[0]}, std::pair{"Lower", blue[1]}}) {
    const TRect box = texts[name];
    // The cast makes this a floating-point division; in integers a gentle slope would come out as
    // 0.
    const double slope = double(line.Args[3] - line.Args[1]) / (line.Args[2] - line.Args[0]);
    // The path falls to the right, so it is closest to the text at the box's left edge. A box
    // whose bottom is above the line there is clear of it along its whole width.
    EXPECT_LT(box.Bottom, line.Args[1] + slope * (box.Left - line.Args[0])) << name;
  }
  // Headed on paper by the node's name: no title.
  canvas.Clear();
  subcat.DrawProfile(canvas, rect, 1, pfFramed | pfUntitled, extents);
  for (const TCanvasRecord& text : canvas.RecordsOf("TextOut")) EXPECT_NE(text.Text, subcat.GetLongLabel());
  EXPECT_EQ(canvas.RecordsOf("Rectangle").size(), 1u);
}

}  // namespace

// The all-nodes row, the sub-area table and the flow-segment table read back through our own CSV
// reader (headings with their units, cells divided into calculation units) in either units set.
TEST_F(SubcatResultsTest, OwnTablesReadBackThroughTheCsvReader) {
  TCommaLocale comma;
  TSubcat& subcat = AddSubcat("3", {TSubArea{7.5, 61, 0.25, "Lawn, HSG B", "L20B", "", "E1"},
                                    TSubArea{2.5, 98, 0.9, "Roof", "", "", ""}});
  Project.SetSplitCN(true);
  const auto [sheet, shallow, trap, pipe] = AppendSampleSegments(subcat);
  // The pipe reference reaches the segment in the list, so this sets the fill that row 4 of the
  // segment table must show, and it has to precede Changed.
  pipe.Shape.Fill = 0.25;
  auto& lag = Append<TTcLag>(subcat, TTcMethod::Lag);
  lag.Length = 800;
  lag.Clength = 3000;
  lag.Cinterval = 2;
  auto& lake = Append<TTcLake>(subcat, TTcMethod::Lake);
  lake.Length = 400;
  lake.Depth = 6;
  subcat.Changed(false, true, true);

  // The same data is exported in each units set while the expected values stay in calculation
  // units, so a heading whose unit disagrees with its cells fails in one pass or the other.
  for (const char* unitsSet : {"English", "Metric"}) {
    SCOPED_TRACE(unitsSet);
    Project.SetReportUnits(unitsSet);
    const auto unit = [&](const char* name) -> const TUnit& { return Project.GetUnit(name); };
    TCSVHeadings headings;
    TCSVValues values;
    // Captures headings and values by reference, so it reads whichever table and row were parsed
    // last. Both must come from the same table.
    const auto number = [&](const char* column) {
      return GetCsvNumber(values, FindCsvColumn(headings, column, true), headings, -1);
    };

    // The all-nodes row: displayed decimals, so within half a displayed step.
    std::string headingLine, valueLine;
    subcat.ExportRow(headingLine, true, true, false);
    subcat.ExportRow(valueLine, false, true, false);
    ASSERT_NO_THROW(ParseCsvHeadings(headingLine, Project.CalcSystem, headings)) << headingLine;
    ParseCsvValues(valueLine, values);
    ASSERT_EQ(values.size(), headings.size());
    const TTotalArea& totals = subcat.AreaTotalsRef();
    const struct {
      const char* Column;
      const TUnit& Unit;
      double Expected;  // calculation units
    } rowCases[] = {
        {"Runoff Depth", unit("RainDepth"), subcat.GetOutflow(1).GetDepth()},
        {"Total Area", Project.AreaUnit(), 10 * SquareFeetPerAcre},
        {"Total Weighted CN", unit("CN"), totals.Total.WeightedCN},
        {"Pervious Area", Project.AreaUnit(), totals.Pervious.Area},
        {"Imperv. Adjusted CN", unit("CN"), totals.Impervious.AdjustedCN},
        {"Flow Length", unit("SubcatLen"), subcat.FlowLength()},
        {"Tc", unit("Tc"), subcat.ComputeTcQuiet().Tc},
        {"Ia/S", unit("Ia/S"), 0.2},
        {"Runoff Peak", unit("Flow1"), subcat.GetOutflow(1).GetSmoothPeak().Value},
        {"Runoff Volume", Project.VolumeUnit(), subcat.GetOutflow(1).GetVolume().Value},
    };
    for (const auto& c : rowCases) {
      SCOPED_TRACE(c.Column);
      // Half a displayed step is the largest rounding error a cell can have; the tiny extra factor
      // covers values lying exactly on that limit.
      EXPECT_NEAR(number(c.Column), c.Expected, c.Unit.HalfResolution() * (1 + 1e-9));
    }

    // The sub-area table: full precision.
    TStringList lines;
    subcat.ExportSubAreas(lines);
    ASSERT_EQ(lines.size(), 3u);
    ASSERT_NO_THROW(ParseCsvHeadings(lines[0], Project.CalcSystem, headings)) << lines[0];
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      ParseCsvValues(lines[static_cast<std::size_t>(i) + 1], values);
      const TSubArea& subArea = subcat.GetSubArea(i);
      EXPECT_NEAR(number("Area"), subArea.Area, subArea.Area * 1e-14);
      EXPECT_EQ(number("CN"), subArea.CN);
      EXPECT_EQ(number("C"), subArea.C);
    }

    // The flow-segment table: full precision; a cell that does not apply reads as the default.
    lines.clear();
    subcat.ExportTcSegments(lines);
    ASSERT_EQ(lines.size(), 7u);
    ASSERT_NO_THROW(ParseCsvHeadings(lines[0], Project.CalcSystem, headings)) << lines[0];
    ASSERT_EQ(headings.size(), 26u);
    const struct {
      int Row;  // 1-based segment
      const char* Column;
      double Expected;  // calculation units; -1: empty
    } segmentCases[] = {
        {1, "Tc", sheet.TravelTime()},     {1, "Flow Length", 100},
        {1, "Slope", 0.01},                {1, "Velocity", 100 / sheet.TravelTime()},
        {1, "n", 0.24},                    {1, "P2", 3.5 / 12},
        {1, "Kv", -1},                     {2, "Kv", 16.1345},
        {3, "Capacity", trap.Capacity},    {3, "X-Sect", trap.FlowArea},
        {3, "Perimeter", trap.WettedPerimeter}, {3, "Width", 4},
        {3, "Depth", 2},                   {3, "Zleft", 3},
        {3, "Zright", 2},                  {4, "Width", 1.5},
        {4, "InFill", 0.25},               {4, "Rtop", 0},
        {5, "ContLen", 3000},              {5, "ContInt", 2},
        {5, "Slope", lag.Slope},           {6, "Depth", 6},
        {6, "InFill", -1},
    };
    for (const auto& c : segmentCases) {
      SCOPED_TRACE(std::to_string(c.Row) + " " + c.Column);
      ParseCsvValues(lines[static_cast<std::size_t>(c.Row)], values);
      // The tolerance is relative, so an expected 0 must be met exactly. An empty cell reads as
      // the default -1, which keeps the pipe's Rtop of 0 distinct from a cell that does not apply.
      EXPECT_NEAR(number(c.Column), c.Expected, std::abs(c.Expected) * 1e-13);
    }
  }
}
