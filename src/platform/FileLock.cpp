// The flock hold on an open project file and the replacement of its content under the lock.
#include "platform/FileLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Exception.h"
#include "platform/FileWrite.h"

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

}  // namespace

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
  const bool held = flock(descriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(descriptor);  // also lets go of the lock the test may have taken
  return held;
}

TEntryIdentity TFileLock::Identity() const {
  struct stat status {};
  if (FDescriptor < 0 || fstat(FDescriptor, &status) != 0) return {};
  return EntryIdentityOf(status);
}

void TFileLock::Unlock() {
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
  close(FDescriptor);  // the old content, now nameless
  FDescriptor = descriptor;
}
