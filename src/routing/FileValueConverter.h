// The conversion of unit-bearing values at the project-file boundary, as readers and writers of
// routing elements see it; the project supplies the real one, tests the identity.
#pragma once

#include <string>

#include "project/PXTypes.h"
#include "project/Sutils.h"

class TFileValueConverter {
public:
  virtual ~TFileValueConverter() = default;
  // File units per calculation unit for a unit type: a value in calculation units times the
  // factor is the file value, a file value divided by it is in calculation units.
  virtual double Factor(TUnitType unitType) const = 0;
  // A value in calculation units as the file text of its unit type.
  virtual std::string Format(TUnitType unitType, double value) const {
    return FloatToStrG(value * Factor(unitType));
  }
};

// Files in the calculation units system: nothing is converted.
class TIdentityFileValues : public TFileValueConverter {
public:
  double Factor(TUnitType) const override { return 1.0; }
};
