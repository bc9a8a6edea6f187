// Scopes that point the program data folder at a test folder, or at the shipped data, and put
// the folder back when they end.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "project/Settings.h"

// The shipped data folder (no trailing "/"). A run under another user (the tests of refused
// access) may not reach the source tree, so it can name a copy in PLUVEXIS_TEST_DATA.
inline std::string ShippedDataFolder() {
  const char* copy = std::getenv("PLUVEXIS_TEST_DATA");
  return copy != nullptr && *copy != '\0' ? copy : PLUVEXIS_DATA;
}

// Makes the folder (with a trailing "/") a data folder of the test's own, holding the shipped
// units sets that a project needs to open.
inline void MakeDataFolderWithUnits(const std::string& folder) {
  std::filesystem::create_directory(folder);
  for (const char* units : {"English.pxu", "Metric.pxu"})
    std::filesystem::copy_file(ShippedDataFolder() + "/" + units, folder + units);
}

// Points the program data folder at a folder (with a trailing "/") for the object's life.
class TDataFolderAt {
public:
  explicit TDataFolderAt(const std::string& folder) : saved_(Settings().DataFolder) {
    Settings().DataFolder = folder;
  }
  ~TDataFolderAt() { Settings().DataFolder = saved_; }
  TDataFolderAt(const TDataFolderAt&) = delete;
  TDataFolderAt& operator=(const TDataFolderAt&) = delete;

private:
  std::string saved_;
};

// Points the program data folder at a folder under the test fixtures for the object's life.
class TDataFolderScope : public TDataFolderAt {
public:
  explicit TDataFolderScope(const std::string& subFolder)
      : TDataFolderAt(std::string(PLUVEXIS_FIXTURES) + "/" + subFolder + "/") {}
};

// Points the program data folder at the shipped data (units files, lookups) for the object's life.
class TShippedDataScope : public TDataFolderAt {
public:
  TShippedDataScope() : TDataFolderAt(ShippedDataFolder() + "/") {}
};
