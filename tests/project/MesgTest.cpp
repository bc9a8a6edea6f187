// Tests of numbered messages, window lines and their identities, and the message log.
#include "project/Mesg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/MessageDialog.h"
#include "project/CalcPosts.h"
#include "project/MesgFakes.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/ShellServices.h"

namespace {

// Follows calculation messages from ShowCalcMessage through the log to the window's lines, and
// back through DecodeMesgLine to the project and node they came from. A line is its visible text
// plus a 16-character tag holding the identities of both, and much of the behaviour tested here
// rests on that tag. The fixture puts recording fakes in place of the window, dialog, host and
// main window. The log is reached through a global function, so a test that changes its clock or
// window puts it back itself.
const std::string AlertText =
    "Calculation Warnings Have Occurred!\r\rThese messages MAY indicate that your\rresults are "
    "INVALID.  For details, click\ron any line in the message window.\r\rTip: Resolve any "
    "\"storage exceeded\"\ror \"oscillation\" warnings first, since\rthey can trigger other "
    "messages.";

// Member order matters. The dialog and the window come before the scopes that refer to them, so
// each outlives its scope, and the project comes later still, so it is destroyed while the window
// scope is in place.
class MesgTest : public testing::Test {
protected:
  void SetUp() override {
    savedSettings = Settings();
    // Start with no alert suppressed, or a bit already set in the settings could hide the dialog
    // that the alert test expects.
    Settings().SkipMesgs.reset();
    ShellServices().MainWindow = &mainWindow;
    SetMesgHost(&host);
    // Decoding gives a project only when the main window can activate it, so the fixture's project
    // has to be listed as open.
    mainWindow.Open.insert(&project);
  }
  void TearDown() override {
    // The host and the main window were handed over as raw pointers to members, so both are
    // withdrawn before the fixture is destroyed.
    SetMesgHost(nullptr);
    ResetShellServices();
    Settings() = savedSettings;
  }

  TNode* AddNode(TProject& owner, TNodeType type, const std::string& number) {
    return AddTestNode(owner, type, number);
  }

  TScriptedMessageDialog dialog;
  TMessageDialogHookScope hookScope{dialog};
  TRecordingMesgWindow window;
  TMesgWindowScope windowScope{window};
  TOpenProjectsMainWindow mainWindow;
  TRecordingMesgHost host;
  TProject project;

private:
  TProgramSettings savedSettings;
};

}  // namespace

TEST(MesgText, NumberedMessagesKeepNumberKindAndText) {
  struct Case {
    const char* name;
    int number;
    TMesgKind kind;
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"updating note", 28, TMesgKind::Note, "Updating Pond 3P: East basin",
       "[28] Note: Updating Pond 3P: East basin"},
      {"full volumes hint", 37, TMesgKind::Hint, "Longer time span advised for full volumes",
       "[37] Hint: Longer time span advised for full volumes"},
      {"oscillation warning", 85, TMesgKind::Warning,
       "Oscillations may require smaller dt or Finer Routing (severity=3)",
       "[85] Warning: Oscillations may require smaller dt or Finer Routing (severity=3)"},
      {"Qout warning", 89, TMesgKind::Warning, "Qout>Qin may require smaller dt",
       "[89] Warning: Qout>Qin may require smaller dt"},
      {"single digit padded", 7, TMesgKind::Note, "x", "[07] Note: x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string message = NumberedMessage(c.number, c.kind, c.text);
    EXPECT_EQ(message, c.expected);
    // Reading the number back closes the circle: 7 is written as "[07]" and read as 7. The help
    // topic is the number plus 9000, so 28 gives 9028.
    EXPECT_EQ(MesgNumber(message), c.number);
    EXPECT_EQ(MesgHelpContext(MesgNumber(message)), 9000 + c.number);
  }
}

TEST(MesgText, NumberOfALineWithoutDigitsIsZero) {
  // The number counts only as two digits in brackets at the very start. "[2x]" gives 0 and not 2,
  // and "[28]" behind a label is ignored.
  for (const char* line : {"", "[", "[2", "[ab] Note: x", "Pond 3P: [28] x", "[2x] Hint: y"}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(MesgNumber(line), 0);
  }
}

TEST(MesgText, FormatMessagePutsTheLabelAfterTheFirstColon) {
  // A text without a colon simply gets the label and a colon in front. With one, the label goes
  // behind it, which keeps the bracketed number at the start where MesgNumber looks for it.
  EXPECT_EQ(FormatMessage("Pond 3P", "Storage too small"), "Pond 3P: Storage too small");
  EXPECT_EQ(FormatMessage("Pond 3P", "[85] Warning: Oscillations may require smaller dt"),
            "[85] Warning: Pond 3P Oscillations may require smaller dt");
  EXPECT_EQ(FormatMessage("Reach 1R", "[64] Warning: Exceeded Reach 2R outlet bank by 0.1 ft @ 12.00 hrs"),
            "[64] Warning: Reach 1R Exceeded Reach 2R outlet bank by 0.1 ft @ 12.00 hrs");
  // At most 99 characters follow the colon.
  const std::string tail(150, 'x');
  // The tail follows the colon without a blank, so 99 of its 150 characters are kept. The label is
  // not counted in the 99.
  EXPECT_EQ(FormatMessage("Link 1L", "[40] Hint:" + tail), "[40] Hint: Link 1L" + tail.substr(0, 99));
}

TEST(MesgText, LineTextDropsTheTag) {
  // The tag is cut by length from the end. "short" has 5 characters, fewer than the 16 of a tag,
  // so nothing is left.
  EXPECT_EQ(MesgLineText("[28] Note: x" + std::string("0000000100000002")), "[28] Note: x");
  EXPECT_EQ(MesgLineText("short"), "");
}

TEST_F(MesgTest, PostedLinesKeepTextsAndReferToTheirNode) {
  TNode* pond = AddNode(project, ntPond, "3P");
  ShowCalcMessage("[28] Note: Updating Pond 3P: (new Pond)", &project, pond, "Current", false);
  ShowCalcMessage(FormatMessage(pond->GetLabel(), "[88] Warning: Qout>Qin may require smaller dt or Finer Routing"),
                  &project, pond, "Current", false);

  EXPECT_EQ(window.Caption, "Current Messages");
  EXPECT_EQ(window.Texts(), (std::vector<std::string>{
                                "[28] Note: Updating Pond 3P: (new Pond)",
                                "[88] Warning: Pond 3P Qout>Qin may require smaller dt or Finer Routing"}));
  // Compares whole lines, tags included, while Texts() above shows them without tags.
  EXPECT_EQ(window.Lines, MessageLog().Lines());
  EXPECT_EQ(window.ShowCount, 2);
  EXPECT_GE(window.RepaintCount, 2);

  const TMesgItems items = DecodeMesgLine(window.Lines[1]);
  // The bare message number, without the 9000 that MesgHelpContext adds.
  EXPECT_EQ(items.HelpNumber, 88);
  EXPECT_EQ(items.Project, &project);
  EXPECT_EQ(items.Node, pond);
  EXPECT_EQ(items.EntityID, "");
  EXPECT_EQ(mainWindow.Current, &project) << "decoding makes the line's project current";
}

TEST_F(MesgTest, UniqueLinesAreNotRepeated) {
  TNode* pond = AddNode(project, ntPond, "3P");
  const std::string hint = "[37] Hint: Longer time span advised for full volumes";
  // Two posts count as the same line when text, project and node agree, because the comparison
  // covers the tag as well as the text.
  ShowCalcMessage(hint, &project, nullptr, "Current", true);
  ShowCalcMessage(hint, &project, nullptr, "Current", true);
  EXPECT_EQ(window.Lines.size(), 1u);
  // Without unique the same line goes in again; a line of another node is another line.
  ShowCalcMessage(hint, &project, nullptr, "Current", false);
  ShowCalcMessage(hint, &project, pond, "Current", true);
  // Three equal texts, but the third line carries the pond's tag where the first two carry none
  // for a node.
  EXPECT_EQ(window.Texts(), (std::vector<std::string>(3, hint)));

  // Grouping keeps the lines, so the line is still there; a fresh list no longer holds it.
  MessageLog().Group();
  ShowCalcMessage(hint, &project, pond, "Current", true);
  EXPECT_EQ(MessageLog().Lines().size(), 3u);
  ShowCalcMessage(hint, &project, nullptr, "All", true);
  // Going from "All" back to "Current" starts another list. If the record of known lines outlived
  // the old list, this post would be dropped and the window would be empty.
  ShowCalcMessage(hint, &project, nullptr, "Current", true);
  EXPECT_EQ(window.Texts(), std::vector<std::string>{hint});
}

TEST_F(MesgTest, UniquePostFindsLinesPostedWithoutUnique) {
  // Lines posted without unique are looked up only once a unique post asks; each must count.
  ShowCalcMessage("[28] Note: a", &project, nullptr, "Current", false);
  ShowCalcMessage("[28] Note: b", &project, nullptr, "Current", false);
  // Unique and plain posts alternate so that the lookup has to catch up more than once: "b" is
  // known here, "c" is added after that and must be known two posts later.
  ShowCalcMessage("[28] Note: b", &project, nullptr, "Current", true);
  ShowCalcMessage("[28] Note: c", &project, nullptr, "Current", false);
  ShowCalcMessage("[28] Note: c", &project, nullptr, "Current", true);
  ShowCalcMessage("[28] Note: a", &project, nullptr, "Current", true);
  ShowCalcMessage("[28] Note: b", &project, nullptr, "Current", true);
  ShowCalcMessage("[28] Note: a", &project, nullptr, "Current", true);
  EXPECT_EQ(window.Texts(),
            (std::vector<std::string>{"[28] Note: a", "[28] Note: b", "[28] Note: c"}));
  // A fresh list forgets them.
  ShowCalcMessage("[28] Note: a", &project, nullptr, "All", true);
  ShowCalcMessage("[28] Note: a", &project, nullptr, "Current", true);
  EXPECT_EQ(window.Texts(), std::vector<std::string>{"[28] Note: a"});
}

TEST_F(MesgTest, NewCategoryProjectOrEmptyTextStartsAFreshList) {
  TProject other;
  mainWindow.Open.insert(&other);
  ShowCalcMessage("[28] Note: a", &project, nullptr, "Current", false);
  // A post without a project is no change of project, so it joins the list with the same category.
  ShowCalcMessage("[13] Note: no project keeps the list", nullptr, nullptr, "Current", false);
  EXPECT_EQ(window.Lines.size(), 2u);

  ShowCalcMessage("[28] Note: b", &project, nullptr, "All", false);
  EXPECT_EQ(window.Caption, "All Messages");
  EXPECT_EQ(window.Texts(), std::vector<std::string>{"[28] Note: b"});

  ShowCalcMessage("[28] Note: c", &other, nullptr, "All", false);
  EXPECT_EQ(window.Texts(), std::vector<std::string>{"[28] Note: c"});
  EXPECT_EQ(MessageLog().MesgProject(), &other);

  // Taken before the clearing post, so the later comparison covers that post alone.
  const int shows = window.ShowCount;
  ShowCalcMessage("", &other, nullptr, "Current", false);
  EXPECT_TRUE(window.Lines.empty());
  EXPECT_EQ(window.Caption, "Current Messages");
  EXPECT_EQ(window.ShowCount, shows) << "clearing does not pop the window up";
}

// Posts kept on a worker thread (packed, texts of any length, the node's own actions and others)
// show on the main thread as posting at once would have: the same lines with their fields and
// uniqueness, and each action in its place among them.
TEST_F(MesgTest, KeptPostsShowAsPostingAtOnceWould) {
  TNode* pond = AddNode(project, ntPond, "3P");
  // Reset after creation, so that a true value at the end can come only from the change announced
  // below.
  pond->Modified = false;
  const std::string hint = "[37] Hint: Longer time span advised for full volumes";
  // Longer than 65535 characters, so a length kept in 16 bits would cut it.
  const std::string longLine = "[28] Note: " + std::string(70000, 'x');
  std::vector<std::vector<std::string>> seenByActions;
  TCalcPosts posts;
  // The deferral lives inside the thread's function, so it has ended by the time join returns and
  // the main thread seals and reads the posts.
  std::thread([&] {
    TCalcPostDeferral deferral(posts);
    ShowCalcMessage("[28] Note: Updating Pond 3P", &project, pond, "Current", false);
    // The action reads the window when it runs, not here, so what it stores shows which lines were
    // in place at its turn.
    EXPECT_TRUE(DeferCalcAction([&] { seenByActions.push_back(window.Texts()); }));
    pond->Changed(false, true, false);
    ShowCalcMessage(hint, &project, nullptr, "Current", true);
    ShowCalcMessage(hint, &project, nullptr, "Current", true);
    ShowCalcMessage(longLine, &project, pond, "Current", false);
    EXPECT_TRUE(DeferCalcAction([&] { seenByActions.push_back(window.Texts()); }));
    ShowCalcMessage("[28] Note: last", &project, pond, "All", false);
  }).join();
  posts.Seal();
  // Five messages, two actions and the node's change make 8. The repeated hint still counts as a
  // message, since uniqueness is decided only when the posts are shown.
  EXPECT_EQ(posts.size(), 8u);
  EXPECT_EQ(posts.MessageCount(), 5u);
  EXPECT_TRUE(window.Lines.empty());
  EXPECT_FALSE(pond->Modified) << "the node's change is announced only as its posts are shown";

  PostCalcPosts(posts);
  ASSERT_EQ(seenByActions.size(), 2u);
  EXPECT_EQ(seenByActions[0], std::vector<std::string>{"[28] Note: Updating Pond 3P"});
  // Four messages were posted before this action, but the second hint was dropped, so it sees
  // three lines.
  EXPECT_EQ(seenByActions[1],
            (std::vector<std::string>{"[28] Note: Updating Pond 3P", hint, longLine}));
  EXPECT_TRUE(pond->Modified);
  EXPECT_EQ(window.Caption, "All Messages");
  // The last post has the category "All", which starts a fresh list and leaves only its own line.
  ASSERT_EQ(window.Lines.size(), 1u);
  const TMesgItems items = DecodeMesgLine(window.Lines[0]);
  EXPECT_EQ(items.Project, &project);
  EXPECT_EQ(items.Node, pond);
}

TEST_F(MesgTest, WarningAlertPopsOncePerProject) {
  TProject other;
  mainWindow.Open.insert(&other);
  // A warning posted while no calculation runs (an import's) doubts no results.
  ShowCalcMessage("[68] Warning: Input data skipped", &project, nullptr, "Current", false);
  EXPECT_TRUE(dialog.Requests.empty()) << "an import's warning alerts";
  EXPECT_FALSE(project.CalcWarningsShown);
  TMesgBatch calculation(true);  // as a calculation's watch holds one
  ShowCalcMessage("[28] Note: Updating", &project, nullptr, "Current", false);
  EXPECT_TRUE(dialog.Requests.empty()) << "notes do not alert";
  ShowCalcMessage("[91] Warning: Storage range exceeded by 0.5 ft", &project, nullptr, "Current", false);
  ShowCalcMessage("[93] Warning: Storage range exceeded by 0.7 ft", &project, nullptr, "Current", false);
  // Two warnings with different numbers and texts still give one dialog, because the alert is
  // counted by project and not by message.
  ASSERT_EQ(dialog.Requests.size(), 1u);
  const TMessageDialogRequest& alert = dialog.Requests[0];
  EXPECT_EQ(alert.Text, AlertText + "\r\r\r") << "room for the suppress box";
  EXPECT_EQ(alert.Kind, mtWarning);
  EXPECT_EQ(alert.HelpContext, 9000);
  // The same bit is set in SkipMesgs further down to suppress the alert.
  EXPECT_EQ(alert.SuppressBit, 2);
  EXPECT_TRUE(alert.Buttons & mbOK);
  EXPECT_TRUE(alert.Buttons & mbHelp);
  EXPECT_TRUE(project.CalcWarningsShown);

  // Another project alerts once too, even when the window starts a new list for it.
  ShowCalcMessage("[91] Warning: x", &other, nullptr, "Current", false);
  ShowCalcMessage("[91] Warning: x", &other, nullptr, "Current", true);
  EXPECT_EQ(dialog.Requests.size(), 2u);

  // A project without a run's warning yet, but with the alert suppressed for good: no dialog.
  TProject third;
  Settings().SkipMesgs.set(2);
  ShowCalcMessage("[91] Warning: y", &third, nullptr, "Current", false);
  EXPECT_EQ(dialog.Requests.size(), 2u);
  // The project is marked even though no dialog appeared, so the flag records that a warning came
  // up, not that the user saw it.
  EXPECT_TRUE(third.CalcWarningsShown);
}

TEST_F(MesgTest, ProjectDefaultsClearTheAlertFlag) {
  // Without a running calculation the warning would leave the flag false, and there would be
  // nothing for SetDefaults to clear.
  TMesgBatch calculation(true);
  ShowCalcMessage("[91] Warning: x", &project, nullptr, "Current", false);
  ASSERT_TRUE(project.CalcWarningsShown);
  project.SetDefaults();
  EXPECT_FALSE(project.CalcWarningsShown);
}

// Within a batch (long work) the window is told at most once a display interval: every line in
// order, the progress and the Stop of stoppable work, and what is left as the outermost batch
// ends. Outside a batch, at once.
TEST_F(MesgTest, ABatchTellsTheWindowOnlyAsDisplaysFallDue) {
  // Static, so that the clock function below can read it without a capture.
  static double now = 0;
  MessageLog().SetClock([] { return now; });
  const int adds = window.AddCount;
  {
    // Only the outer batch is stoppable. The inner one shows that nesting neither sends a second
    // Stop nor changes the pace of the display.
    TMesgBatch outer(true);
    TMesgBatch inner;
    for (int i = 0; i < 100; ++i) {
      now += TMesgLog::DisplayInterval / 4;  // four posts an interval
      ShowCalcMessage("[28] Note: " + std::to_string(i), &project, nullptr, "Current", false);
      SetCalcProgressRatio(i + 1, 100);
      MessageLog().ShowWhenDue();
      // The third post is at three quarters of an interval, so the first display is still one post
      // away.
      if (i == 2) {
        EXPECT_TRUE(window.Lines.empty()) << "kept until a display falls due";
      }
    }
    // 100 posts at four to an interval make 25 displays, and the progress is told at the same
    // pace.
    EXPECT_EQ(window.AddCount - adds, 25);
    EXPECT_EQ(window.Progress.size(), 25u);
    ShowCalcMessage("[28] Note: last", &project, nullptr, "Current", false);
    SetCalcProgressRatio(0, 100);
    // The clock has not moved since the loop, so the last line is in the log but not yet in the
    // window.
    EXPECT_EQ(window.Lines.size(), 100u);
  }
  EXPECT_EQ(window.AddCount - adds, 26) << "the rest as the batch ends";
  EXPECT_EQ(window.Lines, MessageLog().Lines());
  EXPECT_EQ(window.Texts().back(), "[28] Note: last");
  EXPECT_EQ(window.Progress.back(), 0);
  // Shown once as the stoppable batch begins to display and withdrawn once at its end.
  EXPECT_EQ(window.Stops, (std::vector<bool>{true, false}));

  ShowCalcMessage("[28] Note: alone", &project, nullptr, "Current", false);
  EXPECT_EQ(window.AddCount - adds, 27);
  EXPECT_EQ(window.Texts().back(), "[28] Note: alone");
  // Hand the log its own clock again, or later tests would run on a time that no longer moves.
  MessageLog().SetClock(nullptr);
}

TEST_F(MesgTest, NothingHappensWithoutAWindow) {
  MessageLog().SetWindow(nullptr);
  ShowCalcMessage("[91] Warning: x", &project, nullptr, "Current", false);
  SetCalcProgress(0.5);
  // The log keeps no lines of its own while there is no window, so nothing turns up when one is
  // set later.
  EXPECT_TRUE(MessageLog().Lines().empty());
  EXPECT_TRUE(dialog.Requests.empty());
  EXPECT_FALSE(project.CalcWarningsShown);
  MessageLog().SetWindow(&window);
}

TEST_F(MesgTest, IdentitiesAreNeverReusedAfterDeletes) {
  // Seeded with the project's identity, because projects and nodes draw on the same numbers and a
  // node must not get one already given to a project.
  std::set<uint32_t> seen{MesgIdentity(&project)};
  TNode* first = AddNode(project, ntPond, "1P");
  ShowCalcMessage("[88] Warning: first", &project, first, "Current", false);
  const std::string staleLine = window.Lines.back();
  const uint32_t firstIdentity = MesgIdentity(first);
  seen.insert(firstIdentity);

  // Delete and create many nodes: the allocator soon hands out the freed addresses again.
  for (int i = 0; i < 50; ++i) {
    // The list holds a single node at each turn, so index 0 is the one added last. The first turn
    // deletes the node behind "first", and from then on only its saved identity and line may be
    // used.
    project.Nodes.Delete(project.Nodes[0]);
    TNode* node = AddNode(project, ntPond, "1P");
    EXPECT_TRUE(seen.insert(MesgIdentity(node)).second) << "identity handed out twice";
  }
  EXPECT_EQ(FindMesgNode(firstIdentity), nullptr);
  const TMesgItems items = DecodeMesgLine(staleLine);
  EXPECT_EQ(items.Project, &project);
  EXPECT_EQ(items.Node, nullptr) << "a deleted node's line refers to no node";
  EXPECT_EQ(items.HelpNumber, 88);

  // A project and a node never answer for each other's identity.
  EXPECT_EQ(FindMesgProject(MesgIdentity(project.Nodes[0])), nullptr);
  EXPECT_EQ(FindMesgNode(MesgIdentity(&project)), nullptr);
  // The cast picks the overload for nodes. Zero is what a tag carries for no node.
  EXPECT_EQ(MesgIdentity(static_cast<const TNode*>(nullptr)), 0u);
}

TEST_F(MesgTest, LinesOfClosedProjectsOrForeignNodesReferToNothing) {
  TNode* pond = AddNode(project, ntPond, "3P");
  TProject other;
  TNode* stranger = AddNode(other, ntReach, "1R");
  // The line is built by hand from text and tag, so decoding is tested without posting. The
  // entity's ID is read from the visible text, the word after "EntityID", and not from the tag.
  const std::string line = "[63] Warning: see EntityID 2F4A near the inlet" + MesgTag(&project, pond);

  TMesgItems items = DecodeMesgLine(line);
  EXPECT_EQ(items.Node, pond);
  EXPECT_EQ(items.EntityID, "2F4A");

  // The project object itself still exists. Being closed in the main window is enough to make the
  // line refer to nothing, and the node goes with its project.
  mainWindow.Open.erase(&project);  // closed in the main window
  items = DecodeMesgLine(line);
  EXPECT_EQ(items.Project, nullptr);
  EXPECT_EQ(items.Node, nullptr);
  EXPECT_EQ(items.HelpNumber, 63) << "the help topic still opens";
  EXPECT_EQ(items.EntityID, "2F4A");

  mainWindow.Open.insert(&project);
  // The stranger is alive and has a valid identity, but it is not among the nodes of the project
  // named in the same tag.
  items = DecodeMesgLine("[63] Warning: x" + MesgTag(&project, stranger));
  EXPECT_EQ(items.Project, &project);
  EXPECT_EQ(items.Node, nullptr) << "a node of another project";
}

TEST_F(MesgTest, MalformedLinesDecodeToNothing) {
  // The cases fail at different points: too short for a tag, long enough but not hexadecimal, one
  // wrong digit (G), well-formed digits that belong to no project or node, and the keyword with no
  // ID after it.
  const std::string cases[] = {"", "[9", "x", "[28] Note: too short", "[28] Note: tag 0000000G00000001",
                               std::string(16, 'F'), "EntityID"};
  for (const std::string& line : cases) {
    SCOPED_TRACE(line);
    const TMesgItems items = DecodeMesgLine(line);
    EXPECT_EQ(items.Project, nullptr);
    EXPECT_EQ(items.Node, nullptr);
  }
}

TEST_F(MesgTest, GroupSortsOnceAndMarksTheCaptionOnce) {
  TNode* pond = AddNode(project, ntPond, "3P");
  for (const char* text : {"[88] Warning: b", "[28] Note: Updating", "[37] Hint: c", "[28] note: lower"})
    ShowCalcMessage(text, &project, pond, "Current", false);
  MessageLog().Group();
  // The second call must leave the order alone and not add another " - Grouped" to the caption.
  MessageLog().Group();
  EXPECT_EQ(window.Caption, "Current Messages - Grouped");
  // Without regard to case: "lower" comes before "Updating".
  EXPECT_EQ(window.Texts(), (std::vector<std::string>{"[28] note: lower", "[28] Note: Updating",
                                                      "[37] Hint: c", "[88] Warning: b"}));
  // Later lines are appended to the grouped list, unsorted.
  ShowCalcMessage("[13] Note: later", &project, nullptr, "Current", false);
  // By its number, 13, it would sort to the top, so its place at the end shows that grouping is
  // not repeated for new lines.
  EXPECT_EQ(window.Texts().back(), "[13] Note: later");
  EXPECT_EQ(window.Lines.size(), 5u);
  EXPECT_EQ(DecodeMesgLine(window.Lines[0]).Node, pond) << "tags survive grouping";
}

TEST_F(MesgTest, ShowAllPostsEveryNodesStoredMessagesByTypeAndNumber) {
  // Added in the wrong order on purpose: 10P before 3P, and the subcatchment after both ponds.
  TNode* pond10 = AddNode(project, ntPond, "10P");
  TNode* pond3 = AddNode(project, ntPond, "3P");
  TNode* subcat = AddNode(project, ntSubcat, "7S");
  pond10->AddMessage("[85] Warning: Oscillations may require smaller dt or Finer Routing (severity=2)");
  pond3->AddMessage("no colon");
  subcat->AddMessage("[45] Hint: Runoff=Zero");
  EXPECT_EQ(window.Lines.size(), 3u) << "stored and posted";

  // With no current project, ShowAll still clears the window and forgets which project it was
  // showing.
  host.Current = nullptr;
  MessageLog().ShowAll();
  EXPECT_TRUE(window.Lines.empty());
  EXPECT_EQ(MessageLog().MesgProject(), nullptr);

  host.Current = &project;
  MessageLog().ShowAll();
  EXPECT_EQ(window.Caption, "All Messages");
  // Ponds sort by the value of their number: 3P comes before 10P, though plain text order would
  // put "10P" first. Each text gets its node's label by the rule of FormatMessage.
  EXPECT_EQ(window.Texts(),
            (std::vector<std::string>{
                "[45] Hint: Subcat 7S Runoff=Zero", "Pond 3P: no colon",
                "[85] Warning: Pond 10P Oscillations may require smaller dt or Finer Routing (severity=2)"}));
  EXPECT_EQ(DecodeMesgLine(window.Lines[1]).Node, pond3);
  EXPECT_EQ(project.Nodes[0], subcat) << "the project's node list is left sorted";

  // An empty text clears what a node stores and posts nothing.
  pond3->AddMessage("");
  EXPECT_EQ(pond3->MessageCount(), 0);
  // Clearing what the node stores does not take back lines already shown, so the pond's old
  // message is still in the window.
  EXPECT_EQ(window.Lines.size(), 3u);
}

TEST_F(MesgTest, ClosingTheShownProjectEmptiesTheList) {
  TProject other;
  ShowCalcMessage("[28] Note: a", &project, nullptr, "All", false);
  // The list belongs to one project, so closing a different one must leave it untouched.
  ClearProjectMessages(&other);
  EXPECT_EQ(window.Lines.size(), 1u);
  ClearProjectMessages(&project);
  EXPECT_TRUE(window.Lines.empty());
  EXPECT_EQ(window.Caption, "Current Messages");
  EXPECT_EQ(MessageLog().MesgProject(), nullptr);
}

TEST_F(MesgTest, ProgressFollowsTheFraction) {
  SetCalcProgress(0);
  SetCalcProgress(0.5);
  SetCalcProgress(0.9987);
  SetCalcProgress(1);
  SetCalcProgressRatio(3, 4);
  SetCalcProgressRatio(3, 0);
  SetCalcProgressRatio(3, -1);
  SetCalcProgress(1.7);  // clipped to the bar
  SetCalcProgress(-0.2);
  SetCalcProgress(std::numeric_limits<double>::quiet_NaN());
  // The bar runs from 0 to 200 and the position is rounded: 0.9987 x 200 = 199.74 gives 200, and 3
  // of 4 gives 150. A total of zero or less gives 0 without dividing, and so does a fraction that
  // is not a number.
  EXPECT_EQ(window.Progress, (std::vector<int>{0, 100, 200, 200, 150, 0, 0, 200, 0, 0}));
}
