// The pond series a storage-indication routing keeps as table rows and fractions.
#include "routing/StorIndSteps.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <type_traits>

#include "project/Hydro.h"
#include "routing/PondRoutingSupport.h"

namespace {

// A step is kept as its values when at most one step in this many has to be: beyond that the
// rows and fractions would save too little.
constexpr std::size_t StepsPerKeptValue = 4;

template <class TCode>
class TStorIndSteps;

// One series' ordinates between its constant runs, read from the steps that hold it.
template <class TCode>
class TStorIndColumn final : public THydroSource {
public:
  TStorIndColumn(const TStorIndSteps<TCode>& steps, int column, std::size_t first, std::size_t size)
      : THydroSource(size), FSteps(steps), FColumn(column), FFirst(first) {}
  double At(std::size_t k) const override;
  void Read(std::size_t first, std::size_t count, double* out) const override;
  void AddTo(std::size_t first, std::size_t count, double* out) const override;

private:
  // Each ordinate k of the run from first into out as put(out[k], value).
  template <class TPut>
  void Walk(std::size_t first, std::size_t count, double* out, TPut put) const;
  // The same, an interpolated ordinate put by putRow and a kept one by putKept.
  template <class TPutRow, class TPutKept>
  void WalkRows(std::size_t first, std::size_t count, double* out, TPutRow putRow,
                TPutKept putKept) const;

  const TStorIndSteps<TCode>& FSteps;
  int FColumn;
  std::size_t FFirst;  // the series' first step among the kept ones
};

// The steps of one routing, from its first kept step: the lower row of each (as a code from the
// lowest row any step uses, in as few bytes as the rows used need), the fraction, and the values
// of the steps the rows do not give again. The series read from them are held here too: a pond
// keeps its steps in few blocks, each a turn at the heap's lock for threads calculating side by
// side.
template <class TCode>
class TStorIndSteps {
public:
  static constexpr TCode Kept = std::numeric_limits<TCode>::max();

  explicit TStorIndSteps(std::size_t count)
      : Fractions(std::make_unique_for_overwrite<double[]>(count)),
        Codes(std::make_unique_for_overwrite<TCode[]>(count)) {}

  std::vector<TStorIndColumns> Rows;  // from the lowest row used to the row above the highest
  std::unique_ptr<double[]> Fractions;  // per step
  std::unique_ptr<TCode[]> Codes;       // per step: its lower row - the lowest, or Kept
  std::vector<uint32_t> KeptSteps;      // ascending
  std::vector<TStorIndColumns> KeptValues;
  std::array<std::optional<TStorIndColumn<TCode>>, 3> Columns;
  std::optional<double> ElevationBase;  // added to the first column's rows, as the routing did

  double Value(int column, std::size_t k) const {
    const TCode code = Codes[k];
    if (code == Kept) {
      const auto at = std::lower_bound(KeptSteps.begin(), KeptSteps.end(), k);
      return KeptValues[static_cast<std::size_t>(at - KeptSteps.begin())][column];
    }
    const double value = Between(Rows[code][column], Rows[code + 1u][column], Fractions[k]);
    return column == 0 && ElevationBase ? *ElevationBase + value : value;
  }
};

template <class TCode>
double TStorIndColumn<TCode>::At(std::size_t k) const {
  return FSteps.Value(FColumn, FFirst + k);
}

// A run of steps in order: the kept values are met in order too, so they are walked rather than
// searched for at each.
template <class TCode>
template <class TPut>
void TStorIndColumn<TCode>::Walk(std::size_t first, std::size_t count, double* out,
                                 TPut put) const {
  if (FColumn == 0 && FSteps.ElevationBase) {
    // The rows give depths; a kept value is the elevation itself.
    const double base = *FSteps.ElevationBase;
    const auto putElevation = [base, put](double& to, double depth) { put(to, base + depth); };
    return WalkRows(first, count, out, putElevation, put);
  }
  WalkRows(first, count, out, put, put);
}

template <class TCode>
template <class TPutRow, class TPutKept>
void TStorIndColumn<TCode>::WalkRows(std::size_t first, std::size_t count, double* out,
                                     TPutRow putRow, TPutKept putKept) const {
  const TStorIndSteps<TCode>& steps = FSteps;
  const std::size_t start = FFirst + first;
  auto kept = std::lower_bound(steps.KeptSteps.begin(), steps.KeptSteps.end(), start);
  const TCode* codes = steps.Codes.get() + start;
  const double* fractions = steps.Fractions.get() + start;
  const TStorIndColumns* rows = steps.Rows.data();
  const int column = FColumn;
  if (steps.KeptSteps.empty()) {
    // As nearly every routing keeps none: then no step need be asked whether it is one.
    for (std::size_t k = 0; k < count; ++k)
      putRow(out[k], Between(rows[codes[k]][column], rows[codes[k] + 1u][column], fractions[k]));
    return;
  }
  for (std::size_t k = 0; k < count; ++k) {
    const TCode code = codes[k];
    if (code == TStorIndSteps<TCode>::Kept) {
      putKept(out[k],
              steps.KeptValues[static_cast<std::size_t>(kept - steps.KeptSteps.begin())][column]);
      ++kept;
    } else {
      putRow(out[k], Between(rows[code][column], rows[code + 1u][column], fractions[k]));
    }
  }
}

template <class TCode>
void TStorIndColumn<TCode>::Read(std::size_t first, std::size_t count, double* out) const {
  Walk(first, count, out, [](double& to, double value) { to = value; });
}

template <class TCode>
void TStorIndColumn<TCode>::AddTo(std::size_t first, std::size_t count, double* out) const {
  Walk(first, count, out, [](double& to, double value) { to += value; });
}

struct TKeptRange {
  std::size_t First = 0;  // of the steps any series reads
  std::size_t End = 0;
  std::size_t LowestRow = 0;
  std::size_t HighestRow = 0;  // lower rows the steps use
};

template <class TCode>
void KeepSteps(const std::vector<TStorIndColumns>& rows, const TStorIndRecord& record,
               const std::array<THydro*, 3>& series, const std::array<THydro::TRuns, 3>& runs,
               const TKeptRange& range, THydro* outflowCopy,
               std::optional<double> elevationBase) {
  const std::size_t count = range.End - range.First;
  auto steps = std::make_shared<TStorIndSteps<TCode>>(count);
  steps->ElevationBase = elevationBase;
  steps->Rows.assign(rows.begin() + static_cast<std::ptrdiff_t>(range.LowestRow),
                     rows.begin() + static_cast<std::ptrdiff_t>(range.HighestRow + 2));
  // Each kept series read as one array (written out first where it is not stored so).
  std::array<TDynamicRealArray, 3> copies;
  std::array<const double*, 3> values{};
  for (int c = 0; c < 3; ++c) {
    if (!series[c]) continue;
    values[c] = series[c]->StoredValues();
    if (!values[c]) {
      copies[c] = series[c]->Values();
      values[c] = copies[c].data();
    }
  }
  TCode* codes = steps->Codes.get();
  double* fractions = steps->Fractions.get();
  // Read through locals: the codes are bytes, and a byte written may be any object to the
  // compiler, which would then read every pointer kept elsewhere again after each step.
  const uint32_t* lowerRows = record.LowerRows();
  const double* recordedFractions = record.Fractions();
  const TStorIndColumns* rowData = rows.data();
  const std::size_t rowCount = rows.size();
  const double* elevations = values[0];
  const double* storages = values[1];
  const double* outflows = values[2];
  const std::size_t first = range.First;
  const std::size_t end = range.End;
  const auto lowest = static_cast<uint32_t>(range.LowestRow);
  const bool hasBase = elevationBase.has_value();
  const double base = elevationBase.value_or(0.0);
  // The steps from h on that the rows give again, as nearly all do, each coded as it is found;
  // the first that is not (end when none). Nothing here calls out. Every: all three series
  // are kept, as they nearly always are, so that no step asks which are.
  const auto codeWhileSame = [&](auto every, std::size_t h) {
    constexpr bool Every = decltype(every)::value;
    for (; h < end; ++h) {
      const uint32_t lower = lowerRows[h];
      if (!(lower != TStorIndRecord::NoRow && lower + 1u < rowCount)) break;
      const double fraction = recordedFractions[h];
      const TStorIndColumns& below = rowData[lower];
      const TStorIndColumns& above = rowData[lower + 1u];
      bool same = true;
      if (Every || elevations) {
        const double elevation = Between(below[0], above[0], fraction);
        same &= SameBits(hasBase ? base + elevation : elevation, elevations[h]);
      }
      if (Every || storages) same &= SameBits(Between(below[1], above[1], fraction), storages[h]);
      if (Every || outflows) same &= SameBits(Between(below[2], above[2], fraction), outflows[h]);
      if (!same) break;
      codes[h - first] = static_cast<TCode>(lower - lowest);
      fractions[h - first] = fraction;
    }
    return h;
  };
  const bool every = elevations && storages && outflows;
  std::size_t h = first;
  while (h < end) {
    h = every ? codeWhileSame(std::true_type{}, h) : codeWhileSame(std::false_type{}, h);
    if (h == end) break;
    // A step kept as its values.
    const std::size_t k = h - first;
    if ((steps->KeptSteps.size() + 1) * StepsPerKeptValue > count) return;
    codes[k] = TStorIndSteps<TCode>::Kept;
    fractions[k] = 0.0;
    steps->KeptSteps.push_back(static_cast<uint32_t>(k));
    TStorIndColumns actual{};
    for (int c = 0; c < 3; ++c)
      if (values[c]) actual[c] = values[c][h];
    steps->KeptValues.push_back(actual);
    ++h;
  }
  steps->KeptSteps.shrink_to_fit();
  steps->KeptValues.shrink_to_fit();
  for (int c = 0; c < 3; ++c) {
    if (!series[c]) continue;
    const auto first = static_cast<std::size_t>(runs[c].Lead);
    const auto size = static_cast<std::size_t>(series[c]->Count() - runs[c].Lead - runs[c].Trail);
    if (size == 0) continue;
    steps->Columns[c].emplace(*steps, c, first - range.First, size);
  }
  const std::shared_ptr<const TStorIndSteps<TCode>> kept = std::move(steps);
  for (int c = 0; c < 3; ++c) {
    if (!kept->Columns[c]) continue;
    // Every step between the runs was compared above, as the column reads it. The column lives
    // in the steps, which it keeps alive.
    const std::shared_ptr<const THydroSource> column(kept, &*kept->Columns[c]);
    series[c]->KeepComparedOrdinatesIn(runs[c], column);
    if (c == 2 && outflowCopy) outflowCopy->KeepComparedOrdinatesIn(runs[c], column);
  }
}

}  // namespace

void KeepStorIndSeries(const std::vector<TStorIndColumns>& rows, const TStorIndRecord& record,
                       const std::array<THydro*, 3>& series, THydro* outflowCopy,
                       std::optional<double> elevationBase) {
  // The series that match the record, their constant runs, and the steps any of them reads.
  std::array<THydro*, 3> kept{};
  std::array<THydro::TRuns, 3> runs{};
  TKeptRange range{record.Steps(), 0, TStorIndRecord::NoRow, 0};
  for (int c = 0; c < 3; ++c) {
    if (static_cast<std::size_t>(series[c]->Count()) != record.Steps()) continue;
    runs[c] = series[c]->CompactRuns();
    const auto first = static_cast<std::size_t>(runs[c].Lead);
    const auto end = static_cast<std::size_t>(series[c]->Count() - runs[c].Trail);
    if (first >= end) continue;
    kept[c] = series[c];
    range.First = std::min(range.First, first);
    range.End = std::max(range.End, end);
  }
  // The lower rows the steps use, below the last row (no step without a row is below it).
  // Without a branch a step, so that the compiler takes the steps a few at a time.
  const uint32_t* lowerRows = record.LowerRows();
  const auto rowLimit = static_cast<uint32_t>(std::min<std::size_t>(
      rows.empty() ? 0 : rows.size() - 1, TStorIndRecord::NoRow));
  uint32_t lowest = TStorIndRecord::NoRow;
  uint32_t highest = 0;
  for (std::size_t h = range.First; h < range.End; ++h) {
    const uint32_t lower = lowerRows[h];
    const bool used = lower < rowLimit;
    lowest = std::min(lowest, used ? lower : TStorIndRecord::NoRow);
    highest = std::max(highest, used ? lower : 0u);
  }
  range.LowestRow = lowest;
  range.HighestRow = highest;
  if (range.First < range.End && rows.size() >= 2) {
    if (range.LowestRow > range.HighestRow) range.LowestRow = range.HighestRow = 0;
    const std::size_t span = range.HighestRow - range.LowestRow;
    if (span < std::numeric_limits<uint8_t>::max())
      KeepSteps<uint8_t>(rows, record, kept, runs, range, outflowCopy, elevationBase);
    else if (span < std::numeric_limits<uint16_t>::max())
      KeepSteps<uint16_t>(rows, record, kept, runs, range, outflowCopy, elevationBase);
    else
      KeepSteps<uint32_t>(rows, record, kept, runs, range, outflowCopy, elevationBase);
  }
  for (THydro* hydro : series) hydro->Compact();
}
