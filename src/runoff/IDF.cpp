// IDF data: finding the file, choosing its layout, and the intensity of an event for any storm
// duration, straight from its points or equation or through the 3-point log-log smoothing.
#include "runoff/IDF.h"

#include <algorithm>
#include <cmath>

#include "platform/Exception.h"
#include "project/Futils.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "runoff/CurveText.h"

namespace {

constexpr int HelpInvalidFile = 9585;
constexpr int HelpNotSpecified = 9595;
constexpr int HelpUnableToOpen = 9600;

// The anchors of the 3-point smoothing: 5 minutes, 1 hour and 24 hours.
constexpr double FirstAnchor = 300;
constexpr double HourAnchor = 3600;
constexpr double DayAnchor = 86400;

// y at x on the straight line through (x0, y0) and (x1, y1).
double Interpolate(double x, double x0, double y0, double x1, double y1) {
  return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
}

}  // namespace

void LoadIDFFile(const std::string& name, const TProject& project, TStringList& lines,
                 std::string& path) {
  if (name.empty())
    throw Exception("IDF file not specified - Enter intensity directly", HelpNotSpecified);
  std::string error;
  if (ReadDataFileLines(name + ".pxi", project.Path, GetIDFFolder(), lines, path, error)) {
    StripUtf8Bom(lines);
    return;
  }
  throw Exception("Unable to open IDF file: " + name + "\r" + error, HelpUnableToOpen);
}

// ---- Events ----

TIDFinten::TIDFinten(const TIDFdata& owner, std::string name, const TDynamicRealArray& values,
                     double factor, double frequencyFactor)
    : TIDFevent(owner, std::move(name), frequencyFactor) {
  const std::size_t count = std::min(values.size(), owner.Durations.size());
  for (std::size_t k = 0; k < count; ++k) {
    const double value = values[k];
    double logValue = 0;
    if (factor > 0) {
      if (!(value > 0)) throw Exception("Intensity must be greater than zero");
      logValue = std::log(factor * value / owner.IntensityFactor);
    } else {
      if (!(value > 0)) throw Exception("Depth must be greater than zero");
      // The average intensity over the duration.
      logValue = std::log(value / owner.DepthFactor) - owner.Durations[k];
    }
    if (!std::isfinite(logValue)) throw Exception("Value out of range");
    LogValues.push_back(logValue);
  }
}

double TIDFinten::Intensity(double duration) const {
  if (LogValues.empty()) return 0;
  const TDynamicRealArray& durations = Owner->Durations;
  const double logDuration = std::log(duration);
  const auto end = durations.begin() + static_cast<std::ptrdiff_t>(LogValues.size());
  const std::size_t k = static_cast<std::size_t>(
      std::lower_bound(durations.begin(), end, logDuration) - durations.begin());
  // Held constant outside the data.
  if (k == 0) return std::exp(LogValues.front());
  if (k >= LogValues.size()) return std::exp(LogValues.back());
  return std::exp(
      Interpolate(logDuration, durations[k - 1], LogValues[k - 1], durations[k], LogValues[k]));
}

std::string TIDFinten::KindText() const {
  return IntToStr(static_cast<int64_t>(LogValues.size())) + " Intensity Points";
}

double TIDFcoef::Intensity(double duration) const {
  const double held = std::clamp(duration, Owner->MinDuration(), Owner->MaxDuration());
  const double intensity = Equation(held * Owner->DurationFactor) / Owner->IntensityFactor;
  // Coefficients that take a power of a negative number, or divide by zero, have no intensity
  // there; a NaN would otherwise run silently through every hydrograph.
  if (!std::isfinite(intensity))
    throw Exception("Invalid IDF file: " + Owner->FileName + "\r" + "Intensity of " + Name +
                        " cannot be evaluated at " + FloatToStrG(held) + " s",
                    HelpInvalidFile);
  return intensity;
}

std::string TIDFcoef::KindText() const { return "Type " + IntToStr(Type) + " Coefficients"; }

void TIDFcoef::CheckIntensities() const {
  const double lo = Owner->MinDuration() * Owner->DurationFactor;
  const double hi = Owner->MaxDuration() * Owner->DurationFactor;
  std::vector<double> durations = TurningDurations(lo, hi);
  durations.push_back(lo);
  durations.push_back(hi);
  std::sort(durations.begin(), durations.end());  // the shortest fault is named
  for (const double u : durations) {
    const double intensity = Equation(u);
    // A storm of such an intensity would take rain away, or carry a NaN into every hydrograph.
    if (!(intensity > 0) || !std::isfinite(intensity))
      throw Exception("Intensity of " + Name + " must be a number above zero at duration " +
                      FloatToStrG(u, 4));
  }
}

namespace {

void KeepInside(std::vector<double>& durations, double lo, double hi, double u) {
  if (u > lo && u < hi) durations.push_back(u);
}

}  // namespace

double TIDFcoef1::Equation(double u) const { return A / std::pow(u + B, C); }

// The base u + b passes through 0 there.
std::vector<double> TIDFcoef1::TurningDurations(double lo, double hi) const {
  std::vector<double> durations;
  KeepInside(durations, lo, hi, -B);
  return durations;
}

double TIDFcoef2::Equation(double u) const { return A / (std::pow(u, C) + B); }

// u^c + b is monotonic, so positive ends keep it off 0 in between.
std::vector<double> TIDFcoef2::TurningDurations(double, double) const { return {}; }

double TIDFcoef3::Equation(double u) const {
  const double x = std::log(u);
  return A + x * (B + x * (C + x * D));
}

// Where the cubic in ln u turns: the roots of b + 2c x + 3d x^2.
std::vector<double> TIDFcoef3::TurningDurations(double lo, double hi) const {
  std::vector<double> durations;
  if (D == 0) {
    if (C != 0) KeepInside(durations, lo, hi, std::exp(-B / (2 * C)));
    return durations;
  }
  const double discriminant = 4 * C * C - 12 * D * B;
  if (discriminant < 0) return durations;
  for (const double sign : {-1.0, 1.0})
    KeepInside(durations, lo, hi, std::exp((-2 * C + sign * std::sqrt(discriminant)) / (6 * D)));
  return durations;
}

// ---- The data set ----

TIDFdata::TIDFdata(const std::string& name, const TProject& project) : FileName(name) {
  TStringList lines;
  std::string path;
  LoadIDFFile(name, project, lines, path);
  ReadLines(std::move(lines), project);
}

TIDFdata::TIDFdata(const std::string& name, TStringList lines, const TProject& project)
    : FileName(name) {
  ReadLines(std::move(lines), project);
}

void TIDFdata::ReadLines(TStringList lines, const TProject& project) {
  try {
    if (lines.size() < 2) throw Exception("Empty file");
    // A binary or foreign file shows itself in its first line.
    for (const char character : lines[0])
      if (static_cast<unsigned char>(character) > 126)
        throw Exception("Invalid character(s) in file");
    // The layout test is made before any quotes are stripped.
    const std::string second = UpperCase(lines[1]);
    if (second.starts_with("POINT ESTIMATES"))
      ReadPointEstimates(lines, project);
    else if (second.find("NOAA") != std::string::npos)
      ReadNoaaTable(lines, project);
    else
      ReadKeyed(lines, project);
  } catch (const Exception& error) {
    throw Exception("Invalid IDF file: " + FileName + "\r" + error.Message, HelpInvalidFile);
  }
}

void TIDFdata::CheckDurations() const {
  if (Durations.empty()) throw Exception("No duration values found");
  if (Durations.size() < 2) throw Exception("Not enough duration values");
  for (std::size_t k = 1; k < Durations.size(); ++k)
    if (!(Durations[k] > Durations[k - 1])) throw Exception("Durations out of order");
}

TIDFinten& TIDFdata::AddPointEvent(const std::string& name, const TDynamicRealArray& values,
                                   double factor, double frequencyFactor) {
  const std::size_t count = std::min(values.size(), Durations.size());
  if (count > ValueBudget)
    throw Exception("Too many values (more than " + IntToStr(static_cast<int64_t>(MaxIdfValues)) +
                    ")");
  ValueBudget -= count;
  auto event = std::make_unique<TIDFinten>(*this, name, values, factor, frequencyFactor);
  TIDFinten& added = *event;
  Events.push_back(std::move(event));
  return added;
}

std::string TIDFdata::EventName(int index) const {
  if (index < 0 || index >= EventCount()) return {};
  return Events[static_cast<std::size_t>(index)]->Name;
}

const TIDFevent* TIDFdata::FindEvent(const std::string& name) const {
  if (LastFound && SameText(LastFound->Name, name)) return LastFound;
  for (const auto& event : Events)
    if (SameText(event->Name, name)) {
      LastFound = event.get();
      return LastFound;
    }
  return nullptr;
}

const TIDFevent& TIDFdata::EventOrRaise(const std::string& name) const {
  const TIDFevent* event = FindEvent(name);
  if (!event)
    throw Exception("Invalid IDF file: " + FileName + "\r" + "Undefined event: " + name,
                    HelpInvalidFile);
  return *event;
}

double TIDFdata::Intensity(const std::string& name, double duration) const {
  return EventOrRaise(name).Intensity(duration);
}

double TIDFdata::SmoothedIntensity(const std::string& name, int smoothing, double duration,
                                   double stormDuration) const {
  const TIDFevent& event = EventOrRaise(name);
  if (smoothing == 0) return event.Intensity(duration);
  if (smoothing != 1) throw InternalError("Undefined IDF smoothing: " + IntToStr(smoothing));

  std::vector<double> anchors{FirstAnchor, HourAnchor, DayAnchor};
  if (stormDuration > DayAnchor) {
    anchors.push_back(stormDuration);
  } else if (stormDuration > 0) {
    const auto replaced = std::find_if(anchors.begin() + 1, anchors.end(),
                                       [stormDuration](double a) { return a >= stormDuration; });
    *replaced = stormDuration;
    anchors.erase(replaced + 1, anchors.end());
  }
  // A storm no longer than 5 minutes would put its anchor at or before the first one: kept in
  // order and without a repeat, so no segment has zero length.
  std::sort(anchors.begin(), anchors.end());
  anchors.erase(std::unique(anchors.begin(), anchors.end()), anchors.end());

  if (!(duration > anchors.front())) return event.Intensity(anchors.front());
  if (duration >= anchors.back()) return event.Intensity(anchors.back());
  std::size_t k = 1;
  while (anchors[k] < duration) ++k;
  const double x0 = std::log(anchors[k - 1]);
  const double x1 = std::log(anchors[k]);
  return std::exp(Interpolate(std::log(duration), x0, std::log(event.Intensity(anchors[k - 1])), x1,
                              std::log(event.Intensity(anchors[k]))));
}

double TIDFdata::EventFactor(const std::string& name) const {
  const TIDFevent* event = FindEvent(name);
  return event ? event->FrequencyFactor : 1.0;
}

double TIDFdata::MaxDuration() const { return Durations.empty() ? 0 : std::exp(Durations.back()); }
double TIDFdata::MinDuration() const { return Durations.empty() ? 0 : std::exp(Durations.front()); }

std::string TIDFdata::Description() const {
  if (Events.empty()) return "No Events";
  return IntToStr(EventCount()) + " Events Defined using " + Events.front()->KindText();
}
