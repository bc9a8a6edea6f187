// Test helpers for the settings store: an environment variable set for one test, and a fresh
// temporary folder holding the user's store, removed afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

// Sets (or, with no value, removes) an environment variable for the life of the object.
class ScopedEnvironment {
public:
  ScopedEnvironment(const char* name, std::optional<std::string> value) : Name(name) {
    if (const char* old = std::getenv(name)) Old = old;
    Set(value);
  }
  ~ScopedEnvironment() { Set(Old); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
  void Set(const std::optional<std::string>& value) {
    if (value)
      setenv(Name.c_str(), value->c_str(), 1);
    else
      unsetenv(Name.c_str());
  }

  std::string Name;
  std::optional<std::string> Old;
};

// PLUVEXIS_CONFIG_DIR points at a new temporary folder (with a trailing "/") for the object's life.
class TempStoreFolder {
public:
  TempStoreFolder() : Path(MakeFolder()), ConfigFolder("PLUVEXIS_CONFIG_DIR", Path) {}
  ~TempStoreFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(Path, ignored);
  }
  TempStoreFolder(const TempStoreFolder&) = delete;
  TempStoreFolder& operator=(const TempStoreFolder&) = delete;

  const std::string Path;

private:
  static std::string MakeFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pluvexis-store-XXXXXX").string();
    EXPECT_NE(mkdtemp(pattern.data()), nullptr) << "cannot make a temporary folder";
    return pattern + "/";
  }

  ScopedEnvironment ConfigFolder;
};
