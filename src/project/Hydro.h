// Hydrographs: equal-interval time series of flow, elevation or storage with their contributing
// area, cached summary statistics and the "[hydrograph]" text form.
#pragma once

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "project/PXTypes.h"
#include "project/SharedText.h"
#include "project/TextLines.h"

// Contributing area of a hydrograph, in calculation area units. A negative total means an unknown
// area and is kept as (-1, 0, 0); (0, 0, 0) means no area.
struct THydroArea {
  double Total = 0;
  double Pervious = 0;
  double Impervious = 0;

  bool IsUnknown() const { return Total < 0; }
};

// (A, A x (1 - f), A x f) for impervious fraction f and total A; a negative total gives the
// unknown area.
THydroArea MakeHydroArea(double impFraction, double total);
// Each part times k; an unknown area stays unknown.
THydroArea ScaleHydroArea(const THydroArea& area, double k);
bool SameHydroArea(const THydroArea& a, const THydroArea& b);

// One cached statistic. Index and Position locate a peak among the ordinates, Time is in seconds.
// The empty statistic is all zero with Valid set.
struct THydroStat {
  double Value = 0;
  double Position = 0;
  double Time = 0;
  int32_t Index = 0;  // after the doubles, so that Index and Valid share one word
  bool Valid = true;
};

// Whether two ordinates are the same to the bit (a zero and a negative zero are not; a NaN is
// itself).
inline bool SameBits(double a, double b) {
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

struct THydroOrdinates;  // every ordinate of a series by index, read where it is kept

// Ordinates a series reads from elsewhere instead of storing them: the copy of another series
// with the same ordinates, or values worked out again from what a calculation kept. Never
// changed once made, so several series (and threads) may read one.
class THydroSource {
public:
  explicit THydroSource(std::size_t size) : FSize(size) {}
  virtual ~THydroSource() = default;
  THydroSource(const THydroSource&) = delete;
  THydroSource& operator=(const THydroSource&) = delete;

  std::size_t Size() const { return FSize; }
  virtual double At(std::size_t k) const = 0;  // ordinate k, 0 <= k < Size
  // Ordinates first..first + count - 1 into out.
  virtual void Read(std::size_t first, std::size_t count, double* out) const;
  // Adds ordinates first..first + count - 1 to out[0]..out[count - 1], each sum as adding the
  // ordinate read would give it, without laying the ordinates down first.
  virtual void AddTo(std::size_t first, std::size_t count, double* out) const;
  // Every ordinate as one array, where the source keeps them so; null otherwise.
  virtual const double* Data() const { return nullptr; }

private:
  std::size_t FSize;
};

// A time series on a uniform time base: ordinate i stands at T0 + i x Dt seconds.
class THydro {
public:
  explicit THydro(std::string name);
  virtual ~THydro() = default;
  THydro(const THydro&) = default;
  THydro& operator=(const THydro&) = default;

  // A new, empty hydrograph of the same class (an elevation table stays an elevation table).
  virtual std::unique_ptr<THydro> CreateSameKind(const std::string& name) const;

  // --- Basic access ---
  void Invalidate();  // forget every cached statistic
  int32_t Count() const { return FLead + StoredCount() + FTrail; }
  // Every ordinate, written out in full (a compacted series stores fewer; see Compact).
  TDynamicRealArray Values() const;
  void SetLength(int32_t n);         // n ordinates, all 0; n < 0 is an internal error
  void SetValues(TDynamicRealArray values);  // these ordinates, in place of every one before
  // Moves the ordinates out, leaving none, so that a writer can fill their storage and give it
  // back with SetValues instead of allocating anew.
  TDynamicRealArray TakeValues();
  void Resize(int32_t n);            // keeps the first ordinates, new ones 0
  double GetValue(int32_t i) const {  // 0 outside 0..Count-1
    const auto stored = static_cast<uint64_t>(static_cast<int64_t>(i) - FLead);
    return stored < FValues.size() ? FValues[static_cast<std::size_t>(stored)] : GetValueUnstored(i);
  }
  // Grows to max(i + 1, DefaultLength) when i >= Count; stores only for i >= 0. Does not clear the
  // statistics: writers that fill a run step by step read them only after the run.
  void SetValue(int32_t i, double v) {
    if (FLead + FTrail == 0 && static_cast<uint32_t>(i) < FValues.size())
      FValues[static_cast<std::size_t>(i)] = v;
    else
      SetValueOutside(i, v);
  }
  // Every ordinate as one array when all are stored here (no run kept as a count, none read from
  // elsewhere); null otherwise. Valid until the next change.
  const double* StoredValues() const {
    return FLead + FTrail == 0 && !FSource ? FValues.data() : nullptr;
  }
  // For a writer that fills ordinates 0..n-1 one by one: the ordinates stored here as SetValue
  // at n - 1 would leave them (grown to max(n, DefaultLength), each one as it reads), to be
  // written directly until the next change. Does not clear the statistics, as SetValue does not.
  double* ValuesForWriting(int32_t n);
  // Inserts at i (0..Count); at 0 the start moves one step earlier. Other i: internal error.
  void Insert(int32_t i, double v);
  // Keeps a leading and a trailing run of one value (runoff before the storm produces it, a pond
  // level before inflow arrives) as a count and that value instead of ordinates, when that saves
  // enough to matter. Every ordinate reads as before, bit for bit; the next change stores the
  // series in full again. A network keeps thousands of finished series, so a run compacts each
  // node's series as the node finishes.
  void Compact();
  // When the other series holds exactly these ordinates, bit for bit and compacted alike (a
  // pond's one outflow and its total, an inflow from one upstream outflow), both keep one copy of
  // them from then on; the first change to either gives it its own again. True when shared.
  bool ShareOrdinates(THydro& other);
  // The leading and trailing runs Compact keeps as counts (0 for a run it would store).
  struct TRuns {
    int32_t Lead = 0;
    int32_t Trail = 0;
  };
  TRuns CompactRuns() const;
  // Compacts, then reads the ordinates between the runs from source instead of storing them,
  // provided the source holds as many and gives every one of them bit for bit; false (and only
  // compacted) otherwise. The next change stores the series in full again.
  bool KeepOrdinatesIn(std::shared_ptr<const THydroSource> source);
  // The same for a caller that has itself compared every ordinate between runs (CompactRuns of
  // the series as it now stands) with what the source gives, so that a finished calculation
  // does not read each series back once more; debug builds still compare them. A source of
  // another size is not kept (the series is only compacted). The series may have no source yet.
  void KeepComparedOrdinatesIn(const TRuns& runs, std::shared_ptr<const THydroSource> source);
  // When these ordinates are, one by one, the sum of the parts' at the same index (0 + the first
  // + the second ..., as an inflow sums its upstream outflows), bit for bit, keeps none of them:
  // the sum is worked out again when read from the parts' ordinates as they now stand, which
  // the parts share and which a later change to a part leaves as they were. True then; false
  // (and only compacted) for parts of another length or time base, or a sum that differs.
  bool KeepOrdinatesAsSum(const std::vector<THydro*>& parts);
  // Whether the other series holds the same ordinates, bit for bit, compacted alike.
  bool HoldsSameOrdinates(const THydro& other) const;
  // The ordinates between the runs a compacted series keeps as counts: the first and how many.
  int32_t StoredFirst() const { return FLead; }
  const THydroSource* Source() const { return FSource.get(); }  // null when they are stored here
  int32_t StoredCount() const {
    return static_cast<int32_t>(FSource ? FSource->Size() : FValues.size());
  }

  double T0() const { return FT0; }  // seconds
  double Dt() const { return FDt; }  // seconds
  const THydroArea& Area() const { return FArea; }
  const std::string& EventName() const { return FEventName; }
  void SetT0(double t0);
  void SetDt(double dt);
  void SetArea(const THydroArea& area);
  void SetEventName(const std::string& eventName);
  // Adds the parts of another area; unknown on either side makes the sum unknown (an unknown
  // area here stays as it is).
  void AddArea(const THydroArea& area);

  double TimeAt(int32_t i) const { return FT0 + i * FDt; }
  // The time of a fractional ordinate position x (s), e.g. the middle of a group of ordinates.
  double TimeAtPosition(double x) const { return FT0 + x * FDt; }
  // (1, pervious / total, impervious / total), or (0, 0, 0) without a positive total.
  THydroArea AreaFractions() const;
  double GetDepth() const;             // volume / total area, 0 without a positive total
  double VolumeUpTo(int32_t n) const;  // Dt x sum of ordinates 0..min(n, Count - 1); 0 for n < 0

  // --- Series operations ---
  // Linear interpolation at time t (seconds); 0 before the first and after the last ordinate.
  double ValueAt(double t) const;
  // Adds another hydrograph to every ordinate (index < 0) or to the one ordinate at index. Raises
  // the internal error "Base hydrograph has zero length" when this one has no ordinates and no
  // default length; an index outside the ordinates is an internal error.
  void AddHydro(const THydro& other, int32_t index);
  // Adds c to every ordinate (index < 0) or to one, clamping the results at 0 from below.
  void AddConstant(int32_t index, double c);
  // Delays the series by s seconds, keeping its length; nothing for s < 0.
  void ShiftLater(double s);
  // Takes the ordinates as values at the ascending times and resamples them onto count ordinates
  // from newT0 every newDt seconds; 0 before the first time and from the last time on.
  void Resample(const TDynamicRealArray& times, int32_t count, double newDt, double newT0);
  // Empties the series for a run from t0 every dt seconds, growing to defaultLength ordinates
  // when first written, with no area, not known to be piecewise linear.
  void ResetForRun(double t0, double dt, int32_t defaultLength);
  // Copies the time base and event name; with full also the area, import tag, ordinates and
  // whether they are piecewise linear, otherwise as many ordinates as the other has, all 0.
  void CopyFrom(const THydro& other, bool full);
  // Makes this equal to other; true when anything that matters differed.
  bool AssignIfChanged(const THydro& other);

  // Whether the ordinates sample a shape made of straight lines (the Rational method's trapezoid,
  // a sum of such): its peak is then its largest ordinate, since a parabola through three of
  // them adds a curvature the shape does not have. Off for every other series.
  bool PiecewiseLinear() const { return FPiecewiseLinear; }
  void SetPiecewiseLinear(bool value);

  // --- Statistics, each cached until the next invalidating change ---
  THydroStat GetPeak() const;        // first of equal maxima
  // The vertex of the parabola through the peak and its neighbours; the peak itself for a
  // piecewise-linear series.
  THydroStat GetSmoothPeak() const;
  THydroStat GetSum() const;
  THydroStat GetVolume() const;        // sum x Dt
  THydroStat GetCentroidTime() const;  // seconds; the empty statistic when there is no volume
  THydroStat GetOscillations() const;  // count of rises and falls beyond the hysteresis
  bool IsComplete() const;
  std::string CompletenessMark() const;  // "=" when complete, ">" otherwise
  // Whether the smooth peak and the volume are worked out and kept: reading them then reads no
  // ordinate.
  bool FiguresKept() const;

  // --- Text form ---
  // Appends the text form; values are written times valueFactor and the area times areaFactor.
  void WriteToStrings(TStringList& lines, bool withHeader, const std::string& eventName,
                      double areaFactor, double valueFactor) const;
  // Takes this hydrograph's keys out of the lines (current section only) and appends the values
  // found, each divided by valueFactor; the area is divided by areaFactor. A bad number raises the
  // number error; values read before it stay.
  void ReadFromStrings(TStringList& lines, double areaFactor, double valueFactor);

  TSharedText Name;           // display name, e.g. "Primary Outflow"
  int32_t DefaultLength = 0;  // length an empty hydrograph takes when a value is added
  int32_t ImportTag = 0;      // scratch tag of importers; never written to files

  const std::string& Quantity() const { return FKeys->Quantity; }  // key of the value lines

protected:
  // The keys of one kind of series; every series of a kind shares one, which keeps each of the
  // many series of a large network small.
  struct TKeys {
    std::string Quantity;   // key of the value lines
    std::string KeyPrefix;  // put before every other key
  };
  THydro(std::string name, const TKeys& keys);
  static const TKeys& FlowKeys();  // "Flow" values, no prefix
  static const TKeys& ElevKeys();  // "Elev" values and prefix

private:
  void CheckIndex(int32_t i, int32_t last, const char* operation) const;
  void FillDefaultLength();
  void SetValueOutside(int32_t i, double v);  // SetValue beyond the ordinates or when compacted
  double GetValueUnstored(int32_t i) const;   // GetValue outside the stored ordinates
  THydroOrdinates Ordinates() const;
  const double* StoredData() const;  // the ordinates between the runs as an array, or null
  void Expand();                              // every ordinate stored again
  // The ordinates between the runs as a source others may keep (made of the stored ones, which
  // it then holds); null when there are none.
  std::shared_ptr<const THydroSource> SharedStored();

  double FT0 = 0;
  double FDt = 0;
  THydroArea FArea;
  TDynamicRealArray FValues;  // the ordinates between the runs a compacted series keeps as counts
  int32_t FLead = 0;          // ordinates before FValues, each FLeadValue
  int32_t FTrail = 0;         // ordinates after FValues, each FTrailValue
  double FLeadValue = 0;
  double FTrailValue = 0;
  // Where the ordinates between the runs are read when they are not stored here (shared with
  // another series, or worked out again); FValues is then empty.
  std::shared_ptr<const THydroSource> FSource;
  TSharedText FEventName;
  const TKeys* FKeys;  // static, never null
  bool FPiecewiseLinear = false;

  // Cached statistics, made when the first is asked for and dropped by the next invalidating
  // change: a large network holds many series a node, and most are never asked for one.
  struct TStats;
  class TStatsCache {
  public:
    TStatsCache() = default;
    TStatsCache(const TStatsCache& other);
    TStatsCache& operator=(const TStatsCache& other);
    ~TStatsCache() { Clear(); }
    // The statistics, made (none yet computed) when there are none; threads that race to make
    // them all keep the first made.
    TStats& Get() const;
    const TStats* Peek() const { return FStats.load(std::memory_order_acquire); }  // none made
    void Clear();  // forgets every statistic

  private:
    mutable std::atomic<TStats*> FStats{nullptr};
  };
  TStatsCache FCache;
  // Works out what of the peak and the sum is wanted (TStats bits) and not kept yet, from one
  // reading of the ordinates, and keeps it; both when the series is kept elsewhere.
  void WorkOutPeakAndSum(TStats& stats, uint8_t wanted) const;
};

// A series of elevations: the same as a hydrograph, with "Elev" as its value key and key prefix.
class TElevTable : public THydro {
public:
  explicit TElevTable(std::string name);
  std::unique_ptr<THydro> CreateSameKind(const std::string& name) const override;
};

// An owning list of hydrographs.
class THydros {
public:
  THydros() = default;
  THydros(const THydros&) = delete;
  THydros& operator=(const THydros&) = delete;

  void Add(std::unique_ptr<THydro> hydro);
  void Clear() { FItems.clear(); }
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  THydro& GetItem(int32_t i);  // an index outside the list is an internal error
  const THydro& GetItem(int32_t i) const;

  // Deep copy; each copy keeps its class.
  void Assign(const THydros& other);
  // True when anything changed (a different count reassigns the whole list).
  bool AssignIfChanged(const THydros& other);
  // First hydrograph of that event (any case); with firstUnnamed, otherwise the first without an
  // event name; else none.
  THydro* Find(const std::string& eventName, bool firstUnnamed) const;
  // Each hydrograph's text form, after a "[FLOW]" or "[ELEV]" line when there are several or
  // alwaysHeader is set.
  void WriteToStrings(TStringList& lines, bool alwaysHeader, double areaFactor,
                      double valueFactor) const;

private:
  std::vector<std::unique_ptr<THydro>> FItems;
};
