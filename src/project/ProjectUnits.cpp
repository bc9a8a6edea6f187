// The project's side of units: conversion at file boundaries and unit lookup in its two sets,
// following the rules of the unit conversion module.
#include "project/Project.h"
#include "project/Mesg.h"
#include "project/Sutils.h"
#include "project/UnitConversion.h"

double TProject::ConversionFactor(TUnitsSystem system, TUnitType type, bool cost) const {
  return ::ConversionFactor(CalcSystem, system, type, cost);
}

std::string TProject::FormatFileValue(TUnitType type, bool cost, double value) const {
  return ::FormatFileValue(FileUnits, CalcSystem, type, cost, value);
}

double TProject::ParseFileValue(const std::string& text, TUnitType type, bool cost) const {
  return ::ParseFileValue(text, ReadingUnits, CalcSystem, type, cost);
}

double TProject::TakeFileValue(std::string& text, TUnitType type, bool cost) const {
  return ::TakeFileValue(text, ReadingUnits, CalcSystem, type, cost);
}

const TUnit& TProject::GetUnit(const std::string& name) const {
  return ::GetUnit(*ReportUnits, name);
}

const TUnit& TProject::GetIOUnit(const std::string& name) const {
  return ::GetIOUnit(*InputUnits, *ReportUnits, name);
}

std::string TProject::FormatWithUnit(const std::string& name, bool withLabel, double value) const {
  const std::string shown = GetUnit(name).FormatValue(value, withLabel);
  return MesgQuantitiesWanted() ? MesgQuantity(name, value, withLabel, shown) : shown;
}

double TProject::UnitResolution(const std::string& name) const {
  return GetIOUnit(name).Resolution();
}

TDataUnits TProject::MakeDataUnits(TUnitsSystem system, TUnitType type, double multiplier) const {
  return ::MakeDataUnits(CalcSystem, system, type, multiplier);
}

TDataUnits TProject::ParseDataUnits(const std::string& label) const {
  return ::ParseDataUnits(CalcSystem, label);
}

double TProject::InchInLengthUnits() const { return ::InchInLengthUnits(CalcSystem); }
double TProject::Gravity() const { return ::Gravity(CalcSystem); }

void TProject::SetCustomUnits(const TStringList& lines, bool append) {
  if (!append) UnitLines.clear();
  for (const std::string& line : lines)
    if (!Trim(line).empty()) UnitLines.push_back(Trim(line));
  InputUnits->Clear();
  ReportUnits->Clear();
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
  MessageLog().ShowAgain(this);
}
