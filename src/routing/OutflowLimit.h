// The most a routing step of a reach or a pond may let out: no step lets out water that is not
// there, whatever its devices or its rating would pass.
#pragma once

#include <algorithm>

// The largest outflow (flow units) over a step of dt seconds that starts with held (volume) in
// storage and takes in inflow: letting out more would leave less than nothing.
inline double AvailableOutflow(double inflow, double held, double dt) {
  return std::max(0.0, inflow + held / dt);
}

// A storage-indication step of dt seconds ends where storage + outflow x dt / 2 reaches its
// target (volume). The outflow (flow units) it ends with when it stands at a level that holds
// floor (volume) and can fall no lower: the rest of the target let out. Below zero when the
// target falls short of the floor, by what the step before let out beyond what there was.
inline double OutflowAboveFloor(double target, double floor, double dt) {
  return 2 * (target - floor) / dt;
}

// The most outflow (flow units) a storage-indication step may end with when its pond holds
// water: over the half step after it, the outflow stands for outflow x dt / 2, which may not
// exceed what is then held (the target less that) and what comes in over that half step
// (inflow x dt / 2), or the next step would find less than nothing whatever came in then.
inline double OutflowHeldOver(double target, double inflow, double dt) {
  return std::max(0.0, std::min(OutflowAboveFloor(target, 0, dt), inflow / 2 + target / dt));
}
