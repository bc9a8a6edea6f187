// Adding another project file's nodes and merging another version of a project, from fixture
// files opened as a user opens them: what lands where under the merge mask, what is asked and
// posted, and that every refusal or failure leaves the project as it was, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/MessageDialog.h"
#include "platform/TempStoreFolder.h"
#include "platform/TestFiles.h"
#include "project/Futils.h"
#include "project/Mesg.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/Settings.h"
#include "project/ShellServices.h"
#include "runoff/Link.h"
#include "runoff/RainEvent.h"

namespace {

// Merge mask bits as the merge settings dialog lists them.
constexpr uint16_t CurrentRainfall = 1 << 0;
constexpr uint16_t RainfallEvents = 1 << 1;
constexpr uint16_t NodePositions = 1 << 2;
constexpr uint16_t OutflowRouting = 1 << 3;
constexpr uint16_t NodeNames = 1 << 4;
constexpr uint16_t NodeNotes = 1 << 5;
constexpr uint16_t NodeDiameter = 1 << 14;
constexpr uint16_t RemoveDisused = 1 << 15;

class ProjectMergeTest : public ::testing::Test {
protected:
  ProjectMergeTest() : Hook(Dialogs), Window(Messages) {
    Settings() = TProgramSettings{};
    Settings().UnitsFile = "English";
    Settings().DataFolder = std::string(PLUVEXIS_DATA) + "/";
    Settings().ProjPath = Root.Path;
    ResetShellServices();
    for (const auto& entry : std::filesystem::directory_iterator(
             std::string(PLUVEXIS_FIXTURES) + "/project/merge"))
      std::filesystem::copy_file(entry.path(), Root.Path + entry.path().filename().string());
  }
  ~ProjectMergeTest() override {
    ResetShellServices();
    Settings() = TProgramSettings{};
  }
  void SetUp() override { ASSERT_TRUE(Project.OpenProject(Root.Path + "Base.pxp", false)); }

  std::string File(const std::string& name) const { return Root.Path + name; }

  std::vector<std::string> Numbers() const {
    std::vector<std::string> numbers;
    for (const TNode* node : Project.Nodes) numbers.push_back(node->Number);
    return numbers;
  }
  std::vector<std::string> SelectedNumbers() const {
    std::vector<std::string> numbers;
    for (const TNode* node : Project.Nodes)
      if (node->Selected) numbers.push_back(node->Number);
    return numbers;
  }
  std::vector<std::string> EventNames() const {
    std::vector<std::string> names;
    for (int i = 0; i < Project.RainEvents.Count(); ++i)
      names.push_back(Project.RainEvents.GetEvent(i)->Name);
    return names;
  }

  TempStoreFolder Root;
  TScriptedMessageDialog Dialogs;
  TMessageDialogHookScope Hook;
  TRecordingMesgWindow Messages;
  TMesgWindowScope Window;
  TProject Project;
};

// ---- Add ----

TEST_F(ProjectMergeTest, AddedNodesGoBelowTheDiagramSelected) {
  Dialogs.Answer(mrYes);
  Project.AddProject(File("Additions.pxp"), false);
  EXPECT_EQ(Numbers(), (std::vector<std::string>{"1S", "2P", "3R", "4L", "5S", "10S", "11R"}));
  EXPECT_EQ(SelectedNumbers(), (std::vector<std::string>{"10S", "11R"}));
  // The existing nodes' extents end at 10 - (25 x 3.9 + 70) x 1.5 / 100 = 7.4875 and the added
  // ones' at 8 + 1.5 = 9.5: the group moves down by 2.0125 and keeps its x.
  const TNode* field = Project.FindNode("10S");
  const TNode* swale = Project.FindNode("11R");
  EXPECT_EQ(field->X, 4);
  EXPECT_EQ(swale->X, 5);
  EXPECT_NEAR(field->Y, 5.9875, 1e-12);  // decimal fractions carried in binary
  EXPECT_NEAR(swale->Y, 5.9875, 1e-12);
  EXPECT_EQ(field->GetOutflowTarget(1), "11R");
  EXPECT_EQ(Project.FindNode("1S")->Name, "Parking lot");  // the number in use is skipped
  // Nodes 1 apart allow a symbol of trunc(1 / 1.3 / 0.01) x 0.01 = 0.76.
  EXPECT_NEAR(Project.NodeDiam, 0.76, 1e-12);
  EXPECT_EQ(EventNames(), (std::vector<std::string>{"2-yr", "10-yr"}));  // nodes only

  ASSERT_EQ(Dialogs.Requests.size(), 1u);
  EXPECT_EQ(Dialogs.Requests[0].Text, "Add 2 valid nodes to current project?");
  EXPECT_EQ(Dialogs.Requests[0].Kind, mtConfirmation);
  EXPECT_EQ(Dialogs.Requests[0].HelpContext, 1020);
  EXPECT_EQ(Messages.Texts(), (std::vector<std::string>{
                                  "[01] Note: Subcat 1S Duplicate node number skipped",
                                  "[03] Note: Added 2 nodes"}));
  EXPECT_EQ(MessageLog().MesgProject(), &Project);
  EXPECT_TRUE(Project.Modified);
}

TEST_F(ProjectMergeTest, AQuietAddAsksNothing) {
  Project.AddProject(File("Additions.pxp"), true);
  EXPECT_TRUE(Dialogs.Requests.empty());
  EXPECT_EQ(Project.Nodes.Count(), 7);
}

TEST_F(ProjectMergeTest, DecliningTheAddLeavesTheProjectAsItWas) {
  const std::string before = ProjectFileBytes(Project);
  Dialogs.Answer(mrNo);
  Project.AddProject(File("Additions.pxp"), false);
  EXPECT_EQ(ProjectFileBytes(Project), before);
  EXPECT_FALSE(Project.Modified);
  EXPECT_EQ(Project.FirstChangeTime, 0);
  EXPECT_EQ(Project.NodeDiam, 1.5);
}

TEST_F(ProjectMergeTest, NothingToAddIsSaidUnlessQuiet) {
  const std::string before = ProjectFileBytes(Project);
  Project.AddProject(File("Duplicates.pxp"), false);
  ASSERT_EQ(Dialogs.Requests.size(), 1u);
  EXPECT_EQ(Dialogs.Requests[0].Text, "No nodes available to add!");
  EXPECT_EQ(Dialogs.Requests[0].Kind, mtInformation);
  EXPECT_EQ(Dialogs.Requests[0].HelpContext, 1020);
  EXPECT_NE(Dialogs.Requests[0].Buttons & mbHelp, 0);
  EXPECT_EQ(Messages.Texts(), (std::vector<std::string>{
                                  "[01] Note: Subcat 1S Duplicate node number skipped",
                                  "[01] Note: Pond 2p Duplicate node number skipped"}));
  EXPECT_FALSE(Project.Modified);
  EXPECT_EQ(ProjectFileBytes(Project), before);
  Project.AddProject(File("Duplicates.pxp"), true);
  EXPECT_EQ(Dialogs.Requests.size(), 1u);
}

TEST_F(ProjectMergeTest, AFileThatCannotBeReadAddsNothing) {
  const std::string before = ProjectFileBytes(Project);
  for (const char* name : {"BadAddition.pxp", "Missing.pxp"}) {
    SCOPED_TRACE(name);
    Dialogs.Requests.clear();
    Project.AddProject(File(name), true);
    ASSERT_EQ(Dialogs.Requests.size(), 1u);  // errors show even when quiet
    EXPECT_EQ(Dialogs.Requests[0].Kind, mtError);
    EXPECT_EQ(ProjectFileBytes(Project), before);
    EXPECT_FALSE(Project.Modified);
  }
  EXPECT_NE(Dialogs.Requests[0].Text.find("Missing.pxp"), std::string::npos);
  EXPECT_FALSE(FileExists(File("Missing.pxp")));
}

TEST_F(ProjectMergeTest, AnUnnamedProjectTakesNoAddition) {
  TProject unnamed;
  unnamed.AddProject(File("Additions.pxp"), true);
  EXPECT_EQ(unnamed.Nodes.Count(), 0);
}

// ---- Merge ----

TEST_F(ProjectMergeTest, AMergeUpdatesAddsAndRemovesUnderTheWholeMask) {
  Settings().MergeItems = 0xFFFF;
  Dialogs.Answer(mrOk);
  Dialogs.Answer(mrYes);  // the other's 10-yr replaces the project's
  Project.MergeProject(File("Update.pxp"), false);

  ASSERT_EQ(Dialogs.Requests.size(), 2u);
  const TMessageDialogRequest& question = Dialogs.Requests[0];
  EXPECT_EQ(question.Text,
            "Ready to merge:\r\r1 New node(s) will be added and selected\r\r"
            "2 Unlocked existing node(s) will be updated.\r\r"
            "2 Unlocked disused node(s) will be removed\r\r"
            "1 New rainfall event(s) will be added\r\r"
            "1 Rainfall event(s) of the same names hold other values: you will be asked whether "
            "they replace the project's\r\r\r");  // room for the check box
  EXPECT_EQ(question.Kind, mtWarning);
  EXPECT_EQ(question.Buttons & (mbOK | mbCancel | mbIgnore), mbOK | mbCancel | mbIgnore);
  EXPECT_EQ(question.IgnoreCaption, "Settings");
  EXPECT_EQ(question.SuppressBit, 22);
  EXPECT_EQ(question.SuppressedResult, mrOk);
  EXPECT_EQ(question.HelpContext, 1025);

  EXPECT_EQ(Numbers(), (std::vector<std::string>{"1S", "2P", "4L", "6P"}));
  EXPECT_EQ(SelectedNumbers(), (std::vector<std::string>{"6P"}));
  const TNode* lot = Project.FindNode("1S");
  EXPECT_EQ(lot->Name, "Parking lot and roofs");
  EXPECT_EQ(lot->Y, 22);
  EXPECT_EQ(lot->GetOutflowTarget(1), "6P");
  EXPECT_EQ(lot->Notes, (TStringList{"Roofs now drain here"}));
  EXPECT_EQ(Project.FindNode("2P")->Name, "Detention pond, enlarged");
  const TNode* locked = Project.FindNode("4L");  // never changed by a merge
  EXPECT_EQ(locked->Name, "Outfall");
  EXPECT_EQ(locked->X, 30);
  EXPECT_EQ(Project.FindNode("6P")->GetOutflowTarget(1), "2P");
  EXPECT_EQ(Project.NodeDiam, 2);

  EXPECT_EQ(EventNames(), (std::vector<std::string>{"2-yr", "10-yr", "25-yr"}));
  EXPECT_EQ(Project.RainEvents.FindByName("10-yr")->StormDepth, 0.45);
  EXPECT_EQ(Project.RainEventName(), "10-yr");
  EXPECT_EQ(Project.StormDepth(), 0.45);

  EXPECT_EQ(Messages.Texts().back(),
            "[03] Note: Added 1 nodes, Updated 2 nodes, Removed 2 nodes\r"
            "Replaced the project's own event of this name:\r10-yr: 4.80\" Type II 24-hr -> "
            "5.40\" Type II 24-hr\r\rAdded this event:\r25-yr: 6.00\" Type II 24-hr");
  EXPECT_EQ(MessageLog().MesgProject(), nullptr);
  EXPECT_TRUE(Project.Modified);
}

// Memory that runs out in the middle of a merge is said as such, naming the file merged, and the
// project is put back as it was. The question on the events, asked after the merge began,
// stands in for an allocation that fails there.
TEST_F(ProjectMergeTest, AMergeThatRunsOutOfMemorySaysSoAndLeavesTheProjectAsItWas) {
  Settings().MergeItems = 0xFFFF;
  struct TOutOfMemoryAtTheSecondQuestion : TMessageDialogHook {
    std::vector<TMessageDialogRequest> Requests;
    TMessageDialogAnswer Show(const TMessageDialogRequest& request) override {
      Requests.push_back(request);
      if (Requests.size() == 2) throw std::bad_alloc();
      return {mrOk, false};
    }
  } dialogs;
  TMessageDialogHookScope scope(dialogs);
  const std::vector<std::string> numbers = Numbers();
  const std::vector<std::string> events = EventNames();
  Project.MergeProject(File("Update.pxp"), false);
  ASSERT_EQ(dialogs.Requests.size(), 3u);
  EXPECT_EQ(dialogs.Requests[2].Text,
            "Out of memory while merging " + File("Update.pxp") + ": the project is as it was.");
  EXPECT_EQ(dialogs.Requests[2].Kind, mtError);
  EXPECT_EQ(Numbers(), numbers);
  EXPECT_EQ(EventNames(), events);
}

TEST_F(ProjectMergeTest, EachPartOfTheMaskGuardsItsOwnData) {
  struct Case {
    const char* name;
    uint16_t mask;
    std::vector<std::string> numbers;
    std::string lotName;
    double lotY;
    std::string lotOutflow;
    std::size_t lotNotes;
    double nodeDiam;
    std::vector<std::string> events;
    std::string currentEvent;
  };
  const std::vector<std::string> kept = {"1S", "2P", "3R", "4L", "5S", "6P"};
  const std::vector<std::string> baseEvents = {"2-yr", "10-yr"};
  const Case cases[] = {
      {"nothing but new nodes", 0, kept, "Parking lot", 20, "2P", 0, 1.5, baseEvents, "2-yr"},
      {"names", NodeNames, kept, "Parking lot and roofs", 20, "2P", 0, 1.5, baseEvents, "2-yr"},
      {"positions", NodePositions, kept, "Parking lot", 22, "2P", 0, 1.5, baseEvents, "2-yr"},
      {"routing", OutflowRouting, kept, "Parking lot", 20, "6P", 0, 1.5, baseEvents, "2-yr"},
      {"notes", NodeNotes, kept, "Parking lot", 20, "2P", 1, 1.5, baseEvents, "2-yr"},
      {"symbol size", NodeDiameter, kept, "Parking lot", 20, "2P", 0, 2, baseEvents, "2-yr"},
      {"removal", RemoveDisused, {"1S", "2P", "4L", "6P"}, "Parking lot", 20, "2P", 0, 1.5,
       baseEvents, "2-yr"},
      {"events", RainfallEvents, kept, "Parking lot", 20, "2P", 0, 1.5,
       {"2-yr", "10-yr", "25-yr"}, "2-yr"},
      // The other's current event is 10-yr: this project lists a 10-yr of its own, which wins.
      {"current event", CurrentRainfall, kept, "Parking lot", 20, "2P", 0, 1.5, baseEvents,
       "10-yr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Project.OpenProject(File("Base.pxp"), false));
    Settings().MergeItems = c.mask;
    Project.MergeProject(File("Update.pxp"), true);
    EXPECT_TRUE(Dialogs.Requests.empty());
    EXPECT_EQ(Numbers(), c.numbers);
    const TNode* lot = Project.FindNode("1S");
    EXPECT_EQ(lot->Name, c.lotName);
    EXPECT_EQ(lot->Y, c.lotY);
    EXPECT_EQ(lot->GetOutflowTarget(1), c.lotOutflow);
    EXPECT_EQ(lot->Notes.size(), c.lotNotes);
    EXPECT_EQ(Project.NodeDiam, c.nodeDiam);
    EXPECT_EQ(EventNames(), c.events);
    EXPECT_EQ(Project.RainEventName(), c.currentEvent);
  }
  // Taking the current event alone keeps this project's 10-yr depth.
  EXPECT_EQ(Project.StormDepth(), 0.4);
}

TEST_F(ProjectMergeTest, ImportExclusionsKeepADisusedNodeAndItIsNotCounted) {
  Project.ImportItems.set(imArea);
  TImportSet excluded;
  excluded.set(imArea);
  Project.FindNode("5S")->SetNoImport(excluded);
  Settings().MergeItems = RemoveDisused;
  Dialogs.Answer(mrOk);
  Project.MergeProject(File("Update.pxp"), false);
  ASSERT_EQ(Dialogs.Requests.size(), 1u);
  EXPECT_NE(Dialogs.Requests[0].Text.find("1 Unlocked disused node(s) will be removed"),
            std::string::npos);
  EXPECT_EQ(Numbers(), (std::vector<std::string>{"1S", "2P", "4L", "5S", "6P"}));
  EXPECT_EQ(Messages.Texts().back(), "[03] Note: Added 1 nodes, Updated 2 nodes, Removed 1 nodes");
}

TEST_F(ProjectMergeTest, AddingToAnEmptyProjectKeepsThePositions) {
  TProject empty;
  empty.Name = "Empty";
  empty.AddProject(File("Additions.pxp"), true);
  ASSERT_EQ(empty.Nodes.Count(), 3);
  EXPECT_EQ(empty.FindNode("10S")->Y, 8);
  EXPECT_EQ(empty.FindNode("1S")->Y, 50);
}

// A merge over events of the same names (the project's 10-yr, 4.80 inches, is the current event;
// the other's is 5.40 inches) replaces the project's only when the user says so, after a question
// naming the event with both depths (No the default); a quiet merge keeps the project's. The
// message names what was replaced or kept, and the event added. Cancel stops the whole merge.
TEST_F(ProjectMergeTest, AMergeOverEventsOfTheSameNamesNamesThemAndReplacesOnlyOnYes) {
  struct Case {
    const char* name;
    bool quiet;
    int answer;  // to the question on events
    std::string currentEvent;
    double listedDepth;  // ft, the 10-yr afterwards
    std::string said;
  };
  const std::string kept = "Kept the project's own event of this name:\r10-yr: 4.80\" Type II 24-hr "
                           "(not the new 5.40\" Type II 24-hr)\r\rAdded this event:\r25-yr: 6.00\" Type II 24-hr";
  const Case cases[] = {
      {"quiet", true, mrNone, "10-yr", 0.4, kept},
      {"kept", false, mrNo, "10-yr", 0.4, kept},
      // The current event changed under the user: it keeps its storm as a custom event.
      {"replaced", false, mrYes, "", 0.45,
       "Replaced the project's own event of this name:\r10-yr: 4.80\" Type II 24-hr -> 5.40\" Type II "
       "24-hr\r\rAdded this event:\r25-yr: 6.00\" Type II 24-hr"},
      {"cancelled", false, mrCancel, "10-yr", 0.4, ""},
  };
  Settings().MergeItems = RainfallEvents | NodeNames;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Project.OpenProject(File("Base.pxp"), false));
    ASSERT_TRUE(Project.SelectEvent("10-yr"));
    Project.Modified = false;
    const std::string before = ProjectFileBytes(Project);
    Dialogs.Requests.clear();
    Messages.Lines.clear();
    if (!c.quiet) {
      Dialogs.Answer(mrOk);
      Dialogs.Answer(c.answer);
    }
    Project.MergeProject(File("Update.pxp"), c.quiet);
    if (c.quiet) {
      EXPECT_TRUE(Dialogs.Requests.empty());
    } else {
      ASSERT_EQ(Dialogs.Requests.size(), 2u);
      const TMessageDialogRequest& question = Dialogs.Requests[1];
      EXPECT_EQ(question.Text,
                "1 of the new events has the name of an event of the project, with other values (the "
                "project's -> the new):\r\r10-yr: 4.80\" Type II 24-hr -> 5.40\" Type II 24-hr\r\r"
                "Replace the project's event of this name?\r\rYes replaces it; No keeps it and "
                "adds the other new events; Cancel adds no event.");
      EXPECT_EQ(question.DefaultButton, mrNo) << "Enter keeps the user's events";
      EXPECT_EQ(question.HelpContext, 1025);
    }
    EXPECT_EQ(Project.RainEventName(), c.currentEvent);
    EXPECT_EQ(Project.StormDepth(), 0.4);  // the storm the project runs is the user's
    EXPECT_EQ(Project.RainEvents.FindByName("10-yr")->StormDepth, c.listedDepth);
    if (c.answer == mrCancel) {
      EXPECT_EQ(ProjectFileBytes(Project), before);
      EXPECT_EQ(Project.FindNode("1S")->Name, "Parking lot");
      EXPECT_TRUE(Messages.Texts().empty());
      continue;
    }
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"2-yr", "10-yr", "25-yr"}));
    EXPECT_EQ(Project.FindNode("1S")->Name, "Parking lot and roofs");
    ASSERT_FALSE(Messages.Texts().empty());
    EXPECT_EQ(Messages.Texts().back(),
              "[03] Note: Added 1 nodes, Updated 2 nodes, Removed 0 nodes\r" + c.said);
  }
}

TEST_F(ProjectMergeTest, RefusedMergesLeaveTheProjectAsItWas) {
  struct Case {
    const char* name;
    std::string file;
    std::string text;  // as shown, with its numbered prefix
    int help;
    std::vector<std::string> selected;
  };
  const Case cases[] = {
      {"types differ", "TypeMismatch.pxp", "Error 750:  Corresponding nodes must be same type",
       9750, {"2P"}},
      {"calculation units differ", "MetricUpdate.pxp",
       "Error 740:  Projects must use same calculation units", 9740, {}},
      {"no nodes", "NoNodes.pxp", "No nodes to merge", 1025, {}},
  };
  Settings().MergeItems = 0xFFFF;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Project.OpenProject(File("Base.pxp"), false));
    const std::string before = ProjectFileBytes(Project);
    Dialogs.Requests.clear();
    Project.MergeProject(File(c.file), false);
    ASSERT_EQ(Dialogs.Requests.size(), 1u);
    EXPECT_EQ(Dialogs.Requests[0].Text, c.text);
    EXPECT_EQ(Dialogs.Requests[0].Kind, mtError);
    EXPECT_EQ(Dialogs.Requests[0].HelpContext, c.help);
    EXPECT_EQ(SelectedNumbers(), c.selected);
    EXPECT_EQ(ProjectFileBytes(Project), before);
  }
}

TEST_F(ProjectMergeTest, NewNodesMergeAcrossCalculationUnits) {
  Settings().MergeItems = CurrentRainfall;
  Project.FindNode("1S")->Calculated = true;  // results of the old rainfall
  Project.MergeProject(File("MetricNew.pxp"), true);
  EXPECT_TRUE(Dialogs.Requests.empty());
  const TNode* gauge = Project.FindNode("7L");
  ASSERT_NE(gauge, nullptr);
  EXPECT_TRUE(gauge->Selected);
  EXPECT_EQ(gauge->X, 40);  // diagram positions are never converted
  // 1 m3/s is 35.3147 cfs (0.3048 m a foot, exactly).
  EXPECT_NEAR(gauge->BaseFlow, 1 / (0.3048 * 0.3048 * 0.3048), 1e-9);
  // The other's current event is a custom one (it lists no event of its name): it comes over as
  // it is, 0.0254 m being 1 / 12 ft. The list of events stays.
  EXPECT_EQ(Project.RainEventName(), "");
  EXPECT_NEAR(Project.StormDepth(), 1.0 / 12, 1e-12);
  EXPECT_EQ(EventNames(), (std::vector<std::string>{"2-yr", "10-yr"}));
  EXPECT_FALSE(Project.FindNode("1S")->Calculated);  // the new rainfall needs a new run
}

TEST_F(ProjectMergeTest, TheOtherFileIsOnlyRead) {
  // The other project is open and locked by another holder, with a newer backup and side files
  // beside it.
  const std::string other = File("Update.pxp");
  TProject holder;
  ASSERT_TRUE(holder.OpenProject(other, true));
  WriteTestFile(other + ".bku", ReadTestFile(other));
  WriteTestFile(File("Update~1S.pxe"), "kept");
  const std::string otherBytes = ReadTestFile(other);

  Settings().MergeItems = 0;
  Project.MergeProject(other, true);
  EXPECT_TRUE(Dialogs.Requests.empty());  // no backup offered, no lock refused
  EXPECT_NE(Project.FindNode("6P"), nullptr);
  EXPECT_EQ(ReadTestFile(other), otherBytes);
  EXPECT_TRUE(FileExists(other + ".bku"));
  EXPECT_EQ(ReadTestFile(File("Update~1S.pxe")), "kept");

  // A missing file is reported, not made from the template.
  Project.MergeProject(File("Missing.pxp"), true);
  ASSERT_EQ(Dialogs.Requests.size(), 1u);
  EXPECT_EQ(Dialogs.Requests[0].Kind, mtError);
  EXPECT_FALSE(FileExists(File("Missing.pxp")));
}

class TFakeMainWindow : public TMainWindowService {
public:
  int ShowMergeSettings() override {
    ++SettingsShown;
    Settings().MergeItems = SettingsMask;
    return SettingsResult;
  }
  void RefreshEventSelector(TProject* /*project*/, bool /*reload*/) override {
    if (++Refreshes == FailAtRefresh) throw Exception("The event list could not be shown");
  }
  int SettingsShown = 0;
  uint16_t SettingsMask = 0;
  int SettingsResult = mrOk;
  int Refreshes = 0;
  int FailAtRefresh = -1;
};

TEST_F(ProjectMergeTest, TheConfirmationCanStopOrResetTheMerge) {
  TFakeMainWindow window;
  ShellServices().MainWindow = &window;
  Settings().MergeItems = 0xFFFF;
  const std::string before = ProjectFileBytes(Project);

  Dialogs.Answer(mrCancel);
  Project.MergeProject(File("Update.pxp"), false);
  EXPECT_EQ(ProjectFileBytes(Project), before);

  // Settings, then cancelled there.
  Dialogs.Answer(mrIgnore);
  window.SettingsResult = mrCancel;
  Project.MergeProject(File("Update.pxp"), false);
  EXPECT_EQ(window.SettingsShown, 1);
  EXPECT_EQ(ProjectFileBytes(Project), before);

  // Settings confirmed: the merge goes on under the mask chosen there, which keeps the disused
  // nodes although the question counted them.
  Dialogs.Answer(mrIgnore);
  window.SettingsResult = mrOk;
  window.SettingsMask = NodeNames;
  Project.MergeProject(File("Update.pxp"), false);
  std::vector<std::string> numbers = Numbers();  // saving above sorted the list by type
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(numbers, (std::vector<std::string>{"1S", "2P", "3R", "4L", "5S", "6P"}));
  EXPECT_EQ(Project.FindNode("1S")->Name, "Parking lot and roofs");
  EXPECT_EQ(Project.FindNode("1S")->Y, 20);
  EXPECT_EQ(Messages.Texts().back(), "[03] Note: Added 1 nodes, Updated 2 nodes, Removed 0 nodes");
}

TEST_F(ProjectMergeTest, ASuppressedConfirmationAnswersOk) {
  Settings().MergeItems = 0;
  Settings().SkipMesgs.set(22);
  Project.MergeProject(File("Update.pxp"), false);
  EXPECT_TRUE(Dialogs.Requests.empty());
  EXPECT_NE(Project.FindNode("6P"), nullptr);
}

TEST_F(ProjectMergeTest, AMergeFailingPartWayPutsTheProjectBack) {
  TFakeMainWindow window;
  ShellServices().MainWindow = &window;
  Project.FindNode("3R")->SetSelected(true);
  Project.Modified = false;
  const std::vector<std::string> order = Numbers();
  const std::string before = ProjectFileBytes(Project);  // sorts the list as saving does
  Project.Nodes.Sort([&order](const TNode* a, const TNode* b) {
    const auto rank = [&order](const TNode* node) {
      return std::find(order.begin(), order.end(), node->Number) - order.begin();
    };
    return rank(a) < rank(b) ? -1 : (rank(a) > rank(b) ? 1 : 0);
  });

  // The events are merged and disused nodes removed before the event list fails to show the
  // current event taken over.
  Settings().MergeItems = 0xFFFF;
  window.FailAtRefresh = 2;
  Project.MergeProject(File("Update.pxp"), true);
  ASSERT_EQ(Dialogs.Requests.size(), 1u);
  EXPECT_EQ(Dialogs.Requests[0].Text, "The event list could not be shown");
  EXPECT_EQ(Dialogs.Requests[0].Kind, mtError);

  EXPECT_EQ(Numbers(), order);  // the order the diagram draws in
  EXPECT_EQ(EventNames(), (std::vector<std::string>{"2-yr", "10-yr"}));
  EXPECT_EQ(Project.NodeDiam, 1.5);
  EXPECT_EQ(Project.RainEventName(), "2-yr");
  EXPECT_FALSE(Project.Modified);
  EXPECT_EQ(ProjectFileBytes(Project), before);
  for (const std::string& text : Messages.Texts()) EXPECT_NE(text.rfind("[03]", 0), 0u);
}

}  // namespace
