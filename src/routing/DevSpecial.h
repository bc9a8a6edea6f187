// The special (user-defined) outlet device: discharge interpolated linearly in a rating table of
// head, or elevation, against flow.
#pragma once

#include <cstddef>
#include <string>

#include "project/PXTypes.h"
#include "routing/DevRows.h"
#include "routing/Devices.h"

// One row of a rating table.
struct TSpecStage {
  double Head = 0;  // length: above Invert, or an elevation when Invert is 0
  double Flow = 0;  // flow units

  static constexpr double TSpecStage::*Columns[2] = {&TSpecStage::Head, &TSpecStage::Flow};
  static constexpr TUnitType Units[2] = {TUnitType::Length, TUnitType::Flow};
};

class TDevSpecial final : public TDevice {
public:
  explicit TDevSpecial(TPond* pond);

  // Device keys, then Locked, Extrapolate, HeadLoss ("True"/"False") and one
  // "Stage=head flow" line a row (length, flow units), appended in order.
  void ReadFromList(TStringList& lines) override;
  // The flags when true, then every row.
  void WriteToList(TStringList& lines) const override;
  // "First Head must be zero" when a table of heads (Invert not 0, or HeadLoss) starts above 0;
  // "Head in row N must be greater than the head in row N-1" when heads do not rise strictly
  // (rows counted from 1), since the interpolation divides by their difference.
  void Validate() override;
  // TDevice::Assign, then the flags and the rows (resized first; a changed count signals the
  // pond when notify is set).
  void Assign(const TDevice& source, bool notify) override;

  double BaseElevation() const override;  // Invert + first head; Invert for an empty table
  double TopElevation() const override;   // Invert + last head; Invert for an empty table
  // 0 with Extrapolate or an empty table, else last head - first head.
  double Rise() const override;
  bool UsesTailwater() const override { return HeadLoss; }
  // A table of elevations (first head not 0) moves every head; a table of heads moves Invert.
  void AdjustElevations(double delta) override;
  // The inlet invert and Invert + the head of every row after the first (if higher).
  void AddCriticalElevations(TCriticalElevations& points) const override;
  // Invert + every head, where the table reads no tailwater (no HeadLoss), starts at a flow of
  // 0, holds no negative flow, is not scaled below 0 and, extrapolated, does not fall past its
  // last row; none otherwise.
  bool FlowStraightBetween(std::vector<double>& kinks, double& largestFlow) const override;
  // TDevice's frame with its parts known: the type has no switch for modes 1 and 2 to reset, so
  // routing, which evaluates it at every trial level, pays for the table alone.
  void ComputeFlow(uint8_t mode, TDeviceFlowData& result, double headwater, double tailwater,
                   double step) override;

  // ---- Rows ----
  int StageCount() const { return Stages.Count(); }
  const TSpecStage& GetStage(int index) const { return Stages.Get(index); }
  // Heads and flows of equal length become the rows; clears Validated.
  void SetStages(const TDynamicRealArray& heads, const TDynamicRealArray& flows);
  // Drops rows from the end or appends zero rows until there are count; clears Validated.
  void SetStageCount(int count);

  bool Extrapolate = false;  // straight line through the last two rows beyond the last
  bool HeadLoss = false;     // head above the higher of the tailwater and Invert
  bool Locked = false;       // the editor shows the table and description read-only

protected:
  // h = headwater - Invert (or - max(tailwater, Invert) with HeadLoss); zero below the first
  // head or with fewer than two rows; beyond the last row the last flow, or the extended line
  // with Extrapolate. Control Custom, velocity and area 0.
  void FlowLaw(uint8_t mode, TDeviceFlowData& result, double headwater, double tailwater,
               double step) override;
  TMultiplierRule MultiplierRule() const override { return TMultiplierRule::ScaledNonNegative; }

private:
  // FlowLaw's table reading, apart so that ComputeFlow takes it inline.
  void Rate(TDeviceFlowData& result, double headwater, double tailwater);

  TDeviceRows<TSpecStage> Stages;  // in file order; heads rise strictly once validated
  // The row above the head last evaluated (from 1, possibly past the rows of an edited table),
  // where the next search starts: routing moves the level little from one evaluation to the next.
  std::size_t FAboveRow = 1;
};
