// A stand-in for the project that units sets belong to, and a scope that points the program data
// folder at a fixture folder.
#pragma once

#include <string>

#include "project/Settings.h"
#include "project/UnitConversion.h"
#include "project/Uunits.h"

class TFakeUnitsProject : public TUnitsProject {
public:
  explicit TFakeUnitsProject(TUnitsSystem calcUnits = TUnitsSystem::English)
      : CalcUnits(calcUnits) {}

  double ConversionFactor(TUnitsSystem system, TUnitType type, bool cost) const override {
    return ::ConversionFactor(CalcUnits, system, type, cost);
  }
  std::string CurrencySymbol() const override { return Currency; }
  const TStringList& CustomUnitLines() const override { return CustomLines; }
  bool MissingUnitsWarned() const override { return Warned; }
  void SetMissingUnitsWarned() override { Warned = true; }
  void UnitsSetRenamed() override { ++RenameCount; }

  TUnitsSystem CalcUnits;
  std::string Currency = "$";
  TStringList CustomLines;
  bool Warned = false;
  int RenameCount = 0;
};

// Points the program data folder at a folder under the test fixtures for the life of the object.
class TDataFolderScope {
public:
  explicit TDataFolderScope(const std::string& subFolder) : saved_(Settings().DataFolder) {
    Settings().DataFolder = std::string(PLUVEXIS_FIXTURES) + "/" + subFolder + "/";
  }
  ~TDataFolderScope() { Settings().DataFolder = saved_; }
  TDataFolderScope(const TDataFolderScope&) = delete;
  TDataFolderScope& operator=(const TDataFolderScope&) = delete;

private:
  std::string saved_;
};
