// What the explicit (Sim-Route) steps of reaches and ponds share: the most a step can let out.
#pragma once

#include <algorithm>

// The largest outflow (flow units) over a step of dt seconds that starts with held (volume) in
// storage and takes in inflow: letting out more would leave less than nothing.
inline double AvailableOutflow(double inflow, double held, double dt) {
  return std::max(0.0, inflow + held / dt);
}
