// The tube, siphon and float valve outlet device: a circular tube from the pond to an outlet
// elevation with entrance and Hazen-Williams friction losses. With a start elevation it starts
// flowing above it and, under dynamic pond routing, keeps flowing down to its break elevation
// (a latching siphon or float valve); a closed float valve may pass a trickle.
#pragma once

#include "routing/Devices.h"

class TDevTube : public TDevice {
public:
  explicit TDevTube(TPond* pond);

  // Device keys, then StartElev, BreakElev, DischElev, Length, OrifDiam, TrickDiam (length),
  // DischCoef and OrifCoef (plain).
  void ReadFromList(TStringList& lines) override;
  // The elevations when set, OrifDiam and OrifCoef always, TrickDiam and Length when above 0,
  // DischCoef only with a length.
  void WriteToList(TStringList& lines) const override;
  void Assign(const TDevice& source, bool notify) override;
  // A latching siphon: "Break Elevation cannot exceed Start Elevation"; then the device checks.
  void Validate() override;

  double LowestElevation() const override;
  double InletInvert() const override;
  double TopElevation() const override;
  double LowestFlowElevation() const override;
  void AdjustElevations(double delta) override;  // Invert and every elevation that is set
  void ResetState(bool active) override { Running = active; }
  std::optional<bool> SwitchState() const override { return Running; }
  // A latching siphon: dynamic pond routing and a start elevation.
  bool IsTimeDependent() const override;
  // Whether the editor offers the latching fields: dynamic pond routing.
  bool NeedsDynamicRouting() const { return IsDynamicRouting(); }
  // The inlet invert, DischElev (if higher), StartElev plus one table step and, latching, the
  // break elevation (always).
  void AddCriticalElevations(TCriticalElevations& points) const override;

  // Decides whether the tube flows from the state it had on entry (before a mode's reset), keeps
  // that decision as its state in every mode, then passes the tube or, closed, the trickle.
  void ComputeFlow(uint8_t mode, TDeviceFlowData& result, double headwater, double tailwater,
                   double step) override;

  bool Running = false;  // flowing at the last evaluation
  double StartElev = 0;  // flow starts above it; 0 a regular tube
  double BreakElev = 0;  // a running siphon stops below it; 0 not set
  double DischElev = 0;  // tube outlet; 0 at Invert
  double Length = 0;     // 0 ignores friction
  double DischCoef = 130;  // Hazen-Williams coefficient
  double OrifDiam = 0;     // tube diameter
  double OrifCoef = 0.6;   // entrance (orifice) coefficient
  double TrickDiam = 0;    // trickle diameter while closed; 0 none

private:
  bool HasTrickle() const { return TrickDiam > 0; }
};
