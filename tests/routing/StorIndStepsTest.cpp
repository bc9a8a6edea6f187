// Tests of the pond series a storage-indication routing keeps as table rows and fractions.
#include "routing/StorIndSteps.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "project/Hydro.h"
#include "routing/PondRoutingSupport.h"

namespace {

uint64_t Bits(double v) { return std::bit_cast<uint64_t>(v); }

// Rows of elevation, storage and total outflow; the bottom row's storage is -0.
const std::vector<TStorIndColumns> Rows = {
    {100, -0.0, 0}, {100.5, 1000, 0}, {101, 2500, 3.5}, {102, 6000, 12.25}, {103, 11000, 40}};

struct TRouted {
  TStorIndRecord Record;
  std::array<TDynamicRealArray, 3> Values;  // as the routing wrote them
};

// Steps as a routing finds them: at the bottom row until inflow arrives, rising and falling among
// the rows, then a constant run; among them steps whose values the rows do not give again.
TRouted RoutedSteps() {
  constexpr std::size_t Steps = 400;
  TRouted routed;
  routed.Record.Start(Steps);
  for (auto& values : routed.Values) values.assign(Steps, 0.0);
  const auto set = [&](std::size_t h, std::size_t lower, double fraction) {
    routed.Record.Set(h, lower, fraction);
    for (int c = 0; c < 3; ++c)
      routed.Values[c][h] = Between(Rows[lower][c], Rows[lower + 1][c], fraction);
  };
  for (std::size_t h = 0; h < 100; ++h) set(h, 0, 0);
  for (std::size_t h = 100; h < 300; ++h)
    set(h, (h / 20) % 4, static_cast<double>((h * 37) % 100) / 100 + 1e-3);
  for (std::size_t h = 300; h < Steps; ++h) set(h, 3, 0.5);
  // The bottom row's own storage, -0, where its interpolation by 0 gives +0.
  routed.Values[1][150] = -0.0;
  // Worked out otherwise: no row.
  routed.Record.Set(160, TStorIndRecord::NoRow, 0);
  routed.Values[0][160] = 100.25;
  routed.Values[1][160] = 500;
  routed.Values[2][160] = 1;
  // An overflow added to the outflow afterwards.
  for (std::size_t h = 170; h < 173; ++h) routed.Values[2][h] += 0.75;
  // Held at the top row, which has no row above it.
  routed.Record.Set(180, 4, 0);
  for (int c = 0; c < 3; ++c) routed.Values[c][180] = Rows[4][c];
  return routed;
}

THydro Series(const TDynamicRealArray& values) {
  THydro hydro("Test");
  hydro.SetDt(60);
  hydro.SetValues(values);
  return hydro;
}

void ExpectSameOrdinates(const THydro& kept, const TDynamicRealArray& values) {
  ASSERT_EQ(kept.Count(), static_cast<int32_t>(values.size()));
  for (int32_t i = 0; i < kept.Count(); ++i)
    ASSERT_EQ(Bits(kept.GetValue(i)), Bits(values[static_cast<std::size_t>(i)])) << i;
  EXPECT_EQ(kept.Values(), values);
  const THydro full = Series(values);
  EXPECT_EQ(kept.GetPeak().Index, full.GetPeak().Index);
  EXPECT_EQ(Bits(kept.GetSmoothPeak().Value), Bits(full.GetSmoothPeak().Value));
  EXPECT_EQ(Bits(kept.GetVolume().Value), Bits(full.GetVolume().Value));
}

TEST(StorIndSteps, KeptSeriesReadAsRoutedBitForBit) {
  const TRouted routed = RoutedSteps();
  THydro elevation = Series(routed.Values[0]);
  THydro storage = Series(routed.Values[1]);
  THydro total = Series(routed.Values[2]);
  KeepStorIndSeries(Rows, routed.Record, {&elevation, &storage, &total});
  for (const THydro* hydro : {&elevation, &storage, &total}) {
    EXPECT_NE(hydro->Source(), nullptr);
    EXPECT_GT(hydro->StoredFirst(), 0) << "the leading run is kept as a count";
  }
  ExpectSameOrdinates(elevation, routed.Values[0]);
  ExpectSameOrdinates(storage, routed.Values[1]);
  ExpectSameOrdinates(total, routed.Values[2]);
  // Read in pieces from any step, across the steps kept as values, as At reads them one by one.
  for (const THydro* hydro : {&elevation, &storage, &total}) {
    const THydroSource& source = *hydro->Source();
    for (std::size_t first = 0; first < source.Size(); first += 7) {
      const std::size_t count = std::min<std::size_t>(13, source.Size() - first);
      std::vector<double> piece(count);
      source.Read(first, count, piece.data());
      for (std::size_t k = 0; k < count; ++k)
        ASSERT_EQ(Bits(piece[k]), Bits(source.At(first + k))) << first + k;
    }
  }

  // A later change to one stores it in full; the others read on as before.
  total.SetValue(200, 99);
  total.Invalidate();  // as a writer does once its run ends
  TDynamicRealArray changed = routed.Values[2];
  changed[200] = 99;
  EXPECT_EQ(total.Source(), nullptr);
  ExpectSameOrdinates(total, changed);
  ExpectSameOrdinates(elevation, routed.Values[0]);
}

// A reach's rows give depths, and its elevations are its inlet's plus the depth interpolated: with
// that base they are read as the routing wrote them, a step kept as its values read as it was.
TEST(StorIndSteps, ElevationsOnABaseReadAsRoutedBitForBit) {
  constexpr double Inlet = 812.37;
  TRouted routed = RoutedSteps();
  std::vector<TStorIndColumns> depthRows = Rows;
  for (TStorIndColumns& row : depthRows) row[0] -= 100;
  const uint32_t* lower = routed.Record.LowerRows();
  const double* fractions = routed.Record.Fractions();
  for (std::size_t h = 0; h < routed.Record.Steps(); ++h)
    if (lower[h] != TStorIndRecord::NoRow && lower[h] + 1 < depthRows.size())
      routed.Values[0][h] =
          Inlet + Between(depthRows[lower[h]][0], depthRows[lower[h] + 1][0], fractions[h]);
  THydro elevation = Series(routed.Values[0]);
  THydro storage = Series(routed.Values[1]);
  THydro total = Series(routed.Values[2]);
  KeepStorIndSeries(depthRows, routed.Record, {&elevation, &storage, &total}, nullptr, Inlet);
  for (const THydro* hydro : {&elevation, &storage, &total}) EXPECT_NE(hydro->Source(), nullptr);
  ExpectSameOrdinates(elevation, routed.Values[0]);
  ExpectSameOrdinates(storage, routed.Values[1]);
  ExpectSameOrdinates(total, routed.Values[2]);
  // Without the base the rows give no elevation: they are only compacted.
  THydro unplaced = Series(routed.Values[0]);
  THydro otherStorage = Series(routed.Values[1]);
  THydro otherTotal = Series(routed.Values[2]);
  KeepStorIndSeries(depthRows, routed.Record, {&unplaced, &otherStorage, &otherTotal});
  EXPECT_EQ(unplaced.Source(), nullptr);
  ExpectSameOrdinates(unplaced, routed.Values[0]);
}

// Too many steps the rows do not give again, or a series of another length than the steps: the
// series are only compacted and read as they were.
TEST(StorIndSteps, SeriesTheRowsDoNotGiveAreOnlyCompacted) {
  TRouted routed = RoutedSteps();
  for (std::size_t h = 100; h < 200; ++h) routed.Values[0][h] += 1e-9;
  TDynamicRealArray longer = routed.Values[2];
  longer.push_back(0);
  THydro elevation = Series(routed.Values[0]);
  THydro storage = Series(routed.Values[1]);
  THydro total = Series(longer);
  KeepStorIndSeries(Rows, routed.Record, {&elevation, &storage, &total});
  for (const THydro* hydro : {&elevation, &storage, &total}) EXPECT_EQ(hydro->Source(), nullptr);
  EXPECT_GT(elevation.StoredFirst(), 0);
  ExpectSameOrdinates(elevation, routed.Values[0]);
  ExpectSameOrdinates(storage, routed.Values[1]);
  ExpectSameOrdinates(total, longer);
}

}  // namespace
