// DOS TR-20 decks written here by column are imported into new project files, which are then
// opened, calculated and saved as a user would.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "ImportTestSupport.h"
#include "platform/TestFiles.h"
#include "exchange/TR20.h"
#include "exchange/TR20Import.h"
#include "platform/TextCodec.h"
#include "project/Futils.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "runoff/Link.h"
#include "runoff/Subcat.h"

namespace {

using ::testing::Contains;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr double SquareFeetPerSquareMile = 640.0 * 43560.0;

std::string Id(int id) { return id > 0 ? IntToStr(id) : std::string(); }

// A standard control card (code 6): operation, name, cross-section (or structure, columns 16-17),
// identifiers and the three values.
std::string Standard(int op, const std::string& name, const std::string& xsect, int id1, int id2,
                     int id3, const std::string& v1, const std::string& v2 = {},
                     const std::string& v3 = {}, const std::string& structure = {}) {
  return Columns({{1, "6"}, {4, name}, {11, IntToStr(op)}, {13, xsect}, {16, structure},
                  {19, Id(id1)}, {21, Id(id2)}, {23, Id(id3)}, {25, v1}, {37, v2}, {49, v3}});
}

std::string Data(const std::string& f1, const std::string& f2, const std::string& f3 = {},
                 const std::string& f4 = {}, const std::string& f5 = {}) {
  return Columns({{1, "8"}, {13, f1}, {25, f2}, {37, f3}, {49, f4}, {61, f5}});
}

const std::string Job = Columns({{1, "JOB TR-20"}, {20, "FULLPRINT"}});
const std::string EndTable = " 9ENDTBL";

// A computation card: start hour, rain depth (in), duration, rainfall table and the event label.
std::string Comput(const std::string& depth, const std::string& table = "2") {
  return Columns({{1, "7"}, {4, "COMPUT"}, {11, "7"}, {25, "0.0"}, {37, depth}, {49, "1.0"},
                  {61, table}, {63, "2"}, {70, "01"}});
}

// A channel rating: elevations 100 to 110 ft (the invert 100), discharges, flow areas.
std::vector<std::string> ChannelTable() {
  return {
      Columns({{1, "2"}, {4, "XSECTN"}, {13, "002"}, {25, "1.0"}}),
      Data("", "100.0", "0.0", "0.0"),
      Data("", "102.0", "200.0", "60.0"),
      Data("", "104.0", "700.0", "140.0"),
      Data("", "106.0", "1500.0", "240.0"),
      Data("", "108.0", "2600.0", "360.0"),
      Data("", "110.0", "4000.0", "500.0"),
      EndTable};
}

// A computation card with its event label (columns 70-71).
std::string ComputLabelled(const std::string& depth, const std::string& table, const std::string& label) {
  return Columns({{1, "7"}, {4, "COMPUT"}, {11, "7"}, {25, "0.0"}, {37, depth}, {49, "1.0"},
                  {61, table}, {63, "2"}, {70, label}});
}

// A deck of every table kind: a channel, a structure, a rainfall table; two computations, the
// later one first in the project's order of events.
std::vector<std::string> PlainDeck() {
  std::vector<std::string> lines{Job, "TITLE   Variants"};
  for (const std::string& line : ChannelTable()) lines.push_back(line);
  for (const std::string& line :
       {Columns({{1, "3"}, {4, "STRUCT"}, {16, "01"}}), Data("", "200.0", "0.0", "0.0"),
        Data("", "202.0", "500.0", "200.0"), Data("", "204.0", "5000.0", "500.0"), EndTable,
        Columns({{1, "5"}, {4, "RAINFL"}, {11, "7"}, {25, "6.0"}}), Data("0", "0.2", "0.6", "0.9", "1"),
        EndTable, Standard(1, "RUNOFF", "001", 0, 0, 1, "1.0", "80.", "1.0"),
        Standard(3, "REACH", "002", 1, 0, 2, "2000."), Standard(2, "RESVOR", "", 2, 0, 3, "200.0", "", "", "01"),
        ComputLabelled("4.0", "7", "10"), ComputLabelled("5.0", "2", "02")})
    lines.push_back(line);
  return lines;
}

std::string JoinedDeck(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// The [NODE] sections of a project text: what the deck's cards made, apart from notes.
TStringList NodeSections(const std::string& text) {
  TStringList lines = SplitTextLines(text);
  const auto first = std::find(lines.begin(), lines.end(), "[NODE]");
  return TStringList(first, lines.end());
}

class Import20DosTest : public ImportTest {
protected:
  // Imports the deck into "Deck.pxp" and opens that file; fails the test on a fatal error.
  std::unique_ptr<TProject> ImportAndOpen(const std::string& deckText,
                                          TTR20ImportResult* result = nullptr) {
    // Each deck into a folder without the data files an earlier one wrote, which the import would
    // ask about before replacing them.
    for (const char* name : {"Deck.pxr", "Deck Dimhyd.puh"}) std::filesystem::remove(Folder.Path + name);
    const std::string deck = Write("Deck.dat", deckText);
    const TTR20ImportResult outcome = ImportTR20ToFile(deck, ProjectFile(), nullptr);
    if (result) *result = outcome;
    ExpectSavedUnchanged();
    auto project = std::make_unique<TProject>();
    EXPECT_TRUE(project->OpenProject(ProjectFile(), false)) << Shown();
    return project;
  }
  // The imported project opened and saved as it stands: the first save changes nothing.
  void ExpectSavedUnchanged() {
    const std::string imported = ReadTestFile(ProjectFile());
    TProject project;
    ASSERT_TRUE(project.OpenProject(ProjectFile(), false)) << Shown();
    ASSERT_TRUE(project.Save(true));
    project.UnlockFile();
    EXPECT_EQ(ReadTestFile(ProjectFile()), imported);
  }
  std::string ProjectFile() const { return Folder.Path + "Deck.pxp"; }

  static TNode* Named(const TProject& project, const std::string& name) {
    for (TNode* node : project.Nodes)
      if (node->Name == name) return node;
    return nullptr;
  }
};

// 1 square mile at CN 80 with Tc 1 h drains through a channel into a reservoir under 5 in of
// Type II rain.
TEST_F(Import20DosTest, RunoffReachAndReservoirCalculateAsTheDeckDescribes) {
  std::string deck = DeckText({Job});
  for (const std::string& line : ChannelTable()) deck += line + "\r\n";
  deck += DeckText({
      Columns({{1, "3"}, {4, "STRUCT"}, {16, "01"}}),
      Data("", "200.0", "0.0", "0.0"),
      Data("", "202.0", "50.0", "20.0"),
      Data("", "204.0", "200.0", "50.0"),
      Data("", "206.0", "450.0", "90.0"),
      Data("", "208.0", "800.0", "140.0"),
      Data("", "210.0", "1200.0", "200.0"),
      EndTable,
      Standard(1, "RUNOFF", "001", 0, 0, 1, "1.0", "80.", "1.0"),
      Standard(3, "REACH", "002", 1, 0, 2, "2000."),
      Standard(2, "RESVOR", "", 2, 0, 3, "200.0", "", "", "01"),
      Comput("5.0")});
  TTR20ImportResult result;
  auto project = ImportAndOpen(deck, &result);
  EXPECT_EQ(result.FailureMessage, "");
  EXPECT_EQ(result.Skipped, 0);
  ASSERT_EQ(project->Nodes.Count(), 3);

  auto* subcat = dynamic_cast<TSubcat*>(Named(*project, "Xsect 1"));
  TNode* reach = Named(*project, "Xsect 2");
  TNode* pond = Named(*project, "Struc 1");
  ASSERT_TRUE(subcat && reach && pond);
  EXPECT_EQ(subcat->GetOutflowTarget(1), reach->Number);
  EXPECT_EQ(reach->GetOutflowTarget(1), pond->Number);
  EXPECT_EQ(pond->GetOutflowTarget(1), "");
  ASSERT_EQ(project->RainEvents.Count(), 1);
  const TRainEvent& event = *project->RainEvents.GetEvent(0);
  EXPECT_EQ(event.Name, "Comput-01");
  EXPECT_EQ(event.StormType, "Type II 24-hr");
  EXPECT_NEAR(event.StormDepth, 5.0 / 12, 1e-14) << "as written, to 15 digits";
  EXPECT_EQ(project->TimeSpanStart, 0);
  EXPECT_EQ(project->TimeSpanEnd, 400 * 360);

  ASSERT_TRUE(project->SelectEvent("Comput-01"));
  ASSERT_TRUE(project->CalculateAll()) << Shown();
  // TR-55 eq. 2-3 and 2-4: S = 1000/80 - 10 = 2.5 in, Q = (5 - 0.5)^2 / (5 + 2) = 2.893 in over
  // 1 sq mi: 6.72e6 cu ft. The convolution keeps the excess volume (1 % for the run's end).
  const double runoff = (5 - 0.5) * (5 - 0.5) / (5 + 2.0);
  const double volume = runoff / 12 * SquareFeetPerSquareMile;
  EXPECT_NEAR(subcat->GetOutflow(1).GetVolume().Value, volume, 0.01 * volume);
  EXPECT_NEAR(volume, 6.72e6, 0.01 * 6.72e6);
  // TR-55 graphical method (eq. 4-1, 4-2): Ia/P = 0.1 and Tc = 1 h on Type II give
  // qu = 10^2.55323 = 357.5 csm/in, so qp = 357.5 x 1 x 2.893 = 1034 cfs; the unit hydrograph
  // stays within 10 % of it.
  const double graphical = std::pow(10.0, 2.55323) * runoff;
  EXPECT_NEAR(subcat->GetOutflow(1).GetPeak().Value, graphical, 0.10 * graphical);
  // The channel stores and gives back: volume kept within 1 %.
  const double reachIn = reach->Inflow->GetVolume().Value;
  EXPECT_NEAR(reach->GetOutflow(1).GetVolume().Value, reachIn, 0.01 * reachIn);
  // The reservoir attenuates.
  EXPECT_LT(pond->GetOutflow(1).GetPeak().Value, 0.9 * pond->Inflow->GetPeak().Value);

  // Saved and opened again, the project reads back to the same text.
  ASSERT_TRUE(project->Save(true));
  project->UnlockFile();
  const std::string saved = ReadTestFile(ProjectFile());
  TProject reread;
  ASSERT_TRUE(reread.OpenProject(ProjectFile(), false)) << Shown();
  EXPECT_EQ(reread.Nodes.Count(), 3);
  ASSERT_TRUE(reread.Save(true));
  EXPECT_EQ(ReadTestFile(ProjectFile()), saved);
}

// A computation card that stretches the Type II storm to 48 hours: the whole storm falls within
// the time span, so the runoff volume is TR-55's for all 5 in (eq. 2-3, 2-4: S = 2.5 in,
// Q = 4.5^2 / 7 = 2.893 in over 1 sq mi: 6.72e6 cu ft); cut at 40 hours it came out 8 % short.
TEST_F(Import20DosTest, AStormLongerThanTheUsualSpanIsComputedToItsEnd) {
  auto project = ImportAndOpen(DeckText({Job, Standard(1, "RUNOFF", "001", 0, 0, 1, "1.0", "80.", "1.0"),
                                         Columns({{1, "7"}, {4, "COMPUT"}, {11, "7"}, {25, "0.0"}, {37, "5.0"},
                                                  {49, "48"}, {61, "2"}, {63, "2"}, {70, "01"}})}));
  ASSERT_TRUE(project->SelectEvent("Comput-01"));
  ASSERT_TRUE(project->CalculateAll()) << Shown();
  auto* subcat = dynamic_cast<TSubcat*>(Named(*project, "Xsect 1"));
  ASSERT_NE(subcat, nullptr);
  const double volume = (5 - 0.5) * (5 - 0.5) / (5 + 2.0) / 12 * SquareFeetPerSquareMile;
  EXPECT_NEAR(subcat->GetOutflow(1).GetVolume().Value, volume, 0.01 * volume);
  for (int i = 0; i < subcat->MessageCount(); ++i) EXPECT_THAT(subcat->GetMessage(i), Not(HasSubstr("[72]")));
  // The same project cut back to 40 hours says the rain it leaves out.
  project->TimeSpanEnd = 40 * 3600;
  project->Changed(false, true, true);
  ASSERT_TRUE(project->CalculateAll()) << Shown();
  EXPECT_LT(subcat->GetOutflow(1).GetVolume().Value, 0.95 * volume);
  bool said = false;
  for (int i = 0; i < subcat->MessageCount(); ++i)
    said |= subcat->GetMessage(i).starts_with("[72] Warning: Rain falls past the end of the time span (");
  EXPECT_TRUE(said);
  project->UnlockFile();
}

// A computation's start time is where the deck starts computing on the rain table's clock, and a
// start after the rain's cut the runoff before it without a word until a calculation. The time
// span starts with the rain instead and holds the storm and its hydrographs' fall (16 h, or five
// times the longest Tc), so 5 in on 1 sq mi of CN 80 runs off TR-55's volume in every case
// (eq. 2-3, 2-4: S = 2.5 in, Q = 4.5^2 / 7 = 2.893 in).
TEST_F(Import20DosTest, StormsAreComputedWholeWhateverTheComputationsStart) {
  const auto comput = [](const std::string& start, const std::string& table) {
    return Columns({{1, "7"}, {4, "COMPUT"}, {11, "7"}, {25, start}, {37, "5.0"}, {49, "1.0"}, {61, table},
                    {63, "2"}, {70, "01"}});
  };
  const auto runoff = [](const std::string& tcHours) {
    return Standard(1, "RUNOFF", "001", 0, 0, 1, "1.0", "80.", tcHours);
  };
  struct TCase {
    const char* Name;
    std::string Deck;
    double SpanHours;  // TR-20's 400 steps, or the rain and the fall when longer
    int ComputLine;  // 0: the computation starts with the rain
  };
  const TCase cases[] = {
      {"10 h into Type II", DeckText({Job, runoff("1.0"), comput("10.0", "2")}), 40, 3},
      {"30 h, after a 0.9-hour table",
       DeckText({Job, Columns({{1, "5"}, {4, "RAINFL"}, {11, "7"}, {25, "0.1"}}),
                 Data("0", "0.05", "0.15", "0.3", "0.5"), Data("0.7", "0.85", "0.93", "0.98", "1"), EndTable,
                 runoff("1.0"), comput("30.0", "7")}),
       40, 7},
      {"steps of 0.05 h: 400 of them end before Type II does",
       DeckText({Job, Columns({{1, "7"}, {4, "INCREM"}, {11, "6"}, {25, "0.05"}}), runoff("1.0"),
                 comput("0.0", "2")}),
       40, 0},
      {"a Tc of 6 h, whose hydrograph falls for 30 h", DeckText({Job, runoff("6.0"), comput("0.0", "2")}), 54, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTR20ImportResult result;
    auto project = ImportAndOpen(c.Deck, &result);
    ASSERT_EQ(result.FailureMessage, "");
    const auto said = std::find_if(result.Messages.begin(), result.Messages.end(), [](const std::string& message) {
      return message.find("the computation starts at") != std::string::npos;
    });
    if (c.ComputLine > 0) {
      ASSERT_NE(said, result.Messages.end());
      EXPECT_THAT(*said, HasSubstr("Line " + IntToStr(c.ComputLine) + ": the computation starts at "));
      EXPECT_THAT(*said, HasSubstr("after the rain starts (0 h); the time span starts at 0 h instead"));
    } else {
      EXPECT_EQ(said, result.Messages.end());
    }
    EXPECT_EQ(project->TimeSpanStart, 0);
    EXPECT_NEAR(project->TimeSpanEnd, c.SpanHours * 3600, 1e-6);
    auto* subcat = dynamic_cast<TSubcat*>(Named(*project, "Xsect 1"));
    ASSERT_NE(subcat, nullptr);
    ASSERT_TRUE(project->SelectEvent("Comput-01"));
    ASSERT_TRUE(project->CalculateAll()) << Shown();
    const double volume = (5 - 0.5) * (5 - 0.5) / (5 + 2.0) / 12 * SquareFeetPerSquareMile;
    // The convolution keeps the excess: 0.1 % is far below what a cut start or fall loses.
    EXPECT_NEAR(subcat->GetOutflow(1).GetVolume().Value, volume, 0.001 * volume);
    project->UnlockFile();
  }
}

// A JOB card is read in any case, its words apart by any number of blanks, as every card's name.
TEST_F(Import20DosTest, JobCardsInAnyCaseAndSpacing) {
  std::vector<std::string> lines = PlainDeck();
  ImportAndOpen(JoinedDeck(lines))->UnlockFile();
  const TStringList plainNodes = NodeSections(ReadTestFile(ProjectFile()));
  const std::string plainRainfall = ReadTestFile(Folder.Path + "Deck.pxr");
  for (const std::string job : {"job tr-20", "JOB  TR-20", "Job   Tr-20       fullprint"}) {
    SCOPED_TRACE(job);
    lines.front() = job;
    TTR20ImportResult result;
    auto project = ImportAndOpen(JoinedDeck(lines), &result);
    ASSERT_EQ(result.FailureMessage, "");
    EXPECT_EQ(NodeSections(ReadTestFile(ProjectFile())), plainNodes);
    EXPECT_EQ(ReadTestFile(Folder.Path + "Deck.pxr"), plainRainfall);
    EXPECT_THAT(project->Notes, Contains(job));
    project->UnlockFile();
  }
}

// The project a deck replaces keeps its unsaved work: the import is refused, nothing written.
TEST_F(Import20DosTest, AProjectKeepingUnsavedWorkIsNotReplaced) {
  WriteTestFile(ProjectFile(), "old project");
  const std::string backup = BesideBackupFileName(ProjectFile(), 1);
  WriteTestFile(backup, "unsaved work");
  const std::string deck = Write("Deck.dat", JoinedDeck(PlainDeck()));
  const auto before = FolderEntries(Folder.Path);
  const TTR20ImportResult result = ImportTR20ToFile(deck, ProjectFile(), nullptr);
  EXPECT_THAT(result.FailureMessage, HasSubstr("unsaved work in its backup " + backup));
  EXPECT_EQ(FolderEntries(Folder.Path), before);
  EXPECT_EQ(ReadTestFile(backup), "unsaved work");
  EXPECT_EQ(ReadTestFile(ProjectFile()), "old project");
}

// A project the user chose to replace stands until the new one is written whole: a write that
// fails (a file-size limit, as a full disk) leaves it and its table as they were.
TEST_F(Import20DosTest, AReplacedProjectStandsUntilTheNewOneIsWhole) {
  WriteTestFile(ProjectFile(), "old project");
  WriteTestFile(Folder.Path + "Deck~AllNodes.csv", "old table");
  const std::string deck =
      Write("Deck.dat", JoinedDeck({Job, Standard(1, "RUNOFF", "001", 0, 0, 1, "1.0", "80.", "1.0"), Comput("5.0")}));
  const auto before = FolderEntries(Folder.Path);
  TTR20ImportResult result;
  {
    TFileSizeLimitScope full(64);  // far less than the project's text
    result = ImportTR20ToFile(deck, ProjectFile(), nullptr);
  }
  EXPECT_THAT(result.FailureMessage, HasSubstr(std::strerror(EFBIG)));
  EXPECT_EQ(FolderEntries(Folder.Path), before);
  EXPECT_EQ(ReadTestFile(ProjectFile()), "old project");
  EXPECT_EQ(ReadTestFile(Folder.Path + "Deck~AllNodes.csv"), "old table");
}

// The rainfall file a deck's table makes replaces a file of that name beside the project only when
// the user says so: another project there may run on it. No, the default, imports nothing.
TEST_F(Import20DosTest, ADecksRainfallFileReplacesTheUsersOwnOnlyWhenAsked) {
  const std::string rainfall = Folder.Path + "Deck.pxr";
  const std::string users = "Name=Deck\r\nComment=the user's own, which another project runs on\r\n";
  WriteTestFile(rainfall, users);
  const std::string deck = Write("Deck.dat", JoinedDeck(PlainDeck()));
  const auto before = FolderEntries(Folder.Path);
  Dialogs.Answer(mrNo);
  EXPECT_THROW(ImportTR20ToFile(deck, ProjectFile(), nullptr), EImportCancelled);
  ASSERT_EQ(Dialogs.Requests.size(), 1u);
  EXPECT_THAT(Dialogs.Requests[0].Text, HasSubstr("\r" + rainfall + "\r"));
  EXPECT_EQ(Dialogs.Requests[0].DefaultButton, mrNo);
  EXPECT_EQ(FolderEntries(Folder.Path), before);
  EXPECT_EQ(ReadTestFile(rainfall), users);

  Dialogs.Answer(mrYes);
  ASSERT_EQ(ImportTR20ToFile(deck, ProjectFile(), nullptr).FailureMessage, "");
  EXPECT_NE(ReadTestFile(rainfall), users);
  EXPECT_TRUE(FileExists(ProjectFile()));
  // The same table again replaces nothing of the user's: nothing asked.
  Dialogs.Requests.clear();
  ASSERT_EQ(ImportTR20ToFile(deck, ProjectFile(), nullptr).FailureMessage, "");
  EXPECT_TRUE(Dialogs.Requests.empty()) << Shown();
}

// Variants of a deck, each with what the new project must show.
TEST_F(Import20DosTest, DeckVariants) {
  struct TCase {
    const char* Name;
    std::string Deck;
    std::function<void(const TProject&, const TTR20ImportResult&)> Check;
  };
  const std::string runoffA = Standard(1, "RUNOFF", "001", 0, 0, 1, "0.5", "80.", "1.0");
  const std::string runoffB = Standard(1, "RUNOFF", "003", 0, 0, 2, "0.5", "70.", "1.0");
  std::string channel;
  for (const std::string& line : ChannelTable()) channel += line + "\r\n";
  const TCase cases[] = {
      {"an add whose output is its first input keeps both flows",
       DeckText({Job, runoffA, runoffB, Standard(4, "ADDHYD", "", 1, 2, 1, ""),
                 Standard(3, "REACH", "002", 1, 0, 3, "100.")}) + channel,
       [](const TProject& project, const TTR20ImportResult&) {
         const TNode* reach = Named(project, "Xsect 2");
         ASSERT_NE(reach, nullptr);
         EXPECT_EQ(Named(project, "Xsect 1")->GetOutflowTarget(1), reach->Number);
         EXPECT_EQ(Named(project, "Xsect 3")->GetOutflowTarget(1), reach->Number);
       }},
      {"a move whose output is its input keeps the flow",
       DeckText({Job, runoffA, Standard(5, "SAVMOV", "", 1, 0, 1, ""),
                 Standard(3, "REACH", "002", 1, 0, 3, "100.")}),
       [](const TProject& project, const TTR20ImportResult&) {
         EXPECT_EQ(Named(project, "Xsect 1")->GetOutflowTarget(1),
                   Named(project, "Xsect 2")->Number);
       }},
      {"an insert mid-deck copies the rest into the notes and converts nothing after it",
       DeckText({Job, runoffA, Columns({{1, "7"}, {4, "INSERT"}, {11, "2"}}), runoffB}),
       [runoffB](const TProject& project, const TTR20ImportResult& result) {
         EXPECT_EQ(project.Nodes.Count(), 1);
         EXPECT_EQ(result.Skipped, 1);
         EXPECT_THAT(project.Notes, Contains("INSERT/ALTER/DELETE not supported"));
         EXPECT_THAT(project.Notes, Contains(runoffB));
       }},
      {"a reach whose table is missing is named and still made",
       DeckText({Job, runoffA, Standard(3, "REACH", "005", 1, 0, 2, "100.")}),
       [](const TProject& project, const TTR20ImportResult& result) {
         EXPECT_NE(Named(project, "Xsect 5"), nullptr);
         EXPECT_THAT(project.Notes, Contains("Xsect 5 not found"));
         EXPECT_EQ(result.Skipped, 1);
       }},
      {"two runoffs of one identifier: only the second reaches the next user",
       DeckText({Job, runoffA, Standard(1, "RUNOFF", "003", 0, 0, 1, "0.5", "70.", "1.0"),
                 Standard(3, "REACH", "002", 1, 0, 2, "100.")}),
       [](const TProject& project, const TTR20ImportResult& result) {
         EXPECT_EQ(Named(project, "Xsect 1")->GetOutflowTarget(1), "");
         EXPECT_EQ(Named(project, "Xsect 3")->GetOutflowTarget(1),
                   Named(project, "Xsect 2")->Number);
         // The first one's flow reaches no node: said, with both cards.
         EXPECT_THAT(result.Messages, Contains("Line 3 puts out hydrograph identifier 1 again before a card took "
                                               "the hydrograph of line 2, which so reaches no node"));
       }},
      {"two added hydrographs never used end in one junction link",
       DeckText({Job, runoffA, runoffB, Standard(4, "ADDHYD", "", 1, 2, 3, "")}),
       [](const TProject& project, const TTR20ImportResult&) {
         const TNode* junction = Named(project, "AddHyd");
         ASSERT_NE(junction, nullptr);
         EXPECT_EQ(Named(project, "Xsect 1")->GetOutflowTarget(1), junction->Number);
         EXPECT_EQ(Named(project, "Xsect 3")->GetOutflowTarget(1), junction->Number);
       }},
      {"a diversion supersedes earlier holders of its output identifiers",
       DeckText({Job, runoffB, runoffA,
                 Standard(6, "DIVERT", "001", 1, 2, 3, "100.", "1.0"),
                 Standard(3, "REACH", "002", 2, 0, 4, "100.")}),
       [](const TProject& project, const TTR20ImportResult&) {
         const TNode* divert = Named(project, "Divert Xsect 1");
         ASSERT_NE(divert, nullptr);
         EXPECT_EQ(Named(project, "Xsect 1")->GetOutflowTarget(1), divert->Number);
         EXPECT_EQ(divert->GetOutflowTarget(1), Named(project, "Xsect 2")->Number);
         EXPECT_EQ(Named(project, "Xsect 3")->GetOutflowTarget(1), "") << "counted twice";
       }},
      {"a diversion by rating tables is a pond with a device for each outflow",
       DeckText({Job}) + channel +
           DeckText({runoffA, Standard(6, "DIVERT", "002", 1, 2, 3, "0", "0.5", "3")}),
       [](const TProject& project, const TTR20ImportResult& result) {
         const TNode* divert = Named(project, "Divert Xsect 2/3");
         ASSERT_NE(divert, nullptr);
         EXPECT_EQ(divert->Type, ntPond);
         EXPECT_DOUBLE_EQ(divert->AreaMult, 0.5);
         EXPECT_THAT(project.Notes, Contains("Xsect 3 not found"));
         EXPECT_EQ(result.Skipped, 1);
       }},
      {"a dimensionless hydrograph table becomes the project's unit hydrograph",
       DeckText({Job, Columns({{1, "4"}, {4, "DIMHYD"}}), Data("0.0", "0.1", "0.3", "0.6", "1.0"),
                 Data("0.6", "0.2", "0.0", "0.0", "0.0"), EndTable}),
       [](const TProject& project, const TTR20ImportResult& result) {
         EXPECT_EQ(project.UH, "Deck Dimhyd");
         EXPECT_EQ(SplitTextLines(ReadTestFile(project.Path + "Deck Dimhyd.puh")),
                   (TStringList{"Name=Deck Dimhyd", "Comment=Imported from TR-20 DIMHYD table",
                                "Inten= 0 0.1 0.3 0.6 1", "Inten= 0.6 0.2 0"}));
         // Applied, and said so: its cards are not read again as cards skipped.
         EXPECT_EQ(result.Skipped, 0);
         EXPECT_THAT(result.Messages,
                     Contains("Lines 2-5: DIMHYD table, 8 ordinates, is the project's unit hydrograph Deck Dimhyd"));
         EXPECT_THAT(result.Messages, Not(Contains(HasSubstr("Skipped"))));
         EXPECT_THAT(project.Notes, Not(Contains(HasSubstr("NOT PROCESSED"))));
       }},
      // A curve at rest may stay so for a card or more: no row pasted twice.
      {"a rainfall table level at its total over two cards",
       DeckText({Job, Columns({{1, "5"}, {4, "RAINFL"}, {11, "7"}, {25, "6.0"}}), Data("0", "0.2", "0.6", "0.9", "1"),
                 Data("1", "1", "1", "1", "1"), Data("1", "1", "1", "1", "1"), EndTable}),
       [](const TProject& project, const TTR20ImportResult& result) {
         EXPECT_EQ(result.FailureMessage, "");
         EXPECT_THAT(SplitTextLines(ReadTestFile(project.Path + "Deck.pxr")), Contains("Depth= 1 1 1 1 1"));
       }},
      {"a dimensionless hydrograph at rest before its rise and after its fall",
       DeckText({Job, Columns({{1, "4"}, {4, "DIMHYD"}}), Data("0", "0", "0", "0", "0"),
                 Data("0.1", "0.3", "1.0", "0.6", "0.2"), Data("0", "0", "0", "0", "0"), EndTable}),
       [](const TProject& project, const TTR20ImportResult& result) {
         EXPECT_EQ(result.FailureMessage, "");
         EXPECT_EQ(project.UH, "Deck Dimhyd");
       }},
      // A runoff card given again after a card took its hydrograph makes a second subcatchment of
      // its cross-section, whose flow no card takes: said with both cards, and where the flow ends.
      {"a runoff card given again after its hydrograph was taken",
       JoinedDeck(WithLineAgain(PlainDeck(), 19, 21)),
       [](const TProject& project, const TTR20ImportResult& result) {
         int subcats = 0;
         for (const TNode* node : project.Nodes) subcats += node->Name == "Xsect 1" && node->Type == ntSubcat;
         EXPECT_EQ(subcats, 2);
         EXPECT_THAT(result.Messages, Contains("Line 22: RUNOFF makes a second Xsect 1 (line 19 made the first): both "
                                               "are kept"));
         EXPECT_THAT(result.Messages, Contains("The deck's flow ends at 2 nodes, whose hydrographs no card takes: "
                                               "Struc 1 (hydrograph identifier 3, line 21) and Xsect 1 (hydrograph "
                                               "identifier 1, line 22)"));
       }},
      // A card of a name the reader knows, without its code, is refused (CardsAreReadByTheirColumns).
      {"a card without a code in its first two columns is reported, not passed over",
       DeckText({Job, "   OTHER  1 001"}),
       [](const TProject& project, const TTR20ImportResult& result) {
         EXPECT_EQ(result.Skipped, 1);
         EXPECT_THAT(project.Notes, Contains("Skipped    OTHER  1 001"));
         EXPECT_THAT(result.Messages, Not(Contains("Deck.dat read whole")));
       }},
      // A blank column says what it stands for and the storm the event so runs.
      {"a computation without its rainfall table and moisture condition",
       DeckText({Job, runoffA, Columns({{1, "7"}, {4, "COMPUT"}, {11, "7"}, {25, "0.0"}, {37, "4.0"}, {49, "1.0"},
                                        {70, "01"}})}),
       [](const TProject& project, const TTR20ImportResult& result) {
         EXPECT_THAT(result.Messages, Contains("Line 3: no rainfall table in column 61: event Comput-01 runs table 2, "
                                               "rain of 4 in over 24 h from rainfall table 2 (Type II 24-hr), AMC 2"));
         EXPECT_THAT(result.Messages, Contains(HasSubstr("Line 3: no moisture condition in column 63: event "
                                                         "Comput-01 runs AMC 2, rain of 4 in over 24 h")));
         ASSERT_EQ(project.RainEvents.Count(), 1);
         EXPECT_EQ(project.RainEvents.GetEvent(0)->StormType, "Type II 24-hr");
       }},
      {"a computation without its duration",
       DeckText({Job, runoffA, Columns({{1, "7"}, {4, "COMPUT"}, {11, "7"}, {25, "0.0"}, {37, "4.0"}, {61, "2"},
                                        {63, "2"}, {70, "01"}})}),
       [](const TProject& project, const TTR20ImportResult& result) {
         EXPECT_THAT(result.Messages, Contains("Line 3: no duration in columns 49-60: event Comput-01 runs its "
                                               "rainfall table's own, rain of 4 in over 24 h from rainfall table 2 "
                                               "(Type II 24-hr), AMC 2"));
         ASSERT_EQ(project.RainEvents.Count(), 1);
       }},
      // 1.0 stands for a table's own depth only where the table gives depths.
      {"a computation of 1.0 in on a dimensionless standard table is an inch",
       DeckText({Job, runoffA, Comput("1.0")}),
       [](const TProject& project, const TTR20ImportResult&) {
         ASSERT_EQ(project.RainEvents.Count(), 1);
         EXPECT_NEAR(project.RainEvents.GetEvent(0)->StormDepth, 1.0 / 12, 1e-15);
       }},
      {"a computation of 1.0 in on the deck's own dimensionless table is an inch",
       DeckText({Job, Columns({{1, "5"}, {4, "RAINFL"}, {11, "7"}, {25, "6.0"}}), Data("0", "0.2", "0.6", "0.9", "1"),
                 EndTable, runoffA, Comput("1.0", "7")}),
       [](const TProject& project, const TTR20ImportResult&) {
         ASSERT_EQ(project.RainEvents.Count(), 1);
         EXPECT_NEAR(project.RainEvents.GetEvent(0)->StormDepth, 1.0 / 12, 1e-15);
       }},
      {"a title and an end card in lower case are read as the cards they are",
       DeckText({Job, "title   lower-case deck", runoffA, Comput("5.0"), "  endcmp 1", "  endjob 2"}),
       [](const TProject& project, const TTR20ImportResult& result) {
         EXPECT_EQ(result.Skipped, 0);
         EXPECT_THAT(project.Notes, Contains("title   lower-case deck"));
         EXPECT_THAT(result.Messages, Contains("Deck.dat read whole"));
       }},
      // Without a computation the subcatchments have no storm: said at the import, which names the
      // file, rather than at every calculation after it.
      {"a deck without a computation",
       DeckText({Job, runoffA, "  ENDJOB"}),
       [](const TProject& project, const TTR20ImportResult& result) {
         EXPECT_EQ(project.RainEvents.Count(), 0);
         EXPECT_THAT(result.Messages, Contains("Deck.dat computes no storm (no COMPUT card or storm of its own): no "
                                               "rainfall event was imported, and its subcatchments have none to run "
                                               "until the project is given one"));
       }},
      // A 48-hour storm: the time span runs to its end and 16 hours past it.
      {"a computation of 48 hours gets a time span that covers it",
       DeckText({Job, runoffA,
                 Columns({{1, "7"}, {4, "COMPUT"}, {11, "7"}, {25, "0.0"}, {37, "5.0"}, {49, "48"}, {61, "2"},
                          {63, "2"}, {70, "01"}})}),
       [](const TProject& project, const TTR20ImportResult& result) {
         EXPECT_EQ(project.TimeSpanEnd, 64 * 3600);
         EXPECT_THAT(result.Messages, Contains("Time span 0 h to 64 h: it covers the longest storm, Comput-01 "
                                               "(line 3), which rains for 48 h, and 16 h more for its "
                                               "hydrographs to fall"));
       }},
      {"a deck of its header alone notes the import and the header",
       DeckText({"", Job}),
       [](const TProject& project, const TTR20ImportResult& result) {
         EXPECT_EQ(project.Nodes.Count(), 0);
         EXPECT_EQ(result.FailureMessage, "");
         EXPECT_EQ(result.Messages, TStringList{"Deck.dat has no ENDJOB card: read to its last line, line 2; "
                                                "cards after it would be missing if the file was cut short"});
         EXPECT_THAT(project.Notes, Contains(HasSubstr("Imported TR-20 file ")));
         EXPECT_THAT(project.Notes, Contains(Job));
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTR20ImportResult result;
    auto project = ImportAndOpen(c.Deck, &result);
    c.Check(*project, result);
    project->UnlockFile();
  }
}

// Decks the import cannot finish: the message names what is wrong, the file and its line.
TEST_F(Import20DosTest, FatalErrorsAreNamedWithTheirLine) {
  struct TCase {
    const char* Name;
    std::string Deck;
    const char* Message;
  };
  const TCase cases[] = {
      {"a JOB card of another program", DeckText({"JOB TR20", "6 RUNOFF"}), "Missing JOB header in "},
      {"a deck without its JOB card", DeckText({"TITLE   no job", "6 RUNOFF"}), "Missing JOB header in "},
      {"blank file", DeckText({"", ""}), "File is empty: "},
      {"table without end card", DeckText({Job, Columns({{1, "2"}, {4, "XSECTN"}, {13, "002"}})}),
       "Missing ENDTBL statement for the table of line 2 in "},
      {"a discharge divisor of 0",
       DeckText({Job, Columns({{1, "2"}, {4, "XSECTN"}, {13, "002"}}), Data("", "100", "0", "0"),
                 Data("", "101", "10", "5"), EndTable}),
       "Discharge divisor of Xsect 2 is 0 in "},
      {"an out-of-range diversion table",
       DeckText({Job, Standard(6, "DIVERT", "001", 1, 2, 3, "0", "0.5", "1e12")}),
       "Invalid cross-section number 1000000000000 in "},
      {"an area share above 1", DeckText({Job, Standard(6, "DIVERT", "001", 1, 2, 3, "10", "2")}),
       "Invalid area share 2 in "},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string deck = Write("Bad.dat", c.Deck);
    const TTR20ImportResult result = ImportTR20ToFile(deck, Folder.Path + "Bad.pxp", nullptr);
    EXPECT_THAT(result.FailureMessage, HasSubstr(c.Message));
    EXPECT_THAT(result.FailureMessage, HasSubstr(deck));
  }
}

// A hydrograph read from the deck: five ordinates a card.
TEST_F(Import20DosTest, ReadHydrographBecomesAManualLink) {
  const std::string readhd = Columns({{1, "7"}, {4, "READHD"}, {11, "9"}, {13, "0.0"},
                                      {25, "0.1"}, {37, "0.5"}, {73, "GAUGE"}});
  auto project = ImportAndOpen(DeckText({Job, Columns({{1, "7"}, {4, "IDENT"}, {11, "8"}, {17, "4"}}),
                                         readhd, Data("0", "10", "30", "10", "0"), EndTable,
                                         Comput("5.0")}));
  auto* link = dynamic_cast<TLink*>(Named(*project, "READHD GAUGE"));
  ASSERT_NE(link, nullptr);
  ASSERT_TRUE(project->SelectEvent("Comput-01"));
  ASSERT_TRUE(link->EnsureCalculated()) << Shown();
  EXPECT_DOUBLE_EQ(link->GetOutflow(1).GetPeak().Value, 30);
}

// Without a time step the hydrograph would pass nothing: it is reported and skipped.
TEST_F(Import20DosTest, ReadHydrographWithoutATimeStepIsSkipped) {
  const std::string readhd = Columns({{1, "7"}, {4, "READHD"}, {11, "9"}, {13, "0.0"}, {37, "0.5"}});
  TTR20ImportResult result;
  auto project = ImportAndOpen(DeckText({Job, readhd, Data("0", "10", "30", "10", "0"), EndTable}),
                               &result);
  EXPECT_EQ(project->Nodes.Count(), 0);
  EXPECT_EQ(result.Skipped, 1);
  EXPECT_THAT(project->Notes, Contains(HasSubstr("READHD without a time step skipped")));
  // At its own line, not its table's end card's.
  EXPECT_THAT(result.Messages, Contains(HasSubstr("Line 2: READHD without a time step skipped")));
}

// A rainfall table becomes a curve of the project's own rainfall file; the computation card
// selects it by its table number.
TEST_F(Import20DosTest, RainfallTableWritesACurveAndTheComputationUsesIt) {
  const std::string rainfl = Columns({{1, "5"}, {4, "RAINFL"}, {11, "7"}, {25, "6.0"}});
  auto project = ImportAndOpen(DeckText({Job, rainfl, Data("0", "0.5", "1", "1", "1"), EndTable,
                                         Comput("4.0", "7")}));
  const TStringList lines = SplitTextLines(ReadTestFile(Folder.Path + "Deck.pxr"));
  const TStringList expected{"Name=Deck", "Comment=Imported from TR-20 file Deck",
                             "Smoothing=False", "", "Curve=Rainfl-7", "Duration=12",
                             "Depth= 0 0.5 1"};
  EXPECT_EQ(lines, expected);
  ASSERT_EQ(project->RainEvents.Count(), 1);
  EXPECT_EQ(project->RainEvents.GetEvent(0)->StormType, "Deck");
  EXPECT_EQ(project->RainEvents.GetEvent(0)->StormCurve, "Rainfl-7");
}

// A table number given again holds for the computations after it: each computation keeps the
// curve it was read with.
TEST_F(Import20DosTest, ARainfallTableGivenAgainReplacesItForLaterComputations) {
  const std::string rainfl = Columns({{1, "5"}, {4, "RAINFL"}, {11, "7"}, {25, "6.0"}});
  TTR20ImportResult result;
  auto project = ImportAndOpen(DeckText({Job, rainfl, Data("0", "0.5", "1"), EndTable, Comput("4.0", "7"),
                                         rainfl, Data("0", "0.1", "1"), EndTable, Comput("5.0", "7")}),
                               &result);
  EXPECT_THAT(result.Messages, Contains("Rainfall table 7 of line 6 replaces the table of line 2 for the cards after it"));
  ASSERT_EQ(project->RainEvents.Count(), 2);
  EXPECT_EQ(project->RainEvents.GetEvent(0)->StormCurve, "Rainfl-7");
  EXPECT_EQ(project->RainEvents.GetEvent(1)->StormCurve, "Rainfl-7 (2)");
  // Half the rain by 6 h under the first table, a tenth under the second.
  const double fractions[] = {0.5, 0.1};
  for (int i = 0; i < 2; ++i) {
    const TRainEvent& event = *project->RainEvents.GetEvent(i);
    ASSERT_TRUE(project->SelectEvent(event.Name));
    EXPECT_NEAR(project->CumulativeRainfall(6 * 3600.0), fractions[i] * event.StormDepth, 1e-12);
  }
}

// Decks as they come from other programs and hand editing: cards pasted in with lone LF line
// ends into a CR LF deck, cards with trailing blanks, tabs and control characters, repeated
// computation labels. Nothing is lost and the first save changes nothing (ImportAndOpen).
TEST_F(Import20DosTest, DecksAsOtherProgramsWriteThem) {
  const std::string structure = DeckText({Columns({{1, "3"}, {4, "STRUCT"}, {16, "01"}})}) +
                                Data("", "200.0", "0.0", "0.0") + "\n" +
                                Data("", "202.0", "500.0", "200.0") + "\n" +
                                Data("", "204.0", "5000.0", "500.0") + "\r\n" + EndTable + "\r\n";
  const std::string deck =
      DeckText({Job, "TITLE   Pasted cards \t\x01  ", "X  an odd card\t "}) + structure +
      Standard(1, "RUNOFF", "001", 0, 0, 1, "0.5", "80.", "1.0") + "\n" +
      Standard(1, "RUNOFF", "003", 0, 0, 2, "0.5", "70.", "1.0") + "\n" +
      DeckText({Standard(4, "ADDHYD", "", 1, 2, 3, ""), Standard(2, "RESVOR", "", 3, 0, 4, "200.0", "", "", "01"),
                Columns({{1, "7"}, {4, "READHD"}, {11, "9"}, {13, "0.0"}, {25, "0.1"}, {37, "0.5"}}),
                Data("0", "10", "30", "10", "0"), EndTable, Comput("5.0"), Comput("6.0"), Comput("7.0")});
  TTR20ImportResult result;
  auto project = ImportAndOpen(deck, &result);
  EXPECT_EQ(result.FailureMessage, "");
  EXPECT_EQ(result.Skipped, 1);
  EXPECT_THAT(project->Notes, Contains("Skipped X  an odd card"));
  ASSERT_NE(Named(*project, "Xsect 1"), nullptr);
  ASSERT_NE(Named(*project, "Xsect 3"), nullptr) << "the second runoff card after an LF";
  const TNode* pond = Named(*project, "Struc 1");
  ASSERT_NE(pond, nullptr);
  EXPECT_EQ(Named(*project, "Xsect 3")->GetOutflowTarget(1), pond->Number);
  EXPECT_NE(Named(*project, "READHD"), nullptr);
  EXPECT_THAT(project->Notes, Contains("TITLE   Pasted cards"));
  ASSERT_EQ(project->RainEvents.Count(), 3);
  const char* names[] = {"Comput-01", "Comput-01 (2)", "Comput-01 (3)"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(project->RainEvents.GetEvent(i)->Name, names[i]);
    EXPECT_NEAR(project->RainEvents.GetEvent(i)->StormDepth, (5.0 + i) / 12, 1e-14);
  }
  EXPECT_THAT(result.Messages, Contains(HasSubstr("Event Comput-01 imported as Comput-01 (2)")));
  // The structure's three rows, two of them ended by a lone LF, give the pond its rating.
  ASSERT_TRUE(project->SelectEvent("Comput-01"));
  ASSERT_TRUE(project->CalculateAll()) << Shown();
  EXPECT_GT(pond->GetOutflow(1).GetPeak().Value, 0);
}

// A title card has no fields a tab could move: a tab in it is a blank of its note, and the deck
// reads whole.
TEST_F(Import20DosTest, ATabInATitleIsABlank) {
  std::vector<std::string> lines = PlainDeck();
  lines[1] = "TITLE\tSite\tplan";
  TTR20ImportResult result;
  auto project = ImportAndOpen(JoinedDeck(lines), &result);
  EXPECT_EQ(result.FailureMessage, "");
  ASSERT_NE(project, nullptr);
  EXPECT_THAT(project->Notes, Contains("TITLE Site plan"));
}

// Tables and cards no run could use, and values no project could hold or that are no numbers,
// are refused at their card, naming the file and the line: nothing is written.
TEST_F(Import20DosTest, UnusableTablesAreRefusedAtTheirCard) {
  const std::vector<std::string> plain = PlainDeck();
  const auto replaced = [&](const std::string& card, const std::string& by) {
    std::vector<std::string> lines = plain;
    *std::find(lines.begin(), lines.end(), card) = by;
    return JoinedDeck(lines);
  };
  const auto lineOf = [&](const std::string& card) {
    return static_cast<int>(std::find(plain.begin(), plain.end(), card) - plain.begin()) + 1;
  };
  const auto copied = [&](int line, int after) { return JoinedDeck(WithLineAgain(plain, line, after)); };
  const std::string resvor = Standard(2, "RESVOR", "", 2, 0, 3, "200.0", "", "", "01");
  const std::string reach = Standard(3, "REACH", "002", 1, 0, 2, "2000.");
  const std::string comput = ComputLabelled("4.0", "7", "10");
  const std::string storage = Data("", "204.0", "5000.0", "500.0");
  struct TCase {
    const char* Name;
    std::string Deck;
    const char* Message;
    int Line;
    std::string AfterLine = "";  // what the message says after the line's number
  };
  const TCase cases[] = {
      {"a DIMHYD table without values",
       DeckText({Job, Columns({{1, "4"}, {4, "DIMHYD"}}), EndTable}), "DIMHYD table refused: ", 2},
      {"a DIMHYD table of zeros",
       DeckText({Job, Columns({{1, "4"}, {4, "DIMHYD"}}), Data("0", "0", "0", "0", "0"), EndTable}),
       "DIMHYD table refused: ", 2},
      // Named at the card of the falling value, not at a line of the rainfall file made of it.
      {"an unused falling RAINFL table",
       DeckText({Job, "TITLE", Columns({{1, "5"}, {4, "RAINFL"}, {11, "7"}, {25, "6.0"}}),
                 Data("0", "0.1", "0.2", "0.3", "0.4"), Data("0.6", "0.5", "1"), EndTable}),
       "Rainfall curve Rainfl-7 refused: Mass curve can't decrease", 5},
      {"an INCREM of 0", DeckText({Job, Columns({{1, "7"}, {4, "INCREM"}, {11, "6"}, {25, "0"}})}),
       "Invalid time increment 0 in ", 2},
      {"an INCREM that is no number",
       DeckText({Job, Columns({{1, "7"}, {4, "INCREM"}, {11, "6"}, {25, "x"}})}),
       "Invalid number 'x' in columns 25-36 in ", 2},
      // Written, these would make a project the project reader refuses.
      {"a storage of 1.0E12 acre-feet", replaced(storage, Data("", "204.0", "5000.0", "1.0E12")),
       "Value out of range", lineOf(resvor)},
      {"a computation's depth of 8.3E298 in", replaced(comput, ComputLabelled("8.3E298", "7", "10")),
       "Value out of range", lineOf(comput)},
      {"a reach length of 1E16 ft", replaced(reach, Standard(3, "REACH", "002", 1, 0, 2, "1E16")),
       "Value out of range", lineOf(reach)},
      // A header value the read-back refuses is named by the card it came from, not the project.
      // Named at its own card, not at the first card that runs with it.
      {"a time increment of 1E14 hours",
       DeckText({Job, Columns({{1, "7"}, {4, "INCREM"}, {11, "6"}, {25, "1E14"}})}), "Value out of range: 1E14 in ",
       2},
      {"a time increment of 1E300 hours before a computation",
       DeckText({Job, Columns({{1, "7"}, {4, "INCREM"}, {11, "6"}, {25, "1E300"}}), Comput("5.0")}),
       "Value out of range: 1E300 in ", 2},
      {"a depth with a decimal comma", replaced(comput, ComputLabelled("6,000", "7", "10")),
       "Invalid number '6,000' in columns 37-48", lineOf(comput)},
      // A character the file's text cannot keep is shown by its code point, not as the "?" it reads as.
      {"a depth with a Unicode minus", replaced(comput,
                [] {
                  // Three bytes that read as one character: the fields after it keep their columns.
                  std::string card = ComputLabelled("\xE2\x88\x92" "6.0", "7", "10");
                  return card.insert(48, "  ");
                }()),
       "Invalid number '?6.0' in columns 37-48 in ",
       lineOf(comput), " (the line holds U+2212, which ANSI text has no form for: it reads as ?)"},
      // A name that would read with "?" in place of a character could pass for another: two
      // labels of one character each would both read "Comput-?".
      {"a computation label no ANSI text can hold",
       replaced(comput, ComputLabelled("4.0", "7", "1") + "\xE5\x81\x9C"),
       "Event label '1<U+505C>' in columns 70-71 has characters ANSI text has no form for", lineOf(comput)},
      {"a computation name no ANSI text can hold",
       replaced(comput, Columns({{1, "7"}, {4, "COMPUT"}, {11, "7"}, {25, "0.0"}, {37, "4.0"}, {49, "1.0"},
                                 {61, "7"}, {63, "2"}, {70, "10"}, {73, "LOT "}}) + "\xE5\x81\x9C"),
       "Event name 'LOT <U+505C>' in columns 73-80", lineOf(comput)},
      {"a hydrograph label no ANSI text can hold",
       DeckText({Job, Columns({{1, "7"}, {4, "READHD"}, {11, "9"}, {13, "0.0"}, {25, "0.1"}, {37, "0.5"},
                               {73, "GAUGE"}}) + "\xE5\x81\x9C",
                 Data("0", "10", "30", "10", "0"), EndTable}),
       "Hydrograph label 'GAUGE<U+505C>' in columns 73-80", 2},
      {"a table value that is no number", replaced(storage, Data("", "204.0", "5OOO.0", "500.0")),
       "Invalid number '5OOO.0' in columns 37-48", lineOf(storage)},
      // Values no calculation can use, refused where they enter.
      {"a curve number of 150",
       replaced(plain[18], Standard(1, "RUNOFF", "001", 0, 0, 1, "1.0", "150.", "1.0")),
       "Curve number 150. out of range (0 to 100)", 19},
      {"a curve number left blank", replaced(plain[18], Standard(1, "RUNOFF", "001", 0, 0, 1, "1.0", "", "1.0")),
       "Missing curve number in columns 37-48", 19},
      {"a negative reach length", replaced(reach, Standard(3, "REACH", "002", 1, 0, 2, "-100.")),
       "Length -100. out of range (0 or above)", lineOf(reach)},
      {"a rain depth left blank", replaced(comput, ComputLabelled("", "7", "10")),
       "Missing rain depth in columns 37-48", lineOf(comput)},
      {"moisture condition 4", replaced(comput, Columns({{1, "7"}, {4, "COMPUT"}, {11, "7"}, {25, "0.0"}, {37, "4.0"},
                                                         {49, "1.0"}, {61, "7"}, {63, "4"}, {70, "10"}})),
       "Antecedent moisture condition 4 out of range (1 to 3, whole numbers)", lineOf(comput)},
      {"moisture condition 0", replaced(comput, Columns({{1, "7"}, {4, "COMPUT"}, {11, "7"}, {25, "0.0"}, {37, "4.0"},
                                                         {49, "1.0"}, {61, "7"}, {63, "0"}, {70, "10"}})),
       "Antecedent moisture condition 0 out of range", lineOf(comput)},
      {"a letter for the moisture condition",
       replaced(comput, Columns({{1, "7"}, {4, "COMPUT"}, {11, "7"}, {25, "0.0"}, {37, "4.0"}, {49, "1.0"}, {61, "7"},
                                 {63, "B"}, {70, "10"}})),
       "Invalid number 'B' in column 63", lineOf(comput)},
      {"a letter in an identifier column", replaced(reach, Standard(3, "REACH", "002", 1, 0, 2, "2000.").replace(18, 1, "x")),
       "Invalid number 'x' in column 19", lineOf(reach)},
      // Every identifier an operation takes in holds a hydrograph: none would feed it nothing.
      {"a reach fed by an identifier no card puts out", replaced(reach, Standard(3, "REACH", "002", 4, 0, 2, "2000.")),
       "Hydrograph identifier 4 in column 19 holds no hydrograph: no card before this one puts one out",
       lineOf(reach)},
      {"a reservoir fed by an identifier a card before took",
       replaced(resvor, Standard(2, "RESVOR", "", 1, 0, 3, "200.0", "", "", "01")),
       "Hydrograph identifier 1 in column 19 holds no hydrograph: the card of line 20 took it", lineOf(resvor)},
      {"a computation naming a rainfall table the deck does not define",
       replaced(comput, ComputLabelled("4.0", "8", "10")), "Rainfall table 8 in column 61 is neither", lineOf(comput)},
      // Tables whose cards are short of what the table says.
      {"a structure card without its storage", replaced(storage, Data("", "204.0", "5000.0")),
       "Missing storage in columns 49-60", lineOf(storage)},
      {"a rainfall card short of five values before the last",
       replaced(plain[16], Data("0", "0.2", "0.6", "0.9") + "\r\n" + Data("1", "")),
       "RAINFL card holds 4 values: every card of the table but its last holds 5", 17},
      {"a value after a blank field", replaced(plain[16], Data("0", "", "0.6", "0.9", "1")),
       "Blank field before the value in columns 37-48", 17},
      // A row pasted twice, next to itself or far from it, is named as the copy it is with both
      // lines, not by the row its copy comes after.
      {"a channel card given twice",
       replaced(Data("", "102.0", "200.0", "60.0"), Data("", "102.0", "200.0", "60.0") + "\r\n" + Data("", "102.0", "200.0", "60.0")),
       "Xsect 2 row given twice (lines 5 and 6 are the same)", 6},
      {"a channel card given again after the table's last", copied(4, 9),
       "Xsect 2 row given twice (lines 4 and 10 are the same)", 10},
      {"the channel's last card given again before its first", copied(9, 3),
       "Xsect 2 row given twice (lines 4 and 10 are the same)", 10},
      {"a structure card given again after the table's last", copied(12, 14),
       "Struc 1 row given twice (lines 12 and 15 are the same)", 15},
      {"a channel elevation given again with other values",
       replaced(Data("", "108.0", "2600.0", "360.0"), Data("", "100.0", "2600.0", "360.0")),
       "Elevation 100.0 is given twice (lines 4 and 8): a table's rows rise by elevation", 8},
      {"a rainfall card given twice", copied(17, 17), "RAINFL row given twice (lines 17 and 18 are the same)", 18},
      {"a DIMHYD card given again after the next",
       DeckText({Job, Columns({{1, "4"}, {4, "DIMHYD"}}), Data("0.0", "0.1", "0.3", "0.6", "1.0"),
                 Data("0.6", "0.2", "0.0", "0.0", "0.0"), Data("0.0", "0.1", "0.3", "0.6", "1.0"), EndTable}),
       "DIMHYD row given twice (lines 3 and 5 are the same)", 5},
      {"a structure card out of order",
       replaced(storage, Data("", "201.0", "5000.0", "500.0")),
       "Elevation 201.0 lies below the row before it (lines 13 and 14)", 14},
      {"a channel card whose elevation falls below the invert",
       replaced(Data("", "102.0", "200.0", "60.0"), Data("", "98.0", "200.0", "60.0")),
       "Elevation 98.0 lies below the table's first, its invert 100", 5},
      // A computation card written with its values to the right of their fields, shifted a column
      // left from its start time on: 1.0 h and the table's 2 read as one duration of 1.02 h in
      // columns 49-60, and the moisture condition stands in column 62.
      {"a computation card shifted a column",
       DeckText({Job, Standard(1, "RUNOFF", "001", 0, 0, 1, "1.0", "80.", "1.0"),
                 Columns({{1, "7"}, {4, "COMPUT"}, {11, "7"}, {33, "0.0"}, {45, "4.0"}, {57, "1.0"}, {60, "2"},
                          {62, "2"}, {69, "01"}})}),
       "'2' in column 62, which no field of a COMPUT card holds (the rainfall table is column 61, the "
       "moisture condition column 63): is the card shifted a column? As read, it would run rain of 4 in over "
       "1.02 h from rainfall table 2 (Type II 24-hr), AMC 2",
       3},
      {"a computation's depth written across two fields",
       replaced(comput, Columns({{1, "7"}, {4, "COMPUT"}, {11, "7"}, {25, "0.0"}, {46, "4.0"}, {49, "1.0"}, {61, "7"},
                                 {63, "2"}, {70, "10"}})),
       "'4.01.0' runs across columns 48 and 49", lineOf(comput)},
      // Decks that are not whole.
      {"a second deck after ENDJOB", JoinedDeck(plain) + DeckText({"  ENDJOB", Job, "TITLE   Second"}),
       "The deck goes on after its ENDJOB card (line 24)", 25},
      {"a second deck after a lower-case ENDJOB", JoinedDeck(plain) + DeckText({"  endjob", Job}),
       "The deck goes on after its ENDJOB card (line 24)", 25},
      // A deck that lost its ENDJOB would read both networks into one project.
      {"a JOB card inside a deck", JoinedDeck(plain) + DeckText({Job, "TITLE   Second"}),
       "A second JOB card (the deck's JOB card is line 1): the deck before it has no ENDJOB card", 24},
      {"a lower-case JOB card inside a deck", JoinedDeck(plain) + DeckText({"job tr-20", "TITLE   Second"}),
       "A second JOB card (the deck's JOB card is line 1)", 24},
      {"a last card cut inside a number, without its line end",
       JoinedDeck(plain).substr(0, JoinedDeck(plain).size() - 2 - 15),
       "The file ends inside its last line, without a line end", 23},
      {"a control card where a table's end card should be",
       replaced(EndTable, Standard(1, "RUNOFF", "004", 0, 0, 4, "1.0", "80.", "1.0")),
       "A card of code 6 follows the table of lines 3-9: is the table's ENDTBL card missing?", 10},
      {"a second channel table of one number before any use",
       replaced(plain[2], plain[2] + "\r\n" + Data("", "100.0", "0.0", "0.0") + "\r\n" + Data("", "102.0", "5.0", "5.0") +
                              "\r\n" + EndTable + "\r\n" + plain[2]),
       "Xsect 2 is given twice (lines 3 and 7) and no card uses the first", 7},
      // Layout that is no data.
      {"a tab between fields", replaced(reach, Standard(3, "REACH", "002", 1, 0, 2, "2000.").replace(10, 1, "\t")),
       "<TAB> in column 11: fields are counted by column", lineOf(reach)},
      {"a NUL before a card", replaced(reach, std::string(1, '\0') + reach), "<NUL> in column 1", lineOf(reach)},
      {"a page break inside a title", replaced("TITLE   Variants", "TITLE\fVariants"), "<FF> in column 6", 2},
      // A CR LF deck converted once more: each CR CR LF ends one line, so the card keeps its
      // number (blank lines between the cards would count and double it).
      {"a bad card of a deck with CR CR LF line ends",
       [&] {
         std::vector<std::string> lines = plain;
         *std::find(lines.begin(), lines.end(), reach) = Standard(3, "REACH", "002", 1, 0, 2, "1E16");
         return JoinedDeck(lines, "\r\r\n");
       }(),
       "Value out of range", lineOf(reach)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string deck = Write("Bad.dat", c.Deck);
    const TTR20ImportResult result = ImportTR20ToFile(deck, Folder.Path + "Bad.pxp", nullptr);
    EXPECT_THAT(result.FailureMessage, HasSubstr(c.Message));
    EXPECT_THAT(result.FailureMessage, HasSubstr(deck + ", line " + IntToStr(c.Line) + c.AfterLine));
    EXPECT_EQ(FolderEntries(Folder.Path), std::vector<std::string>{"Bad.dat"}) << "nothing written";
  }
  // UTF-16 text is named as such, not read as a deck without a header.
  std::string wide = "\xFF\xFE";
  for (char c : JoinedDeck(plain)) wide += std::string{c, '\0'};
  const TTR20ImportResult result = ImportTR20ToFile(Write("Bad.dat", wide), Folder.Path + "Bad.pxp", nullptr);
  EXPECT_THAT(result.FailureMessage, HasSubstr("is UTF-16 text, which is not read"));
}

// A rainfall table an hour long (or of two values) imported as read whole and then failed every
// calculation: its curve was written without its duration, which reads back as none. Each runs
// its 5 in: 1 sq mi of CN 80 runs off TR-55's volume (eq. 2-3, 2-4: S = 2.5 in,
// Q = 4.5^2 / 7 = 2.893 in), and the rain at the hour's end is the depth.
TEST_F(Import20DosTest, RainfallTablesAnHourLongAreCalculated) {
  struct TCase {
    const char* Name;
    std::string Increment;  // hours
    std::vector<std::string> Cards;
    double Hours;  // the table's length
  };
  const TCase cases[] = {
      {"five values at 0.25 h", "0.25", {Data("0", "0.2", "0.6", "0.9", "1")}, 1},
      {"eleven values at 0.1 h", "0.1",
       {Data("0", "0.05", "0.15", "0.3", "0.5"), Data("0.7", "0.8", "0.87", "0.93", "0.98"), Data("1", "")},
       1},
      {"two values at 1 h", "1.0", {Data("0", "1")}, 1},
      {"two values at 2 h", "2.0", {Data("0", "1")}, 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string deck = DeckText({Job, Columns({{1, "5"}, {4, "RAINFL"}, {11, "7"}, {25, c.Increment}})});
    for (const std::string& card : c.Cards) deck += card + "\r\n";
    deck += DeckText({EndTable, Standard(1, "RUNOFF", "001", 0, 0, 1, "1.0", "80.", "1.0"), Comput("5.0", "7")});
    TTR20ImportResult result;
    auto project = ImportAndOpen(deck, &result);
    ASSERT_EQ(result.FailureMessage, "");
    EXPECT_THAT(SplitTextLines(ReadTestFile(Folder.Path + "Deck.pxr")), Contains("Duration=" + FloatToStrG(c.Hours)));
    ASSERT_TRUE(project->SelectEvent("Comput-01"));
    EXPECT_NEAR(project->CumulativeRainfall(c.Hours * 3600), 5.0 / 12, 1e-12);
    ASSERT_TRUE(project->CalculateAll()) << Shown();
    auto* subcat = dynamic_cast<TSubcat*>(Named(*project, "Xsect 1"));
    ASSERT_NE(subcat, nullptr);
    const double volume = (5 - 0.5) * (5 - 0.5) / (5 + 2.0) / 12 * SquareFeetPerSquareMile;
    EXPECT_NEAR(subcat->GetOutflow(1).GetVolume().Value, volume, 0.001 * volume);
    project->UnlockFile();
  }
}

// A data card begun and left, its code alone, ended a rainfall table with a row of no values, and
// the table's closing message read the last value of that row: the program ended. Every table's
// cards are checked before any is read: such a card is refused at its line, in any table.
TEST_F(Import20DosTest, ACardBegunAndLeftIsRefusedInEveryTable) {
  const std::string cut = "8";
  const std::string rainfl = Columns({{1, "5"}, {4, "RAINFL"}, {11, "7"}, {25, "6.0"}});
  const std::string dimhyd = Columns({{1, "4"}, {4, "DIMHYD"}});
  const std::string readhd = Columns({{1, "7"}, {4, "READHD"}, {11, "9"}, {13, "0.0"}, {25, "0.1"}, {37, "0.5"}});
  const std::string xsect = Columns({{1, "2"}, {4, "XSECTN"}, {13, "002"}, {25, "1.0"}});
  const std::string structure = Columns({{1, "3"}, {4, "STRUCT"}, {16, "01"}});
  struct TCase {
    const char* Name;
    std::string Deck;
    int Line;
  };
  const TCase cases[] = {
      {"RAINFL, its last card", DeckText({Job, rainfl, Data("0", "0.2", "0.6", "0.9", "1"), cut, EndTable,
                                          Comput("4.0", "7")}), 4},
      {"RAINFL, its only card", DeckText({Job, rainfl, cut, EndTable, Comput("4.0", "7")}), 3},
      {"RAINFL, blanks after the code", DeckText({Job, rainfl, Data("0", "0.2", "0.6", "0.9", "1"), "8      ",
                                                   EndTable}), 4},
      {"RAINFL, a card number alone past column 72",
       DeckText({Job, rainfl, Data("0", "0.2", "0.6", "0.9", "1"), Columns({{1, "8"}, {73, "RAIN0002"}}), EndTable}),
       4},
      {"RAINFL, a card between two", DeckText({Job, rainfl, Data("0", "0.2", "0.6", "0.9", "0.95"), cut,
                                                Data("1", ""), EndTable}), 4},
      {"DIMHYD, its last card", DeckText({Job, dimhyd, Data("0.0", "0.1", "0.3", "0.6", "1.0"),
                                          Data("0.6", "0.2", "0.0", "0.0", "0.0"), cut, EndTable}), 5},
      {"READHD, its last card", DeckText({Job, readhd, Data("0", "10", "30", "10", "0"), cut, EndTable}), 4},
      {"cross-section, its last card", DeckText({Job, xsect, Data("", "100.0", "0.0", "0.0"),
                                                 Data("", "102.0", "200.0", "60.0"), cut, EndTable}), 5},
      {"structure, its last card", DeckText({Job, structure, Data("", "200.0", "0.0", "0.0"),
                                             Data("", "202.0", "500.0", "200.0"), cut, EndTable}), 5},
      {"a table of code 1", DeckText({Job, Columns({{1, "1"}, {4, "OTHER"}}), Data("1", "2"), cut, EndTable}), 4},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string deck = Write("Bad.dat", c.Deck);
    const TTR20ImportResult result = ImportTR20ToFile(deck, Folder.Path + "Bad.pxp", nullptr);
    EXPECT_THAT(result.FailureMessage, HasSubstr("The data card holds no value in columns 13-72 (a card begun and "
                                                 "left?): give its values or delete it"));
    EXPECT_THAT(result.FailureMessage, HasSubstr(deck + ", line " + IntToStr(c.Line)));
    EXPECT_EQ(FolderEntries(Folder.Path), std::vector<std::string>{"Bad.dat"}) << "nothing written";
  }
}

// The line with the text written from the column on (from 1), blanks put before it as needed.
std::string Put(std::string line, int column, const std::string& text) {
  const auto at = static_cast<std::size_t>(column - 1);
  if (line.size() < at + text.size()) line.resize(at + text.size(), ' ');
  return line.replace(at, text.size(), text);
}

// Every card is read by its columns: text in a column no field of its card holds, a field that
// is not wholly a value, a card whose name stands out of its columns or without its code are each
// refused at their line (the text was dropped, or the card skipped as one unknown); what a deck
// may hold there is read.
TEST_F(Import20DosTest, CardsAreReadByTheirColumns) {
  const std::vector<std::string> plain = PlainDeck();
  // The plain deck with its line (from 1) replaced.
  const auto with = [&](int line, const std::string& card) {
    std::vector<std::string> lines = plain;
    lines[static_cast<std::size_t>(line - 1)] = card;
    return JoinedDeck(lines);
  };
  const auto put = [&](int line, int column, const std::string& text) {
    return with(line, Put(plain[static_cast<std::size_t>(line - 1)], column, text));
  };
  const std::string readhd = Columns({{1, "7"}, {4, "READHD"}, {11, "9"}, {13, "0.0"}, {25, "0.1"}, {37, "0.5"}});
  const std::string& runoff = plain[18];
  struct TCase {
    const char* Name;
    std::string Deck;
    int Line;  // 0: read
    std::string Message = "";
  };
  const TCase cases[] = {
      // A blank nobody can tell from a space after a card's last field is named by its code point.
      {"a no-break space right after a RUNOFF card's last value", with(19, runoff + "\xC2\xA0"), 19, "<U+00A0>"},
      {"a no-break space after a RUNOFF card's last field", put(19, 61, "\xC2\xA0"), 19,
       "'<U+00A0>' in column 61, which no field of a RUNOFF card holds"},
      {"a RAINFL table number followed by a letter", put(16, 12, "x"), 16,
       "'x' in column 12, which no field of a RAINFL card holds (the table number is column 11, the runoff option "
       "column 17): is the card shifted a column? Write each value within its field's columns"},
      {"text in column 20 of a RAINFL card", put(16, 20, "5"), 16,
       "'5' in column 20, which no field of a RAINFL card holds (the runoff option is column 17, the time increment "
       "columns 25-36)"},
      {"text in columns 5-6 of a table's data card", put(17, 5, "12"), 17,
       "'12' in columns 5-6, which no field of a data card holds (the card's code is columns 1-2, the first value "
       "columns 13-24)"},
      {"text in column 12 of a RUNOFF card", put(19, 12, "1"), 19,
       "'1' in column 12, which no field of a RUNOFF card holds (the operation is column 11, the cross-section "
       "number columns 13-15)"},
      {"a value past column 80 of a RUNOFF card", put(19, 81, "9"), 19,
       "'9' in column 81, which no field of a RUNOFF card holds (the card's identification is columns 73-80, its "
       "last field)"},
      {"a value in columns 61-72 of a REACH card", put(20, 61, "0.5"), 20,
       "'0.5' in columns 61-63, which no field of a REACH card holds (the third value is columns 49-60, the card's "
       "identification columns 73-80)"},
      {"text in column 24 of a cross-section table's header", put(3, 24, "5"), 3,
       "'5' in column 24, which no field of an XSECTN card holds (the output hydrograph identifier is column 23, "
       "the first value columns 25-36)"},
      {"text after an ENDTBL card's name", put(10, 12, "X"), 10,
       "'X' in column 12, which no field of an ENDTBL card holds (the card's name is columns 3-8"},
      {"text in column 62 of a COMPUT card", put(22, 62, "1"), 22,
       "'1' in column 62, which no field of a COMPUT card holds (the rainfall table is column 61, the moisture "
       "condition column 63): is the card shifted a column? As read, it would run rain of 4 in over 24 h from rainfall "
       "table 7"},
      {"text in column 40 of an INCREM card",
       DeckText({Job, Columns({{1, "7"}, {4, "INCREM"}, {11, "6"}, {25, "0.1"}, {40, "2"}})}), 2,
       "'2' in column 40, which no field of an INCREM card holds (the time increment is columns 25-36"},
      {"a value in columns 61-72 of a READHD card",
       DeckText({Job, Put(readhd, 61, "3"), Data("0", "10", "5"), EndTable}), 2,
       "'3' in column 61, which no field of a READHD card holds (the baseflow is columns 49-60, the hydrograph label "
       "columns 73-80)"},
      {"a letter in a DIMHYD card's time increment",
       DeckText({Job, Columns({{1, "4"}, {4, "DIMHYD"}, {25, "0.02x"}}), Data("0.0", "0.1", "0.3", "0.6", "1.0"),
                 Data("0.6", "0.2", "0.0"), EndTable}),
       2, "Invalid number '0.02x' in columns 25-36"},
      {"text in column 20 of a DIMHYD card",
       DeckText({Job, Columns({{1, "4"}, {4, "DIMHYD"}, {20, "2"}}), Data("0.0", "0.1", "0.3", "0.6", "1.0"),
                 Data("0.6", "0.2", "0.0"), EndTable}),
       2, "'2' in column 20, which no field of a DIMHYD card holds"},
      {"a data card's value running into the next field",
       with(12, Columns({{1, "8"}, {22, "200.0"}, {37, "0.0"}, {49, "0.0"}})), 12,
       "'200.0' runs across columns 24 and 25, where one field ends and the next begins: is the card shifted a "
       "column?"},
      {"a letter in a value the REACH card does not use", put(20, 37, "abc"), 20,
       "Invalid number 'abc' in columns 37-48"},
      {"a letter in a RUNOFF card's structure number", put(19, 16, "0a"), 19, "Invalid number '0a' in columns 16-17"},
      {"a data card's code given twice", put(17, 2, "8"), 17, "'88' in columns 1-2, where a card's code stands alone"},
      // Cards out of their columns, refused rather than skipped as cards unknown.
      {"a RUNOFF card shifted a column right", with(19, " " + runoff), 19,
       "RUNOFF in columns 5-10, where the card's name stands in columns 4-9: is the card shifted a column? Write each "
       "value within its field's columns"},
      {"a RUNOFF card shifted two columns right", with(19, "  " + runoff), 19, "RUNOFF in columns 6-11"},
      {"a RUNOFF card's name from column 3", with(19, std::string(runoff).erase(1, 1)), 19, "RUNOFF in columns 3-8"},
      {"a RUNOFF card's name from column 2", with(19, std::string(runoff).erase(1, 2)), 19, "RUNOFF in columns 2-7"},
      {"a RUNOFF card without its code", with(19, " " + runoff.substr(1)), 19,
       "The card named RUNOFF has no code in columns 1-2, where a RUNOFF card's code is 6: give the card its code"},
      {"a RUNOFF card of an executive card's code", with(19, "7" + runoff.substr(1)), 19,
       "The card named RUNOFF has the code '7' in columns 1-2"},
      {"a COMPUT card shifted a column right", with(22, " " + plain[21]), 22, "COMPUT in columns 5-10"},
      {"a cross-section table's header shifted a column right", with(3, " " + plain[2]), 3, "XSECTN in columns 5-10"},
      {"an ENDTBL card shifted a column right", with(10, " " + plain[9]), 10,
       "ENDTBL in columns 4-9, where the card's name stands in columns 3-8"},
      // Values a method needs, and tables a method cannot use, named by line.
      {"a RAINFL card without its time increment", with(16, Columns({{1, "5"}, {4, "RAINFL"}, {11, "7"}})), 16,
       "Missing time increment in columns 25-36"},
      {"a cross-section table of one data card",
       DeckText({Job, plain[2], plain[3], EndTable, Standard(1, "RUNOFF", "001", 0, 0, 1, "1.0", "80.", "1.0"),
                 Standard(3, "REACH", "002", 1, 0, 2, "2000.")}),
       2, "Xsect 2 holds one data card (line 3): a table of elevations holds two rows at least"},
      {"a structure table without data cards", DeckText({Job, plain[10], EndTable}), 2, "Struc 1 holds no data card"},
      // What a deck may hold there.
      {"card numbers in columns 73-80 of the tables and operations", [&] {
         std::vector<std::string> lines = plain;
         for (std::size_t line = 3; line <= 21; ++line)
           lines[line - 1] = Put(lines[line - 1], 73, "PLN" + IntToStr(static_cast<int64_t>(line)));
         return JoinedDeck(lines);
       }(), 0},
      {"a duration right against the rainfall table's column",
       with(22, Columns({{1, "7"}, {4, "COMPUT"}, {11, "7"}, {25, "0.0"}, {37, "4.0"}, {58, "1.0"}, {61, "7"},
                         {63, "2"}, {70, "10"}})),
       0},
      {"a value in a field the REACH card does not use", put(20, 37, "1.0"), 0},
      // Fields the deck holds and the import does not run by are said to be not processed.
      {"a DIMHYD card's time increment",
       DeckText({Job, Columns({{1, "4"}, {4, "DIMHYD"}, {25, "0.02"}}), Data("0.0", "0.1", "0.3", "0.6", "1.0"),
                 Data("0.6", "0.2", "0.0"), EndTable}),
       0, "DIMHYD time increment 0.02 not processed"},
      {"a computation's first and last cross sections", put(22, 13, "01    03"), 0,
       "COMPUT cross sections 01    03 not processed: the whole deck is computed"},
      {"card names in a note inside a table and in a title", [&] {
         std::vector<std::string> lines = plain;
         lines.insert(lines.begin() + 16, "* RUNOFF 1 and REACH 3 use it");
         lines[1] = "TITLE   RUNOFF through REACH";
         return JoinedDeck(lines);
       }(), 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string deck = Write("Bad.dat", c.Deck);
    const TTR20ImportResult result = ImportTR20ToFile(deck, Folder.Path + "Bad.pxp", nullptr);
    if (c.Line == 0) {
      EXPECT_EQ(result.FailureMessage, "");
      if (!c.Message.empty()) {
        EXPECT_EQ(result.Skipped, 1);
        std::ifstream written(Folder.Path + "Bad.pxp", std::ios::binary);
        EXPECT_THAT(std::string(std::istreambuf_iterator<char>(written), {}), HasSubstr(c.Message)) << "in its notes";
      }
    } else {
      EXPECT_THAT(result.FailureMessage, HasSubstr(c.Message));
      EXPECT_THAT(result.FailureMessage, HasSubstr(deck + ", line " + IntToStr(c.Line)));
      EXPECT_EQ(FolderEntries(Folder.Path), std::vector<std::string>{"Bad.dat"}) << "nothing written";
    }
    std::filesystem::remove(Folder.Path + "Bad.pxp");
    std::filesystem::remove(Folder.Path + "Bad.pxr");
  }
}

// A READHD table's ordinates end where the values of its last card end: its blank fields are no
// flows of 0 the deck gives.
TEST_F(Import20DosTest, AReadHydrographEndsWhereItsLastCardsValuesEnd) {
  const std::string readhd = Columns({{1, "7"}, {4, "READHD"}, {11, "9"}, {13, "0.0"}, {25, "0.1"}, {37, "0.5"}});
  auto project = ImportAndOpen(DeckText({Job, readhd, Data("0", "10", "30", "20", "12"), Data("6", "2"), EndTable}));
  auto* link = dynamic_cast<TLink*>(Named(*project, "READHD"));
  ASSERT_NE(link, nullptr);
  ASSERT_NE(link->CurrentManualHydrograph(), nullptr);
  EXPECT_EQ(link->CurrentManualHydrograph()->Values(), (TDynamicRealArray{0, 10, 30, 20, 12, 6, 2}));
}

// A refusal after lines the reader skipped names them in a paragraph of its own, which the
// message dialog and standard error both show apart from the refusal's line.
TEST_F(Import20DosTest, LinesSkippedBeforeARefusalStandApart) {
  const std::string odd = "X  an odd card";
  const std::string reach = Standard(3, "REACH", "002", 4, 0, 2, "100.");
  const struct {
    std::string Deck;
    std::string Paragraph;
  } cases[] = {
      {DeckText({Job, odd, reach}), "Skipped earlier, perhaps where the file first went wrong: line 2"},
      {DeckText({Job, odd, odd, odd, reach}),
       "Skipped earlier, perhaps where the file first went wrong: lines 2, 3 and 4"},
      // The first 20, and how many more.
      {[&] {
         std::string text = DeckText({Job});
         for (int i = 0; i < 22; ++i) text += DeckText({odd});
         return text + DeckText({reach});
       }(),
       "Skipped earlier, perhaps where the file first went wrong: lines 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, "
       "14, 15, 16, 17, 18, 19, 20, 21 and 2 more"},
  };
  for (const auto& c : cases) {
    const std::string deck = Write("Bad.dat", c.Deck);
    const TTR20ImportResult result = ImportTR20ToFile(deck, Folder.Path + "Bad.pxp", nullptr);
    const std::string refusal = deck + ", line " + IntToStr(static_cast<int64_t>(SplitTextLines(c.Deck).size()));
    EXPECT_THAT(result.FailureMessage, EndsWith(refusal + "\r\r" + c.Paragraph));
    EXPECT_THAT(ModelTextToTerminal(result.FailureMessage), EndsWith(refusal + "\n\n" + c.Paragraph));
  }
}

// Notes and a printout's page breaks are never data: a note card inside each table is passed over
// and named, a page break at a card's start is white space, and the deck's ENDJOB says it is whole.
TEST_F(Import20DosTest, NotesAndPageBreaksAreNoData) {
  std::vector<std::string> lines = PlainDeck();
  TTR20ImportResult result;
  ImportAndOpen(JoinedDeck(lines), &result);
  ASSERT_EQ(result.FailureMessage, "");
  const TStringList plainNodes = NodeSections(ReadTestFile(ProjectFile()));
  const std::string plainRainfall = ReadTestFile(Folder.Path + "Deck.pxr");
  EXPECT_THAT(result.Messages, Contains(HasSubstr("has no ENDJOB card: read to its last line, line 23")));

  // Notes after the first card of the channel, structure and rainfall tables; page breaks before
  // the structure table and the first computation; the deck ended by ENDJOB.
  lines.insert(lines.begin() + 16, "* mass curve from the county");
  lines.insert(lines.begin() + 12, "* outlet: 24 in riser");
  lines.insert(lines.begin() + 4, "* surveyed 1983");
  lines[11] = "\f" + lines[11];
  lines[24] = "\f\f" + lines[24];
  lines.push_back("  ENDJOB");
  ImportAndOpen(JoinedDeck(lines), &result);
  ASSERT_EQ(result.FailureMessage, "");
  EXPECT_EQ(NodeSections(ReadTestFile(ProjectFile())), plainNodes);
  EXPECT_EQ(ReadTestFile(Folder.Path + "Deck.pxr"), plainRainfall);
  EXPECT_EQ(result.Skipped, 0);
  EXPECT_THAT(result.Messages, Contains("Note in line 5 passed over: * surveyed 1983"));
  EXPECT_THAT(result.Messages, Contains("Note in line 14 passed over: * outlet: 24 in riser"));
  EXPECT_THAT(result.Messages, Contains("Note in line 19 passed over: * mass curve from the county"));
  EXPECT_THAT(result.Messages, Contains("Deck.dat read whole"));
}

// A title is no name: one holding a character ANSI text has no form for goes into the notes as
// it reads, with "?", which is said; so does a card copied into the notes as not processed.
TEST_F(Import20DosTest, ATitleWithoutAnAnsiFormIsSaid) {
  TTR20ImportResult result;
  auto project = ImportAndOpen(DeckText({Job, "TITLE   Parking " "\xE5\x81\x9C", "X  odd " "\xE8\xBB\x8A"}), &result);
  ASSERT_EQ(result.FailureMessage, "");
  EXPECT_THAT(result.Messages, Contains("Line 2 goes into the project notes as ANSI text reads it (the line holds "
                                        "U+505C, which ANSI text has no form for: it reads as ?)"));
  EXPECT_THAT(result.Messages, Contains("Skipped line 3: X  odd ? (the line holds U+8ECA, which ANSI text has no "
                                        "form for: it reads as ?)"));
  EXPECT_THAT(project->Notes, Contains("TITLE   Parking ?"));
}

// A READHD table without ordinates would be a hydrograph the project file drops on saving.
TEST_F(Import20DosTest, ReadHydrographWithoutOrdinatesIsSkipped) {
  const std::string readhd = Columns({{1, "7"}, {4, "READHD"}, {11, "9"}, {13, "0.0"}, {25, "0.1"}});
  TTR20ImportResult result;
  auto project = ImportAndOpen(DeckText({Job, readhd, EndTable}), &result);
  EXPECT_EQ(project->Nodes.Count(), 0);
  EXPECT_EQ(result.Skipped, 1);
  EXPECT_THAT(project->Notes, Contains(HasSubstr("READHD without ordinates skipped")));
  EXPECT_THAT(result.Messages, Contains(HasSubstr("Line 2: READHD without ordinates skipped")));
}

// The diagram layout: the last node at (-1, 0); others left of their target, subcatchments in
// fours beside it, unconnected nodes in a column two apart.
TEST_F(Import20DosTest, NodesAreLaidOutBesideTheirTargets) {
  // Five subcatchments added under identifier 6 end in one junction link; two more are never used.
  std::vector<std::string> cards{Job};
  for (int i = 1; i <= 5; ++i)
    cards.push_back(Standard(1, "RUNOFF", "00" + IntToStr(i), 0, 0, i, "0.1", "80.", "1.0"));
  cards.push_back(Standard(4, "ADDHYD", "", 1, 2, 6, ""));
  for (int i = 3; i <= 5; ++i) cards.push_back(Standard(4, "ADDHYD", "", 6, i, 6, ""));
  cards.push_back(Standard(1, "RUNOFF", "006", 0, 0, 7, "0.1", "80.", "1.0"));
  cards.push_back(Standard(1, "RUNOFF", "007", 0, 0, 8, "0.1", "80.", "1.0"));
  std::string deck;
  for (const std::string& card : cards) deck += card + "\r\n";
  auto project = ImportAndOpen(deck);
  struct TPlace {
    const char* Name;
    double X, Y;
  } places[] = {{"AddHyd", -1, 0},  {"Xsect 7", -1, 2}, {"Xsect 6", -1, 4}, {"Xsect 5", -1, 1},
                {"Xsect 4", -2, 1}, {"Xsect 3", -2, 2}, {"Xsect 2", -1, 3}, {"Xsect 1", -2, 3}};
  for (const TPlace& place : places) {
    SCOPED_TRACE(place.Name);
    const TNode* node = Named(*project, place.Name);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->X, place.X);
    EXPECT_EQ(node->Y, place.Y);
  }
}

// Decks as transfers and hand edits leave them import exactly as the plain deck: the same
// project and rainfall file, byte for byte, and the project saves and reopens unchanged.
TEST_F(Import20DosTest, VariantsImportAsThePlainDeck) {
  const std::vector<std::string> plain = PlainDeck();
  const auto after = [&](const std::string& card, int offset, const std::string& line) {
    std::vector<std::string> lines = plain;
    lines.insert(std::find(lines.begin(), lines.end(), card) + offset, line);
    return JoinedDeck(lines);
  };
  const auto suffixed = [&](const std::string& suffix, const std::string& end) {
    std::vector<std::string> lines = plain;
    for (std::string& line : lines) line += suffix;
    return JoinedDeck(lines, end);
  };
  struct TCase {
    const char* Name;
    std::string Deck;
  };
  const TCase cases[] = {
      {"a blank line inside the cross-section table", after(Data("", "104.0", "700.0", "140.0"), 1, "")},
      {"a blank line inside the structure table", after(Data("", "202.0", "500.0", "200.0"), 0, "")},
      {"a line of blanks inside the rainfall table", after(Data("0", "0.2", "0.6", "0.9", "1"), 0, "        ")},
      {"blank lines between cards, LF line ends", [&] {
         std::vector<std::string> lines = plain;
         lines.insert(lines.end() - 2, "   ");
         lines.insert(lines.begin() + 2, "");
         return JoinedDeck(lines, "\n");
       }()},
      // A text editor ends a line it was told to pad with a tab: what follows a card's last
      // value is blank space, whatever its characters.
      {"a tab after every card's last value", suffixed("\t", "\r\n")},
      {"blanks and a tab after every card's last value", suffixed("   \t ", "\r\n")},
      {"a tab after every card's last value, LF line ends", suffixed("\t", "\n")},
  };
  TTR20ImportResult result;
  auto project = ImportAndOpen(JoinedDeck(plain), &result);
  ASSERT_EQ(result.FailureMessage, "");
  ASSERT_EQ(project->RainEvents.Count(), 2);
  EXPECT_EQ(project->RainEvents.GetEvent(0)->Name, "Comput-02") << "in the order the project reads them";
  EXPECT_EQ(project->RainEvents.GetEvent(1)->Name, "Comput-10");
  project->UnlockFile();
  const std::string plainProject = ReadTestFile(ProjectFile());
  const std::string plainRainfall = ReadTestFile(Folder.Path + "Deck.pxr");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto variant = ImportAndOpen(c.Deck, &result);
    ASSERT_EQ(result.FailureMessage, "");
    variant->UnlockFile();
    EXPECT_EQ(ReadTestFile(ProjectFile()), plainProject);
    EXPECT_EQ(ReadTestFile(Folder.Path + "Deck.pxr"), plainRainfall);
  }
  // An ENDJOB card marks the deck's end itself: saved without its line end, as an editor may
  // save a file, it is the deck ended with one.
  auto ended = ImportAndOpen(JoinedDeck(plain) + "  ENDJOB\r\n", &result);
  ASSERT_EQ(result.FailureMessage, "");
  ended->UnlockFile();
  const std::string endedProject = ReadTestFile(ProjectFile());
  auto unended = ImportAndOpen(JoinedDeck(plain) + "  ENDJOB", &result);
  ASSERT_EQ(result.FailureMessage, "");
  unended->UnlockFile();
  EXPECT_EQ(ReadTestFile(ProjectFile()), endedProject);
}

class CancelAtStep : public TImportProgress {
public:
  explicit CancelAtStep(int step) : FStep(step) {}
  bool Step(const std::string&) override { return ++Steps >= FStep; }
  int Steps = 0;

private:
  int FStep;
};

// A cancelled import leaves no project, no side file and no working folder behind.
TEST_F(Import20DosTest, CancelWritesNothing) {
  const std::string deck = Write("Deck.dat", DeckText({Job, Standard(1, "RUNOFF", "001", 0, 0, 1, "1", "80", "1"),
                                                      Comput("5.0")}));
  CancelAtStep cancel(2);
  EXPECT_THROW(ImportTR20ToFile(deck, ProjectFile(), &cancel), EImportCancelled);
  EXPECT_EQ(cancel.Steps, 2);
  EXPECT_EQ(FolderEntries(Folder.Path), std::vector<std::string>{"Deck.dat"});
}

}  // namespace
