// A project's own file-boundary conversion, for the routing readers and writers.
#pragma once

#include "routing/FileValueConverter.h"

class TProject;

// Reads in the project's ReadingUnits and writes in its FileUnits, as every project-file value.
class TProjectFileValues : public TFileValueConverter {
public:
  explicit TProjectFileValues(const TProject& project) : Project(project) {}
  double ReadFactor(TUnitType unitType) const override;
  std::string Format(TUnitType unitType, double value) const override;

private:
  const TProject& Project;
};
