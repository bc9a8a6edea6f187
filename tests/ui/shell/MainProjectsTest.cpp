// Open projects as tabs, and the project commands: open, already open, close, save as,
// rename and move, delete, properties.
#include <QDir>
#include <QSignalBlocker>
#include <QTabBar>
#include <QToolBar>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include <gmock/gmock.h>

#include "MainTestSupport.h"
#include "platform/FileLock.h"
#include "project/Futils.h"
#include "project/GivenFile.h"
#include "project/ProjectFile.h"
#include "project/Mesg.h"

namespace {

std::vector<std::string> TabTexts(const TMainForm& form) {
  std::vector<std::string> texts;
  for (int i = 0; i < form.tcProject->count(); ++i) texts.push_back(form.tcProject->tabText(i).toStdString());
  return texts;
}

TEST_F(MainFormTest, ClosingATabMakesItsNeighbourCurrent) {
  TMainForm& window = Form();
  TProject* a = window.OpenProject(Copy("Site.pxp", "A.pxp"), true);
  TProject* b = window.OpenProject(Copy("Site.pxp", "B.pxp"), true);
  TProject* c = window.OpenProject(Copy("Site.pxp", "C.pxp"), true);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(window.CurrentProject(), c) << "a project opens on a new last tab";
  EXPECT_EQ(window.tcProject->currentIndex(), 2);

  window.SelectTab(1);
  EXPECT_EQ(window.CurrentProject(), b);
  ASSERT_TRUE(window.CloseProject(b, true));
  EXPECT_EQ(TabTexts(window), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(window.CurrentProject(), c) << "the former third is the new middle";
  EXPECT_EQ(window.tcProject->currentIndex(), 1);

  ASSERT_TRUE(window.CloseProject(c, true));
  EXPECT_EQ(window.CurrentProject(), a) << "closing the last tab makes the new last one current";
  EXPECT_EQ(window.tcProject->currentIndex(), 0);

  // Closing a project that is not current leaves the current one.
  TProject* d = window.OpenProject(Copy("Site.pxp", "D.pxp"), true);
  ASSERT_TRUE(d);
  ASSERT_TRUE(window.CloseProject(a, true));
  EXPECT_EQ(window.CurrentProject(), d);
  EXPECT_EQ(window.tcProject->currentIndex(), 0);

  ASSERT_TRUE(window.CloseProject(d, true));
  EXPECT_EQ(window.CurrentProject(), nullptr);
  EXPECT_EQ(window.tcProject->count(), 0);
  EXPECT_TRUE(window.CloseProject(nullptr, true));
}

TEST_F(MainFormTest, AProjectIsItsFileNotItsName) {
  TMainForm& window = Form();
  const std::string site = Copy("Site.pxp");
  // Names that differ in case are two files here.
  Copy("Site.pxp", "site.pxp");
  ASSERT_TRUE(window.OpenProject(site, true));
  ASSERT_TRUE(window.OpenProject(Folder + "site.pxp", true));
  EXPECT_EQ(TabTexts(window), (std::vector<std::string>{"Site", "site"}));

  // A link, or another path, to an open file reaches the open project.
  std::filesystem::create_symlink(site, Folder + "Link.pxp");
  std::filesystem::create_directories(Folder + "sub");
  struct Case {
    const char* name;
    std::string file;
    const char* shownName;
  };
  const Case cases[] = {
      {"a link", Folder + "Link.pxp", "Link"},
      {"a path through another folder", Folder + "sub/../Site.pxp", "Site"},
      {"the same name without extension", Folder + "Site", "Site"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Messages.Requests.clear();
    EXPECT_EQ(window.OpenProject(c.file, false), nullptr);
    EXPECT_EQ(window.OpenProjects.size(), 2u);
    EXPECT_EQ(window.CurrentProject()->Name, "Site") << "the open project is activated";
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"\"" + std::string(c.shownName) +
                                                        "\"\r\r is already open in Pluvexis"});
    window.SelectTab(1);
  }
  Messages.Requests.clear();
  EXPECT_EQ(window.OpenProject(Folder + "Link.pxp", true), nullptr);
  EXPECT_TRUE(Messages.Requests.empty()) << "quiet";
}

TEST_F(MainFormTest, AProjectThatFailsToOpenGetsNoTab) {
  TMainForm& window = Form();
  WriteTestFile(Folder + "Bad.pxp", "[Pluvexis]\r\nTimeInc=abc\r\n");
  Messages.Requests.clear();
  EXPECT_EQ(window.OpenProject(Folder + "Bad.pxp", true), nullptr);
  EXPECT_TRUE(Shown("Cannot load file"));
  EXPECT_EQ(window.tcProject->count(), 0);
  EXPECT_FALSE(TFileLock::HeldByAnother(Folder + "Bad.pxp")) << "its lock went with it";
}

// Save on a project whose file another program changed meanwhile: asked, the user keeps both by
// saving under another name through the main window's Save As.
TEST_F(MainFormTest, SavingOverAFileChangedOnDiskOffersSaveAs) {
  TMainForm& window = Form();
  const std::string site = Copy("Site.pxp");
  TProject* project = window.OpenProject(site, true);
  ASSERT_TRUE(project);
  const std::string theirs = ReadTestFile(site) + "; edited elsewhere\r\n";
  WriteTestFile(site, theirs);
  project->Nodes[0]->SetPosition(15, 45);
  Messages.Requests.clear();
  Messages.Answer(mrIgnore);  // "Save As"
  FileDialogs.Answers.push_back(Folder + "Kept.pxp");
  window.ProjectSaveClick();
  ASSERT_FALSE(Messages.Requests.empty());
  EXPECT_EQ(Messages.Requests[0].IgnoreCaption, "Save As");
  EXPECT_EQ(ReadTestFile(site), theirs);
  EXPECT_EQ(project->Name, "Kept");
  EXPECT_FALSE(project->Modified);
  EXPECT_EQ(TabTexts(window), (std::vector<std::string>{"Kept"}));
  EXPECT_EQ(ReadTestFile(Folder + "Kept.pxp"), ProjectFileBytes(*project));
}

// A halt (/H) while a failed Save As's error is up keeps the changes for the project's own file
// and says so under its own name, not the name the Save As was trying.
TEST_F(MainFormTest, AHaltWhileAFailedSaveAsIsShownNamesTheProjectItsChangesAreOf) {
  TMainForm& window = Form();
  TProject* site = window.OpenProject(Copy("Site.pxp", "K.pxp"), true);
  ASSERT_TRUE(site);
  site->Nodes[0]->SetPosition(15, 45);
  struct THaltWhileShown : TMessageDialogHook {
    TMainForm* Window = nullptr;
    std::string Said;
    TMessageDialogAnswer Show(const TMessageDialogRequest& request) override {
      if (Said.empty() && request.Kind == mtError) {
        testing::internal::CaptureStderr();
        Window->WMUserCommand("/h");
        Said = testing::internal::GetCapturedStderr();
      }
      return {mrCancel, false};
    }
  } halting;
  halting.Window = &window;
  {
    TMessageDialogHookScope scope(halting);
    EXPECT_FALSE(window.SaveProjectAs(site, Folder + "missing/New.pxp"));
  }
  EXPECT_EQ(Halted, std::vector<int>{1});
  EXPECT_NE(halting.Said.find("the unsaved changes of K are kept in the backup file " + Folder +
                              "K.pxp.bku"),
            std::string::npos)
      << halting.Said;
  site->ClearModified();
}

TEST_F(MainFormTest, SaveAsOntoAFileHeldOpenKeepsTheOldNameFolderAndLock) {
  TMainForm& window = Form();
  const std::string other = Copy("Site.pxp", "Other.pxp");
  const std::string before = ReadTestFile(other);
  TProject* held = window.OpenProject(other, true);
  TProject* site = window.OpenProject(Copy("Site.pxp"), true);
  ASSERT_TRUE(held && site);
  site->Nodes[0]->SetPosition(15, 45);
  Messages.Requests.clear();
  window.SaveProjectAs(site, other);
  // Held by this very window, not by another program.
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Cannot write file \"" + other +
                                                     "\": the project Other is open under that name in "
                                                     "this window; close it first"});
  Messages.Requests.clear();
  window.RenameProject(site, other);
  EXPECT_TRUE(Shown("the project Other is open under that name in this window"));
  EXPECT_EQ(site->Name, "Site");
  EXPECT_EQ(site->Path, Folder);
  EXPECT_TRUE(site->Modified);
  EXPECT_TRUE(site->FileLock.Locked());
  EXPECT_EQ(site->FileLock.FileName(), Folder + "Site.pxp");
  EXPECT_EQ(TabTexts(window), (std::vector<std::string>{"Other", "Site"}));
  EXPECT_EQ(ReadTestFile(other), before);
  EXPECT_TRUE(held->FileLock.Locked()) << "the other project keeps its file";
  site->ClearModified();
}

TEST_F(MainFormTest, SaveAsTakesTheNewNameAndDropsTheOldBackup) {
  Settings().BackupInt = 1;
  TMainForm& window = Form();
  TProject* site = window.OpenProject(Copy("Site.pxp"), true);
  ASSERT_TRUE(site);
  site->Nodes[0]->SetPosition(15, 45);
  ASSERT_TRUE(site->AutoBackup(Clock.Value + 1));
  const std::string oldBackup = site->BackupFileName();
  ASSERT_TRUE(FileExists(oldBackup));

  FileDialogs.Answers.push_back(Folder + "Renamed.pxp");
  window.ProjectSaveAsClick();
  ASSERT_EQ(FileDialogs.Requests.size(), 1u);
  EXPECT_EQ(FileDialogs.Requests[0].Title, "Save Site As");
  EXPECT_EQ(FileDialogs.Requests[0].FileName, "Site");
  EXPECT_EQ(site->Name, "Renamed");
  EXPECT_EQ(TabTexts(window), std::vector<std::string>{"Renamed"});
  EXPECT_FALSE(site->Modified);
  EXPECT_TRUE(FileExists(Folder + "Renamed.pxp"));
  EXPECT_TRUE(FileExists(Folder + "Site.pxp")) << "Save As leaves the old file";
  EXPECT_FALSE(FileExists(oldBackup));
  EXPECT_EQ(site->FileLock.FileName(), Folder + "Renamed.pxp");
  EXPECT_FALSE(TFileLock::HeldByAnother(Folder + "Site.pxp")) << "the old file is let go";
}

// The dialog asks about the name typed; ".pxp" put after another extension ("R.old") leads to
// another file, which is replaced only on a Yes to a question naming it, and a project beside it
// that only shares the stem is never touched.
TEST_F(MainFormTest, ANameTypedWithAnotherExtensionAsksOfTheFileItWrites) {
  struct Case {
    const char* name;
    bool rename;
    int answer;
    bool written;
  };
  const Case cases[] = {
      {"Save As, No", false, mrNo, false},
      {"Save As, Yes", false, mrYes, true},
      {"Rename, No", true, mrNo, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMainForm& window = Form();
    Copy("Site.pxp", "R.pxp");
    Copy("Site.pxp", "R.old.pxp");
    const std::string beside = ReadTestFile(Folder + "R.pxp");
    const std::string standing = ReadTestFile(Folder + "R.old.pxp");
    TProject* site = window.OpenProject(Copy("Site.pxp", "Work.pxp"), true);
    ASSERT_TRUE(site);
    site->Nodes[0]->SetPosition(15, 45);
    Messages.Requests.clear();
    Messages.Answer(c.answer);
    FileDialogs.Answers.push_back(Folder + "R.old");
    if (c.rename)
      window.ProjectRenameClick();
    else
      window.ProjectSaveAsClick();
    ASSERT_EQ(Messages.Requests.size(), 1u) << Messages.Texts();
    EXPECT_NE(Messages.Requests[0].Text.find(Folder + "R.old.pxp already exists"), std::string::npos)
        << Messages.Texts();
    EXPECT_EQ(ReadTestFile(Folder + "R.pxp"), beside) << "the project sharing the stem";
    EXPECT_EQ(ReadTestFile(Folder + "R.old.pxp") != standing, c.written);
    EXPECT_EQ(site->Name, c.written ? "R.old" : "Work");
    site->ClearModified();
    ASSERT_TRUE(window.CloseProject(site, true));
  }
}

// With locking off another copy may hold the project too: the backup of its unsaved changes is
// not this copy's to remove when this copy saves under another name.
TEST_F(MainFormTest, SaveAsKeepsTheBackupAnotherCopyWrote) {
  TMainForm& window = Form();
  TProject* site = window.OpenProject(Copy("Site.pxp"), true);
  ASSERT_TRUE(site);
  TProject other;
  ASSERT_TRUE(other.OpenProject(Folder + "Site.pxp", false));
  other.Nodes[0]->SetPosition(25, 35);
  ASSERT_TRUE(other.AutoBackup(Clock.Value + 1));
  const std::string backup = site->BackupFileName();
  const std::string kept = ReadTestFile(backup);

  site->Nodes[0]->SetPosition(15, 45);
  FileDialogs.Answers.push_back(Folder + "Renamed.pxp");
  window.ProjectSaveAsClick();
  ASSERT_EQ(site->Name, "Renamed");
  EXPECT_EQ(ReadTestFile(backup), kept) << "removed by this copy's Save As";
  other.ClearModified();
}

// Node Report and Print Report both come from menu items called "Report": on the tool bar they
// must not look alike, nor may any two other buttons.
TEST_F(MainFormTest, ToolBarButtonsAllHaveDifferentNames) {
  TMainForm& window = Form();
  std::set<std::string> names;
  for (QAction* action : window.ToolBar->actions()) {
    const std::string name = action->iconText().toStdString();
    if (action->isSeparator() || name.empty()) continue;
    EXPECT_TRUE(names.insert(name).second) << name;
  }
  EXPECT_TRUE(names.count("Node Report") && names.count("Print Report"));
}

// Save As starts where the user keeps projects: never in the folder of the shipped samples.
TEST_F(MainFormTest, SaveAsStartsInTheUsersFolderNotTheSamples) {
  TMainForm& window = Form();
  TProject* site = window.OpenProject(Copy("Site.pxp"), true);
  ASSERT_TRUE(site);
  Settings().ProjDir1 = Folder + "program/";
  for (const std::string& path : {Folder, Folder + "program/"}) {
    SCOPED_TRACE(path);
    Settings().ProjPath = path;
    FileDialogs.Requests.clear();
    window.ProjectSaveAsClick();  // no answer: cancelled
    ASSERT_EQ(FileDialogs.Requests.size(), 1u);
    EXPECT_EQ(FileDialogs.Requests[0].Folder,
              path == Folder ? Folder : IncludeTrailingSlash(QDir::homePath().toStdString()));
  }
}

// Add and Merge take another project's nodes into the current one: they start in its folder,
// as the imports do, wherever the last project was opened.
TEST_F(MainFormTest, AddAndMergeStartInTheProjectsOwnFolder) {
  TMainForm& window = Form();
  std::filesystem::create_directories(Folder + "site/");
  TProject* site = window.OpenProject(Copy("Site.pxp", "site/Site.pxp"), true);
  ASSERT_TRUE(site);
  Settings().ProjPath = Folder + "program/";
  for (QAction* command : {window.ProjectAdd, window.ProjectMerge}) {
    SCOPED_TRACE(command->text().toStdString());
    FileDialogs.Requests.clear();
    window.UpdateEnabling();
    command->trigger();  // no answer: cancelled
    ASSERT_EQ(FileDialogs.Requests.size(), 1u);
    EXPECT_EQ(FileDialogs.Requests[0].Folder, Folder + "site/");
  }
}

TEST_F(MainFormTest, RenameMovesTheFilesOrKeepsTheLockWhenItFails) {
  TMainForm& window = Form();
  TProject* site = window.OpenProject(Copy("Site.pxp"), true);
  ASSERT_TRUE(site);

  // A folder that does not exist: the move fails, and the project holds its own file again.
  Messages.Requests.clear();
  window.RenameProject(site, Folder + "missing/Moved.pxp");
  EXPECT_EQ(Messages.Requests.size(), 1u);
  EXPECT_EQ(site->Name, "Site");
  EXPECT_TRUE(site->FileLock.Locked());
  EXPECT_EQ(site->FileLock.FileName(), Folder + "Site.pxp");

  // The same name does nothing; a name differing in case is another file.
  window.RenameProject(site, Folder + "Site.pxp");
  EXPECT_TRUE(FileExists(Folder + "Site.pxp"));
  FileDialogs.Answers.push_back(Folder + "site");
  window.ProjectRenameClick();
  EXPECT_EQ(FileDialogs.Requests.back().Title, "Rename Site");
  EXPECT_EQ(site->Name, "site");
  EXPECT_EQ(TabTexts(window), std::vector<std::string>{"site"});
  EXPECT_TRUE(FileExists(Folder + "site.pxp"));
  EXPECT_FALSE(FileExists(Folder + "Site.pxp"));
  EXPECT_EQ(site->FileLock.FileName(), Folder + "site.pxp");
}

// Save As and Rename refuse a name no project can have, saying why, and the project keeps its own:
// ".pxp" alone (no name to save under), and a name leaving no room for the backups and tables
// kept beside the project.
TEST_F(MainFormTest, SaveAsAndRenameRefuseANameNoProjectCanHave) {
  TMainForm& window = Form();
  TProject* site = window.OpenProject(Copy("Site.pxp"), true);
  ASSERT_TRUE(site);
  site->Nodes[0]->SetPosition(15, 45);
  struct Case {
    const char* name;
    std::string file;
    const char* reason;
  };
  const Case cases[] = {
      {"only the extension", Folder + ".pxp", "a project's file needs a name before \".pxp\""},
      {"a name of 255 bytes", Folder + std::string(251, 'n') + ".pxp", "its name is too long"},
  };
  const std::vector<std::string> before = FolderEntries(Folder);
  for (const Case& c : cases) {
    for (const bool rename : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (rename ? ", rename" : ", save as"));
      Messages.Requests.clear();
      if (rename)
        window.RenameProject(site, c.file);
      else
        EXPECT_FALSE(window.SaveProjectAs(site, c.file));
      ASSERT_EQ(Messages.Requests.size(), 1u);
      EXPECT_EQ(Messages.Requests[0].Text.rfind("Cannot write file \"" + c.file + "\": " + c.reason, 0), 0u)
          << Messages.Requests[0].Text;
      EXPECT_EQ(site->ProjectFileName(), Folder + "Site.pxp");
      EXPECT_TRUE(site->FileLock.Locked());
      EXPECT_EQ(FolderEntries(Folder), before);
    }
  }
  site->ClearModified();
}

// A name that stands for no project, from the Open dialog or a command line: asked before the
// project is made; unattended nobody can answer, and a script's misspelt name is an error that
// makes nothing.
TEST_F(MainFormTest, OpenAsksBeforeCreatingAProject) {
  enum TFrom { Dialog, Command };
  struct Case {
    const char* name;
    TFrom from;
    bool unattended;
    int answer;
    bool created;
  };
  const Case cases[] = {
      {"a dialog's name, No keeps the disk as it was", Dialog, false, mrNo, false},
      {"a dialog's name, Yes creates it", Dialog, false, mrYes, true},
      {"a command's name, No", Command, false, mrNo, false},
      {"a command's name, Yes", Command, false, mrYes, true},
      {"a command's name unattended", Command, true, mrNone, false},
  };
  const std::string fresh = Folder + "Fresh.pxp";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form.reset();
    std::filesystem::remove(fresh);
    TMainForm& window = Form(c.unattended);
    Messages.Requests.clear();
    if (c.answer != mrNone) Messages.Answer(c.answer);
    if (c.from == Dialog) {
      FileDialogs.Answers.push_back(fresh);
      window.ProjectOpenClick();
      EXPECT_EQ(FileDialogs.Requests.back().Title, "Open/Create Pluvexis Project");
    } else {
      window.WMUserCommand(fresh + " /S");
    }
    ASSERT_EQ(Messages.Requests.size(), 1u);
    if (c.unattended) {
      EXPECT_TRUE(Messages.Requests[0].Text.ends_with("Cannot open file \"" + fresh + "\": the project does not exist."))
          << Messages.Requests[0].Text;
      EXPECT_EQ(Messages.Requests[0].Kind, mtError);
    } else {
      EXPECT_TRUE(Messages.Requests[0].Text.starts_with(fresh + "\r\rThis project does not exist yet. Create it?"))
          << Messages.Requests[0].Text;
    }
    EXPECT_EQ(FileExists(fresh), c.created);
    EXPECT_EQ(window.OpenProjects.size(), c.created ? 1u : 0u);
  }

  // An existing file opens without a question.
  form.reset();
  TMainForm& window = Form();
  FileDialogs.Answers.push_back(Copy("Site.pxp"));
  Messages.Requests.clear();
  window.ProjectOpenClick();
  EXPECT_TRUE(Messages.Requests.empty());
  EXPECT_EQ(window.OpenProjects.size(), 1u);
}

TEST_F(MainFormTest, TheProjectsFolderFollowsOpeningOutsideTheTemporaryFolder) {
  TMainForm& window = Form();
  Settings().ProjPath = "/nowhere/";
  {
    ScopedEnvironment temporary("TMPDIR", std::filesystem::temp_directory_path().string());
    ASSERT_TRUE(window.OpenProject(Copy("Site.pxp"), true));
    EXPECT_EQ(Settings().ProjPath, "/nowhere/") << "the test folder lies in the temporary folder";
    window.CloseAllProjects(true);
  }

  ScopedEnvironment otherTemporary("TMPDIR", "/var/empty-temporary");
  ASSERT_TRUE(window.OpenProject(Folder + "Site.pxp", true));
  EXPECT_EQ(Settings().ProjPath, Folder);
}

TEST_F(MainFormTest, ClosingTheWindowAsksEveryProjectAndACancelKeepsAllOpen) {
  TMainForm& window = Form();
  TProject* a = window.OpenProject(Copy("Site.pxp", "A.pxp"), true);
  TProject* b = window.OpenProject(Copy("Site.pxp", "B.pxp"), true);
  ASSERT_TRUE(a && b);
  a->Nodes[0]->SetPosition(1, 1);
  b->Nodes[0]->SetPosition(2, 2);
  Messages.Requests.clear();
  Messages.Answer(mrNo);      // B, the current one, first: closed without saving
  Messages.Answer(mrCancel);  // then A
  EXPECT_FALSE(window.close());
  EXPECT_TRUE(Terminated.empty());
  EXPECT_EQ(window.OpenProjects, std::vector<TProject*>{a});
  EXPECT_TRUE(Shown("Save changes to A?"));

  a->ClearModified();
  EXPECT_TRUE(window.close());
  EXPECT_EQ(Terminated, std::vector<int>{0});
  EXPECT_TRUE(window.OpenProjects.empty());
}

TEST_F(MainFormTest, PropertiesListTheLastTwentySourceLines) {
  TMainForm& window = Form();
  TProject* site = window.OpenProject(Copy("Site.pxp"), true);
  ASSERT_TRUE(site);
  site->Sources.clear();
  for (int i = 1; i <= 25; ++i) site->Sources.push_back("Source " + std::to_string(i));
  Messages.Requests.clear();
  window.ProjectPropertiesClick();
  ASSERT_EQ(Messages.Requests.size(), 1u);
  std::string history;
  for (int i = 6; i <= 25; ++i) history += "\rSource " + std::to_string(i);
  EXPECT_EQ(Messages.Requests[0].Text, "Name: Site\r\rLocation: " + Folder +
                                           "\rNodes: 3\rModified: No\rReadOnly: No\rFlow-Pulls: 0"
                                           "\r\rHistory:\r\r(more)" + history);
  EXPECT_EQ(Messages.Requests[0].HelpContext, 1100);
}

TEST_F(MainFormTest, DeleteRefusesAFileHeldOpen) {
  TMainForm& window = Form();
  ASSERT_TRUE(window.OpenProject(Copy("Site.pxp"), true));
  Copy("Site.pxp", "Old.pxp");
  struct Case {
    const char* name;
    const char* file;
    bool deleted;
  };
  const Case cases[] = {{"held by this program", "Site.pxp", false}, {"not open", "Old", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileDialogs.Answers.push_back(Folder + c.file);
    Messages.Requests.clear();
    Messages.Answer(mrYes);
    window.ProjectDeleteClick();
    const std::string file = GivenFile(Folder + c.file, ".pxp");
    EXPECT_EQ(FileExists(file), !c.deleted);
    EXPECT_EQ(Shown("Access denied"), !c.deleted);
  }
}

// Open, and the question of the project to receive an import when none is open, start where the
// user last kept a project; a first session's settings name the shipped samples' folder, a
// program's own folder: they start in the user's home folder instead.
TEST_F(MainFormTest, OpenStartsInTheLastFolderUsedNeverTheSamples) {
  TMainForm& window = Form();
  Settings().ProjDir1 = Folder + "program/";
  const std::string home = IncludeTrailingSlash(QDir::homePath().toStdString());
  struct Case {
    const char* name;
    std::string projects;  // the projects folder the settings hold
    std::string start;
  };
  const Case cases[] = {{"a first session: the samples", Folder + "program/", home},
                        {"the folder of the project last kept", Folder, Folder}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings().ProjPath = c.projects;
    FileDialogs.Requests.clear();
    window.UpdateEnabling();
    window.ProjectOpen->trigger();  // no answer: cancelled
    EXPECT_EQ(window.EnsureProject("Sub-Areas", 1091), nullptr);
    ASSERT_EQ(FileDialogs.Requests.size(), 2u);
    for (const TFileDialogRequest& request : FileDialogs.Requests) EXPECT_EQ(request.Folder, c.start) << request.Title;
  }
}

// A small project of one pond, told apart by its node's number.
std::string PondProject(const std::string& number) {
  return "[Pluvexis]\r\nFileUnits=English\r\n\r\n[NODE]\r\nNumber=" + number +
         "\r\nType=Pond\r\nName=Pond\r\nXYPos=50 -40\r\n";
}

// Project > Delete of a name typed with another extension ("R.old", an old copy kept by renaming
// it) deletes the project file that name leads to, R.old.pxp, or nothing: never R.pxp, its backup
// (its unsaved work) and its tables beside it. The question names every file it would delete,
// and No is what Enter answers.
TEST_F(MainFormTest, DeleteActsOnTheProjectFileTheNameTypedLeadsTo) {
  TMainForm& window = Form();
  const std::string folder = Folder + "d/";
  std::filesystem::create_directories(folder);
  WriteTestFile(folder + "R.pxp", PondProject("1P"));
  WriteTestFile(folder + "R.pxp.bku", PondProject("2P"));
  WriteTestFile(folder + "R~AllNodes.csv", "R's table");
  WriteTestFile(folder + "R.old", PondProject("3P"));
  const std::vector<std::string> before = FolderEntries(folder);
  FileDialogs.Answers.push_back(folder + "R.old");
  Messages.Requests.clear();
  Messages.Answer(mrYes);  // whatever would be asked
  window.ProjectDeleteClick();
  EXPECT_EQ(FolderEntries(folder), before) << Messages.Texts();
  EXPECT_EQ(ReadTestFile(folder + "R.pxp.bku"), PondProject("2P"));
  ASSERT_EQ(Messages.Requests.size(), 1u);
  EXPECT_EQ(Messages.Requests[0].Text, "Cannot delete \"" + folder + "R.old.pxp\": there is no such file. The name given, \"" +
                                           folder + "R.old\", is another file, which was left as it is: a project file's "
                                           "name ends in \".pxp\". Nothing was deleted.");

  // The project the name leads to: every file that goes is named first.
  FileDialogs.Answers.push_back(folder + "R");
  Messages.Requests.clear();
  window.ProjectDeleteClick();  // unanswered: what Enter answers
  ASSERT_EQ(Messages.Requests.size(), 1u);
  EXPECT_EQ(Messages.Requests[0].Text, "Delete all files for R.pxp?\r\r" + folder + "R.pxp\r" + folder + "R.pxp.bku\r" +
                                           folder + "R~AllNodes.csv");
  EXPECT_EQ(Messages.Requests[0].DefaultButton, mrNo);
  EXPECT_EQ(FolderEntries(folder), before) << "Enter deletes nothing";
  FileDialogs.Answers.push_back(folder + "R");
  Messages.Answer(mrYes);
  window.ProjectDeleteClick();
  EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"R.old"});
  EXPECT_EQ(ReadTestFile(folder + "R.old"), PondProject("3P"));
}

// Open/Create of a dotted name ("Lot 4.5") opens or creates the project of that very name,
// never "Lot 4.pxp" beside it.
TEST_F(MainFormTest, OpenOrCreateActsOnTheProjectTheDottedNameLeadsTo) {
  TMainForm& window = Form();
  WriteTestFile(Folder + "Lot 4.pxp", PondProject("4P"));
  FileDialogs.Answers.push_back(Folder + "Lot 4.5");  // no ".pxp" added: the name has a dot
  Messages.Requests.clear();
  Messages.Answer(mrYes);
  window.ProjectOpenClick();
  ASSERT_FALSE(Messages.Requests.empty());
  EXPECT_TRUE(Messages.Requests[0].Text.starts_with(Folder + "Lot 4.5.pxp\r\rThis project does not exist yet."))
      << Messages.Texts();
  ASSERT_NE(window.CurrentProject(), nullptr);
  EXPECT_EQ(window.CurrentProject()->ProjectFileName(), Folder + "Lot 4.5.pxp");
  EXPECT_EQ(window.CurrentProject()->FindNode("4P"), nullptr);
  EXPECT_EQ(ReadTestFile(Folder + "Lot 4.pxp"), PondProject("4P"));
  ASSERT_TRUE(window.CloseAllProjects(true));

  // Where it stands, it is the one opened, without a question.
  WriteTestFile(Folder + "Lot 4.5.pxp", PondProject("45P"));
  FileDialogs.Answers.push_back(Folder + "Lot 4.5");
  Messages.Requests.clear();
  window.ProjectOpenClick();
  ASSERT_NE(window.CurrentProject(), nullptr) << Messages.Texts();
  EXPECT_NE(window.CurrentProject()->FindNode("45P"), nullptr);
  EXPECT_TRUE(Messages.Requests.empty()) << Messages.Texts();
}

// Add and Merge, from the menu or a command line, given a name with another extension read the
// project file it leads to, or nothing: never the project beside it.
TEST_F(MainFormTest, AddAndMergeReadTheProjectFileTheNameLeadsTo) {
  TMainForm& window = Form();
  WriteTestFile(Folder + "R.pxp", PondProject("1P"));
  WriteTestFile(Folder + "R.old", PondProject("3P"));
  TProject* work = window.OpenProject(Copy("Site.pxp", "Work.pxp"), true);
  ASSERT_TRUE(work);
  const int nodes = work->Nodes.Count();
  struct Case {
    const char* name;
    std::function<void()> run;
    const char* verb;
  };
  const Case cases[] = {
      {"Project > Add", [&] { FileDialogs.Answers.push_back(Folder + "R.old"); window.ProjectAddClick(); }, "add"},
      {"Project > Merge", [&] { FileDialogs.Answers.push_back(Folder + "R.old"); window.ProjectMergeClick(); }, "merge"},
      {"/A", [&] { window.WMUserCommand(Folder + "R.old/A"); }, "add"},
      {"/M", [&] { window.WMUserCommand(Folder + "R.old/M"); }, "merge"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Messages.Requests.clear();
    c.run();
    EXPECT_EQ(work->Nodes.Count(), nodes);
    EXPECT_EQ(work->FindNode("1P"), nullptr);
    EXPECT_TRUE(Shown("Cannot " + std::string(c.verb) + " \"" + Folder + "R.old.pxp\": there is no such file."))
        << Messages.Texts();
  }
  // Where that file stands, it is the one read.
  WriteTestFile(Folder + "R.old.pxp", PondProject("5P"));
  window.WMUserCommand(Folder + "R.old/A");
  EXPECT_NE(work->FindNode("5P"), nullptr);
  EXPECT_EQ(work->FindNode("1P"), nullptr);
  work->ClearModified();
}

// A new project beside a project named Default.pxp is made from it, as the program's own template
// is the start of every other: the question before it is made says so, naming the template, and
// the message window says what was made.
TEST_F(MainFormTest, ANewProjectSaysWhichTemplateItIsMadeFrom) {
  TMainForm& window = Form();
  // Project > Open of a new name, answered Yes: the question asked.
  const auto create = [&](const std::string& name) {
    FileDialogs.Answers.push_back(Folder + name);
    Messages.Requests.clear();
    Messages.Answer(mrYes);
    window.ProjectOpenClick();
    return Messages.Requests.empty() ? std::string() : Messages.Requests[0].Text;
  };
  const std::string programTemplate = FindFileIgnoringCase(IncludeTrailingSlash(Settings().DataFolder) + "Default.pxp");
  ASSERT_FALSE(programTemplate.empty());
  EXPECT_EQ(create("First"), Folder + "First.pxp\r\rThis project does not exist yet. Create it?\r\rIt will start "
                                      "from the program's template, " + programTemplate + ".");
  ASSERT_TRUE(window.CloseAllProjects(true));

  WriteTestFile(Folder + "Default.pxp", PondProject("TPL"));
  TRecordingMesgWindow messages;
  MessageLog().SetWindow(&messages);
  EXPECT_EQ(create("Second"), Folder + "Second.pxp\r\rThis project does not exist yet. Create it?\r\rIt will be a "
                                       "copy of the template beside it, " + Folder + "Default.pxp: that project's "
                                       "nodes, rainfall events, settings and notes.");
  ASSERT_NE(window.CurrentProject(), nullptr);
  EXPECT_NE(window.CurrentProject()->FindNode("TPL"), nullptr);
  EXPECT_EQ(ReadTestFile(Folder + "Second.pxp"), PondProject("TPL"));
  // The message window says what was made of what.
  MessageLog().SetWindow(nullptr);
  EXPECT_THAT(messages.Told, ::testing::Contains(::testing::HasSubstr("Made " + Folder + "Second.pxp as a copy of "
                                                                      "the template beside it, " + Folder +
                                                                      "Default.pxp")));
}

// Rename/Move to another disk copies the project there whole and removes it here only then.
TEST_F(MainFormTest, RenameToAnotherDiskMovesTheProjectWhole) {
  std::string other = "/dev/shm/pluvexis-rename-XXXXXX";
  if (mkdtemp(other.data()) == nullptr) GTEST_SKIP() << "no /dev/shm";
  other += "/";
  struct stat here {}, there {};
  ASSERT_EQ(stat(Folder.c_str(), &here), 0);
  ASSERT_EQ(stat(other.c_str(), &there), 0);
  if (here.st_dev == there.st_dev) {
    std::filesystem::remove_all(other);
    GTEST_SKIP() << "/dev/shm is the tests' own disk";
  }
  TMainForm& window = Form();
  TProject* site = window.OpenProject(Copy("Site.pxp"), true);
  ASSERT_TRUE(site);
  const std::string text = ReadTestFile(Folder + "Site.pxp");
  FileDialogs.Answers.push_back(other + "Moved");
  window.ProjectRenameClick();
  EXPECT_EQ(site->ProjectFileName(), other + "Moved.pxp") << Messages.Texts();
  EXPECT_EQ(ReadTestFile(other + "Moved.pxp"), text);
  EXPECT_FALSE(std::filesystem::exists(Folder + "Site.pxp"));
  EXPECT_TRUE(site->FileLock.Locked());
  ASSERT_TRUE(window.CloseAllProjects(true));
  std::filesystem::remove_all(other);
}

}  // namespace
