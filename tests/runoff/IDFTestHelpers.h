// Shared set-up of the IDF and rainfall-from-IDF tests: a fresh temporary folder that stands for
// a project's folder, removed afterwards.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "project/Futils.h"

class TTempProjectFolder {
public:
  explicit TTempProjectFolder(const std::string& tag)
      : Path(GetTempFolder() + "pluvexis-" + tag + "-" + std::to_string(getpid()) + "/") {
    std::filesystem::remove_all(Path);
    std::filesystem::create_directories(Path);
  }
  ~TTempProjectFolder() { std::filesystem::remove_all(Path); }
  TTempProjectFolder(const TTempProjectFolder&) = delete;
  TTempProjectFolder& operator=(const TTempProjectFolder&) = delete;

  const std::string Path;  // with a trailing "/"
};
