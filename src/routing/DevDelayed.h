// The delayed weir/valve: a gate that starts to move a given time after the water reaches its
// trigger elevation and opens over an opening time, continuously or in steps. Without a vertical
// range it is a valve whose opening grows; with one a weir gate whose crest is lowered through the
// range, moving vertically or turning about a pivot (a rotary weir).
#pragma once

#include <optional>

#include "project/PXTypes.h"
#include "routing/Devices.h"

class TDevDelayed : public TDevice {
public:
  explicit TDevDelayed(TPond* pond);

  // Device keys, then Diam, Width and Height (lengths; the two only while Diam is 0), C, Trigger
  // (length), Delay, Opening, TimeStep (times), Range (length), Rotary, StartAtWSE, Angular.
  void ReadFromList(TStringList& lines) override;
  // Each dimension, C, time and Range when positive, Trigger when not 0, each flag when true.
  void WriteToList(TStringList& lines) const override;
  void Assign(const TDevice& source, bool notify) override;
  // First failure wins: "Time Delay cannot be negative", "Opening Time cannot be negative",
  // "Opening step must be less than opening time", "Vertical range cannot be negative", "Rotary
  // weir must be rectangular"; then the device checks.
  void Validate() override;

  // The gate keeps its state from step to step only under dynamic pond routing.
  bool NeedsDynamicRouting() const { return IsDynamicRouting(); }
  bool IsTimeDependent() const override { return IsDynamicRouting(); }
  // Fully open (true) or closed (false), not triggered, not started.
  void ResetState(bool active) override;
  // "[56] Hint: <description> started at <time>  WSE=<elevation>" once the opening has started;
  // under static routing, which leaves the gate closed, "[60] Warning: <description> not
  // operated ..." with the time the dynamic methods would start to open it, when that falls in
  // the run.
  void AddRunMessages(const TUnit& elevationUnit) override;
  // Under static routing, the time (s) the gate would have started to open on the pond's levels
  // of the run: the first ordinate the delay after the level first reached the trigger (or after
  // the first ordinate, without one); none when that lies past the run's end.
  std::optional<double> StaticOpeningStart() const;
  double TopElevation() const override { return Invert() + Range; }
  // Invert, and Trigger when set.
  void AdjustElevations(double delta) override;

  // Rotary geometry, lengths above Invert and angles in degrees: the crest height at an angle
  // (0 degrees: Range, 90 degrees: 0), and the angle that gives a crest height (0..90).
  double CrestAt(double angle) const;
  double AngleAt(double crest) const;

  // Where a weir gate's crest stands (height above Invert) and, for a rotary gate, its angle,
  // when the opening has progressed by the fraction.
  struct TGatePosition {
    double Crest = 0;
    double Angle = 0;  // degrees; 0 for a vertical gate
  };
  TGatePosition GateAt(double fraction) const;

  // State of the run (times in s).
  double TriggerTime = -1;   // when the trigger fired; -1 before
  double OpenStart = -1;     // when the gate began to open; -1 before
  double OpenWSE = 0;        // headwater elevation at that moment
  double OpenFraction = 0;   // 0..1
  // Data.
  TOrificeOpening GateOpening;  // Diam (round) or Width x Height of the opening
  double C = 0.6;               // discharge coefficient of the opening
  double Trigger = 0;           // headwater elevation that triggers; 0 triggers at once
  double Delay = 0;             // s from the trigger to the start of the opening
  double Opening = 0;           // s to open fully; 0 opens at once
  double TimeStep = 0;          // s between movements; 0 continuous
  double Range = 0;             // length units; vertical range of a weir gate; 0 a valve
  bool Rotary = false;
  bool StartAtWSE = false;  // the movement starts from the water level at the start
  bool Angular = false;     // constant angular rather than linear speed of the crest

protected:
  // Advances the gate (unless the step is negative or mode is trial), then the flow through the
  // opening at the stored fraction. DischMult is read, written and validated but not applied.
  void FlowLaw(uint8_t mode, TDeviceFlowData& result, double headwater, double tailwater,
               double step) override;
  TMultiplierRule MultiplierRule() const override { return TMultiplierRule::None; }

private:
  void Advance(uint8_t mode, double headwater, double step);
  double VerticalCrest(double fraction) const;
  double HalfGateHeight() const;
  TDeviceValues Values();
};
