// The culvert outlet device: one barrel (TPipe) whose inlet invert is the device's invert.
#pragma once

#include "routing/Devices.h"
#include "routing/Pipes.h"

class TDevCulvert : public TDevice {
public:
  // A barrel owned by the device and reporting to the pond, with CC 0.9.
  explicit TDevCulvert(TPond* pond);

  // The device's invert is the barrel's inlet invert.
  double Invert() const override { return Barrel.Invert; }
  void SetInvert(double value) override { Barrel.SetInvert(value); }

  // Device keys, then the barrel keys.
  void ReadFromList(TStringList& lines) override;
  // Device keys without the element's Invert= line (the barrel writes its own), then the barrel
  // keys.
  void WriteToList(TStringList& lines) const override;
  void Assign(const TDevice& source, bool notify) override;

  double InletInvert() const override;   // the higher invert plus the fill
  double OutletInvert() const override;  // the outlet invert plus the fill
  double TopElevation() const override;  // the higher invert plus the diameter or the height
  void AdjustElevations(double delta) override;  // both inverts

  TPipe Barrel;

protected:
  // The barrel's culvert flow; a negative area counts as none.
  void FlowLaw(uint8_t mode, TDeviceFlowData& result, double headwater, double tailwater,
               double step) override;
};
