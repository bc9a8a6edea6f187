// Rainfall mass curves: reading each data kind and building its polynomial pieces.
// Mass curves are either joined by straight lines or, when smoothed, read as intensities that
// vary linearly between points, whose running integral is then a piecewise quadratic.
#include "runoff/StormCurve.h"

#include <algorithm>
#include <cmath>

#include "platform/Exception.h"
#include "project/Sutils.h"

namespace {

// ---- The curves ----

// Kinds "inten", "depth", "incr" (equal intervals) and "timeincr", "timedepth" (timed points).
class TTabledCurve : public TStormCurve {
public:
  double MassFraction(double x) const override {
    if (x > 1) return 1;
    if (!(x > 0)) return 0;  // NaN too
    if (Times.empty()) {
      const double k = std::floor(x / Interval);
      if (k >= static_cast<double>(Pieces.size())) return 1;
      return Pieces[static_cast<std::size_t>(k)].At(x);
    }
    const double time = x * Times.back();
    auto found = std::lower_bound(Times.begin(), Times.end(), time);
    std::size_t j = found == Times.end() ? Times.size() - 1 : found - Times.begin();
    return Pieces[std::max<std::size_t>(j, 1) - 1].At(x);
  }

  std::string Description() const override {
    const int points = static_cast<int>(Pieces.size()) + 1;
    switch (Kind) {
      case TStormCurveKind::Inten: return IntToStr(points) + " Point Intensity Curve";
      case TStormCurveKind::Depth:
      case TStormCurveKind::TimeDepth: return IntToStr(points) + " Point Mass Curve";
      case TStormCurveKind::Incr: return IntToStr(points - 1) + " Point Incremental Depth Curve";
      case TStormCurveKind::TimeIncr: return IntToStr(points) + " Point Incremental Depth Curve";
      case TStormCurveKind::None:
      case TStormCurveKind::Coef:
      case TStormCurveKind::Coef1: break;
    }
    return {};
  }

  std::vector<TCubicPiece> Pieces;  // one per interval, in relative time x
  TDynamicRealArray Times;          // timed kinds: s from the first point; else empty
  double Interval = 1;              // equal-interval kinds: width of one piece in x
};

// Kind "coef": polynomials in the time from the storm start, in file time units, not normalised.
class TPolynomialCurve : public TStormCurve {
public:
  double MassFraction(double x) const override {
    if (x > 1) return 1;
    if (!(x > 0)) return 0;  // NaN too
    const double time = x * EndTimes.back();
    auto found =
        std::find_if(EndTimes.begin(), EndTimes.end(), [time](double end) { return end >= time; });
    std::size_t j = found == EndTimes.end() ? EndTimes.size() - 1 : found - EndTimes.begin();
    return std::clamp(Pieces[j].At(time * TimeFactor), 0.0, 1.0);
  }
  std::string Description() const override {
    return IntToStr(static_cast<int64_t>(Pieces.size())) + " Polynomial Coefficients";
  }

  std::vector<TCubicPiece> Pieces;
  TDynamicRealArray EndTimes;  // s
  double TimeFactor = 1;
  double LastMass = 0;  // while reading: the highest mass of the pieces so far
};

// Kind "coef1": the Chicago storm built on an IDF relation i = a / (t + b)^c, with its peak at a
// given fraction of the duration.
class TChicagoCurve : public TStormCurve {
public:
  double MassFraction(double x) const override {
    if (x > 1) return 1;
    if (!(x > 0)) return 0;  // NaN too
    const double fromPeak = (x - PeakFraction) * FileDuration;
    // At the peak with b = 0 the formula is 0/0; its limit is the peak mass.
    if (fromPeak == 0) return PeakMass;
    return PeakMass + fromPeak * Scale / std::pow(std::fabs(2 * fromPeak) + B, C);
  }
  std::string Description() const override { return "IDF-type Coefficients (\"Chicago\" storm)"; }

  double PeakFraction = 0.5;
  double PeakMass = 0.5;
  double FileDuration = 0;  // file time units
  double Scale = 1;         // 1 / S, so that the curve ends at 1
  double B = 0, C = 1;
};

// ---- Reading the data kinds ----

struct TCurveData {
  TStormCurveKind Kind = TStormCurveKind::None;
  TDynamicRealArray Values;  // intensities, or masses when IsMass
  TDynamicRealArray Times;   // timed kinds: s from the first point
  bool IsMass = false;
  std::unique_ptr<TStormCurve> Formula;  // "coef" and "coef1" build their curve directly
};

struct TReadContext {
  const TStormFileSettings& Settings;
  const TKeyLines& Section;
  std::size_t& Budget;
  double& Duration;
  double& Depth;
};

// The most values this curve may hold in all its lines: what the file has left. The budget is
// charged only once the curve is built, so it stays fixed while the curve's lines are read.
std::size_t Cap(const TReadContext& context) { return context.Budget; }

void ReadIntensities(const TKeyLine& line, TCurveData& data, TReadContext& context) {
  const std::size_t first = data.Values.size();
  AppendNumbers(data.Values, line.Value, Cap(context));
  for (std::size_t i = first; i < data.Values.size(); ++i)
    if (data.Values[i] < 0) throw Exception("Intensity cannot be negative");
}

void ReadMasses(const TKeyLine& line, TCurveData& data, TReadContext& context) {
  data.IsMass = true;
  std::size_t first = data.Values.size();
  AppendNumbers(data.Values, line.Value, Cap(context));
  for (std::size_t i = first; i < data.Values.size(); ++i) {
    if (i == 0 && data.Values[0] != 0) throw Exception("Mass curve must start at zero");
    if (i > 0 && data.Values[i] < data.Values[i - 1]) throw Exception("Mass curve can't decrease");
  }
}

void ReadIncrements(const TKeyLine& line, TCurveData& data, TReadContext& context) {
  data.IsMass = true;
  // The masses start at zero before the first increment.
  if (data.Values.empty()) data.Values.push_back(0);
  const std::size_t first = data.Values.size();
  AppendNumbers(data.Values, line.Value, Cap(context));
  for (std::size_t i = first; i < data.Values.size(); ++i) {
    const double increment = data.Values[i] / context.Settings.DepthFactor;
    if (increment < 0) throw Exception("Depth cannot be negative");
    data.Values[i] = data.Values[i - 1] + increment;
  }
  if (data.Values.size() == 1) data.Values.clear();  // no increment yet
}

// "timeincr" and "timedepth": a time, then an incremental or a cumulative depth.
void ReadTimedPoint(const TKeyLine& line, TCurveData& data, TReadContext& context, bool cumulative,
                    double& startTime, double& lastTime) {
  data.IsMass = true;
  if (data.Values.size() >= Cap(context))
    throw Exception("Too many values (more than " + IntToStr(static_cast<int64_t>(Cap(context))) + ")");
  std::string text = line.Value;
  const double time = StrToFiniteFraction(TakeWord(text)) / context.Settings.TimeFactor;
  const double value = StrToFiniteFraction(Trim(text)) / context.Settings.DepthFactor;
  if (!std::isfinite(time) || !std::isfinite(value)) throw Exception("Value out of range");
  const double previous = data.Values.empty() ? 0 : data.Values.back();
  if (cumulative && value < previous) throw Exception("Depth cannot decrease");
  if (!cumulative && value < 0) throw Exception("Depth cannot be negative");
  if (data.Values.empty()) {
    if (value > 0) throw Exception("First depth must be zero");
    startTime = time;
    data.Times.push_back(0);
    data.Values.push_back(0);
  } else {
    if (time <= lastTime) throw Exception("Time must increase on each line");
    data.Times.push_back(time - startTime);
    data.Values.push_back(cumulative ? value : previous + value);
  }
  lastTime = time;
}

// How far a fitted polynomial mass may stray outside 0..1 (the curve is clamped to 0..1 when used)
// and how far it may fall (rounding of the printed coefficients) before the curve counts as wrong.
constexpr double MassRangeTolerance = 1e-4;
constexpr double MassFallTolerance = 1e-6;

// The masses of a piece at the ends of the file times from..to and at its turning points within,
// in time order.
TDynamicRealArray PieceMasses(const TCubicPiece& piece, double from, double to) {
  TDynamicRealArray times = {from};
  // Turning points: roots of c1 + 2 c2 t + 3 c3 t^2.
  const double a = 3 * piece.C3, b = 2 * piece.C2, c = piece.C1;
  if (a == 0) {
    if (b != 0) times.push_back(-c / b);
  } else if (const double discriminant = b * b - 4 * a * c; discriminant >= 0) {
    times.push_back((-b - std::sqrt(discriminant)) / (2 * a));
    times.push_back((-b + std::sqrt(discriminant)) / (2 * a));
  }
  times.push_back(to);
  std::sort(times.begin() + 1, times.end() - 1);
  TDynamicRealArray masses;
  for (double t : times)
    if (t >= from && t <= to) masses.push_back(piece.At(t));
  return masses;
}

// A polynomial piece must keep the mass within 0..1 and never let it fall, from the end of the
// piece before it (whose mass is previousMass) to its own end; else it rains negative or more
// than the storm's depth.
void CheckPolynomialMass(const TCubicPiece& piece, double from, double to, double& previousMass) {
  if (!(to > from)) return;  // a piece that ends before the one before it is never used
  for (double mass : PieceMasses(piece, from, to)) {
    if (mass < -MassRangeTolerance || mass > 1 + MassRangeTolerance)
      throw Exception("Mass must lie between 0 and 1");
    if (mass < previousMass - MassFallTolerance) throw Exception("Mass curve can't decrease");
    previousMass = std::max(previousMass, mass);
  }
}

void ReadCoefficients(const TKeyLine& line, TCurveData& data, TReadContext& context) {
  TDynamicRealArray numbers;
  AppendNumbers(numbers, line.Value, context.Budget);
  // An incomplete group misses its last numbers, as if they were empty text.
  if (numbers.size() % 5 != 0) StrToFloatLoose("");
  if (numbers.empty()) return;
  context.Budget -= numbers.size();
  if (!data.Formula) {
    auto curve = std::make_unique<TPolynomialCurve>();
    curve->TimeFactor = context.Settings.TimeFactor;
    data.Formula = std::move(curve);
  }
  auto& curve = static_cast<TPolynomialCurve&>(*data.Formula);
  for (std::size_t i = 0; i < numbers.size(); i += 5) {
    const double from = curve.EndTimes.empty() ? 0 : curve.EndTimes.back() * context.Settings.TimeFactor;
    curve.EndTimes.push_back(numbers[i] / context.Settings.TimeFactor);
    curve.Pieces.push_back({numbers[i + 1], numbers[i + 2], numbers[i + 3], numbers[i + 4]});
    // Huge coefficients or end times overflow to a mass that no storm can use.
    if (!std::isfinite(curve.EndTimes.back()) || !std::isfinite(curve.Pieces.back().At(numbers[i])))
      throw Exception("Value out of range");
    CheckPolynomialMass(curve.Pieces.back(), from, numbers[i], curve.LastMass);
  }
}

void ReadChicago(const TKeyLine& line, TCurveData& data, TReadContext& context) {
  if (data.Formula) return;  // only the first line counts
  const TStormFileSettings& settings = context.Settings;
  if (context.Duration <= 0) throw Exception("Duration Required");
  std::string text = line.Value;
  const double a = StrToFiniteFraction(TakeWord(text));
  const double b = StrToFiniteFraction(TakeWord(text));
  const double c = StrToFiniteFraction(TakeWord(text));
  if (a == 0 || c == 0) throw Exception("Coefficients cannot be zero");
  // A negative b makes the denominator vanish or turn negative somewhere in the storm.
  if (b < 0) throw Exception("Coefficient b cannot be negative");
  double peakFraction = settings.DefaultPeakFraction;
  if (const TKeyLine* peak = FirstKeyLine(context.Section, "peaktime"))
    peakFraction = ScaledOnLine(*peak, settings.TimeFactor) / context.Duration;
  if (!(peakFraction > 0 && peakFraction < 1)) throw Exception("PeakTime must be < Duration");

  auto curve = std::make_unique<TChicagoCurve>();
  const double fileDuration = context.Duration * settings.TimeFactor;
  const double before = peakFraction * fileDuration;
  const double after = (1 - peakFraction) * fileDuration;
  const double massBefore = before / std::pow(2 * before + b, c);
  const double massAfter = after / std::pow(2 * after + b, c);
  const double total = massBefore + massAfter;
  if (!std::isfinite(total) || total <= 0) throw Exception("Total rainfall is zero");
  // The intensity t / (2t + b)^c of either limb grows with t while 2t (1 - c) + b >= 0; with
  // c above 1 it turns at t = b / (2 (c - 1)), after which the mass would fall.
  if (c > 1 && 2 * std::max(before, after) * (c - 1) > b)
    throw Exception("Mass curve can't decrease");
  curve->PeakFraction = peakFraction;
  curve->PeakMass = massBefore / total;
  curve->FileDuration = fileDuration;
  curve->Scale = 1 / total;
  curve->B = b;
  curve->C = c;
  if (context.Depth == 0) {
    double depth = a * total;
    if (depth < 0) throw Exception("Depth cannot be negative");
    if (std::fabs(depth - 1) < 0.01) depth = 0;
    context.Depth = depth / settings.DepthFactor;
  }
  if (context.Budget < 3) throw Exception("Too many values");
  context.Budget -= 3;
  data.Formula = std::move(curve);
}

// The data kinds in the order they are read.
struct TKindReader {
  const char* Key;
  TStormCurveKind Kind;
  void (*Read)(const TKeyLine&, TCurveData&, TReadContext&);
};
const TKindReader KindReaders[] = {
    {"inten", TStormCurveKind::Inten, ReadIntensities},
    {"depth", TStormCurveKind::Depth, ReadMasses},
    {"incr", TStormCurveKind::Incr, ReadIncrements},
    {"timeincr", TStormCurveKind::TimeIncr, nullptr},
    {"timedepth", TStormCurveKind::TimeDepth, nullptr},
    {"coef", TStormCurveKind::Coef, ReadCoefficients},
    {"coef1", TStormCurveKind::Coef1, ReadChicago},
};

void ReadKind(const TKindReader& reader, TCurveData& data, TReadContext& context) {
  if (reader.Read) {
    ForEachKeyLine(context.Section, reader.Key,
                   [&](const TKeyLine& line) { reader.Read(line, data, context); });
    return;
  }
  const bool cumulative = reader.Kind == TStormCurveKind::TimeDepth;
  double startTime = 0, lastTime = 0;
  ForEachKeyLine(context.Section, reader.Key, [&](const TKeyLine& line) {
    ReadTimedPoint(line, data, context, cumulative, startTime, lastTime);
  });
  if (data.Times.size() >= 2 && context.Duration == 0) context.Duration = data.Times.back();
}

// ---- Building the pieces ----

// Position of point k in relative time.
double PointPosition(const TCurveData& data, std::size_t k) {
  if (data.Times.empty())
    return static_cast<double>(k) / static_cast<double>(data.Values.size() - 1);
  return data.Times[k] / data.Times.back();
}

void Normalise(std::vector<TCubicPiece>& pieces, double total) {
  // An all-zero curve would otherwise give no rain at all as NaN.
  if (!std::isfinite(total) || total <= 0) throw Exception("Total rainfall is zero");
  for (TCubicPiece& piece : pieces) {
    piece.C0 /= total;
    piece.C1 /= total;
    piece.C2 /= total;
    piece.C3 /= total;
  }
}

// Straight lines through the mass points.
std::vector<TCubicPiece> LinearPieces(const TCurveData& data) {
  std::vector<TCubicPiece> pieces;
  const TDynamicRealArray& mass = data.Values;
  for (std::size_t k = 1; k < mass.size(); ++k) {
    const double x0 = PointPosition(data, k - 1), x1 = PointPosition(data, k);
    const double slope = (mass[k] - mass[k - 1]) / (x1 - x0);
    pieces.push_back({mass[k - 1] - slope * x0, slope, 0, 0});
  }
  Normalise(pieces, mass.back());
  return pieces;
}

// Each interval's average intensity placed at the interval's end; zero at the start.
void MassesToIntensities(TCurveData& data) {
  TDynamicRealArray intensities(data.Values.size(), 0.0);
  const double equalWidth = 1.0 / static_cast<double>(data.Values.size() - 1);
  for (std::size_t k = 1; k < data.Values.size(); ++k) {
    const double width = data.Times.empty() ? equalWidth : data.Times[k] - data.Times[k - 1];
    intensities[k] = (data.Values[k] - data.Values[k - 1]) / width;
  }
  data.Values = std::move(intensities);
  data.IsMass = false;
}

// The running integral of intensities that vary linearly between points.
std::vector<TCubicPiece> IntegratedPieces(const TCurveData& data) {
  std::vector<TCubicPiece> pieces;
  const TDynamicRealArray& inten = data.Values;
  double mass = 0;
  for (std::size_t k = 1; k < inten.size(); ++k) {
    const double x0 = PointPosition(data, k - 1), x1 = PointPosition(data, k);
    const double slope = (inten[k] - inten[k - 1]) / (x1 - x0);
    const double intercept = inten[k - 1] - slope * x0;
    const double offset = mass - x0 * (slope * x0 / 2 + intercept);
    pieces.push_back({offset, intercept, slope / 2, 0});
    mass = x1 * (intercept + x1 * slope / 2) + offset;
  }
  Normalise(pieces, mass);
  return pieces;
}

std::unique_ptr<TStormCurve> BuildTabledCurve(TCurveData& data, bool smoothing) {
  if (data.Values.size() < 2) throw Exception("Data missing");
  auto curve = std::make_unique<TTabledCurve>();
  curve->Interval = 1.0 / static_cast<double>(data.Values.size() - 1);
  if (data.IsMass && !smoothing) {
    curve->Pieces = LinearPieces(data);
  } else {
    if (data.IsMass) MassesToIntensities(data);
    curve->Pieces = IntegratedPieces(data);
  }
  curve->Times = std::move(data.Times);
  return curve;
}

}  // namespace

std::unique_ptr<TStormCurve> ReadStormCurve(const std::string& name, const TKeyLines& section,
                                            const TStormFileSettings& settings,
                                            std::size_t& valueBudget) {
  double depth = 0, duration = settings.DefaultDuration;
  if (const TKeyLine* line = FirstKeyLine(section, "stormdepth"))
    depth = ScaledOnLine(*line, settings.DepthFactor);
  if (const TKeyLine* line = FirstKeyLine(section, "duration"))
    duration = ScaledOnLine(*line, settings.TimeFactor);

  TCurveData data;
  TReadContext context{settings, section, valueBudget, duration, depth};
  for (const TKindReader& reader : KindReaders) {
    const TKeyLine* first = FirstKeyLine(section, reader.Key);
    if (!first) continue;
    if (data.Kind != TStormCurveKind::None)
      throw Exception("Conflicting data" + LineSuffix(first->Line));
    data.Kind = reader.Kind;
    ReadKind(reader, data, context);
  }
  const bool derivesDepth = data.Kind == TStormCurveKind::Incr ||
                            data.Kind == TStormCurveKind::TimeIncr ||
                            data.Kind == TStormCurveKind::TimeDepth;
  if (derivesDepth && data.Values.size() >= 2 && depth == 0) depth = data.Values.back();

  std::unique_ptr<TStormCurve> curve;
  if (data.Kind == TStormCurveKind::None) throw Exception("Data missing");
  if (data.Formula) {
    curve = std::move(data.Formula);
  } else if (data.Kind != TStormCurveKind::Coef) {
    valueBudget -= std::min(valueBudget, data.Values.size());
    curve = BuildTabledCurve(data, settings.Smoothing);
  }
  if (!curve) throw Exception("Data missing");
  curve->Name = name;
  curve->Kind = data.Kind;
  curve->Depth = depth;
  curve->Duration = duration;
  return curve;
}
