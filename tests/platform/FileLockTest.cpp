// Tests of the project file lock: exclusivity within and across processes, release, and the
// replacement of the content under the lock (kept exclusive, and atomic when writing fails).
#include "platform/FileLock.h"

#include <csignal>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ChildProcess.h"
#include "platform/Exception.h"
#include "platform/LockFileName.h"
#include "platform/OneCopy.h"
#include "platform/TempStoreFolder.h"
#include "platform/TestFiles.h"

namespace {

using ::testing::ElementsAre;

// Whether a forked child process can take the lock on the file.
bool LockableFromAnotherProcess(const std::string& fileName) {
  const pid_t child = fork();
  if (child == 0) {
    TFileLock lock;
    std::string reason;
    _exit(lock.Lock(fileName, reason) ? 0 : 1);
  }
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A runtime folder of the test's own, so that only its locks' files stand in it.
struct TRuntimeFolder {
  explicit TRuntimeFolder(const std::string& path) : Path(path), Scope("XDG_RUNTIME_DIR", path) {}
  static std::string Made(const std::string& path) {
    std::filesystem::create_directory(path);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
  }
  std::string Path;
  ScopedEnvironment Scope;
};

// The lock files standing in a runtime folder.
std::set<std::string> LockFilesIn(const std::string& runtime) {
  std::set<std::string> names;
  for (const std::string& name : FolderEntries(runtime))
    if (name.ends_with(".lock")) names.insert(name);
  return names;
}

// The one lock file that stands in the runtime folder now and did not before: the name the lock
// gave, read from the folder rather than worked out here again.
std::string LockFileAdded(const std::set<std::string>& before, const std::string& runtime) {
  std::vector<std::string> added;
  for (const std::string& name : LockFilesIn(runtime))
    if (!before.contains(name)) added.push_back(name);
  EXPECT_EQ(added.size(), 1u);
  return added.empty() ? std::string() : added.front();
}

// The lock file a lock of the file holds while it holds it, in the runtime folder.
std::string IdentityLockName(const std::string& runtime, const std::string& fileName) {
  const std::set<std::string> before = LockFilesIn(runtime);
  TFileLock lock;
  std::string reason;
  EXPECT_TRUE(lock.Lock(fileName, reason)) << reason;
  return LockFileAdded(before, runtime);
}

bool LockableHere(const std::string& fileName) {
  TFileLock other;
  std::string reason;
  return other.Lock(fileName, reason);
}

TEST(FileLock, CreatesAMissingFileAndHoldsItAgainstEveryOtherOpener) {
  TempStoreFolder folder;
  const std::string file = folder.Path + "A.pxp";
  TFileLock lock;
  std::string reason;
  ASSERT_TRUE(lock.Lock(file, reason)) << reason;
  EXPECT_TRUE(lock.Locked());
  EXPECT_EQ(lock.FileName(), file);
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(ReadTestFile(file), "");

  TFileLock second;
  EXPECT_FALSE(second.Lock(file, reason));
  EXPECT_FALSE(reason.empty());
  EXPECT_FALSE(second.Locked());
  EXPECT_FALSE(LockableFromAnotherProcess(file));
  EXPECT_TRUE(TFileLock::HeldByAnother(file));

  lock.Unlock();
  EXPECT_FALSE(lock.Locked());
  EXPECT_FALSE(TFileLock::HeldByAnother(file));
  EXPECT_FALSE(TFileLock::HeldByAnother(folder.Path + "missing.pxp"));
  EXPECT_TRUE(LockableFromAnotherProcess(file));
  EXPECT_TRUE(LockableHere(file));
}

TEST(FileLock, DestructionAndRelockingReleaseTheFormerFile) {
  TempStoreFolder folder;
  const std::string first = folder.Path + "A.pxp";
  const std::string second = folder.Path + "B.pxp";
  {
    TFileLock lock;
    std::string reason;
    ASSERT_TRUE(lock.Lock(first, reason));
    ASSERT_TRUE(lock.Lock(second, reason));
    EXPECT_TRUE(LockableHere(first));
    EXPECT_FALSE(LockableHere(second));
  }
  EXPECT_TRUE(LockableHere(second));
}

TEST(FileLock, AFileThatCannotBeOpenedIsRefusedWithTheReason) {
  TempStoreFolder folder;
  TFileLock lock;
  std::string reason;
  EXPECT_FALSE(lock.Lock(folder.Path + "missing/A.pxp", reason));
  EXPECT_FALSE(reason.empty());
  EXPECT_FALSE(lock.Locked());
}

TEST(FileLock, ReplacedContentStaysLockedAgainstOtherOpeners) {
  TempStoreFolder folder;
  const std::string file = folder.Path + "A.pxp";
  WriteTestFile(file, "old");
  chmod(file.c_str(), 0640);
  // A project shared with a group stays the group's: as the superuser (who alone may give a file
  // to a group not its own) the file is of a group other than the user's.
  if (geteuid() == 0) {
    ASSERT_EQ(chown(file.c_str(), static_cast<uid_t>(-1), 54321), 0);
  }
  struct stat before {};
  ASSERT_EQ(stat(file.c_str(), &before), 0);
  TFileLock lock;
  std::string reason;
  ASSERT_TRUE(lock.Lock(file, reason));
  lock.ReplaceContent("new content");
  EXPECT_EQ(ReadTestFile(file), "new content");
  // The name now reaches a new file: it must be the one that is locked.
  EXPECT_FALSE(LockableHere(file));
  EXPECT_FALSE(LockableFromAnotherProcess(file));
  EXPECT_THAT(FolderEntries(folder.Path), ElementsAre("A.pxp"));
  struct stat status {};
  ASSERT_EQ(stat(file.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
  EXPECT_EQ(status.st_gid, before.st_gid);

  lock.ReplaceContent("again");
  EXPECT_EQ(ReadTestFile(file), "again");
  EXPECT_FALSE(LockableFromAnotherProcess(file));
  lock.Unlock();
  EXPECT_TRUE(LockableFromAnotherProcess(file));
}

TEST(FileLock, ReplacingThroughALinkReplacesTheFileItNames) {
  TempStoreFolder folder;
  const std::string target = folder.Path + "Real.pxp";
  const std::string link = folder.Path + "Link.pxp";
  WriteTestFile(target, "old");
  std::filesystem::create_symlink(target, link);
  TFileLock lock;
  std::string reason;
  ASSERT_TRUE(lock.Lock(link, reason));
  lock.ReplaceContent("new");
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadTestFile(target), "new");
  EXPECT_FALSE(LockableHere(target));
}

TEST(FileLock, AWriteThatFailsHalfWayLeavesTheOldFileLocked) {
  TempStoreFolder folder;
  const std::string file = folder.Path + "A.pxp";
  WriteTestFile(file, "the old project");
  TFileLock lock;
  std::string reason;
  ASSERT_TRUE(lock.Lock(file, reason));

  std::string message;
  {
    TFileSizeLimitScope limit(4096);
    try {
      lock.ReplaceContent(std::string(100000, 'x'));
    } catch (const Exception& error) {
      message = error.Message;
    }
  }

  EXPECT_NE(message.find("A.pxp"), std::string::npos) << message;
  EXPECT_EQ(ReadTestFile(file), "the old project");
  EXPECT_THAT(FolderEntries(folder.Path), ElementsAre("A.pxp"));
  EXPECT_TRUE(lock.Locked());
  EXPECT_FALSE(LockableFromAnotherProcess(file));
  lock.ReplaceContent("works again");
  EXPECT_EQ(ReadTestFile(file), "works again");
}

// Each kind of name that is not a regular file of ours: the lock refuses it without ever waiting
// (opening a FIFO used to wait for a writer for good) and leaves it as it was.
TEST(FileLock, ANameThatIsNoRegularFileOfOursIsRefusedAtOnce) {
  TempStoreFolder folder;
  const std::vector<TUnwritableName> names = MakeUnwritableNames(folder.Path);
  ASSERT_GE(names.size(), 4u);
  for (const TUnwritableName& name : names) {
    SCOPED_TRACE(name.Kind);
    const std::string path = folder.Path + name.Kind + ".pxp";
    const auto before = EntryIdentity(path);
    const pid_t child = fork();
    if (child == 0) {
      alarm(20);  // a blocked open ends the child by the signal instead of hanging the test
      TFileLock lock;
      std::string reason;
      if (lock.Lock(path, reason)) _exit(1);
      if (reason.find(name.Problem) == std::string::npos) _exit(2);
      _exit(TFileLock::HeldByAnother(path) ? 3 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    EXPECT_EQ(EntryIdentity(path), before);
  }
}

// A locked project whose name another program turned into something else (a FIFO, another user's
// link...) is not written through it.
TEST(FileLock, ReplacingRefusesANameThatBecameNoRegularFileOfOurs) {
  TempStoreFolder folder;
  const std::string file = folder.Path + "A.pxp";
  for (const TUnwritableName& name : MakeUnwritableNames(folder.Path)) {
    SCOPED_TRACE(name.Kind);
    WriteTestFile(file, "old");
    TFileLock lock;
    std::string reason;
    ASSERT_TRUE(lock.Lock(file, reason)) << reason;
    std::filesystem::remove(file);
    std::filesystem::rename(folder.Path + name.Kind + ".pxp", file);
    const auto before = EntryIdentity(file);
    try {
      lock.ReplaceContent("new");
      ADD_FAILURE() << "replaced";
    } catch (const Exception& error) {
      EXPECT_NE(error.Message.find(name.Problem), std::string::npos) << error.Message;
      EXPECT_NE(error.Message.find(file), std::string::npos) << error.Message;
    }
    EXPECT_EQ(EntryIdentity(file), before);
    lock.Unlock();
    std::filesystem::remove_all(file);
  }
  if (geteuid() == 0) { EXPECT_EQ(ReadTestFile(folder.Path + "Victim.txt"), "precious"); }
}

TEST(FileLock, ReplacingWithoutALockIsRefused) {
  TFileLock lock;
  EXPECT_THROW(lock.ReplaceContent("x"), Exception);
}

}  // namespace

// Copies of the program side by side, each making, locking and saving project files in a folder
// of its own, never refuse each other: a file one of them lets go of, whose inode another's new
// file is then given, holds nothing of the new file. Each round checks the fresh file unheld,
// locks it and replaces its content twice, as an opening and two saves do.
TEST(FileLock, CopiesSideBySideNeverStandInEachOthersWay) {
  TempStoreFolder folder;
  const std::vector<std::string> reports = ReportsFromChildrenAtOnce(6, [&](int index) {
    const std::string own = folder.Path + "copy" + std::to_string(index) + "/";
    std::filesystem::create_directory(own);
    int held = 0, refused = 0;
    for (int round = 0; round < 300; ++round) {
      const std::string file = own + "P" + std::to_string(round % 7) + ".pxp";
      std::filesystem::remove(file);
      WriteTestFile(file, "[Pluvexis]\r\n");
      if (TFileLock::HeldByAnother(file)) ++held;
      TFileLock lock;
      std::string reason;
      if (!lock.Lock(file, reason)) {
        ++refused;
        continue;
      }
      lock.ReplaceContent(std::string(100 + round, 'x'));
      lock.ReplaceContent(std::string(200 + round, 'y'));
    }
    return "held " + std::to_string(held) + ", refused " + std::to_string(refused);
  });
  for (const std::string& report : reports) EXPECT_EQ(report, "held 0, refused 0");
}

// The lock beside the file's identity in the runtime folder is removed at release only while its
// name still reaches the lock file held: a file put there since is another holder's.
TEST(FileLock, ReleaseLeavesALockFilePutInTheHeldOnesPlace) {
  TempStoreFolder folder;
  // A runtime folder of its own: a lock taken by a test running beside this one would clear the
  // file put in place below if it were not held, as it clears a dead holder's.
  const TRuntimeFolder run(TRuntimeFolder::Made(folder.Path + "run/"));
  const std::string& runtime = run.Path;
  const std::string file = folder.Path + "A.pxp";
  TFileLock lock;
  std::string reason;
  const std::set<std::string> before = LockFilesIn(runtime);
  ASSERT_TRUE(lock.Lock(file, reason)) << reason;
  const std::string identity = runtime + LockFileAdded(before, runtime);
  ASSERT_TRUE(std::filesystem::exists(identity));
  ASSERT_TRUE(std::filesystem::remove(identity));
  WriteTestFile(identity, "another holder's");
  // Held as another holder holds its lock file, so nothing takes it for a dead one's.
  const int another = open(identity.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(another, 0);
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  ASSERT_EQ(fcntl(another, F_OFD_SETLK, &whole), 0);

  lock.Unlock();
  EXPECT_TRUE(std::filesystem::exists(identity)) << "another's lock file removed";
  close(another);
  std::filesystem::remove(identity);
}

// The identity lock's name: its device, inode and time made, in lower-case hexadecimal, each
// whole however large.
TEST(FileLock, TheIdentityLockNameSpellsTheDeviceInodeAndTimeMade) {
  struct Case {
    const char* name;
    unsigned long long device, inode, made;
    const char* expected;
  };
  const Case cases[] = {
      {"none kept", 0, 0, 0, "project-0-0-0.lock"},
      {"a disk and a small inode", 0x803, 12, 0, "project-803-c-0.lock"},
      {"a time made", 2049, 1310722, 1765972800123456789ull,
       "project-801-140002-1881fee7ba5c4d15.lock"},
      {"the largest of each", ~0ull, ~0ull, ~0ull,
       "project-ffffffffffffffff-ffffffffffffffff-ffffffffffffffff.lock"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(::IdentityLockName(c.device, c.inode, c.made), c.expected);
  }
  // A lock taken puts its file under the name of the file's own device and inode.
  TempStoreFolder folder;
  const TRuntimeFolder run(TRuntimeFolder::Made(folder.Path + "run/"));
  const std::string file = folder.Path + "A.pxp";
  WriteTestFile(file, "[Pluvexis]\r\n");
  struct stat status {};
  ASSERT_EQ(stat(file.c_str(), &status), 0);
  const std::string lockFile = IdentityLockName(run.Path, file);
  char start[64];
  std::snprintf(start, sizeof start, "project-%llx-%llx-", static_cast<unsigned long long>(status.st_dev),
                static_cast<unsigned long long>(status.st_ino));
  EXPECT_TRUE(lockFile.starts_with(start)) << lockFile << " for " << start;
}

// The lock file a file's identity names, spelled from the file's device, inode and time made as
// the system reports them to the test (0 where the file system keeps no time).
std::string SpelledIdentity(const std::string& fileName) {
  struct statx status {};
  EXPECT_EQ(statx(AT_FDCWD, fileName.c_str(), 0, STATX_INO | STATX_BTIME, &status), 0) << fileName;
  const unsigned long long made =
      (status.stx_mask & STATX_BTIME) != 0
          ? static_cast<unsigned long long>(status.stx_btime.tv_sec) * 1000000000ull + status.stx_btime.tv_nsec
          : 0;
  return ::IdentityLockName(makedev(status.stx_dev_major, status.stx_dev_minor), status.stx_ino, made);
}

// Until the clock that stamps new files has passed the time the file was made, so that a file
// made next cannot share that time.
void WaitPastTimeMade(const std::string& fileName) {
  struct statx status {};
  ASSERT_EQ(statx(AT_FDCWD, fileName.c_str(), 0, STATX_BTIME, &status), 0) << fileName;
  if ((status.stx_mask & STATX_BTIME) == 0) return;
  const auto after = [&status](const timespec& now) {
    return now.tv_sec > status.stx_btime.tv_sec ||
           (now.tv_sec == status.stx_btime.tv_sec && now.tv_nsec > static_cast<long>(status.stx_btime.tv_nsec));
  };
  for (timespec now {}; clock_gettime(CLOCK_REALTIME_COARSE, &now) == 0 && !after(now);) sched_yield();
}

// The lock file stands for the file, not its name: the same for every name of one file and for
// each lock of it, another for another file, and another for a new file given the inode a removed
// one freed, which a holder of the old file's lock must not keep out. Another program (a copy of
// this test beside it) may take a freed inode first, so a file is freed and made again until a
// new one lands in the inode just freed.
TEST(FileLock, TheIdentityLockFileStandsForTheFileWhateverItsName) {
  TempStoreFolder folder;
  const TRuntimeFolder run(TRuntimeFolder::Made(folder.Path + "run/"));
  const std::string file = folder.Path + "A.pxp";
  WriteTestFile(file, "[Pluvexis]\r\n");
  const std::string lockFile = IdentityLockName(run.Path, file);
  EXPECT_EQ(lockFile, SpelledIdentity(file)) << "the file's own device, inode and time made";
  EXPECT_EQ(IdentityLockName(run.Path, file), lockFile) << "locked again";
  const std::string otherName = folder.Path + "A again.pxp";
  std::filesystem::create_hard_link(file, otherName);
  EXPECT_EQ(IdentityLockName(run.Path, otherName), lockFile) << "another name of the file";
  const std::string other = folder.Path + "B.pxp";
  WriteTestFile(other, "[Pluvexis]\r\n");
  EXPECT_NE(IdentityLockName(run.Path, other), lockFile) << "another file";

  // Rounds, each ending with its files removed: the file system hands a freed inode to the next
  // file made where no other program took it in between.
  constexpr int Rounds = 1000;
  bool handedOn = false;
  for (int round = 0; !handedOn && round < Rounds; ++round) {
    const std::string old = folder.Path + "O" + std::to_string(round) + ".pxp";
    WriteTestFile(old, "[Pluvexis]\r\n");
    const std::string oldLock = IdentityLockName(run.Path, old);
    struct stat status {};
    ASSERT_EQ(stat(old.c_str(), &status), 0);
    const ino_t inode = status.st_ino;
    WaitPastTimeMade(old);
    std::filesystem::remove(old);
    const std::string next = folder.Path + "N" + std::to_string(round) + ".pxp";
    WriteTestFile(next, "[Pluvexis]\r\n");
    ASSERT_EQ(stat(next.c_str(), &status), 0);
    handedOn = status.st_ino == inode;
    if (handedOn) {
      const std::string nextLock = IdentityLockName(run.Path, next);
      EXPECT_NE(nextLock, oldLock) << "a new file in a freed inode";
      EXPECT_EQ(nextLock, SpelledIdentity(next));
    }
    std::filesystem::remove(next);
  }
  // Only a file system that keeps freed inodes for later hands none on here; on it no new file
  // ever stands in an old one's inode, and the names above are all there is to check.
  if (!handedOn) GTEST_SKIP() << "the file system handed no freed inode on in " << Rounds << " rounds";
}

// The lock files of holders that ended without letting go (a halt, kill -9) are removed by the
// next lock taken; a lock file held, and files that merely look alike, stay.
TEST(FileLock, TheLockFilesOfHoldersThatDiedAreClearedByTheNextLock) {
  TempStoreFolder folder;
  const TRuntimeFolder run(TRuntimeFolder::Made(folder.Path + "run/"));
  const std::string& runtime = run.Path;
  // A holder that ends without letting go: nothing of it runs after the lock.
  const std::string dead = folder.Path + "B.pxp";
  std::set<std::string> before = LockFilesIn(runtime);
  const pid_t child = fork();
  if (child == 0) {
    std::string reason;
    _exit((new TFileLock)->Lock(dead, reason) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string deadLock = LockFileAdded(before, runtime);
  ASSERT_FALSE(deadLock.empty());
  const std::string live = folder.Path + "C.pxp";
  TFileLock held;
  std::string reason;
  before = LockFilesIn(runtime);
  ASSERT_TRUE(held.Lock(live, reason)) << reason;
  const std::string liveLock = LockFileAdded(before, runtime);
  for (const char* alike : {"project-notes.lock", "project-1-2-3.lock.bak", "project-1-2-3-4.lock",
                            "project-1A-2-3.lock", "project-1-2.lock"})
    WriteTestFile(runtime + alike, "");

  const std::string file = folder.Path + "A.pxp";
  TFileLock lock;
  before = LockFilesIn(runtime);
  ASSERT_TRUE(lock.Lock(file, reason)) << reason;
  const std::string fileLock = LockFileAdded(before, runtime);
  std::vector<std::string> expected = {fileLock,                liveLock,
                                       "project-1-2-3-4.lock",  "project-1-2-3.lock.bak",
                                       "project-1-2.lock",      "project-1A-2-3.lock",
                                       "project-locks.guard",   "project-notes.lock"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FolderEntries(runtime), expected);
  // The one cleared holds no more: the project it stood for locks again.
  EXPECT_TRUE(LockableHere(dead));
}
