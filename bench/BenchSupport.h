// What the routing benchmarks share: the shipped data folder for the units files, nodes entering
// a project as the factory brings them in, and a source emitting one triangular storm.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

#include "project/Hydro.h"
#include "project/Node.h"
#include "project/Project.h"
#include "project/Settings.h"

// The program's data folder, as the build names it (a path made from this header's own name may
// be relative to wherever the compiler ran).
inline std::string ShippedDataFolder() { return std::string(PLUVEXIS_DATA) + "/"; }

template <class T>
T* AddNode(TProject& project, const std::string& number) {
  auto* node = new T(&project);
  node->AfterCreate();
  node->SetNumber(number);
  project.Nodes.Add(node);
  return node;
}

// Emits a triangular storm on its primary outflow: 0 to 50 cfs between hours 10 and 12, back to
// 0 at hour 16.
class TStormSource : public TNode {
public:
  explicit TStormSource(TProject* project) : TNode(project, ntSubcat) {}

  void Calculate(const TCalcStep& call) override {
    TNode::Calculate(call);
    THydro& primary = GetOutflow(1);
    if (call.Step >= 0) {
      primary.SetValue(call.Step, FlowAt(primary.TimeAt(call.Step)));
      return;
    }
    for (int32_t k = 0; k < primary.Count(); ++k) primary.SetValue(k, FlowAt(primary.TimeAt(k)));
  }

private:
  static double FlowAt(double t) {
    const double hour = t / 3600;
    if (hour <= 10 || hour >= 16) return 0;
    return hour <= 12 ? 25 * (hour - 10) : 12.5 * (16 - hour);
  }
};

// A day every 5 minutes in English units, routed by the methods, with the shipped units files.
inline void PrepareStormProject(TProject& project, TPondMethod pondMethod, TReachMethod reachMethod) {
  Settings().DataFolder = ShippedDataFolder();
  project.TimeSpanStart = 0;
  project.TimeSpanEnd = 86400;
  project.TimeInc = 300;
  project.PondMethod = pondMethod;
  project.ReachMethod = reachMethod;
  project.SetInputUnits("English");
  project.SetReportUnits("English");
}

// Every node calculated afresh in each iteration; items are the routing nodes.
inline void CalculateEveryIteration(benchmark::State& state, TProject& project, int items) {
  for (auto _ : state) {
    project.Changed(false, false, true);  // every node needs calculating again
    if (!project.CalculateAll()) state.SkipWithError("calculation failed");
  }
  state.SetItemsProcessed(state.iterations() * items);
}
