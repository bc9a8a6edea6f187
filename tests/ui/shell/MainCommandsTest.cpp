// The command protocol inside the running program: parameters by switch, the quiet flag, files
// by extension, commands that must wait, and the end of an unattended run.
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>

#include <fcntl.h>
#include <sys/stat.h>

#include "MainTestSupport.h"
#include "platform/ChildProcess.h"
#include "project/Futils.h"
#include "HangGuard.h"

namespace {

TEST_F(MainFormTest, ACommandOpensAQuotedProjectQuietlyThenExportsItsSubAreas) {
  TMainForm& window = Form();
  std::filesystem::create_directories(Folder + "My Sites");
  Copy("Site.pxp", "My Sites/Site.pxp");
  Messages.Requests.clear();
  window.WMUserCommand("\"" + Folder + "My Sites/Site.pxp\" /S Out.csv/XA");
  ASSERT_EQ(window.OpenProjects.size(), 1u);
  EXPECT_EQ(window.CurrentProject()->Path, Folder + "My Sites/");
  EXPECT_TRUE(FileDialogs.Requests.empty()) << "quiet: no dialog";
  EXPECT_TRUE(MessageTexts().empty());
  EXPECT_EQ(ReadTestFile(Folder + "My Sites/Out.csv").rfind("\"Node\nNumber\",", 0), 0u);
}

TEST_F(MainFormTest, SwitchesActOnTheCurrentProjectInTheirOrder) {
  TMainForm& window = Form();
  Copy("Site.pxp");
  struct Case {
    const char* name;
    std::string command;
    std::vector<std::string> messages;
    size_t openProjects;
  };
  const Case cases[] = {
      {"an export without a project does nothing and says nothing", "/XS", {}, 0},
      {"a bare name without extension is a project", Folder + "Site", {}, 1},
      {"an unknown switch is said and the next parameter runs",
       "/Q " + Folder + "Site.pxp",
       {"Unknown Pluvexis command line parameter:\r\r/Q"},
       1},
      {"a second /S changes nothing; /C closes the project quietly",
       "/S " + Folder + "Site.pxp /S /C",
       {},
       0},
      {"an unknown file type", Folder + "Notes.txt", {"Error 405:  Unknown file type: .txt"}, 0},
      {"a name twice opens one project and says so the second time",
       Folder + "Site.pxp " + Folder + "Site.pxp",
       {"\"Site\"\r\r is already open in Pluvexis"},
       1},
      {"adding needs a project", "Other.pxp/A", {"No project to ADD to"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window.CloseAllProjects(true);
    Messages.Requests.clear();
    window.WMUserCommand(c.command);
    EXPECT_EQ(MessageTexts(), c.messages);
    EXPECT_EQ(window.OpenProjects.size(), c.openProjects);
    EXPECT_TRUE(Terminated.empty()) << "nothing here ends the program";
  }
}

// On this system "\" is a character a file name may hold: a project named on the command line
// with one is added or merged as the file system has it, even where the name read the Windows
// way names another file; only a name that stands for no file as it is reads as Windows writes
// folders.
TEST_F(MainFormTest, AddAndMergeReadABackslashAsTheFileSystemHasIt) {
  TMainForm& window = Form();
  std::filesystem::create_directories(Folder + "a");
  Copy("Other.pxp", "a\\b.pxp");  // node 9P
  std::string decoy = ReadTestFile(std::string(PLUVEXIS_FIXTURES) + "/ui/shell/Other.pxp");
  decoy.replace(decoy.find("Number=9P"), 9, "Number=8P");
  WriteTestFile(Folder + "a/b.pxp", decoy);
  std::filesystem::create_directories(Folder + "sub");
  Copy("Other.pxp", "sub/Other.pxp");
  struct Case {
    const char* name;
    std::string parameter;
  };
  const Case cases[] = {
      {"added as it stands", "\"" + Folder + "a\\b\"/A"},
      {"merged as it stands", "\"" + Folder + "a\\b.pxp\"/M"},
      {"a folder the Windows way, where only that file stands", Folder + "sub\\Other/A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window.CloseAllProjects(true);
    ASSERT_TRUE(window.OpenProject(Copy("Site.pxp"), true));
    Messages.Requests.clear();
    window.WMUserCommand("/S " + c.parameter);
    EXPECT_THAT(MessageTexts(), ::testing::IsEmpty());
    EXPECT_NE(window.CurrentProject()->FindNode("9P"), nullptr);
    EXPECT_EQ(window.CurrentProject()->FindNode("8P"), nullptr);
  }
  window.CloseAllProjects(true);
}

TEST_F(MainFormTest, AnImportWithoutAProjectAsksForOne) {
  TMainForm& window = Form();
  const std::string site = Copy("Site.pxp");
  FileDialogs.Answers.push_back(site);
  Messages.Requests.clear();
  window.WMUserCommand("Site.csv/IA");
  ASSERT_EQ(FileDialogs.Requests.size(), 1u);
  EXPECT_EQ(FileDialogs.Requests[0].Title, "Select or Create Pluvexis Project to receive Sub-Areas");
  EXPECT_EQ(window.OpenProjects.size(), 1u);
  ASSERT_EQ(MessageTexts().size(), 1u);
  EXPECT_EQ(MessageTexts()[0].rfind("Sub-Areas import failed:\r\r", 0), 0u) << MessageTexts()[0];
  EXPECT_NE(MessageTexts()[0].find("Site.csv"), std::string::npos) << "the file that is missing";

  // Cancelled: nothing more happens.
  window.CloseAllProjects(true);
  Messages.Requests.clear();
  window.WMUserCommand("Site.csv/IF");
  EXPECT_TRUE(Messages.Requests.empty());
}

// A table imported from the menu leaves its record beside the project as a script's does: the
// calculation that follows the import (at once for an open report) empties the message window of
// its lines. A second import in the same run adds its record to the first's.
TEST_F(MainFormTest, TablesImportedFromTheMenuLeaveTheirRecord) {
  TMainForm& window = Form();
  ASSERT_TRUE(window.OpenProject(Copy("Site.pxp"), true));
  window.SetAutoCalc(true);
  window.CurrentProject()->FindNode("2P")->ShowReport();
  WriteTestFile(Folder + "Areas.csv", "Node Number,Ground Cover,Soil Group,CN,Area (acres)\r\n"
                                      "1S,Paved,B,98,2\r\n1S,Lawn,B,sixty,3\r\n");
  WriteTestFile(Folder + "Segments.csv", "Node Number,Flow Type,Flow Length (feet),Slope,Surface,n,P2 (inches)\r\n"
                                         "1S,Sheet,100,0.02,\"Grass, short grass prairie\",0.15,3.5\r\n");
  FileDialogs.Answers.push_back(Folder + "Areas.csv");
  window.ProjectImportSubareasClick();
  FileDialogs.Answers.push_back(Folder + "Segments.csv");
  window.ProjectImportFlowsegsClick();
  ASSERT_EQ(FileDialogs.Requests.size(), 2u);
  const std::string log = ReadTestFile(Folder + "Site~Import.log");
  EXPECT_THAT(log, ::testing::HasSubstr("sixty")) << "the line skipped, named";
  EXPECT_THAT(log, ::testing::HasSubstr("1 Lines input data skipped"));
  EXPECT_THAT(log, ::testing::HasSubstr("Areas.csv read to its last line, line 3"));
  EXPECT_THAT(log, ::testing::HasSubstr("Segments.csv read to its last line, line 2"));
  EXPECT_LT(log.find("Areas.csv read"), log.find("Segments.csv read")) << "in the order they ran";
  window.CloseAllProjects(true);
}

TEST_F(MainFormTest, CloseWithoutTheQuietFlagAsksBeforeSaving) {
  TMainForm& window = Form();
  const std::string site = Copy("Site.pxp");
  const std::string original = ReadTestFile(site);
  struct Case {
    const char* name;
    const char* command;
    bool asked;
  };
  const Case cases[] = {{"quiet: saved without asking", "/S /C", false}, {"asked", "/C", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteTestFile(site, original);
    ASSERT_TRUE(window.OpenProject(site, true));
    window.CurrentProject()->Nodes[0]->SetPosition(7, 7);
    Messages.Requests.clear();
    if (c.asked) Messages.Answer(mrYes);
    window.WMUserCommand(c.command);
    EXPECT_EQ(Shown("Save changes to Site?"), c.asked);
    EXPECT_TRUE(window.OpenProjects.empty());
    EXPECT_NE(ReadTestFile(site), original) << "saved";
  }
}

TEST_F(MainFormTest, EndingTheWindowRunsTheRestOfTheCommand) {
  TMainForm& window = Form();
  const std::string site = Copy("Site.pxp");
  window.WMUserCommand("/E " + site);
  EXPECT_EQ(Terminated, std::vector<int>{0});
  EXPECT_EQ(window.OpenProjects.size(), 1u) << "/E is followed by the next parameter";
}

TEST_F(MainFormTest, ShowCmdShowsEachQuotedParameterOnItsOwnLine) {
  Settings().ShowCmd = true;
  TMainForm& window = Form();
  Messages.Requests.clear();
  window.WMUserCommand("\"/a b/c.pxp\" \"/d e/f.pxp\" /XS");
  ASSERT_FALSE(Messages.Requests.empty());
  EXPECT_EQ(Messages.Requests[0].Text, "  RECEIVED COMMAND:\r\r\"/a b/c.pxp\"\r\"/d e/f.pxp\"\r/XS");
}

TEST_F(MainFormTest, CommandsWaitForTheWindowAndForModalDialogs) {
  TMainForm& window = Form();
  const std::string site = Copy("Site.pxp");

  // Before the window is created.
  window.Created = false;
  window.PostCommand(site);
  window.RunPendingCommands();
  EXPECT_TRUE(window.OpenProjects.empty());
  window.Created = true;
  window.RunPendingCommands();
  EXPECT_EQ(window.OpenProjects.size(), 1u);
  window.CloseAllProjects(true);

  // While a modal dialog is open, the command waits for it to close.
  QDialog dialog;
  bool openedDuringDialog = true;
  QTimer::singleShot(0, &dialog, [&] {
    window.PostCommand(site);
    window.RunPendingCommands();
    openedDuringDialog = !window.OpenProjects.empty();
    dialog.accept();
  });
  dialog.exec();
  EXPECT_FALSE(openedDuringDialog);
  // The retry timer may already fire inside the closing dialog's last event pass, so the
  // project is only required to open soon after, not strictly after exec() returns.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window.OpenProjects.empty(); }, HangGuardMs));
  EXPECT_EQ(window.OpenProjects.size(), 1u) << "the waiting command ran after the dialog";

  // A halt does not wait: it is the way out of a dialog that never closes.
  QTimer::singleShot(0, &dialog, [&] {
    window.PostCommand("/H");
    dialog.accept();
  });
  dialog.exec();
  EXPECT_EQ(Halted, std::vector<int>{0});
}

// A halt sent while the opening asks about a backup that holds changes the project file lacks
// (to reload it, or to open it as a project of its own) leaves them in the backup alone: the
// program ends as one whose work was left unsaved.
TEST_F(MainFormTest, AHaltWhileABackupIsOfferedEndsWithTheWorkUnsaved) {
  // Halts as a second copy's "/H" does when the question is up, then answers Cancel.
  class THaltWhenAsked : public TMessageDialogHook {
  public:
    THaltWhenAsked(TMainForm& window, std::string question)
        : FWindow(window), FQuestion(std::move(question)) {}
    TMessageDialogAnswer Show(const TMessageDialogRequest& request) override {
      if (request.Text.find(FQuestion) != std::string::npos) FWindow.PostCommand("/H");
      Asked += request.Text + "\n";
      return {mrCancel, false};
    }
    std::string Asked;

  private:
    TMainForm& FWindow;
    std::string FQuestion;
  };
  struct Case {
    const char* name;
    long backupSeconds;  // the backup's time; the project file's is 1.7e9
    const char* question;
  };
  const Case cases[] = {
      {"the reload question", 1700000600, "Reload project from backup file?"},
      {"the question of the backup and project that went apart", 1699999400,
       "holds changes that were never saved to the project file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form.reset();
    Halted.clear();
    TMainForm& window = Form();
    const std::string site = Copy("Site.pxp");
    WriteTestFile(site + ".bku", "[Pluvexis]\r\nFileUnits=English\r\nTimeInc=30\r\n");
    const timespec project[2] = {{1700000000, 0}, {1700000000, 0}};
    const timespec backup[2] = {{c.backupSeconds, 0}, {c.backupSeconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, site.c_str(), project, 0), 0);
    ASSERT_EQ(utimensat(AT_FDCWD, (site + ".bku").c_str(), backup, 0), 0);
    THaltWhenAsked hook(window, c.question);
    TMessageDialogHookScope scope(hook);
    window.PostCommand(site);
    window.RunPendingCommands();
    EXPECT_THAT(hook.Asked, ::testing::HasSubstr(c.question));
    EXPECT_EQ(Halted, std::vector<int>{1}) << "the backup's changes are unsaved work";
    EXPECT_TRUE(std::filesystem::exists(site + ".bku"));
  }
}

// A reload the file system refuses (renames refused, as in a read-only folder) opens the project
// as it stands, its backup kept apart with the changes: a halt later in the run ends it as one
// whose work was left unsaved, though the project itself holds no change.
TEST_F(MainFormTest, AHaltAfterARefusedReloadEndsWithTheWorkUnsaved) {
  TMainForm& window = Form();
  const std::string site = Copy("Site.pxp");
  const std::string backupText = "[Pluvexis]\r\nFileUnits=English\r\nTimeInc=30\r\n";
  WriteTestFile(site + ".bku", backupText);
  const timespec project[2] = {{1700000000, 0}, {1700000000, 0}};
  const timespec backup[2] = {{1700000600, 0}, {1700000600, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, site.c_str(), project, 0), 0);
  ASSERT_EQ(utimensat(AT_FDCWD, (site + ".bku").c_str(), backup, 0), 0);
  Messages.Answer(mrYes);  // reload
  const std::string report = ReportWithCallsRefused(RenameCalls(), EACCES, [&] {
    window.PostCommand(site + " /S");
    window.RunPendingCommands();
    window.PostCommand("/H");
    window.RunPendingCommands();
    std::string said;
    for (const int code : Halted) said += "halted " + std::to_string(code) + "\n";
    said += "open " + std::to_string(window.OpenProjects.size()) + "\n";
    return said + Messages.Texts();
  });
  EXPECT_THAT(report, ::testing::StartsWith("halted 1\nopen 1\n")) << report;
  EXPECT_THAT(report, ::testing::HasSubstr("could not be reloaded"));
  EXPECT_EQ(ReadTestFile(site + ".bku"), backupText);
}

TEST_F(MainFormTest, UnattendedTheProgramEndsEvenWhenAProjectCannotBeSaved) {
  TMainForm& window = Form(true);
  TProject* site = window.OpenProject(Copy("Site.pxp"), true);
  ASSERT_TRUE(site);
  site->Nodes[0]->SetPosition(5, 5);
  {
    // As on a full disk: neither the project nor its backup can be written.
    TFileSizeLimitScope fullDisk(64);
    window.WMUserCommand("/S /C /E");
  }
  ASSERT_EQ(Terminated.size(), 1u) << "it ended, and did not loop on the failing save";
  EXPECT_NE(Terminated[0], 0);
  EXPECT_TRUE(window.UnsavedWork);
  EXPECT_FALSE(FileExists(site->BackupFileName()));
  site->ClearModified();
}

}  // namespace
