// Speed of the first calculation as a user meets it: every measured run is a fresh process that
// opens the network file of NetworkSupport.h (as it is, and with one Flow Match device) and
// calculates it once. Each run reports the wall time from starting the process to the end of that
// calculation, the page faults taken so far and the peak resident memory per node and the processor
// time (getrusage); the open and the calculation each with its own time and page faults; and
// beside them the warm figure: the same file opened and calculated again in that process, and the
// worker threads the first calculation started. Run pinned (taskset) and read the medians.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "FreshProcess.h"
#include "NetworkSupport.h"
#include "project/CalcApart.h"
#include "project/Project.h"

namespace {

using fresh_process::FiguresDescriptor;
using fresh_process::MonotonicSeconds;

// The child learns its file from its environment.
constexpr const char* FileVariable = "PLUVEXIS_COLD_BENCH_FILE";

long PageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

// The time and page faults of one part of a run.
struct TPart {
  double Seconds = 0;
  long Faults = 0;
};

// Opens and calculates the file, timing each apart.
bool OpenAndCalculate(const char* file, TPart& open, TPart& calculate) {
  TProject project;
  const double opening = MonotonicSeconds();
  const long faultsBefore = PageFaults();
  if (!project.OpenProject(file, false)) return false;
  const double calculating = MonotonicSeconds();
  const long faultsOpened = PageFaults();
  open = {calculating - opening, faultsOpened - faultsBefore};
  const bool calculated = project.CalculateAll();
  calculate = {MonotonicSeconds() - calculating, PageFaults() - faultsOpened};
  return calculated;
}

// The measured process: one open and calculation as a user meets it, then the warm one.
[[noreturn]] void RunChild(const char* file) {
  const TScriptedMessageDialog& dialogs = network_bench::PrepareProgram();
  TPart open, calculate, warmOpen, warmCalculate;
  const bool cold = OpenAndCalculate(file, open, calculate);
  const double coldEnd = MonotonicSeconds();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const long coldPeak = fresh_process::PeakResidentKiB();
  const int threads = CalcThreadsStarted();
  const double warmStart = MonotonicSeconds();
  const bool warm = OpenAndCalculate(file, warmOpen, warmCalculate);
  const double warmSeconds = MonotonicSeconds() - warmStart;
  dprintf(FiguresDescriptor, "%d %.9f %ld %ld %.9f %.6f %.6f %d %.9f %ld %.9f %ld\n",
          cold && warm ? 1 : 0, coldEnd, usage.ru_minflt + usage.ru_majflt, coldPeak, warmSeconds,
          fresh_process::Seconds(usage.ru_utime), fresh_process::Seconds(usage.ru_stime), threads,
          open.Seconds, open.Faults, calculate.Seconds, calculate.Faults);
  if (!(cold && warm))
    for (const TMessageDialogRequest& request : dialogs.Requests)
      std::fprintf(stderr, "%s\n", request.Text.c_str());
  _exit(cold && warm ? 0 : 1);
}

struct TChildFigures {
  bool Ok = false;
  double Seconds = 0;  // process start to the end of the first calculation
  double Faults = 0;
  double PeakBytes = 0;
  double WarmSeconds = 0;
  double UserSeconds = 0;    // processor time up to the end of the first calculation
  double SystemSeconds = 0;
  double Threads = 0;  // worker threads the first calculation started
  TPart Open;          // the first open alone
  TPart Calculate;     // the first calculation alone
};

// Starts this program afresh on the file and collects its figures.
TChildFigures RunFreshProcess(const std::string& file) {
  TChildFigures figures;
  const fresh_process::TRun run = fresh_process::Run(FileVariable, file);
  int ok = 0;
  double end = 0;
  long faults = 0;
  long peakKb = 0;
  int threads = 0;
  if (std::sscanf(run.Figures.c_str(), "%d %lf %ld %ld %lf %lf %lf %d %lf %ld %lf %ld", &ok, &end,
                  &faults, &peakKb, &figures.WarmSeconds, &figures.UserSeconds,
                  &figures.SystemSeconds, &threads, &figures.Open.Seconds, &figures.Open.Faults,
                  &figures.Calculate.Seconds, &figures.Calculate.Faults) != 12)
    return figures;
  figures.Threads = threads;
  figures.Ok = ok == 1 && run.Exited;
  figures.Seconds = end - run.Start;
  figures.Faults = static_cast<double>(faults);
  figures.PeakBytes = static_cast<double>(peakKb) * 1024;
  return figures;
}

void BM_ColdOpenCalculate(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string& file = network_bench::NetworkFile(count, state.range(1) != 0);
  TChildFigures total;
  for (auto _ : state) {
    const TChildFigures figures = RunFreshProcess(file);
    if (!figures.Ok) {
      state.SkipWithError("the fresh process failed");
      return;
    }
    state.SetIterationTime(figures.Seconds);
    total.Faults += figures.Faults;
    total.PeakBytes += figures.PeakBytes;
    total.WarmSeconds += figures.WarmSeconds;
    total.UserSeconds += figures.UserSeconds;
    total.SystemSeconds += figures.SystemSeconds;
    total.Threads += figures.Threads;
    total.Open.Seconds += figures.Open.Seconds;
    total.Open.Faults += figures.Open.Faults;
    total.Calculate.Seconds += figures.Calculate.Seconds;
    total.Calculate.Faults += figures.Calculate.Faults;
  }
  const double runs = static_cast<double>(state.iterations());
  const double nodes = 2.0 * count;
  state.counters["nodes"] = nodes;
  state.counters["faults"] = total.Faults / runs;
  state.counters["peakRSS/node"] = benchmark::Counter(total.PeakBytes / runs / nodes,
                                                      benchmark::Counter::kDefaults,
                                                      benchmark::Counter::kIs1024);
  state.counters["warm_ms"] = total.WarmSeconds / runs * 1e3;
  state.counters["user_ms"] = total.UserSeconds / runs * 1e3;
  state.counters["sys_ms"] = total.SystemSeconds / runs * 1e3;
  state.counters["threads"] = total.Threads / runs;
  state.counters["open_ms"] = total.Open.Seconds / runs * 1e3;
  state.counters["open_faults"] = static_cast<double>(total.Open.Faults) / runs;
  state.counters["calc_ms"] = total.Calculate.Seconds / runs * 1e3;
  state.counters["calc_faults"] = static_cast<double>(total.Calculate.Faults) / runs;
  state.counters["load"] = fresh_process::LoadAverage();
}

// One fresh process an iteration: the repetitions' medians are the figures.
void FreshRuns(benchmark::internal::Benchmark* runs) {
  runs->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(1)
      ->ReportAggregatesOnly(true)
      ->ArgNames({"subcats", "flowmatch"});
}

BENCHMARK(BM_ColdOpenCalculate)
    ->Apply(FreshRuns)
    ->Repetitions(5)
    ->Args({1000, 0})
    ->Args({10000, 0})
    // One Flow Match device: its references once asked every node of the project for each node.
    ->Args({1000, 1})
    ->Args({10000, 1});
// Whether the first calculation stays linear in the nodes: fewer runs, each takes seconds.
BENCHMARK(BM_ColdOpenCalculate)->Apply(FreshRuns)->Repetitions(3)->Args({50000, 0});

}  // namespace

// Started as the measured child, the program runs that alone; otherwise it is the benchmark.
int main(int argc, char** argv) {
  if (const char* file = std::getenv(FileVariable)) RunChild(file);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
