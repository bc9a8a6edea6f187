// A project's backup file: the mark that tells which project file its changes were made to, the
// place it falls back to beside the user's settings, and its recovery when the project opens.
#pragma once

#include <cstdint>
#include <string>

// What a backup says of itself in the line after its header: "BackupOf=" and the hash of the
// project file as the copy that wrote it had read or saved it, and " refused" when it was written
// because a save over a file changed on disk was refused. The reader takes the line as a header
// key and ignores it.
struct TBackupMark {
  bool Present = false;
  uint64_t Base = 0;  // ContentHash of the project file the changes were made to
  bool Refused = false;
};

// The project text with the mark put in after its first line (none when base is 0: no project
// file was read).
std::string MarkedBackupText(const std::string& projectBytes, uint64_t base, bool refused);
TBackupMark ReadBackupMark(const std::string& backupBytes);
// The project text of a backup: its bytes without the mark.
std::string UnmarkedBackupText(const std::string& backupBytes);

// Where a backup goes when it cannot stand beside the project (a folder that takes no new file,
// another user's link under its name): "backups/" in the user's settings folder, named after the
// project and a hash of its full name, so that projects of one name in other folders keep apart,
// with the extension ".pxp", so that it opens as a project.
std::string FallbackBackupFileName(const std::string& projectFile);

// What the backup check before an opening decided.
enum class TBackupOutcome {
  Open,       // the open goes on (openInstead may name another file to open)
  Cancelled,  // the user cancelled the open
  LeftApart,  // the backup and the project file each hold changes the other lacks, and both
              // were left as they are: the open does not go on, and work stays unsaved
};

// Offers what a backup left by an earlier session holds, before the project file is opened.
// When the backup is to be opened as a project of its own, it is moved to a free name beside the
// project ("<name> backup.pxp", "<name> backup 2.pxp", ...), which is returned in openInstead.
// Raises Exception on a failed file operation.
TBackupOutcome CheckBackupFile(const std::string& projectFile, std::string& openInstead);
