// Test helpers for files on disk: whole-file reading and writing, a folder's entries, and a file
// size limit under which writes fail part-way, as on a full disk.
#pragma once

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <vector>

#include <gtest/gtest.h>

inline std::string ReadTestFile(const std::string& fileName) {
  std::ifstream file(fileName, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline void WriteTestFile(const std::string& fileName, const std::string& text) {
  std::ofstream(fileName, std::ios::binary) << text;
}

// The names in the folder, sorted.
inline std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// For its life, no write may make a file larger than the limit: the write fails with EFBIG
// (SIGXFSZ is ignored) and leaves a partly written file, as a full disk does.
class TFileSizeLimitScope {
public:
  explicit TFileSizeLimitScope(rlim_t bytes) {
    EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &FOldLimit), 0);
    FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit smallLimit = FOldLimit;
    smallLimit.rlim_cur = bytes;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &smallLimit), 0);
  }
  ~TFileSizeLimitScope() {
    setrlimit(RLIMIT_FSIZE, &FOldLimit);
    std::signal(SIGXFSZ, FOldHandler);
  }
  TFileSizeLimitScope(const TFileSizeLimitScope&) = delete;
  TFileSizeLimitScope& operator=(const TFileSizeLimitScope&) = delete;

private:
  rlimit FOldLimit{};
  void (*FOldHandler)(int) = nullptr;
};
