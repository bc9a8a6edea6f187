// Tests of hydrographs: access, series operations, statistics and the text form.
#include "project/Hydro.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "CommaLocale.h"

namespace {

THydro MakeHydro(const TDynamicRealArray& values, double t0 = 0, double dt = 60) {
  THydro hydro("Test");
  hydro.SetT0(t0);
  hydro.SetDt(dt);
  hydro.SetLength(static_cast<int32_t>(values.size()));
  for (size_t i = 0; i < values.size(); ++i) hydro.SetValue(static_cast<int32_t>(i), values[i]);
  return hydro;
}

// Vertex of the parabola y = a x^2 + b x + c through three points, solved directly, as an
// independent check of the smoothed peak.
void ParabolaVertex(double x0, double y0, double x1, double y1, double x2, double y2, double& x,
                    double& y) {
  const double denominator = (x0 - x1) * (x0 - x2) * (x1 - x2);
  const double a = (x2 * (y1 - y0) + x1 * (y0 - y2) + x0 * (y2 - y1)) / denominator;
  const double b = (x2 * x2 * (y0 - y1) + x1 * x1 * (y2 - y0) + x0 * x0 * (y1 - y2)) / denominator;
  const double c =
      (x1 * x2 * (x1 - x2) * y0 + x2 * x0 * (x2 - x0) * y1 + x0 * x1 * (x0 - x1) * y2) /
      denominator;
  x = -b / (2 * a);
  y = c - b * b / (4 * a);
}

bool IsInternalError(const Exception& e) {
  return e.HelpContext == 9900 && e.Message.rfind("Internal error: ", 0) == 0;
}

}  // namespace

TEST(Hydro, FirstOfEqualMaximaIsThePeak) {
  const THydro hydro = MakeHydro({1, 3, 3, 2}, 600, 60);
  const THydroStat peak = hydro.GetPeak();
  EXPECT_EQ(peak.Value, 3);
  EXPECT_EQ(peak.Index, 1);
  EXPECT_EQ(peak.Position, 1);
  EXPECT_EQ(peak.Time, 660);
  EXPECT_TRUE(peak.Valid);
}

// The peak is the first ordinate holding the largest value, wherever in the series it stands and
// whatever NaN or signed zeros it holds; a series with nothing above -1.7e308 peaks at its start.
TEST(Hydro, PeakIsTheFirstOrdinateOfTheLargestValue) {
  const double nan = std::nan("");
  const double inf = HUGE_VAL;
  struct {
    const char* name;
    TDynamicRealArray values;
    double value;
    int32_t index;
  } cases[] = {
      {"single ordinate", {4}, 4, 0},
      {"last of five, past the runs of four", {1, 2, 3, 4, 5}, 5, 4},
      {"ties in different runs of four", {0, 7, 1, 2, 3, 7, 7}, 7, 1},
      {"NaN never wins", {nan, 1, nan, 0.5}, 1, 1},
      {"zero of either sign: the first", {-0.0, 0.0, -1}, -0.0, 0},
      {"nothing above the floor", {-inf, -inf, -inf}, -1.7e308, 0},
      {"all NaN", {nan, nan}, -1.7e308, 0},
      {"negative flows", {-3, -2, -5, -2}, -2, 1},
      // Series of eight and more are read eight ordinates at a time, two side by side.
      {"ties in different blocks of eight",
       {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 9, 1, 1, 1, 9, 0, 0, 0, 9}, 9, 10},
      {"tie in the other lane of a pair",
       {0, 0, 0, 0, 0, 0, 0, 5, 5, 0, 0, 0, 0, 0, 0, 0, 0}, 5, 7},
      {"past the last block of eight", {1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 3, 4, 1},
       4, 17},
      {"zero of either sign, blocks apart",
       {-1, -1, -0.0, -1, -1, -1, -1, -1, -1, 0.0, -1, -1}, -0.0, 2},
      {"NaN in every block", {nan, 1, 1, 1, 1, 1, 1, 1, nan, 1, 1, 1, 2, 1, 1, 1, nan}, 2, 12},
      {"nothing above the floor, a block of eight and more",
       {-inf, -inf, -inf, -inf, -inf, -inf, -inf, -inf, -inf, nan}, -1.7e308, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const THydroStat peak = MakeHydro(c.values, 100, 10).GetPeak();
    EXPECT_EQ(peak.Value, c.value);
    EXPECT_EQ(std::signbit(peak.Value), std::signbit(c.value));
    EXPECT_EQ(peak.Index, c.index);
    EXPECT_EQ(peak.Time, 100 + 10 * c.index);
  }
}

TEST(Hydro, EmptyHydrographGivesEmptyStatistics) {
  const THydro hydro("Empty");
  const THydroStat stats[] = {hydro.GetPeak(),         hydro.GetSmoothPeak(),
                              hydro.GetVolume(),       hydro.GetCentroidTime(),
                              hydro.GetOscillations(), hydro.GetSum()};
  for (const THydroStat& stat : stats) {
    EXPECT_EQ(stat.Value, 0);
    EXPECT_EQ(stat.Index, 0);
    EXPECT_TRUE(stat.Valid);
  }
  EXPECT_TRUE(hydro.IsComplete());
  EXPECT_EQ(hydro.CompletenessMark(), "=");
}

TEST(Hydro, SmoothedPeakGuards) {
  struct Case {
    const char* name;
    TDynamicRealArray values;
    bool smoothed;
  };
  const Case cases[] = {
      {"peak at index 1", {0, 5, 4, 3, 2, 1}, false},
      {"peak at Count - 2", {1, 2, 3, 4, 5, 0}, false},
      {"lopsided: d1 = 10, d2 = 0.4", {0, 5, 10, 9.8, 9.6, 1}, false},
      {"symmetric peak", {0, 1, 4, 1, 0}, false},
      {"asymmetric peak", {0, 2, 4, 3, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const THydro hydro = MakeHydro(c.values, 300, 60);
    const THydroStat peak = hydro.GetPeak();
    const THydroStat smooth = hydro.GetSmoothPeak();
    if (!c.smoothed) {
      EXPECT_EQ(smooth.Value, peak.Value);
      EXPECT_EQ(smooth.Index, peak.Index);
      EXPECT_EQ(smooth.Time, peak.Time);
      continue;
    }
    const int p = peak.Index;
    double vertexTime = 0;
    double vertexValue = 0;
    ParabolaVertex(hydro.TimeAt(p - 1), c.values[p - 1], hydro.TimeAt(p), c.values[p],
                   hydro.TimeAt(p + 1), c.values[p + 1], vertexTime, vertexValue);
    EXPECT_NEAR(smooth.Time, vertexTime, 1e-9);
    EXPECT_NEAR(smooth.Value, vertexValue, 1e-12);
    EXPECT_NEAR(smooth.Position, (vertexTime - 300) / 60, 1e-12);
    EXPECT_EQ(smooth.Index, static_cast<int32_t>(std::floor(smooth.Position)));
  }
}

// A series sampled from straight lines peaks at its largest ordinate, asked before or after its
// smoothed peak was kept; copies keep the mark, and a new run drops it.
TEST(Hydro, APiecewiseLinearSeriesPeaksAtItsLargestOrdinate) {
  THydro hydro = MakeHydro({0, 2, 4, 3, 0}, 300, 60);
  const THydroStat ordinate = hydro.GetPeak();
  ASSERT_GT(hydro.GetSmoothPeak().Value, ordinate.Value) << "the parabola rises above the peak";
  hydro.SetPiecewiseLinear(true);
  const auto expectOrdinate = [&ordinate](const THydro& series) {
    EXPECT_TRUE(series.PiecewiseLinear());
    const THydroStat peak = series.GetSmoothPeak();
    EXPECT_EQ(peak.Value, ordinate.Value);
    EXPECT_EQ(peak.Index, ordinate.Index);
    EXPECT_EQ(peak.Time, ordinate.Time);
  };
  expectOrdinate(hydro);
  THydro copied("Copy");
  copied.CopyFrom(hydro, true);
  expectOrdinate(copied);
  THydro assigned = MakeHydro({0, 2, 4, 3, 0}, 300, 60);
  ASSERT_GT(assigned.GetSmoothPeak().Value, ordinate.Value);
  EXPECT_TRUE(assigned.AssignIfChanged(hydro));
  expectOrdinate(assigned);
  expectOrdinate(THydro(hydro));
  hydro.ResetForRun(300, 60, 5);
  EXPECT_FALSE(hydro.PiecewiseLinear());
}

TEST(Hydro, OscillationsIgnoreRippleBelowHysteresis) {
  struct Case {
    const char* name;
    TDynamicRealArray values;
    double expected;
  };
  const Case cases[] = {
      {"single rise and fall", {0, 1, 2, 3, 2, 1, 0}, 1},
      {"two separate peaks", {0, 10, 0, 10, 0}, 2},
      {"ripple at the crest", {0, 10, 9.99, 10, 0}, 1},
      {"flat", {2, 2, 2}, 0},
      // Eight steps at a time from the second ordinate: the threshold crossed by the last step of
      // a block alone.
      {"a fall below its threshold on a block's last step",
       {0, 1, 2, 3, 4, 5, 6, 7, 10, 9.99, 9.98, 9.97, 9.96, 9.95, 9.94, 9.93, 9.9, 10, 11, 12, 0},
       2},
      {"a rise above its threshold on a block's last step",
       {10, 9, 8, 7, 6, 5, 4, 3, 2, 2.001, 2.002, 2.003, 2.004, 2.005, 2.006, 2.007, 2.5, 0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MakeHydro(c.values).GetOscillations().Value, c.expected);
  }
}

namespace {

// The count as the hysteresis defines it, one step at a time: the series below are long enough to
// be read eight steps at a time, and must count the same.
int32_t OscillationsStepByStep(const TDynamicRealArray& v, double smoothPeak) {
  const double h = smoothPeak / 200;
  bool rising = false;
  double upper = 0, lower = 0;
  int32_t count = 0;
  for (size_t i = 1; i < v.size(); ++i) {
    if (v[i] > v[i - 1]) {
      if (v[i] > upper) rising = true;
      lower = std::min(v[i] - h, v[i] / 1.01);
    } else if (v[i] < v[i - 1]) {
      if (rising && v[i] < lower) {
        ++count;
        rising = false;
      }
      upper = std::max(v[i] + h, v[i] * 1.01);
    }
  }
  return count;
}

}  // namespace

// Runs of rises, falls and level steps of random lengths, some with ripple, NaN or signed zeros
// in them, so that blocks of eight steps go one way, both ways, or hold a NaN.
TEST(Hydro, OscillationsCountTheSameInBlocksOfEightSteps) {
  std::mt19937 random(20261214);
  std::uniform_int_distribution<int> runLength(1, 14), kind(0, 9);
  std::uniform_real_distribution<double> size(0.001, 3);
  int checked = 0;
  for (int series = 0; series < 400; ++series) {
    TDynamicRealArray values{0};
    const int length = 9 + series % 60;
    while (static_cast<int>(values.size()) < length) {
      const int k = kind(random);
      const int run = runLength(random);
      for (int i = 0; i < run; ++i) {
        const double last = values.back();
        if (k < 4)
          values.push_back(last + size(random));
        else if (k < 7)
          values.push_back(std::max(last - size(random), -1.0));
        else if (k == 7)
          values.push_back(last);
        else if (k == 8)
          values.push_back(i % 2 ? last + 1e-4 : last - 1e-4);  // ripple
        else
          values.push_back(i == 0 ? std::nan("") : (i == 1 ? -0.0 : 0.0));
      }
    }
    values.resize(static_cast<size_t>(length));
    const THydro hydro = MakeHydro(values);
    const double smoothPeak = hydro.GetSmoothPeak().Value;
    SCOPED_TRACE(series);
    EXPECT_EQ(hydro.GetOscillations().Value, OscillationsStepByStep(values, smoothPeak));
    checked += OscillationsStepByStep(values, smoothPeak) > 1;
  }
  EXPECT_GT(checked, 50);  // the series do oscillate
}

TEST(Hydro, Completeness) {
  struct Case {
    const char* name;
    TDynamicRealArray values;
    double t0;
    bool complete;
  };
  const Case cases[] = {
      {"tail at 0.002 of the peak", {0, 5, 10, 3, 0, 0, 0.02}, 0, false},
      {"tail below the threshold", {0, 5, 10, 3, 0, 0, 0.0009}, 0, true},
      {"starts at zero time with flow", {4, 5, 10, 3, 0, 0, 0}, 0, true},
      {"starts later with flow", {4, 5, 10, 3, 0, 0, 0}, 600, false},
      {"short series", {1}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const THydro hydro = MakeHydro(c.values, c.t0);
    EXPECT_EQ(hydro.IsComplete(), c.complete);
    EXPECT_EQ(hydro.CompletenessMark(), c.complete ? "=" : ">");
  }
}

TEST(Hydro, VolumeSumAndCentroid) {
  const THydro hydro = MakeHydro({0, 1, 2, 1, 0}, 100, 10);
  EXPECT_EQ(hydro.GetSum().Value, 4);
  EXPECT_EQ(hydro.GetVolume().Value, 40);
  // Centroid of a symmetric triangle lies at its apex: index 2, time 100 + 2 x 10.
  EXPECT_DOUBLE_EQ(hydro.GetCentroidTime().Value, 120);
  EXPECT_EQ(hydro.VolumeUpTo(1), 10);
  EXPECT_EQ(hydro.VolumeUpTo(99), 40);
  EXPECT_EQ(hydro.VolumeUpTo(-1), 0);
  // Flow only at index 0 has no first moment: the empty statistic (0, not T0).
  EXPECT_EQ(MakeHydro({5, 0, 0}, 100, 10).GetCentroidTime().Value, 0);
}

TEST(Hydro, DepthAndAreaFractions) {
  THydro hydro = MakeHydro({1, 1}, 0, 100);
  EXPECT_EQ(hydro.GetDepth(), 0);
  hydro.SetArea(MakeHydroArea(0.25, 400));
  EXPECT_EQ(hydro.Area().Pervious, 300);
  EXPECT_EQ(hydro.AreaFractions().Impervious, 0.25);
  EXPECT_EQ(hydro.GetDepth(), 0.5);

  hydro.AddArea(THydroArea{100, 100, 0});
  EXPECT_TRUE(SameHydroArea(hydro.Area(), THydroArea{500, 400, 100}));
  hydro.AddArea(THydroArea{-1, 0, 0});
  EXPECT_TRUE(SameHydroArea(hydro.Area(), THydroArea{-1, 0, 0}));
  hydro.AddArea(THydroArea{100, 100, 0});  // unknown stays unknown
  EXPECT_TRUE(hydro.Area().IsUnknown());
  EXPECT_TRUE(SameHydroArea(ScaleHydroArea(hydro.Area(), 3), THydroArea{-1, 0, 0}));
  EXPECT_TRUE(SameHydroArea(ScaleHydroArea(THydroArea{2, 1, 1}, 3), THydroArea{6, 3, 3}));
}

TEST(Hydro, ValueAtInterpolatesInsideTheSeries) {
  const THydro hydro = MakeHydro({0, 10, 20}, 100, 10);
  EXPECT_EQ(hydro.ValueAt(99), 0);
  EXPECT_EQ(hydro.ValueAt(100), 0);
  EXPECT_EQ(hydro.ValueAt(105), 5);
  EXPECT_EQ(hydro.ValueAt(120), 20);          // exactly the last ordinate
  EXPECT_EQ(hydro.ValueAt(120.000001), 0);    // a moment later
  // A time base whose products do not come out exact still finds its last ordinate.
  const THydro decimal = MakeHydro({1, 2, 3, 4}, 0.3, 0.1);
  EXPECT_EQ(decimal.ValueAt(decimal.TimeAt(3)), 4);
  EXPECT_EQ(decimal.ValueAt(0.3 + 0.1 + 0.1 + 0.1), 4);

  THydro single = MakeHydro({7}, 50, 0);
  EXPECT_EQ(single.ValueAt(49), 0);
  EXPECT_EQ(single.ValueAt(1e9), 7);
  EXPECT_EQ(MakeHydro({1, 2}, 0, 0).ValueAt(0), 0);
  EXPECT_EQ(THydro("empty").ValueAt(0), 0);
}

TEST(Hydro, ResampleIsZeroAtAndAfterTheLastSample) {
  THydro hydro = MakeHydro({0, 10, 30});
  hydro.Resample({0, 100, 200}, 6, 50, 0);
  EXPECT_EQ(hydro.T0(), 0);
  EXPECT_EQ(hydro.Dt(), 50);
  EXPECT_EQ(hydro.Values(), (TDynamicRealArray{0, 5, 10, 20, 0, 0}));
  // Only as many times as ordinates are used; a time before the first gives 0.
  THydro shorter = MakeHydro({4, 8});
  shorter.Resample({10, 20, 30, 40}, 3, 5, 5);
  EXPECT_EQ(shorter.Values(), (TDynamicRealArray{0, 4, 6}));
}

TEST(Hydro, AddHydroSameAndDifferentTimeBase) {
  THydro receiver = MakeHydro({1, 1, 1}, 0, 10);
  receiver.AddHydro(MakeHydro({1, 2, 3}, 0, 10), -1);
  EXPECT_EQ(receiver.Values(), (TDynamicRealArray{2, 3, 4}));
  receiver.AddHydro(MakeHydro({0, 10}, 0, 20), -1);  // interpolated onto this time base
  EXPECT_EQ(receiver.Values(), (TDynamicRealArray{2, 8, 14}));
  receiver.AddHydro(MakeHydro({1, 1, 1}, 0, 10), 1);
  EXPECT_EQ(receiver.Values(), (TDynamicRealArray{2, 9, 14}));

  THydro empty("Inflow");
  empty.DefaultLength = 3;
  empty.SetT0(0);
  empty.SetDt(10);
  empty.AddHydro(MakeHydro({1, 2, 3}, 0, 10), -1);
  EXPECT_EQ(empty.Values(), (TDynamicRealArray{1, 2, 3}));

  // Taking all ordinates at once leaves the statistics to be worked out again.
  THydro taken = MakeHydro({1, 5, 2});
  EXPECT_EQ(taken.GetPeak().Value, 5);
  taken.SetValues({9, 1});
  EXPECT_EQ(taken.Values(), (TDynamicRealArray{9, 1}));
  EXPECT_EQ(taken.GetPeak().Value, 9);
}

namespace {

std::vector<uint64_t> Bits(const TDynamicRealArray& values) {
  std::vector<uint64_t> words;
  for (double v : values) words.push_back(std::bit_cast<uint64_t>(v));
  return words;
}

}  // namespace

// A series with no ordinates yet takes another of its default length and time base as the zeros
// of that length would with the other added: -0 becomes 0, NaN and infinities stay.
TEST(Hydro, AddingToAnEmptySeriesIsAddingToItsZeros) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const THydro other = MakeHydro({-0.0, 0.0, 1e-320, -2.5, nan, inf, -inf, 7}, 30, 10);
  THydro zeros = MakeHydro(TDynamicRealArray(8, 0.0), 30, 10);
  zeros.AddHydro(other, -1);
  for (bool keptStorage : {false, true}) {
    SCOPED_TRACE(keptStorage ? "storage kept from an earlier run" : "new storage");
    THydro empty("Inflow");
    empty.SetT0(30);
    empty.SetDt(10);
    empty.DefaultLength = 8;
    if (keptStorage) {
      empty.SetLength(20);
      empty.SetLength(0);
    }
    empty.AddHydro(other, -1);
    EXPECT_EQ(Bits(empty.Values()), Bits(zeros.Values()));
    EXPECT_EQ(std::bit_cast<uint64_t>(empty.GetValue(0)), std::bit_cast<uint64_t>(0.0));
  }
}

TEST(Hydro, OutOfRangeIndexesAreInternalErrors) {
  THydro noLength("Inflow");
  try {
    noLength.AddHydro(MakeHydro({1}), -1);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, "Internal error: Base hydrograph has zero length");
    EXPECT_EQ(e.HelpContext, 9900);
  }
  THydro hydro = MakeHydro({1, 2, 3});
  auto expectInternal = [](auto action) {
    try {
      action();
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_TRUE(IsInternalError(e)) << e.Message;
    }
  };
  expectInternal([&] { hydro.AddHydro(MakeHydro({1, 2, 3}), 3); });
  expectInternal([&] { hydro.Insert(4, 1); });
  expectInternal([&] { hydro.Insert(-1, 1); });
  expectInternal([&] { hydro.SetLength(-2); });
  THydros list;
  list.Add(std::make_unique<THydro>("a"));
  expectInternal([&] { list.GetItem(1); });
  expectInternal([&] { list.GetItem(-1); });
  // Reads outside the ordinates are defined as 0, and a negative write stores nothing.
  EXPECT_EQ(hydro.GetValue(-1), 0);
  EXPECT_EQ(hydro.GetValue(3), 0);
  hydro.SetValue(-1, 9);
  EXPECT_EQ(hydro.Values(), (TDynamicRealArray{1, 2, 3}));
}

TEST(Hydro, SetValueGrowsToDefaultLengthAtOnce) {
  THydro hydro("Outflow");
  hydro.DefaultLength = 100;
  hydro.SetValue(0, 1);
  EXPECT_EQ(hydro.Count(), 100);
  hydro.SetValue(149, 2);
  EXPECT_EQ(hydro.Count(), 150);
  EXPECT_EQ(hydro.GetValue(149), 2);
}

TEST(Hydro, InsertAtStartMovesT0) {
  THydro hydro = MakeHydro({5, 6}, 100, 10);
  hydro.Insert(0, 4);
  EXPECT_EQ(hydro.T0(), 90);
  EXPECT_EQ(hydro.Values(), (TDynamicRealArray{4, 5, 6}));
  hydro.Insert(3, 7);
  EXPECT_EQ(hydro.T0(), 90);
  EXPECT_EQ(hydro.Values(), (TDynamicRealArray{4, 5, 6, 7}));
}

TEST(Hydro, AddConstantClampsAtZero) {
  THydro hydro = MakeHydro({1, 5, 3});
  hydro.AddConstant(-1, -2);
  EXPECT_EQ(hydro.Values(), (TDynamicRealArray{0, 3, 1}));
  hydro.AddConstant(1, 1);
  hydro.AddConstant(7, 1);  // outside: ignored
  EXPECT_EQ(hydro.Values(), (TDynamicRealArray{0, 4, 1}));
  THydro empty("Base");
  empty.DefaultLength = 2;
  empty.AddConstant(-1, 0.5);
  EXPECT_EQ(empty.Values(), (TDynamicRealArray{0.5, 0.5}));
}

TEST(Hydro, ShiftLaterKeepsLength) {
  THydro hydro = MakeHydro({0, 10, 20, 10}, 0, 10);
  hydro.ShiftLater(15);
  EXPECT_EQ(hydro.Values(), (TDynamicRealArray{0, 0, 5, 15}));
  hydro.ShiftLater(-5);  // nothing
  EXPECT_EQ(hydro.Values(), (TDynamicRealArray{0, 0, 5, 15}));
}

TEST(Hydro, StatisticsCacheAndInvalidation) {
  THydro hydro = MakeHydro({1, 2, 3});
  EXPECT_EQ(hydro.GetPeak().Value, 3);
  hydro.SetValue(0, 10);  // ordinate writes keep the cache until Invalidate
  EXPECT_EQ(hydro.GetPeak().Value, 3);
  hydro.Invalidate();
  EXPECT_EQ(hydro.GetPeak().Value, 10);
  hydro.SetValue(1, 20);
  hydro.SetT0(60);  // changing the time base clears the cache
  EXPECT_EQ(hydro.GetPeak().Value, 20);
  EXPECT_EQ(hydro.GetPeak().Time, 120);
}

TEST(Hydro, CopyAndAssign) {
  THydro source = MakeHydro({1, 2}, 30, 10);
  source.SetEventName("100-yr");
  source.SetArea(THydroArea{5, 4, 1});
  source.ImportTag = 7;
  source.DefaultLength = 12;

  THydro shape("Shape");
  shape.CopyFrom(source, false);
  EXPECT_EQ(shape.Values(), (TDynamicRealArray{0, 0}));
  EXPECT_EQ(shape.EventName(), "100-yr");
  EXPECT_EQ(shape.ImportTag, 0);
  EXPECT_EQ(shape.Area().Total, 0);

  THydro full("Full");
  full.CopyFrom(source, true);
  EXPECT_EQ(full.Values(), source.Values());
  EXPECT_EQ(full.ImportTag, 7);
  EXPECT_EQ(full.DefaultLength, 12);
  EXPECT_TRUE(SameHydroArea(full.Area(), source.Area()));

  EXPECT_FALSE(full.AssignIfChanged(source));
  source.SetValue(1, 3);
  EXPECT_TRUE(full.AssignIfChanged(source));
  EXPECT_EQ(full.GetPeak().Value, 3);
}

uint64_t BitsOf(double v) { return std::bit_cast<uint64_t>(v); }

// Everything read from a series kept otherwise than in full matches the series stored in full,
// bit for bit.
void ExpectReadsAsStoredInFull(const THydro& compact, const THydro& full) {
  const auto bits = BitsOf;
  ASSERT_EQ(compact.Count(), full.Count());
  for (int32_t i = -2; i < full.Count() + 2; ++i)
    ASSERT_EQ(bits(compact.GetValue(i)), bits(full.GetValue(i))) << i;
  EXPECT_EQ(compact.Values(), full.Values());
  for (double t = -40; t < full.TimeAt(full.Count()) + 40; t += 13.7)
    ASSERT_EQ(bits(compact.ValueAt(t)), bits(full.ValueAt(t))) << t;
  EXPECT_EQ(bits(compact.VolumeUpTo(200)), bits(full.VolumeUpTo(200)));
  for (auto statistic : {&THydro::GetPeak, &THydro::GetSmoothPeak, &THydro::GetSum,
                         &THydro::GetVolume, &THydro::GetCentroidTime, &THydro::GetOscillations}) {
    const THydroStat a = (compact.*statistic)();
    const THydroStat b = (full.*statistic)();
    EXPECT_EQ(bits(a.Value), bits(b.Value));
    EXPECT_EQ(bits(a.Time), bits(b.Time));
    EXPECT_EQ(a.Index, b.Index);
  }
  EXPECT_EQ(compact.IsComplete(), full.IsComplete());
  TStringList compactLines, fullLines;
  compact.WriteToStrings(compactLines, true, "", 1, 1);
  full.WriteToStrings(fullLines, true, "", 1, 1);
  EXPECT_EQ(compactLines, fullLines);

  // Added into another series, on the same time base and on another.
  for (double t0 : {30.0, 48.0}) {
    THydro fromCompact = MakeHydro(TDynamicRealArray(full.Count(), 1.0), t0, 36);
    THydro fromFull = fromCompact;
    fromCompact.AddHydro(compact, -1);
    fromFull.AddHydro(full, -1);
    EXPECT_EQ(fromCompact.Values(), fromFull.Values());
  }
  THydro copy("Copy");
  copy.CopyFrom(compact, true);
  EXPECT_EQ(copy.Values(), full.Values());
  EXPECT_FALSE(copy.AssignIfChanged(full));
}

// Ordinates with leading and trailing runs, and a -0 that ends the trailing run of zeros.
TDynamicRealArray SeriesWithRuns() {
  TDynamicRealArray values(100, 0.0);
  for (int i = 0; i < 150; ++i) values.push_back(std::sin(i * 0.05) * 7 + 0.1 * i);
  values.push_back(-0.0);  // a different bit pattern ends the trailing run of zeros below
  values.insert(values.end(), 80, 2.5);
  return values;
}

// A compacted series keeps its leading and trailing runs as counts; everything read from it must
// match the series stored in full, bit for bit, and a write must act on the full series.
// A writer filling the first n ordinates through the array leaves the series as one writing them
// with SetValue would: the length, the ordinates it does not write, a compacted series too.
TEST(Hydro, ValuesForWritingActsAsSetValueWouldOnEachOrdinate) {
  struct TCase {
    int32_t Length;   // ordinates before (-1: the compacted series with runs)
    int32_t Default;  // DefaultLength
    int32_t N;        // ordinates written
  };
  const TCase cases[] = {{0, 0, 5}, {0, 12, 5}, {0, 3, 5}, {8, 0, 5},
                         {3, 0, 6}, {3, 10, 6}, {0, 0, 0}, {-1, 0, 40}};
  for (const TCase& c : cases) {
    THydro bySetValue("Outflow");
    if (c.Length >= 0) {
      bySetValue.SetLength(c.Length);
      for (int32_t i = 0; i < c.Length; ++i) bySetValue.SetValue(i, 0.5 * i);
    } else {
      bySetValue = MakeHydro(SeriesWithRuns(), 30, 36);
      bySetValue.Compact();
      ASSERT_EQ(bySetValue.StoredValues(), nullptr);
    }
    bySetValue.DefaultLength = c.Default;
    THydro byArray = bySetValue;
    for (int32_t i = 0; i < c.N; ++i) bySetValue.SetValue(i, 100.0 + i);
    double* values = byArray.ValuesForWriting(c.N);
    for (int32_t i = 0; i < c.N; ++i) values[i] = 100.0 + i;
    EXPECT_EQ(byArray.Count(), bySetValue.Count()) << c.Length << " " << c.Default << " " << c.N;
    EXPECT_EQ(byArray.Values(), bySetValue.Values()) << c.Length << " " << c.Default << " " << c.N;
  }
}

// The runs end where the ordinates first differ in their bits, whatever the runs' lengths
// against the few ordinates a step the search takes; runs shorter than 64 are stored.
TEST(Hydro, CompactRunsEndWhereTheOrdinatesFirstDiffer) {
  for (const double leading : {1.5, 0.0})
    for (const std::size_t lead : {1u, 63u, 64u, 65u, 66u, 67u, 130u})
      for (const std::size_t trail : {1u, 63u, 64u, 65u, 66u, 67u}) {
        TDynamicRealArray values(lead, leading);
        values.push_back(leading == 0.0 ? -0.0 : 0.0);  // ends the leading run
        for (int i = 1; i < 7; ++i) values.push_back(i);
        values.insert(values.end(), trail, 2.5);
        const THydro::TRuns runs = MakeHydro(values).CompactRuns();
        SCOPED_TRACE(std::to_string(lead) + " " + std::to_string(trail));
        EXPECT_EQ(runs.Lead, lead >= 64 ? static_cast<int32_t>(lead) : 0);
        EXPECT_EQ(runs.Trail, trail >= 64 ? static_cast<int32_t>(trail) : 0);
      }
  const THydro::TRuns constant = MakeHydro(TDynamicRealArray(101, 4.0)).CompactRuns();
  EXPECT_EQ(constant.Lead, 101);
  EXPECT_EQ(constant.Trail, 0);
}

TEST(Hydro, CompactedSeriesReadsAndWritesAsStoredInFull) {
  const THydro full = MakeHydro(SeriesWithRuns(), 30, 36);
  THydro compact = full;
  compact.Compact();
  const auto bits = BitsOf;
  ExpectReadsAsStoredInFull(compact, full);

  // Writes inside either run and past the end act on every ordinate.
  THydro written = full;
  for (int32_t i : {5, 300, 335, full.Count() + 3}) {
    compact.SetValue(i, 9);
    written.SetValue(i, 9);
    EXPECT_EQ(compact.Values(), written.Values());
    compact.Compact();
  }

  // Two series of the same ordinates keep one copy; a change to either leaves the other as it was.
  THydro total = full;
  THydro primary = full;
  total.Compact();
  primary.Compact();
  EXPECT_TRUE(total.ShareOrdinates(primary));
  for (int32_t i = 0; i < full.Count(); ++i)
    ASSERT_EQ(bits(primary.GetValue(i)), bits(full.GetValue(i))) << i;
  THydro shareCopy = primary;
  primary.SetValue(200, -1);
  EXPECT_EQ(total.Values(), full.Values());
  EXPECT_EQ(shareCopy.Values(), full.Values());
  EXPECT_EQ(primary.GetValue(200), -1);
  primary.Compact();
  EXPECT_FALSE(total.ShareOrdinates(primary)) << "one ordinate differs";
  THydro added = MakeHydro(TDynamicRealArray(full.Count(), 1.0), 30, 36);
  THydro addedToFull = added;
  added.AddHydro(shareCopy, -1);
  addedToFull.AddHydro(full, -1);
  EXPECT_EQ(added.Values(), addedToFull.Values());

  // A series of one value throughout keeps no ordinates and still reads them all.
  THydro level = MakeHydro(TDynamicRealArray(3001, 100.0));
  level.Compact();
  EXPECT_EQ(level.Count(), 3001);
  EXPECT_EQ(level.GetValue(3000), 100.0);
  EXPECT_EQ(level.GetPeak().Index, 0);
  EXPECT_EQ(level.Values(), TDynamicRealArray(3001, 100.0));
}

// An inflow summed from two upstream outflows keeps none of its ordinates when the outflows give
// every one again, bit for bit; a later change to an outflow leaves the inflow as it was.
TEST(Hydro, SumOfPartsReadsAsStoredInFull) {
  THydro runoff = MakeHydro(SeriesWithRuns(), 30, 36);
  runoff.Compact();
  TDynamicRealArray outflowValues(120, 0.0);
  for (int i = 0; i < 211; ++i) outflowValues.push_back(std::cos(i * 0.03) * 3 + 3.1);
  THydro outflow = MakeHydro(outflowValues, 30, 36);  // stored in full
  ASSERT_EQ(outflow.Count(), runoff.Count());
  THydro summed = MakeHydro(TDynamicRealArray(outflowValues.size(), 0.0), 30, 36);
  summed.AddHydro(runoff, -1);
  summed.AddHydro(outflow, -1);
  const THydro full = summed;

  THydro shorter = MakeHydro(TDynamicRealArray(outflowValues.size() - 1, 1.0), 30, 36);
  THydro later = MakeHydro(outflowValues, 66, 36);
  THydro nudged = full;
  nudged.SetValue(200, std::nextafter(full.GetValue(200), 100.0));
  const struct {
    const char* name;
    THydro series;
    std::vector<THydro*> parts;
  } refused[] = {
      {"one part left out", full, {&runoff}},
      {"a part of another length", full, {&runoff, &shorter}},
      {"a part of another time base", full, {&runoff, &later}},
      {"an ordinate not the sum", nudged, {&runoff, &outflow}},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    THydro kept = c.series;
    EXPECT_FALSE(kept.KeepOrdinatesAsSum(c.parts));
    EXPECT_EQ(kept.Source(), nullptr);
    ExpectReadsAsStoredInFull(kept, c.series);
  }

  ASSERT_TRUE(summed.KeepOrdinatesAsSum({&runoff, &outflow}));
  EXPECT_NE(summed.Source(), nullptr);
  ExpectReadsAsStoredInFull(summed, full);
  runoff.SetValue(150, -5);
  outflow.SetValue(130, 1e6);
  ExpectReadsAsStoredInFull(summed, full);
  outflow.SetValues(TDynamicRealArray{});
  ExpectReadsAsStoredInFull(summed, full);
  summed.SetValue(140, 7);
  EXPECT_EQ(summed.GetValue(140), 7);
  EXPECT_EQ(summed.GetValue(141), full.GetValue(141));
}

// Ordinates worked out one by one, as a calculation's kept results give them: here from a copy.
class TWorkedOutOrdinates final : public THydroSource {
public:
  explicit TWorkedOutOrdinates(TDynamicRealArray values)
      : THydroSource(values.size()), FValues(std::move(values)) {}
  double At(std::size_t k) const override { return FValues[k]; }

private:
  TDynamicRealArray FValues;
};

// A series reads the ordinates between its constant runs from a source only when the source gives
// every one of them bit for bit; it then reads, shares and is written as the series in full.
TEST(Hydro, SeriesReadFromASourceReadsAsStoredInFull) {
  const THydro full = MakeHydro(SeriesWithRuns(), 30, 36);
  THydro compact = full;
  compact.Compact();
  const TDynamicRealArray all = full.Values();
  const auto first = all.begin() + compact.StoredFirst();
  const TDynamicRealArray middle(first, first + compact.StoredCount());
  ASSERT_GT(middle.size(), 100u);
  ASSERT_EQ(BitsOf(middle.back()), BitsOf(-0.0));

  THydro kept = full;
  const auto source = [](TDynamicRealArray values) {
    return std::make_shared<const TWorkedOutOrdinates>(std::move(values));
  };
  TDynamicRealArray wrong = middle;
  wrong[7] = std::nextafter(wrong[7], 100.0);
  TDynamicRealArray positiveZero = middle;
  positiveZero.back() = 0.0;
  for (const TDynamicRealArray& refused :
       {wrong, positiveZero, TDynamicRealArray(middle.begin(), middle.end() - 1)}) {
    EXPECT_FALSE(kept.KeepOrdinatesIn(source(refused)));
    ExpectReadsAsStoredInFull(kept, full);
  }
  EXPECT_EQ(kept.Source(), nullptr);
  ASSERT_TRUE(kept.KeepOrdinatesIn(source(middle)));
  EXPECT_NE(kept.Source(), nullptr);
  ExpectReadsAsStoredInFull(kept, full);
  kept.Compact();
  ExpectReadsAsStoredInFull(kept, full);

  // Shared with a series stored in full of the same ordinates, and with one that differs.
  THydro primary = full;
  primary.Compact();
  EXPECT_TRUE(kept.ShareOrdinates(primary));
  ExpectReadsAsStoredInFull(primary, full);
  THydro other = full;
  other.SetValue(150, 1);
  other.Compact();
  EXPECT_FALSE(kept.ShareOrdinates(other));

  // A write to either stores that one in full and leaves the other as it was.
  primary.SetValue(120, -1);
  ExpectReadsAsStoredInFull(kept, full);
  TDynamicRealArray written = all;
  written[120] = -1;
  EXPECT_EQ(primary.Values(), written);
  kept.Insert(0, 4);
  written = all;
  written.insert(written.begin(), 4);
  EXPECT_EQ(kept.Values(), written);
  EXPECT_EQ(kept.T0(), 30 - 36);
}

// A caller that compared the ordinates itself hands them over without a read-back; a source of
// another size leaves the series only compacted, and one sharing series reads the other's.
TEST(Hydro, SeriesKeptInAComparedSourceReadsAsStoredInFull) {
  const THydro full = MakeHydro(SeriesWithRuns(), 30, 36);
  const THydro::TRuns runs = full.CompactRuns();
  const TDynamicRealArray all = full.Values();
  const TDynamicRealArray middle(all.begin() + runs.Lead, all.end() - runs.Trail);
  const auto source = [](TDynamicRealArray values) {
    return std::make_shared<const TWorkedOutOrdinates>(std::move(values));
  };

  THydro shortSource = full;
  shortSource.KeepComparedOrdinatesIn(runs, source({middle.begin(), middle.end() - 1}));
  EXPECT_EQ(shortSource.Source(), nullptr);
  EXPECT_EQ(shortSource.StoredFirst(), runs.Lead);
  ExpectReadsAsStoredInFull(shortSource, full);

  THydro kept = full;
  THydro primary = full;
  EXPECT_TRUE(primary.HoldsSameOrdinates(kept));
  const auto shared = source(middle);
  kept.KeepComparedOrdinatesIn(runs, shared);
  primary.KeepComparedOrdinatesIn(runs, shared);
  EXPECT_EQ(kept.Source(), shared.get());
  ExpectReadsAsStoredInFull(kept, full);
  EXPECT_TRUE(kept.ShareOrdinates(primary));
  ExpectReadsAsStoredInFull(primary, full);
#ifndef NDEBUG
  TDynamicRealArray wrong = middle;
  wrong[7] = std::nextafter(wrong[7], 100.0);
  THydro refused = full;
  EXPECT_THROW(refused.KeepComparedOrdinatesIn(runs, source(wrong)), Exception);
#endif
}

TEST(Hydro, ValueLinesWrapAtEightyCharacters) {
  THydro hydro = MakeHydro(TDynamicRealArray(40, 0.0));
  TStringList lines;
  hydro.WriteToStrings(lines, false, "", 1, 1);
  // Name and dt lines come first.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Name=Test");
  EXPECT_EQ(lines[1], "dt=60");
  std::string first = "Flow=";
  for (int i = 0; i < 37; ++i) first += " 0";
  EXPECT_EQ(lines[2], first);
  EXPECT_EQ(lines[2].size(), 79u);
  EXPECT_EQ(lines[3], "Flow= 0 0 0");
  for (const std::string& line : lines) EXPECT_LE(line.size(), 80u);
}

TEST(Hydro, TextFormRoundTrips) {
  THydro hydro = MakeHydro({0, 1.5, 2.25, 1e-5, 123456.789}, 1800, 300);
  hydro.SetArea(MakeHydroArea(0.25, 43560));
  hydro.Name = "Primary Outflow";
  TStringList lines;
  hydro.WriteToStrings(lines, true, "10-yr", 2, 0.5);
  const TStringList expected = {"",
                                "[hydrograph]",
                                "Name=Primary Outflow",
                                "Event=10-yr",
                                "Area=87120",
                                "ImpFrac=0.25",
                                "t0=1800",
                                "dt=300",
                                "Flow= 0 0.75 1.125 5E-6 61728.3945"};
  EXPECT_EQ(lines, expected);

  TStringList section(lines.begin() + 2, lines.end());
  THydro read("");
  read.ReadFromStrings(section, 2, 0.5);
  EXPECT_TRUE(section.empty());
  EXPECT_EQ(read.Name, "Primary Outflow");
  EXPECT_EQ(read.EventName(), "10-yr");
  EXPECT_EQ(read.T0(), 1800);
  EXPECT_EQ(read.Dt(), 300);
  EXPECT_TRUE(SameHydroArea(read.Area(), hydro.Area()));
  ASSERT_EQ(read.Count(), hydro.Count());
  for (int i = 0; i < read.Count(); ++i) EXPECT_DOUBLE_EQ(read.GetValue(i), hydro.GetValue(i));
}

// A run that begins before time zero exports hydrographs that start there; they read back
// from the same time, not shifted to zero.
TEST(Hydro, AStartBeforeTimeZeroRoundTrips) {
  THydro hydro = MakeHydro({0, 2, 1}, -3600, 300);
  TStringList lines;
  hydro.WriteToStrings(lines, false, "", 1, 1);
  EXPECT_EQ(lines, (TStringList{"Name=Test", "t0=-3600", "dt=300", "Flow= 0 2 1"}));
  THydro read("");
  read.ReadFromStrings(lines, 1, 1);
  EXPECT_EQ(read.T0(), -3600);
  EXPECT_DOUBLE_EQ(read.GetValue(1), 2);
}

TEST(Hydro, ReaderTakesCommasAndAppends) {
  THydro hydro = MakeHydro({9});
  TStringList lines = {"flow= 1,2,3", "FLOW=4", "[next]", "Flow=5"};
  hydro.ReadFromStrings(lines, 1, 1);
  EXPECT_EQ(hydro.Values(), (TDynamicRealArray{9, 1, 2, 3, 4}));
  EXPECT_EQ(lines, (TStringList{"[next]", "Flow=5"}));
}

TEST(Hydro, ReaderBadNumberKeepsEarlierValues) {
  THydro hydro("x");
  TStringList lines = {"t0=1/2", "Flow= 1 2 abc 4"};
  EXPECT_THROW(hydro.ReadFromStrings(lines, 1, 1), Exception);
  EXPECT_EQ(hydro.T0(), 0.5);
  EXPECT_EQ(hydro.Values(), (TDynamicRealArray{1, 2}));
}

TEST(Hydro, TextFormIgnoresTheLocale) {
  TCommaLocale locale;
  THydro hydro = MakeHydro({1.5}, 0.5, 0.25);
  TStringList lines;
  hydro.WriteToStrings(lines, false, "", 1, 1);
  EXPECT_EQ(lines, (TStringList{"Name=Test", "t0=0.5", "dt=0.25", "Flow= 1.5"}));
  THydro read("");
  read.ReadFromStrings(lines, 1, 1);
  EXPECT_EQ(read.Values(), (TDynamicRealArray{1.5}));
  EXPECT_EQ(read.Dt(), 0.25);
}

TEST(Hydro, ElevationTableUsesItsPrefix) {
  TElevTable table("Tailwater");
  table.SetDt(60);
  table.SetValue(0, 101.5);
  TStringList lines;
  table.WriteToStrings(lines, false, "", 1, 1);
  EXPECT_EQ(lines, (TStringList{"ElevName=Tailwater", "Elevdt=60", "Elev= 101.5"}));
  TElevTable read("");
  read.ReadFromStrings(lines, 1, 1);
  EXPECT_EQ(read.Name, "Tailwater");
  EXPECT_EQ(read.Dt(), 60);
  EXPECT_EQ(read.Values(), (TDynamicRealArray{101.5}));
}

TEST(Hydros, FindAssignAndWrite) {
  THydros list;
  auto named = std::make_unique<THydro>("Flow A");
  named->SetEventName("2-yr");
  list.Add(std::move(named));
  list.Add(std::make_unique<THydro>("Flow B"));
  list.Add(std::make_unique<TElevTable>("Elev C"));

  EXPECT_EQ(list.Find("2-YR", false), &list.GetItem(0));
  EXPECT_EQ(list.Find("100-yr", false), nullptr);
  EXPECT_EQ(list.Find("100-yr", true), &list.GetItem(1));

  THydros copy;
  copy.Assign(list);
  ASSERT_EQ(copy.Count(), 3);
  EXPECT_NE(dynamic_cast<TElevTable*>(&copy.GetItem(2)), nullptr);
  EXPECT_EQ(copy.GetItem(2).Name, "Elev C");
  EXPECT_FALSE(copy.AssignIfChanged(list));
  list.GetItem(1).Name = "Renamed";
  EXPECT_TRUE(copy.AssignIfChanged(list));
  EXPECT_EQ(copy.GetItem(1).Name, "Renamed");

  TStringList lines;
  list.WriteToStrings(lines, false, 1, 1);
  EXPECT_EQ(lines, (TStringList{"[FLOW]", "Name=Flow A", "Event=2-yr", "[FLOW]", "Name=Renamed",
                                "[ELEV]", "ElevName=Elev C"}));
  THydros single;
  single.Add(std::make_unique<THydro>("Only"));
  lines.clear();
  single.WriteToStrings(lines, false, 1, 1);
  EXPECT_EQ(lines, (TStringList{"Name=Only"}));
}
