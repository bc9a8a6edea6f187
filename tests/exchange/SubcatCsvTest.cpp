// The sub-area and flow-segment tables: a project exported and imported back into a copy of
// itself (also after the files were re-saved the way spreadsheets do), the import's line rules,
// what it deletes and how that is undone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <span>

#include "ImportMutants.h"
#include "RaisedText.h"
#include "SubcatCsvSupport.h"
#include "UnitLabelSizes.h"
#include "exchange/CsvImport.h"
#include "project/Csv.h"
#include "platform/TestFiles.h"
#include "project/Futils.h"
#include "project/Blanks.h"
#include "project/Sutils.h"
#include "project/UnitConversion.h"
#include "runoff/Subcat.h"
#include "runoff/Tc.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

std::string Fixed(double value) { return FloatToStrG(std::round(value * 1e4) / 1e4); }

// What the tables carry of every subcatchment, in a form two projects can be compared by.
std::map<std::string, std::string> Watershed(const TProject& project) {
  std::map<std::string, std::string> nodes;
  for (const TNode* node : project.Nodes) {
    std::string text = node->TypeName() + " " + node->Name + " @" + Fixed(node->X) + "," + Fixed(node->Y);
    if (const auto* subcat = dynamic_cast<const TSubcat*>(node)) {
      for (int i = 0; i < subcat->SubAreaCount(); ++i) {
        const TSubArea& area = subcat->GetSubArea(i);
        text += " | " + area.Desc + " [" + area.CNindex + "] CN " + Fixed(area.CN) + " A " +
                Fixed(area.Area) + " id " + area.AreaID;
      }
      text += " | Tc " + Fixed(subcat->ComputeTcQuiet().Tc) + " in " + IntToStr(subcat->TcCount());
    }
    nodes[node->Number] = text;
  }
  return nodes;
}

std::map<std::string, double> Peaks(TProject& project) {
  EXPECT_TRUE(project.CalculateAll());
  std::map<std::string, double> peaks;
  for (TNode* node : project.Nodes)
    if (node->IsCalcNode()) peaks[node->Number] = node->GetOutflow(1).GetPeak().Value;
  return peaks;
}

// Quoted line feeds of a heading become blanks and the quotes go, as a spreadsheet writes a
// heading it was given on one line.
std::string OneLineHeadings(const std::string& text) {
  const std::size_t end = text.find("\r\n");
  std::string heading = text.substr(0, end);
  std::string plain;
  for (char c : heading) {
    if (c == '"') continue;
    plain += c == '\n' ? ' ' : c;
  }
  return plain + text.substr(end);
}

std::string LineFeedsOnly(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

// An old Mac save: every line end a lone CR; with all, the line breaks inside headings too.
std::string CarriageReturnsOnly(const std::string& text, bool all) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i] == '\n' && (all || (i > 0 && text[i - 1] == '\r')) ? '\r' : text[i];
  }
  return out;
}

// The file imported as the flow-segment table, or as the sub-area table.
void ImportTable(TProject& project, bool segments, const std::string& file) {
  if (segments)
    project.ImportFlowSegments(file);
  else
    project.ImportSubAreas(file);
}

const std::string SubAreaHeading = "Node Number,Node Name,X-Pos,Y-Pos,Ground Cover,Soil Group,Cover Index,CN,Area (acres),AreaID,C\r\n";
const std::string SegmentHeading = "Node Number,Flow Type,Flow Length (feet),Slope,Surface,n,Width (inches),Depth (inches),Rtop (inches),Rbot (inches)\r\n";

}  // namespace

TEST_F(SubcatCsvTest, ExportedTablesImportBackIntoACopyUnchanged) {
  TProject original;
  Open(original);
  const auto watershed = Watershed(original);
  const auto peaks = Peaks(original);
  original.ExportSubcatchments();
  const std::string subAreas = ReadTestFile(original.SubAreasFileName());
  const std::string segments = ReadTestFile(original.FlowSegsFileName());
  ASSERT_THAT(subAreas, HasSubstr("\"Node\nNumber\""));
  EXPECT_EQ(std::count(subAreas.begin(), subAreas.end(), '\r'), 1 + 3) << subAreas;  // heading, 3 sub-areas
  EXPECT_EQ(std::count(segments.begin(), segments.end(), '\r'), 1 + 4) << segments;  // heading, 4 segments

  const std::function<std::string(const std::string&)> resaves[] = {
      [](const std::string& text) { return text; }, LineFeedsOnly, OneLineHeadings,
      [](const std::string& text) { return LineFeedsOnly(OneLineHeadings(text)); },
      [](const std::string& text) { return CarriageReturnsOnly(text, false); },
      [](const std::string& text) { return CarriageReturnsOnly(text, true); }};
  for (std::size_t i = 0; i < std::size(resaves); ++i) {
    SCOPED_TRACE("re-save " + IntToStr(static_cast<int64_t>(i)));
    const std::string name = "Copy" + IntToStr(static_cast<int64_t>(i));
    TProject copy;
    Open(copy, name);
    WriteTestFile(copy.SubAreasFileName(), resaves[i](subAreas));
    WriteTestFile(copy.FlowSegsFileName(), resaves[i](segments));
    copy.ImportSubcatchments();
    EXPECT_EQ(Watershed(copy), watershed) << Posted();
    EXPECT_EQ(Peaks(copy), peaks);
    EXPECT_THAT(Posted(), Not(HasSubstr("Skipped")));
    // The imported project saves and opens again the same.
    ASSERT_TRUE(copy.Save(true)) << Shown();
    const std::string file = copy.ProjectFileName();
    copy.CloseProject(true);
    TProject reopened;
    ASSERT_TRUE(reopened.OpenProject(file, false)) << Shown();
    EXPECT_EQ(Watershed(reopened), watershed);
    reopened.CloseProject(true);
  }
  original.CloseProject(true);
}

TEST_F(SubcatCsvTest, OneTableDeletesOnlyTheSubcatchmentsItShouldHaveNamedWithUndoSteps) {
  TProject project;
  Open(project);
  project.FindNode("2S")->Locked = false;
  // Sub-areas for 1S alone: 2S has sub-areas and is not named, 3S and 6S have none to name.
  WriteTestFile(Folder.Path + "one.csv", SubAreaHeading + "1S,North lots,0,30,Lawn,B,,61,5,\r\n");
  project.ImportSubAreas("one.csv");
  EXPECT_EQ(project.FindNode("2S"), nullptr);
  EXPECT_THAT(Posted(), HasSubstr("Subcat 2S deleted: the import does not name it"));
  ASSERT_NE(project.FindNode("3S"), nullptr);
  ASSERT_NE(project.FindNode("6S"), nullptr);
  auto* north = static_cast<TSubcat*>(project.FindNode("1S"));
  ASSERT_EQ(north->SubAreaCount(), 1);
  EXPECT_EQ(north->GetSubArea(0).Desc, "Lawn, HSG B");
  EXPECT_NEAR(north->GetSubArea(0).Area, 5 * 43560.0, 1e-6);
  EXPECT_EQ(north->TcCount(), 3) << "the sub-area table leaves segments alone";

  // Undone newest first: the deletion, then the sub-areas of 1S.
  project.UndoRedo(false);
  ASSERT_NE(project.FindNode("2S"), nullptr);
  EXPECT_EQ(static_cast<TSubcat*>(project.FindNode("2S"))->SubAreaCount(), 1);
  project.UndoRedo(false);
  EXPECT_EQ(static_cast<TSubcat*>(project.FindNode("1S"))->SubAreaCount(), 2);

  // A locked subcatchment is neither changed nor deleted, and says nothing.
  project.FindNode("1S")->Locked = true;
  project.FindNode("2S")->Locked = true;
  WriteTestFile(Folder.Path + "other.csv", SubAreaHeading + "1S,Renamed,0,0,Lawn,B,,61,5,\r\n7S,,5,5,Woods,C,,70,1,\r\n");
  project.ImportSubAreas("other.csv");
  EXPECT_EQ(project.FindNode("1S")->Name, "North lots");
  EXPECT_EQ(static_cast<TSubcat*>(project.FindNode("1S"))->SubAreaCount(), 2);
  ASSERT_NE(project.FindNode("2S"), nullptr);
  ASSERT_NE(project.FindNode("7S"), nullptr);
  EXPECT_EQ(project.FindNode("7S")->Name, "Subcat 7S");
  EXPECT_THAT(Posted(), HasSubstr("Subcat 7S made (line 3)"));
  EXPECT_TRUE(project.FindNode("7S")->LargeAreas);
  EXPECT_THAT(Posted(), Not(HasSubstr("Skipped")));
  project.CloseProject(true);
}

TEST_F(SubcatCsvTest, SubAreaLines) {
  struct Case {
    const char* Name;
    std::string Line;
    std::string Posted;     // expected in the message window; empty: nothing posted
    std::string SubAreas;   // of 9S after the import; none: 9S does not exist
  };
  const Case cases[] = {
      {"soil group appended to the cover", "9S,,1,1,Woods,B,,55,2,E1", "", "Woods, HSG B/55/E1"},
      {"cover index stands for cover and soil", "9S,,1,1,,,4B,98,2,", "Line 2: the cover of 4B from the ground-cover table",
       "Impervious (paved parking lots, roofs, driveways), HSG B/98/"},
      {"no cover and no index", "9S,,1,1,,,,70,2,",
       "has no ground cover", "/70/"},
      // 0 and -1 are refused in the same words; a blank cell is missing.
      {"an area of 0", "9S,,1,1,Woods,B,,55,0,E2", "Skipped Line 2 EntityID E2 Node 9S : Invalid Area value:  0 (above 0)",
       "-"},
      {"a negative area", "9S,,1,1,Woods,B,,55,-1,", "Skipped Line 2 Node 9S : Invalid Area value:  -1 (above 0)", "-"},
      {"a blank area", "9S,,1,1,Woods,B,,55,,", "Skipped Line 2 Node 9S : Missing area", "-"},
      {"a pond's number", "4P,,1,1,Woods,B,,55,2,", "Skipped Line 2 Node 4P : Existing node is not a subcatchment", "-"},
      {"no number", ",,1,1,Woods,B,,55,2,", "Skipped Line 2 Woods : Missing node number", "-"},
      {"a bad number", "9S,,1,1,Woods,B,,x5,2,", "Skipped Line 2 Node 9S : Invalid CN value:  x5", "-"},
      {"a negative CN", "9S,,1,1,Woods,B,,-98,2,", "Skipped Line 2 Node 9S : Invalid CN value:  -98 (0 to 100)", "-"},
      {"a CN above 100", "9S,,1,1,Woods,B,,161,2,", "Skipped Line 2 Node 9S : Invalid CN value:  161 (0 to 100)", "-"},
      {"a negative C", "9S,,1,1,Woods,B,,55,2,,-0.5", "Skipped Line 2 Node 9S : Invalid C value:  -0.5 (0 to 1)", "-"},
      {"a C above 1", "9S,,1,1,Woods,B,,55,2,,1.5", "Skipped Line 2 Node 9S : Invalid C value:  1.5 (0 to 1)", "-"},
      {"a C of 1", "9S,,1,1,Woods,B,,55,2,,1", "", "Woods, HSG B/55/"},
      {"a spreadsheet's totals row", "Total,,,,,,,,4.25,", "Skipped Line 2 Node Total : Not a node number: Total", "-"},
      {"a value past the last column", "9S,,1,1,Woods,B,,55,2,,,x",
       "Skipped Line 2 Node 9S : Value past the last column: x", "-"},
      // What the calculation needs: a curve number, given or looked up and said.
      {"a blank CN the ground-cover table gives", "9S,,1,1,,,64B,,2,",
       "Line 2: the cover of 64B from the ground-cover table; CN 60 from the ground-cover table for 64B",
       "Woods, Fair, HSG B/60/"},
      // A written CN above 0 and no more than 1 is none: the user's value is refused, never replaced
      // unsaid; 0, the sub-area export's own blank, takes the table's CN as a blank does.
      {"a CN written as a fraction where the ground-cover table gives one", "9S,,1,1,,,64B,0.98,2,",
       "Skipped Line 2 Node 9S : Invalid CN value:  0.98 (above 1: a blank cell or 0 takes the ground-cover "
       "table's)", "-"},
      {"a CN of 0 where the ground-cover table gives one", "9S,,1,1,,,64B,0,2,",
       "Line 2: the cover of 64B from the ground-cover table; CN 60 from the ground-cover table for 64B",
       "Woods, Fair, HSG B/60/"},
      {"a CN of 1 of a cover the table does not know", "9S,,1,1,Moonscape,B,,1,2,", "Invalid CN value:  1 (above 1", "-"},
      {"a blank CN of a cover the table does not know", "9S,,1,1,Moonscape,B,,,2,",
       "Skipped Line 2 Node 9S : Missing CN: the CN cell is blank, and the ground-cover table gives none for "
       "Moonscape, HSG B", "-"},
      // A number with a thousands separator, unquoted, is two cells: refused, never split.
      {"an unquoted 1,000", "9S,,1,1,Woods,B,,55,1,000,,",
       "Skipped Line 2 EntityID 000 Node 9S : The line holds 12 cells, the heading line 11: 1,000 looks like a number "
       "written with a thousands separator, which is two cells unless it is quoted", "-"},
      {"an unquoted 1,000 pushing a cell past the last column", "9S,,1,1,Woods,B,,55,1,000,,0.5",
       "Skipped Line 2 EntityID 000 Node 9S : The line holds 12 cells, the heading line 11: 1,000 looks like a number "
       "written with a thousands separator, which is two cells unless it is quoted", "-"},
      // Empty cells past the heading's are no thousands separator: said for what they are.
      {"empty cells past the last column", "9S,,1,1,Woods,B,,55,2,,,,",
       "Skipped Line 2 Node 9S : The line holds 13 cells, the heading line 11, the last 2 of them empty: a cell put in "
       "before them would move every cell after it, so the line is not read; delete the empty cells at its end", "-"},
      // A character Windows-1252 has no form for would become "?": two names differing in it
      // alone would run together.
      {"a name with a character without a Windows-1252 form", "9S,Lot \xE5\x81\x9C,1,1,Woods,B,,55,2,",
       "Skipped Line 2 Node 9S : Character U+505C in column Node Name: U+505C has no Windows-1252 form, which the project "
       "keeps its texts in", "-"},
      {"a number with a character without a Windows-1252 form", "9\xE5\x81\x9CS,,1,1,Woods,B,,55,2,",
       "Skipped Line 2 Node 9<U+505C>S : Invalid node number: 9<U+505C>S (U+505C has no Windows-1252 form, which the "
       "project keeps its texts in)", "-"},
      {"a quoted 1,000", "9S,,1,1,Woods,B,,55,\"1,000\",", "", "Woods, HSG B/55/"},
      {"a NUL in a text cell", std::string("9S,,1,1,Wo") + '\0' + "ods,B,,55,2,",
       "Skipped Line 2 Node 9S : Control character <NUL> in column Ground Cover", "-"},
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Messages.Lines.clear();
    TProject project;
    Open(project, "Lines" + IntToStr(++run));
    WriteTestFile(Folder.Path + "lines.csv", SubAreaHeading + c.Line + "\r\n");
    // Lines that are skipped touch nothing, so nothing is deleted either.
    project.ImportSubAreas("lines.csv");
    if (c.Posted.empty())
      EXPECT_THAT(Posted(), Not(HasSubstr("Skipped")));
    else
      EXPECT_THAT(Posted(), HasSubstr(c.Posted));
    if (c.Posted.starts_with("Skipped")) {
      EXPECT_THAT(Posted(), HasSubstr("[68] Warning: 1 Lines input data skipped"));
      EXPECT_NE(project.FindNode("2S"), nullptr) << "a file that touched nothing deletes nothing";
      EXPECT_EQ(project.Nodes.Count(), 6) << "nothing made";
    }
    auto* subcat = dynamic_cast<TSubcat*>(project.FindNode("9S"));
    std::string areas = subcat ? "" : "-";
    for (int i = 0; subcat && i < subcat->SubAreaCount(); ++i)
      areas += subcat->GetSubArea(i).Desc + "/" + Fixed(subcat->GetSubArea(i).CN) + "/" + subcat->GetSubArea(i).AreaID;
    EXPECT_EQ(areas, c.SubAreas);
    project.CloseProject(true);
  }
}

// A table cut inside its last line loses that line by name, not a digit of its area unseen; a
// table saved as UTF-16 is refused by name.
TEST_F(SubcatCsvTest, CutAndWideTablesAreNamed) {
  TProject project;
  Open(project);
  WriteTestFile(Folder.Path + "cut.csv", SubAreaHeading + "1S,,0,30,Lawn,B,,61,5,\r\n2S,,20,30,Roofs,C,,98,1");
  project.ImportSubAreas("cut.csv");
  EXPECT_THAT(Posted(), HasSubstr("Skipped Line 3 Node 2S : The file ends inside this line, without a line end: it may "
                                  "have been cut short (Subcat 2S kept as it was)"));
  ASSERT_NE(project.FindNode("2S"), nullptr);
  EXPECT_EQ(static_cast<TSubcat*>(project.FindNode("2S"))->TotalArea(), 43560) << "as it was";
  std::string wide = "\xFF\xFE";
  for (char c : SubAreaHeading + "1S,,0,30,Lawn,B,,61,5,\r\n") wide += std::string{c, '\0'};
  WriteTestFile(Folder.Path + "wide.csv", wide);
  EXPECT_THAT(RaisedMessage<Exception>([&] { project.ImportSubAreas("wide.csv"); }, ""),
              HasSubstr("wide.csv is UTF-16 text, which is not read"));
  project.CloseProject(true);
}

TEST_F(SubcatCsvTest, TablesWithoutDataOrColumnsFailWhole) {
  TProject project;
  Open(project);
  struct Case {
    const char* Name;
    std::string Text;
    std::string Error;
    bool Line;  // the heading line is named
  };
  std::string wrapped;
  AppendCsvHeading(wrapped, "Node Number");
  AppendCsvHeading(wrapped, "Area (acres)");
  const Case cases[] = {
      {"only headings", SubAreaHeading, "Not enough lines: the heading and no data line (the file ends at line 1)", false},
      {"only a heading of several lines", LineFeedsOnly(wrapped + "\r\n"),
       "Not enough lines: the heading and no data line (the file ends at line 3)", false},
      {"no area column", "Node Number,CN\r\n1S,61\r\n", "Missing Import Column: Area", true},
      // Read as headings, it would leave every column missing.
      {"a blank line before the heading", ",,\r\nNode Number,Area\r\n1S,5\r\n",
       "The first line is blank: a table's first line holds its headings", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteTestFile(Folder.Path + "bad.csv", c.Text);
    EXPECT_EQ(RaisedMessage<Exception>([&] { project.ImportSubAreas("bad.csv"); }, "(nothing)"),
              c.Error + "\rin " + (c.Line ? "line 1 of " : "") + Folder.Path + "bad.csv");
  }
  EXPECT_EQ(Watershed(project).size(), 6u);
  project.CloseProject(true);
}

TEST_F(SubcatCsvTest, VerifyingComparesAreasOnly) {
  TProject project;
  Open(project);
  const auto before = Watershed(project);
  TSubAreaImportOptions verify;
  verify.VerifyOnly = true;
  verify.AreaFactor = 1;  // square feet
  // 2S holds 43,560 sq ft, shown in acres: a difference that shows as 0.000 ac (0.02 sq ft) is
  // none, one that shows as 0.001 ac (30 sq ft) is.
  for (const auto& [area, warned] : std::initializer_list<std::pair<const char*, bool>>{
           {"43560.005", false}, {"43559.995", false}, {"43560.02", false}, {"43530", true}, {"43000", true}}) {
    SCOPED_TRACE(area);
    Messages.Lines.clear();
    project.FindNode("2S")->AddMessage({});
    WriteTestFile(Folder.Path + "verify.csv",
                  SubAreaHeading + "2S,,1,1,Roofs,C,,98," + area + ",R9\r\n12S,,1,1,Roofs,C,,98,1,\r\n");
    project.ImportSubAreas("verify.csv", verify);
    EXPECT_EQ(project.FindNode("2S")->MessageCount() > 0, warned);
    if (warned) { EXPECT_THAT(project.FindNode("2S")->GetMessage(0), HasSubstr("[75] Warning: Area mismatch = ")); }
    EXPECT_THAT(Posted(), HasSubstr("[75] Warning: Subcat 12S does not exist"));
  }
  EXPECT_EQ(project.FindNode("2S")->AreaID, "R9");
  EXPECT_EQ(project.FindNode("12S"), nullptr);
  EXPECT_EQ(Watershed(project), before);
  project.CloseProject(true);
}

TEST_F(SubcatCsvTest, FlowSegmentLinesAndPipeShapes) {
  struct Case {
    const char* Name;
    std::string Line;
    std::string Error;    // fatal; empty: none
    std::string Segment;  // of 9S: method and dimensions; or the message of the line skipped
  };
  const Case cases[] = {
      {"round pipe by depth", "9S,Pipe,100,0.01,Concrete,0.013,0,18,0,0", "", "Pipe Round 1.5"},
      {"round pipe written with both dimensions", "9S,Pipe/Round,100,0.01,Concrete,0.013,18,18,0,0", "", "Pipe Round 1.5"},
      {"box", "9S,Pipe/Box,100,0.01,Concrete,0.013,36,24,0,0", "", "Pipe Box 3x2"},
      {"box of depth 0", "9S,Pipe/Box,100,0.01,Concrete,0.013,36,0,0,0",
       "Mismatched pipe shape: Box\rDimensions appear to be Round\rin line 2 of ", ""},
      // No corner radius: the one that makes the width, so the segment's travel time (and the
      // export that lists it) can be worked out.
      {"pipe arch", "9S,Pipe/Pipe Arch,100,0.01,Metal,0.024,60,46,36,88", "", "Pipe Pipe Arch 5x3.8333"},
      {"elliptical", "9S,Pipe,100,0.01,Concrete,0.013,48,36,27.6,27.6", "", "Pipe Elliptical 4x3"},
      // A radius beside a diameter has no place in a round pipe (the file would not open again).
      {"round pipe with a bottom radius", "9S,Pipe,100,0.01,Concrete,0.013,0,18,0,1.5", "", "Pipe Round 1.5"},
      {"sheet n from the table", "9S,Sheet,100,0.02,\"Grass, short grass prairie\",,,,,", "", "Sheet n 0.15"},
      // Lines the calculation could not run: each skipped naming its column.
      {"a flow type no method has", "9S,Swim,100,0.02,,,,,,", "",
       "Skipped Line 2 Node 9S: Unknown Flow Type: Swim (the flow types: Direct, Lag, Sheet, Shallow, Kerby, Kirpich, "
       "Channel, Pipe, Parabol, Trap, Lake)"},
      {"a sheet line without its length", "9S,Sheet,,0.02,\"Grass, short grass prairie\",0.15,,,,", "",
       "Skipped Line 2 Node 9S: Missing Flow Length: the Sheet method runs along a length"},
      {"a negative flow length", "9S,Shallow,-100,0.02,Paved,,,,,", "",
       "Skipped Line 2 Node 9S: Invalid Flow Length value:  -100 (0 or above)"},
      {"a pipe without a slope", "9S,Pipe,100,,Concrete,0.013,0,18,0,0", "",
       "Skipped Line 2 Node 9S: Missing Pipe flow data"},
      {"a direct line of a table without a Tc column", "9S,Direct,100,,,,,,,", "",
       "Skipped Line 2 Node 9S: Missing Tc: the table has no Tc column, and a direct entry needs its time"},
      {"a denormal n", "9S,Channel,100,0.01,Earth,1E-309,,,,", "",
       "Skipped Line 2 Node 9S: Invalid n value:  1E-309 (0, or 0.001 to 1)"},
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TProject project;
    Open(project, "Segments" + IntToStr(++run));
    WriteTestFile(Folder.Path + "seg.csv", SegmentHeading + c.Line + "\r\n");
    const std::string error = RaisedMessage<Exception>([&] { project.ImportFlowSegments("seg.csv"); }, "");
    if (c.Segment.starts_with("Skipped")) {
      EXPECT_EQ(error, "");
      EXPECT_THAT(Posted(), HasSubstr(c.Segment));
      EXPECT_EQ(project.FindNode("9S"), nullptr) << "nothing made";
      project.CloseProject(true);
      continue;
    }
    if (c.Error.empty()) {
      EXPECT_EQ(error, "");
    } else {
      EXPECT_EQ(error, c.Error + Folder.Path + "seg.csv");
      EXPECT_EQ(static_cast<TSubcat*>(project.FindNode("1S"))->TcCount(), 3) << "a refused file changes nothing";
    }
    if (c.Error.empty()) {
      const auto segmentText = [](const TProject& p) -> std::string {
        auto* subcat = dynamic_cast<TSubcat*>(p.FindNode("9S"));
        if (!subcat || subcat->TcCount() != 1) return "(no segment)";
        TTc0& segment = subcat->GetTc(0);
        std::string text = TcMethodToStr(segment.Method);
        if (auto* pipe = dynamic_cast<TTcPipe*>(&segment))
          text += " " + PipeShapeToStr(pipe->Shape.Shape) + " " +
                  (pipe->Shape.Shape == TPipeShapeType::Round
                       ? Fixed(pipe->Shape.Diam)
                       : Fixed(pipe->Shape.Width) + "x" + Fixed(pipe->Shape.Height));
        if (auto* sheet = dynamic_cast<TTcSheet*>(&segment)) text += " n " + Fixed(sheet->n);
        return text;
      };
      EXPECT_EQ(segmentText(project), c.Segment);
      // Every subcatchment with segments was left out of the file; those without stay.
      EXPECT_EQ(project.FindNode("1S"), nullptr);
      EXPECT_EQ(project.FindNode("3S"), nullptr);
      EXPECT_NE(project.FindNode("2S"), nullptr);
      // The imported segment lists, saves and opens again as it was.
      EXPECT_EQ(RaisedMessage<Exception>([&] { project.ExportFlowSegments("out.csv"); }, ""), "");
      const auto before = Watershed(project);
      ASSERT_TRUE(project.Save(true)) << Shown();
      const std::string file = project.Path + project.Name + ".pxp";
      project.CloseProject(true);
      TProject reopened;
      ASSERT_TRUE(reopened.OpenProject(file, false)) << Shown();
      EXPECT_EQ(segmentText(reopened), c.Segment);
      EXPECT_EQ(Watershed(reopened), before);
      reopened.CloseProject(true);
      continue;
    }
    project.CloseProject(true);
  }
}

// A file that fails part way changes nothing: every line is checked before the first change,
// in the combined import both files.
TEST_F(SubcatCsvTest, AFileRefusedPartWayChangesNothing) {
  const std::string goodSegments = SegmentHeading + "1S,Pipe,100,0.01,Concrete,0.013,0,18,0,0\r\n";
  const std::string badSegments = goodSegments + "2S,Pipe/Box,100,0.01,Concrete,0.013,36,0,0,0\r\n";
  const std::string goodAreas = SubAreaHeading + "1S,,0,30,Lawn,B,,61,5,\r\n2S,,20,30,Roofs,C,,98,1,\r\n";
  struct Case {
    const char* Name;
    std::function<void(TProject&)> Import;
    std::string Error;
  };
  const Case cases[] = {
      {"flow segments", [](TProject& p) { p.ImportFlowSegments("seg.csv"); },
       "Mismatched pipe shape: Box\rDimensions appear to be Round\rin line 3 of seg.csv"},
      {"sub-areas, then flow segments", [](TProject& p) { p.ImportSubcatchments(); },
       "Mismatched pipe shape: Box\rDimensions appear to be Round\rin line 3 of Site-FlowSegs.csv"},
      // Saved with CR CR LF line ends, the line is still the one the user's editor shows.
      {"flow segments with CR CR LF", [](TProject& p) { p.ImportFlowSegments("crcrlf.csv"); },
       "Mismatched pipe shape: Box\rDimensions appear to be Round\rin line 3 of crcrlf.csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TProject project;
    Open(project);
    const auto before = Watershed(project);
    WriteTestFile(Folder.Path + "seg.csv", badSegments);
    std::string crcrlf = badSegments;
    for (std::size_t at = crcrlf.find("\r\n"); at != std::string::npos; at = crcrlf.find("\r\n", at + 3))
      crcrlf.insert(at, "\r");
    WriteTestFile(Folder.Path + "crcrlf.csv", crcrlf);
    WriteTestFile(project.FlowSegsFileName(), badSegments);
    WriteTestFile(project.SubAreasFileName(), goodAreas);
    std::string error = RaisedMessage<Exception>([&] { c.Import(project); }, "(nothing)");
    const std::size_t folder = error.find(Folder.Path);
    if (folder != std::string::npos) error.erase(folder, Folder.Path.size());
    EXPECT_EQ(error, c.Error);
    EXPECT_EQ(Watershed(project), before);
    project.CloseProject(true);
  }
}

// A bad value skips its line and says so; the subcatchment it names is kept, with its routing,
// and a cell of several lines in the node number is skipped like any other bad cell.
TEST_F(SubcatCsvTest, ABadLineNeverDeletesTheSubcatchmentItNames) {
  TProject project;
  Open(project);
  const auto before = Watershed(project);
  WriteTestFile(Folder.Path + "areas.csv", SubAreaHeading + "1S,,0,30,Lawn,B,,61,5,\r\n2S,,20,30,Roofs,C,,7x0,1,\r\n"
                                                            "\"9\nS\",,1,1,Woods,B,,55,2,\r\n");
  project.ImportSubAreas("areas.csv");
  EXPECT_THAT(Posted(), HasSubstr("Skipped Line 3 Node 2S : Invalid CN value:  7x0 (Subcat 2S kept as it was)"));
  EXPECT_THAT(Posted(), HasSubstr("Skipped Line 4 Node 9|S : Line break in the Node Number cell:  9|S"));
  EXPECT_THAT(Posted(), HasSubstr("[68] Warning: 2 Lines input data skipped"));
  ASSERT_NE(project.FindNode("2S"), nullptr);
  EXPECT_EQ(Watershed(project)["2S"], before.at("2S"));
  EXPECT_EQ(project.FindNode("2S")->GetOutflowTarget(1), "4P");
  EXPECT_EQ(static_cast<TSubcat*>(project.FindNode("1S"))->SubAreaCount(), 1);

  // The same for a flow-segment line.
  Messages.Lines.clear();
  WriteTestFile(Folder.Path + "seg.csv", SegmentHeading + "3S,Pipe,100,0.01,Concrete,0.013,0,18,0,0\r\n"
                                                          "1S,Pipe,1x0,0.01,Concrete,0.013,0,18,0,0\r\n");
  project.ImportFlowSegments("seg.csv");
  EXPECT_THAT(Posted(), HasSubstr("Skipped Line 3 Node 1S: Invalid Flow Length value:  1x0 (Subcat 1S kept as it was)"));
  ASSERT_NE(project.FindNode("1S"), nullptr);
  EXPECT_EQ(static_cast<TSubcat*>(project.FindNode("1S"))->TcCount(), 3);
  project.CloseProject(true);
}

// A subcatchment a skipped line names is kept exactly as it was: none of its lines of either table
// is applied, each one left is named, and one the import would have made is not made. A row whose
// subcatchment and number an earlier row holds is such a line.
TEST_F(SubcatCsvTest, ASkippedLineKeepsItsSubcatchmentWhole) {
  const std::string areas = "Node Number,Subarea Number,Ground Cover,Soil Group,CN,Area (acres)\r\n";
  const std::string segments =
      "Node Number,Segment Number,Flow Type,Flow Length (feet),Slope,Surface,n,Depth (inches)\r\n";
  const std::string goodAreas = "1S,1,Paved,B,98,2\r\n1S,2,Lawn,B,61,3\r\n2S,1,Roofs,C,98,1\r\n";
  const std::string goodSegments = "1S,1,Pipe,250,0.005,Concrete,0.013,18\r\n3S,1,Pipe,100,0.01,Concrete,0.013,12\r\n";
  const std::string plainAreas = "Node Number,Ground Cover,Soil Group,CN,Area (acres)\r\n";
  const std::string plainSegments = "Node Number,Flow Type,Flow Length (feet),Slope,Surface,n,Depth (inches)\r\n";
  struct TCase {
    const char* Name;
    std::string Areas, Segments;  // the tables imported; both: the combined import of the default files
    std::vector<std::string> Posted;
    std::string Held;  // the subcatchment kept as it was, or not made
  };
  const TCase cases[] = {
      {"a CN just past 100", areas + "1S,1,Paved,B,98,2\r\n1S,2,Lawn,B,100.5,3\r\n", "",
       {"Skipped Line 3 Node 1S : Invalid CN value:  100.5 (0 to 100) (Subcat 1S kept as it was)",
        "Line 2 not applied: Subcat 1S kept as it was (line 3 of t.csv skipped)"},
       "1S"},
      {"a Unicode minus", areas + "1S,1,Paved,B,\xE2\x88\x92" "98,2\r\n1S,2,Lawn,B,61,3\r\n", "",
       {"Skipped Line 2 Node 1S : Invalid CN value:  <U+2212>98 (Subcat 1S kept as it was)",
        "Line 3 not applied: Subcat 1S kept as it was (line 2 of t.csv skipped)"},
       "1S"},
      // Read with the file's decimal comma, a number of two commas is none.
      {"a number of two decimal commas", areas + "1S,1,Paved,B,98,\"0,5,5\"\r\n1S,2,Lawn,B,61,\"3,0\"\r\n", "",
       {"Skipped Line 2 Node 1S : Invalid Area value:  0,5,5 (Subcat 1S kept as it was)"}, "1S"},
      {"a line break in a cover name", areas + "1S,1,\"Paved\nlot\",B,98,2\r\n1S,2,Lawn,B,61,3\r\n", "",
       {"Skipped Line 2 Node 1S : Line break in the Ground Cover cell:  Paved|lot (a cell holds its value on one line) "
        "(the quote opened in line 2 closes in line 3: lines 2-3 are read as one line, and none of them is taken) "
        "(Subcat 1S kept as it was)",
        "Line 4 not applied"},
       "1S"},
      {"a sub-area given twice", areas + "1S,1,Paved,B,98,2\r\n1S,1,Lawn,B,61,3\r\n", "",
       {"Skipped Line 3 Node 1S : Sub-area 1 of Subcat 1S is given twice (lines 2 and 3) (Subcat 1S kept as it was)",
        "Line 2 not applied"},
       "1S"},
      {"a sub-area number that is no whole number", areas + "1S,1.5,Paved,B,98,2\r\n1S,2,Lawn,B,61,3\r\n", "",
       {"Skipped Line 2 Node 1S : Invalid Subarea Number value:  1.5 (1 or above, whole numbers) (Subcat 1S kept as it was)"},
       "1S"},
      {"a new subcatchment with a bad row", areas + goodAreas + "9S,1,Woods,B,55,2\r\n9S,2,Woods,B,55,-2\r\n", "",
       {"Skipped Line 6 Node 9S : Invalid Area value:  -2 (above 0) (Subcat 9S not made)",
        "Line 5 not applied: Subcat 9S not made (line 6 of t.csv skipped)"},
       "9S"},
      {"an n just past 1", "", segments + "1S,1,Channel,600,0.01,Earth,1.001,\r\n1S,2,Pipe,250,0.005,Concrete,0.013,18\r\n",
       {"Skipped Line 2 Node 1S: Invalid n value:  1.001 (0, or 0.001 to 1) (Subcat 1S kept as it was)",
        "Line 3 not applied: Subcat 1S kept as it was (line 2 of t.csv skipped)"},
       "1S"},
      // Quoted as written: rounded, it would read as a value inside the range.
      {"an n a hair below 0.001", "",
       segments + "1S,1,Pipe,250,0.005,Concrete,0.0009999999999999998,18\r\n",
       {"Skipped Line 2 Node 1S: Invalid n value:  0.0009999999999999998 (0, or 0.001 to 1) (Subcat 1S kept as it was)"},
       "1S"},
      {"a slope of 0", "", segments + "1S,1,Pipe,250,0.005,Concrete,0.013,18\r\n1S,2,Pipe,100,0,Concrete,0.013,18\r\n",
       {"Skipped Line 3 Node 1S: Missing Pipe flow data (Subcat 1S kept as it was)", "Line 2 not applied"}, "1S"},
      {"a segment given twice", "", segments + goodSegments + "1S,1,Pipe,90,0.005,Concrete,0.013,18\r\n",
       {"Skipped Line 4 Node 1S: Segment 1 of Subcat 1S is given twice (lines 2 and 4) (Subcat 1S kept as it was)"},
       "1S"},
      // Neither table changes a subcatchment the other holds.
      {"both tables, a bad sub-area row", areas + "1S,1,Paved,B,98,2\r\n1S,2,Lawn,B,x,3\r\n2S,1,Roofs,C,98,1\r\n",
       segments + goodSegments,
       {"Skipped Line 3 Node 1S : Invalid CN value:  x (Subcat 1S kept as it was)",
        "Line 2 not applied: Subcat 1S kept as it was (line 3 of Held12-SubAreas.csv skipped)"},
       "1S"},
      {"both tables, a bad segment row", areas + goodAreas, segments + "1S,1,Pipe,-250,0.005,Concrete,0.013,18\r\n",
       {"Line 2 of Held13-SubAreas.csv not applied: Subcat 1S kept as it was (line 2 of Held13-FlowSegs.csv skipped)",
        "Line 3 of Held13-SubAreas.csv not applied: Subcat 1S kept as it was (line 2 of Held13-FlowSegs.csv skipped)"},
       "1S"},
      // A row with values and no node number stands under the row above that has one, as a sheet
      // with merged cells saves it: refused, its subcatchment kept whole.
      {"a sub-area under a merged cell", areas + "1S,1,Paved,B,98,2\r\n,2,Lawn,B,61,3\r\n", "",
       {"Skipped Line 3 Lawn : Missing node number: the line stands under Subcat 1S of line 2, as a sheet with merged "
        "cells saves the rows after a subcatchment's first: give each row its node number (Subcat 1S kept as it was)",
        "Line 2 not applied: Subcat 1S kept as it was (line 3 of t.csv skipped)"},
       "1S"},
      {"a segment under a merged cell", "",
       segments + "1S,1,Pipe,250,0.005,Concrete,0.013,18\r\n,2,Pipe,100,0.01,Concrete,0.013,12\r\n",
       {"Missing node number: ,2,Pipe,100,0.01,Concrete,0.013,12 (the line stands under Subcat 1S of line 2",
        "Line 2 not applied: Subcat 1S kept as it was (line 3 of t.csv skipped)"},
       "1S"},
      {"a sub-area under a merged cell, a blank line between", areas + "1S,1,Paved,B,98,2\r\n,,,,,\r\n,2,Lawn,B,61,3\r\n", "",
       {"the line stands under Subcat 1S of line 2", "(Subcat 1S kept as it was)"}, "1S"},
      {"a sub-area under a merged cell shown as a text formula", areas + "=\"1S\",1,Paved,B,98,2\r\n,2,Lawn,B,61,3\r\n", "",
       {"the line stands under Subcat 1S of line 2", "(Subcat 1S kept as it was)"}, "1S"},
      // A blank other than a space inside a number reads as a space or as none: both are held.
      {"a no-break space inside a node number", plainAreas + "1\xA0S,Paved,B,98,2\r\n1S,Lawn,B,61,3\r\n", "",
       {"Invalid node number: 1<U+00A0>S holds U+00A0", "(Subcat 1 S not made and Subcat 1S kept as it was)",
        "Line 3 not applied: Subcat 1S kept as it was (line 2 of t.csv skipped)"},
       "1S"},
      {"a thin space inside a segment's node number", "",
       plainSegments + "1S,Pipe,250,0.005,Concrete,0.013,18\r\n1\xE2\x80\x89S,Pipe,100,0.01,Concrete,0.013,12\r\n",
       {"Invalid node number: 1<U+2009>S holds U+2009", "(Subcat 1 S not made and Subcat 1S kept as it was)",
        "Line 2 not applied: Subcat 1S kept as it was (line 3 of t.csv skipped)"},
       "1S"},
      {"a text formula not whole", plainAreas + "=\"1S\"x,Paved,B,98,2\r\n1S,Lawn,B,61,3\r\n", "",
       {"The cell =\"1S\"x is a spreadsheet formula, not the text it shows", "Subcat 1S kept as it was"}, "1S"},
      {"a trapezoidal channel without its bottom width", "",
       "Node Number,Flow Type,Flow Length (feet),Slope,n,Width (feet),Depth (feet),Zleft,Zright\r\n"
       "1S,Trap,300,0.005,0.03,4,2,3,2\r\n1S,Trap,200,0.005,0.03,,2,3,2\r\n",
       {"Skipped Line 3 Node 1S: Missing Width: the Trap method runs on it (0 for a vee or upright sides)",
        "Line 2 not applied"},
       "1S"},
      {"a blank CN the ground-cover table cannot give", areas + "1S,1,Lot surface,B,,2\r\n1S,2,Lawn,B,61,3\r\n", "",
       {"Skipped Line 2 Node 1S : Missing CN: the CN cell is blank, and the ground-cover table gives none for Lot "
        "surface, HSG B (Subcat 1S kept as it was)",
        "Line 3 not applied: Subcat 1S kept as it was (line 2 of t.csv skipped)"},
       "1S"},      // A row repeated is given twice whatever its number column holds, or without one.
      {"a sub-area given twice without numbers",
       "Node Number,Ground Cover,Soil Group,CN,Area (acres)\r\n1S,Paved,B,98,2\r\n1S,Paved,B,98,2\r\n", "",
       {"Skipped Line 3 Node 1S : Sub-area of Subcat 1S given twice: lines 2 and 3 are the same (Subcat 1S kept as it was)",
        "Line 2 not applied"},
       "1S"},
      {"a sub-area given twice with its number cells blank", areas + "1S,,Paved,B,98,2\r\n1S,,Paved,B,98,2\r\n", "",
       {"Skipped Line 3 Node 1S : Sub-area of Subcat 1S given twice: lines 2 and 3 are the same (Subcat 1S kept as it was)"},
       "1S"},
      {"a sub-area given twice under another number", areas + "1S,1,Paved,B,98,2\r\n1S,2,Paved,B,98,2\r\n", "",
       {"Skipped Line 3 Node 1S : Sub-area of Subcat 1S given twice: lines 2 and 3 are the same (Subcat 1S kept as it was)"},
       "1S"},
      {"a segment given twice without numbers", "",
       "Node Number,Flow Type,Flow Length (feet),Slope,Surface,n,Depth (inches)\r\n"
       "3S,Pipe,100,0.01,Concrete,0.013,12\r\n3S,Pipe,100,0.01,Concrete,0.013,12\r\n",
       {"Skipped Line 3 Node 3S: Segment of Subcat 3S given twice: lines 2 and 3 are the same (Subcat 3S kept as it was)"},
       "3S"},
      // Given again written another way, a row means the same: node numbers and names in another
      // case (as the project matches them), numbers by value, blanks around a cell.
      {"a sub-area given again with its node number in another case", plainAreas + "1S,Paved,B,98,2\r\n1s,Paved,B,98,2\r\n",
       "", {"Skipped Line 3 Node 1s : Sub-area of Subcat 1s given twice: lines 2 and 3 are the same"}, "1S"},
      {"a sub-area given again with its numbers written another way",
       plainAreas + "1S,Paved,B,98,2\r\n1S,Paved,B,98.0,2.00\r\n", "",
       {"Skipped Line 3 Node 1S : Sub-area of Subcat 1S given twice: lines 2 and 3 are the same"}, "1S"},
      // A blank a table fills is the number it reads as: the row given again with it written out
      // is the same row.
      {"a sub-area given again with its CN blank for the table to give",
       plainAreas + "1S,\"Woods, Fair\",B,60,2\r\n1S,\"Woods, Fair\",B,,2\r\n", "",
       {"Skipped Line 3 Node 1S : Sub-area of Subcat 1S given twice: lines 2 and 3 are the same"}, "1S"},
      {"a segment given again with its n blank for the table to give", "",
       plainSegments + "3S,Sheet,100,0.02,\"Grass, short grass prairie\",0.15,\r\n"
                       "3S,Sheet,100,0.02,\"Grass, short grass prairie\",,\r\n",
       {"Skipped Line 3 Node 3S: Segment of Subcat 3S given twice: lines 2 and 3 are the same"}, "3S"},
      {"a segment given again with its Kv blank for the table to give", "",
       "Node Number,Flow Type,Flow Length (feet),Slope,Surface,Kv (feet/second)\r\n"
       "3S,Shallow,300,0.03,Paved,20.3282\r\n3S,Shallow,300,0.03,Paved,\r\n",
       {"Skipped Line 3 Node 3S: Segment of Subcat 3S given twice: lines 2 and 3 are the same"}, "3S"},
      {"a sub-area given again with a number in exponent form",
       plainAreas + "1S,Paved,B,98,2\r\n1S,Paved,B,9.8E+01,2.0e0\r\n", "",
       {"Skipped Line 3 Node 1S : Sub-area of Subcat 1S given twice: lines 2 and 3 are the same"}, "1S"},
      {"a sub-area given again with its cover in another case",
       plainAreas + "1S,Paved parking,B,98,2\r\n1S,Paved Parking,b,98,2\r\n", "",
       {"Skipped Line 3 Node 1S : Sub-area of Subcat 1S given twice: lines 2 and 3 are the same"}, "1S"},
      {"a sub-area given again with a blank after a cell",
       plainAreas + "1S,Paved,B,98,2\r\n1S ,Paved ,B\t,98 ,2 \r\n", "",
       {"Skipped Line 3 Node 1S : Sub-area of Subcat 1S given twice: lines 2 and 3 are the same"}, "1S"},
      {"a sub-area given again with a no-break space after a cell",
       plainAreas + "1S,Paved,B,98,2\r\n1S,Paved\xA0,B,98,2\r\n", "",
       {"Skipped Line 3 Node 1S : Sub-area of Subcat 1S given twice: lines 2 and 3 are the same"}, "1S"},
      {"a segment given again written another way", "",
       plainSegments + "3S,Pipe,100,0.01,Concrete,0.013,12\r\n3s,pipe,100.0,0.010,concrete ,0.0130,12.0\r\n",
       {"Skipped Line 3 Node 3s: Segment of Subcat 3s given twice: lines 2 and 3 are the same"}, "3S"},
      {"a numbered sub-area given again with its node number in another case",
       areas + "1S,1,Paved,B,98,2\r\n1s,2,Paved,B,98,2\r\n", "",
       {"Skipped Line 3 Node 1s : Sub-area of Subcat 1s given twice: lines 2 and 3 are the same"}, "1S"},
      {"a numbered sub-area given again with a blank after a cell",
       areas + "1S,1,Paved,B,98,2\r\n1S,2,Paved ,B,98,2\r\n", "",
       {"Skipped Line 3 Node 1S : Sub-area of Subcat 1S given twice: lines 2 and 3 are the same"}, "1S"},
      {"a dual soil group with its CN blank", plainAreas + "1S,Lawn,B/D,,2\r\n1S,Paved,B,98,3\r\n", "",
       {"the soil group B/D is a dual group (drained and undrained), whose curve number the line must give",
        "(Subcat 1S kept as it was)"},
       "1S"},
      {"a cover in the last row opening a quote never closed", areas + "1S,1,Paved,B,98,2\r\n1S,2,\"Lawn,B,61,3\r\n", "",
       {"Skipped Line 3 Node 1S : The quote that opens the Ground Cover cell is never closed",
        "Line 2 not applied: Subcat 1S kept as it was (line 3 of t.csv skipped)"},
       "1S"},
      // A character nobody sees refuses its line, naming it; the subcatchment the user reads in the
      // cell is the one kept.
      {"a zero-width space after a node number", plainAreas + "1S\xE2\x80\x8B,Paved,B,98,2\r\n1S,Lawn,B,61,3\r\n", "",
       {"Skipped Line 2 Node 1S<U+200B> : Invalid node number: 1S<U+200B> holds U+200B, a character nobody sees",
        "the number reads as 1S (Subcat 1S kept as it was)",
        "Line 3 not applied: Subcat 1S kept as it was (line 2 of t.csv skipped)"},
       "1S"},
      {"a zero-width joiner inside a segment's node number", "",
       plainSegments + "1S,Pipe,250,0.005,Concrete,0.013,18\r\n1\xE2\x80\x8DS,Pipe,100,0.01,Concrete,0.013,12\r\n",
       {"Skipped Line 3 Node 1<U+200D>S: Invalid node number: 1<U+200D>S holds U+200D",
        "Line 2 not applied: Subcat 1S kept as it was (line 3 of t.csv skipped)"},
       "1S"},
      {"a soft hyphen in a node number", plainAreas + "1\xADS,Paved,B,98,2\r\n1S,Lawn,B,61,3\r\n", "",
       {"Invalid node number: 1<U+00AD>S holds U+00AD", "(Subcat 1S kept as it was)"}, "1S"},
      {"a numbered segment given again with its node number in another case", "",
       segments + "1S,1,Pipe,250,0.005,Concrete,0.013,18\r\n1s,2,Pipe,250,0.005,Concrete,0.013,18\r\n",
       {"Skipped Line 3 Node 1s: Segment of Subcat 1s given twice: lines 2 and 3 are the same"}, "1S"},      // A quote never closed takes the next line into its cell, up to the next quote: that line
      // is named as well as the one the quote opens.
      {"a quote left open", areas + "1S,1,\"Paved,B,98,2\r\n1S,2,\"Lawn\",B,61,3\r\n2S,1,Roofs,C,98,1\r\n", "",
       {"Skipped Line 2 Node 1S : Line break in the Ground Cover cell:  Paved,B,98,2|1S,2,Lawn\" (a cell holds its value on "
        "one line) (the quote opened in line 2 closes in line 3: lines 2-3 are read as one line, and none of them is "
        "taken)"},
       "1S"},
  };
  int run = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Messages.Lines.clear();
    TProject project;
    Open(project, "Held" + IntToStr(++run));
    const auto before = Watershed(project);
    if (!c.Areas.empty() && !c.Segments.empty()) {
      WriteTestFile(project.SubAreasFileName(), c.Areas);
      WriteTestFile(project.FlowSegsFileName(), c.Segments);
      project.ImportSubcatchments();
    } else {
      WriteTestFile(Folder.Path + "t.csv", c.Areas + c.Segments);
      if (!c.Areas.empty())
        project.ImportSubAreas("t.csv");
      else
        project.ImportFlowSegments("t.csv");
    }
    for (const std::string& posted : c.Posted) EXPECT_THAT(Posted(), HasSubstr(posted));
    EXPECT_THAT(Posted(), HasSubstr("[68] Warning: 1 Lines input data skipped"));
    const auto after = Watershed(project);
    if (before.count(c.Held)) {
      ASSERT_TRUE(after.count(c.Held)) << Posted();
      EXPECT_EQ(after.at(c.Held), before.at(c.Held)) << Posted();
    } else {
      EXPECT_FALSE(after.count(c.Held)) << Posted();
    }
    project.CloseProject(true);
  }
}

// The number columns place the rows: sub-areas and segments given as 2 then 1 become the
// subcatchment's first and second as the file numbers them, and are exported so.
TEST_F(SubcatCsvTest, RowNumbersPlaceTheRows) {
  TProject project;
  Open(project);
  WriteTestFile(Folder.Path + "areas.csv", "Node Number,Subarea Number,Ground Cover,Soil Group,CN,Area (acres)\r\n"
                                           "1S,2,Lawn,B,61,3\r\n2S,1,Roofs,C,98,1\r\n1S,1,Paved,B,98,2\r\n");
  project.ImportSubAreas("areas.csv");
  const auto* subcat = static_cast<TSubcat*>(project.FindNode("1S"));
  ASSERT_EQ(subcat->SubAreaCount(), 2);
  EXPECT_EQ(subcat->GetSubArea(0).Desc, "Paved, HSG B");
  EXPECT_EQ(subcat->GetSubArea(1).Desc, "Lawn, HSG B");
  WriteTestFile(Folder.Path + "segments.csv",
                "Node Number,Segment Number,Flow Type,Flow Length (feet),Slope,Surface,n,Depth (inches)\r\n"
                "1S,2,Pipe,250,0.005,Concrete,0.013,18\r\n1S,1,Sheet,100,0.02,Grass,0.15,\r\n");
  project.ImportFlowSegments("segments.csv");
  ASSERT_EQ(subcat->TcCount(), 2);
  EXPECT_EQ(subcat->GetTc(0).Method, TTcMethod::Sheet);
  EXPECT_EQ(subcat->GetTc(1).Method, TTcMethod::Pipe);
  EXPECT_THAT(Posted(), Not(HasSubstr("Skipped")));
  project.CloseProject(true);
}

// Node numbers and text cells with control characters: the project file could keep neither, so
// each skips its line, naming the column.
TEST_F(SubcatCsvTest, ControlCharactersInNumbersAndNames) {
  TProject project;
  Open(project);
  WriteTestFile(Folder.Path + "areas.csv", SubAreaHeading + "1S,North\tlots,0,30,Lawn,B,,61,5,\r\n" +
                                               std::string("9") + '\0' + "S,,1,1,Woods,B,,55,2,\r\n" +
                                               "2S,,20,30,Roofs,C,,98,1,\r\n" +
                                               "2S,,20,30,Gra" + '\0' + "ss,C,,74,1,\r\n");
  project.ImportSubAreas("areas.csv");
  EXPECT_EQ(project.FindNode("1S")->Name, "North lots");
  EXPECT_THAT(Posted(), HasSubstr("Skipped Line 2 Node 1S : Control character <TAB> in column Node Name"));
  EXPECT_THAT(Posted(), HasSubstr("Skipped Line 3 Node 9<NUL>S : Invalid node number"));
  EXPECT_THAT(Posted(), HasSubstr("Skipped Line 5 Node 2S : Control character <NUL> in column Ground Cover"));
  EXPECT_EQ(project.Nodes.Count(), 6);
  project.CloseProject(true);
}

// A node number is what the user sees in its cell: a no-break space a web page or a spreadsheet's
// TRIM leaves, or any other blank, around it is no part of it; one inside it is refused, naming it.
// From a new project made as the program makes one, and into the fixture, whose 1S keeps its
// outflow.
TEST_F(SubcatCsvTest, BlanksNobodySeesAroundANodeNumberAreNoPartOfIt) {
  struct TBlank {
    const char* Name;
    std::string Text;
  };
  const TBlank blanks[] = {{"a no-break space", "\xC2\xA0"},          {"a no-break space in Windows-1252", "\xA0"},
                           {"a figure space", "\xE2\x80\x87"},        {"a narrow no-break space", "\xE2\x80\xAF"},
                           {"an em space", "\xE2\x80\x83"},          {"an ideographic space", "\xE3\x80\x80"},
                           {"a tab and a no-break space", "\t\xC2\xA0"}};
  const std::string areas = "Node Number,Ground Cover,Soil Group,CN,Area (acres)\r\n";
  const std::string segments = "Node Number,Flow Type,Flow Length (feet),Slope,Surface,n,Depth (inches)\r\n";
  int run = 0;
  for (const TBlank& blank : blanks) {
    SCOPED_TRACE(blank.Name);
    for (const bool fixture : {false, true}) {
      SCOPED_TRACE(fixture ? "into the fixture" : "into a new project");
      Messages.Lines.clear();
      TProject project;
      const std::string name = "Blank" + IntToStr(++run);
      if (fixture)
        Open(project, name);
      else
        ASSERT_TRUE(project.OpenProject(Folder.Path + name + ".pxp", true)) << Shown();
      const std::string outflow = fixture ? project.FindNode("1S")->GetOutflowTarget(1) : std::string();
      WriteTestFile(project.SubAreasFileName(),
                    areas + "1S" + blank.Text + ",Paved,B,98,2\r\n" + blank.Text + "1S,Lawn,B,61,3\r\n" +
                        "2S,Roofs,C,98,1\r\n");
      WriteTestFile(project.FlowSegsFileName(),
                    segments + "1S" + blank.Text + ",Pipe,250,0.005,Concrete,0.013,18\r\n" +
                        "3S,Pipe,100,0.01,Concrete,0.013,12\r\n");
      project.ImportSubcatchments();
      EXPECT_THAT(Posted(), Not(HasSubstr("Skipped")));
      EXPECT_THAT(Posted(), Not(HasSubstr("deleted")));
      const auto* subcat = dynamic_cast<const TSubcat*>(project.FindNode("1S"));
      ASSERT_NE(subcat, nullptr) << Posted();
      EXPECT_EQ(subcat->SubAreaCount(), 2);
      EXPECT_EQ(subcat->TcCount(), 1);
      EXPECT_EQ(subcat->GetOutflowTarget(1), outflow) << "the subcatchment the user reads, not one made beside it";
      for (const TNode* node : project.Nodes)
        EXPECT_EQ(node->Number, TrimAllBlanks(node->Number)) << "a number with a blank around it was made";
      project.CloseProject(true);
    }
  }
  // Inside a number a blank other than a space is refused, named: "1 S" typed would never find it.
  TProject project;
  ASSERT_TRUE(project.OpenProject(Folder.Path + "Inside.pxp", true)) << Shown();
  WriteTestFile(Folder.Path + "t.csv", areas + "1\xC2\xA0S,Paved,B,98,2\r\n2S,Roofs,C,98,1\r\n");
  project.ImportSubAreas("t.csv");
  EXPECT_THAT(Posted(), HasSubstr("Invalid node number: 1<U+00A0>S holds U+00A0, a character nobody sees"));
  EXPECT_EQ(project.Nodes.Count(), 1);
  project.CloseProject(true);
}

// A cell is read as a spreadsheet shows it wherever it stands: a formula of one text, ="1S", as
// some exporters write a text to keep it one, is its text as a node number, a number, a cover, a
// cell of a blank row or past the last column, a row compared with another and a number telling
// the file's decimal mark.
TEST_F(SubcatCsvTest, ACellIsReadAsItShowsWhereverItStands) {
  struct TCase {
    const char* Name;
    std::string Rows;
    std::string Subcat;  // 1S as Watershed shows it, in part
    std::string Said;    // posted, in part
  };
  const std::string heading = "Node Number,Ground Cover,Soil Group,CN,Area (acres),C\r\n";
  const std::string paved = "Paved, HSG B [] CN 98 A 87120 id  | Tc";
  const TCase cases[] = {
      {"a node number", "=\"1S\",Paved,B,98,2,\r\n", paved, "read to its last line"},
      {"a node number quoted", "\"=\"\"1S\"\"\",Paved,B,98,2,\r\n", paved, "read to its last line"},
      {"an area", "1S,Paved,B,98,=\"2\",\r\n", paved, "read to its last line"},
      {"a cover", "1S,=\"Paved\",B,98,2,\r\n", paved, "read to its last line"},
      {"a row of blank texts", "1S,Paved,B,98,2,\r\n=\"\",=\"\",,,,\r\n", paved, "read to its last line, line 3"},
      {"a blank text past the last column", "1S,Paved,B,98,2,\r\n1S,Lawn,B,61,3,,=\"\"\r\n",
       "| Tc", "The line holds 7 cells, the heading line 6, the last 1 of them empty"},
      {"a row given again as texts", "1S,Paved,B,98,2,\r\n=\"1S\",=\"Paved\",B,=\"98\",2,\r\n", "| Tc",
       "Sub-area of Subcat 1S given twice: lines 2 and 3 are the same"},
      {"a decimal comma", "1S,Paved,B,98,1.306,\"=\"\"0,9\"\"\"\r\n", "Paved, HSG B [] CN 98 A 56889360 id",
       "the numbers are read with a decimal comma and points grouping their thousands, as line 2: 0,9 shows"},
  };
  int run = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Messages.Lines.clear();
    TProject project;
    Open(project, "Shown" + IntToStr(++run));
    WriteTestFile(Folder.Path + "s.csv", heading + c.Rows);
    project.ImportSubAreas("s.csv");
    EXPECT_THAT(Watershed(project)["1S"], HasSubstr(c.Subcat)) << Posted();
    EXPECT_THAT(Posted(), HasSubstr(c.Said));
    for (const TNode* node : project.Nodes) EXPECT_EQ(node->Number.find('='), std::string::npos) << node->Number;
    project.CloseProject(true);
  }
}

// An import run where nobody reads the message window leaves its record beside the project: every
// line it posted, how many lines it skipped, and why it failed when it changed nothing.
TEST_F(SubcatCsvTest, AnImportsRecordIsWrittenBesideTheProject) {
  TProject project;
  Open(project);
  WriteTestFile(Folder.Path + "t.csv", "Node Number,Ground Cover,Soil Group,CN,Area (acres)\r\n"
                                       "1S\xE2\x80\x8B,Paved,B,98,2\r\n1S,Lawn,B,61,3\r\n2S,Roofs,C,98,1\r\n");
  {
    TImportRecordScope record;
    project.ImportSubAreas("t.csv");
    EXPECT_EQ(record.Skipped, 1);
    EXPECT_EQ(record.Files, std::vector<std::string>{Folder.Path + "t.csv"});
    const std::string log = WriteImportRecord(project, ImportRecordHeading("The sub-area import", record.Files), record, {});
    EXPECT_EQ(log, Folder.Path + "Site~Import.log");
    const std::string logged = ReadTestFile(log);
    EXPECT_TRUE(logged.starts_with("The sub-area import of " + Folder.Path + "t.csv:\r\n")) << logged;
    EXPECT_THAT(logged, HasSubstr("holds U+200B, a character nobody sees"));
    EXPECT_THAT(logged, HasSubstr("\r\nLine 3 not applied: Subcat 1S kept as it was (line 2 of t.csv skipped)\r\n"));
    EXPECT_THAT(logged, HasSubstr("t.csv read to its last line, line 4"));
  }
  TImportRecordScope failed;
  WriteTestFile(Folder.Path + "t.csv", "Node Number;Area\r\n1S;2\r\n");
  const std::string error = RaisedMessage<Exception>([&] { project.ImportSubAreas("t.csv"); });
  const std::string log = WriteImportRecord(project, ImportRecordHeading("The sub-area import", failed.Files), failed, error);
  EXPECT_THAT(ReadTestFile(log), HasSubstr("The import failed, and changed nothing: The columns are separated by semicolons"));
  EXPECT_THAT(ReadTestFile(log), Not(HasSubstr("t.csv read to its last line, line 4"))) << "in the log's place";
  // An import after another in one run adds its record to the log, whose lines it keeps whole.
  TImportRecordScope later;
  WriteTestFile(Folder.Path + "u.csv", "Node Number,Ground Cover,Soil Group,CN,Area (acres)\r\n2S,Roofs,C,98,1\r\n");
  project.ImportSubAreas("u.csv");
  EXPECT_EQ(WriteImportRecord(project, ImportRecordHeading("The flow segment import", later.Files), later, {}, true), log);
  const std::string both = ReadTestFile(log);
  // Each record headed by the import that wrote it.
  EXPECT_THAT(both, HasSubstr("in line 1 of " + Folder.Path + "t.csv\r\nThe flow segment import of " + Folder.Path +
                              "u.csv:\r\n"));
  EXPECT_THAT(both, HasSubstr("changed nothing: The columns are separated by semicolons"));
  EXPECT_THAT(both, HasSubstr("\r\nu.csv read to its last line, line 2\r\n"));
  EXPECT_LT(both.find("semicolons"), both.find("u.csv read")) << "after the record before it";
  EXPECT_EQ(both.find("\r\n\r\n"), std::string::npos) << "no line split or lost at the join";
  project.CloseProject(true);
}

// A dual soil group, a name whose Windows-1252 bytes happen to read as UTF-8, and covers that end
// in a comma or hold "HSG" of their own leave the tables as they came in.
TEST_F(SubcatCsvTest, DualSoilGroupsAndAccentedNamesTravelThroughTheTables) {
  TProject original;
  Open(original);
  WriteTestFile(Folder.Path + "in.csv", SubAreaHeading + "1S,,0,30,Lawn,B/D,,80,5,\r\n2S,,20,30,Roofs,C,,98,1,\r\n");
  original.ImportSubAreas("in.csv");
  ASSERT_EQ(static_cast<TSubcat*>(original.FindNode("1S"))->GetSubArea(0).Desc, "Lawn, HSG B/D");
  original.FindNode("1S")->SetName("Caf\xC3\xA9 lots");  // "CafÃ© lots" in Windows-1252
  for (const char* description :
       {"Lawn,, HSG B", "Lawn,", "HSG-A soils, mowed", "Woods HSG C", "Meadow, HSG B, HSG C"})
    static_cast<TSubcat*>(original.FindNode("2S"))->AddImportedSubArea(description, {}, {}, {}, 43560, 70, 0);
  const auto watershed = Watershed(original);
  original.ExportSubAreas({});
  const std::string subAreas = ReadTestFile(original.SubAreasFileName());
  original.CloseProject(true);

  TProject copy;
  Open(copy, "Copy");
  WriteTestFile(copy.SubAreasFileName(), subAreas);
  copy.ImportSubAreas({});
  EXPECT_EQ(Watershed(copy), watershed);
  EXPECT_THAT(Posted(), Not(HasSubstr("Skipped")));
  copy.CloseProject(true);
}

// Files of another table, or saved with other separators, are refused whole before anything
// changes: nothing is made or deleted from fragments of their headings.
TEST_F(SubcatCsvTest, TablesOfAnotherKindAreRefusedWhole) {
  TProject project;
  Open(project);
  const auto before = Watershed(project);
  project.ExportSubcatchments();
  const std::string subAreas = ReadTestFile(project.SubAreasFileName());
  const std::string segments = ReadTestFile(project.FlowSegsFileName());
  // A spreadsheet's save in a comma-decimal locale: ";" between cells, "," in numbers.
  const auto localeSave = [](std::string text, char separator) {
    for (char& c : text)
      if (c == ',') c = separator;
      else if (c == '.') c = ',';
    return text;
  };
  struct TCase {
    const char* Name;
    bool Segments;  // imported as the flow-segment table, else as the sub-area table
    std::string Text;
    std::string Error;
  };
  const TCase cases[] = {
      {"the sub-area table picked as flow segments", true, subAreas,
       "Not a column of the flow-segment table: X-Pos"},
      {"the flow-segment table picked as sub-areas", false, segments,
       "Not a column of the sub-area table: Segment Number"},
      {"flow segments saved with semicolons", true, localeSave(segments, ';'),
       "The columns are separated by semicolons, not commas: save the table as comma-separated values (CSV)"},
      {"sub-areas saved with tabs", false, localeSave(subAreas, '\t'),
       "The columns are separated by tabs, not commas: save the table as comma-separated values (CSV)"},
      {"a column given twice", false, "Node Number,Area (acres),CN,CN\r\n1S,5,61,70\r\n",
       "Column given twice: CN"},
      {"a column after an empty heading", false, "Node Number,Area (acres),,CN\r\n1S,5,,61\r\n",
       "Column after an empty heading: CN"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Messages.Lines.clear();
    WriteTestFile(Folder.Path + "table.csv", c.Text);
    const std::string error = RaisedMessage<Exception>(
        [&] {
          ImportTable(project, c.Segments, "table.csv");
        },
        "(nothing)");
    EXPECT_EQ(error, c.Error + "\rin line 1 of " + Folder.Path + "table.csv");
    EXPECT_EQ(Watershed(project), before);
    EXPECT_EQ(Posted(), "");
  }
  project.CloseProject(true);
}

// Which subcatchments a table names decides what it deletes, and it changes no other: a curve
// number left blank looks up the ground covers of the subcatchments the table names alone.
TEST_F(SubcatCsvTest, WhatATableDeletesDependsOnItsLinesAlone) {
  struct TCase {
    const char* Name;
    const char* Line;
  };
  const TCase cases[] = {
      {"curve number given", "1S,,0,30,Lawn,B,,61,5,"},
      // Looked up in the ground-cover table: a cover it does not know would refuse the line.
      {"curve number left blank", "1S,,0,30,\"{cover}\",C,,,5,"},
  };
  int run = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Messages.Lines.clear();
    TProject project;
    Open(project, "Blank" + IntToStr(++run));
    project.FindNode("2S")->Locked = false;
    // 2S's roofs described by a cover of the ground-cover table, without the cover index the
    // lookup would fill in.
    const TGroundList& covers = project.GroundCovers();
    const auto cover = std::find_if(covers.begin() + 1, covers.end(), [](const TGroundEntry& entry) {
      return !entry.FullDesc.Text.empty() && GroundEntryCN(entry, 'C') == 98;
    });
    ASSERT_NE(cover, covers.end());
    TSubArea& roofs = static_cast<TSubcat*>(project.FindNode("2S"))->GetSubArea(0);
    roofs.Desc = cover->FullDesc.Text + ", HSG C";
    roofs.CNindex.clear();
    std::string line = c.Line;
    if (const std::size_t at = line.find("{cover}"); at != std::string::npos)
      line.replace(at, 7, cover->FullDesc.Text);
    WriteTestFile(Folder.Path + "one.csv", SubAreaHeading + line + "\r\n");
    project.ImportSubAreas("one.csv");
    EXPECT_EQ(project.FindNode("2S"), nullptr) << Posted();
    EXPECT_THAT(Posted(), HasSubstr("Subcat 2S deleted"));
    project.CloseProject(true);
  }
}

// A segment whose time cannot be worked out (here a pipe arch read without its corner radius)
// still lists its data, and the other segments theirs: the table is not lost for one segment.
TEST_F(SubcatCsvTest, ASegmentWithoutATimeStillListsTheTable) {
  TProject project;
  Open(project);
  auto& pipe = dynamic_cast<TTcPipe&>(static_cast<TSubcat*>(project.FindNode("1S"))->GetTc(2));
  pipe.Shape = TPipeShape{0, 5, 3.8333, 0, 3, 7.3333, 0, TPipeShapeType::PipeArch};
  EXPECT_EQ(RaisedMessage<Exception>([&] { project.ExportFlowSegments("out.csv"); }, ""), "");
  // Records, not physical lines: the headings hold line breaks inside their quotes.
  const auto records = JoinCsvRecords(SplitTextLines(ReadTestFile(Folder.Path + "out.csv")));
  ASSERT_EQ(records.size(), 1u + 4u);
  EXPECT_THAT(records[3].Text, HasSubstr("Pipe/Pipe Arch"));
  project.CloseProject(true);
}

// Every column the project's runoff method runs on, blank in any row of the table, refuses that
// line by number and column, keeping its subcatchment as it was: read as 0, a blank C would run a
// Rational site as no runoff. A blank curve number is taken from the ground-cover table and said
// with its line instead; a column the method does not run on may stay blank.
TEST_F(SubcatCsvTest, ABlankInAColumnTheMethodRunsOnRefusesItsLine) {
  const std::string plain = ReadTestFile(std::string(PLUVEXIS_FIXTURES) + "/exchange/Site-SubAreas.csv");
  const std::vector<TCsvRow> rows = CsvRows(plain);
  int run = 0;
  for (const TRunoffMethod method : {TRunoffMethod::ScsTr20, TRunoffMethod::Sbuh, TRunoffMethod::Rational}) {
    for (const TTableColumn& column : SubAreaTableColumns()) {
      const int cell = CsvColumn(rows, column.Heading);
      if (cell < 0 || column.Kind != TColumnKind::Number || !column.Quantity) continue;
      for (std::size_t r = 1; r < rows.size(); ++r) {
        const std::string line = IntToStr(rows[r].Line);
        SCOPED_TRACE(RunoffMethodToStr(method) + ": " + column.Heading + " blank in line " + line);
        std::vector<TCsvRow> blanked = rows;
        blanked[r].Cells[static_cast<std::size_t>(cell)].clear();
        Messages.Lines.clear();
        TProject project;
        Open(project, "Method" + IntToStr(++run));
        project.RunoffMethod = method;
        const auto before = Watershed(project);
        WriteTestFile(Folder.Path + "blank.csv", CsvText(blanked));
        project.ImportSubAreas("blank.csv");
        const std::string subcat = Trim(rows[r].Cells[static_cast<std::size_t>(CsvColumn(rows, "Node Number"))]);
        if (!IsNeededBy(column, method)) {
          EXPECT_THAT(Posted(), Not(HasSubstr("Skipped")));
        } else if (column.Quantity == TQuantity::CurveNumber && Posted().find("Skipped") == std::string::npos) {
          EXPECT_THAT(Posted(), HasSubstr("Line " + line + ": "));
          EXPECT_THAT(Posted(), HasSubstr(" from the ground-cover table"));
        } else {
          EXPECT_THAT(Posted(), HasSubstr("Skipped Line " + line + " "));
          EXPECT_THAT(LowerCase(Posted()), HasSubstr(LowerCase(" : Missing " + std::string(column.Heading))));
          EXPECT_EQ(Watershed(project).at(subcat), before.at(subcat)) << Posted();
        }
        project.CloseProject(true);
      }
    }
  }
}

// Rational C = 0.9 on 2 acres, the rest of the site as the fixture has it: a C given imports and a
// blank one is refused, whichever of the two is given first.
TEST_F(SubcatCsvTest, ARationalTableWithoutItsCColumnIsRefusedByLine) {
  TProject project;
  Open(project);
  project.RunoffMethod = TRunoffMethod::Rational;
  const auto before = Watershed(project);
  WriteTestFile(Folder.Path + "noc.csv", "Node Number,Ground Cover,Soil Group,CN,Area (acres)\r\n1S,Paved,B,98,2\r\n");
  project.ImportSubAreas("noc.csv");
  EXPECT_THAT(Posted(), HasSubstr("Skipped Line 2 Node 1S : Missing C: the table has no C column, and the Rational "
                                  "method runs on it (Subcat 1S kept as it was)"));
  EXPECT_EQ(Watershed(project), before);
  Messages.Lines.clear();
  WriteTestFile(Folder.Path + "c.csv", "Node Number,Ground Cover,Soil Group,C,Area (acres)\r\n1S,Paved,B,0.9,2\r\n");
  project.ImportSubAreas("c.csv");
  EXPECT_THAT(Posted(), Not(HasSubstr("Skipped")));
  const auto* subcat = static_cast<TSubcat*>(project.FindNode("1S"));
  ASSERT_EQ(subcat->SubAreaCount(), 1);
  EXPECT_DOUBLE_EQ(subcat->GetSubArea(0).C, 0.9);
  // A cover index of words ends in no soil group's letter: the sub-area takes none from it.
  Messages.Lines.clear();
  WriteTestFile(Folder.Path + "c.csv",
                "Node Number,Ground Cover,Soil Group,Cover Index,C,Area (acres)\r\n1S,Lawn,,good,0.3,2\r\n");
  project.ImportSubAreas("c.csv");
  EXPECT_THAT(Posted(), Not(HasSubstr("Skipped")));
  ASSERT_EQ(subcat->SubAreaCount(), 1);
  EXPECT_EQ(subcat->GetSubArea(0).Desc, "Lawn");
  project.CloseProject(true);
}

// A heading without its unit reads in calculation units, as the format says, and the import says
// which unit each such column was read in; a heading with its unit says nothing.
TEST_F(SubcatCsvTest, HeadingsWithoutUnitsAreNamedWithTheUnitTheyAreReadIn) {
  struct TCase {
    const char* Name;
    bool Segments;
    std::string Text;
    std::vector<std::string> Said;
    double Value;  // 9S's area (square feet) or Tc (seconds)
  };
  const TCase cases[] = {
      {"an area without its unit", false, "Node Number,Ground Cover,Soil Group,CN,Area\r\n9S,Woods,B,55,43560\r\n",
       {"t.csv: the heading Area gives no unit: its values are read in square feet"}, 43560},
      {"an area in acres", false, "Node Number,Ground Cover,Soil Group,CN,Area (acres)\r\n9S,Woods,B,55,1\r\n", {}, 43560},
      {"a Tc without its unit", true, "Node Number,Flow Type,Tc,Flow Length\r\n9S,Direct,600,\r\n",
       {"t.csv: the heading Tc gives no unit: its values are read in seconds",
        "t.csv: the heading Flow Length gives no unit: its values are read in feet"},
       600},
      {"a Tc in minutes", true, "Node Number,Flow Type,Tc (minutes)\r\n9S,Direct,10\r\n", {}, 600},
  };
  int run = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Messages.Lines.clear();
    TProject project;
    Open(project, "Units" + IntToStr(++run));
    WriteTestFile(Folder.Path + "t.csv", c.Text);
    ImportTable(project, c.Segments, "t.csv");
    for (const std::string& said : c.Said) EXPECT_THAT(Posted(), HasSubstr(said));
    if (c.Said.empty()) {
      EXPECT_THAT(Posted(), Not(HasSubstr("gives no unit")));
    }
    EXPECT_THAT(Posted(), Not(HasSubstr("Skipped")));
    auto* subcat = dynamic_cast<TSubcat*>(project.FindNode("9S"));
    ASSERT_NE(subcat, nullptr) << Posted();
    EXPECT_NEAR(c.Segments ? subcat->ComputeTcQuiet().Tc : subcat->TotalArea(), c.Value, 1e-9);
    project.CloseProject(true);
  }
}

// Tables as spreadsheets and editors leave them: a byte-order mark inside (two exports joined), a
// line in another encoding than the rest, cleared rows, tabs after the commas. A mark at the
// file's start is the file's own.
TEST_F(SubcatCsvTest, TextAndSeparatorsAsSpreadsheetsLeaveThem) {
  const std::string bom = "\xEF\xBB\xBF";
  const std::string one = "1S,,0,30,Lawn,B,,61,5,\r\n";
  const std::string two = "2S,,20,30,Roofs,C,,98,1,\r\n";
  struct TCase {
    const char* Name;
    std::string Text;
    std::vector<std::string> Said;  // empty: nothing skipped
    std::string Name2S;             // 2S's name after the import
  };
  const TCase cases[] = {
      {"a byte-order mark at the start", bom + SubAreaHeading + one + two, {}, "Roofs"},
      {"a byte-order mark inside the table", SubAreaHeading + one + bom + two,
       {"Skipped Line 3 Node 2S : A byte-order mark inside the table, where a file begins (two files joined?): the "
        "line is not read (Subcat 2S kept as it was)"},
       "Roofs"},
      {"UTF-8 with a Windows-1252 line", bom + SubAreaHeading + one + "2S,Caf\xE9,20,30,Roofs,C,,98,1,\r\n",
       {"Skipped Line 3 Node 2S : The line is not UTF-8, as the rest of the file is"}, "Roofs"},
      {"UTF-8 lines, most of them, and a Windows-1252 line",
       SubAreaHeading + "1S,Caf\xC3\xA9,0,30,Lawn,B,,61,5,\r\n1S,Caf\xC3\xA9,0,30,Woods,B,,55,5,\r\n" +
           "2S,Caf\xE9,20,30,Roofs,C,,98,1,\r\n",
       {"Skipped Line 4 Node 2S : The line is not UTF-8"}, "Roofs"},
      {"Windows-1252 lines, most of them, and a UTF-8 line",
       SubAreaHeading + "1S,Caf\xE9,0,30,Lawn,B,,61,5,\r\n1S,Caf\xE9,0,30,Woods,B,,55,5,\r\n" +
           "2S,Caf\xC3\xA9,20,30,Roofs,C,,98,1,\r\n",
       {"Skipped Line 4 Node 2S : The line is UTF-8, and the rest of the file Windows-1252"}, "Roofs"},
      {"a UTF-8 name", SubAreaHeading + one + "2S,Caf\xC3\xA9,20,30,Roofs,C,,98,1,\r\n", {}, "Caf\xE9"},
      {"cleared rows", SubAreaHeading + ",,,,,,,,,,\r\n" + one + ",,,,,,,,,,\r\n , , ,,\r\n" + two, {}, "Roofs"},
      {"tabs after the commas",
       "Node Number,\tNode Name,\tX-Pos,\tY-Pos,\tGround Cover,\tSoil Group,\tCover Index,\tCN,\tArea (acres),\tAreaID,\tC\r\n"
       "1S,\t,\t0,\t30,\tLawn,\tB,\t,\t61,\t5,\t,\t\r\n2S,\tTwo,\t20,\t30,\tRoofs,\tC,\t,\t98,\t1,\t,\t\r\n",
       {}, "Two"},
  };
  int run = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Messages.Lines.clear();
    TProject project;
    Open(project, "Text" + IntToStr(++run));
    const auto before = Watershed(project);
    WriteTestFile(Folder.Path + "t.csv", c.Text);
    project.ImportSubAreas("t.csv");
    for (const std::string& said : c.Said) EXPECT_THAT(Posted(), HasSubstr(said));
    const auto* roofs = dynamic_cast<const TSubcat*>(project.FindNode("2S"));
    if (!roofs) {
      ADD_FAILURE() << "2S deleted\n" << Posted();
      project.CloseProject(true);
      continue;
    }
    if (c.Said.empty()) {
      EXPECT_THAT(Posted(), Not(HasSubstr("Skipped")));
      EXPECT_NEAR(roofs->TotalArea(), 43560, 1e-6);
    } else {
      EXPECT_THAT(Posted(), HasSubstr("[68] Warning: 1 Lines input data skipped"));
      EXPECT_EQ(Watershed(project)["2S"], before.at("2S"));
    }
    EXPECT_EQ(roofs->Name, c.Name2S);
    EXPECT_EQ(project.Nodes.Count(), 6) << Posted();
    project.CloseProject(true);
  }
}

// A subcatchment the import fills takes the project's large-area setting, as one made in the
// program does: one put on the diagram and never described, and one the table makes, both list
// their areas in acres when the project's units use large areas; one described keeps its own.
TEST_F(SubcatCsvTest, SubcatchmentsTheImportFillsTakeTheProjectsAreaUnits) {
  TProject project;
  Open(project);
  ASSERT_TRUE(project.LargeAreas);
  TNode* drawn = project.CreateNode(ntSubcat, "8S");  // as Node > New makes it
  ASSERT_FALSE(drawn->LargeAreas);
  project.FindNode("2S")->SetLargeAreas(false);
  WriteTestFile(Folder.Path + "t.csv", SubAreaHeading + "1S,,0,30,Lawn,B,,61,5,\r\n2S,,20,30,Roofs,C,,98,1,\r\n"
                                                        "8S,,5,5,Woods,C,,70,1,\r\n9S,,5,5,Woods,C,,70,1,\r\n");
  project.ImportSubAreas("t.csv");
  EXPECT_THAT(Posted(), Not(HasSubstr("Skipped")));
  EXPECT_TRUE(project.FindNode("8S")->LargeAreas);
  EXPECT_TRUE(project.FindNode("9S")->LargeAreas);
  EXPECT_FALSE(project.FindNode("2S")->LargeAreas) << "described by the user: its own choice";
  EXPECT_EQ(&project.FindNode("8S")->AreaUnit(), &project.AreaUnit());
  project.CloseProject(true);
}

// Every row of the real-form tables given again at the table's end, written another way in one
// cell (a text or node number in another case, a number with more digits or in exponent form, a
// blank after the cell), the copy under a number of its own or with every number cell blank: the
// copy is the row given twice, both lines named, and its subcatchment is kept as it was.
TEST_F(SubcatCsvTest, EveryRowGivenAgainWrittenAnotherWayIsTheRowGivenTwice) {
  struct TTable {
    const char* File;
    std::span<const TTableColumn> Columns;
    bool SubAreas;
  };
  const auto swapCase = [](std::string text) {
    for (char& c : text)
      c = std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
                                                      : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
  };
  for (const TTable& table : {TTable{"Site-SubAreas.csv", SubAreaTableColumns(), true},
                              TTable{"Site-FlowSegs.csv", FlowSegmentTableColumns(), false}}) {
    const std::vector<TCsvRow> rows = CsvRows(ReadTestFile(std::string(PLUVEXIS_FIXTURES) + "/exchange/" + table.File));
    const auto node = static_cast<std::size_t>(CsvColumn(rows, "Node Number"));
    int numberColumn = -1;
    for (const TTableColumn& column : table.Columns)
      if (column.Kind == TColumnKind::RowNumber) numberColumn = CsvColumn(rows, column.Heading);
    ASSERT_GE(numberColumn, 0);
    for (const bool blankNumbers : {false, true})
      for (std::size_t r = 1; r < rows.size(); ++r)
        for (const TTableColumn& column : table.Columns) {
          const int c = CsvColumn(rows, column.Heading);
          const std::string kept = c < 0 ? std::string() : rows[r].Cells[static_cast<std::size_t>(c)];
          if (Trim(kept).empty() || column.Kind == TColumnKind::RowNumber || !column.Read) continue;
          std::vector<std::pair<std::string, std::string>> forms = {{"a blank after it", kept + " "}};
          if (column.Kind == TColumnKind::Number) {
            forms.emplace_back("more digits", kept + (kept.find('.') == std::string::npos ? ".00" : "0"));
            char exponent[40];
            std::snprintf(exponent, sizeof exponent, "%.17E", StrToFloatDef(kept, 0));
            forms.emplace_back("exponent form", exponent);
          } else if (swapCase(kept) != kept) {
            forms.emplace_back("another case", swapCase(kept));
          }
          for (const auto& [how, written] : forms) {
            std::vector<TCsvRow> again = rows;
            if (blankNumbers)
              for (std::size_t k = 1; k < again.size(); ++k) again[k].Cells[static_cast<std::size_t>(numberColumn)].clear();
            TCsvRow copy = again[r];
            copy.Cells[static_cast<std::size_t>(c)] = written;
            if (!blankNumbers) copy.Cells[static_cast<std::size_t>(numberColumn)] = "9";
            again.push_back(copy);
            const std::string text = CsvText(again);
            const std::vector<TCsvRow> lines = CsvRows(text);
            const std::string first = IntToStr(lines[r].Line), second = IntToStr(lines.back().Line);
            SCOPED_TRACE(std::string(table.File) + ": line " + first + " again with its " + column.Heading + " in " +
                         how + (blankNumbers ? ", numbers blank" : ""));
            Messages.Lines.clear();
            TProject project;
            Open(project, "Again");
            const auto before = Watershed(project);
            WriteTestFile(Folder.Path + "again.csv", text);
            if (table.SubAreas)
              project.ImportSubAreas("again.csv");
            else
              project.ImportFlowSegments("again.csv");
            EXPECT_THAT(Posted(), HasSubstr("given twice: lines " + first + " and " + second + " are the same"));
            const std::string subcat = Trim(rows[r].Cells[node]);
            EXPECT_EQ(Watershed(project)[subcat], before.at(subcat)) << Posted();
            project.CloseProject(true);
          }
        }
  }
}

// Every number a row of the real-form flow-segment table gives, blank in that row, either refuses
// the line (its subcatchment kept as it was) or leaves every time of concentration as the table
// made it: a value the segment's method does not read, or one its surface looks up to the same.
// A blank is never run as 0 where the method needs the value.
TEST_F(SubcatCsvTest, ABlankInAColumnTheSegmentsMethodRunsOnNeverRunsAsZero) {
  const std::string plain = ReadTestFile(std::string(PLUVEXIS_FIXTURES) + "/exchange/Site-FlowSegs.csv");
  const std::vector<TCsvRow> rows = CsvRows(plain);
  const auto node = static_cast<std::size_t>(CsvColumn(rows, "Node Number"));
  std::string posted;  // by the last import, read before its project closes and takes its lines away
  const auto imported = [&](const std::string& name, const std::string& text) {
    Messages.Lines.clear();
    TProject project;
    Open(project, name);
    WriteTestFile(Folder.Path + "blank.csv", text);
    project.ImportFlowSegments("blank.csv");
    std::map<std::string, std::string> watershed = Watershed(project);
    posted = Posted();
    project.CloseProject(true);
    return watershed;
  };
  const auto whole = imported("Whole", plain);
  int skipped = 0;
  int run = 0;
  for (const TTableColumn& column : FlowSegmentTableColumns()) {
    const int cell = CsvColumn(rows, column.Heading);
    if (cell < 0 || column.Kind != TColumnKind::Number || !column.Read) continue;
    for (std::size_t r = 1; r < rows.size(); ++r) {
      if (Trim(rows[r].Cells[static_cast<std::size_t>(cell)]).empty()) continue;
      const std::string line = IntToStr(rows[r].Line);
      SCOPED_TRACE(std::string(column.Heading) + " blank in line " + line);
      std::vector<TCsvRow> blanked = rows;
      blanked[r].Cells[static_cast<std::size_t>(cell)].clear();
      const auto after = imported("Segments" + IntToStr(++run), CsvText(blanked));
      const std::string subcat = Trim(rows[r].Cells[node]);
      if (posted.find("Skipped Line " + line + " ") != std::string::npos) {
        ++skipped;
        TProject project;
        Open(project, "Original");
        EXPECT_EQ(after.at(subcat), Watershed(project).at(subcat)) << posted;
        project.CloseProject(true);
      } else {
        EXPECT_EQ(after, whole) << posted;
      }
    }
  }
  EXPECT_GT(skipped, 0) << "a blank the method runs on refuses its line";
}

// A heading's unit is taken only where it measures its column's quantity: one of another kind is
// refused at the heading line, naming the column, the unit and the units the column takes, rather
// than converted as its own kind (square metres as metres); common spellings read.
TEST_F(SubcatCsvTest, AHeadingsUnitMustMeasureItsColumn) {
  struct TCase {
    const char* Name;
    bool Segments;
    std::string Text;
    std::string Refused;  // the start of the error; empty: read
    double Value;         // 9S's area (square feet) or Tc (seconds)
  };
  const std::string areas = "Node Number,Ground Cover,Soil Group,CN,Area ";
  const TCase cases[] = {
      {"square metres headed as metres", false, areas + "(m)\r\n9S,Woods,B,55,8094\r\n",
       "The heading Area gives the unit m, which is not one of its kind: the column takes acres, ", 0},
      {"acres headed as inches", false, areas + "(in)\r\n9S,Woods,B,55,2\r\n",
       "The heading Area gives the unit in, which is not one of its kind", 0},
      {"a length in minutes", true, "Node Number,Flow Type,Tc (minutes),Flow Length (minutes)\r\n9S,Direct,10,100\r\n",
       "The heading Flow Length gives the unit minutes, which is not one of its kind: the column takes inches, in, ", 0},
      {"a time in feet", true, "Node Number,Flow Type,Tc (ft)\r\n9S,Direct,6\r\n",
       "The heading Tc gives the unit ft, which is not one of its kind: the column takes day, hour, ", 0},
      {"a curve number in percent", false,
       "Node Number,Ground Cover,Soil Group,CN (percent),Area (acres)\r\n9S,Woods,B,55,1\r\n",
       "The heading CN gives the unit percent, which is not one of its kind: the column takes no unit", 0},
      {"a unit of no kind", false, areas + "(furlongs)\r\n9S,Woods,B,55,1\r\n",
       "The heading Area gives the unit furlongs, which is not a unit known here: the column takes acres, ", 0},
      {"square metres as m2", false, areas + "(m2)\r\n9S,Woods,B,55,929.0304\r\n", "", 10000},
      {"square feet as sq ft", false, areas + "(sq ft)\r\n9S,Woods,B,55,43560\r\n", "", 43560},
      {"acres as acre", false, areas + "(acre)\r\n9S,Woods,B,55,1\r\n", "", 43560},
      {"acres as ac.", false, areas + "(ac.)\r\n9S,Woods,B,55,1\r\n", "", 43560},
      {"hours as h", true, "Node Number,Flow Type,Tc (h)\r\n9S,Direct,0.5\r\n", "", 1800},
      {"minutes as mins", true, "Node Number,Flow Type,Tc (mins)\r\n9S,Direct,10\r\n", "", 600},
  };
  int run = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Messages.Lines.clear();
    TProject project;
    Open(project, "Kind" + IntToStr(++run));
    const auto before = Watershed(project);
    WriteTestFile(Folder.Path + "k.csv", c.Text);
    const std::string error = RaisedMessage<Exception>(
        [&] {
          ImportTable(project, c.Segments, "k.csv");
        },
        "");
    if (!c.Refused.empty()) {
      EXPECT_THAT(error, HasSubstr(c.Refused));
      EXPECT_THAT(error, HasSubstr("\rin line 1 of " + Folder.Path + "k.csv"));
      EXPECT_EQ(Watershed(project), before);
    } else {
      EXPECT_EQ(error, "");
      EXPECT_THAT(Posted(), Not(HasSubstr("Skipped")));
      auto* subcat = dynamic_cast<TSubcat*>(project.FindNode("9S"));
      ASSERT_NE(subcat, nullptr) << Posted();
      EXPECT_NEAR(c.Segments ? subcat->ComputeTcQuiet().Tc : subcat->TotalArea(), c.Value, 1e-6);
    }
    project.CloseProject(true);
  }
}

// The program keeps the gallon's factors of its data files (448.86 gpm and 0.6463584 mgd to a cfs),
// within 0.01 % of the definition; every other label is held to rounding.
double LabelTolerance(const std::string& label) { return label == "gpm" || label == "mgd" ? 1e-4 : 1e-12; }

// Every label of the program's table measures what the published table says, at its size, in
// either calculation system: a plant that makes "ha" ten hectares, or drops a label, is caught.
TEST_F(SubcatCsvTest, EveryUnitLabelIsTheSizeItsDefinitionGives) {
  const auto& sizes = PublishedLabelSizes();
  for (const TDataUnitLabelEntry& entry : AllDataUnitLabels()) {
    SCOPED_TRACE("label \"" + entry.Label + "\"");
    const auto found = sizes.find(entry.Label);
    ASSERT_NE(found, sizes.end()) << "a label the table of definitions lacks";
    for (const TUnitsSystem system : {TUnitsSystem::English, TUnitsSystem::Metric}) {
      const double multiplier = ParseDataUnits(system, entry.Label).Multiplier;  // label units per calc unit
      const double expected = CalcUnitSize(found->second.Kind, system) / found->second.Size;
      EXPECT_NEAR(multiplier / expected, 1, LabelTolerance(entry.Label));
    }
  }
}

// Every label the unit table holds, over every number column of both tables, in either
// calculation system: a column takes exactly the labels that measure its quantity (a slope also
// in percent, and in run over rise as its inverse; a side slope the other way round), and a value
// under each reads at the label's published size; any other label is refused at the heading line.
TEST_F(SubcatCsvTest, EveryColumnTakesEveryUnitLabelOfItsQuantityAndNoOther) {
  using enum TLabelKind;
  const auto kindOf = [](const TTableColumn& column) {
    if (!column.Quantity) return Plain;
    switch (*column.Quantity) {
      case TQuantity::Area: return Area;
      case TQuantity::Length: case TQuantity::RainDepth: return Length;
      case TQuantity::Duration: return Time;
      case TQuantity::Velocity: return Velocity;
      case TQuantity::Flow: return Flow;
      case TQuantity::Slope: return Slope;
      case TQuantity::SideSlope: return RunOverRise;
      default: return Plain;
    }
  };
  const auto& sizes = PublishedLabelSizes();
  int taken = 0, refused = 0;
  for (const bool segments : {false, true})
    for (const TTableColumn& column : segments ? FlowSegmentTableColumns() : SubAreaTableColumns()) {
      if (column.Kind != TColumnKind::Number || !column.Read) continue;
      const TLabelKind own = kindOf(column);
      for (const TDataUnitLabelEntry& entry : AllDataUnitLabels()) {
        if (entry.Label.empty()) continue;  // no unit: read in calculation units, as said
        const auto found = sizes.find(entry.Label);
        ASSERT_NE(found, sizes.end()) << entry.Label;
        const TLabelSize label = found->second;
        const bool ratio = own == Slope || own == RunOverRise;
        const bool direct = label.Kind == own || (ratio && (label.Kind == Plain || label.Kind == LengthOverLength));
        const bool inverse = ratio && (label.Kind == Slope || label.Kind == RunOverRise) && label.Kind != own;
        for (const TUnitsSystem system : {TUnitsSystem::English, TUnitsSystem::Metric}) {
          SCOPED_TRACE(std::string(column.Heading) + " (" + entry.Label + ")" +
                       (system == TUnitsSystem::Metric ? ", metric" : ", English"));
          TProject project;
          project.CalcSystem = system;
          const std::string file = Folder.Path + "u.csv";
          WriteTestFile(file, "Node Number,\"" + std::string(column.Heading) + " (" + entry.Label + ")\"\r\n1S,4\r\n");
          const std::string error = RaisedMessage<Exception>(
              [&] {
                const TCsvTable table = ReadCsvTable(project, file, {}, "table",
                                                     segments ? FlowSegmentTableColumns() : SubAreaTableColumns());
                const double value = GetCsvNumber({"1S", "4"}, 1, table.Headings, 0);
                const double expected = inverse ? 1 / (4 * label.Size)
                                                : 4 * label.Size / CalcUnitSize(own, system);
                EXPECT_NEAR(value / expected, 1, LabelTolerance(entry.Label));
              },
              "");
          if (direct || inverse) {
            EXPECT_EQ(error, "") << "a unit of the column's own kind refused";
            ++taken;
          } else {
            EXPECT_THAT(error, HasSubstr("The heading " + std::string(column.Heading) + " gives the unit " + entry.Label +
                                         ", which is not one of its kind"));
            ++refused;
          }
        }
      }
    }
  EXPECT_GT(taken, 0);
  EXPECT_GT(refused, 0);
}

// Flow paths are given in percent and as run over rise: a slope in percent reads as one, and one
// given as run over rise as its inverse (50 is 2 %), said; a sheet or shallow slope above 1,
// likelier one of those under a heading that does not say so, is said with its line. From a new
// project made as the program makes one, each table gives the travel times of the plain one.
TEST_F(SubcatCsvTest, SlopesInPercentAndAsRunOverRiseReadAsSlopes) {
  const auto table = [&](const std::string& unit, const std::string& sheet, const std::string& shallow) {
    return "Node Number,Flow Type,Flow Length (feet),Slope" + unit + ",Surface,n,Kv (feet/second),P2 (inches)\r\n" +
           "1S,Sheet,100," + sheet + ",\"Grass, short grass prairie\",0.15,,3.5\r\n" + "1S,Shallow,300," + shallow +
           ",Unpaved,,16.1345,\r\n";
  };
  struct TCase {
    const char* Name;
    std::string Text;
    std::vector<std::string> Said;
  };
  const TCase cases[] = {
      {"rise over run", table(" (feet/foot)", "0.02", "0.03"), {}},
      {"percent", table(" (percent)", "2", "3"), {}},
      {"a percent sign", table(" (%)", "2", "3"), {}},
      {"run over rise", table(" (run/rise)", "50", "33.333333333333336"),
       {"t.csv: the heading Slope gives run/rise, the inverse of the column's ratio: its values are read as their inverse"}},
      {"horizontal over vertical", table(" (horizontal/vertical)", "50", "33.333333333333336"), {"gives horizontal/vertical"}},
  };
  double plainTc = 0;
  int run = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Messages.Lines.clear();
    TProject project;
    ASSERT_TRUE(project.OpenProject(Folder.Path + "Slope" + IntToStr(++run) + ".pxp", true)) << Shown();
    WriteTestFile(Folder.Path + "t.csv", c.Text);
    project.ImportFlowSegments("t.csv");
    EXPECT_THAT(Posted(), Not(HasSubstr("Skipped")));
    EXPECT_THAT(Posted(), Not(HasSubstr("is above 1")));
    for (const std::string& said : c.Said) EXPECT_THAT(Posted(), HasSubstr(said));
    auto* subcat = dynamic_cast<TSubcat*>(project.FindNode("1S"));
    ASSERT_NE(subcat, nullptr) << Posted();
    ASSERT_EQ(subcat->TcCount(), 2);
    if (run == 1) plainTc = subcat->ComputeTcQuiet().Tc;
    // Sheet flow at 2 % over 100 ft with n 0.15: TR-55 gives 0.007 (nL)^0.8 / (P2^0.5 S^0.4) hours.
    EXPECT_NEAR(subcat->ComputeTcQuiet().Tc, plainTc, 1e-6 * plainTc) << Posted();
    project.CloseProject(true);
  }
  // Written as run over rise under a heading without that unit, a slope reads above 1: said.
  Messages.Lines.clear();
  TProject project;
  ASSERT_TRUE(project.OpenProject(Folder.Path + "Steep.pxp", true)) << Shown();
  WriteTestFile(Folder.Path + "t.csv", table("", "50", "33.3"));
  project.ImportFlowSegments("t.csv");
  EXPECT_THAT(Posted(), HasSubstr("Line 2: the Sheet slope 50 is above 1 (rise over run), steeper than 45 degrees"));
  EXPECT_THAT(Posted(), HasSubstr("Line 3: the Shallow slope 33.3 is above 1"));
  // Nought as run over rise is no slope there is.
  Messages.Lines.clear();
  WriteTestFile(Folder.Path + "t.csv", table(" (run/rise)", "0", "33.3"));
  project.ImportFlowSegments("t.csv");
  EXPECT_THAT(Posted(), HasSubstr("Invalid Slope value:  0 (run/rise is read as the inverse: above 0)"));
  project.CloseProject(true);
}

// How a file writes its decimals is decided once, from all its numbers: a file showing decimal
// commas reads "2,000" as two, said with the line that shows it; one showing both marks is refused
// whole, naming a line of each; a file of decimal points keeps "2,000" as two thousand.
TEST_F(SubcatCsvTest, AFilesDecimalMarkIsDecidedForTheWholeFile) {
  struct TCase {
    const char* Name;
    std::string Rows;
    std::string Said;  // posted, or the start of the error when Refused
    bool Refused;
    double Acres;  // 9S's area
  };
  const std::string heading = "Node Number,Ground Cover,Soil Group,CN,Area (acres)\r\n";
  const TCase cases[] = {
      {"three decimals after decimal commas", "9S,Woods,B,55,\"2,000\"\r\n9S,Lawn,B,61,\"0,500\"\r\n9S,Roofs,B,98,\"0,750\"\r\n",
       "k.csv: the numbers are read with a decimal comma, as line 3: 0,500 shows; so line 2: 2,000 reads as 2", false,
       3.25},
      {"thousands beside decimal points", "9S,Woods,B,55,\"2,000\"\r\n9S,Lawn,B,61,0.5\r\n", "", false, 2000.5},
      {"thousands beside no decimal mark", "9S,Woods,B,55,\"2,000\"\r\n9S,Lawn,B,61,\"1,500\"\r\n",
       "k.csv: the numbers are read with a thousands separator, as no number in the file shows a decimal mark; so "
       "line 2: 2,000 reads as 2000, line 3: 1,500 reads as 1500. Where they are decimal commas", false, 3500},
      {"thousands of two separators beside no decimal mark", "9S,Woods,B,55,\"1,306,800\"\r\n9S,Lawn,B,61,2\r\n",
       "k.csv: the numbers are read with a thousands separator, as no number in the file shows a decimal mark; so "
       "line 2: 1,306,800 reads as 1306800",
       false, 1306802},
      {"points grouping the thousands of decimal commas", "9S,Woods,B,55,\"1.306,8\"\r\n9S,Lawn,B,61,\"0,5\"\r\n",
       "k.csv: the numbers are read with a decimal comma, as line 2: 1.306,8 shows", false, 1307.3},
      {"both decimal marks", "9S,Woods,B,55,2.5\r\n9S,Lawn,B,61,\"0,500\"\r\n",
       "The numbers are written with a decimal comma (line 3: 0,500) and with a decimal point (line 2: 2.5)", true, 0},
      // Whole numbers grouped by points, as a sheet of a decimal-comma locale writes them ("#.##0").
      {"points grouping whole numbers beside decimal commas", "9S,Woods,B,55,\"1.306\"\r\n9S,Lawn,B,61,\"0,5\"\r\n",
       "k.csv: the numbers are read with a decimal comma and points grouping their thousands, as line 3: 0,5 shows; so "
       "line 2: 1.306 reads as 1306",
       false, 1306.5},
      {"points grouping thousands twice", "9S,Woods,B,55,1.306.800\r\n9S,Lawn,B,61,2\r\n",
       "k.csv: the numbers are read with a decimal comma and points grouping their thousands, as line 2: 1.306.800 shows; "
       "so line 2: 1.306.800 reads as 1306800",
       false, 1306802},
      {"points that may group thousands or show three decimals", "9S,Woods,B,55,87.120\r\n9S,Lawn,B,61,21.780\r\n",
       "The numbers may group their thousands by points or show three decimals (line 2: 87.120), and no number in the "
       "file shows a decimal mark that tells which",
       true, 0},
      {"points and commas that may group thousands", "9S,Woods,B,55,8.094\r\n9S,Lawn,B,61,\"2,000\"\r\n",
       "The numbers may group their thousands by points or show three decimals (line 2: 8.094, line 3: 2,000)", true, 0},
      {"three decimals as a save of decimal numbers writes them", "9S,Woods,B,55,8.094\r\n9S,Lawn,B,61,2\r\n",
       "k.csv: the numbers are read with a decimal point, as no number in the file shows another mark; so line 2: 8.094 "
       "reads as 8.094. Where the points group thousands",
       false, 10.094},
      {"three decimals beside a decimal point", "9S,Woods,B,55,87.120\r\n9S,Lawn,B,61,0.5\r\n", "", false, 87.62},
  };
  int run = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Messages.Lines.clear();
    TProject project;
    Open(project, "Mark" + IntToStr(++run));
    const auto before = Watershed(project);
    WriteTestFile(Folder.Path + "k.csv", heading + c.Rows);
    const std::string error = RaisedMessage<Exception>([&] { project.ImportSubAreas("k.csv"); }, "");
    if (c.Refused) {
      EXPECT_THAT(error, HasSubstr(c.Said));
      EXPECT_EQ(Watershed(project), before);
    } else {
      EXPECT_EQ(error, "");
      if (!c.Said.empty()) {
        EXPECT_THAT(Posted(), HasSubstr(c.Said));
      } else {
        EXPECT_THAT(Posted(), Not(HasSubstr("decimal comma")));
      }
      EXPECT_THAT(Posted(), Not(HasSubstr("Skipped")));
      auto* subcat = dynamic_cast<TSubcat*>(project.FindNode("9S"));
      ASSERT_NE(subcat, nullptr) << Posted();
      EXPECT_NEAR(subcat->TotalArea(), c.Acres * 43560, 1e-6);
    }
    project.CloseProject(true);
  }
}

// A row is known by the cells that describe it: given again with its subcatchment's own cells
// blank ("keep") or its computed travel time blank or stale, it is the row given twice; given
// again with another area, or a direct entry with another time, it is a second row, kept.
TEST_F(SubcatCsvTest, ARowIsKnownByTheCellsThatDescribeIt) {
  struct TCase {
    const char* Name;
    bool SubAreas;
    std::size_t Row;                                      // the fixture's data row given again
    std::vector<std::pair<const char*, const char*>> As;  // its cells changed in the copy
    bool Same;
    double Total;  // kept: the subcatchment's area (acres) or Tc (minutes)
  };
  const TCase cases[] = {
      {"a sub-area with its name and position blank", true, 1, {{"Node Name", ""}, {"X-Pos", ""}, {"Y-Pos", ""}}, true, 0},
      {"a sub-area with another name", true, 1, {{"Node Name", "Parking"}}, true, 0},
      {"a sub-area of the same cover and another area", true, 1, {{"Area", "5"}, {"AreaID", "P1"}}, false, 10},
      {"a sheet-flow segment with its travel time and velocity blank", false, 1, {{"Tc", ""}, {"Velocity", ""}}, true, 0},
      {"a sheet-flow segment with a stale travel time", false, 1, {{"Tc", "4"}, {"Velocity", "0.5"}}, true, 0},
      {"a direct entry of another time", false, 4, {{"Tc", "20"}}, false, 30},
  };
  int run = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string file = c.SubAreas ? "Site-SubAreas.csv" : "Site-FlowSegs.csv";
    std::vector<TCsvRow> rows = CsvRows(ReadTestFile(std::string(PLUVEXIS_FIXTURES) + "/exchange/" + file));
    TCsvRow copy = rows[c.Row];
    copy.Cells[static_cast<std::size_t>(CsvColumn(rows, c.SubAreas ? "Subarea Number" : "Segment Number"))].clear();
    for (const auto& [heading, value] : c.As) copy.Cells[static_cast<std::size_t>(CsvColumn(rows, heading))] = value;
    rows.push_back(copy);
    const std::string text = CsvText(rows);
    const std::vector<TCsvRow> lines = CsvRows(text);
    const std::string subcat = Trim(copy.Cells[static_cast<std::size_t>(CsvColumn(rows, "Node Number"))]);
    Messages.Lines.clear();
    TProject project;
    Open(project, "Row" + IntToStr(++run));
    const auto before = Watershed(project);
    WriteTestFile(Folder.Path + "row.csv", text);
    ImportTable(project, !c.SubAreas, "row.csv");
    const auto* node = dynamic_cast<const TSubcat*>(project.FindNode(subcat));
    ASSERT_NE(node, nullptr);
    if (c.Same) {
      EXPECT_THAT(Posted(), HasSubstr("given twice: lines " + IntToStr(lines[c.Row].Line) + " and " +
                                      IntToStr(lines.back().Line) + " are the same"));
      EXPECT_EQ(Watershed(project).at(subcat), before.at(subcat));
    } else {
      EXPECT_THAT(Posted(), Not(HasSubstr("Skipped")));
      EXPECT_NEAR(c.SubAreas ? node->TotalArea() / 43560 : node->ComputeTcQuiet().Tc / 60, c.Total, 1e-9) << Posted();
    }
    project.CloseProject(true);
  }
}

// A blank Kv or sheet-flow n the surface table gives is taken and said with its line, as a
// looked-up curve number is.
TEST_F(SubcatCsvTest, AValueTheSurfaceTableGivesIsSaid) {
  TProject project;
  Open(project);
  WriteTestFile(Folder.Path + "kv.csv", "Node Number,Flow Type,Flow Length (feet),Slope,Surface,Kv\r\n"
                                        "9S,Shallow,500,0.02,Paved,\r\n9S,Shallow,400,0.02,Paved,20\r\n");
  project.ImportFlowSegments("kv.csv");
  EXPECT_THAT(Posted(), HasSubstr("Line 2: Kv "));
  EXPECT_THAT(Posted(), HasSubstr(" from the surface table for Paved"));
  EXPECT_THAT(Posted(), Not(HasSubstr("Line 3: Kv")));
  project.CloseProject(true);
}

// The curve numbers a table leaves blank come from the ground-cover tables: an override file that
// cannot be read whole stops the import with nothing changed, as it stops a drawing's, where a
// row read in part would import its number.
TEST_F(SubcatCsvTest, AGroundCoverRowAtFaultStopsTheImportWithNothingChanged) {
  TProject project;
  Open(project);
  const auto before = Watershed(project);
  project.GroundOverride = "COsite.txt";
  const std::string table = Folder.Path + "t.csv";
  WriteTestFile(table, "Node Number,Ground Cover,Soil Group,CN,Area (acres)\r\n1S,\"Woods, Fair\",B,,2\r\n");
  const std::string faults[][2] = {
      {"Format=CSV\r\n\r\nLine= 90,,,39,105,74,80,,,,,,\r\n",
       "COsite.txt, line 3, curve number of soil group B: Curve number 105 out of range (0 to 100)"},
      {"Format=CSV\r\nLine= Code,,,A,B,C,D,Cover,,,,,\r\nLine= 90,,,6l,,,,,,,,,\r\n",
       "COsite.txt, line 3, curve number of soil group A: '6l' is no number"},
  };
  for (const auto& [file, message] : faults) {
    SCOPED_TRACE(message);
    WriteTestFile(Folder.Path + "COsite.txt", file);
    project.DropGroundCoverTable();
    EXPECT_EQ(RaisedMessage([&] { project.ImportSubAreas(table); }), Folder.Path + message);
    EXPECT_EQ(Watershed(project), before);
  }
  // Mended, the table imports.
  WriteTestFile(Folder.Path + "COsite.txt", "Format=CSV\r\nLine= 90,,,39,61,74,80,,,,,,\r\n");
  project.DropGroundCoverTable();
  project.ImportSubAreas(table);
  EXPECT_NE(Watershed(project), before);
}
