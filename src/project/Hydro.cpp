// Hydrographs: series operations, cached statistics and the "[hydrograph]" text form.
#include "project/Hydro.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

#include "project/Sutils.h"
#include "project/Utils.h"
#include "project/ValueRanges.h"

// Every ordinate of a series by index: the stored ones, and the runs a compacted series keeps as
// a count and a value.
struct THydroOrdinates {
  const double* Stored = nullptr;
  std::size_t Lead = 0;
  std::size_t StoredCount = 0;
  std::size_t Count = 0;
  double LeadValue = 0;
  double TrailValue = 0;
  TDynamicRealArray Read;  // the stored ones, when a source keeps them otherwise than as an array

  std::size_t size() const { return Count; }
  bool empty() const { return Count == 0; }
  double operator[](std::size_t i) const {
    if (i < Lead) return LeadValue;
    return i - Lead < StoredCount ? Stored[i - Lead] : TrailValue;
  }
};

namespace {

// A compacted run shorter than this is stored: the bookkeeping would save too little.
constexpr std::size_t ShortestCompactedRun = 64;

// The ordinates of one series that another shares.
class TSharedOrdinates final : public THydroSource {
public:
  explicit TSharedOrdinates(TDynamicRealArray values)
      : THydroSource(values.size()), FValues(std::move(values)) {}
  double At(std::size_t k) const override { return FValues[k]; }
  const double* Data() const override { return FValues.data(); }

private:
  TDynamicRealArray FValues;
};

// Whether the source gives exactly these ordinates, bit for bit.
bool GivesSameOrdinates(const THydroSource& source, const TDynamicRealArray& values) {
  if (source.Size() != values.size()) return false;
  // A block at a time through the stack, each compared while it is at hand.
  constexpr std::size_t Block = 512;
  std::array<double, Block> read;
  for (std::size_t done = 0; done < values.size(); done += Block) {
    const std::size_t n = std::min(Block, values.size() - done);
    source.Read(done, n, read.data());
    if (std::memcmp(read.data(), values.data() + done, n * sizeof(double)) != 0) return false;
  }
  return true;
}

// One part of a kept sum, as the part stood when the sum was kept: its sources never change.
struct TSumPart {
  std::shared_ptr<const THydroSource> Stored;  // null when the runs hold every ordinate
  std::size_t Lead = 0;
  double LeadValue = 0;
  double TrailValue = 0;

  // Adds ordinates first..first + count - 1 to out.
  void AddTo(std::size_t first, std::size_t count, double* out) const {
    const std::size_t stored = Stored ? Stored->Size() : 0;
    const std::size_t end = first + count;
    std::size_t i = first;
    for (; i < end && i < Lead; ++i) *out++ += LeadValue;
    if (i < end && i - Lead < stored) {
      const std::size_t n = std::min(end, Lead + stored) - i;
      Stored->AddTo(i - Lead, n, out);
      out += n;
      i += n;
    }
    for (; i < end; ++i) *out++ += TrailValue;
  }
};

// The ordinates between a series' runs as the sum of its parts at each index, added in the
// parts' order onto 0 as the calculation added them.
class TSumOfParts final : public THydroSource {
public:
  TSumOfParts(std::vector<TSumPart> parts, std::size_t first, std::size_t size)
      : THydroSource(size), FParts(std::move(parts)), FFirst(first) {}
  double At(std::size_t k) const override {
    double sum = 0.0;
    for (const TSumPart& p : FParts) p.AddTo(FFirst + k, 1, &sum);
    return sum;
  }
  void Read(std::size_t first, std::size_t count, double* out) const override {
    std::fill_n(out, count, 0.0);
    for (const TSumPart& p : FParts) p.AddTo(FFirst + first, count, out);
  }

private:
  std::vector<TSumPart> FParts;
  std::size_t FFirst;  // the series' first ordinate between its runs
};

// An interpolation position this close to a whole ordinate index is taken as that index, so a
// time computed as T0 + i x Dt finds ordinate i despite rounding.
constexpr double PositionSnap = 1e-9;

// Longest value line of the text form, and most values on one line.
constexpr size_t MaxValueLineLength = 80;
constexpr int MaxValuesPerLine = 999;

// A statistic that is a value alone.
THydroStat ValueStat(double value) {
  THydroStat stat;
  stat.Value = value;
  return stat;
}

// A series' ordinates as one array, where it stores every one so: the loops over them then
// carry no tests for compacted runs.
struct TPlainOrdinates {
  const double* Stored;
  std::size_t Count;

  std::size_t size() const { return Count; }
  bool empty() const { return Count == 0; }
  double operator[](std::size_t i) const { return Stored[i]; }
};

template <class F>
auto OnOrdinates(const THydroOrdinates& v, F&& f) {
  if (v.Lead == 0 && v.StoredCount == v.Count) return f(TPlainOrdinates{v.Stored, v.Count});
  return f(v);
}

inline uint64_t BitsOf(double value) { return std::bit_cast<uint64_t>(value); }

// Whether none of the four ordinates from x on holds other bits than these: every series a run
// makes is compacted as its node finishes, and most begin with a long run, which an array takes
// four ordinates a step.
inline bool FourHold(const double* x, uint64_t bits) {
  uint64_t differing = 0;
  for (std::size_t k = 0; k < 4; ++k) differing |= BitsOf(x[k]) ^ bits;
  return differing == 0;
}

// How many ordinates from the first on hold the first's bits (1 at least, for one that is there).
template <class TOrdinates>
std::size_t LeadingRunLength(const TOrdinates& v) {
  std::size_t lead = 1;
  if constexpr (std::is_same_v<TOrdinates, TPlainOrdinates>)
    while (lead + 4 <= v.size() && FourHold(v.Stored + lead, BitsOf(v[0]))) lead += 4;
  while (lead < v.size() && SameBits(v[lead], v[0])) ++lead;
  return lead;
}

// How many ordinates from the last back hold the last's bits, none of the first lead among them
// (1 at least, for lead below the count).
template <class TOrdinates>
std::size_t TrailingRunLength(const TOrdinates& v, std::size_t lead) {
  const std::size_t count = v.size();
  std::size_t trail = 1;
  if constexpr (std::is_same_v<TOrdinates, TPlainOrdinates>)
    while (trail + 4 <= count - lead &&
           FourHold(v.Stored + count - 4 - trail, BitsOf(v[count - 1])))
      trail += 4;
  while (trail < count - lead && SameBits(v[count - 1 - trail], v[count - 1])) ++trail;
  return trail;
}

// Below every ordinate a peak may be: nothing above it (NaN never is) leaves the peak at the
// first ordinate.
constexpr double PeakFloor = -1.7e308;

// The largest value of a series, over four interleaved runs so that no comparison waits for the
// one before; PeakFloor when none is above it.
template <class TOrdinates>
double LargestOrdinate(const TOrdinates& v) {
  const auto larger = [](double a, double b) { return b > a ? b : a; };
  double highest[4] = {PeakFloor, PeakFloor, PeakFloor, PeakFloor};
  const size_t count = v.size();
  size_t i = 0;
  for (; i + 4 <= count; i += 4)
    for (size_t lane = 0; lane < 4; ++lane) highest[lane] = larger(highest[lane], v[i + lane]);
  for (; i < count; ++i) highest[0] = larger(highest[0], v[i]);
  return larger(larger(highest[0], highest[1]), larger(highest[2], highest[3]));
}

// The first ordinate equal to value, which one is.
template <class TOrdinates>
size_t FirstOrdinateEqual(const TOrdinates& v, double value) {
  size_t at = 0;
  while (!(v[at] == value)) ++at;
  return at;
}

// Two ordinates side by side, which the compiler handles as one. The peak of every series a run
// makes is read: on an array, the forms below take eight ordinates a step where those above
// take four, or one.
using TOrdinatePair = double __attribute__((vector_size(2 * sizeof(double))));

TOrdinatePair PairAt(const double* v) {
  TOrdinatePair pair;
  std::memcpy(&pair, v, sizeof pair);
  return pair;
}

// Eight ordinates at a time; each lane keeps the larger as the form above does, so the largest is
// the same value.
double LargestOrdinate(const TPlainOrdinates& v) {
  const size_t count = v.size();
  const double* values = v.Stored;
  TOrdinatePair highest[4];
  for (TOrdinatePair& pair : highest) pair = TOrdinatePair{PeakFloor, PeakFloor};
  size_t i = 0;
  for (; i + 8 <= count; i += 8)
    for (size_t k = 0; k < 4; ++k) {
      const TOrdinatePair pair = PairAt(values + i + 2 * k);
      highest[k] = pair > highest[k] ? pair : highest[k];
    }
  double top = PeakFloor;
  for (const TOrdinatePair& pair : highest)
    for (size_t lane = 0; lane < 2; ++lane) top = pair[lane] > top ? pair[lane] : top;
  for (; i < count; ++i) top = values[i] > top ? values[i] : top;
  return top;
}

size_t FirstOrdinateEqual(const TPlainOrdinates& v, double value) {
  const double* values = v.Stored;
  const size_t count = v.size();
  const TOrdinatePair wanted{value, value};
  size_t at = 0;
  for (; at + 8 <= count; at += 8) {
    const auto equal = (PairAt(values + at) == wanted) | (PairAt(values + at + 2) == wanted) |
                       (PairAt(values + at + 4) == wanted) | (PairAt(values + at + 6) == wanted);
    if (equal[0] | equal[1]) break;
  }
  while (!(values[at] == value)) ++at;
  return at;
}

template <class TOrdinates>
THydroStat ComputePeak(const TOrdinates& v, double t0, double dt) {
  THydroStat peak;
  if (v.empty()) return peak;
  // The largest value first, then the first ordinate that holds it (the first of equal maxima).
  const double top = LargestOrdinate(v);
  if (top > PeakFloor) peak.Index = static_cast<int32_t>(FirstOrdinateEqual(v, top));
  peak.Value = top > PeakFloor ? v[static_cast<size_t>(peak.Index)] : PeakFloor;
  peak.Position = peak.Index;
  peak.Time = t0 + peak.Index * dt;
  return peak;
}

// Refines a peak by the parabola through it and its two neighbours, unless the peak sits at the
// edge or is lopsided (a steep side against a nearly flat one, where the fit would overshoot).
template <class TOrdinates>
THydroStat ComputeSmoothPeak(const TOrdinates& v, THydroStat peak, double t0, double dt) {
  const int32_t p = peak.Index;
  const int32_t count = static_cast<int32_t>(v.size());
  if (p < 2 || p > count - 3) return peak;
  const double d1 = v[p] - v[p - 2];
  const double d2 = v[p] - v[p + 2];
  if (0.05 * std::max(d1, d2) > std::min(d1, d2)) return peak;
  const double curvature = v[p - 1] - 2 * v[p] + v[p + 1];
  if (curvature == 0 || !std::isfinite(curvature)) return peak;
  // Vertex offset in steps from the peak ordinate; equal spacing makes it independent of Dt.
  const double offset = (v[p - 1] - v[p + 1]) / (2 * curvature);
  if (!std::isfinite(offset)) return peak;
  peak.Value = v[p] - (v[p - 1] - v[p + 1]) * offset / 4;
  peak.Position = p + offset;
  peak.Time = t0 + peak.Position * dt;
  const double index = std::floor(peak.Position);
  if (index >= 0 && index < count) peak.Index = static_cast<int32_t>(index);
  return peak;
}

// Counts rises above the threshold left by the previous fall that are followed by a fall below
// the threshold left by that rise; the hysteresis keeps numerical ripple from counting.
class TOscillationCount {
public:
  explicit TOscillationCount(double smoothPeak) : FHysteresis(smoothPeak / 200) {}
  void Rise(double c) {
    if (c > FUpper) FRising = true;
    FLower = std::min(c - FHysteresis, c / 1.01);
  }
  void Fall(double c) {
    if (FRising && c < FLower) {
      ++FCount;
      FRising = false;
    }
    FUpper = std::max(c + FHysteresis, c * 1.01);
  }
  // The step from ordinate q to ordinate c: neither a rise nor a fall when level or NaN.
  void Step(double q, double c) {
    if (c > q)
      Rise(c);
    else if (c < q)
      Fall(c);
  }
  int32_t Count() const { return FCount; }

private:
  double FHysteresis;
  bool FRising = false;
  double FUpper = 0;
  double FLower = 0;
  int32_t FCount = 0;
};

template <class TOrdinates>
int32_t CountOscillations(const TOrdinates& v, double smoothPeak) {
  TOscillationCount count(smoothPeak);
  for (size_t i = 1; i < v.size(); ++i) count.Step(v[i - 1], v[i]);
  return count.Count();
}

// As above, eight steps at a time where none of them is NaN and none goes against the others:
// there only the last rise (or fall) can change the count, as the largest (or lowest) of them,
// and the threshold it leaves is the one the last leaves. Level steps change nothing. Most
// blocks of a hydrograph go one way; the others are taken step by step.
int32_t CountOscillations(const TPlainOrdinates& v, double smoothPeak) {
  TOscillationCount count(smoothPeak);
  const double* x = v.Stored;
  const size_t n = v.size();
  size_t i = 1;
  for (; i + 8 <= n; i += 8) {
    auto rises = PairAt(x + i) > PairAt(x + i - 1);
    auto falls = PairAt(x + i) < PairAt(x + i - 1);
    auto nan = (PairAt(x + i - 1) != PairAt(x + i - 1)) | (PairAt(x + i) != PairAt(x + i));
    for (size_t k = 2; k < 8; k += 2) {
      const TOrdinatePair q = PairAt(x + i + k - 1);
      const TOrdinatePair c = PairAt(x + i + k);
      rises |= c > q;
      falls |= c < q;
      nan |= c != c;
    }
    const bool anyRise = (rises[0] | rises[1]) != 0;
    const bool anyFall = (falls[0] | falls[1]) != 0;
    if ((nan[0] | nan[1]) == 0 && !(anyRise && anyFall)) {
      if (anyRise) count.Rise(x[i + 7]);
      if (anyFall) count.Fall(x[i + 7]);
      continue;
    }
    for (size_t k = i; k < i + 8; ++k) count.Step(x[k - 1], x[k]);
  }
  for (; i < n; ++i) count.Step(x[i - 1], x[i]);
  return count.Count();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Areas

THydroArea MakeHydroArea(double impFraction, double total) {
  if (total < 0) return THydroArea{-1, 0, 0};
  return THydroArea{total, total * (1 - impFraction), total * impFraction};
}

THydroArea ScaleHydroArea(const THydroArea& area, double k) {
  if (area.IsUnknown()) return THydroArea{-1, 0, 0};
  return THydroArea{area.Total * k, area.Pervious * k, area.Impervious * k};
}

bool SameHydroArea(const THydroArea& a, const THydroArea& b) {
  return a.Total == b.Total && a.Pervious == b.Pervious && a.Impervious == b.Impervious;
}

// ---------------------------------------------------------------------------------------------
// Construction and basic access

const THydro::TKeys& THydro::FlowKeys() {
  static const TKeys keys{"Flow", ""};
  return keys;
}

const THydro::TKeys& THydro::ElevKeys() {
  static const TKeys keys{"Elev", "Elev"};
  return keys;
}

THydro::THydro(std::string name) : THydro(std::move(name), FlowKeys()) {}

THydro::THydro(std::string name, const TKeys& keys) : Name(std::move(name)), FKeys(&keys) {}

std::unique_ptr<THydro> THydro::CreateSameKind(const std::string& name) const {
  return std::make_unique<THydro>(name);
}

void THydro::Invalidate() { FCache.Clear(); }

// Each statistic is a field with a bit of Cached, set once the field holds it. A calculation on
// several threads, and a report or an export later, may ask for the same series' statistics at
// once: each works the figure out on its own, the first to finish stores it under a lock (the
// figure is the same to the bit whoever works it out), and a reader that finds its bit set
// reads the field without one.
struct THydro::TStats {
  enum : uint8_t {
    CachedPeak = 1,
    CachedSmoothPeak = 2,
    CachedSum = 4,
    CachedVolume = 8,
    CachedCentroid = 16,
    CachedOscillations = 32,
    CachedCompleteness = 64
  };
  TStats() = default;
  TStats(const TStats& other) { *this = other; }
  TStats& operator=(const TStats& other) {
    Peak = other.Peak;
    SmoothPeak = other.SmoothPeak;
    Sum = other.Sum;
    Volume = other.Volume;
    Centroid = other.Centroid;
    Oscillations = other.Oscillations;
    IsComplete = other.IsComplete;
    Cached.store(other.Cached.load(std::memory_order_acquire), std::memory_order_release);
    return *this;
  }

  bool Has(uint8_t bit) const { return (Cached.load(std::memory_order_acquire) & bit) != 0; }
  // Stores a figure worked out into its field, unless another thread stored it first.
  template <class T>
  void Keep(uint8_t bit, T TStats::*field, const std::type_identity_t<T>& value);

  THydroStat Peak;
  THydroStat SmoothPeak;
  double Sum = 0;
  double Volume = 0;
  double Centroid = 0;
  double Oscillations = 0;
  bool IsComplete = false;
  std::atomic<uint8_t> Cached{0};
};

namespace {

// The locks that store statistics, shared out by the statistics' addresses: taken only as a
// figure is first stored.
std::mutex& StatsLock(const void* stats) {
  static std::array<std::mutex, 64> locks;
  return locks[(reinterpret_cast<std::uintptr_t>(stats) >> 6) % locks.size()];
}

}  // namespace

template <class T>
void THydro::TStats::Keep(uint8_t bit, T TStats::*field, const std::type_identity_t<T>& value) {
  const std::lock_guard lock(StatsLock(this));
  if (Cached.load(std::memory_order_relaxed) & bit) return;
  this->*field = value;
  Cached.fetch_or(bit, std::memory_order_release);
}

THydro::TStatsCache::TStatsCache(const TStatsCache& other) {
  if (const TStats* stats = other.FStats.load(std::memory_order_acquire))
    FStats.store(new TStats(*stats), std::memory_order_release);
}

THydro::TStatsCache& THydro::TStatsCache::operator=(const TStatsCache& other) {
  if (&other == this) return *this;
  Clear();
  if (const TStats* stats = other.FStats.load(std::memory_order_acquire))
    FStats.store(new TStats(*stats), std::memory_order_release);
  return *this;
}

THydro::TStats& THydro::TStatsCache::Get() const {
  if (TStats* stats = FStats.load(std::memory_order_acquire)) return *stats;
  auto made = std::make_unique<TStats>();
  TStats* expected = nullptr;
  if (FStats.compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel))
    return *made.release();
  return *expected;  // another thread made them first
}

void THydro::TStatsCache::Clear() { delete FStats.exchange(nullptr, std::memory_order_acq_rel); }

void THydro::CheckIndex(int32_t i, int32_t last, const char* operation) const {
  if (i < 0 || i > last)
    throw InternalError(std::string(operation) + " index " + std::to_string(i) + " outside 0.." +
                        std::to_string(last) + " of " + Name);
}

void THydroSource::Read(std::size_t first, std::size_t count, double* out) const {
  if (const double* data = Data()) {
    std::copy_n(data + first, count, out);
    return;
  }
  for (std::size_t k = 0; k < count; ++k) out[k] = At(first + k);
}

void THydroSource::AddTo(std::size_t first, std::size_t count, double* out) const {
  if (const double* data = Data()) {
    for (std::size_t k = 0; k < count; ++k) out[k] += data[first + k];
    return;
  }
  // A block at a time through the stack, not a whole series through the heap.
  constexpr std::size_t Block = 256;
  std::array<double, Block> read;
  for (std::size_t done = 0; done < count; done += Block) {
    const std::size_t n = std::min(Block, count - done);
    Read(first + done, n, read.data());
    for (std::size_t k = 0; k < n; ++k) out[done + k] += read[k];
  }
}

void THydro::SetLength(int32_t n) {
  if (n < 0) throw InternalError("Negative hydrograph length for " + Name);
  FLead = FTrail = 0;
  FSource.reset();
  FValues.assign(static_cast<size_t>(n), 0.0);
  Invalidate();
}

void THydro::SetValues(TDynamicRealArray values) {
  FLead = FTrail = 0;
  FSource.reset();
  FValues = std::move(values);
  Invalidate();
}

TDynamicRealArray THydro::TakeValues() {
  Expand();
  Invalidate();
  return std::exchange(FValues, {});
}

void THydro::Resize(int32_t n) {
  if (n < 0) throw InternalError("Negative hydrograph length for " + Name);
  if (n == Count()) return;
  Expand();
  FValues.resize(static_cast<size_t>(n), 0.0);
  Invalidate();
}

void THydro::SetValueOutside(int32_t i, double v) {
  Expand();
  if (i >= Count())
    FValues.resize(
        std::max(static_cast<size_t>(i) + 1, static_cast<size_t>(std::max(DefaultLength, 0))), 0.0);
  if (i >= 0) FValues[static_cast<size_t>(i)] = v;
}

double* THydro::ValuesForWriting(int32_t n) {
  if (n > 0 && !(StoredValues() && n <= Count())) SetValueOutside(n - 1, GetValue(n - 1));
  return FValues.data();
}

void THydro::Insert(int32_t i, double v) {
  CheckIndex(i, Count(), "Insert");
  Expand();
  FValues.insert(FValues.begin() + i, v);
  if (i == 0) FT0 -= FDt;
  Invalidate();
}

THydroOrdinates THydro::Ordinates() const {
  THydroOrdinates v;
  v.Lead = static_cast<std::size_t>(FLead);
  v.StoredCount = static_cast<std::size_t>(StoredCount());
  v.Count = static_cast<std::size_t>(Count());
  v.LeadValue = FLeadValue;
  v.TrailValue = FTrailValue;
  v.Stored = StoredData();
  if (!v.Stored && FSource) {
    v.Read.resize(v.StoredCount);
    FSource->Read(0, v.StoredCount, v.Read.data());
    v.Stored = v.Read.data();
  }
  return v;
}

const double* THydro::StoredData() const {
  if (!FSource) return FValues.data();
  return FSource->Data();
}

TDynamicRealArray THydro::Values() const {
  if (FLead + FTrail == 0 && !FSource) return FValues;
  TDynamicRealArray values(static_cast<std::size_t>(Count()));
  const auto lead = static_cast<std::size_t>(FLead);
  const auto stored = static_cast<std::size_t>(StoredCount());
  std::fill_n(values.begin(), lead, FLeadValue);
  if (FSource)
    FSource->Read(0, stored, values.data() + lead);
  else
    std::copy(FValues.begin(), FValues.end(), values.begin() + static_cast<std::ptrdiff_t>(lead));
  std::fill(values.begin() + static_cast<std::ptrdiff_t>(lead + stored), values.end(), FTrailValue);
  return values;
}

double THydro::GetValueUnstored(int32_t i) const {
  if (i < 0) return 0;
  if (i < FLead) return FLeadValue;
  const auto k = static_cast<std::size_t>(i - FLead);
  if (FSource && k < FSource->Size()) return FSource->At(k);
  return i < Count() ? FTrailValue : 0;
}

void THydro::Expand() {
  if (FLead + FTrail == 0 && !FSource) return;
  FValues = Values();
  FLead = FTrail = 0;
  FSource.reset();
}

THydro::TRuns THydro::CompactRuns() const {
  const THydroOrdinates v = Ordinates();
  const std::size_t count = v.size();
  if (count < ShortestCompactedRun) return {};
  return OnOrdinates(v, [count](const auto& ordinates) {
    std::size_t lead = LeadingRunLength(ordinates);
    std::size_t trail = lead < count ? TrailingRunLength(ordinates, lead) : 0;
    if (lead < ShortestCompactedRun) lead = 0;
    if (trail < ShortestCompactedRun) trail = 0;
    return TRuns{static_cast<int32_t>(lead), static_cast<int32_t>(trail)};
  });
}

void THydro::Compact() {
  // A series that reads its ordinates elsewhere was compacted as it started to.
  if (FSource) return;
  Expand();
  const TRuns runs = CompactRuns();
  if (runs.Lead + runs.Trail == 0) return;
  FLeadValue = FValues.front();
  FTrailValue = FValues.back();
  // A copy of just the middle, so that the storage of the whole series is released.
  TDynamicRealArray middle(FValues.begin() + runs.Lead, FValues.end() - runs.Trail);
  FValues = std::move(middle);
  FLead = runs.Lead;
  FTrail = runs.Trail;
}

bool THydro::KeepOrdinatesIn(std::shared_ptr<const THydroSource> source) {
  Compact();
  if (FSource || !source || source->Size() != FValues.size() || FValues.empty()) return false;
  if (!GivesSameOrdinates(*source, FValues)) return false;
  FSource = std::move(source);
  FValues = TDynamicRealArray{};
  return true;
}

void THydro::KeepComparedOrdinatesIn(const TRuns& runs,
                                     std::shared_ptr<const THydroSource> source) {
  Expand();
  const auto size = FValues.size() - static_cast<std::size_t>(runs.Lead + runs.Trail);
  if (!source || runs.Lead < 0 || runs.Trail < 0 ||
      static_cast<std::size_t>(runs.Lead + runs.Trail) >= FValues.size() || source->Size() != size)
    return Compact();
#ifndef NDEBUG
  TDynamicRealArray read(size);
  source->Read(0, size, read.data());
  const TRuns actual = CompactRuns();
  if (std::memcmp(read.data(), FValues.data() + runs.Lead, size * sizeof(double)) != 0 ||
      actual.Lead != runs.Lead || actual.Trail != runs.Trail)
    throw InternalError("Kept ordinates of " + Name + " differ from the series");
#endif
  FLeadValue = FValues.front();
  FTrailValue = FValues.back();
  FLead = runs.Lead;
  FTrail = runs.Trail;
  FValues = TDynamicRealArray{};
  FSource = std::move(source);
}

std::shared_ptr<const THydroSource> THydro::SharedStored() {
  if (!FSource && !FValues.empty())
    FSource = std::make_shared<const TSharedOrdinates>(std::exchange(FValues, {}));
  return FSource;
}

bool THydro::KeepOrdinatesAsSum(const std::vector<THydro*>& parts) {
  Compact();
  if (FSource || FValues.empty() || parts.empty()) return false;
  for (const THydro* part : parts)
    if (!part || part == this || part->Count() != Count() || part->FT0 != FT0 ||
        part->FDt != FDt)
      return false;
  std::vector<TSumPart> kept;
  kept.reserve(parts.size());
  for (THydro* part : parts)
    kept.push_back({part->SharedStored(), static_cast<std::size_t>(part->FLead), part->FLeadValue,
                    part->FTrailValue});
  auto sum = std::make_shared<const TSumOfParts>(std::move(kept),
                                                 static_cast<std::size_t>(FLead), FValues.size());
  if (!GivesSameOrdinates(*sum, FValues)) return false;
  FSource = std::move(sum);
  FValues = TDynamicRealArray{};
  return true;
}

bool THydro::HoldsSameOrdinates(const THydro& other) const {
  const auto count = static_cast<std::size_t>(StoredCount());
  if (StoredCount() != other.StoredCount() || FLead != other.FLead || FTrail != other.FTrail ||
      (FLead > 0 && !SameBits(FLeadValue, other.FLeadValue)) ||
      (FTrail > 0 && !SameBits(FTrailValue, other.FTrailValue)))
    return false;
  if (count == 0 || (FSource && FSource == other.FSource)) return true;
  const THydroOrdinates mine = Ordinates();
  const THydroOrdinates theirs = other.Ordinates();
  return std::memcmp(mine.Stored, theirs.Stored, count * sizeof(double)) == 0;
}

bool THydro::ShareOrdinates(THydro& other) {
  if (&other == this || StoredCount() == 0 || !HoldsSameOrdinates(other)) return false;
  if (FSource && FSource == other.FSource) return true;
  other.FSource = SharedStored();
  other.FValues = TDynamicRealArray{};
  return true;
}

void THydro::SetT0(double t0) {
  if (t0 == FT0) return;
  FT0 = t0;
  Invalidate();
}

void THydro::SetDt(double dt) {
  if (dt == FDt) return;
  FDt = dt;
  Invalidate();
}

void THydro::SetArea(const THydroArea& area) {
  const THydroArea stored = area.IsUnknown() ? THydroArea{-1, 0, 0} : area;
  if (SameHydroArea(stored, FArea)) return;
  FArea = stored;
  Invalidate();
}

void THydro::SetEventName(const std::string& eventName) {
  if (eventName == FEventName) return;
  FEventName = eventName;
  Invalidate();
}

void THydro::AddArea(const THydroArea& area) {
  if (!FArea.IsUnknown()) {
    if (area.IsUnknown()) {
      FArea = THydroArea{-1, 0, 0};
    } else {
      FArea.Total += area.Total;
      FArea.Pervious += area.Pervious;
      FArea.Impervious += area.Impervious;
    }
  }
  Invalidate();
}

THydroArea THydro::AreaFractions() const {
  if (FArea.Total <= 0) return THydroArea{0, 0, 0};
  return THydroArea{1, FArea.Pervious / FArea.Total, FArea.Impervious / FArea.Total};
}

double THydro::GetDepth() const {
  if (FArea.Total <= 0) return 0;
  return GetVolume().Value / FArea.Total;
}

double THydro::VolumeUpTo(int32_t n) const {
  if (n < 0) return 0;
  const int32_t last = std::min(n, Count() - 1);
  double sum = 0;
  for (int32_t i = 0; i <= last; ++i) sum += GetValue(i);
  return FDt * sum;
}

// ---------------------------------------------------------------------------------------------
// Series operations

double THydro::ValueAt(double t) const {
  const int32_t count = Count();
  if (count == 0) return 0;
  if (FDt == 0) return count == 1 && t >= FT0 ? GetValue(0) : 0;
  double x = (t - FT0) / FDt;
  if (!std::isfinite(x)) return 0;
  if (std::fabs(x - std::round(x)) < PositionSnap) x = std::round(x);
  const double base = std::floor(x);
  if (base < 0 || base >= count) return 0;
  const auto b = static_cast<int32_t>(base);
  const double fraction = x - base;
  if (fraction == 0) return GetValue(b);
  if (base >= count - 1) return 0;
  const double low = GetValue(b);
  return low + fraction * (GetValue(b + 1) - low);
}

void THydro::FillDefaultLength() {
  Expand();
  if (FValues.empty() && DefaultLength > 0) FValues.assign(static_cast<size_t>(DefaultLength), 0.0);
}

void THydro::AddHydro(const THydro& other, int32_t index) {
  if (other.Count() == 0) return;
  Expand();
  Invalidate();
  if (index < 0 && FValues.empty() && DefaultLength == other.Count() && FT0 == other.FT0 &&
      FDt == other.FDt) {
    // The other's ordinates added to the zeros of the default length, without laying the zeros
    // down first (0 + v, not v: -0 becomes 0 as it would).
    FValues = other.Values();
    for (double& v : FValues) v = 0.0 + v;
    return;
  }
  FillDefaultLength();
  if (FValues.empty()) throw InternalError("Base hydrograph has zero length");
  if (index >= 0) CheckIndex(index, Count() - 1, "AddHydro");
  const bool sameBase = FT0 == other.FT0 && FDt == other.FDt && Count() == other.Count();
  auto otherValue = [&](int32_t i) {
    return sameBase ? other.GetValue(i) : other.ValueAt(TimeAt(i));
  };
  if (index >= 0) {
    FValues[static_cast<size_t>(index)] += otherValue(index);
    return;
  }
  if (sameBase) {
    if (other.FLead + other.FTrail == 0 && !other.FSource)
      for (size_t i = 0; i < FValues.size(); ++i) FValues[i] += other.FValues[i];
    else {
      // The runs and the stored ordinates each added as a loop of its own, which the compiler
      // takes a few ordinates at a time; ordinates kept elsewhere are added where they are
      // worked out, not laid down in an array first.
      double* out = FValues.data();
      const std::size_t count = FValues.size();
      const std::size_t lead = std::min(static_cast<std::size_t>(other.FLead), count);
      const std::size_t storedEnd =
          std::min(lead + static_cast<std::size_t>(other.StoredCount()), count);
      for (std::size_t i = 0; i < lead; ++i) out[i] += other.FLeadValue;
      if (other.FSource)
        other.FSource->AddTo(0, storedEnd - lead, out + lead);
      else
        for (std::size_t i = lead; i < storedEnd; ++i) out[i] += other.FValues[i - lead];
      for (std::size_t i = storedEnd; i < count; ++i) out[i] += other.FTrailValue;
    }
    return;
  }
  for (int32_t i = 0; i < Count(); ++i) FValues[static_cast<size_t>(i)] += otherValue(i);
}

void THydro::AddConstant(int32_t index, double c) {
  if (c == 0) return;
  FillDefaultLength();
  auto add = [&](double& v) { v = std::max(0.0, v + c); };
  if (index < 0) {
    for (double& v : FValues) add(v);
  } else if (index < Count()) {
    add(FValues[static_cast<size_t>(index)]);
  }
  Invalidate();
}

void THydro::ShiftLater(double s) {
  if (s < 0 || Count() == 0) return;
  Expand();
  Invalidate();
  // Descending, so each interpolation reads only ordinates not yet replaced.
  for (int32_t i = Count() - 1; i >= 0; --i)
    FValues[static_cast<size_t>(i)] = ValueAt(TimeAt(i) - s);
}

void THydro::Resample(const TDynamicRealArray& times, int32_t count, double newDt, double newT0) {
  Expand();
  const size_t m = std::min(times.size(), FValues.size());
  const TDynamicRealArray old = FValues;
  FT0 = newT0;
  FDt = newDt;
  FValues.assign(static_cast<size_t>(std::max(count, 0)), 0.0);
  size_t k = 0;
  for (int32_t j = 0; j < count; ++j) {
    const double t = TimeAt(j);
    while (k < m && times[k] <= t) ++k;
    if (k > 0 && k < m) {
      const double fraction = (t - times[k - 1]) / (times[k] - times[k - 1]);
      FValues[static_cast<size_t>(j)] = old[k - 1] + fraction * (old[k] - old[k - 1]);
    }
  }
  Invalidate();
}

void THydro::ResetForRun(double t0, double dt, int32_t defaultLength) {
  SetT0(t0);
  SetDt(dt);
  DefaultLength = defaultLength;
  SetLength(0);
  SetArea(THydroArea{});
  SetPiecewiseLinear(false);
}

void THydro::CopyFrom(const THydro& other, bool full) {
  if (&other == this) return;
  DefaultLength = other.DefaultLength;
  FEventName = other.FEventName;
  FT0 = other.FT0;
  FDt = other.FDt;
  if (full) {
    ImportTag = other.ImportTag;
    FArea = other.FArea;
    FValues = other.FValues;
    FLead = other.FLead;
    FTrail = other.FTrail;
    FLeadValue = other.FLeadValue;
    FTrailValue = other.FTrailValue;
    FSource = other.FSource;
    FPiecewiseLinear = other.FPiecewiseLinear;
    Invalidate();
  } else {
    SetLength(other.Count());
  }
}

bool THydro::AssignIfChanged(const THydro& other) {
  if (&other == this) return false;
  const bool changed = Values() != other.Values() || FEventName != other.FEventName ||
                       FT0 != other.FT0 || FDt != other.FDt || !SameHydroArea(FArea, other.FArea) ||
                       FPiecewiseLinear != other.FPiecewiseLinear;
  FValues = other.FValues;
  FLead = other.FLead;
  FTrail = other.FTrail;
  FLeadValue = other.FLeadValue;
  FTrailValue = other.FTrailValue;
  FSource = other.FSource;
  DefaultLength = other.DefaultLength;
  FEventName = other.FEventName;
  FT0 = other.FT0;
  FDt = other.FDt;
  FArea = other.FArea;
  ImportTag = other.ImportTag;
  FPiecewiseLinear = other.FPiecewiseLinear;
  if (changed) Invalidate();
  return changed;
}

// ---------------------------------------------------------------------------------------------
// Statistics

void THydro::WorkOutPeakAndSum(TStats& stats, uint8_t wanted) const {
  const THydroOrdinates v = Ordinates();
  // A series kept elsewhere is worked out again to be read: a first reader of its peak or its sum
  // (a listing, a table row, a tip) reads it once for both.
  if (!v.Read.empty()) wanted |= TStats::CachedPeak | TStats::CachedSum;
  if ((wanted & TStats::CachedPeak) && !stats.Has(TStats::CachedPeak))
    stats.Keep(TStats::CachedPeak, &TStats::Peak,
               OnOrdinates(v, [this](const auto& o) { return ComputePeak(o, FT0, FDt); }));
  if ((wanted & TStats::CachedSum) && !stats.Has(TStats::CachedSum))
    stats.Keep(TStats::CachedSum, &TStats::Sum, OnOrdinates(v, [](const auto& o) {
                 double sum = 0;
                 for (std::size_t i = 0; i < o.size(); ++i) sum += o[i];
                 return sum;
               }));
}

THydroStat THydro::GetPeak() const {
  TStats& stats = FCache.Get();
  if (!stats.Has(TStats::CachedPeak)) WorkOutPeakAndSum(stats, TStats::CachedPeak);
  return stats.Peak;
}

void THydro::SetPiecewiseLinear(bool value) {
  if (value == FPiecewiseLinear) return;
  FPiecewiseLinear = value;
  Invalidate();
}

THydroStat THydro::GetSmoothPeak() const {
  // It reads five ordinates about the peak: a series kept elsewhere is not read in full for them.
  struct TEachOrdinate {
    const THydro& Hydro;
    std::size_t size() const { return static_cast<std::size_t>(Hydro.Count()); }
    double operator[](std::size_t i) const { return Hydro.GetValue(static_cast<int32_t>(i)); }
  };
  if (FPiecewiseLinear) return GetPeak();
  TStats& stats = FCache.Get();
  if (!stats.Has(TStats::CachedSmoothPeak))
    stats.Keep(TStats::CachedSmoothPeak, &TStats::SmoothPeak,
               ComputeSmoothPeak(TEachOrdinate{*this}, GetPeak(), FT0, FDt));
  return stats.SmoothPeak;
}

THydroStat THydro::GetSum() const {
  TStats& stats = FCache.Get();
  if (!stats.Has(TStats::CachedSum)) WorkOutPeakAndSum(stats, TStats::CachedSum);
  return ValueStat(stats.Sum);
}

THydroStat THydro::GetVolume() const {
  TStats& stats = FCache.Get();
  if (!stats.Has(TStats::CachedVolume))
    stats.Keep(TStats::CachedVolume, &TStats::Volume, GetSum().Value * FDt);
  return ValueStat(stats.Volume);
}

THydroStat THydro::GetCentroidTime() const {
  TStats& stats = FCache.Get();
  if (!stats.Has(TStats::CachedCentroid)) {
    double centroid = 0;
    const double moment = OnOrdinates(Ordinates(), [](const auto& v) {
      double sum = 0;
      for (size_t i = 0; i < v.size(); ++i) sum += static_cast<double>(i) * v[i];
      return sum;
    });
    if (moment > 0 && GetVolume().Value > 0) centroid = FT0 + FDt * moment / GetSum().Value;
    stats.Keep(TStats::CachedCentroid, &TStats::Centroid, centroid);
  }
  THydroStat centroid = ValueStat(stats.Centroid);
  centroid.Time = stats.Centroid;
  return centroid;
}

THydroStat THydro::GetOscillations() const {
  TStats& stats = FCache.Get();
  if (!stats.Has(TStats::CachedOscillations)) {
    const double smoothPeak = GetSmoothPeak().Value;
    stats.Keep(TStats::CachedOscillations, &TStats::Oscillations,
               OnOrdinates(Ordinates(), [smoothPeak](const auto& v) {
                 return CountOscillations(v, smoothPeak);
               }));
  }
  return ValueStat(stats.Oscillations);
}

bool THydro::IsComplete() const {
  TStats& stats = FCache.Get();
  if (!stats.Has(TStats::CachedCompleteness)) {
    const double threshold = GetPeak().Value / 10000;
    const int32_t count = Count();
    bool complete = true;
    for (int32_t i = std::max(count - 3, 0); i < count; ++i)
      if (GetValue(i) > threshold) complete = false;
    // A hydrograph that starts after time zero must also begin low: flow before T0 is lost.
    if (FT0 > 0)
      for (int32_t i = 0; i <= std::min(2, count - 1); ++i)
        if (GetValue(i) > threshold) complete = false;
    stats.Keep(TStats::CachedCompleteness, &TStats::IsComplete, complete);
  }
  return stats.IsComplete;
}

bool THydro::FiguresKept() const {
  const TStats* stats = FCache.Peek();
  const auto peak = FPiecewiseLinear ? TStats::CachedPeak : TStats::CachedSmoothPeak;
  return stats && stats->Has(peak) && stats->Has(TStats::CachedVolume);
}

std::string THydro::CompletenessMark() const { return IsComplete() ? "=" : ">"; }

// ---------------------------------------------------------------------------------------------
// Text form

void THydro::WriteToStrings(TStringList& lines, bool withHeader, const std::string& eventName,
                            double areaFactor, double valueFactor) const {
  if (withHeader) {
    lines.emplace_back();
    lines.emplace_back("[hydrograph]");
  }
  if (!Name.empty()) lines.push_back(Trim(FKeys->KeyPrefix + "Name=" + Name));
  if (!eventName.empty()) lines.push_back(Trim(FKeys->KeyPrefix + "Event=" + eventName));
  if (FArea.Total > 0)
    lines.push_back(FKeys->KeyPrefix + "Area=" + FloatToStrG(areaFactor * FArea.Total));
  const double impFraction = AreaFractions().Impervious;
  if (impFraction > 0) lines.push_back(FKeys->KeyPrefix + "ImpFrac=" + FloatToStrG(impFraction));
  // A start before time zero too: a run may begin before it, and its hydrographs with it.
  if (FT0 != 0) lines.push_back(FKeys->KeyPrefix + "t0=" + FloatToStrG(FT0));
  if (FDt > 0) lines.push_back(FKeys->KeyPrefix + "dt=" + FloatToStrG(FDt));

  const std::string lineStart = FKeys->Quantity + "=";
  std::string line = lineStart;
  int valuesOnLine = 0;
  const THydroOrdinates ordinates = Ordinates();
  for (std::size_t i = 0; i < ordinates.size(); ++i) {
    const double v = ordinates[i];
    const std::string item = " " + FloatToStrG(valueFactor * v);
    if (valuesOnLine > 0 &&
        (line.size() + item.size() > MaxValueLineLength || valuesOnLine >= MaxValuesPerLine)) {
      lines.push_back(line);
      line = lineStart;
      valuesOnLine = 0;
    }
    line += item;
    ++valuesOnLine;
  }
  if (valuesOnLine > 0) lines.push_back(line);
}

void THydro::ReadFromStrings(TStringList& lines, double areaFactor, double valueFactor) {
  std::string value;
  const std::string prefix = LowerCase(FKeys->KeyPrefix);
  if (TakeKeyValue(lines, prefix + "name", value)) Name = value;
  if (TakeKeyValue(lines, prefix + "event", value)) FEventName = value;
  // The writer keeps only what is above 0 of these but the start; a negative value would be lost
  // on saving.
  const auto takeRanged = [&](const char* key, TQuantity quantity, double& number) {
    if (!TakeKeyValue(lines, prefix + LowerCase(key), value)) return false;
    const std::string text = value;
    number = TakeFraction(value);
    CheckFileValue(quantity, number, FKeys->KeyPrefix + key, text);
    return true;
  };
  double impFraction = 0;
  takeRanged("ImpFrac", TQuantity::Fraction, impFraction);
  double area = 0;
  if (takeRanged("Area", TQuantity::Area, area)) FArea = MakeHydroArea(impFraction, area / areaFactor);
  if (TakeKeyValue(lines, prefix + "t0", value)) FT0 = TakeFraction(value);
  takeRanged("dt", TQuantity::OptionalStep, FDt);
  Expand();
  Invalidate();
  std::string word;
  for (std::string& values : TakeKeyValues(lines, FKeys->Quantity)) {
    std::replace(values.begin(), values.end(), ',', ' ');
    for (std::size_t pos = 0; NextWord(values, pos, word);)
      FValues.push_back(StrToFloatLoose(word) / valueFactor);
  }
  // Without a step the values after the first have no time, and the table adds nothing.
  if (FValues.size() >= 2 && !(FDt > 0))
    throw Exception(FKeys->KeyPrefix + "dt=" + FloatToStrG(FDt) +
                    "\rmust be above 0 for a table of two or more values");
}

// ---------------------------------------------------------------------------------------------

TElevTable::TElevTable(std::string name) : THydro(std::move(name), ElevKeys()) {}

std::unique_ptr<THydro> TElevTable::CreateSameKind(const std::string& name) const {
  return std::make_unique<TElevTable>(name);
}

// ---------------------------------------------------------------------------------------------

void THydros::Add(std::unique_ptr<THydro> hydro) {
  if (!hydro) throw InternalError("No hydrograph to add");
  FItems.push_back(std::move(hydro));
}

THydro& THydros::GetItem(int32_t i) {
  return const_cast<THydro&>(static_cast<const THydros&>(*this).GetItem(i));
}

const THydro& THydros::GetItem(int32_t i) const {
  if (i < 0 || i >= Count())
    throw InternalError("Hydrograph index " + std::to_string(i) + " outside the list of " +
                        std::to_string(Count()));
  return *FItems[static_cast<size_t>(i)];
}

void THydros::Assign(const THydros& other) {
  if (&other == this) return;
  Clear();
  for (const auto& item : other.FItems) {
    auto copy = item->CreateSameKind(item->Name);
    copy->CopyFrom(*item, true);
    FItems.push_back(std::move(copy));
  }
}

bool THydros::AssignIfChanged(const THydros& other) {
  if (&other == this) return false;
  if (Count() != other.Count()) {
    Assign(other);
    return true;
  }
  bool changed = false;
  for (size_t i = 0; i < FItems.size(); ++i) {
    if (FItems[i]->Name != other.FItems[i]->Name) {
      FItems[i]->Name = other.FItems[i]->Name;
      changed = true;
    }
    if (FItems[i]->AssignIfChanged(*other.FItems[i])) changed = true;
  }
  return changed;
}

THydro* THydros::Find(const std::string& eventName, bool firstUnnamed) const {
  const std::string wanted = LowerCase(eventName);
  for (const auto& item : FItems)
    if (LowerCase(item->EventName()) == wanted) return item.get();
  if (firstUnnamed)
    for (const auto& item : FItems)
      if (item->EventName().empty()) return item.get();
  return nullptr;
}

void THydros::WriteToStrings(TStringList& lines, bool alwaysHeader, double areaFactor,
                             double valueFactor) const {
  for (const auto& item : FItems) {
    if (Count() > 1 || alwaysHeader) lines.push_back("[" + UpperCase(item->Quantity()) + "]");
    item->WriteToStrings(lines, false, item->EventName(), areaFactor, valueFactor);
  }
}
