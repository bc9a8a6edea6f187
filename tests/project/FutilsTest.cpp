// Tests of the file helpers: paths and filters, whole-file reading and atomic writing, the side
// files of a project, data-file location and the folder-access test.
#include "project/Futils.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "RaisedText.h"
#include "platform/ChildProcess.h"
#include "platform/Exception.h"
#include "platform/FileWrite.h"
#include "platform/TempStoreFolder.h"
#include "platform/TestFiles.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

std::string MessageOf(const std::function<void()>& action) {
  return RaisedMessage(action, "(nothing raised)");
}

// A project "A" with its backup and the side files of every kind the program writes, beside a
// project "A~B" with its own, and files that merely share the name.
struct TProjectFolder {
  TempStoreFolder Folder;
  std::string Project = Folder.Path + "A.pxp";

  TProjectFolder() {
    for (const char* name :
         {"A.pxp", "A.pxp.bku", "A~Subcat 1.pxe", "A~Subcat 1.csv", "A~AllNodes.csv",
          "A~Pond.csv", "A~Diagram.emf", "A~Diagram.bmp", "A~Subcats.csv", "A~x~y.csv",
          "A~B.pxp", "A~B.pxp.bku", "A~B~Pond 2.csv", "A~notes.txt", "A~Photo.jpg",
          "A-SubAreas.csv", "AB~Pond.csv", "A.pxu"})
      WriteTestFile(Folder.Path + name, name);
  }
};

// Holds the project file as the program holds an open project: an open descriptor with flock.
class TFileLockHolder {
public:
  explicit TFileLockHolder(const std::string& fileName)
      : Descriptor(open(fileName.c_str(), O_RDWR | O_CLOEXEC)) {
    EXPECT_GE(Descriptor, 0);
    EXPECT_EQ(flock(Descriptor, LOCK_EX | LOCK_NB), 0);
  }
  ~TFileLockHolder() { close(Descriptor); }
  TFileLockHolder(const TFileLockHolder&) = delete;
  TFileLockHolder& operator=(const TFileLockHolder&) = delete;

private:
  int Descriptor;
};

}  // namespace

// ---- Paths, filters and extensions ----

TEST(Futils, PathParts) {
  struct Case {
    const char* Name;
    std::string File, Path, FileName, Ext, WithoutExt;
  };
  const Case cases[] = {
      {"plain", "/p/q/Proj.pxp", "/p/q/", "Proj.pxp", ".pxp", "/p/q/Proj"},
      {"no folder", "Proj.pxp", "", "Proj.pxp", ".pxp", "Proj"},
      {"no extension", "/p/q.d/Proj", "/p/q.d/", "Proj", "", "/p/q.d/Proj"},
      {"two points", "/p/A.pxp.bku", "/p/", "A.pxp.bku", ".bku", "/p/A.pxp"},
      {"folder only", "/p/", "/p/", "", "", "/p/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(ExtractFilePath(c.File), c.Path);
    EXPECT_EQ(ExtractFileName(c.File), c.FileName);
    EXPECT_EQ(ExtractFileExt(c.File), c.Ext);
    EXPECT_EQ(ChangeFileExt(c.File, ""), c.WithoutExt);
  }
  EXPECT_EQ(NativeFileName("..\\Rain\\Type II.pxr"), "../Rain/Type II.pxr");
  EXPECT_EQ(IncludeTrailingSlash("/p"), "/p/");
  EXPECT_EQ(IncludeTrailingSlash(""), "");
  EXPECT_EQ(GetTempFolder().back(), '/');
}

TEST(Futils, FiltersAndExtensions) {
  const std::string filter = "Project (*.pxp)|*.pxp|Text (*.TXT)|*.txt|All (*.*)|*.*";
  EXPECT_EQ(FilterExtension(filter, 1), ".pxp");
  EXPECT_EQ(FilterExtension(filter, 2), ".TXT");
  EXPECT_EQ(FilterExtension(filter, 4), "");
  EXPECT_EQ(FilterExtension(filter, 0), "");
  EXPECT_EQ(FilterIndex(filter, ".txt", 1), 2);
  EXPECT_EQ(FilterIndex(filter, ".csv", 7), 7);
  EXPECT_EQ(FilterIndex(filter, "", 7), 7);

  EXPECT_EQ(DefaultPathAndExt("Rain", "/data", ".pxr"), "/data/Rain.pxr");
  EXPECT_EQ(DefaultPathAndExt("/x/Rain.txt", "/data/", ".pxr"), "/x/Rain.txt");

  EXPECT_EQ(SafeFileName("Pond 1: \"a\"*b/c<d>e?f\\g|h"), "Pond 1   a  b c d e f g h");

  // Texts that differ only where a file name cannot hold them keep apart; a plain one is itself.
  EXPECT_EQ(DistinctFileName("Subcat A 1"), "Subcat A 1");
  EXPECT_EQ(DistinctFileName("Subcat A/1"), "Subcat A%2F1");
  EXPECT_EQ(DistinctFileName("Subcat A:1"), "Subcat A%3A1");
  EXPECT_EQ(DistinctFileName("Subcat A%3A1"), "Subcat A%253A1");
  EXPECT_EQ(DistinctFileName("\"*/:<>?\\|%"), "%22%2A%2F%3A%3C%3E%3F%5C%7C%25");
}

// ---- Reading ----

TEST(Futils, ReadingWholeFilesAndLines) {
  TempStoreFolder folder;
  const std::string name = folder.Path + "t.txt";
  WriteTestFile(name, "");
  TStringList lines{"stale"};
  LoadLinesFromFile(name, lines);
  EXPECT_THAT(lines, IsEmpty());

  WriteTestFile(name, "a\r\nb\rc\r\n");
  EXPECT_EQ(ReadFileToString(name), "a\r\nb\rc\r\n");
  LoadLinesFromFile(name, lines);
  EXPECT_THAT(lines, ElementsAre("a", "b", "c"));

  // A UTF-8 file with its mark reads as Windows-1252 without the mark.
  WriteTestFile(name, "\xEF\xBB\xBFunits=m\xC2\xB3/s\r\n");
  LoadLinesFromFile(name, lines);
  EXPECT_THAT(lines, ElementsAre("units=m\xB3/s"));

  const std::string missing = folder.Path + "none.txt";
  EXPECT_THAT(MessageOf([&] { ReadFileToString(missing); }), ::testing::HasSubstr(missing));
  EXPECT_THROW(LoadLinesFromFile(missing, lines), Exception);

  // A pipe under a file's name is refused at once, not waited on for a writer.
  const std::string pipe = folder.Path + "Default.pxp";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_THAT(MessageOf([&] { ReadFileToString(pipe); }), ::testing::HasSubstr("not a file"));
}

TEST(Futils, StripUtf8BomTouchesOnlyTheMark) {
  TStringList lines{"\xEF\xBB\xBF[Rain]", "\xEF\xBB\xBFsecond"};
  StripUtf8Bom(lines);
  EXPECT_THAT(lines, ElementsAre("[Rain]", "\xEF\xBB\xBFsecond"));
  StripUtf8Bom(lines);
  EXPECT_EQ(lines[0], "[Rain]");
  TStringList partial{"\xEF\xBB"}, none;
  StripUtf8Bom(partial);
  StripUtf8Bom(none);
  EXPECT_EQ(partial[0], "\xEF\xBB");
}

// ---- Writing ----

TEST(Futils, AppendLinesCreatesThenAppends) {
  TempStoreFolder folder;
  const std::string name = folder.Path + "log.csv";
  AppendLinesToFile(name, {"a,b"});
  AppendLinesToFile(name, {"1,2", "3,4"});
  EXPECT_EQ(ReadTestFile(name), "a,b\r\n1,2\r\n3,4\r\n");
  EXPECT_THROW(AppendLinesToFile(folder.Path + "no/such/x.csv", {"x"}), Exception);
}

TEST(Futils, WriteFileAtomicReplacesKeepingModeAndLinks) {
  TempStoreFolder folder;
  const std::string name = folder.Path + "A.pxp";
  WriteFileAtomic(name, "first");
  EXPECT_EQ(ReadTestFile(name), "first");
  chmod(name.c_str(), 0640);
  WriteFileAtomic(name, "second\r\n");
  EXPECT_EQ(ReadTestFile(name), "second\r\n");
  struct stat status {};
  ASSERT_EQ(stat(name.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);

  // A project reached through a link: the file it names is replaced and the link stays.
  const std::string link = folder.Path + "Link.pxp";
  ASSERT_EQ(symlink(name.c_str(), link.c_str()), 0);
  WriteFileAtomic(link, "third");
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadTestFile(name), "third");
  EXPECT_THAT(FolderEntries(folder.Path), ElementsAre("A.pxp", "Link.pxp"));
}

// Every writer of files (exports, backups, drawings, new projects) goes through WriteFileAtomic:
// a name that is not a regular file of ours is refused, naming it, and left as it was.
TEST(Futils, WriteFileAtomicRefusesANameThatIsNoRegularFileOfOurs) {
  TempStoreFolder folder;
  for (const TUnwritableName& name : MakeUnwritableNames(folder.Path)) {
    SCOPED_TRACE(name.Kind);
    const std::string path = folder.Path + name.Kind + ".pxp";
    const auto before = EntryIdentity(path);
    const std::string message = MessageOf([&] { WriteFileAtomic(path, "[Pluvexis]\r\n"); });
    EXPECT_THAT(message, ::testing::HasSubstr("Cannot write file \"" + path + "\""));
    EXPECT_THAT(message, ::testing::HasSubstr(name.Problem));
    EXPECT_EQ(EntryIdentity(path), before);
  }
  if (geteuid() == 0) {
    EXPECT_EQ(ReadTestFile(folder.Path + "Victim.txt"), "precious");
  }
  for (const std::string& entry : FolderEntries(folder.Path))
    EXPECT_EQ(entry.find(".tmp-"), std::string::npos) << entry;
}

// A name the program made beside a project (an export, a side file) that holds a link, even the
// user's own to a file of theirs or to none, is refused before any of the new content is made:
// nothing is asked of the writer, nothing stands at the link's target, and the link stays.
TEST(Futils, WriteFileAtomicBesideAProjectRefusesALinkBeforeWritingAnything) {
  TempStoreFolder folder;
  const std::string project = folder.Path + "Site.pxp";
  WriteTestFile(project, "[Pluvexis]\r\n");
  WriteTestFile(folder.Path + "theirs.csv", "theirs\r\n");
  struct Case {
    const char* name;
    const char* target;
  };
  for (const Case& c : {Case{"to a file of theirs", "theirs.csv"}, Case{"to nothing", "none.csv"}}) {
    SCOPED_TRACE(c.name);
    const std::string link = folder.Path + "Site~Pond 4P.csv";
    std::filesystem::remove(link);
    ASSERT_EQ(symlink((folder.Path + c.target).c_str(), link.c_str()), 0);
    bool asked = false;
    const std::string message = MessageOf([&] {
      WriteFileAtomic(link, [&asked](int descriptor) {
        asked = true;
        return WriteAll(descriptor, "ours\r\n");
      }, project);
    });
    EXPECT_EQ(message, "Cannot write file \"" + link + "\": it is a symbolic link");
    EXPECT_FALSE(asked) << "the content was made before the link was looked at";
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadTestFile(folder.Path + "theirs.csv"), "theirs\r\n");
    EXPECT_FALSE(std::filesystem::exists(folder.Path + "none.csv"));
    EXPECT_THAT(FolderEntries(folder.Path),
                ElementsAre("Site.pxp", "Site~Pond 4P.csv", "theirs.csv"));
  }
}

// Files written beside a private project (backups, side files, automatic exports) are private too.
TEST(Futils, WriteFileAtomicBesideAProjectGivesNoWiderPermissions) {
  TempStoreFolder folder;
  const std::string project = folder.Path + "A.pxp";
  WriteTestFile(project, "[Pluvexis]\r\n");
  chmod(project.c_str(), 0640);
  // A project of another group than the user's (only the superuser can make one): the files
  // beside it are that group's, not readable by the user's own group.
  if (geteuid() == 0) {
    ASSERT_EQ(chown(project.c_str(), static_cast<uid_t>(-1), 54321), 0);
  }
  const mode_t oldMask = umask(002);
  const std::string fresh = folder.Path + "A~AllNodes.csv";
  const std::string wider = folder.Path + "A~Pond.csv";
  WriteTestFile(wider, "old");
  chmod(wider.c_str(), 0666);
  WriteFileAtomic(fresh, "new", project);
  WriteFileAtomic(wider, "new", project);
  const std::string unrelated = folder.Path + "Other.csv";
  WriteFileAtomic(unrelated, "new");
  umask(oldMask);
  const auto modeOf = [](const std::string& name) {
    struct stat status {};
    EXPECT_EQ(stat(name.c_str(), &status), 0) << name;
    return status.st_mode & 0777;
  };
  EXPECT_EQ(modeOf(fresh), 0640u);
  EXPECT_EQ(modeOf(wider), 0640u);
  EXPECT_EQ(modeOf(unrelated), 0664u);
  const auto groupOf = [](const std::string& name) {
    struct stat status {};
    EXPECT_EQ(stat(name.c_str(), &status), 0) << name;
    return status.st_gid;
  };
  EXPECT_EQ(groupOf(fresh), groupOf(project));
  EXPECT_EQ(groupOf(wider), groupOf(project));
}

TEST(Futils, FailedAtomicWriteLeavesTheOldFile) {
  TempStoreFolder folder;
  const std::string name = folder.Path + "A.pxp";
  WriteTestFile(name, "old project");

  std::string message;
  {
    TFileSizeLimitScope limit(4096);
    message = MessageOf([&] { WriteFileAtomic(name, std::string(100000, 'x')); });
  }
  EXPECT_THAT(message, ::testing::HasSubstr(name));
  EXPECT_EQ(ReadTestFile(name), "old project");
  EXPECT_THAT(FolderEntries(folder.Path), ElementsAre("A.pxp"));  // no temporary file left
  EXPECT_THROW(WriteFileAtomic(folder.Path + "no/such/A.pxp", "x"), Exception);
}

TEST(Futils, CanWriteToFolder) {
  TempStoreFolder folder;
  std::string message = "stale";
  EXPECT_TRUE(CanWriteToFolder(folder.Path, message));
  EXPECT_EQ(message, "");
  EXPECT_TRUE(CanWriteToFolder(folder.Path.substr(0, folder.Path.size() - 1), message));
  EXPECT_THAT(FolderEntries(folder.Path), IsEmpty());

  EXPECT_FALSE(CanWriteToFolder(folder.Path + "missing/", message));
  EXPECT_THAT(message, ::testing::StartsWith("Cannot create file " + folder.Path + "missing/TestFile-"));

  if (geteuid() == 0) GTEST_SKIP() << "the superuser may write into any folder";
  std::filesystem::permissions(folder.Path, std::filesystem::perms::owner_read |
                                                std::filesystem::perms::owner_exec);
  EXPECT_FALSE(CanWriteToFolder(folder.Path, message));
  EXPECT_THAT(message, ::testing::HasSubstr("TestFile-"));
  std::filesystem::permissions(folder.Path, std::filesystem::perms::owner_all);
}

TEST(Futils, FileDateTime) {
  TempStoreFolder folder;
  const std::string name = folder.Path + "A.pxp";
  EXPECT_EQ(GetFileDateTime(name), -1);
  WriteTestFile(name, "x");
  // 2020-01-01 00:00 UTC is day 43831 of the 1899-12-30 date serial; plus six hours.
  const timespec times[2] = {{1577836800 + 21600, 0}, {1577836800 + 21600, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, name.c_str(), times, 0), 0);
  EXPECT_NEAR(GetFileDateTime(name), 43831.25, 1e-9);
}

// ---- Side files ----

TEST(Futils, SideFilesAreOnlyTheKindsTheProgramWrites) {
  TProjectFolder project;
  std::vector<std::string> names;
  for (const std::string& path : ListSideFiles(project.Project)) {
    EXPECT_EQ(ExtractFilePath(path), project.Folder.Path);
    names.push_back(ExtractFileName(path));
  }
  // Not listed: project "A~B" and its backup and side file, a note, a photo, a table with "-",
  // another project's side file and the units file.
  EXPECT_THAT(names, ElementsAre("A~AllNodes.csv", "A~Diagram.bmp", "A~Diagram.emf",
                                 "A~Pond.csv", "A~Subcat 1.csv", "A~Subcat 1.pxe",
                                 "A~Subcats.csv", "A~x~y.csv"));
  EXPECT_EQ(ProjectBackupFileName(project.Project), project.Project + ".bku");
  WriteTestFile(project.Folder.Path + "~Pond.csv", "");
  EXPECT_THAT(ListSideFiles(project.Folder.Path + ".pxp"), IsEmpty());  // a project without a name
}

// A side file is named after a node's label, which may be longer than any file name: the name is
// cut to fit the file system's limit, with a hash so that labels alike at their start stay apart,
// and it is the same at every export, found and removed as any other side file.
TEST(Futils, ASideFileOfALongLabelFitsTheFileSystemsLimit) {
  const TempStoreFolder folder;
  const std::size_t limit = NameLimit(folder.Path);
  const std::string longStem(limit - std::strlen(" backup 999.pxp"), 'S');  // longest project name
  const std::string longLabel(300, 'L');
  struct Case {
    const char* name;
    std::string stem, label;
    bool cut;
  };
  const std::vector<Case> cases = {
      {"a short label", "A", "Pond 2", false},
      {"a long label", "A", longLabel, true},
      {"a long label alike at its start", "A", longLabel + "2", true},
      {"a long label of the longest project", longStem, longLabel, true},
  };
  std::vector<std::string> made;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string start = folder.Path + c.stem;
    const std::string name = FittedSideFileName(start, c.label, ".csv");
    EXPECT_EQ(name, FittedSideFileName(start, c.label, ".csv")) << "the same at every export";
    EXPECT_EQ(name == start + "~" + c.label + ".csv", !c.cut);
    EXPECT_LE(ExtractFileName(name).size(), limit);
    EXPECT_EQ(std::count(made.begin(), made.end(), name), 0) << "two labels share a file";
    made.push_back(name);
    WriteTestFile(name, c.label);
    EXPECT_EQ(ReadTestFile(name), c.label);
    EXPECT_THAT(ListSideFiles(start + ".pxp"), ::testing::Contains(name));
  }
  DeleteSideFiles(folder.Path + "A.pxp", false);
  DeleteSideFiles(folder.Path + longStem + ".pxp", false);
  EXPECT_THAT(FolderEntries(folder.Path), IsEmpty());
}

TEST(Futils, DeletingAProjectSparesTheProjectNamedWithATilde) {
  TProjectFolder project;
  DeleteProjectFiles(project.Project);
  EXPECT_THAT(FolderEntries(project.Folder.Path),
              ElementsAre("A-SubAreas.csv", "A.pxu", "AB~Pond.csv", "A~B.pxp", "A~B.pxp.bku",
                          "A~B~Pond 2.csv", "A~Photo.jpg", "A~notes.txt"));
  EXPECT_EQ(ReadTestFile(project.Folder.Path + "A~B.pxp"), "A~B.pxp");
}

TEST(Futils, DeleteSideFilesLeavesTheProject) {
  TProjectFolder project;
  DeleteSideFiles(project.Project, false);
  EXPECT_TRUE(FileExists(project.Project));
  EXPECT_TRUE(FileExists(project.Project + ".bku"));
  EXPECT_THAT(ListSideFiles(project.Project), IsEmpty());
  EXPECT_TRUE(FileExists(project.Folder.Path + "A~B~Pond 2.csv"));
}

TEST(Futils, DeletingAProjectHeldOpenIsRefusedAndLosesNothing) {
  TProjectFolder project;
  const auto before = FolderEntries(project.Folder.Path);
  {
    TFileLockHolder lock(project.Project);
    EXPECT_EQ(MessageOf([&] { DeleteProjectFiles(project.Project); }),
              "Access denied: " + project.Project);
  }
  EXPECT_EQ(FolderEntries(project.Folder.Path), before);
  EXPECT_EQ(ReadTestFile(project.Project), "A.pxp");  // not emptied by the refused delete

  if (geteuid() == 0) GTEST_SKIP() << "the superuser may write any file";
  chmod(project.Project.c_str(), 0444);
  EXPECT_EQ(MessageOf([&] { DeleteProjectFiles(project.Project); }),
            "Access denied: " + project.Project);
  EXPECT_EQ(FolderEntries(project.Folder.Path), before);
}

// Removing, moving or writing beside a project acts only on the user's own regular file: a link
// (even the user's own: the program makes none under these names) or another user's file under a
// name the program makes is left alone and named, and nothing is removed when anything to go is
// such a name.
TEST(Futils, WhatIsNotTheUsersOwnIsLeftAloneAndNamed) {
  struct Case {
    const char* name;
    const char* entry;  // under the project folder
    bool link;          // else a file of another user (only the superuser can make one)
  };
  const std::vector<Case> cases = {
      {"a link as a side file", "A~Pond.csv", true},
      {"a link as the backup", "A.pxp.bku", true},
      {"another user's side file", "A~AllNodes.csv", false},
      {"another user's backup", "A.pxp.3.bku", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.link && geteuid() != 0) continue;
    TProjectFolder project;
    const std::string& path = project.Folder.Path;
    const std::string entry = path + c.entry;
    std::filesystem::remove(entry);
    WriteTestFile(path + "Victim.txt", "precious");
    if (c.link) {
      ASSERT_EQ(symlink((path + "Victim.txt").c_str(), entry.c_str()), 0);
    } else {
      WriteTestFile(entry, "theirs");
      ASSERT_EQ(chown(entry.c_str(), 54321, 54321), 0);
    }
    const std::string what = c.link ? "a symbolic link" : "a file of user 54321";
    const auto before = FolderEntries(path);
    EXPECT_EQ(MessageOf([&] { DeleteProjectFiles(project.Project); }),
              "Access denied: " + entry + ": it is " + what);
    EXPECT_EQ(FolderEntries(path), before) << "removed half-way";
    EXPECT_EQ(MessageOf([&] { RenameProjectFiles(project.Project, path + "N.pxp"); }),
              "Access denied: " + entry + ": it is " + what);
    EXPECT_EQ(FolderEntries(path), before) << "moved half-way";
    if (std::string(c.entry).find('~') != std::string::npos) {
      EXPECT_THAT(DeleteSideFiles(project.Project, true), ElementsAre(entry + ": it is " + what));
      // A name the program makes beside the project is never written through a link, not even
      // the user's own.
      EXPECT_EQ(MessageOf([&] { WriteFileAtomic(entry, "ours", project.Project); }),
                "Cannot write file \"" + entry + "\": it is " + what);
    }
    EXPECT_TRUE(std::filesystem::is_symlink(entry) || ReadTestFile(entry) == "theirs");
    EXPECT_EQ(ReadTestFile(path + "Victim.txt"), "precious");
  }
}

TEST(Futils, RenamingReplacesTheTargetProjectAndMovesEverySideFile) {
  TProjectFolder project;
  const std::string& path = project.Folder.Path;
  WriteTestFile(path + "N.pxp", "old N");
  WriteTestFile(path + "N~Reach 4.csv", "old N side file");
  RenameProjectFiles(project.Project, path + "N.pxp");
  EXPECT_THAT(FolderEntries(path),
              ElementsAre("A-SubAreas.csv", "A.pxu", "AB~Pond.csv", "A~B.pxp", "A~B.pxp.bku",
                          "A~B~Pond 2.csv", "A~Photo.jpg", "A~notes.txt", "N.pxp", "N.pxp.bku",
                          "N~AllNodes.csv", "N~Diagram.bmp", "N~Diagram.emf", "N~Pond.csv",
                          "N~Subcat 1.csv", "N~Subcat 1.pxe", "N~Subcats.csv", "N~x~y.csv"));
  EXPECT_EQ(ReadTestFile(path + "N.pxp"), "A.pxp");
  EXPECT_EQ(ReadTestFile(path + "N.pxp.bku"), "A.pxp.bku");
  EXPECT_EQ(ReadTestFile(path + "N~x~y.csv"), "A~x~y.csv");
}

// A project replaced by a rename goes, but never the unsaved work in its backups: the rename is
// refused, naming the backup, and nothing moves or goes.
TEST(Futils, RenamingOntoAProjectThatKeepsUnsavedWorkIsRefused) {
  for (const int number : {1, 2}) {
    SCOPED_TRACE(number);
    TProjectFolder project;
    const std::string& path = project.Folder.Path;
    WriteTestFile(path + "N.pxp", "old N");
    const std::string backup = BesideBackupFileName(path + "N.pxp", number);
    WriteTestFile(backup, "unsaved work of N");
    const auto before = FolderEntries(path);
    try {
      RenameProjectFiles(project.Project, path + "N.pxp");
      ADD_FAILURE() << "renamed";
    } catch (const Exception& error) {
      EXPECT_THAT(error.Message, ::testing::HasSubstr("unsaved work in its backup " + backup));
    }
    EXPECT_EQ(FolderEntries(path), before);
    EXPECT_EQ(ReadTestFile(backup), "unsaved work of N");
    EXPECT_EQ(ReadTestFile(path + "N.pxp"), "old N");
  }
}

TEST(Futils, RenamingAProjectWhoseNameHoldsATildeKeepsWholeSuffixes) {
  TProjectFolder project;
  const std::string& path = project.Folder.Path;
  std::filesystem::create_directory(path + "sub");
  RenameProjectFiles(path + "A~B.pxp", path + "sub/C.pxp");
  EXPECT_THAT(FolderEntries(path + "sub"), ElementsAre("C.pxp", "C.pxp.bku", "C~Pond 2.csv"));
  EXPECT_TRUE(FileExists(path + "A.pxp"));
  EXPECT_EQ(ListSideFiles(path + "A.pxp").size(), 8u);
}

TEST(Futils, RenamingAProjectToItselfDoesNothing) {
  TProjectFolder project;
  const std::string& path = project.Folder.Path;
  const auto before = FolderEntries(path);
  ASSERT_EQ(link((path + "A.pxp").c_str(), (path + "Hard.pxp").c_str()), 0);
  ASSERT_EQ(symlink((path + "A.pxp").c_str(), (path + "Soft.pxp").c_str()), 0);
  struct Case {
    const char* Name;
    std::string Target;
  };
  const Case cases[] = {{"same name", path + "A.pxp"},
                        {"through a step", path + "./A.pxp"},
                        {"hard link", path + "Hard.pxp"},
                        {"symbolic link", path + "Soft.pxp"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    RenameProjectFiles(path + "A.pxp", c.Target);
    EXPECT_EQ(ReadTestFile(path + "A.pxp"), "A.pxp");
    EXPECT_EQ(ListSideFiles(path + "A.pxp").size(), 8u);
  }
  std::filesystem::remove(path + "Hard.pxp");
  std::filesystem::remove(path + "Soft.pxp");
  EXPECT_EQ(FolderEntries(path), before);
}

// A folder on another file system than the one tests write in (the RAM disk), removed with the
// object; empty where there is none.
class TOtherDiskFolder {
public:
  explicit TOtherDiskFolder(const std::string& near) {
    std::string pattern = "/dev/shm/pluvexis-move-XXXXXX";
    struct stat here {}, there {};
    if (mkdtemp(pattern.data()) == nullptr) return;
    Path = pattern + "/";
    if (stat(near.c_str(), &here) != 0 || stat(Path.c_str(), &there) != 0 || here.st_dev == there.st_dev) {
      std::filesystem::remove_all(pattern);
      Path.clear();
    }
  }
  ~TOtherDiskFolder() {
    std::error_code ignored;
    if (!Path.empty()) std::filesystem::remove_all(Path, ignored);
  }
  TOtherDiskFolder(const TOtherDiskFolder&) = delete;
  TOtherDiskFolder& operator=(const TOtherDiskFolder&) = delete;
  std::string Path;
};

// A move to another disk copies each file whole, flushed, the way every file is written there,
// and removes the original only once its copy stands: a disk that fills up (here a file-size
// limit) leaves no cut copy and says why; a FAT stick through FUSE, which sets no permissions and
// has neither links nor the no-replace rename, takes the copy as it takes any new file.
TEST(Futils, RenamingToAnotherDiskCopiesEachFileWholeBeforeItGoes) {
  const mode_t umask = ::umask(022);
  ::umask(umask);
  std::vector<TRefusedCall> fat = CallsOfAFileSystemWithoutLinks();
  for (const long call : ChmodCalls()) fat.push_back({call, EPERM});
  const auto moved = [](const std::string& from, const std::string& to) {
    try {
      RenameProjectFiles(from, to);
      return std::string("moved");
    } catch (const Exception& error) {
      return error.Message;
    }
  };
  struct Case {
    const char* name;
    std::function<std::string(const std::string&, const std::string&)> move;
    std::string said;  // "moved", or the reason given
    bool setsPermissions = true;
  };
  const Case cases[] = {
      {"a disk with room", moved, "moved"},
      {"a full disk",
       [&](const std::string& from, const std::string& to) {
         TFileSizeLimitScope full(3);  // fewer bytes than the project's
         return moved(from, to);
       },
       std::strerror(EFBIG)},
      {"a FAT stick through FUSE",
       [&](const std::string& from, const std::string& to) {
         return ReportWithCallsRefused(fat, [&] { return moved(from, to); });
       },
       "moved", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TProjectFolder project;
    TOtherDiskFolder other(project.Folder.Path);
    if (other.Path.empty()) GTEST_SKIP() << "no second file system at /dev/shm";
    // A file system that sets no permissions gives each file those a new one is made with: a
    // project no more private than that moves there (one that is is refused, as every write
    // there refuses a file wider than asked).
    ASSERT_EQ(chmod(project.Project.c_str(), c.setsPermissions ? 0640 : 0666 & ~umask), 0);
    const std::string target = other.Path + "N.pxp";
    const std::string said = c.move(project.Project, target);
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    if (c.said == "moved") {
      EXPECT_EQ(ReadTestFile(target), "A.pxp");
      EXPECT_FALSE(std::filesystem::exists(project.Project));
      EXPECT_THAT(FolderEntries(other.Path),
                  ElementsAre("N.pxp", "N.pxp.bku", "N~AllNodes.csv", "N~Diagram.bmp", "N~Diagram.emf",
                              "N~Pond.csv", "N~Subcat 1.csv", "N~Subcat 1.pxe", "N~Subcats.csv", "N~x~y.csv"));
      struct stat status {};
      ASSERT_EQ(stat(target.c_str(), &status), 0);
      // Where the file system sets permissions, the copy keeps the project's own.
      if (c.setsPermissions) {
        EXPECT_EQ(status.st_mode & 07777, 0640u);
      }
    } else {
      EXPECT_THAT(FolderEntries(other.Path), IsEmpty()) << "a cut copy was left";
      EXPECT_EQ(ReadTestFile(project.Project), "A.pxp");
      EXPECT_EQ(ListSideFiles(project.Project).size(), 8u);
    }
  }
}

// A project the user chose to replace stands until the moved one takes its name.
TEST(Futils, ARenameOntoAProjectThatFailsLeavesThatProject) {
  TProjectFolder project;
  TOtherDiskFolder other(project.Folder.Path);
  if (other.Path.empty()) GTEST_SKIP() << "no second file system at /dev/shm";
  const std::string target = other.Path + "N.pxp";
  WriteTestFile(target, "old N, the project replaced");
  WriteTestFile(other.Path + "N~AllNodes.csv", "old N's table");
  {
    TFileSizeLimitScope full(3);
    EXPECT_THAT(MessageOf([&] { RenameProjectFiles(project.Project, target); }),
                ::testing::HasSubstr(std::strerror(EFBIG)));
  }
  EXPECT_THAT(FolderEntries(other.Path), ElementsAre("N.pxp", "N~AllNodes.csv"));
  EXPECT_EQ(ReadTestFile(target), "old N, the project replaced");
  EXPECT_EQ(ReadTestFile(project.Project), "A.pxp");
  RenameProjectFiles(project.Project, target);
  EXPECT_EQ(ReadTestFile(target), "A.pxp");
  EXPECT_EQ(ReadTestFile(other.Path + "N~AllNodes.csv"), "A~AllNodes.csv")
      << "the replaced project's table went, the moved one's took its place";
}

// A rename that changes only the extension's case keeps every side file: they already carry the
// new name, and the user's own among them (A~notes.txt) is no export of a project replaced.
TEST(Futils, ARenameOfTheExtensionsCaseKeepsEverySideFile) {
  TProjectFolder project;
  const std::vector<std::string> before = FolderEntries(project.Folder.Path);
  const std::string target = project.Folder.Path + "A.PXP";
  RenameProjectFiles(project.Project, target);
  std::vector<std::string> expected = before;
  std::replace(expected.begin(), expected.end(), std::string("A.pxp"), std::string("A.PXP"));
  std::replace(expected.begin(), expected.end(), std::string("A.pxp.bku"), std::string("A.PXP.bku"));
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> after = FolderEntries(project.Folder.Path);
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, expected);
  EXPECT_EQ(ReadTestFile(project.Folder.Path + "A~AllNodes.csv"), "A~AllNodes.csv");
}

TEST(Futils, RenameFailureNamesBothFiles) {
  TempStoreFolder folder;
  const std::string old = folder.Path + "Gone.pxp";
  const std::string target = folder.Path + "New.pxp";
  EXPECT_EQ(MessageOf([&] { RenameProjectFiles(old, target); }),
            "Access denied:\r\r" + old + "\r" + target + "\r\r" + std::strerror(ENOENT));
}

// ---- Data files ----

TEST(Futils, DataFilesAreLookedForInTheProjectFolderFirst) {
  TempStoreFolder root;
  const std::string projectFolder = root.Path + "project/";
  const std::string library = root.Path + "Rainfall/";
  std::filesystem::create_directories(projectFolder);
  std::filesystem::create_directories(library);
  WriteTestFile(projectFolder + "Local.pxr", "p");
  WriteTestFile(library + "Local.pxr", "l");
  WriteTestFile(library + "Type II 24-hr.pxr", "l");
  WriteTestFile(projectFolder + "custom.PXR", "p");
  WriteTestFile(library + "Custom.pxr", "l");
  WriteTestFile(library + "MIXED.pxr", "l");

  struct Case {
    const char* Name;
    std::string Wanted, Found;
  };
  const Case cases[] = {
      {"project folder first", "Local.pxr", projectFolder + "Local.pxr"},
      {"then the library", "Type II 24-hr.pxr", library + "Type II 24-hr.pxr"},
      {"case-insensitive in the project folder before the library", "Custom.pxr",
       projectFolder + "custom.PXR"},
      {"case-insensitive in the library", "mixed.pxr", library + "MIXED.pxr"},
      {"stored with a Windows folder", "..\\Rainfall\\Local.pxr", projectFolder + "../Rainfall/Local.pxr"},
      {"absolute", library + "local.PXR", library + "Local.pxr"},
      {"missing", "Nowhere.pxr", ""},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(FindDataFile(c.Wanted, projectFolder, library), c.Found);
  }
  // An unsaved project has no folder: only the library is searched, never the working folder.
  EXPECT_EQ(FindDataFile("Local.pxr", "", library), library + "Local.pxr");
  EXPECT_EQ(FindFileIgnoringCase(projectFolder + "LOCAL.pxr"), projectFolder + "Local.pxr");
  EXPECT_EQ(FindFileIgnoringCase(projectFolder + "missing/x.pxr"), "");
}
