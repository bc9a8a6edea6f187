// Dimensionless unit hydrographs: straight lines between the intensity points, integrated into
// a piecewise quadratic S-curve that rises from 0 to 1 over the time base.
#include "runoff/UH.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/Exception.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "runoff/CurveText.h"

namespace {

constexpr int HelpInvalidFile = 9610;
constexpr int HelpNotSpecified = 9615;
constexpr int HelpUnableToOpen = 9620;

// Doubles kept for the samplings of one unit hydrograph (64 MB): a sampling holds about
// 5 x BaseRatio rises a step of its time line whatever its Tc, so this keeps some fifty
// samplings of 30 hours at 36 s steps.
constexpr std::size_t MaxSampledSize = 8u << 20;

// 2.78784e7 sq ft per sq mi / (12 in per ft x 3600 s per h): the peak rate in cfs per sq mi per
// inch of runoff for a unit rate K per hour of time to peak.
constexpr double PeakFactorPerK = 2.78784e7 / 43200;

}  // namespace

void LoadUnitHydroFile(const std::string& name, const TProject& project, TStringList& lines,
                       std::string& fileName) {
  if (name.empty()) throw Exception("Unit Hydrograph not specified", HelpNotSpecified);
  std::string error;
  if (ReadDataFileLines(name + ".puh", project.Path, GetUnitHydrographFolder(), lines, fileName,
                        error))
    return;
  throw Exception("Unable to open unit hydrograph file: " + name + "\r" + error, HelpUnableToOpen);
}

TUnitHydro::TUnitHydro(const std::string& name, const TProject& project) : Name(name) {
  TStringList lines;
  std::string fileName;
  LoadUnitHydroFile(name, project, lines, fileName);
  ReadLines(lines);
}

TUnitHydro::TUnitHydro(const std::string& name, const TStringList& lines) : Name(name) {
  ReadLines(lines);
}

void TUnitHydro::ReadLines(const TStringList& lines) {
  try {
    const TKeyLines keyLines = SplitKeyLines(lines);
    if (const TKeyLine* line = FirstKeyLine(keyLines, "comment")) Comment = line->Value;
    std::vector<double> values;
    ForEachKeyLine(keyLines, "inten", [&](const TKeyLine& line) {
      AppendNumbers(values, line.Value, MaxUnitHydroValues);
    });
    BuildPieces(values);
  } catch (const Exception& error) {
    throw Exception("Invalid unit hydrograph: " + Name + "\r" + error.Message, HelpInvalidFile);
  }
}

void TUnitHydro::BuildPieces(const std::vector<double>& values) {
  if (values.size() < 2) throw Exception("Data missing");
  const std::size_t n = values.size() - 1;
  const double count = static_cast<double>(n);
  // The first of equal highest values is the peak; the starting value never counts.
  std::size_t peak = 1;
  double highest = 0;
  for (std::size_t k = 1; k <= n; ++k)
    if (values[k] > highest) {
      highest = values[k];
      peak = k;
    }
  std::vector<TPiece> pieces;
  pieces.reserve(n);
  double total = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const double x0 = static_cast<double>(k) / count;
    const double x1 = static_cast<double>(k + 1) / count;
    const double slope = (values[k + 1] - values[k]) * count;
    const double intercept = values[k] - slope * x0;
    TPiece piece{total - x0 * (intercept + slope * x0 / 2), intercept, slope / 2};
    total = piece.C0 + x1 * (piece.C1 + piece.C2 * x1);
    pieces.push_back(piece);
  }
  BaseRatio = count / static_cast<double>(peak);
  // With no volume the normalised curve would be NaN and every runoff with it.
  if (!std::isfinite(total) || total <= 0)
    throw Exception("Unit hydrograph volume is zero or negative");
  for (TPiece& piece : pieces) {
    piece.C0 /= total;
    piece.C1 /= total;
    piece.C2 /= total;
  }
  FCurve = std::make_shared<const TUHCurve>(std::move(pieces));
}

double TUnitHydro::Ordinate(double x) const {
  const long k = FCurve->PieceIndex(x);
  if (k < 0) return 0;
  const TPiece& piece = FCurve->Pieces[static_cast<std::size_t>(k)];
  return (piece.C1 + 2 * piece.C2 * x) / BaseRatio;
}

TUHCurve::TUHCurve(std::vector<TPiece> pieces) : Pieces(std::move(pieces)), FSerial([] {
  static std::atomic<uint64_t> made{0};
  return ++made;
}()) {}

std::shared_ptr<TUHCurve::TSampled> TUHCurve::Sampled(const TUHSampling& sampling) const {
  for (auto entry = FSampled.begin(); entry != FSampled.end(); ++entry) {
    if (!((*entry)->Sampling == sampling)) continue;
    FSampled.splice(FSampled.begin(), FSampled, entry);
    return FSampled.front();
  }
  // The least recently used samplings make room; the new one is kept however large it grows.
  // One still being read by another thread lives on until it is done.
  std::size_t kept = 0;
  for (auto entry = FSampled.begin(); entry != FSampled.end(); ++entry) {
    kept += (*entry)->Size();
    if (kept > MaxSampledSize) {
      FSampled.erase(entry, FSampled.end());
      break;
    }
  }
  auto made = std::make_shared<TSampled>();
  made->Sampling = sampling;
  FSampled.push_front(made);
  return made;
}

std::shared_ptr<const TUHCurve::TSampled> TUHCurve::FindIncrements(
    const TUHSampling& sampling, const std::vector<TDueBlock>& due,
    std::vector<TUHBlockIncrements>& rises) const {
  // The blocks this thread last found, of the last sampling it used: a block's rises never change
  // or move once worked out, so while the sampling lives they are read without the lock, which
  // is then taken only while blocks are still being worked out. The sampling is not held here:
  // a curve let go, or a sampling the curve let go, is not kept alive by a thread that used it.
  struct TFound {
    uint64_t Curve = 0;
    TUHSampling Sampling;
    std::weak_ptr<const TSampled> Sampled;
    std::vector<TSampled::TBlock> Blocks;
  };
  thread_local TFound found;
  rises.resize(due.size());
  if (found.Curve == FSerial && found.Sampling == sampling) {
    if (std::shared_ptr<const TSampled> held = found.Sampled.lock()) {
      std::size_t j = 0;
      for (; j < due.size(); ++j) {
        const auto k = static_cast<std::size_t>(due[j].K);
        if (k >= found.Blocks.size() || !found.Blocks[k].Built) break;
        const TSampled::TBlock& block = found.Blocks[k];
        rises[j] = {block.Start, block.Values, block.Count};
      }
      if (j == due.size()) return held;
    }
  }
  const std::lock_guard lock(FLock);
  std::shared_ptr<TSampled> sampled = Sampled(sampling);
  for (std::size_t j = 0; j < due.size(); ++j) rises[j] = BlockIncrements(*sampled, due[j].K);
  found.Curve = FSerial;
  found.Sampling = sampling;
  found.Sampled = sampled;
  found.Blocks = sampled->Blocks;
  return sampled;
}

TUHBlockIncrements TUHCurve::BlockIncrements(TSampled& sampled, int64_t k) const {
  const auto index = static_cast<std::size_t>(k);
  if (index >= sampled.Blocks.size()) sampled.Blocks.resize(index + 1);
  TSampled::TBlock& block = sampled.Blocks[index];
  if (!block.Built) {
    thread_local std::vector<double> worked;
    worked.clear();
    ForEachIncrement(sampled.Sampling, k, [&](int64_t i, double rise) {
      if (worked.empty()) block.Start = i;
      worked.push_back(rise);
    });
    if (!worked.empty()) {
      if (worked.size() > sampled.PieceRoom) {
        // Pieces grow as the sampling does, so a small one holds little room unused.
        const std::size_t size = std::max({worked.size(),
                                           std::min<std::size_t>(2 * sampled.PieceSize, 1u << 16),
                                           std::size_t{1024}});
        sampled.Pieces.push_back(std::make_unique_for_overwrite<double[]>(size));
        sampled.PieceRoom = sampled.PieceSize = size;
        sampled.Doubles += size;
      }
      double* values = sampled.Pieces.back().get() + (sampled.PieceSize - sampled.PieceRoom);
      std::copy(worked.begin(), worked.end(), values);
      sampled.PieceRoom -= worked.size();
      block.Values = values;
    }
    block.Count = worked.size();
    block.Built = true;
  }
  return {block.Start, block.Values, block.Count};
}

// One ordinate at a time, so the wider vector units of a machine that has them give the same
// results to the bit. Not under the thread checker: the clone's resolver runs before the
// checker's runtime has started and would crash the program as it loads.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
__attribute__((target_clones("avx2", "default")))
#endif
void AddScaledRises(double* out, const double* rises, std::size_t count, double rate) {
  for (std::size_t j = 0; j < count; ++j) out[j] += rises[j] * rate;
}

void TUnitHydro::PeakFactor(bool trueK, double& k, double& peakFactor) const {
  k = trueK ? Ordinate(1 / BaseRatio) : 2 * SCurve(1 / BaseRatio);
  peakFactor = k * PeakFactorPerK;
}

std::string TUnitHydro::Description() const {
  return IntToStr(static_cast<int64_t>(FCurve->Pieces.size()) + 1) + " Intensity Points";
}
