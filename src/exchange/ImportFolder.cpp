// The private working folder of one import.
#include "exchange/ImportFolder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/Exception.h"
#include "platform/FileWrite.h"
#include "project/Futils.h"

TImportFolder::TImportFolder(const std::string& parent) {
  std::string pattern = IncludeTrailingSlash(parent) + ".pluvexis-import-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data()))
    throw Exception("Cannot make a working folder in " + parent + ": " + std::strerror(errno));
  FPath = std::string(buffer.data()) + "/";
}

TImportFolder::~TImportFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(FPath, ignored);
}

void TImportFolder::MoveFilesTo(const std::string& folder) const {
  namespace fs = std::filesystem;
  for (const fs::directory_entry& entry : fs::directory_iterator(FPath)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    const std::string target = IncludeTrailingSlash(folder) + name;
    // Only a file of the user's own is replaced, looked at again just before; a free name is
    // taken only while it is free.
    const std::string problem = OwnFileProblem(target);
    if (!problem.empty())
      throw Exception("Cannot move " + name + " to " + folder + ": " + target + " is " + problem);
    struct stat status {};
    const bool moved =
        lstat(target.c_str(), &status) == 0
            ? StillHolds(target, {}) && std::rename(entry.path().c_str(), target.c_str()) == 0
            : MoveOwnFileToFreeName(entry.path().string(), target);
    if (!moved)
      throw Exception("Cannot move " + name + " to " + folder + ": " + std::strerror(errno));
  }
}
