// Tests of replacing a file in one step: the new content's temporary is never seen unlocked, so
// that another copy clearing dead saves' leftovers cannot take it, and a last look before the
// rename can keep the old file.
#include "platform/FileWrite.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "TempStoreFolder.h"
#include "TestFiles.h"

namespace {

// The folder's entries that are temporaries of the target "A.pxp".
std::vector<std::string> Temporaries(const std::string& folder) {
  std::vector<std::string> names;
  for (const std::string& name : FolderEntries(folder))
    if (name.starts_with("A.pxp.tmp-")) names.push_back(folder + name);
  return names;
}

bool LockedByAnother(const std::string& fileName) {
  const int descriptor = open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  const bool locked = flock(descriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(descriptor);
  return locked;
}

bool WriteText(int descriptor, const std::string& text) { return WriteAll(descriptor, text); }

// A second copy opening the project clears what dead saves left. Were a live save's temporary
// ever unlocked under its name (made, then locked; closed, then renamed), that copy would take
// it for a leftover and delete it, and the save would fail with the changes in neither file.
TEST(FileWrite, ASavesTemporaryIsLockedBeforeItsNameIsSeenAndUntilItIsRenamed) {
  const TempStoreFolder folder;
  const std::string target = folder.Path + "A.pxp";
  WriteTestFile(target, "[Pluvexis]\r\nName=Old\r\n");
  const int probe = open(folder.Path.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (probe < 0) GTEST_SKIP() << "the test folder's file system makes no unnamed files";
  close(probe);

  bool checkedWhileWriting = false, checkedBeforeRename = false;
  const std::string text = "[Pluvexis]\r\nName=New\r\n";
  const int error = ReplaceFile(
      target,
      [&](int descriptor) {
        EXPECT_TRUE(Temporaries(folder.Path).empty()) << "a name reaches the content being written";
        checkedWhileWriting = true;
        return WriteText(descriptor, text);
      },
      TNewFileAccess{},
      [&] {
        const std::vector<std::string> seen = Temporaries(folder.Path);
        EXPECT_EQ(seen.size(), 1u);
        for (const std::string& name : seen) {
          EXPECT_TRUE(LockedByAnother(name)) << name;
          // Even made to look as old as any leftover, it is passed by.
          const timespec old[2] = {{1700000000, 0}, {1700000000, 0}};
          EXPECT_EQ(utimensat(AT_FDCWD, name.c_str(), old, 0), 0);
        }
        EXPECT_TRUE(RemoveStaleTemporaries(target, "[Pluvexis]").empty());
        checkedBeforeRename = true;
        return true;
      });
  EXPECT_EQ(error, 0) << std::strerror(error);
  EXPECT_TRUE(checkedWhileWriting && checkedBeforeRename);
  EXPECT_EQ(ReadTestFile(target), text);
  EXPECT_TRUE(Temporaries(folder.Path).empty());
}

TEST(FileWrite, ALastLookThatFailsKeepsTheOldFile) {
  const TempStoreFolder folder;
  const std::string target = folder.Path + "A.pxp";
  WriteTestFile(target, "theirs");
  const int error = ReplaceFile(
      target, [](int descriptor) { return WriteText(descriptor, "ours"); }, TNewFileAccess{},
      [] { return false; });
  EXPECT_EQ(error, ESTALE);
  EXPECT_EQ(ReadTestFile(target), "theirs");
  EXPECT_TRUE(Temporaries(folder.Path).empty());
}

// A file given a group the user may not give it (not a member) could be read under the user's
// own group instead: its group permissions are cleared. The superuser may give any group.
TEST(FileWrite, ANewFileTakesItsGroupOrNoGroupAccess) {
  const TempStoreFolder folder;
  const std::string target = folder.Path + "A.pxp.bku";
  TNewFileAccess access;
  access.Mode = 0640;
  access.Group = 54321;  // no group of a test user
  ASSERT_EQ(ReplaceFile(target, [](int descriptor) { return WriteText(descriptor, "x"); }, access), 0);
  struct stat status {};
  ASSERT_EQ(stat(target.c_str(), &status), 0);
  if (geteuid() == 0) {
    EXPECT_EQ(status.st_gid, 54321u);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
  } else {
    EXPECT_NE(status.st_gid, 54321u);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
  }
}

// A file system that sets no permissions (a FUSE mount refusing chmod with ENOSYS or EPERM): a
// new file made no wider than asked is kept as made, and that is said once; one made wider is
// refused, as it cannot be made private.
TEST(FileWrite, WhereChmodIsRefusedAFileNoWiderThanAskedIsKept) {
  struct Case {
    const char* name;
    int error;             // what chmod fails with
    mode_t mask;           // the umask the file is made under
    unsigned limit;        // no wider than this
    const char* expected;  // the child's report
  };
  const std::vector<Case> cases = {
      {"ENOSYS, made no wider", ENOSYS, 077, 0644, "written 0600, said once"},
      {"EPERM, made no wider", EPERM, 027, 0640, "written 0640, said once"},
      {"made wider than the project", ENOSYS, 022, 0600, "refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempStoreFolder folder;
    const std::string report = ReportWithCallsRefused(ChmodCalls(), c.error, [&]() -> std::string {
      umask(c.mask);
      TNewFileAccess access;
      access.ModeLimit = c.limit;
      const auto write = [](int descriptor) { return WriteText(descriptor, "x"); };
      if (ReplaceFile(folder.Path + "A.csv", write, access) != 0) return "refused";
      const std::string note = TakeFileSystemNote();
      if (note.find(folder.Path) == std::string::npos) return "not said: " + note;
      if (ReplaceFile(folder.Path + "B.csv", write, access) != 0) return "second refused";
      if (!TakeFileSystemNote().empty()) return "said twice";
      struct stat status {};
      stat((folder.Path + "A.csv").c_str(), &status);
      char mode[8];
      std::snprintf(mode, sizeof mode, "%04o", status.st_mode & 07777);
      return std::string("written ") + mode + ", said once";
    });
    EXPECT_EQ(report, c.expected);
    if (std::string(c.expected) == "refused") {
      EXPECT_EQ(FolderEntries(folder.Path), std::vector<std::string>{}) << "a temporary was left";
    }
  }
}

// Every name a replacement makes from its target fits the file system's limit on a name: a name
// of 255 bytes replaced in one step as a short one is, and a dead save's temporary of it cleared
// at the next opening. Where the name is cut, it is never cut inside a UTF-8 character.
TEST(FileWrite, ANameOfAnyLengthIsReplacedInOneStep) {
  const TempStoreFolder folder;
  const std::size_t limit = NameLimit(folder.Path);
  struct Case {
    const char* name;
    std::size_t length;  // bytes of the target's name, "A.pxp" its end
    bool cut;            // whether its temporaries' names are cut to fit
  };
  const std::vector<Case> cases = {
      {"a name with room for the temporary's tail", limit - 17, false},
      {"one byte more", limit - 16, true},
      {"the longest name there is", limit, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two-byte characters ("\xC3\xA9", é) all along, so that a cut falls on one somewhere.
    std::string name;
    while (name.size() + 5 < c.length) name += name.size() + 6 < c.length ? "\xC3\xA9" : "e";
    name += "A.pxp";
    ASSERT_EQ(name.size(), c.length);
    const std::string target = folder.Path + name;
    WriteTestFile(target, "[Pluvexis]\r\nold\r\n");
    std::string temporary;
    const int error = ReplaceFile(
        target, [](int descriptor) { return WriteText(descriptor, "[Pluvexis]\r\nnew\r\n"); },
        TNewFileAccess{}, [&] {
          for (const std::string& entry : FolderEntries(folder.Path))
            if (entry != name) temporary = entry;
          return true;
        });
    ASSERT_EQ(error, 0) << std::strerror(error);
    EXPECT_EQ(ReadTestFile(target), "[Pluvexis]\r\nnew\r\n");
    ASSERT_FALSE(temporary.empty());
    EXPECT_LE(temporary.size(), limit);
    EXPECT_EQ(temporary.starts_with(name + ".tmp-"), !c.cut) << temporary;
    // The name kept before the hash holds whole characters only.
    const std::string kept = temporary.substr(0, temporary.find(c.cut ? "-" : ".tmp-"));
    EXPECT_EQ(std::count(kept.begin(), kept.end(), '\xC3'), std::count(kept.begin(), kept.end(), '\xA9'));
    // A save killed now would leave its temporary under that name: the next opening clears it.
    WriteTestFile(folder.Path + temporary, "[Pluvexis]\r\nhalf");
    const timespec old[2] = {{1700000000, 0}, {1700000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (folder.Path + temporary).c_str(), old, 0), 0);
    EXPECT_EQ(RemoveStaleTemporaries(target, "[Pluvexis]"),
              std::vector<std::string>{folder.Path + temporary});
    EXPECT_EQ(FolderEntries(folder.Path), std::vector<std::string>{name});
    std::filesystem::remove(target);
  }
}

// A file system without links and without the no-replace rename (FAT through FUSE, which sets no
// permissions either): a new name is still taken only while it is free, never over another's
// file, and the note on permissions is said only of a file that was kept.
TEST(FileWrite, WithoutLinksANewNameIsStillTakenOnlyWhileItIsFree) {
  const TempStoreFolder folder;
  std::vector<TRefusedCall> refused = CallsOfAFileSystemWithoutLinks();
  for (const long call : ChmodCalls()) refused.push_back({call, EPERM});
  const std::string report = ReportWithCallsRefused(refused, [&]() -> std::string {
    umask(077);
    std::string said;
    const auto write = [](const std::string& text) {
      return [text](int descriptor) { return WriteText(descriptor, text); };
    };
    const std::string a = folder.Path + "A.pxp", b = folder.Path + "B.pxp";
    const std::string c = folder.Path + "C.pxp", d = folder.Path + "D.pxp";
    WriteTestFile(b, "theirs");
    WriteTestFile(c, "moved");
    said += "B taken: " + std::string(std::strerror(CreateFileAtomic(b, write("ours"), {}))) + "\n";
    said += "note of a file not kept: \"" + TakeFileSystemNote() + "\"\n";
    said += "A made: " + std::string(std::strerror(CreateFileAtomic(a, write("new"), {}))) + "\n";
    said += "note said: " + std::to_string(!TakeFileSystemNote().empty()) + "\n";
    said += "A replaced: " +
            std::string(std::strerror(ReplaceFile(a, write("newer"), {}))) + "\n";
    const bool moved = MoveOwnFileToFreeName(c, b);
    said += "C onto B: " + std::to_string(moved) + " " + std::strerror(errno) + "\n";
    said += "C onto D: " + std::to_string(MoveOwnFileToFreeName(c, d)) + "\n";
    for (const std::string& entry : FolderEntries(folder.Path))
      said += entry + "=" + ReadTestFile(folder.Path + entry) + "\n";
    return said;
  });
  EXPECT_EQ(report,
            "B taken: File exists\n"
            "note of a file not kept: \"\"\n"
            "A made: Success\n"
            "note said: 1\n"
            "A replaced: Success\n"
            "C onto B: 0 File exists\n"
            "C onto D: 1\n"
            "A.pxp=newer\nB.pxp=theirs\nD.pxp=moved\n");
}

}  // namespace

// A link among the folders a name goes through is followed as a link to the file itself is: only
// as the user's own or the superuser's. Another user's may be pointed at any folder of the user's
// (or, after the name was opened, at that user's own copy of it).
TEST(FileWrite, AFolderOnTheWayThatIsAnotherUsersLinkIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser can give a link away";
  TempStoreFolder folder;
  const std::string mine = folder.Path + "mine/";
  std::filesystem::create_directory(mine);
  WriteTestFile(mine + "P.pxp", "precious");
  std::filesystem::create_directory_symlink(mine, folder.Path + "ours");
  std::filesystem::create_directory_symlink(mine, folder.Path + "theirs");
  ASSERT_EQ(lchown((folder.Path + "theirs").c_str(), 54321, 54321), 0);
  // The user's own link to a file reached through another user's folder link.
  std::filesystem::create_symlink(folder.Path + "theirs/P.pxp", folder.Path + "Own.pxp");
  struct Case {
    std::string name, problem, target;
  };
  const std::string refused = "the link " + folder.Path + "theirs belongs to another user, so it is not followed";
  const Case cases[] = {
      {folder.Path + "ours/P.pxp", "", folder.Path + "ours/P.pxp"},
      {folder.Path + "theirs/P.pxp", refused, ""},
      {folder.Path + "theirs/New.pxp", refused, ""},
      {folder.Path + "Own.pxp", refused, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string target;
    EXPECT_EQ(WriteTargetProblem(c.name, target), c.problem);
    if (c.problem.empty()) {
      EXPECT_EQ(target, c.target);
    }
  }
  EXPECT_EQ(ReadTestFile(mine + "P.pxp"), "precious");
}
