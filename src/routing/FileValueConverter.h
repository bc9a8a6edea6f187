// The conversion of unit-bearing values at the project-file boundary, as readers and writers of
// routing elements see it; TProjectFileValues (ProjectFileValues.h) is the project's, tests use
// the identity.
#pragma once

#include <string>

#include "project/PXTypes.h"
#include "project/Sutils.h"

class TFileValueConverter {
public:
  virtual ~TFileValueConverter() = default;
  // Units of the text being read per calculation unit: a number read, divided by it, is in
  // calculation units.
  virtual double ReadFactor(TUnitType unitType) const = 0;
  // A value in calculation units as the file text of its unit type (the writing units).
  virtual std::string Format(TUnitType unitType, double value) const = 0;
};

// Files in the calculation units system: nothing is converted.
class TIdentityFileValues : public TFileValueConverter {
public:
  double ReadFactor(TUnitType) const override { return 1.0; }
  std::string Format(TUnitType, double value) const override { return FloatToStrG(value); }
};
