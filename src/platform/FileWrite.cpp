// Whole-buffer writes and folder flushes shared by the settings store, the project file lock and
// the atomic file writer.
#include "platform/FileWrite.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/Exception.h"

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

namespace {

// The most links one name may pass through, as the system allows before it gives ELOOP.
constexpr int maxLinkSteps = 40;

// The link's destination as a name; relative destinations start from the link's folder. Empty
// (errno set) when it cannot be read.
std::string LinkDestination(const std::string& link) {
  std::string destination(PATH_MAX, '\0');
  const ssize_t length = readlink(link.c_str(), destination.data(), destination.size());
  if (length < 0) return {};
  destination.resize(static_cast<size_t>(length));
  if (destination.empty() || destination[0] == '/') return destination;
  return FolderOf(link) + "/" + destination;
}

// Whether the tail after ".tmp-" is one the writers make: mkstemp's six letters or digits, or
// the one to four digits of a numbered temporary.
bool IsTemporaryTail(const std::string& tail) {
  const auto all = [&](int (*test)(int)) {
    for (const unsigned char c : tail)
      if (!test(c)) return false;
    return true;
  };
  return (tail.size() == 6 && all(isalnum)) ||
         (!tail.empty() && tail.size() <= 4 && all(isdigit));
}

// Removes the file when it is a regular file of the user that no writer holds locked.
void RemoveIfStale(const std::string& fileName) {
  const int descriptor = open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) return;
  struct stat status {};
  if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid() &&
      flock(descriptor, LOCK_EX | LOCK_NB) == 0)
    unlink(fileName.c_str());
  close(descriptor);
}

}  // namespace

void RemoveStaleTemporaries(const std::string& fileName) {
  const std::string folder = FolderOf(fileName);
  const size_t slash = fileName.rfind('/');
  const std::string prefix =
      (slash == std::string::npos ? fileName : fileName.substr(slash + 1)) + ".tmp-";
  DIR* directory = opendir(folder.c_str());
  if (!directory) return;
  std::vector<std::string> stale;
  while (const dirent* entry = readdir(directory)) {
    const std::string name = entry->d_name;
    if (name.starts_with(prefix) && IsTemporaryTail(name.substr(prefix.size())))
      stale.push_back(folder + "/" + name);
  }
  closedir(directory);
  for (const std::string& name : stale) RemoveIfStale(name);
}

std::string WriteTargetProblem(const std::string& fileName, std::string& target) {
  target = fileName;
  std::string name = fileName;
  for (int step = 0; step <= maxLinkSteps; ++step) {
    struct stat status {};
    // A missing name, or a dangling link, is replaced by the new file itself.
    if (lstat(name.c_str(), &status) != 0) return errno == ENOENT ? "" : std::strerror(errno);
    if (S_ISREG(status.st_mode)) {
      target = name;
      return {};
    }
    if (!S_ISLNK(status.st_mode)) return "not a regular file";
    if (status.st_uid != geteuid() && status.st_uid != 0)
      return "the link " + name + " belongs to another user, so it is not followed";
    name = LinkDestination(name);
    if (name.empty()) return std::strerror(errno);
  }
  return std::strerror(ELOOP);
}

std::string WriteTarget(const std::string& fileName) {
  std::string target;
  const std::string problem = WriteTargetProblem(fileName, target);
  if (!problem.empty()) throw Exception("Cannot write file \"" + fileName + "\": " + problem);
  return target;
}

std::string FolderOf(const std::string& fileName) {
  const size_t slash = fileName.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : fileName.substr(0, slash);
}

int ReplaceFromTemporary(int descriptor, const std::string& temporary, const std::string& target,
                         const std::string& bytes, bool keepTargetMode, unsigned modeLimit) {
  return ReplaceFromTemporary(
      descriptor, temporary, target, [&bytes](int to) { return WriteAll(to, bytes); },
      keepTargetMode, modeLimit);
}

int ReplaceFromTemporary(int descriptor, const std::string& temporary, const std::string& target,
                         const std::function<bool(int descriptor)>& write, bool keepTargetMode,
                         unsigned modeLimit) {
  struct stat mode {};
  const bool keepOld = keepTargetMode && stat(target.c_str(), &mode) == 0;
  bool ok = keepOld || fstat(descriptor, &mode) == 0;
  const mode_t wanted = mode.st_mode & 07777 & modeLimit;
  ok = ok && ((!keepOld && wanted == (mode.st_mode & 07777)) || fchmod(descriptor, wanted) == 0);
  ok = ok && write(descriptor) && fsync(descriptor) == 0;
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
