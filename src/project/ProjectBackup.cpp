// The project's backup file: its mark, its fallback place and its recovery at opening.
#include "project/ProjectBackup.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "platform/FileStamp.h"
#include "platform/Registry.h"
#include "project/Futils.h"
#include "project/ProjectLife.h"
#include "project/Sutils.h"
#include "project/Utils.h"

namespace {

const char* const MarkKey = "BackupOf=";
const char* const RefusedWord = " refused";

// Where the line after the header starts and ends (its line end included); npos when the text
// has a single line.
struct TSecondLine {
  std::size_t Start = std::string::npos;
  std::size_t End = std::string::npos;
};

TSecondLine SecondLine(const std::string& bytes) {
  TSecondLine line;
  const std::size_t first = bytes.find('\n');
  if (first == std::string::npos) return line;
  line.Start = first + 1;
  const std::size_t next = bytes.find('\n', line.Start);
  line.End = next == std::string::npos ? bytes.size() : next + 1;
  return line;
}

std::string HexText(uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

void RemoveOrRaise(const std::string& fileName, const std::string& message) {
  if (!RemoveFileIfPresent(fileName)) throw Exception(message);
}

bool AskToRemove(const std::string& question) {
  return ShowMessageDlg(question, mtConfirmation, mbYes | mbCancel, {}, mrNone, 0,
                        BackupFileHelp) == mrYes;
}

// Whole minutes by which the backup is newer, halves to even.
long long MinutesNewer(double backupDate, double projectDate) {
  return std::llrint((backupDate - projectDate) * 24 * 60);
}

// Moves the file to the name unless something stands there; false (errno set) when not moved.
bool MoveToFreeName(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the no-replace rename: a new link fails where a name stands.
  return link(from.c_str(), to.c_str()) == 0 && unlink(from.c_str()) == 0;
}

// Moves the backup to the first free "<name> backup[ n].pxp" beside the project; its name.
std::string MoveBackupToOwnProject(const std::string& backup, const std::string& projectFile) {
  const std::string stem = ChangeFileExt(projectFile, "") + " backup";
  for (int number = 1; number < 1000; ++number) {
    const std::string name = stem + (number == 1 ? "" : " " + IntToStr(number)) + ".pxp";
    if (MoveToFreeName(backup, name)) return name;
    if (errno != EEXIST) break;
  }
  throw Exception("Unable to rename backup file!");
}

// Whether the backup and the project file each hold changes the other lacks, so that reloading
// the backup or removing it would lose work. By the mark where the backup has one: its changes
// were made to another project file than the one standing now. Without a mark, by the dates: the
// project file was written after the backup.
bool Diverged(const std::string& backupBytes, const std::string& projectBytes,
              const TBackupMark& mark, double backupDate, double projectDate) {
  if (UnmarkedBackupText(backupBytes) == projectBytes) return false;
  if (mark.Present) return ContentHash(projectBytes) != mark.Base;
  return projectDate > backupDate;
}

// The backup and the project file went apart: neither may replace the other. Yes moves the
// backup to a project of its own (its name returned); Cancel, and an unattended run, leave both.
std::string OfferBackupAsOwnProject(const std::string& file, const std::string& backup,
                                    const TBackupMark& mark) {
  const std::string why =
      mark.Refused ? "it was written when a save was refused because the project file had been "
                     "changed on disk by another program"
                   : "the project file was changed after the changes in the backup were made";
  const std::string text =
      "The backup file " + backup + " holds changes that were never saved to the project file " +
      file + ", and the project file holds changes that are not in the backup: " + why +
      ".\r\rReloading the backup would lose the changes in the project file; removing it would "
      "lose the changes in the backup.\r\rYes opens the backup as a project of its own beside the "
      "project file; Cancel leaves both files as they are and does not open the project.";
  if (ShowMessageDlg(text, mtWarning, mbYes | mbCancel, {}, mrNone, 0, BackupFileHelp, mrCancel) !=
      mrYes)
    return {};
  return MoveBackupToOwnProject(backup, file);
}

}  // namespace

std::string MarkedBackupText(const std::string& projectBytes, uint64_t base, bool refused) {
  const TSecondLine line = SecondLine(projectBytes);
  if (base == 0 || line.Start == std::string::npos) return projectBytes;
  std::string text = projectBytes;
  text.insert(line.Start,
              std::string(MarkKey) + HexText(base) + (refused ? RefusedWord : "") + "\r\n");
  return text;
}

TBackupMark ReadBackupMark(const std::string& backupBytes) {
  TBackupMark mark;
  const TSecondLine line = SecondLine(backupBytes);
  if (line.Start == std::string::npos ||
      backupBytes.compare(line.Start, std::char_traits<char>::length(MarkKey), MarkKey) != 0)
    return mark;
  const std::string value = Trim(backupBytes.substr(
      line.Start + std::char_traits<char>::length(MarkKey),
      line.End - line.Start - std::char_traits<char>::length(MarkKey)));
  char* end = nullptr;
  mark.Base = std::strtoull(value.c_str(), &end, 16);
  mark.Present = end == value.c_str() + 16;
  mark.Refused = mark.Present && std::string(end) == RefusedWord;
  return mark;
}

std::string UnmarkedBackupText(const std::string& backupBytes) {
  if (!ReadBackupMark(backupBytes).Present) return backupBytes;
  const TSecondLine line = SecondLine(backupBytes);
  return backupBytes.substr(0, line.Start) + backupBytes.substr(line.End);
}

std::string FallbackBackupFileName(const std::string& projectFile) {
  const uint64_t place = ContentHash(projectFile);
  return UserStoreFolder() + "backups/" + ChangeFileExt(ExtractFileName(projectFile), "") + "-" +
         HexText(place).substr(0, 8) + ".pxp";
}

TBackupOutcome CheckBackupFile(const std::string& file, std::string& openInstead) {
  openInstead.clear();
  const std::string backup = ProjectBackupFileName(file);
  const double backupDate = GetFileDateTime(backup);
  const double projectDate = GetFileDateTime(file);
  if (backupDate < 0) return TBackupOutcome::Open;
  if (backupDate == 0) {
    if (!AskToRemove("Remove undated backup file?")) return TBackupOutcome::Cancelled;
    RemoveOrRaise(backup, "Unable to remove backup file!");
    return TBackupOutcome::Open;
  }
  if (projectDate < 0) {
    ShowMessageDlg("Using existing backup file!", mtInformation, mbOK, {}, mrNone, 0,
                   BackupFileHelp);
    if (std::rename(backup.c_str(), file.c_str()) != 0)
      throw Exception("Unable to rename backup file!");
    return TBackupOutcome::Open;
  }
  // A backup or project too large to read is judged by the dates alone, as before any mark.
  std::string backupBytes, projectBytes;
  const bool read = ReadRegularFile(backup, backupBytes, MaxTextFileBytes) &&
                    ReadRegularFile(file, projectBytes, MaxTextFileBytes);
  const TBackupMark mark = read ? ReadBackupMark(backupBytes) : TBackupMark{};
  if (read && Diverged(backupBytes, projectBytes, mark, backupDate, projectDate)) {
    openInstead = OfferBackupAsOwnProject(file, backup, mark);
    return openInstead.empty() ? TBackupOutcome::LeftApart : TBackupOutcome::Open;
  }
  // A marked backup whose project file still holds what its changes were made to is the newer,
  // whatever the dates say (a touched project file).
  if (projectDate <= backupDate || mark.Present) {
    const int answer = ShowMessageDlg(
        "Backup file found that is " +
            std::to_string(std::max(0LL, MinutesNewer(backupDate, projectDate))) +
            " minutes newer than last saved project.\r\r" +
            "Reload project from backup file?   (See HELP for details)",
        mtWarning, mbYes | mbNo | mbCancel, {}, mrNone, 0, BackupReloadHelp);
    if (answer == mrYes) {
      if (std::rename(backup.c_str(), file.c_str()) != 0)
        throw Exception("Unable to replace project file!");
    } else if (answer == mrNo) {
      RemoveOrRaise(backup, "Unable to remove backup file!");
    } else {
      return TBackupOutcome::Cancelled;
    }
    return TBackupOutcome::Open;
  }
  if (!AskToRemove("Remove outdated backup file?")) return TBackupOutcome::Cancelled;
  RemoveOrRaise(backup, "Unable to remove backup file!");
  return TBackupOutcome::Open;
}
