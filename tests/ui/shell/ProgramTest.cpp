// The program as users start it, without a display: its exit codes, a second copy handing over
// its command, halting, a copy that was killed, and a lock folder others could open.
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>
#include <csignal>
#include <cerrno>
#include <cstring>
#include <arpa/inet.h>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileLock.h"
#include "platform/OneCopy.h"
#include "platform/TestFiles.h"
#include "HangGuard.h"
#include "ProgramTestSupport.h"

namespace {

// A script is told the truth: a run that showed an error, or was given a project that does not
// exist (a misspelt name, relative or not, which it must not make empty) or one it cannot keep
// (named ".pxp" alone), ends with a failure said on standard error, and makes nothing.
TEST_F(ProgramTest, ExitCodesWithoutADisplay) {
  const std::string site = Copy("Site.pxp");
  const std::string original = ReadTestFile(site);
  WriteTestFile(Projects + "Bad.pxp", "[Pluvexis]\r\nTimeInc=abc\r\n");
  // Exports a hydrograph file of every node as it closes.
  std::string exporting = original;
  WriteTestFile(Projects + ".pxp", exporting.insert(exporting.find("\r\n") + 2, "Export=Inflows\r\n"));
  struct Case {
    const char* name;
    QStringList arguments;
    bool succeeds;
    std::string said;  // on standard error
  };
  const std::string missing = "\": the project does not exist.";
  // A folder is said to be one, not taken for a project file of its name.
  std::filesystem::create_directory(Projects + "Drawings");
  const std::string folder = "\": it is a folder, not a project file.";
  const Case cases[] = {
      {"open, close and end", {"Site.pxp", "/S", "/C", "/E"}, true, ""},
      {"a project that fails to load", {"Bad.pxp", "/S", "/C", "/E"}, false, "Bad.pxp"},
      {"an unknown switch", {"Site.pxp", "/S", "/Q", "/C", "/E"}, false, "/Q"},
      {"a misspelt name", {"Goood.pxp", "/C", "/E"}, false, Projects + "Goood.pxp" + missing},
      {"a misspelt name and /E alone", {"Goood.pxp", "/E"}, false, Projects + "Goood.pxp" + missing},
      {"a misspelt name without extension, quiet", {"/S", "Goood", "/C", "/E"}, false,
       Projects + "Goood.pxp" + missing},
      {"a misspelt full name", {QString::fromStdString(Projects + "Goood.pxp"), "/C", "/E"}, false,
       Projects + "Goood.pxp" + missing},
      {"a misspelt name in a folder, relative", {"Later/Goood.pxp", "/C", "/E"}, false,
       Projects + "Later/Goood.pxp" + missing},
      {"a project named only \".pxp\"", {".pxp", "/S", "/C", "/E"}, false, "needs a name before"},
      {"a folder", {"Drawings", "/S", "/C", "/E"}, false, "\"" + Projects + "Drawings" + folder},
      {"a folder, full", {QString::fromStdString(Projects + "Drawings/"), "/S", "/C", "/E"}, false,
       "\"" + Projects + "Drawings/" + folder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TRun run = Run(c.arguments);
    ASSERT_TRUE(run.Finished) << "the program hung";
    EXPECT_EQ(run.ExitCode, c.succeeds ? 0 : 1) << run.Errors;
    EXPECT_NE(run.Errors.find(c.said), std::string::npos) << run.Errors;
    EXPECT_EQ(ReadTestFile(site), original) << "opened and closed, never changed";
    EXPECT_FALSE(std::filesystem::exists(site + ".bku"));
  }
  EXPECT_EQ(FolderEntries(Projects), (std::vector<std::string>{".pxp", "Bad.pxp", "Drawings", "Site.pxp"}));
}

// Without a display nobody is there to close the window: a run ends once its commands are done,
// as it would with "/E" at their end, with the same exit code and the same files left.
TEST_F(ProgramTest, AnUnattendedRunEndsWhenItsCommandsAreDone) {
  WriteTestFile(Projects + "Bad.pxp", "[Pluvexis]\r\nTimeInc=abc\r\n");
  WriteTestFile(Projects + "Other.pxp",
                "[Pluvexis]\r\nFileUnits=English\r\n\r\n[NODE]\r\nNumber=9P\r\nType=Pond\r\n"
                "Name=Added\r\nXYPos=50 -40\r\n");
  std::filesystem::create_directory(Projects + "Drawings");
  struct Case {
    const char* name;
    QStringList arguments;  // without "/E"
    int exitCode;
    std::string said;  // on standard error
  };
  const Case cases[] = {
      {"a project closed", {"Site.pxp", "/C"}, 0, ""},
      {"a project named alone", {"Site.pxp"}, 0, ""},
      {"a quiet start alone", {"/S"}, 0, ""},
      {"nothing named", {}, 0, ""},
      {"an addition left open", {"/S", "Site.pxp", "Other.pxp/A"}, 0, ""},
      {"a folder closed", {"Drawings", "/C"}, 1, "it is a folder, not a project file."},
      {"a missing project closed", {"Goood.pxp", "/C"}, 1, "Goood.pxp\": the project does not exist."},
      {"a missing project named alone", {"Goood.pxp"}, 1, "Goood.pxp\": the project does not exist."},
      {"a project that fails to load", {"Bad.pxp", "/S"}, 1, "Bad.pxp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<std::string> endedWithE;  // the project file as the run with "/E" left it
    for (const bool withE : {true, false}) {
      SCOPED_TRACE(withE ? "with /E" : "without /E");
      const std::string site = Copy("Site.pxp");
      std::filesystem::remove(site + ".bku");
      const TRun run = Run(withE ? c.arguments + QStringList{"/E"} : c.arguments);
      ASSERT_TRUE(run.Finished) << "the program hung";
      EXPECT_EQ(run.ExitCode, c.exitCode) << run.Errors;
      EXPECT_NE(run.Errors.find(c.said), std::string::npos) << run.Errors;
      EXPECT_FALSE(TFileLock::HeldByAnother(site));
      EXPECT_FALSE(std::filesystem::exists(Runtime + "/pluvexis.socket"));
      if (withE)
        endedWithE = ReadTestFile(site);
      else
        EXPECT_EQ(ReadTestFile(site), *endedWithE) << "left as the run with /E leaves it";
    }
  }
  EXPECT_FALSE(std::filesystem::exists(Projects + "Goood.pxp"));
}

TEST_F(ProgramTest, ASubAreaExportFromTheCommandLine) {
  Copy("Site.pxp");
  const TRun run = Run({"Site.pxp", "/S", "Out.csv/XA", "/C", "/E"});
  ASSERT_TRUE(run.Finished) << "the program hung";
  EXPECT_EQ(run.ExitCode, 0) << run.Errors;
  EXPECT_EQ(ReadTestFile(Projects + "Out.csv").rfind("\"Node\nNumber\",", 0), 0u);
}

// A relative name is taken in the folder the program runs in, byte for byte: a folder name that
// is no UTF-8 never turns into its look-alike holding the replacement character.
TEST_F(ProgramTest, ARelativeNameIsTakenInTheFolderTheProgramRunsInWhateverItsName) {
  const std::string folder = Projects + "d\xff/";
  const std::string twin = Projects + "d\xef\xbf\xbd/";
  for (const std::string& each : {folder, twin}) {
    std::filesystem::create_directory(each);
    std::filesystem::copy_file(Copy("Site.pxp"), each + "Site.pxp");
  }
  const std::string twinText = ReadTestFile(twin + "Site.pxp");
  QProcess* process = Prepare({"Site.pxp", "/S", "Out.csv/XA", "/C", "/E"});
  // Started in the folder as a shell starts it: a folder handed over as text would lose its bytes.
  process->setWorkingDirectory({});
  process->setChildProcessModifier([folder] {
    ResetEndingSignals();
    if (chdir(folder.c_str()) != 0) _exit(99);
  });
  process->start();
  ASSERT_TRUE(process->waitForFinished(FinishMs)) << "the program hung";
  EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
  delete process;
  EXPECT_TRUE(std::filesystem::is_regular_file(folder + "Out.csv"));
  EXPECT_FALSE(std::filesystem::exists(twin + "Out.csv"));
  EXPECT_EQ(ReadTestFile(twin + "Site.pxp"), twinText);
}

// Tables imported unattended leave their record beside the project, as the drawing import does,
// and say on standard error what they skipped: a node number with a no-break space after it is
// the subcatchment the user reads (which keeps its outflow), a slope in percent is read as one,
// and a line whose number holds a zero-width space is refused by its code point, its subcatchment
// kept as it was.
TEST_F(ProgramTest, TablesImportedUnattendedLeaveTheirRecord) {
  const std::string nbsp = "\xC2\xA0", zeroWidth = "\xE2\x80\x8B";
  WriteTestFile(Projects + "Areas.csv", "Node Number,Ground Cover,Soil Group,CN,Area (acres)\r\n1S" + nbsp +
                                            ",Paved,B,98,2\r\n1S,Lawn,B,61,3\r\n");
  WriteTestFile(Projects + "Segments.csv",
                "Node Number,Flow Type,Flow Length (feet),Slope (percent),Surface,n,P2 (inches)\r\n1S" + nbsp +
                    ",Sheet,100,2,\"Grass, short grass prairie\",0.15,3.5\r\n");
  WriteTestFile(Projects + "Hidden.csv", "Node Number,Ground Cover,Soil Group,CN,Area (acres)\r\n1S" + zeroWidth +
                                             ",Woods,B,55,9\r\n1S,Woods,C,70,9\r\n");
  const std::string site = Copy("Site.pxp");
  const TRun run = Run({"Site.pxp", "/S", "Areas.csv/IA", "Segments.csv/IF", "/C", "/E"});
  ASSERT_TRUE(run.Finished) << "the program hung";
  EXPECT_EQ(run.ExitCode, 0) << run.Errors;
  const std::string log = Projects + "Site~Import.log";
  EXPECT_NE(run.Errors.find("The sub-area import: no line skipped; its messages are in " + log), std::string::npos)
      << run.Errors;
  EXPECT_NE(run.Errors.find("The flow segment import: no line skipped"), std::string::npos) << run.Errors;
  EXPECT_NE(ReadTestFile(log).find("Segments.csv read to its last line, line 2"), std::string::npos) << ReadTestFile(log);
  EXPECT_NE(ReadTestFile(log).find("Areas.csv read to its last line, line 3"), std::string::npos)
      << "the first import's record, which its message says the log holds\n"
      << ReadTestFile(log);
  // Each record headed by the import that wrote it.
  EXPECT_TRUE(ReadTestFile(log).starts_with("The sub-area import of " + Projects + "Areas.csv:\r\n")) << ReadTestFile(log);
  EXPECT_NE(ReadTestFile(log).find("\r\nThe flow segment import of " + Projects + "Segments.csv:\r\n"), std::string::npos)
      << ReadTestFile(log);
  std::string saved = ReadTestFile(site);
  const std::size_t subcat = saved.find("Number=1S\r\n");
  ASSERT_NE(subcat, std::string::npos) << saved;
  EXPECT_EQ(saved.find("Number=1S", subcat + 1), std::string::npos) << "one 1S\n" << saved;
  const std::string node = saved.substr(subcat, saved.find("[NODE]", subcat) - subcat);
  EXPECT_NE(node.find("Outflow=2P"), std::string::npos) << node;
  EXPECT_NE(node.find("Slope=0.02\r\n"), std::string::npos) << node;
  EXPECT_NE(node.find("Desc=Lawn, HSG B"), std::string::npos) << node;

  const TRun hidden = Run({"Site.pxp", "/S", "Hidden.csv/IA", "/C", "/E"});
  ASSERT_TRUE(hidden.Finished) << "the program hung";
  EXPECT_EQ(hidden.ExitCode, 0) << hidden.Errors;
  EXPECT_NE(hidden.Errors.find("The sub-area import: 1 line skipped or refused, each named in " + log),
            std::string::npos)
      << hidden.Errors;
  const std::string logged = ReadTestFile(log);
  EXPECT_NE(logged.find("holds U+200B, a character nobody sees"), std::string::npos) << logged;
  EXPECT_NE(logged.find("Line 3 not applied: Subcat 1S kept as it was"), std::string::npos) << logged;
  EXPECT_EQ(ReadTestFile(site), saved) << "1S kept exactly as it was";
}

// Tables as spreadsheets and other programs save them, imported unattended into a new project (the
// shipped template, in English or metric units), each read as the user sees it or refused naming
// its line, its subcatchment kept: a subcatchment named on its first row alone above merged cells,
// whole numbers grouped by points, a unit after a heading's closing quote, node numbers written
// as a text formula or holding a no-break space, a side slope in ft/ft, units written m3/s and ft.
TEST_F(ProgramTest, TablesAsSpreadsheetsSaveThemImportUnattendedIntoANewProject) {
  const std::string english = ReadTestFile(std::string(PLUVEXIS_DATA) + "/Default.pxp");
  std::string metric = english;
  metric.insert(metric.find('\n') + 1, "FileUnits=Metric\r\nCalcUnits=Metric\r\nInputUnits=Metric\r\n");
  const std::string areas = "Node Number,Node Name,Ground Cover,Soil Group,CN,Area (acres)\r\n";
  const std::string segments = "Node Number,Flow Type,Flow Length (feet),Slope,Surface,n,Width (feet),Depth (feet),"
                               "Zleft (ft/ft),Zright (ft/ft)\r\n";
  const std::string ditch = ",Trap,300,0.005,,0.03,4,2,3,2\r\n";
  const std::string nbsp = "\xC2\xA0";
  struct TCase {
    const char* Name;
    bool Metric;
    const char* Switch;  // the import's
    std::string Table;
    int ExitCode;
    std::vector<std::string> Saved, NotSaved, Logged;  // in the project file, and in its import log
    std::string Said = {};  // on standard error
  };
  const TCase cases[] = {
      {"sub-areas under a merged cell", false, "/IA",
       areas + "1S,Lot,Paved,B,98,2\r\n,,Lawn,B,61,3\r\n2S,Roofs,Roofs,C,98,1\r\n", 0, {"Number=2S"}, {"Number=1S"},
       {"Missing node number: the line stands under Subcat 1S of line 2", "Line 2 not applied: Subcat 1S not made"}},
      {"flow segments under a merged cell", false, "/IF",
       segments + "1S" + ditch + ",Trap,200,0.004,,0.03,6,2,3,3\r\n2S" + ditch, 0, {"Number=2S"}, {"Number=1S"},
       {"(the line stands under Subcat 1S of line 2", "Line 2 not applied: Subcat 1S not made"}},
      {"whole numbers grouped by points", false, "/IA",
       "Node Number,Ground Cover,Soil Group,CN,Area (sq ft)\r\n1S,Paved,B,98,87.120\r\n1S,Lawn,B,61,21.780\r\n", 1, {},
       {"Number=1S"}, {"may group their thousands by points or show three decimals (line 2: 87.120)"},
       "may group their thousands by points"},
      {"whole numbers grouped by points beside a decimal comma", false, "/IA",
       "Node Number,Ground Cover,Soil Group,CN,Area (sq ft),C\r\n1S,Paved,B,98,87.120,\"0,9\"\r\n", 0,
       {"Area=87120\r\n"}, {}, {"line 2: 87.120 reads as 87120"}},
      {"a decimal point no number decides", true, "/IA",
       "Node Number,Ground Cover,Soil Group,CN,Area (m2)\r\n1S,Paved,B,98,8.094\r\n", 0, {"Area=8.094\r\n"}, {},
       {"the numbers are read with a decimal point", "line 2: 8.094 reads as 8.094"}},
      {"a unit after a heading's closing quote", false, "/IA",
       "Node Number,Ground Cover,Soil Group,CN,\"Area\" (acres)\r\n1S,Paved,B,98,2\r\n", 0, {"Area=87120\r\n"}, {}, {}},
      {"node numbers as text formulas", false, "/IA",
       areas + "=\"1S\",Lot,Paved,B,98,2\r\n\"=\"\"2S\"\"\",Roofs,Roofs,C,98,1\r\n", 0, {"Number=1S\r\n", "Number=2S\r\n"},
       {"Number=="}, {}},
      {"a no-break space inside a node number", false, "/IA",
       areas + "1" + nbsp + "S,Lot,Paved,B,98,2\r\n1S,Lot,Lawn,B,61,3\r\n2S,Roofs,Roofs,C,98,1\r\n", 0, {"Number=2S"},
       {"Number=1S", "Number=1 S"}, {"1<U+00A0>S holds U+00A0", "Line 3 not applied: Subcat 1S not made"}},
      {"a side slope in ft/ft", false, "/IF", segments + "1S" + ditch, 0, {"SideZ=3 2\r\n"}, {},
       {"the heading Zleft gives ft/ft, which names no direction"}},
      {"a capacity in m3/s, never read", true, "/IF", "Node Number,Flow Type,Tc (minutes),Capacity (m3/s)\r\n1S,Direct,10,2\r\n",
       0, {"Number=1S\r\n", "Tc=600\r\n"}, {}, {}},
      {"a length in ft.", false, "/IF", "Node Number,Flow Type,Flow Length (ft.),Velocity (ft/s)\r\n1S,Direct,300,2.5\r\n", 0,
       {"Length=300\r\n", "V=2.5\r\n"}, {}, {}},
      // A written CN is the user's: one of 1 or less is refused, never replaced by the table's.
      {"a CN written as a fraction", false, "/IA",
       "Node Number,Ground Cover,Soil Group,Cover Index,CN,Area (acres)\r\n1S,,,1B,0.98,2\r\n2S,,,1B,,1\r\n", 0,
       {"Number=2S"}, {"Number=1S"}, {"Invalid CN value:  0.98 (above 1"}},
      {"a flow type no method has", false, "/IF",
       "Node Number,Flow Type,Flow Length (feet),Velocity (ft/s)\r\n1S,Gutter,300,2.5\r\n2S,Direct,300,2.5\r\n", 0,
       {"Number=2S"}, {"Number=1S"}, {"Unknown Flow Type: Gutter"}},
      {"a quote left open", false, "/IA",
       areas + "1S,\"Lot,Paved,B,98,2\r\n2S,Roofs,\"Roofs\",C,98,1\r\n3S,Yard,Lawn,B,61,1\r\n", 0, {"Number=3S"},
       {"Number=1S", "Number=2S"}, {"lines 2-3 are read as one line"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string project = Projects + "New.pxp", log = Projects + "New~Import.log";
    WriteTestFile(project, c.Metric ? metric : english);
    std::filesystem::remove(log);
    WriteTestFile(Projects + "Table.csv", c.Table);
    const TRun run = Run({"New.pxp", "/S", QString("Table.csv") + c.Switch, "/C", "/E"});
    ASSERT_TRUE(run.Finished) << "the program hung";
    EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Errors;
    EXPECT_NE(run.Errors.find(c.Said), std::string::npos) << run.Errors;
    const std::string saved = ReadTestFile(project), logged = ReadTestFile(log);
    for (const std::string& text : c.Saved) EXPECT_NE(saved.find(text), std::string::npos) << text << "\n" << saved << logged;
    for (const std::string& text : c.NotSaved) EXPECT_EQ(saved.find(text), std::string::npos) << text << "\n" << saved << logged;
    for (const std::string& text : c.Logged) EXPECT_NE(logged.find(text), std::string::npos) << text << "\n" << logged;
    EXPECT_TRUE(logged.starts_with(std::string(c.Switch) == "/IA" ? "The sub-area import of " : "The flow segment import of "))
        << logged;
  }
}

// A new project set up to import its drawing, as the watershed setup leaves it (the drawing left
// open after the import, changes saved on closing), with the layers of the shipped ground-cover
// table: the unattended import ends once its commands are done, whatever the import left open,
// with the imported areas in the project file. Without "/E" the run ends all the same.
// The fixture's drawing with its layers named as the shipped table names them (no layer set).
std::string ShippedLayersDrawing() {
  std::string drawing = ReadTestFile(std::string(PLUVEXIS_FIXTURES) + "/drawing/Watershed2000.dxf");
  const std::pair<const char*, const char*> layers[] = {
      {"SUBCATS", "-Subcats"},          {"SUBCAT-NUMBERS", "-SubcatNumbers"}, {"SOILS", "-SoilGroups"},
      {"SOIL-LETTERS", "-SoilGroupLetters"}, {"COVER-GRASS", "-OpenSpace"},  {"COVER-PAVEMENT", "-Impervious"},
      {"SUBAREAS", "-Subareas"},        {"SUBAREAS-TEXT", "-SubareasText"},  {"SUBAREAS-HATCH", "-SubareasHatch"}};
  for (const auto& [from, to] : layers)
    for (auto at = drawing.find(std::string("\r\n") + from + "\r\n"); at != std::string::npos;
         at = drawing.find(std::string("\r\n") + from + "\r\n", at + 1))
      drawing.replace(at + 2, std::string(from).size(), to);
  EXPECT_EQ(drawing.find("SUBCATS"), std::string::npos);
  return drawing;
}

TEST_F(ProgramTest, AnUnattendedDrawingImportEndsWithItsAreasSaved) {
  const std::string drawing = ShippedLayersDrawing();
  for (const bool withE : {true, false}) {
    SCOPED_TRACE(withE ? "with /E" : "without /E");
    WriteTestFile(Projects + "Site.dxf", drawing);
    std::filesystem::remove(Projects + "Site.dxf.bak");
    WriteTestFile(Projects + "Site.pxp",
                  "[Pluvexis]\r\nFileUnits=English\r\nRunoffMethod=SCS TR-20\r\nGroundCovers=3,4,\r\n"
                  "ImportItems=Position PosLabel Area SaveChanges Feet\r\nImportAreas=Site.dxf\r\n");
    const TRun run = Run(withE ? QStringList{"Site.pxp", "/S", "/IW", "/C", "/E"} : QStringList{"Site.pxp", "/S", "/IW", "/C"});
    ASSERT_TRUE(run.Finished) << "the program hung";
    EXPECT_EQ(run.ExitCode, 0) << run.Errors;
    // Standard error holds the program's own messages alone: no window is raised or sized where
    // there is no screen to show it, which the platform would say it cannot.
    EXPECT_EQ(run.Errors.find("This plugin does not support"), std::string::npos) << run.Errors;
    // The lawn and the paving of each lot, in the project file, which no backup stands beside.
    const std::string saved = ReadTestFile(Projects + "Site.pxp");
    for (const char* piece : {"Number=1S", "Number=2S", "Desc=Impervious (paved parking lots, roofs, driveways), HSG A",
                              "Desc=Open space (lawns, parks, golf courses, cemeteries), Good (grass cover > 75%), HSG B"})
      EXPECT_NE(saved.find(piece), std::string::npos) << piece << "\n" << saved;
    EXPECT_FALSE(std::filesystem::exists(Projects + "Site.pxp.bku"));
    EXPECT_FALSE(TFileLock::HeldByAnother(Projects + "Site.pxp"));
    // The drawing left open was closed as the settings say, its pieces saved.
    EXPECT_NE(ReadTestFile(Projects + "Site.dxf").find("GroundCover=Impervious"), std::string::npos);
  }
}

// The drawing is the user's file: an unattended import writes it only where the project's import
// items say SaveChanges, never after an import into it failed, and an import whose drawing cannot
// be written back says the areas are in the project and why the drawing is not. "Bad.pxp" imports
// the same drawing with a boundary layer it lacks: it fails once its covers are laid in.
TEST_F(ProgramTest, AnUnattendedImportWritesTheUsersDrawingOnlyAsTheProjectSays) {
  const std::string drawing = ShippedLayersDrawing();
  const auto project = [](const std::string& items, const std::string& row = {}) {
    return "[Pluvexis]\r\nFileUnits=English\r\nRunoffMethod=SCS TR-20\r\nGroundCovers=3,4,\r\n"
           "ImportItems=Position PosLabel Area Feet" + items + "\r\nImportAreas=Site.dxf\r\n" + row;
  };
  const std::string bad = project("", "GroundCover= R1,,,,,,,,,NoSuchLayer,,,\r\n");
  struct TCase {
    const char* Name;
    std::string Items;  // of Site.pxp
    QStringList Arguments;
    bool ReadOnly;  // the drawing's mode
    bool Written;   // the drawing holds the import's result
    int ExitCode;
    std::vector<std::string> Said, NotSaid;  // on standard error
  };
  const std::string lastFailed = "The last import into it failed";
  const TCase cases[] = {
      {"prompt to save: nobody said Yes", "", {"Site.pxp", "/S", "/IW", "/C", "/E"}, false, false, 0,
       {"Save changes to " + Projects + "Site.dxf?\nAnswered unattended: No"}, {}},
      {"discard changes", " DiscardChanges", {"Site.pxp", "/S", "/IW", "/C", "/E"}, false, false, 0, {}, {"Save changes"}},
      {"save changes", " SaveChanges", {"Site.pxp", "/S", "/IW", "/C", "/E"}, false, true, 0, {}, {"Save changes"}},
      {"save changes, closed after the import", " CloseFile SaveChanges", {"Site.pxp", "/S", "/IW", "/C", "/E"}, false,
       true, 0, {}, {"Save changes"}},
      {"a failed import after a whole one, save changes", " SaveChanges",
       {"/S", "Site.pxp", "/IW", "Bad.pxp", "/IW", "/C", "/C", "/E"}, false, false, 1,
       {lastFailed, "Answered unattended: No"}, {}},
      {"a whole import after a failed one, save changes", " SaveChanges",
       {"/S", "Bad.pxp", "/IW", "Site.pxp", "/IW", "/C", "/C", "/E"}, false, true, 1, {"NoSuchLayer"}, {lastFailed}},
      {"a read-only drawing closed after the import", " CloseFile SaveChanges", {"Site.pxp", "/S", "/IW", "/C", "/E"},
       true, false, 1, {"The watershed import is complete: its sub-areas are in the project.", "the drawing is read-only"},
       {"import failed"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string site = Projects + "Site.dxf";
    std::filesystem::remove(site);
    WriteTestFile(site, drawing);
    std::filesystem::remove(site + ".bak");
    if (c.ReadOnly) chmod(site.c_str(), 0444);
    WriteTestFile(Projects + "Site.pxp", project(c.Items));
    WriteTestFile(Projects + "Bad.pxp", bad);
    const TRun run = Run(c.Arguments);
    chmod(site.c_str(), 0644);
    ASSERT_TRUE(run.Finished) << "the program hung";
    EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Errors;
    for (const std::string& said : c.Said) EXPECT_NE(run.Errors.find(said), std::string::npos) << said << "\n" << run.Errors;
    for (const std::string& said : c.NotSaid) EXPECT_EQ(run.Errors.find(said), std::string::npos) << said << "\n" << run.Errors;
    // The areas are the project's whatever became of the drawing.
    EXPECT_NE(ReadTestFile(Projects + "Site.pxp").find("Number=2S"), std::string::npos);
    if (c.Written) {
      EXPECT_NE(ReadTestFile(site).find("GroundCover=Impervious"), std::string::npos);
      EXPECT_EQ(ReadTestFile(site + ".bak"), drawing);
    } else {
      EXPECT_TRUE(ReadTestFile(site) == drawing) << "the user's drawing is byte for byte as it was";
      EXPECT_FALSE(std::filesystem::exists(site + ".bak"));
    }
  }
}

TEST_F(ProgramTest, ASecondCopyHandsItsCommandToTheFirstAndHaltWaitsForItsEnd) {
  QProcess* first = StartFirstCopy({"/S"});
  const std::string two = Copy("Site.pxp", "Two.pxp");

  // The second copy ends at once; the first opens the project. "/E" was for the second copy
  // only: the first goes on running.
  const TRun second = Run({"Two.pxp", "/E"});
  ASSERT_TRUE(second.Finished);
  EXPECT_EQ(second.ExitCode, 0) << second.Errors;
  EXPECT_TRUE(QTest::qWaitFor([&] { return TFileLock::HeldByAnother(two); }, FinishMs))
      << "the first copy opened the project, holding its file";
  EXPECT_EQ(first->state(), QProcess::Running);

  const TRun halt = Run({"/H"});
  ASSERT_TRUE(halt.Finished);
  EXPECT_EQ(halt.ExitCode, 0) << halt.Errors;
  EXPECT_FALSE(TFileLock::HeldByAnother(two)) << "the halt returned before the first copy ended";
  ASSERT_TRUE(first->waitForFinished(FinishMs));
  EXPECT_EQ(first->exitCode(), 0) << "nothing was left unsaved";
}

TEST_F(ProgramTest, HaltWithNoCopyRunningEndsAtOnce) {
  const TRun halt = Run({"/H"});
  ASSERT_TRUE(halt.Finished);
  EXPECT_EQ(halt.ExitCode, 0) << halt.Errors;
  EXPECT_TRUE(FolderEntries(Config).empty()) << "it ended before its settings were read or written";
}

TEST_F(ProgramTest, ACopyThatWasKilledBlocksNothing) {
  QProcess* first = StartFirstCopy({"/S"});
  first->kill();
  ASSERT_TRUE(first->waitForFinished(FinishMs));
  Copy("Site.pxp");
  const TRun next = Run({"Site.pxp", "/S", "/C", "/E"});
  ASSERT_TRUE(next.Finished);
  EXPECT_EQ(next.ExitCode, 0) << next.Errors;
}

TEST_F(ProgramTest, ALockFolderOthersCanOpenIsRefused) {
  chmod(Runtime.c_str(), 0755);
  const TRun run = Run({"/S", "/E"});
  ASSERT_TRUE(run.Finished);
  EXPECT_NE(run.ExitCode, 0);
  EXPECT_NE(run.Errors.find("other users can open it"), std::string::npos) << run.Errors;
  EXPECT_FALSE(std::filesystem::exists(Runtime + "/pluvexis.socket"));
}

// Logout, shutdown, kill, Ctrl-C, Ctrl-\ and a spent processor-time limit end the program as
// "/H" would: the unsaved work in the backup, the command socket gone, and the session's settings
// saved.
TEST_F(ProgramTest, EveryRequestToEndKeepsTheUnsavedWork) {
  const std::string site = Projects + "Site.pxp";
  for (const int signalNumber : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGXCPU}) {
    SCOPED_TRACE(signalNumber);
    for (const std::string& leftOver : {site + ".bku", Projects + "Out.csv", Config + "/settings.ini"})
      std::filesystem::remove(leftOver);
    Copy("Site.pxp");
    const std::string original = ReadTestFile(site);
    WriteTestFile(Projects + "Other.pxp",
                  "[Pluvexis]\r\nFileUnits=English\r\n\r\n[NODE]\r\nNumber=9P\r\nType=Pond\r\n"
                  "Name=Added\r\nXYPos=50 -40\r\n");
    QProcess* first = StartFirstCopy({"/S", "Site.pxp", "Other.pxp/A", "Out.csv/XA"});
    // The export runs after the addition: once it is there, the project holds unsaved changes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(Projects + "Out.csv"); }, FinishMs));
    ASSERT_EQ(kill(static_cast<pid_t>(first->processId()), signalNumber), 0);
    ASSERT_TRUE(first->waitForFinished(FinishMs));
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit) << "the signal's default action killed it";
    EXPECT_EQ(first->exitCode(), 1) << "work was left unsaved";
    const std::string errors = first->readAllStandardError().toStdString();
    EXPECT_NE(ReadTestFile(site + ".bku").find("Number=9P"), std::string::npos) << errors;
    EXPECT_EQ(ReadTestFile(site), original);
    EXPECT_FALSE(std::filesystem::exists(Runtime + "/pluvexis.socket"));
    EXPECT_TRUE(std::filesystem::exists(Config + "/settings.ini")) << "the session was saved";
  }
}

// A copy started under nohup, which ignores the logout's SIGHUP for it, outlives the logout: once
// the signal has reached it, it still carries out the commands sent to it, and ends only when
// asked.
TEST_F(ProgramTest, ACopyStartedUnderNohupOutlivesTheLogout) {
  Copy("Site.pxp");
  QProcess* first = Prepare({"/S", "Site.pxp"});
  KeepRunning(first);
  first->setChildProcessModifier([] {
    ResetEndingSignals();
    signal(SIGHUP, SIG_IGN);  // as nohup starts it
  });
  Running.push_back(first);
  first->start();
  ASSERT_TRUE(first->waitForStarted(FinishMs));
  ASSERT_TRUE(QTest::qWaitFor([this] { return std::filesystem::exists(Runtime + "/pluvexis.socket"); }, FinishMs));
  ASSERT_EQ(kill(static_cast<pid_t>(first->processId()), SIGHUP), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !SignalPending(first->processId(), SIGHUP); }, FinishMs));
  const TRun sent = Run({"Out.csv/XA"});
  ASSERT_TRUE(sent.Finished);
  EXPECT_EQ(sent.ExitCode, 0) << sent.Errors;
  // Carried out, or the copy ended: whichever comes first.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return std::filesystem::exists(Projects + "Out.csv") || first->state() == QProcess::NotRunning; },
      FinishMs));
  ASSERT_EQ(first->state(), QProcess::Running) << "the logout ended it: " << first->readAllStandardError().toStdString();
  EXPECT_TRUE(std::filesystem::exists(Projects + "Out.csv"));
  ASSERT_TRUE(Run({"/H"}).Finished);
  ASSERT_TRUE(first->waitForFinished(FinishMs));
  EXPECT_EQ(first->exitCode(), 0) << "nothing was left unsaved";
}

// A file-size limit (ulimit -f) that the closing's save runs into fails the save, as a full disk
// does: the program says so and ends with a failure, the project file as it stood, rather than
// being ended by the limit's signal in the middle of the save.
TEST_F(ProgramTest, ASaveThatRunsIntoTheFileSizeLimitFailsAndSaysSo) {
  const std::string site = Copy("Site.pxp");
  const std::string original = ReadTestFile(site);
  WriteTestFile(Projects + "Other.pxp",
                "[Pluvexis]\r\nFileUnits=English\r\n\r\n[NODE]\r\nNumber=9P\r\nType=Pond\r\n"
                "Name=Added\r\nXYPos=50 -40\r\n");
  QProcess* program = Prepare({"/S", "Site.pxp", "Other.pxp/A", "/C", "/E"});
  // The project with the pond added outgrows the file as it stands.
  const rlim_t limit = original.size();
  program->setChildProcessModifier([limit] {
    ResetEndingSignals();
    rlimit size{};
    getrlimit(RLIMIT_FSIZE, &size);
    size.rlim_cur = limit;
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_FSIZE, &size);
    setrlimit(RLIMIT_CORE, &noCore);
  });
  Running.push_back(program);
  program->start();
  ASSERT_TRUE(program->waitForFinished(FinishMs)) << "the program hung";
  const std::string errors = program->readAllStandardError().toStdString();
  ASSERT_EQ(program->exitStatus(), QProcess::NormalExit) << "the limit's signal ended it";
  EXPECT_EQ(program->exitCode(), 1) << "the save failed" << errors;
  EXPECT_NE(errors.find(site), std::string::npos) << errors;
  EXPECT_NE(errors.find(std::strerror(EFBIG)), std::string::npos) << errors;
  EXPECT_EQ(ReadTestFile(site), original);
}

// A free TCP port of this machine, for a screen served over VNC.
int FreePort() {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  const bool bound = bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  close(listener);
  return bound ? ntohs(address.sin_port) : 0;
}

// What a person would see of the program on a screen served over VNC: a viewer of our own that
// asks Qt's VNC server for the whole screen (RFB 3.3 without security, raw pixels of 32 bits).
class TScreenViewer {
public:
  static constexpr uint32_t White = 0xFFFFFF;
  static constexpr uint32_t Black = 0;

  TScreenViewer() = default;
  TScreenViewer(const TScreenViewer&) = delete;
  TScreenViewer& operator=(const TScreenViewer&) = delete;
  ~TScreenViewer() {
    if (Socket >= 0) close(Socket);
  }

  bool Connect(int port) {
    if (Socket >= 0) close(Socket);
    Socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    std::string version, security, init, name;
    if (connect(Socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || !Read(12, version) ||
        version.rfind("RFB 003.", 0) != 0 || !Write("RFB 003.003\n") || !Read(4, security) ||
        Number(security, 0, 4) != 1 || !Write(std::string(1, '\1')) || !Read(24, init))
      return false;
    Width = static_cast<int>(Number(init, 0, 2));
    Height = static_cast<int>(Number(init, 2, 2));
    Pixels.assign(static_cast<std::size_t>(Width) * Height, 0);
    // 32 bits a pixel, little-endian true colour: 0x00RRGGBB once read; raw rectangles only.
    const char format[20] = {0, 0, 0, 0, 32, 24, 0, 1, 0, 0x7F, 0, 0x7F, 0, 0x7F, 16, 8, 0, 0, 0, 0};
    std::string pixelFormat(format, sizeof format);
    pixelFormat[9] = pixelFormat[11] = pixelFormat[13] = '\xFF';  // the colours' maxima, 255
    const char encodings[8] = {2, 0, 0, 1, 0, 0, 0, 0};
    return Read(Number(init, 20, 4), name) && Write(pixelFormat) && Write(std::string(encodings, sizeof encodings));
  }

  // The colour most pixels of the screen's middle show; none when the screen cannot be read.
  std::optional<uint32_t> MiddleColour() {
    const char request[10] = {3, 0, 0, 0, 0, 0, static_cast<char>(Width >> 8), static_cast<char>(Width & 0xFF),
                              static_cast<char>(Height >> 8), static_cast<char>(Height & 0xFF)};
    if (Socket < 0 || !Write(std::string(request, sizeof request)) || !ReadUpdate()) return std::nullopt;
    std::map<uint32_t, int> counts;
    for (int y = Height / 2 - 20; y < Height / 2 + 20; ++y)
      for (int x = Width / 2 - 20; x < Width / 2 + 20; ++x) ++counts[Pixels[static_cast<std::size_t>(y) * Width + x]];
    return std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
             return a.second < b.second;
           })->first;
  }

private:
  static uint32_t Number(const std::string& bytes, std::size_t at, std::size_t length) {
    uint32_t value = 0;
    for (std::size_t i = at; i < at + length; ++i) value = value << 8 | static_cast<unsigned char>(bytes[i]);
    return value;
  }

  bool Write(const std::string& bytes) {
    return send(Socket, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }

  bool Read(std::size_t length, std::string& bytes) {
    bytes.assign(length, '\0');
    for (std::size_t done = 0; done < length;) {
      pollfd wait{Socket, POLLIN, 0};
      if (poll(&wait, 1, FinishMs) != 1) return false;
      const ssize_t got = recv(Socket, bytes.data() + done, length - done, 0);
      if (got <= 0) return false;
      done += static_cast<std::size_t>(got);
    }
    return true;
  }

  // Messages up to and with the next screen update, its rectangles copied into Pixels.
  bool ReadUpdate() {
    std::string type, header, rectangle, data;
    for (;;) {
      if (!Read(1, type)) return false;
      if (type[0] == 2) continue;  // a bell
      if (type[0] == 3) {          // text cut: its length, then the text
        if (!Read(7, header) || !Read(Number(header, 3, 4), data)) return false;
        continue;
      }
      if (type[0] != 0 || !Read(3, header)) return false;
      break;
    }
    for (uint32_t count = Number(header, 1, 2); count > 0; --count) {
      if (!Read(12, rectangle) || Number(rectangle, 8, 4) != 0) return false;
      const int left = static_cast<int>(Number(rectangle, 0, 2)), top = static_cast<int>(Number(rectangle, 2, 2));
      const int width = static_cast<int>(Number(rectangle, 4, 2)), height = static_cast<int>(Number(rectangle, 6, 2));
      if (left + width > Width || top + height > Height ||
          !Read(static_cast<std::size_t>(width) * height * 4, data))
        return false;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          const auto* pixel = reinterpret_cast<const unsigned char*>(data.data()) + (y * width + x) * 4;
          Pixels[static_cast<std::size_t>(top + y) * Width + left + x] =
              static_cast<uint32_t>(pixel[2]) << 16 | static_cast<uint32_t>(pixel[1]) << 8 | pixel[0];
        }
    }
    return true;
  }

  int Socket = -1;
  int Width = 0;
  int Height = 0;
  std::vector<uint32_t> Pixels;  // 0x00RRGGBB, row by row
};

// With a screen and fresh settings the start asks the welcome question. A request to end that
// comes while it is up (or while the window comes up) ends the program: the question goes, no
// other dialog follows, the command line is not run, and no event loop starts afresh.
TEST_F(ProgramTest, ARequestToEndWhileTheStartAsksEndsTheProgram) {
  const std::string site = Copy("Site.pxp");
  const std::string original = ReadTestFile(site);
  WriteTestFile(Projects + "Other.pxp",
                "[Pluvexis]\r\nFileUnits=English\r\n\r\n[NODE]\r\nNumber=9P\r\nType=Pond\r\n"
                "Name=Added\r\nXYPos=50 -40\r\n");
  const int port = FreePort();
  ASSERT_GT(port, 0);
  QProcess* program = Prepare({"Site.pxp", "Other.pxp/A"});
  QProcessEnvironment environment = program->processEnvironment();
  // A screen of Qt's own, served to no one: the program runs as it does in front of a person.
  environment.insert("QT_QPA_PLATFORM", "vnc:size=800x600:port=" + QString::number(port));
  // Qt's VNC screen keeps some memory to the end of the process: not a leak of the program's.
  environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":detect_leaks=0");
  program->setProcessEnvironment(environment);
  Running.push_back(program);
  program->start();
  ASSERT_TRUE(program->waitForStarted(FinishMs));
  ASSERT_TRUE(QTest::qWaitFor([this] { return std::filesystem::exists(Runtime + "/pluvexis.socket"); }, FinishMs));
  // Watched as a person watches it: the main window's white diagram fills the screen's middle,
  // then the question covers it.
  TScreenViewer screen;
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen.Connect(port); }, FinishMs)) << "no screen to watch";
  const auto middleShows = [&](const std::function<bool(uint32_t)>& shows) {
    return QTest::qWaitFor([&] {
      const std::optional<uint32_t> colour = screen.MiddleColour();
      return colour && shows(*colour);
    }, FinishMs);
  };
  ASSERT_TRUE(middleShows([](uint32_t colour) { return colour == TScreenViewer::White; })) << "the main window";
  ASSERT_TRUE(middleShows([](uint32_t colour) {
    return colour != TScreenViewer::White && colour != TScreenViewer::Black;
  })) << "the welcome question";
  ASSERT_EQ(program->state(), QProcess::Running) << program->readAllStandardError().toStdString();
  ASSERT_EQ(kill(static_cast<pid_t>(program->processId()), SIGTERM), 0);
  ASSERT_TRUE(program->waitForFinished(FinishMs)) << "the program ran on";
  EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program->exitCode(), 0) << program->readAllStandardError().toStdString();
  EXPECT_EQ(ReadTestFile(site), original);
  EXPECT_FALSE(std::filesystem::exists(site + ".bku")) << "the command line ran";
  EXPECT_FALSE(std::filesystem::exists(Runtime + "/pluvexis.socket"));
}

// The text of a network of count subcatchments, each draining to its own pond, the ponds chained
// in tens and stepped together (one long run on one thread), whose closing writes its diagram
// picture and then exports every node's hydrograph table (a calculation of every node).
std::string NetworkText(int count) {
  std::string text =
      "[Pluvexis]\r\nFileUnits=English\r\nTimeSpan=0 108000\r\nTimeInc=36\r\n"
      "RunoffMethod=SCS TR-20\r\nReachMethod=Dyn-Stor-Ind\r\nPondMethod=Dyn-Stor-Ind\r\n"
      "Export=Diagram HydroTables\r\n"
      "RainEvent=5 in\r\n"
      "\r\n[EVENT]\r\nRainEvent=5 in\r\nStormType=Type II 24-hr\r\nStormDepth=0.416666666666667\r\n";
  for (int i = 1; i <= count; ++i) {
    const std::string n = std::to_string(i), x = std::to_string(i % 100 * 3);
    text += "\r\n[NODE]\r\nNumber=" + n + "S\r\nType=Subcat\r\nXYPos=" + x + " " +
            std::to_string(i / 100 * 6) + "\r\nOutflow=" + n +
            "P\r\n[AREA]\r\nArea=435600\r\nCN=75\r\n[TC]\r\nMethod=Direct\r\nTc=1080\r\n";
    text += "\r\n[NODE]\r\nNumber=" + n + "P\r\nType=Pond\r\nXYPos=" + x + " " +
            std::to_string(i / 100 * 6 + 3) + "\r\n";
    if (i % 10 != 0 && i < count) text += "Outflow=" + std::to_string(i + 1) + "P\r\n";
    text += "[STORAGE]\r\n[STAGE]\r\nElev=100\r\nArea=5000\r\n[STAGE]\r\nElev=120\r\nArea=20000\r\n"
            "[DEVICE]\r\nType=Special\r\nInvert=100\r\nRouting=Primary\r\nStage=0 0\r\n"
            "Stage=2 12\r\nStage=20 900\r\n";
  }
  return text;
}

// A calculation of thousands of nodes takes minutes in this build, and a sender that waits for
// the program no longer than a shutdown does kills it: a request to end stops the calculation
// between two nodes, and the program ends at once with the unsaved work of its projects kept.
TEST_F(ProgramTest, ARequestToEndStopsALongCalculation) {
  WriteTestFile(Projects + "Big.pxp", NetworkText(2000));
  const std::string site = Copy("Site.pxp");
  const std::string original = ReadTestFile(site);
  WriteTestFile(Projects + "Other.pxp",
                "[Pluvexis]\r\nFileUnits=English\r\n\r\n[NODE]\r\nNumber=9P\r\nType=Pond\r\n"
                "Name=Added\r\nXYPos=50 -40\r\n");
  QProcess* first = StartFirstCopy({"/S", "Big.pxp", "Site.pxp", "Other.pxp/A", "Out.csv/XA"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(Projects + "Out.csv"); }, FinishMs));
  // Closing the network writes its diagram, then calculates every node for the tables.
  const TRun close = Run({"Big.pxp", "/S", "/C"});
  ASSERT_TRUE(close.Finished);
  const auto tablesWritten = [&] {
    int count = 0;
    for (const std::string& name : FolderEntries(Projects))
      count += name.starts_with("Big~") && name.ends_with(".csv");
    return count;
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(Projects + "Big~Diagram.emf"); },
                              FinishMs))
      << "no export";
  ASSERT_EQ(kill(static_cast<pid_t>(first->processId()), SIGTERM), 0);
  ASSERT_TRUE(first->waitForFinished(FinishMs)) << "the calculation ran on";
  EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(first->exitCode(), 1) << "work was left unsaved";
  const std::string errors = first->readAllStandardError().toStdString();
  EXPECT_NE(errors.find("The calculation was stopped"), std::string::npos) << errors;
  EXPECT_EQ(tablesWritten(), 0) << "the tables wait for the whole calculation";
  EXPECT_NE(ReadTestFile(site + ".bku").find("Number=9P"), std::string::npos) << errors;
  EXPECT_EQ(ReadTestFile(site), original);
  EXPECT_FALSE(std::filesystem::exists(Runtime + "/pluvexis.socket"));
}

// A copy whose save was refused (another program changed the project file) keeps the changes
// only in the backup: however the copy is then ended, "/H" or a signal, it says so with a failure,
// and every message names the files as they are called, whatever their characters.
TEST_F(ProgramTest, EndingACopyWhoseSaveWasRefusedFails) {
  const std::string name = "\xC3\xBCn\xC3\xAF\x63\xC3\xB8\x64\xC3\xA9";  // ünïcødé
  for (const bool halt : {true, false}) {
    SCOPED_TRACE(halt ? "/H" : "SIGTERM");
    const std::string site = Copy("Site.pxp", name + ".pxp");
    std::filesystem::remove(site + ".bku");
    std::filesystem::remove(Projects + "Out.csv");
    WriteTestFile(Projects + "Other.pxp",
                  "[Pluvexis]\r\nFileUnits=English\r\n\r\n[NODE]\r\nNumber=9P\r\nType=Pond\r\n"
                  "Name=Added\r\nXYPos=50 -40\r\n");
    QProcess* first =
        StartFirstCopy({"/S", QString::fromStdString(name + ".pxp"), "Other.pxp/A", "Out.csv/XA"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(Projects + "Out.csv"); }, FinishMs));
    const std::string theirs = ReadTestFile(site) + "\r\n";
    WriteTestFile(site, theirs);  // another program's edit
    const TRun close = Run({QString::fromStdString(name + ".pxp"), "/S", "/C"});
    ASSERT_TRUE(close.Finished);
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(site + ".bku"); }, FinishMs))
        << "the refused save kept nothing";
    if (halt) {
      const TRun end = Run({"/H"});
      ASSERT_TRUE(end.Finished);
    } else {
      ASSERT_EQ(kill(static_cast<pid_t>(first->processId()), SIGTERM), 0);
    }
    ASSERT_TRUE(first->waitForFinished(FinishMs));
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
    const std::string errors = first->readAllStandardError().toStdString();
    EXPECT_EQ(first->exitCode(), 1) << "the work is only in the backup\n" << errors;
    EXPECT_NE(errors.find("kept in the backup file " + site + ".bku"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("\xC3\x83"), std::string::npos) << "a name encoded twice: " << errors;
    EXPECT_EQ(ReadTestFile(site), theirs);
    EXPECT_NE(ReadTestFile(site + ".bku").find("Number=9P"), std::string::npos);
    Running.clear();
    delete first;
  }
}

// With project locking off, two copies of the program (two instances) may hold one project. Ended
// by a signal, each keeps its changes in a backup of its own and names that file, as the file
// system names it: the second's never replaces the first's.
TEST_F(ProgramTest, TwoCopiesWithLockingOffKeepTheirBackupsApart) {
  WriteTestFile(Config + "/settings.ini", "[Software\\Pluvexis\\Settings]\nLockProject=0\n");
  const std::string name = "S\xC3\xAFt\xC3\xA9";  // Sïté
  const std::string site = Copy("Site.pxp", name + ".pxp");
  const QString project = QString::fromStdString(name + ".pxp");
  const std::string original = ReadTestFile(site);
  for (const char* number : {"8P", "9P"})
    WriteTestFile(Projects + number + ".pxp",
                  std::string("[Pluvexis]\r\nFileUnits=English\r\n\r\n[NODE]\r\nNumber=") + number +
                      "\r\nType=Pond\r\nXYPos=50 -40\r\n");
  QProcess* first = StartFirstCopy({"/S", project, "9P.pxp/A", "Out9.csv/XA"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(Projects + "Out9.csv"); }, FinishMs));
  QProcess* second = Prepare({"/S", project, "8P.pxp/A", "Out8.csv/XA"});
  KeepRunning(second);
  QProcessEnvironment environment = second->processEnvironment();
  environment.insert("PLUVEXIS_INSTANCE", "second");
  second->setProcessEnvironment(environment);
  Running.push_back(second);
  second->start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(Projects + "Out8.csv"); }, FinishMs));

  struct Copy {
    QProcess* process;
    std::string backup;
    const char* node;
  };
  for (const Copy& copy : {Copy{first, site + ".bku", "Number=9P"},
                           Copy{second, site + ".2.bku", "Number=8P"}}) {
    SCOPED_TRACE(copy.node);
    ASSERT_EQ(kill(static_cast<pid_t>(copy.process->processId()), SIGTERM), 0);
    ASSERT_TRUE(copy.process->waitForFinished(FinishMs));
    const std::string errors = copy.process->readAllStandardError().toStdString();
    EXPECT_EQ(copy.process->exitCode(), 1) << errors;
    EXPECT_NE(errors.find("are kept in the backup file " + copy.backup + "\n"), std::string::npos)
        << errors;
  }
  EXPECT_NE(ReadTestFile(site + ".bku").find("Number=9P"), std::string::npos);
  EXPECT_EQ(ReadTestFile(site + ".bku").find("Number=8P"), std::string::npos);
  EXPECT_NE(ReadTestFile(site + ".2.bku").find("Number=8P"), std::string::npos);
  EXPECT_EQ(ReadTestFile(site), original);
}

// What a save that died left beside a project is removed when the project is next opened; a run
// nobody watches says so where its output goes.
TEST_F(ProgramTest, AnUnattendedRunSaysWhichLeftoverItRemoved) {
  const std::string site = Copy("Site.pxp");
  const std::string leftover = site + ".tmp-0123456789ab";
  WriteTestFile(leftover, ReadTestFile(site));
  const timespec old[2] = {{1700000000, 0}, {1700000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, leftover.c_str(), old, 0), 0);
  const TRun run = Run({"Site.pxp", "/S", "/C", "/E"});
  ASSERT_TRUE(run.Finished) << "the program hung";
  EXPECT_EQ(run.ExitCode, 0) << run.Errors;
  EXPECT_NE(run.Errors.find("Removed " + leftover + ", left by a save that did not end"),
            std::string::npos)
      << run.Errors;
  EXPECT_FALSE(std::filesystem::exists(leftover));
}

// A backup whose changes were made to another project file than the one standing now (here,
// written before another program saved the project) is neither reloaded nor removed by an
// unattended run: both files stay, and the run ends with a failure.
TEST_F(ProgramTest, AnUnattendedRunLeavesABackupThatWentApartAndFails) {
  const std::string site = Copy("Site.pxp");
  const std::string original = ReadTestFile(site);
  const std::string backup = "[Pluvexis]\r\nFileUnits=English\r\n\r\n[NODE]\r\nNumber=9P\r\n"
                             "Type=Pond\r\nName=Unsaved\r\nXYPos=50 -40\r\n";
  WriteTestFile(site + ".bku", backup);
  const timespec earlier[2] = {{1700000000, 0}, {1700000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (site + ".bku").c_str(), earlier, 0), 0);
  const TRun run = Run({"Site.pxp", "/S", "/C", "/E"});
  ASSERT_TRUE(run.Finished) << "the program hung";
  EXPECT_NE(run.ExitCode, 0) << run.Errors;
  EXPECT_NE(run.Errors.find("holds changes that were never saved"), std::string::npos) << run.Errors;
  EXPECT_EQ(ReadTestFile(site), original);
  EXPECT_EQ(ReadTestFile(site + ".bku"), backup);
}

// The limit on a command's length is the channel's between copies: a copy runs a longer command
// line of its own whole, and a second copy says it cannot pass it on, rather than dropping it.
TEST_F(ProgramTest, ACommandLineLongerThanTheChannelCarries) {
  const std::string site = Copy("Site.pxp");
  QStringList arguments = {"Site.pxp"};
  // Past what the channel carries: three bytes a switch with its blank.
  for (size_t i = 0; i < TOneCopy::MaxCommandLength / 3 + 100; ++i) arguments << "/S";
  arguments << "/C" << "/E";
  const TRun alone = Run(arguments);
  ASSERT_TRUE(alone.Finished) << "the program hung";
  EXPECT_EQ(alone.ExitCode, 0) << alone.Errors;

  QProcess* first = StartFirstCopy({"/S"});
  const TRun second = Run(arguments);
  ASSERT_TRUE(second.Finished);
  EXPECT_NE(second.ExitCode, 0);
  EXPECT_NE(second.Errors.find("Pluvexis command too long"), std::string::npos) << second.Errors;
  EXPECT_EQ(first->state(), QProcess::Running);
  EXPECT_FALSE(TFileLock::HeldByAnother(site)) << "the running copy was given nothing";
}

// A failure to save the settings as the program ends is a failure of the run, said without the
// message's raw line breaks.
TEST_F(ProgramTest, SettingsThatCannotBeSavedEndTheRunWithAFailure) {
  WriteTestFile(Folder + "file", "");
  Config = Folder + "file/config";  // under a file: no folder can be made there, not even by root
  const TRun run = Run({"/S", "/E"});
  ASSERT_TRUE(run.Finished);
  EXPECT_NE(run.ExitCode, 0);
  EXPECT_NE(run.Errors.find("settings"), std::string::npos) << run.Errors;
  EXPECT_EQ(run.Errors.find('\r'), std::string::npos) << run.Errors;
}

// A user and group id that no account and no group uses, for running the program unprivileged.
uid_t ThrowawayUserId() {
  uid_t id = 61000;
  while (getpwuid(id) || getgrgid(id)) ++id;
  return id;
}

// A project whose folder takes no new file cannot be saved, nor backed up beside it: its changes
// go to a backup in the user's settings folder, named on standard error, or, where that cannot
// take them either, are said to be lost. Either way the run ends with a failure.
TEST_F(ProgramTest, AProjectThatCannotBeSavedEndsTheRunWithAFailure) {
  // The superuser may write into a read-only folder, so then the program runs as a throwaway
  // user, from a copy of its installation that user can reach.
  const bool superuser = geteuid() == 0;
  QString program = PLUVEXIS_PROGRAM;
  const uid_t user = superuser ? ThrowawayUserId() : geteuid();
  if (superuser) {
    const std::string install = Folder + "install/";
    std::filesystem::create_directories(install + "examples");
    std::filesystem::copy(std::filesystem::path(PLUVEXIS_PROGRAM).parent_path() / "data", install + "data",
                          std::filesystem::copy_options::recursive);
    std::filesystem::copy_file(PLUVEXIS_PROGRAM, install + "pluvexis");
    program = QString::fromStdString(install + "pluvexis");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Folder))
      chown(entry.path().c_str(), user, user);
    chown(Folder.c_str(), user, user);
    chmod(Folder.c_str(), 0755);
  }
  const std::string site = Copy("Site.pxp");
  WriteTestFile(Projects + "Other.pxp",
                "[Pluvexis]\r\nFileUnits=English\r\n\r\n[NODE]\r\nNumber=9P\r\nType=Pond\r\n"
                "Name=Added\r\nXYPos=50 -40\r\n");
  chown(site.c_str(), user, user);
  const std::string original = ReadTestFile(site);
  struct Case {
    const char* name;
    bool settingsWritable;
    const char* said;
  };
  const Case cases[] = {
      {"kept beside the settings", true, "kept in the backup file "},
      {"nowhere to keep them", false, "could not be kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    chmod(Projects.c_str(), 0555);  // the project file stays writable; its folder takes no new file
    chmod(Config.c_str(), c.settingsWritable ? 0700 : 0500);
    QProcess* process = Prepare({"/S", "Site.pxp", "Other.pxp/A", "/C", "/E"});
    if (superuser) {
      process->setProgram("setpriv");
      process->setArguments(QStringList{"--reuid=" + QString::number(user), "--regid=" + QString::number(user),
                                        "--clear-groups", program} +
                            process->arguments());
    }
    process->start();
    const bool finished = process->waitForFinished(FinishMs);
    if (!finished) process->kill();
    process->waitForFinished(FinishMs);
    const std::string errors = process->readAllStandardError().toStdString();
    const int exitCode = process->exitCode();
    delete process;
    chmod(Projects.c_str(), 0755);
    chmod(Config.c_str(), 0700);

    ASSERT_TRUE(finished) << "the program hung";
    EXPECT_NE(exitCode, 0) << errors;
    EXPECT_NE(errors.find(c.said), std::string::npos) << errors;
    // Two reasons are two lines, not one run together.
    EXPECT_EQ(errors.find('\r'), std::string::npos) << errors;
    EXPECT_EQ(ReadTestFile(site), original) << "the project file stands as it was";
    EXPECT_EQ(FolderEntries(Projects), (std::vector<std::string>{"Other.pxp", "Site.pxp"}));
    const std::string backups = Config + "/backups";
    if (c.settingsWritable) {
      ASSERT_EQ(FolderEntries(backups).size(), 1u);
      const std::string kept = backups + "/" + FolderEntries(backups)[0];
      EXPECT_NE(errors.find(kept), std::string::npos) << errors;
      EXPECT_NE(ReadTestFile(kept).find("Number=9P"), std::string::npos);
      std::filesystem::remove_all(backups);
    }
  }
}

}  // namespace
