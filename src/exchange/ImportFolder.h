// A private folder for the files an import writes before they are moved beside the new project:
// made only for this import (mode 0700) and removed with whatever is left in it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/FileWrite.h"

class TImportFolder {
public:
  // Made inside the given folder, so the final moves stay on one file system. Raises Exception
  // naming the folder when it cannot be made.
  explicit TImportFolder(const std::string& parent);
  ~TImportFolder();
  TImportFolder(const TImportFolder&) = delete;
  TImportFolder& operator=(const TImportFolder&) = delete;

  const std::string& Path() const { return FPath; }  // with a trailing "/"
  // The files of the target folder that moving this folder's files there would replace with
  // other content: full names, in name order.
  std::vector<std::string> FilesReplacedIn(const std::string& folder) const;
  // Moves every regular file of the folder into the target folder, replacing files of the same
  // name there. Raises Exception naming the file when a move fails. Returns the files it put
  // where none stood, with their identity, for RemoveMoved to take away again.
  std::vector<std::pair<std::string, TEntryIdentity>> MoveFilesTo(const std::string& folder) const;
  // Removes the files a move put where none stood, each only while it is still that file.
  static void RemoveMoved(const std::vector<std::pair<std::string, TEntryIdentity>>& moved);

private:
  std::string FPath;
};
