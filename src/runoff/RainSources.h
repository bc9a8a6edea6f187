// Rainfall files from IDF data: synthetic storms built from the events of an IDF file by the
// alternating block method, named and written as rainfall files (.pxr) that the runoff methods
// read like any other.
#pragma once

#include <string>
#include <vector>

#include "project/PXTypes.h"
#include "project/TextLines.h"

class TProject;
class TIDFdata;

// The choices of a conversion, as the dialog's Options tab holds them.
struct TMassCurveOptions {
  double StormDuration = 86400;   // s: D
  double PeakTime = 43200;        // s: P, from the storm's start
  double TimeStep = 360;          // s: the width of one block
  int Smoothing = 1;              // 0 none, 1 the 3-point log-log smoothing
  bool ToRainfallFolder = false;  // else the project's folder
  bool SeparateFiles = false;     // else one combined file with a curve per event
};

// The fields an input error names, so the dialog can show it on its own field (none may be set).
struct TMassCurveFields {
  TFocusTarget* IdfFile = nullptr;
  TFocusTarget* StormDuration = nullptr;
  TFocusTarget* PeakTime = nullptr;
  TFocusTarget* TimeStep = nullptr;
};

// Fewer blocks than this make no useful storm.
constexpr int MinMassCurveIntervals = 10;

// D / time step when it is whole (to rounding); -1 otherwise.
int WholeIntervalCount(double stormDuration, double timeStep);

// "Number of Intervals = " + D / time step, and whether that count is whole and at least
// MinMassCurveIntervals; empty and false when the time step is not above 0.
struct TIntervalLabel {
  std::string Text;
  bool Valid = false;
};
TIntervalLabel IntervalLabel(double stormDuration, double timeStep);

// "\rIDF Duration Range =  " + shortest + " to " + longest (durationUnit's format) and
// " (Smoothed)" for an already smoothed table; and "Maximum= " + longest.
std::string IdfRangeText(const TIDFdata& idf, const TProject& project);
std::string IdfMaximumText(const TIDFdata& idf, const TProject& project);

// The rank of every position (1..n) of the alternating blocks: positions[k - 1] is where the
// block of rank k (the k-th of the increments in duration order, largest first) stands. Rank 1
// stands at peakPosition, then alternately after and before it; once one side runs out, the
// rest fill the other side in order. A position outside 1..n raises "Invalid index" (internal).
std::vector<int> AlternatingBlockPositions(int n, int peakPosition);

// The dimensionless mass curve (n + 1 values from 0 to 1) of one event: the depth of each
// duration k Δt from the (smoothed) IDF intensity, its increments placed by rank around the
// block holding the peak time. A depth that falls with a longer duration raises "Invalid IDF
// data: " + file + "\r\r" + event + " depth decreases at " + time (help 9586).
TDynamicRealArray BuildMassCurve(const TIDFdata& idf, const std::string& event,
                                 const TMassCurveOptions& options, int n, const TProject& project);

// The file name every file of a run starts with: the IDF file's name, the duration in hours
// ("X 24-hr", or "X  6-hr" so names sort by duration), " P" and the peak in hours when it is not
// the middle, " S" and the smoothing, and "P" for an already smoothed table.
std::string RainfallBaseName(const TIDFdata& idf, const TMassCurveOptions& options);
// The base name, then for separate files blanks up to 8 characters of event name and the event.
// Characters that cannot stand in a file name become blanks.
std::string RainfallFileName(const std::string& baseName, const std::string& event,
                             bool separateFiles);

// The comment lines and header keys that open a rainfall file written from IDF data.
void AppendRainfallHead(TStringList& lines, const TIDFdata& idf, const TMassCurveOptions& options,
                        const std::string& fileName);
// One event: its curve name (combined files), its depth for the storm duration in the IDF
// file's depth unit, and the mass curve on "Depth=" lines of at most about 72 characters.
void AppendRainfallCurve(TStringList& lines, const TIDFdata& idf, const std::string& event,
                         const TMassCurveOptions& options, const TDynamicRealArray& massCurve);

// The shipped help page on where storm libraries, IDF tables and rainfall data come from: the
// program fetches nothing itself, so its buttons lead to the pages it ships.
std::string RainfallSourcesPage();
// Opens that page in the desktop's browser; a page missing or not opened is reported.
void OpenRainfallSourcesPage();

// What a conversion did.
struct TMassCurveResult {
  int Curves = 0;          // mass curves built
  int Files = 0;           // files written
  bool Cancelled = false;  // the user ended the run at an overwrite question
  std::string BaseName;
  std::string Folder;
};

// Creates the mass curves of the events (in list order) and writes them. Input errors raise
// EInputError naming their field: "No rainfall file selected", "Invalid Peak Time", "Number of
// intervals must be a whole number", "At least 10 intervals required", and a peak within half a
// time step of the start. A storm longer than the IDF data is reported as information and
// nothing is done. An existing file is overwritten only when the user agrees (Yes, No, Cancel,
// and "Yes To &All" for separate files); Cancel ends the run without the summary. Errors while
// building or writing raise; files written before stay. Ends with the summary message.
TMassCurveResult CreateMassCurves(const TProject& project, const TIDFdata* idf,
                                  const TStringList& events, const TMassCurveOptions& options,
                                  const TMassCurveFields& fields = {});
