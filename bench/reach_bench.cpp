// Speed of reach routing: a 24-hour storm every 5 minutes through 1,000 channel reaches (each
// building a 101-row stage table), by Muskingum-Cunge static and step by step, and for
// comparison by Stor-Ind (and translated), Convex and through surveyed cross-sections of
// composite roughness.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchSupport.h"
#include "project/Project.h"
#include "routing/Reach.h"

namespace {

constexpr int ReachCount = 1000;

enum class TChannel { Trapezoid, Surveyed };

// A grassed channel, 4 ft wide with 3:1 sides and 3 ft deep, from 500 to 2,500 ft long at 0.2 to
// 0.6 %; or a surveyed creek of the same size with brushy banks (Horton's composite n).
void Describe(TReach& reach, int i, TChannel channel) {
  const double length = 500 + 2 * (i % 1000);
  reach.SetLength(length);
  reach.SetInletInvert(100);
  reach.SetOutletInvert(100 - length * (0.002 + 0.0004 * (i % 11)));
  reach.SetMannings({0.035, "Short grass"});
  if (channel == TChannel::Trapezoid) {
    reach.SetTrapezoid(4, 3, 3, 3);
    return;
  }
  reach.SetCrossSection({0, 9, 13, 17, 26}, {103, 100.2, 100, 100.1, 103}, {},
                        {0, 0.06, 0.035, 0.035, 0.06});
  reach.SetManMode(TManningMode::Horton);
}

void RouteStorm(benchmark::State& state, TPondMethod pondMethod, TReachMethod reachMethod,
                TChannel channel = TChannel::Trapezoid) {
  TProject project;
  PrepareStormProject(project, pondMethod, reachMethod);
  for (int i = 1; i <= ReachCount; ++i) {
    TStormSource* source = AddNode<TStormSource>(project, std::to_string(i) + "S");
    TReach* reach = AddNode<TReach>(project, std::to_string(i) + "R");
    Describe(*reach, i, channel);
    source->SetOutflow(1, reach->Number);
  }
  CalculateEveryIteration(state, project, ReachCount);
}

void BM_ReachMuskingumCunge(benchmark::State& state) {
  RouteStorm(state, TPondMethod::StorInd, TReachMethod::MuskingumCunge);
}
void BM_ReachDynMuskingumCunge(benchmark::State& state) {
  RouteStorm(state, TPondMethod::DynStorInd, TReachMethod::DynMuskingumCunge);
}
void BM_ReachMuskingumCungeSurveyed(benchmark::State& state) {
  RouteStorm(state, TPondMethod::StorInd, TReachMethod::MuskingumCunge, TChannel::Surveyed);
}
void BM_ReachStorInd(benchmark::State& state) {
  RouteStorm(state, TPondMethod::StorInd, TReachMethod::StorInd);
}
void BM_ReachStorIndTrans(benchmark::State& state) {
  RouteStorm(state, TPondMethod::StorInd, TReachMethod::StorIndTrans);
}
void BM_ReachConvex(benchmark::State& state) {
  RouteStorm(state, TPondMethod::StorInd, TReachMethod::Convex);
}

}  // namespace

BENCHMARK(BM_ReachMuskingumCunge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReachDynMuskingumCunge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReachMuskingumCungeSurveyed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReachStorInd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReachStorIndTrans)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReachConvex)->Unit(benchmark::kMillisecond);
