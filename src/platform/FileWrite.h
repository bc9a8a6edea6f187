// Replacing a file in one step: whole-buffer writes, durable renames, the checks of a name before
// it is written, and the clearing of what saves that died left beside a file.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Writes every byte, retrying interrupted and partial writes. False (errno set) when the system
// refuses or makes no progress.
bool WriteAll(int descriptor, const std::string& bytes);

// Flushes a folder's entries to disk, which a rename needs to be durable; "" is the current folder.
// Failures are ignored: the data are safe already, only the rename may be lost.
void SyncFolder(const std::string& folder);

// Why a file may not be replaced under this name; empty when it may, with target set to the file
// that a replacement renames over: the name itself, or the file its links reach, so that a link
// stays in place. A link is followed only when its owner is the user or the superuser (the rule
// the system applies in shared sticky folders such as /tmp): another user's link may lead to any
// of the user's files. A name that exists but is not a regular file (a device, a FIFO, a socket,
// a folder, or a link to one) is never replaced. A dangling link gives the name itself (a new file
// then takes its place).
std::string WriteTargetProblem(const std::string& fileName, std::string& target);
// The target as above; raises Exception "Cannot write file \"name\": " + the problem.
std::string WriteTarget(const std::string& fileName);

// The folder part of a name without its trailing "/": "." for a bare name, "/" for one in the root.
std::string FolderOf(const std::string& fileName);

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
// (false, errno set, when it failed). The new file is made unnamed in target's folder and locked
// (flock) before any name reaches it, written, flushed to disk, then named target + ".tmp-" and
// twelve lower-case hexadecimal digits and renamed over target while still locked, so that the
// clearing of dead saves' leftovers (RemoveStaleTemporaries) never takes a live one. (Where the file system makes
// no unnamed files, it is made under that name and locked at once.) beforeRename, when given, is
// asked last: false keeps target as it is (ESTALE). On success 0, and the descriptor, still
// locked, is handed to kept when given (else closed); else the errno of the failure, with no
// temporary left and target as it was.
int ReplaceFile(const std::string& target, const std::function<bool(int descriptor)>& write,
                const TNewFileAccess& access, const std::function<bool()>& beforeRename = {},
                int* kept = nullptr);

// Removes what saves of this file that died part-way (killed, power lost) left beside it, and
// returns their names: regular files of the user, not reached through a link, named fileName +
// ".tmp-" and twelve lower-case hexadecimal digits as ReplaceFile names them, whose content
// starts with contentStart (after a UTF-8 byte-order mark), last written longer ago than any save
// takes (StaleTemporaryAge), and that no writer holds locked now. Anything else is left alone.
std::vector<std::string> RemoveStaleTemporaries(const std::string& fileName,
                                                const std::string& contentStart);
// Seconds after its last write from which a temporary may be a dead save's leftover.
constexpr long StaleTemporaryAge = 15 * 60;
