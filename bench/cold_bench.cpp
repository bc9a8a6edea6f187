// Speed of the first calculation as a user meets it: every measured run is a fresh process that
// opens the network file of NetworkSupport.h and calculates it once. Each run reports the wall
// time from starting the process to the end of that calculation, the page faults taken so far and
// the peak resident memory per node and the processor time (getrusage), and beside them the warm
// figure: the same file opened and calculated again in that process. Run pinned (taskset) and
// read the medians.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "NetworkSupport.h"
#include "project/Project.h"

namespace {

// The child learns its file from its environment and writes its figures to a descriptor its
// parent reads.
constexpr const char* FileVariable = "PLUVEXIS_COLD_BENCH_FILE";
constexpr int FiguresDescriptor = 3;

double MonotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

bool OpenAndCalculate(const char* file) {
  TProject project;
  return project.OpenProject(file, false) && project.CalculateAll();
}

// The measured process: one open and calculation as a user meets it, then the warm one.
[[noreturn]] void RunChild(const char* file) {
  const TScriptedMessageDialog& dialogs = network_bench::PrepareProgram();
  const bool cold = OpenAndCalculate(file);
  const double coldEnd = MonotonicSeconds();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double warmStart = MonotonicSeconds();
  const bool warm = OpenAndCalculate(file);
  const double warmSeconds = MonotonicSeconds() - warmStart;
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
  dprintf(FiguresDescriptor, "%d %.9f %ld %ld %.9f %.6f %.6f\n", cold && warm ? 1 : 0, coldEnd,
          usage.ru_minflt + usage.ru_majflt, usage.ru_maxrss, warmSeconds, seconds(usage.ru_utime),
          seconds(usage.ru_stime));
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
};

// Starts this program afresh on the file and collects its figures.
TChildFigures RunFreshProcess(const std::string& file) {
  TChildFigures figures;
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return figures;
  // Everything the child needs is built before fork: only async-signal-safe calls follow it.
  std::vector<std::string> environment{std::string(FileVariable) + "=" + file};
  for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  char program[] = "/proc/self/exe";
  char* argv[] = {program, nullptr};
  const double start = MonotonicSeconds();
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    dup2(pipeEnds[1], FiguresDescriptor);
    execve(program, argv, envp.data());
    _exit(127);
  }
  close(pipeEnds[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  close(pipeEnds[0]);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return figures;
  int ok = 0;
  double end = 0;
  long faults = 0;
  long peakKb = 0;
  if (std::sscanf(text.c_str(), "%d %lf %ld %ld %lf %lf %lf", &ok, &end, &faults, &peakKb,
                  &figures.WarmSeconds, &figures.UserSeconds, &figures.SystemSeconds) != 7)
    return figures;
  figures.Ok = ok == 1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  figures.Seconds = end - start;
  figures.Faults = static_cast<double>(faults);
  figures.PeakBytes = static_cast<double>(peakKb) * 1024;
  return figures;
}

void BM_ColdOpenCalculate(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string& file = network_bench::NetworkFile(count);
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
}

BENCHMARK(BM_ColdOpenCalculate)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->ArgName("subcats")
    ->Arg(1000)
    ->Arg(10000);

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
