// The flock hold on an open project file and the replacement of its content under the lock.
#include "platform/FileLock.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "platform/Exception.h"
#include "platform/FileWrite.h"
#include "platform/LockFileName.h"
#include "platform/OneCopy.h"

namespace {

// Opens a regular file without waiting: a FIFO's open would block until a writer came, a device's
// may do anything. -1 (errno set; EINVAL for a file of another type) when it cannot.
int OpenRegularFile(const std::string& fileName, int flags) {
  const int descriptor = open(fileName.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (descriptor < 0) return -1;
  struct stat status {};
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(descriptor);
    errno = EINVAL;
    return -1;
  }
  // Reads and writes of a regular file never wait anyway; the flag is dropped to be plain.
  fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  return descriptor;
}

// The lock file that stands for the identity of the file open on descriptor, in the user's
// runtime folder; empty when that folder cannot be had. The name holds the file's device, its
// inode and the time it was made: an inode freed by one file and given to a new one names
// another lock, so a holder that still has the old file's lock never stands in the new file's
// way. The time is 0 where the file system keeps none.
std::string IdentityLockFile(int descriptor) {
  struct statx status {};
  if (statx(descriptor, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &status) != 0) return {};
  std::string reason;
  const std::string folder = TOneCopy::InstanceFolder(reason);
  if (folder.empty()) return {};
  const unsigned long long made =
      (status.stx_mask & STATX_BTIME) != 0
          ? static_cast<unsigned long long>(status.stx_btime.tv_sec) * 1000000000ull +
                status.stx_btime.tv_nsec
          : 0;
  return folder + IdentityLockName(makedev(status.stx_dev_major, status.stx_dev_minor),
                                   status.stx_ino, made);
}

// Whether a name in the runtime folder is one IdentityLockFile gives.
bool IsIdentityLockName(const std::string& name) {
  const std::string start = "project-", end = ".lock";
  if (!name.starts_with(start) || !name.ends_with(end)) return false;
  const std::string middle = name.substr(start.size(), name.size() - start.size() - end.size());
  const auto hex = [](const std::string& part) {
    return !part.empty() && part.size() <= 16 &&
           part.find_first_not_of("0123456789abcdef") == std::string::npos;
  };
  std::size_t parts = 0;
  for (std::size_t at = 0; at <= middle.size(); ++parts) {
    const std::size_t dash = std::min(middle.find('-', at), middle.size());
    if (!hex(middle.substr(at, dash - at))) return false;
    at = dash + 1;
  }
  return parts == 3;
}

// The guard of the identity lock files in a folder: an opener holds it shared from the open of a
// lock file to the check that the lock it took is on the file named; the clearing of dead
// holders' lock files holds it alone, so that a lock file it finds unlocked is no opener's
// half-way. -1 when it cannot be had (the lock files then go uncleared).
class TGuard {
public:
  TGuard(const std::string& folder, int how) {
    if (folder.empty()) return;
    FDescriptor = open((folder + "project-locks.guard").c_str(),
                       O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    while (FDescriptor >= 0 && flock(FDescriptor, how) != 0) {
      if (errno == EINTR) continue;
      close(FDescriptor);
      FDescriptor = -1;
    }
  }
  ~TGuard() {
    if (FDescriptor >= 0) close(FDescriptor);
  }
  TGuard(const TGuard&) = delete;
  TGuard& operator=(const TGuard&) = delete;
  bool Held() const { return FDescriptor >= 0; }

private:
  int FDescriptor = -1;
};

// A write lock over the whole file, of an open file description: it keeps out every other
// opener, in this process too.
struct flock WholeFile() {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  return lock;
}

bool TakeWholeFileLock(int descriptor) {
  struct flock lock = WholeFile();
  return fcntl(descriptor, F_OFD_SETLK, &lock) == 0;
}

// Whether another open file description holds a lock on the file open on descriptor.
bool LockedByAnother(int descriptor) {
  struct flock lock = WholeFile();
  return fcntl(descriptor, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

// Whether the system says that nobody holds a lock on the file open on descriptor (not when it
// cannot say).
bool LockedByNobody(int descriptor) {
  struct flock lock = WholeFile();
  return fcntl(descriptor, F_OFD_GETLK, &lock) == 0 && lock.l_type == F_UNLCK;
}

// Removes the lock files of holders that ended without letting go (a halt, a kill): the user's
// own regular files named as IdentityLockFile names them that nobody holds locked, looked at
// again just before, while no opener is half-way. Nothing when an opener holds the guard now.
void RemoveDeadHoldersLockFiles() {
  std::string reason;
  const std::string folder = TOneCopy::InstanceFolder(reason);
  const TGuard alone(folder, LOCK_EX | LOCK_NB);
  if (!alone.Held()) return;
  DIR* directory = opendir(folder.c_str());
  if (!directory) return;
  while (const dirent* entry = readdir(directory)) {
    if (!IsIdentityLockName(entry->d_name)) continue;
    const std::string name = folder + entry->d_name;
    const int lockFile = open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (lockFile < 0) continue;
    struct stat status {}, named {};
    if (fstat(lockFile, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid() &&
        LockedByNobody(lockFile) && lstat(name.c_str(), &named) == 0 &&
        named.st_dev == status.st_dev && named.st_ino == status.st_ino)
      unlink(name.c_str());
    close(lockFile);
  }
  closedir(directory);
}

}  // namespace

bool TFileLock::HoldIdentity(int descriptor) {
  const std::string name = IdentityLockFile(descriptor);
  // The clearing of dead holders' lock files waits while this opener is half-way.
  const TGuard opening(name.empty() ? "" : FolderOf(name) + "/", LOCK_SH);
  int held = -1;
  // A lock file let go and removed by its holder between this open and the lock is no hold:
  // the name must still reach the file locked.
  for (int attempt = 0; !name.empty() && attempt < 10 && held < 0; ++attempt) {
    const int lockFile = open(name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lockFile < 0) break;  // no lock file to be had: the file's own lock holds alone
    if (!TakeWholeFileLock(lockFile)) {
      const bool taken = errno == EAGAIN || errno == EACCES;
      close(lockFile);
      if (taken) return false;
      break;
    }
    struct stat locked {}, named {};
    if (fstat(lockFile, &locked) == 0 && stat(name.c_str(), &named) == 0 &&
        locked.st_dev == named.st_dev && locked.st_ino == named.st_ino)
      held = lockFile;
    else
      close(lockFile);
  }
  ReleaseIdentity();
  FIdentityDescriptor = held;
  FIdentityFile = held >= 0 ? name : "";
  return true;
}

void TFileLock::ReleaseIdentity() {
  if (FIdentityDescriptor < 0) return;
  // Removed while still held: an opener that finds the file gone, or another in its place,
  // tries again. Only the file held is removed: one put in its place since is another's lock.
  struct stat held {}, named {};
  if (fstat(FIdentityDescriptor, &held) == 0 && lstat(FIdentityFile.c_str(), &named) == 0 &&
      held.st_dev == named.st_dev && held.st_ino == named.st_ino)
    unlink(FIdentityFile.c_str());
  close(FIdentityDescriptor);
  FIdentityDescriptor = -1;
  FIdentityFile.clear();
}

bool TFileLock::Lock(const std::string& fileName, std::string& reason) {
  Unlock();
  std::string target;
  reason = WriteTargetProblem(fileName, target);
  if (!reason.empty()) return false;
  // The name was looked at just now: a link put there since is not followed.
  const int descriptor = OpenRegularFile(target, O_RDWR | O_CREAT | O_NOFOLLOW);
  if (descriptor < 0) {
    reason = errno == EINVAL ? "not a regular file" : std::strerror(errno);
    return false;
  }
  if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    reason = errno == EWOULDBLOCK ? "the file is locked by another holder" : std::strerror(errno);
    close(descriptor);
    return false;
  }
  RemoveDeadHoldersLockFiles();
  if (!HoldIdentity(descriptor)) {
    reason = "the file is locked by another holder (under another name)";
    close(descriptor);
    return false;
  }
  FDescriptor = descriptor;
  FFileName = fileName;
  reason.clear();
  return true;
}

bool TFileLock::HeldByAnother(const std::string& fileName) {
  // The type is checked before any open, which for a FIFO would wait for a writer for good.
  struct stat status {};
  if (stat(fileName.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  // flock needs no write access, so a read-only project is tested as well.
  const int descriptor = OpenRegularFile(fileName, O_RDONLY);
  if (descriptor < 0) return false;
  bool held = flock(descriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  const std::string identity = held ? "" : IdentityLockFile(descriptor);
  close(descriptor);  // also lets go of the lock the test may have taken
  const int lockFile =
      identity.empty() ? -1 : open(identity.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (lockFile >= 0) {
    held = LockedByAnother(lockFile);
    close(lockFile);
  }
  return held;
}

TEntryIdentity TFileLock::Identity() const {
  struct stat status {};
  if (FDescriptor < 0 || fstat(FDescriptor, &status) != 0) return {};
  return EntryIdentityOf(status);
}

void TFileLock::Unlock() {
  ReleaseIdentity();
  if (FDescriptor >= 0) close(FDescriptor);  // closing the descriptor releases the lock
  FDescriptor = -1;
  FFileName.clear();
}

void TFileLock::ReplaceContent(const std::string& bytes,
                               const std::function<bool()>& beforeRename) {
  if (FDescriptor < 0) throw Exception("Cannot write file \"" + FFileName + "\": not locked");
  const std::string target = WriteTarget(FFileName);
  struct stat old {};
  if (fstat(FDescriptor, &old) != 0)
    throw Exception("Cannot write file \"" + FFileName + "\": " + std::strerror(errno));
  TNewFileAccess access;
  access.Mode = static_cast<int>(old.st_mode & 07777);
  access.Group = old.st_gid;
  int descriptor = -1;
  // The new content is locked before it can be seen and stays locked, as the held file: the
  // name always reaches a locked file.
  const int error = ReplaceFile(
      target, [&bytes](int to) { return WriteAll(to, bytes); }, access, beforeRename, &descriptor);
  if (error != 0)
    throw Exception("Cannot write file \"" + FFileName + "\": " + std::strerror(error));
  // The identity moves to the new content before the old content's descriptor is let go: while
  // this lock holds a file's identity the file stays open here, so its inode cannot be freed and
  // given to another's new file in the meantime.
  const int oldContent = FDescriptor;
  FDescriptor = descriptor;
  // The new content is a new file: nobody else can hold its identity. Were it refused all the
  // same, the old identity is let go rather than kept for a file no longer held.
  if (!HoldIdentity(FDescriptor)) ReleaseIdentity();
  close(oldContent);  // the old content, now nameless
}

std::string IdentityLockName(unsigned long long device, unsigned long long inode,
                             unsigned long long made) {
  char name[80];
  std::snprintf(name, sizeof name, "project-%llx-%llx-%llx.lock", device, inode, made);
  return name;
}
