// Runoff hydrographs of a subcatchment: curve-number runoff (NRCS TR-55 eq. 2-1 to 2-4) convolved
// with a dimensionless unit hydrograph (NEH 630 ch. 16), routed through the SBUH linear reservoir,
// or the Rational method's trapezoid; the time of concentration and the unit hydrograph in use.
#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Exception.h"
#include "project/Hydro.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/UnitConversion.h"
#include "project/Utils.h"
#include "project/Uunits.h"
#include "runoff/RunoffReplay.h"
#include "runoff/Subcat.h"
#include "runoff/UH.h"

namespace {

constexpr int RationalMissingHelp = 9550;
// Far beyond any real run (a day at 0.001 s); more would hang the program on a bad Tc or span.
constexpr double MaxRunoffSteps = 1e8;
// Rainfall blocks a step above which the S-curve is sampled afresh for each subcatchment.
constexpr double MaxSharedBlocksPerStep = 8;
// Rises one sampling of the project's curve may keep (64 MB): a curve whose time base is far
// longer than its time to peak spreads every block over the whole time line, and thousands of
// blocks of thousands of rises each are worked out as they go rather than kept.
constexpr double MaxSharedRises = 8u << 20;

void CheckRunoffSteps(double count) {
  if (!(count <= MaxRunoffSteps))
    throw Exception("Tc or dt too small for the time span (" + FloatToStrG(count, 3) +
                    " runoff steps)");
}

// What every method needs: the node, its buckets, the time line and the ordinates to fill.
struct TRunoffRun {
  TSubcat& Subcat;
  TProject& Project;
  const TTotalArea& Totals;
  double Tc;                     // s
  double T0;                     // s
  double Dt;                     // s
  int32_t N;
  std::vector<double>& Ordinates;  // calculation flow units
  // What the ordinates can be worked out again from, where the method keeps that.
  std::unique_ptr<TRunoffRecipe> Recipe;
  // The ordinates are still to be worked out from the recipe: that reads nothing of the
  // project's, so it is left until the project's samples are let go.
  bool WorkOutAfter = false;
};

// The buckets in use: pervious and impervious with SplitCN, each sub-area with WeightedQ, else
// the whole area.
std::vector<TRunoffBucket> RunoffBuckets(const TRunoffRun& run) {
  const TTotalArea& totals = run.Totals;
  std::vector<const TSubcatAreaData*> areas;
  if (run.Project.SplitCN)
    areas = {&totals.Pervious, &totals.Impervious};
  else if (run.Project.WeightedQ)
    for (const TSubcatAreaData& area : totals.PerSubArea) areas.push_back(&area);
  else
    areas = {&totals.Total};
  std::vector<TRunoffBucket> buckets(areas.size());
  // Each bucket's retention, worked out once rather than at every increment.
  for (std::size_t k = 0; k < areas.size(); ++k) {
    TRunoffBucket& bucket = buckets[k];
    bucket.Area = areas[k]->Area;
    bucket.Described = areas[k]->AdjustedCN >= 1;
    if (!bucket.Described) continue;
    bucket.S = run.Subcat.Retention(areas[k]->AdjustedCN);
    bucket.IaS = run.Project.IaS * bucket.S;
  }
  return buckets;
}

// Hands use(k, depth) the cumulative rainfall at each time of a time line in order, where
// timeAt(k, t) sets time k and answers false past the line's end. A line of at most
// MaxSharedBlocksPerStep times a step (count, about) is taken from the samples the project keeps
// for the subcatchments that share it; a longer one is worked out as it goes, keeping nothing.
template <class TTimeAt, class TUse>
void ForEachRainfall(TRunoffRun& run, double count, TTimeAt timeAt, TUse use) {
  double t = 0;
  if (count <= MaxSharedBlocksPerStep * run.N) {
    TDynamicRealArray times;
    for (int64_t k = 0; timeAt(k, t); ++k) times.push_back(t);
    const TDynamicRealArray& depths = run.Project.CumulativeRainfallAt(times);
    for (std::size_t k = 0; k < depths.size(); ++k) use(static_cast<int64_t>(k), depths[k]);
  } else {
    for (int64_t k = 0; timeAt(k, t); ++k) use(k, run.Project.CumulativeRainfall(t));
  }
}

bool CurveNumberMissing(TRunoffRun& run) {
  if (run.Totals.Total.AdjustedCN >= 1) return false;
  run.Subcat.AddMessage("[40] Hint: Not Described (CN=0)");
  return true;
}

// Each rainfall block of length Tc/7.5 spreads its runoff volume over the following ordinates by
// the unit hydrograph's S-curve, so the hydrograph holds exactly the runoff volume.
void ConvolveBlocks(TRunoffRun& run, double h) {
  const TUnitHydro& uh = run.Subcat.UnitHydroInUse();
  TUHSampling sampling;
  sampling.Block = run.Tc / 7.5;
  const double timeToPeak = 5 * sampling.Block;
  sampling.Base = uh.BaseRatio * timeToPeak;
  sampling.First =
      std::trunc(std::max(0.0, run.T0 - sampling.Base - run.Dt) / sampling.Block) * sampling.Block;
  sampling.T0 = run.T0;
  sampling.Dt = run.Dt;
  sampling.H = h;
  sampling.N = run.N;
  const double tend = run.T0 + run.N * run.Dt;
  const double blocks = (tend - sampling.First) / sampling.Block;
  CheckRunoffSteps(blocks);
  // The project's curve keeps its samplings for the subcatchments of the same Tc, unless blocks
  // far shorter than a step would make keeping them cost more than it saves or the rises would
  // outgrow MaxSharedRises; a subcatchment's own curve is its alone.
  const double risesPerBlock = std::min(static_cast<double>(run.N), sampling.Base / run.Dt + 2);
  const bool shared = !run.Subcat.HasOwnUH() && blocks <= MaxSharedBlocksPerStep * run.N &&
                      blocks * risesPerBlock <= MaxSharedRises;
  // Counted blocks: a tiny block added to a large time would not advance it.
  const auto blockTime = [&sampling, tend](int64_t k, double& tr) {
    tr = sampling.BlockTime(k);
    return !(tr > tend);
  };
  if (shared) {
    // The rainfall line the project keeps (ForEachRainfall's for as many blocks), which the
    // recipe shares with the other subcatchments of this Tc.
    TDynamicRealArray times;
    times.reserve(static_cast<std::size_t>(blocks) + 2);
    double tr = 0;
    for (int64_t k = 0; blockTime(k, tr); ++k) times.push_back(tr);
    run.Recipe = std::make_unique<TRunoffRecipe>(
        TRunoffRecipe{uh.SharedCurve(), sampling, RunoffBuckets(run),
                      SharedRainfallLine(run.Project.CumulativeRainfallAt(times))});
    run.WorkOutAfter = true;
    return;
  }
  TRunoffIncrements increments(RunoffBuckets(run), run.Dt);
  double* ordinates = run.Ordinates.data();
  ForEachRainfall(run, blocks, blockTime, [&](int64_t k, double depth) {
    const double rate = increments.Next(depth);
    if (!(rate > 0)) return;
    uh.Curve().ForEachIncrement(sampling, k, [ordinates, rate](int64_t i, double rise) {
      ordinates[i] += rise * rate;
    });
  });
}

// Without a time of concentration the runoff leaves as it forms; the first pass only primes the
// runoff state.
void InstantRunoff(TRunoffRun& run, double h) {
  TRunoffIncrements increments(RunoffBuckets(run), run.Dt);
  // Ordinate i's rainfall is time k = i + 1 of the line.
  const auto stepTime = [&run, h](int64_t k, double& t) {
    const auto i = static_cast<int32_t>(k - 1);
    t = (i + h) * run.Dt + run.T0;
    return i < run.N;
  };
  ForEachRainfall(run, run.N + 1.0, stepTime, [&](int64_t k, double depth) {
    const double rate = increments.Next(depth);
    if (k > 0) run.Ordinates[static_cast<std::size_t>(k - 1)] = rate;
  });
}

// A share (0..1) as a percentage of two significant digits, written out whole from 10 %: a share
// near the whole is "100", not "1E2".
std::string PercentText(double share) {
  const double percent = 100 * share;
  return percent >= 10 ? IntToStr(static_cast<int64_t>(std::round(percent))) : FloatToStrG(percent, 2);
}

// Rain that falls after the time span ends makes no runoff in it: the volume, and a late peak,
// come out short with nothing else to tell. Said with the share of the depth that falls after.
void CheckRainPastSpan(TRunoffRun& run, double depthAtEnd, double depth) {
  // A share too small to change a reported volume (a curve that ends a hair past the span).
  constexpr double NegligibleShare = 1e-4;
  if (!(depth > 0) || !(depth - depthAtEnd > NegligibleShare * depth)) return;
  const double spanEnd = run.T0 + (run.N - 1) * run.Dt;
  run.Subcat.AddMessage("[72] Warning: Rain falls past the end of the time span (" +
                        PercentText((depth - depthAtEnd) / depth) + "% of the depth after " +
                        run.Project.FormatWithUnit("RealTime", true, spanEnd) + ")");
}

// Rain that falls before the time span starts runs off before it, out of every volume and peak,
// as the early ordinates fall outside it. Said with the share of the depth that falls before,
// where the runoff that rain makes (runoffShare, 0..1) is more than the usual cut of a storm's
// quiet start: the default span's start at 5 h leaves out 6.3 % of an NRCS Type II day's depth,
// which makes no runoff from a lawn (CN 80) and 2.3 % of a roof's (CN 98) under 3 in.
void CheckRainBeforeSpan(TRunoffRun& run, double depthAtStart, double depth, double runoffShare) {
  constexpr double NegligibleRunoffShare = 0.05;
  if (!(run.T0 > 0) || !(depth > 0) || !(runoffShare > NegligibleRunoffShare)) return;
  run.Subcat.AddMessage("[66] Warning: Rain falls before the time span starts (" +
                        PercentText(depthAtStart / depth) + "% of the depth before " +
                        run.Project.FormatWithUnit("RealTime", true, run.T0) + ")");
}

// The share of the curve-number runoff of the depth that the first depth makes (0 without any).
double RunoffShareOf(const TRunoffRun& run, double firstDepth, double depth) {
  TRunoffIncrements increments(RunoffBuckets(run), 1);
  const double first = increments.Next(firstDepth);
  const double whole = first + increments.Next(depth);
  return whole > 0 ? first / whole : 0;
}

// The same for a storm of the current event: its depth at the span's ends against its whole depth.
void CheckStormAgainstSpan(TRunoffRun& run) {
  const double spanEnd = run.T0 + (run.N - 1) * run.Dt;
  const double stormEnd = run.Project.StormDuration(true) * std::max<int32_t>(1, run.Project.BackToBackStorms());
  const double depth = run.Project.CumulativeRainfall(std::max(stormEnd, run.T0));
  if (run.T0 > 0) {
    const double depthAtStart = run.Project.CumulativeRainfall(run.T0);
    CheckRainBeforeSpan(run, depthAtStart, depth, RunoffShareOf(run, depthAtStart, depth));
  }
  if (!(stormEnd > spanEnd)) return;
  CheckRainPastSpan(run, run.Project.CumulativeRainfall(spanEnd), depth);
}

void ScsRunoff(TRunoffRun& run) {
  run.Project.CumulativeRainfall(0);  // raises the storm's errors before anything is posted
  run.Subcat.UHSCurve(0);
  if (CurveNumberMissing(run)) return;
  CheckStormAgainstSpan(run);
  const double h = run.Project.OldRunoff ? 1.0 : 0.5;
  if (run.Tc > 0) {
    if (2 * run.Dt > run.Tc) run.Subcat.AddMessage("[49] Hint: Tc<2dt may require smaller dt");
    ConvolveBlocks(run, h);
  } else {
    run.Subcat.AddMessage("[46] Hint: Tc=0 (Instant runoff peak depends on dt)");
    InstantRunoff(run, h);
  }
}

// The excess routed through a linear reservoir of storage constant Tc by the trapezoidal rule.
void SbuhRunoff(TRunoffRun& run) {
  run.Project.CumulativeRainfall(0);
  if (CurveNumberMissing(run)) return;
  CheckStormAgainstSpan(run);
  if (run.Tc == 0)
    run.Subcat.AddMessage("[46] Hint: Tc=0 (Instant runoff peak depends on dt)");
  else if (2 * run.Dt > run.Tc)
    run.Subcat.AddMessage("[49] Hint: Tc<2dt may require smaller dt");
  const double w = run.Dt / (run.Dt + 2 * run.Tc);
  TRunoffIncrements increments(RunoffBuckets(run), run.Dt);
  double inflow = 0, outflow = 0;
  // From the storm's start, even when the time span starts later.
  CheckRunoffSteps(run.T0 / run.Dt + run.N);
  const auto first = -static_cast<int64_t>(std::floor(run.T0 / run.Dt));
  const auto stepTime = [&run, first](int64_t k, double& t) {
    const int64_t i = first + k;
    t = run.T0 + i * run.Dt;
    return i < run.N;
  };
  ForEachRainfall(run, static_cast<double>(run.N - first), stepTime, [&](int64_t k, double depth) {
    const int64_t i = first + k;
    const double previousInflow = inflow;
    const double previousOutflow = outflow;
    inflow = increments.Next(depth);
    outflow = previousOutflow + (previousInflow + inflow - 2 * previousOutflow) * w;
    if (outflow < 1e-100) outflow = 0;  // no denormal tail
    if (i >= 0) run.Ordinates[static_cast<std::size_t>(i)] = outflow;
  });
}

// The longest step up to dt whose ordinates fall on the time offset from the span's start, in
// whole steps of the unit the step is advised in; 0 when none does.
double StepReaching(double offset, double dt, double resolution) {
  if (!(offset > 0) || !(dt > 0) || !(resolution > 0)) return 0;
  const double most = std::floor(offset / resolution + 1e-9);
  for (double n = std::ceil(offset / dt - 1e-9); n <= most; ++n) {
    const double units = offset / n / resolution;
    if (std::fabs(units - std::round(units)) < 1e-9 * units) return offset / n;
  }
  return 0;
}

// Where no ordinate falls on the crest of the Rational trapezoid (from apex to plateauEnd, a time),
// the listed peak is below the crest (apex, flow units), which reviewers check as C i A: the
// hydrograph is left as sampled, and a hint gives the crest and a step that reaches it.
// A crest cut short by a short duration is named as a peak, not as C i A.
void WarnApexBetweenOrdinates(TRunoffRun& run, double apex, double plateauEnd, double crest,
                              bool cut) {
  const double tolerance = 1e-6 * run.Dt;
  const double spanEnd = run.T0 + (run.N - 1) * run.Dt;
  if (!(crest > 0) || apex < run.T0 || apex > spanEnd) return;
  const double fromStart = (apex - run.T0) / run.Dt;
  const double firstAtOrAfter = run.T0 + std::ceil(fromStart - 1e-9) * run.Dt;
  if (firstAtOrAfter <= plateauEnd + tolerance) return;
  const TProject& project = run.Project;
  const double step = StepReaching(apex - run.T0, run.Dt, project.GetUnit("Tc").Resolution());
  run.Subcat.AddMessage(
      "[53] Hint: Peak falls between ordinates: " + std::string(cut ? "Peak" : "C i A") + "= " +
      project.GetUnit("Flow1").FormatValue(crest, true) + " @ " +
      project.FormatWithUnit("RealTime", true, apex) + ", reached at " +
      (step > 0 ? "dt=" + project.FormatWithUnit("Tc", true, step) : std::string("a shorter dt")));
}

// C i A with a linear rise over Tc x RatRise, a plateau and a linear recession over Tc x RatFall.
void RationalRunoff(TRunoffRun& run) {
  const TProject& project = run.Project;
  if (!(project.RatInten > 0) || !(project.RatDurat > 0))
    throw Exception("Rational intensity or duration missing", RationalMissingHelp);
  const TSubcatAreaData& total = run.Totals.Total;
  if (!(total.AdjustedC > 0)) {
    run.Subcat.AddMessage("[40] Hint: Not Described (C=0)");
    return;
  }
  if (run.Tc > 0 && 8 * run.Dt > run.Tc)
    run.Subcat.AddMessage("[70] Warning: Tc<8dt requires smaller dt");
  // The Rational method's rain falls evenly over its duration.
  const double spanEnd = run.T0 + (run.N - 1) * run.Dt;
  const double rationalDepth = project.RatDurat * project.RatInten;
  const double depthAtStart = std::min(run.T0, project.RatDurat) * project.RatInten;
  CheckRainBeforeSpan(run, depthAtStart, rationalDepth, depthAtStart / rationalDepth);
  CheckRainPastSpan(run, std::min(spanEnd, project.RatDurat) * project.RatInten, rationalDepth);
  const double rise = run.Tc * project.RatRise;
  const double fall = run.Tc * project.RatFall;
  double peakTime = rise, fraction = 1;
  if (project.RatDurat < rise) {
    run.Subcat.AddMessage("[48] Hint: Peak<CiA due to short duration");
    peakTime = project.RatDurat;
    fraction = project.RatDurat / rise;
  }
  const double plateauEnd = project.RatExtend ? std::max(rise, project.RatDurat) : project.RatDurat;
  const double peak = total.AdjustedC * project.RatInten * total.Area;
  for (int32_t i = 0; i < run.N; ++i) {
    const double t = run.T0 + i * run.Dt;
    double g;
    if (t < peakTime)
      g = t / rise;
    else if (t <= plateauEnd)
      g = fraction;
    else
      g = fall > 0 ? std::max(0.0, fraction - (t - plateauEnd) / fall) : 0;
    run.Ordinates[static_cast<std::size_t>(i)] = g * peak;
  }
  WarnApexBetweenOrdinates(run, peakTime, plateauEnd, fraction * peak, fraction < 1);
}

}  // namespace

// ---- Time of concentration ----

TcResult TSubcat::ComputeTc() const {
  TcResult result;
  const double resolution = Project->RoundTc ? Project->GetIOUnit("Tc").Resolution() : 0;
  for (const auto& segment : TcSegments)
    result.Sum += resolution > 0 ? RoundToMultiple(resolution, segment->TravelTime())
                                 : segment->TravelTime();
  result.Tc = result.Sum;
  // An empty or zero flow path stays instant: the minimum is for short real paths.
  if (result.Sum > 0 && result.Sum < Project->MinTc) {
    result.Tc = Project->MinTc;
    result.MinimumApplied = true;
  }
  return result;
}

TcResult TSubcat::ComputeTcQuiet() const {
  try {
    return ComputeTc();
  } catch (const std::exception&) {
    return {};
  }
}

// ---- Curve-number runoff ----

double TSubcat::Retention(double cn) const {
  if (cn < 1) throw Exception("CN required");
  return (1000 / cn - 10) * InchInLengthUnits(Project->CalcSystem);
}

double TSubcat::RunoffDepth(double cn, double p) const {
  if (cn < 1) return 0;
  const double s = Retention(cn);
  return CurveNumberRunoff(p, s, Project->IaS * s);
}

// ---- Unit hydrograph in use ----

bool TSubcat::HasOwnUH() const { return Project->LocalUH && !UHName.empty(); }

TUnitHydro& TSubcat::OwnUnitHydro() {
  if (!OwnUH) OwnUH = std::make_unique<TUnitHydro>(UHName, *Project);
  return *OwnUH;
}

TUnitHydro& TSubcat::UnitHydroInUse() {
  return HasOwnUH() ? OwnUnitHydro() : Project->DefaultUnitHydro();
}

double TSubcat::UHSCurve(double x) { return UnitHydroInUse().SCurve(x); }

double TSubcat::UHBaseRatio() { return UnitHydroInUse().BaseRatio; }

std::string TSubcat::UHNameInUse() const { return HasOwnUH() ? UHName : Project->UH; }

// ---- The calculation ----

void TSubcat::Calculate(const TCalcStep& call) {
  TNode::Calculate(call);
  if (!call.Initial) return;
  // The storm's samples, the unit hydrographs' files and the data tables behind the areas are
  // the project's, filled as they are first asked for: one subcatchment at a time works with
  // them. Working out the ordinates from its recipe, most of the time, needs none of them.
  static std::mutex sharedData;
  std::unique_lock lock(sharedData);
  RunoffRecipe.reset();
  TDynamicRealArray().swap(RunoffAsWorkedOut);
  if (Inflow->Count() > 0) {
    AddMessage("[67] Warning: Inflow not allowed - Ignored");
    Inflow->SetLength(0);
    // Its area too: the runoff area is the subcatchment's own.
    Inflow->SetArea(THydroArea{});
  }
  if (Project->Loading && FLandUses) FLandUses->Clear();
  const TTotalArea totals = GetAreaTotals();
  if (!(totals.Total.Area > 0)) {
    AddMessage("[40] Hint: Not Described (Area=0)");
    return;
  }
  const double tc = ComputeTc().Tc;
  THydro& runoff = GetOutflow(1);
  const int32_t n = Project->NumSteps();
  // The ordinates are summed in the series' own storage, which stays from run to run.
  TDynamicRealArray ordinates = runoff.TakeValues();
  ordinates.assign(static_cast<std::size_t>(n), 0.0);
  TRunoffRun run{*this, *Project, totals, tc, Project->TimeSpanStart, Project->TimeInc, n,
                 ordinates, {}};
  try {
    switch (Project->RunoffMethod) {
      case TRunoffMethod::ScsTr20: ScsRunoff(run); break;
      case TRunoffMethod::Sbuh: SbuhRunoff(run); break;
      case TRunoffMethod::Rational: RationalRunoff(run); break;
    }
    if (run.WorkOutAfter) {
      lock.unlock();
      run.Recipe->WorkOut(ordinates.data());
      RunoffAsWorkedOut = ordinates;
    }
  } catch (...) {
    // A failed run leaves the series as the run's start left it: zero.
    ordinates.assign(static_cast<std::size_t>(n), 0.0);
    runoff.SetValues(std::move(ordinates));
    throw;
  }
  runoff.SetValues(std::move(ordinates));
  // The Rational trapezoid is straight between its corners: its peak is an ordinate, as its
  // table lists it, not a parabola's vertex above the ordinates.
  runoff.SetPiecewiseLinear(Project->RunoffMethod == TRunoffMethod::Rational);
  RunoffRecipe = std::move(run.Recipe);
  CheckRunoffPeak(runoff);
  if (Project->Loading) {
    if (!lock.owns_lock()) lock.lock();
    TLandUses& landUses = LandUses();
    for (int i = 0; i < SubAreaCount(); ++i) landUses.AddSubArea(*this, i);
    landUses.ComputeLoading(runoff.GetVolume().Value / totals.Total.Area);
  }
}

void TSubcat::KeepWorkedOutSeries() {
  const std::unique_ptr<TRunoffRecipe> recipe = std::move(RunoffRecipe);
  TDynamicRealArray workedOut = std::move(RunoffAsWorkedOut);
  TDynamicRealArray().swap(RunoffAsWorkedOut);
  if (!recipe) return;
  THydro& runoff = GetOutflow(1);
  // The total, when it holds the runoff's ordinates, reads them from the same place.
  THydro* copy = OutflowTotal->Count() > 0 && OutflowTotal->HoldsSameOrdinates(runoff)
                     ? OutflowTotal.get()
                     : nullptr;
  KeepRunoffWorkedOut(std::move(*recipe), runoff, copy, std::move(workedOut));
}

void TSubcat::CheckRunoffPeak(const THydro& runoff) {
  const THydroStat peak = runoff.GetSmoothPeak();
  if (peak.Value == 0) {
    AddMessage("[45] Hint: Runoff=Zero");
    return;
  }
  const double t0 = runoff.T0();
  const double span = (runoff.Count() - 1) * runoff.Dt();
  const double f = span > 0 ? (peak.Time - t0) / span : 0;
  if ((f < 0.05 && t0 > 0) || f > 0.95)
    AddMessage("[73] Warning: Peak may fall outside time span");
  for (std::size_t k = 0; k < TcSegments.size(); ++k) {
    const auto* channel = dynamic_cast<const TTc2*>(TcSegments[k].get());
    if (!channel || !(channel->Capacity > 0)) continue;
    const double percent = std::round(peak.Value / channel->Capacity * 100);
    if (percent > 100)
      AddMessage("[47] Hint: Peak is " + FloatToStrG(percent) + "% of capacity of segment #" +
                 IntToStr(static_cast<int64_t>(k + 1)));
  }
}
