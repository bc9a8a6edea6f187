// Rainfall files from IDF data by the alternating block method: the depth of every duration
// k Δt gives the increments, ranked largest first, placed alternately after and before the
// block of the peak time, then summed into a mass curve and written with the event's depth.
#include "runoff/RainSources.h"

#include <algorithm>
#include <cmath>

#include "platform/Exception.h"
#include "platform/PlatformSettings.h"
#include "platform/Services.h"
#include "project/Futils.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/Settings.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "runoff/IDF.h"

namespace {

constexpr int HelpDepthDecreases = 9586;
constexpr double Hour = 3600;
// Rainfall file lines are closed once they grow past this many characters.
constexpr std::size_t MaxLineLength = 72;
// The event name takes at least this many characters of a separate file's name.
constexpr int EventNameWidth = 8;
// A peak within this many seconds of the middle is the middle.
constexpr double PeakTolerance = 1e-6;

// Where the download buttons and table notes point, in the help folder.
constexpr const char* RainfallSourcesFile = "support.html";

const TUnit& DurationUnit(const TProject& project) { return project.GetIOUnit("StormDurat"); }

std::string Hours(double seconds) { return FloatToStrG(seconds / Hour); }

// Yes, No or Cancel for an existing file; "Yes To &All" (the Ignore result) for separate files.
int AskOverwrite(const std::string& path, bool separateFiles) {
  return ShowMessageDlg("File already exists: " + path + "\r\rOverwrite?", mtConfirmation,
                        mbYes | mbNo | mbCancel, separateFiles ? "Yes To &All" : "");
}

// Writes one file unless the user declines; counts it when written.
class TRainfallWriter {
public:
  TRainfallWriter(std::string folder, bool separateFiles)
      : Folder(std::move(folder)), SeparateFiles(separateFiles) {}

  // False when the user chose Cancel: the run ends.
  bool Save(const std::string& fileName, const TStringList& lines) {
    const std::string path = Folder + fileName + ".pxr";
    if (FileExists(path) && !YesToAll) {
      const int answer = AskOverwrite(path, SeparateFiles);
      if (answer == mrCancel) return false;
      if (answer == mrIgnore) YesToAll = true;
      if (answer != mrYes && answer != mrIgnore) return true;
    }
    WriteFileAtomic(path, TextFileBytes(lines));
    ++Written;
    return true;
  }

  int Written = 0;

private:
  std::string Folder;
  bool SeparateFiles;
  bool YesToAll = false;
};

// Input checks of the Options tab; returns the number of intervals.
int CheckOptions(const TMassCurveOptions& options, const TMassCurveFields& fields) {
  const double duration = options.StormDuration;
  const double peak = options.PeakTime;
  if (!(peak > 0 && peak < duration))
    throw EInputError("Invalid Peak Time", fields.PeakTime, -1, -1, 0);
  const int n = WholeIntervalCount(duration, options.TimeStep);
  if (n < 0)
    throw EInputError("Number of intervals must be a whole number", fields.TimeStep, -1, -1, 0);
  if (n < MinMassCurveIntervals)
    throw EInputError("At least " + IntToStr(MinMassCurveIntervals) + " intervals required",
                      fields.TimeStep, -1, -1, 0);
  // The peak's block would be block 0, before the storm starts.
  if (std::nearbyint(peak / (duration / n)) < 1)
    throw EInputError("Peak Time must be more than half a time step", fields.PeakTime, -1, -1, 0);
  return n;
}

}  // namespace

int WholeIntervalCount(double stormDuration, double timeStep) {
  if (!(timeStep > 0) || !(stormDuration > 0)) return -1;
  const double n = stormDuration / timeStep;
  const double whole = std::nearbyint(n);
  // Durations typed in hours or minutes reach seconds with rounding (0.1 h may be a hair above
  // 360 s), so whole means whole to rounding.
  if (!(std::abs(n - whole) <= 1e-9 * whole) || whole > 1e7) return -1;
  return static_cast<int>(whole);
}

TIntervalLabel IntervalLabel(double stormDuration, double timeStep) {
  if (!(timeStep > 0) || !std::isfinite(stormDuration)) return {};
  const int whole = WholeIntervalCount(stormDuration, timeStep);
  const std::string count = whole >= 0 ? IntToStr(whole) : FloatToStrG(stormDuration / timeStep);
  return {"Number of Intervals = " + count, whole >= MinMassCurveIntervals};
}

std::string IdfRangeText(const TIDFdata& idf, const TProject& project) {
  const TUnit& unit = DurationUnit(project);
  std::string text = "\rIDF Duration Range =  " + unit.FormatValue(idf.MinDuration(), true) +
                     " to " + unit.FormatValue(idf.MaxDuration(), true);
  if (idf.Smoothed) text += " (Smoothed)";
  return text;
}

std::string IdfMaximumText(const TIDFdata& idf, const TProject& project) {
  return "Maximum= " + DurationUnit(project).FormatValue(idf.MaxDuration(), true);
}

std::vector<int> AlternatingBlockPositions(int n, int peakPosition) {
  enum class TFill { Alternate, Forward, Backward } fill = TFill::Alternate;
  std::vector<int> positions;
  for (int k = 1; k <= n; ++k) {
    int position = 0;
    if (fill == TFill::Alternate) {
      if (k % 2 == 1) {
        position = peakPosition - (k - 1) / 2;
        if (position < 1) fill = TFill::Forward;  // no room left before the peak
      } else {
        position = peakPosition + k / 2;
        if (position > n) fill = TFill::Backward;  // no room left after the peak
      }
    }
    if (fill == TFill::Forward) position = k;
    if (fill == TFill::Backward) position = n - k + 1;
    if (position < 1 || position > n) throw InternalError("Invalid index");
    positions.push_back(position);
  }
  return positions;
}

TDynamicRealArray BuildMassCurve(const TIDFdata& idf, const std::string& event,
                                 const TMassCurveOptions& options, int n, const TProject& project) {
  const double duration = options.StormDuration;
  const double step = duration / n;
  // Halves go to the even neighbour, as everywhere in the program.
  const int peakPosition = static_cast<int>(std::nearbyint(options.PeakTime / step));

  TDynamicRealArray blocks;  // by rank
  double previous = 0;
  for (int k = 1; k <= n; ++k) {
    const double t = k * step;
    const double depth = idf.SmoothedIntensity(event, options.Smoothing, t, duration) * t;
    const double block = depth - previous;
    if (!(block >= 0))
      throw Exception("Invalid IDF data: " + idf.FileName + "\r\r" + event +
                          " depth decreases at " + project.GetUnit("RealTime").FormatValue(t, true),
                      HelpDepthDecreases);
    blocks.push_back(block);
    previous = depth;
  }

  TDynamicRealArray placed(static_cast<std::size_t>(n) + 1, 0.0);
  const std::vector<int> positions = AlternatingBlockPositions(n, peakPosition);
  for (int k = 1; k <= n; ++k)
    placed[static_cast<std::size_t>(positions[static_cast<std::size_t>(k - 1)])] =
        blocks[static_cast<std::size_t>(k - 1)];
  TDynamicRealArray mass(placed.size(), 0.0);
  for (std::size_t i = 1; i < placed.size(); ++i) mass[i] = mass[i - 1] + placed[i];
  const double total = mass.back();
  if (!(total > 0) || !std::isfinite(total)) throw InternalError("Incomplete mass curve");
  for (double& value : mass) value /= total;
  return mass;
}

std::string RainfallBaseName(const TIDFdata& idf, const TMassCurveOptions& options) {
  const double duration = options.StormDuration;
  std::string name = idf.FileName + " ";
  if (duration < 10 * Hour) name += " ";
  name += Hours(duration) + "-hr";
  if (std::abs(options.PeakTime - duration / 2) > PeakTolerance)
    name += " P" + Hours(options.PeakTime);
  name += " S" + IntToStr(options.Smoothing);
  if (idf.Smoothed) name += "P";
  return name;
}

std::string RainfallFileName(const std::string& baseName, const std::string& event,
                             bool separateFiles) {
  std::string name = baseName;
  if (separateFiles) {
    const int blanks = EventNameWidth - static_cast<int>(event.size());
    if (blanks > 0) name += std::string(static_cast<std::size_t>(blanks), ' ');
    name += event;
  }
  // Names come from the IDF file: none may reach another folder.
  return SafeFileName(name);
}

void AppendRainfallHead(TStringList& lines, const TIDFdata& idf, const TMassCurveOptions& options,
                        const std::string& fileName) {
  lines.push_back("// Pluvexis rainfall file generated from IDF data by Pluvexis " +
                  FullVersionText());
  if (!options.SeparateFiles)
    lines.push_back("// This multi-event file requires Pluvexis 10.0 or later!");
  lines.push_back(options.Smoothing == 1
                      ? "// Data smoothing has been applied as noted by \"S\" value below"
                      : "// Data smoothing has NOT been applied (S0)");
  if (idf.Smoothed) lines.push_back("// Original data was already smoothed (SxP)");
  lines.push_back("");
  lines.push_back("Name= " + fileName);
  lines.push_back("Comment= " + idf.Comment);
  lines.push_back("Duration= " + Hours(options.StormDuration));
  lines.push_back("Smoothing= False");
  lines.push_back("DepthUnits= " + idf.DepthUnitName);
}

void AppendRainfallCurve(TStringList& lines, const TIDFdata& idf, const std::string& event,
                         const TMassCurveOptions& options, const TDynamicRealArray& massCurve) {
  lines.push_back("");
  if (!options.SeparateFiles) lines.push_back("Curve= " + event);
  // The depth of the whole storm, unsmoothed, back in the IDF file's depth unit.
  const double depth = idf.Intensity(event, options.StormDuration) * options.StormDuration;
  lines.push_back("StormDepth= " + FloatToStrG(depth * idf.DepthFactor));
  const std::string key = "Depth=";
  std::string line = key;
  for (double value : massCurve) {
    line += " " + FloatToStrG(value);
    if (line.size() > MaxLineLength) {
      lines.push_back(line);
      line = key;
    }
  }
  if (line != key) lines.push_back(line);
}

std::string RainfallSourcesPage() { return HelpPagesFolder() + RainfallSourcesFile; }

void OpenRainfallSourcesPage() {
  const std::string page = RainfallSourcesPage();
  if (!FileExists(page))
    ShowMessageDlg("Help page not found:\r" + page, mtError, mbOK);
  else if (!PlatformServices().Shell->ShellOpen(page))
    ShowMessageDlg("Unable to open the help page:\r" + page, mtError, mbOK);
}

TMassCurveResult CreateMassCurves(const TProject& project, const TIDFdata* idf,
                                  const TStringList& events, const TMassCurveOptions& options,
                                  const TMassCurveFields& fields) {
  if (!idf) throw EInputError("No rainfall file selected", fields.IdfFile, -1, -1, 0);
  TMassCurveResult result;
  const double longest = std::nearbyint(idf->MaxDuration());
  if (longest < options.StormDuration) {
    ShowMessageDlg("Maximum duration supported by this rainfall is " +
                       DurationUnit(project).FormatValue(idf->MaxDuration(), true),
                   mtInformation, mbOK);
    return result;
  }
  const int n = CheckOptions(options, fields);

  // A project never saved has no folder of its own: its files go where new projects go.
  std::string projectFolder = project.Path;
  if (projectFolder.empty())
    projectFolder = IncludeTrailingSlash(NativeFileName(Settings().ProjPath));
  result.Folder = options.ToRainfallFolder ? GetRainfallFolder() : projectFolder;
  result.BaseName = RainfallBaseName(*idf, options);

  TRainfallWriter writer(result.Folder, options.SeparateFiles);
  TStringList lines;
  std::string fileName;
  // False once the user cancels: the run ends without its summary.
  const auto save = [&] {
    const bool goOn = writer.Save(fileName, lines);
    result.Files = writer.Written;
    result.Cancelled = !goOn;
    lines.clear();
    return goOn;
  };
  for (const std::string& event : events) {
    const TDynamicRealArray massCurve = BuildMassCurve(*idf, event, options, n, project);
    ++result.Curves;
    fileName = RainfallFileName(result.BaseName, event, options.SeparateFiles);
    if (lines.empty()) AppendRainfallHead(lines, *idf, options, fileName);
    AppendRainfallCurve(lines, *idf, event, options, massCurve);
    if (options.SeparateFiles && !save()) return result;
  }
  if (!options.SeparateFiles && result.Curves > 0 && !save()) return result;
  ShowMessageDlg(IntToStr(result.Curves) + " Mass Curves created from " + idf->FileName +
                     "\r\rStored in " + IntToStr(result.Files) + " file(s) " + result.BaseName +
                     "\r\r" + result.Folder,
                 mtInformation, mbOK | mbYesToAll);
  return result;
}
