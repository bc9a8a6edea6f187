// The rock fill outlet device: flow through a porous rock embankment by a friction law with a
// laminar and a turbulent term.
#pragma once

#include "routing/Devices.h"

class TDevRockFill : public TDevice {
public:
  // Porosity 0.4, shape factor 3.83, the viscosity of water and gravity in calculation units.
  explicit TDevRockFill(TPond* pond);

  // Device keys, then Breadth, Length, Height, RockDiam, RockSD (lengths) and RockPor (plain),
  // each written when positive.
  void ReadFromList(TStringList& lines) override;
  void WriteToList(TStringList& lines) const override;
  void Assign(const TDevice& source, bool notify) override;
  // First failure wins: "Length must be >0", "Breadth must be >0", "Height must be >0", "Rock
  // diameter must be >0", "Standard Deviation cannot be <0", "Standard Deviation must be less
  // than diameter", "Porosity must be >0", "Porosity cannot be >1", "Shape factor must be between
  // 1 and 4", "Viscosity must be >0"; then the device checks.
  void Validate() override;
  double Rise() const override { return Height; }
  double TopElevation() const override { return Invert() + Height; }

  double Height = 0;   // of the fill above Invert
  double Breadth = 0;  // thickness along the flow
  double Length = 0;   // across the flow
  double RockDiam = 0;
  double RockSD = 0;   // standard deviation of the rock diameter
  double RockPor = 0.4;
  double ShapeFactor = 3.83;  // turbulent term of the friction factor
  double Viscosity = 0;       // kinematic viscosity of water, area units per s
  double Gravity = 0;
  double LaminarConst = 1600;

protected:
  // Seepage velocity V = n sqrt(g d dH / (f B)) with the friction factor f = 1600 / Re + 3.83
  // found by averaged iteration; the flow area is the mean wetted face of both sides.
  void FlowLaw(uint8_t mode, TDeviceFlowData& result, double headwater, double tailwater,
               double step) override;

private:
  TDeviceValues Values();
};
