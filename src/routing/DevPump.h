// The pump outlet device: lifts water from the pond to a discharge elevation along a pump curve
// (flow against total head) less the friction of an optional discharge pipe. It runs above its on
// elevation (Invert), under dynamic pond routing down to its off elevation, never above an
// optional maximum elevation, and in a priority group only the pump with the highest on
// elevation that wants to run runs.
#pragma once

#include "project/PXTypes.h"
#include "routing/DevRows.h"
#include "routing/Devices.h"

// One point of a pump curve; Loss and NetHead are derived by validation.
struct TPumpStage {
  double Flow = 0;     // flow units
  double Head = 0;     // total head, length
  double Loss = 0;     // discharge pipe friction at Flow
  double NetHead = 0;  // Head - Loss

  static constexpr double TPumpStage::*Columns[2] = {&TPumpStage::Flow, &TPumpStage::Head};
  static constexpr TUnitType Units[2] = {TUnitType::Flow, TUnitType::Length};
};

class TDevPump : public TDevice {
public:
  explicit TDevPump(TPond* pond);

  // Device keys, then OffElev, MaxElev, PriGroup, DischElev, DischLen, DischDiam, DischCoef,
  // Locked and one "Stage=flow head" line a curve point.
  void ReadFromList(TStringList& lines) override;
  void WriteToList(TStringList& lines) const override;
  void Assign(const TDevice& source, bool notify) override;
  // "Pump Maximum Elevation must exceed On Elevation"; under dynamic routing "Pump Off Elevation
  // cannot exceed On Elevation", "Pump requires storage definition", "Pump Off Elevation must be
  // above bottom of storage"; then each point's loss and net head, which must fall from point to
  // point; then the device checks.
  void Validate() override;
  void ClearResults() override;  // also the lift extremes
  // "[98] Warning: Max. Lift of ..." and "[99] Warning: Min. Lift of ..." for lifts off the curve.
  void AddRunMessages(const TUnit& elevationUnit) override;
  double TopElevation() const override;         // DischElev, Invert, MaxElev: the highest
  double LowestFlowElevation() const override;  // OffElev under dynamic routing, else Invert
  bool AllowsReverseFlow() const override { return false; }
  void AdjustElevations(double delta) override;
  void ResetState(bool active) override { Running = active; }
  std::optional<bool> SwitchState() const override { return Running; }
  bool IsTimeDependent() const override { return IsDynamicRouting(); }
  // The inlet invert, DischElev and DischElev less each head (if higher), Invert plus one table
  // step and, under dynamic routing, OffElev (always).
  void AddCriticalElevations(TCriticalElevations& points) const override;

  // Whether the pump wants to run at a headwater, from its current running state.
  bool WantsToRun(double headwater) const;
  // Whether a higher pump of the pond's priority group wants to run at the headwater.
  bool SuppressedByGroup(double headwater) const;

  // Where the pump runs at a headwater whose lift to DischElev is at its curve's end or below
  // it, the curve's last flow (flow units, with DischMult), which it passes however high the
  // water stands; none where it is off, has no curve, or the lift is higher on the curve.
  std::optional<double> FlowPastRating(double headwater) const;

  int StageCount() const { return Stages.Count(); }
  const TPumpStage& GetStage(int index) const { return Stages.Get(index); }
  void SetStages(const TDynamicRealArray& flows, const TDynamicRealArray& heads);
  void SetStageCount(int count);

  bool Running = false;  // ran at the last evaluation
  double MinLift = 0;    // smallest lift below the curve met in the run; 0 none
  double MaxLift = 0;    // largest lift above the curve met in the run; 0 none
  bool Locked = false;   // the editor shows the curve read-only
  bool PriGroup = false; // member of the pond's priority group
  double OffElev = 0;    // a running pump stops below it (dynamic routing)
  double DischElev = 0;  // elevation pumped to
  double MaxElev = 0;    // the pump stops above it; 0 none
  double DischLen = 0;   // discharge pipe length; 0 no pipe losses
  double DischDiam = 0;  // discharge pipe diameter
  double DischCoef = 130;  // Hazen-Williams coefficient of the pipe

protected:
  // The flow on the curve at the lift from the headwater to the higher of the tailwater and the
  // discharge elevation; zero while off.
  void FlowLaw(uint8_t mode, TDeviceFlowData& result, double headwater, double tailwater,
               double step) override;
  TMultiplierRule MultiplierRule() const override { return TMultiplierRule::Scaled; }

private:
  TDeviceRows<TPumpStage> Stages;  // high head / low flow first
};
