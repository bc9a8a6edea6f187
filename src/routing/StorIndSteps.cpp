// The pond series a storage-indication routing keeps as table rows and fractions.
#include "routing/StorIndSteps.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "project/Hydro.h"
#include "routing/PondRoutingSupport.h"

namespace {

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A step is kept as its values when at most one step in this many has to be: beyond that the
// rows and fractions would save too little.
constexpr std::size_t StepsPerKeptValue = 4;

// The steps of one routing, from its first kept step: the lower row of each (as a code from the
// lowest row any step uses, in as few bytes as the rows used need), the fraction, and the values
// of the steps the rows do not give again.
template <class TCode>
class TStorIndSteps {
public:
  static constexpr TCode Kept = std::numeric_limits<TCode>::max();

  std::vector<TStorIndColumns> Rows;  // from the lowest row used to the row above the highest
  std::vector<TCode> Codes;           // per step: its lower row - the lowest, or Kept
  std::vector<double> Fractions;      // per step
  std::vector<uint32_t> KeptSteps;    // ascending
  std::vector<TStorIndColumns> KeptValues;

  double Value(int column, std::size_t k) const {
    const TCode code = Codes[k];
    if (code == Kept) {
      const auto at = std::lower_bound(KeptSteps.begin(), KeptSteps.end(), k);
      return KeptValues[static_cast<std::size_t>(at - KeptSteps.begin())][column];
    }
    return Between(Rows[code][column], Rows[code + 1u][column], Fractions[k]);
  }
};

// One series' ordinates between its constant runs, read from the steps.
template <class TCode>
class TStorIndColumn final : public THydroSource {
public:
  TStorIndColumn(std::shared_ptr<const TStorIndSteps<TCode>> steps, int column, std::size_t first,
                 std::size_t size)
      : THydroSource(size), FSteps(std::move(steps)), FColumn(column), FFirst(first) {}
  double At(std::size_t k) const override { return FSteps->Value(FColumn, FFirst + k); }
  // A run of steps in order: the kept values are met in order too, so they are walked rather
  // than searched for at each.
  void Read(std::size_t first, std::size_t count, double* out) const override {
    const TStorIndSteps<TCode>& steps = *FSteps;
    const std::size_t start = FFirst + first;
    auto kept = std::lower_bound(steps.KeptSteps.begin(), steps.KeptSteps.end(), start);
    const TCode* codes = steps.Codes.data() + start;
    const double* fractions = steps.Fractions.data() + start;
    const TStorIndColumns* rows = steps.Rows.data();
    const int column = FColumn;
    for (std::size_t k = 0; k < count; ++k) {
      const TCode code = codes[k];
      if (code == TStorIndSteps<TCode>::Kept) {
        out[k] = steps.KeptValues[static_cast<std::size_t>(kept - steps.KeptSteps.begin())][column];
        ++kept;
      } else {
        out[k] = Between(rows[code][column], rows[code + 1u][column], fractions[k]);
      }
    }
  }

private:
  std::shared_ptr<const TStorIndSteps<TCode>> FSteps;
  int FColumn;
  std::size_t FFirst;  // the series' first step among the kept ones
};

struct TKeptRange {
  std::size_t First = 0;  // of the steps any series reads
  std::size_t End = 0;
  std::size_t LowestRow = 0;
  std::size_t HighestRow = 0;  // lower rows the steps use
};

template <class TCode>
void KeepSteps(const std::vector<TStorIndColumns>& rows, const TStorIndRecord& record,
               const std::array<THydro*, 3>& series, const std::array<THydro::TRuns, 3>& runs,
               const TKeptRange& range, THydro* outflowCopy) {
  auto steps = std::make_shared<TStorIndSteps<TCode>>();
  const std::size_t count = range.End - range.First;
  steps->Rows.assign(rows.begin() + static_cast<std::ptrdiff_t>(range.LowestRow),
                     rows.begin() + static_cast<std::ptrdiff_t>(range.HighestRow + 2));
  steps->Codes.reserve(count);
  steps->Fractions.reserve(count);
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
  for (std::size_t h = range.First; h < range.End; ++h) {
    TStorIndColumns actual{};
    for (int c = 0; c < 3; ++c)
      if (values[c]) actual[c] = values[c][h];
    const uint32_t lower = record.LowerRow(h);
    bool exact = lower != TStorIndRecord::NoRow && lower + 1u < rows.size();
    const double fraction = record.Fraction(h);
    for (int c = 0; c < 3 && exact; ++c)
      exact = !series[c] || SameBits(Between(rows[lower][c], rows[lower + 1u][c], fraction), actual[c]);
    if (exact) {
      steps->Codes.push_back(static_cast<TCode>(lower - range.LowestRow));
      steps->Fractions.push_back(fraction);
    } else {
      if ((steps->KeptSteps.size() + 1) * StepsPerKeptValue > count) return;
      steps->Codes.push_back(TStorIndSteps<TCode>::Kept);
      steps->Fractions.push_back(0.0);
      steps->KeptSteps.push_back(static_cast<uint32_t>(h - range.First));
      steps->KeptValues.push_back(actual);
    }
  }
  steps->KeptSteps.shrink_to_fit();
  steps->KeptValues.shrink_to_fit();
  const std::shared_ptr<const TStorIndSteps<TCode>> kept = std::move(steps);
  for (int c = 0; c < 3; ++c) {
    if (!series[c]) continue;
    const auto first = static_cast<std::size_t>(runs[c].Lead);
    const auto size = static_cast<std::size_t>(series[c]->Count() - runs[c].Lead - runs[c].Trail);
    if (size == 0) continue;
    // Every step between the runs was compared above, as the column reads it.
    const auto column =
        std::make_shared<const TStorIndColumn<TCode>>(kept, c, first - range.First, size);
    series[c]->KeepComparedOrdinatesIn(runs[c], column);
    if (c == 2 && outflowCopy) outflowCopy->KeepComparedOrdinatesIn(runs[c], column);
  }
}

}  // namespace

void KeepStorIndSeries(const std::vector<TStorIndColumns>& rows, const TStorIndRecord& record,
                       const std::array<THydro*, 3>& series, THydro* outflowCopy) {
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
  for (std::size_t h = range.First; h < range.End; ++h) {
    const uint32_t lower = record.LowerRow(h);
    if (lower == TStorIndRecord::NoRow || lower + 1u >= rows.size()) continue;
    range.LowestRow = std::min<std::size_t>(range.LowestRow, lower);
    range.HighestRow = std::max<std::size_t>(range.HighestRow, lower);
  }
  if (range.First < range.End && rows.size() >= 2) {
    if (range.LowestRow > range.HighestRow) range.LowestRow = range.HighestRow = 0;
    const std::size_t span = range.HighestRow - range.LowestRow;
    if (span < std::numeric_limits<uint8_t>::max())
      KeepSteps<uint8_t>(rows, record, kept, runs, range, outflowCopy);
    else if (span < std::numeric_limits<uint16_t>::max())
      KeepSteps<uint16_t>(rows, record, kept, runs, range, outflowCopy);
    else
      KeepSteps<uint32_t>(rows, record, kept, runs, range, outflowCopy);
  }
  for (THydro* hydro : series) hydro->Compact();
}
