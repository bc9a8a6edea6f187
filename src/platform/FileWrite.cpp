// Replacing a file in one step under a lock, shared by the settings store, the project file lock
// and the atomic file writer, and the clearing of what dead saves left.
#include "platform/FileWrite.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <random>
#include <utility>
#include <vector>

#include "platform/Exception.h"
#include "platform/FileStamp.h"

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

namespace {

TFolderSyncStandIn& FolderSyncStandIn() {
  static TFolderSyncStandIn standIn;
  return standIn;
}

std::string& UnsyncedFolder() {
  static std::string said;
  return said;
}

// Flushes the folder a rename took place in; a failure is kept for TakeUnsyncedFolder.
void SyncFolderOfRename(const std::string& folder) {
  if (SyncFolder(folder)) return;
  UnsyncedFolder() = "its folder " + folder + " could not be flushed to disk: " +
                     std::strerror(errno);
}

}  // namespace

bool SyncFolder(const std::string& folder) {
  if (FolderSyncStandIn() && !FolderSyncStandIn()(folder.empty() ? "." : folder)) {
    errno = EIO;
    return false;
  }
  const int descriptor = open(folder.empty() ? "." : folder.c_str(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return false;
  const bool synced = fsync(descriptor) == 0;
  const int error = errno;
  close(descriptor);
  errno = error;
  return synced;
}

std::string TakeUnsyncedFolder() { return std::exchange(UnsyncedFolder(), {}); }

TFolderSyncScope::TFolderSyncScope(TFolderSyncStandIn standIn)
    : FPrevious(std::exchange(FolderSyncStandIn(), std::move(standIn))) {}

TFolderSyncScope::~TFolderSyncScope() { FolderSyncStandIn() = std::move(FPrevious); }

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

// A temporary's name is the target's, ".tmp-" and twelve lower-case hexadecimal digits: a form
// no name a user gives a file of theirs is likely to take ("X.pxp.tmp-backup", "X.pxp.tmp-1").
constexpr std::size_t TemporaryTailLength = 12;
constexpr char TemporaryDigits[] = "0123456789abcdef";

bool IsTemporaryTail(const std::string& tail) {
  return tail.size() == TemporaryTailLength &&
         tail.find_first_not_of(TemporaryDigits) == std::string::npos;
}

// What the names of target's temporaries start with: target and ".tmp-", or, where a name so long
// would pass the file system's limit, target's name cut to fit with its hash (NameCutToFit), so
// that a project of the longest name still saves.
std::string TemporaryPrefix(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t tail = std::char_traits<char>::length(".tmp-") + TemporaryTailLength;
  const std::size_t limit = NameLimit(FolderOf(target));
  const std::string name = target.substr(start);
  return target.substr(0, start) + (limit > tail ? NameCutToFit(name, limit - tail) : name) +
         ".tmp-";
}

// A name for a temporary of target.
std::string TemporaryName(const std::string& target) {
  static std::minstd_rand random(std::random_device{}());
  std::string tail(TemporaryTailLength, '0');
  for (char& c : tail) c = TemporaryDigits[random() % 16];
  return TemporaryPrefix(target) + tail;
}

// Whether the regular file open on descriptor is a save's leftover: older than a save takes, and
// holding what the saves write (checked last, as it reads).
bool LooksLikeLeftover(int descriptor, const struct stat& status, const std::string& contentStart) {
  timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  if (now.tv_sec - status.st_mtim.tv_sec < StaleTemporaryAge) return false;
  const std::string bom = "\xEF\xBB\xBF";
  std::string start(bom.size() + contentStart.size(), '\0');
  const ssize_t count = pread(descriptor, start.data(), start.size(), 0);
  if (count < 0) return false;
  start.resize(static_cast<std::size_t>(count));
  if (start.starts_with(bom)) start.erase(0, bom.size());
  return start.starts_with(contentStart);
}

// Removes the file when it is a dead save's leftover of the user that no writer holds locked,
// unless keep, asked last of the file open on its descriptor, would have it stay.
bool RemoveIfStale(const std::string& fileName, const std::string& contentStart,
                   const std::function<bool(int descriptor)>& keep) {
  const int descriptor = open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) return false;
  struct stat status {};
  struct stat now {};
  // Looked at again just before the removal: the name must still reach the file judged.
  const bool stale = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
                     status.st_uid == geteuid() && flock(descriptor, LOCK_EX | LOCK_NB) == 0 &&
                     LooksLikeLeftover(descriptor, status, contentStart) &&
                     !(keep && keep(descriptor)) && lstat(fileName.c_str(), &now) == 0 &&
                     S_ISREG(now.st_mode) && now.st_dev == status.st_dev &&
                     now.st_ino == status.st_ino && unlink(fileName.c_str()) == 0;
  close(descriptor);
  return stale;
}

// The entries of the folder that are temporaries (a name, ".tmp-" and twelve lower-case
// hexadecimal digits) whose name before ".tmp-" ofName takes; full names, sorted.
std::vector<std::string> TemporariesWhere(const std::string& folder,
                                          const std::function<bool(const std::string&)>& ofName) {
  DIR* directory = opendir(folder.c_str());
  if (!directory) return {};
  const std::size_t tail = std::char_traits<char>::length(".tmp-") + TemporaryTailLength;
  std::vector<std::string> found;
  while (const dirent* entry = readdir(directory)) {
    const std::string name = entry->d_name;
    if (name.size() > tail && name.compare(name.size() - tail, 5, ".tmp-") == 0 &&
        IsTemporaryTail(name.substr(name.size() - TemporaryTailLength)) &&
        ofName(name.substr(0, name.size() - tail)))
      found.push_back(folder + "/" + name);
  }
  closedir(directory);
  std::sort(found.begin(), found.end());
  return found;
}

std::vector<std::string> RemoveStale(const std::vector<std::string>& candidates,
                                     const std::string& contentStart,
                                     const std::function<bool(int descriptor)>& keep) {
  std::vector<std::string> removed;
  for (const std::string& name : candidates)
    if (RemoveIfStale(name, contentStart, keep)) removed.push_back(name);
  return removed;
}

// Another program's write racing with a replacement, for tests (TReplaceRaceScope).
TRaceStandIn& RaceStandIn() {
  static TRaceStandIn meanwhile;
  return meanwhile;
}

// The note of a file system that sets no permissions: made once, taken once.
struct TFileSystemNote {
  bool Made = false;
  std::string Text;
};
TFileSystemNote& FileSystemNote() {
  static TFileSystemNote note;
  return note;
}

std::string ModeText(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// Whether a failed chmod says the file system keeps no permissions of its own making, rather than
// that the file may not be changed.
bool SetsNoPermissions(int error) {
  return error == ENOSYS || error == EPERM || error == EOPNOTSUPP;
}

// Gives the new file open on descriptor its permissions and group; false (errno set) on failure.
// Where the file system sets none, note says so, for the writer to tell once the file is kept.
bool GiveAccess(int descriptor, const TNewFileAccess& access, const std::string& target,
                std::string& note) {
  struct stat made {};
  if (fstat(descriptor, &made) != 0) return false;
  mode_t mode = static_cast<mode_t>(access.Mode >= 0 ? access.Mode : made.st_mode & 07777);
  mode &= access.ModeLimit;
  // A group the user may not give the file could read it under the user's own group instead.
  if (access.Group >= 0 && static_cast<gid_t>(access.Group) != made.st_gid &&
      fchown(descriptor, static_cast<uid_t>(-1), static_cast<gid_t>(access.Group)) != 0)
    mode &= ~static_cast<mode_t>(S_IRWXG);
  if (fchmod(descriptor, mode) == 0) return true;
  const int error = errno;
  // A file system that keeps no permissions (a FUSE mount) gives every file the same ones: a file
  // made no wider than asked is as private as it can be made there.
  const mode_t asMade = made.st_mode & 07777;
  if (!SetsNoPermissions(error) || (asMade & ~mode) != 0) {
    errno = error;
    return false;
  }
  note = "The file system of " + FolderOf(target) + " sets no file permissions (" +
         std::strerror(error) + "): new files there keep the permissions it gives them (" +
         ModeText(asMade) + " for " + target + "), which are no wider than asked.";
  return true;
}

// Keeps the note of a file that was kept, the first one only.
void KeepNote(const std::string& text) {
  TFileSystemNote& note = FileSystemNote();
  if (text.empty() || note.Made) return;
  note.Made = true;
  note.Text = text;
}

// Whether a call failed because the file system does not have it (a FAT or FUSE mount): no
// no-replace rename (EINVAL), no links (EPERM), or the call not built in at all.
bool LacksCall(int error) {
  return error == EINVAL || error == ENOSYS || error == EPERM || error == EOPNOTSUPP;
}

// A new file for replacing target, locked, with no name yet (named false) where the file system
// allows and named is false on entry, else under a free temporary name. -1 (errno set) when none
// can be made.
int CreateLockedFile(const std::string& target, std::string& name, bool& named) {
  int descriptor = -1;
  if (!named) descriptor = open(FolderOf(target).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    if (!named && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return -1;
    named = true;
    for (int attempt = 0; attempt < 100; ++attempt) {
      name = TemporaryName(target);
      descriptor = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (descriptor >= 0 || errno != EEXIST) break;
    }
    if (descriptor < 0) return -1;
  }
  if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    if (named) unlink(name.c_str());
    close(descriptor);
    errno = error;
    return -1;
  }
  return descriptor;
}

// Gives the unnamed file open on descriptor a free temporary name beside target; false (errno
// set) when it cannot.
bool NameUnnamedFile(int descriptor, const std::string& target, std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = TemporaryName(target);
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    // Without /proc, only the privileged form links a descriptor.
    if (errno == ENOENT &&
        linkat(descriptor, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)
      return true;
    if (errno != EEXIST) return false;
  }
  return false;
}

// Hands the whole content of the file open on descriptor, from its start, to take a piece at a
// time; false (errno set) when a read fails or take refuses a piece.
bool ForEachPiece(int descriptor, const std::function<bool(const std::string& piece)>& take) {
  char buffer[65536];
  for (off_t at = 0;;) {
    const ssize_t count = pread(descriptor, buffer, sizeof buffer, at);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return false;
    if (count == 0) return true;
    if (!take(std::string(buffer, static_cast<std::size_t>(count)))) return false;
    at += count;
  }
}

// Copies the whole content open on from to the start of to; false (errno set) on failure.
bool CopyContent(int from, int to) {
  return ForEachPiece(from, [to](const std::string& piece) { return WriteAll(to, piece); });
}

// Where the file system made the unnamed file but links none to a name, its content goes to a
// named temporary instead, which then stands in for it on descriptor. False (errno set) when
// that cannot be done either.
bool CopyToNamedFile(int& descriptor, const std::string& target, const TNewFileAccess& access,
                     std::string& name, std::string& note) {
  if (!LacksCall(errno)) return false;
  bool named = true;
  const int copy = CreateLockedFile(target, name, named);
  if (copy < 0) return false;
  if (!GiveAccess(copy, access, target, note) || !CopyContent(descriptor, copy) || fsync(copy) != 0) {
    const int error = errno;
    unlink(name.c_str());
    close(copy);
    errno = error;
    return false;
  }
  close(descriptor);
  descriptor = copy;
  return true;
}

}  // namespace

std::string TakeFileSystemNote() { return std::exchange(FileSystemNote().Text, {}); }

TReplaceRaceScope::TReplaceRaceScope(TRaceStandIn meanwhile)
    : TRaceStandInScope(RaceStandIn(), std::move(meanwhile)) {}

std::vector<std::string> TemporariesOf(const std::string& fileName) {
  const std::string prefix = TemporaryPrefix(fileName);
  const std::string start = prefix.substr(fileName.rfind('/') + 1);
  // The name before ".tmp-": the prefix without it.
  const std::string target = start.substr(0, start.size() - 5);
  return TemporariesWhere(FolderOf(fileName),
                          [&target](const std::string& name) { return name == target; });
}

std::vector<std::string> RemoveStaleTemporaries(const std::string& fileName,
                                                const std::string& contentStart,
                                                const std::function<bool(int descriptor)>& keep) {
  return RemoveStale(TemporariesOf(fileName), contentStart, keep);
}

std::vector<std::string> RemoveStaleTemporariesIn(
    const std::string& folder, const std::function<bool(const std::string& name)>& ofName,
    const std::string& contentStart) {
  return RemoveStale(TemporariesWhere(folder, ofName), contentStart, {});
}

bool HeldByWriter(const std::string& fileName) {
  const int descriptor = open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) return false;
  const bool held = flock(descriptor, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(descriptor);  // lets go of the test's own lock too
  return held;
}

bool ReadDescriptor(int descriptor, std::string& bytes, std::size_t maximumBytes) {
  bytes.clear();
  return ForEachPiece(descriptor, [&](const std::string& piece) {
    bytes += piece;
    return bytes.size() <= maximumBytes;
  });
}

namespace {

// A link of another user (but the superuser) among the folders the name goes through: it may be
// pointed anywhere, as a link to the file itself may. Empty when there is none.
std::string ForeignLinkOnPath(const std::string& fileName) {
  for (size_t slash = fileName.find('/', 1); slash != std::string::npos;
       slash = fileName.find('/', slash + 1)) {
    const std::string folder = fileName.substr(0, slash);
    struct stat status {};
    // A folder that does not stand is named by the write itself.
    if (lstat(folder.c_str(), &status) != 0) return {};
    if (S_ISLNK(status.st_mode) && status.st_uid != geteuid() && status.st_uid != 0)
      return "the link " + folder + " belongs to another user, so it is not followed";
  }
  return {};
}

}  // namespace

std::string WriteTargetProblem(const std::string& fileName, std::string& target) {
  target = fileName;
  std::string name = fileName;
  for (int step = 0; step <= maxLinkSteps; ++step) {
    const std::string foreign = ForeignLinkOnPath(name);
    if (!foreign.empty()) return foreign;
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

namespace {

// What the folder's file system says of one of its limits (pathconf), fallback where it cannot
// be asked.
std::size_t FolderLimit(const std::string& folder, int which, std::size_t fallback) {
  std::string at = folder.empty() ? "." : folder;
  for (;;) {
    errno = 0;
    const long limit = pathconf(at.c_str(), which);
    if (limit > 0) return static_cast<std::size_t>(limit);
    // A folder not made yet will be made on the file system of the nearest one that stands.
    if (errno != ENOENT || at == "/" || at == ".") return fallback;
    at = FolderOf(at);
  }
}

}  // namespace

std::size_t NameLimit(const std::string& folder) {
  return FolderLimit(folder, _PC_NAME_MAX, NAME_MAX);
}

std::size_t PathLimit(const std::string& folder) {
  // The limit counts the NUL that ends a name handed to the system.
  return FolderLimit(folder, _PC_PATH_MAX, PATH_MAX) - 1;
}

std::string NameCutToFit(const std::string& name, std::size_t room) {
  constexpr std::size_t hashLength = 8;
  if (name.size() <= room || room <= hashLength + 1) return name;
  std::size_t keep = room - hashLength - 1;
  // Never half a UTF-8 character: the name is shown, and the rest of it would read as garbage.
  while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(ContentHash(name)));
  return name.substr(0, keep) + "-" + std::string(hash, hashLength);
}

TNewFileAccess AccessFor(const std::string& target, bool keepTargetMode,
                         const std::string& boundedBy) {
  TNewFileAccess access;
  struct stat status {};
  if (keepTargetMode && stat(target.c_str(), &status) == 0) {
    access.Mode = static_cast<int>(status.st_mode & 07777);
    access.Group = status.st_gid;
  }
  if (!boundedBy.empty() && stat(boundedBy.c_str(), &status) == 0) {
    access.ModeLimit = status.st_mode & 07777;
    access.Group = status.st_gid;
  }
  return access;
}

namespace {

// Renames from onto a name taken only while it is free, on a file system with neither the
// no-replace rename nor links: an empty file claims the name (made only where none stands), and
// from replaces it while it is still that file. False (errno set; EEXIST when the name was taken)
// otherwise, the empty file removed again.
bool ClaimThenRename(const std::string& from, const std::string& to) {
  const int claim = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (claim < 0) return false;
  struct stat status {};
  const bool seen = fstat(claim, &status) == 0;
  int error = errno;
  close(claim);
  const TEntryIdentity made = seen ? EntryIdentityOf(status) : TEntryIdentity{};
  if (seen) {
    error = EEXIST;  // another file put there meanwhile stands
    if (StillHolds(to, made)) {
      if (rename(from.c_str(), to.c_str()) == 0) return true;
      error = errno;
    }
  }
  if (made.Known) RemoveOwnFile(to, made);
  errno = error;
  return false;
}

// Gives the temporary the target's name: over what stands there, or only while the name is free.
bool RenameToTarget(const std::string& temporary, const std::string& target, bool replace) {
  if (replace) return rename(temporary.c_str(), target.c_str()) == 0;
  if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  if (!LacksCall(errno)) return false;
  // A file system without the no-replace rename: a new link fails where a name stands.
  if (link(temporary.c_str(), target.c_str()) == 0) {
    unlink(temporary.c_str());
    return true;
  }
  if (!LacksCall(errno)) return false;
  return ClaimThenRename(temporary, target);
}

int PutFile(const std::string& target, const std::function<bool(int descriptor)>& write,
            const TNewFileAccess& access, const std::function<bool()>& beforeRename, int* kept,
            bool replace) {
  std::string temporary;
  bool named = false;
  int descriptor = CreateLockedFile(target, temporary, named);
  if (descriptor < 0) return errno;
  std::string note;
  bool ok = GiveAccess(descriptor, access, target, note) && write(descriptor) &&
            fsync(descriptor) == 0;
  ok = ok && (named || NameUnnamedFile(descriptor, target, temporary) ||
              CopyToNamedFile(descriptor, target, access, temporary, note));
  named = named || ok;
  if (ok && RaceStandIn()) RaceStandIn()(target);
  if (ok && beforeRename && !beforeRename()) {
    ok = false;
    errno = ESTALE;
  }
  // The lock is held over the rename: a temporary that can be seen is always a locked one.
  ok = ok && RenameToTarget(temporary, target, replace);
  const int error = errno;
  if (!ok) {
    if (named) unlink(temporary.c_str());
    close(descriptor);
    return error;
  }
  // Said only of a file that was kept.
  KeepNote(note);
  SyncFolderOfRename(FolderOf(target));
  if (kept)
    *kept = descriptor;
  else
    close(descriptor);  // flushed already: the data are safe whatever close says
  return 0;
}

}  // namespace

int ReplaceFile(const std::string& target, const std::function<bool(int descriptor)>& write,
                const TNewFileAccess& access, const std::function<bool()>& beforeRename,
                int* kept) {
  return PutFile(target, write, access, beforeRename, kept, true);
}

int CreateFileAtomic(const std::string& target, const std::function<bool(int descriptor)>& write,
                     const TNewFileAccess& access) {
  return PutFile(target, write, access, {}, nullptr, false);
}

int CreateNamedTemporary(const std::string& target, std::string& name) {
  bool named = true;
  const int descriptor = CreateLockedFile(target, name, named);
  if (descriptor >= 0 && fchmod(descriptor, 0600) != 0 && !SetsNoPermissions(errno)) {
    const int error = errno;
    unlink(name.c_str());
    close(descriptor);
    errno = error;
    return -1;
  }
  return descriptor;
}

// ---- Names the program makes itself ----

std::string UserText(uid_t user) {
  passwd entry {};
  passwd* found = nullptr;
  std::vector<char> buffer(16384);
  if (getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
    return std::string("user ") + found->pw_name;
  return "user " + std::to_string(user);
}

namespace {

std::string EntryProblem(const struct stat& status) {
  const bool own = status.st_uid == geteuid();
  if (S_ISLNK(status.st_mode))
    return own ? "a symbolic link" : "a symbolic link of " + UserText(status.st_uid);
  if (!S_ISREG(status.st_mode)) return "not a regular file";
  return own ? "" : "a file of " + UserText(status.st_uid);
}

}  // namespace

TEntryIdentity EntryIdentityOf(const struct stat& status) {
  return {true, static_cast<unsigned long long>(status.st_dev),
          static_cast<unsigned long long>(status.st_ino)};
}

std::string OwnFileProblem(const std::string& fileName) {
  struct stat status {};
  if (lstat(fileName.c_str(), &status) != 0) return errno == ENOENT ? "" : std::strerror(errno);
  return EntryProblem(status);
}

namespace {

// ReadOwnFile, or, when !whole, its first maximumBytes bytes whatever its size.
std::string ReadOwn(const std::string& fileName, std::string& bytes, TEntryIdentity& identity,
                    size_t maximumBytes, bool whole) {
  bytes.clear();
  identity = {};
  const int descriptor = open(fileName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    if (errno == ENOENT) return "missing";
    // O_NOFOLLOW refuses a link with ELOOP: say what it is instead.
    const std::string problem = OwnFileProblem(fileName);
    return problem.empty() ? std::strerror(errno) : problem;
  }
  struct stat status {};
  std::string problem =
      fstat(descriptor, &status) == 0 ? EntryProblem(status) : std::strerror(errno);
  if (whole && problem.empty() && static_cast<unsigned long long>(status.st_size) > maximumBytes)
    problem = "larger than a project may be";
  char buffer[65536];
  while (problem.empty()) {
    const std::size_t room =
        whole ? sizeof buffer : std::min(sizeof buffer, maximumBytes - bytes.size());
    const ssize_t count = read(descriptor, buffer, room);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) problem = std::strerror(errno);
    if (count <= 0) break;
    bytes.append(buffer, static_cast<size_t>(count));
    if (bytes.size() > maximumBytes) problem = "larger than a project may be";
    if (!whole && bytes.size() == maximumBytes) break;
  }
  close(descriptor);
  if (problem.empty()) identity = EntryIdentityOf(status);
  else bytes.clear();
  return problem;
}

}  // namespace

std::string ReadOwnFile(const std::string& fileName, std::string& bytes, TEntryIdentity& identity,
                        size_t maximumBytes) {
  return ReadOwn(fileName, bytes, identity, maximumBytes, true);
}

std::string ReadOwnFileStart(const std::string& fileName, std::string& bytes, size_t count) {
  TEntryIdentity identity;
  return ReadOwn(fileName, bytes, identity, count, false);
}

bool StillHolds(const std::string& fileName, const TEntryIdentity& identity) {
  struct stat status {};
  if (lstat(fileName.c_str(), &status) != 0 || !EntryProblem(status).empty()) return false;
  return !identity.Known || EntryIdentityOf(status) == identity;
}

bool RemoveOwnFile(const std::string& fileName, const TEntryIdentity& identity) {
  struct stat status {};
  if (lstat(fileName.c_str(), &status) != 0) return errno == ENOENT;
  if (!StillHolds(fileName, identity)) {
    errno = EPERM;
    return false;
  }
  return unlink(fileName.c_str()) == 0 || errno == ENOENT;
}

bool MoveOwnFileToFreeName(const std::string& from, const std::string& to,
                           const TEntryIdentity& identity) {
  if (!StillHolds(from, identity)) {
    errno = EPERM;
    return false;
  }
  if (!RenameToTarget(from, to, false)) return false;
  SyncFolderOfRename(FolderOf(to));
  if (FolderOf(from) != FolderOf(to)) SyncFolderOfRename(FolderOf(from));
  return true;
}

namespace {

// Copies the user's own regular file, the one judged, whole to the name on another file system,
// as every file is written there (ReplaceFile or CreateFileAtomic: flushed to disk before it takes
// the name, with the permissions and group it had), then removes it, looked at again. False
// (errno set) when either fails; what stood under to stands then, and no part of a copy.
bool CopyOwnFileAcross(const std::string& from, const std::string& to, const TEntryIdentity& identity,
                       bool replace) {
  const int source = open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (source < 0) return false;
  struct stat status {};
  if (fstat(source, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != geteuid() ||
      (identity.Known && !(EntryIdentityOf(status) == identity))) {
    close(source);
    errno = EPERM;
    return false;
  }
  TNewFileAccess access;
  access.Mode = static_cast<int>(status.st_mode & 07777);
  access.Group = status.st_gid;
  const auto copy = [source](int descriptor) { return CopyContent(source, descriptor); };
  const int error = replace ? ReplaceFile(to, copy, access) : CreateFileAtomic(to, copy, access);
  close(source);
  if (error != 0) {
    errno = error;
    return false;
  }
  return RemoveOwnFile(from, EntryIdentityOf(status));
}

}  // namespace

bool MoveOwnFile(const std::string& from, const std::string& to, const TEntryIdentity& identity,
                 bool replace) {
  if (!StillHolds(from, identity)) {
    errno = EPERM;
    return false;
  }
  if (!replace && MoveOwnFileToFreeName(from, to, identity)) return true;
  if (replace && rename(from.c_str(), to.c_str()) == 0) {
    SyncFolderOfRename(FolderOf(to));
    if (FolderOf(from) != FolderOf(to)) SyncFolderOfRename(FolderOf(from));
    return true;
  }
  if (errno != EXDEV) return false;
  return CopyOwnFileAcross(from, to, identity, replace);
}
