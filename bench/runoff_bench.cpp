// Speed of subcatchment runoff: 1,000 subcatchments under a 24-hour NRCS Type II storm every
// 0.01 hour, by the SCS TR-20 unit hydrograph, SBUH and Rational methods.
#include <benchmark/benchmark.h>

#include <string>

#include "project/Project.h"
#include "project/Settings.h"
#include "runoff/Subcat.h"

namespace {

constexpr int SubcatCount = 1000;
constexpr double SquareFeetPerAcre = 43560;

// The program's data folder, as the build names it: units, rainfall and unit hydrograph.
std::string ShippedDataFolder() { return std::string(PLUVEXIS_DATA) + "/"; }

void BuildProject(TProject& project, TRunoffMethod method) {
  project.TimeSpanStart = 0;
  project.TimeSpanEnd = 30 * 3600;
  project.TimeInc = 36;
  project.RunoffMethod = method;
  project.RatInten = 2.0 / 12 / 3600;  // 2 in/h for an hour
  project.RatDurat = 3600;
  project.SetInputUnits("English");
  project.SetReportUnits("English");
  TRainEvent& event = project.CurrentEvent();
  event.Name = "100-yr";
  event.StormType = "Type II 24-hr";
  event.StormDepth = 0.5;  // ft: 6 in
  for (int i = 1; i <= SubcatCount; ++i) {
    auto& subcat = static_cast<TSubcat&>(*project.CreateNode(ntSubcat, std::to_string(i)));
    // Sizes, covers and Tc spread so that no two subcatchments are alike.
    subcat.AddSubArea("Lawn, HSG B", "", "", "", (1 + i % 50) * SquareFeetPerAcre, 61 + i % 30,
                      0.3);
    subcat.AddSubArea("Paved", "", "", "", (0.5 + i % 7) * SquareFeetPerAcre, 98, 0.95);
    auto& tc = static_cast<TTcDirect&>(subcat.AppendTcSegment(static_cast<int>(TTcMethod::Direct)));
    tc.Tc = 60.0 * (6 + i % 55);
    subcat.Changed(false, true, true);
  }
}

void CalculateRunoff(benchmark::State& state, TRunoffMethod method) {
  Settings().DataFolder = ShippedDataFolder();
  TProject project;
  BuildProject(project, method);
  for (auto _ : state) {
    project.Changed(false, false, true);  // every node needs calculating again
    if (!project.CalculateAll()) state.SkipWithError("calculation failed");
  }
  state.SetItemsProcessed(state.iterations() * SubcatCount);
}

void BM_RunoffScsTr20(benchmark::State& state) { CalculateRunoff(state, TRunoffMethod::ScsTr20); }
void BM_RunoffSbuh(benchmark::State& state) { CalculateRunoff(state, TRunoffMethod::Sbuh); }
void BM_RunoffRational(benchmark::State& state) { CalculateRunoff(state, TRunoffMethod::Rational); }

}  // namespace

BENCHMARK(BM_RunoffScsTr20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunoffSbuh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunoffRational)->Unit(benchmark::kMillisecond);
