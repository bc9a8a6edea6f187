// The side files of an import not yet saved with its project.
#include "project/ImportFiles.h"

#include <algorithm>
#include <sys/stat.h>

#include "platform/FileWrite.h"

namespace {
// An import's table of a hundred thousand pieces takes a few megabytes; what is larger is none of
// an import's, and is not read to be known again.
constexpr std::size_t LargestSideFile = std::size_t{1} << 30;
}  // namespace

void TImportFiles::Keep(const std::string& fileName) {
  std::erase_if(Files, [&](const TWritten& written) { return written.Name == fileName; });
  TWritten written{fileName, {}};
  bool read = false;
  written.Stamp.Read(fileName, [&](const std::string& name) {
    std::string bytes;
    read = ReadRegularFile(name, bytes, LargestSideFile);
    return bytes;
  });
  if (read) Files.push_back(std::move(written));
}

std::vector<std::string> TImportFiles::RemoveAsWritten() {
  std::vector<std::string> removed;
  for (const TWritten& written : Files) {
    struct stat status {};
    if (lstat(written.Name.c_str(), &status) != 0 || written.Stamp.ChangedOnDisk(written.Name)) continue;
    if (RemoveOwnFile(written.Name, EntryIdentityOf(status))) removed.push_back(written.Name);
  }
  Files.clear();
  return removed;
}
