// The project's side of units: conversion at file boundaries and unit lookup in its two sets,
// following the rules of the unit conversion module.
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/UnitConversion.h"

double TProject::ConversionFactor(TUnitsSystem system, TUnitType type, bool cost) const {
  return ::ConversionFactor(CalcSystem, system, type, cost);
}

std::string TProject::FormatFileValue(TUnitType type, bool cost, double value) const {
  return ::FormatFileValue(FileUnits, CalcSystem, type, cost, value);
}

double TProject::ParseFileValue(std::string& text, TUnitType type, bool cost) const {
  return ::ParseFileValue(text, ReadingUnits, CalcSystem, type, cost);
}

const TUnit& TProject::GetUnit(const std::string& name) const {
  return ::GetUnit(*ReportUnits, name);
}

const TUnit& TProject::GetIOUnit(const std::string& name) const {
  return ::GetIOUnit(*InputUnits, *ReportUnits, name);
}

const TUnit& TProject::AreaUnit() const { return ::AreaUnit(*ReportUnits, LargeAreas); }
const TUnit& TProject::VolumeUnit() const { return ::VolumeUnit(*ReportUnits, LargeAreas); }

double TProject::LengthUnitInFeet() const { return ::LengthUnitInFeet(CalcSystem); }

void TProject::SetInputUnits(const std::string& setName) {
  if (SameText(InputUnits->Name(), setName)) return;
  InputUnits->SetName(setName);  // reloaded on next use
  Changed(false, true, true);
}

void TProject::SetReportUnits(const std::string& setName) {
  ReportUnits->SetName(setName);
  RefreshResults(true);
}
