// The side files an import writes beside a project for changes not yet saved (its tables, its
// log): they describe an import the project file does not hold until the project is saved.
#pragma once

#include <string>
#include <vector>

#include "platform/FileStamp.h"

class TImportFiles {
public:
  // Records the file as the import has just written it (read back whole, to know it later).
  void Keep(const std::string& fileName);
  // The changes were saved: the files describe the project file now.
  void Forget() { Files.clear(); }
  // The changes were dropped: each file still as written (TFileStamp::ChangedOnDisk) is removed,
  // the user's own regular file checked again just before; one changed or replaced since (a later
  // import's log, the user's edit) is left. Returns the files removed.
  std::vector<std::string> RemoveAsWritten();

private:
  struct TWritten {
    std::string Name;
    TFileStamp Stamp;
  };
  std::vector<TWritten> Files;
};
