// What the reach routing procedures share: the search for the stage rows that bracket a value of
// one column (storage indication, storage, flow or depth), the fraction between them, the inflow
// that exactly fills a pipe flowing full, and whether an outflow overdraws the reach.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/Exception.h"

inline constexpr int ExtrapolationHelp = 9690;

// Moves row (kept from the previous call) to the upper row of the pair that brackets the target:
// down while the row below still lies above it (not below row 1), up while the row lies below it
// (at most to the last row). value(i) is the column of row i; rows is at least 2.
template <class TColumn>
void MoveBracket(int32_t& row, int32_t rows, double target, TColumn value) {
  row = std::clamp(row, 1, rows - 1);
  while (row > 1 && value(row - 1) > target) --row;
  while (row < rows - 1 && value(row) < target) ++row;
}

// The first row from 1 whose value(row) is not below target, or last when none before it is: a
// scan from row 1, or, where the column rises (ColumnRises), a move from row (kept from the
// previous search), as in a column that never falls that row sits just above the last below
// the target. Either way the same row.
template <class TColumn>
int32_t FirstRowNotBelow(bool rising, int32_t row, int32_t last, double target, TColumn value) {
  row = rising ? std::clamp(row, 1, last) : 1;
  while (row > 1 && !(value(row - 1) < target)) --row;
  while (row < last && value(row) < target) ++row;
  return row;
}

// Whether there are two rows or more, none of value(0..rows - 1) below the one before and none
// not a number.
template <class TColumn>
bool ColumnRises(int32_t rows, TColumn value) {
  for (int32_t i = 1; i < rows; ++i)
    if (!(value(i - 1) <= value(i))) return false;
  return rows >= 2;
}

// The fraction of the way from the lower to the upper row's value: 0 when the target sits
// (almost) on the lower value or below it; "Discharge extrapolation failed" when the rows do not
// rise, so that no extrapolation divides by zero.
inline double FractionOrFail(double lower, double upper, double target) {
  const double numerator = target - lower;
  if (numerator < 1e-100) return 0;
  if (!(upper > lower)) throw Exception("Discharge extrapolation failed", ExtrapolationHelp);
  return numerator / (upper - lower);
}

// The inflow that takes a reach from storage s1 (inflow i1, outflow o1) to a full pipe of storage
// s2 and outflow o2 over dt by continuity.
inline double FullPipeInflow(double i1, double o1, double s1, double o2, double s2, double dt) {
  return o1 + o2 + 2 * (s2 - s1) / dt - i1;
}

// Whether a step of dt seconds whose storage indication reaches target (volume), taking in
// inflow, overdraws the reach by letting out outflow: it would end below empty, or leave the
// next step below empty even if nothing then came in (the outflow stands for half a step after
// it). A share of the reach's full storage below empty is rounding: a drained reach's flows end
// a little off zero.
inline bool Overdraws(double target, double inflow, double outflow, double dt, double fullStorage) {
  constexpr double roundingShare = 1e-12;
  const double standing = std::min(target - outflow * dt / 2, target + (inflow / 2 - outflow) * dt);
  return standing < -roundingShare * fullStorage;
}
