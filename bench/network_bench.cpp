// Speed of a whole network, warm: the network of NetworkSupport.h opened, calculated, saved and
// closed (as it is, and asking for its node tables, which the close writes), each timed
// separately over repetitions; and the calculation of its variants under every pair of routing
// methods. Every case runs in a fresh process of its own,
// so that the peak resident memory it reports per node is that case's alone (not the largest
// case's before it), with the worker threads its calculations started. cold_bench measures a
// first run in a fresh process.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FreshProcess.h"
#include "NetworkSupport.h"
#include "platform/Processors.h"
#include "project/CalcApart.h"
#include "project/Project.h"

namespace {

using fresh_process::FiguresDescriptor;
using fresh_process::MonotonicSeconds;
using network_bench::NetworkFile;

// The child learns its case ("<operation> <count> <network file>") from its environment; the file
// is the parent's, which removes it at its end.
constexpr const char* CaseVariable = "PLUVEXIS_NETWORK_BENCH_CASE";

std::unique_ptr<TProject> Open(const std::string& file) {
  auto project = std::make_unique<TProject>();
  if (!project->OpenProject(file, false)) std::_Exit(2);
  return project;
}

void Calculate(TProject& project) {
  if (!project.CalculateAll()) std::_Exit(3);
}

// One repetition of an operation; returns the seconds of the measured part alone.
using TOperation = double (*)(const std::string& file);

double OpenOnce(const std::string& file) {
  const double start = MonotonicSeconds();
  auto project = Open(file);
  const double seconds = MonotonicSeconds() - start;
  project.reset();
  return seconds;
}

// The first calculation after opening, as the user meets it: results are sized on the way.
double CalculateOnce(const std::string& file) {
  auto project = Open(file);
  const double start = MonotonicSeconds();
  Calculate(*project);
  const double seconds = MonotonicSeconds() - start;
  project.reset();
  return seconds;
}

double SaveOnce(const std::string& file) {
  auto project = Open(file);
  project->Name = "pluvexis-network-bench-save-" + std::to_string(getpid());
  project->Path = "/tmp/";
  const double start = MonotonicSeconds();
  if (!project->Save(true)) std::_Exit(4);
  const double seconds = MonotonicSeconds() - start;
  project->UnlockFile();
  std::remove(project->ProjectFileName().c_str());
  return seconds;
}

// Closing a calculated project: every node leaves with its results.
double CloseOnce(const std::string& file) {
  auto project = Open(file);
  Calculate(*project);
  const double start = MonotonicSeconds();
  project->CloseProject(true);
  project.reset();
  return MonotonicSeconds() - start;
}

struct TCase {
  const char* Name;
  TOperation Operation;
  bool Calculates;
  bool Tables;  // the file asks for the node tables, which a close writes
};

// The close of a file that asks for its node tables reads every node's peaks and volumes, which a
// calculation leaves to the first reader.
constexpr TCase Cases[] = {{"BM_Open", OpenOnce, false, false},
                           {"BM_Calculate", CalculateOnce, true, false},
                           {"BM_Save", SaveOnce, false, false},
                           {"BM_Close", CloseOnce, true, false},
                           {"BM_CloseWritingTables", CloseOnce, true, true}};

// Repetitions of a case in its process: fewer for the larger networks.
int Repetitions(int count) { return count <= 1000 ? 5 : count <= 10000 ? 2 : 1; }

// The measured process: the case's repetitions, then its figures (mean seconds of the operation,
// repetitions, the process's own peak resident KiB, the worker threads started, user and system
// seconds, the processors it may run on).
[[noreturn]] void RunChild(const char* text) {
  char name[32] = {};
  int count = 0;
  char file[256] = {};
  if (std::sscanf(text, "%31s %d %255s", name, &count, file) != 3) std::_Exit(5);
  network_bench::PrepareProgram();
  for (const TCase& c : Cases) {
    if (std::string(c.Name) != name) continue;
    const int repetitions = Repetitions(count);
    double seconds = 0;
    for (int k = 0; k < repetitions; ++k) seconds += c.Operation(file);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    dprintf(FiguresDescriptor, "%.9f %d %ld %d %.6f %.6f %d\n", seconds / repetitions,
            repetitions, fresh_process::PeakResidentKiB(), CalcThreadsStarted(),
            fresh_process::Seconds(usage.ru_utime), fresh_process::Seconds(usage.ru_stime),
            ProcessorsAvailable());
    std::_Exit(0);
  }
  std::_Exit(6);
}

// The case's process on the file of a network of count subcatchments, timed.
void RunCase(benchmark::State& state, const TCase& c, const std::string& file, int count) {
  for (auto _ : state) {
    const fresh_process::TRun run = fresh_process::Run(
        CaseVariable, std::string(c.Name) + " " + std::to_string(count) + " " + file);
    double seconds = 0;
    int repetitions = 0;
    long peakKb = 0;
    int threads = 0;
    double user = 0;
    double system = 0;
    int cores = 0;
    if (!run.Exited || std::sscanf(run.Figures.c_str(), "%lf %d %ld %d %lf %lf %d", &seconds,
                                   &repetitions, &peakKb, &threads, &user, &system, &cores) != 7) {
      state.SkipWithError("the case's process failed");
      return;
    }
    state.SetIterationTime(seconds);
    const double nodes = 2.0 * count;
    state.counters["nodes"] = nodes;
    state.counters["repetitions"] = repetitions;
    state.counters["peakRSS/node"] =
        benchmark::Counter(static_cast<double>(peakKb) * 1024 / nodes,
                           benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
    // Worker threads a repetition started (the calling thread not counted), and the cores the
    // process could use; user and system processor seconds of the whole process.
    state.counters["threads"] = static_cast<double>(threads) / repetitions;
    state.counters["cores"] = cores;
    state.counters["user_s"] = user;
    state.counters["sys_s"] = system;
  }
}

void RunCase(benchmark::State& state, const TCase& c) {
  const int count = static_cast<int>(state.range(0));
  RunCase(state, c, NetworkFile(count, false, c.Tables), count);
}

// Whether the memory free now holds a run of 100,000 subcatchments and ponds with room to spare:
// about 10 kB a node once opened, about 80 kB once calculated.
bool RoomForLargest(bool calculates) {
  const double pages = static_cast<double>(sysconf(_SC_AVPHYS_PAGES));
  const double pageSize = static_cast<double>(sysconf(_SC_PAGESIZE));
  const double perNode = calculates ? 100e3 : 20e3;
  return pages > 0 && pages * pageSize > 1.25 * 200000 * perNode;
}

// The calculation alone of the network's variants under every pair of routing methods: a chain
// of 4, 5 and 50 ponds each fed by a subcatchment (a run step by step reads every subcatchment's
// runoff at each step); 1,000 nodes (500 ponds chained in tens) at 1,501, 3,001 and 6,001
// ordinates; the same with risers reading the next pond's level in place of the rating tables at
// 1,000 and 10,000 nodes; reaches in place of the ponds at 10,000 and 20,000 nodes.
std::vector<network_bench::TNetworkShape> RoutedShapes() {
  std::vector<network_bench::TNetworkShape> shapes;
  for (const auto& [pondMethod, reachMethod] : network_bench::MethodPairs()) {
    network_bench::TNetworkShape shape;
    shape.PondMethod = pondMethod;
    shape.ReachMethod = reachMethod;
    for (const int chain : {4, 5, 50}) {
      shape.Count = shape.Chain = chain;
      shapes.push_back(shape);
    }
    shape.Chain = network_bench::PondsInChain;
    shape.Count = 500;
    for (const int timeInc : {72, 36, 18}) {
      shape.TimeInc = timeInc;
      shapes.push_back(shape);
    }
    shape.TimeInc = 36;
    shape.Risers = true;
    for (const int count : {500, 5000}) {
      shape.Count = count;
      shapes.push_back(shape);
    }
    shape.Risers = false;
    shape.Reaches = true;
    for (const int count : {5000, 10000}) {
      shape.Count = count;
      shapes.push_back(shape);
    }
  }
  return shapes;
}

void RunRouted(benchmark::State& state, const network_bench::TNetworkShape& shape) {
  static constexpr TCase Calculate{"BM_Calculate", CalculateOnce, true, false};
  RunCase(state, Calculate, network_bench::NetworkFile(shape), shape.Count);
}

void Register() {
  for (const network_bench::TNetworkShape& shape : RoutedShapes()) {
    const std::string name = "BM_CalculateRouted/" + network_bench::ShapeName(shape);
    benchmark::RegisterBenchmark(name.c_str(), [shape](benchmark::State& state) {
      RunRouted(state, shape);
    })->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
  }
  for (const TCase& c : Cases) {
    auto* benchmark = benchmark::RegisterBenchmark(c.Name, [&c](benchmark::State& state) {
      RunCase(state, c);
    });
    benchmark->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Arg(1000)->Arg(10000);
    if (RoomForLargest(c.Calculates)) benchmark->Arg(100000);
  }
}

}  // namespace

// Started as a case's process, the program runs that case alone; otherwise it is the benchmark.
int main(int argc, char** argv) {
  if (const char* text = std::getenv(CaseVariable)) RunChild(text);
  Register();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
