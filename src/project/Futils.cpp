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
#include <filesystem>
#include <cstdlib>
#include <cstring>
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

std::string ForceExtension(const std::string& fileName, const std::string& extension) {
  if (ExtractFileExt(fileName).size() == 4) return ChangeFileExt(fileName, extension);
  return fileName + extension;
}

std::string DefaultPathAndExt(const std::string& fileName, const std::string& folder,
                              const std::string& extension) {
  std::string name = fileName;
  if (ExtractFilePath(name).empty()) name = IncludeTrailingSlash(folder) + name;
  if (ExtractFileExt(name).empty()) name += extension;
  return name;
}

std::string SafeFileName(const std::string& text) {
  std::string safe = text;
  for (char& c : safe)
    if (c != '\0' && std::strchr("\"*/:<>?\\|", c)) c = ' ';
  return safe;
}

// ---- Reading and writing whole files ----

std::string ReadFileToString(const std::string& fileName) {
  const int descriptor = open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0)
    throw Exception("Cannot open file \"" + fileName + "\": " + std::strerror(errno));
  std::string bytes;
  // A regular file's text is made its own size at once: grown by doubling as it is read, it
  // would keep up to twice the file for as long as it is held (a drawing: the whole session).
  struct stat status {};
  if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0)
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
  const int descriptor = open(fileName.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (descriptor < 0)
    throw Exception("Cannot open file \"" + fileName + "\": " + std::strerror(errno));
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
  const std::string target = WriteTarget(fileName);
  // A new file gets the permissions the umask allows, a replaced one keeps its own; beside a
  // project, neither is wider than the project's, and both take its group.
  const int error = ReplaceFile(target, write, AccessFor(target, true, permissionsOf), beforeRename);
  SayFileSystemNote();
  if (error != 0)
    throw Exception("Cannot write file \"" + fileName + "\": " + std::strerror(error));
}

void SayFileSystemNote() {
  const std::string note = TakeFileSystemNote();
  if (!note.empty()) ShowFileNote(note);
}

bool CanWriteToFolder(const std::string& folder, std::string& message) {
  std::string fileName;
  const int descriptor = CreateUniqueFile(IncludeTrailingSlash(folder) + "TestFile-", ".tmp",
                                          fileName);
  if (descriptor < 0) {
    message = "Cannot create file " + fileName + ": " + std::strerror(errno);
    return false;
  }
  const bool written = WriteAll(
      descriptor, "This is a temporary file used by Pluvexis to test folder access.\r\n");
  const int writeError = errno;
  const bool closed = close(descriptor) == 0;
  const int closeError = errno;
  if (unlink(fileName.c_str()) != 0) {
    message = "Cannot delete file " + fileName;
    return false;
  }
  if (!written || !closed) {
    message = "Cannot write file " + fileName + ": " +
              std::strerror(written ? closeError : writeError);
    return false;
  }
  message.clear();
  return true;
}

bool RemoveFileIfPresent(const std::string& fileName) {
  return unlink(fileName.c_str()) == 0 || errno == ENOENT;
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
  const std::string name = NativeFileName(fileName);
  if (name.empty()) return {};
  if (name.front() == '/') return FindFileIgnoringCase(name);
  for (const std::string& folder : {projectFolder, libraryFolder}) {
    if (folder.empty()) continue;  // an unsaved project has no folder of its own
    std::string found = FindFileIgnoringCase(IncludeTrailingSlash(folder) + name);
    if (!found.empty()) return found;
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

// Moves a file without replacing an existing one; across file systems by copying. False when
// the move did not happen (errno set).
bool MoveFile(const std::string& from, const std::string& to) {
  struct stat status {};
  if (lstat(to.c_str(), &status) == 0) {
    errno = EEXIST;
    return false;
  }
  if (rename(from.c_str(), to.c_str()) == 0) return true;
  if (errno != EXDEV) return false;
  std::error_code error;
  if (!std::filesystem::copy_file(from, to, error)) {
    std::filesystem::remove(to, error);
    errno = EACCES;
    return false;
  }
  return unlink(from.c_str()) == 0;
}

void DeleteIfPresent(const std::string& fileName) {
  if (unlink(fileName.c_str()) != 0 && errno != ENOENT)
    throw Exception("Access denied: " + fileName);
}

void MoveOrRaise(const std::string& from, const std::string& to) {
  if (!MoveFile(from, to)) throw Exception("Access denied:\r\r" + from + "\r" + to);
}

}  // namespace

std::vector<std::string> ListSideFiles(const std::string& projectFile) {
  const std::string folder = ExtractFilePath(projectFile);
  const std::string stem = ProjectStem(projectFile);
  if (stem.empty()) return {};  // no project name: nothing can be its side file
  const std::vector<std::string> entries = FolderEntries(folder);
  const std::vector<std::string> others = LongerProjects(entries, stem);
  std::vector<std::string> sideFiles;
  for (const std::string& entry : entries) {
    if (!entry.starts_with(stem + "~") || !IsSideFileKind(entry.substr(stem.size() + 1))) continue;
    const bool ofAnother = std::any_of(others.begin(), others.end(), [&](const std::string& other) {
      return entry.starts_with(other + "~");
    });
    if (!ofAnother && IsFileOrLink(folder + entry)) sideFiles.push_back(folder + entry);
  }
  return sideFiles;
}

std::string ProjectBackupFileName(const std::string& projectFile) { return projectFile + ".bku"; }

void DeleteSideFiles(const std::string& projectFile, bool ignoreErrors) {
  for (const std::string& sideFile : ListSideFiles(projectFile)) {
    if (ignoreErrors)
      unlink(sideFile.c_str());
    else
      DeleteIfPresent(sideFile);
  }
}

void DeleteProjectFiles(const std::string& projectFile) {
  // The file is opened for writing (created when missing, never emptied: a refused delete must not
  // cost the project) and locked as the program locks an open project, so a project held open
  // here or by another instance is refused, as is a read-only one.
  const int descriptor = open(projectFile.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (descriptor < 0) throw Exception("Access denied: " + projectFile);
  const bool deleted = flock(descriptor, LOCK_EX | LOCK_NB) == 0 && unlink(projectFile.c_str()) == 0;
  close(descriptor);
  if (!deleted) throw Exception("Access denied: " + projectFile);
  DeleteIfPresent(ProjectBackupFileName(projectFile));
  DeleteSideFiles(projectFile, false);
}

void RenameSideFiles(const std::string& oldFile, const std::string& newFile) {
  const std::size_t stemLength = ProjectStem(oldFile).size();
  const std::string newStart = ExtractFilePath(newFile) + ProjectStem(newFile);
  // The suffix is taken after the old project's name, not from the first "~" of the whole name,
  // so a project whose own name holds a "~" keeps its side files' suffixes whole.
  for (const std::string& sideFile : ListSideFiles(oldFile))
    MoveOrRaise(sideFile, newStart + ExtractFileName(sideFile).substr(stemLength));
}

void RenameProjectFiles(const std::string& oldFile, const std::string& newFile) {
  if (SameFile(oldFile, newFile)) return;
  DeleteProjectFiles(newFile);
  MoveOrRaise(oldFile, newFile);
  const std::string oldBackup = ProjectBackupFileName(oldFile);
  if (IsFileOrLink(oldBackup)) MoveOrRaise(oldBackup, ProjectBackupFileName(newFile));
  RenameSideFiles(oldFile, newFile);
}
