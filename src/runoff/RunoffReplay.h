// Curve-number runoff increments (NRCS TR-55 eq. 2-3 and 2-4) and a subcatchment's runoff kept as
// what it is worked out from: the rainfall line, the buckets of land and the unit hydrograph's
// curve, convolved again when read instead of stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "project/PXTypes.h"
#include "runoff/UH.h"

class THydro;

// Cumulative runoff depth of rainfall p over retention s with initial abstraction iaS (lengths);
// p itself without a positive retention.
double CurveNumberRunoff(double p, double s, double iaS);

// One piece of land whose curve-number runoff adds to a subcatchment's.
struct TRunoffBucket {
  double Area = 0;         // calculation area units
  double S = 0;            // retention, length
  double IaS = 0;          // initial abstraction, length
  bool Described = false;  // a curve number of at least 1; none gives no runoff
};

// Curve-number runoff of the buckets, one increment of cumulative rainfall at a time.
class TRunoffIncrements {
public:
  TRunoffIncrements(std::vector<TRunoffBucket> buckets, double dt);
  // Total runoff volume rate (volume per second) from the last cumulative rainfall to p (length).
  double Next(double p);

private:
  double Dt;  // s
  std::vector<TRunoffBucket> Buckets;
  std::vector<double> Q;  // each bucket's cumulative runoff depth so far, length
};

// What a subcatchment's runoff convolved with a unit hydrograph is worked out from. Every part is
// a copy or shared data that never changes, so the runoff comes out the same however the project
// changes after it was made.
struct TRunoffRecipe {
  std::shared_ptr<const TUHCurve> Curve;
  TUHSampling Sampling;  // its Dt is the runoff's step, N its ordinates
  std::vector<TRunoffBucket> Buckets;
  // Cumulative rainfall (length) at the start of each block of the sampling, from the first.
  std::shared_ptr<const TDynamicRealArray> Depths;

  // Adds each block's runoff, in block order, to the Sampling.N ordinates at out.
  void WorkOut(double* out) const;
};

// These rainfall depths as data recipes keep: the data of an earlier line with the same values,
// bit for bit, while a recipe still holds it, so that the subcatchments of one Tc share one.
std::shared_ptr<const TDynamicRealArray> SharedRainfallLine(const TDynamicRealArray& depths);

// At the end of a run, once the runoff's statistics and checks have read it: keeps the runoff's
// ordinates between its constant runs as worked out again from the recipe when read, provided
// that doing so now gives every ordinate bit for bit and the recipe's rainfall line is shorter
// than the ordinates it replaces; copy (another series holding the same ordinates, or null) reads
// them from the same place. Otherwise both are only compacted. True when kept. workedOut, when
// given, is what recipe.WorkOut gave the run over zeroed ordinates: the runoff is compared with it
// instead of being worked out once more, and this thread keeps it for a reader of the runoff.
bool KeepRunoffWorkedOut(TRunoffRecipe recipe, THydro& runoff, THydro* copy,
                         TDynamicRealArray workedOut = {});

// While one lives, this thread keeps every runoff it works out again from its recipe, between
// its constant runs, until the scope ends, instead of only its last few. A run step by step reads
// one ordinate of each runoff that feeds it at every step, every runoff in turn: with more
// runoffs than the thread keeps, each would be worked out again at almost every step. What it
// holds is at most a series for each runoff the run reads, as the runoffs calculated in the run
// hold their own until it ends. An inner scope leaves the outer one's in place.
class TRunoffsHeldForRun {
public:
  TRunoffsHeldForRun();
  ~TRunoffsHeldForRun();
  TRunoffsHeldForRun(const TRunoffsHeldForRun&) = delete;
  TRunoffsHeldForRun& operator=(const TRunoffsHeldForRun&) = delete;

private:
  std::unique_ptr<std::unordered_map<uint64_t, TDynamicRealArray>> FHeld;  // null when inner
};

// How many times this thread has worked out a kept runoff from its recipe to read it.
uint64_t RunoffWorkOuts();
