// What closing a project writes beside it under its export set: which files, how many rows and
// sections per rainfall event, nothing after "No" to saving, and the side files a reopening
// removes while the default import files stay.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include <sys/stat.h>

#include "../../bench/NetworkSupport.h"
#include "SubcatCsvSupport.h"
#include "exchange/AutoExport.h"
#include "platform/TestFiles.h"
#include "project/Csv.h"
#include "project/Futils.h"
#include "project/Sutils.h"
#include "project/TextLines.h"

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

int CountOf(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1)) ++count;
  return count;
}

// Rows of a table, its heading one row though its quoted cells spread over several lines.
int LineCount(const std::string& fileName) {
  return static_cast<int>(JoinCsvRecords(SplitTextLines(ReadTestFile(fileName))).size());
}

class AutoExportTest : public SubcatCsvTest {
protected:
  AutoExportTest() {
    Exports.DiagramExport = [this](TProject& project) {
      ++DiagramCalls;
      WriteTestFile(project.Path + project.Name + "~Diagram.emf", " EMF");
      return DiagramResult;
    };
  }

  // Opens the fixture, sets the export set and closes it as the user does.
  void OpenAndClose(std::initializer_list<TExportItem> items) {
    TProject project;
    Open(project);
    for (TExportItem item : items) project.Export.set(item);
    ASSERT_TRUE(project.CloseProject(false)) << Shown();
  }

  std::string File(const std::string& name) const { return Folder.Path + name; }
  std::vector<std::string> Written() const {
    std::vector<std::string> names = FolderEntries(Folder.Path);
    std::erase(names, std::string("Site.pxp"));
    return names;
  }

  TProjectAutoExport Exports;
  int DiagramCalls = 0;
  bool DiagramResult = true;
};

const std::vector<std::string> NodeLabels = {"Pond 4P", "Reach 5R", "Subcat 1S", "Subcat 2S", "Subcat 3S", "Subcat 6S"};

}  // namespace

TEST_F(AutoExportTest, EveryExportForEveryEvent) {
  OpenAndClose({exDiagram, exSubcats, exInflows, exNodeTables, exHydroTables, exAllEvents});
  std::vector<std::string> expected = {"Site-FlowSegs.csv", "Site-SubAreas.csv", "Site~AllNodes.csv",
                                       "Site~Diagram.emf", "Site~Pond.csv",
                                       "Site~Reach.csv", "Site~Subcat.csv"};
  for (const std::string& label : NodeLabels) {
    expected.push_back("Site~" + label + ".csv");
    expected.push_back("Site~" + label + ".pxe");
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_THAT(Written(), ElementsAreArray(expected)) << Shown();
  EXPECT_EQ(DiagramCalls, 1);
  // One heading, then every calculable node once per event.
  EXPECT_EQ(LineCount(File("Site~AllNodes.csv")), 1 + 6 * 2);
  EXPECT_EQ(LineCount(File("Site~Subcat.csv")), 1 + 4 * 2);
  EXPECT_EQ(LineCount(File("Site~Pond.csv")), 1 + 1 * 2);
  EXPECT_FALSE(std::filesystem::exists(File("Site~Link.csv"))) << "made although the project has no link";
  const std::string pond = ReadTestFile(File("Site~Pond 4P.pxe"));
  EXPECT_EQ(CountOf(pond, "[hydrograph]"), 2);
  EXPECT_THAT(pond, HasSubstr("10-yr"));
  // The second event's columns stand beside the first's.
  const std::string table = ReadTestFile(File("Site~Pond 4P.csv"));
  EXPECT_EQ(CountOf(table, "2-yr\nInflow"), 1);
  EXPECT_EQ(CountOf(table, "10-yr\nInflow"), 1);
  EXPECT_EQ(LineCount(File("Site-SubAreas.csv")), 1 + 3);
}

// Every file the export writes beside a private project is as private as the project: the
// per-node hydrograph tables as much as the hydrograph files and the summaries.
TEST_F(AutoExportTest, NoExportedFileIsMoreReadableThanTheProject) {
  std::filesystem::copy_file(std::string(PLUVEXIS_FIXTURES) + "/project/exchange/Site.pxp",
                             File("Site.pxp"));
  ASSERT_EQ(chmod(File("Site.pxp").c_str(), 0600), 0);
  const mode_t oldMask = umask(022);
  OpenAndClose({exSubcats, exInflows, exNodeTables, exHydroTables, exAllEvents});
  umask(oldMask);
  ASSERT_THAT(Written(), ::testing::Contains("Site~Pond 4P.csv")) << Shown();
  for (const std::string& name : Written()) {
    struct stat status {};
    ASSERT_EQ(stat(File(name).c_str(), &status), 0) << name;
    EXPECT_EQ(status.st_mode & 0077, 0u) << name;
  }
}

TEST_F(AutoExportTest, WithoutAllEventsTheTablesHoldTheEventAtCloseAndHydrographsEveryEvent) {
  OpenAndClose({exInflows, exNodeTables});
  EXPECT_EQ(LineCount(File("Site~AllNodes.csv")), 1 + 6);
  EXPECT_THAT(ReadTestFile(File("Site~AllNodes.csv")), HasSubstr("2-yr"));
  EXPECT_EQ(CountOf(ReadTestFile(File("Site~Pond 4P.pxe")), "[hydrograph]"), 2);
  EXPECT_EQ(DiagramCalls, 0);
}

// A table with no row to hold is not written: no empty file passes for an export that failed.
// A project of a note alone has no node to calculate: neither the all-nodes table nor a table of
// a type; its hydrograph files and tables have no node to come from either.
TEST_F(AutoExportTest, ATableWithNoRowToHoldIsNotWritten) {
  WriteTestFile(File("Notes.pxp"), "[Pluvexis]\r\nFileUnits=English\r\nCalcUnits=English\r\nName=Notes\r\n"
                                   "\r\n[NODE]\r\nNumber=8T\r\nType=Text\r\nName=Note\r\nXYPos=140 90\r\n");
  TProject project;
  Open(project, "Notes");
  for (TExportItem item : {exInflows, exNodeTables, exAllColumns, exHydroTables, exAllEvents}) project.Export.set(item);
  ASSERT_TRUE(project.CloseProject(false)) << Shown();
  std::vector<std::string> names = FolderEntries(Folder.Path);
  std::erase(names, std::string("Notes.pxp"));
  EXPECT_THAT(names, IsEmpty());
}

TEST_F(AutoExportTest, AllEventsAloneWritesNothing) {
  OpenAndClose({exAllEvents});
  EXPECT_THAT(Written(), IsEmpty());
}

TEST_F(AutoExportTest, NoToSavingWritesNothing) {
  TProject project;
  Open(project);
  project.Export.set(exSubcats);
  project.Export.set(exNodeTables);
  project.SetNotes({"changed"});
  Dialogs.Answer(mrNo);
  ASSERT_TRUE(project.CloseProject(false));
  EXPECT_THAT(Written(), IsEmpty());
}

TEST_F(AutoExportTest, TheDefaultImportFilesAreOverwrittenAndKeptWhileSideFilesGoOnReopening) {
  WriteTestFile(File("Site-SubAreas.csv"), "edited in a spreadsheet\r\n");
  OpenAndClose({exSubcats, exNodeTables, exDiagram});
  EXPECT_THAT(ReadTestFile(File("Site-SubAreas.csv")), HasSubstr("North lots"));

  TProject project;
  Open(project);
  EXPECT_THAT(Written(), ElementsAreArray({"Site-FlowSegs.csv", "Site-SubAreas.csv"}));
  project.CloseProject(false);
}

// Node numbers that differ only in characters a file name cannot hold each write a hydrograph
// file of their own, named the same at every export, which holds that node's flow alone.
TEST_F(AutoExportTest, NodeNumbersAFileNameCannotHoldKeepTheirFilesApart) {
  std::string text =
      "[Pluvexis]\r\nFileUnits=English\r\nCalcUnits=English\r\nInputUnits=English\r\n"
      "ReportUnits=English\r\nName=X\r\nTimeSpan=0 86400\r\nTimeInc=300\r\n"
      "StormType=Type II 24-hr\r\nStormDepth=0.25\r\n";
  const std::vector<std::pair<std::string, std::string>> nodes = {  // number, acres
      {"A/1", "1"}, {"A:1", "2"}, {"A 1", "3"}};
  for (const auto& [number, acres] : nodes)
    text += "\r\n[NODE]\r\nNumber=" + number + "\r\nType=Subcat\r\nName=Lot " + acres +
            "\r\n[AREA]\r\nArea=" + IntToStr(StrToInt(acres) * 43560) + "\r\nCN=98\r\n";
  WriteTestFile(File("X.pxp"), text);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "first export" : "again, after reopening");
    TProject project;
    ASSERT_TRUE(project.OpenProject(File("X.pxp"), false)) << Shown();
    project.Export.set(exInflows);
    ASSERT_TRUE(project.CloseProject(false)) << Shown();
    const std::vector<std::string> expected = {"X.pxp", "X~Subcat A 1.pxe", "X~Subcat A%2F1.pxe",
                                               "X~Subcat A%3A1.pxe"};
    EXPECT_THAT(FolderEntries(Folder.Path), ElementsAreArray(expected)) << Shown();
    for (const auto& [number, acres] : nodes) {
      const std::string file = File("X~Subcat " + DistinctFileName(number) + ".pxe");
      SCOPED_TRACE(file);
      const std::string hydrographs = ReadTestFile(file);
      EXPECT_EQ(CountOf(hydrographs, "[hydrograph]"), 1);
      EXPECT_THAT(hydrographs, HasSubstr("Comment=Subcat " + number + ": Lot " + acres + "\r\n"));
    }
  }
}

// One file that cannot be written is that file's failure alone: a picture refused, or a link
// under the sub-area table's name, leaves every other export written and is named.
TEST_F(AutoExportTest, AFailureIsThatFilesAloneAndIsSaid) {
  DiagramResult = false;
  OpenAndClose({exDiagram, exSubcats, exNodeTables});
  EXPECT_THAT(Written(), ::testing::IsSupersetOf({"Site~Diagram.emf", "Site-SubAreas.csv", "Site-FlowSegs.csv",
                                                  "Site~AllNodes.csv"}))
      << "the others are written after the failed picture";
  EXPECT_THAT(Shown(), HasSubstr("Automatic export failed:\r\r"));

  DiagramResult = true;
  for (const std::string& name : Written()) std::filesystem::remove(File(name));
  WriteTestFile(File("elsewhere.csv"), "theirs");
  std::filesystem::create_symlink(File("elsewhere.csv"), File("Site-SubAreas.csv"));
  OpenAndClose({exSubcats, exNodeTables});
  EXPECT_THAT(Shown(), HasSubstr("Site-SubAreas.csv"));
  EXPECT_EQ(ReadTestFile(File("elsewhere.csv")), "theirs");
  EXPECT_TRUE(std::filesystem::exists(File("Site-FlowSegs.csv")));
  EXPECT_TRUE(std::filesystem::exists(File("Site~AllNodes.csv")));
  for (const std::string& name : Written()) std::filesystem::remove(File(name));

  std::filesystem::create_directory(File("Site~AllNodes.csv"));
  OpenAndClose({exNodeTables});
  EXPECT_THAT(Shown(), HasSubstr("Automatic export failed:\r\r"));
}

// Memory that runs out while the closing gathers its files is said as such, naming the project
// and the files it did not write, never as the library's bare "std::bad_alloc".
TEST_F(AutoExportTest, MemoryThatRunsOutIsSaidWithTheFilesNotWritten) {
  Exports.DiagramExport = [](TProject&) -> bool { throw std::bad_alloc(); };
  OpenAndClose({exDiagram, exNodeTables});
  EXPECT_THAT(Shown(), HasSubstr("Automatic export failed:\r\rOut of memory while exporting the results of " +
                                 File("Site.pxp") + ": none of its tables and hydrograph files (" +
                                 File("Site~*.csv") + ", " + File("Site~*.pxe") + ") was written"));
  EXPECT_THAT(Shown(), Not(HasSubstr("bad_alloc")));
  EXPECT_THAT(Written(), IsEmpty());
}

// A pond nothing drains to yet holds no hydrograph: it has no table to write, and the closing
// writes every other node's without a word of failure.
TEST_F(AutoExportTest, APondWithoutInflowHasNoTableAndTheOthersAreWritten) {
  TProject project;
  Open(project);
  project.CreateNode(ntPond, "9P")->SetPosition(40, 40);
  project.Export.set(exHydroTables);
  ASSERT_TRUE(project.CloseProject(false)) << Shown();
  EXPECT_THAT(Shown(), Not(HasSubstr("export failed"))) << Shown();
  EXPECT_THAT(Written(), ::testing::Contains("Site~Pond 4P.csv"));
  EXPECT_THAT(Written(), Not(::testing::Contains("Site~Pond 9P.csv")));
}

// Each table and hydrograph file a closing writes holds that run alone, whatever stood under its
// name: an older run's files put back while the project is open (a sync client restoring what
// the opening removed, or the side files of a project saved over) are replaced whole, not
// added to, so that a link reading the pond's file never takes the older run's storm.
TEST_F(AutoExportTest, AnExportHoldsThisRunAloneWhateverStoodUnderItsNames) {
  const std::initializer_list<TExportItem> items = {exInflows, exNodeTables, exHydroTables,
                                                    exAllEvents};
  OpenAndClose(items);
  ASSERT_EQ(Shown(), "");
  std::map<std::string, std::string> fresh;
  for (const std::string& name : Written()) fresh[name] = ReadTestFile(File(name));
  ASSERT_EQ(CountOf(fresh["Site~Pond 4P.pxe"], "[hydrograph]"), 2);

  TProject project;
  Open(project);
  for (TExportItem item : items) project.Export.set(item);
  for (const auto& [name, text] : fresh)
    WriteTestFile(File(name), name.ends_with(".pxe")
                                  ? "FileUnits=English\r\nComment=an older run\r\n\r\n"
                                    "[hydrograph]\r\nName=Inflow\r\nEvent=10-yr\r\ndt=300\r\n"
                                    "Flow= 0 23.21 0\r\n"
                                  : "Time (hours),Older\r\n0.00,23.21\r\n");
  ASSERT_TRUE(project.CloseProject(false)) << Shown();
  EXPECT_EQ(Shown(), "");
  for (const auto& [name, text] : fresh) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ReadTestFile(File(name)), text);
  }
}

// A link under an export's name is never written through, whoever's it is and wherever it leads:
// it stands, the file behind it is untouched, and it is named; every other export is written
// as it would be without it (a link to a table of other columns stops none of them).
TEST_F(AutoExportTest, ALinkUnderAnExportsNameIsNamedAndLeftAndTheOthersAreWritten) {
  const std::initializer_list<TExportItem> items = {exSubcats, exInflows, exNodeTables,
                                                    exHydroTables, exAllEvents};
  OpenAndClose(items);
  ASSERT_EQ(Shown(), "");
  std::map<std::string, std::string> fresh;
  for (const std::string& name : Written()) fresh[name] = ReadTestFile(File(name));

  const std::map<std::string, std::string> linked = {
      {"Site~Pond 4P.pxe", "FileUnits=English\r\nComment=theirs\r\n"},
      {"Site~Pond 4P.csv", "Time (hours),Other\r\n0.00,1\r\n"},
      {"Site~AllNodes.csv", "Node,Other\r\n"}};
  std::filesystem::create_directory(File("elsewhere"));
  TProject project;
  Open(project);
  for (TExportItem item : items) project.Export.set(item);
  for (const auto& [name, text] : linked) {
    WriteTestFile(File("elsewhere/" + name), text);
    std::filesystem::create_symlink(File("elsewhere/" + name), File(name));
  }
  Dialogs.Requests.clear();
  project.CloseProject(false);
  const std::string said = Shown();
  EXPECT_THAT(said, HasSubstr("These 3 files were not written:"));
  for (const auto& [name, text] : fresh) {
    SCOPED_TRACE(name);
    if (!linked.contains(name)) {
      EXPECT_EQ(ReadTestFile(File(name)), text);
      EXPECT_THAT(said, Not(HasSubstr(File(name) + "\""))) << "named, though written";
      continue;
    }
    EXPECT_TRUE(std::filesystem::is_symlink(File(name)));
    EXPECT_EQ(ReadTestFile(File("elsewhere/" + name)), linked.at(name)) << "written through";
    EXPECT_THAT(said, HasSubstr("\"" + File(name) + "\": it is a symbolic link"));
  }
}

// A disk that fills while the closing export writes (a size limit makes every write past it fail
// part-way, as a full disk does): each table and hydrograph file is written whole, with every
// storm, or keeps what it held before the export (nothing, or the pond's file of an earlier
// export), never some of the storms; and every file that was not written is named.
TEST_F(AutoExportTest, ADiskThatFillsDuringTheExportLeavesEveryFileWholeOrAsItWasAndNamesEach) {
  std::string site = ReadTestFile(std::string(PLUVEXIS_FIXTURES) + "/project/exchange/Site.pxp");
  site.insert(site.find("[NODE]"),
              "[EVENT]\r\nRainEvent=100-yr\r\nStormType=Type II 24-hr\r\nStormDepth=0.6\r\n\r\n");
  WriteTestFile(File("Site.pxp"), site);
  const std::string pond = File("Site~Pond 4P.pxe");
  const std::string earlier = "FileUnits=English\r\nComment=an earlier export\r\n";
  // Opens the project, puts the earlier export of the pond back (opening removed it) and closes.
  const auto closeWithExports = [&] {
    TProject project;
    Open(project);
    project.Export.set(exInflows);
    project.Export.set(exNodeTables);
    project.Export.set(exHydroTables);
    project.Export.set(exAllEvents);
    WriteTestFile(pond, earlier);
    Dialogs.Requests.clear();
    project.CloseProject(false);
  };
  closeWithExports();
  ASSERT_EQ(Shown(), "");
  std::map<std::string, std::string> whole;
  for (const std::string& name : Written()) whole[name] = ReadTestFile(File(name));
  ASSERT_EQ(CountOf(whole["Site~Pond 4P.pxe"], "100-yr"), 1) << "the third storm is exported";

  // The pond's file, and every file larger than it, no longer fits.
  {
    TFileSizeLimitScope full(whole["Site~Pond 4P.pxe"].size() - 1);
    closeWithExports();
  }
  const std::string said = Shown();
  EXPECT_THAT(said, HasSubstr("Automatic export failed:")) << said;
  int written = 0, kept = 0;
  for (const auto& [name, text] : whole) {
    SCOPED_TRACE(name);
    const bool exists = std::filesystem::exists(File(name));
    const std::string now = exists ? ReadTestFile(File(name)) : std::string();
    const std::string before = name == "Site~Pond 4P.pxe" ? earlier : std::string();
    if (exists && now == text) {
      ++written;
      EXPECT_THAT(said, Not(HasSubstr(File(name) + "\""))) << "named, though written";
      continue;
    }
    ++kept;
    EXPECT_TRUE(now == before) << "neither whole nor as it was: " << now.size() << " bytes of "
                               << text.size() << ", " << CountOf(now, "[hydrograph]") << " storms";
    EXPECT_EQ(exists, name == "Site~Pond 4P.pxe");
    EXPECT_THAT(said, HasSubstr("\"" + File(name) + "\": ")) << "not named";
    // What stands there is said as it is: the opening removed the files of earlier exports.
    const std::size_t line = said.find("\"" + File(name) + "\": ");
    const std::string named =
        line == std::string::npos ? "" : said.substr(line, said.find('\r', line) - line);
    EXPECT_THAT(named, HasSubstr(exists ? "; it keeps what it held before the export"
                                        : "; no file stands under its name"));
  }
  EXPECT_GT(written, 0);
  EXPECT_GT(kept, 1);
  for (const std::string& name : FolderEntries(Folder.Path))
    EXPECT_THAT(name, Not(HasSubstr(".tmp-"))) << "a temporary was left";
}

// The all-nodes and per-type tables are UTF-8 as every exported table is: a metric project's
// "m³" reads so in any program, not as the model's single Windows-1252 byte.
TEST_F(AutoExportTest, TheNodeTablesOfAMetricProjectAreWrittenInUtf8) {
  const std::string file = File("Well.pxp");
  std::filesystem::copy_file(std::string(PLUVEXIS_FIXTURES) + "/reports/RetailSite.pxp", file);
  {
    TProject project;
    ASSERT_TRUE(project.OpenProject(file, false)) << Shown();
    project.Export.reset();
    project.Export.set(exNodeTables);
    ASSERT_TRUE(project.CloseProject(false)) << Shown();
  }
  for (const char* table : {"AllNodes", "Pond"}) {
    SCOPED_TRACE(table);
    const std::string written = ReadTestFile(File(std::string("Well~") + table + ".csv"));
    EXPECT_THAT(written, HasSubstr("m\xC2\xB3")) << Shown() << ::testing::PrintToString(Written());
    EXPECT_THAT(written, Not(HasSubstr("m\xB3")));
  }
}

// The all-nodes and per-type tables as written before their figures were kept with the nodes:
// the close writes them byte for byte as they were, for every node type, with rounded and full
// precision, for the event at close and for every event. PLUVEXIS_RECORD_LISTINGS writes the
// expected tables afresh instead, after a change meant to move them.
TEST_F(AutoExportTest, TheNodeTablesAreWrittenByteForByteAsTheyWere) {
  const std::string fixtures = std::string(PLUVEXIS_FIXTURES) + "/";
  const std::string expected = fixtures + "exchange/tables/";
  struct Case {
    const char* name;
    std::string source;  // a project file, or empty for the generated network
    bool fullPrecision;
    bool allEvents;
  };
  const Case cases[] = {
      {"Site", fixtures + "project/exchange/Site.pxp", false, true},
      {"Network", fixtures + "project/Network.pxp", true, false},
      {"Example", std::string(PLUVEXIS_DATA) + "/../examples/Example.pxp", false, false},
      {"Rational", fixtures + "reports/Rational.pxp", false, false},
      {"Loading", fixtures + "reports/Loading.pxp", false, false},
      {"CustomStage", fixtures + "reports/CustomStage.pxp", true, false},
      {"Generated", {}, false, false},
  };
  const bool recording = std::getenv("PLUVEXIS_RECORD_LISTINGS") != nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = Folder.Path + c.name + "/";
    std::filesystem::create_directories(folder);
    const std::string file = folder + c.name + ".pxp";
    if (c.source.empty())
      WriteTestFile(file, network_bench::NetworkText(20, false, true));
    else
      std::filesystem::copy_file(c.source, file);
    // The IDF data a Rational project reads stands beside it.
    const std::filesystem::path idf = std::filesystem::path(c.source).parent_path() / "Town.pxi";
    if (!c.source.empty() && std::filesystem::exists(idf))
      std::filesystem::copy_file(idf, folder + "Town.pxi");
    {
      TProject project;
      ASSERT_TRUE(project.OpenProject(file, false)) << Shown();
      project.Export.reset();
      for (TExportItem item : {exNodeTables, exAllColumns}) project.Export.set(item);
      if (c.fullPrecision) project.Export.set(exFullPrec);
      if (c.allEvents) project.Export.set(exAllEvents);
      ASSERT_TRUE(project.CloseProject(false)) << Shown();
    }
    ASSERT_THAT(Shown(), Not(HasSubstr("Automatic export failed")));
    for (const char* table : {"AllNodes", "Subcat", "Reach", "Pond", "Link"}) {
      SCOPED_TRACE(table);
      const std::string name = std::string(c.name) + "~" + table + ".csv";
      const std::string written = ReadTestFile(folder + name);
      if (recording) {
        std::filesystem::create_directories(expected);
        WriteTestFile(expected + name, written);
        continue;
      }
      EXPECT_EQ(written, ReadTestFile(expected + name));
    }
  }
}

// With the full-precision option the node tables hold each number whole: every cell reads as the
// rounded table's cell when rounded to its decimals, and the rounded cells lose digits.
TEST_F(AutoExportTest, FullPrecisionWritesTheNodeTablesWhole) {
  const auto cellsOf = [this](const std::string& name) {
    std::vector<std::string> cells;
    for (const TCsvRecord& record : JoinCsvRecords(SplitTextLines(ReadTestFile(File(name))))) {
      std::string text = record.Text;
      while (!text.empty()) cells.push_back(TakeQuotedCsvField(text, false));
    }
    return cells;
  };
  for (const std::string table : {"Site~AllNodes.csv", "Site~Pond.csv"}) {
    SCOPED_TRACE(table);
    OpenAndClose({exNodeTables});
    const std::vector<std::string> rounded = cellsOf(table);
    for (const std::string& name : Written()) std::filesystem::remove(File(name));
    OpenAndClose({exNodeTables, exFullPrec});
    const std::vector<std::string> full = cellsOf(table);
    for (const std::string& name : Written()) std::filesystem::remove(File(name));
    ASSERT_EQ(full.size(), rounded.size());
    int longer = 0;
    for (std::size_t i = 0; i < full.size(); ++i) {
      const std::size_t point = rounded[i].find('.');
      if (point == std::string::npos || rounded[i].find_first_not_of("-0123456789.,") != std::string::npos)
        continue;
      const int decimals = static_cast<int>(rounded[i].size() - point - 1);
      std::string plain = rounded[i];
      std::erase(plain, ',');
      EXPECT_NEAR(std::stod(full[i]), std::stod(plain), 0.5001 * std::pow(10.0, -decimals)) << i;
      if (full[i].size() > rounded[i].size()) ++longer;
    }
    EXPECT_GT(longer, 0) << "the rounded table lost digits the full one keeps";
  }
}
