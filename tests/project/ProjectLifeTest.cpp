// Tests of the project file lifecycle: opening (template, lock, backup recovery, side files),
// saving under the lock and its failures, automatic backups on a fake clock, and closing.
#include "project/ProjectLife.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ChildProcess.h"
#include "platform/FileLock.h"
#include "platform/FileStamp.h"
#include "platform/FileWrite.h"
#include "platform/MessageDialog.h"
#include "platform/TempStoreFolder.h"
#include "platform/TestFiles.h"
#include "DataFolderScope.h"
#include "RaisedText.h"
#include "TestNodes.h"
#include "project/Futils.h"
#include "project/Mesg.h"
#include "project/Project.h"
#include "project/ProjectBackup.h"
#include "project/ProjectFile.h"
#include "project/FileNameValue.h"
#include "project/Settings.h"
#include "project/Sutils.h"
#include "project/ShellServices.h"
#include "project/Utils.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

const std::string InUse = "\r\rFile may be open or in use by another program.";

class FakeClock : public TClockService {
public:
  double Now() const override { return Time; }
  double Elapsed() const override { return Time; }
  double Time = 46000.5;  // days
};

class CountingExports : public TAutoExportService {
public:
  bool AutoExport(TProject& /*project*/) override {
    ++Calls;
    return true;
  }
  int Calls = 0;
};

// A project text whose time step (seconds) tells which file was read.
std::string ProjectText(int timeInc) {
  return "[Pluvexis]\r\nFileUnits=English\r\nTimeInc=" + std::to_string(timeInc) + "\r\n";
}

// Sets the file's modification time, in seconds after 1970.
void SetFileTime(const std::string& fileName, double seconds) {
  timespec times[2];
  times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(seconds);
  times[0].tv_nsec = times[1].tv_nsec = static_cast<long>((seconds - std::floor(seconds)) * 1e9);
  ASSERT_EQ(utimensat(AT_FDCWD, fileName.c_str(), times, 0), 0) << fileName;
}

// Bytes this process has read so far, by every read and pread; -1 where the system does not say.
long long BytesReadSoFar() {
  const std::string io = ReadTestFile("/proc/self/io");
  const std::size_t at = io.find("rchar: ");
  return at == std::string::npos ? -1LL : std::stoll(io.substr(at + 7));
}

ino_t InodeOf(const std::string& fileName) {
  struct stat status {};
  EXPECT_EQ(stat(fileName.c_str(), &status), 0) << fileName;
  return status.st_ino;
}

// The exit status of a forked child running the action: 0 when it returned true.
int InChildProcess(const std::function<bool()>& action) {
  const pid_t child = fork();
  if (child == 0) _exit(action() ? 0 : 1);
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, 0), child);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ProjectLifeTest : public ::testing::Test {
protected:
  ProjectLifeTest() : Hook(Dialogs) {
    Settings() = TProgramSettings{};
    Settings().UnitsFile = "English";
    Settings().DataFolder = Root.Path + "data/";
    Settings().ProjPath = Root.Path + "projects/";
    ResetShellServices();
    ShellServices().Clock = &Clock;
    SetAutoExportService(&Exports);
    MakeDataFolderWithUnits(Settings().DataFolder);
    std::filesystem::create_directory(Settings().ProjPath);
    std::filesystem::create_directory(Folder);
  }
  ~ProjectLifeTest() override {
    SetAutoExportService(nullptr);
    ResetShellServices();
    Settings() = TProgramSettings{};
  }

  // Opens the project file A.pxp of the folder, locked, with nothing to ask.
  void OpenA(TProject& project, int timeInc = 60) {
    WriteTestFile(FileA, ProjectText(timeInc));
    ASSERT_TRUE(project.OpenProject(FileA, true));
  }

  // A copy that opened A.pxp (time step 60), changed its time step to 30 and ended without a
  // save: its changes stay in its backup.
  void LeaveABackupOfA() {
    TProject first;
    OpenA(first, 60);
    first.TimeInc = 30;
    first.Changed(false, true, false);
    first.WriteBackup();
    first.UnlockFile();
  }

  // Whether another process is refused the project file with the lock message.
  bool RefusedToAnotherProcess(const std::string& file) {
    return InChildProcess([&] {
             TScriptedMessageDialog childDialogs;
             TMessageDialogHookScope childHook(childDialogs);
             TProject other;
             return !other.OpenProject(file, true) && childDialogs.Requests.size() == 1 &&
                    childDialogs.Requests[0].HelpContext == LockFileHelp;
           }) == 0;
  }

  TempStoreFolder Root;
  const std::string Folder = Root.Path + "work/";
  const std::string FileA = Folder + "A.pxp";
  const std::string BackupA = FileA + ".bku";
  TScriptedMessageDialog Dialogs;
  TMessageDialogHookScope Hook;
  FakeClock Clock;
  CountingExports Exports;
};

// ---- Opening ----

TEST_F(ProjectLifeTest, AMissingProjectIsCreatedFromTheNearestTemplate) {
  struct Case {
    const char* name;
    bool templateBeside;
    bool templateInData;
    std::string expectedText;
    double expectedTimeInc;
  };
  const std::vector<Case> cases = {
      {"template beside", true, true, ProjectText(30), 30},
      {"program template", false, true, ProjectText(90), 90},
      {"no template", false, false, "[Pluvexis]\r\n", 180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(FileA);
    std::filesystem::remove(Folder + "Default.pxp");
    std::filesystem::remove(Settings().DataFolder + "Default.pxp");
    if (c.templateBeside) WriteTestFile(Folder + "Default.pxp", ProjectText(30));
    if (c.templateInData) WriteTestFile(Settings().DataFolder + "Default.pxp", ProjectText(90));
    TProject project;
    ASSERT_TRUE(project.OpenProject(Folder + "A", true));
    EXPECT_EQ(ReadTestFile(FileA), c.expectedText);
    EXPECT_EQ(project.TimeInc, c.expectedTimeInc);
    EXPECT_EQ(project.Name, "A");
    EXPECT_EQ(project.Path, Folder);
    EXPECT_FALSE(project.Modified);
    EXPECT_EQ(project.FirstChangeTime, 0);
    EXPECT_TRUE(project.FileLock.Locked());
  }
  EXPECT_THAT(Dialogs.Requests, IsEmpty());
}

TEST_F(ProjectLifeTest, TheShippedTemplateIsReadAsADefaultProject) {
  std::filesystem::copy_file(std::string(PLUVEXIS_DATA) + "/Default.pxp",
                             Settings().DataFolder + "Default.pxp");
  Settings().UnitsFile = "Metric";  // the template leaves the units to the user's setting
  TProject project;
  ASSERT_TRUE(project.OpenProject(Folder + "New.pxp", false));
  TProject fresh;
  EXPECT_EQ(project.FileUnits, TUnitsSystem::Metric);
  EXPECT_EQ(project.CalcUnits, TUnitsSystem::Metric);
  EXPECT_EQ(project.TimeSpanStart, fresh.TimeSpanStart);
  EXPECT_EQ(project.TimeSpanEnd, fresh.TimeSpanEnd);
  EXPECT_EQ(project.TimeInc, fresh.TimeInc);
  EXPECT_EQ(project.PondMethod, fresh.PondMethod);
  EXPECT_EQ(project.UH, fresh.UH);
  EXPECT_THAT(Dialogs.Requests, IsEmpty());
}

// A node a user left at the origin is laid out below the placed ones as the file opens.
TEST_F(ProjectLifeTest, OpeningLaysOutNodesLeftWithoutAPosition) {
  WriteTestFile(FileA,
                "[Pluvexis]\r\nFileUnits=English\r\nNodeDiam=2\r\n"
                "[NODE]\r\nNumber=1S\r\nType=Subcat\r\nXYPos=0 0\r\nOutflow=2P\r\n"
                "[NODE]\r\nNumber=2P\r\nType=Pond\r\nXYPos=10 20\r\n");
  TRecordingMesgWindow messages;
  TMesgWindowScope scope(messages);
  TProject project;
  ASSERT_TRUE(project.OpenProject(FileA, false));
  const TNode* subcat = project.FindNode("1S");
  EXPECT_EQ(subcat->X, 10);
  EXPECT_EQ(subcat->Y, 14);  // a row 3 x NodeDiam below the lowest placed node
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"[04] Note: Repositioned 1 nodes"}));
}

// A project saved by another tool with LF line ends, or with a leading UTF-8 mark, opens as
// the same project.
TEST_F(ProjectLifeTest, LineEndsAndAByteOrderMarkDoNotChangeWhatIsRead) {
  const std::string crlf =
      "[Pluvexis]\r\nFileUnits=English\r\nTimeInc=45\r\n"
      "[NODE]\r\nNumber=2P\r\nType=Pond\r\nXYPos=10 20\r\n";
  std::string lf = crlf;
  for (std::size_t at; (at = lf.find('\r')) != std::string::npos;) lf.erase(at, 1);
  for (const std::string& text : {lf, "\xEF\xBB\xBF" + crlf, "\xEF\xBB\xBF" + lf}) {
    WriteTestFile(FileA, text);
    TProject project;
    ASSERT_TRUE(project.OpenProject(FileA, false)) << text;
    EXPECT_EQ(project.TimeInc, 45);
    EXPECT_NE(project.FindNode("2P"), nullptr);
    EXPECT_THAT(Dialogs.Requests, IsEmpty());
  }
}

// A project file named Site.PXP is the one opened, saved and backed up: no Site.pxp is made
// beside it.
TEST_F(ProjectLifeTest, AProjectFileWhoseExtensionHasCapitalsIsTheFileOpened) {
  for (const char* name : {"Site.PXP", "Site.Pxp"}) {
    SCOPED_TRACE(name);
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directory(Folder);
    const std::string file = Folder + name;
    WriteTestFile(file, ProjectText(60));
    EXPECT_EQ(ProjectFileOfGivenName(file), file);
    {
      TProject project;
      ASSERT_TRUE(project.OpenProject(file, true)) << Dialogs.Texts();
      EXPECT_EQ(project.TimeInc, 60);
      EXPECT_EQ(project.ProjectFileName(), file);
      project.TimeInc = 30;
      project.Changed(false, true, false);
      EXPECT_EQ(project.WriteBackup(), file + ".bku");
      project.UnlockFile();  // ended without a save: the backup stays
    }
    Dialogs.Requests.clear();
    Dialogs.Answer(mrYes);
    TProject project;
    ASSERT_TRUE(project.OpenProject(file, true));
    EXPECT_THAT(Dialogs.Texts(), HasSubstr("Reload project from backup file?"));
    EXPECT_EQ(project.TimeInc, 30);
    project.TimeInc = 90;
    project.Changed(false, true, false);
    ASSERT_TRUE(project.Save(true));
    EXPECT_THAT(ReadTestFile(file), HasSubstr("TimeInc=90"));
    EXPECT_THAT(FolderEntries(Folder), ElementsAre(name));
  }
  // Another extension keeps its place before ".pxp": the name typed never leads to a project
  // beside it.
  EXPECT_EQ(ProjectFileOfGivenName(Folder + "Site.txt"), Folder + "Site.txt.pxp");
  EXPECT_EQ(ProjectFileOfGivenName(Folder + "Site"), Folder + "Site.pxp");
}

TEST_F(ProjectLifeTest, ANameWithoutFolderOpensInTheDefaultProjectFolder) {
  WriteTestFile(Settings().ProjPath + "B.pxp", ProjectText(45));
  TProject project;
  ASSERT_TRUE(project.OpenProject("B", false));
  EXPECT_EQ(project.Path, Settings().ProjPath);
  EXPECT_EQ(project.TimeInc, 45);
  EXPECT_FALSE(project.FileLock.Locked());
}

// Only what the project's own exports write goes: a table of the user's under the project's
// name ("A~Budget.csv") and the file of a node the project no longer has are not surely leftovers.
TEST_F(ProjectLifeTest, OpeningRemovesTheProjectsSideFilesOnly) {
  const std::vector<std::string> exported = {"A~AllNodes.csv",  "A~Diagram.emf",    "A~Pond.csv",
                                             "A~SubAreas.csv",  "A~Subcat 1S.csv", "A~Subcat 1S.pxe"};
  const std::vector<std::string> kept = {"A~1S.pxe", "A~B.pxp", "A~Budget.csv", "A~Subcat 2S.pxe",
                                         "B~1S.pxe"};
  for (const std::vector<std::string>& names : {exported, kept})
    for (const std::string& name : names) WriteTestFile(Folder + name, "x");
  WriteTestFile(FileA, ProjectText(60) + "\r\n[NODE]\r\nNumber=1S\r\nType=Subcat\r\n[AREA]\r\n"
                                         "Area=43560\r\nCN=98\r\n");
  TProject project;
  ASSERT_TRUE(project.OpenProject(FileA, true));
  ASSERT_EQ(project.Nodes.Count(), 1);
  EXPECT_THAT(FolderEntries(Folder), ElementsAre("A.pxp", "A~1S.pxe", "A~B.pxp", "A~Budget.csv",
                                                 "A~Subcat 2S.pxe", "B~1S.pxe"));
}

TEST_F(ProjectLifeTest, ASecondOpenOfALockedProjectIsRefused) {
  TProject first;
  OpenA(first);
  // The holder's live backup must survive the refused open.
  WriteTestFile(BackupA, ProjectText(75));
  SetFileTime(BackupA, 2e9);

  TProject second;
  EXPECT_FALSE(second.OpenProject(FileA, true));
  ASSERT_EQ(Dialogs.Requests.size(), 1u);
  const TMessageDialogRequest& request = Dialogs.Requests[0];
  EXPECT_EQ(request.Text, MessagePrefix(mtError, LockFileHelp) + "Cannot lock file " + FileA +
                              "\r\rThe file may be read-only or in use by another program.");
  EXPECT_EQ(request.Kind, mtError);
  EXPECT_EQ(request.HelpContext, LockFileHelp);
  EXPECT_EQ(second.Name, "");
  EXPECT_FALSE(second.FileLock.Locked());
  EXPECT_EQ(ReadTestFile(BackupA), ProjectText(75));
  EXPECT_TRUE(RefusedToAnotherProcess(FileA));

  // A reader that does not lock (a merge) may still read it, and leaves the backup alone.
  TProject reader;
  EXPECT_TRUE(reader.OpenProject(FileA, false));
  EXPECT_EQ(reader.TimeInc, 60);
  EXPECT_EQ(ReadTestFile(BackupA), ProjectText(75));

  first.UnlockFile();
  EXPECT_EQ(InChildProcess([&] { return TFileLock::HeldByAnother(FileA); }), 1);
}

// On a case-insensitive folder (a FAT disk through FUSE) the project named with other capitals
// is the same file, but the file system's lock taken under the other name keeps nobody out: the
// lock on the file's identity (device and inode) refuses the second copy, also after a save has
// put a new file in the project's place.
TEST_F(ProjectLifeTest, ASecondCopyNamingTheProjectWithOtherCapitalsIsRefused) {
  TProject first;
  OpenA(first);
  const std::string other = Folder + "a.PXP";
  // The second copy's flock succeeds and locks nothing, as the mount's does for another name.
  const auto secondCopy = [&] {
    return ReportWithCallsRefused({TRefusedCall{SYS_flock, 0}}, [&] {
      TScriptedMessageDialog childDialogs;
      TMessageDialogHookScope childHook(childDialogs);
      TProject second;
      const bool opened = second.OpenProject(other, true);
      return std::string(opened ? "opened" : "refused") + "\n" + childDialogs.Texts();
    });
  };
  for (const char* moment : {"opened", "saved"}) {
    SCOPED_TRACE(moment);
    if (std::string(moment) == "saved") {
      first.TimeInc = 30;
      first.Changed(false, true, false);
      ASSERT_TRUE(first.Save(true));
    }
    std::filesystem::remove(other);
    ASSERT_EQ(link(FileA.c_str(), other.c_str()), 0);  // the same file under other capitals
    const std::string report = secondCopy();
    EXPECT_THAT(report, ::testing::StartsWith("refused\n")) << report;
    EXPECT_THAT(report, HasSubstr("Cannot lock file " + other));
  }
  // Let go, the project opens under either name.
  first.UnlockFile();
  EXPECT_THAT(secondCopy(), ::testing::StartsWith("opened\n"));
}

TEST_F(ProjectLifeTest, AFileThatCannotBeReadFailsTheOpenAndLeavesTheProjectUnnamed) {
  WriteTestFile(FileA, "[NotAProject]\r\n");
  TProject project;
  EXPECT_FALSE(project.OpenProject(FileA, true));
  ASSERT_EQ(Dialogs.Requests.size(), 1u);
  EXPECT_EQ(Dialogs.Requests[0].HelpContext, LoadErrorHelp);
  EXPECT_THAT(Dialogs.Requests[0].Text, HasSubstr("Cannot load file"));
  EXPECT_EQ(project.Name, "");
  EXPECT_FALSE(project.FileLock.Locked());
  EXPECT_EQ(project.Nodes.Count(), 0);
}

// Memory that runs out while a project is read is said as such, naming the file, never as the
// library's bare "std::bad_alloc"; the project stays unopened and lets its file go.
TEST_F(ProjectLifeTest, MemoryThatRunsOutWhileOpeningIsSaidWithTheFile) {
  // A last line without its line end is warned of as the file is read: there memory runs out.
  WriteTestFile(FileA, "[Pluvexis]\r\nFileUnits=English\r\nTimeInc=60");
  struct TOutOfMemoryAtTheWarning : TMessageDialogHook {
    std::vector<std::string> Texts;
    TMessageDialogAnswer Show(const TMessageDialogRequest& request) override {
      Texts.push_back(request.Text);
      if (request.Kind == mtWarning) throw std::bad_alloc();
      return {mrOk, false};
    }
  } dialogs;
  TMessageDialogHookScope scope(dialogs);
  TProject project;
  EXPECT_FALSE(project.OpenProject(FileA, true));
  ASSERT_EQ(dialogs.Texts.size(), 2u);
  EXPECT_THAT(dialogs.Texts[1], EndsWith("Out of memory while opening " + FileA + ": the project is not opened."));
  EXPECT_FALSE(project.FileLock.Locked());
  EXPECT_EQ(project.Name, "");
}

// ---- Backup recovery ----

TEST_F(ProjectLifeTest, ABackupNewerThanTheProjectIsOfferedWithItsAge) {
  struct Case {
    const char* name;
    int answer;
    bool opened;
    double expectedTimeInc;
    bool backupLeft;
  };
  const std::vector<Case> cases = {
      {"reload", mrYes, true, 120, false},
      {"keep the project", mrNo, true, 60, false},
      {"cancel", mrCancel, false, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteTestFile(FileA, ProjectText(60));
    WriteTestFile(BackupA, ProjectText(120));
    SetFileTime(FileA, 1.7e9);
    SetFileTime(BackupA, 1.7e9 + 3.4 * 60);
    const ino_t backupInode = InodeOf(BackupA);
    Dialogs.Requests.clear();
    Dialogs.Answer(c.answer);

    TProject project;
    EXPECT_EQ(project.OpenProject(FileA, true), c.opened);
    ASSERT_EQ(Dialogs.Requests.size(), 1u);
    const TMessageDialogRequest& request = Dialogs.Requests[0];
    EXPECT_EQ(request.Text,
              "Backup file found that is 3 minutes newer than last saved project.\r\r"
              "Reload project from backup file?   (See HELP for details)");
    EXPECT_EQ(request.Kind, mtWarning);
    EXPECT_EQ(request.Buttons & (mbYes | mbNo | mbCancel), mbYes | mbNo | mbCancel);
    EXPECT_EQ(request.HelpContext, BackupReloadHelp);
    if (c.opened) {
      EXPECT_EQ(project.TimeInc, c.expectedTimeInc);
    }
    EXPECT_EQ(std::filesystem::exists(BackupA), c.backupLeft);
    EXPECT_EQ(ReadTestFile(FileA), ProjectText(c.answer == mrYes ? 120 : 60));
    // The recovered copy took the project's name in one rename: no moment without a project.
    if (c.answer == mrYes) {
      EXPECT_EQ(InodeOf(FileA), backupInode);
    }
    if (c.backupLeft) {
      EXPECT_TRUE(std::filesystem::remove(BackupA));
    }
    EXPECT_THAT(FolderEntries(Folder), ElementsAre("A.pxp"));
  }
}

// The question gives the backup's age in the unit a person reads it in: a backup written within
// the minute of its project's save is not "0 minutes" newer, nor one of a week "10080 minutes".
TEST_F(ProjectLifeTest, TheReloadQuestionSaysTheBackupsAgeInItsOwnUnit) {
  struct Case {
    double seconds;
    const char* age;
  };
  const std::vector<Case> cases = {
      {0.2, "less than a second"}, {1, "1 second"},      {20.4, "20 seconds"},
      {59.4, "59 seconds"},        {60, "1 minute"},     {90 * 60, "90 minutes"},
      {3 * 3600, "3 hours"},       {30 * 3600, "30 hours"}, {3 * 86400, "3 days"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.age);
    WriteTestFile(FileA, ProjectText(60));
    WriteTestFile(BackupA, ProjectText(120));
    SetFileTime(FileA, 1.7e9);
    SetFileTime(BackupA, 1.7e9 + c.seconds);
    Dialogs.Requests.clear();
    Dialogs.Answer(mrNo);
    TProject project;
    ASSERT_TRUE(project.OpenProject(FileA, true));
    ASSERT_EQ(Dialogs.Requests.size(), 1u) << Dialogs.Texts();
    EXPECT_EQ(Dialogs.Requests[0].Text,
              "Backup file found that is " + std::string(c.age) +
                  " newer than last saved project.\r\r"
                  "Reload project from backup file?   (See HELP for details)");
  }
}

// A reload renames the backup over the project file and then flushes the folder to disk, so that
// the reloaded project is the one a system that stops afterwards brings back.
TEST_F(ProjectLifeTest, AReloadedBackupIsFlushedToDiskWithItsFolder) {
  WriteTestFile(FileA, ProjectText(60));
  WriteTestFile(BackupA, ProjectText(120));
  SetFileTime(FileA, 1.7e9);
  SetFileTime(BackupA, 1.7e9 + 600);
  std::vector<std::string> flushedAfterTheReload;
  TFolderSyncScope watch([&](const std::string& folder) {
    if (ReadTestFile(FileA) == ProjectText(120)) flushedAfterTheReload.push_back(folder);
    return true;
  });
  Dialogs.Answer(mrYes);
  TProject project;
  ASSERT_TRUE(project.OpenProject(FileA, true)) << Dialogs.Texts();
  EXPECT_EQ(project.TimeInc, 120);
  EXPECT_THAT(flushedAfterTheReload, Contains(FolderOf(FileA)));
}

TEST_F(ProjectLifeTest, OtherBackupsAreRemovedOrUsedAsAsked) {
  struct Case {
    const char* name;
    bool projectFile;      // the project file exists
    double backupOffset;   // seconds after the project file; NAN: undated
    int answer;
    std::string question;
    TMsgDlgType kind;
    bool opened;
    double expectedTimeInc;
  };
  const std::vector<Case> cases = {
      {"outdated, removed", true, -600, mrYes, "Remove outdated backup file?", mtConfirmation,
       true, 60},
      {"outdated, cancel", true, -600, mrCancel, "Remove outdated backup file?", mtConfirmation,
       false, 0},
      {"undated, removed", true, NAN, mrYes, "Remove undated backup file?", mtConfirmation, true,
       60},
      {"undated, cancel", true, NAN, mrCancel, "Remove undated backup file?", mtConfirmation,
       false, 0},
      {"only the backup", false, 0, mrOk, "Using existing backup file!", mtInformation, true, 120},
  };
  // A date before the calendar's start (1899-12-30) is one that cannot be converted; only some
  // file systems keep one (a RAM disk does, ext4 with small inodes stops at 1901).
  const std::string oldDates = "/dev/shm/";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool undated = std::isnan(c.backupOffset);
    std::string folder = Folder;
    if (undated) {
      folder = oldDates + "pluvexis-undated-XXXXXX";
      if (mkdtemp(folder.data()) == nullptr) GTEST_SKIP() << "no folder in " << oldDates;
      folder += "/";
    }
    const std::string file = folder + "A.pxp", backup = file + ".bku";
    std::filesystem::remove(file);
    std::filesystem::remove(backup);
    if (c.projectFile) {
      WriteTestFile(file, ProjectText(60));
      SetFileTime(file, 1.7e9);
    }
    // An outdated backup holds nothing the project file lacks (one that does is offered as a
    // project of its own: ABackupAndAProjectFileThatWentApartAreBothKept).
    WriteTestFile(backup, ProjectText(c.projectFile ? 60 : 120));
    SetFileTime(backup, undated ? -3e9 : 1.7e9 + c.backupOffset);
    if (undated && GetFileDateTime(backup) != 0) {
      std::filesystem::remove_all(folder);
      GTEST_SKIP() << oldDates << " keeps no date before 1900";
    }
    Dialogs.Requests.clear();
    Dialogs.Answer(c.answer);

    TProject project;
    EXPECT_EQ(project.OpenProject(file, true), c.opened);
    ASSERT_EQ(Dialogs.Requests.size(), 1u);
    EXPECT_EQ(Dialogs.Requests[0].Text, c.question);
    EXPECT_EQ(Dialogs.Requests[0].Kind, c.kind);
    EXPECT_EQ(Dialogs.Requests[0].HelpContext, BackupFileHelp);
    if (c.opened) {
      EXPECT_EQ(project.TimeInc, c.expectedTimeInc);
      EXPECT_FALSE(std::filesystem::exists(backup));
    } else {
      EXPECT_EQ(project.Name, "");
      EXPECT_TRUE(std::filesystem::exists(backup));
    }
    project.UnlockFile();
    if (undated) std::filesystem::remove_all(folder);
  }
}

// A backup whose changes were made to another project file than the one standing now (a save
// was refused over another program's edit, or the project was edited after the backup) holds
// work the project file lacks, and the project file holds work the backup lacks: neither may
// replace the other. The backup may open as a project of its own; else, and unattended, both
// stay as they are and the open does not go on.
TEST_F(ProjectLifeTest, ABackupAndAProjectFileThatWentApartAreBothKept) {
  enum THistory { RefusedSave, EditedAfterBackup, UnmarkedBackupOlder };
  struct Case {
    const char* name;
    THistory history;
    int answer;  // mrNone: unattended
    const char* why;
  };
  const std::vector<Case> cases = {
      {"a refused save, opened apart", RefusedSave, mrYes, "a save was refused"},
      {"a refused save, unattended", RefusedSave, mrNone, "a save was refused"},
      {"edited after the backup, cancelled", EditedAfterBackup, mrCancel, "changed after"},
      {"an unmarked backup older than the project", UnmarkedBackupOlder, mrYes, "changed after"},
  };
  const std::string theirs = ProjectText(600);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directory(Folder);
    {
      TProject first;
      OpenA(first, 60);
      first.TimeInc = 30;
      first.Changed(false, true, false);
      switch (c.history) {
        case RefusedSave:
          WriteTestFile(FileA, theirs);
          ASSERT_FALSE(first.Save(true));
          break;
        case EditedAfterBackup:
          first.WriteBackup();
          WriteTestFile(FileA, theirs);
          break;
        case UnmarkedBackupOlder:
          WriteTestFile(BackupA, ProjectText(30));
          SetFileTime(BackupA, 1.7e9);
          WriteTestFile(FileA, theirs);
          break;
      }
      first.UnlockFile();  // the copy died: its backup stays
    }
    const std::string backup = ReadTestFile(BackupA);
    ASSERT_THAT(backup, HasSubstr("TimeInc=30"));
    Dialogs.Requests.clear();
    if (c.answer != mrNone) Dialogs.Answer(c.answer);

    TProject project;
    const bool opened = project.OpenProject(FileA, true);
    ASSERT_EQ(Dialogs.Requests.size(), 1u) << Dialogs.Texts();
    const TMessageDialogRequest& question = Dialogs.Requests[0];
    EXPECT_THAT(question.Text, HasSubstr(BackupA));
    EXPECT_THAT(question.Text, HasSubstr(c.why));
    EXPECT_THAT(question.Text, HasSubstr("Yes opens the backup as a project of its own"));
    EXPECT_EQ(question.Buttons & (mbYes | mbNo | mbCancel), mbYes | mbCancel);
    EXPECT_EQ(question.DefaultButton, mrCancel);
    EXPECT_EQ(ReadTestFile(FileA), theirs) << "the other program's edit was lost";
    EXPECT_EQ(opened, c.answer == mrYes);
    EXPECT_EQ(project.WorkLeftInBackup, c.answer != mrYes);
    if (c.answer == mrYes) {
      EXPECT_EQ(project.Name, "A backup");
      EXPECT_EQ(project.TimeInc, 30);
      EXPECT_THAT(FolderEntries(Folder), ElementsAre("A backup.pxp", "A.pxp"));
      EXPECT_EQ(ReadTestFile(Folder + "A backup.pxp"), backup);
    } else {
      EXPECT_EQ(ReadTestFile(BackupA), backup) << "the backup's changes were lost";
    }
  }
}

// A marked backup whose project file still holds what its changes were made to is the newer,
// though the project file was touched after it.
TEST_F(ProjectLifeTest, AMarkedBackupOfAnUnchangedProjectIsOfferedForReloading) {
  LeaveABackupOfA();
  // Touched a year later (copied with a new date, say): the question must not call the backup
  // "0 minutes newer".
  SetFileTime(BackupA, 1.7e9);
  SetFileTime(FileA, 1.7e9 + 365 * 86400.0);
  Dialogs.Answer(mrYes);
  TProject project;
  ASSERT_TRUE(project.OpenProject(FileA, true));
  ASSERT_EQ(Dialogs.Requests.size(), 1u) << Dialogs.Texts();
  EXPECT_EQ(Dialogs.Requests[0].Text,
            "Backup file found that holds changes not saved to the project file, which is dated "
            "365 days later but holds just what those changes were made to.\r\r"
            "Reload project from backup file?   (See HELP for details)");
  EXPECT_EQ(project.TimeInc, 30);
  EXPECT_THAT(FolderEntries(Folder), ElementsAre("A.pxp"));
}

// The reload question waits for a person: a change another program saves to the project file
// meanwhile, or while the answer's last look reads it, is not overwritten by the answer. Both
// files are left apart, as for a backup that went apart from its project file.
TEST_F(ProjectLifeTest, AProjectFileChangedWhileTheReloadQuestionWaitsIsKept) {
  // Answers the reload question with Yes, the other program saving before the answer or during
  // the read that follows it; anything else as an unattended run would.
  struct SlowAnswer : TMessageDialogHook {
    TMessageDialogAnswer Show(const TMessageDialogRequest& request) override {
      Texts.push_back(request.Text);
      if (request.Text.find("Reload project from backup file?") == std::string::npos)
        return UnattendedAnswer(request);
      if (WhileRead)
        Answered = true;
      else
        WriteTestFile(File, Theirs);
      return {mrYes, false};
    }
    std::string File, Theirs;
    bool WhileRead = false;
    bool Answered = false;
    std::vector<std::string> Texts;
  };
  for (const bool whileRead : {false, true}) {
    SCOPED_TRACE(whileRead ? "during the last look's read" : "while the question waits");
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directory(Folder);
    LeaveABackupOfA();
    const std::string backup = ReadTestFile(BackupA);
    SlowAnswer answers;
    answers.File = FileA;
    answers.Theirs = ProjectText(600);
    answers.WhileRead = whileRead;
    TMessageDialogHookScope slow(answers);
    TReadRaceScope reading([&, written = false](const std::string& fileName) mutable {
      if (fileName != FileA || !answers.Answered || std::exchange(written, true)) return;
      WriteTestFile(FileA, answers.Theirs);
    });
    TProject project;
    EXPECT_FALSE(project.OpenProject(FileA, true));
    ASSERT_EQ(answers.Texts.size(), 2u);
    EXPECT_THAT(answers.Texts[1], HasSubstr("changed by another program while the question was open"));
    EXPECT_TRUE(project.WorkLeftInBackup);
    EXPECT_EQ(ReadTestFile(FileA), answers.Theirs) << "the other program's save was overwritten";
    EXPECT_EQ(ReadTestFile(BackupA), backup) << "the backup's changes were lost";
  }
}

// A name a backup may take that holds another user's file, a link, or what is no file (planted in
// a shared sticky folder, or in the system's temporary folder) is neither read, reloaded, removed
// nor written over: the opening says what and whose it is and opens the project as it stands, and
// the user's backups go beside it under a name of their own. Run as a throwaway user, as only the
// superuser can give files away.
TEST_F(ProjectLifeTest, ABackupNameThatIsNotTheUsersOwnFileIsLeftAlone) {
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser can plant another user's files";
  const uid_t user = UnusedUserId(61000);
  const uid_t other = UnusedUserId(user + 1);
  enum TPlanted { OthersFile, OthersLink, OwnLink, Folder_ };
  struct Case {
    const char* name;
    uid_t folderOwner;  // the folder is sticky and open to all
    TPlanted planted;
    std::string said;
  };
  const std::vector<Case> cases = {
      {"another user's file, in the user's sticky folder", user, OthersFile,
       "is a file of " + UserText(other)},
      {"another user's link, in the user's sticky folder", user, OthersLink,
       "is a symbolic link of " + UserText(other)},
      {"another user's file, in a sticky folder of root's", 0, OthersFile,
       "is a file of " + UserText(other)},
      {"the user's own link", user, OwnLink, "is a symbolic link,"},
      {"a folder", user, Folder_, "is not a regular file"},
  };
  ASSERT_EQ(chmod(Root.Path.c_str(), 0755), 0);
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = Root.Path + "shared" + std::to_string(++index) + "/";
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    ASSERT_EQ(chown(folder.c_str(), c.folderOwner, c.folderOwner), 0);
    ASSERT_EQ(chmod(folder.c_str(), 01777), 0);
    const std::string file = folder + "A.pxp", backup = file + ".bku";
    const std::string victim = folder + "Victim.pxp";
    for (const std::string& own : {file, victim}) {
      WriteTestFile(own, ProjectText(own == file ? 60 : 120));
      ASSERT_EQ(chown(own.c_str(), user, user), 0);
    }
    SetFileTime(file, 1.7e9);
    switch (c.planted) {
      case OthersFile:
        WriteTestFile(backup, ProjectText(120));
        break;
      case OthersLink:
      case OwnLink:
        ASSERT_EQ(symlink(victim.c_str(), backup.c_str()), 0);
        break;
      case Folder_:
        ASSERT_TRUE(std::filesystem::create_directory(backup));
        break;
    }
    const uid_t owner = c.planted == OthersFile || c.planted == OthersLink ? other : user;
    ASSERT_EQ(lchown(backup.c_str(), owner, owner), 0);
    const auto planted = EntryIdentity(backup);
    const std::string report = ReportAsUser(user, [&] {
      TProject project;
      std::string said = project.OpenProject(file, true) ? "opened " : "not opened ";
      said += std::to_string(static_cast<int>(project.TimeInc)) + "\n" + Dialogs.Texts();
      project.TimeInc = 30;
      project.Changed(false, true, false);
      try {
        said += "backup " + project.WriteBackup() + "\n";
      } catch (const Exception& error) {
        said += "no backup: " + error.Message + "\n";
      }
      return said;
    });
    EXPECT_THAT(report, HasSubstr("opened 60\nThe backup file " + backup + " " + c.said));
    EXPECT_THAT(report, HasSubstr("The project opens as it stands."));
    EXPECT_THAT(report, HasSubstr("backup " + BesideBackupFileName(file, 2) + "\n")) << report;
    EXPECT_EQ(EntryIdentity(backup), planted);
    if (c.planted == OthersFile) {
      EXPECT_EQ(ReadTestFile(backup), ProjectText(120));
    }
    EXPECT_EQ(ReadTestFile(file), ProjectText(60));
    EXPECT_EQ(ReadTestFile(victim), ProjectText(120));
  }
}

// A reload the file system refuses (a project in a read-only folder, renames refused) opens the
// project as it stands, with the true reason, and the backup stays where it is, named, to be
// offered again: the run leaves its work in the backup. Unattended the reload is taken, as here.
TEST_F(ProjectLifeTest, AReloadThatCannotBeDoneOpensTheProjectAsItStands) {
  struct Case {
    const char* name;
    std::string backup;
  };
  const std::vector<Case> cases = {
      {"beside the project", BackupA},
      {"in the settings folder", FallbackBackupFileName(FileA, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteTestFile(FileA, ProjectText(60));
    SetFileTime(FileA, 1.7e9);
    std::filesystem::create_directories(FallbackBackupFolder());
    // Its header names the project it belongs to, as every backup's does.
    const std::string backupText = "[Pluvexis]\r\nPath=" + Folder +
                                   "\r\nName=A\r\nFileUnits=English\r\nTimeInc=120\r\n";
    WriteTestFile(c.backup, backupText);
    SetFileTime(c.backup, 1.7e9 + 600);
    const std::string report = ReportWithCallsRefused(RenameCalls(), EACCES, [&] {
      TProject project;
      const bool opened = project.OpenProject(FileA, true);
      return std::string(opened ? "opened " : "not opened ") +
             std::to_string(static_cast<int>(project.TimeInc)) +
             (project.WorkLeftInBackup ? " work in the backup\n" : "\n") + Dialogs.Texts();
    });
    EXPECT_THAT(report, ::testing::StartsWith("opened 60 work in the backup\n")) << report;
    EXPECT_THAT(report, HasSubstr("The backup file " + c.backup + " could not be reloaded:\r\r"));
    EXPECT_THAT(report, HasSubstr(std::strerror(EACCES)));
    EXPECT_THAT(report, HasSubstr("The project opens as it stands"));
    EXPECT_EQ(ReadTestFile(FileA), ProjectText(60));
    EXPECT_EQ(ReadTestFile(c.backup), backupText);
    std::filesystem::remove(c.backup);
  }
}

// A backup too large to read is judged by its date alone; reloading it would put a file no open
// can read in the project's place, or copy nothing there and remove the backup: both stay.
TEST_F(ProjectLifeTest, ABackupTooLargeToReadIsNeverReloaded) {
  struct Case {
    const char* name;
    bool throughLink;  // the project file named through the user's link to another folder
  };
  const std::vector<Case> cases = {{"beside the project", false}, {"through a link", true}};
  const std::string elsewhere = Root.Path + "elsewhere/";
  std::filesystem::create_directory(elsewhere);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string real = c.throughLink ? elsewhere + "A.pxp" : FileA;
    WriteTestFile(real, ProjectText(60));
    if (c.throughLink) std::filesystem::create_symlink(real, FileA);
    SetFileTime(real, 1.7e9);
    WriteTestFile(BackupA, ProjectText(120));
    // Sparse: no bytes written.
    std::filesystem::resize_file(BackupA, MaxTextFileBytes + 1);
    SetFileTime(BackupA, 1.7e9 + 600);
    Dialogs.Requests.clear();
    {
      TProject project;
      EXPECT_TRUE(project.OpenProject(FileA, true));
      EXPECT_EQ(project.TimeInc, 60);
    }
    // Never offered: it could not be checked as a whole project.
    ASSERT_EQ(Dialogs.Requests.size(), 1u) << Dialogs.Texts();
    EXPECT_THAT(Dialogs.Requests[0].Text,
                HasSubstr("The backup file " + BackupA + " is not a whole project"));
    EXPECT_THAT(Dialogs.Requests[0].Text, HasSubstr("larger than a project may be"));
    // Sizes first: a failure would otherwise print the whole large file.
    EXPECT_EQ(std::filesystem::file_size(real), ProjectText(60).size());
    if (std::filesystem::file_size(real) == ProjectText(60).size()) {
      EXPECT_EQ(ReadTestFile(real), ProjectText(60));
    }
    EXPECT_TRUE(std::filesystem::exists(BackupA) &&
                std::filesystem::file_size(BackupA) == MaxTextFileBytes + 1);
    std::filesystem::remove(BackupA);
    std::filesystem::remove(FileA);
    std::filesystem::remove(real);
  }
}

// Only a whole project may take the project file's place. A crash between a backup's claim of
// its name (an empty file, on a file system without links) and the rename of the backup over it
// leaves an empty backup; a copy or a disk may cut one short; another program's file may stand
// under the name. None is offered for reloading, nor asked about: each is named with what is
// wrong with it and left as it is, and the project opens as it stands. Unattended (the default
// answer of a reload question is Yes) as on a display.
TEST_F(ProjectLifeTest, ABackupThatIsNotAWholeProjectIsNeverOfferedNorRemoved) {
  std::string events;
  for (const char* name : {"1-yr", "2-yr", "10-yr", "25-yr", "50-yr", "100-yr"})
    events += std::string("[EVENT]\r\nRainEvent=") + name + "\r\nStormType=Type II 24-hr\r\n"
              "StormDepth=3\r\n";
  const std::string project = ProjectText(60) + events;
  // A backup this program wrote: its changes made to the project as it stands.
  const auto writtenBackup = [&] {
    WriteTestFile(FileA, project);
    TProject copy;
    if (!copy.OpenProject(FileA, true)) return std::string();
    copy.TimeInc = 30;
    copy.Changed(false, true, false);
    copy.WriteBackup();
    copy.UnlockFile();
    return ReadTestFile(BackupA);
  };
  const std::string whole = writtenBackup();
  ASSERT_THAT(whole, HasSubstr("TimeInc=30"));
  // Cut after the line end nearest its middle: every line whole, the events past it gone.
  const std::string cutBetweenLines = whole.substr(0, whole.find('\n', whole.size() / 2) + 1);
  struct Case {
    const char* name;
    std::string backupName;
    std::string bytes;
    const char* why;
  };
  const std::vector<Case> cases = {
      {"an empty claim", BackupA, "", "it is empty"},
      {"an empty claim of the second name", BesideBackupFileName(FileA, 2), "", "it is empty"},
      {"cut between two lines", BackupA, cutBetweenLines, "cut short or changed"},
      {"cut in the middle of a line", BackupA, whole.substr(0, whole.size() / 2 + 3),
       "cut short or changed"},
      {"an older backup cut in a line", BackupA, project.substr(0, project.size() - 1),
       "ends in the middle of its last line"},
      {"an older backup with half a node", BackupA, project + "[NODE]\r\nNumber=1S\r\n",
       "does not read as a project"},
      {"another program's file", BackupA, "Meeting notes\r\nbring the survey\r\n",
       "does not read as a project:\rMissing [Pluvexis] header"},
      {"another program's binary file", BackupA, std::string("PK\3\4\0\0\x14", 7),
       "does not read as a project"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directory(Folder);
    WriteTestFile(FileA, project);
    WriteTestFile(c.backupName, c.bytes);
    SetFileTime(FileA, 1.7e9);
    SetFileTime(c.backupName, 1.7e9 + 120);
    Dialogs.Requests.clear();

    TProject opened;
    EXPECT_TRUE(opened.OpenProject(FileA, true));
    EXPECT_EQ(opened.TimeInc, 60);
    EXPECT_FALSE(opened.WorkLeftInBackup);
    EXPECT_EQ(ReadTestFile(FileA), project) << "the project file was replaced";
    EXPECT_EQ(ReadTestFile(c.backupName), c.bytes) << "the backup was not left as it was";
    ASSERT_EQ(Dialogs.Requests.size(), 1u) << Dialogs.Texts();
    const TMessageDialogRequest& said = Dialogs.Requests[0];
    EXPECT_EQ(said.Kind, mtWarning);
    EXPECT_EQ(said.Buttons & (mbYes | mbNo | mbCancel | mbOK), mbOK) << "nothing is asked";
    EXPECT_THAT(said.Text, HasSubstr("The backup file " + c.backupName + " is not a whole project"));
    EXPECT_THAT(said.Text, HasSubstr(c.why));
    EXPECT_THAT(FolderEntries(Folder),
                ElementsAre("A.pxp", c.backupName.substr(c.backupName.rfind('/') + 1)));
  }
  // The whole backup is offered, and reloaded, as ever.
  std::filesystem::remove_all(Folder);
  std::filesystem::create_directory(Folder);
  ASSERT_EQ(writtenBackup(), whole);
  Dialogs.Requests.clear();
  Dialogs.Answer(mrYes);
  TProject reloaded;
  ASSERT_TRUE(reloaded.OpenProject(FileA, true));
  EXPECT_EQ(reloaded.TimeInc, 30);
  EXPECT_EQ(reloaded.EventCount(), 6);
  EXPECT_THAT(FolderEntries(Folder), ElementsAre("A.pxp"));
}

// A name that is not a regular file of ours is refused at once, with the reason, and nothing is
// created in its place (a FIFO used to hang the open for good; a link to a device was replaced).
TEST_F(ProjectLifeTest, OpeningANameThatIsNoRegularFileOfOursIsRefused) {
  for (const TUnwritableName& name : MakeUnwritableNames(Folder)) {
    SCOPED_TRACE(name.Kind);
    const std::string file = Folder + name.Kind + ".pxp";
    const auto before = EntryIdentity(file);
    const int status = InChildProcess([&] {
      alarm(20);  // a blocked open ends the child instead of hanging the test
      TScriptedMessageDialog childDialogs;
      TMessageDialogHookScope childHook(childDialogs);
      TProject project;
      return !project.OpenProject(file, true) && childDialogs.Requests.size() == 1 &&
             childDialogs.Requests[0].Kind == mtError &&
             childDialogs.Requests[0].Text.find(name.Problem) != std::string::npos &&
             childDialogs.Requests[0].Text.find(file) != std::string::npos;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(EntryIdentity(file), before);
  }
  for (const std::string& entry : FolderEntries(Folder))
    EXPECT_EQ(entry.find(".tmp-"), std::string::npos) << entry;
  if (geteuid() == 0) {
    EXPECT_EQ(ReadTestFile(Folder + "Victim.txt"), "precious");
  }
}

// Every file the program keeps beside a project is named after it, up to " backup 999.pxp" (a
// backup opened as a project of its own) or a node's table: a project whose name leaves room for
// them saves and keeps its backups, beside it and, where no name there takes one, beside the
// settings, every name within the file system's limit. A longer name, and a file named ".pxp"
// alone, is refused at opening with the reason, and nothing is made.
TEST_F(ProjectLifeTest, AProjectsNameLeavesRoomForTheFilesKeptBesideIt) {
  const std::size_t limit = NameLimit(Folder);
  const std::size_t room = std::strlen(" backup 999.pxp");
  // Two-byte characters (é) all along, so that cuts fall inside them.
  const auto named = [&](std::size_t bytes) {
    std::string name;
    while (name.size() < bytes) name += name.size() + 1 < bytes ? "\xC3\xA9" : "e";
    return Folder + name + ".pxp";
  };
  struct Case {
    const char* name;
    std::string file;
    bool exists;          // the file stands before the opening
    std::string refusal;  // empty: opened
  };
  const std::vector<Case> cases = {
      {"the longest name a project may have", named(limit - room), true, ""},
      {"one byte longer", named(limit - room + 1), false,
       "may have at most " + std::to_string(limit - room) + " bytes"},
      {"a file name as long as the file system allows", named(limit - 4), true,
       "may have at most " + std::to_string(limit - room) + " bytes"},
      {"only the extension", Folder + ".pxp", true, "needs a name before"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directory(Folder);
    std::filesystem::remove_all(FallbackBackupFolder());
    if (c.exists) WriteTestFile(c.file, ProjectText(60));
    const std::vector<std::string> before = FolderEntries(Folder);
    Dialogs.Requests.clear();
    TProject project;
    if (!c.refusal.empty()) {
      EXPECT_FALSE(project.OpenProject(c.file, true));
      ASSERT_EQ(Dialogs.Requests.size(), 1u);
      EXPECT_THAT(Dialogs.Requests[0].Text, HasSubstr("Cannot open file \"" + c.file + "\": "));
      EXPECT_THAT(Dialogs.Requests[0].Text, HasSubstr(c.refusal));
      EXPECT_EQ(FolderEntries(Folder), before) << "something was made";
      continue;
    }
    ASSERT_TRUE(project.OpenProject(c.file, true)) << Dialogs.Texts();
    project.TimeInc = 30;
    project.Changed(false, true, false);
    EXPECT_EQ(project.WriteBackup(), c.file + ".bku");
    ASSERT_TRUE(project.Save(true)) << "the save's temporary fits";
    EXPECT_THAT(ReadTestFile(c.file), HasSubstr("TimeInc=30"));
    EXPECT_EQ(FolderEntries(Folder), before);
    // Where no name beside the project takes a file, the backup goes beside the settings.
    for (int number = 1; number <= BesideBackupNames; ++number)
      std::filesystem::create_directory(BesideBackupFileName(c.file, number));
    project.TimeInc = 15;
    project.Changed(false, true, false);
    const std::string kept = project.WriteBackup();
    EXPECT_EQ(FolderOf(kept), FolderOf(FallbackBackupFileName(c.file, 1)));
    EXPECT_LE(ExtractFileName(kept).size(), NameLimit(FolderOf(kept)));
    // So does every name a later run's backup may take there.
    EXPECT_LE(ExtractFileName(FallbackBackupFileName(c.file, 9999)).size(), NameLimit(FolderOf(kept)));
    EXPECT_THAT(ReadTestFile(kept), HasSubstr("TimeInc=15"));
    EXPECT_THAT(ListProjectBackups(c.file), ::testing::Contains(kept));
    project.UnlockFile();
  }
}

// A project file whose whole path leaves no room for the temporaries and backups made beside it
// could open but never be saved there: it is refused at opening, with the reason, as a long name
// is; one byte shorter, it opens, saves and keeps its backups beside it.
TEST_F(ProjectLifeTest, AProjectsWholePathLeavesRoomForTheFilesMadeBesideIt) {
  std::string folder = Folder;
  while (folder.size() < 3851) {
    folder += std::string(99, 'd') + "/";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0) << folder.size();
  }
  const std::size_t limit = PathLimit(folder);
  ASSERT_EQ(limit, 4095u);
  const auto fileOf = [&](std::size_t bytes) {
    return folder + std::string(bytes - folder.size() - 4, 'p') + ".pxp";
  };
  const std::size_t longest = limit - ProjectPathTailRoom;
  for (const std::size_t bytes : {longest, longest + 1, limit}) {
    SCOPED_TRACE(bytes);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    const std::string file = fileOf(bytes);
    ASSERT_EQ(file.size(), bytes);
    WriteTestFile(file, ProjectText(60));
    Dialogs.Requests.clear();
    TProject project;
    if (bytes > longest) {
      EXPECT_FALSE(project.OpenProject(file, true));
      ASSERT_EQ(Dialogs.Requests.size(), 1u);
      EXPECT_THAT(Dialogs.Requests[0].Text, HasSubstr("Cannot open file \"" + file + "\": its whole "
                                                      "name, folders included, is too long"));
      EXPECT_THAT(Dialogs.Requests[0].Text, HasSubstr("may have at most " + std::to_string(longest) + " bytes"));
      EXPECT_EQ(FolderEntries(folder).size(), 1u) << "something was made";
      continue;
    }
    ASSERT_TRUE(project.OpenProject(file, true)) << Dialogs.Texts();
    project.TimeInc = 30;
    project.Changed(false, true, false);
    EXPECT_EQ(project.WriteBackup(), file + ".bku");
    for (int number = 2; number <= BesideBackupNames; ++number) {
      TProject other;  // another copy with locking off: the next name beside
      ASSERT_TRUE(other.OpenProject(file, false));
      other.TimeInc = 30 + number;
      other.Changed(false, true, false);
      EXPECT_EQ(other.WriteBackup(), BesideBackupFileName(file, number));
    }
    ASSERT_TRUE(project.Save(true)) << "the save's temporary fits";
    EXPECT_THAT(ReadTestFile(file), HasSubstr("TimeInc=30"));
    project.UnlockFile();
  }
}

// Where a backup can be written neither beside the project nor beside the settings, the message
// gives the reasons the system gave, not names "held by another copy" that it never looked at.
TEST_F(ProjectLifeTest, ABackupKeptNowhereIsSaidWithTheTrueReasons) {
  const std::string file = Folder + std::string(NameLimit(Folder) - 6, 'n') + ".pxp";  // ".bku" too long
  WriteTestFile(Root.Path + "backups", "");  // no folder can be made there
  TBackupKeeper keeper;
  const std::string said = RaisedMessage([&] { keeper.Write(file, ProjectText(30), TFileStamp{}); });
  EXPECT_THAT(said, HasSubstr(file + ".bku\": " + std::strerror(ENAMETOOLONG)));
  EXPECT_THAT(said, HasSubstr("cannot make the folder " + Root.Path + "backups"));
  EXPECT_THAT(said, ::testing::Not(HasSubstr("another copy's changes")));
}

// What a save or an automatic export killed part-way left beside the project (an export's
// temporaries are named where the file system makes no unnamed files, a FAT disk) is cleared at
// the next opening, and named in the messages; only what is surely such a leftover: the
// temporary's exact name, a project's text (any text for a side file's, which the opening
// removes anyway), older than a save takes, the user's own, not reached through a link and not
// held by a live save. Files of the user's own that merely look alike stay.
TEST_F(ProjectLifeTest, OpeningClearsTheTemporariesOfSavesThatDiedAndNothingElse) {
  WriteTestFile(FileA, ProjectText(60));
  WriteTestFile(Folder + "A~B.pxp", ProjectText(60));  // a project whose side files start "A~B~"
  const std::string project = ProjectText(30);
  const std::string table = "Node,Peak\r\n1S,2.5\r\n";
  const double old = 1.7e9;
  const char* const save = "a save";
  const char* const export_ = "an automatic export";
  // A side file's temporary named with its name cut to fit (a node's long label).
  const std::size_t limit = NameLimit(Folder);
  const std::string cutSideFile = "A~" + std::string(limit - 17 - 11, 'n') + "-0123abcd";
  struct Entry {
    std::string name;
    std::string text;
    double time;  // seconds after 1970; 0: now
    const char* leftBy;  // what left it, which it is removed as; null: it stays
  };
  const std::vector<Entry> entries = {
      {"A.pxp.tmp-0123456789ab", project, old, save},
      {"A.pxp.bku.tmp-fedcba987654", "\xEF\xBB\xBF" + project, old, save},
      {"A.pxp.tmp-abc123", project, old, nullptr},
      {"A.pxp.tmp-backup", project, old, nullptr},
      {"A.pxp.tmp-1", project, old, nullptr},
      {"A.pxp.tmp-2024", project, old, nullptr},
      {"A.pxp.bku.tmp-9", project, old, nullptr},
      {"A.pxp.tmp-0123456789AB", project, old, nullptr},
      {"A.pxp.tmp-0123456789a", project, old, nullptr},
      {"A.pxp.tmp-0123456789ab.txt", project, old, nullptr},
      {"A.pxp.tmp-111111111111", "my notes", old, nullptr},
      {"A.pxp.tmp-222222222222", project, 0, nullptr},  // young: a save may still be writing it
      {"B.pxp.tmp-0123456789ab", project, old, nullptr},
      {"AA.pxp.tmp-0123456789ab", project, old, nullptr},
      {"A.pxp.tmp-333333333333", project, old, nullptr},  // held by a live save
      {"A~Subcats.csv.tmp-0123456789ab", table, old, export_},
      {"A~1S.pxe.tmp-0123456789ab", "", old, export_},
      {"A~Diagram.emf.tmp-0123456789ab", std::string("\1\0\0\0", 4), old, export_},
      {cutSideFile + ".tmp-0123456789ab", table, old, export_},
      {"A~Subcats.csv.tmp-666666666666", table, 0, nullptr},  // an export may still be writing
      {"A~B~Subcats.csv.tmp-0123456789ab", table, old, nullptr},  // the project A~B's
      {"A~notes.txt.tmp-0123456789ab", table, old, nullptr},
      {"A~Subcats.csv.tmp-0123456789", table, old, nullptr},
  };
  for (const Entry& entry : entries) {
    WriteTestFile(Folder + entry.name, entry.text);
    if (entry.time > 0) SetFileTime(Folder + entry.name, entry.time);
  }
  const std::string link = "A.pxp.tmp-444444444444";
  ASSERT_EQ(symlink((Folder + "B.pxp.tmp-0123456789ab").c_str(), (Folder + link).c_str()), 0);
  std::vector<std::string> kept = {"A.pxp", "A~B.pxp", link};
  if (geteuid() == 0) {  // only the superuser can give a file away
    for (const char* others : {"A.pxp.tmp-555555555555", "A~Subcats.csv.tmp-555555555555"}) {
      WriteTestFile(Folder + others, project);
      SetFileTime(Folder + others, old);
      ASSERT_EQ(chown((Folder + others).c_str(), 54321, 54321), 0);
      kept.push_back(others);
    }
  }
  // A save under way in another process holds its temporary locked.
  const int held = open((Folder + "A.pxp.tmp-333333333333").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  TRecordingMesgWindow messages;
  TMesgWindowScope scope(messages);

  TProject opened;
  ASSERT_TRUE(opened.OpenProject(FileA, true));
  close(held);
  // The saves' leftovers first, then the exports'; each in the order of their names.
  std::vector<std::string> said;
  for (const char* leftBy : {save, export_}) {
    std::vector<std::string> names;
    for (const Entry& entry : entries)
      if (entry.leftBy == leftBy) names.push_back(entry.name);
    if (leftBy == export_) std::sort(names.begin(), names.end());
    for (const std::string& name : names)
      said.push_back("[05] Note: Removed " + Folder + name + ", left by " + leftBy +
                     " that did not end");
  }
  for (const Entry& entry : entries)
    if (!entry.leftBy) kept.push_back(entry.name);
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(FolderEntries(Folder), kept);
  EXPECT_EQ(messages.Texts(), said);
  // A run nobody watches says it where its output goes (TMesgForm::Tell).
  EXPECT_EQ(messages.Told, said);
}

// A backup killed between the write of its temporary and the rename left the whole backup under
// the temporary's name, and no backup under its own: the changes are there alone. It is offered
// as the backup is, at once and after the time from which a save's leftover is cleared, and it is
// never removed as a leftover; one held by a live write is neither offered nor removed.
TEST_F(ProjectLifeTest, AWholeBackupLeftUnderItsTemporaryNameIsOfferedAndNeverRemoved) {
  LeaveABackupOfA();
  const std::string whole = ReadTestFile(BackupA);
  ASSERT_TRUE(IsWholeBackup(whole));
  struct Case {
    const char* name;
    std::string temporary;
    double age;  // seconds before now the temporary was written
  };
  const std::vector<Case> cases = {
      {"just killed", BackupA + ".tmp-0123456789ab", 5},
      {"older than a save's leftover", BackupA + ".tmp-0123456789ab", 2.0 * StaleTemporaryAge},
      {"of the second name", BesideBackupFileName(FileA, 2) + ".tmp-fedcba987654",
       2.0 * StaleTemporaryAge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directory(Folder);
    WriteTestFile(FileA, ProjectText(60));
    WriteTestFile(c.temporary, whole);
    const double now = static_cast<double>(time(nullptr));
    SetFileTime(FileA, now - c.age - 600);
    SetFileTime(c.temporary, now - c.age);
    const std::string entry = c.temporary.substr(Folder.size());
    // Cancelled: the open does not go on, and the backup stays as it was.
    Dialogs.Requests.clear();
    Dialogs.Answer(mrCancel);
    {
      TProject project;
      EXPECT_FALSE(project.OpenProject(FileA, true));
    }
    ASSERT_EQ(Dialogs.Requests.size(), 1u) << Dialogs.Texts();
    EXPECT_EQ(Dialogs.Requests[0].Text,
              "Backup file " + c.temporary + " found that is 10 minutes newer than last saved "
              "project.\r\rReload project from backup file?   (See HELP for details)");
    EXPECT_THAT(FolderEntries(Folder), ElementsAre("A.pxp", entry));
    EXPECT_EQ(ReadTestFile(c.temporary), whole);
    // Held by a write under way, it is no leftover yet: neither offered nor removed.
    {
      const int held = open(c.temporary.c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_EQ(flock(held, LOCK_EX), 0);
      Dialogs.Requests.clear();
      TProject project;
      EXPECT_TRUE(project.OpenProject(FileA, true));
      EXPECT_EQ(project.TimeInc, 60);
      EXPECT_THAT(Dialogs.Requests, IsEmpty()) << Dialogs.Texts();
      close(held);
    }
    EXPECT_THAT(FolderEntries(Folder), ElementsAre("A.pxp", entry));
    // Reloaded: the project holds the changes, and nothing is left beside it.
    Dialogs.Requests.clear();
    Dialogs.Answer(mrYes);
    TProject reloaded;
    ASSERT_TRUE(reloaded.OpenProject(FileA, true));
    EXPECT_EQ(reloaded.TimeInc, 30);
    EXPECT_THAT(FolderEntries(Folder), ElementsAre("A.pxp"));
  }
}

// Another program's file under a backup's name, however large, is named from its first line:
// never read whole nor parsed (a 200 MB one cost every opening most of a minute and gigabytes).
TEST_F(ProjectLifeTest, ALargeFileThatIsNoBackupIsNamedFromItsFirstLine) {
  if (BytesReadSoFar() < 0) GTEST_SKIP() << "no /proc/self/io";
  const std::uintmax_t size = 200u * 1024u * 1024u;
  WriteTestFile(FileA, ProjectText(60));
  WriteTestFile(BackupA, "Survey notes, kept beside the project\r\n");
  std::filesystem::resize_file(BackupA, size);  // sparse: no bytes written
  SetFileTime(FileA, 1.7e9);
  SetFileTime(BackupA, 1.7e9 + 600);
  const long long before = BytesReadSoFar();
  TProject project;
  EXPECT_TRUE(project.OpenProject(FileA, true));
  EXPECT_LT(BytesReadSoFar() - before, 4LL * 1024 * 1024) << "the file was read whole";
  EXPECT_EQ(project.TimeInc, 60);
  ASSERT_EQ(Dialogs.Requests.size(), 1u) << Dialogs.Texts();
  EXPECT_THAT(Dialogs.Requests[0].Text,
              HasSubstr("The backup file " + BackupA + " is not a whole project"));
  EXPECT_THAT(Dialogs.Requests[0].Text, HasSubstr("Missing [Pluvexis] header in its first line"));
  EXPECT_EQ(std::filesystem::file_size(BackupA), size);

  // Nor is it read whole when a backup passes it by, nor at a save or the close, which look
  // whether it holds just the project before removing it.
  const long long beforeClose = BytesReadSoFar();
  project.TimeInc = 30;
  project.Changed(false, true, false);
  EXPECT_EQ(project.WriteBackup(), BesideBackupFileName(FileA, 2));
  EXPECT_TRUE(project.CloseProject(true));
  EXPECT_LT(BytesReadSoFar() - beforeClose, 4LL * 1024 * 1024) << "the file was read whole";
  EXPECT_EQ(std::filesystem::file_size(BackupA), size);
  EXPECT_THAT(ReadTestFile(FileA), HasSubstr("TimeInc=30"));
}

// A large file put under the backup's name while the project is open (a sync client bringing
// back another copy's file, say) that starts as a project does is still no backup of this one:
// the backups and the close, which look whether it holds just the project before replacing or
// removing it, tell that from its size, and never read it whole.
TEST_F(ProjectLifeTest, ALargeFileUnderTheBackupsNameIsNotReadWholeAtTheClose) {
  if (BytesReadSoFar() < 0) GTEST_SKIP() << "no /proc/self/io";
  const std::uintmax_t size = 64u * 1024u * 1024u;
  TProject project;
  OpenA(project, 60);
  WriteTestFile(BackupA, "[Pluvexis]\r\n");
  std::filesystem::resize_file(BackupA, size);  // sparse: no bytes written

  const long long before = BytesReadSoFar();
  project.TimeInc = 30;
  project.Changed(false, true, false);
  const std::string kept = project.WriteBackup();
  EXPECT_EQ(kept, BesideBackupFileName(FileA, 2));
  EXPECT_EQ(project.WriteBackup(), kept) << "this copy keeps to its own backup";
  EXPECT_TRUE(project.CloseProject(true));
  EXPECT_LT(BytesReadSoFar() - before, 4LL * 1024 * 1024) << "the file was read whole";
  EXPECT_EQ(std::filesystem::file_size(BackupA), size);
  EXPECT_THAT(ReadTestFile(FileA), HasSubstr("TimeInc=30"));
  EXPECT_FALSE(std::filesystem::exists(kept)) << "the saved changes' backup stays";
}

// A backup another copy left under the backup's name that holds just the project as saved, its
// mark line and all (the other copy saved the same changes), holds nothing unsaved: this copy's
// backup takes its name, and the close removes it.
TEST_F(ProjectLifeTest, AMarkedBackupOfJustTheSavedProjectIsReplacedAndRemoved) {
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "refused" : "plain");
    TProject project;
    OpenA(project, 60);
    project.TimeInc = 30;
    project.Changed(false, true, false);
    ASSERT_TRUE(project.Save(false));
    const std::string saved = ProjectFileBytes(project);
    const std::string othersBackup = MarkedBackupText(saved, ContentHash("another base"), refused);
    ASSERT_GT(othersBackup.size(), saved.size()) << "the mark is in";

    WriteTestFile(BackupA, othersBackup);
    project.TimeInc = 45;
    project.Changed(false, true, false);
    EXPECT_EQ(project.WriteBackup(), BackupA);
    EXPECT_THAT(ReadTestFile(BackupA), HasSubstr("TimeInc=45"));

    ASSERT_TRUE(project.Save(false));
    WriteTestFile(BackupA, MarkedBackupText(ProjectFileBytes(project), ContentHash("x"), refused));
    EXPECT_TRUE(project.CloseProject(false));
    EXPECT_THAT(FolderEntries(Folder), ElementsAre("A.pxp"));
  }
}

// An unattended opening of a project that does not exist makes nothing, and names the backups
// that hold its changes, which an opening where someone answers takes up.
TEST_F(ProjectLifeTest, AMissingProjectNamesItsBackups) {
  const std::string said = "Cannot open file \"" + FileA + "\": the project does not exist.";
  EXPECT_EQ(MissingProjectText(FileA), said);
  LeaveABackupOfA();
  std::filesystem::remove(FileA);
  EXPECT_EQ(MissingProjectText(FileA),
            said + "\r\rIts unsaved changes may be in this backup file, which was left as it is:"
                   "\r\r" + BackupA + "\r\rOpen the project where someone can answer to take "
                   "them up.");
  EXPECT_THAT(FolderEntries(Folder), ElementsAre("A.pxp.bku"));
}

// A Save As that fails leaves the project its own name. A backup kept while the failure is shown
// (a halt, a signal, the backup timer) is kept for the project's own file, not for the file that
// was never made, and the next opening of the project offers it.
TEST_F(ProjectLifeTest, ChangesKeptWhileAFailedSaveAsIsShownAreOfferedWhenTheProjectOpens) {
  class TKeepWhenAsked : public TMessageDialogHook {
  public:
    explicit TKeepWhenAsked(TProject& project) : FProject(project) {}
    TMessageDialogAnswer Show(const TMessageDialogRequest& request) override {
      Requests.push_back(request);
      if (Kept.empty()) Kept = FProject.WriteBackup();
      return {mrCancel, false};
    }
    std::vector<TMessageDialogRequest> Requests;
    std::string Kept;

  private:
    TProject& FProject;
  };
  {
    TProject project;
    OpenA(project, 60);
    SetFileTime(FileA, 1.7e9);
    project.TimeInc = 30;
    project.Changed(false, true, false);
    TKeepWhenAsked halt(project);
    TMessageDialogHookScope scope(halt);
    // No folder of that name: the save fails, and no backup can stand beside the new name.
    EXPECT_FALSE(project.SaveAs(Folder + "gone/B.pxp"));
    ASSERT_EQ(halt.Requests.size(), 1u);
    EXPECT_THAT(halt.Requests[0].Text, HasSubstr(Folder + "gone/B.pxp"));
    EXPECT_EQ(halt.Kept, BackupA);
    EXPECT_EQ(project.ProjectFileName(), FileA);
    EXPECT_TRUE(project.FileLock.Locked());
    EXPECT_EQ(project.FileLock.FileName(), FileA);
    project.UnlockFile();  // the halt ends the run: nothing more is done
  }
  EXPECT_THAT(FolderEntries(Folder), ElementsAre("A.pxp", "A.pxp.bku"));
  Dialogs.Answer(mrYes);
  TProject reopened;
  ASSERT_TRUE(reopened.OpenProject(FileA, true));
  ASSERT_EQ(Dialogs.Requests.size(), 1u) << Dialogs.Texts();
  EXPECT_THAT(Dialogs.Requests[0].Text, HasSubstr("Reload project from backup file?"));
  EXPECT_EQ(reopened.TimeInc, 30);
}

// ---- Saving ----

TEST_F(ProjectLifeTest, AnUnnamedProjectIsNotSaved) {
  TProject project;
  project.Path = Folder;
  EXPECT_FALSE(project.Save(false));
  EXPECT_THAT(FolderEntries(Folder), IsEmpty());
  EXPECT_THAT(Dialogs.Requests, IsEmpty());
}

TEST_F(ProjectLifeTest, SavingWritesTheProjectRemovesTheBackupAndKeepsItLocked) {
  for (const bool lock : {true, false}) {
    SCOPED_TRACE(lock ? "opened locked" : "opened unlocked");
    WriteTestFile(FileA, ProjectText(60));
    TProject project;
    ASSERT_TRUE(project.OpenProject(FileA, lock));
    project.TimeInc = 30;
    project.Changed(false, true, false);
    ASSERT_TRUE(project.AutoBackup(Clock.Time));
    ASSERT_TRUE(std::filesystem::exists(BackupA));
    ASSERT_TRUE(project.Save(false));
    EXPECT_FALSE(project.Modified);
    EXPECT_EQ(project.FirstChangeTime, 0);
    EXPECT_FALSE(std::filesystem::exists(BackupA));
    TProject reader;
    LoadProjectFromFile(reader, FileA, lmSkipDuplicates, 0);
    EXPECT_EQ(reader.TimeInc, 30);
    // The saved file is a new one under the old name: it must be the locked one.
    EXPECT_TRUE(project.FileLock.Locked());
    EXPECT_TRUE(RefusedToAnotherProcess(FileA));
    TProject second;
    EXPECT_FALSE(second.OpenProject(FileA, true));
    EXPECT_THAT(FolderEntries(Folder), ElementsAre("A.pxp"));
    Dialogs.Requests.clear();
  }
}

// A save whose folder cannot be flushed to disk after its rename (a failing disk) is not one to
// count on: it is said, the project stays changed, and an unattended end keeps the changes in a
// backup, as after any save that failed.
TEST_F(ProjectLifeTest, ASaveWhoseFolderCannotBeFlushedSaysSoAndStaysUnsaved) {
  TProject project;
  OpenA(project, 60);
  project.TimeInc = 30;
  project.Changed(false, true, false);
  {
    TFolderSyncScope failing([](const std::string&) { return false; });
    EXPECT_FALSE(project.Save(false));
    ASSERT_EQ(Dialogs.Requests.size(), 1u) << Dialogs.Texts();
    EXPECT_EQ(Dialogs.Requests[0].Kind, mtError);
    EXPECT_THAT(Dialogs.Requests[0].Text,
                HasSubstr("The project was written to " + FileA + ", but its folder " +
                          FolderOf(FileA) + " could not be flushed to disk: " +
                          std::strerror(EIO)));
    EXPECT_TRUE(project.Modified);
    EXPECT_EQ(ReadTestFile(FileA), ProjectFileBytes(project)) << "the new file stands";

    EXPECT_TRUE(project.CloseProject(true));
    // The keeping says why the save failed, as the save itself did.
    EXPECT_THAT(Dialogs.Texts(),
                HasSubstr("Changes to A could not be saved to " + FileA +
                          ".\r\rThe project was written to " + FileA + ", but its folder " +
                          FolderOf(FileA) + " could not be flushed to disk: " +
                          std::strerror(EIO) + ".\r\rThey are kept in the backup file " + BackupA));
  }
  EXPECT_THAT(ReadTestFile(BackupA), HasSubstr("TimeInc=30"));
}

TEST_F(ProjectLifeTest, ASaveKilledHalfWayLeavesTheOldFileReadable) {
  TProject project;
  OpenA(project, 60);
  project.TimeInc = 30;
  project.Notes.assign(200, "A note long enough to make the project file outgrow the limit.");
  project.Changed(false, true, false);
  ASSERT_GT(ProjectFileBytes(project).size(), 8192u);
  Dialogs.Answer(mrRetry);
  Dialogs.Answer(mrAbort);
  {
    TFileSizeLimitScope limit(4096);
    EXPECT_FALSE(project.Save(true));
    EXPECT_THAT(Dialogs.Requests, IsEmpty());
    // Abort gives up like Cancel: the caller must not take the project as saved.
    EXPECT_FALSE(project.Save(false));
  }
  ASSERT_EQ(Dialogs.Requests.size(), 2u);
  for (const TMessageDialogRequest& request : Dialogs.Requests) {
    EXPECT_EQ(request.Kind, mtError);
    EXPECT_EQ(request.Buttons & (mbAbort | mbRetry | mbCancel), mbAbort | mbRetry | mbCancel);
    EXPECT_THAT(request.Text, HasSubstr("A.pxp"));
  }
  EXPECT_TRUE(project.Modified);
  EXPECT_NE(project.FirstChangeTime, 0);
  EXPECT_EQ(ReadTestFile(FileA), ProjectText(60));
  EXPECT_THAT(FolderEntries(Folder), ElementsAre("A.pxp"));
  EXPECT_TRUE(RefusedToAnotherProcess(FileA));
  EXPECT_TRUE(project.Save(false));  // the disk has room again
}

TEST_F(ProjectLifeTest, AFailedSaveUnderANewNameLeavesNoEmptyProject) {
  TProject project;
  OpenA(project);
  project.Name = "B";
  project.Notes.assign(200, "A note long enough to make the project file outgrow the limit.");
  {
    TFileSizeLimitScope limit(4096);
    EXPECT_FALSE(project.Save(true));
  }
  EXPECT_THAT(FolderEntries(Folder), ElementsAre("A.pxp"));
  EXPECT_TRUE(project.Save(true));
  EXPECT_THAT(FolderEntries(Folder), ElementsAre("A.pxp", "B.pxp"));
  EXPECT_TRUE(RefusedToAnotherProcess(Folder + "B.pxp"));
  EXPECT_FALSE(RefusedToAnotherProcess(FileA));
}

// The project file changed on disk after this copy read it (another tool, or another copy saving
// with locking off): a save asks before overwriting it. Unattended, and when saving quietly, the
// file stays as the other one left it and the changes go to the backup.
TEST_F(ProjectLifeTest, ASaveAsksBeforeOverwritingAFileChangedOnDisk) {
  struct SaveAsRecorder : TMainWindowService {
    bool SaveProjectAs(TProject* project) override {
      ++Calls;
      project->Name = "B";
      return project->Save(false);
    }
    int Calls = 0;
  };
  // WhileSaving: another program saves its edit while this save writes and syncs the new file,
  // after the first look found the file unchanged. WhileLastLookReads: the file was touched then,
  // so the last look reads it whole, and an edit of the same length is saved during that read.
  enum TChange {
    ToolEdit,
    SameLengthEdit,
    TimePutBack,
    OtherCopySave,
    TouchOnly,
    WhileSaving,
    WhileLastLookReads
  };
  struct Case {
    const char* name;
    TChange change;
    bool quiet;
    int answer;  // mrNone: unattended
    bool asked;
    bool overwritten;
    bool savedAs;
  };
  const std::vector<Case> cases = {
      {"an edit, unattended", ToolEdit, false, mrNone, true, false, false},
      {"an edit of the same length, unattended", SameLengthEdit, false, mrNone, true, false, false},
      {"an edit of the same length, its time put back", TimePutBack, false, mrNone, true, false,
       false},
      {"an edit, cancelled", ToolEdit, false, mrCancel, true, false, false},
      {"an edit, quiet", ToolEdit, true, mrNone, false, false, false},
      {"an edit, overwrite", ToolEdit, false, mrYes, true, true, false},
      {"an edit, save as", ToolEdit, false, mrIgnore, true, false, true},
      {"another copy's save, unattended", OtherCopySave, false, mrNone, true, false, false},
      {"touched only", TouchOnly, false, mrNone, false, true, false},
      {"an edit while the save writes, unattended", WhileSaving, false, mrNone, true, false, false},
      {"an edit while the save writes, quiet", WhileSaving, true, mrNone, false, false, false},
      {"an edit while the save writes, overwrite", WhileSaving, false, mrYes, true, true, false},
      {"an edit while the last look reads, unattended", WhileLastLookReads, false, mrNone, true,
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directory(Folder);
    SaveAsRecorder mainWindow;
    ShellServices().MainWindow = &mainWindow;
    Dialogs.Requests.clear();
    WriteTestFile(FileA, ProjectText(60));
    SetFileTime(FileA, 1.7e9);
    TProject project;
    ASSERT_TRUE(project.OpenProject(FileA, false));
    project.TimeInc = 30;
    project.Changed(false, true, false);

    std::string theirs;
    switch (c.change) {
      case ToolEdit:
        theirs = ProjectText(600);
        WriteTestFile(FileA, theirs);
        break;
      case SameLengthEdit:  // as sed -i would, within the same second
        theirs = ProjectText(90);
        WriteTestFile(FileA, theirs);
        SetFileTime(FileA, 1.7e9 + 0.5);
        break;
      case TimePutBack:  // as touch -r, cp -p, rsync -a or an unpacked archive leave it
        theirs = ProjectText(90);
        WriteTestFile(FileA, theirs);
        SetFileTime(FileA, 1.7e9);
        break;
      case OtherCopySave: {
        TProject other;
        ASSERT_TRUE(other.OpenProject(FileA, false));
        other.TimeInc = 15;
        other.Changed(false, true, false);
        ASSERT_TRUE(other.Save(true));
        theirs = ReadTestFile(FileA);
        break;
      }
      case TouchOnly:
        SetFileTime(FileA, 1.7e9 + 100);
        break;
      case WhileSaving:
        theirs = ProjectText(600);
        break;
      case WhileLastLookReads:
        theirs = ProjectText(90);
        break;
    }
    if (c.answer != mrNone) Dialogs.Answer(c.answer);
    // The other program writes once, when the new content is on disk and about to be renamed.
    std::optional<TReplaceRaceScope> race;
    if (c.change == WhileSaving)
      race.emplace([&, written = false](const std::string& target) mutable {
        if (target != FileA || std::exchange(written, true)) return;
        WriteTestFile(FileA, theirs);
      });
    // Or it touches the file then, and writes during the last look's read.
    bool lastLook = false;
    std::optional<TReadRaceScope> reading;
    if (c.change == WhileLastLookReads) {
      race.emplace([&](const std::string& target) {
        if (target != FileA || std::exchange(lastLook, true)) return;
        SetFileTime(FileA, 1.7e9 + 100);
      });
      reading.emplace([&, written = false](const std::string& fileName) mutable {
        if (fileName != FileA || !lastLook || std::exchange(written, true)) return;
        WriteTestFile(FileA, theirs);
      });
    }
    const bool saved = project.Save(c.quiet);
    reading.reset();
    race.reset();

    EXPECT_EQ(saved, c.overwritten || c.savedAs);
    ASSERT_EQ(Dialogs.Requests.size(), c.asked ? 1u : 0u) << Dialogs.Texts();
    if (c.asked) {
      const TMessageDialogRequest& question = Dialogs.Requests[0];
      EXPECT_THAT(question.Text, HasSubstr(FileA + " was changed on disk after Pluvexis read it"));
      EXPECT_EQ(question.Buttons & (mbYes | mbCancel | mbIgnore), mbYes | mbCancel | mbIgnore);
      EXPECT_EQ(question.IgnoreCaption, "Save As");
      EXPECT_EQ(question.DefaultButton, mrCancel);
    }
    EXPECT_EQ(mainWindow.Calls, c.savedAs ? 1 : 0);
    if (c.overwritten) {
      EXPECT_THAT(ReadTestFile(FileA), HasSubstr("TimeInc=30"));
    } else {
      EXPECT_EQ(ReadTestFile(FileA), theirs) << "the other change was overwritten";
    }
    if (c.savedAs) {
      EXPECT_THAT(ReadTestFile(Folder + "B.pxp"), HasSubstr("TimeInc=30"));
    } else if (!c.overwritten) {
      EXPECT_TRUE(project.Modified);
      ASSERT_TRUE(std::filesystem::exists(BackupA)) << "the changes were not kept";
      EXPECT_THAT(ReadTestFile(BackupA), HasSubstr("TimeInc=30"));
    }
    ShellServices().MainWindow = nullptr;
    ResetShellServices();
    ShellServices().Clock = &Clock;
  }
}

// Where the backup cannot stand beside the project (another user's link planted under its name
// in a shared folder, a folder that takes no new file), the changes go to the user's settings
// folder, and every message that speaks of the backup names the file they went to.
TEST_F(ProjectLifeTest, ABackupThatCannotStandBesideTheProjectGoesBesideTheSettings) {
  const bool superuser = geteuid() == 0;
  const std::string fallback = FallbackBackupFileName(FileA, 1);
  TProject project;
  OpenA(project, 60);
  project.TimeInc = 30;
  project.Changed(false, true, false);
  const std::string theirs = ProjectText(600);
  WriteTestFile(FileA, theirs);
  if (superuser) {  // only the superuser can give files away, and only others are kept out
    WriteTestFile(Folder + "Victim.txt", "precious");
    ASSERT_EQ(symlink((Folder + "Victim.txt").c_str(), BackupA.c_str()), 0);
    ASSERT_EQ(lchown(BackupA.c_str(), 54321, 54321), 0);
    // Every other name a backup may take beside the project holds another user's file.
    for (int number = 2; number <= BesideBackupNames; ++number) {
      const std::string name = BesideBackupFileName(FileA, number);
      WriteTestFile(name, "theirs");
      ASSERT_EQ(chown(name.c_str(), 54321, 54321), 0);
    }
  } else {
    ASSERT_EQ(chmod(Folder.c_str(), 0555), 0);
  }

  EXPECT_FALSE(project.Save(false));  // refused over the other program's edit, unattended
  ASSERT_EQ(Dialogs.Requests.size(), 1u);
  EXPECT_THAT(Dialogs.Requests[0].Text, HasSubstr("keeps the changes in the backup file " + fallback));
  EXPECT_THAT(ReadTestFile(fallback), HasSubstr("TimeInc=30"));

  EXPECT_TRUE(project.CloseProject(true));
  ASSERT_EQ(Dialogs.Requests.size(), 2u);
  EXPECT_THAT(Dialogs.Requests[1].Text, HasSubstr("kept in the backup file " + fallback));
  EXPECT_THAT(Dialogs.Requests[1].Text,
              HasSubstr("could not be saved to " + FileA + ".\r\rThe project file " + FileA +
                        " was changed on disk after Pluvexis read it"));
  chmod(Folder.c_str(), 0755);
  EXPECT_THAT(ReadTestFile(fallback), HasSubstr("TimeInc=30"));
  EXPECT_EQ(ReadTestFile(FileA), theirs);
  if (superuser) {
    EXPECT_EQ(ReadTestFile(Folder + "Victim.txt"), "precious");
    for (int number = 2; number <= BesideBackupNames; ++number)
      EXPECT_EQ(ReadTestFile(BesideBackupFileName(FileA, number)), "theirs");
  }
  struct stat status {};
  ASSERT_EQ(stat(FolderOf(fallback).c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u) << "the user's own folder";
}

// Once saved (or overwritten on the user's word), the project's own file is the one recorded:
// the next save asks nothing.
TEST_F(ProjectLifeTest, ASavedProjectSavesAgainWithoutAsking) {
  TProject project;
  OpenA(project, 60);
  WriteTestFile(FileA, ProjectText(600));
  Dialogs.Answer(mrYes);
  project.TimeInc = 30;
  project.Changed(false, true, false);
  ASSERT_TRUE(project.Save(false));
  ASSERT_EQ(Dialogs.Requests.size(), 1u);
  project.TimeInc = 45;
  project.Changed(false, true, false);
  ASSERT_TRUE(project.Save(false));
  EXPECT_EQ(Dialogs.Requests.size(), 1u) << Dialogs.Texts();
  EXPECT_THAT(ReadTestFile(FileA), HasSubstr("TimeInc=45"));
}

// With locking off two copies may hold one project: the backup that keeps one copy's unsaved
// changes is not removed by the other copy's close or save.
TEST_F(ProjectLifeTest, ABackupAnotherCopyWroteStays) {
  TProject holder;
  OpenA(holder, 60);  // locked
  TProject second;
  ASSERT_TRUE(second.OpenProject(FileA, false));
  second.TimeInc = 30;
  second.Changed(false, true, false);
  ASSERT_TRUE(second.AutoBackup(Clock.Time));
  const std::string kept = ReadTestFile(BackupA);
  ASSERT_THAT(kept, HasSubstr("TimeInc=30"));

  holder.TimeInc = 90;
  holder.Changed(false, true, false);
  ASSERT_TRUE(holder.Save(true));
  EXPECT_EQ(ReadTestFile(BackupA), kept) << "removed by the other copy's save";
  ASSERT_TRUE(holder.CloseProject(false));
  EXPECT_EQ(ReadTestFile(BackupA), kept) << "removed by the other copy's close";

  // The copy that wrote it removes it once its changes are safe (here, discarded on its word).
  Dialogs.Answer(mrNo);
  ASSERT_TRUE(second.CloseProject(false));
  EXPECT_FALSE(std::filesystem::exists(BackupA));

  // A backup holding just what the project file holds is no one's unsaved work.
  TProject third;
  OpenA(third, 60);
  WriteTestFile(BackupA, ReadTestFile(FileA));
  ASSERT_TRUE(third.CloseProject(false));
  EXPECT_FALSE(std::filesystem::exists(BackupA));
}

// With locking off two copies may hold one project. Each keeps its unsaved changes in a backup of
// its own, which names the file that holds them: the second never replaces the first's, beside
// the project, nor in the fallback place where the project's folder takes none. The next opening
// offers every one of them as the backup beside the project is offered, and a copy's save
// removes its own backup wherever it is.
TEST_F(ProjectLifeTest, TwoCopiesKeepTheirChangesInBackupsOfTheirOwn) {
  struct Case {
    const char* name;
    bool besideBlocked;  // no backup name beside the project takes a file
    std::string first, second;
    std::string firstCalled, secondCalled;  // how the questions name each
  };
  const std::vector<Case> cases = {
      {"beside the project", false, BackupA, BesideBackupFileName(FileA, 2), "",
       " " + BesideBackupFileName(FileA, 2)},
      {"in the fallback place", true, FallbackBackupFileName(FileA, 1),
       FallbackBackupFileName(FileA, 2), " " + FallbackBackupFileName(FileA, 1),
       " " + FallbackBackupFileName(FileA, 2)},
  };
  const auto blockBeside = [&](bool blocked) {
    for (int number = 1; number <= BesideBackupNames; ++number) {
      const std::string name = BesideBackupFileName(FileA, number);
      if (blocked)
        std::filesystem::create_directory(name);
      else if (std::filesystem::is_directory(name))
        std::filesystem::remove(name);
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directory(Folder);
    std::filesystem::remove_all(FallbackBackupFolder());
    WriteTestFile(FileA, ProjectText(60));
    blockBeside(c.besideBlocked);
    {
      TProject first, second;
      ASSERT_TRUE(first.OpenProject(FileA, false));
      ASSERT_TRUE(second.OpenProject(FileA, false));
      first.TimeInc = 30;
      first.Changed(false, true, false);
      EXPECT_EQ(first.WriteBackup(), c.first);
      second.TimeInc = 90;
      second.Changed(false, true, false);
      EXPECT_EQ(second.WriteBackup(), c.second);
      EXPECT_THAT(ReadTestFile(c.first), HasSubstr("TimeInc=30")) << "the first copy's changes";
      first.TimeInc = 45;
      EXPECT_EQ(first.WriteBackup(), c.first) << "each copy keeps to its own backup";
      EXPECT_THAT(ReadTestFile(c.first), HasSubstr("TimeInc=45"));
      EXPECT_THAT(ReadTestFile(c.second), HasSubstr("TimeInc=90"));
    }  // both copies end without a save: their backups stay
    blockBeside(false);
    Dialogs.Requests.clear();
    Dialogs.Answer(mrNo);   // the first copy's changes are dropped
    Dialogs.Answer(mrYes);  // the second copy's reloaded
    TProject next;
    ASSERT_TRUE(next.OpenProject(FileA, true));
    ASSERT_EQ(Dialogs.Requests.size(), 2u) << Dialogs.Texts();
    EXPECT_THAT(Dialogs.Requests[0].Text,
                HasSubstr("Backup file" + c.firstCalled + " found that is "));
    EXPECT_THAT(Dialogs.Requests[1].Text,
                HasSubstr("Backup file" + c.secondCalled + " found that is "));
    EXPECT_EQ(next.TimeInc, 90);
    EXPECT_THAT(FolderEntries(Folder), ElementsAre("A.pxp"));
    EXPECT_FALSE(std::filesystem::exists(c.first));
    EXPECT_FALSE(std::filesystem::exists(c.second));

    blockBeside(c.besideBlocked);
    next.TimeInc = 15;
    next.Changed(false, true, false);
    const std::string kept = next.WriteBackup();
    EXPECT_EQ(kept, c.first);
    ASSERT_TRUE(next.Save(true));
    EXPECT_FALSE(std::filesystem::exists(kept)) << "a save removes its copy's own backup";
    blockBeside(false);
    next.UnlockFile();
  }
}

// A project's folder and name may hold any character the file system allows. They stand in the
// file's Path= and Name= lines as they are where the file's text can hold them (a non-ASCII name
// in UTF-8, never encoded twice), else quoted and escaped (a line break, a quote at the start,
// blanks at the ends, characters beyond Windows-1252, bytes that are no UTF-8), so every one
// comes back whole and the file opens again.
TEST_F(ProjectLifeTest, ANameWithAnyCharacterIsSavedAndOpensAgain) {
  struct Case {
    const char* name;
    std::string folder, file;
    std::string nameLine;  // the Name= line as the file holds it, when it is plain
  };
  const std::vector<Case> cases = {
      {"a line break in the folder and in the name", "new\nfolder/", "Site\nA", ""},
      {"a carriage return and a tab", "a\rb\t/", "c\rd", ""},
      {"letters of Windows-1252", "\xC3\xBCn\xC3\xAF/", "\xC3\xBCn\xC3\xAF\x63\xC3\xB8",
       "Name=\xC3\xBCn\xC3\xAF\x63\xC3\xB8\r\n"},
      {"letters beyond Windows-1252", "\xE6\xB0\xB4/", "\xE6\xB0\xB4", ""},
      {"bytes that are no UTF-8", "\xFC/", "A\xFC", ""},
      {"quotes, backslashes and blanks", " \"q\" \\ /", "\"A\" ", ""},
      {"plain", "plain/", "Plain", "Name=Plain\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = Folder + c.folder;
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::string file = folder + c.file + ".pxp";
    WriteTestFile(file, ProjectText(60));
    {
      TProject project;
      ASSERT_TRUE(project.OpenProject(file, true)) << Dialogs.Texts();
      project.TimeInc = 30;
      project.Changed(false, true, false);
      ASSERT_TRUE(project.AutoBackup(Clock.Time));
      ASSERT_TRUE(project.Save(true));
    }
    TProject reopened;
    ASSERT_TRUE(reopened.OpenProject(file, true)) << Dialogs.Texts();
    EXPECT_EQ(reopened.TimeInc, 30);
    EXPECT_EQ(reopened.Name, c.file);
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{c.file + ".pxp"});
    TStringList lines;
    LoadLinesFromFile(file, lines);
    std::string path, name;
    for (const std::string& line : lines) {
      if (line.starts_with("Path=")) path = Trim(line.substr(5));
      if (line.starts_with("Name=")) name = Trim(line.substr(5));
    }
    EXPECT_EQ(FileNameFromValue(path), folder);
    EXPECT_EQ(FileNameFromValue(name), c.file);
    if (!c.nameLine.empty()) {
      EXPECT_THAT(ReadTestFile(file), HasSubstr(c.nameLine));
    }
    EXPECT_THAT(Dialogs.Requests, IsEmpty()) << Dialogs.Texts();
  }
}

// A private project's backup is as private as the project.
TEST_F(ProjectLifeTest, TheBackupIsNoMoreReadableThanTheProject) {
  const mode_t oldMask = umask(022);
  TProject project;
  OpenA(project, 60);
  chmod(FileA.c_str(), 0600);
  project.TimeInc = 30;
  project.Changed(false, true, false);
  ASSERT_TRUE(project.AutoBackup(Clock.Time));
  umask(oldMask);
  struct stat status {};
  ASSERT_EQ(stat(BackupA.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
}

// On a file system that sets no permissions (a FUSE mount refusing chmod), a backup made no wider
// than the project stays beside it, rather than in the fallback place, and a note says so once.
TEST_F(ProjectLifeTest, WhereChmodIsRefusedTheBackupStaysBesideTheProject) {
  const std::string report = ReportWithCallsRefused(ChmodCalls(), ENOSYS, [&] {
    umask(077);
    TRecordingMesgWindow messages;
    TMesgWindowScope scope(messages);
    TProject project;
    OpenA(project, 60);
    project.TimeInc = 30;
    project.Changed(false, true, false);
    std::string said = project.WriteBackup() + "\n";
    project.WriteBackup();
    for (const std::string& line : messages.Told) said += line + "\n";
    return said;
  });
  EXPECT_THAT(report, ::testing::StartsWith(BackupA + "\n[05] Note: The file system of "));
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 2) << report;
  EXPECT_THAT(ReadTestFile(BackupA), HasSubstr("TimeInc=30"));
}

// On a file system without links or the no-replace rename (FAT through FUSE), a new project is
// made from the template, and each copy's backup stands beside the project, taking a name only
// while it is free: the second copy's goes beside the first's, never over it.
TEST_F(ProjectLifeTest, WithoutLinksANewProjectIsMadeAndItsBackupsStandBesideIt) {
  const std::string report = ReportWithCallsRefused(CallsOfAFileSystemWithoutLinks(), [&] {
    TProject first, second;
    if (!first.OpenProject(FileA, false) || !second.OpenProject(FileA, false))
      return "not opened\n" + Dialogs.Texts();
    first.TimeInc = 30;
    first.Changed(false, true, false);
    second.TimeInc = 90;
    second.Changed(false, true, false);
    std::string said = first.WriteBackup() + "\n";
    said += second.WriteBackup() + "\n";
    return said + Dialogs.Texts();
  });
  EXPECT_EQ(report, BackupA + "\n" + BesideBackupFileName(FileA, 2) + "\n");
  EXPECT_THAT(ReadTestFile(BackupA), HasSubstr("TimeInc=30"));
  EXPECT_THAT(ReadTestFile(BesideBackupFileName(FileA, 2)), HasSubstr("TimeInc=90"));
  EXPECT_THAT(FolderEntries(Folder), ElementsAre("A.pxp", "A.pxp.2.bku", "A.pxp.bku"));
}

// ---- Automatic backup ----

TEST_F(ProjectLifeTest, OneBackupIsWrittenPerBurstOfChanges) {
  Settings().BackupInt = 5;  // minutes
  ASSERT_TRUE(AutoBackupEnabled());
  TProject project;
  OpenA(project, 60);
  const double minute = 1.0 / 1440;
  EXPECT_TRUE(project.AutoBackup(AutoBackupThreshold()));  // nothing changed
  EXPECT_FALSE(std::filesystem::exists(BackupA));

  project.TimeInc = 30;
  project.Changed(false, true, false);
  Clock.Time += 4 * minute;
  project.Changed(false, true, false);  // the burst goes on; its first change counts
  EXPECT_TRUE(project.AutoBackup(AutoBackupThreshold()));
  EXPECT_FALSE(std::filesystem::exists(BackupA));

  Clock.Time += 1 * minute;
  EXPECT_TRUE(project.AutoBackup(AutoBackupThreshold()));
  ASSERT_TRUE(std::filesystem::exists(BackupA));
  EXPECT_TRUE(project.Modified);
  EXPECT_EQ(project.FirstChangeTime, 0);
  TProject reader;
  LoadProjectFromFile(reader, BackupA, lmSkipDuplicates, 0);
  EXPECT_EQ(reader.TimeInc, 30);
  EXPECT_EQ(ReadTestFile(FileA), ProjectText(60));

  std::filesystem::remove(BackupA);
  Clock.Time += 60 * minute;
  EXPECT_TRUE(project.AutoBackup(AutoBackupThreshold()));
  EXPECT_FALSE(std::filesystem::exists(BackupA));  // no change since the last backup

  project.Changed(false, true, false);
  Clock.Time += 5 * minute;
  EXPECT_TRUE(project.AutoBackup(AutoBackupThreshold()));
  EXPECT_TRUE(std::filesystem::exists(BackupA));
  EXPECT_THAT(Dialogs.Requests, IsEmpty());

  Settings().BackupInt = 0;
  EXPECT_FALSE(AutoBackupEnabled());
}

TEST_F(ProjectLifeTest, AFailedBackupKeepsTheOldBackupAndTriesAgain) {
  TProject project;
  OpenA(project);
  WriteTestFile(BackupA, "the earlier backup");
  project.Notes.assign(200, "A note long enough to make the project file outgrow the limit.");
  project.Changed(false, true, false);
  {
    TFileSizeLimitScope limit(4096);
    EXPECT_FALSE(project.AutoBackup(Clock.Time));
  }
  EXPECT_EQ(ReadTestFile(BackupA), "the earlier backup");
  EXPECT_THAT(FolderEntries(Folder), ElementsAre("A.pxp", "A.pxp.bku"));
  EXPECT_NE(project.FirstChangeTime, 0);
  EXPECT_TRUE(project.AutoBackup(Clock.Time));

  TProject unnamed;
  unnamed.Changed(false, true, false);
  EXPECT_FALSE(unnamed.AutoBackup(Clock.Time));
  EXPECT_THAT(Dialogs.Requests, IsEmpty());
}

// ---- Closing ----

TEST_F(ProjectLifeTest, ClosingFollowsTheAnswerToTheSaveQuestion) {
  struct Case {
    const char* name;
    bool modified;
    int answer;  // mrNone: no question
    bool closed;
    int exports;
    bool saved;
  };
  const std::vector<Case> cases = {
      {"unmodified", false, mrNone, true, 1, false},
      {"yes", true, mrYes, true, 1, true},
      {"no", true, mrNo, true, 0, false},
      {"cancel", true, mrCancel, false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(BackupA);
    Exports.Calls = 0;
    Dialogs.Requests.clear();
    TProject project;
    OpenA(project, 60);
    if (c.modified) {
      project.TimeInc = 30;
      project.Changed(false, true, false);
      ASSERT_TRUE(project.AutoBackup(Clock.Time));
    }
    if (c.answer != mrNone) Dialogs.Answer(c.answer);
    EXPECT_EQ(project.CloseProject(false), c.closed);
    if (c.answer == mrNone) {
      EXPECT_THAT(Dialogs.Requests, IsEmpty());
    } else {
      ASSERT_EQ(Dialogs.Requests.size(), 1u);
      EXPECT_EQ(Dialogs.Requests[0].Text, "Save changes to A?");
      EXPECT_EQ(Dialogs.Requests[0].Kind, mtWarning);
      EXPECT_EQ(Dialogs.Requests[0].HelpContext, 0);
    }
    EXPECT_EQ(Exports.Calls, c.exports);
    EXPECT_EQ(std::filesystem::exists(BackupA), !c.closed);
    EXPECT_EQ(project.FileLock.Locked(), !c.closed);
    EXPECT_EQ(ReadTestFile(FileA).find("TimeInc=30") != std::string::npos, c.saved);
  }
}

TEST_F(ProjectLifeTest, ClosingClosesTheReportWindowsAndForgetsTheSelection) {
  struct Window : TReportWindow {
    explicit Window(TProject& owner) : Owner(owner) {}
    void CloseAndRelease() override {
      ++Closed;
      Owner.RemoveReportWindow(this);
    }
    TProject& Owner;
    int Closed = 0;
  };
  TProject project;
  OpenA(project);
  Window first(project), second(project);
  project.AddReportWindow(&first);
  project.AddReportWindow(&second);
  auto* node = new TSourceNode(&project);
  node->AfterCreate();
  node->SetNumber("1S");
  project.Nodes.Add(node);
  node->Selected = true;
  // With hot tracking, highlighted drawing entities are released by deselecting.
  project.ImportItems.set(imHotTrack);
  EXPECT_TRUE(project.CloseProject(false));
  EXPECT_EQ(first.Closed, 1);
  EXPECT_EQ(second.Closed, 1);
  EXPECT_TRUE(project.ReportWindows.empty());
  EXPECT_FALSE(node->Selected);
}

// The message list forgets a project that closes or is freed, and keeps it while it stays open.
TEST_F(ProjectLifeTest, ClosingOrFreeingAProjectEmptiesItsMessageList) {
  TRecordingMesgWindow window;
  TMesgWindowScope scope(window);
  TProject project;
  OpenA(project);
  const auto post = [&window](TProject* shown) {
    ShowCalcMessage("[28] Note: a", shown, nullptr, "All", false);
    ASSERT_EQ(window.Lines.size(), 1u);
    ASSERT_EQ(MessageLog().MesgProject(), shown);
  };
  post(&project);
  project.Changed(false, true, false);
  Dialogs.Answer(mrCancel);
  EXPECT_FALSE(project.CloseProject(false));
  EXPECT_EQ(window.Lines.size(), 1u) << "the project stays open";
  Dialogs.Answer(mrNo);
  EXPECT_TRUE(project.CloseProject(false));
  EXPECT_TRUE(window.Lines.empty());
  EXPECT_EQ(MessageLog().MesgProject(), nullptr);

  {
    TProject temporary;
    post(&temporary);
  }
  EXPECT_TRUE(window.Lines.empty());
  EXPECT_EQ(MessageLog().MesgProject(), nullptr);
}

TEST_F(ProjectLifeTest, AForcedCloseSavesQuietlyAndExports) {
  TProject project;
  OpenA(project, 60);
  project.TimeInc = 30;
  project.Changed(false, true, false);
  EXPECT_TRUE(project.CloseProject(true));
  EXPECT_THAT(Dialogs.Requests, IsEmpty());
  EXPECT_EQ(Exports.Calls, 1);
  EXPECT_THAT(ReadTestFile(FileA), HasSubstr("TimeInc=30"));
  EXPECT_FALSE(project.FileLock.Locked());
}

TEST_F(ProjectLifeTest, ClosingAfterAFailedSaveKeepsTheChanges) {
  // Another holder keeps the file of a project opened without the lock: saving it fails.
  WriteTestFile(FileA, ProjectText(60));
  TProject project;
  ASSERT_TRUE(project.OpenProject(FileA, false));
  TFileLock holder;
  std::string reason;
  ASSERT_TRUE(holder.Lock(FileA, reason));
  project.TimeInc = 30;
  project.Changed(false, true, false);

  // Asked: Yes, then Abort on the save error. The project stays open and says so.
  Dialogs.Answer(mrYes);
  Dialogs.Answer(mrAbort);
  Dialogs.Answer(mrOk);
  EXPECT_FALSE(project.CloseProject(false));
  ASSERT_EQ(Dialogs.Requests.size(), 3u);
  EXPECT_THAT(Dialogs.Requests[1].Text, HasSubstr("Cannot lock file " + FileA));
  EXPECT_EQ(Dialogs.Requests[2].Text, "Changes to A were not saved.\r\rThe project stays open.");
  EXPECT_TRUE(project.Modified);
  EXPECT_EQ(Exports.Calls, 0);

  // Forced: the changes go to the backup, which stays for the next open. The save was a quiet
  // one: the keeping names the file and why it was refused.
  Dialogs.Requests.clear();
  EXPECT_TRUE(project.CloseProject(true));
  ASSERT_EQ(Dialogs.Requests.size(), 1u);
  EXPECT_EQ(Dialogs.Requests[0].Kind, mtWarning);
  EXPECT_THAT(Dialogs.Requests[0].Text,
              StartsWith("Changes to A could not be saved to " + FileA + ".\r\rCannot lock file " +
                         FileA));
  EXPECT_THAT(Dialogs.Requests[0].Text,
              EndsWith("\r\rThey are kept in the backup file " + BackupA +
                       ", which is offered when the project is opened again."));
  EXPECT_EQ(Exports.Calls, 1);
  EXPECT_EQ(ReadTestFile(FileA), ProjectText(60));
  holder.Unlock();
  SetFileTime(FileA, 1.7e9);
  Dialogs.Requests.clear();
  Dialogs.Answer(mrYes);
  TProject reopened;
  ASSERT_TRUE(reopened.OpenProject(FileA, true));
  EXPECT_EQ(reopened.TimeInc, 30);
}

TEST_F(ProjectLifeTest, AForcedCloseThatCannotKeepTheChangesLeavesTheProjectOpen) {
  TProject project;
  OpenA(project, 60);
  project.Notes.assign(200, "A note long enough to make the project file outgrow the limit.");
  project.Changed(false, true, false);
  {
    TFileSizeLimitScope limit(4096);
    EXPECT_FALSE(project.CloseProject(true));
  }
  ASSERT_EQ(Dialogs.Requests.size(), 1u);
  EXPECT_EQ(Dialogs.Requests[0].Kind, mtError);
  EXPECT_THAT(Dialogs.Requests[0].Text,
              HasSubstr("Changes to A could not be saved, nor kept in a backup file"));
  EXPECT_THAT(Dialogs.Requests[0].Text, HasSubstr("The project stays open."));
  EXPECT_TRUE(project.FileLock.Locked());
  EXPECT_TRUE(project.Modified);
  EXPECT_EQ(ReadTestFile(FileA), ProjectText(60));
  EXPECT_TRUE(project.CloseProject(true));
}

}  // namespace
