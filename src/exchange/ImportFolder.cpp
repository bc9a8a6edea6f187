// The private working folder of one import.
#include "exchange/ImportFolder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/Exception.h"
#include "platform/FileWrite.h"
#include "project/Futils.h"

// The folder's name is settled by mkdtemp, which creates the directory and fails with errno set if
// it cannot.
TImportFolder::TImportFolder(const std::string& parent) {
  std::string pattern = IncludeTrailingSlash(parent) + ".pluvexis-import-XXXXXX";
  // mkdtemp overwrites the six X's in place, so it needs a writable, null-terminated copy. The
  // final name is then read from this buffer, not from pattern.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data()))
    throw Exception("Cannot make a working folder in " + parent + ": " + std::strerror(errno));
  FPath = std::string(buffer.data()) + "/";
}

TImportFolder::~TImportFolder() {
  // With an error code, remove_all reports a failed removal here instead of throwing out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(FPath, ignored);
}

namespace {

// The regular files of the folder, full names in name order.
std::vector<std::string> RegularFilesIn(const std::string& folder) {
  std::vector<std::string> files;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder))
    if (entry.is_regular_file()) files.push_back(entry.path().string());
  // A directory iterator gives no fixed order.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

// If this folder holds a.dat and b.dat, and the target has an identical a.dat and a different
// b.dat, only the target's b.dat is returned.
std::vector<std::string> TImportFolder::FilesReplacedIn(const std::string& folder) const {
  std::vector<std::string> replaced;
  for (const std::string& file : RegularFilesIn(FPath)) {
    const std::string target = IncludeTrailingSlash(folder) + ExtractFileName(file);
    struct stat status {};
    // lstat looks at the name itself, so even a dangling symbolic link counts as present. A name
    // it cannot find would replace nothing.
    if (lstat(target.c_str(), &status) != 0) continue;
    // One that cannot be read is replaced all the same, and so is asked about.
    bool same = false;
    try {
      same = ReadFileToString(target) == ReadFileToString(file);
    } catch (const Exception&) {
    }
    if (!same) replaced.push_back(target);
  }
  return replaced;
}

void TImportFolder::RemoveMoved(const std::vector<std::pair<std::string, TEntryIdentity>>& moved) {
  for (const auto& [file, identity] : moved) RemoveOwnFile(file, identity);
}

// Files go one at a time. On a failure, those already put at free names are removed before the
// exception; replaced files are not in that list and stay replaced.
std::vector<std::pair<std::string, TEntryIdentity>> TImportFolder::MoveFilesTo(const std::string& folder) const {
  namespace fs = std::filesystem;
  std::vector<std::pair<std::string, TEntryIdentity>> made;
  for (const fs::directory_entry& entry : fs::directory_iterator(FPath)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    const std::string target = IncludeTrailingSlash(folder) + name;
    // Only a file of the user's own is replaced, looked at again just before; a free name is
    // taken only while it is free.
    const std::string problem = OwnFileProblem(target);
    if (!problem.empty()) {
      RemoveMoved(made);
      throw Exception("Cannot move " + name + " to " + folder + ": " + target + " is " + problem);
    }
    struct stat status {};
    // This choice matters because rename silently overwrites an existing target.
    const bool replacing = lstat(target.c_str(), &status) == 0;
    const bool moved =
        replacing ? StillHolds(target, {}) && std::rename(entry.path().c_str(), target.c_str()) == 0
                  : MoveOwnFileToFreeName(entry.path().string(), target);
    if (!moved) {
      // The error text is taken first, since the removals in RemoveMoved may change errno.
      const std::string why = std::strerror(errno);
      RemoveMoved(made);
      throw Exception("Cannot move " + name + " to " + folder + ": " + why);
    }
    // The identity is read after the move, from the file at its new name.
    if (!replacing && lstat(target.c_str(), &status) == 0) made.emplace_back(target, EntryIdentityOf(status));
  }
  return made;
}
