// Project calculation services the driver relies on: the run's time steps, the routing mode and
// the checks made before a run starts.
#include <cmath>

#include "project/Project.h"

namespace {

constexpr int TimeSpanHelp = 9500;
constexpr int RoutingMethodsHelp = 9510;
constexpr double MaxIntervals = 2147483646.0;

bool IsDynamic(TPondMethod method) { return method != TPondMethod::StorInd; }

bool IsDynamic(TReachMethod method) {
  switch (method) {
    case TReachMethod::DynStorInd:
    case TReachMethod::SimRoute:
    case TReachMethod::DynMuskingumCunge:
    case TReachMethod::DynConvex: return true;
    case TReachMethod::StorInd:
    case TReachMethod::StorIndTrans:
    case TReachMethod::MuskingumCunge:
    case TReachMethod::Convex: return false;
  }
  return false;
}

}  // namespace

TRoutingMode RoutingModeOf(TPondMethod method) {
  switch (method) {
    case TPondMethod::SimRoute: return TRoutingMode::Simultaneous;
    case TPondMethod::DynStorInd: return TRoutingMode::Dynamic;
    case TPondMethod::StorInd: return TRoutingMode::Static;
  }
  return TRoutingMode::Static;
}

int32_t TProject::NumSteps() const {
  if (!(TimeInc > 0)) throw Exception("Invalid dt", TimeSpanHelp);
  // Halves round to even, as the rest of the program rounds.
  const double intervals = std::nearbyint((TimeSpanEnd - TimeSpanStart) / TimeInc);
  if (!(intervals >= 1 && intervals <= MaxIntervals))
    throw Exception("Invalid time span or dt", TimeSpanHelp);
  return static_cast<int32_t>(intervals) + 1;
}

bool TProject::CheckRoutingMethods() const {
  const bool pondSimultaneous = PondMethod == TPondMethod::SimRoute;
  const bool reachSimultaneous = ReachMethod == TReachMethod::SimRoute;
  if (IsDynamic(PondMethod) != IsDynamic(ReachMethod) || pondSimultaneous != reachSimultaneous)
    throw Exception("Incompatible routing methods", RoutingMethodsHelp);
  return IsDynamic(PondMethod);
}

int32_t TProject::GetSubIntervals() const {
  return RoutingMode() == TRoutingMode::Dynamic ? SubIntervals : 1;
}

TCalcRunSetup TProject::PrepareCalculationRun() {
  TCalcRunSetup setup;
  setup.Steps = NumSteps();
  setup.Dynamic = CheckRoutingMethods();
  // The Rational method's intensity is refreshed from the IDF data here once events exist.
  setup.SubIntervals = GetSubIntervals();
  return setup;
}

void TProject::PostCalcNotes() {
  // The time span, runoff, rainfall and routing notes are posted here once the message window
  // and the rainfall services exist.
}
