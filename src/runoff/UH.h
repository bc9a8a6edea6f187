// Dimensionless unit hydrograph files (.puh): the intensity points read into a piecewise
// quadratic S-curve over the time base, with its base ratio and peak rate factor.
#pragma once

#include <cstddef>
#include <string>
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

class TUnitHydro {
public:
  // Reads the named file (LoadUnitHydroFile). A fault in its values, or values that enclose no
  // volume (all zero), raises "Invalid unit hydrograph: " + name + "\r" + the reason (help 9610).
  TUnitHydro(const std::string& name, const TProject& project);
  // The same from lines already read.
  TUnitHydro(const std::string& name, const TStringList& lines);

  // Cumulative share of the volume at x, the fraction of the time base: 0 before the start,
  // 1 from the end on.
  double SCurve(double x) const;
  // Rate at x per unit of time to peak (the S-curve's slope divided by the base ratio); 0 outside
  // the time base.
  double Ordinate(double x) const;
  // K: the rate at the peak when trueK, else twice the share of the volume before the peak.
  // peakFactor = 645.333 K (square feet per square mile over inches per foot, per hour).
  void PeakFactor(bool trueK, double& k, double& peakFactor) const;
  // The number of intensity values read + " Intensity Points".
  std::string Description() const;

  // c0 + c1 x + c2 x^2 over one interval, x being the fraction of the whole time base.
  struct TPiece {
    double C0 = 0, C1 = 0, C2 = 0;
  };

  std::string Name;
  std::string Comment;
  double BaseRatio = 1;  // time base / time to peak
  std::vector<TPiece> Pieces;

private:
  void ReadLines(const TStringList& lines);
  void BuildPieces(const std::vector<double>& values);
  // The interval holding x, or -1 outside the time base.
  long PieceIndex(double x) const;
};
