// A reach checked against its own scales at the end of a run: an outflow that rises in a few
// routing steps has its peak moved by the step, and a section whose own diffusion is more than the
// Muskingum-Cunge weighting can give (Cunge's X below 0) is routed with the scheme's numerical
// diffusion alone, attenuating too little; Convex, carrying the wave at its velocity, alike.
#include "routing/Reach.h"

#include <algorithm>
#include <cmath>

#include "project/Hydro.h"
#include "project/Project.h"
#include "routing/StepScale.h"

namespace {

// The kinematic ratio of celerity to velocity of a wide channel by Manning's formula, taken for a
// Convex reach where its stage rows give none.
constexpr double WideChannelM = 5.0 / 3.0;

}  // namespace

double TReach::KinematicRatio() const {
  const TMuskingumState& st = MuskingumState;
  if (UsesMuskingumCunge()) return st.M;
  // The log-log slope of flow against area between the rows about the reference flow.
  const double reference = st.Reference.Flow;
  std::size_t i = 1;
  while (i + 1 < StageTable.size() && StageTable[i].Flow < reference) ++i;
  if (i >= StageTable.size()) return WideChannelM;
  const TStageData& lo = StageTable[i - 1];
  const TStageData& hi = StageTable[i];
  if (!(lo.Area > 0 && lo.Flow > 0 && hi.Area > lo.Area && hi.Flow > lo.Flow)) return WideChannelM;
  const double m = std::log(hi.Flow / lo.Flow) / std::log(hi.Area / lo.Area);
  return std::isfinite(m) && m > 0 ? m : WideChannelM;
}

void TReach::WarnRoutingScale() {
  if (UsesSimRoute()) WarnRiseAgainstStep(*this, GetOutflow(1), Inflow->Dt());
  if (!UsesMuskingumCunge() && !UsesConvex()) return;
  const TMuskingumState& st = MuskingumState;
  WarnRiseAgainstStep(*this, GetOutflow(1), st.Dt);

  // Cunge's X = (1 - q / (S c dx)) / 2, with q / c the reference depth over m, at the length the
  // routing steps over; below 0 the section diffuses more than any weighting of the scheme can.
  const double slope = Length > 0 ? (InletInvert - OutletInvert) / Length : 0;
  const double dx = st.Dx > 0 ? st.Dx : Length;
  if (!(slope > 0) || st.Reference.Depth / (slope * KinematicRatio() * dx) > 1)
    AddMessage(std::string("[83] Warning: Too flat for ") +
               (UsesMuskingumCunge() ? "Muskingum-Cunge" : "Convex") +
               " routing: attenuation underestimated, use Stor-Ind");
}
