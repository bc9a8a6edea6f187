// A private folder for the files an import writes before they are moved beside the new project:
// made only for this import (mode 0700) and removed with whatever is left in it.
#pragma once

#include <string>

class TImportFolder {
public:
  // Made inside the given folder, so the final moves stay on one file system. Raises Exception
  // naming the folder when it cannot be made.
  explicit TImportFolder(const std::string& parent);
  ~TImportFolder();
  TImportFolder(const TImportFolder&) = delete;
  TImportFolder& operator=(const TImportFolder&) = delete;

  const std::string& Path() const { return FPath; }  // with a trailing "/"
  // Moves every regular file of the folder into the target folder, replacing files of the same
  // name there. Raises Exception naming the file when a move fails.
  void MoveFilesTo(const std::string& folder) const;

private:
  std::string FPath;
};
