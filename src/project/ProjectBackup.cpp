// The project's backup files: their mark, their names, the backups of one copy, and their
// recovery at opening.
#include "project/ProjectBackup.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Registry.h"
#include "platform/TextCodec.h"
#include "project/Futils.h"
#include "project/FileNameValue.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/ProjectLife.h"
#include "project/Sutils.h"
#include "project/Utils.h"

namespace {

constexpr const char* MarkKey = "BackupOf=";
constexpr const char* RefusedWord = "refused";
constexpr const char* WholeKey = "Whole=";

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

// The part of a fallback backup's name that tells its project: its name and a hash of its place.
// A long name is cut so that the whole, "-" and a number of up to four digits and ".pxp" with it,
// fits the file system's limit.
std::string FallbackStem(const std::string& projectFile) {
  const std::size_t tail = std::char_traits<char>::length("-12345678-9999.pxp");
  const std::size_t limit = NameLimit(FallbackBackupFolder());
  const std::string name = ChangeFileExt(ExtractFileName(projectFile), "");
  return (limit > tail ? NameCutToFit(name, limit - tail) : name) + "-" +
         HexText(ContentHash(projectFile)).substr(0, 8);
}

}  // namespace

// ---- The mark ----

std::string MarkedBackupText(const std::string& projectBytes, uint64_t base, bool refused) {
  const TSecondLine line = SecondLine(projectBytes);
  if (base == 0 || line.Start == std::string::npos) return projectBytes;
  std::string text = projectBytes;
  text.insert(line.Start, std::string(MarkKey) + HexText(base) +
                              (refused ? std::string(" ") + RefusedWord : "") + " " + WholeKey +
                              HexText(ContentHash(projectBytes)) + "\r\n");
  return text;
}

namespace {

// The value of sixteen hexadecimal digits; false when the word is no such value.
bool ReadHex(const std::string& word, uint64_t& value) {
  if (word.size() != 16 || word.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    return false;
  value = std::strtoull(word.c_str(), nullptr, 16);
  return true;
}

}  // namespace

TBackupMark ReadBackupMark(const std::string& backupBytes) {
  TBackupMark mark;
  const TSecondLine line = SecondLine(backupBytes);
  if (line.Start == std::string::npos ||
      backupBytes.compare(line.Start, std::char_traits<char>::length(MarkKey), MarkKey) != 0)
    return mark;
  const std::string value = Trim(backupBytes.substr(
      line.Start + std::char_traits<char>::length(MarkKey),
      line.End - line.Start - std::char_traits<char>::length(MarkKey)));
  std::vector<std::string> words;
  for (std::size_t start = 0; start < value.size();) {
    const std::size_t end = std::min(value.find(' ', start), value.size());
    if (end > start) words.push_back(value.substr(start, end - start));
    start = end + 1;
  }
  if (words.empty() || !ReadHex(words[0], mark.Base)) return mark;
  std::size_t next = 1;
  if (next < words.size() && words[next] == RefusedWord) {
    mark.Refused = true;
    ++next;
  }
  if (next < words.size() && words[next].starts_with(WholeKey)) {
    mark.HasWhole = ReadHex(words[next].substr(std::char_traits<char>::length(WholeKey)), mark.Whole);
    if (!mark.HasWhole) return {};
    ++next;
  }
  // Anything else after the hash is no mark this program wrote.
  if (next != words.size()) return {};
  mark.Present = true;
  return mark;
}

std::string UnmarkedBackupText(const std::string& backupBytes) {
  if (!ReadBackupMark(backupBytes).Present) return backupBytes;
  const TSecondLine line = SecondLine(backupBytes);
  return backupBytes.substr(0, line.Start) + backupBytes.substr(line.End);
}

namespace {

const char* const ProjectHeader = "[Pluvexis]";
// Enough of a file's start to tell whether it starts with the project header.
constexpr std::size_t StartBytes = 64;

// Whether a file's first bytes could start a backup: every backup this program writes starts
// with the project header line (after a UTF-8 byte-order mark). So another program's file, of
// any size, is told without reading it whole.
bool StartsAsABackup(std::string start) {
  if (start.starts_with("\xEF\xBB\xBF")) start.erase(0, 3);
  const std::string header = ProjectHeader;
  if (start.size() <= header.size()) return header.starts_with(start);
  const char end = start.size() > header.size() ? start[header.size()] : '\0';
  return start.starts_with(header) && (end == '\r' || end == '\n');
}

}  // namespace

bool MayBeWholeBackup(const std::string& start) {
  return StartsAsABackup(start) && ReadBackupMark(start).HasWhole;
}

bool IsWholeBackup(const std::string& backupBytes) {
  const TBackupMark mark = ReadBackupMark(backupBytes);
  return mark.HasWhole && ContentHash(UnmarkedBackupText(backupBytes)) == mark.Whole;
}

// ---- Names ----

std::string FallbackBackupFolder() { return UserStoreFolder() + "backups/"; }

std::string FallbackBackupFileName(const std::string& projectFile, int number) {
  return FallbackBackupFolder() + FallbackStem(projectFile) + "-" + IntToStr(number) + ".pxp";
}

namespace {

// The number of a fallback backup's name after the project's stem: 0 for the older unnumbered
// form ("<stem>.pxp"), -1 when the entry is no fallback backup of that stem.
int FallbackNumber(const std::string& entry, const std::string& stem) {
  if (!entry.starts_with(stem) || !entry.ends_with(".pxp")) return -1;
  const std::string rest = entry.substr(stem.size(), entry.size() - stem.size() - 4);
  if (rest.empty()) return 0;
  if (rest.size() < 2 || rest.size() > 7 || rest[0] != '-' ||
      rest.find_first_not_of("0123456789", 1) != std::string::npos || rest[1] == '0')
    return -1;
  return std::atoi(rest.c_str() + 1);
}

// The project file a backup's header names (its Path and Name lines), as the file system has it.
bool NamesProject(const std::string& bytes, const std::string& projectFile) {
  const std::string text = LooksLikeUtf8(bytes) ? Utf8ToCp1252(bytes) : bytes;
  std::string path, name;
  bool header = false;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line.starts_with("[")) {
      if (header) break;  // the header ends at the next section
      header = true;
      continue;
    }
    if (line.size() > 5 && SameText(line.substr(0, 5), "Path=")) path = Trim(line.substr(5));
    if (line.size() > 5 && SameText(line.substr(0, 5), "Name=")) name = Trim(line.substr(5));
  }
  // The extension as the project file has it ("Site.PXP"): the header names none.
  const std::string stem = projectFile.substr(0, projectFile.size() - ExtractFileExt(projectFile).size());
  return FileNameFromValue(path) + FileNameFromValue(name) == stem ||
         path + name == stem;  // written before names were encoded
}

// The temporaries of a backup's name that hold a whole backup and that no writer holds now: a
// write killed between the temporary's sync and its rename left it so. Read whole only when its
// first lines are a backup's with its Whole= hash.
std::vector<std::string> WholeBackupTemporaries(const std::string& backupName) {
  std::vector<std::string> whole;
  for (const std::string& name : TemporariesOf(backupName)) {
    std::string bytes;
    TEntryIdentity identity;
    if (!HeldByWriter(name) && ReadOwnFileStart(name, bytes, MarkedStartBytes).empty() &&
        MayBeWholeBackup(bytes) && ReadOwnFile(name, bytes, identity, MaxTextFileBytes).empty() &&
        IsWholeBackup(bytes))
      whole.push_back(name);
  }
  return whole;
}

}  // namespace

std::vector<std::string> ListProjectBackups(const std::string& projectFile) {
  std::vector<std::string> backups;
  for (int number = 1; number <= BesideBackupNames; ++number) {
    const std::string name = BesideBackupFileName(projectFile, number);
    struct stat status {};
    // Whatever stands there is offered or named, not passed by in silence.
    if (lstat(name.c_str(), &status) == 0) backups.push_back(name);
    for (std::string& left : WholeBackupTemporaries(name)) backups.push_back(std::move(left));
  }
  const std::string folder = FallbackBackupFolder();
  const std::string stem = FallbackStem(projectFile);
  std::vector<std::pair<int, std::string>> fallbacks;
  if (DIR* directory = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(directory)) {
      const int number = FallbackNumber(entry->d_name, stem);
      if (number >= 0) fallbacks.emplace_back(number, folder + entry->d_name);
    }
    closedir(directory);
  }
  std::sort(fallbacks.begin(), fallbacks.end());
  for (const auto& [number, name] : fallbacks) {
    std::string bytes;
    TEntryIdentity identity;
    // A project of the same name and hash in another place is not this one's.
    if (ReadOwnFileStart(name, bytes, StartBytes).empty() && StartsAsABackup(bytes) &&
        ReadOwnFile(name, bytes, identity, MaxTextFileBytes).empty() &&
        NamesProject(bytes, projectFile))
      backups.push_back(name);
  }
  return backups;
}

// ---- The backups of one copy ----

namespace {

// The longest mark MarkedBackupText puts in.
constexpr std::size_t MarkBytes = std::char_traits<char>::length(MarkKey) + 16 + 1 +
                                  std::char_traits<char>::length(RefusedWord) + 1 +
                                  std::char_traits<char>::length(WholeKey) + 16 + 2;

// The largest file that can hold what the stamp recorded: as written (own), or as the project
// file with a mark put in.
std::size_t LargestHolding(const TFileStamp& stamp, bool own) {
  return std::min(stamp.Bytes() + (own ? 0 : MarkBytes), MaxTextFileBytes);
}

// Reads a file under a backup's name whole only when its first bytes start a backup and it is no
// larger than largest, the size of the content it must hold to count: another program's file
// there, of any size, is told from its start or its size ("not a backup", or too large), never
// read whole at every backup and close. Otherwise as ReadOwnFile.
std::string ReadOwnBackup(const std::string& name, std::string& bytes, TEntryIdentity& identity,
                          std::size_t largest) {
  std::string start;
  const std::string problem = ReadOwnFileStart(name, start, StartBytes);
  if (!problem.empty()) return problem;
  if (!StartsAsABackup(start)) return "not a backup";
  return ReadOwnFile(name, bytes, identity, largest);
}

}  // namespace

bool TBackupKeeper::MayReplace(const std::string& name, const TFileStamp& disk,
                               TEntryIdentity& identity) const {
  identity = {};
  std::string bytes;
  const std::string problem =
      ReadOwnBackup(name, bytes, identity,
                    std::max(name == FWritten ? LargestHolding(FStamp, true) : 0,
                             LargestHolding(disk, false)));
  if (problem == "missing") return true;
  if (!problem.empty()) return false;
  if (name == FWritten && FStamp.Holds(bytes)) return true;
  // A backup of just the project file holds nothing unsaved.
  return disk.Holds(UnmarkedBackupText(bytes));
}

int TBackupKeeper::Put(const std::string& name, const std::string& text,
                       const std::string& projectFile, const TEntryIdentity& identity) const {
  const auto write = [&text](int descriptor) { return WriteAll(descriptor, text); };
  const TNewFileAccess access = AccessFor(name, identity.Known, projectFile);
  // A free name is taken only while it is free; a file standing there is replaced only while it
  // is still the one judged.
  if (!identity.Known) return CreateFileAtomic(name, write, access);
  return ReplaceFile(name, write, access, [&] { return StillHolds(name, identity); });
}

bool TBackupKeeper::Took(const std::string& name, const std::string& text,
                         const std::string& projectFile, const TFileStamp& disk, int& error) {
  TEntryIdentity identity;
  if (!MayReplace(name, disk, identity)) {
    // Taken, unless the name could not even be looked at (too long, a folder that cannot be
    // read): that reason holds for the next name too, and is the one to give.
    struct stat status {};
    error = lstat(name.c_str(), &status) == 0 || errno == ENOENT ? EEXIST : errno;
    return false;
  }
  error = Put(name, text, projectFile, identity);
  SayFileSystemNote();
  if (error != 0) return false;
  // The backup written before, elsewhere, is older than this one and this copy's own.
  if (!FWritten.empty() && FWritten != name) {
    std::string bytes;
    TEntryIdentity earlier;
    if (ReadOwnFile(FWritten, bytes, earlier, LargestHolding(FStamp, true)).empty() &&
        FStamp.Holds(bytes))
      RemoveOwnFile(FWritten, earlier);
  }
  FWritten = name;
  FStamp.Take(name, text);
  return true;
}

std::string TBackupKeeper::Write(const std::string& projectFile, const std::string& text,
                                 const TFileStamp& disk) {
  int error = 0;
  const bool fallbackLast = FWritten.starts_with(FallbackBackupFolder());
  // The name written last first, so that each copy keeps to one file.
  if (!FWritten.empty() && !fallbackLast && Took(FWritten, text, projectFile, disk, error))
    return FWritten;
  std::string besideFailure;
  for (int number = 1; number <= BesideBackupNames; ++number) {
    const std::string name = BesideBackupFileName(projectFile, number);
    if (name == FWritten) continue;
    if (Took(name, text, projectFile, disk, error)) return name;
    // Taken by another copy, or by what is not the user's: the next name may do. Anything else
    // (a folder that takes no new file, a full disk) holds for every name beside the project.
    if (error != EEXIST && error != ESTALE) {
      besideFailure = "Cannot write file \"" + name + "\": " + std::strerror(error);
      break;
    }
  }
  if (besideFailure.empty())
    besideFailure = "Cannot write a backup beside " + projectFile +
                    ": every backup name there holds another copy's changes or another's file";
  // The changes must go somewhere the user owns.
  const std::string folderProblem = MakeUserFolders(FolderOf(FallbackBackupFolder() + "x"));
  if (!folderProblem.empty())
    throw Exception(besideFailure + "\rCannot write a backup in " + FallbackBackupFolder() + ": " +
                    folderProblem);
  if (fallbackLast && Took(FWritten, text, projectFile, disk, error)) return FWritten;
  for (int number = 1; number < 10000; ++number) {
    const std::string name = FallbackBackupFileName(projectFile, number);
    if (Took(name, text, projectFile, disk, error)) return name;
    if (error != EEXIST && error != ESTALE)
      throw Exception(besideFailure + "\rCannot write file \"" + name + "\": " +
                      std::strerror(error));
  }
  throw Exception(besideFailure + "\rNo free backup name in " + FallbackBackupFolder());
}

void TBackupKeeper::RemoveOwn(const std::string& projectFile, const TFileStamp& disk) {
  const auto removeWhen = [&](const std::string& name, bool ownWrite) {
    std::string bytes;
    TEntryIdentity identity;
    const std::size_t largest =
        std::max(ownWrite ? LargestHolding(FStamp, true) : 0, LargestHolding(disk, false));
    if (!ReadOwnBackup(name, bytes, identity, largest).empty()) return;
    if ((ownWrite && FStamp.Holds(bytes)) || disk.Holds(UnmarkedBackupText(bytes)))
      RemoveOwnFile(name, identity);
  };
  if (!FWritten.empty()) removeWhen(FWritten, true);
  const std::string beside = BesideBackupFileName(projectFile, 1);
  if (beside != FWritten) removeWhen(beside, false);
  FWritten.clear();
  FStamp.Clear();
}

// ---- Recovery at opening ----

namespace {

// A span of days as a person reads it: a backup written within the minute of its project is not
// "0 minutes" newer.
std::string AgeText(double days) {
  const auto counted = [](long long count, const char* unit) {
    return std::to_string(count) + " " + unit + (count == 1 ? "" : "s");
  };
  const double seconds = std::fabs(days) * 24 * 60 * 60;
  if (seconds < 0.5) return "less than a second";
  if (seconds < 59.5) return counted(std::llrint(seconds), "second");
  const double minutes = seconds / 60;
  if (minutes < 119.5) return counted(std::llrint(minutes), "minute");
  const double hours = minutes / 60;
  if (hours < 47.5) return counted(std::llrint(hours), "hour");
  return counted(std::llrint(hours / 24), "day");
}

// The file's name in the questions: the backup beside the project goes unnamed, as it always
// has; any other is named, as nobody would guess where it lies.
std::string Called(const std::string& backup, const std::string& file) {
  return backup == BesideBackupFileName(file, 1) ? std::string() : " " + backup;
}

bool AskToRemove(const std::string& question) {
  return ShowMessageDlg(question, mtConfirmation, mbYes | mbCancel, {}, mrNone, 0,
                        BackupFileHelp) == mrYes;
}

void RemoveOrRaise(const std::string& backup, const TEntryIdentity& identity) {
  if (!RemoveOwnFile(backup, identity)) throw Exception("Unable to remove backup file!");
}

// Moves a backup beside the project to the first free "<name> backup[ n].pxp" there; its name.
std::string MoveBackupToOwnProject(const std::string& backup, const TEntryIdentity& identity,
                                   const std::string& projectFile) {
  const std::string stem = ChangeFileExt(projectFile, "") + " backup";
  for (int number = 1; number < 1000; ++number) {
    const std::string name = stem + (number == 1 ? "" : " " + IntToStr(number)) + ".pxp";
    if (MoveOwnFileToFreeName(backup, name, identity)) return name;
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

// The backup as read for the check: its bytes and the file they came from.
struct TFoundBackup {
  std::string Name;
  std::string Bytes;
  TEntryIdentity Identity;
};

// Why the backup's bytes are not a whole project as this program writes one (empty when they
// are): nothing at all (a name claimed by an empty file whose new content never came), a text cut
// short (its mark's hash, else its last line without a line end), or no project the reader takes
// (another program's file, half a section). Only the file's own faults count: a lookup the
// project uses that cannot be found fails the project file just as well.
std::string NotAWholeProject(const TFoundBackup& backup, const std::string& projectFile) {
  if (backup.Bytes.empty()) return "it is empty";
  const TBackupMark mark = ReadBackupMark(backup.Bytes);
  const std::string text = UnmarkedBackupText(backup.Bytes);
  if (mark.HasWhole && ContentHash(text) != mark.Whole)
    return "it does not hold the text it was written with (its BackupOf= line says what that "
           "was): it was cut short or changed since";
  const bool cut = text.back() != '\n';
  TProject check;
  check.Path = ExtractFilePath(projectFile);
  try {
    // The end is judged below: the reader would only warn of it.
    LoadProjectFromFileBytes(check, backup.Name, cut ? text + "\r\n" : text, lmSkipDuplicates,
                             lsAllSections | lsNoRecordNotes);
  } catch (const Exception& error) {
    if (error.HelpContext != LoadErrorHelp && error.HelpContext != OutdatedFileHelp) return {};
    std::string reason = error.Message;
    const std::string heading = "Cannot load file\r\r";
    if (reason.starts_with(heading)) reason.erase(0, heading.size());
    return "it does not read as a project:\r" + reason;
  }
  return cut ? "it ends in the middle of its last line: it was cut short" : "";
}

// Says why the backup is not offered, and leaves it where it is.
void NameWhatIsNoWholeProject(const std::string& backup, const std::string& why) {
  ShowMessageDlg("The backup file " + backup + " is not a whole project, so it is not offered "
                     "for reloading: " + why + ".\r\rIt was neither reloaded nor removed, and the "
                     "project opens as it stands. Look into the backup file, and remove it when "
                     "nothing in it is wanted.",
                 mtWarning, mbOK, {}, mrNone, 0, BackupFileErrorHelp);
}

// The backup and the project file went apart: neither may replace the other. Yes opens the
// backup as a project of its own; Cancel, and an unattended run, leave both.
TBackupOutcome OfferBackupAsOwnProject(const std::string& file, const TFoundBackup& backup,
                                       const std::string& why, std::string& openInstead,
                                       bool& workInBackup) {
  const std::string text =
      "The backup file " + backup.Name + " holds changes that were never saved to the project "
      "file " + file + ", and the project file holds changes that are not in the backup: " + why +
      ".\r\rReloading the backup would lose the changes in the project file; removing it would "
      "lose the changes in the backup.\r\rYes opens the backup as a project of its own beside the "
      "project file; Cancel leaves both files as they are and does not open the project.";
  // Until it is answered (and for good unless Yes), the changes are in the backup alone: a halt
  // or a signal while it is asked ends the run with its work unsaved.
  workInBackup = true;
  if (ShowMessageDlg(text, mtWarning, mbYes | mbCancel, {}, mrNone, 0, BackupFileHelp, mrCancel) !=
      mrYes)
    return TBackupOutcome::LeftApart;
  workInBackup = false;
  // A backup in the fallback place is a project file already, in a folder of the user's own.
  openInstead = backup.Name.ends_with(".pxp")
                    ? backup.Name
                    : MoveBackupToOwnProject(backup.Name, backup.Identity, file);
  return TBackupOutcome::Open;
}

std::string ReasonApart(const TBackupMark& mark) {
  return mark.Refused ? "it was written when a save was refused because the project file had "
                        "been changed on disk by another program"
                      : "the project file was changed after the changes in the backup were made";
}
const char* const ChangedWhileAsked =
    "the project file was changed by another program while the question was open";

// The project file as a question was asked on it: its content, or, when too large to read, what
// the system tells of it.
struct TProjectAsAsked {
  bool Read = false;
  std::string Bytes;
  TFileIdentity Identity;
};

// Whether the project file (through the user's own link, when it is one) still holds what the
// question was asked on.
bool ProjectStillHolds(const std::string& target, const TProjectAsAsked& asked) {
  const TFileIdentity before = TFileIdentity::Of(target);
  if (!asked.Read) return before == asked.Identity;
  std::string now;
  // Looked at again after the read: an edit saved while it was read is a change.
  return ReadRegularFile(target, now, MaxTextFileBytes) && now == asked.Bytes &&
         TFileIdentity::Of(target) == before;
}

// What became of a reload.
enum class TReload {
  Done,
  ChangedMeanwhile,  // the project file changed while the question was open: nothing was done
  Refused,           // the file system refused it (a read-only folder): nothing was done
};

// Puts the backup in the project file's place, looking at both again just before: the backup
// must still be the file read, the project file still hold what the question was asked on.
// Refused gives the reason.
TReload ReplaceProjectWithBackup(const std::string& file, const TFoundBackup& backup,
                                 const TProjectAsAsked& asked, std::string& reason) {
  const std::string target = WriteTarget(file);
  if (FolderOf(target) == FolderOf(backup.Name)) {
    // One rename: there is no moment without a project file.
    if (!ProjectStillHolds(target, asked)) return TReload::ChangedMeanwhile;
    if (!StillHolds(backup.Name, backup.Identity)) {
      reason = "the backup file was changed meanwhile";
      return TReload::Refused;
    }
    if (std::rename(backup.Name.c_str(), target.c_str()) != 0) {
      reason = "Cannot rename " + backup.Name + " to " + target + ": " + std::strerror(errno);
      return TReload::Refused;
    }
    // The rename lasts only once the folder is on disk; a failure there loses nothing, as the
    // system then brings back the backup beside the old project file, which the next opening
    // offers again.
    SyncFolder(FolderOf(target));
    return TReload::Done;
  }
  // A backup in another folder (the fallback place) is copied in, then removed.
  bool changed = false;
  const std::string text = UnmarkedBackupText(backup.Bytes);
  try {
    WriteFileAtomic(
        target, [&text](int descriptor) { return WriteAll(descriptor, text); }, {},
        [&] { return !(changed = !ProjectStillHolds(target, asked)); });
  } catch (const Exception& error) {
    if (changed) return TReload::ChangedMeanwhile;
    reason = error.Message;
    return TReload::Refused;
  }
  RemoveOwnFile(backup.Name, backup.Identity);
  return TReload::Done;
}

// The reload was answered but could not be done: the project opens as it stands, and the backup
// stays, named, for a later opening to offer again.
void SayReloadRefused(const TFoundBackup& backup, const std::string& reason) {
  ShowMessageDlg("The backup file " + backup.Name + " could not be reloaded:\r\r" + reason +
                     "\r\rThe project opens as it stands; the backup file stays, with its changes, "
                     "and is offered again when the project is next opened.",
                 mtWarning, mbOK, {}, mrNone, 0, BackupFileErrorHelp);
}

// A backup where no project file stands: it takes the project's name, unless one was made
// meanwhile. False then.
bool UseBackupAsProject(const std::string& file, const TFoundBackup& backup) {
  if (FolderOf(file) == FolderOf(backup.Name)) {
    if (MoveOwnFileToFreeName(backup.Name, file, backup.Identity)) return true;
    if (errno == EEXIST) return false;
    throw Exception("Unable to rename backup file!");
  }
  const std::string text = UnmarkedBackupText(backup.Bytes);
  const int error = CreateFileAtomic(
      file, [&text](int descriptor) { return WriteAll(descriptor, text); }, TNewFileAccess{});
  if (error == EEXIST) return false;
  if (error != 0) throw Exception("Unable to rename backup file!");
  RemoveOwnFile(backup.Name, backup.Identity);
  return true;
}

// Says what stands under a backup's name that is not the user's own backup, and leaves it.
void NameWhatIsNotOurs(const std::string& backup, const std::string& problem) {
  ShowMessageDlg("The backup file " + backup + " is " + problem +
                     ", not a backup Pluvexis wrote for you: it was neither read, reloaded nor "
                     "removed.\r\rThe project opens as it stands.",
                 mtWarning, mbOK, {}, mrNone, 0, BackupFileHelp);
}

// Offers one backup as the open would; see CheckBackupFile.
TBackupOutcome OfferBackup(const std::string& file, const std::string& name,
                           std::string& openInstead, bool& workInBackup) {
  TFoundBackup backup;
  backup.Name = name;
  // Another program's file is named from its first line: read and parsed whole, a large one
  // would cost every opening a long wait and much memory.
  std::string start;
  if (ReadOwnFileStart(name, start, StartBytes).empty() && !StartsAsABackup(start)) {
    NameWhatIsNoWholeProject(name, "it does not read as a project:\rMissing " +
                                       std::string(ProjectHeader) + " header in its first line");
    return TBackupOutcome::Open;
  }
  const std::string problem = ReadOwnFile(name, backup.Bytes, backup.Identity, MaxTextFileBytes);
  if (problem == "missing") return TBackupOutcome::Open;
  if (!problem.empty()) {
    // The user's own file that could not be read whole (too large) cannot be checked: it is
    // the user's still, and stays.
    if (!StillHolds(name, {}))
      NameWhatIsNotOurs(name, problem);
    else
      NameWhatIsNoWholeProject(name, "it could not be read whole (" + problem + ")");
    return TBackupOutcome::Open;
  }
  // Nothing replaces the project file, nor takes its name, that was not read and checked as a
  // whole project first.
  const std::string why = NotAWholeProject(backup, file);
  if (!why.empty()) {
    NameWhatIsNoWholeProject(name, why);
    return TBackupOutcome::Open;
  }
  const std::string called = Called(name, file);
  const double backupDate = GetFileDateTime(name);
  const double projectDate = GetFileDateTime(file);
  if (backupDate == 0) {
    if (!AskToRemove("Remove undated backup file" + called + "?")) return TBackupOutcome::Cancelled;
    RemoveOrRaise(name, backup.Identity);
    return TBackupOutcome::Open;
  }
  if (projectDate < 0) {
    ShowMessageDlg("Using existing backup file" + called + "!", mtInformation, mbOK, {}, mrNone, 0,
                   BackupFileHelp);
    if (UseBackupAsProject(file, backup)) return TBackupOutcome::Open;
    return OfferBackupAsOwnProject(file, backup, ChangedWhileAsked, openInstead, workInBackup);
  }
  TProjectAsAsked project;
  project.Identity = TFileIdentity::Of(file);
  project.Read = ReadRegularFile(file, project.Bytes, MaxTextFileBytes);
  const bool read = project.Read;
  const TBackupMark mark = read ? ReadBackupMark(backup.Bytes) : TBackupMark{};
  if (read && Diverged(backup.Bytes, project.Bytes, mark, backupDate, projectDate))
    return OfferBackupAsOwnProject(file, backup, ReasonApart(mark), openInstead, workInBackup);
  // A marked backup whose project file still holds what its changes were made to is the newer,
  // whatever the dates say (a touched project file).
  if (projectDate <= backupDate || mark.Present) {
    const std::string age =
        projectDate <= backupDate
            ? "is " + AgeText(backupDate - projectDate) + " newer than last saved project."
            : "holds changes not saved to the project file, which is dated " +
                  AgeText(projectDate - backupDate) +
                  " later but holds just what those changes were made to.";
    // The backup's changes are in it alone until the question is answered.
    workInBackup = true;
    const int answer = ShowMessageDlg(
        "Backup file" + called + " found that " + age + "\r\r" +
            "Reload project from backup file?   (See HELP for details)",
        mtWarning, mbYes | mbNo | mbCancel, {}, mrNone, 0, BackupReloadHelp);
    workInBackup = false;
    if (answer == mrYes) {
      // The answer was given on the files as they stood: a project file changed meanwhile holds
      // work the backup lacks.
      std::string reason;
      switch (ReplaceProjectWithBackup(file, backup, project, reason)) {
        case TReload::Done:
          break;
        case TReload::ChangedMeanwhile:
          return OfferBackupAsOwnProject(file, backup, ChangedWhileAsked, openInstead,
                                         workInBackup);
        case TReload::Refused:
          SayReloadRefused(backup, reason);
          workInBackup = true;
          break;
      }
    } else if (answer == mrNo) {
      RemoveOrRaise(name, backup.Identity);
    } else {
      return TBackupOutcome::Cancelled;
    }
    return TBackupOutcome::Open;
  }
  if (!AskToRemove("Remove outdated backup file" + called + "?")) return TBackupOutcome::Cancelled;
  RemoveOrRaise(name, backup.Identity);
  return TBackupOutcome::Open;
}

}  // namespace

TBackupOutcome CheckBackupFile(const std::string& file, std::string& openInstead,
                               bool& workInBackup) {
  openInstead.clear();
  workInBackup = false;
  bool refused = false;  // a backup whose reload was refused holds its changes still
  for (const std::string& backup : ListProjectBackups(file)) {
    const TBackupOutcome outcome = OfferBackup(file, backup, openInstead, workInBackup);
    refused = refused || (outcome == TBackupOutcome::Open && workInBackup);
    workInBackup = refused || outcome == TBackupOutcome::LeftApart;
    if (outcome != TBackupOutcome::Open || !openInstead.empty()) return outcome;
  }
  return TBackupOutcome::Open;
}
