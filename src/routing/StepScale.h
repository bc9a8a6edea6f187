// Whether a node's routing step is long against the node's own time scale, and the words that
// say so with the project step that would do.
#pragma once

#include <string>

class THydro;
class TProject;

// The time (s) a hydrograph takes to rise from half its peak to its peak; 0 for a hydrograph that
// never rises or peaks at its first ordinate.
double HalfRiseTime(const THydro& hydro);

// The project step (s) that routes a time scale in the given number of routing steps, where the
// routing steps over routingDt and the project over project.TimeInc (Finer Routing takes several
// routing steps a project step), rounded down to what the step's unit shows; 0 when no step
// the unit can show would do.
double AdvisedStep(const TProject& project, double scale, double stepsWanted, double routingDt);

// "dt=" and the advised step with its unit, or "a shorter dt" when none can be shown.
std::string AdvisedStepText(const TProject& project, double advised);

class TNode;

// Warns a node whose outflow rises from half its peak in fewer routing steps than follow it:
// Sim-Route's step, lagging the level, lets the peak out early and high, and Muskingum-Cunge
// and Convex move it by several percent.
void WarnRiseAgainstStep(TNode& node, const THydro& outflow, double routingDt);
