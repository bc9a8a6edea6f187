// The hints and warnings a pond adds to its messages at the end of a run, with its peaks: early
// inflow, flood elevation, submerged devices, gaps and limits of the defined storage, exceeded
// device rises.
#include "routing/Pond.h"

#include <algorithm>
#include <cmath>

#include "project/Hydro.h"
#include "project/Mesg.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Uunits.h"
#include "routing/StepScale.h"

namespace {

// A peak outflow this many times what came in and the start could release is worth a warning:
// below it lie the interpolation of the routing tables, and the rounding of a ratio shown to two
// decimals.
constexpr double OvershootWarned = 1.01;

std::string Numbered(const std::string& text, int index) { return text + IntToStr(index + 1); }

}  // namespace

void TPond::AddEndOfRunMessages() {
  const TUnit& elevUnit = Project->GetUnit("Elev");
  const double tolerance = elevUnit.HalfResolution();
  const auto withUnit = [&elevUnit](double value) { return MesgQuantity(elevUnit, value); };
  const double peak = PeakElevation();
  const double foot = LengthUnitInFeet();

  const double firstInflow = Inflow->GetValue(0);
  if (std::min(firstInflow - BaseFlow, firstInflow) > Inflow->GetSmoothPeak().Value / 1000 &&
      Inflow->T0() > 0)
    AddMessage("[82] Warning: Early inflow requires earlier time span");

  // Net flows of the nodes after this one may still change the series the detention times
  // come from: those are worked out now, as the run leaves them.
  FDetentionDue = true;
  if (Project->NetFlows && UsesSimRoute()) DetentionTimes();
  ComputePeaks();

  if (Storages.empty() && FloodElev == 0)
    AddMessage("[57] Hint: Peaked at " + withUnit(peak) + " (Flood elevation advised)");

  if (!UsesDownstreamStage(false)) {
    for (int n = 0; n < DeviceCount(); ++n) {
      const TDevice& device = *Devices[n];
      const int outflow = device.Routing < 0 ? device.OutflowReached : device.Routing;
      if (device.UsesTailwater() || outflow < 1 || outflow >= OutflowCount) continue;
      const TTailwaterSetting tailwater = GetTailwater(outflow);
      double excess = 0;
      if (tailwater.Mode == TTailwaterMode::FixedElevation)
        excess = tailwater.Value - device.Invert();
      else if (tailwater.Mode == TTailwaterMode::BelowHeadwater)
        excess = peak - tailwater.Value - device.Invert();
      else
        continue;
      if (excess > tolerance)
        AddMessage(Numbered("[77] Warning: Manual tailwater submerged device #", n) + " by " +
                   withUnit(excess));
    }
  }

  bool overtopped = false;  // the level reached the top of the storage
  if (!Storages.empty()) {
    const TStorageRange range = StorageRange();
    overtopped = peak > range.Top - tolerance;
    for (int n = 0; n < StorageCount(); ++n) {
      const TChamber& element = *Storages[n];
      const double top = element.Top();
      if (element.IsEmbedded() || top >= range.Top) continue;
      const bool bridged = std::any_of(Storages.begin(), Storages.end(), [top](const auto& other) {
        return !other->IsEmbedded() && other->Bottom() <= top && other->Top() > top;
      });
      if (!bridged)
        AddMessage(Numbered("[42] Hint: Gap in defined storage above volume #", n) + " at " +
                   withUnit(top));
    }
    for (int n = 0; n < DeviceCount(); ++n)
      if (FedDeviceCount(n) == 0 && Devices[n]->InletInvert() < range.Bottom - 0.001 * foot)
        AddMessage(Numbered("[44] Hint: Outlet device #", n) + " is below defined storage");
    for (int n = 0; n < DeviceCount(); ++n)
      if (Devices[n]->InletInvert() > range.Top - tolerance)
        AddMessage(Numbered("[92] Warning: Device #", n) + " is above defined storage");
    if (peak > range.Top + tolerance)
      AddMessage("[93] Warning: Storage range exceeded by " + withUnit(peak - range.Top));
  }

  for (const auto& device : Devices) device->AddRunMessages(elevUnit);

  for (int n = 0; n < DeviceCount(); ++n) {
    const TDevice& device = *Devices[n];
    const double top = device.TopElevation();
    if (device.Rise() <= 0 || top >= peak) continue;
    const bool continued = std::any_of(Devices.begin(), Devices.end(), [&](const auto& other) {
      return other.get() != &device && other->Routing == device.Routing &&
             std::fabs(other->InletInvert() - top) <= 0.01 * foot;
    });
    if (continued) continue;
    if (device.DeviceType == TDeviceType::Channel)
      AddMessage(Numbered("[96] Warning: Channel Outlet #", n) + " depth exceeded by " +
                 withUnit(peak - top));
    else
      AddMessage(Numbered("[95] Warning: Outlet Device #", n) + " rise exceeded");
  }

  if (FloodElev != 0 && peak - FloodElev > tolerance)
    AddMessage("[58] Hint: Peaked " + withUnit(peak - FloodElev) + " above defined flood level");

  // No pond lets out more than comes in and what it held at the start can release: a step that
  // does has overshot, whatever its method. Where the level reached the top of the storage, no
  // storage is left to hold the inflow back there, and a shorter step follows that closer: the
  // overtopping is the cause, not the step.
  const double release = Inflow->GetPeak().Value + StartRelease;
  const double overshoot = release > 0 ? OutflowTotal->GetPeak().Value / release : 0;
  if (overshoot >= OvershootWarned)
    AddMessage("[94] Warning: Peak outflow " + FloatToStrF(overshoot, 2) + " x peak inflow" +
               (StartRelease > 0 ? " and start release" : "") +
               (overtopped ? " (storage range exceeded)" : " (smaller dt advised)"));

  if (UsesSimRoute()) WarnRiseAgainstStep(*this, *OutflowTotal, Inflow->Dt());

  SwitchCountAtEnd = SwitchCount;
  const THydroStat outflowPeak = OutflowTotal->GetSmoothPeak();
  if (outflowPeak.Index > 0 && SwitchCount == 0) WarnQoutExceedsQin(outflowPeak.Value);
  WarnOscillations(Inflow->GetOscillations().Value + 2 + SwitchCountAtEnd,
                   OutflowTotal->GetOscillations().Value);
}
