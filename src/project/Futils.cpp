// File helpers: whole-file reading and atomic writing, paths and extensions, the side files of a
// project, data-file location and the folder-access test.
#include "project/Futils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <random>

#include "platform/Exception.h"
#include "platform/FileWrite.h"
#include "project/Mesg.h"
#include "project/Sutils.h"

namespace {

std::size_t NameStart(const std::string& fileName) {
  const std::size_t slash = fileName.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

// Position of the extension's "." in the name part, or npos.
std::size_t ExtensionStart(const std::string& fileName) {
  const std::size_t dot = fileName.rfind('.');
  return (dot == std::string::npos || dot < NameStart(fileName)) ? std::string::npos : dot;
}

std::minstd_rand& RandomNumbers() {
  static std::minstd_rand random(std::random_device{}());
  return random;
}

// Creates a new file named prefix + a random number (0..9998) + suffix, never one that exists.
// Returns its descriptor (or -1 with errno set) and its name.
int CreateUniqueFile(const std::string& prefix, const std::string& suffix, std::string& name) {
  int descriptor = -1;
  for (int attempt = 0; attempt < 50 && descriptor < 0; ++attempt) {
    name = prefix + IntToStr(static_cast<int64_t>(RandomNumbers()() % 9999)) + suffix;
    descriptor = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0 && errno != EEXIST) break;
  }
  return descriptor;
}

// Names of a folder's entries except "." and "..", in byte order; none when it cannot be read.
std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* directory = opendir(folder.empty() ? "." : folder.c_str());
  if (!directory) return names;
  while (const dirent* entry = readdir(directory)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(directory);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// ---- Paths ----

std::string NativeFileName(const std::string& storedName) {
  std::string name = storedName;
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

std::string GivenFileName(const std::string& name) {
  if (name.find('\\') == std::string::npos) return name;
  const std::string folder = name.substr(0, NameStart(name));
  return !folder.empty() && FolderExists(folder) ? name : NativeFileName(name);
}

std::string ExtractFilePath(const std::string& fileName) {
  return fileName.substr(0, NameStart(fileName));
}

std::string ExtractFileName(const std::string& fileName) {
  return fileName.substr(NameStart(fileName));
}

std::string ExtractFileExt(const std::string& fileName) {
  const std::size_t dot = ExtensionStart(fileName);
  return dot == std::string::npos ? std::string() : fileName.substr(dot);
}

std::string ChangeFileExt(const std::string& fileName, const std::string& extension) {
  return fileName.substr(0, ExtensionStart(fileName)) + extension;
}

std::string IncludeTrailingSlash(const std::string& folder) {
  return (folder.empty() || folder.back() == '/') ? folder : folder + "/";
}

bool FileExists(const std::string& fileName) {
  struct stat status {};
  return stat(fileName.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool FolderExists(const std::string& folder) {
  struct stat status {};
  return !folder.empty() && stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first {}, second {};
  if (stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0)
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  return a == b;
}

std::string GetTempFolder() {
  const char* folder = std::getenv("TMPDIR");
  return IncludeTrailingSlash(folder && *folder ? folder : "/tmp");
}

// ---- Dialog filters and extensions ----

std::string FilterExtension(const std::string& filter, int n) {
  std::size_t pos = std::string::npos;
  for (int count = 0; count < n; ++count) {
    pos = filter.find("(*", pos == std::string::npos ? 0 : pos + 2);
    if (pos == std::string::npos) return {};
  }
  return n < 1 ? std::string() : filter.substr(pos + 2, 4);
}

int FilterIndex(const std::string& filter, const std::string& extension, int defaultIndex) {
  if (extension.empty()) return defaultIndex;
  int index = 1;
  for (std::size_t pos = filter.find("(*"); pos != std::string::npos;
       pos = filter.find("(*", pos + 2), ++index)
    if (SameText(filter.substr(pos + 2, 4), extension)) return index;
  return defaultIndex;
}

std::string DefaultPathAndExt(const std::string& fileName, const std::string& folder,
                              const std::string& extension) {
  std::string name = fileName;
  if (ExtractFilePath(name).empty()) name = IncludeTrailingSlash(folder) + name;
  if (ExtractFileExt(name).empty()) name += extension;
  return name;
}

namespace {

// The characters a file name cannot hold on every file system the program writes to.
bool IsUnsafeInFileName(char c) { return c != '\0' && std::strchr("\"*/:<>?\\|", c); }

}  // namespace

std::string SafeFileName(const std::string& text) {
  std::string safe = text;
  for (char& c : safe)
    if (IsUnsafeInFileName(c)) c = ' ';
  return safe;
}

std::string DistinctFileName(const std::string& text) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string name;
  name.reserve(text.size());
  for (char c : text) {
    if (IsUnsafeInFileName(c) || c == '%') {
      const auto byte = static_cast<unsigned char>(c);
      name += '%';
      name += Hex[byte >> 4];
      name += Hex[byte & 15];
    } else {
      name += c;
    }
  }
  return name;
}

// ---- Reading and writing whole files ----

std::string ReadFileToString(const std::string& fileName) {
  // Opened without waiting: a FIFO under a file's name would otherwise hold the program until
  // some other program wrote to it.
  const int descriptor = open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0)
    throw Exception("Cannot open file \"" + fileName + "\": " + std::strerror(errno));
  std::string bytes;
  struct stat status {};
  if (fstat(descriptor, &status) == 0 && S_ISFIFO(status.st_mode)) {
    close(descriptor);
    throw Exception("Cannot read file \"" + fileName + "\": it is a pipe, not a file");
  }
  fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  // A regular file's text is made its own size at once: grown by doubling as it is read, it
  // would keep up to twice the file for as long as it is held (a drawing: the whole session).
  if (S_ISREG(status.st_mode) && status.st_size > 0)
    bytes.reserve(std::min(static_cast<std::size_t>(status.st_size), MaxTextFileBytes + 1));
  char buffer[65536];
  // Read in pieces up to the cap, so a device or a growing file cannot exhaust memory.
  for (;;) {
    const ssize_t count = read(descriptor, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      const int error = errno;
      close(descriptor);
      throw Exception("Cannot read file \"" + fileName + "\": " + std::strerror(error));
    }
    if (count == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(count));
    if (bytes.size() > MaxTextFileBytes) {
      close(descriptor);
      throw Exception("File \"" + fileName + "\" is too large to read (more than " +
                      IntToStr(static_cast<int64_t>(MaxTextFileBytes / (1024 * 1024))) + " MB)");
    }
  }
  close(descriptor);
  return bytes;
}

void LoadLinesFromFile(const std::string& fileName, TStringList& lines) {
  lines = ReadTextLines(fileName);
}

void StripUtf8Bom(TStringList& lines) {
  if (!lines.empty() && lines.front().starts_with("\xEF\xBB\xBF")) lines.front().erase(0, 3);
}

void AppendLinesToFile(const std::string& fileName, const TStringList& lines) {
  // Written in place: only into the user's own regular file, reached through no one else's link.
  const std::string target = WriteTarget(fileName);
  int descriptor = open(target.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0 && errno == ENOENT)
    descriptor = open(target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (descriptor < 0)
    throw Exception("Cannot open file \"" + fileName + "\": " + std::strerror(errno));
  struct stat status {};
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != geteuid()) {
    close(descriptor);
    throw Exception("Cannot write file \"" + fileName + "\": it is " +
                    (S_ISREG(status.st_mode) ? "a file of " + UserText(status.st_uid)
                                             : std::string("not a regular file")));
  }
  const bool written = WriteAll(descriptor, JoinLinesCRLF(lines));
  const int error = errno;
  if (close(descriptor) != 0 || !written)
    throw Exception("Cannot write file \"" + fileName + "\": " +
                    std::strerror(written ? errno : error));
}

void WriteFileAtomic(const std::string& fileName, const std::string& bytes,
                     const std::string& permissionsOf) {
  WriteFileAtomic(fileName, [&bytes](int descriptor) { return WriteAll(descriptor, bytes); },
                  permissionsOf);
}

void WriteFileAtomic(const std::string& fileName, const std::function<bool(int descriptor)>& write,
                     const std::string& permissionsOf, const std::function<bool()>& beforeRename) {
  // What the program writes beside a project on its own account (side files, exports) is under a
  // name it made itself: it replaces only the user's own regular file standing under that very
  // name, never one a link there leads to, looked at again just before the rename.
  const bool besideProject = !permissionsOf.empty();
  if (besideProject) {
    const std::string problem = OwnFileProblem(fileName);
    if (!problem.empty())
      throw Exception("Cannot write file \"" + fileName + "\": it is " + problem);
  }
  const std::string target = besideProject ? fileName : WriteTarget(fileName);
  std::string plantedMeanwhile;
  const auto lastLook = [&] {
    if (besideProject && !(plantedMeanwhile = OwnFileProblem(target)).empty()) return false;
    return !beforeRename || beforeRename();
  };
  // A new file gets the permissions the umask allows, a replaced one keeps its own; beside a
  // project, neither is wider than the project's, and both take its group.
  const int error = ReplaceFile(target, write, AccessFor(target, true, permissionsOf), lastLook);
  SayFileSystemNote();
  if (error != 0)
    throw Exception("Cannot write file \"" + fileName + "\": " +
                    (plantedMeanwhile.empty() ? std::strerror(error)
                                              : "it is " + plantedMeanwhile));
}

void SayFileSystemNote() {
  const std::string note = TakeFileSystemNote();
  if (!note.empty()) ShowFileNote(note);
}

bool CanWriteToFolder(const std::string& folder, std::string& message, int* systemError) {
  const auto fail = [&](const std::string& text, int error) {
    message = error ? text + ": " + std::strerror(error) : text;
    if (systemError) *systemError = error;
    return false;
  };
  std::string fileName;
  const int descriptor = CreateUniqueFile(IncludeTrailingSlash(folder) + "TestFile-", ".tmp",
                                          fileName);
  if (descriptor < 0) return fail("Cannot create file " + fileName, errno);
  const bool written = WriteAll(
      descriptor, "This is a temporary file used by Pluvexis to test folder access.\r\n");
  const int writeError = errno;
  struct stat made {};
  fstat(descriptor, &made);
  const bool closed = close(descriptor) == 0;
  const int closeError = errno;
  // Only the file just made goes, looked at again just before.
  if (!RemoveOwnFile(fileName, EntryIdentityOf(made))) return fail("Cannot delete file " + fileName, 0);
  if (!written || !closed) return fail("Cannot write file " + fileName, written ? closeError : writeError);
  message.clear();
  if (systemError) *systemError = 0;
  return true;
}

double GetFileDateTime(const std::string& fileName) {
  struct stat status {};
  if (stat(fileName.c_str(), &status) != 0)
    return (errno == ENOENT || errno == ENOTDIR) ? -1 : 0;
  // Day 0 is 1899-12-30, 25569 days before the Unix epoch; the same clock as NowDateTime.
  constexpr double UnixEpochInDays = 25569.0;
  const double seconds = static_cast<double>(status.st_mtim.tv_sec) +
                         static_cast<double>(status.st_mtim.tv_nsec) / 1e9;
  const double days = UnixEpochInDays + seconds / 86400.0;
  return days > 0 ? days : 0;
}

// ---- Data files ----

std::string FindFileIgnoringCase(const std::string& fileName) {
  if (FileExists(fileName)) return fileName;
  const std::string folder = ExtractFilePath(fileName);
  const std::string name = ExtractFileName(fileName);
  if (name.empty()) return {};
  for (const std::string& entry : FolderEntries(folder))
    if (SameText(entry, name) && FileExists(folder + entry)) return folder + entry;
  return {};
}

std::string FindDataFile(const std::string& fileName, const std::string& projectFolder,
                         const std::string& libraryFolder) {
  if (fileName.empty()) return {};
  // The name as the file system has it first, in either folder; then as Windows reads it.
  const bool backslash = fileName.find('\\') != std::string::npos;
  for (const std::string& name : {fileName, backslash ? NativeFileName(fileName) : std::string()}) {
    if (name.empty()) continue;
    if (name.front() == '/') {
      if (std::string found = FindFileIgnoringCase(name); !found.empty()) return found;
      continue;
    }
    for (const std::string& folder : {projectFolder, libraryFolder}) {
      if (folder.empty()) continue;  // an unsaved project has no folder of its own
      std::string found = FindFileIgnoringCase(IncludeTrailingSlash(folder) + name);
      if (!found.empty()) return found;
    }
  }
  return {};
}


// ---- Side files of a project ----

namespace {

// The side files this program writes beside a project: name + "~" + suffix + extension.
struct TSideFileKind {
  const char* Suffix;  // nullptr: any suffix (node labels, table names)
  const char* Extension;
};
constexpr TSideFileKind SideFileKinds[] = {
    {nullptr, ".csv"},      // node, all-node and node-type tables; import bridge lists
    {nullptr, ".pxe"},      // node hydrograph files
    {"Diagram", ".emf"},    // diagram picture of the automatic export
    {"Diagram", ".bmp"},    // its raster form
};

bool IsSideFileKind(const std::string& rest) {
  const std::string extension = ExtractFileExt(rest);
  const std::string suffix = rest.substr(0, rest.size() - extension.size());
  for (const TSideFileKind& kind : SideFileKinds)
    if (SameText(extension, kind.Extension) && (!kind.Suffix || suffix == kind.Suffix))
      return true;
  return false;
}

// The project name the files of a project start with: its file name without the extension.
std::string ProjectStem(const std::string& projectFile) {
  return ChangeFileExt(ExtractFileName(projectFile), "");
}

// Whether the entry of a folder is the name of a side file of the project of that stem, and not
// of a project of a longer name among others (LongerProjects).
bool IsSideFileOf(const std::string& entry, const std::string& stem,
                  const std::vector<std::string>& others) {
  if (!entry.starts_with(stem + "~") || !IsSideFileKind(entry.substr(stem.size() + 1))) return false;
  return std::none_of(others.begin(), others.end(),
                      [&](const std::string& other) { return entry.starts_with(other + "~"); });
}

// Names of projects "<stem>~..." in the folder (by their project file or backup): their own side
// files start with their name and "~", and are theirs, not the shorter-named project's.
std::vector<std::string> LongerProjects(const std::vector<std::string>& entries,
                                        const std::string& stem) {
  std::vector<std::string> projects;
  for (const std::string& entry : entries) {
    if (!entry.starts_with(stem + "~")) continue;
    for (const char* ending : {".pxp", ".pxp.bku"})
      if (entry.size() > std::strlen(ending) && entry.ends_with(ending))
        projects.push_back(entry.substr(0, entry.size() - std::strlen(ending)));
  }
  return projects;
}

bool IsFileOrLink(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0 && (S_ISREG(status.st_mode) || S_ISLNK(status.st_mode));
}

// What a removal or a move left alone, and why, as a message names it.
std::string LeftAlone(const std::string& fileName) {
  const std::string problem = OwnFileProblem(fileName);
  return problem.empty() ? std::string() : ": it is " + problem;
}

void DeleteIfPresent(const std::string& fileName) {
  if (!RemoveOwnFile(fileName)) throw Exception("Access denied: " + fileName + LeftAlone(fileName));
}

// Moves the user's own regular file to a free name, or over what stands there with replace
// (MoveOwnFile: across file systems a whole copy, flushed, before the file goes). A failure raises
// naming both files and why: what is not the user's own, or the system's reason.
void MoveOrRaise(const std::string& from, const std::string& to, bool replace = false) {
  struct stat status {};
  const bool moved = lstat(from.c_str(), &status) == 0 && OwnFileProblem(from).empty() &&
                     MoveOwnFile(from, to, EntryIdentityOf(status), replace);
  if (moved) return;
  const std::string why = LeftAlone(from);
  throw Exception("Access denied:\r\r" + from + "\r" + to +
                  (why.empty() ? "\r\r" + std::string(std::strerror(errno)) : why));
}

}  // namespace

std::vector<std::string> ListSideFiles(const std::string& projectFile) {
  const std::string folder = ExtractFilePath(projectFile);
  const std::string stem = ProjectStem(projectFile);
  if (stem.empty()) return {};  // no project name: nothing can be its side file
  const std::vector<std::string> entries = FolderEntries(folder);
  const std::vector<std::string> others = LongerProjects(entries, stem);
  std::vector<std::string> sideFiles;
  for (const std::string& entry : entries)
    if (IsSideFileOf(entry, stem, others) && IsFileOrLink(folder + entry))
      sideFiles.push_back(folder + entry);
  return sideFiles;
}

std::vector<std::string> RemoveLeftoversOfExports(const std::string& projectFile) {
  const std::string stem = ProjectStem(projectFile);
  if (stem.empty()) return {};
  const std::string folder = FolderOf(projectFile);
  const std::vector<std::string> others =
      LongerProjects(FolderEntries(ExtractFilePath(projectFile)), stem);
  // Where a side file's name and the temporary's tail pass the limit on a name, the temporary
  // bears the name cut to fit with its hash ("-" and eight hexadecimal digits), up to the limit.
  const std::size_t tail = std::char_traits<char>::length(".tmp-123456789abc");
  const std::size_t limit = NameLimit(folder);
  const auto cutToFit = [&](const std::string& name) {
    const std::size_t hash = name.size() >= 9 ? name.size() - 9 : std::string::npos;
    return hash != std::string::npos && name[hash] == '-' &&
           name.find_first_not_of("0123456789abcdef", hash + 1) == std::string::npos &&
           name.size() + tail + 4 > limit && name.starts_with(stem + "~") &&
           std::none_of(others.begin(), others.end(),
                        [&](const std::string& other) { return name.starts_with(other + "~"); });
  };
  // Any content: the side files themselves are removed at every opening.
  const auto ofSideFile = [&](const std::string& name) {
    return IsSideFileOf(name, stem, others) || cutToFit(name);
  };
  return RemoveStaleTemporariesIn(folder, ofSideFile, "");
}

std::string FittedSideFileName(const std::string& projectStart, const std::string& suffix,
                               const std::string& extension) {
  const std::size_t used = ExtractFileName(projectStart).size() + 1 + extension.size();
  const std::size_t limit = NameLimit(FolderOf(projectStart + "~"));
  return projectStart + "~" + (limit > used ? NameCutToFit(suffix, limit - used) : suffix) +
         extension;
}

std::string ProjectBackupFileName(const std::string& projectFile) { return projectFile + ".bku"; }

std::string BesideBackupFileName(const std::string& projectFile, int number) {
  if (number <= 1) return ProjectBackupFileName(projectFile);
  return projectFile + "." + IntToStr(number) + ".bku";
}

std::vector<std::string> DeleteSideFiles(const std::string& projectFile, bool ignoreErrors) {
  std::vector<std::string> leftAlone;
  for (const std::string& sideFile : ListSideFiles(projectFile)) {
    if (RemoveOwnFile(sideFile)) continue;
    if (!ignoreErrors) throw Exception("Access denied: " + sideFile + LeftAlone(sideFile));
    const std::string why = LeftAlone(sideFile);
    if (!why.empty()) leftAlone.push_back(sideFile + why);
  }
  return leftAlone;
}

namespace {

// The project file, its backups beside it and its side files.
std::vector<std::string> ProjectFiles(const std::string& projectFile) {
  std::vector<std::string> files = {projectFile};
  for (int number = 1; number <= BesideBackupNames; ++number)
    files.push_back(BesideBackupFileName(projectFile, number));
  for (const std::string& sideFile : ListSideFiles(projectFile)) files.push_back(sideFile);
  return files;
}

// Nothing is removed or moved unless every file to go is the user's own: a refusal half-way
// would leave a project without its file, or a backup without its project.
void RefuseUnlessAllOwn(const std::vector<std::string>& files) {
  for (const std::string& name : files) {
    const std::string problem = OwnFileProblem(name);
    if (!problem.empty()) throw Exception("Access denied: " + name + ": it is " + problem);
  }
}

}  // namespace

std::vector<std::string> ExistingProjectFiles(const std::string& projectFile) {
  std::vector<std::string> files;
  for (const std::string& name : ProjectFiles(projectFile))
    if (IsFileOrLink(name)) files.push_back(name);
  return files;
}

namespace {

// Runs act on the project file held as the program holds an open project: opened for writing
// (never emptied: a refused act must not cost the project) and locked, so that a project held
// open here or by another instance is refused, as is a read-only one; act is given the file's
// identity (unknown when no file stands there, and then it runs unlocked). False when the file
// could not be held or act failed.
bool WhileHeld(const std::string& projectFile, const std::function<bool(const TEntryIdentity&)>& act) {
  const int descriptor = open(projectFile.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return errno == ENOENT && act(TEntryIdentity{});
  struct stat status {};
  const bool done = fstat(descriptor, &status) == 0 && flock(descriptor, LOCK_EX | LOCK_NB) == 0 &&
                    act(EntryIdentityOf(status));
  close(descriptor);
  return done;
}

}  // namespace

void DeleteProjectFiles(const std::string& projectFile) {
  RefuseUnlessAllOwn(ProjectFiles(projectFile));
  if (!WhileHeld(projectFile, [&](const TEntryIdentity& identity) {
        return !identity.Known || RemoveOwnFile(projectFile, identity);
      }))
    throw Exception("Access denied: " + projectFile);
  for (int number = 1; number <= BesideBackupNames; ++number)
    DeleteIfPresent(BesideBackupFileName(projectFile, number));
  DeleteSideFiles(projectFile, false);
}

void ReplaceProjectFile(const std::string& projectFile, const std::string& refusal,
                        const std::function<void()>& write) {
  RefuseReplacingUnsavedWork(projectFile, refusal);
  RefuseUnlessAllOwn(ProjectFiles(projectFile));
  // Held while the new file takes its name, so that no copy of the program opens it meanwhile.
  std::exception_ptr failed;
  bool replaced = false;
  const bool held = WhileHeld(projectFile, [&](const TEntryIdentity& identity) {
    replaced = identity.Known;
    try {
      write();
    } catch (...) {
      failed = std::current_exception();
    }
    return true;
  });
  if (failed) std::rethrow_exception(failed);
  if (!held) throw Exception(refusal + ": " + projectFile + " is open in Pluvexis or cannot be written");
  // The project replaced had its exports beside it; the new one starts without any. Where no
  // project stood, the files under its name are nobody's exports this program can prove.
  if (replaced) DeleteSideFiles(projectFile, true);
}

void RefuseReplacingUnsavedWork(const std::string& projectFile, const std::string& refusal) {
  // The project the user chose to replace goes, but not the work kept in its backups: that is
  // the unsaved work of another project, which only its own opening may reload or drop.
  for (int number = 1; number <= BesideBackupNames; ++number) {
    const std::string backup = BesideBackupFileName(projectFile, number);
    if (IsFileOrLink(backup))
      throw Exception(refusal + ": the project there keeps unsaved work in its backup " + backup +
                      ". Open " + projectFile + " to keep or discard that work first.");
  }
}

void RenameSideFiles(const std::string& oldFile, const std::string& newFile) {
  const std::size_t stemLength = ProjectStem(oldFile).size();
  const std::string newStart = ExtractFilePath(newFile) + ProjectStem(newFile);
  const std::vector<std::string> sideFiles = ListSideFiles(oldFile);
  RefuseUnlessAllOwn(sideFiles);
  // The suffix is taken after the old project's name, not from the first "~" of the whole name,
  // so a project whose own name holds a "~" keeps its side files' suffixes whole.
  for (const std::string& sideFile : sideFiles)
    MoveOrRaise(sideFile, newStart + ExtractFileName(sideFile).substr(stemLength));
}

void RenameProjectFiles(const std::string& oldFile, const std::string& newFile) {
  if (SameFile(oldFile, newFile)) return;
  // Names differing only in the extension's case share their side files' names: those stay the
  // moved project's as they are, and a project standing under the other name would take them.
  const bool sideFilesShared =
      ExtractFilePath(oldFile) + ProjectStem(oldFile) == ExtractFilePath(newFile) + ProjectStem(newFile);
  if (sideFilesShared && IsFileOrLink(newFile))
    throw Exception("Cannot move " + oldFile + " to " + newFile + ": the project there has the same side files");
  RefuseUnlessAllOwn(ProjectFiles(oldFile));
  // A project the user chose to replace goes only as the moved file takes its name.
  ReplaceProjectFile(newFile, "Cannot move " + oldFile + " to " + newFile,
                     [&] { MoveOrRaise(oldFile, newFile, IsFileOrLink(newFile)); });
  for (int number = 1; number <= BesideBackupNames; ++number) {
    const std::string oldBackup = BesideBackupFileName(oldFile, number);
    if (IsFileOrLink(oldBackup)) MoveOrRaise(oldBackup, BesideBackupFileName(newFile, number));
  }
  if (!sideFilesShared) RenameSideFiles(oldFile, newFile);
}
