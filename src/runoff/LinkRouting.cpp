// Link nodes in a calculation: the source hydrograph of the run, and each step's primary and
// secondary outflow and elevation.
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "project/Project.h"
#include "runoff/ExtData.h"
#include "runoff/Link.h"

namespace {

// What is left of a slice volume below this is nothing (calculation volume units).
constexpr double SliceVolumeTolerance = 1e-6;

// The volume of a series from a to b (s), read as it is read between its ordinates: linear from
// its first to its last, nothing outside them.
double VolumeBetween(const THydro& hydro, double a, double b) {
  const int32_t n = hydro.Count();
  const double t0 = hydro.T0(), dt = hydro.Dt();
  if (n < 2 || !(dt > 0)) return 0;
  a = std::max(a, t0);
  b = std::min(b, t0 + (n - 1) * dt);
  double volume = 0;
  for (auto i = static_cast<int32_t>(std::floor((a - t0) / dt)); a < b && i < n - 1; ++i) {
    const double start = t0 + i * dt;
    const double end = std::min(b, start + dt);
    if (end <= a) continue;
    const double low = hydro.GetValue(i), slope = (hydro.GetValue(i + 1) - low) / dt;
    volume += (end - a) * (low + slope * ((a + end) / 2 - start));
    a = end;
  }
  return volume;
}

// A source given at shorter steps than the run's, on the run's time grid: each ordinate the mean
// flow over the step around it, so that the run takes in the source's whole volume. Read at the
// ordinates' times alone, a step would miss or count twice what lies between them.
std::unique_ptr<THydro> OnRunGrid(const THydro& source, double t0, double dt, int32_t count) {
  auto grid = std::make_unique<THydro>("Source");
  grid->SetT0(t0);
  grid->SetDt(dt);
  grid->SetLength(count);
  for (int32_t k = 0; k < count; ++k) {
    const double t = t0 + k * dt;
    grid->SetValue(k, VolumeBetween(source, t - dt / 2, t + dt / 2) / dt);
  }
  return grid;
}

}  // namespace

void TLink::Calculate(const TCalcStep& call) {
  TNode::Calculate(call);
  if (call.Initial) {
    BuildSource();
    FRunElevTable = CurrentElevationTable();
    FVolumeIndex = -1;
    FVolumeSum = 0;
    FInflowRead.assign(static_cast<std::size_t>(std::max(0, GetOutflow(1).Count())), 0.0);
  }
  // Under Sim-Route the first step's inflow index is -1, so the whole source goes in then. Every
  // later step zeroes its ordinate and sums it again before this adds the source's share, as the
  // final call does the last ordinate too.
  const THydro& source = FRunSource ? *FRunSource : *Source;
  Inflow->AddHydro(source, call.Step < 0 ? -1 : call.InflowStep);
  if (call.EndInflowStep >= 0) Inflow->AddHydro(source, call.EndInflowStep);
  if (call.Initial && Inflow->Count() == 0) AddMessage("[43] Hint: Has no inflow (Outflow=Zero)");

  if (call.Step < 0) {
    // Every step of the run, so the elevation series is complete even without any inflow.
    const int32_t steps = GetOutflow(1).Count();
    for (int32_t k = 0; k < steps; ++k) ComputeStep(k, k);
  } else {
    ComputeStep(call.InflowStep, call.Step);
  }
  // The source's area reaches the outflow like the areas of upstream nodes.
  if (call.Final) {
    Inflow->AddArea(Source->Area());
    // A table or file of its own is a sampled hydrograph, smoothed as such, and so is the inflow
    // it joins.
    if (source.Count() > 0 && !source.PiecewiseLinear()) Inflow->SetPiecewiseLinear(false);
    // Each ordinate out is the inflow's, cut, capped, scaled, split or read a lag later on the
    // straight line between two: an inflow of straight lines lets out straight lines, and its
    // printed peak is its largest ordinate as the inflow's is.
    for (const TOutflow& way : Outflows)
      if (THydro* outflow = way.Hydro.IfMade()) outflow->SetPiecewiseLinear(Inflow->PiecewiseLinear());
    KeepWhatItStillCarries();
  }
}

// Under Sim-Route each outflow reads the inflow a step late, and a lag reads it a lag late: the
// inflow of the last step or lag has not come out when the run ends, nor what a lag of no whole
// number of steps read before the first ordinate, where the series is nothing. What came in less
// what the outflows read is in the link then, so its books close on its end storage.
void TLink::KeepWhatItStillCarries() {
  const int32_t count = std::min(Inflow->Count(), static_cast<int32_t>(FInflowRead.size()));
  double cameIn = 0, read = 0;
  for (int32_t k = 0; k < count; ++k) {
    cameIn += Inflow->GetValue(k);
    read += FInflowRead[static_cast<std::size_t>(k)];
  }
  HeldPastEnd += (cameIn - read) * Inflow->Dt();
}

void TLink::BuildSource() {
  Source = std::make_unique<THydro>("Source");
  SourceEvent.clear();
  SourceComment.clear();
  if (LinkType == TLinkType::Manual) {
    if (const THydro* table = CurrentManualHydrograph()) Source->CopyFrom(*table, true);
  } else if (LinkType == TLinkType::File) {
    const std::string event = Project->CurrentEventName();
    const TExtData data(File, *Project);
    const THydro& hydro = data.FindHydro(FileHydro, event);
    Source->CopyFrom(hydro, true);
    SourceEvent = FileHydro == MultiEventName ? event : hydro.EventName();
    SourceComment = data.Comment;
  }
  Source->SetT0(Source->T0() * TimeMult);
  Source->SetDt(Source->Dt() * TimeMult);
  FRunSource.reset();
  if (Source->Count() > 1 && Source->Dt() > 0 && Source->Dt() < Project->TimeInc)
    FRunSource = OnRunGrid(*Source, Project->TimeSpanStart, Project->TimeInc, Project->NumSteps());
}

void TLink::ComputeStep(int32_t i, int32_t k) {
  THydro& primary = GetOutflow(1);
  const double dt = primary.Dt();
  const double t = primary.TimeAt(k);
  const double inflow =
      TimeLag > 0 ? Inflow->ValueAt(Inflow->TimeAt(i) - TimeLag) : Inflow->GetValue(i);
  if (k >= 0 && static_cast<std::size_t>(k) < FInflowRead.size())
    FInflowRead[static_cast<std::size_t>(k)] = inflow;

  double q = std::max(0.0, inflow - Threshold);
  if (FlowLimit > 0) q = std::min(FlowLimit, q);
  q *= DischMult;
  // Start and end act on the interval from t to t + dt: a cut interval passes its share.
  if (TimeStart > 0) {
    const double wait = TimeStart - t;
    if (wait >= dt)
      q = 0;
    else if (wait > 0)
      q *= 1 - wait / dt;
  }
  if (TimeEnd > 0) {
    const double left = TimeEnd - t;
    if (left <= 0)
      q = 0;
    else if (left < dt)
      q *= left / dt;
  }
  if (SliceVol > 0) {
    const double rest = SliceVol - PrimaryVolumeBefore(k);
    q = rest <= SliceVolumeTolerance ? 0 : std::min(q, rest / dt);
  }

  primary.SetValue(k, q);
  if (IsDiverting()) GetOutflow(2).SetValue(k, std::max(0.0, inflow - q));
  Elevation->SetValue(k, ElevationAt(k, FRunElevTable));
}

// Kept as a running sum, so a slice costs one addition a step; a step computed again (the
// sub-intervals of dynamic routing) reuses the sum up to the step before it.
double TLink::PrimaryVolumeBefore(int32_t k) {
  const THydro& primary = GetOutflow(1);
  const int32_t last = std::min(k - 1, primary.Count() - 1);
  if (last < 0) return 0;
  if (FVolumeIndex > last) {
    FVolumeIndex = -1;
    FVolumeSum = 0;
  }
  while (FVolumeIndex < last) FVolumeSum += primary.GetValue(++FVolumeIndex);
  return FVolumeSum * primary.Dt();
}

double TLink::ElevationAt(int32_t k) const {
  return ElevationAt(k, ElevTables.Count() > 0 ? CurrentElevationTable() : nullptr);
}

// The time of ordinate k on the project's grid, which every run's series use; so the initial
// elevation asked for before the link's own series are reset has the right time too.
double TLink::ElevationAt(int32_t k, const THydro* table) const {
  const double t = Project->TimeAtStep(k);
  if (ElevTables.Count() > 0) return table ? table->ValueAt(t) : 0;
  if (TideCycle != 0)
    return TideMin + (std::cos(2 * std::numbers::pi * (t - TideStart) / TideCycle) + 1) / 2 *
                         (TideMax - TideMin);
  return TideMax;
}
