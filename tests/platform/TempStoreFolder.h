// A fresh temporary folder that holds the user's settings store for one test, removed afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

class TempStoreFolder {
public:
  TempStoreFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pluvexis-store-XXXXXX").string();
    const char* made = mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr) << "cannot make a temporary folder";
    Path = pattern + "/";
    const char* old = std::getenv("PLUVEXIS_CONFIG_DIR");
    HadOld = old != nullptr;
    if (old) Old = old;
    setenv("PLUVEXIS_CONFIG_DIR", Path.c_str(), 1);
  }
  ~TempStoreFolder() {
    if (HadOld)
      setenv("PLUVEXIS_CONFIG_DIR", Old.c_str(), 1);
    else
      unsetenv("PLUVEXIS_CONFIG_DIR");
    std::error_code ignored;
    std::filesystem::remove_all(Path, ignored);
  }
  TempStoreFolder(const TempStoreFolder&) = delete;
  TempStoreFolder& operator=(const TempStoreFolder&) = delete;

  std::string Path;  // with a trailing "/"

private:
  bool HadOld = false;
  std::string Old;
};
