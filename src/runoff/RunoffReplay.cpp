// A subcatchment's runoff worked out again when read: a network keeps thousands of runoff series
// of thousands of ordinates each, while what each is worked out from is a few numbers beside a
// rainfall line and unit hydrograph samplings that the subcatchments of one Tc share.
#include "runoff/RunoffReplay.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "project/Hydro.h"

namespace {

// Rainfall lines looked through for one of the same values; a run uses one a Tc.
constexpr std::size_t SharedRainfallLines = 8;

// Series each thread keeps worked out: a pond reads its inflow's parts one step at a time, and
// a report reads a series several times over; working one out costs a convolution. Long time
// lines keep fewer, so that a thread holds at most this many ordinates (8 MB) beside the one
// being read.
constexpr std::size_t WorkedOutPerThread = 4;
constexpr std::size_t WorkedOutOrdinatesPerThread = 1u << 20;

// A series this thread worked out lately.
struct TRecent {
  uint64_t Serial = 0;  // of the source it was worked out for; 0 for none
  uint64_t Used = 0;
  TDynamicRealArray Values;
};
thread_local std::array<TRecent, WorkedOutPerThread> Recent;
thread_local uint64_t UseCount = 0;
// Serials are never used twice, so a series made after another was dropped never finds the
// dropped one's ordinates.
std::atomic<uint64_t> NextSerial{1};

// While a run step by step lasts on this thread (TRunoffsHeldForRun), the ordinates between the
// runs of each runoff it read, by serial; null otherwise.
thread_local std::unordered_map<uint64_t, TDynamicRealArray>* Held = nullptr;
thread_local uint64_t WorkOuts = 0;

// A runoff's ordinates between its constant runs, worked out again from its recipe when read.
class TWorkedOutRunoff final : public THydroSource {
public:
  TWorkedOutRunoff(TRunoffRecipe recipe, std::size_t first, std::size_t size)
      : THydroSource(size), FRecipe(std::move(recipe)), FFirst(first),
        FSerial(NextSerial.fetch_add(1, std::memory_order_relaxed)) {}

  double At(std::size_t k) const override { return Between()[k]; }
  // While a run step by step holds them, the ordinates stay in one place until it ends.
  const double* Data() const override { return Held ? Between() : nullptr; }
  void Read(std::size_t first, std::size_t count, double* out) const override {
    std::copy_n(Between() + first, count, out);
  }
  void AddTo(std::size_t first, std::size_t count, double* out) const override {
    const double* series = Between() + first;
    for (std::size_t k = 0; k < count; ++k) out[k] += series[k];
  }

  // Every ordinate of the runoff, from this thread's recent ones or worked out afresh. Valid
  // until this thread works out another.
  const double* Series() const;
  // The ordinates between the runs: those the thread holds for its run step by step, or those
  // of Series. Valid until this thread works out another, or while the run lasts.
  const double* Between() const;
  // Has this thread keep every ordinate of the runoff, as its recipe works them out.
  void KeepSeries(TDynamicRealArray series) const;

private:
  TRunoffRecipe FRecipe;
  std::size_t FFirst;  // the first ordinate between the runs
  uint64_t FSerial;
};

// The recent series whose room a new one takes: the least recently used.
TRecent& OldestRecent() {
  const auto earlier = [](const TRecent& a, const TRecent& b) { return a.Used < b.Used; };
  TRecent& oldest = *std::min_element(Recent.begin(), Recent.end(), earlier);
  oldest.Serial = 0;  // until the new one is whole
  return oldest;
}

// Marks a recent series, now whole, as serial's, and lets the others go as far as the thread
// would hold too many ordinates.
const double* SettleRecent(TRecent& settled, uint64_t serial) {
  settled.Serial = serial;
  settled.Used = ++UseCount;
  std::size_t kept = 0;
  for (const TRecent& recent : Recent) kept += recent.Values.capacity();
  for (TRecent& recent : Recent)
    if (kept > WorkedOutOrdinatesPerThread && &recent != &settled) {
      kept -= recent.Values.capacity();
      recent.Serial = 0;
      TDynamicRealArray().swap(recent.Values);
    }
  return settled.Values.data();
}

const double* TWorkedOutRunoff::Series() const {
  for (TRecent& recent : Recent)
    if (recent.Serial == FSerial) {
      recent.Used = ++UseCount;
      return recent.Values.data();
    }
  TRecent& oldest = OldestRecent();
  oldest.Values.assign(static_cast<std::size_t>(FRecipe.Sampling.N), 0.0);
  FRecipe.WorkOut(oldest.Values.data());
  ++WorkOuts;
  return SettleRecent(oldest, FSerial);
}

const double* TWorkedOutRunoff::Between() const {
  if (!Held) return Series() + FFirst;
  auto [held, added] = Held->try_emplace(FSerial);
  if (added) {
    const double* series = Series() + FFirst;
    held->second.assign(series, series + Size());
  }
  return held->second.data();
}

void TWorkedOutRunoff::KeepSeries(TDynamicRealArray series) const {
  for (const TRecent& recent : Recent)
    if (recent.Serial == FSerial) return;
  TRecent& oldest = OldestRecent();
  oldest.Values = std::move(series);
  SettleRecent(oldest, FSerial);
}

}  // namespace

TRunoffsHeldForRun::TRunoffsHeldForRun() {
  if (Held) return;  // an outer run holds them already
  FHeld = std::make_unique<std::unordered_map<uint64_t, TDynamicRealArray>>();
  Held = FHeld.get();
}

TRunoffsHeldForRun::~TRunoffsHeldForRun() {
  if (FHeld) Held = nullptr;
}

uint64_t RunoffWorkOuts() { return WorkOuts; }

double CurveNumberRunoff(double p, double s, double iaS) {
  if (!(s > 0)) return p;
  const double excess = std::max(0.0, p - iaS);
  return excess * excess / (excess + s);
}

TRunoffIncrements::TRunoffIncrements(std::vector<TRunoffBucket> buckets, double dt)
    : Dt(dt), Buckets(std::move(buckets)), Q(Buckets.size(), 0.0) {}

double TRunoffIncrements::Next(double p) {
  double rate = 0;
  for (std::size_t k = 0; k < Buckets.size(); ++k) {
    const TRunoffBucket& bucket = Buckets[k];
    const double previous = Q[k];
    Q[k] = bucket.Described ? CurveNumberRunoff(p, bucket.S, bucket.IaS) : 0;
    rate += (Q[k] - previous) * bucket.Area / Dt;
  }
  return rate;
}

void TRunoffRecipe::WorkOut(double* out) const {
  TRunoffIncrements increments(Buckets, Sampling.Dt);
  const TDynamicRealArray& depths = *Depths;
  // Blocks that add no runoff are skipped, their rate being 0 and the buckets' state staying as
  // it is: those before rainfall passes the least initial abstraction (every bucket's runoff is
  // then still 0; a bucket without retention runs off from the first drop), and those of the same
  // rainfall as the block before (after the storm, most of them).
  constexpr double Infinity = std::numeric_limits<double>::infinity();
  double dry = Infinity;
  for (const TRunoffBucket& bucket : Buckets)
    if (bucket.Described) dry = std::min(dry, bucket.S > 0 ? bucket.IaS : -Infinity);
  bool running = false;
  const auto rateOf = [&](std::size_t k) {
    const double p = depths[k];
    if (running) return p == depths[k - 1] ? 0.0 : increments.Next(p);
    if (p <= dry) return 0.0;
    running = true;
    return increments.Next(p);
  };
  Curve->Convolve(Sampling, depths.size(), rateOf, out);
}

std::shared_ptr<const TDynamicRealArray> SharedRainfallLine(const TDynamicRealArray& depths) {
  static std::mutex lock;
  static std::array<std::weak_ptr<const TDynamicRealArray>, SharedRainfallLines> lines;
  static std::size_t next = 0;
  const std::lock_guard guard(lock);
  for (const auto& line : lines) {
    auto kept = line.lock();
    if (kept && kept->size() == depths.size() &&
        std::memcmp(kept->data(), depths.data(), depths.size() * sizeof(double)) == 0)
      return kept;
  }
  auto made = std::make_shared<const TDynamicRealArray>(depths);
  lines[next] = made;
  next = (next + 1) % lines.size();
  return made;
}

bool KeepRunoffWorkedOut(TRunoffRecipe recipe, THydro& runoff, THydro* copy,
                         TDynamicRealArray workedOut) {
  const THydro::TRuns runs = runoff.CompactRuns();
  const auto count = static_cast<std::size_t>(runoff.Count());
  const auto size = count - static_cast<std::size_t>(runs.Lead + runs.Trail);
  const bool fits = recipe.Curve && recipe.Depths && runoff.Source() == nullptr &&
                    count == static_cast<std::size_t>(recipe.Sampling.N) &&
                    recipe.Depths->size() < size;
  if (fits) {
    auto source = std::make_shared<const TWorkedOutRunoff>(
        std::move(recipe), static_cast<std::size_t>(runs.Lead), size);
    TDynamicRealArray valuesCopy;
    const double* values = runoff.StoredValues();
    if (!values) {
      valuesCopy = runoff.Values();
      values = valuesCopy.data();
    }
    const bool given = workedOut.size() == count;
    const double* worked = given ? workedOut.data() : source->Series();
    if (std::memcmp(worked, values, count * sizeof(double)) == 0) {
      runoff.KeepComparedOrdinatesIn(runs, source);
      if (copy) copy->KeepComparedOrdinatesIn(runs, source);
      if (given) source->KeepSeries(std::move(workedOut));
      return true;
    }
  }
  runoff.Compact();
  if (copy) copy->Compact();
  return false;
}
