// A stand-in for the project that units sets belong to; its tests point the program data folder
// at a fixture folder with TDataFolderScope.
#pragma once

#include <string>
#include <utility>

#include "DataFolderScope.h"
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
  bool TakeMissingUnitsWarning() override { return !std::exchange(Warned, true); }
  void UnitsSetRenamed() override { ++RenameCount; }

  TUnitsSystem CalcUnits;
  std::string Currency = "$";
  TStringList CustomLines;
  bool Warned = false;
  int RenameCount = 0;
};
