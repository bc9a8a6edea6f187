// Open and calculate as a user meets them, through the program: each measured run is a fresh
// process that makes the program's main window and message window as the program does (on Qt's
// offscreen platform, or on an Xvfb display when Xvfb is installed), opens the network file of
// NetworkSupport.h in the main window, calculates every node, then closes the project, which
// writes the nodes' tables beside it (the file asks for them). Paired with each run, in turn, a
// fresh process opens and calculates the same file through the model library alone. A run reports
// its open + calculate time (process start to the calculation's end) beside the model's, the
// program's close with its export, the threads, peaks and processor time of each, and the load.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "FreshProcess.h"
#include "NetworkSupport.h"
#include "platform/MessageDialog.h"
#include "project/CalcApart.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "shell/Application.h"
#include "shell/ProgramWindows.h"

namespace {

using fresh_process::FiguresDescriptor;
using fresh_process::MonotonicSeconds;

// The child learns its case ("<kind> <display> <network file>") from its environment: kind 0 is
// the model alone, 1 the program offscreen, 2 the program on the X display.
constexpr const char* CaseVariable = "PLUVEXIS_PROGRAM_BENCH_CASE";

enum TWindowKind { ModelAlone = 0, Offscreen = 1, XvfbDisplay = 2 };

struct TFigures {
  bool Ok = false;
  double End = 0;    // monotonic seconds at the end of the calculation
  double Close = 0;  // seconds the program took to close the project (its export included)
  long PeakKiB = 0;  // at the end of the calculation
  double UserSeconds = 0;
  double SystemSeconds = 0;
  int Threads = 0;  // worker threads started (the calling thread not counted)
};

[[noreturn]] void Report(const TFigures& figures) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  dprintf(FiguresDescriptor, "%d %.9f %.9f %ld %.6f %.6f %d\n", figures.Ok ? 1 : 0, figures.End,
          figures.Close, figures.PeakKiB, figures.UserSeconds, figures.SystemSeconds,
          figures.Threads);
  std::_Exit(figures.Ok ? 0 : 1);
}

// The figures at the end of the calculation.
void TakeCalculated(TFigures& figures) {
  figures.End = MonotonicSeconds();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  figures.UserSeconds = fresh_process::Seconds(usage.ru_utime);
  figures.SystemSeconds = fresh_process::Seconds(usage.ru_stime);
  figures.PeakKiB = fresh_process::PeakResidentKiB();
  figures.Threads = CalcThreadsStarted();
}

// The model library alone, as the other network benchmarks run it.
[[noreturn]] void RunModel(const std::string& file) {
  network_bench::PrepareProgram();
  TFigures figures;
  TProject project;
  figures.Ok = project.OpenProject(file, false) && project.CalculateAll();
  TakeCalculated(figures);
  Report(figures);
}

// The program: its services and windows as it makes them at start, quiet (no splash, no
// tutorial), the settings in a folder of the run's own; the open, calculation and close run from
// the event loop, as a command does.
[[noreturn]] void RunProgram(TWindowKind kind, const std::string& display,
                             const std::string& file) {
  if (kind == Offscreen) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  } else {
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("DISPLAY", display.c_str(), 1);
  }
  char name[] = "pluvexis";
  char* argv[] = {name, nullptr};
  int argc = 1;
  TApplication application(argc, argv);
  const bool unattended = InstallProgramServices();
  // Nobody answers a dialog here: the warning alert takes its default answer, as a person would.
  TScriptedMessageDialog dialogs;
  SetMessageDialogHook(&dialogs);
  if (!LoadSettings(PLUVEXIS_PROGRAM_FOLDER, "/S")) std::_Exit(2);
  Settings().BackupInt = 0;
  TProgramWindows windows(unattended);
  windows.Main.ShowMainWindow("/S");
  TFigures figures;
  QTimer::singleShot(0, [&] {
    TProject* project = windows.Main.OpenProject(file, true);
    figures.Ok = project != nullptr && project->CalculateAll();
    TakeCalculated(figures);
    const double closing = MonotonicSeconds();
    figures.Ok = figures.Ok && windows.Main.CloseProject(project, true);
    figures.Close = MonotonicSeconds() - closing;
    QCoreApplication::quit();
  });
  application.exec();
  Report(figures);
}

[[noreturn]] void RunChild(const char* text) {
  int kind = 0;
  char display[64] = {};
  char file[512] = {};
  if (std::sscanf(text, "%d %63s %511s", &kind, display, file) != 3) std::_Exit(5);
  if (kind == ModelAlone) RunModel(file);
  RunProgram(static_cast<TWindowKind>(kind), display, file);
}

struct TRunFigures {
  TFigures Child;
  double Seconds = 0;  // process start to the calculation's end
};

TRunFigures RunFreshProcess(TWindowKind kind, const std::string& display, const std::string& file) {
  TRunFigures figures;
  const fresh_process::TRun run =
      fresh_process::Run(CaseVariable, std::to_string(kind) + " " + display + " " + file);
  int ok = 0;
  TFigures& child = figures.Child;
  if (std::sscanf(run.Figures.c_str(), "%d %lf %lf %ld %lf %lf %d", &ok, &child.End, &child.Close,
                  &child.PeakKiB, &child.UserSeconds, &child.SystemSeconds, &child.Threads) != 7)
    return figures;
  child.Ok = ok == 1 && run.Exited;
  figures.Seconds = child.End - run.Start;
  return figures;
}

// An Xvfb server of the benchmark's own, started when first asked for and ended at exit; an empty
// display when Xvfb is not installed or did not start.
class TXvfb {
public:
  ~TXvfb() {
    if (FServer <= 0) return;
    kill(FServer, SIGTERM);
    waitpid(FServer, nullptr, 0);
  }

  const std::string& Display() {
    if (!FTried) Start();
    FTried = true;
    return FDisplay;
  }

private:
  void Start() {
    std::string program;
    for (const char* folder : {"/usr/bin/", "/usr/local/bin/", "/bin/"}) {
      const std::string candidate = std::string(folder) + "Xvfb";
      if (access(candidate.c_str(), X_OK) == 0) program = candidate;
    }
    int ends[2];
    if (program.empty() || pipe(ends) != 0) return;
    // Xvfb picks a free display and writes its number to the descriptor it is given.
    const std::string descriptor = std::to_string(ends[1]);
    FServer = fork();
    if (FServer == 0) {
      close(ends[0]);
      const int quiet = open("/dev/null", O_WRONLY);
      dup2(quiet, 2);
      execl(program.c_str(), "Xvfb", "-displayfd", descriptor.c_str(), "-screen", "0",
            "1280x1024x24", "-nolisten", "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ends[1]);
    char number[16] = {};
    const ssize_t n = FServer > 0 ? read(ends[0], number, sizeof number - 1) : 0;
    close(ends[0]);
    if (n > 0) FDisplay = ":" + std::to_string(std::atoi(number));
  }

  bool FTried = false;
  pid_t FServer = -1;
  std::string FDisplay;
};

TXvfb& Xvfb() {
  static TXvfb server;
  return server;
}

double LoadAverage() {
  double load = 0;
  if (FILE* loadavg = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(loadavg, "%lf", &load) != 1) load = 0;
    std::fclose(loadavg);
  }
  return load;
}

// A folder of the run's own for the program's settings and Qt's runtime files, removed at exit.
struct TSettingsFolder {
  TSettingsFolder() {
    char pattern[] = "/tmp/pluvexis-program-bench-XXXXXX";
    if (mkdtemp(pattern)) Path = pattern;
    setenv("PLUVEXIS_CONFIG_DIR", Path.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", Path.c_str(), 1);
  }
  ~TSettingsFolder() {
    std::error_code ignored;
    if (!Path.empty()) std::filesystem::remove_all(Path, ignored);
  }
  std::string Path;
};

void BM_ProgramBesideModel(benchmark::State& state) {
  static TSettingsFolder settings;
  const int nodes = static_cast<int>(state.range(0));
  const auto kind = static_cast<TWindowKind>(state.range(1));
  const std::string display = kind == XvfbDisplay ? Xvfb().Display() : "none";
  if (display.empty()) {
    state.SkipWithError("Xvfb is not installed (apt-get install xvfb) or did not start");
    return;
  }
  // The subcatchments and ponds of the network, half each.
  const std::string& file = network_bench::NetworkFile(nodes / 2, false, true);
  const double load = LoadAverage();
  TRunFigures model;
  TRunFigures program;
  for (auto _ : state) {
    const TRunFigures modelRun = RunFreshProcess(ModelAlone, "none", file);
    const TRunFigures programRun = RunFreshProcess(kind, display, file);
    if (!modelRun.Child.Ok || !programRun.Child.Ok) {
      state.SkipWithError("a fresh process failed");
      return;
    }
    state.SetIterationTime(programRun.Seconds);
    model = modelRun;
    program = programRun;
  }
  // One iteration a repetition: the repetitions' medians pair the runs made in turn.
  const double perNode = 1024.0 * nodes;
  state.counters["nodes"] = nodes;
  state.counters["model_ms"] = model.Seconds * 1e3;
  state.counters["ratio"] = program.Seconds / model.Seconds;
  state.counters["close_ms"] = program.Child.Close * 1e3;
  state.counters["threads"] = program.Child.Threads;
  state.counters["model_threads"] = model.Child.Threads;
  state.counters["peakKiB/node"] = static_cast<double>(program.Child.PeakKiB) * 1024 / perNode;
  state.counters["model_peakKiB/node"] = static_cast<double>(model.Child.PeakKiB) * 1024 / perNode;
  state.counters["user_ms"] = program.Child.UserSeconds * 1e3;
  state.counters["model_user_ms"] = model.Child.UserSeconds * 1e3;
  state.counters["sys_ms"] = program.Child.SystemSeconds * 1e3;
  state.counters["load"] = load;
}

BENCHMARK(BM_ProgramBesideModel)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->ArgNames({"nodes", "window"})
    ->ArgsProduct({{1000, 10000}, {Offscreen, XvfbDisplay}});

// Whether the time stays linear in the nodes: fewer runs, each takes tens of seconds.
BENCHMARK(BM_ProgramBesideModel)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->ArgNames({"nodes", "window"})
    ->Args({100000, Offscreen});

}  // namespace

// Started as the measured child, the program runs that alone; otherwise it is the benchmark.
int main(int argc, char** argv) {
  if (const char* text = std::getenv(CaseVariable)) RunChild(text);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
