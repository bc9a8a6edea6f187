// Surveyed cross-sections: the wetted stretches between ground points at a water elevation and
// the section's flow by a constant n, a composite n (Horton, Pavlovskii and Lotter, as in Chow,
// Open-Channel Hydraulics, section 6-8) or by subdividing the section, and the stage rows the
// section's breaks give.
#include "routing/Reach.h"

#include <algorithm>
#include <cmath>

#include "project/Project.h"
#include "project/Utils.h"

namespace {

constexpr int StageDataHelp = 9670;

// The wet part of the stretch from point a to point b under a water elevation.
struct TStretch {
  double Area = 0;
  double Perim = 0;
  double TopWidth = 0;  // signed like the station difference
  double N = 0;         // the n of point b
};

TStretch SegmentProps(const TReachSegment& a, const TReachSegment& b, double elevation) {
  TStretch stretch;
  stretch.N = b.Mannings.N;
  const double hi = std::max(a.Elev, b.Elev);
  const double lo = std::min(a.Elev, b.Elev);
  const double dx = b.Dist - a.Dist;
  const double dz = b.Elev - a.Elev;
  if (elevation >= hi) {
    stretch.Perim = std::sqrt(dx * dx + dz * dz);
    stretch.Area = std::fabs(dx) * (std::fabs(dz) / 2 + (elevation - hi));
    stretch.TopWidth = dx;
  } else if (elevation > lo) {
    const double h = elevation - lo;
    const double w = dx * h / (hi - lo);
    stretch.Perim = std::sqrt(w * w + h * h);
    stretch.Area = std::fabs(h * w / 2);
    stretch.TopWidth = w;
  }
  return stretch;
}

// Sums of the stretches that carry flow in one subsection.
struct TSubsection {
  double Area = 0;
  double Perim = 0;
  double TopWidth = 0;
  double N = 0;
};

}  // namespace

TStageData TReach::CompositeProps(double depth) {
  TStageData row;
  row.Depth = depth;
  const double elevation = MinElev + depth;
  const double slope = Slope();
  const TUnitsSystem units = Project->CalcSystem;

  std::vector<TStretch> stretches;
  double area = 0, perim = 0, topWidth = 0;
  for (std::size_t i = 1; i < Segments.size(); ++i) {
    const TStretch stretch = SegmentProps(Segments[i - 1], Segments[i], elevation);
    if (stretch.Perim > 0 && ManMode != TManningMode::Const && !(stretch.N > 0))
      throw Exception("Mannings flow data missing");
    area += stretch.Area;
    perim += stretch.Perim;
    topWidth += stretch.TopWidth;
    stretches.push_back(stretch);
  }

  // A composite n over the wetted stretches, from the sum of one term per stretch.
  const auto composite = [&](double (*term)(const TStretch&), double (*finish)(double sum, double A,
                                                                               double P)) {
    double sum = 0;
    for (const TStretch& stretch : stretches)
      if (stretch.Perim > 0) sum += term(stretch);
    return sum > 0 ? finish(sum, area, perim) : 0.0;
  };

  // Flow of each subsection at its own n, as the sum of a V.
  const auto subdivided = [&](bool mergeEqualN) {
    std::vector<TSubsection> parts;
    for (const TStretch& stretch : stretches) {
      if (!(mergeEqualN && !parts.empty() && parts.back().N == stretch.N)) parts.push_back({0, 0, 0, stretch.N});
      parts.back().Area += stretch.Area;
      parts.back().Perim += stretch.Perim;
      parts.back().TopWidth += stretch.TopWidth;
    }
    double flow = 0;
    for (const TSubsection& part : parts)
      flow += part.Area * ManningVelocity(units, part.Area, part.Perim, slope, part.N);
    row.Area = area;
    row.Perim = perim;
    row.TopWidth = topWidth;
    row.Flow = flow;
    row.Velocity = area > 0 ? flow / area : 0;
  };

  // The composite n of modes 0 to 3; the subdivided modes fill the row themselves.
  const auto compositeN = [&]() -> double {
    switch (ManMode) {
      case TManningMode::Const: return Mannings.N;
      case TManningMode::Horton:
        return composite([](const TStretch& s) { return s.Perim * std::pow(s.N, 1.5); },
                         [](double sum, double, double P) { return std::pow(sum / P, 2.0 / 3.0); });
      case TManningMode::Pavlovskii:
        return composite([](const TStretch& s) { return s.Perim * s.N * s.N; },
                         [](double sum, double, double P) { return std::sqrt(sum / P); });
      case TManningMode::Lotter:
        return composite(
            [](const TStretch& s) {
              return std::pow(s.Area, 5.0 / 3.0) / std::pow(s.Perim, 2.0 / 3.0) / s.N;
            },
            [](double sum, double A, double P) {
              return std::pow(A, 5.0 / 3.0) / std::pow(P, 2.0 / 3.0) / sum;
            });
      case TManningMode::Subdiv: subdivided(false); return 0;
      case TManningMode::SubdivN: subdivided(true); return 0;
    }
    throw InternalError("Unknown ManMode");
  };
  const double n = compositeN();
  const bool subdivides = ManMode == TManningMode::Subdiv || ManMode == TManningMode::SubdivN;
  // Constant n goes to Manning's formula as it is (which reports a missing n).
  if (!subdivides && perim > 0 && (ManMode == TManningMode::Const || n > 0)) {
    row.Area = area;
    row.Perim = perim;
    row.TopWidth = topWidth;
    row.Velocity = ManningVelocity(units, area, perim, slope, n);
    row.Flow = area * row.Velocity;
    row.N = n;
  }
  row.Storage = row.Area * Length;
  return row;
}

void TReach::PrepareCrossSection() {
  if (StagesValid) return;
  MinElev = MaxElev = 0;
  if (Segments.empty()) return;
  const auto [lowest, highest] = std::minmax_element(
      Segments.begin(), Segments.end(),
      [](const TReachSegment& a, const TReachSegment& b) { return a.Elev < b.Elev; });
  MinElev = lowest->Elev;
  MaxElev = highest->Elev;
  BuildCrossSectionStages();
  StagesValid = true;
}

void TReach::BuildCrossSectionStages() {
  TDynamicRealArray elevations;
  for (const TReachSegment& segment : Segments) elevations.push_back(segment.Elev);
  std::sort(elevations.begin(), elevations.end());
  elevations.erase(std::unique(elevations.begin(), elevations.end()), elevations.end());
  if (elevations.size() < 2) throw Exception("Missing cross-section data", StageDataHelp);
  SetStageCount(static_cast<int>(elevations.size()), false);
  for (std::size_t k = 0; k < elevations.size(); ++k) {
    const TStageData row = CompositeProps(elevations[k] - MinElev);
    TUserReachStage& stage = Stages[k];
    stage.Depth = row.Depth;
    stage.Area = row.Area;
    stage.Perim = row.Perim;
    stage.Disch = row.Flow;
  }
}
