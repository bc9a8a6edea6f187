// Scopes that point the program data folder at a test folder, or at the shipped data, and put
// the folder back when they end.
#pragma once

#include <string>

#include "project/Settings.h"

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
  TShippedDataScope() : TDataFolderAt(std::string(PLUVEXIS_DATA) + "/") {}
};
