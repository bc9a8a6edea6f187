// A project's backup files: the mark that tells which project file a backup's changes were made
// to, the names a backup may take (beside the project, or beside the user's settings), the
// backups one copy writes and removes, and their recovery when the project opens.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/FileStamp.h"
#include "platform/FileWrite.h"
#include "project/Futils.h"

// What a backup says of itself in the line after its header: "BackupOf=" and the hash of the
// project file as the copy that wrote it had read or saved it, " refused" when it was written
// because a save over a file changed on disk was refused, and " Whole=" and the hash of the
// project text it holds, so that a backup cut short anywhere (even between two lines) is told
// from a whole one. Backups written before the last part was added lack it. The reader takes
// the line as a header key and ignores it.
struct TBackupMark {
  bool Present = false;
  uint64_t Base = 0;  // ContentHash of the project file the changes were made to
  bool Refused = false;
  bool HasWhole = false;
  uint64_t Whole = 0;  // ContentHash of the backup's text without the mark
};

// The project text with the mark put in after its first line (none when base is 0: no project
// file was read).
std::string MarkedBackupText(const std::string& projectBytes, uint64_t base, bool refused);
TBackupMark ReadBackupMark(const std::string& backupBytes);
// The project text of a backup: its bytes without the mark.
std::string UnmarkedBackupText(const std::string& backupBytes);
// Whether the bytes are a whole backup as this version writes one: a mark with its Whole= hash,
// and just the text that hash was taken of.
bool IsWholeBackup(const std::string& backupBytes);
// Whether a file's first MarkedStartBytes bytes could start a whole backup: the project header
// line and a mark with its Whole= hash. So a file that cannot be one is never read whole.
bool MayBeWholeBackup(const std::string& start);
constexpr std::size_t MarkedStartBytes = 256;

// The names a backup may take beside the project: BesideBackupFileName (Futils.h).
// Where a backup goes when the project's folder takes none: "backups/" in the user's settings
// folder (a folder only the user can open), named after the project, a hash of its full name (so
// that projects of one name in other folders keep apart) and a number no backup there holds:
// "<name>-<8 hex digits>-<n>.pxp", so that it opens as a project.
std::string FallbackBackupFolder();
std::string FallbackBackupFileName(const std::string& projectFile, int number);
// Every backup the project has, in the order they are offered: beside it (each name followed by
// the whole backups left under its temporaries' names by a write killed before its rename: the
// changes are there alone), then in the fallback place (those whose header names this project
// file, the older unnumbered form included).
std::vector<std::string> ListProjectBackups(const std::string& projectFile);

// The backups one copy of the program writes for one project, and which of them are its own.
class TBackupKeeper {
public:
  // Writes text as this copy's backup of projectFile: over the one this copy wrote last while it
  // still holds what was written, else under the first name beside the project that holds
  // nothing, or nothing unsaved (just the project file as this copy read it, disk). A name that
  // holds another copy's changes, or anything but the user's own regular file, is passed by:
  // never replaced. Where no name beside the project can be written, the backup goes to the
  // fallback place. Each file is looked at again just before it is replaced. New files get no
  // wider permissions than the project file and its group. Returns the file written; raises
  // Exception naming both places when neither took it.
  std::string Write(const std::string& projectFile, const std::string& text,
                    const TFileStamp& disk);
  // Removes the backup this copy wrote last while it holds what was written or just the project
  // file, and the backup "<file>.bku" when it holds just the project file (disk): one that holds
  // another copy's changes stays, for the next opening to offer.
  void RemoveOwn(const std::string& projectFile, const TFileStamp& disk);
  // The file this copy wrote last; empty when none.
  const std::string& Written() const { return FWritten; }

private:
  // Whether this copy may replace what stands under the name: nothing, its own last backup as
  // written, or a backup of nothing unsaved. identity: the file standing there, when one does.
  bool MayReplace(const std::string& name, const TFileStamp& disk, TEntryIdentity& identity) const;
  // Writes the text under the name: 0, or the errno of the failure (EEXIST, ESTALE: the name was
  // taken, or changed, meanwhile).
  int Put(const std::string& name, const std::string& text, const std::string& projectFile,
          const TEntryIdentity& identity) const;
  bool Took(const std::string& name, const std::string& text, const std::string& projectFile,
            const TFileStamp& disk, int& error);

  std::string FWritten;
  TFileStamp FStamp;  // FWritten as this copy last wrote it
};

// What the backup check before an opening decided.
enum class TBackupOutcome {
  Open,       // the open goes on (openInstead may name another file to open)
  Cancelled,  // the user cancelled the open
  LeftApart,  // a backup and the project file each hold changes the other lacks, and both were
              // left as they are: the open does not go on, and work stays unsaved
};

// Offers what the backups left by earlier sessions hold (ListProjectBackups, each in turn),
// before the project file is opened. A backup name that holds anything but the user's own
// regular file is neither read, reloaded nor removed: the message says what and whose it is, and
// the project opens as it stands. When a backup is to be opened as a project of its own, one
// beside the project is moved to a free name there ("<name> backup.pxp", "<name> backup 2.pxp",
// ...), one in the fallback place opens where it is; either is returned in openInstead. Each file
// acted on is compared again just before the act: a project file changed while a question was
// open is not replaced (both are left apart). A reload the file system refuses (a read-only
// folder) is said with its reason, and the project opens as it stands, the backup kept. A backup
// too large to read is judged by its date alone and may be removed, never reloaded. workInBackup
// tells whether a backup holds changes the project file lacks and is left so: set while a
// question offering such a backup is open (a halt then leaves it), and kept when the backup
// stays (left apart, or its reload refused). Raises Exception on a failed file operation.
TBackupOutcome CheckBackupFile(const std::string& projectFile, std::string& openInstead,
                               bool& workInBackup);
