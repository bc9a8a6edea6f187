// One dimensionless mass curve of a rainfall file: the seven data kinds, each turned into
// polynomial pieces that give the cumulative fraction of the storm at a fraction of its time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "project/PXTypes.h"
#include "runoff/CurveText.h"

// The curve data kinds, numbered as the rainfall file's kinds are.
enum class TStormCurveKind : uint8_t { None, Inten, Depth, Incr, TimeIncr, TimeDepth, Coef, Coef1 };

// What every curve of one file shares, from the file's header and the project.
struct TStormFileSettings {
  double DepthFactor = 12;           // file depth units per internal length unit
  double TimeFactor = 1.0 / 3600;    // file time units per second
  double DefaultDuration = 0;        // s; 0 when the header gives none
  double DefaultPeakFraction = 0.5;  // of the default duration
  bool Smoothing = true;             // mass curves become linearly varying intensities
};

// The most numbers one rainfall file may hold in all its curves; far above any real storm.
constexpr std::size_t MaxRainfallValues = 1'000'000;

// c0 + c1 x + c2 x^2 + c3 x^3.
struct TCubicPiece {
  double C0 = 0, C1 = 0, C2 = 0, C3 = 0;
  double At(double x) const { return C0 + x * (C1 + x * (C2 + x * C3)); }
};

class TStormCurve {
public:
  virtual ~TStormCurve() = default;
  // Cumulative fraction at x, the fraction of the curve's time span: 0 at or before 0, 1 after 1.
  virtual double MassFraction(double x) const = 0;
  // "25 Point Mass Curve" and the like.
  virtual std::string Description() const = 0;

  std::string Name;     // empty for a file without "curve" lines
  double Duration = 0;  // s; 0 when neither the curve nor the file gives one
  double Depth = 0;     // internal length; 0 when the curve has none
  TStormCurveKind Kind = TStormCurveKind::None;
};

// Builds one curve from the key lines of its section. Every value read is counted against
// valueBudget, which the caller shares between the curves of one file. Raises Exception with
// the reader's message ("Conflicting data", "Mass curve can't decrease" ...), with the line
// number appended for a fault on one line.
std::unique_ptr<TStormCurve> ReadStormCurve(const std::string& name, const TKeyLines& section,
                                            const TStormFileSettings& settings,
                                            std::size_t& valueBudget);
