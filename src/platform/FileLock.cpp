// The flock hold on an open project file and the replacement of its content under the lock.
#include "platform/FileLock.h"

#include <cerrno>
#include <cstdlib>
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
  const int descriptor = OpenRegularFile(target, O_RDWR | O_CREAT);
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

void TFileLock::Unlock() {
  if (FDescriptor >= 0) close(FDescriptor);  // closing the descriptor releases the lock
  FDescriptor = -1;
  FFileName.clear();
}

void TFileLock::ReplaceContent(const std::string& bytes) {
  if (FDescriptor < 0) throw Exception("Cannot write file \"" + FFileName + "\": not locked");
  const std::string target = WriteTarget(FFileName);
  std::string temporary = target + ".tmp-XXXXXX";
  const int descriptor = mkostemp(temporary.data(), O_CLOEXEC);
  const auto fail = [&](int error) {
    throw Exception("Cannot write file \"" + FFileName + "\": " + std::strerror(error));
  };
  if (descriptor < 0) fail(errno);
  struct stat old {};
  bool ok = fstat(FDescriptor, &old) == 0 && fchmod(descriptor, old.st_mode & 07777) == 0;
  // Locked before it gets the project's name, so the name never reaches an unlocked file.
  ok = ok && flock(descriptor, LOCK_EX | LOCK_NB) == 0;
  ok = ok && WriteAll(descriptor, bytes) && fsync(descriptor) == 0;
  ok = ok && rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) {
    const int error = errno;
    unlink(temporary.c_str());
    close(descriptor);
    fail(error);
  }
  SyncFolder(FolderOf(target));
  close(FDescriptor);  // the old content, now nameless
  FDescriptor = descriptor;
}
