// Rainfall distribution files (.pxr): one or more dimensionless storm mass curves, and the
// cumulative rainfall of the selected curve under the working depth, duration and repetition.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "project/PXTypes.h"
#include "project/TextLines.h"

class TProject;
class TStormCurve;

// Reads "<name>.pxr" from the project's folder, else from the rainfall folder, into lines; path
// receives the file name tried last. An empty name raises "Rainfall file not specified" (help
// 9595); when neither file can be read, "Unable to open rainfall file: " + name + "\r" + the
// failure (9600). A project without a folder (never saved) has only the rainfall folder.
void LoadRainfallFile(const std::string& name, const TProject& project, TStringList& lines,
                      std::string& path);

class TStorm {
public:
  // Reads the named rainfall file (LoadRainfallFile) with curve 0 selected. Loading errors pass
  // unchanged; a fault in the file raises "Invalid rainfall file: " + name + "\r" + the reason,
  // with the line when one line is at fault (help 9590).
  TStorm(const std::string& name, const TProject& project);
  // The same from lines already read.
  TStorm(const std::string& name, TStringList lines, const TProject& project);
  ~TStorm();
  TStorm(const TStorm&) = delete;
  TStorm& operator=(const TStorm&) = delete;

  // Index -1 means the selected curve.
  int CurveCount() const { return static_cast<int>(Curves.size()); }
  std::string CurveName(int index = -1) const;
  std::string CurveDescription(int index = -1) const;
  double CurveDepth(int index = -1) const;     // internal length; 0 when the curve has none
  double CurveDuration(int index = -1) const;  // s
  int CurveIndex() const { return Selected; }
  // The comment, followed by " [Hidden]" for a hidden file.
  std::string CommentText() const;

  // Selects the first curve of that name (any case); none raises
  // "Undefined rainfall curve: " + name (help 9600).
  void SelectCurve(const std::string& name);
  // Selects a curve and takes its depth and duration as the working values, one storm.
  void SetCurveIndex(int index);
  // Default also puts back the selected curve's duration.
  void SetDurationMode(TDurationMode mode);

  // Cumulative fraction 0..1 of one storm t seconds after its start. Default and Scale stretch
  // the curve over the working duration; Trim keeps the curve's middle part as long as the working
  // duration. Raises "Storm duration is zero" (9570), "Trimmed storm cannot be longer than
  // default" (9575), and "Trimmed storm holds no rainfall" (9575) when the kept part is dry.
  double MassFractionAt(double t) const;
  // Cumulative depth (internal length) t seconds after the start of the first storm, with
  // BackToBack storms in a row; after the last it stays at BackToBack x Depth. Raises
  // "Back-to-Back storms = zero" (9580) and, for a working duration not above 0, "Storm
  // duration is zero" (9570).
  double CumulativeDepth(double t) const;

  std::string FileName;  // the name it was opened with
  std::string Comment;
  bool Hidden = false;
  double DepthFactor = 12;         // file depth units per internal length unit
  double TimeFactor = 1.0 / 3600;  // file time units per second
  double DefaultDuration = 0;      // s
  double DefaultPeakFraction = 0.5;

  // Working values, set by the project from the current rain event.
  double Depth = 0;     // internal length
  double Duration = 0;  // s
  TDurationMode DurationMode = TDurationMode::Default;
  int32_t BackToBack = 1;

private:
  void ReadLines(TStringList lines, const TProject& project);
  const TStormCurve& Curve(int index) const;
  double TrimmedFraction(double t) const;

  std::vector<std::unique_ptr<TStormCurve>> Curves;
  int Selected = 0;

  // The trimmed part, rebuilt when the working duration or the curve changes.
  struct TTrimCache {
    double Offset = 0;  // s
    double FractionAtStart = 0;
    double FractionAtEnd = 0;
    double Duration = -1;  // s; the working duration it was built for
    int Curve = -1;
  };
  mutable TTrimCache Trim;
};
