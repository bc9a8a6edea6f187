// The culvert outlet device: its barrel's culvert flow, keys and elevations.
#include "routing/DevCulvert.h"

#include <algorithm>

#include "routing/Pond.h"

TDevCulvert::TDevCulvert(TPond* pond) : TDevice(pond, TDeviceType::Culvert), Barrel(pond) {
  Barrel.SetCC(0.9);
}

void TDevCulvert::ReadFromList(TStringList& lines) {
  TDevice::ReadFromList(lines);
  Barrel.ReadFromList(lines);
}

void TDevCulvert::WriteToList(TStringList& lines) const {
  WriteDeviceLinesWithoutInvert(lines);
  Barrel.WriteToList(lines);
}

void TDevCulvert::Assign(const TDevice& source, bool notify) {
  TDevice::Assign(source, notify);
  Barrel.Assign(static_cast<const TDevCulvert&>(source).Barrel, notify);
}

double TDevCulvert::InletInvert() const { return Barrel.HigherInvert() + Barrel.Shape.Fill; }

double TDevCulvert::OutletInvert() const { return Barrel.OutletInvert + Barrel.Shape.Fill; }

double TDevCulvert::TopElevation() const {
  const TPipeShape& shape = Barrel.Shape;
  return Barrel.HigherInvert() + (shape.Diam > 0 ? shape.Diam : shape.Height);
}

void TDevCulvert::AdjustElevations(double delta) {
  Barrel.SetInvert(Barrel.Invert + delta);
  Barrel.SetOutletInvert(Barrel.OutletInvert + delta);
}

void TDevCulvert::FlowLaw(uint8_t /*mode*/, TDeviceFlowData& result, double headwater,
                          double tailwater, double /*step*/) {
  result = Barrel.CulvertFlow(headwater, tailwater);
  result.Area = std::max(result.Area, 0.0);
}
