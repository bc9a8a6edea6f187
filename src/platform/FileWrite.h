// Replacing a file in one step: whole-buffer writes, durable renames, the checks of a name before
// it is written, the acts on names the program makes itself (only ever on the user's own regular
// file, checked again just before the act), and the clearing of what saves that died left beside
// a file. Every place that renames, links, removes or writes a file is listed in FILE-ACTIONS.md.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/RaceStandIn.h"

// Writes every byte, retrying interrupted and partial writes. False (errno set) when the system
// refuses or makes no progress.
bool WriteAll(int descriptor, const std::string& bytes);

// Flushes a folder's entries to disk, which a rename needs to be durable; "" is the current folder.
// False (errno set) when the folder cannot be opened or flushed: the data are on disk already,
// only the rename may be lost should the system stop.
bool SyncFolder(const std::string& folder);
// What the last replacement whose folder could not be flushed after its rename had to say
// ("its folder /x could not be flushed to disk: Input/output error"), taken once: empty when
// none. The replacement itself stands and counts as done; a caller to whom its lasting matters (a
// save) takes this after it, having taken it once before.
std::string TakeUnsyncedFolder();
// A stand-in for the disk's flush of a folder, told the folder: false fails it with EIO, as a
// failing disk would; true flushes it. Only tests install one, for as long as the scope lives.
using TFolderSyncStandIn = std::function<bool(const std::string& folder)>;
class TFolderSyncScope {
public:
  explicit TFolderSyncScope(TFolderSyncStandIn standIn);
  ~TFolderSyncScope();
  TFolderSyncScope(const TFolderSyncScope&) = delete;
  TFolderSyncScope& operator=(const TFolderSyncScope&) = delete;

private:
  TFolderSyncStandIn FPrevious;
};

// Why a file may not be replaced under this name; empty when it may, with target set to the file
// that a replacement renames over: the name itself, or the file its links reach, so that a link
// stays in place. A link is followed only when its owner is the user or the superuser (the rule
// the system applies in shared sticky folders such as /tmp): another user's link may lead to any
// of the user's files; the same holds for a link among the folders the name goes through. A name
// that exists but is not a regular file (a device, a FIFO, a socket, a folder, or a link to one)
// is never replaced. A dangling link gives the name itself (a new file then takes its place).
std::string WriteTargetProblem(const std::string& fileName, std::string& target);
// The target as above; raises Exception "Cannot write file \"name\": " + the problem.
std::string WriteTarget(const std::string& fileName);

// The folder part of a name without its trailing "/": "." for a bare name, "/" for one in the root.
std::string FolderOf(const std::string& fileName);

// The most bytes a name in the folder may have, as its file system says (that of the nearest
// folder that stands, for one not made yet); NAME_MAX (255) where it cannot be asked.
std::size_t NameLimit(const std::string& folder);
// The most bytes a whole path in the folder may have (PATH_MAX less the ending NUL, 4,095 on
// Linux), as NameLimit asks.
std::size_t PathLimit(const std::string& folder);
// A name the program makes from the user's, fitted into room bytes: as it is when it fits, else
// its first bytes (never half a UTF-8 character), "-" and eight hexadecimal digits of a hash of
// the whole name, so that two long names cut alike still differ. A room of nine bytes or less
// leaves the name as it is.
std::string NameCutToFit(const std::string& name, std::size_t room);

// ---- Names the program makes itself (backups, temporaries, side files) ----

// Whose a user id is, as a person reads it: "user bob", or "user 1001" when it has no account.
std::string UserText(uid_t user);
// Why the program may not read, rename, remove or replace what stands under a name it makes
// itself: empty when nothing stands there or it is the user's own regular file; else what stands
// there and whose it is ("a symbolic link of user bob", "a file of user bob", "not a regular
// file"). A link is never followed, not even the user's own: these names are never links the
// program made.
std::string OwnFileProblem(const std::string& fileName);

// Which file stood under a name when it was looked at: its device and inode.
struct TEntryIdentity {
  bool Known = false;
  unsigned long long Device = 0, Inode = 0;
  bool operator==(const TEntryIdentity&) const = default;
};
// The identity of the file the status describes.
TEntryIdentity EntryIdentityOf(const struct stat& status);
// Reads the user's own regular file under the name (never through a link, never waiting on a
// FIFO): its content, at most maximumBytes, and which file it is. Empty on success, else why not
// (OwnFileProblem's reasons, "missing", or the system's).
std::string ReadOwnFile(const std::string& fileName, std::string& bytes, TEntryIdentity& identity,
                        size_t maximumBytes);
// The first count bytes of the user's own regular file (all of it when shorter), read as
// ReadOwnFile reads, whatever its size: what it starts with, told without reading it whole.
std::string ReadOwnFileStart(const std::string& fileName, std::string& bytes, size_t count);
// The check made just before a rename or a removal: whether the name still holds that file, the
// user's own regular one. With an unknown identity, whether it holds any regular file of the user.
bool StillHolds(const std::string& fileName, const TEntryIdentity& identity);
// Removes the user's own regular file under the name, checked just before (StillHolds). True when
// removed, or when nothing stands there; false (errno set: EPERM for what is not the user's own
// file, or not that one) when the name stands on.
bool RemoveOwnFile(const std::string& fileName, const TEntryIdentity& identity = {});
// Moves the user's own regular file (checked just before, StillHolds) to a name where nothing
// stands: never over another file (as CreateFileAtomic takes it, on any file system), and flushes
// both folders. False with errno set (EEXIST when the name is taken).
bool MoveOwnFileToFreeName(const std::string& from, const std::string& to,
                           const TEntryIdentity& identity = {});
// Moves the user's own regular file (checked just before, StillHolds) to the name: onto a free
// name only (MoveOwnFileToFreeName), or, with replace, over what stands there in one rename.
// Across file systems it is copied whole the way every file is written there (CreateFileAtomic,
// or ReplaceFile with replace: flushed to disk before it takes the name, with the permissions and
// group it had, on a file system that sets none as a new file is), and removed only once the copy
// stands. False (errno set: EPERM for what is not that file of the user's, EEXIST for a name
// taken, else the system's reason, "File too large", "No space left on device"), and then what
// stood under the name stands as it was and no part of a copy is left.
bool MoveOwnFile(const std::string& from, const std::string& to, const TEntryIdentity& identity,
                 bool replace);

// What the new file of a replacement is given besides its content.
struct TNewFileAccess {
  int Mode = -1;               // permissions; -1: those it was made with (the umask's)
  unsigned ModeLimit = 07777;  // and then no wider than these
  // The group it takes where the user may (a member of it, or the superuser); where the user may
  // not, its group permissions are cleared instead, so that no other group can read it. -1: the
  // group it was made with.
  long long Group = -1;
};
// The access for a file replacing target: an existing target's permissions and group pass on
// when keepTargetMode; a file written beside a project (boundedBy, the project file; empty for
// none) gets no wider permissions than the project and the project's group.
TNewFileAccess AccessFor(const std::string& target, bool keepTargetMode,
                         const std::string& boundedBy);

// Replaces target in one step with the content write puts on the descriptor, a piece at a time
// (false, errno set, when it failed). The new file's permissions are set as access says; where the
// file system sets none (it refuses chmod: ENOSYS, EPERM or EOPNOTSUPP, as FUSE mounts may), a
// file made no wider than asked is kept as made, and that is said once (TakeFileSystemNote);
// wider, it is refused. The new file is made unnamed in target's folder and locked
// (flock) before any name reaches it, written, flushed to disk, then named target + ".tmp-" and
// twelve lower-case hexadecimal digits and renamed over target while still locked, so that the
// clearing of dead saves' leftovers (RemoveStaleTemporaries) never takes a live one. Where that
// name would pass the file system's limit (NameLimit), target's name in it is cut to fit
// (NameCutToFit). (Where the file system makes no unnamed files, or links none to a name, it is
// made under that name and locked at once.) beforeRename, when given, is
// asked last: false keeps target as it is (ESTALE). On success 0, and the descriptor, still
// locked, is handed to kept when given (else closed); else the errno of the failure, with no
// temporary left and target as it was.
int ReplaceFile(const std::string& target, const std::function<bool(int descriptor)>& write,
                const TNewFileAccess& access, const std::function<bool()>& beforeRename = {},
                int* kept = nullptr);
// The same for a name where nothing may stand yet: the new file takes it only while it is free,
// never replacing what another writer put there meanwhile (EEXIST). On a file system with neither
// the no-replace rename nor links (FAT, some FUSE mounts), an empty file claims the name where
// none stands and the new file replaces it while it is still that one.
int CreateFileAtomic(const std::string& target, const std::function<bool(int descriptor)>& write,
                     const TNewFileAccess& access);

// A new, empty file for a writer that hands its temporary to another by name (the printer's
// pages): named as ReplaceFile names its temporaries (target's name cut to fit, ".tmp-" and twelve
// hexadecimal digits), made only where nothing stands, readable by the user alone, and locked
// (flock) on the descriptor returned, so that no clearing of leftovers (RemoveStaleTemporaries)
// takes it while the writer lives, and the next one removes it should the writer die. -1 (errno
// set) when none can be made; else name is set.
int CreateNamedTemporary(const std::string& target, std::string& name);

// What the file writer had to say once that nobody asked it (a file system that sets no
// permissions), taken once: empty when nothing is waiting. The program shows it as a note.
std::string TakeFileSystemNote();

// A stand-in for another program writing while a replacement is under way: called by ReplaceFile
// once the new content is on disk under its temporary name, just before the last look and the
// rename, for as long as the scope lives. Only tests install one.
class TReplaceRaceScope : public TRaceStandInScope {
public:
  explicit TReplaceRaceScope(TRaceStandIn meanwhile);
};

// The temporaries of this file that stand now, named as ReplaceFile names them (the name, cut to
// fit where it must, ".tmp-" and twelve lower-case hexadecimal digits): full names, sorted.
std::vector<std::string> TemporariesOf(const std::string& fileName);
// Removes what saves of this file that died part-way (killed, power lost) left beside it, and
// returns their names: regular files of the user, not reached through a link, among
// TemporariesOf(fileName), whose content starts with contentStart (after a UTF-8 byte-order
// mark), last written longer ago than any save takes (StaleTemporaryAge), and that no writer holds
// locked now. keep, when given, is asked last of each file that would go, open on its descriptor:
// true leaves it (a whole file the caller offers instead). Anything else is left alone.
std::vector<std::string> RemoveStaleTemporaries(const std::string& fileName,
                                                const std::string& contentStart,
                                                const std::function<bool(int descriptor)>& keep = {});
// The same for the temporaries in the folder of every name ofName takes (the temporary's name
// without ".tmp-" and its digits): the leftovers of files written under names of a pattern.
std::vector<std::string> RemoveStaleTemporariesIn(
    const std::string& folder, const std::function<bool(const std::string& name)>& ofName,
    const std::string& contentStart);
// Whether a writer holds the file under the name locked now: a replacement under way holds its
// temporary so until the rename (ReplaceFile). False when it cannot be opened.
bool HeldByWriter(const std::string& fileName);
// The whole content of the file open on descriptor, read from its start; false when it cannot
// be read or is larger than maximumBytes.
bool ReadDescriptor(int descriptor, std::string& bytes, std::size_t maximumBytes);
// Seconds after its last write from which a temporary may be a dead save's leftover.
constexpr long StaleTemporaryAge = 15 * 60;
