// What storage-indication routing keeps of a pond's (or a reach's) elevation, storage and total
// outflow: for each step, the row of the routing table below the state and the fraction of the
// way to the row above. All three were interpolated from that pair of rows by that fraction, so
// each is worked out again as the routing worked it out, bit for bit, in place of three stored
// values.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

class THydro;

// One row of the routing table as the kept series read it.
using TStorIndColumns = std::array<double, 3>;  // elevation, storage, total outflow

// What a routing pass found at each step; steps it worked out otherwise (or not at all) have no
// row, and keep their values.
class TStorIndRecord {
public:
  static constexpr uint32_t NoRow = std::numeric_limits<uint32_t>::max();

  void Start(std::size_t steps) {
    FLowerRows.assign(steps, NoRow);
    FFractions.assign(steps, 0.0);
  }
  // Set through pointers taken once, so that a loop over the steps need not read them again
  // through the record at every step.
  struct TWriter {
    uint32_t* LowerRows;
    double* Fractions;
    void Set(std::size_t step, std::size_t lowerRow, double fraction) const {
      LowerRows[step] = lowerRow < NoRow ? static_cast<uint32_t>(lowerRow) : NoRow;
      Fractions[step] = fraction;
    }
  };
  TWriter Writer() { return {FLowerRows.data(), FFractions.data()}; }
  void Set(std::size_t step, std::size_t lowerRow, double fraction) {
    Writer().Set(step, lowerRow, fraction);
  }
  std::size_t Steps() const { return FLowerRows.size(); }
  // Every step's lower row and fraction, as arrays.
  const uint32_t* LowerRows() const { return FLowerRows.data(); }
  const double* Fractions() const { return FFractions.data(); }

private:
  std::vector<uint32_t> FLowerRows;
  std::vector<double> FFractions;
};

// Compacts the pond's elevation, storage and total outflow (in that order) and has each read the
// ordinates between its constant runs from the record and the table rows instead of storing
// them. A step whose values the rows do not give again, bit for bit (an outflow raised by the
// overflow, a level held where the outlets start to flow), keeps its three values; a series of
// another length than the record, or a record with too many such steps, is only compacted.
// An outflow the caller found to hold the same ordinates as the total (a pond's one outflow)
// reads the total's. With an elevation base, the rows' first column is a depth and each elevation
// is the base plus the depth interpolated (a reach: its inlet invert and its depth of flow).
void KeepStorIndSeries(const std::vector<TStorIndColumns>& rows, const TStorIndRecord& record,
                       const std::array<THydro*, 3>& series, THydro* outflowCopy = nullptr,
                       std::optional<double> elevationBase = std::nullopt);

// What a routing pass leaves for keeping the series once the pond's run has finished with them:
// its statistics and checks read them stored, and only then are they kept as rows and fractions.
struct TStorIndKept {
  std::vector<TStorIndColumns> Rows;
  TStorIndRecord Record;
};
