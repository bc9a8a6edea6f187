// What a routed reach says about its run: the result queries, the end-of-run hints and warnings,
// the check of the receiving node's stage against the reach's inlet, outlet and banks, the two
// listing texts and the reach columns of the all-nodes table.
#include "routing/Reach.h"

#include <algorithm>
#include <cmath>

#include "project/Csv.h"
#include "project/Hydro.h"
#include "project/Mesg.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "project/Uunits.h"

namespace {

// The larger of two (exceedance, time) pairs; the first one on a tie.
struct TExceedance {
  double Value = 0;
  double Time = 0;
  void Take(double value, double time) {
    if (value <= Value) return;
    Value = value;
    Time = time;
  }
};

}  // namespace

// ---- Result queries ----

double TReach::PeakDepth() {
  const double depth = std::max(0.0, PeakElevation() - InletInvert);
  return IsPipe() ? std::min(depth, PipeRise(Shape)) : depth;
}

double TReach::AvgTravelTime() const { return AvgVelocity > 0 ? Length / AvgVelocity : 0; }

double TReach::MinTravelTime() const { return MaxVelocity > 0 ? Length / MaxVelocity : 0; }

TPipeShapeText TReach::ShapeText(bool markWidthHeight) const {
  return PipeShapeText(Shape, *Project, markWidthHeight);
}

std::string TReach::PctCapacityText() const {
  if (PctCapacity == CapacityNotApplicable) return "n/a";
  return FloatToStrG(PctCapacity) + "%";
}

std::string TReach::PeakStorageLine() {
  const THydroStat peak = Storage->GetSmoothPeak();
  return "Peak Storage= " + VolumeUnit().FormatValue(peak.Value, true) + " @ " +
         Project->GetUnit("RealTime").FormatValue(peak.Time, true);
}

std::string TReach::DetainedLine() {
  const THydro* detained = Detained.IfMade();
  const TUnit& volume = VolumeUnit();
  if (!detained || detained->Count() == 0 || !(MaxDetained > volume.HalfResolution())) return {};
  const THydroStat peak = detained->GetPeak();
  // Held back most as its books end: the peak is there, half a step after the last ordinate.
  const double time =
      HeldAtEnd > peak.Value ? detained->TimeAt(detained->Count() - 1) + detained->Dt() / 2 : peak.Time;
  return "Peak Detained= " + volume.FormatValue(MaxDetained, true) + " @ " +
         Project->GetUnit("RealTime").FormatValue(time, true) +
         ",  beyond its Full Storage= " + volume.FormatValue(CapacityRow.Storage, true);
}

// ---- End of the run ----

void TReach::AddEndOfRunMessages() {
  const TProject& project = *Project;
  const TUnit& elevUnit = project.GetUnit("Elev");
  const double tolerance = elevUnit.HalfResolution();
  const double inflowPeak = Inflow->GetSmoothPeak().Value;

  const double first = Inflow->GetValue(0);
  if (std::min(first - BaseFlow, first) > inflowPeak / 1000 && Inflow->T0() > 0)
    AddMessage("[82] Warning: Early inflow requires earlier time span");

  const double peakDepth = PeakDepth();
  const double beyondFull = peakDepth - FullDepth();
  if (beyondFull > tolerance)
    AddMessage("[91] Warning: Storage range exceeded by " + MesgQuantity(elevUnit, beyondFull));

  // A reach that carries nothing when full (flat or adverse) has no capacity to compare with.
  if (CapacityRow.Flow > 0) {
    PctCapacity = RoundToPowerOf10(0, inflowPeak / CapacityRow.Flow * 100);
    if (PctCapacity > 100 && !Overflow)
      AddMessage("[55] Hint: Peak inflow is " + FloatToStrG(PctCapacity) +
                 "% of Manning's capacity");
  } else {
    PctCapacity = CapacityNotApplicable;
  }

  const double aboveFlood = peakDepth - FloodDepth;
  if (aboveFlood > tolerance && FloodDepth > 0)
    AddMessage("[58] Hint: Peaked " + MesgQuantity(elevUnit, aboveFlood) +
               " above defined flood level");

  const TUnit& volumeUnit = project.VolumeUnit();
  // A pipe still full as the run ends holds water back then too, which its storage at the end
  // counts: the engineer learns how much of the storm has not come out.
  if (MaxDetained > volumeUnit.HalfResolution()) {
    std::string held;
    if (HeldAtEnd > volumeUnit.HalfResolution())
      held = ", " + MesgQuantity(volumeUnit, HeldAtEnd) + " still held at end";
    AddMessage("[76] Warning: Detained " + MesgQuantity(volumeUnit, MaxDetained) + held +
               " (Pond w/culvert advised)");
  }

  WarnRoutingScale();

  const THydro& primary = GetOutflow(1);
  WarnQoutExceedsQin(primary.GetSmoothPeak().Value);
  const double allowed = std::max(1.0, Inflow->GetOscillations().Value) + (IsPipe() ? 2 : 0);
  WarnOscillations(allowed, primary.GetOscillations().Value);
}

// ---- The receiving node's stage ----

void TReach::CheckDownstream(TStringList& messages, int outflowIndex, TNode& downstream) {
  TNode::CheckDownstream(messages, outflowIndex, downstream);
  if (!IsDescribed() || InletInvert == 0) return;
  const double full = FullDepth();
  if (full == 0) return;
  const TProject& project = *Project;
  const double tolerance = project.GetUnit("Elev").HalfResolution();
  const std::string label = GetLabel();
  const auto at = [&](double value, double time) {
    return project.FormatWithUnit("Elev", true, value) + " @ " +
           project.FormatWithUnit("RealTime", true, time);
  };

  // The last ordinate is left out: a receiving stage may rise there only because the span ends.
  TExceedance inlet, outlet;
  const THydro& own = *Elevation;
  const THydro& theirs = *downstream.Elevation;
  // Read as one array: a reach's own elevations are kept as stage rows once its run has ended,
  // and worked out one by one they would cost more than the comparison.
  const double* ownStored = own.StoredValues();
  TDynamicRealArray ownCopy;
  if (!ownStored) {
    ownCopy = own.Values();
    ownStored = ownCopy.data();
  }
  for (int32_t k = 0; k + 1 < own.Count(); ++k) {
    const double e = ownStored[k];
    const double E = theirs.GetValue(k);
    inlet.Take(E - e, own.TimeAt(k));
    outlet.Take(E - (e - InletInvert + OutletInvert), own.TimeAt(k));
  }
  if (inlet.Value > tolerance) {
    messages.push_back("[63] Warning: Exceeded " + label + " INLET depth by " +
                       at(inlet.Value, inlet.Time));
  } else if (outflowIndex == 1 && !UsesDownstreamStage(false)) {
    if (outlet.Value > tolerance) {
      messages.push_back("[62] Hint: Exceeded " + label + " OUTLET depth by " +
                         at(outlet.Value, outlet.Time));
    } else {
      const THydroStat peak = theirs.GetPeak();
      const double aboveInvert = peak.Value - OutletInvert;
      if (aboveInvert > tolerance)
        messages.push_back("[61] Hint: Exceeded " + label + " outlet invert by " +
                           at(aboveInvert, peak.Time));
    }
  }
  if (!IsPipe()) {
    const double aboveBank = downstream.PeakElevation() - (full + OutletInvert);
    if (aboveBank > tolerance)
      messages.push_back("[64] Warning: Exceeded " + label + " outlet bank by " +
                         at(aboveBank, downstream.PeakElevationTime()));
  }
}

// ---- Listing texts and the all-nodes table ----

std::string TReach::GetListingResults() {
  if (!IsDescribed()) return {};
  const TProject& project = *Project;
  const double flowDepth = PeakDepth() - ReachPipeFill(*this);
  return "Avg. Flow Depth=" + project.FormatWithUnit("FlowDepth", true, flowDepth) +
         "   Max Vel=" + project.FormatWithUnit("FlowVel", true, MaxVelocity);
}

std::string TReach::GetListingDescription() {
  if (!IsDescribed()) return {};
  const TProject& project = *Project;
  std::string text;
  if (IsPipe()) {
    const TPipeShapeText shape = ShapeText(false);
    text = shape.Size + shape.ShapeName + " Pipe" + shape.FillText;
  }
  if (DischMult != 1) text += " x " + project.GetUnit("DischMult").FormatValue(DischMult, false);
  if (Mannings.N > 0) text += "   n=" + project.FormatWithUnit("n", true, Mannings.N);
  text += "   L=" + project.FormatWithUnit("ReachLen", true, Length);
  const double slope = Slope();
  if (slope != 0) text += "   S=" + project.FormatWithUnit("SlopeA", true, slope);
  text += "   Capacity=" + project.FormatWithUnit("Flow1", true, CapacityRow.Flow);
  return Trim(text);
}

void TReach::ExportRow(std::string& line, bool heading, bool allColumns, bool commonOnly) {
  const std::size_t start = line.size();
  TNode::ExportRow(line, heading, allColumns, commonOnly);
  if (line.size() == start || commonOnly) return;
  const TProject& project = *Project;
  const auto column = [&](const char* title, const TUnit& unit, double value) {
    AppendCsvUnitColumn(line, heading, title, unit, value);
  };
  const auto unit = [&](const char* name) -> const TUnit& { return project.GetUnit(name); };
  // Values are only worked out for a value line; the slope raises for a reach without length.
  const bool values = !heading && IsDescribed();
  column("Avg. Depth", unit("FlowDepth"), heading ? 0 : PeakDepth());
  column("Max. Velocity", unit("FlowVel"), MaxVelocity);
  column("Max. Detained", project.VolumeUnit(), MaxDetained);
  column("Inlet Invert", unit("Elev"), InletInvert);
  column("Outlet Invert", unit("Elev"), OutletInvert);
  column("Diameter", unit("Diam"), Shape.Diam);
  column("Width", unit("Diam"), Shape.Width);
  column("Height", unit("Diam"), Shape.Height);
  column("Fill", unit("Diam"), ReachPipeFill(*this));
  column("Parabolic Width", unit("BoxDim"), TopWidth);
  column("Bottom Width", unit("BoxDim"), BotWidth);
  column("Channel Depth", unit("BoxDim"), Depth);
  column("Left Side Slope", unit("SideZ"), SideZLeft);
  column("Right Side Slope", unit("SideZ"), SideZRight);
  column("n", unit("n"), Mannings.N);
  column("Length", unit("ReachLen"), Length);
  column("Slope", unit("SlopeA"), values ? Slope() : 0);
  column("Discharge Multiplier", unit("DischMult"), DischMult);
  column("Capacity", unit("Flow1"), values ? CapacityRow.Flow : 0);
}
