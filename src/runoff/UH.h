// Dimensionless unit hydrograph files (.puh): the intensity points read into a piecewise
// quadratic S-curve over the time base, with its base ratio and peak rate factor.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "project/TextLines.h"

class TProject;

// The most intensity points a unit hydrograph file may hold; real ones have a few dozen.
constexpr std::size_t MaxUnitHydroValues = 100'000;

// Reads "<name>.puh" from the project's folder, else from the unit-hydrograph folder; fileName
// receives the name tried last. An empty name raises "Unit Hydrograph not specified" (help
// 9615); when neither file can be read, "Unable to open unit hydrograph file: " + name + "\r" +
// the failure (9620). A project without a folder has only the library folder.
void LoadUnitHydroFile(const std::string& name, const TProject& project, TStringList& lines,
                       std::string& fileName);

// How a convolution samples the S-curve: rainfall block k, of Block seconds starting at
// First + k x Block, is spread over the ordinates of the time line T0 + i x Dt (N of them), each
// taking the curve's rise up to H of a step after its time; the curve's time base is Base seconds.
struct TUHSampling {
  double First = 0;
  double Block = 0;
  double Base = 0;
  double T0 = 0;
  double Dt = 0;
  double H = 0;
  int32_t N = 0;
  friend bool operator==(const TUHSampling&, const TUHSampling&) = default;
  double BlockTime(int64_t k) const { return First + static_cast<double>(k) * Block; }
};

// The S-curve's rise over each ordinate one block reaches: ordinate Start + j takes Values[j],
// for j below Count.
struct TUHBlockIncrements {
  int64_t Start = 0;
  const double* Values = nullptr;
  std::size_t Count = 0;
};

// out[j] += rises[j] x rate for each of count ordinates: a convolution's inner loop, most of a
// subcatchment's time. Each product and sum stays a separate operation (no fused multiply-add),
// so every machine gives the same results to the bit.
void AddScaledRises(double* out, const double* rises, std::size_t count, double rate);

// The S-curve of a unit hydrograph: c0 + c1 x + c2 x^2 over equal intervals of x, the fraction of
// the time base, normalised to rise from 0 to 1. Never changed once made, so the runoff series
// worked out again from it may keep it after its unit hydrograph is gone and read it from any
// thread; the samplings kept beside it have a lock of their own.
class TUHCurve {
public:
  struct TPiece {
    double C0 = 0, C1 = 0, C2 = 0;
  };

  explicit TUHCurve(std::vector<TPiece> pieces);
  TUHCurve(const TUHCurve&) = delete;
  TUHCurve& operator=(const TUHCurve&) = delete;

  // Cumulative share of the volume at x: 0 before the start, 1 from the end on.
  double SCurve(double x) const {
    const long k = PieceIndex(x);
    if (k < 0) return x < 0 ? 0 : 1;
    const TPiece& piece = Pieces[static_cast<std::size_t>(k)];
    return piece.C0 + x * (piece.C1 + x * piece.C2);
  }
  // The interval holding x, or -1 outside the time base.
  long PieceIndex(double x) const {
    const double k = std::floor(static_cast<double>(Pieces.size()) * x);
    if (!(k >= 0) || k > static_cast<double>(Pieces.size()) - 1) return -1;
    return static_cast<long>(k);
  }
  // Calls add(i, rise) for every ordinate i >= 0 that block k of the sampling reaches, in order,
  // with the S-curve's rise over it; the block ends where the curve reaches 1 or the time line
  // ends.
  template <class TAdd>
  void ForEachIncrement(const TUHSampling& sampling, int64_t k, TAdd add) const {
    const double tr = sampling.BlockTime(k);
    auto i = static_cast<int64_t>(std::floor((tr - sampling.T0) / sampling.Dt));
    for (double previous = 0; previous < 1 && i < sampling.N; ++i) {
      const double u = (static_cast<double>(i) + sampling.H) * sampling.Dt + sampling.T0 - tr;
      const double next = SCurve(u / sampling.Base);
      if (i >= 0) add(i, next - previous);
      previous = next;
    }
  }
  // Adds rate x the rises of block k of the sampling to its ordinates at out, for each block k
  // below count in order whose rate (rateOf(k), asked for every k in order) is above 0. The rises
  // of each block are worked out once and kept for the samplings used most recently, so that the
  // subcatchments of one Tc share them; runoff worked out again may do this on several threads,
  // which hold the lock only to find the blocks, not while they add them.
  template <class TRateOf>
  void Convolve(const TUHSampling& sampling, std::size_t count, TRateOf rateOf, double* out) const {
    thread_local std::vector<TDueBlock> due;
    thread_local std::vector<TUHBlockIncrements> rises;
    due.clear();
    for (std::size_t k = 0; k < count; ++k) {
      const double rate = rateOf(k);
      if (rate > 0) due.push_back({static_cast<int64_t>(k), rate});
    }
    const std::shared_ptr<const TSampled> held = FindIncrements(sampling, due, rises);
    for (std::size_t j = 0; j < due.size(); ++j)
      AddScaledRises(out + rises[j].Start, rises[j].Values, rises[j].Count, due[j].Rate);
  }

  const std::vector<TPiece> Pieces;

private:
  struct TDueBlock {
    int64_t K;
    double Rate;
  };

  // One sampling's rises, block after block in the order the blocks were first asked for, in
  // pieces of memory that never move: a thread adding a block's rises may read them after the
  // lock is let go, while other threads add blocks of their own.
  struct TSampled {
    TUHSampling Sampling;
    std::vector<std::unique_ptr<double[]>> Pieces;
    std::size_t PieceRoom = 0;  // doubles left in the last piece
    std::size_t PieceSize = 0;  // doubles in the last piece
    std::size_t Doubles = 0;    // in every piece
    struct TBlock {
      int64_t Start = 0;
      const double* Values = nullptr;
      std::size_t Count = 0;
      bool Built = false;
    };
    std::vector<TBlock> Blocks;  // by block number
    std::size_t Size() const { return Doubles + 4 * Blocks.size(); }  // in doubles
  };

  // The rises of that sampling, kept or made now (the least recently used making room).
  std::shared_ptr<TSampled> Sampled(const TUHSampling& sampling) const;
  // The rises of each due block, in the order of due, worked out where they were not; they stay
  // valid while the sampling returned is held.
  std::shared_ptr<const TSampled> FindIncrements(const TUHSampling& sampling,
                                                 const std::vector<TDueBlock>& due,
                                                 std::vector<TUHBlockIncrements>& rises) const;
  // Block k's rises, worked out on first use.
  TUHBlockIncrements BlockIncrements(TSampled& sampled, int64_t k) const;

  // Tells this curve from one made later at the same address, for the blocks a thread keeps.
  const uint64_t FSerial;
  mutable std::mutex FLock;
  mutable std::list<std::shared_ptr<TSampled>> FSampled;  // most recently used first
};

// A unit hydrograph file as read, with its curve.
class TUnitHydro {
public:
  using TPiece = TUHCurve::TPiece;

  // Reads the named file (LoadUnitHydroFile). A fault in its values, or values that enclose no
  // volume (all zero), raises "Invalid unit hydrograph: " + name + "\r" + the reason (help 9610).
  TUnitHydro(const std::string& name, const TProject& project);
  // The same from lines already read.
  TUnitHydro(const std::string& name, const TStringList& lines);

  // Cumulative share of the volume at x, the fraction of the time base: 0 before the start,
  // 1 from the end on.
  double SCurve(double x) const { return FCurve->SCurve(x); }
  const TUHCurve& Curve() const { return *FCurve; }
  // The curve for a series worked out again from it later.
  const std::shared_ptr<const TUHCurve>& SharedCurve() const { return FCurve; }
  // Rate at x per unit of time to peak (the S-curve's slope divided by the base ratio); 0 outside
  // the time base.
  double Ordinate(double x) const;
  // K: the rate at the peak when trueK, else twice the share of the volume before the peak.
  // peakFactor = 645.333 K (square feet per square mile over inches per foot, per hour).
  void PeakFactor(bool trueK, double& k, double& peakFactor) const;
  // The number of intensity values read + " Intensity Points".
  std::string Description() const;

  std::string Name;
  std::string Comment;
  double BaseRatio = 1;  // time base / time to peak

private:
  void ReadLines(const TStringList& lines);
  void BuildPieces(const std::vector<double>& values);

  std::shared_ptr<const TUHCurve> FCurve;
};
