// Speed of pond routing: a 24-hour storm every 5 minutes through 1,000 ponds of custom storage,
// by Stor-Ind, Dyn-Stor-Ind and Sim-Route, with a rating-table outlet or with a culvert under an
// overflow weir.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "project/Project.h"
#include "routing/Chambers.h"
#include "routing/DevCulvert.h"
#include "routing/DevSpecial.h"
#include "routing/DevWeirs.h"
#include "routing/Pond.h"

namespace {

constexpr int PondCount = 1000;

enum class TOutlet { RatingTable, CulvertAndWeir };

void AddOutlet(TPond& pond, TOutlet outlet) {
  if (outlet == TOutlet::RatingTable) {
    auto& rating =
        static_cast<TDevSpecial&>(pond.AppendDevice(static_cast<int>(TDeviceType::Special)));
    rating.SetInvert(100);
    rating.SetStages({0, 1, 2, 4, 10}, {0, 2, 8, 25, 90});
    return;
  }
  // An 18 in concrete pipe, 60 ft long, and a 10 ft weir at 106 ft over it.
  auto& culvert =
      static_cast<TDevCulvert&>(pond.AppendDevice(static_cast<int>(TDeviceType::Culvert)));
  TPipeShape round;
  round.Diam = 1.5;
  round.Shape = TPipeShapeType::Round;
  culvert.Barrel.SetShape(round);
  culvert.Barrel.SetInvert(100);
  culvert.Barrel.SetOutletInvert(99.5);
  culvert.Barrel.SetLength(60);
  culvert.Barrel.SetMannings({0.013, "Concrete"});
  culvert.Barrel.SetKe(0.5);
  auto& weir = static_cast<TDevSCRWeir&>(pond.AppendDevice(static_cast<int>(TDeviceType::SCRWeir)));
  weir.SetInvert(106);
  weir.Length = 10;
  weir.Height = 6;
}

void BuildProject(TProject& project, TPondMethod pondMethod, TReachMethod reachMethod,
                  TOutlet outlet) {
  PrepareStormProject(project, pondMethod, reachMethod);
  for (int i = 1; i <= PondCount; ++i) {
    TStormSource* source = AddNode<TStormSource>(project, std::to_string(i) + "S");
    TPond* pond = AddNode<TPond>(project, std::to_string(i) + "P");
    auto& storage =
        static_cast<TChamberCustom&>(pond->AppendStorage(static_cast<int>(TChamberType::Custom)));
    storage.SetStages(TStageType::Area, TPondShape::Prismatic, {100, 104, 110}, {}, {},
                      {15000, 20000, 30000}, {}, {}, false);
    AddOutlet(*pond, outlet);
    pond->Changed(false, true, true);
    source->SetOutflow(1, pond->Number);
  }
}

void RouteStorm(benchmark::State& state, TPondMethod pondMethod, TReachMethod reachMethod,
                TOutlet outlet = TOutlet::RatingTable) {
  TProject project;
  BuildProject(project, pondMethod, reachMethod, outlet);
  CalculateEveryIteration(state, project, PondCount);
}

void BM_PondStorInd(benchmark::State& state) {
  RouteStorm(state, TPondMethod::StorInd, TReachMethod::StorIndTrans);
}
void BM_PondDynStorInd(benchmark::State& state) {
  RouteStorm(state, TPondMethod::DynStorInd, TReachMethod::DynStorInd);
}
void BM_PondSimRoute(benchmark::State& state) {
  RouteStorm(state, TPondMethod::SimRoute, TReachMethod::SimRoute);
}
void BM_CulvertAndWeirStorInd(benchmark::State& state) {
  RouteStorm(state, TPondMethod::StorInd, TReachMethod::StorIndTrans, TOutlet::CulvertAndWeir);
}
void BM_CulvertAndWeirDynStorInd(benchmark::State& state) {
  RouteStorm(state, TPondMethod::DynStorInd, TReachMethod::DynStorInd, TOutlet::CulvertAndWeir);
}
void BM_CulvertAndWeirSimRoute(benchmark::State& state) {
  RouteStorm(state, TPondMethod::SimRoute, TReachMethod::SimRoute, TOutlet::CulvertAndWeir);
}

}  // namespace

BENCHMARK(BM_PondStorInd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PondDynStorInd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PondSimRoute)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CulvertAndWeirStorInd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CulvertAndWeirDynStorInd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CulvertAndWeirSimRoute)->Unit(benchmark::kMillisecond);
