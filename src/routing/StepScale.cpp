// Routing steps against a node's own time scale.
#include "routing/StepScale.h"

#include <cmath>

#include "project/Hydro.h"
#include "project/Node.h"
#include "project/Project.h"
#include "project/Uunits.h"

double HalfRiseTime(const THydro& hydro) {
  const THydroStat peak = hydro.GetPeak();
  if (!(peak.Value > 0) || peak.Index <= 0) return 0;
  int32_t k = peak.Index;
  while (k > 0 && hydro.GetValue(k - 1) >= peak.Value / 2) --k;
  // The half peak is crossed between ordinates k - 1 and k: the rise is taken from that point.
  double half = k;
  if (k > 0) {
    const double below = hydro.GetValue(k - 1);
    const double above = hydro.GetValue(k);
    if (above > below) half = k - 1 + (peak.Value / 2 - below) / (above - below);
  }
  return (peak.Index - half) * hydro.Dt();
}

double AdvisedStep(const TProject& project, double scale, double stepsWanted, double routingDt) {
  if (!(routingDt > 0) || !(stepsWanted > 0)) return 0;
  const double wanted = scale / stepsWanted * (project.TimeInc / routingDt);
  const double resolution = project.GetUnit("TimeInc").Resolution();
  return resolution > 0 ? std::floor(wanted / resolution) * resolution : wanted;
}

std::string AdvisedStepText(const TProject& project, double advised) {
  if (!(advised > 0)) return "a shorter dt";
  return "dt=" + project.FormatWithUnit("TimeInc", true, advised);
}

namespace {

// A peak rising over this many routing steps comes out within a few percent of the one shorter
// steps converge to (as the Rational hydrograph wants Tc over eight steps); over fewer it moves
// with the step: on short ditches under small subcatchments by 5 to 10 % at a one-minute step.
constexpr double StepsPerRise = 8;

}  // namespace

void WarnRiseAgainstStep(TNode& node, const THydro& outflow, double routingDt) {
  const double rise = HalfRiseTime(outflow);
  if (!(rise > 0) || !(routingDt > 0) || rise >= StepsPerRise * routingDt) return;
  const TProject& project = *node.Project;
  node.AddMessage("[69] Warning: Outflow rises in " +
                  project.FormatWithUnit("TravTime", true, rise) + " (" +
                  AdvisedStepText(project, AdvisedStep(project, rise, StepsPerRise, routingDt)) +
                  " or less advised)");
}
