// Rainfall distribution files: finding and reading them, selecting a curve, and the cumulative
// rainfall under the working depth, duration mode and back-to-back count.
#include "runoff/Storm.h"

#include <algorithm>
#include <cmath>

#include "platform/Exception.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/UnitConversion.h"
#include "project/Utils.h"
#include "runoff/CurveText.h"
#include "runoff/StormCurve.h"

namespace {

// Help context numbers passed as the second argument of Exception. Two of them serve two errors
// each: HelpUnableToOpen also covers an unknown curve name, and HelpTrim both a trimmed duration
// that is too long and a dry middle part.
constexpr int HelpInvalidFile = 9590;
constexpr int HelpNotSpecified = 9595;
constexpr int HelpUnableToOpen = 9600;
constexpr int HelpZeroDuration = 9570;
constexpr int HelpTrim = 9575;
constexpr int HelpBackToBack = 9580;

// The header, then one section per "curve" line (each starting with that line).
std::vector<TKeyLines> SplitSections(const TKeyLines& lines) {
  // Section 0 exists from the start, so sections[0] is valid even for an empty file. A header
  // followed by two "curve" lines gives three sections.
  std::vector<TKeyLines> sections(1);
  for (const TKeyLine& line : lines) {
    if (line.Key == "curve") sections.emplace_back();
    sections.back().push_back(line);
  }
  return sections;
}

// On and Off in the project override the file; only Auto lets the file's own value through.
bool ApplySmoothingSetting(TSmoothing setting, bool fileValue) {
  switch (setting) {
    case TSmoothing::Off: return false;
    case TSmoothing::On: return true;
    case TSmoothing::Auto: break;
  }
  return fileValue;
}

// The header's keys; only the first line of each counts.
bool BoolOnLine(const TKeyLine& line) {
  return ReadOnLine(line, [](const TKeyLine& l) { return StrToBool(l.Value); });
}

// Data units per internal unit of the header's unit key, or of the default label.
double UnitFactor(const TKeyLines& header, const std::string& key, const std::string& label,
                  TUnitsSystem calcSystem) {
  const TKeyLine* line = FirstKeyLine(header, key);
  if (!line) return ParseDataUnits(calcSystem, label).Multiplier;
  const double factor = ReadOnLine(*line, [calcSystem](const TKeyLine& l) {
    return ParseDataUnits(calcSystem, l.Value).Multiplier;
  });
  // A label with no scale (an empty one) cannot convert depths or times.
  if (!(factor > 0)) throw Exception("Invalid units: " + line->Value + LineSuffix(line->Line));
  return factor;
}

// The header's keys; only the first line of each counts.
TStormFileSettings ReadHeader(const TKeyLines& header, const TProject& project,
                              std::string& comment, bool& hidden) {
  TStormFileSettings settings;
  if (const TKeyLine* line = FirstKeyLine(header, "comment")) comment = line->Value;
  if (const TKeyLine* line = FirstKeyLine(header, "hidden")) hidden = BoolOnLine(*line);
  // Both unit factors must be set before the duration and peak time below, which are scaled by
  // TimeFactor.
  settings.DepthFactor = UnitFactor(header, "depthunits", "inches", project.CalcSystem);
  settings.TimeFactor = UnitFactor(header, "timeunits", "hours", project.CalcSystem);
  if (const TKeyLine* line = FirstKeyLine(header, "duration"))
    settings.DefaultDuration = ScaledOnLine(*line, settings.TimeFactor);
  // A header without a "smoothing" line counts as smoothed, unless the project's setting says
  // otherwise.
  bool smoothing = true;
  if (const TKeyLine* line = FirstKeyLine(header, "smoothing")) smoothing = BoolOnLine(*line);
  settings.Smoothing = ApplySmoothingSetting(project.RainSmoothing, smoothing);
  // The peak is kept as a fraction of the duration, so a peak at 6 hours in a 24-hour storm gives
  // 0.25. Without a positive default duration there is nothing to divide by, and the line is
  // ignored.
  if (const TKeyLine* line = FirstKeyLine(header, "peaktime"); line && settings.DefaultDuration > 0)
    settings.DefaultPeakFraction =
        ScaledOnLine(*line, settings.TimeFactor) / settings.DefaultDuration;
  return settings;
}

}  // namespace

void LoadRainfallFile(const std::string& name, const TProject& project, TStringList& lines,
                      std::string& path) {
  if (name.empty()) throw Exception("Rainfall file not specified", HelpNotSpecified);
  std::string error;
  if (ReadDataFileLines(name + ".pxr", project.Path, GetRainfallFolder(), lines, path, error))
    return;
  throw Exception("Unable to open rainfall file: " + name + "\r" + error, HelpUnableToOpen);
}

TStorm::TStorm(const std::string& name, const TProject& project) : FileName(name) {
  TStringList lines;
  std::string path;
  // Loading happens outside the try block of ReadLines, so its errors keep their own message and
  // help number.
  LoadRainfallFile(name, project, lines, path);
  ReadLines(std::move(lines), project);
}

TStorm::TStorm(const std::string& name, TStringList lines, const TProject& project)
    : FileName(name) {
  ReadLines(std::move(lines), project);
}

TStorm::~TStorm() = default;

void TStorm::ReadLines(TStringList lines, const TProject& project) {
  try {
    const std::vector<TKeyLines> sections = SplitSections(SplitKeyLines(lines));
    lines.clear();
    const TStormFileSettings settings = ReadHeader(sections[0], project, Comment, Hidden);
    DepthFactor = settings.DepthFactor;
    TimeFactor = settings.TimeFactor;
    DefaultDuration = settings.DefaultDuration;
    DefaultPeakFraction = settings.DefaultPeakFraction;

    // One budget for the whole file: each ReadStormCurve call takes its share by reference, so
    // many curves together cannot exceed the limit that applies to one.
    std::size_t budget = MaxRainfallValues;
    // Without a "curve" line, section 0 is both header and data, and gives a single curve with an
    // empty name.
    if (sections.size() == 1) {
      Curves.push_back(ReadStormCurve({}, sections[0], settings, budget));
    } else {
      // Every section after the first was opened by its "curve" line, so element 0 exists and its
      // value is the curve's name.
      for (std::size_t i = 1; i < sections.size(); ++i)
        Curves.push_back(ReadStormCurve(sections[i][0].Value, sections[i], settings, budget));
    }
    if (Curves.empty()) throw Exception("Data missing");
    SetCurveIndex(0);
  } catch (const Exception& error) {
    throw Exception("Invalid rainfall file: " + FileName + "\r" + error.Message, HelpInvalidFile);
  }
}

const TStormCurve& TStorm::Curve(int index) const {
  if (index == -1) index = Selected;
  if (index < 0 || index >= CurveCount())
    throw InternalError("Rainfall curve index " + IntToStr(index) + " out of range");
  return *Curves[static_cast<std::size_t>(index)];
}

std::string TStorm::CurveName(int index) const { return Curve(index).Name; }
std::string TStorm::CurveDescription(int index) const { return Curve(index).Description(); }
double TStorm::CurveDepth(int index) const { return Curve(index).Depth; }
double TStorm::CurveDuration(int index) const { return Curve(index).Duration; }

std::string TStorm::CommentText() const { return Hidden ? Comment + " [Hidden]" : Comment; }

void TStorm::SelectCurve(const std::string& name) {
  // With duplicate names the first one wins. When none matches, the selection and working values
  // stay as they were.
  for (int i = 0; i < CurveCount(); ++i)
    if (SameText(Curves[static_cast<std::size_t>(i)]->Name, name)) {
      SetCurveIndex(i);
      return;
    }
  throw Exception("Undefined rainfall curve: " + name, HelpUnableToOpen);
}

void TStorm::SetCurveIndex(int index) {
  // Looked up first, so an index out of range throws before any working value changes.
  const TStormCurve& curve = Curve(index);
  Selected = index;
  Depth = curve.Depth;
  Duration = curve.Duration;
  BackToBack = 1;
}

void TStorm::SetDurationMode(TDurationMode mode) {
  DurationMode = mode;
  // Scale and Trim keep the current working duration, which is what they stretch to or cut down
  // to.
  if (mode == TDurationMode::Default) Duration = Curve(-1).Duration;
}

// Cuts a centred window out of the curve and re-scales its mass to run from 0 to 1. A 24-hour
// curve trimmed to 6 hours has an offset of 9 hours and uses relative times 0.375 to 0.625. If the
// masses there are 0.2 and 0.8, a mass of 0.5 gives (0.5 - 0.2) / 0.6 = 0.5.
double TStorm::TrimmedFraction(double t) const {
  const TStormCurve& curve = Curve(-1);
  const double curveDuration = curve.Duration;
  if (curveDuration < Duration)
    throw Exception("Trimmed storm cannot be longer than default", HelpTrim);
  // The window's end masses depend only on the working duration and the selected curve, so they
  // are reused until either differs. The initial -1 values match neither, which forces the first
  // build.
  if (Trim.Duration != Duration || Trim.Curve != Selected) {
    Trim.Offset = (curveDuration - Duration) / 2;
    Trim.FractionAtStart = curve.MassFraction(Trim.Offset / curveDuration);
    Trim.FractionAtEnd = curve.MassFraction((Trim.Offset + Duration) / curveDuration);
    Trim.Duration = Duration;
    Trim.Curve = Selected;
  }
  // A dry middle part has no mass to re-scale to 1.
  if (!(Trim.FractionAtEnd > Trim.FractionAtStart))
    throw Exception("Trimmed storm holds no rainfall", HelpTrim);
  const double fraction =
      (curve.MassFraction((t + Trim.Offset) / curveDuration) - Trim.FractionAtStart) /
      (Trim.FractionAtEnd - Trim.FractionAtStart);
  // Times before the window's start or past its end would fall outside 0..1.
  return std::clamp(fraction, 0.0, 1.0);
}

double TStorm::MassFractionAt(double t) const {
  if (Duration <= 0) throw Exception("Storm duration is zero", HelpZeroDuration);
  switch (DurationMode) {
    case TDurationMode::Default:
    // Both modes compute the same thing; they differ only in that SetDurationMode restores the
    // curve's own duration for Default.
    case TDurationMode::Scale: return Curve(-1).MassFraction(t / Duration);
    case TDurationMode::Trim: return TrimmedFraction(t);
  }
  return 0;
}

// Counts finished storms, then adds the fraction of the one in progress. With two 6-hour storms, t
// = 9 hours gives one complete storm and 3 hours within the second, so 1 + MassFractionAt(3 hours)
// times Depth.
double TStorm::CumulativeDepth(double t) const {
  if (BackToBack < 1) throw Exception("Back-to-Back storms = zero", HelpBackToBack);
  // Checked here as well as in MassFractionAt, because the division below comes first.
  if (Duration <= 0) throw Exception("Storm duration is zero", HelpZeroDuration);
  // Whole storms already past, counted without a loop so a huge count costs nothing.
  double complete = t >= Duration ? std::floor(t / Duration) : 0;
  // Past the last storm the count stops at BackToBack, so the depth levels off: two 6-hour storms
  // at t = 15 hours give 2 x Depth.
  complete = std::min(complete, static_cast<double>(BackToBack));
  const double within = t - complete * Duration;
  double storms = complete;
  // Skipped once all storms are over, when the time left over may exceed one duration.
  if (complete < BackToBack) storms += MassFractionAt(within);
  return storms * Depth;
}
