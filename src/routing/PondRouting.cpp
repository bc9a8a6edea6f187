// Pond routing: the calculation call (validation, automatic start and base flow, the choice of
// procedure) and static storage-indication routing of the whole inflow hydrograph at once.
#include "routing/Pond.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <span>

#include "project/Hydro.h"
#include "project/Mesg.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "project/Uunits.h"
#include "routing/DevCulvert.h"
#include "routing/OutflowLimit.h"
#include "routing/PondRoutingSupport.h"
#include "routing/StorIndSteps.h"

namespace {

constexpr int MethodHelp = 9680;
constexpr double NoStartElevation = 1e6;

// One row of the Stor-Ind table: the pond at one elevation of the routing table.
struct TStorIndRow {
  double Elevation = 0;
  double Storage = 0;
  std::array<double, OutflowCount> Flows{};
  double Outflow = 0;  // sum of Flows
  double Indication = 0;  // Storage + Outflow x dt / 2
};

// The pair of rows (k - 1, k) that brackets a value of one column, searched from row 1 up to
// the second-last row, with the fraction of the way from row k - 1 to row k (0 when equal).
// Left uninitialised when made without values: a pass writes each step's bracket once.
struct TBracket {
  std::size_t Upper;
  double Fraction;
};

// Outflow i's flow where a bracket of the rows by their outflow stands for a total. A total
// below the lowest row's (a pond at its floor whose devices pass more than it holds) is shared
// as that row shares its own: a line through the rows above would leave a constant rate whole
// and the rest below zero, and the outflows would add up to more than the total.
inline double FlowAt(const TStorIndRow* rows, const TBracket& at, int i, double total) {
  if (at.Upper == 1 && total < rows[0].Outflow)
    return rows[0].Flows[i] * (std::max(0.0, total) / rows[0].Outflow);
  return Between(rows[at.Upper - 1].Flows[i], rows[at.Upper].Flows[i], at.Fraction);
}

template <class TColumn>
TBracket BracketAt(std::span<const TStorIndRow> rows, std::size_t k, double value,
                   TColumn column) {
  const double low = column(rows[k - 1]);
  const double high = column(rows[k]);
  return {k, high == low ? 0.0 : (value - low) / (high - low)};
}

// Inlined wherever a routing pass walks, so that its steps' loop calls nothing (see Pass).
template <class TColumn>
[[gnu::always_inline]] inline TBracket BracketRows(std::span<const TStorIndRow> rows,
                                                   double value, TColumn column) {
  if (rows.size() < 2) return {0, 0};
  std::size_t k = 1;
  while (k + 1 < rows.size() && column(rows[k]) < value) ++k;
  return BracketAt(rows, k, value, column);
}

// Whether a column never falls from row 1 on (NaN counts as a fall): the first row from row 1
// that reaches a value is then also found by walking from any row.
template <class TColumn>
bool RisesFromRowOne(const std::vector<TStorIndRow>& rows, TColumn column) {
  for (std::size_t k = 2; k < rows.size(); ++k)
    if (!(column(rows[k - 1]) <= column(rows[k]))) return false;
  return true;
}

// BracketRows for a column that rises from row 1, walked from the row of the last search
// (hint, updated), so that a series of nearby values costs a step or two each rather than a
// search from the bottom.
template <class TColumn>
[[gnu::always_inline]] inline TBracket BracketRowsFrom(std::span<const TStorIndRow> rows,
                                                       double value, TColumn column,
                                                       std::size_t& hint) {
  if (rows.size() < 2 || value != value) return BracketRows(rows, value, column);
  std::size_t k = std::clamp<std::size_t>(hint, 1, rows.size() - 1);
  while (k > 1 && column(rows[k - 1]) >= value) --k;
  while (k + 1 < rows.size() && column(rows[k]) < value) ++k;
  hint = k;
  return BracketAt(rows, k, value, column);
}

// Storage-indication routing over the whole inflow, with the table it routes through.
class TStorIndRouter {
public:
  explicit TStorIndRouter(TPond& pond) : Pond(pond) {}
  void Run();

private:
  TStorIndRow RowAt(double elevation);
  void BuildRows();
  // Makes row j exist; false when the elevation table had to be rebuilt (the pass restarts).
  bool EnsureRow(std::size_t j);
  // The row j at which a step's search for the target indication ends, as a search upwards from
  // row 1 ends: the first row that reaches the target, or, under automatic overflow, the row
  // after the first one at the storage top when that comes first (overflowRow then holds it).
  // Rows are added on the way as needed. False when the pass must restart.
  bool FindRow(double target, std::size_t& j, std::size_t& overflowRow, bool& hasOverflowRow);
  bool Pass();  // false when the pass must restart
  // Passes until the elevation table holds every row the routing needs.
  void Route() {
    while (!Pass()) {
    }
  }
  // Passes until the culvert's size keeps the peak at its limit, or no size is left; then
  // "[59] Hint: Culvert outlet resized to ..." when the size changed.
  void RouteSizing(TDevCulvert& culvert);
  // The outflows whose column is not zero in every row (only those receive a flow above zero),
  // in order; their count.
  int SplitColumns(std::array<int, OutflowCount>& columns) const;
  void SplitOutflows();
  // Has the pond's elevation, storage and total outflow read from the rows and Steps.
  void KeepSeries();

  TPond& Pond;
  std::vector<TStorIndRow> Rows;
  TStorIndRecord Steps;  // of the last pass
  // Whether these columns never fall from row 1 on, so that searches may walk from the row
  // where the last one ended (SearchRow) instead of starting at row 1.
  bool ElevationRises = false;
  bool IndicationRises = false;
  bool OutflowRises = false;
  std::size_t SearchRow = 1;
  std::size_t TopRow = 1;  // first row from row 1 at or above StorageTop; Rows.size() when none
  double Dt = 0;  // s, the routing step
  int SubSteps = 1;
  bool AutoOverflow = false;
  double StorageTop = 0;
  // The last pass's split of each step's total among the outflows, made as it went: there the
  // work waits on nothing, while each step's routing waits on the step before. Column c's flow
  // at step h is Flows[c x Steps + h]. Missed when a step's total lay above every row the pass
  // had then, or the pass had one row: the rows it went on to add may hold it.
  struct TSplitDuringPass {
    std::array<int, OutflowCount> Columns{};
    int Count = 0;
    std::size_t Steps = 0;
    std::unique_ptr<double[]> Flows;
    bool Missed = true;
  } Split;
};

TStorIndRow TStorIndRouter::RowAt(double elevation) {
  TStorIndRow row;
  row.Elevation = elevation;
  TPondStorage storage;
  Pond.StorageAt(true, storage, elevation);
  row.Storage = storage.Storage;
  for (int i = 0; i < OutflowCount; ++i) {
    // An outflow no device leads to discharges nothing; its sequence is known once any row has
    // asked for it.
    const TOutletSequence& sequence = Pond.OutletSequences[i];
    const bool deviceless = Pond.SequencesValid && sequence.size() == 1 &&
                            sequence.front().Feeders.empty();
    row.Flows[i] = deviceless ? 0.0 : Pond.OutflowAtElev(i, -1, fmNormal, elevation);
    row.Outflow += row.Flows[i];
  }
  row.Indication = row.Storage + row.Outflow * Dt / 2;
  return row;
}

void TStorIndRouter::BuildRows() {
  Pond.TableCount();  // builds the elevation table when it is not valid
  Pond.PrepareDeviceTable();
  Rows.clear();
  // Room for the rows a pass may add above the table, so the rows are not moved as they grow.
  Rows.reserve(Pond.ElevTable.size() + static_cast<std::size_t>(std::max(Pond.ElevIntervals, 1)));
  for (double elevation : Pond.ElevTable) Rows.push_back(RowAt(elevation));
  if (Rows.empty()) throw InternalError("Empty SI routing table");
  ElevationRises = RisesFromRowOne(Rows, [](const TStorIndRow& r) { return r.Elevation; });
  IndicationRises = RisesFromRowOne(Rows, [](const TStorIndRow& r) { return r.Indication; });
  OutflowRises = RisesFromRowOne(Rows, [](const TStorIndRow& r) { return r.Outflow; });
  SearchRow = 1;
  TopRow = 1;
  while (TopRow < Rows.size() && !(Rows[TopRow].Elevation >= StorageTop)) ++TopRow;
}

bool TStorIndRouter::EnsureRow(std::size_t j) {
  while (j >= Rows.size()) {
    const int regular = static_cast<int>(Pond.ElevTable.size()) - Pond.ExtraPoints;
    if (regular > 2 * Pond.ElevIntervals) {
      Pond.RebuildElevTableHigher();
      return false;
    }
    Pond.ExtendElevTable(static_cast<int>(Rows.size() + 1 - Pond.ElevTable.size()));
    Rows.push_back(RowAt(Pond.ElevTable[Rows.size()]));
    const TStorIndRow& below = Rows[Rows.size() - 2];
    const TStorIndRow& added = Rows.back();
    if (added.Indication == below.Indication)
      RaiseTableEnd(Pond, "Unable to extend routing tables above ", below.Elevation);
    if (TopRow == Rows.size() - 1 && !(added.Elevation >= StorageTop)) ++TopRow;
    if (Rows.size() > 2) {
      ElevationRises = ElevationRises && below.Elevation <= added.Elevation;
      IndicationRises = IndicationRises && below.Indication <= added.Indication;
      OutflowRises = OutflowRises && below.Outflow <= added.Outflow;
    }
  }
  return true;
}

bool TStorIndRouter::FindRow(double target, std::size_t& j, std::size_t& overflowRow,
                             bool& hasOverflowRow) {
  hasOverflowRow = false;
  overflowRow = 0;
  if (!(IndicationRises && ElevationRises) || target != target) {
    for (j = 1;; ++j) {
      if (hasOverflowRow && j > overflowRow) return true;
      if (!EnsureRow(j)) return false;
      if (AutoOverflow && !hasOverflowRow && Rows[j].Elevation >= StorageTop) {
        overflowRow = j;
        hasOverflowRow = true;
      }
      if (Rows[j].Indication >= target) return true;
    }
  }
  // With both columns rising, the first row at the storage top is the one the rows there are
  // already hold, and the walk from the last search's row ends where the search from row 1
  // would: rows are only added above the last one, once every row below falls short.
  if (AutoOverflow && TopRow < Rows.size()) {
    overflowRow = TopRow;
    hasOverflowRow = true;
  }
  j = std::clamp<std::size_t>(SearchRow, 1, std::max<std::size_t>(Rows.size() - 1, 1));
  if (hasOverflowRow) j = std::min(j, overflowRow);
  if (j < Rows.size())
    while (j > 1 && Rows[j - 1].Indication >= target) --j;
  for (;;) {
    if (!EnsureRow(j)) return false;
    if (AutoOverflow && !hasOverflowRow && Rows[j].Elevation >= StorageTop) {
      overflowRow = j;
      hasOverflowRow = true;
    }
    if (Rows[j].Indication >= target) break;
    if (hasOverflowRow && j >= overflowRow) {
      ++j;
      break;
    }
    ++j;
  }
  SearchRow = std::min(j, hasOverflowRow ? overflowRow : j);
  return true;
}

bool TStorIndRouter::Pass() {
  BuildRows();
  std::size_t flowing = 0;
  while (flowing + 1 < Rows.size() && Rows[flowing].Outflow < 1e-6) ++flowing;
  const double flowElevation = Rows[flowing > 0 ? flowing - 1 : 0].Elevation;

  // The state before the first ordinate, or, for a pond standing at its start level, at it.
  double elevation = Rows[0].Elevation, storage = Rows[0].Storage, outflow = Rows[0].Outflow;
  double inflowBefore = 0;
  std::optional<TBracket> standing;  // the rows the start level lies between
  if (Pond.StandsAtStart()) {
    standing = BracketRows(Rows, Pond.StartLevel, [](const TStorIndRow& r) { return r.Elevation; });
    elevation = Pond.StartLevel;
    storage = Between(Rows[standing->Upper - 1].Storage, Rows[standing->Upper].Storage,
                      standing->Fraction);
    outflow = Between(Rows[standing->Upper - 1].Outflow, Rows[standing->Upper].Outflow,
                      standing->Fraction);
  }

  // The series are read and written as arrays: a step's few reads and writes would otherwise
  // cost more in checks than in arithmetic.
  const THydro& inflow = *Pond.Inflow;
  const int32_t n = inflow.Count();
  TDynamicRealArray inflowCopy;
  const double* inflowValues = inflow.StoredValues();
  if (!inflowValues) {
    inflowCopy = inflow.Values();
    inflowValues = inflowCopy.data();
  }
  double* totalOut = Pond.OutflowTotal->ValuesForWriting(n);
  double* elevationOut = Pond.Elevation->ValuesForWriting(n);
  double* storageOut = Pond.Storage->ValuesForWriting(n);
  // Most ponds have no automatic overflow: their overflow series is then never made.
  double* overflowOut = AutoOverflow ? Pond.TNode::Overflow->ValuesForWriting(n) : nullptr;
  Steps.Start(static_cast<std::size_t>(std::max(n, 0)));
  Split.Count = Rows.size() >= 2 ? SplitColumns(Split.Columns) : 0;
  Split.Missed = Rows.size() < 2;
  Split.Steps = static_cast<std::size_t>(std::max(n, 0));
  Split.Flows = std::make_unique_for_overwrite<double[]>(Split.Steps * Split.Count);
  const auto outflowOf = [](const TStorIndRow& r) { return r.Outflow; };
  std::size_t drainRow = 1;
  const double halfDt = Dt / 2;
  // What the steps read of the router, taken into locals: the steps write through pointers the
  // compiler can't tell from the router's members, so it read each member again at every step.
  // The view changes only as rows are added, and is taken again after; the rest not in a pass.
  struct TRowsView {
    std::span<const TStorIndRow> Rows;
    bool ElevationRises;
    bool OutflowRises;
  };
  const auto rowsNow = [this] { return TRowsView{Rows, ElevationRises, OutflowRises}; };
  const TStorIndRecord::TWriter record = Steps.Writer();
  const int splitCount = Split.Count;
  const std::array<int, OutflowCount> splitColumns = Split.Columns;
  double* const splitFlows = Split.Flows.get();
  const std::size_t splitSteps = Split.Steps;
  // Step h's split of a total among the outflows, as SplitOutflows finds it among all the rows
  // when the rows there are already hold it. Where the outflow rises with the indication, its
  // walk starts on the indication's row (row) and goes nowhere, so it seldom turns where the walk
  // before it did not.
  const auto splitStep = [&](const TRowsView& view, int32_t h, double total, std::size_t row) {
    if (splitCount == 0) return;
    const std::span<const TStorIndRow> rows = view.Rows;
    double* flows = splitFlows + h;
    if (total > 0) {
      const TBracket by = view.OutflowRises ? BracketRowsFrom(rows, total, outflowOf, row)
                                            : BracketRows(rows, total, outflowOf);
      if (!(rows[by.Upper].Outflow >= total)) Split.Missed = true;
      for (int c = 0; c < splitCount; ++c)
        flows[c * splitSteps] = FlowAt(rows.data(), by, splitColumns[c], total);
    } else {
      for (int c = 0; c < splitCount; ++c) flows[c * splitSteps] = 0;
    }
  };
  // One step from the row its search ended on. True when it found the pond at rest: the same
  // inflow as the step before, and the pond left as the step before left it.
  const auto step = [&](const TRowsView& view, int32_t h, int s, double in, double target,
                        std::size_t j, std::size_t overflowRow, bool hasOverflowRow) {
    const std::span<const TStorIndRow> rows = view.Rows;
    double newElevation, newStorage, newOutflow, overflowFlow = 0;
    TBracket at{0, 0};  // the rows the three were interpolated between, Upper 0 for none
    bool atFloor = false;  // where the pond can fall no lower
    if (hasOverflowRow && j > overflowRow) {
      at = {overflowRow + 1, 0};  // row overflowRow itself, as a bracket from it
      const TStorIndRow& row = rows[overflowRow];
      newElevation = row.Elevation;
      newStorage = row.Storage;
      newOutflow = row.Outflow;
      overflowFlow = (((inflowBefore + in) - (outflow + newOutflow)) * Dt / 2 + storage -
                      newStorage) / Dt;
    } else {
      const TStorIndRow& low = rows[j - 1];
      double d = target - low.Indication;
      atFloor = j == 1 && d < 0;
      if (d < 1e-100) d = 0;
      const double f = d == 0 ? 0 : d / (rows[j].Indication - low.Indication);
      newElevation = Between(low.Elevation, rows[j].Elevation, f);
      at = {j, f};
      // A draining pond does not fall below the level at which its outlets start to flow.
      if (newElevation < flowElevation && newElevation < elevation) {
        newElevation = std::min(flowElevation, elevation);
        atFloor = true;
        const auto elevationOf = [](const TStorIndRow& r) { return r.Elevation; };
        at = view.ElevationRises ? BracketRowsFrom(rows, newElevation, elevationOf, drainRow)
                                 : BracketRows(rows, newElevation, elevationOf);
      }
      newStorage = Between(rows[at.Upper - 1].Storage, rows[at.Upper].Storage, at.Fraction);
      newOutflow = Between(rows[at.Upper - 1].Outflow, rows[at.Upper].Outflow, at.Fraction);
    }
    // Where the pond can fall no lower, it lets out only what is left of the target there (its
    // devices may pass more): the rest would be water that is not there. What the step before
    // let out beyond what there was, it gives back: the steps of a pass move on downstream only
    // once the pass is done.
    double deficit = 0;  // volume
    if (atFloor) {
      const double limit = OutflowAboveFloor(target, newStorage, Dt);
      if (newOutflow > limit) {
        newOutflow = std::max(0.0, limit);
        deficit = std::max(0.0, newStorage - target);
      }
    }
    if (deficit > 0 && (h > 0 || s > 1)) {
      // The ordinate the step before stands in, for the whole of its interval.
      const int32_t before = s > 1 ? h : h - 1;
      totalOut[before] = std::max(0.0, totalOut[before] - deficit / (Dt * SubSteps));
      splitStep(view, before, totalOut[before], 1);
    }
    if (s == 1) {
      totalOut[h] = newOutflow;
      elevationOut[h] = newElevation;
      storageOut[h] = newStorage;
      if (overflowOut) overflowOut[h] = overflowFlow;
      if (at.Upper > 0) record.Set(static_cast<std::size_t>(h), at.Upper - 1, at.Fraction);
      splitStep(view, h, newOutflow, at.Upper);
    }
    const bool atRest = deficit == 0 && SameBits(in, inflowBefore) &&
                        SameBits(newOutflow, outflow) && SameBits(newStorage, storage) &&
                        SameBits(newElevation, elevation);
    inflowBefore = in;
    outflow = newOutflow;
    storage = newStorage;
    elevation = newElevation;
    return atRest;
  };
  // After a step h at rest, each following step with the same inflow starts as step h started,
  // and so does what step h did, bit for bit: its results are copied instead of worked out
  // again (the steps before a storm's runoff arrives, often a quarter of a run). The last such
  // step.
  const auto repeatAtRest = [&](int32_t h) {
    int32_t last = h;
    while (last + 1 < n && SameBits(inflowValues[last + 1], inflowValues[h])) ++last;
    const auto repeat = [h, last](auto* values) {
      std::fill(values + h + 1, values + last + 1, values[h]);
    };
    repeat(totalOut);
    repeat(elevationOut);
    repeat(storageOut);
    if (overflowOut) repeat(overflowOut);
    repeat(record.LowerRows);
    repeat(record.Fractions);
    for (int c = 0; c < splitCount; ++c) repeat(splitFlows + c * splitSteps);
    return last;
  };
  const auto inflowAt = [&](int32_t h, int s) {
    double in = inflowValues[h];
    if (s > 1 && h < n - 1) in += (inflowValues[h + 1] - in) / SubSteps * (s - 1);
    return in;
  };
  // Half the step as one factor: the outflow's term is on the chain each step waits for, and a
  // halving commutes with the product's rounding (short of the subnormal range).
  const auto targetOf = [&](double in) {
    return (inflowBefore + in) * halfDt + storage - outflow * halfDt;
  };
  int32_t h = 0;
  int s = 1;
  const auto advance = [&]() {
    if (++s > SubSteps) {
      s = 1;
      ++h;
    }
  };
  if (standing && n > 0) {
    // Its books start here: the step after takes in and lets out the first ordinate's flows
    // over the whole step, not half of it. Where its outlets would let out more than it holds
    // above them, that step finds the pond at its floor and gives the rest back.
    totalOut[0] = outflow;
    elevationOut[0] = elevation;
    storageOut[0] = storage;
    if (overflowOut) overflowOut[0] = 0;
    record.Set(0, standing->Upper - 1, standing->Fraction);
    splitStep(rowsNow(), 0, outflow, standing->Upper);
    const double in = inflowValues[0];
    inflowBefore = in + SubSteps * (in - outflow);
    advance();
  }
  while (h < n) {
    // The steps whose row is among the rows there are, as most are: the rows rise, and the walk
    // from the last search's row ends on a row there is, below any row at the storage top.
    // Nothing in this loop calls out of it: a call here made every step save what it carries
    // and read it back around the call.
    const TRowsView view = rowsNow();
    const std::size_t rowCount = view.Rows.size();
    const bool walks = IndicationRises && ElevationRises && rowCount >= 2;
    const std::size_t last = walks ? std::min(rowCount - 1, AutoOverflow ? TopRow : rowCount) : 0;
    std::size_t searchRow = SearchRow;
    for (; walks && h < n; advance()) {
      const double in = inflowAt(h, s);
      const double target = targetOf(in);
      std::size_t j = std::clamp<std::size_t>(searchRow, 1, last);
      while (j > 1 && view.Rows[j - 1].Indication >= target) --j;
      while (j < last && view.Rows[j].Indication < target) ++j;
      if (!(view.Rows[j].Indication >= target)) break;  // NaN too: FindRow takes it
      searchRow = j;
      if (step(view, h, s, in, target, j, 0, false) && SubSteps == 1) h = repeatAtRest(h);
    }
    SearchRow = searchRow;
    if (h >= n) break;
    // A step whose search adds rows or meets the storage top.
    const double in = inflowAt(h, s);
    const double target = targetOf(in);
    std::size_t j = 1;
    std::size_t overflowRow = 0;
    bool hasOverflowRow = false;
    if (!FindRow(target, j, overflowRow, hasOverflowRow)) return false;
    step(rowsNow(), h, s, in, target, j, overflowRow, hasOverflowRow);
    advance();
  }
  return true;
}

int TStorIndRouter::SplitColumns(std::array<int, OutflowCount>& columns) const {
  int count = 0;
  for (int i = 0; i < OutflowCount; ++i)
    if (std::any_of(Rows.begin(), Rows.end(),
                    [i](const TStorIndRow& r) { return r.Flows[i] != 0; }))
      columns[count++] = i;
  return count;
}

void TStorIndRouter::SplitOutflows() {
  THydro& total = *Pond.OutflowTotal;
  std::array<int, OutflowCount> split{};
  std::array<THydro*, OutflowCount> outflows{};
  const int splitCount = SplitColumns(split);
  for (int s = 0; s < splitCount; ++s) outflows[s] = &Pond.GetOutflow(split[s]);
  const auto outflowOf = [](const TStorIndRow& r) { return r.Outflow; };
  const int32_t count = total.Count();
  // Rows are only ever added above, so the pass's columns are these when there are as many.
  if (!Split.Missed && Split.Count == splitCount) {
    for (int s = 0; s < splitCount; ++s) {
      const double* flows = Split.Flows.get() + s * Split.Steps;
      THydro& outflow = *outflows[s];
      // The first flow above zero goes through the series, which sizes it as any write would;
      // the rest straight into its array where it stores them so (through the series, each cost
      // a few times as much).
      std::size_t h = 0;
      while (h < Split.Steps && !(flows[h] > 0)) ++h;
      if (h == Split.Steps) continue;
      outflow.SetValue(static_cast<int32_t>(h), flows[h]);
      const auto count = static_cast<std::size_t>(outflow.Count());
      const std::size_t stored = outflow.StoredValues() ? count : 0;
      double* values = stored > 0 ? outflow.ValuesForWriting(outflow.Count()) : nullptr;
      // Each ordinate written back as it was where no flow is above zero, so that the loop
      // branches on nothing and the compiler takes it a few ordinates at a time.
      for (++h; h < std::min(stored, Split.Steps); ++h)
        values[h] = flows[h] > 0 ? flows[h] : values[h];
      for (; h < Split.Steps; ++h)
        if (flows[h] > 0) outflow.SetValue(static_cast<int32_t>(h), flows[h]);
    }
  } else if (splitCount > 0) {
    // Where each total stands among the rows first, then each outflow's share: the searches
    // and divisions of one step do not wait for the writes of the one before. A block of steps
    // at a time, so the brackets need no room on the heap (where threads would queue for it).
    constexpr int32_t BlockSteps = 256;
    std::array<TBracket, BlockSteps> brackets;
    std::size_t row = 1;
    const TStorIndRow* rows = Rows.data();
    const bool single = Rows.size() < 2;
    for (int32_t start = 0; start < count; start += BlockSteps) {
      const int32_t steps = std::min(BlockSteps, count - start);
      for (int32_t k = 0; k < steps; ++k) {
        const double outflow = total.GetValue(start + k);
        TBracket& at = brackets[static_cast<std::size_t>(k)];
        if (!(outflow > 0)) {
          at = {0, 0};
          continue;
        }
        at = OutflowRises ? BracketRowsFrom(Rows, outflow, outflowOf, row)
                          : BracketRows(Rows, outflow, outflowOf);
        if (single) at.Upper = 1;  // row 0 alone: marked as found
      }
      for (int s = 0; s < splitCount; ++s) {
        const int i = split[s];
        THydro& hydro = *outflows[s];
        for (int32_t k = 0; k < steps; ++k) {
          const TBracket& at = brackets[static_cast<std::size_t>(k)];
          if (at.Upper == 0) continue;
          const double flow =
              single ? rows[0].Flows[i] : FlowAt(rows, at, i, total.GetValue(start + k));
          if (flow > 0) hydro.SetValue(start + k, flow);
        }
      }
    }
  }
  if (!AutoOverflow) return;
  for (int32_t h = 0; h < count; ++h) {
    const double overflowFlow = Pond.TNode::Overflow->GetValue(h);
    if (overflowFlow <= 0) continue;
    total.SetValue(h, total.GetValue(h) + overflowFlow);
    THydro& target = Pond.GetOutflow(Pond.Overflow);
    target.SetValue(h, target.GetValue(h) + overflowFlow);
  }
}

void TStorIndRouter::Run() {
  SubSteps = std::max(Pond.GetSubIntervals(), 1);
  Dt = Pond.Inflow->Dt() / SubSteps;
  AutoOverflow = Pond.HasAutoOverflow();
  if (AutoOverflow)
    Pond.TNode::Overflow->CopyFrom(*Pond.Inflow, false);
  else if (THydro* overflowHydro = Pond.TNode::Overflow.IfMade())
    overflowHydro->SetLength(0);
  StorageTop = Pond.StorageRange().Top;
  if (TDevCulvert* culvert = Pond.AutoSizeCulvert())
    RouteSizing(*culvert);
  else
    Route();
  // The total's last ordinate before the automatic overflow joins it: the overflow left the
  // storage within its step.
  if (const int32_t last = Pond.Inflow->Count() - 1; last >= 0)
    Pond.HeldPastEnd += Pond.HalfStepsPastEnd(last) *
        Pond.HalfStepPastEnd(Pond.Inflow->GetValue(last), Pond.OutflowTotal->GetValue(last));
  SplitOutflows();
  KeepSeries();
}

void TStorIndRouter::KeepSeries() {
  auto kept = std::make_unique<TStorIndKept>();
  kept->Rows.reserve(Rows.size());
  for (const TStorIndRow& row : Rows) kept->Rows.push_back({row.Elevation, row.Storage, row.Outflow});
  kept->Record = std::move(Steps);
  Pond.StorIndKept = std::move(kept);
}

void TStorIndRouter::RouteSizing(TDevCulvert& culvert) {
  const TProject& project = *Pond.Project;
  const TSizingOptions& options = project.Sizing;
  std::optional<EPondOvertopped> overtopped;  // of the last pass
  const TSizingOutcome outcome =
      SizeBarrelByPasses(culvert.Barrel, options, project.SizingMargin, [&]() -> TSizingPass {
        Pond.Elevation->Invalidate();
        // The crown, unless the user's flood elevation is to be kept.
        const double limit = options.UserFloodElev && Pond.FloodElev > 0 ? Pond.FloodElev
                                                                          : culvert.TopElevation();
        overtopped.reset();
        try {
          Route();
        } catch (const EPondOvertopped& failure) {
          // Too small to pass the inflow anywhere near the storage: a larger size may.
          overtopped = failure;
          return {std::numeric_limits<double>::infinity(), limit};
        }
        return {Pond.PeakElevation(), limit};
      });
  if (overtopped) throw *overtopped;
  if (outcome.SizeAfter != outcome.SizeBefore)
    Pond.AddMessage("[59] Hint: Culvert outlet resized to " + outcome.SizeAfter +
                    (outcome.LimitReached ? " LIMIT" : ""));
}

}  // namespace

// ---- The calculation call ----

void TPond::ValidateElements() {
  const std::vector<const TChamber*> elements = BorrowedStorages();
  for (int i = 0; i < StorageCount(); ++i) {
    Storages[i]->Validate();
    ValidateEmbedding(elements, i);
  }
  PrepareDeviceTable();
  if (Overflow >= OutflowCount)
    throw Exception("Automatic overflow goes to " + OutflowName(Overflow) +
                    ", which a pond does not have");
}

void TPond::Calculate(const TCalcStep& call) {
  if (call.Initial) {
    TNode::Calculate(call);
    // A run that ends early has no detention times: none of an earlier run's are left.
    FDetention = TDetentionTimes{};
    FDetention.PlugFlowStatus = FDetention.CenterMassStatus = "not calculated";
    FDetentionDue = false;
    ClearDeviceResults();
    StorIndKept.reset();
    TablesValid = false;
    ValidateElements();
    HasTimeDependent = HasTimeDependentDevice(-1);
  }
  if (!TPond::IsDescribed()) {
    PassInflowUnchanged(call);
    if (call.Initial) AddMessage("[40] Hint: Not Described (Outflow=Inflow)");
    return;
  }
  if (Inflow->Count() == 0 && BaseFlow == 0 && StartElev == 0) {
    if (call.Initial) AddMessage("[43] Hint: Has no inflow (Outflow=Zero)");
    if (call.Final) ComputePeaks();
    return;
  }
  if (call.Initial) PrepareStart(call.Step);
  if (BaseFlow != 0) {
    if (call.Step < 0)
      Inflow->AddConstant(-1, BaseFlow);
    else if (call.InflowStep >= 0)
      Inflow->AddConstant(call.InflowStep, BaseFlow);
    if (call.EndInflowStep >= 0) Inflow->AddConstant(call.EndInflowStep, BaseFlow);
  }
  if (call.Initial) {
    ResetDevices(false);
    SwitchCount = 0;
  }
  Route(call);
  if (call.Final) AddEndOfRunMessages();
}

void TPond::Route(const TCalcStep& call) {
  switch (Project->PondMethod) {
    case TPondMethod::StorInd: return RouteStorInd();
    case TPondMethod::DynStorInd: return RouteDynStorInd(call);
    case TPondMethod::SimRoute:
      return Storages.empty() ? RouteSimNoStorage(call) : RouteSimStorage(call);
  }
  throw Exception("Pond routing method not implemented", MethodHelp);
}

void TPond::PrepareStart(int32_t step) {
  if (Inflow->Count() == 0) Inflow->SetLength(Inflow->DefaultLength);
  if (AutoStart) {
    if (StartElev != 0) {
      TablesValid = false;
      StartElev = 0;
    }
    double start = NoStartElevation;
    for (int i = 0; i < OutflowCount; ++i) {
      if (!HasOutflow(i)) continue;
      double elevation = LowestFlowElevOfOutflow(i);
      const TTailwaterSetting tailwater = GetTailwater(i);
      if (UsesDownstreamStage(false))
        elevation = std::max(elevation, TailwaterAtStep(i, -1));
      else if (tailwater.Mode == TTailwaterMode::FixedElevation)
        elevation = std::max(elevation, tailwater.Value);
      start = std::min(start, elevation);
    }
    const TStorageRange range = StorageRange();
    StartElev = (range.Bottom < start && range.Top > start) ? start : 0;
  }
  const double given = StartElev;
  if (Storages.empty()) StartElev = 0;
  // No storage holds water above its top: a start given above it starts there, and says so.
  StartLevel = StartElev;
  if (const double top = StartElev != 0 ? StorageRange().Top : 0; StartElev > top) {
    const TUnit& elevation = Project->GetUnit("Elev");
    AddMessage("[84] Warning: Starting elevation " + MesgQuantity(elevation, StartElev) +
               " is above the storage's top of " + MesgQuantity(elevation, top) +
               ": the run starts at the top");
    StartLevel = top;
  }
  if (!AutoStart && AutoBase) {
    BaseFlow = 0;
    const double level = Storages.empty() ? given : StartLevel;
    for (int i = 0; i < OutflowCount; ++i) BaseFlow += OutflowAtElev(i, step, fmResetOff, level);
  }
  StartRelease = 0;
  if (StartLevel != 0)
    for (int i = 0; i < OutflowCount; ++i)
      if (HasOutflow(i)) StartRelease += OutflowAtElev(i, step, fmTrial, StartLevel);
}

double TPond::OutletFloorStorage(int32_t step) {
  if (HasTimeDependent) return 0;
  for (int row = 1; row < TableCount(); ++row) {
    double passed = 0;
    for (int i = 0; i < OutflowCount; ++i)
      if (HasOutflow(i)) passed += OutflowDischarge(i, step, ElevTable[row], NoElevation, fmTrial);
    if (!(passed > 0)) continue;
    TPondStorage at;
    StorageAt(true, at, ElevTable[row - 1]);
    return at.Storage;
  }
  return 0;
}

double TPond::StartOutflowLimit(int32_t step, double storage, double inflow, double dt) {
  return AvailableOutflow(inflow, storage - OutletFloorStorage(step), dt);
}

TDevCulvert* TPond::AutoSizeCulvert() {
  const TSizingOptions& options = Project->Sizing;
  if (Locked || !(options.Increase || options.Decrease)) return nullptr;
  const bool qualifies = (IsCatchBasin() ? options.CatchBasinCulverts : options.PondCulverts) ||
                         (Selected && options.SelectedOnly);
  if (!qualifies) return nullptr;
  int taken = -1;
  for (int i = 0; i < DeviceCount(); ++i) {
    if (Devices[i]->DeviceType != TDeviceType::Culvert) continue;
    if (taken >= 0) return nullptr;  // which of two culverts to size is not ours to guess
    if (Devices[i]->DischMult > 0) taken = i;
  }
  if (taken < 0 || Devices[taken]->Routing < 0 || FedDeviceCount(taken) > 0) return nullptr;
  return static_cast<TDevCulvert*>(Devices[taken].get());
}

void TPond::KeepWorkedOutSeries() {
  const std::unique_ptr<TStorIndKept> kept = std::move(StorIndKept);
  if (!kept) return;
  // The outflow whose ordinates the total's are, as the end of the run would share them.
  THydro* copy = nullptr;
  for (TOutflow& outflow : Outflows)
    if (outflow.Hydro->Count() > 0 && outflow.Hydro->HoldsSameOrdinates(*OutflowTotal)) {
      copy = outflow.Hydro.get();
      break;
    }
  KeepStorIndSeries(kept->Rows, kept->Record,
                    {Elevation.get(), Storage.get(), OutflowTotal.get()}, copy);
}

void TPond::RouteStorInd() {
  TStorIndRouter router(*this);
  router.Run();
}
