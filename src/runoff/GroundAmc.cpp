// The antecedent moisture conversion table "amc.txt": AMC-I and AMC-III curve numbers for whole
// AMC-II curve numbers, interpolated between rows.
#include "runoff/GroundUtils.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/Exception.h"
#include "project/Settings.h"
#include "project/Sutils.h"

namespace {

constexpr int HighestCurveNumber = 100;

std::string LineError(const std::string& fileName, int lineNumber, const std::string& message) {
  return fileName + ", line " + IntToStr(lineNumber) + ": " + message;
}

// A curve number of a row: finite and within 0..100.
double TakeCurveNumber(std::string& text) {
  const double value = TakeNumber(text);
  // The finite test has to be explicit, because NaN compares false against both bounds and would
  // otherwise pass.
  if (!std::isfinite(value) || value < 0 || value > HighestCurveNumber)
    throw Exception("curve number " + FloatToStrG(value) + " is outside 0 to 100");
  return value;
}

// One slot shared by ProgramAmcTable, which fills it, and ForgetProgramAmcTable, which empties it.
std::unique_ptr<TAmcTable>& ProgramTable() {
  static std::unique_ptr<TAmcTable> table;
  return table;
}

}  // namespace

// Builds the table in local vectors and assigns the fields only after every check has passed, so
// an error leaves the previously loaded table intact.
void TAmcTable::Load(const TStringList& lines, const std::string& fileName) {
  constexpr std::size_t Slots = HighestCurveNumber + 1;
  std::vector<double> amc1(Slots, 0), amc3(Slots, 0);
  std::vector<int> lineOf(Slots, 0);  // 1-based line of each k; 0: none yet
  int highest = -1;
  std::string lowerKey, value, key;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SplitKeyValue(lines[i], lowerKey, value, key);
    if (lowerKey != "cn") continue;
    const int lineNumber = static_cast<int>(i) + 1;
    int k = 0;
    try {
      // Each call consumes the next number of the row, so the order is CN, AMC-I, AMC-III. The
      // range check comes before rounding and keeps k within the slots; a CN of 71.6 lands in slot
      // 72.
      k = static_cast<int>(std::lround(TakeCurveNumber(value)));
      const double dry = TakeCurveNumber(value);
      const double wet = TakeCurveNumber(value);
      if (lineOf[static_cast<std::size_t>(k)] != 0)
        throw Exception("CN " + IntToStr(k) + " repeats line " +
                        IntToStr(lineOf[static_cast<std::size_t>(k)]));
      amc1[static_cast<std::size_t>(k)] = dry;
      amc3[static_cast<std::size_t>(k)] = wet;
    } catch (const Exception& e) {
      throw Exception(LineError(fileName, lineNumber, e.Message));
    }
    lineOf[static_cast<std::size_t>(k)] = lineNumber;
    highest = std::max(highest, k);
  }
  if (highest < 0) throw Exception(fileName + ": no CN= rows");
  // A missing row would read as 0 and drag the interpolation down to nothing.
  for (int k = highest - 1; k >= 0; --k)
    if (lineOf[static_cast<std::size_t>(k)] == 0) {
      // Scanning downward reports the highest gap first, at the line of the row above it: with
      // rows 0 to 70 and 73, the error names CN 72 before CN 73.
      int next = k + 1;
      while (lineOf[static_cast<std::size_t>(next)] == 0) ++next;
      throw Exception(LineError(fileName, lineOf[static_cast<std::size_t>(next)],
                                "no row for CN " + IntToStr(k) + " before CN " + IntToStr(next)));
    }
  amc1.resize(static_cast<std::size_t>(highest) + 1);
  amc3.resize(static_cast<std::size_t>(highest) + 1);
  FAmc1 = std::move(amc1);
  FAmc3 = std::move(amc3);
}

void TAmcTable::LoadFromFile(const std::string& fileName) { Load(ReadTextLines(fileName), fileName); }

double TAmcTable::Convert(int amc, double cn) const {
  if (amc != 1 && amc != 3) throw Exception("AMC out of range");
  const std::vector<double>& values = amc == 1 ? FAmc1 : FAmc3;
  if (!std::isfinite(cn)) throw Exception("CN out of range");
  const double whole = std::trunc(cn);
  // The sign is tested on cn itself, since -0.5 truncates to zero and would slip through.
  if (cn < 0 || whole > Highest()) throw Exception("CN out of range");
  auto k = static_cast<std::size_t>(whole);
  // The top row has no row above it: interpolate on the row below instead.
  if (static_cast<int>(k) == Highest()) {
    if (k == 0) return values[0];
    --k;
  }
  // For cn 72.5 this adds half the difference between rows 72 and 73 to row 72. At a top row of
  // 100, k is 99 and the fraction 1, which gives row 100.
  return values[k] + (values[k + 1] - values[k]) * (cn - static_cast<double>(k));
}

// Loads on first use. The slot is filled only after loading succeeds, so a failure is retried on
// the next call. The returned reference dies when ForgetProgramAmcTable runs.
const TAmcTable& ProgramAmcTable() {
  std::unique_ptr<TAmcTable>& table = ProgramTable();
  if (!table) {
    auto loaded = std::make_unique<TAmcTable>();
    loaded->LoadFromFile(Settings().DataFolder + AmcTableFile);
    table = std::move(loaded);
  }
  return *table;
}

void ForgetProgramAmcTable() { ProgramTable().reset(); }

// Only conditions 1 and 3 need the table file. Condition 2 returns cn unchecked, and 4 raises it
// to at least 98: 80 becomes 98, 99 stays.
double ConvertCNForAMC(int amc, double cn) {
  switch (amc) {
    case 2: return cn;
    case 4: return std::max(98.0, cn);
    case 1:
    case 3: return ProgramAmcTable().Convert(amc, cn);
    default: throw Exception("AMC out of range");
  }
}
