// Whole-buffer writes and folder flushes shared by the settings store, the project file lock and
// the atomic file writer.
#include "platform/FileWrite.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool WriteAll(int descriptor, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = write(descriptor, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<std::size_t>(written);
  }
  return true;
}

void SyncFolder(const std::string& folder) {
  const int descriptor = open(folder.empty() ? "." : folder.c_str(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  fsync(descriptor);
  close(descriptor);
}

std::string FollowLinks(const std::string& fileName) {
  struct stat status {};
  if (lstat(fileName.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return fileName;
  char* resolved = realpath(fileName.c_str(), nullptr);
  if (!resolved) return fileName;
  std::string target = resolved;
  std::free(resolved);
  return target;
}

std::string FolderOf(const std::string& fileName) {
  const size_t slash = fileName.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : fileName.substr(0, slash);
}

int ReplaceFromTemporary(int descriptor, const std::string& temporary, const std::string& target,
                         const std::string& bytes, bool keepTargetMode) {
  struct stat old {};
  bool ok = !keepTargetMode || stat(target.c_str(), &old) != 0 ||
            fchmod(descriptor, old.st_mode & 07777) == 0;
  ok = ok && WriteAll(descriptor, bytes) && fsync(descriptor) == 0;
  int error = errno;
  if (close(descriptor) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && rename(temporary.c_str(), target.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    unlink(temporary.c_str());
    return error;
  }
  SyncFolder(FolderOf(target));
  return 0;
}
