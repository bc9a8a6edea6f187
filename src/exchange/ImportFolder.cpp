// The private working folder of one import.
#include "exchange/ImportFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/Exception.h"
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
    const fs::path target = fs::path(IncludeTrailingSlash(folder)) / entry.path().filename();
    std::error_code error;
    fs::rename(entry.path(), target, error);
    if (error) throw Exception("Cannot move " + entry.path().filename().string() + " to " + folder +
                               ": " + error.message());
  }
}
