// A project's own file-boundary conversion, for the routing readers and writers.
#include "routing/ProjectFileValues.h"

#include "project/Project.h"

double TProjectFileValues::ReadFactor(TUnitType unitType) const {
  return Project.ConversionFactor(Project.ReadingUnits, unitType, false);
}

std::string TProjectFileValues::Format(TUnitType unitType, double value) const {
  return Project.FormatFileValue(unitType, false, value);
}
