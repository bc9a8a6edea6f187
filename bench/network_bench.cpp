// Speed of a whole network, warm: the network of NetworkSupport.h opened, calculated, saved and
// closed, each timed separately over repetitions in one process, and each benchmark reports the
// peak resident memory of the process so far per node. cold_bench measures a fresh process.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "NetworkSupport.h"
#include "project/Project.h"

namespace {

using network_bench::NetworkFile;

void Prepare() { network_bench::PrepareProgram(); }

std::unique_ptr<TProject> Open(benchmark::State& state, int count) {
  auto project = std::make_unique<TProject>();
  if (!project->OpenProject(NetworkFile(count), false)) state.SkipWithError("open failed");
  return project;
}

void ReportNodes(benchmark::State& state, int count) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double nodes = 2.0 * count;
  state.counters["nodes"] = nodes;
  state.counters["peakRSS/node"] =
      benchmark::Counter(static_cast<double>(usage.ru_maxrss) * 1024 / nodes,
                         benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
}

void BM_Open(benchmark::State& state) {
  Prepare();
  const int count = static_cast<int>(state.range(0));
  NetworkFile(count);
  for (auto _ : state) {
    auto project = Open(state, count);
    state.PauseTiming();
    project.reset();
    state.ResumeTiming();
  }
  ReportNodes(state, count);
}

// The first calculation after opening, as the user meets it: results are sized on the way.
void BM_Calculate(benchmark::State& state) {
  Prepare();
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto project = Open(state, count);
    state.ResumeTiming();
    if (!project->CalculateAll()) state.SkipWithError("calculation failed");
    state.PauseTiming();
    project.reset();
    state.ResumeTiming();
  }
  ReportNodes(state, count);
}

void BM_Save(benchmark::State& state) {
  Prepare();
  const int count = static_cast<int>(state.range(0));
  auto project = Open(state, count);
  project->Name = "pluvexis-network-bench-save-" + std::to_string(getpid());
  project->Path = "/tmp/";
  for (auto _ : state)
    if (!project->Save(true)) state.SkipWithError("save failed");
  project->UnlockFile();
  std::remove(project->ProjectFileName().c_str());
  ReportNodes(state, count);
}

// Closing a calculated project: every node leaves with its results.
void BM_Close(benchmark::State& state) {
  Prepare();
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto project = Open(state, count);
    if (!project->CalculateAll()) state.SkipWithError("calculation failed");
    state.ResumeTiming();
    project->CloseProject(true);
    project.reset();
  }
  ReportNodes(state, count);
}

// Whether the memory free now holds a run of 100,000 subcatchments and ponds with room to spare:
// about 10 kB a node once opened, about 80 kB once calculated.
bool RoomForLargest(bool calculates) {
  const double pages = static_cast<double>(sysconf(_SC_AVPHYS_PAGES));
  const double pageSize = static_cast<double>(sysconf(_SC_PAGESIZE));
  const double perNode = calculates ? 100e3 : 20e3;
  return pages > 0 && pages * pageSize > 1.25 * 200000 * perNode;
}

void Register(const char* name, void (*function)(benchmark::State&), bool calculates) {
  benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMillisecond)->Arg(1000)->Arg(10000);
  if (RoomForLargest(calculates))
    benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMillisecond)->Arg(100000)
        ->Iterations(1);
}

const bool Registered = [] {
  Register("BM_Open", BM_Open, false);
  Register("BM_Calculate", BM_Calculate, true);
  Register("BM_Save", BM_Save, false);
  Register("BM_Close", BM_Close, true);
  return true;
}();

}  // namespace
