// The link's keys in a [NODE] section: every key written and read back, the File= extension, the
// flow and elevation tables as sub-sections or among the node keys, the errors of a bad section,
// and whole project files with links that open, calculate and save unchanged.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "CommaLocale.h"
#include "LinkTestHelpers.h"
#include "project/Futils.h"
#include "project/ProjectFile.h"
#include "project/Sutils.h"

namespace {

const std::string LinkFixtures = RunoffFixtures + "link/";

class LinkKeysTest : public LinkProjectTest {
protected:
  // The link's lines without the base keys (its name, the only base key a new link writes).
  static TStringList OwnLines(const TLink& link) {
    TStringList lines;
    link.WriteToList(lines, false);
    EXPECT_EQ(lines.front(), "Name=" + link.Name);
    lines.erase(lines.begin());
    return lines;
  }
  TLink& ReadLink(const std::string& number, TStringList lines) {
    TLink& link = AddLink(number);
    link.ReadFromList(lines);
    EXPECT_TRUE(lines.empty());
    return link;
  }
};

TEST_F(LinkKeysTest, EveryKeyIsWrittenAndReadBack) {
  TLink& link = AddLink("1L");
  link.SetFlowLimit(10);
  link.SetThreshold(1.5);
  link.SetDischargeMultiplier(0.8);
  link.SetTimeMultiplier(2);
  link.SetTimeLag(90);
  link.SetTimeStart(3600);
  link.SetTimeEnd(7200);
  link.SetSliceVolume(5000);
  link.SetTide(44712, -1800, -1, 2);  // a tide whose high came before the run began
  const TStringList expected = {"FlowLimit=10", "Threshold=1.5", "DischMult=0.8", "TimeMult=2",
                                "TimeLag=90",   "TimeStart=3600", "TimeEnd=7200",  "SliceVol=5000",
                                "TideMin=-1",   "TideMax=2",      "TideStart=-1800",
                                "TideCycle=44712"};
  EXPECT_EQ(OwnLines(link), expected);
  TLink& copy = ReadLink("2L", OwnLines(link));
  EXPECT_EQ(OwnLines(copy), expected);
  EXPECT_EQ(copy.TideStart, -1800);
  EXPECT_EQ(copy.DischMult, 0.8);
  EXPECT_EQ(copy.SliceVol, 5000);
}

TEST_F(LinkKeysTest, DefaultsWriteNothing) { EXPECT_EQ(OwnLines(AddLink("1L")), TStringList{}); }

TEST_F(LinkKeysTest, AFileWithoutAKnownExtensionIsAnExternalHydrographFile) {
  struct TCase {
    const char* Value;
    const char* File;     // as stored
    const char* Written;  // as written back
  };
  const TCase cases[] = {
      {"Upstream", "Upstream.pxe", "File=Upstream"},
      {"gauge.CSV", "gauge.CSV", "File=gauge.CSV"},
      {"logger.txt", "logger.txt", "File=logger.txt"},
      {"run.v2/hydro", "run.v2/hydro.pxe", "File=run.v2/hydro"},
      {"flows.dat", "flows.dat.pxe", "File=flows.dat"},
      {"Other.PXE", "Other.PXE", "File=Other.PXE"},
      {"a name whose .pxe ends another extension", "gauge.csv.pxe", "File=gauge.csv.pxe"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Value);
    const std::string value = std::string(c.Value).starts_with("a name") ? c.File : c.Value;
    TLink& link = ReadLink("1L", {"File=" + value, "FileHydro=(MultiEvent)"});
    EXPECT_EQ(link.LinkType, TLinkType::File);
    EXPECT_EQ(link.File, c.File);
    EXPECT_EQ(link.FileHydro, "(MultiEvent)");
    EXPECT_EQ(OwnLines(link), (TStringList{c.Written, "FileHydro=(MultiEvent)"}));
    Project.Nodes.Delete(&link);
  }
}

// One table of each kind goes among the node keys; more, or more events, get section lines and
// MultiEvent=True.
TEST_F(LinkKeysTest, TablesAreWrittenAmongTheKeysOrInSections) {
  TLink& single = AddLink("1L");
  THydros flows;
  flows.Add(FlowTable({1, 2}, 60, 0, "2-yr"));
  single.SetManualHydrographs(flows);
  THydros elevations;
  elevations.Add(ElevTable({100.5}, 0));
  single.SetElevationTables(elevations);
  const TStringList bare = {"Event=2-yr", "dt=60", "Flow= 1 2", "Elev= 100.5"};
  EXPECT_EQ(OwnLines(single), bare);
  EXPECT_EQ(OwnLines(ReadLink("2L", bare)), bare);

  TLink& multiple = AddLink("3L");
  flows.Add(FlowTable({3}, 60, 0, "10-yr"));
  multiple.SetManualHydrographs(flows);
  multiple.SetElevationTables(elevations);
  const TStringList sections = {"MultiEvent=True", "[FLOW]",  "Event=2-yr", "dt=60",
                                "Flow= 1 2",       "[FLOW]",  "Event=10-yr", "dt=60",
                                "Flow= 3",         "[ELEV]",  "Elev= 100.5"};
  EXPECT_EQ(OwnLines(multiple), sections);
  TLink& read = ReadLink("4L", sections);
  EXPECT_EQ(read.LinkType, TLinkType::Manual);
  EXPECT_EQ(read.FlowTables.Count(), 2);
  EXPECT_EQ(OwnLines(read), sections);
}

// A named flow table among the node keys would put a second Name= in the section; it is written in
// its section instead, and so are the elevation tables after it.
TEST_F(LinkKeysTest, ANamedFlowTableKeepsItsSection) {
  TLink& link = AddLink("1L");
  THydros flows;
  flows.Add(FlowTable({1}, 60));
  flows.GetItem(0).Name = "Gauge";
  link.SetManualHydrographs(flows);
  THydros elevations;
  elevations.Add(ElevTable({2}, 60));
  link.SetElevationTables(elevations);
  const TStringList expected = {"[FLOW]", "Name=Gauge", "dt=60", "Flow= 1", "[ELEV]", "Elevdt=60",
                                "Elev= 2"};
  EXPECT_EQ(OwnLines(link), expected);
  TLink& read = ReadLink("2L", expected);
  EXPECT_EQ(read.FlowTables.GetItem(0).Name, "Gauge");
  EXPECT_EQ(read.Name, "(new Link)");
  EXPECT_EQ(OwnLines(read), expected);
}

// Elevation tables are the link's whatever its source: each type keeps one table or several
// through a write and a read.
TEST_F(LinkKeysTest, ElevationTablesSurviveForEveryLinkType) {
  for (const TLinkType type : {TLinkType::Internal, TLinkType::Manual, TLinkType::File}) {
    for (int count : {1, 2}) {
      SCOPED_TRACE("type " + std::to_string(static_cast<int>(type)) + ", tables " +
                   std::to_string(count));
      TLink& link = AddLink("1L");
      if (type == TLinkType::Manual) {
        THydros flows;
        flows.Add(FlowTable({4, 5}, 60));
        link.SetManualHydrographs(flows);
      } else if (type == TLinkType::File) {
        link.SetFileSource("Inflow.pxe", "Inflow");
      }
      THydros elevations;
      elevations.Add(ElevTable({98.25, 99.5}, 1800, 0, "2-yr"));
      if (count == 2) elevations.Add(ElevTable({97}, 0));
      link.SetElevationTables(elevations);

      TLink& read = ReadLink("2L", OwnLines(link));
      EXPECT_EQ(read.LinkType, type);
      ASSERT_EQ(read.ElevTables.Count(), count);
      for (int32_t i = 0; i < count; ++i) {
        EXPECT_EQ(read.ElevTables.GetItem(i).Values(), link.ElevTables.GetItem(i).Values());
        EXPECT_EQ(read.ElevTables.GetItem(i).EventName(), link.ElevTables.GetItem(i).EventName());
        EXPECT_EQ(read.ElevTables.GetItem(i).Dt(), link.ElevTables.GetItem(i).Dt());
        EXPECT_EQ(read.ElevTables.GetItem(i).Quantity(), "Elev");
      }
      EXPECT_EQ(OwnLines(read), OwnLines(link));
      Project.Nodes.Delete(&link);
      Project.Nodes.Delete(&read);
    }
  }
}

TEST_F(LinkKeysTest, TablesWithoutOrdinatesOrBesideAFileAreDropped) {
  TLink& file = ReadLink("1L", {"File=Inflow", "[FLOW]", "dt=60", "Flow= 1 2", "[ELEV]", "Elev= 3"});
  EXPECT_EQ(file.LinkType, TLinkType::File);
  EXPECT_EQ(file.FlowTables.Count(), 0);
  EXPECT_EQ(file.ElevTables.Count(), 1);
  TLink& empty = ReadLink("2L", {"MultiEvent=True", "[FLOW]", "Event=2-yr", "[ELEV]", "Elevdt=60"});
  EXPECT_EQ(empty.LinkType, TLinkType::Internal);
  EXPECT_EQ(empty.FlowTables.Count(), 0);
  EXPECT_EQ(empty.ElevTables.Count(), 0);
}

TEST_F(LinkKeysTest, BadLinesAreRefusedNamingTheLine) {
  struct TCase {
    const char* Name;
    TStringList Lines;
    std::string Message;
  };
  const std::vector<TCase> cases = {
      {"an unknown key", {"Threshold=1", "Bogus=1"}, "Unknown item:\rBogus=1"},
      {"a section of another node type", {"[STORAGE]", "Type=Prism"}, "Unknown section:\r[STORAGE]"},
      {"a stray key in a table", {"[FLOW]", "Flow= 1", "Elev= 2"}, "Unknown item:\rElev= 2"},
      {"a bad number", {"Threshold=abc"}, "'abc' is not a valid floating point value"},
      {"a bad table value", {"[ELEV]", "Elev= 1 x"}, "'x' is not a valid floating point value"},
      // The writer keeps only positive steps, and a table of values without a step adds nothing.
      {"a negative step", {"[FLOW]", "dt=-60", "Flow= 1 2"}, "dt=-60\rmust be 0 or above"},
      {"a negative area among the node keys", {"Area=-5", "dt=60", "Flow= 1 2"},
       "Area=-5\rmust be 0 or above"},
      {"a negative elevation step", {"[ELEV]", "Elevdt=-1", "Elev= 1 2"}, "Elevdt=-1\rmust be 0 or above"},
      {"two values without a step", {"[FLOW]", "Flow= 1 2"},
       "dt=0\rmust be above 0 for a table of two or more values"},
      {"two values with a zero step", {"dt=0", "Flow= 1 2"},
       "dt=0\rmust be above 0 for a table of two or more values"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TLink& link = AddLink("1L");
    TStringList lines = c.Lines;
    EXPECT_EQ(RaisedBy([&] { link.ReadFromList(lines); }).Message, c.Message);
    Project.Nodes.Delete(&link);
  }
}

// A second Name= line is a repeated node key, never the name of a table among the node keys.
TEST_F(LinkKeysTest, ARepeatedNameIsNotTakenForATable) {
  TLink& link = AddLink("1L");
  TStringList lines = {"Name=Outfall", "Name=Gauge", "dt=60", "Flow= 1 2"};
  EXPECT_NE(RaisedBy([&] { link.ReadFromList(lines); }).HelpContext, -1);
  EXPECT_EQ(link.Name, "Outfall");
}

// ---- Whole project files ----

class LinkProjectFileTest : public LinkKeysTest {
protected:
  // Copies the fixture and the files beside it into the test's folder and opens it there.
  void Open(const std::string& name) {
    CopyFixtures();
    OpenCopy(name);
  }
  void CopyFixtures() {
    for (const auto& entry : std::filesystem::directory_iterator(LinkFixtures))
      std::filesystem::copy_file(entry.path(), Folder.Path + entry.path().filename().string(),
                                 std::filesystem::copy_options::overwrite_existing);
  }
  // Opens the copy in the test's folder.
  void OpenCopy(const std::string& name) {
    // The file was last saved by the program its Source= line names.
    std::string source;
    FindKeyValue(ReadLines(LinkFixtures + name), "Source", source, 1);
    SetProjectSourceText(source);
    ASSERT_TRUE(Project.OpenProject(Folder.Path + name, false))
        << (Dialogs.Requests.empty() ? std::string() : Dialogs.Requests.back().Text);
  }
  static TStringList ReadLines(const std::string& fileName) {
    TStringList lines;
    LoadLinesFromFile(fileName, lines);
    return lines;
  }
  // The fixture's text as the project saves it from the test's folder.
  std::string SavedFixture(const std::string& name) const {
    std::string text = ReadFileToString(LinkFixtures + name);
    const std::string path = "\r\nPath=\r\n";
    text.replace(text.find(path), path.size(), "\r\nPath=" + Folder.Path + "\r\n");
    return text;
  }
  TLink& Link(const std::string& number) { return static_cast<TLink&>(*Project.FindNode(number)); }
  static std::vector<double> Ordinates(const THydro& hydro) {
    return hydro.Values();
  }
  void CheckFileLinks();
};

// The header names the 10-yr event; the upstream link's 10-yr table rises 8 cfs every 600 s to 16
// cfs and falls back by 2400 s. On the 300 s grid it is interpolated; the downstream link passes
// what is above 2 cfs and diverts the rest, and stands at the tide.
TEST_F(LinkProjectFileTest, AManualTableOpensCalculatesAndSavesUnchanged) {
  Open("ManualLink.pxp");
  TLink& gauge = Link("1L");
  TLink& outfall = Link("2L");
  EXPECT_EQ(gauge.LinkType, TLinkType::Manual);
  EXPECT_EQ(gauge.FlowTables.Count(), 2);
  EXPECT_EQ(ProjectFileBytes(Project), SavedFixture("ManualLink.pxp"));
  ASSERT_TRUE(Project.CalculateAll());
  const std::vector<double> table = {0, 4, 8, 12, 16, 12, 8, 4, 0, 0, 0, 0, 0};
  EXPECT_EQ(Ordinates(gauge.GetOutflow(1)), table);
  for (std::size_t k = 0; k < table.size(); ++k) {
    EXPECT_EQ(outfall.GetOutflow(1).GetValue(static_cast<int32_t>(k)), std::max(0.0, table[k] - 2));
    EXPECT_EQ(outfall.GetOutflow(2).GetValue(static_cast<int32_t>(k)), std::min(table[k], 2.0));
  }
  EXPECT_NEAR(outfall.Elevation->GetValue(0), 102, 1e-12);  // the high tide at the start
}

// Links reading a ".pxe" file and a ".csv" table beside the project, both for the header's
// 10-yr event.
void LinkProjectFileTest::CheckFileLinks() {
  Open("FileLink.pxp");
  TLink& link = Link("1L");
  EXPECT_EQ(link.File, "Inflow.pxe");
  EXPECT_EQ(ProjectFileBytes(Project), SavedFixture("FileLink.pxp"));
  ASSERT_TRUE(Project.CalculateAll());
  // The 10-yr section: 0, 6, 12, 6, 0 every 600 s, on the 300 s grid.
  const std::vector<double> table = {0, 3, 6, 9, 12, 9, 6, 3, 0, 0, 0, 0, 0};
  EXPECT_EQ(Ordinates(link.GetOutflow(1)), table);
  EXPECT_EQ(link.SourceEvent, "10-yr");
  // Its elevation table is the one of the event, read from the link's own keys.
  EXPECT_EQ(link.Elevation->GetValue(0), 100);
  EXPECT_EQ(link.Elevation->GetValue(4), 101);
  // The gauge table: 0, 2.5, 5, 2.5, 0 every 10 minutes.
  const std::vector<double> gauge = {0, 1.25, 2.5, 3.75, 5, 3.75, 2.5, 1.25, 0, 0, 0, 0, 0};
  EXPECT_EQ(Ordinates(Link("3L").GetOutflow(1)), gauge);
}

TEST_F(LinkProjectFileTest, HydrographFilesBesideTheProjectFeedTheirLinks) { CheckFileLinks(); }

// A file named with a folder of its own, as a Windows-era project stores it, lies below the
// project's folder, not below the folder the program was started from.
TEST_F(LinkProjectFileTest, AHydrographFileInAFolderBelowTheProjectIsReadFromAnyWorkingFolder) {
  CopyFixtures();
  std::filesystem::create_directories(Folder.Path + "data");
  std::filesystem::rename(Folder.Path + "Inflow.pxe", Folder.Path + "data/Inflow.pxe");
  std::string text = ReadFileToString(Folder.Path + "FileLink.pxp");
  const std::string bare = "\r\nFile=Inflow\r\n";
  const std::string below = "\r\nFile=data\\Inflow\r\n";
  text.replace(text.find(bare), bare.size(), below);
  WriteFileAtomic(Folder.Path + "FileLink.pxp", text);
  // Started from another folder, which holds a decoy at the same relative name.
  const std::string elsewhere = Folder.Path + "elsewhere/";
  std::filesystem::create_directories(elsewhere + "data");
  WriteFileAtomic(elsewhere + "data/Inflow.pxe", "not a hydrograph file\r\n");
  const std::filesystem::path started = std::filesystem::current_path();
  std::filesystem::current_path(elsewhere);
  OpenCopy("FileLink.pxp");
  const bool calculated = Project.CalculateAll();
  std::filesystem::current_path(started);
  ASSERT_TRUE(calculated);
  EXPECT_EQ(Ordinates(Link("1L").GetOutflow(1)),
            (std::vector<double>{0, 3, 6, 9, 12, 9, 6, 3, 0, 0, 0, 0, 0}));
  // The name is saved as it was stored.
  EXPECT_NE(ProjectFileBytes(Project).find(below), std::string::npos);
}

TEST_F(LinkProjectFileTest, HydrographFilesReadTheSameUnderACommaDecimalLocale) {
  TCommaLocale comma;
  if (!comma.Active()) GTEST_SKIP() << "no comma-decimal locale on this machine";
  CheckFileLinks();
}

}  // namespace
