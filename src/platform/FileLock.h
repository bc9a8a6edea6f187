// The exclusive hold on an open project file: an open descriptor locked with
// flock(LOCK_EX | LOCK_NB), and a lock on the file's identity (its device, inode and the time it
// was made) in the user's runtime folder, both kept for as long as the project is open.
#pragma once

#include <functional>
#include <string>

#include "platform/FileWrite.h"

// Keeps other openers out of a file. flock locks belong to the open file description, so a second
// TFileLock on the same file is refused whether it is in this process or another one. Where a
// file system hands another name of the same file (other capitals in a case-insensitive folder)
// a lock of its own, the lock on the file's identity still refuses it: a lock file named after
// the device, the inode and the time the file was made (so that an inode freed and given to a
// new file names another lock) in the folder TOneCopy::InstanceFolder gives, held with an open
// file description lock, and let go, and removed, before the file's own descriptor is closed.
class TFileLock {
public:
  TFileLock() = default;
  ~TFileLock() { Unlock(); }
  TFileLock(const TFileLock&) = delete;
  TFileLock& operator=(const TFileLock&) = delete;

  // Releases any file held, then opens the file for reading and writing (creating it, empty, when
  // missing) and locks it and its identity. False when it cannot be opened, is not a regular
  // file, is reached through another user's link (see WriteTargetProblem) or another holder has
  // it, or its identity, locked; the reason is then in reason. Never waits: a FIFO is refused, not
  // opened. Where the runtime folder cannot be had, the file's own lock holds alone.
  bool Lock(const std::string& fileName, std::string& reason);
  // Releases the file; errors are ignored. Nothing happens when none is held.
  void Unlock();
  bool Locked() const { return FDescriptor >= 0; }
  const std::string& FileName() const { return FFileName; }
  // Which file is held (its device and inode); not Known when none is.
  TEntryIdentity Identity() const;
  // Whether some other holder, in this process or another, has the existing file, or its
  // identity, locked now. False for a missing file, one that is not a regular file (checked
  // before opening, so a FIFO never blocks) or one that cannot be opened for reading.
  static bool HeldByAnother(const std::string& fileName);

  // Replaces the held file's whole content and keeps it locked throughout. The content goes to a
  // temporary file in the same folder, locked before it can be seen, flushed to disk and then
  // renamed over the file (ReplaceFile); only then is the old content's descriptor let go, and
  // the lock moves to the new file's identity. So a crash or a full disk leaves the
  // old file whole, and no other opener can slip in between: the name always reaches a locked
  // file. A link is followed and the file it names is replaced, as WriteTarget allows (never
  // another user's link, never a file that is not a regular one); the file keeps its permissions
  // and group (see TNewFileAccess).
  // beforeRename, when given, is asked last, once the new content is on disk: false keeps the old
  // file (and raises).
  // Raises Exception naming the file (the old file and the lock on it then stand). Must be Locked().
  void ReplaceContent(const std::string& bytes, const std::function<bool()>& beforeRename = {});

private:
  // Locks the identity of the file open on descriptor in place of the one held; false when
  // another holder has it.
  bool HoldIdentity(int descriptor);
  void ReleaseIdentity();

  int FDescriptor = -1;
  std::string FFileName;
  int FIdentityDescriptor = -1;  // the identity's lock file; -1 when none is held
  std::string FIdentityFile;
};
